/*
 * These tests drive a DelayedCallManager by hand: they schedule calls, move a fake clock, run
 * Update with a pass mask and compare what ran and what was cleaned up. Callbacks are plain
 * function pointers, so they reach the running fixture through a static pointer and tell calls
 * apart by an integer tag carried in the user data. Each call leaves its tag in one list and each
 * clean-up raises a per-tag counter, which lets a test check order and exactly-once clean-up
 * together. Time and frame count move only when a test starts a frame, so several Updates in a row
 * stand for several passes of one frame.
 */
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace
{
// Clocks the tests set by hand.
class FakeTimeSource final : public TimeSource
{
public:
    double GetFixedTime() const override { return fixedTime; }
    double GetFrameTime() const override { return frameTime; }
    double GetCurrentTime() const override { return currentTime; }
    int32_t GetFrameCount() const override { return frameCount; }

    // Starts a frame at the time, with every clock on it.
    void StartFrame(double time)
    {
        ++frameCount;
        // The clocks agree, so a due time comes out the same whichever of them the manager reads
        // for a given mode.
        fixedTime = frameTime = currentTime = time;
    }

    double fixedTime = 0.0;
    double frameTime = 0.0;
    double currentTime = 0.0;
    // Kept apart from the times, so a test can change the frame without making anything more due.
    int32_t frameCount = 0;
};

// The integer travels in the pointer itself and is never dereferenced. TagOf narrows it back to
// int, so tags must fit one.
void* Tag(intptr_t tag)
{
    return reinterpret_cast<void*>(tag);
}
int TagOf(void* userData)
{
    return int(reinterpret_cast<intptr_t>(userData));
}

class DelayedCallTest : public SceneTest::SceneFixture
{
public: // the callbacks reach the fixture through s_Current
    void SetUp() override
    {
        SceneFixture::SetUp();
        s_Current = this;
        m_PreviousSource = SetTimeSource(&m_Time);
        // Frame 1 at time 10 leaves room for negative delays: -5 gives a due time of 5 and -10
        // gives 0, both already past.
        m_Time.StartFrame(10.0);
        m_Target = &MakeComponent(MessageProbe::kClassID);
    }

    void TearDown() override
    {
        // Must come first: clearing runs the clean-ups of waiting calls, and those write through
        // s_Current. The clock goes back before m_Time is destroyed with the fixture.
        m_Manager.ClearAll();
        SetTimeSource(m_PreviousSource);
        s_Current = nullptr;
        SceneFixture::TearDown();
    }

    static void Record(Object*, void* userData) { s_Current->m_Ran.push_back(TagOf(userData)); }
    // Counts instead of setting a flag, so a second clean-up of the same tag shows up as 2.
    static void Cleanup(void* userData) { ++s_Current->m_Cleaned[TagOf(userData)]; }

    // Takes the mode before the rate, the reverse of CallDelayed, so that one-shot calls can leave
    // the rate out. A rate of 0 means no repeat.
    void Schedule(int tag, float delay, int mode, float rate = 0.0f, DelayedCallFunction call = &Record)
    {
        m_Manager.CallDelayed(call, m_Target, delay, Tag(tag), rate, &Cleanup, mode);
    }

    // Every clean-up ran exactly once for these tags, and no other ran.
    void ExpectCleanedOnce(const std::vector<int>& tags)
    {
        std::map<int, int> expected;
        for (int tag : tags)
            expected[tag] = 1;
        EXPECT_EQ(m_Cleaned, expected);
    }

    static DelayedCallTest* s_Current;
    FakeTimeSource m_Time;
    TimeSource* m_PreviousSource = nullptr;
    DelayedCallManager m_Manager{kMemBaseObject, kCreateObjectDefault};
    Component* m_Target = nullptr;
    std::vector<int> m_Ran;
    std::map<int, int> m_Cleaned;
    // A lambda that captures nothing cannot name its own function pointer, so the test stores it
    // here for the callback to cancel or reschedule itself.
    DelayedCallFunction m_SelfCall = nullptr;
    DelayedCallFunction m_ResumeCall = nullptr;
};
DelayedCallTest* DelayedCallTest::s_Current = nullptr;

// Which passes a call of each mode runs in, once due, with and without a frame change.
TEST_F(DelayedCallTest, ModesRunOnlyInTheirPasses)
{
    // One row schedules a single call with the mode and delay, then runs passes with the mask. The
    // call must either have run once or still be pending.
    struct Case
    {
        const char* what;
        int mode;
        float delay;
        bool nextFrame;  // start a new frame (same time) before the pass
        int mask;
        bool runs;
    };
    // A call runs where its mode and the mask share a bit: mode 7 is 1 + 2 + 4, so masks 1 and 4
    // both reach it, while mode 1 stays pending under 2, 4 and 32. Mode 10 is 2 + 8: the 2 picks
    // the update pass and the 8 holds the call until the frame count has moved.
    const Case cases[] = {
        {"fixed call in the update pass", 1, -5.0f, true, 2, false},
        {"fixed call in the early pass", 1, -5.0f, true, 4, false},
        {"fixed call in the end pass", 1, -5.0f, true, 32, false},
        {"fixed call after a fixed step", 1, -5.0f, false, 1, true},
        {"first Start in the early pass", 7, -10.0f, false, 4, true},
        {"first Start after a fixed step", 7, -10.0f, false, 1, true},
        {"end of frame, negative delay, this frame", 32, -1.0f, false, 32, true},
        {"end of frame call in the update pass", 32, -1.0f, false, 2, false},
        {"next-frame call in this frame", 10, 0.0f, false, 2, false},
        {"next-frame call in the next frame", 10, 0.0f, true, 2, true},
        {"next-frame call in the next frame's early pass", 10, 0.0f, true, 4, false},
        {"not yet due", 3, 0.5f, false, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Ran.clear();
        m_Cleaned.clear();
        Schedule(1, c.delay, c.mode);
        // For the next-frame rows this pass must leave the call alone. For rows without a frame
        // change, the second pass must not run a one-shot call again.
        m_Manager.Update(c.mask); // a later Update than the scheduling one
        if (c.nextFrame)
            m_Time.StartFrame(m_Time.currentTime);
        m_Manager.Update(c.mask);
        EXPECT_EQ(m_Ran, c.runs ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(m_Manager.GetPendingCallCount(), c.runs ? 0u : 1u);
        // Cleans up the call if it is still waiting. If it has run, its clean-up is already done
        // and the count must stay at 1.
        m_Manager.ClearAll();
        ExpectCleanedOnce({1});
    }
}

TEST_F(DelayedCallTest, NullYieldInAPassResumesInNextFramesFirstUpdatePass)
{
    static bool s_Scheduled;
    // The lambda can use a static without capturing it. It is reset here because the value would
    // otherwise outlive one run of the test.
    s_Scheduled = false;
    auto yieldNull = [](Object* target, void*) {
        s_Current->m_Ran.push_back(1);
        if (!s_Scheduled)
        {
            s_Scheduled = true;
            s_Current->m_Manager.CallDelayed(&Record, target, 0.0f, Tag(2), 0.0f, &Cleanup, 10);
        }
    };
    Schedule(1, -10.0f, 7, 0.0f, yieldNull);
    m_Manager.Update(2);          // the Start call runs and yields
    m_Manager.Update(2);          // late update pass of the same frame
    m_Time.StartFrame(10.02);
    m_Manager.Update(4);          // early pass of the next frame
    // By now three passes have gone by since the yield was possible: the rest of the first one, a
    // second update pass in the same frame, and an early pass whose mask 4 shares no bit with mode
    // 10.
    EXPECT_EQ(m_Ran, (std::vector<int>{1}));
    m_Manager.Update(2);
    EXPECT_EQ(m_Ran, (std::vector<int>{1, 2}));
    ExpectCleanedOnce({1, 2});
}

TEST_F(DelayedCallTest, EqualDueTimesRunInSchedulingOrder)
{
    Schedule(1, 0.5f, 3);
    Schedule(2, 0.25f, 3);
    Schedule(3, 0.5f, 3);
    Schedule(4, 0.5f, 3);
    Schedule(5, 0.25f, 3);
    m_Time.StartFrame(11.0);
    m_Manager.Update(2);
    // Tags 2 and 5 are due at 10.25 and tags 1, 3 and 4 at 10.5. Time decides first, and within
    // one time the order of scheduling is kept.
    EXPECT_EQ(m_Ran, (std::vector<int>{2, 5, 1, 3, 4}));
}

TEST_F(DelayedCallTest, RepeatingCallCatchesUpOneCallPerInterval)
{
    Schedule(1, 0.1f, 3, 0.1f);
    m_Time.StartFrame(11.05); // one second after the first due time's start
    m_Manager.Update(2);
    // Due times run 10.1, 10.2 and so on up to 11.0, which makes ten. The next is about 11.1, and
    // stopping at 11.05 keeps rounding of 0.1f from changing the count.
    EXPECT_EQ(m_Ran.size(), 10u);
    EXPECT_TRUE(m_Cleaned.empty()); // intermediate steps keep their user data
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 1u);
    m_Manager.CancelCallDelayed(m_Target, &Record, nullptr, nullptr);
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 0u);
    ExpectCleanedOnce({1});
}

// A web request's poll: repeating with a negative rate, checked once per frame however many passes.
TEST_F(DelayedCallTest, NegativeRateRepeatsOncePerFrame)
{
    // The negative rate gives no interval to catch up on. Mode 10 ties each repeat to a new frame,
    // so six Updates over three frames give three runs.
    Schedule(1, 0.0f, 10, -1.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Time.StartFrame(m_Time.currentTime + 0.02);
        m_Manager.Update(2);
        m_Manager.Update(2);
    }
    EXPECT_EQ(m_Ran, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(m_Cleaned.empty());
}

TEST_F(DelayedCallTest, DestroyedTargetGetsOnlyItsCleanup)
{
    Schedule(1, 0.5f, 3);
    Schedule(2, 0.5f, 3, 0.25f);
    // Destroyed while both calls wait. At 11.0 they are due, and the manager has to drop the
    // one-shot and the repeating call alike without passing on the dead target.
    DestroySingleObject(m_Target);
    m_Time.StartFrame(11.0);
    m_Manager.Update(2);
    EXPECT_TRUE(m_Ran.empty());
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 0u);
    ExpectCleanedOnce({1, 2});
}

TEST_F(DelayedCallTest, CallbackCancelsTheNextCallAndSchedulesANewOne)
{
    auto cancelNext = [](Object* target, void*) {
        s_Current->m_Ran.push_back(1);
        // Matches target and callback, so it takes tag 2 but not the running call, whose callback
        // is this lambda. It has to precede the scheduling below, or the new Record call would be
        // cancelled as well.
        s_Current->m_Manager.CancelCallDelayed(target, &Record, nullptr, nullptr);
        s_Current->m_Manager.CallDelayed(&Record, target, 0.0f, Tag(3), 0.0f, &Cleanup, 2);
    };
    Schedule(1, 0.5f, 3, 0.0f, cancelNext);
    Schedule(2, 0.5f, 3); // due right after the first
    m_Time.StartFrame(11.0);
    m_Manager.Update(2);
    EXPECT_EQ(m_Ran, (std::vector<int>{1}));
    ExpectCleanedOnce({1, 2});
    // Tag 3 has delay 0 and is due at once, yet the pass that is running does not pick it up. A
    // callback that keeps rescheduling itself therefore cannot hold one Update forever.
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 1u); // the new call waits for a later Update
    m_Manager.Update(2);
    EXPECT_EQ(m_Ran, (std::vector<int>{1, 3}));
    ExpectCleanedOnce({1, 2, 3});
}

