#pragma once
// HorizontalOrVerticalLayoutGroup: the children in one row or one column. Along the stacking axis
// the totals add up (with spacing) and the rect's size is shared out: below the total minimum each
// child gets its minimum, up to the preferred total each moves from minimum to preferred by the same
// fraction, beyond it the surplus goes by flexible size. Across it, each child takes the inner size
// (flexible) or at most its preferred size, placed by the alignment. Force expand makes every
// child's flexible size at least 1.

#include "ScriptApi/UiLibrary/UI/LayoutGroup.h"

namespace OrvexEngine
{
namespace UI
{
struct HorizontalOrVerticalLayoutGroup : LayoutGroup
{
    float m_Spacing = 0.0f;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;

    float get_spacing() const { return m_Spacing; }
    void set_spacing(float value) { SetProperty(m_Spacing, value); }
    bool get_childForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }

    // The totals of `axis`; `isVertical` says which axis the children stack along.
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);

    static void RegisterManagedClass();

private:
    // The child's minimum, preferred and flexible sizes, force expand applied.
    void GetChildSizes(RectTransform* child, int32_t axis, float& min, float& preferred, float& flexible) const;
};
} // namespace UI
} // namespace OrvexEngine
