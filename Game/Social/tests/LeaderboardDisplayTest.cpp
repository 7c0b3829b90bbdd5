// The avatar rows (score texts, the no-score object, the waiting name, the fallback text for names
// the font cannot draw, the default picture, a reset that keeps the player) and the leaderboard
// displays over the social player manager: the pool growing and hiding, the tie rule, the service
// shown per friend, the log-in prompts' places, the own layout, the after-refresh event once per
// enable, the polling (the next frame after an enable, an interval after a login seen by Update)
// and the Game Center global board with me appended or alone.

#include "Game/Social/tests/SocialDisplaysTestSupport.h"

#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include <gtest/gtest.h>

namespace
{
using namespace SocialDisplaysTests;

// Counts the raises of the scene event it listens to.
struct LeaderboardEventProbe : OrvexEngine::MonoBehaviour
{
    // Raised by one for each call of Heard, so a test reads here how often the event was raised
    // since the probe was made.
    int32_t m_Heard = 0;
    void Heard() { ++m_Heard; }
    // The listener is later looked up by the text "Heard", so the method has to be declared here
    // under exactly that name.
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<LeaderboardEventProbe>(kGameAssemblyFileName, "", "LeaderboardEventProbe",
                                            ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&LeaderboardEventProbe::Heard>("Heard")
            .Done();
    }
};

// ---- avatar rows

using AvatarRowTest = SocialDisplaysTests::SocialDisplaysTest;

// The score is written along two paths, ChangeSocialPlayer and UpdateScore, and both have to
// honour the separator switch; each case runs through both and compares the same text.
TEST_F(AvatarRowTest, ScoresAreGroupedByThousandsOrPlain)
{
    struct Case
    {
        bool separators;
        int score;
        const char* shown;
    };
    // 999 is the largest number that needs no separator, and 0 has to appear as a digit, not as an
    // empty text.
    const Case cases[] = {{true, 1234567, "1,234,567"}, {false, 1234567, "1234567"}, {true, 999, "999"}, {true, 0, "0"}};
    cAvatarDisplay* row = Row("Row");
    for (const Case& c : cases)
    {
        row->m_IncludeCommaSeperatorInScore = c.separators;
        cSocialPlayer* ana = Friend(SOCIAL_FACEBOOK, "10", "Ana", c.score);
        row->ChangeSocialPlayer(ana, SOCIAL_FACEBOOK, 3, ALL_TIME_HIGHSCORES, Str("Main"), 0);
        EXPECT_EQ(Utf8(row->m_Score->get_text()), c.shown) << c.score;
        row->UpdateScore(c.score); // the chase's form writes the same text
        EXPECT_EQ(Utf8(row->m_Score->get_text()), c.shown) << c.score;
    }
    // Each case passed rank 3, so one look after the loop is enough.
    EXPECT_EQ(Utf8(row->m_Rank->get_text()), "3");
}

// The same player has 0 on "Main" and 1 on "Weekly", which shows that the object follows the score
// of the board on display and not the player as a whole.
TEST_F(AvatarRowTest, TheNoScoreObjectShowsWhileTheBoardScoreIsZero)
{
    cAvatarDisplay* row = Row("Row");
    cSocialPlayer* ana = Friend(SOCIAL_FACEBOOK, "10", "Ana", 0);
    // Writes 1 to the weekly board alone; the all-time score stays 0, so the first change below
    // still finds nothing to show.
    ana->ForceScoreUpdate(1, Str("Weekly"), 2, -1, -1);
    row->ChangeSocialPlayer(ana, SOCIAL_FACEBOOK, 1, ALL_TIME_HIGHSCORES, Str("Main"), 0);
    EXPECT_TRUE(row->m_NoScoreSetObject->get_activeSelf());
    // Name and index have to match the ones the score was stored under, here "Weekly" and 2, for
    // the row to find the 1.
    row->ChangeSocialPlayer(ana, SOCIAL_FACEBOOK, 1, WEEKLY_SCORES, Str("Weekly"), 2);
    EXPECT_FALSE(row->m_NoScoreSetObject->get_activeSelf());
    EXPECT_EQ(Utf8(row->m_Score->get_text()), "1");
    row->UpdateScore(0); // a counted number leaves the object alone
    EXPECT_FALSE(row->m_NoScoreSetObject->get_activeSelf());
}

TEST_F(AvatarRowTest, NamesByKindMeAndTheWaitingPlaceholder)
{
    cAvatarDisplay* row = Row("Row");
    // The player has a Facebook account and no other, which the request for SOCIAL_NATIVE further
    // down relies on.
    cSocialPlayer* ana = cSocialPlayer::New(SOCIAL_FACEBOOK, Str("10"), Str("Ana"), Str("Lima"), nullptr);
    struct Case
    {
        cAvatarDisplay::eNameType kind;
        const char* shown;
    };
    for (const Case& c : {Case{cAvatarDisplay::FIRST_NAME, "Ana"}, Case{cAvatarDisplay::LAST_NAME, "Lima"},
                          Case{cAvatarDisplay::FULL_NAME, "Ana Lima"}})
    {
        // The name kind is read when a player is put in the row, so it is set before
        // ChangeSocialPlayer.
        row->m_NameType = c.kind;
        row->ChangeSocialPlayer(ana, SOCIAL_FACEBOOK, 1, ALL_TIME_HIGHSCORES, Str("Main"), 0);
        EXPECT_EQ(Utf8(row->m_PlayerName->get_text()), c.shown);
    }
    row->ChangeSocialPlayer(ana, SOCIAL_NATIVE, 1, ALL_TIME_HIGHSCORES, Str("Main"), 0);
    EXPECT_EQ(Utf8(row->m_PlayerName->get_text()), "") << "no account of that service";

    // The loop leaves the row on FULL_NAME; the checks of my own name start from FIRST_NAME again.
    row->m_NameType = cAvatarDisplay::FIRST_NAME;
    row->ChangeSocialPlayer(m_Me, SOCIAL_SELF, 1, ALL_TIME_HIGHSCORES, Str("Main"), 0);
    EXPECT_EQ(Utf8(row->m_PlayerName->get_text()), "Me");
    // With an empty m_MyName the row falls back to "Myself" instead of leaving my name blank.
    row->m_MyName = Str("");
    row->ChangeSocialPlayer(m_Me, SOCIAL_SELF, 1, ALL_TIME_HIGHSCORES, Str("Main"), 0);
    EXPECT_EQ(Utf8(row->m_PlayerName->get_text()), "Myself");

    // A name that starts with "WaitingForName|" and goes on with the player's id marks a name that
    // has not arrived; the row has to show readable words in place of this raw text.
    cSocialPlayer* waiting = cSocialPlayer::New(SOCIAL_NATIVE, Str("G:1"), Str("WaitingForName|G:1"), Str(""), nullptr);
    row->ChangeSocialPlayer(waiting, SOCIAL_NATIVE, 2, ALL_TIME_HIGHSCORES, Str("Main"), 0);
    EXPECT_EQ(Utf8(row->m_PlayerName->get_text()), "Waiting For Name");
}

TEST_F(AvatarRowTest, ANameTheFontCannotDrawGoesToTheFallbackText)
{
    cAvatarDisplay* row = Row("Row");
    // The bytes C3 AB are the UTF-8 form of one letter, an e with two dots, which the font of the
    // row's name text does not have.
    cSocialPlayer* zoe = cSocialPlayer::New(SOCIAL_FACEBOOK, Str("10"), Managed::StringNew("Zo\xC3\xAB"), Str(""), nullptr);
    row->ChangeSocialPlayer(zoe, SOCIAL_FACEBOOK, 1, ALL_TIME_HIGHSCORES, Str("Main"), 0);
    // The flag still tells of the attempt to lay out the name, although the text itself has been
    // emptied again by the time it is read.
    EXPECT_TRUE(row->m_PlayerName->get_textInfo()->isMissingCharacters);
    EXPECT_EQ(Utf8(row->m_PlayerName->get_text()), "");
    EXPECT_EQ(Utf8(row->m_AlternateFontText->get_text()), "Zo\xC3\xAB");

    // The same row is used again on purpose: a pooled row passes from player to player, and a
    // fallback text left behind would stand beside the next name.
    cSocialPlayer* ana = cSocialPlayer::New(SOCIAL_FACEBOOK, Str("11"), Str("Ana"), Str(""), nullptr);
    row->ChangeSocialPlayer(ana, SOCIAL_FACEBOOK, 1, ALL_TIME_HIGHSCORES, Str("Main"), 0);
    EXPECT_FALSE(row->m_PlayerName->get_textInfo()->isMissingCharacters);
    EXPECT_EQ(Utf8(row->m_PlayerName->get_text()), "Ana");
    EXPECT_EQ(Utf8(row->m_AlternateFontText->get_text()), "") << "the plain name clears the fallback";
}

TEST_F(AvatarRowTest, PicturesAndResets)
{
    cAvatarDisplay* row = Row("Row");
    cSocialPlayer* ana = Friend(SOCIAL_FACEBOOK, "10", "Ana", 42);
    row->ChangeSocialPlayer(ana, SOCIAL_FACEBOOK, 1, ALL_TIME_HIGHSCORES, Str("Main"), 0);
    // The lines below call through the sprite, so the test has to stop here if there is none.
    ASSERT_TRUE(row->m_Avatar->get_sprite());
    EXPECT_EQ(row->m_Avatar->get_sprite()->get_texture(), m_DefaultAvatar) << "no picture of its own yet";
    // The default picture gives a sprite 4 wide, while the picture made below is 8 by 8, so the
    // two cannot be taken for each other.
    EXPECT_EQ(row->m_Avatar->get_sprite()->get_rect().get_width(), 4.0f);

    OrvexEngine::Texture2D* picture = OrvexEngine::Texture2D::New(8, 8);
    Keep(picture);
    ana->GetPlayerData(SOCIAL_FACEBOOK)->set_Avatar(picture);
    // The new picture is stored in the player's data for one service; this call, with that same
    // service, brings the row in step with it.
    row->UpdateAvatar(SOCIAL_FACEBOOK);
    EXPECT_EQ(row->m_Avatar->get_sprite()->get_texture(), picture) << "the picture that arrived";
    EXPECT_TRUE(row->IsTextureValid());

    row->ResetToDefault();
    EXPECT_FALSE(row->m_Avatar->get_sprite());
    EXPECT_FALSE(row->IsTextureValid());
    EXPECT_EQ(Utf8(row->m_PlayerName->get_text()), "");
    EXPECT_EQ(Utf8(row->m_Score->get_text()), "");
    EXPECT_EQ(Utf8(row->m_Rank->get_text()), "");
    EXPECT_EQ(Utf8(row->m_LeaderboardName), "");
    EXPECT_TRUE(row->IsPlayerValid()) << "a reset keeps the player";
    // Because the reset kept the player, a score can be written straight away, without another
    // ChangeSocialPlayer.
    row->UpdateScore(77);
    EXPECT_EQ(Utf8(row->m_Score->get_text()), "77");

    // A null player is a permitted argument: it empties the row, and the rank and board passed
    // with it have no effect on the score text.
    row->ChangeSocialPlayer(nullptr, SOCIAL_FACEBOOK, 1, ALL_TIME_HIGHSCORES, Str("Main"), 0);
    EXPECT_FALSE(row->IsPlayerValid());
    EXPECT_EQ(Utf8(row->m_Score->get_text()), "");
    row->UpdateScore(5); // without a player nothing is written
    EXPECT_EQ(Utf8(row->m_Score->get_text()), "");
}

// ---- friends leaderboard

using LeaderboardTest = SocialDisplaysTests::SocialDisplaysTest;

// The pool starts at 20 rows, has to reach 25 for 25 friends, and keeps that size when 5 friends
// remain.
TEST_F(LeaderboardTest, ThePoolGrowsToTheFriendsAndHidesTheRowsNotNeeded)
{
    cLeaderboardDisplay* display = Display({SOCIAL_FACEBOOK}, 20);
    std::vector<cSocialPlayer*> friends;
    // Scores fall by one from friend to friend, from 1000 for the first to 976 for the last, so
    // the order of the rows is known without any ties.
    for (int i = 0; i < 25; ++i)
        friends.push_back(Friend(SOCIAL_FACEBOOK, std::to_string(100 + i).c_str(), "Friend", 1000 - i));
    Show(display);
    // Showing the display makes the starting pool and queues a refresh; the rows for the other
    // five friends come with the frame below.
    EXPECT_EQ(display->PoolSize(), 20);
    Frame();
    // PoolItem(24) is read next, so a shorter pool has to end the test here.
    ASSERT_EQ(display->PoolSize(), 25);
    EXPECT_EQ(Utf8(display->PoolItem(24)->get_gameObject()->get_name()), "leaderboard_item_24");
    EXPECT_EQ(Utf8(display->PoolItem(0)->get_gameObject()->get_name()), "leaderboard_item_0");
    EXPECT_EQ(display->m_NumActiveItems, 25);
    EXPECT_EQ(Rows(display).size(), 25u);
    EXPECT_EQ(Rows(display).front(), "1 Friend 1,000");
    EXPECT_EQ(Rows(display).back(), "25 Friend 976");

    // Takes away friends 5 to 24, twenty of them, and leaves the five with the highest scores.
    for (int i = 5; i < 25; ++i)
        m_Social->RemoveSocialPlayer(friends[i]);
    // Removing players does not by itself give the test a moment to look at; the forced request
    // makes the very next frame do the refresh.
    display->RequestRefresh(true);
    Frame();
    EXPECT_EQ(display->PoolSize(), 25) << "rows are pooled, never destroyed";
    EXPECT_EQ(display->m_NumActiveItems, 5);
    int hidden = 0;
    for (int i = 0; i < display->PoolSize(); ++i)
        hidden += display->PoolItem(i)->get_gameObject()->get_activeSelf() ? 0 : 1;
    // 25 pooled rows less the 5 in use.
    EXPECT_EQ(hidden, 20);
}

TEST_F(LeaderboardTest, ATieListsMeFirstAndRanksAreRowPositions)
{
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, Str("1"), Str("Myself"), Str(""));
    m_Me->SetHighscore(500, Str("Main"), -1, -1);
    Friend(SOCIAL_FACEBOOK, "10", "Ana", 500);
    Friend(SOCIAL_FACEBOOK, "11", "Bea", 900);
    Friend(SOCIAL_NATIVE, "G:5", "Gil", 9000); // not a listed service
    cLeaderboardDisplay* display = Display({SOCIAL_FACEBOOK});
    Show(display);
    Frame();
    EXPECT_EQ(Rows(display), (std::vector<std::string>{"1 Bea 900", "2 Me 500", "3 Ana 500"}));
}

