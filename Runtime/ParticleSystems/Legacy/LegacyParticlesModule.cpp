/*
 * Owns the random generators of the legacy particle code and connects emitter stepping to the
 * engine. Initialize restarts the generators, then hooks ParticleEmitter::StepAll to the player
 * loop and to the end of scene loading, and supplies the function that sets a mesh emitter's mesh.
 */
#include "Runtime/ParticleSystems/Legacy/LegacyParticlesModule.h"

#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ParticleSystems/Legacy/MeshParticleEmitter.h"
#include "Runtime/ParticleSystems/Legacy/ParticleEmitter.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

namespace
{
constexpr uint32_t kEmitterSeed = 5;
constexpr uint32_t kEllipsoidSeed = 3;
constexpr uint32_t kMeshSeed = 4;
constexpr uint32_t kAnimatorSeed = 2;

// Separate generators keep draws by one kind of user from shifting the sequence of another.
ParticleRandom s_EmitterRandom(kEmitterSeed);
ParticleRandom s_EllipsoidRandom(kEllipsoidSeed);
ParticleRandom s_MeshRandom(kMeshSeed);
ParticleRandom s_AnimatorRandom(kAnimatorSeed);

void StepAllFromPlayerLoop()
{
    ParticleEmitter::StepAll();
}

void StepAllWhileIntegrating()
{
    ParticleEmitter::StepAll();
}

void EmptyLegacyParticlesFunction() {}

void SetEmitterMesh(Component& emitter, PPtr<Mesh> mesh)
{
    // The cast is unchecked: the hook must be called with a MeshParticleEmitter.
    auto& meshEmitter = static_cast<MeshParticleEmitter&>(emitter);
    if (meshEmitter.m_Mesh != mesh)
        meshEmitter.m_Mesh = mesh;
}

const bool s_LegacyParticlesProvided = ProvideStaticModuleRegistration("LegacyParticles", &RegisterLegacyParticlesModule);
} // namespace

ParticleRandom& LegacyEmitterRandom()
{
    return s_EmitterRandom;
}
ParticleRandom& LegacyEllipsoidRandom()
{
    return s_EllipsoidRandom;
}
ParticleRandom& LegacyMeshRandom()
{
    return s_MeshRandom;
}
ParticleRandom& LegacyAnimatorRandom()
{
    return s_AnimatorRandom;
}

void ResetLegacyParticleRandom()
{
    // Restarts the ellipsoid sequence alone; the other three run on across scene loads.
    s_EllipsoidRandom = ParticleRandom(kEllipsoidSeed);
}

void ResetLegacyParticleGenerators()
{
    s_EmitterRandom = ParticleRandom(kEmitterSeed);
    s_EllipsoidRandom = ParticleRandom(kEllipsoidSeed);
    s_MeshRandom = ParticleRandom(kMeshSeed);
    s_AnimatorRandom = ParticleRandom(kAnimatorSeed);
}

void LegacyParticlesModule::Initialize()
{
    // Puts all four sequences at their seeds before any hook can step an emitter.
    ResetLegacyParticleGenerators();
    PlayerLoopHooks.ParticleModulesPostLateUpdate = &StepAllFromPlayerLoop;
    GlobalCallbacks::Get().willFinishSceneLoad.Register(&StepAllWhileIntegrating);
    SetMeshParticleEmitterMeshHook(&SetEmitterMesh);
}

void LegacyParticlesModule::Cleanup()
{
    // Clears the slot only while it still holds this module's function, so a later owner keeps its
    // hook.
    if (PlayerLoopHooks.ParticleModulesPostLateUpdate == &StepAllFromPlayerLoop)
        PlayerLoopHooks.ParticleModulesPostLateUpdate = nullptr;
    GlobalCallbacks::Get().willFinishSceneLoad.Unregister(&StepAllWhileIntegrating);
    SetMeshParticleEmitterMeshHook(nullptr);
}

void RegisterLegacyParticlesModule()
{
    // Registering Initialize here does not run it; the hooks are set when the table's initialize
    // callbacks are called.
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&LegacyParticlesModule::Initialize);
    table.perModule.Register(&EmptyLegacyParticlesFunction);
    table.cleanup.Register(&EmptyLegacyParticlesFunction);
}
