/*
 * Moves a character through the scene with a kit controller, a capsule that is swept and slides
 * rather than being simulated as a body. One controller manager serves all components and must
 * exist before Create can make a controller; releasing it first takes the controllers away from
 * the components. Move filters contacts, lets the kit collect hits in a shared report, sends them
 * to scripts as messages, then writes the new position back to the transform. AnimatorMove adds
 * gravity to root motion and goes through Move. Changes to the transform from elsewhere flow the
 * other way and place the controller.
 */
#include "Runtime/Physics3DGlue/CharacterController.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxController.h"
#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/RootMotionData.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(CharacterController)

namespace
{
constexpr int kCharacterControllerVersion = 2;
constexpr float kMinControllerSize = 1e-5f;

// One touched shape or controller of a move, queued until the move's messages are sent.
struct ControllerHitRecord
{
    Collider* collider = nullptr;
    Vector3f point, normal, moveDirection;
    float moveLength = 0.0f;
};

class ControllerHitReport : public PxUserControllerHitReport
{
public:
    void onShapeHit(const PxControllerShapeHit& hit) override
    {
        // The shape's userData holds its collider, as Create sets it for the controller's own
        // shape; a hit without a shape is still reported, with a null collider.
        AddHit(hit, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
    }
    void onControllerHit(const PxControllersHit& hit) override
    {
        AddHit(hit, hit.other != nullptr ? static_cast<Collider*>(hit.other->getUserData()) : nullptr);
    }
    void onObstacleHit(const PxControllerObstacleHit&) override {}

    std::vector<ControllerHitRecord> records;

private:
    void AddHit(const PxControllerHit& hit, Collider* collider)
    {
        // The report is shared, so the component that is moving has to be found through the
        // controller's userData.
        auto* moving = hit.controller != nullptr
                           ? static_cast<CharacterController*>(hit.controller->getUserData())
                           : nullptr;
        GameObject* gameObject = moving != nullptr ? moving->GetGameObjectPtr() : nullptr;
        // Nothing is queued for an object that would not hear it.
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
            return;
        ControllerHitRecord record;
        record.collider = collider;
        record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
        record.normal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
        record.moveDirection = Vector3f(hit.dir.x, hit.dir.y, hit.dir.z);
        record.moveLength = hit.length;
        // Sending waits until move() has returned, because a script may release the controller
        // that the kit is still working on.
        records.push_back(record);
    }
};

class ControllerFilterCallback : public PxControllerFilterCallback
{
public:
    // Decides whether two controllers collide: true lets them block each other. Missing
    // information counts as a collision; an ignored layer pair or an ignored collider pair lets
    // them pass through.
    bool filter(const PxController& a, const PxController& b) override
    {
        auto* first = static_cast<CharacterController*>(a.getUserData());
        auto* second = static_cast<CharacterController*>(b.getUserData());
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (first == nullptr || second == nullptr || manager == nullptr)
            return true;
        GameObject* goA = first->GetGameObjectPtr();
        GameObject* goB = second->GetGameObjectPtr();
        if (goA != nullptr && goB != nullptr &&
            manager->GetIgnoreCollision(int(goA->GetLayer()), int(goB->GetLayer())))
            return false;
        if (first->GetShape() != nullptr && second->GetShape() != nullptr &&
            manager->AreCollidersIgnoring(first->GetShape()->getQueryFilterData(),
                                          second->GetShape()->getQueryFilterData()))
            return false;
        return true;
    }
};

// Shared by every controller. Records pile up only during a kit move, and Move takes them out
// right after it.
ControllerHitReport s_ControllerHitReport;
ControllerFilterCallback s_ControllerFilterCallback;
PxControllerManager* s_ControllerManager = nullptr;

void HandleControllerAnimatorMove(Object* receiver, int, MessageData& data)
{
    // The message carries the motion's address as an integer. AnimatorMove writes its result back
    // through it, so the sender's struct must outlive the call.
    auto* motion = reinterpret_cast<RootMotionData*>(data.data);
    if (motion != nullptr)
        static_cast<CharacterController*>(receiver)->AnimatorMove(*motion);
}
} // namespace

// ---- the manager

void CreateControllerManager()
{
    PxScene* scene = GetPhysicsScene();
    // Repeated calls keep the existing manager, and without a scene none is made.
    if (s_ControllerManager == nullptr && scene != nullptr)
        s_ControllerManager = PxCreateControllerManager(*scene);
}

void ReleaseControllerManager()
{
    if (s_ControllerManager == nullptr)
        return;
    // The components let go of their kit controllers first: those go with the manager.
    std::vector<Object*> controllers;
    FindObjectsOfType(CharacterController::kClassID, &controllers, false);
    // Cleanup releases each controller and clears the pointers to it; otherwise the components
    // would be left pointing at freed objects.
    for (Object* object : controllers)
        static_cast<CharacterController*>(object)->Cleanup();
    s_ControllerManager->release();
    s_ControllerManager = nullptr;
}

void RecreateControllerManager()
{
    // Only an existing manager is replaced. The components have no kit controller afterwards until
    // their next Create.
    if (s_ControllerManager == nullptr)
        return;
    ReleaseControllerManager();
    CreateControllerManager();
}

PxControllerManager* GetControllerManager()
{
    return s_ControllerManager;
}

// ---- contact filter

PxQueryHitType::Enum ControllerContactFilter::preFilter(const PxFilterData& filterData, const PxShape* shape,
                                                        const PxRigidActor*, PxHitFlags&)
{
    // The sweep starts inside the controller's own capsule, which would otherwise block every
    // move.
    if (shape == m_Shape)
        return PxQueryHitType::eNONE;
    if (shape == nullptr)
        return PxQueryHitType::eBLOCK;
    const PxFilterData shapeData = shape->getQueryFilterData();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        // The low byte of word0 is used as the layer on both sides, so other bits of the word do
        // not affect the layer test.
        if (manager->GetIgnoreCollision(int(filterData.word0 & 0xFF), int(shapeData.word0 & 0xFF)) ||
            manager->AreCollidersIgnoring(filterData, shapeData))
            return PxQueryHitType::eNONE;
    }
    // word1 of the query data carries the collider's address.
    auto* collider = reinterpret_cast<Collider*>(shapeData.word1);
    auto* controller = m_Shape != nullptr ? static_cast<CharacterController*>(m_Shape->userData) : nullptr;
    if (collider != nullptr && controller != nullptr && collider->GetGameObjectPtr() != nullptr)
    {
        // Colliders of the controller's own hierarchy never stop it.
        const Transform* own = &controller->GetTransform();
        // Walks up from the touched collider. Meeting the controller's own transform means the
        // collider sits on the same object or below it; parents and siblings still block.
        for (const Transform* t = &collider->GetTransform(); t != nullptr; t = t->GetParent())
            if (t == own)
                return PxQueryHitType::eNONE;
    }
    return PxQueryHitType::eBLOCK;
}

