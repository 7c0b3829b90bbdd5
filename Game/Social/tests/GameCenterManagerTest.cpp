// The Game Center manager and its wrapper over recorders of the plugin's entry points: what each
// operation sends, the plugin's messages queued as the plugin sends them (player records, friend
// lists, score pages, failures), the one-at-a-time queue with its refresh window and time-out
// at a fixed frame time, the sign-out wipe and the sign-ins a pause change schedules.

#include "Game/Progression/tests/DailyProgressionTestSupport.h"
#include "Game/Services/QuilApp.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/Social/tests/GameCenterTestSupport.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using GcStrings = std::vector<std::string>;

UIKit::ApplicationDelegate* MakeGameCenterGameTestDelegate()
{
    return new UIKit::ApplicationDelegate;
}
// The registration runs as a static initializer, before any test. CreateSharedApplication finds
// the delegate by this text, so the name has to match the one given there.
UIKit::ClassRegistration s_GameCenterGameTestDelegate("GameCenterGameTestDelegate", &MakeGameCenterGameTestDelegate);

// The names of the manager's events land here in the order they were raised. The list is shared by
// the whole program, so SetUp clears it, and a test clears it again where it wants later events
// only.
struct GcHeard
{
    static GcStrings& Events()
    {
        static GcStrings s_Events;
        return s_Events;
    }
};

