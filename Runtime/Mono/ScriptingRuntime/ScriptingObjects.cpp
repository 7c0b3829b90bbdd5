/*
 * Gives the engine its operations on managed strings, arrays, objects, wrappers and GC handles,
 * mostly as direct calls into the runtime or reads of an object's fields. Creating an object takes
 * two steps: ScriptingObjectNew allocates it, then one of the Init functions finds and runs its
 * constructor. Null handling differs from function to function: some readers answer null with an
 * empty value, while others dereference at once and leave the check to the caller.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingInvoke.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>
#include <cstring>

ScriptingStringPtr ScriptingStringNew(const char* text)
{
    return Managed::StringNew(text);
}

ScriptingStringPtr ScriptingStringNewLength(const char* bytes, int length)
{
    return Managed::StringNewLength(bytes, length);
}

void ScriptingStringToCpp(std::string& out, ScriptingStringPtr s)
{
    // A null string and an empty one both give empty text, so the caller cannot tell them apart
    // afterwards.
    if (!s || s->m_Length <= 0)
    {
        out.clear();
        return;
    }
    // One pass through one temporary buffer of 4 bytes per code unit.
    size_t capacity = static_cast<size_t>(s->m_Length) * 4;
    // UTF-8 needs at most 3 bytes for a single UTF-16 unit and 4 for a surrogate pair, so 10 units
    // reserve 40 bytes and need 30 at most. Widening the length before multiplying keeps very long
    // strings from overflowing an int.
    char* buffer = static_cast<char*>(ORVEX_MALLOC_ALIGNED(kMemTempAlloc, capacity, 16));
    size_t written = Managed::UTF16ToUTF8(s->Chars(), s->m_Length, buffer);
    // Passing the byte count explicitly keeps zero characters inside the string and needs no
    // terminator in the buffer.
    out.assign(buffer, written);
    ORVEX_FREE(kMemTempAlloc, buffer);
}

void ScriptingStringToCppByRef(std::string& out, const ScriptingStringPtr* ref)
{
    ScriptingStringToCpp(out, *ref);
}

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int length)
{
    return Managed::ArrayNew(elementClass, length);
}

// Only one-dimensional arrays are available; another rank gives null, which the caller has to
// expect.
ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int rank)
{
    return rank == 1 ? Managed::ArrayClassOf(elementClass) : nullptr;
}

int ScriptingArrayLength(ScriptingArrayPtr a)
{
    return a ? a->m_Length : 0;
}

// Unlike ScriptingArrayLength, this needs a non-null array.
int ScriptingArrayLengthRaw(ScriptingArrayPtr a)
{
    return a->m_Length;
}

// The caller supplies the stride, so it must be the size of one element of this array, such as 4
// for 32-bit integers or the pointer size for references.
void* ScriptingArrayElementAddress(ScriptingArrayPtr a, int index, int elementSize)
{
    return a->ElementAddress(index, elementSize);
}

ScriptingObjectPtr* ScriptingArrayElementPtr(ScriptingArrayPtr a, int index)
{
    return a->ReferenceAt(index);
}

ScriptingObjectPtr ScriptingArrayGetElement(ScriptingArrayPtr a, int index)
{
    return *a->ReferenceAt(index);
}

void ScriptingArraySetElement(ScriptingArrayPtr a, int index, ScriptingObjectPtr value)
{
    *a->ReferenceAt(index) = value;
}

int32_t* ScriptingArrayInt32ElementPtr(ScriptingArrayPtr a, int index)
{
    return a->Int32At(index);
}

int32_t ScriptingArrayGetInt32Element(ScriptingArrayPtr a, int index)
{
    return *a->Int32At(index);
}

void ScriptingArraySetInt32Element(ScriptingArrayPtr a, int index, int32_t value)
{
    *a->Int32At(index) = value;
}

// An unchecked cast: the caller must already know that the object is an array. Null stays null.
ScriptingArrayPtr ScriptingObjectAsArray(ScriptingObjectPtr o)
{
    return static_cast<ScriptingArrayPtr>(o);
}

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr c)
{
    return Managed::ObjectNew(c);
}

void ScriptingObjectInit(ScriptingObjectPtr o)
{
    if (!o)
        return;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectInitWithException(o, &exception);
    // No caller receives the exception on this path, so it is logged, with instance ID 0 because
    // no engine object is known here.
    if (exception)
        LogScriptingExceptionThroughHook(exception, 0);
}

// Clears the exception before anything else, so the early returns also leave null there and the
// caller can test it in every case.
void ScriptingObjectInitWithException(ScriptingObjectPtr o, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (!o)
        return;
    // A class without a constructor of its own runs its base's, as a default constructor would.
    ScriptingMethodPtr constructor = ScriptingClassFindMethodFlags(o->m_Class, ".ctor", 0, kScriptingMethodInstanceOnly);
    // With no parameterless constructor in the class or its bases, the object stays as it was
    // allocated and no error is reported.
    if (!constructor)
        return;
    // An empty list is enough, since the search accepted only a constructor with zero parameters.
    ScriptingArguments none;
    ScriptingMethodInvoke(constructor, o, none, exception);
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr o)
{
    return Managed::ObjectGetClass(o);
}

bool ScriptingObjectIsNull(const ScriptingObjectPtr* ref)
{
    return *ref == nullptr;
}

ScriptingObjectPtr ScriptingReadRef(const ScriptingObjectPtr* ref)
{
    return *ref;
}

ScriptingObjectPtr ScriptingNull()
{
    return nullptr;
}

// Resolves m against the object's actual class, so an override is found even when m is the base
// declaration. The object must not be null.
void ScriptingObjectGetVirtualMethod(ScriptingMethodPtr& out, ScriptingObjectPtr o, ScriptingMethodPtr m)
{
    out = const_cast<ScriptingMethodPtr>(Managed::ClassResolveVirtual(o->m_Class, m));
}

ScriptingObjectPtr ScriptingBox(ScriptingClassPtr c, const void* value)
{
    return Managed::Box(c, value);
}

void* ScriptingUnbox(ScriptingObjectPtr box)
{
    return Managed::Unbox(box);
}

void* GetCachedNativePointer(ScriptingObjectPtr w)
{
    return w ? static_cast<Managed::WrapperObject*>(w)->m_CachedPtr : nullptr;
}

// Needs a non-null wrapper, unlike GetCachedNativePointer. Once null is stored here,
// GetNativeOrThrow raises for this wrapper.
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr w, void* native)
{
    static_cast<Managed::WrapperObject*>(w)->m_CachedPtr = native;
}

// The 0 returned for a null wrapper is the same value the exception log takes as no object.
int ScriptingObjectInstanceID(ScriptingObjectPtr w)
{
    return w ? static_cast<Managed::WrapperObject*>(w)->m_InstanceID : 0;
}

void ScriptingObjectSetInstanceID(ScriptingObjectPtr w, int id)
{
    static_cast<Managed::WrapperObject*>(w)->m_InstanceID = id;
}

// The handle stays allocated until it is passed to ScriptingGCHandleFree, so whoever keeps it must
// also free it.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr o)
{
    return Managed::GCHandleNew(o);
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle h)
{
    return Managed::GCHandleGetTarget(h);
}

void ScriptingGCHandleFree(ScriptingGCHandle h)
{
    Managed::GCHandleFree(h);
}
