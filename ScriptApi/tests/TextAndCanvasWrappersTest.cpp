// The text generator, glyph records, fonts' rebuild notices and the canvas wrappers against
// counting stand-ins of their natives: when a layout is reused, what reaches the layout native,
// the lazily copied results, and the canvas renderer's vertex limit.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"
#include "ScriptApi/tests/TextAndCanvasStandIns.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using OrvexEngine::Canvas;
using OrvexEngine::CanvasRenderer;
using OrvexEngine::CharacterInfo;
using OrvexEngine::Color;
using OrvexEngine::Font;
using OrvexEngine::FontStyle;
using OrvexEngine::FontTextureRebuildCallback;
using OrvexEngine::HorizontalWrapMode;
using OrvexEngine::Rect;
using OrvexEngine::TextAnchor;
using OrvexEngine::TextGenerationSettings;
using OrvexEngine::TextGenerator;
using OrvexEngine::UIVertex;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::VerticalWrapMode;
using OrvexEngine::WillRenderCanvases;
// Tests set the answers the fake natives give here, such as vertexCount or fontDynamic, and read
// back the call counts and last arguments they recorded.
TextAndCanvasStandIns::State& StandIns()
{
    return TextAndCanvasStandIns::g_State;
}

// The instance ID is kept beside the text so that a test can check which object a warning was
// logged against.
struct TextWrapperLine
{
    std::string message;
    int instanceID;
};
std::vector<TextWrapperLine>& TextWrapperLog()
{
    // Lives for the whole process, so SetUp empties it; otherwise lines from one test would be
    // counted in the next.
    static std::vector<TextWrapperLine> lines;
    return lines;
}
// The unused parameters are there to fit the hook's signature; only the text and the last argument
// are kept.
void RecordTextWrapperLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int,
                   int instanceID)
{
    TextWrapperLog().push_back({message, instanceID});
}
// Matches whole messages, and counts from the start of the test, so the expected numbers within
// one test are running totals.
int CountTextWrapperLines(const char* message)
{
    int count = 0;
    for (const TextWrapperLine& line : TextWrapperLog())
        count += line.message == message ? 1 : 0;
    return count;
}

// Both texts are compared whole with what was logged, so they must match the wrapper's messages
// character for character, spelling included.
constexpr const char* kTextTestSizeWarning = "Font size and style overrides are only supported for dynamic fonts.";
constexpr const char* kTextTestBestFitWarning = "BestFit is only suppoerted for dynamic fonts.";

// Kept in the data segment, which the collector scans, for the length of a test.
Font* g_TextTestFont = nullptr;
// A test that disposes of the generator itself must set this to null, since TearDown disposes of
// whatever is still here.
TextGenerator* g_TextTestGenerator = nullptr;

// A live font wrapper (its engine object is only a non-null address).
Font* MakeTextTestFont(int32_t instanceID)
{
    auto* font = static_cast<Font*>(Managed::ObjectNew(Managed::ClassOf<Font>()));
    // One address serves every font made here, so two wrappers differ only in their instance ID.
    // The settings comparison relies on this: two wrappers with 4101 count as one font, and 4199
    // as another.
    static int native = 0;
    font->m_CachedPtr = &native;
    font->m_InstanceID = instanceID;
    return font;
}

// The baseline that tests change one field at a time. Its size of 14 is itself an override, so a
// non-dynamic font warns about it even though the style is Normal.
TextGenerationSettings TextTestSettings(Font* font)
{
    TextGenerationSettings s{};
    s.font = font;
    s.color = Color(0.5f, 1.0f, 1.0f, 1.0f);
    s.fontSize = 14;
    s.lineSpacing = 1.0f;
    s.richText = true;
    s.fontStyle = FontStyle::Normal;
    s.textAnchor = TextAnchor::UpperLeft;
    s.resizeTextMinSize = 10;
    s.resizeTextMaxSize = 40;
    s.verticalOverflow = VerticalWrapMode::Truncate;
    // Wrap and Truncate reach the layout native as 0 and the overflow modes as 1, which is how the
    // preferred size test tells them apart.
    s.horizontalOverflow = HorizontalWrapMode::Wrap;
    s.generationExtents = Vector2(200.0f, 50.0f);
    s.pivot = Vector2(0.5f, 0.5f);
    return s;
}

class TextAndCanvasWrappersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Class registration runs once per process through this static's initialiser; everything
        // below it is repeated for each test.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
        RegisterDebugInternalCalls();
        // Must come before TextGenerator::New below, whose constructor already calls the init
        // native. Tests expect absolute counts, such as one init, so the recorded state has to
        // start fresh each time.
        TextAndCanvasStandIns::Install();
        TextWrapperLog().clear();
        SetLogMessageHook(&RecordTextWrapperLog);
        SetPrintConsoleHook(&QuietConsole);
        g_TextTestFont = MakeTextTestFont(4101);
        g_TextTestGenerator = TextGenerator::New();
    }
    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        SetLogMessageHook(nullptr);
        if (g_TextTestGenerator != nullptr)
            g_TextTestGenerator->Dispose();
        g_TextTestGenerator = nullptr;
        g_TextTestFont = nullptr;
        // The events are static and would carry their subscribers into the next test, so both are
        // cleared.
        Font::textureRebuilt = nullptr;
        Canvas::willRenderCanvases = nullptr;
        TextAndCanvasStandIns::Uninstall();
    }
    // Makes the managed string from the literal at each call, so a reused layout shows that the
    // cache compares the characters.
    static Managed::StringObject* Text(const char* text) { return Managed::StringNew(text); }
};

// The generator was built in SetUp, so the single init counted here is that one.
TEST_F(TextAndCanvasWrappersTest, TheConstructorMakesTheNativeAndSizesTheLists)
{
    EXPECT_EQ(1, StandIns().inits);
    EXPECT_NE(nullptr, g_TextTestGenerator->m_Ptr);
    // The length of the backing array is checked, that is the reserved capacity and not the number
    // of items. Room for 50 characters and one more gives 51 character records and, at four
    // vertices each, 204 vertices.
    EXPECT_EQ((50 + 1) * 4, g_TextTestGenerator->m_Verts->m_Items->m_Length);
    EXPECT_EQ(50 + 1, g_TextTestGenerator->m_Characters->m_Items->m_Length);
    EXPECT_EQ(20, g_TextTestGenerator->m_Lines->m_Items->m_Length);
    g_TextTestGenerator->Dispose();
    EXPECT_EQ(nullptr, g_TextTestGenerator->m_Ptr);
    // Keeps TearDown from disposing of it a second time.
    g_TextTestGenerator = nullptr;
}

TEST_F(TextAndCanvasWrappersTest, EqualStringAndSettingsLayOutOnce)
{
    const TextGenerationSettings settings = TextTestSettings(g_TextTestFont);
    EXPECT_TRUE(g_TextTestGenerator->Populate(Text("Score"), settings));
    EXPECT_TRUE(g_TextTestGenerator->Populate(Text("Score"), settings));
    // The second call still answers true, because the result of the layout is remembered together
    // with its text and settings.
    EXPECT_EQ(1, StandIns().layouts);

    // generateOutOfBounds takes no part in the comparison.
    TextGenerationSettings outOfBounds = settings;
    outOfBounds.generateOutOfBounds = true;
    EXPECT_TRUE(g_TextTestGenerator->Populate(Text("Score"), outOfBounds));
    EXPECT_EQ(1, StandIns().layouts);
    EXPECT_FALSE(StandIns().generateOutOfBounds) << "the cached layout is the first one";

    g_TextTestGenerator->Populate(Text("Score!"), settings);
    EXPECT_EQ(2, StandIns().layouts);
    // Invalidate drops the remembered layout, so the same text and settings that would have been
    // reused are laid out a third time.
    g_TextTestGenerator->Invalidate();
    g_TextTestGenerator->Populate(Text("Score!"), settings);
    EXPECT_EQ(3, StandIns().layouts);
}

