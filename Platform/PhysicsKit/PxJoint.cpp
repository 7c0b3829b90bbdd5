/*
 * Turns joint settings into Bullet constraints and keeps the two in step. Most setters only store
 * values; KitJointsBeforeStep then finds the bodies, builds or reuses each constraint and
 * refreshes its settings, and KitJointsAfterStep reads the solver's feedback and breaks overloaded
 * joints. The list s_KitJoints is shared by all scenes and has no lock, so creating, releasing and
 * stepping joints must not overlap. Constraints refer to bodies directly, so departing actors and
 * scenes have to be announced through the KitJoints functions before their bodies are freed.
 */
#include "Platform/PhysicsKit/PxJoint.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitJoints.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Every live joint in creation order: breaks are reported in this order.
std::vector<PxJoint*> s_KitJoints;

constexpr float kKitPi = 3.14159265f;
// Bullet's six-degree constraint limits Euler angles; the middle one must stay inside +-90 degrees.
constexpr float kMaxSwing1 = 89.0f / 180.0f * kKitPi;

float Length(const PxVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// One row along the anchors' separation, active only outside [min, max].
class KitDistanceConstraint : public btTypedConstraint
{
public:
    // The pivots are given in each body's centre-of-mass frame, not in the actor's frame.
    KitDistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
        : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), m_PivotA(pivotA), m_PivotB(pivotB)
    {
    }

    // The solver asks for the row count before the rows, so the length, direction and bound are
    // worked out here and kept for getInfo2. Between the bounds the joint asks for no row and
    // costs the solver nothing.
    void getInfo1(btConstraintInfo1* info) override
    {
        Evaluate();
        info->m_numConstraintRows = m_Active ? 1 : 0;
        info->nub = m_Active ? 5 : 6;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        // No row was asked for, so there are no row pointers to write through.
        if (!m_Active)
            return;
        const btVector3 n = m_Normal;
        // Lever arms from each centre of mass to its anchor, turned into world axes. Crossed with
        // the normal they give the angular half of the row.
        const btVector3 a1 = m_rbA.getCenterOfMassTransform().getBasis() * m_PivotA;
        const btVector3 a2 = m_rbB.getCenterOfMassTransform().getBasis() * m_PivotB;
        const btVector3 ang1 = a1.cross(n);
        const btVector3 ang2 = a2.cross(n);
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[i] = n[i];
            info->m_J1angularAxis[i] = ang1[i];
            if (info->m_J2linearAxis != nullptr)
                info->m_J2linearAxis[i] = -n[i];
            info->m_J2angularAxis[i] = -ang2[i];
        }
        // Positive impulses pull the anchors together (the maximum), negative ones push them apart.
        const btScalar error = m_Length - m_Bound;
        if (spring)
        {
            const btVector3 va = m_rbA.getVelocityInLocalPoint(a1);
            const btVector3 vb = m_rbB.getVelocityInLocalPoint(a2);
            const btScalar separating = (vb - va).dot(n);
            // Spring force plus damping on the speed at which the anchors separate. Dividing by
            // fps, the inverse of the step length, turns it into an impulse: stiffness 100, error
            // 0.5 and no relative speed give force 50, which is impulse 1 at 50 steps per second.
            const btScalar force = stiffness * error + damping * separating;
            const btScalar impulse = std::fabs(force) / info->fps;
            // Asks for the whole gap to close in one step, so the impulse limits set below are
            // what make the row behave as a spring.
            info->m_constraintError[0] = info->fps * error;
            if (error > 0.0f)
            {
                // Past the maximum the row may only pull. If the anchors already close so fast
                // that damping outweighs the spring, both limits are 0 and the row does nothing.
                info->m_lowerLimit[0] = 0.0f;
                info->m_upperLimit[0] = force > 0.0f ? impulse : 0.0f;
            }
            else
            {
                // The mirror case below the minimum: the row may only push, and not at all once
                // the force has turned positive.
                info->m_lowerLimit[0] = force < 0.0f ? -impulse : 0.0f;
                info->m_upperLimit[0] = 0.0f;
            }
            return;
        }
        // A rigid bound corrects the share erp of the error per step. With erp 0.2, 60 steps per
        // second and an error of 1 the target speed is 12.
        info->m_constraintError[0] = info->fps * info->erp * error;
        if (error > 0.0f)
        {
            // One-sided limits: the joint acts like a rope at the maximum and like a strut at the
            // minimum.
            info->m_lowerLimit[0] = 0.0f;
            info->m_upperLimit[0] = SIMD_INFINITY;
        }
        else
        {
            info->m_lowerLimit[0] = -SIMD_INFINITY;
            info->m_upperLimit[0] = 0.0f;
        }
    }

    // Pure virtual in btTypedConstraint, so both must exist. Settings reach this class through the
    // public fields below instead.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

    // Rewritten by KitApplySettings before each step the joint takes part in.
    float minDistance = 0.0f, maxDistance = 0.0f, stiffness = 0.0f, damping = 0.0f;
    bool useMin = false, useMax = false, spring = false;

