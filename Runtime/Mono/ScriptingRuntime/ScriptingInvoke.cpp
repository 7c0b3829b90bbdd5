/*
 * Collects the arguments of one managed call and passes them to the runtime's invoke. Each Add
 * fills the slot at m_Count in the pointer and type arrays and advances the count last. Booleans,
 * ints and floats are copied into the list's own words, while the other kinds are stored as bare
 * pointers.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingInvoke.h"

#include "Platform/ManagedRuntime/Invoker.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <cassert>
#include <cstring>

void ScriptingArguments::Clear()
{
    // Zeroing the whole object also resets the count, so a list can be cleared and filled again
    // for another call.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void ScriptingArguments::AddBoolean(bool value)
{
    assert(m_Count < kMaxArgs && "at most 10 arguments");
    m_Values[m_Count] = value ? 1u : 0u;
    // This pointer leads into the list itself. A copied list would still point at the words of the
    // original, so fill and invoke the same object.
    m_Arguments[m_Count] = &m_Values[m_Count];
    m_Types[m_Count++] = kBoolean;
}

void ScriptingArguments::AddInt(int value)
{
    assert(m_Count < kMaxArgs && "at most 10 arguments");
    std::memcpy(&m_Values[m_Count], &value, sizeof(value));
    m_Arguments[m_Count] = &m_Values[m_Count];
    m_Types[m_Count++] = kInt;
}

void ScriptingArguments::AddFloat(float value)
{
    assert(m_Count < kMaxArgs && "at most 10 arguments");
    // Copies the bits without converting: 1.0f is stored as 0x3F800000, not as the integer 1.
    std::memcpy(&m_Values[m_Count], &value, sizeof(value));
    m_Arguments[m_Count] = &m_Values[m_Count];
    m_Types[m_Count++] = kFloat;
}

void ScriptingArguments::AddString(const char* text)
{
    assert(m_Count < kMaxArgs && "at most 10 arguments");
    m_Arguments[m_Count] = ScriptingStringNew(text);
    m_Types[m_Count++] = kString;
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    assert(m_Count < kMaxArgs && "at most 10 arguments");
    m_Arguments[m_Count] = object;
    m_Types[m_Count++] = kObject;
}

// The data is not copied, so it must stay valid until the invoke has returned.
void ScriptingArguments::AddStruct(void* data)
{
    assert(m_Count < kMaxArgs && "at most 10 arguments");
    m_Arguments[m_Count] = data;
    m_Types[m_Count++] = kStruct;
}

void ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    assert(m_Count < kMaxArgs && "at most 10 arguments");
    m_Arguments[m_Count] = array;
    m_Types[m_Count++] = kArray;
}

ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr m, ScriptingObjectPtr target, const ScriptingArguments& args,
                                         ScriptingExceptionPtr* exception)
{
    // Only the pointer array goes to the runtime; the count and the type tags do not. The
    // arguments added must therefore match the method's parameters in number, order and kind.
    return Managed::Invoke(m, target, args.InArgs(), exception);
}

ScriptingObjectPtr ScriptingMethodInvokeArgs(ScriptingMethodPtr m, ScriptingObjectPtr target, const ScriptingArguments& args,
                                             ScriptingExceptionPtr* exception)
{
    return Managed::Invoke(m, target, args.InArgs(), exception);
}

ScriptingObjectPtr ScriptingMethodInvokePointers(ScriptingMethodPtr m, ScriptingObjectPtr target, void** args,
                                                 ScriptingExceptionPtr* exception)
{
    return Managed::Invoke(m, target, args, exception);
}
