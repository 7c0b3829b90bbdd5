// Horizontal and vertical layout groups over rect trees built in code: how a row or column shares
// its rect among children by minimum, preferred and flexible sizes, spacing, padding, force expand
// and alignment; which children take part; what the group reports to its parent; and when a group
// asks for a layout pass.

#include "ScriptApi/UiLibrary/tests/LayoutTestSupport.h"

#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/LayoutElement.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/VerticalLayoutGroup.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace
{
using OrvexEngine::RectOffset;
using UiRect = OrvexEngine::RectTransform;
using OrvexEngine::TextAnchor;
using namespace OrvexEngine::UI;
using namespace LayoutTestSupport;

// Thirds such as 26.67 have no exact float form, so placements are compared within this distance
// instead of for equality.
constexpr float kTolerance = 0.01f;

// A child rect with a LayoutElement (negative sizes: no opinion).
struct ChildRow
{
    // The -1 defaults let a table row name just the sizes it is about and leave the rest without
    // an answer.
    float minWidth = -1, preferredWidth = -1, flexibleWidth = -1;
    float minHeight = -1, preferredHeight = -1;
    bool active = true;
    bool ignoreLayout = false;
    bool elementEnabled = true;
};

// The sizes a group answers with when it is itself asked as a layout element. Rows fill it by
// position: the three widths first, then the three heights.
struct Totals
{
    float minWidth, preferredWidth, flexibleWidth, minHeight, preferredHeight, flexibleHeight;
};

// One row of the table: the group's own settings, its children, and the rectangles expected after
// a single layout pass.
struct GroupCase
{
    const char* name;
    bool vertical;
    // In the row with minimum 50 and preferred 150 for two children, width 200 lies halfway
    // between the totals 100 and 300, so each child gets 50 + 0.5 * 100 = 100. With minimums of
    // 150 the total of 300 exceeds 200: no child shrinks below 150, and the second one runs from
    // 150 to 300, past the right edge.
    float width, height;
    // Spacing lies between children and not around them. An empty group therefore reports its
    // padding alone, 3 + 5 = 8 wide and 7 + 11 = 18 high, although its spacing is 10.
    float spacing;
    // Without force expand along the row, children keep their preferred width and the surplus
    // stays empty. Across the row the flag decides between filling the inner height and keeping
    // the preferred one. It also shows in the totals: a row that expands only in height reports
    // flexible width 0 and flexible height 1.
    bool forceExpandWidth, forceExpandHeight;
    // Places what does not fill the group. Three children of 100 with two gaps of 10 take 320 of
    // 400, so MiddleCenter starts them at 80 / 2 = 40. LowerLeft puts a child 30 high in a group
    // 80 high with bottom padding 7 at y = 80 - 7 - 30 = 43.
    TextAnchor alignment;
    // Padding is taken off before sharing: {2, 4, 5, 7} in a 300 by 80 group leaves 294 by 68, so
    // two expanded children are 147 wide and start at 2 and 149.
    int32_t padding[4]; // left, right, top, bottom
    std::vector<ChildRow> children;
    // One per child, from the group's top-left; nullopt: the child is not moved at all.
    std::vector<std::optional<Placement>> expected;
    // Left empty, the totals are not checked.
    std::optional<Totals> totals = std::nullopt;
};

ChildRow Wide(float preferred, float min = -1)
{
    ChildRow c;
    c.minWidth = min;
    c.preferredWidth = preferred;
    return c;
}
ChildRow Tall(float preferred)
{
    ChildRow c;
    c.preferredHeight = preferred;
    return c;
}
// Prefers 100 like its neighbours, so a child counted by mistake would push the last one from x =
// 100 to 200 and raise the preferred total of 200.
ChildRow Excluded(bool active, bool ignoreLayout, bool elementEnabled)
{
    ChildRow c = Wide(100);
    c.active = active;
    c.ignoreLayout = ignoreLayout;
    c.elementEnabled = elementEnabled;
    return c;
}

const TextAnchor kUL = TextAnchor::UpperLeft;
// A third of the surplus: 400 less three children of 100 and two gaps of 10 leaves 80, so each
// child grows to 126.67 and the second starts at 136.67.
const float kThird = 80.0f / 3.0f;

// Rows fill the struct by position, and the expected list needs one entry for each child because
// the test indexes it by child. The last excluded child has its LayoutElement disabled and still
// stays out, so ignoreLayout counts even on a disabled element.
const GroupCase kGroupCases[] = {
    {"ForceExpandSharesTheSurplusEqually", false, 400, 50, 10, true, true, kUL, {0, 0, 0, 0},
     {Wide(100), Wide(100), Wide(100)},
     {Placement{0, 0, 100 + kThird, 50}, Placement{110 + kThird, 0, 100 + kThird, 50},
      Placement{220 + 2 * kThird, 0, 100 + kThird, 50}}},
    {"WithoutExpandTheRowIsPlacedByTheAlignment", false, 400, 50, 10, false, true, TextAnchor::MiddleCenter,
     {0, 0, 0, 0}, {Wide(100), Wide(100), Wide(100)},
     {Placement{40, 0, 100, 50}, Placement{150, 0, 100, 50},
      Placement{260, 0, 100, 50}}},
    {"BetweenMinimumAndPreferredEachMovesByTheSameFraction", false, 200, 50, 0, true, true, kUL, {0, 0, 0, 0},
     {Wide(150, 50), Wide(150, 50)},
     {Placement{0, 0, 100, 50}, Placement{100, 0, 100, 50}}},
    {"BelowTheTotalMinimumTheLastOverflows", false, 200, 50, 0, true, true, kUL, {0, 0, 0, 0},
     {Wide(200, 150), Wide(200, 150)},
     {Placement{0, 0, 150, 50}, Placement{150, 0, 150, 50}}},
    {"ForceExpandHeightFillsTheInnerHeight", false, 300, 80, 0, true, true, kUL, {2, 4, 5, 7},
     {Tall(30), Tall(30)},
     {Placement{2, 5, 147, 68}, Placement{149, 5, 147, 68}}},
    {"WithoutExpandHeightAChildIsAsTallAsItPrefersPlacedByAlignment", false, 300, 80, 0, true, false,
     TextAnchor::LowerLeft, {0, 0, 5, 7}, {Tall(30)}, {Placement{0, 43, 300, 30}}},
    {"AVerticalGroupStacksTopDown", true, 50, 400, 10, true, true, kUL, {0, 0, 0, 0},
     {Tall(100), Tall(100), Tall(100)},
     {Placement{0, 0, 50, 100 + kThird}, Placement{0, 110 + kThird, 50, 100 + kThird},
      Placement{0, 220 + 2 * kThird, 50, 100 + kThird}}},
    {"InactiveAndIgnoringChildrenTakeNoPartAndStay", false, 400, 50, 0, false, true, kUL, {0, 0, 0, 0},
     {Wide(100), Excluded(false, false, true), Excluded(true, true, true), Excluded(true, true, false), Wide(100)},
     {Placement{0, 0, 100, 50}, std::nullopt, std::nullopt, std::nullopt,
      Placement{100, 0, 100, 50}},
     Totals{0, 200, 0, 0, 0, 1}},
    {"AnEmptyHorizontalGroupReportsItsPaddingSums", false, 100, 100, 10, true, true, kUL, {3, 5, 7, 11}, {}, {},
     Totals{8, 8, 0, 18, 18, 0}},
    {"AnEmptyVerticalGroupReportsItsPaddingSums", true, 100, 100, 10, true, true, kUL, {3, 5, 7, 11}, {}, {},
     Totals{8, 8, 0, 18, 18, 0}},
};

// GoogleTest finds this overload by argument type and prints the case name in failures instead of
// the struct's raw bytes.
void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutGroupTest : public LayoutTest, public ::testing::WithParamInterface<GroupCase>
{
};

// Builds the tree from the row, notes where the children stand, runs one pass from the root and
// compares.
TEST_P(LayoutGroupTest, PlacesItsChildrenAndReportsItsTotals)
{
    const GroupCase& c = GetParam();
    UiRect* root = Rect("Group");
    Size(root, c.width, c.height);
    // The two branches have unrelated pointer types, so one is cast to the shared base and the
    // other converts to it.
    HorizontalOrVerticalLayoutGroup* group = c.vertical
                                                 ? static_cast<HorizontalOrVerticalLayoutGroup*>(
                                                       Add<VerticalLayoutGroup>(root))
                                                 : Add<HorizontalLayoutGroup>(root);
    group->set_spacing(c.spacing);
    group->set_childForceExpandWidth(c.forceExpandWidth);
    group->set_childForceExpandHeight(c.forceExpandHeight);
    group->set_childAlignment(c.alignment);
    // Changing the padding object in place does not reach the group as a change, so the new values
    // count on the explicit mark below.
    RectOffset* padding = group->get_padding();
    padding->set_left(c.padding[0]);
    padding->set_right(c.padding[1]);
    padding->set_top(c.padding[2]);
    padding->set_bottom(c.padding[3]);

    std::vector<UiRect*> children;
    for (const ChildRow& row : c.children)
    {
        UiRect* child = Rect("Child", root, row.active);
        // No expected rectangle is 10 wide or 10 high, so a child the group failed to size is
        // noticed.
        Size(child, 10, 10);
        auto* element = Add<LayoutElement>(child, "", row.elementEnabled);
        element->set_minWidth(row.minWidth);
        element->set_preferredWidth(row.preferredWidth);
        element->set_flexibleWidth(row.flexibleWidth);
        element->set_minHeight(row.minHeight);
        element->set_preferredHeight(row.preferredHeight);
        element->set_ignoreLayout(row.ignoreLayout);
        children.push_back(child);
    }
    // Taken after the whole tree is built and before the pass; children expected to stay are
    // compared with these.
    std::vector<Placement> before;
    for (UiRect* child : children)
        before.push_back(PlacementOf(child));
    LayoutRebuilder::MarkLayoutForRebuild(root);
    Update();

    for (size_t i = 0; i < children.size(); ++i)
    {
        const Placement now = PlacementOf(children[i]);
        const Placement want = c.expected[i].value_or(before[i]);
        EXPECT_NEAR(now.x, want.x, kTolerance) << "child " << i;
        EXPECT_NEAR(now.y, want.y, kTolerance) << "child " << i;
        EXPECT_NEAR(now.width, want.width, kTolerance) << "child " << i;
        EXPECT_NEAR(now.height, want.height, kTolerance) << "child " << i;
    }
    if (c.totals)
    {
        EXPECT_FLOAT_EQ(group->get_minWidth(), c.totals->minWidth);
        EXPECT_FLOAT_EQ(group->get_preferredWidth(), c.totals->preferredWidth);
        EXPECT_FLOAT_EQ(group->get_flexibleWidth(), c.totals->flexibleWidth);
        EXPECT_FLOAT_EQ(group->get_minHeight(), c.totals->minHeight);
        EXPECT_FLOAT_EQ(group->get_preferredHeight(), c.totals->preferredHeight);
        EXPECT_FLOAT_EQ(group->get_flexibleHeight(), c.totals->flexibleHeight);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutGroupTest, ::testing::ValuesIn(kGroupCases),
                         [](const ::testing::TestParamInfo<GroupCase>& info) { return info.param.name; });

// The queue is read between steps without running a pass, so each check sees just the requests
// made since the last Update.
TEST_F(LayoutTest, AGroupDirtiesOnANewPaddingObjectButNotOnTheSameSpacing)
{
    UiRect* root = Rect("Group");
    auto* group = Add<HorizontalLayoutGroup>(root);
    group->set_spacing(4.0f);
    Update();
    // Both setters are given the value the group already has, which must not queue it.
    group->set_spacing(4.0f);
    group->set_childAlignment(TextAnchor::UpperLeft);
    group->get_padding()->set_left(9); // in place: the group is not told
    EXPECT_TRUE(QueuedRoots().empty());

    // The new object has the same left value of 9 as the current padding, yet assigning it queues
    // the group: a different object is enough. Assigning that object a second time queues nothing.
    RectOffset* same = RectOffset::New();
    same->set_left(9);
    group->set_padding(same);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{root}));
    Update();
    group->set_padding(same);
    EXPECT_TRUE(QueuedRoots().empty());

    Rect("Added", root); // a new child changes the group's children
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{root}));
}

// The outer group decides the inner one's size, so resizing the inner rect must not start a pass;
// the outer has no group above it and must ask for itself.
TEST_F(LayoutTest, ANestedGroupResizedRequestsNothingARootGroupDoes)
{
    UiRect* outer = Rect("Outer");
    UiRect* inner = Rect("Inner", outer);
    Size(outer, 200, 200);
    Add<VerticalLayoutGroup>(outer);
    Add<HorizontalLayoutGroup>(inner);
    Update();
    // Asserted, not expected: if the outer group does not drive the inner width, the steps below
    // prove nothing.
    ASSERT_NEAR(PlacementOf(inner).width, 200.0f, kTolerance);

    inner->set_sizeDelta({30.0f, 30.0f});
    EXPECT_TRUE(QueuedRoots().empty());
    outer->set_sizeDelta({300.0f, 200.0f});
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{outer}));
    Update();
    // The outer group's pass replaces the size set by hand on the inner rect.
    EXPECT_NEAR(PlacementOf(inner).width, 300.0f, kTolerance);
}
} // namespace
