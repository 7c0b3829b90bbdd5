/*
 * Treats every delegate as a flat list of single (target, method) entries. Combine and Remove
 * flatten their operands into temporary vectors and build the result from those, so existing
 * delegates stay unchanged and lists do not nest. The count and index functions hide whether a
 * delegate is single or a list, which lets comparison and invocation use one loop for both.
 */
#include "Platform/ManagedRuntime/Delegate.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

#include <vector>

namespace Managed
{
namespace
{
// Targets are compared by address, not by a managed Equals, and the delegates' classes play no
// part.
bool SameSingle(const DelegateObject* a, const DelegateObject* b)
{
    return a->m_Target == b->m_Target && a->m_Method == b->m_Method;
}

// Entries gathered on the stack of the caller (scanned), never kept in the vector past the call.
void Flatten(DelegateObject* d, std::vector<DelegateObject*>& out)
{
    if (!d)
        return;
    if (!d->m_InvocationList)
    {
        out.push_back(d);
        return;
    }
    for (int i = 0; i < d->m_InvocationList->m_Length; ++i)
        out.push_back(static_cast<DelegateObject*>(*d->m_InvocationList->ReferenceAt(i)));
}

DelegateObject* FromList(ClassRecord* klass, const std::vector<DelegateObject*>& list)
{
    if (list.empty())
        return nullptr;
    // A lone entry is returned as it is, which keeps the rule that an invocation list has at least
    // two elements; klass is not used then.
    if (list.size() == 1)
        return list[0];
    ArrayObject* entries = ArrayNew(Corlib().m_Delegate, static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        *entries->ReferenceAt(static_cast<int>(i)) = list[i];
    DelegateObject* d = static_cast<DelegateObject*>(ObjectNew(klass));
    // The pair repeats the last entry, but invocation and comparison read the list.
    d->m_Target = list.back()->m_Target;
    d->m_Method = list.back()->m_Method;
    d->m_InvocationList = entries;
    return d;
}
} // namespace

DelegateObject* DelegateNew(ClassRecord* delegateClass, ObjectHeader* target, const MethodRecord* method)
{
    DelegateObject* d = static_cast<DelegateObject*>(ObjectNew(delegateClass ? delegateClass : Corlib().m_MulticastDelegate));
    d->m_Target = target;
    d->m_Method = method;
    return d;
}

DelegateObject* DelegateCombine(DelegateObject* a, DelegateObject* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    std::vector<DelegateObject*> list;
    Flatten(a, list);
    Flatten(b, list);
    // The result takes a's class, whatever b's is.
    return FromList(a->m_Class, list);
}

DelegateObject* DelegateRemove(DelegateObject* source, DelegateObject* value)
{
    if (!source || !value)
        return source;
    std::vector<DelegateObject*> list, remove;
    Flatten(source, list);
    Flatten(value, remove);
    // Besides being a quick exit, this keeps the unsigned subtraction below from wrapping.
    if (remove.size() > list.size())
        return source;
    // The last occurrence of value's list as a run, as the class library's Delegate.Remove does.
    for (size_t start = list.size() - remove.size() + 1; start-- > 0;)
    {
        // For [A, B, A, B] minus [A, B], start begins at 4 - 2 = 2 and matches at once, so the
        // first pair is what remains.
        bool match = true;
        for (size_t i = 0; i < remove.size() && match; ++i)
            match = SameSingle(list[start + i], remove[i]);
        if (match)
        {
            list.erase(list.begin() + static_cast<ptrdiff_t>(start),
                       list.begin() + static_cast<ptrdiff_t>(start + remove.size()));
            return FromList(source->m_Class, list);
        }
    }
    return source;
}

int DelegateInvocationCount(const DelegateObject* d)
{
    if (!d)
        return 0;
    return d->m_InvocationList ? d->m_InvocationList->m_Length : 1;
}

DelegateObject* DelegateInvocationAt(DelegateObject* d, int index)
{
    // d must not be null here. A single delegate answers null for an index other than 0, while a
    // list passes the index straight on.
    if (!d->m_InvocationList)
        return index == 0 ? d : nullptr;
    return static_cast<DelegateObject*>(*d->m_InvocationList->ReferenceAt(index));
}

bool DelegateEquals(const DelegateObject* a, const DelegateObject* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    int n = DelegateInvocationCount(a);
    // This also separates a single delegate (count 1) from a list (2 or more).
    if (n != DelegateInvocationCount(b))
        return false;
    for (int i = 0; i < n; ++i)
        if (!SameSingle(DelegateInvocationAt(const_cast<DelegateObject*>(a), i),
                        DelegateInvocationAt(const_cast<DelegateObject*>(b), i)))
            return false;
    return true;
}

ObjectHeader* DelegateInvoke(DelegateObject* d, void** args, ExceptionObject** exception)
{
    // Cleared first, so a null delegate, which calls nothing, still reports no exception.
    if (exception)
        *exception = nullptr;
    ObjectHeader* result = nullptr;
    // The count can be taken once: an entry that combines or removes handlers gets another
    // delegate and leaves this list alone.
    int n = DelegateInvocationCount(d);
    for (int i = 0; i < n; ++i)
    {
        DelegateObject* entry = DelegateInvocationAt(d, i);
        // All entries share one args array, so what one writes through it is seen by the next.
        result = Invoke(entry->m_Method, entry->m_Target, args, exception);
        if (exception && *exception)
            return nullptr;
    }
    return result;
}
} // namespace Managed
