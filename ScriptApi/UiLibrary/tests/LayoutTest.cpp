// Layout elements, the layout utility's priority rules and the rebuilder's choice of root, its
// once-per-root queueing and its pass order, over rect trees built in code. A probe element of
// priority 0 stands in for the graphics that answer sizes; recording group and self-controller
// probes show the pass order. Passes run through Canvas.ForceUpdateCanvases (the registry's stage).

#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/LayoutElement.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/LayoutUtility.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Aliased: a using-declaration of the name would clash with the engine's RectTransform in a
// batched build that includes its header later.
using UiRect = OrvexEngine::RectTransform;
using OrvexEngine::Ref;
using namespace OrvexEngine::UI;

// One log for all probes, in call order. The pass order tests compare it whole, so an extra or
// repeated call fails them too.
std::vector<std::string> s_Calls;

// A probe labelled G that is asked to calculate horizontally logs "G.CalcH". A null label becomes
// a question mark, since Add sets the label only after the behaviour is made.
void RecordCall(Managed::StringObject* label, const char* what)
{
    s_Calls.push_back((label != nullptr ? Managed::StringToUTF8(label) : std::string("?")) + "." + what);
}

// A graphic-like element of priority 0 with settable answers (negative: no opinion).
struct ProbeElement : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;
    // The same three answers serve width and height, so a probe cannot answer differently for the
    // two axes.
    float m_Min = -1.0f;
    float m_Preferred = -1.0f;
    float m_Flexible = -1.0f;

    void CalculateLayoutInputHorizontal() { RecordCall(m_Label, "CalcH"); }
    void CalculateLayoutInputVertical() { RecordCall(m_Label, "CalcV"); }
    float get_min() const { return m_Min; }
    float get_preferred() const { return m_Preferred; }
    float get_flexible() const { return m_Flexible; }
    // Below the priority 1 of a LayoutElement, so a LayoutElement's answer on the same rect wins
    // whatever its size.
    int32_t get_layoutPriority() const { return 0; }

    // Each C++ getter is registered twice, under the width and the height name the interface asks
    // for. Callers find the methods by these registered names, so the strings must match the
    // interface exactly.
    static void RegisterManagedClass()
    {
        using namespace Managed;
        using P = ProbeElement;
        // Methods that implement an interface have to be virtual in the managed type system.
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<P>(RecordingScripts::kRecordingImage, "", "LayoutProbeElement",
                        ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<ILayoutElement>())
            .Field("m_Label", &P::m_Label, kFieldPrivate)
            .Field("m_Min", &P::m_Min, kFieldPrivate)
            .Field("m_Preferred", &P::m_Preferred, kFieldPrivate)
            .Field("m_Flexible", &P::m_Flexible, kFieldPrivate)
            .Method<&P::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", v)
            .Method<&P::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", v)
            .Method<&P::get_min>("get_minWidth", v)
            .Method<&P::get_preferred>("get_preferredWidth", v)
            .Method<&P::get_flexible>("get_flexibleWidth", v)
            .Method<&P::get_min>("get_minHeight", v)
            .Method<&P::get_preferred>("get_preferredHeight", v)
            .Method<&P::get_flexible>("get_flexibleHeight", v)
            .Method<&P::get_layoutPriority>("get_layoutPriority", v)
            .Done();
    }
};

// A layout group that records its calculation and control calls.
struct ProbeGroup : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;

    void CalculateLayoutInputHorizontal() { RecordCall(m_Label, "CalcH"); }
    void CalculateLayoutInputVertical() { RecordCall(m_Label, "CalcV"); }
    // One getter stands behind all six size properties. The group has no opinion on size, so it
    // takes part in the calculation calls without influencing an answer.
    float get_none() const { return -1.0f; }
    int32_t get_layoutPriority() const { return 0; }
    void SetLayoutHorizontal() { RecordCall(m_Label, "SetH"); }
    void SetLayoutVertical() { RecordCall(m_Label, "SetV"); }

    // The interfaces decide which calls the probe gets: as an element it is calculated, as a
    // controller it is set, and as a group it lets the search for the root climb from a child to
    // its rect.
    static void RegisterManagedClass()
    {
        using namespace Managed;
        using P = ProbeGroup;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<P>(RecordingScripts::kRecordingImage, "", "LayoutProbeGroup",
                        ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<ILayoutElement>())
            .Interface(ClassOf<ILayoutController>())
            .Interface(ClassOf<ILayoutGroup>())
            .Field("m_Label", &P::m_Label, kFieldPrivate)
            .Method<&P::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", v)
            .Method<&P::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", v)
            .Method<&P::get_none>("get_minWidth", v)
            .Method<&P::get_none>("get_preferredWidth", v)
            .Method<&P::get_none>("get_flexibleWidth", v)
            .Method<&P::get_none>("get_minHeight", v)
            .Method<&P::get_none>("get_preferredHeight", v)
            .Method<&P::get_none>("get_flexibleHeight", v)
            .Method<&P::get_layoutPriority>("get_layoutPriority", v)
            .Method<&P::SetLayoutHorizontal>("SetLayoutHorizontal", v)
            .Method<&P::SetLayoutVertical>("SetLayoutVertical", v)
            .Done();
    }
};

