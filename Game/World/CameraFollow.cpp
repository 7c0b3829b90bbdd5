/*
 * Positions the run camera's rig as a lateral lane shift plus an offset. SwitchLaneLeft and
 * SwitchLaneRight set the two ends of the shift, UpdatePosition blends between them by the
 * controller's progress, and Update adds the offset for the normal run, the air drop or the change
 * between them. The rig keeps no lane timing of its own: it reads the character controller's,
 * which it reaches through the game manager, so a live run needs both.
 */
#include "Game/World/CameraFollow.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Tweakables.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace
{
// Reports a missing object as the runtime's null reference error before the caller can dereference
// it.
template <typename T> T* CameraFollowNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}
} // namespace

void cCameraFollow::Start()
{
    m_GameManager = cGameManager::GetInstance();
    if (m_GameManager)
        m_GameManager->m_CameraFollow = this;
    m_fAirDropEndTimer = 0.0f;
}

void cCameraFollow::Update()
{
    cGameManager* game = m_GameManager.Get();
    // Outside a live run the rig stays where it was last put.
    if (game == nullptr || !game->IsRunnerAliveAndRunnerMode())
        return;
    cCharacterController* controller = CameraFollowNeed(GetCharacterController());
    // The controller holds its timer at the full switch time once a switch is over.
    const float switchTime =
        controller->m_bAutoMovement ? cTweakables::m_fJetpackLaneSwitchTime : cTweakables::m_fLaneSwitchTime;
    // Any other timer value means a switch is in progress, so the shift has to be recomputed for
    // this frame.
    if (controller->m_fLaneSwitchTimer != switchTime)
        UpdatePosition();

    OrvexEngine::Ref<OrvexEngine::Transform> transform = get_transform();
    if (!game->m_bStartInAirDrop)
        transform->set_localPosition(m_NewPosition + m_PositionOffset);
    else if (!game->m_bEndAirDrop)
        transform->set_localPosition(m_NewPosition + m_PositionOffsetForAirDrop);
    else
    {
        // Min makes the timer land exactly on the end time, which the equality test below relies
        // on.
        m_fAirDropEndTimer =
            OrvexEngine::Mathf::Min(kAirDropEndTime, m_fAirDropEndTimer + OrvexEngine::Time::get_deltaTime());
        // The timer in seconds is itself the blend factor: at 0.5 the offset is halfway, (0, 4.6,
        // -2) with the default values.
        transform->set_localPosition(
            m_NewPosition + OrvexEngine::Vector3::Lerp(m_PositionOffsetForAirDrop, m_PositionOffset, m_fAirDropEndTimer));
        if (m_fAirDropEndTimer == kAirDropEndTime)
            game->FinishAirDrop();
    }
}

cCharacterController* cCameraFollow::GetCharacterController()
{
    if (m_CharacterController)
        return m_CharacterController.Get();
    // Covers a call that comes before Start, or one made when Start found no game manager.
    if (!m_GameManager)
        m_GameManager = cGameManager::GetInstance();
    m_CharacterController = CameraFollowNeed(m_GameManager.Get())->m_CharacterController;
    return m_CharacterController.Get();
}

void cCameraFollow::UpdatePosition()
{
    // Without a run (a rig reset before the game manager exists) the shift stays where it is.
    if (!m_GameManager && cGameManager::GetInstance() == nullptr)
        return;
    const float progress = CameraFollowNeed(GetCharacterController())->m_LastLaneSwitchTimer;
    // Going from the middle to the left lane with the default lane offset of 0.3, a progress of
    // 0.5 gives x = 0.15.
    m_NewPosition = OrvexEngine::Vector3::Lerp(m_SourcePosition, m_TargetPosition, progress);
}

void cCameraFollow::SwitchLaneLeft(eLane lane)
{
    // Starting from the current shift lets a switch that interrupts another one continue without a
    // jump. The lane passed in is the destination; a value not handled below leaves both ends
    // equal, so the rig holds still.
    m_SourcePosition = m_NewPosition;
    m_TargetPosition = m_NewPosition;
    if (lane == LANE_LEFT)
        m_TargetPosition.x = m_fCameraLaneOffset;
    else if (lane == LANE_MIDDLE)
        m_TargetPosition.x = 0.0f;
}

void cCameraFollow::SwitchLaneRight(eLane lane)
{
    // Same scheme as SwitchLaneLeft, with the right lane on the negative x side.
    m_SourcePosition = m_NewPosition;
    m_TargetPosition = m_NewPosition;
    if (lane == LANE_RIGHT)
        m_TargetPosition.x = -m_fCameraLaneOffset;
    else if (lane == LANE_MIDDLE)
        m_TargetPosition.x = 0.0f;
}

void cCameraFollow::ResetGame()
{
    m_fAirDropEndTimer = 0.0f;
    m_TargetPosition = {};
    m_SourcePosition = {};
    m_NewPosition = {};
    get_transform()->set_localPosition(m_PositionOffset);
    // With both ends at zero the shift stays zero whatever progress the controller still reports.
    UpdatePosition();
}

void cCameraFollow::RegisterManagedClass()
{
    using namespace Managed;
    using F = cCameraFollow;
    const uint16_t hidden = kFieldPrivate;
    ClassBuilder<F>(kGameAssemblyFileName, "", "cCameraFollow", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_fCameraLaneOffset", &F::m_fCameraLaneOffset)
        .Field("m_NewPosition", &F::m_NewPosition, hidden)
        .Field("m_PositionOffset", &F::m_PositionOffset)
        .Field("m_PositionOffsetForAirDrop", &F::m_PositionOffsetForAirDrop)
        .Field("m_SourcePosition", &F::m_SourcePosition, hidden)
        .Field("m_TargetPosition", &F::m_TargetPosition, hidden)
        .Field("m_CharacterController", &F::m_CharacterController, hidden)
        .Field("m_fAirDropEndTimer", &F::m_fAirDropEndTimer)
        .Field("m_GameManager", &F::m_GameManager, hidden)
        .Method<&F::Start>("Start", kMethodPrivate)
        .Method<&F::Update>("Update", kMethodPrivate)
        .Method<&F::GetCharacterController>("GetCharacterController")
        .Method<&F::UpdatePosition>("UpdatePosition")
        .Method<&F::SmoothStep>("SmoothStep")
        .Method<&F::SwitchLaneLeft>("SwitchLaneLeft")
        .Method<&F::SwitchLaneRight>("SwitchLaneRight")
        .Method<&F::ResetGame>("ResetGame")
        .Done();
}
