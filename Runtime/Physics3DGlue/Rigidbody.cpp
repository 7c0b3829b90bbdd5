/*
 * Keeps one physics-kit dynamic actor in step with the component's stored fields, its Transform
 * and the colliders attached to it. Loading fills the fields, then AfterLoad creates the actor and
 * pushes the fields into it; the setters later change field and actor together. Moving in or out
 * of the scene replaces the actor: CreateActor saves its motion and mass state, ReleaseActor tears
 * the old one down, and the state goes into the new one. Pose flows in through Transform messages,
 * direct setters and animator root motion, with kinematic bodies driven by targets and dynamic
 * ones by pose, velocity and forces. m_InScene, m_ImplicitMassProperties and the "applied" copies
 * of the collision settings decide which of these steps do real work.
 */
#include "Runtime/Physics3DGlue/Rigidbody.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/RootMotionData.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/WheelCollider.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(Rigidbody)

namespace
{
// The object model cannot see this class: this module provides the class table's line 54.
const bool s_RigidbodyProvided = [] {
    // Runs while namespace-scope constants are initialised. The language fixes no order between
    // this and statics in other translation units, so the call must not depend on them.
    ProvideEngineClassRegistration(ClassRegistration{Rigidbody::kClassID, &Rigidbody::RegisterClass,
                                                     &Rigidbody::InitializeClass, nullptr, nullptr});
    // The value carries no information; a constant needs an initialiser, and that is what makes
    // the lambda run.
    return true;
}();

constexpr int kRigidbodyVersion = 2;
// SetInertiaTensor demands components strictly above this. A zero must not slip in that way,
// because the kit takes it as an axis that cannot be turned.
constexpr float kMinInertia = 1.1920929e-7f;  // 2^-23
constexpr int kDeactivateBeforeDestroy = 2;
// Bits of the mask that arrives with kTransformChanged; TransformChanged tests them singly and in
// combination, so 3 means position and rotation together.
constexpr int kTransformPosition = 1;
constexpr int kTransformRotation = 2;
constexpr int kTransformScale = 8;
constexpr int kTransformFromAnimation = 16;

// Quaternion components are passed as x, y, z, w on both sides, with the real part last; swapping
// the order would still compile and give wrong rotations.
PxVec3 ToKit(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
PxQuat ToKit(const Quaternionf& q) { return PxQuat(q.x, q.y, q.z, q.w); }
Vector3f FromKit(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }
Quaternionf FromKit(const PxQuat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

// Used for torques only. Linear forces go through ConvertForceMode, which scales by mass; a torque
// cannot be scaled that way because its effect depends on the inertia tensor, so the kit gets the
// mode unchanged. An unknown mode counts as a plain force.
PxForceMode::Enum KitForceMode(int mode)
{
    switch (mode)
    {
    case Rigidbody::kImpulse: return PxForceMode::eIMPULSE;
    case Rigidbody::kVelocityChange: return PxForceMode::eVELOCITY_CHANGE;
    case Rigidbody::kAcceleration: return PxForceMode::eACCELERATION;
    default: return PxForceMode::eFORCE;
    }
}

// The colliders whose shapes sit on the actor (each shape's user data).
void CollectColliders(PxRigidActor& actor, std::vector<Collider*>& out)
{
    // A collider is listed once for each of its shapes, so one that owns several shapes appears
    // several times. Shapes without user data are skipped. Callers take this list before they
    // touch the colliders, so they do not walk the actor's shape list while it is being altered.
    for (PxShape* shape : actor.shapes())
        if (shape->userData != nullptr)
            out.push_back(static_cast<Collider*>(shape->userData));
}

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(int(data.data));
}

void HandleAnimatorMove(Object* receiver, int, MessageData& data)
{
    // The message's integer payload holds the address of the motion record. The receiver writes
    // back into it, so the record must outlive the call.
    auto* motion = reinterpret_cast<RootMotionData*>(data.data);
    if (motion != nullptr)
        static_cast<Rigidbody*>(receiver)->AnimatorMove(*motion);
}

// Asks for colliders to be rebuilt by way of the transform instead of the actor's shapes, so it
// also works when the actor has no shapes yet. Without a transform it does nothing.
void BroadcastRecreateCollider(Rigidbody& body)
{
    Transform* transform = body.QueryTransform();
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessage(kForceRecreateCollider, data);
}
}  // namespace

bool QuaternionIsNormalized(const Quaternionf& q)
{
    // Infinities and NaN are refused before the length is taken. The tolerance is 0.01 on the
    // length itself: (0, 0, 0, 0.995) passes, (0, 0, 0, 1.02) does not.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return std::fabs(length - 1.0f) < 0.01f;
}

Rigidbody::Rigidbody(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

// Releases neither the actor nor the interpolation record; that happens in ReleaseActor, so
// PrepareForDestroy has to run first.
Rigidbody::~Rigidbody() = default;

void Rigidbody::InitializeClass()
{
    // The parameter kind given here must match how the handler reads the payload: a plain integer
    // mask for the first, a pointer for the second.
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &HandleAnimatorMove, kMessageParameterAnimatorMoveBuiltin);
}

// --- Serialization -------------------------------------------------------------------------------

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kRigidbodyVersion);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // The body holds no references of its own.
        return;
    }
    else
    {
        // The flags are stored as bytes but transferred as bool, so they pass through locals.
        // These are copied back at the end only when reading.
        bool useGravity = m_UseGravity != 0;
        bool isKinematic = m_IsKinematic != 0;
        transfer.Transfer(m_Mass, "m_Mass", TransferMetaFlags(0x800));
        transfer.Transfer(m_Drag, "m_Drag", TransferMetaFlags(0x800));
        transfer.Transfer(m_AngularDrag, "m_AngularDrag", TransferMetaFlags(0x800));
        transfer.Transfer(useGravity, "m_UseGravity", TransferMetaFlags(0x800));
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        transfer.Align();
        bool oldVersion = false;
        // The version question is compiled in only for the transfer that matches fields by name
        // and can meet old data; for the others oldVersion stays false and the current layout is
        // used.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            oldVersion = transfer.IsOldVersion(1);
        if (oldVersion)
        {
            // Version 1 could only freeze all rotations at once.
            bool freezeRotation = m_Constraints == kFreezeRotation;
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            // An old "true" becomes the full rotation mask and an old "false" becomes no
            // constraints at all. Old data never yields a position constraint.
            m_Constraints = freezeRotation ? kFreezeRotation : 0;
        }
        else
        {
            transfer.Transfer(m_Constraints, "m_Constraints", TransferMetaFlags(0x400001));
        }
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
        if (transfer.IsReading())
        {
            m_UseGravity = useGravity ? 1 : 0;
            m_IsKinematic = isKinematic ? 1 : 0;
        }
    }
}

