// The run's least forms: cEasyMenu and cLoadingScreen (their issues complete each in its own
// file).
#include "Game/GameClasses.h"
#include "Game/Run/Boost.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Ref.h"

#include <cstdio>
#include <string>

// cEasyMenu

void RegisterManagedClass(eButton*)
{
    Managed::ClassBuilder<eButton>(kGameAssemblyFileName, "", "eButton").Done();
}

void RegisterManagedClass(eProgressBar*)
{
    Managed::ClassBuilder<eProgressBar>(kGameAssemblyFileName, "", "eProgressBar").Done();
}

void cEasyMenu::Awake()
{
    if (GetInstance() == nullptr)
        m_Instance = this;
    else if (GetInstance() != this)
        DestroyImmediate(get_gameObject());
}

namespace
{
std::string RunLeastFormsButtonCall(const char* name, eButton button, std::optional<int32_t> value)
{
    std::string call = std::string("cEasyMenu.") + name + " " + std::to_string(static_cast<int32_t>(button));
    if (value)
        call += " " + std::to_string(*value);
    return call;
}
} // namespace

void cEasyMenu::ShowButton(eButton button, std::optional<int32_t> value)
{
    RunCallLogAdd(RunLeastFormsButtonCall("ShowButton", button, value));
}

void cEasyMenu::HideButton(eButton button, std::optional<int32_t> value)
{
    RunCallLogAdd(RunLeastFormsButtonCall("HideButton", button, value));
}

void cEasyMenu::ShowBar(eProgressBar bar)
{
    RunCallLogAdd("cEasyMenu.ShowBar " + std::to_string(static_cast<int32_t>(bar)));
}

void cEasyMenu::HideBar(eProgressBar bar)
{
    RunCallLogAdd("cEasyMenu.HideBar " + std::to_string(static_cast<int32_t>(bar)));
}

void cEasyMenu::UpdateBar(eProgressBar bar, float value)
{
    const int32_t index = static_cast<int32_t>(bar);
    if (index >= 0 && index < static_cast<int32_t>(eProgressBar::COUNT))
        m_BarValues[index] = value;
    char fill[32];
    std::snprintf(fill, sizeof fill, "%.2f", static_cast<double>(value));
    RunCallLogAdd("cEasyMenu.UpdateBar " + std::to_string(static_cast<int32_t>(bar)) + " " + fill);
}

void cEasyMenu::UpdatedText_Value(eButton button, int32_t value)
{
    RunCallLogAdd(RunLeastFormsButtonCall("UpdatedText_Value", button, value));
}

void cEasyMenu::ShowInGame()
{
    RunCallLogAdd("cEasyMenu.ShowInGame");
}

void cEasyMenu::ButtonPlayPressed()
{
    RunCallLogAdd("cEasyMenu.ButtonPlayPressed");
    cGameManager* game = cGameManager::GetInstance();
    cUIManager* ui = cUIManager::GetInstance();
    if (game == nullptr || ui == nullptr || !ui->m_bLoaded || !ui->IsPageVisible(Managed::StringNew("HUB")))
        return;
    if (game->m_FullScreenUI && game->m_FullScreenUI->m_State != eFullsceenState::IDLE)
        return;
    game->StartIntroRun();
}

void cEasyMenu::ResetGame()
{
    RunCallLogAdd("cEasyMenu.ResetGame");
}

void cEasyMenu::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cEasyMenu>(kGameAssemblyFileName, "", "cEasyMenu", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &cEasyMenu::m_Instance, kFieldPrivate)
        .Method<&cEasyMenu::Awake>("Awake", kMethodPrivate)
        .Method<&cEasyMenu::ShowInGame>("ShowInGame")
        .Method<&cEasyMenu::ResetGame>("ResetGame")
        .Method<&cEasyMenu::ButtonPlayPressed>("ButtonPlayPressed")
        .Done();
}

// cLoadingScreen

void RegisterManagedClass(eFullsceenState*)
{
    Managed::ClassBuilder<eFullsceenState>(kGameAssemblyFileName, "", "eFullsceenState").Done();
}

void cLoadingScreen::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cLoadingScreen>(kGameAssemblyFileName, "", "cLoadingScreen", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_WhiteScreen", &cLoadingScreen::m_WhiteScreen)
        .Field("m_State", &cLoadingScreen::m_State, kFieldPrivate | kFieldNotSerialized)
        .Done();
}
