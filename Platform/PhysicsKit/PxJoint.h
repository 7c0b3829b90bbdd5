#pragma once
// Joints between two actors (a null actor is the world): fixed, revolute, distance and D6. Each
// joint keeps its two local frames in its actors' frames and every setting as given, so getters
// answer what was set. After each step the kit reads the force and torque the joint applied; a
// joint past its break force or torque is disabled and reported broken once at the next fetch.
// Calls are refused (error 8) while a scene of one of the actors simulates.

#include "Platform/PhysicsKit/PxKitTypes.h"

#include <cstdint>

class PxPhysics;
class PxRigidActor;
class PxJoint;
struct PxJointBackend;

struct PxConstraintFlag
{
    enum Enum : uint16_t
    {
        eBROKEN = 1 << 0,
        ePROJECT_TO_ACTOR0 = 1 << 1,
        ePROJECT_TO_ACTOR1 = 1 << 2,
        ePROJECTION = ePROJECT_TO_ACTOR0 | ePROJECT_TO_ACTOR1,
        eCOLLISION_ENABLED = 1 << 3,
        eDISABLE_PREPROCESSING = 1 << 9,
    };
};

// The solver row set of one joint.
class PxConstraint
{
public:
    // What the joint applied to actor 0 in the last step (world space; torque about its centre of mass).
    void getForce(PxVec3& linear, PxVec3& angular) const;
    // Kept for the getter: the solver has no response threshold.
    void setMinResponseThreshold(float threshold) { m_MinResponseThreshold = threshold; }
    float getMinResponseThreshold() const { return m_MinResponseThreshold; }
    uint16_t getFlags() const;
    void setFlag(PxConstraintFlag::Enum flag, bool value);
    PxJoint* getJoint() const { return m_Joint; }

    explicit PxConstraint(PxJoint& joint) : m_Joint(&joint) {}

private:
    PxJoint* m_Joint;
    float m_MinResponseThreshold = 0.0f;
};

struct PxJointActorIndex
{
    enum Enum : int
    {
        eACTOR0 = 0,
        eACTOR1 = 1,
    };
};

struct PxJointConcreteType
{
    enum Enum : int
    {
        eFIXED = 0,
        eREVOLUTE = 1,
        eDISTANCE = 2,
        eD6 = 3,
    };
};

class PxJoint : public PxBase
{
public:
    // Frees the joint; a break not yet reported is dropped.
    void release() override;
    PxJointConcreteType::Enum getConcreteType() const { return m_Type; }
    // Either may be null (the world), not both; the same actor twice is refused.
    void setActors(PxRigidActor* actor0, PxRigidActor* actor1);
    void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const;
    void setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose);
    PxTransform getLocalPose(PxJointActorIndex::Enum actor) const { return m_LocalPose[actor]; }
    // Limits on the applied force and torque; past either the joint breaks.
    void setBreakForce(float force, float torque);
    void getBreakForce(float& force, float& torque) const;
    void setConstraintFlag(PxConstraintFlag::Enum flag, bool value);
    uint16_t getConstraintFlags() const { return m_Flags; }
    PxConstraint* getConstraint() { return &m_Constraint; }

    void* userData = nullptr;

    // Kit-internal.
    PxJointBackend& backend() const { return *m_Backend; }
    PxRigidActor* actor(int index) const { return m_Actors[index]; }
    bool Writable(const char* operation) const;
    // Something the Bullet constraint is built from changed.
    void Changed();
    // The actor in that slot was freed.
    void ForgetActor(int index);
    virtual ~PxJoint();

protected:
    PxJoint(PxJointConcreteType::Enum type, PxRigidActor* actor0, const PxTransform& frame0,
            PxRigidActor* actor1, const PxTransform& frame1);

private:
    friend class PxConstraint;
    PxJointConcreteType::Enum m_Type;
    PxRigidActor* m_Actors[2];
    PxTransform m_LocalPose[2];
    float m_BreakForce;
    float m_BreakTorque;
    uint16_t m_Flags = 0;
    PxConstraint m_Constraint;
    PxJointBackend* m_Backend;
};

struct PxJointLimitParameters
{
    float restitution = 0.0f;
    float bounceThreshold = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float contactDistance = 0.0f;
};

struct PxJointAngularLimitPair : PxJointLimitParameters
{
    float upper = 0.0f;
    float lower = 0.0f;
    PxJointAngularLimitPair() = default;
    PxJointAngularLimitPair(float lowerLimit, float upperLimit, float contact = -1.0f)
        : upper(upperLimit), lower(lowerLimit)
    {
        contactDistance = contact;
    }
};

struct PxJointLimitCone : PxJointLimitParameters
{
    float yAngle = 0.0f;
    float zAngle = 0.0f;
};

struct PxJointLinearLimit : PxJointLimitParameters
{
    float value = 0.0f;
};

