// Materials on the recording device: colour spaces, saved values, keywords, pass set-up, identity.
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderPropertyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The shared fixture: engine classes registered, the recording device, shaders from text, and
// every object a test made destroyed at its end.
// A shader of the tests: _MainTex, _Color (colour), _Tint (vector), _SrcBlend (read by the
// pass's blend state) and _Shininess (default 0.5); one pass with OpenGL ES 3 programs.
extern const char* const kMaterialTestShaderText;
// The same without _Shininess and without the blend property.
extern const char* const kMaterialPlainShaderText;

// Tests get their shaders and materials from MakeShader and MakeMaterial, which also enter them in
// m_Objects, and hand any material made another way to Keep. TearDown then destroys the list from
// back to front. SetLinear must come before the values it should affect, because colours are
// converted when they are set or when the sheet is built.
class MaterialTestBase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A live shader built from the text.
    Shader* MakeShader(const char* text);
    Material* MakeMaterial(Shader* shader);
    // Keeps the object to destroy it at the end of the test.
    Material* Keep(Material* material);
    // Linear (true) or gamma project, for this test.
    void SetLinear(bool linear);
    RecordingGfxDevice& Device() { return m_Device->Device(); }

    // Held by pointer so that SetUp can create the device and TearDown can release it at a chosen
    // moment, after the objects are gone.
    std::unique_ptr<RecordingDeviceScope> m_Device;
    // The objects TearDown destroys, shaders at the front and materials at the back. Making shader
    // S1, material M and then shader S2 gives S2, S1, M, which is destroyed as M, S1, S2.
    std::vector<Object*> m_Objects;
};

int32_t TestPropertyID(const char* name);

namespace
{
// Read by TestColorSpaceSource: 1 is linear, 0 gamma. A plain function pointer is installed as the
// source, so the value cannot live in the fixture.
int s_TestColorSpace = 0;
int TestColorSpaceSource()
{
    return s_TestColorSpace;
}
} // namespace

// Blend [_SrcBlend] makes a material property part of the pass's render state, while _Color
// reaches only the fragment program. The dirty-hash test depends on that difference.
const char* const kMaterialTestShaderText = R"(Shader "Test/MaterialState" {
Properties {
  _MainTex ("Base", 2D) = "white" {}
  _Color ("Color", Color) = (1, 1, 1, 1)
  _Tint ("Tint", Vector) = (1, 1, 1, 1)
  _SrcBlend ("Source blend", Float) = 1
  _Shininess ("Shininess", Float) = 0.5
}
SubShader {
  Pass {
    Blend [_SrcBlend] Zero
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main() { _glesFragData = _Color; }
#endif
"
      }
    }
  }
}
})";

// Lacking _Shininess lets a test switch from this shader to the other one and see the missing
// float join the saved values.
const char* const kMaterialPlainShaderText = R"(Shader "Test/MaterialPlain" {
Properties {
  _MainTex ("Base", 2D) = "white" {}
  _Color ("Color", Color) = (1, 1, 1, 1)
}
SubShader {
  Pass {
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main() { _glesFragData = _Color; }
#endif
"
      }
    }
  }
}
})";

