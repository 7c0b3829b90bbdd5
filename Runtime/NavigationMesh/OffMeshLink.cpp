/*
 * Keeps at most one off-mesh connection in step with two transforms and the component's settings.
 * Entering the manager takes a slot and only marks a refresh; a later AutoUpdate then drops any
 * old connection and adds one from the current positions. Slot and connection are held separately,
 * with -1 and 0 for none, and leaving the manager gives up both. The ends and radius read back
 * from the mesh become the base for the next movement test.
 */
#include "Runtime/NavigationMesh/OffMeshLink.h"

#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"

#include <limits>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(OffMeshLink)

namespace
{
constexpr int kLinkVersion = 3;
constexpr unsigned int kNotWalkableArea = 1;

Vector3f Infinite()
{
    const float inf = std::numeric_limits<float>::infinity();
    return Vector3f(inf, inf, inf);
}
} // namespace

OffMeshLink::OffMeshLink(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_CachedEnd(Infinite()), m_CachedStart(Infinite())
{
}

OffMeshLink::~OffMeshLink() = default;

void OffMeshLink::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    Refresh();
}

void OffMeshLink::AddToManager()
{
    if (m_ManagerSlot != -1)
        return;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        m_ManagerSlot = manager->RegisterOffMeshLink(*this);
    m_RefreshPending = true;
}

void OffMeshLink::RemoveFromManager()
{
    // The connection goes first, then the slot. The slot is cleared even without a manager, so
    // that a later AddToManager can register again.
    UnregisterConnection();
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ManagerSlot != -1)
        manager->UnregisterOffMeshLink(m_ManagerSlot);
    m_ManagerSlot = -1;
}

void OffMeshLink::PrepareForDestroy()
{
    if (m_ManagerSlot != -1 || m_ConnectionRef != 0)
        RemoveFromManager();
    Super::PrepareForDestroy();
}

void OffMeshLink::UnregisterConnection()
{
    if (m_ConnectionRef == 0)
        return;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->RemoveOffMeshConnection(m_ConnectionRef);
    m_ConnectionRef = 0;
}

void OffMeshLink::OnMeshCleared()
{
    UnregisterConnection();
    // Without this a standing link would never be tried again while playing.
    m_RefreshPending = true;
}

void OffMeshLink::Refresh()
{
    // Leaves the pending flag as it is while inactive or disabled, so a request is still there
    // when the link comes back.
    if (!IsActive() || !GetEnabled())
        return;
    // RegisterConnection overwrites the reference, so an old connection must be removed first or
    // nothing here could remove it later.
    UnregisterConnection();
    RegisterConnection();
    m_RefreshPending = false;
}

void OffMeshLink::RegisterConnection()
{
    const Transform* start = DereferenceAs<Transform>(m_Start.GetInstanceID());
    const Transform* end = DereferenceAs<Transform>(m_End.GetInstanceID());
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (start == nullptr || end == nullptr || m_AreaIndex == kNotWalkableArea || manager == nullptr)
        return;
    const Vector3f a = start->GetPosition();
    const Vector3f b = end->GetPosition();
    const float startPoint[3] = {a.x, a.y, a.z};
    const float endPoint[3] = {b.x, b.y, b.z};
    m_ConnectionRef = manager->AddOffMeshConnection(startPoint, endPoint, uint32_t(GetInstanceID()),
                                                    uint8_t(m_BiDirectional ? 1 : 0), int(m_AreaIndex & 0xff));
    // A refused connection still caches the tried ends: with auto-update on, the next try waits
    // until an end moves beyond the tolerance instead of running on each call.
    if (m_ConnectionRef == 0)
    {
        m_CachedStart = a;
        m_CachedEnd = b;
        return;
    }
    manager->SetOffMeshConnectionCostModifier(m_ConnectionRef, m_CostOverride);
    manager->SetOffMeshConnectionActive(m_ConnectionRef, m_Activated);
    float stored[3][3];
    float radius = m_MovementTolerance;
    if (manager->GetOffMeshConnectionInfo(m_ConnectionRef, stored[0], stored[1], &radius))
    {
        m_CachedStart = Vector3f(stored[0][0], stored[0][1], stored[0][2]);
        m_CachedEnd = Vector3f(stored[1][0], stored[1][1], stored[1][2]);
        m_MovementTolerance = radius;
    }
}

void OffMeshLink::AutoUpdate()
{
    if (m_RefreshPending || (m_AutoUpdatePositions && HaveEndPointsMoved()))
        Refresh();
}

bool OffMeshLink::HaveEndPointsMoved() const
{
    const Transform* start = DereferenceAs<Transform>(m_Start.GetInstanceID());
    const Transform* end = DereferenceAs<Transform>(m_End.GetInstanceID());
    if (start == nullptr || end == nullptr)
        return false;
    // Comparing squares saves the root: with tolerance 0.5 the limit is 0.25, so an end moved by
    // 0.4 (0.16) counts as still and one moved by 0.6 (0.36) as moved.
    const float toleranceSquared = m_MovementTolerance * m_MovementTolerance;
    // Written as "not at most" so that the cached infinities count as moved.
    return !(SqrMagnitude(start->GetPosition() - m_CachedStart) <= toleranceSquared) ||
           !(SqrMagnitude(end->GetPosition() - m_CachedEnd) <= toleranceSquared);
}

template <class TransferFunction> void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kLinkVersion);
    transfer.Transfer(m_AreaIndex, "m_AreaIndex");
    // Data of version 2 or older holds the area under another name. It is read after the current
    // name, so for such data the old field's value is the one that stays.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionAtMost(2))
            transfer.Transfer(m_AreaIndex, "m_NavMeshLayer");
    }
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(OffMeshLink)
