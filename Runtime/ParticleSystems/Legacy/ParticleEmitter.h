#pragma once
// The older particle family's emitter (ParticleEmitter, class ID 88, abstract): it owns an array of
// Particle records, adds new ones each frame and drives the companions on its game object (the
// animator, the world collider and the renderer, in that order). StepAll walks the list of
// emitters whose game object is active. Main thread only: the list and the generators are not
// locked.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix3x3.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct ParticleRandom;

// One particle, in simulation space (world, or the emitter's position and rotation).
struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // life left, seconds
    float startEnergy;
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "particles are stored contiguously, 48 bytes each");

// Growth appends zero-filled particles; clearing keeps the capacity.
using ParticleArray = dynamic_array<Particle>;

struct ParticleEmitterInfo
{
    Vector3f boundsMin;
    Vector3f boundsMax;
    float maxStartSize = 0.0f;
    float maxGrownSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = true;
    bool hasEmitted = false;
    bool isEmitting = false;

    ParticleEmitterInfo() { ResetBounds(); }
    void ResetBounds();
    void Encapsulate(const Vector3f& p);
};

class ParticleEmitter : public Component
{
    ORVEX_OBJECT_CLASS(ParticleEmitter, Component, 88, true)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr uint32_t kMaxParticles = 16250;
    // Frame deltas below this step nothing.
    static constexpr float kMinFrameDelta = 0.0001f;

    ParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    // Unlinks from the list before the destructor runs on another thread.
    void PrepareForDestroy() override;

    // The family's frame: every listed emitter steps (nothing when the frame is below 0.0001 s).
    static void StepAll();
    static void Step(ParticleEmitter& emitter, float dt);
    void EmitForFrame(float dt);
    void AddParticles(uint32_t count, float invDt);
    void ComputeEmitterFrame(Vector3f& velocity, Matrix3x3f& rotation, float invDt);
    void StartParticleLife(ParticleRandom& generator, Particle& particle, float dt) const;
    void ResetPositionHistory();
    void RemoveAllParticles();
    void SetListed(bool listed);
    bool IsListed() const { return m_ListNode.next != nullptr; }

    // Every new particle from `first` on, with the frame's start velocity and rotation.
    virtual void InitNewParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                                  size_t first) = 0;

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    ParticleEmitterInfo& GetInfo() { return m_Info; }
    const ParticleEmitterInfo& GetInfo() const { return m_Info; }
    float GetEmissionCarry() const { return m_EmissionCarry; }

    // Listed emitters, first to last (tests and the module).
    static size_t ListedCount();
    static ParticleEmitter* ListedAt(size_t index);

    Vector3f m_EmitterPosition = Vector3f(0, 0, 0);
    Vector3f m_PreviousEmitterPosition = Vector3f(0, 0, 0);
    float m_MinSize = 0.1f;
    float m_MaxSize = 0.1f;
    float m_MinEnergy = 3.0f;
    float m_MaxEnergy = 3.0f;
    float m_MinEmission = 50.0f;
    float m_MaxEmission = 50.0f;
    float m_EmitterVelocityScale = 0.05f;
    Vector3f m_WorldVelocity = Vector3f(0, 0, 0);
    Vector3f m_LocalVelocity = Vector3f(0, 0, 0);
    Vector3f m_TangentVelocity = Vector3f(0, 0, 0);
    Vector3f m_RndVelocity = Vector3f(0, 0, 0);
    bool m_UseWorldSpace = true;
    bool m_RndRotation = false;
    float m_RndAngularVelocity = 0.0f; // degrees per second
    float m_AngularVelocity = 0.0f;    // degrees per second
    bool m_Enabled = true;
    bool m_Emit = true;
    bool m_OneShot = false;
    bool m_ResetPositionsPending = true;

protected:
    // The start velocity drawn inside an ellipsoid of radii m_RndVelocity (three draws).
    Vector3f RandomStartVelocity(ParticleRandom& generator) const;
    // Rotation, angular velocity, colour and size of a new particle (the shared last steps).
    void FinishParticle(ParticleRandom& generator, Particle& particle) const;
    // The spawn point on the frame's path (two draws).
    Vector3f SpawnOnPath(ParticleRandom& generator, const Vector3f& velocity, float dt) const;

private:
    struct ListNode
    {
        ListNode* prev = nullptr;
        ListNode* next = nullptr;
        ParticleEmitter* owner = nullptr;
    };
    static ListNode& ListHead();

    ParticleArray m_Particles;
    ParticleEmitterInfo m_Info;
    float m_EmissionCarry = 0.0f;
    ListNode m_ListNode;
};

// The frame's delta time from the time manager (0 without one).
float LegacyParticleDeltaTime();
