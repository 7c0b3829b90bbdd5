// A cloth drawn on the OpenGL ES devices (Mesa): the data builder's "tests/data/ClothScene.json"
// (read and woken as a level loads) holds a camera at (0, 0.8, -2.5) looking along +z, a light and
// "Flag", a 10 x 10 grid (1 x 1, level in x-z) on a skinned mesh renderer without bones with a
// cloth pinned along its far row (z = +0.5), over a sphere collider below its middle. After 90
// frames at a fixed frame time the flag's red is found along the pinned row and below it, where
// the cloth hangs, and not at the free corners' starting positions. A frame that does not pass is
// kept beside the test program.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltLevelTestSupport.h"
#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GraphicsStartup.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/Physics3DGlue/Cloth.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Plays a built level through hand-made player frames and judges the cloth by colours read from
// the back buffer. SetUp brings up the device, then physics with a clock the test moves itself,
// then the managers, and last the level, which needs all of them. Frame advances that clock and
// runs physics, cloth and drawing in turn; PixelAt turns a world point into a pixel with the
// camera constants below. TearDown undoes SetUp only when SetUp got past the device stage, and
// empties each manager slot before the object in it is destroyed.
constexpr int kClothGLWidth = 128;
constexpr int kClothGLHeight = 96;
// ClothGLProject works from these camera values and never asks the level's camera, so a camera
// moved in the scene file has to be moved here too.
const Vector3f kClothGLCameraAt(0.0f, 0.8f, -2.5f);
constexpr float kClothGLFov = 60.0f;

