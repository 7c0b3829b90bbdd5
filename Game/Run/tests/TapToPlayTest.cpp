// The hub's tap area: a touch beginning on it presses play only while nothing else claims the
// screen. The hub is a 600 x 900 pixel rectangle at the screen's centre seen by an orthographic UI
// camera whose units are screen pixels, with a play button inside it and a top bar whose button lies
// inside it too. The runner's Animator answers its current state through its script call, which
// the test sets ("_idle" or the run).

#include "Game/Run/tests/RunInputTestSupport.h"

#include "Game/Run/CharacterController.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/TapToPlay.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPageGroup.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/UiLibrary/UI/Button.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A function-local static, because the replacement script call is a plain function that cannot
// reach the fixture. The value outlives a test, so SetUp sets it back to "_idle" each time.
int32_t& TapToPlayRunnerState()
{
    static int32_t state = 0;
    return state;
}

::AnimatorStateInfo TapToPlayStateAnswer(ScriptingObjectPtr, int32_t)
{
    ::AnimatorStateInfo info;
    // Both arguments are ignored, so the same state is answered for whichever animator and layer
    // is asked about.
    info.m_Name = TapToPlayRunnerState();
    return info;
}

// What a case puts in the way of the tap. Each case sets one value, so a refusal can be traced to
// a single cause.
enum class TapRefusal
{
    None,
    RunnerMode,
    RunnerNotIdle,
    AdShowing,
    OverlayShown,
    PopupActive,
    PopupQueued,
    WaitingForPages,
};

struct TapCase
{
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    float x, y;
    TapRefusal refusal;
    bool presses;
};

// Lets the test framework print the case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const TapCase& c)
{
    return out << c.name;
}

class TapToPlayTest : public RunInputTest
{
protected:
    void SetUp() override
    {
        RunInputTest::SetUp();
        RegisterAnimationInternalCalls();
        RegisterAnimatorInternalCalls();
        RegisterUIInternalCalls(); // the rectangle hit test
        // Finds the script call's slot by its full text, after the registrations above. The slot
        // is shared by the whole process, so it is looked up once here and put back in TearDown.
        for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
            if (std::strcmp(slot->GetText(), "OrvexEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)") == 0)
                m_StateSlot = slot;
        // A failure here ends SetUp early and TearDown still runs, which is why TearDown tests its
        // pointers for null.
        ASSERT_NE(m_StateSlot, nullptr);
        // Exchange hands back the function it replaces. It is kept so that later tests get the
        // real answer again.
        m_RealState = m_StateSlot->Exchange(reinterpret_cast<InternalCallFunction>(&TapToPlayStateAnswer));
        // The second argument is the number of characters, 5 for "_idle" and 4 for "_run" further
        // down.
        TapToPlayRunnerState() = ::Animator::StringToHash("_idle", 5);

        m_UiManager = m_Ui->Add<cUIManager>(*m_Managers);
        m_Popups = m_Ui->Add<cPopupManager>(*m_Managers);
        m_Ads = m_Ui->Add<AdFrameworkManager>(*m_Managers);
        m_Menu = m_Ui->Add<cEasyMenu>(*m_Managers);
        m_Controller = m_Ui->Add<cCharacterController>(*m_Managers);
        // The instances are set by hand to the components just added, and TearDown clears them so
        // that none outlives its test.
        cUIManager::m_Instance = m_UiManager;
        cPopupManager::m_Instance = m_Popups;
        AdFrameworkManager::s_Instance = m_Ads;
        cEasyMenu::m_Instance = m_Menu;
        // From here on the setup leaves every condition in the state that lets a tap through. A
        // case then breaks one of them.
        m_Game->m_bRunnerMode = false;
        m_Game->m_CharacterController = m_Controller;
        m_Controller->m_GameManager = m_Game;

        // The runner model stands idle at the start: its object and its Animator.
        m_Runner = CreateGameObject("Runner", 0, 0, "Transform", "Animator", nullptr);
        ASSERT_NE(m_Runner, nullptr);
        m_Controller->m_RunnerObject = UiEventTest::UiWorld::Wrap(*m_Runner);
        m_Animation->m_CharacterAnimator =
            static_cast<OrvexEngine::Animator*>(ScriptingWrapperFor(m_Runner->QueryComponent<::Animator>()));

        // The UI camera: orthographic, one world unit a screen pixel, pixel (0, 0) at the world's
        // origin, whatever size the camera renders at here (points outside it map on linearly).
        m_CameraObject = CreateGameObject("UI Camera", 1, 0, "Transform", "Camera", nullptr);
        ::Camera* camera = m_CameraObject->QueryComponent<::Camera>();
        camera->SetOrthographic(true);
        const Rectf pixels = camera->ComputePixelRect(true);
        // The orthographic size is half the height of the view. A view 960 pixels high gets 480,
        // which makes one world unit one pixel.
        camera->SetOrthographicSize(pixels.height / 2.0f);
        // Centring the camera on its pixel rectangle puts pixel (0, 0) at the world's origin. It
        // stands at z = -10, so the rectangles at z = 0 lie in front of it.
        m_CameraObject->GetTransform().SetPosition(
            Vector3f(pixels.x + pixels.width / 2.0f, pixels.y + pixels.height / 2.0f, -10.0f));
        m_UiManager->m_UICamera = static_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(camera));

