#include "Runtime/ParticleSystems/ParticleSystem.h"

#include "Runtime/MeshRendering/PhysicsModule.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/CurveRange.h"
#include "Runtime/ParticleSystems/ParticleGeometry.h"
#include "Runtime/ParticleSystems/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystems/ParticlesModule.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(ParticleSystem)

namespace
{
// The object model cannot see this class: this module provides the class table's line 198.
const bool s_ParticleSystemProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{ParticleSystem::kClassID, &ParticleSystem::RegisterClass,
                                                     &ParticleSystem::InitializeClass, nullptr,
                                                     &ParticleSystem::CleanupClass});
    return true;
}();

// Frames are cut into equal steps of at most this length.
constexpr float kMaxStep = 0.03f;
// Steps shorter than this change nothing, not even the bounds.
constexpr float kMinStep = 0.00001f;
// The start speed's per-particle random salt.
constexpr uint32_t kStartSpeedSalt = 0x96AA4DE3u;
// The start size's padding of the measured bounds.
constexpr float kBoundsSizePadding = 0.71f;
// Below this squared speed a stretched particle has no tail.
constexpr float kMinStretchSpeedSqr = 0.00001f;
// Margin of the emission pre-roll of a restarting simulate.
constexpr float kPreRollMargin = 0.0001f;
// Collision and death events release what a target gives at the very start of its cycle.
constexpr float kOneShotStep = 0.0001f;
// Slower than this, a parent particle gives no direction to its sub-emission.
constexpr float kMinSubEmitterSpeed = 0.00001f;
// Below this fixed step an event's age is not stepped.
constexpr float kMinAgeStep = 0.0001f;

float FixedTimestep()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedTimestep;
}

float StepFraction(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// A script may edit the mesh while the jobs emit from its cache: they finish first.
void HandleShapeMeshDeleted(Object* receiver, int, MessageData&)
{
    GetParticleUpdateRegistry().SyncAndPostUpdate();
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().ForgetMesh();
}

void HandleShapeMeshModified(Object* receiver, int, MessageData&)
{
    GetParticleUpdateRegistry().SyncAndPostUpdate();
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().BuildMeshCache();
}
} // namespace

ParticleSystem::ParticleSystem(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

ParticleSystem::~ParticleSystem()
{
    ExternalForcesModule::ReleaseWindZones(m_Runtime);
}

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Settings.lengthInSec, "lengthInSec");
    transfer.Transfer(m_Settings.startDelay, "startDelay");
    transfer.Transfer(m_Settings.speed, "speed");
    transfer.Transfer(m_Settings.randomSeed, "randomSeed");
    transfer.Transfer(m_Settings.looping, "looping");
    transfer.Transfer(m_Settings.prewarm, "prewarm");
    transfer.Transfer(m_Settings.playOnAwake, "playOnAwake");
    transfer.Transfer(m_Settings.moveWithTransform, "moveWithTransform");
    m_Settings.CheckConsistency();
    // A module the safe read does not find keeps its values, and is still checked.
    constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeReadTransfer>;
    transfer.Transfer(m_Initial, "InitialModule");
    if constexpr (kSafeRead)
        m_Initial.CheckConsistency();
    transfer.Transfer(m_Shape, "ShapeModule");
    if constexpr (kSafeRead)
        m_Shape.CheckConsistency();
    transfer.Transfer(m_Emission, "EmissionModule");
    if constexpr (kSafeRead)
        m_Emission.CheckConsistency();
    transfer.Transfer(m_Size, "SizeModule");
    transfer.Transfer(m_Rotation, "RotationModule");
    transfer.Transfer(m_Color, "ColorModule");
    transfer.Transfer(m_UV, "UVModule");
    if constexpr (kSafeRead)
        m_UV.CheckConsistency();
    transfer.Transfer(m_Velocity, "VelocityModule");
    transfer.Transfer(m_Force, "ForceModule");
    transfer.Transfer(m_ExternalForces, "ExternalForcesModule");
    transfer.Transfer(m_ClampVelocity, "ClampVelocityModule");
    if constexpr (kSafeRead)
        m_ClampVelocity.CheckConsistency();
    transfer.Transfer(m_SizeBySpeed, "SizeBySpeedModule");
    if constexpr (kSafeRead)
        m_SizeBySpeed.CheckConsistency();
    transfer.Transfer(m_RotationBySpeed, "RotationBySpeedModule");
    if constexpr (kSafeRead)
        m_RotationBySpeed.CheckConsistency();
    transfer.Transfer(m_ColorBySpeed, "ColorBySpeedModule");
    if constexpr (kSafeRead)
        m_ColorBySpeed.CheckConsistency();
    transfer.Transfer(m_Collision, "CollisionModule");
    if constexpr (kSafeRead)
        m_Collision.CheckConsistency();
    transfer.Transfer(m_Sub, "SubModule");
    if (transfer.IsReading())
    {
        m_Runtime.invalidateProcedural = true;
        m_Runtime.supportsProcedural = ComputeSupportsProcedural();
    }
}

ORVEX_IMPLEMENT_TRANSFER(ParticleSystem)

void ParticleSystem::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidDeleteMesh, &HandleShapeMeshDeleted, kDidDeleteMesh.parameterClassId);
    RegisterMessageHandler(kClassID, kDidModifyMesh, &HandleShapeMeshModified, kDidModifyMesh.parameterClassId);
}

void ParticleSystem::CleanupClass() {}

void ParticleSystem::AfterLoad(int mode)
{
    Component::AfterLoad(mode);
    m_Initial.ResetSeed(m_Settings);
    m_Shape.AfterLoad(*this, m_Settings);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && mode != 0 && gameObject->IsActiveInHierarchy())
    {
        ReadTransform();
        m_Runtime.invalidateProcedural = false;
        if (IsWorldPlaying() && m_Settings.playOnAwake && mode != kAfterLoadAnimationMode)
            Play(true);
    }
    if (m_Store.Count() > 0 || m_Runtime.playing)
        GetParticleUpdateRegistry().Register(*this);
}

