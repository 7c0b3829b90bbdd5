// The social players and their manager: score slots, accounts from service records, merges after
// a download, sorting, weekly processing and its marker, the export of ids, the manager's start
// in a scene, and my scores' sync with the friends-score database. The clock and the user
// defaults are the daily-progression fixture's.

#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/tests/DailyProgressionTestSupport.h"
#include "Game/Social/GameCenterManager.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Platform/SocialNetworkKit/Json.h"
#include "Game/Social/tests/GameCenterTestSupport.h"
#include "Game/Social/SimplerAES.h"
#include "Game/Social/SocialPlayerManager.h"

#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Texture2DImageFileInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// The weekly tests set last processed weeks relative to this one. 98, for example, is two weeks
// behind and makes a history move two places.
constexpr int kSocialTestWeek = 100;
// An hour into tournament week 100.
constexpr int64_t kSocialTestNow = cQVDatabaseController::kTournamentWeekStart + int64_t(kSocialTestWeek) * 604800 + 3600;
// The marker's time is kept in whole minutes, and this is the value expected wherever a marker is
// written under the fixture's clock. The division is done in 64 bits before the cast to int.
constexpr int kSocialTestMinute = static_cast<int>(kSocialTestNow / 60);

// The list stores pointers, so the element address is a pointer to a pointer and is read once
// more. The board must be one the player carries, because GetScores answers null for others, and
// the index must lie inside the list.
cSocialPlayerScores* SocialTestSlot(const cSocialPlayer* player, const char* board, int index)
{
    Managed::List<cSocialPlayerScores*>* scores = player->GetScores(Managed::StringNew(board));
    return *static_cast<cSocialPlayerScores**>(Managed::ListElementAddress(scores, index));
}

class SocialPlayerManagerTest : public DailyProgressionTest
{
protected:
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        // The clock is set after the base SetUp and stays fixed, so week and minute values can be
        // compared exactly.
        DailyProgressionTests::NowSeconds() = kSocialTestNow;
        RegisterTextureInternalCalls();
        RegisterTexture2DImageFileInternalCalls();
        ResetSocialStatics();
    }
    void TearDown() override
    {
        // The singletons are static and would go on pointing at this test's objects. They are
        // cleared here before the base fixture takes its own part down, and in SetUp too, in case
        // a test outside this fixture left one set.
        ResetSocialStatics();
        Facebook::FB::ResetForTesting("");
        DailyProgressionTest::TearDown();
    }
    static void ResetSocialStatics()
    {
        cSocialPlayerManager::s_Instance = nullptr;
        cFacebookManager::s_Instance = nullptr;
        cGameCenterManager::s_Instance = nullptr;
        cQVDatabaseController::s_Instance = nullptr;
        Quillon::SimplerAES::ResetConfiguration();
    }

    // A manager (not in a scene) with the sample's two modes and me, registered.
    cSocialPlayerManager* UseManager()
    {
        // The order matters. A player builds its score tables from the modes of the registered
        // manager, so the instance and both modes have to be in place before cSocialPlayer::New. A
        // mode added later is carried by players made after it, not by me. Being in the list and
        // being m_Me are two separate facts, so both are set.
        m_Social = New<cSocialPlayerManager>();
        cSocialPlayerManager::s_Instance = m_Social;
        m_Social->AddLeaderboardMode(S("Main"), false, 1);
        m_Social->AddLeaderboardMode(S("Weekly"), true, 5);
        m_Me = cSocialPlayer::New(SOCIAL_SELF, S("Me"), S("Me"), S("Me"), nullptr);
        m_Social->AddPlayer(m_Me);
        m_Social->m_Me = m_Me;
        // With encryption off the exported ids stay readable, so tests can compare them as plain
        // text. The encryption cases switch it on or pass their own flag.
        m_Social->m_EncryptAssociatedIDs = false;
        return m_Social;
    }
    cQVDatabaseController* UseDatabase()
    {
        auto* database = Make<cQVDatabaseController>("Database");
        cQVDatabaseController::s_Instance = database;
        return database;
    }
    // The player is built directly and appended, past AddSocialPlayer: there is no installed check
    // and no joining by id. Two friends may thus share an id. UseManager has to run first, as
    // m_Social is null until then.
    cSocialPlayer* Friend(eSocialType service, const char* id, const char* name)
    {
        cSocialPlayer* player = cSocialPlayer::New(service, S(id), S(name), S(name), nullptr);
        m_Social->AddPlayer(player);
        return player;
    }
    static Managed::DictionaryObject* Record(const std::map<std::string, std::string>& entries)
    {
        // Just the listed entries go in, so a key left out of the map is really absent from the
        // record. The tests of missing keys depend on that, since an absent key and an empty value
        // are treated differently.
        Managed::DictionaryObject* record = Managed::DictionaryNew();
        for (const auto& [key, value] : entries)
            Managed::DictionarySet(record, S(key.c_str()), S(value.c_str()));
        return record;
    }
    // The default of -999 is none of the values these tests expect. A marker that was never
    // written therefore cannot pass for -1 (no new score) or 0 (processing ran).
    static int Pref(const char* key) { return OrvexEngine::PlayerPrefs::GetInt(S(key), -999); }
    // This turns a raised managed exception into its message, so that it can be compared like a
    // value. Exceptions of other types pass through and fail the test. The text for a call that
    // raised nothing doubles as the value to compare against when just the raising matters.
    static std::string RaisedMessage(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const Managed::ManagedException& raised)
        {
            return T(raised.Get()->m_Message);
        }
        return "<nothing raised>";
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < m_Social->GetNumberOfSocialPlayers(); ++i)
        {
            cSocialPlayer* player = m_Social->GetPlayerAtIndex(i);
            eSocialType services[kSocialTypeCount];
            const int count = player->GetSocialServices(services);
            // The name is taken from the last service the player reports, so it works for me
            // (SOCIAL_SELF) as well as for friends of either service. The player must have at
            // least one account, or the index would be -1.
            names.push_back(T(player->GetFirstName(services[count - 1])));
        }
        return names;
    }
    // A PNG of that size, one flat colour.
    static std::string PngBase64(int size)
    {
        // The result has the form of a Game Center record's avatar field: PNG bytes as Base64
        // text. Making and encoding a texture uses the texture calls that SetUp registers.
        OrvexEngine::Texture2D* texture = OrvexEngine::Texture2D::New(size, size);
        return T(Managed::Convert::ToBase64String(texture->EncodeToPNG()));
    }

    cSocialPlayerManager* m_Social = nullptr;
    cSocialPlayer* m_Me = nullptr;
};

// ---- score slots ----

struct SetScoreCase
{
    const char* name;
    const char* board;
    int historyIndex;
    bool onFriend;      // a friend's slot, through SetScoreFromExternalSource
    int stored[3];      // the slot before: score, additional data, rank
    int storedBest;     // the best-ever score before
    int call[3];        // score, additional data, rank
    // The first flag lets the call raise the best-ever score as well. The second holds a weekly
    // slot of mine back: in "weekly held back" the slot stays at 10 while the best goes from 10 to
    // 50, and the call still answers true.
    bool updateHighscore, ignoreIfWeekly;
    bool answer;
    int after[3];
    int bestAfter;
    int markerAfter;    // -1: untouched
};

// Score, additional data and rank are judged one by one, not as a set. A higher score or
// additional data wins, a lower rank wins, and -1 stands for unknown. In "score 10 rank 3 over 20
// rank 7" the slot keeps 20 and takes rank 3, and the answer is true because one field improved.
TEST_F(SocialPlayerManagerTest, SetScoreKeepsTheBetterValuePerField)
{
    const SetScoreCase cases[] = {
        {"higher score", "Main", 0, false, {10, -1, -1}, 10, {20, -1, -1}, true, false, true, {20, -1, -1}, 20, -1},
        {"lower score", "Main", 0, false, {10, -1, -1}, 10, {5, -1, -1}, true, false, false, {10, -1, -1}, 10, -1},
        {"higher additional data", "Main", 0, false, {10, 3, -1}, 10, {10, 4, -1}, false, false, true, {10, 4, -1}, 10, -1},
        {"a stored -1 takes any value", "Main", 0, false, {10, -1, -1}, 10, {10, -5, -1}, false, false, true, {10, -5, -1}, 10, -1},
        {"a lower known rank", "Main", 0, false, {10, -1, 7}, 10, {10, -1, 3}, false, false, true, {10, -1, 3}, 10, -1},
        {"no rank keeps the rank", "Main", 0, false, {10, -1, 7}, 10, {10, -1, -1}, false, false, false, {10, -1, 7}, 10, -1},
        {"a stored -1 rank takes one", "Main", 0, false, {10, -1, -1}, 10, {10, -1, 9}, false, false, true, {10, -1, 9}, 10, -1},
        {"score 10 rank 3 over 20 rank 7", "Main", 0, false, {20, -1, 7}, 20, {10, -1, 3}, true, false, true, {20, -1, 3}, 20, -1},
        {"weekly held back", "Weekly", 0, false, {10, -1, -1}, 10, {50, -1, -1}, true, true, true, {10, -1, -1}, 50, -1},
        {"weekly index 0 written", "Weekly", 0, false, {10, -1, -1}, 10, {50, -1, -1}, false, false, true, {50, -1, -1}, 10, 50},
        {"weekly index 1 no marker", "Weekly", 1, false, {10, -1, -1}, 10, {50, -1, -1}, false, false, true, {50, -1, -1}, 10, -1},
        {"friend no better", "Weekly", 0, true, {10, 2, 1}, 10, {5, 1, 4}, true, true, true, {10, 2, 1}, 10, -1},
        {"friend better, not held back", "Weekly", 0, true, {10, -1, -1}, 10, {50, -1, -1}, true, true, true, {50, -1, -1}, 50, -1},
        {"index = count", "Main", 1, false, {10, -1, -1}, 10, {50, -1, -1}, true, false, false, {10, -1, -1}, 10, -1},
        {"board not carried", "Other", 0, false, {10, -1, -1}, 10, {50, -1, -1}, true, false, false, {10, -1, -1}, 10, -1},
    };
    UseManager();
    UseDatabase();
    for (const SetScoreCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both friend cases make a new player with the id "f1". The calls go to the player itself
        // and not through a lookup, so the shared id has no effect here.
        cSocialPlayer* player = c.onFriend ? Friend(SOCIAL_FACEBOOK, "f1", "Fay") : m_Me;
        // Two cases aim at a slot that does not exist: the board "Other", and index 1 of "Main",
        // which has one slot. For those the setup and the checks use the existing slot 0 of
        // "Main", to show that a refused call changes nothing next to it.
        const char* slotBoard = std::string(c.board) == "Other" ? "Main" : c.board;
        const int slotIndex = c.historyIndex >= (std::string(slotBoard) == "Main" ? 1 : 5) ? 0 : c.historyIndex;
        // ForceScoreUpdate writes whatever the slot held, higher or lower. The cases share m_Me,
        // so a normal SetScore could not bring the slot down from the previous case's 20 to this
        // one's 10. The best-ever score is written straight into its slot for the same reason.
        player->ForceScoreUpdate(c.stored[0], S(slotBoard), slotIndex, c.stored[1], c.stored[2]);
        player->GetHighscoreSlot(S(slotBoard))->m_Score = c.storedBest;
        // This puts the marker back to -1, so a value found after the call was written by the
        // call.
        m_Social->ResetReceivedNewWeeklyHighscore(m_Me);
        // The two entry points answer differently when nothing improves. SetScore returns false
        // for a lower score, while SetScoreFromExternalSource returns true in "friend no better"
        // although the slot stays 10, 2, 1. The external one also writes a weekly slot at once in
        // spite of ignoreIfWeekly, and leaves the marker alone.
        const bool answer =
            c.onFriend ? player->SetScoreFromExternalSource(c.call[0], S(c.board), c.historyIndex, c.call[1], c.call[2],
                                                            c.updateHighscore, c.ignoreIfWeekly)
                       : player->SetScore(c.call[0], S(c.board), c.historyIndex, c.call[1], c.call[2], c.updateHighscore,
                                          c.ignoreIfWeekly);
        EXPECT_EQ(answer, c.answer);
        cSocialPlayerScores* slot = SocialTestSlot(player, slotBoard, slotIndex);
        EXPECT_EQ(slot->m_Score, c.after[0]);
        EXPECT_EQ(slot->m_AdditionalData, c.after[1]);
        EXPECT_EQ(slot->m_NativeRank, c.after[2]);
        EXPECT_EQ(player->GetHighscore(S(slotBoard)), c.bestAfter);
        EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), c.markerAfter);
        if (c.markerAfter >= 0)
            EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreTimeKey), kSocialTestMinute);
    }
}

