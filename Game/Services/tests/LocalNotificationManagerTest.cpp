// Local notifications: the display time in the local day's window (fixed clock, time zone and
// seed), the social rules over the social players, the texts' names and the tournament's time
// left, what leaving and returning schedule and cancel, and the game's own permission popup.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Services/LocalNotificationManager.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/Services/RateMeManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/UIKit/LocalNotification.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/PlayerPrefs.h"

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace UITest
{
namespace
{
// UTC seconds since 1970, read by the clock hook at every call, so a test moves time by assigning
// to it. SetUp does not reset it: a test that depends on the time must set it first.
int64_t s_NotifyTestNowSeconds = 0;
int64_t NotifyTestNowTicks()
{
    // Managed dates count ticks from an earlier origin than 1970, so the epoch's own tick count is
    // added to the scaled seconds.
    return Managed::DateTime::kUnixEpochTicks + s_NotifyTestNowSeconds * Managed::DateTime::kTicksPerSecond;
}
// Stored values that would otherwise carry from one test into the next. The rate-me keys are here
// too, because the permission test also runs the rate-me manager.
const char* const kNotifyTestKeys[] = {"LocalNotificationLastAsked", "LocalNotificationPermissions",
                                       "LocalNotificationRulesGamesPlayed", "LocalNotificationRulesAverageScore",
                                       "RateMeStatus", "RateMeRulesGamesPlayed", "RateMeRulesAverageScore"};
// Seconds from the platform's reference date (2001-01-01 UTC) to 1970's.
constexpr double kNotifyTestReferenceSeconds = 978307200.0;

// T is deduced from both arguments, so the value's type must match the list's element type
// exactly.
template <typename T> void NotifyTestAppend(Managed::List<T>* list, T value)
{
    // ListAdd takes the element's address. The by-value parameter gives one even to a temporary,
    // such as the result of a New call.
    Managed::ListAdd(list, &value);
}
} // namespace

// Fixture that pins what a display time depends on: clock, time zone and random seed. It also
// empties the stored keys, the prompt log and the scheduler, and its helpers build schedules,
// notifications and social players without any game data.
class LocalNotificationManagerTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        RegisterDeviceServicesInternalCalls();
        RegisterRandomInternalCalls();
        const char* zone = std::getenv("TZ");
        // An unset TZ and an empty one mean different things to the C library, so whether it was
        // set is kept apart from its text.
        m_HadZone = zone != nullptr;
        // Copied into a string, since the pointer from getenv may no longer hold after the setenv
        // in UseZone.
        m_Zone = zone != nullptr ? zone : "";
        // POSIX zone strings count hours west of Greenwich, so "-2" is two hours ahead of UTC:
        // 08:00 UTC reads 10:00 local. No summer time is given, so a local day here is 24 hours
        // long.
        UseZone("XYZ-2");
        Managed::SetUtcNowTicksHook(&NotifyTestNowTicks);
        // A fixed start for the draws. Tests that need several outcomes set their own seeds in a
        // loop.
        GetGlobalRandomState().SetSeed(7);
        ClearKeys();
        PromptCallLog().clear();
        UIKit::LocalNotificationScheduler::Shared().Reset();
        UIKit::LocalNotification::SetClassAvailableForTesting(true);
    }
    void TearDown() override
    {
        UIPageTest::TearDown();
        // These static pointers outlive a test. Left set, they would hand the next test a manager
        // belonging to this one.
        cLocalNotificationManager::s_Instance = nullptr;
        cRateMeManager::s_Instance = nullptr;
        cSocialPlayerManager::s_Instance = nullptr;
        cQVDatabaseController::s_Instance = nullptr;
        cPopupManager::m_Instance = nullptr;
        // Takes the fixed clock away again, so later fixtures in the same process do not read this
        // one's time.
        Managed::SetUtcNowTicksHook(nullptr);
        if (m_HadZone)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        // Needed after either branch: changing the environment alone does not oblige the C library
        // to take up the zone.
        tzset();
        ClearKeys();
        PromptCallLog().clear();
        UIKit::LocalNotificationScheduler::Shared().Reset();
    }
    // Run from SetUp and from TearDown, so a test neither inherits a permission or run count nor
    // leaves one behind.
    static void ClearKeys()
    {
        for (const char* key : kNotifyTestKeys)
            OrvexEngine::PlayerPrefs::DeleteKey(Str(key));
    }
    // Call this before SetLocalNow, which turns wall-clock time into UTC seconds by the zone in
    // force at that moment.
    static void UseZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    // The clock set to that local wall-clock time in the zone in use.
    static void SetLocalNow(int year, int month, int day, int hour, int minute)
    {
        // Zeroed, so the seconds field is 0 and the clock stands exactly on the minute.
        std::tm local{};
        // The C calendar counts years from 1900 and months from 0: June 2026 becomes year 126,
        // month 5.
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        // Minus one lets mktime work out from the zone whether summer time applies on that date. A
        // fixed 0 would put summer dates an hour off in a zone that has it.
        local.tm_isdst = -1;
        // With "XYZ-2" in force, 2026-06-10 10:00 gives the seconds of 08:00 UTC.
        s_NotifyTestNowSeconds = static_cast<int64_t>(std::mktime(&local));
    }
    // The local wall-clock time of UTC seconds since 1970.
    static std::tm LocalOf(int64_t utcSeconds)
    {
        const std::time_t t = static_cast<std::time_t>(utcSeconds);
        std::tm local{};
        // Also fills tm_isdst, which the clock-change test reads to see that the shown time is in
        // summer time.
        localtime_r(&t, &local);
        return local;
    }

    // Builds a schedule from a delay in days and hours, its window rules and the group names it
    // may draw from. Rules are appended in the order given, and that order counts: a later rule of
    // the same kind overrides an earlier one.
    static cLocalNotificationSchedule* Schedule(const char* name, int days, int hours,
                                                std::vector<std::pair<eScheduleRule, eScheduleTimes>> rules,
                                                std::vector<const char*> groups)
    {
        cLocalNotificationSchedule* schedule = cLocalNotificationSchedule::New();
        schedule->m_ScheduleName = Str(name);
        schedule->m_Days = days;
        schedule->m_Hours = hours;
        for (const auto& [rule, time] : rules)
            NotifyTestAppend(schedule->m_Rules, cScheduleRules::New(rule, time));
        for (const char* group : groups)
            NotifyTestAppend(schedule->m_ChooseFromGroups, Str(group));
        return schedule;
    }
    // Builds a notification from (title, body) pairs, one of which is picked when it is shown.
    // When scheduled, the title ends up as the alert action and the body as the alert body. With
    // no rules given, no social condition stands in its way.
    static cLocalNotification* Notification(const char* group, std::vector<std::pair<const char*, const char*>> texts,
                                            std::vector<eNotificationRule> rules = {})
    {
        cLocalNotification* notification = cLocalNotification::New();
        notification->m_NotificationGroupName = Str(group);
        for (const auto& [title, body] : texts)
            NotifyTestAppend(notification->m_TextOptions, cLocalNotificationContents::New(Str(title), Str(body)));
        for (eNotificationRule rule : rules)
            NotifyTestAppend(notification->m_Rules, cNotificationRule::New(rule));
        return notification;
    }

    // The manager with the game's rules on one object, woken and started.
    cLocalNotificationManager* Manager()
    {
        ::GameObject& object = Made("Notifications");
        // The rules go on the same object and before the manager. The checks after the frame
        // confirm that the manager has registered itself and found them.
        m_Rules = Add<cLocalNotificationManagerRules_Brisko>(object);
        cLocalNotificationManager* manager = Add<cLocalNotificationManager>(object);
        Frame();
        EXPECT_EQ(cLocalNotificationManager::GetInstance(), manager);
        EXPECT_EQ(cLocalNotificationManager::GetLocalNotificationRules(), m_Rules);
        return manager;
    }

    // Must run before Player, which adds to m_Social. The instance is set by hand, so the social
    // rules find this manager without waiting for a frame.
    cSocialPlayerManager* Social()
    {
        m_Social = Add<cSocialPlayerManager>(Made("Social"));
        cSocialPlayerManager::s_Instance = m_Social;
        // the tests make me themselves, after the leaderboard modes (so I carry their scores)
        Managed::ListClear(m_Social->m_SocialPlayers);
        // Cleared together with the list, so "me" cannot point at a player who is no longer
        // listed.
        m_Social->m_Me = nullptr;
        return m_Social;
    }
    // Adds a player to the manager last made by Social. Modes added to the manager beforehand are
    // the ones the player gets scores for.
    cSocialPlayer* Player(eSocialType service, const char* id, const char* name)
    {
        cSocialPlayer* player = cSocialPlayer::New(service, Str(id), Str(name), Str(name), nullptr);
        m_Social->AddPlayer(player);
        return player;
    }
    // Gives the tests the tournament's week. Without this instance the [TimeLeft] placeholder
    // stays in the texts as it is.
    cQVDatabaseController* Database()
    {
        cQVDatabaseController* database = Add<cQVDatabaseController>(Made("Database"));
        cQVDatabaseController::s_Instance = database;
        return database;
    }

    // Returned by value, so a test can go on reading the notifications after the scheduler has
    // been reset or has cancelled them.
    static std::vector<UIKit::LocalNotification> Scheduled()
    {
        return UIKit::LocalNotificationScheduler::Shared().ScheduledLocalNotifications();
    }
    // Nil gets a text of its own, so a failed comparison tells a missing string from an empty one.
    static std::string Text(const Foundation::PlatformString& text) { return text.IsNil() ? "<nil>" : std::string(text.UTF8String()); }
    static int64_t FireUtcSeconds(const UIKit::LocalNotification& notification)
    {
        // The fire date counts from 2001 as a double, so the offset to 1970 is added. The half
        // second makes the cast round to the nearest: 99.9999 becomes 100, not 99. The
        // notification must have a fire date, since it is read unchecked.
        return static_cast<int64_t>(*notification.FireDate() + kNotifyTestReferenceSeconds + 0.5);
    }

    bool m_HadZone = false;
    std::string m_Zone;
    // Set by Manager; null until then.
    cLocalNotificationManagerRules_Brisko* m_Rules = nullptr;
    // Set by Social; null until then, and replaced if Social runs again in the same test.
    cSocialPlayerManager* m_Social = nullptr;
};