void ParticleSystem::PrepareForDestroy()
{
    Component::PrepareForDestroy();
    // A listed system may have a job running, and the next frame would read it from the list.
    ParticleUpdateRegistry& registry = GetParticleUpdateRegistry();
    if (m_RegistryIndex >= 0)
    {
        registry.SyncAndPostUpdate();
        registry.Unregister(*this);
    }
    m_Shape.DetachFromMesh();
}

void ParticleSystem::ResetWithContext()
{
    Component::ResetWithContext();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    std::string error;
    Component* added =
        AddComponentWithRequirements(*gameObject, ParticleSystemRenderer::kClassID, nullptr, &error);
    // The text is logged as it stands, never read as a format.
    if (!error.empty())
        LogString(error.c_str());
    else if (added != nullptr)
        static_cast<ParticleSystemRenderer*>(added)->SetMaterial(PPtr<Material>(), 0);
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

void ParticleSystem::FillRenderData(const ParticleBuffer& store, ParticleRenderData& data, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
    {
        data.colors[i] = store.color[i];
        data.sizes[i] = store.size[i];
    }
    if (m_Color.enabled)
        m_Color.Update(store, data.colors, from, to);
    if (m_ColorBySpeed.enabled)
        m_ColorBySpeed.Update(store, data.colors, from, to);
    if (m_Size.enabled)
        m_Size.Update(store, data.sizes, from, to);
    if (m_SizeBySpeed.enabled)
        m_SizeBySpeed.Update(store, data.sizes, from, to);
    if (m_UV.enabled)
    {
        if (data.frames == nullptr && data.frameStorage != nullptr)
        {
            data.frames = data.frameStorage;
            std::fill(data.frames, data.frames + from, 0.0f);
        }
        if (data.frames != nullptr)
            m_UV.Update(store, data.frames, from, to);
    }
    else if (data.frames != nullptr)
        std::fill(data.frames + from, data.frames + to, 0.0f);
}

void ParticleSystem::GetTileCount(int32_t& columns, int32_t& rows) const
{
    columns = 1;
    rows = 1;
    if (m_UV.enabled)
        m_UV.GetNumTiles(columns, rows);
}

void ParticleSystem::Deactivate(int mode)
{
    Component::Deactivate(mode);
    Stop();
}

void ParticleSystem::Play(bool allowPrewarm)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    ParticleSystemRuntime& rt = m_Runtime;
    if (rt.isSubEmitter)
    {
        if (rt.playing)
            return;
        rt.playing = true;
        rt.restartOnPlay = true;
    }
    else
    {
        rt.stopEmitting = false;
        rt.playing = true;
        if (rt.restartOnPlay)
        {
            if (m_Settings.prewarm)
            {
                if (allowPrewarm)
                    AutoPrewarm();
            }
            else
                rt.delayRemaining = m_Settings.startDelay;
            // The prewarm's particles stay; its cycle time and emission state do not.
            rt.playing = true;
            rt.t = 0.0f;
            rt.loopCount = 0;
            rt.accumulatedDt = 0.0f;
            rt.emitInterval = 0.0f;
            rt.emitRemainder = 0.0f;
            rt.invalidateProcedural = false;
        }
    }
    if (rt.culled && ShouldRunProcedural())
    {
        Cull();
        return;
    }
    GetParticleUpdateRegistry().Register(*this);
}

void ParticleSystem::Stop()
{
    ParticleUpdateRegistry& registry = GetParticleUpdateRegistry();
    registry.SyncAndPostUpdate();
    m_Runtime.restartOnPlay = true;
    m_Runtime.stopEmitting = true;
    Clear(false);
    registry.Unregister(*this);
}

void ParticleSystem::Clear(bool updateAfter)
{
    m_Store.Resize(0);
    m_Staging.Resize(0);
    m_Runtime.emissionBatches.clear();
    if (m_Runtime.stopEmitting)
    {
        m_Runtime.playing = false;
        GetParticleUpdateRegistry().Unregister(*this);
    }
    if (updateAfter)
    {
        UpdateBounds(m_Store);
        PostUpdate();
    }
}

void ParticleSystem::AutoPrewarm()
{
    if (m_Settings.prewarm && m_Settings.looping)
        Simulate(0.0f, true);
}

void ParticleSystem::Simulate(float t, bool restart)
{
    ParticleSystemRuntime& rt = m_Runtime;
    if (!restart)
    {
        rt.playing = true;
        Advance(t, true, false, 0);
        rt.playing = false;
        rt.restartOnPlay = false;
        GetParticleUpdateRegistry().Unregister(*this);
        return;
    }
    m_Initial.ResetSeed(m_Settings);
    m_Shape.ResetSeed(m_Settings);
    rt.restartOnPlay = true;
    rt.stopEmitting = true;
    Clear(true);
    Play(false);
    if (rt.delayRemaining > 0.0f)
    {
        const float d = rt.delayRemaining - t;
        if (d > 0.0f)
        {
            rt.delayRemaining = d;
            t = 0.0f;
        }
        else
        {
            rt.delayRemaining = 0.0f;
            t = -d;
        }
    }
    float u = 0.0f;
    if (ComputeSimulationStart(t, u))
    {
        Advance(u, true, ShouldRunProcedural(), 0);
        rt.playing = false;
        rt.restartOnPlay = false;
        GetParticleUpdateRegistry().Unregister(*this);
    }
    else
    {
        rt.restartOnPlay = true;
        rt.stopEmitting = true;
        Clear(true);
    }
}

void ParticleSystem::Advance(float t, bool fixedTimeStep, bool procedural, int raycastBudget)
{
    m_Runtime.frameUpdate = false;
    Prepare(t, fixedTimeStep);
    Update(m_Store, t, fixedTimeStep, procedural, raycastBudget);
    PostUpdate();
}

