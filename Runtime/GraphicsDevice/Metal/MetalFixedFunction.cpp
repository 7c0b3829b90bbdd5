/*
 * Turns fixed-function state into a pair of shader programs and the constants they read. The
 * setters fill MetalFixedFunctionState, with texture stages coming from resolved combiner records,
 * and BuildFixedFunctionKey reduces that state to a compact key. GetFixedFunctionPrograms looks
 * the key up in two file-wide maps and compiles what is absent. For the constants,
 * WriteFixedFunctionBuiltins must run first to refresh the built-in tables;
 * WriteFixedFunctionConstants then copies from those tables to the stage's memory, at the offsets
 * given by the layouts. Programs stay in the maps until ReleaseFixedFunctionProgramsMetal.
 */
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunction.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunctionGenerator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

const char* const kMetalFFVertexEntry = "ffpMtlVProgMain";
const char* const kMetalFFFragmentEntry = "ffpMtlFShaderMain";

namespace
{
// Built-in vector slots of the fixed-function values (they follow the constant colour).
enum
{
    // Four environment colours take +1 to +4 and four scale/offset vectors +5 to +8, so the
    // materials start at +9. The entries without a value count on from there, which puts the
    // halved light colours at +17. Inserting an entry shifts all that follow it, and the asserts
    // below catch that.
    kMtlVecTextureEnvColor0 = kShaderVecFFColor + 1,
    kMtlVecTextureST0 = kShaderVecFFColor + 5,
    kMtlVecMaterialEmission = kShaderVecFFColor + 9,
    kMtlVecMaterialAmbient,
    kMtlVecMaterialDiffuse,
    kMtlVecMaterialSpecular,
    kMtlVecMaterialShininess,
    kMtlVecAlphaTestReference,
    kMtlVecFogColor,
    kMtlVecFogParams,
    kMtlVecHalfLightColor0,
};
static_assert(int(kMtlVecAlphaTestReference) == int(kShaderVecAlphaTestReference), "fixed-function slots follow the constant colour");
static_assert(int(kMtlVecHalfLightColor0) + 8 == int(kShaderVecCount), "the halved light colours end the vector table");

// The per-object matrices the draw writes (their slots in the object-matrix table).
enum
{
    kMtlObjectMatrixMVP = 0,
    kMtlObjectMatrixModelView = 1,
    kMtlObjectMatrixNormal = 6,
};

// Vectors start after three 64-byte matrices and take 16 bytes each: slot 13, light0Diffuse, lies
// at 192 + 208 = 400, and the last slot, 44, ends the members at byte 912.
#define MTL_FF_VECTOR(name, builtin, slot) {"float4", name, builtin, 192 + 16 * (slot), false}
// Expands one light field to eight consecutive slots, so the next field has to start 8 slots
// later: 13, 21, 29, 37.
#define MTL_FF_LIGHTS(field, base, first)                                                                  \
    MTL_FF_VECTOR("light0" field, base + 0, first + 0), MTL_FF_VECTOR("light1" field, base + 1, first + 1),   \
        MTL_FF_VECTOR("light2" field, base + 2, first + 2), MTL_FF_VECTOR("light3" field, base + 3, first + 3), \
        MTL_FF_VECTOR("light4" field, base + 4, first + 4), MTL_FF_VECTOR("light5" field, base + 5, first + 5), \
        MTL_FF_VECTOR("light6" field, base + 6, first + 6), MTL_FF_VECTOR("light7" field, base + 7, first + 7)

// The third value is an index into the object-matrix table when the last one is true, and into the
// built-in vector table otherwise. The lights' Diffuse members read the halved colours, not the
// originals.
const MetalFixedFunctionMember kMtlVertexMembers[] = {
    {"float4x4", "mvp", kMtlObjectMatrixMVP, 0, true},
    {"float4x4", "mv", kMtlObjectMatrixModelView, 64, true},
    {"float4x4", "normalMatrix", kMtlObjectMatrixNormal, 128, true},
    MTL_FF_VECTOR("textureST0", kMtlVecTextureST0 + 0, 0),
    MTL_FF_VECTOR("textureST1", kMtlVecTextureST0 + 1, 1),
    MTL_FF_VECTOR("textureST2", kMtlVecTextureST0 + 2, 2),
    MTL_FF_VECTOR("textureST3", kMtlVecTextureST0 + 3, 3),
    MTL_FF_VECTOR("fogColor", kMtlVecFogColor, 4),
    MTL_FF_VECTOR("fogParams", kMtlVecFogParams, 5),
    MTL_FF_VECTOR("lightmodel_ambient", kShaderVecLightModelAmbient, 6),
    MTL_FF_VECTOR("ff_color", kShaderVecFFColor, 7),
    MTL_FF_VECTOR("mat_ambient", kMtlVecMaterialAmbient, 8),
    MTL_FF_VECTOR("mat_diffuse", kMtlVecMaterialDiffuse, 9),
    MTL_FF_VECTOR("mat_specular", kMtlVecMaterialSpecular, 10),
    MTL_FF_VECTOR("mat_shininess", kMtlVecMaterialShininess, 11),
    MTL_FF_VECTOR("mat_emission", kMtlVecMaterialEmission, 12),
    MTL_FF_LIGHTS("Diffuse", kMtlVecHalfLightColor0, 13),
    MTL_FF_LIGHTS("Position", kShaderVecLightPosition0, 21),
    MTL_FF_LIGHTS("SpotDirection", kShaderVecSpotDirection0, 29),
    MTL_FF_LIGHTS("Atten", kShaderVecLightAtten0, 37),
};
static_assert(sizeof(kMtlVertexMembers) / sizeof(kMtlVertexMembers[0]) == 48, "3 matrices and 45 vectors");

// Offsets are relative to the fragment stage's own block, so they start again at 0.
const MetalFixedFunctionMember kMtlFragmentMembers[] = {
    {"float4", "textureEnvColor0", kMtlVecTextureEnvColor0 + 0, 0, false},
    {"float4", "textureEnvColor1", kMtlVecTextureEnvColor0 + 1, 16, false},
    {"float4", "textureEnvColor2", kMtlVecTextureEnvColor0 + 2, 32, false},
    {"float4", "textureEnvColor3", kMtlVecTextureEnvColor0 + 3, 48, false},
    {"float4", "alphaTestReference", kMtlVecAlphaTestReference, 64, false},
};
#undef MTL_FF_LIGHTS
#undef MTL_FF_VECTOR

// Builds a layout with a single constant buffer. The objectMatrix flag decides which name function
// translates m.builtin, since the same number can mean a matrix or a vector; the resulting name
// carries the tag that WriteFixedFunctionConstants later sorts by.
GpuProgramParameters MakeFixedFunctionLayout(const char* blockName, int32_t size,
                                             const MetalFixedFunctionMember* members, int count)
{
    GpuProgramParameters layout;
    layout.AddConstantBuffer(FastPropertyName(blockName).index, size, 0);
    for (int i = 0; i < count; ++i)
    {
        const MetalFixedFunctionMember& m = members[i];
        if (m.objectMatrix)
            layout.AddMatrixParam(m.offset, kShaderParamFloat, BuiltinShaderObjectMatrixParamName(m.builtin), 4, 4, 0,
                                  nullptr);
        else
            layout.AddVectorParam(m.offset, kShaderParamFloat, 4, BuiltinShaderParamName(m.builtin), 0, nullptr);
    }
    layout.Finalize();
    return layout;
}

Vector4f MtlToVector(const float v[4])
{
    return Vector4f(v[0], v[1], v[2], v[3]);
}

template <typename T>
int MtlCompare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The combiners of the units below the count only: what lies beyond is not in the text.
int MtlCompareUnits(const MetalFixedFunctionKey& a, const MetalFixedFunctionKey& b)
{
    // Keys are compared by unitCount before this runs, so both have the same count whenever the
    // result matters.
    const int units = std::min<int>(a.unitCount, kMetalFFMaxUnits);
    for (int i = 0; i < units; ++i)
    {
        if (int c = MtlCompare(a.combinerColor[i], b.combinerColor[i]))
            return c;
        if (int c = MtlCompare(a.combinerAlpha[i], b.combinerAlpha[i]))
            return c;
    }
    return 0;
}

// The alpha test does not reach the vertex program.
struct MtlVertexKeyLess
{
    bool operator()(const MetalFixedFunctionKey& a, const MetalFixedFunctionKey& b) const
    {
        // Keys that differ only in alphaTest are equivalent here and share one vertex program,
        // though they get separate fragment programs. A key field that starts to influence the
        // vertex text must be added to this chain, or two different texts would share one entry.
        int c = MtlCompare(a.lightTypes, b.lightTypes);
        if (!c) c = MtlCompare(a.cubeMask, b.cubeMask);
        if (!c) c = MtlCompare(a.unitCount, b.unitCount);
        if (!c) c = MtlCompare(a.lightCount, b.lightCount);
        if (!c) c = MtlCompare(a.fogMode, b.fogMode);
        if (!c) c = MtlCompare(a.flags, b.flags);
        if (!c) c = MtlCompareUnits(a, b);
        return c < 0;
    }
};

// Lights and the flags do not reach the fragment program.
struct MtlFragmentKeyLess
{
    bool operator()(const MetalFixedFunctionKey& a, const MetalFixedFunctionKey& b) const
    {
        // A key with one light and a key with three find the same fragment program if the fields
        // below agree. As with the vertex order, whatever changes the fragment text has to be
        // compared here.
        int c = MtlCompare(a.cubeMask, b.cubeMask);
        if (!c) c = MtlCompare(a.unitCount, b.unitCount);
        if (!c) c = MtlCompare(a.fogMode, b.fogMode);
        if (!c) c = MtlCompare(a.alphaTest, b.alphaTest);
        if (!c) c = MtlCompareUnits(a, b);
        return c < 0;
    }
};

// What a TextureCombinersHandle points to. It owns only itself: the bindings array is neither
// copied nor freed.
struct TextureCombinersMetal
{
    int32_t stageCount = 0;
    const FixedFunctionStageBinding* bindings = nullptr; // the pass's stages, which outlive the record

