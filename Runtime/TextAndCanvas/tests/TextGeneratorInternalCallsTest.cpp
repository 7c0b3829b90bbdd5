// The scripts' text generator through its internal calls, resolved from the table by name and
// signature: best fit, boxes shorter than a line, overflow with updated bounds, anchors that do not
// fit, the result lists and arrays, the errors, and the font calls.

#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/TextAndCanvas/NativeTextGenerator.h"
#include "Runtime/TextAndCanvas/tests/TextLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Drives the text generator the way scripts do: internal calls are looked up by name and run on
// managed objects made here. The small Script types give those objects and the result elements a
// managed class and a memory layout. The fixture creates one generator and one font wrapper for
// each test, Run fills the long argument list from a Populate, and the results are read through
// getters, lists, arrays or the native generator itself. Init has to come before the other calls
// and Dispose_cpp ends the generator's life. A layout observer records the pixel size and scale of
// the layouts, which makes the best-fit search visible.
struct ScriptTextGenerator : Managed::ObjectHeader
{
    // Holds the native generator once Init has run; Native() casts it back. An object without Init
    // makes the getters raise "GetRef".
    void* m_Ptr;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ScriptTextGenerator>("Tests.dll", "Tests", "TextGenerator").Done();
    }
};
// No script constructor runs in these tests, so whoever creates a wrapper must set its m_CachedPtr
// to the native font by hand.
struct ScriptFont : Managed::WrapperObject
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ScriptFont>("Tests.dll", "Tests", "Font").Done();
    }
};
// One vertex as 15 floats, 60 bytes. The list test relies on the order: f[5] is the z of the
// normal, -1 in a default vertex.
struct ScriptVertex
{
    float f[15];
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ScriptVertex>("Tests.dll", "Tests", "UIVertex").Done();
    }
};
struct ScriptCharInfo
{
    float f[3];
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ScriptCharInfo>("Tests.dll", "Tests", "UICharInfo").Done();
    }
};
// Two ints, 8 bytes; i[0] is the index of the line's first character.
struct ScriptLineInfo
{
    int32_t i[2];
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ScriptLineInfo>("Tests.dll", "Tests", "UILineInfo").Done();
    }
};

using PopulateCall = bool(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr, ColorRGBAf*, int, float,
                          int, bool, bool, int, int, int, int, bool, int, float, float, float, float, bool);
using SelfCall = void(ScriptingObjectPtr);
using IntCall = int(ScriptingObjectPtr);
using RectCall = Rectf(ScriptingObjectPtr);
using ListCall = void(ScriptingObjectPtr, ScriptingObjectPtr);
using ArrayCall = ScriptingArrayPtr(ScriptingObjectPtr);

// Stays false with empty strings when the call raised nothing.
struct Raised
{
    bool raised = false;
    std::string className, message;
};
// Runs f and turns a managed exception into plain strings, so a test can compare class name and
// message. Other C++ exceptions are not caught and pass through to the test framework.
template <typename F> Raised CatchRaise(F&& f)
{
    try
    {
        f();
    }
    catch (const Managed::ManagedException& e)
    {
        Raised r;
        r.raised = true;
        Managed::ObjectHeader* exception = reinterpret_cast<Managed::ObjectHeader*>(e.Get());
        r.className = Managed::ObjectGetClass(exception)->m_Name;
        ScriptingExceptionGetMessage(r.message, e.Get());
        return r;
    }
    return {};
}

// Kept outside the fixture because the observer is a plain function without a context argument;
// SetUp empties it so that a test counts just its own layouts.
std::vector<std::pair<int, float>> s_Layouts;
void RecordLayout(int pixelSize, float scale)
{
    s_Layouts.emplace_back(pixelSize, scale);
}

// Arguments of one Run, with defaults for a box of 100 x 100 that easily holds the text. Anchor 0
// is upper left and 8 lower right; an overflow of 1 lets the text leave the box. The pivot 0, 1
// puts the box's upper left corner at the origin, so y runs from 0 down to -100.
struct Populate
{
    std::string text = "a";
    int fontSize = 0;
    bool bestFit = false;
    int minSize = 0, maxSize = 0;
    int verticalOverflow = 0, horizontalOverflow = 0;
    bool updateBounds = false;
    int anchor = 0;
    Vector2f extents{100.0f, 100.0f};
    Vector2f pivot{0.0f, 1.0f};
};

