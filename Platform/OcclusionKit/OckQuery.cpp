// Queries over loaded data. A query touches only the const data, the caller's gate state and its
// own area, so queries into distinct areas run at once.

#include "Platform/OcclusionKit/Internal/OckFormat.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

// Laid out at the start of a query's area; the arrays follow it in the same area.
class OckVisibility
{
public:
    // Borrowed: the data must outlive the result, since later tests read its cells through this
    // pointer.
    const OckData* data = nullptr;
    // Stays -1 when the camera is in no cell; the query then treats each cell as visible.
    int cameraCell = -1;
    // The six frustum planes plus the caller's extra ones.
    int planeCount = 0;
    int objectCount = 0;
    int cellCount = 0;
    OckPlane* planes = nullptr;
    // One bit per cell, for membership tests; `cells` holds the same set as an ascending list.
    uint32_t* cellBits = nullptr;
    int* cells = nullptr;
    // Null for a query that asked for cells only.
    int* objects = nullptr;
};

namespace
{
constexpr size_t kOckAreaAlign = alignof(std::max_align_t);

// With an alignment of 16, 20 becomes 32 and 32 stays 32.
size_t OckRoundUp(size_t value)
{
    return (value + kOckAreaAlign - 1) / kOckAreaAlign * kOckAreaAlign;
}

// Must mirror the take() calls in OckRunQuery, block for block: a block added there and not here
// would run past the area. The leading kOckAreaAlign - 1 bytes pay for moving an unaligned start
// forward. A negative plane count is sized as zero; the query itself refuses it.
size_t OckAreaSize(const OckData& data, int extraPlaneCount, bool withObjects)
{
    const size_t planes = size_t(6 + std::max(extraPlaneCount, 0));
    size_t size = kOckAreaAlign - 1 + OckRoundUp(sizeof(OckVisibility)) +
                  OckRoundUp(planes * sizeof(OckPlane)) + OckRoundUp(size_t(data.rowWords) * 4) +
                  OckRoundUp(size_t(data.cellCount) * sizeof(int));
    if (withObjects)
        size += OckRoundUp(size_t(data.objectCount) * sizeof(int));
    return size;
}

// Outside when the corner farthest along the plane's normal is behind it.
bool OckBoxOutsidePlane(const OckPlane& p, const OckBox& b)
{
    const float x = p.a > 0.0f ? b.max.x : b.min.x;
    const float y = p.b > 0.0f ? b.max.y : b.min.y;
    const float z = p.c > 0.0f ? b.max.z : b.min.z;
    // A box that just touches the plane counts as inside. For the plane x >= 5 (a = 1, d = -5), a
    // box ending at x = 4 gives -1 and is outside, while one ending at 5 gives 0 and stays.
    return p.a * x + p.b * y + p.c * z + p.d < 0.0f;
}

// Conservative: a box is dropped only when it lies wholly behind one plane, so a box near a
// frustum corner can pass without being in view.
bool OckBoxInFrustum(const OckVisibility& v, const OckBox& box)
{
    for (int i = 0; i < v.planeCount; ++i)
        if (OckBoxOutsidePlane(v.planes[i], box))
            return false;
    return true;
}

// Faces count as inside, so a point on a shared face is in both boxes.
bool OckPointInBox(const OckVec3& p, const OckBox& b)
{
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z &&
           p.z <= b.max.z;
}

bool OckBitSet(const uint32_t* bits, uint32_t index)
{
    return (bits[index / 32] >> (index % 32)) & 1u;
}

// Derives the planes from -w <= x, y, z <= w in clip space: the w row plus or minus each axis row,
// pointing inwards. They are not normalised, which is enough because only the sign of the distance
// is used. For an identity matrix the first two are x + 1 >= 0 and 1 - x >= 0.
void OckFrustumPlanes(const float* m, OckPlane* planes)
{
    // Row r of the column-major matrix is (m[r], m[4 + r], m[8 + r], m[12 + r]).
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int side = 0; side < 2; ++side)
        {
            const float s = side == 0 ? 1.0f : -1.0f;
            OckPlane& p = planes[axis * 2 + side];
            p.a = m[3] + s * m[axis];
            p.b = m[7] + s * m[4 + axis];
            p.c = m[11] + s * m[8 + axis];
            p.d = m[15] + s * m[12 + axis];
        }
    }
}