TEST_F(TextAndCanvasWrappersTest, ColoursCompareByTheirBytes)
{
    struct Case
    {
        float red;
        int layouts; // after populating with 0.5, then with red
    };
    // 0.5 and 0.499 are byte 127; 0.497 is 126.
    const Case kCases[] = {{0.5f, 1}, {0.499f, 1}, {0.497f, 2}, {0.6f, 2}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.red);
        // The counter is shared by all cases, so it restarts here. The new generator has nothing
        // cached, which makes the first Populate always count as one.
        StandIns().layouts = 0;
        TextGenerator* generator = TextGenerator::New();
        TextGenerationSettings settings = TextTestSettings(g_TextTestFont);
        generator->Populate(Text("Go"), settings);
        settings.color.r = c.red;
        generator->Populate(Text("Go"), settings);
        EXPECT_EQ(c.layouts, StandIns().layouts);
        generator->Dispose();
    }
}

// Each case changes one field of the same baseline, so a wrong answer points at the comparison of
// that field.
TEST_F(TextAndCanvasWrappersTest, SettingsCompareFloatsApproximatelyAndTheRestExactly)
{
    struct Case
    {
        const char* change;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(TextGenerationSettings&);
        bool equal;
    };
    // 1.0000001f and 0.50000003f each land one representable float above the baseline value, which
    // the approximate comparison must ignore; 1.01 and 201 are real changes. Fonts are matched by
    // instance ID, so a second wrapper with 4101 is equal.
    const Case kCases[] = {
        {"line spacing within a float step", [](TextGenerationSettings& s) { s.lineSpacing = 1.0000001f; }, true},
        {"line spacing 1.01", [](TextGenerationSettings& s) { s.lineSpacing = 1.01f; }, false},
        {"pivot within a float step", [](TextGenerationSettings& s) { s.pivot.x = 0.50000003f; }, true},
        {"extents 201", [](TextGenerationSettings& s) { s.generationExtents.x = 201.0f; }, false},
        {"font size", [](TextGenerationSettings& s) { s.fontSize = 15; }, false},
        {"rich text", [](TextGenerationSettings& s) { s.richText = false; }, false},
        {"anchor", [](TextGenerationSettings& s) { s.textAnchor = TextAnchor::MiddleCenter; }, false},
        {"best fit size", [](TextGenerationSettings& s) { s.resizeTextMaxSize = 41; }, false},
        {"another font", [](TextGenerationSettings& s) { s.font = MakeTextTestFont(4199); }, false},
        {"the same font's other wrapper", [](TextGenerationSettings& s) { s.font = MakeTextTestFont(4101); }, true},
        {"out of bounds", [](TextGenerationSettings& s) { s.generateOutOfBounds = true; }, true},
    };
    const TextGenerationSettings base = TextTestSettings(g_TextTestFont);
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.change);
        TextGenerationSettings changed = base;
        c.apply(changed);
        EXPECT_EQ(c.equal, base.Equals(changed));
        // Asked both ways round, since the answer must not depend on which side holds the changed
        // value.
        EXPECT_EQ(c.equal, changed.Equals(base));
    }
}

TEST_F(TextAndCanvasWrappersTest, PreferredSizesLayOutWithoutWrappingThroughTheCache)
{
    StandIns().rectExtents = Rectf(0.0f, 0.0f, 123.0f, 45.0f);
    const TextGenerationSettings settings = TextTestSettings(g_TextTestFont);
    EXPECT_FLOAT_EQ(123.0f, g_TextTestGenerator->GetPreferredWidth(Text("Coins"), settings));
    // The width is measured with both overflow modes replaced, although the caller asked for Wrap
    // and Truncate, and with bounds updating switched on.
    EXPECT_EQ(1, StandIns().horizontalOverflow);
    EXPECT_EQ(1, StandIns().verticalOverflow);
    EXPECT_TRUE(StandIns().updateBounds);
    EXPECT_FLOAT_EQ(123.0f, g_TextTestGenerator->GetPreferredWidth(Text("Coins"), settings));
    // The replaced settings come out the same on the second call, so the measurement itself is
    // served from the cache.
    EXPECT_EQ(1, StandIns().layouts);

    // The caller's own settings wrap: a second layout.
    g_TextTestGenerator->Populate(Text("Coins"), settings);
    EXPECT_EQ(2, StandIns().layouts);
    EXPECT_EQ(0, StandIns().horizontalOverflow);
    EXPECT_FALSE(StandIns().updateBounds);

    // The height keeps horizontal wrapping.
    EXPECT_FLOAT_EQ(45.0f, g_TextTestGenerator->GetPreferredHeight(Text("Coins"), settings));
    // The layout just made had the same horizontal mode but Truncate vertically, so measuring the
    // height cannot reuse it.
    EXPECT_EQ(3, StandIns().layouts);
    EXPECT_EQ(0, StandIns().horizontalOverflow);
    EXPECT_EQ(1, StandIns().verticalOverflow);
}