// A controller of its own rect (as a fitter is) that records its calls.
struct ProbeSelfController : OrvexEngine::MonoBehaviour
{
    // The label is the only thing that tells two probes apart in the log.
    Managed::StringObject* m_Label;
    void SetLayoutHorizontal() { RecordCall(m_Label, "SetH"); }
    void SetLayoutVertical() { RecordCall(m_Label, "SetV"); }

    // It does not implement ILayoutElement, so a pass sets it but does not calculate it. The
    // self-controller interface is what puts it ahead of a group on the same rect.
    static void RegisterManagedClass()
    {
        using namespace Managed;
        using P = ProbeSelfController;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<P>(RecordingScripts::kRecordingImage, "", "LayoutProbeSelfController",
                        ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<ILayoutController>())
            .Interface(ClassOf<ILayoutSelfController>())
            .Field("m_Label", &P::m_Label, kFieldPrivate)
            .Method<&P::SetLayoutHorizontal>("SetLayoutHorizontal", v)
            .Method<&P::SetLayoutVertical>("SetLayoutVertical", v)
            .Done();
    }
};

// Gives each test an empty queue, an empty log and its own world, and destroys the objects the
// test made. Rect makes the tree, Add puts components on it, and Update runs the queued passes.
class LayoutTest : public ::testing::Test
{
protected:
    // The library's classes, its assembly name and the internal calls are in place before the
    // world is made and the first pass runs.
    void SetUp() override
    {
        RegisterUiLibraryClasses();
        Managed::ClassOf<ProbeElement>();
        Managed::ClassOf<ProbeGroup>();
        Managed::ClassOf<ProbeSelfController>();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        // The library's image beside the engine's and the recording one, as the player lists it.
        std::vector<std::string> names = manager.GetAssemblyNames();
        // The manager outlives a single test, so the name is added only when it is not yet listed;
        // otherwise each test would append it again.
        if (std::find(names.begin(), names.end(), std::string(kUiAssemblyFileName)) == names.end())
        {
            names.push_back(kUiAssemblyFileName);
            manager.SetAssemblyNames(names);
            manager.AfterLoad(0);
        }
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        RegisterValueTypeInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        // The result is not used: the call makes sure the registry exists before the first Update.
        CanvasUpdateRegistry::get_instance();
        Update(); // requests that earlier teardowns made (a destroyed parent re-drives its children)
        // Cleared after the Update above, because that pass may itself log calls.
        s_Calls.clear();
    }
    // Runs the pending passes while the objects still exist, then destroys them, and lets go of
    // the world last.
    void TearDown() override
    {
        Update(); // nothing stays queued for the next test
        // Newest first, so a child made after its parent goes before it. Going through the
        // instance ID skips objects that are already gone, such as a root the test destroyed
        // together with its children.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_World.reset();
    }

    // Makes a game object with a RectTransform and returns its script wrapper. A parent must
    // itself come from Rect, because its native object is looked up in the list kept here.
    UiRect* Rect(const char* name, UiRect* parent = nullptr, bool active = true)
    {
        ::GameObject* made = CreateGameObject(name, active ? 1 : 0, 0, "RectTransform", nullptr);
        // The ID is kept and not the pointer, since a test may destroy the object before TearDown.
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&NativeOf(parent)->GetTransform());
        auto* rect = static_cast<UiRect*>(ScriptingWrapperFor(&made->GetTransform()));
        // Remembers which native object belongs to the wrapper; NativeOf depends on this entry.
        m_Rects.push_back({rect, made});
        return rect;
    }
    ::GameObject* NativeOf(UiRect* rect) const
    {
        // Entries are not removed when an object is destroyed, so a pointer found here is good
        // only as long as the object lives.
        for (const auto& [wrapper, gameObject] : m_Rects)
            if (wrapper == rect)
                return gameObject;
        return nullptr;
    }
    // Adds a script component of managed class T to the rect and returns its wrapper. The rect
    // must come from Rect and still be alive.
    template <typename T> T* Add(UiRect* rect, const char* label = "", bool enabled = true)
    {
        ::MonoBehaviour& native = m_World->AddBehaviour(*NativeOf(rect), Managed::ClassOf<T>(), "", enabled);
        auto* made = static_cast<T*>(ScriptingWrapperFor(&native));
        // Types without an m_Label, such as LayoutElement, skip this at compile time and ignore
        // the label argument.
        if constexpr (requires { made->m_Label; })
            made->m_Label = Managed::StringNew(label);
        return made;
    }

    static void Update() { OrvexEngine::Canvas::ForceUpdateCanvases(); }
    // Returns the registry's own queue, not a copy, so counts read through it change as marks are
    // made and passes run.
    static Collections::IndexedSet<ICanvasElement>& Queue()
    {
        return CanvasUpdateRegistry::get_instance()->m_LayoutRebuildQueue;
    }
    // The roots of the queued requests, in queue order.
    static std::vector<OrvexEngine::Transform*> QueuedRoots()
    {
        // Lets a test compare the roots and their number at once: a doubled request would show up
        // as a second entry.
        std::vector<OrvexEngine::Transform*> roots;
        for (int32_t i = 0; i < Queue().get_Count(); ++i)
            roots.push_back(ICanvasElement::GetTransform(Queue().get_Item(i)).Get());
        return roots;
    }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    std::vector<int> m_Made;
    // Pairs each wrapper with its native object, as the layout calls take the former and creation
    // and destruction the latter.
    std::vector<std::pair<UiRect*, ::GameObject*>> m_Rects;
};

