// The UI text graphic over the engine's canvases and text generator: the pixel scale and what the
// generator is asked for, the snapping edges, what the text and typography setters mark, the
// preferred sizes' extents, and the font tracker's notices (inside and outside the update passes,
// destroyed texts, the text's own layout, a font change).

#include "ScriptApi/UiLibrary/tests/TextTestSupport.h"

#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace TextTest;
namespace Lib = OrvexEngine::UI;
using OrvexEngine::Vector2;

Managed::StringObject* Str(const char* text)
{
    return Managed::StringNew(text);
}

// Copies the element out through its address in the managed list, so the caller's value stays as
// it was even if the generator later refills that list.
OrvexEngine::UIVertex GeneratedVertex(OrvexEngine::TextGenerator* generator, int i)
{
    return *static_cast<OrvexEngine::UIVertex*>(Managed::ListElementAddress(generator->get_verts(), i));
}

// --- the text table -------------------------------------------------------------------------

struct TextCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as googletest requires.
    const char* name;
    std::function<void(TextWorld&)> run;
};

// The vertex shift of a text snapped on a pixel-perfect canvas against the generator's vertices,
// and the rounding offsets of the two reference corners a text can snap from.
struct Snap
{
    // The two offsets are what rounding moves each corner by. A test compares the shift with both
    // to tell which corner was the reference.
    Vector2 shift, leftTop, rightBottom;
};
// Draws one text with the given anchor for a frame, then works out both candidate offsets from its
// rectangle and the shift really applied from its first vertex. The fixed-metric font has native
// size 0, which gives one pixel per unit, so the difference from the generator's vertex is the
// shift alone, with no scaling mixed in.
Snap SnapOf(TextWorld& world, OrvexEngine::TextAnchor anchor)
{
    ::GameObject& canvas = world.CanvasObject("Canvas");
    GraphicWorld::CanvasOf(canvas).m_PixelPerfect = true;
    ::Font* font = MakeFixedMetricFont();
    // Edges off the pixel grid, each by a different amount.
    Lib::Text* text = world.Text("T", &canvas, font, "A", 100.3f, 50.7f);
    text->set_alignment(anchor);
    // The frame has to come before the reads below: it fills the generator and the canvas renderer
    // that the shift is taken from.
    world.Frame({&canvas});
    Snap snap{};
    const OrvexEngine::Rect r = text->get_rectTransform()->get_rect();
    const Vector2 leftTop(r.get_xMin(), r.get_yMax());
    const Vector2 rightBottom(r.get_xMax(), r.get_yMin());
    // The adjusted point minus the point itself. If the text's centre lay on a whole pixel, the
    // left edge at -50.15 would round to -50 and the top at 25.35 to 25, an offset of (0.15,
    // -0.35). The opposite corner would give (-0.15, 0.35).
    snap.leftTop = text->PixelAdjustPoint(leftTop) - leftTop;
    snap.rightBottom = text->PixelAdjustPoint(rightBottom) - rightBottom;
    const std::vector<UIVertex> drawn = TextWorld::VerticesOf(text);
    // One quad for "A" and the generator's closing quad. This is an EXPECT and not an ASSERT
    // because the function returns a value. The check for an empty list after it then keeps the
    // indexing in range.
    EXPECT_EQ(drawn.size(), 8u);
    if (!drawn.empty())
    {
        const OrvexEngine::UIVertex generated = GeneratedVertex(text->get_cachedTextGenerator(), 0);
        snap.shift =
            Vector2(drawn[0].position.x - generated.position.x, drawn[0].position.y - generated.position.y);
    }
    // This font has no owning wrapper as BoxFont is, so it is destroyed by hand, after the
    // vertices have been copied.
    DestroySingleObject(font);
    return snap;
}

