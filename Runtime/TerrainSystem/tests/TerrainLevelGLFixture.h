#pragma once
// The GL tests' fixture over the data builder's terrain level ("tests/data/TerrainLevel.json"): the
// level built and woken as a level loads (the terrain's base map first, then the shaders), the
// terrain module, rendering a frame on Mesa and reading it back, where a world point lands on the
// screen and the frame kept beside the test program for a look.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltLevelTestSupport.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GraphicsStartup.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TerrainSystem/Terrain.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TerrainManager.h"
#include "Runtime/TerrainSystem/TerrainMaterials.h"
#include "Runtime/TerrainSystem/TerrainRenderer.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace TerrainTest
{
// The level's terrain data.
constexpr int64_t kTerrainDataPath = 20;

using TerrainPixel = std::array<int, 3>;

// The repository above a test source of this folder (the test's own __FILE__, which names it
// whole).
inline std::filesystem::path TerrainGLRepositoryRoot(const char* testFile)
{
    return std::filesystem::path(testFile).parent_path().parent_path().parent_path().parent_path();
}

inline std::string ReadTerrainGLFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Text(const TerrainPixel& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

class TerrainLevelGLFixture : public CameraGLFixture
{
protected:
    // The frame's size; the kept frames are named after the prefix; withTrees false takes the
    // terrain's trees out before the level wakes.
    TerrainLevelGLFixture(int width, int height, const char* prefix, bool withTrees, const char* testFile)
        : CameraGLFixture(width, height), m_Width(width), m_Height(height), m_Prefix(prefix), m_WithTrees(withTrees),
          m_Root(TerrainGLRepositoryRoot(testFile))
    {
    }

    void SetUp() override
    {
        // the builder's registration first, so that the fixture's finds the classes there
        EnsureDataBuilderClassesRegistered();
        // the folder's test environment leaves its recording device installed; the real one
        // starts on its own
        ResetGfxDeviceGlobals();
        CameraGLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_SavedCaps = GetGraphicsCaps();
        FinishGraphicsCaps();
        Shader::CreateStaticTables();
        // the camera's image-effect target takes the camera's pixel size from the render manager
        InstallRenderTargetHooks();
        SetActiveColorSpaceSource(+[] { return 0; });
        BuiltinTextures::Create();
        if (GetTerrainManager() == nullptr)
        {
            InitializeTerrainModule();
            m_OwnsTerrainModule = true;
        }
        m_Ready = true;
        LoadLevel();
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            // the level's game objects leave the terrain manager and the render manager first
            if (m_Level != nullptr)
                for (const auto& [pathID, object] : m_Level->Objects())
                    if (auto* gameObject = dynamic_cast<GameObject*>(object))
                        gameObject->Deactivate();
            GetRendererScene().ClearIntermediateRenderers();
            if (m_TerrainData != nullptr)
                m_TerrainData->PrepareForDestroy();
            m_Level.reset();
            SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
            SetManagerPtrByIndex(kManagerIndexRenderSettings, m_PreviousRenderSettings);
            if (m_Mapper != nullptr)
                DestroySingleObject(m_Mapper);
            if (m_OwnsTerrainModule)
                CleanupTerrainModule();
            BuiltinTextures::DestroyForTests();
            GetRenderManager().Reset();
            SetActiveColorSpaceSource(nullptr);
            SetRenderTargetHooks(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        CameraGLFixture::TearDown();
    }

    // The level as the data builder makes it, read and woken as the player loads a level: the
    // terrain's base map built as on the loading thread, then the shaders, then the rest.
    void LoadLevel()
    {
        const std::filesystem::path& root = m_Root;
        std::string error;
        m_Level = BuildLevelFromJson(
            root, root / "Runtime" / "TerrainSystem" / "tests" / "data" / "TerrainLevel.json", error);
        ASSERT_NE(m_Level, nullptr) << error;
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        m_PreviousRenderSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        for (const auto& [pathID, object] : m_Level->Objects())
        {
            if (object == nullptr)
                continue;
            // the file's assets are persistent, as the persistent manager makes them; so are the
            // tree prefabs, inactive game objects with their components and children
            if (dynamic_cast<GameObject*>(object) == nullptr && dynamic_cast<Component*>(object) == nullptr)
                Object::SetPersistentFlag(object, true);
            else if (IsTreePrefabPart(*object))
                Object::SetPersistentFlag(object, true);
            if (auto* render = dynamic_cast<RenderSettings*>(object))
                SetManagerPtrByIndex(kManagerIndexRenderSettings, render);
        }
        m_TerrainData = dynamic_cast<TerrainData*>(m_Level->At(kTerrainDataPath));
        ASSERT_NE(m_TerrainData, nullptr);
        if (!m_WithTrees)
            m_TerrainData->GetTreeDatabase().GetInstances().clear();
        m_TerrainData->AfterLoadOnLoadingThread();
        AwakeLevelShadersFirst(*m_Level,
                               [this]
                               {
                                   for (const auto& [pathID, object] : m_Level->Objects())
                                       if (auto* shader = dynamic_cast<Shader*>(object))
                                           m_Mapper->AddShader(PPtr<Shader>(shader->GetInstanceID()),
                                                               shader->GetParsedName());
                               });
        static_cast<RenderSettings*>(ManagerPtrByIndex(kManagerIndexRenderSettings))->SetOptionAndApply(false);
        for (const auto& [pathID, object] : m_Level->Objects())
        {
            if (auto* terrain = dynamic_cast<Terrain*>(object))
                m_Terrain = terrain;
            if (auto* camera = dynamic_cast<Camera*>(object))
                m_Camera = camera;
            if (auto* light = dynamic_cast<Light*>(object))
                m_Sun = light;
        }
        ASSERT_TRUE(m_Terrain != nullptr && m_Camera != nullptr && m_Sun != nullptr);
        ASSERT_EQ(GetTerrainManager()->GetActiveTerrains().size(), 1u);
    }

    static bool IsTreePrefabPart(Object& object)
    {
        GameObject* gameObject = dynamic_cast<GameObject*>(&object);
        if (gameObject == nullptr)
            if (auto* component = dynamic_cast<Component*>(&object))
                gameObject = component->GetGameObjectPtr();
        if (gameObject == nullptr)
            return false;
        for (Transform* t = gameObject->QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
            if (!t->GetGameObject().IsActive())
                return true;
        return !gameObject->IsActive();
    }

    void RenderFrame()
    {
        UpdateAllRenderers();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
        m_Frame = m_Context->ReadBackBuffer();
        for (size_t i = 3; i < m_Frame.size(); i += 4)
            m_Frame[i] = 255;
    }

    // The terrain's surface at (x, z) of the terrain, in world space.
    Vector3f Surface(float x, float z) const
    {
        const Vector3f size = m_TerrainData->GetHeightmap().GetSize();
        const float height = m_TerrainData->GetHeightmap().GetInterpolatedHeight(x / size.x, z / size.z);
        return m_Terrain->GetPosition() + Vector3f(x, height, z);
    }

    // Where a world point lands in the back buffer: column, and row from the bottom as glReadPixels
    // counts them; false when it is off screen.
    bool Project(const Vector3f& world, int& x, int& y) const
    {
        Vector3f clip;
        if (!m_Camera->GetWorldToClipMatrix().PerspectiveMultiplyPoint3(world, clip))
            return false;
        x = int(std::floor((clip.x + 1.0f) * 0.5f * m_Width));
        y = int(std::floor((clip.y + 1.0f) * 0.5f * m_Height));
        return x >= 1 && y >= 1 && x < m_Width - 1 && y < m_Height - 1;
    }

    TerrainPixel PixelAt(int x, int y) const
    {
        const uint8_t* p = &m_Frame[(size_t(y) * m_Width + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    // The frame beside the test program, for a look.
    std::string KeepFrame()
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        name = name.substr(0, name.find('/'));
        const std::string kept =
            std::filesystem::absolute(std::string(m_Prefix) + "-" + name + "-es" + std::to_string(GetParam()) + ".png").string();
        const ImageReference image(m_Width, m_Height, m_Width * 4, kTexFormatRGBA32,
                                   m_Frame.data());
        WriteImageAsPNGFile(image, kept);
        return kept;
    }

    // How much the sun lights a surface normal (N.L with the direction towards the light).
    float Lighting(const Vector3f& normal) const
    {
        const Vector3f towards = -m_Sun->GetGameObject().GetTransform().TransformDirection(Vector3f(0, 0, 1));
        return std::max(0.0f, Dot(normal, towards));
    }

    const int m_Width;
    const int m_Height;
    const char* const m_Prefix;
    const bool m_WithTrees;
    const std::filesystem::path m_Root;
    GraphicsCaps m_SavedCaps;
    std::unique_ptr<LoadedFile> m_Level;
    ScriptMapper* m_Mapper = nullptr;
    Object* m_PreviousRenderSettings = nullptr;
    TerrainData* m_TerrainData = nullptr;
    Terrain* m_Terrain = nullptr;
    Camera* m_Camera = nullptr;
    Light* m_Sun = nullptr;
    std::vector<uint8_t> m_Frame;
    bool m_OwnsTerrainModule = false;
    bool m_Ready = false;
};
} // namespace TerrainTest