// One quad of the vertices is not counted as a character: 20 vertices are five quads but four
// characters. Fewer than one quad gives 0 and not a negative number, and the result is capped by
// the string, so 44 vertices give 10 for ten characters, 3 for "abc" and 0 for an empty text.
TEST_F(TextAndCanvasWrappersTest, VisibleCharactersCountWholeQuadsUpToTheLength)
{
    struct Case
    {
        const char* text;
        int32_t vertices;
        int32_t visible;
    };
    const Case kCases[] = {
        {"", 44, 0}, {"0123456789", 44, 10}, {"0123456789", 20, 4}, {"0123456789", 2, 0}, {"abc", 44, 3},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.vertices);
        // The three cases in the middle share text and settings, so the last two reuse the first
        // one's layout. Their counts still differ, because the vertex count is read from the
        // native when the getter is called.
        StandIns().vertexCount = c.vertices;
        g_TextTestGenerator->Populate(Text(c.text), TextTestSettings(g_TextTestFont));
        EXPECT_EQ(c.visible, g_TextTestGenerator->get_characterCountVisible());
    }
}

TEST_F(TextAndCanvasWrappersTest, NonDynamicFontsLoseSizeStyleAndBestFitOncePerLayout)
{
    StandIns().fontDynamic = false;
    TextGenerationSettings settings = TextTestSettings(g_TextTestFont);
    settings.fontStyle = FontStyle::Bold;
    g_TextTestGenerator->Populate(Text("Hub"), settings);
    g_TextTestGenerator->Populate(Text("Hub"), settings);
    // Size and style are both overridden here, yet they share one warning, and the second Populate
    // is served from the cache without repeating it.
    EXPECT_EQ(1, CountTextWrapperLines(kTextTestSizeWarning));
    EXPECT_EQ(0, StandIns().fontSize);
    EXPECT_EQ(0, StandIns().fontStyle);

    // The cache compares the settings as given, so a new string warns again.
    g_TextTestGenerator->Populate(Text("Hub 2"), settings);
    EXPECT_EQ(2, CountTextWrapperLines(kTextTestSizeWarning));

    // Size 0 with the Normal style leaves nothing to override, so the size warning stays at two
    // and only best fit is reported.
    settings.fontSize = 0;
    settings.fontStyle = FontStyle::Normal;
    settings.resizeTextForBestFit = true;
    g_TextTestGenerator->Populate(Text("Hub"), settings);
    EXPECT_EQ(2, CountTextWrapperLines(kTextTestSizeWarning));
    EXPECT_EQ(1, CountTextWrapperLines(kTextTestBestFitWarning));
    EXPECT_FALSE(StandIns().bestFit);

    // A dynamic font keeps them; a null font is treated as a non-dynamic one.
    StandIns().fontDynamic = true;
    // The text is the same as in the call before, but the settings differ, so the native is called
    // and receives the size of 14 unchanged.
    g_TextTestGenerator->Populate(Text("Hub"), TextTestSettings(g_TextTestFont));
    EXPECT_EQ(14, StandIns().fontSize);
    g_TextTestGenerator->Populate(Text("Hub"), TextTestSettings(nullptr));
    // The null font gets its warning from the baseline's size of 14 alone.
    EXPECT_EQ(3, CountTextWrapperLines(kTextTestSizeWarning));
    EXPECT_EQ(0, StandIns().fontSize);
}

