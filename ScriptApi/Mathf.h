#pragma once
// OrvexEngine.Mathf: single-precision helpers every script computes with, and the constants of
// OrvexEngineInternal.MathfInternal that it reads. Halves round away from zero; conversions to
// int saturate and give 0 for NaN.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace OrvexEngineInternal
{
struct MathfInternal : Managed::ObjectHeader
{
    static const float FloatMinNormal;
    static const float FloatMinDenormal;
    // True where the processor flushes denormals to zero; read at run time.
    static const bool IsFlushToZeroEnabled;

    static void RegisterManagedClass();
};
} // namespace OrvexEngineInternal

namespace OrvexEngine
{
struct Mathf : Managed::ObjectHeader
{
    // FloatMinNormal where denormals flush to zero, else FloatMinDenormal (1.40129846e-45).
    static const float Epsilon;

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    static float Pow(float f, float p) { return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p))); }
    // Logarithm of f to base p.
    static float Log(float f, float p);
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    // The most negative integer stays as it is.
    static int32_t Abs(int32_t value)
    {
        return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    }
    static float Floor(float f) { return std::floor(f); }
    static float Round(float f) { return std::round(f); }
    static int32_t FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
    static int32_t CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }
    static int32_t RoundToInt(float f) { return SaturateToInt(std::round(f)); }
    // 1 for f >= 0 (0 included), else -1 (NaN too).
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    // The lower bound wins when the bounds are crossed.
    static float Clamp(float value, float min, float max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    static float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }
    static float InverseLerp(float from, float to, float value);
    static float Repeat(float t, float length) { return t - Floor(t / length) * length; }
    static bool Approximately(float a, float b);
    // A critically damped follow of target; a step that would pass it ends on it at rest.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    // maxSpeed infinite, deltaTime the frame's.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);
    // The smallest power of two not below value (0 for 0 and negative values); native.
    static int32_t NextPowerOfTwo(int32_t value);

    static void RegisterManagedClass();

private:
    static int32_t SaturateToInt(float f)
    {
        if (std::isnan(f))
            return 0;
        if (f >= 2147483648.0f)
            return std::numeric_limits<int32_t>::max();
        if (f <= -2147483648.0f)
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(f);
    }
};
} // namespace OrvexEngine
