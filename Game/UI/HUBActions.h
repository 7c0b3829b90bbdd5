#pragma once
// cHUBActions: the main menu's ("hub") script. It reacts to pages entered and left through the
// page framework's static events: adverts when the player leaves certain hub screens (and after
// quitting a run from the pause screen), the save when the store is left, the delayed remote
// message, daily-play popup and new-item badges after the hub comes up, the rewarded-video
// button while a video can be shown, the game audio faded around adverts, and the alternating
// Facebook and Twitter buttons. Its handlers are wired to the hub's buttons in the scene.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

struct cHUBActions : OrvexEngine::MonoBehaviour
{
    static constexpr float kDailyPlayDelay = 0.8f;
    static constexpr float kNewItemsNotificationDelay = 0.3f;
    static constexpr float kQVMessageDelay = 0.5f;
    static constexpr float kVideoCheckInterval = 3.0f;

    // Set in the scene.
    OrvexEngine::Ref<OrvexEngine::GameObject> m_VideoButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_FacebookLikeButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_TwitterFollowButton;
    // Run-time state.
    bool m_bAdActive = false;
    bool m_bVideoChecking = false;
    float m_fDailyPlayDelay = 0.0f;
    float m_fNewItemsNotificationDelay = 0.0f;
    float m_fQVMessageDelay = 0.0f;
    bool m_MusicWasPlaying = false;
    bool m_SFXWasPlaying = false;
    bool m_bIsInHUB = false;
    bool m_bShowFBButton = true;
    bool m_bLowQualityStartMusicOnce = true;

    void Start();
    void Update();
    void OnActivateHUB();
    void OnPageEnter(Managed::StringObject* pageName);
    void OnPageExit(Managed::StringObject* closingPageName);
    // The rewarded-video button.
    void OnVideoAdClicked();
    void BeginVideoAvailableCheck();
    void EndVideoAvailableCheck();
    // Every 3 real seconds until a video can be shown at "MainMenu" with the network up.
    Managed::Enumerator CheckIfVideoIsAvailable();
    Managed::ObjectHeader* CheckIfVideoIsAvailableByName() { return CheckIfVideoIsAvailable(); }
    void ShowVideoButton(bool show);
    // Remembers the music and sound settings and silences both before an advert.
    void UpdateSoundFadingOnAdvert();
    // Facebook and Twitter in turn; a button pressed once is never shown again.
    void ShowSocialButton();
    void PressFBSocialButton();
    void PressTwitterSocialButton();
    void ChangeSocialButton() { m_bShowFBButton = !m_bShowFBButton; }

    static void RegisterManagedClass();

private:
    void HideSocialButtons();
    // The interstitial of that location when one can be shown, outside a run.
    void TryInterstitial(const char* location);
};