        // Centred on (320, 480), the hub covers x from 20 to 620 and y from 30 to 930. The
        // coordinates of the cases are chosen against these edges.
        m_Hub = &Rect("Hub", nullptr, 320, 480, 600, 900);
        // The component sits on the hub itself, so the hub's rectangle is what Start takes as the
        // tap area.
        m_Tap = m_Ui->Add<cTapToPlay>(*m_Hub);
        ::GameObject& play = Rect("Play", m_Hub, 320, 200, 200, 100);
        // The play button covers x from 220 to 420 and y from 150 to 250.
        m_Ui->Add<OrvexEngine::UI::Button>(play);
        ::GameObject& topBar = Rect("Top Bar", nullptr, 320, 900, 640, 120);
        ::GameObject& shop = Rect("Shop", &topBar, 320, 900, 200, 100);
        // The shop button covers y from 850 to 950 and the hub ends at 930, so the two overlap. A
        // touch there is inside the tap area and on a button at once.
        m_Ui->Add<OrvexEngine::UI::Button>(shop);
        // The hub's plain rectangles are no buttons.
        Rect("Title", m_Hub, 320, 700, 400, 100);
        // The top bar is not a child of the hub, so its buttons have to be reached through this
        // reference.
        m_Tap->m_TopBarGameObject = UiEventTest::UiWorld::Wrap(topBar);
    }

    void TearDown() override
    {
        cUIManager::m_Instance = nullptr;
        cPopupManager::m_Instance = nullptr;
        AdFrameworkManager::s_Instance = nullptr;
        cEasyMenu::m_Instance = nullptr;
        // These two were not made by Rect, so their IDs join the list here. Either may be null if
        // SetUp stopped early.
        for (::GameObject* made : {m_Runner, m_CameraObject})
            if (made != nullptr)
                m_Rects.push_back(made->GetInstanceID());
        // Objects are looked up by ID instead of kept as pointers, because one destroyed along
        // with its parent is no longer found and is simply passed over.
        for (int32_t id : m_Rects)
            if (::Object* object = FindObjectInMemory(id))
                DestroyObjectChecked(object, false);
        if (m_StateSlot != nullptr)
            m_StateSlot->Exchange(m_RealState);
        RunInputTest::TearDown();
    }

    // An inactive rectangle (so no message runs) at (x, y) of w x h pixels.
    ::GameObject& Rect(const char* name, ::GameObject* parent, float x, float y, float w, float h)
    {
        ::GameObject& made = *CreateGameObject(name, 0, 0, "RectTransform", nullptr);
        m_Rects.push_back(made.GetInstanceID());
        auto& rect = static_cast<::RectTransform&>(made.GetTransform());
        rect.SetSizeDelta(Vector2f(w, h));
        if (parent != nullptr)
            rect.SetParent(&parent->GetTransform());
        // Set after the parent and in world space, so x and y are screen pixels for a child too.
        // Play at (320, 200) is not an offset from the hub.
        rect.SetPosition(Vector3f(x, y, 0.0f));
        return made;
    }

    cUIManager* m_UiManager = nullptr;
    cPopupManager* m_Popups = nullptr;
    AdFrameworkManager* m_Ads = nullptr;
    cEasyMenu* m_Menu = nullptr;
    cCharacterController* m_Controller = nullptr;
    cTapToPlay* m_Tap = nullptr;
    ::GameObject* m_Runner = nullptr;
    ::GameObject* m_CameraObject = nullptr;
    ::GameObject* m_Hub = nullptr;
    InternalCallSlotBase* m_StateSlot = nullptr;
    InternalCallFunction m_RealState = nullptr;
    std::vector<int32_t> m_Rects; // instance IDs of the objects made here
};
TEST_F(TapToPlayTest, StartTakesItsOwnRectangleTheUICameraAndEveryButtonOfTheHubAndTheTopBar)
{
    m_Tap->Start();
    EXPECT_EQ(m_Tap->m_TapArea.Get(), ScriptingWrapperFor(&m_Hub->GetTransform()));
    EXPECT_EQ(m_Tap->m_UICamera.Get(), m_UiManager->m_UICamera.Get());
    ASSERT_EQ(m_Tap->m_Buttons->m_Size, 2) << "the play and shop buttons, inactive as they are";
    // A list the scene filled is kept.
    m_Tap->Start();
    // A second Start that gathered the buttons again into the same list would give 4.
    EXPECT_EQ(m_Tap->m_Buttons->m_Size, 2);
}

