// The popups: registration after the start-up delay, the queue (copies, show-over popups, refusals,
// one open a frame), the last close with the background and the canvas, the base life cycle
// (clips, immediate closes, outside switch-offs, the back key, the transition sound), the
// background's refusals and the popup camera's layer helper.
#include "Game/UI/tests/PopupTestSupport.h"

#include "Game/StoreFront/PopupNotEnoughGems.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

namespace UITest
{
namespace
{
// The names announced by OnPopupAdded, in order. The list sits in a function so that a plain
// function pointer can reach it, and as a static it lives on after a test, so a test clears it
// before listening.
std::vector<std::string>& AddedPopups()
{
    static std::vector<std::string> added;
    return added;
}
// Handler for OnPopupAdded. The first parameter is the handler's target, null here as it is
// registered without one. The name is copied into a std::string, so no managed string is held
// after the call.
void RecordAddedPopup(Managed::ObjectHeader*, Managed::StringObject* name)
{
    AddedPopups().push_back(Utf8(name));
}
} // namespace

TEST_F(PopupTest, PopupsRegisterOnceSchedulingHasRunMoreThanFourSecondsSkippingPlainChildrenAndDuplicates)
{
    cPopupManager* manager = MakePopupManager();
    cTestPopup* first = MakePopup("popup_a");
    Made("not_a_popup", m_Root);
    MakePopup("popup_b");
    // Same name as the first child but further down in the child order, which decides below which
    // of the two is registered.
    cTestPopup* duplicate = MakePopup("popup_a");
    AddedPopups().clear();
    cPopupManager::OnPopupAdded.Add(nullptr, &RecordAddedPopup);
    // 0.03125 is 1/32 and exact in binary, so 128 steps add up to exactly 4.0 and the test can
    // tell "more than four" from "four or more". Steps of 0.02 would bring rounding into the sum.
    m_FrameSeconds = 0.03125;

    // Scheduling off: time does not count.
    Frame(200);
    // The 200 frames are 6.25 s, enough to register everything had they been counted.
    EXPECT_FALSE(manager->m_PopupsInitialised);
    EXPECT_EQ(manager->m_InitialisationTimer, 0.0f);

    manager->AllowPopupsToBeScheduled(true);
    // The child exists but is not registered yet, so the request ends in an error and is dropped,
    // not kept for later.
    manager->OpenPopup(Str("popup_a"));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Popup popup_a doesnt exist in m_Popups"}));
    EXPECT_FALSE(manager->AreAnyPopupsInQueue());

    Frame(128); // 128 x 0.03125 s is 4.0 s, not more
    EXPECT_FALSE(manager->m_PopupsInitialised);
    EXPECT_TRUE(AddedPopups().empty());
    // Frame 129 brings the timer to 4.03125 s, the first value above four.
    Frame();
    EXPECT_TRUE(manager->m_PopupsInitialised);
    // Each registered name is announced once, in child order; the plain child and the duplicate
    // are not announced.
    EXPECT_EQ(AddedPopups(), (std::vector<std::string>{"popup_a", "popup_b"}));
    EXPECT_EQ(manager->GetPopup(Str("popup_a")), first);
    EXPECT_NE(manager->GetPopup(Str("popup_a")), duplicate);
    EXPECT_EQ(manager->GetPopup(Str("not_a_popup")), nullptr);
    EXPECT_EQ(Errors().back(),
              "PopupManager already contains a popup with name 'popup_a'. You should have a unique name per popup");
    // The early request and the duplicate give one error each; the plain child is passed over
    // without one.
    EXPECT_EQ(Errors().size(), 2u);
    // Every child is switched off, the popup canvas too.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(UiEventTest::UiWorld::Wrap(*m_Root)->get_transform()->GetChild(i)->get_gameObject()->get_activeSelf());
    ASSERT_TRUE(manager->m_PopupUICanvas);
    EXPECT_FALSE(manager->m_PopupUICanvas->get_enabled());
}

TEST_F(PopupTest, AQueuedRequestOpensInTheNextUpdateOnePerFrameAndTheCanvasFollows)
{
    cPopupManager* manager = MakePopupManager();
    cTestPopup* a = MakePopup("popup_a", false, true);
    // The show-over flag on popup_b lets it open while popup_a is still up. Without it popup_b
    // would wait in the queue until popup_a had closed.
    cTestPopup* b = MakePopup("popup_b", false, true);
    Initialise(manager);
    ListenTo(manager->m_OnPopupShow, "show");
    ListenTo(manager->m_OnPopupHide, "hide");

    manager->OpenPopup(Str("popup_a"));
    manager->OpenPopup(Str("popup_b"));
    EXPECT_FALSE(manager->AreAnyPopupsActive()) << "nothing opens before the next update";
    EXPECT_TRUE(manager->GetNumberOfPopupsInQueue());
    Frame();
    EXPECT_EQ(NamesOf(manager->m_ActivePopups), (std::vector<std::string>{"popup_a"}));
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_b"}));
    EXPECT_TRUE(manager->m_PopupUICanvas->get_enabled());
    Frame();
    // The newest popup is at the front of the active list, so the first entry is the top-most one.
    EXPECT_EQ(NamesOf(manager->m_ActivePopups), (std::vector<std::string>{"popup_b", "popup_a"}));
    EXPECT_EQ(a->m_Opens, 1);
    EXPECT_EQ(b->m_Opens, 1);
    EXPECT_EQ(manager->GetNumberOfActivePopups(), 2);

    // Closing both: out of the list the frame after; without a background the update leaves the
    // canvas on (only a configured background's step switches it off).
    manager->CloseAllPopups();
    Frame();
    EXPECT_FALSE(manager->AreAnyPopupsActive());
    EXPECT_TRUE(manager->m_PopupUICanvas->get_enabled());
    // Two popups opened but the show event came once, for the first. The hide event does not come
    // here, just as the canvas stays on.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"show"}));
}

TEST_F(PopupTest, CopiesQueueTwiceAndTheSecondWaitsForTheFirstToCloseEvenOverOthers)
{
    cPopupManager* manager = MakePopupManager();
    cTestPopup* copies = MakePopup("popup_copies", false, true);
    Initialise(manager);
    manager->OpenPopup(Str("popup_copies"));
    manager->OpenPopup(Str("popup_copies"));
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_copies", "popup_copies"}));
    // Three frames would be enough for both requests at one a frame. The second stays queued
    // although the popup may show over others, because the popup it names is itself still open.
    Frame(3);
    EXPECT_EQ(NamesOf(manager->m_ActivePopups), (std::vector<std::string>{"popup_copies"}));
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_copies"}));
    EXPECT_EQ(copies->m_Opens, 1);

    EXPECT_TRUE(manager->ClosePopup(Str("popup_copies")));
    Frame(); // the close finishes in the popup's update
    EXPECT_EQ(copies->m_Cleanups, 1);
    Frame(); // the copy opens in the next manager update at the latest
    // Both requests open the same object one after the other, so the count on that one component
    // reaches 2.
    EXPECT_EQ(copies->m_Opens, 2);
    EXPECT_EQ(NamesOf(manager->m_ActivePopups), (std::vector<std::string>{"popup_copies"}));
    EXPECT_FALSE(manager->AreAnyPopupsInQueue());
}

TEST_F(PopupTest, APopupWithoutCopiesIsRefusedWhileQueuedOrOpen)
{
    cPopupManager* manager = MakePopupManager();
    // The last flag turns copies off for this popup.
    MakePopup("popup_single", false, false, false);
    Initialise(manager);
    manager->OpenPopup(Str("popup_single"));
    manager->OpenPopup(Str("popup_single"));
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_single"}));
    Frame();
    // The frame has moved the name from the queue to the active list, so this third request is
    // refused by a different check than the second. The two log lines below show one reason each.
    manager->OpenPopup(Str("popup_single"));
    EXPECT_FALSE(manager->AreAnyPopupsInQueue());
    EXPECT_EQ(Logs(), (std::vector<std::string>{"Popup popup_single is already in the queue",
                                                "Popup popup_single is already active"}));
}

TEST_F(PopupTest, AShowOverPopupOpensOnTopAndTakesTheBackKeyAndTheTopMostClose)
{
    ::GameObject& systemObject = Made("EventSystem");
    auto* eventSystem = Add<OrvexEngine::EventSystems::EventSystem>(systemObject);
    // The back key is passed on as a pointer click on the close button, and the test provides a
    // current event system for it.
    OrvexEngine::EventSystems::EventSystem::set_current(eventSystem);
    cPopupManager* manager = MakePopupManager();
    cTestPopup* below = MakePopup("popup_below");
    cTestPopup* waiting = MakePopup("popup_waiting");
    cTestPopup* over = MakePopup("popup_over", false, true);
    ::GameObject& closeObject = Made("Close", &NativeObject(over));
    over->m_CloseButton = Add<OrvexEngine::UI::Button>(closeObject);
    // The probe sits on the same object as the button and records the click, which shows that the
    // key reached the close button of the popup on top.
    m_Ui->Add<UiEventTest::HandlerProbe>(closeObject, "Close");
    Initialise(manager);

    manager->OpenPopup(Str("popup_below"));
    Frame();
    manager->OpenPopup(Str("popup_over"));
    Frame();
    EXPECT_EQ(NamesOf(manager->m_ActivePopups), (std::vector<std::string>{"popup_over", "popup_below"}));

    // A head that may not show over others waits, and so does what is behind it.
    manager->OpenPopup(Str("popup_waiting"));
    manager->OpenPopup(Str("popup_over"));
    Frame(3);
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_waiting", "popup_over"}));
    EXPECT_EQ(waiting->m_Opens, 0);

    // Drops whatever the probes recorded before, so the list holds nothing but the back key's
    // click.
    UiEventTest::Calls().clear();
    EXPECT_TRUE(manager->SendBackButtonEvent());
    EXPECT_EQ(UiEventTest::Calls(), (std::vector<std::string>{"Close.OnPointerClick"}));
    EXPECT_TRUE(manager->CloseTopMostPopup());
    EXPECT_EQ(over->m_Closes, 1);
    EXPECT_EQ(below->m_Closes, 0);
    EXPECT_FALSE(manager->ClosePopup(Str("popup_waiting"))) << "a queued popup is not touched";
    // The current event system is static and would otherwise still refer to this test's object in
    // the next test.
    OrvexEngine::EventSystems::EventSystem::set_current(nullptr);
}

// The popups are siblings drawn in child order, and touches go to what is drawn on top: one opening
// over open popups goes last, above them and the background; one opening alone keeps its place.
TEST_F(PopupTest, APopupOpeningOverOthersIsDrawnAboveThemAndOneOpeningAloneKeepsItsPlace)
{
    cPopupManager* manager = MakePopupManager(true);
    // popup_over is made before popup_below on purpose: by child order alone it would be drawn
    // underneath, so the test can see it being moved.
    cTestPopup* over = MakePopup("popup_over", false, true);
    cTestPopup* below = MakePopup("popup_below");
    MakePopup("popup_other");
    Initialise(manager);
    const auto index = [](cTestPopup* popup) { return NativeObject(popup).GetTransform().GetSiblingIndex(); };
    // The children are the background at 0, popup_over at 1, popup_below at 2 and popup_other at
    // 3.
    ASSERT_EQ(index(over), 1) << "after the background";
    ASSERT_EQ(index(below), 2);

    manager->OpenPopup(Str("popup_below"));
    Frame();
    ASSERT_TRUE(manager->IsPopupActive(Str("popup_below")));
    EXPECT_EQ(index(below), 2) << "opened alone, left where the scene put it";
    manager->OpenPopup(Str("popup_over"));
    Frame();
    ASSERT_EQ(NamesOf(manager->m_ActivePopups), (std::vector<std::string>{"popup_over", "popup_below"}));
    // Moved to the end of four children, popup_over gets index 3, and popup_below slides from 2
    // down to 1.
    EXPECT_EQ(index(over), 3) << "opened over popup_below, yet drawn under it";
    EXPECT_GT(index(over), index(below));
}

TEST_F(PopupTest, ARefusedOpenKeepsTheNameAtTheHeadAndTriesAgainEachFrame)
{
    cPopupManager* manager = MakePopupManager();
    cTestPopup* refusing = MakePopup("popup_refusing");
    MakePopup("popup_next");
    Initialise(manager);
    // Makes the test popup turn down its own opening, while the manager still knows its name.
    refusing->m_Refuse = true;
    manager->OpenPopup(Str("popup_refusing"));
    manager->OpenPopup(Str("popup_next"));
    Frame(3);
    // The refused name keeps its place, so popup_next behind it does not get a turn either.
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_refusing", "popup_next"}));
    EXPECT_FALSE(ObjectActive(refusing));
    EXPECT_FALSE(manager->AreAnyPopupsActive());
    refusing->m_Refuse = false;
    // The next update tries the same entry again, so it opens without a new request.
    Frame();
    EXPECT_EQ(NamesOf(manager->m_ActivePopups), (std::vector<std::string>{"popup_refusing"}));
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_next"}));

    // A name that lost its popup is dropped when it reaches the head.
    Managed::StringObject* gone = Str("popup_gone");
    Managed::ListClear(manager->m_PopupQueue);
    // Written straight into the list, since OpenPopup turns down a name without a registered
    // popup. The entry is dropped even though popup_refusing is still open.
    Managed::ListAdd(manager->m_PopupQueue, &gone);
    Frame();
    EXPECT_FALSE(manager->AreAnyPopupsInQueue());
}

TEST_F(PopupTest, TheLastCloseAnimatesAVisibleBackgroundOutAndSwitchesTheCanvasOffOnce)
{
    // The first flag asks for a background, the second for its clips, so showing and hiding it
    // take several frames.
    cPopupManager* manager = MakePopupManager(true, true);
    MakePopup("popup_a");
    Initialise(manager);
    ListenTo(manager->m_OnPopupHide, "hide");
    manager->OpenPopup(Str("popup_a"));
    Frame();
    EXPECT_TRUE(ObjectActive(m_Background));
    EXPECT_TRUE(m_Background->IsBecommingVisible());
    Frame(20); // past the clip
    EXPECT_TRUE(m_Background->IsVisible());

    manager->ClosePopup(Str("popup_a"));
    Frame(2); // the popup finishes its close, then the manager sees none open
    EXPECT_TRUE(m_Background->IsBecomingHidden());
    // The canvas goes off when the background starts to hide, not when its clip has ended.
    EXPECT_FALSE(manager->m_PopupUICanvas->get_enabled());
    Frame(20);
    EXPECT_TRUE(m_Background->IsHidden());
    EXPECT_FALSE(ObjectActive(m_Background));
    // The 20 frames since the close also ran with no popup open, so this proves that the event is
    // not raised again by each idle update.
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "hide"), 1);
}

