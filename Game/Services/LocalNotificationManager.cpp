/*
 * Picks the local notifications iOS gets when the game is paused, and decides when to ask the
 * player to allow them. On pause the manager walks its schedules: each works out a delay, the
 * notifications in its groups are filtered by their social and leaderboard rules, and one of those
 * left is drawn at random and handed to the system. On resume the pending ones are cancelled if
 * the cancel flag is set. The permission prompt is gated by a rules component reached through a
 * table of function pointers. Permission state and last-asked time are kept in PlayerPrefs and
 * mirrored in the manager.
 */
#include "Game/Services/LocalNotificationManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/Services/PromptRules.h"
#include "Game/Services/QuilApp.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/iOS/LocalNotification.h"

#include <string>
#include <vector>

cLocalNotificationManager* cLocalNotificationManager::s_Instance = nullptr;

namespace
{
constexpr int64_t kNotifyTicksPerSecond = Managed::DateTime::kTicksPerSecond;
// A fixed 86400 seconds is right here because the ticks are wall-clock ones, where a day has no 23
// or 25 hour variant.
constexpr int64_t kNotifyTicksPerDay = 86400 * kNotifyTicksPerSecond;

// Makes no range check of its own: callers keep the index below NotifyCount of the same list.
template <class T> T* NotifyAt(Managed::List<T*>* list, int32_t index)
{
    return *static_cast<T**>(Managed::ListElementAddress(list, index));
}

// A null list counts as empty, so loops bounded by this never touch it.
int32_t NotifyCount(const Managed::ListObject* list)
{
    return list != nullptr ? list->m_Size : 0;
}

// Null turns into an empty string, so later comparisons and replacements need no null check.
std::string NotifyUtf8(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

bool NotifyEmpty(Managed::StringObject* text)
{
    return Managed::IsNullOrEmpty(text);
}

// The search resumes after the inserted text, so a player name that itself contains the token is
// not replaced again and cannot loop forever. The token must not be empty.
void NotifyReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Wall-clock parts of local ticks.
int64_t NotifyTimeOfDay(int64_t ticks)
{
    return ticks % kNotifyTicksPerDay;
}
int NotifyHour(int64_t ticks)
{
    // Rounds down to the hour: 15:59 gives 15.
    return static_cast<int>(NotifyTimeOfDay(ticks) / (3600 * kNotifyTicksPerSecond));
}
int NotifyMinute(int64_t ticks)
{
    // Whole minutes since midnight, less the full hours: 15:30 is minute 930, and 930 % 60 is 30.
    return static_cast<int>(NotifyTimeOfDay(ticks) / (60 * kNotifyTicksPerSecond) % 60);
}

// An unchecked downcast. It holds because the hook table below is private to this source and is
// installed just by the cLocalNotificationManagerRules_Brisko constructor, so self is of that
// type.
cLocalNotificationManagerRules_Brisko* NotifyBrisko(cLocalNotificationManagerRules* self)
{
    return static_cast<cLocalNotificationManagerRules_Brisko*>(self);
}

void NotifyBriskoSetup(cLocalNotificationManagerRules* self)
{
    PromptRules::SetupRules(NotifyBrisko(self));
}

bool NotifyBriskoFirstRequest(cLocalNotificationManagerRules* self)
{
    return PromptRules::PassRulesForFirstRequest(NotifyBrisko(self));
}

// Asking again after a refusal needs a screen without popups and at least m_TimeBetwenRequests
// seconds since the last request. Without a live manager the elapsed time is unknown, so the
// answer is no.
bool NotifyBriskoReRequest(cLocalNotificationManagerRules* self)
{
    if (PromptRules::AreAnyPopupShowing())
        return false;
    cLocalNotificationManager* manager = cLocalNotificationManager::GetInstance();
    return OrvexEngine::Ref<cLocalNotificationManager>(manager) &&
           manager->GetTimeSinceLastAsked() >= NotifyBrisko(self)->m_TimeBetwenRequests;
}

// The entries are matched by position, so their order has to follow the members of the hooks
// struct; the two pass checks share a signature, and swapping them would still compile.
constexpr sLocalNotificationManagerRulesHooks kNotifyBriskoHooks = {
    &NotifyBriskoSetup,
    &NotifyBriskoFirstRequest,
    &NotifyBriskoReRequest,
};

// Whole seconds since the Unix epoch in UTC, so the gap between two requests does not shift with
// time zone or daylight saving.
int32_t NotifyUtcSecondsNow()
{
    return static_cast<int32_t>((Managed::DateTime::UtcNow().Ticks() - Managed::DateTime::kUnixEpochTicks) /
                                kNotifyTicksPerSecond);
}

Managed::StringObject* NotifyKey(const char* key)
{
    return Managed::StringNew(key);
}

// A player's name on Facebook, else on Game Center.
Managed::StringObject* NotifyNetworkName(const cSocialPlayer* player)
{
    return player->IsConnectedToSocialService(SOCIAL_FACEBOOK) ? player->GetFirstName(SOCIAL_FACEBOOK)
                                                               : player->GetFirstName(SOCIAL_NATIVE);
}

// Test this before NotifyNetworkName, which falls back to the native service without checking that
// the player is connected to it.
bool NotifyOnANetwork(const cSocialPlayer* player)
{
    return player->IsConnectedToSocialService(SOCIAL_FACEBOOK) || player->IsConnectedToSocialService(SOCIAL_NATIVE);
}
} // namespace

// The pointer parameter is unnamed and unused: its type alone selects the overload, which lets an
// enum be registered although it can have no member function.
void RegisterManagedClass(eScheduleRule*)
{
    Managed::ClassBuilder<eScheduleRule>(kGameAssemblyFileName, "", "eScheduleRule", nullptr,
                                         Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void RegisterManagedClass(eScheduleTimes*)
{
    Managed::ClassBuilder<eScheduleTimes>(kGameAssemblyFileName, "", "eScheduleTimes", nullptr,
                                          Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void RegisterManagedClass(eNotificationRule*)
{
    Managed::ClassBuilder<eNotificationRule>(kGameAssemblyFileName, "", "eNotificationRule", nullptr,
                                             Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// ---- schedule rules and schedules ----

cScheduleRules* cScheduleRules::New(eScheduleRule rule, eScheduleTimes time)
{
    auto* made = static_cast<cScheduleRules*>(Managed::ObjectNewConstructed(Managed::ClassOf<cScheduleRules>()));
    made->m_Rule = rule;
    made->m_Time = time;
    return made;
}

void cScheduleRules::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cScheduleRules>(kGameAssemblyFileName, "", "cScheduleRules", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_Rule", &cScheduleRules::m_Rule)
        .Field("m_Time", &cScheduleRules::m_Time)
        .Done();
}

// Strings and lists start empty, not null. With an empty rule list the schedule fires after
// exactly its delay.
cLocalNotificationSchedule::cLocalNotificationSchedule()
    : m_ScheduleName(Managed::StringNew("")),
      m_ChooseFromGroups(static_cast<Managed::List<Managed::StringObject*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<Managed::StringObject*>>(), 0))),
      m_Rules(static_cast<Managed::List<cScheduleRules*>*>(Managed::ListNew(Managed::ClassOf<Managed::List<cScheduleRules*>>(), 0)))
{
}

cLocalNotificationSchedule* cLocalNotificationSchedule::New()
{
    return static_cast<cLocalNotificationSchedule*>(Managed::ObjectNewConstructed(Managed::ClassOf<cLocalNotificationSchedule>()));
}

// Each factor is widened to 64 bits before the multiplication, as 3551 weeks in seconds would
// already overflow 32 bits. One week, two days and three hours give 604800 + 172800 + 10800 =
// 788400.
int64_t cLocalNotificationSchedule::TimeToSeconds() const
{
    return static_cast<int64_t>(m_Weeks) * 604800 + static_cast<int64_t>(m_Days) * 86400 +
           static_cast<int64_t>(m_Hours) * 3600 + static_cast<int64_t>(m_Minutes) * 60 + m_Seconds;
}

// Turns the delay into seconds from now, moved into the hours the rules allow on the day the delay
// ends. Inside those hours the moment is drawn at random. Returns false, with seconds at 0, when
// that day has no acceptable moment; the caller then skips the schedule.
bool cLocalNotificationSchedule::GetTimeTillDisplayed(int32_t& seconds) const
{
    const int64_t delay = TimeToSeconds();
    // No rules means no window and no random spread: the plain delay is the answer.
    if (NotifyCount(m_Rules) == 0)
    {
        seconds = static_cast<int32_t>(delay);
        return true;
    }
    // Local wall-clock ticks throughout, so a window keeps its local hours across a clock change.
    const int64_t now = Managed::DateTime::Now().Ticks();
    int64_t target = now + delay * kNotifyTicksPerSecond;
    // Midnight of the day the delay ends. Rule times are offsets from it, so the window lies on
    // the target's day and not on today's.
    const int64_t targetDay = target - NotifyTimeOfDay(target);
    int64_t windowStart = targetDay;
    int64_t windowEnd = targetDay + kNotifyTicksPerDay;
    int64_t within = 0;
    // Rules of one kind do not add up: the last of each kind in the list wins. Null entries are
    // passed over.
    for (int32_t i = 0; i < NotifyCount(m_Rules); ++i)
    {
        const cScheduleRules* rule = NotifyAt(m_Rules, i);
        if (rule == nullptr)
            continue;
        // The enum's value is used directly as a number of seconds, so a new eScheduleTimes entry
        // must be written in seconds too.
        const int64_t time = static_cast<int64_t>(rule->m_Time) * kNotifyTicksPerSecond;
        switch (rule->m_Rule)
        {
        case DONT_SHOW_BEFORE:
            windowStart = targetDay + time;
            break;
        case DONT_SHOW_AFTER:
            windowEnd = targetDay + time;
            break;
        // Unlike the other two, this time is measured from now and not from midnight.
        case DONT_SHOW_WITHIN:
            within = time;
            break;
        }
    }
    // The tests below compare times of day, and the midnight that ends the day has time of day 0,
    // which would make every target look too late. One second less turns it into 23:59:59; a start
    // at midnight likewise becomes 00:00:01.
    if (NotifyHour(windowStart) == 0 && NotifyMinute(windowStart) == 0)
        windowStart += kNotifyTicksPerSecond;
    if (NotifyHour(windowEnd) == 0 && NotifyMinute(windowEnd) == 0)
        windowEnd -= kNotifyTicksPerSecond;

    // With a delay of a full day or more the exact hour no longer matters, so a target in a later
    // hour than the start goes back to the start and the draw covers the whole window. Two days
    // from 15:30 with a 10:00 to 20:00 window becomes 10:00, then any time up to 20:00. A target
    // in the starting hour itself, such as 10:30, stays put.
    if ((target - now) / kNotifyTicksPerDay >= 1 && NotifyHour(target) > NotifyHour(windowStart))
        target = windowStart;

    const int64_t earliest = now + within;
    // The target falls before the window or right at its start, so the draw runs over the window.
    // Paused at 22:00 with an eight hour delay and a 10:00 to 20:00 window, the target is 06:00
    // tomorrow; the spread is 36000 seconds and the result lies between 43200 and 79200.
    if (NotifyTimeOfDay(target) <= NotifyTimeOfDay(windowStart))
    {
        // The window closes before the earliest permitted moment, so nothing in it can be used.
        if (windowEnd < earliest)
        {
            seconds = 0;
            return false;
        }
        // Moves the start up to the earliest permitted moment, which also keeps the spread from
        // going negative after the check above.
        if (windowStart <= earliest)
            windowStart = earliest;
        const int32_t spread = static_cast<int32_t>((windowEnd - windowStart) / kNotifyTicksPerSecond);
        target = windowStart + static_cast<int64_t>(OrvexEngine::Random::Range(0, spread)) * kNotifyTicksPerSecond;
    }
    else if (NotifyTimeOfDay(target) <= NotifyTimeOfDay(windowEnd))
    {
        if (windowEnd < earliest)
        {
            seconds = 0;
            return false;
        }
        // The target is already inside the window, so the draw can only delay it, never bring it
        // forward. Paused at 09:00 with a four hour delay and a window ending at 20:00, the target
        // is 13:00 and the spread is 25200 seconds.
        const int32_t spread = static_cast<int32_t>((windowEnd - target) / kNotifyTicksPerSecond);
        target += static_cast<int64_t>(OrvexEngine::Random::Range(0, spread)) * kNotifyTicksPerSecond;
    }
    else
    {
        // Past the end of the window the schedule is dropped and not carried over to the next day:
        // paused at 18:00 with a four hour delay, 22:00 misses a window that ends at 20:00.
        seconds = 0;
        return false;
    }
    // Back to a relative delay, because the caller adds it to the current time when it sets the
    // fire date.
    seconds = static_cast<int32_t>((target - now) / kNotifyTicksPerSecond);
    return true;
}

// A schedule is valid when it has a moment to be shown. That moment is partly random, so a second
// call may give other seconds: keep the value from the call that was tested.
bool cLocalNotificationSchedule::IsValid(int32_t& seconds) const
{
    seconds = 0;
    return GetTimeTillDisplayed(seconds);
}

// Compares the text and not the string objects, with case mattering. A null name and an empty one
// count as equal.
bool cLocalNotificationSchedule::HasGroup(Managed::StringObject* group) const
{
    const std::string wanted = NotifyUtf8(group);
    for (int32_t i = 0; i < NotifyCount(m_ChooseFromGroups); ++i)
        if (NotifyUtf8(NotifyAt(m_ChooseFromGroups, i)) == wanted)
            return true;
    return false;
}

void cLocalNotificationSchedule::RegisterManagedClass()
{
    using namespace Managed;
    using S = cLocalNotificationSchedule;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cLocalNotificationSchedule", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_ScheduleName", &S::m_ScheduleName)
        .Field("m_ChooseFromGroups", &S::m_ChooseFromGroups)
        .Field("m_Weeks", &S::m_Weeks)
        .Field("m_Days", &S::m_Days)
        .Field("m_Hours", &S::m_Hours)
        .Field("m_Minutes", &S::m_Minutes)
        .Field("m_Seconds", &S::m_Seconds)
        .Field("m_Rules", &S::m_Rules)
        .Method<&S::TimeToSeconds>("TimeToSeconds")
        .Method<&S::GetTimeTillDisplayed>("GetTimeTillDisplayed")
        .Method<&S::IsValid>("IsValid")
        .Done();
}

// ---- notifications and their rules ----

cLocalNotificationContents::cLocalNotificationContents()
    : m_NotificationTitle(Managed::StringNew("")), m_NotificationBody(Managed::StringNew(""))
{
}

// The arguments replace the empty strings set by the constructor, so a null passed here is stored
// as null; GetNotificationText reads that as empty text.
cLocalNotificationContents* cLocalNotificationContents::New(Managed::StringObject* title, Managed::StringObject* body)
{
    auto* made = static_cast<cLocalNotificationContents*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<cLocalNotificationContents>()));
    made->m_NotificationTitle = title;
    made->m_NotificationBody = body;
    return made;
}

void cLocalNotificationContents::RegisterManagedClass()
{
    using namespace Managed;
    using C = cLocalNotificationContents;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cLocalNotificationContents", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_NotificationTitle", &C::m_NotificationTitle)
        .Field("m_NotificationBody", &C::m_NotificationBody)
        .Done();
}

cNotificationRule* cNotificationRule::New(eNotificationRule rule)
{
    auto* made = static_cast<cNotificationRule*>(Managed::ObjectNewConstructed(Managed::ClassOf<cNotificationRule>()));
    made->m_Rules = rule;
    return made;
}

// Returns 0 when there is no manager or no local player. PassRule takes anything below 2 as not
// logged in, so a count of 1 is not yet a login.
int cNotificationRule::GetNumberOfConnectedServices()
{
    cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
    if (!OrvexEngine::Ref<cSocialPlayerManager>(manager) || manager->GetMe() == nullptr)
        return 0;
    return manager->GetMe()->GetNumberOfSocialServices();
}

// Works in three stages, each needing more than the last: login rules, rules that need the named
// leaderboard, then rules that need it sorted. A name is written just when its rule passes and has
// one to give; otherwise the caller's string is left alone, so it must be set beforehand.
bool cNotificationRule::PassRule(Managed::StringObject* leaderboardName, Managed::StringObject*& playerName,
                                 Managed::StringObject*& friendName) const
{
    cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
    // A manager that fails the Ref test is handled as if there were none, so the cases below need
    // just a null check.
    if (!OrvexEngine::Ref<cSocialPlayerManager>(manager))
        manager = nullptr;
    cSocialPlayer* me = manager != nullptr ? manager->GetMe() : nullptr;
    const bool board = manager != nullptr && manager->GetLeaderboardMode(leaderboardName) != nullptr;
    switch (m_Rules)
    {
    // A missing manager counts as not logged in, so this rule passes where the next one fails.
    case REQUIRE_NO_FACEBOOK_LOGIN:
        return manager == nullptr || !manager->IsConnetedToFacebook();
    case REQUIRE_FACEBOOK_LOGIN:
        if (manager == nullptr || !manager->IsConnetedToFacebook())
            return false;
        playerName = me->GetFirstName(SOCIAL_FACEBOOK);
        return true;
    case REQUIRE_ANY_SOCIAL_LOGIN:
        // A count of 2 or more also proves that the manager and the local player exist, since the
        // count is 0 without them. That is why both are used below without a null check.
        if (GetNumberOfConnectedServices() < 2)
            return false;
        // Facebook's name is preferred. If neither service is connected the rule still passes, and
        // the player name stays as it was.
        if (manager->IsConnectedToSocialService(SOCIAL_FACEBOOK))
            playerName = me->GetFirstName(SOCIAL_FACEBOOK);
        else if (manager->IsConnectedToSocialService(SOCIAL_NATIVE))
            playerName = me->GetFirstName(SOCIAL_NATIVE);
        return true;
    case REQUIRE_NO_SOCIAL_LOGIN:
        return GetNumberOfConnectedServices() < 2;
    case REQUIRE_NO_FRIENDS_AT_ALL_IN_ANY_SERVICE:
        // Without the leaderboard no friends are known, which satisfies this rule. It therefore
        // has to be handled before the early return that fails the remaining rules.
        return !board || manager->GetNumberOfSocialPlayers() < 2;
    default:
        break;
    }
    // From here on both the manager and the leaderboard exist, because board is false when the
    // manager is null.
    if (!board)
        return false;
    switch (m_Rules)
    {
    case REQUIRE_WEEKLY_TOURNAMENT:
        return manager->GetLeaderboardMode(leaderboardName)->m_IsWeeklyTournament;
    case REQUIRE_NO_FRIENDS_ON_FACEBOOK:
        // The count includes the local player, so 1 means no friends. A count of 0 passes neither
        // this rule nor the next one.
        return manager->GetNumberOfSocialPlayersForSocialService(SOCIAL_FACEBOOK) == 1;
    case REQUIRE_AT_LEAST_1_FACEBOOK_FRIEND:
        return manager->GetNumberOfSocialPlayersForSocialService(SOCIAL_FACEBOOK) > 1;
    case REQUIRE_AT_LEAST_1_FRIEND_ON_ANY_SERVICE:
        return manager->GetNumberOfSocialPlayers() > 1;
    default:
        break;
    }
    // The leaderboard rules: index 0 is the top once sorted.
    manager->SortListByScore(leaderboardName, 0, cSocialPlayerManager::ME_FIRST);
    switch (m_Rules)
    {
    case REQUIRE_TOP_OF_FACEBOOK_LEADERBOARD:
        // Two players are required so that index 1, whose name is read next, exists.
        if (manager->GetNumberOfSocialPlayersForSocialService(SOCIAL_FACEBOOK) < 2 ||
            manager->GetPlayerAtIndexForSocialService(0, SOCIAL_FACEBOOK) != me)
            return false;
        friendName = manager->GetPlayerAtIndexForSocialService(1, SOCIAL_FACEBOOK)->GetFirstName(SOCIAL_FACEBOOK);
        return true;
    case REQUIRE_NOT_TOP_OF_FACEBOOK_LEADERBOARD:
    {
        cSocialPlayer* top = manager->GetPlayerAtIndexForSocialService(0, SOCIAL_FACEBOOK);
        // Fails on an empty list as well as when the local player leads, as neither leaves a
        // friend to name.
        if (top == nullptr || top == me)
            return false;
        friendName = top->GetFirstName(SOCIAL_FACEBOOK);
        return true;
    }
    case REQUIRE_TOP_OF_LEADEROARD:
    {
        if (manager->GetNumberOfSocialPlayers() < 2 || manager->GetPlayerAtIndex(0) != me)
            return false;
        cSocialPlayer* second = manager->GetPlayerAtIndex(1);
        // A runner-up on neither network has no name to put in the text, so the rule fails even
        // though the player leads.
        if (second == nullptr || !NotifyOnANetwork(second))
            return false;
        friendName = NotifyNetworkName(second);
        return true;
    }
    case REQUIRE_NOT_TOP_OF_LEADERBOARD:
    {
        cSocialPlayer* top = manager->GetPlayerAtIndex(0);
        // The same holds for the leader: without a name from one of the two networks the text
        // could not mention them.
        if (top == nullptr || top == me || !NotifyOnANetwork(top))
            return false;
        friendName = NotifyNetworkName(top);
        return true;
    }
    default:
        // An unknown rule value fails, which keeps its notification from being scheduled. A new
        // enum entry needs its own case in one of the three stages.
        return false;
    }
}

void cNotificationRule::RegisterManagedClass()
{
    using namespace Managed;
    using R = cNotificationRule;
    ClassBuilder<R>(kGameAssemblyFileName, "", "cNotificationRule", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_Rules", &R::m_Rules)
        .Method<&R::GetNumberOfConnectedServices>("GetNumberOfConnectedServices", kMethodPublic | kMethodStatic)
        .Done();
}

// The leaderboard rules look at "Main" unless the data names another board.
cLocalNotification::cLocalNotification()
    : m_NotificationGroupName(Managed::StringNew("")),
      m_TextOptions(static_cast<Managed::List<cLocalNotificationContents*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cLocalNotificationContents*>>(), 0))),
      m_SoundName(Managed::StringNew("")), m_LaunchImage(Managed::StringNew("")),
      m_Rules(static_cast<Managed::List<cNotificationRule*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cNotificationRule*>>(), 0))),
      m_RulesLeaderboardName(Managed::StringNew("Main"))
{
}

