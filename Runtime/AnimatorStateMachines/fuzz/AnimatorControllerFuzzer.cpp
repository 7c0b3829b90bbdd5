// libFuzzer entry: one AnimatorController's object bytes over hostile input (the constant's
// records, counts and indices, the table of strings, the behaviour ranges), read and finished as a
// load finishes it.

#include "Runtime/AnimatorStateMachines/fuzz/AnimatorControllerFuzzEntries.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadAllocators();
    InitializeAnimatorControllerFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzAnimatorControllerOneInput(data, size);
}
