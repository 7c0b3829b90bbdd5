// The content size fitter inside the layout pass and the aspect ratio fitter applying itself at
// once, over rect trees built in code. Layout elements and groups give the sizes the fitted rects
// answer.

#include "ScriptApi/UiLibrary/UI/AspectRatioFitter.h"
#include "ScriptApi/UiLibrary/UI/ContentSizeFitter.h"
#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/LayoutElement.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/VerticalLayoutGroup.h"
#include "ScriptApi/UiLibrary/tests/UiRectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Aliased: a using-declaration of the name would clash with the engine's RectTransform in a
// batched build that includes its header later.
using UiRect = OrvexEngine::RectTransform;
using OrvexEngine::Vector2;
using OrvexEngine::UI::AspectRatioFitter;
using OrvexEngine::UI::ContentSizeFitter;
using OrvexEngine::UI::HorizontalLayoutGroup;
using OrvexEngine::UI::LayoutElement;
using OrvexEngine::UI::VerticalLayoutGroup;
using FitMode = ContentSizeFitter::FitMode;
using AspectMode = AspectRatioFitter::AspectMode;

using LayoutFitterTest = UiRectTest::RectWorldTest;

// --- ContentSizeFitter ---------------------------------------------------------------------

struct ContentCase
{
    // Both suites use the name as the test's suffix, so it must be unique within its table and
    // hold only letters, digits and underscores; googletest rejects anything else.
    const char* name;
    FitMode horizontal;
    FitMode vertical;
    float minWidth, preferredWidth; // the element's answers (negative: no opinion)
    float minHeight, preferredHeight;
    // The size after one pass. An Unconstrained axis keeps its starting 100, which is why each
    // one-axis case still expects 100 on the other side.
    float expectedWidth, expectedHeight;
};

// The rect starts 100 x 100.
const ContentCase kContentCases[] = {
    {"VerticalPreferredSizeTakesThePreferredHeight", FitMode::Unconstrained, FitMode::PreferredSize, -1, 120, -1, 80,
     100, 80},
    {"BothAxesPreferred", FitMode::PreferredSize, FitMode::PreferredSize, -1, 120, -1, 80, 120, 80},
    {"MinSizeWithoutAMinimumGivesZero", FitMode::MinSize, FitMode::Unconstrained, -1, 120, -1, 80, 0, 100},
    {"MinSizeTakesTheMinimum", FitMode::Unconstrained, FitMode::MinSize, -1, 120, 30, 80, 100, 30},
    {"APreferredSizeBelowTheMinimumGivesTheMinimum", FitMode::PreferredSize, FitMode::Unconstrained, 90, 50, -1, -1,
     90, 100},
};

// The rect helpers come from the fixture and the row of the table from WithParamInterface, so one
// body serves all the cases.
class ContentSizeFitterTest : public LayoutFitterTest, public ::testing::WithParamInterface<ContentCase>
{
};

// The element and the fitter sit on the same rect, so the fitter answers its own rect's layout
// sizes. With a minimum of 90 and a preferred width of 50 the PreferredSize mode gives 90, as the
// larger of the two wins; MinSize with a minimum of -1 gives 0, not the preferred 120.
TEST_P(ContentSizeFitterTest, SizesTheRectFromItsOwnElementsInThePass)
{
    const ContentCase& c = GetParam();
    UiRect* rect = SizedRect("Fitted", 100, 100);
    auto* element = Add<LayoutElement>(rect);
    element->set_minWidth(c.minWidth);
    element->set_preferredWidth(c.preferredWidth);
    element->set_minHeight(c.minHeight);
    element->set_preferredHeight(c.preferredHeight);
    auto* fitter = Add<ContentSizeFitter>(rect);
    fitter->set_horizontalFit(c.horizontal);
    fitter->set_verticalFit(c.vertical);
    Update();
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), c.expectedWidth);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), c.expectedHeight);
    // The fitter resizes its rect during the pass. An empty queue afterwards shows that this did
    // not leave the rect waiting for another pass.
    EXPECT_TRUE(QueuedRoots().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentSizeFitterTest, ::testing::ValuesIn(kContentCases),
                         [](const ::testing::TestParamInfo<ContentCase>& info) { return info.param.name; });

// Three rows of 30 and two gaps of 5 make the group's preferred height 3 * 30 + 2 * 5 = 100, which
// replaces the starting height of 10. The third row then starts at 2 * (30 + 5) = 70 from the top.
TEST_F(LayoutFitterTest, APreferredFitterOverAGroupTakesTheGroupsTotalInTheSamePass)
{
    UiRect* rect = SizedRect("List", 200, 10);
    auto* group = Add<VerticalLayoutGroup>(rect);
    group->set_spacing(5.0f);
    auto* fitter = Add<ContentSizeFitter>(rect);
    fitter->set_verticalFit(FitMode::PreferredSize);
    std::vector<UiRect*> rows;
    // The group places its children in the order they are made here, so rows[2] is the lowest row
    // and its position depends on both the others.
    for (const char* name : {"A", "B", "C"})
    {
        rows.push_back(Rect(name, rect));
        Add<LayoutElement>(rows.back())->set_preferredHeight(30.0f);
    }
    Update();
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 100.0f);
    // The group placed its rows in the fitted height within the same pass.
    EXPECT_FLOAT_EQ(PlacementOf(rows[2]).y, 70.0f);
    EXPECT_FLOAT_EQ(PlacementOf(rows[2]).height, 30.0f);
    EXPECT_TRUE(QueuedRoots().empty());
}

