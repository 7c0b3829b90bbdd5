/*
 * Queues notification requests and plays them one at a time on scene-placed banners. The public
 * Add methods build an sPopup and append it through Queue; Update drives the rest, with
 * m_NotificationShowing telling whether the head of the list is on screen or still to be started.
 * ShowNewNotification starts the head but leaves it in the list, because Update needs its type to
 * find the banner whose clip it is waiting for. The Facebook welcome takes a longer way in: a
 * coroutine waits for time, connection and sync before the request is queued.
 */
#include "Game/UI/NotificationManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/DailyChallengeLettersDisplay.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

#include <cstring>
#include <string>

using OrvexEngine::Ref;

namespace
{
// Seconds that m_FBWelcomeTimer must reach before a welcome can be queued.
constexpr float kNotificationWelcomeWait = 3.0f;

bool NotificationFacebookWaiting()
{
    // No social manager reads as not waiting, so this test alone does not show that Facebook is
    // ready; callers also check the connection.
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    return social != nullptr && social->IsWaitingForServiceRefresh(SOCIAL_FACEBOOK);
}

bool NotificationFacebookConnected()
{
    // No social manager reads as not connected, which keeps AddNewFacebookWelcomeDelay waiting
    // until one exists and reports a connection.
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    return social != nullptr && social->IsConnetedToFacebook();
}

// The local player's Facebook first name; null when there is no social player manager or me.
Managed::StringObject* NotificationFacebookFirstName()
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    cSocialPlayer* me = social != nullptr ? social->GetMe() : nullptr;
    return me != nullptr ? me->GetFirstName(SOCIAL_FACEBOOK) : nullptr;
}

void NotificationSetText(const Ref<TMPro::TextMeshProUGUI>& text, Managed::StringObject* value)
{
    // Text references that are not set in the scene are skipped, so a banner can leave out a
    // label. A null value is passed on unchanged.
    if (text)
        text->set_text(value);
}

void NotificationWelcomeHandler(Managed::ObjectHeader* target)
{
    // The cast relies on Start having registered the manager itself as the target.
    if (target != nullptr)
        static_cast<cNotificationManager*>(target)->AddNewFacebookWelcomePopup();
}

// List<sPopup>.RemoveAt(0).
void NotificationRemoveHead(Managed::List<sPopup>* list)
{
    if (list == nullptr || list->m_Size == 0)
        return;
    // Moves each later record down one place, then blanks the last slot so the list holds no
    // leftover references to its strings. For A, B, C the slots become B, C, C, then B, C, blank,
    // and the size drops to 2.
    for (int i = 1; i < list->m_Size; ++i)
        *static_cast<sPopup*>(Managed::ListElementAddress(list, i - 1)) = *static_cast<sPopup*>(Managed::ListElementAddress(list, i));
    *static_cast<sPopup*>(Managed::ListElementAddress(list, list->m_Size - 1)) = sPopup{};
    --list->m_Size;
    // The version changes with the contents, as in every List mutation, so that a running
    // enumerator can notice it.
    ++list->m_Version;
}
} // namespace

// An enum cannot have a static member function, so this overload is chosen by its pointer type;
// the pointer itself is not used.
void RegisterManagedClass(eNotificationType*)
{
    Managed::ClassBuilder<eNotificationType>(kGameAssemblyFileName, "", "eNotificationType").Done();
}

void sPopup::RegisterManagedClass()
{
    Managed::ClassBuilder<sPopup>(kGameAssemblyFileName, "", "sPopup")
        .Field("m_Type", &sPopup::m_Type)
        .Field("name", &sPopup::name)
        .Field("description", &sPopup::description)
        .Field("multiplier", &sPopup::multiplier)
        .Done();
}

// ---- banners

void cNotificationBanner::Start()
{
    // Before Start has run, m_Canvas is empty and both canvas switches do nothing.
    m_Canvas = GetComponent<OrvexEngine::Canvas>();
    DisableCanvas();
}

