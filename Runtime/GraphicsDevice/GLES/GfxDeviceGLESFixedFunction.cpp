// The OpenGL ES device's fixed-function emulation: the state setters, texture combiners, the
// built-in values the generated programs read and the selection of the program of a draw
// without a GPU program.

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Built-in vector slots of the fixed-function values.
enum
{
    // The slots are offsets from kShaderVecFFColor: four environment colours at 1 to 4, four
    // scale/offsets at 5 to 8, then the material from 9 on. The shared table must keep this order.
    kVecTextureEnvColor0 = kShaderVecFFColor + 1,
    kVecTextureST0 = kShaderVecFFColor + 5,
    kVecMaterialEmission = kShaderVecFFColor + 9,
    kVecMaterialAmbient,
    kVecMaterialDiffuse,
    kVecMaterialSpecular,
    kVecMaterialShininess,
    kVecAlphaTestReference,
    kVecFogColor,
    kVecFogParams,
    // First of eight consecutive slots, at offset 17, so the table has to end at offset 25; the
    // second assertion below checks that.
    kVecGLESLightColor0,
};
static_assert(int(kVecAlphaTestReference) == int(kShaderVecAlphaTestReference), "fixed-function slots follow _glesFFColor");
static_assert(int(kVecGLESLightColor0) + 8 == int(kShaderVecCount), "the eight light colours end the vector table");

struct TextureCombinersGLES
{
    int32_t stageCount = 0;
    // Only the pointer is kept, so SetTextureCombiners reads the stages through it each time.
    const FixedFunctionStageBinding* bindings = nullptr; // the pass's stages, which outlive the set

    // Allocation and release go through the same memory label, so a plain new and delete of this
    // type stay matched.
    static void* operator new(size_t size) { return NewWithLabel(size, kMemGfxDevice, true, 16, __FILE__, __LINE__); }
    static void operator delete(void* block) { DeleteWithLabel(block, kMemGfxDevice); }
};

Vector4f ToVector(const float v[4])
{
    return Vector4f(v[0], v[1], v[2], v[3]);
}
} // namespace

void GfxDeviceGLES::SetFFLighting(bool lightingOn, bool separateSpecular, int32_t colorMaterialMode)
{
    m_State.ffLighting = lightingOn ? 1 : 0;
    m_State.ffSeparateSpecular = separateSpecular ? 1 : 0;
    m_State.ffColorMaterial = uint8_t(colorMaterialMode);
}

// Only the diffuse alpha survives from the caller; the other three alphas are forced to 1.
// Shininess is clamped to 0..1 and scaled to 0..128, so 0.5 is stored as 64, 2 as 128 and -1 as 0.
void GfxDeviceGLES::SetMaterial(const GfxMaterialParams& params)
{
    m_FFMaterial = params;
    m_FFMaterial.ambient[3] = 1.0f;
    m_FFMaterial.specular[3] = 1.0f;
    m_FFMaterial.emissive[3] = 1.0f;
    const float shininess = std::min(params.shininess, 1.0f);
    m_FFMaterial.shininess = shininess < 0.0f ? 0.0f : shininess * 128.0f;
}

