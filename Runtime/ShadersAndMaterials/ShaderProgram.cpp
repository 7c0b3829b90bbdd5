/*
 * Builds run-time programs from parsed variants and later picks, for each stage of a pass, the
 * variant that fits the keywords in force. CreateProgram fills a program, AttachProgram puts it
 * into the state, and SelectSubPrograms has the variants scored, compiling a winner on first use.
 * Keyword sets that prove unusable are recorded on the program and gathered on the state, from
 * where RemoveUnusableVariants applies them to all stages. If selection gives up, the error
 * shader's programs stand in. m_KeywordSets runs parallel to m_SubPrograms, so both must change
 * together.
 */
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"

#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace ShaderLab
{
namespace
{
int CurrentRenderer()
{
    return GfxDeviceExists() ? GetGfxDevice().GetRenderer() : int(kGfxRendererNone);
}

// Sub-programs go back through the device, which frees them once the render thread is done.
void DestroySubProgramThroughDevice(SubProgram* subProgram)
{
    if (GfxDeviceExists())
        GetGfxDevice().DestroySubProgram(subProgram);
    else
        ORVEX_DELETE(subProgram, kMemShader);
}

bool ContainsSet(const ShaderKeywordSet* sets, size_t count, const ShaderKeywordSet& set)
{
    for (size_t i = 0; i < count; ++i)
        if (sets[i] == set)
            return true;
    return false;
}
} // namespace

SubProgram::SubProgram(const std::string& source, PassPropertyDependencies* deps)
    : m_Source(source), m_ShaderName(GetParsedShaderName()), m_Dependencies(deps)
{
}

SubProgram::~SubProgram()
{
    if (!m_GpuProgram)
        return;
    if (GfxDeviceExists())
        GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
    else
        delete m_GpuProgram;
    m_GpuProgram = nullptr;
}

// Compiles the variant on first need; later calls return at once. If creation yields no program,
// source and name are kept and the next call tries again. After a success both are freed, since
// nothing here needs them any more.
void SubProgram::EnsureCreated()
{
    if (m_GpuProgram)
        return;
    // The device fills a layout of its own (a GLSL program reads its uniforms after linking);
    // the parsed layout stays when it fills none.
    GpuProgramParameters deviceParams;
    deviceParams.SetShaderName(m_ShaderName);
    deviceParams.SetUsedProperties(m_Dependencies);
    if (GfxDeviceExists())
        m_GpuProgram = GetGfxDevice().CreateGpuProgram(m_Source, deviceParams);
    else
        m_GpuProgram = CreateGpuProgramForRenderer(m_Source, deviceParams, kGfxRendererNone);
    // A filled device layout replaces the parsed one as a whole, without merging. Channel bindings
    // are judged separately, by their input mask.
    if (deviceParams.GetState() != GpuProgramParameters::kEmpty)
        m_Params = deviceParams;
    if (deviceParams.GetChannelBindings().inputMask != 0)
        m_Channels = deviceParams.GetChannelBindings();
    if (m_GpuProgram)
    {
        m_Source.clear();
        m_Source.shrink_to_fit();
        m_ShaderName.clear();
        m_ShaderName.shrink_to_fit();
    }
}

Program::Program(int variantCount, int stage) : m_Stage(stage)
{
    m_SubPrograms.reserve(size_t(std::max(variantCount, 0)));
    m_KeywordSets.reserve(size_t(std::max(variantCount, 0)));
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        DestroySubProgramThroughDevice(subProgram);
}

// Takes over the sub-program, which is either stored or destroyed here. One without a GPU program
// yet is kept, because its support stays unknown until GetMatchingSubProgram compiles it.
void Program::AddSubProgram(SubProgram* subProgram)
{
    m_Changed = true;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    if (!gpuProgram || gpuProgram->IsSupported() || CurrentRenderer() == kGfxRendererNone)
    {
        m_SubPrograms.push_back(subProgram);
        m_KeywordSets.push_back(subProgram->GetKeywords());
        return;
    }
    AddUnsupportedKeywords(subProgram->GetKeywords());
    DestroySubProgramThroughDevice(subProgram);
}

void Program::AddUnsupportedKeywords(const ShaderKeywordSet& keywords)
{
    if (!ContainsSet(m_UnsupportedKeywordSets.data(), m_UnsupportedKeywordSets.size(), keywords))
        m_UnsupportedKeywordSets.push_back(keywords);
}

void Program::RemoveVariants(const ShaderKeywordSet* sets, size_t count)
{
    // The cache holds raw pointers to variants that may be destroyed below; a later hit would
    // return a dangling one.
    m_VariantCache.clear();
    size_t i = 0;
    while (i < m_SubPrograms.size())
    {
        if (!ContainsSet(sets, count, m_KeywordSets[i]))
        {
            ++i;
            continue;
        }
        DestroySubProgramThroughDevice(m_SubPrograms[i]);
        // The last variant takes the freed place: order does not matter to the selection.
        const size_t last = m_SubPrograms.size() - 1;
        // i stays put so that the variant moved into the gap is tested next: removing B from A, B,
        // C puts C at place 1 and leaves two.
        m_SubPrograms[i] = m_SubPrograms[last];
        m_KeywordSets[i] = m_KeywordSets[last];
        m_SubPrograms.resize_uninitialized(last);
        m_KeywordSets.resize_uninitialized(last);
    }
}

void Program::UpdateShadowVariantsFlag()
{
    m_HasShadowVariants = false;
    for (const ShaderKeywordSet& set : m_KeywordSets)
        if (set.words[0] & kShadowKeywordBits)
            m_HasShadowVariants = true;
}

Program* CreateProgram(const ParserProgram& parsed, int stage, int32_t programSetting, PassPropertyDependencies* deps)
{
    Program* program = ORVEX_NEW(Program, kMemShader, int(parsed.subPrograms.size()), stage);
    program->SetProgramSetting(programSetting);
    const int renderer = CurrentRenderer();
    for (size_t i = 0; i < parsed.subPrograms.size(); ++i)
    {
        const ParserSubProgram& variant = *parsed.subPrograms[i];
        if (renderer != kGfxRendererNone && !gGraphicsCaps.hasNativeShadowMap &&
            variant.keywords.IsEnabled(kShadowsNativeKeyword))
            continue;
        if (ShouldSkipGpuProgram(variant.source.c_str(), renderer))
            continue;
        SubProgram* subProgram = CreateSubProgram(variant, deps);
        // Only the first parsed variant costs a compile now; the rest wait for their first use.
        if (i == 0)
            subProgram->EnsureCreated();
        // If the first parsed variant was skipped above, nothing is compiled here, and whether the
        // others are supported shows only at selection.
        program->AddSubProgram(subProgram);
    }
    return program;
}

SubProgram* CreateSubProgram(const ParserSubProgram& parsed, PassPropertyDependencies* deps)
{
    SubProgram* subProgram = ORVEX_NEW(SubProgram, kMemShader, parsed.source, deps);
    subProgram->SetKeywords(parsed.keywords);

    VertexChannelBindings& channels = subProgram->GetChannels();
    for (int target = 0; target < ChannelBindings::kTargetCount; ++target)
        channels.slots[target] = uint8_t(parsed.channelBindings.source[target] & 0xFF);
    channels.inputMask = parsed.channelBindings.targetMask;
    channels.channelMask = parsed.channelBindings.sourceMask;
    // A variant without recorded inputs still gets the vertex channel at input 0.
    if (channels.inputMask == 0)
        channels.Bind(kShaderChannelVertex, 0);

    GpuProgramParameters& params = subProgram->GetParams();
    AddSubProgramParameters(params, parsed.matrixParams, parsed.vectorParams, -1, deps);

    for (size_t i = 0; i < parsed.constantBuffers.size(); ++i)
    {
        const ParserConstantBuffer& buffer = parsed.constantBuffers[i];
        const int32_t nameID = FastPropertyName(buffer.name.c_str()).index;
        // Sizes round up to a multiple of 16: 20 becomes 32, 32 stays 32, and a negative size
        // counts as 0.
        const int32_t size = (std::max(buffer.size, 0) + 15) & ~15;
        // -1 remains when no binding names this buffer; if several do, the last one wins.
        int32_t bindPoint = -1;
        for (const ParserConstantBufferBinding& binding : parsed.constantBufferBindings)
            if (binding.name == buffer.name)
                bindPoint = binding.bindPoint;
        params.AddConstantBuffer(nameID, size, bindPoint);
        if (GfxDeviceExists())
            GetGfxDevice().GetOrCreateConstantBuffer(nameID, size);
        // The buffer's position ties these parameters to it, so it must match the order of the
        // AddConstantBuffer calls; the parameters outside buffers passed -1 above.
        AddSubProgramParameters(params, buffer.matrixParams, buffer.vectorParams, int32_t(i), deps);
    }
    params.Finalize();

    for (const ParserTextureParam& texture : parsed.textureParams)
        params.AddTextureParam(texture.index, texture.samplerIndex, texture.name.c_str(), texture.dimension, deps);
    for (const ParserBufferParam& buffer : parsed.bufferParams)
        params.AddBufferParam(buffer.index, buffer.name.c_str(), deps);
    return subProgram;
}

void AddSubProgramParameters(GpuProgramParameters& params, const std::vector<ParserMatrixParam>& matrices,
                             const std::vector<ParserVectorParam>& vectors, int32_t constantBuffer,
                             PassPropertyDependencies* deps)
{
    for (const ParserVectorParam& vector : vectors)
        params.AddVectorParam(vector.index, vector.type, vector.dimension, vector.name.c_str(), constantBuffer, deps);
    for (const ParserMatrixParam& matrix : matrices)
        params.AddMatrixParam(matrix.index, matrix.type, matrix.name.c_str(), matrix.rowCount, 4, constantBuffer, deps);
}

// Stores the program in its stage slot with a reference of the state's own, releasing the one it
// displaces. An unusable program only marks the state invalid, and the slot keeps what it had.
void AttachProgram(ShaderState& state, int stage, Program* program)
{
    if (!program)
        return;
    if (!program->IsUsable())
    {
        state.m_InvalidProgram = true;
        return;
    }
    // Sets that this stage cannot run are gathered on the state so that RemoveUnusableVariants can
    // drop them from the other stages too.
    for (const ShaderKeywordSet& set : program->GetUnsupportedKeywordSets())
        state.m_UnusableKeywordSets.push_back(set);
    Program*& slot = state.m_Programs[stage];
    if (slot)
        slot->Release();
    slot = program;
    program->AddRef();
    program->UpdateShadowVariantsFlag();
}

// A set that fails in one stage goes from all, since SelectSubPrograms asks every stage for the
// same keywords. Run it after the last AttachProgram, or a program attached later keeps variants
// already ruled out.
void RemoveUnusableVariants(ShaderState& state)
{
    if (state.m_UnusableKeywordSets.empty())
        return;
    for (Program* program : state.m_Programs)
    {
        if (!program)
            continue;
        program->RemoveVariants(state.m_UnusableKeywordSets.data(), state.m_UnusableKeywordSets.size());
        if (!program->IsUsable())
            state.m_InvalidProgram = true;
    }
}

bool HasShadowKeywordVariants(const ShaderState& state)
{
    for (const Program* program : state.m_Programs)
        if (program && program->HasShadowVariants())
            return true;
    return false;
}
} // namespace ShaderLab

