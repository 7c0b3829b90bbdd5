#include "Runtime/ShadersAndMaterials/ShaderProgram.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"

#include <algorithm>
#include <cstring>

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
    if (channels.inputMask == 0)
        channels.Bind(kShaderChannelVertex, 0);

    GpuProgramParameters& params = subProgram->GetParams();
    AddSubProgramParameters(params, parsed.matrixParams, parsed.vectorParams, -1, deps);

    for (size_t i = 0; i < parsed.constantBuffers.size(); ++i)
    {
        const ParserConstantBuffer& buffer = parsed.constantBuffers[i];
        const int32_t nameID = FastPropertyName(buffer.name.c_str()).index;
        const int32_t size = (std::max(buffer.size, 0) + 15) & ~15;
        int32_t bindPoint = -1;
        for (const ParserConstantBufferBinding& binding : parsed.constantBufferBindings)
            if (binding.name == buffer.name)
                bindPoint = binding.bindPoint;
        params.AddConstantBuffer(nameID, size, bindPoint);
        if (GfxDeviceExists())
            GetGfxDevice().GetOrCreateConstantBuffer(nameID, size);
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

void AttachProgram(ShaderState& state, int stage, Program* program)
{
    if (!program)
        return;
    if (!program->IsUsable())
    {
        state.m_InvalidProgram = true;
        return;
    }
    for (const ShaderKeywordSet& set : program->GetUnsupportedKeywordSets())
        state.m_UnusableKeywordSets.push_back(set);
    Program*& slot = state.m_Programs[stage];
    if (slot)
        slot->Release();
    slot = program;
    program->AddRef();
    program->UpdateShadowVariantsFlag();
}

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
SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& wanted, ShaderKeywordSet& outKeywords,
                                           int32_t& outStatus)
{
    outKeywords = wanted;
    outStatus = 0;
    return nullptr;
}

void SelectSubPrograms(ShaderState&, Shader*, const GlobalShaderState&, SubProgram* out[kShaderStateProgramSlots])
{
    for (int i = 0; i < kShaderStateProgramSlots; ++i)
        out[i] = nullptr;
}
} // namespace ShaderLab