    // Both operators have to name the same memory label, because the block is returned under the
    // label it was allocated with.
    static void* operator new(size_t size) { return NewWithLabel(size, kMemGfxDevice, true, 16, __FILE__, __LINE__); }
    static void operator delete(void* block) { DeleteWithLabel(block, kMemGfxDevice); }
};

// The maps own their programs. A null value is a valid entry and means that compiling this key
// gave no program.
std::map<MetalFixedFunctionKey, GpuProgram*, MtlVertexKeyLess> s_MtlVertexPrograms;
std::map<MetalFixedFunctionKey, GpuProgram*, MtlFragmentKeyLess> s_MtlFragmentPrograms;
} // namespace

// ---- state ----

void MetalFixedFunctionState::ClearUnits()
{
    std::memset(units, 0, sizeof(units));
    unitCount = 0;
}

void MetalFixedFunctionState::SetLighting(bool on, bool specular, int32_t colorMaterial)
{
    lightingOn = on;
    separateSpecular = specular;
    colorMaterialMode = uint8_t(colorMaterial);
}

void MetalFixedFunctionState::SetMaterial(const GfxMaterialParams& params)
{
    material = params;
    // Alpha is forced to 1 for these three colours; diffuse keeps the alpha it was given.
    material.ambient[3] = 1.0f;
    material.specular[3] = 1.0f;
    material.emissive[3] = 1.0f;
    // Maps 0..1 to an exponent of 0..128: 0.25 gives 32, 3 is capped at 128 and a negative value
    // gives 0.
    material.shininess = params.shininess < 0.0f ? 0.0f : std::min(params.shininess, 1.0f) * 128.0f;
}