cLocalNotification* cLocalNotification::New()
{
    return static_cast<cLocalNotification*>(Managed::ObjectNewConstructed(Managed::ClassOf<cLocalNotification>()));
}

// The group here is the set of alternative texts, not m_NotificationGroupName, which ties a
// notification to schedules.
bool cLocalNotification::IsMemberOfAGroup() const
{
    return NotifyCount(m_TextOptions) > 1;
}

// Every rule must pass, and one without any text is refused. The rules share both name strings, so
// a later rule overwrites an earlier one's name. On false the strings may hold names from rules
// that passed before the failing one; don't use them.
bool cLocalNotification::IsValid(Managed::StringObject*& playerName, Managed::StringObject*& friendName) const
{
    if (NotifyCount(m_TextOptions) == 0)
        return false;
    for (int32_t i = 0; i < NotifyCount(m_Rules); ++i)
    {
        const cNotificationRule* rule = NotifyAt(m_Rules, i);
        if (rule != nullptr && !rule->PassRule(m_RulesLeaderboardName, playerName, friendName))
            return false;
    }
    return true;
}

// Title and body come from the same randomly chosen option, so they stay a matching pair. Names go
// in first and the remaining tournament time last.
void cLocalNotification::GetNotificationText(Managed::StringObject*& title, Managed::StringObject*& body,
                                             Managed::StringObject* playerName, Managed::StringObject* friendName,
                                             int32_t secondsUntilShown) const
{
    const int32_t options = NotifyCount(m_TextOptions);
    // The draw's result is used as an index, so this relies on Range leaving out its upper bound.
    // A single option needs no draw.
    const cLocalNotificationContents* contents =
        options == 0 ? nullptr : NotifyAt(m_TextOptions, options == 1 ? 0 : OrvexEngine::Random::Range(0, options));
    std::string titleText = contents != nullptr ? NotifyUtf8(contents->m_NotificationTitle) : std::string();
    std::string bodyText = contents != nullptr ? NotifyUtf8(contents->m_NotificationBody) : std::string();
    // An empty name leaves its token standing in the text. An option that uses [Player] or
    // [Friend] therefore needs a rule that supplies that name.
    if (!NotifyEmpty(playerName))
    {
        NotifyReplaceAll(titleText, "[Player]", NotifyUtf8(playerName));
        NotifyReplaceAll(bodyText, "[Player]", NotifyUtf8(playerName));
    }
    if (!NotifyEmpty(friendName))
    {
        NotifyReplaceAll(titleText, "[Friend]", NotifyUtf8(friendName));
        NotifyReplaceAll(bodyText, "[Friend]", NotifyUtf8(friendName));
    }
    // The delay is passed along so that the time left is counted from the moment the player sees
    // the message, not from now.
    title = FormatTimeLeftTillEndOfTournament(Managed::StringNew(titleText.c_str()), secondsUntilShown);
    body = FormatTimeLeftTillEndOfTournament(Managed::StringNew(bodyText.c_str()), secondsUntilShown);
}