TEST_F(PopupTest, ABackgroundStillShowingVanishesAtOnceWhenTheLastPopupCloses)
{
    cPopupManager* manager = MakePopupManager(true, true);
    MakePopup("popup_a");
    Initialise(manager);
    manager->OpenPopup(Str("popup_a"));
    Frame();
    // One frame after opening, the background's in clip is still running. The popup is closed
    // without its own out clip, so the manager finds none open while the background is still on
    // its way in.
    manager->GetPopup(Str("popup_a"))->ClosePopup(true);
    Frame(2);
    // Two frames are shorter than the clip, so the background must have been hidden at once and
    // not animated out.
    EXPECT_TRUE(m_Background->IsHidden());
    EXPECT_FALSE(ObjectActive(m_Background));
    EXPECT_FALSE(manager->m_PopupUICanvas->get_enabled());

    // A hidden background left on is switched off by the idle update.
    NativeObject(m_Background).Activate();
    Frame();
    EXPECT_FALSE(ObjectActive(m_Background));
}

TEST_F(PopupTest, CloseAllClosesEachOpenPopupOnceAndKeepsTheQueue)
{
    cPopupManager* manager = MakePopupManager();
    std::vector<cTestPopup*> popups = {MakePopup("popup_1", false, true), MakePopup("popup_2", false, true),
                                       MakePopup("popup_3", false, true)};
    MakePopup("popup_later");
    Initialise(manager);
    for (const char* name : {"popup_1", "popup_2", "popup_3", "popup_later"})
        manager->OpenPopup(Str(name));
    // Three frames open three popups. popup_later may not show over others, so it stays queued
    // behind them.
    Frame(3);
    ASSERT_EQ(manager->GetNumberOfActivePopups(), 3);
    manager->CloseAllPopups();
    for (cTestPopup* popup : popups)
        EXPECT_EQ(popup->m_Closes, 1);
    EXPECT_EQ(manager->GetNumberOfActivePopups(), 3) << "each leaves the list when its close finishes";
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_later"}));
}

