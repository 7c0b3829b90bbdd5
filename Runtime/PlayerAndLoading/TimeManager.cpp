/*
 * Advances the game clock from a real-time source and hands out fixed steps that catch up with it.
 * Update moves the dynamic time once per frame, then StepFixedTime is called until it returns
 * false, moving the fixed time one step per true. m_ActiveTime is a copy of whichever of the two
 * is current, so code reading it sees the fixed time during a step and the dynamic time otherwise.
 * Loaded settings pass through CheckConsistency, which keeps that loop finite.
 */
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TimeSinceStartup.h"

#include <cassert>
#include <cmath>
#include <typeinfo>

ORVEX_IMPLEMENT_OBJECT_CLASS(TimeManager)

namespace
{
constexpr double kNominalFrameTime = 0.02;
constexpr double kMinimumFrameAdvance = 0.00001;
constexpr double kUnitScaleTolerance = 0.000001;
constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kMaximumFixedTimestep = 10.0f;
constexpr float kSmoothingFactor = 0.2f;

RealTimeFunction s_RealTimeFunction = nullptr;
} // namespace

// Null goes back to GetTimeSinceStartup. Install a function before constructing the manager, since
// the constructor takes its zero times from whichever clock is active then.
void TimeManager::SetRealTimeFunction(RealTimeFunction function)
{
    s_RealTimeFunction = function;
}

double TimeManager::SampleRealTime()
{
    return s_RealTimeFunction != nullptr ? s_RealTimeFunction() : GetTimeSinceStartup();
}

TimeManager::TimeManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    m_FixedTime.invDeltaTime = 1.0f / kDefaultFixedTimestep;
    m_ActiveTime = m_DynamicTime;
    // One sample serves both origins, so game and real time start level. Update later shifts
    // m_ZeroTime but leaves m_RealZeroTime alone.
    const double now = SampleRealTime();
    m_ZeroTime = now;
    m_RealZeroTime = now;
}

TimeManager::~TimeManager()
{
    // Never leave the object model reading a freed clock.
    if (&GetTimeSource() == static_cast<const TimeSource*>(this))
        SetTimeSource(nullptr);
}

void TimeManager::PrepareForDestroy()
{
    // Clears the source only if it is still this object, so a clock installed later stays in
    // place.
    if (&GetTimeSource() == static_cast<const TimeSource*>(this))
        SetTimeSource(nullptr);
    Super::PrepareForDestroy();
}

void TimeManager::InstallAsTimeSource()
{
    SetTimeSource(this);
}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", TransferMetaFlags(0x800));
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", TransferMetaFlags(0x800));
    transfer.Transfer(m_TimeScale, "m_TimeScale", TransferMetaFlags(0x800));
}
ORVEX_IMPLEMENT_TRANSFER(TimeManager)

void TimeManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The inverse and the smoothed step are not stored, so they are derived from the loaded step.
    // CheckConsistency does not refresh them; a step it corrects must be corrected before this
    // runs.
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    // Non-finite values go first because NaN compares false and would slip through the range
    // clamps. The maximum is raised last, against the final fixed step: 0.01 with a step of 0.02
    // becomes 0.02.
    Super::CheckConsistency();
    // Stored data may hold anything: a NaN step or a huge scale would keep StepFixedTime going for good.
    if (!std::isfinite(m_FixedTime.deltaTime))
        m_FixedTime.deltaTime = kDefaultFixedTimestep;
    if (!std::isfinite(m_MaximumTimestep))
        m_MaximumTimestep = kDefaultMaximumTimestep;
    if (!(m_TimeScale >= 0.0f && m_TimeScale <= kMaximumTimeScale))
        m_TimeScale = kDefaultTimeScale;

    if (m_FixedTime.deltaTime < kMinimumFixedTimestep)
        m_FixedTime.deltaTime = kMinimumFixedTimestep;
    if (m_FixedTime.deltaTime > kMaximumFixedTimestep)
        m_FixedTime.deltaTime = kMaximumFixedTimestep;
    if (m_MaximumTimestep < m_FixedTime.deltaTime)
        m_MaximumTimestep = m_FixedTime.deltaTime;
}