// Shows just the largest unit and drops the rest: 93784 seconds left is 1 day, 2 hours and 3
// minutes, and reads "1 day"; 7384 seconds reads "2 hours". Without the database controller the
// text comes back unchanged, token included.
Managed::StringObject* cLocalNotification::FormatTimeLeftTillEndOfTournament(Managed::StringObject* text,
                                                                            int32_t secondsUntilShown)
{
    cQVDatabaseController* database = cQVDatabaseController::GetInstance();
    if (!OrvexEngine::Ref<cQVDatabaseController>(database))
        return text;
    const Managed::DateTime shown = Managed::DateTime::Now().AddSeconds(secondsUntilShown);
    const int left = database->GetTimeLeftFromPoint(shown);
    const int days = left / 86400;
    const int hours = left % 86400 / 3600;
    const int minutes = left % 3600 / 60;
    std::string timeLeft;
    if (days > 1)
        timeLeft = std::to_string(days) + " days";
    else if (days == 1)
        timeLeft = std::to_string(days) + " day";
    else if (hours > 1)
        timeLeft = std::to_string(hours) + " hours";
    else if (hours == 1)
        timeLeft = std::to_string(hours) + " hour";
    else
        timeLeft = std::to_string(minutes) + " minutes";
    std::string out = NotifyUtf8(text);
    NotifyReplaceAll(out, "[TimeLeft]", timeLeft);
    return Managed::StringNew(out.c_str());
}