// Runs both kinds of query: checks the arguments, carves the result out of `area`, finds the
// visible cells, then tests this part's share of the objects. The result lives in `area`, so it
// lasts only until the caller reuses or frees that memory. `part` and `partCount` matter only with
// objects.
const OckVisibility* OckRunQuery(const OckData& data, const OckCamera& camera, const void* gateState,
                                 bool withObjects, int part, int partCount, void* area, size_t areaSize,
                                 OckQueryStatus* status)
{
    OckQueryStatus ignored;
    OckQueryStatus& result = status ? *status : ignored;
    if (camera.extraPlaneCount < 0 || (camera.extraPlaneCount > 0 && camera.extraPlanes == nullptr) ||
        (withObjects && (partCount < 1 || part < 0 || part >= partCount)))
    {
        result = OckQueryStatus::kBadArgument;
        return nullptr;
    }
    if (area == nullptr || areaSize < OckAreaSize(data, camera.extraPlaneCount, withObjects))
    {
        result = OckQueryStatus::kAreaTooSmall;
        return nullptr;
    }

    // Moves up to the first aligned address; the slack in OckAreaSize covers the bytes skipped.
    auto cursor = (reinterpret_cast<uintptr_t>(area) + kOckAreaAlign - 1) / kOckAreaAlign * kOckAreaAlign;
    // Hands out consecutive blocks. Rounding each size up keeps the next block aligned too.
    auto take = [&cursor](size_t bytes)
    {
        void* p = reinterpret_cast<void*>(cursor);
        cursor += OckRoundUp(bytes);
        return p;
    };
    auto* v = new (take(sizeof(OckVisibility))) OckVisibility;
    v->data = &data;
    v->planeCount = 6 + camera.extraPlaneCount;
    v->planes = static_cast<OckPlane*>(take(size_t(v->planeCount) * sizeof(OckPlane)));
    v->cellBits = static_cast<uint32_t*>(take(size_t(data.rowWords) * 4));
    v->cells = static_cast<int*>(take(size_t(data.cellCount) * sizeof(int)));
    v->objects = withObjects ? static_cast<int*>(take(size_t(data.objectCount) * sizeof(int))) : nullptr;

    OckFrustumPlanes(camera.worldToClip, v->planes);
    std::copy(camera.extraPlanes, camera.extraPlanes + camera.extraPlaneCount, v->planes + 6);

    // The lowest-numbered cell wins where boxes overlap or share a face.
    for (uint32_t c = 0; c < data.cellCount && v->cameraCell < 0; ++c)
        if (OckPointInBox(camera.position, data.cellBoxes[c]))
            v->cameraCell = int(c);

    // The area arrives with unknown contents, and the bits are only ever set below.
    std::fill(v->cellBits, v->cellBits + data.rowWords, 0u);
    // Outside the cells there is no visible set to consult, so no cell is ruled out and the gates
    // play no part.
    if (v->cameraCell < 0)
    {
        for (uint32_t c = 0; c < data.cellCount; ++c)
        {
            v->cellBits[c / 32] |= 1u << (c % 32);
            v->cells[c] = int(c);
        }
        v->cellCount = int(data.cellCount);
    }
    else
    {
        // Breadth first through open portals; the output list doubles as the queue.
        const uint32_t* set = data.visibleSets.data() + size_t(v->cameraCell) * data.rowWords;
        const auto* gates = static_cast<const uint8_t*>(gateState);
        v->cells[0] = v->cameraCell;
        // Set without asking the visible set, so the camera's own cell is always in the result.
        v->cellBits[v->cameraCell / 32] |= 1u << (v->cameraCell % 32);
        int count = 1;
        for (int head = 0; head < count; ++head)
        {
            const auto cell = uint32_t(v->cells[head]);
            for (uint32_t k = data.cellPortalStart[cell]; k < data.cellPortalStart[cell + 1]; ++k)
            {
                const uint32_t portal = data.cellPortals[k];
                // A clear bit is a closed gate; without a gate state, portals count as open.
                if (gates != nullptr && ((gates[portal / 8] >> (portal % 8)) & 1) == 0)
                    continue;
                const uint32_t a = data.portalCells[portal * 2];
                const uint32_t other = a == cell ? data.portalCells[portal * 2 + 1] : a;
                // A cell must be in the camera cell's visible set as well as reachable. A cell
                // outside the set is not walked through either, so what lies behind it needs
                // another route. The second test stops loops between portals.
                if (!OckBitSet(set, other) || OckBitSet(v->cellBits, other))
                    continue;
                // Marking on insertion lets each cell enter the list once, so it cannot outgrow
                // its cellCount entries.
                v->cellBits[other / 32] |= 1u << (other % 32);
                v->cells[count++] = int(other);
            }
        }
        // The walk order depends on the portals; sorting gives callers ascending numbers, as in
        // the branch above.
        std::sort(v->cells, v->cells + count);
        v->cellCount = count;
    }

    if (withObjects)
    {
        // Neighbouring parts share a boundary, so together they cover each object exactly once: 10
        // objects in 3 parts give 0-3, 3-6 and 6-10, ends excluded. The product is taken in 64
        // bits so that it cannot overflow.
        const auto begin = uint32_t(uint64_t(data.objectCount) * uint32_t(part) / uint32_t(partCount));
        const auto end = uint32_t(uint64_t(data.objectCount) * uint32_t(part + 1) / uint32_t(partCount));
        for (uint32_t i = begin; i < end; ++i)
        {
            bool inVisibleCell = false;
            // One visible cell is enough, so the scan stops at the first.
            for (uint32_t k = data.objectCellStart[i]; k < data.objectCellStart[i + 1] && !inVisibleCell; ++k)
                inVisibleCell = OckBitSet(v->cellBits, data.objectCells[k]);
            if (inVisibleCell && OckBoxInFrustum(*v, data.objectBoxes[i]))
                v->objects[v->objectCount++] = int(i);
        }
    }
    result = OckQueryStatus::kOk;
    return v;
}