private:
    void Evaluate()
    {
        const btVector3 pa = m_rbA.getCenterOfMassTransform() * m_PivotA;
        const btVector3 pb = m_rbB.getCenterOfMassTransform() * m_PivotB;
        const btVector3 d = pb - pa;
        m_Length = d.length();
        // Anchors that coincide have no direction. A fixed axis avoids the division by zero and
        // still gives a minimum distance something to push along.
        m_Normal = m_Length > 1e-6f ? d / m_Length : btVector3(1.0f, 0.0f, 0.0f);
        m_Active = false;
        // The maximum is tested first, so at most one bound is active. Inside the bounds m_Bound
        // keeps an old value that is not read.
        if (useMax && m_Length > maxDistance)
        {
            m_Active = true;
            m_Bound = maxDistance;
        }
        else if (useMin && m_Length < minDistance)
        {
            m_Active = true;
            m_Bound = minDistance;
        }
    }

    btVector3 m_PivotA, m_PivotB;
    btVector3 m_Normal{1.0f, 0.0f, 0.0f};
    btScalar m_Length = 0.0f, m_Bound = 0.0f;
    bool m_Active = false;
};

// The world side of the scene's joints. Each scene has its own: Bullet's shared one would keep
// allocations of the host's allocator alive past the physics object.
btRigidBody& KitFixedBody(PxSceneBackend& scene)
{
    if (!scene.fixedBody)
    {
        // Made on first use, with neither motion state nor shape. Zero mass makes it immovable,
        // and its identity pose makes its body frame the world frame.
        scene.fixedBody = std::make_unique<btRigidBody>(0.0f, nullptr, nullptr);
        scene.fixedBody->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    }
    return *scene.fixedBody;
}

// The Bullet body standing for one side of a joint and the map from its actor frame to the
// body's frame. False when the side is a dynamic actor that is not in this scene's world.
bool KitJointSide(PxRigidActor* actor, PxSceneBackend* scene, btRigidBody*& body, btTransform& toBody)
{
    // The default result is the world side: the fixed body with an identity map, so a null actor's
    // local pose is read as a world pose.
    toBody.setIdentity();
    body = &KitFixedBody(*scene);
    if (actor == nullptr)
        return true;
    if (actor->getType() == PxActorType::eRIGID_STATIC)
    {
        // A static actor is also represented by the fixed body, so its pose goes into the frame.
        // An unrotated actor at x = 10 with a joint frame at x = 1 gives an anchor at x = 11.
        toBody = ToBt(actor->PoseUnchecked());
        return true;
    }
    PxActorBackend* backend = actor->backend();
    // The order matters: the scene is checked for null before its backend is compared, and the
    // body is used only if it is in this scene's world.
    if (actor->getScene() == nullptr || &actor->getScene()->backend() != scene || !backend->body ||
        !backend->inWorld)
        return false;
    body = backend->body.get();
    // Bullet puts a body's origin at its centre of mass. With the centre at y = 1 in the actor, a
    // joint frame at y = 3 becomes y = 2 in the body.
    toBody = ToBt(static_cast<PxRigidDynamic*>(actor)->getCMassLocalPose()).inverse();
    return true;
}

// The first dynamic actor that is in a scene decides where the joint is stepped. A joint without
// one belongs to no scene and is skipped. If the actors are in different scenes, KitJointSide
// later refuses the other one.
PxSceneBackend* KitJointScene(const PxJoint& joint)
{
    for (int i = 0; i < 2; ++i)
    {
        PxRigidActor* actor = joint.actor(i);
        if (actor != nullptr && actor->getType() == PxActorType::eRIGID_DYNAMIC &&
            actor->getScene() != nullptr)
            return &actor->getScene()->backend();
    }
    return nullptr;
}

