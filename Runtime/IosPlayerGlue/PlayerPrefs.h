#pragma once
// The preferences store: small named values (whole numbers and texts) kept across runs in the
// platform's standard user defaults, next to what the native layers keep there under their own
// keys. No cache of its own: every operation goes to the user defaults, which are safe from any
// thread and write by themselves a few seconds after a change; Sync writes at once (pause, quit).
//
// Keys are mapped by PlayerPrefsKey ("@" stored as "_"). A value is read only as the kind it was
// stored as: a text is never parsed as a number nor a number formatted as a text; the default is
// answered instead.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <string>

class PreferencesStore;

namespace PlayerPrefs
{
// Stores a number. False (nothing stored) only for a key that is not valid UTF-8.
bool SetInt(const std::string& key, int value);
// Stores the text up to its first NUL. False (nothing stored, the old value kept) for a key or a
// text that is not valid UTF-8.
bool SetString(const std::string& key, const std::string& value);
// The stored number when its type code is one of "cCiIsSlLqQ" (cut to 32 bits); else the default.
int GetInt(const std::string& key, int defaultValue);
// The stored text when the entry is a string; else a copy of the default.
std::string GetString(const std::string& key, const std::string& defaultValue);
void GetString(std::string& out, const std::string& key, const std::string& defaultValue);
// Whether any value (of any kind) is stored under the key.
bool HasKey(const std::string& key);
// A missing key is no error.
void DeleteKey(const std::string& key);
// Writes pending changes now (a failed write is logged by the user defaults).
void Sync();
} // namespace PlayerPrefs

// The stored key: every "@" (0x40) replaced by "_" (0x5F), nothing else changed.
std::string PlayerPrefsKey(const std::string& key);

// The engine's preference helpers (GetPrefBool, SetPrefString, ...) and every other user of the
// installed PreferencesStore go through PlayerPrefs once this is installed (start-up).
PreferencesStore& GetPlayerPrefsStore();
void InstallPlayerPrefsStore();

// The bodies of the scripting API's six PlayerPrefs internal calls (managed strings in and out;
// a null string is taken as empty).
bool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int value);
bool PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value);
int PlayerPrefs_GetInt(ScriptingStringPtr key, int defaultValue);
ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue);
bool PlayerPrefs_HasKey(ScriptingStringPtr key);
void PlayerPrefs_DeleteKey(ScriptingStringPtr key);
