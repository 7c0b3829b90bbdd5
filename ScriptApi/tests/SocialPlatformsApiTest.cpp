// The social platform as scripts call it: the record conversions and texts, the not-authenticated
// answers, the assembled arrays, and whole loads against the game-services fake.

#include "ScriptApi/tests/SocialPlatformTestSupport.h"
#include "Platform/Foundation/CallRecords.h"

#include "Platform/ManagedRuntime/ManagedArray.h"

#include <algorithm>

namespace
{
// The call records this program's tests read are on before they start.
[[maybe_unused]] const bool s_CallRecordsKeptForTests = (Foundation::SetCallRecordsKept(true), true);

using namespace SocialPlatformTest;
using Managed::StringObject;

StringObject* SocialStr(const char* text)
{
    return Managed::StringNew(text);
}
// A null string becomes the text "null", so a missing value fails its comparison with a readable
// message.
std::string SocialText(StringObject* s)
{
    return s != nullptr ? Managed::StringToUTF8(s) : "null";
}

// The fixed parts, rank 4, player "p1" and category "board", turn up again in the expected score
// text of the printing test, so change both together.
GcScoreData SocialScoreData(int32_t low, int32_t high, int32_t date = 0)
{
    return GcScoreData{SocialStr("board"), low, high, date, SocialStr("formatted"), SocialStr("p1"), 4};
}

// A 64-bit score as it crosses the bridge, in two signed 32-bit halves, with the value they must
// combine to.
struct ScoreCase
{
    int32_t low, high;
    int64_t value;
};

TEST(SocialPlatformRecords, ConversionsKeepValuesDatesAndFlags)
{
    // The low half counts as unsigned and the high half carries the sign. So -1 with 0 gives
    // 4294967295, 5 with 1 gives 4294967296 + 5 = 4294967301, and -1 with -1 gives -1.
    // Sign-extending the low half would break the first two cases. The smallest int is written as
    // a subtraction because 2147483648 does not fit in an int.
    const ScoreCase cases[] = {{-2147483647 - 1, 0, 2147483648LL}, {-1, 0, 4294967295LL}, {5, 1, 4294967301LL},
                               {-1, -1, -1}};
    for (const ScoreCase& c : cases)
    {
        EXPECT_EQ(c.value, ScoreValue(c.low, c.high)) << c.low << " " << c.high;
        // Runs the same pairs through the full record conversion, so that it cannot come to differ
        // from ScoreValue unnoticed.
        EXPECT_EQ(c.value, ToScore(SocialScoreData(c.low, c.high))->get_value()) << c.low << " " << c.high;
    }

    const Managed::DateTime epoch = DateFromSeconds(0);
    EXPECT_EQ(Managed::DateTime::kUnixEpochTicks, epoch.Ticks());
    // A converted date carries no time zone kind, in contrast to a score made by script, which is
    // checked further down to be Local.
    EXPECT_EQ(Managed::DateTimeKind::Unspecified, epoch.Kind());
    EXPECT_EQ("01/01/1970 00:00:00", epoch.ToInvariantString());

    // After the percentage come the completed flag, the hidden flag and the date in seconds. The
    // completed flag is 5 here and must still read as true.
    Achievement* done = ToAchievement(GcAchievementData{SocialStr("a"), 100.0, 5, 0, 0});
    EXPECT_TRUE(done->get_completed());
    EXPECT_FALSE(done->get_hidden());
    EXPECT_EQ(Managed::DateTime::kUnixEpochTicks, done->get_lastReportedDate().Ticks());
    // 86400 seconds are one day, so the date must lie that many seconds' worth of ticks after the
    // epoch.
    EXPECT_EQ(Managed::DateTime::kUnixEpochTicks + 86400LL * Managed::DateTime::kTicksPerSecond,
              ToScore(SocialScoreData(1, 0, 86400))->get_date().Ticks());

    // Unlike the completed flag, the friend flag is not true for just any non-zero number: 2 gives
    // false and 1 gives true.
    EXPECT_FALSE(ToUserProfile(GcUserProfileData{SocialStr("n"), SocialStr("id"), 2, nullptr})->get_isFriend());
    EXPECT_TRUE(ToUserProfile(GcUserProfileData{SocialStr("n"), SocialStr("id"), 1, nullptr})->get_isFriend());
    EXPECT_EQ(UserState::Offline, ToUserProfile(GcUserProfileData{SocialStr("n"), SocialStr("id"), 1, nullptr})->get_state());

    // A score made from a board and a value alone has placeholders for the rest: rank -1, user "0"
    // and an empty formatted value.
    Score* plain = Score::New(SocialStr("board"), 9);
    EXPECT_EQ(-1, plain->get_rank());
    EXPECT_EQ("0", SocialText(plain->get_userID()));
    EXPECT_EQ("", SocialText(plain->get_formattedValue()));
    EXPECT_EQ(Managed::DateTimeKind::Local, plain->get_date().Kind());

    // ObjectNew allocates without running a constructor, so Construct is called by hand to get the
    // defaults. The default date is tick 0, not the Unix epoch that a converted date of 0 seconds
    // gives.
    Achievement* unknown = static_cast<Achievement*>(Managed::ObjectNew(Managed::ClassOf<Achievement>()));
    unknown->Construct();
    EXPECT_EQ("unknown", SocialText(unknown->get_id()));
    EXPECT_EQ(0, unknown->get_lastReportedDate().Ticks());
}

class SocialPlatformsApiTest : public Fixture
{
protected:
    // Held by value and needing no setup. The arrays and boards it loads are reached through
    // static members, which the fixture resets around each test.
    GameCenterPlatform m_Platform;
};

TEST_F(SocialPlatformsApiTest, DefaultRecordsPrintTheirFields)
{
    UserProfile* profile = UserProfile::New();
    EXPECT_EQ("0 - Uninitialized - False - Offline", SocialText(profile->ToString()));
    ASSERT_NE(nullptr, NativeTexture(profile->get_image()));
    // A new profile already has a 32 pixel wide image. Photos from the service are 64 wide, so the
    // width tells the two apart in later tests.
    EXPECT_EQ(32, NativeTexture(profile->get_image())->GetDataWidth());

    EXPECT_EQ("ID: 'Invalid' Title: 'Invalid' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' "
              "UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0",
              SocialText(Leaderboard::New()->ToString()));
    // Low half 5 and high half 1 print as the single number 4294967301, and the missing date
    // prints as the epoch.
    EXPECT_EQ("Rank: '4' Value: '4294967301' Category: 'board' PlayerID: 'p1' Date: '01/01/1970 00:00:00",
              SocialText(ToScore(SocialScoreData(5, 1))->ToString()));
    // The date of 60 seconds prints as one minute past the epoch, and the flags 0 and 1 print as
    // False and True.
    EXPECT_EQ("a - 50.5 - False - True - 01/01/1970 00:01:00",
              SocialText(ToAchievement(GcAchievementData{SocialStr("a"), 50.5, 0, 1, 60})->ToString()));
    // The record holds the hidden flag before the points, 1 and then 25, while the text prints the
    // points first.
    EXPECT_EQ("d - T - yes - no - 25 - True",
              SocialText(ToAchievementDescription(
                       GcAchievementDescriptionData{SocialStr("d"), SocialStr("T"), nullptr, SocialStr("yes"), SocialStr("no"), 1, 25})
                       ->ToString()));

    Leaderboard* broken = Leaderboard::New();
    // Printing reads the user filter, so a board whose filter array is null raises instead of
    // printing an empty one.
    broken->m_UserIDs = nullptr;
    EXPECT_EQ("NullReferenceException", CatchRaise([&] { broken->ToString(); }).className);
}

TEST_F(SocialPlatformsApiTest, NotAuthenticatedTheCheckingOperationsAnswerAtOnceAndReachNothing)
{
    // No frame is run before the texts are read: the answer comes within the call itself. It is an
    // empty array of the right element type, not null, so a callback can read its length.
    m_Platform.LoadAchievements(Callback("OnArray"));
    EXPECT_EQ(std::vector<std::string>{"array:Achievement[]/0"}, TakeTexts());
    EXPECT_EQ(std::vector<std::string>{"Must authenticate first"}, LoggedMessages());

    m_Platform.LoadAchievementDescriptions(Callback("OnArray"));
    m_Platform.LoadScores(SocialStr("board"), Callback("OnArray"));
    m_Platform.LoadUsers(nullptr, Callback("OnArray"));
    m_Platform.ReportProgress(SocialStr("a"), 10.0, Callback("OnBool"));
    m_Platform.ReportScore(5, SocialStr("board"), Callback("OnBool"));
    // A managed interface reference is the same pointer as the object, which is why a plain
    // reinterpretation is enough here and in the tests below.
    m_Platform.LoadScores(reinterpret_cast<ILeaderboard*>(Leaderboard::New()), Callback("OnBool"));
    EXPECT_FALSE(m_Platform.GetLoading(reinterpret_cast<ILeaderboard*>(Leaderboard::New())));
    EXPECT_EQ((std::vector<std::string>{"array:AchievementDescription[]/0", "array:Score[]/0",
                                        "array:UserProfile[]/0", "bool:False", "bool:False", "bool:False"}),
              TakeTexts());
    // The first load logged one line, the six operations after it one each, and GetLoading one
    // more: 1 + 6 + 1 = 8. GetLoading returns its answer directly, so there are six new texts but
    // seven new log lines.
    EXPECT_EQ(8u, LoggedMessages().size());
    // A refused load must not leave its board in the list of boards being loaded.
    EXPECT_EQ(0, GameCenterPlatform::BoardCount());
    // Waits first, so that a request started by mistake would have reached the log by the time it
    // is read.
    m_Service.WaitUntilIdle();
    EXPECT_TRUE(m_Service.TakeRequestLog().empty());

    // The empty answer is handed to the callback at once, so a null callback raises inside the
    // call.
    const Raised raised = CatchRaise([&] { m_Platform.LoadAchievements(nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
}

TEST_F(SocialPlatformsApiTest, TwoAuthenticateCallsBeforeTheAnswerInvokeOnlyTheSecond)
{
    m_Platform.Authenticate(nullptr, Callback("OnBool"));
    m_Platform.Authenticate(nullptr, Callback("OnSecondBool"));
    RunFrames();
    // Both requests are answered, but the platform keeps one callback and the second call replaced
    // the first. The second callback therefore runs twice and the first not at all.
    EXPECT_EQ((std::vector<std::string>{"second:True", "second:True"}), TakeTexts());
}

TEST_F(SocialPlatformsApiTest, AuthenticationFillsTheLocalUserFromTheSettings)
{
    // Reading the local user before signing in gives a user object that is not authenticated, not
    // null.
    EXPECT_FALSE(m_Platform.get_localUser()->get_authenticated());
    m_Platform.Authenticate(nullptr, Callback("OnBool"));
    RunFrames();
    EXPECT_EQ(std::vector<std::string>{"bool:True"}, TakeTexts());
    LocalUser* user = m_Platform.get_localUser();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ("Runner", SocialText(user->get_userName()));
    EXPECT_EQ("me", SocialText(user->get_id()));
    EXPECT_TRUE(user->get_underage());
    ASSERT_NE(nullptr, NativeTexture(user->get_image()));
    EXPECT_EQ(64, NativeTexture(user->get_image())->GetDataWidth());
}

TEST_F(SocialPlatformsApiTest, TheAssembledArraysKeepOrReplaceTheirEntries)
{
    GameCenterPlatform::ClearFriends(3);
    Managed::Array<UserProfile*>* friends = GameCenterPlatform::Friends();
    GameCenterPlatform::SetFriends(GcUserProfileData{SocialStr("Ann"), SocialStr("f1"), 1, nullptr}, 0);
    UserProfile* ann = (*friends)[0];
    // Clearing to the length the array already has keeps both the array and its entries, so Ann
    // survives.
    GameCenterPlatform::ClearFriends(3);
    EXPECT_EQ(friends, GameCenterPlatform::Friends());
    EXPECT_EQ(ann, (*GameCenterPlatform::Friends())[0]);
    // A different length makes a new array with empty entries.
    GameCenterPlatform::ClearFriends(2);
    ASSERT_NE(friends, GameCenterPlatform::Friends());
    EXPECT_EQ(2, GameCenterPlatform::Friends()->m_Length);
    EXPECT_EQ(nullptr, (*GameCenterPlatform::Friends())[0]);

    // Back from two entries to three, so this too gives a new array and Ann has to be set again.
    GameCenterPlatform::ClearFriends(3);
    GameCenterPlatform::SetFriends(GcUserProfileData{SocialStr("Ann"), SocialStr("f1"), 1, nullptr}, 0);
    // A null image is logged, and the friend gets a blank 76 by 76 texture in its place, so its
    // image is still usable.
    GameCenterPlatform::SetFriendImage(nullptr, 0);
    EXPECT_EQ(std::vector<std::string>{"Invalid texture when setting user image"}, LoggedMessages());
    Texture2D* blank = NativeTexture((*GameCenterPlatform::Friends())[0]->get_image());
    ASSERT_NE(nullptr, blank);
    EXPECT_EQ(76, blank->GetDataWidth());
    EXPECT_EQ(76, blank->GetDataHeight());

    LoggedLines().clear();
    OrvexEngine::Texture2D* image = OrvexEngine::Texture2D::New(8, 8);
    // Index 5 lies outside the three friends. The call logs and changes nothing, so friend 0 still
    // has the blank image.
    GameCenterPlatform::SetFriendImage(image, 5);
    EXPECT_EQ(std::vector<std::string>{"User number out of bounds when setting image"}, LoggedMessages());
    EXPECT_EQ(blank, NativeTexture((*GameCenterPlatform::Friends())[0]->get_image()));

    LoggedLines().clear();
    // Tries both edges: 3 is one past the last of three friends, and -1 lies below the first. Both
    // are logged and neither raises.
    GameCenterPlatform::SetFriends(GcUserProfileData{SocialStr("Dee"), SocialStr("f4"), 1, nullptr}, 3);
    GameCenterPlatform::SetUser(GcUserProfileData{SocialStr("Dee"), SocialStr("f4"), 1, nullptr}, -1);
    EXPECT_EQ((std::vector<std::string>{"Index number out of bounds when setting user data",
                                        "Index number out of bounds when setting user data"}),
              LoggedMessages());

    LoggedLines().clear();
    // With a single description, index 1 is one too far. Setting an image there logs a line, while
    // setting the description itself raises, and the raise adds no line to the log.
    GameCenterPlatform::ClearAchievementDescriptions(1);
    GameCenterPlatform::SetAchievementDescriptionImage(image, 1);
    EXPECT_EQ("IndexOutOfRangeException",
              CatchRaise([] {
                  GameCenterPlatform::SetAchievementDescription(
                      GcAchievementDescriptionData{SocialStr("d"), SocialStr("T"), nullptr, SocialStr(""), SocialStr(""), 0, 1}, 1);
              }).className);
    // With no callback stored, and with a null list of achievements, these two return quietly: no
    // text is recorded and no further line is logged.
    GameCenterPlatform::TriggerAchievementDescriptionCallback();
    GameCenterPlatform::AchievementCallbackWrapper(nullptr);
    EXPECT_EQ(std::vector<std::string>{"Achievement description number out of bounds when setting image"},
              LoggedMessages());
    EXPECT_TRUE(TakeTexts().empty());
}

TEST_F(SocialPlatformsApiTest, FriendsArriveInOrderWithTheirPhotosBeforeTheTrigger)
{
    Authenticate();
    RecordBridgeCalls({"ClearFriends", "SetFriends", "SetFriendImage", "TriggerFriendsCallbackWrapper"});
    m_Platform.LoadFriends(nullptr, Callback("OnBool"));
    RunFrames();
    std::vector<std::string> calls = TakeTexts();
    // Nine entries: one clear, three friends, three photos, the trigger and the script callback.
    ASSERT_EQ(9u, calls.size());
    EXPECT_EQ((std::vector<std::string>{"ClearFriends(3)", "SetFriends(0)", "SetFriends(1)", "SetFriends(2)"}),
              std::vector<std::string>(calls.begin(), calls.begin() + 4));
    std::vector<std::string> photos(calls.begin() + 4, calls.begin() + 7);
    // The photos may arrive in any order among themselves, so they are sorted before the
    // comparison. What is fixed is their place, after the last SetFriends and before the trigger.
    std::sort(photos.begin(), photos.end());
    EXPECT_EQ((std::vector<std::string>{"SetFriendImage(0)", "SetFriendImage(1)", "SetFriendImage(2)"}), photos);
    EXPECT_EQ("TriggerFriendsCallbackWrapper", calls[7]);
    // Last because the trigger is recorded before its body, and it is the body that invokes the
    // callback.
    EXPECT_EQ("bool:True", calls[8]);

    Managed::Array<IUserProfile*>* friends = m_Platform.get_localUser()->get_friends();
    ASSERT_EQ(3, friends->m_Length);
    // The array is typed by the interface, but its elements are the platform's own profiles. Index
    // 1 is Bo, the second name in the settings' friends line.
    auto* bo = reinterpret_cast<UserProfile*>((*friends)[1]);
    EXPECT_EQ("f2 - Bo - True - Offline", SocialText(bo->ToString()));
    ASSERT_NE(nullptr, NativeTexture(bo->get_image()));
    EXPECT_EQ(64, NativeTexture(bo->get_image())->GetDataWidth());
}

TEST_F(SocialPlatformsApiTest, DescriptionsAchievementsAndScoresReachTheirCallbacks)
{
    Authenticate();
    m_Platform.LoadAchievementDescriptions(Callback("OnArray"));
    RunFrames();
    EXPECT_EQ(std::vector<std::string>{"array:AchievementDescription[]/2"}, TakeTexts());
    auto* second = reinterpret_cast<AchievementDescription*>(
        static_cast<Managed::Array<AchievementDescription*>*>(g_LastArray)->Elements()[1]);
    // The settings give this entry a title and the hidden flag alone, so both description texts
    // are empty and the points are 0.
    EXPECT_EQ("second - Second run -  -  - 0 - True", SocialText(second->ToString()));

    m_Platform.LoadAchievements(Callback("OnArray"));
    RunFrames();
    EXPECT_EQ(std::vector<std::string>{"array:Achievement[]/1"}, TakeTexts());
    auto* first = static_cast<Managed::Array<Achievement*>*>(g_LastArray)->Elements()[0];
    EXPECT_EQ(50.0, first->get_percentCompleted());
    // This is the settings' date of 1700000000 seconds after the epoch.
    EXPECT_EQ("11/14/2023 22:13:20", first->get_lastReportedDate().ToInvariantString());

    m_Platform.LoadScores(SocialStr("board"), Callback("OnArray"));
    RunFrames();
    EXPECT_EQ(std::vector<std::string>{"array:Score[]/1"}, TakeTexts());
    // The settings hold scores for f1 and for the player, and the one that arrives here is f1's.
    Score* top = static_cast<Managed::Array<Score*>*>(g_LastArray)->Elements()[0];
    // Too large for 32 bits: 5000000000 is 1 * 4294967296 + 705032704, so it comes out right just
    // when both halves are carried over.
    EXPECT_EQ(5000000000LL, top->get_value());
    EXPECT_EQ("f1", SocialText(top->get_userID()));
    EXPECT_EQ(1, top->get_rank());
}

TEST_F(SocialPlatformsApiTest, ALeaderboardLoadFillsTheBoardAndLeavesTheList)
{
    Authenticate();
    Leaderboard* board = Leaderboard::New();
    board->set_id(SocialStr("board"));
    EXPECT_FALSE(m_Platform.GetLoading(reinterpret_cast<ILeaderboard*>(board)));
    m_Platform.LoadScores(reinterpret_cast<ILeaderboard*>(board), Callback("OnBool"));
    m_Platform.LoadScores(reinterpret_cast<ILeaderboard*>(board), Callback("OnBool"));
    // The second load replaced the first: one entry, holding the second request.
    EXPECT_EQ(1, GameCenterPlatform::BoardCount());
    RunFrames();
    // Replacing the entry does not silence the first load: both callbacks are answered.
    EXPECT_EQ((std::vector<std::string>{"bool:True", "bool:True"}), TakeTexts());
    EXPECT_EQ(0, GameCenterPlatform::BoardCount());
    EXPECT_FALSE(m_Platform.GetLoading(reinterpret_cast<ILeaderboard*>(board)));
    // Both scores in the settings reach the board, the player's own among them, which the next
    // check then finds as the local user's score of 42.
    EXPECT_EQ("ID: 'board' Title: 'Distance' Loading: 'False' Range: [1,10] MaxRange: '2' Scores: '2' "
              "UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0",
              SocialText(board->ToString()));
    EXPECT_EQ(42, reinterpret_cast<Score*>(board->get_localUserScore())->get_value());
    // Two loads mean two requests, and both carry the default range of a new board, start 1 and
    // count 10.
    EXPECT_EQ((std::vector<std::string>{"loadScores board 1 10", "loadScores board 1 10"}), m_Service.TakeRequestLog());

    // A user filter takes the players' request: ranks 1 to 10 whatever the board's range.
    board->set_range(Range{5, 3});
    board->set_userScope(UserScope::FriendsOnly);
    // Written straight to the field. One name in the filter is enough to select the players'
    // request.
    board->m_UserIDs = static_cast<Managed::Array<StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 1));
    (*board->m_UserIDs)[0] = SocialStr("f1");
    m_Platform.LoadScores(reinterpret_cast<ILeaderboard*>(board), Callback("OnBool"));
    RunFrames();
    EXPECT_EQ(std::vector<std::string>{"loadScores board 1 10"}, m_Service.TakeRequestLog());

    board->set_range(Range{2, 1});
    // An empty filter counts as no filter, so the board's own range, start 2 and count 1, goes out
    // again.
    board->m_UserIDs = static_cast<Managed::Array<StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 0));
    m_Platform.LoadScores(reinterpret_cast<ILeaderboard*>(board), Callback("OnBool"));
    RunFrames();
    EXPECT_EQ(std::vector<std::string>{"loadScores board 2 1"}, m_Service.TakeRequestLog());

