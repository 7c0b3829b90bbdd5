/*
 * Runs the gadgets of a run, with at most one active at a time. Awake sorts the child objects into
 * one array per kind, and Start finds the managers and has the upgrade levels read. EnableBoost
 * stops the running gadget, picks the variant and level, attaches the model to the runner and sets
 * its timer; Update counts that timer down and calls DisableBoost at zero. m_ActiveBoost is the
 * state they all share. Two after-effects outlive a gadget and are also run by Update: the
 * blinking invincibility after a jetpack or cloak, and the return of the time scale after slow
 * motion.
 */
#include "Game/Run/BoostsManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/Boost.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/Tweakables.h"
#include "Game/UI/InGameMultiplierDisplay.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Time.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

using OrvexEngine::Ref;
using OrvexEngine::Vector3;

namespace
{
// Hands the pointer back so that a call can be chained on it; null raises the managed null
// reference before the member is touched.
template <typename T> T* BoostsManagerNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

// Returns a reference, so it serves both for reading and for storing into a slot. Null is checked
// before the range, and a negative index raises like one that is too large.
template <typename T> T& BoostsManagerAt(Managed::Array<T>* array, int32_t index)
{
    BoostsManagerNeed(array);
    if (index < 0 || index >= array->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    return (*array)[index];
}

Managed::Array<cBoost*>* BoostsManagerSlots(int32_t count)
{
    return static_cast<Managed::Array<cBoost*>*>(Managed::ArrayNew(Managed::ClassOf<cBoost>(), count));
}

void BoostsManagerIncrement(eIntStats stat)
{
    BoostsManagerNeed(cSaveDataComponent_Stats::GetInstance())->IncrementStat(stat, STATPERIOD_CURRENT_GAME, 1);
}

// Reads the controller from the game manager at each call instead of keeping a copy, so one
// assigned later is the one used.
cCharacterController& BoostsManagerController(cGameManager& game)
{
    return *BoostsManagerNeed(game.m_CharacterController.operator->());
}

cAudioManager& BoostsManagerAudio(cGameManager& game)
{
    return *Ref<cAudioManager>(game.m_AudioManager).operator->();
}

// The cloak look, written down too: the blink's sequence is the cooldown's visible state.
void BoostsManagerCloakLook(cCharacterController& controller, bool enable, bool bDefaultShader)
{
    // Written before the call with enable first: a lit blink tick gives "1 1", the end of the
    // cooldown "0 0".
    RunCallLogAdd(std::string("cBoostsManager.SwitchCloakEffect ") + (enable ? "1 " : "0 ") + (bDefaultShader ? "1" : "0"));
    controller.SwitchCloakEffect(enable, bDefaultShader);
}

// The in-run menu's HUD calls; a scene (or a test world) without the menu shows nothing.
struct BoostsManagerHud
{
    cEasyMenu* menu;
    void ShowBar(eProgressBar bar) const { if (menu != nullptr) menu->ShowBar(bar); }
    void HideBar(eProgressBar bar) const { if (menu != nullptr) menu->HideBar(bar); }
    void UpdateBar(eProgressBar bar, float value) const { if (menu != nullptr) menu->UpdateBar(bar, value); }
    void ShowButton(eButton button, std::optional<int32_t> value = std::nullopt) const
    {
        if (menu != nullptr)
            menu->ShowButton(button, value);
    }
    void HideButton(eButton button, std::optional<int32_t> value = std::nullopt) const
    {
        if (menu != nullptr)
            menu->HideButton(button, value);
    }
    void UpdatedText_Value(eButton button, int32_t value) const { if (menu != nullptr) menu->UpdatedText_Value(button, value); }
};

BoostsManagerHud BoostsManagerMenu(const Ref<cEasyMenu>& menu)
{
    // The instance is the fallback when no menu is stored, for example before Start. The result
    // may still be null, which the wrapper's methods accept.
    return {menu ? menu.Get() : cEasyMenu::GetInstance()};
}

// The game manager found at Start, or the instance when Start has not run yet.
cGameManager& BoostsManagerGame(cGameManager* game)
{
    if (game == nullptr)
        game = cGameManager::GetInstance();
    return *BoostsManagerNeed(game);
}

// Real time does not follow the time scale. The slow motion code changes that scale itself, so it
// has to measure its own length and ramps with this clock.
double BoostsManagerRealTime()
{
    return static_cast<double>(OrvexEngine::Time::get_realtimeSinceStartup());
}
} // namespace

// One slot per kind matches the COUNT of 1 in each variant enum, and the five pickup slots stand
// for the five kinds. A new variant needs another slot, because Awake stores by variant number.
cBoostsManager::cBoostsManager()
    : m_BoostMagnet(BoostsManagerSlots(1)), m_BoostJetpack(BoostsManagerSlots(1)), m_BoostSloMo(BoostsManagerSlots(1)),
      m_BoostCloak(BoostsManagerSlots(1)), m_BoostMultiplier(BoostsManagerSlots(1)),
      m_Pickups(static_cast<Managed::Array<cGenericPickup*>*>(Managed::ArrayNew(Managed::ClassOf<cGenericPickup>(), 5))),
      m_CloakShaders(static_cast<Managed::Array<OrvexEngine::Shader*>*>(
          Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Shader>(), 1))),
      m_BoostStoreNames(Managed::DictionaryNew())
{
}

