/*
 * Sets up the run's singleton and does its upkeep each frame. Awake claims the singleton, sorts
 * the device into a quality class and reads the saved switches. Start then finds the scene's other
 * components and hooks the page events that OnDestroy unhooks. Update ends an advertisement first,
 * then respects the pause, then moves a dead runner on to game over and results, and last books
 * the played seconds. The flags m_bRunnerMode, m_bRunnerDead, m_bGamePaused and m_bAdShowing tie
 * it to the run's methods in GameManagerRun.cpp, which set them.
 */
#include "Game/Run/GameManager.h"

#include "Game/GameClasses.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/World/AudioManager.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/LightmapManager.h"
#include "Game/World/SectionsManager.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/UI/UITabs.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Time.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedString.h"

// OnDestroy leaves this pointer set, so being non-null does not prove that the object still lives;
// Awake asks a Ref about that as well.
cGameManager* cGameManager::s_Instance = nullptr;

namespace
{
// Device generations the device classes are made of.
constexpr int32_t kGameManagerIPhone4 = 8;
constexpr int32_t kGameManagerIPad2Gen = 10;
constexpr int32_t kGameManagerIPhone4S = 11;
constexpr int32_t kGameManagerIPodTouch5Gen = 14;
constexpr int32_t kGameManagerIPadMini1Gen = 15;

// Lets a lookup and the member call on its result stand in one expression: a null raises here,
// before the call that would use it.
template <typename T> T* GameManagerNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

// Two things can be missing, the component and its record, and either one raises. Awake does not
// go through here for the component because it can do without it.
cSaveDataPlayer* GameManagerPlayerRecord()
{
    return GameManagerNeed(GameManagerNeed(cSaveDataComponent_Player::GetInstance())->GetSaveData());
}

// Update asks for this name on each frame in which the runner is dead and runner mode is over, so
// the string is made once and not once per frame.
Managed::StringObject* GameManagerResultsPage()
{
    static Managed::StringObject* const s_Page = [] {
        Managed::StringObject* page = Managed::StringNew("Results_Results");
        // The handle keeps the collector from freeing a string that only a C++ static refers to.
        // Its value is dropped because the string is not meant to be released.
        Managed::GCHandleNew(page); // kept for the process
        return page;
    }();
    return s_Page;
}
} // namespace

// The pointer parameter is unnamed and unused: its type alone selects the overload, here and in
// the three functions that follow.
void RegisterManagedClass(eContinueStage*)
{
    Managed::ClassBuilder<eContinueStage>(kGameAssemblyFileName, "", "eContinueStage").Done();
}

void RegisterManagedClass(eAnimationTime*)
{
    Managed::ClassBuilder<eAnimationTime>(kGameAssemblyFileName, "", "eAnimationTime").Done();
}

void RegisterManagedClass(eBoosts*)
{
    Managed::ClassBuilder<eBoosts>(kGameAssemblyFileName, "", "eBoosts").Done();
}

void RegisterManagedClass(eGemType*)
{
    Managed::ClassBuilder<eGemType>(kGameAssemblyFileName, "", "eGemType").Done();
}

// The record is also a field of cGameManager, where LogBlockBalancingTelemetry fills its five
// strings.
void sBlockBalancingTelemetryLog::RegisterManagedClass()
{
    using S = sBlockBalancingTelemetryLog;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "sBlockBalancingTelemetryLog")
        .Field("blockName", &S::blockName)
        .Field("eventName", &S::eventName)
        .Field("previousBlockName", &S::previousBlockName)
        .Field("helperName", &S::helperName)
        .Field("SpeedOfCharacter", &S::SpeedOfCharacter)
        .Done();
}