// The tests drive the manager from both sides. Send plays the plugin and delivers a message to the
// manager, while Taken returns the calls the manager made to the recorded plugin. Frames moves the
// queue on, and GcHeard tells which events the game would have seen.
class GameCenterTest : public DailyProgressionTest
{
protected:
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        // The manager keeps static state, so what an earlier test left is reset before this test's
        // listeners are added.
        cGameCenterManager::ResetForTesting();
        cSocialPlayerManager::s_Instance = nullptr;
        QuilApp::s_Instance = nullptr;
        GcHeard::Events().clear();
        Listen<1>(cGameCenterManager::OnAuthenticatedSuccess, "AuthenticatedSuccess");
        Listen<2>(cGameCenterManager::OnFirstEverAuthenticatedSuccess, "FirstEverAuthenticatedSuccess");
        Listen<3>(cGameCenterManager::OnGetFriendsSuccess, "GetFriendsSuccess");
        Listen<4>(cGameCenterManager::OnGetPlayerDataSuccess, "GetPlayerDataSuccess");
        Listen<5>(cGameCenterManager::OnGetScoreSuccess, "GetScoreSuccess");
        Listen<6>(cGameCenterManager::OnGetScoreFailed, "GetScoreFailed");
        Listen<7>(cGameCenterManager::OnAuthenticatedFailed, "AuthenticatedFailed");
        Listen<8>(cGameCenterManager::OnAchievementsResetSuccess, "AchievementsResetSuccess");
    }
    void TearDown() override
    {
        cGameCenterManager::ResetForTesting();
        cSocialPlayerManager::s_Instance = nullptr;
        QuilApp::s_Instance = nullptr;
        DailyProgressionTest::TearDown();
    }

    // Each Id makes its own instance of this function with its own s_Name, which lets a handler
    // without captures know its event. Two events with one Id would share the name, and both would
    // report the one given last.
    template <int Id>
    static void Listen(cStaticEvent<>& event, const char* name)
    {
        static const char* s_Name = nullptr;
        s_Name = name;
        event.Add(nullptr, [](Managed::ObjectHeader*) { GcHeard::Events().push_back(s_Name); });
    }

    // The manager on "GameCenterManager", woken; a social manager with me; the app plugin online.
    cGameCenterManager* UseManager(bool online = true)
    {
        // The social manager and the app are in place before the Game Center manager is made,
        // because making it also wakes it.
        m_Social = New<cSocialPlayerManager>();
        cSocialPlayerManager::s_Instance = m_Social;
        m_Social->AddLeaderboardMode(S("Main"), false, 1);
        m_Social->AddLeaderboardMode(S("Weekly"), true, 5);
        m_Me = cSocialPlayer::New(SOCIAL_SELF, S("Me"), S("Me"), S("Me"), nullptr);
        m_Social->AddPlayer(m_Me);
        m_Social->m_Me = m_Me;
        m_Social->m_EncryptAssociatedIDs = false;
        m_App = New<QuilApp>();
        m_App->m_OnlineStatus = online ? ONLINE_STATUS_WIFI : ONLINE_STATUS_NONE;
        QuilApp::s_Instance = m_App;
        // The object's name is also the address of the plugin's messages, so it has to be the one
        // Send uses.
        m_Manager = Make<cGameCenterManager>("GameCenterManager");
        return m_Manager;
    }

    // The sample's three definitions.
    void AddSampleDefinitions()
    {
        // The two "Main" boards share a mode and differ in their collection, so one mode can be
        // filled by a friends page and by a global page. The order of adding matters too, as the
        // queue follows it.
        m_Manager->AddLeaderboard(S("orvex.runner.main"), S("Main"), COLLECTION_FRIENDS_ONLY, SCORE_ALL_TIME);
        m_Manager->AddLeaderboard(S("orvex.runner.main.global"), S("Main"), COLLECTION_GLOBAL, SCORE_ALL_TIME);
        m_Manager->AddLeaderboard(S("orvex.runner.weekly"), S("Weekly"), COLLECTION_FRIENDS_ONLY, SCOPE_THIS_WEEK);
    }

    // This also finds the global board, although the friends collection is passed: the wrapper
    // test gets "orvex.runner.main.global" through it.
    cGameCenterLeaderboard* Definition(const char* name)
    {
        return m_Manager->GetLeaderboardWithName(S(name), false, COLLECTION_FRIENDS_ONLY);
    }

    // A null list gives no names, the same as an empty one.
    static GcStrings Names(Managed::List<cGameCenterLeaderboard*>* list)
    {
        GcStrings names;
        // ListElementAddress gives the address of the slot, not the element, so the pointer has to
        // be read out of it first.
        for (int i = 0; list != nullptr && i < list->m_Size; ++i)
            names.push_back(T((*static_cast<cGameCenterLeaderboard**>(Managed::ListElementAddress(list, i)))->m_Name));
        return names;
    }

    // Reading also empties the record, so each check covers just the calls since the one before. A
    // bare Taken() drops calls that a test does not want to compare.
    static GcStrings Taken()
    {
        GcStrings calls = GameCenterTests::Calls();
        GameCenterTests::Calls().clear();
        return calls;
    }

    // The plugin's message, delivered as the frame delivers it.
    static void Send(const char* method, const std::string& text)
    {
        // The message waits in the queue until it is delivered, so both steps are done here and
        // the manager has handled it when Send returns.
        NativeMessageQueue::Enqueue("GameCenterManager", method, text.c_str());
        DeliverNativeMessages();
    }

    // Frames of the manager's own Update at the fixture's fixed frame time.
    void Frames(int count)
    {
        // Update is called directly, so Start and the scheduled calls do not run. Tests that use
        // Frames without Step therefore see no "_AuthGameCenter" among the calls.
        for (int i = 0; i < count; ++i)
            m_Manager->Update();
    }
    static float FrameTime() { return OrvexEngine::Time::get_deltaTime(); }
    // The division is cut to a whole number and one frame is added, so the frames reach past the
    // given time. At 0.25 s a frame, 1 s gives 5 frames, or 1.25 s.
    int FramesFor(float seconds) const { return static_cast<int>(seconds / FrameTime()) + 1; }

    // The default -999 tells a key that was never written from a stored 0 or 1.
    static int Pref(const char* key) { return OrvexEngine::PlayerPrefs::GetInt(S(key), -999); }

    cSocialPlayer* Native(const char* id) { return m_Social->GetSocialPlayerWithID(S(id), SOCIAL_NATIVE); }
    // Players of a global page are kept in a list of their own, so the search has to be pointed at
    // that list.
    cSocialPlayer* Global(const char* id) { return m_Social->GetSocialPlayerWithID(S(id), false, m_Social->m_GlobalSocialPlayers); }
    static cSocialPlayerScores* Slot(cSocialPlayer* player, const char* board)
    {
        // The first score entry of the board is read without a check, so the player needs at least
        // one there.
        return *static_cast<cSocialPlayerScores**>(Managed::ListElementAddress(player->GetScores(S(board)), 0));
    }

    // As a member, the recorder is in place before SetUp runs and stays until after TearDown, so
    // calls made while the manager is set up or reset are caught too.
    GameCenterTests::ScopedRecordingGameCenter m_Plugin{true};
    cSocialPlayerManager* m_Social = nullptr;
    cSocialPlayer* m_Me = nullptr;
    QuilApp* m_App = nullptr;
    cGameCenterManager* m_Manager = nullptr;
};

