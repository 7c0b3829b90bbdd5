// Meshes drawn on the OpenGL ES device (Mesa) through a material's pass: a triangle-list sub-mesh
// and a strip sub-mesh land where their vertices put them, and a draw needing more streams than a
// record holds leaves the target untouched.

#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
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
// The sample project's unlit shader, read from the player-data sources.
std::string ReadMeshDrawUnlitShader()
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / "Sample-Unlit.shader";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr std::array<int, 3> kMeshDrawMaterialColour = {64, 128, 191}; // (0.25, 0.5, 0.75) in gamma
constexpr std::array<int, 3> kMeshDrawClearColour = {255, 0, 0};

class MeshDrawGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MeshTest::EnsureClassesRegistered();
        SetUpShaderDrawingGLTest();
    }

    void TearDown() override
    {
        if (m_Mesh != nullptr)
            DestroySingleObject(m_Mesh);
        if (m_Material != nullptr)
            DestroySingleObject(m_Material);
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        TearDownShaderDrawingGLTest();
        GLESContextDeviceTest::TearDown();
    }

    // "Sample/Unlit" with _Color (0.25, 0.5, 0.75, 1) over a white 4 x 4 texture.
    void MakeMaterial()
    {
        const std::string text = ReadMeshDrawUnlitShader();
        ASSERT_FALSE(text.empty());
        m_Shader =
            static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        ASSERT_TRUE(m_Shader->SetScriptText(text.c_str()));

        void* memory = AllocateObjectMemory(sizeof(Texture2D), kMemBaseObject);
        m_Texture = new (memory) Texture2D(kMemBaseObject, kCreateObjectDefault);
        Object::AllocateInstanceID(m_Texture);
        m_Texture->Reset();
        ASSERT_TRUE(m_Texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        std::memset(m_Texture->GetRawImageData(), 0xFF, m_Texture->GetRawImageDataSize());
        m_Texture->Apply(false, false);

        m_Material = Material::CreateMaterial(m_Shader, 0);
        m_Material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        m_Material->SetTexture(FastPropertyName("_MainTex").index, m_Texture);
    }

    // Sub-mesh 0: a triangle-list quad over x -0.9 .. -0.3; sub-mesh 1: a strip over x 0.3 .. 0.9.
    void MakeMesh()
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
        const Vector3f positions[8] = {{-0.9f, -0.5f, 0}, {-0.9f, 0.5f, 0}, {-0.3f, 0.5f, 0},
                                       {-0.3f, -0.5f, 0}, {0.3f, -0.5f, 0}, {0.3f, 0.5f, 0},
                                       {0.9f, -0.5f, 0},  {0.9f, 0.5f, 0}};
        const Vector2f uvs[8] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                 {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
        m_Mesh->SetVertices(positions, 8);
        m_Mesh->SetUVs(0, uvs, 8);
        m_Mesh->SetSubMeshCount(2);
        const uint16_t list[6] = {0, 1, 2, 0, 2, 3};
        const uint16_t strip[4] = {4, 5, 6, 7};
        ASSERT_TRUE(m_Mesh->SetTrianglesUInt16(0, list, 6, kPrimitiveTriangles));
        ASSERT_TRUE(m_Mesh->SetTrianglesUInt16(1, strip, 4, kPrimitiveTriangleStrip));
    }

    // Clears, sets the material's pass with identity matrices; the pass's channels.
    const VertexChannelBindings* BeginFrame()
    {
        GfxDevice& device = *m_Device;
        const float clear[4] = {1, 0, 0, 1};
        BeginIdentityDrawGLTest(device, m_Context->GetWidth(), m_Context->GetHeight(), clear);
        return m_Material->SetPass(0, GetGlobalShaderState(), 0);
    }

    // The pixel at normalised device x on the middle row.
    std::array<uint8_t, 4> Probe(float x) const
    {
        const int px = int((x + 1.0f) * 0.5f * float(m_Context->GetWidth()));
        return m_Context->ReadBackBufferPixel(px, m_Context->GetHeight() / 2);
    }

    static void ExpectMeshDrawPixel(const std::array<uint8_t, 4>& pixel, const std::array<int, 3>& expected,
                                    const char* where)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int(pixel[size_t(c)]) - expected[size_t(c)]), 1)
                << where << " channel " << c << ": " << int(pixel[size_t(c)]);
    }

    Shader* m_Shader = nullptr;
    Texture2D* m_Texture = nullptr;
    Material* m_Material = nullptr;
    Mesh* m_Mesh = nullptr;
};

