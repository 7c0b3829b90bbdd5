// The page framework: the UI manager's group rules, a group opening on an animated page, the page
// clips (frozen first frames, restored rectangles, event order), the history and the also-show
// pages, the multi-close back button, and the manager's set-up frames and progress.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/World/Blur.h"
#include "Game/World/CameraBlurControl.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

#include <sstream>

namespace UITest
{
namespace
{
// Gives -1 when the page's animation has no state of that name, so a missing clip cannot be taken
// for a frozen one, whose speed is 0.
float ClipSpeed(cUIPage* page, const char* clip)
{
    OrvexEngine::AnimationState* state = page->m_Animation->get_Item(Str(clip));
    return state != nullptr ? state->get_speed() : -1.0f;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}
} // namespace

// The UI of the rule cases: a root group (Hub, Shop; Hub the default page), two overlays (A1, A2;
// B1), a top bar (Bar) and an animated overlay (Slow1, Slow2) that animates between its pages.
class UIManagerRulesTest : public UIPageTest
{
protected:
    // The group array is assigned before any frame runs, so the manager's set-up already sees it.
    // After four frames the default page is visible and Root is the one entry on the active list,
    // which is the state each rule starts from.
    void BuildUi()
    {
        m_Manager = MakeManager("Hub");
        std::vector<cUIPageGroup*> groups{MakeGroup("Root", GROUP_TYPE_ROOT_LEVEL, {"Hub", "Shop"}),
                                          MakeGroup("OverlayA", GROUP_TYPE_OVERLAY, {"A1", "A2"}),
                                          MakeGroup("OverlayB", GROUP_TYPE_OVERLAY, {"B1"}),
                                          MakeGroup("TopBar", GROUP_TYPE_TOP_BAR, {"Bar"})};
        m_Slow = MakeGroup("Slow", GROUP_TYPE_OVERLAY, {"Slow1", "Slow2"}, true);
        m_Slow->m_AnimateBetweenGroupPages = true;
        groups.push_back(m_Slow);
        m_Manager->m_UIPageGroups = ArrayOf(groups, Managed::ClassOf<cUIPageGroup>());
        Frame(4);
        ASSERT_TRUE(m_Manager->IsPageVisible(Str("Hub")));
        ASSERT_EQ(ActiveGroups(m_Manager), (std::vector<std::string>{"Root"}));
    }

    // Both are null until BuildUi has run. m_Slow is kept at hand because its pages take several
    // frames to appear, while the pages of the other groups change state within the call.
    cUIManager* m_Manager = nullptr;
    cUIPageGroup* m_Slow = nullptr;
};

// One situation and one request. The lists are compared in full and in order, so an extra event or
// message raised by the request fails the row.
struct RuleCase
{
    const char* name;
    // "show:<page>" (checking other pages), "frames:<n>", "hide:<page>" (within its group).
    const char* prepare;
    const char* page;
    // Passed on as the second argument of TryShowPage: true refuses the request while a group
    // still waits for its page, false skips that check.
    bool checkOtherPagesAreDone;
    bool shown;
    std::vector<std::string> active;   // after the call
    std::vector<std::string> heard;    // the static page events the call raised
    std::vector<std::string> errors;
};

class UIManagerRuleTableTest : public UIManagerRulesTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(UIManagerRuleTableTest, ShowingAPageFollowsItsGroupType)
{
    const RuleCase& rule = GetParam();
    BuildUi();
    // A step such as "frames:20" splits at the colon into what and arg. Show steps are checked
    // requests that must succeed, so a row puts a frame between two of them: a group sees its page
    // visible at its next update and counts as waiting until then.
    for (const std::string& step : Split(rule.prepare))
    {
        const std::string what = step.substr(0, step.find(':'));
        const std::string arg = step.substr(step.find(':') + 1);
        if (what == "show")
            ASSERT_TRUE(m_Manager->TryShowPage(Str(arg.c_str()), true)) << step;
        else if (what == "hide")
            m_Manager->HidePage(Str(arg.c_str()), false);
        else
            Frame(std::stoi(arg));
    }
    // The snapshot, the cleared log and the listeners come after the preparation, so that what is
    // compared below stems from the one request.
    const std::vector<std::string> activeBefore = ActiveGroups(m_Manager);
    RecordingScripts::LogCapture::Entries().clear();
    ListenToStaticEvents();