TEST_F(DelayedCallTest, RepeatingCallCancelsItself)
{
    auto cancelSelf = [](Object* target, void* userData) {
        s_Current->m_Ran.push_back(TagOf(userData));
        s_Current->m_Manager.CancelCallDelayed(target, s_Current->m_SelfCall, nullptr, nullptr);
    };
    m_SelfCall = cancelSelf;
    Schedule(1, 0.1f, 3, 0.1f, cancelSelf);
    m_Time.StartFrame(12.0);
    m_Manager.Update(2);
    // By 12.0 about twenty intervals have passed. Cancelling from inside the first run ends the
    // catch-up there, and the user data is cleaned up once.
    EXPECT_EQ(m_Ran, (std::vector<int>{1}));
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 0u);
    ExpectCleanedOnce({1});
}

TEST_F(DelayedCallTest, CancelPicksByCallbackAndMatch)
{
    auto other = [](Object*, void* userData) { s_Current->m_Ran.push_back(100 + TagOf(userData)); };
    auto third = [](Object*, void* userData) { s_Current->m_Ran.push_back(200 + TagOf(userData)); };
    Schedule(1, 0.5f, 3);
    Schedule(2, 0.5f, 3);
    Schedule(3, 0.5f, 3, 0.0f, other);
    Schedule(4, 0.5f, 3, 0.0f, third);
    Component& otherTarget = MakeComponent(MessageProbe::kClassID);
    m_Manager.CallDelayed(&Record, &otherTarget, 0.5f, Tag(5), 0.0f, &Cleanup, 3);

    auto matchTwo = [](void* recordUserData, void* matchUserData) { return recordUserData == matchUserData; };
    // Tags 1 and 2 share target and callback, and the match function narrows the cancel to tag 2.
    // Tag 5 has the same callback but another target, so neither this cancel nor the next one
    // touches it.
    m_Manager.CancelCallDelayed(m_Target, &Record, matchTwo, Tag(2));
    ExpectCleanedOnce({2});
    m_Manager.CancelCallDelayed2(m_Target, other, third);
    ExpectCleanedOnce({2, 3, 4});

    m_Time.StartFrame(11.0);
    m_Manager.Update(2);
    EXPECT_EQ(m_Ran, (std::vector<int>{1, 5}));
}

