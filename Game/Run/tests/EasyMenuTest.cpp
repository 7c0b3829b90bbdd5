// The in-run menu in the run's world: its pages and their fades, the boost offer at a run's start,
// the HUD buttons and bars (on canvases with the slide clips), the handlers that wait for a
// character, and the frame counter's text holder.
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Run/EasyMenu.h"
#include "Game/UI/UITextAndEffects.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/AnimationData/Animation.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace RunTests;
using OrvexEngine::Ref;

// Every slide clip a HUD element may play.
constexpr const char* kEasyMenuTestClips[] = {"FadeIn_Slide_Left",  "FadeIn_Slide_Right",         "FadeOut_Slide_Left",
                                              "FadeOut_Slide_Right", "FadeIn_Slide_Up",            "FadeIn_Slide_Right_Delayed",
                                              "FadeOut_Slide_Down"};

// Builds an in-run menu with pages, buttons and bars, drives it, and checks visible flags,
// canvases, the clip playing and labels. SetUp makes the slide clips before the level, because
// HudObject hands their instance ids to the Animation it creates. Buttons and bars reach the menu
// through their own Start, so a Step has to come between making one and calling the menu by its
// kind. Pages are appended straight to the menu's list and can be switched to at once. Tests then
// either step whole frames or call Update and ProcessRunStart directly, which moves the menu on
// without the rest of the world.
class EasyMenuTest : public RunTest
{
protected:
    // The images and internal calls are registered before the level and its HUD objects exist,
    // since the helpers add UI and text scripts and read canvases through those calls.
    void SetUp() override
    {
        RunTest::SetUp();
        ScriptComponentTest::ListImages(*GetMonoManagerPtr(), {kUiAssemblyFileName, kTextComponentsAssemblyFileName});
        RegisterAnimationInternalCalls();
        RegisterUIInternalCalls(); // canvases and canvas groups
        for (const char* name : kEasyMenuTestClips)
            m_Clips.push_back(MakeClip(name));
        MakeLevel();
        Step(); // Start
    }

    // The clips go after the base's teardown, so they still exist while it runs. They are held in
    // m_Clips and not in m_RunObjects, which is why they are destroyed by hand here.
    void TearDown() override
    {
        RunTest::TearDown();
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }

    // The two keys give a clip 0.25 s long, 15 frames at 60 a second. Tests that ask which clip
    // plays do so before stepping another frame, so the clip cannot have run out by then.
    static AnimationClip* MakeClip(const char* name)
    {
        auto* clip = static_cast<AnimationClip*>(::Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(name);
        // An Animation component plays legacy clips, so without the flag no slide would start.
        clip->m_Legacy = true;
        Vector3Curve slide;
        slide.path = "";
        slide.curve.AddKey(KeyframeVec3(0.0f, Vector3f(0.0f, 0.0f, 0.0f)));
        slide.curve.AddKey(KeyframeVec3(0.25f, Vector3f(100.0f, 0.0f, 0.0f)));
        clip->m_PositionCurves.push_back(slide);
        clip->AfterLoad(0);
        return clip;
    }

    // An active object with a canvas and an Animation holding every slide clip.
    ::GameObject& HudObject(const char* name)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", "Canvas", "Animation", nullptr);
        m_RunObjects.push_back(made->GetInstanceID());
        ::Animation* animation = made->QueryComponent<::Animation>();
        // Off, so that a clip found by Playing was started by the menu and not by the object
        // waking up.
        animation->m_PlayAutomatically = false;
        for (AnimationClip* clip : m_Clips)
            animation->m_Animations.push_back(PPtr<AnimationClip>(clip->GetInstanceID()));
        return *made;
    }
    // A child kept asleep: its graphic is set and read back, never drawn here.
    template <typename T> T* Child(::GameObject& parent, const char* name)
    {
        ::GameObject& child = *CreateGameObject(name, 0, 0, "RectTransform", "CanvasRenderer", nullptr);
        m_RunObjects.push_back(child.GetInstanceID());
        // The parent is set before the script is added, so the graphic is created already below
        // its canvas.
        child.GetTransform().SetParent(&parent.GetTransform());
        return AddScript<T>(child);
    }
    static OrvexEngine::Canvas* CanvasOf(::GameObject& object)
    {
        // The native canvas is looked up and its script wrapper returned. The lookup is not
        // checked, so the object needs a Canvas, as those from HudObject have.
        return static_cast<OrvexEngine::Canvas*>(ScriptingWrapperFor(object.QueryComponent<::UI::Canvas>()));
    }
    static OrvexEngine::Animation* AnimationOf(::GameObject& object)
    {
        return static_cast<OrvexEngine::Animation*>(ScriptingWrapperFor(object.QueryComponent<::Animation>()));
    }

