// libFuzzer entry: one ParticleSystem's object bytes over hostile settings and module records.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ParticleSystems/fuzz/ParticleSystemFuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadAllocators();
    InitializeParticleSystemFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzParticleSystemOneInput(data, size);
}