// ---- the component

CharacterController::CharacterController(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}

CharacterController::~CharacterController() = default;

template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kCharacterControllerVersion);
    // The fields are plain numbers with no object references, so the remapping pass has nothing to
    // visit here.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_Height, "m_Height", TransferMetaFlags(0x800));
        transfer.Transfer(m_Radius, "m_Radius", TransferMetaFlags(0x800));
        transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", TransferMetaFlags(0x800));
        transfer.Transfer(m_StepOffset, "m_StepOffset", TransferMetaFlags(0x800));
        transfer.Transfer(m_SkinWidth, "m_SkinWidth", TransferMetaFlags(0x800));
        transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(m_Center, "m_Center", TransferMetaFlags(0x200000));
    }
    // Written as a negated comparison so that NaN is replaced too: 60 becomes 45, while 30 stays.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Older data allowed slopes the kit could not hold.
        if (transfer.IsOldVersion(1) && !(m_SlopeLimit < 45.0f))
            m_SlopeLimit = 45.0f;
    }
}
ORVEX_IMPLEMENT_TRANSFER(CharacterController)

void CharacterController::InitializeClass()
{
    // Routes the built-in animator message to AnimatorMove for this class.
    RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &HandleControllerAnimatorMove,
                           kMessageParameterAnimatorMoveBuiltin);
}