// While the fitter is enabled the child's height is its preferred 50; without it the group's
// expansion stands and the child fills all 200 of the parent.
TEST_F(LayoutFitterTest, DisablingAFitterHandsItsRectBackToTheParentGroup)
{
    UiRect* parent = SizedRect("Parent", 200, 200);
    Add<VerticalLayoutGroup>(parent);
    UiRect* child = Rect("Child", parent);
    Add<LayoutElement>(child)->set_preferredHeight(50.0f);
    auto* fitter = Add<ContentSizeFitter>(child);
    fitter->set_verticalFit(FitMode::PreferredSize);
    Update();
    // The group expands the child over its height, then the child's own fitter sets it.
    EXPECT_FLOAT_EQ(child->get_rect().get_height(), 50.0f);
    SetEnabled(fitter, false);
    // The queued root is the parent and not the child, because the parent's group is what gives
    // the child its height once the fitter is off.
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{parent}));
    Update();
    EXPECT_FLOAT_EQ(child->get_rect().get_height(), 200.0f);
}

// No fit mode is set, so both axes stay at the default Unconstrained and the preferred width of
// 300 is ignored. The rect is queued all the same, since queueing does not depend on the modes.
TEST_F(LayoutFitterTest, AnUnconstrainedFitterChangesNothingYetQueuesItsRect)
{
    UiRect* rect = SizedRect("Fitted", 100, 60);
    auto* element = Add<LayoutElement>(rect);
    element->set_preferredWidth(300.0f);
    Add<ContentSizeFitter>(rect);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{rect}));
    Update();
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 100.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 60.0f);
}

TEST_F(LayoutFitterTest, AFitSetterDirtiesOnlyOnAChangeAndOnlyWhileActive)
{
    UiRect* rect = SizedRect("Fitted", 100, 60);
    auto* fitter = Add<ContentSizeFitter>(rect);
    // This pass empties the queue of what building the rect put there, so the checks below see the
    // setters' effect alone.
    Update();
    // The vertical fit is already Unconstrained, so this sets an equal value and must not queue a
    // pass.
    fitter->set_verticalFit(FitMode::Unconstrained);
    EXPECT_TRUE(QueuedRoots().empty());
    fitter->set_verticalFit(FitMode::PreferredSize);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{rect}));
    Update();
    // The update after the deactivation clears whatever that queued. The setter that follows
    // changes the value, so an empty queue can then come only from the fitter being inactive.
    NativeOf(rect)->Deactivate();
    Update();
    fitter->set_horizontalFit(FitMode::MinSize);
    EXPECT_EQ(fitter->get_horizontalFit(), FitMode::MinSize);
    EXPECT_TRUE(QueuedRoots().empty());
}

// --- AspectRatioFitter ---------------------------------------------------------------------

struct AspectCase
{
    const char* name;
    AspectMode mode;
    // Width divided by height: at ratio 2 a width of 300 gives a height of 150, and a height of 40
    // gives a width of 80.
    float ratio;
    bool withParent; // a 400 x 200 parent
    // The parent modes ignore this size and work from the parent's; the two control modes keep one
    // side of it and derive the other.
    float width, height; // the rect's own size before the fitter
    float expectedWidth, expectedHeight;
    bool stretched; // anchors (0, 0) to (1, 1), centred on the parent
};

// The parent's own ratio is 400 / 200 = 2, which decides the side that binds. At ratio 1, fitting
// takes the height and gives 200 x 200, while enveloping takes the width and gives 400 x 400. At
// ratio 4 the sides swap: 400 x 100 fits and 800 x 200 envelops.
const AspectCase kAspectCases[] = {
    {"WidthControlsHeight", AspectMode::WidthControlsHeight, 2, true, 300, 40, 300, 150, false},
    {"HeightControlsWidth", AspectMode::HeightControlsWidth, 2, true, 300, 40, 80, 40, false},
    {"FitInAWiderParentFillsItsHeight", AspectMode::FitInParent, 1, true, 30, 40, 200, 200, true},
    {"EnvelopeAWiderParentFillsItsWidth", AspectMode::EnvelopeParent, 1, true, 30, 40, 400, 400, true},
    {"FitInATallerParentFillsItsWidth", AspectMode::FitInParent, 4, true, 30, 40, 400, 100, true},
    {"EnvelopeATallerParentFillsItsHeight", AspectMode::EnvelopeParent, 4, true, 30, 40, 800, 200, true},
    {"FitWithoutARectParentHasNoSizeDelta", AspectMode::FitInParent, 1, false, 30, 40, 0, 0, true},
    {"NoneLeavesTheRect", AspectMode::None, 2, true, 30, 40, 30, 40, false},
};

