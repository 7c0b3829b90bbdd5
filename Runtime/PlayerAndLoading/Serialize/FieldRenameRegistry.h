#pragma once
// Old names of serialized fields: (class name, new field name) -> the names the field was stored
// under before. The converting read consults it when a field is not found under its own name.

#include <cstring>
#include <map>
#include <set>
#include <utility>

class FieldRenameRegistry
{
public:
    struct TextLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            int c = std::strcmp(a.first, b.first);
            return c != 0 ? c < 0 : std::strcmp(a.second, b.second) < 0;
        }
    };
    using OldNames = std::set<const char*, TextLess>;

    // copyStrings: keep private copies of added texts (off in the player: classes pass literals).
    explicit FieldRenameRegistry(bool copyStrings = false);
    ~FieldRenameRegistry();
    FieldRenameRegistry(const FieldRenameRegistry&) = delete;
    FieldRenameRegistry& operator=(const FieldRenameRegistry&) = delete;

    // Adds oldName to the set of (className, newName); an old name already held changes nothing.
    void AddRename(const char* className, const char* oldName, const char* newName);
    // The old names of (className, newName), or null.
    const OldNames* FindOldNames(const char* className, const char* newName) const;
    void Clear();

private:
    const char* Keep(const char* text);

    std::map<std::pair<const char*, const char*>, OldNames, KeyLess> m_Renames;
    std::set<const char*, TextLess> m_OwnedStrings;
    bool m_CopyStrings;
};

// The global registry (created on first use or by the static start-up pair, freed at shut-down).
FieldRenameRegistry& GetFieldRenameRegistry();
// Adds one rename to the global registry.
void RegisterFieldRename(const char* className, const char* oldName, const char* newName);
