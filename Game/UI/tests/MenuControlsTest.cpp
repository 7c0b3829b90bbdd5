// The menus' controls in a UI built in code: tab strips (a press opens the page, titles the strip,
// stores the page, raises the event once; the selected tab and busy pages refuse; the delayed
// press; a group opening on a page two tabs name; the button animator's snap to "Normal"), slide
// toggles gliding to the nearest rest, the settings' switches set to their settings, snapping
// lists of four horizontal screens, and the text, fade and gradient helpers.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/tests/RunPreferencesTestSupport.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/UI/UITabs.h"
#include "Game/UI/UITextAndEffects.h"
#include "Game/VirtualGoods/tests/StoreKitScriptTestSupport.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"

#include <cstring>

namespace UITest
{
namespace
{
// Counted by the handler SetUp adds to cUITab::OnTabPressed and set back to 0 there, so a test
// reads the presses since its own start.
int g_MenuControlsTabPresses = 0;

// What the tab buttons' animators were asked, in order.
std::vector<std::string>& AnimatorCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Stands in for the animator's trigger call once RecordAnimators has run. It records the name and
// does not forward the call, so the real animator gets no trigger.
void MenuControlsSetTrigger(ScriptingObjectPtr, ScriptingStringPtr name)
{
    AnimatorCalls().push_back("SetTrigger " + Utf8(static_cast<Managed::StringObject*>(name)));
}
void MenuControlsPlay(ScriptingObjectPtr, int32_t hash, int32_t layer, float time)
{
    // The call carries a hash and no name, so it is compared with the hash of "Normal". Another
    // state is logged as "?" and fails the comparison with the expected list.
    const bool normal = hash == OrvexEngine::Animator::StringToHash(Str("Normal"));
    // std::to_string writes a float with six decimals, which is why the tests expect "1.000000"
    // for time 1.
    AnimatorCalls().push_back(std::string("Play ") + (normal ? "Normal" : "?") + " " + std::to_string(layer) + " " +
                              std::to_string(time));
}

// The scripts' frame time and the scroll view's unscaled one: the test clock's frame.
double g_MenuControlsFrameDelta = 0.02;
// Reads the global at each call, so a FrameDelta in the middle of a test takes effect without
// exchanging the slots again.
float MenuControlsFrameTime()
{
    return static_cast<float>(g_MenuControlsFrameDelta);
}

// Walks the linked list of slots and compares the text itself, not the pointers. Several slots may
// carry the same text, and each match has to be exchanged or some callers would still reach the
// real function.
std::vector<InternalCallSlotBase*> FindSlots(const char* text)
{
    std::vector<InternalCallSlotBase*> found;
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            found.push_back(slot);
    return found;
}
} // namespace

// Base fixture of the tests below. It puts the scripts on a fixed clock, counts tab presses and
// remembers the exchanged internal calls so that TearDown can put them back.
class MenuControlsTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(), {kTextComponentsAssemblyFileName});
        RegisterAnimatorInternalCalls();
        g_MenuControlsTabPresses = 0;
        // The event is static and outlives a test. It is cleared before the counter is added, so
        // one press counts once, and again in TearDown.
        cUITab::OnTabPressed.Clear();
        cUITab::OnTabPressed.Add(nullptr, [](Managed::ObjectHeader*) { ++g_MenuControlsTabPresses; });
        AnimatorCalls().clear();
        // Both clocks get the same function, so the scripts and the scroll view advance by the
        // same step in a frame.
        for (const char* clock : {"OrvexEngine.Time::get_deltaTime()", "OrvexEngine.Time::get_unscaledDeltaTime()"})
            Exchange(clock, reinterpret_cast<InternalCallFunction>(&MenuControlsFrameTime));
        // 0.02 s a frame is the default the fade tests count with. Tests that need another step
        // call FrameDelta again before the frames they measure.
        FrameDelta(0.02);
    }
    void TearDown() override
    {
        cUITab::OnTabPressed.Clear();
        for (auto& [slot, real] : m_Exchanged)
            slot->Exchange(real);
        // The tests point this static at a manager of their own. Clearing it here covers a test
        // that a failed assertion ended early.
        cGameManager::s_Instance = nullptr;
        UIPageTest::TearDown();
    }

    // A stand-in in every slot of the call (put back after the test).
    void Exchange(const char* text, InternalCallFunction stand)
    {
        const std::vector<InternalCallSlotBase*> slots = FindSlots(text);
        // No match means the text differs from the registered signature. ASSERT leaves this helper
        // and not the calling test, which goes on with the call unreplaced and the failure
        // recorded.
        ASSERT_FALSE(slots.empty()) << text;
        for (InternalCallSlotBase* slot : slots)
            m_Exchanged.push_back({slot, slot->Exchange(stand)});
    }
    // Records the animators' trigger and play calls.
    void RecordAnimators()
    {
        // Call this before the frames in which the strip starts, since the strip's start already
        // makes the tabs call their animators.
        Exchange("OrvexEngine.Animator::SetTriggerString(System.String)", reinterpret_cast<InternalCallFunction>(&MenuControlsSetTrigger));
        Exchange("OrvexEngine.Animator::Play(System.Int32,System.Int32,System.Single)", reinterpret_cast<InternalCallFunction>(&MenuControlsPlay));
    }
    // Frames of `seconds` on the fixed clock from the next frame on.
    void FrameDelta(double seconds)
    {
        // The step lives in two places: this global feeds the scripts' time calls, the driver's
        // value feeds the world's clock. They have to change together or a glide's length in
        // frames no longer matches the world's time.
        g_MenuControlsFrameDelta = seconds;
        m_Ui->World().Driver().SetFrameDelta(seconds);
    }

    OrvexEngine::RectTransform* RectOf(::GameObject& object)
    {
        // The cast is unchecked: the object must carry a RectTransform, not a plain Transform.
        return static_cast<OrvexEngine::RectTransform*>(ScriptingWrapperFor(&object.GetTransform()));
    }

    // A strip of tabs under the canvas, each (page, title); the strip's title text on its own object.
    cUITabManager* MakeStrip(const std::vector<std::pair<const char*, const char*>>& tabs, bool looks = false)
    {
        ::GameObject& stripObject = Made("Strip", m_Canvas);
        // Call MakeStrip before BuildUi, whose frames run the strip's start; the tabs and their
        // pages must be in place by then.
        cUITabManager* strip = Add<cUITabManager>(stripObject);
        m_Title = Add<TMPro::TextMeshProUGUI>(Made("Title", &stripObject));
        strip->m_PageTitle = m_Title;
        // The 4 is room, not a count: ListAdd fills the list from index 0.
        strip->m_Tabs = static_cast<Managed::List<cUITab*>*>(Managed::ListNew(Managed::ClassOf<Managed::List<cUITab*>>(), 4));
        m_Tabs.clear();
        for (auto [page, title] : tabs)
        {
            ::GameObject& tabObject = Made(title, &stripObject);
            cUITab* tab = Add<cUITab>(tabObject);
            // The page and the title are kept apart so that tests can tell them apart: a press on
            // {"Shop", "Store"} opens and stores "Shop" but shows "Store".
            tab->m_PageToShow = Str(page);
            tab->m_PageTitle = Str(title);
            if (looks)
            {
                // Without `looks` both state objects stay unset, so most tests also run the tabs'
                // selection with no objects to switch.
                tab->m_UnselectedState = UiEventTest::UiWorld::Wrap(Made("Unselected", &tabObject));
                tab->m_SelectedState = UiEventTest::UiWorld::Wrap(Made("Selected", &tabObject));
            }
            // ListAdd takes the address of the element, so for a list of references it gets the
            // address of the pointer.
            Managed::ListAdd(strip->m_Tabs, &tab);
            m_Tabs.push_back(tab);
        }
        return strip;
    }

    // Root (Hub, Shop), an animated overlay (Slow1) and a plain overlay (A1).
    void BuildUi(cUITabManager* overlayTabs = nullptr)
    {
        // The manager opens on Hub, a page of the root group. The groups are handed over as one
        // array before the first frame runs.
        m_Manager = MakeManager("Hub");
        cUIPageGroup* overlay = MakeGroup("Overlay", GROUP_TYPE_OVERLAY, {"A1"});
        // With a strip here, opening a page of this group selects the tabs that name it. Null
        // leaves the group without tabs, as in most tests.
        overlay->m_TabManager = overlayTabs;
        std::vector<cUIPageGroup*> groups{MakeGroup("Root", GROUP_TYPE_ROOT_LEVEL, {"Hub", "Shop"}),
                                          MakeGroup("Slow", GROUP_TYPE_OVERLAY, {"Slow1"}, true), overlay};
        m_Manager->m_UIPageGroups = ArrayOf(groups, Managed::ClassOf<cUIPageGroup>());
        // Four frames let the start page come up. The assertion then guarantees that the tests
        // begin with Hub visible.
        Frame(4);
        ASSERT_TRUE(m_Manager->IsPageVisible(Str("Hub")));
    }

    // Needs MakeStrip first, which sets m_Title.
    std::string Title() const { return Utf8(m_Title->get_text()); }

    cUIManager* m_Manager = nullptr;
    TMPro::TextMeshProUGUI* m_Title = nullptr;
    std::vector<cUITab*> m_Tabs;
    // Each slot with the function it held before the exchange, in the order of the exchanges.
    std::vector<std::pair<InternalCallSlotBase*, InternalCallFunction>> m_Exchanged;
};

