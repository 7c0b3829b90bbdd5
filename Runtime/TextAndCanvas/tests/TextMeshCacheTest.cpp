// The text mesh cache: hits, trimming after idle frames, the static-font warning, anchors and
// alignment, and the cursor queries.

#include "Runtime/TextAndCanvas/TextMeshCache.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/TextAndCanvas/TextRenderingModule.h"
#include "Runtime/TextAndCanvas/tests/TextLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using TextLayoutTest::FixedMetricFont;
using TextLayoutTest::Utf16;

class TextMeshCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Font.get(), nullptr) << m_Font.error();
        // A pinned frame count makes the age of an entry exact: what a test requests is dated 100
        // until the test moves the count.
        SetFontFrameCountForTests(100);
    }
    void TearDown() override
    {
        // Fixture members outlive TearDown, so the cache is emptied while m_Font still exists. The
        // next test then starts without entries, which the size checks rely on.
        FlushTextMeshCache();
        SetFontFrameCountForTests(-1);
        // One test installs m_Font as the built-in font, and the global must let go of it before
        // the fixture is destroyed.
        SetBuiltinTextFontForTests(nullptr);
    }
    TextMeshCacheEntry* Get(const std::string& text, int anchor = 0, int alignment = 0, int fontSize = 0,
                            bool pixelCorrect = false)
    {
        // This array dies on return, so entry->text, which the trim test reads later, cannot lean
        // on it.
        const std::vector<uint16_t> units = Utf16(text);
        return GetTextMesh(units.data(), int(units.size()), m_Font.get(), anchor, alignment, 0.0f, 4.0f, 1.0f,
                           true, pixelCorrect, ColorRGBA32(255, 255, 255, 255), fontSize, 0);
    }
    FixedMetricFont m_Font;
};

TEST_F(TextMeshCacheTest, OneTextIsGeneratedOnce)
{
    // The counter is not assumed to start at zero, so only its change is compared.
    const int before = GetTextMeshCacheGenerationCount();
    TextMeshCacheEntry* first = Get("hello");
    TextMeshCacheEntry* second = Get("hello");
    EXPECT_EQ(first, second);
    EXPECT_EQ(GetTextMeshCacheGenerationCount(), before + 1);
    EXPECT_EQ(GetTextMeshCacheEntries().size(), 1u);
    ASSERT_NE(first->mesh, nullptr);
    // Four vertices for each of the 5 letters and four for the end-of-text break: 4 * 6 = 24.
    EXPECT_EQ(first->mesh->GetVertexCount(), 24u);
    EXPECT_EQ(first->mesh->GetHideFlags(), 0x3D);
    EXPECT_EQ(first->bounds, Rectf(0.0f, 0.0f, 50.0f, 20.0f));
    EXPECT_EQ(first->cursorPositions.size(), 6u);
    // Another setting is another entry.
    EXPECT_NE(Get("hello", 0, 1), first);
    EXPECT_NE(Get("hellO"), first);
}

// The player's shut-down unloads every object before the module flushes the cache.
TEST_F(TextMeshCacheTest, AMeshDestroyedUnderTheCacheIsMadeAgainOrSkipped)
{
    TextMeshCacheEntry* entry = Get("gone");
    ASSERT_NE(entry->mesh, nullptr);
    // The entry stays in the cache while its mesh is gone. The next request must still find that
    // entry and give it a new mesh, here with 4 * (4 + 1) = 20 vertices.
    DestroySingleObject(entry->mesh);
    EXPECT_EQ(Get("gone"), entry);
    ASSERT_NE(entry->mesh, nullptr);
    EXPECT_EQ(entry->mesh->GetVertexCount(), 20u);
    DestroySingleObject(entry->mesh);
    FlushTextMeshCache(); // nothing left to destroy twice
    EXPECT_TRUE(GetTextMeshCacheEntries().empty());
}

