#include "Runtime/Mono/ScriptingManager.h"

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <algorithm>

namespace
{
// Refreshed at every rebuild so that hot paths index the table without reaching the manager.
ScriptingClassPtr const* g_ClassIDToScriptingClass = nullptr;
} // namespace

ScriptingClassPtr const* GetClassIDToScriptingClassTable()
{
    return g_ClassIDToScriptingClass;
}

ScriptingManager::ScriptingManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ScriptingManager::~ScriptingManager()
{
    // The caches belong to their users; only the table pointer must not outlive its storage.
    if (!m_ClassIDToClass.empty() && g_ClassIDToScriptingClass == m_ClassIDToClass.data())
        g_ClassIDToScriptingClass = nullptr;
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    // Only the concrete manager knows how to find classes; the base keeps an empty table.
    m_ClassIDToClass.assign(1, nullptr);
    m_ClassToClassID.clear();
    PublishClassIDTable();
}

void ScriptingManager::PublishClassIDTable()
{
    g_ClassIDToScriptingClass = m_ClassIDToClass.data();
}

int ScriptingManager::ScriptingBackendQuery() const
{
    return 0;
}

ScriptingClassPtr ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    if (classID < 0 || size_t(classID) >= m_ClassIDToClass.size())
        return nullptr;
    return m_ClassIDToClass[size_t(classID)];
}

int ScriptingManager::ScriptingClassToClassID(ScriptingClassPtr klass) const
{
    if (klass == nullptr)
        return -1;
    auto it = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                               [](const ClassIDPair& pair, ScriptingClassPtr c) { return pair.first < c; });
    return (it != m_ClassToClassID.end() && it->first == klass) ? it->second : -1;
}

ScriptingObjectPtr ScriptingManager::CreateScriptingObject(ScriptingClassPtr klass) const
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t hash) const
{
    return GetMonoScriptRegistry().FindScriptCache(hash);
}

MonoScriptCache* ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    return GetMonoScriptRegistry().RegisterScriptCache(cache);
}

void ScriptingManager::ReleaseScriptCache(uint32_t hash)
{
    GetMonoScriptRegistry().ReleaseScriptCache(hash);
}