namespace ShaderLab
{
// Returns the best fit for the wanted keywords, or null when there is no candidate; outKeywords
// then stays equal to the wanted set. Status 2 means that the returned variant cannot run and
// selection must start over; otherwise it is 0.
SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& wanted, ShaderKeywordSet& outKeywords,
                                           int32_t& outStatus)
{
    outStatus = 0;
    outKeywords = wanted;
    if (m_ProgramSetting == -1 && m_SubPrograms.empty())
        return nullptr;
    const auto cached = m_VariantCache.find(wanted);
    if (cached != m_VariantCache.end())
    {
        if (cached->second)
            outKeywords = cached->second->GetKeywords();
        return cached->second;
    }

    ++m_ScoringCount;
    // Only the words that can hold registered keywords take part.
    const GlobalShaderState* global = GetGlobalShaderStatePtr();
    const int words = global ? std::clamp(int(global->keywords.wordCount), 0, kShaderKeywordWords) : kShaderKeywordWords;
    const size_t unsupportedCount = m_UnsupportedKeywordSets.size();
    const ShaderKeywordSet* unsupported = m_UnsupportedKeywordSets.data();
    int best = -1;
    int bestScore = std::numeric_limits<int>::min();
    for (size_t i = 0; i < m_KeywordSets.size(); ++i)
    {
        const ShaderKeywordSet& candidate = m_KeywordSets[i];
        int score = 0;
        for (int w = 0; w < words; ++w)
        {
            const uint32_t has = candidate.words[w];
            // A shared keyword earns 1, one the variant has but was not asked for costs 16, and a
            // wanted one it lacks costs nothing. Wanting POINT and FOG_EXP, a variant with both
            // scores 2, POINT alone 1, the empty set 0, and POINT with SHADOWS_CUBE 1 - 16 = -15.
            // A negative score can still win if nothing better is left.
            score += std::popcount(has & wanted.words[w]) - 16 * std::popcount(has & ~wanted.words[w]);
        }
        // Equal scores keep the earlier variant. Testing the score first limits the search through
        // the unsupported sets to candidates that would take the lead.
        if (score <= bestScore)
            continue;
        if (unsupportedCount != 0 && ContainsSet(unsupported, unsupportedCount, candidate))
            continue;
        bestScore = score;
        best = int(i);
    }

    SubProgram* winner = best >= 0 ? m_SubPrograms[size_t(best)] : nullptr;
    if (winner)
    {
        outKeywords = m_KeywordSets[size_t(best)];
        winner->EnsureCreated();
        const GpuProgram* gpuProgram = winner->GetGpuProgram();
        // With compilation put off until now, a failure may show only here. Recording the
        // variant's own set keeps the next scoring round from choosing it again.
        if ((!gpuProgram || !gpuProgram->IsSupported()) && CurrentRenderer() != kGfxRendererNone)
        {
            AddUnsupportedKeywords(wanted);
            AddUnsupportedKeywords(outKeywords);
            outStatus = 2;
            m_Changed = true;
        }
    }
    // A failed result stays out of the cache, or the retry in SelectSubPrograms would get the same
    // variant back.
    if (outStatus != 2)
        m_VariantCache[wanted] = winner;
    return winner;
}

