/*
 * Maps names of built-in shader parameters to fixed indices and back, in four groups: per-object
 * matrices, vectors, other matrices and textures. A name's place in its table is its index, so the
 * tables have to follow the order of the index constants. Index-to-name calls read the tables
 * directly and work at any time. Name-to-index calls search lists held in one shared record, so
 * they may run only between Create, which builds it, and Destroy, which frees it. The object
 * matrix slot setter searches its table itself, and a last function gives a value block its
 * starting state.
 */
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace
{
// A further name for an entry a table already has. The index is a plain number, so it must be
// changed by hand when entries of that table move.
struct BuiltinAlias
{
    const char* name;
    int index;
};

// Read in two ways: copied into the lookup lists by Create, and searched directly by
// SetBuiltinObjectMatrixSlot, where the place found is also the slot that is filled.
const char* const kObjectMatrixNames[] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "_glesNormalMatrix",
};

// The first 32 entries are four runs of eight: light colours at 0, positions at 8, spot directions
// at 16 and attenuations at 24. kVectorAliases relies on these places, so a name put in before
// them shifts what the aliases mean.
const char* const kVectorNames[] = {
    "orvex_LightColor0",
    "orvex_LightColor1",
    "orvex_LightColor2",
    "orvex_LightColor3",
    "orvex_LightColor4",
    "orvex_LightColor5",
    "orvex_LightColor6",
    "orvex_LightColor7",
    "orvex_LightPosition0",
    "orvex_LightPosition1",
    "orvex_LightPosition2",
    "orvex_LightPosition3",
    "orvex_LightPosition4",
    "orvex_LightPosition5",
    "orvex_LightPosition6",
    "orvex_LightPosition7",
    "orvex_SpotDirection0",
    "orvex_SpotDirection1",
    "orvex_SpotDirection2",
    "orvex_SpotDirection3",
    "orvex_SpotDirection4",
    "orvex_SpotDirection5",
    "orvex_SpotDirection6",
    "orvex_SpotDirection7",
    "orvex_LightAtten0",
    "orvex_LightAtten1",
    "orvex_LightAtten2",
    "orvex_LightAtten3",
    "orvex_LightAtten4",
    "orvex_LightAtten5",
    "orvex_LightAtten6",
    "orvex_LightAtten7",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "orvex_OrthoParams",
    "_LightPositionRange",
    "orvex_Ambient",
    "orvex_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "orvex_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "orvex_ShadowSplitSpheres0",
    "orvex_ShadowSplitSpheres1",
    "orvex_ShadowSplitSpheres2",
    "orvex_ShadowSplitSpheres3",
    "orvex_ShadowSplitSqRadii",
    "orvex_ShadowCascadeScales",
    "orvex_ShadowFadeCenterAndType",
    "orvex_LODFade",
    "orvex_LightmapST",
    "orvex_DynamicLightmapST",
    "orvex_SHAr",
    "orvex_SHAg",
    "orvex_SHAb",
    "orvex_SHBr",
    "orvex_SHBg",
    "orvex_SHBb",
    "orvex_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "orvex_DeltaTime",
    "orvex_4LightPosX0",
    "orvex_4LightPosY0",
    "orvex_4LightPosZ0",
    "orvex_4LightAtten0",
    "orvex_FogStart",
    "orvex_FogEnd",
    "orvex_FogDensity",
    "orvex_FogColor",
    "orvex_FogParams",
    "orvex_ColorSpaceGrey",
    "orvex_ColorSpaceDouble",
    "orvex_ColorSpaceLuminance",
    "orvex_LightGammaCorrectionConsts",
    "orvex_NPOTScale",
    "orvex_CameraWorldClipPlanes0",
    "orvex_CameraWorldClipPlanes1",
    "orvex_CameraWorldClipPlanes2",
    "orvex_CameraWorldClipPlanes3",
    "orvex_CameraWorldClipPlanes4",
    "orvex_CameraWorldClipPlanes5",
    "orvex_AmbientSky",
    "orvex_AmbientEquator",
    "orvex_AmbientGround",
    "orvex_ColorSpaceDielectricSpec",
    "_PlanarReflection0",
    "_PlanarReflection1",
    "_PlanarReflection2",
    "_PlanarReflectionTangent0",
    "_PlanarReflectionTangent1",
    "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0",
    "_PlanarReflectionBiTangent1",
    "_PlanarReflectionBiTangent2",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "blackCube_TexelSize",
    "lightmap_TexelSize",
    "orvex_Lightmap_TexelSize",
    "orvex_LightmapInd_TexelSize",
    "orvex_DynamicLightmap_TexelSize",
    "orvex_DynamicLightmapDirectionality_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize",
    "_DitherMaskLOD2D_TexelSize",
    "orvex_RandomRotation16_TexelSize",
    "orvex_NHxRoughness_TexelSize",
    "orvex_SpecCube_TexelSize",
    "white_HDR",
    "black_HDR",
    "red_HDR",
    "gray_HDR",
    "grey_HDR",
    "grayscaleRamp_HDR",
    "greyscaleRamp_HDR",
    "bump_HDR",
    "blackCube_HDR",
    "lightmap_HDR",
    "orvex_Lightmap_HDR",
    "orvex_LightmapInd_HDR",
    "orvex_DynamicLightmap_HDR",
    "orvex_DynamicLightmapDirectionality_HDR",
    "_LightTextureB0_HDR",
    "_GUIClipTexture_HDR",
    "_DitherMaskLOD_HDR",
    "_DitherMaskLOD2D_HDR",
    "orvex_RandomRotation16_HDR",
    "orvex_NHxRoughness_HDR",
    "orvex_SpecCube0_HDR",
    "orvex_SpecCube0_BoxMax",
    "orvex_SpecCube0_BoxMin",
    "orvex_SpecCube0_ProbePosition",
    "orvex_SpecCube1_HDR",
    "orvex_SpecCube1_BoxMax",
    "orvex_SpecCube1_BoxMin",
    "orvex_SpecCube1_ProbePosition",
    "_glesFFColor",
    "_glesTextureEnvColor0",
    "_glesTextureEnvColor1",
    "_glesTextureEnvColor2",
    "_glesTextureEnvColor3",
    "_glesTextureST0",
    "_glesTextureST1",
    "_glesTextureST2",
    "_glesTextureST3",
    "_glesFrontMaterial.emission",
    "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular",
    "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference",
    "_glesFogColor",
    "_glesFogParams",
    "_glesLightColor0",
    "_glesLightColor1",
    "_glesLightColor2",
    "_glesLightColor3",
    "_glesLightColor4",
    "_glesLightColor5",
    "_glesLightColor6",
    "_glesLightColor7",
};

