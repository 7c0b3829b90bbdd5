#include "Game/World/CameraManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cCameraManager::SetCamera(eCamera newCamera)
{
    ++m_SetCameraCalls;
    m_LastCamera = newCamera;
}

void cCameraManager::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCameraManager;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassOf<eCamera>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCameraManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Animator", &C::m_Animator)
        .Field("m_LastCamera", &C::m_LastCamera, state)
        .Field("m_SetCameraCalls", &C::m_SetCameraCalls, state)
        .Field("m_StartAirDropCalls", &C::m_StartAirDropCalls, state)
        .Field("m_ContinueGameCalls", &C::m_ContinueGameCalls, state)
        .Field("m_ResetGameCalls", &C::m_ResetGameCalls, state)
        .Field("m_GameStartedCalls", &C::m_GameStartedCalls, state)
        .Field("m_bCameraShake", &C::m_bCameraShake, state)
        .Method<&C::SetCamera>("SetCamera")
        .Method<&C::StartAirDrop>("StartAirDrop")
        .Method<&C::ContinueGame>("ContinueGame")
        .Method<&C::ResetGame>("ResetGame")
        .Method<&C::GameStarted>("GameStarted")
        .Method<&C::ToggleCameraShake>("ToggleCameraShake")
        .Done();
}