// Gives null for BOOST_COUNT or an unknown kind. Awake tests for that, while EnableBoost lets the
// indexed access raise.
Managed::Array<cBoost*>* cBoostsManager::BoostArray(eBoosts boost) const
{
    switch (boost)
    {
    case BOOST_MAGNET: return m_BoostMagnet;
    case BOOST_JETPACK: return m_BoostJetpack;
    case BOOST_SLOMO: return m_BoostSloMo;
    case BOOST_CLOAK: return m_BoostCloak;
    case BOOST_MULTIPLIER: return m_BoostMultiplier;
    default: return nullptr;
    }
}

// Sorts each direct child by the first component that matches: gadget, then camera, then pickup. A
// child with none of them is left alone.
void cBoostsManager::Awake()
{
    // Splits the invincibility time into twelve blink ticks: 3 seconds give ticks of 0.25. It is
    // worked out once here, so a later change of the time does not change the tick.
    m_BoostInvicibilityTick = m_BoostAfterUseInvincibilityTime / 12.0f;
    Ref<OrvexEngine::Transform> self = get_transform();
    const int32_t children = self->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        Ref<OrvexEngine::Transform> child = self->GetChild(i);
        if (Ref<cBoost> boost = child->GetComponent<cBoost>())
        {
            // Stays -1 only for a kind outside the five. BoostArray gives null for that kind, so
            // the -1 is never used as an index.
            int32_t slot = -1;
            switch (boost->m_BoostType)
            {
            case BOOST_MAGNET: slot = static_cast<int32_t>(boost->m_MagnetType); break;
            case BOOST_JETPACK: slot = static_cast<int32_t>(boost->m_JetpackType); break;
            case BOOST_SLOMO: slot = static_cast<int32_t>(boost->m_SloMoType); break;
            case BOOST_CLOAK: slot = static_cast<int32_t>(boost->m_CloakType); break;
            case BOOST_MULTIPLIER: slot = static_cast<int32_t>(boost->m_MultiplierType); break;
            default: break;
            }
            // When two children have the same kind and variant, the later child takes the slot.
            if (Managed::Array<cBoost*>* array = BoostArray(boost->m_BoostType))
                BoostsManagerAt(array, slot) = boost.Get();
            // GetBoostGameObjectWithStoreName looks gadgets up in this table, so one without an
            // item name cannot be found that way.
            if (!Managed::IsNullOrEmpty(boost->m_StoreItemName))
                Managed::DictionarySet(m_BoostStoreNames, boost->m_StoreItemName, boost.Get());
            boost->EnableBoost(false, true);
            boost->get_gameObject()->SetActive(false);
        }
        else if (Ref<OrvexEngine::Camera> camera = child->GetComponent<OrvexEngine::Camera>())
        {
            m_CameraForRenderTextures = camera;
            camera->set_enabled(false);
        }
        else if (Ref<cGenericPickup> pickup = child->GetComponent<cGenericPickup>())
        {
            BoostsManagerAt(m_Pickups, static_cast<int32_t>(pickup->m_Type)) = pickup.Get();
            Ref<OrvexEngine::GameObject> effect =
                Ref<OrvexEngine::GameObject>(static_cast<OrvexEngine::GameObject*>(
                    OrvexEngine::Object::Instantiate(Ref<OrvexEngine::Object>(m_PickupEffect.Get())).Get()));
            Ref<OrvexEngine::Transform> placed = effect->get_transform();
            // The parent comes first because the values below are relative to it. Setting them
            // earlier would describe a place in the old parent's space.
            placed->set_parent(pickup->get_transform());
            placed->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
            placed->set_localEulerAngles(Vector3{-90.0f, 0.0f, 0.0f});
            placed->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
            pickup->get_gameObject()->SetActive(false);
        }
    }
}

void cBoostsManager::Start()
{
    m_GameManager = cGameManager::GetInstance();
    m_EasyMenu = cEasyMenu::GetInstance();
    // Registers this manager with the game manager. While m_GameManager is null, EnableBoost and
    // PickupBoost do nothing beyond writing to the call log.
    if (m_GameManager != nullptr)
        m_GameManager->m_BoostsManager = this;
    StartCoroutine(UpdateBoostUpgrades());
}

