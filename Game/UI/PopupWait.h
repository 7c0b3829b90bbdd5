#pragma once
// The store's wait popup and its sync popup. Both show their scene texts unless given their own,
// and close themselves: the wait popup after m_Timeout; the sync popup once m_RecheckTime has
// passed with no store sync awaited (or on the first frame after the awaited sync ends), and
// after m_Timeout in any case. While the wait popup is open the popup canvas takes no pointer
// input.

#include "Game/UI/PopupBase.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"

struct cPopupWait : cPopupBase
{
    Managed::StringObject* m_Body = nullptr;       // ""
    Managed::StringObject* m_ButtonText = nullptr; // ""
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TitleComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_BodyComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_ButtonTextComponent;
    float m_Timeout = 60.0f;
    float m_Timer = 0.0f;

    cPopupWait();

    // The text when both the component and a non-empty text exist; else the scene text stays.
    static void ShowText(const OrvexEngine::Ref<TMPro::TextMeshProUGUI>& component, Managed::StringObject* text);

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
    void UpdatePopupOverride();
    bool OpenPopupOverride(bool immediate);
    void ClosePopupOverride(bool immediate);
};

struct cPopupSync : cPopupBase
{
    Managed::StringObject* m_Body = nullptr;       // ""
    Managed::StringObject* m_ButtonText = nullptr; // ""
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TitleComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_BodyComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_ButtonTextComponent;
    float m_Timeout = 60.0f;
    float m_RecheckTime = 7.0f;
    bool m_HasRechecked = false;
    float m_Timer = 0.0f;

    cPopupSync();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
    void UpdatePopupOverride();
};
