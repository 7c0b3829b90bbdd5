#pragma once
// A small frame driver for the behaviour and coroutine tests, until the player loop exists. One
// RunFrame calls, in the player loop's order: the main-thread release drain (frame start), the
// time update, the start-of-frame delayed calls (mask 4), each fixed step's FixedUpdate and its
// delayed calls (mask 1), Update and the delayed calls of mask 2, LateUpdate and mask 2 again,
// and the end-of-frame delayed calls (mask 32).
//
// The driver owns a delayed-call manager (global manager 8) and a deterministic clock installed
// as the object model's time source: every frame advances by the frame delta, and fixed steps run
// while the fixed clock is a whole step behind the frame clock (one per frame with the defaults).
// No gtest here: the benchmarks include it too.
//
//   FrameDriver driver;                       // installs itself, uninstalls when destroyed
//   driver.SetPhaseLog(&log);                 // optional: "pass4", "fixed", ... markers in a log
//   driver.RunFrames(2);

#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/TimeSource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The points of a frame, in order; the phase hook runs before each one.
enum class FramePhase : int
{
    kReleaseDrain,   // ScriptingDrainMainThreadReleases
    kTimeUpdate,     // the clock advances one frame
    kStartupPass,    // delayed calls, mask 4
    kFixedUpdate,    // per fixed step: the fixed behaviour manager
    kFixedPass,      // per fixed step: delayed calls, mask 1
    kUpdate,         // the behaviour manager
    kUpdatePass,     // delayed calls, mask 2
    kLateUpdate,     // the late behaviour manager
    kLatePass,       // delayed calls, mask 2 again
    kEndOfFramePass, // delayed calls, mask 32
};

// The marker a phase log receives for each phase.
inline const char* FramePhaseName(FramePhase phase)
{
    switch (phase)
    {
    case FramePhase::kReleaseDrain:
        return "drain";
    case FramePhase::kTimeUpdate:
        return "time";
    case FramePhase::kStartupPass:
        return "pass4";
    case FramePhase::kFixedUpdate:
        return "fixed";
    case FramePhase::kFixedPass:
        return "pass1";
    case FramePhase::kUpdate:
        return "update";
    case FramePhase::kUpdatePass:
        return "pass2";
    case FramePhase::kLateUpdate:
        return "late";
    case FramePhase::kLatePass:
        return "pass2late";
    case FramePhase::kEndOfFramePass:
        return "pass32";
    }
    return "?";
}

// Exact clocks: times are whole multiples of the deltas, so waits end in a predictable frame.
class FrameDriverClock final : public TimeSource
{
public:
    double GetFixedTime() const override { return m_FixedTime; }
    double GetFrameTime() const override { return m_FrameTime; }
    double GetCurrentTime() const override { return m_InFixedStep ? m_FixedTime : m_FrameTime; }
    int32_t GetFrameCount() const override { return m_FrameCount; }

    double m_FrameTime = 0.0;
    double m_FixedTime = 0.0;
    int32_t m_FrameCount = 0;
    int64_t m_FixedSteps = 0;
    bool m_InFixedStep = false;
};

