// The run's least forms: cAnimationController, cInputManager, cRunner, cBoost, cDrone,
// cCharacterPerkManager, cShootingManager, cEasyMenu, cStartCounter, cTutorialManager and
// cLoadingScreen (their issues complete each in its own file).
#include "Game/GameClasses.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/Boost.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/TutorialManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

#include <string>

namespace
{
const char* RunLeastFormsBool(bool value)
{
    return value ? "true" : "false";
}
} // namespace

// cAnimationController

void cAnimationController::StartIntroRun()
{
    RunCallLogAdd("cAnimationController.StartIntroRun");
    m_bIntroRunPending = true;
}

void cAnimationController::Update()
{
    if (!m_bIntroRunPending)
        return;
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr || game->IsGamePaused())
        return;
    m_bIntroRunPending = false;
    game->StartRun();
}

void cAnimationController::TriggerGameStarted(bool instant)
{
    RunCallLogAdd(std::string("cAnimationController.TriggerGameStarted ") + RunLeastFormsBool(instant));
}

void cAnimationController::TriggerCharacterChange(bool instant)
{
    RunCallLogAdd(std::string("cAnimationController.TriggerCharacterChange ") + RunLeastFormsBool(instant));
}

void cAnimationController::TriggerAnimation(eType type)
{
    RunCallLogAdd("cAnimationController.TriggerAnimation " + std::to_string(static_cast<int32_t>(type)));
}

void cAnimationController::ContinueGame()
{
    RunCallLogAdd("cAnimationController.ContinueGame");
}

void cAnimationController::ResetGame()
{
    RunCallLogAdd("cAnimationController.ResetGame");
    m_bIntroRunPending = false;
    m_bJumping = false;
    m_bSliding = false;
}

void cAnimationController::DisableParachute()
{
    RunCallLogAdd("cAnimationController.DisableParachute");
}

void cAnimationController::SetShooting(bool shooting)
{
    RunCallLogAdd(std::string("cAnimationController.SetShooting ") + RunLeastFormsBool(shooting));
}

void cAnimationController::RegisterManagedClass()
{
    using namespace Managed;
    using A = cAnimationController;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<A>(kGameAssemblyFileName, "", "cAnimationController", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CharacterAnimator", &A::m_CharacterAnimator)
        .Field("m_ParachuteAnimator", &A::m_ParachuteAnimator)
        .Field("m_bJumping", &A::m_bJumping, state)
        .Field("m_bSliding", &A::m_bSliding, state)
        .Field("m_bRunnerIdleOnStart", &A::m_bRunnerIdleOnStart, state)
        .Field("m_fLaneSwitchTime", &A::m_fLaneSwitchTime, state)
        .Field("m_CharacterController", &A::m_CharacterController, state)
        .Field("m_bIntroRunPending", &A::m_bIntroRunPending, state)
        .Method<&A::StartIntroRun>("StartIntroRun")
        .Method<&A::Update>("Update", kMethodPrivate)
        .Method<&A::IsJumping>("IsJumping")
        .Method<&A::IsSliding>("IsSliding")
        .Method<&A::TriggerGameStarted>("TriggerGameStarted")
        .Method<&A::ContinueGame>("ContinueGame")
        .Method<&A::ResetGame>("ResetGame")
        .Done();
}

// cInputManager

void cInputManager::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cInputManager>(kGameAssemblyFileName, "", "cInputManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Resets", &cInputManager::m_Resets, kFieldPrivate | kFieldNotSerialized)
        .Method<&cInputManager::ResetInput>("ResetInput")
        .Done();
}

// cRunner

float cRunner::GetDeathAnimationTime(eAnimationTime type) const
{
    const int32_t index = static_cast<int32_t>(type);
    if (type == eAnimationTime::DEATH_LASER)
        return 2.0f;
    if (index < 0 || index > static_cast<int32_t>(eAnimationTime::DEATH_LASER) || m_fAnimationTime == nullptr ||
        index >= m_fAnimationTime->m_Length)
        return 3.0f;
    return (*m_fAnimationTime)[index];
}

