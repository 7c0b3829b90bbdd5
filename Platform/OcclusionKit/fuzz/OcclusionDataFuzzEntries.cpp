/*
 * Feeds arbitrary bytes to the blob loader and, when a blob loads, drives the accessors, gates and
 * queries over it. Broken expectations end in a trap, which a fuzzer sees as a crash, while a
 * refused blob is a normal outcome. The first input byte steers the run and the rest is the blob.
 * The walk asks for static results in three parts and then for cells alone, reusing one area, so
 * each result is read before the next query overwrites it.
 */
#include "Platform/OcclusionKit/fuzz/OcclusionDataFuzzEntries.h"

#include "Platform/OcclusionKit/Internal/OckFormat.h"
#include "Platform/OcclusionKit/OcclusionKit.h"

#include <vector>

namespace
{
// Traps rather than using assert, so the check also works in builds that define NDEBUG.
void FuzzOckCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Strictly increasing within [0, limit) also proves that there are no duplicates. A count of 0
// passes without reading `values`.
void FuzzOckCheckIncreasing(const int* values, int count, int limit)
{
    for (int i = 0; i < count; ++i)
        FuzzOckCheck(values[i] >= 0 && values[i] < limit && (i == 0 || values[i - 1] < values[i]));
}

void FuzzOckWalk(const OckData& data)
{
    const int objects = OckGetStaticObjectCount(data);
    const int cells = OckGetCellCount(data);
    const int portals = OckGetPortalCount(data);
    // The count itself is the first number out of range, so both lookups must give -1.
    FuzzOckCheck(OckGetObjectIndex(data, objects) == -1 && OckGetPortalUserNumber(data, portals) == -1);
    std::vector<OckBox> boxes;
    for (int i = 0; i < objects; ++i)
    {
        OckBox box;
        FuzzOckCheck(OckGetObjectIndex(data, i) >= 0 && OckGetObjectBox(data, i, &box));
        boxes.push_back(box);
    }
    std::vector<uint8_t> gates(OckGetGateStateSize(data), 0);
    for (int p = 0; p < portals; ++p)
    {
        FuzzOckCheck(OckGetPortalUserNumber(data, p) >= 0);
        // Opens the even portals and closes the odd ones, then reads each back, so the queries
        // below meet both kinds.
        FuzzOckCheck(OckSetGate(data, gates.data(), p, p % 2 == 0) &&
                     OckIsGateOpen(data, gates.data(), p) == (p % 2 == 0));
    }
    FuzzOckCheck(!OckSetGate(data, gates.data(), portals, true));

    const OckBox bounds = OckGetBounds(data);
    const OckVec3 centre = {(bounds.min.x + bounds.max.x) * 0.5f, (bounds.min.y + bounds.max.y) * 0.5f,
                            (bounds.min.z + bounds.max.z) * 0.5f};
    // Keeps the half space y >= centre.y, which cuts through the middle of the bounds.
    const OckPlane extra = {0.0f, 1.0f, 0.0f, -centre.y};
    // One byte more than the query needs, so that it can also be started at an odd offset.
    std::vector<unsigned char> area(OckGetStaticQueryAreaSize(data, 1) + 1);
    // The middle, a corner lying exactly on the faces, and a point one unit past the largest x.
    for (const OckVec3& position : {centre, bounds.min, OckVec3{bounds.max.x + 1.0f, centre.y, centre.z}})
    {
        OckCamera camera;
        for (int i = 0; i < 4; ++i)
            camera.worldToClip[i * 5] = 0.01f;
        // The loop has just written 0.01 to entries 0, 5, 10 and 15, so this must come after it.
        camera.worldToClip[15] = 1.0f;
        camera.position = position;
        camera.extraPlanes = &extra;
        camera.extraPlaneCount = 1;
        int seen = 0;
        for (int part = 0; part < 3; ++part)
        {
            // An area that does not start aligned.
            const OckVisibility* v = OckQueryStatic(data, camera, portals ? gates.data() : nullptr, part, 3,
                                                    area.data() + 1, area.size() - 1);
            FuzzOckCheck(v != nullptr);
            FuzzOckCheckIncreasing(OckGetVisibleObjects(*v), OckGetVisibleObjectCount(*v), objects);
            FuzzOckCheckIncreasing(OckGetVisibleCells(*v), OckGetVisibleCellCount(*v), cells);
            seen += OckGetVisibleObjectCount(*v);
        }
        // The parts cover separate ranges of objects, so their counts cannot add up to more than
        // the total.
        FuzzOckCheck(seen <= objects);
        // Overwrites the last static result in the same area; the data has not changed, so the
        // cell query must succeed too.
        const OckVisibility* v = OckQueryCells(data, camera, gates.data(), area.data(), area.size());
        FuzzOckCheck(v != nullptr && OckGetVisibleObjectCount(*v) == 0);
        // The answer depends on the input, so it is not checked; the calls are made for the reads
        // they perform.
        for (const OckBox& box : boxes)
            OckIsBoxVisible(*v, box);
        std::vector<uint8_t> marks(boxes.size());
        const int marked =
            OckMarkCasters(*v, OckVec3{0.3f, -1.0f, 0.2f}, boxes.data(), int(boxes.size()), marks.data());
        FuzzOckCheck(marked >= 0 && marked <= objects);
    }
}
} // namespace

int FuzzOcclusionDataOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> blob(data + 1, data + size);
    // An odd first byte asks for the checksum to be filled in, so that changed bytes can get past
    // that test and reach the decoding behind it. With an even one the blob goes in as it is. The
    // size test keeps the write inside the blob.
    if ((data[0] & 1) && blob.size() >= ock::kHeaderSize)
    {
        const uint32_t crc = ock::BlobChecksum(blob.data(), blob.size());
        for (int i = 0; i < 4; ++i)
            blob[ock::kChecksumOffset + size_t(i)] = uint8_t(crc >> (8 * i));
    }
    OckLoadStatus status;
    OckData* loaded = OckLoadData(blob.data(), blob.size(), &status);
    // The status and the pointer must agree, whichever way the load went.
    FuzzOckCheck((loaded != nullptr) == (status == OckLoadStatus::kLoaded));
    if (loaded != nullptr)
    {
        FuzzOckCheck(OckGetDataSize(*loaded) == blob.size());
        FuzzOckWalk(*loaded);
    }
    // Reached with null when the blob was refused, which OckReleaseData accepts.
    OckReleaseData(loaded);
    return 0;
}
