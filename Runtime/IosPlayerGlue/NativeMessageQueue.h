#pragma once
// The native script-message queue: native plugins and layers, on any thread, queue a message for
// a game object (its name or path, a script method and one text argument); once per frame the
// player loop delivers every queued message on the main thread, in the order they were queued, to
// the scripts of that game object.
//
// Delivery takes the queued batch out under the lock and runs the scripts without it, so a thread
// that queues never waits for scripts (nor deadlocks against a script that waits for it). A
// message queued during delivery joins the same frame, for at most kMaxDeliveryRounds batches; a
// producer that keeps queueing leaves the rest, in order, to the next frame.

#include "Runtime/PlatformServices/Mutex.h"

#include <string>
#include <vector>

// One queued message. The texts are copies of what the sender passed (UTF-8, unchanged).
struct NativeMessage
{
    std::string objectName;
    std::string methodName;
    std::string text;
};

class NativeMessageQueue
{
public:
    // Batches one Deliver takes out before it leaves the rest to the next frame.
    static constexpr int kMaxDeliveryRounds = 16;

    NativeMessageQueue() = default;
    NativeMessageQueue(const NativeMessageQueue&) = delete;
    NativeMessageQueue& operator=(const NativeMessageQueue&) = delete;

    // The entry point native code calls, from any thread: queues on the process's queue. Null
    // names and a null text are taken as empty.
    static void Enqueue(const char* objectName, const char* methodName, const char* text);

    // Appends copies of `count` messages under the lock (any thread).
    void Append(int count, const NativeMessage* messages);
    // Main thread, once per frame: finds each message's game object by name or path and sends the
    // method with the text to its scripts; a missing object or receiver costs one console line.
    void Deliver();

    // Messages waiting for the next delivery (any thread).
    size_t GetQueuedCount();
    // Tests: takes the waiting messages out, oldest first, without delivering them.
    std::vector<NativeMessage> TakeQueuedForTesting();

private:
    void DeliverOne(const NativeMessage& message);

    Mutex m_Lock;
    std::vector<NativeMessage> m_Messages; // guarded by m_Lock, oldest first
    // The batch being delivered; main thread only. Kept as a member so both arrays keep their
    // capacity from frame to frame.
    std::vector<NativeMessage> m_Delivering;
    bool m_IsDelivering = false;
};

// The process's queue, made on first use (once, whichever threads come first); never destroyed.
NativeMessageQueue& GetNativeMessageQueue();
// The player loop's once-per-frame step: Deliver on the process's queue.
void DeliverNativeMessages();
