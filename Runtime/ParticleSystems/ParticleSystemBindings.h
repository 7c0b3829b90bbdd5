#pragma once
// The particle system's two internal calls, "OrvexEngine.ParticleSystem::Internal_Simulate" and
// "OrvexEngine.ParticleSystem::Internal_Play". Both raise the null-reference exception for a
// wrapper without a live system before anything else, then wait for the frame's particle jobs.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

namespace ParticleSystemBindings
{
void InternalSimulate(ScriptingObjectPtr self, float t, bool restart);
void InternalPlay(ScriptingObjectPtr self);
} // namespace ParticleSystemBindings

// Registers both calls (the shell's internal-call table runs it before the scripts start).
void RegisterParticleSystemInternalCalls();