// Takes the constraint out of its world but keeps the object for reuse. The null world marks it as
// outside, so a second call does nothing. This must come before a constraint is destroyed, or the
// world would keep a dangling pointer.
void KitRemoveConstraint(PxJointBackend& backend)
{
    if (backend.world != nullptr && backend.constraint)
        backend.world->removeConstraint(backend.constraint.get());
    backend.world = nullptr;
}

void KitApplyD6Axis(btGeneric6DofSpring2Constraint& c, int index, PxD6Motion::Enum motion, float lower,
                    float upper)
{
    // Bullet reads the mode from the pair itself: equal limits lock the axis, a lower limit above
    // the upper one frees it, hence 1 and -1. Indices 0 to 2 are linear, 3 to 5 angular.
    switch (motion)
    {
    case PxD6Motion::eLOCKED:
        c.setLimit(index, 0.0f, 0.0f);
        break;
    case PxD6Motion::eLIMITED:
        c.setLimit(index, lower, upper);
        break;
    case PxD6Motion::eFREE:
        c.setLimit(index, 1.0f, -1.0f);
        break;
    }
}

void KitApplyD6Drive(btGeneric6DofSpring2Constraint& c, int index, const PxD6JointDrive& drive, float target,
                     float velocity)
{
    const bool spring = drive.stiffness > 0.0f;
    c.enableSpring(index, spring);
    // The target counts only with positive stiffness, as the point where the spring rests.
    if (spring)
    {
        c.setStiffness(index, drive.stiffness);
        c.setDamping(index, drive.damping);
        c.setEquilibriumPoint(index, target);
    }
    const bool motor = drive.damping > 0.0f && velocity != 0.0f;
    c.enableMotor(index, motor);
    if (motor)
    {
        c.setTargetVelocity(index, velocity);
        // Turns an infinite or largest-float limit into a finite number for the solver.
        c.setMaxMotorForce(index, std::min(drive.forceLimit, 1e30f));
    }
}

// Returns the full angle about one axis from a quaternion component and w. A quarter turn about X
// has x and w near 0.7071, so the result is twice 45 degrees, about 1.57. It is exact only when
// the rotation is about that one axis.
float KitHalfAngle(float component, float w)
{
    return 2.0f * std::atan2(component, w);
}

std::unique_ptr<btTypedConstraint> KitBuildConstraint(PxJoint& joint, btRigidBody& a, btRigidBody& b,
                                                      const btTransform& fa, const btTransform& fb)
{
    switch (joint.getConcreteType())
    {
    case PxJointConcreteType::eFIXED:
        return std::make_unique<btFixedConstraint>(a, b, fa, fb);
    case PxJointConcreteType::eREVOLUTE:
    {
        // Bullet's hinge turns about Z; the kit's about X.
        const btTransform zToX(btQuaternion(btVector3(0.0f, 1.0f, 0.0f), kKitPi * 0.5f));
        // A turn of +90 degrees about Y carries Z onto X. Both frames get it on the right, in
        // their own axes, so their alignment to each other stays the same.
        return std::make_unique<btHingeConstraint>(a, b, fa * zToX, fb * zToX, false);
    }
    case PxJointConcreteType::eDISTANCE:
        // Only the anchor points matter to a distance joint; the rotations of its frames are
        // dropped.
        return std::make_unique<KitDistanceConstraint>(a, b, fa.getOrigin(), fb.getOrigin());
    case PxJointConcreteType::eD6:
        // In this order Y is the middle angle, and Y is the SWING1 axis. That is why kMaxSwing1
        // caps that swing.
        return std::make_unique<btGeneric6DofSpring2Constraint>(a, b, fa, fb, RO_XYZ);
    }
    return nullptr;
}

