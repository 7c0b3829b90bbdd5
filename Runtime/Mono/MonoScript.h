#pragma once
// A script asset (class ID 115): names one managed class by assembly, namespace and class name and
// carries the execution order of its behaviours. The class itself is resolved once into the
// shared MonoScriptCache of that class.
//
// Serialized at class version 4, after NamedObject's "m_Name" (TextAsset's text is not stored):
// "m_ExecutionOrder" (int), "m_PropertiesHash" (Hash128), "m_ClassName", "m_Namespace",
// "m_AssemblyName" (string, aligned after each), "m_IsEditorScript" (bool); meta flag 16 each.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/PlatformServices/Hash128.h"

#include <cstdint>
#include <string>

class MonoScriptCache;

class MonoScript : public TextAsset
{
    ORVEX_OBJECT_CLASS(MonoScript, TextAsset, 115, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kClassVersion = 4;

    MonoScript(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoScript() override;

    // Releases the cache.
    void PrepareForDestroy() override;
    // TextAsset's, then a rebuild of the cache unless the mode has the value 2 (objects read from a
    // file were rebuilt on the loading thread already).
    void AfterLoad(int mode) override;
    void AfterLoadOnLoadingThread() override;
    // Script assets are never collected as unused.
    bool SkipInUnusedAssetScan() const override { return true; }
    const std::string& GetScriptClassName() const override { return m_ClassName; }

    // Sets the text, the names and the flag, zeroes the properties hash and enters the registry.
    void Init(const char* scriptText, const char* className, const char* nameSpace, const char* assemblyName,
              bool isEditorScript);
    // Init with the class's names and its image name with "dll" as extension.
    void InitFromClass(ScriptingClassPtr klass);

    // Resolves the class by assembly, namespace and name, then RebuildFromClass.
    void Rebuild();
    // Drops the old cache and holds one for `klass` (null: the shared missing-class record).
    void RebuildFromClass(ScriptingClassPtr klass);

    // The cache's class, or null.
    ScriptingClassPtr GetScriptClass() const;
    // The cache's type code; -1 without cache.
    int GetScriptType() const;
    // "Namespace.Class", or the class name without namespace.
    std::string GetScriptFullClassName() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(const Hash128& hash) { m_PropertiesHash = hash; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

// Allocates a script asset for `klass` with a run-time instance ID, resets and initialises it from
// the class and awakens it (mode 4); never null.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);

// The registry of loaded script assets, kept by instance ID. The finds return the first loaded
// script that matches and drop, as they walk, every entry whose script is no longer loaded.
void ScriptRegistryAdd(MonoScript* script);
MonoScript* ScriptRegistryFindByClassName(const char* className);
MonoScript* ScriptRegistryFindByClass(ScriptingClassPtr klass);
