#pragma once
// The LOD selection set of one tree renderer's LOD-group trees: one entry per tree instance (entry
// 0 reserved) with the prototype's levels, the instance's position and its scaled size, under an
// LOD manager ID of its own. The terrain manager hands it to camera culling, which evaluates it
// as it evaluates the LOD group manager; the tree nodes name its ID and their entry. Main thread.

#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"

#include <cstddef>
#include <cstdint>

class LODGroup;

class TreeLODDataSet
{
public:
    TreeLODDataSet();
    TreeLODDataSet(const TreeLODDataSet&) = delete;
    TreeLODDataSet& operator=(const TreeLODDataSet&) = delete;

    // Drops every entry but the reserved one and makes room for count more.
    void Reset(size_t count);
    // The entry's index (at least 1).
    int AddEntry(LODGroup& group, const Vector3f& position, float worldSize);
    // The global LOD bias and maximum LOD level.
    void CopySettings(const LODGroupManager& global);

    int32_t GetID() const { return m_Manager.GetID(); }
    size_t GetEntryCount() const { return m_Manager.GetEntryCount(); }
    float GetLODBias() const { return m_Manager.m_LODBias; }
    int32_t GetMaximumLODLevel() const { return m_Manager.m_MaximumLODLevel; }
    LODGroupManager& GetManager() { return m_Manager; }
    const LODGroupManager& GetManager() const { return m_Manager; }

private:
    LODGroupManager m_Manager;
};
