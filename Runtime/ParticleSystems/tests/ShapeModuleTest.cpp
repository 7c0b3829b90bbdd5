/*
 * Emits particles from each kind of emitter shape and checks where they start, which way they head
 * and how fast. Most tests take a system from MakeSystem, change its shape or runtime settings,
 * call Emit and then walk the store's position and velocity arrays, so a setting has to be in
 * place before Emit. Two tests call ApplyToParticle on a one-particle buffer to choose the start
 * point and direction themselves. The last two use a bare module to check its clamping and its
 * bounds. Random samples are tested against limits and geometric relations, not against expected
 * draws.
 */
#include "Runtime/ParticleSystems/Modules/ShapeModule.h"

#include "Runtime/ParticleSystems/tests/ParticleTestSupport.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using ParticleTest::TestSystem;

// Degrees in one radian. Multiplying turns radians into degrees, and dividing goes the other way,
// as in sin(25.0f / kDegrees).
constexpr float kDegrees = 57.29578f;

// Angle of a velocity from +z, in degrees.
float AngleFromZ(const Vector3f& v)
{
    // The distance from the z axis against z, so the velocity's length doesn't matter and nothing
    // is divided: (0, 1, 0) gives atan2(1, 0), which is 90 degrees.
    return std::atan2(std::sqrt(v.x * v.x + v.y * v.y), v.z) * kDegrees;
}

TestSystem MakeSystem(int32_t type, uint32_t seed = 21)
{
    TestSystem system;
    system.settings.randomSeed = seed;
    // Comes after the seed is stored: Reseed takes no argument and has to find it in the settings.
    system.Reseed();
    system.shape.type = type;
    return system;
}

TEST(ShapeModule, DefaultConeStartsOnTheUnitDisc)
{
    TestSystem system = MakeSystem(kShapeConeBase);
    EXPECT_TRUE(system.shape.enabled);
    // Ties the test to the default: the type passed to MakeSystem above is also the one a new
    // module starts with.
    EXPECT_EQ(ShapeModule().type, kShapeConeBase);
    system.Emit(2000, 0.0f);
    const float sinA = std::sin(25.0f / kDegrees);
    const float cosA = std::cos(25.0f / kDegrees);
    for (size_t i = 0; i < system.store.Count(); ++i)
    {
        const Vector3f& p = system.store.position[i];
        const Vector3f& v = system.store.velocity[i];
        ASSERT_EQ(p.z, 0.0f);
        // This distance also scales the sideways part of the direction. At r = 0.5 the expected
        // angle is atan2(0.2113, 0.9063), about 13.1 degrees; at r = 1 it is the full 25.
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        ASSERT_LE(r, 1.0f + 1e-6f);
        ASSERT_NEAR(Magnitude(v), 1.0f, 1e-5f); // the initial speed, kept
        // Farther out, farther from the axis: the direction is (sin A q, cos A) for disc point q.
        ASSERT_NEAR(AngleFromZ(v), std::atan2(sinA * r, cosA) * kDegrees, 1e-3f) << i;
    }
}

TEST(ShapeModule, RimParticlesLeaveAtTheFullAngleAndTheCentreAlongZ)
{
    TestSystem rim = MakeSystem(kShapeConeBaseRim);
    rim.Emit(200, 0.0f);
    for (size_t i = 0; i < rim.store.Count(); ++i)
    {
        ASSERT_NEAR(Magnitude(rim.store.position[i]), 1.0f, 1e-5f);
        // With r = 1 for each particle, the relation of the disc test comes down to the cone's own
        // angle.
        ASSERT_NEAR(AngleFromZ(rim.store.velocity[i]), 25.0f, 1e-3f) << i;
    }

    // The disc's centre: straight along +z, the particle's speed kept.
    ParticleBuffer store;
    store.Resize(1);
    store.position[0] = Vector3f::zero;
    store.velocity[0] = Vector3f(0, 0, 3);
    ParticleRandom random(1);
    const float cosA = std::cos(25.0f / kDegrees);
    // The direction passed in is only cos 25, about 0.906, long. If its length scaled the result,
    // the speed would drop from 3 to about 2.72.
    ShapeModule::ApplyToParticle(Matrix4x4f::identity, Vector3f::one, store, 0, Vector3f::zero,
                                 Vector3f(0, 0, cosA), random, false);
    EXPECT_EQ(store.velocity[0], Vector3f(0, 0, 3));
}

TEST(ShapeModule, RandomDirectionOfAConeStaysInsideIt)
{
    TestSystem system = MakeSystem(kShapeConeBase);
    system.shape.randomDirection = true;
    system.Emit(500, 0.0f);
    bool anyOffRadial = false;
    for (size_t i = 0; i < system.store.Count(); ++i)
    {
        const Vector3f& p = system.store.position[i];
        const Vector3f& v = system.store.velocity[i];
        ASSERT_LE(AngleFromZ(v), 25.0f + 1e-3f);
        // Start point and direction come from separate disc samples.
        const float cross = p.x * v.y - p.y * v.x;
        // The z part of p x v is zero when the particle leans straight away from the axis. One
        // clear miss in 500 is enough, since a few random pairs may line up by chance.
        anyOffRadial = anyOffRadial || std::fabs(cross) > 0.01f;
    }
    EXPECT_TRUE(anyOffRadial);
}

