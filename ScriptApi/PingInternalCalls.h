#pragma once
// The three natives of OrvexEngine.Ping over the legacy-networking ping record.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

void RegisterPingInternalCalls();

// Makes the record for the address (null: empty), keeps it in the object and queues it.
void Ping_CUSTOM_Ping(ScriptingObjectPtr self, ScriptingStringPtr address);
// Drops the object's reference once; nothing when already released.
void Ping_DestroyPing(ScriptingObjectPtr self);
// False once released.
bool Ping_get_isDone(ScriptingObjectPtr self);
