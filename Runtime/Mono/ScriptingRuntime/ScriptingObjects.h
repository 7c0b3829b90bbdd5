#pragma once
// Managed strings, arrays, objects, engine-object wrappers and GC handles as engine code uses them.
// Texts in and out are UTF-8. An operation marked null-safe turns a null input into its empty result.
//
// On 64-bit the records are those of the 32-bit layout widened to the pointer size: the header is
// two pointers, an array's data starts at Managed::kArrayDataOffset and a box's value at
// Managed::kBoxValueOffset, and a reference element is pointer-sized; so the accessors of "4-byte"
// elements come in a reference form and a 32-bit form.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>
#include <string>

// Strings.
ScriptingStringPtr ScriptingStringNew(const char* text);
ScriptingStringPtr ScriptingStringNewLength(const char* bytes, int length);
// Null-safe (gives ""). A surrogate pair becomes one 4-byte sequence, an unpaired surrogate its own
// 3-byte sequence.
void ScriptingStringToCpp(std::string& out, ScriptingStringPtr s);
void ScriptingStringToCppByRef(std::string& out, const ScriptingStringPtr* ref);
inline std::string ScriptingStringToCpp(ScriptingStringPtr s)
{
    std::string out;
    ScriptingStringToCpp(out, s);
    return out;
}

// Arrays (one dimension). A negative length raises System.OverflowException.
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int length);
// The array class of that element class; only rank 1 exists (null for any other rank).
ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int rank);
// Null-safe (0).
int ScriptingArrayLength(ScriptingArrayPtr a);
int ScriptingArrayLengthRaw(ScriptingArrayPtr a);
// a + data offset + index * elementSize; no bounds check.
void* ScriptingArrayElementAddress(ScriptingArrayPtr a, int index, int elementSize);
// Reference elements.
ScriptingObjectPtr* ScriptingArrayElementPtr(ScriptingArrayPtr a, int index);
ScriptingObjectPtr ScriptingArrayGetElement(ScriptingArrayPtr a, int index);
void ScriptingArraySetElement(ScriptingArrayPtr a, int index, ScriptingObjectPtr value);
// 32-bit value elements.
int32_t* ScriptingArrayInt32ElementPtr(ScriptingArrayPtr a, int index);
int32_t ScriptingArrayGetInt32Element(ScriptingArrayPtr a, int index);
void ScriptingArraySetInt32Element(ScriptingArrayPtr a, int index, int32_t value);
ScriptingArrayPtr ScriptingObjectAsArray(ScriptingObjectPtr o);

// Objects.
// New instance, fields zeroed, no constructor run.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr c);
// Null-safe. Runs the parameterless constructor; an exception is logged (instance ID 0), not passed on.
void ScriptingObjectInit(ScriptingObjectPtr o);
void ScriptingObjectInitWithException(ScriptingObjectPtr o, ScriptingExceptionPtr* exception);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr o);
bool ScriptingObjectIsNull(const ScriptingObjectPtr* ref);
ScriptingObjectPtr ScriptingReadRef(const ScriptingObjectPtr* ref);
ScriptingObjectPtr ScriptingNull();
// The method that a call of `m` on `o` runs (virtual dispatch; `m` itself when it is not virtual).
void ScriptingObjectGetVirtualMethod(ScriptingMethodPtr& out, ScriptingObjectPtr o, ScriptingMethodPtr m);
// A boxed value of value class `c`; and the address of a box's value.
ScriptingObjectPtr ScriptingBox(ScriptingClassPtr c, const void* value);
void* ScriptingUnbox(ScriptingObjectPtr box);

// Engine-object wrappers ({header, m_InstanceID, m_CachedPtr}).
// Null-safe (null).
void* GetCachedNativePointer(ScriptingObjectPtr w);
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr w, void* native);
// Null-safe (0).
int ScriptingObjectInstanceID(ScriptingObjectPtr w);
void ScriptingObjectSetInstanceID(ScriptingObjectPtr w, int id);

// GC handles: strong and pinned (the engine makes no other kind); usable from any attached thread.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr o);
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle h);
void ScriptingGCHandleFree(ScriptingGCHandle h);