void CharacterController::GetScaledRadiusAndHeight(float& radius, float& height) const
{
    const Vector3f s = GetTransform().GetLossyScale();
    // The capsule stands along Y, so only X and Z scale the radius.
    const float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    radius = std::max(kMinControllerSize, r);
    const float h = std::max(kMinControllerSize, std::fabs(m_Height * s.y));
    // The result is the length between the sphere centres, not the total. Radius 0.3 and height 2
    // at scale 1 give 1.4; a height below two radii gives the minimum.
    height = std::max(kMinControllerSize, h - 2.0f * r);
}

Vector3f CharacterController::GetWorldCenter() const
{
    return GetTransform().TransformPoint(m_Center);
}

void CharacterController::AfterLoad(int mode)
{
    GameObject* gameObject = GetGameObjectPtr();
    // Create replaces a controller that already exists, so loading over a live component rebuilds
    // it with the new values. An inactive object gets none here.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create(nullptr);
    Collider::AfterLoad(mode);
}

void CharacterController::Reset()
{
    Collider::Reset();
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CharacterController::ResetWithContext()
{
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GameObjectRendererLocalBounds(*gameObject, bounds))
    {
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.GetExtent();
        // m_Center is not changed here, so sizes are measured from the local origin to the
        // positive faces of the bounds. A centre y of 0.2 with extent 1 gives height 2.4.
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    // Cleared for either argument, so asking for a trigger logs an error and changes nothing else.
    m_IsTrigger = false;
}

AABB CharacterController::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float radius = 0.0f, height = 0.0f;
    GetScaledRadiusAndHeight(radius, height);
    // Half the cylinder plus one cap: 1.4 * 0.5 + 0.3 = 1. The capsule stays upright, so rotation
    // plays no part.
    return AABB(GetWorldCenter(), Vector3f(radius, height * 0.5f + radius, radius));
}

void CharacterController::Create(Rigidbody*)
{
    PxMaterial* material = GetDefaultKitMaterial();
    const Vector3f centre = GetWorldCenter();
    PxCapsuleControllerDesc desc;
    desc.type = PxControllerShapeType::eCAPSULE;
    desc.position = PxExtendedVec3(centre.x, centre.y, centre.z);
    desc.upDirection = PxVec3(0.0f, 1.0f, 0.0f);
    // The kit wants the cosine of the steepest slope, so degrees become radians first: 45 gives
    // about 0.707. Angles past 90 would turn negative and are held at 0.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit * 2.0f * 3.1415927f / 360.0f));
    desc.invisibleWallHeight = 0.0f;
    desc.maxJumpHeight = 0.0f;
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = 10.0f;
    desc.scaleCoeff = 0.8f;
    desc.volumeGrowth = 1.5f;
    desc.reportCallback = &s_ControllerHitReport;
    desc.behaviorCallback = nullptr;
    desc.nonWalkableMode = 0;
    desc.material = material;
    // The hit report and both filters get back to the component through this pointer.
    desc.userData = this;
    GetScaledRadiusAndHeight(desc.radius, desc.height);
    desc.climbingMode = PxCapsuleClimbingMode::eCONSTRAINED;

    // The old controller goes before the new settings are checked, so invalid settings leave the
    // component without one instead of with outdated values.
    if (m_Controller != nullptr)
    {
        m_Controller->release();
        m_Controller = nullptr;
    }
    m_Shape = nullptr;
    m_ContactFilter.m_Shape = nullptr;
    if (!desc.isValid())
    {
        ErrorStringObject("CharacterController settings are invalid.", GetInstanceID());
        return;
    }
    // Not an error: without a manager the component just stays without a controller, and Move
    // returns 0.
    if (s_ControllerManager == nullptr)
        return;
    m_Controller = s_ControllerManager->createController(desc);
    // From here on a failure keeps m_Controller but leaves m_Shape null, which is why the two are
    // tested separately elsewhere.
    if (m_Controller == nullptr || m_Controller->getActor() == nullptr)
        return;
    PxShape* shape = nullptr;
    m_Controller->getActor()->getShapes(&shape, 1);
    m_Shape = shape;
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;
    // A fresh shape knows nothing of the component's layer or collision switch, so both are
    // applied again after each rebuild.
    LayerChanged();
    SetCollisionsDisabled(m_DetectCollisions == 0);
    // Lets preFilter recognise the controller's own shape; it must be renewed whenever the shape
    // is.
    m_ContactFilter.m_Shape = m_Shape;
}

