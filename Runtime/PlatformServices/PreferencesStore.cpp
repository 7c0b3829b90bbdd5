/*
 * Keeps preferences behind one process-wide store pointer. The helper functions fetch the current
 * store on each call, so one set through SetPreferencesStore serves from the next call on; while
 * none is set, an in-memory store takes its place, whose values end with the process.
 */
#include "Runtime/PlatformServices/PreferencesStore.h"

#include <atomic>

namespace
{
std::atomic<PreferencesStore*> g_Store{nullptr};

PreferencesStore& DefaultStore()
{
    static MemoryPreferencesStore s_Store;
    return s_Store;
}
} // namespace

bool MemoryPreferencesStore::SetInt(const std::string& key, int value)
{
    m_Values[key] = Value{true, value, std::string()};
    return true;
}

bool MemoryPreferencesStore::SetString(const std::string& key, const std::string& value)
{
    m_Values[key] = Value{false, 0, value};
    return true;
}

// An entry has one type at a time: a string stored under the key gives the default here, without
// conversion.
int MemoryPreferencesStore::GetInt(const std::string& key, int defaultValue)
{
    auto it = m_Values.find(key);
    return (it != m_Values.end() && it->second.isInt) ? it->second.number : defaultValue;
}

std::string MemoryPreferencesStore::GetString(const std::string& key, const std::string& defaultValue)
{
    auto it = m_Values.find(key);
    return (it != m_Values.end() && !it->second.isInt) ? it->second.text : defaultValue;
}

bool MemoryPreferencesStore::HasKey(const std::string& key)
{
    return m_Values.count(key) != 0;
}

void MemoryPreferencesStore::DeleteKey(const std::string& key)
{
    m_Values.erase(key);
}

// Keeps the bare pointer without owning it, so the store must outlive its use; null brings the
// in-memory store back. The release pairs with the acquire in GetPreferencesStore: a thread that
// sees the pointer also sees the object's earlier setup.
void SetPreferencesStore(PreferencesStore* store)
{
    g_Store.store(store, std::memory_order_release);
}

PreferencesStore& GetPreferencesStore()
{
    PreferencesStore* store = g_Store.load(std::memory_order_acquire);
    return store ? *store : DefaultStore();
}

std::string GetPrefString(const std::string& key)
{
    return GetPreferencesStore().GetString(key, std::string());
}

void SetPrefString(const std::string& key, const std::string& value)
{
    GetPreferencesStore().SetString(key, value);
}

// Matches the text exactly: "Yes" or "1" gives the default value.
bool GetPrefBool(const std::string& key, bool defaultValue)
{
    std::string text = GetPrefString(key);
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    return defaultValue;
}

void SetPrefBool(const std::string& key, bool value)
{
    SetPrefString(key, value ? "yes" : "no");
}
