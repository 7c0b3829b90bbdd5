/*
 * Ties a component's settings and Transform to one agent record in the crowd, in both directions.
 * Settings go through world scaling into CrowdAgentParams; the crowd's position and velocity come
 * back through SyncTransform, and changes made to the Transform are forwarded by
 * OnTransformChanged. m_CrowdHandle gates this traffic: at -1 there is no record, and the methods
 * that need one return early. m_Heading is in radians, with positive infinity meaning that it must
 * be read from the Transform before use. Joining registers with the manager first and then the
 * crowd; leaving runs in the reverse order.
 */
#include "Runtime/NavigationMesh/NavMeshAgent.h"

#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/NavMeshAreas.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <limits>

ORVEX_IMPLEMENT_OBJECT_CLASS(NavMeshAgent)

namespace
{
// Lower bound for radius and height, applied to the settings and again after scaling, so a zero
// scale still gives a positive size.
constexpr float kAgentMinimumSize = 0.00001f;
constexpr float kAgentPi = 3.14159265358979323846f;

void AgentTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(int(data.data & 0xff));
}

// Null unless the manager also has a mesh. Only joining needs this stricter test; the methods that
// work on an existing handle ask the manager for the crowd directly.
CrowdManager* CrowdWithMesh()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || manager->GetInternalNavMesh() == nullptr)
        return nullptr;
    return manager->GetCrowdManager();
}
} // namespace

NavMeshAgent::NavMeshAgent(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    Reset();
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &AgentTransformChanged, kTransformChanged.parameterClassId);
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Speed = 3.5f;
    m_Acceleration = 8.0f;
    avoidancePriority = 50;
    m_AngularSpeed = 120.0f;
    m_StoppingDistance = 0.0f;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_WalkableMask = 0xffffffffu;
    m_ObstacleAvoidanceType = 4;
    // No heading is known yet; the first UpdateHeading takes it from the Transform's rotation.
    m_Heading = std::numeric_limits<float>::infinity();
    // The crowd handle and the manager slot start at -1 with the object and stay the
    // registration's: adding a component resets it after it has joined its managers.
    m_UpdateFlags = kUpdatePosition | kUpdateRotation;
}

// Measures from the object's origin to the far side of the local bounds, centre plus extent. With
// centre (0, 0, 0) and extent (0.5, 1, 0.3) the radius is 0.5, the height 2 and the base offset 1,
// which puts the foot point on the bottom of the box. Without bounds the sizes fall back to the
// values of Reset.
void NavMeshAgent::ResetWithContext()
{
    Super::ResetWithContext();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GameObjectRendererLocalBounds(*gameObject, bounds))
    {
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.GetExtent();
        m_Radius = std::max(c.x + e.x, c.z + e.z);
        UpdateCrowdParameters();
        m_Height = 2.0f * (c.y + e.y);
        UpdateCrowdParameters();
        SetBaseOffset(c.y + e.y);
        return;
    }
    m_Radius = 0.5f;
    UpdateCrowdParameters();
    m_Height = 2.0f;
    UpdateCrowdParameters();
    SetBaseOffset(0.0f);
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    avoidancePriority = std::clamp(avoidancePriority, 0, 99);
    m_Speed = m_Speed < 0.0f ? 0.0f : std::min(m_Speed, 1e15f);
    // The negated test also catches NaN, for which the comparison is false, so it ends at the
    // minimum. The four fields below use the same form.
    if (!(m_StoppingDistance > 0.0f))
        m_StoppingDistance = 0.0f;
    if (!(m_Acceleration > 0.0f))
        m_Acceleration = 0.0f;
    if (!(m_AngularSpeed > 0.0f))
        m_AngularSpeed = 0.0f;
    if (!(m_Height > kAgentMinimumSize))
        m_Height = kAgentMinimumSize;
    if (!(m_Radius > kAgentMinimumSize))
        m_Radius = kAgentMinimumSize;
}

void NavMeshAgent::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    UpdateCrowdParameters();
}

void NavMeshAgent::ComputeCrowdParameters(CrowdAgentParams& out) const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? QueryTransform() : nullptr;
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    // The larger horizontal scale wins, so the circle covers the object on both axes, and the sign
    // of a mirrored scale is dropped: radius 0.5 under scale (2, 1, -3) gives 1.5.
    out.radius = std::max(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z)), kAgentMinimumSize);
    out.height = std::max(m_Height * std::fabs(scale.y), kAgentMinimumSize);
    out.maxAcceleration = m_Acceleration;
    out.maxSpeed = m_Speed;
    out.stoppingDistance = m_StoppingDistance;
    out.walkableMask = m_WalkableMask;
    // The order is inverted for the crowd: setting 0 becomes 99, the default 50 becomes 49 and 99
    // becomes 0.
    out.priority = uint8_t(99 - avoidancePriority);
    out.avoidanceQuality = uint8_t(m_ObstacleAvoidanceType);
    uint8_t flags = 0;
    if (m_ObstacleAvoidanceType != 0)
        flags |= kCrowdObstacleAvoidance;
    if (m_AutoTraverseOffMeshLink)
        flags |= kCrowdAutoTraverseOffMesh;
    if (m_AutoBraking)
        flags |= kCrowdAutoBraking;
    if (m_AutoRepath)
        flags |= kCrowdAutoRepath;
    out.updateFlags = flags;
}

