#pragma once
// The 2D physics module's interface, reached through GetPhysics2DModule (ModuleInterfaces.h): the
// player loop's 2D hooks call it, and do nothing while the slot is null. Operations in slot order;
// the contact and query operations join when the colliders land.

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // Once per fixed step while the world plays.
    virtual void FixedStep() = 0;
    // Once per frame, after the frame's last fixed step.
    virtual void InterpolateBodies() = 0;
};
