// The over-lifetime modules on hand-made stores: limits, forces, velocities, colours, sizes and
// rotations as their rules give them, their closed forms and bounds, and every module's particle
// loops against each other (optimized curves against non-optimized copies of the same curves).
#include "Runtime/ParticleSystems/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystems/Modules/ColorModule.h"
#include "Runtime/ParticleSystems/Modules/ForceModule.h"
#include "Runtime/ParticleSystems/Modules/RotationModule.h"
#include "Runtime/ParticleSystems/Modules/SizeModule.h"
#include "Runtime/ParticleSystems/Modules/UVModule.h"
#include "Runtime/ParticleSystems/Modules/VelocityModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// Named, not anonymous: the test sources compile in unity batches.
namespace OverLifetimeTest
{
// White leaves a colour unchanged when multiplied, so arrays that start white show a module's tint
// directly. Black keeps full alpha, so between the two only red, green and blue vary.
constexpr ColorRGBA32 kWhite(255, 255, 255, 255);
constexpr ColorRGBA32 kBlack(0, 0, 0, 255);

// n particles spread over their lives of `life` seconds (ages 0 .. life), distinct seeds, at rest.
ParticleBuffer Particles(size_t n, float life = 2.0f)
{
    ParticleBuffer store;
    store.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        store.startLifetime[i] = life;
        // The stored lifetime is what remains, so it counts down while the age goes up. Five
        // particles with a life of 2 get 2, 1.5, 1, 0.5 and 0. A single particle would divide by
        // zero, hence the divisor of 1 in that case, which leaves it newborn.
        store.lifetime[i] = life - life * float(i) / float(n > 1 ? n - 1 : 1);
        // Gives 13, 7932, 15851 and so on. Different seeds let tests see that particles draw
        // different blends, and fixed ones keep the results repeatable.
        store.randomSeed[i] = uint32_t(7919 * i + 13);
        store.position[i] = Vector3f::zero;
        store.velocity[i] = Vector3f::zero;
        store.animatedVelocity[i] = Vector3f::zero;
        store.size[i] = 1.0f;
        store.color[i] = kWhite;
        store.rotation[i] = 0.0f;
    }
    return store;
}

// Makes a curve that yields one value at all ages, relying on the default state of MinMaxCurve.
// The scalar must be set before BuildCurves, which works it into the fast form; changing it later
// would leave that form out of date.
MinMaxCurve Constant(float value)
{
    MinMaxCurve curve;
    curve.scalar = value;
    curve.optimized = curve.BuildCurves(curve.scalar, curve.minMaxState);
    return curve;
}

// Over a time of one, a straight line has the slope to - from. Giving both keys this slope makes
// the curve exactly linear, so a test can state the value at any time: Line(0, 1) is 0.5 at half
// life. Equal ends give a constant.
AnimationCurve Line(float from, float to)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, from, to - from, to - from));
    curve.AddKey(Keyframe(1.0f, to, to - from, to - from));
    return curve;
}

// A curve that is not straight, with three keys and a bend at 0.4 where the slopes differ on the
// two sides. Evaluation has to pick the right segment, yet the curve is still small enough for the
// fast form.
AnimationCurve Bump(float a, float b, float c)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, a, 0.5f, 0.5f));
    curve.AddKey(Keyframe(0.4f, b, 1.0f, -1.0f));
    curve.AddKey(Keyframe(1.0f, c, -2.0f, 0.0f));
    return curve;
}

// The general builder: everything is assigned first and BuildCurves comes last, as it reads the
// curves and takes the scalar and the state. Its result becomes the optimized flag, which tests
// assert when they depend on the fast loops.
MinMaxCurve Curves(int16_t state, const AnimationCurve& max, const AnimationCurve& min, float scalar = 1.0f)
{
    MinMaxCurve curve;
    curve.scalar = scalar;
    curve.minMaxState = state;
    curve.maxCurve = max;
    curve.minCurve = min;
    curve.optimized = curve.BuildCurves(curve.scalar, curve.minMaxState);
    return curve;
}

// Takes its argument by value, so the caller's curve stays optimized. Clearing the flag is enough
// to send a module through the general evaluation, while the curves themselves stay identical.
MinMaxCurve NotOptimized(MinMaxCurve curve)
{
    curve.optimized = false;
    return curve;
}

// Sets just the first two key colours and leaves key times and counts at the defaults of Gradient.
// The colour test expects this to run from the first colour at birth to the second at the end.
Gradient TwoKeys(ColorRGBA32 from, ColorRGBA32 to)
{
    Gradient gradient;
    gradient.m_Keys[0] = from;
    gradient.m_Keys[1] = to;
    return gradient;
}

// The surroundings a module update needs. Tests change moveWithTransform and localToWorld in it to
// choose between a local and a world system.
struct Simulation
{
    ParticleSystemSettings settings;
    ParticleSystemRuntime runtime;
};

