// The font asset: lookups of static fonts, fitting text, and the stored form in every backend
// (round trips, dynamic fonts' dropped records, the truncated size, kerning order, the converting
// read of versions 1 and 3 with the refused grid counts).
#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/GraphicsResources/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The advance goes into width while the vert box stays 8 wide, so a test can tell the advance from
// the box. The uv is an eighth of the texture wide, one column of eight.
CharacterInfo MakeRecord(UInt32 index, float advance, float uvX = 0.0f)
{
    CharacterInfo record;
    record.index = index;
    record.width = advance;
    record.uv = Rectf(uvX, 0.0f, 0.125f, 1.0f);
    record.vert = Rectf(0.0f, 0.0f, 8.0f, -8.0f);
    return record;
}

// A static font of eight glyphs 'A' to 'H', advances 1 to 8.
void FillEightGlyphs(Font& font)
{
    // The old records go first, so a font filled twice still holds exactly eight.
    font.m_CharacterRects.clear();
    for (int i = 0; i < 8; ++i)
        font.m_CharacterRects.push_back(MakeRecord(UInt32('A' + i), float(i + 1), float(i) / 8.0f));
    // Lookups answer from tables built out of the records, so the tables are rebuilt after the
    // list changes.
    font.RebuildCharacterTables();
}

// One lookup and its expected answer. Size 0 stands for the font's own size, and a miss is
// expected to give an advance of 0.
struct LookupCase
{
    const char* name;
    int convertCase;
    int character;
    int size;
    bool found;
    float advance;
};

TEST(FontLookup, StaticFontCasesAndSizes)
{
    // With convert case 1, 0x141 ends up as 0x41, which is 'A'. With convert case 2, 'A' becomes
    // 'a', which has no record, so a character that is present still misses. Size 16 is the size
    // the holder below is made with, so it finds the same record as size 0.
    const LookupCase cases[] = {
        {"plain A", 0, 'A', 0, true, 1.0f},
        {"plain a misses", 0, 'a', 0, false, 0.0f},
        {"upper case a finds A", 1, 'a', 0, true, 1.0f},
        {"upper case 0x141 takes the low byte", 1, 0x141, 0, true, 1.0f},
        {"lower case maps A away", 2, 'A', 0, false, 0.0f},
        {"own size equals size 0", 0, 'C', 16, true, 3.0f},
        {"no record", 0, 'Z', 0, false, 0.0f},
    };
    for (const LookupCase& c : cases)
    {
        // A new font for each case keeps one case's conversion from reaching the next.
        FontTest::FontHolder font(false, 16);
        font->m_ConvertCase = c.convertCase;
        FillEightGlyphs(*font);
        FontTest::LogRecorder log;
        EXPECT_EQ(font->LookUpCachedCharacter(c.character, c.size, 0), c.found) << c.name;
        EXPECT_EQ(font->GetAdvance(c.character, c.size, 0), c.advance) << c.name;
        Rectf vert, uv;
        // Starts as true, so the check below also shows that a miss writes the flag.
        bool flipped = true;
        font->GetGlyphRects(c.character, c.size, 0, vert, uv, flipped);
        EXPECT_EQ(vert.width, c.found ? 8.0f : 0.0f) << c.name;
        EXPECT_FALSE(flipped) << c.name;
        // Asking for the font's own size is not an override, so even the size 16 case must log
        // nothing.
        EXPECT_EQ(log.Count("overrides are only supported"), 0) << c.name;
    }
}

