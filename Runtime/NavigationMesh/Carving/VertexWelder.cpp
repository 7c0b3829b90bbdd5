/*
 * Appends points to a shared vertex array and chains their indices by grid cell, so a near vertex
 * is found without a full scan. m_Next runs parallel to the array, so once the welder exists,
 * vertices must be added through it.
 */
#include "Runtime/NavigationMesh/Carving/VertexWelder.h"

VertexWelder::VertexWelder(dynamic_array<Vector3f>& vertices, float weldDistance, int bucketCount)
    : m_WeldDistance(weldDistance), m_CellSize(10.0f * weldDistance), m_Vertices(&vertices)
{
    m_Buckets.resize_initialized(size_t(bucketCount), -1);
    // Vertices already in the array (baked ones) are not indexed: their next links start at -1.
    m_Next.resize_initialized(vertices.size(), -1);
}

uint32_t VertexWelder::BucketOf(int x, int y, int z) const
{
    // Unsigned arithmetic wraps, so negative cells hash too; the mask needs a power of two.
    const uint32_t hash = uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u + uint32_t(z) * 0xCB1AB31Fu;
    return hash & uint32_t(m_Buckets.size() - 1);
}

void VertexWelder::Reserve(size_t count)
{
    m_Vertices->reserve(count);
    m_Next.reserve(count);
}

int VertexWelder::WeldVertex(const Vector3f& p)
{
    const float d = m_WeldDistance;
    const float dSquared = d * d;
    // The search box is a fifth of a cell wide, so it meets at most two cells per axis.
    const int x0 = CellOf(p.x - d), x1 = CellOf(p.x + d);
    const int y0 = CellOf(p.y - d), y1 = CellOf(p.y + d);
    const int z0 = CellOf(p.z - d), z1 = CellOf(p.z + d);
    const dynamic_array<Vector3f>& vertices = *m_Vertices;
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int i = m_Buckets[BucketOf(x, y, z)]; i != -1; i = m_Next[size_t(i)])
                    if (SqrMagnitude(p - vertices[size_t(i)]) < dSquared)
                        return i;
    return InsertVertex(p);
}

int VertexWelder::InsertVertex(const Vector3f& p)
{
    const int index = int(m_Vertices->size());
    m_Vertices->push_back(p);
    int32_t& head = m_Buckets[BucketOf(CellOf(p.x), CellOf(p.y), CellOf(p.z))];
    m_Next.push_back(head);
    head = index;
    return index;
}
