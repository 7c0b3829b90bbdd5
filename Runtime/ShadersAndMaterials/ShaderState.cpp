/*
 * Turns a parsed pass into run-time state and applies it to the graphics device.
 * ConvertShaderState keeps bindable values as a literal or a property id and bakes a first variant
 * of device states under key 0. CollectPropertyDependencies then lists the ids those baked states
 * depend on, so it has to run after the conversion, and ComputePropertyStateKey hashes their
 * current values into a variant key. ApplyShaderState selects the programs, uses fixed-function
 * state when there is no vertex program, and finds or builds the variant for the key. The variants
 * and the dependency list live in the ShaderState, which also holds a reference to each attached
 * program.
 */
#include "Runtime/ShadersAndMaterials/ShaderState.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/MurmurHash.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/RenderStateWithProperties.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <algorithm>
#include <cmath>
#include <limits>

// While this is false, ApplyShaderState sends only the stencil reference. Variants still get their
// stencil state, so switching it back on takes effect at the next apply.
bool PassStencilStateEnabled = true;

namespace ShaderLab
{
// Records one property that the pass reads. The bytes are added only when Insert reports a new id,
// so a property used by several values counts once in valueBytes.
void AddPassPropertyDependency(PassPropertyDependencies& deps, int32_t id, int32_t bytes)
{
    // Read as unsigned, negative ids are all large, so they are turned away together with the ids
    // from 0x40000000 up.
    if (id == -1 || uint32_t(id) >= 0x40000000u)
        return;
    if (deps.Insert(id))
        deps.valueBytes += bytes;
}

void AddPassPropertyDependency(PassPropertyDependencies& deps, const FloatVal& value)
{
    AddPassPropertyDependency(deps, value.ref, 4);
}

// A vector bound as a whole counts as one 16-byte property. Otherwise the components are recorded
// one by one: two of them bound to different properties add 8 bytes, and literal ones add nothing.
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

// Has to agree with the values a new StencilOpState starts with. A property reference makes the
// set non-default whatever the property resolves to, since the value is not known here. The exact
// float comparisons are fine because these small whole numbers have exact float forms.
bool StencilOpState::IsDefault() const
{
    return comp.ref == -1 && comp.val == 8.0f && pass.ref == -1 && pass.val == 0.0f && fail.ref == -1 &&
           fail.val == 0.0f && zFail.ref == -1 && zFail.val == 0.0f;
}

ShaderState::ShaderState()
{
    // The five colours start opaque; only the alpha component is touched here.
    for (VectorVal* v : {&m_Color, &m_Diffuse, &m_Ambient, &m_Specular, &m_Emission})
        v->val[3].val = 1.0f;
    m_FogEnd.val = 1.0f;
    m_FogDensity.val = 1.0f;
}

ShaderState::~ShaderState()
{
    // Each filled slot owns one reference to its program, so it is released here and not deleted:
    // the same program may still be held elsewhere.
    for (Program*& program : m_Programs)
    {
        if (program)
            program->Release();
        program = nullptr;
    }
}

namespace
{
// A parsed value as the run-time state keeps it: the literal, or only the property id.
FloatVal Convert(const FloatVal& parsed)
{
    FloatVal value;
    // Exactly one side is copied. A literal that stands beside a property id is dropped, so the id
    // alone decides the value later.
    if (parsed.ref == -1)
        value.val = parsed.val;
    else
        value.ref = parsed.ref;
    return value;
}

VectorVal Convert(const VectorVal& parsed)
{
    VectorVal value;
    // A whole-vector reference wins, and the parsed components are then not looked at.
    if (parsed.ref != -1)
    {
        value.ref = parsed.ref;
        return value;
    }
    for (int i = 0; i < 4; ++i)
        value.val[i] = Convert(parsed.val[i]);
    return value;
}

// For the values that are read when the pass is applied: they go into the pass's dependency set.
// The values baked into device states use plain Convert and are gathered by
// CollectPropertyDependencies.
FloatVal ConvertDependency(const FloatVal& parsed, PassPropertyDependencies& deps)
{
    AddPassPropertyDependency(deps, parsed);
    return Convert(parsed);
}

VectorVal ConvertDependency(const VectorVal& parsed, PassPropertyDependencies& deps)
{
    AddPassPropertyDependency(deps, parsed);
    return Convert(parsed);
}

// The parsed sets are {pass, fail, depth fail, comparison}.
StencilOpState Convert(const StencilOpVals& parsed)
{
    StencilOpState ops;
    ops.comp = Convert(parsed.comp);
    ops.pass = Convert(parsed.pass);
    ops.fail = Convert(parsed.fail);
    ops.zFail = Convert(parsed.zFail);
    return ops;
}

// A value bound to a property is not a literal, even if the property happens to hold the same
// number.
bool IsLiteral(const FloatVal& value, float literal)
{
    return value.ref == -1 && value.val == literal;
}

bool IsShadowCasterPass(const ParserShaderState& parsed)
{
    // Tag names and tag values are both interned, so the lookup and the comparison work on ids,
    // not on text.
    const auto found = parsed.tags.find(InternTagName("LightMode"));
    return found != parsed.tags.end() && found->second == InternTagName("SHADOWCASTER");
}

float ReadValue(const FloatVal& value, const PropertySheet* sheet, const GlobalShaderState& context)
{
    return ResolveFloatVal(value, sheet, context);
}

// Clamped while still a float, then truncated: NaN gives 0, huge values the range's end.
int32_t ClampToInt(float value, int32_t lo, int32_t hi)
{
    // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
    // is handled first. Zero is clamped too, in case the range does not contain it.
    if (std::isnan(value))
        return std::clamp(0, lo, hi);
    // With the range 0 to 7, 9.5 gives 7, 3.9 gives 3 and -2 gives 0. The largest int32_t has no
    // exact float form and rounds up to 2^31, which would overflow the conversion below; the next
    // check returns hi before that can happen.
    const float clamped = std::clamp(value, float(lo), float(hi));
    if (clamped >= 2147483520.0f) // the largest float below 2^31
        return hi;
    return int32_t(clamped);
}

int32_t TruncateToInt(float value)
{
    return ClampToInt(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// The upper limit must not exceed 255, or the narrowing to a byte would wrap the clamped value.
uint8_t ReadClamped(const FloatVal& value, const PropertySheet* sheet, const GlobalShaderState& context, int32_t hi)
{
    return uint8_t(ClampToInt(ReadValue(value, sheet, context), 0, hi));
}

void WriteStencilFace(const StencilOpState& ops, const PropertySheet* sheet, const GlobalShaderState& context,
                      uint8_t& func, uint8_t& pass, uint8_t& fail, uint8_t& zFail, GfxStencilState& stencil)
{
    // A default set writes nothing and leaves stencilEnable alone, so the stencil test is enabled
    // as soon as either face has a set of its own, and stays as constructed when neither has.
    if (ops.IsDefault())
        return;
    func = ReadClamped(ops.comp, sheet, context, kFuncCount - 1);
    pass = ReadClamped(ops.pass, sheet, context, 7);
    fail = ReadClamped(ops.fail, sheet, context, 7);
    zFail = ReadClamped(ops.zFail, sheet, context, 7);
    stencil.stencilEnable = 1;
}

// Notes an id that the baked states depend on. m_HasPropertyState is raised only when the default
// sheet has no float for the id (or there is no sheet); ApplyShaderState then works out the key
// itself at every apply instead of taking the caller's.
void AddStateDependency(const FloatVal& value, const PropertySheet* defaultSheet, ShaderState& state)
{
    const int32_t id = value.ref;
    if (id == -1 || uint32_t(id) >= kFastPropertyBuiltinVectorTag)
        return;
    // A repeated id can be skipped before the flag is looked at: its first occurrence was checked
    // against the same sheet.
    if (std::find(state.m_PropertyDeps.begin(), state.m_PropertyDeps.end(), id) != state.m_PropertyDeps.end())
        return;
    state.m_PropertyDeps.push_back(id);
    if (!defaultSheet || !defaultSheet->FindFloat(id))
        state.m_HasPropertyState = true;
}
} // namespace

// Fills the state from the parsed pass. Fog, material, colour, alpha reference and stencil
// reference are registered in deps because they are resolved at apply time; the blend, depth,
// raster and stencil settings are only converted, since they end up in variants.
void ConvertShaderState(ShaderState& state, const ParserShaderState& parsed, PassPropertyDependencies& deps)
{
    state.m_Shininess = ConvertDependency(parsed.shininess, deps);
    state.m_Lighting = parsed.lighting;
    state.m_Color = ConvertDependency(parsed.color, deps);
    state.m_Diffuse = ConvertDependency(parsed.diffuse, deps);
    state.m_Ambient = ConvertDependency(parsed.ambient, deps);
    state.m_Specular = ConvertDependency(parsed.specular, deps);
    state.m_Emission = ConvertDependency(parsed.emission, deps);
    state.m_SpecularHighlights = parsed.specularHighlights;
    state.m_FogStart = ConvertDependency(parsed.fogStart, deps);
    state.m_FogEnd = ConvertDependency(parsed.fogEnd, deps);
    state.m_FogDensity = ConvertDependency(parsed.fogDensity, deps);
    state.m_FogColor = ConvertDependency(parsed.fogColor, deps);
    state.m_FogMode = parsed.fogMode;
    state.m_ColorMaterial = parsed.colorMaterial;
    state.m_AlphaRef = ConvertDependency(parsed.alphaRef, deps);

    state.m_Cull = Convert(parsed.cull);
    // "Offset factor, units": the units are the constant bias, the factor the slope-scaled one.
    state.m_DepthBias = Convert(parsed.offsetUnits);
    state.m_SlopeDepthBias = Convert(parsed.offsetFactor);
    // Shadow casters get their bias from the light; the common "Offset 1, 1" would add to it.
    if (IsLiteral(parsed.offsetFactor, 1.0f) && IsLiteral(parsed.offsetUnits, 1.0f) && IsShadowCasterPass(parsed))
    {
        // Only the literal pair 1, 1 is dropped. An offset of 1, 2, or one bound to a property,
        // stays in force in a shadow caster too.
        state.m_DepthBias = FloatVal();
        state.m_SlopeDepthBias = FloatVal();
    }

    state.m_SrcBlend = Convert(parsed.srcBlend);
    state.m_DstBlend = Convert(parsed.dstBlend);
    state.m_SrcBlendAlpha = Convert(parsed.srcBlendAlpha);
    state.m_DstBlendAlpha = Convert(parsed.dstBlendAlpha);
    state.m_BlendOp = Convert(parsed.blendOp);
    state.m_BlendOpAlpha = Convert(parsed.blendOpAlpha);
    state.m_ColorMask = Convert(parsed.colorMask);
    state.m_AlphaFunc = Convert(parsed.alphaFunc);
    state.m_AlphaToMask = Convert(parsed.alphaToMask);
    state.m_ZWrite = Convert(parsed.zWrite);
    state.m_ZTest = Convert(parsed.zTest);
    state.m_StencilRef = ConvertDependency(parsed.stencilRef, deps);
    state.m_StencilReadMask = Convert(parsed.stencilReadMask);
    state.m_StencilWriteMask = Convert(parsed.stencilWriteMask);
    state.m_StencilOps = Convert(parsed.stencilOps);
    state.m_StencilOpsFront = Convert(parsed.stencilOpsFront);
    state.m_StencilOpsBack = Convert(parsed.stencilOpsBack);

    // Comes last because the variant is built from the fields set above. Key 0 is also what
    // ComputePropertyStateKey returns for a pass without property-bound state, and as the first
    // entry this variant is the fallback of FindStateVariant.
    GlobalShaderState& context = GetGlobalShaderState();
    CreateStateVariant(state, 0, &context.sheet, context);
}

// Resolves the baked values against the sheet and context and stores the resulting device states
// under the key. A key that is already present returns at once, so the function can be called at
// every apply; the key therefore has to stand for the values being resolved.
void CreateStateVariant(ShaderState& state, int32_t key, const PropertySheet* sheet, const GlobalShaderState& context)
{
    for (const ShaderStateVariant& variant : state.m_Variants)
        if (variant.key == key)
            return;
    // Capacity grows 1, 2, 4, 8, so a pass with a single variant holds room for just one. Growing
    // moves the entries, which makes pointers from FindStateVariant invalid.
    if (state.m_Variants.size() == state.m_Variants.capacity())
        state.m_Variants.reserve(std::max<size_t>(1, state.m_Variants.capacity() * 2));

    // Property values can be any float, so every enum-like field is clamped to its last valid
    // value before it reaches the device.
    GfxBlendState blend;
    blend.srcBlend = ReadClamped(state.m_SrcBlend, sheet, context, kBlendCount - 1);
    blend.dstBlend = ReadClamped(state.m_DstBlend, sheet, context, kBlendCount - 1);
    blend.srcBlendAlpha = ReadClamped(state.m_SrcBlendAlpha, sheet, context, kBlendCount - 1);
    blend.dstBlendAlpha = ReadClamped(state.m_DstBlendAlpha, sheet, context, kBlendCount - 1);
    blend.blendOp = ReadClamped(state.m_BlendOp, sheet, context, kBlendOpLogicalLast);
    blend.blendOpAlpha = ReadClamped(state.m_BlendOpAlpha, sheet, context, kBlendOpLogicalLast);
    blend.renderTargetWriteMask = ReadClamped(state.m_ColorMask, sheet, context, 15);
    blend.alphaTest = ReadClamped(state.m_AlphaFunc, sheet, context, kFuncCount - 1);
    // Alpha to coverage has no switch in the device's blend record: no device here samples it.

    GfxDepthState depth;
    // Anything but zero turns depth writes on, negative numbers and NaN included.
    depth.depthWrite = ReadValue(state.m_ZWrite, sheet, context) != 0.0f ? 1 : 0;
    depth.depthFunc = ReadClamped(state.m_ZTest, sheet, context, kFuncCount - 1);

    GfxRasterState raster;
    raster.cullMode = ClampToInt(ReadValue(state.m_Cull, sheet, context), 0, 2);
    // The constant bias is a whole number in the raster record, so its fraction is cut off; the
    // slope-scaled bias stays a float.
    raster.depthBias = TruncateToInt(ReadValue(state.m_DepthBias, sheet, context));
    raster.slopeScaledDepthBias = ReadValue(state.m_SlopeDepthBias, sheet, context);

    GfxStencilState stencil;
    // Masks keep their low byte, as an integer stored in a byte does.
    stencil.readMask = uint8_t(TruncateToInt(ReadValue(state.m_StencilReadMask, sheet, context)));
    // Unlike the clamped fields, the masks wrap: 256 becomes 0 and -1 becomes 255.
    stencil.writeMask = uint8_t(TruncateToInt(ReadValue(state.m_StencilWriteMask, sheet, context)));
    // Each face starts with its own set. A non-default common set then replaces the set of the
    // faces that are drawn: both with culling off, the back one when front faces are culled,
    // otherwise the front one. The culled face keeps its own set. This relies on raster.cullMode
    // having been resolved above.
    const StencilOpState* front = &state.m_StencilOpsFront;
    const StencilOpState* back = &state.m_StencilOpsBack;
    if (!state.m_StencilOps.IsDefault())
    {
        if (raster.cullMode == kCullOff)
            front = back = &state.m_StencilOps;
        else if (raster.cullMode == kCullFront)
            back = &state.m_StencilOps;
        else
            front = &state.m_StencilOps;
    }
    WriteStencilFace(*front, sheet, context, stencil.stencilFuncFront, stencil.stencilPassOpFront,
                     stencil.stencilFailOpFront, stencil.stencilZFailOpFront, stencil);
    WriteStencilFace(*back, sheet, context, stencil.stencilFuncBack, stencil.stencilPassOpBack,
                     stencil.stencilFailOpBack, stencil.stencilZFailOpBack, stencil);

    ShaderStateVariant variant;
    variant.key = key;
    // Without a device the variant is still stored under its key, with its state members left as
    // constructed.
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        variant.blend = device.CreateBlendState(blend);
        variant.depth = device.CreateDepthState(depth);
        variant.raster = device.CreateRasterState(raster);
        variant.stencil = device.CreateStencilState(stencil);
    }
    state.m_Variants.push_back(variant);
}

// An unknown key gives the first variant, normally the one made under key 0; null comes back only
// when there are no variants. The pointer refers into m_Variants and holds until the next variant
// is added.
const ShaderStateVariant* FindStateVariant(const ShaderState& state, int32_t key)
{
    for (const ShaderStateVariant& variant : state.m_Variants)
        if (variant.key == key)
            return &variant;
    return state.m_Variants.empty() ? nullptr : &state.m_Variants.front();
}

// Rebuilds the state's own list from scratch, so it can be run again, while shaderDeps is only
// added to and collects the ids of several passes without duplicates.
void CollectPropertyDependencies(ShaderState& state, const PropertySheet* defaultSheet,
                                 std::vector<int32_t>& shaderDeps)
{
    state.m_PropertyDeps.clear();
    state.m_HasPropertyState = false;
    // The order of this list sets the order of the ids, and so of the values that are hashed. The
    // alpha and stencil references are left out because ApplyShaderState passes them beside the
    // variant. Any further value baked into a variant has to be listed here, or a change of its
    // property would not change the key.
    for (const FloatVal* value :
         {&state.m_ColorMask, &state.m_AlphaFunc, &state.m_AlphaToMask, &state.m_SrcBlend, &state.m_DstBlend,
          &state.m_SrcBlendAlpha, &state.m_DstBlendAlpha, &state.m_BlendOp, &state.m_BlendOpAlpha, &state.m_ZWrite,
          &state.m_ZTest, &state.m_Cull, &state.m_DepthBias, &state.m_SlopeDepthBias, &state.m_StencilReadMask,
          &state.m_StencilWriteMask})
        AddStateDependency(*value, defaultSheet, state);
    for (const StencilOpState* ops : {&state.m_StencilOps, &state.m_StencilOpsFront, &state.m_StencilOpsBack})
        for (const FloatVal* value : {&ops->comp, &ops->pass, &ops->fail, &ops->zFail})
            AddStateDependency(*value, defaultSheet, state);
    for (int32_t id : state.m_PropertyDeps)
        if (std::find(shaderDeps.begin(), shaderDeps.end(), id) == shaderDeps.end())
            shaderDeps.push_back(id);
}

// Hashes the current values of the ids, in list order, into a variant key. The raw float bits are
// hashed, so the same values in another order give a different input, as do 0.0 and -0.0.
int32_t ComputePropertyStateKey(const std::vector<int32_t>& ids, const PropertySheet* sheet,
                                const GlobalShaderState& context)
{
    if (ids.empty())
        return 0;
    // Most shaders depend on a handful of values; the buffer spills to the heap only past that.
    constexpr size_t kInline = 124 * 4;
    float inlineValues[kInline];
    std::vector<float> heapValues;
    float* values = inlineValues;
    // The inline buffer holds 496 floats. The vector gets its full size before its pointer is
    // taken and is not resized afterwards, so the pointer stays valid.
    if (ids.size() > kInline)
    {
        heapValues.resize(ids.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        int32_t status = 0;
        values[i] = *GetFloatValue(sheet, context, ids[i], &status);
    }
    return int32_t(MurmurHash2(values, ids.size() * sizeof(float), 0x9747b28cu));
}
} // namespace ShaderLab

namespace ShaderLab
{
namespace
{
int32_t NoSceneFog()
{
    return 0;
}
// Points to a function at all times, so the fixed-function path can call it without a null check.
int32_t (*s_SceneFogMode)() = NoSceneFog;

// The threadable back ends take each program's values gathered into a buffer of its own; a
// device client (or a device without a render thread) reads the sheet itself.
void SetPrograms(GfxDevice& device, SubProgram* const selected[kShaderStateProgramSlots], const PropertySheet* sheet)
{
    GpuProgram* programs[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        programs[stage] = selected[stage] ? selected[stage]->GetGpuProgram() : nullptr;
    // Here the device gets the sheet itself, the same one for every stage, and no values are
    // gathered.
    if (!device.IsThreadable())
    {
        const PropertySheet* sheets[kShaderTypeCount];
        for (const PropertySheet*& each : sheets)
            each = sheet;
        device.SetShadersMainThread(programs, sheets);
        return;
    }
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    uint8_t* storage[kShaderTypeCount] = {};
    // Every draw comes through here: the values of ordinary programs fit on the stack, so only a
    // program with an unusually large parameter block costs a heap allocation.
    constexpr size_t kInlineBytes = 2048;
    alignas(16) uint8_t inlineStorage[kInlineBytes];
    size_t inlineUsed = 0;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (!programs[stage])
            continue;
        GpuProgramParameters& layout = selected[stage]->GetParams();
        layout.MakeReady();
        params[stage] = &layout;
        // At least 16 bytes, rounded up to a multiple of 16: a size of 0 gives 16 and 20 gives 32.
        // Since each block is a multiple of 16, the next one in the inline storage starts aligned
        // as well.
        const size_t size = (std::max<size_t>(size_t(std::max(layout.GetValuesSize(), 0)), 16) + 15) & ~size_t(15);
        uint8_t* buffer;
        // The stages share the 2048 bytes. After a block of 1504, one of 608 no longer fits and
        // goes to the heap, but a later block of up to 544 can still use the rest.
        if (inlineUsed + size <= kInlineBytes)
        {
            buffer = inlineStorage + inlineUsed;
            inlineUsed += size;
        }
        else
            buffer = storage[stage] = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemTempAlloc, size, 16));
        layout.PrepareValues(nullptr, sheet, buffer, buffer, nullptr, nullptr);
        buffers[stage] = buffer;
    }
    // The buffers end with this call's frame or are freed right below, so the device has to be
    // finished with them when it returns.
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, params, buffers);
    // storage is set only for the stages that went to the heap; pointers into the inline array
    // never get in here.
    for (uint8_t* buffer : storage)
        if (buffer)
            ORVEX_FREE(kMemTempAlloc, buffer);
}

// A recording device keeps the property-bound values unresolved: the render-state helpers hand
// them over as they are, and the values are looked up when the list plays.
void RecordFixedFunctionState(GfxDevice& device, const ShaderState& state, const PropertySheet* sheet,
                              int32_t fogMode)
{
    if (fogMode == 0)
        device.DisableFog();
    else
        ApplyFogWithProperties(fogMode, state.m_FogStart, state.m_FogEnd, state.m_FogDensity,
                               state.m_FogColor, sheet, nullptr);
    // Material values matter only with lighting on and are skipped otherwise, while the colour is
    // set in both cases.
    device.SetFFLighting(state.m_Lighting, state.m_SpecularHighlights, state.m_ColorMaterial);
    if (state.m_Lighting)
        ApplyMaterialStateWithProperties(state.m_Ambient, state.m_Diffuse, state.m_Specular, state.m_Emission,
                                         state.m_Shininess, sheet, nullptr);
    ApplyColorWithProperties(state.m_Color, sheet, nullptr);
}

void ApplyFixedFunctionState(GfxDevice& device, const ShaderState& state, const PropertySheet* sheet,
                             const GlobalShaderState& context)
{
    // A mode of -1 asks the scene for its fog mode. This happens before the recording branch, so a
    // recorded list keeps the mode that was current when it was recorded, even though the fog
    // values may stay bound to properties.
    const int32_t fogMode = state.m_FogMode == -1 ? s_SceneFogMode() : state.m_FogMode;
    if (device.IsRecording())
    {
        RecordFixedFunctionState(device, state, sheet, fogMode);
        return;
    }
    if (fogMode == 0)
        device.DisableFog();
    else
    {
        GfxFogParams fog;
        fog.mode = fogMode;
        const Vector4f color = ResolveVectorVal(state.m_FogColor, sheet, context);
        for (int i = 0; i < 4; ++i)
            fog.color[i] = color[i];
        fog.start = ResolveFloatVal(state.m_FogStart, sheet, context);
        fog.end = ResolveFloatVal(state.m_FogEnd, sheet, context);
        fog.density = ResolveFloatVal(state.m_FogDensity, sheet, context);
        device.EnableFog(fog);
    }
    device.SetFFLighting(state.m_Lighting, state.m_SpecularHighlights, state.m_ColorMaterial);
    if (state.m_Lighting)
    {
        GfxMaterialParams material;
        const Vector4f ambient = ResolveVectorVal(state.m_Ambient, sheet, context);
        const Vector4f diffuse = ResolveVectorVal(state.m_Diffuse, sheet, context);
        const Vector4f specular = ResolveVectorVal(state.m_Specular, sheet, context);
        const Vector4f emission = ResolveVectorVal(state.m_Emission, sheet, context);
        for (int i = 0; i < 4; ++i)
        {
            material.ambient[i] = ambient[i];
            material.diffuse[i] = diffuse[i];
            material.specular[i] = specular[i];
            material.emissive[i] = emission[i];
        }
        material.shininess = ResolveFloatVal(state.m_Shininess, sheet, context);
        device.SetMaterial(material);
    }
    const Vector4f color = ResolveVectorVal(state.m_Color, sheet, context);
    const float rgba[4] = {color[0], color[1], color[2], color[3]};
    device.SetColor(rgba);
}
} // namespace