    // A HUD button, registered at its Start (the next frame).
    cIngameButton* Button(eButton type, cIngameButton::eFadeType fade = cIngameButton::FADE_SLIDE_LEFT, bool raycaster = true)
    {
        ::GameObject& object = HudObject("Button");
        // Start comes with the next frame, so the type, canvas, animation and text set below are
        // in place when the button registers itself.
        cIngameButton* button = AddScript<cIngameButton>(object);
        button->m_Type = type;
        button->m_FadeType = fade;
        button->m_Canvas = CanvasOf(object);
        button->m_Animation = AnimationOf(object);
        button->m_Text = Child<TMPro::TextMeshProUGUI>(object, "Count");
        if (raycaster)
            button->m_Raycaster = AddScript<OrvexEngine::UI::GraphicRaycaster>(object);
        return button;
    }
    // The default fades are a pair whose canvas is switched off a second after a hide; the test
    // that shows a bar again within that second relies on them.
    cIngameProgressBar* Bar(eProgressBar type, cIngameProgressBar::eFadeType fadeIn = cIngameProgressBar::IN_SLIDE_UP,
                            cIngameProgressBar::eFadeType fadeOut = cIngameProgressBar::OUT_SLIDE_DOWN)
    {
        ::GameObject& object = HudObject("Bar");
        cIngameProgressBar* bar = AddScript<cIngameProgressBar>(object);
        bar->m_Type = type;
        bar->m_FadeInType = fadeIn;
        bar->m_FadeOutType = fadeOut;
        bar->m_Canvas = CanvasOf(object);
        bar->m_Animation = AnimationOf(object);
        bar->m_Slider = Child<OrvexEngine::UI::Image>(object, "Fill");
        return bar;
    }

    // The clip of `names` the element's Animation plays, "" for none.
    template <typename T> static std::string Playing(T* element)
    {
        // The clips are asked in the array's order and the first one playing wins. If a fade in
        // and a fade out to the left ran together, the result would be "FadeIn_Slide_Left".
        for (const char* name : kEasyMenuTestClips)
            if (element->m_Animation->IsPlaying(Managed::StringNew(name)))
                return name;
        return "";
    }
    static std::string Label(cIngameButton* button) { return Managed::StringToUTF8(button->m_Text->get_text()); }

    // A page of the menu on an object with a canvas group, hidden unless `shown`.
    cUITransition* Page(ePage type, bool shown = false)
    {
        ::GameObject* made = CreateGameObject("Page", 1, 0, "RectTransform", "CanvasGroup", nullptr);
        m_RunObjects.push_back(made->GetInstanceID());
        cUITransition* transition = AddScript<cUITransition>(*made);
        // The flag is written directly, so a page that starts out shown has no fade running.
        transition->m_bVisible = shown;
        auto* page = static_cast<cEasyMenuPage*>(Managed::ObjectNew(Managed::ClassOf<cEasyMenuPage>()));
        page->m_PageType = type;
        page->m_PageObject = transition;
        // From here the menu's list holds the entry, and nothing else in this helper keeps it.
        Managed::ListAdd(m_Menu->m_EasyMenuPages, &page);
        return transition;
    }

    // The catalogue price of an item, paid in another item.
    static KestroKit::PurchaseWithVirtualItem* Price(const char* itemId)
    {
        // The cast to the payment type is unchecked: itemId has to name a good that is paid for
        // with another item, as "Boost_AirDrop" and "Standard_Drone" are.
        return static_cast<KestroKit::PurchaseWithVirtualItem*>(
            KestroKit::Internal::CastTo<KestroKit::VirtualGood>(KestroKit::StoreInfo::GetItemByItemId(itemId))->m_PurchaseType);
    }