TEST_F(LeaderboardTest, AFriendShowsTheAccountOfTheFirstListedServiceThatItHas)
{
    // One player with two accounts has to fill one row; the order of m_SocialTypes decides which
    // account gives the name, while the score stays 300 either way.
    cSocialPlayer* both = Friend(SOCIAL_FACEBOOK, "10", "Ana", 300);
    both->AddSocialAccount(SOCIAL_NATIVE, Str("G:10"), Str("ana_gc"), Str("ana_gc"));
    Friend(SOCIAL_NATIVE, "G:11", "gil_gc", 200);
    cLeaderboardDisplay* display = Display({SOCIAL_SELF, SOCIAL_FACEBOOK, SOCIAL_NATIVE});
    Show(display);
    Frame();
    // Me first: SOCIAL_SELF is listed, and skipped only when choosing a friend's service.
    EXPECT_EQ(Rows(display), (std::vector<std::string>{"1 Ana 300", "2 gil_gc 200", "3 Me 0"}));

    // The hub's list: me (my own account only) is not listed.
    display->m_SocialTypes = Services({SOCIAL_FACEBOOK, SOCIAL_NATIVE});
    display->RequestRefresh(true);
    Frame();
    EXPECT_EQ(Rows(display), (std::vector<std::string>{"1 Ana 300", "2 gil_gc 200"}));

    // With the native service first, the same player appears under the name "ana_gc". Gil has no
    // Facebook account and keeps his row in both orders.
    display->m_SocialTypes = Services({SOCIAL_NATIVE, SOCIAL_FACEBOOK});
    display->RequestRefresh(true);
    Frame();
    EXPECT_EQ(Rows(display), (std::vector<std::string>{"1 ana_gc 300", "2 gil_gc 200"}));
}