TEST_F(SocialPlayerManagerTest, FreshTablesPerModeAndTheGettersOutsideThem)
{
    UseManager();
    ASSERT_NE(m_Me->GetScores(S("Main")), nullptr);
    EXPECT_EQ(m_Me->GetScores(S("Main"))->m_Size, 1);
    ASSERT_EQ(m_Me->GetScores(S("Weekly"))->m_Size, 5);
    // A fresh slot has score 0 but -1 for additional data and rank, so the first known rank or
    // additional value is taken, whatever it is.
    cSocialPlayerScores* slot = SocialTestSlot(m_Me, "Weekly", 4);
    EXPECT_EQ(slot->m_Score, 0);
    EXPECT_EQ(slot->m_AdditionalData, -1);
    EXPECT_EQ(slot->m_NativeRank, -1);
    EXPECT_NE(m_Me->GetHighscoreSlot(S("Weekly")), nullptr);
    // Index 5 is one past the five weekly slots. The getters answer 0 there instead of raising, so
    // a rank of 0 means there is no slot, and -1 means a slot without a rank.
    EXPECT_EQ(m_Me->GetScore(S("Weekly"), 5), 0);
    EXPECT_EQ(m_Me->GetRank(S("Weekly"), 5), 0) << "no slot: 0, not -1";
    EXPECT_EQ(m_Me->GetRank(S("Weekly"), 0), -1);
    EXPECT_EQ(m_Me->GetScores(S("weekly")), nullptr) << "tables are keyed by the exact name";
    EXPECT_FALSE(m_Me->SetHighscore(5, S("Other"), -1, -1));
}

TEST_F(SocialPlayerManagerTest, ModesAreFoundIgnoringCaseAndDuplicateNamesFailEveryPlayer)
{
    UseManager();
    // The manager compares mode names without case, whereas a player's tables need the exact name.
    // A name found here as "main" still has to be passed on as "Main" to reach the scores.
    EXPECT_EQ(m_Social->GetLeaderboardMode(S("main")), m_Social->GetLeaderboardMode(S("Main")));
    EXPECT_NE(m_Social->GetLeaderboardMode(S("main")), nullptr);
    EXPECT_EQ(m_Social->GetLeaderboardMode(S("Mainly")), nullptr);
    EXPECT_EQ(m_Social->GetShowWeeklyResultsIndex(S("none")), -1);
    // An index of -1 means there is nothing to show. Setting 2 turns the question true, and the
    // reset turns it false again.
    m_Social->SetShowWeeklyResultsIndex(S("WEEKLY"), 2);
    EXPECT_TRUE(m_Social->ShouldShowWeeklyResults(S("weekly")));
    m_Social->ResetWeeklyResultsIndex(S("Weekly"));
    EXPECT_FALSE(m_Social->ShouldShowWeeklyResults(S("Weekly")));

    // The manager takes the repeated name without complaint. The failure comes later, when a new
    // player adds a table per mode and meets the key "Main" for the second time. From then on no
    // player can be made until the modes are put right.
    m_Social->AddLeaderboardMode(S("Main"), false, 1);
    EXPECT_EQ(RaisedMessage([&] { cSocialPlayer::New(SOCIAL_FACEBOOK, S("1"), S("A"), S("B"), nullptr); }),
              "An item with the same key has already been added.");
    cSocialPlayerManager::s_Instance = nullptr;
    EXPECT_NE(RaisedMessage([&] { cSocialPlayer::New(SOCIAL_FACEBOOK, S("1"), S("A"), S("B"), nullptr); }),
              "<nothing raised>")
        << "a player is made only while the manager is registered";
}

// ---- shifting and sorting ----

TEST_F(SocialPlayerManagerTest, WeeklyShiftMovesOncePerWeek)
{
    UseManager();
    // The mode has to exist before the friend is made, or the friend would have no table for it.
    m_Social->AddLeaderboardMode(S("Three"), true, 3);
    cSocialPlayer* player = Friend(SOCIAL_FACEBOOK, "f", "Fay");
    // Slot i gets score 10, 20 or 30, additional data 0, 1 or 2 and rank 1, 2 or 3. The values
    // differ per slot, so a moved slot can be recognised by its score as well as by its rank.
    const auto fill = [&] {
        for (int i = 0; i < 3; ++i)
            player->ForceScoreUpdate(10 * (i + 1), S("Three"), i, i, i + 1);
    };
    const auto scores = [&] {
        return std::vector<int>{player->GetScore(S("Three"), 0), player->GetScore(S("Three"), 1), player->GetScore(S("Three"), 2)};
    };
    fill();
    player->SetLastProcessedWeek(5);
    // From week 5 to week 7 the history moves two places. Slot 0's 10 with rank 1 lands in slot 2,
    // the old 20 and 30 fall off the end, and slots 0 and 1 start afresh with score 0 and rank -1.
    player->MoveAlongWeeklyScores(S("Three"), 7);
    EXPECT_EQ(scores(), (std::vector<int>{0, 0, 10}));
    EXPECT_EQ(player->GetRank(S("Three"), 0), -1);
    EXPECT_EQ(player->GetRank(S("Three"), 2), 1);
    // Since the shift leaves the stored week alone, a caller that repeats it without storing the
    // new week moves the scores a second time.
    EXPECT_EQ(player->GetLastProcessedWeek(), 5) << "the callers store the week";
    fill();
    player->SetLastProcessedWeek(7);
    player->MoveAlongWeeklyScores(S("Three"), 7);
    EXPECT_EQ(scores(), (std::vector<int>{10, 20, 30}));
    player->MoveAlongWeeklyScores(S("Three"), 3);
    EXPECT_EQ(scores(), (std::vector<int>{10, 20, 30})) << "a week before the last changes nothing";
}

TEST_F(SocialPlayerManagerTest, SortingPutsMeFirstOrLastAmongTies)
{
    UseManager();
    cSocialPlayer* bob = Friend(SOCIAL_FACEBOOK, "b", "Bob");
    cSocialPlayer* eve = Friend(SOCIAL_FACEBOOK, "e", "Eve");
    m_Social->m_SocialPlayers = nullptr;
    for (cSocialPlayer* player : {bob, m_Me, eve})
        m_Social->AddPlayer(player);
    bob->ForceScoreUpdate(100, S("Main"), 0, -1, -1);
    m_Me->ForceScoreUpdate(100, S("Main"), 0, -1, -1);
    eve->ForceScoreUpdate(50, S("Main"), 0, -1, -1);
    m_Social->SortListByScore(S("Main"), 0, ME_FIRST);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Me", "Bob", "Eve"}));
    m_Social->SortListByScore(S("Main"), 0, ME_LAST);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bob", "Me", "Eve"}));

    // The best-ever scores are separate from the slots. Bob leads with 100 in slot 0 but has the
    // lowest best of 10, so he moves to the end, and the tie is now between Eve and me at 30.
    bob->SetHighscore(10, S("Main"), -1, -1);
    m_Me->SetHighscore(30, S("Main"), -1, -1);
    eve->SetHighscore(30, S("Main"), -1, -1);
    m_Social->SortListByAllTimeHighScore(S("Main"), ME_LAST);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Eve", "Me", "Bob"}));
    m_Social->SortListByAllTimeHighScore(S("Main"), ME_FIRST);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Me", "Eve", "Bob"}));

    SortByLeaderboardScoreHelper* ascending = cSocialPlayer::SortByLeaderboardScore(S("Main"), 0, FIRST_FOUND, false);
    EXPECT_LT(ascending->Compare(eve, bob), 0);
    EXPECT_EQ(ascending->Compare(bob, m_Me), 0);
    EXPECT_EQ(ascending->Compare(bob, bob), 0);
}

// ---- accounts from service records ----

TEST_F(SocialPlayerManagerTest, FacebookFriendsAreTakenOnlyWhenInstalled)
{
    struct InstalledCase
    {
        const char* name;
        // The value is trimmed and compared with "true" without case. An empty text, another word
        // or a missing key counts as not installed.
        const char* installed; // null: no key
        bool isMe;
        bool added;
    };
    const InstalledCase cases[] = {
        {"trimmed, any case", " TRUE ", false, true},  {"true", "true", false, true},
        {"False", "False", false, false},              {"empty", "", false, false},
        {"missing", nullptr, false, false},            {"yes", "yes", false, false},
        {"the same record as me", nullptr, true, true}, {"not installed but me", "False", true, true},
    };
    for (const InstalledCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new manager per case brings the list back to one player, me. The counts below start
        // from there, and "fb-7" is not known from an earlier case.
        UseManager();
        // The last name is present but empty. Leaving the key out would raise instead.
        std::map<std::string, std::string> entries{{"id", "fb-7"}, {"first_name", "Ann"}, {"last_name", ""}};
        if (c.installed != nullptr)
            entries["installed"] = c.installed;
        m_Social->AddSocialPlayer(SOCIAL_FACEBOOK, Record(entries), c.isMe);
        const bool known = m_Social->GetSocialPlayerWithID(S("fb-7"), false) != nullptr;
        EXPECT_EQ(known, c.added);
        if (c.isMe)
        {
            EXPECT_EQ(m_Social->GetNumberOfSocialPlayers(), 1) << "my account joins me";
            // The full name is the first name, a space and the last name, so an empty last name
            // leaves the trailing space in "Ann ".
            EXPECT_EQ(T(m_Me->GetFullName(SOCIAL_FACEBOOK)), "Ann ");
        }
        else
            EXPECT_EQ(m_Social->GetNumberOfSocialPlayers(), c.added ? 2 : 1);
    }
}