void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Turns about an axis that matches none of the coordinate axes, so confusing a matrix with its
// inverse cannot go unnoticed. The axis is normalised because the quaternion needs a unit axis,
// and the scale of one preserves the length of velocities.
Matrix4x4f Rotated(const Vector3f& position)
{
    Matrix4x4f m;
    m.SetTRS(position, AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 2.0f, 0.5f)), 1.1f), Vector3f::one);
    return m;
}

TEST(ClampVelocityModule, LimitsTheSpeedOrEachAxis)
{
    // One limit setting with its starting velocity and the velocities expected after successive
    // calls. Several expected entries mean that the module is run again on its own result.
    struct Case
    {
        const char* name;
        bool separateAxis;
        Vector3f limits; // magnitude limit in x when not per axis
        float dampen;
        Vector3f velocity;
        Vector3f animated;
        std::vector<Vector3f> expected; // velocity after each call
    };
    // Dampen is the share of the excess removed per call: at speed 10 with limit 5 and dampen 0.5,
    // 10 becomes 7.5 and then 6.25. The limit applies to the sum with the animated velocity, so 8
    // + 2 is cut to 5, and 5 - 2 = 3 is stored.
    const Case cases[] = {
        {"cut to the limit", false, {5, 0, 0}, 1.0f, {6, 8, 0}, {0, 0, 0}, {{3, 4, 0}}},
        {"half the excess a call", false, {5, 0, 0}, 0.5f, {10, 0, 0}, {0, 0, 0}, {{7.5f, 0, 0}, {6.25f, 0, 0}}},
        {"exactly the limit stays", false, {5, 0, 0}, 0.5f, {0, 5, 0}, {0, 0, 0}, {{0, 5, 0}}},
        {"animated velocity counts, is not stored", false, {5, 0, 0}, 1.0f, {0, 8, 0}, {0, 2, 0}, {{0, 3, 0}}},
        {"per axis keeps the signs", true, {1, 100, 100}, 1.0f, {-3, 2, 0}, {0, 0, 0}, {{-1, 2, 0}}},
        {"too slow to have a direction stands still", false, {5, 0, 0}, 1.0f, {0.000004f, 0, 0},
         {0.000003f, 0, 0}, {{-0.000003f, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Simulation sim;
        ClampVelocityModule module;
        module.separateAxis = c.separateAxis;
        // The magnitude and the x axis get the same number, since a case uses only one of them,
        // depending on separateAxis.
        module.magnitude = Constant(c.limits.x);
        module.x = Constant(c.limits.x);
        module.y = Constant(c.limits.y);
        module.z = Constant(c.limits.z);
        module.dampen = c.dampen;
        ParticleBuffer store = Particles(3);
        for (size_t i = 0; i < 3; ++i)
        {
            // Particle 0 gets the same velocity as the others although the update starts at 1. It
            // must come out unchanged, which shows that the module respects the start of its
            // range.
            store.velocity[i] = c.velocity;
            store.animatedVelocity[i] = c.animated;
        }
        for (const Vector3f& expected : c.expected)
        {
            // The range is half open: particles 1 and 2 are updated, 3 is the end.
            module.Update(sim.settings, sim.runtime, store, 1, 3);
            for (size_t i = 1; i < 3; ++i)
            {
                ExpectVectorNear(store.velocity[i], expected, 1e-6f);
            }
        }
        // Picks the row whose total speed of 0.000007 is under the threshold. Its numbers are so
        // close to the tolerance used above that an exact check is needed: the stored velocity
        // must cancel the animated one completely.
        if (!c.separateAxis && Magnitude(c.velocity + c.animated) <= 0.00001f)
        {
            EXPECT_EQ(store.velocity[1] + store.animatedVelocity[1], Vector3f::zero);
        }
        EXPECT_EQ(store.velocity[0], c.velocity) << "outside the range";
    }
}

TEST(ClampVelocityModule, PerAxisLimitMatricesAreTheStoredBehaviours)
{
    // As effects were made with it: a world-space system with local limits goes through L and
    // back through its inverse; a local system with world limits through the inverse and back
    // through L; the same space takes no matrix.
    const Matrix4x4f L = Rotated(Vector3f(4, 5, 6));
    Matrix4x4f inverse;
    Matrix4x4f::InvertAffine(L, inverse);
    Matrix4x4f toLimit;
    Matrix4x4f back;
    // The first flag stands for the system and the second for the limits, true meaning world
    // space. The assertion comes first because the matrices are of interest only when a transform
    // is needed.
    ASSERT_TRUE(ComputeLimitTransforms(toLimit, back, true, false, L));
    // Element 1 lies off the diagonal. Since the inverse of a rotation is its transpose, this
    // element differs between L and its inverse and is enough to tell them apart.
    EXPECT_EQ(toLimit[1], L[1]);
    EXPECT_EQ(back[1], inverse[1]);
    ASSERT_TRUE(ComputeLimitTransforms(toLimit, back, false, true, L));
    EXPECT_EQ(toLimit[1], inverse[1]);
    EXPECT_EQ(back[1], L[1]);
    // When both spaces agree the function returns false, but it still fills both outputs, and
    // nothing of L may appear in the elements checked here.
    EXPECT_FALSE(ComputeLimitTransforms(toLimit, back, true, true, L));
    EXPECT_EQ(toLimit[1], 0.0f);
    EXPECT_EQ(back[12], 0.0f);

    // Through the matrix and back: a velocity inside its limits comes back unchanged.
    Simulation sim;
    // A local system with world limits, so the update needs both matrices.
    sim.settings.moveWithTransform = true;
    sim.runtime.localToWorld = L;
    ClampVelocityModule module;
    module.separateAxis = true;
    module.inWorldSpace = true;
    // Limits far above the speed, so no axis is cut and any change would come from the two matrix
    // steps.
    module.x = Constant(100.0f);
    module.y = Constant(100.0f);
    module.z = Constant(100.0f);
    ParticleBuffer store = Particles(1);
    store.velocity[0] = Vector3f(-3, 2, 1);
    module.Update(sim.settings, sim.runtime, store, 0, 1);
    ExpectVectorNear(store.velocity[0], Vector3f(-3, 2, 1));
}

TEST(ForceModule, AcceleratesTheParticlesOwnVelocity)
{
    Simulation sim;
    ForceModule module;
    module.x = Constant(0.0f);
    module.y = Constant(-10.0f);
    module.z = Constant(0.0f);
    ParticleBuffer store = Particles(4);
    // Gives one particle an animated velocity so that the test can show a force does not touch it.
    store.animatedVelocity[1] = Vector3f(1, 2, 3);
    // Two steps of half a second at -10 add -5 each, which gives -10. These numbers are exact in
    // float, so the results can be compared for equality.
    module.Update(sim.settings, sim.runtime, store, 1, 4, 0.5f);
    module.Update(sim.settings, sim.runtime, store, 1, 4, 0.5f);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(store.velocity[i], Vector3f(0, -10, 0));
    EXPECT_EQ(store.animatedVelocity[1], Vector3f(1, 2, 3));
    EXPECT_EQ(store.velocity[0], Vector3f::zero);

    // World -Y stays world -Y in a local system, whatever the rotation.
    module.inWorldSpace = true;
    sim.settings.moveWithTransform = true;
    for (float angle : {0.3f, 2.0f})
    {
        // The position (1, 2, 3) must have no influence, as a force is a direction and only the
        // rotation applies to it.
        sim.runtime.localToWorld.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 0, 1), angle),
                                        Vector3f::one);
        ParticleBuffer local = Particles(1);
        module.Update(sim.settings, sim.runtime, local, 0, 1, 0.5f);
        // Turning the local result back to world space must give -10 x 0.5 = -5 along y, whichever
        // angle was used.
        ExpectVectorNear(sim.runtime.localToWorld.MultiplyVector3(local.velocity[0]), Vector3f(0, -5, 0));
    }
}