TEST_F(PopupTest, ACantAffordRequestOpensTheCurrencysPopupAndNothingForAnotherCurrency)
{
    cPopupManager* manager = MakePopupManager();
    MakePopup("popup_not_enough_gems");
    MakePopup("popup_not_enough_microfilms");
    Initialise(manager);
    Frame(); // Start subscribes to the store manager's event
    // An unknown currency opens nothing and is not reported as an error either.
    manager->ShowCantAffordItemPopup(Str("item"), Str("currency_x"), 10, 5);
    EXPECT_FALSE(manager->AreAnyPopupsInQueue());
    EXPECT_TRUE(Errors().empty());
    // The gems request goes through the store manager's event and the next one through a direct
    // call. The gems name reaches the queue just when Start has subscribed, so the list below
    // checks both ways in.
    Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Raise(Str("item"), Str("currency_gems"), 10, 5);
    manager->ShowCantAffordItemPopup(Str("item"), Str("currency_microfilms"), 10, 5);
    EXPECT_EQ(NamesOf(manager->m_PopupQueue),
              (std::vector<std::string>{"popup_not_enough_gems", "popup_not_enough_microfilms"}));
}

TEST_F(PopupTest, TheNotEnoughGemsPopupHoldsItsOptionsBeforeTheUpdateThatOpensIt)
{
    cPopupManager* manager = MakePopupManager();
    // Made with the real popup class and not with MakePopup, because the test reads that class's
    // own fields.
    auto* gems = Add<cPopupNotEnoughGems>(Made("popup_not_enough_gems", m_Root));
    Initialise(manager);
    manager->ShowCantAffordItemPopup(Str("Upgrade_Magnet"), Str("currency_gems"), 30, 12);
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_not_enough_gems"}));
    // No frame has run since the request: the item and the currency are handed over while the
    // popup is still queued, so they are in place when it opens.
    EXPECT_EQ(Utf8(gems->m_DesiredItemID), "Upgrade_Magnet");
    EXPECT_EQ(Utf8(gems->m_DesiredCurrencyId), "currency_gems");
}

