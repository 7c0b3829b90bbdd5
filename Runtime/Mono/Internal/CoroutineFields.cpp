/*
 * Copies single fields in and out of managed yield objects: a field's byte offset is looked up by
 * name, then memcpy works at the object's address plus that offset. The readers and the writer all
 * go through OffsetOf, which fills one of three file-level caches and answers -1 for a missing,
 * static or wrongly sized field; its callers turn that into 0, null or false. The caches are
 * shared without a lock, so the calls belong on one thread.
 */
#include "Runtime/Mono/Internal/CoroutineFields.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <cstring>

namespace CoroutineFields
{
namespace
{
// One class per field is all a frame sees; the look-up runs again when another class comes.
struct FieldCache
{
    const char* name;
    int valueSize;
    ScriptingClassPtr klass = nullptr;
    int offset = -1;
};

// The byte offset of the field in instances of the object's class, -1 when it has none of that
// size. Main thread.
int OffsetOf(FieldCache& cache, ScriptingObjectPtr object)
{
    const ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    // Only the last class is remembered, and a failed look-up counts too: klass is stored before
    // the search, so later objects of that class get -1 without another search.
    if (klass != cache.klass)
    {
        cache.klass = klass;
        cache.offset = -1;
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, cache.name);
        // A static field has no place inside an instance, so its offset must not be added to an
        // object's address. The size test keeps the later memcpy of valueSize bytes within the
        // field.
        if (field != nullptr && !(ScriptingFieldGetFlags(field) & Managed::kFieldStatic) &&
            ScriptingClassValueSize(ScriptingClassFromType(ScriptingFieldGetType(field))) == cache.valueSize)
            cache.offset = ScriptingFieldGetOffset(field);
    }
    return cache.offset;
}

char* FieldAddress(ScriptingObjectPtr object, int offset)
{
    return reinterpret_cast<char*>(object) + offset;
}

FieldCache s_Seconds{"m_Seconds", int(sizeof(float))};
FieldCache s_OperationPtr{"m_Ptr", int(sizeof(void*))};
// Same name and size as the operation cache, yet separate: a shared one would search again
// whenever operations and coroutines take turns.
FieldCache s_CoroutinePtr{"m_Ptr", int(sizeof(void*))};

void* ReadPointer(FieldCache& cache, ScriptingObjectPtr object)
{
    const int offset = OffsetOf(cache, object);
    if (offset < 0)
        return nullptr;
    void* value;
    std::memcpy(&value, FieldAddress(object, offset), sizeof(value));
    return value;
}
} // namespace

float ReadWaitForSeconds(ScriptingObjectPtr waitForSeconds)
{
    const int offset = OffsetOf(s_Seconds, waitForSeconds);
    if (offset < 0)
        return 0.0f;
    float seconds;
    std::memcpy(&seconds, FieldAddress(waitForSeconds, offset), sizeof(seconds));
    return seconds;
}

AsyncOperation* ReadAsyncOperation(ScriptingObjectPtr operation)
{
    return static_cast<AsyncOperation*>(ReadPointer(s_OperationPtr, operation));
}

Coroutine* ReadCoroutineRecord(ScriptingObjectPtr coroutine)
{
    return static_cast<Coroutine*>(ReadPointer(s_CoroutinePtr, coroutine));
}

bool WriteCoroutineRecord(ScriptingObjectPtr coroutine, Coroutine* record)
{
    const int offset = OffsetOf(s_CoroutinePtr, coroutine);
    if (offset < 0)
        return false;
    void* value = record;
    std::memcpy(FieldAddress(coroutine, offset), &value, sizeof(value));
    return true;
}
} // namespace CoroutineFields
