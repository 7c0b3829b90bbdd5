/*
 * Adapts the shared row-or-column layout to a row, by passing isVertical as false, and registers
 * the four layout steps as virtual managed methods.
 */
#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
// The base step comes before CalcAlongAxis reads the children. Axis 0 is the stacking axis here,
// so widths are summed.
void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void HorizontalLayoutGroup::RegisterManagedClass()
{
    using namespace Managed;
    using G = HorizontalLayoutGroup;
    const uint16_t member = kMethodPublic | kMethodVirtual;
    ClassBuilder<G>(kUiAssemblyFileName, kUiNamespace, "HorizontalLayoutGroup",
                    ClassOf<HorizontalOrVerticalLayoutGroup>())
        .Method<&G::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", member)
        .Method<&G::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", member)
        .Method<&G::SetLayoutHorizontal>("SetLayoutHorizontal", member)
        .Method<&G::SetLayoutVertical>("SetLayoutVertical", member)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