// Until this has run, gadgets keep the level they were loaded with. At the default of -1 they
// count as locked, and EnableBoost then starts slot 0 at level 0.
Managed::Enumerator cBoostsManager::UpdateBoostUpgrades()
{
    // The store is asked once: a sync still running after one frame is not waited for again.
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store != nullptr && store->IsWaitingForKestroSync())
        co_yield nullptr;
    for (Managed::Array<cBoost*>* array : {m_BoostMagnet, m_BoostJetpack, m_BoostSloMo, m_BoostCloak, m_BoostMultiplier})
    {
        BoostsManagerNeed(array);
        // Empty slots are skipped, so a scene may lack a gadget; a missing array raises just
        // above.
        for (int32_t i = 0; i < array->m_Length; ++i)
            if (Ref<cBoost> boost = (*array)[i])
                boost->UpdateBoostUpgradeLevel();
    }
}

cBoost* cBoostsManager::IsBoostActive(eBoosts boost) const
{
    if (m_ActiveBoost == nullptr)
        return nullptr;
    // BOOST_COUNT works as a wildcard here and matches whichever gadget is running.
    if (boost == BOOST_COUNT || m_ActiveBoost->m_BoostType == boost)
        return m_ActiveBoost;
    return nullptr;
}

// The last unlocked slot wins; the levels are not compared. With slot 0 at level 4 and slot 1 at
// level 0, the result is slot 1 and level 0. If nothing is unlocked, the outputs stay null, 0 and
// -1.
void cBoostsManager::GetBoostUnlockState(Managed::Array<cBoost*>* boostArray, cBoost*& highestBoost, int32_t& boostNum,
                                         int32_t& upgradeLevel)
{
    highestBoost = nullptr;
    boostNum = 0;
    upgradeLevel = -1;
    BoostsManagerNeed(boostArray);
    for (int32_t i = 0; i < boostArray->m_Length; ++i)
    {
        Ref<cBoost> boost = (*boostArray)[i];
        if (boost->IsBoostUnlocked())
        {
            highestBoost = boost.Get();
            upgradeLevel = boost->GetBoostUpgradeLevel();
            boostNum = i;
        }
    }
}

cBoost* cBoostsManager::GetHighestUnlockedBoostOfType(eBoosts boostType, int32_t& boostNum, int32_t& upgradeLevel)
{
    boostNum = 0;
    upgradeLevel = -1;
    Managed::Array<cBoost*>* array = BoostArray(boostType);
    // Only a kind outside the five returns null quietly. For a known kind whose array is missing,
    // the call goes on and raises in GetBoostUnlockState.
    if (array == nullptr && (boostType < BOOST_MAGNET || boostType > BOOST_MULTIPLIER))
        return nullptr;
    cBoost* highest = nullptr;
    GetBoostUnlockState(array, highest, boostNum, upgradeLevel);
    return highest;
}

