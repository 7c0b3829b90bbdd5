#pragma once
// cEasyMenu: the in-run menu. One instance for the whole process (kept across scene loads) that
// answers the run's buttons (play, restart, continue, resume, quit, the store's play), fades its
// own full-screen pages beside the UI manager's named pages, offers the consumable boosts for a
// few seconds at the start of a run, and is the registry of the HUD's buttons (cIngameButton) and
// gadget bars (cIngameProgressBar) that the gadgets, the drone and the shooting show, hide, fill
// and label through it. The frame counter's text holder cHUDFPS lives here too.
// The show, hide, fill and label calls and the handlers are also written down (RunCallLog.h) for
// the run's tests to read.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <cstdint>
#include <optional>

struct cUITransition; // Game/UI: a page object that fades in and out

// The in-run and UI buttons' kinds.
enum class eButton : int32_t
{
    PAUSE_HOME = 0,
    INGAME_PAUSE = 1,
    INGAME_SLOMO = 2,
    TAP_TO_PLAY = 3,
    SHOW_IAP_GEMS = 4,
    SHOW_IAP_MICROFILMS = 5,
    SHOW_MISSIONS = 6,
    OPEN_DEALS_POPUP = 7,
    CLOSE_ALL_POPUPS = 8,
    TOGGLE_MUSIC = 9,
    TOGGLE_SOUND = 10,
    TUTORIAL = 11,
    CREDITS = 12,
    DEFAULT_BUTTON_PRESS = 13,
    DEFAULT_BUTTON_CANCEL = 14,
    DEFAULT_BUTTON_CONFIRM = 15,
    SHOP = 16,
    INGAME_PLUS_5_MULTIPLIER = 17,
    INGAME_AIRDROP = 18,
    OPEN_STARTERPACK = 19,
    OPEN_BARGAINPACK = 20,
    OPEN_VALUEPACK = 21,
    OPEN_PREMIUM_PACK = 22,
    INGAME_BUY_DRONE = 23,
    INGAME_USE_DRONE = 24,
    COUNT = 25,
};
void RegisterManagedClass(eButton*);

enum class eProgressBar : int32_t
{
    SHOOTING = 0,
    SLOMO = 1,
    MAGNET = 2,
    CLOAK = 3,
    JETPACK = 4,
    MULTIPLIER_GADGET = 5,
    DRONE = 6,
    COUNT = 7,
};
void RegisterManagedClass(eProgressBar*);

// The menu's own pages.
enum class ePage : int32_t
{
    PAGE_NONE = 0,
    PAGE_HUB = 1,
    PAGE_INGAME = 2,
    PAGE_RESTART = 3,
    PAGE_CHANGE_CHARACTER = 4,
    PAGE_SETTINGS = 5,
    PAGE_IAP = 6,
    PAGE_PAUSE = 7,
};
void RegisterManagedClass(ePage*);

// The steps of the boost offer at a run's start.
enum class eStartRun : int32_t
{
    NOT_STARTED = 0,
    START_RUN = 1,
    SHOW_BUTTONS = 2,
    IDLE_BUTTONS = 3,
    HIDE_BUTTONS = 4,
    DONE = 5,
};
void RegisterManagedClass(eStartRun*);

// One of the menu's pages, as the scene fills it in.
struct cEasyMenuPage : Managed::ObjectHeader
{
    ePage m_PageType = ePage::PAGE_NONE;
    OrvexEngine::Ref<cUITransition> m_PageObject;

    static void RegisterManagedClass();
};

// A HUD button: its canvas (and raycaster, when it has one) on while shown, slid in and out by
// its Animation's clips, an optional number label.
struct cIngameButton : OrvexEngine::MonoBehaviour
{
    enum eFadeType : int32_t
    {
        FADE_SLIDE_RIGHT = 0,
        FADE_SLIDE_LEFT = 1,
    };

    eFadeType m_FadeType = FADE_SLIDE_LEFT;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Text; // optional
    OrvexEngine::Ref<OrvexEngine::Canvas> m_Canvas;
    OrvexEngine::Ref<OrvexEngine::Animation> m_Animation;
    OrvexEngine::Ref<OrvexEngine::UI::GraphicRaycaster> m_Raycaster; // optional
    eButton m_Type = eButton::PAUSE_HOME;
    bool m_bVisible = false;

    // Registers with the menu.
    void Start();
    // Canvas and raycaster off, not visible.
    void ResetButton();
    // Canvas and raycaster on, visible, slides in (again when already visible).
    void ShowButton();
    // Slides out when visible; the canvas stays on until ResetButton.
    void HideButton();
    // The label, when there is one, shows the number.
    void UpdateText_Value(int32_t value);

    static void RegisterManagedClass();
};
void RegisterManagedClass(cIngameButton::eFadeType*);

// A gadget's bar: a filled image on its own canvas, slid in and out by its Animation's clips.
struct cIngameProgressBar : OrvexEngine::MonoBehaviour
{
    enum eFadeType : int32_t
    {
        IN_SLIDE_UP = 0,
        OUT_SLIDE_DOWN = 1,
        SLIDE_LEFT = 2,
        SLIDE_RIGHT = 3,
        SLIDE_RIGHT_DELAYED = 4,
    };

