/*
 * Translates engine settings into what Box2D expects: body mass data, shape skin radius,
 * restitution threshold and joint springs. The mass and spring functions read the body's or
 * joint's current state, compute the library's values and write them back, so they must run again
 * whenever that state changes. The only state kept here is the joint recorder, which CreateJoint
 * calls before it builds a joint.
 */
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"

#include "Runtime/Physics2DGlue/Physics2DSettings.h"

namespace Box2DAdapter
{
void ApplyMassRule(b2Body& body, float mass)
{
    if (body.GetType() != b2_dynamicBody)
        return;
    float area = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    float inertia = 0.0f;
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        // Trigger colliders are sensors.
        if (fixture->GetDensity() == 0.0f || fixture->IsSensor())
            continue;
        b2MassData data;
        fixture->GetMassData(&data);
        // Despite its name this sums density times area, as GetMassData returns it, so denser
        // fixtures pull the centre more. Masses 1 at x = 0 and 3 at x = 4 give 4 and a centre of
        // 12 / 4 = 3.
        area += data.mass;
        centre += data.mass * data.center;
        inertia += data.I;
    }
    if (area > 0.0f)
    {
        centre *= 1.0f / area;
    }
    else
    {
        area = 1.0f;
        centre.SetZero();
    }
    // Moves the summed inertia from the body origin to the centre, then scales it from the
    // fixtures' mass to the wanted one. For the point masses 1 and 3 above and a mass of 8: (48 -
    // 4 * 9) * (8 / 4) = 24, and result.I becomes 24 + 8 * 9 = 96.
    float centralInertia = 0.0f;
    if (!body.IsFixedRotation())
        centralInertia = inertia <= 0.0f ? 1.0f : (inertia - area * b2Dot(centre, centre)) * (mass / area);
    b2MassData result;
    result.mass = mass;
    result.center = centre;
    // The library takes the inertia about the body origin.
    result.I = centralInertia + mass * b2Dot(centre, centre);
    body.SetMassData(&result);
}

float GetPolygonSkinRadius()
{
    return GetPhysics2DTunables().polygonRadius;
}

void ApplySkinRadius(b2Shape& shape)
{
    // Circles are left out because their m_radius is their real size, not a skin.
    if (shape.GetType() == b2Shape::e_polygon || shape.GetType() == b2Shape::e_edge ||
        shape.GetType() == b2Shape::e_chain)
        shape.m_radius = GetPolygonSkinRadius();
}

float GetRestitutionThreshold()
{
    return GetPhysics2DTunables().velocityThreshold;
}

// Each fixture holds its own copy of the threshold, so a changed setting reaches existing fixtures
// only through this walk.
void ApplyRestitutionThreshold(b2World& world)
{
    const float threshold = GetRestitutionThreshold();
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixture->SetRestitutionThreshold(threshold);
}
} // namespace Box2DAdapter

namespace Box2DAdapter
{
namespace
{
JointDefinitionRecorder s_JointRecorder = nullptr;

// 1 / (inverse masses + inverse inertias times the squared lever arms about the axis); 0 when
// nothing can move along it.
float EffectiveMass(const b2Body& a, const b2Body& b, const b2Vec2& leverA, const b2Vec2& leverB, const b2Vec2& axis)
{
    // The cross product is the lever arm at right angles to the axis; an anchor in line with the
    // centre adds no rotation term.
    const float crA = b2Cross(leverA, axis);
    const float crB = b2Cross(leverB, axis);
    // GetInertia is about the body origin, so mass times the squared centre offset is taken off
    // first. A static body has zero mass and inertia and adds nothing: mass 2 against a static
    // body, without lever, gives 1 / 0.5 = 2.
    const float inverseMass = (a.GetMass() > 0.0f ? 1.0f / a.GetMass() : 0.0f) +
                              (b.GetMass() > 0.0f ? 1.0f / b.GetMass() : 0.0f) +
                              (a.GetInertia() > 0.0f ? crA * crA / (a.GetInertia() - a.GetMass() * b2Dot(a.GetLocalCenter(), a.GetLocalCenter())) : 0.0f) +
                              (b.GetInertia() > 0.0f ? crB * crB / (b.GetInertia() - b.GetMass() * b2Dot(b.GetLocalCenter(), b.GetLocalCenter())) : 0.0f);
    return inverseMass > 0.0f ? 1.0f / inverseMass : 0.0f;
}

// Mass 1 at 1 Hz with ratio 0.5 gives omega 6.28, stiffness 39.5 and damping 6.28. A frequency of
// 0 makes both results 0.
void SpringCoefficients(float mass, float frequency, float dampingRatio, float& stiffness, float& damping)
{
    const float omega = 2.0f * b2_pi * frequency;
    stiffness = mass * omega * omega;
    damping = 2.0f * mass * dampingRatio * omega;
}
} // namespace

void SetJointDefinitionRecorder(JointDefinitionRecorder recorder)
{
    s_JointRecorder = recorder;
}

b2Joint* CreateJoint(b2World& world, const b2JointDef& def)
{
    if (s_JointRecorder != nullptr)
        s_JointRecorder(def);
    return world.CreateJoint(&def);
}

void ApplySpringFrequency(b2DistanceJoint& joint, float frequency, float dampingRatio)
{
    const b2Body& a = *joint.GetBodyA();
    const b2Body& b = *joint.GetBodyB();
    const b2Vec2 anchorA = joint.GetAnchorA();
    const b2Vec2 anchorB = joint.GetAnchorB();
    b2Vec2 axis = anchorB - anchorA;
    // Nearly coincident anchors give no reliable direction. With a zero axis the lever terms
    // vanish and only the two masses count.
    if (axis.Normalize() < b2_linearSlop)
        axis.SetZero();
    const float mass = EffectiveMass(a, b, anchorA - a.GetWorldCenter(), anchorB - b.GetWorldCenter(), axis);
    float stiffness = 0.0f;
    float damping = 0.0f;
    SpringCoefficients(mass, frequency, dampingRatio, stiffness, damping);
    joint.SetStiffness(stiffness);
    joint.SetDamping(damping);
}

void ApplySuspensionFrequency(b2WheelJoint& joint, float frequency, float dampingRatio)
{
    const b2Body& a = *joint.GetBodyA();
    const b2Body& b = *joint.GetBodyB();
    const b2Vec2 anchorB = joint.GetAnchorB();
    // The axis is stored in body A's frame and must be turned into world space to match the
    // world-space levers.
    const b2Vec2 axis = b2Mul(a.GetTransform().q, joint.GetLocalAxisA());
    // The library's lever on body A runs to body B's anchor along the axis.
    const float mass = EffectiveMass(a, b, anchorB - a.GetWorldCenter(), anchorB - b.GetWorldCenter(), axis);
    float stiffness = 0.0f;
    float damping = 0.0f;
    SpringCoefficients(mass, frequency, dampingRatio, stiffness, damping);
    joint.SetStiffness(stiffness);
    joint.SetDamping(damping);
}
} // namespace Box2DAdapter
