/*
 * Turns shader source into a run-time form, hands that form to the drawing code and manages its
 * lifetime. Parse builds the form through the front end, which calls back into DependencyLookup
 * for shaders the source names; those may in turn be parsed on demand. m_Compiled holds a form the
 * shader owns, the shared error form, or null, and both freeing and the support test tell owned
 * from shared by comparing pointers. Dropping a form also means dropping the shadow caster pass
 * that was found inside it. Shaders queued by instance ID wait for ProcessPendingShaders, and
 * Shutdown frees the shared form.
 */
#include "Runtime/ShadersAndMaterials/Shader.h"

#include "Runtime/ShadersAndMaterials/Material.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/ImmediatePassRecord.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/ShaderConstruction.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderLookup.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <algorithm>
#include <strings.h>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Shader)

namespace
{
// The object model cannot see this class: this module provides the class table's line 48.
const bool s_ShaderProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(Shader));
    return true;
}();

// Bit 1 of the device's reload after a lost device: every shader, then (once they exist) every
// material's state hashes, which ReloadAllShaders marks at its end.
const bool s_ShaderReloadInstalled = [] {
    SetDeviceShaderReloadHook(&Shader::ReloadAllShaders);
    return true;
}();

// Plain cached pointers that keep nothing alive; the destructor resets them when the shader they
// point to goes.
Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;
// Borrowed from the error shader by GetErrorShader and null until then. It outlives that shader
// object, because DestroyOwnCompiledShader refuses to free it; Shutdown does that.
ShaderLab::CompiledShader* s_SharedErrorCompiled = nullptr;
// Both queues hold instance IDs, not pointers, so a shader destroyed between queueing and
// processing is not reached through a stale address.
std::vector<int32_t> s_RecheckList;
std::vector<int32_t> s_FallbackList;

// The front end calls back for every shader a source names; the answer is the named shader's
// run-time form, null when it did not build.
class DependencyLookup : public ShaderLab::ShaderLookup
{
public:
    // The dependency list is held by reference, so shaders found during a parse are added straight
    // to the list of the shader being built.
    DependencyLookup(std::vector<PPtr<Shader>>& dependencies, bool baked) : m_Dependencies(dependencies), m_Baked(baked) {}
    bool FindShader(const std::string& name, ShaderLab::CompiledShader** compiled) override
    {
        Shader* shader = Shader::FindDependencyShader(name, m_Dependencies, m_Baked);
        // False means no such shader. A shader that exists but runs on the error form answers true
        // with a null form, so its error passes are not borrowed by the source that names it.
        if (shader == nullptr)
            return false;
        *compiled = shader->IsSupported() ? shader->GetCompiledShader() : nullptr;
        return true;
    }

private:
    std::vector<PPtr<Shader>>& m_Dependencies;
    bool m_Baked;
};

// A null shader is queued as ID 0. Capacity grows 0, 1, 2, 4, 8 and so on.
void AppendPending(std::vector<int32_t>& list, Shader* shader)
{
    // Doubling from one, as the pass code may queue many shaders in a bad frame.
    if (list.size() == list.capacity())
        list.reserve(std::max<size_t>(1, list.capacity() * 2));
    list.push_back(shader ? shader->GetInstanceID() : 0);
}

int CurrentRendererType()
{
    return GfxDeviceExists() ? GetGfxDevice().GetRenderer() : 0;
}
} // namespace

// A new shader starts on the shared error form, which is null while the error shader itself has
// not loaded. The shadow pass search is skipped off the main thread, since it runs the form's load
// step and interns a tag name.
Shader::Shader(MemLabelIdentifier label, ObjectCreationMode mode) : TextAsset(label, mode)
{
    if (s_SharedErrorCompiled == nullptr)
        Shader::CreateStaticTables();
    m_Compiled = s_SharedErrorCompiled;
    if (mode != kCreateObjectFromNonMainThread)
        FindShadowCasterPass();
}

Shader::~Shader()
{
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
}