TEST_F(TextAndCanvasWrappersTest, ResultListsAreCopiedOncePerLayout)
{
    g_TextTestGenerator->Populate(Text("Run"), TextTestSettings(g_TextTestFont));
    Managed::List<UIVertex>* verts = g_TextTestGenerator->get_verts();
    // The getter hands out the generator's own list and not a new one for each call.
    EXPECT_EQ(verts, g_TextTestGenerator->get_verts());
    g_TextTestGenerator->get_characters();
    g_TextTestGenerator->get_lines();
    g_TextTestGenerator->get_lines();
    // The counter covers the copies of all three kinds: one each for vertices, characters and
    // lines, with the repeated getter calls adding none.
    EXPECT_EQ(3, StandIns().vertexCopies);
    g_TextTestGenerator->Populate(Text("Run"), TextTestSettings(g_TextTestFont));
    g_TextTestGenerator->get_verts();
    EXPECT_EQ(3, StandIns().vertexCopies) << "the cached layout's lists stay";
    g_TextTestGenerator->Populate(Text("Jump"), TextTestSettings(g_TextTestFont));
    // After a new layout the same list object is filled again, so a caller that kept the pointer
    // from before sees the new text's vertices.
    EXPECT_EQ(verts, g_TextTestGenerator->get_verts());
    EXPECT_EQ(4, StandIns().vertexCopies);
}

TEST_F(TextAndCanvasWrappersTest, GlyphMetricsTruncateAndFlippedGlyphsSwapTheirCorners)
{
    CharacterInfo info{};
    // The height is negative, so the glyph height is its negation, 12. The top is ascent plus y, 9
    // - 3 = 6, and the bottom adds the height, 6 - 12 = -6. Horizontally the glyph runs from 2 to
    // 2 + 10 = 12.
    info.vert = Rect(2.0f, -3.0f, 10.0f, -12.0f);
    info.ascent = 9;
    info.width = 11.75f;
    EXPECT_EQ(2, info.get_minX());
    EXPECT_EQ(2, info.get_bearing());
    EXPECT_EQ(12, info.get_maxX());
    EXPECT_EQ(10, info.get_glyphWidth());
    EXPECT_EQ(12, info.get_glyphHeight());
    EXPECT_EQ(6, info.get_maxY());
    EXPECT_EQ(-6, info.get_minY());
    // 11.75 is cut to 11 and not rounded to 12.
    EXPECT_EQ(11, info.get_advance());

    info.uv = Rect(0.25f, 0.5f, 0.125f, 0.0625f);
    EXPECT_EQ(info.get_uvBottomRightUnFlipped(), info.get_uvBottomRight());
    // A flipped glyph exchanges only its top left and bottom right corners; the other two stay
    // where they were.
    info.flipped = true;
    EXPECT_EQ(info.get_uvTopLeftUnFlipped(), info.get_uvBottomRight());
    EXPECT_EQ(info.get_uvBottomRightUnFlipped(), info.get_uvTopLeft());
    EXPECT_EQ(info.get_uvBottomLeftUnFlipped(), info.get_uvBottomLeft());
    EXPECT_EQ(info.get_uvTopRightUnFlipped(), info.get_uvTopRight());
    // The far corner is the origin plus the size: 0.25 + 0.125 and 0.5 + 0.0625.
    EXPECT_EQ(Vector2(0.375f, 0.5625f), info.get_uvTopRight());
}

TEST_F(TextAndCanvasWrappersTest, UIVerticesAreThePackedRecordTheNativesRead)
{
    Managed::ClassRecord* vertex = Managed::ClassOf<UIVertex>();
    // The fields fill the record without padding: two vectors of 12 bytes, a colour of 4, two
    // texture coordinates of 8 and a tangent of 16 make 60. A field added, widened or moved would
    // shift what the natives read.
    EXPECT_EQ(60, vertex->m_ValueSize);
    const std::pair<const char*, int32_t> kOffsets[] = {{"position", 0}, {"normal", 12}, {"color", 24},
                                                        {"uv0", 28},     {"uv1", 36},    {"tangent", 44}};
    for (const auto& [name, offset] : kOffsets)
    {
        Managed::FieldRecord* field = ClassGetFieldByName(vertex, name);
        ASSERT_NE(nullptr, field) << name;
        // Field offsets are counted from the start of a boxed object, so the header size is added
        // to the offset within the value.
        EXPECT_EQ(static_cast<int32_t>(Managed::kObjectHeaderSize) + offset, field->m_Offset) << name;
    }
    const UIVertex simple = UIVertex::simpleVert;
    EXPECT_EQ(Vector3(0.0f, 0.0f, -1.0f), simple.normal);
    EXPECT_EQ(255, simple.color.r);
    EXPECT_EQ(255, simple.color.a);
    EXPECT_EQ(-1.0f, simple.tangent.w);
}

