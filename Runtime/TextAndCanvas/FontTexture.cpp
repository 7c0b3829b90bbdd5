// The dynamic font texture: glyphs packed into square cells of the texture, a cell filled by a
// candidate-corner search; a full texture evicts the glyphs not used this frame, or grows when
// most are, and scripts hear of each rebuild once.
#include "Runtime/TextAndCanvas/Font.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// Requests that are rebuilding all text meshes; only the outermost one notifies scripts.
int s_RebuildNesting = 0;
void (*s_RebuildObserver)(Font&) = nullptr;

// The smallest power of two not below v (1 for v below 2), in 64 bits: sizes come from data.
uint64_t NextPowerOfTwo64(int64_t v)
{
    uint64_t result = 1;
    while (v > 0 && result < uint64_t(v))
        result <<= 1;
    return result;
}

unsigned CellSizeFor(unsigned textureWidth, unsigned current, int64_t edge)
{
    // The cell does not shrink below its current size unless the texture is narrower. With width
    // 512, current 64 and edge 160 the result is 256; with width 128 it is 128.
    const uint64_t wanted = std::max<uint64_t>(current, NextPowerOfTwo64(edge));
    return unsigned(std::min<uint64_t>(textureWidth, wanted));
}

struct FormatEntry
{
    // 0 stands for the font's own size and is resolved for each character in EnsureCharacters.
    int size;
    unsigned style;
};

// One character of a request list: -1 size and style let the format stack decide.
struct RequestEntry
{
    int character;
    int size;
    int style;
};

void UploadGlyphBytes(Texture2D& texture, const uint8_t* bytes, int width, int height, int x, int y)
{
    if (!GfxDeviceExists())
        return;
    // The byte count is width * height, so rows must be tightly packed, one byte per pixel.
    // PackGlyph removes any row padding first.
    GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), bytes, width * height, 0, x, y, width, height,
                                          kTexFormatAlpha8, texture.GetStoredColorSpace());
}
} // namespace

void Font::ResetPackingCell()
{
    // Empties the packing state for one cell. Coordinates in it are relative to the cell, and its
    // top-left corner is the first candidate. The search position must be set again because
    // clearing the candidates invalidates it.
    m_Candidates.clear();
    m_UsedRects.clear();
    m_Candidates.insert(FontPackPoint{0, 0});
    m_SearchPosition = m_Candidates.begin();
    // One bit per pixel column, rounded up to whole words: a cell of 64 needs 1 word per row, a
    // cell of 100 needs 2.
    m_OccupiedStride = (size_t(m_CellSize) + 63) / 64;
    m_Occupied.assign(m_OccupiedStride * m_CellSize, 0);
}

namespace
{
// The bits of columns [x, x + w) within word `word` of a row.
uint64_t ColumnMask(int x, int w, size_t word)
{
    // The span is clipped to this word's 64 columns. For x 60 and w 10, word 0 gets bits 60 to 63
    // and word 1 gets bits 0 to 5.
    const int64_t first = std::max<int64_t>(x, int64_t(word) * 64);
    const int64_t last = std::min<int64_t>(int64_t(x) + w, int64_t(word + 1) * 64); // exclusive
    if (first >= last)
        return 0;
    const int lo = int(first - int64_t(word) * 64);
    const int count = int(last - first);
    // Shifting a 64-bit value by 64 is undefined, so a full word is its own case.
    const uint64_t bits = count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1);
    return bits << lo;
}
} // namespace

bool Font::IsPackingAreaFree(int x, int y, int w, int h) const
{
    // The sums are taken in 64 bits so that a large size cannot overflow and pass the range check.
    if (x < 0 || y < 0 || int64_t(x) + w > int64_t(m_CellSize) || int64_t(y) + h > int64_t(m_CellSize))
        return false;
    // Empty areas, and a bitmap whose size does not match the current cell, are tested against the
    // rectangle list instead. Both records are filled for every packed glyph.
    if (w <= 0 || h <= 0 || m_Occupied.size() != m_OccupiedStride * m_CellSize)
    {
        for (const FontPackRect& used : m_UsedRects)
            if (x < used.x + used.width && y < used.y + used.height && used.x < x + w && used.y < y + h)
                return false;
        return true;
    }
    const size_t firstWord = size_t(x) / 64;
    const size_t lastWord = (size_t(x) + size_t(w) - 1) / 64;
    // The mask is the same for each row, so it is computed once outside the loop.
    const uint64_t firstMask = ColumnMask(x, w, firstWord);
    const uint64_t* words = m_Occupied.data() + size_t(y) * m_OccupiedStride;
    if (firstWord == lastWord)
    {
        // The usual glyph: one word per row.
        for (int row = 0; row < h; ++row, words += m_OccupiedStride)
            if (words[firstWord] & firstMask)
                return false;
        return true;
    }
    for (int row = 0; row < h; ++row, words += m_OccupiedStride)
        for (size_t word = firstWord; word <= lastWord; ++word)
            if (words[word] & (word == firstWord ? firstMask : ColumnMask(x, w, word)))
                return false;
    return true;
}