// The dictionary serves as a set of page names. Built in the constructor, it exists before Start
// hooks the first page event that looks into it.
cGameManager::cGameManager() : m_PagesToDoSoundEffectOn(Managed::DictionaryNew())
{
    static const char* const kPagesWithTransitionSound[] = {
        "Mission_Objectives", "Gradient_BG_Microfilms", "Gradient_BG_Gems", "Store_White_Background_Bottom",
        "Leaderboard_White_Background", "Settings", "pause_ui_page", "Results_Results"};
    // The stored value is null on purpose: CheckPagesForTransitionSound asks only whether the key
    // is there, and a page that is not listed stays silent.
    for (const char* page : kPagesWithTransitionSound)
        Managed::DictionarySet(m_PagesToDoSoundEffectOn, Managed::StringNew(page), nullptr);
}

// One list for the whole process, made on the first call and shared by all instances, so entries
// pile up across scene loads until a test clears them.
std::vector<std::string>& cGameManager::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Clears the mission set's distances and leaves the run's own alone: 900 metres into a run,
// m_fDistancePerRun stays 900 while the mission set counts from 0 again. The matching statistics
// follow at the next AddDistance, which writes these fields out.
void cGameManager::ResetMissionDistances()
{
    if (AreServiceCallsRecorded())
        Calls().push_back("ResetMissionDistances");
    m_fDistancePerMissionSet = 0.0f;
    m_fDistanceJunglePerMissionSet = 0.0f;
    m_fDistanceBasePerMissionSet = 0.0f;
    m_fDistanceTownPerMissionSet = 0.0f;
    m_fDistanceSnowPerMissionSet = 0.0f;
}

