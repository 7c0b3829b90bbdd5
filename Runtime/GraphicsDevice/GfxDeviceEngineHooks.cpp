#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxStateValues.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"

namespace
{
GfxDeviceEngineHooks s_EngineHooks;

const float kEngineZeroVector[4] = {0, 0, 0, 0};
const float kEngineIdentityData[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const Matrix4x4f kEngineIdentityMatrix(kEngineIdentityData);
const intptr_t kEngineNoBuffer = 0;

// Without a sheet layer the built-in values still come from the device that owns them.
BuiltinShaderParamValues* EngineBuiltinBlock()
{
    return GfxDeviceExists() ? &RealGfxDevice().GetBuiltinParamValues() : nullptr;
}

int32_t EngineMissingSource(int32_t nameID)
{
    return nameID == -1 ? kPropertySourceNoName : kPropertySourceDefault;
}
} // namespace

void SetGfxDeviceEngineHooks(const GfxDeviceEngineHooks* hooks) { s_EngineHooks = hooks ? *hooks : GfxDeviceEngineHooks(); }
const GfxDeviceEngineHooks& GetGfxDeviceEngineHooks() { return s_EngineHooks; }

const float* EngineGetFloatValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID, int32_t* source)
{
    if (s_EngineHooks.GetFloatValueProp)
        return s_EngineHooks.GetFloatValueProp(block, sheet, nameID, source);
    return EngineGetVectorValueProp(block, sheet, nameID, source);
}

const float* EngineGetVectorValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID, int32_t* source)
{
    if (s_EngineHooks.GetVectorValueProp)
        return s_EngineHooks.GetVectorValueProp(block, sheet, nameID, source);
    FastPropertyName name;
    name.index = nameID;
    BuiltinShaderParamValues* builtins = EngineBuiltinBlock();
    if (builtins && name.IsBuiltinVector() && name.BuiltinIndex() < kShaderVecCount)
    {
        *source = kPropertySourceBuiltin;
        return &builtins->GetVector(name.BuiltinIndex()).x;
    }
    *source = EngineMissingSource(nameID);
    return kEngineZeroVector;
}

const Matrix4x4f* EngineGetMatrixValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                           int32_t* source)
{
    if (s_EngineHooks.GetMatrixValueProp)
        return s_EngineHooks.GetMatrixValueProp(block, sheet, nameID, source);
    FastPropertyName name;
    name.index = nameID;
    BuiltinShaderParamValues* builtins = EngineBuiltinBlock();
    if (builtins && name.IsBuiltinMatrix() && name.BuiltinIndex() < kShaderMatCount)
    {
        *source = kPropertySourceBuiltin;
        return &builtins->GetMatrix(name.BuiltinIndex());
    }
    *source = EngineMissingSource(nameID);
    return &kEngineIdentityMatrix;
}

const ShaderLab::TexEnv* EngineGetTexEnvValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                                  int32_t* source)
{
    if (s_EngineHooks.GetTexEnvValueProp)
        return s_EngineHooks.GetTexEnvValueProp(block, sheet, nameID, source);
    FastPropertyName name;
    name.index = nameID;
    if (name.IsBuiltinTexture() && s_EngineHooks.GetBuiltinTexEnv)
    {
        if (const ShaderLab::TexEnv* env = s_EngineHooks.GetBuiltinTexEnv(name.BuiltinIndex()))
        {
            *source = kPropertySourceBuiltin;
            return env;
        }
    }
    *source = EngineMissingSource(nameID);
    return nullptr;
}

const intptr_t* EngineGetBufferValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                         int32_t* source)
{
    if (s_EngineHooks.GetBufferValueProp)
        return s_EngineHooks.GetBufferValueProp(block, sheet, nameID, source);
    *source = EngineMissingSource(nameID);
    return &kEngineNoBuffer;
}

float EngineResolveFloatVal(const ShaderLab::FloatVal& value, PropertyBlockPtr block, PropertySheetPtr sheet)
{
    if (value.ref == -1)
        return value.val;
    int32_t source = kPropertySourceDefault;
    return *EngineGetFloatValueProp(block, sheet, value.ref, &source);
}

void EngineResolveVectorVal(const ShaderLab::VectorVal& value, PropertyBlockPtr block, PropertySheetPtr sheet,
                            float out[4])
{
    if (value.ref != -1)
    {
        int32_t source = kPropertySourceDefault;
        const float* v = EngineGetVectorValueProp(block, sheet, value.ref, &source);
        for (int i = 0; i < 4; ++i)
            out[i] = v[i];
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = EngineResolveFloatVal(value.val[i], block, sheet);
}

void EngineGetTexEnvBinding(const ShaderLab::TexEnv& env, TexEnvBindingData* out)
{
    *out = TexEnvBindingData();
    if (s_EngineHooks.GetTexEnvBinding)
        s_EngineHooks.GetTexEnvBinding(env, out);
}

void EngineGetTexEnvScaleOffset(const ShaderLab::TexEnv& env, float out[4])
{
    out[0] = out[1] = 1.0f;
    out[2] = out[3] = 0.0f;
    if (s_EngineHooks.GetTexEnvScaleOffset)
        s_EngineHooks.GetTexEnvScaleOffset(env, out);
}

int32_t EngineGetMaterialPropertyCount(const MaterialPropertyBlock& block)
{
    return s_EngineHooks.GetMaterialPropertyCount ? s_EngineHooks.GetMaterialPropertyCount(block) : 0;
}

bool EngineGetMaterialProperty(const MaterialPropertyBlock& block, int32_t index, MaterialBlockProperty* out)
{
    return s_EngineHooks.GetMaterialProperty && s_EngineHooks.GetMaterialProperty(block, index, out);
}

MaterialPropertyBlock* EngineCreateMaterialPropertyBlock(const MaterialBlockProperty* properties, int32_t count)
{
    return s_EngineHooks.CreateMaterialPropertyBlock ? s_EngineHooks.CreateMaterialPropertyBlock(properties, count)
                                                     : nullptr;
}

void EngineDestroyMaterialPropertyBlock(MaterialPropertyBlock* block)
{
    if (block && s_EngineHooks.DestroyMaterialPropertyBlock)
        s_EngineHooks.DestroyMaterialPropertyBlock(block);
}

void EngineDestroySubProgram(ShaderLab::SubProgram* subProgram)
{
    if (subProgram && s_EngineHooks.DestroySubProgram)
        s_EngineHooks.DestroySubProgram(subProgram);
}

void EngineResolveFixedFunctionStage(const FixedFunctionStageBinding* stage, PropertySheetPtr sheet,
                                     FixedFunctionStageValues* out)
{
    *out = FixedFunctionStageValues();
    if (s_EngineHooks.ResolveFixedFunctionStage)
        s_EngineHooks.ResolveFixedFunctionStage(stage, sheet, out);
    // the flag is the binding's own, whatever the shader layer resolves
    if (stage)
        out->usesLightmap = stage->usesLightmapMatrix;
}

bool EngineTextureStageSupported(const FixedFunctionStageBinding* stage, PropertySheetPtr sheet)
{
    return !s_EngineHooks.TextureStageSupported || stage == nullptr ||
           s_EngineHooks.TextureStageSupported(stage, sheet);
}

GpuProgramParameters* EngineGetProgramParameters(const GpuProgram* program)
{
    return s_EngineHooks.GetProgramParameters && program ? s_EngineHooks.GetProgramParameters(program) : nullptr;
}

void EngineClearViewport(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (s_EngineHooks.ClearViewport)
        s_EngineHooks.ClearViewport(clearFlags, color, depth, stencil);
}