// The settings that may change every step (the hinge motor's impulse depends on the step length).
void KitApplySettings(PxJoint& joint, btTypedConstraint& constraint, float dt)
{
    switch (joint.getConcreteType())
    {
    case PxJointConcreteType::eFIXED:
        break;
    case PxJointConcreteType::eREVOLUTE:
    {
        auto& revolute = static_cast<PxRevoluteJoint&>(joint);
        auto& hinge = static_cast<btHingeConstraint&>(constraint);
        const uint16_t flags = revolute.getRevoluteJointFlags();
        // A disabled limit is passed as a lower bound above the upper one, which frees the hinge.
        if (flags & PxRevoluteJointFlag::eLIMIT_ENABLED)
            hinge.setLimit(revolute.getLimit().lower, revolute.getLimit().upper);
        else
            hinge.setLimit(1.0f, -1.0f);
        // Bullet's hinge motor is capped by impulse per step, so the force limit is multiplied by
        // the step length: 600 at 1/60 of a second gives 10.
        const float impulse = std::min(revolute.getDriveForceLimit(), 1e30f) * dt;
        hinge.enableAngularMotor((flags & PxRevoluteJointFlag::eDRIVE_ENABLED) != 0,
                                 revolute.getDriveVelocity(), impulse);
        break;
    }
    case PxJointConcreteType::eDISTANCE:
    {
        auto& distance = static_cast<PxDistanceJoint&>(joint);
        auto& row = static_cast<KitDistanceConstraint&>(constraint);
        const uint16_t flags = distance.getDistanceJointFlags();
        // Copied again for each step, which is why the setters need not mark the joint dirty.
        row.minDistance = distance.getMinDistance();
        row.maxDistance = distance.getMaxDistance();
        row.stiffness = distance.getStiffness();
        row.damping = distance.getDamping();
        row.useMin = (flags & PxDistanceJointFlag::eMIN_DISTANCE_ENABLED) != 0;
        row.useMax = (flags & PxDistanceJointFlag::eMAX_DISTANCE_ENABLED) != 0;
        row.spring = (flags & PxDistanceJointFlag::eSPRING_ENABLED) != 0;
        break;
    }
    case PxJointConcreteType::eD6:
    {
        auto& d6 = static_cast<PxD6Joint&>(joint);
        auto& c = static_cast<btGeneric6DofSpring2Constraint&>(constraint);
        // A negative extent counts as 0, which holds the limited axes in place.
        const float extent = std::max(0.0f, d6.getLinearLimit().value);
        for (int i = 0; i < 3; ++i)
            KitApplyD6Axis(c, i, d6.getMotion(PxD6Axis::Enum(i)), -extent, extent);
        const PxJointAngularLimitPair twist = d6.getTwistLimit();
        KitApplyD6Axis(c, 3, d6.getMotion(PxD6Axis::eTWIST), twist.lower, twist.upper);
        const PxJointLimitCone cone = d6.getSwingLimit();
        // Cone angles count by size, not sign. A Y angle of 2 radians is cut to about 1.553 (89
        // degrees), while the Z angle may go up to half a turn.
        const float swing1 = std::min(std::fabs(cone.yAngle), kMaxSwing1);
        const float swing2 = std::min(std::fabs(cone.zAngle), kKitPi);
        KitApplyD6Axis(c, 4, d6.getMotion(PxD6Axis::eSWING1), -swing1, swing1);
        KitApplyD6Axis(c, 5, d6.getMotion(PxD6Axis::eSWING2), -swing2, swing2);
        c.setBounce(3, twist.restitution);
        c.setBounce(4, cone.restitution);
        c.setBounce(5, cone.restitution);

        const PxTransform target = d6.getDrivePosition();
        PxVec3 linear, angular;
        d6.getDriveVelocity(linear, angular);
        KitApplyD6Drive(c, 0, d6.getDrive(PxD6Drive::eX), target.p.x, linear.x);
        KitApplyD6Drive(c, 1, d6.getDrive(PxD6Drive::eY), target.p.y, linear.y);
        KitApplyD6Drive(c, 2, d6.getDrive(PxD6Drive::eZ), target.p.z, linear.z);
        const PxD6JointDrive slerp = d6.getDrive(PxD6Drive::eSLERP);
        // A slerp drive with any stiffness or damping replaces the twist drive and the swing drive
        // together.
        const bool useSlerp = slerp.stiffness > 0.0f || slerp.damping > 0.0f;
        const PxD6JointDrive twistDrive = useSlerp ? slerp : d6.getDrive(PxD6Drive::eTWIST);
        const PxD6JointDrive swingDrive = useSlerp ? slerp : d6.getDrive(PxD6Drive::eSWING);
        // The target rotation is split into one angle per axis, in the index order of the limits
        // above.
        KitApplyD6Drive(c, 3, twistDrive, KitHalfAngle(target.q.x, target.q.w), angular.x);
        KitApplyD6Drive(c, 4, swingDrive, KitHalfAngle(target.q.y, target.q.w), angular.y);
        KitApplyD6Drive(c, 5, swingDrive, KitHalfAngle(target.q.z, target.q.w), angular.z);
        break;
    }
    }
}
} // namespace

// ---- Bullet side