bool ParticleSystem::ComputeSimulationStart(float t, float& u)
{
    const float f = FixedTimestep();
    const float D = m_Settings.lengthInSec;
    const float lmax = m_Initial.startLifetime.GetValueRange().max;
    if (!m_Settings.looping && lmax + D < t)
        return false;
    const float L = std::max(lmax, m_Sub.enabled ? MaxSubEmitterLifetime(lmax) : 0.0f);
    const float r = std::fmod(t, f);
    u = r + L;
    float s = t - L - r;
    float span;
    float sign;
    if (!m_Settings.prewarm)
        u = std::min(t, r + L);
    if (!m_Settings.prewarm && s < 0.0f)
    {
        s = 0.0f;
        span = 0.0f;
        sign = 1.0f;
    }
    else
    {
        span = std::fabs(s);
        sign = s >= 0.0f ? 1.0f : -1.0f;
        // Into the cycle in one step: adding the cycle length again and again takes for ever against
        // a stored lifetime far beyond it, and never ends once s + D == s; such a start then fails
        // the precision check below.
        if (s < 0.0f)
        {
            s = std::fmod(s, D);
            if (s < 0.0f)
                s += D;
        }
    }
    m_Runtime.t = std::fmod(s, D);
    const float e = s + span;
    if (!(s + f > s && e + f > e))
    {
        ErrorStringObject("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                          "likely a too large value.",
                          GetInstanceID());
        return false;
    }
    float k = 0.0f;
    if (s + kPreRollMargin < e)
    {
        float interval = 0.0f;
        float remainder = 0.0f;
        float c = s;
        float n;
        do
        {
            n = c + f;
            if (m_Emission.enabled)
            {
                uint32_t total = 0;
                uint32_t continuous = 0;
                m_Emission.ComputeEmitCount(interval, remainder, total, continuous, Vector3f::zero,
                                            std::fmod(c, D), std::fmod(n, D), f, D);
            }
            c = n;
        } while (n + kPreRollMargin < e);
        k = remainder;
    }
    if (sign <= 0.0f)
        k = 1.0f - k;
    m_Runtime.emitRemainder = k + kPreRollMargin;
    return true;
}

namespace
{
float ChainLifetime(const ParticleSystem& system, float parentLifetime, std::vector<const ParticleSystem*>& chain)
{
    float longest = 0.0f;
    if (int(chain.size()) > ParticleSystem::kMaxSubEmitterDepth)
        return longest;
    chain.push_back(&system);
    for (const PPtr<ParticleSystem>& reference : system.GetSubModule().subEmitters)
    {
        const int32_t id = reference.GetInstanceID();
        ParticleSystem* target = id != 0 ? DereferenceAs<ParticleSystem>(id) : nullptr;
        if (target == nullptr || std::find(chain.begin(), chain.end(), target) != chain.end())
            continue;
        const float sum = target->GetInitialModule().startLifetime.GetValueRange().max + parentLifetime;
        longest = std::max({longest, sum, ChainLifetime(*target, sum, chain)});
    }
    chain.pop_back();
    return longest;
}
} // namespace

float ParticleSystem::MaxSubEmitterLifetime(float parentLifetime) const
{
    std::vector<const ParticleSystem*> chain;
    return ChainLifetime(*this, parentLifetime, chain);
}

void ParticleSystem::ReadTransform()
{
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    transform->LocalToWorldMatrixNoScale(m_Runtime.localToWorld);
    Matrix4x4f::InvertAffine(m_Runtime.localToWorld, m_Runtime.worldToLocal);
    m_Runtime.emitterScale = transform->GetLossyScale();
}

void ParticleSystem::Prepare(float dt, bool fixed)
{
    ParticleSystemRuntime& rt = m_Runtime;
    // Settings changed since the last read (by code or scripts) must not leave a stale answer.
    rt.supportsProcedural = ComputeSupportsProcedural();
    const Vector3f previous = rt.localToWorld.GetPosition();
    ReadTransform();
    if (rt.playing && dt > kMinFrameDelta)
        rt.emitterVelocity =
            m_Settings.moveWithTransform ? Vector3f::zero : (rt.localToWorld.GetPosition() - previous) * (1.0f / dt);
    // The job reads this copy: a script's late update may set the gravity while the jobs run.
    IPhysics* physics = GetPhysicsModule();
    rt.gravity = physics != nullptr ? physics->GetGravity() : Vector3f::zero;
    MergeStaging();
    ParticleSystemRenderer* renderer = GetRenderer();
    m_RendererMode = renderer != nullptr ? renderer->m_RenderMode : 0;
    m_RendererVelocityScale = renderer != nullptr ? renderer->m_VelocityScale : 0.0f;
    m_RendererLengthScale = renderer != nullptr ? renderer->m_LengthScale : 0.0f;
    if (m_RendererMode == kParticleRenderMeshInstance)
        ParticleSystemRenderer::RequireRotationAxes(*this, true);
    if (m_Rotation.enabled || m_RotationBySpeed.enabled)
    {
        m_Store.EnableRotationalSpeed();
        m_Staging.EnableRotationalSpeed();
    }
    if (m_ExternalForces.enabled)
        ExternalForcesModule::Prepare(m_Settings, m_Runtime);
    if (m_Collision.enabled)
        m_Collision.Prepare(m_Settings, m_Runtime);
    ReleaseSubEmitters();
    if (m_Sub.enabled)
    {
        const int snapshots = BuildSubEmitterSnapshots();
        const int births = int(m_SubSnapshots[SubModule::kBirth].size());
        if (births > m_Store.BirthAccumulatorCount())
        {
            m_Store.SetBirthAccumulatorCount(births);
            m_Staging.SetBirthAccumulatorCount(births);
        }
        if (rt.frameUpdate && snapshots > 0)
        {
            // In 64 bits: a large store must not wrap the product.
            const int64_t estimate = EstimateEmissionCount(dt, fixed);
            m_PendingCapacity = size_t(std::min<int64_t>(int64_t(snapshots) * estimate, kMaxPendingSubEmissions));
            m_PendingSubEmissions.reserve(m_PendingCapacity);
        }
    }
}