    // Steps until the boost offer reaches `order` (at most `limit` frames); the frames taken.
    int StepUntilOrder(eStartRun order, int limit = 600)
    {
        for (int frame = 0; frame < limit; ++frame)
        {
            // The order is tested before the step, so 0 means it was already reached. An order
            // entered and left within one frame is missed, and one reached by the very last step
            // counts as -1.
            if (m_Menu->m_StartRunOrder == order)
                return frame;
            Step();
        }
        return -1;
    }

    std::vector<AnimationClip*> m_Clips;
};

// --- pages ---

TEST_F(EasyMenuTest, PagesFadeInTheNewPageAndOutThePageBeforeTheCurrentOne)
{
    // A switch hides the page that was the previous one before the call, not the page being left.
    // The pages left therefore stay visible for one more switch, which the three switches below
    // follow.
    cUITransition* hub = Page(ePage::PAGE_HUB, true);
    cUITransition* inGame = Page(ePage::PAGE_INGAME);
    cUITransition* restart = Page(ePage::PAGE_RESTART);
    ::GameObject& topBar = Native("Top bar", true);
    m_Menu->m_TopBar = UiEventTest::UiWorld::Wrap(topBar);

    // HUB -> INGAME: nothing fades out (the page before HUB is none) and the top bar goes.
    m_Menu->SwitchPage(ePage::PAGE_INGAME);
    EXPECT_TRUE(inGame->m_bVisible);
    EXPECT_TRUE(hub->m_bVisible);
    EXPECT_FALSE(topBar.IsActive());
    EXPECT_EQ(m_Menu->m_CurrentPage, ePage::PAGE_INGAME);
    // HUB is now the previous page, which makes it the one the next switch hides.
    EXPECT_EQ(m_Menu->m_PreviousPage, ePage::PAGE_HUB);

    // INGAME -> RESTART: the HUB page, shown before the current one, fades out.
    m_Menu->SwitchPage(ePage::PAGE_RESTART);
    EXPECT_TRUE(restart->m_bVisible);
    EXPECT_FALSE(hub->m_bVisible);
    EXPECT_TRUE(inGame->m_bVisible);
    EXPECT_FALSE(topBar.IsActive()) << "only HUB brings the top bar back";

    // Back to HUB: the bar returns.
    m_Menu->SwitchPage(ePage::PAGE_HUB);
    EXPECT_TRUE(topBar.IsActive());
    EXPECT_TRUE(hub->m_bVisible);
    // INGAME was the page before RESTART, so the third switch is the one that hides it.
    EXPECT_FALSE(inGame->m_bVisible);
}

TEST_F(EasyMenuTest, SwitchingToTheCurrentPageOrOneWithoutAnEntryChangesNothing)
{
    cUITransition* hub = Page(ePage::PAGE_HUB, true);
    m_Menu->SwitchPage(ePage::PAGE_HUB);
    // Had the call counted as a switch, HUB would now be its own previous page and the next switch
    // would hide it.
    EXPECT_EQ(m_Menu->m_PreviousPage, ePage::PAGE_NONE);
    EXPECT_TRUE(hub->m_bVisible);

    m_Menu->SwitchPage(ePage::PAGE_SETTINGS); // no entry
    // Neither page field moves when the entry is missing, so a later switch still knows which page
    // to hide.
    EXPECT_EQ(m_Menu->m_CurrentPage, ePage::PAGE_HUB);
    EXPECT_EQ(m_Menu->m_PreviousPage, ePage::PAGE_NONE);
    EXPECT_TRUE(AllErrors().empty()) << AllErrors();
}

TEST_F(EasyMenuTest, TheEndOfADeathOpensTheRestartPageOnce)
{
    Page(ePage::PAGE_HUB, true);
    Page(ePage::PAGE_INGAME);
    cUITransition* restart = Page(ePage::PAGE_RESTART);
    m_Menu->SwitchPage(ePage::PAGE_INGAME);
    // Dead with runner mode off is the state a run is in once the death's timer has ended; dead
    // alone is not enough while the death still plays.
    m_Game->m_bRunnerDead = true;
    m_Game->m_bRunnerMode = false;
    m_Menu->Update();
    EXPECT_EQ(m_Menu->m_CurrentPage, ePage::PAGE_RESTART);
    EXPECT_TRUE(restart->m_bVisible);
    m_Menu->Update();
    // Both flags still stand at the second Update. INGAME as the previous page shows that RESTART
    // was not entered a second time, which would have put RESTART there.
    EXPECT_EQ(m_Menu->m_PreviousPage, ePage::PAGE_INGAME);
}