void cNotificationBanner::DisableCanvas()
{
    if (m_Canvas)
        m_Canvas->set_enabled(false);
}

void cNotificationBanner::EnableCanvas()
{
    if (m_Canvas)
        m_Canvas->set_enabled(true);
}

// Hides nothing from the base class: SetUpNotification is not virtual, so each banner kind has to
// be called through its own type, as ShowNewNotification does.
void cMissionNotification::SetUpNotification(sPopup popup)
{
    NotificationSetText(m_NameText, popup.name);
    NotificationSetText(m_DescriptionText, popup.description);
    EnableCanvas();
}

void cMissionSetCompleteNotification::SetUpNotification(sPopup popup)
{
    NotificationSetText(m_NameText, popup.name);
    NotificationSetText(m_DescriptionText, popup.description);
    NotificationSetText(m_Multiplier, popup.multiplier);
    EnableCanvas();
}

void cAchievementNotification::SetUpNotification(sPopup popup)
{
    // Only the title is used; AddNewAchievementPopup queues this kind with its other texts null.
    NotificationSetText(m_NameText, popup.name);
    EnableCanvas();
}

void cMoneyRewardNotification::SetUpNotification(sPopup popup)
{
    NotificationSetText(m_DescriptionText, popup.description);
    // For this kind name holds the currency id and not a display text; the sentence to show is in
    // description. A null id leaves the icon unchanged.
    if (m_CurrencyIcon && popup.name != nullptr)
    {
        const std::string currency = Managed::StringToUTF8(popup.name);
        // These ids must match the ones passed to AddNeMoneyRewardPopup, which picks the currency
        // word from the same string.
        if (currency == "currency_gems")
            m_CurrencyIcon->set_sprite(m_GemsSprite);
        else if (currency == "currency_microfilms")
            m_CurrencyIcon->set_sprite(m_MicrofilmsSprite);
    }
    EnableCanvas();
}

cFacebookWelcomeNotification::cFacebookWelcomeNotification() : m_TextToShow(Managed::StringNew("Welcome [Player]!")) {}

void cFacebookWelcomeNotification::SetUpNotification()
{
    std::string text = m_TextToShow != nullptr ? Managed::StringToUTF8(m_TextToShow) : std::string();
    // The name is read when the banner starts, not when the request was queued. If it is gone by
    // then, the mark is replaced by nothing and the default text becomes "Welcome !".
    Managed::StringObject* firstName = NotificationFacebookFirstName();
    const std::string name = firstName != nullptr ? Managed::StringToUTF8(firstName) : std::string();
    static constexpr char kPlayerMark[] = "[Player]";
    const size_t markLength = std::strlen(kPlayerMark);
    // The search resumes after the inserted name, so a name that itself contains the mark cannot
    // cause an endless loop. In "Welcome [Player]!" the mark is found at 8; with the name "Sam"
    // the text becomes "Welcome Sam!" and the search goes on from 11.
    for (size_t at = text.find(kPlayerMark); at != std::string::npos; at = text.find(kPlayerMark, at + name.size()))
        text.replace(at, markLength, name);
    NotificationSetText(m_DescriptionText, Managed::StringNew(text.c_str()));
    EnableCanvas();
}

void cDailyChallengeNotification::SetUpNotification(sPopup)
{
    if (m_LettersDisplay)
        m_LettersDisplay->Refresh();
    EnableCanvas();
}

// ---- the manager

cNotificationManager* cNotificationManager::GetInstance()
{
    // The Ref is tested before Get, so callers receive either a usable manager or null.
    return m_sInstance ? m_sInstance.Get() : nullptr;
}

// The queue is created with the object, so requests can be added before Awake or Start has run.
cNotificationManager::cNotificationManager()
    : notificationList(static_cast<Managed::List<sPopup>*>(Managed::ListNew(Managed::ClassOf<Managed::List<sPopup>>(), 4)))
{
}