// Start hands the store manager's and the Facebook manager's events to the store popup controller,
// the store's waits included.
TEST_F(PopupTest, StartWiresTheStoresWaitAndSyncPopupsToTheStoreAndLoginEvents)
{
    using Quillon::cQuilStoreManager;
    cPopupManager* manager = MakePopupManager();
    MakePopup("popup_wait", false, false, false);
    MakePopup("popup_sync", false, false, false);
    // Tells the controller which popup stands for the store's wait; the sync popup is not named
    // here.
    cStorePopupController::initialise(Str("popup_wait"));
    manager->AllowPopupsToBeScheduled(true);
    Frame(); // Start
    cQuilStoreManager::OnStartStoreWait.Raise(); // before registration: remembered
    // Called directly, which saves the wait of more than four seconds. The wait popup asked for
    // before registration is queued at this point.
    manager->InitialisePopups();
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_wait"}));
    // The wait ended before an update could open its popup, so the queued request is taken back.
    cQuilStoreManager::OnEndStoreWait.Raise();
    EXPECT_FALSE(manager->AreAnyPopupsInQueue());

    cQuilStoreManager::OnStoreAccessDuringSync.Raise(Str("Buy"), true);
    EXPECT_FALSE(manager->AreAnyPopupsInQueue()) << "a silent access shows nothing";
    cQuilStoreManager::OnStoreAccessDuringSync.Raise(Str("Buy"), false);
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_sync"}));
    Frame();
    EXPECT_TRUE(manager->IsPopupActive(Str("popup_sync")));
    cQuilStoreManager::OnKestroSyncFinished.Raise();
    // The finished sync has started the popup's close; this frame completes it and takes it off
    // the active list.
    Frame();
    EXPECT_FALSE(manager->AreAnyPopupsActive());
    // A manual Facebook login asks for the same sync popup as a store access does.
    cFacebookManager::OnManualFBLoginCall.Raise();
    EXPECT_EQ(NamesOf(manager->m_PopupQueue), (std::vector<std::string>{"popup_sync"}));
}

