#pragma once
// cPopupMysteryBox ("popup_MysteryBriefcase"): the closed 3D briefcase over a full-screen
// background for the manager's current prize. The first tap opens it; the opening clip's event
// reveals the prize (given through the manager) as its 3D model with a text of amount and name;
// the next tap closes the popup. The music fades out while it shows and back in after the last
// waiting prize. Opened once per drawn prize; the prize model is made per showing.

#include "Game/UI/PopupBase.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

struct cMysteryBox3DObject;

enum eMysteryState : int32_t
{
    STATE_LOCKED = 0,
    STATE_OPENING = 1,
    STATE_OPEN = 2,
};
void RegisterManagedClass(eMysteryState*);

struct cPopupMysteryBox : cPopupBase
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_MessageText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TapToContinueText;
    OrvexEngine::Ref<OrvexEngine::Renderer> m_BackgroundQuad;
    Managed::StringObject* m_BackgroundTexture = nullptr; // "2D/Loading Screen/loading_screen"
    OrvexEngine::Ref<cMysteryBox3DObject> m_3DBriefcase;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrefabGem;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrefabMicrofilm;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrefabAirdrop;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrefabBriskoBlock;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrefabRezurBlock;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrefabBriskoBucketCurrency;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrefabRadirizBucketCurrency;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Prefab5XMultiplier;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrefabStandardDrone;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrizeObject;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrizeParent;
    OrvexEngine::Ref<OrvexEngine::Animation> m_PrizeAnimation;
    eMysteryState m_State = STATE_LOCKED;

    cPopupMysteryBox();

    // The message: the amount, a space and the item's name, a trailing "s" dropped for one.
    void PrizeTextSetup();
    // The opening clip's event: open state, the prize given, its text and model shown.
    void RevealPrize();
    void SetState(eMysteryState state);
    void ProcessTouchInput();
    void ProcessMouseInput();
    // Any tap counts, wherever it lands.
    void ProcessInput(OrvexEngine::Vector2 position);
    void CloseUnlockedMessagePopup() { ClosePopup(false); }
    // The model for a prize (null for none).
    OrvexEngine::Ref<OrvexEngine::GameObject> PrizeModel(int32_t prize) const;
    static void SetLayerRecursively(OrvexEngine::GameObject* object, int32_t layer);

    static void RegisterManagedClass();

protected:
    void UpdatePopupOverride() { ProcessTouchInput(); }
    bool SetupPopupOverride();
    void UpdateContentsOverride();
    void CleanupOverride();
    void BackButtonPressedOverride() { ProcessInput(OrvexEngine::Vector2(0.0f, 0.0f)); }
};
