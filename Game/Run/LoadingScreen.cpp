/*
 * Drives the full-screen overlay as a state machine stepped by Update. The loading path waits for
 * the store, loads the main scene, waits for the game or its tutorial, then fades out to IDLE. A
 * flash path fades to white, starts its action under the white, holds, and fades back to IDLE.
 * Flash steps advance by adding one to m_State, so each flash's fade-in, screen and fade-out must
 * keep consecutive enum values in that order.
 */
#include "Game/Run/LoadingScreen.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/UI/UIManager.h"
#include "Game/World/CameraManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

#include <algorithm>

namespace
{
// The texts the overlay passes, made once and kept for the process.
Managed::StringObject* LoadingScreenKeptString(const char* text)
{
    Managed::StringObject* kept = Managed::StringNew(text);
    // The handle is not released, so the collector keeps the string although only a native static
    // points to it.
    Managed::GCHandleNew(kept);
    return kept;
}

Managed::StringObject* LoadingScreenHubPage()
{
    static Managed::StringObject* s_Hub = LoadingScreenKeptString("HUB");
    return s_Hub;
}

// Passes the pointer through, so a required object can be checked and used in one expression.
template <typename T> T* LoadingScreenNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

// Seconds the white stays up at least, for every flash but the air-drop's. With both fades, such a
// flash lasts about 0.125 + 0.15 + 0.125 = 0.4 s.
constexpr float kLoadingScreenFlashHold = 0.15f;
constexpr float kLoadingScreenFlashRate = 8.0f; // alpha per second: 0.125 s from clear to white
} // namespace

void RegisterManagedClass(eFullsceenState*)
{
    Managed::ClassBuilder<eFullsceenState>(kGameAssemblyFileName, "", "eFullsceenState").Done();
}

void cLoadingScreen::Awake()
{
    m_CanvasGroup = GetComponent<OrvexEngine::CanvasGroup>();
    m_Canvas = GetComponent<OrvexEngine::Canvas>();
    m_GraphicRaycaster = GetComponent<OrvexEngine::UI::GraphicRaycaster>();
    // Opaque from the start: the plain fade-out counts down from this value.
    m_CanvasGroup->set_alpha(1.0f);
}

void cLoadingScreen::Start()
{
    Setup();
    // The overlay has to outlive the scene it starts in, since its own Update waits for the main
    // scene and then fades.
    DontDestroyOnLoad(get_gameObject());
}

void cLoadingScreen::Setup()
{
    // UpdateLoadingFadeOut tests the same pair: with both present the image's fill is drained,
    // otherwise the whole group's alpha fades.
    if (!m_BackgroundImage || !m_UseFancyTransition)
        return;
    m_BackgroundImage->set_type(OrvexEngine::UI::Image::Type::Filled);
    m_BackgroundImage->set_fillMethod(m_FillMethod);
    m_BackgroundImage->set_fillOrigin(m_FillOrigin);
    m_BackgroundImage->set_fillClockwise(m_Clockwise);
    m_BackgroundImage->set_fillAmount(1.0f);
}

void cLoadingScreen::EnableComponents(bool state)
{
    // The canvas's flag stands for both components, so they should be switched together through
    // here; a raycaster changed alone would not be put right.
    if (m_Canvas->get_enabled() == state)
        return;
    m_Canvas->set_enabled(state);
    m_GraphicRaycaster->set_enabled(state);
}

