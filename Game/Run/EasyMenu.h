#pragma once
// cEasyMenu: the in-run menu (buttons, bars, the HUD's pages), in least form so far: its
// instance, the button and bar kinds and the calls of the run, written down (RunCallLog.h).

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>
#include <optional>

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

struct cEasyMenu : OrvexEngine::MonoBehaviour
{
    static inline OrvexEngine::Ref<cEasyMenu> m_Instance;
    static cEasyMenu* GetInstance() { return m_Instance ? m_Instance.Get() : nullptr; }

    // The first one becomes the instance; a later one destroys its own game object.
    void Awake();
    void ShowButton(eButton button, std::optional<int32_t> value = std::nullopt);
    void HideButton(eButton button, std::optional<int32_t> value = std::nullopt);
    void ShowBar(eProgressBar bar);
    void HideBar(eProgressBar bar);
    // A bar's fill (0 to 1); kept per bar until the bars come.
    void UpdateBar(eProgressBar bar, float value);
    float m_BarValues[static_cast<int>(eProgressBar::COUNT)] = {};
    // A button's count text.
    void UpdatedText_Value(eButton button, int32_t value);
    void ShowInGame();
    // The hub's play button and tap area: written down; with the UI loaded, the "HUB" page visible
    // and the loading screen (when there is one) idle, the game manager's intro run (the save and
    // store steps come with the menu).
    void ButtonPlayPressed();
    void ResetGame();

    static void RegisterManagedClass();
};
