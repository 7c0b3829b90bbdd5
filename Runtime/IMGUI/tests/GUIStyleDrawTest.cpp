// Styles drawing and measuring on the recording device with a fixed-width text module: the state
// each interaction draws, pixel snapping and culling, content placement and clipping, measuring.

#include "Runtime/IMGUI/tests/GUIDrawTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using GUIDrawTest::FixedWidthTextModule;
using GUIDrawTest::GUIDraw;
using GUIDrawTest::GUIDrawFixture;

// Maps a point through a recorded clip matrix to its clip texture coordinate. The tests expect the
// clip rectangle's near edge at 0.0625 and its far edge at 0.9375, so these two values tell which
// rectangle was in force.
Vector2f StyleClipUV(const Matrix4x4f& m, float x, float y)
{
    const Vector3f p = m.MultiplyPoint3(Vector3f(x, y, 0.0f));
    return Vector2f(p.x, p.y);
}

class GUIStyleDrawTest : public GUIDrawFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the textures below are made through its
        // MakeTexture.
        GUIDrawFixture::SetUp();
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            m_Backgrounds[i] = MakeTexture(4, 4);
    }
    // A style whose states in `mask` (bit i: state i in stored order) have a background.
    GUIStyle WithBackgrounds(unsigned mask) const
    {
        // All states start as FontStyle gives them, and the mask adds nothing but backgrounds.
        // kNormal | kOnHover, for example, fills states 0 and 5.
        GUIStyle style = FontStyle();
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            if (mask & (1u << i))
                style.State(i).m_Background = m_Backgrounds[i];
        return style;
    }
    // Compares addresses and not values, because states without a background can be equal to each
    // other. The reference must therefore point into this very style; one into a copy gives -1.
    int StateIndex(const GUIStyle& style, const GUIStyleState& state) const
    {
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            if (&style.State(i) == &state)
                return i;
        return -1;
    }
    // Adds the blend material and the clip texture to the fixture's object list. Tests that record
    // a draw call it as their last step.
    void Finish()
    {
        for (int32_t id : {GetGUIBlendMaterial()->GetInstanceID(), GetGUIClipTexture()->GetInstanceID()})
            m_Objects.push_back(id);
    }
    // One texture ID for each state, in stored order; the IDs differ, so no two states share a
    // background.
    int32_t m_Backgrounds[GUIStyle::kStateCount] = {};
};

// Each bit's position is the state's index in stored order, so kOnHover, bit 5, is what State(5)
// returns. WithBackgrounds depends on this match.
enum : unsigned
{
    kNormal = 1u << 0,
    kHover = 1u << 1,
    kActive = 1u << 2,
    kFocused = 1u << 3,
    kOnNormal = 1u << 4,
    kOnHover = 1u << 5,
    kOnActive = 1u << 6,
    kOnFocused = 1u << 7,
};

struct SelectCase
{
    const char* name;
    unsigned backgrounds;
    bool hover, active, on, focus, enabled;
    int expected; // state index in stored order
};

TEST_F(GUIStyleDrawTest, SelectStatePicksTheStateThatHasABackground)
{
    // A state is chosen only if it has a background. A press counts only while hovered: with both
    // the result is 2, with the mouse gone it is 0. Focus without a focused background falls to
    // hover, 1. When on, the matching on state is taken, then OnNormal, 4, then Normal, 0. A
    // disabled style ignores hover and shows 4 or 0.
    const SelectCase cases[] = {
        {"only normal, hover", kNormal, true, false, false, false, true, 0},
        {"only normal, pressed", kNormal, true, true, false, false, true, 0},
        {"only normal, focus", kNormal, false, false, false, true, true, 0},
        {"only normal, on and hovered", kNormal, true, false, true, false, true, 0},
        {"hover and press with an active background", kNormal | kHover | kActive, true, true, false, false, true, 2},
        {"pressed with the mouse gone", kNormal | kHover | kActive, false, true, false, false, true, 0},
        {"hover", kNormal | kHover, true, false, false, false, true, 1},
        {"focus without a focused background shows hover", kNormal | kHover, false, false, false, true, true, 1},
        {"focus", kNormal | kHover | kFocused, true, false, false, true, true, 3},
        {"disabled hover", kNormal | kHover, true, false, false, false, false, 0},
        {"on and hovered", kNormal | kOnNormal | kOnHover, true, false, true, false, true, 5},
        {"on without a candidate", kNormal | kOnNormal, false, false, true, false, true, 4},
        {"on, pressed", kNormal | kOnNormal | kOnActive, true, true, true, false, true, 6},
        {"on, focused", kNormal | kOnFocused, false, false, true, true, true, 7},
        {"disabled on", kNormal | kOnNormal | kOnHover, true, false, true, false, false, 4},
        {"disabled on without an on background", kNormal | kOnHover, true, false, true, false, false, 0},
    };
    for (const SelectCase& c : cases)
    {
        // The style must be a named local: SelectState returns a reference into it, and StateIndex
        // compares that address with the same object's states.
        const GUIStyle style = WithBackgrounds(c.backgrounds);
        m_State->enabled = c.enabled ? 1 : 0;
        EXPECT_EQ(StateIndex(style, style.SelectState(*m_State, c.hover, c.active, c.on, c.focus)), c.expected)
            << c.name;
    }
}

