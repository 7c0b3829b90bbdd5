#pragma once
// A timer source on the main queue: a start time, an interval in nanoseconds and an event handler
// that runs on the main thread, between the run loop's other work, once per interval. It is made
// suspended; Resume starts it and Suspend holds it (calls balance as the platform's do: each
// Suspend needs one Resume). Ticks that fall due while the loop is busy are merged into one, so
// a late loop never sees a burst. Cancel stops it for good. Main thread.

#include "Platform/Foundation/RunLoop.h"

#include <cstdint>

namespace Foundation
{
class DispatchTimerSource final : public RunLoopSource
{
public:
    DispatchTimerSource();
    ~DispatchTimerSource() override;
    DispatchTimerSource(const DispatchTimerSource&) = delete;
    DispatchTimerSource& operator=(const DispatchTimerSource&) = delete;

    // startSeconds on RunLoop::Now's clock (the first tick); an interval of 0 fires once.
    void SetTimer(double startSeconds, uint64_t intervalNanoseconds, uint64_t leewayNanoseconds);
    void SetEventHandler(Block handler);
    void Resume();
    void Suspend();
    // No tick after this; the handler is dropped.
    void Cancel();

    bool IsSuspended() const { return m_SuspendCount > 0; }
    bool IsCancelled() const { return m_Cancelled; }
    double StartTime() const { return m_Start; }
    uint64_t IntervalNanoseconds() const { return m_Interval; }
    uint64_t LeewayNanoseconds() const { return m_Leeway; }
    int TickCount() const { return m_Ticks; }

    double NextFireTime() override;
    void Fire() override;

private:
    void UpdateRegistration();

    Block m_Handler;
    double m_Start = RunLoop::kNever;
    double m_Next = RunLoop::kNever;
    uint64_t m_Interval = 0;
    uint64_t m_Leeway = 0;
    int m_SuspendCount = 1;
    int m_Ticks = 0;
    bool m_Cancelled = false;
};
} // namespace Foundation
