/*
 * Keeps the enabled wind zones in an intrusive circular list and evaluates them against bounding
 * boxes. Each zone carries its own node, so joining and leaving the list allocates nothing.
 * ComputeWindForce and SumWindZoneVectors walk from the sentinel's next node until they meet the
 * sentinel again and add up what the zones give. The first takes pulse, turbulence and distance
 * fall-off from ComputeWind; the second takes only the constant strength from
 * ComputeWindDirection.
 */
#include "Runtime/SceneLighting/WindZone.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(WindZone)

namespace
{
// The object model cannot see this class: this module provides the class table's line 182.
const bool s_WindZoneProvided = []
{
    // Runs during static initialisation; the bool exists only to give the lambda a variable to
    // initialise.
    ProvideEngineClassRegistration(
        ClassRegistration{WindZone::kClassID, &WindZone::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// Circular from the start; at shutdown the zones still listed are let go, not touched otherwise.
struct WindZoneListHead
{
    WindZoneNode node;
    // With the head linked to itself, inserting and unlinking need no special case for an empty
    // list.
    WindZoneListHead() { node.next = node.previous = &node; }
    ~WindZoneListHead()
    {
        WindZoneNode* n = node.next;
        while (n != nullptr && n != &node)
        {
            // Read before the links are cleared, or the walk would lose its way. A node with null
            // links makes a later Unlink return at once instead of writing into the destroyed
            // head.
            WindZoneNode* following = n->next;
            n->next = n->previous = nullptr;
            n = following;
        }
        node.next = node.previous = nullptr;
    }
};
// Where the wind meets a box: half the y extent above its centre.
Vector3f WindTargetPoint(const AABB& box)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    const float height = (c.y + e.y) - (c.y - e.y);
    // For a centre at y = 2 and a y extent of 4, height is 8 and the target lies at y = 4.
    return Vector3f(c.x, c.y + 0.25f * height, c.z);
}

// 1 - d^2 / radius^2; radius 0 gives infinity or NaN, which no "> 0" test passes.
float SphericalReach(const Vector3f& position, float radius, const AABB& box)
{
    // With radius 20 and a squared distance of 100 the reach is 1 - 100 / 400 = 0.75; beyond the
    // radius it turns negative.
    return 1.0f - SqrDistancePointAABB(position, box) / (radius * radius);
}

Vector3f ZonePosition(const WindZone& zone)
{
    const Transform* transform = zone.QueryTransform();
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

Vector3f ZoneForward(const WindZone& zone)
{
    const Transform* transform = zone.QueryTransform();
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf(0, 0, 0, 1);
    const Vector3f forward = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));
    // Normalised so that m_WindMain alone sets the strength. Without a transform the identity
    // rotation leaves the +z axis.
    return forward / Magnitude(forward);
}

// Outwards from the zone to the target point; a target on the zone itself has no direction,
// which gives no force rather than a NaN.
Vector3f SphericalDirection(const Vector3f& position, const AABB& box)
{
    const Vector3f delta = WindTargetPoint(box) - position;
    const float length = Magnitude(delta);
    return length > 0.0f ? delta / length : Vector3f::zero;
}
} // namespace

WindZoneNode& GetWindZoneList()
{
    // Built on the first call, so it is ready whichever static initialiser asks for it first.
    static WindZoneListHead s_Head;
    return s_Head.node;
}

void WindZoneNode::InsertBeforeHead(WindZoneNode& head)
{
    // The head must not be unlinked from its own ring: its links would become null and the write
    // through head.previous would fail.
    if (this == &head)
        return;
    Unlink();
    next = &head;
    previous = head.previous;
    // The old tail is reached through head.previous, so this must come before that link is
    // overwritten.
    head.previous->next = this;
    head.previous = this;
}

void WindZoneNode::Unlink()
{
    if (next == nullptr)
        return;
    next->previous = previous;
    previous->next = next;
    next = previous = nullptr;
}

WindZone::WindZone(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_ListNode.owner = this;
}

WindZone::~WindZone() = default;

template <class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

ORVEX_IMPLEMENT_TRANSFER(WindZone)

void WindZone::AddToManager()
{
    m_ListNode.InsertBeforeHead(GetWindZoneList());
}

void WindZone::RemoveFromManager()
{
    m_ListNode.Unlink();
}

void WindZone::PrepareForDestroy()
{
    Super::PrepareForDestroy();
    // Harmless if RemoveFromManager has already unlinked the node.
    m_ListNode.Unlink();
}

bool WindZone::ComputeWindDirection(const AABB& box, Vector4f& out) const
{
    Vector3f direction;
    if (m_Mode == kWindZoneDirectional)
        direction = ZoneForward(*this);
    else
    {
        const Vector3f position = ZonePosition(*this);
        // Negated rather than written as "<= 0" so that a NaN is rejected too. On false, `out`
        // stays unwritten.
        if (!(SphericalReach(position, m_Radius, box) > 0.0f))
            return false;
        direction = SphericalDirection(position, box);
    }
    out = Vector4f(direction.x, direction.y, direction.z, m_WindMain);
    return true;
}

Vector4f WindZone::ComputeWind(const AABB& box, float time) const
{
    constexpr float kPi = 3.1415927f;
    const Vector3f& c = box.GetCenter();
    // The box's x and z shift the phase, so separate places do not swing together. At the default
    // frequency of 0.01 the fastest cosine repeats every 200 seconds.
    const float phase = time * kPi * m_WindPulseFrequency + 0.1f * c.x + 0.1f * c.z;
    // The three cosines sum to between -3 and 3, so a magnitude of 0.5 keeps the pulse between
    // about 0.5 and 1.5.
    const float pulse =
        1.0f + m_WindPulseMagnitude * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f;
    if (m_Mode == kWindZoneDirectional)
    {
        const Vector3f force = ZoneForward(*this) * m_WindMain;
        return Vector4f(force.x, force.y, force.z, m_WindTurbulence) * pulse;
    }
    const Vector3f position = ZonePosition(*this);
    const float reach = SphericalReach(position, m_Radius, box);
    if (!(reach > 0.0f))
        return Vector4f(0, 0, 0, 0);
    const Vector3f force = SphericalDirection(position, box) * m_WindMain;
    // Turbulence is scaled along with the force: a pulse of 1.2 and a reach of 0.75 multiply both
    // by 0.9.
    return Vector4f(force.x, force.y, force.z, m_WindTurbulence) * (pulse * reach);
}

Vector4f ComputeWindForce(const WindZoneNode& list, const AABB& box)
{
    const TimeManager* timeManager = GetTimeManagerPtr();
    // Read once, so that all zones are evaluated at the same moment; without a time manager the
    // pulse stays at time 0.
    const float time = timeManager != nullptr ? timeManager->GetTimeSinceLevelLoad() : 0.0f;
    Vector4f sum(0, 0, 0, 0);
    for (const WindZoneNode* n = list.next; n != nullptr && n != &list; n = n->next)
        sum += n->owner->ComputeWind(box, time);
    return sum;
}

Vector3f SumWindZoneVectors(const AABB& box, int32_t mode)
{
    Vector3f sum = Vector3f::zero;
    const WindZoneNode& head = GetWindZoneList();
    for (const WindZoneNode* n = head.next; n != nullptr && n != &head; n = n->next)
    {
        const WindZone& zone = *n->owner;
        Vector4f out;
        // `out` may be read only after a true result, which the short-circuit ensures.
        if (zone.m_Mode == mode && zone.ComputeWindDirection(box, out))
            sum += Vector3f(out.x * out.w, out.y * out.w, out.z * out.w);
    }
    return sum;
}
