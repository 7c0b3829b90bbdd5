// The in-run chase and its neighbours, stepped at the store fixtures' fixed frame time: the chase
// row over friends set on the social manager directly (targets, the row's text, its canvas, the
// missions told of overtakings), the high-score panel's captions and numbers, the best-score text's
// refreshes, the material timer and the Game Center challenge.

#include "Game/Progression/tests/MissionScreensTestSupport.h"
#include "Game/Services/QuilApp.h"
#include "Game/Social/AvatarDisplay.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/InGameHighscore.h"
#include "Game/Social/InRunHighscoreExtras.h"
#include "Game/Social/ScoreChaseAvatar.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/Social/tests/GameCenterTestSupport.h"
#include "Game/StoreFront/tests/CharacterTestSupport.h"

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Events/PersistentCall.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
UIKit::ApplicationDelegate* MakeChallengeTestDelegate()
{
    return new UIKit::ApplicationDelegate;
}
// Registered during static initialisation, so the name is known before ChallengeTest passes it to
// CreateSharedApplication.
UIKit::ClassRegistration s_ChallengeTestDelegate("ChallengeTestDelegate", &MakeChallengeTestDelegate);

// Sets up one social manager, a player for the user and a mission that counts overtakings. Tests
// add friends, make a chase row and then drive it by setting the run's score and stepping a frame.
class InRunChaseTest : public CharacterUiTest
{
protected:
    void SetUp() override
    {
        CharacterUiTest::SetUp();
        // Cleared before the new managers are installed, so a test does not start with singletons
        // left by an earlier one.
        ResetChaseStatics();
        m_Social = New<cSocialPlayerManager>();
        cSocialPlayerManager::s_Instance = m_Social;
        m_Social->AddLeaderboardMode(S("Main"), false, 1);
        // The user is in the player table but has only a SOCIAL_SELF account, which the chase rows
        // do not list. A test that wants the user among the targets has to add a listed account
        // first.
        m_Me = cSocialPlayer::New(SOCIAL_SELF, S("Me"), S("Me"), S("Me"), nullptr);
        m_Social->AddPlayer(m_Me);
        m_Social->m_Me = m_Me;
        m_Social->m_EncryptAssociatedIDs = false;
        // The count of this mission is what BeatenEvents() reads, so it serves as the counter of
        // reported overtakings.
        m_Missions = MissionScreensTests::MakeMissionManager(
            MissionScreensTests::MissionXml(1, 1, "MISSION_EVENT_BEAT_A_FRIEND", 1000), m_Handles);
        Score(0);
    }
    void TearDown() override
    {
        // The statics are dropped before the base fixture tears down, so none is left pointing at
        // this test's objects.
        ResetChaseStatics();
        CharacterUiTest::TearDown();
    }
    static void ResetChaseStatics()
    {
        cSocialPlayerManager::s_Instance = nullptr;
        cMissionManager::m_sInstance = nullptr;
        cInGameHighscore::m_Instance = nullptr;
        cGameCenterManager::s_Instance = nullptr;
    }

    // Adds a player with a Facebook account only, whose id comes from the name: "Ana" becomes
    // "fb_Ana". The best is stored under "Main", the mode registered in SetUp.
    cSocialPlayer* Friend(const char* name, int best)
    {
        const std::string id = std::string("fb_") + name;
        cSocialPlayer* player = cSocialPlayer::New(SOCIAL_FACEBOOK, S(id.c_str()), S(name), S(name), nullptr);
        m_Social->AddPlayer(player);
        player->SetHighscore(best, S("Main"), -1, -1);
        return player;
    }
    // Only writes the stat. The chase reacts at the next Step(), so tests use At() when they want
    // both.
    void Score(int score) { m_Stats->SetStatAllPeriods(INTSTAT_POINTS_SCORED, score); }
    // The count keeps growing through a test; a test that runs several rounds compares against the
    // value it read beforehand.
    int BeatenEvents() { return m_Missions->GetActiveMission(0)->GetCurrentCount(); }

