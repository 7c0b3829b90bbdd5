/*
 * Finds the current value behind a property id and serves it to passes and to the device. A value
 * lookup tries the built-in block for tagged ids, otherwise the caller's sheet and then the global
 * sheet, and ends at a fixed default, reporting through the status where it stopped. The Hook
 * functions wrap these lookups for the device, turning the status into the device's source number;
 * floats and vectors look in the property block first. InstallShaderDeviceHooks has to run before
 * the device can reach them. The default texture environments are shared by all callers until
 * CleanupDefaultTexEnvs frees them.
 */
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/ShaderConstruction.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"
#include "Runtime/ShadersAndMaterials/ShaderStateValues.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"
#include "Runtime/ShadersAndMaterials/ViewportClear.h"

namespace ShaderLab
{
namespace
{
const Vector4f kZeroVector(0, 0, 0, 0);
const uint32_t kNoBuffer = 0;
TexEnv* s_DefaultTexEnvs = nullptr;

bool IsOrdinaryID(int32_t id)
{
    return id != -1 && uint32_t(id) < kFastPropertyBuiltinVectorTag;
}

// A built-in id of the given kind whose slot exists; other built-in ids name another table.
bool IsBuiltinOfKind(int32_t id, uint32_t tag, int count)
{
    // The tag bits choose the table and the index bits the slot: with a count of 4, index 3 passes
    // and index 4 does not.
    return (uint32_t(id) & kFastPropertyTagMask) == tag && int(uint32_t(id) & kFastPropertyIndexMask) < count;
}

int BuiltinIndexOf(int32_t id)
{
    return int(uint32_t(id) & kFastPropertyIndexMask);
}

const BuiltinShaderParamValues* BuiltinBlock()
{
    // Without a device there is no block, and LookupValue then answers a built-in id with its
    // default and kLookupMissing.
    return GfxDeviceExists() ? &RealGfxDevice().GetBuiltinParamValues() : nullptr;
}

// The order every value lookup shares: -1, built-in, the sheet, the global sheet, the default.
template <class T, class FindInSheet, class FindBuiltin>
const T* LookupValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id, int32_t* status,
                     uint32_t builtinTag, const T* fallback, FindInSheet findInSheet, FindBuiltin findBuiltin)
{
    // Nothing is copied: the answer points into a sheet, the built-in block or a constant, so it
    // is good only while that storage stays as it is.
    if (id == -1)
    {
        *status = kLookupNoName;
        return fallback;
    }
    if (!IsOrdinaryID(id))
    {
        // Only a built-in of the lookup's own kind has a slot here; any other answers the default.
        const BuiltinShaderParamValues* block = BuiltinBlock();
        if ((uint32_t(id) & kFastPropertyTagMask) == builtinTag && block)
        {
            // The finder checks the slot against its own table's size, so an index past the end
            // gives null and ends at the default.
            if (const T* value = findBuiltin(*block, BuiltinIndexOf(id)))
            {
                *status = kLookupBuiltin;
                return value;
            }
        }
        *status = kLookupMissing;
        return fallback;
    }
    // The given sheet hides the global one: if they hold 0.2 and 0.8 for the same id, the answer
    // is 0.2 with kLookupSheet.
    if (sheet)
    {
        if (const T* value = findInSheet(*sheet, id))
        {
            *status = kLookupSheet;
            return value;
        }
    }
    if (const T* value = findInSheet(context.sheet, id))
    {
        *status = kLookupGlobal;
        return value;
    }
    *status = kLookupMissing;
    return fallback;
}

bool Fits(const TexEnv* env, int32_t wantedDimension)
{
    // The right dimension is not enough: an environment without an assigned texture is refused
    // too, which is what sends GetTexEnvValue on to the property's default name.
    return env && env->m_AssignedTextureID != 0 &&
           (wantedDimension == kTexEnvDimAny || env->m_Dimension == wantedDimension);
}

const TexEnv* BuiltinTexEnvOf(int32_t id)
{
    if (!IsBuiltinOfKind(id, kFastPropertyBuiltinTextureTag, kShaderTexEnvCount))
        return nullptr;
    return &GetBuiltinTexEnv(BuiltinIndexOf(id));
}

// The device counts both sheets as the property sheet (source 1): the block it may pass is
// looked at first (source 0).
int32_t DeviceSource(int32_t status)
{
    // Status 0 becomes source 1, where the global sheet's status already is; 2, 3 and 4 pass
    // through unchanged.
    return status == kLookupSheet ? kPropertySourceSheet : status;
}

// Linear search for the first usable entry. The result points at the caller's storage, which each
// step overwrites, so it lasts only as long as that variable.
const MaterialBlockProperty* FindBlockProperty(PropertyBlockPtr block, int32_t nameID, bool texture, int rows,
                                               MaterialBlockProperty& storage)
{
    if (!block || nameID == -1)
        return nullptr;
    const int32_t count = EngineGetMaterialPropertyCount(*block);
    for (int32_t i = 0; i < count; ++i)
    {
        // Rows count for numeric entries only. Floats and vectors are both asked for with one row,
        // so this test does not tell them apart. An entry without a value pointer is passed over,
        // and the sheets get their turn.
        if (EngineGetMaterialProperty(*block, i, &storage) && storage.nameID == nameID &&
            storage.isTexture == texture && (texture || storage.rows == rows) && storage.value)
            return &storage;
    }
    return nullptr;
}

const float* HookFloat(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID, int32_t* source)
{
    MaterialBlockProperty property;
    if (FindBlockProperty(block, nameID, false, 1, property))
    {
        *source = kPropertySourceBlock;
        // The pointer is taken out of the local record, which ends here; the values it points at
        // are not copied.
        return property.value;
    }
    int32_t status = 0;
    const float* value = GetFloatValue(sheet, GetGlobalShaderState(), nameID, &status);
    *source = DeviceSource(status);
    return value;
}

const float* HookVector(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID, int32_t* source)
{
    MaterialBlockProperty property;
    if (FindBlockProperty(block, nameID, false, 1, property))
    {
        *source = kPropertySourceBlock;
        return property.value;
    }
    int32_t status = 0;
    const Vector4f* value = GetVectorValue(sheet, GetGlobalShaderState(), nameID, &status);
    *source = DeviceSource(status);
    // GetVectorValue answers the zero vector when nothing is found, so there is always an x to
    // point at, with the other three components behind it.
    return &value->x;
}

const Matrix4x4f* HookMatrix(PropertyBlockPtr, PropertySheetPtr sheet, int32_t nameID, int32_t* source)
{
    // Block matrices are plain float runs; the device reads them through the block walk itself.
    int32_t status = 0;
    const Matrix4x4f* value = GetMatrixValue(sheet, GetGlobalShaderState(), nameID, &status);
    *source = DeviceSource(status);
    return value;
}

const TexEnv* HookTexEnv(PropertyBlockPtr, PropertySheetPtr sheet, int32_t nameID, int32_t* source)
{
    int32_t status = 0;
    const TexEnv* env = GetTexEnvValue(sheet, GetGlobalShaderState(), nameID, kTexEnvDimAny, &status);
    *source = DeviceSource(status);
    // The device counts a texture as missing (and a recorded list fetches it again) by null.
    return status == kLookupMissing || status == kLookupNoName ? nullptr : env;
}

const intptr_t* HookBuffer(PropertyBlockPtr, PropertySheetPtr sheet, int32_t nameID, int32_t* source)
{
    // The sheet keeps 32-bit handles; the device reads a pointer-sized one at once.
    thread_local intptr_t handle = 0;
    int32_t status = 0;
    // Later calls on the same thread reuse this slot, so the device has to read the handle before
    // it asks for another buffer. A missing buffer gives a pointer to 0, not null.
    handle = intptr_t(*GetBufferValue(sheet, GetGlobalShaderState(), nameID, &status));
    *source = DeviceSource(status);
    return &handle;
}

void HookTexEnvBinding(const TexEnv& env, TexEnvBindingData* out)
{
    // Resolving the default texture is a cache of the environment, not a change of its binding.
    GetTextureID(const_cast<TexEnv&>(env), out);
}

void HookTexEnvScaleOffset(const TexEnv& env, float out[4])
{
    const Vector4f st = env.GetScaleOffset();
    out[0] = st.x;
    out[1] = st.y;
    out[2] = st.z;
    out[3] = st.w;
}

const TexEnv* HookBuiltinTexEnv(int32_t index)
{
    // An index outside the table answers null instead of reading past it.
    return index >= 0 && index < kShaderTexEnvCount ? &GetBuiltinTexEnv(index) : nullptr;
}

void HookDestroySubProgram(SubProgram* subProgram)
{
    ORVEX_DELETE(subProgram, kMemShader);
}

void HookResolveStage(const FixedFunctionStageBinding* stage, PropertySheetPtr sheet, FixedFunctionStageValues* out)
{
    // A null stage leaves out as it was, so the caller's values stand.
    if (!stage)
        return;
    const GlobalShaderState& context = GetGlobalShaderState();
    int32_t status = 0;
    // The environment is never null: a missing texture gives the default one for any dimension,
    // which GetTextureID below binds as 2D with the built-in default texture.
    const TexEnv* env = GetTexEnvValue(sheet, context, stage->textureProperty, kTexEnvDimAny, &status);
    TexEnvBindingData binding;
    GetTextureID(const_cast<TexEnv&>(*env), &binding);
    out->texture = binding.textureID;
    out->mipBias = binding.mipBias;
    // GetTextureID keeps the high four bits of the record it fills, so only the low four, the
    // dimension, are passed on.
    out->dimension = binding.dimension & 0x0F;
    HookTexEnvScaleOffset(*env, out->scaleOffset);
    // The constant colour may be a literal, a property or a mix of both per component; it is
    // resolved now, against the same sheet as the texture.
    const Vector4f color = ResolveVectorVal(stage->constantColor, sheet, context);
    out->color[0] = color.x;
    out->color[1] = color.y;
    out->color[2] = color.z;
    out->color[3] = color.w;
    out->combinerColor = stage->colorCombiner;
    out->combinerAlpha = stage->alphaCombiner;
}
} // namespace

