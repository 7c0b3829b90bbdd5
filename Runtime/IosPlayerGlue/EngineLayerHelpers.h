#pragma once
// Small helpers of the engine's platform layer that the web backend, the Game Center bridge and
// other subsystems share: making a texture object, comparing the system version and script
// strings from C++ strings.

#include "Runtime/Mono/ScriptingRuntime/ScriptingThreadAttachScope.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <string>
#include <vector>

class Texture2D;

// A new Texture2D made through the object factory with `label`: an instance ID, reset, and its
// after-load step run with `afterLoadMode` (most callers pass 4). Null when the class cannot be
// made.
Texture2D* CreateTexture2DObject(int afterLoadMode, MemLabelIdentifier label);

// Whether the device's system version is `version` or newer, the dot-separated parts compared as
// numbers (a missing part counts as 0): "10.3" is not older than "5.0".
bool SystemVersionAtLeast(const char* version);

// ScriptingThreadAttachScope (attaching a platform thread for a call) lives in the scripting runtime.

// Where a script object keeps the native pointer of its engine record: the slot of its IntPtr
// field `fieldName` (null for a null object; a class without the field breaks a contract).
void** ScriptNativePointerSlot(ScriptingObjectPtr self, const char* fieldName);

// A script string of the string's UTF-8 bytes (its whole length).
ScriptingStringPtr ScriptingStringFromStdString(const std::string& text);
// A string[] with one element per string, in order; an empty vector gives an empty array.
ScriptingArrayPtr StringVectorToScriptingArray(const std::vector<std::string>& strings);