TEST(ForceModule, AxesOptimizedAlongsideSingleCurvesDropTheirBlend)
{
    Simulation sim;
    ForceModule module;
    // x is random between 10 and 0 while y and z are single curves. When all three are optimized,
    // the shared loop uses the maximum of x, so every particle gets 10 instead of its own blend.
    module.x = Curves(kMinMaxCurveRandomBetweenCurves, Line(10, 10), Line(0, 0));
    module.y = Curves(kMinMaxCurveCurve, Line(1, 1), Line(0, 0));
    module.z = Curves(kMinMaxCurveCurve, Line(1, 1), Line(0, 0));
    // The rule holds for the fast loop, so the test means something only if all three axes really
    // use it.
    ASSERT_TRUE(module.x.optimized && module.y.optimized && module.z.optimized);
    ParticleBuffer store = Particles(8);
    module.Update(sim.settings, sim.runtime, store, 0, 8, 1.0f);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(store.velocity[i].x, 10.0f) << i;

    // With every axis two-valued each particle keeps its own blend, call after call; drawn per
    // frame it changes between calls.
    module.y = Curves(kMinMaxCurveRandomBetweenCurves, Line(1, 1), Line(0, 0));
    module.z = module.y;
    ParticleBuffer kept = Particles(8);
    module.Update(sim.settings, sim.runtime, kept, 0, 8, 1.0f);
    const Vector3f first = kept.velocity[3];
    module.Update(sim.settings, sim.runtime, kept, 0, 8, 1.0f);
    // Twice the first result means that the second call drew the same blend, because the blend
    // depends on the particle's seed and not on the call.
    ExpectVectorNear(kept.velocity[3], first * 2.0f);
    // Neighbouring particles have different seeds and therefore different blends.
    EXPECT_NE(kept.velocity[3].x, kept.velocity[4].x);

    module.randomizePerFrame = true;
    // A new store, at rest again, so that the velocity after the first call is exactly one call's
    // contribution.
    ParticleBuffer drawn = Particles(8);
    module.Update(sim.settings, sim.runtime, drawn, 0, 8, 1.0f);
    const Vector3f once = drawn.velocity[3];
    module.Update(sim.settings, sim.runtime, drawn, 0, 8, 1.0f);
    EXPECT_NE(drawn.velocity[3].x, once.x * 2.0f);
    // The frame generator started from seed 0 and took three draws per particle per call.
    ParticleRandom expected;
    for (int i = 0; i < 2 * 8 * 3; ++i)
        expected.Next();
    // A copy, so drawing from it does not advance the module's own generator.
    ParticleRandom actual = module.GetFrameRandom();
    EXPECT_EQ(actual.Next(), expected.Next());
}

