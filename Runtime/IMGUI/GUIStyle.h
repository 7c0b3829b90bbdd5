#pragma once
// The native GUI style record: how a piece of immediate-mode GUI looks (per-state backgrounds and
// text colours, spacing, font and text settings, image placement, fixed sizes), and how it draws
// and measures content. A script's GUIStyle object owns one; the script serializer stores its
// fields. Copied by plain assignment. Drawing goes through GUIManager.h (clipped textures and
// text), text layout through the text rendering module; main thread only.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>
#include <string>

// Qualified where used: the scripting API has classes of the same names.
class Font;
class GUIContent;
class GUIState;
struct TextMeshCacheEntry;

// Space around or inside a GUI rectangle, in pixels.
struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    // The rectangle less (or grown by) the offsets.
    Rectf Remove(const Rectf& r) const;
    Rectf Add(const Rectf& r) const;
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

enum GUIStyleImagePosition : int32_t
{
    kGUIStyleImageLeft = 0,
    kGUIStyleImageAbove = 1,
    kGUIStyleImageOnly = 2,
    kGUIStyleTextOnly = 3,
};

// Where CalcContentRects places the content.
struct GUIContentRects
{
    Rectf image;      // empty (width 0) without an image
    Rectf text;       // empty without text
    Vector2f total;   // the combined content's size
};

class GUIStyle
{
public:
    enum { kStateCount = 8 };

    // Eight empty states with opaque black text, no spacing, the default font at size 0, no word
    // wrap, rich text, content overflowing the rectangle, image left of the text.
    GUIStyle();

    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    int32_t m_Font = 0; // instance ID of a Font; 0 for the default font
    int32_t m_Alignment = 0; // TextAnchor 0-8
    uint8_t m_WordWrap = 0;
    uint8_t m_RichText = 1;
    int32_t m_TextClipping = kGUIStyleTextOverflow;
    int32_t m_ImagePosition = kGUIStyleImageLeft;
    Vector2f m_ContentOffset{0.0f, 0.0f};
    float m_FixedWidth = 0.0f;  // 0: not fixed
    float m_FixedHeight = 0.0f; // 0: not fixed
    int32_t m_FontSize = 0;     // 0: the font's own size
    int32_t m_FontStyle = 0;
    uint8_t m_StretchWidth = 1;
    uint8_t m_StretchHeight = 0;

    // The states in stored order: normal, hover, active, focused, then the four "on" states.
    GUIStyleState& State(int index);
    const GUIStyleState& State(int index) const;

    // The style's font, else the GUI default font, else the built-in default font; null when even
    // that cannot be loaded.
    ::Font* GetFont() const;

    // Draws background and content into the rectangle (snapped to pixels, culled vertically
    // against the visible rectangle) in the state that hover, active, on and focus select.
    void Draw(::GUIState& state, const Rectf& rect, const ::GUIContent& content, bool hover, bool active, bool on,
              bool keyboardFocus) const;
    // Draw with hover, active and focus derived from the GUI state for the control; a hovered
    // control marks the mouse used.
    void DrawWithControlID(::GUIState& state, const Rectf& rect, const ::GUIContent& content, int controlID,
                           bool on) const;

    // The state whose background and text colour draw: see the .cpp for the rules.
    const GUIStyleState& SelectState(const ::GUIState& state, bool hover, bool active, bool on,
                                     bool keyboardFocus) const;
    // The background nine-sliced into the rectangle grown by m_Overflow; sets the clip texture
    // matrix from the visible rectangle.
    void DrawBackground(::GUIState& state, const Rectf& rect, const GUIStyleState& drawState) const;
    // The image and text placed in the rectangle less m_Padding, clipped by m_TextClipping.
    void DrawContent(::GUIState& state, const Rectf& rect, const ::GUIContent& content,
                     const GUIStyleState& drawState) const;
    // Places an image of (iw, ih) and a text of (tw, th) in the content rectangle.
    static GUIContentRects CalcContentRects(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize,
                                            int imagePosition, int alignment, Vector2f contentOffset);

    // The content's size with padding (or the fixed sizes).
    Vector2f CalcSize(const ::GUIState& state, const ::GUIContent& content) const;
    // The content's height at a width, with padding.
    float CalcHeight(const ::GUIState& state, const ::GUIContent& content, float width) const;
    // The narrowest and widest the content can be laid out, with padding; (0, 0) untouched
    // without a text rendering module.
    void CalcMinMaxWidth(const ::GUIContent& content, float& minWidth, float& maxWidth) const;
    // The font's line spacing scaled to m_FontSize; 0 without a font.
    float GetLineHeight() const;
    // Where the cursor at a code unit index sits in the rectangle; (0, 0) without a layout.
    Vector2f GetCursorPixelPosition(const ::GUIState& state, const Rectf& rect, const ::GUIContent& content,
                                    int cursorIndex) const;
    // The content's text laid out in the rectangle less m_Padding with the style's text settings
    // and colour; null without text rendering module (and for word-wrapped image-only content).
    ::TextMeshCacheEntry* GetTextLayout(const Rectf& rect, const ::GUIContent& content, const ColorRGBAf& color) const;
    // The text colour measuring lays out with: m_Normal's colour x GUI colour x content colour.
    ColorRGBAf GetMeasureTextColor(const ::GUIState& state) const;
};
