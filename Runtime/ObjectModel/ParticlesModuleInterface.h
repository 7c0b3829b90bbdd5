#pragma once
// The particles module's interface (reached through GetParticlesModule, null while the module is
// absent). UpdateAllRenderers calls it before any renderer is updated, so that the frame's particle
// jobs are finished and their results handed on first.

class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    // Waits for the frame's particle jobs and finishes them on the main thread.
    virtual void SyncAndPostUpdate() = 0;
};