    // Seconds after a timed hide (OUT_SLIDE_DOWN, SLIDE_LEFT) before the canvas goes off.
    static constexpr float kDisableDelay = 1.0f;

    eFadeType m_FadeOutType = OUT_SLIDE_DOWN;
    eFadeType m_FadeInType = IN_SLIDE_UP;
    OrvexEngine::Ref<OrvexEngine::Canvas> m_Canvas;
    OrvexEngine::Ref<OrvexEngine::Animation> m_Animation;
    eProgressBar m_Type = eProgressBar::SHOOTING;
    bool m_bVisible = false;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_Slider;
    float m_fTimer = 0.0f;

    // Registers with the menu.
    void Start();
    void DisableBar();
    // Canvas on, visible, slides in by m_FadeInType, filled.
    void ShowBar();
    // When visible: slides out by m_FadeOutType (the timed kinds disable the canvas later).
    void HideBar();
    // Fill = progress clamped to [0, 1].
    void UpdateBar(float progress);
    // Counts a timed hide down and disables the canvas at its end.
    void Update();

    static void RegisterManagedClass();
};
void RegisterManagedClass(cIngameProgressBar::eFadeType*);

// A frame counter's text holder; it is never updated, so its text stays empty.
struct cHUDFPS : OrvexEngine::MonoBehaviour
{
    float updateInterval = 0.5f;
    float accum = 0.0f;
    int32_t frames = 0;
    float timeleft = 0.0f;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Text;

    // Takes this object's text (logs and disables itself without one) and empties it.
    void Start();

    static void RegisterManagedClass();
};

struct cEasyMenu : OrvexEngine::MonoBehaviour
{
    static inline OrvexEngine::Ref<cEasyMenu> m_Instance;
    static cEasyMenu* GetInstance() { return m_Instance ? m_Instance.Get() : nullptr; }

    // The boost offer's step before the buttons show.
    static constexpr float kShowButtonsDelay = 0.1f;

    eStartRun m_StartRunOrder = eStartRun::NOT_STARTED;
    Managed::List<cEasyMenuPage*>* m_EasyMenuPages = nullptr; // scene; an empty list when missing
    OrvexEngine::Ref<OrvexEngine::GameObject> m_TopBar;
    ePage m_CurrentPage = ePage::PAGE_HUB;
    ePage m_PreviousPage = ePage::PAGE_NONE;
    bool m_StartWhenCharacterReady = false;
    bool m_OneUpdateLoopBool = false;
    float m_fButtonsTimer = 0.0f;
    // The registries, one element per kind, indexed by the kind (the first registration stays).
    OrvexEngine::Ref<cIngameButton> m_IngameButtons[static_cast<int>(eButton::COUNT)];
    OrvexEngine::Ref<cIngameProgressBar> m_IngameProgressBars[static_cast<int>(eProgressBar::COUNT)];
    // The fill last asked of each bar, registered or not (the run's tests read it).
    float m_BarValues[static_cast<int>(eProgressBar::COUNT)] = {};

    cEasyMenu();

    // The first one becomes the instance and survives scene loads; a later one destroys its own
    // game object.
    void Awake();
    void Update();

    // Fades the page of that type in and the one before the current out (nothing for the current
    // page or a type without an entry), hides the top bar from HUB to INGAME, shows it at HUB.
    void SwitchPage(ePage pageType);
    void ShowInGame();
    void ShowHUB();
    void ShowCharacterSelect();
    void ShowSettings();
    void ShowTopBar();
    void HideTopBar();

    // Arms the boost offer (straight to its end for an air-drop or tutorial start).
    void StartRun();
    void ProcessRunStart();
    void ShowUseDroneIngameButton();

    // Registering a second element of a kind raises the dictionary's duplicate-key error.
    void RegisterButton(cIngameButton* button);
    // Unregistered kinds are ignored.
    void ShowButton(eButton button, std::optional<int32_t> value = std::nullopt);
    void HideButton(eButton button, std::optional<int32_t> value = std::nullopt);
    void UpdatedText_Value(eButton button, int32_t value);
    void RegisterProgressBar(cIngameProgressBar* bar);
    void ShowBar(eProgressBar bar);
    void HideBar(eProgressBar bar);
    void UpdateBar(eProgressBar bar, float value);
    cIngameButton* GetButton(eButton button) const;
    cIngameProgressBar* GetBar(eProgressBar bar) const;
    // Every registered button back to reset.
    void ResetGame();

    // The scene's buttons.
    // The hub's play button and tap area: with the UI loaded, the "HUB" page visible and the
    // loading screen idle, the intro run starts.
    void ButtonPlayPressed();
    // The play button's test on its own, and the start once a caller has made it: the one button
    // script hides every page first, which would make the "HUB" test fail after it.
    bool CanPlayFromHub() const;
    void PlayFromHubChecked();
    void ButtonResultsRestartPressed();
    void StoreButtonPlayPressed();
    void ButtonRestartPressed();
    void ButtonContinuePressed();
    void ButtonResumePressed();
    void ButtonQuitPressed();
    void ButtonAirDropPressed();

    static void RegisterManagedClass();

private:
    cEasyMenuPage* FindPage(ePage pageType) const;
};