class FrameDriver
{
public:
    explicit FrameDriver(double frameDelta = 0.02, double fixedDelta = 0.02)
        : m_FrameDelta(frameDelta), m_FixedDelta(fixedDelta)
    {
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        m_PreviousDelayedCalls = ManagerPtrByIndex(kManagerIndexDelayedCallManager);
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, &m_DelayedCalls);
        m_PreviousSource = SetTimeSource(&m_Clock);
    }

    // Runs the mode-64 calls and every clean-up of what is still pending, then uninstalls.
    ~FrameDriver()
    {
        m_DelayedCalls.ClearAll();
        SetTimeSource(m_PreviousSource);
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_PreviousDelayedCalls);
    }

    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    void RunFrame()
    {
        Enter(FramePhase::kReleaseDrain);
        ScriptingDrainMainThreadReleases();

        Enter(FramePhase::kTimeUpdate);
        ++m_Clock.m_FrameCount;
        ++m_FrameIndex;
        m_Clock.m_FrameTime = double(m_FrameIndex) * m_FrameDelta;

        Enter(FramePhase::kStartupPass);
        m_DelayedCalls.Update(kRunStartupFrame);

        m_FixedStepsLastFrame = 0;
        // A small tolerance keeps a step that the decimal deltas put a rounding error behind.
        while (double(m_Clock.m_FixedSteps + 1) * m_FixedDelta <= m_Clock.m_FrameTime + 1e-9)
        {
            ++m_Clock.m_FixedSteps;
            m_Clock.m_FixedTime = double(m_Clock.m_FixedSteps) * m_FixedDelta;
            m_Clock.m_InFixedStep = true;
            Enter(FramePhase::kFixedUpdate);
            GetFixedBehaviourManager().Update();
            Enter(FramePhase::kFixedPass);
            m_DelayedCalls.Update(kRunFixedFrameRate);
            m_Clock.m_InFixedStep = false;
            ++m_FixedStepsLastFrame;
        }

        Enter(FramePhase::kUpdate);
        GetBehaviourManager().Update();
        Enter(FramePhase::kUpdatePass);
        m_DelayedCalls.Update(kRunDynamicFrameRate);

        Enter(FramePhase::kLateUpdate);
        GetLateBehaviourManager().Update();
        Enter(FramePhase::kLatePass);
        m_DelayedCalls.Update(kRunDynamicFrameRate);

        Enter(FramePhase::kEndOfFramePass);
        m_DelayedCalls.Update(kAfterEverythingFrame);
    }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }

    // Phase markers (FramePhaseName) go to this log, between whatever else writes to it; null
    // stops them. Frame starts are logged as "frame N" (N counts from 1).
    void SetPhaseLog(std::vector<std::string>* log, bool allPhases = false)
    {
        m_PhaseLog = log;
        m_LogAllPhases = allPhases;
    }
    // Runs before each phase (tests that act at a point of the frame); empty removes it.
    void SetPhaseHook(std::function<void(FramePhase)> hook) { m_PhaseHook = std::move(hook); }

    // Changes the frame delta from the next frame on (seconds).
    void SetFrameDelta(double frameDelta) { m_FrameDelta = frameDelta; }

    DelayedCallManager& GetDelayedCalls() { return m_DelayedCalls; }
    const FrameDriverClock& GetClock() const { return m_Clock; }
    int GetFixedStepsLastFrame() const { return m_FixedStepsLastFrame; }
    int32_t GetFrameCount() const { return m_Clock.m_FrameCount; }

private:
    void Enter(FramePhase phase)
    {
        if (m_PhaseLog != nullptr)
        {
            if (phase == FramePhase::kReleaseDrain)
                m_PhaseLog->push_back("frame " + std::to_string(m_Clock.m_FrameCount + 1));
            // The drain and time markers add nothing to most call sequences: left out unless asked.
            else if (m_LogAllPhases || phase != FramePhase::kTimeUpdate)
                m_PhaseLog->push_back(FramePhaseName(phase));
        }
        if (m_PhaseHook)
            m_PhaseHook(phase);
    }

    double m_FrameDelta;
    double m_FixedDelta;
    int64_t m_FrameIndex = 0;
    int m_FixedStepsLastFrame = 0;
    FrameDriverClock m_Clock;
    DelayedCallManager m_DelayedCalls{kMemBaseObject, kCreateObjectDefault};
    Object* m_PreviousDelayedCalls = nullptr;
    TimeSource* m_PreviousSource = nullptr;
    std::vector<std::string>* m_PhaseLog = nullptr;
    bool m_LogAllPhases = false;
    std::function<void(FramePhase)> m_PhaseHook;
};