void cLocalNotification::RegisterManagedClass()
{
    using namespace Managed;
    using N = cLocalNotification;
    ClassBuilder<N>(kGameAssemblyFileName, "", "cLocalNotification", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_NotificationGroupName", &N::m_NotificationGroupName)
        .Field("m_TextOptions", &N::m_TextOptions)
        .Field("m_SoundName", &N::m_SoundName)
        .Field("m_LaunchImage", &N::m_LaunchImage)
        .Field("m_Rules", &N::m_Rules)
        .Field("m_RulesLeaderboardName", &N::m_RulesLeaderboardName)
        .Method<&N::IsMemberOfAGroup>("IsMemberOfAGroup")
        .Method<&N::FormatTimeLeftTillEndOfTournament>("FormatTimeLeftTillEndOfTournament", kMethodPublic | kMethodStatic)
        .Done();
}

// ---- the permission rules ----

void cLocalNotificationManagerRules::SetupRules()
{
    // The three calls stand in for virtual methods: m_Hooks is the table a concrete rules class
    // installs. A missing hook makes the setup do nothing and makes both checks answer no, so the
    // player is not prompted.
    if (m_Hooks != nullptr && m_Hooks->SetupRules != nullptr)
        m_Hooks->SetupRules(this);
}

bool cLocalNotificationManagerRules::PassRulesForFirstRequest()
{
    return m_Hooks != nullptr && m_Hooks->PassRulesForFirstRequest != nullptr && m_Hooks->PassRulesForFirstRequest(this);
}

bool cLocalNotificationManagerRules::PassRulesForReRequest()
{
    return m_Hooks != nullptr && m_Hooks->PassRulesForReRequest != nullptr && m_Hooks->PassRulesForReRequest(this);
}

void cLocalNotificationManagerRules::RegisterManagedClass()
{
    using namespace Managed;
    using R = cLocalNotificationManagerRules;
    // Registered as abstract, as it has no rules of its own: a component that can say yes is one
    // whose constructor fills in m_Hooks.
    ClassBuilder<R>(kGameAssemblyFileName, "", "cLocalNotificationManagerRules", ClassOf<OrvexEngine::MonoBehaviour>(),
                    kTypeAttrPublic | kTypeAttrAbstract)
        .Method<&R::SetupRules>("SetupRules")
        .Method<&R::PassRulesForFirstRequest>("PassRulesForFirstRequest")
        .Method<&R::PassRulesForReRequest>("PassRulesForReRequest")
        .Done();
}

cLocalNotificationManagerRules_Brisko::cLocalNotificationManagerRules_Brisko()
    : m_AverageScores(static_cast<Managed::List<int32_t>*>(Managed::ListNew(Managed::ClassOf<Managed::List<int32_t>>(), 0)))
{
    // Set during construction, so the checks already dispatch properly when the manager's Start
    // calls SetupRules.
    m_Hooks = &kNotifyBriskoHooks;
}

// The checked way from the base type, using the runtime class, for callers that cannot know which
// rules component they hold.
cLocalNotificationManagerRules_Brisko* cLocalNotificationManagerRules_Brisko::From(cLocalNotificationManagerRules* rules)
{
    if (rules == nullptr)
        return nullptr;
    return static_cast<cLocalNotificationManagerRules_Brisko*>(
        Managed::ObjectIsInstance(rules, Managed::ClassOf<cLocalNotificationManagerRules_Brisko>()));
}

void cLocalNotificationManagerRules_Brisko::IncrementRuns()
{
    RecordPromptCall("LocalNotification IncrementRuns");
    PromptRules::IncrementRuns(this);
}

void cLocalNotificationManagerRules_Brisko::AddNewScore(int32_t score)
{
    PromptRules::AddNewScore(this, score);
}

// Feeds the finished run's points into the average. The call is recorded first, so it shows up in
// the log even if a missing game manager or stats component means no score is added.
void cLocalNotificationManagerRules_Brisko::AddNewScore()
{
    RecordPromptCall("LocalNotification AddNewScore");
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (!OrvexEngine::Ref<cGameManager>(cGameManager::GetInstance()) || !OrvexEngine::Ref<cSaveDataComponent_Stats>(stats))
        return;
    AddNewScore(stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_CURRENT_GAME));
}

