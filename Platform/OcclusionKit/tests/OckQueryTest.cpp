// Static and cell queries, box and caster tests on the two-cell fixture and a few variations.

#include "Platform/OcclusionKit/tests/OckTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
class OckTwoCellTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(fixture.data, nullptr); }
    void SetPortal(bool open) { OckSetGate(*fixture.data, fixture.gates.data(), 0, open); }

    OckTestData fixture{OckTwoCellSource()};
    // In the near cell, looking through the portal at the far one.
    const OckCamera nearCamera = OckCameraLookingForward({0, 0, -9});
};

TEST_F(OckTwoCellTest, ClosedPortalHidesTheFarObjectAndOpenShowsIt)
{
    EXPECT_EQ(fixture.VisibleObjects(nearCamera), (std::vector<int>{0, 1}));
    SetPortal(false);
    EXPECT_EQ(fixture.VisibleObjects(nearCamera), (std::vector<int>{0}));
    const OckVisibility& cells = fixture.Cells(nearCamera);
    EXPECT_EQ(OckGetCameraCell(cells), 0);
    EXPECT_EQ(OckGetVisibleCellCount(cells), 1);
    EXPECT_TRUE(OckIsCellVisible(cells, 0));
    EXPECT_FALSE(OckIsCellVisible(cells, 1));
    EXPECT_FALSE(OckIsCellVisible(cells, 2));
    EXPECT_EQ(OckGetVisibleObjectCount(cells), 0) << "a cell query lists no objects";
    SetPortal(true);
    EXPECT_EQ(fixture.VisibleObjects(nearCamera), (std::vector<int>{0, 1}));
}

TEST_F(OckTwoCellTest, CameraInNoCellSeesEveryCell)
{
    SetPortal(false);
    const OckCamera outside = OckCameraLookingForward({0, 0, -30});
    EXPECT_EQ(fixture.VisibleObjects(outside), (std::vector<int>{0, 1}));
    const OckVisibility& cells = fixture.Cells(outside);
    EXPECT_EQ(OckGetCameraCell(cells), -1);
    ASSERT_EQ(OckGetVisibleCellCount(cells), 2);
    EXPECT_EQ(OckGetVisibleCells(cells)[1], 1);
}

TEST_F(OckTwoCellTest, ObjectsOutsideTheFrustumOrExtraPlanesAreHidden)
{
    // From the far cell looking on, the near object is behind the camera.
    EXPECT_EQ(fixture.VisibleObjects(OckCameraLookingForward({0, 0, 1})), (std::vector<int>{1}));
    // A plane keeping z < 0 only.
    const OckPlane nearSide = {0, 0, -1, 0};
    OckCamera narrowed = nearCamera;
    narrowed.extraPlanes = &nearSide;
    narrowed.extraPlaneCount = 1;
    EXPECT_EQ(fixture.VisibleObjects(narrowed), (std::vector<int>{0}));
}

// A dynamic box in a hidden cell is culled; one outside every cell, or in a visible cell, is kept
// while inside the frustum.
TEST_F(OckTwoCellTest, DynamicBoxesFollowTheVisibleCells)
{
    struct BoxCase
    {
        const char* name;
        OckBox box;
        bool open;
        bool visible;
    };
    const BoxCase cases[] = {
        {"hidden cell", OckTestBox(-1, -1, 4, 1, 1, 6), false, false},
        {"visible cell", OckTestBox(-1, -1, 4, 1, 1, 6), true, true},
        {"near cell", OckTestBox(-1, -1, -3, 1, 1, -2), false, true},
        {"outside every cell", OckTestBox(-1, 12, 30, 1, 14, 32), false, true},
        {"outside every cell and the frustum", OckTestBox(-1, -1, -40, 1, 1, -38), false, false},
        {"straddling into the near cell", OckTestBox(-1, -1, -1, 1, 1, 3), false, true},
        {"visible cell behind the camera", OckTestBox(-1, -1, -10, 1, 1, -9.5f), false, false},
    };
    for (const BoxCase& c : cases)
    {
        SetPortal(c.open);
        EXPECT_EQ(OckIsBoxVisible(fixture.Cells(nearCamera), c.box), c.visible) << c.name;
    }
}

// Casters are marked when their shadow, swept along the light, can reach a visible cell.
TEST_F(OckTwoCellTest, CastersAreMarkedAlongTheLight)
{
    SetPortal(false);
    const OckVisibility& cells = fixture.Cells(nearCamera);
    struct CasterCase
    {
        const char* name;
        OckVec3 direction;
        bool marked;
    };
    const OckBox farCaster = OckTestBox(-1, -1, 9, 1, 1, 11);
    const CasterCase cases[] = {
        {"light towards the near cell", {0, 0, -1}, true},
        {"light away from the near cell", {0, 0, 1}, false},
        {"light across the far cell", {1, 0, 0}, false},
        {"slanted towards the near cell", {0.2f, -0.1f, -1}, true},
        {"no direction", {0, 0, 0}, false},
    };
    for (const CasterCase& c : cases)
    {
        uint8_t mark = 7;
        EXPECT_EQ(OckMarkCasters(cells, c.direction, &farCaster, 1, &mark), c.marked ? 1 : 0) << c.name;
        EXPECT_EQ(mark, c.marked ? 1 : 0) << c.name;
    }
    // A caster in the visible cell, and one whose shadow falls outside every cell.
    const OckBox more[] = {OckTestBox(-1, -1, -6, 1, 1, -4), OckTestBox(-1, 12, 30, 1, 14, 32), farCaster};
    uint8_t marks[3] = {};
    EXPECT_EQ(OckMarkCasters(cells, {0, 0, 1}, more, 3, marks), 2);
    EXPECT_EQ(marks[0], 1);
    EXPECT_EQ(marks[1], 1);
    EXPECT_EQ(marks[2], 0);
}