void KitJointsBeforeStep(PxSceneBackend& scene, float dt)
{
    // Rebuilt for each step, so KitJointsAfterStep reads feedback only for joints that went into
    // this one.
    scene.stepJoints.clear();
    for (PxJoint* joint : s_KitJoints)
    {
        PxJointBackend& backend = joint->backend();
        if (KitJointScene(*joint) != &scene)
            continue;
        // Such joints leave the world, but the joint object stays until it is released.
        if (backend.broken || backend.orphaned)
        {
            KitRemoveConstraint(backend);
            continue;
        }
        btRigidBody* bodies[2];
        btTransform toBody[2];
        // Both sides must resolve, and at least one must be a real body, since a constraint
        // between the fixed body and itself has nothing to move.
        const bool ready = KitJointSide(joint->actor(0), &scene, bodies[0], toBody[0]) &&
                           KitJointSide(joint->actor(1), &scene, bodies[1], toBody[1]) &&
                           (bodies[0] != scene.fixedBody.get() || bodies[1] != scene.fixedBody.get());
        if (!ready)
        {
            KitRemoveConstraint(backend);
            continue;
        }
        btTransform frames[2];
        // Reads from right to left: joint frame to actor frame, then actor frame to body frame.
        for (int i = 0; i < 2; ++i)
            frames[i] = toBody[i] * ToBt(joint->getLocalPose(PxJointActorIndex::Enum(i)));
        // Comparing the built inputs catches a new local pose, a moved static actor or a shifted
        // centre of mass without any of them having to notify the joint.
        const bool same = backend.constraint && backend.bodies[0] == bodies[0] &&
                          backend.bodies[1] == bodies[1] && backend.frames[0] == frames[0] &&
                          backend.frames[1] == frames[1];
        if (!same || backend.dirty)
        {
            // Must come before the assignment below, which destroys the old constraint while the
            // world could still point to it.
            KitRemoveConstraint(backend);
            backend.constraint = KitBuildConstraint(*joint, *bodies[0], *bodies[1], frames[0], frames[1]);
            backend.bodies[0] = bodies[0];
            backend.bodies[1] = bodies[1];
            backend.frames[0] = frames[0];
            backend.frames[1] = frames[1];
            backend.dirty = false;
            // Bullet keeps this pointer and writes the applied forces through it, so the feedback
            // has to live as long as the constraint.
            backend.constraint->setJointFeedback(&backend.feedback);
            backend.constraint->enableFeedback(true);
            // Sleeping bodies would otherwise not react to the new constraint until something else
            // woke them.
            for (btRigidBody* body : bodies)
                if (body != scene.fixedBody.get())
                    body->activate(true);
        }
        KitApplySettings(*joint, *backend.constraint, dt);
        if (backend.world == nullptr)
        {
            const bool collide = (joint->getConstraintFlags() & PxConstraintFlag::eCOLLISION_ENABLED) != 0;
            // The second argument disables collision between the two bodies, hence the negation.
            scene.world.addConstraint(backend.constraint.get(), !collide);
            backend.world = &scene.world;
        }
        // Kept even after the constraint leaves the world, so that the destructor can find the
        // lists that may name this joint.
        backend.scene = &scene;
        // Zeroed so that a joint the solver passes over, for example between sleeping bodies, does
        // not show the force of an earlier step.
        backend.feedback = btJointFeedback();
        scene.stepJoints.push_back(joint);
    }
}

void KitJointsAfterStep(PxSceneBackend& scene, float)
{
    for (PxJoint* joint : scene.stepJoints)
    {
        PxJointBackend& backend = joint->backend();
        // The joint may have left the world since the step list was made; its feedback is then not
        // used.
        if (backend.world == nullptr)
            continue;
        backend.lastForce = ToPx(backend.feedback.m_appliedForceBodyA);
        backend.lastTorque = ToPx(backend.feedback.m_appliedTorqueBodyA);
        float force = 0.0f, torque = 0.0f;
        joint->getBreakForce(force, torque);
        // Either limit alone breaks the joint, and reaching a limit exactly does not: with limits
        // 100 and 50, force 100 holds but torque 51 breaks. The default limits are the largest
        // float.
        if (Length(backend.lastForce) > force || Length(backend.lastTorque) > torque)
        {
            backend.broken = true;
            KitRemoveConstraint(backend);
            scene.brokenJoints.push_back(joint);
        }
    }
}

