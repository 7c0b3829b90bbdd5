#pragma once
// The device's one table of calls up into the shader and material layers, which sit above it:
// property lookups with where the value came from, texture-environment bindings, the walk over a
// per-draw property block and sub-program destruction. Each entry's owner installs it at start-up;
// tests install fakes. A null lookup answers "not found" (source 4) with a default value, except
// that built-in IDs are read from the device's own built-in block (source 2).

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;
class MaterialPropertyBlock;
class Matrix4x4f;
class GpuProgram;
class GpuProgramParameters;
struct FixedFunctionStageBinding;
struct FixedFunctionStageValues;
namespace ShaderLab
{
struct FloatVal;
struct VectorVal;
class TexEnv;
class SubProgram;
class PropertySheet;
struct FloatVal;
struct VectorVal;
} // namespace ShaderLab

// Where a looked-up property value came from.
enum PropertySource : int32_t
{
    kPropertySourceBlock = 0,   // the per-draw property block
    kPropertySourceSheet = 1,   // the property sheet
    kPropertySourceBuiltin = 2, // the device's built-in block
    kPropertySourceNoName = 3,  // name ID -1
    kPropertySourceDefault = 4, // not found: a default value
};

// True for the sources whose values a recorded display list must fetch again on replay.
inline bool IsPatchablePropertySource(int32_t source)
{
    return source == kPropertySourceSheet || source == kPropertySourceBuiltin || source == kPropertySourceDefault;
}

// A texture environment's prepared binding as the values buffer stores it (12 bytes).
struct TexEnvBindingData
{
    TextureID textureID = 0;
    float mipBias = 0.0f;
    uint8_t dimension = 0; // low 4 bits: the texture dimension
    uint8_t padding[3] = {0, 0, 0};
};
static_assert(sizeof(TexEnvBindingData) == 12, "a texture binding takes 12 bytes of the values buffer");

// One property of a per-draw property block.
struct MaterialBlockProperty
{
    int32_t nameID = -1;
    bool isTexture = false;
    int32_t rows = 1;              // 1 vector or float, 4 matrix
    const float* value = nullptr;  // into the block's value array
    TextureID texture = 0;         // textures
    int32_t textureDimension = 0;  // textures
};

using PropertyBlockPtr = const MaterialPropertyBlock*;
using PropertySheetPtr = const ShaderLab::PropertySheet*;

struct GfxDeviceEngineHooks
{
    const float* (*GetFloatValueProp)(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                      int32_t* source) = nullptr;
    const float* (*GetVectorValueProp)(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                       int32_t* source) = nullptr;
    const Matrix4x4f* (*GetMatrixValueProp)(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                            int32_t* source) = nullptr;
    // The texture environment of a texture property; null when missing.
    const ShaderLab::TexEnv* (*GetTexEnvValueProp)(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                                   int32_t* source) = nullptr;
    // A buffer's pointer-sized handle.
    const intptr_t* (*GetBufferValueProp)(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                          int32_t* source) = nullptr;
    // Fills the environment's 12-byte binding (fetching its texture ID on first use).
    void (*GetTexEnvBinding)(const ShaderLab::TexEnv& env, TexEnvBindingData* out) = nullptr;
    // (scale x * second scale x, scale y * second scale y, offset x, offset y).
    void (*GetTexEnvScaleOffset)(const ShaderLab::TexEnv& env, float out[4]) = nullptr;
    // The built-in texture environment of that index (0-23); null when none.
    const ShaderLab::TexEnv* (*GetBuiltinTexEnv)(int32_t index) = nullptr;
    int32_t (*GetMaterialPropertyCount)(const MaterialPropertyBlock& block) = nullptr;
    bool (*GetMaterialProperty)(const MaterialPropertyBlock& block, int32_t index, MaterialBlockProperty* out) = nullptr;
    // Runs the sub-program's destructor and frees it.
    void (*DestroySubProgram)(ShaderLab::SubProgram* subProgram) = nullptr;
    // A pass's fixed-function texture stage resolved against the sheet: its texture, scale-offset,
    // colour and combiner words.
    void (*ResolveFixedFunctionStage)(const FixedFunctionStageBinding* stage, PropertySheetPtr sheet,
                                      FixedFunctionStageValues* out) = nullptr;
    // A per-draw property block holding the given properties (their values are copied); the
    // render worker rebuilds a block that travelled through the command stream this way. Null
    // when the layer cannot make one.
    MaterialPropertyBlock* (*CreateMaterialPropertyBlock)(const MaterialBlockProperty* properties,
                                                         int32_t count) = nullptr;
    void (*DestroyMaterialPropertyBlock)(MaterialPropertyBlock* block) = nullptr;
    // The parameter list of a GPU program (its sub-program's); null when unknown.
    GpuProgramParameters* (*GetProgramParameters)(const GpuProgram* program) = nullptr;
    // False when the stage's texture property is of a dimension the device cannot sample (a 3D
    // texture without volume textures).
    bool (*TextureStageSupported)(const FixedFunctionStageBinding* stage, PropertySheetPtr sheet) = nullptr;
    // Clears the current viewport by drawing quads (a partial-target clear of devices whose own
    // clear covers the whole target).
    void (*ClearViewport)(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) = nullptr;
    // Sets the targets with each surface's pending load and store actions moved into the request
    // (and reset on the surface).
    void (*SetRenderTargetsKeepingLoadActions)(GfxDevice& device, int32_t colorCount,
                                               RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                               int32_t mipLevel, int32_t cubemapFace, uint32_t flags) = nullptr;
};

