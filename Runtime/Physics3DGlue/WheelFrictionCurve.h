#pragma once
// A wheel's tire friction curve (`WheelFrictionCurve`: extremum and asymptote points and a
// stiffness), its evaluation, and the tire-force function the kit's vehicles call with a wheel's
// two curves (forward first, sideways second, back to back) as their shader data.

struct WheelFrictionCurve
{
    float m_ExtremumSlip = 0.4f;
    float m_ExtremumValue = 1.0f;
    float m_AsymptoteSlip = 0.8f;
    float m_AsymptoteValue = 0.5f;
    float m_Stiffness = 1.0f;

    static WheelFrictionCurve ForwardDefault() { return {0.4f, 1.0f, 0.8f, 0.5f, 1.0f}; }
    static WheelFrictionCurve SidewaysDefault() { return {0.2f, 1.0f, 0.5f, 0.75f, 1.0f}; }
    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    // Five floats in field order (defined with the wheel collider's transfer).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The curve's value at the slip, with the slip's sign (0 counts as positive): a cubic rise to the
// extremum, a smooth step to the asymptote, then flat.
float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip);

// The kit's tire-force function (PxVehicleComputeTireForce). Longitudinal force = forward value
// x load, lateral force = -sideways value x load, scaled back onto the unit circle of the two
// curves' extremum values when the demand lies outside it, then times each curve's stiffness;
// wheel torque = -(longitudinal force x radius); aligning moment 0. A curve whose extremum value
// is 0 adds nothing to the demand (its force is 0 anyway), so no 0 / 0 reaches the body.
void ComputeWheelTireForce(const void* shaderData, float tireFriction, float longSlip, float latSlip, float camber,
                           float wheelOmega, float wheelRadius, float recipWheelRadius, float restTireLoad,
                           float normalisedTireLoad, float tireLoad, float gravity, float recipGravity, float& wheelTorque,
                           float& tireLongForceMag, float& tireLatForceMag, float& tireAlignMoment);