TEST_F(LeaderboardTest, TheFacebookPromptTakesItsPlaceAmongTheRowsUnlessIAmLoggedIn)
{
    struct Case
    {
        // The number of rows that stand before the prompt. 1 puts it after Ana, 0 before her, and
        // 5 is more than the three rows there are, so it ends up last.
        int position;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {1, {"1 Ana 300", "Facebook Prompt", "2 Bea 200", "3 Gil 100"}},
        {5, {"1 Ana 300", "2 Bea 200", "3 Gil 100", "Facebook Prompt"}},
        {0, {"Facebook Prompt", "1 Ana 300", "2 Bea 200", "3 Gil 100"}},
    };
    Friend(SOCIAL_FACEBOOK, "10", "Ana", 300);
    Friend(SOCIAL_FACEBOOK, "11", "Bea", 200);
    Friend(SOCIAL_FACEBOOK, "12", "Gil", 100);
    for (const Case& c : cases)
    {
        // Each pass builds a display of its own, while the three friends made above the loop serve
        // all passes.
        cLeaderboardDisplay* display = Display({SOCIAL_FACEBOOK});
        // After the rows in the scene (the pool is made first).
        Show(display);
        ::GameObject& prompt = Made("Facebook Prompt", m_Content);
        display->m_FacebookLoginIncentiveDisplay = Wrap(prompt);
        display->m_FacebookLoginIncentivePosition = c.position;
        display->RequestRefresh(true);
        EXPECT_FALSE(Wrap(prompt)->get_activeSelf()) << "hidden while the refresh waits";
        Frame();
        // The ranks run on across the prompt: with position 1 the row after it is still rank 2.
        EXPECT_EQ(Rows(display), c.rows) << c.position;
        // Turns this pass's display off before another one is built over the same friends.
        Wrap(*m_DisplayObject)->SetActive(false);
    }

    // Having a Facebook account counts as being logged in here, and it also puts me among the
    // listed players.
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, Str("1"), Str("Myself"), Str(""));
    cLeaderboardDisplay* display = Display({SOCIAL_FACEBOOK});
    Show(display);
    ::GameObject& prompt = Made("Facebook Prompt", m_Content);
    display->m_FacebookLoginIncentiveDisplay = Wrap(prompt);
    display->RequestRefresh(true);
    Frame();
    EXPECT_FALSE(Wrap(prompt)->get_activeSelf()) << "logged in: the prompt stays hidden";
    // Ana, Bea, Gil and me; the hidden prompt adds no line.
    EXPECT_EQ(Rows(display).size(), 4u);
}

