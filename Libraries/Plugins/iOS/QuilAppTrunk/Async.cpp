/*
 * Posting stores a closure and, if the queue was empty, wakes its consumer: the main run loop
 * drains one queue by itself, while the game is only sent a message and has to drain the other.
 * Delayed closures bypass both queues and go straight to the run loop, so they keep no order with
 * posted ones. Timers are created, given a handler, started and destroyed through a slot, and
 * share one mutex with their own ticks.
 */
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"

#include "Platform/Foundation/DispatchTimer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <cstdint>

namespace QuilAppTrunk
{
namespace Async
{
namespace
{
void NotifyMainThread(sConcurrentQueue&)
{
    Foundation::RunLoop::Main().Perform([] { DrainQueue(sMainThreadQueue); });
}

void NotifyDrainMessageQueue(sConcurrentQueue&)
{
    NativeMessageQueue::Enqueue(sReceiverObjectName.c_str(), "DrainMessageQueue", "");
}

std::mutex sTimerMutex;
} // namespace

sConcurrentQueue sMainThreadQueue(NotifyMainThread);
sConcurrentQueue sToGameQueue(NotifyDrainMessageQueue);
std::string sReceiverObjectName;

void sConcurrentQueue::post(Closure closure)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The notifier runs before the push but under the lock, so a drain that starts at once on
    // another thread waits in poll until the closure is in.
    if (m_FIFO.empty())
        m_Notifier(*this);
    m_FIFO.push_back(std::move(closure));
}

bool sConcurrentQueue::poll()
{
    Closure closure;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_FIFO.empty())
            return true;
        closure = std::move(m_FIFO.front());
        m_FIFO.pop_front();
    }
    closure();
    return false;
}

size_t sConcurrentQueue::size()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_FIFO.size();
}

void DrainQueue(sConcurrentQueue& queue)
{
    // A closure that posts to the queue being drained is run by this same loop; the extra wake-up
    // its post may cause then finds nothing.
    while (!queue.poll())
    {
    }
}

void PostToMainThread(Closure closure)
{
    sMainThreadQueue.post(std::move(closure));
}

void PostToMainThreadAfterDelay(Closure closure, double seconds)
{
    Foundation::RunLoop::Main().PerformAfterDelay(std::move(closure), seconds);
}

void CreateRepeatingTimer(TimerSlot& slot, int milliseconds)
{
    sRepeatingTimer* timer = new sRepeatingTimer;
    timer->source = new Foundation::DispatchTimerSource;
    // In nanoseconds: 250 ms becomes 0.25 s, then 250000000.
    const uint64_t interval = uint64_t(double(milliseconds) / 1000.0 * 1000000000.0);
    timer->source->SetTimer(Foundation::RunLoop::Now(), interval, 0);
    timer->source->SetEventHandler([timer] {
        std::lock_guard<std::mutex> lock(sTimerMutex);
        if (timer->handler)
            timer->handler();
    });
    std::lock_guard<std::mutex> lock(sTimerMutex);
    slot = timer;
}

void SetRepeatingTimerHandler(TimerSlot& slot, const Closure& handler)
{
    std::lock_guard<std::mutex> lock(sTimerMutex);
    if (slot != nullptr)
        slot->handler = handler;
}

void StartRepeatingTimer(TimerSlot& slot)
{
    std::lock_guard<std::mutex> lock(sTimerMutex);
    if (slot != nullptr && slot->suspended)
    {
        slot->source->Resume();
        slot->suspended = false;
    }
}

void DestroyRepeatingTimer(TimerSlot& slot)
{
    sRepeatingTimer* timer = nullptr;
    {
        std::lock_guard<std::mutex> lock(sTimerMutex);
        if (slot == nullptr)
            return;
        timer = slot;
        // With the slot null, later set, start and destroy calls on it do nothing.
        slot = nullptr;
        timer->handler = nullptr;
    }
    timer->source->Cancel();
    delete timer->source;
    delete timer;
}
} // namespace Async
} // namespace QuilAppTrunk
