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
    if (shape.GetType() == b2Shape::e_polygon || shape.GetType() == b2Shape::e_edge ||
        shape.GetType() == b2Shape::e_chain)
        shape.m_radius = GetPolygonSkinRadius();
}

float GetRestitutionThreshold()
{
    return GetPhysics2DTunables().velocityThreshold;
}

void ApplyRestitutionThreshold(b2World& world)
{
    const float threshold = GetRestitutionThreshold();
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixture->SetRestitutionThreshold(threshold);
}
} // namespace Box2DAdapter
