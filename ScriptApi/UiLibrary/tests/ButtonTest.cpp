// Colour tweens, the colour block and the button. Time is the time manager's over a clock the test
// sets, coroutines step in the recording world's frames, and presses come through the touch table
// and the touch module.

#include "ScriptApi/UiLibrary/tests/UiFrameTestSupport.h"

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/UiLibrary/EventSystems/TouchInputModule.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/ColorBlock.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/ColorTween.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/TweenRunner.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace UiEventTest;
using OrvexEngine::Color;
using OrvexEngine::UI::ColorBlock;
using OrvexEngine::UI::CoroutineTween::ColorTween;
using ColorRunner = OrvexEngine::UI::CoroutineTween::TweenRunner<ColorTween>;
using Mode = ColorTween::ColorTweenMode;

// Every listener writes to this one list, in call order, because a function-local static outlives
// the probes. TweenTest clears it before and after each test, so a size check counts only the
// current test's calls.
std::vector<Color>& Heard()
{
    static std::vector<Color> heard;
    return heard;
}

// A colour listener.
struct ColorProbe : Managed::ObjectHeader
{
    void OnColor(Color color) { Heard().push_back(color); }

    // Binds the delegate to a new probe each time. All probes share Heard(), so a test with two
    // listeners can tell them apart only by the colours they receive.
    static Managed::DelegateObject* NewListener()
    {
        Managed::ClassOf<ColorProbe>();
        auto* probe = static_cast<ColorProbe*>(Managed::ObjectNewConstructed(Managed::ClassOf<ColorProbe>()));
        return OrvexEngine::Events::NewOrvexAction(
            1, probe, OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<ColorProbe>(), "OnColor"));
    }
    static void RegisterManagedClass()
    {
        // NewListener looks the method up by this string, so the name here and the one there have
        // to change together.
        Managed::ClassBuilder<ColorProbe>(RecordingScripts::kRecordingImage, "", "UiColorProbe")
            .Method<&ColorProbe::OnColor>("OnColor")
            .Done();
    }
};

::testing::AssertionResult ColorNear(const Color& got, const Color& want, float tolerance = 1e-4f)
{
    // The comparison is inclusive, so a tolerance of 0 demands exactly equal channels, as the
    // colour block test does. A NaN channel fails every comparison and therefore counts as not
    // near.
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance && std::fabs(got.a - want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                         << ") is not (" << want.r << ", " << want.g << ", " << want.b << ", "
                                         << want.a << ")";
}

// Leaves the callback unset, so the tween has no valid target until the caller uses
// AddOnChangedCallback. It ignores the time scale, so its steps follow the unscaled frame time.
ColorTween TweenOf(Color start, Color target, Mode mode, float duration = 0.1f)
{
    ColorTween tween;
    tween.m_StartColor = start;
    tween.m_TargetColor = target;
    tween.m_TweenMode = mode;
    tween.m_Duration = duration;
    tween.m_IgnoreTimeScale = true;
    return tween;
}

// --- The colour tween and its runner -------------------------------------------------------------

class TweenTest : public UiFrameTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so the list is emptied while the
        // world the listeners belong to still exists.
        UiFrameTest::SetUp();
        Heard().clear();
    }
    void TearDown() override
    {
        Heard().clear();
        UiFrameTest::TearDown();
    }
};

struct TweenValueCase
{
    // Becomes the suffix of the test's name, so it has to be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    Mode mode;
    // May lie outside 0 to 1: the cases with 1.5 and -0.5 expect the end colour and the start
    // colour, which shows that the value is clamped and not extrapolated.
    float percentage;
    Color expected;
};

class ColorTweenValueTest : public TweenTest, public ::testing::WithParamInterface<TweenValueCase>
{
};