void MetalFixedFunctionState::DisableLights(int32_t startIndex, int32_t maxLights, BuiltinShaderParamValues& builtins)
{
    // Lights below startIndex stay on. With startIndex 3 and maxLights 8 the count becomes 3, and
    // the remaining slots get a neutral position and a black colour, so no values of earlier
    // lights linger there.
    lightCount = std::clamp<int32_t>(std::min(startIndex, maxLights), 0, kMetalFFMaxLights);
    for (int32_t i = lightCount; i < kMetalFFMaxLights; ++i)
    {
        builtins.GetVector(kShaderVecLightPosition0 + i) = Vector4f(0, 0, 1, 0);
        builtins.GetVector(kShaderVecLightColor0 + i) = Vector4f(0, 0, 0, 0);
    }
}

bool MetalFixedFunctionState::SetLightType(int32_t index, int32_t type)
{
    // A rejected index changes nothing. Setting a type does not turn the light on either;
    // lightCount comes from DisableLights.
    if (index < 0 || index >= kMetalFFMaxLights)
        return false;
    lightTypes[index] = type;
    return true;
}

int32_t MetalFixedFunctionState::SetTextureUnits(int32_t stageCount, const FixedFunctionStageValues* stages,
                                                 int32_t maxTexUnits)
{
    // The caps allow 16 units; only four records exist.
    const int32_t count = stages ? std::clamp<int32_t>(std::min(stageCount, maxTexUnits), 0, kMetalFFMaxUnits) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        MetalTextureUnit& unit = units[i];
        std::memcpy(unit.color, stages[i].color, sizeof(unit.color));
        std::memcpy(unit.scaleOffset, stages[i].scaleOffset, sizeof(unit.scaleOffset));
        unit.combinerColor = stages[i].combinerColor;
        unit.combinerAlpha = stages[i].combinerAlpha;
        // Only the low four bits are kept; BuildFixedFunctionKey compares them with kTexDimCUBE.
        unit.dimension = uint8_t(stages[i].dimension & 0x0F);
        unit.usesLightmap = stages[i].usesLightmap ? 1 : 0;
    }
    // Records from count upwards keep their old contents, so readers have to stop at unitCount.
    unitCount = count;
    return count;
}