// ---- the wrapper ----

TEST_F(GameCenterTest, WrapperSendsThePlainFormsThePluginTakes)
{
    UseManager();
    AddSampleDefinitions();
    cGameCenterWrapper* wrapper = cGameCenterManager::m_Wrapper;
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->m_GameCenterManager, m_Manager);

    // A batch is sent as two lists joined by commas, the names and the values in the same order:
    // "a,b" and "100,12.5".
    Managed::DictionaryObject* progress = Managed::DictionaryNew();
    const double full = 100.0, part = 12.5;
    Managed::DictionarySet(progress, S("a"), Managed::Box(Managed::Corlib().m_Double, &full));
    Managed::DictionarySet(progress, S("b"), Managed::Box(Managed::Corlib().m_Double, &part));
    m_Manager->SubmitAchievements(progress, true);
    m_Manager->SubmitAchievement(S("c"), 33.5, false);
    wrapper->GetGameCenterScores(Definition("orvex.runner.main.global"), 1, 10);
    // No board or mode has this name, so the score goes out with an empty board name. That is why
    // the expected call has two spaces before the 5.
    m_Manager->SubmitScore(S("nowhere"), 5, 0);
    // "Weekly" is a mode, and the call carries the identifier of its board. The next line gives
    // the identifier itself, which works as well. The last argument, 3, does not appear in the
    // call.
    m_Manager->SubmitScore(S("Weekly"), 7, 3);
    m_Manager->SubmitScore(S("orvex.runner.main"), 9, 0);

    auto* ids = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 2));
    (*ids)[0] = S("p1");
    (*ids)[1] = S("p2");
    // Three ways to name the receivers: an array joined by commas, a single player, and none at
    // all, which asks for the friends picker instead.
    wrapper->CreateLeaderboardChallenge(S("orvex.runner.main"), S("Beat me"), ids);
    wrapper->CreateLeaderboardChallenge(S("orvex.runner.main"), S("Beat me"), S("p3"));
    wrapper->CreateLeaderboardChallenge(S("orvex.runner.main"), S("Beat me"));
    // An empty array is not the same as no array. It keeps the plain call with an empty list,
    // hence the trailing space in the expected text, while the form without an array opens the
    // picker.
    wrapper->CreateAchievementChallenge(S("a"), S("Try"),
                                        static_cast<Managed::Array<Managed::StringObject*>*>(
                                            Managed::ArrayNew(Managed::Corlib().m_String, 0)));
    wrapper->CreateAchievementChallenge(S("a"), S("Try"));
    m_Manager->ShowLeaderboard(nullptr);
    m_Manager->ShowLeaderboard(S("orvex.runner.weekly"));
    m_Manager->ShowAchievements();
    m_Manager->ResetAchievements();
    // Player identifiers are separated by a bar here, not by a comma as in the challenges.
    wrapper->GetGameCenterMultiplePlayerDetails(S("p1|p2"));

    EXPECT_EQ(Taken(), (GcStrings{
                           "_SubmitAchievementsBatch a,b 100,12.5 true",
                           "_SubmitAchievement c 33.5 false",
                           "_GetGameCenterScores orvex.runner.main.global 2 1 1 10",
                           "_SubmitGameCenterScore  5",
                           "_SubmitGameCenterScore orvex.runner.weekly 7",
                           "_SubmitGameCenterScore orvex.runner.main 9",
                           "_CreateLeaderboardChallenge orvex.runner.main Beat me p1,p2",
                           "_CreateLeaderboardChallenge orvex.runner.main Beat me p3",
                           "_CreateLeaderboardChallengeWithFriendsPicker orvex.runner.main Beat me",
                           "_CreateAchievementChallenge a Try ",
                           "_CreateAchievementChallengeWithFriendsPicker a Try",
                           "_ShowLeaderboard <null>",
                           "_ShowLeaderboard orvex.runner.weekly",
                           "_ShowAchievements",
                           "_ResetAchievements",
                           "_GetGameCenterMultiplePlayerDetails p1|p2",
                       }));
}