ORVEX_IMPLEMENT_TRANSFER(Rigidbody)

// --- Object / Component --------------------------------------------------------------------------

void Rigidbody::PrepareForDestroy()
{
    // The actor's user data points at this object, so the actor must go before the object does.
    // False leaves the colliders without shapes, since there will be no body to carry them.
    ReleaseActor(false);
    Super::PrepareForDestroy();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Raises a loaded mass to the minimum only. The upper limit is enforced by SetMass, which
    // AfterLoad reaches through ReapplyFields.
    m_Mass = std::max(m_Mass, kMinMass);
}

void Rigidbody::Reset()
{
    Super::Reset();
    if (m_Actor != nullptr)
    {
        // With a live actor the defaults go through the setters, so that side effects such as a
        // new mass distribution or rebuilt colliders take place. The other branch has no actor to
        // inform and writes the fields alone.
        SetMass(1.0f);
        m_AngularDrag = 0.05f;
        m_Actor->setAngularDamping(0.05f);
        m_Drag = 0.0f;
        m_Actor->setLinearDamping(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = 0;
        m_UseGravity = 1;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
        m_DetectCollisions = 1;
        m_AppliedDetectCollisions = 1;
    }
    m_Interpolate = 0;
}

void Rigidbody::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    // Returns at once if an actor already exists in the right scene state. In that case
    // ReapplyFields below is what carries freshly loaded values to it.
    CreateActor(active);
    // Bit 0 of the mode suppresses the second push of the fields.
    if ((mode & 1) == 0)
        ReapplyFields();
    UpdateInterpolationRecord();
    // Placing the body comes after ReapplyFields because SetPoseFromTransform asks the actor
    // whether it is kinematic and sets a target only then.
    if (active)
        SetPoseFromTransform();
    // The flag has meaning for kinematic bodies only; one left from an earlier kinematic state is
    // dropped here.
    if (!KitIsKinematic())
        m_StateFlags &= ~kTransformMovedKinematic;
    if ((mode & 8) != 0)
        BroadcastRecreateCollider(*this);
    // Comes last because replacing the actor unlinks the node in ReleaseActor. CreateActor does
    // not link it again, so a caller that puts the body into the scene has to do so itself.
    LinkIntoDepthList();
}

void Rigidbody::Deactivate(int mode)
{
    // Ordinary deactivation swaps the actor for one outside the scene, which keeps velocities and
    // mass settings for a later return. Before destruction that work would be wasted, as
    // PrepareForDestroy releases the actor anyway.
    if (mode != kDeactivateBeforeDestroy)
        CreateActor(false);
    m_DepthNode.Unlink();
    Super::Deactivate(mode);
}

