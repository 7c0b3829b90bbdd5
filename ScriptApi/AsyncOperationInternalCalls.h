#pragma once
// The natives of OrvexEngine.AsyncOperation (and its subclasses): the engine operation the managed
// object holds one reference to in "m_Ptr". Without one every native raises
// System.NullReferenceException "GetRef". Main thread. Register adds their names to the
// internal-call table; the natives are declared for the tests.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

void RegisterAsyncOperationInternalCalls();

// Gives the object's reference back and empties its pointer field.
void AsyncOperation_InternalDestroy(ScriptingObjectPtr self);
bool AsyncOperation_get_isDone(ScriptingObjectPtr self);
float AsyncOperation_get_progress(ScriptingObjectPtr self);
