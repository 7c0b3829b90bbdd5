#pragma once
// What a test sets on the GI kit beyond its own calls: operations that fail on demand and a log of
// the commands and manager calls made, in order. Process-wide; Reset puts everything back.

#include <cstddef>
#include <string>
#include <vector>

namespace GIKitControl
{
// Operations that can be made to fail.
enum Operation : int
{
    kAllocation = 0,      // any GeoAlignedMalloc
    kAllocateSystem,      // AllocateSystem, AllocateProbeSet, AllocateCubeMap each have their own
    kAllocateProbeSet,
    kAllocateCubeMap,
    kAdd,                 // AddSystem, AddProbeSet, AddCubeMap
    kSetWorkerProperties,
    kCopyInputLighting,
    kOperationCount
};

// The next `times` calls of the operation fail, after `skip` calls that succeed.
void FailNext(Operation operation, int times = 1, int skip = 0);
// Consumes one planned answer: true when this call must fail.
bool ShouldFail(Operation operation);

// Every manager call and executed command as text ("AddSystem", "SetEnvironment"), in order;
// off by default.
void SetLogEnabled(bool enabled);
bool IsLogEnabled();
void Record(const std::string& entry);
std::vector<std::string> TakeLog();

// Blocks of the kit's default allocator not yet freed.
size_t LiveBlocks();
void CountBlock(int delta);

void Reset();
} // namespace GIKitControl
