#pragma once
// BuiltinResourceManager: the process-wide table of the engine's own assets (default shaders, the
// default font, primitive meshes, GUI skin textures) that live in the built-in resource file.
// Engine code asks for one by class and name; the persistent manager loads it from the file on
// first use. Each asset gets its instance ID when the table is built, without opening the file.
// Filled once at start-up, read-only afterwards (lookups take no lock).

#include <cstdint>
#include <string>
#include <vector>

class Object;

struct BuiltinResource
{
    const char* name;
    int32_t classID;
    int64_t pathID; // the object's key in the built-in resource file
    int32_t instanceID;
};

class BuiltinResourceManager
{
public:
    static constexpr const char* kResourcePath = "Library/orvex default resources";

    // Adds the engine's table (classes by name through the class registry, instance IDs from the
    // persistent manager) sorted by (name, class ID), and marks it built.
    void RegisterResources();
    // One entry; the table must be sorted again before lookups (RegisterResources does).
    void RegisterResource(const char* name, const char* className, int64_t pathID);
    // The asset, loaded on first use; null with "The resource <name> could not be loaded from the
    // resource file!" when it is not in the table, cannot be loaded or has another class. Before the
    // table is built only a few early names are looked up; the rest give null silently.
    Object* GetResource(int classID, const char* name);
    // The instance ID of the entry with exactly that name and class ID, or 0; nothing is loaded.
    int32_t GetResourceInstanceID(int classID, const char* name) const;

    bool IsTableBuilt() const { return m_TableBuilt; }
    const std::vector<BuiltinResource>& GetResources() const { return m_Resources; }
    const std::string& GetResourcePath() const { return m_ResourcePath; }
    // Empties the table (the static clean-up, and tests).
    void Clear();

private:
    void SortResources();

    std::vector<BuiltinResource> m_Resources;
    std::string m_ResourcePath = kResourcePath;
    bool m_TableBuilt = false;
};

// The process's table: created by a static initialiser, destroyed by the matching clean-up.
BuiltinResourceManager& GetBuiltinResourceManager();
// RegisterResources on the process's table. Once during engine start, after the persistent manager
// exists and before the first GetResource.
void InitializeBuiltinResources();