// Checks the direct calculation of velocity and position from age, without stepping. With force 3
// and life 2, a particle at half life has velocity 3 and position 1.5, and at the end velocity 6
// and position 6.
TEST(ForceModule, ClosedFormAndBoundsOfAConstantForce)
{
    Simulation sim;
    ForceModule module;
    module.x = Constant(0.0f);
    module.y = Constant(3.0f);
    module.z = Constant(0.0f);
    ParticleBuffer store = Particles(5, 2.0f);
    module.UpdateProcedural(sim.settings, sim.runtime, store);
    for (size_t i = 0; i < 5; ++i)
    {
        // Age as a fraction of life, from 0 to 1. The velocity needs one factor of the life and
        // the position two, hence the 2 and the 4 in the expected values.
        const float t = (store.startLifetime[i] - store.lifetime[i]) / store.startLifetime[i];
        EXPECT_NEAR(store.velocity[i].y, 2.0f * 3.0f * t, 1e-5f) << i;
        EXPECT_NEAR(store.position[i].y, 4.0f * 3.0f * t * t / 2.0f, 1e-5f) << i;
        EXPECT_EQ(store.position[i].x, 0.0f);
    }
    MinMaxAABB box;
    module.CalculateProceduralBounds(box, Matrix4x4f::identity, 2.0f);
    EXPECT_EQ(box.m_Min.y, 0.0f);
    // The greatest distance is 3 x 2 x 2 / 2 = 6. The box may be up to one percent larger but
    // never smaller, or particles would lie outside it.
    EXPECT_GE(box.m_Max.y, 1.5f * 4.0f);
    EXPECT_LT(box.m_Max.y, 1.5f * 4.0f * 1.01f);
    EXPECT_EQ(box.m_Max.x, 0.0f);

    // The same curves not optimized go through the piecewise integrals to the same answer.
    ForceModule general = module;
    // Changes only y, the one axis that moves anything, while x and z keep their fast form.
    general.y = NotOptimized(general.y);
    ParticleBuffer again = Particles(5, 2.0f);
    general.UpdateProcedural(sim.settings, sim.runtime, again);
    for (size_t i = 0; i < 5; ++i)
    {
        // The tolerance is wider than for the closed form above, since two different calculations
        // are compared.
        EXPECT_NEAR(again.velocity[i].y, store.velocity[i].y, 1e-4f);
        EXPECT_NEAR(again.position[i].y, store.position[i].y, 1e-4f);
    }
}

TEST(VelocityModule, AddsToTheAnimatedVelocityOnly)
{
    Simulation sim;
    VelocityModule module;
    module.x = Constant(0.0f);
    module.y = Constant(2.0f);
    module.z = Constant(0.0f);
    ParticleBuffer store = Particles(4);
    // Repeats the step because the module adds to what it finds. With the clearing in the loop
    // each step ends at 2; without it the third would reach 6.
    for (int step = 0; step < 3; ++step)
    {
        for (size_t i = 0; i < 4; ++i)
            store.animatedVelocity[i] = Vector3f::zero; // as the initial module clears it
        module.Update(sim.settings, sim.runtime, store, 1, 4);
        for (size_t i = 1; i < 4; ++i)
            EXPECT_EQ(store.animatedVelocity[i], Vector3f(0, 2, 0));
        EXPECT_EQ(store.animatedVelocity[0], Vector3f::zero);
        EXPECT_EQ(store.velocity[1], Vector3f::zero);
    }

    // World +Y curves in a local system stay world +Y under a rotated transform; local curves
    // in a local system (and world curves in a world system) take no matrix.
    module.inWorldSpace = true;
    sim.settings.moveWithTransform = true;
    // The offset of 9 must not appear in the result, as velocities are only rotated.
    sim.runtime.localToWorld = Rotated(Vector3f(9, 0, 0));
    ParticleBuffer local = Particles(1);
    module.Update(sim.settings, sim.runtime, local, 0, 1);
    ExpectVectorNear(sim.runtime.localToWorld.MultiplyVector3(local.animatedVelocity[0]), Vector3f(0, 2, 0));
    Matrix4x4f m;
    EXPECT_FALSE(ComputeModuleTransform(m, true, true, sim.runtime.localToWorld));
    EXPECT_FALSE(ComputeModuleTransform(m, false, false, sim.runtime.localToWorld));
    // With spaces that differ in this direction the matrix is localToWorld itself.
    EXPECT_TRUE(ComputeModuleTransform(m, true, false, sim.runtime.localToWorld));
    EXPECT_EQ(m[0], sim.runtime.localToWorld[0]);
}

