#pragma once
// The display link: calls its action once every frame-interval refreshes of the main screen,
// from the run loop it was added to.
//
// The screen refreshes 60 times a second. How refreshes come is the link's mode, fixed when the
// link is made (SetDisplayLinkMode sets it for the links made afterwards):
// - real time: refreshes on one 60 Hz grid of CLOCK_MONOTONIC shared by every real-time link
//   (the screen's, from the first such link); the timestamp is the time of the refresh that
//   fired, and a late run loop fires for the latest refresh;
// - free running: no waiting; the next refresh comes as soon as the run loop iterates with the
//   link unpaused (a driver that pauses the link while its queued frame runs gets the next tick
//   when that frame ends);
// - stepped: refreshes come only from Step or StepDisplayLinks (tests).
// In the last two the timestamp advances exactly 1/60 s per refresh, from 0 at creation.
//
// A refresh fires the action when the link is unpaused and at least frame-interval refreshes
// have passed since the last firing; after a pause the link fires at the first refresh it
// allows. Everything happens on the main thread, except SetPaused, which any thread may call.

#include "Platform/Foundation/RunLoop.h"

#include <cstdint>

namespace QuartzCore
{
enum class DisplayLinkMode
{
    kRealTime,
    kFreeRunning,
    kStepped,
};

// The mode of the links made from now on (the default is real time).
void SetDisplayLinkMode(DisplayLinkMode mode);
DisplayLinkMode GetDisplayLinkMode();

class DisplayLink final : public Foundation::RunLoopSource
{
public:
    static constexpr int kRefreshRate = 60;

    using Action = std::function<void(DisplayLink& link)>;

    // An unpaused link with frame interval 1 that is on no run loop yet.
    explicit DisplayLink(Action action);
    ~DisplayLink() override;

    // Refreshes per firing; at least 1.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }
    void SetPaused(bool paused);
    bool IsPaused() const;

    // The link fires only while it is on a run loop (the platform's common modes: there is one
    // mode here). Adding it to a second loop moves it.
    void AddToRunLoop(Foundation::RunLoop& runLoop);
    void RemoveFromRunLoop();
    // Off its run loop for good and the action dropped; Step does nothing afterwards. May be
    // called from inside the action.
    void Invalidate();
    bool IsValid() const { return m_Valid; }

    DisplayLinkMode GetMode() const { return m_Mode; }
    // Seconds of the refresh that fired last (0 before the first firing).
    double GetTimestamp() const { return m_Timestamp; }
    // Seconds between two refreshes.
    double GetDuration() const { return 1.0 / kRefreshRate; }
    // The latest refresh the link has seen (counted from the screen's first in real time, from
    // the link's creation otherwise) and its firings so far.
    std::uint64_t GetRefreshCount() const { return m_Refresh; }
    std::uint64_t GetFireCount() const { return m_FireCount; }

    // Stepped mode: one refresh of the screen; fires the action when it is due (and the link is
    // valid and on a run loop). True when it fired.
    bool Step();

    // Run-loop source (called by the run loop).
    double NextFireTime() override;
    void Fire() override;

private:
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    std::uint64_t RefreshAt(double now) const;
    std::uint64_t CurrentRefresh() const;
    void ApplyResume();
    bool IsDue(std::uint64_t refresh);
    void FireAt(std::uint64_t refresh);

    Action m_Action;
    Foundation::RunLoop* m_RunLoop = nullptr;
    DisplayLinkMode m_Mode;
    double m_Epoch = 0.0; // real time: CLOCK_MONOTONIC seconds of the screen's refresh 0
    std::uint64_t m_Refresh = 0;      // latest refresh seen
    std::uint64_t m_LastFired = 0;    // refresh of the last firing, or of the creation
    std::uint64_t m_NextDue = 1;      // first refresh that may fire
    std::uint64_t m_FireCount = 0;
    double m_Timestamp = 0.0;
    int m_FrameInterval = 1;
    unsigned long m_OwnerThread; // the thread that made the link (the run loop's)
    int m_Paused = 0;  // touched atomically: SetPaused may come from any thread
    int m_Resumed = 0; // touched atomically: a resume whose earliest refresh is still to be set
    bool m_Valid = true;
    bool m_Firing = false;
    bool m_DropAction = false;
};

// Stepped mode: one refresh for every valid link that is on a run loop, in the order they were
// made. Returns how many fired. Main thread.
int StepDisplayLinks();
} // namespace QuartzCore