void TimeManager::Update()
{
    const double now = SampleRealTime();
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double previous = m_RealtimeStartOfFrame;
    m_RealtimeStartOfFrame = now - m_RealZeroTime;
    m_UnscaledDeltaTime = m_RealtimeStartOfFrame - previous;

    // The first frame after a reset updates only the counters and real time; the game clock stands
    // still.
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    const double cur = m_DynamicTime.currentTime;
    double next;
    if (m_RestartTiming)
        next = cur + kNominalFrameTime * m_TimeScale;
    else
    {
        // m_ZeroTime was rebased on the last advancing frame, so dt is the unscaled time since
        // then. The limit applies before scaling: with a maximum of 0.1 and scale 2, a 0.5 s frame
        // advances 0.2.
        const double t = now - m_ZeroTime;
        const double dt = t - cur;
        if (dt > m_MaximumTimestep)
            next = cur + double(m_MaximumTimestep) * m_TimeScale;
        else if (dt < kMinimumFrameAdvance)
            next = cur + kMinimumFrameAdvance * m_TimeScale;
        else if (std::fabs(m_TimeScale - 1.0f) > kUnitScaleTolerance)
            next = cur + dt * m_TimeScale;
        else
            next = t;
    }

    m_DynamicTime.lastTime = cur;
    m_DynamicTime.currentTime = next;
    m_DynamicTime.deltaTime = float(next - cur);
    // At scale 0 the delta is 0, so the inverse falls back to 1 instead of dividing by zero.
    m_DynamicTime.invDeltaTime =
        m_DynamicTime.deltaTime > float(kMinimumFrameAdvance) ? 1.0f / m_DynamicTime.deltaTime : 1.0f;

    // From weight 0 the first frame gives 0.2 and share 1, taking the delta whole; the next gives
    // 0.36 and share 0.56, settling towards 0.2.
    m_DynamicTime.smoothingWeight =
        m_DynamicTime.smoothingWeight * (1.0f - kSmoothingFactor) + kSmoothingFactor;
    const float share = kSmoothingFactor / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime =
        share * m_DynamicTime.deltaTime + (1.0f - share) * m_DynamicTime.smoothDeltaTime;

    // Whatever clamping or restarting dropped is gone for good.
    m_ZeroTime = now - next;
    m_ActiveTime = m_DynamicTime;

    if (m_RestartTiming)
    {
        m_RestartTiming = false;
        // Makes the next frame's share 1, so the nominal restart step drops out of the average.
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    // With fixed time 1.00, step 0.02 and dynamic time 1.05, steps run at 1.02 and 1.04, then 1.06
    // ends the loop. The first step after a reset runs regardless and does not advance the time.
    const double next = m_FixedTime.currentTime + double(m_FixedTime.deltaTime);
    if (next > m_DynamicTime.currentTime && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_ActiveIsFixed = false;
        return false;
    }
    m_FixedTime.lastTime = m_FixedTime.currentTime;
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.currentTime = next;
    m_ActiveTime = m_FixedTime;
    m_ActiveIsFixed = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::SetTimeScale(float scale)
{
    // Written so that NaN fails the test too.
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

// Samples the clock on each call, so the value grows within a frame and ignores the time scale.
double TimeManager::GetRealtimeSinceStartup() const
{
    return SampleRealTime() - m_RealZeroTime;
}

void TimeManager::ResetTimeSinceLevelLoad()
{
    // The offset cancels the current time, so their sum restarts at 0. The two flags make the next
    // Update stand still and the following one advance a nominal 0.02 s, keeping loading time out
    // of the game clock.
    m_LevelLoadOffset = -m_DynamicTime.currentTime;
    m_FirstFrameAfterReset = true;
    m_RestartTiming = true;
}

TimeManager* GetTimeManagerPtr()
{
    // In programs without this class's line, slot 7 may hold a placeholder of class ID 5.
    // Every time read of the scripts lands here: the exact class is one type_info compare, the
    // cross-cast through the multiple bases only for anything else.
    Object* slot = ManagerPtrByIndex(kManagerIndexTimeManager);
    // The null test must come first: typeid on a dereferenced null pointer throws.
    if (slot != nullptr && typeid(*slot) == typeid(TimeManager))
        return static_cast<TimeManager*>(slot);
    return dynamic_cast<TimeManager*>(slot);
}

// Requires a TimeManager in the slot; use GetTimeManagerPtr where there may be none.
TimeManager& GetTimeManager()
{
    TimeManager* manager = GetTimeManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 5:
// supply the real registration wherever this target is linked.
const bool s_TimeManagerProvided = []
{
    // Runs during static initialisation; the bool exists only to give the lambda an initialiser to
    // run in.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(TimeManager));
    return true;
}();
} // namespace
