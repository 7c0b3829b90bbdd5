/*
 * Moves a gem towards the runner and decides which gems start moving. The trigger component on the
 * runner's side filters what enters by game state, active boosts and tag, then asks the gem to
 * enable its magnet. From then on the gem's own component works frame by frame in two phases: an
 * accelerating approach, then a lock to the runner that lasts until the component is next enabled.
 * Both take their state from the game manager they look up in Start.
 */
#include "Game/Run/Magnet.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Gems.h"
#include "Game/Run/Tweakables.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Time.h"

using OrvexEngine::Ref;
using OrvexEngine::Vector3;

// Clears what the last pull left behind, so a gem enabled again starts slowly and from its own
// place instead of jumping to the runner.
void cMagnet::OnEnable()
{
    m_Acceleration = 0.0f;
    m_bSnap = false;
}

void cMagnet::Start()
{
    m_GameManager = cGameManager::GetInstance();
    selfTransform = get_transform();
    selfParent = selfTransform->get_parent();
}

void cMagnet::Update()
{
    cGameManager& game = *Ref<cGameManager>(m_GameManager).operator->();
    if (game.m_bGamePaused || game.m_bRunnerDead)
        return;
    // Switching the component off ends the pull for good; the pause and death check above only
    // skips the frame and keeps the acceleration.
    if (game.m_bEndAirDrop)
    {
        set_enabled(false);
        return;
    }
    cCharacterController& controller = *game.m_CharacterController.operator->();
    const Vector3 target = controller.m_PlayerCollider->get_position() + Vector3{0.0f, 0.5f, 0.0f};
    // Measured from the gem itself, though the parent is what gets moved, so an offset between the
    // two still counts.
    m_Distance = target - selfTransform->get_position();
    if (!m_bSnap && m_Distance.get_sqrMagnitude() >= 2.0f)
    {
        m_Acceleration += 0.5f * OrvexEngine::Time::get_deltaTime();
        // One step per frame, not scaled by the frame time: the pull is faster on faster frames.
        const float speed = game.GetRunnerSpeed(false) / cTweakables::GetMaximumSpeed() + m_Acceleration;
        // At half the maximum speed and after one second of pull, the step is 0.5 + 0.5 = 1 unit
        // at time scale 1.
        selfParent->set_position(selfParent->get_position() +
                                 Vector3::Normalize(m_Distance) * speed * OrvexEngine::Time::get_timeScale());
        return;
    }
    // Once set, the distance is no longer tested, so the gem stays with a runner who moves away
    // quickly.
    m_bSnap = true;
    selfParent->set_position(target + controller.m_RunnerObject->get_transform()->get_forward() * 0.5f);
}

void cMagnet::RegisterManagedClass()
{
    using namespace Managed;
    using M = cMagnet;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cMagnet", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Acceleration", &M::m_Acceleration)
        .Field("m_bSnap", &M::m_bSnap)
        .Field("m_Distance", &M::m_Distance)
        .Field("m_GameManager", &M::m_GameManager, kFieldPrivate | kFieldNotSerialized)
        .Field("selfTransform", &M::selfTransform, kFieldPrivate | kFieldNotSerialized)
        .Field("selfParent", &M::selfParent, kFieldPrivate | kFieldNotSerialized)
        .Method<&M::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Done();
}

void cMagnetCollision::Start()
{
    Ref<OrvexEngine::Transform> root = get_transform()->get_root();
    if (Ref<cCharacterController> controller = root->GetComponent<cCharacterController>())
        controller->m_MagnetCollider = get_transform();
    m_GameManager = cGameManager::GetInstance();
}

void cMagnetCollision::OnTriggerEnter(OrvexEngine::Collider* other)
{
    cGameManager& game = *Ref<cGameManager>(m_GameManager).operator->();
    // The air drop start skips the death, runner mode and boost checks.
    bool pulling = game.m_bStartInAirDrop;
    if (!pulling && !game.m_bRunnerDead && game.m_bRunnerMode)
    {
        cBoostsManager& boosts = *Ref<cBoostsManager>(game.m_BoostsManager).operator->();
        pulling = boosts.IsBoostActive(BOOST_MAGNET) != nullptr || boosts.IsBoostActive(BOOST_JETPACK) != nullptr;
    }
    if (!pulling)
        return;
    Ref<OrvexEngine::Collider> collider = other;
    // The tag decides alone: an object carrying it needs a cGems on it.
    if (collider->CompareTag(Managed::StringNew("Collision_Gems")))
        collider->GetComponent<cGems>()->EnableMagnet();
}

void cMagnetCollision::RegisterManagedClass()
{
    using namespace Managed;
    using C = cMagnetCollision;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cMagnetCollision", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_GameManager", &C::m_GameManager, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::OnTriggerEnter>("OnTriggerEnter", kMethodPrivate)
        .Done();
}