// Runs each case under eight seeds. IsValid both answers whether the schedule can be shown and
// writes the seconds to wait, so the two are checked together.
TEST_F(LocalNotificationManagerTest, TheDisplayTimeFallsInTheScheduleWindowOrTheScheduleIsNotValid)
{
    using enum eScheduleTimes;
    struct Case
    {
        const char* name;
        int hour, minute; // leaving, local
        int days, hours;
        std::vector<std::pair<eScheduleRule, eScheduleTimes>> rules;
        bool valid;
        // Cases that are not valid use 0 and 1 here, which demands exactly 0 seconds from a
        // refused schedule.
        int64_t lowest, below; // seconds until shown, in [lowest, below)
    };
    // Bounds are counted from the moment of leaving. Leaving at 10:00 with one day's delay, 18:00
    // the next day is 24 + 8 = 32 hours away and 21:00 is 35. Leaving at 20:00, the same window
    // lies 22 to 25 hours away, so the draw covers all of it and not just the part after 20:00.
    // With a three-hour minimum at 10:00, a window from 11:00 to 14:00 shrinks to 13:00 to 14:00,
    // while one ending at 12:00 leaves nothing.
    const Case cases[] = {
        {"no rules: the delay itself", 10, 0, 2, 3, {}, true, 2 * 86400 + 3 * 3600, 2 * 86400 + 3 * 3600 + 1},
        {"a day, 18:00 to 21:00, leaving at 10:00: next day in the window", 10, 0, 1, 0,
         {{DONT_SHOW_BEFORE, _1800}, {DONT_SHOW_AFTER, _2100}}, true, 32 * 3600, 35 * 3600},
        {"a day, leaving at 20:00 (later than the window's start): moved to the window", 20, 0, 1, 0,
         {{DONT_SHOW_BEFORE, _1800}, {DONT_SHOW_AFTER, _2100}}, true, 22 * 3600, 25 * 3600},
        {"two hours, not after 20:00, leaving at 19:30: after the window", 19, 30, 0, 2,
         {{DONT_SHOW_AFTER, _2000}}, false, 0, 1},
        {"within three hours, the window ending in two: not valid", 10, 0, 0, 1,
         {{DONT_SHOW_AFTER, _1200}, {DONT_SHOW_WITHIN, _0300}}, false, 0, 1},
        {"within three hours, the window starting now: starts at now + 3 h", 10, 0, 0, 0,
         {{DONT_SHOW_BEFORE, _1100}, {DONT_SHOW_AFTER, _1400}, {DONT_SHOW_WITHIN, _0300}}, true, 3 * 3600, 4 * 3600},
        {"one hour, the default window: the rest of the day", 10, 0, 0, 1, {{DONT_SHOW_WITHIN, _0000}}, true, 3600,
         3600 + 12 * 3600 + 59 * 60 + 59},
        {"a later rule overrides an earlier", 10, 0, 1, 0,
         {{DONT_SHOW_BEFORE, _0800}, {DONT_SHOW_BEFORE, _1800}, {DONT_SHOW_AFTER, _1900}}, true, 32 * 3600, 33 * 3600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cLocalNotificationSchedule* schedule = Schedule("S", c.days, c.hours, c.rules, {"G"});
        std::set<int32_t> seen;
        for (uint32_t seed = 1; seed <= 8; ++seed)
        {
            SetLocalNow(2026, 6, 10, c.hour, c.minute);
            GetGlobalRandomState().SetSeed(seed);
            // Minus one lies outside the range of every case, so an IsValid that wrote nothing
            // would fail the bounds below.
            int32_t seconds = -1;
            EXPECT_EQ(schedule->IsValid(seconds), c.valid);
            EXPECT_GE(seconds, c.lowest);
            EXPECT_LT(seconds, c.below);
            seen.insert(seconds);
        }
        // A range one second wide has a single possible answer; the wider ones must give at least
        // two different times over the eight seeds.
        if (c.below - c.lowest > 1)
            EXPECT_GT(seen.size(), 1u) << "the time is spread inside the window";
    }
}

// The day between leaving and showing has 23 hours here, so adding a fixed count of seconds would
// miss the local window.
TEST_F(LocalNotificationManagerTest, ADayAcrossAClockChangeKeepsTheLocalWindow)
{
    // Central European time: summer time starts on 2026-03-29 at 02:00.
    UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Leaving schedules nothing until the permission is granted, so the loop below would find no
    // notification without this.
    OrvexEngine::PlayerPrefs::SetInt(Str("LocalNotificationPermissions"), cLocalNotificationManager::GRANTED);
    cLocalNotificationManager* manager = Manager();
    NotifyTestAppend(manager->m_LocalNotificationSchedule,
                     Schedule("Day1", 1, 0, {{DONT_SHOW_BEFORE, eScheduleTimes::_1800}, {DONT_SHOW_AFTER, eScheduleTimes::_2100}},
                              {"Comeback"}));
    NotifyTestAppend(manager->m_LocalNotifications, Notification("Comeback", {{"Back", "Come back"}}));
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        // Emptied for each seed; otherwise the count of one below would grow with the rounds.
        UIKit::LocalNotificationScheduler::Shared().Reset();
        // 10:00 on the 28th is 09:00 UTC, and 18:00 summer time on the 29th is 16:00 UTC: 31 hours
        // later, not 32. Taking 32 to 35 hours as on a plain day would show the notification
        // between 19:00 and 22:00.
        SetLocalNow(2026, 3, 28, 10, 0);
        GetGlobalRandomState().SetSeed(seed);
        manager->OnApplicationPause(true);
        const std::vector<UIKit::LocalNotification> scheduled = Scheduled();
        ASSERT_EQ(scheduled.size(), 1u);
        const std::tm shown = LocalOf(FireUtcSeconds(scheduled[0]));
        EXPECT_EQ(shown.tm_mday, 29);
        EXPECT_GE(shown.tm_hour, 18);
        EXPECT_LT(shown.tm_hour, 21);
        // Confirms that the hours above were read in summer time, after the change.
        EXPECT_EQ(shown.tm_isdst, 1);
    }
}