void cGameManager::RegisterManagedClass()
{
    using namespace Managed;
    using G = cGameManager;
    // Scene values come from the builder; run state is not serialized.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    // The strings are the names the runtime knows, so a renamed C++ member must keep its string;
    // the singleton, for one, is s_Instance here and "m_Instance" there. Fields listed without
    // flags take the builder's default instead of the run-state flags, so marking one of them as
    // state would cut it off from its scene value.
    ClassBuilder<G>(kGameAssemblyFileName, "", "cGameManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ContinueStage", &G::m_ContinueStage, state)
        .Field("MAX_NUMBER_OF_SECTIONS_ON_SCENE", &G::MAX_NUMBER_OF_SECTIONS_ON_SCENE)
        .Field("m_bGamePaused", &G::m_bGamePaused, state)
        .Field("m_CharacterController", &G::m_CharacterController, state)
        .Field("m_LightmapManager", &G::m_LightmapManager, state)
        .Field("m_AnimationController", &G::m_AnimationController, state)
        .Field("m_SectionsManager", &G::m_SectionsManager, state)
        .Field("m_CameraManager", &G::m_CameraManager, state)
        .Field("m_InputManager", &G::m_InputManager, state)
        .Field("m_bRunnerDead", &G::m_bRunnerDead, state)
        .Field("m_fDeadTimer", &G::m_fDeadTimer, state)
        .Field("m_bRunnerMode", &G::m_bRunnerMode, state)
        .Field("m_bExitedViaPause", &G::m_bExitedViaPause, state)
        .Field("m_TotalTimer", &G::m_TotalTimer, state)
        .Field("m_bGamePausedByPlayer", &G::m_bGamePausedByPlayer, state)
        .Field("m_bGamePausedByTutorial", &G::m_bGamePausedByTutorial, state)
        .Field("m_fDistancePerRun", &G::m_fDistancePerRun, state)
        .Field("m_fDistancePerRunNoJump", &G::m_fDistancePerRunNoJump, state)
        .Field("m_fDistancePerRunNoSlide", &G::m_fDistancePerRunNoSlide, state)
        .Field("m_fDistancePerRunNoGems", &G::m_fDistancePerRunNoGems, state)
        .Field("m_fDistancePerRunNoGadgets", &G::m_fDistancePerRunNoGadgets, state)
        .Field("m_fDistanceJunglePerRun", &G::m_fDistanceJunglePerRun, state)
        .Field("m_fDistanceBasePerRun", &G::m_fDistanceBasePerRun, state)
        .Field("m_fDistanceTownPerRun", &G::m_fDistanceTownPerRun, state)
        .Field("m_fDistanceSnowPerRun", &G::m_fDistanceSnowPerRun, state)
        .Field("m_fDistancePerMissionSet", &G::m_fDistancePerMissionSet, state)
        .Field("m_fDistanceJunglePerMissionSet", &G::m_fDistanceJunglePerMissionSet, state)
        .Field("m_fDistanceBasePerMissionSet", &G::m_fDistanceBasePerMissionSet, state)
        .Field("m_fDistanceTownPerMissionSet", &G::m_fDistanceTownPerMissionSet, state)
        .Field("m_fDistanceSnowPerMissionSet", &G::m_fDistanceSnowPerMissionSet, state)
        .Field("m_fDistanceAfterWorldPositionReset", &G::m_fDistanceAfterWorldPositionReset, state)
        .Field("m_fSpeedIncreased", &G::m_fSpeedIncreased, state)
        .Field("m_fNextGadgetPossibleIn", &G::m_fNextGadgetPossibleIn, state)
        .Field("m_fNextDCLetterPossibleIn", &G::m_fNextDCLetterPossibleIn, state)
        .Field("m_fNextMysteryBoxPossibleIn", &G::m_fNextMysteryBoxPossibleIn, state)
        .Field("m_iMysteryBoxRunCount", &G::m_iMysteryBoxRunCount, state)
        .Field("m_ScoreMultiplier", &G::m_ScoreMultiplier, state)
        .Field("m_DiamondMultiplier", &G::m_DiamondMultiplier, state)
        .Field("m_FullScreenUI", &G::m_FullScreenUI, state)
        .Field("m_BoostsManager", &G::m_BoostsManager)
        .Field("m_CameraFollow", &G::m_CameraFollow, state)
        .Field("m_bEndAirDrop", &G::m_bEndAirDrop, state)
        .Field("m_ContinueUsed", &G::m_ContinueUsed, state)
        .Field("m_PaidContinuesUsed", &G::m_PaidContinuesUsed, state)
        .Field("m_bVideoContinueUsed", &G::m_bVideoContinueUsed, state)
        .Field("m_bStartInAirDrop", &G::m_bStartInAirDrop, state)
        .Field("m_pShootingManager", &G::m_pShootingManager, state)
        .Field("m_bContinueMode", &G::m_bContinueMode, state)
        .Field("m_OwnGemCloner", &G::m_OwnGemCloner, state)
        .Field("m_StartCounter", &G::m_StartCounter, state)
        .Field("m_Tweakables", &G::m_Tweakables)
        .Field("m_AudioManager", &G::m_AudioManager)
        .Field("m_bMusicEnabled", &G::m_bMusicEnabled)
        .Field("m_bSoundEnabled", &G::m_bSoundEnabled)
        .Field("m_bShowTutorialOnGameStart", &G::m_bShowTutorialOnGameStart, state)
        .Field("m_bLowQuality", &G::m_bLowQuality, state)
        .Field("m_bIPhone4Quality", &G::m_bIPhone4Quality, state)
        .Field("m_DifficultyLevel", &G::m_DifficultyLevel, state)
        .Field("m_fCurrentRunnerSpeed", &G::m_fCurrentRunnerSpeed, state)
        .Field("m_fMaximumRunnerSpeed", &G::m_fMaximumRunnerSpeed, state)
        .Field("m_bAdShowing", &G::m_bAdShowing, state)
        .Field("m_bAdMusicWasPlaying", &G::m_bAdMusicWasPlaying, state)
        .Field("m_bAdSoundWasPlaying", &G::m_bAdSoundWasPlaying, state)
        .Field("m_DroneUsesLeftForRun", &G::m_DroneUsesLeftForRun, state)
        .Field("m_TutorialManager", &G::m_TutorialManager, state)
        .Field("m_EnvironmentPerRun", &G::m_EnvironmentPerRun, state)
        .Field("m_BlockBalancingTelemetryLog", &G::m_BlockBalancingTelemetryLog, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bIntroRunStarted", &G::m_bIntroRunStarted, kFieldPrivate | kFieldNotSerialized)
        .Field("m_PagesToDoSoundEffectOn", &G::m_PagesToDoSoundEffectOn, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &G::s_Instance, kFieldPrivate)
        .Method<&G::Awake>("Awake", kMethodPrivate)
        .Method<&G::Start>("Start", kMethodPrivate)
        .Method<&G::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&G::Update>("Update", kMethodPrivate)
        .Method<&G::OnApplicationPause>("OnApplicationPause", kMethodPrivate)
        .Method<&G::IsRunnerMode>("IsRunnerMode")
        .Method<&G::IsRunnerAlive>("IsRunnerAlive")
        .Method<&G::IsRunnerAliveAndRunnerMode>("IsRunnerAliveAndRunnerMode")
        .Method<&G::GetSectionsManager>("GetSectionsManager")
        .Method<&G::FinishAirDrop>("FinishAirDrop")
        .Method<&G::IsIntroRunStarted>("IsIntroRunStarted")
        .Method<&G::StartIntroRun>("StartIntroRun")
        .Method<&G::StartRun>("StartRun")
        .Method<&G::RestartGame>("RestartGame")
        .Method<&G::SetPause>("SetPause")
        .Method<&G::TryUnpauseGameDuringRun>("TryUnpauseGameDuringRun")
        .Method<&G::ToggleMusic>("ToggleMusic")
        .Method<&G::ToggleSound>("ToggleSound")
        .Method<&G::StartTutorial>("StartTutorial")
        .Method<&G::TryStartTutorial>("TryStartTutorial")
        .Method<&G::StartFullScreenTransitionToWhiteForAirdrop>("StartFullScreenTransitionToWhiteForAirdrop")
        .Method<&G::StartFullScreenTransitionOnGameQuit>("StartFullScreenTransitionOnGameQuit")
        .Method<&G::StartFullScreenTransitionOnTutorialStart>("StartFullScreenTransitionOnTutorialStart")
        .Method<&G::StartFullScreenTransitionOnDroneCollision>("StartFullScreenTransitionOnDroneCollision")
        .Method<&G::ShowContinueVideoAd>("ShowContinueVideoAd")
        .Method<&G::ShowRetryAd>("ShowRetryAd")
        .Method<&G::PlayUIBackSound>("PlayUIBackSound")
        .Method<&G::PlayTabSound>("PlayTabSound")
        .Method<&G::IsGamePaused>("IsGamePaused")
        .Method<&G::GadgetUsedStats>("GadgetUsedStats")
        .Method<&G::GemCollectedStats>("GemCollectedStats")
        .Method<&G::SlidStats>("SlidStats")
        .Method<&G::JumpedStats>("JumpedStats")
        .Method<&G::ResetMissionDistances>("ResetMissionDistances")
        .Done();
}

// Takes a copy, which AddDistance and AddScore then use. A multiplier changed in the player record
// has no effect on the score until this is called again.
void cGameManager::UpdateScoreMultiplier()
{
    m_ScoreMultiplier = GameManagerPlayerRecord()->GetScoreMultiplier(true);
}

// Also a copy, read by UpdateGemsCollected, which treats a value below 2 as 1.
void cGameManager::UpdateDiamondMultiplier()
{
    m_DiamondMultiplier = GameManagerPlayerRecord()->GetTemporaryDiamondMultiplier();
}

// The area is a static tunable, not a member, so it outlasts this object; ChangeStartSection is
// what writes it.
eEnvironment cGameManager::GetCurrentStartSection() const
{
    return cTweakables::m_StartInEnvironment;
}

// The counter is a number of runs to wait. StartIntroRun takes one off per run and stops at 0, so
// a wait of 3 is used up by the third start.
void cGameManager::MysteryBoxCollected()
{
    m_iMysteryBoxRunCount = cTweakables::m_MysteryBoxCollectedRunWait;
}

// Shares its counter with MysteryBoxCollected, so collecting a box after it has spawned replaces
// the spawn's wait and does not add to it.
void cGameManager::MysteryBoxSpawned()
{
    m_iMysteryBoxRunCount = cTweakables::m_MysteryBoxSpawnedRunWait;
}

// Does nothing without a character controller, unlike the sound methods below, which raise when
// their manager is missing.
void cGameManager::SetMainCharacterShader()
{
    if (m_CharacterController)
        m_CharacterController->SetMainCharacterShader();
}

// The argument is ignored: both values start the tutorial.
void cGameManager::TryStartTutorial(bool)
{
    StartTutorial();
}

// The last argument allows duplicates, so a quick second press is heard even while the first sound
// still plays.
void cGameManager::PlayUIBackSound()
{
    GameManagerNeed(m_AudioManager)->TryPlaySound(UI_BACK, cAudioManager::kNoDelay, true);
}

void cGameManager::PlayTabSound()
{
    GameManagerNeed(m_AudioManager)->TryPlaySound(UI_BUTTON_PRESS, cAudioManager::kNoDelay, true);
}

// The test for a duplicate comes before everything else, so a second manager leaves the singleton,
// the time scale and the tunables untouched.
void cGameManager::Awake()
{
    // The first test covers the time before any Awake, the second an earlier manager destroyed
    // with its scene. In both cases this object takes over the singleton.
    if (s_Instance != nullptr && OrvexEngine::Ref<cGameManager>(s_Instance))
    {
        // The game manager is not kept across scene loads: a second one removes itself.
        DestroyImmediate(get_gameObject());
        return;
    }
    // Set before the components below are added, so that they can already find the manager through
    // GetInstance.
    s_Instance = this;
    // On other platforms the section limit keeps its scene or default value and both quality flags
    // stay as they were.
    if (OrvexEngine::Application::get_platform() == OrvexEngine::RuntimePlatform::IPhonePlayer)
    {
        switch (::Device_get_generation())
        {
        case kGameManagerIPhone4:
            // Falls through on purpose: this device gets its own flag and also the low quality and
            // the limit of 4 sections that the next case sets.
            m_bIPhone4Quality = true;
            [[fallthrough]];
        case kGameManagerIPhone4S:
            m_bLowQuality = true;
            MAX_NUMBER_OF_SECTIONS_ON_SCENE = 4;
            break;
        case kGameManagerIPadMini1Gen:
        case kGameManagerIPodTouch5Gen:
        case kGameManagerIPad2Gen:
            m_bLowQuality = true;
            MAX_NUMBER_OF_SECTIONS_ON_SCENE = 5;
            break;
        // Writes 7 even if the scene held another number, so on the phone platform the device
        // class alone decides the limit.
        default: MAX_NUMBER_OF_SECTIONS_ON_SCENE = 7; break;
        }
    }
    m_DroneUsesLeftForRun = 0;
    // The time scale belongs to the engine, not to the scene, so a slowed value from before the
    // load would otherwise carry over.
    OrvexEngine::Time::set_timeScale(1.0f);
    m_bRunnerMode = false;
    m_LightmapManager = GetComponent<cLightmapManager>();
    // The shooting and tutorial managers are added in code and need no place in the scene, whereas
    // the lightmap manager must already sit on this game object.
    m_pShootingManager = get_gameObject()->AddComponent<cShootingManager>();
    m_TutorialManager = get_gameObject()->AddComponent<cTutorialManager>();
    // The new object is not kept: the code reads the tunables through cTweakables' static members.
    OrvexEngine::Object::Instantiate(m_Tweakables);
    // Without the save component the switches keep their scene or default values and no tutorial
    // is asked for.
    if (cSaveDataComponent_Player* component = cSaveDataComponent_Player::GetInstance())
    {
        cSaveDataPlayer* player = GameManagerNeed(component->GetSaveData());
        m_bShowTutorialOnGameStart = !player->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL);
        // The record stores "disabled" while the field means "enabled", so the value is turned
        // round here, and ToggleMusic turns it round again when it saves.
        m_bMusicEnabled = !player->GetPlayerSetting(PLAYER_SETTINGS_MUSIC_DISABLED);
        m_bSoundEnabled = !player->GetPlayerSetting(PLAYER_SETTINGS_SFX_DISABLED);
    }
}

