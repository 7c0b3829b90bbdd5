// The login buttons' labels and the sharing road, over the recording social network SDK and the
// recording Game Center entry points, with the service managers set up directly: the labels from
// the first frame, at each poll, while a login is under way, with a manager or label missing and
// with one or both labels connected; the stories by id and their pictures by key, the app-centre
// link from the bundle's settings, the unlock stories, the share mission counted once per share
// however often the button was set up, the login toggle and the other buttons. Every button
// handler is reached as the scene reaches it, through a persistent call naming the method.

#include "Game/Progression/tests/DailyProgressionTestSupport.h"
#include "Game/Progression/tests/MissionScreensTestSupport.h"
#include "Game/Services/QuilApp.h"
#include "Game/Social/FBSharing.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/FacebookUtil.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/LoginStatusDisplay.h"
#include "Game/Social/ShareAction.h"
#include "Game/Social/SocialButtons.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/Social/tests/GameCenterTestSupport.h"
#include "Game/World/AudioManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Events/PersistentCall.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
using QVSocial::cFBLoginStatusDisplay;
using QVSocial::cFBSharing;
using QVSocial::cFBStory;
using QVSocial::cGameCenterLoginStatusDisplay;
using QVSocial::cGCLoginStatusDisplay;
using QVSocial::cLoginStatusDisplayCommon;
using Facebook::FB;

// The friends and Game Center test needs a shared application, and that is created from a delegate
// class looked up by name. A plain delegate is enough, because the test reads only the addresses
// the application was asked to open.
UIKit::ApplicationDelegate* MakeSocialButtonsTestDelegate()
{
    return new UIKit::ApplicationDelegate;
}
// Registered during static initialisation, before any test runs. The name has to stay the same as
// the string passed to CreateSharedApplication further down.
UIKit::ClassRegistration s_SocialButtonsTestDelegate("SocialButtonsTestDelegate", &MakeSocialButtonsTestDelegate);

// The host part matches the sharing.image_host line that SharingTest writes to its settings.
// Expected pictures are this prefix plus a bare file name, so the closing slash has to stay.
constexpr const char* kPictures = "https://pictures.example.test/DC/Brisko3/external/fbstories/img/";

// The managers and the SDK layer keep their state in statics, so it outlives a single test. The
// fixture therefore resets them on the way in and on the way out, and a test sets up only the
// manager it needs.
class SocialButtonsTest : public DailyProgressionTest
{
protected:
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        cFacebookManager::ResetForTesting();
        cGameCenterManager::ResetForTesting();
        // No feed line is given here, so a share dialog does not end in success under these
        // settings. SharingTest configures again with "feed = succeed" for that reason.
        Configure("");
    }
    void TearDown() override
    {
        // Pending SDK answers are delivered while the managers still exist. After the resets below
        // they would arrive with nothing left to receive them, or leak into the next test.
        Settle();
        cFacebookManager::ResetForTesting();
        cGameCenterManager::ResetForTesting();
        // The Game Center button test points this static at an object of its own, which must not
        // be seen by the next test.
        QuilApp::s_Instance = nullptr;
        FB::ResetForTesting("");
        DailyProgressionTest::TearDown();
    }

    // The SDK's settings: app 4242, user 12345 with a token, and the given lines.
    void Configure(const std::string& lines)
    {
        // The process id keeps test processes running side by side from overwriting each other's
        // settings.
        const std::string path = ::testing::TempDir() + "social-buttons-" + std::to_string(::getpid()) + ".settings";
        FILE* file = std::fopen(path.c_str(), "w");
        // A fatal assertion returns from Configure alone. The calling test goes on, with the SDK
        // still on its previous settings.
        ASSERT_NE(file, nullptr);
        // The extra lines follow the three fixed ones in the same file, so each needs its own line
        // end, as in "feed = succeed\n".
        std::fputs(("app.id = 4242\nuser.id = 12345\naccess.token = tok\n" + lines).c_str(), file);
        std::fclose(file);
        FB::ResetForTesting(path);
        // The file is deleted as soon as the reset returns, so the settings have to be read during
        // the reset and not later on demand.
        std::remove(path.c_str());
    }
    // Until the SDK's answers have all been delivered.
    void Settle()
    {
        // The wait is bounded at 2000 rounds, so an answer that never comes cannot hang the run.
        // Running out of rounds is not reported here; the caller's next expectation has to show
        // it.
        for (int i = 0; i < 2000 && FB::PendingCount() > 0; ++i)
        {
            // Each round gives the main run loop a turn and then the game a frame, so work that
            // one hands to the other keeps moving.
            Foundation::RunLoop::Main().RunOnce(0.002);
            Step();
        }
    }

    // Sets the login on the SDK's side and leaves the manager's own m_State as constructed. Tests
    // that need a particular state, such as a login under way, write m_State afterwards. Each call
    // replaces the previous manager.
    cFacebookManager* UseFacebook(bool loggedIn)
    {
        m_Facebook = New<cFacebookManager>();
        cFacebookManager::s_Instance = m_Facebook;
        FB::SetLoggedInForTesting(loggedIn);
        return m_Facebook;
    }
    // Whether the player is signed in is not decided here but through GameCenterTests::SignedIn().
    cGameCenterManager* UseGameCenter()
    {
        m_GameCenter = New<cGameCenterManager>();
        cGameCenterManager::s_Instance = m_GameCenter;
        return m_GameCenter;
    }

    // A button's click as the scene wires it: one persistent call naming the target's method.
    static void Press(Managed::ObjectHeader* target, const char* method)
    {
        namespace Ev = OrvexEngine::Events;
        Ev::OrvexEvent* click = Ev::OrvexEvent::New();
        auto* call = static_cast<Ev::PersistentCall*>(Managed::ObjectNewConstructed(Managed::ClassOf<Ev::PersistentCall>()));
        call->m_Target = reinterpret_cast<OrvexEngine::Object*>(target);
        call->m_MethodName = Managed::StringNew(method);
        // Void mode passes no argument, so the methods named in these tests are ones that can be
        // called without parameters.
        call->m_Mode = Ev::PersistentListenerMode::Void;
        // The list copies its element from an address, hence the pointer to the pointer.
        Managed::ListAdd(click->m_PersistentCalls->m_Calls, &call);
        click->Invoke();
    }

    // Counts lines and not occurrences: a line holding the text twice adds one. The match is on
    // part of the line, so a case may give just a piece of the message.
    size_t TimesLogged(const std::string& text)
    {
        size_t count = 0;
        for (const auto& line : Lines())
            if (line.m_Text.find(text) != std::string::npos)
                ++count;
        return count;
    }

    cFacebookManager* m_Facebook = nullptr;
    cGameCenterManager* m_GameCenter = nullptr;
};

