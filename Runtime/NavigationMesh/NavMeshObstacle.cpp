/*
 * Turns transform and velocity messages into a per-frame answer to whether an obstacle has moved
 * or come to rest, and supplies its world shape to the crowd and to carving. Transform messages
 * only set change flags; UpdateMovement later measures the real change against a cached pose and
 * raises the version when the obstacle's shape or state must be taken anew. Refreshing the cache
 * clears the flags, so the two always belong together. Loading also converts the fields of two
 * older data layouts to the present half-extents.
 */
#include "Runtime/NavigationMesh/NavMeshObstacle.h"

#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"
#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(NavMeshObstacle)

namespace
{
constexpr int kObstacleVersion = 3;
// Lower limit for half-extents and for the movement thresholds, so that neither can be zero where
// it is applied.
constexpr float kObstacleMinimumSize = 0.00001f;
constexpr int kVelocityMessageInterest = 32;

// The message carries the change mask itself as an integer, not a pointer to it.
void ObstacleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(int(data.data));
}

// Here the data is a pointer to the velocity. A zero is ignored, and the vector is copied, so the
// pointer needs to be valid only during the call.
void ObstacleVelocityChanged(Object* receiver, int, MessageData& data)
{
    if (data.data != 0)
        static_cast<NavMeshObstacle*>(receiver)->OnVelocityChanged(*reinterpret_cast<const Vector3f*>(data.data));
}

float RoundToMillis(float value)
{
    // Rounds to the nearest thousandth: 0.1236 becomes 123.6, plus 0.5 is 124.1, floored to 124,
    // giving 0.124.
    return std::floor(value / 0.001f + 0.5f) * 0.001f;
}

Vector3f RoundToMillis(const Vector3f& v)
{
    return Vector3f(RoundToMillis(v.x), RoundToMillis(v.y), RoundToMillis(v.z));
}
} // namespace

NavMeshObstacle::NavMeshObstacle(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    Reset();
    // Makes the first UpdateMovement fill the cache, whose starting values describe no real pose.
    m_ChangeFlags = kChangedShape;
}

NavMeshObstacle::~NavMeshObstacle() = default;

void NavMeshObstacle::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &ObstacleTransformChanged, kTransformChanged.parameterClassId);
    RegisterMessageHandler(kClassID, kDidVelocityChange, &ObstacleVelocityChanged,
                           kDidVelocityChange.parameterClassId);
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Shape = kShapeBox;
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_MoveThreshold = 0.1f;
    m_Carve = false;
    m_CarveOnlyStationary = true;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_TimeToStationary = 0.5f;
}

// Keeps the current shape kind and fits centre and half-extents to the renderer's local bounds.
// Without a game object or bounds it falls back to fixed sizes, which for a box are a unit cube
// and not the taller box that Reset sets.
void NavMeshObstacle::ResetWithContext()
{
    Super::ResetWithContext();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    const bool fitted = gameObject != nullptr && GameObjectRendererLocalBounds(*gameObject, bounds);
    if (m_Shape == kShapeBox)
    {
        m_Center = fitted ? RoundToMillis(bounds.GetCenter()) : Vector3f(0.0f, 0.0f, 0.0f);
        m_Extents = fitted ? RoundToMillis(bounds.GetExtent()) : Vector3f(0.5f, 0.5f, 0.5f);
    }
    else if (m_Shape == kShapeCapsule)
    {
        m_Center = fitted ? RoundToMillis(bounds.GetCenter()) : Vector3f(0.0f, 0.0f, 0.0f);
        if (fitted)
        {
            const Vector3f e = RoundToMillis(bounds.GetExtent());
            // A capsule has one radius, so the wider horizontal half-extent wins: bounds of (0.3,
            // 1, 0.4) give (0.4, 1, 0.4).
            const float radius = std::max(e.x, e.z);
            m_Extents = Vector3f(radius, e.y, radius);
        }
        else
            m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    }
    else
    {
        ErrorStringObject("Unknown NavMeshObstacle shape", GetInstanceID());
        return;
    }
    m_ChangeFlags |= kChangedShape;
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    // Any value other than the box becomes a capsule, so later code needs to tell only two kinds
    // apart.
    if (m_Shape != kShapeBox)
        m_Shape = kShapeCapsule;
    m_Extents = Vector3f(std::max(m_Extents.x, kObstacleMinimumSize), std::max(m_Extents.y, kObstacleMinimumSize),
                         std::max(m_Extents.z, kObstacleMinimumSize));
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // 0.
    if (!(m_MoveThreshold > 0.0f))
        m_MoveThreshold = 0.0f;
    if (!(m_TimeToStationary > 0.0f))
        m_TimeToStationary = 0.0f;
}