namespace
{
// The event hands back the object given to Add as a bare header; the cast holds because Start
// passes only `this`.
void GameManagerOnPageShow(Managed::ObjectHeader* target, Managed::StringObject* pageName)
{
    static_cast<cGameManager*>(target)->OnPageShow(pageName);
}

void GameManagerOnBack(Managed::ObjectHeader* target)
{
    static_cast<cGameManager*>(target)->PlayUIBackSound();
}

void GameManagerOnTab(Managed::ObjectHeader* target)
{
    static_cast<cGameManager*>(target)->PlayTabSound();
}

// "<game object>: <what> not found!", and Start goes on.
void GameManagerNotFound(cGameManager* game, const char* what)
{
    // Logging is all that happens: the reference stays empty, and its first use without a truth
    // test raises later on.
    const std::string text = Managed::StringToUTF8(game->get_gameObject()->ToString()) + ": " + what + " not found!";
    OrvexEngine::Debug::LogError(Managed::StringNew(text.c_str()));
}
} // namespace

// The events are static and outlive the scene. Removal goes by target, so a hook added to a
// further event in Start needs its own line here.
void cGameManager::OnDestroy()
{
    cUIPage::OnPageHide.Remove(this);
    cUIPage::OnPageShow.Remove(this);
    cUIPage::OnPageClosedViaBackButton.Remove(this);
    cUITab::OnTabPressed.Remove(this);
}