    // The chase row: a canvas (shown by the chase), the avatar row with its score text, the chase;
    // it chases Facebook, then Game Center players.
    cScoreChaseAvatar* MakeChase(int displayType, bool showMe = false, bool showMyHighscore = false)
    {
        ::GameObject* row = CreateGameObject("Chase", 1, 0, "RectTransform", "Canvas", nullptr);
        m_Objects.push_back(row->GetInstanceID());
        GameObject& score = Obj("Chase Score", row);
        m_RowScore = Add<TMPro::TextMeshProUGUI>(score);
        m_Row = Add<cAvatarDisplay>(*row);
        m_Row->m_Score = m_RowScore;
        cScoreChaseAvatar* chase = Add<cScoreChaseAvatar>(*row);
        // The order matters: a player with accounts on both services is treated as a Facebook
        // player, and the first entry is also the fallback for a player with neither.
        auto* types = static_cast<Managed::Array<eSocialType>*>(Managed::ArrayNew(Managed::ClassOf<eSocialType>(), 2));
        (*types)[0] = SOCIAL_FACEBOOK;
        (*types)[1] = SOCIAL_NATIVE;
        chase->m_SocialTypes = types;
        chase->m_DisplayType = displayType;
        chase->m_ShowMe = showMe;
        chase->m_ShowMyHighscore = showMyHighscore;
        m_Canvas = Wrap(*row)->GetComponent<OrvexEngine::Canvas>().Get();
        m_Canvas->set_enabled(false); // as the scene data gives it: the first enable comes before Start
        return chase;
    }
    // Reads the canvas and not the object's active state, which the low-quality test checks
    // separately.
    bool RowShown() const { return m_Canvas->get_enabled(); }
    std::string RowText() const { return T(m_RowScore->get_text()); }
    cSocialPlayer* Target() const { return m_Row->m_SocialPlayer; }
    void At(int score)
    {
        Score(score);
        Step();
    }

    cSocialPlayerManager* m_Social = nullptr;
    cSocialPlayer* m_Me = nullptr;
    cMissionManager* m_Missions = nullptr;
    // These four describe the row made last. After a second MakeChase(), Target(), RowText() and
    // RowShown() no longer look at the first row.
    cAvatarDisplay* m_Row = nullptr;
    TMPro::TextMeshProUGUI* m_RowScore = nullptr;
    OrvexEngine::Canvas* m_Canvas = nullptr;
};

// ---- the chase

// Friends 1000, 500 and 100 (me not in the table), the row showing the distance: each search
// starts from the bottom, so the events count the overtakings and the top is never searched past.
TEST_F(InRunChaseTest, ThreeFriendsAreChasedFromTheBottomAndEachOvertakingIsReportedOnce)
{
    // Both passes run in one fixture, so each removes its friends and sets the score back to 0 at
    // the end. The row of the first pass is not removed, but it has reached its top by then and
    // searches no more, so it adds nothing to the second pass's events.
    for (const bool showMyHighscore : {false, true})
    {
        SCOPED_TRACE(showMyHighscore ? "with my score after the top" : "hidden after the top");
        cSocialPlayer* top = Friend("Ana", 1000);
        cSocialPlayer* middle = Friend("Bea", 500);
        cSocialPlayer* bottom = Friend("Cai", 100);
        const int eventsBefore = BeatenEvents();
        cScoreChaseAvatar* chase = MakeChase(cScoreChaseAvatar::SHOW_DIFFERENCE, false, showMyHighscore);

        At(0);
        EXPECT_EQ(Target(), bottom);
        EXPECT_TRUE(RowShown());
        EXPECT_EQ(RowText(), "100");
        EXPECT_EQ(chase->m_NextHighScore, 100);
        At(60);
        EXPECT_EQ(RowText(), "40") << "the distance every frame";
        EXPECT_EQ(BeatenEvents(), eventsBefore);

        // Drawing level is enough to overtake: 100 against Cai's 100 moves the target to Bea, and
        // the distance becomes 500 - 100 = 400.
        At(100);
        EXPECT_EQ(Target(), middle);
        EXPECT_EQ(RowText(), "400");
        EXPECT_EQ(BeatenEvents(), eventsBefore + 1);
        EXPECT_FALSE(chase->m_bNoHigherPlayers);

        // Level with Bea, so Ana is next. Nobody stands above her, which sets m_bNoHigherPlayers
        // and ends the searches. From here the row either disappears or, with showMyHighscore,
        // shows the run's own score in place of the distance to 1000.
        At(500);
        EXPECT_EQ(Target(), top);
        EXPECT_TRUE(chase->m_bNoHigherPlayers);
        EXPECT_EQ(BeatenEvents(), eventsBefore + 2) << "two overtaken below the new target, one event";
        EXPECT_EQ(RowShown(), showMyHighscore);
        if (showMyHighscore)
            EXPECT_EQ(RowText(), "500") << "the run's score once the top is the target";

        // 2500 is past Ana's 1000 as well, yet the event count stays at two for three friends,
        // since passing the top starts no further search.
        At(2500);
        EXPECT_EQ(Target(), top) << "never searched past the top";
        EXPECT_EQ(BeatenEvents(), eventsBefore + 2);
        EXPECT_EQ(RowShown(), showMyHighscore);
        if (showMyHighscore)
            EXPECT_EQ(RowText(), "2,500");

        for (cSocialPlayer* player : {top, middle, bottom})
            m_Social->RemoveSocialPlayer(player);
        Score(0);
    }
}

