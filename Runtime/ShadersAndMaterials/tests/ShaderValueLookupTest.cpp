// The value lookups (where a property's value comes from, and what answers when nothing has it),
// the default environments, an environment's device binding and the lookups the device reaches
// through its hooks.
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderPropertyTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace ShaderLab;

namespace
{
// Selects the getter a case calls and the checks made on its answer.
enum class LookupKind
{
    Float,
    Vector,
    Matrix,
    Texture,
};

// One lookup with the source and value it must report. The values set in SetUp differ from one
// source to the next, so the first float shows which source answered.
struct LookupCase
{
    const char* label;
    LookupKind kind;
    const char* name; // null: id -1
    // Read for textures alone. 5 accepts a texture of any dimension.
    int32_t wantedDimension;
    int32_t status;
    float first; // the first float of the answer (textures: the answer's assigned texture ID)
    int32_t dimension = -1; // textures: the answer's dimension
};

// The sheet is asked first, then the global sheet, then the built-ins. A built-in of another type
// counts as missing: _Time holds a vector, so it answers a float with its x and a vector whole,
// but not a matrix or a texture. A sheet texture of the wrong dimension is passed over as well,
// and the default environment of the wanted dimension answers.
const LookupCase kLookupCases[] = {
    {"float in the sheet", LookupKind::Float, "_LookupSheetFloat", 0, kLookupSheet, 3.0f},
    {"float in the global sheet", LookupKind::Float, "_LookupGlobalFloat", 0, kLookupGlobal, 5.0f},
    {"the sheet before the global sheet", LookupKind::Float, "_LookupBothFloat", 0, kLookupSheet, 6.0f},
    {"float of a built-in vector", LookupKind::Float, "_Time", 0, kLookupBuiltin, 7.0f},
    {"float of id -1", LookupKind::Float, nullptr, 0, kLookupNoName, 0.0f},
    {"float nowhere", LookupKind::Float, "_LookupMissing", 0, kLookupMissing, 0.0f},
    {"float of a built-in matrix", LookupKind::Float, "glstate_matrix_projection", 0, kLookupMissing, 0.0f},
    {"vector in the sheet", LookupKind::Vector, "_LookupSheetVector", 0, kLookupSheet, 2.0f},
    {"vector of a built-in", LookupKind::Vector, "_Time", 0, kLookupBuiltin, 7.0f},
    {"vector nowhere: zeros", LookupKind::Vector, "_LookupMissing", 0, kLookupMissing, 0.0f},
    {"vector of a built-in texture", LookupKind::Vector, "white", 0, kLookupMissing, 0.0f},
    {"matrix in the global sheet", LookupKind::Matrix, "_LookupGlobalMatrix", 0, kLookupGlobal, 9.0f},
    {"matrix nowhere: identity", LookupKind::Matrix, "_LookupMissing", 0, kLookupMissing, 1.0f},
    {"matrix of id -1: identity", LookupKind::Matrix, nullptr, 0, kLookupNoName, 1.0f},
    {"matrix of a built-in vector", LookupKind::Matrix, "_Time", 0, kLookupMissing, 1.0f},
    {"texture in the sheet", LookupKind::Texture, "_LookupSheetTex", 2, kLookupSheet, 41.0f, 2},
    {"texture of the wrong dimension", LookupKind::Texture, "_LookupSheetTex", 3, kLookupMissing, 0.0f, 3},
    {"texture of any dimension", LookupKind::Texture, "_LookupSheetTex", 5, kLookupSheet, 41.0f, 2},
    {"texture in the global sheet", LookupKind::Texture, "_LookupGlobalTex", 2, kLookupGlobal, 42.0f, 2},
    {"empty slot with default white", LookupKind::Texture, "_LookupWhiteDefault", 2, kLookupBuiltin, 77.0f, 2},
    {"empty slot with a global default", LookupKind::Texture, "_LookupNamedDefault", 2, kLookupGlobal, 42.0f, 2},
    {"built-in texture", LookupKind::Texture, "white", 2, kLookupBuiltin, 77.0f, 2},
    {"texture nowhere, dimension 3", LookupKind::Texture, "_LookupMissing", 3, kLookupMissing, 0.0f, 3},
    {"texture nowhere, cube", LookupKind::Texture, "_LookupMissing", 4, kLookupMissing, 0.0f, 4},
    {"vector built-in asked as a texture", LookupKind::Texture, "_Time", 2, kLookupMissing, 0.0f, 2},
};

class ShaderValueLookupTest : public testing::TestWithParam<LookupCase>
{
protected:
    // Places a different value in each source. The global sheet and the built-in environment are
    // shared with other tests, so TearDown has to undo what is written to them here.
    void SetUp() override
    {
        GlobalShaderState& global = GetGlobalShaderState();
        m_Sheet.SetFloat(FastPropertyName("_LookupSheetFloat"), 3.0f);
        global.sheet.SetFloat(FastPropertyName("_LookupGlobalFloat"), 5.0f);
        m_Sheet.SetFloat(FastPropertyName("_LookupBothFloat"), 6.0f);
        // The same name with a different value: an answer of 60 instead of 6 would mean the global
        // sheet was asked first.
        global.sheet.SetFloat(FastPropertyName("_LookupBothFloat"), 60.0f);
        m_Sheet.SetVector(FastPropertyName("_LookupSheetVector"), Vector4f(2, 0, 0, 0));
        Matrix4x4f matrix = Matrix4x4f::identity;
        // Identity has 1 here, so 9 tells the stored matrix from the fallback.
        matrix[0] = 9.0f;
        global.sheet.SetMatrix(FastPropertyName("_LookupGlobalMatrix"), matrix);
        // Built-in vectors are kept by the device and not by a sheet, so they are written to the
        // recording device that the lookups will ask.
        m_Device.Device().GetBuiltinParamValues().GetVector(FastPropertyName("_Time").BuiltinIndex()) =
            Vector4f(7, 8, 9, 10);

        m_Sheet.SetTextureWithID(FastPropertyName("_LookupSheetTex"), 41, 4, 4, 0.25f, 0.25f, 1, 1);
        global.sheet.SetTextureWithID(FastPropertyName("_LookupGlobalTex"), 42, 4, 4, 0.25f, 0.25f, 1, 1);
        // Slots a material declared but never filled: they fall back to their default's name.
        m_Sheet.SetTexture(FastPropertyName("_LookupWhiteDefault"), nullptr)->m_DefaultNameID =
            FastPropertyName("white").index;
        m_Sheet.SetTexture(FastPropertyName("_LookupNamedDefault"), nullptr)->m_DefaultNameID =
            FastPropertyName("_LookupGlobalTex").index;
        // The pointer is kept so that TearDown can reset the same environment.
        m_White = &GetBuiltinTexEnv(FastPropertyName("white").BuiltinIndex());
        m_White->SetTexture(77, kTexEnvDim2D, nullptr, nullptr);
    }

