#include "Runtime/ParticleSystems/ParticleSystemBindings.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/ParticleSystems/ParticlesModule.h"

namespace
{
// The system behind a script's wrapper; a wrapper of anything else counts as missing.
ParticleSystem* ScriptParticleSystem(ScriptingObjectPtr& self)
{
    Object* object = GetNativeOrThrow<Object>(&self);
    if (!object->IsDerivedFromClassID(ParticleSystem::kClassID))
        RaiseNullReferenceException();
    return static_cast<ParticleSystem*>(object);
}

// The system once the jobs are done: resolved again, as the wait may have run engine code.
ParticleSystem* SystemAfterJobs(ScriptingObjectPtr self)
{
    GetParticleUpdateRegistry().SyncAndPostUpdate();
    Object* object = static_cast<Object*>(GetCachedNativePointer(self));
    return object != nullptr && object->IsDerivedFromClassID(ParticleSystem::kClassID)
               ? static_cast<ParticleSystem*>(object)
               : nullptr;
}

// Booleans from scripts may carry any non-zero byte.
bool ScriptBool(bool value)
{
    return *reinterpret_cast<const unsigned char*>(&value) != 0;
}
} // namespace

namespace ParticleSystemBindings
{
void InternalSimulate(ScriptingObjectPtr self, float t, bool restart)
{
    ScriptParticleSystem(self);
    if (ParticleSystem* system = SystemAfterJobs(self))
        system->Simulate(t, ScriptBool(restart));
}

void InternalPlay(ScriptingObjectPtr self)
{
    ScriptParticleSystem(self);
    if (ParticleSystem* system = SystemAfterJobs(self))
        system->Play(true);
}
} // namespace ParticleSystemBindings

void RegisterParticleSystemInternalCalls()
{
    AddInternalCall("OrvexEngine.ParticleSystem::Internal_Simulate", &ParticleSystemBindings::InternalSimulate);
    AddInternalCall("OrvexEngine.ParticleSystem::Internal_Play", &ParticleSystemBindings::InternalPlay);
}