// An owned form is freed, while the shared one is merely let go. Clearing the shadow caster
// matters because it points to a pass inside the form.
void Shader::PrepareForDestroy()
{
    Super::PrepareForDestroy();
    DestroyOwnCompiledShader();
    m_Compiled = nullptr;
    ClearShadowCaster();
}

void Shader::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    Parse(GetScript().data(), GetScript().size());
    FindShadowCasterPass();
}

void Shader::AfterLoadOnLoadingThread()
{
    Super::AfterLoadOnLoadingThread();
    // A shader that already has its own form keeps it. One on the shared form ends with a null
    // form and the not-parsed flag, so EnsureParsed can build it if another shader asks before its
    // own load step runs.
    if (m_Compiled != nullptr && m_Compiled == s_SharedErrorCompiled)
    {
        m_Compiled = nullptr;
        ClearShadowCaster();
        m_NotParsed = true;
    }
}

bool Shader::SetScriptText(const char* text, int flag)
{
    TextAsset::SetScriptText(text, flag);
    // The kept pass belongs to the form that Parse is about to destroy, so it is dropped first and
    // searched for again afterwards.
    ClearShadowCaster();
    Parse(GetScript().data(), GetScript().size());
    FindShadowCasterPass();
    return IsSupported();
}

bool Shader::SetScriptText(const char* text)
{
    return SetScriptText(text, 0);
}

void Shader::DestroyOwnCompiledShader()
{
    if (m_Compiled == nullptr || m_Compiled == s_SharedErrorCompiled)
        return;
    // The immediate pass record is cleared while the form still exists, so it cannot go on
    // referring to a pass of a destroyed form.
    ClearImmediatePassRecordFor(GetInstanceID());
    ShaderLab::DestroyCompiledShader(m_Compiled);
    m_Compiled = nullptr;
}

void Shader::ClearShadowCaster()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::Parse(const char* text, size_t length)
{
    // Cleared before the front end runs, which ends cycles: if A names B and B names A, building A
    // parses B, whose lookup of A finds the flag already false and gets a null form instead of
    // parsing A again.
    m_NotParsed = false;
    // The old form goes before the new one is built, so a failed build cannot fall back to the
    // previous result.
    DestroyOwnCompiledShader();

    DependencyLookup lookup(m_Dependencies, m_ShaderIsBaked);
    std::unique_ptr<ShaderLab::ParserShader> parsed;
    ShaderErrors errors; // what went wrong is the builder's to report; here the error form takes over
    ShaderLab::CompiledShader* compiled =
        ShaderLab::ParseAndCreateShader(text, length, &lookup, parsed, errors, CurrentRendererType());
    parsed.reset();

    ClearShadowCaster();
    // The front end keeps this name in one global place. It is still this shader's name after
    // nested parses because FindDependencyShader restores it.
    m_ParsedName = ShaderLab::GetParsedShaderName();
    if (compiled == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
        // This is null when the error shader has not loaded yet, so code that uses the form has to
        // allow for null even after a parse.
        compiled = s_SharedErrorCompiled;
    }
    // Callers run FindShadowCasterPass next; Parse itself leaves the shadow caster empty.
    m_Compiled = compiled;
}

// Costs one flag test when the form is current, so lookups can call it freely. Source read by
// Transfer sets the flag even if an older form is still held.
void Shader::EnsureParsed()
{
    if (!m_NotParsed)
        return;
    Parse(GetScript().data(), GetScript().size());
    FindShadowCasterPass();
}