// Translates the messages the game object listens for into contact report bits on the shapes. Bit
// 0 wins over bit 1: with both set, kReportStay is used.
void Rigidbody::SetMessageInterest(int supportedMessages)
{
    Super::SetMessageInterest(supportedMessages);
    if (m_Actor == nullptr)
        return;
    uint32_t report = 0;
    if ((supportedMessages & 1) != 0)
        report = Collider::kReportStay;
    else if ((supportedMessages & 2) != 0)
        report = Collider::kReportEnterExit;
    PxShape* batch[8];
    const uint32_t count = m_Actor->getNbShapes();
    // Shapes are fetched eight at a time into a stack buffer. With 19 shapes the starts are 0, 8
    // and 16, and the calls return 8, 8 and 3.
    for (uint32_t start = 0; start < count; start += 8)
    {
        const uint32_t got = m_Actor->getShapes(batch, 8, start);
        for (uint32_t i = 0; i < got; ++i)
        {
            PxFilterData data = batch[i]->getSimulationFilterData();
            // The low byte of word0 is kept and the bits above it are replaced, so old report bits
            // do not survive a change of interest.
            data.word0 = (data.word0 & 0xFF) | report;
            batch[i]->setSimulationFilterData(data);
        }
    }
}

// --- Actor life ----------------------------------------------------------------------------------

bool Rigidbody::KitIsKinematic() const
{
    // Reads the actor's real state, while m_IsKinematic holds the wanted one; the two can differ
    // between loading and SetIsKinematic. Without an actor the answer is false, whatever the field
    // says.
    return m_Actor != nullptr && (m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) != 0;
}

// Pushes the stored fields into the actor through the setters. The kinematic state goes first
// because UpdateMassDistribution, called by SetMass, computes inertia only for a body that is not
// kinematic.
void Rigidbody::ReapplyFields()
{
    const bool kinematic = m_IsKinematic != 0;
    SetIsKinematic(kinematic);
    SetMass(m_Mass);
    if (m_Actor != nullptr)
    {
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
    }
    SetUseGravity(m_UseGravity != 0);
    const int mode = m_CollisionDetection;
    const bool detect = m_DetectCollisions != 0;
    SetCollisionDetectionMode(mode);
    SetDetectCollisions(detect);
}

// Makes sure an actor exists with the wanted scene membership. An existing actor with the other
// membership is replaced, not moved. If the kit or the manager is absent, or creation fails, the
// old actor and m_InScene stay as they were.
void Rigidbody::CreateActor(bool inScene)
{
    const uint8_t wanted = inScene ? 1 : 0;
    if (m_Actor != nullptr && m_InScene == wanted)
        return;
    PxPhysics* physics = GetPhysicsSDK();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (physics == nullptr || manager == nullptr)
        return;
    PxRigidDynamic* actor = physics->createRigidDynamic(PxTransform());
    if (actor == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                          GetInstanceID());
        return;
    }
    // Only the position iterations come from the manager; the velocity iterations are fixed at 1,
    // also when the state is copied below.
    actor->setSolverIterationCounts(uint32_t(manager->GetSolverIterationCount()), 1);
    actor->setSleepThreshold(manager->GetSleepThreshold());
    actor->userData = this;

    if (m_Actor != nullptr)
    {
        // Everything worth keeping is read before ReleaseActor, which frees the old actor. Mass,
        // damping and flags are not read, since ReapplyFields restores them from the fields.
        const PxTransform massFrame = m_Actor->getCMassLocalPose();
        const PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        const PxVec3 velocity = m_Actor->getLinearVelocity();
        const PxVec3 angularVelocity = m_Actor->getAngularVelocity();
        uint32_t positionIterations = 0, velocityIterations = 0;
        m_Actor->getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = m_Actor->getSleepThreshold();
        ReleaseActor(true);
        m_Actor = actor;
        m_InScene = wanted;
        // A hand-set mass frame and inertia must be carried over. Implicit ones are left out,
        // because the setters below would mark them as explicit and stop later recomputation from
        // the shapes.
        if (m_ImplicitMassProperties == 0)
        {
            SetCenterOfMass(FromKit(massFrame.p));
            SetInertiaTensorRotation(FromKit(massFrame.q));
            SetInertiaTensor(FromKit(inertia));
        }
        // The setters need m_Actor to be the new actor already, and they drop velocity along
        // frozen axes.
        SetVelocity(FromKit(velocity));
        SetAngularVelocity(FromKit(angularVelocity));
        m_Actor->setSolverIterationCounts(positionIterations, 1);
        m_Actor->setSleepThreshold(sleepThreshold);
        ReapplyFields();
    }
    else
    {
        m_Actor = actor;
        m_InScene = wanted;
        // A body without shapes has nothing to derive inertia from, so it starts with unit inertia
        // until a mass update finds solid shapes.
        m_Actor->setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, m_UseGravity == 0);
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, m_IsKinematic != 0);
    }

    if (inScene)
    {
        // The actor enters the scene only once its mass, damping and flags are set, so the
        // simulation does not see it half configured.
        if (PxScene* scene = GetPhysicsScene())
            scene->addActor(*m_Actor);
        GameObject* gameObject = GetGameObjectPtr();
        // Shapes rebuilt for the new actor need their report bits written again.
        SetMessageInterest(gameObject != nullptr ? gameObject->GetSupportedMessages() : 0);
    }
    // ReleaseActor deleted any earlier record, so a body that interpolates gets a new one here.
    UpdateInterpolationRecord();
}