void ParticleSystem::PostUpdate()
{
    ExternalForcesModule::ReleaseWindZones(m_Runtime);
    CollisionModule::ReleasePlanes(m_Runtime);
    if (!m_PendingSubEmissions.empty())
        FlushSubEmissions();
    ReleaseSubEmitters();
    MergeStaging();
    if (ParticleSystemRenderer* renderer = GetRenderer())
    {
        MinMaxAABB bounds;
        bounds.Init();
        renderer->ComputeCombinedBounds(*this, bounds, true);
        renderer->SetLocalAABB(AABB(bounds.GetCenter(), bounds.GetExtent()));
    }
}

void ParticleSystem::MergeStaging()
{
    const size_t staged = m_Staging.Count();
    if (staged == 0)
        return;
    const size_t at = m_Store.Count();
    m_Store.Resize(at + staged);
    m_Store.Append(m_Staging, at, m_Store.UsesAxisOfRotation(), m_Store.BirthAccumulatorCount() > 0);
    m_Staging.Resize(0);
}

float ParticleSystem::CalculateStep(bool fixedTimeStep, float dt)
{
    if (fixedTimeStep)
        return FixedTimestep();
    return dt > kMaxStep ? dt / std::ceil(dt / kMaxStep) : dt;
}

void ParticleSystem::Update(ParticleBuffer& store, float dt, bool fixedTimeStep, bool procedural, int raycastBudget)
{
    ParticleSystemRuntime& rt = m_Runtime;
    rt.raycastBudget = raycastBudget;
    const float sdt = std::max(m_Settings.speed, 0.0f) * dt;
    const float step = CalculateStep(fixedTimeStep, sdt);
    if (!(step >= kMinStep))
        return;
    if (rt.playing)
    {
        rt.accumulatedDt += sdt;
        // Distance emission is computed once per frame, before the delay is consumed.
        if (m_Emission.m_Type != EmissionModule::kTypeTime && !rt.stopEmitting)
        {
            const float D = m_Settings.lengthInSec;
            float t1 = rt.t + rt.accumulatedDt;
            t1 = m_Settings.looping ? std::fmod(t1, D) : std::min(t1, D);
            uint32_t count = 0;
            uint32_t rateCount = 0;
            if (m_Emission.enabled)
                m_Emission.ComputeEmitCount(rt.emitInterval, rt.emitRemainder, count, rateCount, rt.emitterVelocity,
                                            rt.t, t1, sdt, D);
            Emit(store, t1, sdt, rateCount, count, 0);
        }
        StepLoop(store, step, procedural);
        if (procedural)
            UpdateProcedural(store);
    }
    UpdateBounds(store);
}

void ParticleSystem::StepLoop(ParticleBuffer& store, float step, bool procedural)
{
    ParticleSystemRuntime& rt = m_Runtime;
    if (rt.delayRemaining > 0.0f)
    {
        if (rt.accumulatedDt < rt.delayRemaining)
        {
            rt.delayRemaining -= rt.accumulatedDt;
            rt.accumulatedDt = 0.0f;
        }
        else
        {
            rt.accumulatedDt -= rt.delayRemaining;
            rt.delayRemaining = 0.0f;
        }
    }
    if (rt.accumulatedDt < step)
        return;
    const int steps = int(rt.accumulatedDt / step);
    for (int i = 0; rt.accumulatedDt >= step; ++i)
    {
        const float t0 = rt.t;
        AdvanceTime(step);
        const float t1 = rt.t;
        if (!m_Settings.looping && t1 >= m_Settings.lengthInSec)
        {
            rt.restartOnPlay = true;
            rt.stopEmitting = true;
        }
        if (procedural)
            for (EmissionBatch& batch : rt.emissionBatches)
                batch.age += step;
        else
            UpdateStep(store, 0, step);
        if (m_Emission.m_Type == EmissionModule::kTypeTime && !rt.stopEmitting)
        {
            uint32_t count = 0;
            uint32_t rateCount = 0;
            if (m_Emission.enabled)
                m_Emission.ComputeEmitCount(rt.emitInterval, rt.emitRemainder, count, rateCount, rt.emitterVelocity,
                                            t0, t1, step, m_Settings.lengthInSec);
            if (procedural)
                EmitProcedural(t1, step, rateCount, count);
            else
                Emit(store, t1, step, rateCount, count, steps - 1 - i);
        }
        rt.accumulatedDt -= step;
        MergeStaging();
        // Spherical zones test the particles' box: it follows them from step to step.
        if (!procedural && rt.accumulatedDt >= step && m_ExternalForces.enabled)
            UpdateBounds(store);
    }
}

void ParticleSystem::AdvanceTime(float step)
{
    ParticleSystemRuntime& rt = m_Runtime;
    for (PendingSubEmission& record : m_PendingSubEmissions)
        record.age += step;
    rt.t += step;
    if (m_Settings.looping)
    {
        if (rt.t > m_Settings.lengthInSec)
        {
            rt.t -= m_Settings.lengthInSec;
            rt.loopCount += 1;
        }
    }
    else
        rt.t = std::min(rt.t, m_Settings.lengthInSec);
}