TEST(ShapeModule, ShapesPlaceAndAimWhereTheyShould)
{
    struct Case
    {
        const char* name;
        int32_t type;
        // A plain function pointer, so the lambdas in the table can't capture anything; each
        // judges one particle by its arguments alone.
        bool (*placed)(const Vector3f& p, const Vector3f& v);
    };
    // No case sets more than the type, so the limits are those of the default sizes: radius 1, box
    // edges of 1 (half of it on each side of the centre) and cone length 5.
    const Case cases[] = {
        {"sphere volume", kShapeSphereVolume,
         [](const Vector3f& p, const Vector3f&) { return Magnitude(p) <= 1.0f + 1e-5f; }},
        {"hemisphere surface", kShapeHemisphereSurface,
         [](const Vector3f& p, const Vector3f& v) {
             // On a unit sphere the outward direction equals the start point, so at speed 1
             // velocity and position agree.
             return p.z >= 0.0f && std::fabs(Magnitude(p) - 1.0f) < 1e-5f && Magnitude(v - p) < 1e-4f;
         }},
        {"box volume heads along +z", kShapeBoxVolume,
         [](const Vector3f& p, const Vector3f& v) {
             return std::fabs(p.x) <= 0.5f && std::fabs(p.y) <= 0.5f && std::fabs(p.z) <= 0.5f && v == Vector3f(0, 0, 1);
         }},
        {"line heads along +y", kShapeLine,
         [](const Vector3f& p, const Vector3f& v) {
             return std::fabs(p.x) <= 1.0f && p.y == 0.0f && p.z == 0.0f && v == Vector3f(0, 1, 0);
         }},
        {"cone volume within its length", kShapeConeVolume,
         [](const Vector3f& p, const Vector3f&) { return p.z >= 0.0f && p.z <= 5.0f; }},
        {"arc rim on the circle", kShapeArcRim,
         [](const Vector3f& p, const Vector3f&) { return std::fabs(Magnitude(p) - 1.0f) < 1e-5f && p.z == 0.0f; }},
        {"mesh surface keeps the initial values", kShapeMeshSurface,
         [](const Vector3f& p, const Vector3f& v) { return p == Vector3f::zero && v == Vector3f(0, 0, 1); }},
    };
    for (const Case& c : cases)
    {
        // A new system for each case, so no particles of the shape before are left in the store.
        TestSystem system = MakeSystem(c.type);
        system.Emit(300, 0.0f);
        for (size_t i = 0; i < system.store.Count(); ++i)
            ASSERT_TRUE(c.placed(system.store.position[i], system.store.velocity[i])) << c.name << " " << i;
    }
}

TEST(ShapeModule, EmitterScaleStretchesPointsNotDirections)
{
    TestSystem system = MakeSystem(kShapeSphereSurface);
    system.runtime.emitterScale = Vector3f(2, 1, 1);
    system.Emit(500, 0.0f);
    for (size_t i = 0; i < system.store.Count(); ++i)
    {
        const Vector3f& p = system.store.position[i];
        // Halving x undoes the scale and brings the point back to the unit sphere: (2, 0, 0) gives
        // 1 + 0 + 0.
        ASSERT_NEAR((p.x / 2) * (p.x / 2) + p.y * p.y + p.z * p.z, 1.0f, 1e-4f);
        // Had the scale reached the velocity, a particle heading along x would have speed 2.
        ASSERT_NEAR(Magnitude(system.store.velocity[i]), 1.0f, 1e-5f);
    }
}