// A built-in vector id read as a float gives that vector's x component. An id found nowhere gives
// 0.
const float* GetFloatValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id, int32_t* status)
{
    return LookupValue<float>(
        sheet, context, id, status, kFastPropertyBuiltinVectorTag, &kZeroVector.x,
        [](const PropertySheet& s, int32_t i) { return s.FindFloat(i); },
        [](const BuiltinShaderParamValues& b, int i) { return i < kShaderVecCount ? &b.GetVector(i).x : nullptr; });
}

const Vector4f* GetVectorValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id,
                               int32_t* status)
{
    return LookupValue<Vector4f>(
        sheet, context, id, status, kFastPropertyBuiltinVectorTag, &kZeroVector,
        [](const PropertySheet& s, int32_t i) { return s.FindVector(i); },
        [](const BuiltinShaderParamValues& b, int i) { return i < kShaderVecCount ? &b.GetVector(i) : nullptr; });
}

// The default is identity rather than zero, so a missing matrix leaves what it multiplies
// unchanged.
const Matrix4x4f* GetMatrixValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id,
                                 int32_t* status)
{
    return LookupValue<Matrix4x4f>(
        sheet, context, id, status, kFastPropertyBuiltinMatrixTag, &Matrix4x4f::identity,
        [](const PropertySheet& s, int32_t i) { return s.FindMatrix(i); },
        [](const BuiltinShaderParamValues& b, int i) { return i < kShaderMatCount ? &b.GetMatrix(i) : nullptr; });
}

