// The selectable's states through recorded taps, canvas groups and properties; the automatic and
// explicit navigation; toggles and their groups; the slider and the scrollbar, each in a table of
// cases. Controls sit on rects in screen pixels; pointer input is recorded touches through the
// touch module, and the right-button, move and submit rows send their event data directly as the
// input modules would.

#include "ScriptApi/UiLibrary/tests/ControlsTestSupport.h"

#include "Platform/ManagedRuntime/Delegate.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/Scrollbar.h"
#include "ScriptApi/UiLibrary/UI/Selectable.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"
#include "ScriptApi/UiLibrary/UI/Toggle.h"
#include "ScriptApi/UiLibrary/UI/ToggleGroup.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <cmath>
#include <string>

namespace ControlsCases
{
using namespace ControlsTest;
using OrvexEngine::Color;
using OrvexEngine::UI::Graphic;
using OrvexEngine::UI::Image;
using OrvexEngine::UI::Navigation;
using OrvexEngine::UI::Scrollbar;
using OrvexEngine::UI::Selectable;
using OrvexEngine::UI::Slider;
using OrvexEngine::UI::Toggle;
using OrvexEngine::UI::ToggleGroup;
using State = Selectable::SelectionState;

// A graphic that draws nothing: tints and fades land in its canvas renderer.
struct ControlsTint : Graphic
{
    // Naming Graphic as the parent class is what lets an instance pass the Graphic check in
    // ControlsTestBase::Tint and serve as a control's target graphic.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ControlsTint>(RecordingScripts::kRecordingImage, "", "ControlsTint",
                                            Managed::ClassOf<Graphic>())
            .Done();
    }
};

// Records the values the controls' events carry, as "label:value".
struct ValueProbe : Managed::ObjectHeader
{
    Managed::StringObject* m_Label;
    void OnBool(bool value)
    {
        Calls().push_back(Managed::StringToUTF8(m_Label) + (value ? ":true" : ":false"));
    }
    void OnFloat(float value)
    {
        // std::to_string writes six decimals, so 5 under the label S is logged as "S:5.000000".
        // Expected strings have to be built the same way, and ScrollbarTest::Hold parses this
        // format back into a number.
        Calls().push_back(Managed::StringToUTF8(m_Label) + ":" + std::to_string(value));
    }
    // Listener finds OnBool and OnFloat by the names given here, so renaming a method means
    // changing the string here and in the tests that pass it.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ValueProbe>(RecordingScripts::kRecordingImage, "", "ControlsValueProbe")
            .Field("m_Label", &ValueProbe::m_Label)
            .Method<&ValueProbe::OnBool>("OnBool")
            .Method<&ValueProbe::OnFloat>("OnFloat")
            .Done();
    }
};

// Compares alpha along with the colour channels, so a control with the right shade but the wrong
// opacity does not match.
bool Near(Color a, Color b, float tolerance = 1e-5f)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}
std::string Text(Color c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

const Color kControlWhite{1.0f, 1.0f, 1.0f, 1.0f};
// These are the tints a control shows with its default colours: about 0.961 when highlighted and
// 0.784 when pressed. Disabled is the pressed grey at roughly half alpha, so alpha is what tells
// those two apart.
const float kControlHighlighted = 245.0f / 255.0f;
const float kControlPressed = 200.0f / 255.0f;
const Color kControlDisabled{kControlPressed, kControlPressed, kControlPressed, 128.0f / 255.0f};

// Shared ground for the control tests: a 640 x 960 canvas, builders for controls with a tint
// graphic, and probes that log event values to Calls(). A test builds a control, feeds it touches
// or event data, runs frames, then reads the tint or the log.
class ControlsTestBase : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        // The returned classes are dropped; the calls are made early so that both test classes are
        // known to the runtime before a test creates an instance.
        Managed::ClassOf<ControlsTint>();
        Managed::ClassOf<ValueProbe>();
        m_Canvas = Rect("Canvas", nullptr, Vector2(0, 0), Vector2(640, 960));
    }

    // A rect centred at `centre`.
    UiRect* Centred(const char* name, UiRect* parent, Vector2 centre, Vector2 size,
                    const char* component = nullptr)
    {
        // Turns a centre into the lower left corner that Rect takes, relative to the parent:
        // centre (150, 150) with size 100 gives the corner (100, 100).
        return Rect(name, parent, centre - size * 0.5f, size, component);
    }
    // A control of class T on a rect with a tint graphic (added first, so Awake takes it).
    template <typename T> T* Control(const char* name, UiRect* parent, Vector2 centre, Vector2 size)
    {
        UiRect* rect = Centred(name, parent, centre, size, "CanvasRenderer");
        Add<ControlsTint>(rect);
        return Add<T>(rect);
    }
    // Reads the colour from the canvas renderer, where the state tints arrive, and not from the
    // graphic's own colour. A control without a usable target graphic gives a default Color.
    static Color Tint(Selectable* control)
    {
        return Managed::ObjectIsInstance(control->m_TargetGraphic.Get(), Managed::ClassOf<Graphic>()) !=
                       nullptr
                   ? control->m_TargetGraphic->get_canvasRenderer()->GetColor()
                   : Color{};
    }
    ValueProbe* Probe(const char* label)
    {
        auto* probe = static_cast<ValueProbe*>(Managed::ObjectNewConstructed(Managed::ClassOf<ValueProbe>()));
        probe->m_Label = Managed::StringNew(label);
        return probe;
    }
    static Managed::DelegateObject* Listener(ValueProbe* probe, const char* method)
    {
        return Managed::DelegateNew(nullptr, probe,
                                    OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<ValueProbe>(), method));
    }
    // The engine's canvas group on `rect`'s object.
    ::UI::CanvasGroup* Group(UiRect* rect) { return NativeOf(rect)->QueryComponent<::UI::CanvasGroup>(); }
    // Sends the move event straight to the target's object, with just the direction set. What
    // happens to the selection is then the target's own doing.
    void Move(Selectable* target, MoveDirection direction)
    {
        auto* data = AxisEventData::New(m_System);
        data->set_moveDir(direction);
        ExecuteEvents::Execute<IMoveHandler>(target->get_gameObject(), data,
                                             ExecuteEvents::get_moveHandler());
    }

    UiRect* m_Canvas = nullptr;
};

