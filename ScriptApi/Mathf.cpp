/*
 * Computes the script math helpers that are too long for the header and registers both math
 * classes with the managed runtime. At static initialization it probes how the processor treats
 * denormals, and the result picks Epsilon, which in turn sets the smallest tolerance of
 * Approximately. The helpers keep no state: SmoothDamp carries its velocity in a variable of the
 * caller, who has to pass the same one on each step. Only NextPowerOfTwo and the short form of
 * SmoothDamp call into the engine.
 */
#include "ScriptApi/Mathf.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngineInternal
{
namespace
{
// Read through a volatile so the comparison happens on the running processor, not in the compiler.
bool DenormalsFlushToZero()
{
    // This is the smallest positive float. It compares equal to zero only where denormal operands
    // are treated as zero.
    volatile float denormal = 1.40129846e-45f;
    return denormal == 0.0f;
}
} // namespace

// One file, in this order: the flag before Epsilon, which reads it.
const float MathfInternal::FloatMinNormal = 1.17549435e-38f;
const float MathfInternal::FloatMinDenormal = 1.40129846e-45f;
// Measured once, during static initialization; a later change of the floating-point mode does not
// alter it or Epsilon.
const bool MathfInternal::IsFlushToZeroEnabled = DenormalsFlushToZero();

void MathfInternal::RegisterManagedClass()
{
    using namespace Managed;
    // The builder takes non-const addresses, so constness is cast away below. Init-only tells
    // managed code not to write to these C++ constants.
    const uint16_t constant = kFieldPublic | kFieldInitOnly;
    ClassBuilder<MathfInternal>(kEngineAssemblyFileName, "OrvexEngineInternal", "MathfInternal", nullptr,
                                OrvexEngine::kSealed)
        .StaticField("FloatMinNormal", const_cast<float*>(&FloatMinNormal), constant)
        .StaticField("FloatMinDenormal", const_cast<float*>(&FloatMinDenormal), constant)
        .StaticField("IsFlushToZeroEnabled", const_cast<bool*>(&IsFlushToZeroEnabled), constant)
        .Done();
}
} // namespace OrvexEngineInternal

