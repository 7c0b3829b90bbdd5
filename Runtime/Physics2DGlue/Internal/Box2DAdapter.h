#pragma once
// The one place where the 2D glue meets the library's own version: user data as uintptr_t, the
// "enabled" flag for an active body, waking only a sleeping body, the engine's mass rule written
// over the library's result, and the two tunables the library reads at run time (the skin radius
// of polygon and edge shapes, the restitution threshold of fixtures). Every other tunable is
// compiled into the library (see README.md).

#include <box2d/box2d.h>

#include <cstdint>

class Rigidbody2D;

namespace Box2DAdapter
{
// The engine keeps degrees; the library radians.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

template <class T> inline void SetUserPointer(b2BodyDef& def, T* pointer)
{
    def.userData.pointer = reinterpret_cast<uintptr_t>(pointer);
}
template <class T> inline void SetUserPointer(b2JointDef& def, T* pointer)
{
    def.userData.pointer = reinterpret_cast<uintptr_t>(pointer);
}
template <class T> inline T* GetUserPointer(const b2Body& body)
{
    return reinterpret_cast<T*>(const_cast<b2Body&>(body).GetUserData().pointer);
}
template <class T> inline T* GetUserPointer(const b2Fixture& fixture)
{
    return reinterpret_cast<T*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}
template <class T> inline T* GetUserPointer(const b2Joint& joint)
{
    return reinterpret_cast<T*>(const_cast<b2Joint&>(joint).GetUserData().pointer);
}

inline bool IsBodyActive(const b2Body& body)
{
    return body.IsEnabled();
}

// The library's SetAwake(true) also clears the sleep time of an awake body; the engine wakes only
// bodies that sleep.
inline void WakeIfAsleep(b2Body& body)
{
    if (!body.IsAwake())
        body.SetAwake(true);
}

// The engine's mass data of a dynamic body with the given mass: fixtures of zero density and
// sensors (trigger colliders) do not count; without area the centre is the origin and the
// inertia 1 (0 with fixed rotation). Written over the library's own computation; call after every
// library call that recomputes it (fixture created or destroyed, type or fixed rotation set,
// ResetMassData).
void ApplyMassRule(b2Body& body, float mass);

// The skin radius of polygon and edge shapes: the settings' minimum penetration for penalty.
float GetPolygonSkinRadius();
void ApplySkinRadius(b2Shape& shape);
// The restitution threshold fixtures take: the settings' velocity threshold.
float GetRestitutionThreshold();
// Gives every fixture of the world the current restitution threshold.
void ApplyRestitutionThreshold(b2World& world);

// Joints. Every joint the engine builds goes through CreateJoint, which hands the definition to
// an installed recorder first (tests read what was asked of the library).
using JointDefinitionRecorder = void (*)(const b2JointDef& def);
void SetJointDefinitionRecorder(JointDefinitionRecorder recorder);
b2Joint* CreateJoint(b2World& world, const b2JointDef& def);

// The library takes a spring's stiffness and damping where the engine gives a frequency (hertz)
// and a damping ratio: k = m * w^2 and c = 2 * m * ratio * w with w = 2 * pi * hz, m the
// effective mass along the axis between the world anchors (both inverse masses and each inverse
// inertia times its squared lever arm). Called before each step, so a spring follows mass and
// pose changes.
void ApplySpringFrequency(b2DistanceJoint& joint, float frequency, float dampingRatio);
// The same along the wheel's suspension axis.
void ApplySuspensionFrequency(b2WheelJoint& joint, float frequency, float dampingRatio);
} // namespace Box2DAdapter
