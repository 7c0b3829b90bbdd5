/*
 * Maps a class name and a field's current name to the set of names it had before, comparing texts
 * by content rather than by address. One global instance is created either by the registered
 * start-up callback or by the first access, whichever comes first, and the clean-up callback
 * deletes it. Renames enter through AddRename, which passes each text it stores through Keep.
 */
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

namespace
{
FieldRenameRegistry* s_FieldRenameRegistry = nullptr;

void CreateFieldRenameRegistry()
{
    // The check lets an early GetFieldRenameRegistry call and the start-up callback both run
    // without replacing a filled registry.
    if (!s_FieldRenameRegistry)
        s_FieldRenameRegistry = ORVEX_NEW(FieldRenameRegistry, kMemSerialization, false);
}

void DestroyFieldRenameRegistry()
{
    if (s_FieldRenameRegistry)
        ORVEX_DELETE(s_FieldRenameRegistry, kMemSerialization);
    s_FieldRenameRegistry = nullptr;
}

struct FieldRenameRegistryStartup
{
    FieldRenameRegistryStartup()
    {
        RegisterStaticInitCleanup(&CreateFieldRenameRegistry, &DestroyFieldRenameRegistry, 0);
    }
};
FieldRenameRegistryStartup s_FieldRenameRegistryStartup;
} // namespace

FieldRenameRegistry::FieldRenameRegistry(bool copyStrings) : m_CopyStrings(copyStrings) {}

FieldRenameRegistry::~FieldRenameRegistry()
{
    Clear();
}

// Without copying, the caller's pointer itself is stored, so the text must outlive the registry.
// With copying, equal texts share one owned copy.
const char* FieldRenameRegistry::Keep(const char* text)
{
    if (!m_CopyStrings)
        return text;
    auto found = m_OwnedStrings.find(text);
    if (found != m_OwnedStrings.end())
        return *found;
    size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(ORVEX_MALLOC(kMemSerialization, length));
    std::memcpy(copy, text, length);
    m_OwnedStrings.insert(copy);
    return copy;
}

void FieldRenameRegistry::AddRename(const char* className, const char* oldName, const char* newName)
{
    // The lookup uses the caller's pointers; Keep runs only for what is really inserted. Adding
    // "a" and then "b" for one field gives a single entry holding both.
    auto key = std::make_pair(className, newName);
    auto entry = m_Renames.find(key);
    if (entry == m_Renames.end())
        entry = m_Renames.emplace(std::make_pair(Keep(className), Keep(newName)), OldNames()).first;
    if (entry->second.find(oldName) == entry->second.end())
        entry->second.insert(Keep(oldName));
}

const FieldRenameRegistry::OldNames* FieldRenameRegistry::FindOldNames(const char* className,
                                                                       const char* newName) const
{
    // KeyLess hands both texts to strcmp, which does not accept null.
    if (!className || !newName)
        return nullptr;
    auto entry = m_Renames.find(std::make_pair(className, newName));
    return entry == m_Renames.end() ? nullptr : &entry->second;
}

void FieldRenameRegistry::Clear()
{
    // The map's keys and sets may point at the owned copies, so they go before the copies are
    // freed.
    m_Renames.clear();
    for (const char* text : m_OwnedStrings)
        ORVEX_FREE(kMemSerialization, const_cast<char*>(text));
    m_OwnedStrings.clear();
}

FieldRenameRegistry& GetFieldRenameRegistry()
{
    CreateFieldRenameRegistry();
    return *s_FieldRenameRegistry;
}

void RegisterFieldRename(const char* className, const char* oldName, const char* newName)
{
    GetFieldRenameRegistry().AddRename(className, oldName, newName);
}
