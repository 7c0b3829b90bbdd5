#pragma once
// The main run loop and the main queue.
//
// One run loop serves the main thread. Each iteration fires the sources that are due (a display
// link is one), then the delayed performs that are due, then the blocks queued on the main queue
// before the block phase began (blocks queued by those blocks wait for the next iteration, so a
// block that queues itself never starves the sources). Nothing runs on its own: the loop runs
// inside Run (the application's main loop) or one iteration at a time through RunOnce (tests).

#include <functional>

namespace Foundation
{
using Block = std::function<void()>;

// Something the run loop fires when it is due (a display link, a timer of the caller's own).
// Sources are called on the main thread only; a source that changes its fire time from another
// thread calls RunLoop::WakeUp afterwards.
class RunLoopSource
{
public:
    virtual ~RunLoopSource() = default;
    // Monotonic time in seconds (RunLoop::Now) at which the source wants to fire next;
    // RunLoop::kNever when it has nothing to do (paused, or stepped by hand). A time at or before
    // now fires in the coming iteration.
    virtual double NextFireTime() = 0;
    // One firing; the source works out its next fire time itself.
    virtual void Fire() = 0;
};

class RunLoop
{
public:
    static constexpr double kNever = 1.0e300;

    // The main thread's run loop (made on first use).
    static RunLoop& Main();
    // Seconds on CLOCK_MONOTONIC (plus what tests moved the clock on).
    static double Now();
    // Tests: moves the loop's clock on, so delayed work falls due without waiting.
    static void AdvanceClockForTesting(double seconds);
    // Whether the caller is the main thread: the thread that last ran the main loop (Run or
    // RunOnce), the process's first thread until one has. Any thread.
    static bool IsMainThread();

    // Queues a block for the next iteration. Any thread.
    void Perform(Block block);
    // Queues a block that runs in the first iteration at least delaySeconds from now (a delay of
    // 0 or less: the next iteration, in its delayed-perform phase). Any thread.
    void PerformAfterDelay(Block block, double delaySeconds);
    // The same for a message to target (performSelector:withObject:afterDelay:): the request can
    // be cancelled by target and selector name until it runs. Any thread.
    void PerformAfterDelay(const void* target, const char* selector, Block block, double delaySeconds);
    // Drops every waiting request of target for that selector (cancelPreviousPerformRequests...);
    // answers how many went. Any thread.
    int CancelPreviousPerformRequests(const void* target, const char* selector);
    // Requests of target for that selector still waiting. Any thread.
    int PendingPerformCount(const void* target, const char* selector) const;

    // Main thread. A source is fired at most once per iteration; the caller keeps it alive until
    // it is removed.
    void AddSource(RunLoopSource* source);
    void RemoveSource(RunLoopSource* source);
    bool HasSource(const RunLoopSource* source) const;

    // One iteration. When nothing is due it first waits up to maxWaitSeconds (0: not at all) for
    // a source or delayed block to fall due, or for a block, a wake-up or a stop to arrive.
    // Returns the number of blocks run and sources fired.
    int RunOnce(double maxWaitSeconds = 0.0);
    // Runs iterations, waiting while nothing is due, until Stop. Main thread.
    void Run();
    // Ends Run after the current iteration. Any thread.
    void Stop();
    bool IsRunning() const;
    // Ends a wait of RunOnce or Run early (a source's fire time changed from another thread).
    void WakeUp();

    // Blocks and delayed performs still waiting.
    int PendingCount() const;
    // Drops every queued block, delayed perform and source (tests start from a clean loop).
    void Reset();

private:
    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    struct State;
    State* m_State;
};

// The main dispatch queue: an asynchronous block for the main run loop. Any thread.
void DispatchAsyncMain(Block block);
} // namespace Foundation
