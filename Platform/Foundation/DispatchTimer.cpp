/*
 * Keeps itself registered with the main run loop only while a tick can come: not cancelled,
 * suspend count at zero and a finite next time. Each call that changes one of these from outside
 * ends in UpdateRegistration, while Fire only moves the next time forward and then runs the
 * handler.
 */
#include "Platform/Foundation/DispatchTimer.h"

#include <cmath>

namespace Foundation
{
DispatchTimerSource::DispatchTimerSource() = default;

DispatchTimerSource::~DispatchTimerSource()
{
    // The loop was handed a plain pointer to this object, so it must be withdrawn before the
    // memory goes.
    RunLoop::Main().RemoveSource(this);
}

void DispatchTimerSource::SetTimer(double startSeconds, uint64_t intervalNanoseconds, uint64_t leewayNanoseconds)
{
    m_Start = startSeconds;
    m_Next = startSeconds;
    m_Interval = intervalNanoseconds;
    m_Leeway = leewayNanoseconds;
    UpdateRegistration();
}

void DispatchTimerSource::SetEventHandler(Block handler)
{
    if (!m_Cancelled)
        m_Handler = std::move(handler);
}

void DispatchTimerSource::Resume()
{
    // The count starts at 1 and stops at 0, so an extra Resume is not saved up against a later
    // Suspend.
    if (m_SuspendCount > 0)
        --m_SuspendCount;
    UpdateRegistration();
}

void DispatchTimerSource::Suspend()
{
    ++m_SuspendCount;
    UpdateRegistration();
}

void DispatchTimerSource::Cancel()
{
    m_Cancelled = true;
    m_Handler = nullptr;
    UpdateRegistration();
}

double DispatchTimerSource::NextFireTime()
{
    return (m_Cancelled || m_SuspendCount > 0) ? RunLoop::kNever : m_Next;
}

void DispatchTimerSource::Fire()
{
    if (m_Cancelled || m_SuspendCount > 0)
        return;
    // The next time is settled before the handler runs, so a SetTimer call made inside the handler
    // is not overwritten.
    const double now = RunLoop::Now();
    if (m_Interval == 0)
        m_Next = RunLoop::kNever;
    else
    {
        // The next tick on the interval's grid after now: missed ticks merge into this one.
        const double interval = double(m_Interval) * 1e-9;
        // With a next tick of 10.0, an interval of 0.5 and now at 11.2, floor(2.4) + 1 is 3 steps,
        // giving 11.5.
        const double steps = std::floor((now - m_Next) / interval) + 1.0;
        m_Next += (steps > 1.0 ? steps : 1.0) * interval;
    }
    ++m_Ticks;
    // A copy: the handler may replace itself or cancel the timer.
    Block handler = m_Handler;
    if (handler)
        handler();
}

void DispatchTimerSource::UpdateRegistration()
{
    RunLoop& loop = RunLoop::Main();
    if (!m_Cancelled && m_SuspendCount == 0 && m_Next < RunLoop::kNever)
        loop.AddSource(this);
    else
        loop.RemoveSource(this);
}
} // namespace Foundation