    // No frame runs between the request and the checks: the active list, the static pages and
    // their events must all have changed by the time the call returns.
    EXPECT_EQ(m_Manager->TryShowPage(Str(rule.page), rule.checkOtherPagesAreDone), rule.shown);
    EXPECT_EQ(ActiveGroups(m_Manager), rule.active);
    if (!rule.shown)
        EXPECT_EQ(ActiveGroups(m_Manager), activeBefore) << "a refused page changes nothing";
    EXPECT_EQ(Heard(), rule.heard);
    EXPECT_EQ(Errors(), rule.errors);
}

// ShowingPageIsRefused passes false because a checked request would already be refused by the
// waiting group, leaving the page's own state untested. In HidingPageIsRefused the 20 frames of
// 0.02 s make 0.4 s, past the 0.25 s clip, so Slow1 is fully visible before it is told to hide.
INSTANTIATE_TEST_SUITE_P(
    Rules, UIManagerRuleTableTest,
    ::testing::Values(
        // Hidden top first, then the overlay, then the root's own page; the root opens anew.
        RuleCase{"RootOverOverlayAndTopBar", "show:A1 frames:1 show:Bar frames:1", "Shop", true, true,
                 {"Root"},
                 {"ExitAction Bar", "Hide Bar", "ExitAction A1", "Hide A1", "ExitAction Hub", "Hide Hub",
                  "EnterAction Shop", "Show Shop"},
                 {}},
        RuleCase{"SecondPageOfTopMostOverlayReplacesTheFirst", "show:A1 frames:1", "A2", true, true,
                 {"Root", "OverlayA"}, {"ExitAction A1", "Hide A1", "EnterAction A2", "Show A2"}, {}},
        RuleCase{"OverlayOverADifferentOverlayKeepsBoth", "show:B1 frames:1", "A1", true, true,
                 {"Root", "OverlayB", "OverlayA"}, {"EnterAction A1", "Show A1"}, {}},
        RuleCase{"TopBarOpensOnTop", "show:A1 frames:1", "Bar", true, true, {"Root", "OverlayA", "TopBar"},
                 {"EnterAction Bar", "Show Bar"}, {}},
        RuleCase{"VisiblePageIsRefused", "", "Hub", true, false, {"Root"}, {}, {}},
        RuleCase{"ShowingPageIsRefused", "show:Slow1", "Slow1", false, false, {"Root", "Slow"}, {}, {}},
        RuleCase{"HidingPageIsRefused", "show:Slow1 frames:20 hide:Slow1", "Slow1", false, false,
                 {"Root", "Slow"}, {}, {}},
        RuleCase{"UnknownNameLogsItsText", "", "Nowhere", true, false, {"Root"}, {},
                 {"Page with page name Nowhere can not be found"}},
        // While a group waits for its first page the check refuses before the name is looked at.
        RuleCase{"WaitingGroupRefusesWithoutMessage", "show:Slow1", "Nowhere", true, false, {"Root", "Slow"}, {},
                 {}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// The wait lasts from the request until the group raises its shown event. It holds back checked
// requests; the unchecked one for A1 goes through meanwhile and puts OverlayA above the still
// waiting Slow.
TEST_F(UIManagerRulesTest, AGroupOpenedOnAnAnimatedPageHoldsCheckedRequestsUntilThePageIsVisible)
{
    BuildUi();
    ListenTo(m_Slow->m_OnGroupPageShownFinished, "shown");
    ASSERT_TRUE(m_Manager->TryShowPage(Str("Slow1"), true));
    EXPECT_TRUE(m_Manager->IsPageBecomingVisible(Str("Slow1")));
    EXPECT_TRUE(m_Manager->IsWaitingForPages());
    EXPECT_FALSE(m_Manager->TryShowPage(Str("A1"), true)) << "the group still waits for Slow1";
    EXPECT_TRUE(m_Manager->IsPageHidden(Str("A1")));
    EXPECT_TRUE(m_Manager->TryShowPage(Str("A1"), false));
    EXPECT_EQ(ActiveGroups(m_Manager), (std::vector<std::string>{"Root", "Slow", "OverlayA"}));

    int shownAt = -1;
    for (int frame = 1; frame <= 30; ++frame)
    {
        Frame();
        const bool visible = m_Manager->IsPageVisible(Str("Slow1"));
        // Catches the first frame in which the event has been heard. The page must be visible by
        // then, and the frames before it must still report the wait.
        if (!Heard().empty() && shownAt < 0)
        {
            shownAt = frame;
            EXPECT_TRUE(visible) << "raised only once the page is visible";
        }
        if (shownAt < 0)
            EXPECT_TRUE(m_Manager->IsWaitingForPages()) << "frame " << frame;
    }
    // 0.25 / 0.02 is 12.5 frames. The bound of 10 leaves a little room and still rules out an
    // event raised when the clip starts.
    EXPECT_GT(shownAt, 10) << "a 0.25 s clip at 0.02 s a frame";
    EXPECT_EQ(Heard(), (std::vector<std::string>{"shown"})) << "once";
    EXPECT_FALSE(m_Manager->IsWaitingForPages());
    EXPECT_TRUE(m_Manager->TryShowPage(Str("B1"), true));
}

// The page a group waits for, hidden in the frame it came to show (before the group saw it: a
// pause closed at once), ends the wait: the checked requests and the buttons that wait for the
// pages work again.
TEST_F(UIManagerRulesTest, APageHiddenAsItComesToShowEndsItsGroupsWait)
{
    BuildUi();
    ASSERT_TRUE(m_Manager->TryShowPage(Str("Slow1"), true));
    // Stops in the very frame the page becomes visible, before the group's next update. The limit
    // of 60 lets a page that never shows fail the assertion below instead of looping forever.
    for (int frame = 0; frame < 60 && !m_Manager->IsPageVisible(Str("Slow1")); ++frame)
        Frame();
    ASSERT_TRUE(m_Manager->IsPageVisible(Str("Slow1")));
    ASSERT_TRUE(m_Manager->IsWaitingForPages()) << "the group sees the page visible at its next update";
    // False hides the page but leaves its group open, so the group itself has to notice that the
    // awaited page is gone. The 30 frames, 0.6 s, leave time for the page to animate out.
    m_Manager->HidePage(Str("Slow1"), false);
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_FALSE(m_Manager->IsPageVisible(Str("Slow1")));
    EXPECT_FALSE(m_Manager->IsWaitingForPages()) << "the group waited for a page that had come and gone";
    EXPECT_TRUE(m_Manager->TryShowPage(Str("A1"), true));
}

TEST_F(UIPageTest, AnInClipIsFrozenForItsDelayThenRunsAndThePageReturnsToItsRegisteredRect)
{
    MakeManager();
    cUIPageGroup* group = MakeGroup("Group", GROUP_TYPE_OVERLAY, {"Panel"}, true);
    cUIPage* page = (*group->m_PageList)[0];
    page->m_DelayAnimationFrameCount = 2;
    auto* rect = static_cast<OrvexEngine::RectTransform*>(page->get_transform().Get());
    // Set before the first frame, because the registration in the group's Start records the rect
    // the page has to return to.
    rect->set_sizeDelta({200.0f, 100.0f});
    rect->set_position({10.0f, 20.0f, 0.0f});
    Frame(); // the group's Start registers the page and switches it off
    ASSERT_FALSE(ObjectActive(page));

    // The state changes within the call, but the clip is held at speed 0: it reads 0 right after
    // the call, 0 after one frame and 1 after two, matching the delay count of 2.
    ASSERT_TRUE(group->ShowPage(Str("Panel")));
    EXPECT_EQ(page->m_State, PAGE_STATE_SHOWING);
    EXPECT_EQ(ClipSpeed(page, "PageIn"), 0.0f);
    Frame();
    EXPECT_EQ(ClipSpeed(page, "PageIn"), 0.0f) << "still frozen in the second frame";
    // 0 and not the registered 10: the clip's first frame is already applied to the page although
    // its time stands still.
    EXPECT_EQ(page->get_transform()->get_position().x, 0.0f) << "held on the clip's first frame";
    Frame();
    EXPECT_EQ(ClipSpeed(page, "PageIn"), 1.0f) << "the authored speed after two frames";

    // What the animation leaves of the rect is undone when the page becomes visible.
    rect->set_sizeDelta({50.0f, 50.0f});
    bool sawMoving = false;
    int stoppedAt = -1;
    for (int frame = 0; frame < 30 && page->m_State == PAGE_STATE_SHOWING; ++frame)
    {
        Frame();
        if (page->get_transform()->get_position().x > 0.0f)
            sawMoving = true;
        // Pins a lag of one frame. If the clip stops in iteration 12, stoppedAt becomes 12 with
        // the page still showing; iteration 13 is then the last one allowed, as its Update makes
        // the page visible and ends the loop.
        if (stoppedAt < 0 && !page->m_Animation->get_isPlaying())
        {
            stoppedAt = frame;
            EXPECT_EQ(page->m_State, PAGE_STATE_SHOWING) << "the next Update makes it visible";
        }
        else if (stoppedAt >= 0)
        {
            EXPECT_EQ(frame, stoppedAt + 1);
        }
    }
    EXPECT_TRUE(sawMoving);
    ASSERT_EQ(page->m_State, PAGE_STATE_VISIBLE);
    // Exact comparison is right here: the recorded values are put back, whatever position the clip
    // ended on.
    EXPECT_EQ(page->get_transform()->get_position().x, 10.0f);
    EXPECT_EQ(page->get_transform()->get_position().y, 20.0f);
    EXPECT_EQ(rect->get_sizeDelta().x, 200.0f);
    EXPECT_EQ(rect->get_sizeDelta().y, 100.0f);
}

// A camera canvas moves with its camera and a canvas scales with the screen: a page comes back to
// its place in its parent, wherever the parent went and however it was scaled since registration.
TEST_F(UIPageTest, APageComesBackToItsPlaceInAParentThatMovedAndScaledSinceRegistration)
{
    MakeManager();
    cUIPageGroup* group = MakeGroup("Group", GROUP_TYPE_OVERLAY, {"Panel"}, true);
    cUIPage* page = (*group->m_PageList)[0];
    page->get_transform()->set_localPosition({10.0f, 20.0f, 5.0f});
    Frame(); // registered, off
    ASSERT_FALSE(ObjectActive(page));

    OrvexEngine::Ref<OrvexEngine::Transform> parent = group->get_transform();
    // Moved and scaled after the registration, so a restored world position would leave the page
    // behind. Its place in the parent gives x = 500 + 2 * 10 = 520 and y = -40 + 2 * 20 = 0.
    parent->set_position({500.0f, -40.0f, 30.0f});
    parent->set_localScale({2.0f, 2.0f, 2.0f});
    ASSERT_TRUE(group->ShowPage(Str("Panel")));
    for (int frame = 0; frame < 30 && page->m_State == PAGE_STATE_SHOWING; ++frame)
        Frame();
    ASSERT_EQ(page->m_State, PAGE_STATE_VISIBLE);
    const OrvexEngine::Vector3 local = page->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(local.x, 10.0f);
    EXPECT_FLOAT_EQ(local.y, 20.0f);
    EXPECT_FLOAT_EQ(local.z, 5.0f);
    const OrvexEngine::Vector3 world = page->get_transform()->get_position();
    EXPECT_FLOAT_EQ(world.x, 520.0f) << "the page stayed where the parent was at registration";
    EXPECT_FLOAT_EQ(world.y, 0.0f);
}

TEST_F(UIPageTest, WithoutAnInClipNameEnterFinishedPrecedesEnterStart)
{
    MakeManager();
    cUIPageGroup* group = MakeGroup("Group", GROUP_TYPE_OVERLAY, {"Panel"}, true);
    group->m_AnimateInName = Str("");
    cUIPage* page = (*group->m_PageList)[0];
    Frame();
    ListenTo(page->m_OnPageEnterStart, "enterStart");
    ListenTo(page->m_OnPageEnterFinished, "enterFinished");
    ListenToStaticEvents();
    ASSERT_TRUE(group->ShowPage(Str("Panel")));
    // No frame has run: the page becomes visible inside ShowPage, which is why the finished event
    // comes before the start event. A listener to both must not count on the start coming first.
    EXPECT_EQ(page->m_State, PAGE_STATE_VISIBLE);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"enterFinished", "EnterAction Panel", "enterStart", "Show Panel"}));
}

TEST_F(UIPageTest, ShowingAndHidingAPageRefuseTheWrongStatesAndForceHideOnAHiddenOffPageRaisesNothing)
{
    MakeManager();
    cUIPageGroup* group = MakeGroup("Group", GROUP_TYPE_OVERLAY, {"Panel"}, true);
    cUIPage* page = (*group->m_PageList)[0];
    Frame();
    // Listened to so that a premature exitFinished would show up in the list compared right after
    // the hide begins.
    ListenTo(page->m_OnPageExitFinished, "exitFinished");
    ListenTo(page->m_OnPageExitStart, "exitStart");
    ListenToStaticEvents();
    page->ForceHide();
    EXPECT_TRUE(Heard().empty());

    ASSERT_TRUE(group->ShowPage(Str("Panel")));
    Heard().clear();
    // The second argument decides about a page that is still showing: false refuses and raises
    // nothing, true turns it round into hiding with the out clip.
    EXPECT_FALSE(page->HidePage(false, false)) << "a showing page is not visible";
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(page->HidePage(false, true));
    EXPECT_EQ(page->m_State, PAGE_STATE_HIDING);
    EXPECT_EQ(Utf8(page->m_PlayingAnimation), "PageOut");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"exitStart", "Hide Panel"}));
    Frame(20);
    EXPECT_EQ(page->m_State, PAGE_STATE_HIDDEN);
    EXPECT_FALSE(ObjectActive(page));
}