class TextGeneratorInternalCallsTest : public ::testing::Test
{
protected:
    // Runs once for the suite; the managed runtime has to be ready before the calls are registered
    // and before SetUp creates objects.
    static void SetUpTestSuite()
    {
        Managed::RuntimeEnsureReady();
        RegisterTextGeneratorInternalCalls();
    }
    void SetUp() override
    {
        ASSERT_NE(m_Font.get(), nullptr) << m_Font.error();
        // The result arrays are made of these classes, so they must be set before a test asks for
        // an array.
        SetTextGeneratorResultClassesForTests(Managed::ClassOf<ScriptVertex>(),
                                              Managed::ClassOf<ScriptCharInfo>(),
                                              Managed::ClassOf<ScriptLineInfo>());
        m_Self = Managed::ObjectNew(Managed::ClassOf<ScriptTextGenerator>());
        // The handle keeps the object alive for the whole test, as a pointer in the fixture does
        // not count as a managed reference. TearDown frees it after Dispose_cpp has used the
        // object.
        m_Handle = ScriptingGCHandleNew(m_Self);
        Call<SelfCall>("Init")(m_Self);
        m_FontWrapper = static_cast<ScriptFont*>(Managed::ObjectNew(Managed::ClassOf<ScriptFont>()));
        m_FontWrapper->m_CachedPtr = m_Font.get();
        m_FontWrapper->m_InstanceID = m_Font->GetInstanceID();
        m_FontHandle = ScriptingGCHandleNew(m_FontWrapper);
        s_Layouts.clear();
        SetTextGeneratorLayoutObserverForTests(&RecordLayout);
    }
    void TearDown() override
    {
        // Removed first, so nothing is recorded after the test has ended.
        SetTextGeneratorLayoutObserverForTests(nullptr);
        Call<SelfCall>("Dispose_cpp")(m_Self);
        ScriptingGCHandleFree(m_Handle);
        ScriptingGCHandleFree(m_FontHandle);
        SetTextGeneratorResultClassesForTests(nullptr, nullptr, nullptr);
    }
    // A bare method name is taken as one of the text generator's; a name with "::" already has its
    // class and gets just the namespace, as "Font::get_dynamic" does. Signature must match the
    // registered function exactly, because the result is called through a pointer of that type.
    template <typename Signature> static Signature* Call(const char* method)
    {
        const std::string name = std::string(method).find("::") != std::string::npos
                                     ? std::string("OrvexEngine.") + method
                                     : std::string("OrvexEngine.TextGenerator::") + method;
        return ResolveInternalCall<Signature>(name.c_str());
    }
    // A null font means the fixture's own wrapper, so Run cannot test a missing font; the Errors
    // test makes that call itself.
    bool Run(const Populate& p, ScriptingObjectPtr font = nullptr)
    {
        // Alpha lies above 1 and green halfway on purpose: AnchorsPlaceTheTextAndFlipIt checks how
        // they become bytes.
        ColorRGBAf color(1.0f, 0.5f, 0.0f, 2.0f);
        return Call<PopulateCall>("INTERNAL_CALL_Populate_Internal_cpp")(
            m_Self, Managed::StringNew(p.text.c_str()), font != nullptr ? font : m_FontWrapper, &color,
            p.fontSize, 1.0f, 0, true, p.bestFit, p.minSize, p.maxSize, p.verticalOverflow,
            p.horizontalOverflow, p.updateBounds, p.anchor, p.extents.x, p.extents.y, p.pivot.x, p.pivot.y,
            false);
    }
    // Usable between Init and Dispose_cpp. It shows what the getters hide, such as vertices kept
    // after a failed call.
    NativeTextGenerator& Native()
    {
        return *static_cast<NativeTextGenerator*>(static_cast<ScriptTextGenerator*>(m_Self)->m_Ptr);
    }
    int Count(const char* getter) { return Call<IntCall>(getter)(m_Self); }

    TextLayoutTest::FixedMetricFont m_Font{"\"m_FontSize\": 16"};
    ScriptingObjectPtr m_Self = nullptr;
    ScriptFont* m_FontWrapper = nullptr;
    ScriptingGCHandle m_Handle = 0, m_FontHandle = 0;
};

