#pragma once
// Calls of interface methods on the UI library's managed objects: the implementing method is found
// by virtual dispatch on the object's class; a managed exception comes back to the caller.

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
namespace UI
{
// The method `name` declared by `klass` itself (null when there is none).
const Managed::MethodRecord* DeclaredMethod(const Managed::ClassRecord* klass, const char* name);
// Runs the override of `declaration` on `self` (not null). A managed exception (a missing method
// included) gives null and is stored in *exception.
Managed::ObjectHeader* CallOverride(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration,
                                    void** args, Managed::ExceptionObject** exception);
// The same, raising the exception.
Managed::ObjectHeader* CallOverrideOrRaise(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration,
                                           void** args);

// Lets the converting read find the fields of `klass` under the former names their records give,
// in data stored under the class's name.
void RegisterFormerFieldNames(const Managed::ClassRecord* klass);
} // namespace UI
} // namespace OrvexEngine