void ParticleSystem::UpdateModules(ParticleBuffer& store, size_t from, size_t to, float dt)
{
    m_Initial.Update(m_Settings, m_Runtime, store, from, to, dt);
    if (m_Rotation.enabled)
        m_Rotation.Update(m_Settings, m_Runtime, store, from, to);
    if (m_Velocity.enabled)
        m_Velocity.Update(m_Settings, m_Runtime, store, from, to);
    if (m_Force.enabled)
        m_Force.Update(m_Settings, m_Runtime, store, from, to, dt);
    if (m_ExternalForces.enabled)
        m_ExternalForces.Update(m_Settings, m_Runtime, store, from, to, dt);
    if (m_ClampVelocity.enabled)
        m_ClampVelocity.Update(m_Settings, m_Runtime, store, from, to);
    if (m_RotationBySpeed.enabled)
        m_RotationBySpeed.Update(m_Settings, m_Runtime, store, from, to);
}

void ParticleSystem::KillParticle(ParticleBuffer& store, size_t i, size_t& count)
{
    for (size_t k = 0; k < m_SubSnapshots[SubModule::kDeath].size(); ++k)
    {
        float interval = 0.0f;
        float remainder = 0.0f;
        RecordSubEmission(SubModule::kDeath, int(k), store, i, 0.0f, kOneShotStep, 1.0f, interval, remainder);
    }
    store.MoveParticle(i, count - 1);
    --count;
}

void ParticleSystem::UpdateStep(ParticleBuffer& store, size_t from, float dt)
{
    size_t n = store.Count();
    UpdateModules(store, from, n, dt);
    for (size_t i = from; i < n;)
    {
        store.lifetime[i] -= dt;
        if (store.lifetime[i] < 0.0f)
            KillParticle(store, i, n);
        else
            ++i;
    }
    store.Resize(n);
    for (size_t i = from; i < n; ++i)
        store.position[i] += (store.velocity[i] + store.animatedVelocity[i]) * dt;
    if (store.UsesRotationalSpeed())
        for (size_t i = from; i < n; ++i)
            store.rotation[i] += store.rotationalSpeed[i] * dt;
    if (m_Sub.enabled)
        UpdateBirthSubEmitters(store, from, n, dt);
    if (m_Collision.enabled)
    {
        const ParticleKiller killer{[](void* system, ParticleBuffer& s, size_t i, size_t& count) {
                                        static_cast<ParticleSystem*>(system)->KillParticle(s, i, count);
                                    },
                                    this,
                                    [](void* context, const ParticleBuffer& s, size_t i) {
                                        ParticleSystem& system = *static_cast<ParticleSystem*>(context);
                                        for (size_t k = 0; k < system.m_SubSnapshots[SubModule::kCollision].size(); ++k)
                                        {
                                            float interval = 0.0f;
                                            float remainder = 0.0f;
                                            system.RecordSubEmission(SubModule::kCollision, int(k), s, i, 0.0f,
                                                                     kOneShotStep, 1.0f, interval, remainder);
                                        }
                                    }};
        m_Collision.Update(m_Settings, m_Runtime, store, from, dt, killer);
    }
}

void ParticleSystem::Emit(ParticleBuffer& store, float t, float dt, uint32_t rateCount, uint32_t count,
                          int remainingSteps)
{
    if (count == 0)
        return;
    // In 64 bits: a saturated count must not wrap the sum.
    const uint64_t m = store.Count();
    const uint64_t limit = uint64_t(std::max<int32_t>(m_Initial.maxNumParticles, 0));
    const uint64_t size = std::min<uint64_t>(m + count, limit);
    store.Resize(size_t(size));
    const size_t first = size_t(std::min(m, size));
    const Matrix4x4f startMatrix = m_Settings.moveWithTransform ? Matrix4x4f::identity : m_Runtime.localToWorld;
    StartParticles(m_Runtime.emitInterval, m_Runtime.emitRemainder, m_Runtime.emitterVelocity, startMatrix, store,
                   first, dt, t, rateCount, remainingSteps);
}

void ParticleSystem::StartParticles(float interval, float remainder, const Vector3f& v, const Matrix4x4f& startMatrix,
                                    ParticleBuffer& store, size_t first, float dt, float t, uint32_t rateCount,
                                    int remainingSteps)
{
    size_t n = store.Count();
    if (first >= n)
        return;
    m_Initial.Start(m_Settings, m_Runtime, store, startMatrix, first, t);
    if (m_Shape.enabled)
        m_Shape.Start(m_Settings, m_Runtime, store, startMatrix, first, t);

    const float nT = t / m_Settings.lengthInSec;
    const Vector3f inherited = v * m_Initial.inheritVelocity;
    for (size_t i = first; i < n; ++i)
    {
        const float r = ParticleRandom01(store.randomSeed[i], kStartSpeedSalt);
        const float s = m_Initial.startSpeed.Evaluate(nT, r);
        store.velocity[i] = store.velocity[i] * s + inherited;
    }

    for (size_t i = first; i < n;)
    {
        const size_t j = i - first;
        const float fraction = j < rateCount ? StepFraction((float(j) + remainder) * interval) : 0.0f;
        const float a = fraction * dt;
        UpdateModules(store, i, i + 1, a);
        store.position[i] -= v * ((fraction + float(remainingSteps)) * dt);
        store.lifetime[i] -= a;
        if (store.lifetime[i] < 0.0f)
        {
            KillParticle(store, i, n);
            continue;
        }
        store.position[i] += (store.velocity[i] + store.animatedVelocity[i]) * a;
        if (store.UsesRotationalSpeed())
            store.rotation[i] += store.rotationalSpeed[i] * a;
        if (m_Sub.enabled)
            UpdateBirthSubEmitters(store, i, i + 1, a);
        ++i;
    }
    store.Resize(n);
}

