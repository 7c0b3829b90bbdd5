/*
 * Gives a new record identity matrices and zero-size bounds at the origin.
 */
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"

ParticleSystemRuntime::ParticleSystemRuntime()
    : bounds(Vector3f::zero, Vector3f::zero), emissionBatches(kMemDynamicArray)
{
    localToWorld.SetIdentity();
    worldToLocal.SetIdentity();
}
