#pragma once
// ContentSizeFitter: a self controller that sizes its own rect, per axis, to the minimum or the
// preferred size that the rect's own layout elements answer. It runs inside the layout pass, which
// calculates the children before it sets the rect, so the size is the one of this pass's inputs.

#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct ContentSizeFitter : EventSystems::UIBehaviour
{
    enum class FitMode : int32_t
    {
        Unconstrained = 0, // the axis is left alone
        MinSize = 1,
        PreferredSize = 2,
    };

    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
    // Run time only: the own rect, fetched on first use.
    Ref<RectTransform> m_Rect;
    DrivenRectTransformTracker m_Tracker;

    FitMode get_horizontalFit() const { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode get_verticalFit() const { return m_VerticalFit; }
    void set_verticalFit(FitMode value);

    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange() { SetDirty(); }
    // The tracker is cleared here only, so both axes' records live until the next pass.
    void SetLayoutHorizontal();
    void SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }
    // Nothing while not active; otherwise marks the own rect's layout for rebuild.
    void SetDirty();

    static void RegisterManagedClass();

private:
    Ref<RectTransform> get_rectTransform();
    void HandleSelfFittingAlongAxis(int32_t axis);
};
void RegisterManagedClass(ContentSizeFitter::FitMode*);
} // namespace UI
} // namespace OrvexEngine
