// The forward render loop on the OpenGL ES devices (Mesa), through a camera's whole render: an
// orange box under a white directional light turned 50 degrees about x and flat ambient 0.25,
// drawn with the sample's "Sample/Diffuse", shows its top, front and +x faces in the shades the
// shader's formula gives; ten small boxes of one material drawn as a dynamic batch leave the same
// pixels as ten single draws.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int kForwardLoopGLWidth = 160;
constexpr int kForwardLoopGLHeight = 240;
constexpr float kForwardLoopGLPi = 3.14159265f;
// The camera: at (0, 2, -6), turned 15 degrees down about x, 60 degrees of vertical view.
const Vector3f kForwardLoopGLCameraAt(0.0f, 2.0f, -6.0f);
constexpr float kForwardLoopGLPitch = 15.0f;
constexpr float kForwardLoopGLFov = 60.0f;

using ForwardLoopGLPixel = std::array<int, 3>;

std::string ReadForwardLoopGLSampleShader(const char* name)
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / name;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Quaternionf ForwardLoopGLAboutX(float degrees)
{
    const float half = degrees * kForwardLoopGLPi / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// Where a world point lands in the back buffer: column, and row counted from the bottom as
// glReadPixels counts them.
std::array<int, 2> ForwardLoopGLProject(const Vector3f& world)
{
    const float pitch = kForwardLoopGLPitch * kForwardLoopGLPi / 180.0f;
    const Vector3f d = world - kForwardLoopGLCameraAt;
    const float x = d.x;
    const float y = d.y * std::cos(pitch) + d.z * std::sin(pitch);
    const float z = -d.y * std::sin(pitch) + d.z * std::cos(pitch);
    const float tanHalf = std::tan(kForwardLoopGLFov * kForwardLoopGLPi / 360.0f);
    const float aspect = float(kForwardLoopGLWidth) / float(kForwardLoopGLHeight);
    const float ndcX = x / (z * tanHalf * aspect);
    const float ndcY = y / (z * tanHalf);
    return {int(std::floor((ndcX + 1.0f) * 0.5f * kForwardLoopGLWidth)),
            int(std::floor((ndcY + 1.0f) * 0.5f * kForwardLoopGLHeight))};
}

// A box of the given size centred on the origin: four vertices per face, normals out of each face.
void FillForwardLoopGLBox(Mesh& mesh, float size)
{
    const float h = size * 0.5f;
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3f> positions, vertexNormals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    for (const Vector3f& n : normals)
    {
        // Two axes across the face, u to the right and v up as seen from outside, so that the
        // corners below wind clockwise there (the front face).
        const Vector3f u =
            std::abs(n.y) > 0.5f ? Vector3f(1, 0, 0) : Vector3f(n.z != 0.0f ? -n.z : 0.0f, 0, n.x);
        const Vector3f v = Cross(u, n);
        const uint16_t base = uint16_t(positions.size());
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
        {
            positions.push_back((n + u * c[0] + v * c[1]) * h);
            vertexNormals.push_back(n);
            uvs.push_back(Vector2f((c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f));
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(vertexNormals.data(), uint32_t(vertexNormals.size()));
    mesh.SetUVs(0, uvs.data(), uint32_t(uvs.size()));
    mesh.SetTrianglesUInt16(0, indices.data(), uint32_t(indices.size()), kPrimitiveTriangles);
}

class ForwardLoopGLTest : public CameraGLFixture
{
protected:
    ForwardLoopGLTest() : CameraGLFixture(kForwardLoopGLWidth, kForwardLoopGLHeight) {}

    void SetUp() override
    {
        CameraGLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Shader::CreateStaticTables();
        SetActiveColorSpaceSource(+[] { return 0; });
        MakeManagers();
        MakeMaterial();
        MakeCameraAndLight();
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            // The game objects go before the objects they use.
            DestroyGameObjects();
            SetManagerPtrByIndex(kManagerIndexRenderSettings, m_PreviousRenderSettings);
            SetManagerPtrByIndex(kManagerIndexBuildSettings, m_PreviousBuildSettings);
            for (Object* object : m_Objects)
                DestroySingleObject(object);
            m_Objects.clear();
            GetRenderManager().Reset();
            SetActiveColorSpaceSource(nullptr);
        }
        CameraGLFixture::TearDown();
    }

    template <class T> T* Produce() { return ProduceCameraGLTestObject<T>(m_Objects); }

    // Flat ambient of 0.25 and dynamic batching on, as the sample's settings have them.
    void MakeManagers()
    {
        m_PreviousRenderSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        m_PreviousBuildSettings = ManagerPtrByIndex(kManagerIndexBuildSettings);
        m_Settings = Produce<RenderSettings>();
        SetManagerPtrByIndex(kManagerIndexRenderSettings, m_Settings);
        m_Settings->SetAmbientSkyColor(ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
        m_Settings->SetOptionAndApply(false);
        m_Build = Produce<BuildSettings>();
        m_Build->enableDynamicBatching = true;
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_Build);
    }

    // "Sample/Diffuse", white, over a flat (224, 128, 64) texture.
    void MakeMaterial()
    {
        const std::string text = ReadForwardLoopGLSampleShader("Sample-Diffuse.shader");
        ASSERT_FALSE(text.empty());
        Shader* shader = Produce<Shader>();
        ASSERT_TRUE(shader->SetScriptText(text.c_str()));
        Texture2D* texture = Produce<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* pixels = texture->GetRawImageData();
        for (int i = 0; i < 16; ++i)
        {
            pixels[i * 4 + 0] = 224;
            pixels[i * 4 + 1] = 128;
            pixels[i * 4 + 2] = 64;
            pixels[i * 4 + 3] = 255;
        }
        texture->Apply(false, false);
        m_Material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(m_Material);
        m_Material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        m_Material->SetTexture(FastPropertyName("_MainTex").index, texture);
    }

    void MakeCameraAndLight()
    {
        GameObject& cameraObject = MakeGameObject("Forward Camera", kForwardLoopGLCameraAt,
                                                  ForwardLoopGLAboutX(kForwardLoopGLPitch));
        auto* camera = static_cast<Camera*>(Add(cameraObject, Camera::kClassID));
        ASSERT_NE(camera, nullptr);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetFov(kForwardLoopGLFov);
        camera->SetRenderingPath(kRenderPathForward);

        GameObject& lightObject =
            MakeGameObject("Forward Sun", Vector3f(0, 3, 0), ForwardLoopGLAboutX(50.0f));
        auto* light = static_cast<Light*>(Add(lightObject, Light::kClassID));
        ASSERT_NE(light, nullptr);
        light->SetType(kLightDirectional);
        light->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        light->SetIntensity(1.0f);
    }

    // A box of the material at a place.
    void MakeBox(Mesh& mesh, const Vector3f& position)
    {
        GameObject& box = MakeGameObject("Forward Box", position, Quaternionf(0, 0, 0, 1));
        auto* filter = static_cast<MeshFilter*>(Add(box, MeshFilter::kClassID));
        auto* renderer = static_cast<MeshRenderer*>(Add(box, MeshRenderer::kClassID));
        ASSERT_TRUE(filter != nullptr && renderer != nullptr);
        filter->SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(m_Material->GetInstanceID()), 0);
    }

    Mesh& MakeBoxMesh(float size)
    {
        Mesh* mesh = Produce<Mesh>();
        FillForwardLoopGLBox(*mesh, size);
        return *mesh;
    }

    // One frame of every camera; the device's counters for it.
    GfxDeviceStats RenderFrame()
    {
        // The renderers made or changed since the last frame join the scene, as the player loop
        // has them do.
        UpdateAllRenderers();
        m_Device->ResetFrameStats();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        const GfxDeviceStats stats = m_Device->GetFrameStats();
        m_Device->EndFrame();
        return stats;
    }

    ForwardLoopGLPixel PixelAt(const Vector3f& world) const
    {
        const auto [x, y] = ForwardLoopGLProject(world);
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }

    static void ExpectNear(const ForwardLoopGLPixel& got, const ForwardLoopGLPixel& expected,
                           const char* what)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - expected[c]), 6)
                << what << " channel " << c << ": " << got[c] << " for " << expected[c];
    }

    std::vector<Object*> m_Objects;
    Object* m_PreviousRenderSettings = nullptr;
    Object* m_PreviousBuildSettings = nullptr;
    RenderSettings* m_Settings = nullptr;
    BuildSettings* m_Build = nullptr;
    Material* m_Material = nullptr;
    bool m_Ready = false;
};