    void TearDown() override
    {
        GlobalShaderState& global = GetGlobalShaderState();
        global.sheet.Clear();
        // The environment outlives the fixture; left alone, it would still answer with texture 77
        // in later tests.
        m_White->SetTexture(0, kTexEnvDimNone, nullptr, nullptr);
    }

    RecordingDeviceScope m_Device{kGfxRendererGLES30};
    PropertySheet m_Sheet;
    TexEnv* m_White = nullptr;
};

TEST_P(ShaderValueLookupTest, AnswersWithItsSource)
{
    const LookupCase& c = GetParam();
    const GlobalShaderState& context = GetGlobalShaderState();
    // A null name stands for a property without an id, which the getters must tell from an id that
    // no source holds.
    const int32_t id = c.name ? FastPropertyName(c.name).index : -1;
    // A value outside the expected statuses, so a getter that leaves the status unwritten fails
    // the last check.
    int32_t status = -99;
    switch (c.kind)
    {
    case LookupKind::Float:
        EXPECT_EQ(*GetFloatValue(&m_Sheet, context, id, &status), c.first);
        break;
    case LookupKind::Vector:
    {
        const Vector4f& v = *GetVectorValue(&m_Sheet, context, id, &status);
        EXPECT_EQ(v.x, c.first);
        // Covers both failures, no name and missing, and relies on their being numbered from
        // kLookupNoName upwards. The whole vector is compared, since x alone would not show a
        // stray value in the rest.
        if (c.status >= kLookupNoName)
        {
            EXPECT_EQ(v, Vector4f(0, 0, 0, 0));
        }
        break;
    }
    case LookupKind::Matrix:
    {
        const Matrix4x4f& m = *GetMatrixValue(&m_Sheet, context, id, &status);
        EXPECT_EQ(m[0], c.first);
        // A matrix falls back to identity and not to zeros, so an unset transform leaves positions
        // as they are.
        if (c.status >= kLookupNoName)
        {
            EXPECT_TRUE(m.IsIdentity());
        }
        break;
    }
    case LookupKind::Texture:
    {
        const TexEnv* env = GetTexEnvValue(&m_Sheet, context, id, c.wantedDimension, &status);
        // Stops the case here, because the next checks read through the pointer.
        ASSERT_NE(env, nullptr);
        // The table holds one float column for all kinds; IDs this small convert to float exactly.
        EXPECT_EQ(float(env->m_AssignedTextureID), c.first);
        EXPECT_EQ(env->m_Dimension, c.dimension);
        if (c.status == kLookupMissing)
        {
            // Compares addresses: a missing texture must give the shared default environment
            // itself, not an equal copy.
            EXPECT_EQ(env, &GetDefaultTexEnv(c.wantedDimension));
        }
        break;
    }
    }
    // Checked once for all four kinds, after the getter has written it.
    EXPECT_EQ(status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderValueLookupTest, testing::ValuesIn(kLookupCases),
                         [](const testing::TestParamInfo<LookupCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "matrix nowhere: identity" becomes
                             // matrix_nowhere__identity. Names must also be unique, so two labels
                             // may not differ in punctuation alone.
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The array is indexed by dimension, and each environment carries its own index as its dimension.
// A default name of -1 means that no further lookup follows from it.
TEST(ShaderValueLookupStandaloneTest, TheSixDefaultEnvironmentsAreUnboundWithIdentityTiling)
{
    const TexEnv* envs = GetDefaultTexEnvs();
    for (int i = 0; i < kTexEnvDimCount; ++i)
    {
        EXPECT_EQ(&GetDefaultTexEnv(i), &envs[i]);
        EXPECT_EQ(envs[i].m_Dimension, i);
        EXPECT_EQ(envs[i].m_PropertyDimension, i);
        EXPECT_EQ(envs[i].m_AssignedTextureID, 0u);
        EXPECT_EQ(envs[i].m_DefaultNameID, -1);
        // Scale 1, 1 and offset 0, 0 leave texture coordinates unchanged.
        EXPECT_EQ(envs[i].GetScaleOffset(), Vector4f(1, 1, 0, 0));
        EXPECT_EQ(envs[i].GetTexture(), nullptr);
    }
}

TEST(ShaderValueLookupStandaloneTest, GetTextureIDOfAnUnboundAnyPropertyBindsTwoDimensions)
{
    // No texture is set, so the binding has to settle on a real dimension by itself.
    TexEnv any("", kTexEnvDimAny);
    TexEnvBindingData binding;
    binding.dimension = 0xA0; // the high bits belong to the caller
    GetTextureID(any, &binding);
    EXPECT_EQ(binding.textureID, 0u);
    // The low four bits take the dimension and the rest is kept: 0xA0 with 2 gives 0xA2.
    EXPECT_EQ(binding.dimension, 0xA0 | kTexEnvDim2D);
    // The call changes the environment too: it is two-dimensional from now on and no longer any.
    EXPECT_EQ(any.m_Dimension, kTexEnvDim2D);

    TexEnv volume("", kTexEnvDim3D);
    // The same binding is used again, still with the caller's high bits, so the checks from here
    // on mask them off. An unbound environment with a definite dimension keeps it.
    GetTextureID(volume, &binding);
    EXPECT_EQ(binding.dimension & 0x0F, kTexEnvDim3D);

    TexEnv bound;
    bound.SetTexture(12, kTexEnvDimCube, nullptr, nullptr);
    bound.m_MipBias = -0.5f;
    // For a bound environment the ID, the mip bias and the dimension all come from what was set on
    // it.
    GetTextureID(bound, &binding);
    EXPECT_EQ(binding.textureID, 12u);
    EXPECT_EQ(binding.mipBias, -0.5f);
    EXPECT_EQ(binding.dimension & 0x0F, kTexEnvDimCube);
}

TEST(ShaderValueLookupStandaloneTest, StateValuesResolveLiteralsPropertiesAndWholeVectors)
{
    RecordingDeviceScope device(kGfxRendererGLES30);
    const GlobalShaderState& context = GetGlobalShaderState();
    PropertySheet sheet;
    sheet.SetFloat(FastPropertyName("_ResolveF"), 0.5f);
    sheet.SetVector(FastPropertyName("_ResolveV"), Vector4f(1, 2, 3, 4));
    FloatVal literal;
    literal.val = 2.5f;
    FloatVal reference;
    reference.val = 99.0f; // ignored once a property is named
    reference.ref = FastPropertyName("_ResolveF").index;
    EXPECT_EQ(ResolveFloatVal(literal, &sheet, context), 2.5f);
    EXPECT_EQ(ResolveFloatVal(reference, &sheet, context), 0.5f);

    VectorVal mixed;
    // Components are copied with their references, so x comes from the sheet and y is the literal
    // 2.5. The two left untouched resolve to 0.
    mixed.val[0] = reference;
    mixed.val[1] = literal;
    EXPECT_EQ(ResolveVectorVal(mixed, &sheet, context), Vector4f(0.5f, 2.5f, 0, 0));
    // A reference on the whole vector wins over its components: the answer is 1, 2, 3, 4 and
    // nothing of 0.5 or 2.5 remains.
    mixed.ref = FastPropertyName("_ResolveV").index;
    EXPECT_EQ(ResolveVectorVal(mixed, &sheet, context), Vector4f(1, 2, 3, 4));
}

// The device's view: sheet and global values both count as the property sheet, the block first.
TEST(ShaderValueLookupStandaloneTest, TheDeviceHooksAnswerWithTheDevicesSourceKinds)
{
    // The hooks reach the built-in values through the current device, so one has to be installed
    // before they are called.
    RecordingDeviceScope device(kGfxRendererGLES30);
    GlobalShaderState& global = GetGlobalShaderState();
    PropertySheet sheet;
    sheet.SetFloat(FastPropertyName("_HookSheet"), 1.5f);
    global.sheet.SetFloat(FastPropertyName("_HookGlobal"), 2.5f);
    int32_t source = -1;
    EXPECT_EQ(*EngineGetFloatValueProp(nullptr, &sheet, FastPropertyName("_HookSheet").index, &source), 1.5f);
    EXPECT_EQ(source, kPropertySourceSheet);
    EXPECT_EQ(*EngineGetFloatValueProp(nullptr, &sheet, FastPropertyName("_HookGlobal").index, &source), 2.5f);
    // The value came from the global sheet, yet the kind is the same as for the material's own
    // sheet; the device does not tell the two apart.
    EXPECT_EQ(source, kPropertySourceSheet);
    EngineGetVectorValueProp(nullptr, &sheet, FastPropertyName("_Time").index, &source);
    EXPECT_EQ(source, kPropertySourceBuiltin);
    EngineGetFloatValueProp(nullptr, &sheet, -1, &source);
    EXPECT_EQ(source, kPropertySourceNoName);
    // A missing texture is null to the device, so a recorded list fetches it again.
    EXPECT_EQ(EngineGetTexEnvValueProp(nullptr, &sheet, FastPropertyName("_HookNoTex").index, &source), nullptr);
    EXPECT_EQ(source, kPropertySourceDefault);

    sheet.SetTextureWithID(FastPropertyName("_HookTex"), 31, 8, 8, 0.125f, 0.125f, 1, 1);
    // Two different factors, so that a swap of x and y would show.
    sheet.SetTextureScale(FastPropertyName("_HookTex"), 2, 3);
    const TexEnv* env = EngineGetTexEnvValueProp(nullptr, &sheet, FastPropertyName("_HookTex").index, &source);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(source, kPropertySourceSheet);
    TexEnvBindingData binding;
    EngineGetTexEnvBinding(*env, &binding);
    EXPECT_EQ(binding.textureID, 31u);
    // Four floats with the scale first: st[0] and st[1] hold the 2 and 3 set above.
    float st[4];
    EngineGetTexEnvScaleOffset(*env, st);
    EXPECT_EQ(st[0], 2.0f);
    EXPECT_EQ(st[1], 3.0f);

    // State values the device holds resolve through the same lookups.
    FloatVal reference;
    reference.ref = FastPropertyName("_HookGlobal").index;
    // The property is in the global sheet alone, so the answer shows that resolving falls through
    // from the sheet just as a lookup does.
    EXPECT_EQ(EngineResolveFloatVal(reference, nullptr, &sheet), 2.5f);
    VectorVal color;
    color.val[0] = reference;
    // Component 1 is left out of the checks; the literal in component 2 must keep its place next
    // to a resolved reference.
    color.val[2].val = 4.0f;
    float resolvedColor[4];
    EngineResolveVectorVal(color, nullptr, &sheet, resolvedColor);
    EXPECT_EQ(resolvedColor[0], 2.5f);
    EXPECT_EQ(resolvedColor[2], 4.0f);

    // A stage names its texture and parts of its constant colour by property. Resolving turns
    // these into plain values the device can use without a sheet.
    FixedFunctionStageBinding stage;
    stage.textureProperty = FastPropertyName("_HookTex").index;
    stage.colorCombiner = 0x01020301u;
    stage.constantColor.val[0].ref = FastPropertyName("_HookSheet").index;
    stage.constantColor.val[3].val = 1.0f;
    FixedFunctionStageValues resolved;
    EngineResolveFixedFunctionStage(&stage, &sheet, &resolved);
    EXPECT_EQ(resolved.texture, 31u);
    EXPECT_EQ(resolved.dimension, kTexEnvDim2D);
    // Index 1 is the y scale, the 3 set on the texture property earlier.
    EXPECT_EQ(resolved.scaleOffset[1], 3.0f);
    EXPECT_EQ(resolved.color[0], 1.5f);
    EXPECT_EQ(resolved.color[3], 1.0f);
    // Combiner words are copied bit for bit. The alpha one was not set, so it is compared with
    // whatever the stage started with.
    EXPECT_EQ(resolved.combinerColor, 0x01020301u);
    EXPECT_EQ(resolved.combinerAlpha, stage.alphaCombiner);
    // The global sheet outlives this test, and _HookGlobal would otherwise still be found by later
    // ones.
    global.sheet.Clear();
}

// The device asks whether a fixed-function stage can sample its texture: a volume texture only
// where the device has them; a stage naming nothing, or any other dimension, always.
TEST(ShaderValueLookupStandaloneTest, TheDeviceHookRefusesVolumeStagesWithoutVolumeTextures)
{
    RecordingDeviceScope device(kGfxRendererGLES30);
    // The capabilities are shared by the whole process, so the value is saved and put back at the
    // end.
    const bool saved3D = GetGraphicsCaps().has3DTextures;
    PropertySheet sheet;
    sheet.SetTextureWithID(FastPropertyName("_StageFlat"), 5, 4, 4, 0.25f, 0.25f, 1, 1);
    TexEnv* volume = sheet.SetTextureWithID(FastPropertyName("_StageVolume"), 6, 4, 4, 0.25f, 0.25f, 1, 1);
    ASSERT_NE(volume, nullptr);
    // Setting a texture by ID makes the environment two-dimensional; this second call turns it
    // into a volume under the same ID.
    volume->SetTexture(6, kTexEnvDim3D, nullptr, nullptr);
    // The third stage keeps its starting values and so names no texture.
    FixedFunctionStageBinding flat, volumeStage, none;
    flat.textureProperty = FastPropertyName("_StageFlat").index;
    volumeStage.textureProperty = FastPropertyName("_StageVolume").index;
    // Both settings are forced, so the result does not depend on what the recording device
    // reports. The flat and the empty stage must pass under both, and the volume stage must follow
    // the flag.
    for (bool has3D : {false, true})
    {
        GetGraphicsCaps().has3DTextures = has3D;
        EXPECT_TRUE(EngineTextureStageSupported(&flat, &sheet));
        EXPECT_TRUE(EngineTextureStageSupported(&none, &sheet));
        EXPECT_EQ(EngineTextureStageSupported(&volumeStage, &sheet), has3D);
    }
    GetGraphicsCaps().has3DTextures = saved3D;
}

// No default stands in here: a caller can tell a missing texture from a bound one, which the
// default environments of GetTexEnvValue would hide. An unknown name, id -1 and a built-in that is
// a vector all give -1.
TEST(ShaderValueLookupStandaloneTest, TextureDimensionIsMinusOneWhenNothingNamesIt)
{
    RecordingDeviceScope device(kGfxRendererGLES30);
    const GlobalShaderState& context = GetGlobalShaderState();
    PropertySheet sheet;
    sheet.SetTextureWithID(FastPropertyName("_DimTex"), 5, 4, 4, 0.25f, 0.25f, 1, 1);
    EXPECT_EQ(GetTextureDimension(&sheet, context, FastPropertyName("_DimTex").index), kTexEnvDim2D);
    EXPECT_EQ(GetTextureDimension(&sheet, context, FastPropertyName("_DimNone").index), -1);
    EXPECT_EQ(GetTextureDimension(&sheet, context, -1), -1);
    EXPECT_EQ(GetTextureDimension(&sheet, context, FastPropertyName("_Time").index), -1);
}
} // namespace

TEST(ShaderValueLookupStandaloneTest, BuiltinSlotsBindTheirPropertyAndTexelSizeVectors)
{
    // The texel size is written to the current device's built-in values, so a device must exist
    // before a slot is bound.
    ShaderPropertyTestDevice device;
    // Unequal sides, so that swapped width and height would show in the texel size.
    SheetTestTexture* texture = NewSheetTestTexture(8, 4);
    // the name lookups exist only once something interned a name; this test may run first
    BuiltinParamLookups::Create();
    int white = -1, dynamicNormal = -1, texelSize = -1;
    // The lookups give indices into the built-in tables, not property ids; without a valid one the
    // reads below would have no meaning, so a failed lookup ends the test.
    ASSERT_TRUE(FindBuiltinTexParam("white", &white));
    ASSERT_TRUE(FindBuiltinTexParam("orvex_DynamicNormal", &dynamicNormal));
    ASSERT_TRUE(FindBuiltinVectorParam("orvex_DynamicLightmapDirectionality_TexelSize", &texelSize));
    BindBuiltinTextureSlot(0, texture);
    // Slot 0 belongs to white and slot 14 to the dynamic normal texture. Both hold the same
    // texture for now.
    BindBuiltinTextureSlot(14, texture);
    EXPECT_EQ(GetBuiltinTexEnv(white).m_TextureID, texture->GetTextureID());
    EXPECT_EQ(GetBuiltinTexEnv(dynamicNormal).GetTexture(), texture);
    // One over width and height, then the sizes themselves: 1/8, 1/4, 8, 4.
    EXPECT_EQ(GetGfxDevice().GetBuiltinParamValues().GetVector(texelSize), Vector4f(0.125f, 0.25f, 8, 4));
    // None unbinds; a slot outside the 20 is ignored.
    BindBuiltinTextureSlot(0, nullptr);
    // Slots are numbered from 0 to 19, so 20 is the first one outside.
    BindBuiltinTextureSlot(20, texture);
    EXPECT_EQ(GetBuiltinTexEnv(white).GetTexture(), nullptr);
    // Slot 14 is still bound. It is detached before the texture is destroyed, so the shared
    // environment does not keep pointing at it.
    GetBuiltinTexEnv(dynamicNormal).Detach();
    DestroySingleObject(texture);
}
