/*
 * Builds the reward screen from one queued reward and tears it down again. SetupPopupOverride
 * calls UpdateContents, which resets the screen, takes a reward into m_ItemType and m_UnlockedItem
 * and fills the view that belongs to that type. While the popup is up, UpdatePopupOverride turns
 * new touches into ProcessInput calls, and a touch away from the share button goes on to
 * CloseUnlockedMessagePopup, as the back button does. CleanupOverride releases the background
 * texture that the fill loaded.
 */
#include "Game/UI/PopupUnlockedMessage.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/ShareAction.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/Upgrade3DObject.h"
#include "Game/UI/UICameraManager.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Resources.h"

// The two message texts and the texture path are registered as ordinary fields, so these are
// defaults; m_UnlockedItem is run-time state that the next reward overwrites.
cPopupUnlockedMessage::cPopupUnlockedMessage()
    : m_UnlockedMessageDisplayText(Managed::StringNew("You unlocked")),
      m_NewHighscoreMessageText(Managed::StringNew("You got a")), m_UnlockedItem(Managed::StringNew("")),
      m_BackgroundTexture(Managed::StringNew("2D/Loading Screen/loading_screen"))
{
}

bool cPopupUnlockedMessage::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

void cPopupUnlockedMessage::UpdateContentsOverride()
{
    cGameManager* game = cGameManager::GetInstance();
    cAudioManager* audio = game != nullptr ? game->m_AudioManager : nullptr;
    if (audio != nullptr)
    {
        // The music goes off here whether or not it is enabled; only the way back, in
        // CloseUnlockedMessagePopup, looks at m_bMusicEnabled.
        audio->ToggleMusic(false);
        audio->TryPlaySound(UI_WEEKLY_TOURNAMENT_WIN, cAudioManager::kNoDelay, true);
    }

    // The texture is loaded by path on each fill, so it takes no memory while the popup is unused.
    // CleanupOverride tests the same two conditions to undo it, so change both together.
    if (m_BackgroundQuad && !Managed::IsNullOrEmpty(m_BackgroundTexture))
        if (OrvexEngine::Material* material = m_BackgroundQuad->get_material())
            material->set_mainTexture(OrvexEngine::Resources::Load<OrvexEngine::Texture>(m_BackgroundTexture).Get());

    // A reference already set is kept, so the child search runs only when a view has not been
    // found yet.
    if (!m_Upgrade3DGadgetComponent)
        m_Upgrade3DGadgetComponent = GetComponentInChildren<cUpgrade3DObject>();
    if (!m_3DMenuCharacter)
        m_3DMenuCharacter = GetComponentInChildren<c3DMenuCharacter>();
    // The popup object is used again for later rewards, so all three views go off first and each
    // case below turns on only its own. After a gadget, for example, a high score would otherwise
    // still show the gadget model beside the character.
    if (m_Upgrade3DGadgetComponent)
        m_Upgrade3DGadgetComponent->set_enabled(false);
    if (m_3DMenuCharacter)
        m_3DMenuCharacter->set_enabled(false);
    if (m_HighscoreText)
        m_HighscoreText->set_enabled(false);

    // ProcessInput needs both the button's rectangle and the camera that draws it. They are looked
    // up on the first fill with a share action, and the rectangle then marks the lookup as done.
    if (!m_ShareButtonRect && m_ShareAction)
    {
        m_ShareButtonRect = m_ShareAction->GetComponent<OrvexEngine::RectTransform>();
        if (cUICameraManager* cameras = cUICameraManager::GetInstance())
            m_PopupCamera = cameras->GetPopupCamera();
    }

    cUnlockedItemManager* unlocks = cUnlockedItemManager::GetInstance();
    if (unlocks == nullptr)
        return;
    // What m_UnlockedItem holds depends on the type: for HIGHSCORE it is the finished score text,
    // such as "12,345", which cResultsUpdateScore formats; for CHARACTER and GADGET it is a store
    // item id.
    unlocks->GetRewardtoShow(m_ItemType, m_UnlockedItem);

    switch (m_ItemType)
    {
    case HIGHSCORE:
    {
        if (m_MessageText)
            m_MessageText->set_text(m_NewHighscoreMessageText);
        if (m_HighscoreText)
        {
            m_HighscoreText->set_enabled(true);
            m_HighscoreText->set_text(m_UnlockedItem);
        }
        if (m_UnlockedText)
            m_UnlockedText->set_text(Managed::StringNew("New Highscore!"));
        // The first argument says that a high score was beaten; cResultsUpdateScore passes its own
        // flag in the same place.
        if (m_ShareAction)
            m_ShareAction->SetScoreShareDetails(true, m_UnlockedItem);
        if (m_3DMenuCharacter)
        {
            m_3DMenuCharacter->set_enabled(true);
            cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
            // A high score has no character of its own, so the equipped one is shown. Without save
            // data the model is still enabled but its character is not changed.
            cSaveDataPlayer* record = player != nullptr ? player->GetSaveData() : nullptr;
            if (record != nullptr)
                m_3DMenuCharacter->ChangeCharacter(record->GetEquippedCharacter(), true);
        }
        break;
    }
    case CHARACTER:
    {
        KestroKit::VirtualItem* item = KestroKit::StoreInfo::GetItemByItemId(Managed::StringToUTF8(m_UnlockedItem));
        if (m_UnlockedText)
            m_UnlockedText->set_text(item->Name);
        if (m_MessageText)
            m_MessageText->set_text(m_UnlockedMessageDisplayText);
        if (m_3DMenuCharacter)
        {
            m_3DMenuCharacter->set_enabled(true);
            // The model does not take store ids, so the character manager first maps the id to its
            // own character.
            if (cCharacterManager* characters = cCharacterManager::GetInstance())
                m_3DMenuCharacter->ChangeCharacter(characters->GetCharacterFromKestroID(m_UnlockedItem), true);
        }
        if (m_ShareAction)
            m_ShareAction->SetCharacterUnlockShareDetails(item->Name, item->get_ItemId());
        break;
    }
    case GADGET:
    {
        KestroKit::VirtualItem* item = KestroKit::StoreInfo::GetItemByItemId(Managed::StringToUTF8(m_UnlockedItem));
        if (m_UnlockedText)
            m_UnlockedText->set_text(item->Name);
        if (m_MessageText)
            m_MessageText->set_text(m_UnlockedMessageDisplayText);
        if (m_Upgrade3DGadgetComponent)
        {
            m_Upgrade3DGadgetComponent->set_enabled(true);
            // The gadget model is set up from the store item's id, after its component has been
            // enabled again.
            m_Upgrade3DGadgetComponent->Setup3DObjectForUnlockScreen(item->get_ItemId(), true);
        }
        break;
    }
    }
}

