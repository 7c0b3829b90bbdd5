/*
 * Turns a wheel component into one slot of the kit vehicle that belongs to the nearest Rigidbody,
 * and keeps that slot in step with the component's fields. Create finds the body, then either
 * reuses a disabled slot through SetupWheel or has RebuildVehicle replace the vehicle with one a
 * slot larger. Setters store their field first and write to the kit only when LiveVehicle finds a
 * vehicle, so a wheel that doesn't exist yet picks the values up in SetupWheel. Cleanup disables
 * the slot and frees the vehicle with its last enabled wheel. The body holds the vehicle, its
 * index and its query records, shared by all its wheels.
 */
#include "Runtime/Physics3DGlue/WheelCollider.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Internal/JointTransfers.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(WheelCollider)

namespace
{
// Floor for scaled lengths, wheel mass and sprung mass, so that none of them reaches the kit as
// zero or negative.
constexpr float kMinWheelSize = 1e-5f;
// Down in the body's local frame; it turns with the body and is not world gravity.
const PxVec3 kWheelTravelDirection(0.0f, -1.0f, 0.0f);

PxVec3 WheelToKit(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
Vector3f WheelFromKit(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }

// The absolute value makes a mirrored parent harmless: radius 0.5 under a y scale of -2 gives 1.0.
// A zero scale gives the floor rather than 0, which keeps the inertia 0.5 * m * r * r above zero.
float Scaled(float value, float scaleY)
{
    return std::max(kMinWheelSize, std::fabs(value * scaleY));
}

// The unchecked cast in these handlers holds because InitializeClass registers them under this
// class's ID.
void HandleWheelLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<WheelCollider*>(receiver)->LayerChanged();
}

void HandleWheelForceRecreate(Object* receiver, int, MessageData&)
{
    static_cast<WheelCollider*>(receiver)->Create(nullptr);
}

void HandleWheelTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<WheelCollider*>(receiver)->TransformChanged(int(data.data));
}

// The array comes from new[] and passes to the body in RebuildVehicle. It is released with
// delete[] either by the next rebuild or by Cleanup when the last wheel goes.
PxWheelQueryResult* NewQueryResults(uint32_t count)
{
    // Each record starts in the air, with no surface type and an identity local pose.
    return new PxWheelQueryResult[count]();
}

// Packs what a suspension ray has to know about its wheel: the layer number (not a mask) in word0,
// the component's address in word1 and the vehicle index plus one in the upper half of word2.
// Index 2 gives 0x30000, and index -1, meaning no vehicle, gives 0.
PxFilterData WheelFilter(const WheelCollider& wheel, int vehicleIndex)
{
    const GameObject* gameObject = wheel.GetGameObjectPtr();
    PxFilterData data;
    data.word0 = gameObject != nullptr ? gameObject->GetLayer() : 0u;
    data.word1 = reinterpret_cast<uintptr_t>(&wheel);
    data.word2 = uint32_t(vehicleIndex + 1) << 16;
    data.word3 = 0;
    return data;
}
} // namespace

template <class TransferFunction> void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ExtremumSlip, "m_ExtremumSlip");
    transfer.Transfer(m_ExtremumValue, "m_ExtremumValue");
    transfer.Transfer(m_AsymptoteSlip, "m_AsymptoteSlip");
    transfer.Transfer(m_AsymptoteValue, "m_AsymptoteValue");
    transfer.Transfer(m_Stiffness, "m_Stiffness");
}

WheelCollider::WheelCollider(MemLabelIdentifier label, ObjectCreationMode mode) : Collider(label, mode) {}

// Nothing is released here. The vehicle slot holds pointers to this object, so it has to be given
// up earlier, by PrepareForDestroy or Deactivate.
WheelCollider::~WheelCollider() = default;