void cRunner::RegisterManagedClass()
{
    using namespace Managed;
    using R = cRunner;
    ClassBuilder<R>(kGameAssemblyFileName, "", "cRunner", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_fAnimationTime", &R::m_fAnimationTime)
        .Field("m_CharacterMaterials", &R::m_CharacterMaterials)
        .Field("m_GadgetAttachPoint", &R::m_GadgetAttachPoint)
        .Field("m_RunnerMesh", &R::m_RunnerMesh)
        .Field("m_PlayerCollider", &R::m_PlayerCollider)
        .Field("m_GemMagnetTrigger", &R::m_GemMagnetTrigger)
        .Field("m_GemJetpackTrigger", &R::m_GemJetpackTrigger)
        .Field("m_FootstepEffects", &R::m_FootstepEffects)
        .Field("m_bGunActive", &R::m_bGunActive, kFieldPrivate | kFieldNotSerialized)
        .Method<&R::GetDeathAnimationTime>("GetDeathAnimationTime")
        .Method<&R::SetGunActive>("SetGunActive")
        .Done();
}

// cBoost

void cBoost::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cBoost>(kGameAssemblyFileName, "", "cBoost", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bBoostActive", &cBoost::m_bBoostActive, kFieldPublic | kFieldNotSerialized)
        .Done();
}

// cDrone

void RegisterManagedClass(eDeactivationType*)
{
    Managed::ClassBuilder<eDeactivationType>(kGameAssemblyFileName, "", "eDeactivationType").Done();
}

void cDroneAnimator::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cDroneAnimator>(kGameAssemblyFileName, "", "cDroneAnimator", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_fLaneFloat", &cDroneAnimator::m_fLaneFloat, kFieldPrivate | kFieldNotSerialized)
        .Method<&cDroneAnimator::SetLaneFloat>("SetLaneFloat")
        .Done();
}

void cDrone::Deactivate(eDeactivationType type)
{
    RunCallLogAdd("cDrone.Deactivate " + std::to_string(static_cast<int32_t>(type)));
    m_bActive = false;
    m_fDroneActivationCooldown = 0.0f;
}

void cDrone::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<cDrone>(kGameAssemblyFileName, "", "cDrone", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bActive", &cDrone::m_bActive, state)
        .Field("m_fDroneActivationCooldown", &cDrone::m_fDroneActivationCooldown, state)
        .Field("m_Animations", &cDrone::m_Animations, state)
        .Method<&cDrone::Deactivate>("Deactivate")
        .Method<&cDrone::PlayTurnSound>("PlayTurnSound")
        .Done();
}

// cCharacterPerkManager

void cCharacterPerkManager::Awake()
{
    if (GetInstance() == nullptr)
        m_sInstance = this;
}

void cCharacterPerkManager::SetPerk(int32_t runner)
{
    RunCallLogAdd("cCharacterPerkManager.SetPerk " + std::to_string(runner));
}

void cCharacterPerkManager::SetPerkScoreMultiplier()
{
    RunCallLogAdd("cCharacterPerkManager.SetPerkScoreMultiplier");
}

void cCharacterPerkManager::SetPerkDiamondMultiplier()
{
    RunCallLogAdd("cCharacterPerkManager.SetPerkDiamondMultiplier");
    if (cGameManager* game = cGameManager::GetInstance())
        game->UpdateDiamondMultiplier();
}

void cCharacterPerkManager::RegisterManagedClass()
{
    using namespace Managed;
    using P = cCharacterPerkManager;
    ClassBuilder<P>(kGameAssemblyFileName, "", "cCharacterPerkManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CurrentPerk", &P::m_CurrentPerk, kFieldPublic | kFieldNotSerialized)
        .StaticField("m_sInstance", &P::m_sInstance, kFieldPrivate)
        .Method<&P::Awake>("Awake", kMethodPrivate)
        .Method<&P::SetPerkScoreMultiplier>("SetPerkScoreMultiplier")
        .Method<&P::SetPerkDiamondMultiplier>("SetPerkDiamondMultiplier")
        .Done();
}

// cShootingManager

void cShootingManager::SetShootingActive(bool active)
{
    RunCallLogAdd(std::string("cShootingManager.SetShootingActive ") + RunLeastFormsBool(active));
    m_bShootingActive = active;
}

void cShootingManager::ResetGame()
{
    RunCallLogAdd("cShootingManager.ResetGame");
    m_bShootingActive = false;
}

void cShootingManager::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cShootingManager>(kGameAssemblyFileName, "", "cShootingManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bShootingActive", &cShootingManager::m_bShootingActive, kFieldPublic | kFieldNotSerialized)
        .Method<&cShootingManager::SetShootingActive>("SetShootingActive")
        .Method<&cShootingManager::IsShootingActive>("IsShootingActive")
        .Method<&cShootingManager::ResetGame>("ResetGame")
        .Done();
}

// cEasyMenu

void RegisterManagedClass(eButton*)
{
    Managed::ClassBuilder<eButton>(kGameAssemblyFileName, "", "eButton").Done();
}

void RegisterManagedClass(eProgressBar*)
{
    Managed::ClassBuilder<eProgressBar>(kGameAssemblyFileName, "", "eProgressBar").Done();
}