// Installs the hooks (copied); null resets them all.
void SetGfxDeviceEngineHooks(const GfxDeviceEngineHooks* hooks);
const GfxDeviceEngineHooks& GetGfxDeviceEngineHooks();

// Calls through the hooks; source always receives a value.
const float* EngineGetFloatValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID, int32_t* source);
const float* EngineGetVectorValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID, int32_t* source);
const Matrix4x4f* EngineGetMatrixValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                           int32_t* source);
const ShaderLab::TexEnv* EngineGetTexEnvValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                                  int32_t* source);
const intptr_t* EngineGetBufferValueProp(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID,
                                         int32_t* source);
// A render-state value: its literal, or the current value of the property it names (through the
// float and vector lookups above).
float EngineResolveFloatVal(const ShaderLab::FloatVal& value, PropertyBlockPtr block, PropertySheetPtr sheet);
void EngineResolveVectorVal(const ShaderLab::VectorVal& value, PropertyBlockPtr block, PropertySheetPtr sheet,
                            float out[4]);
// No hook: an empty binding (texture 0, bias 0, dimension 0).
void EngineGetTexEnvBinding(const ShaderLab::TexEnv& env, TexEnvBindingData* out);
// No hook: (1, 1, 0, 0).
void EngineGetTexEnvScaleOffset(const ShaderLab::TexEnv& env, float out[4]);
int32_t EngineGetMaterialPropertyCount(const MaterialPropertyBlock& block);
bool EngineGetMaterialProperty(const MaterialPropertyBlock& block, int32_t index, MaterialBlockProperty* out);
void EngineDestroySubProgram(ShaderLab::SubProgram* subProgram);
// No hook: null.
MaterialPropertyBlock* EngineCreateMaterialPropertyBlock(const MaterialBlockProperty* properties, int32_t count);
void EngineDestroyMaterialPropertyBlock(MaterialPropertyBlock* block);
// No hook: null.
GpuProgramParameters* EngineGetProgramParameters(const GpuProgram* program);
// No hook: every stage is supported.
bool EngineTextureStageSupported(const FixedFunctionStageBinding* stage, PropertySheetPtr sheet);
// No hook: a stage that samples nothing and passes the previous colour on.
void EngineResolveFixedFunctionStage(const FixedFunctionStageBinding* stage, PropertySheetPtr sheet,
                                     FixedFunctionStageValues* out);
// No hook: nothing is cleared.
void EngineClearViewport(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