void ParticleSystem::UpdateBounds(const ParticleBuffer& store)
{
    MinMaxAABB& bounds = m_Runtime.bounds;
    const size_t n = store.Count();
    if (n == 0)
    {
        bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    if (ProceduralInJob())
    {
        // Estimated from the settings alone: one particle gives the box of a thousand.
        const float L = m_Initial.startLifetime.GetValueRange().max;
        const ValueRange speed = m_Initial.startSpeed.GetValueRange();
        const float a = L * speed.min;
        const float b = L * speed.max;
        bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        bounds.Encapsulate(Vector3f(0.0f, 0.0f, a));
        bounds.Encapsulate(Vector3f(0.0f, 0.0f, b));
        if (m_Shape.enabled)
            m_Shape.CalculateProceduralBounds(bounds, m_Runtime.emitterScale, a, b);
        const Vector3f h = m_Initial.GetGravity(m_Settings, m_Runtime) * (0.5f * L * L);
        for (int k = 0; k < 3; ++k)
        {
            if (h[k] > 0.0f)
                bounds.m_Max[k] += h[k];
            else
                bounds.m_Min[k] += h[k];
        }
        const Matrix4x4f& noScale = m_Runtime.localToWorld; // already without scale
        if (m_Velocity.enabled)
        {
            MinMaxAABB box;
            m_Velocity.CalculateProceduralBounds(box, noScale, L);
            bounds.m_Min += box.m_Min;
            bounds.m_Max += box.m_Max;
        }
        if (m_Force.enabled)
        {
            MinMaxAABB box;
            m_Force.CalculateProceduralBounds(box, noScale, L);
            bounds.m_Min += box.m_Min;
            bounds.m_Max += box.m_Max;
        }
    }
    else
    {
    bounds.Init();
    for (size_t i = 0; i < n; ++i)
        bounds.Encapsulate(store.position[i]);
    // Stretched particles reach back to their tails.
    if (m_RendererMode == kParticleRenderStretched)
        for (size_t i = 0; i < n; ++i)
        {
            const float speedSqr = SqrMagnitude(store.velocity[i] + store.animatedVelocity[i]);
            if (speedSqr > kMinStretchSpeedSqr)
            {
                const float k = m_RendererVelocityScale + m_RendererLengthScale * store.size[i] / std::sqrt(speedSqr);
                bounds.Encapsulate(store.position[i] - store.velocity[i] * k);
            }
        }
    }
    float p = kBoundsSizePadding * m_Initial.startSize.GetValueRange().max;
    if (m_Size.enabled)
        p *= m_Size.curve.GetValueRange().max;
    if (m_SizeBySpeed.enabled)
        p *= m_SizeBySpeed.curve.GetValueRange().max;
    p = std::max(p, 0.0f);
    const Vector3f pad(p, p, p);
    bounds.m_Min -= pad;
    bounds.m_Max += pad;
}

int ParticleSystem::BuildSubEmitterSnapshots()
{
    int total = 0;
    for (int kind = 0; kind < SubModule::kKindCount; ++kind)
    {
        ParticleSystem* targets[SubModule::kPerKind] = {};
        int count = 0;
        if (kind == SubModule::kBirth)
            count = m_Sub.GetSubEmitterPtrsBirth(targets);
        else if (kind == SubModule::kCollision)
            count = m_Sub.GetSubEmitterPtrsCollision(targets);
        else
            count = m_Sub.GetSubEmitterPtrsDeath(targets);
        std::vector<SubEmitterSnapshot>& snapshots = m_SubSnapshots[kind];
        snapshots.clear();
        for (int k = 0; k < count; ++k)
        {
            ParticleSystem& target = *targets[k];
            SubEmitterSnapshot snapshot;
            snapshot.emission = target.m_Emission;
            snapshot.startDelay = target.m_Settings.startDelay;
            snapshot.lengthInSec =
                target.m_Settings.looping ? std::numeric_limits<float>::max() : target.m_Settings.lengthInSec;
            snapshot.target = &target;
            snapshots.push_back(snapshot);
            target.m_Runtime.stopEmitting = true;
            target.m_Runtime.invalidateProcedural = true;
            target.m_Runtime.isSubEmitter = true;
        }
        total += count;
    }
    return total;
}

void ParticleSystem::ReleaseSubEmitters()
{
    for (std::vector<SubEmitterSnapshot>& snapshots : m_SubSnapshots)
        snapshots.clear();
    m_PendingSubEmissions.clear();
    m_PendingCapacity = 0;
}

void ParticleSystem::UpdateBirthSubEmitters(ParticleBuffer& store, size_t from, size_t to, float dt)
{
    const std::vector<SubEmitterSnapshot>& births = m_SubSnapshots[SubModule::kBirth];
    const size_t accumulators = size_t(std::min<int>(store.BirthAccumulatorCount(), int(births.size())));
    for (size_t k = 0; k < accumulators; ++k)
    {
        const float D = births[k].startDelay;
        const float L = births[k].lengthInSec;
        for (size_t j = from; j < to; ++j)
        {
            const float age = store.startLifetime[j] - store.lifetime[j];
            const float start = std::max(age - dt, 0.0f) - D;
            if (start < 0.0f || start >= L)
                continue;
            float interval = 0.0f;
            float remainder = store.birthAccumulators[k][j];
            RecordSubEmission(SubModule::kBirth, int(k), store, j, start, dt, L, interval, remainder);
            store.birthAccumulators[k][j] = remainder;
        }
    }
}

void ParticleSystem::RecordSubEmission(int kind, int index, const ParticleBuffer& store, size_t i, float t0,
                                       float step, float cycleLength, float& interval, float& remainder)
{
    SubEmitterSnapshot& snapshot = m_SubSnapshots[kind][size_t(index)];
    Vector3f position = store.position[i];
    Vector3f velocity = store.velocity[i] + store.animatedVelocity[i];
    if (m_Settings.moveWithTransform)
    {
        position = m_Runtime.localToWorld.MultiplyPoint3(position);
        velocity = m_Runtime.localToWorld.MultiplyVector3(velocity);
    }
    const float t1 = std::min(t0 + step, cycleLength);
    uint32_t total = 0;
    uint32_t continuous = 0;
    snapshot.emission.ComputeEmitCount(interval, remainder, total, continuous, velocity, t0, t1, step, cycleLength);
    if (total == 0)
        return;
    // In 64 bits: a saturated count stays within the record's 32-bit field.
    const auto clampCount = [](uint32_t c) { return int32_t(std::min<uint32_t>(c, uint32_t(INT32_MAX))); };
    PendingSubEmission record{interval, remainder, position, velocity, kind, index, clampCount(total),
                              clampCount(continuous), step, t1, 0.0f};
    if (m_Runtime.frameUpdate)
    {
        if (m_PendingSubEmissions.size() < m_PendingCapacity)
            m_PendingSubEmissions.push_back(record);
        return;
    }
    EmitSubEmission(*snapshot.target, record, true);
}

void ParticleSystem::EmitSubEmission(ParticleSystem& target, PendingSubEmission& record, bool toStaging)
{
    if (record.count < 1)
        return;
    const float speed = Magnitude(record.velocity);
    const Vector3f direction = speed > kMinSubEmitterSpeed ? record.velocity / speed : Vector3f::zero;
    const float d = std::fabs(direction.z);
    const Vector3f up = Vector3f(0.0f, 1.0f, 0.0f) * d + Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - d);
    Quaternionf rotation = Quaternionf::identity();
    LookRotationToQuaternion(direction, up, rotation);
    Matrix4x4f start;
    start.SetTR(record.position, rotation);
    Vector3f velocity = record.velocity;
    if (target.m_Settings.moveWithTransform)
    {
        Matrix4x4f local;
        MultiplyMatrices4x4(&target.m_Runtime.worldToLocal, &start, &local);
        start = local;
        velocity = target.m_Runtime.worldToLocal.MultiplyVector3(velocity);
    }
    const float time = target.m_Settings.looping ? std::fmod(record.time, target.m_Settings.lengthInSec) : record.time;
    ParticleBuffer& store = toStaging ? target.m_Staging : target.m_Store;
    const uint64_t m = store.Count();
    const uint64_t limit = uint64_t(std::max<int32_t>(target.m_Initial.maxNumParticles, 0));
    const uint64_t size = std::min<uint64_t>(m + uint64_t(record.count), limit);
    store.Resize(size_t(size));
    const size_t first = size_t(std::min(m, size));
    target.StartParticles(record.interval, record.remainder, velocity, start, store, first, record.step, time,
                          uint32_t(record.rateCount), 0);
    if (m == 0)
        MarkPlayingWithoutEmission(target);
    const float f = FixedTimestep();
    if (f > kMinAgeStep)
        while (record.age >= f)
        {
            target.UpdateStep(store, first, f);
            record.age -= f;
        }
}

