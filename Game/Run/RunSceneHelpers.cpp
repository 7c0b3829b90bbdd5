/*
 * Gives a camera a depth texture and drives a particle system by hand from the real-time clock,
 * each through a component that works on its own game object and shares nothing with the other.
 */
#include "Game/Run/RunSceneHelpers.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Time.h"

void EnableCameraDepthInForward::Set()
{
    OrvexEngine::Ref<OrvexEngine::Camera> camera = GetComponent<OrvexEngine::Camera>();
    // A camera that already has some depth mode keeps it, since writing Depth would replace that
    // choice.
    if (camera->get_depthTextureMode() == OrvexEngine::DepthTextureMode::None)
        camera->set_depthTextureMode(OrvexEngine::DepthTextureMode::Depth);
}

void EnableCameraDepthInForward::RegisterManagedClass()
{
    using namespace Managed;
    using C = EnableCameraDepthInForward;
    ClassBuilder<C>(kGameAssemblyFileName, "", "EnableCameraDepthInForward", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::Set>("Set")
        .Done();
}

void cParticleSystemIgnoreTimeScale::Awake()
{
    particle = GetComponent<OrvexEngine::ParticleSystem>();
}

void cParticleSystemIgnoreTimeScale::Start()
{
    // Sets the baseline for the first Update. Left at 0, an object starting 20 seconds into the
    // session would simulate 20 seconds at once.
    lastTime = OrvexEngine::Time::get_realtimeSinceStartup();
}

void cParticleSystemIgnoreTimeScale::Update()
{
    const double now = OrvexEngine::Time::get_realtimeSinceStartup();
    // The difference is taken in double and narrowed afterwards, so small steps stay exact in long
    // sessions. The final false continues the simulation instead of restarting it.
    particle->Simulate(static_cast<float>(now - lastTime), true, false);
    lastTime = now;
}

void cParticleSystemIgnoreTimeScale::RegisterManagedClass()
{
    using namespace Managed;
    using C = cParticleSystemIgnoreTimeScale;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cParticleSystemIgnoreTimeScale", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("lastTime", &C::lastTime, state)
        .Field("particle", &C::particle, state)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Done();
}
