// The touch module on recorded touches: the touch table and the frame's input step feed the input
// API, a stand-in raycaster maps screen halves to objects, and the unscaled clock is the time
// manager's over a clock the test sets. Covers multi-tap counting, the drag threshold, frames
// without movement, enter and exit between siblings, and the standalone module's still mouse.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Runtime/IosPlayerGlue/tests/TouchTestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/UiLibrary/EventSystems/StandaloneInputModule.h"
#include "ScriptApi/UiLibrary/EventSystems/TouchInputModule.h"

#include <gtest/gtest.h>

namespace
{
using namespace UiEventTest;
using Strings = std::vector<std::string>;

// What lies under a screen position (pixels), for the stand-in raycaster.
std::function<OrvexEngine::GameObject*(OrvexEngine::Vector2)>& HitAt()
{
    static std::function<OrvexEngine::GameObject*(OrvexEngine::Vector2)> hit;
    return hit;
}

struct HalvesRaycaster : BaseRaycaster
{
    Ref<OrvexEngine::Camera> get_eventCamera() { return nullptr; }
    void Raycast(PointerEventData* eventData, RaycastResultList* resultAppendList)
    {
        OrvexEngine::GameObject* hit = HitAt() ? HitAt()(eventData->position) : nullptr;
        if (hit == nullptr)
            return;
        RaycastResult result{};
        result.m_GameObject = hit;
        result.module = this;
        result.distance = 1.0f;
        result.index = float(resultAppendList->m_Size);
        Managed::ListAdd(resultAppendList, &result);
    }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<HalvesRaycaster>(RecordingScripts::kRecordingImage, "", "UiHalvesRaycaster",
                                      ClassOf<BaseRaycaster>())
            .Method<&HalvesRaycaster::get_eventCamera>("get_eventCamera", v)
            .Method<&HalvesRaycaster::Raycast>("Raycast", v)
            .Done();
    }
};

// A drag target that records its drag events.
struct DragProbe : OrvexEngine::MonoBehaviour
{
    void OnInitializePotentialDrag(PointerEventData*) { Calls().push_back("InitializePotentialDrag"); }
    void OnBeginDrag(PointerEventData*) { Calls().push_back("BeginDrag"); }
    void OnDrag(PointerEventData*) { Calls().push_back("Drag"); }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<DragProbe>(RecordingScripts::kRecordingImage, "", "UiDragProbe", ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<IInitializePotentialDragHandler>())
            .Interface(ClassOf<IBeginDragHandler>())
            .Interface(ClassOf<IDragHandler>())
            .Method<&DragProbe::OnInitializePotentialDrag>("OnInitializePotentialDrag", v)
            .Method<&DragProbe::OnBeginDrag>("OnBeginDrag", v)
            .Method<&DragProbe::OnDrag>("OnDrag", v)
            .Done();
    }
};

double& ClockNow()
{
    static double now = 0.0;
    return now;
}
double Clock()
{
    return ClockNow();
}

class PointerSequenceTest : public TouchTest
{
protected:
    void SetUp() override
    {
        TouchTest::SetUp();
        // The world first: it sets up the process's classes, the time manager's among them.
        m_Ui = std::make_unique<UiWorld>();
        ClockNow() = 1000.0;
        TimeManager::SetRealTimeFunction(&Clock);
        m_Time = static_cast<TimeManager*>(
            ::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        Managed::ClassOf<HalvesRaycaster>();
        Managed::ClassOf<DragProbe>();
        RegisterInputInternalCalls();
        RegisterTimeInternalCalls();
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());

        m_Host = &m_Ui->Native("EventSystem");
        m_System = m_Ui->Add<EventSystem>(*m_Host);
        m_Touch = m_Ui->Add<TouchInputModule>(*m_Host);
        m_Ui->Add<HalvesRaycaster>(m_Ui->Native("Raycaster"));
        m_Panel = &m_Ui->Native("P");
        m_Left = &m_Ui->Native("C", m_Panel);
        m_Right = &m_Ui->Native("D", m_Panel);
        m_Ui->Add<HandlerProbe>(*m_Panel, "P");
        m_Ui->Add<HandlerProbe>(*m_Left, "C");
        m_Ui->Add<HandlerProbe>(*m_Right, "D");
        OrvexEngine::GameObject* left = UiWorld::Wrap(*m_Left);
        OrvexEngine::GameObject* right = UiWorld::Wrap(*m_Right);
        // 640 pixels wide: C on the left half, D on the right.
        HitAt() = [left, right](OrvexEngine::Vector2 at) { return at.x < 320.0f ? left : right; };
        // The module becomes current by the fallback in a frame without touches.
        Frame(0.0);
        Calls().clear();
    }

    void TearDown() override
    {
        HitAt() = nullptr;
        EventSystem::set_current(nullptr);
        m_Ui.reset();
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        m_Input.reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
        TimeManager::SetRealTimeFunction(nullptr);
        TouchTest::TearDown();
    }