namespace OrvexEngine
{
const float Mathf::Epsilon = OrvexEngineInternal::MathfInternal::IsFlushToZeroEnabled
                                 ? OrvexEngineInternal::MathfInternal::FloatMinNormal
                                 : OrvexEngineInternal::MathfInternal::FloatMinDenormal;

namespace
{
InternalCallSlot<int32_t(int32_t)> s_MathfNextPowerOfTwo{"OrvexEngine.Mathf::NextPowerOfTwo(System.Int32)"};
// The same internal call as the Time class's deltaTime getter, bound here a second time for
// SmoothDamp.
InternalCallSlot<float()> s_MathfTimeDeltaTime{"OrvexEngine.Time::get_deltaTime()"};
} // namespace

float Mathf::Log(float f, float p)
{
    // The quotient is formed in double and narrowed once: Log(8, 2) gives 3. Base 1 divides by
    // zero, so Log(8, 1) is infinity.
    return static_cast<float>(std::log(static_cast<double>(f)) / std::log(static_cast<double>(p)));
}

// Works for rising and falling ranges, and the result is clamped to 0..1. From 10 to 20, the value
// 15 gives 5 / 10 = 0.5.
float Mathf::InverseLerp(float from, float to, float value)
{
    if (from < to)
    {
        if (value < from)
            return 0.0f;
        if (value > to)
            return 1.0f;
        return (value - from) / (to - from);
    }
    // Written as a negation so that a NaN bound, for which both orderings are false, also leaves
    // here instead of reaching the division.
    if (!(from > to))
        return 0.0f; // equal bounds, or a NaN
    if (value < to)
        return 1.0f;
    if (value > from)
        return 0.0f;
    // Falling range: from 10 to 2, the value 4 gives 1 - 2 / 8 = 0.75.
    return 1.0f - (value - to) / (from - to);
}

bool Mathf::Approximately(float a, float b)
{
    const float big = Max(Abs(a), Abs(b));
    // The first term scales with the inputs: near 1000 a difference below about 0.001 passes. The
    // second takes over near zero. Epsilon must not be a value that flushes to zero, or the
    // tolerance for 0 and 0 would be 0 and the strict comparison would fail.
    const float tolerance = Max(9.99999997e-07f * big, Epsilon * 8.0f);
    return Abs(b - a) < tolerance;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    // The floor keeps the division below finite when smoothTime is zero or negative.
    smoothTime = Max(9.99999975e-05f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.479999989f * x * x + 0.234999999f * x * x * x);
    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the distance the spring sees. With maxSpeed 5 and smoothTime 0.5 it is at most 2.5,
    // so from 0 towards 10 the step aims at 2.5; the overshoot test therefore needs
    // originalTarget.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    // From 0 to 10 at rest, with smoothTime 1 and deltaTime 0.1: omega is 2, change -10 and temp
    // -2, so the velocity becomes about 3.28 and output 10 - 12 * 0.819, about 0.17.
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step passed the target in its direction of travel: rising and now above it, or
    // falling and now not above it.
    if ((originalTarget - current > 0.0f) == (output > originalTarget))
    {
        output = originalTarget;
        // (output - originalTarget) / deltaTime is 0 for any positive deltaTime; a paused frame
        // (deltaTime 0) would make it 0 / 0 and poison every later step.
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
{
    const float deltaTime = s_MathfTimeDeltaTime();
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(), deltaTime);
}

int32_t Mathf::NextPowerOfTwo(int32_t value)
{
    return s_MathfNextPowerOfTwo(value);
}

void Mathf::RegisterManagedClass()
{
    using namespace Managed;
    using M = Mathf;
    // Overloads share one managed name and differ by signature; the casts below select which C++
    // function each entry binds.
    const uint16_t s = kMethodPublic | kMethodStatic;
    ClassBuilder<Mathf>(kEngineAssemblyFileName, kEngine, "Mathf", nullptr, kSealed)
        .StaticField("Epsilon", const_cast<float*>(&Epsilon), kFieldPublic | kFieldInitOnly)
        .Method<&M::Sin>("Sin", s)
        .Method<&M::Cos>("Cos", s)
        .Method<&M::Acos>("Acos", s)
        .Method<&M::Pow>("Pow", s)
        .Method<&M::Log>("Log", s)
        .Method<&M::Sqrt>("Sqrt", s)
        .Method<static_cast<float (*)(float)>(&M::Abs)>("Abs", s)
        .Method<static_cast<int32_t (*)(int32_t)>(&M::Abs)>("Abs", s)
        .Method<&M::Floor>("Floor", s)
        .Method<&M::Round>("Round", s)
        .Method<&M::FloorToInt>("FloorToInt", s)
        .Method<&M::CeilToInt>("CeilToInt", s)
        .Method<&M::RoundToInt>("RoundToInt", s)
        .Method<&M::Sign>("Sign", s)
        .Method<static_cast<float (*)(float, float)>(&M::Min)>("Min", s)
        .Method<static_cast<float (*)(float, float)>(&M::Max)>("Max", s)
        .Method<static_cast<int32_t (*)(int32_t, int32_t)>(&M::Min)>("Min", s)
        .Method<static_cast<int32_t (*)(int32_t, int32_t)>(&M::Max)>("Max", s)
        .Method<static_cast<float (*)(float, float, float)>(&M::Clamp)>("Clamp", s)
        .Method<static_cast<int32_t (*)(int32_t, int32_t, int32_t)>(&M::Clamp)>("Clamp", s)
        .Method<&M::Clamp01>("Clamp01", s)
        .Method<&M::Lerp>("Lerp", s)
        .Method<&M::InverseLerp>("InverseLerp", s)
        .Method<&M::Repeat>("Repeat", s)
        .Method<&M::Approximately>("Approximately", s)
        .Method<static_cast<float (*)(float, float, float&, float, float, float)>(&M::SmoothDamp)>("SmoothDamp", s)
        .Method<static_cast<float (*)(float, float, float&, float)>(&M::SmoothDamp)>("SmoothDamp", s)
        .Method<&M::NextPowerOfTwo>("NextPowerOfTwo", s)
        .Done();
}
} // namespace OrvexEngine
