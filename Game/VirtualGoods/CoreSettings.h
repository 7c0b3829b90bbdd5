#pragma once
// The store kit's settings: the asset KestroEditorScript (a scriptable object among the resources
// under "KestroEditorScript") whose KestroSettings holds setting names and their texts as two
// serialized string lists, and CoreSettings, which reads the three settings with their defaults.
// The secret is never logged.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"

#include <optional>
#include <string>

namespace KestroKit
{
// The settings dictionary as it is serialized: entry i is keys[i] -> values[i]; a key given twice
// reads as its first entry, an entry without value as "".
struct KestroSettingsDictionary : Managed::ObjectHeader
{
    Managed::List<Managed::StringObject*>* keys = nullptr;
    Managed::List<Managed::StringObject*>* values = nullptr;

    std::optional<std::string> Find(const std::string& key) const;
    static void RegisterManagedClass();
};

struct KestroEditorScript : OrvexEngine::ScriptableObject
{
    KestroSettingsDictionary* KestroSettings = nullptr;

    static inline KestroEditorScript* instance = nullptr;

    // The live asset: the one found before, else the resource "KestroEditorScript" when it is one,
    // else a new empty one (every setting at its default).
    static KestroEditorScript* Instance();

    static void RegisterManagedClass();

private:
    static KestroEditorScript* InstanceManaged() { return Instance(); }
};

struct CoreSettings : Managed::ObjectHeader
{
    static constexpr const char* ONLY_ONCE_DEFAULT = "SET ONLY ONCE";

    static std::string KestroSecret();      // "SET ONLY ONCE" when absent
    static bool DebugMessages();            // false when absent
    static bool DebugOrvexMessages();       // true when absent

    static void RegisterManagedClass();

private:
    static Managed::StringObject* get_KestroSecret();
    static bool get_DebugMessages() { return DebugMessages(); }
    static bool get_DebugOrvexMessages() { return DebugOrvexMessages(); }
};
} // namespace KestroKit