void Shader::FindShadowCasterPass()
{
    ClearShadowCaster();
    if (m_Compiled == nullptr)
        return;
    // The form's load step runs before its passes are examined, and it runs again on each search.
    m_Compiled->PostLoad();
    // Looked up each time: the tag table starts over after a shader-language shutdown.
    const int32_t lightModeTag = ShaderLab::InternTagName("LIGHTMODE");
    for (int s = 0; s < m_Compiled->GetSubShaderCount(); ++s)
    {
        const ShaderLab::SubShader& subShader = m_Compiled->GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            ShaderLab::Pass* pass = subShader.GetPass(p);
            const int32_t value = pass->GetTag(lightModeTag);
            // A negative value means the pass has no such tag, and GetTagName must not be asked
            // for it.
            if (value < 0)
                continue;
            // The comparison ignores case, so a value such as ShadowCaster matches too.
            if (strcasecmp(ShaderLab::GetTagName(value), "SHADOWCASTER") == 0)
            {
                m_ShadowCasterPass = pass;
                // The index counts within the pass's own subshader; which subshader that was is
                // not kept.
                m_ShadowCasterPassIndex = p;
                return;
            }
        }
    }
}

// This is a plain pointer comparison. A null form counts as supported once the shared form exists,
// so code about to use m_Compiled tests for null separately.
bool Shader::IsSupported() const
{
    return m_Compiled != s_SharedErrorCompiled;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_Compiled ? m_Compiled->GetActiveSubShaderIndex() : 0;
}

int Shader::GetSubShaderCount() const
{
    return m_Compiled ? m_Compiled->GetSubShaderCount() : 0;
}

int Shader::GetPassCount(int subShaderIndex) const
{
    // Covers out-of-range indices as well as a missing form: with two subshaders, index 2 or -1
    // gives 0 passes.
    if (m_Compiled == nullptr || subShaderIndex < 0 || subShaderIndex >= m_Compiled->GetSubShaderCount())
        return 0;
    return m_Compiled->GetSubShader(subShaderIndex).GetPassCount();
}

int Shader::GetRenderQueue() const
{
    return m_Compiled ? m_Compiled->GetRenderQueue() : 2000;
}

ShaderLab::Pass* Shader::GetShadowCasterPassIndex(int subShaderIndex, int& passIndex) const
{
    passIndex = 0;
    if (m_Compiled == nullptr)
        return nullptr;
    const ShaderLab::SubShader& subShader = m_Compiled->GetSubShader(subShaderIndex);
    if (!subShader.castsShadows)
        return nullptr;
    // A negative index means the subshader found no caster among its own passes, so the first
    // caster of the whole form stands in. That pass may come from another subshader, so the
    // returned index belongs with the returned pass and not with subShaderIndex.
    if (subShader.shadowCasterPass < 0)
    {
        passIndex = m_ShadowCasterPassIndex;
        return m_ShadowCasterPass;
    }
    passIndex = subShader.shadowCasterPass;
    return subShader.GetPass(passIndex);
}

int Shader::FindSubShaderWithTagValue(int32_t tagID, int32_t valueID) const
{
    if (m_Compiled == nullptr)
        return -1;
    for (int s = 0; s < m_Compiled->GetSubShaderCount(); ++s)
    {
        const ShaderLab::SubShader::TagMap& tags = m_Compiled->GetSubShader(s).tags;
        auto found = tags.find(tagID);
        if (found != tags.end() && found->second == valueID)
            return s;
    }
    return -1;
}

bool Shader::IsBatchingDisabled(float lodFade) const
{
    if (m_Compiled == nullptr)
        return false;
    // In mode 2 a lodFade of 0.5 or -0.5 disables batching and exactly 0 leaves it on. Without a
    // form batching stays enabled.
    switch (m_Compiled->GetBatchingMode())
    {
    case 1:
        return true;
    case 2:
        return lodFade != 0.0f;
    default:
        return false;
    }
}

ShaderLab::PropertySheet* Shader::CreatePropertySheetFromDefaults() const
{
    return m_Compiled ? m_Compiled->CreateDefaultSheetCopy() : nullptr;
}

const VertexChannelBindings* Shader::ApplyPass(int subShaderIndex, int passIndex, int32_t stateHash,
                                               const ShaderLab::PropertySheet* sheet, GlobalShaderState& globals)
{
    if (m_Compiled == nullptr)
        return nullptr;
    // Both indices must be valid for the current form, because the form itself is all that is
    // checked here. The shader and pass index go along so the pass knows on whose behalf it is
    // applied.
    ShaderLab::Pass* pass = m_Compiled->GetSubShader(subShaderIndex).GetPass(passIndex);
    return pass->ApplyPass(stateHash, sheet, globals, this, passIndex);
}