std::filesystem::path ClothGLRepositoryRoot()
{
    // Four steps up from this source file: tests, Physics3DGlue, Runtime, root. Moving the file to
    // another depth changes the count.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// Column, and row from the bottom, of a world point for the unrotated camera.
std::array<int, 2> ClothGLProject(const Vector3f& world)
{
    // Perspective divide, then -1..1 is mapped to pixels. The point must lie in front of the
    // camera (d.z > 0). For (0.3, -0.02, 0.5), d is (0.3, -0.82, 3) and tanHalf 0.577: x gives
    // 0.130, so column 72 of 128, and y gives -0.473, so row 25 of 96.
    const Vector3f d = world - kClothGLCameraAt;
    const float tanHalf = std::tan(kClothGLFov * 3.14159265f / 360.0f);
    const float aspect = float(kClothGLWidth) / float(kClothGLHeight);
    return {int(std::floor((d.x / (d.z * tanHalf * aspect) + 1.0f) * 0.5f * kClothGLWidth)),
            int(std::floor((d.y / (d.z * tanHalf) + 1.0f) * 0.5f * kClothGLHeight))};
}

double& ClothGLClockNow()
{
    // The time lives in a function so that ClothGLClock, a plain function pointer without a
    // fixture to look at, and the test share one value.
    static double now = 0.0;
    return now;
}

double ClothGLClock()
{
    return ClothGLClockNow();
}

class ClothGLTest : public CameraGLFixture
{
protected:
    ClothGLTest() : CameraGLFixture(kClothGLWidth, kClothGLHeight) {}

    void SetUp() override
    {
        EnsureDataBuilderClassesRegistered();
        CameraGLFixture::SetUp();
        // Leaves with m_Ready still false, so TearDown runs only the base class's part and touches
        // none of the state set below.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Copied before FinishGraphicsCaps runs, so TearDown can put back the caps as the base
        // fixture left them.
        m_SavedCaps = GetGraphicsCaps();
        FinishGraphicsCaps();
        Shader::CreateStaticTables();
        InstallRenderTargetHooks();
        SetActiveColorSpaceSource(+[] { return 0; });
        // Set before physics and the level are made: if LoadScene fails its assertion, TearDown
        // still has to take down what was already started.
        m_Ready = true;
        StartPhysics();
        MakeManagers();
        LoadScene();
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            CleanupBlitCopyMaterial();
            SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
            GetTempBufferPool().DestroyAll();
            GetBuiltinResourceManager().Clear();
            // The level is null when its build failed. Otherwise its game objects are deactivated
            // while the physics manager and the other objects made by Produce still exist.
            if (m_Scene != nullptr)
                for (const auto& [pathID, object] : m_Scene->Objects())
                    if (auto* gameObject = dynamic_cast<GameObject*>(object))
                        gameObject->Deactivate();
            m_Scene.reset();
            SetManagerPtrByIndex(kManagerIndexRenderSettings, m_PreviousRenderSettings);
            SetManagerPtrByIndex(kManagerIndexBuildSettings, m_PreviousBuildSettings);
            SetManagerPtrByIndex(kManagerIndexTimeManager, nullptr);
            TimeManager::SetRealTimeFunction(nullptr);
            SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
            // Newest first, and only after the slots above have been cleared or restored, so no
            // slot is left pointing at a destroyed manager.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                DestroySingleObject(*it);
            m_Objects.clear();
            PhysicsManager::CleanupPhysics();
            // A physics module that existed before this test stays; only one made in StartPhysics
            // is destroyed.
            if (m_OwnModule)
                DestroyPhysicsModule();
            GetRenderManager().Reset();
            SetActiveColorSpaceSource(nullptr);
            SetRenderTargetHooks(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        CameraGLFixture::TearDown();
    }

    template <class T> T* Produce()
    {
        // The cast is unchecked and relies on T::kClassID producing a T. Each object is recorded
        // in m_Objects, which is how TearDown finds it.
        auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        m_Objects.push_back(object);
        return object;
    }

    void StartPhysics()
    {
        if (GetPhysicsModule() == nullptr)
        {
            CreatePhysicsModule();
            m_OwnModule = true;
        }
        PhysicsManager::InitializePhysics();
        m_Physics = Produce<PhysicsManager>();
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Physics);
        // Reset for every test before the time manager is made, so each parameter's run starts at
        // the same time and sees the same frame times.
        ClothGLClockNow() = 1000.0;
        TimeManager::SetRealTimeFunction(&ClothGLClock);
        m_Time = Produce<TimeManager>();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
    }

    void MakeManagers()
    {
        // Read before the slots are overwritten below; TearDown puts these pointers back, null or
        // not.
        m_PreviousRenderSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        m_PreviousBuildSettings = ManagerPtrByIndex(kManagerIndexBuildSettings);
        auto* settings = Produce<RenderSettings>();
        SetManagerPtrByIndex(kManagerIndexRenderSettings, settings);
        settings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        settings->SetOptionAndApply(false);
        SetManagerPtrByIndex(kManagerIndexBuildSettings, Produce<BuildSettings>());
    }

    void LoadScene()
    {
        const std::filesystem::path root = ClothGLRepositoryRoot();
        std::string error;
        m_Scene = BuildLevelFromJson(
            root, root / "Runtime" / "Physics3DGlue" / "tests" / "data" / "ClothScene.json", error);
        ASSERT_NE(m_Scene, nullptr) << error;
        RegisterBuiltinResourcesFromLevel(*m_Scene);
        m_Mapper = Produce<ScriptMapper>();
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        m_Mapper->AddShader(PPtr<Shader>(m_Scene->IDOf(66)), "Hidden/BlitCopy");
        AwakeLevelShadersFirst(*m_Scene);
        // Null if the object with this ID is missing or is not a Cloth; the test checks that
        // before its first frame.
        m_Cloth = dynamic_cast<Cloth*>(m_Scene->At(403));
    }

    // One player-loop frame as far as cloth and drawing go.
    void Frame()
    {
        ClothGLClockNow() += 1.0 / 60.0;
        // The time manager reads the moved clock here, and the loop then runs as many fixed steps
        // as fit the elapsed time, which may be none or several.
        m_Time->Update();
        while (m_Time->StepFixedTime())
            m_Physics->Simulate();
        GetLateBehaviourManager().Update();
        // Cloth is stepped and its skinning finished before the renderers update and the cameras
        // draw, so the picture shows this frame's cloth and not the last one's.
        m_Physics->StepCloth();
        m_Physics->FinishClothSkinning();
        UpdateAllRenderers();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
    }

    std::array<int, 3> PixelAt(const Vector3f& world) const
    {
        const auto [x, y] = ClothGLProject(world);
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }

    // Red must be high and both other channels low, so a bright grey such as (200, 200, 200) does
    // not count as the flag.
    static bool IsFlag(const std::array<int, 3>& p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; }

    std::string KeepFrame() const
    {
        std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
        // Every fourth byte is alpha; it is made opaque so that the blending left in the back
        // buffer does not make the picture see-through.
        for (size_t i = 3; i < frame.size(); i += 4)
            frame[i] = 255;
        // The parameter is part of the name, so the two runs do not overwrite each other's
        // picture. The path is made absolute for use in failure messages.
        const std::string kept =
            std::filesystem::absolute("ClothGLTest-es" + std::to_string(GetParam()) + "-frame.png").string();
        const ImageReference image(kClothGLWidth, kClothGLHeight, kClothGLWidth * 4, kTexFormatRGBA32, frame.data());
        WriteImageAsPNGFile(image, kept);
        return kept;
    }

    std::vector<Object*> m_Objects;
    Object* m_PreviousRenderSettings = nullptr;
    Object* m_PreviousBuildSettings = nullptr;
    GraphicsCaps m_SavedCaps;
    std::unique_ptr<LoadedFile> m_Scene;
    ScriptMapper* m_Mapper = nullptr;
    PhysicsManager* m_Physics = nullptr;
    TimeManager* m_Time = nullptr;
    Cloth* m_Cloth = nullptr;
    bool m_Ready = false;
    bool m_OwnModule = false;
};

TEST_P(ClothGLTest, TheFlagHangsFromItsPinnedRow)
{
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(m_Cloth, nullptr);
    ASSERT_NE(m_Cloth->GetKitCloth(), nullptr) << "the cloth was not built from the scene";
    for (int i = 0; i < 90; ++i)
        Frame();
    // Written before the first pixel is checked, so each failure message can name a picture that
    // already exists.
    const std::string kept = KeepFrame();
    // Along the pinned row, and below it where the cloth now hangs.
    for (const float x : {-0.3f, 0.0f, 0.3f})
    {
        // The three points fall on columns 55, 64 and 72 of row 25.
        const std::array<int, 3> row = PixelAt(Vector3f(x, -0.02f, 0.5f));
        EXPECT_TRUE(IsFlag(row)) << "pinned row at x " << x << ": (" << row[0] << ", " << row[1] << ", " << row[2]
                                 << "); " << kept;
    }
    const std::array<int, 3> below = PixelAt(Vector3f(-0.4f, -0.5f, 0.5f));
    EXPECT_TRUE(IsFlag(below)) << "below the pinned row: (" << below[0] << ", " << below[1] << ", " << below[2] << "); "
                               << kept;
    // Nothing of it where the free corners started.
    for (const float x : {-0.5f, 0.5f})
    {
        // A flag still lying flat would have its near corners here, at columns 43 and 84 of row
        // 14.
        const std::array<int, 3> corner = PixelAt(Vector3f(x, 0.0f, -0.5f));
        EXPECT_FALSE(IsFlag(corner)) << "free corner at x " << x << ": (" << corner[0] << ", " << corner[1] << ", "
                                     << corner[2] << "); " << kept;
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, ClothGLTest, ::testing::Values(2, 3));
} // namespace