TEST_F(SocialPlayerManagerTest, RecordsJoinThePlayerThatListsTheirId)
{
    UseManager();
    OrvexEngine::Texture2D* fallback = OrvexEngine::Texture2D::New(4, 4);
    m_Social->m_DefaultPlayerTexture = fallback;
    m_Social->AddSocialPlayer(SOCIAL_FACEBOOK, Record({{"id", "A"}, {"first_name", "Max"}, {"last_name", "Max"}, {"installed", "True"}}), false);
    cSocialPlayer* max = m_Social->GetPlayerAtIndex(1);
    // When first and last name are equal the full name is written once, "Max" and not "Max Max".
    EXPECT_EQ(T(max->GetFullName(SOCIAL_FACEBOOK)), "Max");
    // The database lists G as Max's Game Center id; Game Center's record then joins Max.
    max->AddAdditionalSocialID(S("G"));
    m_Social->AddSocialPlayer(SOCIAL_NATIVE, Record({{"id", "G"}, {"username", "maxi"}, {"avatar", ""}}), false);
    ASSERT_EQ(m_Social->GetNumberOfSocialPlayers(), 2);
    EXPECT_EQ(T(max->GetFullName(SOCIAL_NATIVE)), "maxi");
    // The joined accounts list each other's ids. The Facebook account keeps the "G" it already
    // listed, without a second copy, and the new Game Center account is given "A", the id of the
    // account it joined. Asking for additional id 1 when there is one entry gives an empty text.
    ASSERT_EQ(max->GetAdditionalIDsForService(SOCIAL_FACEBOOK)->m_Size, 1);
    EXPECT_EQ(T(max->GetPlayerData(SOCIAL_FACEBOOK)->GetAdditionalId(0)), "G");
    EXPECT_EQ(T(max->GetPlayerData(SOCIAL_NATIVE)->GetAdditionalId(0)), "A");
    EXPECT_EQ(max->GetPlayerData(SOCIAL_NATIVE)->GetNumberOfAdditioalIds(), 1);
    EXPECT_EQ(T(max->GetPlayerData(SOCIAL_NATIVE)->GetAdditionalId(1)), "");
    EXPECT_TRUE(max->HasAvatar(SOCIAL_NATIVE)) << "an empty picture gets the default texture";
    OrvexEngine::Ref<OrvexEngine::Texture2D> avatar;
    EXPECT_TRUE(max->GetAvatar(SOCIAL_FACEBOOK, avatar)) << "no picture: the default";
    EXPECT_EQ(avatar.Get(), fallback);

    // A second Facebook record of the same id with a new name changes nothing.
    m_Social->AddSocialPlayer(SOCIAL_FACEBOOK, Record({{"id", "A"}, {"first_name", "Mia"}, {"last_name", "X"}, {"installed", "True"}}), false);
    EXPECT_EQ(m_Social->GetNumberOfSocialPlayers(), 2);
    EXPECT_EQ(T(max->GetFirstName(SOCIAL_FACEBOOK)), "Max");

    // Game Center pictures: an 8x8 one is the placeholder, a real one is kept.
    m_Social->AddSocialPlayer(SOCIAL_NATIVE, Record({{"id", "G8"}, {"username", "eight"}, {"avatar", PngBase64(8)}}), false);
    m_Social->AddSocialPlayer(SOCIAL_NATIVE, Record({{"id", "G16"}, {"username", "sixteen"}, {"avatar", PngBase64(16)}}), false);
    ASSERT_EQ(m_Social->GetNumberOfSocialPlayers(), 4);
    // An 8x8 picture is not stored as it arrived. The account gets the manager's default texture,
    // the same object and not a copy.
    EXPECT_EQ(m_Social->GetPlayerAtIndex(2)->GetPlayerData(SOCIAL_NATIVE)->m_Avatar.Get(), fallback);
    OrvexEngine::Texture2D* loaded = m_Social->GetPlayerAtIndex(3)->GetPlayerData(SOCIAL_NATIVE)->m_Avatar.Get();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, fallback);
    // The width shows that the picture was decoded from the record's Base64 text, and that this is
    // not just some other texture.
    EXPECT_EQ(loaded->get_width(), 16);
}

// Game Center gives the alias as both names; typed once composed and once decomposed it is still
// one name, while a name that differs only in case is two.
TEST_F(SocialPlayerManagerTest, FullNameComparesTheNamesByCulture)
{
    UseManager();
    struct Case
    {
        const char* first;
        const char* last;
        const char* full;
    };
    const Case cases[] = {
        {"Ren\u00e9e", "Rene\u0301e", "Ren\u00e9e"},
        {"Zo\u00eb", "Zo\u00eb", "Zo\u00eb"},
        {"Ann", "ann", "Ann ann"},
        {"Ren\u00e9e", "Renee", "Ren\u00e9e Renee"},
    };
    for (const Case& c : cases)
    {
        cSocialPlayer* player = cSocialPlayer::New(SOCIAL_NATIVE, S("id"), S(c.first), S(c.last), nullptr);
        EXPECT_EQ(T(player->GetFullName(SOCIAL_NATIVE)), c.full) << c.first << " / " << c.last;
    }
}

// The manager's merges read and write the player's own tables through GetAllPlayerData.
TEST_F(SocialPlayerManagerTest, GetAllPlayerDataHandsOutThePlayersOwnTables)
{
    UseManager();
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F1"), S("Me"), S("Too"));
    // This is a pointer to the player's array of account pointers. Through it a caller can change
    // an account, but cannot put another account into the array.
    cSocialPlayerData* const(*accounts)[kSocialTypeCount] = nullptr;
    Managed::DictionaryObject* scores = nullptr;
    Managed::DictionaryObject* highscores = nullptr;
    // The two dictionaries are compared by address with the player's own members. A merge that
    // writes through them therefore changes the player itself, with no copying back needed.
    m_Me->GetAllPlayerData(accounts, scores, highscores);
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(scores, m_Me->m_PlayerScores);
    EXPECT_EQ(highscores, m_Me->m_PlayerHighscores);
    EXPECT_NE(scores, nullptr);
    EXPECT_EQ((*accounts)[SOCIAL_FACEBOOK], m_Me->GetPlayerData(SOCIAL_FACEBOOK));
    EXPECT_EQ((*accounts)[SOCIAL_NATIVE], nullptr);
    // Not a copy: a later account shows through what was handed out.
    m_Me->AddSocialAccount(SOCIAL_NATIVE, S("G1"), S("Me"), S("Me"));
    EXPECT_EQ((*accounts)[SOCIAL_NATIVE], m_Me->GetPlayerData(SOCIAL_NATIVE));
}

TEST_F(SocialPlayerManagerTest, BadRecordsRaiseAndAddNobody)
{
    struct BadRecordCase
    {
        const char* name;
        eSocialType service;
        std::map<std::string, std::string> record;
        const char* message;
    };
    const BadRecordCase cases[] = {
        {"no username", SOCIAL_NATIVE, {{"id", "G"}, {"avatar", ""}}, "The given key was not present in the dictionary."},
        {"no avatar", SOCIAL_NATIVE, {{"id", "G"}, {"username", "u"}}, "The given key was not present in the dictionary."},
        {"no last name", SOCIAL_FACEBOOK, {{"id", "F"}, {"first_name", "a"}, {"installed", "true"}},
         "The given key was not present in the dictionary."},
        {"bad Base64", SOCIAL_NATIVE, {{"id", "G"}, {"username", "u"}, {"avatar", "*not-base64*"}}, nullptr},
    };
    UseManager();
    for (const BadRecordCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string message = RaisedMessage([&] { m_Social->AddSocialPlayer(c.service, Record(c.record), false); });
        EXPECT_NE(message, "<nothing raised>");
        if (c.message != nullptr)
            EXPECT_EQ(message, c.message);
        // The count stays at one, so the record has to be read to the end before a player is
        // added. Adding first would leave half a player behind after the exception.
        EXPECT_EQ(m_Social->GetNumberOfSocialPlayers(), 1);
    }
    // These services are passed over before a key of the record is read, since the empty record
    // would otherwise raise the missing-key error.
    m_Social->AddSocialPlayer(SOCIAL_SELF, Record({}), true);
    m_Social->AddSocialPlayer(SOCIAL_INVALID, Record({}), false);
    EXPECT_EQ(m_Social->GetNumberOfSocialPlayers(), 1) << "other services are ignored";
}

// ---- merges after a download ----

TEST_F(SocialPlayerManagerTest, DownloadFoldsAFacebookFriendIntoTheGameCenterPlayerOfThatPerson)
{
    UseManager();
    UseDatabase();
    cSocialPlayer* gc = Friend(SOCIAL_NATIVE, "G1", "gina");
    cSocialPlayer* fb = Friend(SOCIAL_FACEBOOK, "F1", "Gina");
    // The two histories are merged slot by slot, not as a whole. Slot 0 keeps 30 over 10, slot 1
    // takes 40 over 5 together with its rank 2, and the best of 90 comes over as well. The
    // surviving player can so end with scores from both sides.
    gc->ForceScoreUpdate(30, S("Weekly"), 0, -1, -1);
    gc->ForceScoreUpdate(5, S("Weekly"), 1, -1, -1);
    fb->ForceScoreUpdate(10, S("Weekly"), 0, -1, -1);
    fb->ForceScoreUpdate(40, S("Weekly"), 1, -1, 2);
    fb->SetHighscore(90, S("Main"), -1, -1);
    // The Facebook side holds a Game Center account of its own (listed, held, skipped); Gina's
    // document then lists her Game Center id.
    fb->AddSocialAccount(SOCIAL_NATIVE, S("G-own"), S("g"), S("g"));
    fb->AddAdditionalSocialID(S("G1"));
    // The Facebook friend is folded into the Game Center player, not the other way round, so a
    // pointer to gc stays useful while fb leaves the list with no accounts left on it.
    m_Social->HasDownloadedDataFromDatabase();
    ASSERT_EQ(m_Social->GetNumberOfSocialPlayers(), 2) << "the Facebook-side player goes";
    EXPECT_EQ(m_Social->GetPlayerAtIndex(1), gc);
    EXPECT_TRUE(gc->IsConnectedToSocialService(SOCIAL_FACEBOOK));
    EXPECT_EQ(T(gc->GetId(SOCIAL_NATIVE)), "G1") << "the target keeps its own account";
    EXPECT_EQ(gc->GetScore(S("Weekly"), 0), 30);
    EXPECT_EQ(gc->GetScore(S("Weekly"), 1), 40);
    EXPECT_EQ(gc->GetRank(S("Weekly"), 1), 2);
    EXPECT_EQ(gc->GetHighscore(S("Main")), 90);
    EXPECT_EQ(fb->GetNumberOfSocialServices(), 0);
}

