/*
 * Feeds the shared horizontal-or-vertical layout code with a column's settings: axis 0 for widths,
 * axis 1 for heights, and true as the last argument on both axes.
 */
#include "ScriptApi/UiLibrary/UI/VerticalLayoutGroup.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // The base step runs here alone; the vertical calculation goes straight to CalcAlongAxis, so
    // keep this call ahead of the horizontal one.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

void VerticalLayoutGroup::RegisterManagedClass()
{
    using namespace Managed;
    using G = VerticalLayoutGroup;
    const uint16_t member = kMethodPublic | kMethodVirtual;
    ClassBuilder<G>(kUiAssemblyFileName, kUiNamespace, "VerticalLayoutGroup",
                    ClassOf<HorizontalOrVerticalLayoutGroup>())
        .Method<&G::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", member)
        .Method<&G::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", member)
        .Method<&G::SetLayoutHorizontal>("SetLayoutHorizontal", member)
        .Method<&G::SetLayoutVertical>("SetLayoutVertical", member)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
