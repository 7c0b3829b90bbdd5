// The text mesh generator on the fixed-metric font: breaks, tabs, wrap, alignment, kerning, quads,
// the available height and the cut of over-long strings.

#include "Runtime/TextAndCanvas/TextMeshGenerator.h"
#include "Runtime/TextAndCanvas/tests/TextLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using TextLayoutTest::FixedMetricFont;
using TextLayoutTest::Utf16;

// Everything a test reads from the generator, copied out so that it outlives the generator and the
// text it ran on.
struct Layout
{
    bool prepared = false;
    bool generated = false;
    int written = 0;
    // Each code unit owns four vertices in text order, drawn or not, so unit n starts at 4 * n.
    // Line feeds, tabs and markup count as well, and a completed layout ends with four more for
    // the end-of-text break.
    std::vector<UIVertex> vertices;
    std::vector<Vector2f> cursors;
    std::vector<int> lineStarts;
    std::vector<float> lineHeights;
    std::vector<uint16_t> indices0;
    int materialCount = 0;
    Rectf bounds;
    float textHeight = 0.0f;
};

Layout RunLayout(Font& font, const std::vector<uint16_t>& text, const TextMeshGeneratorSettings& settings)
{
    Layout out;
    // The generator writes straight into out.vertices; the other results are fetched from it once
    // it has run.
    TextMeshGenerator generator(text.data(), int(text.size()), font, settings, out.vertices);
    out.prepared = generator.Prepare();
    // Runs even when Prepare returned false, so a test of that case should look at prepared alone.
    out.generated = generator.GenerateAll();
    out.written = generator.GetVertexCount();
    out.cursors = generator.GetCursorPositions();
    out.lineStarts = generator.GetLineStarts();
    out.lineHeights = generator.GetLineHeights();
    out.indices0 = generator.GetIndices(0);
    out.materialCount = generator.GetMaterialCount();
    out.bounds = generator.GetBounds();
    out.textHeight = generator.GetTextHeight();
    return out;
}

class TextMeshGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(m_Font.get(), nullptr) << m_Font.error(); }
    Layout Run(const std::string& text, const TextMeshGeneratorSettings& settings = {})
    {
        return RunLayout(*m_Font, Utf16(text), settings);
    }
    FixedMetricFont m_Font;
};

TEST_F(TextMeshGeneratorTest, EmptyTextIsTheEndOfTextBreakOnly)
{
    const Layout l = Run("");
    EXPECT_TRUE(l.prepared);
    EXPECT_TRUE(l.generated);
    // No code units, so only the four vertices of the end-of-text break. That break still closes a
    // line, which is why there is one line start, one height and one cursor.
    EXPECT_EQ(l.written, 4);
    ASSERT_EQ(l.lineStarts.size(), 1u);
    EXPECT_EQ(l.lineStarts[0], 0);
    EXPECT_EQ(l.lineHeights[0], 20.0f);
    ASSERT_EQ(l.cursors.size(), 1u);
    EXPECT_EQ(l.cursors[0], Vector2f(0.0f, 0.0f));
    EXPECT_EQ(l.bounds, Rectf(0.0f, 0.0f, 0.0f, 20.0f));
}