// My own best among the friends' is a target only with m_ShowMe; the searches skip me otherwise.
TEST_F(InRunChaseTest, MyOwnBestIsATargetOnlyWhenAsked)
{
    // Without an account on a listed service the user would be passed over even with showMe set,
    // so the Facebook account is needed for this case.
    m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("fb_me"), S("Me"), S("Me"));
    m_Me->SetHighscore(800, S("Main"), -1, -1);
    cSocialPlayer* top = Friend("Ana", 1000);
    cSocialPlayer* middle = Friend("Bea", 500);
    Friend("Cai", 100);

    cScoreChaseAvatar* chase = MakeChase(cScoreChaseAvatar::SHOW_HIGHSCORE, true);
    // The first search already runs at 100, level with Cai, so Bea is the first target and Cai is
    // never shown.
    At(100);
    EXPECT_EQ(Target(), middle);
    At(500);
    EXPECT_EQ(Target(), m_Me) << "me at 800 between the 500 and the 1000 friend";
    EXPECT_EQ(chase->m_NextHighScore, 800);
    EXPECT_EQ(RowText(), "800") << "the target's score stays on the row";
    // 800 is the user's own best, so the row moves on to Ana, the last one above.
    At(800);
    EXPECT_EQ(Target(), top);
    EXPECT_EQ(BeatenEvents(), 3) << "me passed is not counted";
    EXPECT_TRUE(chase->m_bNoHigherPlayers);

    // Without m_ShowMe, me is stepped over.
    Score(0);
    // The fixture's helpers now read this second row. Its first search runs at 500, level with
    // Bea, and goes past the user at 800 straight to Ana at 1000.
    cScoreChaseAvatar* plain = MakeChase(cScoreChaseAvatar::SHOW_HIGHSCORE);
    At(500);
    EXPECT_EQ(Target(), top);
    EXPECT_EQ(plain->m_NextHighScore, 1000);
}

// With one friend the lowest and the highest are the same player, so the very first search, at
// score 0, already sets m_bNoHigherPlayers. Passing 1000 later therefore triggers no search and no
// event.
TEST_F(InRunChaseTest, ASingleFriendIsTheTopFromTheStartAndRaisesNoEvent)
{
    cSocialPlayer* only = Friend("Ana", 1000);
    cScoreChaseAvatar* chase = MakeChase(cScoreChaseAvatar::SHOW_HIGHSCORE);
    At(0);
    EXPECT_EQ(Target(), only);
    EXPECT_TRUE(chase->m_bNoHigherPlayers);
    EXPECT_TRUE(RowShown());
    EXPECT_EQ(RowText(), "1,000");
    At(1500);
    At(3000);
    EXPECT_EQ(BeatenEvents(), 0);
    EXPECT_EQ(RowText(), "1,000") << "no search after the top";
}