// ---- texture combiner records ----

TextureCombinersHandle CreateTextureCombinersMetal(int32_t stageCount, const FixedFunctionStageBinding bindings[])
{
    TextureCombinersMetal* record = new TextureCombinersMetal;
    record->stageCount = stageCount;
    // Only the pointer is stored, so the array has to stay alive and in place until the record is
    // deleted.
    record->bindings = bindings;
    TextureCombinersHandle handle;
    handle.object = record;
    return handle;
}

void DeleteTextureCombinersMetal(TextureCombinersHandle& handle)
{
    // Deleting null does nothing, and the handle is cleared through the reference, so a second
    // call with the same handle has no effect.
    delete static_cast<TextureCombinersMetal*>(handle.object);
    handle.object = nullptr;
}

int32_t ResolveTextureCombinersMetal(TextureCombinersHandle handle, const ShaderLab::PropertySheet* sheet,
                                     FixedFunctionStageValues out[kMetalFFMaxUnits])
{
    const TextureCombinersMetal* record = static_cast<const TextureCombinersMetal*>(handle.object);
    if (!record)
        return 0;
    // Entries of out past the returned count are not touched. A null handle resolves to 0 stages.
    const int32_t stages = std::clamp<int32_t>(record->stageCount, 0, kMetalFFMaxUnits);
    for (int32_t i = 0; i < stages; ++i)
    {
        // Reset first, so a field the resolve call leaves alone holds its default and not a value
        // from an earlier draw.
        out[i] = FixedFunctionStageValues();
        EngineResolveFixedFunctionStage(record->bindings ? &record->bindings[i] : nullptr, sheet, &out[i]);
    }
    return stages;
}

// ---- key ----

