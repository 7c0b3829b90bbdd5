/*
 * Draws a string as a UI graphic and reports the size it would like to layout. The setters store a
 * value and mark vertices, layout or everything dirty; later OnFillVBO turns the text into
 * vertices through one cached generator, while the preferred sizes are measured through a second.
 * Both paths build their settings in GenerationSettingsFor, which works in generator pixels, and
 * both divide by the same PixelsPerUnitFor to get back to canvas units. While enabled, the text is
 * tracked for its font, and FontTextureChanged drops the cached result. The drawing and measuring
 * steps are static and take the graphic and its font data as arguments.
 */
#include "ScriptApi/UiLibrary/UI/Text.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>
#include <cmath>

namespace OrvexEngine
{
namespace UI
{
namespace
{
// Font sizes given to the generator are capped.
constexpr int32_t kMaxGeneratedFontSize = 1000;

// Rounds down, then applies the cap: size 15 at 1.5 pixels per unit gives 22.5 and so 22, while
// size 800 at 2 gives 1600 and so 1000.
int32_t ScaledSize(int32_t size, float ppu)
{
    return std::min(static_cast<int32_t>(std::floor(static_cast<float>(size) * ppu)), kMaxGeneratedFontSize);
}

// Returns whether the field changed, so that a setter given the current value triggers no rebuild.
template <typename T> bool StoreIfChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

Text::Text() : m_FontData(FontData::get_defaultFontData()), m_Text(Managed::StringNew(""))
{
    m_Tracking.Bind(this);
}

// Created on first use, with the length of the text at that moment as a starting size. Later text
// changes keep the same generator.
TextGenerator* Text::get_cachedTextGenerator()
{
    if (m_TextCache == nullptr)
    {
        const int32_t length = m_Text != nullptr ? m_Text->m_Length : 0;
        m_TextCache = length != 0 ? TextGenerator::New(length) : TextGenerator::New();
    }
    return m_TextCache;
}

// Measuring has a generator of its own, so a layout query does not disturb the one whose vertices
// OnFillVBO reads.
TextGenerator* Text::get_cachedTextGeneratorForLayout()
{
    if (m_TextCacheForLayout == nullptr)
        m_TextCacheForLayout = TextGenerator::New();
    return m_TextCacheForLayout;
}

void Text::set_font(Ref<Font> value)
{
    if (Object::CompareBaseObjects(m_FontData->m_Font.Get(), value.Get()))
        return;
    m_Tracking.Bind(this);
    // The order matters: untracking runs while m_Font still holds the old font, and tracking runs
    // once the new one is in place. Swapping the font first would make the tracker see the new
    // font in both calls.
    FontUpdateTracker::UntrackText(&m_Tracking);
    m_FontData->m_Font = value;
    FontUpdateTracker::TrackText(&m_Tracking);
    CallSetAllDirty(this);
}

void Text::set_text(Managed::StringObject* value)
{
    // Null and empty count as the same text. Going from "abc" to null stores an empty string, but
    // a field that is already null stays null, which is why the other methods check m_Text before
    // using it.
    if (Managed::IsNullOrEmpty(value))
    {
        if (Managed::IsNullOrEmpty(m_Text))
            return;
        m_Text = Managed::StringNew("");
        CallSetVerticesDirty(this);
        return;
    }
    // Compares the characters, not the references, so an equal string in a new object causes no
    // rebuild.
    if (m_Text != nullptr && Managed::StringEquals(m_Text, value))
        return;
    m_Text = value;
    CallSetVerticesDirty(this);
    CallSetLayoutDirty(this);
}

// Shared by the typography setters below: such a setting can alter both the glyph quads and the
// preferred size, so vertices and layout are marked together.
void Text::SetTypographyDirty()
{
    CallSetVerticesDirty(this);
    CallSetLayoutDirty(this);
}

void Text::set_supportRichText(bool value)
{
    if (StoreIfChanged(m_FontData->m_RichText, value))
        SetTypographyDirty();
}
void Text::set_resizeTextForBestFit(bool value)
{
    if (StoreIfChanged(m_FontData->m_BestFit, value))
        SetTypographyDirty();
}
// Stored as given, with no clamping and no check against the maximum size. The cap is applied only
// in ScaledSize, when the generator settings are built.
void Text::set_resizeTextMinSize(int32_t value)
{
    if (StoreIfChanged(m_FontData->m_MinSize, value))
        SetTypographyDirty();
}
void Text::set_resizeTextMaxSize(int32_t value)
{
    if (StoreIfChanged(m_FontData->m_MaxSize, value))
        SetTypographyDirty();
}
void Text::set_alignment(TextAnchor value)
{
    // FontData keeps its enums as int32_t, so the value is cast before it is compared and stored.
    // GenerationSettingsFor casts it back.
    if (StoreIfChanged(m_FontData->m_Alignment, static_cast<int32_t>(value)))
        SetTypographyDirty();
}
void Text::set_fontSize(int32_t value)
{
    if (StoreIfChanged(m_FontData->m_FontSize, value))
        SetTypographyDirty();
}
void Text::set_horizontalOverflow(HorizontalWrapMode value)
{
    if (StoreIfChanged(m_FontData->m_HorizontalOverflow, static_cast<int32_t>(value)))
        SetTypographyDirty();
}
void Text::set_verticalOverflow(VerticalWrapMode value)
{
    if (StoreIfChanged(m_FontData->m_VerticalOverflow, static_cast<int32_t>(value)))
        SetTypographyDirty();
}
void Text::set_lineSpacing(float value)
{
    // The comparison is exact, so even a tiny difference marks the text dirty.
    if (StoreIfChanged(m_FontData->m_LineSpacing, value))
        SetTypographyDirty();
}
void Text::set_fontStyle(FontStyle value)
{
    if (StoreIfChanged(m_FontData->m_FontStyle, static_cast<int32_t>(value)))
        SetTypographyDirty();
}

// Maps an anchor to a point in the unit square: x runs from 0 at the left to 1 at the right, y
// from 0 at the bottom to 1 at the top. FillFor compares these values exactly with 0 and 1 to
// choose the edges it snaps to.
Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
{
    switch (anchor)
    {
    case TextAnchor::UpperLeft:
        return {0.0f, 1.0f};
    case TextAnchor::UpperCenter:
        return {0.5f, 1.0f};
    case TextAnchor::UpperRight:
        return {1.0f, 1.0f};
    case TextAnchor::MiddleLeft:
        return {0.0f, 0.5f};
    case TextAnchor::MiddleCenter:
        return {0.5f, 0.5f};
    case TextAnchor::MiddleRight:
        return {1.0f, 0.5f};
    case TextAnchor::LowerLeft:
        return {0.0f, 0.0f};
    case TextAnchor::LowerCenter:
        return {0.5f, 0.0f};
    case TextAnchor::LowerRight:
        return {1.0f, 0.0f};
    }
    // Reached only by a value outside the nine anchors, which is possible because the alignment is
    // stored as a plain integer. It then counts as lower left.
    return {0.0f, 0.0f};
}

// Reacts to a change of the font's texture, after which the texture coordinates in the cached
// vertices may no longer fit. The generator is invalidated first, and then an active text is
// rebuilt, at once or through the registry.
void Text::FontTextureChanged()
{
    // A destroyed text takes itself off the tracker here, so that it is not called again.
    if (IsDestroyed())
    {
        FontUpdateTracker::UntrackText(&m_Tracking);
        return;
    }
    // Set while FillFor runs. Generating text can itself change the font texture, and handling
    // that here would invalidate the generator in the middle of its use and ask for another
    // rebuild.
    if (m_DisableFontTextureRebuiltCallback)
        return;
    // Done before the active check, so that an inactive text does not keep an outdated result
    // either.
    get_cachedTextGenerator()->Invalidate();
    if (!CallIsActive(this))
        return;
    // Registering for a rebuild is refused, or too late, while the registry runs its passes.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        CallUpdateGeometry(this);
    else
        CallSetAllDirty(this);
}

Ref<Material> Text::get_defaultMaterial()
{
    // One material shared by all texts. The test also fails for a destroyed material, so it is
    // then fetched again.
    if (!s_DefaultText)
        s_DefaultText = Canvas::GetDefaultCanvasTextMaterial();
    return s_DefaultText;
}

// Glyphs live in the font's texture, so that comes first. Without a font, a font material or a
// texture on it, the graphic's own material decides, even if its texture is null; the base class
// answers only when there is no such material.
Ref<Texture> Text::get_mainTexture()
{
    Ref<Font> font = get_font();
    if (font)
    {
        Ref<Material> fontMaterial = font->get_material();
        if (fontMaterial)
            if (Ref<Texture> texture = fontMaterial->get_mainTexture())
                return texture;
    }
    if (m_Material)
        return m_Material->get_mainTexture();
    return Graphic::get_mainTexture();
}

// Without a font the base update is skipped, so the geometry set earlier is left as it is.
void Text::UpdateGeometry()
{
    if (get_font())
        Graphic::UpdateGeometry();
}

void Text::OnFillVBO(VertexList* vbo)
{
    // The flag is passed by address so that FillFor can raise it while it works;
    // FontTextureChanged reads the same field.
    FillFor(this, m_FontData, m_Text, get_cachedTextGenerator(), vbo, &m_DisableFontTextureRebuiltCallback);
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // Changes to the font texture are not tracked while the text is disabled, so a result cached
    // before then cannot be relied on.
    get_cachedTextGenerator()->Invalidate();
    m_Tracking.Bind(this);
    FontUpdateTracker::TrackText(&m_Tracking);
}

// Undoes OnEnable in reverse order: tracking stops before the base class is disabled.
void Text::OnDisable()
{
    m_Tracking.Bind(this);
    FontUpdateTracker::UntrackText(&m_Tracking);
    MaskableGraphic::OnDisable();
}

float Text::get_preferredWidth()
{
    return PreferredWidthFor(this, m_FontData, m_Text, get_cachedTextGeneratorForLayout());
}

float Text::get_preferredHeight()
{
    return PreferredHeightFor(this, m_FontData, m_Text, get_cachedTextGeneratorForLayout());
}

// --- the steps ------------------------------------------------------------------------------

float Text::PixelsPerUnitFor(Graphic* graphic, const FontData* data)
{
    // Gives the number of generator pixels per canvas unit. Without a canvas there is no scale to
    // apply, so the two are equal.
    Ref<Canvas> canvas = graphic->get_canvas();
    if (!canvas)
        return 1.0f;
    // A dynamic font can be rasterized at the size shown on screen, so its text is generated at
    // the canvas scale. A missing font is treated the same way.
    Ref<Font> font = data->m_Font;
    if (!font || font->get_dynamic())
        return canvas->get_scaleFactor();
    // Guards the division below: a size of zero or less on either side falls back to 1.
    if (data->m_FontSize <= 0 || font->get_fontSize() <= 0)
        return 1.0f;
    // A fixed font has glyphs of one size only, so the ratio does the scaling. A font made at 32
    // and shown at 16 gives 2: the extents are doubled for the generator and the vertices halved
    // afterwards.
    return static_cast<float>(font->get_fontSize()) / static_cast<float>(data->m_FontSize);
}

TextGenerationSettings Text::GenerationSettingsFor(Graphic* graphic, const FontData* data, Vector2 extents)
{
    TextGenerationSettings settings{};
    const float ppu = PixelsPerUnitFor(graphic, data);
    // Extents go in as generator pixels: 100 by 50 units at 2 pixels per unit become 200 by 100.
    // The small addition gives a little room against float rounding, so that text which fits
    // exactly is not wrapped or cut.
    settings.generationExtents = extents * ppu + Vector2(kEpsilon, kEpsilon);
    Ref<Font> font = data->m_Font;
    // Only dynamic fonts get sizes, scaled by the same factor as the extents. For a fixed font the
    // three fields keep their initial values.
    if (font && font->get_dynamic())
    {
        settings.fontSize = ScaledSize(data->m_FontSize, ppu);
        settings.resizeTextMinSize = ScaledSize(data->m_MinSize, ppu);
        settings.resizeTextMaxSize = ScaledSize(data->m_MaxSize, ppu);
    }
    settings.textAnchor = static_cast<TextAnchor>(data->m_Alignment);
    settings.color = graphic->m_Color;
    settings.font = font;
    // The generator places its vertices around this pivot, so they come out in the local space of
    // the rect, apart from the scale.
    settings.pivot = graphic->get_rectTransform()->get_pivot();
    settings.richText = data->m_RichText;
    settings.lineSpacing = data->m_LineSpacing;
    settings.fontStyle = static_cast<FontStyle>(data->m_FontStyle);
    settings.resizeTextForBestFit = data->m_BestFit;
    settings.updateBounds = false;
    settings.horizontalOverflow = static_cast<HorizontalWrapMode>(data->m_HorizontalOverflow);
    settings.verticalOverflow = static_cast<VerticalWrapMode>(data->m_VerticalOverflow);
    return settings;
}

void Text::FillFor(Graphic* graphic, const FontData* data, Managed::StringObject* text,
                   TextGenerator* generator, VertexList* vbo, bool* filling)
{
    // Leaves before the flag is raised, so a text without a font adds no vertices and still hears
    // about font texture changes.
    if (!data->m_Font)
        return;
    *filling = true;
    // The flag stays up from here until the last vertex has been copied, so it covers Populate and
    // the reading of its result.
    const Rect rect = graphic->get_rectTransform()->get_rect();
    const TextGenerationSettings settings = GenerationSettingsFor(graphic, data, rect.get_size());
    generator->Populate(text != nullptr ? text : Managed::StringNew(""), settings);

    // Centred alignments snap from the left and top edges.
    const Vector2 pivot = GetTextAnchorPivot(static_cast<TextAnchor>(data->m_Alignment));
    // For a rect from (-50, -20) to (50, 20), lower right uses (50, -20), while middle centre,
    // with pivot (0.5, 0.5), uses (-50, 20).
    const Vector2 reference(pivot.x == 1.0f ? rect.get_xMax() : rect.get_xMin(),
                            pivot.y == 0.0f ? rect.get_yMin() : rect.get_yMax());
    // The distance from the reference point to its pixel-adjusted position. If -50.25 is adjusted
    // to -50, every vertex moves by 0.25 in x, so the text shifts as a whole and the spacing of
    // its glyphs is kept.
    const Vector2 roundingOffset = graphic->PixelAdjustPoint(reference) - reference;

    VertexList* verts = generator->get_verts();
    // The inverse of the scaling applied to the extents: at 2 pixels per unit, a vertex at 200
    // returns to 100.
    const float unitsPerPixel = 1.0f / PixelsPerUnitFor(graphic, data);
    const bool shift = roundingOffset != Vector2(0.0f, 0.0f);
    const int32_t count = verts != nullptr ? verts->m_Size : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Works on a copy, so the generator's own vertices stay in pixels. Changing them in place
        // would scale them again if the generator handed out the same list for another fill.
        UIVertex vertex = *static_cast<UIVertex*>(Managed::ListElementAddress(verts, i));
        vertex.position = Vector3(vertex.position.x * unitsPerPixel, vertex.position.y * unitsPerPixel,
                                  vertex.position.z * unitsPerPixel);
        if (shift)
        {
            // Added after the scaling because the offset is already in canvas units.
            vertex.position.x += roundingOffset.x;
            vertex.position.y += roundingOffset.y;
        }
        // Appends to the buffer, so vertices already in it are kept.
        Managed::ListAdd(vbo, &vertex);
    }
    *filling = false;
}

float Text::PreferredWidthFor(Graphic* graphic, const FontData* data, Managed::StringObject* text,
                              TextGenerator* generator)
{
    // The width is measured with zero extents, so it does not depend on the current rect. The
    // result is in generator pixels and is divided back: 240 at 2 pixels per unit gives 120.
    const TextGenerationSettings settings = GenerationSettingsFor(graphic, data, Vector2(0.0f, 0.0f));
    return generator->GetPreferredWidth(text != nullptr ? text : Managed::StringNew(""), settings) /
           PixelsPerUnitFor(graphic, data);
}

float Text::PreferredHeightFor(Graphic* graphic, const FontData* data, Managed::StringObject* text,
                               TextGenerator* generator)
{
    // The height depends on where lines wrap, so the current width of the rect goes in. It has to
    // be up to date before this is asked, or the height belongs to the old width.
    const float width = graphic->get_rectTransform()->get_rect().get_width();
    const TextGenerationSettings settings = GenerationSettingsFor(graphic, data, Vector2(width, 0.0f));
    return generator->GetPreferredHeight(text != nullptr ? text : Managed::StringNew(""), settings) /
           PixelsPerUnitFor(graphic, data);
}

void Text::RegisterManagedClass()
{
    using namespace Managed;
    using T = Text;
    // Only the font data and the string carry the serialization attribute. The generators and the
    // callback flag are working state, recreated or reset at run time.
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    // The names given here are the ones managed code sees, so a renamed C++ member must keep its
    // string. The layout getters belong to ILayoutElement and are registered as virtual, as are
    // the overrides of the base class.
    ClassBuilder<T>(kUiAssemblyFileName, kUiNamespace, "Text", ClassOf<MaskableGraphic>())
        .Interface(ClassOf<ILayoutElement>())
        .Field("m_FontData", &T::m_FontData, kFieldPrivate, {stored})
        .Field("m_Text", &T::m_Text, kFieldFamily, {stored})
        .Field("m_TextCache", &T::m_TextCache, kFieldPrivate)
        .Field("m_TextCacheForLayout", &T::m_TextCacheForLayout, kFieldPrivate)
        .Field("m_DisableFontTextureRebuiltCallback", &T::m_DisableFontTextureRebuiltCallback, kFieldFamily)
        .StaticField("s_DefaultText", &T::s_DefaultText, kFieldFamily)
        .Method<&T::OnEnable>("OnEnable", callback)
        .Method<&T::OnDisable>("OnDisable", callback)
        .Method<&T::get_defaultMaterial>("get_defaultMaterial", member)
        .Method<&T::get_mainTexture>("get_mainTexture", member)
        .Method<&T::UpdateGeometry>("UpdateGeometry", callback)
        .Method<&T::OnFillVBO>("OnFillVBO", callback)
        .Method<&T::get_text>("get_text", member)
        .Method<&T::set_text>("set_text", member)
        .Method<&T::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", member)
        .Method<&T::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", member)
        .Method<&T::get_minWidth>("get_minWidth", member)
        .Method<&T::get_preferredWidth>("get_preferredWidth", member)
        .Method<&T::get_flexibleWidth>("get_flexibleWidth", member)
        .Method<&T::get_minHeight>("get_minHeight", member)
        .Method<&T::get_preferredHeight>("get_preferredHeight", member)
        .Method<&T::get_flexibleHeight>("get_flexibleHeight", member)
        .Method<&T::get_layoutPriority>("get_layoutPriority", member)
        .Method<&T::get_cachedTextGenerator>("get_cachedTextGenerator")
        .Method<&T::get_cachedTextGeneratorForLayout>("get_cachedTextGeneratorForLayout")
        .Method<&T::get_font>("get_font")
        .Method<&T::set_font>("set_font")
        .Method<&T::get_supportRichText>("get_supportRichText")
        .Method<&T::set_supportRichText>("set_supportRichText")
        .Method<&T::get_resizeTextForBestFit>("get_resizeTextForBestFit")
        .Method<&T::set_resizeTextForBestFit>("set_resizeTextForBestFit")
        .Method<&T::get_resizeTextMinSize>("get_resizeTextMinSize")
        .Method<&T::set_resizeTextMinSize>("set_resizeTextMinSize")
        .Method<&T::get_resizeTextMaxSize>("get_resizeTextMaxSize")
        .Method<&T::set_resizeTextMaxSize>("set_resizeTextMaxSize")
        .Method<&T::get_alignment>("get_alignment")
        .Method<&T::set_alignment>("set_alignment")
        .Method<&T::get_fontSize>("get_fontSize")
        .Method<&T::set_fontSize>("set_fontSize")
        .Method<&T::get_horizontalOverflow>("get_horizontalOverflow")
        .Method<&T::set_horizontalOverflow>("set_horizontalOverflow")
        .Method<&T::get_verticalOverflow>("get_verticalOverflow")
        .Method<&T::set_verticalOverflow>("set_verticalOverflow")
        .Method<&T::get_lineSpacing>("get_lineSpacing")
        .Method<&T::set_lineSpacing>("set_lineSpacing")
        .Method<&T::get_fontStyle>("get_fontStyle")
        .Method<&T::set_fontStyle>("set_fontStyle")
        .Method<&T::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Method<&T::GetGenerationSettings>("GetGenerationSettings")
        .Method<&T::GetTextAnchorPivot>("GetTextAnchorPivot")
        .Method<&T::FontTextureChanged>("FontTextureChanged")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
