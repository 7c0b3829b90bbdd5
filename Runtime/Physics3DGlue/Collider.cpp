/*
 * Gives a collider its shape in the physics engine and keeps that shape in step with the game
 * object. FinalizeCreate attaches the geometry it is given either to the actor of the nearest
 * usable Rigidbody, on the same object or a parent, or to a static actor made for this collider
 * alone. The actor's userData records which: the Rigidbody, or null for the collider's own actor,
 * and release, message interest and pose updates branch on it. While m_Shape is null, material and
 * trigger settings are just stored, and they take effect when a shape is created.
 */
#include "Runtime/Physics3DGlue/Collider.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Internal/ColliderKitMath.h"
#include "Runtime/Physics3DGlue/PhysicMaterial.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

ORVEX_IMPLEMENT_OBJECT_CLASS(Collider)

namespace
{
constexpr const char* kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
constexpr const char* kNonFiniteMatrix = "Infinity or nan floating point numbers appear when calculating matrices for collider.";
constexpr int kStayMessageBit = 1;
constexpr int kEnterExitMessageBit = 2;

void HandleColliderLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->LayerChanged();
}

void HandleColliderForceRecreate(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->CreateIfActive();
}

// Registered with an int parameter, so data.data carries the mask of transform changes that
// TransformChanged tests.
void HandleColliderTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(int(data.data));
}

bool IsNonFinite(float value)
{
    // Exponent bits all set: infinity or NaN, whatever the compiler assumes about floats.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // For example, 1.0f has the bits 0x3F800000 and gives false, while negative infinity,
    // 0xFF800000, masks to 0x7F800000 and gives true. The sign bit is outside the mask.
    return (bits & 0x7F800000u) == 0x7F800000u;
}

// Turns an object's supported-message bits into the report bits kept in a shape's filter word0.
// Stay takes precedence: masks 1 and 3 both give kReportStay, mask 2 gives kReportEnterExit and
// mask 0 asks for nothing.
uint32_t ReportRequest(int messageMask)
{
    if (messageMask & kStayMessageBit)
        return Collider::kReportStay;
    if (messageMask & (kStayMessageBit | kEnterExitMessageBit))
        return Collider::kReportEnterExit;
    return 0;
}

// Relies on the rule that an actor's userData is either its Rigidbody or null. Storing anything
// else there would make this cast invalid.
Rigidbody* RigidbodyOfActor(const PxRigidActor* actor)
{
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

// The Rigidbody of `gameObject` when it is usable for attaching shapes.
Rigidbody* UsableRigidbody(GameObject& gameObject, const Rigidbody* ignore)
{
    // A body equal to `ignore`, or one whose object is inactive in the hierarchy, counts as
    // absent, so the caller's search goes on to the parents.
    auto* body = gameObject.QueryComponent<Rigidbody>();
    if (body == nullptr || body == ignore)
        return nullptr;
    GameObject* owner = body->GetGameObjectPtr();
    return owner != nullptr && owner->IsActiveInHierarchy() ? body : nullptr;
}
} // namespace

// The contact offset is taken from the manager once, here, and reaches the kit when CreateShape
// runs. Without a manager the member keeps its initial value.
Collider::Collider(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider() = default;

// Which fields are in the data depends on the two Supports answers, so a class must give the same
// answers when it is written and when it is read back.
template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", TransferMetaFlags(0x800));
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", TransferMetaFlags(0x800));
    transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(0x101));
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(Collider)

void Collider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kLayersChanged, &HandleColliderLayersChanged, 0);
    RegisterMessageHandler(kClassID, kForceRecreateCollider, &HandleColliderForceRecreate, 0);
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleColliderTransformChanged, kMessageParameterInt);
}

// --- Life of the shape ---------------------------------------------------------------------------

void Collider::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
    {
        // A shape that survived the load is updated in place through the setters, since
        // CreateShapeIfNeeded below does nothing when a shape already exists.
        if (m_Shape != nullptr)
        {
            if (SupportsMaterial())
                SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        CreateShapeIfNeeded();
        UpdateRigidbodyMass();
    }
    else
    {
        Cleanup();
    }
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // m_Enabled must already hold the new value here, because CreateShapeIfNeeded reads it:
    // disabling removes the shape and creates none, enabling builds a new one if the object is
    // active.
    Cleanup();
    CreateShapeIfNeeded();
}

