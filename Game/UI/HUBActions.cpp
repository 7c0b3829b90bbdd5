/*
 * Runs the hub screen from page events and a per-frame Update. Start subscribes to pages entered
 * and left; arriving at the hub, or closing a page back onto it, calls OnActivateHUB, which
 * restarts the delays that Update counts down to the message, the daily play and the badges.
 * Adverts take two routes, the rewarded video button and TryInterstitial, and both raise
 * m_bAdActive and silence the audio through UpdateSoundFadingOnAdvert. Update then watches for the
 * advert's end and restores what was silenced. A coroutine looks for an available video and shows
 * its button.
 */
#include "Game/UI/HUBActions.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/DailyPlay.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/Services/RemoteDataManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/StoreFront/EnableAllUIInput.h"
#include "Game/UI/NewItemNotificationManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

#include <string>

namespace
{
constexpr const char* kHubPageName = "HUB";

// An exact, case-sensitive comparison; a null name matches nothing, so callers can pass a page
// name on untested.
bool HubNameIs(const Managed::StringObject* name, const char* text)
{
    return name != nullptr && Managed::StringToUTF8(name) == text;
}

bool HubNetworkReachable()
{
    return OrvexEngine::Application::get_internetReachability() != OrvexEngine::NetworkReachability::NotReachable;
}

// Folds a missing game and a missing audio manager into one null, so callers need a single test.
cAudioManager* HubAudio(cGameManager* game)
{
    return game != nullptr ? game->m_AudioManager : nullptr;
}

void HubOnPageEnter(Managed::ObjectHeader* target, Managed::StringObject* pageName)
{
    // A hub destroyed with its scene keeps its handler; it no longer acts.
    if (OrvexEngine::Ref<cHUBActions> hub{static_cast<cHUBActions*>(target)})
        hub->OnPageEnter(pageName);
}

void HubOnPageExit(Managed::ObjectHeader* target, Managed::StringObject* pageName)
{
    if (OrvexEngine::Ref<cHUBActions> hub{static_cast<cHUBActions*>(target)})
        hub->OnPageExit(pageName);
}
} // namespace

void cHUBActions::Start()
{
    // The events are static and outlive this object, so they are given free functions with the hub
    // as target; those test the target before calling into it.
    cUIPage::OnPageEnterAction.Add(this, &HubOnPageEnter);
    cUIPage::OnPageExitAction.Add(this, &HubOnPageExit);
    // The player always owns the default character.
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->AddRule_alwaysHaveItem(Managed::StringNew("Character_Brisko"), Managed::StringNew("Giving Default Character"),
                                      true);
    // The hub's first activation is made here directly and does not depend on a page event
    // arriving after the handlers were added.
    OnActivateHUB();
}

void cHUBActions::OnActivateHUB()
{
    // Each activation starts the three waits from their full length again, so a player who leaves
    // and returns gets the message, the daily play and the badge refresh offered anew.
    m_fDailyPlayDelay = kDailyPlayDelay;
    m_fNewItemsNotificationDelay = kNewItemsNotificationDelay;
    m_fQVMessageDelay = kQVMessageDelay;
    BeginVideoAvailableCheck();
    if (cPopupManager* popups = cPopupManager::GetInstance())
        popups->m_PopupsCanBeScheduled = true;
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->RefreshActiveMissionsFromSaveData();
    m_bIsInHUB = true;
}

void cHUBActions::BeginVideoAvailableCheck()
{
    // Raised before the coroutine starts, because the coroutine lowers the flag itself when it
    // finds a video, possibly on its first pass; raising it afterwards could leave it set with no
    // check running.
    m_bVideoChecking = true;
    StartCoroutine(Managed::StringNew("CheckIfVideoIsAvailable"));
}

void cHUBActions::EndVideoAvailableCheck()
{
    // Stopping ends the search but does not hide the button; a button already shown stays as it
    // is.
    m_bVideoChecking = false;
    StopCoroutine(Managed::StringNew("CheckIfVideoIsAvailable"));
}

