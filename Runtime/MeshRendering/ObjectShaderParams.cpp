/*
 * Loads the per-object shader values, namely lightmap transforms, light probe coefficients,
 * reflection probes and the LOD fade, before an object is drawn. Parameter slots are looked up by
 * name on first use and then shared by the setup functions. Those that work through a batch flush
 * it before changing a value, so that instances already queued draw with the values they were
 * queued under. Callers hold small state records that let repeated values skip both flush and
 * upload, which is right only while nothing else writes the same slots. The LOD fade goes to the
 * device and a keyword set instead, without a flush.
 */
#include "Runtime/MeshRendering/ObjectShaderParams.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include <cmath>
#include <cstring>

namespace
{
// Built-in vector slots, looked up by name once.
struct ObjectParamSlots
{
    // In this struct -1 means the name was not found; the setup code then skips that value.
    int lightmapST = -1;
    int dynamicLightmapST = -1;
    // Entries 0 to 2 are the first vectors for red, green and blue, 3 to 5 the second ones, and 6
    // is the vector all three share.
    int sh[7] = {-1, -1, -1, -1, -1, -1, -1};
    int specCubeHDR[2] = {-1, -1};
    int specCubeBoxMin[2] = {-1, -1};
    int specCubeBoxMax[2] = {-1, -1};
    int specCubeProbePosition[2] = {-1, -1};
    int32_t specCubeTexture[2] = {-1, -1};
};

int FindObjectVectorSlot(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    return index;
}

const ObjectParamSlots& GetObjectParamSlots()
{
    // The lambda runs once, on the first call. The built-in parameters must be registered by then,
    // because a slot missed here stays -1 for the rest of the run.
    static const ObjectParamSlots slots = []
    {
        ObjectParamSlots s;
        s.lightmapST = FindObjectVectorSlot("orvex_LightmapST");
        s.dynamicLightmapST = FindObjectVectorSlot("orvex_DynamicLightmapST");
        static const char* const kSHNames[7] = {"orvex_SHAr", "orvex_SHAg", "orvex_SHAb", "orvex_SHBr",
                                                "orvex_SHBg", "orvex_SHBb", "orvex_SHC"};
        for (int i = 0; i < 7; ++i)
            s.sh[i] = FindObjectVectorSlot(kSHNames[i]);
        s.specCubeHDR[0] = FindObjectVectorSlot("orvex_SpecCube0_HDR");
        s.specCubeBoxMin[0] = FindObjectVectorSlot("orvex_SpecCube0_BoxMin");
        s.specCubeBoxMax[0] = FindObjectVectorSlot("orvex_SpecCube0_BoxMax");
        s.specCubeProbePosition[0] = FindObjectVectorSlot("orvex_SpecCube0_ProbePosition");
        s.specCubeHDR[1] = FindObjectVectorSlot("orvex_SpecCube1_HDR");
        s.specCubeBoxMin[1] = FindObjectVectorSlot("orvex_SpecCube1_BoxMin");
        s.specCubeBoxMax[1] = FindObjectVectorSlot("orvex_SpecCube1_BoxMax");
        s.specCubeProbePosition[1] = FindObjectVectorSlot("orvex_SpecCube1_ProbePosition");
        int texture = -1;
        // The tag marks the value as a built-in texture, and the low bits hold its index.
        if (FindBuiltinTexParam("orvex_SpecCube0", &texture))
            s.specCubeTexture[0] = int32_t(kFastPropertyBuiltinTextureTag | uint32_t(texture));
        if (FindBuiltinTexParam("orvex_SpecCube1", &texture))
            s.specCubeTexture[1] = int32_t(kFastPropertyBuiltinTextureTag | uint32_t(texture));
        return s;
    }();
    return slots;
}

void SetObjectVector(BatchRenderer& batch, int slot, const Vector4f& value)
{
    if (slot >= 0)
        batch.SetBuiltinVector(slot, value);
}

// One usable index is enough: 0xffff at 0 and 3 at 1 gives true.
bool HasUsableLightmap(const BaseRenderer& renderer)
{
    // 0xfffe and 0xffff both mean "no lightmap to sample"
    return renderer.GetLightmapIndexRaw(0) < 0xfffe || renderer.GetLightmapIndexRaw(1) < 0xfffe;
}

const Vector4f kDefaultLightmapST(1.0f, 1.0f, 0.0f, 0.0f);

int g_LODFadePercentageKeyword = -1;
int g_LODFadeCrossfadeKeyword = -1;

// The keyword registry may have been rebuilt since the indices were taken.
void EnsureLODFadeKeywords()
{
    // The negative test comes first so that GetName is not asked for index -1. If either name no
    // longer matches, both keywords are taken again.
    if (g_LODFadePercentageKeyword < 0 ||
        std::strcmp(ShaderKeyword::GetName(g_LODFadePercentageKeyword), "LOD_FADE_PERCENTAGE") != 0 ||
        std::strcmp(ShaderKeyword::GetName(g_LODFadeCrossfadeKeyword), "LOD_FADE_CROSSFADE") != 0)
        InitLODFadeKeywords();
}
} // namespace

void SetupObjectLightmapST(BatchRenderer& batch, LightmapSTState& state, const BaseRenderer& renderer,
                           bool forceDefault)
{
    const ObjectParamSlots& slots = GetObjectParamSlots();
    // A lightmapped object flushes and sends its own values on every call; only the default is
    // remembered.
    if (HasUsableLightmap(renderer) && !forceDefault)
    {
        batch.Flush();
        SetObjectVector(batch, slots.lightmapST, renderer.GetLightmapST(0));
        SetObjectVector(batch, slots.dynamicLightmapST, renderer.GetLightmapST(1));
        // The slots no longer hold the default, so the next object without a lightmap must send it
        // again.
        state.defaultSent = false;
        return;
    }
    if (state.defaultSent)
        return;
    batch.Flush();
    SetObjectVector(batch, slots.lightmapST, kDefaultLightmapST);
    SetObjectVector(batch, slots.dynamicLightmapST, kDefaultLightmapST);
    state.defaultSent = true;
}