// Tears the actor down in dependency order: colliders, wheels, scene membership, then the actor.
// With recreateColliders, the colliders and wheels found on the way are built again for this body.
// It may be called without an actor; then only the record, the applied settings and the depth link
// are handled.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    std::vector<Collider*> colliders;
    std::vector<WheelCollider*> wheels;
    if (m_Actor != nullptr)
    {
        CollectColliders(*m_Actor, colliders);
        for (Collider* collider : colliders)
            collider->Cleanup();
        if (m_Vehicle != nullptr)
        {
            // The wheels' clean-up frees the vehicle with the last of them.
            for (uint32_t i = 0; i < m_Vehicle->getNbWheels(); ++i)
                if (auto* wheel = static_cast<WheelCollider*>(m_Vehicle->mWheelsDynData.getUserData(i)))
                    wheels.push_back(wheel);
            for (WheelCollider* wheel : wheels)
                wheel->Cleanup();
        }
        if (m_InScene != 0 && m_Actor->getScene() != nullptr)
            m_Actor->getScene()->removeActor(*m_Actor, true);
        m_Actor->release();
        m_Actor = nullptr;
        m_InScene = 0;
    }
    if (recreateColliders)
    {
        // Disabled or inactive colliders stay without shapes.
        for (Collider* collider : colliders)
            if (collider->IsActive() && collider->GetEnabled())
                collider->Create(this);
        for (WheelCollider* wheel : wheels)
            wheel->RecreateIfActive(this);
    }
    if (m_Interpolation != nullptr)
    {
        delete m_Interpolation;  // the node unlinks itself
        m_Interpolation = nullptr;
    }
    // Rebuilding has used up any pending change, so the applied copies are made equal to the
    // wanted values. SetCollisionDetectionMode and SetDetectCollisions then return early instead
    // of rebuilding the colliders once more.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_AppliedDetectCollisions = m_DetectCollisions;
    m_DepthNode.Unlink();
}

// Keeps one rule: a record exists only while interpolation is on, the body is in the scene and the
// manager is there. It can be called repeatedly, since an existing record is kept and deleting a
// null one has no effect.
void Rigidbody::UpdateInterpolationRecord()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate == 0 || m_InScene == 0 || manager == nullptr)
    {
        delete m_Interpolation;
        m_Interpolation = nullptr;
        return;
    }
    if (m_Interpolation != nullptr)
        return;
    m_Interpolation = new RigidbodyInterpolationRecord();
    m_Interpolation->body = this;
    m_Interpolation->node.owner = this;
    m_Interpolation->node.InsertAfter(manager->GetInterpolationList());
}

void Rigidbody::LinkIntoDepthList()
{
    m_DepthNode.Unlink();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_InScene == 0 || manager == nullptr)
        return;
    // Depth is the number of ancestors: 0 for a root, 2 for a grandchild. A body without a
    // transform goes into bucket 0. The node is unlinked first, so calling this after a change of
    // parent moves the body to its new bucket.
    int depth = 0;
    if (Transform* transform = QueryTransform())
        for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
            ++depth;
    manager->AddToDepthBucket(depth, m_DepthNode);
}

// Chooses the source of mass data. A kinematic body gets the mass value alone; explicit properties
// are left as set; otherwise centre of mass and inertia are computed from the shapes, or reset to
// unit values if there are only triggers.
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    if (KitIsKinematic())
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (m_ImplicitMassProperties == 0)
    {
        UpdateVehicleMass();
        return;
    }
    // One solid shape is enough to take this path: the kit call covers the whole actor, so the
    // method returns after the first hit.
    for (PxShape* shape : m_Actor->shapes())
    {
        if ((shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) == 0)
        {
            PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass);
            UpdateVehicleMass();
            // The kit call has just written fresh inertia for all three axes, which undoes
            // rotation locks. ApplyConstraints sets the locked ones to zero again; this is also
            // how an axis freed by SetConstraints gets its inertia back.
            if (m_Constraints != 0)
                ApplyConstraints();
            return;
        }
    }
    // Triggers carry no mass: a unit body centred on its origin.
    m_Actor->setMass(m_Mass);
    PxTransform massFrame = m_Actor->getCMassLocalPose();
    massFrame.p = PxVec3(0.0f, 0.0f, 0.0f);
    m_Actor->setCMassLocalPose(massFrame);
    m_Actor->setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
    if (m_Constraints != 0)
        ApplyConstraints();
    UpdateVehicleMass();
}