// The same eight glyphs as the builder writes them into a file and a load reads them.
TEST(FontLookup, ABuiltStaticFontAnswersFromItsRecords)
{
    // The fractions are multiples of 1/8, which the six decimals of std::to_string hold exactly,
    // so the uv values survive the trip through text. The comma is put before each record but the
    // first, as JSON allows none at the end.
    std::string records;
    for (int i = 0; i < 8; ++i)
        records += std::string(i != 0 ? ", " : "") + "{\"index\": " + std::to_string('A' + i) +
                   ", \"uv\": {\"x\": " + std::to_string(i / 8.0) +
                   ", \"y\": 0, \"width\": 0.125, \"height\": 1}, \"vert\": {\"x\": 0, \"y\": 0, \"width\": 8, "
                   "\"height\": -8}, \"width\": " + std::to_string(i + 1) + ", \"flipped\": false}";
    // Convert case 1 keeps the font static and lets the lower case lookups below find the upper
    // case records.
    FontTest::BuiltFont built("{\"m_Name\": \"Eight\", \"m_ConvertCase\": 1, \"m_LineSpacing\": 9, "
                              "\"m_CharacterRects\": [" + records + "]}",
                              "", false);
    // Stops the test here on a failed build, since the next line dereferences the font. The
    // builder's message is printed with the failure.
    ASSERT_NE(built.font, nullptr) << built.error;
    Font& font = *built.font;
    EXPECT_FALSE(font.IsDynamic());
    EXPECT_EQ(font.GetCharacterRects().size(), 8u);
    EXPECT_EQ(font.GetAdvance('h', 0, 0), 8.0f);
    Rectf vert, uv;
    bool flipped = true;
    font.GetGlyphRects('C', 0, 0, vert, uv, flipped);
    // 'C' is the third record, so its uv starts at 2 / 8 = 0.25.
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    EXPECT_EQ(vert, Rectf(0.0f, 0.0f, 8.0f, -8.0f));
    EXPECT_FALSE(flipped);
    EXPECT_EQ(font.GetLineSpacing(), 9.0f);
    const std::vector<UInt16> text = {'a', 'b', 'c'};
    // The text maps to A, B and C with advances 1 + 2 + 3 = 6, which just fills the width of 6.
    EXPECT_EQ(font.CountCharactersThatFit(text.data(), 3, 6.0f, 0, 0), 3);
}

// A static font has one record per character, so a foreign size or a style cannot change the
// answer. 'B' at size 20 still gives 2 and bold 'B' is still found, with one warning for each of
// the two calls.
TEST(FontLookup, StaticFontWarnsOnASizeAndAnswersTheSizeZeroRecord)
{
    FontTest::FontHolder font(false, 16);
    FillEightGlyphs(*font);
    FontTest::LogRecorder log;
    EXPECT_EQ(font->GetAdvance('B', 20, 0), 2.0f);
    EXPECT_TRUE(font->LookUpCachedCharacter('B', 0, kStyleBold));
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 2);
}

TEST(FontLookup, KerningScalesTheAdvance)
{
    FontTest::FontHolder font(false, 16);
    FillEightGlyphs(*font);
    font->m_Kerning = 0.5f;
    // 'D' has an advance of 4, and 4 x 0.5 = 2.
    EXPECT_EQ(font->GetAdvance('D', 0, 0), 2.0f);
}

// A record whose index has all bits set takes its position in the list as its index. The middle
// record here is at position 1, so character 1 finds it.
TEST(FontLookup, AllBitsIndexIsFiledUnderItsPosition)
{
    FontTest::FontHolder font(false, 16);
    font->m_CharacterRects = {MakeRecord('A', 1.0f), MakeRecord(0xFFFFFFFFu, 7.0f), MakeRecord(300, 3.0f)};
    font->RebuildCharacterTables();
    EXPECT_EQ(font->GetAdvance(1, 0, 0), 7.0f);
    // The rebuild writes the position back into the record itself, not just into the tables.
    EXPECT_EQ(font->m_CharacterRects[1].index, 1u);
    // Above 255: the extra list.
    EXPECT_EQ(font->GetAdvance(300, 0, 0), 3.0f);
    // Only the record for 300 goes to the extra list; the other two have indices below 256.
    ASSERT_EQ(font->GetExtraRecords().size(), 1u);
}

TEST(FontLookup, AnOffsetShiftsIndices)
{
    FontTest::FontHolder font(false, 16);
    font->m_AsciiStartOffset = 32;
    font->m_CharacterRects = {MakeRecord(1, 4.0f)};
    font->RebuildCharacterTables();
    // '!' is 33, and 33 - 32 = 1, the index of the only record. In the same way a space, 32, maps
    // to index 0.
    EXPECT_EQ(font->GetAdvance('!', 0, 0), 4.0f);
    EXPECT_EQ(font->MapCharacterToIndex(' '), 0);
}

// One text and width with the count expected to fit. A count of -1 means that a character has no
// record, which is a different answer from 0, where the first character is already too wide.
struct FitCase
{
    const char* name;
    const char* text;
    float width;
    int expected;
};

