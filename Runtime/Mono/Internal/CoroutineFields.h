#pragma once
// The fields of the scripting API's yield objects that the coroutine step reads, found by name
// in the object's class (never by a fixed offset, so the layout may change with the API).

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

class AsyncOperation;
class Coroutine;

namespace CoroutineFields
{
// WaitForSeconds "m_Seconds"; 0 when the class has no such float field.
float ReadWaitForSeconds(ScriptingObjectPtr waitForSeconds);
// AsyncOperation "m_Ptr"; null when missing.
AsyncOperation* ReadAsyncOperation(ScriptingObjectPtr operation);
// Coroutine "m_Ptr"; null when missing.
Coroutine* ReadCoroutineRecord(ScriptingObjectPtr coroutine);
// False when the object's class has no "m_Ptr".
bool WriteCoroutineRecord(ScriptingObjectPtr coroutine, Coroutine* record);
} // namespace CoroutineFields
