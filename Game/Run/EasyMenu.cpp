/*
 * Keeps the current menu page, runs the offer of in-run buttons at the start of a run, and carries
 * out the presses of the menu's play, restart, continue, resume, quit and air drop buttons.
 * Buttons and bars register themselves from Start into slots indexed by their kind; later calls
 * name a kind, and a kind with an empty slot is ignored. Update drives what takes time: the switch
 * to the restart page on death, the button offer through ProcessRunStart, and a start requested
 * from the store. Page changes have two halves that the handlers must keep in step: SwitchPage for
 * the menu's own pages and cUIManager for the named UI pages. The press handlers mostly set state
 * on the game manager and then show pages, so the order of their calls matters.
 */
#include "Game/Run/EasyMenu.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPageGroup.h"
#include "Game/UI/UITextAndEffects.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Time.h"

#include <algorithm>
#include <cstdio>
#include <string>

using OrvexEngine::Ref;

namespace
{
// The names the menu passes on, made once and kept for the process (no allocation per frame).
struct sEasyMenuTexts
{
    // The fields are filled by position from the list in EasyMenuTexts, so a field added, removed
    // or moved here needs the same change there. All have one type, so a mix-up would compile and
    // show up only as a wrong page or clip.
    Managed::StringObject* hub;
    Managed::StringObject* inGame;
    Managed::StringObject* gameOver;
    Managed::StringObject* pausePage;
    Managed::StringObject* storePages;
    Managed::StringObject* uiLayer;
    Managed::StringObject* mainLevel;
    Managed::StringObject* airDrop;
    Managed::StringObject* multiplier;
    Managed::StringObject* valueFormat;
    Managed::StringObject* empty;
    // Slide clips.
    Managed::StringObject* inLeft;
    Managed::StringObject* inRight;
    Managed::StringObject* outLeft;
    Managed::StringObject* outRight;
    Managed::StringObject* inUp;
    Managed::StringObject* inRightDelayed;
    Managed::StringObject* outDown;
};

// Makes a managed string and takes a handle on it, because the garbage collector does not see the
// native static that holds the pointer. The handle itself is dropped, so the string can't be
// released later: use this for a fixed set of texts, not for text made per call.
Managed::StringObject* EasyMenuKeptString(const char* text)
{
    Managed::StringObject* kept = Managed::StringNew(text);
    Managed::GCHandleNew(kept);
    return kept;
}

const sEasyMenuTexts& EasyMenuTexts()
{
    // Built on the first call rather than at program load, since making managed strings needs a
    // running managed runtime. The order must follow the fields of sEasyMenuTexts.
    static const sEasyMenuTexts s_Texts{
        EasyMenuKeptString("HUB"),
        EasyMenuKeptString("InGame"),
        EasyMenuKeptString("GameOver"),
        EasyMenuKeptString("pause_ui_page"),
        EasyMenuKeptString("StorePages"),
        EasyMenuKeptString("3D UI"),
        EasyMenuKeptString("mainLevel"),
        EasyMenuKeptString("Boost_AirDrop"),
        EasyMenuKeptString("5X_Multiplier"),
        EasyMenuKeptString("{0}"),
        EasyMenuKeptString(""),
        EasyMenuKeptString("FadeIn_Slide_Left"),
        EasyMenuKeptString("FadeIn_Slide_Right"),
        EasyMenuKeptString("FadeOut_Slide_Left"),
        EasyMenuKeptString("FadeOut_Slide_Right"),
        EasyMenuKeptString("FadeIn_Slide_Up"),
        EasyMenuKeptString("FadeIn_Slide_Right_Delayed"),
        EasyMenuKeptString("FadeOut_Slide_Down"),
    };
    return s_Texts;
}

// Turns a null pointer into the managed null reference error and otherwise hands the pointer back,
// so a caller can use the result in the same expression. Use it where the object is required;
// where it may be missing, the code here tests the pointer itself.
template <typename T> T* EasyMenuNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

// The run's tests read the menu's calls; the text is only built while the log is on.
void EasyMenuLogKind(const char* name, int32_t kind, std::optional<int32_t> value = std::nullopt)
{
    if (!RunCallLogEnabled())
        return;
    // ShowButton with kind 2 and value 5 gives "cEasyMenu.ShowButton 2 5"; without a value the
    // text ends after the kind. A value of 0 is still written, as the test is on the optional and
    // not on the number.
    std::string call = std::string("cEasyMenu.") + name + " " + std::to_string(kind);
    if (value)
        call += " " + std::to_string(*value);
    RunCallLogAdd(std::move(call));
}

// Raised by both register methods when a slot is already taken, as adding a key twice to a managed
// dictionary would do.
void EasyMenuRaiseDuplicateKey()
{
    Managed::RaiseFromName("System", "ArgumentException", "An element with the same key already exists in the dictionary.");
}

// Both ends of the world's audio calls go through the game manager's audio manager.
cAudioManager* EasyMenuAudio(cGameManager& game)
{
    return EasyMenuNeed(game.m_AudioManager);
}

// Clears the tutorial flags a run ended by the player leaves behind.
void EasyMenuClearTutorialFlags(cGameManager& game)
{
    // The tutorial manager must exist here, whereas StartRun tests for it first. StartRun reads
    // m_bTutorialEnabled, so a handler that starts a new run has to call this before StartRun, or
    // the run would skip the button offer.
    cTutorialManager& tutorial = *game.m_TutorialManager;
    tutorial.m_bTutorialEnabled = false;
    game.m_bShowTutorialOnGameStart = false;
    tutorial.m_bTutorialSectionPlacement = false;
}

// Forgets a touch or mouse press still marked as open. The continue, resume and quit handlers call
// it before they hand control back to the game.
void EasyMenuCloseGestures(cGameManager& game)
{
    cInputManager& input = *game.m_InputManager;
    input.m_bTouchBegun = false;
    input.m_bMousePressed = false;
}

// The offer's affordability test on the catalogue item taken as a good; an item that is not a good
// cannot be bought here.
bool EasyMenuCanAfford(Quillon::cQuilStoreManager& store, const char* itemId)
{
    KestroKit::VirtualItem* item = KestroKit::StoreInfo::GetItemByItemId(itemId);
    // This test has to come before the static_cast below, which checks nothing at run time.
    if (!Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::VirtualGood>()))
        return false;
    return store.CanAffordItem(static_cast<KestroKit::VirtualGood*>(item));
}
} // namespace