// ---- the login labels ----

enum class LabelKind
{
    // Each kind picks the display class, the manager it follows and the place where its login is
    // switched. The two Game Center kinds share a manager and differ in class and wording.
    FACEBOOK,
    GAME_CENTER_LOG_OUT,
    GAME_CENTER_OPEN,
};

// One row per display class. The two messages are searched for as parts of logged lines, and they
// differ between the Game Center displays too: one says "Game Center Manager", the other
// "GameCenterManager".
struct LabelCase
{
    const char* name;
    LabelKind kind;
    const char* loggedInText;
    const char* missingManager;
    const char* missingLabel;
};

class LoginLabelTest : public SocialButtonsTest, public ::testing::WithParamInterface<LabelCase>
{
protected:
    void SetUp() override
    {
        SocialButtonsTest::SetUp();
        // The recording entry points go in after the base has reset the managers and come out
        // before it tears them down, so set-up and tear-down are mirror images.
        m_Recorder = std::make_unique<GameCenterTests::ScopedRecordingGameCenter>();
    }
    void TearDown() override
    {
        m_Recorder.reset();
        SocialButtonsTest::TearDown();
    }
    cLoginStatusDisplayCommon* MakeDisplay()
    {
        // There is no default label: the last kind breaks out to the return below, which also
        // gives the function a value on every path.
        switch (GetParam().kind)
        {
        case LabelKind::FACEBOOK:
            return Make<cFBLoginStatusDisplay>("Facebook label");
        case LabelKind::GAME_CENTER_LOG_OUT:
            return Make<cGCLoginStatusDisplay>("Game Center label");
        case LabelKind::GAME_CENTER_OPEN:
            break;
        }
        return Make<cGameCenterLoginStatusDisplay>("Game Center label");
    }
    // The two helpers return different pointer types, so both arms are cast to void to give the
    // conditional one type. Facebook starts logged out here.
    void UseManager() { GetParam().kind == LabelKind::FACEBOOK ? (void)UseFacebook(false) : (void)UseGameCenter(); }
    // Changes the service's answer and touches neither the display nor its label. What the label
    // shows afterwards has to come from a poll or a forced refresh.
    void SetLoggedIn(bool loggedIn)
    {
        if (GetParam().kind == LabelKind::FACEBOOK)
            FB::SetLoggedInForTesting(loggedIn);
        else
            GameCenterTests::SignedIn() = loggedIn;
    }

    std::unique_ptr<GameCenterTests::ScopedRecordingGameCenter> m_Recorder;
};