TEST_F(PopupTest, WithoutAnAnimationAPopupOpensShownAndLeavesTheListTheFrameAfterItsClose)
{
    cPopupManager* manager = MakePopupManager();
    cTestPopup* popup = MakePopup("popup_a");
    Initialise(manager);
    manager->OpenPopup(Str("popup_a"));
    Frame();
    // With no clip to wait for, the popup is fully shown in the very frame that opens it.
    EXPECT_EQ(popup->GetPopupState(), POPUP_SHOWN);
    EXPECT_EQ(m_Audio->m_LastSound, UI_TRANSITION);
    EXPECT_TRUE(m_Audio->m_LastSoundAllowedDuplicates);
    // Remembered so that the close can be seen to play exactly one more sound, without relying on
    // how many were played before.
    const int32_t sounds = m_Audio->m_SoundsPlayed;
    manager->ClosePopup(Str("popup_a"));
    EXPECT_EQ(popup->GetPopupState(), POPUP_CLOSING);
    EXPECT_EQ(m_Audio->m_SoundsPlayed, sounds + 1);
    // A closing popup still counts as active. Its own update finishes the close, runs the clean-up
    // and takes it off the list.
    EXPECT_TRUE(manager->IsPopupActive(popup));
    Frame();
    EXPECT_EQ(popup->GetPopupState(), POPUP_INACTIVE);
    EXPECT_FALSE(manager->IsPopupActive(Str("popup_a")));
    EXPECT_FALSE(ObjectActive(popup));
    EXPECT_EQ(popup->m_Cleanups, 1);
}