// Returns null when the collider is inactive or disabled, or when creation failed, so callers must
// check the result.
PxShape* Collider::CreateShapeIfNeeded()
{
    if (m_Shape == nullptr && IsActive() && m_Enabled)
        Create(nullptr);
    return m_Shape;
}

void Collider::CreateIfActive()
{
    ReCreateIgnoring(nullptr);
}

void Collider::ReCreateIgnoring(Rigidbody* ignore)
{
    if (IsActive() && m_Enabled)
        Create(ignore);
}

// Replaces a shape that exists and does nothing otherwise, so a collider without a shape does not
// gain one through this call.
void Collider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    PxShape* shape = m_Shape;
    // Cleared before the release, so that code reached while the kit lets go of the shape already
    // sees a collider without one.
    m_Shape = nullptr;
    PxRigidActor* actor = shape->getActor();
    if (actor != nullptr && actor->userData == nullptr)
        actor->release(); // the collider's own static actor, with the shape
    else
        shape->release(); // off the body's actor; its touching pairs report lost
}

void Collider::Deactivate(int mode)
{
    Cleanup();
    // Ignoring is recorded on both sides, so this collider has to be taken out of each partner's
    // list as well, or they would keep a dangling pointer to it.
    for (Collider* other : m_IgnoreList)
    {
        // Erasing from the list being walked would invalidate the loop's iterators; the clear
        // after the loop removes such an entry anyway.
        if (other == this)
            continue;
        auto& list = other->m_IgnoreList;
        // The lists are kept sorted by pointer, which both this search and IsIgnoring need.
        // lower_bound gives the first entry not less than this one, so equality must be tested
        // before erasing.
        auto found = std::lower_bound(list.begin(), list.end(), this);
        if (found != list.end() && *found == this)
            list.erase(found);
    }
    m_IgnoreList.clear();
    Super::Deactivate(mode);
}

void Collider::PrepareForDestroy()
{
    // A destroyed collider may not have been deactivated first (an inactive game object's).
    Cleanup();
    Super::PrepareForDestroy();
}

// The collider's own object is tried first, then each ancestor from the nearest upwards, and the
// first usable body wins. Null means the collider belongs on a static actor of its own.
Rigidbody* Collider::FindAttachedRigidbody(Rigidbody* ignore) const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    if (Rigidbody* own = UsableRigidbody(*gameObject, ignore))
        return own;
    Transform* transform = QueryTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* above = parent->GetGameObjectPtr();
        if (above == nullptr)
            continue;
        if (Rigidbody* body = UsableRigidbody(*above, ignore))
            return body;
    }
    return nullptr;
}

// Has two outcomes. With a body, the shape joins the body's actor at a pose relative to the body;
// without one, a new static actor is made, posed and added to the scene. In either case m_Shape
// stays null if no shape could be made, and errors are logged for a missing actor or material.
void Collider::FinalizeCreate(const PxGeometryHolder& geometry, Rigidbody* ignore)
{
    Rigidbody* body = FindAttachedRigidbody(ignore);
    if (body != nullptr)
    {
        body->CreateActor(true);
        PxRigidDynamic* actor = body->GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
            return;
        }
        const int mode = body->GetCollisionDetectionMode();
        actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, mode == 1 || mode == 2);
        CreateShape(geometry, *actor, mode, !body->GetDetectCollisions());
        if (m_Shape == nullptr)
            return;
        Matrix4x4f relative;
        // When the relative pose is not finite it is not applied, and the shape keeps the local
        // pose it was created with.
        if (GetRelativePose(body->GetTransform(), relative))
            m_Shape->setLocalPose(ColliderKitMath::ToPxTransform(relative));
        const bool simulates = (m_Shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE) != 0;
        // The mass is spread over the attached shapes only if the body works out its own mass
        // properties, the new shape simulates and the body is not kinematic. A trigger therefore
        // leaves the inertia as it was.
        if (body->GetImplicitMassProperties() && simulates && !body->GetIsKinematic())
            PxRigidBodyExt::setMassAndUpdateInertia(*actor, body->GetMass());
        // The new shape asks for the reports the body's object wants, as the body's other shapes do.
        if (GameObject* bodyObject = body->GetGameObjectPtr())
            body->SetMessageInterest(bodyObject->GetSupportedMessages());
        return;
    }

    PxPhysics* physics = GetPhysicsSDK();
    PxRigidStatic* actor = physics != nullptr ? physics->createRigidStatic(PxTransform()) : nullptr;
    if (actor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    // Null userData marks the actor as owned by this collider. Cleanup depends on it to release
    // the actor together with the shape.
    actor->userData = nullptr;
    CreateShape(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        // The actor is not in a scene yet and nothing else refers to it, so it has to be released
        // here or it would leak.
        actor->release();
        return;
    }
    // Needs m_Shape, through which it finds the actor, and comes before addActor so that the actor
    // enters the scene at its proper place instead of the origin.
    SetStaticActorPose();
    if (PxScene* scene = GetPhysicsScene())
        scene->addActor(*actor);
    if (GameObject* gameObject = GetGameObjectPtr())
        SetMessageInterest(gameObject->GetSupportedMessages());
}

