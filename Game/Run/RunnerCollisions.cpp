/*
 * Decides and carries out what happens when the runner's triggers meet something: deaths, pickups,
 * statistics, section animations and water effects. For the main trigger, OnTriggerEnter gathers
 * the game's state, DecideContact turns layer, tag and state into one action without touching the
 * game, and OnTriggerEnter then performs it. Body parts use the same tags with the shorter rules
 * of DroneTakes and DecideDeath, so a change to one set of rules usually concerns the other. Both
 * stop once the game manager's m_bRunnerDead is set, which keeps one crash from being handled
 * twice. The effects trigger kills nobody; it adds splash, sounds and the water statistic.
 */
#include "Game/Run/RunnerCollisions.h"

#include "Game/GameClasses.h"
#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/DailyPlayLetters.h"
#include "Game/Run/Drone.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Gems.h"
#include "Game/Run/MysteryBoxPickup.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionAnimation.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

#include <algorithm>
#include <array>
#include <utility>

using OrvexEngine::Ref;
using OrvexEngine::Vector3;

void RegisterManagedClass(eSpecificCollision*)
{
    Managed::ClassBuilder<eSpecificCollision>(kGameAssemblyFileName, "", "eSpecificCollision").Done();
}

namespace
{
using RunnerDeath = cAnimationController::eType;

// The tags, kept for the process: every contact is compared against them.
struct RunnerCollisionsTags
{
    // The size is written out, so a new tag needs both a row in the names and a larger number
    // here; the static_assert in the constructor stops the build if they differ.
    std::array<std::pair<Managed::StringObject*, eRunnerContactTag>, 17> entries;

    RunnerCollisionsTags()
    {
        const std::pair<const char*, eRunnerContactTag> names[] = {
            {"Collision_Hit", eRunnerContactTag::COLLISION_HIT},
            {"Collision_Hit_Obstacle", eRunnerContactTag::COLLISION_HIT_OBSTACLE},
            {"Collision_Hit_Crate", eRunnerContactTag::COLLISION_HIT_CRATE},
            {"Collision_Hit_Ignore_Slide", eRunnerContactTag::COLLISION_HIT_IGNORE_SLIDE},
            {"Collision_Stumble", eRunnerContactTag::COLLISION_STUMBLE},
            {"Collision_Stumble_Obstacle", eRunnerContactTag::COLLISION_STUMBLE_OBSTACLE},
            {"Collision_Fall", eRunnerContactTag::COLLISION_FALL},
            {"Collision_Laser", eRunnerContactTag::COLLISION_LASER},
            {"Collision_Laser_Obstacle", eRunnerContactTag::COLLISION_LASER_OBSTACLE},
            {"Pickup_Magnet", eRunnerContactTag::PICKUP_MAGNET},
            {"Pickup_Jetpack", eRunnerContactTag::PICKUP_JETPACK},
            {"Pickup_Cloak", eRunnerContactTag::PICKUP_CLOAK},
            {"Pickup_SloMo", eRunnerContactTag::PICKUP_SLOMO},
            {"Pickup_MultiplierGadget", eRunnerContactTag::PICKUP_MULTIPLIER},
            {"Trigger_Helper_Slide", eRunnerContactTag::TRIGGER_HELPER_SLIDE},
            {"Trigger_Helper_Jump", eRunnerContactTag::TRIGGER_HELPER_JUMP},
            {"Trigger_Helper_Pass", eRunnerContactTag::TRIGGER_HELPER_PASS},
        };
        static_assert(std::size(names) == std::tuple_size_v<decltype(entries)>);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            Managed::StringObject* kept = Managed::StringNew(names[i].first);
            // The handle keeps the string from being collected while only this native table refers
            // to it. It is not freed, since the table lasts as long as the process.
            Managed::GCHandleNew(kept);
            entries[i] = {kept, names[i].second};
        }
    }
};

const RunnerCollisionsTags& RunnerTags()
{
    // Built on the first call rather than at program start, because making managed strings needs a
    // running managed runtime.
    static const RunnerCollisionsTags s_Tags;
    return s_Tags;
}

// Ordinal, ASCII needle: object names are compared as the scripts' String.Contains does.
bool RunnerNameContains(const Managed::StringObject* name, const char* needle)
{
    if (name == nullptr)
        return false;
    const int32_t needleLength = static_cast<int32_t>(std::char_traits<char>::length(needle));
    const char16_t* chars = name->Chars();
    // The last start tried is the name's length less the needle's: a 12-character name and the 5
    // letters of "rocks" give starts 0 to 7. A name shorter than the needle skips the loop and
    // gives false. Case counts, so "Rocks" does not match.
    for (int32_t start = 0; start + needleLength <= name->m_Length; ++start)
    {
        int32_t i = 0;
        while (i < needleLength && chars[start + i] == static_cast<char16_t>(needle[i]))
            ++i;
        if (i == needleLength)
            return true;
    }
    return false;
}