// _World2Shadow and its three numbered followers sit at 5 to 8, which is where kMatrixAliases
// points.
const char* const kMatrixNames[] = {
    "orvex_MatrixV",
    "glstate_matrix_projection",
    "orvex_MatrixVP",
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "orvex_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
    "orvex_CameraProjection",
    "orvex_CameraInvProjection",
};

// Spelling variants here are entries of their own, not aliases: gray is 3 and grey is 4, so
// looking up one never gives the other's index.
const char* const kTexNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "orvex_Lightmap",
    "orvex_LightmapInd",
    "orvex_DynamicLightmap",
    "orvex_DynamicDirectionality",
    "orvex_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "orvex_RandomRotation16",
    "orvex_NHxRoughness",
    "orvex_SpecCube0",
    "orvex_SpecCube1",
    "_PlanarReflectionTex0",
    "_PlanarReflectionTex1",
    "_PlanarReflectionTex2",
};

// Each index is the start of a run in kVectorNames plus the light number: glstate_light2_position
// is 8 + 2 = 10, the entry orvex_LightPosition2. Only lights 0 to 3 have such names.
const BuiltinAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},
    {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},
    {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},
    {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},
    {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16},
    {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};

// Two of these names lead to entry 5, so the first shadow matrix is found with or without the
// trailing 0.
const BuiltinAlias kMatrixAliases[] = {
    {"orvex_World2Shadow", 5},
    {"orvex_World2Shadow0", 5},
    {"orvex_World2Shadow1", 6},
    {"orvex_World2Shadow2", 7},
    {"orvex_World2Shadow3", 8},
};

// These catch a missing or surplus name at compile time, but not a wrong order: two swapped names
// still compile and then yield each other's index.
static_assert(sizeof(kObjectMatrixNames) / sizeof(kObjectMatrixNames[0]) == kShaderInstanceMatCount);
static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == kShaderVecCount);
static_assert(sizeof(kMatrixNames) / sizeof(kMatrixNames[0]) == kShaderMatCount);
static_assert(sizeof(kTexNames) / sizeof(kTexNames[0]) == kShaderTexEnvCount);

// Keeps the pointer and not a copy of the text. That holds because the names are string literals,
// which outlive the record.
struct LookupEntry
{
    const char* name;
    int32_t index;
};
using LookupList = std::vector<LookupEntry>;

// One list per group, so a name is matched only within the group the caller asks for.
struct LookupRecord
{
    LookupList objectMatrices;
    LookupList vectors;
    LookupList matrices;
    LookupList textures;
};
// Null means the lists are not built. The pointer is shared by all lookups and changed without a
// lock, so Create and Destroy must not run at the same time as a lookup.
LookupRecord* s_Lookups = nullptr;

// N is deduced from the array itself, so the loop bound follows the table when names are added. A
// group without aliases passes null and 0, and the alias loop then does not run.
template <size_t N>
void Fill(LookupList& list, const char* const (&names)[N], const BuiltinAlias* aliases, size_t aliasCount)
{
    list.reserve(N + aliasCount);
    for (size_t i = 0; i < N; ++i)
        list.push_back({names[i], static_cast<int32_t>(i)});
    for (size_t i = 0; i < aliasCount; ++i)
        list.push_back({aliases[i].name, aliases[i].index});
    // Ordered by strcmp, that is by byte value with case kept apart. Sorting moves entries away
    // from their table places, which is why each one carries its index.
    std::sort(list.begin(), list.end(),
              [](const LookupEntry& a, const LookupEntry& b) { return std::strcmp(a.name, b.name) < 0; });
}