// Each component is looked up and tested on its own, so one that is not found is logged and the
// search goes on with the next.
void cGameManager::Start()
{
    // Both page events play the page sound (the hide handler is the same as the show handler).
    cUIPage::OnPageHide.Add(this, &GameManagerOnPageShow);
    cUIPage::OnPageShow.Add(this, &GameManagerOnPageShow);
    cUITab::OnTabPressed.Add(this, &GameManagerOnTab);
    // Only a starting value: SetRunnerDead replaces it with the length of the death animation
    // before Update counts it down for a death.
    m_fDeadTimer = 5.0f;

    using OrvexEngine::GameObject;
    m_CharacterController = GameObject::FindGameObjectWithTag(Managed::StringNew("Player"))->GetComponent<cCharacterController>();
    if (!m_CharacterController)
        GameManagerNotFound(this, "cCharacterController");
    m_AnimationController = FindObjectOfType<cAnimationController>();
    if (!m_AnimationController)
        GameManagerNotFound(this, "cAnimationController");
    m_SectionsManager = FindObjectOfType<cSectionsManager>();
    if (!m_SectionsManager)
        GameManagerNotFound(this, "cSectionsManager");
    // A missing main camera raises and ends Start here, so the loading screen, the spawn distances
    // and the back button's hook would not be set.
    m_CameraManager = GameManagerNeed(OrvexEngine::Camera::get_main())->GetComponent<cCameraManager>();
    if (!m_CameraManager)
        GameManagerNotFound(this, "cCameraManager");
    m_FullScreenUI = GameObject::FindGameObjectWithTag(Managed::StringNew("FullscreenUI"))->GetComponent<cLoadingScreen>();
    if (!m_FullScreenUI)
        GameManagerNotFound(this, "cLoadingScreen");

    // AddDistance counts these distances down as the runner moves, and RestartGame sets them to
    // the same values again.
    m_fNextGadgetPossibleIn = static_cast<float>(cTweakables::m_PickupSpawnDistance);
    m_fNextDCLetterPossibleIn = static_cast<float>(cTweakables::m_DailyLetterSpawnDistance);
    RandomiseMysteryBoxDistance();
    cUIPage::OnPageClosedViaBackButton.Add(this, &GameManagerOnBack);
    // This is a setting of the engine's input as a whole, so it holds beyond this component.
    OrvexEngine::Input::set_multiTouchEnabled(false);
}

