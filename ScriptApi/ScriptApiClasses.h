#pragma once
// Registration of the engine assembly ("OrvexEngine.dll"). Most of its classes are still shells:
// the names, bases, fields and method signatures the engine looks up at load, with no bodies; the
// scripting API's own classes fill them in place.

#include "Platform/ManagedRuntime/ManagedClass.h"

#include <cstdint>

// The engine assembly's file name, as the player data lists it first.
constexpr const char* kEngineAssemblyFileName = "OrvexEngine.dll";

// Registers every class of the engine assembly with the managed runtime. Main thread, before the
// script manager loads; later calls do nothing.
void RegisterScriptApiClasses();

namespace OrvexEngine
{
// What the registrations of the engine assembly's classes share: their namespace and flags.
constexpr const char* kEngine = "OrvexEngine";
constexpr uint32_t kSealed = Managed::kTypeAttrPublic | Managed::kTypeAttrSealed;
constexpr uint16_t kPrivateStaticMethod = Managed::kMethodPrivate | Managed::kMethodStatic;
} // namespace OrvexEngine