TEST_F(GUIStyleDrawTest, DisabledOnStyleDrawsOnNormalAtHalfAlpha)
{
    GUIStyle style = WithBackgrounds(kNormal | kOnNormal);
    m_State->enabled = 0;
    // Hover is passed as true as well, but the disabled state keeps it from mattering.
    style.Draw(*m_State, Rectf(0.0f, 0.0f, 20.0f, 20.0f), GUIContent(), true, false, true, false);
    ASSERT_EQ(m_Device.m_GUIDraws.size(), 1u);
    // Half of 255 is 127.5, which can round either way, hence the tolerance of 1. The full red
    // below shows that only the alpha is halved.
    EXPECT_NEAR(m_Device.m_GUIDraws[0].color.a, 128, 1);
    EXPECT_EQ(m_Device.m_GUIDraws[0].color.r, 255);
    Finish();
}

TEST_F(GUIStyleDrawTest, DrawSnapsToPixelsAndCullsOnlyVertically)
{
    const GUIStyle style = WithBackgrounds(kNormal);
    SetVisibleRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    style.Draw(*m_State, Rectf(5.3f, 10.4f, 30.0f, 10.2f), GUIContent(), false, false, false, false);
    ASSERT_EQ(m_Device.m_GUIDraws.size(), 1u);
    // The edges are rounded, not the size. Top 10.4 goes to 10 and bottom 20.6 to 21, so the
    // height is 11 although 10.2 alone would round to 10. Left 5.3 and right 35.3 go to 5 and 35,
    // which keeps the width at 30.
    EXPECT_EQ(m_Device.m_GUIDraws[0].bounds, Rectf(5.0f, 10.0f, 30.0f, 11.0f));
    // Wholly above the visible area: skipped; wholly left of it: drawn all the same.
    style.Draw(*m_State, Rectf(10.0f, -50.0f, 30.0f, 20.0f), GUIContent(), false, false, false, false);
    EXPECT_EQ(m_Device.m_GUIDraws.size(), 1u);
    style.Draw(*m_State, Rectf(-500.0f, 10.0f, 30.0f, 20.0f), GUIContent(), false, false, false, false);
    EXPECT_EQ(m_Device.m_GUIDraws.size(), 2u);
    // Fixed sizes replace the rectangle's; the overflow grows the background.
    GUIStyle fixed = style;
    fixed.m_FixedWidth = 12.0f;
    fixed.m_Overflow = RectOffset{1, 2, 3, 4};
    fixed.Draw(*m_State, Rectf(0.0f, 0.0f, 50.0f, 20.0f), GUIContent(), false, false, false, false);
    ASSERT_EQ(m_Device.m_GUIDraws.size(), 3u);
    // The fixed width makes the rectangle 12 x 20. The overflow of 1 left, 2 right, 3 top and 4
    // bottom then moves the corner to (-1, -3) and grows the size to 12 + 3 = 15 by 20 + 7 = 27.
    EXPECT_EQ(m_Device.m_GUIDraws[2].bounds, Rectf(-1.0f, -3.0f, 15.0f, 27.0f));
    Finish();
}