template <class TransferFunction> void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The component's fields only: a wheel has no material and no trigger flag.
    Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", TransferMetaFlags(0x800));
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", TransferMetaFlags(0x800));
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", TransferMetaFlags(0x800));
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance", TransferMetaFlags(0x800));
    transfer.Transfer(m_Mass, "m_Mass", TransferMetaFlags(0x800));
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate", TransferMetaFlags(0x800));
    // The two array elements are stored under separate names, so index 0 must stay forward and
    // index 1 sideways.
    transfer.Transfer(m_Friction[0], "m_ForwardFriction");
    transfer.Transfer(m_Friction[1], "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(0x101));
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(WheelCollider)

void WheelCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kLayersChanged, &HandleWheelLayersChanged, 0);
    RegisterMessageHandler(kClassID, kForceRecreateCollider, &HandleWheelForceRecreate, 0);
    // The handler reads the message data as an integer change mask, hence the int parameter type.
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleWheelTransformChanged, kMessageParameterInt);
}

// --- Sizes and geometry --------------------------------------------------------------------------

float WheelCollider::GetScaledRadius() const { return Scaled(m_Radius, GetTransform().GetLossyScale().y); }

float WheelCollider::GetScaledSuspensionDistance() const
{
    return Scaled(m_SuspensionDistance, GetTransform().GetLossyScale().y);
}

float WheelCollider::GetScaledForceAppPointDistance() const
{
    return Scaled(m_ForceAppPointDistance, GetTransform().GetLossyScale().y);
}

// The centre is the rest position, d * (1 - target) below the attachment point, and the force
// point lies r - f below that. With distance 0.3, target 0.5, radius 0.5 and f 0.1, the centre is
// 0.15 down and the force point 0.55 down. A target of 1 puts the centre at the attachment point,
// 0 at full extension.
void WheelCollider::ComputeWheelGeometry(Rigidbody& body, Vector3f& centre, Vector3f& forcePoint) const
{
    const Vector3f world = GetTransform().TransformPoint(m_Center);
    // The centre of mass is subtracted because the kit takes wheel offsets relative to it, not to
    // the body's origin.
    const Vector3f p = body.GetTransform().InverseTransformPoint(world) - body.GetCenterOfMass();
    const Vector3f dir = WheelFromKit(kWheelTravelDirection);
    const float d = GetScaledSuspensionDistance();
    const float r = GetScaledRadius();
    const float f = GetScaledForceAppPointDistance();
    centre = p + dir * (d * (1.0f - m_SuspensionSpring.targetPosition));
    forcePoint = centre + dir * (r - f);
}

// Needs m_AttachedRigidbody and m_WheelIndex to be set already; Create and SetupWheel assign them
// before getting here. Suspension and tire forces share one application point.
void WheelCollider::WriteGeometry(PxVehicleNoDrive& vehicle) const
{
    Vector3f centre, forcePoint;
    ComputeWheelGeometry(*m_AttachedRigidbody, centre, forcePoint);
    PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    sim.setWheelCentreOffset(uint32_t(m_WheelIndex), WheelToKit(centre));
    sim.setSuspForceAppPointOffset(uint32_t(m_WheelIndex), WheelToKit(forcePoint));
    sim.setTireForceAppPointOffset(uint32_t(m_WheelIndex), WheelToKit(forcePoint));
}