void ParticleSystem::FlushSubEmissions()
{
    // A system that is its own target records while this runs: by index, over the first ones.
    const size_t pending = m_PendingSubEmissions.size();
    for (size_t r = 0; r < pending; ++r)
    {
        PendingSubEmission record = m_PendingSubEmissions[r];
        ParticleSystem* targets[SubModule::kPerKind] = {};
        int count = 0;
        if (record.kind == SubModule::kBirth)
            count = m_Sub.GetSubEmitterPtrsBirth(targets);
        else if (record.kind == SubModule::kCollision)
            count = m_Sub.GetSubEmitterPtrsCollision(targets);
        else
            count = m_Sub.GetSubEmitterPtrsDeath(targets);
        if (record.index < count && targets[record.index] != nullptr)
            EmitSubEmission(*targets[record.index], record, false);
    }
    m_PendingSubEmissions.clear();
}

int64_t ParticleSystem::EstimateEmissionCount(float dt, bool fixedTimeStep)
{
    const float step = CalculateStep(fixedTimeStep, dt);
    int64_t n = int64_t(m_Store.Count());
    if (step > dt)
        return 5 + n;
    if (!(step > 0.0f))
        return 5 + n;
    const float D = m_Settings.lengthInSec;
    float interval = 0.0f;
    float remainder = 0.0f;
    float remaining = dt;
    int64_t total = 0;
    float previous = m_Runtime.t;
    do
    {
        remaining -= step;
        float next = previous + (dt - remaining);
        float span = step;
        if (m_Settings.looping)
            next = std::fmod(next, D);
        else
        {
            next = std::min(next, D);
            span = next - previous;
        }
        if (m_Emission.enabled)
        {
            uint32_t count = 0;
            uint32_t continuous = 0;
            m_Emission.ComputeEmitCount(interval, remainder, count, continuous, m_Runtime.emitterVelocity, previous,
                                        next, span, D);
            n += count;
        }
        total += n;
        // Past the buffer's limit the exact figure no longer matters.
        if (total > kMaxPendingSubEmissions)
            return total;
        previous = next;
    } while (remaining >= step);
    return total + 5 + n;
}

bool ParticleSystem::ComputeSupportsProcedural() const
{
    const auto piecewise = [](const MinMaxCurve& curve) { return curve.IsPiecewiseCompatible(); };
    const int16_t lifetimeState = m_Initial.startLifetime.minMaxState;
    return m_Settings.moveWithTransform && (lifetimeState == kMinMaxCurveScalar || lifetimeState == kMinMaxCurveCurve) &&
           m_Emission.m_Type == EmissionModule::kTypeTime && !m_ExternalForces.enabled && !m_ClampVelocity.enabled &&
           !m_RotationBySpeed.enabled && !m_Collision.enabled && !m_Sub.enabled &&
           (!m_Rotation.enabled || piecewise(m_Rotation.curve)) &&
           (!m_Velocity.enabled || (piecewise(m_Velocity.x) && piecewise(m_Velocity.y) && piecewise(m_Velocity.z))) &&
           (!m_Force.enabled ||
            (piecewise(m_Force.x) && piecewise(m_Force.y) && piecewise(m_Force.z) && !m_Force.randomizePerFrame));
}