void NavMeshAgent::UpdateCrowdParameters()
{
    // Clamping comes before the handle test, so settings are brought into range even while the
    // agent is in no crowd.
    CheckConsistency();
    if (m_CrowdHandle == -1)
        return;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || manager->GetCrowdManager() == nullptr)
        return;
    CrowdAgentParams params;
    ComputeCrowdParameters(params);
    manager->GetCrowdManager()->UpdateAgentParameters(m_CrowdHandle, params);
}

// A new offset moves the foot point, so while the crowd drives the position the Transform is
// shifted to put that point back on the agent. Going from 0 to 1 with the agent at height 5 raises
// the origin to 6, for an upright object of scale 1.
void NavMeshAgent::SetBaseOffset(float value)
{
    m_BaseOffset = value;
    if (m_CrowdHandle == -1 || (m_UpdateFlags & kUpdatePosition) == 0)
        return;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || manager->GetCrowdManager() == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const float* p = manager->GetCrowdManager()->GetAgent(m_CrowdHandle).position;
    GetTransform().AlignLocalPointTo(Vector3f(p[0], p[1], p[2]), FootPoint());
}

void NavMeshAgent::AddToCrowd()
{
    // These cases are ordinary states and return silently; a missing mesh or a start too far from
    // it is reported.
    if (!IsWorldPlaying() || !GetEnabled() || GetGameObjectPtr() == nullptr)
        return;
    CrowdManager* crowd = CrowdWithMesh();
    if (crowd == nullptr)
    {
        WarningStringObject("Failed to create agent because there is no valid NavMesh", GetInstanceID());
        return;
    }
    // The crowd tracks the foot point, not the object's origin, so the base offset is taken off
    // here and added back in SyncTransform.
    const Vector3f start = GetTransform().TransformPoint(FootPoint());
    CrowdAgentParams params;
    ComputeCrowdParameters(params);
    const float position[3] = {start.x, start.y, start.z};
    if (!crowd->AddAgent(position, params, &m_CrowdHandle))
    {
        // Whatever the failed call left in the handle, -1 is what the other methods test for.
        m_CrowdHandle = -1;
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    // A heading left from an earlier stay in the crowd may no longer match the object, so it is
    // read afresh.
    m_Heading = std::numeric_limits<float>::infinity();
    float costs[NavMeshAreas::kAreaCount];
    const NavMeshAreas* areas = GetNavMeshAreasPtr();
    // Without the areas manager each area costs 1.
    for (int i = 0; i < NavMeshAreas::kAreaCount; ++i)
        costs[i] = areas != nullptr ? areas->GetAreaCost(i) : 1.0f;
    crowd->SetAgentAreaCosts(m_CrowdHandle, costs, NavMeshAreas::kAreaCount);
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (m_CrowdHandle == -1)
        return;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager != nullptr && manager->GetCrowdManager() != nullptr)
        manager->GetCrowdManager()->RemoveAgent(&m_CrowdHandle);
    // Needed also when the manager or its crowd is already gone, so that no handle outlives the
    // record it named.
    m_CrowdHandle = -1;
}

// For callers that do not know whether the agent has joined; AddToCrowd itself does not look at
// the handle.
void NavMeshAgent::EnsureInCrowd()
{
    if (m_CrowdHandle == -1)
        AddToCrowd();
}

void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        m_ManagerSlot = manager->RegisterAgent(*this);
    // May fail without undoing the registration: the agent then keeps its slot with handle -1, and
    // EnsureInCrowd can try again later.
    AddToCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowd();
    // A slot of -1 means not registered, so a repeated call skips UnregisterAgent.
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ManagerSlot != -1)
        manager->UnregisterAgent(m_ManagerSlot);
    m_ManagerSlot = -1;
}

void NavMeshAgent::PrepareForDestroy()
{
    if (m_ManagerSlot != -1 || m_CrowdHandle != -1)
        RemoveFromManager();
    Super::PrepareForDestroy();
}

NavPolyRef NavMeshAgent::GetCurrentOffMeshLinkReference() const
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (m_CrowdHandle == -1 || manager == nullptr || manager->GetCrowdManager() == nullptr)
        return 0;
    return manager->GetCrowdManager()->GetOffMeshTraversal(m_CrowdHandle).linkRef;
}