// --- Selectable states -----------------------------------------------------------------------

enum class Action
{
    HoldPress,  // a press that stays down
    Tap,        // press and release
    RightPress, // a right-button press sent as its event data
};
enum class Groups
{
    None,
    ParentNotInteractable,
    ChildIgnoresParents,      // the control's parent ignores a non-interactable grandparent
    SameLevelNotInteractable, // the group that ignores its parents is not interactable
};
// What is shown and what is stored are checked apart because they can differ: a control held down
// under a non-interactable group looks disabled while its stored state is still Pressed.
struct StateCase
{
    const char* name;
    Action action;
    Color shown;
    State stored;
    bool navigationNone = false;
    float multiplier = 1.0f;
    Groups groups = Groups::None;
};

// A tap leaves the control selected, hence Highlighted after the release; with navigation off it
// is not selected and falls back to Normal. With multiplier 2 the pressed grey becomes 400 / 255,
// about 1.57, and alpha 2, which shows that the tint is not clamped to 1.
const StateCase kStateCases[] = {
    {"APressShowsPressed",
     Action::HoldPress,
     {kControlPressed, kControlPressed, kControlPressed, 1.0f},
     State::Pressed},
    {"TheReleaseOverTheControlShowsHighlightedWhileSelected",
     Action::Tap,
     {kControlHighlighted, kControlHighlighted, kControlHighlighted, 1.0f},
     State::Highlighted},
    {"ATapWithoutNavigationEndsNormal", Action::Tap, kControlWhite, State::Normal, true},
    {"MultiplierTwoDoublesEveryChannelAlphaToo",
     Action::HoldPress,
     {2 * kControlPressed, 2 * kControlPressed, 2 * kControlPressed, 2.0f},
     State::Pressed,
     false,
     2.0f},
    {"ANonInteractableParentGroupShowsDisabled", Action::HoldPress, kControlDisabled, State::Pressed, false,
     1.0f, Groups::ParentNotInteractable},
    {"AChildGroupIgnoringItsParentsShields",
     Action::HoldPress,
     {kControlPressed, kControlPressed, kControlPressed, 1.0f},
     State::Pressed,
     false,
     1.0f,
     Groups::ChildIgnoresParents},
    {"ANonInteractableGroupOnTheSameLevelStillDisables", Action::HoldPress, kControlDisabled, State::Pressed,
     false, 1.0f, Groups::SameLevelNotInteractable},
    {"ARightButtonPressChangesNothing", Action::RightPress, kControlWhite, State::Normal},
};

class SelectableStateTest : public ControlsTestBase, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(SelectableStateTest, ShowsTheStateByTint)
{
    const StateCase& c = GetParam();
    // Positions are relative to the parent. Outer's corner lands at (120, 280), Inner's at (170,
    // 330) and the control's at (270, 430), so the control's centre is the canvas centre (320,
    // 480), the point pressed below.
    UiRect* outer = Centred("Outer", m_Canvas, Vector2(320, 480), Vector2(400, 400), "CanvasGroup");
    UiRect* inner = Centred("Inner", outer, Vector2(200, 200), Vector2(300, 300), "CanvasGroup");
    auto* control = Control<Selectable>("Control", inner, Vector2(150, 150), Vector2(100, 100));
    Hittable(static_cast<UiRect*>(control->get_transform().Get()));
    if (c.navigationNone)
    {
        // The getter's result is a copy to edit; the change takes effect when it is passed back to
        // the setter. The colours below follow the same pattern.
        Navigation navigation = control->get_navigation();
        navigation.m_Mode = Navigation::Mode::None;
        control->set_navigation(navigation);
    }
    OrvexEngine::UI::ColorBlock colors = control->get_colors();
    colors.m_ColorMultiplier = c.multiplier;
    control->set_colors(colors);
    switch (c.groups)
    {
    case Groups::None:
        break;
    case Groups::ParentNotInteractable:
        Group(outer)->SetInteractable(false);
        break;
    case Groups::ChildIgnoresParents:
        // Groups are consulted from the control upwards. The search ends at the inner group
        // because it ignores its parents, so the outer group's setting does not reach the control.
        Group(inner)->m_IgnoreParentGroups = true;
        Group(outer)->SetInteractable(false);
        break;
    case Groups::SameLevelNotInteractable:
        // One group a level here: the ignoring group is itself the non-interactable one.
        Group(inner)->m_IgnoreParentGroups = true;
        // Ignoring parents cuts off only the groups above. The inner group's own flag still
        // counts, so the control is disabled.
        Group(inner)->SetInteractable(false);
        break;
    }
    Frame(0.02);

