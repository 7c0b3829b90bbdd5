// The native label and button through their internal calls, with script contents, on the
// recording device: a button clicks once, in the release inside it, and frees the hot control
// wherever it is released; the space key clicks only the button with the keyboard control; a
// label draws only in Repaint and takes no ID; a null content warns once per call; the style
// natives measure and draw through the style.

#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/tests/GUIDrawTestSupport.h"
#include "Runtime/IMGUI/tests/GUIScriptObjectsTestSupport.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GUIControlsTesting
{
using GUIDrawTest::GUIDrawFixture;

using DrawnControlCall = bool(Rectf*, ScriptingObjectPtr, void*);
using LabelCall = void(Rectf*, ScriptingObjectPtr, void*);
// 10 px per glyph, so the "OK" content is 20 px wide.
constexpr float kControlsGlyph = GUIDrawTest::FixedWidthTextModule::kGlyphWidth;

// Calls the natives through function pointers resolved by their script names. Each test starts a
// pass with Pass, which rewrites the GUI state's current event, then calls controls and checks the
// event type, the hot control, the changed flag and what the recording device and text module
// received. The control IDs live in m_Controls across passes, which is how a button pressed in one
// pass is recognised in a later one.
class GUIControlsTest : public GUIDrawFixture
{
protected:
    void SetUp() override
    {
        // Comes first, since it creates the GUI state, the font and the device that the lines
        // below use.
        GUIDrawFixture::SetUp();
        GUIScriptTestObjects::EnsureRuntime();
        // Has to precede the lookups, which find the natives by their registered names.
        RegisterGUIInternalCalls();
        m_Button = ResolveInternalCall<DrawnControlCall>("OrvexEngine.GUI::INTERNAL_CALL_DoButton");
        m_Label = ResolveInternalCall<LabelCall>("OrvexEngine.GUI::INTERNAL_CALL_DoLabel");
        m_Style = FontStyle();
        // The text module has no mesh by default, so the background is what gives a control
        // something to draw.
        m_Style.m_Normal.m_Background = MakeTexture(4, 4);
        m_Content = GUIScriptTestObjects::NewContent("OK");
        m_State->shared->hotControl = 0;
        m_State->keyboardControl = 0;
    }
    void TearDown() override
    {
        // Cleared while the state still exists: the base TearDown destroys it. Some tests end with
        // a control still hot.
        m_State->shared->hotControl = 0;
        GUIDrawFixture::TearDown();
    }

    // A new pass of the controls' OnGUI with an event of that type at (x, y).
    InputEvent& Pass(int32_t type, float x = 0.0f, float y = 0.0f, uint16_t character = 0)
    {
        // A reference to the state's own event, so the caller sees a control turn its type into
        // kInputEventUsed.
        InputEvent& event = *m_State->currentEvent;
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        event.delta[0] = event.delta[1] = 0.0f;
        event.character = character;
        // Tests don't close their passes, so the previous one, or the one the base SetUp began, is
        // ended here before a new root is pushed.
        GUIClip::EndThroughException(m_State->clipState);
        GUIClip::BeginOnGUI(m_State->clipState, event);
        // The same object in each pass, so a control called in the same order gets the same ID
        // again.
        m_State->SetObjectGUIState(&m_Controls);
        // Reset so that the flag tells only about the controls of this pass.
        m_State->changed = 0;
        return event;
    }
    // Takes the rectangle by value because the native wants a pointer to a mutable one and
    // kButtonRect is const.
    bool Button(Rectf rect) { return m_Button(&rect, m_Content, &m_Style); }

    DrawnControlCall* m_Button = nullptr;
    LabelCall* m_Label = nullptr;
    GUIStyle m_Style;
    ScriptingObjectPtr m_Content = nullptr;
    ObjectGUIState m_Controls;
};

// Covers x from 10 to 90 and y from 10 to 30: the tests' mouse at 20, 15 is inside and at 200, 15
// is outside.
const Rectf kButtonRect(10.0f, 10.0f, 80.0f, 20.0f);

TEST_F(GUIControlsTest, AButtonPressedAndReleasedInsideAnswersTrueOnceInTheRelease)
{
    struct Step
    {
        int32_t type;
        float x;
        bool clicked;
        bool used;
        bool hotAfter;
    };
    // Layout and Repaint between press and release must neither use the event nor drop the hot
    // control; the drag is used because the button is hot.
    const Step steps[] = {
        {kInputEventLayout, 20.0f, false, false, false},
        {kInputEventMouseDown, 20.0f, false, true, true},
        {kInputEventLayout, 25.0f, false, false, true},
        {kInputEventMouseDrag, 25.0f, false, true, true},
        {kInputEventRepaint, 25.0f, false, false, true},
        {kInputEventMouseUp, 30.0f, true, true, false},
        {kInputEventRepaint, 30.0f, false, false, false},
    };
    int32_t id = 0;
    for (const Step& step : steps)
    {
        InputEvent& event = Pass(step.type, step.x, 15.0f);
        const bool clicked = Button(kButtonRect);
        // The ID is unknown until the button has run once, so it is taken from the first pass, a
        // Layout, and later passes are compared with it.
        if (id == 0)
            id = m_Controls.ids[0].id;
        EXPECT_EQ(step.clicked, clicked) << "event " << step.type;
        EXPECT_EQ(step.clicked ? 1 : 0, m_State->changed) << "event " << step.type;
        EXPECT_EQ(step.used, event.type == kInputEventUsed) << "event " << step.type;
        EXPECT_EQ(step.hotAfter ? id : 0, m_State->shared->hotControl) << "event " << step.type;
        // One control, the same ID in every pass.
        EXPECT_EQ(1u, m_Controls.ids.size());
    }
    // The two Repaints drew the button.
    EXPECT_EQ(2u, m_Device.m_GUIDraws.size() - std::count_if(m_Device.m_GUIDraws.begin(), m_Device.m_GUIDraws.end(),
                                                               [](const GUIDrawTest::GUIDraw& d) {
                                                                   // Counts the draws with another vertex layout;
                                                                   // taking them from the total leaves the GUI texture
                                                                   // draws, one for each Repaint.
                                                                   return d.stride != sizeof(GUITextureVertex);
                                                               }));
}

TEST_F(GUIControlsTest, AButtonReleasedOutsideAnswersFalseAndFreesTheHotControl)
{
    Pass(kInputEventMouseDown, 20.0f, 15.0f);
    EXPECT_FALSE(Button(kButtonRect));
    // Makes sure the press took hold; otherwise finding zero after the release would prove
    // nothing.
    ASSERT_NE(0, m_State->shared->hotControl);
    InputEvent& release = Pass(kInputEventMouseUp, 200.0f, 15.0f);
    EXPECT_FALSE(Button(kButtonRect));
    EXPECT_EQ(0, m_State->shared->hotControl);
    // Though the mouse is outside, the button held the hot control, so the release is still its
    // own to use.
    EXPECT_EQ(int32_t(kInputEventUsed), release.type);
    EXPECT_EQ(0, m_State->changed);

    // A release over a button that was not pressed is not its to use.
    InputEvent& stray = Pass(kInputEventMouseUp, 20.0f, 15.0f);
    EXPECT_FALSE(Button(kButtonRect));
    // With no hot control the event keeps its type, and stays available to other controls.
    EXPECT_EQ(int32_t(kInputEventMouseUp), stray.type);
    // Nor is a press outside it.
    InputEvent& outside = Pass(kInputEventMouseDown, 200.0f, 15.0f);
    EXPECT_FALSE(Button(kButtonRect));
    EXPECT_EQ(int32_t(kInputEventMouseDown), outside.type);
    EXPECT_EQ(0, m_State->shared->hotControl);
}

TEST_F(GUIControlsTest, TheSpaceKeyClicksOnlyTheButtonWithTheKeyboardControl)
{
    const Rectf second(10.0f, 40.0f, 80.0f, 20.0f);
    // This pass only hands out the IDs. They are listed in call order, so ids[1] belongs to the
    // second button.
    Pass(kInputEventLayout);
    Button(kButtonRect);
    Button(second);
    ASSERT_EQ(2u, m_Controls.ids.size());
    m_State->keyboardControl = m_Controls.ids[1].id;

    struct Case
    {
        uint16_t character;
        bool firstClicked;
        bool secondClicked;
    };
    // 32 is the space character. The 'a' goes to the same focused button and shows that not just
    // any key clicks it.
    const Case cases[] = {{32, false, true}, {'a', false, false}};
    for (const Case& c : cases)
    {
        // The mouse is at 0, 0, outside both buttons, so a click can come only from the key.
        InputEvent& key = Pass(kInputEventKeyDown, 0.0f, 0.0f, c.character);
        EXPECT_EQ(c.firstClicked, Button(kButtonRect)) << c.character;
        EXPECT_EQ(c.secondClicked, Button(second)) << c.character;
        EXPECT_EQ(c.secondClicked, key.type == kInputEventUsed) << c.character;
        EXPECT_EQ(c.secondClicked ? 1 : 0, m_State->changed) << c.character;
    }
    // Without keyboard control nothing clicks.
    m_State->keyboardControl = 0;
    // Same key and same IDs as before; a keyboard control of 0 matches neither button.
    Pass(kInputEventKeyDown, 0.0f, 0.0f, 32);
    EXPECT_FALSE(Button(kButtonRect));
    EXPECT_FALSE(Button(second));
}

TEST_F(GUIControlsTest, ALabelDrawsOnlyInRepaintAndTakesNoID)
{
    Rectf rect(10.0f, 10.0f, 80.0f, 20.0f);
    for (int32_t type : {kInputEventLayout, kInputEventMouseDown, kInputEventKeyDown})
    {
        Pass(type, 20.0f, 15.0f);
        m_Label(&rect, m_Content, &m_Style);
    }
    EXPECT_TRUE(m_Device.m_GUIDraws.empty());
    // The text module was not even asked for a mesh outside Repaint.
    EXPECT_TRUE(m_Text.m_Requests.empty());
    Pass(kInputEventRepaint, 20.0f, 15.0f);
    m_Label(&rect, m_Content, &m_Style);
    EXPECT_FALSE(m_Device.m_GUIDraws.empty());
    ASSERT_EQ(1u, m_Text.m_Requests.size());
    EXPECT_EQ(u"OK", m_Text.m_Requests[0].text);
    EXPECT_TRUE(m_Controls.ids.empty());
    // The mouse at 20, 15 is over the label, yet a label does not count as using it, unlike a
    // style drawn for a control.
    EXPECT_EQ(0, m_State->mouseUsed);
}

TEST_F(GUIControlsTest, ANullContentWarnsOncePerCallAndAButtonStillWorks)
{
    // Has to exist before the calls whose warnings it captures.
    ThreadLogCapture log;
    Rectf rect = kButtonRect;
    Pass(kInputEventRepaint, 20.0f, 15.0f);
    m_Label(&rect, nullptr, &m_Style);
    m_Label(&rect, nullptr, &m_Style);
    Pass(kInputEventMouseDown, 20.0f, 15.0f);
    EXPECT_FALSE(m_Button(&rect, nullptr, &m_Style));
    // The missing content does not keep the button from taking the press.
    EXPECT_NE(0, m_State->shared->hotControl);
    int warnings = 0;
    // Matches the exact text and type, so other messages in the log don't change the count.
    for (const ThreadLogCapture::Entry& entry : log.Taken())
        if (entry.message == "GUIContent is null. Use GUIContent.none." && entry.logType == kLogTypeWarning)
            ++warnings;
    // Two labels and one button, with one warning each.
    EXPECT_EQ(3, warnings);
}

// The scripts always pass their style's record: a null address is refused with an exception
// instead of crashing the engine.
TEST_F(GUIControlsTest, ANullStyleAddressRaisesInsteadOfCrashing)
{
    Rectf rect = kButtonRect;
    // Repaint is the event in which a label draws, so here the call really needs its style.
    Pass(kInputEventRepaint, 20.0f, 15.0f);
    EXPECT_THROW(m_Label(&rect, m_Content, nullptr), Managed::ManagedException);
    EXPECT_THROW(m_Button(&rect, m_Content, nullptr), Managed::ManagedException);
    auto* lineHeight = ResolveInternalCall<float(void*)>("OrvexEngine.GUIStyle::Internal_GetLineHeight");
    EXPECT_THROW(lineHeight(nullptr), Managed::ManagedException);
}

TEST_F(GUIControlsTest, TheStyleNativesMeasureAndDrawThroughTheStyle)
{
    // Four different values, so a mixed-up side shows: 2 + 3 = 5 px are added across and 4 + 5 = 9
    // px down.
    m_Style.m_Padding = RectOffset{2, 3, 4, 5};
    auto* calcSize = ResolveInternalCall<void(void*, ScriptingObjectPtr, Vector2f*)>(
        "OrvexEngine.GUIStyle::Internal_CalcSize");
    auto* calcHeight =
        ResolveInternalCall<float(void*, ScriptingObjectPtr, float)>("OrvexEngine.GUIStyle::Internal_CalcHeight");
    auto* calcMinMax = ResolveInternalCall<void(void*, ScriptingObjectPtr, float*, float*)>(
        "OrvexEngine.GUIStyle::Internal_CalcMinMaxWidth");
    auto* cursor = ResolveInternalCall<void(void*, Rectf*, ScriptingObjectPtr, int32_t, Vector2f*)>(
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition");
    auto* draw2 = ResolveInternalCall<void(void*, Rectf*, ScriptingObjectPtr, int32_t, bool)>(
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2");

    Pass(kInputEventLayout);
    Vector2f size;
    calcSize(&m_Style, m_Content, &size);
    // Two glyphs of 10 plus 5 give 25 across; one line of 12 plus 9 gives 21 down.
    EXPECT_EQ(Vector2f(2.0f * kControlsGlyph + 5.0f, 12.0f + 9.0f), size);
    EXPECT_EQ(12.0f + 9.0f, calcHeight(&m_Style, m_Content, 100.0f));
    // Starts at -1, which no measured width equals, so a native that leaves a result unwritten
    // fails the checks.
    float minWidth = -1.0f, maxWidth = -1.0f;
    calcMinMax(&m_Style, m_Content, &minWidth, &maxWidth);
    EXPECT_EQ(2.0f * kControlsGlyph + 5.0f, minWidth);
    EXPECT_EQ(minWidth, maxWidth);
    Rectf rect(10.0f, 10.0f, 100.0f, 30.0f);
    Vector2f at;
    cursor(&m_Style, &rect, m_Content, 1, &at);
    // The cursor after the first glyph: 10 for the rectangle, 2 of left padding and 10 for the
    // glyph give 22.
    EXPECT_EQ(12.0f + kControlsGlyph, at.x);

    // Drawn for a control: the hot control over it is active, and the mouse counts as used.
    Pass(kInputEventRepaint, 20.0f, 15.0f);
    // A made-up ID that no control here was given; it only has to equal the one passed to the
    // draw.
    m_State->shared->hotControl = 77;
    draw2(&m_Style, &rect, m_Content, 77, false);
    EXPECT_EQ(1, m_State->mouseUsed);
    EXPECT_FALSE(m_Device.m_GUIDraws.empty());
}
} // namespace GUIControlsTesting