Managed::Enumerator cHUBActions::CheckIfVideoIsAvailable()
{
    for (;;)
    {
        AdFrameworkManager* ads = AdFrameworkManager::GetInstance();
        // A missing ad manager counts as no video yet, so the search goes on instead of ending.
        // The network is tested as well, since OnVideoAdClicked refuses without it.
        if (ads != nullptr && ads->CanShowRewardedVideo(Managed::StringNew("MainMenu")) && HubNetworkReachable())
        {
            ShowVideoButton(true);
            m_bVideoChecking = false;
            co_return;
        }
        // A real-time wait: the check goes on while the game's clock is slowed or stopped.
        const float until = OrvexEngine::Time::get_realtimeSinceStartup() + kVideoCheckInterval;
        // Yields once per frame until the time has passed: a check made at 10.0 s is repeated on
        // the first frame at or after 13.0 s.
        while (OrvexEngine::Time::get_realtimeSinceStartup() < until)
            co_yield nullptr;
    }
}

void cHUBActions::ShowVideoButton(bool show)
{
    if (m_VideoButton)
        m_VideoButton->SetActive(show);
}

void cHUBActions::OnVideoAdClicked()
{
    // Without a network the press just removes the button. It returns before m_bAdActive is set,
    // so neither the audio nor the input is touched.
    if (!HubNetworkReachable())
    {
        ShowVideoButton(false);
        return;
    }
    // From here Update owns the clean-up: it restores the audio and the input once the ad manager
    // is no longer active. This holds with no ad manager too, since Update treats a null one as a
    // finished advert.
    m_bAdActive = true;
    if (AdFrameworkManager* ads = AdFrameworkManager::GetInstance())
        ads->ShowRewardedVideo(Managed::StringNew("MainMenu"), Managed::StringNew("exact_microfilms"));
    ShowVideoButton(false);
    // Input stays off while the video is up; the matching call with true is in Update's advert
    // block.
    cEnableAllUIInput::EnableAllUIInput(false);
    UpdateSoundFadingOnAdvert();
}

void cHUBActions::UpdateSoundFadingOnAdvert()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        return;
    // Both settings are recorded before either is changed, and Update restores just what was on.
    // With music on and sound off, the music fades out over a second, ToggleSound is not called,
    // and later the music alone comes back. Call this once per advert, or the second call records
    // the silenced state.
    m_MusicWasPlaying = game->m_bMusicEnabled;
    m_SFXWasPlaying = game->m_bSoundEnabled;
    if (m_MusicWasPlaying)
        if (cAudioManager* audio = HubAudio(game))
            audio->FadeMusic(false, 1.0f);
    // ToggleSound flips the setting, so it may run only when sound is on; otherwise it would
    // switch the sound on for the advert.
    if (m_SFXWasPlaying)
        game->ToggleSound();
}

