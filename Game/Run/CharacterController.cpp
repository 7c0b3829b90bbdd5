#include "Game/Run/CharacterController.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/CoroutineClasses.h"

#include <array>
#include <string>

using OrvexEngine::Ref;
using OrvexEngine::Vector3;

void RegisterManagedClass(eLane*)
{
    Managed::ClassBuilder<eLane>(kGameAssemblyFileName, "", "eLane").Done();
}

void RegisterManagedClass(eGadgetAttachPoint*)
{
    Managed::ClassBuilder<eGadgetAttachPoint>(kGameAssemblyFileName, "", "eGadgetAttachPoint").Done();
}

void RegisterManagedClass(cCharacterController::eDirection*)
{
    Managed::ClassBuilder<cCharacterController::eDirection>(kGameAssemblyFileName, "", "cCharacterController/eDirection",
                                                            nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

namespace
{
// Kept for the process: compared against every lane raycast's hit.
Managed::StringObject* CharacterControllerKeptString(const char* text)
{
    Managed::StringObject* kept = Managed::StringNew(text);
    Managed::GCHandleNew(kept);
    return kept;
}

struct CharacterControllerMoveTags
{
    Managed::StringObject* move = CharacterControllerKeptString("Collision_Move");
    Managed::StringObject* moveLeft = CharacterControllerKeptString("Collision_Move_Left");
    Managed::StringObject* moveRight = CharacterControllerKeptString("Collision_Move_Right");
    Managed::StringObject* jumpLeft = CharacterControllerKeptString("Collision_Move_While_Jump_Left");
    Managed::StringObject* jumpRight = CharacterControllerKeptString("Collision_Move_While_Jump_Right");
};

const CharacterControllerMoveTags& MoveTags()
{
    static const CharacterControllerMoveTags s_Tags;
    return s_Tags;
}

// The eRunner member names, in value order: the model resources are named after them.
constexpr std::array<const char*, CHARACTER_COUNT> kCharacterControllerRunnerNames = {
    "Brisko",         "Brisko_Groovy",    "Brisko_Tuxedo",   "Brisko_Tacticalturtleneck", "RizozeRadiriz",
    "RizozeRadiriz_flying", "RizozeRadiriz_catsuit", "RizozeRadiriz_groovy", "RizozeRadiriz_swimsuit",
    "DrRovararEriver", "VeziziruZazeza",  "Dudazez",         "VerAvur",                   "VorOzaza",
    "BriskoJr",       "AgentRezur",       "Brisko_Gold",     "RizozeRadiriz_gold",        "BriskoJr_kungfu",
    "BriskoJr_future", "AgentRezur_camo", "AgentRezur_retro", "Brisko_blocky",            "AgentRezur_blocky",
    "Brisko_Swimsuit", "VerAvur_Wrestler", "Dudazez_Formal",
};
} // namespace

cCharacterController::cCharacterController()
    : m_AvailableCharacters(static_cast<Managed::List<eRunner>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<eRunner>>(), 0))),
      m_GemPickupEffectInstance(static_cast<Managed::List<OrvexEngine::GameObject*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::GameObject*>>(), 0)))
{
}

