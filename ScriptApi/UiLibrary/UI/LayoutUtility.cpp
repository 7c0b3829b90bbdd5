/*
 * Works out how small, how large and how stretchable a rect wants to be by asking the enabled
 * layout elements on its game object. The single getters go through GetLayoutProperty, which
 * borrows a pooled component list, keeps the winning answer while it walks the list, and then
 * returns the list. GetLayoutSizes does this for the three sizes of one axis in a single walk,
 * with one PropertyAnswer for each. The selection rules are written out twice, in
 * GetLayoutProperty and in PropertyAnswer::Offer, so a change to one needs the same change in the
 * other.
 */
#include "ScriptApi/UiLibrary/UI/LayoutUtility.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/ListPools.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>
#include <limits>

namespace OrvexEngine
{
namespace UI
{
namespace
{
// A component that is no behaviour has no enabled switch, so it counts as enabled. A behaviour
// must have its own flag set and also be active and enabled.
bool EnabledIfBehaviour(Component* component)
{
    if (!IsInstanceOfClass(component, Managed::ClassOf<Behaviour>()))
        return true;
    auto* behaviour = static_cast<Behaviour*>(component);
    return behaviour->get_enabled() && behaviour->get_isActiveAndEnabled();
}
} // namespace

float LayoutUtility::GetMinSize(Ref<RectTransform> rect, int32_t axis)
{
    // Axis 0 is the width; any other value is taken as the height.
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}
float LayoutUtility::GetPreferredSize(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}
float LayoutUtility::GetFlexibleSize(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}
float LayoutUtility::GetMinWidth(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0.0f);
}
float LayoutUtility::GetPreferredWidth(Ref<RectTransform> rect)
{
    // The two queries pick their winners independently, so the minimum may come from one component
    // and the preferred size from another. With a minimum of 50 and a preferred width of 30 the
    // answer is 50.
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0.0f),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredWidth, 0.0f));
}
float LayoutUtility::GetFlexibleWidth(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_flexibleWidth, 0.0f);
}
float LayoutUtility::GetMinHeight(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0.0f);
}
float LayoutUtility::GetPreferredHeight(Ref<RectTransform> rect)
{
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0.0f),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredHeight, 0.0f));
}
float LayoutUtility::GetFlexibleHeight(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_flexibleHeight, 0.0f);
}

float LayoutUtility::GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue)
{
    ILayoutElement* source = nullptr;
    // The longer overload writes through its source pointer unconditionally, so it gets a local
    // even though the winner is not wanted here.
    return GetLayoutProperty(rect, property, defaultValue, &source);
}

float LayoutUtility::GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue,
                                       ILayoutElement** source)
{
    *source = nullptr;
    if (!rect)
        return 0.0f;
    float result = defaultValue;
    // Starting at the lowest int lets the first non-negative answer of any higher priority replace
    // the default, even when it is smaller than the default.
    int32_t bestPriority = std::numeric_limits<int32_t>::min();
    ComponentListPool::ListType* components = ComponentListPool::Get();
    rect->GetComponents(Binding::TypeOfClass(Managed::ClassOf<ILayoutElement>()), components);
    for (int32_t i = 0; i < components->m_Size; ++i)
    {
        auto* component = static_cast<Component*>(Managed::ListReferenceAt(components, i));
        if (!EnabledIfBehaviour(component))
            continue;
        // The list was queried for ILayoutElement, so the cast only retypes the pointer to the
        // same object.
        auto* element = reinterpret_cast<ILayoutElement*>(component);
        const int32_t priority = ILayoutElement::get_layoutPriority(element);
        // Tested before the property is read, so an outranked element costs no property call.
        // Equal priorities go on to the size comparison.
        if (priority < bestPriority)
            continue;
        const float value = property(element);
        // Skipping here leaves bestPriority alone, so an element without an opinion does not
        // silence those below it: priority 2 answering -1 and priority 1 answering 40 give 40 in
        // either order.
        if (value < 0.0f)
            continue;
        if (priority > bestPriority)
        {
            // A higher priority replaces even a larger result: 100 at priority 0 followed by 20 at
            // priority 1 gives 20.
            result = value;
            bestPriority = priority;
            *source = element;
        }
        else if (value > result)
        {
            result = value;
            *source = element;
        }
    }
    ComponentListPool::Release(components);
    return result;
}