// ---- tabs

TEST_F(MenuControlsTest, APressOpensTheTabsPageOnceAndTheSelectedTabRaisesNothing)
{
    RunTests::PreferencesFolder preferences;
    cUITabManager* strip = MakeStrip({{"Hub", "Home"}, {"Shop", "Store"}});
    strip->m_SaveLastTabOpenedToPrefKey = Str("LastTab");
    BuildUi();
    ASSERT_FALSE(m_Tabs[0]->IsSelected()) << "the strip's start puts every tab in the normal state";
    // The checks that follow run without a frame in between: with no delay set, selection, title,
    // stored page and event are all done when ButtonPressed returns.
    m_Tabs[1]->ButtonPressed();
    EXPECT_TRUE(m_Tabs[1]->IsSelected());
    EXPECT_FALSE(m_Tabs[0]->IsSelected());
    EXPECT_TRUE(m_Manager->IsPageVisibleOrBecomingVisible(Str("Shop")));
    EXPECT_EQ(Title(), "Store");
    EXPECT_EQ(Utf8(OrvexEngine::PlayerPrefs::GetString(Str("LastTab"))), "Shop");
    EXPECT_EQ(g_MenuControlsTabPresses, 1);
    // Lets Shop finish opening. While pages are on their way a press is refused for that reason,
    // so the refusal below would say nothing about the selected tab, and the press on Home would
    // fail.
    Frame(4);
    m_Tabs[1]->ButtonPressed();
    EXPECT_EQ(g_MenuControlsTabPresses, 1) << "the selected tab: not even the event";
    m_Tabs[0]->ButtonPressed();
    EXPECT_EQ(g_MenuControlsTabPresses, 2);
    EXPECT_EQ(Title(), "Home");
    EXPECT_TRUE(m_Manager->IsPageVisibleOrBecomingVisible(Str("Hub")));
}

TEST_F(MenuControlsTest, AnEmptyPreferenceKeyOrPageStoresNothing)
{
    RunTests::PreferencesFolder preferences;
    cUITabManager* strip = MakeStrip({{"Shop", "Store"}});
    BuildUi();
    // First call: a page but no preference key. The second, further down, has a key but an empty
    // page. Either gap is enough to skip the write.
    strip->UpdateLastOpenedTab(Str("Shop"));
    EXPECT_FALSE(OrvexEngine::PlayerPrefs::HasKey(Str("")));
    strip->m_SaveLastTabOpenedToPrefKey = Str("LastTab");
    strip->UpdateLastOpenedTab(Str(""));
    EXPECT_FALSE(OrvexEngine::PlayerPrefs::HasKey(Str("LastTab")));
}

TEST_F(MenuControlsTest, PressesWaitWhilePagesOpen)
{
    MakeStrip({{"Shop", "Store"}});
    BuildUi();
    ASSERT_TRUE(m_Manager->TryShowPage(Str("Slow1"), true));
    // Slow1 belongs to the animated group, so the manager is still waiting after the call returns.
    // Without this wait the press would be accepted and the test would prove nothing.
    ASSERT_TRUE(m_Manager->IsWaitingForPages());
    m_Tabs[0]->ButtonPressed();
    EXPECT_FALSE(m_Tabs[0]->IsSelected());
    EXPECT_EQ(g_MenuControlsTabPresses, 0);
}