// The order matters: the old gadget is stopped first, then the variant and duration are chosen,
// then the effects of the kind are switched on, then the model is attached and timed. What remains
// of an older invincibility cooldown is settled last.
void cBoostsManager::EnableBoost(eBoosts boost)
{
    RunCallLogAdd("cBoostsManager.EnableBoost " + std::to_string(static_cast<int32_t>(boost)));
    // Before Start (a manager on an object not yet woken) there is no run to start a gadget in.
    if (m_GameManager == nullptr)
        return;
    cGameManager& game = BoostsManagerGame(m_GameManager);
    if (!game.m_bRunnerMode)
        return;
    if (boost == BOOST_SLOMO)
    {
        // Slow motion is paid for from the stock that PickupBoost fills, and an empty stock
        // refuses the request. The other kinds cost nothing here.
        if (m_SloMoAvailable < 1)
            return;
        --m_SloMoAvailable;
    }
    BoostsManagerMenu(m_EasyMenu).HideButton(eButton::INGAME_SLOMO, m_SloMoAvailable);
    // Naming the successor lets DisableBoost leave out what the new gadget takes over: a jetpack
    // followed by a cloak starts no cooldown between them.
    if (m_ActiveBoost != nullptr)
        DisableBoost(m_ActiveBoost->m_BoostType, boost);

    int32_t boostNum = 0;
    int32_t upgradeLevel = 0;
    // A locked kind still works when picked up: it runs as the first variant at its lowest level,
    // in place of the -1 reported for locked.
    if (GetHighestUnlockedBoostOfType(boost, boostNum, upgradeLevel) == nullptr)
    {
        boostNum = 0;
        upgradeLevel = 0;
    }
    else
    {
        boostNum = std::max(boostNum, 0);
        upgradeLevel = std::max(upgradeLevel, 0);
    }
    // The tweakables can force every pickup to one kind and level (testing the gadgets).
    if (cTweakables::m_BoostSpawned != BOOST_COUNT)
    {
        boost = static_cast<eBoosts>(cTweakables::m_BoostSpawned);
        boostNum = 0;
        upgradeLevel = cTweakables::m_BoostLevel;
    }

    Ref<cBoost> gadget = BoostsManagerAt(BoostArray(boost), boostNum);
    // The store counts the levels bought (0 to 6) and the table holds one duration per level of
    // the chain (6): a fully upgraded gadget takes the last one instead of raising.
    if (gadget->m_fTime != nullptr && gadget->m_fTime->m_Length > 0)
        upgradeLevel = std::min(upgradeLevel, gadget->m_fTime->m_Length - 1);
    // With six durations, level 6 was lowered to index 5 above. A missing or empty table skips
    // that limit and raises here.
    float duration = BoostsManagerAt(gadget->m_fTime, upgradeLevel);
    m_ActiveBoost = gadget.Get();
    cCharacterController& controller = BoostsManagerController(game);
    const BoostsManagerHud menu = BoostsManagerMenu(m_EasyMenu);
    switch (boost)
    {
    case BOOST_MAGNET:
        menu.ShowBar(eProgressBar::MAGNET);
        BoostsManagerIncrement(INTSTAT_BOOST_MAGNET_USED);
        BoostsManagerAudio(game).TryPlaySound(MAGNET_LOOP, cAudioManager::kNoDelay, true);
        controller.SwitchMagnet(true);
        break;
    case BOOST_JETPACK:
        menu.ShowBar(eProgressBar::JETPACK);
        controller.m_bInvincible = true;
        // The blink may have stopped in its lit state. The cooldown flag is cleared at the end of
        // this method, so no later tick would switch the look off.
        if (m_bInvicibilityCooldown)
            BoostsManagerCloakLook(controller, false, false);
        BoostsManagerIncrement(INTSTAT_BOOST_JETPACKS_USED);
        controller.SwitchJetpackMagnet(true);
        break;
    case BOOST_SLOMO:
        // Sets the starting point for the real-time countdown. Without it the first Update would
        // subtract all the time since the last slow motion or pause.
        m_SloMoPreviousTime = BoostsManagerRealTime();
        BoostsManagerIncrement(INTSTAT_BOOST_SLOMO_USED);
        menu.ShowBar(eProgressBar::SLOMO);
        BoostsManagerAudio(game).TryPlaySound(SLOW_MO_TRANSITION, cAudioManager::kNoDelay, true);
        // The delay of 0.25 lets the transition sound lead before the loop comes in.
        BoostsManagerAudio(game).TryPlaySound(SLO_MO_LOOP, 0.25f, true);
        break;
    case BOOST_CLOAK:
        menu.ShowBar(eProgressBar::CLOAK);
        controller.m_bInvincible = true;
        BoostsManagerIncrement(INTSTAT_BOOST_CLOAK_USED);
        break;
    case BOOST_MULTIPLIER:
        menu.ShowBar(eProgressBar::MULTIPLIER_GADGET);
        BoostsManagerIncrement(INTSTAT_BOOST_MULTIPLIER_USED);
        game.UpdateScoreMultiplier();
        BoostsManagerNeed(cInGameMultiplierDisplay::GetInstance())->MultiplierActivated();
        break;
    default: break;
    }

    game.GadgetUsedStats();
    gadget->get_gameObject()->SetActive(true);
    Ref<OrvexEngine::Transform> placed = gadget->get_transform();
    placed->set_parent(controller.AttachGadget(boost, boostNum));
    Ref<cRunner> runner = controller.m_cRunnerScript;
    // Offset and scale come from the current runner's tables and are indexed by kind, so all
    // variants of a kind share one fit. A table too short for the kind raises.
    placed->set_localPosition(BoostsManagerAt(runner->m_GadgetOffset, static_cast<int32_t>(boost)));
    placed->set_localEulerAngles(Vector3{0.0f, 0.0f, 0.0f});
    placed->set_localScale(BoostsManagerAt(runner->m_GadgetScale, static_cast<int32_t>(boost)));

    // The perk's extra time counts into both timers, so the bar starts full. With 10 seconds from
    // the table and 2 from the perk, 3 seconds of use show 9 / 12 = 0.75.
    duration += BoostsManagerNeed(cCharacterPerkManager::GetInstance())->GetGadgetExtraTime(boost);
    gadget->m_fMaxTimer = duration;
    gadget->m_fCurrentTimer = duration;
    // Has to follow SetActive(true) above: activating the object runs OnEnable, which would switch
    // these effects off again.
    gadget->EnableBoost(true, true);

    // A gadget that gives no invincibility ends a cooldown at once, even one that DisableBoost
    // started a moment ago. A jetpack replaced by a magnet therefore leaves the runner vulnerable
    // immediately.
    if (m_bInvicibilityCooldown && boost != BOOST_CLOAK && boost != BOOST_JETPACK)
    {
        controller.m_bInvincible = false;
        BoostsManagerCloakLook(controller, false, false);
    }
    // Jetpack and cloak need this too: a cooldown left running would reach zero during their use
    // and clear m_bInvincible.
    m_bInvicibilityCooldown = false;
}

