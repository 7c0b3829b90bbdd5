/*
 * Lays children out in a row or a column in two passes per axis. CalcAlongAxis reduces the
 * children's sizes to three totals and stores them through SetLayoutInputForAxis;
 * SetChildrenAlongAxis reads the totals back and divides the rect's size by them. The calculation
 * must therefore run first for the same axis, with the same children and settings. Both passes get
 * child sizes from GetChildSizes, so force expand counts equally in the totals and in the shares.
 */
#include "ScriptApi/UiLibrary/UI/HorizontalOrVerticalLayoutGroup.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/UiLibrary/UI/LayoutUtility.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>

namespace OrvexEngine
{
namespace UI
{
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int32_t axis, float& min,
                                                    float& preferred, float& flexible) const
{
    LayoutUtility::GetLayoutSizes(child, axis, min, preferred, flexible);
    // A maximum, not an assignment: a child that asks for flexible size 3 keeps it, and one with 0
    // gets 1.
    if (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight)
        flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float combinedPadding = PaddingSum(axis);
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.0f;
    // True when the axis being measured is not the one the children stack along. A row (isVertical
    // false) gives false for axis 0 and true for axis 1; a column gives the reverse.
    const bool alongOtherAxis = isVertical != (axis == 1);
    const int32_t count = ChildCount();
    for (int32_t i = 0; i < count; ++i)
    {
        float min, preferred, flexible;
        GetChildSizes(ChildAt(i), axis, min, preferred, flexible);
        if (alongOtherAxis)
        {
            // Across the stack the largest child decides. Minimums of 50 and 30 with padding 20
            // give 70.
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    // Each child added a spacing, but there is no gap after the last. Minimums of 50 and 30,
    // spacing 10 and padding 20 give 120, then 110. Without children nothing was added, so nothing
    // is taken off.
    if (!alongOtherAxis && count > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps preferred from falling below minimum, so the divisor in SetChildrenAlongAxis is never
    // negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const Vector2 rectSize = get_rectTransform()->get_rect().get_size();
    const float size = axis == 0 ? rectSize.x : rectSize.y;
    const float combinedPadding = PaddingSum(axis);
    const bool alongOtherAxis = isVertical != (axis == 1);
    const int32_t count = ChildCount();
    if (alongOtherAxis)
    {
        const float innerSize = size - combinedPadding;
        for (int32_t i = 0; i < count; ++i)
        {
            RectTransform* child = ChildAt(i);
            float min, preferred, flexible;
            GetChildSizes(child, axis, min, preferred, flexible);
            // With size 200 and padding 20 the inner size is 180: a child preferring 120 gets 120,
            // a flexible one 180. A minimum of 190 wins over the inner size, so the child then
            // runs into the padding.
            const float requiredSpace = Mathf::Clamp(innerSize, min, flexible > 0.0f ? size : preferred);
            SetChildAlongAxis(child, axis, GetStartOffset(axis, requiredSpace), requiredSpace);
        }
        return;
    }

    const float totalMin = GetTotalMinSize(axis);
    const float totalPreferred = GetTotalPreferredSize(axis);
    const float totalFlexible = GetTotalFlexibleSize(axis);
    // Children start after the leading padding. The alignment case below needs a flexible total of
    // 0, which force expand on this axis rules out as soon as there is a child.
    float pos = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    // Nothing can expand and there is room: the whole row is placed by the alignment.
    if (totalFlexible == 0.0f && totalPreferred < size)
        pos = GetStartOffset(axis, totalPreferred - combinedPadding);
    float minMaxLerp = 0.0f;
    // Equal totals would divide by zero; the fraction then stays 0 and children start from their
    // minimum. With totals of 110 and 210, a size of 160 gives 0.5.
    if (totalMin != totalPreferred)
        minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    float itemFlexibleMultiplier = 0.0f;
    // Surplus per unit of flexible size: size 310, preferred 210 and a flexible total of 2 give
    // 50, so a child with flexible size 1 grows by 50. In this case the fraction above is already
    // 1.
    if (size > totalPreferred && totalFlexible > 0.0f)
        itemFlexibleMultiplier = (size - totalPreferred) / totalFlexible;
    for (int32_t i = 0; i < count; ++i)
    {
        RectTransform* child = ChildAt(i);
        float min, preferred, flexible;
        GetChildSizes(child, axis, min, preferred, flexible);
        const float childSize = Mathf::Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        SetChildAlongAxis(child, axis, pos, childSize);
        pos += childSize + m_Spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::RegisterManagedClass()
{
    using namespace Managed;
    using G = HorizontalOrVerticalLayoutGroup;
    ClassRecord* stored = ClassOf<SerializeField>();
    // Registered as abstract. The two axis methods are public in C++ but protected for managed
    // code.
    ClassBuilder<G>(kUiAssemblyFileName, kUiNamespace, "HorizontalOrVerticalLayoutGroup", ClassOf<LayoutGroup>(),
                    kTypeAttrPublic | kTypeAttrAbstract)
        .Field("m_Spacing", &G::m_Spacing, kFieldFamily, {stored})
        .Field("m_ChildForceExpandWidth", &G::m_ChildForceExpandWidth, kFieldFamily, {stored})
        .Field("m_ChildForceExpandHeight", &G::m_ChildForceExpandHeight, kFieldFamily, {stored})
        .Method<&G::get_spacing>("get_spacing")
        .Method<&G::set_spacing>("set_spacing")
        .Method<&G::get_childForceExpandWidth>("get_childForceExpandWidth")
        .Method<&G::set_childForceExpandWidth>("set_childForceExpandWidth")
        .Method<&G::get_childForceExpandHeight>("get_childForceExpandHeight")
        .Method<&G::set_childForceExpandHeight>("set_childForceExpandHeight")
        .Method<&G::CalcAlongAxis>("CalcAlongAxis", EventSystems::kMethodProtected)
        .Method<&G::SetChildrenAlongAxis>("SetChildrenAlongAxis", EventSystems::kMethodProtected)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