// Sprung masses depend on where all the wheels are, so moving, adding or reweighing one means
// recomputing every enabled slot. Enabled slots are packed into dense arrays for the solver, and
// `slots` maps the results back: with slots 0 and 2 enabled, result 1 belongs to slot 2.
void WheelCollider::UpdateVehicleMass(Rigidbody& body, PxVehicleNoDrive& vehicle, float mass)
{
    PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    const uint32_t count = std::min(sim.getNbWheels(), kMaxWheels);
    uint32_t slots[kMaxWheels];
    PxVec3 offsets[kMaxWheels];
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (sim.getIsWheelDisabled(i))
            continue;
        // Offsets are refreshed before they are read below, so the solver sees the current
        // geometry. Wheels are found through the slot's user data, which therefore has to be set
        // before this call.
        if (auto* wheel = static_cast<WheelCollider*>(vehicle.mWheelsDynData.getUserData(i)))
            if (wheel->m_AttachedRigidbody == &body)
                wheel->WriteGeometry(vehicle);
        slots[used] = i;
        offsets[used] = sim.getWheelCentreOffset(i);
        ++used;
    }
    if (used == 0)
        return;
    float masses[kMaxWheels];
    // The offsets are already relative to the centre of mass, so it is passed as the origin. The 1
    // selects y as the gravity axis.
    PxVehicleComputeSprungMasses(used, offsets, PxVec3(0.0f, 0.0f, 0.0f), mass, 1, masses);
    bool negative = false;
    for (uint32_t i = 0; i < used; ++i)
        negative = negative || masses[i] < 0.0f;
    for (uint32_t i = 0; i < used; ++i)
    {
        PxVehicleSuspensionData suspension = sim.getSuspensionData(slots[i]);
        // The solver can return negative masses when the centre of mass lies outside the wheels'
        // footprint, for example with all wheels on one side. One negative value discards the
        // whole solution for an equal split: 1200 over 4 wheels gives 300 each.
        suspension.mSprungMass = std::max(kMinWheelSize, negative ? mass / float(used) : masses[i]);
        sim.setSuspensionData(slots[i], suspension);
    }
}

// --- Life of the wheel ---------------------------------------------------------------------------

PxVehicleNoDrive* WheelCollider::LiveVehicle() const
{
    // All setters go through this test, so a null result simply means the field is stored and
    // nothing is pushed.
    if (m_WheelIndex < 0 || m_AttachedRigidbody == nullptr || m_AttachedRigidbody->GetActor() == nullptr)
        return nullptr;
    return m_AttachedRigidbody->GetVehicle();
}

void WheelCollider::Wake() const
{
    // The kit allows waking only an actor that is in a scene.
    if (m_AttachedRigidbody != nullptr && m_AttachedRigidbody->GetActor() != nullptr && m_AttachedRigidbody->IsInScene())
        m_AttachedRigidbody->GetActor()->wakeUp();
}

// Recreating starts with Cleanup, so the wheel's own slot is usually found disabled and taken
// again. On failure the wheel is left with no body and index -1.
void WheelCollider::Create(Rigidbody* ignore)
{
    if (m_WheelIndex >= 0 || m_AttachedRigidbody != nullptr)
        Cleanup();
    Rigidbody* body = FindAttachedRigidbody(ignore);
    if (body == nullptr)
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    // The vehicle is set up over the body's actor, so the actor must exist before any wheel work.
    body->CreateActor(true);
    if (body->GetActor() == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                          GetInstanceID());
        return;
    }
    // Set before SetupWheel or RebuildVehicle, because WriteGeometry dereferences it.
    m_AttachedRigidbody = body;
    if (PxVehicleNoDrive* vehicle = body->GetVehicle())
    {
        // Reusing a disabled slot avoids rebuilding the vehicle and leaves the other wheels'
        // indices alone.
        for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
            if (vehicle->mWheelsSimData.getIsWheelDisabled(i))
            {
                SetupWheel(*body, *vehicle, i);
                return;
            }
    }
    RebuildVehicle(*body);
}

