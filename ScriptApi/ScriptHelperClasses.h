#pragma once
// The engine assembly's static helpers that the engine calls by name: SetupCoroutine (a call by
// name whose argument the runtime binds) and GUIUtility's frame around one OnGUI call, with ExitGUIException.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct SetupCoroutine : Managed::ObjectHeader
{
    // Calls the instance method `name` (any access) of the target's runtime class or a base: with
    // no argument when `variable` is null, else with `variable` bound the way reflection binds
    // (a derived class, or a widening conversion of a boxed primitive). Raises
    // System.MissingMethodException when no method of that name takes the argument, and passes
    // on what the method raises.
    static Managed::ObjectHeader* InvokeMember(Managed::ObjectHeader* target, Managed::StringObject* name,
                                               Managed::ObjectHeader* variable);
    // The same for a static method of the class of the System.Type object `type`.
    static Managed::ObjectHeader* InvokeStatic(Managed::ObjectHeader* type, Managed::StringObject* name,
                                               Managed::ObjectHeader* variable);
    static void RegisterManagedClass();
};

// Thrown by GUI code to leave the current OnGUI call; ends the call without a log entry.
struct ExitGUIException : Managed::ExceptionObject
{
    static void RegisterManagedClass();
};

struct GUIUtility : Managed::ObjectHeader
{
    // Opens one OnGUI call of the behaviour `instanceID` (the native caller frames it).
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    // Closes a call that returned normally.
    static void EndGUI(int32_t layoutType);
    // Closes a call that threw: true (the exception is not to be logged) when the exception or
    // its inner exception is an ExitGUIException; false for anything else and for null.
    static bool EndGUIFromException(Managed::ExceptionObject* exception);
    // The engine's one copy buffer (not the system's clipboard); empty at start.
    static Managed::StringObject* get_systemCopyBuffer();
    static void set_systemCopyBuffer(Managed::StringObject* value);

    // The arguments of the last BeginGUI.
    static inline int32_t s_SkinMode = 0;
    static inline int32_t s_OriginalID = 0;

    static void RegisterManagedClass();
};

// Registers the three classes (AttributeHelperEngine is Attributes.h's) (the engine assembly's registration calls it).
void RegisterScriptHelperClasses();
} // namespace OrvexEngine