TEST_F(SocialPlayerManagerTest, MergeKeepsTheTargetsOwnAccountOfASharedService)
{
    UseManager();
    cSocialPlayer* target = Friend(SOCIAL_NATIVE, "G1", "gina");
    target->AddSocialAccount(SOCIAL_FACEBOOK, S("F-target"), S("T"), S("T"));
    cSocialPlayer* source = Friend(SOCIAL_FACEBOOK, "F-source", "Src");
    source->AddSocialAccount(SOCIAL_NATIVE, S("G-source"), S("s"), S("s"));
    // The flag is an output that tells the caller whether the source should now be taken out of
    // the list. It is set to true before each call, so a false afterwards was written by the call
    // and not left over.
    bool remove = true;
    m_Social->MergeSocialPlayer(source, S("G1"), remove);
    EXPECT_TRUE(remove);
    // Where both players have an account of the same service the target's wins, so the ids
    // "F-source" and "G-source" do not replace anything.
    EXPECT_EQ(T(target->GetId(SOCIAL_FACEBOOK)), "F-target");
    EXPECT_EQ(T(target->GetId(SOCIAL_NATIVE)), "G1");

    remove = true;
    // Folding a player into itself is refused, as is an id that nobody holds. In both cases the
    // player keeps its two accounts and must not be removed.
    m_Social->MergeSocialPlayer(target, S("G1"), remove);
    EXPECT_FALSE(remove) << "its own id";
    remove = true;
    m_Social->MergeSocialPlayer(target, S("nobody"), remove);
    EXPECT_FALSE(remove);
    EXPECT_EQ(target->GetNumberOfSocialServices(), 2);
}

TEST_F(SocialPlayerManagerTest, DownloadedClaimsNeverFoldIntoMeOrIntoAnotherFacebookFriend)
{
    UseManager();
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
    m_Me->AddSocialAccount(SOCIAL_NATIVE, S("G-me"), S("me"), S("me"));
    m_Me->SetHighscore(100, S("Main"), -1, -1);
    cSocialPlayer* liar = Friend(SOCIAL_FACEBOOK, "F-liar", "Liar");
    liar->SetHighscore(5000, S("Main"), -1, -1);
    liar->AddAdditionalSocialID(S("G-me")); // claims my Game Center id
    cSocialPlayer* ann = Friend(SOCIAL_FACEBOOK, "F-ann", "Ann");
    cSocialPlayer* bea = Friend(SOCIAL_FACEBOOK, "F-bea", "Bea");
    ann->AddAdditionalSocialID(S("F-bea")); // claims another Facebook friend
    // My own document listing a friend's id does not move me either.
    cSocialPlayer* gc = Friend(SOCIAL_NATIVE, "G-gus", "gus");
    m_Me->AddAdditionalSocialID(S("G-gus"));
    m_Social->HasDownloadedDataFromDatabase();
    // Five remain: me, the liar, Ann, Bea and the Game Center player. A single merge would have
    // made it four.
    EXPECT_EQ(m_Social->GetNumberOfSocialPlayers(), 5);
    EXPECT_EQ(m_Social->GetMe(), m_Me);
    EXPECT_EQ(m_Me->GetHighscore(S("Main")), 100) << "my best stays";
    EXPECT_FALSE(m_Me->CheckForID(S("F-liar")));
    EXPECT_TRUE(liar->IsConnectedToSocialService(SOCIAL_FACEBOOK));
    EXPECT_TRUE(bea->IsConnectedToSocialService(SOCIAL_FACEBOOK));
    EXPECT_FALSE(bea->CheckForID(S("F-ann")));
    EXPECT_FALSE(gc->IsConnectedToSocialService(SOCIAL_FACEBOOK));
    // The refusal may be logged, but my id must not appear in a log line.
    for (const auto& line : StoreKitScriptTests::Lines())
        EXPECT_EQ(line.m_Text.find("G-me"), std::string::npos) << "the log names no id";
}

TEST_F(SocialPlayerManagerTest, OnlyTheFirstUnheldIdIsTriedPerDownload)
{
    UseManager();
    cSocialPlayer* fb = Friend(SOCIAL_FACEBOOK, "F1", "Fay");
    cSocialPlayer* gc = Friend(SOCIAL_NATIVE, "G1", "fay");
    // "unknown" is the first listed id that the friend does not hold itself, so it is the one
    // tried. It leads to nobody and the attempt ends there. "G1" behind it would have matched but
    // is not reached, and the three players stay.
    fb->AddAdditionalSocialID(S("unknown"));
    fb->AddAdditionalSocialID(S("G1"));
    m_Social->HasDownloadedDataFromDatabase();
    EXPECT_EQ(m_Social->GetNumberOfSocialPlayers(), 3);
    EXPECT_FALSE(gc->IsConnectedToSocialService(SOCIAL_FACEBOOK));
}

TEST_F(SocialPlayerManagerTest, LogoutRemovesFacebookOnlyFriendsAndKeepsMe)
{
    UseManager();
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
    Friend(SOCIAL_FACEBOOK, "F1", "Ann");
    cSocialPlayer* both = Friend(SOCIAL_FACEBOOK, "F2", "Bea");
    both->AddSocialAccount(SOCIAL_NATIVE, S("G2"), S("bea"), S("bea"));
    // Removing by SOCIAL_SELF changes nothing, so my own entry cannot be lost this way.
    m_Social->RemoveAllSocialPlayersWithService(SOCIAL_SELF);
    EXPECT_EQ(m_Social->GetNumberOfSocialPlayers(), 3);
    m_Social->RemoveAllSocialPlayersWithService(SOCIAL_FACEBOOK);
    ASSERT_EQ(m_Social->GetNumberOfSocialPlayers(), 2);
    EXPECT_EQ(m_Social->GetPlayerAtIndex(0), m_Me);
    EXPECT_FALSE(m_Me->IsConnectedToSocialService(SOCIAL_FACEBOOK));
    EXPECT_TRUE(m_Me->IsConnectedToSocialService(SOCIAL_SELF));
    EXPECT_EQ(m_Social->GetPlayerAtIndex(1), both);
    EXPECT_EQ(m_Social->GetSocialPlayerIds(SOCIAL_NATIVE, true)->m_Size, 1);
}

TEST_F(SocialPlayerManagerTest, GlobalRowsGetMeAppendedWhenIAmNotAmongThem)
{
    UseManager();
    bool addMe = true;
    EXPECT_EQ(m_Social->GetNumberOfGlobalNativeSocialPlayers(addMe), 0);
    EXPECT_FALSE(addMe);
    EXPECT_EQ(m_Social->AddNativeGlobalPlayer(S("G0"), S("zero")), nullptr) << "no Game Center account of mine";
    m_Me->AddSocialAccount(SOCIAL_NATIVE, S("G-me"), S("me"), S("me"));
    for (int i = 0; i < 5; ++i)
        m_Social->AddNativeGlobalPlayer(S(("G" + std::to_string(i)).c_str()), S("row"));
    // Adding an id that already has a row returns that row, so G3 does not appear twice.
    EXPECT_EQ(m_Social->AddNativeGlobalPlayer(S("G3"), S("again")), m_Social->GetPlayerAtIndexForGlobalNativeService(3));
    EXPECT_EQ(m_Social->GetNumberOfGlobalNativeSocialPlayers(addMe), 6);
    EXPECT_TRUE(addMe);
    EXPECT_EQ(m_Social->GetPlayerAtIndexForGlobalNativeService(5), m_Me);
    EXPECT_EQ(m_Social->GetPlayerAtIndexForGlobalNativeService(6), nullptr);
    m_Social->AddNativeGlobalPlayer(S("G-me"), S("me"));
    EXPECT_EQ(m_Social->GetNumberOfGlobalNativeSocialPlayers(addMe), 6);
    EXPECT_FALSE(addMe);
}

// ---- weekly processing ----

class SocialWeeklyTest : public SocialPlayerManagerTest
{
protected:
    void SetUp() override
    {
        SocialPlayerManagerTest::SetUp();
        cSaveDataManager::m_Instance = nullptr; // an earlier test's, gone with its scene
        UseManager();
        m_Database = UseDatabase();
        // Weekly processing needs my Facebook account, a finished Facebook login and a registered
        // database client. All three are set up here so that the tests can take one away at a
        // time.
        m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
        m_Facebook = Make<cFacebookManager>("Facebook");
        cFacebookManager::s_Instance = m_Facebook;
        Facebook::FB::SetLoggedInForTesting(true);
    }
    // Scores per history position 0..4 of the weekly board, already aligned to this week.
    cSocialPlayer* Scored(cSocialPlayer* player, const std::vector<int>& scores)
    {
        for (size_t i = 0; i < scores.size(); ++i)
            player->ForceScoreUpdate(scores[i], S("Weekly"), static_cast<int>(i), -1, -1);
        // Marking this week as processed keeps the scores where they were put. Otherwise the
        // processing could move them along first.
        player->SetLastProcessedWeek(kSocialTestWeek);
        return player;
    }
    std::vector<std::string> Rows(int week)
    {
        std::vector<std::string> rows;
        // A week without results gives null, which becomes an empty list of rows here. Week 0 is
        // the last finished week and is read from history slot 1, because slot 0 belongs to the
        // week still running.
        sPreviousResults* results = m_Social->GetPreviousWeekResult(S("Weekly"), week);
        for (int i = 0; results != nullptr && i < results->m_WeekResults->m_Size; ++i)
        {
            sPreviousResultScores* row =
                *static_cast<sPreviousResultScores**>(Managed::ListElementAddress(results->m_WeekResults, i));
            rows.push_back(T(row->m_Player->GetFirstName(SOCIAL_FACEBOOK)) + " " + std::to_string(row->m_Score));
        }
        return rows;
    }
    cQVDatabaseController* m_Database = nullptr;
    cFacebookManager* m_Facebook = nullptr;
};

