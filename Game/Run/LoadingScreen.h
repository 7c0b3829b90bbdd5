#pragma once
// cLoadingScreen: the full-screen overlay of the boot scene, kept across scene loads. At boot it
// waits until the store of virtual goods is ready, loads "MainScene" in the background, waits until
// the game reports itself loaded, fades the loading picture away and shows the hub. Afterwards the
// same overlay makes the white flashes that cover an air drop, a quit to the hub, the start of the
// tutorial and a drone collision, and calls into the game at the moment the screen is fully white.
// While it works it blocks touches (its canvas and raycaster on); idle, it lets them through.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <cstdint>

namespace OrvexEngine
{
struct AsyncOperation;
struct Canvas;
struct CanvasGroup;
namespace UI
{
struct GraphicRaycaster;
}
} // namespace OrvexEngine

// The names are as the scenes spell them.
enum class eFullsceenState : int32_t
{
    LOADING_STORE_INITIALISE = 0,
    LOADING = 1,
    LOADING_FADE_OUT = 2,
    IDLE = 3,
    AIRDROP_FLASH_FADE_IN = 4,
    AIRDROP_FLASH_SCREEN = 5,
    AIRDROP_FLASH_FADE_OUT = 6,
    RESTART_FLASH_FADE_IN = 7,
    RESTART_FLASH_SCREEN = 8,
    RESTART_FLASH_FADE_OUT = 9,
    TUTORIAL_FLASH_FADE_IN = 10,
    TUTORIAL_FLASH_SCREEN = 11,
    TUTORIAL_FLASH_FADE_OUT = 12,
    DRONE_FLASH_FADE_IN = 13,
    DRONE_FLASH_SCREEN = 14,
    DRONEL_FLASH_FADE_OUT = 15,
};
void RegisterManagedClass(eFullsceenState*);

struct cLoadingScreen : OrvexEngine::MonoBehaviour
{
    // Serialized, in this order.
    OrvexEngine::AsyncOperation* m_LoadingMainScene = nullptr; // the background load of "MainScene"
    OrvexEngine::Ref<OrvexEngine::CanvasGroup> m_CanvasGroup;   // from Awake
    OrvexEngine::Ref<OrvexEngine::GameObject> m_LoadingScreen;  // destroyed when loading ends
    OrvexEngine::Ref<OrvexEngine::GameObject> m_WhiteScreen;
    eFullsceenState m_State = eFullsceenState::LOADING_STORE_INITIALISE;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_BackgroundImage; // optional: the fancy fade's image
    bool m_UseFancyTransition = false;
    OrvexEngine::UI::Image::FillMethod m_FillMethod = OrvexEngine::UI::Image::FillMethod::Horizontal;
    int32_t m_FillOrigin = 2;
    bool m_Clockwise = true;
    float m_FillSpeed = 3.0f;          // fill amount removed per second
    float m_fWhiteScreenTimer = 0.0f;  // how long the full white is held
    float m_DelayBeforeFadeOut = 1.0f; // wait after loading before the fade-out
    float m_DelayTimer = 0.0f;
    OrvexEngine::Ref<OrvexEngine::UI::GraphicRaycaster> m_GraphicRaycaster; // from Awake
    OrvexEngine::Ref<OrvexEngine::Canvas> m_Canvas;                         // from Awake
    bool m_bTutorialTriggerOnStart = false;

    void Awake();
    // Setup, then the object is kept across scene loads.
    void Start();
    // The fancy fade's image becomes a filled image, full.
    void Setup();
    void OnAwake() { Setup(); }
    // The state machine (nothing while idle).
    void Update();
    bool IsIdle() const { return m_State == eFullsceenState::IDLE; }
    // The canvas and the raycaster on or off, when the canvas is not so already.
    void EnableComponents(bool state);

    // Set the state only: the game manager's own starters also show the white screen.
    void StartFullScreenTransitionToWhiteForAirdrop() { m_State = eFullsceenState::AIRDROP_FLASH_FADE_IN; }
    void StartFullScreenStrasitonOnQuit() { m_State = eFullsceenState::RESTART_FLASH_FADE_IN; }
    void StartFullScreenTransitionOnTutorialStart() { m_State = eFullsceenState::TUTORIAL_FLASH_FADE_IN; }
    void StartFullScreenTransitionDrone() { m_State = eFullsceenState::DRONE_FLASH_FADE_IN; }
    void SetState(eFullsceenState state) { m_State = state; }

    static void RegisterManagedClass();

private:
    void UpdateStoreInitialise();
    void UpdateLoading();
    void FinishLoading(bool showHub);
    void UpdateLoadingFadeOut(float deltaTime);
    void UpdateFadeIn(float deltaTime);
    void UpdateWhiteScreen(float deltaTime, bool waitForTheTrack);
    void UpdateFadeOut(float deltaTime);
};
