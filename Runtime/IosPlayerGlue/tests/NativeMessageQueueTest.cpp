/*
 * Sends messages through the native message queue from one thread and compares the script calls
 * and console lines that result. Enqueue stores a message in the process's queue, and Deliver
 * later finds the object by name or path and calls the method on its scripts. A table covers the
 * lookups; the tests after it cover order, messages queued by a handler, the limit on rounds and a
 * batch appended to a separate queue. The call log and the console text are shared and keep
 * growing, so they are cleared between deliveries that are compared separately.
 */
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include "Runtime/IosPlayerGlue/tests/NativeMessageTestSupport.h"
#include "Runtime/ObjectModel/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using NativeMessageTest::Console;

struct Message
{
    const char* objectName; // may be null
    const char* methodName;
    const char* text; // may be null
};

// One message with its whole expected outcome. Calls and console text are both compared exactly,
// so a row that should reach a script also demands a silent console, and a failed lookup demands
// no calls.
struct DeliveryCase
{
    const char* label;
    Message message;
    std::vector<std::string> calls;
    // The complete text, line end included. A null object name prints as nothing, which leaves two
    // spaces in its message.
    const char* console;
};

// The scene of every case: "Receiver" (tag R), "Sleeper" inactive (tag S), "Parent" with a child
// "Child" (tag C).
const DeliveryCase kDeliveryCases[] = {
    {"the text reaches the method", {"Receiver", "OnMessage", "hello"}, {"R.OnMessage(\"hello\")"}, ""},
    {"an empty text arrives empty", {"Receiver", "OnMessage", ""}, {"R.OnMessage(\"\")"}, ""},
    {"a null text arrives empty", {"Receiver", "OnMessage", nullptr}, {"R.OnMessage(\"\")"}, ""},
    {"UTF-8 text arrives whole", {"Receiver", "OnMessage", "gr\xC3\xBC\xC3\x9F"}, {"R.OnMessage(\"gr\xC3\xBC\xC3\x9F\")"}, ""},
    {"a path reaches a child", {"Parent/Child", "OnMessage", "p"}, {"C.OnMessage(\"p\")"}, ""},
    {"a leading slash anchors at a root", {"/Parent/Child", "Ping", "x"}, {"C.Ping"}, ""},
    {"a root-anchored path of a child is not a root", {"/Child", "Ping", ""}, {},
     "SendMessage: object /Child not found!\n"},
    {"only an inactive object of the name", {"Sleeper", "OnMessage", "x"}, {},
     "SendMessage: object Sleeper not found!\n"},
    {"no object of the name", {"Nobody", "OnMessage", "x"}, {}, "SendMessage: object Nobody not found!\n"},
    {"a null name finds nothing", {nullptr, "OnMessage", "x"}, {}, "SendMessage: object  not found!\n"},
    {"no script has the method", {"Receiver", "Missing", "x"}, {},
     "SendMessage: object Receiver does not have receiver for function Missing!\n"},
};

class NativeMessageDeliveryTest : public NativeMessageQueueTest
{
protected:
    void SetUp() override
    {
        // The base class creates the world here, so it must run before the objects are made.
        NativeMessageQueueTest::SetUp();
        MakeReceiver("Receiver", "R");
        MakeReceiver("Sleeper", "S", false);
        GameObject& parent = World().MakeGameObject("Parent");
        // The child is made as a root and then moved under Parent, which has no receiver of its
        // own. That is why "Parent/Child" finds it while "/Child" does not.
        GameObject& child = MakeReceiver("Child", "C");
        child.QueryTransform()->SetParent(parent.QueryTransform());
    }
};
} // namespace

TEST_F(NativeMessageDeliveryTest, ReachesTheNamedObjectOrSaysWhyNot)
{
    for (const DeliveryCase& c : kDeliveryCases)
    {
        SCOPED_TRACE(c.label);
        // The logs would otherwise carry the previous row's output into this comparison.
        Calls().clear();
        Console().clear();
        NativeMessageQueue::Enqueue(c.message.objectName, c.message.methodName, c.message.text);
        EXPECT_TRUE(Calls().empty()) << "nothing runs before the frame delivers";
        GetNativeMessageQueue().Deliver();
        EXPECT_EQ(c.calls, Calls());
        EXPECT_EQ(c.console, Console());
        // A message that found no object or method is used up as well; it does not wait for a
        // later frame.
        EXPECT_EQ(0u, GetNativeMessageQueue().GetQueuedCount());
    }
}