TEST_F(TapToPlayTest, IgnoresTapsWithoutItsAreaCameraOrUIManager)
{
    m_Tap->Start();
    for (int missing = 0; missing < 3; ++missing)
    {
        // Both references are saved and put back at the end of the round, so that exactly one
        // thing is missing each time.
        const auto area = m_Tap->m_TapArea;
        const auto camera = m_Tap->m_UICamera;
        if (missing == 0)
            m_Tap->m_TapArea = nullptr;
        else if (missing == 1)
            m_Tap->m_UICamera = nullptr;
        else
            cUIManager::m_Instance = nullptr;
        Press(0, 320, 600);
        // The spot (320, 600) is the one that does press play in the cases below, so a count of
        // zero can be put down to what is missing.
        InputFrame();
        m_Tap->Update();
        Lift(0, 320, 600);
        // The touch is lifted before the next round, so that the next Press is a new touch with a
        // first frame of its own.
        InputFrame();
        EXPECT_EQ(Logged("cEasyMenu.ButtonPlayPressed"), 0) << missing;
        m_Tap->m_TapArea = area;
        m_Tap->m_UICamera = camera;
        cUIManager::m_Instance = m_UiManager;
    }
}

// A class of its own for the cases, so the plain tests above run once and not once per case.
class TapToPlayCaseTest : public TapToPlayTest, public testing::WithParamInterface<TapCase>
{
};

TEST_P(TapToPlayCaseTest, PressesPlayOnlyOnAFreeTapWithNothingElseOnScreen)
{
    const TapCase& c = GetParam();
    m_Tap->Start();
    Managed::StringObject* popup = Managed::StringNew("Popup_Missions");
    switch (c.refusal)
    {
    case TapRefusal::None: break;
    case TapRefusal::RunnerMode: m_Game->m_bRunnerMode = true; break;
    case TapRefusal::RunnerNotIdle: TapToPlayRunnerState() = ::Animator::StringToHash("_run", 4); break;
    case TapRefusal::AdShowing: m_Ads->m_bAdOnScreen = true; break;
    // ListAdd is given the address of the element, here a pointer to the string reference. The
    // same goes for the queue and for the page group below.
    case TapRefusal::PopupActive: Managed::ListAdd(m_Popups->m_ActivePopups, &popup); break;
    case TapRefusal::PopupQueued: Managed::ListAdd(m_Popups->m_PopupQueue, &popup); break;
    case TapRefusal::OverlayShown:
    case TapRefusal::WaitingForPages:
    {
        // Both cases need an active page group and differ in one field. The waiting case leaves
        // the group's type as it was constructed, so the waiting flag alone must refuse the tap.
        cUIPageGroup* group = m_Ui->Add<cUIPageGroup>(*m_Managers);
        if (c.refusal == TapRefusal::OverlayShown)
            group->m_GroupType = GROUP_TYPE_OVERLAY;
        else
            group->m_WaitingForPageToShow = true;
        Managed::ListAdd(m_UiManager->m_ActivePageGroup, &group);
        break;
    }
    }
    Press(0, c.x, c.y);
    InputFrame();
    m_Tap->Update();
    // Only a touch's first frame taps.
    Drag(0, c.x + 1, c.y);
    // The finger has moved one pixel and is still down, so this second update sees the same touch
    // and not a new one.
    InputFrame();
    m_Tap->Update();
    // The count covers both updates, so a press repeated on the second frame would give 2 and
    // fail.
    EXPECT_EQ(Logged("cEasyMenu.ButtonPlayPressed"), c.presses ? 1 : 0);
}

// Every refusal by state taps (320, 600), the spot that passes in the first row, so position
// cannot be the reason. (30, 40) lies just inside the hub's corner at (20, 30) and (10, 10) just
// outside it, while (350, 910) hits the shop button where it overlaps the hub.
const TapCase kTapCases[] = {
    {"FreeAreaPressesPlay", 320, 600, TapRefusal::None, true},
    {"AreaCornerPressesPlay", 30, 40, TapRefusal::None, true},
    {"HubButtonRefuses", 320, 200, TapRefusal::None, false},
    {"TopBarButtonRefuses", 350, 910, TapRefusal::None, false},
    {"OutsideTheAreaRefuses", 10, 10, TapRefusal::None, false},
    {"RunnerModeRefuses", 320, 600, TapRefusal::RunnerMode, false},
    {"RunnerNotIdleRefuses", 320, 600, TapRefusal::RunnerNotIdle, false},
    {"AdShowingRefuses", 320, 600, TapRefusal::AdShowing, false},
    {"OverlayShownRefuses", 320, 600, TapRefusal::OverlayShown, false},
    {"PopupActiveRefuses", 320, 600, TapRefusal::PopupActive, false},
    {"PopupQueuedRefuses", 320, 600, TapRefusal::PopupQueued, false},
    {"WaitingForPagesRefuses", 320, 600, TapRefusal::WaitingForPages, false},
};

// Names each instance after its case, such as FreeAreaPressesPlay, where the framework would
// otherwise use a bare index.
INSTANTIATE_TEST_SUITE_P(TapToPlay, TapToPlayCaseTest, testing::ValuesIn(kTapCases),
                         [](const testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });
} // namespace
