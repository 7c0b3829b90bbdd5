/*
 * Builds the table of class records for the core library on first use and hands it out through
 * Corlib(). RegisterCorlib creates the records in dependency order, then RegisterCorlibMethods
 * adds interface methods and the coroutine enumerator, which need those records. Both write to the
 * single table s_Corlib while Corlib() holds the records mutex. s_State tells later callers
 * whether they may skip the lock.
 */
#include "Platform/ManagedRuntime/Corlib.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

#include <atomic>

namespace Managed
{
namespace
{
constexpr const char* kCorlib = "mscorlib.dll";
// Filled field by field during registration, and later steps read the fields set by earlier ones,
// so moving a line can hand a null or unset record to its dependents.
CorlibClasses s_Corlib;
std::atomic<int> s_State{0}; // 0 none, 1 registering (this thread sees the partial table), 2 ready
const int32_t kListDefaultCapacity = 4;

// Begins and ends a class in one go, for records whose members are absent or added afterwards.
// `valueSize` is the space a variable of the type takes: kReferenceSize for reference classes, the
// raw size for value types.
ClassRecord* Make(const char* ns, const char* name, ClassRecord* parent, ClassKind kind, int32_t instanceSize,
                  int32_t valueSize, uint32_t flags = kTypeAttrPublic)
{
    ClassRecord* c = Detail::ClassBegin(kCorlib, ns, name, parent, kind, flags, instanceSize, valueSize);
    Detail::ClassEnd(c, nullptr);
    return c;
}

// The instance size is that of the boxed form, header plus value: an Int32 takes 4 bytes as a
// variable and kObjectHeaderSize + 4 as an object. m_ValueType must already be set, since it is
// read here as the parent.
ClassRecord* Primitive(const char* name, int32_t size, uint8_t code)
{
    ClassRecord* c = Make("System", name, s_Corlib.m_ValueType, ClassKind::ValueType,
                          static_cast<int32_t>(kObjectHeaderSize) + size, size,
                          kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable);
    // The plain and the by-reference type carry the same code, so the code alone does not tell
    // them apart.
    c->m_Type.m_TypeCode = code;
    c->m_ByRefType.m_TypeCode = code;
    return c;
}

// Interfaces have no parent, not even Object, and no fields, hence the bare header size.
ClassRecord* Interface(const char* ns, const char* name)
{
    return Make(ns, name, nullptr, ClassKind::Interface, static_cast<int32_t>(kObjectHeaderSize), kReferenceSize);
}

// The exception classes made here share the ExceptionObject layout, so they differ in name and
// parent but not in size or field offsets.
ClassRecord* ExceptionClass(const char* ns, const char* name, ClassRecord* parent)
{
    return Make(ns, name, parent, ClassKind::Class, sizeof(ExceptionObject), kReferenceSize,
                kTypeAttrPublic | kTypeAttrSerializable);
}

// The order matters: a parent, interface or field type has to be in the table before the line that
// uses it. Object comes first, ValueType before the primitives, String and Int32 before the fields
// typed with them.
void RegisterCorlib()
{
    CorlibClasses& c = s_Corlib;
    const int32_t header = static_cast<int32_t>(kObjectHeaderSize);
    c.m_Object = Make("System", "Object", nullptr, ClassKind::Class, header, kReferenceSize);
    c.m_Object->m_Type.m_TypeCode = c.m_Object->m_ByRefType.m_TypeCode = kTypeObject;
    // Object's constructor has nothing to initialise, so its invoker ignores the arguments and
    // returns null.
    Detail::AddMethod(c.m_Object, ".ctor", kMethodPublic,
                      [](const MethodRecord&, ObjectHeader*, void**) -> ObjectHeader* { return nullptr; });
    c.m_ValueType = Make("System", "ValueType", c.m_Object, ClassKind::Class, header, kReferenceSize,
                         kTypeAttrPublic | kTypeAttrAbstract);
    c.m_Enum = Make("System", "Enum", c.m_ValueType, ClassKind::Class, header, kReferenceSize,
                    kTypeAttrPublic | kTypeAttrAbstract);
    // Void holds no value, so its size is zero and its boxed size is just the header.
    c.m_Void = Primitive("Void", 0, kTypeVoid);
    c.m_Boolean = Primitive("Boolean", 1, kTypeBoolean);
    c.m_Char = Primitive("Char", 2, kTypeChar);
    c.m_SByte = Primitive("SByte", 1, kTypeSByte);
    c.m_Byte = Primitive("Byte", 1, kTypeByte);
    c.m_Int16 = Primitive("Int16", 2, kTypeInt16);
    c.m_UInt16 = Primitive("UInt16", 2, kTypeUInt16);
    c.m_Int32 = Primitive("Int32", 4, kTypeInt32);
    c.m_UInt32 = Primitive("UInt32", 4, kTypeUInt32);
    c.m_Int64 = Primitive("Int64", 8, kTypeInt64);
    c.m_UInt64 = Primitive("UInt64", 8, kTypeUInt64);
    c.m_Single = Primitive("Single", 4, kTypeSingle);
    c.m_Double = Primitive("Double", 8, kTypeDouble);
    // The two native integers follow the target's pointer size instead of a fixed width.
    c.m_IntPtr = Primitive("IntPtr", kPointerSize, kTypeIntPtr);
    c.m_UIntPtr = Primitive("UIntPtr", kPointerSize, kTypeUIntPtr);
    // Shares the primitives' layout rule but carries the general value type code instead of one of
    // its own.
    c.m_DateTime = Primitive("DateTime", 8, kTypeValueType);
    // The size covers just the fixed part up to the first character; the characters depend on each
    // string's length. Array below is sized the same way, up to its first element.
    c.m_String = Make("System", "String", c.m_Object, ClassKind::Class, kStringCharsOffset, kReferenceSize,
                      kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable);
    c.m_String->m_Type.m_TypeCode = c.m_String->m_ByRefType.m_TypeCode = kTypeString;

    c.m_IEnumerable = Interface("System.Collections", "IEnumerable");
    c.m_IEnumerator = Interface("System.Collections", "IEnumerator");
    c.m_IDisposable = Interface("System", "IDisposable");
    c.m_IList = Interface("System.Collections", "IList");
    c.m_IDictionary = Interface("System.Collections", "IDictionary");
    c.m_Array = Make("System", "Array", c.m_Object, ClassKind::Class, kArrayDataOffset, kReferenceSize,
                     kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSerializable);
    c.m_Type = Make("System", "Type", c.m_Object, ClassKind::Class, header + kPointerSize, kReferenceSize);
    c.m_Attribute = Make("System", "Attribute", c.m_Object, ClassKind::Class, header, kReferenceSize,
                         kTypeAttrPublic | kTypeAttrAbstract);
    c.m_Delegate = Make("System", "Delegate", c.m_Object, ClassKind::Class, sizeof(DelegateObject), kReferenceSize,
                        kTypeAttrPublic | kTypeAttrAbstract);
    // Delegate gets no AddField calls here, so its two object references are listed by offset by
    // hand. MemberOffset keeps the list right if DelegateObject's members are reordered, but not
    // if another reference is added.
    c.m_Delegate->m_ReferenceOffsets = {static_cast<int32_t>(Detail::MemberOffset<DelegateObject>(&DelegateObject::m_Target)),
                                        static_cast<int32_t>(Detail::MemberOffset<DelegateObject>(&DelegateObject::m_InvocationList))};
    c.m_MulticastDelegate = Make("System", "MulticastDelegate", c.m_Delegate, ClassKind::Class,
                                 sizeof(DelegateObject), kReferenceSize);
    c.m_Hashtable = Make("System.Collections", "Hashtable", c.m_Object, ClassKind::Class, header, kReferenceSize);
    // Interfaces are written straight into a record that Make has already ended. The
    // ClassGraphChanged call further down has to stay after the last such assignment.
    c.m_Hashtable->m_Interfaces = {c.m_IDictionary, c.m_IEnumerable};
    c.m_ArrayList = Make("System.Collections", "ArrayList", c.m_Object, ClassKind::Class, header, kReferenceSize);
    c.m_ArrayList->m_Interfaces = {c.m_IList, c.m_IEnumerable};

    // List`1: the definition carries the field list the instances copy (see ListClassOf).
    c.m_ListDefinition = Detail::ClassBegin(kCorlib, "System.Collections.Generic", "List`1", c.m_Object,
                                            ClassKind::Class, kTypeAttrPublic | kTypeAttrSerializable,
                                            sizeof(ListObject), kReferenceSize);
    c.m_ListDefinition->m_IsGenericDefinition = true;
    c.m_ListDefinition->m_Interfaces = {c.m_IList, c.m_IEnumerable};
    Detail::ClassGraphChanged(); // the interfaces above were set after their classes ended
    // A literal belongs to the class and not to an instance, so the offset is 0 and the value is
    // reached through the pointer. The const_cast merely fits the parameter type: the constant
    // behind it must not be written to.
    Detail::AddField(c.m_ListDefinition, "DefaultCapacity", &c.m_Int32->m_Type, 0,
                     kFieldPrivate | kFieldStatic | kFieldLiteral, const_cast<int32_t*>(&kListDefaultCapacity), {}, {});
    Detail::ClassEnd(c.m_ListDefinition, nullptr);

    // The record has to exist before its fields because inner_exception is typed as Exception
    // itself. ExceptionClass has already ended the class once, so ClassEnd is called again after
    // the fields are in, and before any derived exception is made from it.
    c.m_Exception = ExceptionClass("System", "Exception", c.m_Object);
    Detail::AddField(c.m_Exception, "message", &c.m_String->m_Type, Detail::MemberOffset<ExceptionObject>(&ExceptionObject::m_Message),
                     kFieldPrivate, nullptr, {}, {});
    Detail::AddField(c.m_Exception, "stack_trace", &c.m_String->m_Type, Detail::MemberOffset<ExceptionObject>(&ExceptionObject::m_StackTrace),
                     kFieldPrivate, nullptr, {}, {});
    Detail::AddField(c.m_Exception, "inner_exception", &c.m_Exception->m_Type,
                     Detail::MemberOffset<ExceptionObject>(&ExceptionObject::m_InnerException), kFieldPrivate, nullptr, {}, {});
    Detail::AddField(c.m_Exception, "hresult", &c.m_Int32->m_Type,
                     Detail::MemberOffset<ExceptionObject>(&ExceptionObject::m_HResult), kFieldPrivate, nullptr, {}, {});
    Detail::ClassEnd(c.m_Exception, nullptr);
    // The parents set here decide what a catch of a base class takes in: ArgumentNullException is
    // also an ArgumentException, and OverflowException an ArithmeticException.
    c.m_SystemException = ExceptionClass("System", "SystemException", c.m_Exception);
    c.m_NullReferenceException = ExceptionClass("System", "NullReferenceException", c.m_SystemException);
    c.m_ArgumentException = ExceptionClass("System", "ArgumentException", c.m_SystemException);
    c.m_ArgumentNullException = ExceptionClass("System", "ArgumentNullException", c.m_ArgumentException);
    c.m_ArgumentOutOfRangeException = ExceptionClass("System", "ArgumentOutOfRangeException", c.m_ArgumentException);
    c.m_IndexOutOfRangeException = ExceptionClass("System", "IndexOutOfRangeException", c.m_SystemException);
    c.m_InvalidCastException = ExceptionClass("System", "InvalidCastException", c.m_SystemException);
    c.m_InvalidOperationException = ExceptionClass("System", "InvalidOperationException", c.m_SystemException);
    c.m_ArithmeticException = ExceptionClass("System", "ArithmeticException", c.m_SystemException);
    c.m_OverflowException = ExceptionClass("System", "OverflowException", c.m_ArithmeticException);
    c.m_NotSupportedException = ExceptionClass("System", "NotSupportedException", c.m_SystemException);
    c.m_MissingMethodException = ExceptionClass("System", "MissingMethodException", c.m_SystemException);
    c.m_SecurityException = ExceptionClass("System.Security", "SecurityException", c.m_SystemException);
    c.m_FormatException = ExceptionClass("System", "FormatException", c.m_SystemException);
}

// The interface methods of the common table, then the coroutine enumerator implementing them.
void RegisterCorlibMethods()
{
    CorlibClasses& c = s_Corlib;
    // Abstract methods have no body, so each is added with a null invoker. The return type is
    // filled in on the record straight after; `m` is reused and each pointer is used just until
    // the next AddMethod.
    const uint16_t abstractFlags = kMethodPublic | kMethodVirtual | kMethodAbstract;
    MethodRecord* m = Detail::AddMethod(c.m_IEnumerator, "MoveNext", abstractFlags, nullptr);
    m->m_ReturnType = &c.m_Boolean->m_Type;
    m = Detail::AddMethod(c.m_IEnumerator, "get_Current", abstractFlags, nullptr);
    m->m_ReturnType = &c.m_Object->m_Type;
    m = Detail::AddMethod(c.m_IEnumerator, "Reset", abstractFlags, nullptr);
    m->m_ReturnType = &c.m_Void->m_Type;
    m = Detail::AddMethod(c.m_IDisposable, "Dispose", abstractFlags, nullptr);
    m->m_ReturnType = &c.m_Void->m_Type;

    // Virtual so that calls through the interfaces can reach them, final so that they cannot be
    // overridden.
    const uint16_t implFlags = kMethodPublic | kMethodVirtual | kMethodFinal;
    c.m_Enumerator = ClassBuilder<EnumeratorObject>(kCorlib, "System.Collections", "CoroutineEnumerator",
                                                    c.m_Object, kTypeAttrPublic | kTypeAttrSealed)
                         .Field("m_Current", &EnumeratorObject::m_Current, kFieldPrivate)
                         .Method<&EnumeratorObject::MoveNext>("MoveNext", implFlags)
                         .Method<&EnumeratorObject::get_Current>("get_Current", implFlags)
                         .Method<&EnumeratorObject::Reset>("Reset", implFlags)
                         .Method<&EnumeratorObject::Dispose>("Dispose", implFlags)
                         .Interface(c.m_IEnumerator)
                         .Interface(c.m_IDisposable)
                         .Done();
    // The finalizer is set on the finished record, since it is not one of the builder steps used
    // above.
    c.m_Enumerator->m_Finalizer = &Internal::EnumeratorFinalize;
    Detail::RegisterRootMethods();
}
} // namespace

// Returns the shared table, registering it on the first call. A call made by the registering
// thread while the table is being filled gets the partial table back, so code reached from
// registration may use just the entries already set.
const CorlibClasses& Corlib()
{
    // Acquire pairs with the release store of 2 below: a thread that reads 2 here also sees all
    // the writes to the table, without taking the lock.
    if (s_State.load(std::memory_order_acquire) == 2)
        return s_Corlib;
    // Called before the lock is taken, and again on each call that arrives before the state is 2,
    // including nested ones.
    Internal::EnsureCollector();
    // The mutex is recursive because registration can come back into Corlib() on the same thread.
    // Other threads wait here until the table is complete, then find the state at 2 and skip the
    // block.
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    if (s_State.load(std::memory_order_relaxed) == 0)
    {
        // Set before any record is made, so a nested call sees a non-zero state and returns
        // instead of registering again. Relaxed order is enough because this state is acted on
        // under the mutex.
        s_State.store(1, std::memory_order_relaxed);
        RegisterCorlib();
        RegisterCorlibMethods();
        s_State.store(2, std::memory_order_release);
    }
    return s_Corlib;
}
} // namespace Managed
