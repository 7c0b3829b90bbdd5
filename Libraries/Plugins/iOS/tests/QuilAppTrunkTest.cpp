/*
 * These tests drive the plugin's async layer from a single test thread, covering closure queues,
 * main-thread posts, repeating timers, stored strings and the data component defaults. A posted
 * closure is only stored, and it runs later when the queue is drained or the run loop is pumped.
 * Each queue test therefore checks its results after an explicit drain. The counting notifier
 * shares one global counter, which a test must zero before it builds its queue.
 */
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/CRCXmlComponent.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"
#include "Libraries/Plugins/iOS/tests/AdFrameworkTestFixture.h"
#include "Platform/Foundation/DispatchTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QuilAppTrunk::Async;

namespace
{
// A plain int is enough here because the tests that read it post from the test thread alone.
int s_Notified = 0;
void CountingNotifier(sConcurrentQueue&)
{
    ++s_Notified;
}

class QuilAppTrunkTest : public AdFrameworkTest
{
};
} // namespace

TEST_F(QuilAppTrunkTest, NotifierFiresOncePerEmptyToNonEmptyAndPollRunsInOrder)
{
    s_Notified = 0;
    sConcurrentQueue queue(CountingNotifier);
    // The result of poll() is true when it found nothing to run, which is also what the last line
    // of this test relies on.
    EXPECT_TRUE(queue.poll()); // empty: nothing runs
    std::vector<int> ran;
    // The first post finds the queue empty and notifies. The next two find closures already
    // waiting, so the count stays at 1.
    queue.post([&] { ran.push_back(1); });
    queue.post([&] { ran.push_back(2); });
    queue.post([&] { ran.push_back(3); });
    EXPECT_EQ(1, s_Notified);
    DrainQueue(queue);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), ran);
    // The drain left the queue empty, so this post counts as a new burst and takes the counter
    // from 1 to 2.
    queue.post([&] { ran.push_back(4); });
    EXPECT_EQ(2, s_Notified);
    DrainQueue(queue);
    EXPECT_TRUE(queue.poll());
}

TEST_F(QuilAppTrunkTest, ClosurePostingToItsOwnQueueRunsInTheSameDrain)
{
    s_Notified = 0;
    sConcurrentQueue queue(CountingNotifier);
    std::vector<std::string> ran;
    queue.post([&] {
        ran.push_back("first");
        // The inner closure goes into the queue while that queue is being drained. DrainQueue has
        // to go on until nothing is left, or this string would be missing.
        queue.post([&] { ran.push_back("posted by first"); });
    });
    DrainQueue(queue);
    EXPECT_EQ((std::vector<std::string>{"first", "posted by first"}), ran);
    // The inner post found the queue empty again, so it notified a second time.
    EXPECT_EQ(2, s_Notified);
}

TEST_F(QuilAppTrunkTest, MainThreadPostRunsLaterOnTheRunLoopInOrder)
{
    std::vector<int> ran;
    PostToMainThread([&] { ran.push_back(1); });
    PostToMainThread([&] {
        ran.push_back(2);
        // Posted from inside a running closure, so it is queued behind the work already there and
        // a single Pump() still has to reach it.
        PostToMainThread([&] { ran.push_back(3); });
    });
    EXPECT_TRUE(ran.empty()); // never inside the post, also on the main thread
    EXPECT_TRUE(QuilAppTrunk::IsMainThread());
    Pump();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), ran);
}

TEST_F(QuilAppTrunkTest, ToGameQueueSendsDrainMessageQueueToTheReceiverOncePerBurst)
{
    // The receiver name is shared state that is read when the message is sent, so it is set before
    // the first post.
    sReceiverObjectName = "AdFrameworkManager";
    int ran = 0;
    sToGameQueue.post([&] { ++ran; });
    sToGameQueue.post([&] { ++ran; });
    const std::vector<NativeMessage> messages = TakeMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("AdFrameworkManager", messages[0].objectName);
    EXPECT_EQ("DrainMessageQueue", messages[0].methodName);
    EXPECT_EQ("", messages[0].text);
    EXPECT_EQ(0, ran);
    // The message only asks the receiver to call back. The closures run inside this call, and one
    // call runs both.
    _AdFramework_drainMessageQueue();
    EXPECT_EQ(2, ran);
}

TEST_F(QuilAppTrunkTest, RepeatingTimerProgramsItsIntervalAndTicksOnlyOnceStarted)
{
    TimerSlot slot = nullptr;
    CreateRepeatingTimer(slot, 1000);
    ASSERT_NE(nullptr, slot);
    // The interval is given in milliseconds and programmed in nanoseconds: 1000 * 1,000,000 =
    // 1,000,000,000.
    EXPECT_EQ(1000000000u, slot->source->IntervalNanoseconds());
    EXPECT_EQ(0u, slot->source->LeewayNanoseconds());
    EXPECT_TRUE(slot->suspended);

    int ticks = 0;
    Pump();
    EXPECT_EQ(0, slot->source->TickCount()); // not started
    // The handler goes in before the start, since the first tick is due immediately and would
    // otherwise find no handler.
    SetRepeatingTimerHandler(slot, [&] { ++ticks; });
    StartRepeatingTimer(slot);
    StartRepeatingTimer(slot); // idempotent
    EXPECT_FALSE(slot->source->IsSuspended());
    // One pass with no waiting gives exactly one tick, as the next is due a full second after the
    // start.
    Foundation::RunLoop::Main().RunOnce(0.0);
    EXPECT_EQ(1, ticks); // the first tick comes as soon as it is started
    // The next one is an interval after the start.
    EXPECT_DOUBLE_EQ(slot->source->StartTime() + 1.0, slot->source->NextFireTime());

    // The slot is taken by reference and set to null, so later calls through it fall into the
    // empty-slot case.
    DestroyRepeatingTimer(slot);
    EXPECT_EQ(nullptr, slot);
}

TEST_F(QuilAppTrunkTest, TimerCallsThroughAnEmptySlotDoNothing)
{
    TimerSlot slot = nullptr;
    SetRepeatingTimerHandler(slot, [] {});
    StartRepeatingTimer(slot);
    DestroyRepeatingTimer(slot);
    EXPECT_EQ(nullptr, slot);
}

TEST_F(QuilAppTrunkTest, UserDefaultStringsRoundTripAndAMissingKeyIsEmpty)
{
    EXPECT_EQ("", QuilAppTrunk::ReadUserDefaultString("NeverWritten"));
    QuilAppTrunk::WriteUserDefaultString("Key", "value");
    EXPECT_EQ("value", QuilAppTrunk::ReadUserDefaultString("Key"));
    // A value of another type counts as missing: the integer 4 reads back as an empty string, not
    // as "4".
    Foundation::UserDefaults::Standard().SetInteger(4, "Number");
    EXPECT_EQ("", QuilAppTrunk::ReadUserDefaultString("Number"));
}

TEST_F(QuilAppTrunkTest, DataComponentBaseAnswersXmlAndNoFlag)
{
    // Only the two methods needed to make the class concrete are overridden, so the format and the
    // flag checked below come from the base.
    struct Component : QuilAppTrunk::cCRCXmlComponent
    {
        void OnNewData(const char*, size_t) override {}
        const char* GetDataName() const override { return "set"; }
    } component;
    EXPECT_STREQ("xml", component.GetDataFormat());
    EXPECT_FALSE(component.QueryFlag());
    EXPECT_STREQ("ads", controller.GetDataName());
    EXPECT_STREQ("json", controller.GetDataFormat());
}
