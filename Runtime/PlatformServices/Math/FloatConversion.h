#pragma once
// Small float helpers shared by the math types. Everything is plain IEEE float arithmetic so the
// results are identical on every build (no FMA, no fast-math).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

inline constexpr float kPI = 3.14159274f;           // pi rounded to float
inline constexpr float kTwoPI = 6.2831855f;         // 2 pi as a float
inline constexpr float kHalfPI = 1.5707964f;        // pi / 2 as a float
inline constexpr float kDeg2Rad = 0.0174532924f;    // degrees to radians
inline constexpr float kRad2Deg = 57.2957764f;      // radians to degrees
inline constexpr float kBiggestFloatSmallerThanOne = 0.99999994f;

inline float Abs(float v) { return std::fabs(v); }
inline double Abs(double v) { return std::fabs(v); }
inline int Abs(int v) { return v < 0 ? -v : v; }

inline float Sqrt(float v) { return std::sqrt(v); }
inline double Sqrt(double v) { return std::sqrt(v); }
// 1 / sqrt(v), computed exactly (no estimate) so every build agrees.
inline float InvSqrt(float v) { return 1.0f / std::sqrt(v); }

inline float Deg2Rad(float deg) { return deg * kDeg2Rad; }
inline float Rad2Deg(float rad) { return rad * kRad2Deg; }

inline float FloatMin(float a, float b) { return a < b ? a : b; }
inline float FloatMax(float a, float b) { return a > b ? a : b; }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float from, float to, float t) { return from + (to - from) * t; }
inline float Sqr(float v) { return v * v; }
// -1 for negative values, +1 otherwise (also for 0 and -0).
inline float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }
inline float CopySignf(float magnitude, float sign) { return std::copysign(magnitude, sign); }

// True when |a - b| <= epsilon; false whenever either value is not a number.
inline bool CompareApproximately(float a, float b, float epsilon = 0.000001f)
{
    return std::fabs(b - a) <= epsilon;
}

inline bool IsNAN(float v) { return v != v; }
inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(double v) { return std::isfinite(v); }

// Float truncation/rounding to int (floor semantics for the Floor/Round forms).
inline int FloorfToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilfToInt(float v) { return static_cast<int>(std::ceil(v)); }
inline int RoundfToInt(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// The bit pattern of a float and back, without aliasing tricks.
inline uint32_t FloatAsUInt32(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof(u));
    return u;
}
inline float UInt32AsFloat(uint32_t u)
{
    float v;
    std::memcpy(&v, &u, sizeof(v));
    return v;
}