TEST_F(UIManagerRulesTest, HistoryKeepsThePagesShownSinceTheGroupOpened)
{
    BuildUi();
    cUIPageGroup* overlay = m_Manager->GetPageGroupByName(Str("overlaya"));
    ASSERT_NE(overlay, nullptr) << "found ignoring case";
    ASSERT_TRUE(m_Manager->TryShowPage(Str("A1"), true));
    Frame();
    ASSERT_TRUE(m_Manager->TryShowPage(Str("A2"), true));
    // GetPreviousPage counts back from the newest page, GetPageHistory forward from the oldest.
    // With A1 and then A2 shown, index 0 is A2 for the former and A1 for the latter; index 2 lies
    // past both entries.
    EXPECT_EQ(Utf8(overlay->GetPreviousPage(0)), "A2");
    EXPECT_EQ(Utf8(overlay->GetPreviousPage(1)), "A1");
    EXPECT_EQ(Utf8(overlay->GetPreviousPage(2)), "");
    EXPECT_EQ(Utf8(overlay->GetPageHistory(0)), "A1");
    EXPECT_EQ(Utf8(overlay->GetPageHistory(2)), "");
    EXPECT_EQ(Utf8(overlay->GetCurrentPage()), "A2");

    // Closed and opened again: the history starts anew.
    m_Manager->HideCurrentGroup();
    // HideCurrentGroup takes the group off the active list at once, unlike HidePage, so reopening
    // it puts it on the list afresh.
    EXPECT_EQ(ActiveGroups(m_Manager), (std::vector<std::string>{"Root"}));
    ASSERT_TRUE(m_Manager->TryShowPage(Str("A1"), true));
    EXPECT_EQ(Utf8(overlay->GetPreviousPage(1)), "");
}

