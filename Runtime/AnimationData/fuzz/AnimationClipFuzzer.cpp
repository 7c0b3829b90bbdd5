// libFuzzer entry: one AnimationClip's object bytes over hostile input (curve lists, compressed
// curves, the muscle clip blob, bindings, events), read and finished as a load finishes it.

#include "Runtime/AnimationData/fuzz/AnimationClipFuzzEntries.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadAllocators();
    InitializeAnimationClipFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzAnimationClipOneInput(data, size);
}
