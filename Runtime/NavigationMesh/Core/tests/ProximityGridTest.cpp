// The proximity grid: empty and outside queries, items over several cells, the spiral order under a
// small capacity, a full pool, and far or broken boxes clamped to the 16-bit cell range.

#include "Runtime/NavigationMesh/Core/ProximityGrid.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Fills a proximity grid with item boxes and checks which ids come back for a query box, and in
// what order. An item takes one pool entry for every cell it covers, and a query walks the cells
// outward from its middle, reporting an id once and stopping at its capacity. Every test starts
// from a pool of 100 entries and cells of 1 by 1; clear comes after init, because it sets the cell
// size and empties the grid.
class ProximityGridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        grid = ProximityGrid::create();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->init(100));
        grid->clear(1.0f, 1.0f);
    }
    void TearDown() override { ProximityGrid::destroy(grid); }

    std::vector<uint16_t> Query(float minX, float minZ, float maxX, float maxZ, int capacity = 64) const
    {
        std::vector<uint16_t> ids(static_cast<size_t>(capacity), 0);
        ids.resize(size_t(grid->queryItems(minX, minZ, maxX, maxZ, ids.data(), capacity)));
        return ids;
    }

    NavCountingAllocator allocator;
    ProximityGrid* grid = nullptr;
};

TEST_F(ProximityGridTest, ABoxOutsideEverythingReturnsNothing)
{
    EXPECT_TRUE(Query(0, 0, 10, 10).empty()) << "nothing added";
    grid->addItem(1, 0.2f, 0.2f, 0.8f, 0.8f);
    EXPECT_TRUE(Query(3.1f, 3.1f, 4.5f, 4.5f).empty());
    EXPECT_TRUE(Query(-5, 0, -2, 0.5f).empty());
    EXPECT_EQ(Query(0.5f, 0.5f, 0.6f, 0.6f), (std::vector<uint16_t>{1}));
}

TEST_F(ProximityGridTest, AnItemOverTwoByTwoCellsComesBackOnce)
{
    // From 0.5 to 1.5 the box covers cells 0 and 1 on both axes, hence four pool entries, but a
    // query over all of them reports the id once.
    grid->addItem(7, 0.5f, 0.5f, 1.5f, 1.5f);
    EXPECT_EQ(grid->getPoolHead(), 4);
    EXPECT_EQ(Query(0, 0, 2, 2), (std::vector<uint16_t>{7}));
    EXPECT_EQ(Query(1.2f, 1.2f, 1.3f, 1.3f), (std::vector<uint16_t>{7}));
}

struct SpiralCase
{
    int capacity;
    std::vector<uint16_t> expected;
};

// The walk starts in the middle cell and goes round it ring by ring: 1 cell, then 3 x 3 = 9, then
// 25. After 12 comes 13 at x + 1, then 18 at z + 1, and so on around. The upper bound of 4.9 keeps
// the query out of cell 5.
TEST_F(ProximityGridTest, MoreMatchesThanCapacityGiveTheNearestRingsInSpiralOrder)
{
    // One item per cell of 5 x 5, id = z * 5 + x; the middle cell is (2, 2).
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
            grid->addItem(uint16_t(z * 5 + x), float(x) + 0.5f, float(z) + 0.5f, float(x) + 0.5f, float(z) + 0.5f);
    const SpiralCase cases[] = {
        {1, {12}},
        {9, {12, 13, 18, 17, 16, 11, 6, 7, 8}},
        {25, {12, 13, 18, 17, 16, 11, 6, 7, 8, 9, 14, 19, 24, 23, 22, 21, 20, 15, 10, 5, 0, 1, 2, 3, 4}},
    };
    for (const SpiralCase& c : cases)
        EXPECT_EQ(Query(0, 0, 4.9f, 4.9f, c.capacity), c.expected) << c.capacity;
    // A two-cell range still covers both cells.
    EXPECT_EQ(Query(0.2f, 0.2f, 1.7f, 0.4f), (std::vector<uint16_t>{0, 1}));
}

TEST_F(ProximityGridTest, AFullPoolStopsAddingSilently)
{
    // Of the four cells item 1 covers, the last, (1, 1), finds no entry left, and item 2 gets none
    // at all.
    ASSERT_TRUE(grid->init(3));
    grid->clear(1.0f, 1.0f);
    grid->addItem(1, 0.5f, 0.5f, 1.5f, 1.5f); // 4 cells, room for 3
    grid->addItem(2, 5.5f, 5.5f, 5.5f, 5.5f);
    EXPECT_EQ(grid->getPoolHead(), 3);
    EXPECT_EQ(Query(0, 0, 10, 10), (std::vector<uint16_t>{1}));
    EXPECT_TRUE(Query(1.5f, 1.5f, 1.6f, 1.6f).empty()) << "the cell that found no room";
}

TEST_F(ProximityGridTest, CellSizesScaleTheCells)
{
    grid->clear(2.0f, 0.5f);
    // 3.9 / 2 = 1.95 and 0.9 / 0.5 = 1.8, both rounded down to 1.
    grid->addItem(3, 3.9f, 0.9f, 3.9f, 0.9f); // cell (1, 1)
    EXPECT_EQ(grid->getBounds()[0], 1);
    EXPECT_EQ(grid->getBounds()[1], 1);
    EXPECT_EQ(Query(2.1f, 0.6f, 2.2f, 0.7f), (std::vector<uint16_t>{3}));
    grid->clear(1.0f, 1.0f);
    EXPECT_EQ(grid->getPoolHead(), 0);
    // An empty grid keeps its lower bound at 65535, above every cell, so the first item added
    // replaces it.
    EXPECT_EQ(grid->getBounds()[0], 65535);
    EXPECT_TRUE(Query(0, 0, 10, 10).empty());
}

TEST_F(ProximityGridTest, FarAndBrokenBoxesStayInsideTheCellRange)
{
    EXPECT_EQ(ProximityGrid::CellOf(1e12f, 1.0f), 32767);
    EXPECT_EQ(ProximityGrid::CellOf(-1e12f, 1.0f), -32767);
    EXPECT_EQ(ProximityGrid::CellOf(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0);
    EXPECT_EQ(ProximityGrid::CellOf(std::numeric_limits<float>::infinity(), 1.0f), 0);
    // Negative values round down, not toward zero, or the cells on either side of 0 would merge
    // into one.
    EXPECT_EQ(ProximityGrid::CellOf(-2.5f, 1.0f), -3);
    EXPECT_EQ(ProximityGrid::CellOf(32766.5f, 1.0f), 32766);

    grid->addItem(9, 1e12f, 0.5f, 1e12f + 1.0f, 0.5f);
    // Both ends of the box are clamped to the last cell; the query clamps the same way and so
    // finds the item.
    EXPECT_EQ(grid->getBounds()[2], 32767);
    EXPECT_EQ(Query(1e12f, 0.2f, 1e12f, 0.7f), (std::vector<uint16_t>{9}));
    EXPECT_TRUE(Query(0, 0, 100, 1).empty()) << "no wrap into a near cell";
    // A NaN position counts as cell 0, so the item can still be found there.
    grid->addItem(4, std::nanf(""), 0.5f, std::nanf(""), 0.5f);
    EXPECT_EQ(Query(0.1f, 0.1f, 0.2f, 0.2f), (std::vector<uint16_t>{4}));
}
} // namespace