float cCharacterController::SmoothStep(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

Vector3 cCharacterController::LaneTarget(eLane lane)
{
    switch (lane)
    {
    case LANE_LEFT: return {-2.0f, 0.0f, 0.0f};
    case LANE_RIGHT: return {2.0f, 0.0f, 0.0f};
    default: return Vector3::get_zero();
    }
}

bool cCharacterController::IsMoveTagBlocking(Managed::StringObject* tag, eDirection direction, bool bJumping)
{
    const CharacterControllerMoveTags& tags = MoveTags();
    const bool right = direction == DIRECTION_RIGHT;
    // While jumping only the jump blocker of that side holds the runner.
    if (Managed::StringEquals(tag, right ? tags.jumpRight : tags.jumpLeft))
        return true;
    if (bJumping)
        return false;
    return Managed::StringEquals(tag, right ? tags.moveRight : tags.moveLeft) || Managed::StringEquals(tag, tags.move);
}

bool cCharacterController::IsLaneBlockedBy(int32_t laneBlocked, eLane lane)
{
    // eLaneBlocked: NONE 0, LEFT 1, LEFT_AND_MIDDLE 2, MIDDLE 3, RIGHT 4, RIGHT_AND_MIDDLE 5.
    switch (lane)
    {
    case LANE_LEFT: return laneBlocked == 1 || laneBlocked == 2;
    case LANE_MIDDLE: return laneBlocked == 2 || laneBlocked == 3 || laneBlocked == 5;
    case LANE_RIGHT: return laneBlocked == 4 || laneBlocked == 5;
    }
    return false;
}

Managed::StringObject* cCharacterController::CharacterResourcePath(eRunner runner)
{
    if (runner < 0 || runner >= CHARACTER_COUNT)
        return nullptr;
    return Managed::StringNew((std::string("Characters/") + kCharacterControllerRunnerNames[runner]).c_str());
}

void cCharacterController::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCharacterController;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    ClassOf<OrvexEngine::GameObject>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCharacterController", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CurrentLane", &C::m_CurrentLane, state)
        .Field("m_TargetLane", &C::m_TargetLane, state)
        .Field("m_RunnerHolder", &C::m_RunnerHolder)
        .Field("m_RunnerObject", &C::m_RunnerObject, state)
        .Field("m_CurrentMoveDirection", &C::m_CurrentMoveDirection, hidden)
        .Field("m_Character", &C::m_Character, state)
        .Field("m_CharacterSelected", &C::m_CharacterSelected, state)
        .Field("m_CharacterResource", &C::m_CharacterResource, hidden)
        .Field("m_AvailableCharacters", &C::m_AvailableCharacters, hidden)
        .Field("m_fLaneSwitchTimer", &C::m_fLaneSwitchTimer, hidden)
        .Field("m_fCurrentMaxLaneSwitchTimer", &C::m_fCurrentMaxLaneSwitchTimer, hidden)
        .Field("m_fCurrentSplineProgress", &C::m_fCurrentSplineProgress, state)
        .Field("m_PlayerCollider", &C::m_PlayerCollider, state)
        .Field("m_MagnetCollider", &C::m_MagnetCollider)
        .Field("m_bInvincible", &C::m_bInvincible, state)
        .Field("m_GemPickupEffectInstance", &C::m_GemPickupEffectInstance, hidden)
        .Field("m_GemPickupEffectNumber", &C::m_GemPickupEffectNumber, hidden)
        .Field("m_GemSpawnPoint", &C::m_GemSpawnPoint)
        .Field("m_DistanceToMove", &C::m_DistanceToMove, hidden)
        .Field("m_AnimationBlendHelper", &C::m_AnimationBlendHelper)
        .Field("m_LaneMovementHelper", &C::m_LaneMovementHelper)
        .Field("m_JetpackMovementHelper", &C::m_JetpackMovementHelper)
        .Field("m_LastLaneSwitchTimer", &C::m_LastLaneSwitchTimer, hidden)
        .Field("m_bInstantCharacterChange", &C::m_bInstantCharacterChange, hidden)
        .Field("m_bAutoMovement", &C::m_bAutoMovement, state)
        .Field("m_bIsRunnerKid", &C::m_bIsRunnerKid, state)
        .Field("m_bIsRunnerMale", &C::m_bIsRunnerMale, state)
        .Field("m_GameManager", &C::m_GameManager, hidden)
        .Field("selfTransform", &C::selfTransform, state)
        .Field("m_SloMoEffects", &C::m_SloMoEffects)
        .Field("m_DisintegrateEffect", &C::m_DisintegrateEffect)
        .Field("m_ToxicSplash", &C::m_ToxicSplash)
        .Field("m_WaterSplash", &C::m_WaterSplash)
        .Field("m_LavaSplash", &C::m_LavaSplash)
        .Field("m_bJetpackCooldownHelper", &C::m_bJetpackCooldownHelper, hidden)
        .Field("m_fJetpackCooldownHelperTimer", &C::m_fJetpackCooldownHelperTimer, hidden)
        .Field("m_fDroneCooldown", &C::m_fDroneCooldown, hidden)
        .Field("m_DefaultCharacterShader", &C::m_DefaultCharacterShader)
        .Field("m_DefaultGoldenCharacterShader", &C::m_DefaultGoldenCharacterShader)
        .Field("m_LowEndCharacterShader", &C::m_LowEndCharacterShader)
        .Field("m_LowEndGoldenCharacterShader", &C::m_LowEndGoldenCharacterShader)
        .Field("m_bInitShader", &C::m_bInitShader, hidden)
        .Field("m_bDelayShaderSetup", &C::m_bDelayShaderSetup, hidden)
        .Field("m_RaycastHit", &C::m_RaycastHit, hidden)
        .Field("m_RaycastDirection", &C::m_RaycastDirection, hidden)
        .Field("m_AttachParent", &C::m_AttachParent, hidden)
        .Method<&C::SmoothStep>("SmoothStep")
        .Done();
}