TEST(FontFit, CountCharactersThatFit)
{
    // The advances are A = 1, B = 2, C = 3 and D = 4. "ABC" needs 6, so 5.5 leaves room for A and
    // B only, which take 3. In "ABZ" the first two would fit easily, yet the missing Z turns the
    // whole answer into -1.
    const FitCase cases[] = {
        {"empty text", "", 10.0f, 0},
        {"a character without a record", "ABZ", 100.0f, -1},
        {"exactly the width fits", "ABC", 6.0f, 3},
        {"one over", "ABC", 5.5f, 2},
        {"the first is too wide", "D", 3.0f, 0},
    };
    FontTest::FontHolder font(false, 16);
    FillEightGlyphs(*font);
    for (const FitCase& c : cases)
    {
        // Widens the plain characters to the 16-bit units the font takes. For the empty text the
        // vector's pointer may be null, and the length passed is 0.
        std::vector<UInt16> text(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(font->CountCharactersThatFit(text.data(), int(text.size()), c.width, 0, 0), c.expected) << c.name;
    }
}

// ---- the stored form

std::vector<uint8_t> WriteFont(Font& font, bool swapped)
{
    // Writes the font with the backend asked for and returns the stored bytes as one flat array.
    // The swapped backend is driven through the font's Transfer template, the plain one through
    // TransferStreamWrite, so both entry points are covered.
    BlockMemoryCacheWriter blocks(kMemSerialization);
    std::vector<uint8_t> bytes;
    if (swapped)
    {
        // The braces matter: with round ones this line would declare a function instead of a
        // variable.
        StreamWriteSwappedTransfer write{UInt32(kSwapEndianess)};
        write.SetupWrite(blocks);
        font.Transfer(write);
        write.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer write(0u);
        write.SetupWrite(blocks);
        font.TransferStreamWrite(write);
        write.CompleteWriting();
    }
    // The length is read only after CompleteWriting has ended the stream. The writer keeps its
    // output in blocks of kBlockSize, so byte i is found in block i / kBlockSize at offset i %
    // kBlockSize.
    bytes.resize(blocks.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = blocks.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Reads the bytes into the font with the matching backend and returns the position where reading
// ended. Callers compare that with the stored size to see that writer and reader agree on the
// layout. The bytes are taken by value because they are extended here.
size_t ReadFont(Font& font, std::vector<uint8_t> bytes, bool swapped)
{
    // The size is taken before the extra byte is added, so the reader's range covers the stored
    // bytes alone while the block behind it is one byte longer.
    const size_t size = bytes.size();
    bytes.resize(size + 1);
    // Taken after the resize, which may move the vector's storage.
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, size, bytes.size());
    if (swapped)
    {
        StreamReadSwappedTransfer read{UInt32(kSwapEndianess)};
        read.SetupRead(cacher, 0, size);
        font.TransferStreamReadSwapped(read);
        return read.EndRead();
    }
    StreamReadTransfer read(0u);
    read.SetupRead(cacher, 0, size);
    font.TransferStreamRead(read);
    return read.EndRead();
}

// The parameter picks the byte order: true writes and reads with the swapped backends, false with
// the plain ones.
class FontStoredFormTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(FontStoredFormTest, AStaticFontRoundTrips)
{
    FontTest::FontHolder written(false, 16);
    FillEightGlyphs(*written);
    written->m_CharacterRects[2].flipped = true;
    written->m_AsciiStartOffset = 3;
    written->m_Kerning = 1.5f;
    written->m_LineSpacing = 18.0f;
    written->m_CharacterSpacing = 2;
    written->m_CharacterPadding = 1;
    // Any value but kDynamicFontConvertCase keeps the font static, and only a static font stores
    // its records.
    written->m_ConvertCase = 1;
    written->m_DefaultMaterial = PPtr<Material>(41);
    written->m_Texture = PPtr<Texture>(43);
    // The pairs are out of sorted order on purpose, so a reader that sorted them would fail the
    // check on the first pair.
    written->m_KerningValues = {{{'B', 'A'}, -1.0f}, {{'A', 'V'}, -2.0f}};
    written->m_PixelScale = 0.25f;
    const std::string_view fontBytes = "abc";
    written->m_FontData.assign(fontBytes.begin(), fontBytes.end());
    written->m_Ascent = 12.5f;
    written->m_DefaultStyle = 2;
    written->m_FontNames = {"One", "Two"};
    written->m_FallbackFonts = {PPtr<Font>(45)};
    written->m_FontRenderingMode = 2;
    const std::vector<uint8_t> bytes = WriteFont(*written, GetParam());

    // Made with size 0, so the 16 checked below can only come from the stored bytes.
    FontTest::FontHolder read(false, 0);
    // Reading must end exactly at the last byte. A field that one side handles and the other skips
    // would shift this position even if no value check noticed it.
    EXPECT_EQ(ReadFont(*read, bytes, GetParam()), bytes.size());
    EXPECT_STREQ(read->GetName(), "Test Font");
    EXPECT_EQ(read->m_AsciiStartOffset, 3);
    EXPECT_EQ(read->m_Kerning, 1.5f);
    EXPECT_EQ(read->m_LineSpacing, 18.0f);
    EXPECT_EQ(read->m_CharacterSpacing, 2);
    EXPECT_EQ(read->m_CharacterPadding, 1);
    EXPECT_EQ(read->m_ConvertCase, 1);
    ASSERT_EQ(read->m_CharacterRects.size(), 8u);
    EXPECT_EQ(read->m_CharacterRects[2].index, UInt32('C'));
    EXPECT_TRUE(read->m_CharacterRects[2].flipped);
    EXPECT_EQ(read->m_CharacterRects[7].width, 8.0f);
    EXPECT_EQ(read->m_CharacterRects[7].uv, written->m_CharacterRects[7].uv);
    // Stored order, not sorted.
    ASSERT_EQ(read->m_KerningValues.size(), 2u);
    EXPECT_EQ(read->m_KerningValues[0].first, KerningPair('B', 'A'));
    EXPECT_EQ(read->m_KerningValues[1].second, -2.0f);
    EXPECT_EQ(read->m_PixelScale, 0.25f);
    ASSERT_EQ(read->m_FontData.size(), 3u);
    EXPECT_EQ(read->m_FontData[2], 'c');
    EXPECT_EQ(read->m_FontSize, 16);
    EXPECT_EQ(read->m_Ascent, 12.5f);
    EXPECT_EQ(read->m_DefaultStyle, 2u);
    EXPECT_EQ(read->m_FontNames, written->m_FontNames);
    ASSERT_EQ(read->m_FallbackFonts.size(), 1u);
    EXPECT_EQ(read->m_FontRenderingMode, 2);
}

TEST_P(FontStoredFormTest, ADynamicFontWritesNoRecordsAndReadsNone)
{
    FontTest::FontHolder written(true, 16);
    // Records are put in by hand, so that there is something for the writer to leave out.
    written->m_CharacterRects = {MakeRecord('A', 3.0f), MakeRecord('B', 4.0f)};
    written->RebuildCharacterTables();
    const std::vector<uint8_t> bytes = WriteFont(*written, GetParam());
    // Read as static (convert case patched), the stored records are none.
    FontTest::FontHolder asStatic(false, 0);
    std::vector<uint8_t> patched = bytes;
    // "Test Font" takes 4 bytes of length and 9 of text, 13 in all, padded to 16. The field then
    // starts at 16 + 20 = 36. A holder name of another length could move it.
    const size_t convertCaseAt = 16 + 5 * 4; // after the padded name and five 4-byte fields
    // Zero has the same bytes in both orders, so no swap is needed here.
    std::memset(patched.data() + convertCaseAt, 0, 4);
    // As a static font the reader would keep whatever records it met, so the empty list below
    // shows that the writer stored none.
    EXPECT_EQ(ReadFont(*asStatic, patched, GetParam()), bytes.size());
    EXPECT_TRUE(asStatic->m_CharacterRects.empty());

    // Records stored with a dynamic font are dropped on reading; the tables start empty.
    FontTest::FontHolder storedStatic(false, 16);
    storedStatic->m_CharacterRects = {MakeRecord('A', 3.0f)};
    // Written while the font is still static, so the record really is in the bytes. Changing the
    // convert case afterwards gives a stream that the writer itself would not produce.
    std::vector<uint8_t> withRecords = WriteFont(*storedStatic, GetParam());
    const int32_t dynamic = kDynamicFontConvertCase;
    uint8_t raw[4];
    // raw holds the value in the host's byte order; the loop below stores it reversed for the
    // swapped stream.
    std::memcpy(raw, &dynamic, 4);
    for (int i = 0; i < 4; ++i)
        withRecords[convertCaseAt + size_t(i)] = GetParam() ? raw[3 - i] : raw[i];
    FontTest::FontHolder reader(false, 0);
    // The dropped records must still be read past, or the fields after them would be taken from
    // the wrong place.
    EXPECT_EQ(ReadFont(*reader, withRecords, GetParam()), withRecords.size());
    EXPECT_TRUE(reader->IsDynamic());
    EXPECT_TRUE(reader->m_CharacterRects.empty());
    reader->RebuildCharacterTables();
    EXPECT_FALSE(reader->LookUpCachedCharacter('A', 0, 0));
}

TEST_P(FontStoredFormTest, TheStoredSizeIsTruncated)
{
    FontTest::FontHolder written(false, 16);
    std::vector<uint8_t> bytes = WriteFont(*written, GetParam());
    // m_FontSize is the float after the 4-byte data count (empty font data) near the end:
    // m_FontSize, m_Ascent, m_DefaultStyle, names count, fallbacks count, rendering mode.
    const size_t at = bytes.size() - 6 * 4;
    float stored = 16.7f;
    uint8_t raw[4];
    std::memcpy(raw, &stored, 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = GetParam() ? raw[3 - i] : raw[i];
    FontTest::FontHolder read(false, 0);
    ReadFont(*read, bytes, GetParam());
    // 16.7 loses its fraction and is not rounded up to 17.
    EXPECT_EQ(read->m_FontSize, 16);
    // Out of an int's range: clamped, not undefined.
    stored = 1e30f;
    std::memcpy(raw, &stored, 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = GetParam() ? raw[3 - i] : raw[i];
    ReadFont(*read, bytes, GetParam());
    // The largest 32-bit int. The same font is read a second time, so this also replaces the 16
    // from before.
    EXPECT_EQ(read->m_FontSize, 2147483647);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, FontStoredFormTest, ::testing::Bool());

// Older stored layouts for the converting read.
struct FontOlderLayout
{
    // The defaults describe a version 3 grid font of 16 x 8 = 128 cells; the tests change only
    // what they are about.
    int version = 3;
    bool gridFont = true;
    int countX = 16;
    int countY = 8;
    int asciiStartOffset = 0;
    float lineSpacing = 2.0f;
    // Pairs of a character code and a width factor in cells. A vector keeps duplicates, which the
    // test on repeated characters needs.
    std::vector<std::pair<int, float>> perCharacterKerning;
    std::vector<std::pair<KerningPair, float>> kerning;
    PPtr<Texture> texture;

    // The layout calls itself "Font", the type it is read back as.
    static const char* GetTypeString() { return "Font"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The stored version is what the reading font converts by, so one layout can stand for
        // versions 1 and 3.
        transfer.SetVersion(version);
        std::string name = "Old Font";
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        float kerningFactor = 1.0f;
        transfer.Transfer(kerningFactor, "m_Kerning");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        int convertCase = 0;
        transfer.Transfer(convertCase, "m_ConvertCase");
        // Stored empty, so any record found after the read was made from the grid.
        std::vector<CharacterInfo> rects;
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(texture, "m_Texture");
        // Stored under the type name of a map although it is held in a vector, so the pairs keep
        // the order the test gave them.
        transfer.TransferWithTypeString(kerning, "m_KerningValues", "map");
        float pixelScale = 0.1f;
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(gridFont, "m_GridFont");
        // The bool before this takes a single byte, so the stream is aligned again before the
        // ints.
        transfer.Align();
        transfer.Transfer(countX, "m_FontCountX");
        transfer.Transfer(countY, "m_FontCountY");
        transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    }
};

// Stores the old layout together with its type tree, then lets the font read it with
// SafeReadTransfer, which matches the stored fields against the ones the font asks for now.
void ReadOlder(FontOlderLayout& old, Font& font)
{
    SafeReadTest::StoredObject stored = SafeReadTest::Store(old, false);
    std::vector<uint8_t> copy(stored.bytes);
    // One byte more than the stored data, as in ReadFont; the object's length passed below stays
    // the stored one.
    copy.resize(stored.bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(), 0u);
    font.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

// Version 1 line spacing is stored one lower than it is used today, so 2 is read as 3. With the
// grid flag off no records are made, and the kerning pairs keep their stored order.
TEST(FontConvertingRead, VersionOneGainsALineOfSpacing)
{
    FontOlderLayout old;
    old.version = 1;
    old.gridFont = false;
    old.kerning = {{{'Z', 'A'}, 0.5f}, {{'A', 'B'}, 0.25f}};
    FontTest::FontHolder font(false, 0);
    ReadOlder(old, *font);
    EXPECT_EQ(font->m_LineSpacing, 3.0f);
    ASSERT_EQ(font->m_KerningValues.size(), 2u);
    EXPECT_EQ(font->m_KerningValues[0].first, KerningPair('Z', 'A'));
    EXPECT_TRUE(font->m_CharacterRects.empty());
}

TEST(FontConvertingRead, AVersionThreeGridGivesItsCellsInPixels)
{
    // Serves only to own a texture, which is set to 256 x 128 so that a 16 x 8 grid gives square
    // cells.
    FontTest::FontHolder textureHolder(true);
    ASSERT_TRUE(textureHolder.texture->InitTexture(256, 128, kTexFormatAlpha8, 0, 1, 0));
    FontOlderLayout old;
    old.asciiStartOffset = 32;
    // With the start offset of 32 both pairs fall on cell 5, so the second must replace the first.
    old.perCharacterKerning = {{32 + 5, 0.5f}, {32 + 5, 0.75f}};
    old.texture = PPtr<Texture>(textureHolder.texture->GetInstanceID());
    FontTest::FontHolder font(false, 0);
    ReadOlder(old, *font);
    ASSERT_EQ(font->m_CharacterRects.size(), 128u);
    // Cell 17 is column 1 of row 1, as 17 = 1 x 16 + 1. Rows count from the top while v grows from
    // the bottom, so its uv starts at y = 1 - 2 / 8 = 0.75.
    const CharacterInfo& cell17 = font->m_CharacterRects[17];
    EXPECT_EQ(cell17.index, 17u);
    EXPECT_FLOAT_EQ(cell17.uv.x, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell17.uv.y, 1.0f - 2.0f / 8.0f);
    EXPECT_FLOAT_EQ(cell17.uv.width, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell17.uv.height, 1.0f / 8.0f);
    EXPECT_EQ(font->m_CharacterRects[5].width, 0.75f); // the last pair wins
    // Until AfterLoad the negative scale carries the column count, because the size in pixels
    // depends on the texture's width.
    EXPECT_EQ(font->m_PixelScale, -16.0f);

    font->AfterLoad(1);
    // Scale = 16 / 256: each cell is 16 pixels square.
    EXPECT_FLOAT_EQ(font->m_PixelScale, 1.0f / 16.0f);
    // 256 / 16 = 16 pixels across and 128 / 8 = 16 down, with the height negative as in other vert
    // boxes.
    EXPECT_FLOAT_EQ(font->m_CharacterRects[17].vert.width, 16.0f);
    EXPECT_FLOAT_EQ(font->m_CharacterRects[17].vert.height, -16.0f);
    EXPECT_FLOAT_EQ(font->m_CharacterRects[17].width, 16.0f);
    // The factor of 0.75 times the cell width of 16. The line spacing of 2 is scaled the same way,
    // to 32.
    EXPECT_FLOAT_EQ(font->m_CharacterRects[5].width, 12.0f);
    EXPECT_FLOAT_EQ(font->m_LineSpacing, 32.0f);
    EXPECT_EQ(font->GetAdvance(32 + 17, 0, 0), 16.0f);
}

TEST(FontConvertingRead, GridCountsOutOfRangeAddNothingAndSaySo)
{
    // Zero and negative counts, a product of 4,900,000,000 that does not fit 32 bits, and one cell
    // more than the 65536 accepted below. The product has to be checked without overflowing.
    const std::pair<int, int> counts[] = {{0, 8}, {8, -1}, {70000, 70000}, {65537, 1}};
    for (const auto& [x, y] : counts)
    {
        FontOlderLayout old;
        old.countX = x;
        old.countY = y;
        FontTest::FontHolder font(false, 0);
        FontTest::LogRecorder log;
        ReadOlder(old, *font);
        EXPECT_TRUE(font->m_CharacterRects.empty()) << x << " x " << y;
        // The message carries the stored name, so the name is already read when the grid is
        // refused.
        EXPECT_EQ(log.Count("Font \"Old Font\": a grid of"), 1) << x << " x " << y;
        // Refusing the grid leaves the other fields as they were read, and version 3 gets no extra
        // line of spacing.
        EXPECT_EQ(font->m_LineSpacing, 2.0f);
    }
    // The largest accepted grid still converts.
    FontOlderLayout old;
    old.countX = 65536;
    old.countY = 1;
    FontTest::FontHolder font(false, 0);
    ReadOlder(old, *font);
    EXPECT_EQ(font->m_CharacterRects.size(), 65536u);
}
} // namespace