// Fills one slot completely, whether it is new or was used by another wheel before. The body's
// vehicle index must be current, as it goes into the filter data.
void WheelCollider::SetupWheel(Rigidbody& body, PxVehicleNoDrive& vehicle, uint32_t slot)
{
    PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    sim.enableWheel(slot);
    // Below a forward speed of 5 the kit runs 5 substeps for stability, above it 1. The setting is
    // for the whole vehicle.
    sim.setSubStepCount(5.0f, 5, 1);
    // Assigned first because WriteGeometry addresses the slot through it.
    m_WheelIndex = int32_t(slot);
    const float r = GetScaledRadius();
    const float d = GetScaledSuspensionDistance();
    const float t = m_SuspensionSpring.targetPosition;

    PxVehicleSuspensionData suspension;
    suspension.mSpringStrength = m_SuspensionSpring.spring;
    suspension.mSpringDamperRate = m_SuspensionSpring.damper;
    // Compression and droop split the travel around the rest position and add up to d. Distance
    // 0.4 with target 0.25 gives 0.3 of compression and 0.1 of droop.
    suspension.mMaxCompression = d * (1.0f - t);
    suspension.mMaxDroop = d * t;
    // A provisional value; UpdateVehicleMass below replaces it with this wheel's share.
    suspension.mSprungMass = body.GetMass();
    sim.setSuspensionData(slot, suspension);

    PxVehicleWheelData wheel;
    wheel.mRadius = r;
    wheel.mWidth = 0.1f;
    wheel.mMass = std::max(kMinWheelSize, m_Mass);
    // Inertia of a solid disc: mass 20 and radius 0.5 give 2.5.
    wheel.mMOI = 0.5f * wheel.mMass * r * r;
    wheel.mDampingRate = m_WheelDampingRate;
    wheel.mMaxBrakeTorque = 1500.0f;
    wheel.mMaxHandBrakeTorque = 0.0f;
    wheel.mMaxSteer = 0.0f;
    wheel.mToeAngle = 0.0f;
    sim.setWheelData(slot, wheel);
    sim.setTireData(slot, PxVehicleTireData());

    sim.setSuspTravelDirection(slot, kWheelTravelDirection);
    WriteGeometry(vehicle);
    vehicle.mWheelsDynData.setUserData(slot, this);
    // -1 tells the kit that no shape follows this wheel.
    sim.setWheelShapeMapping(slot, -1);
    sim.setSceneQueryFilterData(slot, WheelFilter(*this, body.GetVehicleIndex()));
    UpdateVehicleMass(body, vehicle, body.GetMass());
    // The kit keeps this pointer into the component, so later friction changes are seen without
    // another push, and the object must outlive its use of the slot.
    vehicle.mWheelsDynData.setTireForceShaderData(slot, &m_Friction[0]);
}

// A kit vehicle has a fixed number of wheels, so adding one means allocating n slots, carrying n -
// 1 over under the same indices and retiring the old vehicle. Create comes here only when there is
// no vehicle or no disabled slot in it.
void WheelCollider::RebuildVehicle(Rigidbody& body)
{
    PxVehicleNoDrive* old = body.GetVehicle();
    if (old != nullptr && old->getNbWheels() >= kMaxWheels)
    {
        ErrorStringObject("Could not create wheel collider.  Maximum number of wheels per actor is 20.", GetInstanceID());
        // m_WheelIndex is already -1 here, so clearing the body returns the wheel to its uncreated
        // state.
        m_AttachedRigidbody = nullptr;
        return;
    }
    PhysicsManager& manager = GetPhysicsManager();
    const uint32_t n = old != nullptr ? old->getNbWheels() + 1 : 1;
    PxVehicleNoDrive* vehicle = PxVehicleNoDrive::allocate(n);
    if (vehicle == nullptr)
    {
        m_AttachedRigidbody = nullptr;
        return;
    }
    PxWheelQueryResult* results = NewQueryResults(n);
    PxWheelQueryResult* oldResults = body.GetWheelQueryResults();
    // Read before SetVehicleIndex overwrites it; RemoveVehicle needs it at the end.
    const int oldIndex = body.GetVehicleIndex();
    // The last query results of the existing wheels are kept, and the new wheel's record stays at
    // its default.
    if (old != nullptr && oldResults != nullptr)
        std::copy(oldResults, oldResults + (n - 1), results);
    delete[] oldResults;
    body.SetVehicle(vehicle, results);
    const int index = manager.AddVehicle(vehicle, n, results);
    body.SetVehicleIndex(index);

    PxVehicleWheelsSimData sim(n);
    // A lower bound on the slip denominator keeps longitudinal slip from blowing up near
    // standstill.
    sim.setMinLongSlipDenominator(4.0f);
    if (old != nullptr)
    {
        sim.setTireLoadFilterData(old->mWheelsSimData.getTireLoadFilterData());
        for (uint32_t i = 0; i + 1 < n; ++i)
        {
            sim.copy(old->mWheelsSimData, i, i);
            PxFilterData filter = sim.getSceneQueryFilterData(i);
            // The copied filters still carry the old vehicle's index. Only the upper half is
            // replaced and the lower 16 bits are kept.
            filter.word2 = (filter.word2 & 0xFFFFu) | (uint32_t(index + 1) << 16);
            sim.setSceneQueryFilterData(i, filter);
        }
    }
    // Setting the vehicle up takes the records and starts its wheel state afresh.
    vehicle->setup(GetPhysicsSDK(), body.GetActor(), sim);
    vehicle->setToRestState();
    if (old != nullptr)
        for (uint32_t i = 0; i + 1 < n; ++i)
        {
            // Must follow setToRestState, which would otherwise wipe the copied rotation. The user
            // data also has to be in place before SetupWheel, whose mass update finds the other
            // wheels through it.
            vehicle->mWheelsDynData.setUserData(i, old->mWheelsDynData.getUserData(i));
            vehicle->mWheelsDynData.setWheelRotationSpeed(i, old->mWheelsDynData.getWheelRotationSpeed(i));
            vehicle->mWheelsDynData.setWheelRotationAngle(i, old->mWheelsDynData.getWheelRotationAngle(i));
            vehicle->mWheelsDynData.setTireForceShaderData(i, old->mWheelsDynData.getTireForceShaderData(i));
        }
    SetupWheel(body, *vehicle, n - 1);
    // Set once per vehicle, unlike the shader data, which is per slot.
    vehicle->mWheelsDynData.setTireForceShaderFunction(&ComputeWheelTireForce);
    if (old != nullptr)
    {
        // The old vehicle is a source for the copies above, so it leaves the manager and is freed
        // last.
        manager.RemoveVehicle(old, oldIndex);
        old->free();
        // Removing the old one may have moved the new vehicle to a lower index.
    }
}