// Works out the flags from the trigger setting, the kind of actor and the geometry. Flags outside
// the simulation, query and trigger bits carry over from `current`.
uint8_t Collider::ComputeShapeFlags(uint8_t current, const PxRigidActor& actor, int geometryType) const
{
    // The mask 0xF8 clears the three low bits before query and trigger are set, so a shape that
    // was simulating stops doing so: the kit does not allow a shape to be both simulated and a
    // trigger.
    if (m_IsTrigger)
        return uint8_t((current & 0xF8) | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE);
    uint8_t flags = current;
    const bool dynamic = actor.getType() == PxActorType::eRIGID_DYNAMIC;
    const bool kinematic = dynamic && static_cast<const PxRigidDynamic&>(actor).IsKinematic();
    const bool meshLike = geometryType == PxGeometryType::eTRIANGLEMESH || geometryType == PxGeometryType::eHEIGHTFIELD;
    // A moving body cannot simulate against a concave surface of its own.
    if (dynamic && !kinematic && meshLike)
        flags &= uint8_t(~PxShapeFlag::eSIMULATION_SHAPE);
    else
        flags |= PxShapeFlag::eSIMULATION_SHAPE;
    flags |= PxShapeFlag::eSCENE_QUERY_SHAPE;
    flags &= uint8_t(~PxShapeFlag::eTRIGGER_SHAPE);
    return flags;
}

