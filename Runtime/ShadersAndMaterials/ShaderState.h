#pragma once
// The render state of a run-time pass: blending, alpha test, depth, culling, depth bias, stencil,
// the fixed-function lighting, material, colour and fog settings, and its GPU programs. Any number
// may name a material property, so the device state objects are made per set of property values
// (a variant, found by a key that hashes those values) rather than once.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ShaderStateValues.h"

#include <cstdint>
#include <vector>

class Shader;
struct GlobalShaderState;

// Cleared by the render loops while they own the stencil buffer: passes then hand the device only
// their stencil reference, not their stencil state. Set at start.
extern bool PassStencilStateEnabled;

namespace ShaderLab
{
class Program;
class PropertySheet;
struct ParserShaderState;

// The property ids a pass reads, sorted, with the bytes their values take: 4 a float, 16 a whole
// vector (4 a component), 12 a texture; GPU program layouts add theirs (16, 68, 12, 4).
using PassPropertyDependencies = GpuProgramUsedProperties;
// Enters an ordinary id (not -1, below the built-in ids) once; the total grows by bytes when new.
void AddPassPropertyDependency(PassPropertyDependencies& deps, int32_t id, int32_t bytes);
// A value that names a property: 4 bytes. A vector: 16 for a whole-vector property, else 4 for
// each component that names one.
void AddPassPropertyDependency(PassPropertyDependencies& deps, const FloatVal& value);
void AddPassPropertyDependency(PassPropertyDependencies& deps, const VectorVal& value);

constexpr int kShaderStateProgramSlots = 6; // 1 vertex, 2 fragment, 3-5 further stages

// {comparison, pass, fail, depth fail}
struct StencilOpState
{
    FloatVal comp, pass, fail, zFail;
    StencilOpState();
    // Comparison literal 8 (always) with the three operations literal 0 (keep).
    bool IsDefault() const;
};

// The device state objects of one set of property values.
struct ShaderStateVariant
{
    int32_t key = 0;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
};

class ShaderState
{
public:
    // Empty: every value (0, literal), colours (0, 0, 0, 1), fog end and density 1, stencil
    // comparisons always.
    ShaderState();
    // Releases the programs.
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    std::vector<ShaderStateVariant> m_Variants;
    FloatVal m_AlphaRef;
    FloatVal m_Shininess;
    VectorVal m_Color;
    VectorVal m_Diffuse, m_Ambient, m_Specular, m_Emission;
    FloatVal m_StencilRef;
    bool m_Lighting = false;
    bool m_SpecularHighlights = false;
    FloatVal m_FogStart, m_FogEnd, m_FogDensity;
    VectorVal m_FogColor;
    int32_t m_FogMode = -1; // -1: the scene's fog mode
    int32_t m_ColorMaterial = 0;
    Program* m_Programs[kShaderStateProgramSlots] = {};
    std::vector<ShaderKeywordSet> m_UnusableKeywordSets;
    bool m_InvalidProgram = false;
    std::vector<int32_t> m_PropertyDeps;
    bool m_HasPropertyState = false;
    FloatVal m_SrcBlend, m_DstBlend, m_SrcBlendAlpha, m_DstBlendAlpha, m_BlendOp, m_BlendOpAlpha, m_ColorMask,
        m_AlphaFunc, m_AlphaToMask;
    FloatVal m_ZWrite, m_ZTest;
    FloatVal m_Cull, m_DepthBias, m_SlopeDepthBias;
    FloatVal m_StencilReadMask, m_StencilWriteMask;
    StencilOpState m_StencilOps, m_StencilOpsFront, m_StencilOpsBack;
    int32_t m_PassType = 0;
};

// The parsed state of a pass into the run-time state; the fixed-function values it reads go into
// deps. A ShadowCaster pass (lightMode "SHADOWCASTER", any case) with the literal offset (1, 1)
// gets no depth bias. Ends by making the key-0 variant with the global state's own sheet.
void ConvertShaderState(ShaderState& state, const ParserShaderState& parsed, PassPropertyDependencies& deps);

// Makes and keeps the device state objects for the key from the values the sheet (then the
// context's global sheet) gives, unless the key has them already.
void CreateStateVariant(ShaderState& state, int32_t key, const PropertySheet* sheet, const GlobalShaderState& context);
// The variant of the key; the first one when none has it; null when there are none.
const ShaderStateVariant* FindStateVariant(const ShaderState& state, int32_t key);

// The ordinary ids the device state reads into the state's propertyDeps; hasPropertyState when
// the shader's default sheet has no float of one of them. Each id is appended to shaderDeps
// unless there.
void CollectPropertyDependencies(ShaderState& state, const PropertySheet* defaultSheet,
                                 std::vector<int32_t>& shaderDeps);

// Before a draw: selects and sets the programs for the context's keywords, the fixed-function
// fog, lighting, material and colour when there is no vertex program, then the blend, depth,
// raster and stencil objects of the key's variant (a state reading properties the shader does not
// define makes its own key from the current values). Answers the selected vertex program's
// bindings, or null without one (the pass's own bindings apply). The shader is the one drawn.
const VertexChannelBindings* ApplyShaderState(ShaderState& state, int32_t key, const PropertySheet* sheet,
                                              const GlobalShaderState& context, Shader* shader);

// Where a pass with fog mode -1 takes the scene's fog mode from (the render settings install it);
// null, and at start: no fog.
void SetSceneFogModeSource(int32_t (*source)());

// The key of a set of property values: MurmurHash2 (seed 0x9747b28c) over the current float value
// of each id; 0 for no ids.
int32_t ComputePropertyStateKey(const std::vector<int32_t>& ids, const PropertySheet* sheet,
                                const GlobalShaderState& context);
} // namespace ShaderLab
