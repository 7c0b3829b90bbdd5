/*
 * Wraps an LOD group manager of its own, filling it with one entry per added tree and copying the
 * global LOD settings into it.
 */
#include "Runtime/TerrainSystem/TreeLODDataSet.h"

#include "Runtime/GraphicsResources/Renderers/LODGroup.h"

TreeLODDataSet::TreeLODDataSet() : m_Manager(kMemTerrain) {}

void TreeLODDataSet::Reset(size_t count)
{
    m_Manager.Clear();
    // One more for the reserved entry 0.
    m_Manager.Reserve(count + 1);
}

int TreeLODDataSet::AddEntry(LODGroup& group, const Vector3f& position, float worldSize)
{
    return m_Manager.AddLODGroup(group, position, worldSize);
}

void TreeLODDataSet::CopySettings(const LODGroupManager& global)
{
    m_Manager.m_LODBias = global.m_LODBias;
    m_Manager.m_MaximumLODLevel = global.m_MaximumLODLevel;
}