// The order of the tests matters. An advertisement pauses the game, so it must be looked at before
// the pause test, or its end would go unnoticed and the game would stay paused.
void cGameManager::Update()
{
    if (m_bAdShowing)
    {
        if (GameManagerNeed(AdFrameworkManager::GetInstance())->IsActive())
            return;
        m_bAdShowing = false;
        if (m_bAdMusicWasPlaying)
        {
            // Brings back only what ShowContinueVideoAd faded out. ShowRetryAd sets neither of the
            // two flags, so after its advertisement just the pause is lifted.
            GameManagerNeed(m_AudioManager)->FadeMusic(true, 0.5f);
            m_bAdMusicWasPlaying = false;
        }
        if (m_bAdSoundWasPlaying)
        {
            // ToggleSound flips the switch, so it may run only if the advertisement's start
            // flipped it before; otherwise it would reverse the player's own choice.
            ToggleSound();
            m_bAdSoundWasPlaying = false;
        }
        SetPause(false);
        return;
    }
    // Stops the death timer and the played time too, not just the run.
    if (m_bGamePaused)
        return;
    // A death goes through two phases: runner mode stays on while the timer runs, then goes off
    // with the game-over music; after that the code waits for the results page.
    if (m_bRunnerDead)
    {
        if (m_bRunnerMode)
        {
            m_fDeadTimer -= OrvexEngine::Time::get_deltaTime();
            // Strictly below zero: a timer of 1.5 with frames of 0.5 seconds goes 1.0, 0.5, 0.0,
            // -0.5 and ends on the fourth frame.
            if (m_fDeadTimer < 0.0f)
            {
                m_bRunnerMode = false;
                GameManagerNeed(m_AudioManager)->PlayMusic(eMusic::GAME_OVER);
            }
        }
        else if (GameManagerNeed(cUIManager::GetInstance())->IsPageVisible(GameManagerResultsPage()))
        {
            // Clears m_bRunnerDead, so this branch is taken once per death although the page stays
            // visible. The results music comes after it because the restart also resets the audio
            // manager.
            RestartGame();
            m_AnimationController->TriggerGameStarted(false);
            GameManagerNeed(m_AudioManager)->PlayMusic(eMusic::RESULTS);
        }
    }
    UpdateStatsTimers();
    if (m_bRunnerMode)
    {
        m_AnimationController->SetJumping();
        m_AnimationController->SetSliding();
    }
}

