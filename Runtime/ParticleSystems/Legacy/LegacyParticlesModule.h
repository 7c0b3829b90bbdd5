#pragma once
// The legacy particle family's start-up: the class registrations, the module's player-loop and
// level-integration hooks, and the four shared generators (emitter 5, ellipsoid 3, mesh 4,
// animator 2), reset at start-up. Main thread only.

struct ParticleRandom;

ParticleRandom& LegacyEmitterRandom();
ParticleRandom& LegacyEllipsoidRandom();
ParticleRandom& LegacyMeshRandom();
ParticleRandom& LegacyAnimatorRandom();

// After every level load: the ellipsoid generator starts again from its seed.
void ResetLegacyParticleRandom();
// All four generators back to their start-up seeds.
void ResetLegacyParticleGenerators();

// The static-module table's "LegacyParticles" line.
void RegisterLegacyParticlesModule();
namespace LegacyParticlesModule
{
// Fills the player loop's legacy-particle hook and the level integration's step; resets the
// generators and installs the mesh filter's hand-over.
void Initialize();
void Cleanup();
} // namespace LegacyParticlesModule