int32_t cLocalNotificationManagerRules_Brisko::GetAverageScore()
{
    return PromptRules::GetAverageScore(this);
}

bool cLocalNotificationManagerRules_Brisko::AreAnyPopupShowing()
{
    return PromptRules::AreAnyPopupShowing();
}

Managed::StringObject* cLocalNotificationManagerRules_Brisko::SerialiseAverageScores()
{
    return PromptRules::SerialiseAverageScores(this);
}

void cLocalNotificationManagerRules_Brisko::DeserialiseAverageScores()
{
    PromptRules::DeserialiseAverageScores(this);
}

int32_t cLocalNotificationManagerRules_Brisko::GetRuns()
{
    return PromptRules::GetRuns(this);
}

void cLocalNotificationManagerRules_Brisko::RegisterManagedClass()
{
    using namespace Managed;
    using R = cLocalNotificationManagerRules_Brisko;
    using ByScore = void (R::*)(int32_t);
    using ByRun = void (R::*)();
    // Both AddNewScore overloads go under one name; the casts to ByScore and ByRun tell the
    // compiler which is meant.
    ClassBuilder<R>(kGameAssemblyFileName, "", "cLocalNotificationManagerRules_Brisko", ClassOf<cLocalNotificationManagerRules>())
        .Field("m_TimeBetwenRequests", &R::m_TimeBetwenRequests)
        .Field("m_NumRunsBeforeFirstRequestAttempt", &R::m_NumRunsBeforeFirstRequestAttempt)
        .Field("m_ForcePromptAfterRunNo", &R::m_ForcePromptAfterRunNo)
        .Field("m_ShowIfScoreIsBetterThanAverageByPercentage", &R::m_ShowIfScoreIsBetterThanAverageByPercentage)
        .Field("m_AverageScores", &R::m_AverageScores, kFieldPrivate | kFieldNotSerialized)
        .Method<&R::IncrementRuns>("IncrementRuns")
        .Method<static_cast<ByScore>(&R::AddNewScore)>("AddNewScore")
        .Method<static_cast<ByRun>(&R::AddNewScore)>("AddNewScore")
        .Method<&R::GetAverageScore>("GetAverageScore")
        .Method<&R::AreAnyPopupShowing>("AreAnyPopupShowing")
        .Method<&R::SerialiseAverageScores>("SerialiseAverageScores")
        .Method<&R::DeserialiseAverageScores>("DeserialiseAverageScores")
        .Done();
}