TEST_F(GUIStyleDrawTest, ImageLeftScalesTheImageBesideTheText)
{
    const GUIContentRects rects = GUIStyle::CalcContentRects(
        Rectf(0.0f, 0.0f, 120.0f, 100.0f), Vector2f(64.0f, 64.0f), Vector2f(100.0f, 12.0f), kGUIStyleImageLeft, 0,
        Vector2f(0.0f, 0.0f));
    // The text needs 100 of the 120 pixels, so the 64 x 64 image is scaled to the remaining 20 and
    // keeps its proportions. The 100-pixel height does not limit it.
    EXPECT_EQ(rects.image.width, 20.0f);
    EXPECT_EQ(rects.image.height, 20.0f);
    // The text begins one pixel past the image's right edge, yet the total below counts only 20 +
    // 100. The total's height is the taller of 20 and 12.
    EXPECT_EQ(rects.text.x - rects.image.x, 21.0f);
    EXPECT_EQ(rects.total, Vector2f(120.0f, 20.0f));

    // The same through a draw: the image as the style lays it out (its text is 10 glyphs wide).
    GUIStyle style = FontStyle();
    // The padding takes 4 from the width and 6 from the height, so the 124 x 106 rectangle drawn
    // below leaves the same 120 x 100 as above, now starting at (12, 23).
    style.m_Padding = RectOffset{2, 2, 3, 3};
    GUIContent content = Text("abcdefghij");
    content.m_Image = MakeTexture(64, 64);
    style.Draw(*m_State, Rectf(10.0f, 20.0f, 124.0f, 106.0f), content, false, false, false, false);
    // The one draw is the image. This test gives the text module no mesh, so the text shows up
    // only as a layout request.
    ASSERT_EQ(m_Device.m_GUIDraws.size(), 1u);
    EXPECT_EQ(m_Device.m_GUIDraws[0].bounds, Rectf(12.0f, 23.0f, 20.0f, 20.0f));
    ASSERT_FALSE(m_Text.m_Requests.empty());
    EXPECT_EQ(m_Text.m_Requests.back().text, u"abcdefghij");
    Finish();
}

struct PlacementCase
{
    const char* name;
    int position;
    // Counts row by row through a 3 x 3 grid: 0 is upper left, 1 upper centre, 4 the middle and 8
    // lower right.
    int anchor;
    Vector2f image, text;
    // A part that the position leaves out is expected as an empty Rectf.
    Rectf expectedImage, expectedText;
};

TEST_F(GUIStyleDrawTest, ContentIsPlacedByPositionAndAnchor)
{
    const Rectf q(0.0f, 0.0f, 100.0f, 40.0f);
    // Lower right puts 30 x 12 text at (100 - 30, 40 - 12) = (70, 28), and the middle puts it at
    // half of that, (35, 14). With the image above, each part is centred on its own, at x 45 and
    // 35, and the text starts below the 10-pixel image. An 80 x 80 image alone shrinks to the
    // 40-pixel height.
    const PlacementCase cases[] = {
        {"text only, lower right", kGUIStyleTextOnly, 8, Vector2f(0, 0), Vector2f(30, 12), Rectf(),
         Rectf(70, 28, 30, 12)},
        {"text only, middle centre", kGUIStyleTextOnly, 4, Vector2f(0, 0), Vector2f(30, 12), Rectf(),
         Rectf(35, 14, 30, 12)},
        {"image above, upper centre", kGUIStyleImageAbove, 1, Vector2f(10, 10), Vector2f(30, 12),
         Rectf(45, 0, 10, 10), Rectf(35, 10, 30, 12)},
        {"image only, scaled into the height", kGUIStyleImageOnly, 0, Vector2f(80, 80), Vector2f(0, 0),
         Rectf(0, 0, 40, 40), Rectf()},
        {"anchor above 8 counts as upper left", kGUIStyleTextOnly, 12, Vector2f(0, 0), Vector2f(30, 12), Rectf(),
         Rectf(0, 0, 30, 12)},
    };
    for (const PlacementCase& c : cases)
    {
        const GUIContentRects rects =
            GUIStyle::CalcContentRects(q, c.image, c.text, c.position, c.anchor, Vector2f(0.0f, 0.0f));
        EXPECT_EQ(rects.image, c.expectedImage) << c.name;
        EXPECT_EQ(rects.text, c.expectedText) << c.name;
    }
}

