/*
 * Reads tables of assemblies, namespaces, classes and methods that refer to each other by index,
 * and runs the listed methods through the installed script hooks. Two index lists decide what runs
 * and in which order. Each entry is resolved from method to class to names, with bounds checked at
 * every step, so one bad entry costs only itself.
 */
#include "Runtime/PlayerAndLoading/RuntimeInitializeOnLoadManager.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager)

namespace
{
constexpr int kRuntimeInitializeOnLoadVersion = 1;

// Shared by the whole process and initially empty; the run tests both pointers before it uses
// either.
RuntimeInitializeOnLoadHooks s_ScriptHooks = {nullptr, nullptr};

template <class T> bool InRange(const std::vector<T>& list, int32_t index)
{
    // The sign is tested first, so the conversion to size_t only sees non-negative values.
    return index >= 0 && size_t(index) < list.size();
}
} // namespace

void SetRuntimeInitializeOnLoadHooks(const RuntimeInitializeOnLoadHooks* hooks)
{
    s_ScriptHooks = hooks != nullptr ? *hooks : RuntimeInitializeOnLoadHooks{nullptr, nullptr};
}

// The order of the fields and alignments is the data layout; changing either breaks reading of
// existing data.
template <class TransferFunction> void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Align();
    // A bool takes less than an aligned unit, so the Align after it keeps the next element on its
    // boundary.
    transfer.Transfer(m_IsOrvexClass, "m_IsOrvexClass");
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    // RunList does not consult this number: the sequence comes from the index lists alone.
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    transfer.Align();
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

template <class TransferFunction> void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kRuntimeInitializeOnLoadVersion);
    // As a compile-time branch in a template, this also keeps the table transfers from being
    // instantiated for the remapping type.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return; // no references
    else
    {
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
        transfer.Align();
        transfer.Transfer(m_ClassInfos, "m_ClassInfos");
        transfer.Align();
        transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
        transfer.Align();
        transfer.Transfer(m_OrvexMethodExecutionOrders, "m_OrvexMethodExecutionOrders");
        transfer.Transfer(m_MethodExecutionOrders, "m_MethodExecutionOrders");
        transfer.Align();
    }
}
ORVEX_IMPLEMENT_TRANSFER(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(RuntimeInitializeOnLoadManager* manager)
{
    if (manager == nullptr)
        return;
    // Copies: an initialiser may change the manager while its list runs.
    const std::vector<int32_t> engineList = manager->m_OrvexMethodExecutionOrders;
    manager->RunList(engineList);
    // Copied only after the engine's list has run, so a change those initialisers make to the
    // game's list still takes effect.
    const std::vector<int32_t> gameList = manager->m_MethodExecutionOrders;
    manager->RunList(gameList);
}

// An entry of 2 selects m_ClassMethodInfos[2]; if its class index is 0, m_ClassInfos[0] supplies
// the class name and the indices of the assembly and namespace names. The tables are looked up
// afresh for each entry, because an earlier method may have changed them.
void RuntimeInitializeOnLoadManager::RunList(const std::vector<int32_t>& methodIndices)
{
    for (int32_t index : methodIndices)
    {
        // The tables come from the data: an entry that leads outside them names no method.
        if (!InRange(m_ClassMethodInfos, index))
        {
            ErrorString(FormatString("RuntimeInitializeOnLoad method index %d is out of range.", int(index)).c_str());
            continue;
        }
        // This reference and the one to the class info point into the tables, so they must not be
        // used once the method has been invoked.
        const ClassMethodInfo& method = m_ClassMethodInfos[size_t(index)];
        if (!InRange(m_ClassInfos, method.m_ClassIndex))
        {
            ErrorString(FormatString("RuntimeInitializeOnLoad method '%s' has a class index out of range.",
                                     method.m_MethodName.c_str()).c_str());
            continue;
        }
        const ClassInfo& info = m_ClassInfos[size_t(method.m_ClassIndex)];
        // Both indices are checked before either name is read, since the hook call below uses them
        // directly.
        if (!InRange(m_AssemblyNames, info.m_AssemblyNameIndex) || !InRange(m_NamespaceNames, info.m_NamespaceIndex))
        {
            ErrorString(FormatString("RuntimeInitializeOnLoad class '%s' has a name index out of range.",
                                     info.m_ClassName.c_str()).c_str());
            continue;
        }
        // Tested after the index checks, so damaged tables are reported even when no hooks are
        // installed. Testing per entry also respects hooks removed by an earlier method.
        if (s_ScriptHooks.findClass == nullptr || s_ScriptHooks.invokeStatic == nullptr)
            continue;
        // Copied: the invocation may change the tables.
        const std::string methodName = method.m_MethodName;
        void* scriptingClass =
            s_ScriptHooks.findClass(m_AssemblyNames[size_t(info.m_AssemblyNameIndex)].c_str(),
                              m_NamespaceNames[size_t(info.m_NamespaceIndex)].c_str(), info.m_ClassName.c_str());
        // The class handle is passed on unchecked to invokeStatic, so a failed search has to stop
        // here.
        if (scriptingClass == nullptr)
            continue;
        s_ScriptHooks.invokeStatic(scriptingClass, methodName.c_str());
    }
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    // Null when the slot is empty or holds another class; ExecuteInitializeOnLoad accepts that
    // null.
    return dynamic_cast<RuntimeInitializeOnLoadManager*>(
        ManagerPtrByIndex(kManagerIndexRuntimeInitializeOnLoadManager));
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 300.
const bool s_RuntimeInitializeOnLoadManagerProvided = []
{
    // Registration happens during static initialisation, before any code asks for the constant.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(RuntimeInitializeOnLoadManager));
    return true;
}();
} // namespace
