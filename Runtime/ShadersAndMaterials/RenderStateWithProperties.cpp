/*
 * Each function takes the current device and either records the value descriptions as they are or
 * resolves them on the spot and makes one device call. The functions take the sheet before the
 * block, while the resolve and record calls take the block first.
 */
#include "Runtime/ShadersAndMaterials/RenderStateWithProperties.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GfxStateValues.h"

using ShaderLab::FloatVal;
using ShaderLab::PropertySheet;
using ShaderLab::VectorVal;

// Only the alpha reference can name a property; the blend state itself is passed on unchanged in
// both cases.
void ApplyBlendStateWithProperties(const DeviceBlendState* state, const FloatVal& alphaRef, const PropertySheet* sheet,
                                   const MaterialPropertyBlock* block)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, block, sheet);
    else
        device.SetBlendState(state, EngineResolveFloatVal(alphaRef, block, sheet));
}

void ApplyMaterialStateWithProperties(const VectorVal& ambient, const VectorVal& diffuse, const VectorVal& specular,
                                      const VectorVal& emission, const FloatVal& shininess, const PropertySheet* sheet,
                                      const MaterialPropertyBlock* block)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        // Nothing may be resolved before this branch, or the list would hold the values of the
        // recording moment.
        device.RecordSetMaterial(ambient, diffuse, specular, emission, shininess, block, sheet);
        return;
    }
    // Each member is filled below before the device sees the struct, so a new member needs its own
    // line here.
    GfxMaterialParams params;
    EngineResolveVectorVal(ambient, block, sheet, params.ambient);
    EngineResolveVectorVal(diffuse, block, sheet, params.diffuse);
    EngineResolveVectorVal(specular, block, sheet, params.specular);
    EngineResolveVectorVal(emission, block, sheet, params.emissive);
    params.shininess = EngineResolveFloatVal(shininess, block, sheet);
    device.SetMaterial(params);
}

void ApplyColorWithProperties(const VectorVal& color, const PropertySheet* sheet, const MaterialPropertyBlock* block)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetColor(color, block, sheet);
        return;
    }
    // Four floats for the resolver to fill; they only need to last for the SetColor call.
    float value[4];
    EngineResolveVectorVal(color, block, sheet, value);
    device.SetColor(value);
}

void ApplyFogWithProperties(int32_t mode, const FloatVal& start, const FloatVal& end, const FloatVal& density,
                            const VectorVal& color, const PropertySheet* sheet, const MaterialPropertyBlock* block)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        // The recording call wants density before start and end, unlike this function. All three
        // are FloatVal, so a swap would still compile.
        device.RecordEnableFog(mode, density, start, end, color, block, sheet);
        return;
    }
    GfxFogParams fog;
    // The mode is a plain number and never comes from a property. The other values are resolved
    // even for mode 0.
    fog.mode = mode;
    EngineResolveVectorVal(color, block, sheet, fog.color);
    fog.start = EngineResolveFloatVal(start, block, sheet);
    fog.end = EngineResolveFloatVal(end, block, sheet);
    fog.density = EngineResolveFloatVal(density, block, sheet);
    device.EnableFog(fog);
}
