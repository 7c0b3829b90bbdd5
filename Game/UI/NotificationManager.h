#pragma once
// cNotificationManager: the process-wide queue of short banner toasts (a completed mission or
// mission set, an achievement, a money reward, a Facebook welcome, a daily-challenge reward). The
// requests queue in order; each update either starts the head's banner (its component fills the
// texts, the default clip of its Animation plays) or, once that clip has ended, removes the head,
// so a banner starts in the update after the previous one ended. A kind without its banner
// component waits at the head, and so does everything behind it. The banners take no input.

#include "Game/StaticEvent.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <cstdint>

namespace OrvexEngine
{
struct Animation;
struct Canvas;
struct Sprite;
} // namespace OrvexEngine

struct cDailyChallengeLettersDisplay;

enum eNotificationType : int32_t
{
    NOTIFICATION_TYPE_MISSION = 0,
    NOTIFICATION_TYPE_MISSION_SET_COMPLETE = 1,
    NOTIFICATION_TYPE_ACHIEVEMENT = 2,
    NOTIFICATION_TYPE_MONEY_REWARD = 3,
    NOTIFICATION_TYPE_FACEBOOK_WELCOME = 4,
    NOTIFICATION_TYPE_DAILY_CHALLENGE = 5,
};
void RegisterManagedClass(eNotificationType*);

// One queued request (a value record); the texts a kind does not use stay null.
struct sPopup
{
    eNotificationType m_Type = NOTIFICATION_TYPE_MISSION;
    Managed::StringObject* name = nullptr;
    Managed::StringObject* description = nullptr;
    Managed::StringObject* multiplier = nullptr;

    static void RegisterManagedClass();
};

// What every banner has: its texts' Animation and the canvas of its own object (off at Start).
struct cNotificationBanner : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Animation> m_Animation; // set in the scene
    OrvexEngine::Ref<OrvexEngine::Canvas> m_Canvas;

    void Start();
    void DisableCanvas();

    static void RegisterManagedClass();

protected:
    void EnableCanvas();
};

struct cMissionNotification : cNotificationBanner
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_NameText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_DescriptionText;

    void SetUpNotification(sPopup popup);
    static void RegisterManagedClass();
};

struct cMissionSetCompleteNotification : cNotificationBanner
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_NameText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_DescriptionText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Multiplier;

    void SetUpNotification(sPopup popup);
    static void RegisterManagedClass();
};

struct cAchievementNotification : cNotificationBanner
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_NameText;

    void SetUpNotification(sPopup popup);
    static void RegisterManagedClass();
};

struct cMoneyRewardNotification : cNotificationBanner
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_DescriptionText;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_CurrencyIcon;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_GemsSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_MicrofilmsSprite;

    // The icon from the currency id in `name` (another id leaves it as it is).
    void SetUpNotification(sPopup popup);
    static void RegisterManagedClass();
};

struct cFacebookWelcomeNotification : cNotificationBanner
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_DescriptionText;
    Managed::StringObject* m_TextToShow; // "Welcome [Player]!"

    cFacebookWelcomeNotification();
    // m_TextToShow with every "[Player]" replaced by the player's Facebook first name.
    void SetUpNotification();
    static void RegisterManagedClass();
};

struct cDailyChallengeNotification : cNotificationBanner
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_DescriptionText;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_RewardIcon;
    OrvexEngine::Ref<cDailyChallengeLettersDisplay> m_LettersDisplay;

    // Refreshes the letters display only; the record's texts are not shown.
    void SetUpNotification(sPopup popup);
    static void RegisterManagedClass();
};

struct cNotificationManager : OrvexEngine::MonoBehaviour
{
    // Set in the scene.
    OrvexEngine::Ref<cMissionNotification> m_MissionNotification;
    OrvexEngine::Ref<cAchievementNotification> m_AchievementNotification;
    OrvexEngine::Ref<cMissionSetCompleteNotification> m_MissionSetCompleteNotification;
    OrvexEngine::Ref<cMoneyRewardNotification> m_MoneyRewardNotification;
    OrvexEngine::Ref<cFacebookWelcomeNotification> m_FacebookWelcomeNotification;
    OrvexEngine::Ref<cDailyChallengeNotification> m_DailyChallengeNotification;

    // Run-time state.
    Managed::List<sPopup>* notificationList; // index 0 is shown or next
    bool m_NotificationShowing = false;
    OrvexEngine::Ref<OrvexEngine::Canvas> m_Canvas;
    float m_FBWelcomeTimer = 0.0f;

    static inline OrvexEngine::Ref<cNotificationManager> m_sInstance;
    static cNotificationManager* GetInstance();

    cNotificationManager();

    void Awake();
    void Start();
    void Update();

    void AddNewMissionPopup(Managed::StringObject* title, Managed::StringObject* description);
    void AddNewMissionSetCompletePopup(Managed::StringObject* title, Managed::StringObject* description,
                                       Managed::StringObject* multiplier);
    void AddNewAchievementPopup(Managed::StringObject* title);
    // "You have received <amount> Gem" or "... Microfilm" (for "currency_microfilms"), "s" from 2.
    void AddNeMoneyRewardPopup(Managed::StringObject* currencyID, int amount);
    void AddDailyChallengePopup(Managed::StringObject* currencyID, int amount);
    // Queues the welcome once the timer has passed 3 s and no refresh is pending, else waits in
    // AddNewFacebookWelcomeDelay; nothing without a Facebook first name.
    void AddNewFacebookWelcomePopup();
    Managed::Enumerator AddNewFacebookWelcomeDelay();

    void ShowNewNotification();
    void DisableCanvases();
    int GetQueuedCount() const { return notificationList != nullptr ? notificationList->m_Size : 0; }
    sPopup GetQueued(int index) const;

    static void RegisterManagedClass();

private:
    void Queue(eNotificationType type, Managed::StringObject* name, Managed::StringObject* description,
               Managed::StringObject* multiplier);
    // The banner of that kind, null when it is not set.
    cNotificationBanner* BannerOf(eNotificationType type) const;
};