int Font::WalkPackingAreaLeft(int x, int y, int w, int h) const
{
    // Returns the smallest x the area can slide to while y stays fixed, given that the area is
    // free where it stands. Column 0 is not entered by sliding: the walk stops at 1, and an x of 0
    // or 1 comes back unchanged.
    const bool bitmap = m_Occupied.size() == m_OccupiedStride * m_CellSize;
    if (!bitmap || w < 1 || h <= 0 || y < 0 || int64_t(y) + h > int64_t(m_CellSize) || x < 1 ||
        int64_t(x) > int64_t(m_CellSize))
    {
        // Only the newly covered column needs testing, hence a width of at most 1.
        while (x - 1 > 0 && IsPackingAreaFree(x - 1, y, std::min(w, 1), h))
            --x;
        return x;
    }
    // Stepping column by column stops at the nearest column left of x that any of the rows uses:
    // the rows' words are OR-ed and that column found by its bit.
    const int start = x - 1;
    if (start <= 0)
        return x;
    const uint64_t* rows = m_Occupied.data() + size_t(y) * m_OccupiedStride;
    for (int64_t word = start / 64; word >= 0; --word)
    {
        uint64_t used = 0;
        const uint64_t* words = rows + word;
        for (int row = 0; row < h; ++row, words += m_OccupiedStride)
            used |= *words;
        // In the first word, columns right of start must not count, as they belong to the area
        // itself or lie beyond it. For x 70, start is 69, top is 5 and bits 0 to 5 of word 1 are
        // kept.
        if (word == start / 64)
        {
            const int top = start % 64;
            used &= top == 63 ? ~uint64_t(0) : ((uint64_t(1) << (top + 1)) - 1);
        }
        // The highest set bit is the nearest used column, and the area stops just right of it: bit
        // 10 of word 0 has 53 leading zeros, 63 - 53 is 10, and 11 is returned. The zero test is
        // required because __builtin_clzll is undefined for 0.
        if (used != 0)
            return int(word * 64 + (63 - __builtin_clzll(used))) + 1;
    }
    return 1;
}

void Font::MarkOccupied(const FontPackRect& rect)
{
    // The rectangle must lie inside the cell, since the rows are written without a range check.
    // PackGlyph passes areas that IsPackingAreaFree has accepted.
    if (rect.width <= 0 || rect.height <= 0 || m_Occupied.size() != m_OccupiedStride * m_CellSize)
        return;
    const size_t firstWord = size_t(rect.x) / 64;
    const size_t lastWord = (size_t(rect.x) + size_t(rect.width) - 1) / 64;
    for (int row = rect.y; row < rect.y + rect.height; ++row)
    {
        uint64_t* words = m_Occupied.data() + size_t(row) * m_OccupiedStride;
        for (size_t word = firstWord; word <= lastWord; ++word)
            words[word] |= ColumnMask(rect.x, rect.width, word);
    }
}

bool Font::SearchPackingPosition(int w, int h, FontPackPoint& where)
{
    for (;;)
    {
        // The search resumes where the last one ended. If it began past the first candidate and
        // found nothing, it runs once more from the beginning before the cell counts as full.
        const bool fromFirst = m_SearchPosition == m_Candidates.begin();
        for (auto it = m_SearchPosition; it != m_Candidates.end(); ++it)
            if (IsPackingAreaFree(it->x, it->y, w, h))
            {
                where = *it;
                // Left on the chosen candidate, because PackGlyph erases it through this iterator.
                m_SearchPosition = it;
                return true;
            }
        if (!fromFirst)
        {
            m_SearchPosition = m_Candidates.begin();
            continue;
        }
        // Cells in the whole texture: 1024 by 512 with a cell of 256 gives 4 * 2 = 8, so the last
        // index is 7.
        const uint64_t cells = uint64_t(m_TexWidth / m_CellSize) * uint64_t(m_TexHeight / m_CellSize);
        if (uint64_t(m_CellIndex) + 1 >= cells)
            return false;
        // Earlier cells are not searched again until RebuildGlyphTexture returns to cell 0. An
        // area larger than a cell therefore uses up the remaining cells before the search reports
        // failure.
        ++m_CellIndex;
        ResetPackingCell();
    }
}