// --- buttons ---

TEST_F(EasyMenuTest, AButtonRegistersResetAndSlidesByItsFadeType)
{
    struct Case
    {
        cIngameButton::eFadeType fade;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {cIngameButton::FADE_SLIDE_LEFT, "FadeIn_Slide_Left", "FadeOut_Slide_Left"},
        {cIngameButton::FADE_SLIDE_RIGHT, "FadeIn_Slide_Right", "FadeOut_Slide_Right"},
    };
    // The kind changes with the case, because the first button stays registered and a second one
    // of its kind would be refused.
    eButton type = eButton::INGAME_PAUSE;
    for (const Case& c : cases)
    {
        cIngameButton* button = Button(type, c.fade);
        Step(); // Start: registered and reset
        EXPECT_EQ(m_Menu->GetButton(type), button);
        // Registering also resets the button, so one that the scene left enabled is dark until it
        // is shown.
        EXPECT_FALSE(button->m_Canvas->get_enabled()) << AllErrors();
        EXPECT_FALSE(button->m_Raycaster->get_enabled());

        m_Menu->ShowButton(type, 7);
        EXPECT_TRUE(button->m_Canvas->get_enabled());
        EXPECT_TRUE(button->m_Raycaster->get_enabled());
        EXPECT_TRUE(button->m_bVisible);
        EXPECT_EQ(Playing(button), c.in);
        EXPECT_EQ(Label(button), "7");

        m_Menu->HideButton(type);
        EXPECT_FALSE(button->m_bVisible);
        EXPECT_EQ(Playing(button), c.out);
        EXPECT_TRUE(button->m_Canvas->get_enabled()) << "the clip slides it away; the canvas stays";
        EXPECT_EQ(Label(button), "7") << "a hide without a number keeps the label";

        // A second hide plays nothing.
        button->m_Animation->Stop();
        // The first hide's clip was stopped just before, otherwise it would still be playing and
        // look like the work of this call.
        m_Menu->HideButton(type);
        EXPECT_EQ(Playing(button), "");

        // A reset cuts the canvas and raycaster at once, without a slide, unlike a hide.
        m_Menu->ResetGame();
        EXPECT_FALSE(button->m_Canvas->get_enabled());
        EXPECT_FALSE(button->m_Raycaster->get_enabled());
        type = eButton::INGAME_SLOMO;
    }
    EXPECT_TRUE(AllErrors().empty()) << AllErrors();
}

TEST_F(EasyMenuTest, ASecondButtonOrBarOfAKindFailsAndTheFirstStays)
{
    cIngameButton* first = Button(eButton::INGAME_SLOMO);
    cIngameProgressBar* firstBar = Bar(eProgressBar::MAGNET);
    Step();
    cIngameButton* second = Button(eButton::INGAME_SLOMO);
    // A successful registration would reset the button and disable its canvas. Enabled beforehand,
    // the canvas tells whether the refused button got that far.
    second->m_Canvas->set_enabled(true);
    cIngameProgressBar* secondBar = Bar(eProgressBar::MAGNET);
    secondBar->m_Canvas->set_enabled(true);
    Step();
    EXPECT_EQ(m_Menu->GetButton(eButton::INGAME_SLOMO), first);
    EXPECT_EQ(m_Menu->GetBar(eProgressBar::MAGNET), firstBar);
    EXPECT_TRUE(second->m_Canvas->get_enabled()) << "the refused button is left as the scene made it";
    EXPECT_TRUE(secondBar->m_Canvas->get_enabled());
    int duplicates = 0;
    // The refusal may be logged as an error or as an exception, so both kinds are gathered before
    // counting.
    std::vector<std::string> failures = Errors();
    for (const std::string& exception : RecordingScripts::LogCapture::Messages(kLogTypeException))
        failures.push_back(exception);
    for (const std::string& error : failures)
        if (error.find("An element with the same key already exists in the dictionary.") != std::string::npos)
            ++duplicates;
    // One refusal for the button and one for the bar: the two kinds are kept in separate
    // dictionaries and both have to refuse.
    EXPECT_EQ(duplicates, 2) << AllErrors();
}

