#pragma once
// The Metal device's fixed-function emulation, apart from the device itself: the state its
// setters store, the key a draw without GPU programs reduces that state to, the built-in values
// and the two constant layouts the generated programs read, and the process-wide caches of the
// generated programs. The device compiles through MetalFixedFunctionCompiler, so the caches and
// the texts can be checked without a device.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"

#include <cstdint>
#include <string>

class GpuProgram;
class GpuProgramParameters;
struct BuiltinShaderParamValues;
namespace ShaderLab
{
class PropertySheet;
} // namespace ShaderLab

enum : int32_t
{
    kMetalFFMaxUnits = 4,
    kMetalFFMaxLights = 8,
    // Sizes of the two constant blocks; every generated program reads all of its stage's block.
    kMetalFFVertexConstantsSize = 912,
    kMetalFFFragmentConstantsSize = 80,
};

struct MetalTextureUnit
{
    float color[4];
    float scaleOffset[4]; // x scale, y scale, x offset, y offset
    uint32_t combinerColor;
    uint32_t combinerAlpha;
    uint8_t dimension; // kTexDimCUBE for a cube map
    uint8_t usesLightmap;
};

// What the fixed-function setters of the device store (its base keeps fog, light values, the
// constant colour and the ambient among the built-in values).
struct MetalFixedFunctionState
{
    MetalTextureUnit units[kMetalFFMaxUnits];
    int32_t unitCount = 0;
    GfxMaterialParams material;
    int32_t lightTypes[kMetalFFMaxLights] = {};
    int32_t lightCount = 0;
    uint8_t colorMaterialMode = 0; // 0 none, 1 emission, 2 ambient and diffuse from the vertex colour
    bool lightingOn = false;
    bool separateSpecular = false;
    // Set by every draw: true unless input 1 reads the colour channel.
    bool vertexColorUnbound = true;

    MetalFixedFunctionState() { ClearUnits(); }

    // The unit records start over at every pass change: combiners must be set again.
    void ClearUnits();
    void SetLighting(bool on, bool specular, int32_t colorMaterial);
    // Alpha of ambient, specular and emission forced to 1; shininess scaled to 0..128.
    void SetMaterial(const GfxMaterialParams& params);
    // Lights from startIndex on go dark (position (0, 0, 1, 0), colour 0) in the built-ins.
    void DisableLights(int32_t startIndex, int32_t maxLights, BuiltinShaderParamValues& builtins);
    // False (nothing stored) for an index outside 0..7; the device then skips the base's light.
    bool SetLightType(int32_t index, int32_t type);
    // Stores the resolved stages; the count is limited by the caps' unit count and by the four
    // records there are. Answers the units stored: the device binds each one's texture.
    int32_t SetTextureUnits(int32_t stageCount, const FixedFunctionStageValues* stages, int32_t maxTexUnits);
};

// The record behind CreateTextureCombiners: the pass's stage count and stage bindings (owned by
// the shader), in the graphics device's memory label.
TextureCombinersHandle CreateTextureCombinersMetal(int32_t stageCount, const FixedFunctionStageBinding bindings[]);
void DeleteTextureCombinersMetal(TextureCombinersHandle& handle);
// Resolves the record's first four stages against the sheet (textures, scale-and-offsets,
// constant colours) for SetTextureCombinersThreadable; answers how many it resolved.
int32_t ResolveTextureCombinersMetal(TextureCombinersHandle handle, const ShaderLab::PropertySheet* sheet,
                                     FixedFunctionStageValues out[kMetalFFMaxUnits]);

// Flag bits of the key.
enum : uint8_t
{
    kMetalFFLighting = 1u << 0,
    kMetalFFSeparateSpecular = 1u << 1,
    kMetalFFAllLightsDirectional = 1u << 2,
    kMetalFFVertexColorUnbound = 1u << 3,
    kMetalFFColorMaterialAmbientDiffuse = 1u << 4,
    kMetalFFColorMaterialEmission = 1u << 5,
    kMetalFFNormals = 1u << 7,
};