TEST_F(LeaderboardTest, TheOwnLayoutSizesTheContentAndStacksTheRows)
{
    struct Case
    {
        // Equal anchors, 1 and 1, mean a fixed height; 0 and 1 mean that the content stretches
        // with its parent.
        float anchorMinY, anchorMaxY;
        float firstY;
    };
    // Stretched: y0 is the margin; a fixed height: half a row lower.
    const Case cases[] = {{0.0f, 1.0f, 10.0f}, {1.0f, 1.0f, -40.0f}};
    Friend(SOCIAL_FACEBOOK, "10", "Ana", 300);
    Friend(SOCIAL_FACEBOOK, "11", "Bea", 200);
    Friend(SOCIAL_FACEBOOK, "12", "Gil", 100);
    for (const Case& c : cases)
    {
        cLeaderboardDisplay* display = Display({SOCIAL_FACEBOOK});
        // The anchors decide where the first row goes, so they are set before the display is shown
        // and lays out its rows.
        RectOf(*m_Content)->set_anchorMin(OrvexEngine::Vector2(0.0f, c.anchorMinY));
        RectOf(*m_Content)->set_anchorMax(OrvexEngine::Vector2(1.0f, c.anchorMaxY));
        Show(display);
        Frame();
        // Three rows of 100 plus 20, the same for both kinds of anchors.
        EXPECT_EQ(RectOf(*m_Content)->get_sizeDelta().y, 320.0f);
        OrvexEngine::Transform& content = *display->m_AddItemsToObjectTransform;
        for (int i = 0; i < 3; ++i)
        {
            const OrvexEngine::Vector3 placed = content.GetChild(i)->get_localPosition();
            // Each row lies 100 below the one before: 10, -90, -190 when stretched and -40, -140,
            // -240 with a fixed height. The -40 is the margin of 10 less half a row, 50. These
            // whole numbers are exact as floats, so plain equality is enough.
            EXPECT_EQ(placed.y, c.firstY - 100.0f * static_cast<float>(i)) << i;
            EXPECT_EQ(placed.x, 0.0f);
        }
        Wrap(*m_DisplayObject)->SetActive(false);
    }

    cLeaderboardDisplay* row = Display({SOCIAL_FACEBOOK});
    row->m_ScrollType = eLeaderboardScrollType::SCROLL_HORIZONTAL;
    row->m_ItemWidth = 50.0f;
    Show(row);
    Frame();
    EXPECT_EQ(RectOf(*m_Content)->get_sizeDelta().x, 160.0f); // margin + 3 columns
    // The third column starts after two widths of 50; unlike the content's width, the position has
    // no margin in it.
    EXPECT_EQ(row->m_AddItemsToObjectTransform->GetChild(2)->get_localPosition().x, 100.0f);
}