// Destroys the constraint as well as removing it, because it holds a reference to the actor's
// body. The joint itself survives, and a later step builds a new constraint once both sides
// resolve again.
void KitJointsActorLeaves(PxRigidActor& actor)
{
    for (PxJoint* joint : s_KitJoints)
        if (joint->actor(0) == &actor || joint->actor(1) == &actor)
        {
            KitRemoveConstraint(joint->backend());
            joint->backend().constraint.reset();
        }
}

void KitJointsSceneReleased(PxSceneBackend& scene)
{
    for (PxJoint* joint : s_KitJoints)
    {
        PxJointBackend& backend = joint->backend();
        if (backend.world == &scene.world)
        {
            KitRemoveConstraint(backend);
            backend.constraint.reset();
        }
        // Tested apart from the world, since a broken joint is out of the world but still
        // remembers its scene. Left in place, the pointer would lead the destructor to lists that
        // are gone.
        if (backend.scene == &scene)
            backend.scene = nullptr;
    }
}

// Each destructor removes its joint from the list, which is what ends the loop. Deletes directly,
// without asking Writable.
void KitJointsReleaseAll()
{
    while (!s_KitJoints.empty())
        KitDelete(s_KitJoints.back());
}

// ---- joints

PxJoint::PxJoint(PxJointConcreteType::Enum type, PxRigidActor* actor0, const PxTransform& frame0,
                 PxRigidActor* actor1, const PxTransform& frame1)
    : m_Type(type), m_Actors{actor0, actor1}, m_LocalPose{frame0, frame1}, m_BreakForce(3.40282347e38f),
      m_BreakTorque(3.40282347e38f), m_Constraint(*this), m_Backend(KitNew<PxJointBackend>("PxJointBackend"))
{
    // Enters the joint in the list that the steps walk; the destructor takes it out again.
    s_KitJoints.push_back(this);
}

PxJoint::~PxJoint()
{
    // The constraint leaves the world first, then the scene's lists forget the joint, and only
    // then is the backend deleted, because the earlier steps need its pointers.
    KitRemoveConstraint(*m_Backend);
    if (m_Backend->scene != nullptr)
    {
        auto& broken = m_Backend->scene->brokenJoints;
        broken.erase(std::remove(broken.begin(), broken.end(), this), broken.end());
        auto& stepping = m_Backend->scene->stepJoints;
        stepping.erase(std::remove(stepping.begin(), stepping.end(), this), stepping.end());
    }
    KitDelete(m_Backend);
    s_KitJoints.erase(std::remove(s_KitJoints.begin(), s_KitJoints.end(), this), s_KitJoints.end());
}

void KitJointsActorReleased(PxRigidActor& actor)
{
    // Must run before the loop: it finds the joints by the actor pointers that the loop clears.
    KitJointsActorLeaves(actor);
    for (PxJoint* joint : s_KitJoints)
        for (int i = 0; i < 2; ++i)
            if (joint->actor(i) == &actor)
                joint->ForgetActor(i);
}

void PxJoint::ForgetActor(int index)
{
    // The joint holds the world in the freed actor's place but stays out of the step until it is
    // given actors again.
    m_Actors[index] = nullptr;
    // Tells a lost actor apart from a null that was chosen to mean the world.
    m_Backend->orphaned = true;
    Changed();
}

// Asks the scene of each actor that is in one, and the first refusal decides. A joint whose actors
// are in no scene can be changed freely.
bool PxJoint::Writable(const char* operation) const
{
    for (PxRigidActor* actor : m_Actors)
        if (actor != nullptr && actor->getScene() != nullptr && !actor->getScene()->Writable(operation))
            return false;
    return true;
}

// Forces a rebuild at the next step even if bodies and frames compare equal to the old ones.
void PxJoint::Changed()
{
    m_Backend->dirty = true;
}

void PxJoint::release()
{
    if (!Writable("PxJoint::release"))
        return;
    KitDelete(this);
}

void PxJoint::setActors(PxRigidActor* actor0, PxRigidActor* actor1)
{
    if (!Writable("PxJoint::setActors"))
        return;
    // Two nulls pass here, unlike at creation. Such a joint has no dynamic actor, so no scene
    // steps it.
    if (actor0 != nullptr && actor0 == actor1)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxJoint::setActors: the two actors must differ");
        return;
    }
    m_Backend->orphaned = false;
    m_Actors[0] = actor0;
    m_Actors[1] = actor1;
    // Done at once rather than at the next step: the new actors may be in another scene, and the
    // old scene would then skip the joint and keep the stale constraint.
    KitRemoveConstraint(*m_Backend);
    Changed();
}

