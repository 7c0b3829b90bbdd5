// The deferred lighting path on the OpenGL ES devices (Mesa), through a camera's whole render of
// the data builder's "tests/data/DeferredLightingScene.json" (read and woken as a level loads): a
// floor, a box on layer 8 and a forward-only sphere under a point light whose culling mask leaves
// out layer 8 and a dim directional light, seen by a perspective path-2 camera; the file also holds
// the light volumes and internal shaders under their built-in path IDs. The floor brightens under
// the point light, the box's top does not, the sphere comes through the forward loop, and the
// whole frame matches a golden image. The box has a material of its own: sharing the floor's, the
// file-loaded box leaves no colour in the final pass (not understood yet).
//
// ORVEX_UPDATE_GOLDEN_IMAGES=1 in the environment writes the ES 3 frame as the new golden image
// (look at it before committing it). A frame that does not match is kept beside the test program.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltLevelTestSupport.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/DeferredRenderLoop.h"
#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GraphicsStartup.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kDeferredGLWidth = 128;
constexpr int kDeferredGLHeight = 96;
constexpr float kDeferredGLPi = 3.14159265f;
// The scene file's camera: at (0, 4, -6), turned 30 degrees down about x, 60 degrees of vertical view.
// Its lamp is at (-1.5, 1.5, 0) with range 3, its box centred on (0, 0.5, 0) and its ball on (2, 0.5, 1).
const Vector3f kDeferredGLCameraAt(0.0f, 4.0f, -6.0f);
constexpr float kDeferredGLPitch = 30.0f;
constexpr float kDeferredGLFov = 60.0f;

using DeferredGLPixel = std::array<int, 3>;

std::filesystem::path DeferredGLRepositoryRoot()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

std::string ReadDeferredGLFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where a world point lands in the back buffer: column, and row from the bottom as glReadPixels
// counts them.
std::array<int, 2> DeferredGLProject(const Vector3f& world)
{
    const float pitch = kDeferredGLPitch * kDeferredGLPi / 180.0f;
    const Vector3f d = world - kDeferredGLCameraAt;
    const float y = d.y * std::cos(pitch) + d.z * std::sin(pitch);
    const float z = -d.y * std::sin(pitch) + d.z * std::cos(pitch);
    const float tanHalf = std::tan(kDeferredGLFov * kDeferredGLPi / 360.0f);
    const float aspect = float(kDeferredGLWidth) / float(kDeferredGLHeight);
    return {int(std::floor((d.x / (z * tanHalf * aspect) + 1.0f) * 0.5f * kDeferredGLWidth)),
            int(std::floor((y / (z * tanHalf) + 1.0f) * 0.5f * kDeferredGLHeight))};
}

class DeferredLightingGLTest : public CameraGLFixture
{
protected:
    DeferredLightingGLTest() : CameraGLFixture(kDeferredGLWidth, kDeferredGLHeight) {}