// ---- the manager ----

cLocalNotificationManager::cLocalNotificationManager()
    : m_LocalNotificationSchedule(static_cast<Managed::List<cLocalNotificationSchedule*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cLocalNotificationSchedule*>>(), 0))),
      m_LocalNotifications(static_cast<Managed::List<cLocalNotification*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cLocalNotification*>>(), 0))),
      m_RequestPermissionAction(OrvexEngine::Events::OrvexEvent::New())
{
}

// The first manager to wake keeps the singleton. A later one returns before the cancel, so it does
// not clear notifications on its own account.
void cLocalNotificationManager::Awake()
{
    DontDestroyOnLoad(get_gameObject());
    if (OrvexEngine::Ref<cLocalNotificationManager>(s_Instance))
        return;
    s_Instance = this;
    // Looked up here because Start uses it, and the engine runs Awake first.
    m_Rules = GetComponent<cLocalNotificationManagerRules>().Get();
    // Clears what the last session left pending, if the flag allows it.
    CancelAllNotifications();
}

void cLocalNotificationManager::Start()
{
    using OrvexEngine::PlayerPrefs;
    // With 0 stored, the time since the last request comes out as all the seconds since 1970, so a
    // player who was never asked is not held back by the waiting time.
    if (!PlayerPrefs::HasKey(NotifyKey(m_TimeLastAskedKey)))
        PlayerPrefs::SetInt(NotifyKey(m_TimeLastAskedKey), 0);
    m_TimeLastAsked = PlayerPrefs::GetInt(NotifyKey(m_TimeLastAskedKey), 0);
    // The rules load their stored runs and scores here, as the rate-me manager's do at its start.
    if (OrvexEngine::Ref<cLocalNotificationManagerRules>(m_Rules))
        m_Rules->SetupRules();
    // When no in-game question comes first, the game registers with the system at once. Otherwise
    // registration waits for SetPermissionGranted.
    if (!m_RequestPermissionsBeforeShowing)
        RegisterForLocalNotification();
    else
        RefreshPermissionStatus();
}