TEST_F(TextMeshGeneratorTest, TwoLettersGiveTwoGlyphsAndTheEnd)
{
    const Layout l = Run("ab");
    EXPECT_EQ(l.written, 12);
    EXPECT_EQ(l.lineStarts.size(), 1u);
    ASSERT_EQ(l.cursors.size(), 3u);
    EXPECT_EQ(l.cursors[1], Vector2f(10.0f, 0.0f));
    EXPECT_EQ(l.cursors[2], Vector2f(20.0f, 0.0f));
    // 'b' hangs from the top of the line, 10 wide.
    EXPECT_EQ(l.vertices[4].position, Vector3f(10.0f, 0.0f, 0.0f));
    // Vertex 2 of a quad is the corner opposite vertex 0. y grows downwards from the top of the
    // line.
    EXPECT_EQ(l.vertices[6].position, Vector3f(20.0f, 10.0f, 0.0f));
    // Two triangles per letter share the diagonal from vertex 0 to vertex 2. The break's vertices
    // 8 to 11 are in no triangle.
    EXPECT_EQ(l.indices0, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    // The height is the line spacing of 20, not the glyphs' 10.
    EXPECT_EQ(l.bounds, Rectf(0.0f, 0.0f, 20.0f, 20.0f));
}

TEST_F(TextMeshGeneratorTest, WrapBreaksLongWordsBetweenCodeUnits)
{
    TextMeshGeneratorSettings settings;
    // Two glyphs reach 20 and a third would reach 30, so lines hold two units and start at 0, 2
    // and 4.
    settings.extents.x = 25.0f;
    const Layout l = Run("abcde", settings);
    EXPECT_EQ(l.lineStarts, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(l.cursors[2], Vector2f(0.0f, 20.0f));
    EXPECT_EQ(l.vertices[8].position, Vector3f(0.0f, 20.0f, 0.0f));
    EXPECT_EQ(l.vertices[16].position, Vector3f(0.0f, 40.0f, 0.0f));
    EXPECT_EQ(l.textHeight, 60.0f);

    // At a word boundary the whole word moves to the next line.
    const Layout words = Run("ab cd", settings);
    // The space ends at 30, past the limit of 25, yet does not wrap. The c after it does, so the
    // second line starts at unit 3.
    EXPECT_EQ(words.lineStarts, (std::vector<int>{0, 3}));
    EXPECT_EQ(words.vertices[12].position, Vector3f(0.0f, 20.0f, 0.0f));
    EXPECT_EQ(words.bounds.width, 30.0f); // the first line ends where its word ended, space included

    // A first glyph wider than the width leaves an empty line before it.
    settings.extents.x = 5.0f;
    const Layout wide = Run("a", settings);
    // Both lines start at unit 0, as the first holds nothing. The glyph is then placed although it
    // still does not fit, so wrapping does not repeat without end.
    EXPECT_EQ(wide.lineStarts, (std::vector<int>{0, 0}));
    EXPECT_EQ(wide.vertices[0].position, Vector3f(0.0f, 20.0f, 0.0f));
    EXPECT_EQ(wide.textHeight, 40.0f);
}

struct TabCase
{
    const char* name;
    int tabSize;
    float x; // of the glyph after the tab
};

TEST_F(TextMeshGeneratorTest, TabsGoToTheNextStop)
{
    const TabCase cases[] = {
        {"size 4 from 10", 4, 40.0f}, {"size 0 returns to 0", 0, 0.0f}, {"size 1", 1, 20.0f}};
    // A stop is a multiple of tabSize times the advance of 10, and the tab goes to the first one
    // beyond the pen. After a the pen is at 10: size 4 gives 40, and size 1 gives 20, since the
    // stop at 10 is already reached.
    for (const TabCase& c : cases)
    {
        TextMeshGeneratorSettings settings;
        settings.tabSize = c.tabSize;
        const Layout l = Run("a\tb", settings);
        EXPECT_EQ(l.vertices[8].position.x, c.x) << c.name;
        EXPECT_EQ(l.lineStarts.size(), 1u) << c.name;
    }
    // A stop beyond the wrap width ends the line.
    TextMeshGeneratorSettings settings;
    settings.extents.x = 30.0f;
    const Layout l = Run("a\tb", settings);
    // The tab, unit 1, stays on the first line; b, unit 2, opens the second.
    EXPECT_EQ(l.lineStarts, (std::vector<int>{0, 2}));
    EXPECT_EQ(l.vertices[8].position, Vector3f(0.0f, 20.0f, 0.0f));
}

struct AlignCase
{
    const char* name;
    float advanceScale; // the font's m_Kerning: line width 10 x this for one glyph
    bool pixelCorrect;
    int alignment;
    // Expected shift of the line: minus half its width for alignment 1, minus the whole width for
    // 2, and none for other values. Snapping turns -5.5 into -5, not -6.
    float dx;
};

TEST(TextMeshGeneratorAlignment, LinesMoveAboutZero)
{
    const AlignCase cases[] = {
        {"centre 10", 1.0f, false, 1, -5.0f}, {"centre 10 snapped", 1.0f, true, 1, -5.0f},
        {"centre 11", 1.1f, false, 1, -5.5f}, {"centre 11 snapped", 1.1f, true, 1, -5.0f},
        {"right 10", 1.0f, false, 2, -10.0f}, {"left", 1.0f, false, 0, 0.0f},
        {"none", 1.0f, false, 5, 0.0f},
    };
    for (const AlignCase& c : cases)
    {
        // The advance scale belongs to the font, so each case builds its own and the shared
        // fixture is not used.
        FixedMetricFont font("\"m_Kerning\": " + std::to_string(c.advanceScale));
        ASSERT_NE(font.get(), nullptr) << font.error();
        TextMeshGeneratorSettings settings;
        settings.alignment = c.alignment;
        settings.pixelCorrect = c.pixelCorrect;
        const Layout l = RunLayout(*font, Utf16("a"), settings);
        EXPECT_FLOAT_EQ(l.vertices[0].position.x, c.dx) << c.name;
        EXPECT_FLOAT_EQ(l.cursors[0].x, c.dx) << c.name;
    }
}

TEST_F(TextMeshGeneratorTest, KerningUsesTheLowBytesAndCrossesSpaces)
{
    // The pair (A, V) pulls V back by 2, from 10 to 8. With a space between them V would stand at
    // 20 and moves to 18. The reversed pair has no kerning.
    EXPECT_EQ(Run("AV").vertices[4].position.x, 8.0f);
    EXPECT_EQ(Run("A V").vertices[8].position.x, 18.0f);
    EXPECT_EQ(Run("A V").cursors[2].x, 20.0f); // the cursor stands before the kerning
    EXPECT_EQ(Run("VA").vertices[4].position.x, 10.0f);
    // 0x141 has the low byte 0x41, which is A, so the pair matches. The font has no glyph for
    // 0x141 and the pen stays at 0, which leaves V at -2.
    const Layout wide = RunLayout(*m_Font, std::vector<uint16_t>{0x141, 'V'}, {});
    EXPECT_EQ(wide.vertices[4].position.x, -2.0f);
}

TEST_F(TextMeshGeneratorTest, OverLongStringsAreCut)
{
    FontTest::LogRecorder log;
    // One unit over the limit of 16382. What remains fills 4 * 16382 + 4 = 65532 vertices, still
    // within reach of 16-bit indices.
    const Layout l = Run(std::string(16383, 'a'));
    EXPECT_EQ(log.Count("String too long for TextMeshGenerator. Cutting off characters."), 1);
    EXPECT_EQ(l.written, 4 * 16382 + 4);
    EXPECT_EQ(l.cursors.size(), 16383u);
    EXPECT_EQ(l.indices0.size(), 6u * 16382u);
    // A quad's six indices end on its first vertex, and the last letter kept is unit 16381.
    EXPECT_EQ(l.indices0.back(), uint16_t(4 * 16381));

    FontTest::LogRecorder quiet;
    Run(std::string(16382, 'a'));
    EXPECT_EQ(quiet.Count("String too long"), 0);
}

TEST_F(TextMeshGeneratorTest, AvailableHeight)
{
    TextMeshGeneratorSettings settings;
    // One line needs 20, so at 19 Prepare already refuses.
    settings.extents.y = 19.0f;
    EXPECT_FALSE(Run("a", settings).prepared);

    // 30 holds one line but not two, which need 40.
    settings.extents.y = 30.0f;
    const Layout last = Run("a", settings);
    EXPECT_TRUE(last.prepared);
    EXPECT_TRUE(last.generated); // the end-of-text break that does not fit keeps fits

    const Layout earlier = Run("a\nb", settings);
    EXPECT_FALSE(earlier.generated);
    EXPECT_EQ(earlier.written, 8); // stopped at the line feed

    // The whole text is now written, 4 * (3 + 1) vertices, but GenerateAll still reports that it
    // did not fit.
    settings.generateOutOfBounds = true;
    const Layout all = Run("a\nb", settings);
    EXPECT_FALSE(all.generated);
    EXPECT_EQ(all.written, 16);
    EXPECT_EQ(all.lineStarts, (std::vector<int>{0, 2}));

    // Wrapping past the height truncates the line and drops the glyph.
    TextMeshGeneratorSettings wrap;
    wrap.extents = Vector2f(25.0f, 30.0f);
    // The c would wrap to a line ending at 40, beyond the height of 30, so only a and b are
    // written.
    const Layout truncated = Run("abcde", wrap);
    EXPECT_FALSE(truncated.generated);
    EXPECT_EQ(truncated.written, 8);
    EXPECT_EQ(truncated.lineStarts, (std::vector<int>{0}));
}

TEST_F(TextMeshGeneratorTest, QuadsTakeTheirWidthFromTheAscent)
{
    const Layout l = Run("<quad width=2 height=1>");
    // The markup has 23 units, 0 to 22, and the quad sits on the closing bracket, at vertices 88
    // to 91. Its width is 2 / 1 times the ascent of 10.
    const int quad = 4 * 22; // the last code unit of the markup
    EXPECT_EQ(l.vertices[quad + 0].position, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(l.vertices[quad + 2].position, Vector3f(20.0f, 10.0f, 0.0f));
    EXPECT_EQ(l.vertices[quad + 0].uv0[1], 1.0f);
    EXPECT_EQ(l.vertices[quad + 2].uv0[0], 2.0f);
    EXPECT_EQ(l.indices0, (std::vector<uint16_t>{89, 90, 88, 90, 91, 88}));
    EXPECT_EQ(l.cursors.back().x, 20.0f);
    EXPECT_EQ(l.bounds.width, 20.0f);
    EXPECT_GE(l.lineHeights[0], 20.0f);
}

// Text can come from the player: a quad of no height would divide by zero and spoil every later
// glyph and the bounds.
TEST_F(TextMeshGeneratorTest, QuadsOfNoHeightAreNotDrawn)
{
    // The three texts differ in what width / height would give: infinity, a negative number and
    // NaN.
    for (const char* text : {"<quad width=2 height=0>a", "<quad width=2 height=-1>a", "<quad width=0 height=0>a"})
    {
        SCOPED_TRACE(text);
        const Layout l = Run(text);
        // Covers the vertices of undrawn units too, since a bad pen position would show there as
        // well.
        for (const UIVertex& v : l.vertices)
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
        EXPECT_TRUE(std::isfinite(l.bounds.width) && std::isfinite(l.bounds.height));
        EXPECT_EQ(l.bounds.width, 10.0f); // the letter only
        EXPECT_EQ(l.lineHeights[0], 20.0f);
        EXPECT_EQ(l.cursors.back().x, 10.0f);
        EXPECT_EQ(l.indices0.size(), 6u); // the letter's two triangles, none for the quad
    }
}

TEST_F(TextMeshGeneratorTest, MarkupHidesItsCodeUnitsAndSetsTheFormat)
{
    const Layout l = Run("<color=#ff0000>a</color>b");
    // The opening tag fills units 0 to 14, so a is unit 15. The closing tag fills 16 to 23 and b
    // is unit 24. Tags do not advance the pen, so b stands at 10, and it has its green back.
    EXPECT_EQ(l.vertices[15 * 4].position.x, 0.0f);
    EXPECT_EQ(int(l.vertices[15 * 4].color.r), 255);
    EXPECT_EQ(int(l.vertices[15 * 4].color.g), 0);
    EXPECT_EQ(l.vertices[24 * 4].position.x, 10.0f);
    EXPECT_EQ(int(l.vertices[24 * 4].color.g), 255);

    // Without rich text the tags are glyphs.
    TextMeshGeneratorSettings plain;
    plain.richText = false;
    // All 8 characters are drawn, 10 wide each.
    EXPECT_EQ(Run("<b>a</b>", plain).bounds.width, 80.0f);
}

TEST_F(TextMeshGeneratorTest, MaterialsAboveSevenWarnAndUseZero)
{
    FontTest::LogRecorder log;
    const Layout l = Run("<material=9>a</material>");
    EXPECT_EQ(log.Count("Only 8 materials are allowed per TextMesh."), 1); // closing tags carry no value
    EXPECT_EQ(l.materialCount, 1);
    // The letter's triangles went to material 0 instead of being dropped.
    EXPECT_EQ(l.indices0.size(), 6u);

    std::vector<UIVertex> vertices;
    const std::vector<uint16_t> text = Utf16("<material=1>a</material>b");
    // The generator is run directly because Layout keeps the indices of material 0 only. Both
    // materials share one vertex array: a is indexed in list 1 and b, after the closing tag, in
    // list 0.
    TextMeshGenerator generator(text.data(), int(text.size()), *m_Font, {}, vertices);
    generator.Prepare();
    generator.GenerateAll();
    EXPECT_EQ(generator.GetMaterialCount(), 2);
    EXPECT_EQ(generator.GetIndices(1).size(), 6u);
    EXPECT_EQ(generator.GetIndices(0).size(), 6u);
}
} // namespace
