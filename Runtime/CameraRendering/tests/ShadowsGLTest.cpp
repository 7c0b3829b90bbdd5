// Shadows on the OpenGL ES 3 device (Mesa), through a camera's whole render: a box on a floor
// under a directional light turned 130 degrees about x (down and toward the camera), both drawn
// with the sample's "Sample/Diffuse". The light's map goes through the screen-space collector, so
// the floor between the box and the camera shows only the ambient while the floor beside it shows
// the light.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GraphicsStartup.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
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
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/ScreenSpaceShadows.h"
#include "Runtime/SceneLighting/ShadowSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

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
constexpr int kShadowsGLWidth = 96;
constexpr int kShadowsGLHeight = 96;
constexpr float kShadowsGLPi = 3.14159265f;
// The camera: at (0, 4, -6), turned 30 degrees down about x.
const Vector3f kShadowsGLCameraAt(0.0f, 4.0f, -6.0f);
constexpr float kShadowsGLPitch = 30.0f;
constexpr float kShadowsGLFov = 60.0f;

using ShadowsGLPixel = std::array<int, 3>;

std::string ReadShadowsGLShader(const char* name)
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / name;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Quaternionf ShadowsGLAboutX(float degrees)
{
    const float half = degrees * kShadowsGLPi / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// Where a floor point lands in the back buffer (row counted from the bottom).
std::array<int, 2> ShadowsGLProjectFloor(float x, float z)
{
    const float pitch = kShadowsGLPitch * kShadowsGLPi / 180.0f;
    const Vector3f d = Vector3f(x, 0.0f, z) - kShadowsGLCameraAt;
    const float vy = d.y * std::cos(pitch) + d.z * std::sin(pitch);
    const float vz = -d.y * std::sin(pitch) + d.z * std::cos(pitch);
    const float tanHalf = std::tan(kShadowsGLFov * kShadowsGLPi / 360.0f);
    const float ndcX = d.x / (vz * tanHalf * float(kShadowsGLWidth) / float(kShadowsGLHeight));
    const float ndcY = vy / (vz * tanHalf);
    return {int(std::floor((ndcX + 1.0f) * 0.5f * kShadowsGLWidth)),
            int(std::floor((ndcY + 1.0f) * 0.5f * kShadowsGLHeight))};
}

// A box of half sizes `half` centred on the origin, four vertices per face, normals out of each face.
void FillShadowsGLBox(Mesh& mesh, const Vector3f& half)
{
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3f> positions, vertexNormals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    for (const Vector3f& n : normals)
    {
        // u to the right and v up as seen from outside, so the corners wind clockwise there.
        const Vector3f u =
            std::abs(n.y) > 0.5f ? Vector3f(1, 0, 0) : Vector3f(n.z != 0.0f ? -n.z : 0.0f, 0, n.x);
        const Vector3f v = Cross(u, n);
        const uint16_t base = uint16_t(positions.size());
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
        {
            const Vector3f p = n + u * c[0] + v * c[1];
            positions.push_back(Vector3f(p.x * half.x, p.y * half.y, p.z * half.z));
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

class ShadowsGLTest : public CameraGLFixture
{
protected:
    ShadowsGLTest() : CameraGLFixture(kShadowsGLWidth, kShadowsGLHeight) {}

    void SetUp() override
    {
        CameraGLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_SavedCaps = GetGraphicsCaps();
        // What start-up derives from the device's capabilities.
        FinishGraphicsCaps();
        Shader::CreateStaticTables();
        // The collector's screen-sized map takes the camera's pixel size from the render manager.
        InstallRenderTargetHooks();
        SetActiveColorSpaceSource(+[] { return 0; });
        m_Ready = true;
        MakeManagers();
        MakeMaterial();
        MakeScene();
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            // The game objects go before the objects they use.
            DestroyGameObjects();
            CleanupScreenSpaceShadows();
            SetManagerPtrByIndex(kManagerIndexRenderSettings, m_PreviousRenderSettings);
            SetManagerPtrByIndex(kManagerIndexQualitySettings, m_PreviousQuality);
            SetManagerPtrByIndex(kManagerIndexScriptMapper, m_PreviousMapper);
            SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_PreviousLightmaps);
            for (Object* object : m_Objects)
                DestroySingleObject(object);
            m_Objects.clear();
            GetRenderManager().Reset();
            SetActiveColorSpaceSource(nullptr);
            SetRenderTargetHooks(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        CameraGLFixture::TearDown();
    }

    template <class T> T* Produce() { return ProduceCameraGLTestObject<T>(m_Objects); }

    // Flat ambient 0.25; shadows on, out to 50, at full map resolution (the small view alone would
    // give a map too coarse for the box across the stable fit's sphere); the collector shader where
    // the built-in resources would put it.
    void MakeManagers()
    {
        m_PreviousRenderSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        m_PreviousQuality = ManagerPtrByIndex(kManagerIndexQualitySettings);
        m_PreviousMapper = ManagerPtrByIndex(kManagerIndexScriptMapper);
        m_PreviousLightmaps = ManagerPtrByIndex(kManagerIndexLightmapSettings);
        // The receivers' variants are the unlightmapped ones, which the lightmap set-up selects.
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, Produce<LightmapSettings>());
        auto* settings = Produce<RenderSettings>();
        SetManagerPtrByIndex(kManagerIndexRenderSettings, settings);
        settings->SetAmbientSkyColor(ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
        settings->SetOptionAndApply(false);
        auto* quality = Produce<QualitySettings>();
        for (QualitySetting& level : quality->GetLevels())
        {
            level.shadows = 1;
            level.shadowDistance = 50.0f;
            level.shadowCascades = 1;
            level.shadowResolution = 3;
        }
        SetManagerPtrByIndex(kManagerIndexQualitySettings, quality);
        auto* mapper = Produce<ScriptMapper>();
        SetManagerPtrByIndex(kManagerIndexScriptMapper, mapper);
        const std::string collectorText = ReadShadowsGLShader("Internal-PrePassCollectShadows.shader");
        ASSERT_FALSE(collectorText.empty());
        Shader* collector = Produce<Shader>();
        ASSERT_TRUE(collector->SetScriptText(collectorText.c_str()));
        mapper->AddShader(PPtr<Shader>(collector->GetInstanceID()), "Hidden/Internal-PrePassCollectShadows");
    }

    // "Sample/Diffuse", white, over a flat grey texture.
    void MakeMaterial()
    {
        const std::string text = ReadShadowsGLShader("Sample-Diffuse.shader");
        ASSERT_FALSE(text.empty());
        Shader* shader = Produce<Shader>();
        ASSERT_TRUE(shader->SetScriptText(text.c_str()));
        Texture2D* texture = Produce<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* pixels = texture->GetRawImageData();
        for (int i = 0; i < 64; ++i)
            pixels[i] = (i % 4) == 3 ? 255 : 160;
        texture->Apply(false, false);
        m_Material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(m_Material);
        m_Material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        m_Material->SetTexture(FastPropertyName("_MainTex").index, texture);
    }

    void MakeBox(const char* name, const Vector3f& position, const Vector3f& half)
    {
        Mesh* mesh = Produce<Mesh>();
        FillShadowsGLBox(*mesh, half);
        GameObject& box = MakeGameObject(name, position, Quaternionf(0, 0, 0, 1));
        auto* filter = static_cast<MeshFilter*>(Add(box, MeshFilter::kClassID));
        auto* renderer = static_cast<MeshRenderer*>(Add(box, MeshRenderer::kClassID));
        ASSERT_TRUE(filter != nullptr && renderer != nullptr);
        filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(m_Material->GetInstanceID()), 0);
    }

    void MakeScene()
    {
        GameObject& cameraObject =
            MakeGameObject("Shadows Camera", kShadowsGLCameraAt, ShadowsGLAboutX(kShadowsGLPitch));
        auto* camera = static_cast<Camera*>(Add(cameraObject, Camera::kClassID));
        ASSERT_NE(camera, nullptr);
        m_Camera = camera;
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetFov(kShadowsGLFov);
        camera->SetRenderingPath(kRenderPathForward);

        GameObject& lightObject = MakeGameObject("Shadows Sun", Vector3f(0, 3, 0), ShadowsGLAboutX(130.0f));
        m_Light = static_cast<Light*>(Add(lightObject, Light::kClassID));
        ASSERT_NE(m_Light, nullptr);
        m_Light->SetType(kLightDirectional);
        m_Light->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        m_Light->SetIntensity(1.0f);
        ShadowSettings shadows = m_Light->GetShadows();
        shadows.m_Type = 1;
        m_Light->SetShadows(shadows);

        MakeBox("Shadows Floor", Vector3f(0.0f, -0.05f, 0.0f), Vector3f(5.0f, 0.05f, 5.0f));
        MakeBox("Shadows Box", Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    }

    void RenderFrame()
    {
        UpdateAllRenderers();
        m_Device->ResetFrameStats();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
    }

    ShadowsGLPixel FloorPixel(float x, float z) const
    {
        const auto [px, py] = ShadowsGLProjectFloor(x, z);
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(px, py);
        return {pixel[0], pixel[1], pixel[2]};
    }

    std::vector<Object*> m_Objects;
    Object* m_PreviousRenderSettings = nullptr;
    Object* m_PreviousQuality = nullptr;
    Object* m_PreviousMapper = nullptr;
    Object* m_PreviousLightmaps = nullptr;
    Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
    Light* m_Light = nullptr;
    GraphicsCaps m_SavedCaps;
    bool m_Ready = false;
};

// The floor's light: albedo × (0.25 + N.L) with N.L = sin 50 = 0.766, in shadow albedo × 0.25.
// (0, -1) lies behind the box seen from the light (the ray toward the light meets the box at
// height 0.6), (2, -1) is open floor.
TEST_P(ShadowsGLTest, TheFloorBehindTheBoxShowsOnlyTheAmbient)
{
    ASSERT_FALSE(HasFatalFailure());
    RenderFrame();
    const ShadowsGLPixel shadowed = FloorPixel(0.0f, -1.0f);
    const ShadowsGLPixel lit = FloorPixel(2.0f, -1.0f);
    const int albedo = 160;
    const int litExpected = int(std::lround(albedo * (0.25f + std::sin(50.0f * kShadowsGLPi / 180.0f))));
    const int shadowExpected = int(std::lround(albedo * 0.25f));
    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_LE(std::abs(lit[c] - litExpected), 3) << "lit channel " << c << ": " << lit[c];
        EXPECT_LE(std::abs(shadowed[c] - shadowExpected), 3) << "shadow channel " << c << ": " << shadowed[c];
    }
}

// A near plane tilted a little (the depth row only, so the floor stays where it was on screen): the
// camera renders no depth texture, so no shadow map is drawn and the floor behind the box is lit.
TEST_P(ShadowsGLTest, AnObliqueCameraDrawsNoShadows)
{
    ASSERT_FALSE(HasFatalFailure());
    Matrix4x4f oblique = m_Camera->GetProjectionMatrix();
    oblique.Get(2, 0) = 0.01f;
    m_Camera->SetProjectionMatrix(oblique);
    ASSERT_TRUE(m_Camera->HasObliqueProjection());
    RenderFrame();
    EXPECT_EQ(m_Device->GetFrameStats().m_ShadowCasters, 0);
    const ShadowsGLPixel behind = FloorPixel(0.0f, -1.0f);
    const ShadowsGLPixel open = FloorPixel(2.0f, -1.0f);
    const int litExpected = int(std::lround(160 * (0.25f + std::sin(50.0f * kShadowsGLPi / 180.0f))));
    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_LE(std::abs(open[c] - litExpected), 3) << "open channel " << c << ": " << open[c];
        EXPECT_LE(std::abs(behind[c] - litExpected), 3) << "behind channel " << c << ": " << behind[c];
    }
}

// Mesa's OpenGL ES 3 context: depth textures with comparison.
INSTANTIATE_TEST_SUITE_P(Apis, ShadowsGLTest, ::testing::Values(3));
} // namespace