TEST_F(SocialWeeklyTest, FinishedWeeksBecomeRowsInLeaderboardOrder)
{
    // Read by column, these lists give the rows below. My 7 and Bob's 1 in slot 0 belong to the
    // running week and do not appear. Slot 1 is 0, 60, 0 and gives Bob alone, slot 2 is 100, 100,
    // 50 with me first in the tie, slot 3 is 20, 0, 30, and slot 4 leaves Bob's 9.
    Scored(m_Me, {7, 0, 100, 20, 0});
    Scored(Friend(SOCIAL_FACEBOOK, "b", "Bob"), {1, 60, 100, 0, 9});
    Scored(Friend(SOCIAL_FACEBOOK, "e", "Eve"), {0, 0, 50, 30, 0});
    Friend(SOCIAL_NATIVE, "g", "gcOnly")->ForceScoreUpdate(500, S("Weekly"), 1, -1, -1);
    m_Social->SetHasReceivedNewWeeklyHighscore(m_Me, 77);
    m_Social->SetShouldProcessWeeklyLeaderboards(true);
    m_Social->ProcessPreviousWeeklyLeaderboards(90); // covers w = 1..6; only 1..4 have slots
    EXPECT_FALSE(m_Social->ShouldProcessWeeklyLeaderboards());
    EXPECT_EQ(Rows(0), (std::vector<std::string>{"Bob 60"})) << "Facebook players only, none at 0";
    EXPECT_EQ(Rows(1), (std::vector<std::string>{"Me 100", "Bob 100", "Eve 50"}));
    EXPECT_EQ(Rows(2), (std::vector<std::string>{"Eve 30", "Me 20"}));
    EXPECT_EQ(Rows(3), (std::vector<std::string>{"Bob 9"}));
    EXPECT_EQ(m_Social->GetPreviousWeekResult(S("Weekly"), 4), nullptr);
    EXPECT_EQ(m_Social->GetPreviousWeekResult(S("Main"), 0), nullptr) << "not a weekly mode";
    // This index counts from the running week, so it is one more than the week number used for the
    // rows. My most recent score is the 100 in slot 2, which is Rows(1), and the stored index is
    // 2.
    EXPECT_EQ(m_Social->GetShowWeeklyResultsIndex(S("Weekly")), 2) << "the most recent week I scored in";
    int position = 9;
    EXPECT_TRUE(m_Social->GetMyPositionForPreviousWeek(S("Weekly"), 2, position));
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(m_Social->GetMyPositionForPreviousWeek(S("Weekly"), 0, position));
    EXPECT_EQ(position, -1);
    EXPECT_FALSE(m_Social->GetMyPositionForPreviousWeek(S("Weekly"), 7, position));
    EXPECT_EQ(m_Me->GetLastProcessedWeek(), kSocialTestWeek);
    // A finished run replaces the marker of 77 by 0 and stamps it with the current minute. That 0
    // is a value of its own, so GetHasReceivedWeeklyHighscore answers true for it. -1 is what
    // stands for no marker.
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), 0);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreTimeKey), kSocialTestMinute);
    int score = -5, time = -5;
    EXPECT_TRUE(cSocialPlayerManager::GetHasReceivedWeeklyHighscore(score, time));
    EXPECT_EQ(score, 0);
    EXPECT_EQ(time, kSocialTestMinute);
}

TEST_F(SocialWeeklyTest, AMovedOnWeekShiftsTheHistoriesFirst)
{
    m_Me->ForceScoreUpdate(40, S("Weekly"), 0, -1, -1);
    m_Me->SetLastProcessedWeek(kSocialTestWeek - 2);
    cSocialPlayer* bob = Friend(SOCIAL_FACEBOOK, "b", "Bob");
    bob->ForceScoreUpdate(70, S("Weekly"), 0, -1, -1);
    bob->SetLastProcessedWeek(kSocialTestWeek - 1);
    // The download sees my last week behind and asks for the processing; Update runs it.
    m_Social->HasDownloadedDataFromDatabase();
    EXPECT_TRUE(m_Social->ShouldProcessWeeklyLeaderboards());
    m_Social->Update();
    EXPECT_FALSE(m_Social->ShouldProcessWeeklyLeaderboards());
    EXPECT_EQ(Rows(0), (std::vector<std::string>{"Bob 70"}));
    EXPECT_EQ(Rows(1), (std::vector<std::string>{"Me 40"}));
    EXPECT_EQ(m_Social->GetShowWeeklyResultsIndex(S("Weekly")), 2);
    EXPECT_EQ(bob->GetLastProcessedWeek(), kSocialTestWeek);
}

TEST_F(SocialWeeklyTest, TheCurrentWeekGivesNoResultsButCompletes)
{
    m_Me->SetLastProcessedWeek(kSocialTestWeek);
    cSocialPlayer* bob = Scored(Friend(SOCIAL_FACEBOOK, "b", "Bob"), {0, 60});
    // With my own week up to date, no results are built and nobody is shifted, even though Bob's
    // stored week is far behind. A shift by 97 weeks would have wiped his 60. His week is still
    // brought up to 100 and the marker is written, so the request counts as done.
    bob->SetLastProcessedWeek(3);
    m_Social->SetShouldProcessWeeklyLeaderboards(true);
    m_Social->Update();
    EXPECT_FALSE(m_Social->ShouldProcessWeeklyLeaderboards());
    EXPECT_EQ(m_Social->GetPreviousWeekResult(S("Weekly"), 0), nullptr);
    EXPECT_EQ(bob->GetLastProcessedWeek(), kSocialTestWeek);
    EXPECT_EQ(bob->GetScore(S("Weekly"), 1), 60) << "nothing moved along";
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), 0);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreTimeKey), kSocialTestMinute);
}

TEST_F(SocialWeeklyTest, ProcessingWaitsForFacebookAndTheDatabase)
{
    struct WaitCase
    {
        const char* name;
        bool myFacebook, loggingIn, database;
    };
    const WaitCase cases[] = {
        {"not on Facebook", false, false, true},
        {"a login under way", true, true, true},
        {"no database client", true, false, false},
    };
    for (const WaitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.myFacebook)
            m_Me->RemoveSocialAccount(SOCIAL_FACEBOOK);
        // During a login Facebook does not yet report being logged in and the manager is in its
        // logging-in state. The other cases are logged in with an idle manager, so just one
        // condition is missing in each.
        Facebook::FB::SetLoggedInForTesting(!c.loggingIn);
        m_Facebook->m_State = c.loggingIn ? cFacebookManager::STATE_LOGGING_IN : cFacebookManager::STATE_NOT_LOGGED_IN;
        cQVDatabaseController::s_Instance = c.database ? m_Database : nullptr;
        // The marker of 12 shows whether the processing ran, because a completed run would have
        // turned it into 0.
        m_Social->SetHasReceivedNewWeeklyHighscore(m_Me, 12);
        m_Social->SetShouldProcessWeeklyLeaderboards(true);
        m_Social->Update();
        EXPECT_TRUE(m_Social->ShouldProcessWeeklyLeaderboards()) << "tried again next frame";
        EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), 12);
        // The account is put back for the next case. In the cases that did not remove it this
        // changes nothing, since a second account of a service is ignored.
        m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
    }
}

TEST_F(SocialWeeklyTest, TheMarkerFollowsOnlyMe)
{
    cSocialPlayer* bob = Friend(SOCIAL_FACEBOOK, "b", "Bob");
    m_Social->ResetReceivedNewWeeklyHighscore(m_Me);
    int score = 5, time = 5;
    // A reset marker gives false and also overwrites both outputs, with -1 for the score and 0 for
    // the time, so callers do not keep their old values.
    EXPECT_FALSE(cSocialPlayerManager::GetHasReceivedWeeklyHighscore(score, time));
    EXPECT_EQ(score, -1);
    EXPECT_EQ(time, 0);
    m_Social->SetHasReceivedNewWeeklyHighscore(bob, 99);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), -1);
    // The marker's time comes from the database client, so without one the time is 0 although the
    // score is mine.
    cQVDatabaseController::s_Instance = nullptr;
    m_Social->SetHasReceivedNewWeeklyHighscore(m_Me, 99);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreTimeKey), 0) << "no client: no time";
    // There are two resets with different meanings. This one writes 0, which is still sent with
    // the next upload, while ResetReceivedNewWeeklyHighscore writes -1, which is not.
    cSocialPlayerManager::ResetWeeklyHighscoreValues();
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), 0);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreTimeKey), 0);
}

TEST_F(SocialWeeklyTest, AligningMovesFriendsButNotMe)
{
    m_Me->ForceScoreUpdate(40, S("Weekly"), 0, -1, -1);
    m_Me->SetLastProcessedWeek(kSocialTestWeek - 1);
    cSocialPlayer* bob = Friend(SOCIAL_FACEBOOK, "b", "Bob");
    bob->ForceScoreUpdate(70, S("Weekly"), 0, -1, -1);
    bob->SetLastProcessedWeek(kSocialTestWeek - 1);
    // Bob's 70 moves one place, the distance from his stored week to this one. My history is left
    // for the weekly processing, which needs to see that my week is behind in order to build the
    // results.
    m_Social->AlignFriendsScores();
    EXPECT_EQ(bob->GetScore(S("Weekly"), 1), 70);
    EXPECT_EQ(bob->GetLastProcessedWeek(), kSocialTestWeek - 1) << "the week is not stored here";
    EXPECT_EQ(m_Me->GetScore(S("Weekly"), 0), 40);
}

// ---- the refresh state and the export ----

TEST_F(SocialPlayerManagerTest, RefreshStateReadsTheServiceManagers)
{
    UseManager();
    EXPECT_FALSE(cSocialPlayerManager::WaitingForServiceRefresh(SOCIAL_FACEBOOK)) << "no Facebook manager";
    EXPECT_FALSE(cSocialPlayerManager::WaitingForServiceRefresh(SOCIAL_NATIVE)) << "no Game Center manager";
    auto* facebook = Make<cFacebookManager>("Facebook");
    cFacebookManager::s_Instance = facebook;
    facebook->m_State = cFacebookManager::STATE_LOGGING_IN;
    EXPECT_TRUE(m_Social->IsWaitingForServiceRefresh(SOCIAL_FACEBOOK));
    // While a login runs, the login itself is what is waited for. Once Facebook is logged in the
    // manager's state no longer counts, although it is still set to logging in here.
    Facebook::FB::SetLoggedInForTesting(true);
    EXPECT_FALSE(m_Social->IsWaitingForServiceRefresh(SOCIAL_FACEBOOK)) << "logged in: the idle database decides";
    // The recording plugin stands in for Game Center until the end of the test and lets the
    // sign-in answer be switched by hand.
    GameCenterTests::ScopedRecordingGameCenter plugin;
    auto* gameCenter = Make<cGameCenterManager>("Game Center");
    cGameCenterManager::s_Instance = gameCenter;
    // An open leaderboard request alone is not waiting. It counts from the moment the player is
    // signed in, which the next lines show by changing just that.
    gameCenter->m_LeaderboardStatus = STATE_REQUESTING;
    EXPECT_FALSE(m_Social->IsWaitingForServiceRefresh(SOCIAL_NATIVE)) << "not signed in";
    GameCenterTests::SignedIn() = true;
    EXPECT_TRUE(m_Social->IsWaitingForServiceRefresh(SOCIAL_NATIVE));
    EXPECT_FALSE(m_Social->IsWaitingForServiceRefresh(SOCIAL_SELF));

    // The global leaderboards are fetched again only once rows were loaded.
    gameCenter->AddLeaderboard(S("gc.global"), S("Main"), COLLECTION_GLOBAL, SCORE_ALL_TIME);
    gameCenter->AddLeaderboard(S("gc.friends"), S("Main"), COLLECTION_FRIENDS_ONLY, SCORE_ALL_TIME);
    for (int i = 0; i < 2; ++i)
    {
        cGameCenterLeaderboard* definition =
            *static_cast<cGameCenterLeaderboard**>(Managed::ListElementAddress(gameCenter->m_GCLeaderboardDefinitions, i));
        // Both definitions are marked as loaded by hand, so no request has to run. Taking one out
        // of this list is what lets its leaderboard be fetched again.
        Managed::ListAdd(gameCenter->m_LeaderboardsLoaded, &definition);
    }
    m_Social->ClearGlobalNativePlayers();
    EXPECT_EQ(gameCenter->m_LeaderboardsLoaded->m_Size, 2);
    m_Me->AddSocialAccount(SOCIAL_NATIVE, S("G-me"), S("me"), S("me"));
    m_Social->AddNativeGlobalPlayer(S("G1"), S("one"));
    m_Social->ClearGlobalNativePlayers();
    ASSERT_EQ(gameCenter->m_LeaderboardsLoaded->m_Size, 1) << "the global definition is forgotten";
    EXPECT_EQ(T((*static_cast<cGameCenterLeaderboard**>(Managed::ListElementAddress(gameCenter->m_LeaderboardsLoaded, 0)))->m_Name),
              "gc.friends");
}