TEST_F(UIManagerRulesTest, ClosingAGroupClosesThePagesItOpenedAlongWithTheirGroups)
{
    BuildUi();
    cUIPageGroup* overlay = m_Manager->GetPageGroupByName(Str("OverlayA"));
    cUIPageGroup* bar = m_Manager->GetPageGroupByName(Str("TopBar"));
    // Bar belongs to another group and opens along with a page of OverlayA. Nowhere names no page
    // and must not make the request fail.
    overlay->m_AlsoShow = Names({"Bar", "Nowhere"});
    ASSERT_TRUE(m_Manager->TryShowPage(Str("A1"), true));
    EXPECT_TRUE(m_Manager->IsPageVisible(Str("Bar")));
    // The page opened along joins the list first, so TopBar stands below OverlayA, and the group
    // that was asked for ends up as the top entry.
    EXPECT_EQ(ActiveGroups(m_Manager), (std::vector<std::string>{"Root", "TopBar", "OverlayA"}));
    Frame();
    ASSERT_TRUE(m_Manager->TryShowPage(Str("A2"), true));
    ASSERT_EQ(overlay->m_AdditionalActivatedPages->m_Size, 1) << "Bar, once: the second offer was refused";

    // True closes the whole group and, through its record of additionally opened pages, Bar as
    // well. The pages are static, so the states can be checked without a frame.
    m_Manager->HidePage(Str("A2"), true);
    EXPECT_EQ(overlay->m_PageGroupState, PAGE_GROUP_HIDDEN);
    EXPECT_EQ(bar->m_PageGroupState, PAGE_GROUP_HIDDEN);
    EXPECT_TRUE(m_Manager->IsPageHidden(Str("A2")));
    EXPECT_TRUE(m_Manager->IsPageHidden(Str("Bar")));
    EXPECT_EQ(ActiveGroups(m_Manager), (std::vector<std::string>{"Root", "TopBar", "OverlayA"}))
        << "HidePage closes groups without taking them off the list";
}

