#pragma once
// Sub-emitters: up to six other particle systems that emit at this system's particles, two at
// each birth, two at each collision and two at each death. The module holds the references and
// answers which of them resolve.

#include "Runtime/ParticleSystems/Modules/EmissionModule.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class ParticleSystem;

// A target's emission settings and timing, copied on the main thread for the parent's job.
struct SubEmitterSnapshot
{
    EmissionModule emission;
    float startDelay = 0.0f;
    float lengthInSec = 0.0f; // the largest float when the target loops
    ParticleSystem* target = nullptr;
};

// One sub-emitter event, recorded in the parent's job and carried out on the main thread.
struct PendingSubEmission
{
    float interval;
    float remainder;
    Vector3f position; // world space
    Vector3f velocity; // world space
    int32_t kind;
    int32_t index;     // within the kind's list
    int32_t count;
    int32_t rateCount;
    float step;
    float time;
    float age;         // grows with every later step of the parent
};

class SubModule : public ParticleSystemModule
{
public:
    enum Kind
    {
        kBirth = 0,
        kCollision = 1,
        kDeath = 2,
    };
    static constexpr int kKindCount = 3;
    static constexpr int kPerKind = 2;

    SubModule();

    static const char* GetTypeString() { return "SubModule"; }
    // "enabled", aligned, "subEmitterBirth", "subEmitterBirth1", "subEmitterCollision",
    // "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The referenced systems that exist, in field order, packed to the front; the count.
    int GetSubEmitterPtrs(ParticleSystem* systems[kKindCount * kPerKind]) const;
    int GetSubEmitterPtrsBirth(ParticleSystem* systems[kPerKind]) const { return GetOfKind(kBirth, systems); }
    int GetSubEmitterPtrsCollision(ParticleSystem* systems[kPerKind]) const { return GetOfKind(kCollision, systems); }
    int GetSubEmitterPtrsDeath(ParticleSystem* systems[kPerKind]) const { return GetOfKind(kDeath, systems); }
    // Set references of one kind (0 for an unknown kind).
    int GetSubEmitterTypeCount(int kind) const;

    // Birth, birth 1, collision, collision 1, death, death 1.
    PPtr<ParticleSystem> subEmitters[kKindCount * kPerKind];

private:
    int GetOfKind(int kind, ParticleSystem* systems[kPerKind]) const;
};
