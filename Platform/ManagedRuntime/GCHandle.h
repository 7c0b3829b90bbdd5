#pragma once
// GC handles: 32-bit indices into a table the collector scans; a handle keeps its object alive
// until freed (pinned means strong: the collector never moves objects). Usable from any thread.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
using GCHandle = uint32_t;
constexpr GCHandle kNoGCHandle = 0;

// A strong handle on `o` (a null object gives a handle whose target is null).
GCHandle GCHandleNew(ObjectHeader* o);
ObjectHeader* GCHandleGetTarget(GCHandle h);
void GCHandleSetTarget(GCHandle h, ObjectHeader* o);
void GCHandleFree(GCHandle h);
// Handles in use (for tests and leak reports).
int GCHandleCount();

// Runs a full collection now.
void GarbageCollect();
} // namespace Managed
