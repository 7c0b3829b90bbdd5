#pragma once
// Text layout as scripts see it: the font's glyph record, the layout settings and the generator,
// whose layout is the text module's native. The generator reuses its last layout while the string
// and settings compare equal (colours by their bytes, floats approximately; generateOutOfBounds
// takes no part), corrects settings a non-dynamic font cannot honour with a warning, and copies
// its results into its three lists at most once per layout.
//
//   TextGenerator* generator = TextGenerator::New();
//   generator->Populate(text, settings);
//   for (UIVertex v : *generator->get_verts()) ...

#include "Platform/ManagedRuntime/Delegate.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct List;
}

namespace OrvexEngine
{
enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};
enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class VerticalWrapMode : int32_t
{
    Truncate = 0,
    Overflow = 1,
};
enum class HorizontalWrapMode : int32_t
{
    Wrap = 0,
    Overflow = 1,
};
void RegisterManagedClass(FontStyle*);
void RegisterManagedClass(TextAnchor*);
void RegisterManagedClass(VerticalWrapMode*);
void RegisterManagedClass(HorizontalWrapMode*);

// Font.FontTextureRebuildCallback (): one font wrapper's own rebuild notice.
struct FontTextureRebuildCallback : Managed::DelegateObject
{
    static FontTextureRebuildCallback* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    void Invoke();
    static void RegisterManagedClass();
};

// One glyph of a font. The metrics convert to whole pixels by truncation toward zero; a flipped
// glyph is stored transposed in the texture, so its two off-diagonal corners swap.
struct CharacterInfo
{
    int32_t index;
    Rect uv;
    Rect vert;
    float width;
    int32_t size;
    FontStyle style;
    bool flipped;
    int32_t ascent;

    int32_t get_advance() const { return static_cast<int32_t>(width); }
    int32_t get_glyphWidth() const { return static_cast<int32_t>(vert.m_Width); }
    int32_t get_glyphHeight() const { return static_cast<int32_t>(-vert.m_Height); }
    int32_t get_bearing() const { return static_cast<int32_t>(vert.m_XMin); }
    int32_t get_minX() const { return static_cast<int32_t>(vert.m_XMin); }
    int32_t get_maxX() const { return static_cast<int32_t>(vert.m_XMin + vert.m_Width); }
    int32_t get_maxY() const { return ascent + static_cast<int32_t>(vert.m_YMin); }
    int32_t get_minY() const { return ascent + static_cast<int32_t>(vert.m_YMin + vert.m_Height); }

    Vector2 get_uvBottomLeftUnFlipped() const { return {uv.m_XMin, uv.m_YMin}; }
    Vector2 get_uvBottomRightUnFlipped() const { return {uv.m_XMin + uv.m_Width, uv.m_YMin}; }
    Vector2 get_uvTopRightUnFlipped() const { return {uv.m_XMin + uv.m_Width, uv.m_YMin + uv.m_Height}; }
    Vector2 get_uvTopLeftUnFlipped() const { return {uv.m_XMin, uv.m_YMin + uv.m_Height}; }
    Vector2 get_uvBottomLeft() const { return get_uvBottomLeftUnFlipped(); }
    Vector2 get_uvBottomRight() const { return flipped ? get_uvTopLeftUnFlipped() : get_uvBottomRightUnFlipped(); }
    Vector2 get_uvTopRight() const { return get_uvTopRightUnFlipped(); }
    Vector2 get_uvTopLeft() const { return flipped ? get_uvBottomRightUnFlipped() : get_uvTopLeftUnFlipped(); }

    static void RegisterManagedClass();
};

struct TextGenerationSettings
{
    Ref<Font> font;
    Color color;
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    FontStyle fontStyle;
    TextAnchor textAnchor;
    bool resizeTextForBestFit;
    int32_t resizeTextMinSize;
    int32_t resizeTextMaxSize;
    bool updateBounds;
    VerticalWrapMode verticalOverflow;
    HorizontalWrapMode horizontalOverflow;
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds;