void cHUBActions::Update()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr || !game->IsGameLoaded())
        return;
    const float dt = OrvexEngine::Time::get_deltaTime();

    // Handled ahead of the hub tests below, so the audio and input come back even when the hub
    // page is no longer on show or the tutorial has not been played.
    if (m_bAdActive)
    {
        AdFrameworkManager* ads = AdFrameworkManager::GetInstance();
        if (ads == nullptr || !ads->IsActive())
        {
            m_bAdActive = false;
            if (m_MusicWasPlaying)
            {
                if (cAudioManager* audio = HubAudio(game))
                    audio->FadeMusic(true, 0.5f);
                // Cleared after use so that the remembered setting belongs to one advert and
                // cannot restart the music after a later one.
                m_MusicWasPlaying = false;
            }
            if (m_SFXWasPlaying)
            {
                game->ToggleSound();
                m_SFXWasPlaying = false;
            }
            // Also runs after an interstitial, which did not turn the input off.
            cEnableAllUIInput::EnableAllUIInput(true);
            // The video button was hidden when the advert was started from it, so the search
            // begins again to bring it back when another video is ready.
            BeginVideoAvailableCheck();
        }
    }

    cPopupManager* popups = cPopupManager::GetInstance();
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    cSaveDataPlayer* record = player != nullptr ? player->GetSaveData() : nullptr;
    // Nothing below counts down until the hub is up, the popups are ready and the save data shows
    // the tutorial as played, so a new player's delays stay at full length until then.
    if (!m_bIsInHUB || popups == nullptr || !popups->m_PopupsInitialised || record == nullptr ||
        !record->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL))
        return;

    // Low quality starts the menu music from here, once per instance; the flag drops even when no
    // audio manager was there to play it.
    if (m_bLowQualityStartMusicOnce && game->m_bLowQuality)
    {
        if (cAudioManager* audio = HubAudio(game))
            audio->PlayMusic(eMusic::MENU);
        m_bLowQualityStartMusicOnce = false;
    }

    if (m_fQVMessageDelay > 0.0f)
    {
        m_fQVMessageDelay -= dt;
        cRemoteDataManager* remote = cRemoteDataManager::GetInstance();
        // The message is considered in the one frame where the delay runs out. With frames of 0.2
        // s, 0.5 goes to 0.3, 0.1 and then below zero, and on that frame no other popup may be
        // open or queued.
        if (m_fQVMessageDelay <= 0.0f && remote != nullptr && !popups->AreAnyPopupsActive() &&
            !popups->AreAnyPopupsInQueue())
        {
            m_fQVMessageDelay = 0.0f;
            if (remote->HasGotNewQVMessage())
            {
                Managed::StringObject* name = Managed::StringNew("popup_QV_Message");
                popups->OpenPopup(name);
                // Opening can fail without an error, so the popup is looked for both on show and
                // in the queue; if it is in neither, the delay is set again and the message is
                // retried half a second later.
                if (!popups->IsPopupActive(name) && !popups->IsPopupInQueue(name))
                    m_fQVMessageDelay = kQVMessageDelay;
            }
        }
    }
    else
    {
        // Due while other popups were open: it waits for the next activation.
        m_fQVMessageDelay = 0.0f;
    }

    cDailyPlayManager* dailyPlay = cDailyPlayManager::GetInstance();
    // Unlike the other two delays this one has no test for being above zero. Once due it is held
    // at 0, the next frame takes it below zero again, and ShowDailyPlay is asked once more, until
    // the manager reports itself disabled or the hub is left.
    if (dailyPlay == nullptr || !dailyPlay->IsDisabled())
    {
        m_fDailyPlayDelay -= dt;
        if (m_fDailyPlayDelay <= 0.0f)
        {
            m_fDailyPlayDelay = 0.0f;
            if (dailyPlay != nullptr)
                dailyPlay->ShowDailyPlay();
        }
    }

    // The test above zero makes the refresh run once per activation: afterwards the delay rests at
    // 0 until OnActivateHUB sets it again.
    if (m_fNewItemsNotificationDelay > 0.0f)
    {
        m_fNewItemsNotificationDelay -= dt;
        if (m_fNewItemsNotificationDelay <= 0.0f)
        {
            m_fNewItemsNotificationDelay = 0.0f;
            if (cNewItemNotificationManager* badges = cNewItemNotificationManager::GetInstance())
                badges->RefreshNewIcons();
        }
    }
}

void cHUBActions::TryInterstitial(const char* location)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->IsRunnerMode())
        return;
    AdFrameworkManager* ads = AdFrameworkManager::GetInstance();
    if (ads == nullptr)
        return;
    Managed::StringObject* where = Managed::StringNew(location);
    // The audio is silenced and m_bAdActive raised only after the advert has really been shown. A
    // refused one leaves no state behind for Update to undo.
    if (ads->CanShowInterstitial(where) && ads->ShowInterstitial(where))
    {
        UpdateSoundFadingOnAdvert();
        m_bAdActive = true;
    }
}