// A delayed destruction pending at ClearAll destroys its object then; one that cancels other calls
// leaves every clean-up running exactly once.
TEST_F(DelayedCallTest, ClearAllRunsDelayedDestructionAndEachCleanupOnce)
{
    auto destroy = [](Object* target, void* userData) {
        s_Current->m_Ran.push_back(TagOf(userData));
        DestroySingleObject(target);
    };
    auto destroyAndCancel = [](Object* target, void* userData) {
        s_Current->m_Ran.push_back(TagOf(userData));
        // Both the call due next and a later one go.
        s_Current->m_Manager.CancelCallDelayed(s_Current->m_Target, &Record, nullptr, nullptr);
        DestroySingleObject(target);
    };
    Component& doomed = MakeComponent(MessageProbe::kClassID);
    Component& canceller = MakeComponent(MessageProbe::kClassID);
    const int32_t doomedID = doomed.GetInstanceID();
    m_Manager.CallDelayed(destroyAndCancel, &canceller, 1.0f, Tag(1), 0.0f, &Cleanup, 67);
    Schedule(2, 1.0f, 67); // due next: cancelled by the first
    Schedule(3, 2.0f, 3);  // later: cancelled by the first
    m_Manager.CallDelayed(destroy, &doomed, 3.0f, Tag(4), 0.0f, &Cleanup, 67);
    Schedule(5, 4.0f, 3, 0.0f, destroy); // not a mode-64 call: only its clean-up

    m_Manager.ClearAll();
    // Tag 1 runs and cancels 2 and 3, then tag 4 destroys its object. Tag 5 has the same kind of
    // callback but lacks the 64 in its mode, so it does not run.
    EXPECT_EQ(m_Ran, (std::vector<int>{1, 4}));
    EXPECT_FALSE(InstanceIDExists(doomedID));
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 0u);
    ExpectCleanedOnce({1, 2, 3, 4, 5});
}