// Everything the generated texts depend on. Zero-filled, so bytes past the unit and light
// counts are 0 whatever the state held.
struct MetalFixedFunctionKey
{
    uint32_t combinerColor[kMetalFFMaxUnits];
    uint32_t combinerAlpha[kMetalFFMaxUnits];
    uint32_t lightTypes; // light i in bits 4i..4i+3: 0 spot, 1 directional, 2 point
    uint8_t unitCount;
    uint8_t lightCount;
    uint8_t cubeMask; // bit i: unit i samples a cube map
    int8_t fogMode;   // 0 off, 1 linear, 2 exponential, 3 exponential squared
    int8_t alphaTest; // the blend state's compare function; 0 when no test is written
    uint8_t flags;
    uint8_t reserved[2];

    MetalFixedFunctionKey();
};

// Whether input 1 (the vertex colour) reads the colour channel; the device stores the opposite
// as vertexColorUnbound at each draw.
bool BindingsReadVertexColor(const VertexChannelBindings& bindings);

// Logs "Unsupported color material mode" for a mode other than 0-2 with lighting on.
MetalFixedFunctionKey BuildFixedFunctionKey(const MetalFixedFunctionState& state, int32_t fogMode,
                                            uint8_t alphaTestFunction, const VertexChannelBindings& bindings);

// The built-in vectors the constant layouts read that come from the stored state: unit colours
// and scale-and-offsets, the material and halved light colours with lighting on, fog colour and
// parameters with fog on.
void WriteFixedFunctionBuiltins(const MetalFixedFunctionState& state, const GfxFogParams& fog,
                                BuiltinShaderParamValues& builtins);

// One member of a constant layout: its text in the generated uniform structure and the built-in
// value it holds (an object matrix slot for the three matrices, else a built-in vector).
struct MetalFixedFunctionMember
{
    const char* type;
    const char* name;
    int32_t builtin;
    int32_t offset;
    bool objectMatrix;
};
const MetalFixedFunctionMember* FixedFunctionVertexMembers(int* count);
const MetalFixedFunctionMember* FixedFunctionFragmentMembers(int* count);

// The program parameters of the two blocks ("ffpMtlVProgUniform", "ffpMtlFShaderUniform", both
// at buffer index 0), made on first use and kept for the process.
const GpuProgramParameters& GetFixedFunctionVertexLayout();
const GpuProgramParameters& GetFixedFunctionFragmentLayout();

// Writes a layout's built-in vectors and matrices into its stage's part of the constant block;
// the per-object matrices are the draw's to write.
void WriteFixedFunctionConstants(const GpuProgramParameters& layout, const BuiltinShaderParamValues& builtins,
                                 uint8_t* stageAddress);

// Compiles generated text for the caches; the device implements it over its library compiler.
class MetalFixedFunctionCompiler
{
public:
    virtual ~MetalFixedFunctionCompiler() = default;
    // Compiles the text into one library and takes each named entry (null: not wanted) as a
    // program of its stage (vertex, fragment). What fails stays null; the compiler reports it.
    virtual void CompileFixedFunctionPrograms(const std::string& source, const char* vertexEntry,
                                              const char* fragmentEntry, GpuProgram** vertex,
                                              GpuProgram** fragment) = 0;
};

extern const char* const kMetalFFVertexEntry;   // "ffpMtlVProgMain"
extern const char* const kMetalFFFragmentEntry; // "ffpMtlFShaderMain"

struct MetalFixedFunctionPrograms
{
    GpuProgram* vertex = nullptr;
    GpuProgram* fragment = nullptr;
    // A draw with a missing program (its text did not compile) must be skipped.
    bool IsComplete() const { return vertex && fragment; }
};

// The key's programs from the two caches, compiling what is missing: both in one text when
// neither is cached, else only the missing stage's text. A failed compilation stays cached as
// null, so it is not tried again. A key differing only in its alpha test shares the vertex
// program; one differing only in lighting shares the fragment program.
MetalFixedFunctionPrograms GetFixedFunctionPrograms(const MetalFixedFunctionKey& key,
                                                    MetalFixedFunctionCompiler& compiler);

struct MetalFixedFunctionCacheSizes
{
    int vertexPrograms = 0;
    int fragmentPrograms = 0;
};
MetalFixedFunctionCacheSizes GetFixedFunctionCacheSizesMetal();
// Destroys every cached program and empties the caches (process exit; tests).
void ReleaseFixedFunctionProgramsMetal();
