// Dynamic fonts on DejaVu through FreeType: faces opened from the embedded data, metrics, style
// synthesis, rendering modes, the face search through names, and what renders nothing.
#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include "Runtime/TextAndCanvas/FontRasterizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// Loads dynamic fonts over embedded DejaVu data and checks what FreeType makes of them. Most tests
// join the JSON from DynamicFields with an import line naming a TTF, while the failure cases fill
// a font by hand and call AfterLoad on it. Glyphs then go through Render, which calls RenderGlyph
// and keeps the outputs with a copy of the pixels. The fixture registers the classes before a test
// body builds its font. Extra fields are spliced in before the closing brace, so they have to
// begin with a comma.
std::string DynamicFields(const std::string& extra = "")
{
    return "{\"m_Name\": \"Dyn\", \"m_ConvertCase\": -2, \"m_FontNames\": [\"Arial\"], \"m_FontSize\": 16, "
           "\"m_CharacterSpacing\": 1, \"m_CharacterPadding\": 1, \"m_Texture\": \"Font Texture\"" +
           extra + "}";
}

// The -7 values are marks no real glyph gives, so a test can tell an output that was left alone
// from one written as zero.
struct Rendered
{
    bool rendered = false;
    int width = -7, height = -7, pitch = -7;
    Rectf vert{-7.0f, -7.0f, -7.0f, -7.0f};
    float advance = -7.0f;
    std::vector<uint8_t> bytes;
};

Rendered Render(Font& font, int character, int size, unsigned style)
{
    Rendered out;
    // A null result means no pixels, yet the outputs may still have been written: a space returns
    // null with a positive advance.
    const uint8_t* bytes = font.RenderGlyph(character, size, style, out.width, out.height, out.pitch, out.vert, out.advance);
    out.rendered = bytes != nullptr;
    // Rows are pitch bytes apart in the source but are packed to width bytes here, so row padding
    // never reaches the tests that look at each byte.
    if (bytes != nullptr)
        for (int r = 0; r < out.height; ++r)
            out.bytes.insert(out.bytes.end(), bytes + r * out.pitch, bytes + r * out.pitch + out.width);
    return out;
}

class FontFreeTypeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FontTest::EnsureClasses();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the library.
        ASSERT_NE(GetFontLibrary(), nullptr) << "the Font class's start makes the library";
    }
    // As a fixture member the device is there before SetUp and outlives the fonts, which are
    // locals of the test bodies.
    FontTest::UploadRecordingDevice m_Device;
};