TEST_F(OckTwoCellTest, SmallAreasAndBadArgumentsFailTheQuery)
{
    OckQueryStatus status = OckQueryStatus::kOk;
    const size_t needed = OckGetStaticQueryAreaSize(*fixture.data, 0);
    EXPECT_LT(OckGetCellQueryAreaSize(*fixture.data, 0), needed);
    EXPECT_LT(needed, OckGetStaticQueryAreaSize(*fixture.data, 4));
    std::vector<unsigned char> area(needed + 1);
    EXPECT_EQ(OckQueryStatic(*fixture.data, nearCamera, nullptr, 0, 1, area.data(), needed - 1, &status),
              nullptr);
    EXPECT_EQ(status, OckQueryStatus::kAreaTooSmall);
    EXPECT_EQ(OckQueryStatic(*fixture.data, nearCamera, nullptr, 0, 1, nullptr, needed, &status), nullptr);
    EXPECT_EQ(status, OckQueryStatus::kAreaTooSmall);
    EXPECT_EQ(OckQueryCells(*fixture.data, nearCamera, nullptr, area.data(),
                            OckGetCellQueryAreaSize(*fixture.data, 0) - 1, &status),
              nullptr);
    EXPECT_EQ(status, OckQueryStatus::kAreaTooSmall);
    for (const auto& [part, count] : {std::pair{1, 1}, std::pair{-1, 2}, std::pair{0, 0}})
    {
        EXPECT_EQ(
            OckQueryStatic(*fixture.data, nearCamera, nullptr, part, count, area.data(), needed, &status),
            nullptr);
        EXPECT_EQ(status, OckQueryStatus::kBadArgument) << part << " of " << count;
    }
    OckCamera missingPlanes = nearCamera;
    missingPlanes.extraPlaneCount = 2;
    EXPECT_EQ(OckQueryCells(*fixture.data, missingPlanes, nullptr, area.data(), area.size(), &status),
              nullptr);
    EXPECT_EQ(status, OckQueryStatus::kBadArgument);
    // An area that does not start aligned works at the size the kit asked for.
    const OckVisibility* v =
        OckQueryStatic(*fixture.data, nearCamera, nullptr, 0, 1, area.data() + 1, needed, &status);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(status, OckQueryStatus::kOk);
    EXPECT_EQ(OckGetVisibleObjectCount(*v), 2) << "no gate state leaves the portal open";
}

// The camera cell's set bounds what open portals reach: a chain 0 - 1 - 2 where cell 0 may see
// only cell 1.
TEST(OckQueryTest, VisibleSetBoundsWhatPortalsReach)
{
    OckSource source;
    source.cells.resize(3);
    for (int c = 0; c < 3; ++c)
        source.cells[size_t(c)].box = OckTestBox(-10, -10, float(c * 10), 10, 10, float(c * 10 + 10));
    source.cells[0].seesAllCells = false;
    source.cells[0].visibleCells = {1};
    for (int c = 0; c < 3; ++c)
        source.objects.push_back(
            {10 + c, OckTestBox(-1, -1, float(c * 10 + 4), 1, 1, float(c * 10 + 6)), {c}});
    source.portals = {{3, 0, 1}, {4, 1, 2}};
    OckTestData fixture(source);
    ASSERT_NE(fixture.data, nullptr);
    EXPECT_EQ(fixture.VisibleObjects(OckCameraLookingForward({0, 0, 1})), (std::vector<int>{0, 1}));
    // From cell 1 the whole chain is in view.
    EXPECT_EQ(fixture.VisibleObjects(OckCameraLookingForward({0, 0, 11})), (std::vector<int>{1, 2}));
    OckSetGate(*fixture.data, fixture.gates.data(), 1, false);
    EXPECT_EQ(fixture.VisibleObjects(OckCameraLookingForward({0, 0, 11})), (std::vector<int>{1}));
}

// Parts of one query split the static objects: together they list each visible object once, in order.
TEST(OckQueryTest, PartsTogetherListEachVisibleObjectOnce)
{
    OckSource source;
    source.cells.resize(1);
    source.cells[0].box = OckTestBox(-50, -50, -50, 50, 50, 50);
    for (int i = 0; i < 23; ++i)
    {
        // Every third object behind the camera.
        const float z = i % 3 == 0 ? -20.0f : float(i);
        source.objects.push_back({i, OckTestBox(-1, -1, z, 1, 1, z + 1), {0}});
    }
    OckTestData fixture(source);
    ASSERT_NE(fixture.data, nullptr);
    const OckCamera camera = OckCameraLookingForward({0, 0, -5});
    const std::vector<int> whole = fixture.VisibleObjects(camera);
    ASSERT_EQ(whole.size(), 15u);
    for (int parts : {2, 3, 8, 23, 40})
        EXPECT_EQ(fixture.VisibleObjects(camera, parts), whole) << parts << " parts";
}
} // namespace
