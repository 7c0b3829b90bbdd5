// The dynamic font texture with fixed glyph boxes in place of FreeType: where glyphs land in a
// cell, their UVs and uploads, rotation, the slide, growth against eviction, the 4096 limit and
// the notification of scripts once per outermost rebuild.
#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<UInt16> Text(const std::string& text)
{
    return std::vector<UInt16>(text.begin(), text.end());
}

// Requests the characters as a text component would. Size 0 means the font's own size.
bool Ensure(Font& font, const std::string& text, int size = 0, unsigned style = 0)
{
    const std::vector<UInt16> units = Text(text);
    return font.EnsureCharacters(units.data(), int(units.size()), size, style);
}

// The observer is a plain function, so the notified fonts are kept in a shared list. It outlives a
// test, hence the clear in SetUp.
std::vector<Font*>& Notified()
{
    static std::vector<Font*> fonts;
    return fonts;
}

void RecordNotified(Font& font)
{
    Notified().push_back(&font);
}

// The device and boxes are members, built before SetUp and destroyed after TearDown, while the
// fonts are locals of the test bodies. A font therefore never outlives the device or the glyph
// source it works with.
class FontTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FontTest::EnsureClasses();
        // A fixed frame number lets a test decide which glyphs count as used this frame.
        SetFontFrameCountForTests(5);
        Notified().clear();
        SetFontRebuildObserverForTests(&RecordNotified);
    }
    void TearDown() override
    {
        // Undoes the global settings, including the hooks that only one test installs, so nothing
        // reaches the next test.
        SetFontRebuildObserverForTests(nullptr);
        SetFontFrameCountForTests(-1);
        SetTextMeshRebuildHooks(TextMeshRebuildHooks());
    }
    FontTest::UploadRecordingDevice m_Device;
    FontTest::FixedGlyphBoxes m_Boxes;
};

TEST_F(FontTextureTest, RebuildMakesTheAlpha8TextureAndFourCellsOfASixteenPixelFont)
{
    FontTest::FontHolder font(true, 16);
    ASSERT_TRUE(font->RebuildGlyphTexture());
    EXPECT_EQ(font.texture->GetDataWidth(), 256);
    EXPECT_EQ(font.texture->GetDataHeight(), 256);
    EXPECT_EQ(font.texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_TRUE(font.texture->IsUnreloadable());
    // Cells 128 wide in a 256 x 256 texture make the four of the test's name.
    EXPECT_EQ(font->GetCellSize(), 128u);
    ASSERT_FALSE(m_Device.m_SubUploads.empty());
    // The last upload covers the whole texture: the clear that a rebuild ends with.
    EXPECT_EQ(m_Device.m_SubUploads.back().width, 256);
    EXPECT_EQ(m_Device.m_SubUploads.back().height, 256);
}

TEST_F(FontTextureTest, PaddingAndSpacingAroundAGlyph)
{
    FontTest::FontHolder font(true, 16);
    font->m_CharacterPadding = 1;
    font->m_CharacterSpacing = 1;
    m_Boxes.Set('A', 10, 12);
    ASSERT_TRUE(Ensure(*font, "A"));
    ASSERT_EQ(font->GetUsedRects().size(), 1u);
    const FontPackRect area = font->GetUsedRects()[0];
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 0);
    // 10 + 2 x 1 padding + 1 spacing = 13, and 12 + 2 + 1 = 15. The spacing is reserved in the
    // cell but is not part of the uv below, which spans 12 x 14 texels.
    EXPECT_EQ(area.width, 13);
    EXPECT_EQ(area.height, 15);
    Rectf vert, uv;
    bool flipped = true;
    font->GetGlyphRects('A', 0, 0, vert, uv, flipped);
    EXPECT_FALSE(flipped);
    EXPECT_FLOAT_EQ(uv.x, 0.0f);
    EXPECT_FLOAT_EQ(uv.y, 14.0f / 256.0f);
    EXPECT_FLOAT_EQ(uv.width, 12.0f / 256.0f);
    EXPECT_FLOAT_EQ(uv.height, -14.0f / 256.0f);
    // The box rendered as (0, 12, 10, -12) grows by one pixel of padding on all sides. The advance
    // of 11 is not changed by it.
    EXPECT_EQ(vert, Rectf(-1.0f, 13.0f, 12.0f, -14.0f));
    EXPECT_EQ(font->GetAdvance('A', 0, 0), 11.0f);
    const FontTest::SubUpload& glyph = m_Device.m_SubUploads.back();
    // Only the glyph's own 10 x 12 pixels are uploaded, moved past the padding. The corner texel
    // (0, 0) keeps the 0 of the clear.
    EXPECT_EQ(glyph.x, 1);
    EXPECT_EQ(glyph.y, 1);
    EXPECT_EQ(glyph.width, 10);
    EXPECT_EQ(glyph.height, 12);
    EXPECT_EQ(glyph.format, kTexFormatAlpha8);
    EXPECT_EQ(FontTest::TexelFromUploads(m_Device, 1, 1), 'A');
    EXPECT_EQ(FontTest::TexelFromUploads(m_Device, 0, 0), 0);
}