// Tries candidates in order and stops at the first that fits. The status is written before each
// test, so a candidate that fails leaves its status behind only until the next one, or the final
// default, replaces it.
const TexEnv* GetTexEnvValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id,
                             int32_t wantedDimension, int32_t* status)
{
    if (id == -1)
    {
        *status = kLookupNoName;
        return &GetDefaultTexEnv(wantedDimension);
    }
    if (!IsOrdinaryID(id))
    {
        // A built-in of another kind (a vector or matrix id) has no environment at all.
        const TexEnv* builtin = BuiltinTexEnvOf(id);
        if (!builtin)
        {
            *status = kLookupMissing;
            return &GetDefaultTexEnv(wantedDimension);
        }
        *status = kLookupBuiltin;
        // A built-in of the wrong dimension does not end the search; the sheets are still asked
        // for the same id.
        if (Fits(builtin, wantedDimension))
            return builtin;
    }
    if (sheet)
    {
        if (const TexEnv* env = sheet->FindTexEnv(id))
        {
            *status = kLookupSheet;
            if (Fits(env, wantedDimension))
                return env;
            // Nothing assigned: the property's default texture name ("white", "bump", ...).
            const int32_t defaultName = env->m_DefaultNameID;
            // The default name may be a built-in texture or an ordinary global property. For an
            // unassigned property whose default is a built-in 2D texture, a 2D request gets that
            // built-in with kLookupBuiltin, while a cube request goes on to the global sheet.
            if (defaultName != -1 && !IsOrdinaryID(defaultName))
            {
                if (const TexEnv* builtin = BuiltinTexEnvOf(defaultName))
                {
                    *status = kLookupBuiltin;
                    if (Fits(builtin, wantedDimension))
                        return builtin;
                }
            }
            else if (const TexEnv* global = context.sheet.FindTexEnv(defaultName))
            {
                *status = kLookupGlobal;
                if (Fits(global, wantedDimension))
                    return global;
            }
        }
    }
    // Asked under the property's own id, and only after its default name: a fitting default in the
    // sheet's entry therefore wins over a global texture of the same name.
    if (const TexEnv* global = context.sheet.FindTexEnv(id))
    {
        *status = kLookupGlobal;
        if (Fits(global, wantedDimension))
            return global;
    }
    *status = kLookupMissing;
    return &GetDefaultTexEnv(wantedDimension);
}