// --- LayoutUtility -------------------------------------------------------------------------

enum class Kind
{
    Element, // a LayoutElement (priority 1)
    Probe,   // a priority-0 element
};
// One component to put on the rect; order in the list is the order of adding, which decides
// between equal answers.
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
// One question to LayoutUtility, with the value it must give and the component that must be named
// as its source.
struct UtilityCase
{
    const char* name;
    std::vector<ElementCase> elements;
    Query query;
    float expected;
    int source; // index into elements, -1 for none
    // The rect is made inactive while its elements stay enabled.
    bool inactiveObject = false;
    // Destroys the native object after the elements were added, so the zero comes from the
    // destruction and not from an empty rect.
    bool destroyRect = false;
};

// Higher priority wins first: 50 from a LayoutElement beats 100 from a probe. Within one priority
// the larger answer wins, 40 over 30, and on a tie the earlier component is the source. A negative
// value is no answer, but 0 is one, so a flexible 0 of priority 1 beats a probe's 1. With minimum
// 80 and preferred 50 the preferred size is 80.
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

// Adds the listed components in order, then asks twice: once for the source and once for the size.
TEST_P(LayoutUtilityTest, AnswersByPriorityThenSize)
{
    const UtilityCase& c = GetParam();
    UiRect* rect = Rect("Rect", nullptr, !c.inactiveObject);
    // Kept in the order of the case's elements, so the expected source index points straight at
    // the component.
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

    // The property alone gives the winning component. The size is asked for separately because the
    // preferred size also takes the minimum into account.
    const LayoutUtility::Property property = c.query == Query::PreferredWidth
                                                 ? &ILayoutElement::get_preferredWidth
                                                 : &ILayoutElement::get_flexibleWidth;
    ILayoutElement* source = reinterpret_cast<ILayoutElement*>(&made); // anything but null
    LayoutUtility::GetLayoutProperty(rect, property, 0.0f, &source);
    // Axis 0 is the width, matching the width property chosen above.
    const float answered = c.query == Query::PreferredWidth ? LayoutUtility::GetPreferredSize(rect, 0)
                                                            : LayoutUtility::GetFlexibleSize(rect, 0);
    EXPECT_FLOAT_EQ(answered, c.expected);
    // A negative index means the source must have been overwritten with null.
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
    // Both rects above the child carry a group, so the climb passes the parent and ends at the
    // grandparent.
    UiRect* grandparent = Rect("Grandparent");
    UiRect* parent = Rect("Parent", grandparent);
    UiRect* child = Rect("Child", parent);
    Add<ProbeGroup>(grandparent, "G");
    Add<ProbeGroup>(parent, "P");
    LayoutRebuilder::MarkLayoutForRebuild(child);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{grandparent}));
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the rest of the text open.
    const std::string text = Managed::StringToUTF8(Managed::ObjectToString(Queue().get_Item(0)));
    EXPECT_EQ(text.rfind("(Layout Rebuilder for) ", 0), 0u) << text;
    Update();

    // Here the topmost rect has no group. The climb from the leaf stops at the middle rect even
    // though a parent follows.
    UiRect* top = Rect("Top");
    UiRect* middle = Rect("Middle", top);
    UiRect* leaf = Rect("Leaf", middle);
    Add<ProbeGroup>(middle, "M");
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{middle}));
}

// A disabled group does not count as a group, and the child has no controller of its own, so at
// first there is no root to queue.
TEST_F(LayoutTest, ADisabledGroupOnTheParentEndsTheClimb)
{
    UiRect* parent = Rect("Parent");
    UiRect* child = Rect("Child", parent);
    Add<ProbeGroup>(parent, "P", false);
    LayoutRebuilder::MarkLayoutForRebuild(child);
    EXPECT_TRUE(QueuedRoots().empty());

    // With a controller on the child, the child itself becomes the root, though the parent's group
    // is still disabled.
    Add<ProbeSelfController>(child, "C");
    LayoutRebuilder::MarkLayoutForRebuild(child);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{child}));
}