TEST_F(LeaderboardTest, TheAfterRefreshEventIsRaisedOncePerEnable)
{
    // The result is dropped; what matters is that the class has been asked for before a probe is
    // added and its method is looked up by name.
    Managed::ClassOf<LeaderboardEventProbe>();
    Friend(SOCIAL_FACEBOOK, "10", "Ana", 300);
    cLeaderboardDisplay* display = Display({SOCIAL_FACEBOOK});
    auto* probe = Add<LeaderboardEventProbe>(Made("Probe"));
    // Ties the event to this one probe, so the count below belongs to this display's event alone.
    display->m_AfterRefresh->AddCall(OrvexEngine::Events::InvokableCall::New(
        probe, OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<LeaderboardEventProbe>(), "Heard")));
    Show(display);
    Frame();
    // These are refreshes within the same enable: they have to raise the refresh count, but not
    // the event again.
    for (int i = 0; i < 3; ++i)
    {
        display->RequestRefresh(true);
        Frame();
    }
    // One refresh from the enable and three from the loop.
    EXPECT_EQ(display->m_RefreshCount, 4);
    EXPECT_EQ(probe->m_Heard, 1);
    // Off and on again begins a new enable, which allows the event one more raise at its first
    // refresh.
    Wrap(*m_DisplayObject)->SetActive(false);
    Wrap(*m_DisplayObject)->SetActive(true);
    Frame();
    EXPECT_EQ(probe->m_Heard, 2);
}

