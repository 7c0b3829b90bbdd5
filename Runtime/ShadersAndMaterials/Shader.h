#pragma once
// Shader (class ID 48): a text asset holding one shader's source and its run-time form. A source
// that does not build, or that nothing on this device can run, takes the built-in error shader's
// shared run-time form, so drawing with any shader never fails. Main thread only.

#include "Runtime/Mono/TextAsset.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <string>
#include <vector>

struct ShaderKeywordState;
struct GlobalShaderState;
struct VertexChannelBindings;

namespace ShaderLab
{
class CompiledShader;
class Pass;
class PropertySheet;
} // namespace ShaderLab

class Shader : public TextAsset
{
    ORVEX_OBJECT_CLASS(Shader, TextAsset, 48, false)
    ORVEX_DECLARE_TRANSFER
public:
    Shader(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Shader() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    // A shader still on the shared error form lets go of it; the main thread's load parses it.
    void AfterLoadOnLoadingThread() override;

    // Replaces the source and builds it; true when the device can run the result.
    bool SetScriptText(const char* text, int flag) override;
    bool SetScriptText(const char* text) override;
    // The name the source declares (empty before the first parse).
    const std::string& GetScriptClassName() const override { return m_ParsedName; }
    const std::string& GetParsedName() const { return m_ParsedName; }

    // Builds the text (the shader's own form is destroyed first; a failure takes the error form).
    void Parse(const char* text, size_t length);
    // Parses a shader whose form was unloaded or never built, or whose source was read since.
    void EnsureParsed();

    // The run-time form: the shader's own, the shared error form, or null before any error shader.
    ShaderLab::CompiledShader* GetCompiledShader() const { return m_Compiled; }
    // False when the shader uses the error shader's form.
    bool IsSupported() const;
    int GetActiveSubShaderIndex() const;
    int GetSubShaderCount() const;
    int GetPassCount(int subShaderIndex) const;
    int GetRenderQueue() const;
    // The pass that casts this subshader's shadows and its index (0 and null when it casts none).
    ShaderLab::Pass* GetShadowCasterPassIndex(int subShaderIndex, int& passIndex) const;
    ShaderLab::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    // The first subshader whose tag holds exactly that value; -1 when none.
    int FindSubShaderWithTagValue(int32_t tagID, int32_t valueID) const;
    // Batching mode 1 always, mode 2 while the LOD fade is under way.
    bool IsBatchingDisabled(float lodFade) const;
    // A new sheet (the caller's reference) with copies of the defaults; null without a form.
    ShaderLab::PropertySheet* CreatePropertySheetFromDefaults() const;
    // Applies pass p of subshader s; the vertex channels the draw must bind, or null.
    const VertexChannelBindings* ApplyPass(int subShaderIndex, int passIndex, int32_t stateHash,
                                           const ShaderLab::PropertySheet* sheet, GlobalShaderState& globals);

    // The shader a dependency name of the source stands for, or null.
    Shader* GetDependency(const std::string& name);
    // Finds a shader by its declared name: baked, among the list only; otherwise through the
    // script mapper, and the shader found joins the list.
    static Shader* FindDependencyShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked);

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool IsNotParsed() const { return m_NotParsed; }

    // The built-in error and clear shaders; null while the built-in resources lack them (asked
    // again next time).
    static Shader* GetErrorShader();
    static Shader* GetClearShader();
    // The shared run-time form of the error shader (null until it has loaded).
    static ShaderLab::CompiledShader* GetSharedErrorCompiledShader();
    // The pass code's queues for the next frame: check the subshaders again / take the error form.
    static void QueueForRecheck(Shader* shader);
    static void QueueForFallback(Shader* shader);
    static void ProcessPendingShaders();
    // At clean-up, before the shaders go: the queues above are emptied so no later frame reads them.
    static void ClearPendingShaders();
    // After the device was recreated: every shader is unloaded and built again.
    static void ReloadAllShaders();
    // At quit: frees the shared error form and shuts the shader language down.
    static void Shutdown();
    // The shader-language start (the static tables); safe to call again.
    static void CreateStaticTables();
    // The LOD limit of shaders without their own (no limit unless changed).
    static int GetGlobalMaximumLOD();

private:
    // Finds the shadow caster pass after running the form's load step.
    void FindShadowCasterPass();
    // Destroys the shader's own form (never the shared one), clearing the kept immediate pass.
    void DestroyOwnCompiledShader();
    void ClearShadowCaster();

    ShaderLab::CompiledShader* m_Compiled = nullptr;
    ShaderLab::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    std::string m_ParsedName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NotParsed = false;
};