    // The C++ cast checks nothing. The platform looks at the object's real class, so a string
    // passed as a board raises a cast error instead of being read as one.
    const Raised raised = CatchRaise(
        [&] { m_Platform.LoadScores(reinterpret_cast<ILeaderboard*>(SocialStr("not a board")), Callback("OnBool")); });
    EXPECT_EQ("InvalidCastException", raised.className);
}

TEST_F(SocialPlatformsApiTest, ResultsWithoutAnEarlierLocalUserReadStillReachTheirCallbacks)
{
    // Not authenticated: the bridge answers the friends load at once with 0.
    m_Platform.LoadFriends(nullptr, Callback("OnBool"));
    EXPECT_EQ(std::vector<std::string>{"bool:False"}, TakeTexts());
    // The refused load has created the local user on its way, although nothing read it before.
    // PeekLocalUser looks without creating one.
    ASSERT_NE(nullptr, GameCenterPlatform::PeekLocalUser());

    GameCenterPlatform::ResetForTesting();
    m_Platform.Authenticate(nullptr, Callback("OnBool"));
    // Starting the sign-in creates no local user. The answer that arrives during the frames has to
    // create it before filling it in.
    ASSERT_EQ(nullptr, GameCenterPlatform::PeekLocalUser());
    RunFrames();
    EXPECT_EQ(std::vector<std::string>{"bool:True"}, TakeTexts());
    EXPECT_EQ("Runner", SocialText(GameCenterPlatform::PeekLocalUser()->get_userName()));
}