// Two ways to queue a refresh are compared: an enable forces the timer, so one frame is enough,
// while a login leaves the timer to run its interval.
TEST_F(LeaderboardTest, AnEnablePollsOnTheNextFrameAndALoginAtTheNextInterval)
{
    Friend(SOCIAL_FACEBOOK, "10", "Ana", 300);
    cLeaderboardDisplay* display = Display({SOCIAL_FACEBOOK});
    ::GameObject& refreshing = Made("Refreshing", m_DisplayObject);
    display->m_RefreshingDisplay = Wrap(refreshing);
    Show(display);
    // Between Show and the first frame the display is in its waiting state: a refresh is queued,
    // the refreshing object is visible and no row is listed.
    EXPECT_TRUE(display->m_RefreshQueued);
    EXPECT_TRUE(Wrap(refreshing)->get_activeSelf());
    EXPECT_TRUE(Rows(display).empty());
    Frame();
    EXPECT_FALSE(display->m_RefreshQueued);
    EXPECT_FALSE(Wrap(refreshing)->get_activeSelf());
    EXPECT_EQ(Rows(display), (std::vector<std::string>{"1 Ana 300"}));

    // A login seen by Update asks again without the forced timer: the poll waits an interval.
    Facebook::FB::SetLoggedInForTesting(true);
    Frame();
    EXPECT_TRUE(display->m_FBLoggedIn);
    EXPECT_TRUE(display->m_RefreshQueued);
    EXPECT_TRUE(Rows(display).empty()) << "the rows are reset while the refresh waits";
    Frame(4); // 1.25 s: the frame that saw the login counted its 0.25 s
    EXPECT_TRUE(display->m_RefreshQueued);
    // With this frame the wait reaches 1.5 s, six frames of 0.25 s, and the queued refresh is
    // carried out.
    Frame();
    EXPECT_FALSE(display->m_RefreshQueued);
    EXPECT_EQ(Rows(display), (std::vector<std::string>{"1 Ana 300"}));
    Frame(10);
    // The enable made the first refresh and the login the second. Ten more frames, 2.5 s, add
    // none, so an unchanged login state does not queue again.
    EXPECT_EQ(display->m_RefreshCount, 2) << "one refresh for the login";

    // A disable drops a queued refresh.
    display->RequestRefresh(true);
    // The refresh was forced and would have run in the next frame; the disable comes before that
    // frame and clears the queue.
    Wrap(*m_DisplayObject)->SetActive(false);
    EXPECT_FALSE(display->m_RefreshQueued);
}