void NavMeshObstacle::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Loaded fields may differ from those the cache was built from, so the next update has to take
    // the shape anew.
    m_ChangeFlags |= kChangedShape;
}

int NavMeshObstacle::GetMessageInterest()
{
    return kVelocityMessageInterest;
}

void NavMeshObstacle::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        m_ManagerSlot = manager->RegisterObstacle(*this);
    m_ChangeFlags |= kChangedShape;
}

void NavMeshObstacle::RemoveFromManager()
{
    // The slot is passed by reference, and the manager uses it to find the record before setting
    // it to -1. Resetting it earlier would leave the record behind with a pointer to this
    // component.
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ManagerSlot != -1)
        manager->UnregisterObstacle(m_ManagerSlot);
    m_ManagerSlot = -1;
}

void NavMeshObstacle::PrepareForDestroy()
{
    if (m_ManagerSlot != -1)
        RemoveFromManager();
    Super::PrepareForDestroy();
}

// Flags add up over several messages until RefreshCache clears them. Nothing is measured here, so
// many small changes in one frame cost one check.
void NavMeshObstacle::OnTransformChanged(int mask)
{
    if ((mask & kChangePosition) != 0)
        m_ChangeFlags |= kChangedPosition;
    if ((mask & kChangeRotation) != 0)
        m_ChangeFlags |= kChangedRotation;
    if ((mask & kChangeScale) != 0)
        m_ChangeFlags |= kChangedScale;
}

Vector3f NavMeshObstacle::GetScaledExtents() const
{
    // The absolute value keeps the extents positive under a mirrored scale. For a capsule of (0.5,
    // 1, 0.5) and a scale of (2, 3, -1), the radius is 0.5 * 2 = 1 and the half-height 3, giving
    // (1, 3, 1).
    const Vector3f s = GetGameObjectPtr() != nullptr ? Abs(GetTransform().GetLossyScale()) : Vector3f(1, 1, 1);
    if (m_Shape == kShapeCapsule)
    {
        const float radius = m_Extents.x * std::max(s.x, s.z);
        return Vector3f(radius, m_Extents.y * s.y, radius);
    }
    return Scale(m_Extents, s);
}

// The axes come from rotation alone and have unit length, so they must be paired with
// GetScaledExtents to give the full size. The obstacle needs a game object here.
void NavMeshObstacle::GetWorldShape(Vector3f& center, Vector3f& axisX, Vector3f& axisY, Vector3f& axisZ) const
{
    const Transform& transform = GetTransform();
    center = transform.TransformPoint(m_Center);
    const Quaternionf rotation = transform.GetRotation();
    axisX = RotateVectorByQuat(rotation, Vector3f(1.0f, 0.0f, 0.0f));
    axisY = RotateVectorByQuat(rotation, Vector3f(0.0f, 1.0f, 0.0f));
    axisZ = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
}

void NavMeshObstacle::GetCarveShape(CarveShape& out) const
{
    out.shape = m_Shape;
    GetWorldShape(out.center, out.axes[0], out.axes[1], out.axes[2]);
    out.extents = GetScaledExtents();
    // The bounds are axis-aligned in the world, so the half size is worked out from the rotated
    // shape; a capsule needs only its Y axis for that.
    const Vector3f half =
        m_Shape == kShapeCapsule ? GetCapsuleWorldExtents(out.extents, out.axes[1]) : GetBoxWorldExtents(out.extents, out.axes);
    out.boundsMin = out.center - half;
    out.boundsMax = out.center + half;
}

// Compares with the pose of the last RefreshCache, not with the last frame. At a threshold of 0.1,
// a shift of 0.08 gives 0.0064 against 0.01 and is no move; another 0.04 the same way makes 0.12,
// or 0.0144, and is one. Slow drift is therefore noticed in the end.
bool NavMeshObstacle::HasMoved(float threshold) const
{
    if (m_ChangeFlags == 0)
        return false;
    // A changed shape counts as movement whatever the threshold, because no distance describes it.
    if ((m_ChangeFlags & kChangedShape) != 0)
        return true;
    const float thresholdSquared = threshold * threshold;
    const Transform& transform = GetTransform();
    if ((m_ChangeFlags & kChangedPosition) != 0 &&
        SqrMagnitude(transform.GetPosition() - m_CachedPosition) > thresholdSquared)
        return true;
    if ((m_ChangeFlags & kChangedRotation) != 0)
    {
        // A turn is weighed by the cached size, so the same angle counts for more on a larger
        // obstacle.
        const float angle = AngularDistance(m_CachedRotation, transform.GetRotation());
        if (angle * angle * m_CachedExtentsSquared * SqrMagnitude(m_CachedScale) > thresholdSquared)
            return true;
    }
    if ((m_ChangeFlags & kChangedScale) != 0 &&
        SqrMagnitude(m_CachedScale - transform.GetLossyScale()) * m_CachedExtentsSquared > thresholdSquared)
        return true;
    return false;
}