TEST_F(PopupTest, AnAnimatedPopupRunsItsClipsAndAnImmediateCloseSkipsTheOutClip)
{
    cPopupManager* manager = MakePopupManager();
    cTestPopup* popup = MakePopup("popup_a", true);
    Initialise(manager);
    manager->OpenPopup(Str("popup_a"));
    Frame();
    EXPECT_EQ(popup->GetPopupState(), POPUP_SHOWING);
    // 20 frames are past the in clip, after which the popup moves on from showing to shown by
    // itself.
    Frame(20);
    EXPECT_EQ(popup->GetPopupState(), POPUP_SHOWN);

    manager->ClosePopup(Str("popup_a"));
    Frame(3);
    EXPECT_EQ(popup->GetPopupState(), POPUP_CLOSING) << "the out clip runs";
    Frame(20);
    EXPECT_EQ(popup->GetPopupState(), POPUP_INACTIVE);

    // A popup that has closed can be opened again; the object and its clips are used a second
    // time.
    manager->OpenPopup(Str("popup_a"));
    Frame(20);
    popup->ClosePopup(true);
    // A single frame is enough here, while the animated close above was still running after three.
    Frame();
    EXPECT_EQ(popup->GetPopupState(), POPUP_INACTIVE);
    EXPECT_FALSE(manager->AreAnyPopupsActive());
}