// Units are rounded down, and a unit is used once at least one whole one is left: 30 hours read as
// 1 day, 5 hours 59 minutes as 5 hours, 30 seconds as 0 minutes. One takes the singular, zero the
// plural.
TEST_F(LocalNotificationManagerTest, TheTimeLeftReadsInTheLargestWholeUnit)
{
    UseZone("XYZ-2"); // local dates two hours east: the time left must not move with the zone
    const struct
    {
        int64_t left;
        // Taken off the time left, since the text is read when the notification appears: 32 hours
        // left now and shown in 2 hours gives 30 hours, so "1 day".
        int32_t secondsUntilShown;
        const char* text;
    } cases[] = {
        {30 * 3600, 0, "Ends in 1 day!"},
        {30 * 3600 + 7200, 7200, "Ends in 1 day!"},
        {3 * 86400 + 5, 0, "Ends in 3 days!"},
        {5 * 3600 + 59 * 60, 0, "Ends in 5 hours!"},
        {3600 + 1800, 0, "Ends in 1 hour!"},
        {45 * 60 + 30, 0, "Ends in 45 minutes!"},
        {30, 0, "Ends in 0 minutes!"},
    };
    cQVDatabaseController* database = Database();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // 10 weeks after the tournament's start, c.left seconds before the week's end.
        s_NotifyTestNowSeconds = cQVDatabaseController::kTournamentWeekStart + 11 * 604800 - c.left;
        // The 604800 seconds of a week repeat from the tournament's start, so after ten full weeks
        // the answer is still the rest of the current one. Every case stays below one week for
        // that reason.
        EXPECT_EQ(database->GetTimeLeftThisWeek(), c.left);
        // a local date and a UTC one of the same moment give the same time left
        EXPECT_EQ(database->GetTimeLeftFromPoint(Managed::DateTime::Now()), c.left);
        EXPECT_EQ(database->GetTimeLeftFromPoint(Managed::DateTime::UtcNow()), c.left);
        Managed::StringObject* text = cLocalNotification::FormatTimeLeftTillEndOfTournament(
            Str("Ends in [TimeLeft]!"), c.secondsUntilShown);
        EXPECT_EQ(Utf8(text), c.text);
    }
    // From here on the formatter finds no database, although the object made above is still there.
    cQVDatabaseController::s_Instance = nullptr;
    EXPECT_EQ(Utf8(cLocalNotification::FormatTimeLeftTillEndOfTournament(Str("[TimeLeft]"), 0)), "[TimeLeft]")
        << "without the database client the text stays";
}