TEST_F(DelayedCallTest, NaNDelayNeverRunsNorBlocksLaterCalls)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Schedule(1, nan, 3);
    Schedule(2, 0.5f, 3);
    Schedule(3, 1.0f, 3, nan); // repeats once, then its next due time is NaN
    Schedule(4, nan, 10);
    m_Time.StartFrame(100.0);
    m_Manager.Update(2);
    m_Time.StartFrame(200.0);
    m_Manager.Update(2);
    EXPECT_EQ(m_Ran, (std::vector<int>{2, 3}));
    // Tags 1 and 4 were NaN from the start, and tag 3 became NaN after its run at 11.0. They stay
    // pending but do not stop tag 2 from being found.
    EXPECT_EQ(m_Manager.GetPendingCallCount(), 3u);
    ExpectCleanedOnce({2});

    // Waiting on a NaN time does not hide a record from a cancel: tag 4 goes, while 1 and 3 wait
    // for ClearAll.
    m_Manager.CancelCallDelayed(m_Target, &Record, [](void* a, void* b) { return a == b; }, Tag(4));
    ExpectCleanedOnce({2, 4});
    m_Manager.ClearAll();
    ExpectCleanedOnce({1, 2, 3, 4});
    EXPECT_EQ(m_Ran, (std::vector<int>{2, 3}));
}

// Coroutines resuming every frame must not touch the general heap: records come from the pool,
// which stops growing once warm.
TEST_F(DelayedCallTest, WarmFramesReuseRecordBlocks)
{
    constexpr int kCalls = 10000;
    static int s_Resumed;
    s_Resumed = 0;
    auto resume = [](Object* target, void* userData) {
        ++s_Resumed;
        // Each run schedules its successor for the next frame with the same user data, so the
        // number of pending calls stays at kCalls.
        s_Current->m_Manager.CallDelayed(s_Current->m_ResumeCall, target, 0.0f, userData, 0.0f, nullptr, 10);
    };
    m_ResumeCall = resume;
    for (int i = 0; i < kCalls; ++i)
        m_Manager.CallDelayed(resume, m_Target, 0.0f, Tag(i), 0.0f, nullptr, 10);
    for (int frame = 0; frame < 2; ++frame)
    {
        m_Time.StartFrame(m_Time.currentTime + 0.02);
        m_Manager.Update(2);
    }
    // Taken after two warm-up frames, in which the pool may still grow. The hundred frames after
    // it must leave this number unchanged.
    const size_t bubbles = DelayedCallInternal::GetRecordPoolBubbleCount();
    EXPECT_GT(bubbles, 0u);
    for (int frame = 0; frame < 100; ++frame)
    {
        m_Time.StartFrame(m_Time.currentTime + 0.02);
        m_Manager.Update(2);
    }
    // Two warm-up frames and a hundred measured ones, each resuming 10000 calls, make 1020000
    // runs.
    EXPECT_EQ(s_Resumed, 102 * kCalls);
    EXPECT_EQ(DelayedCallInternal::GetRecordPoolBubbleCount(), bubbles);
    EXPECT_EQ(m_Manager.GetPendingCallCount(), size_t(kCalls));
}
} // namespace