// Subscribers of the fonts' and canvases' events.
std::vector<std::pair<std::string, Managed::ObjectHeader*>>& TextEventCalls()
{
    // The second item is the font a subscriber was given, or null for callbacks without an
    // argument. SetUp does not empty this list, so each test that uses it clears it first.
    static std::vector<std::pair<std::string, Managed::ObjectHeader*>> calls;
    return calls;
}
// Static methods of a registered class, so that events can call them as they would call script
// code; delegates made for them take a null target.
struct TextEventProbe : Managed::ObjectHeader
{
    static void Rebuilt(Font* font) { TextEventCalls().push_back({"Rebuilt", font}); }
    static void OwnCallback() { TextEventCalls().push_back({"Own", nullptr}); }
    static void WillRender() { TextEventCalls().push_back({"WillRender", nullptr}); }
    static void WillRenderToo() { TextEventCalls().push_back({"WillRenderToo", nullptr}); }
    static void RegisterManagedClass()
    {
        // TextEventProbeMethod looks methods up by these names, so a new subscriber has to be
        // added here as well.
        Managed::ClassBuilder<TextEventProbe>("TextEventProbe.dll", "", "TextEventProbe")
            .Method<&TextEventProbe::Rebuilt>("Rebuilt")
            .Method<&TextEventProbe::OwnCallback>("OwnCallback")
            .Method<&TextEventProbe::WillRender>("WillRender")
            .Method<&TextEventProbe::WillRenderToo>("WillRenderToo")
            .Done();
    }
};
// The parameter count is part of the lookup: 1 for Rebuilt, 0 for the others.
const Managed::MethodRecord* TextEventProbeMethod(const char* name, int parameters)
{
    return ScriptingClassFindMethod(Managed::ClassOf<TextEventProbe>(), name, parameters);
}