// albedo x (0.25 + N.L) with L = (0, sin 50, -cos 50): 1.016 on top, 0.893 in front, 0.25 on +x.
TEST_P(ForwardLoopGLTest, ALitBoxShowsItsThreeFacesInTheDiffuseShades)
{
    MakeBox(MakeBoxMesh(1.0f), Vector3f(-1.0f, 0.5f, 0.0f));
    ASSERT_FALSE(HasFatalFailure());
    RenderFrame();
    ExpectNear(PixelAt(Vector3f(-1.0f, 1.0f, 0.0f)), {228, 130, 65}, "top");
    ExpectNear(PixelAt(Vector3f(-1.0f, 0.5f, -0.5f)), {200, 114, 57}, "front");
    ExpectNear(PixelAt(Vector3f(-0.5f, 0.5f, 0.0f)), {56, 32, 16}, "+x face");
    ExpectNear(PixelAt(Vector3f(1.5f, 0.0f, 0.0f)), {0, 0, 0}, "beside the box");
}

// Ten boxes of one mesh and material: the batched frame draws fewer times and leaves the pixels of
// the unbatched one.
TEST_P(ForwardLoopGLTest, ADynamicBatchOfTenBoxesLeavesThePixelsOfTenSingleDraws)
{
    Mesh& mesh = MakeBoxMesh(0.3f);
    for (int i = 0; i < 10; ++i)
        MakeBox(mesh, Vector3f(-2.25f + 0.5f * float(i), 0.5f + 0.1f * float(i % 3), float(i % 2) * 0.5f));
    ASSERT_FALSE(HasFatalFailure());

    m_Build->enableDynamicBatching = false;
    const GfxDeviceStats single = RenderFrame();
    const std::vector<uint8_t> singleFrame = m_Context->ReadBackBuffer();
    m_Build->enableDynamicBatching = true;
    const GfxDeviceStats batched = RenderFrame();
    const std::vector<uint8_t> batchedFrame = m_Context->ReadBackBuffer();

    EXPECT_EQ(single.m_DrawCalls, 10);
    EXPECT_EQ(single.m_BatchedItems, 0);
    EXPECT_EQ(batched.m_DrawCalls, 1);
    EXPECT_EQ(batched.m_Batches, 1);
    EXPECT_EQ(batched.m_BatchedItems, 10);
    // Something was drawn, and the batch drew it alike.
    int lit = 0, differing = 0;
    for (size_t i = 0; i < singleFrame.size(); i += 4)
    {
        lit += singleFrame[i] != 0 ? 1 : 0;
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(singleFrame[i + c]) - int(batchedFrame[i + c])) > 1 && differing++ < 5)
                ADD_FAILURE() << "pixel " << i / 4 % kForwardLoopGLWidth << ", "
                              << i / 4 / kForwardLoopGLWidth << " channel " << c << ": "
                              << int(batchedFrame[i + c]) << " batched, " << int(singleFrame[i + c])
                              << " alone";
    }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Apis, ForwardLoopGLTest, ::testing::Values(2, 3));
} // namespace