void PxJoint::getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const
{
    actor0 = m_Actors[0];
    actor1 = m_Actors[1];
}

void PxJoint::setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose)
{
    if (!Writable("PxJoint::setLocalPose"))
        return;
    // Needs no call to Changed, because the next step compares frames and rebuilds when they
    // differ.
    m_LocalPose[actor] = pose;
}

void PxJoint::setBreakForce(float force, float torque)
{
    if (!Writable("PxJoint::setBreakForce"))
        return;
    // Written as negated comparisons so that NaN is refused too.
    if (!(force >= 0.0f) || !(torque >= 0.0f))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER,
                     "PxJoint::setBreakForce: the limits must not be negative");
        return;
    }
    m_BreakForce = force;
    m_BreakTorque = torque;
}

void PxJoint::getBreakForce(float& force, float& torque) const
{
    force = m_BreakForce;
    torque = m_BreakTorque;
}

void PxJoint::setConstraintFlag(PxConstraintFlag::Enum flag, bool value)
{
    // The broken state cannot be set by callers; getFlags derives it from the backend.
    if (!Writable("PxJoint::setConstraintFlag") || flag == PxConstraintFlag::eBROKEN)
        return;
    const uint16_t before = m_Flags;
    m_Flags = value ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag);
    // Collision between the two bodies is decided when the constraint joins the world.
    if ((before ^ m_Flags) & PxConstraintFlag::eCOLLISION_ENABLED)
        KitRemoveConstraint(*m_Backend);
}

// Values from the last step the joint took part in. After a break they keep the load that caused
// it.
void PxConstraint::getForce(PxVec3& linear, PxVec3& angular) const
{
    linear = m_Joint->backend().lastForce;
    angular = m_Joint->backend().lastTorque;
}

uint16_t PxConstraint::getFlags() const
{
    return uint16_t(m_Joint->getConstraintFlags() |
                    (m_Joint->backend().broken ? PxConstraintFlag::eBROKEN : 0));
}

void PxConstraint::setFlag(PxConstraintFlag::Enum flag, bool value)
{
    m_Joint->setConstraintFlag(flag, value);
}

// ---- kinds

void PxRevoluteJoint::setLimit(const PxJointAngularLimitPair& limit)
{
    if (!Writable("PxRevoluteJoint::setLimit"))
        return;
    // The negated test also refuses NaN in either bound. Equal bounds are accepted, and each bound
    // may reach one full turn.
    if (!(limit.lower <= limit.upper) || limit.lower < -2.0f * kKitPi || limit.upper > 2.0f * kKitPi)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRevoluteJoint::setLimit: invalid limit pair");
        return;
    }
    m_Limit = limit;
}

void PxRevoluteJoint::setDriveVelocity(float velocity)
{
    if (Writable("PxRevoluteJoint::setDriveVelocity"))
        m_DriveVelocity = velocity;
}

void PxRevoluteJoint::setDriveForceLimit(float limit)
{
    // A negative or NaN limit fails the comparison and is ignored without a report, leaving the
    // old value. The distance setters below treat their arguments the same way.
    if (Writable("PxRevoluteJoint::setDriveForceLimit") && limit >= 0.0f)
        m_DriveForceLimit = limit;
}

void PxRevoluteJoint::setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value)
{
    if (Writable("PxRevoluteJoint::setRevoluteJointFlag"))
        m_RevoluteFlags = value ? uint16_t(m_RevoluteFlags | flag) : uint16_t(m_RevoluteFlags & ~flag);
}

void PxDistanceJoint::setMinDistance(float distance)
{
    // Not compared with the maximum here. A new value takes effect when KitApplySettings copies it
    // before the next step.
    if (Writable("PxDistanceJoint::setMinDistance") && distance >= 0.0f)
        m_MinDistance = distance;
}

void PxDistanceJoint::setMaxDistance(float distance)
{
    if (Writable("PxDistanceJoint::setMaxDistance") && distance >= 0.0f)
        m_MaxDistance = distance;
}

void PxDistanceJoint::setStiffness(float stiffness)
{
    // Stiffness and damping matter only while eSPRING_ENABLED is set; otherwise the bounds are
    // rigid.
    if (Writable("PxDistanceJoint::setStiffness") && stiffness >= 0.0f)
        m_Stiffness = stiffness;
}

