#pragma once
// The run-time form of one shader: its subshaders (fallback subshaders appended), the default
// property values, the fallback and dependency names, and the shader-level facts the renderers
// read. Built by ShaderConstruction.h from a parsed shader.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GlobalShaderState;
struct ShaderKeywordSet;

namespace ShaderLab
{
class Pass;
class PropertySheet;
class ShaderLookup;
class SubShader;

// The process-wide maximum shader LOD a shader without its own limit uses; no limit at start.
int32_t GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int32_t lod);

// The rendering paths of a subshader's path mask.
enum RenderPath : int32_t
{
    kRenderPathVertexLit = 0,
    kRenderPathVertexLitLightmaps = 1,
    kRenderPathForward = 2,
    kRenderPathPrepass = 3,
    kRenderPathDeferred = 4,
    kRenderPathCount = 5,
};

// Queue text to number: "Background" 1000, "Geometry" 2000, "AlphaTest" 2450, "Transparent"
// 3000, "Overlay" 4000 (any letter case), each optionally followed by a signed offset
// ("Geometry+1" 2001). False for anything else ("Opaque", "2000").
bool ParseRenderQueue(const std::string& text, int32_t& queue);

class CompiledShader
{
public:
    using Dependencies = std::vector<std::pair<std::string, std::string>>; // {dependency name, shader name}

    CompiledShader();
    CompiledShader(const CompiledShader&) = delete;
    CompiledShader& operator=(const CompiledShader&) = delete;
    // Releases the default sheet and destroys every subshader.
    ~CompiledShader();

    // Appends copies of the fallback shader's subshaders; a missing fallback, or one that did
    // not build, is printed to the console and changes nothing.
    void SetFallback(ShaderLookup* lookup);
    // Prints each dependency that cannot be found, removes the subshaders the device cannot run,
    // then prepares every pass against the default sheet and gathers the property ids its render
    // state reads.
    void ResolveDependencies(ShaderLookup* lookup);
    // From the last subshader to the first: each one the device cannot run is destroyed.
    void RemoveUnsupportedSubShaders();

    // After each parse (and after a support re-check): finishes every subshader, chooses the
    // active subshader and the subshader of each rendering path under the LOD limit, and reads
    // the active subshader's queue, projector and batching tags ("Undefined Queue: '<text>'" is
    // logged for a queue text that does not parse).
    void PostLoad();
    // The subshader's own queue, or the shader's when the subshader has none (-1).
    int32_t GetSubShaderQueue(int index) const;
    // The key of the render-state variant a material's values select: MurmurHash2 of the float
    // values of the state property ids; 0 when no render state reads a property.
    int32_t ComputeStateHash(const PropertySheet* sheet, const GlobalShaderState& state) const;
    // What a shadow caster pass draws with: the pass's serial, the keyword set and the values of
    // the programs the keywords select, hashed.
    int32_t ComputeShadowCasterHash(const Pass& pass, const ShaderKeywordSet& keywords, const PropertySheet* sheet,
                                    const GlobalShaderState& state) const;
    // Every pass of every subshader makes its render-state objects for the hash.
    void PrepareStates(int32_t stateHash, const PropertySheet* sheet, const GlobalShaderState& state);

    // The value id of a tag of the active subshader (activeOnly) or of the first subshader that
    // has it; -1 when absent.
    int32_t GetTag(int32_t nameID, bool activeOnly) const;
    // The shader name of the first dependency whose name equals the text byte for byte; null when none.
    const std::string* FindDependency(const std::string& name) const;
    // A new sheet (one reference, the caller's) with copies of the defaults.
    PropertySheet* CreateDefaultSheetCopy() const;

    // Takes over the subshader.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    int GetSubShaderCount() const { return int(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[size_t(index)]; }
    // Destroys subshader i; the rest close up.
    void RemoveSubShader(int index);

    // Takes over the caller's reference.
    void SetDefaultProperties(PropertySheet* sheet);
    const PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetFallbackName() const { return m_FallbackName; }
    void SetFallbackName(const std::string& name) { m_FallbackName = name; }
    const std::string& GetCustomEditorName() const { return m_CustomEditorName; }
    void SetCustomEditorName(const std::string& name) { m_CustomEditorName = name; }
    Dependencies& GetDependencies() { return m_Dependencies; }
    const Dependencies& GetDependencies() const { return m_Dependencies; }
    const std::vector<int32_t>& GetStatePropertyIDs() const { return m_StatePropertyIDs; }
    int32_t GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[size_t(m_ActiveSubShader)]; }
    // The subshader index serving a rendering path; -1 for none.
    int32_t GetPathSubShader(int path) const { return m_PathSubShader[path]; }
    int32_t GetRenderQueue() const { return m_RenderQueue; }
    int32_t GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int32_t lod) { m_MaximumLOD = lod; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    // 0 batching allowed, 1 disabled, 2 disabled while LOD fading.
    int32_t GetBatchingMode() const { return m_BatchingMode; }
    bool HasLitPass() const { return m_HasLitPass; }

private:
    std::vector<SubShader*> m_SubShaders;
    int32_t m_PathSubShader[kRenderPathCount];
    int32_t m_ActiveSubShader = 0;
    int32_t m_RenderQueue = 2000;
    int32_t m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    int32_t m_BatchingMode = 0;
    bool m_HasLitPass = false;
    std::vector<int32_t> m_StatePropertyIDs;
    PropertySheet* m_DefaultProperties = nullptr;
    std::string m_Name;
    std::string m_FallbackName;
    std::string m_CustomEditorName;
    Dependencies m_Dependencies;
};

} // namespace ShaderLab
