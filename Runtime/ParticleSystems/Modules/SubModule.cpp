/*
 * Keeps the sub-emitter references in one flat array, grouped by kind, and resolves them to
 * pointers anew on each query. Callers supply the output array and may read only as many entries
 * as the returned count.
 */
#include "Runtime/ParticleSystems/Modules/SubModule.h"

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

namespace
{
ParticleSystem* Resolve(const PPtr<ParticleSystem>& reference)
{
    const int32_t id = reference.GetInstanceID();
    // Id 0 means no reference and skips the lookup.
    return id != 0 ? DereferenceAs<ParticleSystem>(id) : nullptr;
}
} // namespace

SubModule::SubModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void SubModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    // The order must match the layout kind * kPerKind + slot: entry 3 is the second collision
    // slot.
    static const char* const kNames[kKindCount * kPerKind] = {"subEmitterBirth",     "subEmitterBirth1",
                                                              "subEmitterCollision", "subEmitterCollision1",
                                                              "subEmitterDeath",     "subEmitterDeath1"};
    for (int i = 0; i < kKindCount * kPerKind; ++i)
        transfer.Transfer(subEmitters[i], kNames[i]);
}
INSTANTIATE_TEMPLATE_TRANSFER(SubModule)

int SubModule::GetSubEmitterPtrs(ParticleSystem* systems[kKindCount * kPerKind]) const
{
    int count = 0;
    for (const PPtr<ParticleSystem>& reference : subEmitters)
        if (ParticleSystem* system = Resolve(reference))
            systems[count++] = system;
    return count;
}

int SubModule::GetOfKind(int kind, ParticleSystem* systems[kPerKind]) const
{
    int count = 0;
    // Unresolved slots are skipped, so a lone second reference lands at index 0; the index in the
    // result is not the slot.
    for (int slot = 0; slot < kPerKind; ++slot)
        if (ParticleSystem* system = Resolve(subEmitters[kind * kPerKind + slot]))
            systems[count++] = system;
    return count;
}

int SubModule::GetSubEmitterTypeCount(int kind) const
{
    // GetOfKind does not check its kind, and a kind of 3 would start at slot 6, past the array.
    if (kind < 0 || kind >= kKindCount)
        return 0;
    ParticleSystem* systems[kPerKind];
    return GetOfKind(kind, systems);
}