void PxDistanceJoint::setDamping(float damping)
{
    if (Writable("PxDistanceJoint::setDamping") && damping >= 0.0f)
        m_Damping = damping;
}

void PxDistanceJoint::setDistanceJointFlags(uint16_t flags)
{
    // Replaces the whole flag set, where setRevoluteJointFlag changes a single flag.
    if (Writable("PxDistanceJoint::setDistanceJointFlags"))
        m_DistanceFlags = flags;
}

void PxD6Joint::setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum motion)
{
    // The range check protects the array; an unknown axis is ignored without a report.
    if (Writable("PxD6Joint::setMotion") && axis >= 0 && axis < PxD6Axis::eCOUNT)
        m_Motion[axis] = motion;
}

void PxD6Joint::setLinearLimit(const PxJointLinearLimit& limit)
{
    if (Writable("PxD6Joint::setLinearLimit"))
        m_LinearLimit = limit;
}

void PxD6Joint::setTwistLimit(const PxJointAngularLimitPair& limit)
{
    if (Writable("PxD6Joint::setTwistLimit"))
        m_TwistLimit = limit;
}

void PxD6Joint::setSwingLimit(const PxJointLimitCone& limit)
{
    // Stored as given; the cut to the angles Bullet can hold happens in KitApplySettings.
    if (Writable("PxD6Joint::setSwingLimit"))
        m_SwingLimit = limit;
}

void PxD6Joint::setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive)
{
    if (Writable("PxD6Joint::setDrive") && index >= 0 && index < PxD6Drive::eCOUNT)
        m_Drive[index] = drive;
}

void PxD6Joint::setDrivePosition(const PxTransform& pose)
{
    // The target pulls only on axes whose drive has positive stiffness.
    if (Writable("PxD6Joint::setDrivePosition"))
        m_DrivePosition = pose;
}

void PxD6Joint::setDriveVelocity(const PxVec3& linear, const PxVec3& angular)
{
    if (!Writable("PxD6Joint::setDriveVelocity"))
        return;
    // One component per axis; a component of 0 leaves that axis without a motor.
    m_DriveLinearVelocity = linear;
    m_DriveAngularVelocity = angular;
}

void PxD6Joint::getDriveVelocity(PxVec3& linear, PxVec3& angular) const
{
    linear = m_DriveLinearVelocity;
    angular = m_DriveAngularVelocity;
}

// ---- creators

namespace
{
// Shared by the four creators. The name serves both as the prefix of the error text and as the
// label of the allocation.
template <class T>
T* KitCreateJoint(const char* name, PxRigidActor* actor0, const PxTransform& frame0, PxRigidActor* actor1,
                  const PxTransform& frame1)
{
    // One null actor stands for the world, so a joint may have at most one.
    if ((actor0 == nullptr && actor1 == nullptr) || actor0 == actor1)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the actors must differ and not both be the world",
                     name);
        return nullptr;
    }
    return KitNew<T>(name, actor0, frame0, actor1, frame1);
}
} // namespace

// The physics object is not used. The new joint has no Bullet constraint until a step finds both
// sides ready.
PxFixedJoint* PxFixedJointCreate(PxPhysics&, PxRigidActor* actor0, const PxTransform& frame0,
                                 PxRigidActor* actor1, const PxTransform& frame1)
{
    return KitCreateJoint<PxFixedJoint>("PxFixedJointCreate", actor0, frame0, actor1, frame1);
}

// The hinge turns about the X axis of the two frames.
PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics&, PxRigidActor* actor0, const PxTransform& frame0,
                                       PxRigidActor* actor1, const PxTransform& frame1)
{
    return KitCreateJoint<PxRevoluteJoint>("PxRevoluteJointCreate", actor0, frame0, actor1, frame1);
}

PxDistanceJoint* PxDistanceJointCreate(PxPhysics&, PxRigidActor* actor0, const PxTransform& frame0,
                                       PxRigidActor* actor1, const PxTransform& frame1)
{
    return KitCreateJoint<PxDistanceJoint>("PxDistanceJointCreate", actor0, frame0, actor1, frame1);
}

// In the frames, X carries the twist, Y and Z the two swings.
PxD6Joint* PxD6JointCreate(PxPhysics&, PxRigidActor* actor0, const PxTransform& frame0, PxRigidActor* actor1,
                           const PxTransform& frame1)
{
    return KitCreateJoint<PxD6Joint>("PxD6JointCreate", actor0, frame0, actor1, frame1);
}
