#pragma once
// Layouts of the managed records that native code reads directly: the object header, strings,
// one-dimensional arrays, boxed values, exceptions and engine-object wrappers.
//
// The layouts are those of a 32-bit runtime with every pointer-sized slot widened to the pointer
// size: the header is two pointers, a reference is a pointer, array data starts after the header,
// the bounds pointer and a pointer-sized length slot, a box's value right after the header.

#include <cstddef>
#include <cstdint>

namespace Managed
{
struct ClassRecord;
struct FieldRecord;
struct MethodRecord;
struct TypeRecord;
struct ImageRecord;
struct ThreadRecord;

constexpr size_t kPointerSize = sizeof(void*);
constexpr size_t kReferenceSize = kPointerSize;
constexpr size_t kObjectHeaderSize = 2 * kPointerSize;
constexpr size_t kStringLengthOffset = kObjectHeaderSize;
constexpr size_t kStringCharsOffset = kObjectHeaderSize + 4;
constexpr size_t kArrayBoundsOffset = kObjectHeaderSize;
constexpr size_t kArrayLengthOffset = kObjectHeaderSize + kPointerSize;
constexpr size_t kArrayDataOffset = kObjectHeaderSize + 2 * kPointerSize;
constexpr size_t kBoxValueOffset = kObjectHeaderSize;

// Every managed object starts with this header. Managed C++ classes derive from it and have no
// C++ virtual functions (the header must stay at offset 0); dispatch goes through method records.
struct ObjectHeader
{
    ClassRecord* m_Class;
    void* m_Monitor;
};

struct StringObject : ObjectHeader
{
    int32_t m_Length; // UTF-16 code units; the characters follow at kStringCharsOffset

    char16_t* Chars() { return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kStringCharsOffset); }
    const char16_t* Chars() const
    {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kStringCharsOffset);
    }
};

struct ArrayObject : ObjectHeader
{
    void* m_Bounds;   // always null: one dimension, zero-based
    int32_t m_Length;
    int32_t m_Padding; // keeps the data at kArrayDataOffset

    char* Data() { return reinterpret_cast<char*>(this) + kArrayDataOffset; }
    const char* Data() const { return reinterpret_cast<const char*>(this) + kArrayDataOffset; }
    // No bounds check: callers check against m_Length.
    void* ElementAddress(int index, int elementSize) { return Data() + static_cast<ptrdiff_t>(index) * elementSize; }
    // An element that is a managed reference.
    ObjectHeader** ReferenceAt(int index) { return reinterpret_cast<ObjectHeader**>(Data()) + index; }
    // An element that is a 32-bit value.
    int32_t* Int32At(int index) { return reinterpret_cast<int32_t*>(Data()) + index; }
};

// Typed view of a managed array; the element type is a managed reference (T*) or a value.
template <typename T>
struct Array : ArrayObject
{
    using ArrayElementType = T;
    T* Elements() { return reinterpret_cast<T*>(Data()); }
    T& operator[](int index) { return Elements()[index]; }
};

// The base of every exception object (System.Exception).
struct ExceptionObject : ObjectHeader
{
    StringObject* m_Message;
    StringObject* m_StackTrace; // the methods entered when it was raised, innermost first
    ExceptionObject* m_InnerException;
    int32_t m_HResult; // the error's result code; 0 unless a constructor sets it
};

// The managed side of an engine object: OrvexEngine.Object and its subclasses derive from this.
struct WrapperObject : ObjectHeader
{
    int32_t m_InstanceID;
    void* m_CachedPtr; // the native object, null when there is none (destroyed or never existed)
};

static_assert(sizeof(ObjectHeader) == kObjectHeaderSize);
static_assert(sizeof(ArrayObject) == kArrayDataOffset);

// New instance of `klass`, fields zeroed, no constructor run. A class with a finalizer gets it
// registered. Returns null for a class that cannot be instantiated (abstract, interface).
ObjectHeader* ObjectNew(ClassRecord* klass);
// Instance of `klass` whose parameterless constructor ".ctor" ran (if it has one). A managed
// exception from the constructor propagates as ManagedException.
ObjectHeader* ObjectNewConstructed(ClassRecord* klass);
inline ClassRecord* ObjectGetClass(const ObjectHeader* o) { return o->m_Class; }

// Boxing: a new object of value class `klass` holding a copy of the value.
ObjectHeader* Box(ClassRecord* klass, const void* value);
inline void* Unbox(ObjectHeader* box) { return reinterpret_cast<char*>(box) + kBoxValueOffset; }
template <typename T>
T UnboxAs(ObjectHeader* box)
{
    return *static_cast<T*>(Unbox(box));
}
} // namespace Managed
