#pragma once
// LayoutUtility: the minimum, preferred and flexible size of a rect along an axis, as the enabled
// layout elements on its game object answer. The highest priority wins whatever its size; among
// equal priorities the largest answer (the first of equal ones); negative answers are no opinion.
// A preferred size never falls below the minimum of its axis. Allocates nothing: the component list
// is borrowed from ComponentListPool.

#include "ScriptApi/Ref.h"
#include "ScriptApi/Transform.h"

namespace OrvexEngine
{
struct Component;

namespace UI
{
struct ILayoutElement;

struct LayoutUtility
{
    using Property = float (*)(ILayoutElement*);

    static float GetMinSize(Ref<RectTransform> rect, int32_t axis);
    static float GetPreferredSize(Ref<RectTransform> rect, int32_t axis);
    static float GetFlexibleSize(Ref<RectTransform> rect, int32_t axis);
    static float GetMinWidth(Ref<RectTransform> rect);
    static float GetPreferredWidth(Ref<RectTransform> rect);
    static float GetFlexibleWidth(Ref<RectTransform> rect);
    static float GetMinHeight(Ref<RectTransform> rect);
    static float GetPreferredHeight(Ref<RectTransform> rect);
    static float GetFlexibleHeight(Ref<RectTransform> rect);
    // GetMinSize, GetPreferredSize and GetFlexibleSize of one axis from one walk over the elements
    // (what a group asks of each child); the same answers as the three calls.
    static void GetLayoutSizes(Ref<RectTransform> rect, int32_t axis, float& min, float& preferred, float& flexible);
    static float GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue);
    // A null or destroyed rect answers 0 (not defaultValue) and no source.
    static float GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue,
                                   ILayoutElement** source);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
