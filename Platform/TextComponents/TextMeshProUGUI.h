#pragma once
// TMPro.TextMeshProUGUI: the kit's UI text, which every label of the game's pages is. It is a
// maskable graphic and a layout element of its own (not a Text): its settings become a FontData
// record and it lays out, fills, snaps and sizes itself through Text's steps, so it draws, clips and
// sizes as a Text of the same settings does; the font tracker reaches it through the tracker's text
// interface. Vertical overflow is never truncated; word wrapping chooses the horizontal wrap mode.
//
// hasChanged: a change of what the text shows (a new text, font, size, style, alignment, wrapping,
// colour or rect), or setting it true, is latched by the next graphic pass and reads true through
// the next frame's updates only.

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/TextComponents/FontStyles.h"
#include "Platform/TextComponents/Internal/TextModel.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/UiLibrary/UI/FontData.h"
#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"
#include "ScriptApi/UiLibrary/UI/MaskableGraphic.h"

#include <cstdint>

namespace TMPro
{
// One laid-out line: its length in canvas units.
struct LineInfo
{
    float length;

    static void RegisterManagedClass();
};

// What GetTextInfo answers: the number of laid-out lines and each line's record, and whether a
// character of the text has no glyph in the font.
struct TextInfo : Managed::ObjectHeader
{
    int32_t lineCount = 0;
    Managed::Array<LineInfo>* lineInfo = nullptr;
    bool isMissingCharacters = false;

    static void RegisterManagedClass();
};

struct TextMeshProUGUI : OrvexEngine::UI::MaskableGraphic
{
    // Serialized.
    Managed::StringObject* m_Text = nullptr;
    OrvexEngine::Ref<OrvexEngine::Font> m_Font;
    int32_t m_FontSize = 36;
    FontStyles m_FontStyle = FontStyles::Normal;
    int32_t m_Alignment = 0; // a TextAnchor
    bool m_WordWrapping = true;

    // Not saved.
    OrvexEngine::UI::FontData* m_Typography = nullptr;
    OrvexEngine::TextGenerator* m_TextCache = nullptr;
    OrvexEngine::TextGenerator* m_TextCacheForLayout = nullptr;
    bool m_DisableFontTextureRebuiltCallback = false;
    TextInfo* m_TextInfo = nullptr; // the line data of the last mesh built
    ChangeLatch m_Changed;
    OrvexEngine::UI::FontTrackedTextLink<TextMeshProUGUI> m_Tracking;

    static inline OrvexEngine::Ref<OrvexEngine::Material> s_DefaultText;

    TextMeshProUGUI() { m_Tracking.Bind(this); }

    // --- virtual ---
    Managed::StringObject* get_text() const;
    // Null or empty empties the text (vertices only); another text marks the layout too.
    void set_text(Managed::StringObject* value);

    void SetText(Managed::StringObject* format, double number);
    bool get_hasChanged() const { return m_Changed.Read(); }
    void set_hasChanged(bool value);
    OrvexEngine::Ref<OrvexEngine::Font> get_font() const { return m_Font; }
    void set_font(OrvexEngine::Ref<OrvexEngine::Font> value);
    int32_t get_fontSize() const { return m_FontSize; }
    void set_fontSize(int32_t value);
    FontStyles get_fontStyle() const { return m_FontStyle; }
    void set_fontStyle(FontStyles value);
    OrvexEngine::TextAnchor get_alignment() const
    {
        return static_cast<OrvexEngine::TextAnchor>(m_Alignment);
    }
    void set_alignment(OrvexEngine::TextAnchor value);
    bool get_enableWordWrapping() const { return m_WordWrapping; }
    void set_enableWordWrapping(bool value);

    // `text` laid out in the rect as the text would draw it: its lines and their lengths in canvas
    // units ("" is one line of 0).
    TextInfo* GetTextInfo(Managed::StringObject* text);
    // The line data of the text as last built: a new text is answered after the canvas has
    // rebuilt it, or at once after ForceMeshUpdate.
    TextInfo* get_textInfo();
    // Rebuilds the mesh and the line data now, so a caller reads them in the same frame.
    void ForceMeshUpdate();
    // The settings as the FontData record Text's steps read (refreshed on every call).
    OrvexEngine::UI::FontData* GetTypography();
    OrvexEngine::TextGenerator* get_cachedTextGenerator();
    OrvexEngine::TextGenerator* get_cachedTextGeneratorForLayout();
    float get_pixelsPerUnit();

    void FontTextureChanged();

    // Graphic overrides.
    void SetVerticesDirty();
    void Rebuild(OrvexEngine::UI::CanvasUpdate update);
    OrvexEngine::Ref<OrvexEngine::Material> get_defaultMaterial();
    OrvexEngine::Ref<OrvexEngine::Texture> get_mainTexture();
    void UpdateGeometry();
    void OnFillVBO(OrvexEngine::UI::VertexList* vbo);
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

    static void RegisterManagedClass();

private:
    void SetTypographyDirty();
};
} // namespace TMPro