TEST_F(SocialPlayerManagerTest, ExportNamesTheServicesAndRefusesAKeyTwice)
{
    UseManager();
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
    m_Me->AddSocialAccount(SOCIAL_NATIVE, S("G-me"), S("me"), S("me"));
    Managed::DictionaryObject* ids = Managed::DictionaryNew();
    m_Me->GetConnectedServicesIDs(ids, false, false);
    ASSERT_EQ(ids->m_Count, 2);
    Managed::ObjectHeader* value = nullptr;
    ASSERT_TRUE(Managed::DictionaryTryGetValue(ids, "SOCIAL_FACEBOOK", &value));
    EXPECT_EQ(T(static_cast<Managed::StringObject*>(value)), "F-me");
    ASSERT_TRUE(Managed::DictionaryTryGetValue(ids, "SOCIAL_NATIVE", &value));
    EXPECT_EQ(T(static_cast<Managed::StringObject*>(value)), "G-me");

    Managed::DictionaryObject* withoutFacebook = Managed::DictionaryNew();
    m_Me->GetConnectedServicesIDs(withoutFacebook, false, true);
    ASSERT_EQ(withoutFacebook->m_Count, 1);
    EXPECT_TRUE(Managed::DictionaryTryGetValue(withoutFacebook, "SOCIAL_NATIVE", &value));

    // The dictionary from the first export still holds both names. Entries are added and not
    // overwritten, so a second export into the same dictionary raises.
    EXPECT_EQ(RaisedMessage([&] { m_Me->GetConnectedServicesIDs(ids, false, false); }),
              "An item with the same key has already been added.");

    // Encrypted, the ids come back through the manager's cipher.
    ASSERT_TRUE(Quillon::SimplerAES::Configure(std::string(64, 'a'), std::string(32, 'b')));
    m_Social->m_SimplerAESEncryption = Quillon::SimplerAES::New();
    Managed::DictionaryObject* encrypted = Managed::DictionaryNew();
    m_Me->GetConnectedServicesIDs(encrypted, true, true);
    ASSERT_TRUE(Managed::DictionaryTryGetValue(encrypted, "SOCIAL_NATIVE", &value));
    // The text must differ from the id and decrypt back to it. The first check alone would pass
    // for garbage, the second alone for an id that was not encrypted.
    EXPECT_NE(T(static_cast<Managed::StringObject*>(value)), "G-me");
    EXPECT_EQ(T(m_Social->m_SimplerAESEncryption->Decrypt(static_cast<Managed::StringObject*>(value))), "G-me");
}

// ---- the manager in a scene ----

TEST_F(SocialPlayerManagerTest, AwakeRegistersMakesMeAndWritesTheMarkerOnce)
{
    cGameInit* init = Make<cGameInit>("Init");
    const float progress = init->m_fLoadingProgress;
    // The score key decides whether the marker is written for the first time. With it missing,
    // both values are set, and the leftover time of 123 is replaced by 0.
    OrvexEngine::PlayerPrefs::DeleteKey(S(cSocialPlayerManager::kNewWeeklyScoreKey));
    OrvexEngine::PlayerPrefs::SetInt(S(cSocialPlayerManager::kNewWeeklyScoreTimeKey), 123);
    cSocialPlayerManager* manager = Make<cSocialPlayerManager>("Social Player Manager");
    EXPECT_EQ(cSocialPlayerManager::GetInstance(), manager);
    // Loading progress moves in two parts: 2 while the manager is being made and 4 more in the
    // step that follows, 6 together. The loading object has to exist before the manager for the
    // first part to be counted.
    EXPECT_FLOAT_EQ(init->m_fLoadingProgress, progress + 2.0f);
    ASSERT_NE(manager->GetMe(), nullptr);
    EXPECT_EQ(manager->GetPlayerAtIndex(0), manager->GetMe());
    EXPECT_EQ(T(manager->GetMe()->GetFullName(SOCIAL_SELF)), "Me");
    EXPECT_FALSE(manager->m_EncryptAssociatedIDs);
    EXPECT_NE(manager->GetSimplerAESEncryption(), nullptr);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), -1);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreTimeKey), 0);
    Step();
    EXPECT_FLOAT_EQ(init->m_fLoadingProgress, progress + 6.0f);

    // A second manager destroys its own object; the marker is not written again.
    OrvexEngine::PlayerPrefs::SetInt(S(cSocialPlayerManager::kNewWeeklyScoreKey), 8);
    WithScriptBehaviour<cSocialPlayerManager>("Second"); // the answer refers to the destroyed object
    ASSERT_GE(m_Objects.size(), 2u);
    // The last two recorded ids are those of the second manager's game object and script. They are
    // looked up by id because pointers to destroyed objects must not be used.
    EXPECT_EQ(FindObjectInMemory(m_Objects[m_Objects.size() - 2]), nullptr) << "its game object destroyed at once";
    EXPECT_EQ(FindObjectInMemory(m_Objects.back()), nullptr);
    EXPECT_EQ(cSocialPlayerManager::GetInstance(), manager);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), 8);
}
} // namespace

// ---- lookups by id stay right while the registry changes ----

// The first player of the registry holding the id among its own ids (with an account of that
// service unless SOCIAL_INVALID): the walk the manager's lookups must agree with.
cSocialPlayer* SocialIndexTestWalk(const cSocialPlayerManager* social, const char* id, eSocialType service)
{
    // This plain walk in list order keeps nothing between calls, so it cannot be out of date. That
    // makes it the yardstick for the manager's lookups. SOCIAL_INVALID as the service accepts a
    // holder on whichever service.
    for (int i = 0; i < social->GetNumberOfSocialPlayers(); ++i)
    {
        cSocialPlayer* player = social->GetPlayerAtIndex(i);
        if ((service == SOCIAL_INVALID || player->IsConnectedToSocialService(service)) &&
            player->CheckForID(Managed::StringNew(id)))
            return player;
    }
    return nullptr;
}

class SocialPlayerIdLookupTest : public SocialPlayerManagerTest
{
protected:
    // Every lookup of these ids answers as the walk does, and the walk finds `expected` for the
    // first id (nullptr: nobody). Asked again right away, so an index made by the first question
    // is what the second one reads.
    void ExpectLookups(const char* step, std::initializer_list<const char*> ids, cSocialPlayer* expected) const
    {
        SCOPED_TRACE(step);
        // `expected` applies to the first id alone, and the others are compared just with the
        // walk. The list must not be empty, because its first element is read here.
        EXPECT_EQ(SocialIndexTestWalk(m_Social, *ids.begin(), SOCIAL_INVALID), expected) << "the test's own premise";
        for (int round = 0; round < 2; ++round)
            for (const char* id : ids)
            {
                EXPECT_EQ(m_Social->GetSocialPlayerWithID(S(id), false), SocialIndexTestWalk(m_Social, id, SOCIAL_INVALID))
                    << id;
                // The typed lookup is asked for all three services, also those on which the id is
                // unknown, so a wrong hit on another service is noticed and not just a missing
                // one.
                for (eSocialType service : {SOCIAL_SELF, SOCIAL_FACEBOOK, SOCIAL_NATIVE})
                    EXPECT_EQ(m_Social->GetSocialPlayerWithID(S(id), service), SocialIndexTestWalk(m_Social, id, service))
                        << id << " on service " << service;
            }
    }
    void AddGameCenter(const char* id, const char* name)
    {
        // The avatar key has to be there even when it is empty, since a Game Center record without
        // it raises.
        m_Social->AddSocialPlayer(SOCIAL_NATIVE, Record({{"id", id}, {"username", name}, {"avatar", ""}}), false);
    }
    void AddFacebook(const char* id, const char* name, bool isMe = false)
    {
        // Without "installed" set to true a friend's record would be ignored and the step would
        // test nothing.
        m_Social->AddSocialPlayer(SOCIAL_FACEBOOK,
                                  Record({{"id", id}, {"first_name", name}, {"last_name", "L"}, {"installed", "true"}}), isMe);
    }
};

TEST_F(SocialPlayerIdLookupTest, AddRemoveAndReAddAreSeenByTheNextLookup)
{
    UseManager();
    ExpectLookups("only me", {"G1", "Me"}, nullptr);
    AddGameCenter("G1", "ann");
    AddGameCenter("G2", "bea");
    AddGameCenter("G3", "cid");
    cSocialPlayer* ann = m_Social->GetPlayerAtIndex(1);
    cSocialPlayer* cid = m_Social->GetPlayerAtIndex(3);
    ExpectLookups("three added", {"G1", "G2", "G3", "Me"}, ann);

    // Removing the middle one moves the last down a place: it is still found, the removed id not.
    m_Social->RemoveSocialPlayer(SOCIAL_NATIVE, S("G2"));
    ExpectLookups("G2 removed", {"G2", "G1", "G3"}, nullptr);
    EXPECT_EQ(m_Social->GetSocialPlayerWithID(S("G3"), SOCIAL_NATIVE), cid);

    // Added again, the id belongs to the new player at the end.
    AddGameCenter("G2", "bea again");
    ASSERT_EQ(m_Social->GetNumberOfSocialPlayers(), 4) << "a new player, not a stale one";
    cSocialPlayer* again = m_Social->GetPlayerAtIndex(3);
    ExpectLookups("G2 back", {"G2", "G1", "G3"}, again);
    EXPECT_EQ(T(again->GetFirstName(SOCIAL_NATIVE)), "bea again");

    // Removing the player itself, and a removal of an id nobody holds.
    m_Social->RemoveSocialPlayer(ann);
    // A removal that finds nobody must leave the list and the lookups as they were.
    m_Social->RemoveSocialPlayer(SOCIAL_NATIVE, S("nobody"));
    ExpectLookups("ann gone", {"G1", "G2", "G3"}, nullptr);

    // The Game Center reset: every friend's id removed; me stays findable.
    m_Social->RemoveAllSocialPlayersWithService(SOCIAL_NATIVE);
    ExpectLookups("all Game Center gone", {"G3", "G2", "Me"}, nullptr);
    EXPECT_EQ(m_Social->GetSocialPlayerWithID(S("Me"), false), m_Me);
    EXPECT_EQ(m_Social->GetNumberOfSocialPlayers(), 1);
}

