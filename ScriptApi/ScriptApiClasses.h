#pragma once
// Registration of the engine assembly ("OrvexEngine.dll"): the scripting API's classes, and shells
// (names, bases, fields and method signatures the engine looks up at load) of the types with no
// C++ class of their own (Internal/EngineShells.h).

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
