// libFuzzer entry: one LightProbes asset's bytes over hostile tessellations, counts and values.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/SceneLighting/fuzz/LightProbesFuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadAllocators();
    InitializeLightProbesFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzLightProbesOneInput(data, size);
}
