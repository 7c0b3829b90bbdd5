/*
 * Turns a child count and the grid settings into layout totals, then into child rectangles. The
 * horizontal and vertical calculation steps publish the space the grid asks for. The two set steps
 * share SetCellsAlongAxis, which first writes anchors and sizes and later works out the cell
 * positions. A flexible grid takes its column count from the rect's current width, so the width
 * has to be settled before the vertical steps run. The rest registers the class and its enums with
 * the managed runtime.
 */
#include "ScriptApi/UiLibrary/UI/GridLayoutGroup.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>
#include <cmath>

namespace OrvexEngine
{
namespace UI
{
namespace
{
// The properties the grid writes on a child: anchors and size in the horizontal step, position in
// the vertical one. A property newly written by the grid belongs in this mask too.
constexpr DrivenTransformProperties kDrivenByGrid = static_cast<DrivenTransformProperties>(
    static_cast<int32_t>(DrivenTransformProperties::Anchors) |
    static_cast<int32_t>(DrivenTransformProperties::AnchoredPosition) |
    static_cast<int32_t>(DrivenTransformProperties::SizeDelta));

float GridAxis(Vector2 v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}
} // namespace

// Clamping on read keeps LinesFor from dividing by zero, whatever the setter stored.
int32_t GridLayoutGroup::UsableConstraintCount() const
{
    return m_ConstraintCount < 1 ? 1 : m_ConstraintCount;
}

// The 0.001 keeps float error in an exact division from adding a line: 9 cells at 3 a line give
// 2.999, so 3, while 10 give 3.332, so 4. No cells give 0, and so does a count far above n, as
// with 1 cell at 2000 a line; callers that divide by the result must allow for that.
int32_t GridLayoutGroup::LinesFor(int32_t n, int32_t count)
{
    return Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(count) - 0.001f);
}

int32_t GridLayoutGroup::CellsThatFit(int32_t axis)
{
    // The test below is written as a negation so that a NaN step also ends in one cell.
    const float step = GridAxis(m_CellSize, axis) + GridAxis(m_Spacing, axis);
    // No cell advances the line: nothing bounds the count, so the line holds one cell.
    if (!(step > 0.0f))
        return 1;
    // n cells have only n - 1 gaps, so one spacing is added to the free size before dividing by
    // the step. With size 350, padding 20, cell 100 and spacing 10 this is 340.001 / 110, so 3
    // cells. The 0.001 lets an exact fit count in full.
    const float size = GridAxis(get_rectTransform()->get_rect().get_size(), axis);
    return std::max(1, Mathf::FloorToInt((size - PaddingSum(axis) + GridAxis(m_Spacing, axis) + 0.001f) / step));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int32_t n = ChildCount();
    int32_t minColumns = 0;
    int32_t preferredColumns = 0;
    switch (m_Constraint)
    {
    case Constraint::FixedColumnCount: minColumns = preferredColumns = UsableConstraintCount(); break;
    case Constraint::FixedRowCount: minColumns = preferredColumns = LinesFor(n, UsableConstraintCount()); break;
    // A flexible grid can shrink to one column and prefers a roughly square shape: 10 children
    // give ceil(3.16), so 4 columns.
    default:
        minColumns = 1;
        preferredColumns = Mathf::CeilToInt(std::sqrt(static_cast<float>(n)));
        break;
    }
    const float padding = PaddingSum(0);
    const float step = m_CellSize.x + m_Spacing.x;
    // The step counts one spacing per column, so the one after the last column is taken off: 3
    // columns of 100 with spacing 10 and padding 20 ask for 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(padding + step * static_cast<float>(minColumns) - m_Spacing.x,
                          padding + step * static_cast<float>(preferredColumns) - m_Spacing.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int32_t n = ChildCount();
    int32_t rows = 0;
    switch (m_Constraint)
    {
    case Constraint::FixedColumnCount: rows = LinesFor(n, UsableConstraintCount()); break;
    case Constraint::FixedRowCount: rows = UsableConstraintCount(); break;
    // Depends on the rect's present width: 10 children with 3 fitting across need 4 rows. A width
    // changed after this step leaves the reported height stale.
    default: rows = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(CellsThatFit(0))); break;
    }
    // Minimum and preferred height are equal, since the row count is already decided.
    const float minSpace = PaddingSum(1) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(rows) - m_Spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1.0f, 1);
}