// Compares with a tolerance because each offset is a difference of coordinates of about 50, where
// neighbouring floats are some 4e-6 apart. An exact match can't be expected of two different
// subtractions.
void ExpectNear(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

const TextCase kTextCases[] = {
    {"ADynamicFontAtCanvasScale2IsGeneratedAtDoubleSizeAndHalvedBack",
     [](TextWorld& world)
     {
         BoxFont font;
         ::GameObject& canvas = world.CanvasObject("Canvas");
         GraphicWorld::CanvasOf(canvas).SetScaleFactor(2.0f);
         Lib::Text* text = world.Text("T", &canvas, font.get(), "Hub");
         // The doubled size below, 28, rests on this default, so a changed default stops the test
         // here instead of failing further down.
         ASSERT_EQ(text->get_fontSize(), 14);
         world.Frame({&canvas});
         EXPECT_FLOAT_EQ(text->get_pixelsPerUnit(), 2.0f);
         OrvexEngine::TextGenerator* generator = text->get_cachedTextGenerator();
         EXPECT_EQ(generator->m_LastSettings.fontSize, 28);
         // A quad per character and the generator's closing one.
         const std::vector<UIVertex> drawn = TextWorld::VerticesOf(text);
         // "Hub" gives three character quads and one closing quad, 4 x 4 = 16 vertices. The ASSERT
         // also guards the fixed loop bound below.
         ASSERT_EQ(drawn.size(), 16u);
         for (int i = 0; i < 16; ++i)
         {
             SCOPED_TRACE(i);
             const OrvexEngine::UIVertex generated = GeneratedVertex(generator, i);
             // Positions come back multiplied by one over the pixels per unit: a generated x of 26
             // is drawn at 13. Texture coordinates aren't lengths, so they must come through
             // unscaled.
             EXPECT_FLOAT_EQ(drawn[size_t(i)].position.x, generated.position.x * 0.5f);
             EXPECT_FLOAT_EQ(drawn[size_t(i)].position.y, generated.position.y * 0.5f);
             EXPECT_EQ(drawn[size_t(i)].uv0[0], generated.uv0.x);
         }
     }},
    {"BestFitAt50TimesScaleGivesTheGeneratorItsRangeCappedAt1000",
     [](TextWorld& world)
     {
         BoxFont font;
         ::GameObject& canvas = world.CanvasObject("Canvas");
         GraphicWorld::CanvasOf(canvas).SetScaleFactor(50.0f);
         Lib::Text* text = world.Text("T", &canvas, font.get(), "Hub");
         text->set_resizeTextForBestFit(true);
         const OrvexEngine::TextGenerationSettings s = text->GetGenerationSettings(Vector2(100.0f, 20.0f));
         // The lower bound is 10 x 50 = 500. For the upper one, a maximum of 20 or more already
         // reaches the cap of 1000 at this scale.
         EXPECT_EQ(s.resizeTextMinSize, 500);
         EXPECT_EQ(s.resizeTextMaxSize, 1000);
         // The plain font size is 14 x 50 = 700, below the cap.
         EXPECT_EQ(s.fontSize, 700);
         EXPECT_TRUE(s.resizeTextForBestFit);
         // 100 x 50 plus a small margin. Floats near 5000 are about 0.0005 apart, so the margin in
         // this literal rounds away and the comparison is in effect with 5000.
         EXPECT_FLOAT_EQ(s.generationExtents.x, 5000.0001f);
         EXPECT_FLOAT_EQ(s.generationExtents.y, 1000.0001f);
     }},
    {"ABitmapFontOfSize32ShownAt16HasTwoPixelsPerUnitAndNoSizes",
     [](TextWorld& world)
     {
         ::Font* font = MakeFixedMetricFont(32);
         ::GameObject& canvas = world.CanvasObject("Canvas");
         // A scale that must have no effect: the ratio expected below is 32 / 16 = 2, from the
         // font's native size over the text's size, with no factor of 3.
         GraphicWorld::CanvasOf(canvas).SetScaleFactor(3.0f);
         Lib::Text* text = world.Text("T", &canvas, font, "AB");
         text->set_fontSize(16);
         EXPECT_FLOAT_EQ(text->get_pixelsPerUnit(), 2.0f);
         const OrvexEngine::TextGenerationSettings s = text->GetGenerationSettings(Vector2(10.0f, 10.0f));
         // A font that isn't dynamic can't be rendered at another size, so no size is asked for.
         // The scaling happens on the finished vertices instead.
         EXPECT_EQ(s.fontSize, 0);
         EXPECT_EQ(s.resizeTextMaxSize, 0);
         world.Frame({&canvas});
         // Glyphs 10 pixels wide, two pixels per unit: 5 units each.
         const std::vector<UIVertex> drawn = TextWorld::VerticesOf(text);
         ASSERT_EQ(drawn.size(), 12u);
         // Vertices 0 and 2 are opposite corners of the first quad, so their x difference is the
         // glyph's whole width.
         EXPECT_FLOAT_EQ(drawn[2].position.x - drawn[0].position.x, 5.0f);
         // Either size not above 0: one pixel per unit.
         text->set_fontSize(0);
         EXPECT_FLOAT_EQ(text->get_pixelsPerUnit(), 1.0f);
         DestroySingleObject(font);
     }},
    {"WithoutACanvasThereIsOnePixelPerUnit",
     [](TextWorld& world)
     {
         BoxFont font;
         Lib::Text* text = world.Text("T", nullptr, font.get(), "Hub");
         EXPECT_FALSE(text->get_canvas());
         EXPECT_FLOAT_EQ(text->get_pixelsPerUnit(), 1.0f);
     }},
    {"MiddleCenterSnapsFromTheLeftAndTopEdges",
     [](TextWorld& world)
     {
         const Snap snap = SnapOf(world, OrvexEngine::TextAnchor::MiddleCenter);
         // If both corners rounded by the same amount, the comparison below would pass whichever
         // corner the text had used.
         ASSERT_TRUE(snap.leftTop != snap.rightBottom);
         ExpectNear(snap.shift, snap.leftTop);
     }},
    {"LowerRightSnapsFromTheRightAndBottomEdges",
     [](TextWorld& world)
     {
         const Snap snap = SnapOf(world, OrvexEngine::TextAnchor::LowerRight);
         ASSERT_TRUE(snap.leftTop != snap.rightBottom);
         // The right edge goes with a pivot x of 1 and the bottom edge with a pivot y of 0, which
         // is what the pivot test further down expects for this anchor, value 8.
         ExpectNear(snap.shift, snap.rightBottom);
     }},
    {"NullOnATextStoresTheEmptyStringAndMarksOnlyTheVertices",
     [](TextWorld& world)
     {
         ::Font* font = MakeFixedMetricFont();
         ::GameObject& canvas = world.CanvasObject("Canvas");
         Lib::Text* text = world.Text("T", &canvas, font, "Run");
         world.Frame({&canvas});
         // Watching starts after the frame, so the marks made while the text was set up are not in
         // the counts.
         DirtyCounter::Watch(text);
         text->set_text(nullptr);
         ASSERT_NE(text->get_text(), nullptr);
         EXPECT_EQ(text->get_text()->m_Length, 0);
         EXPECT_EQ(DirtyCounter::Count("vertices"), 1);
         EXPECT_EQ(DirtyCounter::Count("layout"), 0);
         // Null or empty on an empty text does nothing; a new text marks the layout too.
         text->set_text(nullptr);
         text->set_text(Str(""));
         EXPECT_EQ(DirtyCounter::Count("vertices"), 1);
         text->set_text(Str("Jump"));
         EXPECT_EQ(DirtyCounter::Count("vertices"), 2);
         EXPECT_EQ(DirtyCounter::Count("layout"), 1);
         // The same characters passed through a second call of Str: the setter has to treat equal
         // content as no change.
         text->set_text(Str("Jump"));
         EXPECT_EQ(DirtyCounter::Count("vertices"), 2);
         DestroySingleObject(font);
     }},
    {"AnIdenticalTypographyValueRebuildsNothingAndAnotherMarksVerticesAndLayout",
     [](TextWorld& world)
     {
         BoxFont boxes;
         ::Font* font = boxes.get();
         ::GameObject& canvas = world.CanvasObject("Canvas");
         Lib::Text* text = world.Text("T", &canvas, font, "Run");
         world.Frame({&canvas});
         struct Setter
         {
             const char* name;
             std::function<void(Lib::Text*, bool)> set; // false: the current value, true: another
         };
         // The rows share one text, and each starts from what the rows before it left. Font comes
         // last because its other value is null, which would leave every later row working on a
         // text without a font. Values given as constants, such as LowerRight or Italic, must
         // differ from what the text holds when their row runs.
         const Setter setters[] = {
             {"supportRichText", [](Lib::Text* t, bool o)
              { t->set_supportRichText(o ? !t->get_supportRichText() : t->get_supportRichText()); }},
             {"resizeTextForBestFit",
              [](Lib::Text* t, bool o) {
                  t->set_resizeTextForBestFit(o ? !t->get_resizeTextForBestFit()
                                                : t->get_resizeTextForBestFit());
              }},
             {"resizeTextMinSize", [](Lib::Text* t, bool o)
              { t->set_resizeTextMinSize(t->get_resizeTextMinSize() + (o ? 1 : 0)); }},
             {"resizeTextMaxSize", [](Lib::Text* t, bool o)
              { t->set_resizeTextMaxSize(t->get_resizeTextMaxSize() + (o ? 1 : 0)); }},
             {"alignment", [](Lib::Text* t, bool o)
              { t->set_alignment(o ? OrvexEngine::TextAnchor::LowerRight : t->get_alignment()); }},
             {"fontSize", [](Lib::Text* t, bool o) { t->set_fontSize(t->get_fontSize() + (o ? 1 : 0)); }},
             {"horizontalOverflow",
              [](Lib::Text* t, bool o) {
                  t->set_horizontalOverflow(o ? OrvexEngine::HorizontalWrapMode::Overflow
                                              : t->get_horizontalOverflow());
              }},
             {"verticalOverflow",
              [](Lib::Text* t, bool o) {
                  t->set_verticalOverflow(o ? OrvexEngine::VerticalWrapMode::Overflow
                                            : t->get_verticalOverflow());
              }},
             {"lineSpacing",
              [](Lib::Text* t, bool o) { t->set_lineSpacing(t->get_lineSpacing() + (o ? 0.5f : 0.0f)); }},
             {"fontStyle", [](Lib::Text* t, bool o)
              { t->set_fontStyle(o ? OrvexEngine::FontStyle::Italic : t->get_fontStyle()); }},
             {"font", [font](Lib::Text* t, bool o) { t->set_font(o ? nullptr : WrapperOf(font)); }},
         };
         DirtyCounter::Watch(text);
         for (const Setter& setter : setters)
         {
             SCOPED_TRACE(setter.name);
             // Drains the queue left by the previous row's change. Without it the text would still
             // be queued and the check after the unchanged value would fail.
             world.Frame({&canvas});
             // Cleared after the frame, so that any callback raised during it is not counted. The
             // callbacks stay registered and go on writing to this same map.
             DirtyCounter::Counts().clear();
             setter.set(text, false);
             EXPECT_FALSE(Queued(text));
             EXPECT_EQ(DirtyCounter::Count("vertices") + DirtyCounter::Count("layout"), 0);
             setter.set(text, true);
             EXPECT_TRUE(Queued(text));
             // Exactly one of each: a setter that marked the text twice would fail here too.
             EXPECT_EQ(DirtyCounter::Count("vertices"), 1);
             EXPECT_EQ(DirtyCounter::Count("layout"), 1);
         }
     }},
    {"PreferredWidthIsAskedInNoExtentsAndHeightInTheCurrentWidth",
     [](TextWorld& world)
     {
         ::Font* font = MakeFixedMetricFont();
         ::GameObject& canvas = world.CanvasObject("Canvas");
         Lib::Text* text = world.Text("T", &canvas, font, "ABC", 200.0f, 50.0f);
         OrvexEngine::TextGenerator* layout = text->get_cachedTextGeneratorForLayout();
         // Three glyphs with an advance of 10 each.
         EXPECT_FLOAT_EQ(text->get_preferredWidth(), 30.0f);
         // The generator keeps just its latest settings, so these must be read before the height
         // is asked for, which overwrites them.
         EXPECT_FLOAT_EQ(layout->m_LastSettings.generationExtents.x, Lib::Text::kEpsilon);
         EXPECT_FLOAT_EQ(layout->m_LastSettings.generationExtents.y, Lib::Text::kEpsilon);
         // A single line at the font's line spacing of 20, since 30 fits easily in the width of
         // 200.
         EXPECT_FLOAT_EQ(text->get_preferredHeight(), 20.0f);
         EXPECT_FLOAT_EQ(layout->m_LastSettings.generationExtents.x, 200.0f + Lib::Text::kEpsilon);
         EXPECT_FLOAT_EQ(layout->m_LastSettings.generationExtents.y, Lib::Text::kEpsilon);
         EXPECT_EQ(text->get_minWidth(), 0.0f);
         EXPECT_EQ(text->get_flexibleWidth(), -1.0f);
         EXPECT_EQ(text->get_layoutPriority(), 0);
         // Only the fill populates the drawing generator.
         EXPECT_FALSE(text->get_cachedTextGenerator()->m_HasGenerated);
         DestroySingleObject(font);
     }},
};

class TextTableTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TextTableTest, Case)
{
    // Each row gets its own world. Its constructor and destructor both clear the font tracker, so
    // texts tracked by one row are not seen by the next.
    TextWorld world;
    GetParam().run(world);
}

