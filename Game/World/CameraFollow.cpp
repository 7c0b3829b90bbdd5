#include "Game/World/CameraFollow.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cCameraFollow::Start()
{
    if (cGameManager* game = cGameManager::GetInstance())
        game->m_CameraFollow = this;
}

void cCameraFollow::ResetGame()
{
    ++m_ResetGameCalls;
    m_fAirDropEndTimer = 0.0f;
}

void cCameraFollow::RegisterManagedClass()
{
    using namespace Managed;
    using F = cCameraFollow;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<F>(kGameAssemblyFileName, "", "cCameraFollow", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_fAirDropEndTimer", &F::m_fAirDropEndTimer, state)
        .Field("m_fCameraLaneOffset", &F::m_fCameraLaneOffset)
        .Field("m_NewPosition", &F::m_NewPosition, state)
        .Field("m_SourcePosition", &F::m_SourcePosition, state)
        .Field("m_TargetPosition", &F::m_TargetPosition, state)
        .Field("m_UpdatePositionCalls", &F::m_UpdatePositionCalls, state)
        .Field("m_ResetGameCalls", &F::m_ResetGameCalls, state)
        .Method<&F::Start>("Start", kMethodPrivate)
        .Method<&F::UpdatePosition>("UpdatePosition")
        .Method<&F::ResetGame>("ResetGame")
        .Done();
}