// Disables the slot instead of shrinking the vehicle, so the other wheels' indices stay valid:
// removing one of four leaves four slots, three enabled. A second call does nothing, since the
// body and index are cleared at the end.
void WheelCollider::Cleanup()
{
    Rigidbody* body = m_AttachedRigidbody;
    if (m_WheelIndex >= 0 && body != nullptr && body->GetVehicle() != nullptr)
    {
        PxVehicleNoDrive* vehicle = body->GetVehicle();
        vehicle->mWheelsDynData.setUserData(uint32_t(m_WheelIndex), nullptr);
        vehicle->mWheelsSimData.disableWheel(uint32_t(m_WheelIndex));
        bool anyEnabled = false;
        for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
            anyEnabled = anyEnabled || !vehicle->mWheelsSimData.getIsWheelDisabled(i);
        if (!anyEnabled)
        {
            // The manager may already be gone; the vehicle and its records are freed either way.
            if (PhysicsManager* manager = GetPhysicsManagerPtr())
                manager->RemoveVehicle(vehicle, body->GetVehicleIndex());
            vehicle->free();
            delete[] body->GetWheelQueryResults();
            body->SetVehicle(nullptr, nullptr);
            body->SetVehicleIndex(-1);
        }
    }
    m_AttachedRigidbody = nullptr;
    m_WheelIndex = -1;
}

PxShape* WheelCollider::CreateShapeIfNeeded()
{
    // Called for its side effect of creating the wheel; the index is not needed.
    GetWheelIndex();
    return nullptr;
}

// Returns -1 when the wheel is inactive or disabled, or when creation fails. A failed creation is
// tried again, and logged again, on the next call.
int WheelCollider::GetWheelIndex()
{
    if (m_WheelIndex == -1 && IsActive() && m_Enabled)
        Create(nullptr);
    return m_WheelIndex;
}

void WheelCollider::RecreateIfActive(Rigidbody* ignore)
{
    if (IsActive() && m_Enabled)
        Create(ignore);
}

