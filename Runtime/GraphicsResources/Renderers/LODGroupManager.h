#pragma once
// One compact entry per registered LOD group: the reference point, the camera distance at which
// each LOD stops, the fade values and the distance beyond which the group is culled. Once per
// camera ComputeLODMasks picks every group's LOD mask and fade; while drawing, ComputeLODFade turns
// a group's result into one renderer's LOD fade value. One global manager serves the LODGroup
// components; the terrain makes further ones for its trees. Main thread only.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class LODGroup;

constexpr int kMaximumLODLevels = 8;

struct LODGroupEntry
{
    Vector3f worldReferencePoint;
    // Square of the largest LOD distance; beyond it the group is culled.
    float maxDistanceSqr;
    int32_t lodCount;
    // World size / screen-relative height of each LOD.
    float lodDistances[kMaximumLODLevels];
    // 0 no fade; -1 fade by position in the band; > 0 the cross-fade distance.
    float lodFadeValues[kMaximumLODLevels];
    LODGroup* lodGroup;
    // Not 0: the selection answers this mask with fade 0.
    int32_t forcedLODMask;
};

// What the camera loop hands over per camera.
struct LODCameraRecord
{
    uint8_t orthographic = 0;
    Vector3f position;
    float fieldOfView = 60.0f; // degrees
    float orthoSize = 5.0f;
};

class LODGroupManager
{
public:
    explicit LODGroupManager(MemLabelIdentifier label);
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // The new entry's index (entry 0 is the never-evaluated placeholder, so at least 1).
    int AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // Recomputes the whole entry from the group's LODs.
    void UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // Moves the last entry into the hole and tells its group the new index.
    void RemoveLODGroup(int index);
    void Reserve(size_t count);
    // Keeps only entry 0.
    void Clear();

    // masks and fades hold one element per entry (GetEntryCount); masks[0] is left to the caller.
    void ComputeLODMasks(const LODCameraRecord& camera, uint8_t* masks, float* fades) const;
    // Positive: a cross-fade factor; negative: a single-LOD fade factor; 0: no fade.
    static float ComputeLODFade(int groupIndex, uint32_t rendererLODMask, const uint8_t* masks, const float* fades);

    size_t GetEntryCount() const { return m_Entries.size(); }
    LODGroupEntry& GetEntry(size_t index) { return m_Entries[index]; }
    const LODGroupEntry& GetEntry(size_t index) const { return m_Entries[index]; }
    int32_t GetID() const { return m_ID; }

    // QualitySettings writes these when it applies a level.
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;

private:
    int32_t m_ID;
    dynamic_array<LODGroupEntry> m_Entries;
};

// The global manager; GetLODGroupManagerPtr is null before start-up and after shutdown.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();
// How many per-manager result slots a camera prepares: the size of the manager ID list.
size_t GetLODGroupManagerCount();
// The static-initialiser pair that creates and destroys the global manager.
void InitializeLODGroupManager();
void CleanupLODGroupManager();
