#include "Runtime/Mono/MonoScript.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/Internal/SerializedHash128.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

#include <cassert>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(MonoScript)

namespace
{
constexpr TransferMetaFlags kScriptFieldFlags = TransferMetaFlags(16);

// Older data named the assembly by an identifier instead of its file name.
void ConvertAssemblyIdentifier(const std::string& identifier, std::string& assemblyName, std::string& nameSpace)
{
    if (identifier == "Orvex Engine Special")
    {
        assemblyName = "OrvexEngine.dll";
        nameSpace = "OrvexEngine";
    }
    else if (identifier == "Orvex Editor Special")
    {
        assemblyName = "OrvexEditor.dll";
        nameSpace = "OrvexEditor";
    }
    else
        assemblyName = "Assembly - " + identifier + ".dll";
}
} // namespace

MonoScript::MonoScript(MemLabelIdentifier label, ObjectCreationMode mode) : TextAsset(label, mode) {}

MonoScript::~MonoScript()
{
    // An object deleted without its destroy preparation must not keep the shared record alive.
    ReleaseCache();
}

void MonoScript::ReleaseCache()
{
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void MonoScript::PrepareForDestroy()
{
    ReleaseCache();
    Super::PrepareForDestroy();
}

void MonoScript::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if ((mode & 2) == 0)
        Rebuild();
}

void MonoScript::AfterLoadOnLoadingThread()
{
    Super::AfterLoadOnLoadingThread();
    Rebuild();
}

void MonoScript::Init(const char* scriptText, const char* className, const char* nameSpace, const char* assemblyName,
                      bool isEditorScript)
{
    SetScriptText(scriptText ? scriptText : "");
    m_ClassName = className ? className : "";
    m_Namespace = nameSpace ? nameSpace : "";
    m_AssemblyName = assemblyName ? assemblyName : "";
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    ScriptRegistryAdd(this);
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        Init("", "", "", "", false);
        return;
    }
    const char* assembly = klass->m_Image ? klass->m_Image->m_AssemblyName : "";
    const std::string assemblyName = AppendPathNameExtension(assembly, "dll");
    Init("", ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass), assemblyName.c_str(), false);
}

void MonoScript::Rebuild()
{
    ScriptingClassPtr klass = nullptr;
    if (!m_ClassName.empty())
        klass = FindScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    RebuildFromClass(klass);
}

void MonoScript::RebuildFromClass(ScriptingClassPtr klass)
{
    ReleaseCache();
    m_ScriptCache = MonoScriptCache::Build(klass, this);
}

ScriptingClassPtr MonoScript::GetScriptClass() const
{
    return m_ScriptCache ? m_ScriptCache->klass : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

std::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

template <class TransferFunction> void MonoScript::TransferFields(TransferFunction& transfer)
{
    SerializedHash128 hash;
    hash.From(m_PropertiesHash);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kScriptFieldFlags);
    transfer.Transfer(hash, "m_PropertiesHash", kScriptFieldFlags);
    m_PropertiesHash = hash.ToHash();
    transfer.Transfer(m_ClassName, "m_ClassName", kScriptFieldFlags);
    transfer.Align();
    transfer.Transfer(m_Namespace, "m_Namespace", kScriptFieldFlags);
    transfer.Align();
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kScriptFieldFlags);
    transfer.Align();
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kScriptFieldFlags);
}

template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    // The script text is TextAsset's but no part of a script asset's data: skip that level.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return; // no references
    else if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Each field only when stored; what is absent keeps its value.
        int32_t order = m_ExecutionOrder;
        transfer.Transfer(order, "m_ExecutionOrder", kScriptFieldFlags);
        if (transfer.DidReadLastField())
            m_ExecutionOrder = order;
        SerializedHash128 hash;
        transfer.Transfer(hash, "m_PropertiesHash", kScriptFieldFlags);
        if (transfer.DidReadLastField())
            m_PropertiesHash = hash.ToHash();
        std::string* const texts[3] = {&m_ClassName, &m_Namespace, &m_AssemblyName};
        const char* const names[3] = {"m_ClassName", "m_Namespace", "m_AssemblyName"};
        for (int i = 0; i < 3; ++i)
        {
            std::string text;
            transfer.Transfer(text, names[i], kScriptFieldFlags);
            if (transfer.DidReadLastField())
                *texts[i] = text;
        }
        bool editor = m_IsEditorScript;
        transfer.Transfer(editor, "m_IsEditorScript", kScriptFieldFlags);
        if (transfer.DidReadLastField())
            m_IsEditorScript = editor;
        if (transfer.IsVersionAtMost(1))
        {
            std::string identifier;
            transfer.Transfer(identifier, "m_AssemblyIdentifier");
            if (transfer.DidReadLastField())
                ConvertAssemblyIdentifier(identifier, m_AssemblyName, m_Namespace);
        }
    }
    else
        TransferFields(transfer);
}

ORVEX_IMPLEMENT_TRANSFER(MonoScript)

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    MonoScript* script = static_cast<MonoScript*>(
        ProduceObject(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    assert(script != nullptr);
    script->Reset();
    script->InitFromClass(klass);
    script->AfterLoad(4);
    return script;
}

void ScriptRegistryAdd(MonoScript* script)
{
    if (script != nullptr)
        GetMonoScriptRegistry().AddScript(script->GetInstanceID());
}

MonoScript* ScriptRegistryFindByClassName(const char* className)
{
    return GetMonoScriptRegistry().FindScriptByClassName(className);
}

MonoScript* ScriptRegistryFindByClass(ScriptingClassPtr klass)
{
    return GetMonoScriptRegistry().FindScriptByClass(klass);
}

namespace
{
// The object model cannot see this class: this target provides the script assets' line of the
// class table wherever it is linked.
const bool s_MonoScriptProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(MonoScript));
    return true;
}();
} // namespace