TEST_F(GameCenterTest, BothGameCenterAddressesOpen)
{
    // The opened addresses are recorded by the shared application, so it has to exist before the
    // manager opens one. It is destroyed at the end so that later tests start without it.
    ASSERT_NE(UIKit::CreateSharedApplication("GameCenterGameTestDelegate"), nullptr);
    UseManager();
    m_App->m_iOS_AppID = S("123456789");
    m_Manager->LaunchGameCenter_Account();
    m_Manager->OpenGameCenterScreen();
    Send("onCreateChallengeFailed", ""); // no friend with a lower score: the game's page
    // The account page needs no app id. The other two are the game's own page, opened once
    // directly and once because the challenge failed.
    EXPECT_EQ(UIKit::Application::Shared()->OpenedURLs(),
              (GcStrings{"gamecenter:/me/account", "gamecenter:id:123456789", "gamecenter:id:123456789"}));
    UIKit::DestroySharedApplication();
}

// ---- sign-in, friends and players ----

TEST_F(GameCenterTest, SignInRegistersMeFriendsAndQueuesEveryDefinition)
{
    UseManager();
    AddSampleDefinitions();
    Step(); // Start schedules the sign-in, which runs at once
    // The key is 0 once the sign-in has been asked for and becomes 1 when it succeeds. That stored
    // value decides whether the first-ever event is raised.
    EXPECT_EQ(Pref(cGameCenterManager::kGCFirstTimeKey), 0);
    EXPECT_EQ(Taken(), (GcStrings{"_AuthGameCenter"}));

    // A player record has four fields split by commas: the identifier, the name, a flag and a last
    // one that is empty here. The closing comma belongs to the record.
    Send("onAuthenticationSuccess", "G:me,Ada,FALSE,");
    EXPECT_EQ(GcHeard::Events(), (GcStrings{"FirstEverAuthenticatedSuccess", "AuthenticatedSuccess"}));
    EXPECT_EQ(Pref(cGameCenterManager::kGCFirstTimeKey), 1);
    EXPECT_EQ(T(m_Me->GetFirstName(SOCIAL_NATIVE)), "Ada");
    EXPECT_EQ(Taken(), (GcStrings{"_GetGameCenterFriends"}));
    // Signing in queues the boards in the order they were added, and nothing is requested until an
    // Update runs.
    EXPECT_EQ(Names(m_Manager->m_LeaderboardQueue),
              (GcStrings{"orvex.runner.main", "orvex.runner.main.global", "orvex.runner.weekly"}));

    Send("onGetFriendsSuccess", "");
    EXPECT_TRUE(Taken().empty()) << "an empty list asks nothing";
    Send("onGetFriendsSuccess", "G:1|G:2");
    EXPECT_EQ(Taken(), (GcStrings{"_GetGameCenterMultiplePlayerDetails G:1|G:2"}));
    Send("onGetPlayerDataSuccess", "G:1,Bob,FALSE,");
    Send("onGetPlayerDataSuccess", "G:2,Cy,FALSE,");
    ASSERT_NE(Native("G:1"), nullptr);
    EXPECT_EQ(T(Native("G:2")->GetFirstName(SOCIAL_NATIVE)), "Cy");
    // Three identifiers: my own, G:1 and G:2.
    EXPECT_EQ(m_Manager->m_Players->m_Size, 3);

    // a second sign-in on this device is not the first
    GcHeard::Events().clear();
    Send("onAuthenticationSuccess", "G:me,Ada,FALSE,");
    EXPECT_EQ(GcHeard::Events(), (GcStrings{"AuthenticatedSuccess"}));
    EXPECT_EQ(m_Manager->m_Players->m_Size, 3) << "identifiers are not repeated";
}

