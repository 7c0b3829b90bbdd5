/*
 * Maps character codes to glyph records, which carry a texture rectangle, a pen-relative rectangle
 * and an advance. m_CharacterRects is the full list; RebuildCharacterTables copies it into two
 * lookup tables, a 256-entry array for the nominal size and plain style and a sorted vector for
 * the rest. Lookups turn the code into an index and the size into a key, then search those tables,
 * so code that stores a record must normalise it the same way. AfterLoad must follow a read: it
 * finishes converting old grid fonts, builds the tables and, for a dynamic font, opens faces and
 * rebuilds the texture.
 */
#include "Runtime/TextAndCanvas/Font.h"

#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/FontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Font)

namespace
{
// The variable exists so that registration runs during static initialisation, with the
// rasterizer's start and shutdown functions attached to the class.
const bool s_FontProvided = []
{
    ProvideEngineClassRegistration(
        ClassRegistration{Font::kClassID, &Font::RegisterClass, &InitFontRasterizer, nullptr, &ShutdownFontRasterizer});
    return true;
}();

// Grid fonts larger than this are refused: a stored count product drives an allocation.
constexpr long long kMaxGridFontCells = 65536;

int s_FrameCountForTests = -1;
TextMeshRebuildHooks s_TextMeshHooks;

// FindRecord and StoreRecord both search with this order, so a change here must keep the vector
// sorted for both. Indices compare as unsigned: a negative index from MapCharacterToIndex sorts
// after the ordinary ones.
bool RecordKeyLess(const CharacterInfo& a, int index, int size, int style)
{
    if (a.index != UInt32(index))
        return a.index < UInt32(index);
    if (a.size != size)
        return a.size < size;
    return a.style < style;
}

// A stored float size as the integer the font keeps; out-of-range and NaN values would make the
// conversion undefined, so they are clamped (NaN reads as 0).
int TruncateStoredFontSize(float size)
{
    if (!(size == size))
        return 0;
    // 2147483520 is the largest float below 2^31, so this value and everything above it becomes
    // the largest int.
    if (size >= 2147483520.0f)
        return 2147483647;
    if (size <= -2147483648.0f)
        return -2147483647 - 1;
    return int(size);
}
} // namespace

template <class TransferFunction> void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    // Data of version 1 or lower takes its advance from the width of the glyph rectangle read
    // above.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsVersionAtMost(1))
            width = vert.width;
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
}

Font::Font(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_FontData(label)
{
    // The packer starts with one candidate corner, the origin. The search iterator is set after
    // the insertion so that it points at that corner and not at the end.
    m_Candidates.insert(FontPackPoint{0, 0});
    m_SearchPosition = m_Candidates.begin();
}

Font::~Font()
{
    CloseFaces(); // a font destroyed without its preparation (nothing else opened faces since)
}

void Font::PrepareForDestroy()
{
    // CloseFaces empties the face table, so the destructor's later call finds nothing left to
    // release.
    CloseFaces();
    NamedObject::PrepareForDestroy();
}

void Font::Reset()
{
    NamedObject::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
}

// Reads the grid fields of version 3 and older and appends one record for each cell. The glyph
// rectangles stay in cell units here, because the pixel size of a cell depends on the texture,
// which AfterLoad looks up.
template <class TransferFunction> void Font::TransferGridFont(TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int countX = 0;
    int countY = 0;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    std::vector<std::pair<int, float>> perCharacterKerning;
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    // Widened before multiplying: 65536 x 65536 would overflow an int, and the limit check below
    // needs the true product.
    const long long cells = (long long)countX * (long long)countY;
    if (countX < 1 || countY < 1 || cells > kMaxGridFontCells)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Font \"%s\": a grid of %d x %d cells cannot be converted; no character records were added",
                      GetName(), countX, countY);
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    // A negative scale marks the font as unconverted and carries the column count to AfterLoad. It
    // replaces the m_PixelScale that Transfer has just read.
    m_PixelScale = -float(countX);
    m_CharacterRects.reserve(m_CharacterRects.size() + size_t(cells));
    for (int i = 0; i < int(cells); ++i)
    {
        CharacterInfo record;
        record.index = UInt32(i);
        const int column = i % countX;
        const int row = i / countX;
        // Row 0 is the top of the texture while v grows upward, hence the subtraction from 1. In a
        // 16 x 16 grid, cell 17 is column 1, row 1 and gets u 0.0625, v 0.875 and a size of 0.0625
        // each way.
        record.uv = Rectf(float(column) / float(countX), 1.0f - float(row + 1) / float(countY), 1.0f / float(countX),
                          1.0f / float(countY));
        record.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        record.width = 1.0f;
        // Kerning is keyed by character code, cells by index: with a start offset of 32, code 65
        // sets cell 33. If a code is listed twice, the later factor wins.
        for (const auto& [code, factor] : perCharacterKerning)
            if ((long long)code - m_AsciiStartOffset == i)
                record.width = factor;
        m_CharacterRects.push_back(record);
    }
}

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kFontVersion);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    // Has to be transferred before the character records, because IsDynamic reads it to decide
    // what happens to them.
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // Records made at run time are never saved, and a dynamic font drops the stored ones.
    if (IsDynamic() && (transfer.IsWriting() || transfer.IsReading()))
    {
        std::vector<CharacterInfo> unused;
        transfer.Transfer(unused, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.TransferWithTypeString(m_KerningValues, "m_KerningValues", "map");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsOldVersion(1))
            m_LineSpacing += 1.0f;
    transfer.Transfer(m_PixelScale, "m_PixelScale");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsVersionAtMost(3))
            TransferGridFont(transfer);
    transfer.Transfer(m_FontData, "m_FontData");
    transfer.Align();
    // The stored form is a float, so the int makes a round trip through this local and is assigned
    // back only when reading.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize");
    if (transfer.IsReading())
        m_FontSize = TruncateStoredFontSize(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent");
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle");
    transfer.Transfer(m_FontNames, "m_FontNames");
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts");
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}
ORVEX_IMPLEMENT_TRANSFER(Font)