// An element only answers sizes and controls nothing, so it does not make the parent a root.
// Marking null is accepted and queues nothing.
TEST_F(LayoutTest, ARectWithoutControllerOrGroupAboveQueuesNothing)
{
    UiRect* parent = Rect("Parent");
    UiRect* child = Rect("Child", parent);
    Add<ProbeElement>(parent, "E");
    LayoutRebuilder::MarkLayoutForRebuild(child);
    LayoutRebuilder::MarkLayoutForRebuild(nullptr);
    EXPECT_TRUE(QueuedRoots().empty());
}

// The three marks come from two children but lead to the same root, so they collapse into one
// queued request.
TEST_F(LayoutTest, ManyMarksUnderOneRootRunOnePass)
{
    UiRect* group = Rect("Group");
    UiRect* a = Rect("A", group);
    UiRect* b = Rect("B", group);
    Add<ProbeGroup>(group, "G");
    LayoutRebuilder::MarkLayoutForRebuild(a);
    LayoutRebuilder::MarkLayoutForRebuild(b);
    LayoutRebuilder::MarkLayoutForRebuild(a);
    EXPECT_EQ(Queue().get_Count(), 1);
    Update();
    // The horizontal axis is calculated and set completely before the vertical one starts, so
    // heights can depend on the widths just given.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"G.CalcH", "G.SetH", "G.CalcV", "G.SetV"}));
}

TEST_F(LayoutTest, ALayoutElementDirtiesOnlyOnARealChange)
{
    UiRect* group = Rect("Group");
    UiRect* child = Rect("Child", group);
    Add<ProbeGroup>(group, "G");
    auto* element = Add<LayoutElement>(child);
    Update(); // the enabling's request
    // -1 is the value a new LayoutElement already has, so setting it is no change. The request
    // after the change to 20 names the parent's group as root, not the child.
    element->set_preferredWidth(-1.0f);
    EXPECT_TRUE(QueuedRoots().empty());
    element->set_preferredWidth(20.0f);
    EXPECT_EQ(QueuedRoots(), (std::vector<OrvexEngine::Transform*>{group}));
}

// The group is added first on purpose: the expected order then shows that self-controllers go
// first by kind and not by component order.
TEST_F(LayoutTest, ASelfControllerIsSetBeforeAGroupOnTheSameRect)
{
    UiRect* rect = Rect("Rect");
    Add<ProbeGroup>(rect, "Group");
    Add<ProbeSelfController>(rect, "Fitter");
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    Update();
    // The fitter has no calculation entries because it is not a layout element.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"Group.CalcH", "Fitter.SetH", "Group.SetH", "Group.CalcV",
                                                 "Fitter.SetV", "Group.SetV"}));
}

// Sizes are gathered from the leaves up, since a group needs its children's sizes, and applied
// from the root down, since a child is set within the rect its parent gave it.
TEST_F(LayoutTest, ChildrenAreCalculatedBeforeTheirParentAndControlledAfterIt)
{
    UiRect* root = Rect("Root");
    UiRect* inner = Rect("Inner", root);
    UiRect* second = Rect("Second", root);
    UiRect* leaf = Rect("Leaf", inner);
    Add<ProbeGroup>(root, "R");
    Add<ProbeGroup>(inner, "I");
    Add<ProbeSelfController>(second, "S");
    Add<ProbeElement>(leaf, "L");
    // Marking the leaf is enough: the climb goes through the inner group to the root, and the pass
    // covers the whole tree, including the second branch.
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    Update();
    // Second has a controller but no element: controlled, not calculated; Leaf the reverse.
    EXPECT_EQ(s_Calls,
              (std::vector<std::string>{"L.CalcH", "I.CalcH", "R.CalcH", "R.SetH", "I.SetH", "S.SetH",
                                        "L.CalcV", "I.CalcV", "R.CalcV", "R.SetV", "I.SetV", "S.SetV"}));
}

// The request stays queued while its root is destroyed, and the child goes with the root. The
// stage must drop the request without calling either probe.
TEST_F(LayoutTest, ARootDestroyedBeforeTheStageGetsNoCall)
{
    UiRect* root = Rect("Root");
    UiRect* child = Rect("Child", root);
    Add<ProbeGroup>(root, "R");
    Add<ProbeGroup>(child, "C");
    LayoutRebuilder::MarkLayoutForRebuild(child);
    DestroyObjectChecked(NativeOf(root), false);
    Update();
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(Queue().get_Count(), 0);
}
} // namespace
