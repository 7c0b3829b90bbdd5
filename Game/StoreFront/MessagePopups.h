#pragma once
// The small message popups. cPopupQVMessage shows the news message the remote-data manager
// downloaded (marked shown as soon as the popup sets up, even when it then closes for a missing
// text) with one button, or two when it has a link; cPopupSimple shows the title, body and button
// caption set up with it; cPopupRateMePrompt and cPopupLocalNotificationPermissions are the
// prompts the rate-me and notification managers raise, whose buttons the scene wires to those
// managers' responders. Main thread.

#include "Game/UI/PopupBase.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"

struct cPopupQVMessage : cPopupBase
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TitleText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_BodyText;
    Managed::StringObject* m_PopupTitle = nullptr; // state, "" until read
    Managed::StringObject* m_PopupBody = nullptr;  // state
    Managed::StringObject* m_URL = nullptr;        // state
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Doublebuttons;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_SingleButton;
    bool m_bOpening = false;       // state: inside this popup's own open
    bool m_bCloseOnceOpen = false; // state: nothing to show, close once the open has finished

    cPopupQVMessage();

    // The two-button row exactly when `hasLink`, the single button exactly when not.
    void SetButtons(bool hasLink);
    // The link button: closes and hands the link to the platform as it came; nothing without one.
    void ButtonPressed();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    // Nothing to show (no title, no body or no text component) closes the popup again.
    void UpdateContentsOverride();
    bool OpenPopupOverride(bool immediate);
};

struct cPopupSimple : cPopupBase
{
    Managed::StringObject* m_Body = nullptr;       // ""
    Managed::StringObject* m_ButtonText = nullptr; // ""
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TitleComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_BodyComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_ButtonTextComponent;

    cPopupSimple();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
};

struct cPopupRateMePrompt : cPopupBase
{
    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride() { return true; }
    void UpdateContentsOverride() {}
};

struct cPopupLocalNotificationPermissions : cPopupBase
{
    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride() { return true; }
    void UpdateContentsOverride() {}
};