void cGameManager::UpdateStatsTimers()
{
    // Time before the track has its first section counts for nothing, and the switch below relies
    // on the section being there.
    if (!m_SectionsManager->m_MainSection)
        return;
    m_TotalTimer += OrvexEngine::Time::get_deltaTime();
    // Frames add up until more than a second is reached; the statistics count whole seconds.
    if (m_TotalTimer <= 1.0f)
        return;
    // Subtracting keeps the remainder: 0.98 plus a frame of 0.03 gives 1.01, which books one
    // second and leaves 0.01. One call books one second at most, so a frame of 2.5 seconds leaves
    // 1.5 for the next calls.
    m_TotalTimer -= 1.0f;
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (stats == nullptr)
        return;
    // Counts time in the menus too, since runner mode is tested only afterwards.
    stats->IncrementStat(INTSTAT_TOTAL_TIME_PLAYED, STATPERIOD_ALL_TIME, 1);
    if (!m_bRunnerMode)
        return;
    // Runner mode lasts until the death timer ends, so the seconds of the death animation count as
    // run time.
    stats->IncrementStat(INTSTAT_TIME_RUN, STATPERIOD_CURRENT_GAME, 1);
    switch (m_SectionsManager->m_MainSection->m_EnvironmentType)
    {
    case eEnvironment::JUNGLE: stats->IncrementStat(INTSTAT_TIME_RUN_JUNGLE, STATPERIOD_CURRENT_GAME, 1); break;
    case eEnvironment::TOWN: stats->IncrementStat(INTSTAT_TIME_RUN_TOWN, STATPERIOD_CURRENT_GAME, 1); break;
    case eEnvironment::SNOW: stats->IncrementStat(INTSTAT_TIME_RUN_SNOW, STATPERIOD_CURRENT_GAME, 1); break;
    case eEnvironment::BASE: stats->IncrementStat(INTSTAT_TIME_RUN_BASE, STATPERIOD_CURRENT_GAME, 1); break;
    default: break;
    }
}
