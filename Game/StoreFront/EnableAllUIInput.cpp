/*
 * Forwards one on/off value to the page manager and the popup manager, testing each separately so
 * that a missing one does not stop the other from being switched.
 */
#include "Game/StoreFront/EnableAllUIInput.h"

#include "Game/GameClasses.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cEnableAllUIInput::EnableAllUIInput(bool enable)
{
    if (cUIManager* ui = cUIManager::GetInstance())
        ui->EnableGraphicsRaycasting(enable);
    if (cPopupManager* popups = cPopupManager::GetInstance())
        popups->EnableGraphicRaycaster(enable);
}

void cEnableAllUIInput::RegisterManagedClass()
{
    using namespace Managed;
    // Registered as static, so managed callers need no instance of the component.
    ClassBuilder<cEnableAllUIInput>(kGameAssemblyFileName, "", "cEnableAllUIInput", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cEnableAllUIInput::EnableAllUIInput>("EnableAllUIInput", kMethodPublic | kMethodStatic)
        .Done();
}