void cHUBActions::OnPageEnter(Managed::StringObject* pageName)
{
    if (HubNameIs(pageName, kHubPageName))
    {
        OnActivateHUB();
        cGameManager* game = cGameManager::GetInstance();
        // The flag is set by cButton's quit action and used up here, so the advert follows that
        // one return to the hub and not later ones.
        if (game != nullptr && game->GetExitedViaPause())
        {
            game->SetExitedViaPause(false);
            TryInterstitial("PauseQuit");
            ShowSocialButton();
        }
        return;
    }
    // Entering another page ends the video search. The hub's top bar is exempt because it belongs
    // to the hub itself and would otherwise stop the search just begun.
    if (m_bVideoChecking && !HubNameIs(pageName, "Top_Bar_Hub"))
        EndVideoAvailableCheck();
}

void cHUBActions::OnPageExit(Managed::StringObject* closingPageName)
{
    if (HubNameIs(closingPageName, kHubPageName))
    {
        m_bIsInHUB = false;
        return;
    }
    // The top bar closing says nothing about returning to the hub, so it triggers neither an
    // activation nor an advert.
    if (HubNameIs(closingPageName, "Top_Bar_Hub"))
        return;
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->IsRunnerMode())
        return;
    // A closed page counts as a return to the hub only when no overlay remains and the root
    // group's current page is the hub; closing one of two stacked overlays stops here.
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || ui->GetTopMostPageGroupOfType(GROUP_TYPE_OVERLAY) != nullptr)
        return;
    cUIPageGroup* root = ui->GetTopMostPageGroupOfType(GROUP_TYPE_ROOT_LEVEL);
    if (root == nullptr || !HubNameIs(root->GetCurrentPage(), kHubPageName))
        return;

    // Stays null for pages not named below; they still reactivate the hub but bring no advert.
    const char* location = nullptr;
    if (HubNameIs(closingPageName, "Settings"))
        location = "Settings";
    else if (HubNameIs(closingPageName, "Store_White_Background_Bottom"))
    {
        // The store's purchases are saved before any advert can interrupt.
        if (cSaveDataManager* saves = cSaveDataManager::GetInstance())
            saves->SaveGame();
        location = "Store";
    }
    else if (HubNameIs(closingPageName, "Leaderboard_White_Background"))
        location = "Friends";
    else if (HubNameIs(closingPageName, "Mission_Objectives"))
        location = "Missions";
    else if (HubNameIs(closingPageName, "Results_Results"))
    {
        ShowSocialButton();
        location = "ResultsQuit";
    }

    // Activated before the advert is tried, so the delays and the mission refresh do not depend on
    // whether one is shown.
    OnActivateHUB();
    if (location != nullptr)
        TryInterstitial(location);
    if (cFacebookManager* facebook = cFacebookManager::GetInstance())
        facebook->ProcessLoginRewards();
}

void cHUBActions::HideSocialButtons()
{
    if (m_FacebookLikeButton)
        m_FacebookLikeButton->SetActive(false);
    if (m_TwitterFollowButton)
        m_TwitterFollowButton->SetActive(false);
}

void cHUBActions::ShowSocialButton()
{
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    cSaveDataPlayer* record = player != nullptr ? player->GetSaveData() : nullptr;
    if (record == nullptr)
        return;
    // Two passes at most: a pressed Twitter button hands the turn back to Facebook.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Checked on both passes; with both buttons pressed there is nothing left to offer, and
        // past this point at least one of them can still be shown.
        if (!record->CanShowSocialButton() ||
            (record->HasPressedFBSocialButton() && record->HasPressedTwitterSocialButton()))
        {
            HideSocialButtons();
            return;
        }
        // m_bShowFBButton holds whose turn it is. On a fresh record the first call shows Facebook
        // and flips the turn, the second shows Twitter and flips it back.
        if (m_bShowFBButton && !record->HasPressedFBSocialButton())
        {
            if (m_FacebookLikeButton)
                m_FacebookLikeButton->SetActive(true);
            if (m_TwitterFollowButton)
                m_TwitterFollowButton->SetActive(false);
            ChangeSocialButton();
            return;
        }
        // Forces the turn to Twitter even when Facebook was skipped for being pressed already, so
        // that the flip after showing Twitter gives a known result.
        m_bShowFBButton = false;
        if (!record->HasPressedTwitterSocialButton())
        {
            if (m_TwitterFollowButton)
                m_TwitterFollowButton->SetActive(true);
            if (m_FacebookLikeButton)
                m_FacebookLikeButton->SetActive(false);
            ChangeSocialButton();
            return;
        }
        // Example: Twitter pressed, Facebook not, and the turn is Twitter's. The first pass shows
        // nothing and gets here, the second shows Facebook and leaves the turn with Twitter again.
        m_bShowFBButton = true;
    }
}