// What m_Value means depends on the action: a boost for the two boost actions, a death type for
// the deaths, the trigger's tag for a statistic, and 0 where nothing is needed.
sRunnerContactDecision RunnerDecision(eRunnerContactAction action, int32_t value = 0, bool sectionAnimation = false)
{
    sRunnerContactDecision decision;
    decision.m_bPlaySectionAnimation = sectionAnimation;
    decision.m_Action = action;
    decision.m_Value = value;
    return decision;
}

bool RunnerCollisionsDisabledByTweakables()
{
    return cTweakables::m_bRunnerCollisionsDisabled;
}

bool RunnerJetpackActive(cGameManager& gameManager)
{
    return Ref<cBoostsManager>(gameManager.m_BoostsManager)->IsBoostActive(BOOST_JETPACK);
}

// The drone that may take a hit: the controller's, while activated.
Ref<cDrone> RunnerGuardDrone(cGameManager& gameManager, bool jetpackBlocks)
{
    Ref<cCharacterController> controller = gameManager.m_CharacterController;
    // The result can be null even for an activated drone if the controller holds none, so callers
    // test it before use.
    if (!controller->IsDroneActivated() || jetpackBlocks)
        return nullptr;
    return controller->m_Drone;
}

void RunnerPickupTaken(cGameManager& gameManager, OrvexEngine::Component& other)
{
    // An inactive object raises no further trigger contacts, so one pickup cannot be taken twice.
    other.get_gameObject()->SetActive(false);
    Ref<cAudioManager>(gameManager.m_AudioManager)->TryPlaySound(PICK_UP_COLLECTED, cAudioManager::kNoDelay, true);
}