void CharacterController::ApplyScaledSize()
{
    if (m_Controller == nullptr)
        return;
    float radius = 0.0f, height = 0.0f;
    GetScaledRadiusAndHeight(radius, height);
    // Resizes the live controller in place. Without one the fields are enough, as Create computes
    // the same two values.
    m_Controller->setRadius(radius);
    m_Controller->setHeight(height);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyScaledSize();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyScaledSize();
}

void CharacterController::ScaleChanged()
{
    ApplyScaledSize();
}

void CharacterController::Cleanup()
{
    // May be called repeatedly. The contact filter holds its own copy of the shape pointer, so
    // that is cleared along with m_Shape.
    if (m_Controller != nullptr)
        m_Controller->release();
    m_Controller = nullptr;
    m_Shape = nullptr;
    m_ContactFilter.m_Shape = nullptr;
}

void CharacterController::TransformChanged(int changeMask)
{
    // While Move writes the transform, the change came from the controller itself; sending it back
    // would be redundant and would clear the fall speed.
    if (m_Controller == nullptr || m_PlacingTransform)
        return;
    if (changeMask & kScaleChanged)
        ApplyScaledSize();
    if (changeMask & kPositionChanged)
    {
        const Vector3f centre = GetWorldCenter();
        m_Controller->setPosition(PxExtendedVec3(centre.x, centre.y, centre.z));
        // Being placed somewhere else ends a fall, so gravity starts again from rest.
        m_VerticalSpeed = 0.0f;
    }
}

int CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    const PxExtendedVec3 before = m_Controller->getPosition();
    // The kit keeps nearby geometry between moves. Dropping it makes this move look at the scene
    // and the filters afresh.
    m_Controller->invalidateCache();

    const PxFilterData filterData = m_Shape != nullptr ? m_Shape->getQueryFilterData() : PxFilterData();
    PxControllerFilters filters;
    // The kit gets only the address, so filterData must stay alive until move() returns.
    filters.mFilterData = &filterData;
    filters.mFilterCallback = &m_ContactFilter;
    // Without the prefilter flag the kit would not call m_ContactFilter.preFilter.
    filters.mFilterFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
    filters.mCCTFilterCallback = &s_ControllerFilterCallback;

    PhysicsManager* manager = GetPhysicsManagerPtr();
    const double now = manager != nullptr ? manager->GetSimulatedTime() : 0.0;
    // Time comes from the simulation clock, not the frame. The first move has no earlier time and
    // passes 0, as does a second move at the same simulated time.
    const double elapsed = m_LastMoveTime > 0.0 ? now - m_LastMoveTime : 0.0;
    m_LastMoveTime = now;

    const int flags =
        m_Controller->move(PxVec3(motion.x, motion.y, motion.z), m_MinMoveDistance, float(elapsed), filters);

    // Scripts told below may not destroy anything at once; a move they make queues its own hits.
    const bool wasDisallowed = IsDestroyImmediateDisallowed();
    SetDisallowDestroyImmediate(true);
    std::vector<ControllerHitRecord> records;
    // Swapping empties the shared list before any script runs, so a nested Move neither resends
    // these hits nor changes the list being walked.
    records.swap(s_ControllerHitReport.records);
    const MonoManager* mono = GetMonoManagerPtr();
    ScriptingClassPtr hitClass = mono != nullptr ? mono->GetCommonClasses().controllerColliderHit : nullptr;
    for (const ControllerHitRecord& record : records)
    {
        ScriptingObjectPtr hit = nullptr;
        // Without the managed class the message is still sent, with a null hit.
        if (hitClass != nullptr)
        {
            hit = ScriptingObjectNew(hitClass);
            auto& fields = *reinterpret_cast<ScriptingControllerColliderHitFields*>(
                reinterpret_cast<char*>(hit) + Managed::kObjectHeaderSize);
            fields.controller = ScriptingWrapperFor(this);
            fields.collider = ScriptingWrapperFor(record.collider);
            fields.point = record.point;
            fields.normal = record.normal;
            fields.moveDirection = record.moveDirection;
            fields.moveLength = record.moveLength;
            fields.push = 0;
        }
        MessageData data;
        data.type = kMessageParameterControllerColliderHit;
        data.data = reinterpret_cast<intptr_t>(hit);
        SendMessage(kControllerColliderHit, data);
        // Checked after each message, since a handler may have led to Cleanup. Flags, velocity and
        // transform are not updated then, but the earlier destroy setting must be restored.
        if (m_Controller == nullptr)
        {
            // Destroyed or disabled by a script: the rest of the hits are dropped.
            SetDisallowDestroyImmediate(wasDisallowed);
            return flags;
        }
    }
    SetDisallowDestroyImmediate(wasDisallowed);

    m_CollisionFlags = flags;
    // Landing stops the fall; an upward speed is kept, so touching ground while rising does not
    // cancel it.
    if ((flags & PxControllerCollisionFlag::eCOLLISION_DOWN) && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    const PxExtendedVec3 after = m_Controller->getPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Measured from the positions actually reached, so a move stopped by a wall gives no speed
    // into it. Moving 0.1 in a frame of 0.02 seconds gives 5.
    m_Velocity = Vector3f(float(after.x - before.x), float(after.y - before.y), float(after.z - before.z)) *
                 inverseDelta;

    // The move itself must not read as a teleport.
    m_PlacingTransform = true;
    Transform& transform = GetTransform();
    const Vector3f target(float(after.x), float(after.y), float(after.z));
    // The controller tracks the capsule's centre, the transform its origin, so the transform is
    // shifted by the difference. With a centre offset of (0, 1, 0) at scale 1, origin y 1.9 and
    // target y 3, the shift is 0.1 and the origin ends at 2.
    transform.SetPosition(transform.GetPosition() + (target - transform.TransformPoint(m_Center)));
    m_PlacingTransform = false;
    return flags;
}

void CharacterController::AnimatorMove(RootMotionData& motion)
{
    // didApply stays untouched here, so the sender can tell that the motion was not used.
    if (!GetEnabled())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const float gravity = manager != nullptr ? manager->GetGravity().y : -9.81f;
    // Fall speed builds up across calls, even with a gravity weight of 0, until Move reports
    // ground or the object is placed elsewhere.
    m_VerticalSpeed += gravity * dt;
    const float weight = motion.gravityWeight < 0.0f ? 0.0f : std::min(1.0f, motion.gravityWeight);
    Vector3f delta = motion.deltaPosition;
    // Blends falling with the animation's own vertical motion. From rest, 0.02 seconds at -9.81
    // give a speed of -0.1962 and, at weight 1, a step of about -0.0039; weight 0 uses the
    // animation's y alone.
    delta.y = m_VerticalSpeed * dt * weight + delta.y * (1.0f - weight);
    Move(delta);
    // Rotation bypasses the kit, because the upright capsule is the same whichever way the
    // character faces.
    GetTransform().SetRotation(motion.targetRotation);
    motion.didApply = 1;
}