TEST_F(LocalNotificationManagerTest, TheTextsTakeThePlayersNamesAndOneOptionAtRandom)
{
    Database();
    // Two days and one minute before the first week ends, which rounds down to the "2 days"
    // expected below.
    s_NotifyTestNowSeconds = cQVDatabaseController::kTournamentWeekStart + 604800 - 2 * 86400 - 60;
    cLocalNotification* one = Notification("G", {{"[Player] vs [Friend]", "[Friend] beat [Player]: [TimeLeft] left"}});
    // Being in a group depends on the number of texts, not on the group's name: both notifications
    // here are named "G", yet only the one with three options counts as a member.
    EXPECT_FALSE(one->IsMemberOfAGroup());
    Managed::StringObject* title = nullptr;
    Managed::StringObject* body = nullptr;
    one->GetNotificationText(title, body, Str("Mia"), Str("Finn"), 0);
    EXPECT_EQ(Utf8(title), "Mia vs Finn");
    EXPECT_EQ(Utf8(body), "Finn beat Mia: 2 days left");
    // The second call overwrites the title from the first, so what is read next comes from the
    // stored text with its placeholders and not from the earlier replacement.
    one->GetNotificationText(title, body, Str(""), Str(""), 0);
    EXPECT_EQ(Utf8(title), "[Player] vs [Friend]") << "an empty name leaves its placeholder";

    cLocalNotification* several = Notification("G", {{"A", "a"}, {"B", "b"}, {"C", "c"}});
    EXPECT_TRUE(several->IsMemberOfAGroup());
    std::set<std::string> titles;
    // One draw per seed. Thirty are enough for all three options to come up, and the set drops the
    // repeats.
    for (uint32_t seed = 1; seed <= 30; ++seed)
    {
        GetGlobalRandomState().SetSeed(seed);
        several->GetNotificationText(title, body, Str(""), Str(""), 0);
        titles.insert(Utf8(title));
    }
    EXPECT_EQ(titles, (std::set<std::string>{"A", "B", "C"}));

    Managed::StringObject* player = Str("");
    Managed::StringObject* friendName = Str("");
    // No rule is set, so the missing texts alone make it not valid.
    EXPECT_FALSE(Notification("G", {})->IsValid(player, friendName)) << "no text options";
}