TEST_F(FontFreeTypeTest, TheEmbeddedFaceGivesNamesAndMetrics)
{
    FontTest::BuiltFont built(DynamicFields(), "{\"ttf\": \"DejaVuSans.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    Font& font = *built.font;
    // The family name read from the face goes in front of the stored "Arial", which stays as the
    // second name.
    ASSERT_EQ(font.m_FontNames.size(), 2u);
    EXPECT_EQ(font.m_FontNames[0], "DejaVu Sans");
    EXPECT_EQ(font.m_FontNames[1], "Arial");
    EXPECT_EQ(font.GetFaceTable().count(FontFaceKey{"DejaVu Sans", 0}), 1u);
    // DejaVu Sans: ascender 1901, height 2384 of 2048 units, at 16 pixels.
    EXPECT_NEAR(font.m_Ascent, 1901.0 * 16.0 / 2048.0, 0.01);
    // In numbers, the ascent is about 14.85 and the line spacing 18.625.
    EXPECT_NEAR(font.m_LineSpacing, 2384.0 * 16.0 / 2048.0, 0.01);
    // Size 0 stands for the font's stored size, 16 here.
    const Rendered h = Render(font, 'H', 0, 0);
    ASSERT_TRUE(h.rendered);
    EXPECT_GT(h.width, 5);
    // The rectangle starts at its top edge and runs downwards, hence the negative height. The top
    // is measured from the ascent line: an 'H' 12 rows high would have y near 12 - 14.85 = -2.85.
    EXPECT_EQ(h.vert.height, -float(h.height));
    EXPECT_NEAR(h.vert.y, float(h.height) - font.m_Ascent, 1.01f); // 'H' stands on the base line
    EXPECT_GT(h.advance, float(h.width));
    // A space has an advance and no pixels.
    const Rendered space = Render(font, ' ', 0, 0);
    EXPECT_FALSE(space.rendered);
    EXPECT_GT(space.advance, 0.0f);
    // Untouched outputs would give -7 * -7 = 49, so this also shows that the size was written for
    // the space.
    EXPECT_EQ(space.width * space.height, 0);
}

// Coverage is the faces' (the text kit's missing-characters flag asks it before anything is rendered).
TEST_F(FontFreeTypeTest, TheFacesDecideWhichCharactersTheFontHas)
{
    FontTest::BuiltFont built(DynamicFields(), "{\"ttf\": \"DejaVuSans.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    Font& font = *built.font;
    struct Case
    {
        int character;
        bool covered;
    };
    // 0x10FFFD does not fit in 16 bits, so a lookup that cut the code short would ask for another
    // character.
    const Case cases[] = {{'A', true}, {0xEB, true} /* e with diaeresis */, {0x416, true} /* Cyrillic Zhe */,
                          {0x4E2D, false} /* a CJK ideograph */, {0x10FFFD, false}, {'\n', false}};
    for (const Case& c : cases)
        EXPECT_EQ(font.HasGlyph(c.character, 0), c.covered) << std::hex << c.character;
}

TEST_F(FontFreeTypeTest, AStoredAscentIsKept)
{
    FontTest::BuiltFont built(DynamicFields(", \"m_Ascent\": 3, \"m_LineSpacing\": 40"), "{\"ttf\": \"DejaVuSans.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    // 3 and 40 are far from the face's own 14.85 and 18.625, so a load that overwrote stored
    // values would show here.
    EXPECT_EQ(built.font->m_Ascent, 3.0f);
    EXPECT_EQ(built.font->m_LineSpacing, 40.0f);
}

TEST_F(FontFreeTypeTest, BoldIsWidenedAndItalicShearedOnARegularFace)
{
    FontTest::BuiltFont built(DynamicFields(), "{\"ttf\": \"DejaVuSans.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    const Rendered plain = Render(*built.font, 'H', 40, 0);
    const Rendered bold = Render(*built.font, 'H', 40, kStyleBold);
    const Rendered italic = Render(*built.font, 'H', 40, kStyleItalic);
    ASSERT_TRUE(plain.rendered && bold.rendered && italic.rendered);
    EXPECT_NEAR(double(bold.width), 1.25 * plain.width, 2.0);
    // The widening is horizontal only; the rows stay as they were.
    EXPECT_EQ(bold.height, plain.height);
    // The shear moves the top by a quarter of the height: a glyph 28 rows high gains about 7
    // columns. The tolerance of 3 takes up the rounding to whole pixels.
    EXPECT_NEAR(double(italic.width), plain.width + 0.25 * plain.height, 3.0);
    // The transform does not leak into the next plain request.
    EXPECT_EQ(Render(*built.font, 'H', 40, 0).width, plain.width);
}

TEST_F(FontFreeTypeTest, MonochromeRenderingGivesOnlyZeroAndFull)
{
    FontTest::BuiltFont built(DynamicFields(", \"m_FontRenderingMode\": 2"), "{\"ttf\": \"DejaVuSans.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    const Rendered glyph = Render(*built.font, 'g', 24, 0);
    ASSERT_TRUE(glyph.rendered);
    bool sawFull = false;
    for (uint8_t v : glyph.bytes)
    {
        // Mode 2 still hands out one byte per pixel, so a set pixel has to be 255 and not 1.
        EXPECT_TRUE(v == 0 || v == 255) << int(v);
        sawFull = sawFull || v == 255;
    }
    // Without this an all-zero bitmap would pass the loop.
    EXPECT_TRUE(sawFull);
    // The smooth mode has grey levels.
    built.font->m_FontRenderingMode = 0;
    // The mode is read at each render, so changing the field on a loaded font takes effect without
    // opening its faces again.
    const Rendered smooth = Render(*built.font, 'g', 24, 0);
    bool sawGrey = false;
    for (uint8_t v : smooth.bytes)
        sawGrey = sawGrey || (v != 0 && v != 255);
    EXPECT_TRUE(sawGrey);
}

TEST_F(FontFreeTypeTest, AnUnknownRenderingModeSaysSoAndRendersUnhinted)
{
    FontTest::BuiltFont built(DynamicFields(", \"m_FontRenderingMode\": 9"), "{\"ttf\": \"DejaVuSans.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    // Made after the font is built, so the one message counted comes from the render.
    FontTest::LogRecorder log;
    EXPECT_TRUE(Render(*built.font, 'x', 16, 0).rendered);
    EXPECT_EQ(log.Count("Unknown font rendering mode."), 1);
}

TEST_F(FontFreeTypeTest, ABoldOnlyFileIsFiledAsBoldAndAsNormal)
{
    FontTest::BuiltFont built(DynamicFields(), "{\"ttf\": \"DejaVuSans-Bold.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    Font& font = *built.font;
    FontFaceTable& faces = font.GetFaceTable();
    ASSERT_EQ(faces.count(FontFaceKey{"DejaVu Sans", kStyleBold}), 1u);
    ASSERT_EQ(faces.count(FontFaceKey{"DejaVu Sans", 0}), 1u);
    const FontFaceKey plainKey{"DejaVu Sans", 0};
    const FontFaceKey boldKey{"DejaVu Sans", kStyleBold};
    // The count above has to come first: operator[] would insert an empty entry for a missing key.
    EXPECT_NE(faces[plainKey], nullptr);
    const Rendered plain = Render(font, 'H', 40, 0);
    const Rendered bold = Render(font, 'H', 40, kStyleBold);
    ASSERT_TRUE(plain.rendered && bold.rendered);
    EXPECT_EQ(bold.width, plain.width); // the face is bold already: no widening

    // "DejaVu Sans Bold" with style 0 finds the family with style Bold.
    FontFaceTable boldOnly;
    // Only the bold key is copied, so a direct hit on style 0 cannot hide the search by full name.
    boldOnly[boldKey] = faces[boldKey];
    const std::vector<std::string> boldName = {"DejaVu Sans Bold"};
    EXPECT_EQ(FindFaceForCharacter(boldOnly, boldName, {}, 0, 'A'), faces[boldKey]);
    const std::vector<std::string> otherName = {"Nothing Like It"};
    // An unmatched name gives null even though the table holds a face with 'A'; the search does
    // not settle for an unrelated family.
    EXPECT_EQ(FindFaceForCharacter(boldOnly, otherName, {}, 0, 'A'), nullptr);
}

TEST_F(FontFreeTypeTest, ACharacterNoFaceHasRendersNothingAndLeavesTheOutputs)
{
    FontTest::BuiltFont built(DynamicFields(), "{\"ttf\": \"DejaVuSans.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    const Rendered none = Render(*built.font, 0xE801, 16, 0); // private use, not in DejaVu Sans
    EXPECT_FALSE(none.rendered);
    // Unlike the space, a character without a face returns before any output is written.
    EXPECT_EQ(none.width, -7);
    EXPECT_EQ(none.height, -7);
    EXPECT_EQ(none.advance, -7.0f);
    EXPECT_EQ(none.vert, Rectf(-7.0f, -7.0f, -7.0f, -7.0f));
}

TEST_F(FontFreeTypeTest, GarbageFontDataIsRefusedWithAMessage)
{
    FontTest::LogRecorder log;
    FontTest::FontHolder font(true, 16);
    const std::string_view notAFont = "not a font at all";
    font->m_FontData.assign(notAFont.begin(), notAFont.end());
    font->AfterLoad(1);
    EXPECT_EQ(log.Count("Failed to load font from memory"), 1);
    // The refused data leaves no entry behind, so the render below finds no face and returns null.
    EXPECT_TRUE(font->GetFaceTable().empty());
    EXPECT_FALSE(Render(*font, 'A', 16, 0).rendered);
}

TEST_F(FontFreeTypeTest, AFontWithoutNamesSaysSoAndTakesArial)
{
    FontTest::LogRecorder log;
    FontTest::FontHolder font(true, 16);
    font->m_FontNames.clear();
    font->AfterLoad(1);
    EXPECT_EQ(log.Count("Font does not contain font names!"), 1);
    // The substitute is written into the font's own name list, not just used for one lookup.
    ASSERT_EQ(font->m_FontNames.size(), 1u);
    EXPECT_EQ(font->m_FontNames[0], "Arial");
}

TEST_F(FontFreeTypeTest, SizesBeyondTheLargestTextureRenderNothing)
{
    const char* kError = "Failed to generate dynamic font texture";
    // 5000 is a plausible size too big for the texture; INT_MAX would also overflow careless size
    // arithmetic.
    for (int size : {5000, INT_MAX})
    {
        FontTest::BuiltFont built(DynamicFields(), "{\"ttf\": \"DejaVuSans.ttf\"}");
        ASSERT_NE(built.font, nullptr) << built.error;
        FontTest::LogRecorder log;
        EXPECT_FALSE(Render(*built.font, 'A', size, 0).rendered) << size;
        const std::vector<UInt16> text = {'A'};
        EXPECT_FALSE(built.font->EnsureCharacters(text.data(), 1, size, 0)) << size;
        // One message in total for the two failed calls above.
        EXPECT_EQ(log.Count(kError), 1) << size;
        // A failed character must not stay cached, or later text would take it as present.
        EXPECT_FALSE(built.font->LookUpCachedCharacter('A', size, 0));
    }
    // A stored size that large: the cells are worked out without overflow, and nothing renders.
    FontTest::BuiltFont built(DynamicFields(), "{\"ttf\": \"DejaVuSans.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    built.font->m_FontSize = INT_MAX;
    FontTest::LogRecorder log;
    EXPECT_TRUE(built.font->RebuildGlyphTexture());
    // The cell is limited to the texture's width, so the rebuild succeeds and the failure comes
    // only when a glyph is asked for.
    EXPECT_EQ(built.font->GetCellSize(), built.font->GetTextureWidth());
    const std::vector<UInt16> text = {'A'};
    EXPECT_FALSE(built.font->EnsureCharacters(text.data(), 1, 0, 0));
    EXPECT_EQ(log.Count(kError), 1);
}

TEST_F(FontFreeTypeTest, TheDynamicFontPacksRealGlyphs)
{
    FontTest::BuiltFont built(DynamicFields(), "{\"ttf\": \"DejaVuSans.ttf\"}");
    ASSERT_NE(built.font, nullptr) << built.error;
    const std::vector<UInt16> text = {'H', 'i', ' ', '!'};
    // The space counts as ensured and is cached like the others, though it has no pixels to pack.
    ASSERT_TRUE(built.font->EnsureCharacters(text.data(), int(text.size()), 0, 0));
    for (UInt16 c : text)
        EXPECT_TRUE(built.font->LookUpCachedCharacter(c, 0, 0)) << char(c);
    EXPECT_GT(built.font->GetAdvance('H', 0, 0), 5.0f);
    // This goes by the code alone, unlike HasGlyph, which asks the faces and refuses the ideograph
    // 0x4E2D.
    EXPECT_TRUE(built.font->CanRenderCharacter(0x4E00, 0, 0)); // any code from 32, unasked
    EXPECT_FALSE(built.font->CanRenderCharacter(31, 0, 0));
}
} // namespace
