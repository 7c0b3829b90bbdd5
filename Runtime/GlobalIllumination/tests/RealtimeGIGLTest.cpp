// Realtime GI on the OpenGL ES devices (Mesa), through the whole frame: the GI test level, built
// by the player-data builder from tests/data/RealtimeGILevel (its lightmap settings with one
// system of one upward plane in a 64 x 64 atlas, realtime lightmaps on, flat ambient, a
// directional light, light probes with one probe set, and the level's GI files), runs the GI
// manager's passes each frame; once the kit's first result is in the atlas texture the camera
// draws the plane with "Sample/Diffuse"'s realtime-lightmap variant. The plane shows its atlas
// texel decoded on top of what it shows with realtime lightmaps off, turning the light changes
// it, the probe set's output reaches the light probes, and two runs give the same pixels.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"
#include "Runtime/GlobalIllumination/GIManager.h"
#include "Runtime/GlobalIllumination/GIModule.h"
#include "Runtime/GlobalIllumination/Internal/GIRuntimeHelpers.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr int kRealtimeGISize = 64;
constexpr float kRealtimeGIPi = 3.14159265f;
// The system: 8 x 8 texels at (8, 16) of its 64 x 64 atlas.
constexpr int kSystemX = 8;
constexpr int kSystemY = 16;
constexpr int kSystemSize = 8;
// At most this many frames bring a kit result (each frame waits for the kit's commands).
constexpr int kRealtimeGIFrameLimit = 12;

std::filesystem::path RealtimeGIRepositoryRoot()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

