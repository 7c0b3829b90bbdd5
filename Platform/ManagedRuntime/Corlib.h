/*
 * Gathers the class records that the runtime needs by identity into one table, so code reaches
 * them through Corlib() instead of looking them up by name. Allocations, array element types,
 * raised exceptions and the interface lists of registered classes take their records from here, as
 * in ArrayNew(Corlib().m_String, 4). The table comes back as a const reference: callers cannot
 * repoint an entry, but the records behind the pointers stay mutable.
 */
#pragma once
// The class library image "mscorlib.dll": the classes the engine and the runtime use directly.

#include "Platform/ManagedRuntime/ManagedClass.h"

namespace Managed
{
struct CorlibClasses
{
    ClassRecord* m_Object;
    ClassRecord* m_ValueType;
    ClassRecord* m_Enum;
    ClassRecord* m_Void;
    ClassRecord* m_Boolean;
    ClassRecord* m_Char;
    ClassRecord* m_SByte;
    ClassRecord* m_Byte;
    ClassRecord* m_Int16;
    ClassRecord* m_UInt16;
    ClassRecord* m_Int32;
    ClassRecord* m_UInt32;
    ClassRecord* m_Int64;
    ClassRecord* m_UInt64;
    ClassRecord* m_Single;
    ClassRecord* m_Double;
    ClassRecord* m_IntPtr;
    ClassRecord* m_UIntPtr;
    ClassRecord* m_String;
    ClassRecord* m_Array;
    ClassRecord* m_Type;
    ClassRecord* m_Attribute;
    ClassRecord* m_Delegate;
    // The class DelegateNew falls back to when its caller passes none.
    ClassRecord* m_MulticastDelegate;
    // The C++ DateTime struct is bound to this record rather than building one of its own.
    ClassRecord* m_DateTime;
    ClassRecord* m_IEnumerator;
    ClassRecord* m_IDisposable;
    ClassRecord* m_IEnumerable;
    ClassRecord* m_IList;
    ClassRecord* m_IDictionary;
    ClassRecord* m_Hashtable;
    ClassRecord* m_ArrayList;
    ClassRecord* m_ListDefinition;   // System.Collections.Generic.List`1
    ClassRecord* m_Enumerator;       // the coroutine enumerator (Coroutine.h)
    ClassRecord* m_Exception;
    ClassRecord* m_SystemException;
    ClassRecord* m_NullReferenceException;
    ClassRecord* m_ArgumentException;
    ClassRecord* m_ArgumentNullException;
    ClassRecord* m_ArgumentOutOfRangeException;
    ClassRecord* m_IndexOutOfRangeException;
    ClassRecord* m_InvalidCastException;
    ClassRecord* m_InvalidOperationException;
    ClassRecord* m_OverflowException;
    ClassRecord* m_ArithmeticException;
    ClassRecord* m_NotSupportedException;
    ClassRecord* m_MissingMethodException;
    ClassRecord* m_SecurityException;
    ClassRecord* m_FormatException;
};

// The class library's classes (registered on first use).
const CorlibClasses& Corlib();
} // namespace Managed