TEST_F(TextMeshCacheTest, TrimDropsEntriesIdleForMoreThanFiveFrames)
{
    Get("old");
    SetFontFrameCountForTests(101);
    Get("newer");
    SetFontFrameCountForTests(106);
    TrimTextMeshCache();
    ASSERT_EQ(GetTextMeshCacheEntries().size(), 1u); // 6 frames idle: gone; 5 frames: kept
    EXPECT_EQ(GetTextMeshCacheEntries()[0]->text, Utf16("newer"));
    // Now "newer", last requested in frame 101, is 6 frames idle too. Reading its text through the
    // entry list did not count as a use.
    SetFontFrameCountForTests(107);
    TrimTextMeshCache();
    EXPECT_TRUE(GetTextMeshCacheEntries().empty());
}

TEST_F(TextMeshCacheTest, SizeOnAStaticFontWarnsWhenCreatedOnly)
{
    FontTest::LogRecorder log;
    // The request asks for size 20 but the entry stores 0. The same request must still match it,
    // or each call would build another mesh and log again.
    TextMeshCacheEntry* entry = Get("size", 0, 0, 20);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
    EXPECT_EQ(entry->fontSize, 0);
    EXPECT_EQ(Get("size", 0, 0, 20), entry);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
}

TEST_F(TextMeshCacheTest, AnchorsAndAlignment)
{
    TextMeshCacheEntry* entry = Get("any", 4, 1);
    EXPECT_EQ(Get("any", 9, 0), entry); // anchor 9 finds any anchor and alignment
    // No entry for "nine" exists to be found, so anchor 9 falls back to 0 for the new one.
    TextMeshCacheEntry* fresh = Get("nine", 9, 0);
    EXPECT_EQ(fresh->anchor, 0);
    EXPECT_EQ(Get("aligned", 5, 3)->alignment, 2);
    EXPECT_EQ(Get("aligned", 9, 3)->alignment, 2); // anchor 9 keeps alignment 3 and finds the entry
}

// Anchors count in rows of three from the top left: anchor % 3 is the column, anchor / 3 the row.
// For anchor 4, x is 10 + 101 / 2 = 60.5 and y is 20 + (61 - 20) / 2 = 40.5. Only y takes off the
// text's size. Pixel-correct text rounds these halves up, to 61 and 41.
struct OffsetCase
{
    int anchor;
    bool pixelCorrect;
    Vector2f offset;
};

TEST_F(TextMeshCacheTest, AnchorOffsetPlacesTheTextInTheRectangle)
{
    // Bounds height 20 in the rectangle (10, 20, 101, 61).
    const OffsetCase cases[] = {
        {0, false, {10.0f, 20.0f}}, {1, false, {60.5f, 20.0f}}, {2, false, {111.0f, 20.0f}},
        {4, false, {60.5f, 40.5f}}, {4, true, {61.0f, 41.0f}},  {8, false, {111.0f, 61.0f}},
    };
    for (const OffsetCase& c : cases)
    {
        TextMeshCacheEntry* entry = Get("x", c.anchor, 0, 0, c.pixelCorrect);
        const Vector2f got = GetTextAnchorOffset(*entry, Rectf(10.0f, 20.0f, 101.0f, 61.0f));
        EXPECT_EQ(got, c.offset) << c.anchor << (c.pixelCorrect ? " snapped" : "");
    }
    // A copy takes the bad anchor, so the cached entry keeps its own. An anchor outside 0 to 8
    // gives zero, without even the rectangle's position.
    TextMeshCacheEntry outside = *Get("x");
    outside.anchor = 11;
    EXPECT_EQ(GetTextAnchorOffset(outside, Rectf(10.0f, 20.0f, 1.0f, 1.0f)), Vector2f(0.0f, 0.0f));
}