// Where the segment from `origin` along `direction` (t in [t0, t1]) meets `box`: clips [t0, t1].
bool OckClipSegment(const OckVec3& origin, const OckVec3& direction, const OckBox& box, float& t0, float& t1)
{
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // Parallel to this pair of faces: the start is either between them for the whole segment
        // or never, and dividing by zero is avoided.
        if (d[axis] == 0.0f)
        {
            if (o[axis] < lo[axis] || o[axis] > hi[axis])
                return false;
            continue;
        }
        float a = (lo[axis] - o[axis]) / d[axis];
        float b = (hi[axis] - o[axis]) / d[axis];
        // A negative direction meets the high face first, so the two distances are swapped into
        // order.
        if (a > b)
            std::swap(a, b);
        // Narrows the caller's range in place, so after a false return t0 and t1 may be partly
        // clipped and should not be used.
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (!(t0 <= t1))
            return false;
    }
    return true;
}

// Growing a box by another box's half size lets a moving box be tested as a moving point, its
// centre.
OckBox OckGrow(const OckBox& box, const OckVec3& by)
{
    return {{box.min.x - by.x, box.min.y - by.y, box.min.z - by.z},
            {box.max.x + by.x, box.max.y + by.y, box.max.z + by.z}};
}
} // namespace

size_t OckGetStaticQueryAreaSize(const OckData& data, int extraPlaneCount)
{
    return OckAreaSize(data, extraPlaneCount, true);
}

size_t OckGetCellQueryAreaSize(const OckData& data, int extraPlaneCount)
{
    return OckAreaSize(data, extraPlaneCount, false);
}

const OckVisibility* OckQueryStatic(const OckData& data, const OckCamera& camera, const void* gateState,
                                    int part, int partCount, void* area, size_t areaSize,
                                    OckQueryStatus* status)
{
    return OckRunQuery(data, camera, gateState, true, part, partCount, area, areaSize, status);
}

// The part arguments are fixed to one whole part. The area can be smaller than for OckQueryStatic,
// as no object list is stored.
const OckVisibility* OckQueryCells(const OckData& data, const OckCamera& camera, const void* gateState,
                                   void* area, size_t areaSize, OckQueryStatus* status)
{
    return OckRunQuery(data, camera, gateState, false, 0, 1, area, areaSize, status);
}