std::string ReadRealtimeGIShader()
{
    std::ifstream in(RealtimeGIRepositoryRoot() / "PlayerData" / "Sources" / "Shaders" / "Sample-Diffuse.shader",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Quaternionf RealtimeGIAboutX(float degrees)
{
    const float half = degrees * kRealtimeGIPi / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

using RealtimeGIPixel = std::array<int, 3>;

struct RealtimeGIRun
{
    RealtimeGIPixel pixel{};
    std::array<uint8_t, 4> texel{};
    std::vector<uint8_t> frame;
    RealtimeGIPixel turnedPixel{};
    std::array<uint8_t, 4> turnedTexel{};
    // The level's probe set: live in the kit, its output attached to the light probes.
    size_t liveProbeSets = 0;
    uint32_t attachedProbes = 0;
    float probeConstantTerm = 0.0f;
};

class RealtimeGIGLTest : public CameraGLFixture
{
protected:
    RealtimeGIGLTest() : CameraGLFixture(kRealtimeGISize, kRealtimeGISize) {}

    void SetUp() override
    {
        // The builder's class set first: the fixture then finds the classes registered.
        EnsureDataBuilderClassesRegistered();
        CameraGLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Shader::CreateStaticTables();
        SetActiveColorSpaceSource(+[] { return 0; });
        BuiltinTextures::Create();
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystemRegistry();
            m_OwnsRegistry = true;
        }
        if (!HasGIManager())
        {
            CreateGIManager();
            m_OwnsGIManager = true;
        }
        // The level's GI files, as the builder writes them.
        m_Data = std::filesystem::temp_directory_path() /
                 ("orvex-realtime-gi-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(GetParam()));
        std::filesystem::remove_all(m_Data);
        std::string error;
        ASSERT_TRUE(BuildDataFolder((RealtimeGIRepositoryRoot() / "Runtime" / "GlobalIllumination" / "tests" / "data" /
                                     "RealtimeGILevel")
                                        .string(),
                                    m_Data.string(), DataBuildOptions{}, error))
            << error;
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
            CloseLevel();
        if (m_OwnsGIManager)
            DestroyGIManager();
        if (m_OwnsRegistry)
            DestroyFileSystemRegistry();
        if (!m_Data.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_Data, ignored);
        }
        // the meta pass's pooled targets belong to this test's context
        FlushTempBufferPool();
        BuiltinTextures::DestroyForTests();
        SetActiveColorSpaceSource(nullptr);
        CameraGLFixture::TearDown();
    }

    template <class T> T* Produce() { return ProduceCameraGLTestObject<T>(m_Objects); }

    template <class T> T* LevelObject()
    {
        for (const auto& [pathID, object] : m_Level->Objects())
            if (object != nullptr && object->GetClassID() == T::kClassID)
                return static_cast<T*>(object);
        ADD_FAILURE() << "the level has no object of class " << T::kClassID;
        return nullptr;
    }

    // The built level: its settings become the managers; the plane and the sun live as its
    // objects say (made here, active, from the level's mesh, renderer and light values); the
    // camera looks at the plane. Then the GI manager's level load of its GI folder.
    void OpenLevel(bool realtime)
    {
        m_Level = std::make_unique<LoadedFile>(ReadBytes(m_Data / "gilevel"));
        ASSERT_TRUE(m_Level->Ok());
        m_PreviousRenderSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        m_PreviousLightmapSettings = ManagerPtrByIndex(kManagerIndexLightmapSettings);
        RenderSettings* render = LevelObject<RenderSettings>();
        m_Lightmaps = LevelObject<LightmapSettings>();
        Mesh* mesh = LevelObject<Mesh>();
        const MeshRenderer* levelRenderer = LevelObject<MeshRenderer>();
        const Light* levelSun = LevelObject<Light>();
        ASSERT_TRUE(render != nullptr && m_Lightmaps != nullptr && mesh != nullptr && levelRenderer != nullptr &&
                    levelSun != nullptr);
        SetManagerPtrByIndex(kManagerIndexRenderSettings, render);
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_Lightmaps);
        render->SetOptionAndApply(false);
        ASSERT_TRUE(m_Lightmaps->GetGISettings().m_EnableRealtimeLightmaps);
        m_Lightmaps->GetGISettings().m_EnableRealtimeLightmaps = realtime;
        EnlightenSceneMapping& mapping = m_Lightmaps->GetEnlightenSceneMapping();
        ASSERT_EQ(mapping.GetSystemAtlases().size(), 1u);
        ASSERT_EQ(mapping.GetSystemAtlases()[0].atlasSize, kRealtimeGISize);
        ASSERT_EQ(mapping.GetSystems().size(), 1u);
        ASSERT_EQ(mapping.GetSystems()[0].atlasOffsetX, kSystemX);
        ASSERT_EQ(mapping.GetSystems()[0].atlasOffsetY, kSystemY);
        ASSERT_EQ(mapping.GetRendererInformation(levelRenderer->GetInstanceID()), &mapping.GetRenderers()[0]);
        m_SystemHash = mapping.GetSystems()[0].radiositySystemHash;
        m_SystemGuid = GIGuidFromHash(mapping.GetSystems()[0].inputSystemHash);
        ASSERT_EQ(levelRenderer->GetLightmapIndex(1), 0);
        ASSERT_NE(m_Lightmaps->GetLightProbes(), nullptr);
        ASSERT_EQ(m_Lightmaps->GetLightProbes()->GetData().m_ProbeSets.size(), 1u);

        const std::string text = ReadRealtimeGIShader();
        ASSERT_FALSE(text.empty());
        Shader* shader = Produce<Shader>();
        ASSERT_TRUE(shader->SetScriptText(text.c_str()));
        Texture2D* white = Produce<Texture2D>();
        ASSERT_TRUE(white->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        std::memset(white->GetRawImageData(), 255, 4 * 4 * 4);
        white->Apply(false, false);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material);
        material->SetColor(FastPropertyName("_Color").index, m_PlaneColor.value_or(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)));
        material->SetTexture(FastPropertyName("_MainTex").index, white);

        GameObject& plane = MakeGameObject("GI Plane", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        auto* filter = static_cast<MeshFilter*>(Add(plane, MeshFilter::kClassID));
        auto* renderer = static_cast<MeshRenderer*>(Add(plane, MeshRenderer::kClassID));
        ASSERT_TRUE(filter != nullptr && renderer != nullptr);
        filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
        renderer->SetLightmapIndex(1, levelRenderer->GetLightmapIndex(1));
        renderer->SetLightmapST(1, levelRenderer->GetLightmapST(1));

        const Transform* levelSunTransform = levelSun->GetGameObjectPtr() != nullptr
                                                 ? levelSun->GetGameObjectPtr()->QueryComponent<Transform>()
                                                 : nullptr;
        ASSERT_NE(levelSunTransform, nullptr);
        GameObject& sunObject = MakeGameObject("GI Sun", Vector3f(0, 3, 0), levelSunTransform->GetLocalRotation());
        m_Sun = static_cast<Light*>(Add(sunObject, Light::kClassID));
        ASSERT_NE(m_Sun, nullptr);
        m_Sun->SetType(levelSun->GetType());
        m_Sun->SetColor(levelSun->GetColor());
        m_Sun->SetIntensity(levelSun->GetIntensity());

        // Above the plane's near edge, 45 degrees down at its middle.
        GameObject& cameraObject = MakeGameObject("GI Camera", Vector3f(0, 3, -3), RealtimeGIAboutX(45.0f));
        auto* camera = static_cast<Camera*>(Add(cameraObject, Camera::kClassID));
        ASSERT_NE(camera, nullptr);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetFov(60.0f);
        camera->SetRenderingPath(kRenderPathForward);

        if (m_PlaneColor)
        {
            // The system's renderer becomes the drawn plane: its material's meta pass gives the
            // albedo the kit reflects.
            mapping.GetRenderers()[0].renderer = PPtr<Renderer>(renderer->GetInstanceID());
            mapping.BuildRendererLookup();
        }
        m_Plane = renderer;
        m_Runtime = new EnlightenRuntimeManager();
        m_Runtime->SetProcessorCount(2);
        m_Runtime->OnLevelLoaded((m_Data / "gilevel.data").string());
        if (m_PlaneColor)
        {
            UpdateAllRenderers();
            ASSERT_TRUE(m_Runtime->UpdateRendererAlbedo(renderer->GetInstanceID()));
        }
    }

    void CloseLevel()
    {
        delete m_Runtime;
        m_Runtime = nullptr;
        m_Plane = nullptr;
        DestroyGameObjects();
        if (m_Lightmaps != nullptr)
        {
            SetManagerPtrByIndex(kManagerIndexRenderSettings, m_PreviousRenderSettings);
            SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_PreviousLightmapSettings);
        }
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
        m_Lightmaps = nullptr;
        m_Level.reset();
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kRealtimeGISize), float(kRealtimeGISize)));
    }

    // One player-loop frame as far as GI and rendering go; the kit's queued work has run after it.
    void Frame()
    {
        UpdateAllRenderers();
        GetGIManager()->Update();
        if (HLRTManager* manager = m_Runtime->PeekUpdateManager())
            manager->FlushCommands();
        m_Device->ResetFrameStats();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
    }

    // The system's texel in the middle of its rectangle, from the atlas texture's CPU copy.
    std::array<uint8_t, 4> Texel()
    {
        Texture2D* texture = m_Runtime->GetOutputTexture(m_SystemGuid, 0);
        if (texture == nullptr)
            return {0, 0, 0, 0};
        ColorRGBA32 texel;
        if (!texture->GetPixels(kSystemX + kSystemSize / 2, kSystemY + kSystemSize / 2, 1, 1, 0, &texel, 0))
            return {0, 0, 0, 0};
        return {texel.r, texel.g, texel.b, texel.a};
    }

    // Frames until the texel differs from `before` (or the limit).
    void FramesUntilTexelChangesFrom(const std::array<uint8_t, 4>& before)
    {
        for (int frame = 0; frame < kRealtimeGIFrameLimit && Texel() == before; ++frame)
            Frame();
        Frame(); // the uploaded result on screen
    }

    RealtimeGIPixel Probe() const
    {
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(kRealtimeGISize / 2, kRealtimeGISize / 2);
        return {pixel[0], pixel[1], pixel[2]};
    }

    RealtimeGIRun RunLevel(bool realtime)
    {
        RealtimeGIRun run;
        OpenLevel(realtime);
        if (HasFatalFailure())
            return run;
        if (realtime)
            FramesUntilTexelChangesFrom({0, 0, 0, 0});
        else
            for (int frame = 0; frame < 3; ++frame)
                Frame();
        run.pixel = Probe();
        run.texel = Texel();
        run.frame = m_Context->ReadBackBuffer();
        run.liveProbeSets = m_Runtime->GetLiveProbeSets().size();
        if (const LightProbes* probes = m_Lightmaps->GetLightProbes())
            if (const RealtimeProbeBuffer* buffer = probes->GetRealtimeProbeBuffer())
            {
                run.attachedProbes = buffer->count;
                run.probeConstantTerm = buffer->count > 0 ? buffer->records[0][0][0] : 0.0f;
            }
        // The sun turns to 70 degrees: the kit solves again.
        m_Sun->GetGameObject().QueryComponent<Transform>()->SetRotation(RealtimeGIAboutX(70.0f));
        if (realtime)
            FramesUntilTexelChangesFrom(run.texel);
        else
            Frame();
        run.turnedPixel = Probe();
        run.turnedTexel = Texel();
        CloseLevel();
        return run;
    }

    std::vector<Object*> m_Objects;
    std::unique_ptr<LoadedFile> m_Level;
    Object* m_PreviousRenderSettings = nullptr;
    Object* m_PreviousLightmapSettings = nullptr;
    LightmapSettings* m_Lightmaps = nullptr;
    Light* m_Sun = nullptr;
    MeshRenderer* m_Plane = nullptr;
    std::optional<ColorRGBAf> m_PlaneColor; // unset: white, and the level's own renderer in the system
    EnlightenRuntimeManager* m_Runtime = nullptr;
    Hash128 m_SystemHash;
    Geo::GeoGuid m_SystemGuid;
    std::filesystem::path m_Data;
    bool m_OwnsRegistry = false;
    bool m_OwnsGIManager = false;
    bool m_Ready = false;
};