TEST_F(TextMeshCacheTest, CursorQueries)
{
    // Cursor indices: 0 before a, 1 before b, 2 before the line feed, 3 before c, 4 before d, 5 at
    // the end. Positions are relative to the rectangle's corner, and its zero size limits nothing.
    TextMeshCacheEntry* entry = Get("ab\ncd");
    const Rectf rect(100.0f, 200.0f, 0.0f, 0.0f);
    // Indices out of range are clamped, so -3 acts as 0 and 99 as 5.
    EXPECT_EQ(GetCursorPosition(entry, rect, -3), Vector2f(100.0f, 200.0f));
    EXPECT_EQ(GetCursorPosition(entry, rect, 99), Vector2f(120.0f, 220.0f)); // the end of the text
    EXPECT_EQ(GetCursorPosition(entry, rect, 4), Vector2f(110.0f, 220.0f));

    // The y value picks the line first: 210 falls in 200 to 220, 230 in 220 to 240. Only then is x
    // compared with the positions of that line.
    EXPECT_EQ(GetCursorIndex(entry, rect, Vector2f(50.0f, 210.0f)), 0);  // left of the first line
    EXPECT_EQ(GetCursorIndex(entry, rect, Vector2f(500.0f, 210.0f)), 2); // right of it: its last position
    EXPECT_EQ(GetCursorIndex(entry, rect, Vector2f(50.0f, 230.0f)), 3);  // left of the second line
    EXPECT_EQ(GetCursorIndex(entry, rect, Vector2f(500.0f, 230.0f)), 5);
    // x 111 is nearest to position 1, at 100 + 10.
    EXPECT_EQ(GetCursorIndex(entry, rect, Vector2f(111.0f, 210.0f)), 1);
}

TEST_F(TextMeshCacheTest, NoFontAtAllGivesAnEmptyUncachedEntry)
{
    SetBuiltinTextFontForTests(nullptr);
    // Without any built-in resources the default font cannot load.
    const std::vector<uint16_t> units = Utf16("x");
    TextMeshCacheEntry* entry = GetTextMesh(units.data(), 1, nullptr, 0, 0, 0.0f, 4.0f, 1.0f, true, false,
                                            ColorRGBA32(255, 255, 255, 255), 0, 0);
    ASSERT_NE(entry, nullptr);
    // If a default font does load, the entry is an ordinary one and these checks do not apply.
    if (entry->font == 0)
    {
        EXPECT_EQ(entry->mesh, nullptr);
        EXPECT_EQ(entry->bounds, Rectf());
        EXPECT_TRUE(GetTextMeshCacheEntries().empty());
    }
    // With a default font a request without one lays out in it.
    SetBuiltinTextFontForTests(m_Font.get());
    entry = GetTextMesh(units.data(), 1, nullptr, 0, 0, 0.0f, 4.0f, 1.0f, true, false,
                        ColorRGBA32(255, 255, 255, 255), 0, 0);
    EXPECT_EQ(entry->font, m_Font->GetInstanceID());
    EXPECT_NE(entry->mesh, nullptr);
}
// The module's set-up puts the cache behind the module interface, the frame hook and the scene
// unload; its tear-down flushes it.
TEST_F(TextMeshCacheTest, TheModuleInstallsTheCache)
{
    // The module is global, so one left installed would make the checks below meaningless.
    ASSERT_EQ(GetTextRenderingModule(), nullptr);
    CreateTextRenderingModule();
    TextRendering::ITextRendering* module = GetTextRenderingModule();
    ASSERT_NE(module, nullptr);
    const std::vector<uint16_t> units = Utf16("ab");
    TextMeshCacheEntry* entry = module->GetTextMesh(units.data(), 2, m_Font.get(), 0, 0, 0.0f, 4.0f, 1.0f,
                                                    true, false, ColorRGBA32(255, 255, 255, 255), 0, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(module->GetCursorPosition(entry, Rectf(), 1), Vector2f(10.0f, 0.0f));
    EXPECT_EQ(module->GetCursorIndex(entry, Rectf(), Vector2f(11.0f, 5.0f)), 1);
    EXPECT_EQ(PlayerLoopHooks.TextRenderingFrameStart, &TrimTextMeshCache);
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    EXPECT_TRUE(GetTextMeshCacheEntries().empty());
    // The unload has just emptied the cache, so a new entry is needed for the tear-down's flush to
    // have something to remove.
    Get("again");
    DestroyTextRenderingModule();
    EXPECT_TRUE(GetTextMeshCacheEntries().empty());
    EXPECT_EQ(GetTextRenderingModule(), nullptr);
}
} // namespace