void cLocalNotificationManager::OnDestroy()
{
    // Just the registered instance clears the pointer, so destroying a duplicate leaves the real
    // manager reachable.
    if (s_Instance == this)
        s_Instance = nullptr;
}

// Looks the component up again if the cached one is gone. Returns null without a manager or a
// rules component, and callers must check for that.
cLocalNotificationManagerRules* cLocalNotificationManager::GetLocalNotificationRules()
{
    cLocalNotificationManager* manager = s_Instance;
    if (!OrvexEngine::Ref<cLocalNotificationManager>(manager))
        return nullptr;
    if (!OrvexEngine::Ref<cLocalNotificationManagerRules>(manager->m_Rules))
        manager->m_Rules = manager->GetComponent<cLocalNotificationManagerRules>().Get();
    return OrvexEngine::Ref<cLocalNotificationManagerRules>(manager->m_Rules) ? manager->m_Rules : nullptr;
}

void cLocalNotificationManager::RegisterForLocalNotification()
{
    QuilApp* app = QuilApp::GetInstance();
    if (OrvexEngine::Ref<QuilApp>(app))
        app->RegisterLocalNotificationService();
}

// PlayerPrefs is the authority and the member a copy. The first run writes NOT_REQUESTED, so the
// key exists from then on.
void cLocalNotificationManager::RefreshPermissionStatus()
{
    using OrvexEngine::PlayerPrefs;
    if (!PlayerPrefs::HasKey(NotifyKey(m_PermissionsKey)))
        PlayerPrefs::SetInt(NotifyKey(m_PermissionsKey), NOT_REQUESTED);
    m_PermissionsGranted = PlayerPrefs::GetInt(NotifyKey(m_PermissionsKey), NOT_REQUESTED);
}

void cLocalNotificationManager::SetPermissionGranted()
{
    // Has to come before the assignment below, since it tests the old state: registration happens
    // on the change to granted, and a repeated grant just stores the value again.
    if (m_PermissionsGranted != GRANTED)
        RegisterForLocalNotification();
    m_PermissionsGranted = GRANTED;
    OrvexEngine::PlayerPrefs::SetInt(NotifyKey(m_PermissionsKey), GRANTED);
}

// A refusal is not final: in this state CheckRules applies the re-request rules.
void cLocalNotificationManager::SetPermissionDenied()
{
    m_PermissionsGranted = DENIED;
    OrvexEngine::PlayerPrefs::SetInt(NotifyKey(m_PermissionsKey), DENIED);
}

int32_t cLocalNotificationManager::GetTimeSinceLastAsked() const
{
    return NotifyUtcSecondsNow() - m_TimeLastAsked;
}

// The member and the stored value are updated together, so the waiting time also holds after a
// restart.
void cLocalNotificationManager::UpdateTimeAsked()
{
    m_TimeLastAsked = NotifyUtcSecondsNow();
    OrvexEngine::PlayerPrefs::SetInt(NotifyKey(m_TimeLastAskedKey), m_TimeLastAsked);
}

bool cLocalNotificationManager::CheckRules()
{
    cLocalNotificationManagerRules* rules = GetLocalNotificationRules();
    if (rules == nullptr)
        return false;
    // The stored answer picks the rule set: first-request rules while never asked, re-request
    // rules after a refusal. Granted lands in the default, as there is nothing left to ask.
    switch (m_PermissionsGranted)
    {
    case DENIED:
        return rules->PassRulesForReRequest();
    case NOT_REQUESTED:
        return rules->PassRulesForFirstRequest();
    default:
        return false;
    }
}

void cLocalNotificationManager::ShowLocalNotificationRequestPopup()
{
    RecordPromptCall("ShowLocalNotificationRequestPopup");
    if (!OrvexEngine::Ref<cLocalNotificationManager>(s_Instance) || GetLocalNotificationRules() == nullptr)
        return;
    // Must come before CheckRules, which chooses its rules by m_PermissionsGranted.
    RefreshPermissionStatus();
    if (!m_RequestPermissionsBeforeShowing || m_PermissionsGranted == GRANTED || !CheckRules())
        return;
    if (m_RequestPermissionAction != nullptr)
        m_RequestPermissionAction->Invoke();
    // Counted from the moment of asking, whatever the player answers, so an ignored popup also
    // starts the wait before the next one. It runs even when no action is set.
    UpdateTimeAsked();
}

void cLocalNotificationManager::CancelAllNotifications()
{
    // Despite its name the flag governs the cancel on resume as well as the one at game start.
    if (m_CancelAllScheduledNotificationsOnGameStart)
        OrvexEngine::iOS::NotificationServices::CancelAllLocalNotifications();
}