TEST_F(MenuControlsTest, ADelayedPressIsDroppedWhenAGroupStillOpensTwoFramesLater)
{
    cUITabManager* strip = MakeStrip({{"Shop", "Store"}});
    // With the delay on, ButtonPressed only notes the press; whether pages are still opening is
    // looked at two frames later.
    strip->m_TabPressedDelay = true;
    BuildUi();
    ASSERT_TRUE(m_Manager->TryShowPage(Str("Slow1"), true)); // its page comes in over several frames
    m_Tabs[0]->ButtonPressed();
    // Brings the test to the frame in which the delayed press is decided. The group is still
    // opening there, so the press is given up.
    Frame(2);
    ASSERT_TRUE(m_Manager->IsWaitingForPages());
    // Long enough for the group to finish, so a press that was merely postponed would show up as a
    // selection now.
    Frame(30);
    ASSERT_FALSE(m_Manager->IsWaitingForPages());
    EXPECT_FALSE(m_Tabs[0]->IsSelected()) << "dropped, not retried";
    EXPECT_EQ(g_MenuControlsTabPresses, 0);

    // With nothing opening the press acts in the second frame.
    m_Tabs[0]->ButtonPressed();
    // The first of the two frames: the press is pending and nothing has changed yet.
    Frame();
    EXPECT_FALSE(m_Tabs[0]->IsSelected());
    Frame();
    EXPECT_TRUE(m_Tabs[0]->IsSelected());
    EXPECT_EQ(g_MenuControlsTabPresses, 1);
    EXPECT_EQ(Title(), "Store");
}

TEST_F(MenuControlsTest, AGroupOpeningOnAPageTwoTabsNameSelectsBothInTurn)
{
    // Has to precede BuildUi, because the calls made during the strip's start are checked as well.
    RecordAnimators();
    cUITabManager* strip = MakeStrip({{"A1", "First"}, {"A1", "Second"}, {"Shop", "Store"}}, true);
    ::GameObject* animated = CreateGameObject("Tab animator", 1, 0, "RectTransform", "Animator", nullptr);
    m_Made.push_back(animated->GetInstanceID());
    // The first tab alone gets an animator, so the recorded calls come from it and show what
    // happens to a tab that is selected and then unselected.
    m_Tabs[0]->m_ButtonAnimator = static_cast<OrvexEngine::Animator*>(ScriptingWrapperFor(animated->QueryComponent<::Animator>()));
    BuildUi(strip);
    // The strip's start unselected every tab with force; the first update snapped the animator.
    EXPECT_EQ(AnimatorCalls(), (std::vector<std::string>{"SetTrigger Normal", "Play Normal -1 1.000000"}));
    AnimatorCalls().clear();

    // Traced through the tabs: "First" names A1 and is selected, "Second" names it too, takes over
    // and unselects "First", and "Store" does not match. The last match wins, with its title.
    ASSERT_TRUE(m_Manager->TryShowPage(Str("A1"), true));
    EXPECT_FALSE(m_Tabs[0]->IsSelected());
    EXPECT_TRUE(m_Tabs[1]->IsSelected());
    EXPECT_FALSE(m_Tabs[2]->IsSelected());
    EXPECT_TRUE(m_Tabs[0]->m_bUnselectedResetting) << "the first was selected, then unselected by the second";
    EXPECT_EQ(Title(), "Second");
    // The two looks exclude each other, so both objects of the winner and of the loser are
    // checked.
    EXPECT_TRUE(m_Tabs[1]->m_SelectedState->get_activeSelf());
    EXPECT_FALSE(m_Tabs[1]->m_UnselectedState->get_activeSelf());
    EXPECT_FALSE(m_Tabs[0]->m_SelectedState->get_activeSelf());
    EXPECT_TRUE(m_Tabs[0]->m_UnselectedState->get_activeSelf());
    EXPECT_EQ(g_MenuControlsTabPresses, 0) << "a group's selection is no press";
    // The snap waits for the tab's update. The flag stays set until this frame, which plays
    // "Normal" and clears it.
    Frame();
    EXPECT_FALSE(m_Tabs[0]->m_bUnselectedResetting);
    EXPECT_EQ(AnimatorCalls(), (std::vector<std::string>{"SetTrigger Normal", "Play Normal -1 1.000000"}));
}

// ---- slide toggles

struct SlideCase
{
    // The slider's value when the user lets go, and below it the rest expected with three steps
    // over 0 to 1, where the rests are 0, 0.5 and 1.
    float released;
    float rest;
};

// Used with both TEST_P and TEST_F. A TEST_F test has no parameter set and must not call GetParam.
class SlideToggleTest : public MenuControlsTest, public ::testing::WithParamInterface<SlideCase>
{
protected:
    cUISlideToggle* MakeToggle(int32_t steps)
    {
        ::GameObject& object = Made("Toggle", m_Canvas);
        // The toggle is not given the slider; it works on the one on its own object, so both
        // components go on the same one.
        m_Slider = Add<OrvexEngine::UI::Slider>(object);
        cUISlideToggle* toggle = Add<cUISlideToggle>(object);
        // Set before the frame, because the toggle's start builds its rests from this number.
        toggle->m_NumberOfSteps = steps;
        Frame(); // Start
        return toggle;
    }
    OrvexEngine::UI::Slider* m_Slider = nullptr;
};

TEST_P(SlideToggleTest, ReleasedItGlidesToTheNearestRestAndUnlocksInThe18thFrame)
{
    const SlideCase& c = GetParam();
    // 1/32 has an exact binary form, so the timer adds up without rounding: 1/16 a frame makes
    // exactly 1 after 16 frames and 1.0625 after the 17th. A step such as 0.02 could shift the end
    // by a frame.
    FrameDelta(0.03125);
    cUISlideToggle* toggle = MakeToggle(3);
    ASSERT_EQ(toggle->m_StepValues->m_Size, 3);
    m_Slider->set_value(c.released);
    toggle->OnDragStart();
    toggle->OnDragEnded();
    // The target is chosen at the release, before a frame has run. The rests 0, 0.5 and 1 are
    // exact floats, so plain equality works.
    EXPECT_EQ(toggle->m_MoveTo, c.rest);
    EXPECT_FALSE(m_Slider->get_interactable()) << "locked while it glides";
    // 0.03125 / 0.5 a frame: the timer passes 1 at the end of the 17th frame.
    for (int frame = 1; frame <= 17; ++frame)
    {
        Frame();
        ASSERT_FALSE(m_Slider->get_interactable()) << frame;
    }
    // The value has arrived while the slider is still locked; the unlocking takes one more frame.
    EXPECT_FLOAT_EQ(m_Slider->get_value(), c.rest);
    Frame();
    EXPECT_TRUE(m_Slider->get_interactable());
    EXPECT_FALSE(toggle->m_Moving);
}