// newBoostEquipped is the kind that follows, or BOOST_COUNT when none does. It changes only how
// jetpack, cloak and slow motion end.
void cBoostsManager::DisableBoost(eBoosts boost, eBoosts newBoostEquipped)
{
    RunCallLogAdd("cBoostsManager.DisableBoost " + std::to_string(static_cast<int32_t>(boost)) + " " +
                  std::to_string(static_cast<int32_t>(newBoostEquipped)));
    // Only the running gadget stops: a caller that names another kind (the base's entry stops
    // each kind in turn) must not end a slow motion it meant to keep.
    if (IsBoostActive(boost) == nullptr)
        return;
    cGameManager& game = BoostsManagerGame(m_GameManager);
    cCharacterController& controller = BoostsManagerController(game);
    const BoostsManagerHud menu = BoostsManagerMenu(m_EasyMenu);
    Ref<cBoost> gadget = m_ActiveBoost;
    switch (gadget->m_BoostType)
    {
    case BOOST_MAGNET:
        controller.SwitchMagnet(false);
        menu.HideBar(eProgressBar::MAGNET);
        BoostsManagerAudio(game).StopSound(MAGNET_LOOP, false);
        break;
    case BOOST_JETPACK:
        controller.SwitchJetpackMagnet(false);
        menu.HideBar(eProgressBar::JETPACK);
        BoostsManagerNeed(game.m_AnimationController.operator->())->SwitchJetpack(false);
        // The cloak is the one successor that sets m_bInvincible itself, so the cooldown is left
        // out for it. With BOOST_COUNT or another kind the runner gets the blinking time.
        if (newBoostEquipped != BOOST_CLOAK)
            ActivateInvincibilityCooldown();
        controller.MakeAutoMove();
        break;
    case BOOST_SLOMO:
        menu.HideBar(eProgressBar::SLOMO);
        controller.SwitchJetpackMagnet(false);
        // A jetpack gets normal speed at once. For any other successor, or none, the flag makes
        // Update raise the scale step by step.
        if (newBoostEquipped == BOOST_JETPACK)
        {
            OrvexEngine::Time::set_timeScale(1.0f);
        }
        else
        {
            m_bSloMoCooldown = true;
            BoostsManagerAudio(game).TryPlaySound(SLOW_MO_TRANSIITON_OUT, cAudioManager::kNoDelay, true);
            BoostsManagerAudio(game).StopSound(SLO_MO_LOOP, true);
        }
        break;
    case BOOST_CLOAK:
        menu.HideBar(eProgressBar::CLOAK);
        // The mirror of the jetpack case: a jetpack that follows keeps the runner invincible by
        // itself.
        if (newBoostEquipped != BOOST_JETPACK)
            ActivateInvincibilityCooldown();
        BoostsManagerCloakLook(controller, false, false);
        break;
    case BOOST_MULTIPLIER:
        menu.HideBar(eProgressBar::MULTIPLIER_GADGET);
        BoostsManagerNeed(cInGameMultiplierDisplay::GetInstance())->MultiplierDeactivated();
        break;
    default: break;
    }

    // Takes the model off the runner and back under this manager, where Awake found it.
    gadget->get_transform()->set_parent(get_transform());
    gadget->EnableBoost(false, true);
    m_ActiveBoost = nullptr;
    // Brings the button back while stock is left. After slow motion itself, Update does this once
    // the time scale is back at 1.
    if (m_SloMoAvailable >= 1 && boost != BOOST_SLOMO)
        menu.ShowButton(eButton::INGAME_SLOMO, m_SloMoAvailable);
    // Runs after m_ActiveBoost is cleared, so a score calculation that asks IsBoostActive finds
    // the multiplier gone.
    if (boost == BOOST_MULTIPLIER)
        game.UpdateScoreMultiplier();
}