// 'W' is wider than high, 12 x 10, so it is stored turned as 10 x 12 and reported as flipped. 'Q'
// is square and stays upright, which fixes the rule as strictly wider.
TEST_F(FontTextureTest, AWideGlyphIsStoredRotatedASquareOneIsNot)
{
    FontTest::FontHolder font(true, 16);
    m_Boxes.Set('W', 12, 10);
    m_Boxes.Set('Q', 5, 5);
    ASSERT_TRUE(Ensure(*font, "WQ"));
    Rectf vert, uv;
    bool flipped = false;
    font->GetGlyphRects('W', 0, 0, vert, uv, flipped);
    EXPECT_TRUE(flipped);
    EXPECT_FLOAT_EQ(uv.width, 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(uv.height, -12.0f / 256.0f);
    // The glyphs are uploaded in text order and 'Q' came last, so 'W' is the one before it.
    const FontTest::SubUpload& wide = m_Device.m_SubUploads[m_Device.m_SubUploads.size() - 2];
    ASSERT_EQ(wide.width, 10);
    ASSERT_EQ(wide.height, 12);
    // Texel (row r, column c) is glyph pixel (row 9 - c, column 11 - r); glyph pixel i is 'W' + i % 7.
    auto glyphPixel = [](int row, int column) { return uint8_t('W' + (row * 12 + column) % 7); };
    // Samples edges and middle. Row 5, column 3 must hold glyph pixel (6, 6), number 6 x 12 + 6 =
    // 78, and 78 % 7 = 1 gives 'W' + 1. A turn in the other direction would give other values.
    for (int r : {0, 5, 11})
        for (int c : {0, 3, 9})
            EXPECT_EQ(wide.bytes[size_t(r * 10 + c)], glyphPixel(9 - c, 11 - r)) << r << "," << c;
    font->GetGlyphRects('Q', 0, 0, vert, uv, flipped);
    EXPECT_FALSE(flipped);
}

TEST_F(FontTextureTest, ABoxPlacedAtXTwoWithFreeTexelsToItsLeftEndsAtXOne)
{
    // A 1-pixel font: cells of 8 texels, no padding or spacing.
    FontTest::FontHolder font(true, 1);
    font->m_CharacterPadding = 0;
    font->m_CharacterSpacing = 0;
    m_Boxes.Set('a', 2, 4);
    m_Boxes.Set('b', 1, 5); // too tall under 'a', so it goes to (2, 0)
    m_Boxes.Set('c', 3, 3); // from the candidate (2, 5) below 'b'
    // In the 8-texel cell 'b' cannot go under 'a', as 4 + 5 = 9 is past the edge. 'c' at (0, 4)
    // would hit 'b' in row 4, so it starts at (2, 5) and slides left. It stops at x = 1 although
    // column 0 is free too, because the slide does not enter column 0.
    ASSERT_TRUE(Ensure(*font, "abc"));
    ASSERT_EQ(font->GetCellSize(), 8u);
    const std::vector<FontPackRect>& used = font->GetUsedRects();
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0].x, 0);
    EXPECT_EQ(used[0].y, 0);
    EXPECT_EQ(used[1].x, 2);
    EXPECT_EQ(used[1].y, 0);
    EXPECT_EQ(used[2].x, 1);
    EXPECT_EQ(used[2].y, 5);
    EXPECT_TRUE(font->IsPackingAreaFree(0, 4, 1, 4));
    EXPECT_FALSE(font->IsPackingAreaFree(0, 4, 2, 2)); // overlaps 'c'
    EXPECT_TRUE(font->IsPackingAreaFree(3, 0, 5, 5));  // touching is free
    EXPECT_FALSE(font->IsPackingAreaFree(4, 4, 5, 1)); // past the cell
}

