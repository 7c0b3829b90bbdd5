#pragma once
// AspectRatioFitter: keeps its own rect at a width-to-height ratio, deriving one side from the
// other or fitting inside (or covering) the parent rect. It applies itself at once whenever it is
// dirty or its rect changes size, not in the layout pass; its layout calls do nothing.

#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct AspectRatioFitter : EventSystems::UIBehaviour
{
    enum class AspectMode : int32_t
    {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4,
    };

    AspectMode m_AspectMode = AspectMode::None;
    float m_AspectRatio = 1.0f; // width / height
    // Run time only: the own rect, fetched on first use.
    Ref<RectTransform> m_Rect;
    DrivenRectTransformTracker m_Tracker;

    AspectMode get_aspectMode() const { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    float get_aspectRatio() const { return m_AspectRatio; }
    void set_aspectRatio(float value);

    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange() { UpdateRect(); }
    void SetLayoutHorizontal() {}
    void SetLayoutVertical() {}
    // Nothing while not active; otherwise applies the ratio now.
    void SetDirty();

    static void RegisterManagedClass();

private:
    Ref<RectTransform> get_rectTransform();
    void UpdateRect();
    // The size delta along the axis that gives the rect `size` with its current anchors.
    float GetSizeDeltaToProduceSize(float size, int32_t axis);
    // The parent's rect size, (0, 0) without a rect parent.
    Vector2 GetParentSize();
};
void RegisterManagedClass(AspectRatioFitter::AspectMode*);
} // namespace UI
} // namespace OrvexEngine