void Rigidbody::UpdateVehicleMass()
{
    // Wheels derive their values from the body's mass and mass frame, so the setters for these end
    // here. Bodies without a vehicle pass through.
    if (m_Vehicle != nullptr && m_Actor != nullptr)
        WheelCollider::UpdateVehicleMass(*this, *m_Vehicle, GetMass());
}

// Enforces frozen axes on the actor. A frozen position axis loses its velocity and is moved back
// to where the Transform puts it; a frozen rotation axis loses its inertia and spin. Needs both an
// actor and a transform.
void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr)
        return;
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    const PxTransform massFrame = m_Actor->getCMassLocalPose();
    const PxTransform pose = m_Actor->getGlobalPose();
    Vector3f velocity = FromKit(m_Actor->getLinearVelocity());
    Vector3f transformPosition;
    Quaternionf transformRotation;
    transform->GetPositionAndRotation(transformPosition, transformRotation);

    const Quaternionf actorRotation = FromKit(pose.q);
    const Vector3f localCenter = FromKit(massFrame.p);
    // Positions are compared at the centre of mass, not at the actor's origin. Without rotation,
    // with local centre x = 1, an actor at x = 5.2 and a transform at x = 5 give centres 6.2 and
    // 6; taking the second and subtracting 1 at the end puts the actor at 5.
    Vector3f centerActor = FromKit(pose.p) + RotateVectorByQuat(actorRotation, localCenter);
    const Vector3f centerTransform = transformPosition + RotateVectorByQuat(transformRotation, localCenter);

    const bool dynamic = !KitIsKinematic();
    if ((m_Constraints & kFreezePosition) != 0)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            // The axis bits are consecutive, so shifting the X bit by 0, 1 or 2 tests X, Y or Z.
            if ((m_Constraints & (kFreezePositionX << axis)) != 0)
            {
                velocity[axis] = 0.0f;
                centerActor[axis] = centerTransform[axis];
            }
        }
        if (dynamic)
            m_Actor->setLinearVelocity(ToKit(velocity), false);
    }
    if ((m_Constraints & kFreezeRotation) != 0)
    {
        const Quaternionf massRotation = actorRotation * FromKit(massFrame.q);
        // Inertia is diagonal only in the mass frame, so the spin is turned into that frame,
        // cleared there and turned back. An axis whose inertia is already zero is skipped, which
        // makes repeated calls leave the actor's spin alone.
        Vector3f angular = RotateVectorByQuat(Inverse(massRotation), FromKit(m_Actor->getAngularVelocity()));
        PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        float* components[3] = {&inertia.x, &inertia.y, &inertia.z};
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            if ((m_Constraints & (kFreezeRotationX << axis)) != 0 && *components[axis] > 0.0f)
            {
                *components[axis] = 0.0f;  // the kit reads 0 as infinite inertia
                angular[axis] = 0.0f;
                changed = true;
            }
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            // Locking an axis of a resting body must not wake it: only a remaining spin wakes.
            const bool spinning = angular.x != 0.0f || angular.y != 0.0f || angular.z != 0.0f;
            if (dynamic)
                m_Actor->setAngularVelocity(ToKit(RotateVectorByQuat(massRotation, angular)), spinning);
        }
    }
    const Vector3f position = centerActor - RotateVectorByQuat(actorRotation, localCenter);
    // The pose is written without waking the body, as this runs during plain mass updates too.
    m_Actor->setGlobalPose(PxTransform(ToKit(position), pose.q), false);
}

// --- Properties ----------------------------------------------------------------------------------

void Rigidbody::WakeUp()
{
    // The kit accepts wakeUp only for an actor that is in a scene and not kinematic, so other
    // cases are filtered out here and callers need no check of their own.
    if (m_Actor != nullptr && m_Actor->getScene() != nullptr && !KitIsKinematic())
        m_Actor->wakeUp();
}

void Rigidbody::SetMass(float mass)
{
    // The field holds the clamped value, so ReapplyFields and the force conversion work with the
    // same mass as the actor.
    m_Mass = std::clamp(mass, kMinMass, kMaxMass);
    if (m_Actor == nullptr)
        return;
    if (m_ImplicitMassProperties != 0)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
    // Needed for the paths that set only the mass: explicit properties, and kinematic bodies,
    // where UpdateMassDistribution returns before it reaches the vehicle.
    UpdateVehicleMass();
}

