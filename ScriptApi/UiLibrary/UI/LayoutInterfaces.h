#pragma once
// The managed layout interfaces (OrvexEngine.UI): elements answer the sizes they want per axis,
// controllers set rects from them (groups their children, self controllers their own rect), and an
// ignorer may take its rect out of its parent group. Axis 0 is horizontal, 1 vertical. The statics
// run an implementer's members by virtual dispatch; a managed exception raises.

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct ILayoutElement : Managed::ObjectHeader
{
    static void CalculateLayoutInputHorizontal(ILayoutElement* element);
    static void CalculateLayoutInputVertical(ILayoutElement* element);
    static float get_minWidth(ILayoutElement* element);
    static float get_preferredWidth(ILayoutElement* element);
    static float get_flexibleWidth(ILayoutElement* element);
    static float get_minHeight(ILayoutElement* element);
    static float get_preferredHeight(ILayoutElement* element);
    static float get_flexibleHeight(ILayoutElement* element);
    static int32_t get_layoutPriority(ILayoutElement* element);

    static void RegisterManagedClass();
};

struct ILayoutController : Managed::ObjectHeader
{
    static void SetLayoutHorizontal(ILayoutController* controller);
    static void SetLayoutVertical(ILayoutController* controller);

    static void RegisterManagedClass();
};

// Marks a controller that sets the rects of its children.
struct ILayoutGroup : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};

// Marks a controller that sets its own rect.
struct ILayoutSelfController : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};

struct ILayoutIgnorer : Managed::ObjectHeader
{
    static bool get_ignoreLayout(ILayoutIgnorer* ignorer);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
