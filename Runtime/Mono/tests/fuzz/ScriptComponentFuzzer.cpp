// libFuzzer entry: script components in hostile serialized files, their fields read through the
// command lists of every backend (type trees, converting and stream reads, writes, remaps).

#include "Runtime/Mono/tests/fuzz/ScriptComponentFuzzEntries.h"

// The native records of curves, gradients, rect offsets and GUI styles belong to managed objects
// (their constructors make them) and are freed by their finalizers once the collector gets to
// them, on every read path (the corpus test counts them back). The leak checker does not scan the
// collected heap, so it would take every record still held for a leak: what a managed constructor
// allocated is not reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:Managed::ObjectNewConstructed\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeScriptComponentFuzzing(true, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzScriptComponentOneInput(data, size);
}
