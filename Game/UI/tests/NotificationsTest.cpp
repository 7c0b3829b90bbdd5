// The toasts: the notification manager's queue and its six banners built in code (each banner an
// object with a Canvas and a legacy Animation whose default clip is the 0.25 s code-made clip),
// stepped on the frame driver's fixed clock (0.02 s). Checks the order and timing of queued
// banners, their texts, the canvases, a kind without its banner, and the Facebook welcome's waits.

#include "Game/UI/tests/UITestSupport.h"

#include "Game/Progression/DailyChallengeLettersDisplay.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/NotificationManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Platform/TextComponents/TextComponents.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <string>

namespace
{
using namespace UITest;

// Fixture for the toast tests. A test calls MakeAll, queues requests on m_Manager, steps frames
// and reads the outcome through PlayingNow, CanvasOn and the banners' texts. The singletons, the
// login event and the time manager's slot outlive a single test, so SetUp and TearDown both put
// them into a known state.
class NotificationsTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kTextComponentsAssemblyFileName});
        RegisterTimeInternalCalls();
        // the welcome's timer reads Time.deltaTime: a time manager that is never updated keeps
        // its nominal 0.02 s, the frame driver's step
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        m_Time = static_cast<TimeManager*>(::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        ResetNotificationStatics();
    }
    void TearDown() override
    {
        // The base tear-down still runs with the test's time manager in the slot. The previous
        // manager then goes back before m_Time is destroyed, so the slot does not point at a dead
        // object in between.
        UIPageTest::TearDown();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
        ResetNotificationStatics();
    }
    // Clears what a test leaves in static storage. A stale m_sInstance could make the next test's
    // manager count as a second one, which destroys its own object, and a handler left on the
    // login event would still be called by the next Raise.
    static void ResetNotificationStatics()
    {
        cNotificationManager::m_sInstance = nullptr;
        cFacebookManager::OnManualFBLoginCall.Clear();
        cSocialPlayerManager::s_Instance = nullptr;
        cFacebookManager::s_Instance = nullptr;
    }

    // An object with a Canvas and an Animation whose default clip is m_In.
    ::GameObject& BannerObject(const char* name)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", "Canvas", "Animation", nullptr);
        // This object does not come from Made, so its id is added to the list by hand.
        m_Made.push_back(made->GetInstanceID());
        made->GetTransform().SetParent(&m_Canvas->GetTransform());
        ::Animation* animation = made->QueryComponent<::Animation>();
        // With automatic play on, the Animation would start its default clip by itself and Playing
        // would report a banner nobody asked for.
        animation->m_PlayAutomatically = false;
        animation->m_Animation = PPtr<AnimationClip>(m_In->GetInstanceID());
        animation->m_Animations.push_back(PPtr<AnimationClip>(m_In->GetInstanceID()));
        return *made;
    }
    TMPro::TextMeshProUGUI* Text(::GameObject& parent, const char* name)
    {
        // asleep: the banners' texts are set and read back, never drawn here
        ::GameObject& object = Made(name, &parent);
        object.Deactivate();
        return Add<TMPro::TextMeshProUGUI>(object);
    }
    // Makes a banner of kind T on a BannerObject and points its m_Animation at the wrapper of the
    // Animation on that same object. Playing reads this reference, so a banner left without it
    // would count as silent.
    template <typename T>
    T* Banner(const char* name)
    {
        ::GameObject& object = BannerObject(name);
        T* banner = Add<T>(object);
        banner->m_Animation = static_cast<OrvexEngine::Animation*>(ScriptingWrapperFor(object.QueryComponent<::Animation>()));
        return banner;
    }
    // Reads the Canvas on the component's own object, without a null check: the object must have
    // been created with one, as MakeAll does for the manager and BannerObject for the banners.
    static bool CanvasOn(OrvexEngine::Component* component)
    {
        return NativeObject(component).QueryComponent<::UI::Canvas>()->GetEnabled();
    }
    // A missing m_Animation counts as not playing, but the banner itself must exist.
    static bool Playing(cNotificationBanner* banner) { return banner->m_Animation && banner->m_Animation->get_isPlaying(); }

    // The manager on a canvas object with all six banners.
    void MakeAll(bool withAchievement = true)
    {
        ::GameObject* object = CreateGameObject("Notifications", 1, 0, "RectTransform", "Canvas", nullptr);
        m_Made.push_back(object->GetInstanceID());
        // The manager is added while its banner fields are still empty. They are filled at the end
        // of this method, before the first frame runs the Start that switches the canvases off.
        m_Manager = Add<cNotificationManager>(*object);
        m_Mission = Banner<cMissionNotification>("Mission");
        m_Mission->m_NameText = Text(NativeObject(m_Mission), "Name");
        m_Mission->m_DescriptionText = Text(NativeObject(m_Mission), "Description");
        m_Set = Banner<cMissionSetCompleteNotification>("MissionSet");
        m_Set->m_NameText = Text(NativeObject(m_Set), "Name");
        m_Set->m_DescriptionText = Text(NativeObject(m_Set), "Description");
        m_Set->m_Multiplier = Text(NativeObject(m_Set), "Multiplier");
        m_Achievement = Banner<cAchievementNotification>("Achievement");
        m_Achievement->m_NameText = Text(NativeObject(m_Achievement), "Name");
        m_Money = Banner<cMoneyRewardNotification>("Money");
        m_Money->m_DescriptionText = Text(NativeObject(m_Money), "Description");
        m_Welcome = Banner<cFacebookWelcomeNotification>("Welcome");
        m_Welcome->m_DescriptionText = Text(NativeObject(m_Welcome), "Description");
        m_Daily = Banner<cDailyChallengeNotification>("Daily");
        m_Daily->m_LettersDisplay = Add<cDailyChallengeLettersDisplay>(NativeObject(m_Daily));
        m_Manager->m_MissionNotification = m_Mission;
        m_Manager->m_MissionSetCompleteNotification = m_Set;
        // Without this assignment the achievement banner still exists and PlayingNow can still
        // look at it; the manager just has no banner for that kind.
        if (withAchievement)
            m_Manager->m_AchievementNotification = m_Achievement;
        m_Manager->m_MoneyRewardNotification = m_Money;
        m_Manager->m_FacebookWelcomeNotification = m_Welcome;
        m_Manager->m_DailyChallengeNotification = m_Daily;
    }
    // Which banner plays after the frame: a letter per kind, "-" for none.
    std::string PlayingNow()
    {
        // Letters are collected in table order, so two banners playing at once would read "MS" and
        // fail a test that expects a single letter.
        std::string now;
        const std::pair<cNotificationBanner*, char> banners[] = {{m_Mission, 'M'}, {m_Set, 'S'}, {m_Achievement, 'A'},
                                                                 {m_Money, '$'},   {m_Welcome, 'W'}, {m_Daily, 'D'}};
        for (const auto& [banner, letter] : banners)
            if (Playing(banner))
                now += letter;
        return now.empty() ? "-" : now;
    }
    // Frames until the queue is empty (at most `limit`), one entry of PlayingNow a frame.
    std::vector<std::string> RunQueue(int limit = 200)
    {
        std::vector<std::string> frames;
        // The first frame runs even on an empty queue. The count is tested before each further
        // frame, so the last entry belongs to the frame that emptied the queue. Reaching the limit
        // just ends the loop, so a caller that cares checks GetQueuedCount afterwards.
        for (int i = 0; i < limit && (i == 0 || m_Manager->GetQueuedCount() > 0); ++i)
        {
            Frame();
            frames.push_back(PlayingNow());
        }
        return frames;
    }
    // Runs of equal entries: {"M", 13}, {"-", 1}, ...
    static std::vector<std::pair<std::string, int>> Runs(const std::vector<std::string>& frames)
    {
        // An entry equal to the last run lengthens it, any other opens a new one: M, M, -, A
        // becomes {"M", 2}, {"-", 1}, {"A", 1}. No frames give no runs.
        std::vector<std::pair<std::string, int>> runs;
        for (const std::string& frame : frames)
            if (!runs.empty() && runs.back().first == frame)
                ++runs.back().second;
            else
                runs.push_back({frame, 1});
        return runs;
    }

    ::Object* m_PreviousTime = nullptr;
    TimeManager* m_Time = nullptr;
    // This and the banner pointers below are null until MakeAll has run, and the helpers use them
    // unchecked.
    cNotificationManager* m_Manager = nullptr;
    cMissionNotification* m_Mission = nullptr;
    cMissionSetCompleteNotification* m_Set = nullptr;
    cAchievementNotification* m_Achievement = nullptr;
    cMoneyRewardNotification* m_Money = nullptr;
    cFacebookWelcomeNotification* m_Welcome = nullptr;
    cDailyChallengeNotification* m_Daily = nullptr;
};