// The free-area test against the placed rectangles themselves, across word boundaries of a
// 256-texel cell filled with mixed boxes: never an overlap, and the answer the rule gives.
TEST_F(FontTextureTest, TheFreeAreaTestAgreesWithThePlacedRectangles)
{
    FontTest::FontHolder font(true, 32); // 256 x 256, one cell
    // A fixed seed makes the boxes and probes the same on every run, so a failure can be repeated.
    unsigned seed = 7;
    auto next = [&seed](unsigned range) { seed = seed * 1103515245u + 12345u; return (seed >> 16) % range; };
    for (int c = 0; c < 150; ++c)
    {
        const int w = 1 + int(next(30));
        // The height is never below the width, so no box is turned and the placed sizes are the
        // ones set here.
        m_Boxes.Set(0x100 + c, w, w + int(next(20)));
    }
    std::vector<UInt16> text;
    for (int c = 0; c < 150; ++c)
        text.push_back(UInt16(0x100 + c));
    ASSERT_TRUE(font->EnsureCharacters(text.data(), int(text.size()), 0, 0));
    ASSERT_EQ(font->GetCellSize(), 256u);
    const std::vector<FontPackRect>& used = font->GetUsedRects();
    // Makes sure the cell is well filled; in a nearly empty one the probes would prove little.
    ASSERT_GT(used.size(), 20u);
    // The plain rule to compare with: rectangles overlap only if they share a texel, so touching
    // edges do not count.
    auto overlapsAny = [&](int x, int y, int w, int h)
    {
        for (const FontPackRect& u : used)
            if (x < u.x + u.width && y < u.y + u.height && u.x < x + w && u.y < y + h)
                return true;
        return false;
    };
    for (size_t i = 0; i < used.size(); ++i)
        for (size_t j = i + 1; j < used.size(); ++j)
        {
            const FontPackRect& a = used[i];
            const FontPackRect& b = used[j];
            ASSERT_FALSE(a.x < b.x + b.width && a.y < b.y + b.height && b.x < a.x + a.width && b.y < a.y + a.height)
                << i << " and " << j;
        }
    for (int probe = 0; probe < 3000; ++probe)
    {
        const int w = 1 + int(next(80));
        const int h = 1 + int(next(40));
        // The + 1 allows a probe to end exactly at the edge but not beyond it. Past the edge the
        // font says not free, while overlapsAny knows nothing of the cell.
        const int x = int(next(256 - unsigned(w) + 1));
        const int y = int(next(256 - unsigned(h) + 1));
        ASSERT_EQ(font->IsPackingAreaFree(x, y, w, h), !overlapsAny(x, y, w, h)) << x << "," << y << " " << w << "x" << h;
    }
}