void NavMeshObstacle::RefreshCache()
{
    const Transform& transform = GetTransform();
    m_CachedPosition = transform.GetPosition();
    m_CachedRotation = transform.GetRotation();
    m_CachedScale = transform.GetLossyScale();
    m_CachedExtentsSquared = SqrMagnitude(GetScaledExtents());
    // Cleared together with the new snapshot; clearing the flags alone would lose a change that
    // was never measured.
    m_ChangeFlags = 0;
}

void NavMeshObstacle::UpdateMovement(float deltaTime)
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // Must come before the checks below: refreshing clears the flag, which would otherwise make
    // HasMoved true and mark a merely reshaped obstacle as moving.
    if ((m_ChangeFlags & kChangedShape) != 0)
    {
        ++m_Version;
        RefreshCache();
    }
    const float threshold = std::max(m_MoveThreshold, kObstacleMinimumSize);
    // A moving obstacle is held to a tenth of the threshold, so coming to rest is judged more
    // strictly than setting off: 0.1 to start, 0.01 to stay in motion.
    const float stillThreshold = std::max(0.1f * m_MoveThreshold, kObstacleMinimumSize);
    if (m_CarveOnlyStationary)
    {
        if (m_Moving != 0)
        {
            // Each further move restarts the timer but doesn't raise the version, which changes
            // only when motion starts and when it ends.
            if (HasMoved(stillThreshold))
            {
                m_StationaryTimer = 0.0f;
                RefreshCache();
            }
            else
            {
                m_StationaryTimer += deltaTime;
                // With a limit of 0.5 and steps of 0.2, the timer reads 0.2, 0.4 and 0.6, so the
                // third still frame ends the motion.
                if (m_StationaryTimer > m_TimeToStationary)
                {
                    m_Moving = 0;
                    ++m_Version;
                }
            }
        }
        else if (HasMoved(threshold))
        {
            m_Moving = 1;
            m_StationaryTimer = 0.0f;
            ++m_Version;
            RefreshCache();
        }
        return;
    }
    if (HasMoved(threshold))
    {
        ++m_Version;
        RefreshCache();
    }
    // In this mode the obstacle is never reported as moving, and each move past the threshold just
    // raises the version.
    m_Moving = 0;
    m_StationaryTimer = 0.0f;
}

template <class TransferFunction> void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kObstacleVersion);
    transfer.Transfer(m_Shape, "m_Shape");
    transfer.Transfer(m_Extents, "m_Extents");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    // Pads after the two bools so that the next field starts aligned; the order of these calls is
    // part of the stored layout.
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Tested before the next case, since version 1 data would also pass the check for 2. A
        // radius of 0.5 and a height of 2 become half-extents (0.5, 1, 0.5) and a centre at y = 1.
        if (transfer.IsVersionAtMost(1))
        {
            float radius = 0.5f;
            float height = 2.0f;
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(height, "m_Height");
            m_Extents = Vector3f(radius, 0.5f * height, radius);
            m_Center.y = 0.5f * height;
            m_Shape = kShapeCapsule;
            m_CarveOnlyStationary = false;
        }
        else if (transfer.IsVersionAtMost(2))
        {
            Vector3f size(1.0f, 2.0f, 1.0f);
            transfer.Transfer(size, "m_Size");
            // Converts only if the old field was present. A size of (1, 2, 1) makes a box of (0.5,
            // 1, 0.5); for a capsule x and z are taken over unhalved, giving (1, 1, 1) with the
            // centre at y = 1.
            if (transfer.DidReadLastField())
            {
                if (m_Shape == kShapeBox)
                    m_Extents = size * 0.5f;
                else
                {
                    m_Extents = Vector3f(size.x, 0.5f * size.y, size.z);
                    m_Center.y = 0.5f * size.y;
                }
            }
            m_CarveOnlyStationary = false;
        }
    }
}
ORVEX_IMPLEMENT_TRANSFER(NavMeshObstacle)