bool Find(const LookupList& list, const char* name, int* outIndex)
{
    assert(s_Lookups && "BuiltinParamLookups::Create first");
    // A null name counts as not found, as strcmp may not be given one.
    if (!name)
        return false;
    for (const LookupEntry& entry : list)
    {
        // The whole name must match, case included. An alias and the main name of the same
        // parameter give the same index.
        if (std::strcmp(entry.name, name) == 0)
        {
            // outIndex may be null when the caller only wants to know whether the name exists. On
            // a miss it is left untouched, so the return value has to be checked before it is
            // used.
            if (outIndex)
                *outIndex = entry.index;
            return true;
        }
    }
    return false;
}
} // namespace

// The reverse of the lookup by name. The range is checked by assert alone, so a build without
// asserts relies on the caller to pass a valid index.
const char* BuiltinShaderObjectMatrixParamName(int index)
{
    assert(index >= 0 && index < kShaderInstanceMatCount);
    return kObjectMatrixNames[index];
}
// Gives the table's own name, never an alias: glstate_light0_diffuse is found as index 0, but
// index 0 comes back as orvex_LightColor0.
const char* BuiltinShaderParamName(int index)
{
    assert(index >= 0 && index < kShaderVecCount);
    return kVectorNames[index];
}
const char* BuiltinShaderMatrixParamName(int index)
{
    assert(index >= 0 && index < kShaderMatCount);
    return kMatrixNames[index];
}
// The pointer returned is to a string literal: it stays valid after Destroy and must not be freed.
const char* BuiltinShaderTexParamName(int index)
{
    assert(index >= 0 && index < kShaderTexEnvCount);
    return kTexNames[index];
}

void BuiltinParamLookups::Create()
{
    // A repeated call keeps the existing lists. Calls are not counted, so a single Destroy ends
    // the lookups for everyone who called Create.
    if (s_Lookups)
        return;
    s_Lookups = new LookupRecord;
    Fill(s_Lookups->objectMatrices, kObjectMatrixNames, nullptr, 0);
    // Only the vector and matrix groups have aliases; their counts come from the arrays, so a new
    // alias needs no change here.
    Fill(s_Lookups->vectors, kVectorNames, kVectorAliases, sizeof(kVectorAliases) / sizeof(kVectorAliases[0]));
    Fill(s_Lookups->matrices, kMatrixNames, kMatrixAliases, sizeof(kMatrixAliases) / sizeof(kMatrixAliases[0]));
    Fill(s_Lookups->textures, kTexNames, nullptr, 0);
}

void BuiltinParamLookups::Destroy()
{
    delete s_Lookups;
    // Cleared so that a second Destroy deletes null, which does nothing, and a later Create builds
    // the lists anew.
    s_Lookups = nullptr;
}

// This and the three lookups below reach their list through s_Lookups, so Create must have run
// first.
bool FindBuiltinObjectMatrixParam(const char* name, int* outIndex) { return Find(s_Lookups->objectMatrices, name, outIndex); }
bool FindBuiltinVectorParam(const char* name, int* outIndex) { return Find(s_Lookups->vectors, name, outIndex); }
bool FindBuiltinMatrixParam(const char* name, int* outIndex) { return Find(s_Lookups->matrices, name, outIndex); }
bool FindBuiltinTexParam(const char* name, int* outIndex) { return Find(s_Lookups->textures, name, outIndex); }

// Records a, b, c and d in the slot whose place matches the name: "_Object2World" fills slots[2].
// The array parameter is really a pointer, so the caller must provide all kShaderInstanceMatCount
// slots. An unknown or null name returns false and changes no slot.
bool SetBuiltinObjectMatrixSlot(BuiltinObjectMatrixSlot slots[kShaderInstanceMatCount], const char* name, int32_t a,
                                int16_t b, int16_t c, int32_t d)
{
    if (!name)
        return false;
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
    {
        if (std::strcmp(kObjectMatrixNames[i], name) == 0)
        {
            slots[i].index = a;
            slots[i].rows = b;
            slots[i].columns = c;
            slots[i].constantBufferWord = d;
            return true;
        }
    }
    return false;
}

// Clears the vectors and matrices and then sets the light positions, in that order, since the
// clearing would wipe them. Other members of the block are not touched.
void InitBuiltinParamValues(BuiltinShaderParamValues& block)
{
    std::memset(block.vectors, 0, sizeof(block.vectors));
    std::memset(block.matrices, 0, sizeof(block.matrices));
    // Walks eight neighbouring entries, so the light position constants must stay consecutive, as
    // their names are in kVectorNames. Only x becomes 1; the other components keep the zero from
    // above.
    for (int i = 0; i < 8; ++i)
        block.vectors[kShaderVecLightPosition0 + i].x = 1.0f;
}