// Friends whose best is 0: everyone is overtaken at the first search.
TEST_F(InRunChaseTest, FriendsWithoutScoresLeaveTheRowHiddenOrShowMeCountingUp)
{
    Friend("Ana", 0);
    Friend("Bea", 0);
    // A score of 0 is already level with both bests of 0, so the search finds nobody higher. With
    // neither option set there is no one to fall back on: the row has no target, stays hidden and
    // reports nothing.
    MakeChase(cScoreChaseAvatar::SHOW_DIFFERENCE);
    At(0);
    EXPECT_FALSE(RowShown());
    EXPECT_EQ(Target(), nullptr);
    At(300);
    EXPECT_FALSE(RowShown());
    EXPECT_EQ(BeatenEvents(), 0);

    Score(0);
    // The same search with showMyHighscore ends on the user instead of on nobody, so the row is
    // shown and counts the run's score.
    MakeChase(cScoreChaseAvatar::SHOW_DIFFERENCE, false, true);
    At(0);
    EXPECT_EQ(Target(), m_Me);
    EXPECT_TRUE(RowShown());
    EXPECT_EQ(BeatenEvents(), 1) << "the lower of the two friends overtaken";
    At(1234567);
    EXPECT_EQ(RowText(), "1,234,567");
}

TEST_F(InRunChaseTest, NoPlayersOfTheListedServicesNoTarget)
{
    // This player has a SOCIAL_SELF account only. The row lists Facebook and native, so even a
    // best of 900, well above the score, does not make them a target.
    cSocialPlayer* native = cSocialPlayer::New(SOCIAL_SELF, S("self_1"), S("Dee"), S("Dee"), nullptr);
    m_Social->AddPlayer(native);
    native->SetHighscore(900, S("Main"), -1, -1);
    cScoreChaseAvatar* chase = MakeChase(cScoreChaseAvatar::SHOW_DIFFERENCE);
    At(0);
    At(10);
    EXPECT_EQ(Target(), nullptr);
    EXPECT_FALSE(RowShown());
    EXPECT_EQ(chase->m_NextHighScore, 0);
}

TEST_F(InRunChaseTest, TheChosenServiceIsTheFirstListedAccountElseTheFirstEntry)
{
    cScoreChaseAvatar* chase = MakeChase(cScoreChaseAvatar::SHOW_HIGHSCORE);
    cSocialPlayer* both = Friend("Ana", 10);
    both->AddSocialAccount(SOCIAL_NATIVE, S("G:1"), S("Ana"), S("Ana"));
    // This player is never added to the manager: the choice depends on the player's accounts and
    // the row's list, not on the player table.
    cSocialPlayer* native = cSocialPlayer::New(SOCIAL_NATIVE, S("G:2"), S("Gus"), S("Gus"), nullptr);
    EXPECT_EQ(chase->GetChosenSocialService(both), SOCIAL_FACEBOOK);
    EXPECT_EQ(chase->GetChosenSocialService(native), SOCIAL_NATIVE);
    EXPECT_EQ(chase->GetChosenSocialService(m_Me), SOCIAL_FACEBOOK) << "no listed account: the first entry";
    (*chase->m_SocialTypes)[0] = SOCIAL_SELF;
    // The first entry was replaced after the call above, so this also shows that the list is read
    // on each call and not remembered.
    EXPECT_EQ(chase->GetChosenSocialService(m_Me), SOCIAL_SELF) << "self is never chosen by account, only as the fallback";
}

TEST_F(InRunChaseTest, ALowQualityDeviceDeactivatesTheRowOnEnable)
{
    Friend("Ana", 1000);
    // Set before the row is made, so that it is in place when the component is enabled.
    m_Game->m_bLowQuality = true;
    cScoreChaseAvatar* chase = MakeChase(cScoreChaseAvatar::SHOW_DIFFERENCE);
    At(0);
    // The whole object is switched off and not just its canvas, so no search runs and Ana never
    // becomes the target.
    EXPECT_FALSE(chase->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Target(), nullptr);
}