void cEasyMenu::Awake()
{
    if (GetInstance() == nullptr)
        m_Instance = this;
    else if (GetInstance() != this)
        DestroyImmediate(get_gameObject());
}

namespace
{
std::string RunLeastFormsButtonCall(const char* name, eButton button, std::optional<int32_t> value)
{
    std::string call = std::string("cEasyMenu.") + name + " " + std::to_string(static_cast<int32_t>(button));
    if (value)
        call += " " + std::to_string(*value);
    return call;
}
} // namespace

void cEasyMenu::ShowButton(eButton button, std::optional<int32_t> value)
{
    RunCallLogAdd(RunLeastFormsButtonCall("ShowButton", button, value));
}

void cEasyMenu::HideButton(eButton button, std::optional<int32_t> value)
{
    RunCallLogAdd(RunLeastFormsButtonCall("HideButton", button, value));
}

void cEasyMenu::ShowBar(eProgressBar bar)
{
    RunCallLogAdd("cEasyMenu.ShowBar " + std::to_string(static_cast<int32_t>(bar)));
}

void cEasyMenu::HideBar(eProgressBar bar)
{
    RunCallLogAdd("cEasyMenu.HideBar " + std::to_string(static_cast<int32_t>(bar)));
}

void cEasyMenu::ShowInGame()
{
    RunCallLogAdd("cEasyMenu.ShowInGame");
}

void cEasyMenu::ResetGame()
{
    RunCallLogAdd("cEasyMenu.ResetGame");
}

void cEasyMenu::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cEasyMenu>(kGameAssemblyFileName, "", "cEasyMenu", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &cEasyMenu::m_Instance, kFieldPrivate)
        .Method<&cEasyMenu::Awake>("Awake", kMethodPrivate)
        .Method<&cEasyMenu::ShowInGame>("ShowInGame")
        .Method<&cEasyMenu::ResetGame>("ResetGame")
        .Done();
}

// cStartCounter

void cStartCounter::Start()
{
    if (cGameManager* game = cGameManager::GetInstance())
        game->m_StartCounter = this;
}

void cStartCounter::StartCounter(bool bGamePaused, bool gameStart)
{
    RunCallLogAdd(std::string("cStartCounter.StartCounter ") + RunLeastFormsBool(bGamePaused) + " " +
                  RunLeastFormsBool(gameStart));
    // No count yet: a resume ends at once, unpausing the game as the count's end does.
    if (bGamePaused)
        if (cGameManager* game = cGameManager::GetInstance())
            game->SetPause(false);
}

void cStartCounter::CancelCounter()
{
    RunCallLogAdd("cStartCounter.CancelCounter");
}

void cStartCounter::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cStartCounter>(kGameAssemblyFileName, "", "cStartCounter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cStartCounter::Start>("Start", kMethodPrivate)
        .Method<&cStartCounter::StartCounter>("StartCounter")
        .Method<&cStartCounter::CancelCounter>("CancelCounter")
        .Done();
}

// cTutorialManager

void RegisterManagedClass(cTutorialManager::eStage*)
{
    Managed::ClassBuilder<cTutorialManager::eStage>(kGameAssemblyFileName, "", "cTutorialManager/eStage", nullptr,
                                                      Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

void RegisterManagedClass(cTutorialManager::eInput*)
{
    Managed::ClassBuilder<cTutorialManager::eInput>(kGameAssemblyFileName, "", "cTutorialManager/eInput", nullptr,
                                                      Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

void cTutorialManager::PrepareTutorial()
{
    RunCallLogAdd("cTutorialManager.PrepareTutorial");
}

void cTutorialManager::SetTutorialStage(eStage stage)
{
    RunCallLogAdd("cTutorialManager.SetTutorialStage " + std::to_string(static_cast<int32_t>(stage)));
    m_Stage = stage;
}

void cTutorialManager::RegisterManagedClass()
{
    using namespace Managed;
    using T = cTutorialManager;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cTutorialManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bTutorialEnabled", &T::m_bTutorialEnabled, state)
        .Field("m_Stage", &T::m_Stage, state)
        .Field("m_WaitForInput", &T::m_WaitForInput, state)
        .Method<&T::PrepareTutorial>("PrepareTutorial")
        .Done();
}

// cLoadingScreen

void RegisterManagedClass(eFullsceenState*)
{
    Managed::ClassBuilder<eFullsceenState>(kGameAssemblyFileName, "", "eFullsceenState").Done();
}

void cLoadingScreen::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cLoadingScreen>(kGameAssemblyFileName, "", "cLoadingScreen", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_WhiteScreen", &cLoadingScreen::m_WhiteScreen)
        .Field("m_State", &cLoadingScreen::m_State, kFieldPrivate | kFieldNotSerialized)
        .Done();
}
