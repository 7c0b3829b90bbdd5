// Layout elements, the layout utility's priority rules and the rebuilder's choice of root, its
// once-per-root queueing and its pass order, over rect trees built in code. A probe element of
// priority 0 stands in for the graphics that answer sizes; recording group and self-controller
// probes show the pass order. Passes run through Canvas.ForceUpdateCanvases (the registry's stage).

#include "ScriptApi/UiLibrary/tests/LayoutTestSupport.h"

#include "ScriptApi/UiLibrary/UI/LayoutElement.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/LayoutUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using OrvexEngine::RectTransform;
using OrvexEngine::Ref;
using namespace OrvexEngine::UI;
using namespace LayoutTestSupport;

// --- LayoutUtility -------------------------------------------------------------------------

enum class Kind
{
    Element, // a LayoutElement (priority 1)
    Probe,   // a priority-0 element
};
struct ElementCase
{
    Kind kind;
    float min;
    float preferred;
    float flexible;
    bool enabled = true;
};
enum class Query
{
    PreferredWidth,
    FlexibleWidth,
};
struct UtilityCase
{
    const char* name;
    std::vector<ElementCase> elements;
    Query query;
    float expected;
    int source; // index into elements, -1 for none
    bool inactiveObject = false;
    bool destroyRect = false;
};

const UtilityCase kUtilityCases[] = {
    {"ALayoutElementOverridesALargerPriorityZeroAnswer",
     {{Kind::Element, -1, 50, -1}, {Kind::Probe, -1, 100, -1}},
     Query::PreferredWidth,
     50,
     0},
    {"PreferredNeverFallsBelowMinimum", {{Kind::Element, 80, 50, -1}}, Query::PreferredWidth, 80, 0},
    {"EqualPrioritiesTakeTheLargerAnswer",
     {{Kind::Probe, -1, 30, -1}, {Kind::Probe, -1, 40, -1}},
     Query::PreferredWidth,
     40,
     1},
    {"EqualAnswersReportTheFirst",
     {{Kind::Probe, -1, 40, -1}, {Kind::Probe, -1, 40, -1}},
     Query::PreferredWidth,
     40,
     0},
    {"AFlexibleZeroTakesPartAndWins",
     {{Kind::Element, -1, -1, 0}, {Kind::Probe, -1, -1, 1}},
     Query::FlexibleWidth,
     0,
     0},
    {"ADisabledElementIsSkipped",
     {{Kind::Element, -1, 50, -1, false}, {Kind::Probe, -1, 100, -1}},
     Query::PreferredWidth,
     100,
     1},
    {"ElementsOnAnInactiveObjectAreSkipped",
     {{Kind::Element, -1, 50, -1}},
     Query::PreferredWidth,
     0,
     -1,
     true},
    {"ARectWithoutElementsAnswersZero", {}, Query::PreferredWidth, 0, -1},
    {"ARectWithoutElementsAnswersZeroFlexible", {}, Query::FlexibleWidth, 0, -1},
    {"ADestroyedRectAnswersZeroAndNoSource",
     {{Kind::Probe, -1, 100, -1}},
     Query::PreferredWidth,
     0,
     -1,
     false,
     true},
};

class LayoutUtilityTest : public LayoutTest, public ::testing::WithParamInterface<UtilityCase>
{
};

TEST_P(LayoutUtilityTest, AnswersByPriorityThenSize)
{
    const UtilityCase& c = GetParam();
    RectTransform* rect = Rect("Rect", nullptr, !c.inactiveObject);
    std::vector<Managed::ObjectHeader*> made;
    for (const ElementCase& wanted : c.elements)
    {
        if (wanted.kind == Kind::Element)
        {
            auto* element = Add<LayoutElement>(rect, "", wanted.enabled);
            element->set_minWidth(wanted.min);
            element->set_preferredWidth(wanted.preferred);
            element->set_flexibleWidth(wanted.flexible);
            made.push_back(element);
        }
        else
        {
            auto* probe = Add<ProbeElement>(rect, "P", wanted.enabled);
            probe->m_Min = wanted.min;
            probe->m_Preferred = wanted.preferred;
            probe->m_Flexible = wanted.flexible;
            made.push_back(probe);
        }
    }
    if (c.destroyRect)
        DestroyObjectChecked(NativeOf(rect), false);

    const LayoutUtility::Property property = c.query == Query::PreferredWidth
                                                 ? &ILayoutElement::get_preferredWidth
                                                 : &ILayoutElement::get_flexibleWidth;
    ILayoutElement* source = reinterpret_cast<ILayoutElement*>(&made); // anything but null
    LayoutUtility::GetLayoutProperty(rect, property, 0.0f, &source);
    const float answered = c.query == Query::PreferredWidth ? LayoutUtility::GetPreferredSize(rect, 0)
                                                            : LayoutUtility::GetFlexibleSize(rect, 0);
    EXPECT_FLOAT_EQ(answered, c.expected);
    if (c.source < 0)
        EXPECT_EQ(source, nullptr);
    else
        EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>(source), made[static_cast<size_t>(c.source)]);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutUtilityTest, ::testing::ValuesIn(kUtilityCases),
                         [](const ::testing::TestParamInfo<UtilityCase>& info) { return info.param.name; });