// A placed box slides left while the column before it is free: the walk over the used bits gives
// the column the step-by-step rule gives, across word boundaries of a 256-texel cell.
TEST_F(FontTextureTest, TheLeftWalkStopsWhereTheColumnByColumnRuleStops)
{
    FontTest::FontHolder font(true, 32); // 256 x 256, one cell
    unsigned seed = 11;
    auto next = [&seed](unsigned range) { seed = seed * 1103515245u + 12345u; return (seed >> 16) % range; };
    for (int c = 0; c < 120; ++c)
    {
        const int w = 1 + int(next(40));
        m_Boxes.Set(0x100 + c, w, w + int(next(20)));
    }
    std::vector<UInt16> text;
    for (int c = 0; c < 120; ++c)
        text.push_back(UInt16(0x100 + c));
    ASSERT_TRUE(font->EnsureCharacters(text.data(), int(text.size()), 0, 0));
    ASSERT_EQ(font->GetCellSize(), 256u);
    for (int probe = 0; probe < 3000; ++probe)
    {
        const int w = 1 + int(next(20));
        const int h = 1 + int(next(40));
        // 257 values, so x can also be 256, right at the cell's edge, where the walk starts
        // outside the last column.
        const int x = int(next(257));
        const int y = int(next(256 - unsigned(h) + 1));
        // The slow form of the rule: step left while the column just before is free over the full
        // height. The condition stops the walk at 1, so only a box that starts at 0 ends at 0. The
        // width plays no part in it.
        int expected = x;
        while (expected - 1 > 0 && font->IsPackingAreaFree(expected - 1, y, 1, h))
            --expected;
        ASSERT_EQ(font->WalkPackingAreaLeft(x, y, w, h), expected) << x << "," << y << " " << w << "x" << h;
    }
}

TEST_F(FontTextureTest, ASizeOtherThanTheFontSizeIsAnExtraRecord)
{
    FontTest::FontHolder font(true, 16);
    m_Boxes.SetDefault(4, 6);
    ASSERT_TRUE(Ensure(*font, "A", 20));
    // The record for size 20 does not answer for the font's own size.
    EXPECT_FALSE(font->LookUpCachedCharacter('A', 0, 0));
    EXPECT_TRUE(font->LookUpCachedCharacter('A', 20, 0));
    ASSERT_EQ(font->GetExtraRecords().size(), 1u);
    EXPECT_EQ(font->GetExtraRecords()[0].size, 20);
    // Size 16 is the font's own size, but the bold style alone is enough to need an extra record.
    // It is then found under size 0 as well.
    ASSERT_TRUE(Ensure(*font, "A", 16, kStyleBold));
    EXPECT_TRUE(font->LookUpCachedCharacter('A', 0, kStyleBold));
    EXPECT_EQ(font->GetExtraRecords().size(), 2u);
}

TEST_F(FontTextureTest, ACharacterNoFaceHasIsAnEmptyRecordTriedAgainBelow256)
{
    FontTest::FontHolder font(true, 16);
    // No boxes: nothing renders.
    ASSERT_TRUE(Ensure(*font, "A"));
    // A character without a face still gets a record, with an advance of 0, and the request as a
    // whole succeeds.
    EXPECT_EQ(font->GetCharacterRects().size(), 1u);
    EXPECT_EQ(font->GetAdvance('A', 0, 0), 0.0f);
    const int renders = FontTest::FixedGlyphBoxes::RenderCount();
    ASSERT_TRUE(Ensure(*font, "A"));
    // Exactly one more attempt: below 256 an empty record does not count as cached.
    EXPECT_EQ(FontTest::FixedGlyphBoxes::RenderCount(), renders + 1);
    // Above 255 the empty record stays found.
    ASSERT_TRUE(Ensure(*font, std::string(1, char(0x7F)) + "x"));
    std::vector<UInt16> high = {0x3042};
    ASSERT_TRUE(font->EnsureCharacters(high.data(), 1, 0, 0));
    const int highRenders = FontTest::FixedGlyphBoxes::RenderCount();
    ASSERT_TRUE(font->EnsureCharacters(high.data(), 1, 0, 0));
    EXPECT_EQ(FontTest::FixedGlyphBoxes::RenderCount(), highRenders);
}