// ---- the in-run panel

class InGameHighscorePanelTest : public InRunChaseTest
{
protected:
    // Builds a panel with its own caption and number texts. A second call redirects m_Desc and
    // m_Number, so Caption() and Number() read the newest panel.
    cInGameHighscore* MakePanel()
    {
        GameObject& object = Obj("Panel");
        m_Desc = Add<TMPro::TextMeshProUGUI>(Obj("Panel Caption", &object));
        m_Number = Add<TMPro::TextMeshProUGUI>(Obj("Panel Number", &object));
        cInGameHighscore* panel = Add<cInGameHighscore>(object);
        panel->m_DescText = m_Desc;
        panel->m_ScoreText = m_Number;
        return panel;
    }
    std::string Caption() const { return T(m_Desc->get_text()); }
    std::string Number() const { return T(m_Number->get_text()); }

    TMPro::TextMeshProUGUI* m_Desc = nullptr;
    TMPro::TextMeshProUGUI* m_Number = nullptr;
};

TEST_F(InGameHighscorePanelTest, CountsDownToMyBestThenCountsTheNewHighscore)
{
    m_Me->SetHighscore(12000, S("Main"), -1, -1);
    cInGameHighscore* panel = MakePanel();
    ASSERT_EQ(cInGameHighscore::GetInstance(), panel);
    Score(11000);
    // The texts are right before any frame has run, so showing the panel fills them itself: 12000
    // - 11000 = 1,000.
    panel->ShowInGameHighscore();
    EXPECT_TRUE(panel->m_Showing);
    EXPECT_EQ(Caption(), "To Highscore");
    EXPECT_EQ(Number(), "1,000");
    At(11500);
    EXPECT_EQ(Caption(), "To Highscore");
    EXPECT_EQ(Number(), "500");
    // Drawing level with the best counts as a new highscore. The number then stops being the
    // distance, which would be 0, and becomes the run's score.
    At(12000);
    EXPECT_EQ(Caption(), "New Highscore");
    EXPECT_EQ(Number(), "12,000");
    At(12345);
    EXPECT_EQ(Number(), "12,345");

    // The caption never goes back within one set-up (a continue's lower score reads the distance).
    At(11990);
    // The caption stays once it has changed, but the number is chosen afresh from the score: 11990
    // is below 12000 again, so it reads the distance, 10.
    EXPECT_EQ(Caption(), "New Highscore");
    EXPECT_EQ(Number(), "10");

    // The 10 left on the panel is the marker: had the panel still been updating at 13000, it would
    // read 13,000.
    panel->HideInGameHighscore();
    EXPECT_FALSE(panel->m_Showing);
    At(13000);
    EXPECT_EQ(Number(), "10") << "hidden: no updates";
}

// With no best stored, a score of 0 is already level with it, so the distance caption is skipped
// and the number is the run's score, 0.
TEST_F(InGameHighscorePanelTest, WithoutABestTheFirstFrameReadsNewHighscoreZero)
{
    cInGameHighscore* panel = MakePanel();
    panel->ShowInGameHighscore();
    EXPECT_EQ(Caption(), "New Highscore");
    EXPECT_EQ(Number(), "0");
}

TEST_F(InGameHighscorePanelTest, ALowQualityDeviceKeepsTheSetUpValues)
{
    m_Me->SetHighscore(12000, S("Main"), -1, -1);
    m_Game->m_bLowQuality = true;
    cInGameHighscore* panel = MakePanel();
    Score(11500);
    panel->ShowInGameHighscore();
    // A normal device would switch to "New Highscore" and 12,500 here. With low quality, the texts
    // written when the panel was shown, 12000 - 11500 = 500, remain.
    At(12500);
    EXPECT_EQ(Caption(), "To Highscore");
    EXPECT_EQ(Number(), "500");
}