INSTANTIATE_TEST_SUITE_P(Text, TextTableTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextAnchorPivot, EveryAnchorAndAnUnknownOne)
{
    const struct
    {
        // Held as an int so that 9, which is past the nine anchors, can be cast and tested. It
        // falls back to (0, 0). For 0 to 8, x is the remainder by 3, halved, and y is 1 minus half
        // the quotient: 5 has remainder 2 and quotient 1, giving (1, 0.5).
        int anchor;
        float x, y;
    } cases[] = {{0, 0, 1},    {1, 0.5f, 1}, {2, 1, 1},    {3, 0, 0.5f}, {4, 0.5f, 0.5f},
                 {5, 1, 0.5f}, {6, 0, 0},    {7, 0.5f, 0}, {8, 1, 0},    {9, 0, 0}};
    for (const auto& c : cases)
    {
        const Vector2 pivot = Lib::Text::GetTextAnchorPivot(static_cast<OrvexEngine::TextAnchor>(c.anchor));
        EXPECT_EQ(pivot.x, c.x) << c.anchor;
        EXPECT_EQ(pivot.y, c.y) << c.anchor;
    }
}

// --- font changes ----------------------------------------------------------------------------

// Raises its font's texture-rebuilt notice while the registry runs its graphic pass.
struct RebuildRaiser : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Font* m_Font;
    // The registry calls this for more than one stage of an update. Reacting to PreRender alone
    // raises the notice in the graphic pass.
    void Rebuild(Lib::CanvasUpdate update)
    {
        if (update == Lib::CanvasUpdate::PreRender)
            OrvexEngine::Font::InvokeTextureRebuilt_Internal(m_Font);
    }
    // Registered under the name "get_transform", which the interface asks for. The C++ name
    // differs so as not to hide the inherited method it calls.
    Ref<OrvexEngine::Transform> Element_get_transform() const { return get_transform(); }
    bool IsDestroyed() const { return !Ref<const RebuildRaiser>(this); }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        // The registry reaches these methods through ICanvasElement, so they are registered as
        // virtual and under the interface's own names.
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<RebuildRaiser>(RecordingScripts::kRecordingImage, "", "UiTextRebuildRaiser",
                                    ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<Lib::ICanvasElement>())
            .Field("m_Font", &RebuildRaiser::m_Font, kFieldPrivate)
            .Method<&RebuildRaiser::Rebuild>("Rebuild", v)
            .Method<&RebuildRaiser::Element_get_transform>("get_transform", v)
            .Method<&RebuildRaiser::IsDestroyed>("IsDestroyed", v)
            .Done();
    }
};