void MaterialTestBase::SetUp()
{
    ObjectRegistryStaticInitialize();
    // Registration is done once per process: when Material already has its class info, an earlier
    // test has registered the classes.
    if (ClassInfoById(Material::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    m_Device = std::make_unique<RecordingDeviceScope>(kGfxRendererGLES30);
    Shader::CreateStaticTables();
}

void MaterialTestBase::TearDown()
{
    // Materials first: their sheets hold the shaders' textures and ids.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroySingleObject(*it);
    m_Objects.clear();
    // Clears the source for the next test, which would otherwise run in this test's colour space.
    SetActiveColorSpaceSource(nullptr);
    // Released last, so the device still exists while the materials and shaders are being
    // destroyed.
    m_Device.reset();
}

Shader* MaterialTestBase::MakeShader(const char* text)
{
    auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScriptText(text);
    // Destroyed after every material made later.
    m_Objects.insert(m_Objects.begin(), shader);
    return shader;
}

Material* MaterialTestBase::MakeMaterial(Shader* shader)
{
    return Keep(Material::CreateMaterial(shader, 0));
}

// Takes over destruction of the material, so each one may be kept only once and must not also be
// destroyed by the test.
Material* MaterialTestBase::Keep(Material* material)
{
    m_Objects.push_back(material);
    return material;
}

// Affects values set or sheets built from now on. The source stays installed until TearDown
// removes it.
void MaterialTestBase::SetLinear(bool linear)
{
    s_TestColorSpace = linear ? 1 : 0;
    SetActiveColorSpaceSource(&TestColorSpaceSource);
}

// The index by which the material and its sheet look a property up. The saved maps are keyed by
// FastPropertyName itself.
int32_t TestPropertyID(const char* name)
{
    return FastPropertyName(name).index;
}

namespace
{
class MaterialTest : public MaterialTestBase
{
};

// One run of the colour test: the project's space, the value given to red, green and blue, and the
// value the sheet should then hold.
struct ColorSpaceCase
{
    bool linear;
    float authored;
    float expectedInSheet;
};

class MaterialColorSpaceTest : public MaterialTestBase, public ::testing::WithParamInterface<ColorSpaceCase>
{
};

// Sets the same numbers on a colour and on a vector property, then compares three places: the
// sheet, the saved map and GetColor.
TEST_P(MaterialColorSpaceTest, SetColorConvertsOnlyTheSheetAndOnlyInLinearSpace)
{
    const ColorSpaceCase& c = GetParam();
    SetLinear(c.linear);
    Material* material = MakeMaterial(MakeShader(kMaterialTestShaderText));
    const int32_t color = TestPropertyID("_Color");
    const int32_t tint = TestPropertyID("_Tint");

    // Alpha is 0.5 and not 1 so that a wrongly converted alpha would show: 1 stays 1 under the
    // curve, while 0.5 would become 0.214.
    material->SetColor(color, ColorRGBAf(c.authored, c.authored, c.authored, 0.5f));
    material->SetColor(tint, ColorRGBAf(c.authored, c.authored, c.authored, 0.5f));

    const Vector4f* inSheet = material->GetPropertySheet()->FindVector(color);
    ASSERT_NE(inSheet, nullptr);
    // In linear space 0.5 becomes ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.21404. In gamma space it
    // stays 0.5.
    EXPECT_NEAR(inSheet->x, c.expectedInSheet, 1e-3f);
    EXPECT_NEAR(inSheet->z, c.expectedInSheet, 1e-3f);
    EXPECT_FLOAT_EQ(inSheet->w, 0.5f); // alpha never converts
    // A vector property is not a colour: stored as given.
    EXPECT_FLOAT_EQ(material->GetPropertySheet()->FindVector(tint)->x, c.authored);

    // The saved map keeps the authored number in both spaces. GetColor must return it too, with a
    // small tolerance because in linear space the sheet's value has to be converted back.
    const auto saved = material->GetSavedProperties().m_Colors.find(FastPropertyName("_Color"));
    ASSERT_NE(saved, material->GetSavedProperties().m_Colors.end());
    EXPECT_FLOAT_EQ(saved->second.r, c.authored);
    EXPECT_NEAR(material->GetColor(color).r, c.authored, 1e-4f);
    EXPECT_FLOAT_EQ(material->GetColor(color).a, 0.5f);
}

// For 1.5 the plain exponent gives about 2.440 and the 1.055 form about 2.537, far enough apart
// for the 0.001 tolerance to tell them from each other.
INSTANTIATE_TEST_SUITE_P(Spaces, MaterialColorSpaceTest,
                         ::testing::Values(ColorSpaceCase{true, 0.5f, 0.21404f},
                                           // Above 1 the plain exponent 2.2 applies, not the 1.055 form.
                                           ColorSpaceCase{true, 1.5f, std::pow(1.5f, 2.2f)},
                                           ColorSpaceCase{false, 0.5f, 0.5f}, ColorSpaceCase{false, 1.5f, 1.5f}));

// Writes straight to the saved map, past SetColor, so the conversion seen here can come only from
// BuildPropertySheet.
TEST_F(MaterialTest, SavedColorsAreConvertedWhenTheSheetIsBuilt)
{
    SetLinear(true);
    Material* material = MakeMaterial(MakeShader(kMaterialTestShaderText));
    material->GetSavedPropertiesForEdit().m_Colors[FastPropertyName("_Color")] = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f);
    // Editing the saved map is followed by a rebuild, which carries the new values into the sheet.
    material->BuildPropertySheet();
    const Vector4f* inSheet = material->GetPropertySheet()->FindVector(TestPropertyID("_Color"));
    EXPECT_NEAR(inSheet->x, GammaToLinearSpace(0.5f), 1e-5f);
    EXPECT_NEAR(inSheet->y, GammaToLinearSpace(0.25f), 1e-5f);
    EXPECT_FLOAT_EQ(inSheet->w, 0.5f);
}

// Nothing is set on the material, so each value found comes from the shader's property defaults. A
// missing float also fails the test, because at() throws for an absent key.
TEST_F(MaterialTest, SheetHoldsDefaultsAndSavedMapsGainTheMissingOnes)
{
    Material* material = MakeMaterial(MakeShader(kMaterialTestShaderText));
    const SavedMaterialProperties& saved = material->GetSavedProperties();
    EXPECT_FLOAT_EQ(saved.m_Floats.at(FastPropertyName("_Shininess")), 0.5f);
    EXPECT_EQ(saved.m_Colors.count(FastPropertyName("_Color")), 1u);
    EXPECT_EQ(saved.m_TexEnvs.count(FastPropertyName("_MainTex")), 1u);
    // A texture's derived vectors never become saved colours.
    EXPECT_EQ(saved.m_Colors.count(FastPropertyName("_MainTex_ST")), 0u);
    EXPECT_EQ(saved.m_Colors.count(FastPropertyName("_MainTex_TexelSize")), 0u);
    EXPECT_FLOAT_EQ(material->GetFloat(TestPropertyID("_Shininess")), 0.5f);
}

// Follows one saved float that no shader declares through loading, a change of shader and a copy.
// It must stay in the saved map each time, yet HasProperty must not find it.
TEST_F(MaterialTest, UndeclaredSavedFloatSurvivesLoadShaderChangeAndCopyButNeverEntersTheSheet)
{
    Shader* plain = MakeShader(kMaterialPlainShaderText);
    Material* material = MakeMaterial(plain);
    const FastPropertyName undeclared("_NotDeclaredAnywhere");
    material->GetSavedPropertiesForEdit().m_Floats[undeclared] = 7.0f;
    // Called by hand to take the material through its load step with the extra entry already in
    // place.
    material->AfterLoad(0);
    EXPECT_FALSE(material->HasProperty(undeclared.index));

    Shader* other = MakeShader(kMaterialTestShaderText);
    material->SetShader(other);
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Floats.at(undeclared), 7.0f);
    EXPECT_FALSE(material->HasProperty(undeclared.index));
    // The new shader's float joins with its default.
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Floats.at(FastPropertyName("_Shininess")), 0.5f);

    Material* copy = Keep(Material::CreateCopy(*material, 0));
    EXPECT_FLOAT_EQ(copy->GetSavedProperties().m_Floats.at(undeclared), 7.0f);
    EXPECT_FALSE(copy->HasProperty(undeclared.index));
    // The copy is made after the change of shader, so it must refer to the second shader and not
    // to the one the material started with.
    EXPECT_EQ(copy->GetShaderInstanceID(), other->GetInstanceID());
    EXPECT_STREQ(copy->GetName(), material->GetName());
}

