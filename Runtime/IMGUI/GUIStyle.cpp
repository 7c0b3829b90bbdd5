/*
 * Turns a style and its content into clipped texture and text draws, and answers layout's size
 * questions with the same helpers. DrawWithControlID works out the interaction flags from the GUI
 * state and hands them to Draw, which snaps the rectangle, picks one look through SelectState and
 * paints background, then content. Drawing and most measuring get their text from GetTextLayout,
 * while CalcMinMaxWidth asks the text module directly for an unwrapped width. The GUI state
 * supplies colours, enabled flag and visible rectangle, and the clip texture matrix is shared by
 * successive draws, so DrawContent puts it back after using a narrower clip.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"
#include "Runtime/TextAndCanvas/TextRenderingModule.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
// The text module's fixed tab size and line spacing for GUI text.
constexpr float kGUIStyleTabSize = 16.0f;
constexpr float kGUIStyleLineSpacing = 1.0f;
// Matches the anchor's own column.
constexpr int kGUIStyleAlignmentFromAnchor = 3;

float GUIStyleRound(float v)
{
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would
    // give -3. Moving a rectangle by whole pixels therefore never changes how its edges round.
    return std::floor(v + 0.5f);
}

// The anchor's share of the free space before the content, per axis; (0, 0) above 8.
Vector2f GUIStyleAnchorFractions(int anchor)
{
    if (anchor < 0 || anchor > 8)
        return Vector2f(0.0f, 0.0f);
    // Column and row of a three by three grid: anchor 5 is column 2, row 1, giving (1.0, 0.5), so
    // all free width goes before the content and half of the free height above it.
    return Vector2f(0.5f * float(anchor % 3), 0.5f * float(anchor / 3));
}

Texture* GUIStyleTexture(int32_t instanceID)
{
    // ID 0 skips the lookup, and an ID that names some other kind of object ends as null through
    // the cast. Callers treat null as having no image.
    return instanceID != 0 ? dynamic_cast<Texture*>(PPtrDereferenceOrLoad(instanceID)) : nullptr;
}

bool HasBackground(const GUIStyleState& s)
{
    // Tests the resolved texture and not the ID, so a nonzero ID that yields no texture counts as
    // no background and SelectState moves on to another look.
    return GUIStyleTexture(s.m_Background) != nullptr;
}

// What the styles read of the GUI state.
bool GUIStyleEnabled(const GUIState& state)
{
    return state.enabled != 0;
}
ColorRGBAf GUIStyleHalfAlphaWhenDisabled(const GUIState& state, ColorRGBAf c)
{
    // Callers pass the finished product of the tints, so an alpha of 0.8 becomes 0.4 and the
    // colour channels stay as they are.
    if (!GUIStyleEnabled(state))
        c.a *= 0.5f;
    return c;
}
const Rectf& GUIStyleVisibleRect(const GUIState& state)
{
    return state.clipState.visibleRect;
}

ColorRGBA32 GUIStyleColor32(const ColorRGBAf& c)
{
    return ColorRGBA32::FromColorRGBAf(c);
}

Vector2f GUIStyleImageSize(const GUIStyle& style, const GUIContent& content)
{
    // A text-only style reports no image before the texture is looked up, which also keeps the
    // image out of every size built on this.
    if (style.m_ImagePosition == kGUIStyleTextOnly)
        return Vector2f(0.0f, 0.0f);
    Texture* image = GUIStyleTexture(content.m_Image);
    return image != nullptr ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()))
                            : Vector2f(0.0f, 0.0f);
}

bool GUIStyleHasText(const GUIStyle& style, const GUIContent& content)
{
    return style.m_ImagePosition != kGUIStyleImageOnly && content.m_Text.length > 0;
}

Vector2f GUIStyleTextSize(const TextMeshCacheEntry* layout)
{
    return layout != nullptr ? Vector2f(layout->bounds.width, layout->bounds.height) : Vector2f(0.0f, 0.0f);
}

// The image scale of ImageLeft, ImageAbove and ImageOnly (1 for TextOnly).
float GUIStyleImageScale(const Rectf& q, Vector2f image, Vector2f text, int position)
{
    // Keeps the divisions below away from a zero image size.
    if (image.x <= 0.0f || image.y <= 0.0f)
        return 1.0f;
    float s = 1.0f;
    switch (position)
    {
    case kGUIStyleImageLeft:
        // Text keeps its full width and the image shrinks into the rest, never growing past its
        // own size. With a 100 x 20 rectangle, text 60 wide and a 64 x 32 image, both limits are
        // 0.625 and the image becomes 40 x 20. Text wider than the rectangle would make the scale
        // negative, so it stops at 0 and the image disappears.
        s = std::max(0.0f, std::min({1.0f, (q.width - text.x) / image.x, q.height / image.y}));
        break;
    case kGUIStyleImageAbove:
        s = std::max(0.0f, std::min({1.0f, q.width / image.x, (q.height - text.y) / image.y}));
        break;
    case kGUIStyleImageOnly:
        s = std::min({1.0f, q.width / image.x, q.height / image.y});
        break;
    default:
        break;
    }
    return s;
}

// The combined size of an image and a text side by side, stacked, or alone.
Vector2f GUIStyleCombine(Vector2f image, Vector2f text, int position)
{
    switch (position)
    {
    case kGUIStyleImageLeft:
        return Vector2f(image.x + text.x, std::max(image.y, text.y));
    case kGUIStyleImageAbove:
        return Vector2f(std::max(image.x, text.x), image.y + text.y);
    case kGUIStyleImageOnly:
        return image;
    default:
        return text;
    }
}
} // namespace

Rectf RectOffset::Remove(const Rectf& r) const
{
    // The size is not clamped: padding larger than the rectangle gives a negative width or height.
    // A rectangle at x 10, 100 wide, with 4 left and 6 right becomes x 14, 90 wide.
    return Rectf(r.x + float(m_Left), r.y + float(m_Top), r.width - float(m_Left + m_Right),
                 r.height - float(m_Top + m_Bottom));
}

Rectf RectOffset::Add(const Rectf& r) const
{
    return Rectf(r.x - float(m_Left), r.y - float(m_Top), r.width + float(m_Left + m_Right),
                 r.height + float(m_Top + m_Bottom));
}

GUIStyle::GUIStyle() = default;

GUIStyleState& GUIStyle::State(int index)
{
    // Both overloads share one table this way. The cast only removes the const added on this line,
    // as this overload runs on a non-const object.
    return const_cast<GUIStyleState&>(static_cast<const GUIStyle*>(this)->State(index));
}

const GUIStyleState& GUIStyle::State(int index) const
{
    // The check is gone in builds with NDEBUG, so callers must keep the index in range themselves.
    assert(index >= 0 && index < kStateCount);
    const GUIStyleState* const states[kStateCount] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                                      &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return *states[index];
}

Font* GUIStyle::GetFont() const
{
    // An ID that does not resolve to a font falls through to the defaults just as 0 does.
    if (Font* font = m_Font != 0 ? dynamic_cast<Font*>(PPtrDereferenceOrLoad(m_Font)) : nullptr)
        return font;
    if (Font* font = GetGUIDefaultFont())
        return font;
    return LoadDefaultFont();
}

TextMeshCacheEntry* GUIStyle::GetTextLayout(const Rectf& rect, const GUIContent& content,
                                            const ColorRGBAf& color) const
{
    TextRendering::ITextRendering* module = GetTextRenderingModule();
    if (module == nullptr)
        return nullptr;
    if (m_WordWrap && m_ImagePosition == kGUIStyleImageOnly)
        return nullptr;
    Font* font = GetFont();
    if (font == nullptr)
        return nullptr;
    const Rectf padded = m_Padding.Remove(rect);
    float wrapWidth = 0.0f;
    if (m_WordWrap)
    {
        wrapWidth = padded.width;
        if (m_ImagePosition == kGUIStyleImageLeft)
        {
            // The drawn image width, before the text's own width is known.
            const Vector2f image = GUIStyleImageSize(*this, content);
            // The text size is passed as zero because the layout that would give it is still to be
            // made. With a padded rectangle of 200 x 20 and a 40 x 40 image the scale is 0.5, the
            // image takes 20 and the text wraps at 180.
            if (image.x > 0.0f)
                wrapWidth -= GUIStyleRound(
                    image.x * GUIStyleImageScale(padded, image, Vector2f(0.0f, 0.0f), m_ImagePosition));
        }
    }
    return module->GetTextMesh(content.m_Text.text, content.m_Text.length, font, m_Alignment,
                               kGUIStyleAlignmentFromAnchor, wrapWidth, kGUIStyleTabSize, kGUIStyleLineSpacing,
                               m_RichText != 0, true, GUIStyleColor32(color), m_FontSize, m_FontStyle);
}

// The same product DrawContent forms when m_Normal is the drawn state, including the halved alpha,
// so measuring and drawing then request the text in the same colour.
ColorRGBAf GUIStyle::GetMeasureTextColor(const GUIState& state) const
{
    const ColorRGBAf c =
        m_Normal.m_TextColor * state.color * state.contentColor;
    return GUIStyleHalfAlphaWhenDisabled(state, c);
}

// Picks the look in rising priority: hover, focus, pressed, with disabled overriding them all.
// Apart from m_Normal, a state is returned only if its background resolves, so a text colour set
// on a state without a background has no effect.
const GUIStyleState& GUIStyle::SelectState(const GUIState& state, bool hover, bool active, bool on,
                                           bool keyboardFocus) const
{
    const bool enabled = GUIStyleEnabled(state);
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState& hovered = on ? m_OnHover : m_Hover;
    const GUIStyleState& pressed = on ? m_OnActive : m_Active;
    const GUIStyleState* candidate = nullptr;
    // Keyboard focus without a focused background borrows the hover look, even when the mouse is
    // elsewhere.
    if (keyboardFocus && HasBackground(focused))
        candidate = &focused;
    else if ((keyboardFocus || hover) && HasBackground(hovered))
        candidate = &hovered;
    // Tested last so that pressed beats focus. It needs hover too, so a held control loses the
    // pressed look once the mouse leaves it.
    if (hover && active && HasBackground(pressed))
        candidate = &pressed;
    if (!on)
    {
        if (!enabled)
            candidate = &m_Normal;
    }
    else if (!enabled || candidate == nullptr || !HasBackground(*candidate))
        candidate = &m_OnNormal;
    // An "on" control whose m_OnNormal has no background ends up with m_Normal, and so does an
    // "off" control with no candidate.
    return candidate != nullptr && HasBackground(*candidate) ? *candidate : m_Normal;
}

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool hover, bool active, bool on,
                    bool keyboardFocus) const
{
    // A fixed size replaces the passed one and extends from the rectangle's top left corner.
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // Edges are rounded, not sizes, so neighbours that share an edge coordinate meet on the same
    // pixel. With x 10.4 and width 20.3 the edges are 10 and 31, which makes the drawn width 21.
    const float x0 = GUIStyleRound(rect.x), x1 = GUIStyleRound(rect.x + width);
    const float y0 = GUIStyleRound(rect.y), y1 = GUIStyleRound(rect.y + height);
    // Only vertical culling: long lists scroll vertically.
    const Rectf& visible = GUIStyleVisibleRect(state);
    if (y1 < visible.y || y0 > visible.y + visible.height)
        return;
    const Rectf drawRect(x0, y0, x1 - x0, y1 - y0);
    // Since the pressed look depends on hover, clearing hoverAllowed suppresses that look as well.
    hover = hover && state.shared->hoverAllowed != 0;
    const GUIStyleState& drawState = SelectState(state, hover, active, on, keyboardFocus);
    DrawBackground(state, drawRect, drawState);
    DrawContent(state, drawRect, content, drawState);
}

void GUIStyle::DrawWithControlID(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID,
                                 bool on) const
{
    const float* mouse = state.currentEvent->mousePosition;
    // Left and top edges count as inside, right and bottom do not, so two adjoining controls never
    // both claim the mouse.
    const bool inside =
        rect.x <= mouse[0] && mouse[0] < rect.x + rect.width && rect.y <= mouse[1] && mouse[1] < rect.y + rect.height;
    const bool inClip = state.clipState.mouseInClip != 0;
    const int hot = state.shared->hotControl;
    // While some control is hot, no other control shows hover; 0 means that none is hot.
    const bool hover = inside && inClip && (hot == 0 || hot == controlID);
    // Does not depend on the hot control: the mouse counts as used over this rectangle even while
    // another control holds it.
    if (inside && inClip)
        state.mouseUsed = 1;
    const bool enabled = GUIStyleEnabled(state);
    // The clip is not tested here, but the pressed look also requires hover, which does test it.
    const bool active = hot == controlID && enabled && inside;
    const bool focus = state.keyboardControl == controlID && enabled && state.keyboardFocusShown != 0;
    Draw(state, rect, content, hover, active, on, focus);
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& drawState) const
{
    const Rectf& visible = GUIStyleVisibleRect(state);
    // Set before the early return, so the matrix matches the visible rectangle even when no
    // background is drawn.
    SetGUIClipTextureMatrix(visible);
    Texture* background = GUIStyleTexture(drawState.m_Background);
    // Under a clip without area nothing could show: the draw is not made.
    if (background == nullptr || !IsGUIClipRectDrawable(visible))
        return;
    const ColorRGBAf color = GUIStyleHalfAlphaWhenDisabled(
        state, state.color * state.backgroundColor);
    // Only the painted area grows by m_Overflow; the content is still placed in the ungrown
    // rectangle.
    DrawGUITextureClipped(m_Overflow.Add(rect), background, m_Border.m_Left, m_Border.m_Right, m_Border.m_Top,
                          m_Border.m_Bottom, color);
}

void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content,
                           const GUIStyleState& drawState) const
{
    // Images take the GUI and content colours but not the state's text colour.
    const ColorRGBAf imageColor =
        GUIStyleHalfAlphaWhenDisabled(state, state.color * state.contentColor);
    const ColorRGBAf textColor = GUIStyleHalfAlphaWhenDisabled(
        state, drawState.m_TextColor * state.color * state.contentColor);

    // Takes the unpadded rectangle because GetTextLayout removes m_Padding itself; passing the
    // content rectangle would remove it twice.
    TextMeshCacheEntry* layout = GUIStyleHasText(*this, content) ? GetTextLayout(rect, content, textColor) : nullptr;
    const Vector2f textSize = GUIStyleTextSize(layout);
    const Vector2f imageSize = GUIStyleImageSize(*this, content);
    const Rectf contentRect = m_Padding.Remove(rect);
    const GUIContentRects placed =
        CalcContentRects(contentRect, imageSize, textSize, m_ImagePosition, m_Alignment, m_ContentOffset);

    const Rectf& visible = GUIStyleVisibleRect(state);
    Rectf clip = visible;
    // Content that fits, after the image has been scaled, keeps the visible rectangle as its clip,
    // and the matrix then needs no restoring.
    const bool clipped = m_TextClipping == kGUIStyleTextClip &&
                         (placed.total.x > contentRect.width || placed.total.y > contentRect.height);
    if (clipped)
    {
        // The clip moves with m_ContentOffset, as the placed content does; otherwise shifted
        // content would be cut at the unshifted edge.
        clip = Rectf(contentRect.x + m_ContentOffset.x, contentRect.y + m_ContentOffset.y, contentRect.width,
                     contentRect.height);
        IntersectRect(clip, visible);
    }
    // Nothing of a draw under a clip without area can show: it is not made at all.
    if (!IsGUIClipRectDrawable(clip))
        return;
    if (clipped)
        SetGUIClipTextureMatrix(clip);
    else
        SetGUIClipTextureMatrix(visible);

    if (placed.text.width > 0.0f && layout != nullptr)
        DrawGUIText(*this, placed.text, layout);
    if (placed.image.width > 0.0f)
        if (Texture* image = GUIStyleTexture(content.m_Image))
            DrawGUITextureClipped(placed.image, image, 0, 0, 0, 0, imageColor);

    // Later draws rely on the visible rectangle's matrix and would otherwise be cut to this
    // style's content area.
    if (clipped)
        SetGUIClipTextureMatrix(visible);
}

// Scales the image, anchors the combined block, then places the parts inside it. For a 100 x 20
// rectangle at the origin, a 16 x 16 image left of 40 x 14 text and anchor 4, the total is 56 x 16
// and the block starts at (22, 2). The image sits there and the text at (39, 3).
GUIContentRects GUIStyle::CalcContentRects(const Rectf& q, Vector2f image, Vector2f text, int position,
                                           int alignment, Vector2f offset)
{
    GUIContentRects out;
    if (image.x > 0.0f && position != kGUIStyleTextOnly)
    {
        const float s = GUIStyleImageScale(q, image, text, position);
        // A strongly shrunk image can round to width 0, and is then placed as if there were none.
        image = Vector2f(GUIStyleRound(image.x * s), GUIStyleRound(image.y * s));
    }
    const Vector2f total = GUIStyleCombine(image, text, position);
    out.total = total;
    const Vector2f f = GUIStyleAnchorFractions(alignment);
    // Free space may be negative: centred content 60 wide in a width of 40 starts 10 pixels before
    // the rectangle and sticks out equally on both sides.
    const float x = GUIStyleRound(q.x + f.x * (q.width - total.x) + offset.x);
    const float y = GUIStyleRound(q.y + f.y * (q.height - total.y) + offset.y);
    switch (position)
    {
    case kGUIStyleImageLeft:
        if (image.x > 0.0f)
            out.image = Rectf(x, y + (total.y - image.y) * 0.5f, image.x, image.y);
        // The extra pixel separates text from image and is left out when there is no image. The
        // total does not include it.
        if (text.x > 0.0f)
            out.text = Rectf(image.x > 0.0f ? x + image.x + 1.0f : x, y + (total.y - text.y) * 0.5f, text.x, text.y);
        break;
    case kGUIStyleImageAbove:
        // The narrower part is centred over the wider one whatever the anchor, which moves only
        // the whole block. An image 20 wide above text 50 wide starts 15 pixels in.
        if (image.x > 0.0f)
            out.image = Rectf(GUIStyleRound(x + (total.x - image.x) * 0.5f), y, image.x, image.y);
        if (text.x > 0.0f)
            out.text = Rectf(GUIStyleRound(x + (total.x - text.x) * 0.5f), y + image.y, text.x, text.y);
        break;
    case kGUIStyleImageOnly:
        if (image.x > 0.0f)
            out.image = Rectf(GUIStyleRound(x + (total.x - image.x) * 0.5f), y, image.x, image.y);
        break;
    default:
        if (text.x > 0.0f)
            out.text = Rectf(x, y, text.x, text.y);
        break;
    }
    return out;
}

Vector2f GUIStyle::CalcSize(const GUIState& state, const GUIContent& content) const
{
    // With both sizes fixed the answer does not depend on the content, so no text is laid out.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const Vector2f text =
        GUIStyleHasText(*this, content)
            ? GUIStyleTextSize(GetTextLayout(Rectf(0.0f, 0.0f, 0.0f, 0.0f), content, GetMeasureTextColor(state)))
            : Vector2f(0.0f, 0.0f);
    // Measured at the image's own size, as there is no rectangle yet to scale it into.
    const Vector2f image = GUIStyleImageSize(*this, content);
    Vector2f size = GUIStyleCombine(image, text, m_ImagePosition);
    // Empty content still gets the height of a line, so a control does not collapse when its text
    // is cleared.
    if (m_ImagePosition != kGUIStyleImageOnly && content.m_Text.length == 0 && image.x <= 0.0f)
        size.y = GetLineHeight();
    // Padding is added only to a measured axis. Content of 40 x 14 with 4 on each side gives 48 x
    // 22, and with m_FixedWidth at 100 it gives 100 x 22.
    return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : size.x + float(m_Padding.m_Left + m_Padding.m_Right),
                    m_FixedHeight != 0.0f ? m_FixedHeight : size.y + float(m_Padding.m_Top + m_Padding.m_Bottom));
}

float GUIStyle::CalcHeight(const GUIState& state, const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    // The height passed here matters only to the image scale under word wrap. A height of 0 would
    // scale the image to nothing, and the text would wrap as if no image stood beside it.
    const float text = GUIStyleHasText(*this, content)
                           ? GUIStyleTextSize(GetTextLayout(Rectf(0.0f, 0.0f, width, 1000.0f), content,
                                                            GetMeasureTextColor(state)))
                                 .y
                           : 0.0f;
    const float image = GUIStyleImageSize(*this, content).y;
    float height = text;
    switch (m_ImagePosition)
    {
    case kGUIStyleImageLeft:
        height = std::max(image, text);
        break;
    case kGUIStyleImageAbove:
        height = image + text;
        break;
    case kGUIStyleImageOnly:
        height = image;
        break;
    default:
        break;
    }
    if (m_ImagePosition != kGUIStyleImageOnly && content.m_Text.length == 0 && image <= 0.0f)
        height = GetLineHeight();
    return height + float(m_Padding.m_Top + m_Padding.m_Bottom);
}

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    TextRendering::ITextRendering* module = GetTextRenderingModule();
    // Both outputs keep what the caller put in them, so they need a value before the call.
    if (module == nullptr)
        return;
    float w = 0.0f;
    if (content.m_Text.length > 0)
    {
        Font* font = GetFont();
        // The style's font size and font style apply only when its own font was found; a fallback
        // font is measured with 0 for both.
        const bool ownFont = m_Font != 0 && font != nullptr && font->GetInstanceID() == m_Font;
        if (font != nullptr)
            w = GUIStyleTextSize(module->GetTextMesh(content.m_Text.text, content.m_Text.length, font, m_Alignment,
                                                     kGUIStyleAlignmentFromAnchor, 0.0f, kGUIStyleTabSize,
                                                     kGUIStyleLineSpacing, m_RichText != 0, true,
                                                     ColorRGBA32(255, 255, 255, 255), ownFont ? m_FontSize : 0,
                                                     ownFont ? m_FontStyle : 0))
                    .x;
    }
    maxWidth = w;
    // Wrapping text may be squeezed to 32 but never below its own width if that is less: 200 wide
    // gives 32 to 200, while 20 wide gives 20 for both.
    minWidth = m_WordWrap && w >= 32.0f ? 32.0f : w;
    Texture* image = GUIStyleTexture(content.m_Image);
    if (image != nullptr)
    {
        const float iw = float(image->GetDataWidth());
        // The image replaces, widens or extends the text range. From 32 to 200 with an image 50
        // wide, above gives 50 to 200 and left gives 82 to 250.
        switch (m_ImagePosition)
        {
        case kGUIStyleImageOnly:
            minWidth = maxWidth = iw;
            break;
        case kGUIStyleImageAbove:
            minWidth = std::max(minWidth, iw);
            maxWidth = std::max(maxWidth, iw);
            break;
        case kGUIStyleImageLeft:
            minWidth += iw;
            maxWidth += iw;
            break;
        default:
            break;
        }
    }
    minWidth += float(m_Padding.m_Left + m_Padding.m_Right);
    maxWidth += float(m_Padding.m_Left + m_Padding.m_Right);
}

float GUIStyle::GetLineHeight() const
{
    Font* font = GetFont();
    if (font == nullptr)
        return 0.0f;
    const float spacing = font->GetLineSpacing();
    // The second test prevents a division by zero. Spacing 18 in a font of size 16 becomes 36 when
    // m_FontSize is 32.
    if (m_FontSize != 0 && font->GetFontSize() != 0)
        return spacing * float(m_FontSize) / float(font->GetFontSize());
    return spacing;
}

Vector2f GUIStyle::GetCursorPixelPosition(const GUIState& state, const Rectf& rect, const GUIContent& content,
                                          int cursorIndex) const
{
    // Requested for empty text as well, without the length test that drawing and measuring make
    // first.
    TextMeshCacheEntry* layout = GetTextLayout(rect, content, GetMeasureTextColor(state));
    if (layout == nullptr)
        return Vector2f(0.0f, 0.0f);
    // The module needs no null check here, because GetTextLayout returns null without one. The
    // content offset is added afterwards, since the module is given only the padded rectangle.
    const Vector2f p = GetTextRenderingModule()->GetCursorPosition(layout, m_Padding.Remove(rect), cursorIndex);
    return Vector2f(p.x + m_ContentOffset.x, p.y + m_ContentOffset.y);
}
