#pragma once
// LayoutElement: the sizes a scene sets for one rect, answered with priority 1 so that they override
// what the rect's graphics answer. Negative values (the defaults) are no opinion. A change, enabling,
// disabling, a parent change and an animated change ask the rebuilder for a layout pass.

#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct LayoutElement : EventSystems::UIBehaviour
{
    bool m_IgnoreLayout = false;
    float m_MinWidth = -1.0f;
    float m_MinHeight = -1.0f;
    float m_PreferredWidth = -1.0f;
    float m_PreferredHeight = -1.0f;
    float m_FlexibleWidth = -1.0f;
    float m_FlexibleHeight = -1.0f;

    bool get_ignoreLayout() const { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value);
    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() const { return m_MinWidth; }
    void set_minWidth(float value);
    float get_minHeight() const { return m_MinHeight; }
    void set_minHeight(float value);
    float get_preferredWidth() const { return m_PreferredWidth; }
    void set_preferredWidth(float value);
    float get_preferredHeight() const { return m_PreferredHeight; }
    void set_preferredHeight(float value);
    float get_flexibleWidth() const { return m_FlexibleWidth; }
    void set_flexibleWidth(float value);
    float get_flexibleHeight() const { return m_FlexibleHeight; }
    void set_flexibleHeight(float value);
    int32_t get_layoutPriority() const { return 1; }

    void OnEnable();
    void OnDisable();
    void OnTransformParentChanged() { SetDirty(); }
    void OnBeforeTransformParentChanged() { SetDirty(); }
    void OnDidApplyAnimationProperties() { SetDirty(); }
    // Nothing while not active; otherwise marks the rect's layout for rebuild.
    void SetDirty();

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
