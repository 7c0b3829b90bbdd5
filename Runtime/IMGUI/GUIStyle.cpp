#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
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
    return std::floor(v + 0.5f);
}

// The anchor's share of the free space before the content, per axis; (0, 0) above 8.
Vector2f GUIStyleAnchorFractions(int anchor)
{
    if (anchor < 0 || anchor > 8)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(0.5f * float(anchor % 3), 0.5f * float(anchor / 3));
}

Texture* GUIStyleTexture(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Texture*>(PPtrDereferenceOrLoad(instanceID)) : nullptr;
}

ColorRGBA32 GUIStyleColor32(const ColorRGBAf& c)
{
    return ColorRGBA32::FromColorRGBAf(c);
}

Vector2f GUIStyleImageSize(const GUIStyle& style, const GUIContent& content)
{
    if (style.m_ImagePosition == kGUIStyleTextOnly)
        return Vector2f(0.0f, 0.0f);
    Texture* image = GUIStyleTexture(content.m_Image);
    return image != nullptr ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()))
                            : Vector2f(0.0f, 0.0f);
}

Vector2f GUIStyleTextSize(const TextMeshCacheEntry* layout)
{
    return layout != nullptr ? Vector2f(layout->bounds.width, layout->bounds.height) : Vector2f(0.0f, 0.0f);
}

// The image scale of ImageLeft, ImageAbove and ImageOnly (1 for TextOnly).
float GUIStyleImageScale(const Rectf& q, Vector2f image, Vector2f text, int position)
{
    if (image.x <= 0.0f || image.y <= 0.0f)
        return 1.0f;
    float s = 1.0f;
    switch (position)
    {
    case kGUIStyleImageLeft:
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
    return const_cast<GUIStyleState&>(static_cast<const GUIStyle*>(this)->State(index));
}

const GUIStyleState& GUIStyle::State(int index) const
{
    assert(index >= 0 && index < kStateCount);
    const GUIStyleState* const states[kStateCount] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                                      &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return *states[index];
}

Font* GUIStyle::GetFont() const
{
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
            if (image.x > 0.0f)
                wrapWidth -= GUIStyleRound(
                    image.x * GUIStyleImageScale(padded, image, Vector2f(0.0f, 0.0f), m_ImagePosition));
        }
    }
    return module->GetTextMesh(content.m_Text.text, content.m_Text.length, font, m_Alignment,
                               kGUIStyleAlignmentFromAnchor, wrapWidth, kGUIStyleTabSize, kGUIStyleLineSpacing,
                               m_RichText != 0, true, GUIStyleColor32(color), m_FontSize, m_FontStyle);
}

GUIContentRects GUIStyle::CalcContentRects(const Rectf& q, Vector2f image, Vector2f text, int position,
                                           int alignment, Vector2f offset)
{
    GUIContentRects out;
    if (image.x > 0.0f && position != kGUIStyleTextOnly)
    {
        const float s = GUIStyleImageScale(q, image, text, position);
        image = Vector2f(GUIStyleRound(image.x * s), GUIStyleRound(image.y * s));
    }
    const Vector2f total = GUIStyleCombine(image, text, position);
    out.total = total;
    const Vector2f f = GUIStyleAnchorFractions(alignment);
    const float x = GUIStyleRound(q.x + f.x * (q.width - total.x) + offset.x);
    const float y = GUIStyleRound(q.y + f.y * (q.height - total.y) + offset.y);
    switch (position)
    {
    case kGUIStyleImageLeft:
        if (image.x > 0.0f)
            out.image = Rectf(x, y + (total.y - image.y) * 0.5f, image.x, image.y);
        if (text.x > 0.0f)
            out.text = Rectf(image.x > 0.0f ? x + image.x + 1.0f : x, y + (total.y - text.y) * 0.5f, text.x, text.y);
        break;
    case kGUIStyleImageAbove:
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

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    TextRendering::ITextRendering* module = GetTextRenderingModule();
    if (module == nullptr)
        return;
    float w = 0.0f;
    if (content.m_Text.length > 0)
    {
        Font* font = GetFont();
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
    minWidth = m_WordWrap && w >= 32.0f ? 32.0f : w;
    Texture* image = GUIStyleTexture(content.m_Image);
    if (image != nullptr)
    {
        const float iw = float(image->GetDataWidth());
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
    if (m_FontSize != 0 && font->GetFontSize() != 0)
        return spacing * float(m_FontSize) / float(font->GetFontSize());
    return spacing;
}