TEST_F(LeaderboardTest, SetUpFaultsAreLoggedWithTheirTexts)
{
    Friend(SOCIAL_FACEBOOK, "10", "Ana", 300);
    // Two set-up mistakes at once: an empty list of services, reported as a warning, and a null
    // template, reported as an error. Neither may stop the display from running.
    cLeaderboardDisplay* display = Display({});
    display->m_ItemTemplate = nullptr;
    Show(display);
    Frame();
    const std::vector<std::string> warnings = Logged(kLogTypeWarning);
    // front() on an empty vector is undefined, so the test has to end here when nothing was
    // logged.
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.front().find("Leaderboard Leaderboard must have a list of social types to use"), std::string::npos);
    int missingTemplate = 0;
    // The comparison is worked out before the addition, so each line that holds the text adds 1
    // and the others add 0.
    for (const std::string& line : Logged(kLogTypeError))
        missingTemplate += line.find("Item Template is null. You must have an avatar item template") != std::string::npos;
    EXPECT_EQ(missingTemplate, 3) << "one per row of the pool";
    EXPECT_TRUE(Rows(display).empty()) << "no services: nobody is listed";

    // An item parent without a rect transform.
    ::GameObject* plain = CreateGameObject("Plain", 1, 0, "Transform", nullptr);
    // This object is made directly and not through Made, so its id is entered in the fixture's
    // list by hand.
    m_Made.push_back(plain->GetInstanceID());
    display->m_AddItemsToObject = Wrap(*plain);
    display->SetRectTransform();
    // The log already holds the template errors from above, so the newest entry is the one to look
    // at.
    EXPECT_NE(Logged(kLogTypeError).back().find("Can not find Rect Transform on Plain"), std::string::npos);
}

