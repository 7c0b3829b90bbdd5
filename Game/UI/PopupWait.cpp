/*
 * Runs two self-closing popups that add up frame time in m_Timer and start their own close when a
 * limit is passed. Filling the contents restarts the count, so each SetupPopupOverride begins a
 * full wait. The two classes are siblings under cPopupBase: cPopupSync borrows only the static
 * ShowText from cPopupWait and adds an early close that depends on the store manager. cPopupWait
 * also wraps opening and closing to switch the popup manager's raycaster.
 */
#include "Game/UI/PopupWait.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Time.h"

cPopupWait::cPopupWait() : m_Body(Managed::StringNew("")), m_ButtonText(Managed::StringNew(""))
{
}

void cPopupWait::ShowText(const OrvexEngine::Ref<TMPro::TextMeshProUGUI>& component, Managed::StringObject* text)
{
    if (component && !Managed::IsNullOrEmpty(text))
        component->set_text(text);
}

bool cPopupWait::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

void cPopupWait::UpdateContentsOverride()
{
    // The same object is shown again later, so the time left from the last showing has to go;
    // otherwise the next one would close early.
    m_Timer = 0.0f;
    ShowText(m_TitleComponent, m_Title);
    ShowText(m_BodyComponent, m_Body);
    ShowText(m_ButtonTextComponent, m_ButtonText);
}

void cPopupWait::UpdatePopupOverride()
{
    m_Timer += OrvexEngine::Time::get_deltaTime();
    // The test is strict: with the default of 60 the popup stays at exactly 60 seconds and closes
    // on the first frame beyond it.
    if (m_Timer > m_Timeout)
    {
        // Restarting the count keeps the following frames from asking for another close while this
        // one is still under way.
        m_Timer = 0.0f;
        ClosePopup(false);
    }
}

bool cPopupWait::OpenPopupOverride(bool immediate)
{
    // Input goes off before the popup starts to open, so no tap reaches the canvas in between. The
    // raycaster belongs to the manager, so this also affects other popups on that canvas.
    if (cPopupManager* popups = cPopupManager::GetInstance())
        popups->EnableGraphicRaycaster(false);
    return OpenPopupSlot(immediate);
}

void cPopupWait::ClosePopupOverride(bool immediate)
{
    // The reverse of opening: the close is started first, and input returns once that call is
    // back.
    ClosePopupSlot(immediate);
    if (cPopupManager* popups = cPopupManager::GetInstance())
        popups->EnableGraphicRaycaster(true);
}

void cPopupWait::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupWait;
    // Only m_Timer is run-time state here; m_Timeout and the texts can be set per popup in the
    // scene.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupWait", cPopupBase::Class())
        .Field("m_Body", &C::m_Body)
        .Field("m_ButtonText", &C::m_ButtonText)
        .Field("m_TitleComponent", &C::m_TitleComponent)
        .Field("m_BodyComponent", &C::m_BodyComponent)
        .Field("m_ButtonTextComponent", &C::m_ButtonTextComponent)
        .Field("m_Timeout", &C::m_Timeout)
        .Field("m_Timer", &C::m_Timer, state)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::UpdatePopupOverride>("UpdatePopup", cPopupBase::kPopupVirtual)
        .Method<&C::OpenPopupOverride>("OpenPopup", cPopupBase::kPopupVirtual)
        .Method<&C::ClosePopupOverride>("ClosePopup", cPopupBase::kPopupVirtual)
        .Done();
}

cPopupSync::cPopupSync() : m_Body(Managed::StringNew("")), m_ButtonText(Managed::StringNew(""))
{
}

bool cPopupSync::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

void cPopupSync::UpdateContentsOverride()
{
    m_Timer = 0.0f;
    // This has to be cleared together with the timer. If it stayed set from an earlier showing,
    // the store would not be asked again and only m_Timeout could close the popup.
    m_HasRechecked = false;
    cPopupWait::ShowText(m_TitleComponent, m_Title);
    cPopupWait::ShowText(m_BodyComponent, m_Body);
    cPopupWait::ShowText(m_ButtonTextComponent, m_ButtonText);
}

void cPopupSync::UpdatePopupOverride()
{
    m_Timer += OrvexEngine::Time::get_deltaTime();
    // With the defaults the first question comes on the first frame past 7 seconds. If the sync
    // ended at 3 seconds, the popup closes then; if it ends at 20, it closes on the next frame's
    // check.
    if (m_Timer > m_RecheckTime && !m_HasRechecked)
    {
        // Asked again every frame while the sync is still awaited; without a store manager the
        // recheck is skipped and only the timeout closes the popup.
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::m_Instance;
        if (store != nullptr && !store->IsWaitingForKestroSync())
        {
            m_HasRechecked = true;
            // Zeroing the timer makes the timeout test below fail, so one frame cannot ask for two
            // closes; m_HasRechecked does the same for the recheck in later frames.
            m_Timer = 0.0f;
            ClosePopup(false);
        }
    }
    if (m_Timer > m_Timeout)
    {
        m_Timer = 0.0f;
        ClosePopup(false);
    }
}

void cPopupSync::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupSync;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    // OpenPopup and ClosePopup have no entries here, unlike in cPopupWait: the sync popup leaves
    // the raycaster alone.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupSync", cPopupBase::Class())
        .Field("m_Body", &C::m_Body)
        .Field("m_ButtonText", &C::m_ButtonText)
        .Field("m_TitleComponent", &C::m_TitleComponent)
        .Field("m_BodyComponent", &C::m_BodyComponent)
        .Field("m_ButtonTextComponent", &C::m_ButtonTextComponent)
        .Field("m_Timeout", &C::m_Timeout)
        .Field("m_RecheckTime", &C::m_RecheckTime)
        .Field("m_HasRechecked", &C::m_HasRechecked, state)
        .Field("m_Timer", &C::m_Timer, state)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::UpdatePopupOverride>("UpdatePopup", cPopupBase::kPopupVirtual)
        .Done();
}