TEST_F(InGameHighscorePanelTest, TheFirstPanelStaysRegisteredAndNothingShowsWithoutAGameManager)
{
    cInGameHighscore* first = MakePanel();
    cInGameHighscore* second = MakePanel();
    EXPECT_EQ(cInGameHighscore::GetInstance(), first);
    EXPECT_TRUE(second->get_gameObject()) << "a later panel is not destroyed";

    // Only the game manager is taken away; the panels stay intact. Showing must then stop before
    // m_Showing is set and before any text is written.
    cGameManager::s_Instance = nullptr;
    first->ShowInGameHighscore();
    EXPECT_FALSE(first->m_Showing);
    // m_Desc belongs to the second panel, made last, so that panel has to be the one shown for the
    // marker text to prove anything.
    m_Desc->set_text(S("untouched"));
    second->ShowInGameHighscore();
    EXPECT_EQ(Caption(), "untouched");
    cGameManager::s_Instance = m_Game;
}

// The scene's show and hide actions switch the panel's body on and off, as the sample wires them.
TEST_F(InGameHighscorePanelTest, TheShowAndHideActionsSwitchTheBody)
{
    namespace Ev = OrvexEngine::Events;
    cInGameHighscore* panel = MakePanel();
    GameObject& body = Obj("Panel Body");
    // Starts inactive, so that the show action makes a visible difference.
    Wrap(body)->SetActive(false);
    // Builds by hand the listener that scene data would hold: the target object, the method's
    // name, and a mode that says which stored argument to pass. In Bool mode that is
    // m_BoolArgument, so a single method serves both actions.
    const auto wire = [&](Ev::OrvexEvent* event, bool active) {
        auto* call = static_cast<Ev::PersistentCall*>(Managed::ObjectNewConstructed(Managed::ClassOf<Ev::PersistentCall>()));
        call->m_Target = Wrap(body);
        call->m_MethodName = S("SetActive");
        call->m_Mode = Ev::PersistentListenerMode::Bool;
        call->m_Arguments->m_BoolArgument = active;
        Managed::ListAdd(event->m_PersistentCalls->m_Calls, &call);
    };
    wire(panel->m_ShowAction, true);
    wire(panel->m_HideAction, false);

    panel->HideInGameHighscore();
    EXPECT_FALSE(Wrap(body)->get_activeSelf()) << "not showing: nothing raised";
    panel->ShowInGameHighscore();
    EXPECT_TRUE(Wrap(body)->get_activeSelf());
    panel->HideInGameHighscore();
    EXPECT_FALSE(Wrap(body)->get_activeSelf());
}

// Only the caption text decides: without it neither text is written.
TEST_F(InGameHighscorePanelTest, WithoutACaptionNeitherTextIsWritten)
{
    m_Me->SetHighscore(12000, S("Main"), -1, -1);
    cInGameHighscore* panel = MakePanel();
    // The number text is still assigned, so an untouched number shows that the missing caption
    // alone stops both writes. The panel still counts as showing.
    panel->m_DescText = nullptr;
    m_Number->set_text(S("untouched"));
    panel->ShowInGameHighscore();
    EXPECT_EQ(Number(), "untouched");
    EXPECT_TRUE(panel->m_Showing);
}

// ---- the best-score text, the timer, the challenge

TEST_F(InRunChaseTest, TheBestScoreTextRefreshesOnTheFirstFrameThenEveryTwoSeconds)
{
    GameObject& object = Obj("Projector");
    TMPro::TextMeshProUGUI* text = Add<TMPro::TextMeshProUGUI>(object);
    // A placeholder that differs from the expected empty text, so the first refresh can be seen to
    // have happened.
    text->set_text(S("-"));
    Add<cProjectorHighscore>(object);
    Step();
    EXPECT_EQ(T(text->get_text()), "") << "best 0 reads empty";

    m_Me->SetHighscore(12345, S("Main"), -1, -1);
    // At 1/60 s a frame, 110 frames are about 1.83 s, so the new best must not appear yet. The two
    // seconds end at 120 frames, and the 20 more allowed below leave a margin for the exact frame.
    Step(110); // well inside the two seconds
    EXPECT_EQ(T(text->get_text()), "");
    EXPECT_TRUE(StepUntil([&] { return T(text->get_text()) == "12,345"; }, 20)) << "refreshed after two seconds";

    // Enabling again refreshes on the next frame.
    m_Me->SetHighscore(20000, S("Main"), -1, -1);
    // The text has only just been refreshed, so the next timed refresh is nearly two seconds away.
    // Seeing 20,000 after a single frame therefore comes from enabling the object again.
    Wrap(object)->SetActive(false);
    Wrap(object)->SetActive(true);
    Step();
    EXPECT_EQ(T(text->get_text()), "20,000");
}

