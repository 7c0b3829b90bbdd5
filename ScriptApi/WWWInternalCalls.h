#pragma once
// The natives of OrvexEngine.WWW: a script's web request. The managed object keeps the engine's
// request (one reference) in its pointer field "m_Ptr" from InitWWW until DestroyWWW; every other
// native raises System.NullReferenceException "WWW class has already been disposed." without one.
// Main thread. Register adds their names to the internal-call table; the natives are declared for
// the tests.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

class WWW;

void RegisterWWWInternalCalls();

// The request held by a managed web request; null when it has none (or for null).
WWW* GetScriptWWW(ScriptingObjectPtr self);

// postData null: no body (length -1). headers: alternating names and values; a trailing unpaired
// element is ignored and a later duplicate name replaces the earlier value.
void WWW_InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr postData,
                 ScriptingArrayPtr headers);
// Drops the request (cancelling an unfinished download first when cancel is set); nothing without one.
void WWW_DestroyWWW(ScriptingObjectPtr self, bool cancel);
bool WWW_get_isDone(ScriptingObjectPtr self);
// Null when the request has no error.
ScriptingStringPtr WWW_get_error(ScriptingObjectPtr self);
// The platform request's status line and header lines; empty for a request of any other kind.
ScriptingStringPtr WWW_get_responseHeadersString(ScriptingObjectPtr self);
// A copy of the downloaded bytes once the request ended or failed, empty while it runs; a cached
// bundle request logs and gives null; a refused cross-domain policy raises
// System.Security.SecurityException.
ScriptingArrayPtr WWW_get_bytes(ScriptingObjectPtr self);
// A new texture of the downloaded image (LoadImage: the placeholder while downloading or for bytes
// that are no image), not readable with markNonReadable; a cached bundle request logs and gives
// null. A refused cross-domain policy leaves the texture unreadable and forbids reading the screen.
ScriptingObjectPtr WWW_GetTexture(ScriptingObjectPtr self, bool markNonReadable);
// The wrapper of the downloaded asset bundle, or null.
ScriptingObjectPtr WWW_get_assetBundle(ScriptingObjectPtr self);