// 0.74 is 0.24 from 0.5 and 0.26 from 1, while 0.76 is the other way round. 0.25 lies midway and
// goes to the lower rest. The last two are released on a rest and still go through the whole
// locked glide.
INSTANTIATE_TEST_SUITE_P(Rests, SlideToggleTest,
                         ::testing::Values(SlideCase{0.74f, 0.5f}, SlideCase{0.25f, 0.0f}, SlideCase{0.76f, 1.0f},
                                           SlideCase{0.5f, 0.5f}, SlideCase{0.0f, 0.0f}));

TEST_F(SlideToggleTest, RestsSpreadEvenlyOverTheSlidersRange)
{
    cUISlideToggle* toggle = MakeToggle(5);
    m_Slider->set_minValue(2.0f);
    m_Slider->set_maxValue(4.0f);
    // The toggle's start built the rests for the slider's old range, so they are rebuilt after the
    // change: the step is (4 - 2) / (5 - 1) = 0.5.
    toggle->BuildStepValues();
    std::vector<float> rests;
    for (int32_t i = 0; i < toggle->m_StepValues->m_Size; ++i)
        rests.push_back(*static_cast<float*>(Managed::ListElementAddress(toggle->m_StepValues, i)));
    EXPECT_EQ(rests, (std::vector<float>{2.0f, 2.5f, 3.0f, 3.5f, 4.0f}));
    // 2.25 is 0.25 away from both 2.0 and 2.5.
    EXPECT_EQ(toggle->GetClosestValue(2.25f), 2.0f) << "a tie takes the lower rest";
    toggle->m_NumberOfSteps = 2;
    // Rebuilding replaces the old rests; appending would leave seven here.
    toggle->BuildStepValues();
    EXPECT_EQ(toggle->m_StepValues->m_Size, 2);
}

// ---- snapping lists: four screens of 100 across a 100-wide view

class ScrollSnapTest : public MenuControlsTest
{
protected:
    void SetUp() override
    {
        MenuControlsTest::SetUp();
        // At 1/30 s a frame the 60 frames in Settle make its two seconds.
        FrameDelta(1.0 / 30.0);
        ::GameObject& view = Made("View", m_Canvas);
        ::GameObject& content = Made("Content", &view);
        OrvexEngine::RectTransform* viewRect = RectOf(view);
        viewRect->set_sizeDelta(OrvexEngine::Vector2(100.0f, 100.0f));
        OrvexEngine::RectTransform* contentRect = RectOf(content);
        // Both anchors sit on one point at the view's left edge, so sizeDelta is the content's
        // real size, and with the pivot on its left edge the content's x moves one to one with the
        // scrolling.
        contentRect->set_anchorMin(OrvexEngine::Vector2(0.0f, 0.5f));
        contentRect->set_anchorMax(OrvexEngine::Vector2(0.0f, 0.5f));
        contentRect->set_pivot(OrvexEngine::Vector2(0.0f, 0.5f));
        // Four screens of 100. The view shows 100 of them, which leaves 300 to scroll, the
        // distance checked between the first and last screen.
        contentRect->set_sizeDelta(OrvexEngine::Vector2(400.0f, 100.0f));
        m_Scroll = Add<OrvexEngine::UI::ScrollRect>(view);
        // The view needs its content before the first frame, since the snapping list works through
        // it.
        m_Scroll->set_content(contentRect);
        m_Scroll->set_vertical(false);
        m_Snap = Add<cScrollBoxSnap>(view);
        m_Snap->m_ScreensContainer = contentRect;
        m_Snap->m_ScrollType = SCROLL_HORIZONTAL;
        m_Snap->m_NoManualScrolling = false;
        ListenTo(m_Snap->m_OnScreenSelected, "screen");
        Frame(); // Start
        // Comes after the start and measures the four rest positions. The tests compare against
        // these recorded positions and not against numbers of their own.
        m_Snap->ResetToDefault(4);
        ASSERT_EQ(m_Snap->m_Positions->m_Size, 4);
        for (int i = 0; i < 4; ++i)
            m_X.push_back(m_Snap->FindScreenPos(i).x);
        ASSERT_NEAR(m_X[0] - m_X[3], 300.0f, 0.01f) << "the screens lie 100 apart, towards lower x";
    }

    // Glides until the list rests (at most two seconds).
    void Settle()
    {
        // A released list may coast before its glide begins, with m_Lerp still false, so the
        // view's inertia has to be watched too. The frame limit ends the loop if the list does not
        // come to rest.
        for (int i = 0; i < 60 && (m_Snap->m_Lerp || m_Scroll->get_inertia()); ++i)
            Frame();
        ASSERT_FALSE(m_Snap->m_Lerp);
    }
    void RestOn(int screen)
    {
        // The true asks for the event on arrival. It is heard here and cleared below, so a test
        // sees the events of its own moves.
        m_Snap->MoveToScreen(screen, true);
        Settle();
        ASSERT_EQ(m_Snap->GetCurrentScreen(), screen);
        Heard().clear();
    }
    // The user's drag ends with the content at x and the view's speed v.
    void ReleaseAt(float x, float v)
    {
        // Follows the order of a real drag: start, move the content, end. Only x is replaced, the
        // other axes keep their values.
        m_Snap->OnDrag();
        OrvexEngine::Vector3 at = m_Snap->m_ScreensContainer->get_localPosition();
        at.x = x;
        m_Snap->m_ScreensContainer->set_localPosition(at);
        m_Snap->DragEnd();
        // Set after DragEnd, which works because the list reads the speed in a later frame when it
        // decides where to snap.
        m_Scroll->set_velocity(OrvexEngine::Vector2(v, 0.0f));
    }
    float ContentX() const { return m_Snap->m_ScreensContainer->get_localPosition().x; }

    OrvexEngine::UI::ScrollRect* m_Scroll = nullptr;
    cScrollBoxSnap* m_Snap = nullptr;
    std::vector<float> m_X;
};

struct SnapCase
{
    const char* name;
    // A fraction of the way from screen 2 to screen 3; a negative value lies on the side of screen
    // 1.
    float between; // 0: on screen 2, 1: on screen 3
    float velocity;
    int ends;
};

// Lets the test framework print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const SnapCase& c)
{
    return out << c.name;
}

// A fixture of its own, so the unparameterised tests on ScrollSnapTest are not tied to a
// parameter.
class ScrollSnapReleaseTest : public ScrollSnapTest, public ::testing::WithParamInterface<SnapCase>
{
};