TEST_P(ColorTweenValueTest, TheModeKeepsTheStartChannelsItDoesNotMove)
{
    const TweenValueCase& c = GetParam();
    // With start 0 and target 1 in each channel, a moved channel reads as the percentage itself
    // and a kept one as 0. At 0.5 the RGB mode gives (0.5, 0.5, 0.5, 0) and the Alpha mode (0, 0,
    // 0, 0.5).
    ColorTween tween = TweenOf({0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, c.mode);
    tween.AddOnChangedCallback(ColorProbe::NewListener());
    tween.TweenValue(c.percentage);
    // An ASSERT, because the next line indexes the list and would read past its end if nothing had
    // been heard.
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_TRUE(ColorNear(Heard()[0], c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ColorTweenValueTest,
    ::testing::Values(TweenValueCase{"All", Mode::All, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}},
                      TweenValueCase{"RGB", Mode::RGB, 0.5f, {0.5f, 0.5f, 0.5f, 0.0f}},
                      TweenValueCase{"Alpha", Mode::Alpha, 0.5f, {0.0f, 0.0f, 0.0f, 0.5f}},
                      TweenValueCase{"PastTheEnd", Mode::All, 1.5f, {1.0f, 1.0f, 1.0f, 1.0f}},
                      TweenValueCase{"BeforeTheStart", Mode::All, -0.5f, {0.0f, 0.0f, 0.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<TweenValueCase>& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ATweenWithoutCallbackHasNoTargetAndStepsToNothing)
{
    ColorTween tween = TweenOf({0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, Mode::All);
    // The target of a tween is its callback: the same tween turns valid below once a listener is
    // added, with no other field changed.
    EXPECT_FALSE(tween.ValidTarget());
    // Stepping without a listener has to be harmless. The listener added afterwards must not
    // receive this value late, which the empty list at the end confirms.
    tween.TweenValue(0.5f);
    tween.AddOnChangedCallback(ColorProbe::NewListener());
    EXPECT_TRUE(tween.ValidTarget());
    EXPECT_TRUE(Heard().empty());
}

TEST_F(TweenTest, StartingBeforeInitWarnsAndChangesNothing)
{
    ColorRunner* runner = ColorRunner::New();
    ColorTween tween = TweenOf({0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, Mode::All);
    tween.AddOnChangedCallback(ColorProbe::NewListener());
    // The capture has to exist before StartTween, or the warning would be logged with nobody
    // recording it.
    RecordingScripts::LogCapture log;
    runner->StartTween(tween);
    EXPECT_EQ(RecordingScripts::LogCapture::Messages(kLogTypeWarning),
              (std::vector<std::string>{"Coroutine container not configured... did you forget to call Init?"}));
    EXPECT_TRUE(Heard().empty());
    // No tween routine may be held after the refusal; otherwise a later start would have something
    // to stop that never ran.
    EXPECT_EQ(runner->m_Tween, nullptr);
}

TEST_F(TweenTest, AContainerOnAnInactiveObjectTakesTheTargetAtOnce)
{
    ::GameObject& host = m_Ui->Native("Host");
    HandlerProbe* container = m_Ui->Add<HandlerProbe>(host);
    // Deactivated before the start, so the runner finds a container that can't run a coroutine. It
    // then passes the target colour straight to the callback and keeps no routine.
    host.Deactivate();
    ColorRunner* runner = ColorRunner::New();
    runner->Init(container);
    // The target's channels differ from one another, so a swapped channel would show, which an
    // all-white target would hide.
    ColorTween tween = TweenOf({0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.25f, 1.0f}, Mode::All);
    tween.AddOnChangedCallback(ColorProbe::NewListener());
    runner->StartTween(tween);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_TRUE(ColorNear(Heard()[0], {1.0f, 0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(runner->m_Tween, nullptr);
}

// Each step adds the frame's unscaled time; the last call passes exactly 1.
TEST_F(TweenTest, ARunningTweenStepsWithUnscaledTimeAndEndsOnExactlyTheTarget)
{
    HandlerProbe* container = m_Ui->Add<HandlerProbe>(m_Ui->Native("Host"));
    ColorRunner* runner = ColorRunner::New();
    runner->Init(container);
    m_Time->SetTimeScale(0.0f); // scaled time stands still; the tween ignores it
    // Runs a frame before the tween starts, so the unscaled delta is already 0.04 s when
    // StartTween takes the first step.
    Frame(0.04);
    ColorTween tween = TweenOf({0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, Mode::Alpha);
    tween.AddOnChangedCallback(ColorProbe::NewListener());
    // StartTween steps once at once: 0.04 / 0.1 = 0.4. The next frames give 0.8, then 0.12 / 0.1
    // capped to 1, then the closing call with 1. That makes four values.
    runner->StartTween(tween);
    // One frame more than the tween needs, so a fifth value after the end would break the size
    // check.
    for (int i = 0; i < 4; ++i)
        Frame(0.04);
    ASSERT_EQ(Heard().size(), 4u);
    const float expected[] = {0.4f, 0.8f, 1.0f, 1.0f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(ColorNear(Heard()[i], {0.0f, 0.0f, 0.0f, expected[i]}, 1e-3f)) << "step " << i;
    // Compared without tolerance: the closing call passes 1 itself, so no rounding from the summed
    // frame times may remain in the end value.
    EXPECT_EQ(Heard().back().a, 1.0f);
}

TEST_F(TweenTest, ANewTweenStopsTheRunningOne)
{
    HandlerProbe* container = m_Ui->Add<HandlerProbe>(m_Ui->Native("Host"));
    ColorRunner* runner = ColorRunner::New();
    runner->Init(container);
    Frame(0.02);
    // Lasts 1 s, so it would still be running through the two short frames below if the second
    // start didn't stop it.
    ColorTween first = TweenOf({0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, Mode::All, 1.0f);
    first.AddOnChangedCallback(ColorProbe::NewListener());
    runner->StartTween(first);
    // A duration of 0 finishes inside StartTween. With the second tween done before the first
    // frame, any value heard during the frames could come only from the first.
    ColorTween second = TweenOf({0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, Mode::All, 0.0f);
    second.AddOnChangedCallback(ColorProbe::NewListener());
    runner->StartTween(second);
    // Drops the values that both starts delivered at once, so that the check after the frames sees
    // later steps alone.
    Heard().clear();
    Frame(0.02);
    Frame(0.02);
    // Only the second tween's end remains; the first one never steps again.
    EXPECT_TRUE(Heard().empty());
    Heard().clear();
    runner->StartTween(second);
    ASSERT_EQ(Heard().size(), 1u) << "a duration of 0 applies the end in the first step";
    EXPECT_TRUE(ColorNear(Heard()[0], {0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(TweenTest, TheTweenCoroutineCannotBeReset)
{
    ColorTween tween = TweenOf({0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, Mode::All);
    // Start only creates the routine. With no runner or container involved, nothing steps it and
    // the test can call its methods directly.
    Managed::Enumerator routine = ColorRunner::Start(tween);
    // The method is looked up on the IEnumerator interface, and CallOverride then finds the
    // routine's own implementation of it.
    const Managed::MethodRecord* reset = OrvexEngine::UI::DeclaredMethod(Managed::Corlib().m_IEnumerator, "Reset");
    ASSERT_NE(reset, nullptr);
    Managed::ExceptionObject* exception = nullptr;
    // The exception comes back through the last argument and doesn't unwind through the test, so
    // its class can be compared below.
    OrvexEngine::UI::CallOverride(routine.Object(), reset, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Managed::ObjectGetClass(exception), Managed::Corlib().m_NotSupportedException);
    routine.Object()->Dispose();
}

// --- The colour block ----------------------------------------------------------------------------

TEST(ColorBlock, TheDefaultsAreByteColoursAndAPlainBlockIsZero)
{
    const ColorBlock block = ColorBlock::get_defaultColorBlock();
    EXPECT_TRUE(ColorNear(block.m_NormalColor, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f));
    // Tolerance 0 works because both sides come from the same float division. A rounded literal
    // such as 0.96 would fail here.
    EXPECT_TRUE(ColorNear(block.m_HighlightedColor, {245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f}, 0.0f));
    EXPECT_TRUE(ColorNear(block.m_PressedColor, {200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f}, 0.0f));
    // 128 / 255 is about 0.50196, the nearest byte step to one half. The line below keeps anyone
    // from replacing it with a plain 0.5.
    EXPECT_EQ(block.m_DisabledColor.a, 128.0f / 255.0f);
    EXPECT_NE(block.m_DisabledColor.a, 0.5f);
    EXPECT_EQ(block.m_ColorMultiplier, 1.0f);
    EXPECT_EQ(block.m_FadeDuration, 0.1f);

    // A default-constructed block has a zero normal colour and a zero fade duration; the usable
    // values come from get_defaultColorBlock.
    const ColorBlock plain;
    EXPECT_TRUE(ColorNear(plain.m_NormalColor, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_EQ(plain.m_FadeDuration, 0.0f);
    EXPECT_FALSE(plain == block);
    EXPECT_TRUE(ColorBlock::get_defaultColorBlock() == block);
}
// --- The button ----------------------------------------------------------------------------------

using OrvexEngine::UI::Button;
using OrvexEngine::UI::Graphic;

// A graphic that draws nothing: the button's tint lands in its canvas renderer.
struct TintProbe : Graphic
{
    static void RegisterManagedClass()
    {
        // Adds no methods of its own. Naming Graphic as the base class is what makes the probe
        // usable wherever the button looks for a graphic.
        Managed::ClassBuilder<TintProbe>(RecordingScripts::kRecordingImage, "", "UiTintProbe", Managed::ClassOf<Graphic>())
            .Done();
    }
};

// Counts the clicks; `m_Disable` clears the button's own interactable flag in the listener.
struct ClickProbe : Managed::ObjectHeader
{
    // Null unless a test sets it, in which case each click is recorded and changes nothing else.
    Button* m_Disable = nullptr;
    void Clicked()
    {
        // Recorded before the flag is cleared, so the click that disables the button is itself
        // counted.
        Calls().push_back("Clicked");
        if (m_Disable != nullptr)
            m_Disable->m_Interactable = false;
    }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ClickProbe>(RecordingScripts::kRecordingImage, "", "UiClickProbe")
            .Method<&ClickProbe::Clicked>("Clicked")
            .Done();
    }
};

// Everything on the screen is the button.
OrvexEngine::GameObject*& ButtonUnderThePointer()
{
    // Null means that the raycaster reports no hit. ButtonTest sets it once the button exists and
    // clears it in TearDown, because the static outlives each test's objects.
    static OrvexEngine::GameObject* hit = nullptr;
    return hit;
}

struct ButtonTestRaycaster : BaseRaycaster
{
    Ref<OrvexEngine::Camera> get_eventCamera() { return nullptr; }
    // Ignores the event data, so the touch position plays no part in whether the button is hit.
    void Raycast(PointerEventData*, RaycastResultList* resultAppendList)
    {
        if (ButtonUnderThePointer() == nullptr)
            return;
        RaycastResult result{};
        result.m_GameObject = ButtonUnderThePointer();
        result.module = this;
        result.distance = 1.0f;
        // The list's size before the append, so this hit gets the position it is about to take in
        // the list.
        result.index = float(resultAppendList->m_Size);
        Managed::ListAdd(resultAppendList, &result);
    }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        // Both methods are registered as virtual under the base class's names, so that calls made
        // through BaseRaycaster arrive at the bodies above.
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<ButtonTestRaycaster>(RecordingScripts::kRecordingImage, "", "UiButtonTestRaycaster",
                                          ClassOf<BaseRaycaster>())
            .Method<&ButtonTestRaycaster::get_eventCamera>("get_eventCamera", v)
            .Method<&ButtonTestRaycaster::Raycast>("Raycast", v)
            .Done();
    }
};

// The resting tint: the default block's normal colour, white, times its multiplier of 1.
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Has to stay equal to the default block's pressed colour, because the button under test keeps its
// default colours.
const Color kPressed{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};

// A button over a tint graphic on one object (rect transform and canvas renderer), an event system
// with the touch module, and a raycaster that hits the button wherever the finger is.
class ButtonTest : public UiFrameTest
{
protected:
    void SetUp() override
    {
        UiFrameTest::SetUp();
        RegisterUIInternalCalls();
        // These calls are made for their effect: the probe classes are registered before any
        // component or object of them is created.
        Managed::ClassOf<TintProbe>();
        Managed::ClassOf<ClickProbe>();
        Managed::ClassOf<ButtonTestRaycaster>();
        ::GameObject& host = m_Ui->Native("EventSystem");
        m_System = m_Ui->Add<EventSystem>(host);
        m_Ui->Add<OrvexEngine::EventSystems::TouchInputModule>(host);
        m_Ui->Add<ButtonTestRaycaster>(m_Ui->Native("Raycaster"));
        // The canvas renderer is created with the object, so it is already there when the graphic
        // is added and asked for it below.
        m_Object = CreateGameObject("Button", 1, 0, "RectTransform", "CanvasRenderer", nullptr);
        // Has to come before the button: the button picks its target graphic from its own object
        // in Awake, and would find none if it were added first.
        m_Graphic = m_Ui->Add<TintProbe>(*m_Object);
        m_Button = m_Ui->Add<Button>(*m_Object);
        m_Renderer = m_Graphic->get_canvasRenderer();
        ButtonUnderThePointer() = UiWorld::Wrap(*m_Object);
        m_Clicks = static_cast<ClickProbe*>(Managed::ObjectNewConstructed(Managed::ClassOf<ClickProbe>()));
        m_Button->m_OnClick->AddCall(OrvexEngine::Events::InvokableCall::New(
            m_Clicks, OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<ClickProbe>(), "Clicked")));
        // One frame passes with all components in place, which also sets the frame delta to 0.04
        // s. Clearing the log afterwards makes each test start from zero clicks.
        Frame(0.04);
        Calls().clear();
    }
    void TearDown() override
    {
        // Cleared before the button is destroyed, so the raycaster can't hand out an object that
        // is gone.
        ButtonUnderThePointer() = nullptr;
        // Still null when SetUp stopped before creating the button, in which case there is nothing
        // to destroy.
        if (m_Object != nullptr)
            DestroyObjectChecked(m_Object, false);
        UiFrameTest::TearDown();
    }

    // Counts by name because Calls() is a log shared with other probes, so its plain size could
    // include entries that aren't clicks.
    int Clicks() const { return int(std::count(Calls().begin(), Calls().end(), std::string("Clicked"))); }
    // Reads the renderer and not the graphic's own colour, since the transition writes its tint
    // there.
    Color Tint() const { return m_Renderer->GetColor(); }
    static BaseEventData* SubmitData()
    {
        return static_cast<BaseEventData*>(Managed::ObjectNew(Managed::ClassOf<BaseEventData>()));
    }

    EventSystem* m_System = nullptr;
    ::GameObject* m_Object = nullptr;
    TintProbe* m_Graphic = nullptr;
    Button* m_Button = nullptr;
    Ref<OrvexEngine::CanvasRenderer> m_Renderer;
    ClickProbe* m_Clicks = nullptr;
};

TEST_F(ButtonTest, AwakeTakesTheGraphicOnItsObjectAsTarget)
{
    EXPECT_TRUE(m_Button->m_TargetGraphic == Ref<Graphic>(m_Graphic));
    EXPECT_TRUE(m_Button->IsInteractable());
    // The flash tests depend on this default: they observe the pressed state only as a tint.
    EXPECT_EQ(m_Button->m_Transition, OrvexEngine::UI::Selectable::Transition::ColorTint);
}

TEST_F(ButtonTest, ATapThroughTheTouchTableClicksOnce)
{
    // The coordinates are arbitrary, because the raycaster reports the button for any position.
    Began(0, 100.0f, 100.0f);
    Frame(0.04);
    EXPECT_EQ(Clicks(), 0) << "a press alone does not click";
    // The release gets a frame of its own, so the module sees a press first and the end of the
    // same touch afterwards.
    Ended(0);
    Frame(0.04);
    EXPECT_EQ(Clicks(), 1);
}

struct ClickCase
{
    const char* name;
    PointerEventData::InputButton button;
    bool interactable;
    int clicks;
};

class ButtonClickTest : public ButtonTest, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(ButtonClickTest, OnlyALeftClickOnAnInteractableButtonInvokes)
{
    // Writes the field directly, so only the flag changes before the click arrives.
    m_Button->m_Interactable = GetParam().interactable;
    auto* data = static_cast<PointerEventData*>(Managed::ObjectNew(Managed::ClassOf<PointerEventData>()));
    data->button = GetParam().button;
    // Calls the handler itself, because a touch wouldn't let the test choose the right or middle
    // button.
    m_Button->OnPointerClick(data);
    EXPECT_EQ(Clicks(), GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonClickTest,
    ::testing::Values(ClickCase{"Left", PointerEventData::InputButton::Left, true, 1},
                      ClickCase{"Right", PointerEventData::InputButton::Right, true, 0},
                      ClickCase{"Middle", PointerEventData::InputButton::Middle, true, 0},
                      ClickCase{"LeftNotInteractable", PointerEventData::InputButton::Left, false, 0}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// The flash counts unscaled time: the time scale is 0 here. Frames of 0.04 s: the tween to the
// pressed tint and the flash both pass 0.1 s in the second frame; the flash then fades back.
TEST_F(ButtonTest, ASubmitClicksOnceFlashesPressedAndRestoresAfterTheFadeTime)
{
    m_Time->SetTimeScale(0.0f);
    ASSERT_TRUE(ColorNear(Tint(), kWhite));
    // The first tween step happens inside this call, with the 0.04 s delta left from SetUp. The
    // two frames below bring the elapsed time to 0.12 s, past the 0.1 s fade.
    m_Button->OnSubmit(SubmitData());
    EXPECT_EQ(Clicks(), 1);
    Frame(0.04);
    Frame(0.04);
    EXPECT_TRUE(ColorNear(Tint(), kPressed)) << "pressed, 200/255 of white";
    Frame(0.04); // 0.12 s: the flash ends and the fade back starts
    // The fade back takes its first step as it starts, 0.04 of 0.1 s. A grey channel is then about
    // 0.784 + 0.4 * 0.216 = 0.87, which is neither the pressed tint nor white.
    EXPECT_FALSE(ColorNear(Tint(), kPressed, 1e-3f));
    EXPECT_FALSE(ColorNear(Tint(), kWhite, 1e-3f));
    // 0.16 s is more than the rest of the 0.1 s fade needs, so the tint has settled when it is
    // compared.
    for (int i = 0; i < 4; ++i)
        Frame(0.04);
    EXPECT_TRUE(ColorNear(Tint(), kWhite));
    // Counted again at the end, because the flash only shows the pressed state and must not invoke
    // the listeners a second time.
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(ButtonTest, AListenerThatClearsInteractableRunsAndNoFlashStarts)
{
    m_Clicks->m_Disable = m_Button;
    // The button is interactable when the submit arrives, so the listener runs and clears the
    // flag. The submit then looks at the flag again before it starts the flash.
    m_Button->OnSubmit(SubmitData());
    EXPECT_EQ(Clicks(), 1);
    Frame(0.04);
    // Two frames are enough for a started tween to reach the pressed tint, as in the test above,
    // so white here means that none began.
    Frame(0.04);
    EXPECT_TRUE(ColorNear(Tint(), kWhite)) << "no pressed tint";
    m_Button->OnSubmit(SubmitData());
    EXPECT_EQ(Clicks(), 1) << "not interactable any more";
}

// The cross-fade compares the renderer's colour with black of the requested alpha.
TEST_F(ButtonTest, CrossFadeAlphaStartsUnlessTheRendererIsBlackWithThatAlpha)
{
    // Black with alpha 0.5 is exactly what the request for 0.5 is compared with, so no tween is
    // started.
    m_Renderer->SetColor({0.0f, 0.0f, 0.0f, 0.5f});
    m_Graphic->CrossFadeAlpha(0.5f, 1.0f, true);
    EXPECT_EQ(m_Graphic->m_ColorTweenRunner->m_Tween, nullptr);
    // The alpha already matches, but the white channels differ from black. The comparison fails
    // and a tween starts although the alpha has nowhere to go.
    m_Renderer->SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    m_Graphic->CrossFadeAlpha(0.5f, 1.0f, true);
    EXPECT_NE(m_Graphic->m_ColorTweenRunner->m_Tween, nullptr);
    // A duration of 0 applies the alpha within the call and takes the place of the one-second
    // tween started above.
    m_Graphic->CrossFadeAlpha(0.25f, 0.0f, true);
    EXPECT_TRUE(ColorNear(Tint(), {1.0f, 1.0f, 1.0f, 0.25f})) << "the alpha alone moves";
}
} // namespace