TEST_F(EasyMenuTest, CallsForAKindWithNothingRegisteredDoNothing)
{
    // No button or bar of these kinds is made in this test, so each call meets a lookup that finds
    // nothing. ResetGame has to cope with the same gap.
    m_Menu->ShowButton(eButton::SHOP, 3);
    m_Menu->HideButton(eButton::SHOP);
    m_Menu->UpdatedText_Value(eButton::SHOP, 1);
    m_Menu->ShowBar(eProgressBar::CLOAK);
    m_Menu->UpdateBar(eProgressBar::CLOAK, 0.5f);
    m_Menu->HideBar(eProgressBar::CLOAK);
    m_Menu->ResetGame();
    EXPECT_TRUE(AllErrors().empty()) << AllErrors();
}

// --- bars ---

TEST_F(EasyMenuTest, ABarFillsClampedToWholeAndEmpty)
{
    cIngameProgressBar* bar = Bar(eProgressBar::JETPACK);
    Step();

    EXPECT_FALSE(bar->m_Canvas->get_enabled()) << "registered bars start disabled";
    m_Menu->ShowBar(eProgressBar::JETPACK);
    EXPECT_TRUE(bar->m_Canvas->get_enabled());
    EXPECT_FLOAT_EQ(bar->m_Slider->get_fillAmount(), 1.0f);
    // Values outside 0 to 1 are cut to the nearer end: 1.7 fills 1 and -0.2 fills 0, while 0.4 and
    // the two ends pass unchanged.
    const std::pair<float, float> fills[] = {{0.4f, 0.4f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (auto [value, fill] : fills)
    {
        m_Menu->UpdateBar(eProgressBar::JETPACK, value);
        EXPECT_FLOAT_EQ(bar->m_Slider->get_fillAmount(), fill) << value;
    }
}

TEST_F(EasyMenuTest, AHiddenBarSlidesByItsKindAndTheTimedKindsDisableTheirCanvasASecondLater)
{
    using P = cIngameProgressBar;
    struct Case
    {
        P::eFadeType in;
        P::eFadeType out;
        const char* inClip;
        const char* outClip;
        bool disabledLater;
    };
    // The delayed right slide has no clip for going out. The last case puts each type in the
    // other's place: a fade-out type does nothing when showing, nor a fade-in type when hiding,
    // and the canvas stays on.
    const Case cases[] = {
        {P::IN_SLIDE_UP, P::OUT_SLIDE_DOWN, "FadeIn_Slide_Up", "FadeOut_Slide_Down", true},
        {P::SLIDE_LEFT, P::SLIDE_LEFT, "FadeIn_Slide_Left", "FadeOut_Slide_Left", true},
        {P::SLIDE_RIGHT, P::SLIDE_RIGHT, "FadeIn_Slide_Right", "FadeOut_Slide_Right", false},
        {P::SLIDE_RIGHT_DELAYED, P::SLIDE_RIGHT_DELAYED, "FadeIn_Slide_Right_Delayed", "", false},
        {P::OUT_SLIDE_DOWN, P::IN_SLIDE_UP, "", "", false},
    };
    int kind = 0;
    for (const Case& c : cases)
    {
        // Each case takes the next kind, since the earlier bars remain registered. The count has
        // already moved on when it is printed, so a failure in the first case reads 1.
        const eProgressBar type = static_cast<eProgressBar>(kind++);
        P* bar = Bar(type, c.in, c.out);
        Step();
        m_Menu->ShowBar(type);
        EXPECT_EQ(Playing(bar), c.inClip) << kind;
        // Stopped so that a fade in still running is not taken for the fade out, above all in the
        // cases that expect no clip.
        bar->m_Animation->Stop();
        m_Menu->HideBar(type);
        EXPECT_FALSE(bar->m_bVisible);
        EXPECT_EQ(Playing(bar), c.outClip) << kind;
        // The two checks lie either side of the one second delay: 54 frames are 0.9 s, and 12 more
        // make 66 frames or 1.1 s.
        Step(54); // 0.9 s
        EXPECT_TRUE(bar->m_Canvas->get_enabled()) << kind;
        Step(12); // 1.1 s
        EXPECT_EQ(bar->m_Canvas->get_enabled(), !c.disabledLater) << kind;
    }
}

TEST_F(EasyMenuTest, ABarShownAgainBeforeItsCanvasGoesKeepsIt)
{
    cIngameProgressBar* bar = Bar(eProgressBar::MAGNET);
    Step();
    m_Menu->ShowBar(eProgressBar::MAGNET);
    m_Menu->HideBar(eProgressBar::MAGNET);
    // Half of the second has passed when the bar is shown again. The 90 frames after that reach 2
    // s from the hide, well past the moment its canvas would have been switched off.
    Step(30);
    m_Menu->ShowBar(eProgressBar::MAGNET);
    Step(90);
    EXPECT_TRUE(bar->m_Canvas->get_enabled());
    EXPECT_TRUE(bar->m_bVisible);
    // A second hide of a hidden bar restarts nothing.
    m_Menu->HideBar(eProgressBar::MAGNET);
    Step(30);
    m_Menu->HideBar(eProgressBar::MAGNET);
    // 66 frames after the first hide but only 36, or 0.6 s, after the second. The canvas is
    // already off, so the delay ran from the first hide.
    Step(36);
    EXPECT_FALSE(bar->m_Canvas->get_enabled());
}

// --- the boost offer at a run's start ---

class EasyMenuOfferTest : public EasyMenuTest
{
protected:
    void SetUp() override
    {
        EasyMenuTest::SetUp();
        m_AirDrop = Button(eButton::INGAME_AIRDROP);
        m_Multiplier = Button(eButton::INGAME_PLUS_5_MULTIPLIER);
        m_BuyDrone = Button(eButton::INGAME_BUY_DRONE);
        m_UseDrone = Button(eButton::INGAME_USE_DRONE);
        // One frame registers the four buttons; before it the menu would find none of them to
        // offer.
        Step();
    }
    // Gives exactly one purchase's worth of the item's own currency, on top of whatever balance is
    // there.
    void Afford(const char* itemId)
    {
        KestroKit::PurchaseWithVirtualItem* price = Price(itemId);
        KestroKit::StoreInventory::GiveItem(Managed::StringToUTF8(price->TargetItemId), price->Amount);
    }
    cIngameButton* m_AirDrop = nullptr;
    cIngameButton* m_Multiplier = nullptr;
    cIngameButton* m_BuyDrone = nullptr;
    cIngameButton* m_UseDrone = nullptr;
};

TEST_F(EasyMenuOfferTest, TheOfferShowsOwnedOrAffordableBoostsWithTheirCounts)
{
    struct Case
    {
        const char* what;
        int32_t owned;
        bool afford;
        bool shown;
        const char* label;
    };
    const Case cases[] = {
        {"none owned, no currency", 0, false, false, ""},
        {"three owned", 3, false, true, "3"},
        {"none owned, affordable", 0, true, true, "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The button and its registration are shared by the cases, so what the former case showed
        // is put away first.
        m_Menu->ResetGame();
        // With the label emptied, the case that shows nothing can tell that no count was written
        // either.
        m_AirDrop->m_Text->set_text(Managed::StringNew(""));
        // The boost and then its currency are brought down to zero by taking the whole balance, so
        // each case starts from what it gives itself.
        KestroKit::StoreInventory::TakeItem("Boost_AirDrop", KestroKit::StoreInventory::GetItemBalance("Boost_AirDrop"));
        const Managed::StringObject* currency = Price("Boost_AirDrop")->TargetItemId;
        const std::string currencyId = Managed::StringToUTF8(currency);
        KestroKit::StoreInventory::TakeItem(currencyId, KestroKit::StoreInventory::GetItemBalance(currencyId));
        if (c.owned > 0)
            KestroKit::StoreInventory::GiveItem("Boost_AirDrop", c.owned);
        if (c.afford)
            Afford("Boost_AirDrop");
        Step();
        m_Menu->StartRun();
        ASSERT_EQ(m_Menu->m_StartRunOrder, eStartRun::START_RUN);
        // A result of -1 would mean the offer never got to its idle order, and the checks below
        // would read a button not yet decided on.
        ASSERT_GE(StepUntilOrder(eStartRun::IDLE_BUTTONS), 0);
        // The label is the number owned, not the price: a boost that can only be bought is shown
        // with "0".
        EXPECT_EQ(m_AirDrop->m_bVisible, c.shown);
        EXPECT_EQ(m_AirDrop->m_Canvas->get_enabled(), c.shown);
        EXPECT_EQ(Label(m_AirDrop), c.label);
    }
}

TEST_F(EasyMenuOfferTest, TheOfferWaitsForRunnerModeThenHidesAfterItsTimeAndShowsTheDronesOfTheRun)
{
    Afford("Standard_Drone");
    m_Game->m_DroneUsesLeftForRun = 2;
    Step();
    m_Menu->StartRun();
    // 0.1 s before the buttons come (on the seventh frame of 1/60 s).
    EXPECT_EQ(StepUntilOrder(eStartRun::SHOW_BUTTONS), 7);
    Step();
    EXPECT_EQ(m_Menu->m_StartRunOrder, eStartRun::IDLE_BUTTONS);
    EXPECT_TRUE(m_BuyDrone->m_bVisible);
    EXPECT_EQ(Label(m_BuyDrone), "2") << "labelled with the drones the run already has";
    EXPECT_FLOAT_EQ(m_Menu->m_fButtonsTimer, cTweakables::m_fAirDropButtonTime);

    // The intro run is still going: the timer waits.
    m_Game->m_bRunnerMode = false;
    for (int i = 0; i < 30; ++i)
    {
        // ProcessRunStart is called without a Step, so the rest of the world's frame does not run;
        // 30 calls stand for half a second of waiting.
        m_Game->m_bRunnerMode = false;
        m_Menu->ProcessRunStart();
    }
    EXPECT_FLOAT_EQ(m_Menu->m_fButtonsTimer, cTweakables::m_fAirDropButtonTime);

    // A pause freezes it too.
    m_Game->m_bRunnerMode = true;
    m_Game->m_bGamePaused = true;
    for (int i = 0; i < 30; ++i)
        m_Menu->ProcessRunStart();
    EXPECT_FLOAT_EQ(m_Menu->m_fButtonsTimer, cTweakables::m_fAirDropButtonTime);
    m_Game->m_bGamePaused = false;

    int frames = 0;
    // The bound of 1000 calls turns an offer that never ends into failed checks instead of a test
    // that hangs.
    while (m_Menu->m_StartRunOrder != eStartRun::DONE && frames < 1000)
    {
        m_Game->m_bRunnerMode = true;
        m_Menu->ProcessRunStart();
        ++frames;
    }
    EXPECT_FALSE(m_BuyDrone->m_bVisible);
    // The left slide is the default fade given by Button.
    EXPECT_EQ(Playing(m_BuyDrone), "FadeOut_Slide_Left");
    // The run has two drone uses left, so the use button takes the buy button's place with that
    // count.
    EXPECT_TRUE(m_UseDrone->m_bVisible);
    EXPECT_EQ(Label(m_UseDrone), "2");
}

TEST_F(EasyMenuOfferTest, OfferedButtonsHideOnceRunnerModeBeginsAfterAnAirDropStart)
{
    KestroKit::StoreInventory::GiveItem("Boost_AirDrop", 1);
    KestroKit::StoreInventory::GiveItem("5X_Multiplier", 2);
    Step();
    m_Menu->StartRun();
    ASSERT_GE(StepUntilOrder(eStartRun::IDLE_BUTTONS), 0);
    EXPECT_TRUE(m_AirDrop->m_bVisible);
    EXPECT_TRUE(m_Multiplier->m_bVisible);
    EXPECT_EQ(Label(m_Multiplier), "2");

    // Set once the offer is already up, because a flag set before StartRun would skip the offer
    // altogether.
    m_Game->m_bStartInAirDrop = true;
    m_Game->m_bRunnerMode = false;
    m_Menu->ProcessRunStart();
    EXPECT_TRUE(m_AirDrop->m_bVisible) << "not before runner mode";
    m_Game->m_bRunnerMode = true;
    // Two calls leave room for going from IDLE_BUTTONS through HIDE_BUTTONS to DONE. The button
    // time is not waited for.
    m_Menu->ProcessRunStart();
    m_Menu->ProcessRunStart();
    EXPECT_EQ(m_Menu->m_StartRunOrder, eStartRun::DONE);
    EXPECT_FALSE(m_AirDrop->m_bVisible);
    EXPECT_FALSE(m_Multiplier->m_bVisible);
}

TEST_F(EasyMenuOfferTest, AnAirDropOrTutorialStartSkipsTheOffer)
{
    struct Case
    {
        bool airDrop;
        bool tutorial;
    };
    // Either flag alone is enough to skip, so the cases set one at a time.
    for (const Case& c : {Case{true, false}, Case{false, true}})
    {
        m_Game->m_bStartInAirDrop = c.airDrop;
        m_Game->m_TutorialManager = nullptr;
        cTutorialManager* tutorial = AddScript<cTutorialManager>(Native("Tutorial", true));
        tutorial->m_bTutorialEnabled = c.tutorial;
        m_Game->m_TutorialManager = tutorial;
        m_Menu->StartRun();
        // The order goes straight to hiding, so no boost is shown even for a frame.
        EXPECT_EQ(m_Menu->m_StartRunOrder, eStartRun::HIDE_BUTTONS) << c.airDrop;
    }
}

// --- handlers ---

TEST_F(EasyMenuTest, TheStoresPlayStartsTheRunOnlyOnceTheChosenCharacterIsLoaded)
{
    // Any value other than the loaded character would do; adding one gives a selection that
    // differs.
    m_Controller->m_CharacterSelected = static_cast<eRunner>(static_cast<int32_t>(m_Controller->m_Character) + 1);
    m_Menu->StoreButtonPlayPressed();
    // This Update only uses up the delay flag. The wait for the character starts to be tested with
    // the next one.
    m_Menu->Update(); // the frame of delay
    EXPECT_TRUE(m_Menu->m_StartWhenCharacterReady);
    EXPECT_FALSE(m_Menu->m_OneUpdateLoopBool);
    m_Menu->Update(); // another character still loaded
    EXPECT_TRUE(m_Menu->m_StartWhenCharacterReady);
    EXPECT_FALSE(Logged("cEasyMenu.ShowInGame"));

    m_Controller->m_Character = m_Controller->m_CharacterSelected;
    m_Menu->Update();
    // The waiting flag drops together with the start, so later Updates do not start the run again.
    EXPECT_FALSE(m_Menu->m_StartWhenCharacterReady);
    EXPECT_TRUE(Logged("cEasyMenu.ShowInGame"));
}

// --- the frame counter ---

TEST_F(EasyMenuTest, TheFrameCounterNeedsATextAndKeepsItEmpty)
{
    ::GameObject& bare = *CreateGameObject("FPS bare", 1, 0, "RectTransform", nullptr);
    m_RunObjects.push_back(bare.GetInstanceID());
    cHUDFPS* without = AddScript<cHUDFPS>(bare);
    ::GameObject& withText = *CreateGameObject("FPS", 0, 0, "RectTransform", nullptr);
    m_RunObjects.push_back(withText.GetInstanceID());
    TMPro::TextMeshProUGUI* text = AddScript<TMPro::TextMeshProUGUI>(withText);
    text->set_text(Managed::StringNew("60"));
    cHUDFPS* counter = AddScript<cHUDFPS>(withText);
    counter->updateInterval = 0.25f;
    // Start is called by hand because the object with the text is inactive and would not get one
    // from a frame.
    without->Start();
    counter->Start();
    EXPECT_FALSE(without->get_enabled());
    const std::vector<std::string> logs = RecordingScripts::LogCapture::Messages(kLogTypeLog);
    EXPECT_NE(std::find(logs.begin(), logs.end(), "UtilityFramesPerSecond needs a TextMeshPro component!"), logs.end());
    EXPECT_TRUE(counter->get_enabled());
    // The text held "60" before, so an empty string shows that Start cleared it.
    EXPECT_EQ(Managed::StringToUTF8(text->get_text()), "");
    // The countdown begins at a full interval, here the 0.25 s set above.
    EXPECT_FLOAT_EQ(counter->timeleft, 0.25f);
}
} // namespace
