#pragma once
// Multicast delegates: a delegate is one (target, method) pair or an invocation list of them.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
struct DelegateObject : ObjectHeader
{
    ObjectHeader* m_Target;      // null for a static method
    const MethodRecord* m_Method;
    ArrayObject* m_InvocationList; // null for a single delegate, else DelegateObject* elements (2 or more)
};

// A single delegate of `delegateClass` (System.MulticastDelegate when null).
DelegateObject* DelegateNew(ClassRecord* delegateClass, ObjectHeader* target, const MethodRecord* method);
// a + b (either may be null).
DelegateObject* DelegateCombine(DelegateObject* a, DelegateObject* b);
// source - value: removes the last occurrence of value's invocation list from source's; null when
// nothing is left; source itself when value does not occur.
DelegateObject* DelegateRemove(DelegateObject* source, DelegateObject* value);
int DelegateInvocationCount(const DelegateObject* d);
DelegateObject* DelegateInvocationAt(DelegateObject* d, int index);
// Same target and method (single), or equal invocation lists.
bool DelegateEquals(const DelegateObject* a, const DelegateObject* b);
// Calls every entry in order; returns the last result. Stops at an exception (stored in
// *exception, result null).
ObjectHeader* DelegateInvoke(DelegateObject* d, void** args, ExceptionObject** exception);
} // namespace Managed