// The 13 social rules over five social set-ups; the names they hand back.
TEST_F(LocalNotificationManagerTest, EachSocialRuleOverTheSocialPlayers)
{
    // The order matters: the values index the table's columns, the names and the scores, and the
    // code below compares them with >=. SETUPS stays last, as it is the count.
    enum Setup
    {
        NO_MANAGER,
        NO_BOARD,
        ONE_PLAYER,
        ME_ON_TOP,
        FRIEND_ON_TOP,
        FACEBOOK_FRIEND_ON_TOP,
        SETUPS
    };
    const char* const setupNames[SETUPS] = {"no manager", "no board", "one player (me on Game Center)",
                                            "me on top of a weekly board", "a Game Center friend on top",
                                            "a Facebook friend on top"};
    // What PassRule should return and the names it should leave behind. Login rules hand back my
    // name, the ranking rules a friend's. A failed rule must leave both names empty.
    struct Expected
    {
        bool pass;
        const char* player;
        const char* friendName;
    };
    const Expected F = {false, "", ""};
    const Expected P = {true, "", ""};
    // rules in enumeration order, set-ups across
    const Expected table[13][SETUPS] = {
        /* NO_FACEBOOK_LOGIN */ {P, F, P, F, F, F},
        /* FACEBOOK_LOGIN */ {F, {true, "Mia", ""}, F, {true, "Mia", ""}, {true, "Mia", ""}, {true, "Mia", ""}},
        /* ANY_SOCIAL_LOGIN */ {F, {true, "Mia", ""}, {true, "MiaGC", ""}, {true, "Mia", ""}, {true, "Mia", ""}, {true, "Mia", ""}},
        /* NO_SOCIAL_LOGIN */ {P, F, F, F, F, F},
        /* WEEKLY_TOURNAMENT */ {F, F, F, P, F, F},
        /* NO_FRIENDS_ON_FACEBOOK */ {F, F, F, F, F, F},
        /* AT_LEAST_1_FACEBOOK_FRIEND */ {F, F, F, P, P, P},
        /* NO_FRIENDS_AT_ALL */ {P, P, P, F, F, F},
        /* AT_LEAST_1_FRIEND_ANY */ {F, F, F, P, P, P},
        /* TOP_OF_FACEBOOK */ {F, F, F, {true, "", "Finn"}, {true, "", "Finn"}, F},
        /* NOT_TOP_OF_FACEBOOK */ {F, F, F, F, F, {true, "", "Finn"}},
        /* TOP_OF_LEADERBOARD */ {F, F, F, {true, "", "Finn"}, F, F},
        /* NOT_TOP_OF_LEADERBOARD */ {F, F, F, F, {true, "", "Gus"}, {true, "", "Finn"}},
    };
    for (int setup = 0; setup < SETUPS; ++setup)
    {
        SCOPED_TRACE(setupNames[setup]);
        // Drops the previous set-up's manager. The first set-up runs with none at all, and the
        // others build a new one.
        cSocialPlayerManager::s_Instance = nullptr;
        if (setup != NO_MANAGER)
        {
            Social();
            // The mode is added before the players, so that they carry a score for it. It is
            // weekly just for the set-up with me on top, the one in which the weekly tournament
            // rule passes.
            if (setup != NO_BOARD)
                m_Social->AddLeaderboardMode(Str("Main"), setup == ME_ON_TOP, 1);
            // The player is called "Me", but the table expects "Mia" or "MiaGC": the name handed
            // back is the one on the account added below.
            cSocialPlayer* me = Player(SOCIAL_SELF, "me", "Me");
            m_Social->m_Me = me;
            if (setup == ONE_PLAYER)
                me->AddSocialAccount(SOCIAL_NATIVE, Str("G:me"), Str("MiaGC"), Str("M"));
            else
                me->AddSocialAccount(SOCIAL_FACEBOOK, Str("fb-me"), Str("Mia"), Str("M"));
            if (setup >= NO_BOARD && setup != ONE_PLAYER)
            {
                // listed me first, then Finn, then Gus: the leaderboard rules must sort
                cSocialPlayer* finn = Player(SOCIAL_FACEBOOK, "fb-finn", "Finn");
                cSocialPlayer* gus = Player(SOCIAL_NATIVE, "G:gus", "Gus");
                if (setup == NO_BOARD)
                    m_Social->RemoveSocialPlayer(gus);
                const int scores[SETUPS][3] = {{}, {}, {}, {500, 300, 100}, {300, 100, 500}, {300, 500, 0}};
                if (setup != NO_BOARD)
                {
                    me->ForceScoreUpdate(scores[setup][0], Str("Main"), 0, -1, -1);
                    finn->ForceScoreUpdate(scores[setup][1], Str("Main"), 0, -1, -1);
                    gus->ForceScoreUpdate(scores[setup][2], Str("Main"), 0, -1, -1);
                    // Gus goes after the scores are set, leaving Finn's 500 above my 300 on both
                    // rankings.
                    if (setup == FACEBOOK_FRIEND_ON_TOP)
                        m_Social->RemoveSocialPlayer(gus);
                }
            }
        }
        // The number is cast straight to the enumeration, so the table's rows must keep the
        // enumeration's order.
        for (int rule = 0; rule < 13; ++rule)
        {
            SCOPED_TRACE("rule " + std::to_string(rule));
            // Fresh empty names for every rule, so that a name left by one rule cannot pass for
            // the next one's.
            Managed::StringObject* player = Str("");
            Managed::StringObject* friendName = Str("");
            const bool passed = cNotificationRule::New(static_cast<eNotificationRule>(rule))->PassRule(Str("Main"), player, friendName);
            EXPECT_EQ(passed, table[rule][setup].pass);
            EXPECT_EQ(Utf8(player), table[rule][setup].player);
            EXPECT_EQ(Utf8(friendName), table[rule][setup].friendName);
        }
    }
}

