#pragma once
// KeyValueStorage: the script side's access to the native encrypted key-value storage, a static
// facade over one per-platform instance (a KeyValueStorageIOS, made on first use) whose virtual
// slots _getValue, _setValue and _deleteKeyValue the platform class overrides with the bridge's
// entry points. Keys and values are plain text on this side.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <string>

namespace KestroKit
{
struct KeyValueStorage : Managed::ObjectHeader
{
    static inline KeyValueStorage* _instance = nullptr;

    // "" for a key without value.
    static std::string GetValue(const std::string& key);
    static void SetValue(const std::string& key, const std::string& val);
    static void DeleteKeyValue(const std::string& key);

    static void RegisterManagedClass();

protected:
    // The base of a platform without native side: no value, nothing stored.
    Managed::StringObject* _getValue(Managed::StringObject*) { return nullptr; }
    void _setValue(Managed::StringObject*, Managed::StringObject*) {}
    void _deleteKeyValue(Managed::StringObject*) {}

private:
    static KeyValueStorage* instance();
    static Managed::StringObject* GetValueManaged(Managed::StringObject* key);
    static void SetValueManaged(Managed::StringObject* key, Managed::StringObject* val);
    static void DeleteKeyValueManaged(Managed::StringObject* key);
};

struct KeyValueStorageIOS : KeyValueStorage
{
    Managed::StringObject* _getValue(Managed::StringObject* key);
    void _setValue(Managed::StringObject* key, Managed::StringObject* val);
    void _deleteKeyValue(Managed::StringObject* key);

    static void RegisterManagedClass();
};
} // namespace KestroKit