// Calling this during a cooldown starts it again at full length; the times are not added up.
void cBoostsManager::ActivateInvincibilityCooldown()
{
    RunCallLogAdd("cBoostsManager.ActivateInvincibilityCooldown");
    BoostsManagerController(BoostsManagerGame(m_GameManager)).m_bInvincible = true;
    m_bInvicibilityCooldown = true;
    m_fInvicibilityCooldownTimer = m_BoostAfterUseInvincibilityTime;
}

void cBoostsManager::UpdateInvincibilityBlink()
{
    cCharacterController& controller = BoostsManagerController(BoostsManagerGame(m_GameManager));
    // The end of the cooldown takes back both things it gave, the invincibility and the look.
    if (m_fInvicibilityCooldownTimer <= 0.0f)
    {
        m_bInvicibilityCooldown = false;
        controller.m_bInvincible = false;
        BoostsManagerCloakLook(controller, false, false);
        return;
    }
    // The first tick shows nothing; then the look alternates each tick, on for even ticks left.
    const int32_t k = static_cast<int32_t>(std::floor(m_fInvicibilityCooldownTimer / m_BoostInvicibilityTick));
    // With 3 seconds and ticks of 0.25, 2.8 left gives 11 and returns; 2.6 gives 10 and lights the
    // look; 2.4 gives 9 and turns it off.
    if (k > 10)
        return;
    // This runs every frame of the cooldown, so the look is set again even when the tick has not
    // changed.
    BoostsManagerCloakLook(controller, k % 2 == 0, true);
}

void cBoostsManager::Update()
{
    cGameManager& game = BoostsManagerGame(m_GameManager);
    // Death and pause freeze all timers. Moving the real-time mark along keeps the pause out of
    // the slow motion: 10 seconds in a menu would otherwise use up a gadget with 2 seconds left.
    if (game.m_bRunnerDead || game.m_bGamePaused)
    {
        m_SloMoPreviousTime = BoostsManagerRealTime();
        return;
    }
    if (m_ActiveBoost != nullptr)
    {
        cBoost& gadget = *m_ActiveBoost;
        const BoostsManagerHud menu = BoostsManagerMenu(m_EasyMenu);
        if (gadget.m_fCurrentTimer > 0.0f)
        {
            if (gadget.m_BoostType == BOOST_SLOMO)
            {
                const double now = BoostsManagerRealTime();
                // Scaled time would stretch the gadget: at half speed, 3 seconds of slow motion
                // would last 6 real ones.
                const float realDelta = static_cast<float>(now - m_SloMoPreviousTime);
                gadget.m_fCurrentTimer = std::max(0.0f, gadget.m_fCurrentTimer - realDelta);
                const float scale = OrvexEngine::Time::get_timeScale();
                // Eases into slow motion by 0.5 per real second and stops at the target. From 1 to
                // a target of 0.5 that takes one second.
                if (scale > cTweakables::m_fSloMoSpeed)
                    OrvexEngine::Time::set_timeScale(std::max(scale - 0.5f * realDelta, cTweakables::m_fSloMoSpeed));
                menu.UpdateBar(eProgressBar::SLOMO, gadget.m_fCurrentTimer / gadget.m_fMaxTimer);
                m_SloMoPreviousTime = now;
            }
            else
            {
                // The other gadgets use scaled time, which follows the time scale that slow motion
                // lowers.
                gadget.m_fCurrentTimer = std::max(0.0f, gadget.m_fCurrentTimer - OrvexEngine::Time::get_deltaTime());
                eProgressBar bar = eProgressBar::MAGNET;
                switch (gadget.m_BoostType)
                {
                case BOOST_JETPACK: bar = eProgressBar::JETPACK; break;
                case BOOST_CLOAK: bar = eProgressBar::CLOAK; break;
                case BOOST_MULTIPLIER: bar = eProgressBar::MULTIPLIER_GADGET; break;
                default: break;
                }
                // The divisor is above zero here: EnableBoost sets both timers to the same value,
                // and this branch needs time left.
                menu.UpdateBar(bar, gadget.m_fCurrentTimer / gadget.m_fMaxTimer);
            }
        }
        // A gadget that started with no time (or less) ends here too, so its bar does not stay.
        if (gadget.m_fCurrentTimer <= 0.0f)
            DisableBoost(gadget.m_BoostType, BOOST_COUNT);
    }
    // Stands after the gadget block, so a cooldown started by a gadget that ended this frame
    // already counts down now.
    if (m_bInvicibilityCooldown)
    {
        m_fInvicibilityCooldownTimer = std::max(0.0f, m_fInvicibilityCooldownTimer - OrvexEngine::Time::get_deltaTime());
        UpdateInvincibilityBlink();
    }
    if (m_bSloMoCooldown)
    {
        const double now = BoostsManagerRealTime();
        const float realDelta = static_cast<float>(now - m_SloMoPreviousTime);
        // Returns to normal speed by 1 per real second, twice as fast as the way down: from 0.5 it
        // takes half a second.
        const float scale = std::min(OrvexEngine::Time::get_timeScale() + realDelta, 1.0f);
        OrvexEngine::Time::set_timeScale(scale);
        // The exact comparison works because min returns the constant 1.0f itself once the sum
        // reaches it.
        if (scale == 1.0f)
        {
            m_bSloMoCooldown = false;
            if (m_SloMoAvailable >= 1 && game.m_bRunnerMode && !game.m_bRunnerDead)
                BoostsManagerMenu(m_EasyMenu).ShowButton(eButton::INGAME_SLOMO, m_SloMoAvailable);
        }
        m_SloMoPreviousTime = now;
    }
}