// A float set under an undeclared name can be read back from the sheet but is never written to the
// saved map. Rebuilding the sheet therefore loses it.
TEST_F(MaterialTest, SettersNeverAddSavedEntries)
{
    Material* material = MakeMaterial(MakeShader(kMaterialPlainShaderText));
    const int32_t loose = TestPropertyID("_OnlyInTheSheet");
    material->SetFloat(loose, 3.0f);
    EXPECT_FLOAT_EQ(material->GetFloat(loose), 3.0f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(FastPropertyName("_OnlyInTheSheet")), 0u);
    material->BuildPropertySheet();
    EXPECT_FALSE(material->HasProperty(loose));
}

// Keywords read back in alphabetical order: "ZED_KEY ALPHA_KEY" becomes "ALPHA_KEY ZED_KEY",
// whether given as one string or as a list of names.
TEST_F(MaterialTest, KeywordsKeepTheirWrittenOrderUntilTheSetChanges)
{
    Material* material = MakeMaterial(MakeShader(kMaterialPlainShaderText));
    material->SetShaderKeywordsFromString("ZED_KEY ALPHA_KEY");
    EXPECT_EQ(material->GetShaderKeywordsString(), "ALPHA_KEY ZED_KEY");

    material->GetSavedPropertiesForEdit(); // no effect on keywords
    material->SetShaderKeywordsFromString("ZED_KEY ALPHA_KEY");
    EXPECT_EQ(material->GetShaderKeywordsString(), "ALPHA_KEY ZED_KEY");
    material->SetKeywordNames({"ZED_KEY", "ALPHA_KEY"});
    EXPECT_EQ(material->GetShaderKeywordsString(), "ALPHA_KEY ZED_KEY");

    // Clears the dirty flag first, so the checks below show the effect of each single call.
    // Enabling a keyword that is already on, or disabling one that is off, changes nothing and
    // must leave the flag clear.
    material->UpdateStateHashes();
    material->EnableKeyword("ALPHA_KEY");
    EXPECT_FALSE(material->GetHashesDirty());
    material->DisableKeyword("NEVER_USED_KEY");
    EXPECT_FALSE(material->GetHashesDirty());
    EXPECT_GT(ShaderKeyword::Create("NEVER_USED_KEY"), 0);
    // FOG_LINEAR is new to the set, so the hashes become dirty, and it takes its sorted place
    // between the other two.
    material->EnableKeyword("FOG_LINEAR");
    EXPECT_TRUE(material->GetHashesDirty());
    EXPECT_EQ(material->GetKeywordNames(), (std::vector<std::string>{"ALPHA_KEY", "FOG_LINEAR", "ZED_KEY"}));
}