// Renders one glyph, finds it a place, uploads it and adds its record. EnsureCharacters takes
// false to mean a full texture, and then evicts or grows before it tries again.
bool Font::PackGlyph(int character, int size, unsigned style)
{
    const int renderSize = size == 0 ? m_FontSize : size;
    // A glyph larger than the largest texture never fits; rendering it would only waste time.
    if (renderSize > kMaxFontTextureSize)
        return false;
    int W = 0, H = 0, P = 0;
    Rectf vert;
    float advance = 0.0f;
    // The default style affects only the rendering. The record below is stored under the requested
    // style, the same one EnsureCharacters uses for its cache lookup.
    const uint8_t* bitmap = RenderGlyph(character, size, style | m_DefaultStyle, W, H, P, vert, advance);
    // A size without pixels becomes an empty glyph with no advance, and still gets a record.
    if (bitmap == nullptr && W * H != 0)
    {
        W = H = 0;
        advance = 0.0f;
    }
    if (W < 0 || H < 0 || W > kMaxFontTextureSize || H > kMaxFontTextureSize)
        return false;

    std::vector<uint8_t> block;
    const uint8_t* pixels = bitmap;
    bool flipped = false;
    int w = W, h = H;
    // Wide glyphs are stored turned, so packed bitmaps are never wider than tall. The flag in the
    // record tells users of the glyph about it.
    if (bitmap != nullptr && W > H)
    {
        flipped = true;
        w = H;
        h = W;
        block.resize(size_t(W) * size_t(H));
        // Mirrors across the diagonal that joins the bottom-left and top-right corners. For W 3, H
        // 2 and P 3, byte 5 of the bitmap lands at 0 and byte 0 lands at 5.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                block[size_t(r) * size_t(w) + size_t(c)] = bitmap[size_t(H - 1 - c) * size_t(P) + size_t(W - 1 - r)];
        pixels = block.data();
    }
    else if (bitmap != nullptr && W < P)
    {
        // The renderer's rows are P bytes apart, while the upload expects them W apart.
        block.resize(size_t(W) * size_t(H));
        for (int r = 0; r < H; ++r)
            std::copy_n(bitmap + size_t(r) * size_t(P), size_t(W), block.data() + size_t(r) * size_t(W));
        pixels = block.data();
    }
    else if (bitmap == nullptr && W > H)
        flipped = true;

    const int p = m_CharacterPadding;
    const int s = m_CharacterSpacing;
    // The quad grows by the padding on each side. Its y is the top edge and its height is
    // negative: with p 1, y 10 and height -8 become 11 and -10.
    vert = Rectf(vert.x - float(p), vert.y + float(p), vert.width + float(2 * p), vert.height - float(2 * p));

    // Padding counts on both sides but spacing once, after the glyph: w 10, s 1 and p 2 reserve 15
    // columns.
    const int areaW = w + s + 2 * p;
    const int areaH = h + s + 2 * p;
    FontPackPoint at{0, 0};
    if (!SearchPackingPosition(areaW, areaH, at))
        return false;
    int x = at.x, y = at.y;
    // The area where it stands is free, so a step is free when the strip it newly covers is.
    x = WalkPackingAreaLeft(x, y, areaW, areaH);
    // Slides up after the slide left, so the row tested is the one above the final x. It stops at
    // 1, as the left walk does.
    while (y - 1 > 0 && IsPackingAreaFree(x, y - 1, areaW, std::min(areaH, 1)))
        --y;
    m_UsedRects.push_back(FontPackRect{x, y, areaW, areaH});
    MarkOccupied(m_UsedRects.back());
    // Sliding does not touch the candidates, so the position still names the one that was used.
    // When erasing gives the end, the next search finds nothing there and wraps to the first.
    m_SearchPosition = m_Candidates.erase(m_SearchPosition);
    // The area's top-right and bottom-left corners become the new candidates. One that falls
    // outside the cell is harmless, as the range check rejects it.
    m_Candidates.insert(FontPackPoint{x + areaW, y});
    m_Candidates.insert(FontPackPoint{x, y + areaH});

    // Cells run left to right, then down. With a cell of 256, width 1024 and index 5, the offset
    // is 1280, which gives X + 256 in the second row of cells at Y + 256. This relies on the width
    // being a multiple of the cell size.
    const uint64_t cellOffset = uint64_t(m_CellSize) * m_CellIndex;
    const int X = x + int(cellOffset % m_TexWidth);
    const int Y = y + int(uint64_t(m_CellSize) * (cellOffset / m_TexWidth));
    if (pixels != nullptr && w * h != 0 && GfxDeviceExists())
        if (Texture2D* texture = DereferenceAs<Texture2D>(m_Texture.GetInstanceID()))
            UploadGlyphBytes(*texture, pixels, w, h, X + p, Y + p);

    // Starts at the lower edge with a negative height, matching the quad. The padding is included
    // and the spacing is not: Y 0, h 10 and p 1 in a height of 256 run from 12/256 to 0.
    const Rectf uv(float(X) / float(m_TexWidth), float(Y + h + 2 * p) / float(m_TexHeight),
                   float(w + 2 * p) / float(m_TexWidth), -float(h + 2 * p) / float(m_TexHeight));
    AddCharacterRecord(uv, vert, advance, character, flipped, size, style);
    return true;
}