TEST_F(TextGeneratorInternalCallsTest, BestFitSearchesTheSizes)
{
    FontTest::LogRecorder quiet; // a static font warns of sizes
    Populate p;
    p.bestFit = true;
    p.fontSize = 10;
    p.minSize = p.maxSize = 10;
    EXPECT_TRUE(Run(p));
    // Even a range of one size takes two layouts, the trial at 10 and the final one.
    ASSERT_EQ(s_Layouts.size(), 2u);
    EXPECT_EQ(s_Layouts[0].first, 10);
    EXPECT_EQ(s_Layouts[1].first, 10);

    // Nothing fits a box lower than a line: every trial fails and the last layout is the start size.
    s_Layouts.clear();
    p.fontSize = 40;
    p.maxSize = 40;
    p.extents.y = 5.0f;
    Run(p);
    std::vector<int> sizes;
    for (const auto& layout : s_Layouts)
        sizes.push_back(layout.first);
    // The search starts at 40 and halves the range down to 10 after each failure: (10 + 40) / 2 =
    // 25, then 17, 13 and 11 with fractions dropped. The next middle would be 10, the lower end,
    // so it stops there and lays out once more at 40.
    EXPECT_EQ(sizes, (std::vector<int>{40, 25, 17, 13, 11, 40}));
    EXPECT_EQ(Count("get_fontSizeUsedForBestFit"), 40);
}

TEST_F(TextGeneratorInternalCallsTest, BestFitWithEverySizeZeroKeepsScaleOne)
{
    // This font has no size set, and the requested, smallest and largest sizes in Populate are 0
    // too, so a scale made by dividing sizes would be 0 / 0.
    TextLayoutTest::FixedMetricFont sizeless;
    ScriptFont* wrapper = static_cast<ScriptFont*>(Managed::ObjectNew(Managed::ClassOf<ScriptFont>()));
    wrapper->m_CachedPtr = sizeless.get();
    Populate p;
    p.bestFit = true;
    EXPECT_TRUE(Run(p, wrapper));
    ASSERT_EQ(s_Layouts.size(), 2u);
    for (const auto& layout : s_Layouts)
        EXPECT_EQ(layout.second, 1.0f); // not 0 / 0
    // Four vertices for the letter and four for the end of the text.
    EXPECT_EQ(Count("get_vertexCount"), 8);
}

TEST_F(TextGeneratorInternalCallsTest, ABoxLowerThanALineLaysNothingOut)
{
    Populate p;
    p.text = "abc";
    p.extents.y = 5.0f;
    EXPECT_TRUE(Run(p)); // valid, with nothing laid out
    EXPECT_EQ(Count("get_vertexCount"), 0);
    // Characters are still counted, three letters and the end of the text, although no vertices
    // were made for them.
    EXPECT_EQ(Count("get_characterCount"), 4);
    EXPECT_EQ(s_Layouts.size(), 1u);
}

TEST_F(TextGeneratorInternalCallsTest, OverflowWithUpdatedBoundsTakesTheTextSize)
{
    Populate p;
    p.text = "a\nbc";
    p.extents = Vector2f(5.0f, 5.0f);
    p.verticalOverflow = 1;
    p.horizontalOverflow = 1;
    p.updateBounds = true;
    Run(p);
    // The longer line "bc" is 2 x 10 = 20 wide, and two lines of 20 make 40. Without updated
    // bounds the box stays at 5 x 5.
    EXPECT_EQ(Call<RectCall>("get_rectExtents")(m_Self), Rectf(0.0f, 0.0f, 20.0f, 40.0f));
    p.updateBounds = false;
    Run(p);
    EXPECT_EQ(Call<RectCall>("get_rectExtents")(m_Self), Rectf(0.0f, 0.0f, 5.0f, 5.0f));
}