MetalFixedFunctionKey::MetalFixedFunctionKey()
{
    // Everything starts at zero because BuildFixedFunctionKey ORs bits into cubeMask and
    // lightTypes, and leaves the light fields alone when lighting is off.
    std::memset(this, 0, sizeof(*this));
}

bool BindingsReadVertexColor(const VertexChannelBindings& bindings)
{
    // Only slot 1 counts; the colour channel routed to another slot gives false.
    return bindings.slots[1] == kShaderChannelColor;
}

MetalFixedFunctionKey BuildFixedFunctionKey(const MetalFixedFunctionState& state, int32_t fogMode,
                                            uint8_t alphaTestFunction, const VertexChannelBindings& bindings)
{
    MetalFixedFunctionKey key;
    // A count outside the range, negative ones included, is taken as the maximum.
    const int32_t units = (state.unitCount < 0 || state.unitCount > kMetalFFMaxUnits) ? kMetalFFMaxUnits : state.unitCount;
    key.unitCount = uint8_t(units);
    for (int32_t i = 0; i < units; ++i)
    {
        key.combinerColor[i] = state.units[i].combinerColor;
        key.combinerAlpha[i] = state.units[i].combinerAlpha;
        // One bit per unit: cube maps on units 0 and 2 give 1 | 4 = 5.
        if (state.units[i].dimension == kTexDimCUBE)
            key.cubeMask |= uint8_t(1u << i);
    }

    uint8_t flags = 0;
    // With lighting off, leftover lights and material modes stay out of the key, so all such
    // states share programs instead of compiling identical ones.
    if (state.lightingOn)
    {
        const int32_t lights = std::clamp<int32_t>(state.lightCount, 0, kMetalFFMaxLights);
        key.lightCount = uint8_t(lights);
        bool allDirectional = true;
        for (int32_t i = 0; i < lights; ++i)
        {
            const uint32_t type = uint32_t(state.lightTypes[i]) & 0xFu;
            // Four bits per light, light 0 lowest: types 1, 1, 2 pack to 0x211, and the 2 clears
            // allDirectional. Eight lights fill the 32 bits exactly.
            key.lightTypes |= type << (4 * i);
            allDirectional = allDirectional && type == 1;
        }
        flags |= kMetalFFLighting;
        if (state.separateSpecular)
            flags |= kMetalFFSeparateSpecular;
        // Also set when lighting is on with no lights at all, since the loop then never clears it.
        if (allDirectional)
            flags |= kMetalFFAllLightsDirectional;
        switch (state.colorMaterialMode)
        {
        case 0:
            break;
        case 1:
            flags |= kMetalFFColorMaterialEmission;
            break;
        case 2:
            flags |= kMetalFFColorMaterialAmbientDiffuse;
            break;
        default:
            // The key is still built, without a colour-material flag, so the draw continues as in
            // mode 0.
            ErrorString("Unsupported color material mode");
            break;
        }
    }
    if (state.vertexColorUnbound)
        flags |= kMetalFFVertexColorUnbound;
    // The normal channel may feed any of the twelve slots; one match is enough.
    for (int i = 0; i < 12; ++i)
        if (bindings.slots[i] == kShaderChannelNormal)
            flags |= kMetalFFNormals;
    key.flags = flags;

    // Values that mean the same are folded together, so they don't produce duplicate programs: -1
    // becomes 0 here, and the three forms of "no alpha test" below become 0 too.
    key.fogMode = int8_t(fogMode == -1 ? 0 : fogMode);
    const bool noTest = alphaTestFunction == kFuncDisabled || alphaTestFunction == kFuncAlways || alphaTestFunction == 255;
    key.alphaTest = noTest ? 0 : int8_t(alphaTestFunction);
    return key;
}

// ---- built-in values and layouts ----