Texture* Font::GetTexture() const
{
    return DereferenceAs<Texture>(m_Texture.GetInstanceID());
}

Material* Font::GetMaterial() const
{
    return DereferenceAs<Material>(m_DefaultMaterial.GetInstanceID());
}

void Font::AfterLoad(int mode)
{
    NamedObject::AfterLoad(mode);
    if (m_PixelScale < 0.0f)
    {
        // An old grid font: its cells become pixels of the texture's width.
        Texture* texture = GetTexture();
        // The scale is columns divided by texture width: 16 columns on 256 texels give 0.0625, so
        // a cell becomes 16 pixels wide and a kerning factor of 0.5 an advance of 8. Without a
        // usable texture the cells stay one unit in size. The new scale is positive, so a second
        // AfterLoad does not convert again.
        const float scale =
            texture != nullptr && texture->GetDataWidth() > 0 ? -m_PixelScale / float(texture->GetDataWidth()) : 1.0f;
        m_PixelScale = scale;
        for (CharacterInfo& record : m_CharacterRects)
        {
            record.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            record.width /= scale;
        }
        m_LineSpacing /= scale;
    }
    // The tables hold copies of the records, so they are built after the conversion above has
    // changed the list.
    RebuildCharacterTables();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        OpenFaces();
        RebuildGlyphTexture();
    }
    if ((mode & 1) == 0)
        RebuildAllTextMeshes();
    else if (IsDynamic())
        NotifyScriptsTextureRebuilt();
}

// Case conversion works on the low byte alone and drops the higher bits: with mode 2 and an offset
// of 32, 'A' goes from 65 to 97 to index 65. Other modes, including the dynamic one, keep the full
// code. The result can be negative.
int Font::MapCharacterToIndex(int character) const
{
    int code = character;
    if (m_ConvertCase == 2)
    {
        int byte = character & 0xFF;
        if (byte >= 'A' && byte <= 'Z')
            byte += 32;
        code = int(SInt8(UInt8(byte)));
    }
    else if (m_ConvertCase == 1)
    {
        int byte = character & 0xFF;
        if (byte >= 'a' && byte <= 'z')
            byte -= 32;
        code = int(SInt8(UInt8(byte)));
    }
    return code - m_AsciiStartOffset;
}

// The font's own size and 0 share the key 0, so either spelling finds the same record: at a font
// size of 16, 16 gives 0 and 24 stays 24.
void Font::ResolveLookupKey(int size, unsigned style, int& sizeKey, int& styleKey) const
{
    sizeKey = size == m_FontSize ? 0 : size;
    styleKey = int(style);
    if (!IsDynamic() && (sizeKey != 0 || styleKey != 0))
    {
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
        sizeKey = 0;
        styleKey = 0;
    }
}

// Each array slot exists even when no record filled it. With skipEmptyAscii, a slot of zero width
// counts as missing; the search then goes on in the vector, where StoreRecord puts no such key,
// and ends in null. The pointer is good until the tables next change.
CharacterInfo* Font::FindRecord(int index, int sizeKey, int style, bool skipEmptyAscii)
{
    if (index >= 0 && index < 256 && sizeKey == 0 && style == 0)
    {
        CharacterInfo& entry = m_AsciiTable[index];
        if (!skipEmptyAscii || entry.width != 0.0f)
            return &entry;
    }
    auto found = std::lower_bound(m_ExtraRecords.begin(), m_ExtraRecords.end(), 0,
                                  [&](const CharacterInfo& record, int)
                                  { return RecordKeyLess(record, index, sizeKey, style); });
    if (found != m_ExtraRecords.end() && found->index == UInt32(index) && found->size == sizeKey &&
        found->style == style)
        return &*found;
    return nullptr;
}

void Font::GetGlyphRects(int character, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped)
{
    int sizeKey = 0, styleKey = 0;
    ResolveLookupKey(size, style, sizeKey, styleKey);
    const CharacterInfo* record = FindRecord(MapCharacterToIndex(character), sizeKey, styleKey, false);
    if (record == nullptr)
    {
        vert = Rectf();
        uv = Rectf();
        flipped = false;
        return;
    }
    vert = record->vert;
    uv = record->uv;
    flipped = record->flipped;
}