namespace
{
// Bounds the restarts in SelectSubPrograms: the first nine failures start the stages over, the
// tenth gives up.
constexpr int kMaxSelectionTries = 10;

void AddUnusableSetOnce(std::vector<ShaderKeywordSet>& sets, const ShaderKeywordSet& set)
{
    if (std::find(sets.begin(), sets.end(), set) == sets.end())
        sets.push_back(set);
}

const ErrorShaderFallback* s_FallbackOverride = nullptr;

void QueueFailedShader(Shader* shader, bool retried)
{
    if (!shader)
        return;
    if (retried)
        Shader::QueueForRecheck(shader);
    else
        Shader::QueueForFallback(shader);
}

// The first variant of each program of the error shader's current first pass; the shader that
// failed is queued for a re-check (after retries) or for its fallback.
void SelectErrorShaderPrograms(Shader* shader, bool retried, SubProgram* out[kShaderStateProgramSlots])
{
    for (int stage = 0; stage < kShaderStateProgramSlots; ++stage)
        out[stage] = nullptr;
    const CompiledShader* error = nullptr;
    if (s_FallbackOverride)
        error = s_FallbackOverride->compiled;
    else if (Shader* errorShader = Shader::GetErrorShader())
        error = errorShader->GetCompiledShader();
    if (error && error->GetSubShaderCount() > 0 && error->GetActiveSubShader().GetPassCount() > 0)
    {
        const Pass& pass = *error->GetActiveSubShader().GetPass(0);
        for (int stage = 0; stage < kShaderStateProgramSlots; ++stage)
        {
            Program* program = pass.GetState().m_Programs[stage];
            if (!program || program->GetVariantCount() == 0)
                continue;
            SubProgram* first = program->GetSubProgram(0);
            first->EnsureCreated();
            out[stage] = first;
        }
    }
    // An override without a callback queues nothing; the normal queues serve only when no override
    // is set.
    if (s_FallbackOverride && s_FallbackOverride->queueShader)
        s_FallbackOverride->queueShader(shader, retried);
    else if (!s_FallbackOverride)
        QueueFailedShader(shader, retried);
}
} // namespace