// Goes through a whole visit: leaving without permission, leaving with it under twenty seeds, then
// returning. Three schedules cover a window with a choice of nothing, an exact delay, and nothing
// as the sole choice.
TEST_F(LocalNotificationManagerTest, LeavingSchedulesAtMostOnePerScheduleAndReturningCancelsThem)
{
    Database();
    SetLocalNow(2026, 6, 10, 10, 0);
    cLocalNotificationManager* manager = Manager();
    Social();
    cSocialPlayer* me = Player(SOCIAL_SELF, "me", "Me");
    m_Social->m_Me = me;
    me->AddSocialAccount(SOCIAL_FACEBOOK, Str("fb-me"), Str("Mia"), Str("M"));
    NotifyTestAppend(manager->m_LocalNotificationSchedule,
                     Schedule("Day1", 1, 0, {{DONT_SHOW_BEFORE, eScheduleTimes::_1800}, {DONT_SHOW_AFTER, eScheduleTimes::_2100}},
                              {"Comeback", "[Nothing]"}));
    // Without rules the delay is exact, so this one is due two days after leaving to the second.
    NotifyTestAppend(manager->m_LocalNotificationSchedule, Schedule("Weekly", 2, 0, {}, {"Tournament"}));
    NotifyTestAppend(manager->m_LocalNotificationSchedule, Schedule("Never", 0, 1, {}, {"[Nothing]"}));
    cLocalNotification* comeback = Notification("Comeback", {{"[Player], come back", "The road is waiting"}},
                                                {REQUIRE_FACEBOOK_LOGIN});
    comeback->m_SoundName = Str("chime.caf");
    NotifyTestAppend(manager->m_LocalNotifications, comeback);
    NotifyTestAppend(manager->m_LocalNotifications,
                     Notification("Tournament", {{"Tournament", "[TimeLeft] left this week"}}));
    NotifyTestAppend(manager->m_LocalNotifications,
                     Notification("Tournament", {{"Friends", "With friends"}}, {REQUIRE_AT_LEAST_1_FRIEND_ON_ANY_SERVICE}));

    manager->OnApplicationPause(true);
    EXPECT_TRUE(Scheduled().empty()) << "permission not given yet";

    // Written straight to the stored settings; the next time the game is left, the running manager
    // goes by it.
    OrvexEngine::PlayerPrefs::SetInt(Str("LocalNotificationPermissions"), cLocalNotificationManager::GRANTED);
    std::set<std::string> day1;
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        UIKit::LocalNotificationScheduler::Shared().Reset();
        GetGlobalRandomState().SetSeed(seed);
        manager->OnApplicationPause(true);
        const std::vector<UIKit::LocalNotification> scheduled = Scheduled();
        ASSERT_GE(scheduled.size(), 1u);
        ASSERT_LE(scheduled.size(), 2u) << "one for the day, one for the week, none for \"[Nothing]\" alone";
        // Schedules are handled in list order, so the weekly one comes last whether or not the
        // day's was scheduled before it.
        const UIKit::LocalNotification& weekly = scheduled.back();
        EXPECT_EQ(Text(weekly.AlertAction()), "Tournament") << "the friends' text needs a friend";
        EXPECT_EQ(FireUtcSeconds(weekly), s_NotifyTestNowSeconds + 2 * 86400);
        // shown on 2026-06-12 10:00 local, 2 days 15 hours before the week ends
        EXPECT_EQ(Text(weekly.AlertBody()), "2 days left this week");
        if (scheduled.size() == 2)
        {
            const UIKit::LocalNotification& first = scheduled.front();
            EXPECT_EQ(Text(first.AlertAction()), "Mia, come back");
            EXPECT_EQ(Text(first.AlertBody()), "The road is waiting");
            EXPECT_EQ(Text(first.SoundName()), "chime.caf");
            EXPECT_TRUE(first.AlertLaunchImage().IsNil()) << "an empty launch image is not set";
            const std::tm shown = LocalOf(FireUtcSeconds(first));
            EXPECT_EQ(shown.tm_mday, 11);
            EXPECT_GE(shown.tm_hour, 18);
            EXPECT_LT(shown.tm_hour, 21);
            day1.insert("comeback");
        }
        else
            day1.insert("nothing");
    }
    // Both outcomes must turn up over the twenty seeds. A single one would mean that "[Nothing]"
    // is ignored or drawn every time.
    EXPECT_EQ(day1, (std::set<std::string>{"comeback", "nothing"})) << "\"[Nothing]\" is one of the day's choices";

    // What the last seed's round left scheduled, either one or two; returning must cancel exactly
    // that many.
    const size_t pending = Scheduled().size();
    manager->OnApplicationPause(false);
    EXPECT_TRUE(Scheduled().empty());
    EXPECT_EQ(UIKit::LocalNotificationScheduler::Shared().CancelledLocalNotifications().size(), pending);
}