void cLoadingScreen::Update()
{
    // When idle nothing is touched, so the canvas keeps the state it was left in.
    if (m_State == eFullsceenState::IDLE)
        return;
    // While it works the overlay takes the touches.
    EnableComponents(true);
    const float deltaTime = OrvexEngine::Time::get_deltaTime();
    switch (m_State)
    {
    case eFullsceenState::LOADING_STORE_INITIALISE:
        UpdateStoreInitialise();
        break;
    case eFullsceenState::LOADING:
        UpdateLoading();
        break;
    case eFullsceenState::LOADING_FADE_OUT:
        UpdateLoadingFadeOut(deltaTime);
        break;
    case eFullsceenState::AIRDROP_FLASH_FADE_IN:
    case eFullsceenState::RESTART_FLASH_FADE_IN:
    case eFullsceenState::TUTORIAL_FLASH_FADE_IN:
    case eFullsceenState::DRONE_FLASH_FADE_IN:
        UpdateFadeIn(deltaTime);
        break;
    case eFullsceenState::AIRDROP_FLASH_SCREEN:
    case eFullsceenState::DRONE_FLASH_SCREEN:
        UpdateWhiteScreen(deltaTime, false);
        break;
    case eFullsceenState::RESTART_FLASH_SCREEN:
    case eFullsceenState::TUTORIAL_FLASH_SCREEN:
        UpdateWhiteScreen(deltaTime, true);
        break;
    case eFullsceenState::AIRDROP_FLASH_FADE_OUT:
    case eFullsceenState::RESTART_FLASH_FADE_OUT:
    case eFullsceenState::TUTORIAL_FLASH_FADE_OUT:
    case eFullsceenState::DRONEL_FLASH_FADE_OUT:
        UpdateFadeOut(deltaTime);
        break;
    default:
        break;
    }
}

void cLoadingScreen::UpdateStoreInitialise()
{
    // Without a store manager the overlay waits: the game never loads before the store is up.
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr || !store->HasKestroBeenInitialised())
        return;
    // The load runs on over later frames. The operation is kept for polling, and the change of
    // state makes sure it is requested once.
    m_LoadingMainScene = OrvexEngine::Application::LoadLevelAsync(Managed::StringNew("MainScene"));
    m_State = eFullsceenState::LOADING;
}

void cLoadingScreen::UpdateLoading()
{
    // Two waits in turn: first for the scene, then for the game manager to exist and report itself
    // loaded.
    if (m_LoadingMainScene == nullptr || !m_LoadingMainScene->get_isDone())
        return;
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr || !game->IsGameLoaded())
        return;
    if (game->m_bShowTutorialOnGameStart)
    {
        // The first pass only starts the tutorial; later frames come back to check it. The flag
        // prevents a second start and later keeps the hub page from opening after the fade.
        if (!m_bTutorialTriggerOnStart)
        {
            game->StartTutorial();
            m_bTutorialTriggerOnStart = true;
            return;
        }
        OrvexEngine::Ref<cTutorialManager> tutorial = game->m_TutorialManager;
        // The overlay stays up until the tutorial is really running, then fades without showing
        // the hub.
        if (tutorial && tutorial->get_enabled() && tutorial->m_bTutorialEnabled)
            FinishLoading(false);
        return;
    }
    FinishLoading(true);
}

void cLoadingScreen::FinishLoading(bool showHub)
{
    cGameManager* game = LoadingScreenNeed(cGameManager::GetInstance());
    if (showHub)
        LoadingScreenNeed(cUIManager::GetInstance())->ShowPage(LoadingScreenHubPage());
    // A missing camera manager fails this frame before the state moves on.
    game->m_CameraManager->GameStarted();
    // The delay is counted from here, not from the start of loading.
    m_DelayTimer = 0.0f;
    m_State = eFullsceenState::LOADING_FADE_OUT;
    // The overlay still covers the screen, so a hitch from the two cleanups does not show.
    OrvexEngine::Resources::UnloadUnusedAssets();
    // A full collection of the managed heap (the class library's GC.Collect), before the fade.
    Managed::GarbageCollect();
}