    void SetUp() override
    {
        // the builder's registration first, so that the fixture's finds the classes there
        EnsureDataBuilderClassesRegistered();
        CameraGLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_SavedCaps = GetGraphicsCaps();
        // what start-up derives from the device's capabilities
        FinishGraphicsCaps();
        Shader::CreateStaticTables();
        // the camera's image-effect target takes the camera's pixel size from the render manager
        InstallRenderTargetHooks();
        SetActiveColorSpaceSource(+[] { return 0; });
        m_Ready = true;
        MakeManagers();
        LoadScene();
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            CleanupDeferredRenderLoopMaterials();
            CleanupBlitCopyMaterial();
            SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
            GetTempBufferPool().DestroyAll();
            GetBuiltinResourceManager().Clear();
            SetManagerPtrByIndex(kManagerIndexGraphicsSettings, m_PreviousGraphicsSettings);
            // the scene's objects go before the managers they were drawn with, leaving the renderer
            // scene and the render manager first
            if (m_Scene != nullptr)
                for (const auto& [pathID, object] : m_Scene->Objects())
                    if (auto* gameObject = dynamic_cast<GameObject*>(object))
                        gameObject->Deactivate();
            m_Scene.reset();
            SetManagerPtrByIndex(kManagerIndexRenderSettings, m_PreviousRenderSettings);
            SetManagerPtrByIndex(kManagerIndexBuildSettings, m_PreviousBuildSettings);
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                DestroySingleObject(*it);
            m_Objects.clear();
            GetRenderManager().Reset();
            SetActiveColorSpaceSource(nullptr);
            SetRenderTargetHooks(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        CameraGLFixture::TearDown();
    }

    template <class T> T* Produce()
    {
        auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        m_Objects.push_back(object);
        return object;
    }

    // Flat ambient 0.2; everything else comes from the builder's file.
    void MakeManagers()
    {
        m_PreviousRenderSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        m_PreviousBuildSettings = ManagerPtrByIndex(kManagerIndexBuildSettings);
        m_PreviousGraphicsSettings = ManagerPtrByIndex(kManagerIndexGraphicsSettings);
        auto* settings = Produce<RenderSettings>();
        SetManagerPtrByIndex(kManagerIndexRenderSettings, settings);
        settings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        settings->SetOptionAndApply(false);
        SetManagerPtrByIndex(kManagerIndexBuildSettings, Produce<BuildSettings>());
    }

    // The scene file as the data builder makes it, read and woken as the player loads a level.
    void LoadScene()
    {
        const std::filesystem::path root = DeferredGLRepositoryRoot();
        std::string error;
        m_Scene = BuildLevelFromJson(
            root, root / "Runtime" / "CameraRendering" / "tests" / "data" / "DeferredLightingScene.json",
            error);
        ASSERT_NE(m_Scene, nullptr) << error;
        auto* graphics = dynamic_cast<GraphicsSettings*>(m_Scene->At(6));
        ASSERT_NE(graphics, nullptr);
        SetManagerPtrByIndex(kManagerIndexGraphicsSettings, graphics);

        // The built-in table finds the light volumes and the internal shaders under their path IDs.
        RegisterBuiltinResourcesFromLevel(*m_Scene);
        m_Mapper = Produce<ScriptMapper>();
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        m_Mapper->AddShader(PPtr<Shader>(m_Scene->IDOf(66)), "Hidden/BlitCopy");
        AwakeLevelShadersFirst(*m_Scene);
    }

    void RenderFrame()
    {
        UpdateAllRenderers();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
    }

    DeferredGLPixel PixelAt(const Vector3f& world) const
    {
        const auto [x, y] = DeferredGLProject(world);
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }

    static std::string Text(const DeferredGLPixel& p)
    {
        return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
    }

    // The frame beside the test program, top row first, for a look.
    std::string KeepFrame(std::vector<uint8_t> frame) const
    {
        const std::string kept =
            std::filesystem::absolute("DeferredLightingGLTest-es" + std::to_string(GetParam()) + "-frame.png")
                .string();
        const ImageReference image(kDeferredGLWidth, kDeferredGLHeight, kDeferredGLWidth * 4,
                                   kTexFormatRGBA32, frame.data());
        WriteImageAsPNGFile(image, kept);
        return kept;
    }

    std::vector<Object*> m_Objects;
    Object* m_PreviousRenderSettings = nullptr;
    Object* m_PreviousBuildSettings = nullptr;
    Object* m_PreviousGraphicsSettings = nullptr;
    GraphicsCaps m_SavedCaps;
    std::unique_ptr<LoadedFile> m_Scene;
    ScriptMapper* m_Mapper = nullptr;
    bool m_Ready = false;
};

// Grey 0.8 x (ambient 0.2 + 0.5 x N.L of the sun turned 50 degrees): 119 on the floor and the box's
// top wherever the lamp does not reach them.
TEST_P(DeferredLightingGLTest, TheLampLightsTheFloorInItsRangeButNotTheExcludedBox)
{
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(GetGraphicsCaps().hasDeferredLighting) << "the device offers no deferred lighting";
    RenderFrame();
    std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;
    const std::string kept = KeepFrame(frame);

    const DeferredGLPixel underLamp = PixelAt(Vector3f(-1.5f, 0.0f, 0.0f));
    const DeferredGLPixel beyondLamp = PixelAt(Vector3f(3.0f, 0.0f, -1.5f));
    const DeferredGLPixel boxTop = PixelAt(Vector3f(-0.35f, 1.0f, 0.0f));
    const DeferredGLPixel sphere = PixelAt(Vector3f(2.0f, 0.9f, 0.8f));
    const int unlit = 119;
    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(beyondLamp[c], unlit, 4)
            << "the floor beyond the lamp " << Text(beyondLamp) << "; " << kept;
        EXPECT_NEAR(boxTop[c], unlit, 4) << "the box's top near the lamp " << Text(boxTop) << "; " << kept;
    }
    EXPECT_GT(underLamp[0], beyondLamp[0] + 60) << "under the lamp " << Text(underLamp) << "; " << kept;
    EXPECT_GT(underLamp[0], underLamp[2]) << "the lamp's warm colour " << Text(underLamp);
    EXPECT_GT(sphere[1], 2 * sphere[0]) << "the forward sphere " << Text(sphere) << "; " << kept;
    EXPECT_GT(sphere[1], 80) << "the forward sphere " << Text(sphere) << "; " << kept;

    const std::filesystem::path golden =
        std::filesystem::path(__FILE__).parent_path() / "data" / "DeferredLighting128x96.png";
    const int row = kDeferredGLWidth * 4;
    const char* update = std::getenv("ORVEX_UPDATE_GOLDEN_IMAGES");
    if (update != nullptr && std::string(update) == "1" && GetParam() == 3)
    {
        const ImageReference image(kDeferredGLWidth, kDeferredGLHeight, row, kTexFormatRGBA32, frame.data());
        ASSERT_TRUE(WriteImageAsPNGFile(image, golden.string()));
    }
    const std::string bytes = ReadDeferredGLFile(golden);
    ASSERT_FALSE(bytes.empty()) << "no golden image at " << golden << "; the frame is kept at " << kept;
    auto* expected = Produce<Texture2D>();
    const bool loaded =
        expected->LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, false);
    std::vector<ColorRGBA32> pixels(size_t(kDeferredGLWidth) * kDeferredGLHeight);
    ASSERT_TRUE(loaded && expected->GetDataWidth() == kDeferredGLWidth &&
                expected->GetDataHeight() == kDeferredGLHeight &&
                expected->GetPixels32(0, pixels.data(), int(pixels.size())))
        << "the golden image did not load as a 128 x 96 image";
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const uint8_t want[3] = {pixels[i].r, pixels[i].g, pixels[i].b};
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(frame[i * 4 + c]) - int(want[c])) > 3 && differing++ < 10)
                ADD_FAILURE() << "pixel (" << i % kDeferredGLWidth << ", " << i / kDeferredGLWidth
                              << ") channel " << c << ": " << int(frame[i * 4 + c]) << " against "
                              << int(want[c]);
    }
    EXPECT_EQ(differing, 0) << "the frame is kept at " << kept;
}

INSTANTIATE_TEST_SUITE_P(Apis, DeferredLightingGLTest, ::testing::Values(2, 3));
} // namespace