std::vector<std::string> s_Logged;
void RecordLog(const std::string& message, const std::string&, int)
{
    s_Logged.push_back(message);
}

class TextFontChangesTest : public ::testing::Test
{
protected:
    // Built anew for each test and destroyed after the test's local variables, so a BoxFont in a
    // test body goes away while the world still exists.
    TextWorld m_World;
};

TEST_F(TextFontChangesTest, ARebuildOutsideThePassesMarksTheTextAndInvalidatesItsGenerator)
{
    BoxFont font;
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    Lib::Text* text = m_World.Text("T", &canvas, font.get(), "Hub");
    m_World.Frame({&canvas});
    // Both checks fix the starting state: without them, the queued text and the dropped generator
    // result below could be left over from before the notice.
    ASSERT_FALSE(Queued(text));
    ASSERT_TRUE(text->get_cachedTextGenerator()->m_HasGenerated);
    EXPECT_EQ(Lib::FontUpdateTracker::TrackedCount(font.Wrapper()), 1u);

    OrvexEngine::Font::InvokeTextureRebuilt_Internal(font.Wrapper());
    // The glyphs' places in the texture may have changed, so the generated vertices can't be
    // reused even though the string and settings are the same.
    EXPECT_FALSE(text->get_cachedTextGenerator()->m_HasGenerated);
    EXPECT_TRUE(Queued(text));
    EXPECT_TRUE(text->m_VertsDirty);
    EXPECT_TRUE(text->m_MaterialDirty);
}