TEST_P(LoginLabelTest, TheLoggedInTextShowsFromTheFirstFrameAndLogInFromThePollAfterALogout)
{
    // The manager, the login and the label must all be in place before the first Step, since Start
    // already reads them.
    UseManager();
    SetLoggedIn(true);
    cLoginStatusDisplayCommon* display = MakeDisplay();
    TMPro::TextMeshProUGUI* label = Text("Label");
    label->set_text(S("Scene"));
    display->m_TMProLoginTextComponent = label;
    Step(); // Start
    EXPECT_EQ(T(label->get_text()), GetParam().loggedInText) << "no half-second wait";
    EXPECT_TRUE(display->m_IsLoggedIn);

    SetLoggedIn(false);
    Step(20); // a third of a second: no poll yet
    EXPECT_EQ(T(label->get_text()), GetParam().loggedInText);
    // Together with the 20 frames above this makes 40, about two thirds of a second at sixty
    // frames a second, so the half-second poll has now passed.
    Step(20);
    EXPECT_EQ(T(label->get_text()), "Log In");
    EXPECT_FALSE(display->m_IsLoggedIn);

    // Signing in again shows at the next poll; the forced refresh polls at once.
    SetLoggedIn(true);
    // Some 42 frames after Start: past the poll near frame 30 and short of the one near frame 60,
    // so the old text is still expected.
    Step(2);
    EXPECT_EQ(T(label->get_text()), "Log In");
    Press(display, "ForceImmediateRefresh");
    EXPECT_EQ(T(label->get_text()), GetParam().loggedInText);
    // With a manager and a label present, nothing at all may be logged, neither by Start nor by
    // the polls.
    EXPECT_TRUE(Lines().empty());
}

TEST_P(LoginLabelTest, AMissingManagerOrLabelIsReportedOnceAndLeavesTheSceneText)
{
    // No manager: the label keeps the scene's text, even once the manager is there and unchanged.
    cLoginStatusDisplayCommon* display = MakeDisplay();
    TMPro::TextMeshProUGUI* label = Text("Label");
    label->set_text(S("Scene"));
    display->m_TMProLoginTextComponent = label;
    // A full second covers more than one poll, which is what makes the count of one below
    // meaningful: a report repeated at each poll would give more.
    Step(60);
    EXPECT_EQ(TimesLogged(GetParam().missingManager), 1u);
    EXPECT_EQ(T(label->get_text()), "Scene");
    UseManager();
    Step(60);
    // The display writes on a change of login. It starts as logged out and the manager agrees, so
    // the scene's text is left alone.
    EXPECT_EQ(T(label->get_text()), "Scene") << "still logged out: nothing to change";
    SetLoggedIn(true);
    Step(60);
    EXPECT_EQ(T(label->get_text()), GetParam().loggedInText) << "a display that started late still follows a login";

    // No label: reported once, and the polls go on without writing anything.
    Lines().clear();
    // The manager exists and is logged in by now, and the log was just cleared, so the missing
    // label is the one thing left to report.
    cLoginStatusDisplayCommon* unlabelled = MakeDisplay();
    Step(60);
    EXPECT_EQ(TimesLogged(GetParam().missingLabel), 1u);
    EXPECT_EQ(TimesLogged(GetParam().missingManager), 0u);
    // The login is still tracked without a label to write to.
    EXPECT_TRUE(unlabelled->m_IsLoggedIn);
}

TEST_P(LoginLabelTest, OnlyTheConnectedLabelsAreWritten)
{
    UseManager();
    SetLoggedIn(true);
    // Both labels are created in each case and only the chosen ones are connected, so an
    // unconnected label that changes from "Scene" gives away a stray write.
    const struct
    {
        bool textComponents, engineText;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cases)
    {
        // A bool converts to 0 or 1, so the traces read "10", "01" and "11".
        SCOPED_TRACE(std::to_string(c.textComponents) + std::to_string(c.engineText));
        cLoginStatusDisplayCommon* display = MakeDisplay();
        TMPro::TextMeshProUGUI* tmp = Text("Text components label");
        tmp->set_text(S("Scene"));
        OrvexEngine::UI::Text* text = Make<OrvexEngine::UI::Text>("Engine label");
        text->set_text(S("Scene"));
        if (c.textComponents)
            display->m_TMProLoginTextComponent = tmp;
        if (c.engineText)
            display->m_OrvexLoginTextComponent = text;
        Step();
        EXPECT_EQ(T(tmp->get_text()), c.textComponents ? GetParam().loggedInText : "Scene");
        EXPECT_EQ(T(text->get_text()), c.engineText ? GetParam().loggedInText : "Scene");
        // SetupDefault writes "Log In" although the player is still logged in. No frame runs
        // before the two expectations, so a poll cannot put the other text back first.
        Press(display, "SetupDefault");
        EXPECT_EQ(T(tmp->get_text()), c.textComponents ? "Log In" : "Scene");
        EXPECT_EQ(T(text->get_text()), c.engineText ? "Log In" : "Scene");
    }
}