// Follows the popup through its three states: not yet requested, where the run rules decide;
// refused, where a day must pass; and granted, where it stays away. The clock is moved by hand
// between the calls.
TEST_F(LocalNotificationManagerTest, ThePermissionPopupFollowsTheRulesAndTheAnswer)
{
    s_NotifyTestNowSeconds = 1700000000;
    // the runs are counted while the rate-me prompt waits to ask
    ::GameObject& rateMeObject = Made("RateMe");
    Add<cRateMeRules_Brisko>(rateMeObject);
    Add<cRateMeManager>(rateMeObject);
    cLocalNotificationManager* manager = Manager();
    // Each raising of the action adds one entry to Heard, so its size is the number of times the
    // popup was asked for.
    ListenTo(manager->m_RequestPermissionAction, "permission popup");
    // The default of -99 tells a missing key from a stored one, so this shows that the manager
    // wrote the state itself on starting.
    EXPECT_EQ(OrvexEngine::PlayerPrefs::GetInt(Str("LocalNotificationPermissions"), -99), cLocalNotificationManager::NOT_REQUESTED);
    for (int run = 1; run <= 6; ++run)
    {
        SCOPED_TRACE(run);
        m_Rules->IncrementRuns();
        m_Rules->AddNewScore(100);
        // Asked after every run with the same score of 100, so no run stands out from the average
        // and the count alone decides.
        manager->ShowLocalNotificationRequestPopup();
        EXPECT_EQ(Heard().size(), run == 6 ? 1u : 0u) << "even scores: forced at the sixth run only";
    }
    // The time of asking comes from the fixed clock, and the day's wait below is measured against
    // it.
    EXPECT_EQ(manager->GetTimeLastAsked(), 1700000000);
    EXPECT_EQ(OrvexEngine::PlayerPrefs::GetInt(Str("LocalNotificationRulesGamesPlayed"), -1), 6);
    EXPECT_EQ(Utf8(OrvexEngine::PlayerPrefs::GetString(Str("LocalNotificationRulesAverageScore"), Str(""))),
              "100,100,100,100,100,100");

    cLocalNotificationButtonResponder* buttons = Add<cLocalNotificationButtonResponder>(Made("Buttons"));
    buttons->DontAcceptNotifications();
    EXPECT_TRUE(manager->ArePermissionsDenied());
    // One second short of a day: 86399 seconds are still too few, and the one added next makes
    // 86400, which is enough. The limit is therefore inclusive.
    s_NotifyTestNowSeconds += 86399;
    manager->ShowLocalNotificationRequestPopup();
    EXPECT_EQ(Heard().size(), 1u) << "a refusal is asked again only a day later";
    s_NotifyTestNowSeconds += 1;
    manager->ShowLocalNotificationRequestPopup();
    EXPECT_EQ(Heard().size(), 2u);

    buttons->DoAcceptNotifications();
    EXPECT_TRUE(manager->ArePermissionsGranted());
    EXPECT_EQ(OrvexEngine::PlayerPrefs::GetInt(Str("LocalNotificationPermissions"), -99), cLocalNotificationManager::GRANTED);
    // Well past the day's wait, so it is the granted state and not the time that keeps the popup
    // away.
    s_NotifyTestNowSeconds += 10 * 86400;
    manager->ShowLocalNotificationRequestPopup();
    EXPECT_EQ(Heard().size(), 2u) << "never once granted";
}

TEST_F(LocalNotificationManagerTest, WakingCancelsWhatAnEarlierVisitScheduled)
{
    // Put into the scheduler directly, with no manager alive, as if it had been left there by an
    // earlier run of the game.
    UIKit::LocalNotification left;
    left.SetAlertBody(Foundation::PlatformString::WithUTF8String("from last time"));
    UIKit::LocalNotificationScheduler::Shared().ScheduleLocalNotification(left);
    Manager();
    EXPECT_TRUE(Scheduled().empty());
    // The empty list alone could mean that it was merely dropped; the count shows that it went
    // through a cancel call.
    EXPECT_EQ(UIKit::LocalNotificationScheduler::Shared().CancelledLocalNotifications().size(), 1u);
}
} // namespace UITest