TEST_P(ScrollSnapReleaseTest, ASlowReleaseSnapsWithTheFlick)
{
    const SnapCase& c = GetParam();
    RestOn(2);
    // The screens run towards lower x, so the difference is -100: 0.55 puts the content 55 below
    // screen 2's x and 45 from screen 3.
    ReleaseAt(m_X[2] + (m_X[3] - m_X[2]) * c.between, c.velocity);
    Settle();
    EXPECT_EQ(m_Snap->GetCurrentScreen(), c.ends);
    EXPECT_FLOAT_EQ(ContentX(), m_X[c.ends]);
    // Holds for the cases that end on screen 2 as well: gliding back to the screen it started from
    // also raises the event.
    EXPECT_EQ(Heard(), std::vector<std::string>{"screen"}) << "one event";
    EXPECT_FALSE(m_Scroll->get_inertia());
    EXPECT_TRUE(m_Scroll->get_horizontal()) << "manual scrolling comes back on the list's axis";
}

INSTANTIATE_TEST_SUITE_P(
    Releases, ScrollSnapReleaseTest,
    ::testing::Values(
        // Content moving towards lower x is a flick towards the higher screens.
        SnapCase{"PastTheMiddleFlickedOnwards", 0.55f, -30.0f, 3}, SnapCase{"PastTheMiddleFlickedBack", 0.55f, 30.0f, 2},
        // Near the current screen the flick is not consulted (it would have gone to screen 1).
        SnapCase{"NearTheCurrentScreenGlidesBack", -0.05f, 30.0f, 2},
        SnapCase{"BeforeTheMiddleStaysWithAFlickBack", 0.45f, 30.0f, 2}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

TEST_F(ScrollSnapTest, AFastListCoastsUntilItIsSlowEnough)
{
    RestOn(1);
    // 20 of the way towards screen 2, moving on at 400, well above the speed of the slow releases.
    ReleaseAt(m_X[1] - 20.0f, -400.0f);
    Frame();
    EXPECT_FALSE(m_Snap->m_Lerp) << "above the speed boundary it coasts";
    Settle();
    // Where the coasting ends depends on the view's slowing down, so the test asks for an exact
    // rest on whichever screen became current.
    EXPECT_FLOAT_EQ(ContentX(), m_X[m_Snap->GetCurrentScreen()]);
    EXPECT_EQ(Heard(), std::vector<std::string>{"screen"});
}

TEST_F(ScrollSnapTest, MovingToTheCurrentScreenWithoutActionSilencesTheNextGlide)
{
    RestOn(1);
    // No glide starts, yet the false is remembered: the next glide, started by StartScroll, ends
    // without an event. MoveToScreen with true turns the event on again.
    m_Snap->MoveToScreen(1, false);
    EXPECT_FALSE(m_Snap->m_Lerp) << "no glide to the screen it rests on";
    m_Snap->StartScroll(3);
    Settle();
    EXPECT_EQ(m_Snap->GetCurrentScreen(), 3);
    EXPECT_EQ(Heard(), std::vector<std::string>{});
    m_Snap->MoveToScreen(0, true);
    Settle();
    EXPECT_EQ(Heard(), std::vector<std::string>{"screen"});
}

TEST_F(ScrollSnapTest, AFrameOfATenthOfASecondLandsOnTheTarget)
{
    // Three times the fixture's usual step. The glide has to end on the target in this one frame
    // without overshooting, and the event comes in the same frame.
    FrameDelta(0.1);
    m_Snap->MoveToScreen(3, true);
    Frame();
    EXPECT_FALSE(m_Snap->m_Lerp);
    EXPECT_FLOAT_EQ(ContentX(), m_X[3]);
    EXPECT_EQ(Heard(), std::vector<std::string>{"screen"});
}

TEST_F(ScrollSnapTest, AGlidingListIgnoresANewTargetUnlessItNeverScrollsByHand)
{
    m_Snap->MoveToScreen(3, true);
    // Called with no frame in between, so the first glide is still under way and the new target is
    // turned away.
    m_Snap->StartScroll(1);
    EXPECT_EQ(m_Snap->m_MoveToScreen, 3) << "its scrolling is off while it glides";
    // With manual scrolling ruled out, the view's scrolling being off no longer tells a glide from
    // rest, so StartScroll accepts the target and the glide turns to screen 1.
    m_Snap->m_NoManualScrolling = true;
    m_Snap->StartScroll(1);
    EXPECT_EQ(m_Snap->m_MoveToScreen, 1);
    Settle();
    EXPECT_EQ(m_Snap->GetCurrentScreen(), 1);
}

TEST_F(ScrollSnapTest, PositionsOutsideTheRecordFallBackAndXDistanceIgnoresTheOtherAxes)
{
    RestOn(2);
    // The record holds screens 0 to 3. Both 7 and -1 miss it, and the position of the current
    // screen, 2, is returned.
    EXPECT_EQ(m_Snap->FindScreenPos(7).x, m_X[2]);
    EXPECT_EQ(m_Snap->FindScreenPos(-1).x, m_X[2]);
    OrvexEngine::Vector3 at = m_Snap->m_ScreensContainer->get_localPosition();
    at.y += 40.0f;
    // 10 across and 40 up from screen 1: the x distance is 10, the straight one about 41.2.
    at.x = m_X[1] + 10.0f;
    m_Snap->m_ScreensContainer->set_localPosition(at);
    EXPECT_NEAR(m_Snap->GetItemXDistance(1), 10.0f, 1e-3f);
    EXPECT_GT(m_Snap->GetItemDistance(1), 40.0f);
    // One screen is measured at normalised position 0.
    m_Snap->ResetToDefault(1);
    ASSERT_EQ(m_Snap->m_Positions->m_Size, 1);
    EXPECT_NEAR(m_Snap->FindScreenPos(0).x, m_X[0], 1e-3f);
}

// The list's index error: its class and message.
template <typename Read> void ExpectTheListsIndexError(Read read, const std::string& what)
{
    // `read` is run inside the catcher, so the raised error is compared by class and full text;
    // `what` names the call when one of them differs.
    const StoreKitScriptTests::RaisedError raised = StoreKitScriptTests::CatchRaised(read);
    EXPECT_EQ(raised.m_Class, "ArgumentOutOfRangeException") << what;
    EXPECT_EQ(raised.m_Message, "Index was out of range. Must be non-negative and less than the size of the collection.") << what;
}

TEST_F(ScrollSnapTest, AnUnknownScreenRaisesTheListsIndexErrorInsteadOfReadingPastIt)
{
    RestOn(2);
    // A glide to a screen that was never measured goes to the current one and leaves that unknown
    // screen current.
    m_Snap->MoveToScreen(7, true);
    Settle();
    ASSERT_EQ(m_Snap->GetCurrentScreen(), 7);
    EXPECT_FLOAT_EQ(ContentX(), m_X[2]) << "the glide went nowhere";
    // -1 is not in the record, so the current screen is used instead, but that is 7 now and the
    // list has four entries.
    ExpectTheListsIndexError([&] { m_Snap->FindScreenPos(-1); }, "the fallback screen is outside the list");
    ExpectTheListsIndexError([&] { m_Snap->StartScroll(9); }, "StartScroll(9)");
    // One below the range, the first index past the end, and one far out. Unlike FindScreenPos,
    // the two distance calls have no fallback screen.
    for (int index : {-1, 4, 100})
    {
        ExpectTheListsIndexError([&] { m_Snap->GetItemDistance(index); }, "GetItemDistance(" + std::to_string(index) + ")");
        ExpectTheListsIndexError([&] { m_Snap->GetItemXDistance(index); }, "GetItemXDistance(" + std::to_string(index) + ")");
    }
    EXPECT_FALSE(StoreKitScriptTests::CatchRaised([&] { m_Snap->GetItemXDistance(3); }).Raised()) << "the last screen reads";
    // A known screen still takes the list on.
    m_Snap->m_NoManualScrolling = true;
    m_Snap->MoveToScreen(1, true);
    Settle();
    EXPECT_EQ(m_Snap->GetCurrentScreen(), 1);
    EXPECT_FLOAT_EQ(ContentX(), m_X[1]);
}

// ---- text, fade and gradient helpers

// Each time it is switched on, a settings switch rests at its setting's side (the top while on),
// a glide under way dropped and the slider unlocked; the game's settings stay as they are.
TEST_F(SlideToggleTest, ASettingsSwitchRestsAtItsSettingsSideWheneverItIsSwitchedOn)
{
    ::GameObject& managers = Made("Managers");
    // Switched off before the manager is added, so the component serves as a holder of settings
    // without being enabled.
    managers.Deactivate();
    cGameManager* game = Add<cGameManager>(managers);
    cGameManager::s_Instance = game;
    ::GameObject& object = Made("Switch", m_Canvas);
    // Kept off while the components are added and wired, because the switch reads its setting when
    // it is enabled.
    object.Deactivate();
    m_Slider = Add<OrvexEngine::UI::Slider>(object);
    cUISlideToggle* toggle = Add<cUISlideToggle>(object);
    toggle->m_NumberOfSteps = 2;
    cUISettingsSwitch* shows = Add<cUISettingsSwitch>(object);
    shows->m_Slider = m_Slider;
    shows->m_SlideToggle = toggle;
    // The other setting has the opposite value in each row, so a switch that read the wrong one
    // would rest on the wrong side.
    for (auto [setting, music, sound, value] :
         {std::tuple{eButton::TOGGLE_MUSIC, false, true, 0.0f}, std::tuple{eButton::TOGGLE_MUSIC, true, false, 1.0f},
          std::tuple{eButton::TOGGLE_SOUND, true, false, 0.0f}, std::tuple{eButton::TOGGLE_SOUND, false, true, 1.0f}})
    {
        object.Deactivate();
        shows->m_Setting = setting;
        game->m_bMusicEnabled = music;
        game->m_bSoundEnabled = sound;
        // Imitates a glide cut short: a value between the two rests, a locked slider and the
        // moving flag still set.
        m_Slider->set_value(0.3f);
        m_Slider->set_interactable(false);
        toggle->m_Moving = true;
        // Enabling does the work within this call; the checks run before the next frame.
        object.Activate();
        EXPECT_FLOAT_EQ(m_Slider->get_value(), value) << static_cast<int>(setting) << music;
        EXPECT_FALSE(toggle->m_Moving);
        EXPECT_TRUE(m_Slider->get_interactable());
        Frame();
        EXPECT_FLOAT_EQ(m_Slider->get_value(), value) << "no glide after";
        // Moving the slider from code must not write back into the game's settings.
        EXPECT_EQ(game->m_bMusicEnabled, music);
        EXPECT_EQ(game->m_bSoundEnabled, sound);
    }
    cGameManager::s_Instance = nullptr;
}

TEST_F(MenuControlsTest, AValueTextShowsTheGamesSwitchesAndDistance)
{
    ::GameObject& managers = Made("Managers");
    managers.Deactivate();
    cGameManager* game = Add<cGameManager>(managers);
    cGameManager::s_Instance = game;
    ::GameObject& textObject = Made("Value", m_Canvas);
    TMPro::TextMeshProUGUI* text = Add<TMPro::TextMeshProUGUI>(textObject);
    cTextValue* value = Add<cTextValue>(textObject);
    Frame();
    // Music and sound differ in the switch rows, so a mixed-up field shows. The distance drops its
    // fraction: 1234.9 gives "1234", where rounding would give 1235.
    for (auto [type, music, sound, distance, shown] :
         {std::tuple{cTextValue::TYPE_MUSIC, true, false, 0.0f, "On"}, std::tuple{cTextValue::TYPE_MUSIC, false, true, 0.0f, "Off"},
          std::tuple{cTextValue::TYPE_SOUND, true, false, 0.0f, "Off"}, std::tuple{cTextValue::TYPE_SOUND, false, true, 0.0f, "On"},
          std::tuple{cTextValue::TYPE_DISTANCE, true, true, 1234.9f, "1234"}})
    {
        value->m_TextType = type;
        game->m_bMusicEnabled = music;
        game->m_bSoundEnabled = sound;
        game->m_fDistancePerRun = distance;
        // The text follows in the component's update, so a change of type or setting needs a frame
        // to show.
        Frame();
        EXPECT_EQ(Utf8(text->get_text()), shown) << type;
    }
    // Undefined leaves the text; without a game manager the rows do nothing.
    value->m_TextType = cTextValue::TYPE_UNDEFINED;
    Frame();
    EXPECT_EQ(Utf8(text->get_text()), "1234");
    // Music is still on from the last row, so with a manager the text would turn to "On". Keeping
    // "1234" shows that nothing was written.
    cGameManager::s_Instance = nullptr;
    value->m_TextType = cTextValue::TYPE_MUSIC;
    Frame();
    EXPECT_EQ(Utf8(text->get_text()), "1234");
}

class TransitionTest : public MenuControlsTest
{
protected:
    void SetUp() override
    {
        MenuControlsTest::SetUp();
        RegisterUIInternalCalls();
        // The CanvasGroup is there before the transition is added, because the transition looks
        // for it as it is added; m_CanvasGroup is read below without a frame in between.
        m_Object = CreateGameObject("Panel", 1, 0, "RectTransform", "CanvasGroup", nullptr);
        m_Made.push_back(m_Object->GetInstanceID());
        m_Object->GetTransform().SetParent(&m_Canvas->GetTransform());
        m_Transition = Add<cUITransition>(*m_Object);
        m_Group = m_Transition->m_CanvasGroup.Get();
        ASSERT_NE(m_Group, nullptr);
    }
    ::GameObject* m_Object = nullptr;
    cUITransition* m_Transition = nullptr;
    OrvexEngine::CanvasGroup* m_Group = nullptr;
};

TEST_F(TransitionTest, AFadeOutTakesItsTimeThenSwitchesTheObjectOff)
{
    m_Group->set_alpha(1.0f);
    m_Transition->FadeObject(false);
    int frames = 0;
    // The limit keeps a fade that does not finish from hanging the test; the range check on
    // `frames` then fails.
    while (m_Object->IsActive() && frames < 100)
    {
        Frame();
        ++frames;
    }
    // 0.3 s at 0.02 s a frame: 15 or 16 steps to alpha 0 (the timer's sum rounds), the frame
    // that sets it, then the frame that sees it there.
    EXPECT_GE(frames, 17);
    EXPECT_LE(frames, 18);
    EXPECT_EQ(m_Group->get_alpha(), 0.0f);
    // Cleared by hand so that finding it set at the end can only come from the finished fade.
    m_Group->set_blocksRaycasts(false);
    m_Transition->FadeObject(true);
    EXPECT_TRUE(m_Object->IsActive()) << "showing switches the object on first";
    // 8 frames of 0.02 s are 0.16 of 0.3 s, an alpha of about 0.53, or 0.47 if the first frame
    // does not count yet.
    Frame(8);
    EXPECT_GT(m_Group->get_alpha(), 0.4f);
    EXPECT_LT(m_Group->get_alpha(), 0.6f);
    EXPECT_FALSE(m_Group->get_blocksRaycasts()) << "raycasts are blocked only at the end";
    // 18 frames since the call, 0.36 s, enough for the fade and its closing frame.
    Frame(10);
    EXPECT_EQ(m_Group->get_alpha(), 1.0f);
    EXPECT_TRUE(m_Group->get_blocksRaycasts());
    EXPECT_FALSE(m_Transition->m_bFading);
}

TEST_F(TransitionTest, TurningBackMidFadeKeepsTheFadesStartAndProgress)
{
    m_Group->set_alpha(1.0f);
    m_Transition->FadeObject(false);
    Frame(6);
    const float timer = m_Transition->m_fTimer;
    // The timer is a share of the fade, not seconds: six frames are 0.12 of 0.3 s, about 0.4.
    ASSERT_GT(timer, 0.3f);
    ASSERT_LT(m_Group->get_alpha(), 1.0f);
    m_Transition->FadeObject(true);
    EXPECT_EQ(m_Transition->m_fTimer, timer) << "not restarted";
    // The first fade started from alpha 1 and the new target is 1 too, so the blend gives 1 at any
    // progress. That is why two frames are enough although the timer is not yet near its end.
    EXPECT_EQ(m_Transition->m_fStartAlpha, 1.0f);
    EXPECT_EQ(m_Transition->m_fTargetFloat, 1.0f);
    Frame(2);
    EXPECT_EQ(m_Group->get_alpha(), 1.0f);
    EXPECT_FALSE(m_Transition->m_bFading);
    EXPECT_TRUE(m_Object->IsActive());
}

TEST_F(TransitionTest, HidingASlideInOnlyRemembersIt)
{
    m_Transition->m_FadeType = cUITransition::SLIDE_IN_FROM_BOTTOM;
    m_Group->set_alpha(1.0f);
    m_Transition->FadeObject(false);
    EXPECT_FALSE(m_Transition->m_bVisible);
    EXPECT_FALSE(m_Transition->m_bFading);
    // 0.4 s, longer than a whole fade, so a fade started by mistake would have changed the alpha
    // or switched the object off.
    Frame(20);
    EXPECT_TRUE(m_Object->IsActive());
    EXPECT_EQ(m_Group->get_alpha(), 1.0f);
}

TEST_F(MenuControlsTest, ATransitionWithoutACanvasGroupSaysSo)
{
    ::GameObject& object = Made("Bare", m_Canvas);
    cUITransition* transition = Add<cUITransition>(object);
    const std::string expected = "cUITransition " + Utf8(transition->get_gameObject()->ToString()) + " CanvasGroup not found!";
    // The warning comes while the component is being added, before a frame has run. Comparing the
    // whole list also rules out a second one.
    EXPECT_EQ(RecordingScripts::LogCapture::Messages(kLogTypeWarning), std::vector<std::string>{expected});
    Frame(3); // nothing to fade, nothing raised
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(MenuControlsTest, AGradientColoursAQuadFromBottomToTop)
{
    ::GameObject& object = Made("Gradient", m_Canvas);
    cGradient* gradient = Add<cGradient>(object);
    auto* quad = static_cast<Managed::List<OrvexEngine::UIVertex>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::UIVertex>>(), 6));
    // The lowest vertex is at -20 and the highest at 30. The last one, at 5, is (5 + 20) / 50 =
    // 0.5 of the way up.
    for (float y : {-20.0f, 30.0f, 30.0f, -20.0f, 5.0f})
    {
        OrvexEngine::UIVertex vertex{};
        vertex.position = OrvexEngine::Vector3(0.0f, y, 0.0f);
        vertex.color = OrvexEngine::Color32(10, 20, 30, 40);
        Managed::ListAdd(quad, &vertex);
    }
    // Looks the vertex up in the list on each call, so it shows the state after the latest change.
    // The bytes become ints so that a failure prints them as numbers.
    auto colour = [quad](int i) {
        const OrvexEngine::Color32 c = static_cast<OrvexEngine::UIVertex*>(Managed::ListElementAddress(quad, i))->color;
        return std::vector<int>{c.r, c.g, c.b, c.a};
    };
    gradient->set_enabled(false);
    gradient->ModifyVertices(quad);
    EXPECT_EQ(colour(0), (std::vector<int>{10, 20, 30, 40})) << "an inactive effect leaves the vertices";
    gradient->set_enabled(true);
    gradient->ModifyVertices(quad);
    // The vertex's own colour is replaced, not blended: even its alpha of 40 becomes 255.
    EXPECT_EQ(colour(0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(colour(1), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(colour(2), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(colour(3), (std::vector<int>{0, 0, 0, 255}));
    const std::vector<int> middle = colour(4); // halfway up
    // Half of 255 is 127.5, so either way of rounding is accepted.
    EXPECT_NEAR(middle[0], 127, 1);
    auto* empty = static_cast<Managed::List<OrvexEngine::UIVertex>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::UIVertex>>(), 0));
    // With no vertices there is no lowest or highest one to measure; the list must come back empty
    // and nothing may be raised.
    gradient->ModifyVertices(empty);
    EXPECT_EQ(empty->m_Size, 0);
}

TEST_F(MenuControlsTest, ACentredTextFitsOnceAndGrowsAroundItsPivot)
{
    ::GameObject& object = Made("Label", m_Canvas);
    OrvexEngine::RectTransform* rect = RectOf(object);
    rect->set_sizeDelta(OrvexEngine::Vector2(100.0f, 20.0f));
    rect->set_pivot(OrvexEngine::Vector2(0.25f, 0.5f));
    TMPro::TextMeshProUGUI* text = Add<TMPro::TextMeshProUGUI>(object);
    cUITextMeshProCenter* centre = Add<cUITextMeshProCenter>(object);
    centre->m_AdditionalPadding = 140.0f; // an empty text's line is 0 long
    // The edges are noted before the first frame, since the fit in that frame moves them.
    const OrvexEngine::Vector2 min = rect->get_offsetMin();
    const OrvexEngine::Vector2 max = rect->get_offsetMax();
    Frame();
    EXPECT_FLOAT_EQ(centre->m_MinWidth, 140.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 140.0f);
    // The width grows from 100 to 140. With the pivot at 0.25, 10 of the 40 go to the left and 30
    // to the right, so the pivot point stays where it was.
    EXPECT_FLOAT_EQ(rect->get_offsetMin().x, min.x - 10.0f) << "a quarter of the growth on the pivot's left";
    EXPECT_FLOAT_EQ(rect->get_offsetMax().x, max.x + 30.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().get_height(), 20.0f);
    // Unchanged text: the box is left alone.
    rect->set_sizeDelta(OrvexEngine::Vector2(60.0f, 20.0f));
    Frame(2);
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 60.0f);
    // A new text, latched by the frame's graphic pass (no canvas here: the pass is the latch),
    // refits in the next frame's update, and only then.
    text->set_text(Str("Go"));
    text->m_Changed.Latch();
    Frame();
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 140.0f);
    rect->set_sizeDelta(OrvexEngine::Vector2(60.0f, 20.0f));
    Frame(2);
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 60.0f) << "one refit per change";
    // A direct call fits at once, with neither a changed text nor a frame.
    centre->SetDirty();
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 140.0f);
}

