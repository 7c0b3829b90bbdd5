#pragma once
// The native GUI style record: how a piece of immediate-mode GUI looks (per-state backgrounds and
// text colours, spacing, font and text settings). A script's GUIStyle object owns one; the script
// serializer stores its fields. Copied by plain assignment.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>
#include <string>

// Space around or inside a GUI rectangle, in pixels.
struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;
};

// What a style draws in one state (normal, hover, ...): a background texture and the text colour.
struct GUIStyleState
{
    int32_t m_Background = 0; // instance ID of a Texture2D; 0 for none
    ColorRGBAf m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};
};

enum GUIStyleTextClipping : int32_t
{
    kGUIStyleTextOverflow = 0,
    kGUIStyleTextClip = 1,
};

class GUIStyle
{
public:
    enum { kStateCount = 8 };

    // Eight empty states with opaque black text, no spacing, the default font at size 0, no word
    // wrap, text clipped to the rectangle.
    GUIStyle();

    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    int32_t m_Font = 0; // instance ID of a Font; 0 for the default font
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    uint8_t m_WordWrap = 0;
    uint8_t m_RichText = 1;
    int32_t m_TextClipping = kGUIStyleTextClip;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset{0.0f, 0.0f};
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    uint8_t m_StretchWidth = 1;
    uint8_t m_StretchHeight = 0;

    // The states in stored order: normal, hover, active, focused, then the four "on" states.
    GUIStyleState& State(int index);
    const GUIStyleState& State(int index) const;
};