TEST_F(UIManagerRulesTest, HideEverythingHidesEveryPageAndLeavesTheActiveList)
{
    BuildUi();
    ASSERT_TRUE(m_Manager->TryShowPage(Str("A1"), true));
    Frame();
    ListenToStaticEvents();
    // Hub at the bottom goes first here, whereas opening a root page closes the groups from the
    // top down. The active list is left stale, so it says nothing about visibility after this
    // call.
    m_Manager->HideEverything();
    EXPECT_TRUE(m_Manager->IsPageHidden(Str("Hub")));
    EXPECT_TRUE(m_Manager->IsPageHidden(Str("A1")));
    EXPECT_EQ(ActiveGroups(m_Manager), (std::vector<std::string>{"Root", "OverlayA"}));
    // Hub and A1 were on; every other page was hidden and off already.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"ExitAction Hub", "Hide Hub", "ExitAction A1", "Hide A1"}));
    for (const char* name : {"Hub", "A1"})
        EXPECT_FALSE(ObjectActive(m_Manager->FindGroup(Str(name))->GetPage(Str(name)))) << name;
}

TEST_F(UIManagerRulesTest, HideAllActiveGroupsDropsATopEntryWithoutACurrentPage)
{
    BuildUi();
    ASSERT_TRUE(m_Manager->TryShowPage(Str("A1"), true));
    // A group listed without having shown a page: taken off unhidden, and the walk goes on.
    cUIPageGroup* bar = m_Manager->GetPageGroupByName(Str("TopBar"));
    // Put straight on the list, past the usual page request, so the top entry has no page to hide.
    // A walk that stopped there would leave A1 and Hub showing.
    Managed::ListAdd(m_Manager->m_ActivePageGroup, &bar);
    m_Manager->HideAllActiveGroups();
    EXPECT_TRUE(ActiveGroups(m_Manager).empty());
    EXPECT_TRUE(m_Manager->IsPageBecomingHidden(Str("A1")) || m_Manager->IsPageHidden(Str("A1")));
    EXPECT_TRUE(m_Manager->IsPageHidden(Str("Hub")));
}

TEST_F(UIPageTest, TheMultiCloseGroupPressesTheFirstActiveOfItsButtons)
{
    ::GameObject& systemObject = Made("EventSystem");
    auto* eventSystem = Add<OrvexEngine::EventSystems::EventSystem>(systemObject);
    // The press hands the current event system on in its pointer data, which is checked below. The
    // setting is static, so the test sets it back to null at its end.
    OrvexEngine::EventSystems::EventSystem::set_current(eventSystem);
    MakeManager();
    ::GameObject& groupObject = Made("Popup", m_Canvas);
    auto* group = Add<cUIPageGroup_MultiClose>(groupObject);
    group->m_MultiCloseButton = static_cast<Managed::List<OrvexEngine::UI::Button*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::UI::Button*>>(), 3));
    for (const char* label : {"Close1", "Close2", "Close3"})
    {
        ::GameObject& object = Made(label, &groupObject);
        OrvexEngine::UI::Button* button = Add<OrvexEngine::UI::Button>(object);
        // The probe records calls under the button's label, which tells the three buttons apart
        // when one is pressed.
        m_Ui->Add<UiEventTest::HandlerProbe>(object, label);
        Managed::ListAdd(group->m_MultiCloseButton, &button);
        // The first two are switched off, so the press has to walk past inactive buttons to reach
        // the third.
        if (std::string(label) != "Close3")
            object.Deactivate();
    }
    Frame();
    UiEventTest::Calls().clear();
    EXPECT_TRUE(cUIPageGroup::CallBackButtonPressed(group));
    EXPECT_EQ(UiEventTest::Calls(), (std::vector<std::string>{"Close3.OnPointerClick"}));
    ASSERT_NE(UiEventTest::LastPointerData(), nullptr);
    EXPECT_EQ(UiEventTest::LastPointerData()->m_EventSystem.Get(), eventSystem);

    // None active: nothing pressed. A plain group without a close button presses nothing either.
    (*static_cast<OrvexEngine::UI::Button**>(Managed::ListElementAddress(group->m_MultiCloseButton, 2)))
        ->get_gameObject()
        ->SetActive(false);
    UiEventTest::Calls().clear();
    // False reports that no button was pressed.
    EXPECT_FALSE(cUIPageGroup::CallBackButtonPressed(group));
    cUIPageGroup* plain = MakeGroup("Plain", GROUP_TYPE_OVERLAY, {"P1"});
    EXPECT_FALSE(cUIPageGroup::CallBackButtonPressed(plain));
    EXPECT_TRUE(UiEventTest::Calls().empty());
    OrvexEngine::EventSystems::EventSystem::set_current(nullptr);
}