    switch (c.action)
    {
    case Action::HoldPress:
        Press(320, 480);
        Frame(0.02);
        break;
    case Action::Tap:
        Press(320, 480);
        Frame(0.02);
        Release();
        Frame(0.02);
        break;
    case Action::RightPress:
    {
        // Recorded touches act as the left button, so a right press has to be built by hand and
        // sent to the handler directly.
        auto* data = PointerEventData::New(m_System);
        data->button = PointerEventData::InputButton::Right;
        data->position = Vector2(320, 480);
        ExecuteEvents::Execute<IPointerDownHandler>(control->get_gameObject(), data,
                                                    ExecuteEvents::get_pointerDownHandler());
        break;
    }
    }
    Frames(4, 0.04); // past the fade time
    EXPECT_TRUE(Near(Tint(control), c.shown)) << Text(Tint(control));
    EXPECT_EQ(control->get_currentSelectionState(), c.stored);
}

// gtest accepts only letters, digits and underscores in a parameter name and requires each to be
// unique, so the case names are written as single words.
INSTANTIATE_TEST_SUITE_P(Cases, SelectableStateTest, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return info.param.name; });

TEST_F(ControlsTestBase, DisablingAPressedControlShowsWhiteAtOnceAndEnablingShowsNormal)
{
    auto* control = Control<Selectable>("Control", m_Canvas, Vector2(320, 480), Vector2(100, 100));
    Hittable(static_cast<UiRect*>(control->get_transform().Get()));
    OrvexEngine::UI::ColorBlock colors = control->get_colors();
    // A grey normal colour makes the two resets distinguishable: disabling must show white,
    // enabling must show this grey.
    colors.m_NormalColor = Color{0.5f, 0.5f, 0.5f, 1.0f};
    control->set_colors(colors);
    Press(320, 480);
    Frames(4, 0.04);
    ASSERT_EQ(control->get_currentSelectionState(), State::Pressed);
    // No frame runs between this call and the checks, so the tint, the pointer flags and the list
    // must all change within the call itself, without a fade.
    control->set_enabled(false);
    EXPECT_TRUE(Near(Tint(control), kControlWhite)) << "plain white, not the normal colour";
    EXPECT_FALSE(control->isPointerDown || control->isPointerInside || control->hasSelection);
    // The list is shared by all selectables, so the exact counts 0 and 1 also require that no
    // enabled control is left over from an earlier test.
    EXPECT_EQ(Selectable::get_allSelectables()->m_Size, 0);
    control->set_enabled(true);
    EXPECT_EQ(control->get_currentSelectionState(), State::Normal);
    EXPECT_TRUE(Near(Tint(control), colors.m_NormalColor)) << Text(Tint(control));
    EXPECT_EQ(Selectable::get_allSelectables()->m_Size, 1);
}

TEST_F(ControlsTestBase, APropertySetToItsOwnValueReEvaluatesNothing)
{
    auto* control = Control<Selectable>("Control", m_Canvas, Vector2(320, 480), Vector2(100, 100));
    Frame(0.02);
    auto renderer = control->m_TargetGraphic->get_canvasRenderer();
    const Color marked{1.0f, 0.0f, 0.0f, 1.0f};
    // Written to the renderer behind the control's back. Any re-evaluation in the setters below
    // would tint it back towards white, so red surviving shows that none took place.
    renderer->SetColor(marked);
    control->set_interactable(true);
    control->set_colors(control->get_colors());
    control->set_navigation(control->get_navigation());
    control->set_transition(control->get_transition());
    Frames(4, 0.04);
    EXPECT_TRUE(Near(renderer->GetColor(), marked));
    // A real change must overwrite the red. Without this step the first half would also pass if
    // the control had stopped tinting altogether.
    control->set_interactable(false);
    Frames(4, 0.04);
    EXPECT_TRUE(Near(renderer->GetColor(), kControlDisabled)) << Text(renderer->GetColor());
}

TEST_F(ControlsTestBase, AnAbsentTriggerRecordReadsAsFourEmptyNames)
{
    auto* control = Control<Selectable>("Control", m_Canvas, Vector2(320, 480), Vector2(100, 100));
    Frame(0.02);
    // Removes the whole trigger record, so every later step that asks for a trigger name has to
    // cope with there being none.
    control->set_animationTriggers(nullptr);
    control->set_transition(Selectable::Transition::Animation);
    control->set_interactable(false); // DoStateTransition with the animator transition
    control->set_enabled(false);      // InstantClearState
    control->set_enabled(true);
    Frames(4, 0.04);
    EXPECT_TRUE(Near(Tint(control), kControlWhite)) << "the animator transition does nothing";
    // The other transitions are unaffected.
    control->set_transition(Selectable::Transition::ColorTint);
    Frames(4, 0.04);
    EXPECT_TRUE(Near(Tint(control), kControlDisabled)) << Text(Tint(control));
}

// --- Navigation ------------------------------------------------------------------------------

class SelectableNavigationTest : public ControlsTestBase
{
protected:
    // Each control is 100 x 100, so its right edge is 50 from its centre. The scores in these
    // tests are measured from that edge point to the other controls' centres.
    Selectable* At(const char* name, Vector2 centre)
    {
        return Control<Selectable>(name, m_Canvas, centre, Vector2(100, 100));
    }
};

// From the edge point (50, 0), Near is offset by (150, 100): the dot product with right is 150 and
// the squared distance 22500 + 10000 = 32500. Far lies dead ahead but is offset by 250, giving 250
// / 62500. The closer one wins although it is off the axis.
TEST_F(SelectableNavigationTest, TheBestScoreOfDotOverSquaredDistanceWins)
{
    Selectable* from = At("From", Vector2(0, 0));
    Selectable* near = At("Near", Vector2(200, 100)); // 150 / 32500 = 0.0046
    At("Far", Vector2(300, 0));                       // 250 / 62500 = 0.004
    EXPECT_EQ(from->FindSelectableOnRight().Get(), near);
    m_System->SetSelectedGameObject(from->get_gameObject());
    Move(from, MoveDirection::Right);
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), near->get_gameObject().Get());
}