void cBoostsManager::PickupBoost(eBoosts boost)
{
    RunCallLogAdd("cBoostsManager.PickupBoost " + std::to_string(static_cast<int32_t>(boost)));
    // Only slow motion is collected for later use; for the other kinds this method does no more
    // than log the pickup.
    if (boost != BOOST_SLOMO || m_GameManager == nullptr)
        return;
    // The button appears with the first piece of stock, but not while slow motion is running. The
    // count itself has no upper limit here.
    if (m_SloMoAvailable == 0 && IsBoostActive(BOOST_SLOMO) == nullptr)
        BoostsManagerMenu(m_EasyMenu).ShowButton(eButton::INGAME_SLOMO);
    ++m_SloMoAvailable;
    BoostsManagerMenu(m_EasyMenu).UpdatedText_Value(eButton::INGAME_SLOMO, m_SloMoAvailable);
}

void cBoostsManager::OnRunnerDeath()
{
    RunCallLogAdd("cBoostsManager.OnRunnerDeath");
    // Must come before the hiding below, because DisableBoost shows the slow motion button again
    // when stock is left. A jetpack or cloak also starts its cooldown here, which Update does not
    // count down while the runner is dead.
    if (m_ActiveBoost != nullptr)
        DisableBoost(m_ActiveBoost->m_BoostType, BOOST_COUNT);
    const BoostsManagerHud menu = BoostsManagerMenu(m_EasyMenu);
    menu.HideButton(eButton::INGAME_SLOMO);
    menu.HideButton(eButton::INGAME_PAUSE);
    for (eProgressBar bar : {eProgressBar::SLOMO, eProgressBar::JETPACK, eProgressBar::CLOAK, eProgressBar::MAGNET})
        menu.HideBar(bar);
}

// The slow motion stock survives a death, so its button returns. The runner comes back with a full
// invincibility cooldown.
void cBoostsManager::ContinueGame()
{
    RunCallLogAdd("cBoostsManager.ContinueGame");
    if (m_SloMoAvailable >= 1)
        BoostsManagerMenu(m_EasyMenu).ShowButton(eButton::INGAME_SLOMO, m_SloMoAvailable);
    ActivateInvincibilityCooldown();
}

void cBoostsManager::ResetGame()
{
    RunCallLogAdd("cBoostsManager.ResetGame");
    // Cleared before DisableBoost, which would otherwise show the slow motion button for the stock
    // left.
    m_SloMoAvailable = 0;
    if (m_ActiveBoost != nullptr)
        DisableBoost(m_ActiveBoost->m_BoostType, BOOST_COUNT);
    // Also catches a cooldown that DisableBoost started just above for a jetpack or cloak.
    if (m_bInvicibilityCooldown)
    {
        cCharacterController& controller = BoostsManagerController(BoostsManagerGame(m_GameManager));
        controller.m_bInvincible = false;
        BoostsManagerCloakLook(controller, false, false);
    }
    // This covers a slow motion that was still running too: stopping it above without a successor
    // set the same flag. The scale jumps to 1 here instead of easing.
    if (m_bSloMoCooldown)
        OrvexEngine::Time::set_timeScale(1.0f);
    m_bInvicibilityCooldown = false;
    m_bSloMoCooldown = false;
    for (Managed::Array<cBoost*>* array : {m_BoostMagnet, m_BoostJetpack, m_BoostSloMo, m_BoostCloak, m_BoostMultiplier})
    {
        Ref<cBoost> first = BoostsManagerAt(array, 0);
        if (!first)
            continue; // a scene without this gadget
        first->m_bBoostActive = false;
        first->m_bBoostPlaced = false;
        first->get_gameObject()->SetActive(false);
    }
    BoostsManagerNeed(m_Pickups);
    // Pickups go back to hidden, as Awake left them; kinds the scene lacks are empty slots and are
    // skipped.
    for (int32_t i = 0; i < m_Pickups->m_Length; ++i)
        if (Ref<cGenericPickup> pickup = (*m_Pickups)[i])
            pickup->get_gameObject()->SetActive(false);
}