// Sends one transform straight to the device instead of through the built-in slots. It keeps no
// state, so every call flushes.
void SetupVertexLitLightmapST(BatchRenderer& batch, const BaseRenderer& renderer, bool forceDefault)
{
    batch.Flush();
    const Vector4f& st =
        HasUsableLightmap(renderer) && !forceDefault ? renderer.GetLightmapST(0) : kDefaultLightmapST;
    batch.GetDevice().SetLightmapST(st.GetPtr());
}

void SetupObjectLightProbes(BatchRenderer& batch, const SphericalHarmonicsL2& coefficients)
{
    batch.Flush();
    const ObjectParamSlots& slots = GetObjectParamSlots();
    const float* k = coefficients.sh;
    for (int channel = 0; channel < 3; ++channel)
    {
        const float* c = k + channel * SphericalHarmonicsL2::kCoefficients;
        // c[6] is split as in c[6] * (3z² - 1): the -1 part joins the constant and the factor 3
        // goes to the second vector. With c[0] = 0.5 and c[6] = 0.1 the constant is 0.4 and the
        // other term 0.3.
        SetObjectVector(batch, slots.sh[channel], Vector4f(c[3], c[1], c[2], c[0] - c[6]));
        SetObjectVector(batch, slots.sh[3 + channel], Vector4f(c[4], c[5], 3.0f * c[6], c[7]));
    }
    // The ninth coefficient of each colour. The literal 9 and 18 rely on kCoefficients being 9.
    SetObjectVector(batch, slots.sh[6], Vector4f(k[8], k[9 + 8], k[18 + 8], 1.0f));
}

bool SetupObjectLightProbesIfChanged(BatchRenderer& batch, LightProbeState& state,
                                     const SphericalHarmonicsL2& coefficients)
{
    // Compares bytes, without tolerance. Values that are equal but differ in bits, such as 0.0 and
    // -0.0, are merely sent again.
    if (state.valid && std::memcmp(state.last.sh, coefficients.sh, sizeof(coefficients.sh)) == 0)
        return false;
    SetupObjectLightProbes(batch, coefficients);
    state.last = coefficients;
    state.valid = true;
    return true;
}

// Sends both probes in every case, with the box turned from centre and extents into corners:
// centre 5 and extent 2 give 3 and 7.
void SetupObjectReflectionProbes(BatchRenderer& batch, const ReflectionProbeBlendData& data)
{
    batch.Flush();
    const ObjectParamSlots& slots = GetObjectParamSlots();
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbeBlendEntry& probe = data.probes[i];
        if (slots.specCubeTexture[i] != -1)
            batch.SetBuiltinTexture(slots.specCubeTexture[i], kTexDimCUBE, probe.texture);
        const Vector3f boxMin = probe.boxCenter - probe.boxExtents;
        const Vector3f boxMax = probe.boxCenter + probe.boxExtents;
        const float* decode = probe.decodeValues;
        SetObjectVector(batch, slots.specCubeHDR[i], Vector4f(decode[0], decode[1], decode[2], decode[3]));
        // only probe 0's box minimum carries the blend weight
        SetObjectVector(batch, slots.specCubeBoxMin[i],
                        Vector4f(boxMin.x, boxMin.y, boxMin.z, i == 0 ? data.blendFactor : 1.0f));
        SetObjectVector(batch, slots.specCubeBoxMax[i], Vector4f(boxMax.x, boxMax.y, boxMax.z, 1.0f));
        // The fourth component carries the box projection setting.
        SetObjectVector(batch, slots.specCubeProbePosition[i],
                        Vector4f(probe.probePosition.x, probe.probePosition.y, probe.probePosition.z,
                                 probe.boxProjection));
    }
}

// Returns true if the values were sent. A state that is not yet valid forces the first upload,
// whatever it holds.
bool SetupObjectReflectionProbesIfChanged(BatchRenderer& batch, ReflectionProbeState& state,
                                          const ReflectionProbeBlendData& data)
{
    if (state.valid && state.last.SameAs(data))
        return false;
    SetupObjectReflectionProbes(batch, data);
    state.last = data;
    state.valid = true;
    return true;
}

void InitLODFadeKeywords()
{
    g_LODFadePercentageKeyword = ShaderKeyword::Create("LOD_FADE_PERCENTAGE");
    g_LODFadeCrossfadeKeyword = ShaderKeyword::Create("LOD_FADE_CROSSFADE");
}

// The sign picks the keyword and the size is the amount: -0.25 sends 0.25 with
// LOD_FADE_PERCENTAGE, 0.25 sends the same with LOD_FADE_CROSSFADE. Zero turns both off.
void SetupObjectLODFade(GfxDevice& device, ShaderKeywordState& keywords, float fade)
{
    EnsureLODFadeKeywords();
    device.SetLODFade(std::fabs(fade));
    ShaderKeywordSet& set = keywords.keywords;
    if (fade < 0.0f)
    {
        // Each branch sets both keywords, since the set may still hold the previous object's
        // choice.
        set.Enable(g_LODFadePercentageKeyword);
        set.Disable(g_LODFadeCrossfadeKeyword);
    }
    else if (fade > 0.0f)
    {
        set.Disable(g_LODFadePercentageKeyword);
        set.Enable(g_LODFadeCrossfadeKeyword);
    }
    else
    {
        set.Disable(g_LODFadePercentageKeyword);
        set.Disable(g_LODFadeCrossfadeKeyword);
    }
}