TEST_F(TextFontChangesTest, ARebuildInsideTheGraphicPassRebuildsTheTextAtOnce)
{
    BoxFont font;
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    Lib::Text* text = m_World.Text("T", &canvas, font.get(), "Hub");
    m_World.Frame({&canvas});
    const size_t drawn = TextWorld::VerticesOf(text).size();
    ASSERT_EQ(drawn, 16u);
    // Emptied behind the text's back: only a rebuild inside the pass fills it again this frame.
    GraphicWorld::RendererOf(GraphicWorld::GameObjectOf(text)).Clear();
    ASSERT_EQ(TextWorld::VerticesOf(text).size(), 0u);

    Managed::ClassOf<RebuildRaiser>();
    auto* raiser = m_World.Add<RebuildRaiser>(m_World.Object("Raiser"));
    raiser->m_Font = font.Wrapper();
    // The raiser is no Graphic and nothing queues it for a rebuild, so it is put in the queue by
    // hand, after its font is set.
    Lib::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(
        reinterpret_cast<Lib::ICanvasElement*>(raiser));
    s_Logged.clear();
    SetLogCallback(&RecordLog, false);
    m_World.Frame({&canvas});
    // Removed straight after the frame, so that later messages don't reach this test's list.
    SetLogCallback(nullptr, false);
    // Marking itself dirty there would have been refused with an error.
    EXPECT_TRUE(s_Logged.empty()) << s_Logged.front();
    EXPECT_EQ(TextWorld::VerticesOf(text).size(), drawn);
    // The text was rebuilt directly and not queued for another frame.
    EXPECT_FALSE(Queued(text));
}

