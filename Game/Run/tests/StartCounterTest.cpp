// The countdown on the run world's fixed clock: the start and resume timelines, the pause, the
// advertisement hold, the cancel, the tutorial prompt, and a digit's fade and zoom.
#include "Game/Run/tests/RunPagesTestSupport.h"

#include "Game/Run/StartCounter.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <cmath>
#include <string>
#include <vector>

namespace RunTests
{
namespace
{
// Turns Watch's seconds into a number of frames and nothing else. CounterStep moves the clock by
// kFrame, so the two have to stay equal, or Watch would cover a different span than its caller
// asked for.
constexpr float kCounterFrame = 1.0f / 60.0f;
constexpr float kCounterTolerance = 0.021f; // a fixed step
constexpr const char* kCounterPage = "ingame_321GO_Page";
// The index does triple duty: it is cast to the digit's eImage value, it is the slot in the
// counter's m_pImage, and index 3 selects the GO sound in Watch. Reordering the names alone would
// break all three.
constexpr const char* kDigits[4] = {"3", "2", "1", "GO"};

// One observed change, or one expected change in a timeline. The time is in seconds from the call
// of Watch, not from the start of the test.
struct CounterEvent
{
    std::string what;
    float at;
};

class StartCounterTest : public RunPagesTest
{
protected:
    void SetUp() override
    {
        RunPagesTest::SetUp();
        MakeLevel();
        MakePageGroup("InGameOverlays", GROUP_TYPE_OVERLAY, {kCounterPage});
        // The array comes from the counter and is filled in place, so it must already hold four
        // slots before the loop writes to it.
        auto* images = m_Counter->m_pImage;
        ASSERT_EQ(images->m_Length, 4);
        for (int i = 0; i < 4; ++i)
        {
            ::GameObject& object = RectObject(kDigits[i], &PageObject(kCounterPage));
            cStartCounterImageScale* image = AddScript<cStartCounterImageScale>(object);
            image->m_ImageType = static_cast<cStartCounterImageScale::eImage>(i);
            image->m_pImage = AddScript<OrvexEngine::UI::Image>(object);
            ASSERT_NE(image->m_pImage.Get(), nullptr);
            image->get_gameObject()->SetActive(false); // the countdown switches each digit on
            (*images)[i] = image;
            m_Images[i] = image;
        }
        Step(); // Start: the counter registers, the group registers its page
        // Runs out any fixed steps still owed, so that a test's first CounterStep does not also
        // have to make up for the setup's.
        while (m_Time->StepFixedTime())
        {
        }
        // Watch reads sounds from m_Audio and the tests drive m_Counter directly, so both must be
        // the very objects the game uses. Otherwise the checks would look at bystanders.
        ASSERT_EQ(m_Game->m_AudioManager, m_Audio);
        ASSERT_EQ(m_Game->m_StartCounter.Get(), m_Counter);
        RunCallLog().clear();
    }

    cStartCounterImageScale* Image(int i) const { return m_Images[i]; }

    // A frame as the player loop runs it: the fixed steps up to the frame's time first, so the
    // invocations' clock (the earlier of the fixed and the frame time) keeps up.
    void CounterStep()
    {
        // The clock moves before the time manager reads it, and the fixed steps run before the
        // behaviours update. A tick that falls due within this frame is therefore already visible
        // to the digits' update in the same frame.
        KestroKit::ClockNow() += kFrame;
        m_Time->Update();
        while (m_Time->StepFixedTime())
        {
        }
        DeliverNativeMessages();
        GetBehaviourManager().Update();
        m_Delayed->Update(kRunDynamicFrameRate);
    }

