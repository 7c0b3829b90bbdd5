#pragma once
// The engine assembly's static helpers that the engine calls by name: SetupCoroutine (a call by
// name whose argument the runtime binds) and GUIUtility's frame around one OnGUI call, with
// ExitGUIException; GUIUtility's access to the native GUI state (control IDs, hot and keyboard
// control, the copy buffer, the default skin, the GUI depth) and the per-control state objects.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector2.h"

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

enum class FocusType : int32_t
{
    Native = 0,
    Keyboard = 1,
    Passive = 2,
};
void RegisterManagedClass(FocusType*);

struct GUISkin;

struct GUIUtility : Managed::ObjectHeader
{
    // Opens one OnGUI call of the behaviour `instanceID` (the native caller frames it and raises
    // the GUI depth first): the default skin becomes current, GUI.changed false; with
    // `useGUILayout` the behaviour's layout cache is selected and its pass begun.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    // Closes a call that returned normally: in a Layout event `layoutType` 1 lays the owner's
    // tree out (2 against the whole screen, 0 not at all); the owner's cache is selected again
    // and the temporary contents cleared; then the native side leaves the GUI, also when that threw.
    static void EndGUI(int32_t layoutType);
    // Closes a call that threw: true (the exception is not to be logged) when the exception or
    // its inner exception is an ExitGUIException; false for anything else and for null.
    static bool EndGUIFromException(Managed::ExceptionObject* exception);
    // The engine's one copy buffer (not the system's clipboard); empty at start.
    static Managed::StringObject* get_systemCopyBuffer();
    static void set_systemCopyBuffer(Managed::StringObject* value);

    // The next control ID of the current GUI owner.
    static int32_t GetControlID(FocusType focus);
    static int32_t GetControlID(int32_t hint, FocusType focus);
    static void set_hotControl(int32_t value);
    static void Internal_SetHotControl(int32_t value);
    static int32_t get_keyboardControl();
    static void set_keyboardControl(int32_t value);
    // The built-in skin "GameSkin/GameSkin.guiskin" (whatever the skin mode); null when missing.
    static GUISkin* GetDefaultSkin();
    static GUISkin* Internal_GetDefaultSkin(int32_t skinMode);
    static void Internal_ExitGUI();
    // Raises System.ArgumentException "You can only call GUI functions from inside OnGUI."
    // outside a GUI pass.
    static void CheckOnGUI();
    // Above 0 while a GUI pass runs.
    static int32_t Internal_GetGUIDepth();
    // GUIStateObjects::GetStateObject.
    static Managed::ObjectHeader* GetStateObject(Managed::ObjectHeader* type, int32_t controlID);

    // The arguments of the last BeginGUI.
    static inline int32_t s_SkinMode = 0;
    static inline int32_t s_OriginalID = 0;
    static inline Vector2 s_EditorScreenPointOffset{0.0f, 0.0f};
    static inline bool s_HasKeyboardFocus = false;

    static void RegisterManagedClass();
};

// One managed object per control ID, kept between events for the rest of the run.
struct GUIStateObjects : Managed::ObjectHeader
{
    // The object under `controlID` when its exact class is that of the System.Type `type`; else
    // a new one made with the class's parameterless constructor, which replaces what was there.
    // A class without one raises System.MissingMethodException; a null type
    // System.ArgumentNullException.
    static Managed::ObjectHeader* GetStateObject(Managed::ObjectHeader* type, int32_t controlID);
    // The same for a class record.
    static Managed::ObjectHeader* GetStateObject(Managed::ClassRecord* klass, int32_t controlID);
    template <typename T> static T* GetStateObject(int32_t controlID);

    static void RegisterManagedClass();
};

// Registers the classes (AttributeHelperEngine is Attributes.h's) (the engine assembly's registration calls it).
void RegisterScriptHelperClasses();

template <typename T> T* GUIStateObjects::GetStateObject(int32_t controlID)
{
    return static_cast<T*>(GetStateObject(Managed::ClassOf<T>(), controlID));
}
} // namespace OrvexEngine