void WheelCollider::PrepareForDestroy()
{
    // Done before the base class, while the slot still refers to a live object.
    Cleanup();
    Collider::PrepareForDestroy();
}

void WheelCollider::Deactivate(int mode)
{
    Collider::Deactivate(mode);
    Cleanup();
}

void WheelCollider::TransformChanged(int changeMask)
{
    if (changeMask & kParentChanged)
    {
        // The wheel is recreated only when the search finds a different body; Create then writes
        // all the slot's data itself.
        if (FindAttachedRigidbody(nullptr) != m_AttachedRigidbody)
            RecreateIfActive(nullptr);
        return;
    }
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    WriteGeometry(*vehicle);
    // A moved wheel changes how the body's weight is shared among all the wheels.
    UpdateVehicleMass(*m_AttachedRigidbody, *vehicle, m_AttachedRigidbody->GetMass());
    // Radius and travel follow the y scale, so they are rewritten here. Doubling the scale takes
    // radius 0.5 to 1.0 and, at mass 20, the inertia from 2.5 to 10.
    if (changeMask & kScaleChanged)
    {
        PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        const uint32_t slot = uint32_t(m_WheelIndex);
        const float r = GetScaledRadius();
        const float d = GetScaledSuspensionDistance();
        PxVehicleWheelData wheel = sim.getWheelData(slot);
        wheel.mRadius = r;
        wheel.mMOI = 0.5f * wheel.mMass * r * r;
        sim.setWheelData(slot, wheel);
        PxVehicleSuspensionData suspension = sim.getSuspensionData(slot);
        suspension.mMaxCompression = d * (1.0f - m_SuspensionSpring.targetPosition);
        suspension.mMaxDroop = d * m_SuspensionSpring.targetPosition;
        sim.setSuspensionData(slot, suspension);
    }
    Wake();
}

void WheelCollider::LayerChanged()
{
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    const uint32_t slot = uint32_t(m_WheelIndex);
    // Read, changed and written back so that the wheel's address and the vehicle index in the
    // other words survive.
    PxFilterData filter = vehicle->mWheelsSimData.getSceneQueryFilterData(slot);
    filter.word0 = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetLayer() : 0u;
    vehicle->mWheelsSimData.setSceneQueryFilterData(slot, filter);
}

// --- Setters -------------------------------------------------------------------------------------

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (LiveVehicle() == nullptr)
        return;
    // With neither the parent nor the scale bit set, this refreshes only the offsets and the
    // sprung masses.
    TransformChanged(kPositionChanged | kRotationChanged);
    Wake();
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const uint32_t slot = uint32_t(m_WheelIndex);
    const float r = GetScaledRadius();
    // The centre offset doesn't depend on the radius, so only the force point moves. This must
    // give the same result as ComputeWheelGeometry.
    const PxVec3 point = sim.getWheelCentreOffset(slot) + kWheelTravelDirection * (r - GetScaledForceAppPointDistance());
    sim.setSuspForceAppPointOffset(slot, point);
    sim.setTireForceAppPointOffset(slot, point);
    PxVehicleWheelData wheel = sim.getWheelData(slot);
    wheel.mRadius = r;
    wheel.mMOI = 0.5f * wheel.mMass * r * r;
    sim.setWheelData(slot, wheel);
    Wake();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    // The spring's target position also shifts the rest centre and splits the travel, so the whole
    // suspension is pushed through SetSuspensionDistance.
    SetSuspensionDistance(m_SuspensionDistance);
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    WriteGeometry(*vehicle);
    PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const uint32_t slot = uint32_t(m_WheelIndex);
    const float d = GetScaledSuspensionDistance();
    // Starting from the slot's current data keeps the sprung mass that UpdateVehicleMass worked
    // out.
    PxVehicleSuspensionData suspension = sim.getSuspensionData(slot);
    suspension.mSpringStrength = m_SuspensionSpring.spring;
    suspension.mSpringDamperRate = m_SuspensionSpring.damper;
    suspension.mMaxCompression = d * (1.0f - m_SuspensionSpring.targetPosition);
    suspension.mMaxDroop = d * m_SuspensionSpring.targetPosition;
    sim.setSuspensionData(slot, suspension);
    Wake();
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    m_ForceAppPointDistance = distance;
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const uint32_t slot = uint32_t(m_WheelIndex);
    const PxVec3 point = sim.getWheelCentreOffset(slot) + kWheelTravelDirection * (GetScaledRadius() - GetScaledForceAppPointDistance());
    sim.setSuspForceAppPointOffset(slot, point);
    sim.setTireForceAppPointOffset(slot, point);
    Wake();
}

