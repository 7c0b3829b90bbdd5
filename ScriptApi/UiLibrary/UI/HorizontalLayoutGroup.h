#pragma once
// HorizontalLayoutGroup: places the children of its rect in one row, left to right.

#include "ScriptApi/UiLibrary/UI/HorizontalOrVerticalLayoutGroup.h"

namespace OrvexEngine
{
namespace UI
{
struct HorizontalLayoutGroup : HorizontalOrVerticalLayoutGroup
{
    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
