/*
 * Setters store a setting and mark the vertices, the layout or both dirty, and the canvas
 * registry's next pass then comes back through Rebuild and UpdateGeometry. Layout work first
 * copies the settings into one FontData record with GetTypography and passes it to Text's static
 * steps. Two generators keep the drawn glyphs apart from layouts made for sizing and line data.
 * The font tracker holds a link to the text: it is joined on enable, left on disable and moved
 * when the font changes, and it brings glyph texture rebuilds in through FontTextureChanged.
 */
#include "Platform/TextComponents/TextMeshProUGUI.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <algorithm>
#include <vector>

namespace TMPro
{
using OrvexEngine::Ref;
namespace UI = OrvexEngine::UI;

namespace
{
// Stores the value and answers whether it differed, so a setter given the current value queues no
// rebuild: a size of 36 set to 36 answers false, set to 20 answers true.
template <typename T> bool StoreIfChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Turns a null text into an empty string, so the layout steps and callers of get_text receive a
// string object even before a text is set.
Managed::StringObject* OrEmpty(Managed::StringObject* text)
{
    return text != nullptr ? text : Managed::StringNew("");
}

// Whether the font covers the character at text[at] (a surrogate pair read as one); the faces of a
// dynamic font, not only the glyphs it has rendered so far.
bool FontCovers(OrvexEngine::Font& font, const Managed::StringObject* text, int32_t& at)
{
    int character = text->Chars()[at];
    // A high half at the end of the text, or one with no low half after it, is looked up as a
    // single unit.
    if (character >= 0xD800 && character < 0xDC00 && at + 1 < text->m_Length)
    {
        const int low = text->Chars()[at + 1];
        if (low >= 0xDC00 && low < 0xE000)
        {
            // Joins the ten payload bits of each half: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600. Moving `at` onto the low half makes the caller's loop step past
            // the whole pair instead of testing the low half by itself.
            character = 0x10000 + ((character - 0xD800) << 10) + (low - 0xDC00);
            ++at;
        }
    }
    auto* native = dynamic_cast<::Font*>(NativeOf(&font));
    return native != nullptr ? native->HasGlyph(character, 0) : font.HasCharacter(static_cast<char16_t>(character));
}
} // namespace

void LineInfo::RegisterManagedClass()
{
    // Registered without a parent class; the records lie by value in TextInfo's array, where
    // GetTextInfo writes their lengths in place.
    Managed::ClassBuilder<LineInfo>(kTextComponentsAssemblyFileName, kTextComponentsNamespace, "LineInfo",
                                    nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Field("length", &LineInfo::length)
        .Done();
}

void TextInfo::RegisterManagedClass()
{
    // The element class is resolved before the class whose lineInfo field is an array of it.
    Managed::ClassOf<LineInfo>();
    Managed::ClassBuilder<TextInfo>(kTextComponentsAssemblyFileName, kTextComponentsNamespace, "TextInfo")
        .Field("lineCount", &TextInfo::lineCount)
        .Field("lineInfo", &TextInfo::lineInfo)
        .Field("isMissingCharacters", &TextInfo::isMissingCharacters)
        .Done();
}

Managed::StringObject* TextMeshProUGUI::get_text() const
{
    return OrEmpty(m_Text);
}

void TextMeshProUGUI::set_text(Managed::StringObject* value)
{
    // An equal text returns before any mark, so assigning the same string repeatedly costs no
    // rebuild and does not show up in hasChanged.
    if (SameText(m_Text, value))
        return;
    const bool emptied = value == nullptr || value->m_Length == 0;
    m_Text = emptied ? Managed::StringNew("") : value;
    CallSetVerticesDirty(this);
    if (!emptied)
        CallSetLayoutDirty(this);
}

void TextMeshProUGUI::SetText(Managed::StringObject* format, double number)
{
    set_text(FormatWithNumber(format, number));
}

void TextMeshProUGUI::set_hasChanged(bool value)
{
    // True takes the ordinary dirty path, so on an inactive text it leaves no mark. False drops
    // the change at once and queues nothing.
    if (value)
        CallSetVerticesDirty(this);
    else
        m_Changed.Clear();
}

void TextMeshProUGUI::set_font(Ref<OrvexEngine::Font> value)
{
    if (OrvexEngine::Object::CompareBaseObjects(m_Font.Get(), value.Get()))
        return;
    m_Tracking.Bind(this);
    // The tracker counts its texts per font, so the link is taken out while m_Font still names the
    // old font and put back once it names the new one. Keep the store between the two calls.
    UI::FontUpdateTracker::UntrackText(&m_Tracking);
    m_Font = value;
    UI::FontUpdateTracker::TrackText(&m_Tracking);
    CallSetAllDirty(this);
}

// Size, style, alignment and wrapping share this path: they move glyphs, which needs new vertices,
// and can change the preferred size, which needs a new layout.
void TextMeshProUGUI::SetTypographyDirty()
{
    CallSetVerticesDirty(this);
    CallSetLayoutDirty(this);
}

void TextMeshProUGUI::set_fontSize(int32_t value)
{
    if (StoreIfChanged(m_FontSize, value))
        SetTypographyDirty();
}

void TextMeshProUGUI::set_fontStyle(FontStyles value)
{
    if (StoreIfChanged(m_FontStyle, value))
        SetTypographyDirty();
}

void TextMeshProUGUI::set_alignment(OrvexEngine::TextAnchor value)
{
    if (StoreIfChanged(m_Alignment, static_cast<int32_t>(value)))
        SetTypographyDirty();
}

void TextMeshProUGUI::set_enableWordWrapping(bool value)
{
    if (StoreIfChanged(m_WordWrapping, value))
        SetTypographyDirty();
}

UI::FontData* TextMeshProUGUI::GetTypography()
{
    // Made on first use and then reused: a pointer kept from an earlier call sees its fields
    // overwritten by the next one.
    if (m_Typography == nullptr)
        m_Typography = UI::FontData::get_defaultFontData();
    UI::FontData* data = m_Typography;
    data->m_Font = m_Font;
    data->m_FontSize = m_FontSize;
    // Only the two lowest bits reach the generator, as its bold and italic styles. A value of 3
    // stays 3, bold and italic together; 5 would become 1.
    data->m_FontStyle = static_cast<int32_t>(m_FontStyle) & 3;
    data->m_BestFit = false;
    data->m_Alignment = m_Alignment;
    data->m_RichText = true;
    data->m_HorizontalOverflow = static_cast<int32_t>(
        m_WordWrapping ? OrvexEngine::HorizontalWrapMode::Wrap : OrvexEngine::HorizontalWrapMode::Overflow);
    data->m_VerticalOverflow = static_cast<int32_t>(OrvexEngine::VerticalWrapMode::Overflow);
    data->m_LineSpacing = 1.0f;
    return data;
}

OrvexEngine::TextGenerator* TextMeshProUGUI::get_cachedTextGenerator()
{
    if (m_TextCache == nullptr)
    {
        // The length at first use sizes the generator; later texts, longer or shorter, go through
        // the same one.
        const int32_t length = m_Text != nullptr ? m_Text->m_Length : 0;
        m_TextCache =
            length != 0 ? OrvexEngine::TextGenerator::New(length) : OrvexEngine::TextGenerator::New();
    }
    return m_TextCache;
}

// Sizing and GetTextInfo may lay out other extents or another text. Doing that in the drawing
// generator would replace the glyphs and lines the mesh is filled from.
OrvexEngine::TextGenerator* TextMeshProUGUI::get_cachedTextGeneratorForLayout()
{
    if (m_TextCacheForLayout == nullptr)
        m_TextCacheForLayout = OrvexEngine::TextGenerator::New();
    return m_TextCacheForLayout;
}

float TextMeshProUGUI::get_pixelsPerUnit()
{
    return UI::Text::PixelsPerUnitFor(this, GetTypography());
}

// Lays the text out with the layout generator at the rect's current size, then measures each line
// from its characters' cursor positions. A new TextInfo is made on each call, so results handed
// out earlier keep their values.
TextInfo* TextMeshProUGUI::GetTextInfo(Managed::StringObject* text)
{
    auto* info = static_cast<TextInfo*>(Managed::ObjectNewConstructed(Managed::ClassOf<TextInfo>()));
    std::vector<float> lengths;
    UI::FontData* data = GetTypography();
    if (m_Font && text != nullptr && text->m_Length > 0)
    {
        OrvexEngine::TextGenerator* generator = get_cachedTextGeneratorForLayout();
        const OrvexEngine::Rect rect = get_rectTransform()->get_rect();
        generator->Populate(text, UI::Text::GenerationSettingsFor(this, data, rect.get_size()));
        const float ppu = UI::Text::PixelsPerUnitFor(this, data);
        Managed::List<OrvexEngine::UILineInfo>* lines = generator->get_lines();
        Managed::List<OrvexEngine::UICharInfo>* characters = generator->get_characters();
        const int32_t lineCount = lines != nullptr ? lines->m_Size : 0;
        // The characters of the text itself (the generator adds one for the end).
        const int32_t charCount = std::min(characters != nullptr ? characters->m_Size : 0, text->m_Length);
        for (int32_t line = 0; line < lineCount; ++line)
        {
            const auto* lineRecord =
                static_cast<OrvexEngine::UILineInfo*>(Managed::ListElementAddress(lines, line));
            const int32_t start = lineRecord->startCharIdx;
            // A line ends where the next one starts, and the last ends with the text. "AB\nCDE"
            // has lines starting at 0 and 3, so they cover characters 0 to 2 and 3 to 5.
            const int32_t end =
                line + 1 < lineCount
                    ? static_cast<OrvexEngine::UILineInfo*>(Managed::ListElementAddress(lines, line + 1))
                          ->startCharIdx
                    : charCount;
            float left = 0.0f, right = 0.0f;
            bool any = false;
            for (int32_t c = std::max(start, 0); c < std::min(end, charCount); ++c)
            {
                // The break belongs to the line it ends, but must not widen it: "AB\n" measures as
                // "AB".
                if (text->Chars()[c] == u'\n')
                    continue;
                const auto* ch =
                    static_cast<OrvexEngine::UICharInfo*>(Managed::ListElementAddress(characters, c));
                const float x0 = ch->cursorPos.x;
                const float x1 = ch->cursorPos.x + ch->charWidth;
                // The span is taken from the outermost edges, so the alignment's offset cancels
                // out: edges at 90 and 120 give 30, as edges at 0 and 30 do. The first character
                // sets both edges, since starting from 0 would stretch the span to the origin.
                left = any ? std::min(left, x0) : x0;
                right = any ? std::max(right, x1) : x1;
                any = true;
            }
            // Dividing by the pixels per unit turns generator pixels into canvas units: 60 pixels
            // at 2 per unit are 30. A line holding nothing but its break is 0 long.
            lengths.push_back(any ? (right - left) / ppu : 0.0f);
        }
    }
    // With no font, no text or no lines, one line of length 0 is reported, so a caller may read
    // the first record without testing the count.
    if (lengths.empty())
        lengths.push_back(0.0f);
    // Stops at the first character without a glyph. Without a font nothing is tested and the flag
    // stays false.
    if (m_Font && text != nullptr)
        for (int32_t c = 0; c < text->m_Length && !info->isMissingCharacters; ++c)
        {
            // Line breaks and other control characters draw nothing and need no glyph.
            if (text->Chars()[c] < u' ')
                continue;
            // FontCovers takes c by reference and moves it on over a surrogate pair.
            info->isMissingCharacters = !FontCovers(*m_Font, text, c);
        }
    info->lineCount = static_cast<int32_t>(lengths.size());
    info->lineInfo = static_cast<Managed::Array<LineInfo>*>(
        Managed::ArrayNew(Managed::ClassOf<LineInfo>(), static_cast<int32_t>(lengths.size())));
    for (size_t i = 0; i < lengths.size(); ++i)
        (*info->lineInfo)[static_cast<int32_t>(i)].length = lengths[i];
    return info;
}

void TextMeshProUGUI::FontTextureChanged()
{
    // A notice can still arrive for a destroyed text; it takes its link off the tracker and
    // touches nothing else.
    if (IsDestroyed())
    {
        UI::FontUpdateTracker::UntrackText(&m_Tracking);
        return;
    }
    // While the flag is set the notice is dropped. OnFillVBO lends its address to the fill step,
    // whose own layout can make the font rebuild its texture.
    if (m_DisableFontTextureRebuiltCallback)
        return;
    // Done before the active test, so an inactive text does not keep glyph coordinates of the old
    // texture for later.
    get_cachedTextGenerator()->Invalidate();
    if (!CallIsActive(this))
        return;
    // Inside a pass the geometry is rebuilt directly, because the registry is then working through
    // its queue; outside one the text is queued as usual.
    if (UI::CanvasUpdateRegistry::IsRebuildingGraphics() || UI::CanvasUpdateRegistry::IsRebuildingLayout())
        CallUpdateGeometry(this);
    else
        CallSetAllDirty(this);
}

void TextMeshProUGUI::SetVerticesDirty()
{
    // An inactive text records no change, so hasChanged does not report edits made while it was
    // disabled.
    if (!CallIsActive(this))
        return;
    m_Changed.Mark();
    MaskableGraphic::SetVerticesDirty();
}

void TextMeshProUGUI::Rebuild(UI::CanvasUpdate update)
{
    // The change is latched in the graphic pass alone; the layout stages pass straight to the base
    // and leave the mark pending.
    if (update == UI::CanvasUpdate::PreRender)
        m_Changed.Latch();
    MaskableGraphic::Rebuild(update);
}

Ref<OrvexEngine::Material> TextMeshProUGUI::get_defaultMaterial()
{
    // Fetched once and shared by all texts of this class through the static field.
    if (!s_DefaultText)
        s_DefaultText = OrvexEngine::Canvas::GetDefaultCanvasTextMaterial();
    return s_DefaultText;
}

Ref<OrvexEngine::Texture> TextMeshProUGUI::get_mainTexture()
{
    // The font's glyph texture comes first, since the quads' coordinates point into it. The text's
    // own material and then the base graphic's texture serve when the font, its material or that
    // material's texture is absent.
    if (m_Font)
        if (Ref<OrvexEngine::Material> fontMaterial = m_Font->get_material())
            if (Ref<OrvexEngine::Texture> texture = fontMaterial->get_mainTexture())
                return texture;
    if (m_Material)
        return m_Material->get_mainTexture();
    return Graphic::get_mainTexture();
}

void TextMeshProUGUI::UpdateGeometry()
{
    // Without a font the base step is skipped and no mesh is built, yet the line data is still
    // renewed and then holds a single line of 0.
    if (m_Font)
        Graphic::UpdateGeometry();
    m_TextInfo = GetTextInfo(OrEmpty(m_Text));
}

TextInfo* TextMeshProUGUI::get_textInfo()
{
    // Computes once if nothing has been built yet; afterwards it returns the stored record, even
    // when the text has since been changed.
    if (m_TextInfo == nullptr)
        m_TextInfo = GetTextInfo(OrEmpty(m_Text));
    return m_TextInfo;
}

void TextMeshProUGUI::ForceMeshUpdate()
{
    // An inactive text builds no mesh; its line data still follows the text.
    if (CallIsActive(this))
        CallUpdateGeometry(this);
    m_TextInfo = GetTextInfo(OrEmpty(m_Text));
}

void TextMeshProUGUI::OnFillVBO(UI::VertexList* vbo)
{
    // Fills from the drawing generator, so it relies on that generator having been invalidated
    // when the glyph texture changed.
    UI::Text::FillFor(this, GetTypography(), OrEmpty(m_Text), get_cachedTextGenerator(), vbo,
                      &m_DisableFontTextureRebuiltCallback);
}

void TextMeshProUGUI::OnEnable()
{
    MaskableGraphic::OnEnable();
    // Texture rebuilds are not tracked while the text is disabled, so its cached layout may hold
    // old glyph coordinates and has to be made again.
    get_cachedTextGenerator()->Invalidate();
    m_Tracking.Bind(this);
    UI::FontUpdateTracker::TrackText(&m_Tracking);
}

void TextMeshProUGUI::OnDisable()
{
    m_Tracking.Bind(this);
    // Leaves the tracker before the base class tears down its part, so no font notice reaches a
    // half-disabled text.
    UI::FontUpdateTracker::UntrackText(&m_Tracking);
    MaskableGraphic::OnDisable();
}

float TextMeshProUGUI::get_preferredWidth()
{
    // Measured in the layout generator, which leaves the drawn layout intact when a layout group
    // asks between rebuilds.
    return UI::Text::PreferredWidthFor(this, GetTypography(), OrEmpty(m_Text),
                                       get_cachedTextGeneratorForLayout());
}

float TextMeshProUGUI::get_preferredHeight()
{
    return UI::Text::PreferredHeightFor(this, GetTypography(), OrEmpty(m_Text),
                                        get_cachedTextGeneratorForLayout());
}

void TextMeshProUGUI::RegisterManagedClass()
{
    using namespace Managed;
    using T = TextMeshProUGUI;
    ClassOf<TextInfo>();
    // The attribute goes on the six settings fields; the typography record, the generators and the
    // line data are caches made again on demand and do not carry it. A new setting needs it as
    // well as its Field entry.
    ClassRecord* stored = ClassOf<OrvexEngine::SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = OrvexEngine::EventSystems::kMethodProtected | kMethodVirtual;
    ClassBuilder<T>(kTextComponentsAssemblyFileName, kTextComponentsNamespace, "TextMeshProUGUI",
                    ClassOf<UI::MaskableGraphic>())
        .Interface(ClassOf<UI::ILayoutElement>())
        .Field("m_Text", &T::m_Text, kFieldFamily, {stored})
        .Field("m_Font", &T::m_Font, kFieldFamily, {stored})
        .Field("m_FontSize", &T::m_FontSize, kFieldFamily, {stored})
        .Field("m_FontStyle", &T::m_FontStyle, kFieldFamily, {stored})
        .Field("m_Alignment", &T::m_Alignment, kFieldFamily, {stored})
        .Field("m_WordWrapping", &T::m_WordWrapping, kFieldFamily, {stored})
        .Field("m_Typography", &T::m_Typography, kFieldPrivate)
        .Field("m_TextCache", &T::m_TextCache, kFieldPrivate)
        .Field("m_TextCacheForLayout", &T::m_TextCacheForLayout, kFieldPrivate)
        .Field("m_DisableFontTextureRebuiltCallback", &T::m_DisableFontTextureRebuiltCallback, kFieldPrivate)
        .Field("m_TextInfo", &T::m_TextInfo, kFieldPrivate | kFieldNotSerialized)
        .StaticField("s_DefaultText", &T::s_DefaultText, kFieldPrivate)
        .Method<&T::get_text>("get_text", member)
        .Method<&T::set_text>("set_text", member)
        .Method<&T::SetText>("SetText")
        .Method<&T::get_hasChanged>("get_hasChanged")
        .Method<&T::set_hasChanged>("set_hasChanged")
        .Method<&T::get_font>("get_font")
        .Method<&T::set_font>("set_font")
        .Method<&T::get_fontSize>("get_fontSize")
        .Method<&T::set_fontSize>("set_fontSize")
        .Method<&T::get_fontStyle>("get_fontStyle")
        .Method<&T::set_fontStyle>("set_fontStyle")
        .Method<&T::get_alignment>("get_alignment")
        .Method<&T::set_alignment>("set_alignment")
        .Method<&T::get_enableWordWrapping>("get_enableWordWrapping")
        .Method<&T::set_enableWordWrapping>("set_enableWordWrapping")
        .Method<&T::GetTextInfo>("GetTextInfo")
        .Method<&T::get_textInfo>("get_textInfo")
        .Method<&T::ForceMeshUpdate>("ForceMeshUpdate")
        .Method<&T::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Method<&T::FontTextureChanged>("FontTextureChanged")
        .Method<&T::SetVerticesDirty>("SetVerticesDirty", member)
        .Method<&T::Rebuild>("Rebuild", member)
        .Method<&T::get_defaultMaterial>("get_defaultMaterial", member)
        .Method<&T::get_mainTexture>("get_mainTexture", member)
        .Method<&T::UpdateGeometry>("UpdateGeometry", callback)
        .Method<&T::OnFillVBO>("OnFillVBO", callback)
        .Method<&T::OnEnable>("OnEnable", callback)
        .Method<&T::OnDisable>("OnDisable", callback)
        .Method<&T::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", member)
        .Method<&T::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", member)
        .Method<&T::get_minWidth>("get_minWidth", member)
        .Method<&T::get_preferredWidth>("get_preferredWidth", member)
        .Method<&T::get_flexibleWidth>("get_flexibleWidth", member)
        .Method<&T::get_minHeight>("get_minHeight", member)
        .Method<&T::get_preferredHeight>("get_preferredHeight", member)
        .Method<&T::get_flexibleHeight>("get_flexibleHeight", member)
        .Method<&T::get_layoutPriority>("get_layoutPriority", member)
        .Done();
}
} // namespace TMPro
