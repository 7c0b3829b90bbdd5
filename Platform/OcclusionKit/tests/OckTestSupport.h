#pragma once
// Fixtures of the occlusion kit's tests: blobs written by the kit's writer and cameras looking
// along +z.

#include "Platform/OcclusionKit/OckWriter.h"

#include <cstdint>
#include <vector>

OckBox OckTestBox(float x0, float y0, float z0, float x1, float y1, float z1);

// Two rooms along z joined by portal 0 (user number 2 = object count + 0): cell 0 spans z -10 .. 0,
// cell 1 z 0 .. 20, both x and y -10 .. 10. Object 0 (index 0) stands in cell 0 at z -5, object 1
// (index 1) in cell 1 at z 10.
OckSource OckTwoCellSource();
std::vector<uint8_t> OckWriteOrFail(const OckSource& source);

// A perspective camera at `position` looking along +z (90 degrees, far plane 100).
OckCamera OckCameraLookingForward(OckVec3 position);

// Loaded data with a gate state (every portal open) and an area for static queries; releases the data.
class OckTestData
{
public:
    explicit OckTestData(const OckSource& source);
    ~OckTestData();
    OckTestData(const OckTestData&) = delete;
    OckTestData& operator=(const OckTestData&) = delete;

    // The static objects that the camera sees (all parts of one query).
    std::vector<int> VisibleObjects(const OckCamera& camera, int partCount = 1);
    const OckVisibility& Cells(const OckCamera& camera);

    OckData* data = nullptr;
    std::vector<uint8_t> gates;
    std::vector<unsigned char> area;
};
