#include "Runtime/ShadersAndMaterials/ShaderProgram.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"

namespace ShaderLab
{
SubProgram::SubProgram(const std::string& source, PassPropertyDependencies* deps)
    : m_Source(source), m_ShaderName(GetParsedShaderName()), m_Dependencies(deps)
{
}

SubProgram::~SubProgram() = default;

void SubProgram::EnsureCreated() {}

Program::Program(int variantCount, int stage) : m_Stage(stage)
{
    m_SubPrograms.reserve(size_t(variantCount));
    m_KeywordSets.reserve(size_t(variantCount));
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        delete subProgram;
}

void Program::AddSubProgram(SubProgram* subProgram)
{
    m_Changed = true;
    m_SubPrograms.push_back(subProgram);
    m_KeywordSets.push_back(subProgram->GetKeywords());
}

void Program::AddUnsupportedKeywords(const ShaderKeywordSet& keywords)
{
    for (const ShaderKeywordSet& set : m_UnsupportedKeywordSets)
        if (set == keywords)
            return;
    m_UnsupportedKeywordSets.push_back(keywords);
}

void Program::RemoveVariants(const ShaderKeywordSet*, size_t) { m_VariantCache.clear(); }

void Program::UpdateShadowVariantsFlag() {}

Program* CreateProgram(const ParserProgram& parsed, int stage, int32_t programSetting, PassPropertyDependencies*)
{
    Program* program = ORVEX_NEW(Program, kMemShader, int(parsed.subPrograms.size()), stage);
    program->SetProgramSetting(programSetting);
    return program;
}

SubProgram* CreateSubProgram(const ParserSubProgram& parsed, PassPropertyDependencies* deps)
{
    SubProgram* subProgram = new SubProgram(parsed.source, deps);
    subProgram->SetKeywords(parsed.keywords);
    return subProgram;
}

void AddSubProgramParameters(GpuProgramParameters&, const std::vector<ParserMatrixParam>&,
                             const std::vector<ParserVectorParam>&, int32_t, PassPropertyDependencies*)
{
}

void AttachProgram(ShaderState&, int, Program*) {}

void RemoveUnusableVariants(ShaderState&) {}

bool HasShadowKeywordVariants(const ShaderState& state)
{
    for (const Program* program : state.m_Programs)
        if (program && program->HasShadowVariants())
            return true;
    return false;
}
} // namespace ShaderLab