TEST(ShapeModule, StartMatrixTurnsTheOffsetAndTheDirection)
{
    TestSystem system = MakeSystem(kShapeLine);
    Matrix4x4f matrix;
    // A quarter turn about z, in radians: it takes (x, 0, 0) to (0, x, 0) and (0, 1, 0) to (-1, 0,
    // 0).
    matrix.SetTR(Vector3f(10, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    system.Emit(50, 0.0f, matrix);
    for (size_t i = 0; i < system.store.Count(); ++i)
    {
        // The line along local x lies along world y through the origin at (10, 0, 0); local +y
        // heads along world -x.
        ASSERT_NEAR(system.store.position[i].x, 10.0f, 1e-5f);
        ASSERT_NEAR(system.store.velocity[i].x, -1.0f, 1e-5f);
    }
}

TEST(ShapeModule, ArcDiscOfNinetyDegreesStaysInTheFirstQuadrant)
{
    TestSystem system = MakeSystem(kShapeArcDisc);
    system.shape.arc = 90.0f;
    system.Emit(1000, 0.0f);
    for (size_t i = 0; i < system.store.Count(); ++i)
    {
        const Vector3f& p = system.store.position[i];
        // The arc runs from +x to +y. The small slack is for rounding: the cosine of 90 degrees
        // comes out slightly below zero in floats.
        ASSERT_GE(p.x, -1e-6f);
        ASSERT_GE(p.y, -1e-6f);
        ASSERT_EQ(p.z, 0.0f);
        ASSERT_LE(Magnitude(p), 1.0f + 1e-6f);
    }
}

TEST(ShapeModule, AxisOfRotationFallsBackToTheStartPointThenY)
{
    struct Case
    {
        Vector3f point;
        Vector3f direction;
        Vector3f axis;
    };
    // The expected axis is +z cross the direction: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). A direction
    // along +z makes that product zero, so the second case crosses +z with the point instead,
    // giving (-0.6, 0, 0) before it is normalised. In the third both products vanish and +y is
    // left.
    const Case cases[] = {
        {Vector3f(0.5f, 0, 0), Vector3f(0, 1, 0), Vector3f(-1, 0, 0)}, // from the direction
        {Vector3f(0, 0.6f, 0), Vector3f(0, 0, 1), Vector3f(-1, 0, 0)}, // along +z: from the point
        {Vector3f::zero, Vector3f(0, 0, 1), Vector3f(0, 1, 0)},        // at the centre
    };
    for (const Case& c : cases)
    {
        ParticleBuffer store;
        // The axis array is optional. It is turned on before Resize so that it gets its element
        // along with the others.
        store.EnableAxisOfRotation();
        store.Resize(1);
        store.position[0] = Vector3f::zero;
        store.velocity[0] = Vector3f(0, 0, 1);
        ParticleRandom random(1);
        ShapeModule::ApplyToParticle(Matrix4x4f::identity, Vector3f::one, store, 0, c.point, c.direction, random, false);
        EXPECT_EQ(store.axisOfRotation[0], c.axis);
    }

    // A zero direction gives a particle with zero velocity.
    ParticleBuffer store;
    // The axis array stays off here, so ApplyToParticle also has to work without it.
    store.Resize(1);
    store.position[0] = Vector3f::zero;
    store.velocity[0] = Vector3f(0, 0, 1);
    ParticleRandom random(1);
    ShapeModule::ApplyToParticle(Matrix4x4f::identity, Vector3f::one, store, 0, Vector3f::zero, Vector3f::zero, random,
                                 false);
    EXPECT_EQ(store.velocity[0], Vector3f::zero);
}

TEST(ShapeModule, ConsistencyClampsSettings)
{
    ShapeModule module;
    module.radius = 0.0f;
    module.angle = -5.0f;
    module.arc = 400.0f;
    // Types out of range go to the nearest end: 13 becomes kShapeLine and, below, -3 becomes
    // kShapeSphereVolume. A new first or last type changes these expectations.
    module.type = 13;
    module.placementMode = -1;
    module.length = -1.0f;
    module.boxY = -2.0f;
    module.CheckConsistency();
    // The radius is kept above zero, while the length and the box edge may be zero.
    EXPECT_EQ(module.radius, 0.01f);
    EXPECT_EQ(module.angle, 0.0f);
    EXPECT_EQ(module.arc, 360.0f);
    EXPECT_EQ(module.type, kShapeLine);
    EXPECT_EQ(module.placementMode, 0);
    EXPECT_EQ(module.length, 0.0f);
    EXPECT_EQ(module.boxY, 0.0f);
    // The same module again, now for the opposite ends of the angle and the type.
    module.angle = 120.0f;
    module.type = -3;
    module.CheckConsistency();
    EXPECT_EQ(module.angle, 90.0f);
    EXPECT_EQ(module.type, kShapeSphereVolume);
}

TEST(ShapeModule, ProceduralBoundsWidenByDirections)
{
    ShapeModule module;
    module.type = kShapeSphereSurface;
    MinMaxAABB bounds;
    // The scale stretches the unit sphere to half sizes (2, 1, 1). The larger of the last two
    // arguments, 2, is then added on each side without the scale: 2 + 2 = 4 and 1 + 2 = 3.
    module.CalculateProceduralBounds(bounds, Vector3f(2, 1, 1), 0.5f, 2.0f);
    EXPECT_EQ(bounds.GetMin(), Vector3f(-4, -3, -3));
    EXPECT_EQ(bounds.GetMax(), Vector3f(4, 3, 3));

    // A line: positions along x, directions along +y only.
    module.type = kShapeLine;
    // The box of the first call is passed in again and must be replaced, not grown, or the minimum
    // would stay at -4. The line has 0.1 of padding in y and z, and only the upper y gets the 3 on
    // top.
    module.CalculateProceduralBounds(bounds, Vector3f::one, 1.0f, 3.0f);
    EXPECT_EQ(bounds.GetMin(), Vector3f(-1, -0.1f, -0.1f));
    EXPECT_EQ(bounds.GetMax().x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.GetMax().y, 3.1f);
    EXPECT_EQ(bounds.GetMax().z, 0.1f);
}
} // namespace