bool Font::RebuildGlyphTexture()
{
    if (!IsDynamic())
        return true;
    // The old records point into a layout that is about to go, so they are dropped even if a later
    // step fails. Callers that still need them must collect them first.
    m_CharacterRects.clear();
    RebuildCharacterTables();
    const unsigned limit = unsigned(std::min(GetGraphicsCaps().maxTextureSize, kMaxFontTextureSize));
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorString("Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
                    "single texture. Try using less text or a smaller font size.");
        // Brings the size back within the limit, so that a later request can rebuild after this
        // failure.
        m_TexWidth = std::min(m_TexWidth, limit);
        m_TexHeight = std::min(m_TexHeight, limit);
        return false;
    }
    Texture2D* texture = DereferenceAs<Texture2D>(m_Texture.GetInstanceID());
    if (texture == nullptr)
        return false;
    texture->SetIsUnreloadable(true);
    // Without a device the texture waits for RebuildAllDynamicFonts at graphics start.
    if (GfxDeviceExists())
    {
        // New storage is made only for a changed size or a texture not yet uploaded; otherwise the
        // existing one is reused and just cleared.
        if (unsigned(texture->GetDataWidth()) != m_TexWidth || unsigned(texture->GetDataHeight()) != m_TexHeight ||
            !texture->IsUploaded())
        {
            if (!texture->InitTexture(int(m_TexWidth), int(m_TexHeight), kTexFormatAlpha8, 0, 1, 0))
                return false;
            texture->UpdateImageData();
        }
        // Zeros remove the old glyphs, whose pixels would otherwise show in the padding of new
        // ones.
        const std::vector<uint8_t> zeros(size_t(m_TexWidth) * m_TexHeight, 0);
        UploadGlyphBytes(*texture, zeros.data(), int(m_TexWidth), int(m_TexHeight), 0, 0);
    }
    m_CellIndex = 0;
    // The cell must be settled before ResetPackingCell, which sizes the bitmap by it. A font size
    // of 16 asks for at least 128.
    m_CellSize = CellSizeFor(m_TexWidth, m_CellSize, int64_t(8) * m_FontSize);
    ResetPackingCell();
    return true;
}

void Font::GrowGlyphTexture(int largestSize)
{
    // Doubles the smaller side, or the height when both are equal: 256 by 256 becomes 256 by 512,
    // then 512 by 512. The limit is checked by RebuildGlyphTexture, which has to follow, since the
    // packing state still belongs to the old cell size.
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_CellSize = CellSizeFor(m_TexWidth, m_CellSize, int64_t(4) * largestSize);
}

void SetFontRebuildObserverForTests(void (*observer)(Font& font))
{
    s_RebuildObserver = observer;
}

void Font::NotifyScriptsTextureRebuilt()
{
    // Called before the wrapper check, so tests hear of rebuilds of fonts that have no script
    // object.
    if (s_RebuildObserver != nullptr)
        s_RebuildObserver(*this);
    ScriptingObjectPtr wrapper = GetManagedWrapper();
    if (wrapper == nullptr)
        return;
    const MonoManager* mono = GetMonoManagerPtr();
    if (mono == nullptr || !mono->GetCommonClasses().font_InvokeTextureRebuilt)
        return;
    ScriptingInvocation invocation(mono->GetCommonClasses().font_InvokeTextureRebuilt.method);
    invocation.m_Arguments.AddObject(wrapper);
    invocation.m_LogObject = GetInstanceID();
    invocation.InvokeSimple();
}

