// Projectors drawing on the OpenGL ES devices (Mesa): a quad fills the 64 x 64 target in blue, an
// orthographic projector over its middle half paints through its matrices, and only the pixels
// inside its frustum change; the sample's blob projector darkens its middle and leaves the rest.

#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/tests/ProjectorTestSupport.h"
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
#include <memory>
#include <new>
#include <string>

namespace
{
// Paints _Color where the projector's texture coordinates and clip depth lie in [0, 1].
const char* const kFlatProjectorShader = R"(Shader "Test/FlatProjector" {
Properties {
  _Color ("Color", Color) = (0, 1, 0, 1)
}
SubShader {
  Pass {
    ZWrite Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Projector;
uniform highp mat4 _ProjectorClip;
out highp vec4 xlv_UV;
out highp float xlv_DEPTH;
void main()
{
    xlv_UV = _Projector * _glesVertex;
    xlv_DEPTH = (_ProjectorClip * _glesVertex).x;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
in highp vec4 xlv_UV;
in highp float xlv_DEPTH;
out lowp vec4 _glesFragData;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || xlv_DEPTH < 0.0 || xlv_DEPTH > 1.0)
        discard;
    _glesFragData = _Color;
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Projector;
uniform highp mat4 _ProjectorClip;
varying highp vec4 xlv_UV;
varying highp float xlv_DEPTH;
void main()
{
    xlv_UV = _Projector * _glesVertex;
    xlv_DEPTH = (_ProjectorClip * _glesVertex).x;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
varying highp vec4 xlv_UV;
varying highp float xlv_DEPTH;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || xlv_DEPTH < 0.0 || xlv_DEPTH > 1.0)
        discard;
    gl_FragColor = _Color;
}
#endif
"
      }
    }
  }
}
})";

std::string ReadProjectorGLSampleShader(const char* file)
{
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / file;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int kProjectorGLSize = 64;
using ProjectorGLPixel = std::array<int, 3>;
constexpr ProjectorGLPixel kProjectorGLBlue = {0, 0, 255};
constexpr ProjectorGLPixel kProjectorGLGreen = {0, 255, 0};

class ProjectorGLTest : public GLESContextDeviceTest, public ProjectorTestBase
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetUpProjectorGLTest();
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            m_Renderer.reset();
            TearDownProjectorGLTest();
        }
        GLESContextDeviceTest::TearDown();
    }

    // A quad over the whole target at z = 0 (with UVs), drawn by the renderer's slot 0 in blue.
    void MakeScene()
    {
        auto* mesh =
            static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        m_Objects.push_back(mesh);
        const Vector3f positions[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
        const Vector2f uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        mesh->SetVertices(positions, 4);
        mesh->SetUVs(0, uvs, 4);
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(mesh->SetTrianglesUInt16(0, triangles, 6, kPrimitiveTriangles));
        m_Mesh = mesh;

        m_Base = MakeMaterial(MakeShader(ProjectorTestShaderText("Test/Base", 1, false).c_str()));
        m_Base->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0, 0, 1, 1));
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Renderer = std::make_unique<ProjectorTestRenderer>(
            identity, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), std::vector<Material*>{m_Base});
        m_Renderer->draw = [this](int subset, const VertexChannelBindings& channels)
        {
            // The test renderer names slot i's sub-mesh 10 + i; the quad has one.
            EXPECT_TRUE(DrawMeshWithChannels(channels, *m_Mesh, subset - 10));
        };
    }

    // An orthographic projector 5 units before the quad looking at it, covering x and y in
    // [-0.5, 0.5]: the middle half of the target.
    Projector* MakeQuadProjector(Material* material)
    {
        Projector* projector = MakeProjector(Vector3f(0, 0, -5), Quaternionf(0, 0, 0, 1));
        projector->SetOrthographic(true);
        projector->SetOrthographicSize(0.5f);
        projector->SetAspectRatio(1.0f);
        projector->SetNearClipPlane(1.0f);
        projector->SetFarClipPlane(10.0f);
        projector->SetMaterial(PPtr<Material>(material->GetInstanceID()));
        return projector;
    }

    // Clears to red, draws the quad's own pass with identity matrices, then the projection.
    void RenderFrame(Projector& projector)
    {
        GfxDevice& device = *m_Device;
        const float clear[4] = {1, 0, 0, 1};
        BeginIdentityDrawGLTest(device, kProjectorGLSize, kProjectorGLSize, clear);
        const VertexChannelBindings* channels = m_Base->SetPass(0, GetGlobalShaderState(), 0);
        ASSERT_NE(channels, nullptr);
        ASSERT_TRUE(DrawMeshWithChannels(*channels, *m_Mesh, 0));
        CullResults results;
        results.nodes.push_back(m_Renderer->MakeNode());
        m_Renderer->draws.clear();
        projector.RenderProjector(results, GetGlobalShaderState());
    }

    ProjectorGLPixel Pixel(int x, int y) const
    {
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }

    static void ExpectNear(const ProjectorGLPixel& got, const ProjectorGLPixel& expected, int x, int y)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - expected[c]), 1) << "pixel (" << x << ", " << y << ") channel " << c
                                                         << ": " << got[c] << " for " << expected[c];
    }

    bool m_Ready = false;
    Mesh* m_Mesh = nullptr;
    Material* m_Base = nullptr;
    std::unique_ptr<ProjectorTestRenderer> m_Renderer;
};