TEST(VelocityModule, ClosedFormAndBounds)
{
    Simulation sim;
    VelocityModule module;
    module.x = Constant(0.0f);
    module.y = Constant(0.0f);
    module.z = Constant(0.0f);
    MinMaxAABB box;
    // A module that moves nothing must give an empty box at the origin. The position in the matrix
    // must not shift it, because the box describes displacement.
    module.CalculateProceduralBounds(box, Rotated(Vector3f(1, 2, 3)), 5.0f);
    EXPECT_EQ(box.m_Min, Vector3f::zero);
    EXPECT_EQ(box.m_Max, Vector3f::zero);

    module.x = Constant(1.5f);
    ParticleBuffer store = Particles(5, 2.0f);
    module.UpdateProcedural(sim.settings, sim.runtime, store);
    for (size_t i = 0; i < 5; ++i)
    {
        // Here the age is in seconds and not a fraction: the distance is simply 1.5 times it.
        const float age = store.startLifetime[i] - store.lifetime[i];
        EXPECT_NEAR(store.position[i].x, 1.5f * age, 1e-5f);
        EXPECT_EQ(store.animatedVelocity[i].x, 1.5f);
    }
    module.CalculateProceduralBounds(box, Matrix4x4f::identity, 4.0f);
    // 1.5 units per second over a life of 4 gives 6. The lower end stays at 0, where each particle
    // starts.
    EXPECT_NEAR(box.m_Max.x, 6.0f, 1e-5f);
    EXPECT_EQ(box.m_Min.x, 0.0f);
}

TEST(ColorModules, MultiplyTintAndMapSpeeds)
{
    // Each channel is multiplied as a fraction of 255: 200 x 128 / 255 is about 100.4 and becomes
    // 100. 255 leaves a channel as it is, so the alpha of 7 survives, and 0 removes it.
    EXPECT_EQ(MultiplyColor(ColorRGBA32(200, 255, 200, 7), ColorRGBA32(128, 255, 0, 255)),
              ColorRGBA32(100, 255, 0, 7));

    // A fresh module tints nothing; white to black is mid grey at half life, black past the end.
    ParticleBuffer store = Particles(3, 2.0f);
    // A particle past its end, with an age of 2.5 in a life of 2. It must take the last colour of
    // the gradient and not run beyond it.
    store.lifetime[2] = -0.5f;
    std::vector<ColorRGBA32> colors(3, kWhite);
    ColorModule module;
    module.Update(store, colors.data(), 0, 3);
    EXPECT_EQ(colors[1], kWhite);
    module.gradient.minMaxState = kMinMaxGradientGradient;
    module.gradient.maxGradient = TwoKeys(kWhite, kBlack);
    // The colours are still white because the fresh module changed nothing, so this call shows the
    // gradient alone.
    module.Update(store, colors.data(), 0, 3);
    EXPECT_EQ(colors[0], kWhite);
    EXPECT_NEAR(colors[1].r, 128, 2);
    EXPECT_EQ(colors[2], kBlack);
    EXPECT_EQ(store.color[1], kWhite) << "the stored colour stays";

    // By speed over (0, 10): 5 u/s samples the middle, 20 the end, rest the start.
    ColorBySpeedModule bySpeed;
    bySpeed.range = Vector2f(0.0f, 10.0f);
    bySpeed.gradient.minMaxState = kMinMaxGradientGradient;
    bySpeed.gradient.maxGradient = TwoKeys(kWhite, kBlack);
    ParticleBuffer moving = Particles(3);
    moving.velocity[0] = Vector3f(0, 3, 0);
    // The two velocities are added before the length is taken: (0, 3, 4) has length 5, whereas
    // adding the two speeds would give 7.
    moving.animatedVelocity[0] = Vector3f(0, 0, 4);
    moving.velocity[1] = Vector3f(20, 0, 0);
    std::vector<ColorRGBA32> tinted(3, kWhite);
    bySpeed.Update(moving, tinted.data(), 0, 3);
    EXPECT_EQ(tinted[0], MultiplyColor(kWhite, EvaluateGradient(bySpeed.gradient.maxGradient, 0.5f)));
    EXPECT_EQ(tinted[1], kBlack);
    EXPECT_EQ(tinted[2], kWhite);

    // The two blends of one particle are independent draws.
    ColorModule between;
    between.gradient.minMaxState = kMinMaxGradientRandomBetweenColors;
    between.gradient.minColor = kBlack;
    ColorBySpeedModule betweenBySpeed;
    // Both modules share one gradient and one particle, so a difference in the results can come
    // only from their random draws.
    betweenBySpeed.gradient = between.gradient;
    std::vector<ColorRGBA32> a(1, kWhite);
    std::vector<ColorRGBA32> b(1, kWhite);
    ParticleBuffer one = Particles(1);
    between.Update(one, a.data(), 0, 1);
    betweenBySpeed.Update(one, b.data(), 0, 1);
    // Each module mixes its own constant with the particle's seed. Giving both the same constant
    // would tie the two blends together, and changing one would recolour existing effects.
    EXPECT_EQ(a[0], MultiplyColor(kWhite, Lerp8(kBlack, kWhite, ParticleRandomByte(one.randomSeed[0], 0x591BC05Cu))));
    EXPECT_EQ(b[0], MultiplyColor(kWhite, Lerp8(kBlack, kWhite, ParticleRandomByte(one.randomSeed[0], 0x40EB95E4u))));
    EXPECT_NE(a[0], b[0]);
}