void RegisterManagedClass(eButton*)
{
    Managed::ClassBuilder<eButton>(kGameAssemblyFileName, "", "eButton").Done();
}

void RegisterManagedClass(eProgressBar*)
{
    Managed::ClassBuilder<eProgressBar>(kGameAssemblyFileName, "", "eProgressBar").Done();
}

void RegisterManagedClass(ePage*)
{
    Managed::ClassBuilder<ePage>(kGameAssemblyFileName, "", "ePage").Done();
}

void RegisterManagedClass(eStartRun*)
{
    Managed::ClassBuilder<eStartRun>(kGameAssemblyFileName, "", "eStartRun").Done();
}

// cEasyMenuPage

void cEasyMenuPage::RegisterManagedClass()
{
    using namespace Managed;
    // The result is not used: the call asks for the enum's class before a field of that type is
    // added. The other RegisterManagedClass methods do the same for their enums.
    ClassOf<ePage>();
    ClassBuilder<cEasyMenuPage>(kGameAssemblyFileName, "", "cEasyMenuPage", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_PageType", &cEasyMenuPage::m_PageType)
        .Field("m_PageObject", &cEasyMenuPage::m_PageObject)
        .Done();
}

// cIngameButton

void RegisterManagedClass(cIngameButton::eFadeType*)
{
    Managed::ClassBuilder<cIngameButton::eFadeType>(kGameAssemblyFileName, "", "cIngameButton/eFadeType", nullptr,
                                                    Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

// The menu must already have set its instance in Awake, otherwise this raises. Registering also
// hides the button, so it stays out of sight until ShowButton is called for its kind.
void cIngameButton::Start()
{
    EasyMenuNeed(cEasyMenu::GetInstance())->RegisterButton(this);
}

// Hides at once, with no clip and whatever m_bVisible says. The raycaster is optional on a button;
// the canvas is not.
void cIngameButton::ResetButton()
{
    m_Canvas->set_enabled(false);
    if (m_Raycaster)
        m_Raycaster->set_enabled(false);
    m_bVisible = false;
}

// There is no test for a button already shown, so a second call plays the slide-in again. The
// canvas goes on before the clip starts; a fade type other than left or right simply appears.
void cIngameButton::ShowButton()
{
    if (m_Raycaster)
        m_Raycaster->set_enabled(true);
    m_Canvas->set_enabled(true);
    m_bVisible = true;
    const sEasyMenuTexts& texts = EasyMenuTexts();
    if (m_FadeType == FADE_SLIDE_LEFT)
        m_Animation->Play(texts.inLeft);
    else if (m_FadeType == FADE_SLIDE_RIGHT)
        m_Animation->Play(texts.inRight);
}

void cIngameButton::HideButton()
{
    // Keeps the slide-out clip from playing on a button that was never shown or is already
    // leaving. ProcessRunStart relies on this when it hides all three offer buttons without
    // knowing which were shown.
    if (!m_bVisible)
        return;
    m_bVisible = false;
    // The canvas is left on so that the clip can be seen; ResetButton is what turns it off.
    const sEasyMenuTexts& texts = EasyMenuTexts();
    if (m_FadeType == FADE_SLIDE_LEFT)
        m_Animation->Play(texts.outLeft);
    else if (m_FadeType == FADE_SLIDE_RIGHT)
        m_Animation->Play(texts.outRight);
}

void cIngameButton::UpdateText_Value(int32_t value)
{
    // The label is optional. The number is passed as an argument to the kept "{0}" format, so 3
    // shows as "3" without a new managed string being made here.
    if (m_Text)
        m_Text->SetText(EasyMenuTexts().valueFormat, static_cast<double>(value));
}

void cIngameButton::RegisterManagedClass()
{
    using namespace Managed;
    using B = cIngameButton;
    ClassOf<B::eFadeType>();
    ClassOf<eButton>();
    ClassBuilder<B>(kGameAssemblyFileName, "", "cIngameButton", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_FadeType", &B::m_FadeType)
        .Field("m_Text", &B::m_Text)
        .Field("m_Canvas", &B::m_Canvas)
        .Field("m_Animation", &B::m_Animation)
        .Field("m_Raycaster", &B::m_Raycaster)
        .Field("m_Type", &B::m_Type)
        .Field("m_bVisible", &B::m_bVisible)
        .Method<&B::Start>("Start", kMethodPrivate)
        .Method<&B::ResetButton>("ResetButton")
        .Method<&B::ShowButton>("ShowButton")
        .Method<&B::HideButton>("HideButton")
        .Method<&B::UpdateText_Value>("UpdateText_Value")
        .Done();
}

// cIngameProgressBar

void RegisterManagedClass(cIngameProgressBar::eFadeType*)
{
    Managed::ClassBuilder<cIngameProgressBar::eFadeType>(kGameAssemblyFileName, "", "cIngameProgressBar/eFadeType", nullptr,
                                                         Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

// Works like the button's Start: the menu instance must exist, and registering turns the bar's
// canvas off.
void cIngameProgressBar::Start()
{
    EasyMenuNeed(cEasyMenu::GetInstance())->RegisterProgressBar(this);
}

// Turns off only the canvas, leaving m_bVisible and the timer alone. It runs on registration and
// again when the delay after a slide-out has passed.
void cIngameProgressBar::DisableBar()
{
    m_Canvas->set_enabled(false);
}

void cIngameProgressBar::ShowBar()
{
    // Also cancels a pending switch-off: Update does nothing while the bar is visible, so a bar
    // shown again during its slide-out is not disabled halfway through its new run.
    m_bVisible = true;
    m_Canvas->set_enabled(true);
    const sEasyMenuTexts& texts = EasyMenuTexts();
    switch (m_FadeInType)
    {
    case IN_SLIDE_UP: m_Animation->Play(texts.inUp); break;
    case SLIDE_LEFT: m_Animation->Play(texts.inLeft); break;
    case SLIDE_RIGHT: m_Animation->Play(texts.inRight); break;
    case SLIDE_RIGHT_DELAYED: m_Animation->Play(texts.inRightDelayed); break;
    // Names an exit only, so as a fade-in type it plays no clip and the bar just appears.
    case OUT_SLIDE_DOWN: break;
    }
    // A bar starts full each time it is shown; callers then lower it through UpdateBar.
    m_Slider->set_fillAmount(1.0f);
}

void cIngameProgressBar::HideBar()
{
    // A second hide must not replay the clip or restart the switch-off delay.
    if (!m_bVisible)
        return;
    m_bVisible = false;
    const sEasyMenuTexts& texts = EasyMenuTexts();
    switch (m_FadeOutType)
    {
    case SLIDE_RIGHT: m_Animation->Play(texts.outRight); break;
    // Sliding out left or down also starts m_fTimer. The canvas has to stay on while the clip
    // plays, so Update turns it off only after kDisableDelay.
    case SLIDE_LEFT:
        m_Animation->Play(texts.outLeft);
        m_fTimer = kDisableDelay;
        break;
    case OUT_SLIDE_DOWN:
        m_Animation->Play(texts.outDown);
        m_fTimer = kDisableDelay;
        break;
    case IN_SLIDE_UP:
    case SLIDE_RIGHT_DELAYED: break;
    }
}

void cIngameProgressBar::Update()
{
    // Counts only for a hidden bar with time left. With 0.01 s left and a frame of 0.02 s the
    // timer becomes -0.01, the canvas goes off, and later frames return here, so the bar is
    // disabled once per hide.
    if (m_bVisible || m_fTimer <= 0.0f)
        return;
    m_fTimer -= OrvexEngine::Time::get_deltaTime();
    if (m_fTimer < 0.0f)
        DisableBar();
}

void cIngameProgressBar::UpdateBar(float progress)
{
    // Brings the fill into the range 0 to 1: 1.2 becomes 1 and -0.1 becomes 0. The menu's own
    // UpdateBar stores and logs the value before this clamp.
    m_Slider->set_fillAmount(std::clamp(progress, 0.0f, 1.0f));
}

void cIngameProgressBar::RegisterManagedClass()
{
    using namespace Managed;
    using P = cIngameProgressBar;
    ClassOf<P::eFadeType>();
    ClassOf<eProgressBar>();
    ClassBuilder<P>(kGameAssemblyFileName, "", "cIngameProgressBar", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_FadeOutType", &P::m_FadeOutType)
        .Field("m_FadeInType", &P::m_FadeInType)
        .Field("m_Canvas", &P::m_Canvas)
        .Field("m_Animation", &P::m_Animation)
        .Field("m_Type", &P::m_Type)
        .Field("m_bVisible", &P::m_bVisible)
        .Field("m_Slider", &P::m_Slider)
        .Field("m_fTimer", &P::m_fTimer)
        .Method<&P::Start>("Start", kMethodPrivate)
        .Method<&P::Update>("Update", kMethodPrivate)
        .Method<&P::DisableBar>("DisableBar")
        .Method<&P::ShowBar>("ShowBar")
        .Method<&P::HideBar>("HideBar")
        .Method<&P::UpdateBar>("UpdateBar")
        .Done();
}

// cHUDFPS

void cHUDFPS::Start()
{
    // The text component must sit on the same game object. Without it the script logs the problem
    // and switches itself off instead of failing on the text calls below.
    m_Text = GetComponent<TMPro::TextMeshProUGUI>();
    if (!m_Text)
    {
        OrvexEngine::Debug::Log(Managed::StringNew("UtilityFramesPerSecond needs a TextMeshPro component!"));
        set_enabled(false);
        return;
    }
    timeleft = updateInterval;
    m_Text->set_text(EasyMenuTexts().empty);
}

void cHUDFPS::RegisterManagedClass()
{
    using namespace Managed;
    using F = cHUDFPS;
    ClassBuilder<F>(kGameAssemblyFileName, "", "cHUDFPS", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("updateInterval", &F::updateInterval)
        .Field("accum", &F::accum, kFieldPrivate)
        .Field("frames", &F::frames, kFieldPrivate)
        .Field("timeleft", &F::timeleft, kFieldPrivate)
        .Field("m_Text", &F::m_Text, kFieldPrivate)
        .Method<&F::Start>("Start", kMethodPrivate)
        .Done();
}

// cEasyMenu

cEasyMenu::cEasyMenu()
    : m_EasyMenuPages(static_cast<Managed::List<cEasyMenuPage*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cEasyMenuPage*>>(), 0)))
{
}

// The first menu to wake becomes the instance and survives scene loads. A later copy, such as one
// from a scene loaded again, destroys its own game object, so registered buttons and page state
// stay with the first.
void cEasyMenu::Awake()
{
    if (GetInstance() == nullptr)
    {
        m_Instance = this;
        DontDestroyOnLoad(get_gameObject());
    }
    else if (GetInstance() != this)
        DestroyImmediate(get_gameObject());
}

void cEasyMenu::Update()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        return;
    // The page test makes this run once per death, because SwitchPage moves m_CurrentPage away
    // from PAGE_INGAME. That needs a PAGE_RESTART entry in m_EasyMenuPages: without one SwitchPage
    // changes nothing and this block would repeat every frame.
    if (game->m_bRunnerDead && !game->m_bRunnerMode && m_CurrentPage == ePage::PAGE_INGAME)
    {
        SwitchPage(ePage::PAGE_RESTART);
        EasyMenuNeed(cUIManager::GetInstance())->TryShowPage(EasyMenuTexts().gameOver, true);
        EasyMenuNeed(Quillon::cQuilStoreManager::GetInstance())->LevelUpPauseLevel(EasyMenuTexts().mainLevel);
    }
    if (m_StartRunOrder != eStartRun::DONE)
        ProcessRunStart();
    if (!m_StartWhenCharacterReady)
        return;
    // Lets one whole Update pass after StoreButtonPlayPressed, so the character test below is
    // first made on the second Update after the press.
    if (m_OneUpdateLoopBool)
    {
        m_OneUpdateLoopBool = false;
        return;
    }
    // Waits, frame after frame, until a runner object exists and the character in use is the
    // selected one. Starting earlier would begin the run with the wrong character or with none.
    cCharacterController& controller = *game->m_CharacterController;
    if (!controller.m_RunnerObject || controller.m_Character != controller.m_CharacterSelected)
        return;
    game->StartIntroRun();
    cUIManager* ui = EasyMenuNeed(cUIManager::GetInstance());
    // A store group that is not found is no error; there is then nothing to hide and the run still
    // starts.
    if (cUIPageGroup* store = ui->GetPageGroupByName(EasyMenuTexts().storePages))
        ui->HideGroup(store);
    ShowInGame();
    // Ends the request; left set, the run would be started again on the next Update.
    m_StartWhenCharacterReady = false;
}

// Searches the list in order, so the first of two entries with the same type wins. Null entries
// are skipped, and null is returned when there is no list or no match.
cEasyMenuPage* cEasyMenu::FindPage(ePage pageType) const
{
    if (m_EasyMenuPages == nullptr)
        return nullptr;
    for (int32_t i = 0; i < m_EasyMenuPages->m_Size; ++i)
    {
        // ListElementAddress gives the address of the slot, not the entry, hence the pointer to a
        // pointer.
        cEasyMenuPage* page = *static_cast<cEasyMenuPage**>(Managed::ListElementAddress(m_EasyMenuPages, i));
        if (page != nullptr && page->m_PageType == pageType)
            return page;
    }
    return nullptr;
}

void cEasyMenu::SwitchPage(ePage pageType)
{
    if (pageType == m_CurrentPage)
        return;
    // An unknown page leaves m_CurrentPage and m_PreviousPage as they were. A known page without a
    // page object still becomes the current one; only its fade is skipped.
    cEasyMenuPage* page = FindPage(pageType);
    if (page == nullptr)
        return;
    if (page->m_PageObject)
        page->m_PageObject->FadeObject(true);
    // The page faded out is the one shown before the current one, as the scenes expect.
    if (cEasyMenuPage* previous = FindPage(m_PreviousPage); previous != nullptr && previous->m_PageObject)
        previous->m_PageObject->FadeObject(false);
    // The old page is saved because the top bar test below needs it after m_CurrentPage has
    // changed. Example: with settings as previous and the hub as current, a switch to PAGE_INGAME
    // fades the in-game page in and settings out, then makes the hub the previous page and hides
    // the top bar.
    const ePage left = m_CurrentPage;
    m_PreviousPage = m_CurrentPage;
    m_CurrentPage = pageType;
    if (left == ePage::PAGE_HUB && pageType == ePage::PAGE_INGAME)
        HideTopBar();
    // Only the move from hub to in-game hides the top bar and only the hub brings it back; every
    // other switch leaves it as it is.
    if (pageType == ePage::PAGE_HUB)
        ShowTopBar();
}

void cEasyMenu::ShowInGame()
{
    RunCallLogAdd("cEasyMenu.ShowInGame");
    SwitchPage(ePage::PAGE_INGAME);
    // The UI manager is optional here: without it the menu's own page still changes, which is what
    // Update's death test looks at.
    if (cUIManager* ui = cUIManager::GetInstance())
    {
        ui->TryShowPage(EasyMenuTexts().inGame, true);
        ui->UICameraHideLayer(EasyMenuTexts().uiLayer);
    }
}

void cEasyMenu::ShowHUB()
{
    // Asked for before and apart from SwitchPage, which returns early when the hub is already the
    // current page. The UI page is therefore requested in either case, and the top bar comes back
    // through SwitchPage.
    EasyMenuNeed(cUIManager::GetInstance())->TryShowPage(EasyMenuTexts().hub, true);
    SwitchPage(ePage::PAGE_HUB);
}

void cEasyMenu::ShowCharacterSelect()
{
    SwitchPage(ePage::PAGE_CHANGE_CHARACTER);
}

void cEasyMenu::ShowSettings()
{
    SwitchPage(ePage::PAGE_SETTINGS);
}

void cEasyMenu::ShowTopBar()
{
    if (m_TopBar)
        m_TopBar->SetActive(true);
}

void cEasyMenu::HideTopBar()
{
    if (m_TopBar)
        m_TopBar->SetActive(false);
}

// Sets only the first step; ProcessRunStart does the work from Update. A normal run begins at
// START_RUN with the timer at zero. An air drop start or a tutorial goes straight to HIDE_BUTTONS,
// which skips the offer but still shows the use-drone button if uses are left.
void cEasyMenu::StartRun()
{
    cGameManager& game = *EasyMenuNeed(cGameManager::GetInstance());
    const bool tutorial = game.m_TutorialManager && game.m_TutorialManager->m_bTutorialEnabled;
    if (!game.m_bStartInAirDrop && !tutorial)
    {
        m_StartRunOrder = eStartRun::START_RUN;
        m_fButtonsTimer = 0.0f;
    }
    else
        m_StartRunOrder = eStartRun::HIDE_BUTTONS;
}

// Takes at most one step per call, so each state lasts at least one frame. m_fButtonsTimer serves
// two states: it counts up in START_RUN and down in IDLE_BUTTONS. A paused game holds both counts.
void cEasyMenu::ProcessRunStart()
{
    cGameManager& game = *EasyMenuNeed(cGameManager::GetInstance());
    if (game.m_bGamePaused)
        return;
    switch (m_StartRunOrder)
    {
    case eStartRun::START_RUN:
        m_fButtonsTimer += OrvexEngine::Time::get_deltaTime();
        if (m_fButtonsTimer > kShowButtonsDelay)
            m_StartRunOrder = eStartRun::SHOW_BUTTONS;
        break;
    case eStartRun::SHOW_BUTTONS:
    {
        // From here the timer is the time the offer stays open, so it has to be loaded before
        // IDLE_BUTTONS starts to count down.
        m_fButtonsTimer = cTweakables::m_fAirDropButtonTime;
        Quillon::cQuilStoreManager& store = *EasyMenuNeed(Quillon::cQuilStoreManager::GetInstance());
        const sEasyMenuTexts& texts = EasyMenuTexts();
        const int32_t airDrops = store.GetItemBalance(texts.airDrop);
        const int32_t multipliers = store.GetItemBalance(texts.multiplier);
        const int32_t drones = game.m_DroneUsesLeftForRun;
        // Owned items win over buying: with 3 air drops the button shows 3, with none but enough
        // to pay for one it shows 0, and otherwise no button appears. The multiplier below follows
        // the same rule.
        if (airDrops > 0)
            ShowButton(eButton::INGAME_AIRDROP, airDrops);
        else if (EasyMenuCanAfford(store, "Boost_AirDrop"))
            ShowButton(eButton::INGAME_AIRDROP, 0);
        if (multipliers > 0)
            ShowButton(eButton::INGAME_PLUS_5_MULTIPLIER, multipliers);
        else if (EasyMenuCanAfford(store, "5X_Multiplier"))
            ShowButton(eButton::INGAME_PLUS_5_MULTIPLIER, 0);
        // Unlike the other two, this button depends only on whether a drone can be afforded. Its
        // number is the drone uses left for the run and may be 0.
        if (EasyMenuCanAfford(store, "Standard_Drone"))
            ShowButton(eButton::INGAME_BUY_DRONE, drones);
        m_StartRunOrder = eStartRun::IDLE_BUTTONS;
        break;
    }
    case eStartRun::IDLE_BUTTONS:
        // The countdown waits for runner mode, so time spent before it does not shorten the offer.
        if (!game.m_bRunnerMode)
            break;
        m_fButtonsTimer -= OrvexEngine::Time::get_deltaTime();
        // An air drop start closes the offer early, without waiting for the countdown.
        if (m_fButtonsTimer < 0.0f || game.m_bStartInAirDrop)
            m_StartRunOrder = eStartRun::HIDE_BUTTONS;
        break;
    case eStartRun::HIDE_BUTTONS:
        HideButton(eButton::INGAME_AIRDROP);
        HideButton(eButton::INGAME_PLUS_5_MULTIPLIER);
        HideButton(eButton::INGAME_BUY_DRONE);
        // Called after the offer buttons are told to leave; the button for using a drone takes
        // over for the rest of the run.
        ShowUseDroneIngameButton();
        m_StartRunOrder = eStartRun::DONE;
        break;
    // Nothing to do in either state. Update still calls this method each frame in NOT_STARTED,
    // until StartRun sets a first step.
    case eStartRun::NOT_STARTED:
    case eStartRun::DONE: break;
    }
}

void cEasyMenu::ShowUseDroneIngameButton()
{
    const int32_t drones = EasyMenuNeed(cGameManager::GetInstance())->m_DroneUsesLeftForRun;
    // With no uses left the button is not shown, but one already on screen is not hidden here
    // either.
    if (drones > 0)
        ShowButton(eButton::INGAME_USE_DRONE, drones);
}

// Returns null for a kind outside the list as well as for an empty slot, so callers need one test
// and treat both as nothing to do. The range test must come first, as the kind is used directly as
// an array index.
cIngameButton* cEasyMenu::GetButton(eButton button) const
{
    const int32_t index = static_cast<int32_t>(button);
    if (index < 0 || index >= static_cast<int32_t>(eButton::COUNT) || !m_IngameButtons[index])
        return nullptr;
    return m_IngameButtons[index].Get();
}

// Same rule as GetButton, for the bar slots.
cIngameProgressBar* cEasyMenu::GetBar(eProgressBar bar) const
{
    const int32_t index = static_cast<int32_t>(bar);
    if (index < 0 || index >= static_cast<int32_t>(eProgressBar::COUNT) || !m_IngameProgressBars[index])
        return nullptr;
    return m_IngameProgressBars[index].Get();
}

void cEasyMenu::RegisterButton(cIngameButton* button)
{
    cIngameButton& element = *Ref<cIngameButton>(button);
    const int32_t index = static_cast<int32_t>(element.m_Type);
    // Kinds outside the list have no slot; no call can reach them, so they are not kept.
    if (index >= 0 && index < static_cast<int32_t>(eButton::COUNT))
    {
        // Tested before the slot is written, so a second button of the same kind raises an error
        // and does not silently replace the first.
        if (m_IngameButtons[index].Get() != nullptr)
            EasyMenuRaiseDuplicateKey();
        m_IngameButtons[index] = button;
    }
    // Done for kinds without a slot too, so such a button is hidden at start like the others.
    element.ResetButton();
}

void cEasyMenu::RegisterProgressBar(cIngameProgressBar* bar)
{
    cIngameProgressBar& element = *Ref<cIngameProgressBar>(bar);
    const int32_t index = static_cast<int32_t>(element.m_Type);
    if (index >= 0 && index < static_cast<int32_t>(eProgressBar::COUNT))
    {
        if (m_IngameProgressBars[index].Get() != nullptr)
            EasyMenuRaiseDuplicateKey();
        m_IngameProgressBars[index] = bar;
    }
    // Hides the bar at start, including one whose kind has no slot.
    element.DisableBar();
}

void cEasyMenu::ShowButton(eButton button, std::optional<int32_t> value)
{
    // Logged before the lookup, so the call appears in the log even if no such button is
    // registered.
    EasyMenuLogKind("ShowButton", static_cast<int32_t>(button), value);
    if (cIngameButton* element = GetButton(button))
    {
        element->ShowButton();
        // Without a value the label keeps its last text. A value of 0 counts as a value and is
        // shown.
        if (value)
            element->UpdateText_Value(*value);
    }
}

void cEasyMenu::HideButton(eButton button, std::optional<int32_t> value)
{
    EasyMenuLogKind("HideButton", static_cast<int32_t>(button), value);
    if (cIngameButton* element = GetButton(button))
    {
        element->HideButton();
        // The text is set even if the button was already hidden and HideButton did nothing.
        if (value)
            element->UpdateText_Value(*value);
    }
}

void cEasyMenu::UpdatedText_Value(eButton button, int32_t value)
{
    EasyMenuLogKind("UpdatedText_Value", static_cast<int32_t>(button), value);
    if (cIngameButton* element = GetButton(button))
        element->UpdateText_Value(value);
}

void cEasyMenu::ShowBar(eProgressBar bar)
{
    EasyMenuLogKind("ShowBar", static_cast<int32_t>(bar));
    if (cIngameProgressBar* element = GetBar(bar))
        element->ShowBar();
}

void cEasyMenu::HideBar(eProgressBar bar)
{
    EasyMenuLogKind("HideBar", static_cast<int32_t>(bar));
    if (cIngameProgressBar* element = GetBar(bar))
        element->HideBar();
}

void cEasyMenu::UpdateBar(eProgressBar bar, float value)
{
    const int32_t index = static_cast<int32_t>(bar);
    // The value is kept as given, before the clamp and before the lookup, so it is recorded even
    // for a bar that has not registered. The range test guards the array write.
    if (index >= 0 && index < static_cast<int32_t>(eProgressBar::COUNT))
        m_BarValues[index] = value;
    if (RunCallLogEnabled())
    {
        // A fill of 0.333 on bar 1 is logged as "cEasyMenu.UpdateBar 1 0.33". A very large float
        // needs more than 31 characters in this format; snprintf then cuts the text short instead
        // of writing past the buffer.
        char fill[32];
        std::snprintf(fill, sizeof fill, "%.2f", static_cast<double>(value));
        RunCallLogAdd("cEasyMenu.UpdateBar " + std::to_string(index) + " " + fill);
    }
    if (cIngameProgressBar* element = GetBar(bar))
        element->UpdateBar(value);
}

// Takes the buttons away at once, without their slide-out clips. Bars and the run start order are
// not touched.
void cEasyMenu::ResetGame()
{
    RunCallLogAdd("cEasyMenu.ResetGame");
    for (int32_t i = 0; i < static_cast<int32_t>(eButton::COUNT); ++i)
        if (cIngameButton* element = GetButton(static_cast<eButton>(i)))
            element->ResetButton();
}

void cEasyMenu::ButtonPlayPressed()
{
    if (!CanPlayFromHub())
    {
        // Only a refused press is logged here, because PlayFromHubChecked writes the same entry
        // itself; each press thus gives one entry.
        RunCallLogAdd("cEasyMenu.ButtonPlayPressed");
        return;
    }
    PlayFromHubChecked();
}

// The hub page must be loaded and visible and no full-screen effect may be under way. A missing
// m_FullScreenUI counts as idle. The visibility test also refuses a second press once the hub has
// been hidden.
bool cEasyMenu::CanPlayFromHub() const
{
    cGameManager* game = cGameManager::GetInstance();
    cUIManager* ui = cUIManager::GetInstance();
    if (game == nullptr || ui == nullptr || !ui->m_bLoaded || !ui->IsPageVisible(EasyMenuTexts().hub))
        return false;
    return !(game->m_FullScreenUI && game->m_FullScreenUI->m_State != eFullsceenState::IDLE);
}

// Expects the caller to have checked CanPlayFromHub: this method tests only that the two managers
// exist, not the page or the full-screen state.
void cEasyMenu::PlayFromHubChecked()
{
    RunCallLogAdd("cEasyMenu.ButtonPlayPressed");
    cGameManager* game = cGameManager::GetInstance();
    cUIManager* ui = cUIManager::GetInstance();
    const sEasyMenuTexts& texts = EasyMenuTexts();
    if (game == nullptr || ui == nullptr)
        return;
    if (cSaveDataComponent_Player* component = cSaveDataComponent_Player::GetInstance())
        if (cSaveDataPlayer* player = component->GetSaveData(); player != nullptr && player->CanShowSocialButton())
            player->ResetSocialButtonRunCounter();
    game->StartIntroRun();
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->LevelUpStartLevel(texts.mainLevel);
    // StartRun reads the air drop and tutorial flags as they stand after StartIntroRun. ShowInGame
    // then switches the menu page, which hides the top bar when coming from the hub, and the hub's
    // UI group is hidden last.
    StartRun();
    ShowInGame();
    ui->ForceHidePageGroup(texts.hub);
}

void cEasyMenu::ButtonResultsRestartPressed()
{
    RunCallLogAdd("cEasyMenu.ButtonResultsRestartPressed");
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        return;
    EasyMenuAudio(*game)->StopSound(eSound::BASE_KLAXON_ALARM, true);
    // Has to come before StartRun further down, which would otherwise still see the tutorial as
    // enabled and skip the offer.
    EasyMenuClearTutorialFlags(*game);
    game->StartIntroRun();
    EasyMenuNeed(Quillon::cQuilStoreManager::GetInstance())->LevelUpStartLevel(EasyMenuTexts().mainLevel);
    // Must run before ShowInGame, or the in-game page would be hidden along with the results.
    EasyMenuNeed(cUIManager::GetInstance())->HideAllActiveGroups();
    ShowInGame();
    StartRun();
    game->ShowRetryAd();
    EasyMenuAudio(*game)->ToggleInGameSounds(true);
    game->SetMainCharacterShader();
}

// Only notes the request. Update starts the run once the selected character is in place, which may
// take several frames.
void cEasyMenu::StoreButtonPlayPressed()
{
    RunCallLogAdd("cEasyMenu.StoreButtonPlayPressed");
    m_StartWhenCharacterReady = true;
    m_OneUpdateLoopBool = true;
}

// Despite its name this starts no run: it clears the tutorial flags and goes back to the hub with
// the menu music. ButtonResultsRestartPressed is the one that runs again.
void cEasyMenu::ButtonRestartPressed()
{
    RunCallLogAdd("cEasyMenu.ButtonRestartPressed");
    cGameManager& game = *EasyMenuNeed(cGameManager::GetInstance());
    EasyMenuAudio(game)->StopSound(eSound::BASE_KLAXON_ALARM, true);
    EasyMenuClearTutorialFlags(game);
    // Before ShowHUB, so that the hub page is not hidden again by this call.
    EasyMenuNeed(cUIManager::GetInstance())->HideAllActiveGroups();
    ShowHUB();
    EasyMenuAudio(game)->PlayMusic(eMusic::MENU);
    EasyMenuAudio(game)->ToggleInGameSounds(true);
}

void cEasyMenu::ButtonContinuePressed()
{
    RunCallLogAdd("cEasyMenu.ButtonContinuePressed");
    cGameManager& game = *EasyMenuNeed(cGameManager::GetInstance());
    EasyMenuCloseGestures(game);
    // Puts the page back to PAGE_INGAME, which arms Update's death test again. By the next Update
    // the runner must no longer be dead, or runner mode must be on, otherwise the restart page
    // returns.
    ShowInGame();
    EasyMenuNeed(Quillon::cQuilStoreManager::GetInstance())->LevelUpStartLevel(EasyMenuTexts().mainLevel);
    game.ContinueGame(eContinueStage::BEGIN);
    EasyMenuAudio(game)->TryPlaySound(eSound::RESURRECTION, 0.0f, true);
}

void cEasyMenu::ButtonResumePressed()
{
    RunCallLogAdd("cEasyMenu.ButtonResumePressed");
    cGameManager& game = *EasyMenuNeed(cGameManager::GetInstance());
    // Clears only the player's pause flag. m_bGamePaused is not written here; the start counter
    // begun below comes between the press and the run.
    game.m_bGamePausedByPlayer = false;
    EasyMenuCloseGestures(game);
    game.m_StartCounter->StartCounter(true, false);
    EasyMenuNeed(Quillon::cQuilStoreManager::GetInstance())->LevelUpStartLevel(EasyMenuTexts().mainLevel);
    // Only the UI page is shown again. SwitchPage is not needed, as pausing does not go through
    // this menu's own pages here.
    EasyMenuNeed(cUIManager::GetInstance())->TryShowPage(EasyMenuTexts().inGame, true);
    EasyMenuAudio(game)->ToggleInGameSounds(true);
}

void cEasyMenu::ButtonQuitPressed()
{
    RunCallLogAdd("cEasyMenu.ButtonQuitPressed");
    cGameManager& game = *EasyMenuNeed(cGameManager::GetInstance());
    EasyMenuAudio(game)->StopSound(eSound::BASE_KLAXON_ALARM, true);
    EasyMenuClearTutorialFlags(game);
    EasyMenuCloseGestures(game);
    cUIManager& ui = *EasyMenuNeed(cUIManager::GetInstance());
    ui.HidePage(EasyMenuTexts().pausePage, false);
    // The hub as every way back shows it: the menu on its hub page, with its top bar.
    ShowHUB();
    // Lifts the pause before the game is restarted, so the reset does not begin from a paused
    // state.
    game.SetPause(false);
    game.RestartGame();
    game.m_AnimationController->TriggerGameStarted(false);
    EasyMenuAudio(game)->ToggleInGameSounds(true);
}

// Starts the transition and leaves the offer alone. ProcessRunStart hides the buttons when it sees
// m_bStartInAirDrop in runner mode or when the countdown ends.
void cEasyMenu::ButtonAirDropPressed()
{
    RunCallLogAdd("cEasyMenu.ButtonAirDropPressed");
    EasyMenuNeed(cGameManager::GetInstance())->StartFullScreenTransitionToWhiteForAirdrop();
}

void cEasyMenu::RegisterManagedClass()
{
    using namespace Managed;
    using M = cEasyMenu;
    // Marks run-time state as private and not serialized, so it is not loaded from the scene. The
    // page list and the top bar do not carry these flags because the scene supplies them.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassOf<ePage>();
    ClassOf<eStartRun>();
    ClassOf<cEasyMenuPage>();
    // The quoted names are how the managed side finds these members, so renaming a C++ member must
    // leave its string unchanged. ShowButton and HideButton, with their optional value, are not
    // registered in this table.
    ClassBuilder<M>(kGameAssemblyFileName, "", "cEasyMenu", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &M::m_Instance, kFieldPrivate)
        .Field("m_StartRunOrder", &M::m_StartRunOrder, state)
        .Field("m_EasyMenuPages", &M::m_EasyMenuPages)
        .Field("m_TopBar", &M::m_TopBar)
        .Field("m_CurrentPage", &M::m_CurrentPage, state)
        .Field("m_PreviousPage", &M::m_PreviousPage, state)
        .Field("m_StartWhenCharacterReady", &M::m_StartWhenCharacterReady, state)
        .Field("m_OneUpdateLoopBool", &M::m_OneUpdateLoopBool, state)
        .Field("m_fButtonsTimer", &M::m_fButtonsTimer, state)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Method<&M::SwitchPage>("SwitchPage")
        .Method<&M::ShowInGame>("ShowInGame")
        .Method<&M::ShowHUB>("ShowHUB")
        .Method<&M::ShowCharacterSelect>("ShowCharacterSelect")
        .Method<&M::ShowSettings>("ShowSettings")
        .Method<&M::ShowTopBar>("ShowTopBar")
        .Method<&M::HideTopBar>("HideTopBar")
        .Method<&M::StartRun>("StartRun")
        .Method<&M::ShowUseDroneIngameButton>("ShowUseDroneIngameButton")
        .Method<&M::RegisterButton>("RegisterButton")
        .Method<&M::RegisterProgressBar>("RegisterProgressBar")
        .Method<&M::ShowBar>("ShowBar")
        .Method<&M::HideBar>("HideBar")
        .Method<&M::UpdateBar>("UpdateBar")
        .Method<&M::UpdatedText_Value>("UpdatedText_Value")
        .Method<&M::ResetGame>("ResetGame")
        .Method<&M::ButtonPlayPressed>("ButtonPlayPressed")
        .Method<&M::ButtonResultsRestartPressed>("ButtonResultsRestartPressed")
        .Method<&M::StoreButtonPlayPressed>("StoreButtonPlayPressed")
        .Method<&M::ButtonRestartPressed>("ButtonRestartPressed")
        .Method<&M::ButtonContinuePressed>("ButtonContinuePressed")
        .Method<&M::ButtonResumePressed>("ButtonResumePressed")
        .Method<&M::ButtonQuitPressed>("ButtonQuitPressed")
        .Method<&M::ButtonAirDropPressed>("ButtonAirDropPressed")
        .Done();
}