TEST_F(GUIStyleDrawTest, ClippingSetsAClipOnlyForContentThatDoesNotFit)
{
    SetVisibleRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    GUIStyle style = FontStyle();
    style.m_TextClipping = kGUIStyleTextClip;
    style.m_ImagePosition = kGUIStyleImageAbove;
    // Two glyphs are 20 pixels wide in a 40-pixel rectangle, and the 16-pixel image with one line
    // of text stays below its 60-pixel height, so no clip of its own is needed.
    GUIContent fitting = Text("ab");
    fitting.m_Image = MakeTexture(16, 16);
    style.Draw(*m_State, Rectf(10.0f, 10.0f, 40.0f, 60.0f), fitting, false, false, false, false);
    ASSERT_EQ(m_Device.m_GUIDraws.size(), 1u);
    // The visible rectangle's matrix: (0, 0) is its corner.
    EXPECT_FLOAT_EQ(StyleClipUV(m_Device.m_GUIDraws[0].clip, 0.0f, 0.0f).x, 0.0625f);

    GUIContent wide = Text("abcdefghij"); // 100 px in a 40-px rectangle
    wide.m_Image = fitting.m_Image;
    style.Draw(*m_State, Rectf(10.0f, 10.0f, 40.0f, 60.0f), wide, false, false, false, false);
    ASSERT_EQ(m_Device.m_GUIDraws.size(), 2u);
    const Matrix4x4f& clip = m_Device.m_GUIDraws[1].clip;
    // The clip is now the content rectangle, x 10 to 50 and y 10 to 70, so its corners take the
    // coordinates that the visible rectangle's corners had before.
    EXPECT_FLOAT_EQ(StyleClipUV(clip, 10.0f, 10.0f).x, 0.0625f);
    EXPECT_FLOAT_EQ(StyleClipUV(clip, 50.0f, 70.0f).y, 0.9375f);
    // Left set back from the visible rectangle.
    EXPECT_FLOAT_EQ(StyleClipUV(m_Device.GetBuiltinParamValues().GetMatrix(kShaderMatGUIClip), 200.0f, 100.0f).x,
                    0.9375f);

    // Too wide, and the content rectangle outside the visible area: nothing at all.
    style.Draw(*m_State, Rectf(300.0f, 10.0f, 40.0f, 60.0f), wide, false, false, false, false);
    // A rectangle to the side of the visible area is not culled for that alone. Here the content
    // needs a clip, and x 300 to 340 shares nothing with the visible 0 to 200.
    EXPECT_EQ(m_Device.m_GUIDraws.size(), 2u);
    Finish();
}

// A visible area without width: nothing is drawn and the matrix on the device stays finite.
TEST_F(GUIStyleDrawTest, AVisibleAreaWithoutWidthDrawsNothing)
{
    SetVisibleRect(Rectf(0.0f, 0.0f, 0.0f, 100.0f));
    GUIStyle style = WithBackgrounds(kNormal);
    // The style has a background and the content an image, so both kinds of draw have to be held
    // back. Scaling by one over a width of zero would put infinities in the matrix, which the loop
    // below looks for.
    style.Draw(*m_State, Rectf(0.0f, 0.0f, 40.0f, 40.0f), Image(MakeTexture(8, 8)), false, false, false, false);
    EXPECT_TRUE(m_Device.m_GUIDraws.empty());
    for (float v : m_Device.GetBuiltinParamValues().GetMatrix(kShaderMatGUIClip).m_Data)
        EXPECT_TRUE(std::isfinite(v));
}

