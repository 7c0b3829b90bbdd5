#pragma once
// Lays one UTF-16 string out in one font into glyph quads: markup, line feeds, tab stops, word wrap,
// alignment about x = 0, kerning, inline quads and the available height. Layout space: x to the
// right from 0, y downward from the top of the first line, z 0. Short-lived and main thread only:
// construct, Prepare, GenerateAll, read the outputs, GetBounds.
//
// Every code unit owns four consecutive vertices (plus four for the end of the text), so a glyph's
// indices are 4 x its position; only the first 16382 code units are laid out, which keeps every
// index within 16 bits.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/TextAndCanvas/CanvasRenderData.h"
#include "Runtime/TextAndCanvas/RichTextMarkup.h"

#include <cstdint>
#include <vector>

class Font;

constexpr int kTextMaxMaterials = 8;
constexpr int kTextMaxCodeUnits = 16382;
constexpr float kTextUnlimitedExtent = 3.4028235e38f;

struct TextMeshGeneratorSettings
{
    ColorRGBA32 color{255, 255, 255, 255};
    int fontSize = 0;                             // 0: the font's own size
    Vector2f extents{0.0f, kTextUnlimitedExtent}; // wrap width (<= 0: no wrap), available height
    bool richText = true;
    int fontStyle = 0;
    float lineSpacing = 1.0f;
    int alignment = 0; // 0 left, 1 centre, 2 right, other values leave lines where they are
    int tabSize = 4;   // in widths of a space
    bool pixelCorrect = false;
    float scale = 1.0f;
    bool generateOutOfBounds = false;
};

class TextMeshGenerator
{
public:
    // `font` is never null here (callers substitute the default font); `vertices` is the caller's
    // array, grown by Prepare and never cleared.
    TextMeshGenerator(const uint16_t* text, int length, Font& font, const TextMeshGeneratorSettings& settings,
                      std::vector<UIVertex>& vertices);

    // Parses markup, has the font cache the glyphs and sizes the outputs; false when the base line
    // height does not fit the available height (nothing is logged then).
    bool Prepare();
    // Lays out every code unit and the end of the text; the fits flag.
    bool GenerateAll();
    // (x, 0, widest line, text height), x by the alignment.
    Rectf GetBounds() const;

    int GetCount() const { return m_Count; }
    int GetVertexCount() const { return m_Written; }
    int GetPixelSize() const { return m_PixelSize; }
    int GetMaterialCount() const { return m_MaterialCount; }
    float GetTextHeight() const { return m_Pen.y; }
    float GetLineHeight() const { return m_LineHeight; }
    bool Fits() const { return m_Fits; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const std::vector<float>& GetCharacterWidths() const { return m_CharacterWidths; }
    const std::vector<int>& GetLineStarts() const { return m_LineStarts; }
    const std::vector<float>& GetLineHeights() const { return m_LineHeights; }
    const std::vector<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    std::vector<uint16_t>& GetIndices(int material) { return m_Indices[material]; }
    const std::vector<FormatChange>& GetFormatChanges() const { return m_FormatChanges; }

private:
    struct TextFormat
    {
        int style;
        ColorRGBA32 color;
        int size;
        int material;
    };

    float Snap(float v) const;
    float LineHeightOf(int size) const;
    float LineOffset(float lineHeight) const;
    void ApplyFormatChanges(int& index);
    void PlaceQuad(const FormatChange& change, int index);
    bool Tab(int index);
    void Space(int index);
    bool LineBreak(int index);
    bool Glyph(int index, uint16_t c);
    void WriteEmptyVertices();
    void Shift(float dx, float dy, int firstCodeUnit, bool withCursors, int count);
    void AlignLine(float width, int firstCodeUnit, int count);
    void FinishLine(int index, float height);
    void StartLine(int index);
    float LargestHeight(int first, int last) const; // over [first, last]; -inf for an empty range
    const TextFormat& Current() const { return m_FormatStack.back(); }

    std::vector<uint16_t> m_Text;
    Font& m_Font;
    TextMeshGeneratorSettings m_Settings;
    std::vector<UIVertex>& m_Vertices;
    int m_PixelSize = 0;
    std::vector<TextFormat> m_FormatStack;
    std::vector<FormatChange> m_FormatChanges;

    std::vector<Vector2f> m_CursorPositions;
    std::vector<float> m_CharacterWidths;
    std::vector<int> m_LineStarts;
    std::vector<float> m_LineHeights;
    std::vector<uint16_t> m_Indices[kTextMaxMaterials];
    std::vector<float> m_Heights; // per code unit, the line height of its format
    int m_MaterialCount = 1;
    int m_Count = 0;
    int m_Written = 0; // the vertex write position

    Vector3f m_Pen;
    size_t m_NextChange = 0;
    int m_LineStart = 0;
    int m_WordStart = 0;
    float m_WordStartX = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WhitespaceStartX = 0.0f;
    float m_WhitespaceWidth = 0.0f;
    int m_WhitespaceCount = 0;
    float m_LineWidth = 0.0f;
    float m_LineHeight = 0.0f;
    float m_BaseLineHeight = 0.0f;
    float m_WidestLine = 0.0f;
    int m_TabWidth = 0;
    int m_PreviousGlyph = -1;
    bool m_Fits = true;
};