void WriteFixedFunctionBuiltins(const MetalFixedFunctionState& state, const GfxFogParams& fog,
                                BuiltinShaderParamValues& builtins)
{
    const int32_t units = std::clamp<int32_t>(state.unitCount, 0, kMetalFFMaxUnits);
    for (int32_t i = 0; i < units; ++i)
    {
        const MetalTextureUnit& unit = state.units[i];
        builtins.GetVector(kMtlVecTextureEnvColor0 + i) = MtlToVector(unit.color);
        // A lightmapped unit ignores its own scale and offset and takes the current
        // kShaderVecLightmapST, which must therefore be set before this call.
        builtins.GetVector(kMtlVecTextureST0 + i) =
            unit.usesLightmap ? builtins.GetVector(kShaderVecLightmapST) : MtlToVector(unit.scaleOffset);
    }
    if (state.lightingOn)
    {
        builtins.GetVector(kMtlVecMaterialEmission) = MtlToVector(state.material.emissive);
        builtins.GetVector(kMtlVecMaterialAmbient) = MtlToVector(state.material.ambient);
        builtins.GetVector(kMtlVecMaterialDiffuse) = MtlToVector(state.material.diffuse);
        builtins.GetVector(kMtlVecMaterialSpecular) = MtlToVector(state.material.specular);
        const float s = state.material.shininess;
        builtins.GetVector(kMtlVecMaterialShininess) = Vector4f(s, s, s, s);
        const int32_t lights = std::clamp<int32_t>(state.lightCount, 0, kMetalFFMaxLights);
        for (int32_t i = 0; i < lights; ++i)
        {
            const Vector4f& c = builtins.GetVector(kShaderVecLightColor0 + i);
            // The halved colour goes to its own slot and the original stays as it is. Halving in
            // place would darken the light again with each call: 1, 0.5, 0.25.
            builtins.GetVector(kMtlVecHalfLightColor0 + i) = Vector4f(c.x * 0.5f, c.y * 0.5f, c.z * 0.5f, c.w * 0.5f);
        }
    }
    if (fog.mode > 0)
    {
        builtins.GetVector(kMtlVecFogColor) = MtlToVector(fog.color);
        float z = 0.0f, w = 0.0f;
        const float range = fog.end - fog.start;
        // Linear fog as z * distance + w: start 10 and end 110 give z = -0.01 and w = 1.1, which
        // is 1 at distance 10 and 0 at 110. When start and end nearly coincide, both terms stay 0
        // and the division is avoided.
        if (fog.mode == 1 && std::fabs(range) > 0.0001f)
        {
            z = -1.0f / range;
            w = fog.end / range;
        }
        // 1.442695 is 1 / ln 2 and 1.2011224 is 1 / sqrt(ln 2): the exponential fogs use exp2
        builtins.GetVector(kMtlVecFogParams) = Vector4f(fog.density * 1.2011224f, fog.density * 1.442695f, z, w);
    }
}

const MetalFixedFunctionMember* FixedFunctionVertexMembers(int* count)
{
    *count = int(sizeof(kMtlVertexMembers) / sizeof(kMtlVertexMembers[0]));
    return kMtlVertexMembers;
}

const MetalFixedFunctionMember* FixedFunctionFragmentMembers(int* count)
{
    *count = int(sizeof(kMtlFragmentMembers) / sizeof(kMtlFragmentMembers[0]));
    return kMtlFragmentMembers;
}

const GpuProgramParameters& GetFixedFunctionVertexLayout()
{
    // Built on the first call and kept for the life of the process, so callers may hold on to the
    // reference.
    static const GpuProgramParameters layout =
        MakeFixedFunctionLayout("ffpMtlVProgUniform", kMetalFFVertexConstantsSize, kMtlVertexMembers,
                                int(sizeof(kMtlVertexMembers) / sizeof(kMtlVertexMembers[0])));
    return layout;
}

const GpuProgramParameters& GetFixedFunctionFragmentLayout()
{
    static const GpuProgramParameters layout =
        MakeFixedFunctionLayout("ffpMtlFShaderUniform", kMetalFFFragmentConstantsSize, kMtlFragmentMembers,
                                int(sizeof(kMtlFragmentMembers) / sizeof(kMtlFragmentMembers[0])));
    return layout;
}