// Makes the shape on `actor` and stores the engine's data in it. `mode` is the body's collision
// detection mode, which the static path passes as 0. On failure m_Shape is left as it was, so
// callers test it afterwards.
void Collider::CreateShape(const PxGeometryHolder& geometry, PxRigidActor& actor, int mode, bool collisionsDisabled)
{
    PxMaterial* material = GetKitMaterial();
    // An unset reference or a PhysicMaterial without a kit material falls back to the default one,
    // as createShape needs a material reference.
    if (material == nullptr)
        material = GetDefaultKitMaterial();
    if (material == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    if (PxFoundation* foundation = PxGetFoundation())
        foundation->setErrorLevel(PxErrorCode::eMASK_ALL);
    PxShape* shape = actor.createShape(geometry, *material);
    if (shape == nullptr)
        return;
    shape->setFlags(kShapeFlagsDefault);
    shape->userData = this;
    m_Shape = shape;

    const uint8_t flags = ComputeShapeFlags(shape->getFlags(), actor, geometry.type);
    const uint32_t layer = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetLayer() : 0;
    // For example, mode 2 on a dynamic actor gives both continuous bits plus kWord2Dynamic, mode 1
    // gives just the static continuous bit plus kWord2Dynamic, and a static actor with mode 0
    // gives kWord2Static alone.
    uint32_t word2 = mode == 1 ? kWord2ContinuousStatic : mode == 2 ? (kWord2ContinuousStatic | kWord2ContinuousDynamic) : 0;
    word2 |= actor.getType() == PxActorType::eRIGID_DYNAMIC ? kWord2Dynamic : kWord2Static;
    if (collisionsDisabled)
        word2 |= kWord2CollisionsDisabled;
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    // word0 starts as the bare layer, without report bits. FinalizeCreate asks for the reports
    // afterwards, so a newly created shape needs that later step to get its messages.
    shape->setSimulationFilterData(PxFilterData(layer, self, word2, 0));
    shape->setQueryFilterData(PxFilterData(layer, self, 0, 0));
    shape->setFlags(flags);
    shape->setRestOffset(0.0f);
    shape->setContactOffset(m_ContactOffset);
    SetCollisionsDisabled(collisionsDisabled);
}

// --- Settings ------------------------------------------------------------------------------------

PxMaterial* Collider::GetKitMaterial() const
{
    // The dynamic_cast gives null both for a reference that resolves to nothing and for an object
    // of another type.
    auto* material = dynamic_cast<PhysicMaterial*>(PPtrDereference(m_Material.GetInstanceID()));
    return material != nullptr ? material->GetKitMaterial() : nullptr;
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
    {
        const std::string message = std::string("Setting the Material property is not supported for Colliders of type ") +
                                    GetClassName() + ".";
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    PxMaterial* kitMaterial = GetKitMaterial();
    if (kitMaterial == nullptr)
        kitMaterial = GetDefaultKitMaterial();
    if (kitMaterial != nullptr)
        m_Shape->setMaterials(&kitMaterial, 1);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    // The flags are computed from the m_IsTrigger stored above, so the assignment has to come
    // first.
    m_Shape->setFlags(ComputeShapeFlags(m_Shape->getFlags(), *m_Shape->getActor(), m_Shape->getGeometryType()));
    // Switching between trigger and solid changes whether the shape simulates, which can change
    // the mass distribution of the attached body.
    UpdateRigidbodyMass();
}

void Collider::SetCollisionsDisabled(bool disabled)
{
    if (m_Shape == nullptr)
        return;
    // Reads the data back and changes one bit, so the layer, the report request and the collider
    // pointer in the other words survive.
    PxFilterData data = m_Shape->getSimulationFilterData();
    if (disabled)
        data.word2 |= kWord2CollisionsDisabled;
    else
        data.word2 &= ~kWord2CollisionsDisabled;
    m_Shape->setSimulationFilterData(data);
}

void Collider::SetMessageInterest(int supportedMessages)
{
    if (m_Shape == nullptr || GetActorData() != nullptr)
        return; // a body's shapes get the mask from the body
    PxFilterData data = m_Shape->getSimulationFilterData();
    // The low byte of word0 is the layer and the bits above it are the report request. Masking
    // with 0xFF keeps the layer and drops the previous request.
    data.word0 = (data.word0 & 0xFF) | ReportRequest(supportedMessages);
    m_Shape->setSimulationFilterData(data);
}

void Collider::LayerChanged()
{
    if (m_Shape == nullptr)
        return;
    const uint32_t layer = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetLayer() : 0;
    PxFilterData simulation = m_Shape->getSimulationFilterData();
    PxFilterData query = m_Shape->getQueryFilterData();
    // The mirror of SetMessageInterest: the report bits above the low byte stay and the layer is
    // replaced. Moving from layer 5 to layer 8 changes the low byte from 0x05 to 0x08. The layer
    // must fit in that byte.
    const uint32_t word0 = (simulation.word0 & ~0xFFu) | layer;
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    m_Shape->setSimulationFilterData(PxFilterData(word0, self, simulation.word2, 0));
    m_Shape->setQueryFilterData(PxFilterData(word0, self, query.word2, 0));
}

Rigidbody* Collider::GetActorData() const
{
    return m_Shape != nullptr ? RigidbodyOfActor(m_Shape->getActor()) : nullptr;
}

// Does nothing for a collider without a shape or on its own static actor, since GetActorData is
// null in both cases.
void Collider::UpdateRigidbodyMass()
{
    if (Rigidbody* body = GetActorData())
        body->UpdateMassDistribution();
}

bool Collider::IsIgnoring(const Collider* other) const
{
    return std::binary_search(m_IgnoreList.begin(), m_IgnoreList.end(), const_cast<Collider*>(other));
}

// --- Poses ---------------------------------------------------------------------------------------

void Collider::GetGlobalPose(Transform& transform, Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    out.SetTR(position, rotation);
}

// The centre is given in the transform's local space and becomes the world position of the pose;
// the rotation is the transform's own.
void Collider::GetGlobalPoseWithCenter(Transform& transform, const Vector3f& center, Matrix4x4f& out) const
{
    out.SetTR(transform.TransformPoint(center), transform.GetRotation());
}

// Computes the collider's pose in the body's space as worldToBody times global. With an unrotated
// body at x = 10 and a collider at x = 12, the translation is x = 2. On false, `out` holds
// non-finite values and must not be used.
bool Collider::GetRelativePose(Transform& rigidbodyTransform, Matrix4x4f& out) const
{
    Matrix4x4f worldToBody;
    rigidbodyTransform.WorldToLocalMatrixNoScale(worldToBody);
    Matrix4x4f global;
    GetGlobalPose(GetTransform(), global);
    MultiplyMatrices4x4(&worldToBody, &global, &out);
    // Checks the corner entry and then the upper three rows, which hold the rotation and
    // translation, before any of it can reach the kit.
    bool bad = IsNonFinite(out.Get(3, 3));
    for (int row = 0; row < 3; ++row)
    {
        bad = bad || IsNonFinite(out.Get(row, 3));
        for (int column = 0; column < 3; ++column)
            bad = bad || IsNonFinite(out.Get(row, column));
    }
    if (bad)
    {
        ErrorStringObject(kNonFiniteMatrix, GetInstanceID());
        return false;
    }
    return true;
}

void Collider::SetShapeLocalPoseAndWake(PxShape& shape, PxRigidActor& actor, const Matrix4x4f& pose)
{
    shape.setLocalPose(ColliderKitMath::ToPxTransform(pose));
    // Only a dynamic actor in a scene can be woken, and a kinematic one is moved by its targets,
    // so the others just get the new pose.
    if (actor.getType() != PxActorType::eRIGID_DYNAMIC || actor.getScene() == nullptr)
        return;
    auto& dynamic = static_cast<PxRigidDynamic&>(actor);
    if (!dynamic.IsKinematic())
        dynamic.wakeUp();
}

// Moves the whole actor, so it is meant for a shape on the collider's own static actor; on a
// body's actor it would move the body.
void Collider::SetStaticActorPose()
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetTransform().GetPositionAndRotation(position, rotation);
    m_Shape->getActor()->setGlobalPose(ColliderKitMath::ToPxTransform(position, rotation), true);
}

void Collider::SetStaticActorPoseWithCenter(const Vector3f& center)
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    Transform& transform = GetTransform();
    m_Shape->getActor()->setGlobalPose(ColliderKitMath::ToPxTransform(transform.TransformPoint(center), transform.GetRotation()),
                                       true);
}