// A refresh before the component's Start (a store cell refreshes from its OnEnable) finds no text
// yet: it does nothing, and the first update after Start still fits the box.
TEST_F(MenuControlsTest, ACentredTextRefreshedBeforeItsStartDoesNothing)
{
    ::GameObject& object = Made("Label", m_Canvas);
    OrvexEngine::RectTransform* rect = RectOf(object);
    rect->set_sizeDelta(OrvexEngine::Vector2(100.0f, 20.0f));
    Add<TMPro::TextMeshProUGUI>(object);
    cUITextMeshProCenter* centre = Add<cUITextMeshProCenter>(object);
    centre->m_AdditionalPadding = 140.0f;
    // The text is looked up in the component's start, which has not run yet; the two calls below
    // must cope with the empty reference.
    ASSERT_FALSE(centre->m_TextMeshPro);
    EXPECT_NO_THROW(centre->SetDirty());
    EXPECT_NO_THROW(centre->DoUpdate());
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 100.0f);
    // Runs the start and the first update. The early calls must not have used up the first fit, so
    // the box now goes from 100 to 140.
    Frame();
    EXPECT_FLOAT_EQ(rect->get_rect().get_width(), 140.0f);
}

TEST_F(TransitionTest, ACanvasGroupSetUpTakesItsFlagsWheneverEnabled)
{
    m_Group->set_interactable(true);
    m_Group->set_blocksRaycasts(true);
    cCanvasGroupSetup* setup = Add<cCanvasGroupSetup>(*m_Object);
    // Comes too late for the enable that happened while the component was added, so it shows after
    // the next one.
    setup->m_BlocksRaycasts = true;
    EXPECT_FALSE(m_Group->get_interactable());
    EXPECT_FALSE(m_Group->get_blocksRaycasts()) << "the scene's flags at its first enable";
    // Switching the component off and on is what applies the flags again; changing a field alone
    // does not touch the group.
    setup->set_enabled(false);
    setup->set_enabled(true);
    EXPECT_TRUE(m_Group->get_blocksRaycasts());
    EXPECT_FALSE(m_Group->get_interactable());
    EXPECT_EQ(setup->GetCanvasGroup(), m_Group);
}

TEST_F(ScrollSnapTest, ApplySettingsSetsTheViewsPermissionsWhenEnabled)
{
    // Both start as true, so finding them false afterwards is the component's doing.
    m_Scroll->set_horizontal(true);
    m_Scroll->set_vertical(true);
    ::GameObject& native = NativeObject(m_Scroll);
    // Added to the view's own object, where it finds the view itself. Adding enables it, which
    // applies its default flags, both false, at once.
    cScrollBoxApplySettings* settings = Add<cScrollBoxApplySettings>(native);
    EXPECT_FALSE(settings->m_Horizontal);
    EXPECT_FALSE(m_Scroll->get_horizontal());
    EXPECT_FALSE(m_Scroll->get_vertical());
    EXPECT_EQ(settings->m_ScrollRect.Get(), m_Scroll) << "the view of its own object";
    // Takes effect at the next enable, hence the off and on below. The horizontal flag is left
    // alone and stays false.
    settings->m_Vertical = true;
    settings->set_enabled(false);
    settings->set_enabled(true);
    EXPECT_TRUE(m_Scroll->get_vertical());
    EXPECT_FALSE(m_Scroll->get_horizontal());
}
} // namespace UITest