// A name the plugin did not clean would shift the fields: such records are refused whole.
TEST_F(GameCenterTest, PlayerRecordsOfAnotherShapeAreRefused)
{
    UseManager();
    const struct
    {
        // A record needs exactly four fields. Two of these have five, one has three because its
        // closing comma is missing, and one is empty. The method is kept with the text because the
        // log line names it.
        const char* method;
        const char* text;
    } cases[] = {
        {"onAuthenticationSuccess", "G:me,Ada,Lovelace,FALSE,"},
        {"onAuthenticationSuccess", "G:me,Ada,FALSE"},
        {"onAuthenticationSuccess", ""},
        {"onGetPlayerDataSuccess", "G:1,Bob|Jr,FALSE,,"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The log is emptied for each case, so the expected line cannot come from the case before.
        Lines().clear();
        Send(c.method, c.text);
        EXPECT_TRUE(GcHeard::Events().empty());
        EXPECT_TRUE(Logged(std::string("cGameCenterManager.") + c.method + ": refused a player record"));
    }
    EXPECT_EQ(m_Manager->m_Players->m_Size, 0);
    EXPECT_TRUE(Taken().empty());
    EXPECT_EQ(Native("G:1"), nullptr);

    // a sign-in without a player identifier registers nobody, quietly
    Lines().clear();
    // This record has its four fields, so it is not refused as misshapen and nothing is logged.
    // With an empty identifier there is nobody to register, and no success event is raised either.
    Send("onAuthenticationSuccess", ",,FALSE,");
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(GcHeard::Events().empty());
    EXPECT_EQ(m_Manager->m_Players->m_Size, 0);
    EXPECT_FALSE(m_Me->IsConnectedToSocialService(SOCIAL_NATIVE));
}

// ---- score pages ----

TEST_F(GameCenterTest, GlobalPageAddsGlobalPlayersAndMyRank)
{
    UseManager();
    AddSampleDefinitions();
    Send("onAuthenticationSuccess", "G:me,Ada,FALSE,"); // queues every definition
    GcHeard::Events().clear();
    Frames(1); // friends "main" first
    // The header has four fields: the board, the time scope, the collection and my rank. Nothing
    // follows the closing comma, so the page has no players, and it still counts as an answer.
    Send("onGetScoresSuccess", "orvex.runner.main,2,0,1,");
    EXPECT_EQ(GcHeard::Events(), (GcStrings{"GetScoreSuccess"})) << "a header-only page is loaded";
    // Drops the friends request of the sign-in and the first board's request, which this test does
    // not compare.
    Taken();
    Frames(1);
    // After the board come the scope, the collection and the range. The scope is 2 for all time
    // and 1 for this week, the collection is 1 for global and 0 for friends, and a global page
    // asks for places 1 to 10 where a friends page asks for 1 to 20.
    EXPECT_EQ(Taken(), (GcStrings{"_GetGameCenterScores orvex.runner.main.global 2 1 1 10"}));
    EXPECT_EQ(m_Manager->m_LeaderboardStatus, STATE_REQUESTING_GLOBAL);

    // After the header each player takes five fields: identifier, name, score, rank and an
    // additional number. Here p1 is Ann with 500 points on rank 1, and my own rank is 17.
    Send("onGetScoresSuccess", "orvex.runner.main.global,2,1,17,p1,Ann,500,1,0");
    cSocialPlayer* ann = Global("p1");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(T(ann->GetFirstName(SOCIAL_NATIVE)), "Ann");
    EXPECT_EQ(ann->GetScore(S("Main"), 0), 500);
    EXPECT_EQ(Slot(ann, "Main")->m_NativeRank, 1);
    EXPECT_EQ(Slot(ann, "Main")->m_AdditionalData, 0);
    EXPECT_EQ(m_Social->m_MyGlobalNativeRank, 17);
    EXPECT_EQ(m_Manager->m_LeaderboardStatus, STATE_IDLE);
    EXPECT_EQ(Names(m_Manager->m_LeaderboardsLoaded), (GcStrings{"orvex.runner.main", "orvex.runner.main.global"}));
    // The answered boards have left the queue, and the last one waits for a further Update.
    EXPECT_EQ(Names(m_Manager->m_LeaderboardQueue), (GcStrings{"orvex.runner.weekly"}));
}

TEST_F(GameCenterTest, FriendsPageScoresOnlyRegisteredPlayers)
{
    UseManager();
    AddSampleDefinitions();
    // Only G:1 is made known. A friends page adds scores to players who are already registered and
    // creates no new ones, unlike a global page.
    Send("onGetPlayerDataSuccess", "G:1,Bob,FALSE,");
    m_Manager->GetLeaderboardScoreWithName(S("Weekly"));
    Frames(1);
    EXPECT_EQ(Taken(), (GcStrings{"_GetGameCenterScores orvex.runner.weekly 1 0 1 20"}));
    // The unknown G:9 comes first, so the test also shows that skipping a record does not lose the
    // place of the next one: Bob's 400, rank 2 and number 7 are still read from the right fields.
    Send("onGetScoresSuccess", "orvex.runner.weekly,1,0,3,G:9,Zed,900,1,0,G:1,Bob,400,2,7");
    EXPECT_EQ(Native("G:9"), nullptr) << "not registered: skipped";
    EXPECT_EQ(Native("G:1")->GetScore(S("Weekly"), 0), 400);
    EXPECT_EQ(Slot(Native("G:1"), "Weekly")->m_AdditionalData, 7);
    EXPECT_EQ(Slot(Native("G:1"), "Weekly")->m_NativeRank, 2);
    // The page gives my rank as 3, but that is a rank among friends, so the global rank keeps its
    // starting value of 1.
    EXPECT_EQ(m_Social->m_MyGlobalNativeRank, 1) << "a friends page leaves the global rank";
    EXPECT_EQ(Names(m_Manager->m_LeaderboardsLoaded), (GcStrings{"orvex.runner.weekly"}));
}

TEST_F(GameCenterTest, MalformedPagesAreRefusedAndWaitForTheTimeOut)
{
    UseManager();
    AddSampleDefinitions();
    Send("onAuthenticationSuccess", "G:me,Ada,FALSE,");
    GcHeard::Events().clear();
    // Each page breaks one rule: the number of fields, the form of a number, its range, or the
    // name of the board. A page is checked as a whole, so the valid p1 in some of them is not
    // added either.
    const char* const pages[] = {
        "orvex.runner.main.global,2,1,17,p1,Ann,500,1,0,extra", // 4 + 5k + 1 fields
        "orvex.runner.main.global,2,1,17,p1,Ann,12a,1,0",       // not a number
        "orvex.runner.main.global,2,1,17,p1,Ann,500,1,4294967296", // past 32 bits
        "orvex.runner.main.global,2,1,1 7",
        "orvex.runner.main.global,2,1",
        "unknown.board,2,1,17,p1,Ann,500,1,0",
    };
    m_Manager->GetLeaderboardScoreWithName(S("orvex.runner.main.global"));
    for (const char* page : pages)
    {
        SCOPED_TRACE(page);
        // No Update runs in this test, so the open request is set by hand. Setting it again for
        // each page keeps the cases independent of each other.
        m_Manager->m_LeaderboardStatus = STATE_REQUESTING_GLOBAL;
        Lines().clear();
        Send("onGetScoresSuccess", page);
        EXPECT_TRUE(GcHeard::Events().empty());
        EXPECT_TRUE(Logged("cGameCenterManager.onGetScoresSuccess: refused a score page"));
        EXPECT_EQ(m_Manager->m_LeaderboardStatus, STATE_REQUESTING_GLOBAL) << "the request stays open";
    }
    EXPECT_EQ(Global("p1"), nullptr);
    // The rank 17 in the refused headers was not taken over.
    EXPECT_EQ(m_Social->m_MyGlobalNativeRank, 1);
    EXPECT_EQ(m_Manager->m_LeaderboardsLoaded->m_Size, 0);
}

// ---- the queue at a fixed frame time ----

TEST_F(GameCenterTest, RefreshWindowKeepsALoadedBoardOutUntilItHasPassed)
{
    UseManager();
    AddSampleDefinitions();
    m_Manager->GetLeaderboardScoreWithName(S("orvex.runner.main"));
    Frames(1);
    Send("onGetScoresSuccess", "orvex.runner.main,2,0,1,");
    EXPECT_EQ(Definition("orvex.runner.main")->m_TimesRefreshed, 1);

    // The window ends only after more than 120 s. At exactly 120 s the loaded board is left out,
    // and one second later it is queued again.
    DailyProgressionTests::NowSeconds() += 120;
    m_Manager->GetAllLeaderboardScores();
    EXPECT_EQ(Names(m_Manager->m_LeaderboardQueue), (GcStrings{"orvex.runner.main.global", "orvex.runner.weekly"}))
        << "120 s is not more than the window";
    DailyProgressionTests::NowSeconds() += 1;
    m_Manager->GetAllLeaderboardScores();
    // The loaded board joins at the end, and the two that were still waiting are not added a
    // second time.
    EXPECT_EQ(Names(m_Manager->m_LeaderboardQueue),
              (GcStrings{"orvex.runner.main.global", "orvex.runner.weekly", "orvex.runner.main"}));

    // a reload goes straight in, even twice
    m_Manager->ClearLoadedLeaderboard(S("Weekly"), true);
    // A reload skips both checks that GetAllLeaderboardScores makes, the window and the search for
    // a board already waiting, so "Weekly" is queued once for each call.
    m_Manager->ClearLoadedLeaderboard(S("Weekly"), true);
    EXPECT_EQ(Names(m_Manager->m_LeaderboardQueue),
              (GcStrings{"orvex.runner.main.global", "orvex.runner.weekly", "orvex.runner.main", "orvex.runner.weekly",
                         "orvex.runner.weekly"}));
}

TEST_F(GameCenterTest, UnansweredRequestIsAskedAgainAfterTheTimeOut)
{
    UseManager();
    AddSampleDefinitions();
    m_Manager->GetLeaderboardScoreWithName(S("orvex.runner.weekly"));
    Frames(1);
    // Taking the first request empties the record, so the loop below ends at the second one.
    EXPECT_EQ(Taken().size(), 1u);
    // FramesFor divides by the frame time, and with a frame time of 0 the time-out would never
    // come.
    ASSERT_GT(FrameTime(), 0.0f);
    int frames = 0;
    // One frame at a time, to find the exact frame of the repeat. The limit of 60 s, twice the
    // time-out, ends the loop if no repeat comes.
    while (Taken().empty() && frames < FramesFor(60.0f))
    {
        Frames(1);
        ++frames;
    }
    // asked again in the first frame after 30 s without an answer
    EXPECT_GT(frames * FrameTime(), 30.0f - FrameTime());
    // The allowance of two frames covers the frame in which the time-out is noticed and rounding
    // in the summed frame times.
    EXPECT_LE(frames * FrameTime(), 30.0f + 2 * FrameTime());
    EXPECT_EQ(T(m_Manager->m_RequestedLeaderboard->m_Name), "orvex.runner.weekly");
}

TEST_F(GameCenterTest, OfflineOrSignedOutTheQueueWaits)
{
    UseManager(false);
    AddSampleDefinitions();
    // Asking while offline still fills the queue. The boards are kept and the first is requested
    // once both conditions hold.
    m_Manager->GetAllLeaderboardScores();
    Frames(10);
    EXPECT_TRUE(Taken().empty()) << "offline";
    // A mobile connection counts as online too, so from here on only the missing sign-in holds the
    // queue back.
    m_App->m_OnlineStatus = ONLINE_STATUS_3G;
    GameCenterTests::SignedIn() = false;
    Frames(1);
    EXPECT_TRUE(Taken().empty()) << "signed out";
    GameCenterTests::SignedIn() = true;
    Frames(1);
    // Just one request goes out although three boards wait, because the next has to wait for an
    // answer.
    EXPECT_EQ(Taken(), (GcStrings{"_GetGameCenterScores orvex.runner.main 2 0 1 20"}));
}

TEST_F(GameCenterTest, EmptyFailureWaitsWhileTheNextBoardIsServed)
{
    UseManager();
    AddSampleDefinitions();
    m_Manager->GetAllLeaderboardScores();
    Frames(1);
    Taken();
    // An empty text names no board, so the failure belongs to the request that is open, here
    // "orvex.runner.main".
    Send("onGetScoresFailed", "");
    EXPECT_EQ(GcHeard::Events(), (GcStrings{"GetScoreFailed"}));
    Frames(1);
    EXPECT_EQ(Taken(), (GcStrings{"_GetGameCenterScores orvex.runner.main.global 2 1 1 10"}))
        << "the failed board waits; the next is asked";
    Send("onGetScoresSuccess", "orvex.runner.main.global,2,1,4,");
    Frames(1);
    EXPECT_EQ(Taken(), (GcStrings{"_GetGameCenterScores orvex.runner.weekly 1 0 1 20"}));
    Send("onGetScoresSuccess", "orvex.runner.weekly,1,0,4,");
    // Counting the two frames above, FramesFor(30) - 3 frames have passed since the failure, which
    // is less than 30 s. The six further frames below make it FramesFor(30) + 3, just past that
    // time.
    Frames(FramesFor(30.0f) - 5);
    EXPECT_TRUE(Taken().empty()) << "not asked again before 30 s";
    Frames(6);
    EXPECT_EQ(Taken(), (GcStrings{"_GetGameCenterScores orvex.runner.main 2 0 1 20"}));

    // no scores: a friends board of that name is loaded
    Send("onGetScoresFailed", "orvex.runner.main");
    // A failure that names its board is a final answer: the board leaves the queue instead of
    // waiting for another try.
    EXPECT_EQ(Names(m_Manager->m_LeaderboardQueue), GcStrings{});
}

TEST_F(GameCenterTest, SignOutIsNoticedWithinFiveSecondsAndWipesGameCenterData)
{
    UseManager();
    AddSampleDefinitions();
    Send("onAuthenticationSuccess", "G:me,Ada,FALSE,");
    Send("onGetFriendsSuccess", "G:1");
    Send("onGetPlayerDataSuccess", "G:1,Bob,FALSE,");
    // This counts "orvex.runner.main" as loaded, so the wipe below has a loaded board to remove as
    // well as players and a queue.
    Send("onGetScoresFailed", "orvex.runner.main");
    // Four seconds stay below the interval of the sign-in check, and the frames after the sign-out
    // carry the total past 5 s.
    Frames(FramesFor(4.0f));
    ASSERT_NE(Native("G:1"), nullptr) << "signed in: kept";
    ASSERT_NE(Native("G:1"), nullptr);
    GameCenterTests::SignedIn() = false;
    Frames(FramesFor(1.0f) + 1); // the check comes 5 s after the last
    EXPECT_EQ(Native("G:1"), nullptr);
    // My own player stays, but the link to Game Center is taken from it.
    EXPECT_FALSE(m_Me->IsConnectedToSocialService(SOCIAL_NATIVE));
    EXPECT_EQ(m_Manager->m_Players->m_Size, 0);
    EXPECT_EQ(m_Manager->m_LeaderboardsLoaded->m_Size, 0);
    EXPECT_EQ(m_Manager->m_LeaderboardQueue->m_Size, 0);
}

TEST_F(GameCenterTest, PauseChangesWhileSignedOutScheduleSignIns)
{
    UseManager();
    Step(); // Start's own sign-in
    ASSERT_EQ(Taken(), (GcStrings{"_AuthGameCenter"}));
    // The delay before a scheduled sign-in is set to 1 s, so that the FramesFor(1.0f) + 1 steps
    // below are enough to reach it.
    m_Manager->m_TimeTillAuthenticate = 1.0f;
    m_Manager->OnApplicationPause(true);
    // Step is used here instead of Frames because the sign-in is a scheduled call, which the
    // manager's Update alone does not run.
    Step(FramesFor(1.0f) + 1);
    EXPECT_TRUE(Taken().empty()) << "signed in: nothing";
    GameCenterTests::SignedIn() = false;
    m_Manager->OnApplicationPause(true);
    m_Manager->OnApplicationPause(false);
    Step(FramesFor(1.0f) + 1);
    // Going to the background and coming back each schedule a sign-in, so there are two calls, not
    // one.
    EXPECT_EQ(Taken(), (GcStrings{"_AuthGameCenter", "_AuthGameCenter"}));
    // With this switched off, a pause change schedules nothing, even while signed out.
    m_Manager->m_AuthenticateOnReturningFromBackground = false;
    m_Manager->OnApplicationPause(true);
    Step(FramesFor(1.0f) + 1);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(GameCenterTest, ASecondManagerRemovesItself)
{
    UseManager();
    // The second manager is woken while the first holds the instance, so it gives way and the
    // first stays in use.
    auto* second = Make<cGameCenterManager>("GameCenterManager 2");
    EXPECT_EQ(cGameCenterManager::GetInstance(), m_Manager);
    // The removal takes effect with a frame, so one has to pass before it can be checked.
    Step();
    // The plain pointer does not turn null when the object is removed. Ref asks whether the object
    // still exists.
    EXPECT_FALSE(OrvexEngine::Ref<cGameCenterManager>(second));
}
} // namespace