void SetErrorShaderFallback(const ErrorShaderFallback* fallback)
{
    // Only the pointer is kept, so the object must stay alive until another call replaces it; null
    // brings back the real error shader.
    s_FallbackOverride = fallback;
}

// Fills one output per stage, null where the state has no program. A variant that fails restarts
// the whole loop, because the stages are chosen together for one keyword set.
void SelectSubPrograms(ShaderState& state, Shader* shader, const GlobalShaderState& context,
                       SubProgram* out[kShaderStateProgramSlots])
{
    const ShaderKeywordSet& requested = context.keywords.keywords;
    ShaderKeywordSet found;
    bool failed = false;
    bool retried = false;
    int tries = 0;
    for (int stage = 0; stage < kShaderStateProgramSlots; ++stage)
    {
        Program* program = state.m_Programs[stage];
        if (!program)
        {
            out[stage] = nullptr;
            continue;
        }
        int32_t status = 0;
        out[stage] = program->GetMatchingSubProgram(requested, found, status);
        if (status != 2)
            continue;
        // This variant cannot run: no stage may pick the requested or the found set again.
        for (Program* other : state.m_Programs)
        {
            if (!other)
                continue;
            other->AddUnsupportedKeywords(requested);
            other->AddUnsupportedKeywords(found);
        }
        for (int i = 0; i < kShaderStateProgramSlots; ++i)
            out[i] = nullptr;
        retried = true;
        ++tries;
        // The loop's increment turns -1 into stage 0.
        if (tries < kMaxSelectionTries)
            stage = -1;
        else
            failed = true;
    }

    if (retried)
    {
        // What the programs recorded moves up to the state, without duplicates, and those variants
        // are then removed from every stage. A program left unusable by this sends the call to the
        // error shader.
        for (const Program* program : state.m_Programs)
            if (program)
                for (const ShaderKeywordSet& set : program->GetUnsupportedKeywordSets())
                    AddUnusableSetOnce(state.m_UnusableKeywordSets, set);
        RemoveUnusableVariants(state);
        if (state.m_InvalidProgram)
            failed = true;
    }

    if (!failed)
    {
        if (out[kShaderVertex])
            return;
        // A GLSL fragment program cannot run without its vertex half; fixed function can.
        const SubProgram* fragment = out[kShaderFragment];
        if (!fragment || !fragment->GetGpuProgram() || fragment->GetGpuProgram()->GetKind() != kGpuProgramKindGLSL)
            return;
    }
    // Two ways lead here: a failed selection, which implies a retry and so a re-check, or a lone
    // GLSL fragment program, which without a retry queues the fallback instead.
    SelectErrorShaderPrograms(shader, retried, out);
}
} // namespace ShaderLab