TEST_F(NotificationsTest, ThreeRequestsPlayInOrderEachAfterThePreviousClipEnded)
{
    MakeAll();
    Frame(); // Start: every canvas off
    EXPECT_FALSE(CanvasOn(m_Manager));
    EXPECT_FALSE(CanvasOn(m_Mission));
    EXPECT_FALSE(CanvasOn(m_Money));
    m_Manager->AddNewMissionPopup(Str("Run 500m"), Str("Mission complete"));
    m_Manager->AddNewAchievementPopup(Str("Kudos"));
    m_Manager->AddNeMoneyRewardPopup(Str("currency_gems"), 5);
    EXPECT_EQ(m_Manager->GetQueuedCount(), 3);
    EXPECT_EQ(PlayingNow(), "-"); // nothing before the next update

    Frame();
    EXPECT_EQ(PlayingNow(), "M");
    EXPECT_TRUE(CanvasOn(m_Manager));
    EXPECT_TRUE(CanvasOn(m_Mission));
    EXPECT_EQ(Utf8(m_Mission->m_NameText->get_text()), "Run 500m");
    EXPECT_EQ(Utf8(m_Mission->m_DescriptionText->get_text()), "Mission complete");

    std::vector<std::string> frames = RunQueue();
    // RunQueue starts after the frame that already showed the mission banner, so that frame is put
    // back in front to give M its full length.
    frames.insert(frames.begin(), "M");
    const auto runs = Runs(frames);
    // Three banners, each followed by a gap, make six runs. The test has to stop here on another
    // count, since the lines below index runs[0] to runs[5].
    ASSERT_EQ(runs.size(), 6u) << testing::PrintToString(runs);
    EXPECT_EQ(runs[0].first, "M");
    // two frames without a banner: the clip ends in one frame's animation step, the next update
    // removes the head, and the update after that starts the next banner
    EXPECT_EQ(runs[1], (std::pair<std::string, int>{"-", 2}));
    EXPECT_EQ(runs[2].first, "A");
    EXPECT_EQ(runs[3], (std::pair<std::string, int>{"-", 2}));
    EXPECT_EQ(runs[4].first, "$");
    // The last gap is two frames long as well: one in which the clip has ended with the request
    // still queued, and one whose update removes it and so ends RunQueue.
    EXPECT_EQ(runs[5], (std::pair<std::string, int>{"-", 2}));
    // 0.25 / 0.02 is 12.5 and the added half makes it 13, so each banner may play for 12 to 14
    // frames. The clip does not end on a frame boundary, hence the margin of one.
    const int clipFrames = static_cast<int>(kClipLength / 0.02f + 0.5f);
    for (int i : {0, 2, 4})
    {
        EXPECT_GE(runs[i].second, clipFrames - 1) << runs[i].first;
        EXPECT_LE(runs[i].second, clipFrames + 1) << runs[i].first;
    }
    EXPECT_EQ(Utf8(m_Achievement->m_NameText->get_text()), "Kudos");
    EXPECT_EQ(Utf8(m_Money->m_DescriptionText->get_text()), "You have received 5 Gems");
    // after the last: the manager's and the four kinds' canvases off, money and daily keep theirs
    EXPECT_FALSE(CanvasOn(m_Manager));
    EXPECT_FALSE(CanvasOn(m_Mission));
    EXPECT_FALSE(CanvasOn(m_Achievement));
    EXPECT_TRUE(CanvasOn(m_Money));
    EXPECT_EQ(m_Manager->GetQueuedCount(), 0);
}