TEST_F(NativeMessageDeliveryTest, DeliversInQueueOrderAndGoesOnAfterAMissingReceiver)
{
    NativeMessageQueue::Enqueue("Receiver", "OnMessage", "1");
    // This one fails in the middle of the batch. The console line shows it was tried, and messages
    // 3 and 4 show that the failure did not end the delivery.
    NativeMessageQueue::Enqueue("Nobody", "OnMessage", "2");
    NativeMessageQueue::Enqueue("Parent/Child", "OnMessage", "3");
    NativeMessageQueue::Enqueue("Receiver", "OnMessage", "4");
    GetNativeMessageQueue().Deliver();
    EXPECT_EQ((std::vector<std::string>{"R.OnMessage(\"1\")", "C.OnMessage(\"3\")", "R.OnMessage(\"4\")"}), Calls());
    EXPECT_EQ("SendMessage: object Nobody not found!\n", Console());

    Calls().clear();
    GetNativeMessageQueue().Deliver();
    EXPECT_TRUE(Calls().empty()) << "a message is delivered once";
}

TEST_F(NativeMessageDeliveryTest, MessagesWaitWhileNoFrameRuns)
{
    // The loop does not run in the background: nothing delivers until the first frame back.
    NativeMessageQueue::Enqueue("Receiver", "OnMessage", "while away");
    EXPECT_EQ(1u, GetNativeMessageQueue().GetQueuedCount());
    GetNativeMessageQueue().Deliver();
    EXPECT_EQ((std::vector<std::string>{"R.OnMessage(\"while away\")"}), Calls());
}

TEST_F(NativeMessageDeliveryTest, AMessageAHandlerQueuesArrivesInTheSameDelivery)
{
    RecordingScripts::SetAction("R.OnMessage",
                                [](RecordingScripts::RecordingCall&) -> Managed::ObjectHeader*
                                {
                                    // The action removes itself on its first run, so a later call
                                    // of this method would be recorded without queuing more.
                                    RecordingScripts::SetAction("R.OnMessage", nullptr);
                                    NativeMessageQueue::Enqueue("Parent/Child", "OnMessage", "second");
                                    return nullptr;
                                });
    NativeMessageQueue::Enqueue("Receiver", "OnMessage", "first");
    // Ping is already waiting when the handler queues "second", so it runs first: a message queued
    // during a delivery goes behind those already there.
    NativeMessageQueue::Enqueue("Receiver", "Ping", "");
    GetNativeMessageQueue().Deliver();
    EXPECT_EQ((std::vector<std::string>{"R.OnMessage(\"first\")", "R.Ping", "C.OnMessage(\"second\")"}), Calls());
    EXPECT_EQ(0u, GetNativeMessageQueue().GetQueuedCount());
}

TEST_F(NativeMessageDeliveryTest, AHandlerThatAlwaysQueuesAgainCannotHoldTheFrame)
{
    // Each call queues the next: one frame delivers a bounded number of rounds, the rest waits in
    // order for the next frame.
    static int s_Sent;
    // The handler captures nothing and reaches the counter as a static, which keeps its value
    // between runs of the test in one process and so is reset here.
    s_Sent = 0;
    RecordingScripts::SetAction("R.OnMessage",
                                [](RecordingScripts::RecordingCall&) -> Managed::ObjectHeader*
                                {
                                    NativeMessageQueue::Enqueue("Receiver", "OnMessage",
                                                                std::to_string(++s_Sent).c_str());
                                    return nullptr;
                                });
    NativeMessageQueue::Enqueue("Receiver", "OnMessage", "0");
    GetNativeMessageQueue().Deliver();
    // A round holds one message here, so the calls count the rounds. The first delivers "0" and
    // the sixteenth "15", whose handler queues "16"; that message is the one left waiting.
    ASSERT_EQ(size_t(NativeMessageQueue::kMaxDeliveryRounds), Calls().size());
    EXPECT_EQ("R.OnMessage(\"15\")", Calls().back());
    EXPECT_EQ(1u, GetNativeMessageQueue().GetQueuedCount());

    Calls().clear();
    // Without the action the waiting message queues no successor, so this delivery empties the
    // queue.
    RecordingScripts::SetAction("R.OnMessage", nullptr);
    GetNativeMessageQueue().Deliver();
    EXPECT_EQ((std::vector<std::string>{"R.OnMessage(\"16\")"}), Calls());
}

TEST_F(NativeMessageDeliveryTest, AppendCopiesMessagesInOrder)
{
    // A queue separate from the process's one. Its messages reach the same scene, so the shared
    // call log still shows them.
    NativeMessageQueue queue;
    {
        // The array is gone before Deliver runs, so the queue has to keep messages of its own
        // rather than a pointer to the batch.
        const NativeMessage batch[] = {{"Receiver", "OnMessage", "a"}, {"Parent/Child", "Ping", ""}};
        queue.Append(2, batch);
    }
    // A count of zero is accepted with a null pointer and adds nothing; the count stays at 2.
    queue.Append(0, nullptr);
    EXPECT_EQ(2u, queue.GetQueuedCount());
    queue.Deliver();
    EXPECT_EQ((std::vector<std::string>{"R.OnMessage(\"a\")", "C.Ping"}), Calls());
}