TEST_F(SelectableNavigationTest, EqualScoresPickTheEarlierEnabled)
{
    Selectable* from = At("From", Vector2(0, 0));
    Selectable* up = At("Up", Vector2(200, 100));
    Selectable* down = At("Down", Vector2(200, -100));
    // Both candidates score 150 / 32500. The first one met keeps the lead on a tie, so the order
    // of the list decides; re-enabling a control moves it to the end and reverses the answer.
    EXPECT_EQ(from->FindSelectableOnRight().Get(), up);
    up->set_enabled(false);
    up->set_enabled(true); // now after Down in the list
    EXPECT_EQ(from->FindSelectableOnRight().Get(), down);
}

TEST_F(SelectableNavigationTest, LevelNonInteractableAndUnnavigableCandidatesAreNeverChosen)
{
    Selectable* from = At("From", Vector2(0, 0));
    At("Level", Vector2(50, 300)); // dot 0 from the edge point (50, 0)
    Selectable* off = At("Off", Vector2(200, 0));
    off->set_interactable(false);
    Selectable* none = At("None", Vector2(250, 0));
    Navigation navigation = none->get_navigation();
    navigation.m_Mode = Navigation::Mode::None;
    none->set_navigation(navigation);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), nullptr);
    // All four controls are still in the list, so the three candidates were passed over by the
    // search and were not merely absent from it.
    EXPECT_EQ(Selectable::get_allSelectables()->m_Size, 4);
}

TEST_F(SelectableNavigationTest, ExplicitWithoutALinkStaysAndHorizontalAnswersNothingUp)
{
    Selectable* from = At("From", Vector2(0, 0));
    Selectable* right = At("Right", Vector2(200, 0));
    At("Above", Vector2(0, 200));
    Navigation navigation = from->get_navigation();
    navigation.m_Mode = Navigation::Mode::Explicit;
    from->set_navigation(navigation);
    m_System->SetSelectedGameObject(from->get_gameObject());
    // Right lies straight ahead and an automatic search would find it. Explicit mode looks only at
    // the link, which is still empty, so the selection stays.
    Move(from, MoveDirection::Right);
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), from->get_gameObject().Get());
    navigation.m_SelectOnRight = right;
    from->set_navigation(navigation);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), right);

    // Horizontal mode searches left and right only. Above is a fitting candidate for up, yet the
    // answer is null, while right is found by search again.
    navigation.m_Mode = Navigation::Mode::Horizontal;
    from->set_navigation(navigation);
    EXPECT_EQ(from->FindSelectableOnUp().Get(), nullptr);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), right);
}

TEST_F(SelectableNavigationTest, TheEdgePointOfTheZeroDirectionIsTheCentre)
{
    UiRect* rect = Centred("Rect", m_Canvas, Vector2(0, 0), Vector2(100, 60));
    rect->set_pivot(Vector2(0.0f, 0.0f)); // the local rect runs from (0, 0) to (100, 60)
    const OrvexEngine::Vector3 centre = Selectable::GetPointOnRectEdge(rect, Vector2(0, 0));
    EXPECT_EQ(centre.x, 50.0f);
    EXPECT_EQ(centre.y, 30.0f);
    // The direction is scaled until its larger component is 1, giving (1, 0.5). Half the size
    // times that, (50, 15), is added to the centre (50, 30) to give (100, 45). A zero direction is
    // left unscaled, as dividing by its largest component would be a division by zero.
    const OrvexEngine::Vector3 edge = Selectable::GetPointOnRectEdge(rect, Vector2(0.5f, 0.25f));
    EXPECT_EQ(edge.x, 100.0f);
    EXPECT_EQ(edge.y, 45.0f);
}

// --- Toggles ---------------------------------------------------------------------------------

class ToggleTest : public ControlsTestBase
{
protected:
    // Builds a 100 x 100 toggle with its check mark in the middle and a probe that logs under the
    // toggle's name. Group and value go straight into the fields, so enabling the toggle is what
    // makes it join its group with its value already in place.
    Toggle* MakeToggle(const char* name, Vector2 centre, ToggleGroup* group = nullptr, bool on = false)
    {
        UiRect* rect = Centred(name, m_Canvas, centre, Vector2(100, 100), "CanvasRenderer");
        UiRect* check = Centred("Check", rect, Vector2(50, 50), Vector2(20, 20), "CanvasRenderer");
        auto* mark = Add<ControlsTint>(check);
        // Disabled while its fields are set, as a loaded toggle is.
        auto* toggle = Add<Toggle>(rect, false);
        toggle->graphic = mark;
        toggle->m_Group = group;
        toggle->m_IsOn = on;
        toggle->onValueChanged->AddListener(Listener(Probe(name), "OnBool"));
        toggle->set_enabled(true);
        Hittable(rect);
        return toggle;
    }
    // By default the group is strict: one toggle has to stay on. Its rect sits near the canvas
    // corner, away from the points the tests tap.
    ToggleGroup* MakeGroup(bool allowSwitchOff = false)
    {
        auto* group = Add<ToggleGroup>(Centred("Group", m_Canvas, Vector2(600, 900), Vector2(10, 10)));
        group->set_allowSwitchOff(allowSwitchOff);
        return group;
    }
    static float Alpha(Toggle* toggle) { return toggle->graphic->get_canvasRenderer()->GetColor().a; }
    // Press and release each get a frame of their own, so the touch module sees the finger go down
    // before it sees it lift.
    void Tap(Vector2 at)
    {
        Press(at.x, at.y);
        Frame(0.02);
        Release();
        Frame(0.02);
    }
};