// Null brings back the built-in source, which reports mode 0, meaning no fog.
void SetSceneFogModeSource(int32_t (*source)())
{
    s_SceneFogMode = source ? source : NoSceneFog;
}

// Puts the whole pass on the device: programs, then fixed-function state if needed, then the
// render states. Returns the channel bindings of the selected vertex program, or null for a pass
// without one. The bindings belong to the sub-program and must not outlive it.
const VertexChannelBindings* ApplyShaderState(ShaderState& state, int32_t key, const PropertySheet* sheet,
                                              const GlobalShaderState& context, Shader* shader)
{
    GfxDevice& device = GetGfxDevice();
    SubProgram* selected[kShaderStateProgramSlots];
    SelectSubPrograms(state, shader, context, selected);
    SetPrograms(device, selected, sheet);

    const VertexChannelBindings* bindings = nullptr;
    if (selected[kShaderVertex])
        bindings = &selected[kShaderVertex]->GetChannels();
    else
        ApplyFixedFunctionState(device, state, sheet, context);

    // The caller's key is replaced by one computed from the current property values. Values seen
    // before find their variant, new ones build it here. The lookup comes after the creation
    // because adding a variant can move the others.
    if (state.m_HasPropertyState)
    {
        key = ComputePropertyStateKey(state.m_PropertyDeps, sheet, context);
        CreateStateVariant(state, key, sheet, context);
    }
    const ShaderStateVariant* variant = FindStateVariant(state, key);
    // With no variant at all the programs are already set, and the device's blend, depth, raster
    // and stencil states stay as they were.
    if (!variant)
        return bindings;
    // The pass's own context resolves the value unless a recording device keeps it bound.
    if (device.IsRecording())
        ApplyBlendStateWithProperties(variant->blend, state.m_AlphaRef, sheet, nullptr);
    else
        device.SetBlendState(variant->blend, ResolveFloatVal(state.m_AlphaRef, sheet, context));
    device.SetDepthState(variant->depth);
    device.SetRasterState(variant->raster);
    // The reference is resolved here even while recording, unlike the alpha reference, and
    // truncated to an integer. It is not part of the variant, so changing it needs no new stencil
    // state.
    const int32_t stencilRef = TruncateToInt(ResolveFloatVal(state.m_StencilRef, sheet, context));
    if (PassStencilStateEnabled)
        device.SetStencilState(variant->stencil, stencilRef);
    else
        device.SetStencilRefOnly(stencilRef);
    return bindings;
}
} // namespace ShaderLab