class AspectRatioFitterTest : public LayoutFitterTest, public ::testing::WithParamInterface<AspectCase>
{
};

TEST_P(AspectRatioFitterTest, AppliesTheRatioAtOnce)
{
    const AspectCase& c = GetParam();
    UiRect* parent = c.withParent ? SizedRect("Parent", 400, 200) : nullptr;
    UiRect* rect = SizedRect("Fitted", c.width, c.height, parent);
    // The fitter is added disabled so that the mode and the ratio are both in place before it
    // first applies; otherwise a half-configured fitter could already have moved the anchors or
    // the size.
    auto* fitter = Add<AspectRatioFitter>(rect, "", false);
    fitter->set_aspectMode(c.mode);
    fitter->set_aspectRatio(c.ratio);
    SetEnabled(fitter, true);
    // No layout pass: the fitter applied itself when it was enabled.
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), c.expectedWidth);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), c.expectedHeight);
    if (c.stretched)
    {
        EXPECT_EQ(rect->get_anchorMin(), Vector2(0.0f, 0.0f));
        EXPECT_EQ(rect->get_anchorMax(), Vector2(1.0f, 1.0f));
        EXPECT_EQ(rect->get_anchoredPosition(), Vector2(0.0f, 0.0f));
        // Centred: the rect's middle is the pivot's place, the parent's centre.
        EXPECT_FLOAT_EQ(rect->get_rect().get_x(), -0.5f * c.expectedWidth);
        EXPECT_FLOAT_EQ(rect->get_rect().get_y(), -0.5f * c.expectedHeight);
    }
    // With nothing to fit into, the size delta is zero, and for a rect without a parent that is
    // also its size, hence the expected 0 x 0.
    if (!c.withParent)
        EXPECT_EQ(rect->get_sizeDelta(), Vector2(0.0f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Cases, AspectRatioFitterTest, ::testing::ValuesIn(kAspectCases),
                         [](const ::testing::TestParamInfo<AspectCase>& info) { return info.param.name; });

TEST_F(LayoutFitterTest, WidthControlsHeightFollowsANewWidthAtOnce)
{
    UiRect* parent = SizedRect("Parent", 300, 400);
    UiRect* rect = Rect("Fitted", parent);
    // Stretched across the parent's width, so the parent's width is the rect's.
    rect->set_anchorMin({0.0f, 0.5f});
    // The vertical anchors meet at 0.5, so the height is the size delta's y alone and the fitter
    // can write it without the parent's height of 400 mixing in.
    rect->set_anchorMax({1.0f, 0.5f});
    rect->set_sizeDelta({0.0f, 10.0f});
    auto* fitter = Add<AspectRatioFitter>(rect, "", false);
    fitter->set_aspectMode(AspectMode::WidthControlsHeight);
    fitter->set_aspectRatio(2.0f);
    SetEnabled(fitter, true);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 150.0f);
    // Resizing the parent is the sole trigger here: no Update follows, so the new height of 500 /
    // 2 = 250 must come from the rect's own reaction to its changed width.
    parent->set_sizeDelta({500.0f, 400.0f});
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 500.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 250.0f);
}

// Here the width is handed out by the row's group during a pass, so each change needs an Update.
// The lone child gets the full 300 and its height ends at 300 / 2 = 150, not at the row's 400, so
// the fitter has the last word on that axis.
TEST_F(LayoutFitterTest, WidthControlsHeightFollowsAParentGroupsNewWidthInItsPass)
{
    UiRect* parent = SizedRect("Row", 300, 400);
    Add<HorizontalLayoutGroup>(parent);
    UiRect* rect = Rect("Fitted", parent);
    auto* fitter = Add<AspectRatioFitter>(rect, "", false);
    fitter->set_aspectMode(AspectMode::WidthControlsHeight);
    fitter->set_aspectRatio(2.0f);
    SetEnabled(fitter, true);
    Update();
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 300.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 150.0f);
    parent->set_sizeDelta({500.0f, 400.0f});
    Update();
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 500.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 250.0f);
}

TEST_F(LayoutFitterTest, ARatioSetWhileDisabledIsStoredAndAppliedOnEnable)
{
    UiRect* rect = SizedRect("Fitted", 300, 10);
    auto* fitter = Add<AspectRatioFitter>(rect, "", false);
    fitter->set_aspectMode(AspectMode::WidthControlsHeight);
    fitter->set_aspectRatio(2.0f);
    // Both setters have run, yet the height is still 10: a disabled fitter leaves the rect alone.
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 10.0f);
    SetEnabled(fitter, true);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 150.0f);
    SetEnabled(fitter, false);
    fitter->set_aspectRatio(4.0f);
    EXPECT_FLOAT_EQ(fitter->get_aspectRatio(), 4.0f);
    // Disabling does not restore the old height, and the stored ratio of 4 has no effect until the
    // fitter is enabled again, when 300 / 4 gives 75.
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 150.0f);
    SetEnabled(fitter, true);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 75.0f);
}
} // namespace