// 60 x 60 boxes with spacing 1: four to a 128 cell, sixteen to the texture.
std::string Characters(int first, int count)
{
    // A box takes 60 + 1 = 61 texels each way, and two of them, 122, fit into 128 where a third
    // does not.
    std::string text;
    for (int i = 0; i < count; ++i)
        text.push_back(char(first + i));
    return text;
}

TEST_F(FontTextureTest, AFullTextureGrowsWhenMostGlyphsAreInUse)
{
    FontTest::FontHolder font(true, 16);
    m_Boxes.SetDefault(60, 60);
    ASSERT_TRUE(Ensure(*font, Characters('A', 16)));
    // The last of the four cells, counted from 0. Sixteen glyphs fill the texture without a
    // rebuild.
    EXPECT_EQ(font->GetCellIndex(), 3u);
    EXPECT_EQ(font->GetTextureHeight(), 256u);
    EXPECT_TRUE(Notified().empty());
    // 1 new + 16 used this frame > 0.8 x 16 records.
    ASSERT_TRUE(Ensure(*font, "Q"));
    EXPECT_EQ(font->GetTextureWidth(), 256u);
    EXPECT_EQ(font->GetTextureHeight(), 512u);
    EXPECT_EQ(font.texture->GetDataHeight(), 512);
    EXPECT_EQ(font->GetCharacterRects().size(), 17u);
    // Growing places the glyphs anew, so all the old ones must still be found along with the new
    // one.
    for (char c : Characters('A', 17))
        EXPECT_TRUE(font->LookUpCachedCharacter(c, 0, 0)) << c;
    ASSERT_EQ(Notified().size(), 1u);
    EXPECT_EQ(Notified()[0], &*font);
}

TEST_F(FontTextureTest, AFullTextureEvictsWhatThisFrameDidNotUse)
{
    FontTest::FontHolder font(true, 16);
    m_Boxes.SetDefault(60, 60);
    ASSERT_TRUE(Ensure(*font, Characters('A', 16)));
    // In the new frame the sixteen glyphs count as unused until a text asks for them again.
    SetFontFrameCountForTests(6);
    // 5 used + 1 new as the text, then the 5 live records: 11 <= 0.8 x 16.
    ASSERT_TRUE(Ensure(*font, "ABCDEQ"));
    EXPECT_EQ(font->GetTextureHeight(), 256u);
    // The five glyphs used again and the new one. The eleven from 'F' to 'P' were not used in
    // frame 6 and are gone.
    EXPECT_EQ(font->GetCharacterRects().size(), 6u);
    for (char c : std::string("ABCDEQ"))
        EXPECT_TRUE(font->LookUpCachedCharacter(c, 0, 0)) << c;
    for (char c : Characters('F', 11))
        EXPECT_FALSE(font->LookUpCachedCharacter(c, 0, 0)) << c;
    EXPECT_EQ(Notified().size(), 1u);
}

TEST_F(FontTextureTest, BeyondTheLargestTextureEachRequestFailsWithOneError)
{
    FontTest::FontHolder font(true, 16);
    m_Boxes.SetDefault(200, 200); // never fits a 128 cell
    FontTest::LogRecorder log;
    const char* kError = "Failed to generate dynamic font texture, because all the needed characters do not fit onto "
                         "a single texture. Try using less text or a smaller font size.";
    // A box of 200 is too large for a cell, so growing does not help and the texture goes all the
    // way to its limit before the request gives up.
    EXPECT_FALSE(Ensure(*font, "AB"));
    EXPECT_EQ(log.Count(kError), 1);
    EXPECT_EQ(font->GetTextureWidth(), 4096u);
    EXPECT_EQ(font->GetTextureHeight(), 4096u);
    EXPECT_FALSE(font->LookUpCachedCharacter('A', 0, 0));
    EXPECT_FALSE(Ensure(*font, "A"));
    // A failure is not remembered: the second request tries again and logs its own error. Neither
    // one notifies, as there is no new glyph layout to pass on.
    EXPECT_EQ(log.Count(kError), 2);
    EXPECT_TRUE(Notified().empty());
}

