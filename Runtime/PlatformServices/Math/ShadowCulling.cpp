#include "Runtime/PlatformServices/Math/ShadowCulling.h"

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Frustum.h"
#include "Runtime/PlatformServices/Math/Plane.h"

namespace
{
constexpr int kMaxVertices = 256;
constexpr int kMaxFaces = 128;

// Faces one after the other, with their vertex counts.
struct FaceList
{
    Vector3f vertices[kMaxVertices];
    uint8_t counts[kMaxFaces];
    int vertexCount = 0;
    int faceCount = 0;
};

constexpr uint8_t kSliceQuads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                       {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

// Narrows [tMin, tMax] by one slab of p + t * dir; false when the interval becomes empty or a
// parallel ray lies outside the slab.
bool ClipSlab(float p, float dir, float min, float max, float& tMin, float& tMax)
{
    if (Abs(dir) <= 1e-10f)
        return !(p < min || p > max);
    float tEnter = (min - p) / dir;
    float tExit = (max - p) / dir;
    if (tEnter > tExit)
    {
        const float t = tEnter;
        tEnter = tExit;
        tExit = t;
    }
    if (tEnter > tMin)
        tMin = tEnter;
    if (tExit < tMax)
        tMax = tExit;
    return !(tMin > tMax);
}
} // namespace

void ShadowCasterPoints(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& sceneBounds,
                        dynamic_array<Vector3f>& outPoints)
{
    // Two alternating face lists and the crossings of one plane: about 8 KB, kept off the heap.
    FaceList lists[2];
    Vector3f crossings[kMaxVertices];

    FaceList* current = &lists[0];
    FaceList* next = &lists[1];
    for (const auto& quad : kSliceQuads)
    {
        for (uint8_t index : quad)
            current->vertices[current->vertexCount++] = corners[index];
        current->counts[current->faceCount++] = 4;
    }

    const Vector3f& bMin = sceneBounds.m_Min;
    const Vector3f& bMax = sceneBounds.m_Max;
    const Plane planes[6] = {Plane(0, 1, 0, -bMin.y), Plane(0, -1, 0, bMax.y), Plane(1, 0, 0, -bMin.x),
                             Plane(-1, 0, 0, bMax.x), Plane(0, 0, 1, -bMin.z), Plane(0, 0, -1, bMax.z)};
    for (int p = 0; p < 6; ++p)
    {
        next->vertexCount = 0;
        next->faceCount = 0;
        uint8_t crossingCount = 0;
        const Vector3f* face = current->vertices;
        for (int f = 0; f < current->faceCount; ++f)
        {
            const int n = current->counts[f];
            // A face clips to at most 2n vertices with at most n crossings; the fixed buffers
            // (far beyond what a clipped box-and-frustum makes) must hold them and the cap.
            if (next->vertexCount + 2 * n > kMaxVertices || next->faceCount + 2 > kMaxFaces ||
                crossingCount + n > 255)
                break;
            uint8_t count = 0;
            if (ClipPolygonByPlane(n, face, planes[p], count, next->vertices + next->vertexCount, crossingCount,
                                   crossings))
            {
                next->vertexCount += count;
                next->counts[next->faceCount++] = count;
            }
            face += n;
        }
        // The crossings close the cut as one more face; the last plane needs no cap.
        if (p < 5 && crossingCount > 0 && next->vertexCount + crossingCount <= kMaxVertices)
        {
            for (int i = 0; i < crossingCount; ++i)
                next->vertices[next->vertexCount++] = crossings[i];
            next->counts[next->faceCount++] = crossingCount;
        }
        FaceList* swap = current;
        current = next;
        next = swap;
    }

    if (current->faceCount == 0)
        return;

    const Vector3f dir = -lightDirection;
    outPoints.reserve(outPoints.size() + size_t(2 * current->vertexCount));
    for (int i = 0; i < current->vertexCount; ++i)
    {
        const Vector3f& p = current->vertices[i];
        outPoints.push_back(p);
        float tMin = 0.0f;
        float tMax = 1e30f;
        if (ClipSlab(p.z, dir.z, bMin.z, bMax.z, tMin, tMax) && ClipSlab(p.y, dir.y, bMin.y, bMax.y, tMin, tMax) &&
            ClipSlab(p.x, dir.x, bMin.x, bMax.x, tMin, tMax))
            outPoints.push_back(p + dir * tMax);
    }
}
