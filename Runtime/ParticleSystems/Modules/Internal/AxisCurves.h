#pragma once
// The modules' shared particle loops over three axis curves (velocity, force) and the integrated
// curve copies of their closed forms. Only the module sources include this.

#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/Modules/VelocityModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/PiecewiseCubicCurve.h"

#include <cstddef>
#include <cstdint>

namespace ParticleAxes
{
inline float NormalizedAge(const ParticleBuffer& store, size_t i)
{
    return (store.startLifetime[i] - store.lifetime[i]) / store.startLifetime[i];
}

// fn(i, value) for i in [from, to), the value of the three curves by the given loop; the blend
// factors are the first three draws of the particle's seed plus salt (X, Y, Z).
template <class Fn>
void ForEachAxesValue(AxesLoop loop, MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const ParticleBuffer& store,
                      size_t from, size_t to, uint32_t salt, Fn&& fn)
{
    switch (loop)
    {
    case AxesLoop::kScalar:
    {
        const Vector3f v(x.scalar, y.scalar, z.scalar);
        for (size_t i = from; i < to; ++i)
            fn(i, v);
        break;
    }
    case AxesLoop::kFastBlend:
        for (size_t i = from; i < to; ++i)
        {
            const float t = NormalizedAge(store, i);
            ParticleRandom random(store.randomSeed[i] + salt);
            const float rx = random.NextFloat();
            const float ry = random.NextFloat();
            const float rz = random.NextFloat();
            fn(i, Vector3f(x.fastMinCurve.Evaluate(t) * (1.0f - rx) + x.fastMaxCurve.Evaluate(t) * rx,
                           y.fastMinCurve.Evaluate(t) * (1.0f - ry) + y.fastMaxCurve.Evaluate(t) * ry,
                           z.fastMinCurve.Evaluate(t) * (1.0f - rz) + z.fastMaxCurve.Evaluate(t) * rz));
        }
        break;
    case AxesLoop::kFastMax:
        for (size_t i = from; i < to; ++i)
        {
            const float t = NormalizedAge(store, i);
            fn(i, Vector3f(x.fastMaxCurve.Evaluate(t), y.fastMaxCurve.Evaluate(t), z.fastMaxCurve.Evaluate(t)));
        }
        break;
    case AxesLoop::kGeneral:
        for (size_t i = from; i < to; ++i)
        {
            const float t = NormalizedAge(store, i);
            ParticleRandom random(store.randomSeed[i] + salt);
            const float rx = random.NextFloat();
            const float ry = random.NextFloat();
            const float rz = random.NextFloat();
            fn(i, Vector3f(x.EvaluateCurves(t, rx), y.EvaluateCurves(t, ry), z.EvaluateCurves(t, rz)));
        }
        break;
    }
}

// Integrated (or double-integrated) copies of one curve's two forms, made once per call.
struct IntegratedAxis
{
    void Build(const MinMaxCurve& curve, bool fast, bool twice)
    {
        m_Fast = fast;
        if (fast)
        {
            m_FastMax = curve.fastMaxCurve;
            m_FastMin = curve.fastMinCurve;
            if (twice)
            {
                m_FastMax.DoubleIntegrate();
                m_FastMin.DoubleIntegrate();
            }
            else
            {
                m_FastMax.Integrate();
                m_FastMin.Integrate();
            }
            return;
        }
        curve.BuildPiecewiseCurves(m_Max, m_Min, curve.scalar, curve.minMaxState);
        if (twice)
        {
            m_Max.DoubleIntegrate();
            m_Min.DoubleIntegrate();
        }
        else
        {
            m_Max.Integrate();
            m_Min.Integrate();
        }
    }

    // min (1 - r) + max r of the integrals at t.
    float Integral(float t, float r) const
    {
        if (m_Fast)
            return m_FastMin.EvaluateIntegral(t) * (1.0f - r) + m_FastMax.EvaluateIntegral(t) * r;
        return m_Min.EvaluateIntegral(t) * (1.0f - r) + m_Max.EvaluateIntegral(t) * r;
    }
    float DoubleIntegral(float t, float r) const
    {
        if (m_Fast)
            return m_FastMin.EvaluateDoubleIntegral(t) * (1.0f - r) + m_FastMax.EvaluateDoubleIntegral(t) * r;
        return m_Min.EvaluateDoubleIntegral(t) * (1.0f - r) + m_Max.EvaluateDoubleIntegral(t) * r;
    }

private:
    bool m_Fast = true;
    FastCubicCurve m_FastMax;
    FastCubicCurve m_FastMin;
    PiecewiseCubicCurve m_Max;
    PiecewiseCubicCurve m_Min;
};
} // namespace ParticleAxes
