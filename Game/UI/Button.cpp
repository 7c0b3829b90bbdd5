/*
 * Turns a click on a scene button into one fixed game action. ButtonPressed runs Act, which
 * switches on m_ButtonType and calls the game, UI, store, popup and audio managers directly, then
 * resets the touch input. The helpers in the unnamed namespace fetch those managers and raise the
 * runtime's null reference when one is missing, so the cases carry no null tests of their own. The
 * script keeps no state between clicks beyond its type. Several cases refuse the press by
 * returning early while pages are still changing.
 */
#include "Game/UI/Button.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/Drone.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/TutorialManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <algorithm>

using OrvexEngine::Ref;

namespace
{
// A missing manager raises the runtime's null reference, as the script's own access would.
template <typename T> T& ButtonNeed(T* pointer)
{
    // Going through Ref applies the engine's own object test, whereas ButtonNeedRaw below compares
    // the bare pointer with null.
    return *Ref<T>(pointer);
}
template <typename T> T& ButtonNeedRaw(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return *pointer;
}

cGameManager& ButtonGame()
{
    return ButtonNeedRaw(cGameManager::GetInstance());
}
cUIManager& ButtonUI()
{
    return ButtonNeed(cUIManager::GetInstance());
}
void ButtonSound(eSound sound)
{
    ButtonNeedRaw(ButtonGame().m_AudioManager).TryPlaySound(sound, cAudioManager::kNoDelay, true);
}
void ButtonShowPage(const char* page)
{
    ButtonUI().ShowPage(Managed::StringNew(page));
}
} // namespace

void cButton::ButtonPressed()
{
    // Act refuses a press with a plain return, so the reset sits here, after the call, where those
    // early returns still reach it.
    Act();
    ButtonNeed(ButtonGame().m_InputManager.Get()).ResetInput();
}

bool cButton::MenuPageSwitching()
{
    const cUIManager& ui = ButtonUI();
    // A page on its way in or on its way out counts, so a press is refused during both halves of a
    // switch between these three pages.
    for (const char* page : {"Gradient_BG_Microfilms", "Gradient_BG_Gems", "Mission_Objectives"})
    {
        Managed::StringObject* name = Managed::StringNew(page);
        if (ui.IsPageBecomingHidden(name) || ui.IsPageBecomingVisible(name))
            return true;
    }
    return false;
}