// Only one state has a background, so a draw shows that state was chosen.
TEST_F(GUIStyleDrawTest, DrawWithControlIDHoversOnlyForNoOrItsOwnHotControl)
{
    struct Case
    {
        const char* name;
        unsigned background;
        Vector2f mouse;
        int mouseInClip;
        // 0 means no hot control, 7 is the ID this test draws with, and 9 belongs to another
        // control.
        int hot;
        size_t expectedDraws;
        // Turns 1 once the mouse is over the rectangle and inside the clip, even when another
        // control is hot and no hover is drawn.
        int expectedMouseUsed;
    };
    // The rectangle drawn runs from 10 to 30 on both axes. The mouse at x 15 is inside, while at x
    // 30 it is outside, because the right edge does not belong to the rectangle. With only an
    // active background, hovering without being hot draws nothing.
    const Case cases[] = {
        {"hover, no hot control", kHover, Vector2f(15, 15), 1, 0, 1, 1},
        {"hover, its own hot control", kHover, Vector2f(15, 15), 1, 7, 1, 1},
        {"another control is hot", kHover, Vector2f(15, 15), 1, 9, 0, 1},
        {"pressed", kActive, Vector2f(15, 15), 1, 7, 1, 1},
        {"hovered, not pressed", kActive, Vector2f(15, 15), 1, 0, 0, 1},
        {"right edge is outside", kHover, Vector2f(30, 15), 1, 0, 0, 0},
        {"outside the clip", kHover, Vector2f(15, 15), 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const GUIStyle style = WithBackgrounds(c.background);
        m_State->currentEvent->mousePosition[0] = c.mouse.x;
        m_State->currentEvent->mousePosition[1] = c.mouse.y;
        m_State->clipState.mouseInClip = c.mouseInClip;
        m_State->shared->hotControl = c.hot;
        // The flag and the recorded draws would carry over from the row before, so both are
        // cleared for each row.
        m_State->mouseUsed = 0;
        m_Device.m_GUIDraws.clear();
        style.DrawWithControlID(*m_State, Rectf(10.0f, 10.0f, 20.0f, 20.0f), GUIContent(), 7, false);
        EXPECT_EQ(m_Device.m_GUIDraws.size(), c.expectedDraws) << c.name;
        EXPECT_EQ(m_State->mouseUsed, c.expectedMouseUsed) << c.name;
    }
    // Hover is ignored while the shared flag says the mouse is over another area (a window).
    m_State->shared->hotControl = 0;
    m_State->clipState.mouseInClip = 1;
    m_State->currentEvent->mousePosition[0] = 15.0f;
    m_State->shared->hoverAllowed = 0;
    m_Device.m_GUIDraws.clear();
    WithBackgrounds(kHover).DrawWithControlID(*m_State, Rectf(10.0f, 10.0f, 20.0f, 20.0f), GUIContent(), 7, false);
    EXPECT_TRUE(m_Device.m_GUIDraws.empty());
    // The flag is in the shared part of the state, so it is put back as it was found.
    m_State->shared->hoverAllowed = 1;
    Finish();
}

TEST_F(GUIStyleDrawTest, MinMaxWidthOfWrappedAndShortText)
{
    struct Case
    {
        const char* text;
        bool wrap;
        float expectedMin, expectedMax;
    };
    // Glyphs are 10 pixels wide. Wrapped text may shrink to 32, but never beyond its own full
    // width, so "ab" has a minimum of 20. Without wrapping the minimum equals the maximum.
    const Case cases[] = {
        {"abcdefghij", true, 32.0f, 100.0f},
        {"ab", true, 20.0f, 20.0f},
        {"abcdefghij", false, 100.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        GUIStyle style = FontStyle();
        style.m_WordWrap = c.wrap ? 1 : 0;
        // Left and right padding add 3 + 4 = 7 to both widths, wrapped or not.
        style.m_Padding = RectOffset{3, 4, 0, 0};
        // No width is negative, so an output that is not written stays recognisable. The check
        // without a module further down relies on the same value.
        float minWidth = -1.0f, maxWidth = -1.0f;
        style.CalcMinMaxWidth(Text(c.text), minWidth, maxWidth);
        EXPECT_EQ(minWidth, c.expectedMin + 7.0f) << c.text;
        EXPECT_EQ(maxWidth, c.expectedMax + 7.0f) << c.text;
    }
    // White text, and the size and style only for a style's own font.
    GUIStyle sized = FontStyle();
    sized.m_FontSize = 20;
    float a = 0.0f, b = 0.0f;
    sized.CalcMinMaxWidth(Text("x"), a, b);
    EXPECT_EQ(m_Text.m_Requests.back().fontSize, 20);
    EXPECT_EQ(m_Text.m_Requests.back().color.g, 255);
    SetDefaultFont(m_Font);
    // This style names no font and falls back to the default one, so its size of 20 is not passed
    // on and the request carries 0.
    GUIStyle defaultFont;
    defaultFont.m_FontSize = 20;
    defaultFont.CalcMinMaxWidth(Text("x"), a, b);
    EXPECT_EQ(m_Text.m_Requests.back().fontSize, 0);
    // Without a module nothing is computed.
    SetTextRenderingModule(nullptr);
    a = b = -1.0f;
    sized.CalcMinMaxWidth(Text("x"), a, b);
    EXPECT_EQ(a, -1.0f);
    EXPECT_EQ(b, -1.0f);
}

TEST_F(GUIStyleDrawTest, CalcSizeAndHeightAddPaddingAndMeasureInTheNormalColour)
{
    GUIStyle style = FontStyle();
    style.m_Padding = RectOffset{2, 3, 4, 5};
    style.m_Normal.m_TextColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    m_State->enabled = 0;
    const Vector2f size = style.CalcSize(*m_State, Text("abcd"));
    // Four glyphs make 40, and the padding adds 2 + 3 to the width and 4 + 5 = 9 to the height.
    EXPECT_EQ(size, Vector2f(45.0f, FixedWidthTextModule::kLineHeight + 9.0f));
    const FixedWidthTextModule::Request& request = m_Text.m_Requests.back();
    // The measuring request carries the normal state's red, with the alpha halved because the
    // state is disabled. The reference is read here, before the next measurement adds another
    // request.
    EXPECT_EQ(request.color.r, 255);
    EXPECT_EQ(request.color.g, 0);
    EXPECT_NEAR(request.color.a, 128, 1);
    m_State->enabled = 1;

    EXPECT_EQ(style.CalcHeight(*m_State, Text("abcd"), 80.0f), FixedWidthTextModule::kLineHeight + 9.0f);
    // The given width of 80 matters only for wrapped text; otherwise the module is asked with 0.
    EXPECT_EQ(m_Text.m_Requests.back().width, 0.0f); // not wrapped
    GUIContent above = Text("abcd");
    // The image adds its 30 pixels to the height. Its width of 8 is less than the text's 40, so
    // the total width stays 45.
    above.m_Image = MakeTexture(8, 30);
    style.m_ImagePosition = kGUIStyleImageAbove;
    EXPECT_EQ(style.CalcHeight(*m_State, above, 80.0f), 30.0f + FixedWidthTextModule::kLineHeight + 9.0f);
    EXPECT_EQ(style.CalcSize(*m_State, above), Vector2f(45.0f, 30.0f + FixedWidthTextModule::kLineHeight + 9.0f));

    style.m_FixedWidth = 70.0f;
    style.m_FixedHeight = 33.0f;
    // A fixed size replaces the measured one completely: neither the padding nor the image is
    // added to it.
    EXPECT_EQ(style.CalcSize(*m_State, above), Vector2f(70.0f, 33.0f));
    EXPECT_EQ(style.CalcHeight(*m_State, above, 10.0f), 33.0f);
}

TEST_F(GUIStyleDrawTest, WordWrapLaysOutInThePaddedWidthLessTheImage)
{
    GUIStyle style = FontStyle();
    style.m_WordWrap = 1;
    style.m_Padding = RectOffset{5, 5, 0, 0};
    GUIContent content = Text("abcdefghijklmnop");
    content.m_Image = MakeTexture(16, 16);
    style.CalcHeight(*m_State, content, 110.0f);
    // 110 less the padding of 5 + 5 is 100, and the 16-pixel image leaves 84 for the text.
    EXPECT_EQ(m_Text.m_Requests.back().width, 84.0f);
    // Wrapped image-only content has no layout.
    style.m_ImagePosition = kGUIStyleImageOnly;
    const size_t before = m_Text.m_Requests.size();
    EXPECT_EQ(style.GetTextLayout(Rectf(0, 0, 100, 100), content, ColorRGBAf(1, 1, 1, 1)), nullptr);
    // The unchanged count shows that the text module was not even asked.
    EXPECT_EQ(m_Text.m_Requests.size(), before);
}

TEST_F(GUIStyleDrawTest, CursorPositionIsInThePaddedRectangleMovedByTheContentOffset)
{
    GUIStyle style = FontStyle();
    style.m_Padding = RectOffset{4, 0, 6, 0};
    style.m_ContentOffset = Vector2f(1.0f, 2.0f);
    const Vector2f p = style.GetCursorPixelPosition(*m_State, Rectf(10.0f, 20.0f, 200.0f, 40.0f), Text("abc"), 2);
    // The cursor before the third character is two glyphs, 20 pixels, into the text, which gives x
    // 35 and y 28 in all.
    EXPECT_EQ(p, Vector2f(10.0f + 4.0f + 20.0f + 1.0f, 20.0f + 6.0f + 2.0f));
    SetTextRenderingModule(nullptr);
    EXPECT_EQ(style.GetCursorPixelPosition(*m_State, Rectf(10.0f, 20.0f, 200.0f, 40.0f), Text("abc"), 2),
              Vector2f(0.0f, 0.0f));
}
TEST_F(GUIStyleDrawTest, TextDrawsAtItsAnchorPositionAndTheViewIsRestored)
{
    // Without a mesh the text would only be requested and not drawn, so there would be no view
    // matrix to look at.
    m_Text.mesh = MakeTextQuad();
    GUIStyle style = FontStyle();
    style.m_Alignment = 8; // lower right
    style.Draw(*m_State, Rectf(10.0f, 20.0f, 100.0f, 40.0f), Text("abc"), false, false, false, false);
    ASSERT_EQ(m_Device.m_GUIDraws.size(), 1u);
    const GUIDraw& draw = m_Device.m_GUIDraws[0];
    // The text rectangle is (80, 48, 30, 12): lower right of the 100 x 40 rectangle.
    EXPECT_EQ(draw.view.Get(0, 3), 110.0f);
    EXPECT_EQ(draw.view.Get(1, 3), 48.0f);
    // Drawing text moves the view matrix. If it stayed moved, whatever is drawn next would be
    // shifted by the same amount.
    EXPECT_TRUE(m_Device.GetViewMatrix().IsIdentity());
    // The text material draws white: the colour is in the vertices.
    EXPECT_EQ(GetGUITextMaterial()->GetColor(FastPropertyName("_Color").index), ColorRGBAf(1, 1, 1, 1));
    // Finish does not cover the text material, so tests that draw text add it themselves.
    m_Objects.push_back(GetGUITextMaterial()->GetInstanceID());
    Finish();
}

// Drawing many controls changes nothing on the device between draws but the clip matrix: every
// draw's calls are the same.
TEST_F(GUIStyleDrawTest, BetweenDrawsOnlyTheClipMatrixChanges)
{
    m_Text.mesh = MakeTextQuad();
    const GUIStyle style = WithBackgrounds(kNormal);
    std::vector<std::vector<std::string>> calls;
    for (int i = 0; i < 3; ++i)
    {
        // Only the calls made from here to the end of this round are kept, so each entry of calls
        // holds one control's background and text.
        m_Device.m_StateCalls.clear();
        // Another visible rectangle each time makes the clip matrix differ from round to round.
        SetVisibleRect(Rectf(float(i) * 10.0f, 0.0f, 100.0f + float(i), 100.0f));
        style.Draw(*m_State, Rectf(float(i) * 5.0f, 10.0f, 30.0f, 20.0f), Text("ab"), false, false, false, false);
        calls.push_back(m_Device.m_StateCalls);
    }
    // Three rounds with a background and a text each make six draws.
    ASSERT_EQ(m_Device.m_GUIDraws.size(), 6u);
    ASSERT_FALSE(calls[2].empty());
    // The second and third rounds are compared. The first is left out, as it starts from whatever
    // the device held before any draw.
    EXPECT_EQ(calls[1], calls[2]);
    EXPECT_EQ(std::count(calls[2].begin(), calls[2].end(), "projection"), 0);
    EXPECT_EQ(std::count(calls[2].begin(), calls[2].end(), "viewport"), 0);
    for (size_t i = 0; i + 1 < m_Device.m_GUIDraws.size(); ++i)
        EXPECT_NE(m_Device.m_GUIDraws[i].clip.Get(0, 0), 0.0f);
    m_Objects.push_back(GetGUITextMaterial()->GetInstanceID());
    Finish();
}
} // namespace