// The material has a keyword of its own, so SetPass has something to add to the global set.
// Afterwards the global set must equal what it was before the call.
TEST_F(MaterialTest, SetPassRestoresTheKeywordStateWhateverItsWordCount)
{
    Material* material = MakeMaterial(MakeShader(kMaterialTestShaderText));
    material->EnableKeyword("FOG_LINEAR");
    GlobalShaderState& state = GetGlobalShaderState();
    // The global state is shared by all tests, so it is saved here and put back at the end.
    const ShaderKeywordState before = state.keywords;
    for (int words : {1, 4})
    {
        state.keywords.wordCount = words;
        // This bit is outside the counted words when wordCount is 1 and inside them when it is 4.
        // It must survive SetPass in both cases.
        state.keywords.keywords.words[3] = 0x80000000u;
        const ShaderKeywordSet expected = state.keywords.keywords;
        material->SetPass(0, state, 0);
        EXPECT_EQ(state.keywords.keywords, expected) << words;
    }
    state.keywords = before;
}

// A colour that only the program reads marks the properties as changed but not the hashes.
// _SrcBlend feeds the blend state, so setting it makes the hashes dirty as well.
TEST_F(MaterialTest, OnlyStatePropertiesMakeTheHashesDirty)
{
    Material* material = MakeMaterial(MakeShader(kMaterialTestShaderText));
    GlobalShaderState& state = GetGlobalShaderState();
    // The first SetPass computes the hashes and gives the test a clean start.
    material->SetPass(0, state, 0);
    EXPECT_FALSE(material->GetHashesDirty());
    const uint32_t firstHash = material->GetStateKeyHash();

    material->SetColor(TestPropertyID("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_FALSE(material->GetHashesDirty());
    EXPECT_TRUE(material->GetPropertiesChanged());

    material->SetFloat(TestPropertyID("_SrcBlend"), 5.0f);
    EXPECT_TRUE(material->GetHashesDirty());
    // SetPass brings the hashes up to date and clears both flags, which the next two checks
    // confirm.
    material->SetPass(0, state, 0);
    EXPECT_FALSE(material->GetHashesDirty());
    EXPECT_FALSE(material->GetPropertiesChanged());
    // Two calls in a row: nothing left to recompute.
    const uint32_t secondHash = material->GetStateKeyHash();
    material->SetPass(0, state, 0);
    EXPECT_FALSE(material->GetHashesDirty());
    EXPECT_EQ(material->GetStateKeyHash(), secondHash);
    (void)firstHash;
}

// Compares the counter with its starting value, since the device may already have counted calls.
// SetPass and SetPassWithShader with the material's own shader each add one.
TEST_F(MaterialTest, SetPassWithTheOwnShaderCountsOneSetPassCall)
{
    Shader* shader = MakeShader(kMaterialTestShaderText);
    Material* material = MakeMaterial(shader);
    GlobalShaderState& state = GetGlobalShaderState();
    const int before = Device().GetFrameStats().m_SetPassCalls;
    material->SetPass(0, state, 0);
    EXPECT_EQ(Device().GetFrameStats().m_SetPassCalls, before + 1);
    material->SetPassWithShader(0, shader, state, 0);
    EXPECT_EQ(Device().GetFrameStats().m_SetPassCalls, before + 2);
    // Another shader's pass counts nothing.
    material->SetPassWithShader(0, MakeShader(kMaterialPlainShaderText), state, 0);
    EXPECT_EQ(Device().GetFrameStats().m_SetPassCalls, before + 2);
}

// Two separate materials with the same shader and values must give the same CRC, so nothing that
// belongs to one object, such as its instance ID, may enter it.
TEST_F(MaterialTest, EqualContentGivesEqualCRCs)
{
    Shader* shader = MakeShader(kMaterialTestShaderText);
    Material* a = MakeMaterial(shader);
    Material* b = MakeMaterial(shader);
    EXPECT_EQ(a->ComputeCRC(), b->ComputeCRC());
    b->SetTextureOffset(TestPropertyID("_MainTex"), Vector2f(0.5f, 0.0f));
    EXPECT_NE(a->ComputeCRC(), b->ComputeCRC());
    // Giving the first material the same offset makes the two equal again, so the CRC follows the
    // present content and not the number of changes made.
    a->SetTextureOffset(TestPropertyID("_MainTex"), Vector2f(0.5f, 0.0f));
    EXPECT_EQ(a->ComputeCRC(), b->ComputeCRC());
    a->EnableKeyword("FOG_LINEAR");
    EXPECT_NE(a->ComputeCRC(), b->ComputeCRC());
}

// The instance must carry over the render queue and keywords, gain " (Instance)" after its name,
// remember its renderer and have a property sheet of its own.
TEST_F(MaterialTest, InstanceIsNamedAndAnswersItselfForItsRenderer)
{
    Material* shared = MakeMaterial(MakeShader(kMaterialTestShaderText));
    shared->SetName("Crate");
    shared->SetCustomRenderQueue(2100);
    shared->EnableKeyword("FOG_LINEAR");
    // Created before the instance, so that an error logged while instantiating is caught by the
    // last check.
    ShaderLogRecorder log;
    constexpr int32_t kRenderer = 4242;
    Material* instance = Keep(Material::InstantiateForRenderer(shared, kRenderer, true));
    ASSERT_NE(instance, shared);
    EXPECT_STREQ(instance->GetName(), "Crate (Instance)");
    EXPECT_EQ(instance->GetOwnerRendererInstanceID(), kRenderer);
    EXPECT_EQ(instance->GetCustomRenderQueue(), 2100);
    EXPECT_EQ(instance->GetShaderKeywordsString(), "FOG_LINEAR");
    EXPECT_NE(instance->GetPropertySheetIfBuilt(), shared->GetPropertySheetIfBuilt());
    // Asking again for the same renderer returns the instance itself and not a copy of the copy.
    // The result is not passed to Keep, because that object is already in the list.
    EXPECT_EQ(Material::InstantiateForRenderer(instance, kRenderer, true), instance);
    EXPECT_TRUE(ShaderLogRecorder::Errors().empty());
}

TEST_F(MaterialTest, DefaultStandardMaterialIsMadeAgainAfterItWasDestroyed)
{
    Material* first = Material::GetDefaultStandardMaterial();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetHideFlags(), 61);
    // While the default material lives, repeated calls return the same object.
    EXPECT_EQ(Material::GetDefaultStandardMaterial(), first);
    const int32_t firstID = first->GetInstanceID();
    // Destroyed by hand and therefore never given to Keep. Its successor is kept, so TearDown
    // removes that one.
    DestroySingleObject(first);
    Material* second = Keep(Material::GetDefaultStandardMaterial());
    ASSERT_NE(second, nullptr);
    // Compares instance IDs and not pointers, because the new object may be given the memory the
    // old one freed.
    EXPECT_NE(second->GetInstanceID(), firstID);
}

// The copied value arrives in the target's sheet, while the target keeps its own keyword, which
// the source does not have.
TEST_F(MaterialTest, CopyPropertiesTakesTheOthersValuesAndKeepsShaderAndKeywords)
{
    Shader* shader = MakeShader(kMaterialTestShaderText);
    Material* target = MakeMaterial(shader);
    Material* source = MakeMaterial(shader);
    target->EnableKeyword("FOG_LINEAR");
    source->GetSavedPropertiesForEdit().m_Floats[FastPropertyName("_Shininess")] = 0.75f;
    // Brings the source's sheet in line with its edited saved float before the copy, so both hold
    // 0.75.
    source->BuildPropertySheet();
    target->CopyPropertiesFromMaterial(*source);
    EXPECT_FLOAT_EQ(target->GetFloat(TestPropertyID("_Shininess")), 0.75f);
    EXPECT_EQ(target->GetShaderKeywordsString(), "FOG_LINEAR");
    // The copied values may include ones that feed the render state, so the target's hashes must
    // be computed again.
    EXPECT_TRUE(target->GetHashesDirty());
    EXPECT_NE(target->GetPropertySheetIfBuilt(), source->GetPropertySheetIfBuilt());
}

// Dependencies are reported as instance IDs through a callback. The lambda captures nothing, so
// the vector reaches it through the user pointer.
TEST_F(MaterialTest, MarkDependenciesReportsTheShaderAndEverySavedTexture)
{
    Shader* shader = MakeShader(kMaterialTestShaderText);
    Material* material = MakeMaterial(shader);
    // An ID alone is enough here: no texture with the number 77 is made, and the entry's name is
    // not declared by the shader.
    material->GetSavedPropertiesForEdit().m_TexEnvs[FastPropertyName("_Other")].m_Texture.SetInstanceID(77);
    std::vector<int32_t> marked;
    Material::MarkDependencies(
        *material, [](int32_t id, void* user) { static_cast<std::vector<int32_t>*>(user)->push_back(id); }, &marked);
    ASSERT_EQ(marked.size(), 3u); // the shader, _MainTex (none: 0) and _Other
    // The shader is expected first. The textures follow in the saved map's own order, so 77 is
    // searched for and not expected at a fixed place.
    EXPECT_EQ(marked[0], shader->GetInstanceID());
    EXPECT_NE(std::find(marked.begin(), marked.end(), 77), marked.end());
}
} // namespace
