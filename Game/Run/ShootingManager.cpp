/*
 * Runs the shooting at a base: shots count towards a quota that grows from base to base, and also
 * wear down the targets in range. SetShootingActive(true) opens a base, Update runs the page
 * timers and reads from the animation whether shooting is allowed, and TryMakeShot hits the
 * nearest target, scores and calls OnBaseDestroyed once the quota is met. Targets come and go
 * through AddDestructibleObject and RemoveDestructibleObject. Two parallel lists hold the targets
 * and their hits, so an insertion or removal must touch both at the same index.
 */
#include "Game/Run/ShootingManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/ShootingDestructible.h"
#include "Game/Run/Tweakables.h"
#include "Game/UI/UIManager.h"
#include "Game/World/CameraManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Internal/ManagedListEdits.h"
#include "ScriptApi/Vector3.h"

#include <string>

using OrvexEngine::Ref;

namespace
{
template <typename T> Managed::List<T>* ShootingNewList()
{
    return static_cast<Managed::List<T>*>(Managed::ListNew(Managed::ClassOf<Managed::List<T>>(), 0));
}

// The reference points at the element itself, so writing through it changes the list. Don't hold
// it across an add or a removal, which may move the elements.
template <typename T> T& ShootingListAt(Managed::List<T>* list, int32_t index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// Builds the array by counting up from `first`, so the three sounds of a set must stay consecutive
// in eSound.
Managed::Array<eSound>* ShootingSounds(eSound first)
{
    auto* sounds = static_cast<Managed::Array<eSound>*>(Managed::ArrayNew(Managed::ClassOf<eSound>(), 3));
    for (int32_t i = 0; i < 3; ++i)
        (*sounds)[i] = static_cast<eSound>(first + i);
    return sounds;
}

// The audio manager of the game manager, when both exist.
cAudioManager* ShootingAudio()
{
    cGameManager* game = cGameManager::GetInstance();
    return game != nullptr ? game->m_AudioManager : nullptr;
}
} // namespace

cShootingManager::cShootingManager()
    : m_DestructibleList(ShootingNewList<cShootingDestructible*>()), m_DestructibleShotCount(ShootingNewList<int32_t>()),
      m_AdultShot(ShootingSounds(ADULT_SHOT_1)), m_KidShot(ShootingSounds(KID_SHOT_1))
{
}

// Each raise is a fifth of the count reached so far, cut to whole shots: from 10 the bases need
// 10, 12, 14, 16, then 19. A first count below 5 never grows, since its fifth is cut to 0.
int32_t cShootingManager::ShotsRequiredForBase(int32_t firstBaseShots, int32_t basesMet)
{
    int32_t shots = firstBaseShots;
    for (int32_t i = 0; i < basesMet; ++i)
        shots += static_cast<int32_t>(0.2f * static_cast<float>(shots));
    return shots;
}

// Every call with true counts as a new base and restarts the shot count, even if shooting is
// already on, so call it once per base.
void cShootingManager::SetShootingActive(bool active)
{
    RunCallLogAdd(std::string("cShootingManager.SetShootingActive ") + (active ? "true" : "false"));
    cGameManager* game = cGameManager::GetInstance();
    if (active)
    {
        if (game != nullptr && game->m_AudioManager != nullptr)
            game->m_AudioManager->TryPlaySound(eSound::BASE_KLAXON_ALARM, cAudioManager::kNoDelay, true);
        m_bFirstTankMarked = false;
        m_bShootingActive = true;
        m_NumberOfShots = 0;
        m_bBaseDestroyedShown = false;
        // Read before the increment below, so the run's first base passes 0 earlier bases and gets
        // the unraised count.
        m_ShotsRequired = ShotsRequiredForBase(cTweakables::m_NumberOfShots, m_BaseNumber);
        ++m_BaseNumber;
        m_bAnimateTapToShoot = true;
        m_fAnimateTapToShootTimer = 1.5f;
        if (cUIManager* ui = cUIManager::GetInstance())
            ui->ShowPage(Managed::StringNew("ingame_TapToShootPage"));
        if (game != nullptr && game->m_AudioManager != nullptr)
            game->m_AudioManager->TryPlaySound(eSound::COUNTER_TICK, cAudioManager::kNoDelay, true);
        if (game != nullptr && game->m_CameraManager)
            game->m_CameraManager->ToggleCameraShake(true);
        // Lets the quota check in TryMakeShot fire again for this base.
        m_bBaseDestroyed = false;
        return;
    }
    // The page timers are left alone here: Update goes on counting them with shooting off, and
    // still hides a page that is showing.
    m_bFirstTankMarked = false;
    m_bShootingActive = false;
    m_bShootingAllowed = false;
    m_NumberOfShots = 0;
    m_bBaseDestroyedShown = false;
    if (cEasyMenu* menu = cEasyMenu::GetInstance())
        menu->HideBar(eProgressBar::SHOOTING);
}

void cShootingManager::Start()
{
    Managed::ListClear(m_DestructibleList);
    // The parallel list empties with it, so entry i of one stays entry i of the other.
    Managed::ListClear(m_DestructibleShotCount);
}

void cShootingManager::Update()
{
    // Also keeps an idle manager from needing the game manager, which is dereferenced just below.
    if (!m_bAnimateTapToShoot && !m_bAnimateBaseDestroyed && !m_bShootingActive)
        return; // nothing to count down or watch
    cGameManager& game = *Ref<cGameManager>(cGameManager::GetInstance());
    if (game.IsGamePaused())
        return;
    const float dt = OrvexEngine::Time::get_deltaTime();
    if (m_bAnimateTapToShoot)
    {
        // Clamping to exactly 0 is what makes the equality test below work. With steps of 0.5 the
        // timer goes 1.5, 1.0, 0.5, 0 and the page is hidden on the third step. Paused frames
        // return earlier and don't count.
        m_fAnimateTapToShootTimer = m_fAnimateTapToShootTimer - dt > 0.0f ? m_fAnimateTapToShootTimer - dt : 0.0f;
        if (m_fAnimateTapToShootTimer == 0.0f)
        {
            Ref<cUIManager>(cUIManager::GetInstance())->HidePage(Managed::StringNew("ingame_TapToShootPage"), true);
            m_bAnimateTapToShoot = false;
        }
    }
    if (m_bAnimateBaseDestroyed)
    {
        m_fAnimateBaseDestroyedTimer =
            m_fAnimateBaseDestroyedTimer - dt > 0.0f ? m_fAnimateBaseDestroyedTimer - dt : 0.0f;
        if (m_fAnimateBaseDestroyedTimer == 0.0f)
        {
            Ref<cUIManager>(cUIManager::GetInstance())->HidePage(Managed::StringNew("ingame_BaseDestroyedPage"), true);
            m_bAnimateBaseDestroyed = false;
        }
    }
    if (!m_bShootingActive)
        return;
    cAnimationController& animation = *Ref<cAnimationController>(game.GetAnimationController());
    const bool wasAllowed = m_bShootingAllowed;
    // Allowed follows the animator's layer 0 frame by frame, so it drops again whenever the
    // character leaves this state, even in the middle of a base.
    m_bShootingAllowed = animation.m_CharacterAnimator->GetCurrentAnimatorStateInfo(0).IsName(
        Managed::StringNew("_run_with_gun"));
    if (!m_bShootingAllowed)
        return;
    cEasyMenu& menu = *Ref<cEasyMenu>(cEasyMenu::GetInstance());
    // Only the change from not allowed to allowed shows the bar; later frames just update it.
    if (!wasAllowed)
        menu.ShowBar(eProgressBar::SHOOTING);
    // The casts keep the fraction: 3 shots of 12 give 0.25. Shots go on counting after the quota
    // is met, so the ratio can pass 1.
    menu.UpdateBar(eProgressBar::SHOOTING, static_cast<float>(m_NumberOfShots) / static_cast<float>(m_ShotsRequired));
}

// Makes one shot without checking that shooting is active or allowed, so the caller has to ask
// first. The shot counts, scores and sounds even with no target in range.
void cShootingManager::TryMakeShot()
{
    RunCallLogAdd("cShootingManager.TryMakeShot");
    TryDestroyShootingTargets();
    ++m_NumberOfShots;
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStat(INTSTAT_SHOTS_FIRED, STATPERIOD_CURRENT_GAME, 1);
    cGameManager& game = *Ref<cGameManager>(cGameManager::GetInstance());
    game.AddScore(cTweakables::m_ScorePerShotPistolDefault, true);
    cCharacterController* controller = game.GetCharacterController();
    if (controller != nullptr && controller->m_cRunnerScript)
        controller->m_cRunnerScript->PlayGunAnimation();
    // The base falls by the number of shots, not by targets destroyed. With 12 required, the 12th
    // shot triggers it and the flag keeps the 13th from paying the bonus again.
    if (!m_bBaseDestroyed && m_NumberOfShots >= m_ShotsRequired)
    {
        OnBaseDestroyed();
        m_bBaseDestroyed = true;
    }

    cAudioManager* audio = ShootingAudio();
    // Index into either three-sound array. The draws here and below don't depend on the audio
    // manager, so the random sequence is the same without one.
    const int32_t shot = OrvexEngine::Random::Range(0, 3);
    const bool kid = controller != nullptr && controller->m_bIsRunnerKid;
    if (kid)
    {
        if (audio != nullptr)
            audio->TryPlaySound((*m_KidShot)[shot], cAudioManager::kNoDelay, true);
        if (OrvexEngine::Random::Range(0, 2) == 0)
        {
            // The offset is added to METAL_CRASH_1, so the crash sounds must be consecutive in
            // eSound. The 0.1 delay puts the crash after the gunshot.
            const eSound crash = static_cast<eSound>(METAL_CRASH_1 + OrvexEngine::Random::Range(0, 4));
            if (audio != nullptr)
                audio->TryPlaySound(crash, 0.1f, true);
        }
        return;
    }
    if (audio != nullptr)
        audio->TryPlaySound((*m_AdultShot)[shot], cAudioManager::kNoDelay, true);
    // Unlike the kid's, an adult's shot is always followed by an impact: this draw picks the metal
    // or the ricochet set, the next one the sound within it. Both sets need consecutive values.
    const eSound first = OrvexEngine::Random::Range(0, 2) == 0 ? METAL_CRASH_1 : RICOCHET_1;
    const eSound second = static_cast<eSound>(first + OrvexEngine::Random::Range(0, 4));
    if (audio != nullptr)
        audio->TryPlaySound(second, 0.1f, true);
}

// Gives one hit to the registered target nearest the runner. Squared distances are enough, as only
// their order matters: targets 3 and 5 units away compare as 9 and 25.
void cShootingManager::TryDestroyShootingTargets()
{
    const int32_t count = m_DestructibleList->m_Size;
    if (count == 0)
        return;
    cGameManager& game = *Ref<cGameManager>(cGameManager::GetInstance());
    const OrvexEngine::Vector3 runner =
        Ref<cCharacterController>(game.GetCharacterController())->get_transform()->get_position();
    int32_t nearest = 0;
    float nearestDistance = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        cShootingDestructible& target = *Ref<cShootingDestructible>(ShootingListAt(m_DestructibleList, i));
        const float distance =
            OrvexEngine::Vector3::SqrMagnitude(target.get_transform()->get_position() - runner);
        // Strictly nearer only: on a tie the earlier registration is hit.
        if (i == 0 || distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }
    // A reference into the count list, so the increment is stored at once and a target keeps its
    // hits between shots while it stays registered.
    int32_t& hits = ShootingListAt(m_DestructibleShotCount, nearest);
    ++hits;
    if (hits < kHitsToDestroy)
        return;
    // Fetched before the removal, after which this index may hold another target or none. Removing
    // it also makes the next shot go to a target that still stands.
    cShootingDestructible* target = ShootingListAt(m_DestructibleList, nearest);
    Ref<cShootingDestructible>(target)->DestroyObject();
    RemoveDestructibleAt(nearest);
}

// Plays the explosion, shows the page for one second of unpaused time, and adds the statistic and
// the bonus. It has no guard against repeats of its own; TryMakeShot's flag provides that.
// Shooting stays active until SetShootingActive(false).
void cShootingManager::OnBaseDestroyed()
{
    if (cAudioManager* audio = ShootingAudio())
        audio->TryPlaySound(EXPLOSION_LARGE, cAudioManager::kNoDelay, true);
    Ref<cUIManager>(cUIManager::GetInstance())->TryShowPage(Managed::StringNew("ingame_BaseDestroyedPage"), false);
    m_bAnimateBaseDestroyed = true;
    m_fAnimateBaseDestroyedTimer = 1.0f;
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStat(INTSTAT_BASES_DESTROYED, STATPERIOD_CURRENT_GAME, 1);
    Ref<cGameManager>(cGameManager::GetInstance())->AddScore(kBaseDestroyedBonus, true);
}

// Matches by the game object's instance id, so two components on one object count as the same
// target. `destructible` must not be null, as its object is read first; list entries that test as
// null are skipped. Returns -1 when nothing matches.
int32_t cShootingManager::IndexOfDestructible(const cShootingDestructible* destructible) const
{
    const int32_t id = Ref<cShootingDestructible>(const_cast<cShootingDestructible*>(destructible))
                           ->get_gameObject()
                           ->GetInstanceID();
    for (int32_t i = 0; i < m_DestructibleList->m_Size; ++i)
    {
        Ref<cShootingDestructible> entry = ShootingListAt(m_DestructibleList, i);
        if (entry && entry->get_gameObject()->GetInstanceID() == id)
            return i;
    }
    return -1;
}

// Removing from one list only would hand each later target its neighbour's hits. The index must be
// valid, as it isn't checked here.
void cShootingManager::RemoveDestructibleAt(int32_t index)
{
    OrvexEngine::UI::ListRemoveAt(m_DestructibleList, index);
    OrvexEngine::UI::ListRemoveAt(m_DestructibleShotCount, index);
}

void cShootingManager::AddDestructibleObject(cShootingDestructible* destructible)
{
    // A target already listed keeps its hits and gets no second entry.
    if (IndexOfDestructible(destructible) >= 0)
        return;
    Managed::ListAdd(m_DestructibleList, &destructible);
    const int32_t noHits = 0;
    Managed::ListAdd(m_DestructibleShotCount, &noHits);
    if (!m_bFirstTankMarked)
    {
        // The first target registered in a base falls to a single hit.
        ShootingListAt(m_DestructibleShotCount, 0) = kHitsToDestroy - 1;
        m_bFirstTankMarked = true;
    }
}

// A target that leaves range loses its hits with its entry, and starts from none if it registers
// again. An unknown target is ignored, as happens when one already destroyed leaves the trigger.
void cShootingManager::RemoveDestructibleObject(cShootingDestructible* destructible)
{
    const int32_t index = IndexOfDestructible(destructible);
    if (index >= 0)
        RemoveDestructibleAt(index);
}

void cShootingManager::ResetGame()
{
    RunCallLogAdd("cShootingManager.ResetGame");
    // Sends the quota back to the first-base count for the next run; the other base-to-base state
    // is set when a base opens.
    m_BaseNumber = 0;
    m_bShootingActive = false;
    m_bAnimateTapToShoot = false;
    m_fAnimateTapToShootTimer = 0.0f;
    m_bAnimateBaseDestroyed = false;
    m_fAnimateBaseDestroyedTimer = 0.0f;
    m_NumberOfShots = 0;
    m_bBaseDestroyed = false;
}

// Every field is registered as not serialized, so the starting values come from the initializers
// and the constructor. The strings are the names the runtime knows the members by.
void cShootingManager::RegisterManagedClass()
{
    using namespace Managed;
    using S = cShootingManager;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cShootingManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_DestructibleList", &S::m_DestructibleList, kFieldPrivate | kFieldNotSerialized)
        .Field("m_DestructibleShotCount", &S::m_DestructibleShotCount, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bShootingActive", &S::m_bShootingActive, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bFirstTankMarked", &S::m_bFirstTankMarked, state)
        .Field("m_bShootingAllowed", &S::m_bShootingAllowed, state)
        .Field("m_bAnimateTapToShoot", &S::m_bAnimateTapToShoot, state)
        .Field("m_fAnimateTapToShootTimer", &S::m_fAnimateTapToShootTimer, state)
        .Field("m_bAnimateBaseDestroyed", &S::m_bAnimateBaseDestroyed, state)
        .Field("m_fAnimateBaseDestroyedTimer", &S::m_fAnimateBaseDestroyedTimer, state)
        .Field("m_bBaseDestroyedShown", &S::m_bBaseDestroyedShown, state)
        .Field("m_NumberOfShots", &S::m_NumberOfShots, state)
        .Field("m_BaseNumber", &S::m_BaseNumber, state)
        .Field("m_ShotsRequired", &S::m_ShotsRequired, state)
        .Field("m_bBaseDestroyed", &S::m_bBaseDestroyed, kFieldPrivate | kFieldNotSerialized)
        .Field("m_AdultShot", &S::m_AdultShot, kFieldPrivate | kFieldNotSerialized)
        .Field("m_KidShot", &S::m_KidShot, kFieldPrivate | kFieldNotSerialized)
        .Method<&S::SetShootingActive>("SetShootingActive")
        .Method<&S::IsShootingActive>("IsShootingActive")
        .Method<&S::IsShootingAllowed>("IsShootingAllowed")
        .Method<&S::Start>("Start", kMethodPrivate)
        .Method<&S::Update>("Update", kMethodPrivate)
        .Method<&S::TryMakeShot>("TryMakeShot")
        .Method<&S::TryDestroyShootingTargets>("TryDestroyShootingTargets")
        .Method<&S::OnBaseDestroyed>("OnBaseDestroyed")
        .Method<&S::AddDestructibleObject>("AddDestructibleObject")
        .Method<&S::RemoveDestructibleObject>("RemoveDestructibleObject")
        .Method<&S::ResetGame>("ResetGame")
        .Done();
}