// Runs in three stages over many frames: the delay, the fade, then the closing steps. Each of the
// first two returns early while unfinished.
void cLoadingScreen::UpdateLoadingFadeOut(float deltaTime)
{
    if (m_DelayBeforeFadeOut > 0.0f && m_DelayTimer < m_DelayBeforeFadeOut)
    {
        m_DelayTimer += deltaTime;
        if (cGameInit* init = cGameInit::GetInstance())
            init->m_fFadeOutDelayProgress = m_DelayTimer * 4.0f / m_DelayBeforeFadeOut;
        return;
    }
    if (m_UseFancyTransition && m_BackgroundImage)
    {
        const float fill = m_BackgroundImage->get_fillAmount();
        if (fill > 0.0f)
        {
            // The clamp lands on exactly zero, which the test above needs to let the next frame go
            // on to the closing steps.
            m_BackgroundImage->set_fillAmount(std::max(0.0f, fill - deltaTime * m_FillSpeed));
            return;
        }
    }
    else
    {
        const float alpha = m_CanvasGroup->get_alpha();
        if (alpha > 0.0f)
        {
            // Two units of alpha per second, so a full fade takes half a second.
            m_CanvasGroup->set_alpha(std::max(0.0f, alpha - 2.0f * deltaTime));
            return;
        }
    }
    if (cGameInit* init = cGameInit::GetInstance())
        init->set_enabled(false);
    // Leaving the state here makes the steps below run once.
    m_State = eFullsceenState::IDLE;
    if (m_LoadingScreen)
    {
        // Destroy takes effect only at the end of the frame; switching the object off hides it at
        // once.
        m_LoadingScreen->SetActive(false);
        Destroy(m_LoadingScreen);
        m_LoadingScreen = nullptr;
    }
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AnimationController)
        game->m_AnimationController->TriggerGameStarted(false);
    // The tutorial was started in place of the hub, so the page must stay closed.
    if (m_bTutorialTriggerOnStart)
        return;
    // FinishLoading has normally shown the hub already; it is asked for again only if it is not
    // visible.
    if (cUIManager* ui = cUIManager::GetInstance(); ui != nullptr && !ui->IsPageVisible(LoadingScreenHubPage()))
        ui->ShowPage(LoadingScreenHubPage());
}

void cLoadingScreen::UpdateFadeIn(float deltaTime)
{
    // The clamp makes the exact comparison below work: 0.95 + 8 * 0.016 = 1.078 becomes 1.
    const float alpha = std::min(1.0f, m_CanvasGroup->get_alpha() + kLoadingScreenFlashRate * deltaTime);
    m_CanvasGroup->set_alpha(alpha);
    if (alpha != 1.0f)
        return;
    const eFullsceenState from = m_State;
    // The state moves on before the action runs, so an action that raises is not repeated next
    // frame, and a state set by the action is not overwritten.
    m_State = static_cast<eFullsceenState>(static_cast<int32_t>(m_State) + 1);
    switch (from)
    {
    case eFullsceenState::AIRDROP_FLASH_FADE_IN:
        m_fWhiteScreenTimer = cTweakables::m_fAirdropScreenFlashTime;
        LoadingScreenNeed(cGameManager::GetInstance())->StartAirDrop();
        break;
    case eFullsceenState::RESTART_FLASH_FADE_IN:
        m_fWhiteScreenTimer = kLoadingScreenFlashHold;
        // Without a menu the quit is skipped, but the flash still runs to its end.
        if (cEasyMenu* menu = cEasyMenu::GetInstance())
            menu->ButtonQuitPressed();
        break;
    case eFullsceenState::TUTORIAL_FLASH_FADE_IN:
        m_fWhiteScreenTimer = kLoadingScreenFlashHold;
        LoadingScreenNeed(cGameManager::GetInstance())->StartTutorial();
        break;
    default:
        // The drone flash: a hold with no action started from here.
        m_fWhiteScreenTimer = kLoadingScreenFlashHold;
        break;
    }
}

