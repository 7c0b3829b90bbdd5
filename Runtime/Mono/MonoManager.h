#pragma once
// MonoManager (class 116, global manager 5): the script manager of the player. Its data names the
// script assets and the assemblies of the build ("OrvexEngine.dll" first). When it has been read,
// AfterLoad opens the assemblies, fills the common table, rebuilds the class tables and installs
// the log hook that adds managed stack traces. Loaded and rebuilt on the main thread; afterwards
// its tables are only read.

#include "Runtime/Mono/ScriptingManager.h"

#include <string>
#include <vector>

// The engine assembly's file and namespace, where the engine looks up its own script classes.
constexpr const char* kEngineAssembly = "OrvexEngine.dll";
constexpr const char* kEngineNamespace = "OrvexEngine";

class MonoManager : public ScriptingManager
{
    ORVEX_OBJECT_CLASS(MonoManager, GlobalGameManager, 116, false)
    ORVEX_DECLARE_TRANSFER
public:
    // Stores itself as global manager 5.
    MonoManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoManager() override;

    // Removes the hooks it installed before the object is freed.
    void PrepareForDestroy() override;
    // The load sequence: images, common table, class tables, log hook.
    void AfterLoad(int mode) override;
    void RebuildClassIDToScriptingClass() override;

    // The class of that namespace and name: the class library first, then every image in order
    // (null images skipped). The assembly text only names the class in messages.
    ScriptingClassPtr FindClass(const char* assembly, const char* nameSpace, const char* name) const;
    // The class `name` of namespace OrvexEngine in the first image (null without one); logs
    // "Mono Class %s couldn't be found! ..." when missing and not optional.
    ScriptingClassPtr GetEngineClass(const char* name, bool optional = false) const;
    ScriptingImagePtr GetAssemblyImage(int index) const;
    // -1 when the image is not in the list.
    int GetAssemblyIndex(ScriptingImagePtr image) const;
    int GetAssemblyCount() const { return int(m_AssemblyNames.size()); }
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    // Sets the names (builds and tests); the images follow at the next AfterLoad.
    void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }

    // Step 2 of the load sequence (the images must be open).
    void LoadCommonClasses();

private:
    void OpenAssemblies();
    void InstallHooks();
    void RemoveHooks();

    std::vector<std::string> m_AssemblyNames;
    std::vector<ScriptingImagePtr> m_AssemblyImages;
    bool m_InstalledHooks = false;
};

// Global manager 5, null while it does not exist (two names of one operation).
MonoManager* GetMonoManagerPtr();
MonoManager* GetMonoManager();
// The manager's common classes, null while the manager does not exist.
const CommonScriptingClasses* FindCommonScriptingClasses();

// FindScriptingClass, logging "Unable to find type [%s]%s.%s" when the class is missing.
ScriptingClassPtr FindScriptingClassChecked(const char* assembly, const char* nameSpace, const char* name);
// The class through FindScriptingClass, then its method of that name (any parameter count);
// false (entry cleared) when either is missing.
bool FindScriptingMethod(ScriptingMethodEntry& out, const char* assembly, const char* nameSpace,
                         const char* className, const char* methodName);
// The same, logging "Unable to find method %s in [%s]%s.%s" when the method is missing.
bool FindScriptingMethodChecked(ScriptingMethodEntry& out, const char* assembly, const char* nameSpace,
                                const char* className, const char* methodName);
// MonoManager::GetEngineClass on the manager; null without manager.
ScriptingClassPtr GetEngineScriptingClass(const char* name, bool optional = false);

// The class tables of the manager; null / -1 without manager (or out of range).
ScriptingClassPtr ClassIDToScriptingClass(int classID);
int ScriptingClassToClassID(ScriptingClassPtr klass);
