#pragma once
// The full-screen popup that presents an unlocked character or gadget, or a new high score. It
// takes the next reward of the unlocked-item queue each time it fills its contents, silences the
// music while open (back on, faded in, when it closes and music is enabled) and closes on any tap
// outside the share button.

#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/UI/PopupBase.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Vector2.h"

struct c3DMenuCharacter;
struct cShareAction;
struct cUpgrade3DObject;

struct cPopupUnlockedMessage : cPopupBase
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_UnlockedText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_MessageText;
    Managed::StringObject* m_UnlockedMessageDisplayText = nullptr; // "You unlocked"
    Managed::StringObject* m_NewHighscoreMessageText = nullptr;    // "You got a"
    Managed::StringObject* m_UnlockedItem = nullptr;               // ""
    eUnlockRewardType m_ItemType = GADGET;
    OrvexEngine::Ref<OrvexEngine::Renderer> m_BackgroundQuad;
    Managed::StringObject* m_BackgroundTexture = nullptr; // "2D/Loading Screen/loading_screen"
    OrvexEngine::Ref<cUpgrade3DObject> m_Upgrade3DGadgetComponent;
    OrvexEngine::Ref<c3DMenuCharacter> m_3DMenuCharacter;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_HighscoreText;
    OrvexEngine::Ref<cShareAction> m_ShareAction;
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_ShareButtonRect;
    OrvexEngine::Ref<OrvexEngine::Camera> m_PopupCamera;

    cPopupUnlockedMessage();

    // A tap on the share button is left to it; any other tap closes the popup.
    void ProcessInput(OrvexEngine::Vector2 position);
    void ProcessMouseInput();
    void CloseUnlockedMessagePopup();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
    void UpdatePopupOverride();
    void CleanupOverride();
    void BackButtonPressedOverride() { CloseUnlockedMessagePopup(); }
};
