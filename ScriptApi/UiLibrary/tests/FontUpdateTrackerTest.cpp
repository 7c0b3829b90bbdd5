// FontUpdateTracker over test texts: one entry per text, rebuilds reach only the rebuilt font's
// texts in order, untracking and texts that untrack themselves while told.

#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Aliased: the name would clash with the engine's Font in a batch.
using UiFont = OrvexEngine::Font;
using OrvexEngine::Ref;
using OrvexEngine::UI::FontUpdateTracker;

std::vector<std::string> s_Told;

struct TestTextObject : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<TestTextObject>("Tests.dll", "Tests", "TestText").Done();
    }
};

class TestText : public OrvexEngine::UI::IFontTrackedText
{
public:
    TestText(const char* name, Ref<UiFont> font)
        : m_Name(name), m_Font(font), m_Object(Managed::ObjectNew(Managed::ClassOf<TestTextObject>()))
    {
    }
    Managed::ObjectHeader* GetTrackedObject() override { return m_Object; }
    Ref<UiFont> GetTrackedFont() override { return m_Font; }
    void FontTextureChanged() override
    {
        s_Told.push_back(m_Name);
        if (m_UntrackWhenTold)
            FontUpdateTracker::UntrackText(this);
    }
    std::string m_Name;
    Ref<UiFont> m_Font;
    Managed::ObjectHeader* m_Object;
    bool m_UntrackWhenTold = false;
};

class FontUpdateTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterScriptApiClasses();
        FontUpdateTracker::ClearForTests();
        s_Told.clear();
    }
    void TearDown() override { FontUpdateTracker::ClearForTests(); }
    // A font wrapper standing for a live engine font of that instance ID.
    UiFont* MakeFont(int instanceID)
    {
        auto* font = static_cast<UiFont*>(Managed::ObjectNew(Managed::ClassOf<UiFont>()));
        auto* wrapper = reinterpret_cast<Managed::WrapperObject*>(font);
        wrapper->m_InstanceID = instanceID;
        wrapper->m_CachedPtr = &m_NativeStandIn;
        return font;
    }
    int m_NativeStandIn = 0;
};

TEST_F(FontUpdateTrackerTest, ATextTrackedTwiceIsListedOnce)
{
    UiFont* a = MakeFont(100);
    TestText text("one", a);
    FontUpdateTracker::TrackText(&text);
    FontUpdateTracker::TrackText(&text);
    EXPECT_EQ(FontUpdateTracker::TrackedCount(a), 1u);
    // Another wrapper of the same font is the same entry.
    EXPECT_EQ(FontUpdateTracker::TrackedCount(MakeFont(100)), 1u);
}

TEST_F(FontUpdateTrackerTest, ARebuildReachesOnlyItsFontsTexts)
{
    UiFont* a = MakeFont(100);
    UiFont* b = MakeFont(200);
    TestText a1("a1", a), a2("a2", a), b1("b1", b);
    FontUpdateTracker::TrackText(&a1);
    FontUpdateTracker::TrackText(&b1);
    FontUpdateTracker::TrackText(&a2);
    FontUpdateTracker::RebuildForFont(a);
    EXPECT_EQ(s_Told, (std::vector<std::string>{"a1", "a2"}));
    s_Told.clear();
    FontUpdateTracker::RebuildForFont(MakeFont(300)); // never entered
    EXPECT_TRUE(s_Told.empty());
    EXPECT_EQ(FontUpdateTracker::FontCount(), 2u);
}

TEST_F(FontUpdateTrackerTest, UntrackingAndNullFonts)
{
    UiFont* a = MakeFont(100);
    TestText a1("a1", a), a2("a2", a), none("none", nullptr);
    FontUpdateTracker::TrackText(&none);
    EXPECT_EQ(FontUpdateTracker::FontCount(), 0u);
    FontUpdateTracker::TrackText(&a1);
    FontUpdateTracker::TrackText(&a2);
    FontUpdateTracker::UntrackText(&a1);
    FontUpdateTracker::RebuildForFont(a);
    EXPECT_EQ(s_Told, (std::vector<std::string>{"a2"}));

    // A text that leaves while it is told does not stop the others; its font stays entered.
    s_Told.clear();
    FontUpdateTracker::TrackText(&a1);
    a2.m_UntrackWhenTold = true;
    FontUpdateTracker::RebuildForFont(a);
    EXPECT_EQ(s_Told, (std::vector<std::string>{"a2", "a1"}));
    EXPECT_EQ(FontUpdateTracker::TrackedCount(a), 1u);
    FontUpdateTracker::UntrackText(&a1);
    EXPECT_EQ(FontUpdateTracker::TrackedCount(a), 0u);
    EXPECT_EQ(FontUpdateTracker::FontCount(), 1u);

    // A destroyed font is skipped like a null one.
    UiFont* gone = MakeFont(400);
    reinterpret_cast<Managed::WrapperObject*>(gone)->m_CachedPtr = nullptr;
    TestText orphan("orphan", gone);
    FontUpdateTracker::TrackText(&orphan);
    EXPECT_EQ(FontUpdateTracker::FontCount(), 1u);
}

// The engine raises a dynamic font's rebuild through the scripts' Font.textureRebuilt: the tracker
// listens there from its first tracked text on, beside any script's own subscriber.
TEST_F(FontUpdateTrackerTest, AFontRebuildRaisedByTheEngineReachesTheTrackedTexts)
{
    UiFont* a = MakeFont(500);
    UiFont* b = MakeFont(501);
    TestText a1("a1", a);
    TestText b1("b1", b);
    FontUpdateTracker::TrackText(&a1);
    FontUpdateTracker::TrackText(&b1);
    UiFont::InvokeTextureRebuilt_Internal(a);
    EXPECT_EQ(s_Told, (std::vector<std::string>{"a1"}));
    // Registering the library again does not subscribe twice.
    RegisterUiLibraryClasses();
    s_Told.clear();
    UiFont::InvokeTextureRebuilt_Internal(b);
    EXPECT_EQ(s_Told, (std::vector<std::string>{"b1"}));
}
} // namespace