TEST_F(TextGeneratorInternalCallsTest, AnchorsPlaceTheTextAndFlipIt)
{
    Populate p;
    p.anchor = 8;
    p.extents = Vector2f(100.0f, 50.0f);
    Run(p);
    // Lower right: the glyph ends at the right edge, its line's top 30 below the top, y up.
    EXPECT_EQ(Native().GetCharacters()[0].cursorPos, Vector2f(90.0f, -30.0f));
    EXPECT_EQ(Native().GetVertices()[0].position, Vector3f(90.0f, -30.0f, 0.0f));
    // Vertex 2 is the corner opposite vertex 0. The glyph is 10 high, half of its line.
    EXPECT_EQ(Native().GetVertices()[2].position, Vector3f(100.0f, -40.0f, 0.0f));
    // In a box lower than the line, lower right is placed as upper right.
    p.extents.y = 5.0f;
    Run(p);
    // Placing the line at the bottom would put its top at 5 - 20, above the box; it starts at the
    // top edge instead.
    EXPECT_EQ(Native().GetCharacters()[0].cursorPos, Vector2f(100.0f, 0.0f));
    // The colour is clamped into bytes.
    p.extents.y = 50.0f;
    // Laid out again in the higher box, since the low one left no vertices to read a colour from.
    Run(p);
    EXPECT_EQ(int(Native().GetVertices()[0].color.r), 255);
    // 0.5 x 255 = 127.5, and the fraction is dropped.
    EXPECT_EQ(int(Native().GetVertices()[0].color.g), 127);
    EXPECT_EQ(int(Native().GetVertices()[0].color.a), 255);
}

TEST_F(TextGeneratorInternalCallsTest, EmptyTextAndTheResultLists)
{
    Populate p;
    p.text = "";
    Run(p);
    // Even an empty text has its end: four vertices, one character and one line of full height.
    EXPECT_EQ(Count("get_vertexCount"), 4);
    EXPECT_EQ(Count("get_characterCount"), 1);
    EXPECT_EQ(Count("get_lineCount"), 1);
    EXPECT_EQ(Native().GetLines()[0].height, 20);
    EXPECT_EQ(Native().GetVertices()[1].normal, Vector3f(0.0f, 0.0f, -1.0f)); // the default vertex
    EXPECT_EQ(Native().GetVertices()[1].tangent[3], -1.0f);

    ScriptingArrayPtr vertices = Call<ArrayCall>("GetVerticesArray")(m_Self);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(ScriptingArrayLength(vertices), 4);
    EXPECT_EQ(ScriptingArrayLength(Call<ArrayCall>("GetCharactersArray")(m_Self)), 1);
    EXPECT_EQ(ScriptingArrayLength(Call<ArrayCall>("GetLinesArray")(m_Self)), 1);

    // A list whose array is large enough keeps it, and what lies beyond the count.
    Managed::ListObject* list = Managed::ListNew(Managed::ListClassOf(Managed::ClassOf<ScriptVertex>()), 10);
    Managed::ArrayObject* before = list->m_Items;
    // Slot 7 lies past the four vertices to come but inside the array of 10, so the mark shows
    // whether the call touches what is beyond the count.
    static_cast<ScriptVertex*>(ScriptingArrayElementAddress(before, 7, sizeof(ScriptVertex)))->f[0] = 42.0f;
    const int version = list->m_Version;
    Call<ListCall>("GetVerticesInternal")(m_Self, list);
    EXPECT_EQ(list->m_Items, before);
    EXPECT_EQ(list->m_Size, 4);
    // Managed enumerators compare the version to notice that a list changed under them, so filling
    // it natively must raise it too.
    EXPECT_EQ(list->m_Version, version + 1);
    EXPECT_EQ(static_cast<ScriptVertex*>(ScriptingArrayElementAddress(before, 7, sizeof(ScriptVertex)))->f[0],
              42.0f);
    EXPECT_EQ(static_cast<ScriptVertex*>(ScriptingArrayElementAddress(before, 1, sizeof(ScriptVertex)))->f[5],
              -1.0f);

    // A shorter one gets an array of exactly the size.
    Managed::ListObject* lines =
        Managed::ListNew(Managed::ListClassOf(Managed::ClassOf<ScriptLineInfo>()), 0);
    p.text = "a\nb\nc";
    Run(p);
    Call<ListCall>("GetLinesInternal")(m_Self, lines);
    ASSERT_NE(lines->m_Items, nullptr);
    EXPECT_EQ(lines->m_Items->m_Length, 3);
    EXPECT_EQ(lines->m_Size, 3);
    // The lines of "a\nb\nc" start at characters 0, 2 and 4, since a line break counts as a
    // character. The last argument is the element size, two ints of 4 bytes.
    EXPECT_EQ(static_cast<ScriptLineInfo*>(ScriptingArrayElementAddress(lines->m_Items, 2, 8))->i[0], 4);
    Managed::ListObject* characters =
        Managed::ListNew(Managed::ListClassOf(Managed::ClassOf<ScriptCharInfo>()), 1);
    Call<ListCall>("GetCharactersInternal")(m_Self, characters);
    // Five characters and the end of the text, more than the list's initial array of 1 could hold.
    EXPECT_EQ(characters->m_Size, 6);
}