TEST_F(FontTextureTest, AStaticFontNeedsNothingAndAMissingTextureFails)
{
    FontTest::FontHolder staticFont(false, 16);
    // A static font has its glyphs already, so the request succeeds without a texture.
    EXPECT_TRUE(Ensure(*staticFont, "anything"));
    FontTest::FontHolder font(true, 16);
    font->m_Texture = PPtr<Texture>();
    EXPECT_FALSE(Ensure(*font, "A"));
    EXPECT_FALSE(font->RebuildGlyphTexture());
}

// The font that RebuildInnerFont fills, kept here because the hook takes no arguments.
Font* s_InnerFont = nullptr;
void RebuildInnerFont()
{
    if (s_InnerFont != nullptr)
    {
        Font* inner = s_InnerFont;
        // Cleared before the request, because the nested rebuild can call this hook again and
        // would otherwise start over.
        s_InnerFont = nullptr; // once
        Ensure(*inner, Characters('A', 17));
    }
}

TEST_F(FontTextureTest, OnlyTheOutermostRebuildNotifiesForItsOwnFont)
{
    FontTest::FontHolder outer(true, 16);
    FontTest::FontHolder inner(true, 16);
    m_Boxes.SetDefault(60, 60);
    // Both fonts are filled to the last place, so one more character forces a rebuild in either of
    // them.
    ASSERT_TRUE(Ensure(*outer, Characters('A', 16)));
    ASSERT_TRUE(Ensure(*inner, Characters('A', 16)));
    TextMeshRebuildHooks hooks;
    hooks.rebuildAllTextMeshes = &RebuildInnerFont;
    SetTextMeshRebuildHooks(hooks);
    s_InnerFont = &*inner;
    // The outer rebuild runs the hook, which overfills the inner font during it. Both textures
    // change, but only the outer font is reported, and only once.
    ASSERT_TRUE(Ensure(*outer, "Q"));
    EXPECT_EQ(inner->GetTextureHeight(), 512u); // the inner request rebuilt too
    ASSERT_EQ(Notified().size(), 1u);
    EXPECT_EQ(Notified()[0], &*outer);
}

TEST_F(FontTextureTest, FormatChangesSetSizesAndStylesAndSkipTheirMarkup)
{
    FontTest::FontHolder font(true, 16);
    m_Boxes.SetDefault(4, 6);
    // "a<b>b</b>c": the tag spans 3 characters at 1, the closing one 4 at 5.
    const std::vector<UInt16> text = Text("a<b>b</b>c");
    std::vector<FormatChange> changes(2);
    changes[0].position = 1;
    changes[0].length = 3;
    changes[0].flags = kFormatBold | kFormatSize; // as a test's record: bold with a size
    changes[0].size = 24;
    changes[1].position = 5;
    changes[1].length = 4;
    // The closing record carries the same flags as the opening one, so both the bold style and the
    // size end here and 'c' is plain again.
    changes[1].flags = kFormatClosing | kFormatBold | kFormatSize;
    ASSERT_TRUE(font->EnsureCharacters(text.data(), int(text.size()), 0, 0, &changes));
    EXPECT_TRUE(font->LookUpCachedCharacter('a', 0, 0));
    EXPECT_TRUE(font->LookUpCachedCharacter('b', 24, kStyleBold));
    // The 'b' inside the tag is markup and is not requested, so no plain 'b' exists. That leaves
    // three records: 'a', the bold 'b' at 24, and 'c'.
    EXPECT_FALSE(font->LookUpCachedCharacter('b', 0, 0));
    EXPECT_TRUE(font->LookUpCachedCharacter('c', 0, 0));
    EXPECT_FALSE(font->LookUpCachedCharacter('<', 0, 0));
    EXPECT_EQ(font->GetCharacterRects().size(), 3u);
}
} // namespace