float Rigidbody::GetMass() const { return m_Actor != nullptr ? m_Actor->getMass() : m_Mass; }

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use ? 1 : 0;
    if (m_Actor == nullptr)
        return;
    // A sleeping body would not notice that gravity is back and would stay where it is.
    if (use)
        WakeUp();
    m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !use);
}

// Switches between kinematic and dynamic. Nothing happens beyond storing the field if the actor is
// already in that state.
void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic ? 1 : 0;
    if (m_Actor == nullptr || kinematic == KitIsKinematic())
        return;
    if (kinematic)
    {
        // In both directions the colliders are rebuilt while the actor is kinematic: the flag is
        // set before the rebuild on the way in and cleared after it on the way out. m_IsKinematic
        // already holds the new value during the rebuild.
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
        if (m_InScene != 0)
            BroadcastRecreateCollider(*this);
    }
    else
    {
        if (m_InScene != 0)
            BroadcastRecreateCollider(*this);
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, false);
    }
    UpdateInterpolationRecord();
    // Inertia is not maintained while kinematic, so a body turning dynamic needs it computed now,
    // after the flag is cleared.
    UpdateMassDistribution();
    // The field is read back from the actor, so it records what the kit took, not what was asked
    // for.
    m_IsKinematic = KitIsKinematic() ? 1 : 0;
    m_StateFlags &= ~kTransformMovedKinematic;
    if (m_IsKinematic == 0)
        WakeUp();
}

void Rigidbody::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    // Tests for constraints being released. Going from 6 to 2 leaves bit 4, so the body wakes and
    // may move along the freed axis; going from 2 to 6 leaves 0 and a resting body sleeps on.
    if ((m_Constraints & ~constraints) != 0)
        WakeUp();
    m_Constraints = constraints;
    UpdateMassDistribution();
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compares with the applied value, not the stored field. Loading writes the field directly, so
    // comparing against that would make a loaded change look as if it were already in force.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    // The fields are updated before the rebuild so that colliders asking the body see the new
    // mode. The list is a copy, because ReCreate replaces the shapes it was gathered from.
    std::vector<Collider*> colliders;
    CollectColliders(*m_Actor, colliders);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    const uint8_t value = detect ? 1 : 0;
    // Same scheme as the detection mode: the applied copy tells whether the colliders still have
    // to be rebuilt.
    if (value == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = value;
    m_AppliedDetectCollisions = value;
    if (m_Actor == nullptr)
        return;
    std::vector<Collider*> colliders;
    CollectColliders(*m_Actor, colliders);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = uint8_t(interpolation);
    UpdateInterpolationRecord();
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    // From here on the mass properties count as explicit, and UpdateMassDistribution no longer
    // derives them from the shapes. This holds even without an actor.
    m_ImplicitMassProperties = 0;
    if (m_Actor == nullptr)
        return;
    PxTransform frame = m_Actor->getCMassLocalPose();
    frame.p = ToKit(center);
    m_Actor->setCMassLocalPose(frame);
    UpdateVehicleMass();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_ImplicitMassProperties = 0;
    if (m_Actor == nullptr)
        return;
    // Position and rotation of the mass frame share one kit pose, so the frame is read, one half
    // is replaced and the whole is written back.
    PxTransform frame = m_Actor->getCMassLocalPose();
    frame.q = ToKit(rotation);
    m_Actor->setCMassLocalPose(frame);
    UpdateVehicleMass();
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_ImplicitMassProperties = 0;
    // Written as a negated "all greater" test so that NaN, which fails every comparison, is
    // refused as well.
    if (!(tensor.x > kMinInertia && tensor.y > kMinInertia && tensor.z > kMinInertia))
    {
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToKit(tensor));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(1.0f, 1.0f, 1.0f);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    Vector3f v = velocity;
    // Frozen axes are cleared in the request itself, so callers such as AnimatorMove need not know
    // about constraints.
    for (int axis = 0; axis < 3; ++axis)
        if ((m_Constraints & (kFreezePositionX << axis)) != 0)
            v[axis] = 0.0f;
    m_Actor->setLinearVelocity(ToKit(v), true);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    Vector3f v = velocity;
    for (int axis = 0; axis < 3; ++axis)
        if ((m_Constraints & (kFreezeRotationX << axis)) != 0)
            v[axis] = 0.0f;
    m_Actor->setAngularVelocity(ToKit(v), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

bool Rigidbody::IsSleeping() const { return m_Actor != nullptr && m_Actor->isSleeping(); }

// --- Pose ----------------------------------------------------------------------------------------

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().q) : Quaternionf::identity();
}

