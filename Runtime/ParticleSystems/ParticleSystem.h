#pragma once
// ParticleSystem (class ID 198): plays, stops, clears and simulates a set of particles. Its time
// model is a cycle of `lengthInSec` seconds, a start delay, looping and a speed factor; a frame is
// cut into equal steps of at most 0.03 s. In the per-frame path Prepare runs on the main thread,
// Update as a job on a worker (touching only this system), PostUpdate on the main thread again
// (ParticlesModule.h). Everything else runs on the main thread, after the frame's jobs.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ParticleSystems/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystems/Modules/CollisionModule.h"
#include "Runtime/ParticleSystems/Modules/ColorModule.h"
#include "Runtime/ParticleSystems/Modules/EmissionModule.h"
#include "Runtime/ParticleSystems/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystems/Modules/ForceModule.h"
#include "Runtime/ParticleSystems/Modules/InitialModule.h"
#include "Runtime/ParticleSystems/Modules/RotationModule.h"
#include "Runtime/ParticleSystems/Modules/ShapeModule.h"
#include "Runtime/ParticleSystems/Modules/SizeModule.h"
#include "Runtime/ParticleSystems/Modules/SubModule.h"
#include "Runtime/ParticleSystems/Modules/UVModule.h"
#include "Runtime/ParticleSystems/Modules/VelocityModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ParticleSystemRenderer;
struct ParticleRenderData;

class ParticleSystem : public Component
{
    ORVEX_OBJECT_CLASS(ParticleSystem, Component, 198, false)
    ORVEX_DECLARE_TRANSFER
public:
    // The mode with which the animation system reports property values it wrote.
    static constexpr int kAfterLoadAnimationMode = 16;
    // Frame deltas below this neither start nor finish a frame's update.
    static constexpr float kMinFrameDelta = 0.0001f;