// Set-up: start-up objects first, then the groups, one a frame; progress to the start-up component.
TEST_F(UIPageTest, SetUpSwitchesTheUiOnOneObjectAFrameAndReportsTenPointsOfProgress)
{
    cGameInit* init = Add<cGameInit>(Made("Init"));
    // Only the progress total is watched: its percentage display (without a label here) stays off.
    init->set_enabled(false);
    // The manager's progress goes to this start-up component, so the instance must be in place
    // before the manager wakes.
    ASSERT_EQ(cGameInit::GetInstance(), init);
    std::vector<OrvexEngine::GameObject*> startup;
    std::vector<cUIPageGroup*> groups;
    for (const char* name : {"Start1", "Start2"})
    {
        ::GameObject& object = Made(name, m_Canvas);
        object.Deactivate();
        startup.push_back(UiEventTest::UiWorld::Wrap(object));
    }
    for (const char* name : {"G1", "G2", "G3"})
    {
        cUIPageGroup* group = MakeGroup(name, GROUP_TYPE_OVERLAY, {(std::string(name) + "Page").c_str()});
        // Off beforehand, so that a 1 in the rows below can come only from the manager's set-up.
        NativeObject(group).Deactivate();
        groups.push_back(group);
    }
    ::GameObject& uiObject = Made("UI");
    uiObject.Deactivate();
    cUIManager* manager = Add<cUIManager>(uiObject);
    // A name without a page turns the attempt to show it into one error message. The single
    // message at the end therefore means one attempt in six frames.
    manager->m_DefaultPage = Str("Nowhere");
    manager->m_EnableAtStartup = ArrayOf(startup, Managed::ClassOf<OrvexEngine::GameObject>());
    manager->m_UIPageGroups = ArrayOf(groups, Managed::ClassOf<cUIPageGroup>());
    RecordingScripts::LogCapture::Entries().clear();
    uiObject.Activate(); // Awake: set-up starts at once

    auto on = [](Managed::ObjectHeader* object) {
        return static_cast<OrvexEngine::GameObject*>(object)->get_activeSelf();
    };
    auto groupOn = [&](int i) { return ObjectActive(groups[i]); };
    std::vector<std::string> frames;
    // Row 0 is taken before any frame runs and shows what the activation alone has done; each
    // later row follows one more frame.
    for (int frame = 0; frame <= 6; ++frame)
    {
        if (frame > 0)
            Frame();
        std::ostringstream line;
        line << on(startup[0]) << on(startup[1]) << groupOn(0) << groupOn(1) << groupOn(2) << " "
             << init->m_fLoadingProgress << (manager->m_bLoaded ? " loaded" : "");
        frames.push_back(line.str());
    }
    // Five digits for the two start-up objects and the three groups, then the progress. The
    // start-up objects share 5 points, 2.5 each; the groups share the other 5, about 1.667 each,
    // added in the frame after a group goes on. Hence G1 is on at 5 and the total reaches 10 one
    // frame after G3.
    EXPECT_EQ(frames, (std::vector<std::string>{"10000 2.5", "11000 5", "11100 5", "11110 6.66667",
                                                 "11111 8.33333", "11111 10 loaded", "11111 10 loaded"}));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Page with page name Nowhere can not be found"}));
}

TEST_F(UIPageTest, TheDefaultPageIsTriedTwoFramesAfterStartOrOneWhenSetUpHadEnded)
{
    struct Case
    {
        bool loadedAtStart;
        int triedAfter;
    };
    // Start runs in the first frame, so a wait of two frames puts the attempt in frame 3 and a
    // wait of one puts it in frame 2.
    for (const Case c : {Case{false, 3}, Case{true, 2}})
    {
        SCOPED_TRACE(c.loadedAtStart);
        // Each pass makes its own manager, and one that finds an instance already set destroys its
        // object in Awake. The start-up component's instance is cleared at the end of the pass
        // likewise.
        cUIManager::m_Instance = nullptr;
        ::GameObject& uiObject = Made("UI");
        uiObject.Deactivate();
        cUIManager* manager = Add<cUIManager>(uiObject);
        manager->m_DefaultPage = Str("Nowhere");
        // One object to switch on keeps the set-up going beyond the activation; with none,
        // m_bLoaded is already true when Activate returns.
        if (!c.loadedAtStart)
            manager->m_EnableAtStartup = ArrayOf(std::vector<OrvexEngine::GameObject*>{UiEventTest::UiWorld::Wrap(Made("S"))},
                                                 Managed::ClassOf<OrvexEngine::GameObject>());
        // With no start-up component and nothing to switch on, set-up ends in the frame it waits.
        Add<cGameInit>(Made("Init"))->set_enabled(false);
        uiObject.Activate();
        EXPECT_EQ(manager->m_bLoaded, c.loadedAtStart);
        int tried = -1;
        for (int frame = 1; frame <= 5 && tried < 0; ++frame)
        {
            // Cleared before every frame, so an error found afterwards dates the attempt to
            // exactly that frame.
            RecordingScripts::LogCapture::Entries().clear();
            Frame();
            if (!Errors().empty())
                tried = frame;
        }
        EXPECT_EQ(tried, c.triedAfter);
        cGameInit::m_Instance = nullptr;
    }
}

