#pragma once
// RuntimeInitializeOnLoadManager: the global manager that lists the static script methods the
// player runs once, after its first scene has loaded: the engine's own list first, then the game's,
// each in its stored order. Finding a class and invoking a method belong to the scripting bridge,
// which installs them as hooks; without them nothing runs. Main thread only.

#include "Runtime/ObjectModel/GameManager.h"

#include <cstdint>
#include <string>
#include <vector>

// What the run asks of the scripting bridge.
struct RuntimeInitializeOnLoadHooks
{
    // The class of that namespace ("" for the global one) and name, searched in the class library,
    // then the loaded script assemblies in load order; null when there is none. The assembly name
    // is given but takes no part in the search.
    void* (*findClass)(const char* assemblyName, const char* namespaceName, const char* className);
    // Invokes the named static method of the class without an object or arguments; a thrown
    // exception is logged by the invocation and not passed on.
    void (*invokeStatic)(void* scriptingClass, const char* methodName);
};

// Installs the hooks (copied); null removes them.
void SetRuntimeInitializeOnLoadHooks(const RuntimeInitializeOnLoadHooks* hooks);

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager, 300, false)
public:
    struct ClassInfo
    {
        int32_t m_AssemblyNameIndex = 0;
        int32_t m_NamespaceIndex = 0;
        std::string m_ClassName;
        int32_t m_NumOfMethods = 0;
        int32_t m_MethodIndex = 0;
        bool m_IsOrvexClass = false;

        static const char* GetTypeString() { return "ClassInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ClassMethodInfo
    {
        int32_t m_ClassIndex = 0;
        std::string m_MethodName;
        int32_t m_OrderNumber = 0;

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    RuntimeInitializeOnLoadManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;
    ORVEX_DECLARE_TRANSFER

    // Runs the engine's initialisers, then the game's. A null manager runs nothing; an index that
    // leads outside the tables is skipped with an error; a class the bridge cannot find is skipped
    // silently.
    static void ExecuteInitializeOnLoad(RuntimeInitializeOnLoadManager* manager);

    std::vector<std::string> m_AssemblyNames;
    std::vector<std::string> m_NamespaceNames;
    std::vector<ClassInfo> m_ClassInfos;
    std::vector<ClassMethodInfo> m_ClassMethodInfos;
    std::vector<int32_t> m_OrvexMethodExecutionOrders;
    std::vector<int32_t> m_MethodExecutionOrders;

private:
    void RunList(const std::vector<int32_t>& methodIndices);
};

// Global manager 17, or null when the player data holds none.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