bool Font::EnsureCharacters(const UInt16* characters, int length, int size, unsigned style,
                            const std::vector<FormatChange>* formatChanges)
{
    if (!IsDynamic())
        return true;
    if (DereferenceAs<Texture2D>(m_Texture.GetInstanceID()) == nullptr && !RebuildGlyphTexture())
        return false;

    std::vector<RequestEntry> requests;
    bool haveRequests = false;
    int largestSize = 0;
    const int count = std::max(length, 0);

    for (;;)
    {
        // The first pass walks the text, later ones the request list. Its first entries are that
        // same text, so the positions of the format changes stay valid.
        const int passLength = haveRequests ? int(requests.size()) : count;
        std::vector<FormatEntry> stack{FormatEntry{size, style}};
        size_t nextChange = 0;
        bool full = false;
        for (int i = 0; i < passLength; ++i)
        {
            if (formatChanges != nullptr)
            {
                while (nextChange < formatChanges->size() && (*formatChanges)[nextChange].position <= i)
                {
                    const FormatChange& change = (*formatChanges)[nextChange++];
                    if (change.IsClosing())
                    {
                        // The base entry stays, so a stray closing change cannot empty the stack.
                        if (stack.size() > 1)
                            stack.pop_back();
                    }
                    else
                    {
                        FormatEntry top = stack.back();
                        // Styles add up through nested changes, while a size replaces the outer
                        // one only when its flag is set.
                        top.style |= change.flags & unsigned(kFormatBold | kFormatItalic);
                        if ((change.flags & kFormatSize) != 0)
                            top.size = change.size;
                        stack.push_back(top);
                    }
                    // Steps over the tag's own characters. In "a<b>c" the change at position 1 has
                    // length 3, so i moves from 1 to 4, the "c". Adjacent tags are consumed by the
                    // same loop, and a tag at the end of the text is caught by the check after it.
                    i += std::max(change.length, 0);
                }
                if (i >= passLength)
                    break;
            }
            int characterSize = stack.back().size;
            unsigned characterStyle = stack.back().style;
            int character = haveRequests ? requests[size_t(i)].character : int(characters[i]);
            // Entries kept from the glyph records carry their own size and style and ignore the
            // format stack.
            if (haveRequests && requests[size_t(i)].size != -1)
            {
                characterSize = requests[size_t(i)].size;
                characterStyle = unsigned(requests[size_t(i)].style);
            }
            if (characterSize == 0)
                characterSize = m_FontSize;
            // Carried over between passes, as GrowGlyphTexture derives the cell size from it.
            largestSize = std::max(largestSize, characterSize);
            if (character < 32)
                continue;
            if (LookUpCachedCharacter(character, characterSize, characterStyle))
                continue;
            if (!PackGlyph(character, characterSize, characterStyle))
            {
                full = true;
                break;
            }
        }
        if (!full)
            break;

        if (!haveRequests)
        {
            // This frame's text and every glyph used this frame; the rest may go.
            const int frame = GetFontFrameCount();
            // Must run before RebuildGlyphTexture, which clears the records read here. Repeated
            // characters do no harm, because each is looked up before it is packed.
            requests.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                requests.push_back(RequestEntry{int(characters[i]), -1, -1});
            // Record indices are relative to the start offset, so it is added back to get the
            // character code.
            for (int i = 0; i < 256; ++i)
                if (m_AsciiTable[i].lastUsedInFrame == frame && m_AsciiTable[i].width != 0.0f)
                    requests.push_back(RequestEntry{int(m_AsciiTable[i].index) + m_AsciiStartOffset,
                                                    m_AsciiTable[i].size, m_AsciiTable[i].style});
            for (const CharacterInfo& record : m_ExtraRecords)
                if (record.lastUsedInFrame == frame)
                    requests.push_back(
                        RequestEntry{int(record.index) + m_AsciiStartOffset, record.size, record.style});
            haveRequests = true;
            // When most records are still needed, evicting the rest would free little room. With
            // 100 records, 81 requests grow the texture and 80 only repack it at the same size.
            if (double(requests.size()) > 0.8 * double(m_CharacterRects.size()))
                GrowGlyphTexture(largestSize);
        }
        else
            GrowGlyphTexture(largestSize);
        // After the first full pass, each further one grows the texture, so the loop ends with
        // everything packed or with a rebuild that fails, at the size limit at the latest.
        if (!RebuildGlyphTexture())
            return false;
    }

    if (haveRequests)
    {
        // Existing meshes hold coordinates of the old layout, so they are rebuilt before scripts
        // are told. The counter is raised around the call because a mesh rebuild can request
        // characters again.
        ++s_RebuildNesting;
        RebuildAllTextMeshes();
        --s_RebuildNesting;
        if (s_RebuildNesting == 0)
            NotifyScriptsTextureRebuilt();
    }
    return true;
}
