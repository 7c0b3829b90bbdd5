#include "Runtime/NavigationMesh/NavMeshAreas.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(NavMeshAreas)

namespace
{
// The object model cannot see this class: this module provides the class table's line 126.
const bool s_NavMeshAreasProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(NavMeshAreas));
    return true;
}();
} // namespace

template <class TransferFunction> void NavMeshAreaData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(cost, "cost");
}
INSTANTIATE_TEMPLATE_TRANSFER(NavMeshAreaData)

NavMeshAreas::NavMeshAreas(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

NavMeshAreas::~NavMeshAreas() = default;

void NavMeshAreas::Reset()
{
    Super::Reset();
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    for (int i = 0; i < kAreaCount; ++i)
        m_Areas[i].cost = i == 2 ? 2.0f : 1.0f;
}

template <class TransferFunction> void NavMeshAreas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::vector<NavMeshAreaData> areas(m_Areas, m_Areas + kAreaCount);
    transfer.Transfer(areas, "areas");
    if (transfer.IsReading())
    {
        // A stored list of another length: what it holds of the first 32; missing areas stay.
        const size_t count = areas.size() < size_t(kAreaCount) ? areas.size() : size_t(kAreaCount);
        for (size_t i = 0; i < count; ++i)
            m_Areas[i] = areas[i];
    }
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
}
ORVEX_IMPLEMENT_TRANSFER(NavMeshAreas)

float NavMeshAreas::GetAreaCost(int index) const
{
    if (index < 0 || index >= kAreaCount)
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

NavMeshAreas* GetNavMeshAreasPtr()
{
    // A placeholder of class ID 126 may stand in the slot in programs without this class's line.
    return dynamic_cast<NavMeshAreas*>(ManagerPtrByIndex(kManagerIndexNavMeshAreas));
}
