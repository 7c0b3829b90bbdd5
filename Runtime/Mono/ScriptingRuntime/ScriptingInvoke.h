#pragma once
// Calling managed methods: the argument list the engine builds for one call and the invoke that
// hands its argument-pointer array to the runtime. Nothing is allocated per call (a string
// argument is the one managed object its Add makes). The calling thread must be attached.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>

// At most 10 arguments, in order. Value slots hold bool (0 or 1), int or float values; the pointer
// slot of such an argument points at its value word, that of any other kind holds the managed
// reference or the value-type data pointer itself. An 11th argument asserts.
struct ScriptingArguments
{
    enum : int
    {
        kMaxArgs = 10,
        kValueWords = 20,
    };
    enum ArgumentType : int
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
    };

    uint32_t m_Values[kValueWords];
    void* m_Arguments[kMaxArgs];
    int32_t m_Types[kMaxArgs];
    int32_t m_Count;

    ScriptingArguments() { Clear(); }
    void Clear();
    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    // A new managed string of the UTF-8 text.
    void AddString(const char* text);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* data);
    void AddArray(ScriptingArrayPtr array);

    // The argument-pointer array the runtime receives.
    void** InArgs() const { return const_cast<void**>(m_Arguments); }
    int GetCount() const { return m_Count; }
};

// Invokes `m` on `target` (null for a static method). Returns the result (boxed for a value type,
// null for void or when the method threw); *exception receives the exception or null.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr m, ScriptingObjectPtr target, const ScriptingArguments& args,
                                         ScriptingExceptionPtr* exception);
ScriptingObjectPtr ScriptingMethodInvokeArgs(ScriptingMethodPtr m, ScriptingObjectPtr target, const ScriptingArguments& args,
                                             ScriptingExceptionPtr* exception);
// The same with a bare argument-pointer array.
ScriptingObjectPtr ScriptingMethodInvokePointers(ScriptingMethodPtr m, ScriptingObjectPtr target, void** args,
                                                 ScriptingExceptionPtr* exception);
