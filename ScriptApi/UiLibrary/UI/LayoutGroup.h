#pragma once
// LayoutGroup: the abstract base of the components that place the children of their rect. It keeps
// the padding, the child alignment and the children taking part (collected afresh at the start of
// every pass: active, rect transforms, not ignoring layout), reports its totals to its own parent as
// a layout element of priority 0, and places one child on one axis from the group's left or top
// edge. Subclasses compute the totals and the placements.
//
// Setters store and mark the layout dirty only on a change; a RectOffset compares by identity, so
// assigning another offset marks dirty and changing the numbers of the assigned one does not.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct LayoutGroup : EventSystems::UIBehaviour
{
    RectOffset* m_Padding = RectOffset::New();
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    Ref<RectTransform> m_Rect; // cached on first use, not saved
    DrivenRectTransformTracker m_Tracker;
    Vector2 m_TotalMinSize{0.0f, 0.0f};
    Vector2 m_TotalPreferredSize{0.0f, 0.0f};
    Vector2 m_TotalFlexibleSize{0.0f, 0.0f};
    Managed::List<RectTransform*>* m_RectChildren = NewChildList();

    RectOffset* get_padding() const { return m_Padding; }
    void set_padding(RectOffset* value);
    TextAnchor get_childAlignment() const { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value);
    Ref<RectTransform> get_rectTransform();
    Managed::List<RectTransform*>* get_rectChildren() const { return m_RectChildren; }
    int32_t ChildCount() const { return m_RectChildren->m_Size; }
    RectTransform* ChildAt(int32_t index) const;

    // Collects the children taking part; subclasses call it first.
    void CalculateLayoutInputHorizontal();
    float get_minWidth() const { return GetTotalMinSize(0); }
    float get_preferredWidth() const { return GetTotalPreferredSize(0); }
    float get_flexibleWidth() const { return GetTotalFlexibleSize(0); }
    float get_minHeight() const { return GetTotalMinSize(1); }
    float get_preferredHeight() const { return GetTotalPreferredSize(1); }
    float get_flexibleHeight() const { return GetTotalFlexibleSize(1); }
    int32_t get_layoutPriority() const { return 0; }

    float GetTotalMinSize(int32_t axis) const { return AxisOf(m_TotalMinSize, axis); }
    float GetTotalPreferredSize(int32_t axis) const { return AxisOf(m_TotalPreferredSize, axis); }
    float GetTotalFlexibleSize(int32_t axis) const { return AxisOf(m_TotalFlexibleSize, axis); }
    // The padding sum of the axis: left + right (0), top + bottom (1).
    float PaddingSum(int32_t axis) const;
    // The position from the left (0) or top (1) edge of the first child when the children need
    // `requiredSpaceWithoutPadding`: the padding plus the surplus placed by the alignment.
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    // Places `rect` from the group's left (axis 0) or top (axis 1) edge; a null or destroyed rect
    // is skipped.
    void SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos, float size);
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    // No parent, or a parent without any component implementing ILayoutGroup (enabled or not).
    bool get_isRootLayoutGroup();

    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnDidApplyAnimationProperties() { SetDirty(); }
    void OnTransformChildrenChanged() { SetDirty(); }
    // Nothing while not active; otherwise marks the rect's layout for rebuild.
    void SetDirty();

    // Stores `value` when it differs (by value) and marks the layout dirty.
    template <typename T> void SetProperty(T& currentValue, T newValue)
    {
        if (SetPropertyUtility::SetStruct(currentValue, newValue))
            SetDirty();
    }

    static void RegisterManagedClass();

private:
    static Managed::List<RectTransform*>* NewChildList();
    static float AxisOf(Vector2 v, int32_t axis) { return axis == 0 ? v.x : v.y; }
};
} // namespace UI
} // namespace OrvexEngine