    // Steps `seconds` and notes, with the time since the call, each digit's fade-in start, the
    // page's hiding and the game's unpausing.
    std::vector<CounterEvent> Watch(float seconds)
    {
        // Measured on the time manager's clock, which the invocations run on.
        const double start = m_Time->GetCurTime();
        std::vector<CounterEvent> events;
        bool fading[4];
        // The states at the call are the baseline, since changes are what is reported. A digit
        // already fading in when Watch begins gives no event, and neither does a page that is
        // already hidden.
        for (int i = 0; i < 4; ++i)
            fading[i] = Image(i)->m_bFadeIn;
        bool visible = PageVisible(kCounterPage);
        bool paused = m_Game->IsGamePaused();
        // Rounds to the nearest frame, because a quotient such as 0.95 / (1/60) may land just
        // under 57 and truncation would then lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / kCounterFrame));
        for (int f = 1; f <= frames; ++f)
        {
            // Taken before the step, so the sound of a digit that starts in this frame can be told
            // from earlier ones.
            const int soundsBefore = m_Audio->m_SoundsPlayed;
            CounterStep();
            const float at = static_cast<float>(m_Time->GetCurTime() - start);
            for (int i = 0; i < 4; ++i)
            {
                if (Image(i)->m_bFadeIn && !fading[i])
                {
                    events.push_back({kDigits[i], at});
                    EXPECT_TRUE(Image(i)->get_gameObject()->get_activeSelf()) << kDigits[i];
                    // Exactly one sound per digit. Two digits starting in the same frame would
                    // raise the count by two and fail here.
                    EXPECT_EQ(m_Audio->m_SoundsPlayed, soundsBefore + 1) << kDigits[i];
                    EXPECT_EQ(m_Audio->m_LastSound, i == 3 ? COUNTER_GO : COUNTER_TICK) << kDigits[i];
                }
                fading[i] = Image(i)->m_bFadeIn;
            }
            // Reported when the page goes from visible to hidden. Within one frame the events are
            // appended in a fixed order: digits, hidden, unpaused.
            if (visible && !PageVisible(kCounterPage))
                events.push_back({"hidden", at});
            visible = PageVisible(kCounterPage);
            if (paused && !m_Game->IsGamePaused())
                events.push_back({"unpaused", at});
            paused = m_Game->IsGamePaused();
        }
        return events;
    }

    static void ExpectTimeline(const std::vector<CounterEvent>& events, const std::vector<CounterEvent>& expected)
    {
        // The sizes must match before the loop indexes both lists. A failure here leaves this
        // helper alone; the calling test goes on with its next line.
        ASSERT_EQ(events.size(), expected.size()) << Describe(events);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(events[i].what, expected[i].what) << Describe(events);
            // The invocations run on the fixed clock, up to a fixed step behind the frame's.
            EXPECT_NEAR(events[i].at, expected[i].at, kCounterTolerance) << events[i].what;
        }
    }
    static std::string Describe(const std::vector<CounterEvent>& events)
    {
        std::string text;
        for (const CounterEvent& event : events)
            text += event.what + "@" + std::to_string(event.at) + " ";
        return text;
    }

