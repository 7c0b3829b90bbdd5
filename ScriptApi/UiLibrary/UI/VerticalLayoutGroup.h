#pragma once
// VerticalLayoutGroup: places the children of its rect in one column, top to bottom.

#include "ScriptApi/UiLibrary/UI/HorizontalOrVerticalLayoutGroup.h"

namespace OrvexEngine
{
namespace UI
{
struct VerticalLayoutGroup : HorizontalOrVerticalLayoutGroup
{
    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