bool ParticleSystem::ShouldRunProcedural() const
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer != nullptr && renderer->m_RenderMode == kParticleRenderStretched)
        return false;
    return m_Runtime.supportsProcedural && ComputeSupportsProcedural() && !m_Runtime.invalidateProcedural;
}

bool ParticleSystem::ProceduralInJob() const
{
    return m_RendererMode != kParticleRenderStretched && m_Runtime.supportsProcedural &&
           !m_Runtime.invalidateProcedural;
}

void ParticleSystem::EmitProcedural(float t, float dt, uint32_t rateCount, uint32_t count)
{
    dynamic_array<EmissionBatch>& batches = m_Runtime.emissionBatches;
    int64_t total = 0;
    for (const EmissionBatch& batch : batches)
        total += batch.count;
    const int64_t limit = std::max<int32_t>(m_Initial.maxNumParticles, 0);
    const int64_t next = std::min<int64_t>(total + int64_t(count), limit);
    if (next == total)
        return;
    if (batches.size() == batches.capacity())
        batches.reserve(batches.capacity() == 0 ? 1 : batches.capacity() * 2);
    EmissionBatch batch;
    batch.time = t;
    batch.age = 0.0f;
    batch.remainder = m_Runtime.emitRemainder;
    batch.spacing = m_Runtime.emitInterval * dt;
    batch.count = int32_t(next - total);
    batch.rateCount = int32_t(std::min<uint32_t>(rateCount, uint32_t(INT32_MAX)));
    batch.reserved = 0;
    batches.push_back(batch);
}

void ParticleSystem::UpdateProcedural(ParticleBuffer& store)
{
    // The store grows a particle at a time below: room for every batch first (capacity stays).
    int64_t total = 0;
    for (const EmissionBatch& batch : m_Runtime.emissionBatches)
        total += batch.count;
    store.Resize(size_t(std::max<int64_t>(total, int64_t(store.Count()))));
    store.Resize(0);
    const Matrix4x4f startMatrix = m_Settings.moveWithTransform ? Matrix4x4f::identity : m_Runtime.localToWorld;
    dynamic_array<EmissionBatch>& batches = m_Runtime.emissionBatches;
    for (size_t b = 0; b < batches.size();)
    {
        const EmissionBatch batch = batches[b];
        const size_t f = store.Count();
        m_Initial.StartProcedural(m_Settings, m_Runtime, store, batch);
        if (store.Count() == f)
        {
            // Every particle of the batch has died.
            batches[b] = batches[batches.size() - 1];
            batches.pop_back();
            continue;
        }
        if (m_Shape.enabled)
            m_Shape.Start(m_Settings, m_Runtime, store, startMatrix, f, batch.time);
        const Vector3f g = m_Initial.GetGravity(m_Settings, m_Runtime);
        const float nT = batch.time / m_Settings.lengthInSec;
        for (size_t i = f; i < store.Count(); ++i)
        {
            const size_t j = i - f;
            const float r = ParticleRandom01(store.randomSeed[i], kStartSpeedSalt);
            store.velocity[i] *= m_Initial.startSpeed.Evaluate(nT, r);
            const float tau = int64_t(j) < int64_t(batch.rateCount)
                                  ? batch.age + (float(j) + batch.remainder) * batch.spacing
                                  : batch.age;
            store.position[i] += store.velocity[i] * tau + g * (0.5f * tau * tau);
            store.velocity[i] += g * tau;
        }
        ++b;
    }
    if (m_Rotation.enabled)
        m_Rotation.UpdateProcedural(m_Runtime, store);
    if (m_Velocity.enabled)
        m_Velocity.UpdateProcedural(m_Settings, m_Runtime, store);
    if (m_Force.enabled)
        m_Force.UpdateProcedural(m_Settings, m_Runtime, store);
}

void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    m_Runtime.culled = true;
    Clear(false);
    const TimeManager* time = GetTimeManagerPtr();
    m_Runtime.cullTime = time != nullptr ? time->GetCurTime() : 0.0;
    GetParticleUpdateRegistry().Unregister(*this);
}

void ParticleSystem::BecameInvisible()
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer != nullptr && renderer->IsInScene() && !m_Runtime.culled && ShouldRunProcedural())
        Cull();
}

void ParticleSystem::BecameVisible()
{
    ParticleSystemRuntime& rt = m_Runtime;
    if (!rt.culled)
        return;
    rt.culled = false;
    if (rt.stopEmitting || !rt.playing || !IsWorldPlaying() || !ShouldRunProcedural())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const double e = (time != nullptr ? time->GetCurTime() : rt.cullTime) - rt.cullTime;
    if (!m_Settings.looping &&
        double(rt.t) + e > double(m_Settings.lengthInSec) + double(m_Initial.startLifetime.scalar))
    {
        rt.restartOnPlay = true;
        rt.stopEmitting = true;
        Clear(true);
        return;
    }
    Simulate(float(double(rt.loopCount) * double(m_Settings.lengthInSec) + double(rt.t) + e), true);
    Play(true);
}

bool ParticleSystem::BeginRaycastFrame()
{
    if (m_Collision.quality != m_CollisionQuality)
    {
        m_CollisionInterval = m_Collision.quality == 2 ? 4 : 0;
        m_CollisionCountdown = m_CollisionInterval;
        m_CollisionQuality = m_Collision.quality;
    }
    m_RaycastAllowance = 0;
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Collision.enabled &&
           m_Collision.type == CollisionModule::kTypeWorld && m_CollisionCountdown == 0;
}

void ParticleSystem::AdvanceCollisionCountdown()
{
    if (m_CollisionCountdown == 0)
        m_CollisionCountdown = m_CollisionInterval;
    else
        --m_CollisionCountdown;
}

void ParticleSystem::MarkPlayingWithoutEmission(ParticleSystem& target)
{
    GameObject* gameObject = target.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    target.m_Runtime.playing = true;
    target.m_Runtime.stopEmitting = true;
    GetParticleUpdateRegistry().Register(target);
}
