// The grid layout group over rect trees built in code: its column and row counts under each
// constraint, the totals it reports, where each child's cell lies for each start corner and axis,
// and the counts it falls back to when the constraint count or the cell step gives none.

#include "ScriptApi/UiLibrary/tests/LayoutTestSupport.h"

#include "ScriptApi/UiLibrary/UI/GridLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using OrvexEngine::RectTransform;
using OrvexEngine::Vector2;
using namespace OrvexEngine::UI;
using namespace LayoutTestSupport;
using Corner = GridLayoutGroup::Corner;
using Constraint = GridLayoutGroup::Constraint;
using GridAxis = GridLayoutGroup::Axis;

struct GridCase
{
    const char* name;
    Constraint constraint;
    int32_t constraintCount;
    Corner corner;
    GridAxis startAxis;
    Vector2 cellSize;
    float width, height;
    int children;
    float minWidth, preferredWidth, preferredHeight;
    // Each child's cell from the group's top-left corner; empty: not checked.
    std::vector<std::pair<float, float>> cells;
};

const GridCase kGridCases[] = {
    {"AFlexibleGridPrefersASquareAndItsHeightFollowsTheWidth", Constraint::Flexible, 2, Corner::UpperLeft,
     GridAxis::Horizontal, {100, 100}, 300, 200, 5, 100, 300, 200, {{0, 0}, {100, 0}, {200, 0}, {0, 100}, {100, 100}}},
    {"ThreeFixedColumnsHoldSevenChildrenInThreeRows", Constraint::FixedColumnCount, 3, Corner::UpperLeft,
     GridAxis::Horizontal, {100, 100}, 300, 300, 7, 300, 300, 300, {}},
    {"ThreeFixedColumnsHoldSixChildrenInTwoRows", Constraint::FixedColumnCount, 3, Corner::UpperLeft,
     GridAxis::Horizontal, {100, 100}, 300, 300, 6, 300, 300, 200, {}},
    {"TwoFixedRowsFillRowByRow", Constraint::FixedRowCount, 2, Corner::UpperLeft, GridAxis::Horizontal, {100, 100},
     300, 200, 5, 300, 300, 200, {{0, 0}, {100, 0}, {200, 0}, {0, 100}, {100, 100}}},
    {"FromTheLowerRightCornerChildrenRunLeftwardsThenUp", Constraint::Flexible, 2, Corner::LowerRight,
     GridAxis::Horizontal, {100, 100}, 300, 200, 5, 100, 300, 200,
     {{200, 100}, {100, 100}, {0, 100}, {200, 0}, {100, 0}}},
    {"AVerticalStartFillsColumnByColumn", Constraint::Flexible, 2, Corner::UpperLeft, GridAxis::Vertical,
     {100, 100}, 300, 250, 5, 100, 300, 200, {{0, 0}, {0, 100}, {100, 0}, {100, 100}, {200, 0}}},
    // Mended: a count of 0 divided the child count by zero; it is taken as 1.
    {"AConstraintCountOfZeroLaysOutOneColumn", Constraint::FixedColumnCount, 0, Corner::UpperLeft,
     GridAxis::Horizontal, {100, 100}, 300, 300, 3, 100, 100, 300, {{0, 0}, {0, 100}, {0, 200}}},
    {"ARowCountOfZeroLaysOutOneRow", Constraint::FixedRowCount, 0, Corner::UpperLeft, GridAxis::Vertical,
     {100, 100}, 300, 300, 3, 300, 300, 100, {{0, 0}, {100, 0}, {200, 0}}},
    // Mended: a zero cell step gave an unbounded column count; one column it is.
    {"AZeroCellStepLaysOutOneLine", Constraint::Flexible, 2, Corner::UpperLeft, GridAxis::Horizontal, {0, 50}, 300,
     300, 3, 0, 0, 150, {{0, 0}, {0, 50}, {0, 100}}},
};

void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridLayoutGroupTest : public LayoutTest, public ::testing::WithParamInterface<GridCase>
{
};

TEST_P(GridLayoutGroupTest, CountsCellsAndPlacesEachChild)
{
    const GridCase& c = GetParam();
    RectTransform* root = Rect("Grid");
    Size(root, c.width, c.height);
    auto* grid = Add<GridLayoutGroup>(root);
    grid->set_constraint(c.constraint);
    grid->set_constraintCount(c.constraintCount);
    grid->set_startCorner(c.corner);
    grid->set_startAxis(c.startAxis);
    grid->set_cellSize(c.cellSize);
    EXPECT_EQ(grid->get_constraintCount(), c.constraintCount); // stored as given
    std::vector<RectTransform*> children;
    for (int i = 0; i < c.children; ++i)
        children.push_back(Rect("Cell", root));
    LayoutRebuilder::MarkLayoutForRebuild(root);
    Update();

    EXPECT_FLOAT_EQ(grid->get_minWidth(), c.minWidth);
    EXPECT_FLOAT_EQ(grid->get_preferredWidth(), c.preferredWidth);
    EXPECT_FLOAT_EQ(grid->get_preferredHeight(), c.preferredHeight);
    EXPECT_FLOAT_EQ(grid->get_minHeight(), c.preferredHeight);
    EXPECT_FLOAT_EQ(grid->get_flexibleWidth(), -1.0f);
    for (size_t i = 0; i < children.size(); ++i)
    {
        const Placement placed = PlacementOf(children[i]);
        ASSERT_TRUE(std::isfinite(placed.x) && std::isfinite(placed.y)) << "child " << i;
        EXPECT_FLOAT_EQ(placed.width, c.cellSize.x) << "child " << i;
        EXPECT_FLOAT_EQ(placed.height, c.cellSize.y) << "child " << i;
        if (c.cells.empty())
            continue;
        EXPECT_NEAR(placed.x, c.cells[i].first, 0.01f) << "child " << i;
        EXPECT_NEAR(placed.y, c.cells[i].second, 0.01f) << "child " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridLayoutGroupTest, ::testing::ValuesIn(kGridCases),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });
} // namespace