// One money request, by currency id and amount, with the whole sentence it must produce.
struct MoneyCase
{
    const char* currency;
    int amount;
    const char* text;
};

// Joins the toast fixture with a parameter, so each MoneyCase runs as a test of its own with a
// fresh SetUp and TearDown.
class MoneyRewardTextTest : public NotificationsTest, public testing::WithParamInterface<MoneyCase>
{
};

TEST_P(MoneyRewardTextTest, WordAndPluralFollowTheCurrencyAndAmount)
{
    MakeAll();
    m_Manager->AddNeMoneyRewardPopup(Str(GetParam().currency), GetParam().amount);
    // No frame has run, so the request is still queued and its text must already be complete: the
    // sentence is built when the request is made, not when the banner shows. The stop protects
    // GetQueued(0).
    ASSERT_EQ(m_Manager->GetQueuedCount(), 1);
    const sPopup queued = m_Manager->GetQueued(0);
    EXPECT_EQ(queued.m_Type, NOTIFICATION_TYPE_MONEY_REWARD);
    EXPECT_EQ(Utf8(queued.name), GetParam().currency);
    EXPECT_EQ(Utf8(queued.description), GetParam().text);
    EXPECT_EQ(queued.multiplier, nullptr);
}

// The cases hold two rules at their edges. An id other than the microfilms one reads as gems, as
// currency_other shows, and the plural needs an amount above 1, so 0 and 1 both take the singular.
INSTANTIATE_TEST_SUITE_P(Texts, MoneyRewardTextTest,
                         testing::Values(MoneyCase{"currency_microfilms", 1, "You have received 1 Microfilm"},
                                         MoneyCase{"currency_gems", 5, "You have received 5 Gems"},
                                         MoneyCase{"currency_gems", 1, "You have received 1 Gem"},
                                         MoneyCase{"currency_microfilms", 2, "You have received 2 Microfilms"},
                                         MoneyCase{"currency_other", 1000, "You have received 1000 Gems"},
                                         MoneyCase{"currency_gems", 0, "You have received 0 Gem"}));