namespace
{
// One property's running answer, by the rules of GetLayoutProperty.
struct PropertyAnswer
{
    float result = 0.0f;
    int32_t bestPriority = std::numeric_limits<int32_t>::min();

    // Takes the answers in any order. From zero, (1, 40) gives 40, (1, 60) gives 60, (0, 200) is
    // outranked, (2, -1) is ignored without raising the priority, and (2, 10) gives 10.
    void Offer(int32_t priority, float value)
    {
        if (priority < bestPriority || value < 0.0f)
            return;
        if (priority > bestPriority)
        {
            result = value;
            bestPriority = priority;
        }
        else if (value > result)
            result = value;
    }
};
} // namespace

void LayoutUtility::GetLayoutSizes(Ref<RectTransform> rect, int32_t axis, float& min, float& preferred,
                                   float& flexible)
{
    // The outputs are written before the rect is tested, so a null or destroyed rect yields three
    // zeros.
    min = preferred = flexible = 0.0f;
    if (!rect)
        return;
    PropertyAnswer minAnswer, preferredAnswer, flexibleAnswer;
    ComponentListPool::ListType* components = ComponentListPool::Get();
    rect->GetComponents(Binding::TypeOfClass(Managed::ClassOf<ILayoutElement>()), components);
    for (int32_t i = 0; i < components->m_Size; ++i)
    {
        auto* component = static_cast<Component*>(Managed::ListReferenceAt(components, i));
        if (!EnabledIfBehaviour(component))
            continue;
        auto* element = reinterpret_cast<ILayoutElement*>(component);
        // The priority is read once and shared by the three offers, but each answer keeps its own
        // best: an element of priority 5 that states only a minimum leaves the preferred size to
        // lower ones.
        const int32_t priority = ILayoutElement::get_layoutPriority(element);
        if (axis == 0)
        {
            minAnswer.Offer(priority, ILayoutElement::get_minWidth(element));
            preferredAnswer.Offer(priority, ILayoutElement::get_preferredWidth(element));
            flexibleAnswer.Offer(priority, ILayoutElement::get_flexibleWidth(element));
        }
        else
        {
            minAnswer.Offer(priority, ILayoutElement::get_minHeight(element));
            preferredAnswer.Offer(priority, ILayoutElement::get_preferredHeight(element));
            flexibleAnswer.Offer(priority, ILayoutElement::get_flexibleHeight(element));
        }
    }
    ComponentListPool::Release(components);
    min = minAnswer.result;
    // The same floor as in GetPreferredWidth and GetPreferredHeight, applied after the walk
    // because the winning minimum is not known earlier.
    preferred = std::max(minAnswer.result, preferredAnswer.result);
    flexible = flexibleAnswer.result;
}

void LayoutUtility::RegisterManagedClass()
{
    using namespace Managed;
    using L = LayoutUtility;
    // Abstract together with sealed is how the runtime describes a static class. GetLayoutProperty
    // and GetLayoutSizes are not registered, so they serve C++ callers only.
    ClassBuilder<L>(kUiAssemblyFileName, kUiNamespace, "LayoutUtility", nullptr,
                    kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed)
        .Method<&L::GetMinSize>("GetMinSize")
        .Method<&L::GetPreferredSize>("GetPreferredSize")
        .Method<&L::GetFlexibleSize>("GetFlexibleSize")
        .Method<&L::GetMinWidth>("GetMinWidth")
        .Method<&L::GetPreferredWidth>("GetPreferredWidth")
        .Method<&L::GetFlexibleWidth>("GetFlexibleWidth")
        .Method<&L::GetMinHeight>("GetMinHeight")
        .Method<&L::GetPreferredHeight>("GetPreferredHeight")
        .Method<&L::GetFlexibleHeight>("GetFlexibleHeight")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