// Teleports the body and wakes it. Rotation is kept from the current pose.
void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToKit(position);
    if (KitIsKinematic())
    {
        // A kinematic body must have its target moved as well; an older pending target would
        // otherwise pull it away again in the next step.
        SetKinematicTargetPosition(position);
        m_StateFlags &= ~kTransformMovedKinematic;
    }
    else if (m_Interpolation != nullptr)
    {
        // Marks the history as stale, so that interpolation does not blend across the jump.
        m_Interpolation->reset = 1;
    }
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    // Checked before the actor is looked at, so a bad quaternion is reported even for a body
    // without an actor.
    if (!QuaternionIsNormalized(rotation))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToKit(rotation);
    if (KitIsKinematic())
    {
        SetKinematicTargetRotation(rotation);
        m_StateFlags &= ~kTransformMovedKinematic;
    }
    else if (m_Interpolation != nullptr)
    {
        m_Interpolation->reset = 1;
    }
    m_Actor->setGlobalPose(pose, true);
}

// Differs from SetRotation in how the turn happens: a kinematic body only gets a target and turns
// during the next simulation step, and a dynamic one is turned at once without resetting
// interpolation.
void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!QuaternionIsNormalized(rotation))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    if (m_Actor == nullptr)
        return;
    if (KitIsKinematic())
    {
        SetKinematicTargetRotation(rotation);
        m_StateFlags &= ~kTransformMovedKinematic;
    }
    else
    {
        m_Actor->setGlobalPose(PxTransform(m_Actor->getGlobalPose().p, ToKit(rotation)), true);
    }
}

void Rigidbody::SetKinematicTargetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr || m_InScene == 0)
        return;
    PxTransform target;
    // Builds on a pending target if there is one, and on the current pose otherwise. Setting the
    // position and then the rotation within one step therefore keeps both; starting from the
    // current pose each time would lose the first.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.p = ToKit(position);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetKinematicTargetRotation(const Quaternionf& rotation)
{
    // The kit takes kinematic targets only for actors in a scene.
    if (m_Actor == nullptr || m_InScene == 0)
        return;
    PxTransform target;
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.q = ToKit(rotation);
    m_Actor->setKinematicTarget(target);
}

// Takes over the Transform's whole pose. Kinematic bodies also get it as their target and are
// flagged as moved by the Transform; the direct setters clear that flag instead.
void Rigidbody::SetPoseFromTransform()
{
    Transform* transform = QueryTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const PxTransform pose(ToKit(position), ToKit(rotation));
    if (KitIsKinematic())
    {
        if (m_InScene != 0)
            m_Actor->setKinematicTarget(pose);
        m_StateFlags |= kTransformMovedKinematic;
    }
    m_Actor->setGlobalPose(pose, true);
}

// --- Forces --------------------------------------------------------------------------------------

