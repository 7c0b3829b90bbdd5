/*
 * Builds the small scenes, cameras and loaded data that the occlusion tests share. A source goes
 * through the kit's writer and loader in the OckTestData constructor, which then opens every
 * portal. Its query methods reuse one area, so take what you need from a result before the next
 * query. A failed load leaves the data null, and tests assert on that before going on.
 */
#include "Platform/OcclusionKit/tests/OckTestSupport.h"

#include <gtest/gtest.h>

#include <string>

OckBox OckTestBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return {{x0, y0, z0}, {x1, y1, z1}};
}

OckSource OckTwoCellSource()
{
    // The rooms share the wall at z = 0. Blob tests rely on byte offsets into this exact layout,
    // so adding to it shifts them.
    OckSource source;
    source.cells.resize(2);
    source.cells[0].box = OckTestBox(-10, -10, -10, 10, 10, 0);
    source.cells[1].box = OckTestBox(-10, -10, 0, 10, 10, 20);
    source.objects.push_back({0, OckTestBox(-1, -1, -6, 1, 1, -4), {0}});
    source.objects.push_back({1, OckTestBox(-1, -1, 9, 1, 1, 11), {1}});
    source.portals.push_back({2, 0, 1});
    return source;
}

std::vector<uint8_t> OckWriteOrFail(const OckSource& source)
{
    std::vector<uint8_t> blob;
    std::string error;
    // ASSERT_TRUE cannot be used in a function that returns a value.
    EXPECT_TRUE(OckWriteData(source, blob, error)) << error;
    return blob;
}

OckCamera OckCameraLookingForward(OckVec3 position)
{
    // The view turns +z into the -z that the projection looks along.
    const float n = 0.1f, f = 100.0f;
    const float a = -(f + n) / (f - n), b = -2.0f * f * n / (f - n);
    OckCamera camera;
    // Clip w becomes z - pz and clip x is x - px, so a point is in view sideways while |x - px| <=
    // z - pz, a 90 degree view.
    float* m = camera.worldToClip;
    // Column by column: x' = x - px, y' = y - py, z' = -(z - pz); clip = projection * view.
    m[0] = 1.0f;
    m[5] = 1.0f;
    m[10] = -a;
    m[11] = 1.0f;
    m[12] = -position.x;
    m[13] = -position.y;
    // At 0.1 ahead, clip z is about -0.1, and at 100 ahead about 100: depth -1 and 1 after
    // dividing by w.
    m[14] = a * position.z + b;
    m[15] = -position.z;
    camera.position = position;
    return camera;
}

OckTestData::OckTestData(const OckSource& source)
{
    const std::vector<uint8_t> blob = OckWriteOrFail(source);
    OckLoadStatus status = OckLoadStatus::kCorrupt;
    data = OckLoadData(blob.data(), blob.size(), &status);
    EXPECT_EQ(status, OckLoadStatus::kLoaded);
    if (data == nullptr)
        return;
    // Zeroed gates are closed, hence the loop that opens them.
    gates.assign(OckGetGateStateSize(*data), 0);
    for (int p = 0; p < OckGetPortalCount(*data); ++p)
        OckSetGate(*data, gates.data(), p, true);
    area.resize(OckGetStaticQueryAreaSize(*data, 0));
}

OckTestData::~OckTestData()
{
    OckReleaseData(data);
}

std::vector<int> OckTestData::VisibleObjects(const OckCamera& camera, int partCount)
{
    std::vector<int> visible;
    if (data == nullptr)
        return visible;
    // Extra planes need a larger area, so it is sized for each camera.
    area.resize(OckGetStaticQueryAreaSize(*data, camera.extraPlaneCount));
    for (int part = 0; part < partCount; ++part)
    {
        const OckVisibility* v =
            OckQueryStatic(*data, camera, gates.data(), part, partCount, area.data(), area.size());
        EXPECT_NE(v, nullptr);
        if (v != nullptr)
            visible.insert(visible.end(), OckGetVisibleObjects(*v),
                           OckGetVisibleObjects(*v) + OckGetVisibleObjectCount(*v));
    }
    return visible;
}

const OckVisibility& OckTestData::Cells(const OckCamera& camera)
{
    area.resize(OckGetStaticQueryAreaSize(*data, camera.extraPlaneCount));
    const OckVisibility* v = OckQueryCells(*data, camera, gates.data(), area.data(), area.size());
    EXPECT_NE(v, nullptr);
    return *v;
}