bool Font::LookUpCachedCharacter(int character, int size, unsigned style)
{
    int sizeKey = 0, styleKey = 0;
    ResolveLookupKey(size, style, sizeKey, styleKey);
    CharacterInfo* record = FindRecord(MapCharacterToIndex(character), sizeKey, styleKey, true);
    if (record == nullptr)
        return false;
    // The stamp goes on the table's copy; the matching entry in m_CharacterRects keeps its old
    // frame.
    record->lastUsedInFrame = GetFontFrameCount();
    return true;
}

// Gives 0 for a missing record and for an empty array slot alike, and does not stamp the record as
// used.
float Font::GetAdvance(int character, int size, unsigned style)
{
    int sizeKey = 0, styleKey = 0;
    ResolveLookupKey(size, style, sizeKey, styleKey);
    const CharacterInfo* record = FindRecord(MapCharacterToIndex(character), sizeKey, styleKey, false);
    return record != nullptr ? m_Kerning * record->width : 0.0f;
}

bool Font::CanRenderCharacter(int character, int size, unsigned style)
{
    // A dynamic font accepts any code from 32 up without looking at its faces; HasGlyph does that
    // search.
    if (IsDynamic())
        return character >= 32;
    return LookUpCachedCharacter(character, size, style);
}

int Font::CountCharactersThatFit(const UInt16* text, int length, float width, int size, unsigned style)
{
    EnsureCharacters(text, length, 0, 0, nullptr);
    if (length <= 0)
        return 0;
    float sum = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        const float advance = GetAdvance(text[i], size, style);
        // A zero advance stands for a missing record here, so a stored record of zero width also
        // ends the count with -1.
        if (advance == 0.0f)
            return -1;
        sum += advance;
        // Reaching the width exactly still fits: three advances of 10 against a width of 25 return
        // 2, and against 30 return 3.
        if (sum > width)
            return i;
    }
    return length;
}

// Duplicates are treated differently by the two tables: an array slot takes the latest record, the
// vector keeps its first.
void Font::StoreRecord(const CharacterInfo& record)
{
    if (record.index < 256 && record.size == 0 && record.style == 0)
    {
        m_AsciiTable[record.index] = record;
        return;
    }
    auto at = std::lower_bound(m_ExtraRecords.begin(), m_ExtraRecords.end(), 0,
                               [&](const CharacterInfo& r, int)
                               { return RecordKeyLess(r, int(record.index), record.size, record.style); });
    if (at != m_ExtraRecords.end() && at->index == record.index && at->size == record.size &&
        at->style == record.style)
        return; // the first record of a key stays
    m_ExtraRecords.insert(at, record);
}

void Font::RebuildCharacterTables()
{
    std::fill(std::begin(m_AsciiTable), std::end(m_AsciiTable), CharacterInfo());
    m_ExtraRecords.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& record = m_CharacterRects[i];
        // An index with all bits set means the record's position in the list; it is written back,
        // so the list holds the resolved index too.
        if (record.index == 0xFFFFFFFFu)
            record.index = UInt32(i);
        StoreRecord(record);
    }
}

void Font::AddCharacterRecord(const Rectf& uv, const Rectf& vert, float advance, int character, bool flipped, int size,
                              unsigned style)
{
    CharacterInfo record;
    // Stored relative to the start offset, as MapCharacterToIndex returns it, and with the size
    // reduced as in ResolveLookupKey; otherwise lookups would miss the record.
    record.index = UInt32(character - m_AsciiStartOffset);
    record.uv = uv;
    record.vert = vert;
    record.width = advance;
    record.flipped = flipped;
    record.size = size == m_FontSize ? 0 : size;
    record.style = int(style);
    record.lastUsedInFrame = GetFontFrameCount();
    m_CharacterRects.push_back(record);
    StoreRecord(record);
}

int GetFontFrameCount()
{
    if (s_FrameCountForTests >= 0)
        return s_FrameCountForTests;
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

void SetFontFrameCountForTests(int frame)
{
    s_FrameCountForTests = frame;
}

void SetTextMeshRebuildHooks(const TextMeshRebuildHooks& hooks)
{
    s_TextMeshHooks = hooks;
}

// The cache is flushed first so that the rebuild cannot pick up meshes cached from old glyph
// rectangles.
void RebuildAllTextMeshes()
{
    if (s_TextMeshHooks.flushTextMeshCache != nullptr)
        s_TextMeshHooks.flushTextMeshCache();
    if (s_TextMeshHooks.rebuildAllTextMeshes != nullptr)
        s_TextMeshHooks.rebuildAllTextMeshes();
}

// Meshes are rebuilt once, after the last font, because repacking can move the glyphs they refer
// to.
void RebuildAllDynamicFonts()
{
    std::vector<Object*> fonts;
    FindObjectsOfType(Font::kClassID, &fonts, false);
    for (Object* font : fonts)
        static_cast<Font*>(font)->RebuildGlyphTexture();
    RebuildAllTextMeshes();
}