TEST_F(PopupTest, SwitchingAShownPopupOffFromOutsideRemovesItAtOnceButAPlainRemoveIsRefused)
{
    cPopupManager* manager = MakePopupManager();
    cTestPopup* popup = MakePopup("popup_a");
    Initialise(manager);
    manager->OpenPopup(Str("popup_a"));
    Frame();
    // The popup is still shown, so the request is logged and has no effect: the list must not lose
    // a popup that is on screen.
    manager->RemovePopupFromActiveList(Str("popup_a"), false);
    EXPECT_EQ(Logs().back(),
              "You shouldn't try and remove the popup from the active list whilst it's still open! Close it first");
    EXPECT_TRUE(manager->IsPopupActive(Str("popup_a")));
    NativeObject(popup).Deactivate();
    // Checked without a frame in between: switching the object off takes the popup off the list
    // within the same call, with no clip and no update.
    EXPECT_FALSE(manager->AreAnyPopupsActive());
    // With no popup open, the back key and the top-most close both answer false, which tells the
    // caller that nothing was handled.
    EXPECT_FALSE(manager->SendBackButtonEvent());
    EXPECT_FALSE(manager->CloseTopMostPopup());
}

TEST_F(PopupTest, TheBackKeyWithoutACloseButtonDoesNothing)
{
    cPopupManager* manager = MakePopupManager();
    cTestPopup* popup = MakePopup("popup_a");
    Initialise(manager);
    manager->OpenPopup(Str("popup_a"));
    Frame();
    // The answer is true although there is no button to click: an open popup takes the key, and
    // here it simply stays open.
    EXPECT_TRUE(manager->SendBackButtonEvent());
    EXPECT_EQ(popup->GetPopupState(), POPUP_SHOWN);
    EXPECT_EQ(popup->m_Closes, 0);
}

TEST_F(PopupTest, TheBackgroundRefusesAShowWhenVisibleAndAHideWhenHidden)
{
    ::GameObject& object = Made("Background", nullptr, true);
    cPopupBackground* background = Add<cPopupBackground>(object);
    background->m_AnimationInName = Str("PageIn");
    background->m_AnimationOutName = Str("PageOut");
    // A new background starts hidden, so there is nothing to hide; a refused call answers false
    // and leaves the state alone.
    EXPECT_FALSE(background->HideBackground(false));
    EXPECT_TRUE(background->IsHidden());
    // The argument asks for an immediate change, which is why the state can be checked without
    // running a frame.
    EXPECT_TRUE(background->ShowBackground(true));
    EXPECT_TRUE(background->IsVisible());
    EXPECT_FALSE(background->ShowBackground(false));
    EXPECT_TRUE(background->IsVisible());
    // No out clip name: hiding is immediate.
    background->m_AnimationOutName = Str("");
    // The call asks for an animated hide, yet the background is hidden and its object off when it
    // returns.
    EXPECT_TRUE(background->HideBackground(false));
    EXPECT_TRUE(background->IsHidden());
    EXPECT_FALSE(ObjectActive(background));
}