TEST_F(SocialPlatformsApiTest, GcLeaderboardNativesHoldOneRequestAtATime)
{
    Authenticate();
    Leaderboard* board = Leaderboard::New();
    GcLeaderboard* native = GcLeaderboard::New(board);
    // Without a request the native object reports that it is not loading, and disposing of it
    // leaves the pointer null.
    EXPECT_FALSE(native->Loading());
    native->Dispose();
    EXPECT_EQ(nullptr, native->m_InternalLeaderboard);
    // The start and count are both 1, so one score is loaded although the settings hold two. The
    // length checked after the frames depends on this.
    native->Internal_LoadScores(SocialStr("board"), 1, 1, 0, 2);
    void* first = native->m_InternalLeaderboard;
    ASSERT_NE(nullptr, first);
    // Starts a second load while the first is still held. The check asks that a request is there,
    // not that its address differs from the first one's.
    native->Internal_LoadScores(SocialStr("board"), 1, 1, 0, 2);
    EXPECT_NE(nullptr, native->m_InternalLeaderboard);
    RunFrames();
    EXPECT_FALSE(native->Loading());
    EXPECT_EQ(1, board->get_scores()->m_Length);
    native->Dispose();
    EXPECT_EQ(nullptr, native->m_InternalLeaderboard);
    // Disposing drops the request but not the board it was made for. The match is by object, so
    // another new board with the same defaults does not count.
    EXPECT_TRUE(native->Contains(board));
    EXPECT_FALSE(native->Contains(Leaderboard::New()));
}
} // namespace