TEST_F(SocialPlayerIdLookupTest, AClearedOrReplacedListIsNotAnsweredFromTheOldOne)
{
    UseManager();
    AddGameCenter("G1", "ann");
    ExpectLookups("ann added", {"G1"}, m_Social->GetPlayerAtIndex(1));

    // Emptied from outside the manager (as a test or a script may): nobody is found.
    Managed::ListClear(m_Social->m_SocialPlayers);
    ExpectLookups("cleared", {"G1", "Me"}, nullptr);
    // Refilled to the same size with other players: the new ones are found.
    cSocialPlayer* other = cSocialPlayer::New(SOCIAL_NATIVE, S("G9"), S("zoe"), S("zoe"), nullptr);
    Managed::ListAdd(m_Social->m_SocialPlayers, &other);
    // The list is back at two entries, the size it had before it was cleared. A check of the size
    // alone would not see the change, and would still answer with ann for "G1".
    Managed::ListAdd(m_Social->m_SocialPlayers, &m_Me);
    ExpectLookups("refilled", {"G9", "G1", "Me"}, other);

    // Another list in its place.
    auto* list = static_cast<Managed::List<cSocialPlayer*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<cSocialPlayer*>>(), 2));
    Managed::ListAdd(list, &m_Me);
    // Now the list object itself is another one. "G9" was found in the old list and must be gone
    // until a new player with that id is added, and the answer is then that new player and not the
    // old one.
    m_Social->m_SocialPlayers = list;
    ExpectLookups("another list", {"Me", "G9"}, m_Me);
    AddGameCenter("G9", "zoe again");
    ExpectLookups("added to the new list", {"G9", "Me"}, m_Social->GetPlayerAtIndex(1));
    EXPECT_NE(m_Social->GetSocialPlayerWithID(S("G9"), SOCIAL_NATIVE), other);
}

TEST_F(SocialPlayerIdLookupTest, AnIdThatChangesIsFoundUnderItsNewTextOnly)
{
    UseManager();
    AddFacebook("F-old", "Me", true);
    AddFacebook("F2", "Bea");
    ExpectLookups("logged in", {"F-old", "F2", "Me"}, m_Me);

    // Logout and a login as another account: my Facebook id changes.
    m_Social->RemoveAllSocialPlayersWithService(SOCIAL_FACEBOOK);
    ExpectLookups("logged out", {"F-old", "F2", "Me"}, nullptr);
    AddFacebook("F-new", "Me", true);
    ExpectLookups("logged in again", {"F-new", "F-old", "Me"}, m_Me);

    // Accounts changed on a player directly, not through the manager, are seen as well.
    AddGameCenter("G1", "ann");
    cSocialPlayer* ann = m_Social->GetPlayerAtIndex(1);
    ExpectLookups("ann added", {"G1"}, ann);
    // The list keeps the same players in the same places here, and just an account inside one of
    // them changes. Neither the size nor the list object shows it, yet the old id must stop
    // answering and the new one must be found.
    ann->RemoveSocialAccount(SOCIAL_NATIVE);
    ann->AddSocialAccount(SOCIAL_NATIVE, S("G1-renamed"), S("ann"), S("ann"));
    ExpectLookups("ann's id changed", {"G1-renamed", "G1"}, ann);
    EXPECT_EQ(m_Social->GetSocialPlayerWithID(S("G1"), SOCIAL_NATIVE), nullptr);
    m_Me->AddSocialAccount(SOCIAL_NATIVE, S("G-me"), S("me"), S("me"));
    ExpectLookups("my Game Center account", {"G-me", "G1-renamed"}, m_Me);
}

TEST_F(SocialPlayerIdLookupTest, ASharedIdBelongsToWhoeverComesFirstInTheList)
{
    UseManager();
    UseDatabase();
    // Two services may give one text to two people: the walk's first holder wins, also after the
    // list is sorted, and the typed lookup skips a holder without that service.
    cSocialPlayer* fb = Friend(SOCIAL_FACEBOOK, "X", "fbx");
    cSocialPlayer* gc = Friend(SOCIAL_NATIVE, "X", "gcx");
    ExpectLookups("fb first", {"X"}, fb);
    EXPECT_EQ(m_Social->GetSocialPlayerWithID(S("X"), SOCIAL_NATIVE), gc);
    // The score of 50 puts gc ahead of the other two at 0, and ME_LAST puts me behind fb. The same
    // id is now first held by another player, without anyone having been added or removed.
    gc->ForceScoreUpdate(50, S("Main"), 0, -1, -1);
    m_Social->SortListByScore(S("Main"), 0, ME_LAST);
    ASSERT_EQ(m_Social->GetPlayerAtIndex(0), gc);
    ExpectLookups("sorted: gc first", {"X", "Me"}, gc);

    // Taken out in the middle of the holders: the next one in list order answers.
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("X"), S("me"), S("me"));
    ExpectLookups("me holds it too, last", {"X", "Me"}, gc);
    m_Social->RemoveSocialPlayer(gc);
    ExpectLookups("gc gone", {"X"}, fb);
    // Sorted with me first among the ties: now I come first.
    m_Social->SortListByScore(S("Main"), 0, ME_FIRST);
    ASSERT_EQ(m_Social->GetPlayerAtIndex(0), m_Me);
    ExpectLookups("me first", {"X", "Me"}, m_Me);
    // The two holders left, fb and I, have the id on Facebook, so the question for Game Center
    // finds nobody.
    EXPECT_EQ(m_Social->GetSocialPlayerWithID(S("X"), SOCIAL_NATIVE), nullptr);
}

TEST_F(SocialPlayerIdLookupTest, MergesAndPlayersListedTwiceKeepTheLookupsRight)
{
    UseManager();
    UseDatabase();
    cSocialPlayer* gc = Friend(SOCIAL_NATIVE, "G1", "gina");
    cSocialPlayer* fb = Friend(SOCIAL_FACEBOOK, "F1", "Gina");
    fb->AddAdditionalSocialID(S("G1"));
    ExpectLookups("before the download", {"F1", "G1"}, fb);
    m_Social->HasDownloadedDataFromDatabase();
    ASSERT_EQ(m_Social->GetNumberOfSocialPlayers(), 2);
    // After the merge the surviving player answers for both ids, including "F1", which it took
    // over from the player that was removed.
    ExpectLookups("merged", {"F1", "G1"}, gc);

    // A player appended a second time is found, and still found once its first place is gone.
    cSocialPlayer* twice = Friend(SOCIAL_NATIVE, "G2", "two");
    ExpectLookups("once", {"G2"}, twice);
    // AddPlayer does not check for a player that is already listed, so the same object now stands
    // in two places. A removal takes out one place at a time, and the ids have to stay findable
    // until the second place is gone.
    m_Social->AddPlayer(twice);
    ExpectLookups("twice", {"G2", "G1"}, twice);
    m_Social->RemoveSocialPlayer(twice);
    ExpectLookups("first place removed", {"G2", "G1"}, twice);
    m_Social->RemoveSocialPlayer(twice);
    ExpectLookups("both removed", {"G2", "G1"}, nullptr);
}

// ---- score sync with the friends-score database ----

namespace
{
class SocialScoreSyncTest : public SocialPlayerManagerTest
{
protected:
    void SetUp() override
    {
        SocialPlayerManagerTest::SetUp();
        cSaveDataManager::m_Instance = nullptr; // an earlier test's, gone with its scene
        UseManager();
        m_Database = UseDatabase();
        m_Database->m_IsLoggedIn = true; // RequestDataUpload counts only while logged in
        m_Facebook = Make<cFacebookManager>("Facebook");
        cFacebookManager::s_Instance = m_Facebook;
        Facebook::FB::SetLoggedInForTesting(true);
    }
    void TearDown() override
    {
        // The upload event is static, so a handler added by a test would still be called in later
        // ones. It is cleared before the base TearDown takes the objects away.
        cQVDatabaseController::OnDatabaseUploadScore.Clear();
        cSaveDataManager::m_Instance = nullptr;
        SocialPlayerManagerTest::TearDown();
    }
    // The manager's entries of an upload document, as the document's JSON writes them.
    std::string Entries()
    {
        Managed::DictionaryObject* document = Managed::DictionaryNew();
        // Building the document also makes the manager remember which marker value it carried.
        // HasUploadedDataFromDatabase compares with that later, so some tests call this for that
        // effect and ignore the text.
        m_Social->GetScoresForDBSync(document);
        return Facebook::MiniJSON::Json::SerializeUTF8(document);
    }
    cQVDatabaseController* m_Database = nullptr;
    cFacebookManager* m_Facebook = nullptr;
};

TEST_F(SocialScoreSyncTest, MyScoreGoesToTheServicesIHaveOnlyWhenItImproves)
{
    struct ScoreCase
    {
        const char* name;
        bool facebook, gameCenter;
        int score;
        int bestAfter;
        bool submitted, uploadRequested;
    };
    const ScoreCase cases[] = {
        {"lower than stored, both accounts", true, true, 400, 600, false, false},
        {"equal to stored", true, true, 600, 600, false, false},
        {"better, Game Center only", false, true, 900, 900, true, false},
        {"better, Facebook only", true, false, 900, 900, false, true},
        {"better, both accounts", true, true, 900, 900, true, true},
        {"better, no account", false, false, 900, 900, false, false},
    };
    GameCenterTests::ScopedRecordingGameCenter plugin(true);
    auto* gameCenter = Make<cGameCenterManager>("Game Center");
    cGameCenterManager::s_Instance = gameCenter;
    gameCenter->AddLeaderboard(S("gc.main"), S("Main"), COLLECTION_FRIENDS_ONLY, SCORE_ALL_TIME);
    for (const ScoreCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both accounts are removed first and the wanted ones added afresh, so a case does not
        // inherit an account from the one before it.
        m_Me->RemoveSocialAccount(SOCIAL_FACEBOOK);
        m_Me->RemoveSocialAccount(SOCIAL_NATIVE);
        if (c.facebook)
            m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
        if (c.gameCenter)
            m_Me->AddSocialAccount(SOCIAL_NATIVE, S("G-me"), S("me"), S("me"));
        // The stored additional data is 0 and not -1, because a stored -1 takes any value and
        // would count as an improvement by itself. The outcome then depends on the score: 400 and
        // 600 are no better than the stored 600, and 900 is.
        m_Me->ForceScoreUpdate(600, S("Main"), 0, 0, -1); // as an earlier run left it
        m_Me->GetHighscoreSlot(S("Main"))->m_Score = 600;
        m_Social->m_DatabaseUploadRequested = false;
        GameCenterTests::Calls().clear();

        m_Social->UpdateMyScore(c.score, S("Main"), 0, 0);
        EXPECT_EQ(m_Me->GetHighscore(S("Main")), c.bestAfter);
        EXPECT_EQ(m_Me->GetScore(S("Main"), 0), c.bestAfter);
        // The recorded call names the leaderboard and the score, so for 900 one exact line is
        // expected. An empty list shows that nothing was submitted, not even a lower score.
        const std::vector<std::string> submitted =
            c.submitted ? std::vector<std::string>{"_SubmitGameCenterScore gc.main " + std::to_string(c.score)}
                        : std::vector<std::string>{};
        EXPECT_EQ(GameCenterTests::Calls(), submitted);
        EXPECT_EQ(m_Social->m_DatabaseUploadRequested, c.uploadRequested);
    }

    // A weekly best of mine sets the marker the next document carries.
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
    m_Social->ResetReceivedNewWeeklyHighscore(m_Me);
    m_Social->UpdateMyScore(70, S("Weekly"), 0, 0);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), 70);
    EXPECT_EQ(m_Me->GetHighscore(S("Weekly")), 70);
}