void WriteFixedFunctionConstants(const GpuProgramParameters& layout, const BuiltinShaderParamValues& builtins,
                                 uint8_t* stageAddress)
{
    // A null address writes nothing; MetalConstantBufferRing::StageAddress returns null for an
    // invalid block.
    if (!stageAddress || layout.GetConstantBuffers().empty())
        return;
    // Only the first constant buffer is read, the one MakeFixedFunctionLayout adds.
    for (const GpuProgramValueParam& param : layout.GetConstantBuffers()[0].params)
    {
        // The name holds a tag that selects the table and an index into it. Parameters with
        // another tag or an index past the table are skipped, and their bytes stay as they were.
        const uint32_t id = uint32_t(param.nameID);
        const int index = int(id & kFastPropertyIndexMask);
        if ((id & kFastPropertyTagMask) == kFastPropertyBuiltinVectorTag && index < kShaderVecCount)
            std::memcpy(stageAddress + param.index, builtins.GetVector(index).GetPtr(),
                        sizeof(float) * std::min<int>(param.columns, 4));
        else if ((id & kFastPropertyTagMask) == kFastPropertyBuiltinMatrixTag && index < kShaderMatCount)
            std::memcpy(stageAddress + param.index, builtins.GetMatrix(index).m_Data, sizeof(float) * 16);
    }
}

// ---- program caches ----

MetalFixedFunctionPrograms GetFixedFunctionPrograms(const MetalFixedFunctionKey& key, MetalFixedFunctionCompiler& compiler)
{
    // The two lookups are independent. If only the alpha test changed since an earlier draw, the
    // vertex program is found and just the fragment text is generated and compiled.
    auto vertex = s_MtlVertexPrograms.find(key);
    auto fragment = s_MtlFragmentPrograms.find(key);
    const bool needVertex = vertex == s_MtlVertexPrograms.end();
    const bool needFragment = fragment == s_MtlFragmentPrograms.end();
    if (needVertex || needFragment)
    {
        // one library for what is missing
        const std::string text = needVertex && needFragment ? GenerateFixedFunctionMetalShader(key)
                                 : needVertex               ? GenerateFixedFunctionVertexSource(key)
                                                            : GenerateFixedFunctionFragmentSource(key);
        GpuProgram* newVertex = nullptr;
        GpuProgram* newFragment = nullptr;
        // A null entry name tells the compiler that this stage is not wanted. Both results start
        // as null, so a stage it does not fill in is stored as null.
        compiler.CompileFixedFunctionPrograms(text, needVertex ? kMetalFFVertexEntry : nullptr,
                                              needFragment ? kMetalFFFragmentEntry : nullptr, &newVertex, &newFragment);
        // null too: a text that failed is not compiled again
        if (needVertex)
            vertex = s_MtlVertexPrograms.emplace(key, newVertex).first;
        if (needFragment)
            fragment = s_MtlFragmentPrograms.emplace(key, newFragment).first;
    }
    MetalFixedFunctionPrograms programs;
    programs.vertex = vertex->second;
    programs.fragment = fragment->second;
    return programs;
}

MetalFixedFunctionCacheSizes GetFixedFunctionCacheSizesMetal()
{
    MetalFixedFunctionCacheSizes sizes;
    // Failed programs are counted too, as they have an entry with a null value.
    sizes.vertexPrograms = int(s_MtlVertexPrograms.size());
    sizes.fragmentPrograms = int(s_MtlFragmentPrograms.size());
    return sizes;
}

void ReleaseFixedFunctionProgramsMetal()
{
    // Null entries need no test, as deleting null does nothing. Pointers handed out by
    // GetFixedFunctionPrograms dangle after this, so no one may still be using them.
    for (const auto& entry : s_MtlVertexPrograms)
        delete entry.second;
    for (const auto& entry : s_MtlFragmentPrograms)
        delete entry.second;
    // Clearing drops the deleted pointers and the remembered failures, so the next lookup compiles
    // afresh.
    s_MtlVertexPrograms.clear();
    s_MtlFragmentPrograms.clear();
}
