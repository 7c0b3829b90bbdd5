#pragma once
// Registration of the engine assembly ("OrvexEngine.dll"). Most of its classes are still shells:
// the names, bases, fields and method signatures the engine looks up at load, with no bodies; the
// scripting API's own classes fill them in place.

// The engine assembly's file name, as the player data lists it first.
constexpr const char* kEngineAssemblyFileName = "OrvexEngine.dll";

// Registers every class of the engine assembly with the managed runtime. Main thread, before the
// script manager loads; later calls do nothing.
void RegisterScriptApiClasses();