void cHUBActions::PressFBSocialButton()
{
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
        if (cSaveDataPlayer* record = player->GetSaveData())
            record->PressedFBSocialButton();
    // Both are hidden after a press; the other network's button waits for the next
    // ShowSocialButton.
    HideSocialButtons();
}

void cHUBActions::PressTwitterSocialButton()
{
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
        if (cSaveDataPlayer* record = player->GetSaveData())
            record->PressedTwitterSocialButton();
    HideSocialButtons();
}

void cHUBActions::RegisterManagedClass()
{
    using namespace Managed;
    using H = cHUBActions;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    // The record is kept because the coroutine's entry needs its return type changed after Done.
    // That entry is the ByName wrapper registered as "CheckIfVideoIsAvailable", the same string
    // that StartCoroutine and StopCoroutine are given.
    ClassRecord* record =
        ClassBuilder<H>(kGameAssemblyFileName, "", "cHUBActions", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_VideoButton", &H::m_VideoButton)
            .Field("m_FacebookLikeButton", &H::m_FacebookLikeButton)
            .Field("m_TwitterFollowButton", &H::m_TwitterFollowButton)
            .Field("m_bAdActive", &H::m_bAdActive, state)
            .Field("m_bVideoChecking", &H::m_bVideoChecking, state)
            .Field("m_fDailyPlayDelay", &H::m_fDailyPlayDelay, state)
            .Field("m_fNewItemsNotificationDelay", &H::m_fNewItemsNotificationDelay, state)
            .Field("m_fQVMessageDelay", &H::m_fQVMessageDelay, state)
            .Field("m_MusicWasPlaying", &H::m_MusicWasPlaying, state)
            .Field("m_SFXWasPlaying", &H::m_SFXWasPlaying, state)
            .Field("m_bIsInHUB", &H::m_bIsInHUB, state)
            .Field("m_bShowFBButton", &H::m_bShowFBButton, state)
            .Field("m_bLowQualityStartMusicOnce", &H::m_bLowQualityStartMusicOnce, state)
            .Method<&H::Start>("Start", kMethodPrivate)
            .Method<&H::Update>("Update", kMethodPrivate)
            .Method<&H::OnActivateHUB>("OnActivateHUB")
            .Method<&H::OnPageEnter>("OnPageEnter", kMethodPrivate)
            .Method<&H::OnPageExit>("OnPageExit", kMethodPrivate)
            .Method<&H::OnVideoAdClicked>("OnVideoAdClicked")
            .Method<&H::BeginVideoAvailableCheck>("BeginVideoAvailableCheck")
            .Method<&H::EndVideoAvailableCheck>("EndVideoAvailableCheck")
            .Method<&H::CheckIfVideoIsAvailableByName>("CheckIfVideoIsAvailable", kMethodPrivate)
            .Method<&H::ShowVideoButton>("ShowVideoButton")
            .Method<&H::UpdateSoundFadingOnAdvert>("UpdateSoundFadingOnAdvert")
            .Method<&H::ShowSocialButton>("ShowSocialButton")
            .Method<&H::PressFBSocialButton>("PressFBSocialButton")
            .Method<&H::PressTwitterSocialButton>("PressTwitterSocialButton")
            .Method<&H::ChangeSocialButton>("ChangeSocialButton")
            .Done();
    // StartCoroutine by name starts only a method declared to return IEnumerator.
    for (MethodRecord* method : record->m_Methods)
        if (std::string_view(method->m_Name) == "CheckIfVideoIsAvailable")
            method->m_ReturnType = &Corlib().m_IEnumerator->m_Type;
}