void cPopupUnlockedMessage::UpdatePopupOverride()
{
    // Touch only: the mouse form exists for the editor and is not called.
    if (OrvexEngine::Input::get_touchCount() > 0)
    {
        // Only the first touch counts, and only in the frame it begins. A finger held down
        // therefore gives one ProcessInput call, and one that was already resting on the screen
        // when the popup opened gives none.
        const OrvexEngine::Touch touch = OrvexEngine::Input::GetTouch(0);
        if (touch.get_phase() == OrvexEngine::TouchPhase::Began)
            ProcessInput(touch.get_position());
    }
}

void cPopupUnlockedMessage::ProcessMouseInput()
{
    if (OrvexEngine::Input::GetMouseButtonDown(0))
    {
        const OrvexEngine::Vector3 mouse = OrvexEngine::Input::get_mousePosition();
        ProcessInput(OrvexEngine::Vector2(mouse.x, mouse.y));
    }
}

void cPopupUnlockedMessage::ProcessInput(OrvexEngine::Vector2 position)
{
    // The rectangle can be tested only with both references present; if either is absent, the test
    // is skipped and a touch anywhere closes the popup.
    if (m_ShareButtonRect && m_PopupCamera &&
        OrvexEngine::RectTransformUtility::RectangleContainsScreenPoint(m_ShareButtonRect, position, m_PopupCamera))
        return;
    CloseUnlockedMessagePopup();
}

void cPopupUnlockedMessage::CloseUnlockedMessagePopup()
{
    // The music is restored here and not in CleanupOverride, so any new way of dismissing this
    // popup should come through this method. It is switched on before the fade starts, and the
    // popup closes even when there is no game manager.
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_bMusicEnabled && game->m_AudioManager != nullptr)
    {
        game->m_AudioManager->ToggleMusic(true);
        game->m_AudioManager->FadeMusic(true, 2.0f);
    }
    ClosePopup(false);
}

void cPopupUnlockedMessage::CleanupOverride()
{
    if (!m_BackgroundQuad || Managed::IsNullOrEmpty(m_BackgroundTexture))
        return;
    OrvexEngine::Material* material = m_BackgroundQuad->get_material();
    if (material == nullptr)
        return;
    // No field keeps the loaded texture, so it has to be read back from the material before the
    // material is cleared. The material must then let go of it before UnloadUnusedAssets, which
    // frees only what nothing refers to any more.
    if (OrvexEngine::Texture* texture = material->get_mainTexture())
        OrvexEngine::Resources::UnloadAsset(OrvexEngine::Ref<OrvexEngine::Object>(texture));
    material->set_mainTexture(nullptr);
    OrvexEngine::Resources::UnloadUnusedAssets();
}

void cPopupUnlockedMessage::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupUnlockedMessage;
    // Fields marked with this are found or computed at run time and are not saved with the scene;
    // the unmarked ones can be set there.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    // The reward enum's class is requested before the builder adds m_ItemType, the field that uses
    // it.
    ClassOf<eUnlockRewardType>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupUnlockedMessage", cPopupBase::Class())
        .Field("m_UnlockedText", &C::m_UnlockedText)
        .Field("m_MessageText", &C::m_MessageText)
        .Field("m_UnlockedMessageDisplayText", &C::m_UnlockedMessageDisplayText)
        .Field("m_NewHighscoreMessageText", &C::m_NewHighscoreMessageText)
        .Field("m_UnlockedItem", &C::m_UnlockedItem, state)
        .Field("m_ItemType", &C::m_ItemType, state)
        .Field("m_BackgroundQuad", &C::m_BackgroundQuad)
        .Field("m_BackgroundTexture", &C::m_BackgroundTexture)
        .Field("m_Upgrade3DGadgetComponent", &C::m_Upgrade3DGadgetComponent)
        .Field("m_3DMenuCharacter", &C::m_3DMenuCharacter)
        .Field("m_HighscoreText", &C::m_HighscoreText)
        .Field("m_ShareAction", &C::m_ShareAction)
        .Field("m_ShareButtonRect", &C::m_ShareButtonRect, state)
        .Field("m_PopupCamera", &C::m_PopupCamera, state)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::UpdatePopupOverride>("UpdatePopup", cPopupBase::kPopupVirtual)
        .Method<&C::CleanupOverride>("Cleanup", cPopupBase::kPopupVirtual)
        .Method<&C::BackButtonPressedOverride>("BackButtonPressed", cPopupBase::kPopupVirtual)
        .Method<&C::ProcessInput>("ProcessInput")
        .Method<&C::CloseUnlockedMessagePopup>("CloseUnlockedMessagePopup")
        .Done();
}