void cLoadingScreen::UpdateWhiteScreen(float deltaTime, bool waitForTheTrack)
{
    // Clamped at zero so the equality tests hold: a 0.15 s hold at 0.06 s a frame goes 0.09, 0.03,
    // 0 and ends on the third frame.
    m_fWhiteScreenTimer = std::max(0.0f, m_fWhiteScreenTimer - deltaTime);
    if (!waitForTheTrack)
    {
        if (m_fWhiteScreenTimer == 0.0f)
            m_State = static_cast<eFullsceenState>(static_cast<int32_t>(m_State) + 1);
        return;
    }
    // The white covers the rebuilding of the track.
    if (cGameInit* init = cGameInit::GetInstance(); init != nullptr && m_LoadingMainScene != nullptr)
        init->m_fMainSceneLoadingProgress = m_LoadingMainScene->get_progress() * 16.0f;
    // No load operation counts as done here, whereas UpdateLoading keeps waiting without one.
    const bool sceneDone = m_LoadingMainScene == nullptr || m_LoadingMainScene->get_isDone();
    cGameManager* game = cGameManager::GetInstance();
    cUIManager* ui = cUIManager::GetInstance();
    // All conditions must hold in the same frame, so the timer is only the shortest hold. A
    // missing UI manager does not block the fade; a missing game manager does.
    if (sceneDone && game != nullptr && game->IsGameLoaded() && m_fWhiteScreenTimer == 0.0f &&
        (ui == nullptr || !ui->IsWaitingForPages()))
        m_State = static_cast<eFullsceenState>(static_cast<int32_t>(m_State) + 1);
}

void cLoadingScreen::UpdateFadeOut(float deltaTime)
{
    // The fade-in in reverse, clamped so that the test for exactly zero is met.
    const float alpha = std::max(0.0f, m_CanvasGroup->get_alpha() - kLoadingScreenFlashRate * deltaTime);
    m_CanvasGroup->set_alpha(alpha);
    if (alpha != 0.0f)
        return;
    m_State = eFullsceenState::IDLE;
    m_WhiteScreen->SetActive(false);
    // Touches pass again.
    EnableComponents(false);
}

void cLoadingScreen::RegisterManagedClass()
{
    using namespace Managed;
    using T = cLoadingScreen;
    // Fields and methods are registered under these strings, odd spellings included, so a rename
    // has to reach whatever looks them up by name.
    ClassBuilder<T>(kGameAssemblyFileName, "", "cLoadingScreen", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LoadingMainScene", &T::m_LoadingMainScene, kFieldPrivate | kFieldNotSerialized)
        .Field("m_CanvasGroup", &T::m_CanvasGroup, kFieldPrivate | kFieldNotSerialized)
        .Field("m_LoadingScreen", &T::m_LoadingScreen)
        .Field("m_WhiteScreen", &T::m_WhiteScreen)
        .Field("m_State", &T::m_State, kFieldPrivate | kFieldNotSerialized)
        .Field("m_BackgroundImage", &T::m_BackgroundImage)
        .Field("m_UseFancyTransition", &T::m_UseFancyTransition)
        .Field("m_FillMethod", &T::m_FillMethod)
        .Field("m_FillOrigin", &T::m_FillOrigin)
        .Field("m_Clockwise", &T::m_Clockwise)
        .Field("m_FillSpeed", &T::m_FillSpeed)
        .Field("m_fWhiteScreenTimer", &T::m_fWhiteScreenTimer, kFieldPrivate | kFieldNotSerialized)
        .Field("m_DelayBeforeFadeOut", &T::m_DelayBeforeFadeOut)
        .Field("m_DelayTimer", &T::m_DelayTimer, kFieldPrivate | kFieldNotSerialized)
        .Field("m_GraphicRaycaster", &T::m_GraphicRaycaster, kFieldPrivate | kFieldNotSerialized)
        .Field("m_Canvas", &T::m_Canvas, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bTutorialTriggerOnStart", &T::m_bTutorialTriggerOnStart, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::Awake>("Awake", kMethodPrivate)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::Setup>("Setup")
        .Method<&T::OnAwake>("OnAwake")
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::IsIdle>("IsIdle")
        .Method<&T::EnableComponents>("EnableComponents")
        .Method<&T::StartFullScreenTransitionToWhiteForAirdrop>("StartFullScreenTransitionToWhiteForAirdrop")
        .Method<&T::StartFullScreenStrasitonOnQuit>("StartFullScreenStrasitonOnQuit")
        .Method<&T::StartFullScreenTransitionOnTutorialStart>("StartFullScreenTransitionOnTutorialStart")
        .Method<&T::StartFullScreenTransitionDrone>("StartFullScreenTransitionDrone")
        .Done();
}