    // Equal for the layout cache: generateOutOfBounds is left out.
    bool Equals(const TextGenerationSettings& other) const;

    static void RegisterManagedClass();

private:
    // Equal as Color32 bytes.
    static bool CompareColors(Color left, Color right);
    // x and y each approximately equal.
    static bool CompareVector2(Vector2 left, Vector2 right);
};

struct TextGenerator : Managed::ObjectHeader
{
    void* m_Ptr; // the native generator (pointer-sized); made by Init, freed by Dispose_cpp
    Managed::StringObject* m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated;
    bool m_LastValid;
    Managed::List<UIVertex>* m_Verts;
    Managed::List<UICharInfo>* m_Characters;
    Managed::List<UILineInfo>* m_Lines;
    bool m_CachedVerts;
    bool m_CachedCharacters;
    bool m_CachedLines;

    TextGenerator(const TextGenerator&) = delete;
    // Runs Finalize on the collector's finalizer thread.
    ~TextGenerator();
    // Dispose inside a protected region, then always the root finalizer; an exception of the
    // disposal is raised again after it.
    void Finalize();

    // The managed constructors: room for 50 characters, or initialCapacity.
    void Construct();
    void Construct(int32_t initialCapacity);
    static TextGenerator* New();
    static TextGenerator* New(int32_t initialCapacity);
    // Frees the native generator; nothing may be used afterwards.
    void Dispose();

    // The next Populate lays out again.
    void Invalidate() { m_HasGenerated = false; }
    // The last result when str and settings equal the last ones, else a new layout.
    bool Populate(Managed::StringObject* str, TextGenerationSettings settings);
    // Laid out without wrapping, through the cache; the width of the extents.
    float GetPreferredWidth(Managed::StringObject* str, TextGenerationSettings settings);
    // Laid out without vertical truncation, through the cache; the height of the extents.
    float GetPreferredHeight(Managed::StringObject* str, TextGenerationSettings settings);

    Rect get_rectExtents() const;
    int32_t get_vertexCount() const;
    int32_t get_characterCount() const;
    // Characters with a quad of their own: 0 for an empty string.
    int32_t get_characterCountVisible() const;
    int32_t get_lineCount() const;
    int32_t get_fontSizeUsedForBestFit() const;

    // Fill the caller's list in place; a null list raises System.ArgumentException.
    void GetVertices(Managed::List<UIVertex>* vertices);
    void GetCharacters(Managed::List<UICharInfo>* characters);
    void GetLines(Managed::List<UILineInfo>* lines);
    Managed::Array<UIVertex>* GetVerticesArray();
    Managed::Array<UICharInfo>* GetCharactersArray();
    Managed::Array<UILineInfo>* GetLinesArray();
    // The generator's own lists, copied from the last layout on first read.
    Managed::List<UIVertex>* get_verts();
    Managed::List<UICharInfo>* get_characters();
    Managed::List<UILineInfo>* get_lines();

    // The layout natives (internal to the scripting API).
    bool Populate_Internal(Managed::StringObject* str, Ref<Font> font, Color color, int32_t fontSize,
                           float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit,
                           int32_t resizeTextMinSize, int32_t resizeTextMaxSize, VerticalWrapMode verticalOverFlow,
                           HorizontalWrapMode horizontalOverflow, bool updateBounds, TextAnchor anchor,
                           Vector2 extents, Vector2 pivot, bool generateOutOfBounds);
    bool Populate_Internal_cpp(Managed::StringObject* str, Ref<Font> font, Color color, int32_t fontSize,
                               float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit,
                               int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                               int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX,
                               float extentsY, float pivotX, float pivotY, bool generateOutOfBounds);

    static void RegisterManagedClass();

private:
    void Init();
    void Dispose_cpp();
    bool PopulateAlways(Managed::StringObject* str, TextGenerationSettings settings);
    TextGenerationSettings ValidatedSettings(TextGenerationSettings settings) const;
};
} // namespace OrvexEngine