// The name field becomes part of the test's name, where GoogleTest takes no spaces, hence
// "GameCenterLogOut" in one word.
INSTANTIATE_TEST_SUITE_P(
    Displays, LoginLabelTest,
    ::testing::Values(LabelCase{"Facebook", LabelKind::FACEBOOK, "Log Out", "No Facebook Manager game object found",
                                "No Text connected to Facebook Login Component"},
                      LabelCase{"GameCenterLogOut", LabelKind::GAME_CENTER_LOG_OUT, "Log Out",
                                "No Game Center Manager game object found", "No Text connected to GameCenter Login Component"},
                      LabelCase{"GameCenterOpen", LabelKind::GAME_CENTER_OPEN, "Open", "No GameCenterManager game object found",
                                "No Text connected to GameCenter Login Component"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST_F(SocialButtonsTest, LoggingInSticksUntilALoginOrTheDefault)
{
    UseFacebook(false);
    // The SDK says logged out while the manager says a login is under way. The state is written
    // directly, so no login request is made whose answer could change it in mid-test.
    m_Facebook->m_State = cFacebookManager::STATE_LOGGING_IN;
    auto* display = Make<cFBLoginStatusDisplay>("Facebook label");
    TMPro::TextMeshProUGUI* label = Text("Label");
    display->m_TMProLoginTextComponent = label;
    Step();
    EXPECT_EQ(T(label->get_text()), "Logging In");

    // The login's outcome is not a login: the label does not go back by itself.
    m_Facebook->m_State = cFacebookManager::STATE_NOT_LOGGED_IN;
    // 40 frames are enough for a poll to see the new state, so the unchanged text is a decision of
    // the display and not a matter of timing.
    Step(40);
    EXPECT_EQ(T(label->get_text()), "Logging In");
    Press(display, "SetupDefault");
    EXPECT_EQ(T(label->get_text()), "Log In");

    // Under way again, then a login: "Log Out" at the poll that sees it.
    m_Facebook->m_State = cFacebookManager::STATE_LOGGING_IN;
    Step(40);
    EXPECT_EQ(T(label->get_text()), "Logging In");
    FB::SetLoggedInForTesting(true);
    Step(40);
    EXPECT_EQ(T(label->get_text()), "Log Out");
    // The test last wrote STATE_LOGGING_IN and then changed only the SDK's side, so the manager
    // must have caught up with the SDK during the steps.
    EXPECT_EQ(m_Facebook->m_State, cFacebookManager::STATE_LOGGED_IN);
}

// ---- sharing ----

class SharingTest : public SocialButtonsTest
{
protected:
    // A share runs from the button through the social player manager and the Facebook manager to
    // the sharing component, which fills in a story and opens the SDK's feed dialog. The dialog's
    // success comes back as OnShareStorySuccess, which the button turns into mission progress.
    // Everything along that road is built here.
    void SetUp() override
    {
        SocialButtonsTest::SetUp();
        // The bundle's settings name the two hosts.
        m_Folder = ::testing::TempDir() + "social-buttons-bundle-" + std::to_string(::getpid());
        std::filesystem::create_directories(m_Folder);
        FILE* file = std::fopen((m_Folder + "/SocialServices.settings").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("sharing.image_host = pictures.example.test\nsharing.appcenter_url = https://apps.example.test/\n", file);
        std::fclose(file);
        // The bundle must point at the folder before the sharing component is made below, because
        // the component takes its picture address from the settings when it wakes.
        ASSERT_TRUE(Foundation::Bundle::Main().SetPath(m_Folder));
        // Replaces the settings of the base fixture so that feed dialogs end in success.
        Configure("feed = succeed\n");

        m_Social = New<cSocialPlayerManager>();
        cSocialPlayerManager::s_Instance = m_Social;
        m_Social->m_Me = cSocialPlayer::New(SOCIAL_FACEBOOK, S("12345"), S("Ada"), S("L"), nullptr);
        // Shared() reads the first active mission, so the share mission has to stay ahead of the
        // friends' scores mission. Neither count is reset between games, and both count while
        // inactive.
        m_Missions = MissionScreensTests::MakeMissionManager(
            MissionScreensTests::MissionXml(
                1, 1, "MISSION_EVENT_SHARE_A_HIGHSCORE", 10,
                "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>true</CountWhenInactive>") +
                MissionScreensTests::MissionXml(
                    2, 1, "MISSION_EVENT_CHECK_OUT_FRIENDS_SCORES", 10,
                    "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>true</CountWhenInactive>"),
            m_Handles);
        // The social player manager hands stories only to a live Facebook manager.
        m_Facebook = Make<cFacebookManager>("Facebook Manager");
        m_Facebook->m_IsInitialised = true; // the SDK is up
        FB::SetLoggedInForTesting(true);
        m_Sharing = Make<cFBSharing>("Sharing");
        // The manager shares through this reference; with null here a press opens no dialog.
        m_Facebook->m_SharingStories = m_Sharing;
        m_Sharing->m_DefaultImage = S("default.png");
        // The high score story holds [score] twice, to show that every occurrence is filled. The
        // order matters as well: the custom link test takes "score" as element 0.
        m_Sharing->m_Stories = Stories({{"score", "[score] points", "I scored [score] on Brisko!"},
                                        {"highscore", "New best", "A new best of [score]: [score]!"},
                                        {"character_unlock", "Unlocked", "[unlock] joined me"},
                                        {"character_unlock_rezur", "Rezur", "[unlock] is here"}});
        // Only the two score stories have a picture of their own. Keys of unlocked characters
        // match neither entry and fall back to default.png.
        auto* images = static_cast<Managed::Array<QVSocial::QVFacebook::cFBImages*>*>(
            Managed::ArrayNew(Managed::ClassOf<QVSocial::QVFacebook::cFBImages>(), 2));
        (*images)[0] = Image("share_score", "score.png");
        (*images)[1] = Image("share_highscore", "highscore.png");
        m_Sharing->m_Images = images;
        m_Share = Make<cShareAction>("Share");
        m_Share->m_StandardStoryID = S("score");
        m_Share->m_HighscoreStoryID = S("highscore");
        m_Share->m_UnlockedStoryID = S("character_unlock");
        // One frame lets the new components get through their start before a test presses
        // anything.
        Step();
    }
    void TearDown() override
    {
        // The bundle lets go of the folder before the folder is deleted.
        Foundation::Bundle::Main().Reset();
        std::filesystem::remove_all(m_Folder);
        cSocialPlayerManager::s_Instance = nullptr;
        SocialButtonsTest::TearDown();
    }

    struct StoryText
    {
        const char* id;
        const char* caption;
        const char* description;
    };
    // The link type stays as constructed, which leads to the app-centre link. A story with a link
    // of its own needs m_LinkType and m_CustomLink set afterwards.
    Managed::Array<cFBStory*>* Stories(std::initializer_list<StoryText> texts)
    {
        auto* stories = static_cast<Managed::Array<cFBStory*>*>(
            Managed::ArrayNew(Managed::ClassOf<cFBStory>(), static_cast<int>(texts.size())));
        int i = 0;
        for (const StoryText& text : texts)
        {
            cFBStory* story = New<cFBStory>();
            story->m_ID = S(text.id);
            story->m_LinkCaption = S(text.caption);
            story->m_LinkDescription = S(text.description);
            (*stories)[i++] = story;
        }
        return stories;
    }
    QVSocial::QVFacebook::cFBImages* Image(const char* key, const char* file)
    {
        auto* image = New<QVSocial::QVFacebook::cFBImages>();
        image->m_Key = S(key);
        image->m_ImageFileName = S(file);
        return image;
    }
    // The one feed dialog opened since the last call.
    FB::FeedRecord OneFeed()
    {
        // Taking the feeds also empties the record, so each call sees just the dialogs opened
        // since the one before. The check does not stop the test, because GoogleTest's fatal
        // assertions need a void function; an empty record is returned instead.
        std::vector<FB::FeedRecord> feeds = FB::TakeFeeds();
        EXPECT_EQ(feeds.size(), 1u);
        return feeds.empty() ? FB::FeedRecord{} : feeds[0];
    }
    // Progress of the share mission, the first in the list made by SetUp.
    int Shared() { return m_Missions->GetActiveMission(0)->GetCurrentCount(); }

    std::string m_Folder;
    cSocialPlayerManager* m_Social = nullptr;
    cMissionManager* m_Missions = nullptr;
    cFBSharing* m_Sharing = nullptr;
    cShareAction* m_Share = nullptr;
};

TEST_F(SharingTest, APlainScoreSendsTheStandardStoryWithTheScoreGrouped)
{
    EXPECT_EQ(T(m_Sharing->m_ImageURL), kPictures) << "the path on the settings' host";
    m_Share->SetScoreShareDetails(false, 1234567);
    Press(m_Share, "OnShare");
    const FB::FeedRecord feed = OneFeed();
    EXPECT_EQ(feed.m_ToId, "");
    // Built from the settings' app-centre address, the app id 4242 and the id of the logged-in
    // user, 12345.
    EXPECT_EQ(feed.m_Link, "https://apps.example.test/4242/?share_story=12345");
    EXPECT_EQ(feed.m_LinkName, "Brisko");
    // The number 1234567 is grouped into "1,234,567" before it replaces [score] in both the
    // caption and the description.
    EXPECT_EQ(feed.m_LinkCaption, "1,234,567 points");
    EXPECT_EQ(feed.m_LinkDescription, "I scored 1,234,567 on Brisko!");
    EXPECT_EQ(feed.m_Picture, std::string(kPictures) + "score.png") << "the key \"share_score\"";
    // Joining the four fields checks in one line that each of them is empty.
    EXPECT_EQ(feed.m_MediaSource + feed.m_ActionName + feed.m_ActionLink + feed.m_Reference, "");
    EXPECT_FALSE(feed.m_HasProperties);
    EXPECT_TRUE(feed.m_HasCallback);
    // The success is counted only once the SDK's answer has been delivered, so the count is read
    // after settling.
    Settle();
    EXPECT_EQ(Shared(), 1) << "the dialog's success reached the manager and the button";

    // A new high score: its own story, every placeholder filled, its own picture.
    m_Share->SetScoreShareDetails(true, S("12,000"));
    // This set-up passed the score as text, and "12,000" goes into the story as given.
    Press(m_Share, "OnShare");
    const FB::FeedRecord best = OneFeed();
    EXPECT_EQ(best.m_LinkDescription, "A new best of 12,000: 12,000!");
    EXPECT_EQ(best.m_Picture, std::string(kPictures) + "highscore.png");
}

TEST_F(SharingTest, StoriesMatchInAnyCaseAndPicturesOnlyExactly)
{
    const struct
    {
        const char* id;
        const char* key;
        const char* defaultImage;
        const char* picture; // null: nothing shared
    } cases[] = {
        {"score", "share_score", "default.png", "score.png"},
        {"SCORE", "share_score", "default.png", "score.png"},
        {"Score", "Share_Score", "default.png", "default.png"},
        {"score", "no_such_key", "default.png", "default.png"},
        {"score", "share_score", "", ""}, // no default image: no picture at all
        {"score", "", "default.png", ""},
        {"scores", "share_score", "default.png", nullptr},
        {"", "share_score", "default.png", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + "/" + c.key + "/" + c.defaultImage);
        // Only the default picture varies between cases; the stories and the two keyed pictures
        // stay those of SetUp.
        m_Sharing->m_DefaultImage = S(c.defaultImage);
        // Called directly and not through the button, so that ids and keys the button would not
        // produce can be tried. The arguments are the story id, the placeholder, its replacement
        // and the picture key.
        m_Sharing->ShareStory(S(c.id), S("[score]"), S("7"), S(c.key));
        std::vector<FB::FeedRecord> feeds = FB::TakeFeeds();
        // Null and empty mean different things in the table: null expects no dialog at all, while
        // "" expects a dialog without a picture.
        if (c.picture == nullptr)
        {
            EXPECT_TRUE(feeds.empty());
            continue;
        }
        // Fatal on purpose, since the lines below index the first feed.
        ASSERT_EQ(feeds.size(), 1u);
        EXPECT_EQ(feeds[0].m_LinkDescription, "I scored 7 on Brisko!");
        // The first character tells an empty name from a real one: "score.png" expects the prefix
        // plus that name, "" expects an empty address and not the bare prefix.
        EXPECT_EQ(feeds[0].m_Picture, *c.picture ? std::string(kPictures) + c.picture : std::string());
    }
}

TEST_F(SharingTest, LinksForALoggedOutPlayerAndCustomLinks)
{
    FB::SetLoggedInForTesting(false); // I still hold my Facebook account from earlier
    m_Share->SetScoreShareDetails(false, 5);
    Press(m_Share, "OnShare");
    // m_Me still holds the id 12345, so "guest" shows that the link follows the login and not the
    // remembered player.
    EXPECT_EQ(OneFeed().m_Link, "https://apps.example.test/4242/?share_story=guest");

    cFBStory* score = (*m_Sharing->m_Stories)[0];
    score->m_LinkType = QVSocial::FB_CUSTOM_LINK;
    score->m_CustomLink = S("https://brisko.example.test/play");
    Press(m_Share, "OnShare");
    // The custom address goes out as it stands, with no app id and no share_story part added.
    EXPECT_EQ(OneFeed().m_Link, "https://brisko.example.test/play");
}

TEST_F(SharingTest, WithoutAnImageHostStoriesGoOutWithoutAPicture)
{
    // m_Sharing woke earlier and already holds its address, so the missing file is tried on newly
    // made components.
    std::remove((m_Folder + "/SocialServices.settings").c_str());
    auto* sharing = Make<cFBSharing>("Sharing without settings");
    EXPECT_EQ(T(sharing->m_ImageURL), "");
    auto* given = Make<cFBSharing>("Sharing with an address");
    given->m_ImageURL = S("https://own.example.test/img/");
    // Make has woken the component once with no address. Waking it again by hand shows what
    // happens to an address that is already set.
    Press(given, "Awake");
    EXPECT_EQ(T(given->m_ImageURL), "https://own.example.test/img/") << "a full address stays";

    sharing->m_Stories = m_Sharing->m_Stories;
    sharing->m_DefaultImage = S("default.png");
    m_Facebook->m_SharingStories = sharing;
    m_Share->SetScoreShareDetails(false, 5);
    Press(m_Share, "OnShare");
    const FB::FeedRecord feed = OneFeed();
    // Although a default picture is set, there is no host to put in front of it, so the whole
    // address is left empty and not just a file name.
    EXPECT_EQ(feed.m_Picture, "");
    EXPECT_EQ(feed.m_Link, "4242/?share_story=12345") << "no app-centre address set";

    // Without a sharing component the manager shares nothing.
    m_Facebook->m_SharingStories = nullptr;
    Press(m_Share, "OnShare");
    EXPECT_TRUE(FB::TakeFeeds().empty());
}

TEST_F(SharingTest, UnlocksShareTheirStoryAndRezurKeepsHers)
{
    // The first text replaces [unlock] in the story, and the second serves as the picture key.
    m_Share->SetCharacterUnlockShareDetails(S("Ana"), S("character_ana"));
    Press(m_Share, "OnShare");
    FB::FeedRecord feed = OneFeed();
    EXPECT_EQ(feed.m_LinkDescription, "Ana joined me");
    EXPECT_EQ(feed.m_Picture, std::string(kPictures) + "default.png") << "the item id is the key";

    m_Share->SetCharacterUnlockShareDetails(S("Rezur"), S("character_rezur"));
    Press(m_Share, "OnShare");
    EXPECT_EQ(OneFeed().m_LinkDescription, "Rezur is here");
    // Setting up this character rewrites the button's own story id, which is why the next
    // character is shared with the same story.
    EXPECT_EQ(T(m_Share->m_UnlockedStoryID), "character_unlock_rezur");
    m_Share->SetCharacterUnlockShareDetails(S("Ana"), S("character_ana"));
    Press(m_Share, "OnShare");
    EXPECT_EQ(OneFeed().m_LinkDescription, "Ana is here") << "the button keeps her story";

    // An empty story id shares nothing.
    m_Share->m_UnlockedStoryID = S("");
    // The unlock details from above are still in force, so this press tries the empty unlock id.
    // The next one does the same for the high score id, and both are checked together at the end.
    Press(m_Share, "OnShare");
    m_Share->SetScoreShareDetails(true, 3);
    m_Share->m_HighscoreStoryID = S("");
    Press(m_Share, "OnShare");
    EXPECT_TRUE(FB::TakeFeeds().empty());
}

// Each score set-up used to add the success handler again, so one share counted twice.
TEST_F(SharingTest, TwoSetUpsAndOneShareCountOneSharedScore)
{
    m_Share->SetScoreShareDetails(false, 100);
    m_Share->SetScoreShareDetails(true, 200);
    // The second set-up must not add another handler; with two, the single share below would count
    // 2.
    EXPECT_EQ(cFacebookManager::OnShareStorySuccess.HandlerCount(), 1u);
    Press(m_Share, "OnShare");
    // The record itself is not needed. The call clears it and checks that a single dialog was
    // opened.
    OneFeed();
    Settle();
    EXPECT_EQ(Shared(), 1);

    // A failed dialog counts nothing; a disabled button stops listening.
    Configure("");
    // Configure reset the SDK layer, so the login has to be switched on again for the dialog to
    // open as a logged-in player.
    FB::SetLoggedInForTesting(true);
    Press(m_Share, "OnShare");
    OneFeed();
    Settle();
    EXPECT_EQ(Shared(), 1);
    m_Share->set_enabled(false);
    EXPECT_EQ(cFacebookManager::OnShareStorySuccess.HandlerCount(), 0u);
    // Raised by hand with no dialog behind it, so an unchanged count can only mean that the button
    // is not listening.
    cFacebookManager::OnShareStorySuccess.Raise();
    EXPECT_EQ(Shared(), 1);
    m_Share->set_enabled(true);
    m_Share->SetScoreShareDetails(false, 1);
    // Enabling alone is not what this relies on: the score set-up in between attaches the handler
    // again, and the count goes from 1 to 2.
    cFacebookManager::OnShareStorySuccess.Raise();
    EXPECT_EQ(Shared(), 2);
}

// ---- the buttons ----

TEST_F(SocialButtonsTest, TheLoginToggleFollowsTheStateAndIsQuietWhileLoggingIn)
{
    cGameManager* game = New<cGameManager>();
    cGameManager::s_Instance = game;
    cAudioManager* audio = New<cAudioManager>();
    // The toggle plays its sounds through the game manager's audio manager, so both must exist
    // before the first press.
    game->m_AudioManager = audio;
    auto* toggle = Make<cFacebookLogInOut>("Facebook button");
    const struct
    {
        const char* name;
        bool loggedIn;
        cFacebookManager::eFacebookState state;
        const char* call; // the SDK's, or null
        eSound sound;     // with `call`
    } cases[] = {
        {"logged out", false, cFacebookManager::STATE_NOT_LOGGED_IN, "Login public_profile,user_friends", UI_CONFIRM},
        {"logged in", true, cFacebookManager::STATE_LOGGED_IN, "Logout", UI_BACK},
        {"logging in", false, cFacebookManager::STATE_LOGGING_IN, nullptr, UI_CONFIRM},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new manager. The state is written afterwards, because the helper
        // changes only the SDK's login.
        UseFacebook(c.loggedIn);
        m_Facebook->m_State = c.state;
        // Drops calls logged by the set-up or by the case before, so the exact comparison below
        // sees this press alone.
        FB::TakeCallLog();
        audio->m_SoundsPlayed = 0;
        Press(toggle, "ToggleFacebookLoginState");
        const std::vector<std::string> calls = FB::TakeCallLog();
        if (c.call == nullptr)
        {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(audio->m_SoundsPlayed, 0);
            // Nothing was asked of the SDK here, so there is no answer to settle.
            continue;
        }
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
        EXPECT_EQ(audio->m_SoundsPlayed, 1);
        EXPECT_EQ(audio->m_LastSound, c.sound);
        EXPECT_TRUE(audio->m_LastSoundAllowedDuplicates);
        // The answer to this case's login or logout is delivered before the next case swaps in
        // another manager.
        Settle();
    }
    // No manager: nothing, and no sound.
    cFacebookManager::s_Instance = nullptr;
    audio->m_SoundsPlayed = 0;
    Press(toggle, "ToggleFacebookLoginState");
    EXPECT_EQ(audio->m_SoundsPlayed, 0);
    cGameManager::s_Instance = nullptr;
}

TEST_F(SocialButtonsTest, TheFriendsAndGameCenterButtons)
{
    cMissionManager* missions = MissionScreensTests::MakeMissionManager(
        MissionScreensTests::MissionXml(
            1, 1, "MISSION_EVENT_CHECK_OUT_FRIENDS_SCORES", 10,
            "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>true</CountWhenInactive>"),
        m_Handles);
    auto* friends = Make<cFriendsButtonPressed>("Friends button");
    Press(friends, "OnFriendsPageOpened");
    Press(friends, "OnFriendsPageOpened");
    // Each opening of the page counts, so two presses give 2.
    EXPECT_EQ(missions->GetActiveMission(0)->GetCurrentCount(), 2);

    // The application records the addresses it is asked to open, so it has to exist before a press
    // that may open one.
    ASSERT_NE(UIKit::CreateSharedApplication("SocialButtonsTestDelegate"), nullptr);
    auto* open = Make<cOpenGameCenter>("Game Center button");
    Press(open, "OpenGameCenter"); // no manager: nothing
    UseGameCenter();
    // The wrapper is built around the manager, so the manager has to come first.
    cGameCenterManager::m_Wrapper = cGameCenterWrapper::New(m_GameCenter);
    QuilApp* app = New<QuilApp>();
    // The id ends up in the page's address: "123456789" gives "gamecenter:id:123456789".
    app->m_iOS_AppID = S("123456789");
    QuilApp::s_Instance = app;
    // Signed out: the sign-in, not the page.
    GameCenterTests::ScopedRecordingGameCenter recorder;
    Press(open, "OpenGameCenter");
    EXPECT_TRUE(UIKit::Application::Shared()->OpenedURLs().empty()) << "signed out, the page's address reaches nothing";
    EXPECT_EQ(GameCenterTests::Calls(), std::vector<std::string>{"_AuthGameCenter"});
    EXPECT_TRUE(open->m_bSigningIn);
    // A second press does not answer twice; the refusal ends the sign-in (no popups here: no notice).
    Press(open, "OpenGameCenter");
    EXPECT_EQ(cGameCenterManager::OnAuthenticatedFailed.HandlerCount(), 1u);
    // The refusal is delivered by hand, as the recording entry points only note the request. Its
    // handler is what clears m_bSigningIn.
    m_GameCenter->onAuthenticationFailed(S(""));
    EXPECT_FALSE(open->m_bSigningIn);
    // Signed in: the game's page.
    GameCenterTests::SignedIn() = true;
    Press(open, "OpenGameCenter");
    EXPECT_EQ(UIKit::Application::Shared()->OpenedURLs(), std::vector<std::string>{"gamecenter:id:123456789"});
    // The shared application is global and would otherwise stay on, with its opened addresses, for
    // later tests.
    UIKit::DestroySharedApplication();
}

TEST_F(SocialButtonsTest, TheServicesSingletonKeepsItsFirstComponent)
{
    // Cleared first, so that the component made next is the one that takes the place.
    QVSocial::cGoogleServicesManager::m_Instance = nullptr;
    auto* first = Make<QVSocial::cGoogleServicesManager>("Services");
    EXPECT_EQ(QVSocial::cGoogleServicesManager::GetInstance(), first);
    // The duplicate wakes as the first did, and takes only itself away.
    GameObject& second = WithScriptBehaviour<QVSocial::cGoogleServicesManager>("Services again");
    // The id is kept and not a pointer, because the component is expected to be destroyed already
    // and only a lookup by id can show that.
    const int secondComponent = m_Objects.back();
    EXPECT_EQ(FindObjectInMemory(secondComponent), nullptr) << "the duplicate component is gone";
    EXPECT_EQ(QVSocial::cGoogleServicesManager::GetInstance(), first);
    EXPECT_EQ(second.GetComponentCount(), 1) << "its game object stays, with its transform";
    // The first component belongs to this test, so the static must not go on pointing at it
    // afterwards.
    QVSocial::cGoogleServicesManager::m_Instance = nullptr;
}
} // namespace