void cNotificationManager::Awake()
{
    // The first manager stays and carries its queue across scene loads; a later one is destroyed
    // together with its object, leaving the first one's queue untouched.
    if (GetInstance() == nullptr)
    {
        m_sInstance = this;
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    DestroyImmediate(get_gameObject());
}

void cNotificationManager::Start()
{
    m_Canvas = GetComponent<OrvexEngine::Canvas>();
    // The manager's own canvas is on only while a banner is showing: ShowNewNotification switches
    // it on and Update switches it off.
    if (m_Canvas)
        m_Canvas->set_enabled(false);
    cFacebookManager::OnManualFBLoginCall.Add(this, &NotificationWelcomeHandler);
}

void cNotificationManager::Update()
{
    // Starting and ending a banner never happen in the same update. With two requests queued, one
    // update starts the first, the update that finds its clip stopped removes it, and the update
    // after that starts the second.
    if (!m_NotificationShowing)
    {
        ShowNewNotification();
        return;
    }
    // The shown request is still at index 0, so its type leads to the banner being waited for. If
    // that banner or its Animation is missing, nothing holds the request and it is removed in this
    // update.
    if (GetQueuedCount() > 0)
        if (cNotificationBanner* banner = BannerOf(GetQueued(0).m_Type))
            if (banner->m_Animation && banner->m_Animation->get_isPlaying())
                return;
    m_NotificationShowing = false;
    // The head goes only now, after its clip; removing it when the banner starts would make the
    // check above look at the next request's banner.
    NotificationRemoveHead(notificationList);
    if (m_Canvas)
        m_Canvas->set_enabled(false);
    DisableCanvases();
}

void cNotificationManager::ShowNewNotification()
{
    if (GetQueuedCount() == 0)
        return;
    const sPopup head = GetQueued(0);
    cNotificationBanner* banner = BannerOf(head.m_Type);
    // m_NotificationShowing stays false here, so each later update tries the same head again.
    if (banner == nullptr)
        return; // the head waits for its banner, and so does the rest
    if (m_Canvas)
        m_Canvas->set_enabled(true);
    // SetUpNotification is not virtual, so the concrete banner has to be named. The references
    // need no check of their own, because BannerOf returned non-null for the same type. A new
    // notification type needs a case both here and in BannerOf.
    switch (head.m_Type)
    {
        case NOTIFICATION_TYPE_MISSION: m_MissionNotification->SetUpNotification(head); break;
        case NOTIFICATION_TYPE_MISSION_SET_COMPLETE: m_MissionSetCompleteNotification->SetUpNotification(head); break;
        case NOTIFICATION_TYPE_ACHIEVEMENT: m_AchievementNotification->SetUpNotification(head); break;
        case NOTIFICATION_TYPE_MONEY_REWARD: m_MoneyRewardNotification->SetUpNotification(head); break;
        case NOTIFICATION_TYPE_FACEBOOK_WELCOME: m_FacebookWelcomeNotification->SetUpNotification(); break;
        case NOTIFICATION_TYPE_DAILY_CHALLENGE: m_DailyChallengeNotification->SetUpNotification(head); break;
    }
    // Plays after the texts are filled in. Without an Animation the banner still counts as
    // showing, and the next update ends it.
    if (banner->m_Animation)
        banner->m_Animation->Play();
    // Set last, so that it is true only once a banner has really been started.
    m_NotificationShowing = true;
}

// Touches only the canvases; the queue and m_NotificationShowing stay as they are, so a call made
// during a clip hides the banner but its request remains until the clip ends.
void cNotificationManager::DisableCanvases()
{
    // the money-reward and daily-challenge banners keep their canvases on
    if (m_MissionNotification)
        m_MissionNotification->DisableCanvas();
    if (m_MissionSetCompleteNotification)
        m_MissionSetCompleteNotification->DisableCanvas();
    if (m_AchievementNotification)
        m_AchievementNotification->DisableCanvas();
    if (m_FacebookWelcomeNotification)
        m_FacebookWelcomeNotification->DisableCanvas();
}

// Lets Update and ShowNewNotification treat all kinds alike through the base class when checking
// the clip or starting it.
cNotificationBanner* cNotificationManager::BannerOf(eNotificationType type) const
{
    switch (type)
    {
        case NOTIFICATION_TYPE_MISSION: return m_MissionNotification ? m_MissionNotification.Get() : nullptr;
        case NOTIFICATION_TYPE_MISSION_SET_COMPLETE:
            return m_MissionSetCompleteNotification ? m_MissionSetCompleteNotification.Get() : nullptr;
        case NOTIFICATION_TYPE_ACHIEVEMENT: return m_AchievementNotification ? m_AchievementNotification.Get() : nullptr;
        case NOTIFICATION_TYPE_MONEY_REWARD: return m_MoneyRewardNotification ? m_MoneyRewardNotification.Get() : nullptr;
        case NOTIFICATION_TYPE_FACEBOOK_WELCOME:
            return m_FacebookWelcomeNotification ? m_FacebookWelcomeNotification.Get() : nullptr;
        case NOTIFICATION_TYPE_DAILY_CHALLENGE:
            return m_DailyChallengeNotification ? m_DailyChallengeNotification.Get() : nullptr;
    }
    // Reached for a value outside the enum, which then holds up the queue just as an unset banner
    // does.
    return nullptr;
}

sPopup cNotificationManager::GetQueued(int index) const
{
    // An index out of range gives a default record whose type is NOTIFICATION_TYPE_MISSION, so it
    // cannot be told from a real mission by type; callers check GetQueuedCount first.
    if (index < 0 || index >= GetQueuedCount())
        return sPopup{};
    return *static_cast<const sPopup*>(Managed::ListElementAddress(notificationList, index));
}

// Appends at the end without looking for duplicates: the same request made twice is shown twice,
// in order of arrival.
void cNotificationManager::Queue(eNotificationType type, Managed::StringObject* name, Managed::StringObject* description,
                                 Managed::StringObject* multiplier)
{
    sPopup popup;
    popup.m_Type = type;
    popup.name = name;
    popup.description = description;
    popup.multiplier = multiplier;
    Managed::ListAdd(notificationList, &popup);
}

void cNotificationManager::AddNewMissionPopup(Managed::StringObject* title, Managed::StringObject* description)
{
    Queue(NOTIFICATION_TYPE_MISSION, title, description, nullptr);
}

void cNotificationManager::AddNewMissionSetCompletePopup(Managed::StringObject* title, Managed::StringObject* description,
                                                         Managed::StringObject* multiplier)
{
    Queue(NOTIFICATION_TYPE_MISSION_SET_COMPLETE, title, description, multiplier);
}

void cNotificationManager::AddNewAchievementPopup(Managed::StringObject* title)
{
    Queue(NOTIFICATION_TYPE_ACHIEVEMENT, title, nullptr, nullptr);
}

void cNotificationManager::AddNeMoneyRewardPopup(Managed::StringObject* currencyID, int amount)
{
    // Any other id, null included, is worded as "Gem".
    const bool microfilms = currencyID != nullptr && Managed::StringToUTF8(currencyID) == "currency_microfilms";
    std::string text = "You have received " + Managed::FormatInt32(amount) + " " + (microfilms ? "Microfilm" : "Gem");
    // An amount of 1 gives "You have received 1 Gem", and 5 with the microfilms id gives "You have
    // received 5 Microfilms". Zero and negative amounts stay in the singular.
    if (amount >= 2)
        text += "s";
    // The id travels in name so that the banner can choose its icon from it.
    Queue(NOTIFICATION_TYPE_MONEY_REWARD, currencyID, Managed::StringNew(text.c_str()), nullptr);
}

void cNotificationManager::AddDailyChallengePopup(Managed::StringObject* currencyID, int amount)
{
    Queue(NOTIFICATION_TYPE_DAILY_CHALLENGE, currencyID, Managed::StringNew(Managed::FormatInt32(amount).c_str()), nullptr);
}

void cNotificationManager::AddNewFacebookWelcomePopup()
{
    // The timer advances only inside AddNewFacebookWelcomeDelay, so with the timer at 0 the first
    // call always goes through the coroutine, which calls back here once its waits are over.
    if (NotificationFacebookWaiting() || m_FBWelcomeTimer < kNotificationWelcomeWait)
    {
        StartCoroutine(AddNewFacebookWelcomeDelay());
        return;
    }
    // Checked after the waiting, since the connection and the name may arrive late. If either is
    // missing the request is dropped without a message.
    if (!NotificationFacebookConnected() || Managed::IsNullOrEmpty(NotificationFacebookFirstName()))
        return;
    // Makes the next welcome wait the full time again.
    m_FBWelcomeTimer = 0.0f;
    Queue(NOTIFICATION_TYPE_FACEBOOK_WELCOME, nullptr, nullptr, nullptr);
}

Managed::Enumerator cNotificationManager::AddNewFacebookWelcomeDelay()
{
    // Adds up frame times across yields; at 0.5 s per frame it takes six passes to reach 3.0. A
    // timer that is already full skips this loop.
    while (m_FBWelcomeTimer < kNotificationWelcomeWait)
    {
        m_FBWelcomeTimer += OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    // There is no time limit: the coroutine stays here for as long as Facebook is not connected.
    // The refresh is checked only afterwards, because it matters only for a connected account.
    while (!NotificationFacebookConnected())
        co_yield nullptr;
    while (NotificationFacebookWaiting())
        co_yield nullptr;
    for (;;)
    {
        // Looked up again on every pass, so no store pointer is kept across a yield. A missing
        // store ends the wait instead of blocking it.
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        if (store == nullptr || !store->IsWaitingForKestroSync())
            break;
        co_yield nullptr;
    }
    // The waits above run one after another and an earlier one is not checked again, so the call
    // repeats the tests. If a refresh has started meanwhile, it begins a new delay.
    AddNewFacebookWelcomePopup();
    co_yield nullptr;
}

// ---- registration

void cNotificationBanner::RegisterManagedClass()
{
    using B = cNotificationBanner;
    // m_Canvas is marked as not serialized because Start finds it on the banner's own object,
    // whereas m_Animation is set in the scene.
    Managed::ClassBuilder<B>(kGameAssemblyFileName, "", "cNotificationBanner", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Animation", &B::m_Animation)
        .Field("m_Canvas", &B::m_Canvas, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&B::Start>("Start", Managed::kMethodPrivate)
        .Method<&B::DisableCanvas>("DisableCanvas")
        .Done();
}

void cMissionNotification::RegisterManagedClass()
{
    using N = cMissionNotification;
    // Lists only the fields this class adds; m_Animation and m_Canvas belong to
    // cNotificationBanner, which is given as the base class. The other banner kinds follow the
    // same pattern.
    Managed::ClassBuilder<N>(kGameAssemblyFileName, "", "cMissionNotification", Managed::ClassOf<cNotificationBanner>())
        .Field("m_NameText", &N::m_NameText)
        .Field("m_DescriptionText", &N::m_DescriptionText)
        .Method<&N::SetUpNotification>("SetUpNotification")
        .Done();
}

void cMissionSetCompleteNotification::RegisterManagedClass()
{
    using N = cMissionSetCompleteNotification;
    Managed::ClassBuilder<N>(kGameAssemblyFileName, "", "cMissionSetCompleteNotification", Managed::ClassOf<cNotificationBanner>())
        .Field("m_NameText", &N::m_NameText)
        .Field("m_DescriptionText", &N::m_DescriptionText)
        .Field("m_Multiplier", &N::m_Multiplier)
        .Method<&N::SetUpNotification>("SetUpNotification")
        .Done();
}

void cAchievementNotification::RegisterManagedClass()
{
    using N = cAchievementNotification;
    Managed::ClassBuilder<N>(kGameAssemblyFileName, "", "cAchievementNotification", Managed::ClassOf<cNotificationBanner>())
        .Field("m_NameText", &N::m_NameText)
        .Method<&N::SetUpNotification>("SetUpNotification")
        .Done();
}

void cMoneyRewardNotification::RegisterManagedClass()
{
    using N = cMoneyRewardNotification;
    Managed::ClassBuilder<N>(kGameAssemblyFileName, "", "cMoneyRewardNotification", Managed::ClassOf<cNotificationBanner>())
        .Field("m_DescriptionText", &N::m_DescriptionText)
        .Field("m_CurrencyIcon", &N::m_CurrencyIcon)
        .Field("m_GemsSprite", &N::m_GemsSprite)
        .Field("m_MicrofilmsSprite", &N::m_MicrofilmsSprite)
        .Method<&N::SetUpNotification>("SetUpNotification")
        .Done();
}

void cFacebookWelcomeNotification::RegisterManagedClass()
{
    using N = cFacebookWelcomeNotification;
    Managed::ClassBuilder<N>(kGameAssemblyFileName, "", "cFacebookWelcomeNotification", Managed::ClassOf<cNotificationBanner>())
        .Field("m_DescriptionText", &N::m_DescriptionText)
        .Field("m_TextToShow", &N::m_TextToShow)
        .Method<&N::SetUpNotification>("SetUpNotification")
        .Done();
}

void cDailyChallengeNotification::RegisterManagedClass()
{
    using N = cDailyChallengeNotification;
    Managed::ClassBuilder<N>(kGameAssemblyFileName, "", "cDailyChallengeNotification", Managed::ClassOf<cNotificationBanner>())
        .Field("m_DescriptionText", &N::m_DescriptionText)
        .Field("m_RewardIcon", &N::m_RewardIcon)
        .Field("m_LettersDisplay", &N::m_LettersDisplay)
        .Method<&N::SetUpNotification>("SetUpNotification")
        .Done();
}

void cNotificationManager::RegisterManagedClass()
{
    using M = cNotificationManager;
    // Flags shared by the fields that hold run-time state. The banner references go without them,
    // since they are set in the scene.
    const uint16_t state = Managed::kFieldPrivate | Managed::kFieldNotSerialized;
    Managed::ClassBuilder<M>(kGameAssemblyFileName, "", "cNotificationManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_sInstance", &M::m_sInstance, Managed::kFieldPrivate)
        .Field("m_MissionNotification", &M::m_MissionNotification)
        .Field("m_AchievementNotification", &M::m_AchievementNotification)
        .Field("m_MissionSetCompleteNotification", &M::m_MissionSetCompleteNotification)
        .Field("m_MoneyRewardNotification", &M::m_MoneyRewardNotification)
        .Field("m_FacebookWelcomeNotification", &M::m_FacebookWelcomeNotification)
        .Field("m_DailyChallengeNotification", &M::m_DailyChallengeNotification)
        .Field("notificationList", &M::notificationList, state)
        .Field("m_NotificationShowing", &M::m_NotificationShowing, state)
        .Field("m_Canvas", &M::m_Canvas, state)
        .Field("m_FBWelcomeTimer", &M::m_FBWelcomeTimer, state)
        .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&M::Start>("Start", Managed::kMethodPrivate)
        .Method<&M::Update>("Update", Managed::kMethodPrivate)
        .Method<&M::AddNewMissionPopup>("AddNewMissionPopup")
        .Method<&M::AddNewMissionSetCompletePopup>("AddNewMissionSetCompletePopup")
        .Method<&M::AddNewAchievementPopup>("AddNewAchievementPopup")
        .Method<&M::AddNeMoneyRewardPopup>("AddNeMoneyRewardPopup")
        .Method<&M::AddDailyChallengePopup>("AddDailyChallengePopup")
        .Method<&M::AddNewFacebookWelcomePopup>("AddNewFacebookWelcomePopup")
        .Method<&M::ShowNewNotification>("ShowNewNotification")
        .Method<&M::DisableCanvases>("DisableCanvases")
        .Done();
}