void NavMeshAgent::SetCurrentOffMeshLinkReference(NavPolyRef ref)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (m_CrowdHandle == -1 || manager == nullptr || manager->GetCrowdManager() == nullptr)
        return;
    manager->GetCrowdManager()->SetOffMeshTraversalReference(m_CrowdHandle, ref);
}

// Turns m_Heading towards the direction of travel by at most one frame's step. The stored angle is
// never wrapped; only the difference to the target is, which is enough for the sine and cosine
// taken from it.
void NavMeshAgent::UpdateHeading(float deltaTime, const float* velocity)
{
    constexpr float kTwoPi = 2.0f * kAgentPi;
    if (std::isinf(m_Heading) && m_Heading > 0.0f)
        m_Heading = QuaternionToEuler(GetTransform().GetRotation()).y;
    const float vx = velocity[0];
    const float vz = velocity[2];
    const float speedSquared = vx * vx + vz * vz;
    // At about 0.03 units per second or slower the direction is mostly noise, so the heading
    // stays.
    if (speedSquared <= 0.001f)
        return;
    // The x component comes first, so 0 faces +z and a quarter turn faces +x, matching a rotation
    // about y.
    const float target = std::atan2(vx, vz);
    float delta = target - m_Heading;
    // Brings the difference into 0 to two pi, then into the half turn either side of zero, so the
    // turn takes the short way. From 3.0 to -3.0 the raw -6.0 becomes about 0.28.
    delta -= std::floor(delta / kTwoPi) * kTwoPi;
    if (delta > kAgentPi)
        delta -= kTwoPi;
    const float magnitude = std::fabs(delta);
    // The rate grows with the remaining angle and the speed, up to the angular speed. With 0.5 rad
    // left at speed 3 it is 0.5 * 4 = 2 rad/s, under the 2.09 of 120 degrees; a frame of 0.02 s
    // turns 0.04 rad.
    const float step = std::min(magnitude * (std::sqrt(speedSquared) + 1.0f), m_AngularSpeed * kAgentPi / 180.0f) * deltaTime;
    // Limiting the step to the remaining angle keeps a long frame from overshooting the target.
    m_Heading += (delta >= 0.0f ? 1.0f : -1.0f) * std::min(step, magnitude);
}

int NavMeshAgent::SyncTransform(float deltaTime, Transform*& outTransform)
{
    outTransform = nullptr;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (m_CrowdHandle == -1 || manager == nullptr || manager->GetCrowdManager() == nullptr ||
        GetGameObjectPtr() == nullptr)
        return 0;
    const CrowdAgent& agent = manager->GetCrowdManager()->GetAgent(m_CrowdHandle);
    Transform& transform = GetTransform();
    outTransform = &transform;
    int mask = 0;
    if ((m_UpdateFlags & kUpdatePosition) != 0)
    {
        const Vector3f p(agent.position[0], agent.position[1], agent.position[2]);
        // Written without notification because OnTransformChanged would otherwise hand the crowd's
        // own result back to it as a move.
        transform.SetPositionWithoutNotification(transform.PositionAligningLocalPoint(p, FootPoint()));
        mask |= kChangePosition;
    }
    if ((m_UpdateFlags & kUpdateRotation) != 0)
    {
        UpdateHeading(deltaTime, agent.velocity);
        const float half = 0.5f * m_Heading;
        // A quaternion about y alone, built from the half angle: tilt about x or z is not kept
        // while the crowd drives the rotation.
        transform.SetRotationWithoutNotification(Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
        mask |= kChangeRotation;
    }
    return mask;
}

// Takes over changes made to the Transform from outside. A part the crowd does not drive is
// ignored, while a scale change counts in either case because radius and height depend on it.
void NavMeshAgent::OnTransformChanged(int mask)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (m_CrowdHandle == -1 || manager == nullptr || manager->GetCrowdManager() == nullptr)
        return;
    if ((mask & kChangePosition) != 0 && (m_UpdateFlags & kUpdatePosition) != 0)
    {
        const Vector3f at = GetTransform().TransformPoint(FootPoint());
        const float position[3] = {at.x, at.y, at.z};
        manager->GetCrowdManager()->MoveAgent(m_CrowdHandle, position);
    }
    if ((mask & kChangeRotation) != 0 && (m_UpdateFlags & kUpdateRotation) != 0)
        m_Heading = std::numeric_limits<float>::infinity();
    if ((mask & kChangeScale) != 0)
        UpdateCrowdParameters();
}

// Stores settings only; the handle, slot, heading and update flags are runtime state. The strings
// are the stored field names, so renaming one loses existing data.
template <class TransferFunction> void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(avoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}
ORVEX_IMPLEMENT_TRANSFER(NavMeshAgent)
