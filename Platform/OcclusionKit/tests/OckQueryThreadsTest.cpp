// Queries into distinct areas run at once over one loaded data and one gate state, and each gives
// what the same query gives alone.

#include "Platform/OcclusionKit/tests/OckTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
// A row of rooms along z, each joined to the next, with objects scattered through them.
OckSource OckCorridorSource(int rooms, int objects)
{
    OckSource source;
    // A fixed seed, but the standard leaves the distributions' exact results to the library, so
    // the test compares runs with each other and not with stored numbers.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> along(0.0f, float(rooms * 10));
    // Boxes are 1 wide, so they stay between -9 and 9, inside the side walls at -10 and 10.
    std::uniform_real_distribution<float> across(-9.0f, 8.0f);
    for (int r = 0; r < rooms; ++r)
    {
        OckCellSource cell;
        cell.box = OckTestBox(-10, -10, float(r * 10), 10, 10, float(r * 10 + 10));
        source.cells.push_back(cell);
        if (r > 0)
            source.portals.push_back({objects + r - 1, r - 1, r});
    }
    for (int i = 0; i < objects; ++i)
    {
        // Drawn as separate declarators to fix the order x, y, z; as call arguments their order
        // would be unspecified.
        const float x = across(random), y = across(random), z = along(random);
        // The empty cell list leaves the writer to find the rooms touched: a box from z 9.8 to
        // 10.3 lies in rooms 0 and 1.
        source.objects.push_back({i, OckTestBox(x, y, z, x + 1, y + 1, z + 0.5f), {}});
    }
    return source;
}

// Copies of one run's answers, which can be compared after the query area is reused or gone.
struct OckThreadResult
{
    std::vector<int> objects;
    std::vector<int> cells;
    std::vector<uint8_t> casterMarks;
    std::vector<uint8_t> boxVisible;
};

// If a query fails, returns early with cells still empty, which the test asserts against.
OckThreadResult OckRunQueries(const OckData& data, const std::vector<uint8_t>& gates, const OckCamera& camera,
                              int parts)
{
    OckThreadResult result;
    // Each call has its own area, which is what keeps concurrent runs apart.
    std::vector<unsigned char> area(OckGetStaticQueryAreaSize(data, 0));
    std::vector<OckBox> boxes;
    for (int part = 0; part < parts; ++part)
    {
        const OckVisibility* v =
            OckQueryStatic(data, camera, gates.data(), part, parts, area.data(), area.size());
        if (v == nullptr)
            return result;
        // Copied now because the next part writes into the same area.
        result.objects.insert(result.objects.end(), OckGetVisibleObjects(*v),
                              OckGetVisibleObjects(*v) + OckGetVisibleObjectCount(*v));
    }
    const OckVisibility* v = OckQueryCells(data, camera, gates.data(), area.data(), area.size());
    if (v == nullptr)
        return result;
    result.cells.assign(OckGetVisibleCells(*v), OckGetVisibleCells(*v) + OckGetVisibleCellCount(*v));
    for (int i = 0; i < OckGetStaticObjectCount(data); ++i)
    {
        OckBox box;
        OckGetObjectBox(data, i, &box);
        boxes.push_back(box);
        result.boxVisible.push_back(OckIsBoxVisible(*v, box) ? 1 : 0);
    }
    // Sized first, since one mark is written for each box.
    result.casterMarks.resize(boxes.size());
    OckMarkCasters(*v, {0.1f, -0.2f, -1.0f}, boxes.data(), int(boxes.size()), result.casterMarks.data());
    return result;
}

TEST(OckQueryThreadsTest, ConcurrentQueriesMatchQueriesAlone)
{
    // Twelve rooms have eleven portals. Closing 0, 3, 6 and 9 leaves the groups 0, 1-3, 4-6, 7-9
    // and 10-11, so cameras see different parts. The gates are set before any thread starts.
    OckTestData fixture(OckCorridorSource(12, 600));
    ASSERT_NE(fixture.data, nullptr);
    // Close every third portal.
    for (int p = 0; p < OckGetPortalCount(*fixture.data); p += 3)
        OckSetGate(*fixture.data, fixture.gates.data(), p, false);

    constexpr int kThreads = 6;
    std::vector<OckCamera> cameras;
    for (int t = 0; t < kThreads; ++t)
        cameras.push_back(OckCameraLookingForward({float(t - 3), 0.5f, float(t * 19 + 1)}));
    std::vector<OckThreadResult> expected;
    for (const OckCamera& camera : cameras)
        expected.push_back(OckRunQueries(*fixture.data, fixture.gates, camera, 1));

    // Sized before the threads start, so each one appends only to its own inner vector and the
    // outer one never moves.
    std::vector<std::vector<OckThreadResult>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Cycles through 1 to 4 parts; the joined object list must not depend on the
                // split.
                for (int round = 0; round < 20; ++round)
                    got[size_t(t)].push_back(
                        OckRunQueries(*fixture.data, fixture.gates, cameras[size_t(t)], 1 + round % 4));
            });
    // The results may be read only after the joins.
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
    {
        // Without this, runs that all failed would compare equal.
        ASSERT_FALSE(expected[size_t(t)].cells.empty());
        for (const OckThreadResult& r : got[size_t(t)])
        {
            EXPECT_EQ(r.objects, expected[size_t(t)].objects) << "camera " << t;
            EXPECT_EQ(r.cells, expected[size_t(t)].cells) << "camera " << t;
            EXPECT_EQ(r.boxVisible, expected[size_t(t)].boxVisible) << "camera " << t;
            EXPECT_EQ(r.casterMarks, expected[size_t(t)].casterMarks) << "camera " << t;
        }
    }
}
} // namespace