void RunnerIncrementStatistic(int32_t statistic)
{
    // ObstacleStatistic answers -1 when nothing is to be counted, and that must not reach the cast
    // to eIntStats.
    if (statistic < 0)
        return;
    Ref<cSaveDataComponent_Stats>(cSaveDataComponent_Stats::GetInstance())
        ->IncrementStat(static_cast<eIntStats>(statistic), STATPERIOD_CURRENT_GAME, 1);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The main trigger's decision

eRunnerContactTag cRunnerCollisions::ClassifyTag(const Managed::StringObject* tag)
{
    // A missing tag and an unlisted one give the same answer, so callers need no null test of
    // their own.
    if (tag == nullptr)
        return eRunnerContactTag::OTHER;
    for (const auto& [kept, kind] : RunnerTags().entries)
        if (Managed::StringEquals(tag, kept))
            return kind;
    return eRunnerContactTag::OTHER;
}

// Works from its arguments alone, so equal input gives an equal decision. The order of the tests
// is the rule: tutorial, continue mode, layer, protection, and only then the tag. The section
// animation flag is worked out apart from the action and goes with whichever one is returned. For
// example, a crate hit on an ordinary layer with a drone gives DRONE_GUARD while running, DEATH
// while sliding, and NONE when the runner is invincible.
sRunnerContactDecision cRunnerCollisions::DecideContact(int32_t layer, eRunnerContactTag tag, const sRunnerContactState& state)
{
    using T = eRunnerContactTag;
    using A = eRunnerContactAction;

    // The tutorial has no deaths: only its slow-motion pickup, its drone and its section animations.
    if (state.tutorial)
    {
        // Falls and objects named with "rocks" do not start their animation in the tutorial;
        // outside it the layer alone decides.
        const bool animation = tag != T::COLLISION_FALL && !state.nameHasRocks && layer == RUNNER_LAYER_SECTION_ANIMATION;
        // The layer is not asked here: the tag is enough for slow motion, and the other pickups do
        // nothing in the tutorial.
        if (tag == T::PICKUP_SLOMO)
            return RunnerDecision(A::PICKUP_BOOST, BOOST_SLOMO, animation);
        if (tag == T::COLLISION_LASER_OBSTACLE && state.drone)
            return RunnerDecision(A::DRONE_GUARD, 0, animation);
        return RunnerDecision(A::NONE, 0, animation);
    }

    const bool animation = layer == RUNNER_LAYER_SECTION_ANIMATION;
    // Only the section animation survives in continue mode, which is why OnTriggerEnter leaves the
    // remaining state unfilled then.
    if (state.continueMode)
        return RunnerDecision(A::NONE, 0, animation);

    // Invincibility is kept out of this flag because it is weaker: it spares the runner the
    // obstacle tags, but not plain hits, lasers, stumbles, falls or water.
    const bool protection = state.collisionsDisabled || state.jetpack || state.startInAirDrop;
    const bool inv = state.invincible;
    switch (layer)
    {
    case RUNNER_LAYER_STATISTIC:
        // Both flags are part of protection, so leaving the switch here ends in NONE and a flying
        // runner earns nothing for obstacles below. Collisions disabled by the tweakables alone do
        // not stop the counting.
        if (state.jetpack || state.startInAirDrop)
            break; // flying: handled as any other layer below
        // A slide or jump counts only while the runner is making that move and is not invincible;
        // passing counts regardless. The tag travels in m_Value so that OnTriggerEnter can choose
        // the statistic once it knows the obstacle's type.
        if ((tag == T::TRIGGER_HELPER_SLIDE && !inv && state.sliding) || (tag == T::TRIGGER_HELPER_JUMP && !inv && state.jumping) ||
            tag == T::TRIGGER_HELPER_PASS)
            return RunnerDecision(A::STATISTIC, static_cast<int32_t>(tag), animation);
        return RunnerDecision(A::NONE, 0, animation);
    // Returned ahead of the protection test, so gems are still collected in jetpack flight and in
    // the air drop.
    case RUNNER_LAYER_GEM: return RunnerDecision(A::GEM, 0, animation);
    case RUNNER_LAYER_PICKUP:
        // The air drop refuses every pickup on this layer, while a jetpack in flight refuses only
        // another jetpack.
        if (state.startInAirDrop)
            return RunnerDecision(A::NONE, 0, animation);
        switch (tag)
        {
        case T::PICKUP_MAGNET: return RunnerDecision(A::ENABLE_BOOST, BOOST_MAGNET, animation);
        // With a jetpack already flying the pickup stays.
        case T::PICKUP_JETPACK: return RunnerDecision(state.jetpack ? A::NONE : A::ENABLE_JETPACK, 0, animation);
        case T::PICKUP_CLOAK: return RunnerDecision(A::ENABLE_BOOST, BOOST_CLOAK, animation);
        // Slow motion goes to PickupBoost, as in the tutorial, where the other boosts go to
        // EnableBoost.
        case T::PICKUP_SLOMO: return RunnerDecision(A::PICKUP_BOOST, BOOST_SLOMO, animation);
        case T::PICKUP_MULTIPLIER: return RunnerDecision(A::ENABLE_BOOST, BOOST_MULTIPLIER, animation);
        default: return RunnerDecision(A::NONE, 0, animation);
        }
    // Neither the tag, the drone nor invincibility is asked: without protection, water kills.
    case RUNNER_LAYER_WATER:
        // Protected, water falls through to the deaths, where the protection stops it too.
        if (!protection)
            return RunnerDecision(A::WATER_DEATH, 0, animation);
        break;
    // Boxes and letters, like gems, are collected even under protection.
    case RUNNER_LAYER_MYSTERY_BOX: return RunnerDecision(A::MYSTERY_BOX, 0, animation);
    case RUNNER_LAYER_DAILY_LETTER: return RunnerDecision(A::DAILY_LETTER, 0, animation);
    default: break;
    }

    // The last gate before the tags. Everything below it may kill the runner or use the drone, so
    // a harmless contact has to return earlier.
    if (protection)
        return RunnerDecision(A::NONE, 0, animation);
    // The *_Obstacle, crate and ignore-slide tags spare an invincible runner; a drone may take them.
    const auto guarded = [&](RunnerDeath death) {
        return state.drone ? RunnerDecision(A::DRONE_GUARD, 0, animation) : RunnerDecision(A::DEATH, death, animation);
    };
    switch (tag)
    {
    // Has its own action because this death also needs the laser sound and Disintegrate, which the
    // plain DEATH action does not do.
    case T::COLLISION_LASER_OBSTACLE:
        if (inv)
            return RunnerDecision(A::NONE, 0, animation);
        return state.drone ? RunnerDecision(A::DRONE_GUARD, 0, animation)
                           : RunnerDecision(A::LASER_OBSTACLE_DEATH, RunnerDeath::TYPE_DEATH_LASER, animation);
    case T::COLLISION_HIT_IGNORE_SLIDE:
    case T::COLLISION_HIT_CRATE:
    {
        if (inv)
            return RunnerDecision(A::NONE, 0, animation);
        // The death type is chosen by the tag, but the two tags share the rules for invincibility,
        // drone and sliding.
        const RunnerDeath death =
            tag == T::COLLISION_HIT_CRATE ? RunnerDeath::TYPE_DEATH_HIT_CRATE : RunnerDeath::TYPE_DEATH_HIT_IGNORE_SLIDE;
        // Sliding into it is not the drone's business.
        if (state.drone && !state.sliding)
            return RunnerDecision(A::DRONE_GUARD, 0, animation);
        return RunnerDecision(A::DEATH, death, animation);
    }
    case T::COLLISION_HIT_OBSTACLE: return inv ? RunnerDecision(A::NONE, 0, animation) : guarded(RunnerDeath::DEATH_HIT);
    case T::COLLISION_STUMBLE_OBSTACLE:
        return inv ? RunnerDecision(A::NONE, 0, animation) : guarded(RunnerDeath::DEATH_STUMBLE);
    // These kill even an invincible runner.
    case T::COLLISION_HIT: return RunnerDecision(A::DEATH, RunnerDeath::DEATH_HIT, animation);
    // Differs from the laser obstacle in two ways: no drone or invincibility helps, and the impact
    // sound plays instead of the laser one.
    case T::COLLISION_LASER: return RunnerDecision(A::LASER_DEATH, RunnerDeath::TYPE_DEATH_LASER, animation);
    case T::COLLISION_STUMBLE: return RunnerDecision(A::DEATH, RunnerDeath::DEATH_STUMBLE, animation);
    case T::COLLISION_FALL: return RunnerDecision(A::DEATH, RunnerDeath::TYPE_DEATH_FALL, animation);
    // Pickup and helper tags that arrive on some other layer end here, as do untagged objects.
    default: return RunnerDecision(A::NONE, 0, animation);
    }
}

// Picks the statistic by offset, so the obstacle types and the statistics must stay in the same
// order. Kind 3 under the jump trigger gives INTSTAT_JUMP_JUNGLE_BARRELS + 2, and kind 12 under
// the slide trigger gives INTSTAT_SLIDE_JUNGLE_TREES + 3. Trigger and type must agree: kind 3
// under the slide trigger gives -1, which means count nothing.
int32_t cRunnerCollisions::ObstacleStatistic(eRunnerContactTag trigger, eObstacleType type)
{
    const int32_t kind = static_cast<int32_t>(type);
    switch (trigger)
    {
    case eRunnerContactTag::TRIGGER_HELPER_JUMP:
        // JUMP_JUNGLE_BARREL (1) .. JUMP_SNOW_DANGER_BARRIER (8) -> INTSTAT_JUMP_JUNGLE_BARRELS (62) ..
        if (kind >= 1 && kind <= 8)
            return INTSTAT_JUMP_JUNGLE_BARRELS + (kind - 1);
        return -1;
    case eRunnerContactTag::TRIGGER_HELPER_SLIDE:
        // SLIDE_JUNGLE_TREE (9) .. SLIDE_SNOW_DANGER_BARRIER (16) -> INTSTAT_SLIDE_JUNGLE_TREES (77) ..
        if (kind >= 9 && kind <= 16)
            return INTSTAT_SLIDE_JUNGLE_TREES + (kind - 9);
        return -1;
    case eRunnerContactTag::TRIGGER_HELPER_PASS:
        if (type == eObstacleType::PASS_LAVA)
            return INTSTAT_DODGE_BASE_LAVA_PILLARS;
        if (type == eObstacleType::PASS_BOULDERS)
            return INTSTAT_DODGE_BASE_FALLING_ROCKS;
        return -1;
    default: return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// cRunnerCollisions

void cRunnerCollisions::Awake()
{
    // Set in code, so it holds whatever mode the Rigidbody was saved with.
    GetComponent<OrvexEngine::Rigidbody>()->set_collisionDetectionMode(OrvexEngine::CollisionDetectionMode::Continuous);
}

cGameManager* cRunnerCollisions::GetGameManager()
{
    // The manager is looked up only while the held reference is empty; later calls reuse it.
    if (!m_GameManager)
        m_GameManager = cGameManager::GetInstance();
    return m_GameManager.Get();
}

cAnimationController* cRunnerCollisions::GetAnimationController()
{
    // The controller may not be there yet, in which case the next call asks again. Callers must be
    // ready for null.
    if (!m_AnimatotionController)
        m_AnimatotionController = Ref<cGameManager>(GetGameManager())->m_AnimationController;
    return m_AnimatotionController.Get();
}

void cRunnerCollisions::Update()
{
    cGameManager& gameManager = *Ref<cGameManager>(GetGameManager());
    Ref<cAnimationController> animation = GetAnimationController();
    // A jump and a jetpack flight are treated alike: in both, the collider has to follow the body
    // upwards.
    const bool airborne = (animation && animation->IsJumping()) || RunnerJetpackActive(gameManager);
    if (airborne)
    {
        m_Collider->set_height(kAirborneHeight);
        // The trigger rises by as much as the pelvis is above its usual height: with a default of
        // 1.0 and the pelvis at 2.5, y becomes 1.5.
        m_NewPosition.y = m_Pelvis->get_position().y - m_DefaultPelvisPositionY;
    }
    else
    {
        // Only a collider lowered below the threshold is put back; other heights are left as they
        // are.
        if (m_Collider->get_height() < kLoweredBelow)
            m_Collider->set_height(kStandingHeight);
        // After landing the trigger sinks at a steady speed rather than dropping at once, and the
        // clamp keeps it from going below zero. If 0.2 is due this frame, 0.5 becomes 0.3 and 0.1
        // becomes 0.
        m_NewPosition.y = std::max(0.0f, m_NewPosition.y - kSinkSpeed * OrvexEngine::Time::get_deltaTime());
    }
    get_transform()->set_localPosition(m_NewPosition);
    // Optional. It is placed in world space after this transform has moved, so it ends at the
    // pelvis even if it hangs below this object.
    if (m_WaterFXCollider)
        m_WaterFXCollider->get_transform()->set_position(m_Pelvis->get_position());
}

void cRunnerCollisions::OnTriggerEnter(OrvexEngine::Component* otherComponent)
{
    cGameManager& gameManager = *Ref<cGameManager>(GetGameManager());
    // Continue mode is not tested here, because section animations still have to play in it;
    // DecideContact deals with the rest.
    if (gameManager.m_bRunnerDead || !gameManager.m_bRunnerMode)
        return;
    OrvexEngine::Component& other = *Ref<OrvexEngine::Component>(otherComponent);
    Ref<OrvexEngine::GameObject> otherObject = other.get_gameObject();
    const int32_t layer = otherObject->get_layer();
    // Kept as the managed string, since a death is logged under it at the end.
    Managed::StringObject* tag = other.get_tag();

    sRunnerContactState state;
    state.tutorial = Ref<cTutorialManager>(gameManager.m_TutorialManager)->m_bTutorialEnabled;
    // Each branch fills only the fields that DecideContact reads for it. The name is searched only
    // on the animation layer, where the answer matters.
    if (state.tutorial)
    {
        // The tutorial does not look at the jetpack.
        state.nameHasRocks = layer == RUNNER_LAYER_SECTION_ANIMATION && RunnerNameContains(otherObject->get_name(), "rocks");
        state.drone = static_cast<bool>(RunnerGuardDrone(gameManager, false));
    }
    else
    {
        state.continueMode = gameManager.m_bContinueMode;
        if (!state.continueMode)
        {
            state.collisionsDisabled = RunnerCollisionsDisabledByTweakables();
            state.jetpack = RunnerJetpackActive(gameManager);
            state.startInAirDrop = gameManager.m_bStartInAirDrop;
            const bool protection = state.collisionsDisabled || state.jetpack || state.startInAirDrop;
            // The three flags record the protection of this contact. DecideContact does not read
            // them but combines the same three state fields itself, so the two expressions must
            // stay alike.
            m_bDisableHitCollision = protection;
            m_bDisableStumbleCollision = protection;
            m_bDisableFallCollision = protection;
            state.invincible = Ref<cCharacterController>(gameManager.m_CharacterController)->m_bInvincible;
            // Passing the jetpack state hides the drone during flight.
            state.drone = static_cast<bool>(RunnerGuardDrone(gameManager, state.jetpack));
            // Without a controller, sliding and jumping keep their initial values.
            if (Ref<cAnimationController> animation = GetAnimationController())
            {
                state.sliding = animation->IsSliding();
                state.jumping = animation->IsJumping();
            }
        }
    }

    const sRunnerContactDecision decision = DecideContact(layer, ClassifyTag(tag), state);
    // Played before the action, because a drone's rescue may switch off the parent and this object
    // with it. An object on the animation layer has to carry a cSectionAnimation itself.
    if (decision.m_bPlaySectionAnimation)
        other.GetComponent<cSectionAnimation>()->PlayAnimation();

    Ref<cAudioManager> audio = gameManager.m_AudioManager;
    // The animation controller is tested before use: without one a death is not played.
    const auto kill = [&](int32_t death) {
        if (Ref<cAnimationController> animation = GetAnimationController())
            animation->TriggerAnimation(static_cast<RunnerDeath>(death));
    };
    // Set by the deaths that are logged under the contact's tag. Water leaves it false because it
    // logs itself under a fixed word.
    bool deathStep = false;
    switch (decision.m_Action)
    {
    case eRunnerContactAction::NONE: break;
    case eRunnerContactAction::DRONE_GUARD:
    {
        // Fetched again instead of being carried in the decision, which is a plain value.
        // DecideContact returns this action only when state.drone was true.
        RunnerGuardDrone(gameManager, state.jetpack)->ReactToCollision();
        // The whole obstacle goes.
        other.get_transform()->get_parent()->get_gameObject()->SetActive(false);
        break;
    }
    case eRunnerContactAction::PICKUP_BOOST:
        Ref<cBoostsManager>(gameManager.m_BoostsManager)->PickupBoost(static_cast<eBoosts>(decision.m_Value));
        RunnerPickupTaken(gameManager, other);
        break;
    case eRunnerContactAction::ENABLE_BOOST:
        // The boost is started before the object is switched off and the collecting sound plays.
        Ref<cBoostsManager>(gameManager.m_BoostsManager)->EnableBoost(static_cast<eBoosts>(decision.m_Value));
        RunnerPickupTaken(gameManager, other);
        break;
    case eRunnerContactAction::ENABLE_JETPACK:
        Ref<cBoostsManager>(gameManager.m_BoostsManager)->EnableBoost(BOOST_JETPACK);
        if (Ref<cAnimationController> animation = GetAnimationController())
            animation->SwitchJetpack(true);
        RunnerPickupTaken(gameManager, other);
        break;
    case eRunnerContactAction::STATISTIC:
    {
        // The type comes from the obstacle component on the trigger's own object, so each helper
        // trigger needs one.
        const eObstacleType type = other.GetComponent<cObstacle>()->m_Type;
        RunnerIncrementStatistic(ObstacleStatistic(static_cast<eRunnerContactTag>(decision.m_Value), type));
        break;
    }
    case eRunnerContactAction::GEM:
        other.GetComponent<cGems>()->CollectGem();
        audio->PlayGemSound();
        break;
    case eRunnerContactAction::WATER_DEATH:
        kill(RunnerDeath::TYPE_DEATH_WATER);
        // A fixed word stands in for the tag, since this death is decided by the layer and the tag
        // may be anything.
        gameManager.LogBlockBalancingTelemetry(Managed::StringNew("Water"));
        break;
    case eRunnerContactAction::MYSTERY_BOX:
        // The box is reached through the sections manager, not through the object that was
        // touched; the daily letter works the same way.
        Ref<cSectionsManager>(gameManager.m_SectionsManager)->m_MysteryBox->Collect();
        Ref<cMysteryBoxManager>(cMysteryBoxManager::GetInstance())->AddDelayedMysteryBox();
        gameManager.MysteryBoxCollected();
        break;
    case eRunnerContactAction::DAILY_LETTER:
        Ref<cSectionsManager>(gameManager.m_SectionsManager)->m_DailyPlayLetters->CollectLetter();
        Ref<cDailyChallengeManager>(cDailyChallengeManager::GetInstance())->CollectNextLetter();
        break;
    case eRunnerContactAction::DEATH:
        kill(decision.m_Value);
        deathStep = true;
        break;
    case eRunnerContactAction::LASER_OBSTACLE_DEATH:
        audio->TryPlaySound(LASER_DEATH, cAudioManager::kNoDelay, true);
        kill(RunnerDeath::TYPE_DEATH_LASER);
        // Called even when no animation controller was there to play the death.
        Ref<cCharacterController>(gameManager.m_CharacterController)->Disintegrate();
        deathStep = true;
        break;
    case eRunnerContactAction::LASER_DEATH:
        audio->PlayCharacterImpactSound();
        kill(RunnerDeath::TYPE_DEATH_LASER);
        Ref<cCharacterController>(gameManager.m_CharacterController)->Disintegrate();
        deathStep = true;
        break;
    }
    // The flag was false on entry, so finding it set means that the death took hold during this
    // call. A death that left the runner alive is not logged.
    if (deathStep && gameManager.m_bRunnerDead)
        gameManager.LogBlockBalancingTelemetry(tag);
}

void cRunnerCollisions::RegisterManagedClass()
{
    using namespace Managed;
    using C = cRunnerCollisions;
    // For state made while running, such as cached references and the computed position. The
    // pelvis, its default height and the two colliders go without it, because they come from the
    // model's data.
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cRunnerCollisions", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bDisableHitCollision", &C::m_bDisableHitCollision, hidden)
        .Field("m_bDisableStumbleCollision", &C::m_bDisableStumbleCollision, hidden)
        .Field("m_bDisableFallCollision", &C::m_bDisableFallCollision, hidden)
        .Field("m_AnimatotionController", &C::m_AnimatotionController, hidden)
        .Field("m_DefaultPelvisPositionY", &C::m_DefaultPelvisPositionY)
        .Field("m_Pelvis", &C::m_Pelvis)
        .Field("m_Collider", &C::m_Collider)
        .Field("m_NewPosition", &C::m_NewPosition, hidden)
        .Field("m_CurrentPosition", &C::m_CurrentPosition, hidden)
        .Field("m_WaterFXCollider", &C::m_WaterFXCollider)
        .Field("m_GameManager", &C::m_GameManager, hidden)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::OnTriggerEnter>("OnTriggerEnter", kMethodPrivate)
        .Done();
}

// ---------------------------------------------------------------------------------------------
// cRunnerBodyPartCollision

int32_t cRunnerBodyPartCollision::DecideDeath(eRunnerContactTag tag, bool protection, bool invincible, eSpecificCollision specific)
{
    using T = eRunnerContactTag;
    // Returns a death type, or -1 for none. The rules follow DecideContact, but the laser tags are
    // missing and give -1, so lasers are left to the main trigger. An invincible runner still dies
    // from COLLISION_HIT, while COLLISION_HIT_OBSTACLE gives -1.
    if (protection)
        return -1;
    switch (tag)
    {
    case T::COLLISION_HIT_IGNORE_SLIDE: return invincible ? -1 : RunnerDeath::TYPE_DEATH_HIT_IGNORE_SLIDE;
    case T::COLLISION_HIT_CRATE: return invincible ? -1 : RunnerDeath::TYPE_DEATH_HIT_CRATE;
    case T::COLLISION_HIT_OBSTACLE: return invincible ? -1 : RunnerDeath::DEATH_HIT;
    case T::COLLISION_STUMBLE_OBSTACLE: return invincible ? -1 : RunnerDeath::DEATH_STUMBLE;
    case T::COLLISION_HIT: return RunnerDeath::DEATH_HIT;
    case T::COLLISION_STUMBLE: return RunnerDeath::DEATH_STUMBLE;
    // Only the parts meant to catch falls.
    case T::COLLISION_FALL: return specific == eSpecificCollision::FALL ? RunnerDeath::TYPE_DEATH_FALL : -1;
    default: return -1;
    }
}

bool cRunnerBodyPartCollision::DroneTakes(eRunnerContactTag tag, bool sliding)
{
    using T = eRunnerContactTag;
    // Expects the caller to have ruled out protection and invincibility, as neither is asked here.
    // The laser obstacle is left out because DecideDeath does not kill for it either: the main
    // trigger hands it to the drone.
    switch (tag)
    {
    case T::COLLISION_HIT_OBSTACLE:
    case T::COLLISION_STUMBLE_OBSTACLE: return true;
    // Sliding into these kills even beside the drone.
    case T::COLLISION_HIT_CRATE:
    case T::COLLISION_HIT_IGNORE_SLIDE: return !sliding;
    default: return false;
    }
}

cAnimationController* cRunnerBodyPartCollision::GetAnimationController()
{
    // Each body part keeps its own reference, filled on first need, and null is possible here too.
    if (!m_AnimatotionController)
        m_AnimatotionController = Ref<cGameManager>(cGameManager::GetInstance())->m_AnimationController;
    return m_AnimatotionController.Get();
}

void cRunnerBodyPartCollision::OnTriggerEnter(OrvexEngine::Component* otherComponent)
{
    cGameManager& gameManager = *Ref<cGameManager>(cGameManager::GetInstance());
    // Continue mode can leave at once, unlike in the main trigger, because a body part has no
    // section animation to play.
    if (gameManager.m_bRunnerDead || !gameManager.m_bRunnerMode || gameManager.m_bContinueMode)
        return;
    // The tutorial has no deaths, whichever of the runner's triggers meets the obstacle.
    if (cTutorialManager* tutorial = gameManager.m_TutorialManager.Get(); tutorial != nullptr && tutorial->m_bTutorialEnabled)
        return;
    // Must name the same three conditions as the main trigger; otherwise a body part could kill
    // where the capsule lets the runner pass.
    const bool protection =
        RunnerCollisionsDisabledByTweakables() || RunnerJetpackActive(gameManager) || gameManager.m_bStartInAirDrop;
    DisableHitCollision = protection;
    DisableStumbleCollision = protection;
    DisableFallCollision = protection;
    const bool invincible = Ref<cCharacterController>(gameManager.m_CharacterController)->m_bInvincible;
    OrvexEngine::Component& other = *Ref<OrvexEngine::Component>(otherComponent);
    Managed::StringObject* tagName = other.get_tag();
    // The string is kept beside its classification because the telemetry wants the tag as it was
    // written.
    const eRunnerContactTag tag = cRunnerCollisions::ClassifyTag(tagName);
    // A live drone takes what it takes at the capsule, whichever of the runner's triggers meets the
    // obstacle first (the obstacle goes, so the other trigger never meets it).
    if (!protection && !invincible)
        if (Ref<cDrone> drone = RunnerGuardDrone(gameManager, false))
        {
            // Without a controller the runner counts as not sliding, so the drone takes crates as
            // well. The drone was asked for with false because protection already covers an active
            // jetpack.
            Ref<cAnimationController> animation = GetAnimationController();
            if (DroneTakes(tag, animation && animation->IsSliding()))
            {
                drone->ReactToCollision();
                other.get_transform()->get_parent()->get_gameObject()->SetActive(false);
                // Leaves before DecideDeath, which knows nothing of the drone and would kill for
                // the same tag.
                return;
            }
        }
    // Comes after the drone's turn. The part's own m_SpecificCollision matters only for falls: the
    // same fall tag gives a death on a FALL part and -1 on another.
    const int32_t death = DecideDeath(tag, protection, invincible, m_SpecificCollision);
    if (death < 0)
        return;
    if (Ref<cAnimationController> animation = GetAnimationController())
        animation->TriggerAnimation(static_cast<RunnerDeath>(death));
    // A body part that meets the obstacle first ends the capsule's handling of it (the runner is
    // dead by then): the death is logged here as the capsule logs its own.
    if (gameManager.m_bRunnerDead)
        gameManager.LogBlockBalancingTelemetry(tagName);
}

void cRunnerBodyPartCollision::RegisterManagedClass()
{
    using namespace Managed;
    using C = cRunnerBodyPartCollision;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    // The enum's class is asked for first because m_SpecificCollision has that type. That field
    // alone is left serialized, so the data can set it for each body part.
    ClassOf<eSpecificCollision>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cRunnerBodyPartCollision", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SpecificCollision", &C::m_SpecificCollision)
        .Field("DisableHitCollision", &C::DisableHitCollision, hidden)
        .Field("DisableStumbleCollision", &C::DisableStumbleCollision, hidden)
        .Field("DisableFallCollision", &C::DisableFallCollision, hidden)
        .Field("m_AnimatotionController", &C::m_AnimatotionController, hidden)
        .Method<&C::OnTriggerEnter>("OnTriggerEnter", kMethodPrivate)
        .Done();
}

// ---------------------------------------------------------------------------------------------
// cRunnerCollisionsEffects

int32_t cRunnerCollisionsEffects::WaterStatistic(int32_t environment, int32_t sectionType, int32_t sectionNumber)
{
    // The order matters inside the base: a TYPE_TURN_BOTH section counts as acid even if its
    // number is 9. Otherwise base section 11 gives lava and section 10 gives water. Outside the
    // base neither type nor number is looked at, so section 11 there gives water.
    if (environment != static_cast<int32_t>(eEnvironment::BASE))
        return INTSTAT_DEATHS_BY_WATER;
    if (sectionType == TYPE_TURN_BOTH)
        return INTSTAT_DEATHS_BY_ACID;
    if (sectionNumber == 9 || sectionNumber == 11 || sectionNumber == 13)
        return INTSTAT_DEATHS_BY_LAVA;
    return INTSTAT_DEATHS_BY_WATER;
}

void cRunnerCollisionsEffects::Awake()
{
    // Needs the game manager and its character controller to exist already. Each instance that
    // wakes takes the place of the one before, so the controller refers to the latest model's
    // trigger.
    Ref<cGameManager>(cGameManager::GetInstance())->m_CharacterController->m_RunnerCollisionForEffects = this;
}

void cRunnerCollisionsEffects::OnTriggerEnter(OrvexEngine::Component* otherComponent)
{
    OrvexEngine::Component& other = *Ref<OrvexEngine::Component>(otherComponent);
    const int32_t layer = other.get_gameObject()->get_layer();
    cGameManager& gameManager = *Ref<cGameManager>(cGameManager::GetInstance());
    // Comes before the runner mode test, so the light also switches when no run is under way.
    if (layer == RUNNER_LAYER_LIGHT_SWITCH)
        Ref<cSectionsManager>(gameManager.m_SectionsManager)->SwitchMainLightOnEnvironment();
    // m_bRunnerDead is not tested, so the splash still comes if the main trigger's water death was
    // handled first.
    if (!gameManager.m_bRunnerMode || layer != RUNNER_LAYER_WATER_SURFACE)
        return;
    // The parameter is typed as a component, but a trigger callback is handed the other object's
    // collider, which this unchecked cast relies on.
    auto* collider = static_cast<OrvexEngine::Collider*>(&other);
    // The splash appears at the point of the water's bounds nearest to this trigger, not at the
    // trigger itself, which may be above or below the surface.
    Ref<cCharacterController>(gameManager.m_CharacterController)
        ->WaterSplash(collider->ClosestPointOnBounds(get_transform()->get_position()));
    Ref<cAudioManager> audio = gameManager.m_AudioManager;
    audio->TryPlaySound(WATER_SPLASH, cAudioManager::kNoDelay, true);
    audio->PlayCharacterDrowningSound();
    Ref<cSection> section = Ref<cSectionsManager>(gameManager.m_SectionsManager)->m_MainSection;
    // The death is counted here and not where the main trigger kills, so the statistic depends on
    // this trigger meeting the surface. The main section's environment, type and number tell
    // water, acid and lava apart.
    RunnerIncrementStatistic(WaterStatistic(static_cast<int32_t>(section->m_EnvironmentType), section->m_Type,
                                            section->m_SectionNumberFromName));
}

void cRunnerCollisionsEffects::RegisterManagedClass()
{
    using namespace Managed;
    using C = cRunnerCollisionsEffects;
    // No fields are registered: the component keeps nothing between contacts and asks the game
    // manager each time.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cRunnerCollisionsEffects", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::OnTriggerEnter>("OnTriggerEnter", kMethodPrivate)
        .Done();
}
