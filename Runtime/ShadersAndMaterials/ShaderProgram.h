#pragma once
// The GPU programs of a pass: one Program per stage, holding one SubProgram per keyword variant
// that the device can use. Only the first variant of a program is compiled while the shader is
// built; the others compile the first time a selection picks them.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class GpuProgram;
class Shader;
struct GlobalShaderState;

namespace ShaderLab
{
struct ParserProgram;
struct ParserSubProgram;
struct ParserMatrixParam;
struct ParserVectorParam;

// Keyword bits that mark shadow variants (SHADOWS_DEPTH, SHADOWS_SCREEN, SHADOWS_CUBE) and the
// one that needs native shadow-map comparison.
constexpr uint32_t kShadowKeywordBits = 0x1C0u;
constexpr int kShadowsNativeKeyword = 11;

struct ShaderKeywordSetHash
{
    size_t operator()(const ShaderKeywordSet& set) const
    {
        return size_t(set.words[0]) * 0x9E3779B97F4A7C15ull ^ set.words[1];
    }
};

class SubProgram
{
public:
    // Copies the text and the parser's current shader name; empty parameters, no bindings, no
    // device program. deps is the owning pass's property dependency set (may be null).
    SubProgram(const std::string& source, PassPropertyDependencies* deps);
    // Releases the device program through the device.
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Makes the device program from the text when there is none yet; once it exists the text and
    // the shader name are dropped.
    void EnsureCreated();

    GpuProgramParameters& GetParams() { return m_Params; }
    const GpuProgramParameters& GetParams() const { return m_Params; }
    VertexChannelBindings& GetChannels() { return m_Channels; }
    const VertexChannelBindings& GetChannels() const { return m_Channels; }
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    void SetKeywords(const ShaderKeywordSet& keywords) { m_Keywords = keywords; }
    const std::string& GetSource() const { return m_Source; }
    const std::string& GetShaderName() const { return m_ShaderName; }
    PassPropertyDependencies* GetDependencies() const { return m_Dependencies; }

private:
    GpuProgramParameters m_Params;
    VertexChannelBindings m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
    ShaderKeywordSet m_Keywords;
    std::string m_Source;
    std::string m_ShaderName;
    PassPropertyDependencies* m_Dependencies = nullptr;
};

// Reference counted (one reference at creation), shared with the render thread; made with
// ORVEX_NEW(Program, kMemShader, ...).
class Program : public ThreadSharedObject
{
public:
    Program(int variantCount, int stage);
    // Hands every sub-program to the device for deletion.
    ~Program() override;

    void Release() { ThreadSharedObject::Release(kMemShader); }

    // Takes the sub-program. Kept when it has no device program yet, its device program is
    // usable, or the renderer is 4; otherwise its keywords become unusable and it is destroyed.
    void AddSubProgram(SubProgram* subProgram);
    // Appends unless present.
    void AddUnsupportedKeywords(const ShaderKeywordSet& keywords);
    // Drops every variant whose keywords are in the list (the last variant takes each freed
    // place) and empties the selection cache.
    void RemoveVariants(const ShaderKeywordSet* sets, size_t count);
    void UpdateShadowVariantsFlag();
    // The variant that best fits the wanted keywords (shared bits count 1, bits the variant has
    // and the wanted set lacks -16; the first of equal scores wins), skipping unsupported ones;
    // compiled on first use and remembered per wanted set. outKeywords gets the chosen variant's
    // set (the wanted one when none); outStatus 2 when the chosen variant cannot run (it and
    // the wanted set then become unsupported and nothing is remembered), else 0.
    SubProgram* GetMatchingSubProgram(const ShaderKeywordSet& wanted, ShaderKeywordSet& outKeywords,
                                      int32_t& outStatus);
    // The number of scorings done (selections the cache did not answer); for tests.
    uint32_t GetScoringCount() const { return m_ScoringCount; }
    bool HasChangedVariants() const { return m_Changed && !m_SubPrograms.empty(); }
    // Populated and with at least one variant.
    bool IsUsable() const { return m_Changed && !m_SubPrograms.empty(); }
    void ClearVariantCache() { m_VariantCache.clear(); }

    int GetVariantCount() const { return int(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int i) const { return m_SubPrograms[size_t(i)]; }
    const ShaderKeywordSet& GetKeywordSet(int i) const { return m_KeywordSets[size_t(i)]; }
    const dynamic_array<ShaderKeywordSet>& GetUnsupportedKeywordSets() const { return m_UnsupportedKeywordSets; }
    int32_t GetProgramSetting() const { return m_ProgramSetting; }
    void SetProgramSetting(int32_t setting) { m_ProgramSetting = setting; }
    int GetStage() const { return m_Stage; }
    bool HasShadowVariants() const { return m_HasShadowVariants; }

    // The earlier selection results by requested keyword set (the selection fills it).
    std::unordered_map<ShaderKeywordSet, SubProgram*, ShaderKeywordSetHash> m_VariantCache;

private:
    dynamic_array<SubProgram*> m_SubPrograms{kMemShader};
    dynamic_array<ShaderKeywordSet> m_KeywordSets{kMemShader};
    int32_t m_ProgramSetting = -1;
    int32_t m_Stage = 0;
    dynamic_array<ShaderKeywordSet> m_UnsupportedKeywordSets{kMemShader};
    bool m_Changed = false;
    bool m_HasShadowVariants = false;
    uint32_t m_ScoringCount = 0;
};

// A program of the parsed variants the device can use (skipping those for other renderers and,
// without native shadow maps, SHADOWS_NATIVE ones); the first is compiled at once. One reference;
// never null.
Program* CreateProgram(const ParserProgram& parsed, int stage, int32_t programSetting, PassPropertyDependencies* deps);
SubProgram* CreateSubProgram(const ParserSubProgram& parsed, PassPropertyDependencies* deps);
// Vectors then matrices into the layout; constantBuffer -1 for the free parameters.
void AddSubProgramParameters(GpuProgramParameters& params, const std::vector<ParserMatrixParam>& matrices,
                             const std::vector<ParserVectorParam>& vectors, int32_t constantBuffer,
                             PassPropertyDependencies* deps);

// A usable program takes the stage's slot (a reference of its own) and brings its unusable
// keyword sets; an unusable one marks the state's invalidProgram. Null does nothing.
void AttachProgram(ShaderState& state, int stage, Program* program);
// Removes from every program the variants of the state's unusable keyword sets, so that all
// stages agree; a program left without variants marks invalidProgram.
void RemoveUnusableVariants(ShaderState& state);
// One sub-program per slot for the context's keywords. A variant that cannot run takes its
// keyword sets out of every stage and the selection starts over (at most 10 times); when it
// cannot be satisfied, or a GLSL fragment program comes without a vertex program, the error
// shader's first programs are used and the shader is queued (for a re-check after retries,
// else for its fallback). A fixed-function pass selects six nulls.
void SelectSubPrograms(ShaderState& state, Shader* shader, const GlobalShaderState& context,
                       SubProgram* out[kShaderStateProgramSlots]);
// In place of the built-in error shader and the shader queues (tests, tools without built-in
// resources): the error programs come from compiled and failed shaders go to queueShader (may be
// null). Null restores the built-in ones.
class CompiledShader;
struct ErrorShaderFallback
{
    const CompiledShader* compiled = nullptr;
    void (*queueShader)(Shader* shader, bool forRecheck) = nullptr;
};
void SetErrorShaderFallback(const ErrorShaderFallback* fallback);
// Some program has a shadow variant.
bool HasShadowKeywordVariants(const ShaderState& state);
} // namespace ShaderLab