// A template without a row display: its copies stay outside the pool, and a refresh that needs
// rows must not copy it without end.
TEST_F(LeaderboardTest, ATemplateWithoutARowDisplayFillsNothingAndStops)
{
    Friend(SOCIAL_FACEBOOK, "10", "Ana", 300);
    Friend(SOCIAL_FACEBOOK, "11", "Bea", 200);
    cLeaderboardDisplay* display = Display({SOCIAL_FACEBOOK}, 2);
    ::GameObject& plain = Made("Plain template", m_DisplayObject);
    display->m_ItemTemplate = Wrap(plain);
    Show(display);
    Frame();
    // Two copies were made for a pool of 2, but neither has a row display, so none counts as a
    // pool item.
    EXPECT_EQ(display->PoolSize(), 0);
    EXPECT_EQ(display->m_NumActiveItems, 0);
    EXPECT_EQ(display->m_AddItemsToObjectTransform->get_childCount(), 2) << "the two copies of the wake only";
    // The pool is still short of the two friends, so this refresh has the same reason to ask for
    // rows as the first; the child count has to stay at 2.
    display->RequestRefresh(true);
    Frame();
    EXPECT_EQ(display->m_AddItemsToObjectTransform->get_childCount(), 2);
}

// ---- the Game Center global board

TEST_F(LeaderboardTest, TheGlobalBoardAppendsMeWithMyRank)
{
    m_Me->AddSocialAccount(SOCIAL_NATIVE, Str("G:me"), Str("me_gc"), Str("me_gc"));
    m_Me->SetHighscore(4321, Str("Main"), -1, -1);
    // My rank comes from the service and not from my place in the list; 57 lies far beyond the ten
    // players loaded below.
    m_Social->m_MyGlobalNativeRank = 57;
    for (int i = 0; i < 10; ++i)
    {
        cSocialPlayer* player = m_Social->AddNativeGlobalPlayer(Str(("G:" + std::to_string(i)).c_str()), Str("Top"));
        ASSERT_NE(player, nullptr);
        // Player i gets the score 10000 - i and the rank i + 1, so "G:0" leads with 10,000 and
        // "G:9" is tenth with 9,991.
        player->SetScoreFromExternalSource(10000 - i, Str("Main"), 0, -1, i + 1, true, false);
    }
    // The last argument asks for the global kind of display, and the cast is valid for that kind
    // alone. The pool of 5 also has to grow, to ten players and me.
    auto* display = static_cast<cLeaderboardDisplay_GlobalNative*>(Display({SOCIAL_NATIVE}, 5, true));
    Show(display);
    Frame();
    const std::vector<std::string> rows = Rows(display);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.front(), "1 Top 10,000");
    EXPECT_EQ(rows.back(), "57 Me 4,321") << "my best on \"Main\" copied into my global slot";
    EXPECT_TRUE(display->m_bNeedToAddMeAtEnd);
    EXPECT_EQ(display->m_NumActiveItems, 11);
}

// Without a native account there is no global list to stand in, so the board shows my best on
// "Main" as rank 1, followed by the prompt to log in.
TEST_F(LeaderboardTest, WithoutAGameCenterAccountTheGlobalBoardShowsMeAlone)
{
    m_Me->SetHighscore(880, Str("Main"), -1, -1);
    auto* display = static_cast<cLeaderboardDisplay_GlobalNative*>(Display({SOCIAL_NATIVE}, 2, true));
    ::GameObject& prompt = Made("Game Center Prompt", m_Content);
    display->m_GameCenterLoginIncentiveDisplay = Wrap(prompt);
    Show(display);
    Frame();
    EXPECT_EQ(Rows(display), (std::vector<std::string>{"1 Me 880", "Game Center Prompt"}));
    // Code that reads m_NumActiveItems has to allow for this: the value is 0 although a row is
    // visible, whereas my row appended to a loaded board is counted.
    EXPECT_EQ(display->m_NumActiveItems, 0) << "my lone row is not counted";
}
} // namespace