// --- LayoutRebuilder -----------------------------------------------------------------------

TEST_F(LayoutTest, TheRootIsTheTopOfTheUnbrokenChainOfEnabledGroups)
{
    RectTransform* grandparent = Rect("Grandparent");
    RectTransform* parent = Rect("Parent", grandparent);
    RectTransform* child = Rect("Child", parent);
    Add<ProbeGroup>(grandparent, "G");
    Add<ProbeGroup>(parent, "P");
    LayoutRebuilder::MarkLayoutForRebuild(child);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{grandparent}));
    const std::string text = Managed::StringToUTF8(Managed::ObjectToString(Queue().get_Item(0)));
    EXPECT_EQ(text.rfind("(Layout Rebuilder for) ", 0), 0u) << text;
    Update();

    RectTransform* top = Rect("Top");
    RectTransform* middle = Rect("Middle", top);
    RectTransform* leaf = Rect("Leaf", middle);
    Add<ProbeGroup>(middle, "M");
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{middle}));
}

TEST_F(LayoutTest, ADisabledGroupOnTheParentEndsTheClimb)
{
    RectTransform* parent = Rect("Parent");
    RectTransform* child = Rect("Child", parent);
    Add<ProbeGroup>(parent, "P", false);
    LayoutRebuilder::MarkLayoutForRebuild(child);
    EXPECT_TRUE(QueuedRoots().empty());

    Add<ProbeSelfController>(child, "C");
    LayoutRebuilder::MarkLayoutForRebuild(child);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{child}));
}

TEST_F(LayoutTest, ARectWithoutControllerOrGroupAboveQueuesNothing)
{
    RectTransform* parent = Rect("Parent");
    RectTransform* child = Rect("Child", parent);
    Add<ProbeElement>(parent, "E");
    LayoutRebuilder::MarkLayoutForRebuild(child);
    LayoutRebuilder::MarkLayoutForRebuild(nullptr);
    EXPECT_TRUE(QueuedRoots().empty());
}

TEST_F(LayoutTest, ManyMarksUnderOneRootRunOnePass)
{
    RectTransform* group = Rect("Group");
    RectTransform* a = Rect("A", group);
    RectTransform* b = Rect("B", group);
    Add<ProbeGroup>(group, "G");
    LayoutRebuilder::MarkLayoutForRebuild(a);
    LayoutRebuilder::MarkLayoutForRebuild(b);
    LayoutRebuilder::MarkLayoutForRebuild(a);
    EXPECT_EQ(Queue().get_Count(), 1);
    Update();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"G.CalcH", "G.SetH", "G.CalcV", "G.SetV"}));
}

TEST_F(LayoutTest, ALayoutElementDirtiesOnlyOnARealChange)
{
    RectTransform* group = Rect("Group");
    RectTransform* child = Rect("Child", group);
    Add<ProbeGroup>(group, "G");
    auto* element = Add<LayoutElement>(child);
    Update(); // the enabling's request
    element->set_preferredWidth(-1.0f);
    EXPECT_TRUE(QueuedRoots().empty());
    element->set_preferredWidth(20.0f);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{group}));
}

TEST_F(LayoutTest, ASelfControllerIsSetBeforeAGroupOnTheSameRect)
{
    RectTransform* rect = Rect("Rect");
    Add<ProbeGroup>(rect, "Group");
    Add<ProbeSelfController>(rect, "Fitter");
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    Update();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"Group.CalcH", "Fitter.SetH", "Group.SetH", "Group.CalcV",
                                                 "Fitter.SetV", "Group.SetV"}));
}

TEST_F(LayoutTest, ChildrenAreCalculatedBeforeTheirParentAndControlledAfterIt)
{
    RectTransform* root = Rect("Root");
    RectTransform* inner = Rect("Inner", root);
    RectTransform* second = Rect("Second", root);
    RectTransform* leaf = Rect("Leaf", inner);
    Add<ProbeGroup>(root, "R");
    Add<ProbeGroup>(inner, "I");
    Add<ProbeSelfController>(second, "S");
    Add<ProbeElement>(leaf, "L");
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    Update();
    // Second has a controller but no element: controlled, not calculated; Leaf the reverse.
    EXPECT_EQ(s_Calls,
              (std::vector<std::string>{"L.CalcH", "I.CalcH", "R.CalcH", "R.SetH", "I.SetH", "S.SetH",
                                        "L.CalcV", "I.CalcV", "R.CalcV", "R.SetV", "I.SetV", "S.SetV"}));
}

TEST_F(LayoutTest, ARootDestroyedBeforeTheStageGetsNoCall)
{
    RectTransform* root = Rect("Root");
    RectTransform* child = Rect("Child", root);
    Add<ProbeGroup>(root, "R");
    Add<ProbeGroup>(child, "C");
    LayoutRebuilder::MarkLayoutForRebuild(child);
    DestroyObjectChecked(NativeOf(root), false);
    Update();
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(Queue().get_Count(), 0);
}
} // namespace
