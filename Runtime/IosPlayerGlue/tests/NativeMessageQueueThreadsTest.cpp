/*
 * Uses the native message queue from several threads at once: its creation, sends from a
 * background thread, a send during a delivery, and four senders racing with the frames. Other
 * threads just call Enqueue, while Deliver and the script handlers it calls run on the test's own
 * thread. Handlers keep their results in plain statics for that reason, and the tests join the
 * senders before reading the final state.
 */
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include "Runtime/IosPlayerGlue/tests/NativeMessageTestSupport.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// Before the other queue tests: nothing in the program has made the process's queue yet.
TEST(NativeMessageQueueCreationTest, TheProcessQueueIsMadeOnceWhenThreadsComeFirstTogether)
{
    std::atomic<bool> go{false};
    NativeMessageQueue* seen[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t, &go, &seen]
            {
                // The threads spin here until the flag is set, so that their first calls fall as
                // close together as possible; starting a thread takes long enough to let an
                // earlier one finish otherwise.
                while (!go.load())
                {
                }
                // Each thread writes its own slot, and the main thread reads the slots after the
                // joins, so the array needs no lock.
                seen[t] = &GetNativeMessageQueue();
            });
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    for (NativeMessageQueue* queue : seen)
        EXPECT_EQ(&GetNativeMessageQueue(), queue);
}

TEST_F(NativeMessageQueueTest, MessagesFromABackgroundThreadArriveInOrderInTheNextFrame)
{
    MakeReceiver("Receiver", "R");
    std::thread sender(
        []
        {
            NativeMessageQueue::Enqueue("Receiver", "OnMessage", "one");
            NativeMessageQueue::Enqueue("Receiver", "OnMessage", "two");
            NativeMessageQueue::Enqueue("Receiver", "OnMessage", "three");
        });
    // With the sender finished, the three messages are in the queue before the delivery. The empty
    // call log then shows that Enqueue ran no script on the sender's thread.
    sender.join();
    EXPECT_TRUE(Calls().empty());
    GetNativeMessageQueue().Deliver();
    EXPECT_EQ((std::vector<std::string>{"R.OnMessage(\"one\")", "R.OnMessage(\"two\")", "R.OnMessage(\"three\")"}),
              Calls());
}

TEST_F(NativeMessageQueueTest, AHandlerThatWaitsForAThreadThatQueuesDoesNotDeadlock)
{
    // The thread's Enqueue must not wait for the delivery that waits for the thread.
    MakeReceiver("Receiver", "R");
    RecordingScripts::SetAction("R.Ping",
                                [](RecordingScripts::RecordingCall&) -> Managed::ObjectHeader*
                                {
                                    std::thread helper([] { NativeMessageQueue::Enqueue("Receiver", "OnMessage", "from helper"); });
                                    // This join runs inside Deliver. If Deliver held the queue's
                                    // lock while calling scripts, the helper's Enqueue would wait
                                    // for it, and the join would wait for the helper forever.
                                    helper.join();
                                    return nullptr;
                                });
    NativeMessageQueue::Enqueue("Receiver", "Ping", "");
    GetNativeMessageQueue().Deliver();
    EXPECT_EQ((std::vector<std::string>{"R.Ping", "R.OnMessage(\"from helper\")"}), Calls());
}

TEST_F(NativeMessageQueueTest, ConcurrentSendersLoseNothingAndKeepTheirOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 10000;
    MakeReceiver("Receiver", "R");

    // Each call's text is "thread:index"; the handler checks each thread's sequence as it goes.
    static std::vector<int> s_Next;
    static int s_OutOfOrder;
    static int s_Received;
    // The handler captures nothing, so its counters are statics and must be reset for a repeated
    // run. s_Next holds the index expected next from each sender.
    s_Next.assign(kThreads, 0);
    s_OutOfOrder = 0;
    s_Received = 0;
    RecordingScripts::SetAction("R.OnMessage",
                                [](RecordingScripts::RecordingCall& call) -> Managed::ObjectHeader*
                                {
                                    int thread = -1;
                                    int index = -1;
                                    const std::string text =
                                        ScriptingStringToCpp(static_cast<ScriptingStringPtr>(call.args[0]));
                                    // The text "2:17" counts as in order when s_Next[2] is 17. The
                                    // range checks come before the lookup, so a bad thread number
                                    // cannot index outside the vector. A lost message leaves the
                                    // expected index where it was, so that sender's later messages
                                    // count as out of order too.
                                    if (std::sscanf(text.c_str(), "%d:%d", &thread, &index) != 2 || thread < 0 ||
                                        thread >= int(s_Next.size()) || index != s_Next[size_t(thread)])
                                        ++s_OutOfOrder;
                                    else
                                        ++s_Next[size_t(thread)];
                                    ++s_Received;
                                    // The counters carry the result here; without this the log
                                    // would grow to 40000 entries.
                                    RecordingScripts::CallLog().clear();
                                    return nullptr;
                                });

    std::atomic<int> running{kThreads};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back(
            [t, &running]
            {
                char text[32];
                for (int i = 0; i < kPerThread; ++i)
                {
                    // The buffer is overwritten on the next pass, so the queue must have copied
                    // the text by the time Enqueue returns.
                    std::snprintf(text, sizeof text, "%d:%d", t, i);
                    NativeMessageQueue::Enqueue("Receiver", "OnMessage", text);
                }
                // Comes after this sender's last Enqueue, so at zero no further message can
                // arrive.
                running.fetch_sub(1);
            });
    // Frames run while the senders queue.
    while (running.load() > 0)
        GetNativeMessageQueue().Deliver();
    for (std::thread& sender : senders)
        sender.join();
    // Messages queued after the last pass of the loop above are still waiting. One Deliver runs a
    // limited number of rounds, so the count decides when to stop.
    while (GetNativeMessageQueue().GetQueuedCount() > 0)
        GetNativeMessageQueue().Deliver();

    EXPECT_EQ(kThreads * kPerThread, s_Received);
    EXPECT_EQ(0, s_OutOfOrder);
    EXPECT_EQ(std::vector<int>(kThreads, kPerThread), s_Next);
    // Each message found its receiver; a failed lookup would have left a line here.
    EXPECT_EQ("", NativeMessageTest::Console());
}