TEST_F(UIPageTest, ADuplicatePageNameIsRefusedWithItsMessageAndStaysUnregistered)
{
    cUIManager* manager = MakeManager();
    // Two kinds of clash: Dup twice within one group, and Own once in each of two groups.
    cUIPageGroup* first = MakeGroup("First", GROUP_TYPE_OVERLAY, {"Dup", "Dup", "Own"});
    cUIPageGroup* second = MakeGroup("Second", GROUP_TYPE_OVERLAY, {"Own"});
    RecordingScripts::LogCapture::Entries().clear();
    Frame();
    const std::string message = "There is already a page called Dup. Each page should have a unique name.";
    const std::string across = "There is already a page called Own. Each page should have a unique name.";
    // Registration happens in the groups' Start during the one frame above, the first group before
    // the second, which fixes the order of the messages.
    EXPECT_EQ(Errors(), (std::vector<std::string>{message, across}));
    cUIPage* kept = (*first->m_PageList)[0];
    cUIPage* refused = (*first->m_PageList)[1];
    EXPECT_EQ(first->GetPage(Str("Dup")), kept);
    EXPECT_FALSE(ObjectActive(kept));
    EXPECT_TRUE(ObjectActive(refused)) << "neither registered nor switched off";
    // A page refused inside its own group is never given a group. A name that clashes across
    // groups is different: the manager's lookup stays with the first group, but the second still
    // finds its page.
    EXPECT_EQ(refused->GetPageGroup().Get(), nullptr);
    EXPECT_EQ(manager->FindGroup(Str("Own")), first) << "the first group keeps the name";
    EXPECT_NE(second->GetPage(Str("Own")), nullptr) << "the second group still owns its page";
}

TEST_F(UIPageTest, APageWhoseGroupWentWithItsLevelIsRegisteredAgainWithoutComplaint)
{
    cUIManager* manager = MakeManager();
    cUIPageGroup* before = MakeGroup("Level group", GROUP_TYPE_OVERLAY, {"Again"});
    Frame();
    ASSERT_EQ(manager->FindGroup(Str("Again")), before);
    // The manager is not told that the group has gone. The name must count as free again once its
    // former group is destroyed, or the reloaded level could not show the page.
    DestroyObjectChecked(&NativeObject(before), false); // the level unloads
    cUIPageGroup* after = MakeGroup("Level group", GROUP_TYPE_OVERLAY, {"Again"});
    RecordingScripts::LogCapture::Entries().clear();
    Frame();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    EXPECT_EQ(manager->FindGroup(Str("Again")), after);
    EXPECT_TRUE(manager->TryShowPage(Str("Again"), false));
    EXPECT_TRUE(manager->IsPageVisibleOrBecomingVisible(Str("Again")));
}

TEST_F(UIPageTest, AnEmptyGroupEntryIsReportedByTheNameLookup)
{
    cUIManager* manager = MakeManager();
    cUIPageGroup* group = MakeGroup("Only", GROUP_TYPE_OVERLAY, {"Page"});
    // The empty entry stands before the wanted group, so the lookup has to report it and carry on
    // to find the group behind it.
    manager->m_UIPageGroups = ArrayOf(std::vector<cUIPageGroup*>{nullptr, group}, Managed::ClassOf<cUIPageGroup>());
    RecordingScripts::LogCapture::Entries().clear();
    EXPECT_EQ(manager->GetPageGroupByName(Str("only")), group);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"cUIManager - GetGroupByPageName - Group is null, should this be so?"}));
    // Asked after the log was compared, because a search that finds nothing passes the empty entry
    // as well.
    EXPECT_EQ(manager->GetPageGroupByName(Str("none")), nullptr);
}
} // namespace UITest

namespace UITest
{
// The manager's camera side: the camera manager's UI camera when none is set, its blur control,
// the layer bits and the raycaster switch; a second manager goes at once.
TEST_F(UIPageTest, TheManagerTakesTheCameraManagersCameraAndDrivesItsLayersBlurAndRaycaster)
{
    RegisterCameraInternalCalls();
    ::GameObject* cameraObject = CreateGameObject("UI Camera", 1, 0, "Transform", "Camera", nullptr);
    m_Made.push_back(cameraObject->GetInstanceID());
    auto* camera = static_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(cameraObject->QueryComponent<::Camera>()));
    // Starts with no layer, so the mask read later holds just the bits the manager has set.
    camera->set_cullingMask(0);
    Blur* blur = Add<Blur>(*cameraObject);
    cCameraBlurControl* control = Add<cCameraBlurControl>(*cameraObject);
    control->m_BlurComponent = blur;
    cUICameraManager* cameras = Add<cUICameraManager>(Made("Cameras"));
    // Assigned before the first frame, in which the manager, having no camera of its own, takes
    // this one and finds the blur control beside it.
    cameras->m_UICamera = camera;
    ::GameObject& raycasterObject = Made("Raycasting", m_Canvas);
    auto* raycaster = Add<OrvexEngine::UI::GraphicRaycaster>(raycasterObject);

