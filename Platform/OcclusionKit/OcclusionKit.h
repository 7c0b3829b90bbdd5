#pragma once
// The occlusion kit: precomputed cell-and-portal visibility that the engine's occlusion module
// queries. A blob ("OCK2", little-endian; layout in Internal/OckFormat.h) describes cells (boxes,
// each with its set of potentially visible cells), static objects (a box and the cells it lies in)
// and portals (a user number and the two cells they join).
//
// Visible cells: those reachable from the camera's cell through open portals and inside the camera
// cell's set; a camera in no cell sees every cell. A static object is visible when one of its cells
// is visible and its box meets the frustum; a dynamic box or a light's box when it meets the frustum
// and touches a visible cell or no cell at all; a shadow caster when its box, swept along the
// light's direction to the data bounds, touches a visible cell or no cell.
//
// Loaded data is immutable, so any number of queries run at once, each into its own area. Gate
// states (one bit per portal, set = open) are owned by the caller; a null gate state leaves every
// portal open. Boxes are axis-aligned, given by their corners. Depends on nothing of the engine.

#include <cstddef>
#include <cstdint>

struct OckVec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct OckBox
{
    OckVec3 min;
    OckVec3 max;
};

// A point p is on the kept side when a * p.x + b * p.y + c * p.z + d >= 0.
struct OckPlane
{
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

enum class OckLoadStatus : uint8_t
{
    kLoaded,
    kEmpty,      // no bytes at all
    kDeprecated, // the "OCK1" format, which this kit no longer reads
    kCorrupt,    // cut, damaged or inconsistent
};

class OckData;

// Copies and checks a blob. Returns null (and the reason through `status`) unless the blob is whole
// and consistent; never reads past `size`.
OckData* OckLoadData(const void* bytes, size_t size, OckLoadStatus* status = nullptr);
void OckReleaseData(OckData* data); // null is ignored

// The blob as loaded, for writing it back out.
size_t OckGetDataSize(const OckData& data);
const uint8_t* OckGetDataBytes(const OckData& data);

int OckGetStaticObjectCount(const OckData& data);
// The caller's index stored for static object `object` (the blob does not bound it); -1 when
// `object` is out of range.
int OckGetObjectIndex(const OckData& data, int object);
bool OckGetObjectBox(const OckData& data, int object, OckBox* box);
int OckGetPortalCount(const OckData& data);
// -1 when `portal` is out of range.
int OckGetPortalUserNumber(const OckData& data, int portal);
int OckGetCellCount(const OckData& data);
OckBox OckGetBounds(const OckData& data);

// Gate states: a caller-owned buffer of this many bytes, zeroed = every portal closed. 0 when the
// data has no portals.
size_t OckGetGateStateSize(const OckData& data);
// False (nothing changed) when `portal` is outside the data's portals.
bool OckSetGate(const OckData& data, void* gateState, int portal, bool open);
bool OckIsGateOpen(const OckData& data, const void* gateState, int portal);

// A camera for a query: clip = worldToClip * (x, y, z, 1) with the matrix stored column by column;
// the frustum is -w <= x, y, z <= w. The extra planes narrow it further.
struct OckCamera
{
    float worldToClip[16] = {};
    OckVec3 position;
    const OckPlane* extraPlanes = nullptr;
    int extraPlaneCount = 0;
};

enum class OckQueryStatus : uint8_t
{
    kOk,
    kAreaTooSmall,
    kBadArgument, // a part outside 0 .. partCount - 1, a negative plane count, planes missing
};

// A query's result; it lives inside the caller's area and refers to the data, which must outlive it.
class OckVisibility;

// Bytes a query needs in its area, alignment slack included. Static queries need the object list;
// cell queries (for box and caster tests only) do not.
size_t OckGetStaticQueryAreaSize(const OckData& data, int extraPlaneCount);
size_t OckGetCellQueryAreaSize(const OckData& data, int extraPlaneCount);

// Visible cells and the visible static objects of part `part` of `partCount` (static objects
// part * S / partCount up to (part + 1) * S / partCount). Null when the area is too small or the
// arguments are bad; the status says which.
const OckVisibility* OckQueryStatic(const OckData& data, const OckCamera& camera, const void* gateState,
                                    int part, int partCount, void* area, size_t areaSize,
                                    OckQueryStatus* status = nullptr);
// Visible cells only.
const OckVisibility* OckQueryCells(const OckData& data, const OckCamera& camera, const void* gateState,
                                   void* area, size_t areaSize, OckQueryStatus* status = nullptr);

// Static object numbers (0 .. S - 1) of the query's part, increasing. None for a cell query.
int OckGetVisibleObjectCount(const OckVisibility& visibility);
const int* OckGetVisibleObjects(const OckVisibility& visibility);
// Visible cells, increasing.
int OckGetVisibleCellCount(const OckVisibility& visibility);
const int* OckGetVisibleCells(const OckVisibility& visibility);
bool OckIsCellVisible(const OckVisibility& visibility, int cell);
// The cell the camera stands in, -1 for none.
int OckGetCameraCell(const OckVisibility& visibility);

// A dynamic object's or a light's box.
bool OckIsBoxVisible(const OckVisibility& visibility, const OckBox& box);
// Sets marks[i] to 1 for each box that can cast a shadow into the visible cells along
// `lightDirection` (the way the light travels; zero sweeps nothing), else 0. Returns the number
// marked.
int OckMarkCasters(const OckVisibility& visibility, OckVec3 lightDirection, const OckBox* boxes, int count,
                   uint8_t* marks);
