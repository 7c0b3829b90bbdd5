#pragma once
// PathCorridor: what one crowd agent follows, its position, its target and the polygons from the
// one under the position to the one of the target. Moves inside the corridor, gives the next
// corners, takes shortcuts and crosses off-mesh connections; remembers the mesh's change stamp so
// that a path planned before connections changed reads as stale.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"

#include <cstdint>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

class PathCorridor
{
public:
    static constexpr uint8_t kValid = 1;
    static constexpr uint8_t kPartial = 2;

    PathCorridor() = default;
    ~PathCorridor();
    PathCorridor(const PathCorridor&) = delete;
    PathCorridor& operator=(const PathCorridor&) = delete;

    // capacity is also the granule the path grows by. False when the buffer cannot be had.
    bool init(const dtNavMesh* mesh, int capacity);
    // Gives the path buffer back; init makes the corridor usable again.
    void release();
    // ref 0 leaves the corridor invalid and the position as it was.
    void reset(NavPolyRef ref, const float* pos);
    void invalidatePath();
    void snapToTarget();
    // The stamp is left to the caller (setStale).
    void setCorridor(const float* target, const dtNavMeshQuery* query, const NavPolyRef* path, int length,
                     bool partial);

    // Corners to steer to, cut after the first off-mesh connection; flags required, refs optional.
    NavStatus findCorners(float* cornerVerts, uint8_t* cornerFlags, NavPolyRef* cornerRefs, int* count, int capacity,
                          const dtNavMeshQuery* query) const;
    void optimizePathVisibility(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // Uses the query's sliced search. True when the path changed.
    bool optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool moveOverOffMeshConnection(NavPolyRef connection, float* startPos, float* endPos, const dtNavMeshQuery* query);
    void movePosition(const float* newPos, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool setTargetOnLastPoly(NavPolyRef ref, const float* pos);

    bool isPathStale() const;
    void setValid(bool valid);
    // Stale: stamp 0. Fresh: the mesh's current stamp.
    void setStale(bool stale);

    const float* getPos() const { return m_Pos; }
    const float* getTarget() const { return m_Target; }
    const NavPolyRef* getPath() const { return m_Path; }
    int getPathCount() const { return m_PathCount; }
    int getCapacity() const { return m_Capacity; }
    NavPolyRef getFirstPoly() const { return m_PathCount > 0 ? m_Path[0] : 0; }
    NavPolyRef getLastPoly() const { return m_PathCount > 0 ? m_Path[m_PathCount - 1] : 0; }
    bool isValid() const { return (m_State & kValid) != 0; }
    bool isPathPartial() const { return (m_State & kPartial) != 0; }
    int32_t getMeshStamp() const { return m_MeshStamp; }

private:
    bool grow(int length);

    float m_Pos[3] = {0, 0, 0};
    float m_Target[3] = {0, 0, 0};
    const dtNavMesh* m_Mesh = nullptr;
    NavPolyRef* m_Path = nullptr;
    int32_t m_PathCount = 0;
    int32_t m_Capacity = 0;
    int32_t m_Granule = 0;
    uint8_t m_State = 0;
    int32_t m_MeshStamp = 0;
};

// Puts the polygons a surface move visited (start first) in front of the path, from the furthest
// polygon both share. The new length.
int PathCorridorMergeStartMoved(NavPolyRef* path, int length, int capacity, const NavPolyRef* visited, int count);
// Replaces the start of the path by a shortcut (start first) up to the furthest shared polygon.
int PathCorridorMergeShortcut(NavPolyRef* path, int length, int capacity, const NavPolyRef* visited, int count);