// The texel's RGBM decoded as the shader decodes it, in 0..255.
RealtimeGIPixel DecodeRealtimeGITexel(const std::array<uint8_t, 4>& texel)
{
    Vector4f decode;
    LightmapSettings::GetDynamicLightmapDecodeValues(decode);
    RealtimeGIPixel out{};
    for (size_t c = 0; c < 3; ++c)
    {
        const float linear = decode.x * (texel[3] / 255.0f) * (texel[c] / 255.0f);
        out[c] = int(std::lround(255.0f * std::pow(linear, decode.y)));
    }
    return out;
}

TEST_P(RealtimeGIGLTest, ThePlaneShowsItsRealtimeLightmapAndFollowsTheLight)
{
    const RealtimeGIRun off = RunLevel(false);
    ASSERT_FALSE(HasFatalFailure());
    const RealtimeGIRun on = RunLevel(true);
    ASSERT_FALSE(HasFatalFailure());

    // The kit's result came: the texel holds light, and the plane shows it on top of the rest.
    ASSERT_GT(int(on.texel[3]), 0);
    const RealtimeGIPixel gi = DecodeRealtimeGITexel(on.texel);
    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_GT(gi[c], 10) << "channel " << c;
        EXPECT_LE(std::abs(on.pixel[c] - std::min(255, off.pixel[c] + gi[c])), 3)
            << "channel " << c << ": " << on.pixel[c] << " for " << off.pixel[c] << " + " << gi[c];
        EXPECT_GT(on.pixel[c], off.pixel[c]) << "channel " << c;
    }

    // The probe set is live and lit by the sun (the constant term of red), its output attached.
    EXPECT_EQ(off.liveProbeSets, 0u);
    EXPECT_EQ(on.liveProbeSets, 1u);
    EXPECT_EQ(on.attachedProbes, 4u);
    EXPECT_GT(on.probeConstantTerm, 0.0f);

    // The turned sun stands steeper over the plane (N.L from sin 50 to sin 70): more bounce.
    EXPECT_NE(on.turnedTexel, on.texel);
    const RealtimeGIPixel turnedGI = DecodeRealtimeGITexel(on.turnedTexel);
    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_GT(turnedGI[c], gi[c]) << "channel " << c;
        // the lit environment adds bounce: the sum may saturate the 8-bit target
        EXPECT_LE(std::abs(on.turnedPixel[c] - std::min(255, off.turnedPixel[c] + turnedGI[c])), 3)
            << "channel " << c << ": " << on.turnedPixel[c] << " for " << off.turnedPixel[c] << " + " << turnedGI[c];
    }

    // Deterministic: a second run gives the same frame.
    const RealtimeGIRun again = RunLevel(true);
    EXPECT_EQ(again.texel, on.texel);
    EXPECT_TRUE(again.frame == on.frame);
}