TEST_F(NotificationsTest, KindsFillTheirOwnTexts)
{
    MakeAll();
    Frame();
    m_Manager->AddNewMissionSetCompletePopup(Str("Set 3"), Str("All done"), Str("x4"));
    m_Manager->AddDailyChallengePopup(Str("currency_microfilms"), 250);
    // Index 1, because the mission set request is ahead of it. The daily amount travels through
    // the queue as plain text.
    EXPECT_EQ(Utf8(m_Manager->GetQueued(1).description), "250");
    // Both banners play to their end here; the texts stay on them afterwards, which is why they
    // can be read below.
    RunQueue();
    EXPECT_EQ(Utf8(m_Set->m_NameText->get_text()), "Set 3");
    EXPECT_EQ(Utf8(m_Set->m_DescriptionText->get_text()), "All done");
    EXPECT_EQ(Utf8(m_Set->m_Multiplier->get_text()), "x4");
    // Showing the daily banner refreshes its letters once, not once a frame.
    EXPECT_EQ(m_Daily->m_LettersDisplay->m_RefreshCount, 1);
    EXPECT_FALSE(CanvasOn(m_Set));
    EXPECT_TRUE(CanvasOn(m_Daily));
}

TEST_F(NotificationsTest, KindWithoutItsBannerBlocksTheQueue)
{
    MakeAll(false);
    Frame();
    m_Manager->AddNewAchievementPopup(Str("Kudos"));
    m_Manager->AddNewMissionPopup(Str("Run"), Str("Done"));
    // 30 frames are more than two clip lengths, so a queue that skipped the achievement at its
    // head would have shown the mission by now.
    Frame(30);
    EXPECT_EQ(PlayingNow(), "-");
    EXPECT_EQ(m_Manager->GetQueuedCount(), 2);
    EXPECT_FALSE(CanvasOn(m_Manager));
}

TEST_F(NotificationsTest, SecondManagerDestroysItsObject)
{
    MakeAll();
    ::GameObject* copy = CreateGameObject("Notifications copy", 1, 0, "RectTransform", nullptr);
    // Taken beforehand, because the object is gone once the component has been added and its
    // pointer must not be used again. The lookup by id then finds nothing.
    const int32_t copyID = copy->GetInstanceID();
    m_Ui->World().AddBehaviour(*copy, Managed::ClassOf<cNotificationManager>());
    EXPECT_EQ(FindObjectInMemory(copyID), nullptr);
    EXPECT_EQ(cNotificationManager::GetInstance(), m_Manager);
}