    // One player frame `seconds` after the last: the clock, the input step, the event system.
    void Frame(double seconds, const std::function<void(InputManager&)>& input = {})
    {
        ClockNow() += seconds;
        m_Time->Update();
        m_Input->ClearFrameInput();
        GetInputEventQueue().Clear();
        UpdateTouchPhases();
        if (input)
            input(*m_Input);
        m_Input->ProcessInputWithDeltaTime(float(seconds));
        if (m_Standalone != nullptr)
        {
            StandaloneInputModule::CallUpdateModule(m_Standalone);
            StandaloneInputModule::CallProcess(m_Standalone);
        }
        else
            m_System->Update();
    }

    // Calls of one operation only.
    static Strings Only(const char* operation)
    {
        Strings out;
        for (const std::string& call : Calls())
            if (call.find(operation) != std::string::npos)
                out.push_back(call);
        return out;
    }

    std::unique_ptr<UiWorld> m_Ui;
    TimeManager* m_Time = nullptr;
    ::Object* m_PreviousTime = nullptr;
    std::unique_ptr<InputManager> m_Input;
    ::Object* m_PreviousInput = nullptr;
    ::GameObject* m_Host = nullptr;
    ::GameObject* m_Panel = nullptr;
    ::GameObject* m_Left = nullptr;
    ::GameObject* m_Right = nullptr;
    EventSystem* m_System = nullptr;
    TouchInputModule* m_Touch = nullptr;
    // When set, frames drive this module alone (the mouse emulated from the touches).
    StandaloneInputModule* m_Standalone = nullptr;
};

TEST_F(PointerSequenceTest, TheTouchModuleIsCurrentOnAPhone)
{
    EXPECT_EQ(m_System->get_currentInputModule().Get(), m_Touch);
}

struct TapCase
{
    double apart;
    int clickCount;
};

class DoubleTapTest : public PointerSequenceTest, public ::testing::WithParamInterface<TapCase>
{
};

// A touch's data ends with the touch, so taps are counted on the emulated mouse, whose data stays.
TEST_P(DoubleTapTest, TwoTapsOnOneObjectCountByTheirPressTimes)
{
    m_Standalone = m_Ui->Add<StandaloneInputModule>(*m_Host);
    m_Standalone->m_AllowActivationOnMobileDevice = true;
    // Presses at unscaled 0.5 s and 0.5 s + apart: both exact in single precision.
    Frame(0.48);
    Began(0, 50.0f, 100.0f);
    Frame(0.02);
    Ended(0);
    Frame(0.02);
    ASSERT_EQ(Only("OnPointerClick"), (Strings{"C.OnPointerClick"}));
    ASSERT_NE(LastPointerData(), nullptr);
    EXPECT_EQ(LastPointerData()->clickCount, 1);
    // The second press comes `apart` seconds after the first one.
    Frame(0.0);
    Began(0, 50.0f, 100.0f);
    Frame(GetParam().apart - 0.02);
    Ended(0);
    Frame(0.02);
    ASSERT_EQ(Only("OnPointerClick").size(), 2u);
    EXPECT_EQ(LastPointerData()->clickCount, GetParam().clickCount);
}

INSTANTIATE_TEST_SUITE_P(Apart, DoubleTapTest, ::testing::Values(TapCase{0.29, 2}, TapCase{0.30, 1}));

TEST_F(PointerSequenceTest, MovingFromAChildToItsSiblingExitsOneAndEntersTheOtherNotTheirParent)
{
    Began(0, 50.0f, 100.0f);
    Frame(0.02);
    EXPECT_EQ(Only("OnPointerEnter"), (Strings{"C.OnPointerEnter", "P.OnPointerEnter"}));
    Calls().clear();
    Moved(0, 250.0f, 100.0f);
    Frame(0.02);
    EXPECT_EQ(Only("OnPointerExit"), (Strings{"C.OnPointerExit"}));
    EXPECT_EQ(Only("OnPointerEnter"), (Strings{"D.OnPointerEnter"}));
    // Released over D after pressing C: no click.
    Ended(0);
    Frame(0.02);
    EXPECT_TRUE(Only("OnPointerClick").empty());
}

TEST_F(PointerSequenceTest, ATapPressesReleasesAndClicksInOrder)
{
    Began(0, 50.0f, 100.0f);
    Frame(0.02);
    Ended(0);
    Frame(0.02);
    EXPECT_EQ(Calls(), (Strings{"C.OnPointerEnter", "P.OnPointerEnter", "C.OnPointerDown", "C.OnPointerUp",
                                "C.OnPointerClick", "C.OnPointerExit"}));
    // The finger's data is gone; nothing is over an object.
    EXPECT_FALSE(m_System->IsPointerOverGameObject(0));
}

TEST_F(PointerSequenceTest, AStillMouseProducesNoPointerEventsInTheStandaloneModule)
{
    auto* standalone = m_Ui->Add<StandaloneInputModule>(*m_Host);
    standalone->m_AllowActivationOnMobileDevice = true;
    StandaloneInputModule::CallUpdateModule(standalone);
    StandaloneInputModule::CallProcess(standalone);
    Calls().clear();
    // The mouse has not moved: the object under it changes, yet nothing is sent.
    OrvexEngine::GameObject* right = UiWorld::Wrap(*m_Right);
    HitAt() = [right](OrvexEngine::Vector2) { return right; };
    StandaloneInputModule::CallUpdateModule(standalone);
    StandaloneInputModule::CallProcess(standalone);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(standalone->m_InputActionsPerSecond, 10.0f);
}