void WheelCollider::SetMass(float mass)
{
    // A new value is clamped, so 0 becomes 1e-5. An equal one skips the clamp but is still pushed
    // below, which AfterLoad relies on when it passes the field to its own setter.
    if (mass != m_Mass)
        m_Mass = std::max(kMinWheelSize, mass);
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const uint32_t slot = uint32_t(m_WheelIndex);
    PxVehicleWheelData wheel = sim.getWheelData(slot);
    wheel.mMass = m_Mass;
    // mRadius in the slot is already scaled, so the scale must not be applied again.
    wheel.mMOI = 0.5f * m_Mass * wheel.mRadius * wheel.mRadius;
    sim.setWheelData(slot, wheel);
    Wake();
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    if (rate != m_WheelDampingRate)
        m_WheelDampingRate = std::max(0.001f, rate);
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    PxVehicleWheelData wheel = sim.getWheelData(uint32_t(m_WheelIndex));
    wheel.mDampingRate = m_WheelDampingRate;
    sim.setWheelData(uint32_t(m_WheelIndex), wheel);
    Wake();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // No push is needed, as the slot's tire shader data points at m_Friction. Waking lets a
    // sleeping body react to the new curve.
    m_Friction[0] = curve;
    if (LiveVehicle() != nullptr)
        Wake();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_Friction[1] = curve;
    if (LiveVehicle() != nullptr)
        Wake();
}

// --- Loading and resets --------------------------------------------------------------------------

void WheelCollider::AfterLoad(int mode)
{
    // Without a slot there is nothing to update; SetupWheel will read the loaded fields when the
    // wheel is created.
    if (m_WheelIndex >= 0)
    {
        // Loading wrote the fields directly: push them to the vehicle.
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionSpring(m_SuspensionSpring);
        SetSuspensionDistance(m_SuspensionDistance);
        SetForceAppPointDistance(m_ForceAppPointDistance);
        SetMass(m_Mass);
        SetWheelDampingRate(m_WheelDampingRate);
        SetForwardFriction(m_Friction[0]);
        SetSidewaysFriction(m_Friction[1]);
    }
    Collider::AfterLoad(mode);
}

void WheelCollider::CheckConsistency()
{
    Collider::CheckConsistency();
    float& t = m_SuspensionSpring.targetPosition;
    // NaN is tested first because std::clamp would pass it through. Keeping the target in 0 to 1,
    // so that 1.5 becomes 1, stops compression and droop from going negative.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
}

// Writes the fields only and leaves a live vehicle untouched. The values must match those in
// ResetWithContext and the member initialisers.
void WheelCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Radius = 0.5f;
    m_SuspensionSpring = JointSpring{35000.0f, 4500.0f, 0.5f};
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_Friction[0] = WheelFrictionCurve::ForwardDefault();
    m_Friction[1] = WheelFrictionCurve::SidewaysDefault();
}

// Applies the same defaults as Reset, but through the setters, so that an existing wheel's slot
// changes too and its body wakes.
void WheelCollider::ResetWithContext()
{
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    SetRadius(0.5f);
    SetSuspensionSpring(JointSpring{35000.0f, 4500.0f, 0.5f});
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0.0f);
    SetMass(20.0f);
    SetWheelDampingRate(0.25f);
    SetForwardFriction(WheelFrictionCurve::ForwardDefault());
    SetSidewaysFriction(WheelFrictionCurve::SidewaysDefault());
}