TEST_P(ProjectorGLTest, AFlatColourProjectorColoursOnlyThePixelsInsideItsFrustum)
{
    MakeScene();
    ASSERT_FALSE(HasFatalFailure());
    Projector* projector = MakeQuadProjector(MakeMaterial(MakeShader(kFlatProjectorShader)));
    RenderFrame(*projector);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_Renderer->draws.size(), 1u);
    // The frustum's edges fall on pixel 16 and 48 on both axes.
    for (const auto& [x, y] : {std::pair{32, 32}, {17, 17}, {46, 46}, {17, 46}, {46, 20}})
        ExpectNear(Pixel(x, y), kProjectorGLGreen, x, y);
    for (const auto& [x, y] : {std::pair{2, 2}, {14, 32}, {50, 32}, {32, 14}, {32, 50}, {61, 61}})
        ExpectNear(Pixel(x, y), kProjectorGLBlue, x, y);

    // Beyond its far plane the quad receives nothing.
    projector->SetFarClipPlane(4.0f);
    RenderFrame(*projector);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(m_Renderer->draws.empty());
    ExpectNear(Pixel(32, 32), kProjectorGLBlue, 32, 32);
}

// The sample's "Sample/Blob Projector" over a white quad with the builder's soft disc: the middle
// darkens towards the shadow colour, the frustum's corners and everything outside stay white.
TEST_P(ProjectorGLTest, TheSampleBlobProjectorDarkensItsMiddleOnly)
{
    MakeScene();
    ASSERT_FALSE(HasFatalFailure());
    m_Base->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1, 1, 1, 1));
    const std::string text = ReadProjectorGLSampleShader("Sample-BlobProjector.shader");
    ASSERT_FALSE(text.empty());
    Material* blob = MakeMaterial(MakeShader(text.c_str()));
    // A disc of alpha: 1 in the middle of a 16 x 16 texture, 0 from radius 8 on, clamped.
    void* memory = AllocateObjectMemory(sizeof(Texture2D), kMemBaseObject);
    auto* texture = new (memory) Texture2D(kMemBaseObject, kCreateObjectDefault);
    Object::AllocateInstanceID(texture);
    texture->Reset();
    m_Objects.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0));
    uint8_t* pixels = texture->GetRawImageData();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float dx = float(x) + 0.5f - 8.0f, dy = float(y) + 0.5f - 8.0f;
            uint8_t* texel = pixels + (y * 16 + x) * 4;
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = dx * dx + dy * dy < 36.0f ? 255 : 0;
        }
    texture->SetWrapMode(1);
    texture->Apply(false, false);
    blob->SetTexture(FastPropertyName("_ShadowTex").index, texture);
    blob->SetColor(FastPropertyName("_ShadowColor").index, ColorRGBAf(0, 0, 0, 1));
    Projector* projector = MakeQuadProjector(blob);
    RenderFrame(*projector);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_Renderer->draws.size(), 1u);

    // The quad lies 4 of the 9 units into the depth range: the blob keeps 1 - 4/9 of its strength.
    const int dark = int(255.0f * (4.0f / 9.0f) + 0.5f);
    ExpectNear(Pixel(32, 32), {dark, dark, dark}, 32, 32);
    for (const auto& [x, y] : {std::pair{17, 17}, {46, 46}, {2, 32}, {61, 61}})
        ExpectNear(Pixel(x, y), {255, 255, 255}, x, y);
}

INSTANTIATE_TEST_SUITE_P(Apis, ProjectorGLTest, ::testing::Values(2, 3));
} // namespace