    cStartCounterImageScale* m_Images[4] = {};
};

TEST_F(StartCounterTest, TheStartAndTheResumeFollowTheirTimelines)
{
    // Digits are 0.4 s apart in both cases. After GO a run start hides the page 0.8 s later, while
    // a resume unpauses after 0.4 s and hides the page 0.4 s after that. Both cases use the same
    // counter, so the second also proves that the first left it ready to start again.
    const struct
    {
        const char* name;
        bool resume;
        std::vector<CounterEvent> expected;
    } cases[] = {
        {"run start", false, {{"3", 1.2f}, {"2", 1.6f}, {"1", 2.0f}, {"GO", 2.4f}, {"hidden", 3.2f}}},
        {"resume", true, {{"3", 0.5f}, {"2", 0.9f}, {"1", 1.3f}, {"GO", 1.7f}, {"unpaused", 2.1f}, {"hidden", 2.5f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A run start begins unpaused, which is why its timeline has no "unpaused" event. A resume
        // begins paused and the count itself has to lift the pause.
        m_Game->SetPause(c.resume);
        m_Counter->StartCounter(c.resume, !c.resume);
        EXPECT_TRUE(m_Counter->IsShowing());
        // Four seconds reach past the last expected event, so a stray late one would show up as a
        // wrong number of events.
        ExpectTimeline(Watch(4.0f), c.expected);
        EXPECT_FALSE(m_Counter->IsShowing());
        EXPECT_FALSE(m_Game->IsGamePaused());
        EXPECT_FALSE(m_Counter->m_bGamePaused);
    }
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}

TEST_F(StartCounterTest, APauseAfterTwoResumesAtOne)
{
    m_Game->SetPause(true);
    m_Counter->StartCounter(true, false);
    // Stops between "2" at 0.9 s and "1" at 1.3 s, so the pause falls between two ticks.
    ExpectTimeline(Watch(0.95f), {{"3", 0.5f}, {"2", 0.9f}});
    m_Counter->PauseCounter(true);
    EXPECT_TRUE(m_Counter->IsPaused());
    // The remaining events would have come between 1.3 s and 2.5 s of the count, so two seconds
    // would catch them if the pause did not hold.
    EXPECT_TRUE(Watch(2.0f).empty()) << "no tick acts while the count is paused";
    EXPECT_TRUE(m_Game->IsGamePaused());
    m_Counter->PauseCounter(false);
    EXPECT_FALSE(m_Counter->IsPaused());
    const std::vector<CounterEvent> rest = Watch(2.0f);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.front().what, "1") << Describe(rest);
    std::vector<std::string> order;
    for (const CounterEvent& event : rest)
        order.push_back(event.what);
    // After the pause the order is compared and the times are not. "3" and "2" must not come
    // again.
    EXPECT_EQ(order, (std::vector<std::string>{"1", "GO", "unpaused", "hidden"}));
    EXPECT_FALSE(m_Game->IsGamePaused());
}

TEST_F(StartCounterTest, NoTickActsDuringAnAdvertisementAndTheCountGoesOnAfterIt)
{
    // An interstitial on screen, as the game manager sees it each frame.
    m_Ads->m_bAdOnScreen = true;
    m_Game->m_bAdShowing = true;
    m_Counter->StartCounter(false, true);
    // Longer than the whole 3.2 s start timeline, so an unheld countdown would have run to its
    // end.
    EXPECT_TRUE(Watch(4.0f).empty());
    // The ticks that came during the advertisement left the state where StartCounter put it, so
    // the count begins with "3" afterwards.
    EXPECT_EQ(m_Counter->m_StartCounterState, e321GO::DELAYED_START);
    m_Ads->m_bAdOnScreen = false;
    // The ticks go on every 0.4 s: the delayed start's own tick, then the digits.
    const std::vector<CounterEvent> events = Watch(2.8f);
    ASSERT_EQ(events.size(), 5u) << Describe(events);
    // Compares the gaps 3 to 2, 2 to 1 and 1 to GO. The gap from GO to the hiding is twice as long
    // and is left out.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(events[i].at - events[i - 1].at, 0.4f, kCounterTolerance) << Describe(events);
    EXPECT_EQ(events.back().what, "hidden");
}

TEST_F(StartCounterTest, CancelDuringAResumeUnpausesAtOnceAndStopsTheTicks)
{
    m_Game->SetPause(true);
    m_Counter->StartCounter(true, false);
    // "3" starts at 0.5 s and fades in for 0.2 s, so at 0.55 s the cancel cuts it off in mid-fade.
    ExpectTimeline(Watch(0.55f), {{"3", 0.5f}});
    ASSERT_TRUE(PageVisible(kCounterPage));
    m_Counter->CancelCounter();
    // No frame runs between the cancel and these checks, so the cancel call itself must unpause,
    // hide the page and clear the digit.
    EXPECT_FALSE(m_Game->IsGamePaused());
    EXPECT_FALSE(PageVisible(kCounterPage));
    EXPECT_FALSE(m_Counter->IsShowing());
    EXPECT_FALSE(Image(0)->m_bFadeIn);
    EXPECT_FLOAT_EQ(Image(0)->m_pImage->get_color().a, 0.0f) << "a digit cut short leaves the screen";
    EXPECT_TRUE(Watch(3.0f).empty());
}

TEST_F(StartCounterTest, DuringATutorialPromptStartCounterDoesNothing)
{
    m_Game->m_TutorialManager->m_bTutorialEnabled = true;
    m_Game->m_bGamePausedByTutorial = true;
    m_Game->SetPause(true);
    m_Counter->StartCounter(true, false);
    EXPECT_FALSE(m_Counter->IsShowing());
    EXPECT_TRUE(Watch(3.0f).empty());
    // A resume that had started would have lifted the pause at 2.1 s, within the three seconds
    // watched.
    EXPECT_TRUE(m_Game->IsGamePaused());
}

TEST_F(StartCounterTest, WithBothFalseTheStateStaysAndFromOffTheFirstTickOnlyStops)
{
    m_Counter->StartCounter(false, false);
    EXPECT_EQ(m_Counter->m_StartCounterState, e321GO::OFF);
    EXPECT_TRUE(Watch(2.0f).empty());
    EXPECT_EQ(m_Counter->m_StartCounterState, e321GO::OFF);
}

TEST_F(StartCounterTest, ADigitZoomsInHoldsThenGrowsAndFadesOut)
{
    cStartCounterImageScale* image = Image(0);
    ASSERT_TRUE(m_UI->TryShowPage(S(kCounterPage), false));
    image->get_gameObject()->SetActive(true);
    // Called without the counter, so the digit's own update is all that drives the phases below.
    image->FadeIn();
    auto alpha = [&] { return image->m_pImage->get_color().a; };
    auto scale = [&] { return image->m_pImage->get_transform()->get_localScale().x; };
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
    EXPECT_FLOAT_EQ(scale(), 6.0f);
    auto steps = [&](int frames) {
        for (int f = 0; f < frames; ++f)
            CounterStep();
    };
    // Each phase ends within a frame of rounding of its 0.2 s.
    auto stepsUntil = [&](const auto& done, int most) {
        int f = 0;
        for (; f < most && !done(); ++f)
            CounterStep();
        return f;
    };
    steps(6); // half-way in: 0.1 s
    // Six frames are 0.1 s of the 0.2 s fade-in: alpha goes 0 to 1 and the scale 6 to 1, so
    // half-way gives 0.5 and 6 - 5 * 0.5 = 3.5.
    EXPECT_NEAR(alpha(), 0.5f, 1e-3f);
    EXPECT_NEAR(scale(), 3.5f, 1e-3f);
    // The lower bound catches a fade that ends too early, and the values below catch one that has
    // not finished.
    EXPECT_GE(stepsUntil([&] { return !image->m_bFadeIn; }, 8), 6);
    EXPECT_NEAR(alpha(), 1.0f, 1e-3f);
    EXPECT_NEAR(scale(), 1.0f, 1e-3f);
    // The hold lasts about twelve frames. After eleven the fade-out must not have begun, and at
    // most two more may pass before it does.
    steps(11); // held
    EXPECT_FALSE(image->m_bFadeOut);
    EXPECT_NEAR(alpha(), 1.0f, 1e-3f);
    EXPECT_LE(stepsUntil([&] { return image->m_bFadeOut; }, 3), 2);
    EXPECT_TRUE(image->m_bFadeOut);
    steps(6); // half-way out
    EXPECT_NEAR(alpha(), 0.5f, 1e-3f);
    // The scale grows from 1 to 3 on the way out, so half-way it is 2.
    EXPECT_NEAR(scale(), 2.0f, 1e-3f);
    EXPECT_GE(stepsUntil([&] { return !image->m_bFadeOut; }, 8), 6);
    // Out and disabled, at three times the size.
    EXPECT_NEAR(alpha(), 0.0f, 1e-3f);
    EXPECT_NEAR(scale(), 3.0f, 1e-3f);
    EXPECT_FALSE(image->m_bFadeIn);
    EXPECT_FALSE(image->m_bFadeOut);
}
} // namespace
} // namespace RunTests