namespace
{
// Velocity change and acceleration become impulse and force scaled by the mass.
PxForceMode::Enum ConvertForceMode(Vector3f& vector, int mode, float mass)
{
    // Works out the mass-scaled form before the kit sees it. With mass 2, a velocity change of 3
    // becomes an impulse of 6, which the kit divides by 2 to give 3 again. The vector is altered
    // in place, so callers pass a copy.
    switch (mode)
    {
    case Rigidbody::kForce: return PxForceMode::eFORCE;
    case Rigidbody::kImpulse: return PxForceMode::eIMPULSE;
    case Rigidbody::kVelocityChange: vector *= mass; return PxForceMode::eIMPULSE;
    case Rigidbody::kAcceleration: vector *= mass; return PxForceMode::eFORCE;
    default: return PxForceMode::eFORCE;
    }
}
}  // namespace

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // Forces have no meaning for a kinematic body, and the kit refuses them outside a scene; such
    // calls are dropped silently.
    if (m_Actor == nullptr || m_InScene == 0 || KitIsKinematic())
        return;
    Vector3f f = force;
    const PxForceMode::Enum kitMode = ConvertForceMode(f, mode, m_Mass);
    m_Actor->addForce(ToKit(f), kitMode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (m_Actor == nullptr || m_InScene == 0 || KitIsKinematic())
        return;
    Vector3f f = force;
    const PxForceMode::Enum kitMode = ConvertForceMode(f, mode, m_Mass);
    // Applied at the centre of mass, so no torque arises: only the direction changes frame.
    const Vector3f world = RotateVectorByQuat(FromKit(m_Actor->getGlobalPose().q), f);
    m_Actor->addForce(ToKit(world), kitMode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor == nullptr || m_InScene == 0 || KitIsKinematic())
        return;
    m_Actor->addTorque(ToKit(torque), KitForceMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    // The guard is repeated although AddTorque has it too, because the actor's rotation is read
    // before that call.
    if (m_Actor == nullptr || m_InScene == 0 || KitIsKinematic())
        return;
    AddTorque(RotateVectorByQuat(FromKit(m_Actor->getGlobalPose().q), torque), mode);
}

// --- Messages ------------------------------------------------------------------------------------

void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    const bool kinematic = KitIsKinematic();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // An awake dynamic body ignores the message while the manager has these messages turned off.
    // Kinematic and sleeping bodies still follow their transform.
    if (!kinematic && manager != nullptr && !manager->GetColliderTransformMessagesEnabled() && !m_Actor->isSleeping())
        return;
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    PxTransform pose = m_Actor->getGlobalPose();
    enum { kWhole, kRotationOnly, kPositionOnly } which;
    // Mask 1 gives position only, 2 rotation only, 3 the whole pose. A scale bit also takes the
    // whole pose, and 16 alone changes nothing.
    if (((mask & kTransformPosition) != 0 && (mask & kTransformRotation) != 0) || (mask & kTransformScale) != 0)
    {
        pose = PxTransform(ToKit(position), ToKit(rotation));
        which = kWhole;
    }
    else if ((mask & kTransformRotation) != 0)
    {
        pose.q = ToKit(rotation);
        which = kRotationOnly;
    }
    else if ((mask & kTransformPosition) != 0)
    {
        pose.p = ToKit(position);
        which = kPositionOnly;
    }
    else
    {
        return;
    }
    if (!kinematic)
    {
        m_Actor->setGlobalPose(pose, true);
        if (m_Interpolation != nullptr)
            m_Interpolation->reset = 1;
        return;
    }
    // With the animation bit set, a kinematic body is not teleported and only receives a target,
    // so the kit moves it there in the next step and contacts see its motion. Mask 17 thus sets a
    // target position alone.
    if ((mask & kTransformFromAnimation) == 0)
        m_Actor->setGlobalPose(pose, true);
    if (which == kWhole)
    {
        // Both halves are new, so the target can be replaced outright. The partial cases use the
        // helpers, which keep the other half of a pending target.
        if (m_InScene != 0)
            m_Actor->setKinematicTarget(pose);
    }
    else if (which == kRotationOnly)
    {
        SetKinematicTargetRotation(rotation);
    }
    else
    {
        SetKinematicTargetPosition(position);
    }
    m_StateFlags |= kTransformMovedKinematic;
}

// Applies root motion once: a record already marked as applied is skipped, and this call marks it
// at the end. Without an actor it stays unmarked, so something else may still use it.
void Rigidbody::AnimatorMove(RootMotionData& motion)
{
    if (m_Actor == nullptr || motion.didApply != 0)
        return;
    if (KitIsKinematic())
    {
        // A kinematic body takes the displacement directly. The position is relative to the
        // current one, while the rotation is absolute.
        SetPosition(GetPosition() + motion.deltaPosition);
        SetRotation(motion.targetRotation);
    }
    else
    {
        TimeManager* time = GetTimeManagerPtr();
        // Turns the displacement into a velocity: 0.1 units with an inverse step of 50 gives 5
        // units per second. Without a time manager the factor is 0 and the animation adds no
        // velocity.
        const float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        const Quaternionf rotation = FromKit(m_Actor->getGlobalPose().q);
        const Quaternionf toLocal = Inverse(rotation);
        const Vector3f animLocal = RotateVectorByQuat(toLocal, motion.deltaPosition * invDeltaTime);
        const Vector3f currentLocal = RotateVectorByQuat(toLocal, FromKit(m_Actor->getLinearVelocity()));
        const float weight = motion.gravityWeight;
        // Blends only the vertical part, in the body's own frame. With weight 0.25, a current
        // speed of -4 and an animated one of 2 give -1 + 1.5 = 0.5; weight 1 keeps the simulated
        // fall and weight 0 takes the animation's value.
        const Vector3f newLocal(animLocal.x, weight * currentLocal.y + (1.0f - weight) * animLocal.y, animLocal.z);
        const Vector3f newVelocity = RotateVectorByQuat(rotation, newLocal);
        if ((m_Actor->getActorFlags() & PxActorFlag::eDISABLE_GRAVITY) == 0)
        {
            // The animation carries the vertical motion that gravity would otherwise add.
            const Vector3f gravity = GetPhysicsManager().GetGravity();
            AddForce(gravity * -(1.0f - weight), kForce);
        }
        // The velocity was turned back with the rotation read earlier, so the body may be rotated
        // only after that.
        SetVelocity(newVelocity);
        MoveRotation(motion.targetRotation);
    }
    motion.didApply = 1;
}
