#pragma once
// The liveness scan: which managed objects of a filter class a root (or the static fields of all
// classes) reaches through fields, arrays and lists. GC handles are not followed.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
struct LivenessState;
using LivenessCallback = void (*)(ObjectHeader** objects, int count, void* user);

// `capacity` sizes the batch handed to the callback; the callback gets every reached object of
// the filter class (a subclass counts) once per state.
LivenessState* LivenessBegin(ClassRecord* filter, int capacity, LivenessCallback callback, void* user);
void LivenessFromRoot(ObjectHeader* root, LivenessState* state);
void LivenessFromStatics(LivenessState* state);
void LivenessEnd(LivenessState* state);
} // namespace Managed
