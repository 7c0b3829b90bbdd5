// The wheels' friction curves and tire forces: one table of slips on the forward default curve,
// the combined demand scaled onto the unit circle, and curves whose extremum value is 0.
#include "Runtime/Physics3DGlue/WheelFrictionCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct TireForces
{
    float torque, longitudinal, lateral, align;
};

TireForces Evaluate(const WheelFrictionCurve (&curves)[2], float longSlip, float latSlip, float load, float radius = 0.5f)
{
    TireForces out{};
    ComputeWheelTireForce(curves, 1.0f, longSlip, latSlip, 0.0f, 0.0f, radius, 1.0f / radius, load, 1.0f, load, 9.81f,
                          1.0f / 9.81f, out.torque, out.longitudinal, out.lateral, out.align);
    return out;
}
} // namespace

TEST(WheelTireForceTest, ForwardDefaultCurveTakesTheSlipsSign)
{
    struct Case
    {
        float slip, value;
    };
    const WheelFrictionCurve forward = WheelFrictionCurve::ForwardDefault();
    for (const Case& c : {Case{0.4f, 1.0f}, Case{0.6f, 0.75f}, Case{1.0f, 0.5f}, Case{0.8f, 0.5f}, Case{-0.6f, -0.75f},
                          Case{0.0f, 0.0f}, Case{0.2f, 0.625f}, Case{-5.0f, -0.5f}})
        EXPECT_NEAR(EvaluateWheelFrictionCurve(forward, c.slip), c.value, 1e-6f) << c.slip;
}

TEST(WheelTireForceTest, ForcesScaleWithTheLoadAndTheCombinedDemandStaysOnTheUnitCircle)
{
    WheelFrictionCurve curves[2] = {WheelFrictionCurve::ForwardDefault(), WheelFrictionCurve::SidewaysDefault()};
    // Inside the circle: the plain curve values, lateral against the slip.
    const TireForces small = Evaluate(curves, 0.1f, 0.0f, 100.0f);
    EXPECT_NEAR(small.longitudinal, 100.0f * EvaluateWheelFrictionCurve(curves[0], 0.1f), 1e-3f);
    EXPECT_FLOAT_EQ(small.lateral, 0.0f);
    EXPECT_FLOAT_EQ(small.torque, -small.longitudinal * 0.5f);
    EXPECT_FLOAT_EQ(small.align, 0.0f);
    const TireForces side = Evaluate(curves, 0.0f, 0.2f, 100.0f);
    EXPECT_NEAR(side.lateral, -100.0f, 1e-3f);

    // Both at their extremum: a demand of sqrt(2) is brought back onto the circle.
    const TireForces both = Evaluate(curves, 0.4f, 0.2f, 100.0f);
    EXPECT_NEAR(both.longitudinal, 100.0f / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(both.lateral, -100.0f / std::sqrt(2.0f), 1e-3f);
    const float l = both.longitudinal / 100.0f, q = -both.lateral / 100.0f;
    EXPECT_NEAR(l * l + q * q, 1.0f, 1e-5f);

    // The stiffness scales the outputs after the circle.
    curves[0].m_Stiffness = 2.0f;
    curves[1].m_Stiffness = 0.5f;
    const TireForces stiff = Evaluate(curves, 0.4f, 0.2f, 100.0f);
    EXPECT_NEAR(stiff.longitudinal, 2.0f * both.longitudinal, 1e-3f);
    EXPECT_NEAR(stiff.lateral, 0.5f * both.lateral, 1e-3f);
}

TEST(WheelTireForceTest, ExtremumValueOfZeroGivesFiniteForces)
{
    // A stored extremum value of 0 below the extremum slip: the curve gives 0, and the demand
    // skips that curve instead of dividing 0 by 0.
    WheelFrictionCurve curves[2] = {WheelFrictionCurve::ForwardDefault(), WheelFrictionCurve::SidewaysDefault()};
    curves[0].m_ExtremumValue = 0.0f;
    const TireForces forwardZero = Evaluate(curves, 0.1f, 0.1f, 100.0f);
    for (float v : {forwardZero.longitudinal, forwardZero.lateral, forwardZero.torque})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(forwardZero.longitudinal, 0.0f);
    EXPECT_NEAR(forwardZero.lateral, -100.0f * EvaluateWheelFrictionCurve(curves[1], 0.1f), 1e-3f);
    curves[1].m_ExtremumValue = 0.0f;
    const TireForces bothZero = Evaluate(curves, 0.1f, 0.1f, 100.0f);
    EXPECT_FLOAT_EQ(bothZero.longitudinal, 0.0f);
    EXPECT_FLOAT_EQ(bothZero.lateral, 0.0f);
}