TEST_F(SocialScoreSyncTest, RequestsBeforeTheStepMakeOneUploadAndABusyClientDefersIt)
{
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
    // A request just sets a flag, and Update turns it into an upload. Three requests before the
    // next Update therefore give one upload, and an Update without a new request gives none.
    for (int i = 0; i < 3; ++i)
        m_Social->RequestDatabaseUpload();
    m_Social->Update();
    EXPECT_EQ(m_Database->m_DataUploadRequests, 1);
    EXPECT_FALSE(m_Social->m_DatabaseUploadRequested);
    m_Social->Update();
    EXPECT_EQ(m_Database->m_DataUploadRequests, 1) << "no request, no upload";

    // The client busy with a download: the request waits for its first idle frame.
    m_Database->m_State = cQVDatabaseController::STATE_GET_FRIENDS_DATA_REQUESTED;
    m_Social->RequestDatabaseUpload();
    // While the client is busy the flag stays set across frames and no upload is counted. As soon
    // as the state is back to none, one Update sends it and clears the flag.
    for (int frame = 0; frame < 3; ++frame)
        m_Social->Update();
    EXPECT_EQ(m_Database->m_DataUploadRequests, 1);
    EXPECT_TRUE(m_Social->m_DatabaseUploadRequested);
    m_Database->m_State = cQVDatabaseController::STATE_NONE;
    m_Social->Update();
    EXPECT_EQ(m_Database->m_DataUploadRequests, 2);
    EXPECT_FALSE(m_Social->m_DatabaseUploadRequested);

    // Without a Facebook account the request is dropped; without a client none is taken.
    m_Me->RemoveSocialAccount(SOCIAL_FACEBOOK);
    m_Social->RequestDatabaseUpload();
    m_Social->Update();
    EXPECT_FALSE(m_Social->m_DatabaseUploadRequested);
    // The dropped request does not come back when the account does, so the count stays at 2. A new
    // request is needed after a login.
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
    m_Social->Update();
    EXPECT_EQ(m_Database->m_DataUploadRequests, 2);
    cQVDatabaseController::s_Instance = nullptr;
    m_Social->RequestDatabaseUpload();
    EXPECT_FALSE(m_Social->m_DatabaseUploadRequested);
}

TEST_F(SocialScoreSyncTest, TheDocumentGetsMyScoresMarkerWeekAndServiceIds)
{
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("F-me"), S("Me"), S(""));
    m_Me->AddSocialAccount(SOCIAL_NATIVE, S("G-me"), S("me"), S("me"));
    m_Me->SetHighscore(500, S("Main"), -1, -1);
    m_Me->SetHighscore(70, S("Weekly"), -1, -1);
    m_Me->SetLastProcessedWeek(kSocialTestWeek - 1);
    m_Social->ResetReceivedNewWeeklyHighscore(m_Me);
    const std::string services = "\"social_services\":{\"SOCIAL_FACEBOOK\":\"F-me\",\"SOCIAL_NATIVE\":\"G-me\"}";
    const std::string week = "\"processed_week\":" + std::to_string(kSocialTestWeek - 1);
    // The entries appear in a fixed order: highscores, marker, week, services. With the marker
    // reset to -1 its two keys are left out altogether. My week is written as stored, here 99, and
    // not as the current week.
    EXPECT_EQ(Entries(), "{\"highscores\":{\"Main\":500,\"Weekly\":70}," + week + "," + services + "}");

    m_Social->SetHasReceivedNewWeeklyHighscore(m_Me, 70);
    EXPECT_EQ(Entries(), "{\"highscores\":{\"Main\":500,\"Weekly\":70},\"new_score\":70,\"new_score_time\":" +
                             std::to_string(kSocialTestMinute) + "," + week + "," + services + "}");
    // The marker's 0 (weekly processing ran) is a score to send too.
    cSocialPlayerManager::ResetWeeklyHighscoreValues();
    // Just -1 keeps the marker out of the document. A check for a score above 0 would lose this
    // case.
    EXPECT_NE(Entries().find("\"new_score\":0,"), std::string::npos);

    // One mode: a plain number, under the client's key.
    m_Social->m_LeaderboardModes = nullptr;
    m_Social->AddLeaderboardMode(S("Main"), false, 1);
    m_Social->ResetReceivedNewWeeklyHighscore(m_Me);
    m_Database->m_HighscoresKey = S("best");
    EXPECT_EQ(Entries(), "{\"best\":500," + week + "," + services + "}");
    m_Social->m_LeaderboardModes = nullptr;
    EXPECT_EQ(Entries(), "{\"best\":{}," + week + "," + services + "}") << "no modes: an empty object";

    // Encrypted ids go through the cipher; me alone has no services.
    ASSERT_TRUE(Quillon::SimplerAES::Configure(std::string(64, 'a'), std::string(32, 'b')));
    m_Social->m_SimplerAESEncryption = Quillon::SimplerAES::New();
    m_Social->m_EncryptAssociatedIDs = true;
    EXPECT_EQ(Entries().find("F-me"), std::string::npos);
    m_Me->RemoveSocialAccount(SOCIAL_FACEBOOK);
    m_Me->RemoveSocialAccount(SOCIAL_NATIVE);
    EXPECT_EQ(Entries(), "{\"best\":{}," + week + ",\"social_services\":{}}") << "never SOCIAL_SELF";

    // A key another handler wrote fails the build; without me nothing is added.
    Managed::DictionaryObject* document = Managed::DictionaryNew();
    // The document is shared with other handlers of the upload event, and entries are added, not
    // replaced. A key that is already there makes the build raise instead of quietly overwriting
    // what another handler wrote.
    Managed::DictionarySet(document, S("processed_week"), S("x"));
    EXPECT_EQ(RaisedMessage([&] { m_Social->GetScoresForDBSync(document); }),
              "An item with the same key has already been added.");
    m_Social->m_Me = nullptr;
    EXPECT_EQ(Entries(), "{}");
}

TEST_F(SocialScoreSyncTest, ASuccessfulUploadClearsTheMarkerItCarried)
{
    m_Social->SetHasReceivedNewWeeklyHighscore(m_Me, 70);
    EXPECT_NE(Entries().find("\"new_score\":70"), std::string::npos);
    // After the upload the marker goes back to -1 and 0, so the same score is not sent a second
    // time.
    m_Social->HasUploadedDataFromDatabase();
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), -1);
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreTimeKey), 0);
    EXPECT_EQ(Entries().find("new_score"), std::string::npos) << "sent once";

    // A better weekly score while the upload ran is kept for the next one.
    m_Social->SetHasReceivedNewWeeklyHighscore(m_Me, 80);
    Entries();
    m_Social->SetHasReceivedNewWeeklyHighscore(m_Me, 95);
    // The document carried 80 but the marker is 95 by now. Because the two differ the marker is
    // kept, and the next document sends 95. Clearing it regardless would lose the better score.
    m_Social->HasUploadedDataFromDatabase();
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), 95);
    EXPECT_NE(Entries().find("\"new_score\":95"), std::string::npos);
    m_Social->HasUploadedDataFromDatabase();
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), -1);
}

TEST_F(SocialScoreSyncTest, StartAddsTheHandlerOnlyWithTheSaveDataManager)
{
    cQVDatabaseController::OnDatabaseUploadScore.Clear();
    cSocialPlayerManager::s_Instance = nullptr;
    cSocialPlayerManager* without = Make<cSocialPlayerManager>("Social without save data");
    Step();
    EXPECT_EQ(cQVDatabaseController::OnDatabaseUploadScore.HandlerCount(), 0u);
    // The first manager has to go before the next is made. While it is registered, another one
    // would take itself for a second manager and destroy its own object.
    OrvexEngine::Object::DestroyImmediate(without->get_gameObject());

    // The save manager keeps its object across loads and imports the previous save from a
    // coroutine: it goes with the test, or later tests meet its import.
    struct DestroyedAtTheEnd
    {
        cSaveDataManager* saves;
        // A destructor does this because a failed ASSERT returns from the test early. The check
        // covers the case that the object has already been destroyed by then.
        ~DestroyedAtTheEnd()
        {
            if (OrvexEngine::Ref<cSaveDataManager>(saves))
                OrvexEngine::Object::DestroyImmediate(saves->get_gameObject());
        }
    } saves{Make<cSaveDataManager>("Save Data")};
    ASSERT_NE(cSaveDataManager::GetInstance(), nullptr);
    cSocialPlayerManager* manager = Make<cSocialPlayerManager>("Social Player Manager");
    // The handler is added in the step after creation, so the count is read after it. Raising the
    // event then shows that the handler fills the document it is given.
    Step();
    ASSERT_EQ(cQVDatabaseController::OnDatabaseUploadScore.HandlerCount(), 1u);
    Managed::DictionaryObject* document = Managed::DictionaryNew();
    cQVDatabaseController::OnDatabaseUploadScore.Raise(document);
    Managed::ObjectHeader* value = nullptr;
    EXPECT_TRUE(Managed::DictionaryTryGetValue(document, "processed_week", &value));
    OrvexEngine::Object::DestroyImmediate(manager->get_gameObject());
    EXPECT_EQ(cQVDatabaseController::OnDatabaseUploadScore.HandlerCount(), 0u) << "a destroyed manager is not called";
}
} // namespace