TEST_F(TextAndCanvasWrappersTest, ARebuiltFontNotifiesSubscribersThenItsOwnCallback)
{
    TextEventCalls().clear();
    Font::add_textureRebuilt(OrvexEngine::Events::NewOrvexAction(1, nullptr, TextEventProbeMethod("Rebuilt", 1)));
    g_TextTestFont->m_FontTextureRebuildCallback = FontTextureRebuildCallback::New(nullptr, TextEventProbeMethod("OwnCallback", 0));

    // As the engine invokes it, by name.
    Managed::MethodRecord* invoke =
        ScriptingClassFindMethod(Managed::ClassOf<Font>(), "InvokeTextureRebuilt_Internal", 1);
    // Checked first because a renamed or unregistered method would otherwise be invoked through a
    // null record.
    ASSERT_NE(nullptr, invoke);
    void* args[1] = {g_TextTestFont};
    Managed::ExceptionObject* exception = nullptr;
    // A raise inside the invoked method comes back through the last argument, which is why it is
    // checked for null afterwards.
    Managed::Invoke(invoke, nullptr, args, &exception);
    EXPECT_EQ(nullptr, exception);

    // A null font raises after the subscribers heard of it.
    const Raised raised = CatchRaise([] { Font::InvokeTextureRebuilt_Internal(nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
    // The last entry comes from the null call: the subscribers are run first, and the raise comes
    // when the font's own callback is needed, so no second "Own" follows.
    const std::vector<std::pair<std::string, Managed::ObjectHeader*>> expected = {
        {"Rebuilt", g_TextTestFont}, {"Own", nullptr}, {"Rebuilt", nullptr}};
    EXPECT_EQ(expected, TextEventCalls());
}

TEST_F(TextAndCanvasWrappersTest, WillRenderCanvasesRunsItsSubscribersInOrder)
{
    TextEventCalls().clear();
    // With no subscribers the event is null, and forcing an update must do nothing and not raise.
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(TextEventCalls().empty());
    // Kept in a variable because the same delegate is needed again to unsubscribe it.
    WillRenderCanvases* first = WillRenderCanvases::New(nullptr, TextEventProbeMethod("WillRender", 0));
    Canvas::add_willRenderCanvases(first);
    Canvas::add_willRenderCanvases(WillRenderCanvases::New(nullptr, TextEventProbeMethod("WillRenderToo", 0)));
    Managed::MethodRecord* send = ScriptingClassFindMethod(Managed::ClassOf<Canvas>(), "SendWillRenderCanvases", 0);
    ASSERT_NE(nullptr, send);
    Managed::ExceptionObject* exception = nullptr;
    Managed::Invoke(send, nullptr, nullptr, &exception);
    Canvas::remove_willRenderCanvases(first);
    Canvas::ForceUpdateCanvases();
    // The first two come from SendWillRenderCanvases. The third comes from ForceUpdateCanvases,
    // which runs the same event after the first subscriber has been removed.
    const std::vector<std::pair<std::string, Managed::ObjectHeader*>> expected = {
        {"WillRender", nullptr}, {"WillRenderToo", nullptr}, {"WillRenderToo", nullptr}};
    EXPECT_EQ(expected, TextEventCalls());
}

// A canvas renderer wrapper whose engine object is only a non-null address.
CanvasRenderer* g_TextTestRenderer = nullptr;

TEST_F(TextAndCanvasWrappersTest, ACanvasRendererTakesAtMost65535Vertices)
{
    g_TextTestRenderer = static_cast<CanvasRenderer*>(Managed::ObjectNew(Managed::ClassOf<CanvasRenderer>()));
    static int native = 0;
    g_TextTestRenderer->m_CachedPtr = &native;
    g_TextTestRenderer->m_InstanceID = 4102;
    const std::string warning = "Number of vertices set exceeds 65535, rendering of this element will be skipped";

    struct Case
    {
        int32_t count;
        int32_t passed;
        int warnings;
    };
    // The limit is inclusive: 65535 passes whole, while one more passes nothing at all and is not
    // cut down to the limit.
    const Case kCases[] = {{65535, 65535, 0}, {65536, 0, 1}, {70000, 0, 1}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.count);
        TextWrapperLog().clear();
        auto* list = static_cast<Managed::List<UIVertex>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<UIVertex>>(), c.count));
        // The size is set by hand, so the list claims the full count without any vertex being
        // added to it.
        list->m_Size = c.count;
        g_TextTestRenderer->SetVertices(list);
        EXPECT_EQ(c.passed, StandIns().listCountPassed);
        EXPECT_EQ(c.passed, list->m_Size) << "an oversized list is emptied";
        ASSERT_EQ(static_cast<size_t>(c.warnings), TextWrapperLog().size());
        if (c.warnings > 0)
        {
            EXPECT_EQ(warning, TextWrapperLog()[0].message);
            EXPECT_EQ(4102, TextWrapperLog()[0].instanceID);
        }

        TextWrapperLog().clear();
        // The check uses the size argument and not the array's own length, so four elements are
        // enough to exercise every count.
        auto* array = static_cast<Managed::Array<UIVertex>*>(Managed::ArrayNew(Managed::ClassOf<UIVertex>(), 4));
        (*array)[0] = UIVertex::simpleVert;
        g_TextTestRenderer->SetVertices(array, c.count);
        EXPECT_EQ(c.passed, StandIns().arraySizePassed);
        // Even when the count is refused the native is still called with the array, only with a
        // size of 0.
        EXPECT_EQ(array, StandIns().arrayPassed);
        EXPECT_EQ(4, array->m_Length);
        EXPECT_EQ(Vector3(0.0f, 0.0f, -1.0f), (*array)[0].normal) << "the array is left as it is";
        EXPECT_EQ(static_cast<size_t>(c.warnings), TextWrapperLog().size());
    }

    // A count that no earlier call in this test could have left behind, so finding it unchanged
    // shows the native was not reached.
    StandIns().listCountPassed = -1;
    const Raised raised = CatchRaise([] { g_TextTestRenderer->SetVertices(static_cast<Managed::List<UIVertex>*>(nullptr)); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ(-1, StandIns().listCountPassed) << "nothing reaches the native";
    g_TextTestRenderer = nullptr;
}
} // namespace