TEST(SizeModules, ScaleTheDrawnSizesOnly)
{
    ParticleBuffer store = Particles(3);
    std::vector<float> sizes = {1.0f, 3.0f, 5.0f};
    SizeModule size;
    size.curve = Constant(0.5f);
    SizeBySpeedModule bySpeed;
    bySpeed.curve = Constant(2.0f);
    size.Update(store, sizes.data(), 0, 3);
    bySpeed.Update(store, sizes.data(), 0, 3);
    // 0.5 and 2 cancel, which shows that both modules multiply the sizes they are handed and do
    // not replace them.
    EXPECT_EQ(sizes, (std::vector<float>{1.0f, 3.0f, 5.0f}));
    // A negative factor gives size 0 and not -3 or -5. The range starts at 1, so the first size
    // remains.
    size.curve = Constant(-1.0f);
    size.Update(store, sizes.data(), 1, 3);
    EXPECT_EQ(sizes, (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(store.size[1], 1.0f);

    // Range (2, 4) over a rising line: speeds 1, 3 and 10 sample 0, 0.5 and 1.
    bySpeed.range = Vector2f(2.0f, 4.0f);
    bySpeed.curve = Curves(kMinMaxCurveCurve, Line(0.0f, 1.0f), Line(0, 0));
    store.velocity[0] = Vector3f(1, 0, 0);
    store.velocity[1] = Vector3f(0, 1, 0);
    store.animatedVelocity[1] = Vector3f(0, 2, 0);
    store.velocity[2] = Vector3f(0, 0, -10);
    // Starting from ones makes each result equal to the factor applied.
    std::vector<float> ones(3, 1.0f);
    bySpeed.Update(store, ones.data(), 0, 3);
    EXPECT_NEAR(ones[0], 0.0f, 1e-6f);
    EXPECT_NEAR(ones[1], 0.5f, 1e-6f);
    EXPECT_NEAR(ones[2], 1.0f, 1e-6f);
}

TEST(RotationModules, SetTheRotationalSpeedEachStep)
{
    Simulation sim;
    ParticleBuffer store = Particles(3, 2.0f);
    RotationModule rotation;
    rotation.curve = Constant(2.0f);
    // Called before rotational speeds are enabled, when the array is empty. The module must return
    // without writing to it.
    rotation.Update(sim.settings, sim.runtime, store, 0, 3);
    EXPECT_TRUE(store.rotationalSpeed.empty()) << "no rotational speed in use: nothing happens";
    store.EnableRotationalSpeed();
    for (int step = 0; step < 2; ++step)
    {
        for (float& speed : store.rotationalSpeed)
            speed = 0.0f; // as the initial module clears it
        // The module adds its speed to the array, so without the clearing above the second step
        // would end at 4.
        rotation.Update(sim.settings, sim.runtime, store, 0, 3);
        for (float speed : store.rotationalSpeed)
            EXPECT_EQ(speed, 2.0f);
    }
    // The closed form adds c x age.
    rotation.UpdateProcedural(sim.runtime, store);
    // The rotations started at 0, and the ages are 0, 1 and 2 seconds, so the angles become 0, 2
    // and 4.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(store.rotation[i], 2.0f * (store.startLifetime[i] - store.lifetime[i]), 1e-5f);

    // A rising line at half life gives 0.5; by speed over (0, 10) 5 u/s samples the middle.
    rotation.curve = Curves(kMinMaxCurveCurve, Line(0.0f, 1.0f), Line(0, 0));
    RotationBySpeedModule bySpeed;
    bySpeed.range = Vector2f(0.0f, 10.0f);
    bySpeed.curve = rotation.curve;
    store.velocity[1] = Vector3f(5, 0, 0);
    for (float& speed : store.rotationalSpeed)
        speed = 0.0f;
    // Only particle 1 is updated. It is at half life, where the rising line gives 0.5.
    rotation.Update(sim.settings, sim.runtime, store, 1, 2);
    EXPECT_NEAR(store.rotationalSpeed[1], 0.5f, 1e-6f);
    bySpeed.Update(sim.settings, sim.runtime, store, 1, 2);
    // The second module adds its own 0.5 to the 0.5 already there, since both contribute to the
    // same speed.
    EXPECT_NEAR(store.rotationalSpeed[1], 1.0f, 1e-6f);
    EXPECT_EQ(store.rotationalSpeed[0], 0.0f);
}

// One module's particle loop as a function of a store, for the loop-form table.
struct LoopForm
{
    const char* name;
    // Runs the module on a store with optimized curves (false: non-optimized copies) and returns
    // what it wrote, flattened.
    std::function<std::vector<float>(bool optimized)> run;
};

// Puts x, y and z of each particle one after another, so index i in a failure belongs to particle
// i / 3.
std::vector<float> Flatten(const dynamic_array<Vector3f>& values)
{
    std::vector<float> out;
    for (const Vector3f& v : values)
        out.insert(out.end(), {v.x, v.y, v.z});
    return out;
}

// Gives the particles varied but repeatable motion: x repeats every 7, y every 5, z every 3 and
// the animated part every 4 particles. Two calls with the same count yield identical stores, which
// the loop comparison depends on.
ParticleBuffer Moving(size_t n)
{
    ParticleBuffer store = Particles(n, 3.0f);
    for (size_t i = 0; i < n; ++i)
    {
        store.velocity[i] = Vector3f(float(i % 7) - 3.0f, float(i % 5), 0.5f * float(i % 3));
        store.animatedVelocity[i] = Vector3f(0.0f, 0.25f * float(i % 4), 0.0f);
    }
    // Needed for the rotation modules, which do nothing while this array is empty.
    store.EnableRotationalSpeed();
    return store;
}

MinMaxCurve Form(bool optimized, const MinMaxCurve& curve)
{
    return optimized ? curve : NotOptimized(curve);
}

// Runs each module twice on equal stores, with optimized curves and with copies flagged as not
// optimized, and expects the same numbers. A change to a fast loop or to the general one must keep
// the two together.
TEST(ModuleLoopForms, FastAndGeneralLoopsAgree)
{
    constexpr size_t kCount = 64;
    const MinMaxCurve blend = Curves(kMinMaxCurveRandomBetweenCurves, Bump(0.5f, 2.0f, 1.0f), Line(0.0f, 1.5f), 2.0f);
    const MinMaxCurve single = Curves(kMinMaxCurveCurve, Bump(1.0f, 0.25f, 2.0f), Line(0, 0), 1.5f);
    const MinMaxCurve scalars = Curves(kMinMaxCurveRandomBetweenScalars, Line(3.0f, 3.0f), Line(1.0f, 1.0f));
    // If one of these were not optimized, both runs would take the general path and agree without
    // testing anything.
    ASSERT_TRUE(blend.optimized && single.optimized && scalars.optimized);
    Simulation sim;
    // Every function builds its module and store afresh, so the second run does not start from
    // what the first one wrote. They capture the local objects by reference and must be used
    // within this test.
    const std::vector<LoopForm> forms = {
        {"velocity, blended", [&](bool o) {
             VelocityModule m;
             m.x = Form(o, blend), m.y = Form(o, blend), m.z = Form(o, blend);
             ParticleBuffer s = Moving(kCount);
             m.Update(sim.settings, sim.runtime, s, 0, kCount);
             return Flatten(s.animatedVelocity);
         }},
        {"velocity, max curves", [&](bool o) {
             VelocityModule m;
             m.x = Form(o, single), m.y = Form(o, single), m.z = Form(o, single);
             ParticleBuffer s = Moving(kCount);
             m.Update(sim.settings, sim.runtime, s, 0, kCount);
             return Flatten(s.animatedVelocity);
         }},
        {"force, blended", [&](bool o) {
             ForceModule m;
             m.x = Form(o, blend), m.y = Form(o, blend), m.z = Form(o, blend);
             ParticleBuffer s = Moving(kCount);
             m.Update(sim.settings, sim.runtime, s, 0, kCount, 0.1f);
             return Flatten(s.velocity);
         }},
        {"force, max curves", [&](bool o) {
             ForceModule m;
             m.x = Form(o, single), m.y = Form(o, single), m.z = Form(o, single);
             ParticleBuffer s = Moving(kCount);
             m.Update(sim.settings, sim.runtime, s, 0, kCount, 0.1f);
             return Flatten(s.velocity);
         }},
        {"limit, blended", [&](bool o) {
             ClampVelocityModule m;
             m.magnitude = Form(o, blend);
             m.dampen = 0.5f;
             ParticleBuffer s = Moving(kCount);
             m.Update(sim.settings, sim.runtime, s, 0, kCount);
             return Flatten(s.velocity);
         }},
        {"limit, max curve", [&](bool o) {
             ClampVelocityModule m;
             m.magnitude = Form(o, single);
             ParticleBuffer s = Moving(kCount);
             m.Update(sim.settings, sim.runtime, s, 0, kCount);
             return Flatten(s.velocity);
         }},
        {"size, blended", [&](bool o) {
             SizeModule m;
             m.curve = Form(o, blend);
             ParticleBuffer s = Moving(kCount);
             std::vector<float> sizes(kCount, 1.0f);
             m.Update(s, sizes.data(), 0, kCount);
             return sizes;
         }},
        {"size by speed, max curve", [&](bool o) {
             SizeBySpeedModule m;
             m.curve = Form(o, single);
             m.range = Vector2f(0.5f, 6.0f);
             ParticleBuffer s = Moving(kCount);
             std::vector<float> sizes(kCount, 1.0f);
             m.Update(s, sizes.data(), 0, kCount);
             return sizes;
         }},
        {"rotation, blended", [&](bool o) {
             RotationModule m;
             m.curve = Form(o, blend);
             ParticleBuffer s = Moving(kCount);
             m.Update(sim.settings, sim.runtime, s, 0, kCount);
             return std::vector<float>(s.rotationalSpeed.begin(), s.rotationalSpeed.end());
         }},
        {"rotation by speed, max curve", [&](bool o) {
             RotationBySpeedModule m;
             m.curve = Form(o, single);
             m.range = Vector2f(0.0f, 5.0f);
             ParticleBuffer s = Moving(kCount);
             m.Update(sim.settings, sim.runtime, s, 0, kCount);
             return std::vector<float>(s.rotationalSpeed.begin(), s.rotationalSpeed.end());
         }},
        {"sheet, two scalars", [&](bool o) {
             UVModule m;
             m.frameOverTime = Form(o, scalars);
             m.frameOverTime.scalar = 0.3f;
             m.cycles = 1.0f;
             ParticleBuffer s = Moving(kCount);
             std::vector<float> frames(kCount, 0.0f);
             m.Update(s, frames.data(), 0, kCount);
             return frames;
         }},
    };
    for (const LoopForm& form : forms)
    {
        SCOPED_TRACE(form.name);
        const std::vector<float> fast = form.run(true);
        const std::vector<float> general = form.run(false);
        // Stops here if the lengths differ, because the loop indexes both vectors by the length of
        // the first.
        ASSERT_EQ(fast.size(), general.size());
        float spread = 0.0f;
        for (size_t i = 0; i < fast.size(); ++i)
        {
            // The tolerance is 1e-4 for values up to 1 and grows in proportion above that: at 5 it
            // is 0.0005.
            EXPECT_NEAR(fast[i], general[i], 1e-4f * std::fmax(1.0f, std::fabs(general[i]))) << i;
            // Keeps the largest distance from the first value. It stays 0 if all outputs are
            // equal, in which case agreement would say little about the curves.
            spread = std::fmax(spread, std::fabs(general[i] - general[0]));
        }
        EXPECT_GT(spread, 0.0f) << "the particles differ, so the table compares something";
    }

    // The constant loops give the rule's value too.
    VelocityModule constant;
    constant.x = Constant(1.0f), constant.y = Constant(-2.0f), constant.z = Constant(0.5f);
    VelocityModule asCurves = constant;
    for (MinMaxCurve* c : {&asCurves.x, &asCurves.y, &asCurves.z})
    {
        // Treats the same numbers as ordinary curves and forces the general evaluation, so the
        // constant loop is compared with the rule and not with itself. This expects the default
        // maximum curve to leave the scalar unchanged.
        c->minMaxState = kMinMaxCurveCurve;
        *c = NotOptimized(*c);
    }
    ParticleBuffer a = Moving(8);
    ParticleBuffer b = Moving(8);
    constant.Update(sim.settings, sim.runtime, a, 0, 8);
    asCurves.Update(sim.settings, sim.runtime, b, 0, 8);
    EXPECT_EQ(Flatten(a.animatedVelocity), Flatten(b.animatedVelocity));

    // Colour: the lookup loops against the direct forms.
    ColorModule lookup;
    lookup.gradient.minMaxState = kMinMaxGradientRandomBetweenGradients;
    // Red and alpha fall while green rises, so a reversed gradient or exchanged channels would
    // show.
    lookup.gradient.maxGradient = TwoKeys(ColorRGBA32(255, 40, 90, 255), ColorRGBA32(10, 200, 30, 128));
    lookup.gradient.minGradient = TwoKeys(kBlack, kWhite);
    ParticleBuffer s = Moving(kCount);
    std::vector<ColorRGBA32> viaLookup(kCount, kWhite);
    lookup.Update(s, viaLookup.data(), 0, kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        const float t = (s.startLifetime[i] - s.lifetime[i]) / s.startLifetime[i];
        // Calculates each colour directly from the age and the particle's random byte. The
        // constant has to be the one ColorModule uses, otherwise the blends would not match.
        const ColorRGBA32 direct =
            MultiplyColor(kWhite, lookup.gradient.Evaluate(t, ParticleRandomByte(s.randomSeed[i], 0x591BC05Cu)));
        // One step of difference per channel is accepted between the table lookup and the direct
        // evaluation.
        EXPECT_NEAR(viaLookup[i].r, direct.r, 1);
        EXPECT_NEAR(viaLookup[i].g, direct.g, 1);
        EXPECT_NEAR(viaLookup[i].a, direct.a, 1);
    }
}
} // namespace OverLifetimeTest