void cButton::Act()
{
    switch (m_ButtonType)
    {
    case eButton::PAUSE_HOME:
    {
        cUIManager& ui = ButtonUI();
        // Tested before anything is changed, so a second tap during the transition cannot quit the
        // run twice.
        if (ui.IsWaitingForPages())
            return;
        cGameManager& game = ButtonGame();
        // cHUBActions::OnPageEnter reads this flag when the hub page comes up, tries the
        // "PauseQuit" advert and clears it again, so it has to be set before the transition
        // starts.
        game.SetExitedViaPause(true);
        ui.HideAllActiveGroups();
        game.StartFullScreenTransitionOnGameQuit();
        cAudioManager& audio = ButtonNeedRaw(game.m_AudioManager);
        audio.PlayMusic(eMusic::MENU);
        ButtonSound(UI_CONFIRM);
        // Undoes the ToggleInGameSounds(false) made by INGAME_PAUSE, which is the state the run is
        // in when this button is pressed from the pause page.
        audio.ToggleInGameSounds(true);
        return;
    }
    case eButton::INGAME_PAUSE:
    {
        cUIManager& ui = ButtonUI();
        if (ui.IsWaitingForPages())
            return;
        cGameManager& game = ButtonGame();
        ButtonNeed(Quillon::cQuilStoreManager::GetInstance()).LevelUpPauseLevel(Managed::StringNew("mainLevel"));
        game.m_bGamePausedByPlayer = true;
        ButtonNeed(game.m_InputManager.Get()).ResetInput();
        // The start counter is cancelled before the pause is set, so a countdown in progress does
        // not carry on behind the pause page.
        ButtonNeed(game.m_StartCounter.Get()).CancelCounter();
        game.SetPause(true);
        ui.ShowPage(Managed::StringNew("pause_ui_page"));
        ButtonSound(UI_BUTTON_PRESS);
        ButtonNeedRaw(game.m_AudioManager).ToggleInGameSounds(false);
        return;
    }
    case eButton::INGAME_SLOMO:
    {
        cGameManager& game = ButtonGame();
        cTutorialManager& tutorial = ButtonNeed(game.m_TutorialManager.Get());
        if (tutorial.m_bTutorialEnabled)
        {
            // The tutorial's slow-motion prompt is the only time the button acts in it.
            if (!tutorial.CanTapSloMo())
                return;
            tutorial.TapSloMoButton();
        }
        // Reached outside the tutorial, or in it once the prompt has accepted the tap; the boost
        // and the hiding of the button are the same in both cases.
        ButtonNeedRaw(game.m_BoostsManager).EnableBoost(BOOST_SLOMO);
        ButtonNeed(cEasyMenu::GetInstance()).HideButton(eButton::INGAME_SLOMO);
        return;
    }
    case eButton::TAP_TO_PLAY:
    {
        cUIManager& ui = ButtonUI();
        if (ui.IsWaitingForPages())
            return;
        // The menu's test needs the hub on show, so it is made before every page is hidden; a
        // refused press leaves the hub as it is rather than hiding it with no run to follow.
        cEasyMenu& menu = ButtonNeed(cEasyMenu::GetInstance());
        if (!menu.CanPlayFromHub())
        {
            menu.ButtonPlayPressed();
            return;
        }
        ui.HideEverything();
        menu.PlayFromHubChecked();
        return;
    }
    case eButton::SHOW_IAP_GEMS:
    case eButton::SHOW_IAP_MICROFILMS:
    case eButton::SHOW_MISSIONS:
        // The three menu pages share one guard: while any of them is still moving, the press is
        // dropped without a sound.
        if (MenuPageSwitching())
            return;
        ButtonShowPage(m_ButtonType == eButton::SHOW_IAP_GEMS         ? "Gradient_BG_Gems"
                       : m_ButtonType == eButton::SHOW_IAP_MICROFILMS ? "Gradient_BG_Microfilms"
                                                                      : "Mission_Objectives");
        ButtonSound(UI_BUTTON_PRESS);
        return;
    case eButton::CLOSE_ALL_POPUPS:
        ButtonNeed(cPopupManager::GetInstance()).CloseAllPopups();
        return;
    case eButton::TOGGLE_MUSIC:
        ButtonGame().ToggleMusic();
        return;
    case eButton::TOGGLE_SOUND:
        // The click is requested after the toggle, so the new sound setting is the one in force
        // when it is asked for.
        ButtonGame().ToggleSound();
        ButtonSound(UI_BUTTON_PRESS);
        return;
    case eButton::TUTORIAL:
        ButtonGame().StartFullScreenTransitionOnTutorialStart();
        ButtonSound(UI_CONFIRM);
        return;
    case eButton::CREDITS:
        ButtonShowPage("Credits");
        ButtonSound(UI_BUTTON_PRESS);
        return;
    case eButton::DEFAULT_BUTTON_PRESS:
        ButtonSound(UI_BUTTON_PRESS);
        return;
    case eButton::DEFAULT_BUTTON_CANCEL:
        ButtonSound(UI_BACK);
        return;
    case eButton::DEFAULT_BUTTON_CONFIRM:
        ButtonSound(UI_CONFIRM);
        return;
    case eButton::SHOP:
        ButtonSound(UI_BUTTON_PRESS);
        ButtonShowPage("gadget");
        return;
    case eButton::INGAME_PLUS_5_MULTIPLIER:
    {
        Quillon::cQuilStoreManager& store = ButtonNeed(Quillon::cQuilStoreManager::GetInstance());
        Managed::StringObject* item = Managed::StringNew("5X_Multiplier");
        // Read before TakeItem, because the balance read afterwards may or may not include the
        // take. With 3 held, before - 1 is 2, and the minimum is 2 whether the store still answers
        // 3 or already 2. With 0 held, the maximum keeps the result at 0 instead of -1.
        const int32_t before = store.GetItemBalance(item);
        store.TakeItem(item, 1, Managed::StringNew("In Game Use"));
        // The kit's copy of a balance follows a take only when the take's event arrives, a frame
        // later: the button shows what the take leaves, not the count from before it.
        const int32_t left = std::min(store.GetItemBalance(item), std::max(before - 1, 0));
        // The factor goes into the player's save data first; UpdateScoreMultiplier follows so that
        // the game works from the new value.
        ButtonNeedRaw(ButtonNeed(cSaveDataComponent_Player::GetInstance()).GetSaveData()).SetTemporaryScoreMultiplier(5.0f);
        ButtonGame().UpdateScoreMultiplier();
        ButtonNeed(cEasyMenu::GetInstance()).HideButton(eButton::INGAME_PLUS_5_MULTIPLIER, left);
        ButtonSound(UI_BUTTON_PRESS);
        return;
    }
    case eButton::INGAME_USE_DRONE:
        ActUseDrone();
        return;
    default: // INGAME_AIRDROP, INGAME_BUY_DRONE, COUNT and the kinds this script has no action for
        return;
    }
}

void cButton::ActUseDrone()
{
    cGameManager& game = ButtonGame();
    cCharacterController& controller = ButtonNeed(game.GetCharacterController());
    cTutorialManager& tutorial = ButtonNeed(game.m_TutorialManager.Get());
    if (tutorial.m_bTutorialEnabled)
    {
        // In the tutorial the drone answers just at the step that waits for it, and not when one
        // is already active. Other presses leave the tutorial stage, the cooldown and the button
        // untouched.
        if (tutorial.m_Stage != cTutorialManager::WAIT_FOR_INPUT || tutorial.m_WaitForInput != cTutorialManager::ACTIVATE_DRONE ||
            controller.IsDroneActivated())
            return;
        controller.m_Drone->ActivateTutorialDrone();
        // Moving the stage on to RUNNING also closes the test above, so a second tap cannot start
        // the tutorial drone again.
        tutorial.SetTutorialStage(cTutorialManager::RUNNING);
        controller.SetDroneCooldown();
        ButtonNeed(cEasyMenu::GetInstance()).HideButton(eButton::INGAME_USE_DRONE, 0);
        return;
    }
    // During the cooldown TryActivate is not called at all, and a new cooldown starts only when
    // the activation succeeds, so a failed try costs the player nothing.
    if (!controller.IsDroneOnCooldown() && controller.m_Drone->TryActivate())
        controller.SetDroneCooldown();
}

void cButton::RegisterManagedClass()
{
    using namespace Managed;
    ClassOf<eButton>();
    // The quoted names are what the managed side knows the field and the click handler by, so
    // renaming the C++ members does not rename them there.
    ClassBuilder<cButton>(kGameAssemblyFileName, "", "cButton", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ButtonType", &cButton::m_ButtonType)
        .Method<&cButton::ButtonPressed>("ButtonPressed")
        .Done();
}
