#pragma once
// The serialized main settings of a particle system; the simulation only reads them.

#include <cstdint>

struct ParticleSystemSettings
{
    float lengthInSec = 5.0f; // one cycle, seconds
    float startDelay = 0.0f;  // between a restarting play and the first emission
    float speed = 1.0f;       // factor on every time step
    uint32_t randomSeed = 0;  // seed of the module generators; 0: a fresh NextAutoSeed each time
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true; // particles in local space (else world space)

    // Run after every transfer of the fields: lengthInSec in [0.1, 100000], startDelay and speed
    // at least 0 (NaN becomes the lower bound).
    void CheckConsistency();
};