// Adds the social player and the Facebook manager that the welcome depends on. The tests set the
// conditions by hand: the timer, the refresh state and the first name.
class FacebookWelcomeTest : public NotificationsTest
{
protected:
    cSocialPlayer* MakeMe(const char* firstName)
    {
        ::GameObject& object = Made("Social");
        auto* social = Add<cSocialPlayerManager>(object); // its Awake makes me
        cSocialPlayer* me = social->GetMe();
        me->AddSocialAccount(SOCIAL_FACEBOOK, Str("42"), Str(firstName), Str("Lima"));
        m_Facebook = Add<cFacebookManager>(Made("Facebook"));
        cFacebookManager::s_Instance = m_Facebook;
        return me;
    }
    // The Facebook service refreshes while its login is under way.
    void FacebookRefreshing(bool refreshing)
    {
        // m_Facebook is set by MakeMe, so that has to run first.
        m_Facebook->m_State = refreshing ? cFacebookManager::STATE_LOGGING_IN : cFacebookManager::STATE_NOT_LOGGED_IN;
    }
    cFacebookManager* m_Facebook = nullptr;
    // Searches the whole queue. A welcome that is already playing is found too, since a request
    // stays at the head until its clip has ended.
    bool WelcomeQueued() const
    {
        for (int i = 0; i < m_Manager->GetQueuedCount(); ++i)
            if (m_Manager->GetQueued(i).m_Type == NOTIFICATION_TYPE_FACEBOOK_WELCOME)
                return true;
        return false;
    }
};

TEST_F(FacebookWelcomeTest, EarlyLoginWaitsForTheTimerAndTheRefresh)
{
    MakeAll();
    MakeMe("Ana");
    Frame(); // Start subscribes to the manual login
    FacebookRefreshing(true);
    cFacebookManager::OnManualFBLoginCall.Raise();
    EXPECT_FALSE(WelcomeQueued());
    // the timer passes 3 s after 150 frames of 0.02 s; the refresh still runs
    Frame(200);
    EXPECT_FALSE(WelcomeQueued());
    EXPECT_GE(m_Manager->m_FBWelcomeTimer, 3.0f);
    FacebookRefreshing(false);
    int frames = 0;
    // The cap of 10 turns a welcome that does not come into a failed assertion instead of an
    // endless loop.
    while (!WelcomeQueued() && frames < 10)
    {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(WelcomeQueued());
    EXPECT_EQ(frames, 1); // the frame after the refresh ended
    // Queuing the welcome sets the timer back, so a later login would count from zero again.
    EXPECT_EQ(m_Manager->m_FBWelcomeTimer, 0.0f);
    RunQueue();
    EXPECT_EQ(Utf8(m_Welcome->m_DescriptionText->get_text()), "Welcome Ana!");
    EXPECT_FALSE(CanvasOn(m_Welcome));
}

TEST_F(FacebookWelcomeTest, TimerCountsFromTheLoginInFrames)
{
    MakeAll();
    MakeMe("Ana");
    Frame();
    cFacebookManager::OnManualFBLoginCall.Raise();
    int frames = 0;
    // 400 frames are 8 s, far beyond the expected 3 s.
    while (!WelcomeQueued() && frames < 400)
    {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(WelcomeQueued());
    // 150 frames of 0.02 s bring the timer to 3 s (give or take the float sum), then the
    // coroutine's checks pass in the next step
    EXPECT_GE(frames, 150);
    // 150 to 153 frames are 3.00 to 3.06 s.
    EXPECT_LE(frames, 153);
}

TEST_F(FacebookWelcomeTest, NoFirstNameOrNoFacebookGetsNoWelcome)
{
    MakeAll();
    MakeMe("");
    Frame();
    // The timer is put at its goal by hand, so the empty first name is what holds the welcome
    // back, not the wait.
    m_Manager->m_FBWelcomeTimer = 3.0f;
    m_Manager->AddNewFacebookWelcomePopup();
    EXPECT_FALSE(WelcomeQueued());
    cSocialPlayerManager::s_Instance = nullptr; // no social player manager: not connected
    m_Manager->AddNewFacebookWelcomePopup();
    // A request can also wait and be queued some frames later, so its absence is checked after a
    // few more frames.
    Frame(5);
    EXPECT_FALSE(WelcomeQueued());
}

TEST_F(FacebookWelcomeTest, EveryPlayerMarkIsReplaced)
{
    MakeAll();
    MakeMe("Bea");
    Frame();
    // Two marks, because replacing just the first would leave a "[Player]" in the text.
    m_Welcome->m_TextToShow = Str("[Player], hi [Player]");
    m_Manager->m_FBWelcomeTimer = 3.0f;
    m_Manager->AddNewFacebookWelcomePopup();
    // With the timer at 3 s and no refresh under way the request is queued within the call itself,
    // without a frame in between.
    ASSERT_TRUE(WelcomeQueued());
    Frame();
    EXPECT_EQ(Utf8(m_Welcome->m_DescriptionText->get_text()), "Bea, hi Bea");
    EXPECT_TRUE(CanvasOn(m_Welcome));
}
} // namespace
