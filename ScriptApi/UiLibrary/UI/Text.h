#pragma once
// Text: the UI graphic that draws a string. Its FontData and rectangle become the generator's
// settings; dynamic fonts are laid out at the canvas's pixel density (bitmap fonts scaled from their
// native size), the vertices are scaled back into canvas units and shifted onto the pixel grid from
// the alignment's reference edges. It keeps one generator for drawing and one for the preferred
// sizes it answers layout, and the font tracker tells it when its dynamic font's glyph texture was
// rebuilt (ignored while it fills its own vertices, whose layout causes such rebuilds).
//
// The static ...For helpers are the same steps for any graphic with its typography in a FontData
// record: the text-components kit's UI text fills and sizes itself through them.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/UiLibrary/UI/FontData.h"
#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"
#include "ScriptApi/UiLibrary/UI/MaskableGraphic.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct Text : MaskableGraphic
{
    static constexpr float kEpsilon = 0.0001f;

    // Serialized.
    FontData* m_FontData;
    Managed::StringObject* m_Text;
    // Not saved.
    TextGenerator* m_TextCache = nullptr;
    TextGenerator* m_TextCacheForLayout = nullptr;
    bool m_DisableFontTextureRebuiltCallback = false;
    FontTrackedTextLink<Text> m_Tracking;

    static inline Ref<Material> s_DefaultText;

    Text();

    TextGenerator* get_cachedTextGenerator();
    TextGenerator* get_cachedTextGeneratorForLayout();

    Ref<Font> get_font() const { return m_FontData->m_Font; }
    // Moves the tracking to the new font and marks everything dirty (nothing for an equal font).
    void set_font(Ref<Font> value);
    // --- virtual ---
    Managed::StringObject* get_text() const { return m_Text; }
    // Null or empty empties the text and marks only the vertices; another text marks the layout too.
    void set_text(Managed::StringObject* value);

    bool get_supportRichText() const { return m_FontData->m_RichText; }
    void set_supportRichText(bool value);
    bool get_resizeTextForBestFit() const { return m_FontData->m_BestFit; }
    void set_resizeTextForBestFit(bool value);
    int32_t get_resizeTextMinSize() const { return m_FontData->m_MinSize; }
    void set_resizeTextMinSize(int32_t value);
    int32_t get_resizeTextMaxSize() const { return m_FontData->m_MaxSize; }
    void set_resizeTextMaxSize(int32_t value);
    TextAnchor get_alignment() const { return static_cast<TextAnchor>(m_FontData->m_Alignment); }
    void set_alignment(TextAnchor value);
    int32_t get_fontSize() const { return m_FontData->m_FontSize; }
    void set_fontSize(int32_t value);
    HorizontalWrapMode get_horizontalOverflow() const
    {
        return static_cast<HorizontalWrapMode>(m_FontData->m_HorizontalOverflow);
    }
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode get_verticalOverflow() const
    {
        return static_cast<VerticalWrapMode>(m_FontData->m_VerticalOverflow);
    }
    void set_verticalOverflow(VerticalWrapMode value);
    float get_lineSpacing() const { return m_FontData->m_LineSpacing; }
    void set_lineSpacing(float value);
    FontStyle get_fontStyle() const { return static_cast<FontStyle>(m_FontData->m_FontStyle); }
    void set_fontStyle(FontStyle value);

    float get_pixelsPerUnit() { return PixelsPerUnitFor(this, m_FontData); }
    TextGenerationSettings GetGenerationSettings(Vector2 extents)
    {
        return GenerationSettingsFor(this, m_FontData, extents);
    }
    static Vector2 GetTextAnchorPivot(TextAnchor anchor);

    // The tracker's notice: untracks a destroyed text; otherwise, unless the text is filling,
    // invalidates the drawing generator and rebuilds at once inside an update pass, else marks all.
    void FontTextureChanged();

    // Graphic overrides.
    Ref<Material> get_defaultMaterial();
    Ref<Texture> get_mainTexture();
    void UpdateGeometry();
    void OnFillVBO(VertexList* vbo);
    void OnEnable();
    void OnDisable();

    // ILayoutElement.
    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() const { return 0.0f; }
    float get_preferredWidth();
    float get_flexibleWidth() const { return -1.0f; }
    float get_minHeight() const { return 0.0f; }
    float get_preferredHeight();
    float get_flexibleHeight() const { return -1.0f; }
    int32_t get_layoutPriority() const { return 0; }

    // --- the steps, for any graphic whose typography is `data` ---
    // 1 without a canvas; the canvas's scale for no font or a dynamic one; a bitmap font's native
    // size over the requested size (1 when either is not above 0).
    static float PixelsPerUnitFor(Graphic* graphic, const FontData* data);
    static TextGenerationSettings GenerationSettingsFor(Graphic* graphic, const FontData* data,
                                                        Vector2 extents);
    // Lays `text` out over the graphic's rect with `generator` and appends the vertices, in canvas
    // units and snapped, to vbo; nothing without a font. `filling` is set while the layout runs.
    static void FillFor(Graphic* graphic, const FontData* data, Managed::StringObject* text,
                        TextGenerator* generator, VertexList* vbo, bool* filling);
    // Preferred sizes in canvas units: the width laid out in extents (0, 0), the height in the
    // rect's current width and 0.
    static float PreferredWidthFor(Graphic* graphic, const FontData* data, Managed::StringObject* text,
                                   TextGenerator* generator);
    static float PreferredHeightFor(Graphic* graphic, const FontData* data, Managed::StringObject* text,
                                    TextGenerator* generator);

    static void RegisterManagedClass();

private:
    // Vertices, then layout, dirty (a typography change).
    void SetTypographyDirty();
};
} // namespace UI
} // namespace OrvexEngine
