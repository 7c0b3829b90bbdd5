#pragma once
// Welds points into a vertex array through a hashed grid: cells of 10 weld distances (truncated
// toward zero), 2048 or 64 buckets, chains newest first. Navigation's own rules.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class VertexWelder
{
public:
    // bucketCount: a power of two (2048 or 64).
    VertexWelder(dynamic_array<Vector3f>& vertices, float weldDistance, int bucketCount);

    // The index of a stored vertex closer than the weld distance, else of p appended.
    int WeldVertex(const Vector3f& p);
    // Appends p without searching.
    int InsertVertex(const Vector3f& p);
    void Reserve(size_t count);

private:
    uint32_t BucketOf(int x, int y, int z) const;
    int CellOf(float coordinate) const { return int(coordinate / m_CellSize); }

    float m_WeldDistance;
    float m_CellSize;
    dynamic_array<Vector3f>* m_Vertices;
    dynamic_array<int32_t> m_Next;
    dynamic_array<int32_t> m_Buckets;
};
