/*
 * Turns a wheel's slips into tire forces by evaluating one piecewise friction curve per direction.
 * The two curve values are scaled by the tire load, limited together by one combined demand, and
 * only then multiplied by stiffness. Wheel torque is derived last, from the finished longitudinal
 * force.
 */
#include "Runtime/Physics3DGlue/WheelFrictionCurve.h"

#include <cmath>

float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip)
{
    const float s = std::fabs(slip);
    const float e = curve.m_ExtremumSlip;
    const float a = curve.m_AsymptoteSlip;
    float value;
    if (s < e)
    {
        // s is at least 0, so s < e implies e > 0 and the division holds. The cubic reaches 1 with
        // zero slope at t = 1; t = 0.5 gives 0.625 of the extremum.
        const float t = s / e;
        value = curve.m_ExtremumValue * (t + t * t - t * t * t);
    }
    else if (s < a)
    {
        const float u = (s - e) / (a - e);
        value = curve.m_ExtremumValue + (curve.m_AsymptoteValue - curve.m_ExtremumValue) * (3.0f * u * u - 2.0f * u * u * u);
    }
    else
    {
        value = curve.m_AsymptoteValue;
    }
    return slip >= 0.0f ? value : -value;
}

void ComputeWheelTireForce(const void* shaderData, float, float longSlip, float latSlip, float, float, float wheelRadius,
                           float, float, float, float tireLoad, float, float, float& wheelTorque, float& tireLongForceMag,
                           float& tireLatForceMag, float& tireAlignMoment)
{
    const auto* curves = static_cast<const WheelFrictionCurve*>(shaderData);
    const WheelFrictionCurve& forward = curves[0];
    const WheelFrictionCurve& sideways = curves[1];
    const float l = EvaluateWheelFrictionCurve(forward, longSlip);
    const float q = EvaluateWheelFrictionCurve(sideways, latSlip);
    float longitudinal = l * tireLoad;
    float lateral = -q * tireLoad;
    float k = 0.0f;
    if (forward.m_ExtremumValue != 0.0f)
        k += (l / forward.m_ExtremumValue) * (l / forward.m_ExtremumValue);
    if (sideways.m_ExtremumValue != 0.0f)
        k += (q / sideways.m_ExtremumValue) * (q / sideways.m_ExtremumValue);
    // With both curves at their extremum k is 2, so each force shrinks to about 0.707 of its value
    // and their ratio is kept.
    if (k > 1.0f)
    {
        const float root = std::sqrt(k);
        longitudinal /= root;
        lateral /= root;
    }
    tireLongForceMag = longitudinal * forward.m_Stiffness;
    tireLatForceMag = lateral * sideways.m_Stiffness;
    wheelTorque = -(tireLongForceMag * wheelRadius);
    tireAlignMoment = 0.0f;
}