// The colour is kept for SelectFixedFunctionProgram, which writes it to the built-in values at the
// draw, and is also passed on as the immediate-mode colour.
void GfxDeviceGLES::SetColor(const float color[4])
{
    std::memcpy(m_FFColor, color, sizeof(m_FFColor));
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

// Mode 0 means no fog, and WriteFixedFunctionValues then leaves the fog slots alone. Colour, start
// and end keep their old values.
void GfxDeviceGLES::DisableFog()
{
    if (m_FogParams.mode == 0)
        return;
    m_FogParams.mode = 0;
    m_FogParams.density = 0.0f;
}

// Lights below startIndex stay on and the rest are reset. With startIndex 3 and at least 3
// supported lights, the count is 3 and slots 3 to 7 are cleared. This sets ffLightCount, which
// SetLight doesn't touch, so a light at or past the count must not be expected to survive this
// call.
void GfxDeviceGLES::DisableLights(int32_t startIndex)
{
    const int32_t count = std::clamp(std::min(startIndex, gGraphicsCaps.maxLights), 0, 8);
    m_State.ffLightCount = uint32_t(count);
    for (int32_t i = count; i < 8; ++i)
    {
        m_BuiltinParamValues.GetVector(kShaderVecLightColor0 + i) = Vector4f(0, 0, 0, 0);
        m_BuiltinParamValues.GetVector(kShaderVecLightPosition0 + i) = Vector4f(0, 0, 1, 0);
    }
}

// Records the type that the fixed-function key needs and leaves the other values to the base
// class. An index outside the eight slots is ignored.
void GfxDeviceGLES::SetLight(int32_t index, const GfxVertexLight& light)
{
    if (index < 0 || index >= 8)
        return;
    m_State.ffLightTypes[index] = light.type;
    GfxThreadableDevice::SetLight(index, light);
}

void GfxDeviceGLES::SetAmbient(const float color[4])
{
    GfxThreadableDevice::SetAmbient(color);
}

// Refusal is reported by returning the handle without an object. With 8 attributes, four stages
// pass (4 + 3 is below 8) and five are refused.
TextureCombinersHandle GfxDeviceGLES::CreateTextureCombiners(int32_t stageCount,
                                                             const FixedFunctionStageBinding bindings[],
                                                             const ShaderLab::PropertySheet* sheet, uint32_t)
{
    TextureCombinersHandle handle;
    // each stage takes a texture-coordinate attribute after position, colour and normal
    if (stageCount < 0 || stageCount + 3 >= gGraphicsCaps.gles.maxAttributes)
        return handle;
    // a stage sampling a texture of a dimension the device lacks makes the pass unsupported
    for (int32_t i = 0; i < stageCount; ++i)
        if (!EngineTextureStageSupported(&bindings[i], sheet))
            return handle;
    TextureCombinersGLES* combiners = new TextureCombinersGLES;
    combiners->stageCount = stageCount;
    combiners->bindings = bindings;
    handle.object = combiners;
    return handle;
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombinersHandle& handle)
{
    delete static_cast<TextureCombinersGLES*>(handle.object);
    handle.object = nullptr;
}

// Resolves the stages against the property sheet, then hands plain values to
// SetTextureCombinersThreadable. A handle without an object leaves the current texture state as it
// was.
void GfxDeviceGLES::SetTextureCombiners(TextureCombinersHandle handle, const ShaderLab::PropertySheet* props)
{
    const TextureCombinersGLES* combiners = static_cast<const TextureCombinersGLES*>(handle.object);
    if (!combiners)
        return;
    const int32_t stages = std::min(combiners->stageCount, 4);
    // This array lives on the stack, so the callee must copy what it wants to keep, as it does
    // with the colours and scale/offsets.
    FixedFunctionStageValues resolved[4];
    for (int32_t i = 0; i < stages; ++i)
        EngineResolveFixedFunctionStage(combiners->bindings ? &combiners->bindings[i] : nullptr, props, &resolved[i]);
    SetTextureCombinersThreadable(stages, resolved);
}

// resolvedStages must point to at least as many FixedFunctionStageValues as units are used. The
// count is cut to the device's units and to 4, so 6 stages on an 8-unit device set up 4.
void GfxDeviceGLES::SetTextureCombinersThreadable(int32_t stageCount, const void* resolvedStages)
{
    const FixedFunctionStageValues* stages = static_cast<const FixedFunctionStageValues*>(resolvedStages);
    const int32_t units = std::clamp(std::min(stageCount, gGraphicsCaps.maxTexUnits), 0, 4);
    m_State.textureCount = uint32_t(units);
    for (int32_t i = 0; i < units && stages; ++i)
    {
        const FixedFunctionStageValues& stage = stages[i];
        // Only the low four bits of the stored dimension are the texture dimension.
        SetTexture(kShaderFragment, i, i, stage.texture, TextureDimension(stage.dimension & 0x0F), stage.mipBias);
        TextureUnitStateGLES& unit = m_State.textures[i];
        std::memcpy(unit.color, stage.color, sizeof(unit.color));
        std::memcpy(unit.scaleOffset, stage.scaleOffset, sizeof(unit.scaleOffset));
        unit.combinerA = int32_t(stage.combinerColor);
        unit.combinerB = int32_t(stage.combinerAlpha);
    }
    // With no current program, the next BeforeDrawCall takes the fixed-function path and picks a
    // program for these stages.
    ClearCurrentProgram();
    // The GL call and the cached unit number have to change together, or later code that trusts
    // the cache would bind to the wrong unit.
    GLESEntryPoints.glActiveTexture(GL_TEXTURE0);
    m_State.activeTextureUnit = 0;
}

void GfxDeviceGLES::ResetFixedFunctionBuiltins()
{
    auto& block = m_BuiltinParamValues;
    // Relies on the five material slots being consecutive in the enum.
    for (int i = kVecMaterialEmission; i <= kVecMaterialShininess; ++i)
        block.GetVector(i) = Vector4f(1, 1, 1, 1);
    block.GetVector(kVecAlphaTestReference) = Vector4f(0, 0, 0, 0);
    block.GetVector(kVecFogColor) = Vector4f(0, 0, 0, 0);
    block.GetVector(kVecFogParams) = Vector4f(0, 0, 0, 0);
    block.GetVector(kShaderVecFFColor) = Vector4f(1, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
    {
        block.GetVector(kVecTextureEnvColor0 + i) = Vector4f(0, 0, 0, 0);
        // Scale 1 and offset 0, which leaves texture coordinates unchanged.
        block.GetVector(kVecTextureST0 + i) = Vector4f(1, 1, 0, 0);
    }
}

// Runs for each draw from BeforeDrawCall, before a fixed-function program uploads the values. With
// lighting or fog off, the matching slots keep what they held.
void GfxDeviceGLES::WriteFixedFunctionValues()
{
    auto& block = m_BuiltinParamValues;
    if (m_State.ffLighting)
    {
        block.GetVector(kVecMaterialEmission) = ToVector(m_FFMaterial.emissive);
        block.GetVector(kVecMaterialAmbient) = ToVector(m_FFMaterial.ambient);
        block.GetVector(kVecMaterialDiffuse) = ToVector(m_FFMaterial.diffuse);
        block.GetVector(kVecMaterialSpecular) = ToVector(m_FFMaterial.specular);
        const float s = m_FFMaterial.shininess;
        block.GetVector(kVecMaterialShininess) = Vector4f(s, s, s, s);
        const uint32_t lights = std::min<uint32_t>(m_State.ffLightCount, 8);
        for (uint32_t i = 0; i < lights; ++i)
        {
            const Vector4f& color = block.GetVector(kShaderVecLightColor0 + int(i));
            // The halved colour goes to a slot of its own. Halving in place would darken the light
            // again with every draw: 1, 0.5, 0.25.
            block.GetVector(kVecGLESLightColor0 + int(i)) =
                Vector4f(color.x * 0.5f, color.y * 0.5f, color.z * 0.5f, color.w * 0.5f);
        }
    }
    if (m_FogParams.mode >= 1)
    {
        const float density = m_FogParams.density;
        float scale = 0.0f;
        if (m_FogParams.mode == 1)
        {
            const float range = m_FogParams.end - m_FogParams.start;
            // A start and end that nearly coincide would divide by almost zero, so the scale
            // becomes 0.
            scale = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
        }
        block.GetVector(kVecFogColor) = ToVector(m_FogParams.color);
        // 1.442695 is 1 / ln 2 and 1.2011224 is 1 / sqrt(ln 2): the exponential fogs use exp2
        if (m_FogParams.mode == 1)
            block.GetVector(kVecFogParams) =
                Vector4f(density * 1.2011224f, density * 1.442695f, -scale, m_FogParams.end * scale);
        else
            block.GetVector(kVecFogParams) = Vector4f(density * 1.2011224f, density * 1.442695f, 0.0f, 0.0f);
    }
    const float reference = m_State.alphaRef;
    block.GetVector(kVecAlphaTestReference) = Vector4f(reference, reference, reference, reference);
}

// BeforeDrawCall calls this when no GPU program is set. The built-in slots are filled first
// because SetUniformParams reads them. m_CurrentProgram stays null even on success, so the choice
// is made anew at the next draw and follows any state change.
bool GfxDeviceGLES::SelectFixedFunctionProgram()
{
    auto& block = m_BuiltinParamValues;
    block.GetVector(kShaderVecFFColor) = ToVector(m_FFColor);
    const uint32_t units = std::min<uint32_t>(m_State.textureCount, 4);
    for (uint32_t i = 0; i < units; ++i)
    {
        block.GetVector(kVecTextureEnvColor0 + int(i)) = ToVector(m_State.textures[i].color);
        block.GetVector(kVecTextureST0 + int(i)) = ToVector(m_State.textures[i].scaleOffset);
    }

    const FixedFunctionKeyGLES key = BuildFixedFunctionKeyGLES(m_State, m_FogParams.mode);
    FixedFunctionProgramGLES* program = GetFixedFunctionProgramGLES(key);
    // Leaves before any program state is touched; the caller turns the failure into a skipped
    // draw.
    if (!program)
        return false;
    MakeProgramCurrentGLES(program->program);
    if (gGraphicsCaps.gles.hasUniformBuffers)
        m_State.uniformBuffers.ResetBindingPoints();
    SetUniformParams(program->uniformCache, program->params, m_BuiltinParamValues, nullptr);
    SetBuiltinObjectMatrixBindings(kShaderVertex, program->params.GetObjectMatrixBindings());
    // Both pointers refer into the program object, so it has to stay alive while they are set;
    // UploadBuiltinMatrix searches these blocks later in the same draw.
    m_CurrentConstantBuffers = &program->params.GetConstantBuffers();
    m_CurrentUniformCache = &program->uniformCache;
    return true;
}