// The plane's meta pass gives the albedo the kit reflects: a red plane's realtime lightmap is
// redder than blue, a white one's channels are equal; an animated emission colour is sent to the
// kit in the next frame and turns the lightmap blue.
TEST_P(RealtimeGIGLTest, TheRealtimeLightmapTakesThePlanesAlbedoAndEmission)
{
    m_PlaneColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    OpenLevel(true);
    ASSERT_FALSE(HasFatalFailure());
    FramesUntilTexelChangesFrom({0, 0, 0, 0});
    const RealtimeGIPixel white = DecodeRealtimeGITexel(Texel());
    CloseLevel();
    EXPECT_GT(white[0], 10);
    EXPECT_EQ(white[0], white[2]);
    EXPECT_EQ(white[0], white[1]);

    m_PlaneColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    OpenLevel(true);
    ASSERT_FALSE(HasFatalFailure());
    FramesUntilTexelChangesFrom({0, 0, 0, 0});
    const std::array<uint8_t, 4> redTexel = Texel();
    const RealtimeGIPixel red = DecodeRealtimeGITexel(redTexel);
    EXPECT_GT(red[0], red[2] + 10);
    EXPECT_EQ(red[1], red[2]);
    EXPECT_GE(red[0], white[0] - 2);
    const RealtimeGIPixel screen = Probe();
    EXPECT_GT(screen[0], screen[2]);

    // The animated emission colour: written into the emission buffer, sent in the next frame.
    const int32_t uploads = m_Runtime->GetAlbedoUploadCount();
    ASSERT_TRUE(m_Runtime->UpdateEmissiveColor(m_Plane, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f)));
    {
        // Written where the plane's own meta pass draws: the owner map was made for it.
        EnlightenSceneMapping& mapping = m_Lightmaps->GetEnlightenSceneMapping();
        ASSERT_FALSE(mapping.GetSystems().empty());
        SystemRadiosityData* data = m_Runtime->GetDataStore().FindSystem(mapping.GetSystems()[0].radiositySystemHash);
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->emissionOwners, nullptr);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(data->GetAlbedoSize(width, height));
        EXPECT_NE(std::count(data->emissionOwners, data->emissionOwners + size_t(width) * size_t(height),
                             m_Plane->GetInstanceID()),
                  0);
    }
    Frame();
    EXPECT_EQ(m_Runtime->GetAlbedoUploadCount(), uploads + 1);
    FramesUntilTexelChangesFrom(redTexel);
    const RealtimeGIPixel glowing = DecodeRealtimeGITexel(Texel());
    EXPECT_GT(glowing[2], red[2] + 10);
    CloseLevel();
}

