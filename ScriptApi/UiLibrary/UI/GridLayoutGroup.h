#pragma once
// GridLayoutGroup: the children in a grid of equal cells (`cellSize`; the children's own layout
// sizes are not consulted). The columns or rows are fixed by the constraint or follow the rect's
// size; filling starts at `startCorner` and runs along `startAxis` first; the used block of cells is
// placed inside the padding by the child alignment. The horizontal step sets anchors and sizes only,
// the vertical step both positions.
//
// A constraint count below 1, or a cell size plus spacing of 0 or less on an axis of a flexible
// grid, gives no usable count: that count is taken as 1 (the setters still store such values).

#include "ScriptApi/UiLibrary/UI/LayoutGroup.h"

namespace OrvexEngine
{
namespace UI
{
struct GridLayoutGroup : LayoutGroup
{
    enum class Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    enum class Constraint : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2,
    };

    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Vector2 m_CellSize{100.0f, 100.0f};
    Vector2 m_Spacing{0.0f, 0.0f};
    Constraint m_Constraint = Constraint::Flexible;
    int32_t m_ConstraintCount = 2;

    Corner get_startCorner() const { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis get_startAxis() const { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    Vector2 get_cellSize() const { return m_CellSize; }
    void set_cellSize(Vector2 value) { SetProperty(m_CellSize, value); }
    Vector2 get_spacing() const { return m_Spacing; }
    void set_spacing(Vector2 value) { SetProperty(m_Spacing, value); }
    Constraint get_constraint() const { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    int32_t get_constraintCount() const { return m_ConstraintCount; }
    void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value); }

    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical();
    void SetLayoutHorizontal() { SetCellsAlongAxis(0); }
    void SetLayoutVertical() { SetCellsAlongAxis(1); }

    static void RegisterManagedClass();

private:
    void SetCellsAlongAxis(int32_t axis);
    // The constraint count, 1 when it is below 1.
    int32_t UsableConstraintCount() const;
    // ceil(n / count - 0.001): the lines that `n` cells need at `count` cells a line.
    static int32_t LinesFor(int32_t n, int32_t count);
    // The cells of the axis that fit the rect's size less the padding sum; at least 1.
    int32_t CellsThatFit(int32_t axis);
};
void RegisterManagedClass(GridLayoutGroup::Corner*);
void RegisterManagedClass(GridLayoutGroup::Axis*);
void RegisterManagedClass(GridLayoutGroup::Constraint*);
} // namespace UI
} // namespace OrvexEngine