// Each schedule yields at most one notification per call, independently of the others, so two
// schedules may pick the same one. Nothing is scheduled while permission is required but not
// granted.
void cLocalNotificationManager::ScheduleNotifications()
{
    RefreshPermissionStatus();
    if (m_RequestPermissionsBeforeShowing && m_PermissionsGranted != GRANTED)
        return;
    struct sCandidate
    {
        // Null marks the entry that stands for showing nothing.
        const cLocalNotification* m_Notification;
        Managed::StringObject* m_Title;
        Managed::StringObject* m_Body;
    };
    for (int32_t s = 0; s < NotifyCount(m_LocalNotificationSchedule); ++s)
    {
        const cLocalNotificationSchedule* schedule = NotifyAt(m_LocalNotificationSchedule, s);
        // Drawn once per schedule and shared by the texts and the fire date, so a [TimeLeft] in
        // the message matches the moment it appears.
        int32_t seconds = 0;
        if (schedule == nullptr || !schedule->IsValid(seconds))
            continue;
        std::vector<sCandidate> candidates;
        for (int32_t n = 0; n < NotifyCount(m_LocalNotifications); ++n)
        {
            const cLocalNotification* notification = NotifyAt(m_LocalNotifications, n);
            if (notification == nullptr || !schedule->HasGroup(notification->m_NotificationGroupName))
                continue;
            // Fresh strings for each notification, so a name found by one notification's rules
            // cannot end up in another's text.
            Managed::StringObject* playerName = Managed::StringNew("");
            Managed::StringObject* friendName = Managed::StringNew("");
            if (!notification->IsValid(playerName, friendName))
                continue;
            sCandidate candidate{notification, nullptr, nullptr};
            notification->GetNotificationText(candidate.m_Title, candidate.m_Body, playerName, friendName, seconds);
            candidates.push_back(candidate);
        }
        // Adds one blank to the draw, so a schedule can stay silent by chance: with three valid
        // notifications, one draw in four shows nothing. If no notification is valid, the blank is
        // all there is.
        if (schedule->HasGroup(NotifyKey(kNothingGroup)))
            candidates.push_back({nullptr, NotifyKey(kNothingGroup), NotifyKey(kNothingGroup)});
        if (candidates.empty())
            continue;
        const sCandidate& chosen = candidates[OrvexEngine::Random::Range(0, static_cast<int32_t>(candidates.size()))];
        // Also guards the lines below, which read m_Notification: it is null in the blank entry,
        // so this test must stay ahead of them. A real notification with this exact title is
        // skipped too.
        if (NotifyUtf8(chosen.m_Title) == kNothingGroup)
            continue;
        // Only the chosen one becomes a system notification: the others would be dropped unscheduled.
        OrvexEngine::iOS::LocalNotification* made = OrvexEngine::iOS::LocalNotification::New();
        made->set_alertAction(chosen.m_Title);
        made->set_alertBody(chosen.m_Body);
        made->set_fireDate(Managed::DateTime::Now().AddSeconds(seconds));
        // Image and sound are optional; an empty name leaves the property as New made it.
        if (!NotifyEmpty(chosen.m_Notification->m_LaunchImage))
            made->set_alertLaunchImage(chosen.m_Notification->m_LaunchImage);
        if (!NotifyEmpty(chosen.m_Notification->m_SoundName))
            made->set_soundName(chosen.m_Notification->m_SoundName);
        OrvexEngine::iOS::NotificationServices::ScheduleLocalNotification(made);
    }
}

// Scheduling waits until the player leaves, so delays count from that moment and the rules see the
// latest scores and logins.
void cLocalNotificationManager::OnApplicationPause(bool paused)
{
    if (paused)
        ScheduleNotifications();
    else
        CancelAllNotifications();
}

void cLocalNotificationManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cLocalNotificationManager;
    // The static is registered under the name m_Instance, not its C++ name. The fields marked as
    // not serialized are refilled at run time, from the component lookup and from PlayerPrefs.
    ClassBuilder<M>(kGameAssemblyFileName, "", "cLocalNotificationManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Rules", &M::m_Rules, kFieldPrivate | kFieldNotSerialized)
        .Field("m_CancelAllScheduledNotificationsOnGameStart", &M::m_CancelAllScheduledNotificationsOnGameStart)
        .Field("m_RequestPermissionsBeforeShowing", &M::m_RequestPermissionsBeforeShowing)
        .Field("m_PermissionsGranted", &M::m_PermissionsGranted, kFieldPrivate | kFieldNotSerialized)
        .Field("m_TimeLastAsked", &M::m_TimeLastAsked, kFieldPrivate | kFieldNotSerialized)
        .Field("m_LocalNotificationSchedule", &M::m_LocalNotificationSchedule)
        .Field("m_LocalNotifications", &M::m_LocalNotifications)
        .Field("m_RequestPermissionAction", &M::m_RequestPermissionAction)
        .StaticField("m_Instance", &M::s_Instance, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&M::OnApplicationPause>("OnApplicationPause", kMethodPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&M::GetLocalNotificationRules>("GetLocalNotificationRules", kMethodPublic | kMethodStatic)
        .Method<&M::RegisterForLocalNotification>("RegisterForLocalNotification")
        .Method<&M::RefreshPermissionStatus>("RefreshPermissionStatus")
        .Method<&M::SetPermissionGranted>("SetPermissionGranted")
        .Method<&M::SetPermissionDenied>("SetPermissionDenied")
        .Method<&M::PlayerResponse_AllowNotifications>("PlayerResponse_AllowNotifications")
        .Method<&M::PlayerResponse_DenyNotifications>("PlayerResponse_DenyNotifications")
        .Method<&M::ArePermissionsGranted>("ArePermissionsGranted")
        .Method<&M::ArePermissionsDenied>("ArePermissionsDenied")
        .Method<&M::GetTimeLastAsked>("GetTimeLastAsked")
        .Method<&M::GetTimeSinceLastAsked>("GetTimeSinceLastAsked")
        .Method<&M::UpdateTimeAsked>("UpdateTimeAsked")
        .Method<&M::CheckRules>("CheckRules")
        .Method<&M::ShowLocalNotificationRequestPopup>("ShowLocalNotificationRequestPopup")
        .Method<&M::CancelAllNotifications>("CancelAllNotifications")
        .Done();
}

// Finds the manager at the moment of the press, so the button holds no reference to it; without a
// live manager the press does nothing.
void cLocalNotificationButtonResponder::DoAcceptNotifications()
{
    cLocalNotificationManager* manager = cLocalNotificationManager::GetInstance();
    if (OrvexEngine::Ref<cLocalNotificationManager>(manager))
        manager->PlayerResponse_AllowNotifications();
}

// Passes the refusal on in the same way, again doing nothing when there is no manager.
void cLocalNotificationButtonResponder::DontAcceptNotifications()
{
    cLocalNotificationManager* manager = cLocalNotificationManager::GetInstance();
    if (OrvexEngine::Ref<cLocalNotificationManager>(manager))
        manager->PlayerResponse_DenyNotifications();
}

void cLocalNotificationButtonResponder::RegisterManagedClass()
{
    using namespace Managed;
    using B = cLocalNotificationButtonResponder;
    ClassBuilder<B>(kGameAssemblyFileName, "", "cLocalNotificationButtonResponder", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&B::DoAcceptNotifications>("DoAcceptNotifications")
        .Method<&B::DontAcceptNotifications>("DontAcceptNotifications")
        .Done();
}