// Two renderers share the system: the red plane (lightmap UVs 0..1) its left half, a green one
// whose lightmap UVs run from 1 to 2 across and 0.25 to 0.75 up its right half. The albedo render
// stretches each renderer's UVs over its own half (the green one's would otherwise fall outside
// the system), and the green one's animated emission reaches only its own half.
TEST_P(RealtimeGIGLTest, ARendererWhoseLightmapUVsDoNotFillTheSquareLandsOnItsOwnTexels)
{
    m_PlaneColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    OpenLevel(true);
    ASSERT_FALSE(HasFatalFailure());

    Mesh* mesh = Produce<Mesh>();
    const Vector3f positions[4] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    const Vector2f uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const Vector2f lightmapUVs[4] = {{1.0f, 0.25f}, {1.0f, 0.75f}, {2.0f, 0.75f}, {2.0f, 0.25f}};
    mesh->SetVertices(positions, 4);
    mesh->SetUVs(0, uvs, 4);
    mesh->SetUVs(1, lightmapUVs, 4);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetTrianglesUInt16(0, indices, 6, kPrimitiveTriangles));
    Material* planeMaterial = DereferenceAs<Material>(m_Plane->GetMaterial(0).GetInstanceID());
    ASSERT_NE(planeMaterial, nullptr);
    Material* green = Material::CreateMaterial(planeMaterial->GetShader(), 0);
    m_Objects.push_back(green);
    green->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    green->SetTexture(FastPropertyName("_MainTex").index,
                      planeMaterial->GetTexture(FastPropertyName("_MainTex").index));
    GameObject& object = MakeGameObject("GI Offset Plane", Vector3f(0, -5, 0), Quaternionf(0, 0, 0, 1));
    auto* filter = static_cast<MeshFilter*>(Add(object, MeshFilter::kClassID));
    auto* offsetPlane = static_cast<MeshRenderer*>(Add(object, MeshRenderer::kClassID));
    ASSERT_TRUE(filter != nullptr && offsetPlane != nullptr);
    filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    offsetPlane->SetMaterialCount(1);
    offsetPlane->SetMaterial(PPtr<Material>(green->GetInstanceID()), 0);

    EnlightenSceneMapping& mapping = m_Lightmaps->GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.GetRenderers().size(), 1u);
    mapping.GetRenderers()[0].dynamicLightmapSTInSystem = Vector4f(0.5f, 1.0f, 0.0f, 0.0f);
    EnlightenRendererInformation right = mapping.GetRenderers()[0];
    right.renderer = PPtr<Renderer>(offsetPlane->GetInstanceID());
    right.dynamicLightmapSTInSystem = Vector4f(0.5f, 1.0f, 0.5f, 0.0f);
    mapping.GetRenderers().push_back(right);
    mapping.GetSystems()[0].rendererSize = 2;
    mapping.BuildRendererLookup();

    Frame();
    ASSERT_TRUE(m_Runtime->RenderSystemAlbedo(m_SystemGuid));
    SystemRadiosityData* data = m_Runtime->GetDataStore().FindSystem(m_SystemHash);
    ASSERT_NE(data, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetAlbedoSize(width, height));
    ASSERT_GE(width, 2);
    ASSERT_EQ(width % 2, 0);
    const uint8_t* albedo = data->GetAlbedoBuffer();
    ASSERT_NE(albedo, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            SCOPED_TRACE(testing::Message() << "texel " << x << "," << y);
            const uint8_t* texel = albedo + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const bool left = x < width / 2;
            EXPECT_EQ(texel[3], 255);
            EXPECT_GT(texel[left ? 0 : 1], 200);
            EXPECT_EQ(texel[left ? 1 : 0], 0);
            EXPECT_EQ(texel[2], 0);
        }

    // The animated colour: the owner map is made from the same stretched records.
    ASSERT_TRUE(m_Runtime->UpdateEmissiveColor(offsetPlane, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f)));
    const uint8_t* emission = data->GetEmissiveBuffer();
    ASSERT_NE(emission, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            SCOPED_TRACE(testing::Message() << "texel " << x << "," << y);
            const uint8_t* texel = emission + (size_t(y) * size_t(width) + size_t(x)) * 4;
            if (x < width / 2)
                EXPECT_EQ(texel[2], 0);
            else
                EXPECT_GT(texel[2], 0);
        }
    CloseLevel();
}

INSTANTIATE_TEST_SUITE_P(Apis, RealtimeGIGLTest, ::testing::Values(2, 3));
} // namespace