TEST_F(InRunChaseTest, TheMaterialTimerWrapsAtItsMaximumOnTheImagesOwnCopy)
{
    GameObject& object = Obj("Timed");
    auto* image = Add<OrvexEngine::UI::Image>(object);
    // Made as an engine-side material, so that its stored float can be read directly afterwards.
    // The script side reaches it through the wrapper created below.
    auto* material = static_cast<::Material*>(ProduceObject(::Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->GetSavedPropertiesForEdit().m_Floats[FastPropertyName("_MaterialTime")] = 0.0f;
    m_Objects.push_back(material->GetInstanceID());
    OrvexEngine::Ref<OrvexEngine::Material> shared(static_cast<OrvexEngine::Material*>(ScriptingWrapperFor(material)));
    image->set_material(shared);
    // The image must hand back the shared material at first, or the comparisons after Start would
    // say nothing about copying.
    ASSERT_EQ(image->get_material().Get(), shared.Get());
    auto* timer = Add<cMaterialTimeProperty>(Obj("Timer"));
    timer->m_Image = image;
    timer->m_TimeMultiplier = 2.0f;
    timer->m_TimeMax = 1.0f;
    Step(); // Start: the copy
    ASSERT_TRUE(timer->m_MaterialInstance);
    // The timer must animate a copy and put that copy on the image. Writing to the shared material
    // would change everything else that uses it.
    EXPECT_NE(timer->m_MaterialInstance.Get(), shared.Get());
    EXPECT_EQ(image->get_material().Get(), timer->m_MaterialInstance.Get());
    Step(35); // with the Start frame, 36 frames of 1/60 s: 0.6 s
    // 0.6 s times the multiplier of 2 is 1.2; past the maximum of 1 it wraps to 0.2 and does not
    // stop at the maximum.
    EXPECT_NEAR(timer->m_CurrentTime, 0.2f, 1e-4f);
    // The copy's engine-side object is looked up by instance id, to check that the time reached
    // the material's property and not just the component's field.
    auto* copy = dynamic_cast<::Material*>(FindObjectInMemory(timer->m_MaterialInstance->GetInstanceID()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->GetSavedProperties().m_Floats.at(FastPropertyName("_MaterialTime")), 0.2f, 1e-4f);
    // Compared exactly, as the shared value must still be the 0 written at the start.
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(FastPropertyName("_MaterialTime")), 0.0f) << "the shared one untouched";
}

// Adds a Game Center manager over recorded plugin calls, and a shared application that remembers
// the addresses it was asked to open, so both outcomes of a challenge can be observed.
class ChallengeTest : public InRunChaseTest
{
protected:
    void SetUp() override
    {
        InRunChaseTest::SetUp();
        RegisterDebugInternalCalls(); // the missing board's warning
        // Installed before the wrapper is created, so the calls it makes land in the recorders
        // from the start. The plugin reports signed in for the whole test.
        m_Recording = std::make_unique<GameCenterTests::ScopedRecordingGameCenter>(true);
        ASSERT_NE(UIKit::CreateSharedApplication("ChallengeTestDelegate"), nullptr);
        m_App = New<QuilApp>();
        // This id is the last part of the address expected when the user has no Game Center
        // account.
        m_App->m_iOS_AppID = S("123456789");
        QuilApp::s_Instance = m_App;
        m_GameCenter = New<cGameCenterManager>();
        cGameCenterManager::s_Instance = m_GameCenter;
        cGameCenterManager::m_Wrapper = cGameCenterWrapper::New(m_GameCenter);
        // Two boards share the name "Main" and differ in their collection. A challenge has to pick
        // the friends-only one, so the recorded id tells which was used.
        m_GameCenter->AddLeaderboard(S("grp.main.global"), S("Main"), COLLECTION_GLOBAL, SCORE_ALL_TIME);
        m_GameCenter->AddLeaderboard(S("grp.main.friends"), S("Main"), COLLECTION_FRIENDS_ONLY, SCORE_ALL_TIME);
        m_Challenge = Add<cChallengeAction>(Obj("Challenge"));
        // Takes the place of the mission manager from the base SetUp, so the mission read by
        // ChallengeEvents() counts challenges and not overtakings.
        m_Missions = MissionScreensTests::MakeMissionManager(
            MissionScreensTests::MissionXml(2, 1, "MISSION_EVENT_CHALLENGE_A_FRIEND", 1000), m_Handles);
    }
    // Undoes SetUp before the base fixture ends: the statics are cleared first, then the
    // application goes, and resetting the scope puts the plugin's own table back.
    void TearDown() override
    {
        cGameCenterManager::m_Wrapper = nullptr;
        QuilApp::s_Instance = nullptr;
        UIKit::DestroySharedApplication();
        m_Recording.reset();
        InRunChaseTest::TearDown();
    }
    int ChallengeEvents() { return m_Missions->GetActiveMission(0)->GetCurrentCount(); }
    static std::vector<std::string> Opened() { return UIKit::Application::Shared()->OpenedURLs(); }

    std::unique_ptr<GameCenterTests::ScopedRecordingGameCenter> m_Recording;
    QuilApp* m_App = nullptr;
    cGameCenterManager* m_GameCenter = nullptr;
    cChallengeAction* m_Challenge = nullptr;
};

TEST_F(ChallengeTest, SignedInChallengesOnTheFriendsBoardSignedOutOpensGameCenter)
{
    // The plugin says signed in, but the user has no SOCIAL_NATIVE account yet. That account
    // decides the path, so Game Center is opened and no challenge is sent or counted.
    m_Challenge->OnChallenge();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"gamecenter:id:123456789"})) << "no account: Game Center's screen";
    EXPECT_TRUE(GameCenterTests::Calls().empty());
    EXPECT_EQ(ChallengeEvents(), 0);

    m_Me->AddSocialAccount(SOCIAL_NATIVE, S("G:1"), S("Me"), S("Me"));
    m_Challenge->OnChallenge();
    EXPECT_EQ(GameCenterTests::Calls(),
              (std::vector<std::string>{"_CreateLeaderboardChallengeWithFriendsPicker grp.main.friends I just got a new "
                                        "highscore on Brisko! Think you can beat me?"}));
    EXPECT_EQ(ChallengeEvents(), 1);
    // The list of opened addresses is not cleared in between: the one entry is from the first
    // call, so the challenge itself opened nothing.
    EXPECT_EQ(Opened().size(), 1u);

    // A board without a friends-only definition opens nothing and counts nothing.
    GameCenterTests::Calls().clear();
    // No board of this name was added, so the lookup fails. The capture below keeps the resulting
    // warning for comparison.
    m_Challenge->m_LeaderboardName = S("Weekly");
    {
        ThreadLogCapture log;
        m_Challenge->OnChallenge();
        ASSERT_EQ(log.Taken().size(), 1u);
        EXPECT_EQ(log.Taken()[0].message, "No friends-only Game Center leaderboard named Weekly");
        EXPECT_EQ(log.Taken()[0].logType, kLogTypeWarning);
    }
    EXPECT_TRUE(GameCenterTests::Calls().empty());
    EXPECT_EQ(ChallengeEvents(), 1);

    cSocialPlayerManager::s_Instance = nullptr;
    // Back to a name that has a friends-only board, so the absent social manager is the only thing
    // left that can stop the call.
    m_Challenge->m_LeaderboardName = S("Main");
    m_Challenge->OnChallenge();
    EXPECT_TRUE(GameCenterTests::Calls().empty()) << "without the social manager nothing happens";
    cSocialPlayerManager::s_Instance = m_Social;
}
} // namespace