int OckGetVisibleObjectCount(const OckVisibility& visibility)
{
    return visibility.objectCount;
}

// Ascending positions in the data, not the caller's numbers; OckGetObjectIndex translates them.
// Null after OckQueryCells.
const int* OckGetVisibleObjects(const OckVisibility& visibility)
{
    return visibility.objects;
}

int OckGetVisibleCellCount(const OckVisibility& visibility)
{
    return visibility.cellCount;
}

const int* OckGetVisibleCells(const OckVisibility& visibility)
{
    return visibility.cells;
}

bool OckIsCellVisible(const OckVisibility& visibility, int cell)
{
    if (cell < 0 || uint32_t(cell) >= visibility.data->cellCount)
        return false;
    return OckBitSet(visibility.cellBits, uint32_t(cell));
}

int OckGetCameraCell(const OckVisibility& visibility)
{
    return visibility.cameraCell;
}

// For boxes that are not in the data, such as moving objects. The frustum is tested first, then
// the box needs one visible cell among those it touches.
bool OckIsBoxVisible(const OckVisibility& visibility, const OckBox& box)
{
    if (!OckBoxInFrustum(visibility, box))
        return false;
    const OckData& data = *visibility.data;
    bool touchesAny = false;
    for (uint32_t c = 0; c < data.cellCount; ++c)
    {
        if (!ock::BoxesTouch(box, data.cellBoxes[c]))
            continue;
        if (OckBitSet(visibility.cellBits, c))
            return true;
        touchesAny = true;
    }
    // Space outside every cell is not decided by the data.
    return !touchesAny;
}

// Sweeps each box along the light direction and marks it with 1 if its path touches a visible
// cell, else 0; returns the number marked. The frustum is not consulted, since a caster out of
// view can still throw a shadow into it. `marks` needs `count` entries, which are left untouched
// when the arguments are refused.
int OckMarkCasters(const OckVisibility& visibility, OckVec3 lightDirection, const OckBox* boxes, int count,
                   uint8_t* marks)
{
    if (boxes == nullptr || marks == nullptr || count <= 0)
        return 0;
    const OckData& data = *visibility.data;
    const bool noDirection =
        !(std::isfinite(lightDirection.x) && std::isfinite(lightDirection.y) &&
          std::isfinite(lightDirection.z)) ||
        (lightDirection.x == 0.0f && lightDirection.y == 0.0f && lightDirection.z == 0.0f);
    // With a zero direction the sweep shrinks to the box where it stands.
    const OckVec3 direction = noDirection ? OckVec3{} : lightDirection;
    int marked = 0;
    for (int i = 0; i < count; ++i)
    {
        const OckBox& box = boxes[i];
        const OckVec3 half = {(box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f,
                              (box.max.z - box.min.z) * 0.5f};
        const OckVec3 centre = {box.min.x + half.x, box.min.y + half.y, box.min.z + half.z};
        // The sweep ends where the whole box has left the data bounds.
        float sweepEnd = 0.0f;
        float enter = 0.0f, leave = INFINITY;
        // Take a box of half size 1 centred at x = 0, moving along +x, with bounds ending at x =
        // 20: the grown bounds end at 21, so sweepEnd is 21.
        if (!noDirection && OckClipSegment(centre, direction, OckGrow(data.bounds, half), enter, leave) &&
            std::isfinite(leave))
            sweepEnd = leave;
        bool touchesAny = false;
        bool casts = false;
        for (uint32_t c = 0; c < data.cellCount && !casts; ++c)
        {
            // Reset for each cell because the clip narrows them. In the example above, a cell from
            // x = 10 to 12 grows to 9 to 13 and is met for t from 9 to 13.
            float t0 = 0.0f, t1 = sweepEnd;
            if (!OckClipSegment(centre, direction, OckGrow(data.cellBoxes[c], half), t0, t1))
                continue;
            touchesAny = true;
            casts = OckBitSet(visibility.cellBits, c);
        }
        // A shadow that falls outside every cell lands where the data decides nothing.
        casts = casts || !touchesAny;
        marks[i] = casts ? 1 : 0;
        marked += casts ? 1 : 0;
    }
    return marked;
}
