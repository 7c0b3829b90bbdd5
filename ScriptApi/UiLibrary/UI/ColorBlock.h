#pragma once
// ColorBlock: the tint colours of a selectable's four states, their multiplier and the fade time;
// stored with the selectable. A block made without defaultColorBlock is all zero.

#include "ScriptApi/Color.h"

namespace OrvexEngine
{
namespace UI
{
struct ColorBlock
{
    Color m_NormalColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color m_HighlightedColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color m_PressedColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color m_DisabledColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_ColorMultiplier = 0.0f;
    float m_FadeDuration = 0.0f;

    Color get_normalColor() const { return m_NormalColor; }
    void set_normalColor(Color value) { m_NormalColor = value; }
    Color get_highlightedColor() const { return m_HighlightedColor; }
    void set_highlightedColor(Color value) { m_HighlightedColor = value; }
    Color get_pressedColor() const { return m_PressedColor; }
    void set_pressedColor(Color value) { m_PressedColor = value; }
    Color get_disabledColor() const { return m_DisabledColor; }
    void set_disabledColor(Color value) { m_DisabledColor = value; }
    float get_colorMultiplier() const { return m_ColorMultiplier; }
    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
    float get_fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }

    // Normal white, highlighted 245/255 grey, pressed 200/255 grey, disabled 200/255 grey at alpha
    // 128/255, multiplier 1, fade 0.1 s.
    static ColorBlock get_defaultColorBlock();

    // Field by field, the colours by the engine's colour equality.
    friend bool operator==(const ColorBlock& lhs, const ColorBlock& rhs)
    {
        return !(lhs.m_NormalColor != rhs.m_NormalColor) && !(lhs.m_HighlightedColor != rhs.m_HighlightedColor) &&
               !(lhs.m_PressedColor != rhs.m_PressedColor) && !(lhs.m_DisabledColor != rhs.m_DisabledColor) &&
               lhs.m_ColorMultiplier == rhs.m_ColorMultiplier && lhs.m_FadeDuration == rhs.m_FadeDuration;
    }

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