TEST_P(MeshDrawGLTest, ListAndStripSubMeshesDrawTheMaterialColourWhereTheirVerticesAre)
{
    MakeMaterial();
    ASSERT_FALSE(HasFatalFailure());
    MakeMesh();
    ASSERT_FALSE(HasFatalFailure());
    const VertexChannelBindings* channels = BeginFrame();
    ASSERT_NE(channels, nullptr);
    EXPECT_TRUE(DrawMeshWithChannels(*channels, *m_Mesh, 0));
    EXPECT_TRUE(DrawMeshWithChannels(*channels, *m_Mesh, 1));
    ExpectMeshDrawPixel(Probe(-0.6f), kMeshDrawMaterialColour, "list");
    ExpectMeshDrawPixel(Probe(0.0f), kMeshDrawClearColour, "between");
    ExpectMeshDrawPixel(Probe(0.6f), kMeshDrawMaterialColour, "strip");
}

TEST_P(MeshDrawGLTest, DrawNeedingFiveStreamsDrawsNothingAndLogsOnce)
{
    MakeMaterial();
    ASSERT_FALSE(HasFatalFailure());
    MakeMesh();
    ASSERT_FALSE(HasFatalFailure());
    // Four streams of the mesh's own (position, UV0, UV1, tangent); the colour the device requires
    // would be a fifth, default stream.
    const Vector2f uvs[8] = {};
    const Vector4f tangents[8] = {};
    m_Mesh->SetUVs(1, uvs, 8);
    m_Mesh->SetTangents(tangents, 8);
    const uint32_t layout[4] = {kShaderChannelVertexBit, kShaderChannelTexCoord0Bit,
                                kShaderChannelTexCoord1Bit, kShaderChannelTangentBit};
    const uint32_t available = m_Mesh->GetAvailableChannels();
    ASSERT_EQ(available & kShaderChannelColorBit, 0u);
    m_Mesh->ResizeVerticesWithFormats(8, available, available, kDefaultChannelFormats, layout);
    ASSERT_NE(GetGraphicsCaps().requiredVertexChannels & kShaderChannelColorBit, 0u);

    const VertexChannelBindings* pass = BeginFrame();
    ASSERT_NE(pass, nullptr);
    // The unlit pass reads two of them; its bindings with the mesh's other channels and the colour
    // read as well make the draw need every stream and the default one.
    VertexChannelBindings wide = *pass;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (((available | kShaderChannelColorBit) & (1u << c)) && !(wide.channelMask & (1u << c)))
            wide.Bind(c, -1);
    const VertexChannelBindings* channels = &wide;
    // The once-set is made at start-up, which this program does not run (making it twice is harmless).
    InitializeLogStringOnceSet();
    ClearLogStringOnceSet();
    {
        MeshTest::LoggedErrors errors;
        EXPECT_FALSE(DrawMeshWithChannels(*channels, *m_Mesh, 0));
        EXPECT_FALSE(DrawMeshWithChannels(*channels, *m_Mesh, 1));
        EXPECT_EQ(errors.Count(), 1u);
        EXPECT_TRUE(errors.Contains("vertex streams"));
    }
    ClearLogStringOnceSet();
    ExpectMeshDrawPixel(Probe(-0.6f), kMeshDrawClearColour, "list");
    ExpectMeshDrawPixel(Probe(0.0f), kMeshDrawClearColour, "between");
    ExpectMeshDrawPixel(Probe(0.6f), kMeshDrawClearColour, "strip");
}

INSTANTIATE_TEST_SUITE_P(Apis, MeshDrawGLTest, ::testing::Values(2, 3));
} // namespace