TEST_F(PopupTest, ASecondManagerDestroysItsObjectAndSwitchesItsBackgroundOff)
{
    cPopupManager* manager = MakePopupManager(true);
    EXPECT_EQ(cPopupManager::GetInstance(), manager);
    ::GameObject& copyObject = Made("Popups copy");
    ::GameObject& copyBackgroundObject = Made("Copy background");
    // The background has an object of its own and not one below the copy, so it outlives the copy
    // and its state can still be read.
    auto* copyBackground = Add<cPopupBackground>(copyBackgroundObject);
    // Kept because the object is destroyed below and can then be looked up by id alone.
    const int32_t copyID = copyObject.GetInstanceID();
    // Its fields set before its Awake, as loading sets them: the object is off until then.
    copyObject.Deactivate();
    auto* copy = Add<cPopupManager>(copyObject);
    copy->m_PopupBackground = copyBackground;
    // Switching the object on runs its Awake, which finds the first manager in place, turns the
    // copy's background off and destroys the object. Neither copy nor copyObject may be used after
    // this line.
    copyObject.Activate();
    EXPECT_EQ(FindObjectInMemory(copyID), nullptr);
    EXPECT_FALSE(ObjectActive(copyBackground));
    EXPECT_EQ(cPopupManager::GetInstance(), manager);
}

TEST_F(PopupTest, TheRaycasterSwitchFollowsTheManagersObject)
{
    cPopupManager* manager = MakePopupManager();
    manager->EnableGraphicRaycaster(false); // none yet: nothing
    auto* raycaster = Add<OrvexEngine::UI::GraphicRaycaster>(*m_Root);
    Frame();
    // Nothing in the test assigns the raycaster; the manager has found it on its object during the
    // frame.
    EXPECT_EQ(manager->m_GraphicRaycaster.Get(), raycaster);
    manager->EnableGraphicRaycaster(false);
    EXPECT_FALSE(raycaster->get_enabled());
    manager->EnableGraphicRaycaster(true);
    EXPECT_TRUE(raycaster->get_enabled());
}

TEST_F(PopupTest, TheLayerHelperSetsAndClearsItsLayersBitOnThePopupCamera)
{
    RegisterCameraInternalCalls();
    ::GameObject* cameraObject = CreateGameObject("Popup Camera", 1, 0, "Transform", "Camera", nullptr);
    m_Made.push_back(cameraObject->GetInstanceID());
    auto* camera = static_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(cameraObject->QueryComponent<::Camera>()));
    // Starts from an empty mask, so each case below can expect exactly one bit.
    camera->set_cullingMask(0);
    cUICameraManager* cameras = Add<cUICameraManager>(Made("Cameras"));
    cameras->m_PopupCamera = camera;
    ::Object* previousTags = ManagerPtrByIndex(kManagerIndexTagManager);
    auto* tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    tags->ResetDefaults(); // "UI" is layer 5
    // The layer helper finds its layer by name, so the test's own tag manager with the default
    // layers takes the slot for the length of the loop.
    SetManagerPtrByIndex(kManagerIndexTagManager, tags);

    struct LayerCase
    {
        const char* name;
        uint32_t bit;
    };
    // "UI" is layer 5, so its mask is 1 << 5, or 32. A name without a layer is looked up as -1,
    // and a shift by -1 counted modulo 32 is a shift by 31, hence the top bit.
    for (const LayerCase& c : {LayerCase{"UI", 1u << 5}, LayerCase{"No such layer", 1u << 31}})
    {
        ::GameObject& object = Made(c.name, nullptr);
        object.Deactivate();
        auto* helper = Add<cPopupCameraLayerHelper>(object);
        helper->m_LayerName = Str(c.name);
        object.Activate();
        // Compared as unsigned, because the mask is a signed number and turns negative once bit 31
        // is set.
        EXPECT_EQ(static_cast<uint32_t>(camera->get_cullingMask()), c.bit) << c.name;
        object.Deactivate();
        // Switching the object off takes the bit out again, which also leaves an empty mask for
        // the next case.
        EXPECT_EQ(camera->get_cullingMask(), 0) << c.name;
    }
    // The previous manager goes back into the slot before the test's own is destroyed, so the slot
    // does not refer to a dead object.
    SetManagerPtrByIndex(kManagerIndexTagManager, previousTags);
    DestroySingleObject(tags);
}
} // namespace UITest
