/*
 * Shows short messages in popups built on cPopupBase: a downloaded news message, a simple text
 * popup and two prompts. The news popup reads its texts from the remote-data manager while it sets
 * up, and closes again when a needed text or component is missing. Since that can happen in the
 * middle of its own open, two flags carry the wish to close from UpdateContentsOverride to
 * OpenPopupOverride. The simple popup only copies its strings into text components, and the
 * prompts add nothing but their class registration.
 */
#include "Game/StoreFront/MessagePopups.h"

#include "Game/GameClasses.h"
#include "Game/Services/RemoteDataManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"

// ---- the news message

cPopupQVMessage::cPopupQVMessage()
    : m_PopupTitle(Managed::StringNew("")), m_PopupBody(Managed::StringNew("")), m_URL(Managed::StringNew(""))
{
}

// Reports success even when UpdateContents found nothing to show; the closing is dealt with
// separately, so a true here does not mean that the popup stays up.
bool cPopupQVMessage::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

void cPopupQVMessage::UpdateContentsOverride()
{
    cRemoteDataManager* remote = cRemoteDataManager::GetInstance();
    // Shown counts from here, whether or not there is anything to show.
    if (remote != nullptr)
        remote->SetQVMessageShown();
    // Cleared before the read, so that without a manager the strings are empty and the check below
    // closes the popup instead of showing the texts of an earlier open.
    m_PopupTitle = Managed::StringNew("");
    m_PopupBody = Managed::StringNew("");
    m_URL = Managed::StringNew("");
    if (remote != nullptr)
        remote->GetQVMessageContents(&m_PopupTitle, &m_PopupBody, &m_URL);
    // Title and body are both required, but the link is not: an empty m_URL only changes which
    // buttons appear.
    if (Managed::IsNullOrEmpty(m_PopupTitle) || Managed::IsNullOrEmpty(m_PopupBody) || !m_TitleText || !m_BodyText)
    {
        // The open that runs this sets its own state afterwards: the close waits for it.
        if (m_bOpening)
            m_bCloseOnceOpen = true;
        else
            ClosePopup(false);
        return;
    }
    m_TitleText->set_text(m_PopupTitle);
    m_BodyText->set_text(m_PopupBody);
    SetButtons(!Managed::IsNullOrEmpty(m_URL));
}

// Brackets the inherited open with m_bOpening, so that contents updated during it can tell they
// must not close yet. With an empty title, for example, the update sets m_bCloseOnceOpen,
// OpenPopupSlot returns true, and only then does ClosePopup run.
bool cPopupQVMessage::OpenPopupOverride(bool immediate)
{
    m_bOpening = true;
    m_bCloseOnceOpen = false;
    const bool opened = OpenPopupSlot(immediate);
    m_bOpening = false;
    // m_bOpening is already false here, and a refused open is not closed, as there is nothing on
    // screen to take down.
    if (opened && m_bCloseOnceOpen)
        ClosePopup(false);
    // Reset on every path, so a request left by a refused open cannot close a later one.
    m_bCloseOnceOpen = false;
    return opened;
}

// Each object is tested by itself, so a layout with only one of the two button sets still works.
void cPopupQVMessage::SetButtons(bool hasLink)
{
    if (m_Doublebuttons)
        m_Doublebuttons->SetActive(hasLink);
    if (m_SingleButton)
        m_SingleButton->SetActive(!hasLink);
}

// Closes first, so the popup is already on its way out when the platform switches to the link.
void cPopupQVMessage::ButtonPressed()
{
    if (Managed::IsNullOrEmpty(m_URL))
        return;
    ClosePopup(false);
    OrvexEngine::Application::OpenURL(m_URL);
}

void cPopupQVMessage::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupQVMessage;
    // For values that exist only at run time. The fields registered without it are the references
    // a scene or prefab fills in.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    // The override methods are registered under the base's names, without the "Override" ending,
    // so that calls to SetupPopup, UpdateContents and OpenPopup land here.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupQVMessage", cPopupBase::Class())
        .Field("m_TitleText", &C::m_TitleText)
        .Field("m_BodyText", &C::m_BodyText)
        .Field("m_PopupTitle", &C::m_PopupTitle, state)
        .Field("m_PopupBody", &C::m_PopupBody, state)
        .Field("m_URL", &C::m_URL, state)
        .Field("m_Doublebuttons", &C::m_Doublebuttons)
        .Field("m_SingleButton", &C::m_SingleButton)
        .Field("m_bOpening", &C::m_bOpening, state)
        .Field("m_bCloseOnceOpen", &C::m_bCloseOnceOpen, state)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::OpenPopupOverride>("OpenPopup", cPopupBase::kPopupVirtual)
        .Method<&C::SetButtons>("SetButtons")
        .Method<&C::ButtonPressed>("ButtonPressed")
        .Done();
}

// ---- the simple popup

cPopupSimple::cPopupSimple() : m_Body(Managed::StringNew("")), m_ButtonText(Managed::StringNew("")) {}

bool cPopupSimple::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

// Copies the strings as they are at this moment. A caller that changes one after setup must have
// UpdateContents run again to see it. Missing components are skipped one by one.
void cPopupSimple::UpdateContentsOverride()
{
    if (m_TitleComponent)
        m_TitleComponent->set_text(m_Title);
    if (m_BodyComponent)
        m_BodyComponent->set_text(m_Body);
    if (m_ButtonTextComponent)
        m_ButtonTextComponent->set_text(m_ButtonText);
}

void cPopupSimple::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupSimple;
    // m_Title is used above but not listed, because it is inherited and not a field of this class.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupSimple", cPopupBase::Class())
        .Field("m_Body", &C::m_Body)
        .Field("m_ButtonText", &C::m_ButtonText)
        .Field("m_TitleComponent", &C::m_TitleComponent)
        .Field("m_BodyComponent", &C::m_BodyComponent)
        .Field("m_ButtonTextComponent", &C::m_ButtonTextComponent)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Done();
}

// ---- the prompts

void cPopupRateMePrompt::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupRateMePrompt;
    // Both overrides are empty apart from setup returning true, so the prompt shows whatever texts
    // its layout already holds.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupRateMePrompt", cPopupBase::Class())
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Done();
}

void cPopupLocalNotificationPermissions::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupLocalNotificationPermissions;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupLocalNotificationPermissions", cPopupBase::Class())
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Done();
}
