#pragma once
// Font (class ID 128): turns character codes into glyph rectangles. A static font carries its
// texture and character records in the asset; a dynamic one (m_ConvertCase -2) carries a font
// file and family names and renders glyphs on demand through FreeType into a texture it owns
// (FontRasterizer.cpp renders, FontTexture.cpp packs). Main thread only.
//
// Sizes are pixel sizes: 0 and the font's own m_FontSize both mean the nominal size. Styles are
// FontStyle bits.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/TextAndCanvas/RichTextMarkup.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Material;
class Texture;
class Texture2D;
struct FT_FaceRec_;

enum FontStyle
{
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleBoldAndItalic = 3,
};

constexpr int kDynamicFontConvertCase = -2;
// The largest font texture edge; a glyph size above it cannot fit any texture.
constexpr int kMaxFontTextureSize = 4096;

// One character record. size, style and the last-used frame live only in memory.
struct CharacterInfo
{
    UInt32 index = 0;
    Rectf uv;   // in the texture, normalised; negative height for glyphs packed at run time
    Rectf vert; // relative to the pen, in pixels, y upward, extending down by its negative height
    float width = 0.0f; // the advance
    bool flipped = false; // stored rotated in the texture
    int size = 0;
    int style = 0;
    int lastUsedInFrame = 0;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A family name and a style: the key of a font's opened faces and of the system face map.
// Ordered by the name's bytes, then the style.
struct FontFaceKey
{
    std::string family;
    int style = 0;
    bool operator<(const FontFaceKey& o) const { return family != o.family ? family < o.family : style < o.style; }
};
using FontFaceTable = std::map<FontFaceKey, FT_FaceRec_*>;

// Integer rectangle of the packer, in cell coordinates.
struct FontPackRect
{
    int x, y, width, height;
};
// Candidate corners ordered by x + y, then x.
struct FontPackPoint
{
    int x, y;
    bool operator<(const FontPackPoint& o) const
    {
        return x + y != o.x + o.y ? x + y < o.x + o.y : x < o.x;
    }
};

using KerningPair = std::pair<UInt16, UInt16>;
// Kept in stored order, never re-sorted: the text generator's lookup depends on it.
using KerningValues = std::vector<std::pair<KerningPair, float>>;

class Font : public NamedObject
{
    ORVEX_OBJECT_CLASS(Font, NamedObject, 128, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kFontVersion = 4;

    Font(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Font() override;

    void Reset() override;
    void AfterLoad(int mode) override;
    // Closes the faces on the main thread: FreeType's library state is not shared with the
    // thread that runs destructors.
    void PrepareForDestroy() override;

    // ---- lookups
    int MapCharacterToIndex(int character) const;
    // Zero rectangles and false when there is no record.
    void GetGlyphRects(int character, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped);
    // A hit stamps the record with the current frame.
    bool LookUpCachedCharacter(int character, int size, unsigned style);
    float GetAdvance(int character, int size, unsigned style);
    bool CanRenderCharacter(int character, int size, unsigned style);
    // Whether the font can draw the character at all: a static font's records, a dynamic font's
    // faces (its own families, then the built-in font's), whatever is cached yet.
    bool HasGlyph(int character, unsigned style);
    // 0 for an empty text, -1 at the first character without a record, else the index of the first
    // character whose advance takes the running width past `width`, or the length when all fit.
    int CountCharactersThatFit(const UInt16* text, int length, float width, int size, unsigned style);
    void RebuildCharacterTables();

    // ---- dynamic glyphs (FontTexture.cpp)
    // True when every renderable character has a record (always for a static font); false when the
    // texture cannot be made large enough.
    bool EnsureCharacters(const UInt16* characters, int length, int size, unsigned style,
                          const std::vector<FormatChange>* formatChanges = nullptr);
    bool PackGlyph(int character, int size, unsigned style);
    bool RebuildGlyphTexture();
    void GrowGlyphTexture(int largestSize);
    void ResetPackingCell();
    bool IsPackingAreaFree(int x, int y, int w, int h) const;
    // Where an area of `h` rows at (x, y) ends when it steps left while the column before it is
    // free, and not past column 1.
    int WalkPackingAreaLeft(int x, int y, int w, int h) const;
    void AddCharacterRecord(const Rectf& uv, const Rectf& vert, float advance, int character, bool flipped, int size,
                            unsigned style);
    void NotifyScriptsTextureRebuilt();

    // ---- faces and glyphs (FontRasterizer.cpp)
    void OpenFaces();
    void CloseFaces();
    // The coverage bytes (null when nothing renders; the outputs stay untouched when no face has
    // the character, else they are set, an empty glyph keeping its advance).
    const uint8_t* RenderGlyph(int character, int size, unsigned style, int& width, int& height, int& pitch,
                               Rectf& vert, float& advance);

    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }
    Texture* GetTexture() const;
    Material* GetMaterial() const;
    int GetFontSize() const { return m_FontSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetAscent() const { return m_Ascent; }
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    FontFaceTable& GetFaceTable() { return m_Faces; }
    const std::vector<CharacterInfo>& GetCharacterRects() const { return m_CharacterRects; }
    const CharacterInfo* GetAsciiRecord(int index) const { return index >= 0 && index < 256 ? &m_AsciiTable[index] : nullptr; }
    const std::vector<CharacterInfo>& GetExtraRecords() const { return m_ExtraRecords; }
    unsigned GetTextureWidth() const { return m_TexWidth; }
    unsigned GetTextureHeight() const { return m_TexHeight; }
    unsigned GetCellSize() const { return m_CellSize; }
    unsigned GetCellIndex() const { return m_CellIndex; }
    const std::vector<FontPackRect>& GetUsedRects() const { return m_UsedRects; }

    // Serialized fields, in transfer order.
    int m_AsciiStartOffset = 0;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int m_CharacterSpacing = 1;
    int m_CharacterPadding = 0;
    int m_ConvertCase = 0; // always from loaded data
    PPtr<Material> m_DefaultMaterial;
    std::vector<CharacterInfo> m_CharacterRects;
    PPtr<Texture> m_Texture;
    KerningValues m_KerningValues;
    float m_PixelScale = 0.1f;
    dynamic_array<char> m_FontData;
    int m_FontSize = 0; // stored as a float, truncated on read
    float m_Ascent = 0.0f;
    unsigned m_DefaultStyle = 0;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    int m_FontRenderingMode = 0;

private:
    template <class TransferFunction> void TransferGridFont(TransferFunction& transfer);
    // The record for a lookup key, or null.
    CharacterInfo* FindRecord(int index, int sizeKey, int style, bool skipEmptyAscii);
    void StoreRecord(const CharacterInfo& record);
    // Size key and style after the static-font rule (warns on an override of a static font).
    void ResolveLookupKey(int size, unsigned style, int& sizeKey, int& styleKey) const;
    bool SearchPackingPosition(int w, int h, FontPackPoint& where);

    CharacterInfo m_AsciiTable[256];
    std::vector<CharacterInfo> m_ExtraRecords; // sorted by (index, size, style)
    FontFaceTable m_Faces;

    unsigned m_TexWidth = 256;
    unsigned m_TexHeight = 256;
    unsigned m_CellSize = 1;
    unsigned m_CellIndex = 0;
    std::set<FontPackPoint> m_Candidates;
    std::set<FontPackPoint>::iterator m_SearchPosition;
    std::vector<FontPackRect> m_UsedRects;
    // The used texels of the current cell, one bit each, rows of m_OccupiedStride words: the
    // free-area test costs the rectangle's rows, not the number of glyphs placed.
    std::vector<uint64_t> m_Occupied;
    size_t m_OccupiedStride = 0;
    void MarkOccupied(const FontPackRect& rect);
};

// Every live TextMesh rebuilds its mesh after the text mesh cache is flushed (the two hooks the
// text components install; empty hooks do nothing).
void RebuildAllTextMeshes();
// RebuildGlyphTexture on every live font, then RebuildAllTextMeshes.
void RebuildAllDynamicFonts();
struct TextMeshRebuildHooks
{
    void (*flushTextMeshCache)() = nullptr;
    void (*rebuildAllTextMeshes)() = nullptr;
};
void SetTextMeshRebuildHooks(const TextMeshRebuildHooks& hooks);

// The frame number records are stamped with (the time manager's frame count).
int GetFontFrameCount();

// Tests: a glyph source in place of FreeType under Font::RenderGlyph (null restores FreeType).
using FontGlyphSource = const uint8_t* (*)(Font& font, int character, int size, unsigned style, int& width,
                                           int& height, int& pitch, Rectf& vert, float& advance);
void SetFontGlyphSourceForTests(FontGlyphSource source);
// Tests: told of every NotifyScriptsTextureRebuilt, wrapper or not (null: nobody).
void SetFontRebuildObserverForTests(void (*observer)(Font& font));
// Tests: the frame count in place of the time manager's (-1 restores it).
void SetFontFrameCountForTests(int frame);