// Unlike GetTexEnvValue, this takes the first entry found even when no texture is assigned to it,
// and does not follow the default name. An unassigned entry in the sheet therefore still hides a
// global one.
int32_t GetTextureDimension(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id)
{
    if (id == -1)
        return -1;
    if (!IsOrdinaryID(id))
    {
        const TexEnv* builtin = BuiltinTexEnvOf(id);
        return builtin ? builtin->m_Dimension : -1;
    }
    if (sheet)
        if (const TexEnv* env = sheet->FindTexEnv(id))
            return env->m_Dimension;
    if (const TexEnv* env = context.sheet.FindTexEnv(id))
        return env->m_Dimension;
    return -1;
}

const uint32_t* GetBufferValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id,
                               int32_t* status)
{
    if (id == -1)
    {
        *status = kLookupNoName;
        return &kNoBuffer;
    }
    // Buffers have no built-ins; an entry holding handle 0 counts as missing.
    const auto find = [id](const PropertySheet& s) -> const uint32_t* {
        const auto& buffers = s.GetBuffersMap();
        const auto found = buffers.find(id);
        return found != buffers.end() && found->second != 0 ? &found->second : nullptr;
    };
    // A zero handle in the sheet does not hide the global sheet: with 0 here and 7 there, the
    // answer is 7 with kLookupGlobal.
    if (sheet)
        if (const uint32_t* value = find(*sheet))
        {
            *status = kLookupSheet;
            return value;
        }
    if (const uint32_t* value = find(context.sheet))
    {
        *status = kLookupGlobal;
        return value;
    }
    *status = kLookupMissing;
    return &kNoBuffer;
}

// Once ref names a property, val is ignored, even when the property is missing: val 1 with an
// unknown ref resolves to 0.
float ResolveFloatVal(const FloatVal& value, const PropertySheet* sheet, const GlobalShaderState& context)
{
    if (value.ref == -1)
        return value.val;
    int32_t status = 0;
    return *GetFloatValue(sheet, context, value.ref, &status);
}

Vector4f ResolveVectorVal(const VectorVal& value, const PropertySheet* sheet, const GlobalShaderState& context)
{
    // A reference for the whole vector overrides the components. Without one each component
    // resolves by itself, so (0.5, a property holding 2, 0, 1) gives (0.5, 2, 0, 1).
    if (value.ref != -1)
    {
        int32_t status = 0;
        return *GetVectorValue(sheet, context, value.ref, &status);
    }
    return Vector4f(ResolveFloatVal(value.val[0], sheet, context), ResolveFloatVal(value.val[1], sheet, context),
                    ResolveFloatVal(value.val[2], sheet, context), ResolveFloatVal(value.val[3], sheet, context));
}

