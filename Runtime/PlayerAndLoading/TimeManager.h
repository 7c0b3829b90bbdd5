#pragma once
// TimeManager: the global manager that owns game time. It keeps a frame clock, advanced once per
// frame from the real clock with clamps and the time scale, and a fixed-step clock that the player
// loop steps until it has caught up. Readers see the active clock: the fixed clock during a fixed
// step, the frame clock otherwise. It is the object model's time source (TimeSource.h) once
// installed. Main thread only.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/TimeSource.h"

#include <cstdint>

// The real clock the manager samples, seconds (GetTimeSinceStartup unless replaced).
using RealTimeFunction = double (*)();

class TimeManager : public GlobalGameManager, public TimeSource
{
    ORVEX_OBJECT_CLASS(TimeManager, GlobalGameManager, 5, false)
public:
    // One clock's state for the current frame or step.
    struct TimeHolder
    {
        double currentTime = 0.0;
        double lastTime = 0.0;
        float deltaTime = 0.02f;
        float smoothDeltaTime = 0.02f;
        float smoothingWeight = 0.0f;
        float invDeltaTime = 50.0f;
    };

    static constexpr float kDefaultFixedTimestep = 0.02f;
    static constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
    static constexpr float kDefaultTimeScale = 1.0f;
    static constexpr float kMaximumTimeScale = 100.0f;

    TimeManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TimeManager() override;

    // Completes the fixed clock from the stored step.
    void AfterLoad(int mode) override;
    // Makes stored settings usable: non-finite values become the defaults, the step is kept within
    // 0.0001..10, the maximum step is at least the step, the scale within 0..100 (else 1).
    void CheckConsistency() override;
    void PrepareForDestroy() override;
    ORVEX_DECLARE_TRANSFER

    // Advances the frame clock from the real clock; the player loop calls it first in every frame.
    virtual void Update();
    // True when another fixed step is to run now; makes the fixed clock active for it.
    bool StepFixedTime();
    // Stores a scale within 0..100; anything else (NaN included) is refused with an error.
    void SetTimeScale(float scale);
    // Real time now minus the real time that counts as start-up.
    double GetRealtimeSinceStartup() const;
    // The next Update advances by a nominal frame instead of measuring (pause and resume).
    void RestartFrameTiming() { m_RestartTiming = true; }
    // Time since level load restarts; the next two updates sample and then take a nominal frame.
    void ResetTimeSinceLevelLoad();

    // Makes this manager the object model's time source; it leaves that place when destroyed.
    void InstallAsTimeSource();

    // The real clock every TimeManager samples; null restores GetTimeSinceStartup. For tests that
    // need exact frame times; set it before constructing the manager.
    static void SetRealTimeFunction(RealTimeFunction function);

    // TimeSource.
    double GetFixedTime() const override { return m_FixedTime.currentTime; }
    double GetFrameTime() const override { return m_DynamicTime.currentTime; }
    double GetCurrentTime() const override { return m_ActiveTime.currentTime; }
    int32_t GetFrameCount() const override { return m_FrameCount; }

    // Readers of the active clock.
    double GetCurTime() const { return m_ActiveTime.currentTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    bool IsUsingFixedTimeStep() const { return m_ActiveIsFixed; }
    const TimeHolder& GetActiveClock() const { return m_ActiveTime; }
    const TimeHolder& GetFrameClock() const { return m_DynamicTime; }
    const TimeHolder& GetFixedClock() const { return m_FixedTime; }

    // The settings.
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }

    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetLevelLoadOffset() const { return m_LevelLoadOffset; }
    // Active time plus the level load offset (what scripts read as the time since level load).
    float GetTimeSinceLevelLoad() const { return float(m_ActiveTime.currentTime + m_LevelLoadOffset); }
    // Real time since start-up as sampled by the last Update.
    double GetUnscaledTime() const { return m_RealtimeStartOfFrame; }
    // Difference of the last two samples of the unscaled time.
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }

private:
    static double SampleRealTime();

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset = true;
    bool m_RestartTiming = true;
    bool m_FirstFixedFrameAfterReset = true;
    int32_t m_FrameCount = 0;
    int32_t m_RenderFrameCount = 0;
    double m_ZeroTime = 0.0;
    double m_RealZeroTime = 0.0;
    double m_LevelLoadOffset = 0.0;
    double m_RealtimeStartOfFrame = 0.0;
    double m_UnscaledDeltaTime = 0.0;
    bool m_ActiveIsFixed = false;
    float m_TimeScale = kDefaultTimeScale;
    float m_MaximumTimestep = kDefaultMaximumTimestep;
};

// The manager (global manager 7); asserts that it exists.
TimeManager& GetTimeManager();
// The same, or null before the global managers are loaded.
TimeManager* GetTimeManagerPtr();