class PxFixedJoint : public PxJoint
{
public:
    PxFixedJoint(PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
        : PxJoint(PxJointConcreteType::eFIXED, a0, f0, a1, f1)
    {
    }
};

struct PxRevoluteJointFlag
{
    enum Enum : uint16_t
    {
        eLIMIT_ENABLED = 1 << 0,
        eDRIVE_ENABLED = 1 << 1,
        // Kept for the getter: the drive also brakes.
        eDRIVE_FREESPIN = 1 << 2,
    };
};

// Turns about the frames' X axis.
class PxRevoluteJoint : public PxJoint
{
public:
    PxRevoluteJoint(PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
        : PxJoint(PxJointConcreteType::eREVOLUTE, a0, f0, a1, f1)
    {
    }
    void setLimit(const PxJointAngularLimitPair& limit);
    PxJointAngularLimitPair getLimit() const { return m_Limit; }
    // Radians per second.
    void setDriveVelocity(float velocity);
    float getDriveVelocity() const { return m_DriveVelocity; }
    void setDriveForceLimit(float limit);
    float getDriveForceLimit() const { return m_DriveForceLimit; }
    void setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value);
    uint16_t getRevoluteJointFlags() const { return m_RevoluteFlags; }

private:
    PxJointAngularLimitPair m_Limit{-3.14159265f / 2.0f, 3.14159265f / 2.0f};
    float m_DriveVelocity = 0.0f;
    float m_DriveForceLimit = 3.40282347e38f;
    uint16_t m_RevoluteFlags = 0;
};

struct PxDistanceJointFlag
{
    enum Enum : uint16_t
    {
        eMAX_DISTANCE_ENABLED = 1 << 1,
        eMIN_DISTANCE_ENABLED = 1 << 2,
        eSPRING_ENABLED = 1 << 3,
    };
};

// Keeps the anchors' separation between the minimum and the maximum; with the spring flag the
// bounds are soft.
class PxDistanceJoint : public PxJoint
{
public:
    PxDistanceJoint(PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
        : PxJoint(PxJointConcreteType::eDISTANCE, a0, f0, a1, f1)
    {
    }
    void setMinDistance(float distance);
    float getMinDistance() const { return m_MinDistance; }
    void setMaxDistance(float distance);
    float getMaxDistance() const { return m_MaxDistance; }
    void setStiffness(float stiffness);
    float getStiffness() const { return m_Stiffness; }
    void setDamping(float damping);
    float getDamping() const { return m_Damping; }
    void setDistanceJointFlags(uint16_t flags);
    uint16_t getDistanceJointFlags() const { return m_DistanceFlags; }

private:
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Stiffness = 0.0f;
    float m_Damping = 0.0f;
    uint16_t m_DistanceFlags = PxDistanceJointFlag::eMAX_DISTANCE_ENABLED;
};

struct PxD6Axis
{
    enum Enum : int
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eTWIST = 3,
        eSWING1 = 4,
        eSWING2 = 5,
        eCOUNT = 6,
    };
};

struct PxD6Motion
{
    enum Enum : int
    {
        eLOCKED = 0,
        eLIMITED = 1,
        eFREE = 2,
    };
};

struct PxD6Drive
{
    enum Enum : int
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eSWING = 3,
        eTWIST = 4,
        eSLERP = 5,
        eCOUNT = 6,
    };
};

struct PxD6JointDrive
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    float forceLimit = 3.40282347e38f;
    bool isAcceleration = false;
    PxD6JointDrive() = default;
    PxD6JointDrive(float s, float d, float limit, bool acceleration = false)
        : stiffness(s), damping(d), forceLimit(limit), isAcceleration(acceleration)
    {
    }
};

// Six axes in the frames: linear X, Y, Z; twist about X, swing 1 about Y, swing 2 about Z.
class PxD6Joint : public PxJoint
{
public:
    PxD6Joint(PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
        : PxJoint(PxJointConcreteType::eD6, a0, f0, a1, f1)
    {
        for (PxD6Motion::Enum& motion : m_Motion)
            motion = PxD6Motion::eLOCKED;
    }
    void setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum motion);
    PxD6Motion::Enum getMotion(PxD6Axis::Enum axis) const { return m_Motion[axis]; }
    void setLinearLimit(const PxJointLinearLimit& limit);
    PxJointLinearLimit getLinearLimit() const { return m_LinearLimit; }
    void setTwistLimit(const PxJointAngularLimitPair& limit);
    PxJointAngularLimitPair getTwistLimit() const { return m_TwistLimit; }
    // Swing 1 is held short of 90 degrees by the backend; the getter answers what was set.
    void setSwingLimit(const PxJointLimitCone& limit);
    PxJointLimitCone getSwingLimit() const { return m_SwingLimit; }
    void setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive);
    PxD6JointDrive getDrive(PxD6Drive::Enum index) const { return m_Drive[index]; }
    void setDrivePosition(const PxTransform& pose);
    PxTransform getDrivePosition() const { return m_DrivePosition; }
    void setDriveVelocity(const PxVec3& linear, const PxVec3& angular);
    void getDriveVelocity(PxVec3& linear, PxVec3& angular) const;
    // Kept for the getters: the backend does not project.
    void setProjectionLinearTolerance(float tolerance) { m_ProjectionLinear = tolerance; }
    float getProjectionLinearTolerance() const { return m_ProjectionLinear; }
    void setProjectionAngularTolerance(float tolerance) { m_ProjectionAngular = tolerance; }
    float getProjectionAngularTolerance() const { return m_ProjectionAngular; }

private:
    PxD6Motion::Enum m_Motion[PxD6Axis::eCOUNT];
    PxJointLinearLimit m_LinearLimit;
    PxJointAngularLimitPair m_TwistLimit{-3.14159265f / 2.0f, 3.14159265f / 2.0f};
    PxJointLimitCone m_SwingLimit;
    PxD6JointDrive m_Drive[PxD6Drive::eCOUNT];
    PxTransform m_DrivePosition;
    PxVec3 m_DriveLinearVelocity;
    PxVec3 m_DriveAngularVelocity;
    float m_ProjectionLinear = 1e10f;
    float m_ProjectionAngular = 3.14159265f;
};

// Null when both actors are null or the same (an invalid-parameter error).
PxFixedJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& frame0,
                                 PxRigidActor* actor1, const PxTransform& frame1);
PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& frame0,
                                       PxRigidActor* actor1, const PxTransform& frame1);
PxDistanceJoint* PxDistanceJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& frame0,
                                       PxRigidActor* actor1, const PxTransform& frame1);
PxD6Joint* PxD6JointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& frame0,
                           PxRigidActor* actor1, const PxTransform& frame1);