struct DragCase
{
    float points; // 2 pixels a point
    bool starts;
};

class DragThresholdTest : public PointerSequenceTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(DragThresholdTest, ADragStartsAtTheThresholdAndAStillFrameSendsNoDrag)
{
    m_Ui->Add<DragProbe>(*m_Left);
    Began(0, 50.0f, 100.0f);
    Frame(0.02);
    EXPECT_EQ(Only("Drag"), (Strings{"InitializePotentialDrag"}));
    Calls().clear();
    Moved(0, 50.0f + GetParam().points, 100.0f);
    Frame(0.02);
    EXPECT_EQ(Only("Drag"), GetParam().starts ? (Strings{"BeginDrag", "Drag"}) : Strings{});
    // The finger stays where it is: no drag event this frame.
    Calls().clear();
    Frame(0.02);
    EXPECT_TRUE(Only("Drag").empty());
}

// 5 pixels is the default threshold; 4.99 pixels stays below it.
INSTANTIATE_TEST_SUITE_P(Threshold, DragThresholdTest, ::testing::Values(DragCase{2.5f, true}, DragCase{2.495f, false}));

TEST_F(PointerSequenceTest, ATouchFirstSeenEndedIsPressedReleasedAndClicks)
{
    // The module is switched off and on: the frame of the touch's start only chooses it again.
    m_System->OnDisable();
    m_System->OnEnable();
    Began(0, 50.0f, 100.0f);
    Frame(0.02);
    EXPECT_TRUE(Only("OnPointerDown").empty());
    Ended(0);
    Frame(0.02);
    EXPECT_EQ(Only("OnPointerClick"), (Strings{"C.OnPointerClick"}));
    EXPECT_EQ(Only("OnPointerDown"), (Strings{"C.OnPointerDown"}));
}

// --- Standalone navigation -----------------------------------------------------------------------

class NavigationTest : public PointerSequenceTest
{
protected:
    void SetUp() override
    {
        PointerSequenceTest::SetUp();
        m_Standalone = m_Ui->Add<StandaloneInputModule>(*m_Host);
        m_Standalone->m_AllowActivationOnMobileDevice = true;
        m_System->SetSelectedGameObject(UiWorld::Wrap(*m_Left));
        Frame(0.5);
        Calls().clear();
    }
    static constexpr int32_t kReturn = 13;
    static constexpr int32_t kEscape = 27;
};

TEST_F(NavigationTest, AHeldAxisMovesAtOnceThenAtTheFirstFrameMoreThanATenthLater)
{
    std::vector<double> movedAt;
    double now = 0.0;
    for (int frame = 0; frame < 8; ++frame)
    {
        const size_t before = Only("OnMove").size();
        if (frame == 0)
            Frame(0.2, [](InputManager& input) { input.SetJoystickPosition(1, 0, 1.0f); });
        else
            Frame(0.04);
        now += frame == 0 ? 0.0 : 0.04;
        if (Only("OnMove").size() > before)
            movedAt.push_back(now);
    }
    // Frames 0.04 s apart: at 0, then at 0.12 (more than 0.1 after 0), then at 0.24.
    ASSERT_GE(movedAt.size(), 3u);
    EXPECT_NEAR(movedAt[0], 0.0, 1e-9);
    EXPECT_NEAR(movedAt[1], 0.12, 1e-9);
    EXPECT_NEAR(movedAt[2], 0.24, 1e-9);
    EXPECT_EQ(Only("OnMove")[0], "C.OnMove:Right");
}

TEST_F(NavigationTest, AnAxisAtHalfDeflectionMovesWithDirectionNone)
{
    Frame(0.2, [](InputManager& input) { input.SetJoystickPosition(1, 0, 0.5f); });
    Frame(0.2);
    ASSERT_FALSE(Only("OnMove").empty());
    EXPECT_EQ(Only("OnMove").back(), "C.OnMove:None");
}

TEST_F(NavigationTest, SubmitAndCancelInOneFrameGoOutSubmitFirst)
{
    Frame(0.2, [](InputManager& input) {
        input.SetJoystickState(kReturn, true);
        input.SetJoystickState(kEscape, true);
    });
    EXPECT_EQ(Calls(), (Strings{"C.OnSubmit", "C.OnCancel"}));
}

TEST_F(NavigationTest, AMoveHandlerThatUsesTheEventStopsSubmitAndCancelThatFrame)
{
    Hooks()["C.OnMove:Right"] = [] { LastAxisData()->Use(); };
    Frame(0.2, [](InputManager& input) {
        input.SetJoystickPosition(1, 0, 1.0f);
        input.SetJoystickState(kReturn, true);
        input.SetJoystickState(kEscape, true);
    });
    EXPECT_EQ(Calls(), (Strings{"C.OnMove:Right"}));
}
} // namespace
