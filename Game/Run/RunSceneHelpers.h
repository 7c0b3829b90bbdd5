#pragma once
// Two small scene helpers of the run: a camera that renders a depth texture and a particle system
// that runs on real time.

#include "ScriptApi/EngineObjects.h"

// Makes its camera render a depth texture when it renders none.
struct EnableCameraDepthInForward : OrvexEngine::MonoBehaviour
{
    void Start() { Set(); }
    void Set();

    static void RegisterManagedClass();
};

// Runs its particle system on real time, whatever the time scale (pauses, slow motion).
struct cParticleSystemIgnoreTimeScale : OrvexEngine::MonoBehaviour
{
    double lastTime = 0.0;
    OrvexEngine::Ref<OrvexEngine::ParticleSystem> particle;

    void Awake();
    void Start();
    void Update();

    static void RegisterManagedClass();
};
