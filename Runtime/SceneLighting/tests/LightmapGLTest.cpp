// A lightmapped quad on the OpenGL ES device (Mesa): the renderer lightmap set-up binds the scene's
// lightmap and turns LIGHTMAP_ON on, the built-in vectors carry its decode values, and the sample
// diffuse shader's lightmapped variant shows the texel decoded by "orvex_Lightmap_HDR".

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderDrawGLTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

namespace
{
// The four parent_path calls climb from tests through SceneLighting and Runtime to the folder that
// holds both Runtime and PlayerData, so moving this source to another depth breaks the path. A
// file that can't be opened gives an empty string, not an error; MakeScene turns that into a
// failure.
std::string ReadLightmapTestDiffuseShader()
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / "Sample-Diffuse.shader";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The flat lightmap's texel, stored as double-LDR (usage mode 1): the shader shows twice its value.
constexpr uint8_t kLightmapTexel[4] = {100, 60, 30, 255};
// Twice each colour channel of kLightmapTexel: 100, 60, 30 become 200, 120, 60. All three stay
// below 255, so clamping can't hide a wrong factor.
constexpr std::array<int, 3> kDecodedLightmap = {200, 120, 60};

// Fills a 4x4 RGBA32 texture with one colour, so neither the sampled position nor the filtering
// changes the result. The caller owns the returned object; the fixture destroys it in TearDown.
Texture2D* MakeFlatLightmapTestTexture(const uint8_t rgba[4], int usageMode)
{
    void* memory = AllocateObjectMemory(sizeof(Texture2D), kMemBaseObject);
    auto* texture = new (memory) Texture2D(kMemBaseObject, kCreateObjectDefault);
    // The object is built by placement new, so its instance ID is requested here. MakeScene needs
    // one, because the lightmap list names the texture by ID rather than by pointer.
    Object::AllocateInstanceID(texture);
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    uint8_t* pixels = texture->GetRawImageData();
    for (int i = 0; i < 16; ++i)
        std::memcpy(pixels + 4 * i, rgba, 4);
    texture->SetUsageMode(usageMode);
    texture->Apply(false, false);
    return texture;
}

// The object pointers stay null until MakeScene sets them, so TearDown can clean up after a scene
// that stopped halfway. Each test calls MakeScene, then DrawLightmapped, and checks for a fatal
// failure after both.
class LightmapGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before anything relies on the device.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The initialiser of a function-local static runs once per process, so the second test
        // parameter doesn't register the classes again.
        static const bool registered = []
        {
            ObjectRegistryStaticInitialize();
            if (ClassInfoById(LightmapSettings::kClassID) == nullptr)
                RegisterBuildClasses();
            RegisterAllClassesAndMessages();
            return true;
        }();
        (void)registered;
        SetUpShaderDrawingGLTest();
        // Drawing switches lightmap keywords in this global word; TearDown puts the saved value
        // back so that later tests don't inherit them.
        m_SavedKeywords = GetGlobalShaderState().keywords.keywords.words[0];
    }

    // Users go before what they use: the settings before the lightmap they list, the material
    // before its texture and shader. The base TearDown comes last, so the objects are destroyed
    // while their device still stands.
    void TearDown() override
    {
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        for (Object* object : {static_cast<Object*>(m_Mesh), static_cast<Object*>(m_Material),
                               static_cast<Object*>(m_Lightmap), static_cast<Object*>(m_White),
                               static_cast<Object*>(m_Shader)})
            if (object != nullptr)
                DestroySingleObject(object);
        // The built-in environments outlive this device: leave them naming no texture of it.
        for (const char* name : {"orvex_Lightmap", "orvex_LightmapInd"})
            GetBuiltinTexEnv(FastPropertyName(name).BuiltinIndex())
                .SetTexture(0, ShaderLab::kTexEnvDim2D, nullptr, nullptr);
        GetGlobalShaderState().keywords.keywords.words[0] = m_SavedKeywords;
        TearDownShaderDrawingGLTest();
        GLESContextDeviceTest::TearDown();
    }

    // Returns void because the ASSERT macros leave with a plain return. The caller therefore has
    // to ask HasFatalFailure before using the members.
    void MakeScene()
    {
        const std::string text = ReadLightmapTestDiffuseShader();
        ASSERT_FALSE(text.empty());
        m_Shader =
            static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        m_Shader->SetScriptText(text.c_str());
        ASSERT_NE(m_Shader->GetCompiledShader(), nullptr);

        const uint8_t white[4] = {255, 255, 255, 255};
        // A white main texture and a white _Color leave the surface colour at one, so the lightmap
        // alone decides the pixel.
        m_White = MakeFlatLightmapTestTexture(white, 0);
        m_Lightmap = MakeFlatLightmapTestTexture(kLightmapTexel, 1);
        m_Material = Material::CreateMaterial(m_Shader, 0);
        m_Material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        m_Material->SetTexture(FastPropertyName("_MainTex").index, m_White);

        m_Settings = static_cast<LightmapSettings*>(
            ProduceObject(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        // Reset leaves another lightmaps mode, so mode 0 is chosen explicitly before drawing.
        m_Settings->SetLightmapsMode(0);
        dynamic_array<LightmapData> list(kMemRenderer);
        list.push_back(LightmapData{PPtr<Texture2D>(m_Lightmap->GetInstanceID()), PPtr<Texture2D>()});
        m_Settings->SetLightmaps(list);

        // A quad over the middle of the target with UV2 across the lightmap.
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
        // The corners at 0.8 cover 10% to 90% of the target on each axis. The centre pixel is
        // therefore inside the quad, and pixel (1, 1) is outside as long as the target is more
        // than 15 pixels wide and high.
        const Vector3f positions[4] = {
            {-0.8f, -0.8f, 0}, {-0.8f, 0.8f, 0}, {0.8f, 0.8f, 0}, {0.8f, -0.8f, 0}};
        const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        const Vector2f uvs[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
        const Vector2f lightmapUVs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        m_Mesh->SetVertices(positions, 4);
        m_Mesh->SetNormals(normals, 4);
        m_Mesh->SetUVs(0, uvs, 4);
        m_Mesh->SetUVs(1, lightmapUVs, 4);
        m_Mesh->SetSubMeshCount(1);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(m_Mesh->SetTrianglesUInt16(0, indices, 6, kPrimitiveTriangles));
    }

    // The draw a lit object gets: its lightmaps, the loop's decode vectors, its rectangle.
    void DrawLightmapped()
    {
        GfxDevice& device = *m_Device;
        const float clear[4] = {0, 0, 1, 1};
        BeginIdentityDrawGLTest(device, m_Context->GetWidth(), m_Context->GetHeight(), clear);
        m_Settings->SetBuiltinVectors();
        // Static index 0 picks the single list entry and 0xFFFF means no dynamic lightmap. This
        // must come before SetPass, which receives the global keyword state that this call
        // changes.
        m_Settings->SetupRendererLightmaps(0, 0xFFFF);
        // Scale 1 and offset 0 leave the second UV set as it is.
        device.GetBuiltinParamValues().GetVector(FastPropertyName("orvex_LightmapST").BuiltinIndex()) =
            Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        const VertexChannelBindings* channels = m_Material->SetPass(0, GetGlobalShaderState(), 0);
        ASSERT_NE(channels, nullptr);
        EXPECT_TRUE(DrawMeshWithChannels(*channels, *m_Mesh, 0));
    }

    Shader* m_Shader = nullptr;
    Texture2D* m_White = nullptr;
    Texture2D* m_Lightmap = nullptr;
    Material* m_Material = nullptr;
    Mesh* m_Mesh = nullptr;
    LightmapSettings* m_Settings = nullptr;
    uint32_t m_SavedKeywords = 0;
};

TEST_P(LightmapGLTest, LightmappedQuadShowsTheDecodedTexel)
{
    MakeScene();
    ASSERT_FALSE(HasFatalFailure());
    DrawLightmapped();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(GetGlobalShaderState().keywords.keywords.IsEnabled(kLightmapOnKeywordBit));
    const Vector4f& decode =
        m_Device->GetBuiltinParamValues().GetVector(FastPropertyName("orvex_Lightmap_HDR").BuiltinIndex());
    // The first component is the factor behind kDecodedLightmap: 100 * 2 = 200.
    EXPECT_EQ(decode, Vector4f(2.0f, 0.01f, 0.0f, 0.0f));
    const std::array<uint8_t, 4> pixel =
        m_Context->ReadBackBufferPixel(m_Context->GetWidth() / 2, m_Context->GetHeight() / 2);
    // Two steps of 255 are allowed for rounding in the shader and the target. Alpha is not
    // compared.
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(int(pixel[size_t(c)]) - kDecodedLightmap[size_t(c)]), 2)
            << "channel " << c << ": " << int(pixel[size_t(c)]);
    // Outside the quad the clear colour stays.
    const std::array<uint8_t, 4> corner = m_Context->ReadBackBufferPixel(1, 1);
    // The clear colour is (0, 0, 1, 1), so red reads 0 and blue 255. A quad that covered the whole
    // target would show red 200 here.
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[2], 255);
}

INSTANTIATE_TEST_SUITE_P(Apis, LightmapGLTest, ::testing::Values(2, 3));
} // namespace