const TexEnv* GetDefaultTexEnvs()
{
    // Made without a lock, so the first call must not run on two threads at once.
    if (!s_DefaultTexEnvs)
    {
        s_DefaultTexEnvs = new TexEnv[kTexEnvDimCount];
        // The position in the array is the dimension, which lets GetDefaultTexEnv index it
        // directly.
        for (int i = 0; i < kTexEnvDimCount; ++i)
            s_DefaultTexEnvs[i].m_Dimension = s_DefaultTexEnvs[i].m_PropertyDimension = i;
    }
    return s_DefaultTexEnvs;
}

const TexEnv& GetDefaultTexEnv(int dimension)
{
    // A dimension outside the table, such as -1, is answered with the kTexEnvDimNone environment,
    // so the reference is always valid.
    if (dimension < 0 || dimension >= kTexEnvDimCount)
        dimension = kTexEnvDimNone;
    return GetDefaultTexEnvs()[dimension];
}

void CleanupDefaultTexEnvs()
{
    // References handed out earlier dangle from here on. Clearing the pointer is what lets the
    // next use build a new array.
    delete[] s_DefaultTexEnvs;
    s_DefaultTexEnvs = nullptr;
}

// May change env: a none or any dimension is rewritten to 2D and stays so for later calls, while
// m_PropertyDimension keeps the declared one. An environment that already has a texture id is only
// read.
void GetTextureID(TexEnv& env, TexEnvBindingData* out)
{
    TextureID textureID = env.m_TextureID;
    if (textureID == 0)
    {
        // Nothing bound: an "any" or unknown property binds as 2D, and the built-in default
        // texture of its dimension is sampled (texture 0 until the built-ins exist).
        if (env.m_Dimension == kTexEnvDimNone || env.m_Dimension == kTexEnvDimAny)
            env.m_Dimension = kTexEnvDim2D;
        const int propertyDimension = env.m_PropertyDimension;
        const bool concrete = propertyDimension != kTexEnvDimNone && propertyDimension != kTexEnvDimAny;
        // The declared dimension goes first, and env.m_Dimension serves only when that is none or
        // any. By then it can no longer be either, so a concrete dimension is always asked for.
        textureID = GetDefaultTextureID(concrete ? propertyDimension : env.m_Dimension);
    }
    out->textureID = textureID;
    out->mipBias = env.m_MipBias;
    // Reads the old value of out, so the caller's high bits survive: 0x30 with dimension 2 becomes
    // 0x32.
    out->dimension = uint8_t((out->dimension & 0xF0u) | (uint32_t(env.m_Dimension) & 0x0Fu));
}

// The stage must not be null here, unlike in HookResolveStage. A texture property found nowhere
// passes dimension -1 on to the check.
bool HookTextureStageSupported(const FixedFunctionStageBinding* stage, PropertySheetPtr sheet)
{
    const int32_t dimension = GetTextureDimension(sheet, GetGlobalShaderState(), stage->textureProperty);
    return TextureStageDimensionSupported(*stage, dimension);
}

void InstallShaderDeviceHooks()
{
    // Starts from the installed table so that entries not set below survive. This is a copy: an
    // entry changed elsewhere before the set below would be overwritten with its old value.
    GfxDeviceEngineHooks hooks = GetGfxDeviceEngineHooks();
    hooks.GetFloatValueProp = &HookFloat;
    hooks.GetVectorValueProp = &HookVector;
    hooks.GetMatrixValueProp = &HookMatrix;
    hooks.GetTexEnvValueProp = &HookTexEnv;
    hooks.GetBufferValueProp = &HookBuffer;
    hooks.GetTexEnvBinding = &HookTexEnvBinding;
    hooks.GetTexEnvScaleOffset = &HookTexEnvScaleOffset;
    hooks.GetBuiltinTexEnv = &HookBuiltinTexEnv;
    hooks.DestroySubProgram = &HookDestroySubProgram;
    hooks.ResolveFixedFunctionStage = &HookResolveStage;
    hooks.TextureStageSupported = &HookTextureStageSupported;
    SetGfxDeviceEngineHooks(&hooks);
    MaterialPropertyBlock::InstallDeviceHooks();
    InstallViewportClearDeviceHook();
    SetBuiltinTexEnvBinder(&BindBuiltinTextureSlot);
}
} // namespace ShaderLab