// Puts the first gadget of each kind back to idle with its effects off. m_ActiveBoost and the
// timers are not touched; stopping a running gadget is DisableBoost's work.
void cBoostsManager::OnRunStart()
{
    RunCallLogAdd("cBoostsManager.OnRunStart");
    for (Managed::Array<cBoost*>* array : {m_BoostMagnet, m_BoostJetpack, m_BoostSloMo, m_BoostCloak, m_BoostMultiplier})
    {
        Ref<cBoost> first = BoostsManagerAt(array, 0);
        if (first && !first->m_bBoostPlaced)
        {
            first->EnableBoost(false, true);
            first->get_gameObject()->SetActive(false);
        }
    }
}

cBoost* cBoostsManager::GetBoostGameObjectWithStoreName(Managed::StringObject* storeName)
{
    Managed::ObjectHeader* found = nullptr;
    // A null or unknown name gives null. The cast relies on Awake, which puts only cBoost objects
    // into this table.
    if (storeName != nullptr && Managed::DictionaryTryGetValue(m_BoostStoreNames, storeName, &found))
        return static_cast<cBoost*>(found);
    return nullptr;
}

// Both arguments are ignored: every runner and state gets the first shader. An empty array raises.
Ref<OrvexEngine::Shader> cBoostsManager::GetCloakShader(int32_t, bool) const
{
    return BoostsManagerAt(m_CloakShaders, 0);
}

// Shifts the pickups in use when the world is moved back: one at z 1005 with an offset of 1000
// lands at 5. Inactive pickups keep their old position.
void cBoostsManager::ResetWorldPosition(Vector3 offset)
{
    BoostsManagerNeed(m_Pickups);
    for (int32_t i = 0; i < m_Pickups->m_Length; ++i)
    {
        Ref<cGenericPickup> pickup = (*m_Pickups)[i];
        if (pickup->get_gameObject()->get_activeSelf())
        {
            Ref<OrvexEngine::Transform> transform = pickup->get_transform();
            transform->set_position(transform->get_position() - offset);
        }
    }
}

void cBoostsManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cBoostsManager;
    // Marks fields that hold the state of a run and not scene data; Awake, Start and the run
    // itself fill them.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cBoostsManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_BoostMagnet", &M::m_BoostMagnet)
        .Field("m_BoostJetpack", &M::m_BoostJetpack)
        .Field("m_BoostSloMo", &M::m_BoostSloMo)
        .Field("m_BoostCloak", &M::m_BoostCloak)
        .Field("m_BoostMultiplier", &M::m_BoostMultiplier)
        .Field("m_PickupEffect", &M::m_PickupEffect)
        .Field("m_Pickups", &M::m_Pickups)
        .Field("m_BoostAfterUseInvincibilityTime", &M::m_BoostAfterUseInvincibilityTime)
        .Field("m_CloakShaders", &M::m_CloakShaders)
        .Field("m_BoostInvicibilityTick", &M::m_BoostInvicibilityTick)
        .Field("m_bInvicibilityCooldown", &M::m_bInvicibilityCooldown)
        .Field("m_fInvicibilityCooldownTimer", &M::m_fInvicibilityCooldownTimer)
        .Field("m_bSloMoCooldown", &M::m_bSloMoCooldown, state)
        .Field("m_BoostStoreNames", &M::m_BoostStoreNames, state)
        .Field("m_SloMoAvailable", &M::m_SloMoAvailable, state)
        .Field("m_SloMoPreviousTime", &M::m_SloMoPreviousTime, state)
        .Field("m_ActiveBoost", &M::m_ActiveBoost, state)
        .Field("m_CameraForRenderTextures", &M::m_CameraForRenderTextures, state)
        .Field("m_GameManager", &M::m_GameManager, state)
        .Field("m_EasyMenu", &M::m_EasyMenu, state)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Method<&M::EnableBoost>("EnableBoost")
        .Method<&M::DisableBoost>("DisableBoost")
        .Method<&M::PickupBoost>("PickupBoost")
        .Method<&M::IsBoostActive>("IsBoostActive")
        .Method<&M::ActivateInvincibilityCooldown>("ActivateInvincibilityCooldown")
        .Method<&M::OnRunStart>("OnRunStart")
        .Method<&M::OnRunnerDeath>("OnRunnerDeath")
        .Method<&M::ContinueGame>("ContinueGame")
        .Method<&M::ResetGame>("ResetGame")
        .Method<&M::GetBoostGameObjectWithStoreName>("GetBoostGameObjectWithStoreName")
        .Method<&M::ResetWorldPosition>("ResetWorldPosition")
        .Done();
}