// The click asks for off, but the strict group has no other toggle on and forces the value back to
// true. The event still fires, so a listener hears true for a toggle that was on already.
TEST_F(ToggleTest, ClickingTheOnlyToggleOnOfAStrictGroupLeavesItOnAndFiresTrue)
{
    ToggleGroup* group = MakeGroup();
    Toggle* a = MakeToggle("A", Vector2(100, 100), group, true);
    Frame(0.02);
    // Clears the log after the first frame, so that only what the tap causes is compared.
    Calls().clear();
    Tap(Vector2(100, 100));
    EXPECT_TRUE(a->get_isOn());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A:true"}));
}

TEST_F(ToggleTest, SwitchingOneOnFiresTheOthersFalseFirst)
{
    ToggleGroup* group = MakeGroup();
    Toggle* a = MakeToggle("A", Vector2(100, 100), group, true);
    Toggle* b = MakeToggle("B", Vector2(300, 100), group);
    Frame(0.02);
    Calls().clear();
    // Turning B on notifies the group, which switches A off before B raises its own event.
    // Listeners therefore do not hear of two toggles being on.
    Tap(Vector2(300, 100));
    EXPECT_FALSE(a->get_isOn());
    EXPECT_TRUE(b->get_isOn());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A:false", "B:true"}));
    // The same value again fires nothing.
    b->set_isOn(true);
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(ToggleTest, SetAllTogglesOffTurnsAllOffAndRestoresTheFlag)
{
    ToggleGroup* group = MakeGroup();
    Toggle* a = MakeToggle("A", Vector2(100, 100), group, true);
    Toggle* b = MakeToggle("B", Vector2(300, 100), group);
    // The group is strict and would refuse to let its last toggle go off, so the call has to allow
    // it for its own duration. The flag is checked afterwards because leaving it raised would turn
    // the group into a lenient one.
    group->SetAllTogglesOff();
    EXPECT_FALSE(a->get_isOn());
    EXPECT_FALSE(b->get_isOn());
    EXPECT_FALSE(group->get_allowSwitchOff());
    EXPECT_FALSE(group->AnyTogglesOn());
    b->set_isOn(true);
    int active = 0;
    for (Managed::Enumerator on = group->ActiveToggles(); on.MoveNext();)
        ++active;
    EXPECT_EQ(active, 1);
}

struct FadeCase
{
    const char* name;
    Toggle::ToggleTransition transition;
    bool halfwayAtOnce; // alpha already 0 right after the change
};

class ToggleFadeTest : public ToggleTest, public ::testing::WithParamInterface<FadeCase>
{
};

TEST_P(ToggleFadeTest, TheCheckMarkFadesInRealTime)
{
    // Scaled time now stands still, so the fade can finish only if it runs on unscaled time.
    m_Time->SetTimeScale(0.0f);
    Toggle* t = MakeToggle("T", Vector2(100, 100), nullptr, true);
    t->toggleTransition = GetParam().transition;
    Frame(0.02);
    ASSERT_EQ(Alpha(t), 1.0f);
    t->set_isOn(false);
    // Checked with no frame in between: the None transition must already be at alpha 0, while Fade
    // must not be. After 0.04 s the same must hold, and after 0.16 s in total both are at 0.
    EXPECT_EQ(Alpha(t) == 0.0f, GetParam().halfwayAtOnce);
    Frame(0.04);
    EXPECT_EQ(Alpha(t) == 0.0f, GetParam().halfwayAtOnce);
    Frames(3, 0.04);
    EXPECT_EQ(Alpha(t), 0.0f);
    m_Time->SetTimeScale(1.0f);
}

INSTANTIATE_TEST_SUITE_P(Transitions, ToggleFadeTest,
                         ::testing::Values(FadeCase{"Fade", Toggle::ToggleTransition::Fade, false},
                                           FadeCase{"None", Toggle::ToggleTransition::None, true}),
                         [](const ::testing::TestParamInfo<FadeCase>& info) { return info.param.name; });

TEST_F(ToggleTest, ANonInteractableToggleIgnoresClicksAndSubmitsButTakesCode)
{
    Toggle* t = MakeToggle("T", Vector2(100, 100));
    t->set_interactable(false);
    Tap(Vector2(100, 100));
    auto* submit = BaseEventData::New(m_System);
    ExecuteEvents::Execute<ISubmitHandler>(t->get_gameObject(), submit, ExecuteEvents::get_submitHandler());
    EXPECT_FALSE(t->get_isOn());
    // Being non-interactable blocks user input only; assigning the value from code still works. It
    // also leaves the toggle on, so the submit below has something to switch off.
    t->set_isOn(true);
    EXPECT_TRUE(t->get_isOn());
    // Interactable again: a submit flips it, a right click does not.
    t->set_interactable(true);
    ExecuteEvents::Execute<ISubmitHandler>(t->get_gameObject(), submit, ExecuteEvents::get_submitHandler());
    EXPECT_FALSE(t->get_isOn());
    auto* right = PointerEventData::New(m_System);
    // The toggle is off at this point, so a right click that was wrongly accepted would turn it on
    // and be noticed.
    right->button = PointerEventData::InputButton::Right;
    ExecuteEvents::Execute<IPointerClickHandler>(t->get_gameObject(), right,
                                                 ExecuteEvents::get_pointerClickHandler());
    EXPECT_FALSE(t->get_isOn());
}

TEST_F(ToggleTest, AssigningAGroupMovesTheToggleAndSwitchesTheNewGroupsOtherOff)
{
    ToggleGroup* first = MakeGroup();
    ToggleGroup* second = MakeGroup(true);
    Toggle* a = MakeToggle("A", Vector2(100, 100), first, true);
    Toggle* b = MakeToggle("B", Vector2(300, 100), second, true);
    // Both toggles are on when A arrives, and the newcomer wins. The second group allows none to
    // be on, but that does not allow two, so B is switched off. A must also leave the first
    // group's list, or it would be governed by both.
    a->set_group(second);
    EXPECT_EQ(first->m_Toggles->m_Size, 0);
    EXPECT_EQ(second->m_Toggles->m_Size, 2);
    EXPECT_TRUE(a->get_isOn());
    EXPECT_FALSE(b->get_isOn());
}

TEST_F(ToggleTest, ANotifyForAToggleOutsideTheGroupIsAnArgumentError)
{
    ToggleGroup* group = MakeGroup();
    Toggle* stranger = MakeToggle("Stranger", Vector2(100, 100));
    // The error is caught as a value so that its class and text can be compared. The message names
    // both objects with their types, which is why the rect names Stranger and Group appear in it.
    const Raised raised = CatchRaise([&] { group->NotifyToggleOn(stranger); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_EQ(raised.message, "Toggle Stranger (OrvexEngine.UI.Toggle) is not part of ToggleGroup Group "
                              "(OrvexEngine.UI.ToggleGroup)");
}

// --- Slider ----------------------------------------------------------------------------------

// A 200 x 20 slider at (100, 100) holding its fill and a 20 x 20 handle.
class SliderTest : public ControlsTestBase
{
protected:
    // The fill image exists before the slider is given the fill rect, so the slider can find it
    // there. One frame runs and the log is cleared last, which keeps setup events out of the
    // counts the tests make.
    void SetUp() override
    {
        ControlsTestBase::SetUp();
        m_Rect = Rect("Slider", m_Canvas, Vector2(100, 100), Vector2(200, 20), "CanvasRenderer");
        m_Fill = Rect("Fill", m_Rect, Vector2(0, 0), Vector2(0, 0), "CanvasRenderer");
        m_Handle = Rect("Handle", m_Rect, Vector2(0, 0), Vector2(20, 20));
        m_Handle->set_anchoredPosition(Vector2::get_zero()); // centred on its anchor column
        m_FillImage = Add<Image>(m_Fill);
        m_Slider = Add<Slider>(m_Rect);
        m_Slider->set_fillRect(m_Fill);
        m_Slider->set_handleRect(m_Handle);
        m_Slider->get_onValueChanged()->AddListener(Listener(Probe("S"), "OnFloat"));
        Hittable(m_Rect);
        Frame(0.02);
        Calls().clear();
    }
    // y 110 is the middle of the 20-unit track that starts at 100. With a pointer at x the track
    // position is (x - 100) / 200.
    void Drag(float fromX, float toX)
    {
        Press(fromX, 110);
        Frame(0.02);
        MoveTo(toX, 110);
        Frame(0.02);
        Release();
        Frame(0.02);
    }

    UiRect* m_Rect = nullptr;
    UiRect* m_Fill = nullptr;
    UiRect* m_Handle = nullptr;
    Image* m_FillImage = nullptr;
    Slider* m_Slider = nullptr;
};

TEST_F(SliderTest, ANewSliderIsFull)
{
    EXPECT_EQ(m_Slider->get_value(), 1.0f);
    EXPECT_EQ(m_Fill->get_anchorMax().x, 1.0f);
    EXPECT_EQ(m_Handle->get_anchorMin().x, 1.0f);
}

struct SliderCase
{
    const char* name;
    float min;
    float max;
    bool whole;
    std::vector<float> sets; // values set in turn
    float value;             // then stored
    float normalized;
    int events;
};

// Halves round away from zero: 2.5 gives 3, or (3 + 5) / 10 = 0.8, and -2.5 gives -3, or 0.2. For
// the range 2 to 2 the division would be 0 / 0, and the answer is defined as 0. The slider starts
// at 1, so the first set in each row changes the value and fires once.
const SliderCase kSliderCases[] = {
    {"WholeNumbersRoundHalvesUp", -5, 5, true, {2.5f}, 3, 0.8f, 1},
    {"WholeNumbersRoundNegativeHalvesDown", -5, 5, true, {-2.5f}, -3, 0.2f, 1},
    {"AnEmptyRangeIsNormalizedZero", 2, 2, false, {7}, 2, 0.0f, 1},
    {"TheSameValueTwiceFiresOnce", 0, 10, false, {4, 4}, 4, 0.4f, 1},
    {"AValueBelowTheRangeTakesTheMinimum", 0, 10, false, {-3}, 0, 0.0f, 1},
};

class SliderValueTest : public SliderTest, public ::testing::WithParamInterface<SliderCase>
{
};

TEST_P(SliderValueTest, StoresClampedRoundedValues)
{
    const SliderCase& c = GetParam();
    // The range is written to the fields on purpose. The setters would clamp the starting value
    // and could fire events, which would upset the counts in the table.
    m_Slider->m_MinValue = c.min;
    m_Slider->m_MaxValue = c.max;
    m_Slider->m_WholeNumbers = c.whole;
    for (float v : c.sets)
        m_Slider->set_value(v);
    EXPECT_EQ(m_Slider->m_Value, c.value);
    EXPECT_NEAR(m_Slider->get_normalizedValue(), c.normalized, 1e-6f);
    EXPECT_NEAR(m_Fill->get_anchorMax().x, c.normalized, 1e-6f) << "the fill follows";
    EXPECT_EQ(int(Calls().size()), c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderValueTest, ::testing::ValuesIn(kSliderCases),
                         [](const ::testing::TestParamInfo<SliderCase>& info) { return info.param.name; });

TEST_F(SliderTest, RaisingTheMinimumAboveTheValueMovesItAndFires)
{
    m_Slider->set_maxValue(10.0f);
    m_Slider->set_value(2.0f);
    Calls().clear();
    // The value 2 no longer fits the range 5 to 10, so it is clamped to 5, and the listener is
    // told although nobody set the value directly.
    m_Slider->set_minValue(5.0f);
    EXPECT_EQ(m_Slider->get_value(), 5.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"S:" + std::to_string(5.0f)}));
}

TEST_F(SliderTest, AFilledFillImageKeepsFullAnchorsAndTakesTheAmount)
{
    // A filled image is cut by its fill amount, so its rect must keep the full width. Shrinking
    // the anchors as well would apply the value twice and show a sixteenth. The handle still moves
    // by its anchors.
    m_FillImage->set_type(Image::Type::Filled);
    m_Slider->set_value(0.25f);
    EXPECT_EQ(m_Fill->get_anchorMin().x, 0.0f);
    EXPECT_EQ(m_Fill->get_anchorMax().x, 1.0f);
    EXPECT_EQ(m_FillImage->get_fillAmount(), 0.25f);
    EXPECT_EQ(m_Handle->get_anchorMax().x, 0.25f);
}

TEST_F(SliderTest, APressOnTheTrackJumpsAndAPressOnTheHandleKeepsItsGrabOffset)
{
    Drag(150, 160); // a press on the track: 50 / 200, then 60 / 200
    EXPECT_NEAR(m_Slider->get_value(), 0.3f, 1e-5f);
    // The handle is centred at x 160; pressed 5 to its left, then dragged to 250.
    Press(155, 110);
    Frame(0.02);
    EXPECT_NEAR(m_Slider->get_value(), 0.3f, 1e-5f) << "the press on the handle keeps the value";
    MoveTo(250, 110);
    Frame(0.02);
    // The grab point was 5 left of the handle's centre, so the centre ends at 255, which is 155
    // along the 200-unit track: 0.775. Without the offset the value would jump to 0.75.
    EXPECT_NEAR(m_Slider->get_value(), (150.0f + 5.0f) / 200.0f, 1e-4f);
    Release();
    Frame(0.02);
}

TEST_F(SliderTest, RightToLeftDragsToTheLeftEdgeForTheMaximumAndLeftRaises)
{
    m_Slider->set_direction(Slider::Direction::RightToLeft);
    m_Slider->set_value(0.5f);
    // The drag ends 10 units beyond the left edge at x 100, so the result also shows that the
    // position is clamped to the range.
    Drag(200, 90);
    EXPECT_EQ(m_Slider->get_value(), 1.0f);
    m_Slider->set_value(0.5f);
    Move(m_Slider, MoveDirection::Left);
    // One move changes the value by a tenth of the range. The fill grows from the right, so at 0.6
    // its left anchor is 1 - 0.6 = 0.4.
    EXPECT_NEAR(m_Slider->get_value(), 0.6f, 1e-6f);
    EXPECT_NEAR(m_Fill->get_anchorMin().x, 0.4f, 1e-6f);
}

// --- Scrollbar -------------------------------------------------------------------------------

// A 500 x 20 track at (0, 100) holding a handle.
class ScrollbarTest : public ControlsTestBase
{
protected:
    // The handle rect has no size of its own, since the bar spans it through the anchors. At the
    // default size 0.2 it takes 100 of the 500 units, which leaves 400 for it to travel.
    void SetUp() override
    {
        ControlsTestBase::SetUp();
        m_Track = Rect("Track", m_Canvas, Vector2(0, 100), Vector2(500, 20), "CanvasRenderer");
        m_Handle = Rect("Handle", m_Track, Vector2(0, 0), Vector2(0, 0));
        m_Bar = Add<Scrollbar>(m_Track);
        m_Bar->set_handleRect(m_Handle);
        Hittable(m_Track);
        Frame(0.02);
    }

    // Holds the pointer at `x` for `frames` frames; the values the bar's event carried, and the
    // frame after which each came.
    std::vector<std::pair<float, int>> Hold(float x, int frames)
    {
        // The label must be a single character, because the parsing below cuts off exactly two,
        // the letter and the colon.
        ValueProbe* probe = Probe("V");
        m_Bar->get_onValueChanged()->AddListener(Listener(probe, "OnFloat"));
        std::vector<std::pair<float, int>> values;
        Press(x, 110);
        for (int i = 0; i < frames; ++i)
        {
            // Clearing before each frame means that whatever is in the log afterwards came during
            // that frame, so it can be stored with index i. The press is handled in frame 0.
            Calls().clear();
            Frame(0.02);
            for (const std::string& call : Calls())
                values.push_back({std::stof(call.substr(2)), i});
        }
        Release();
        Frame(0.02);
        return values;
    }

    UiRect* m_Track = nullptr;
    UiRect* m_Handle = nullptr;
    Scrollbar* m_Bar = nullptr;
};

// `stored` is the raw field, `read` is what the getter returns after stepping, and `stepSize` is
// the distance one move covers.
struct StepCase
{
    const char* name;
    int steps;
    float set;
    float stored;
    float read;
    float stepSize;
};

// Five steps have four gaps of 0.25, so 0.3 * 4 = 1.2 rounds to 1 and reads as 0.25. Zero or one
// step leaves no gap to snap to, so the value is continuous and the step size falls back to 0.1.
const StepCase kStepCases[] = {
    {"FiveStepsSnapTheReadValue", 5, 0.3f, 0.3f, 0.25f, 0.25f},
    {"NoStepsAreContinuous", 0, 0.3f, 0.3f, 0.3f, 0.1f},
    {"OneStepIsContinuous", 1, 0.3f, 0.3f, 0.3f, 0.1f},
    {"AValueAboveOneIsClamped", 0, 1.5f, 1.0f, 1.0f, 0.1f},
};

class ScrollbarStepTest : public ScrollbarTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(ScrollbarStepTest, StoresTheRawValueAndReadsItStepped)
{
    const StepCase& c = GetParam();
    m_Bar->set_numberOfSteps(c.steps);
    m_Bar->set_value(c.set);
    EXPECT_EQ(m_Bar->m_Value, c.stored);
    EXPECT_EQ(m_Bar->get_value(), c.read);
    EXPECT_EQ(m_Bar->get_stepSize(), c.stepSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollbarStepTest, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(ScrollbarTest, ANewScrollbarIsFullWithAFifthSizedHandle)
{
    EXPECT_EQ(m_Bar->get_value(), 1.0f);
    EXPECT_EQ(m_Bar->get_size(), 0.2f);
    // The handle's lower anchor is value * (1 - size) = 0.8, and its upper one is that plus the
    // size. At value 1 the handle thus ends exactly at the track's end.
    EXPECT_NEAR(m_Handle->get_anchorMin().x, 0.8f, 1e-6f);
    EXPECT_EQ(m_Handle->get_anchorMax().x, 1.0f);
}

TEST_F(ScrollbarTest, ASizeAboveOneStoresOneAndThenDragsDoNothing)
{
    // The size is clamped to 1, which makes the handle as long as the track. With no distance left
    // to travel, a drag has nothing to convert into a value, so 0.5 must survive the whole
    // gesture.
    m_Bar->set_size(1.5f);
    EXPECT_EQ(m_Bar->get_size(), 1.0f);
    m_Bar->set_value(0.5f);
    Press(250, 110);
    Frame(0.02);
    MoveTo(100, 110);
    Frame(0.02);
    MoveTo(50, 110);
    Frame(0.02);
    Release();
    Frame(0.02);
    EXPECT_EQ(m_Bar->get_value(), 0.5f);
}

TEST_F(ScrollbarTest, HoldingOnTheTrackPagesTowardsThePointerUntilTheHandleCoversIt)
{
    // Each page lowers the value by the handle's size, 0.2. At value 0.2 the handle spans 80 to
    // 180 and still misses x 50; at 0 it spans 0 to 100 and covers it. The hold lasts 8 frames, so
    // the count of five also shows that paging stops.
    const auto values = Hold(50, 8);
    // A page at the press, then one at the end of every frame, until the handle covers x 50.
    const float expected[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    ASSERT_EQ(values.size(), 5u);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i].first, expected[i], 1e-5f) << "page " << i;
    EXPECT_LE(values.back().second, 4) << "five pages within five frames";
    EXPECT_NEAR(m_Handle->get_anchorMin().x, 0.0f, 1e-5f);
}

TEST_F(ScrollbarTest, AReversedBarPagesTowardsThePointerToo)
{
    m_Bar->set_direction(Scrollbar::Direction::RightToLeft);
    ASSERT_NEAR(m_Handle->get_anchorMin().x, 0.0f, 1e-6f) << "value 1 is the left end";
    // The handle starts at 0 to 100 and the pointer is to its right, but right means lower values
    // here. At 0.2 it spans 320 to 420, short of x 450; at 0 it spans 400 to 500 and paging ends.
    const auto values = Hold(450, 8);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_NEAR(values.front().first, 0.8f, 1e-5f);
    EXPECT_NEAR(values.back().first, 0.0f, 1e-5f);
    EXPECT_NEAR(m_Handle->get_anchorMin().x, 0.8f, 1e-5f) << "the handle lies under the pointer";
}

TEST_F(ScrollbarTest, DraggingKeepsTheGrabOffset)
{
    m_Bar->set_value(0.5f); // the handle spans 200..300
    // The press lands on the handle and not on the bare track, so it does not page, and the value
    // changes through the drag alone.
    Press(290, 110);
    Frame(0.02);
    MoveTo(291, 110); // the drag begins 41 right of the handle's centre
    Frame(0.02);
    MoveTo(341, 110);
    Frame(0.02);
    Release();
    Frame(0.02);
    // The handle moved with the pointer, 50 units: its corner from 200 to 250 of 400.
    EXPECT_NEAR(m_Bar->get_value(), 250.0f / 400.0f, 1e-4f);
}

TEST_F(ScrollbarTest, TopToBottomPutsValueZeroAtTheTop)
{
    UiRect* track = Rect("Column", m_Canvas, Vector2(600, 100), Vector2(20, 500));
    UiRect* handle = Rect("ColumnHandle", track, Vector2(0, 0), Vector2(0, 0));
    auto* bar = Add<Scrollbar>(track);
    bar->set_handleRect(handle);
    // A second, vertical bar is built on its own track, separate from the one SetUp made. Top to
    // bottom reverses the axis: value 0 puts the handle at 0.8 to 1, the top fifth, and value 1
    // puts its lower edge at 0.
    bar->set_direction(Scrollbar::Direction::TopToBottom);
    bar->set_value(0.0f);
    EXPECT_NEAR(handle->get_anchorMax().y, 1.0f, 1e-6f);
    EXPECT_NEAR(handle->get_anchorMin().y, 0.8f, 1e-6f);
    bar->set_value(1.0f);
    EXPECT_NEAR(handle->get_anchorMin().y, 0.0f, 1e-6f);
}
} // namespace ControlsCases