TEST_F(TextFontChangesTest, ADestroyedTextLeavesItsFontsListAtTheNextRebuild)
{
    BoxFont font;
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    // A disabled text given a font is tracked, and its destruction runs no OnDisable.
    Lib::Text* text = m_World.Text("T", &canvas, nullptr, "Hub");
    // Disabled while it has no font, so the entry counted below can come only from set_font.
    text->set_enabled(false);
    text->set_font(font.Wrapper());
    ASSERT_EQ(Lib::FontUpdateTracker::TrackedCount(font.Wrapper()), 1u);
    DestroyObjectChecked(&m_World.NativeOf(text), false);
    ASSERT_TRUE(text->IsDestroyed());
    // Destruction alone leaves the entry in the list. The tracker drops it when the next notice
    // finds the text destroyed.
    EXPECT_EQ(Lib::FontUpdateTracker::TrackedCount(font.Wrapper()), 1u);
    OrvexEngine::Font::InvokeTextureRebuilt_Internal(font.Wrapper());
    EXPECT_EQ(Lib::FontUpdateTracker::TrackedCount(font.Wrapper()), 0u);
}

int s_RebuildsSeen = 0;
void CountRebuild(::Font&)
{
    ++s_RebuildsSeen;
}

TEST_F(TextFontChangesTest, TheTextsOwnLayoutIgnoresTheRebuildItCausesWhileOthersRebuildAtOnce)
{
    // The glyph source reads this size each time it draws a glyph. Boxes of 60 fit at most 4 x 4 =
    // 16 times in a 256 x 256 texture, and the filler alone has 31 different characters.
    GlyphBoxSize() = 60;
    BoxFont font;
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    Lib::Text* other = m_World.Text("Other", &canvas, font.get(), "B", 300.0f, 100.0f);
    m_World.Frame({&canvas});
    // Emptied so that vertices found here after the next frame prove that this text was rebuilt,
    // as nothing else marks it.
    GraphicWorld::RendererOf(GraphicWorld::GameObjectOf(other)).Clear();

    // More glyphs than the 256 x 256 texture holds: laying them out rebuilds the font's texture.
    ::GameObject& element = m_World.Element("Filler", &canvas, 4000.0f, 100.0f);
    auto* filler = m_World.Add<Lib::Text>(element, "Filler");
    // Sits on the filler's own element and records each time the filler's vertices are modified,
    // with their number.
    auto* probe = m_World.Add<VertexModifierProbe>(element, "Probe");
    (void)probe;
    // With an advance of 61 each, the 31 glyphs run to 1891 pixels, well inside the width of 4000,
    // so they stay on one line.
    filler->set_horizontalOverflow(OrvexEngine::HorizontalWrapMode::Overflow);
    filler->set_font(font.Wrapper());
    filler->set_text(Str("ACDEFGHIJKLMNOPQRSTUVWXYZabcdef"));
    s_RebuildsSeen = 0;
    SetFontRebuildObserverForTests(&CountRebuild);
    // Cleared last before the frame, so that the list holds the calls of this frame alone.
    GraphicCalls().clear();
    m_World.Frame({&canvas});
    SetFontRebuildObserverForTests(nullptr);
    // The size is shared by the whole test program. It and the observer are put back before the
    // first ASSERT, which would leave the function early on failure and skip any clean-up after
    // it.
    GlyphBoxSize() = 12;
    // Confirms that the texture really was rebuilt; otherwise the checks below would say nothing
    // about how the notice is handled. The 128 vertices expected next are 31 character quads and a
    // closing one, times 4.
    ASSERT_GE(s_RebuildsSeen, 1);
    // The filling text built its vertices once; the other text rebuilt inside the pass.
    EXPECT_EQ(GraphicCalls(), (std::vector<std::string>{"Probe.ModifyVertices:128"}));
    // "B" and the closing quad, back after the renderer was cleared.
    EXPECT_EQ(TextWorld::VerticesOf(other).size(), 8u);
    // The flag is raised just for the text's own layout. Left set, it would make the text ignore
    // later rebuilds of its font as well.
    EXPECT_FALSE(filler->m_DisableFontTextureRebuiltCallback);
}