    ParticleSystem(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    static void InitializeClass();
    static void CleanupClass();

    // Reseeds the modules; an active system (mode not 0) takes its transform and, in a playing
    // world with playOnAwake, plays. Listed when it has particles or plays.
    void AfterLoad(int mode) override;
    // Waits for the frame's jobs, leaves the list of updating systems and the shape mesh's users.
    void PrepareForDestroy() override;
    // Adds the renderer the system draws with when the game object has none (logs the refusal).
    void ResetWithContext() override;
    // Stop.
    void Deactivate(int mode) override;

    // Starts or resumes playback; nothing without an active game object.
    void Play(bool allowPrewarm = true);
    // Waits for the frame's jobs; no more emission, particles cleared, unlisted.
    void Stop();
    // Both stores emptied; with stopEmitting also stops playing. updateAfter: bounds and post-update.
    void Clear(bool updateAfter);
    // Advances by t seconds at once in fixed steps and leaves the system paused; restart first
    // empties it and simulates the history that leads up to t.
    void Simulate(float t, bool restart);

    // Main-thread work before Update: the transform, the emitter velocity, the gravity copy, the
    // staging store merged, the rotational speed in use for the rotation modules, the wind zones'
    // snapshot.
    void Prepare(float dt, bool fixedTimeStep);
    // One frame (or one explicit simulate) of the store; the per-frame job.
    void Update(ParticleBuffer& store, float dt, bool fixedTimeStep, bool procedural, int raycastBudget);
    // Main-thread work after Update: the wind zones' snapshot freed, the staging store merged,
    // the renderer's bounds.
    void PostUpdate();
    // The measured bounds of the store's particles, padded by the start size (times the size
    // modules' largest factors while they are enabled).
    void UpdateBounds(const ParticleBuffer& store);
    // count new particles at system time t, as far as maxNumParticles allows (particles beyond a
    // lowered maximum are dropped); the first rateCount are spread over the step of dt seconds,
    // with remainingSteps steps of the frame still to come.
    void Emit(ParticleBuffer& store, float t, float dt, uint32_t rateCount, uint32_t count, int remainingSteps);
    // Whether every particle's path is a closed form of its emission time and age (local space,
    // emission by time, no collision, sub-emitters, wind, speed limit or rotation by speed, curves
    // that integrate piecewise); kept in supportsProcedural after every read.
    bool ComputeSupportsProcedural() const;
    // The closed form may be used now: supported, not invalidated, not drawn stretched (main
    // thread: reads the renderer).
    bool ShouldRunProcedural() const;
    // In the procedural step loop in place of Emit: one emission batch of what maxNumParticles allows.
    void EmitProcedural(float t, float dt, uint32_t rateCount, uint32_t count);
    // Rebuilds the store from the emission batches (dead batches removed), then the rotation,
    // velocity and force modules' closed forms.
    void UpdateProcedural(ParticleBuffer& store);
    // In a playing world: emptied, the cull time noted, unlisted.
    void Cull();
    // The renderer's visibility reports: an invisible system that allows the closed form is
    // culled; seen again, it is simulated over the time it spent culled (or ended).
    void BecameVisible();
    void BecameInvisible();

    // The renderer's per-particle colours, sizes and frames for [from, to) of store: the stored
    // values tinted and scaled by the enabled colour and size modules, and the texture sheet's
    // positions while that module is enabled (the frame array then starts, with 0 before from);
    // otherwise an existing frame array gets 0.
    void FillRenderData(const ParticleBuffer& store, ParticleRenderData& data, size_t from, size_t to);
    // The texture sheet's tiling: 1 by 1 while its module is disabled.
    void GetTileCount(int32_t& columns, int32_t& rows) const;
    bool UsesTextureSheet() const { return m_UV.enabled; }
    // The renderer on the same game object, or null.
    ParticleSystemRenderer* GetRenderer() const;

    // The step length of a frame of dt seconds.
    static float CalculateStep(bool fixedTimeStep, float dt);
    // How much history a restarting simulate of t seconds needs (u) and where in the cycle it
    // starts (written to `t` of the runtime); false (after logging) when floats cannot resolve it.
    bool ComputeSimulationStart(float t, float& u);
    // The longest particle life along the sub-emitter chains below this system, for parents that
    // live parentLifetime seconds; 0 without targets. Cycles (A, B, A) and chains deeper than
    // kMaxSubEmitterDepth end there.
    float MaxSubEmitterLifetime(float parentLifetime) const;
    static constexpr int kMaxSubEmitterDepth = 16;
    // Events a frame's job may record, at most.
    static constexpr int64_t kMaxPendingSubEmissions = 1024;

    // The snapshots of the sub-emitter targets (each marked a sub-emitter that never emits by
    // itself); their count.
    int BuildSubEmitterSnapshots();
    // One event of the kind's snapshot index at particle i of store over [t0, min(t0 + step,
    // cycleLength)) with the given emission state: recorded in a frame's update (dropped when the
    // buffer is full), carried out at once into the target's staging store otherwise.
    void RecordSubEmission(int kind, int index, const ParticleBuffer& store, size_t i, float t0, float step,
                           float cycleLength, float& interval, float& remainder);
    // Emits the event's particles into target's staging or main store, turned to the parent's
    // direction, and steps them over the event's age in fixed steps (the age keeps the rest).
    static void EmitSubEmission(ParticleSystem& target, PendingSubEmission& record, bool toStaging);
    // The recorded events carried out on their targets, looked up again; stale ones skipped.
    void FlushSubEmissions();
    // Events per snapshot a frame of dt seconds may record.
    int64_t EstimateEmissionCount(float dt, bool fixedTimeStep);
    // An active target plays without emitting, listed until its particles have died.
    static void MarkPlayingWithoutEmission(ParticleSystem& target);
    size_t GetPendingSubEmissionCount() const { return m_PendingSubEmissions.size(); }
    size_t GetPendingSubEmissionCapacity() const { return m_PendingCapacity; }

    ParticleBuffer& GetStore() { return m_Store; }
    const ParticleBuffer& GetStore() const { return m_Store; }
    // Particles that other systems emit into this one; merged at the next safe point.
    ParticleBuffer& GetStagingStore() { return m_Staging; }
    ParticleSystemSettings& GetSettings() { return m_Settings; }
    const ParticleSystemSettings& GetSettings() const { return m_Settings; }
    ParticleSystemRuntime& GetRuntime() { return m_Runtime; }
    const ParticleSystemRuntime& GetRuntime() const { return m_Runtime; }
    InitialModule& GetInitialModule() { return m_Initial; }
    ShapeModule& GetShapeModule() { return m_Shape; }
    EmissionModule& GetEmissionModule() { return m_Emission; }
    UVModule& GetUVModule() { return m_UV; }
    SizeModule& GetSizeModule() { return m_Size; }
    RotationModule& GetRotationModule() { return m_Rotation; }
    ColorModule& GetColorModule() { return m_Color; }
    VelocityModule& GetVelocityModule() { return m_Velocity; }
    ForceModule& GetForceModule() { return m_Force; }
    ExternalForcesModule& GetExternalForcesModule() { return m_ExternalForces; }
    ClampVelocityModule& GetClampVelocityModule() { return m_ClampVelocity; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return m_SizeBySpeed; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return m_RotationBySpeed; }
    ColorBySpeedModule& GetColorBySpeedModule() { return m_ColorBySpeed; }
    CollisionModule& GetCollisionModule() { return m_Collision; }
    SubModule& GetSubModule() { return m_Sub; }
    const SubModule& GetSubModule() const { return m_Sub; }
    size_t GetParticleCount() const { return m_Store.Count(); }
    bool IsPlaying() const { return m_Runtime.playing; }

    // The registry's fields (ParticlesModule.cpp).
    int32_t GetRegistryIndex() const { return m_RegistryIndex; }
    void SetRegistryIndex(int32_t index) { m_RegistryIndex = index; }
    float GetJobDeltaTime() const { return m_JobDeltaTime; }
    void SetJobDeltaTime(float dt) { m_JobDeltaTime = dt; }
    int32_t GetRaycastAllowance() const { return m_RaycastAllowance; }
    void SetRaycastAllowance(int32_t allowance) { m_RaycastAllowance = allowance; }
    // The budget's first step for this system: a changed quality reloads the countdown (4 for
    // quality 2, else 0), the allowance becomes 0; true when it queries the world this frame.
    bool BeginRaycastFrame();
    int32_t GetCollisionQuality() const { return m_CollisionQuality; }
    // Every frame: a countdown at 0 is reloaded, otherwise lowered.
    void AdvanceCollisionCountdown();

private:
    void AdvanceTime(float step);
    void StepLoop(ParticleBuffer& store, float step, bool procedural);
    void UpdateStep(ParticleBuffer& store, size_t from, float dt);
    // The per-step module pass over [from, to).
    void UpdateModules(ParticleBuffer& store, size_t from, size_t to, float dt);
    // Moves the last particle into slot i and lowers the running count.
    void KillParticle(ParticleBuffer& store, size_t i, size_t& count);
    // The birth sub-emitters' events of [from, to) after a step of dt.
    void UpdateBirthSubEmitters(ParticleBuffer& store, size_t from, size_t to, float dt);
    void ReleaseSubEmitters();
    void StartParticles(float interval, float remainder, const Vector3f& inheritedVelocity,
                        const Matrix4x4f& startMatrix, ParticleBuffer& store, size_t first, float dt, float t,
                        uint32_t rateCount, int remainingSteps);
    void MergeStaging();
    void AutoPrewarm();
    // ShouldRunProcedural from the renderer settings Prepare copied (safe in the job).
    bool ProceduralInJob() const;
    void Advance(float t, bool fixedTimeStep, bool procedural, int raycastBudget);
    // localToWorld (position and rotation of the transform), its inverse and the world scale.
    void ReadTransform();

    ParticleBuffer m_Store;
    ParticleBuffer m_Staging;
    ParticleSystemSettings m_Settings;
    ParticleSystemRuntime m_Runtime;
    InitialModule m_Initial;
    ShapeModule m_Shape;
    EmissionModule m_Emission;
    SizeModule m_Size;
    RotationModule m_Rotation;
    ColorModule m_Color;
    UVModule m_UV;
    VelocityModule m_Velocity;
    ForceModule m_Force;
    ExternalForcesModule m_ExternalForces;
    ClampVelocityModule m_ClampVelocity;
    SizeBySpeedModule m_SizeBySpeed;
    RotationBySpeedModule m_RotationBySpeed;
    ColorBySpeedModule m_ColorBySpeed;
    CollisionModule m_Collision;
    SubModule m_Sub;
    // From Prepare to PostUpdate: the targets of each kind and the events recorded meanwhile.
    std::vector<SubEmitterSnapshot> m_SubSnapshots[SubModule::kKindCount];
    std::vector<PendingSubEmission> m_PendingSubEmissions;
    size_t m_PendingCapacity = 0;
    float m_JobDeltaTime = 1.0f;
    int32_t m_CollisionQuality = 0;
    int32_t m_CollisionInterval = 0;
    int32_t m_CollisionCountdown = 0;
    int32_t m_RaycastAllowance = 0;
    int32_t m_RegistryIndex = -1;
    // The renderer's settings that the bounds read, copied on the main thread in Prepare: the
    // job must not read the renderer, which a script may change meanwhile.
    int32_t m_RendererMode = 0;
    float m_RendererVelocityScale = 0.0f;
    float m_RendererLengthScale = 0.0f;
};