void Collider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr || (changeMask & kParentChanged) == 0)
        return;
    // Reparenting matters only if it changes which body owns the shape. Moving between two parents
    // under the same body, or between two places without a body, compares equal and keeps the
    // shape.
    if (FindAttachedRigidbody(nullptr) != GetActorData())
        ReCreate();
}

// A static collider moves its actor in world space; a shape on a body gets a new pose relative to
// that body, and the body is woken if it can be.
void Collider::ApplyTransformChangeToShape(int changeMask)
{
    if (m_Shape == nullptr)
        return;
    PxRigidActor* actor = m_Shape->getActor();
    Rigidbody* body = RigidbodyOfActor(actor);
    if (body == nullptr)
    {
        SetStaticActorPose();
        return;
    }
    Matrix4x4f relative;
    if (GetRelativePose(body->GetTransform(), relative))
        SetShapeLocalPoseAndWake(*m_Shape, *actor, relative);
    // Moving the body's own object leaves its shape where it was relative to the body, so the mass
    // needs updating there only for a scale or centre change. A collider on a child object shifts
    // within the body with any move.
    const bool ownBody = body->GetGameObjectPtr() == GetGameObjectPtr();
    if (!ownBody || (changeMask & (kScaleChanged | kCenterChanged)) != 0)
        UpdateRigidbodyMass();
}

// --- Bounds --------------------------------------------------------------------------------------

AABB Collider::GetBounds()
{
    if (m_Shape != nullptr)
    {
        const PxBounds3 bounds = m_Shape->getWorldBounds();
        const Vector3f minimum = ColliderKitMath::ToVector3(bounds.minimum);
        const Vector3f maximum = ColliderKitMath::ToVector3(bounds.maximum);
        // AABB takes a centre and half extents: corners (0, 0, 0) and (2, 4, 6) give centre (1, 2,
        // 3) and extents (1, 2, 3).
        return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
    }
    return AABB(GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
}

void Collider::ClosestPointOnBounds(const Vector3f& position, Vector3f& point, float& squaredDistance)
{
    squaredDistance = std::numeric_limits<float>::infinity();
    if (m_Shape != nullptr)
    {
        ClosestPointOnAABB(position, GetBounds(), point, squaredDistance);
        return;
    }
    // Without a shape the transform's position stands in for the bounds. The distance is squared,
    // so an offset of (3, 4, 0) gives 25.
    point = GetTransform().GetPosition();
    const Vector3f delta = position - point;
    squaredDistance = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 56.
const bool s_ColliderProvided = []
{
    // Runs while static objects are initialised, so the registration needs no explicit call; the
    // bool exists to give the lambda something to initialise.
    ProvideEngineClassRegistration(
        ClassRegistration{Collider::kClassID, &Collider::RegisterClass, &Collider::InitializeClass, nullptr, &Collider::CleanupClass});
    return true;
}();
} // namespace