TEST_F(TextFontChangesTest, ANewFontMovesTheTracking)
{
    BoxFont first;
    ::Font* second = MakeFixedMetricFont();
    ::GameObject& canvas = m_World.CanvasObject("Canvas");
    Lib::Text* text = m_World.Text("T", &canvas, first.get(), "Hub");
    m_World.Frame({&canvas});
    text->set_font(WrapperOf(second));
    EXPECT_EQ(Lib::FontUpdateTracker::TrackedCount(first.Wrapper()), 0u);
    EXPECT_EQ(Lib::FontUpdateTracker::TrackedCount(WrapperOf(second)), 1u);
    // The font change queued the text, so a frame has to empty the queue before the notices below
    // can be told apart.
    m_World.Frame({&canvas});
    // A notice from the former font must no longer reach the text, while the same notice from the
    // new font does.
    OrvexEngine::Font::InvokeTextureRebuilt_Internal(first.Wrapper());
    EXPECT_FALSE(Queued(text));
    OrvexEngine::Font::InvokeTextureRebuilt_Internal(WrapperOf(second));
    EXPECT_TRUE(Queued(text));
    // Disabling untracks; enabling tracks again, once.
    text->set_enabled(false);
    EXPECT_EQ(Lib::FontUpdateTracker::TrackedCount(WrapperOf(second)), 0u);
    text->set_enabled(true);
    // A second round of disabling and enabling, to show that entries don't pile up: the count ends
    // at 1 and not 2.
    text->set_enabled(false);
    text->set_enabled(true);
    EXPECT_EQ(Lib::FontUpdateTracker::TrackedCount(WrapperOf(second)), 1u);
    DestroySingleObject(second);
}
} // namespace
