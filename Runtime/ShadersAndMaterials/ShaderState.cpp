#include "Runtime/ShadersAndMaterials/ShaderState.h"

#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"

bool PassStencilStateEnabled = true;

namespace ShaderLab
{
void AddPassPropertyDependency(PassPropertyDependencies& deps, int32_t id, int32_t bytes)
{
    if (id == -1 || uint32_t(id) >= 0x40000000u)
        return;
    if (deps.Insert(id))
        deps.valueBytes += bytes;
}

void AddPassPropertyDependency(PassPropertyDependencies& deps, const FloatVal& value)
{
    AddPassPropertyDependency(deps, value.ref, 4);
}

void AddPassPropertyDependency(PassPropertyDependencies& deps, const VectorVal& value)
{
    if (value.ref != -1)
    {
        AddPassPropertyDependency(deps, value.ref, 16);
        return;
    }
    for (const FloatVal& component : value.val)
        AddPassPropertyDependency(deps, component);
}

StencilOpState::StencilOpState() { comp.val = 8.0f; }

bool StencilOpState::IsDefault() const
{
    return comp.ref == -1 && comp.val == 8.0f && pass.ref == -1 && pass.val == 0.0f && fail.ref == -1 &&
           fail.val == 0.0f && zFail.ref == -1 && zFail.val == 0.0f;
}

ShaderState::ShaderState()
{
    for (VectorVal* v : {&m_Color, &m_Diffuse, &m_Ambient, &m_Specular, &m_Emission})
        v->val[3].val = 1.0f;
    m_FogEnd.val = 1.0f;
    m_FogDensity.val = 1.0f;
}

ShaderState::~ShaderState()
{
    for (Program*& program : m_Programs)
    {
        if (program)
            program->Release();
        program = nullptr;
    }
}

void ConvertShaderState(ShaderState&, const ParserShaderState&, PassPropertyDependencies&) {}

void CreateStateVariant(ShaderState&, int32_t, const PropertySheet*, const GlobalShaderState&) {}

const ShaderStateVariant* FindStateVariant(const ShaderState& state, int32_t key)
{
    for (const ShaderStateVariant& variant : state.m_Variants)
        if (variant.key == key)
            return &variant;
    return state.m_Variants.empty() ? nullptr : &state.m_Variants.front();
}

void CollectPropertyDependencies(ShaderState&, const PropertySheet*, std::vector<int32_t>&) {}

int32_t ComputePropertyStateKey(const std::vector<int32_t>&, const PropertySheet*, const GlobalShaderState&)
{
    return 0;
}
} // namespace ShaderLab