    cUIManager* manager = MakeManager();
    manager->m_GraphicsRaycasting = raycaster;
    // Kept as an ID so that the survival of the first manager's object can be checked without
    // touching an object that may have been destroyed.
    const int32_t managerObject = NativeObject(manager).GetInstanceID();
    ::GameObject& copyObject = Made("UI copy");
    const int32_t copyID = copyObject.GetInstanceID();
    m_Ui->World().AddBehaviour(copyObject, Managed::ClassOf<cUIManager>()); // gone before a wrapper is asked for
    EXPECT_EQ(FindObjectInMemory(copyID), nullptr) << "a second manager destroys its object in Awake";
    EXPECT_EQ(cUIManager::GetInstance(), manager);
    Frame();
    ASSERT_NE(FindObjectInMemory(managerObject), nullptr);
    EXPECT_EQ(manager->m_UICamera.Get(), camera);
    EXPECT_EQ(manager->m_CameraBlurControl.Get(), control);

    ::Object* previousTags = ManagerPtrByIndex(kManagerIndexTagManager);
    auto* tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    tags->ResetDefaults(); // "UI" is layer 5
    // The layer names are looked up in this global slot. The previous manager goes back in before
    // the temporary one is destroyed, so the slot never points to a dead object.
    SetManagerPtrByIndex(kManagerIndexTagManager, tags);
    manager->UICameraShowLayer(Str("UI"));
    EXPECT_EQ(camera->get_cullingMask(), 1 << 5);
    manager->UICameraShowLayer(Str("No such layer"));
    EXPECT_EQ(static_cast<uint32_t>(camera->get_cullingMask()), (1u << 31) | (1u << 5)) << "index -1 is bit 31";
    // Clears its own bit alone: bit 31, set by the unknown name, has to stay.
    manager->UICameraHideLayer(Str("UI"));
    EXPECT_EQ(static_cast<uint32_t>(camera->get_cullingMask()), 1u << 31);
    SetManagerPtrByIndex(kManagerIndexTagManager, previousTags);
    DestroySingleObject(tags);

    manager->StartBlur(false);
    EXPECT_EQ(control->m_State, cCameraBlurControl::BLUR_IN);
    // Called while the fade in is still running, so the state has to switch straight from in to
    // out.
    manager->EndBlur(false);
    EXPECT_EQ(control->m_State, cCameraBlurControl::BLUR_OUT);

    manager->EnableGraphicsRaycasting(false);
    EXPECT_FALSE(raycaster->get_enabled());
    manager->EnableGraphicsRaycasting(true);
    EXPECT_TRUE(raycaster->get_enabled());
}
} // namespace UITest

namespace UITest
{
TEST_F(UIPageTest, APageInitialisedAtStartupRunsOneFrameAndIsOffAgain)
{
    MakeManager();
    cUIPageGroup* group = MakeGroup("Group", GROUP_TYPE_OVERLAY, {"Warm", "Cold"});
    // Nowhere matches no page of the group and must not keep Warm from its start-up run.
    group->m_InitialiseAtStartup = Names({"Warm", "Nowhere"});
    cUIPage* warm = (*group->m_PageList)[0];
    cUIPage* cold = (*group->m_PageList)[1];
    Frame(); // Start switches both off, the first Update switches Warm back on
    EXPECT_TRUE(ObjectActive(warm));
    EXPECT_FALSE(ObjectActive(cold));
    Frame();
    EXPECT_FALSE(ObjectActive(warm)) << "off one frame after the first update";
    // Three more frames show that the start-up run is not repeated.
    Frame(3);
    EXPECT_FALSE(ObjectActive(warm));
    // True five frames after the start, so the flag does not mean that the group is in its first
    // frame now.
    EXPECT_TRUE(group->m_FirstFrame);
}

TEST_F(UIManagerRulesTest, ClosingViaTheBackButtonClosesTheTopMostGroupWhateverThePagesGroup)
{
    BuildUi();
    ASSERT_TRUE(m_Manager->TryShowPage(Str("A1"), true));
    Frame();
    // The event is static and belongs to no single page. The listener has no target object and
    // ignores its argument, so it records that the event came, not for which page.
    cUIPage::OnPageClosedViaBackButton.Add(nullptr, [](Managed::ObjectHeader*) { Heard().push_back("closed"); });
    // Hub belongs to the root group; the overlay on top is what closes.
    m_Manager->FindGroup(Str("Hub"))->GetPage(Str("Hub"))->CloseGroupViaBackButton();
    // The top entry leaves the list at once, while the root group, whose page made the call, stays
    // open.
    EXPECT_EQ(ActiveGroups(m_Manager), (std::vector<std::string>{"Root"}));
    EXPECT_TRUE(m_Manager->IsPageHidden(Str("A1")));
    EXPECT_TRUE(m_Manager->IsPageVisible(Str("Hub")));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"closed"}));
}
} // namespace UITest