// Axis 0 prepares the children and returns; axis 1 places them on both axes. Positions wait for
// the second step because a flexible grid needs the width and the height of the rect to count its
// cells.
void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    const int32_t n = ChildCount();
    if (axis == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            Ref<RectTransform> rect = ChildAt(i);
            if (!rect)
                continue;
            m_Tracker.Add(this, rect, kDrivenByGrid);
            // Both anchors go to the upper left corner of the parent, so the size delta set next
            // is the cell size itself, not an offset from a stretched size.
            rect->set_anchorMin({0.0f, 1.0f});
            rect->set_anchorMax({0.0f, 1.0f});
            rect->set_sizeDelta(m_CellSize);
        }
        return;
    }
    // With no children the clamps below would have an upper bound of 0 under their lower bound of
    // 1.
    if (n == 0)
        return;

    int32_t cellCountX = 1;
    int32_t cellCountY = 1;
    switch (m_Constraint)
    {
    case Constraint::FixedColumnCount:
        cellCountX = UsableConstraintCount();
        cellCountY = LinesFor(n, cellCountX);
        break;
    case Constraint::FixedRowCount:
        cellCountY = UsableConstraintCount();
        cellCountX = LinesFor(n, cellCountY);
        break;
    default:
        cellCountX = CellsThatFit(0);
        cellCountY = CellsThatFit(1);
        break;
    }

    // The corner's value holds two bits: the remainder says right, the quotient says lower.
    // LowerLeft, 2, gives cornerX 0 and cornerY 1.
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    int32_t cellsPerMainAxis, actualCellCountX, actualCellCountY;
    if (m_StartAxis == Axis::Horizontal)
    {
        // A constraint far above the child count leaves no whole line: one cell a line then.
        cellsPerMainAxis = std::max(1, cellCountX);
        // The block that gets aligned spans only the cells in use. 2 children in a line of 5 count
        // as 2 columns, so centring is done on those two. The other axis is capped by the lines
        // the children need.
        actualCellCountX = Mathf::Clamp(cellCountX, 1, n);
        actualCellCountY = Mathf::Clamp(
            cellCountY, 1, Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
    }
    else
    {
        // The same with the axes swapped: lines are columns, and the maximum with 1 guards the
        // divisions here and in the loop.
        cellsPerMainAxis = std::max(1, cellCountY);
        actualCellCountY = Mathf::Clamp(cellCountY, 1, n);
        actualCellCountX = Mathf::Clamp(
            cellCountX, 1, Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
    }

    // Cells plus the gaps between them, without padding: 3 columns of 100 with spacing 10 take
    // 320.
    const Vector2 requiredSpace(
        static_cast<float>(actualCellCountX) * m_CellSize.x + static_cast<float>(actualCellCountX - 1) * m_Spacing.x,
        static_cast<float>(actualCellCountY) * m_CellSize.y + static_cast<float>(actualCellCountY - 1) * m_Spacing.y);
    const Vector2 startOffset(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));

    for (int32_t i = 0; i < n; ++i)
    {
        int32_t positionX, positionY;
        // With 3 cells a line, child 7 lands in column 1 of row 2 when filling horizontally, and
        // in column 2, row 1 when filling vertically.
        if (m_StartAxis == Axis::Horizontal)
        {
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        }
        else
        {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Mirrors the index inside the used block, not inside the whole rect: with 3 columns,
        // column 0 becomes 2. That is why the block's own count is used here and not
        // cellsPerMainAxis.
        if (cornerX == 1)
            positionX = actualCellCountX - 1 - positionX;
        if (cornerY == 1)
            positionY = actualCellCountY - 1 - positionY;
        RectTransform* child = ChildAt(i);
        SetChildAlongAxis(child, 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(positionX),
                          m_CellSize.x);
        SetChildAlongAxis(child, 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(positionY),
                          m_CellSize.y);
    }
}

// The pointer parameter is unnamed and unread; its type alone selects the overload. The same holds
// for the two enums below.
void RegisterManagedClass(GridLayoutGroup::Corner*)
{
    Managed::ClassBuilder<GridLayoutGroup::Corner>(kUiAssemblyFileName, kUiNamespace, "GridLayoutGroup/Corner",
                                                   nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}
void RegisterManagedClass(GridLayoutGroup::Axis*)
{
    Managed::ClassBuilder<GridLayoutGroup::Axis>(kUiAssemblyFileName, kUiNamespace, "GridLayoutGroup/Axis",
                                                 nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}
void RegisterManagedClass(GridLayoutGroup::Constraint*)
{
    Managed::ClassBuilder<GridLayoutGroup::Constraint>(kUiAssemblyFileName, kUiNamespace,
                                                       "GridLayoutGroup/Constraint", nullptr,
                                                       Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void GridLayoutGroup::RegisterManagedClass()
{
    using namespace Managed;
    using G = GridLayoutGroup;
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    // The six settings are registered as protected fields carrying SerializeField. The four layout
    // steps are given the virtual flag, while the property accessors take the builder's default
    // flags.
    ClassBuilder<G>(kUiAssemblyFileName, kUiNamespace, "GridLayoutGroup", ClassOf<LayoutGroup>())
        .Field("m_StartCorner", &G::m_StartCorner, kFieldFamily, {stored})
        .Field("m_StartAxis", &G::m_StartAxis, kFieldFamily, {stored})
        .Field("m_CellSize", &G::m_CellSize, kFieldFamily, {stored})
        .Field("m_Spacing", &G::m_Spacing, kFieldFamily, {stored})
        .Field("m_Constraint", &G::m_Constraint, kFieldFamily, {stored})
        .Field("m_ConstraintCount", &G::m_ConstraintCount, kFieldFamily, {stored})
        .Method<&G::get_startCorner>("get_startCorner")
        .Method<&G::set_startCorner>("set_startCorner")
        .Method<&G::get_startAxis>("get_startAxis")
        .Method<&G::set_startAxis>("set_startAxis")
        .Method<&G::get_cellSize>("get_cellSize")
        .Method<&G::set_cellSize>("set_cellSize")
        .Method<&G::get_spacing>("get_spacing")
        .Method<&G::set_spacing>("set_spacing")
        .Method<&G::get_constraint>("get_constraint")
        .Method<&G::set_constraint>("set_constraint")
        .Method<&G::get_constraintCount>("get_constraintCount")
        .Method<&G::set_constraintCount>("set_constraintCount")
        .Method<&G::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", member)
        .Method<&G::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", member)
        .Method<&G::SetLayoutHorizontal>("SetLayoutHorizontal", member)
        .Method<&G::SetLayoutVertical>("SetLayoutVertical", member)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
