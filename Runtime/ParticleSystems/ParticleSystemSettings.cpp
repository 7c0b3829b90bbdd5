/*
 * Each comparison is ordered so that NaN fails it and takes the lower bound.
 */
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"

void ParticleSystemSettings::CheckConsistency()
{
    lengthInSec = lengthInSec > 0.1f ? (lengthInSec < 100000.0f ? lengthInSec : 100000.0f) : 0.1f;
    startDelay = startDelay > 0.0f ? startDelay : 0.0f;
    speed = speed > 0.0f ? speed : 0.0f;
}
