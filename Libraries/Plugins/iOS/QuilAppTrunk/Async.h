#pragma once
// The native plugins' two closure queues and their repeating timers.
//
// Work never runs inside the call that asks for it: it is posted as a closure either to the
// main-thread queue (run on the main thread by the main queue, later than the post) or to the
// to-game queue (run only when the game's script side drains it, after it received
// "DrainMessageQueue"). A queue calls its notifier, under its lock, only when a post finds it
// empty; closures run outside the lock, so a closure may post to any queue, its own included.

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace Foundation
{
class DispatchTimerSource;
}

namespace QuilAppTrunk
{
namespace Async
{
using Closure = std::function<void()>;

class sConcurrentQueue
{
public:
    using Notifier = void (*)(sConcurrentQueue& queue);

    explicit sConcurrentQueue(Notifier notifier) : m_Notifier(notifier) {}
    sConcurrentQueue(const sConcurrentQueue&) = delete;
    sConcurrentQueue& operator=(const sConcurrentQueue&) = delete;

    // Any thread.
    void post(Closure closure);
    // Runs the oldest closure outside the lock; true (nothing run) when the queue was empty.
    bool poll();
    // Closures waiting (tests).
    size_t size();

private:
    std::mutex m_Mutex;
    std::deque<Closure> m_FIFO;
    Notifier m_Notifier;
};

// Its notifier adds one drain operation to the main run loop.
extern sConcurrentQueue sMainThreadQueue;
// Its notifier sends "DrainMessageQueue" ("") to the object named by sReceiverObjectName.
extern sConcurrentQueue sToGameQueue;
// The game object of the ad framework's script front; set by the framework's init before
// anything is posted to sToGameQueue. Main thread.
extern std::string sReceiverObjectName;

// poll until empty.
void DrainQueue(sConcurrentQueue& queue);
// Runs later on the main thread, in posting order, also when posted from the main thread.
void PostToMainThread(Closure closure);
// Runs `closure` on the main thread after `seconds` (the main queue's delayed dispatch).
void PostToMainThreadAfterDelay(Closure closure, double seconds);

// A repeating timer on the main queue. Owners hold it through a slot (null: none); every timer
// operation takes sTimerMutex, which a timer's handler therefore must not reach.
struct sRepeatingTimer
{
    Foundation::DispatchTimerSource* source = nullptr;
    bool suspended = true;
    Closure handler;
};
using TimerSlot = sRepeatingTimer*;

// Made suspended with no handler; ticks every `milliseconds` once started, the first at once.
void CreateRepeatingTimer(TimerSlot& slot, int milliseconds);
void SetRepeatingTimerHandler(TimerSlot& slot, const Closure& handler);
void StartRepeatingTimer(TimerSlot& slot);
void DestroyRepeatingTimer(TimerSlot& slot);
} // namespace Async
} // namespace QuilAppTrunk