TEST_F(TextGeneratorInternalCallsTest, Errors)
{
    for (const char* call : {"GetVerticesInternal", "GetCharactersInternal", "GetLinesInternal"})
    {
        // The list is checked although the generator itself is valid, and the error is the same
        // for all three calls.
        const Raised r = CatchRaise([&] { Call<ListCall>(call)(m_Self, nullptr); });
        EXPECT_EQ(r.className, "ArgumentException") << call;
        EXPECT_EQ(r.message, "The results list cannot be null") << call;
    }
    // Created without Init, so it has no native generator. A null object must give the same error
    // as this one.
    ScriptingObjectPtr unbound = Managed::ObjectNew(Managed::ClassOf<ScriptTextGenerator>());
    for (const char* call :
         {"get_vertexCount", "get_characterCount", "get_lineCount", "get_fontSizeUsedForBestFit"})
    {
        const Raised r = CatchRaise([&] { Call<IntCall>(call)(unbound); });
        EXPECT_EQ(r.className, "NullReferenceException") << call;
        EXPECT_EQ(r.message, "GetRef") << call;
        EXPECT_EQ(CatchRaise([&] { Call<IntCall>(call)(nullptr); }).message, "GetRef") << call;
    }
    EXPECT_EQ(CatchRaise([&] { Call<RectCall>("get_rectExtents")(unbound); }).message, "GetRef");
    Call<SelfCall>("Dispose_cpp")(unbound); // nothing to free, nothing raised
    Call<SelfCall>("Dispose_cpp")(nullptr);

    // A null font generates nothing and keeps what was there.
    Populate p;
    Run(p);
    // The colour pointer is null as well, so the font has to be checked before the colour is read.
    const bool valid = Call<PopulateCall>("INTERNAL_CALL_Populate_Internal_cpp")(
        m_Self, Managed::StringNew("abc"), nullptr, nullptr, 0, 1.0f, 0, true, false, 0, 0, 0, 0, false, 0,
        100.0f, 100.0f, 0.0f, 1.0f, false);
    EXPECT_FALSE(valid);
    // The getter reports 0 after the failed call, while the native generator still holds the 8
    // vertices of the "a" laid out before.
    EXPECT_EQ(Count("get_vertexCount"), 0);
    EXPECT_EQ(Native().GetVertices().size(), 8u);
}

TEST_F(TextGeneratorInternalCallsTest, FontCalls)
{
    using BoolCall = bool(ScriptingObjectPtr);
    using CharCall = bool(ScriptingObjectPtr, char16_t);
    EXPECT_TRUE(Call<CharCall>("Font::HasCharacter")(m_FontWrapper, u'a'));
    // This font is static, so a character outside its own set is reported as missing.
    EXPECT_FALSE(Call<CharCall>("Font::HasCharacter")(m_FontWrapper, u'\x01'));
    EXPECT_FALSE(Call<BoolCall>("Font::get_dynamic")(m_FontWrapper));
    EXPECT_EQ(Call<IntCall>("Font::get_fontSize")(m_FontWrapper), 16);
    using ObjectCall = ScriptingObjectPtr(ScriptingObjectPtr);
    // Unlike the GUIText tests, this fixture gives the font no default material, and the call
    // answers null without raising.
    EXPECT_EQ(Call<ObjectCall>("Font::get_material")(m_FontWrapper), nullptr); // the font has no material
    const Raised r = CatchRaise([&] { Call<IntCall>("Font::get_fontSize")(nullptr); });
    EXPECT_EQ(r.className, "NullReferenceException");
    FontTest::FontHolder dynamic(true, 16);
    ScriptFont* wrapper = static_cast<ScriptFont*>(Managed::ObjectNew(Managed::ClassOf<ScriptFont>()));
    wrapper->m_CachedPtr = &*dynamic;
    EXPECT_TRUE(Call<BoolCall>("Font::get_dynamic")(wrapper));
    // A dynamic font answers true for this symbol too.
    EXPECT_TRUE(Call<CharCall>("Font::HasCharacter")(wrapper, u'\x263A'));
}
} // namespace
