/*
 * Answers framework and symbol look-ups from two tables that start empty and are filled by the
 * testing functions; symbols fall back to the running program's own. One mutex guards both tables
 * but not the bundles, which carry their own path and loaded flag.
 */
#include "Platform/QuartzCore/SystemFrameworks.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace QuartzCore
{
class FrameworkBundle
{
public:
    std::string m_Path;
    bool m_Loaded = false;
};

namespace
{
struct LookUpTables
{
    std::mutex mutex;
    std::map<std::string, bool> frameworks; // path -> loadable
    std::map<std::string, void*> symbols;
};

LookUpTables& Tables()
{
    static LookUpTables tables;
    return tables;
}
} // namespace

FrameworkBundle* CreateFrameworkBundle(const char* path)
{
    if (path == nullptr)
        return nullptr;
    LookUpTables& tables = Tables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    // Being listed is enough here: a path added as not loadable still gets a bundle, and only
    // loading it fails.
    if (tables.frameworks.find(path) == tables.frameworks.end())
        return nullptr;
    FrameworkBundle* bundle = new FrameworkBundle;
    bundle->m_Path = path;
    return bundle;
}

void ReleaseFrameworkBundle(FrameworkBundle* bundle)
{
    delete bundle;
}

bool LoadFrameworkBundle(FrameworkBundle* bundle)
{
    if (bundle == nullptr)
        return false;
    LookUpTables& tables = Tables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    // The path is looked up afresh, so a table changed since the bundle was made decides, and a
    // failed load also clears an earlier loaded flag.
    auto found = tables.frameworks.find(bundle->m_Path);
    bundle->m_Loaded = found != tables.frameworks.end() && found->second;
    return bundle->m_Loaded;
}

void UnloadFrameworkBundle(FrameworkBundle* bundle)
{
    if (bundle != nullptr)
        bundle->m_Loaded = false;
}

bool IsFrameworkBundleLoaded(const FrameworkBundle* bundle)
{
    return bundle != nullptr && bundle->m_Loaded;
}

const char* GetFrameworkBundlePath(const FrameworkBundle* bundle)
{
    // The text belongs to the bundle and is gone once that is released.
    return bundle != nullptr ? bundle->m_Path.c_str() : "";
}

// An address set in the table wins over the program's symbol of the same name. The lock covers
// only the table search, not the dynamic linker calls.
void* LookUpProgramSymbol(const char* name)
{
    if (name == nullptr)
        return nullptr;
    {
        LookUpTables& tables = Tables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        auto found = tables.symbols.find(name);
        if (found != tables.symbols.end())
            return found->second;
    }
    // The program's own exported symbols, as the platform's look-up in the main program does.
    static void* program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    return program != nullptr ? dlsym(program, name) : nullptr;
}

void AddSystemFrameworkForTesting(const char* path, bool loadable)
{
    LookUpTables& tables = Tables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    tables.frameworks[path] = loadable;
}

void SetProgramSymbolForTesting(const char* name, void* address)
{
    LookUpTables& tables = Tables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    // Erasing, not storing null, lets the look-up fall through to the program's own symbols again.
    if (address == nullptr)
        tables.symbols.erase(name);
    else
        tables.symbols[name] = address;
}

void ResetSystemFrameworksForTesting()
{
    LookUpTables& tables = Tables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    // Bundles already made keep their loaded flag until they are next loaded or unloaded.
    tables.frameworks.clear();
    tables.symbols.clear();
}
} // namespace QuartzCore