Shader* Shader::GetDependency(const std::string& name)
{
    if (m_Compiled == nullptr)
        return nullptr;
    // The source maps a dependency key to a shader name, and that name is then searched like any
    // other. When not baked, this query can therefore add to m_Dependencies.
    const std::string* shaderName = m_Compiled->FindDependency(name);
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    return FindDependencyShader(*shaderName, m_Dependencies, m_ShaderIsBaked);
}

Shader* Shader::FindDependencyShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    // Parsing a dependency overwrites the front end's name of the shader being built.
    const std::string savedName = ShaderLab::GetParsedShaderName();
    Shader* result = nullptr;
    if (baked)
    {
        const char* renamed = ScriptMapper::LookupRenamedShader(name.c_str());
        // The list may grow while a dependency parses; index it afresh each time.
        for (size_t i = 0; i < dependencies.size() && result == nullptr; ++i)
        {
            Shader* shader = DereferenceAs<Shader>(dependencies[i].GetInstanceID());
            if (shader == nullptr)
                continue;
            // The name comes from parsing the source, so each candidate is built before it is
            // compared. The search stops at the first match, leaving later entries unparsed.
            shader->EnsureParsed();
            if (shader->GetParsedName() == name || (renamed != nullptr && shader->GetParsedName() == renamed))
                result = shader;
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
    {
        result = mapper->FindShader(name);
        // The reference is recorded once however often the name is looked up. Transfer writes this
        // list, and it is what the baked branch searches later.
        if (result != nullptr)
        {
            result->EnsureParsed();
            const PPtr<Shader> reference(result->GetInstanceID());
            if (std::find(dependencies.begin(), dependencies.end(), reference) == dependencies.end())
                dependencies.push_back(reference);
        }
    }
    ShaderLab::SetParsedShaderName(savedName);
    return result;
}

Shader* Shader::GetErrorShader()
{
    // A failed search is not remembered, so a later call tries again.
    if (s_ErrorShader != nullptr)
        return s_ErrorShader;
    Object* found = GetBuiltinResourceManager().GetResource(kClassID, "Internal-ErrorShader.shader");
    if (found == nullptr || !found->IsDerivedFromClassID(kClassID))
        return nullptr;
    s_ErrorShader = static_cast<Shader*>(found);
    // From here on this shader's own form is the shared one. IsSupported therefore answers false
    // for the error shader too, and DestroyOwnCompiledShader leaves the form alone.
    s_SharedErrorCompiled = s_ErrorShader->m_Compiled;
    return s_ErrorShader;
}

Shader* Shader::GetClearShader()
{
    if (s_ClearShader != nullptr)
        return s_ClearShader;
    Object* found = GetBuiltinResourceManager().GetResource(kClassID, "Internal-Clear.shader");
    if (found == nullptr || !found->IsDerivedFromClassID(kClassID))
        return nullptr;
    s_ClearShader = static_cast<Shader*>(found);
    return s_ClearShader;
}

ShaderLab::CompiledShader* Shader::GetSharedErrorCompiledShader()
{
    return s_SharedErrorCompiled;
}

void Shader::QueueForRecheck(Shader* shader)
{
    AppendPending(s_RecheckList, shader);
}

void Shader::QueueForFallback(Shader* shader)
{
    AppendPending(s_FallbackList, shader);
}

void Shader::ClearPendingShaders()
{
    s_RecheckList.clear();
    s_FallbackList.clear();
}

void Shader::ProcessPendingShaders()
{
    if (s_RecheckList.empty() && s_FallbackList.empty())
        return;
    // The recheck list goes first because a shader that loses its last subshader here joins the
    // fallback list and is handled in the same call.
    for (int32_t id : s_RecheckList)
    {
        Shader* shader = DereferenceAs<Shader>(id);
        if (shader == nullptr || shader->m_Compiled == nullptr || !shader->IsSupported())
            continue;
        shader->m_Compiled->RemoveUnsupportedSubShaders();
        if (shader->m_Compiled->GetSubShaderCount() == 0)
            AppendPending(s_FallbackList, shader);
    }
    s_RecheckList.clear();
    for (int32_t id : s_FallbackList)
    {
        Shader* shader = DereferenceAs<Shader>(id);
        // A shader queued twice is harmless: after the first round it is on the error form, or has
        // none, and is skipped.
        if (shader == nullptr || shader->m_Compiled == nullptr || !shader->IsSupported())
            continue;
        shader->DestroyOwnCompiledShader();
        shader->m_Compiled = s_SharedErrorCompiled;
        // No new search follows, so GetShadowCasterPass gives null for a shader that fell back
        // this way.
        shader->ClearShadowCaster();
    }
    s_FallbackList.clear();
}

void Shader::ReloadAllShaders()
{
    std::vector<Object*> found;
    FindObjectsOfType(kClassID, &found, true);
    // IDs are collected up front because parsing may load or change objects while the loops run;
    // sorting them makes the rebuild order repeatable.
    std::vector<int32_t> ids;
    ids.reserve(found.size());
    for (Object* object : found)
        ids.push_back(object->GetInstanceID());
    std::sort(ids.begin(), ids.end());

    // All owned forms are unloaded before any is rebuilt. Otherwise a shader could borrow passes
    // from a form made for the old device; with the flag set, a named shader is rebuilt on demand
    // first.
    for (int32_t id : ids)
    {
        Shader* shader = DereferenceAs<Shader>(id);
        if (shader == nullptr || shader->m_Compiled == nullptr || !shader->IsSupported())
            continue;
        shader->DestroyOwnCompiledShader();
        shader->ClearShadowCaster();
        shader->m_NotParsed = true;
    }
    for (int32_t id : ids)
    {
        Shader* shader = DereferenceAs<Shader>(id);
        // The error shader keeps its form, since other shaders point to it. Shaders on the error
        // form are parsed here as well and so get another chance on the new device.
        if (shader == nullptr || shader == s_ErrorShader)
            continue;
        shader->Parse(shader->GetScript().data(), shader->GetScript().size());
        shader->FindShadowCasterPass();
    }
    // The material step: every loaded material recomputes its state hashes before its next pass.
    Material::MarkAllHashesDirty();
}

void Shader::CreateStaticTables()
{
    // The names, keywords and global state the parser and the passes use.
    GetGlobalShaderState();
}

void Shader::Shutdown()
{
    if (s_ErrorShader != nullptr)
    {
        // The error shader's own form is the shared one; it is freed here and nowhere else.
        s_ErrorShader->m_Compiled = nullptr;
        s_ErrorShader->ClearShadowCaster();
        s_ErrorShader = nullptr;
    }
    ShaderLab::DestroyCompiledShader(s_SharedErrorCompiled);
    s_SharedErrorCompiled = nullptr;
    s_ClearShader = nullptr;
    s_RecheckList.clear();
    s_FallbackList.clear();
    // The shader language's own tables: interned tags and the parsed name, then the default
    // environments, the keyword registry and the interned property names (with the global sheet
    // and keyword bits, whose ids would outlive them).
    ShaderLab::CleanupTagNames();
    ShaderLab::SetParsedShaderName(std::string());
    CleanupShaderPropertyStatics();
}

int Shader::GetGlobalMaximumLOD()
{
    return ShaderLab::GetGlobalMaximumShaderLOD();
}

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A source just read is not built yet, whatever form the shader holds: a shader of the same
    // file that wakes first and names this one must build it on demand to find it by name.
    if (transfer.IsReading())
        m_NotParsed = true;
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (std::is_same_v<TransferFunction, StreamWriteTransfer>)
    {
        // A local is written in place of the member, so saving does not switch the live shader to
        // the baked search.
        bool baked = true; // what is written is always resolved ahead of time
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}

ORVEX_IMPLEMENT_TRANSFER(Shader)
