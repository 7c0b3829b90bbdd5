#pragma once
// OrvexEngine.PlayerPrefs: the scripts' store of small persistent values, integers and strings
// under string keys ("@" in a key is stored as "_"). A store that refuses raises
// PlayerPrefsException "Could not store preference value".

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct PlayerPrefsException : Managed::ExceptionObject
{
    static PlayerPrefsException* New(const char* error);
    static void RegisterManagedClass();
};

struct PlayerPrefs : Managed::ObjectHeader
{
    static void SetInt(Managed::StringObject* key, int32_t value);
    static void SetString(Managed::StringObject* key, Managed::StringObject* value);
    // The stored integer, or defaultValue when the key is missing or holds no integer.
    static int32_t GetInt(Managed::StringObject* key, int32_t defaultValue);
    static int32_t GetInt(Managed::StringObject* key);
    static Managed::StringObject* GetString(Managed::StringObject* key, Managed::StringObject* defaultValue);
    static Managed::StringObject* GetString(Managed::StringObject* key);
    static bool HasKey(Managed::StringObject* key);
    static void DeleteKey(Managed::StringObject* key);
    static void RegisterManagedClass();

private:
    static bool TrySetInt(Managed::StringObject* key, int32_t value);
    static bool TrySetSetString(Managed::StringObject* key, Managed::StringObject* value);
};
} // namespace OrvexEngine
