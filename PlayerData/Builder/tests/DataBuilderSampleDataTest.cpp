// The sample data folder as the builder writes it from PlayerData/Sources, read back file by file:
// "mainData" holds every global manager once with the fields the run depends on and the first
// scene with the game's boot script, whose script asset sits in "sharedassets0.assets"; every level the build settings name has its files; the
// default resources sit at the path IDs the engine's table gives them.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Economy/StoreEventHandler.h"
#include "Game/GameClasses.h"
#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/MissionEndGameChecks.h"
#include "Game/Social/FBSharing.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/FacebookUtil.h"
#include "Game/Social/LoginStatusDisplay.h"
#include "Game/Social/ShareAction.h"
#include "Game/Social/SocialButtons.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/MissionScreen.h"
#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/DailyChallengeScreen.h"
#include "Game/Progression/DailyPlay.h"
#include "Game/Progression/PopupWeeklyLeaderboard.h"
#include "Game/Progression/WeeklyTournament.h"
#include "Game/Services/AnalyticsInterface.h"
#include "Game/Services/LocalNotificationManager.h"
#include "Game/Services/RateMeManager.h"
#include "Game/Services/QuilApp.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterSelectGunManager.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/PopupSuggestedPurchaseArea.h"
#include "Game/StoreFront/PopupSuggestedPurchaseCharacter.h"
#include "Game/StoreFront/PopupSuggestedPurchaseDoubleAgent.h"
#include "Game/StoreFront/PopupSuggestedPurchaseMission.h"
#include "Game/StoreFront/PopupSuggestedPurchaseUpgrade.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/StoreFront/SuggestedPurchaseOptions.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/Run/CharacterShadows.h"
#include "Game/UI/UIPageGroup.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/Boost.h"
#include "Game/Run/GadgetData.h"
#include "Game/World/SectionEffect.h"
#include "Game/Run/BootLog.h"
#include "Game/Run/Gems.h"
#include "Game/Run/Magnet.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/Drone.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Runner.h"
#include "Game/Run/StartCounter.h"
#include "Game/UI/RunScreenHelpers.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/Run/RunnerCollisions.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/ShootingDestructible.h"
#include "Game/Run/Tweakables.h"
#include "Game/Run/Weapon.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CurvedWorldGlobalController.h"
#include "Game/World/CurvedWorldManager.h"
#include "Game/World/LightAdjustment.h"
#include "Game/World/ShaderTimeMod.h"
#include "Game/World/SectionsManager.h"
#include "Game/World/SectionSetManager.h"
#include "ScriptApi/AnimationClasses.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "Game/UI/PopupUnlockedMessage.h"
#include "Game/UI/PopupWait.h"
#include "Game/StoreFront/PopupNotEnoughGems.h"
#include "Game/StoreFront/ContinueButtonChoice.h"
#include "Game/StoreFront/StoreItemContinue.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "Game/StoreFront/StartingAreaItem.h"
#include "Game/StoreFront/WallpaperItem.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "Game/UI/Button.h"
#include "Game/UI/UITabs.h"
#include "Runtime/AnimationData/Animation.h"
#include "Game/StoreFront/StoreCategorySequentialUpgrades.h"
#include "Game/StoreFront/StoreItemUpgrade.h"
#include "Game/StoreFront/UpgradeLevelProgress.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimatorStateMachines/Core/BlendTreeConstant.h"
#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"
#include "Runtime/AnimationData/AnimatorOverrideController.h"
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/Player/PreloadData.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/Physics3DGlue/SphereCollider.h"
#include "Runtime/Physics3DGlue/PhysicMaterial.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/SceneLighting/Projector.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/Events/PersistentCall.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>

#include <cmath>

#include <algorithm>
#include <functional>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <set>
#include <tuple>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Objects of one class in a loaded file.
std::vector<Object*> OfClass(LoadedFile& file, int classID)
{
    std::vector<Object*> found;
    for (const auto& [path, object] : file.Objects())
        if (object != nullptr && object->GetClassID() == classID)
            found.push_back(object);
    return found;
}

template <class T>
T* Only(LoadedFile& file)
{
    const std::vector<Object*> found = OfClass(file, T::kClassID);
    EXPECT_EQ(found.size(), 1u) << ClassNameOfID(T::kClassID);
    return found.size() == 1 ? dynamic_cast<T*>(found.front()) : nullptr;
}
} // namespace

class DataBuilderSampleDataTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitializeMainThreadAllocators();
        EnsureDataBuilderClassesRegistered();
        s_Folder = fs::temp_directory_path() / ("orvex_sample_data_" + std::to_string(getpid()));
        const fs::path sources = fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources";
        std::string error;
        // The build's console: a class complaining while the build reads its objects shows there.
        s_Console.clear();
        SetPrintConsoleHook(&CaptureBuildConsole);
        s_Built = BuildDataFolder(sources.string(), s_Folder.string(), {}, error);
        SetPrintConsoleHook(nullptr);
        s_Error = error;
    }
    static int CaptureBuildConsole(int, const char* format, va_list args)
    {
        char line[4096];
        std::vsnprintf(line, sizeof(line), format, args);
        s_Console += line;
        return 0;
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(s_Folder);
        CollectScriptObjects();
    }
    // Script objects that own native records (a script's animation curves) free them in their
    // finalizers; the build and the reads leave such objects behind. A conservative collection
    // may keep one alive a round longer.
    static void CollectScriptObjects()
    {
        for (int round = 0; round < 3; ++round)
        {
            Managed::GarbageCollect();
            Managed::WaitForPendingFinalizers();
            Managed::DrainMainThreadReleases();
        }
    }

    void SetUp() override { ASSERT_TRUE(s_Built) << s_Error; }

    static std::unique_ptr<LoadedFile> Load(const std::string& name, const std::vector<LoadedFile*>& externals = {})
    {
        auto file = std::make_unique<LoadedFile>(ReadBytes(s_Folder / name), externals);
        EXPECT_TRUE(file->Ok()) << name;
        for (const auto& [path, object] : file->Objects())
            EXPECT_NE(object, nullptr) << name << " path ID " << path;
        return file;
    }

    static inline fs::path s_Folder;
    static inline bool s_Built = false;
    static inline std::string s_Error;
    static inline std::string s_Console;
};

TEST_F(DataBuilderSampleDataTest, MainDataHoldsEveryGlobalManagerOnceAndTheLevelManagers)
{
    std::unique_ptr<LoadedFile> mainData = Load("mainData");
    ASSERT_TRUE(mainData->Ok());
    // No manager is missing, so the player creates none from code; none is there twice.
    for (int index = 0; index < kManagerCount; ++index)
    {
        const int classID = ClassIDFromName(ManagerClassNameAtIndex(index));
        ASSERT_GE(classID, 0) << ManagerClassNameAtIndex(index);
        EXPECT_EQ(OfClass(*mainData, classID).size(), 1u) << "manager " << index << " " << ManagerClassNameAtIndex(index);
    }
}

TEST_F(DataBuilderSampleDataTest, TheManagersHoldTheRunsSettings)
{
    std::unique_ptr<LoadedFile> mainData = Load("mainData");
    ASSERT_TRUE(mainData->Ok());
    // The engine's own classes, not stand-ins.
    EXPECT_NE(Only<InputManager>(*mainData), nullptr);
    EXPECT_NE(dynamic_cast<GraphicsSettings*>(mainData->At(6)), nullptr);
    if (auto* graphics = Only<GraphicsSettings>(*mainData))
    {
        EXPECT_EQ(graphics->GetDeferred().m_Mode, 1);
        EXPECT_TRUE(graphics->GetPreloadedShaders().empty());
        // the two deferred paths' lighting shaders
        EXPECT_EQ(graphics->GetLegacyDeferred().m_Shader.GetInstanceID(), mainData->At(420)->GetInstanceID());
        EXPECT_EQ(graphics->GetDeferred().m_Shader.GetInstanceID(), mainData->At(421)->GetInstanceID());
    }
    if (auto* settings = Only<PlayerSettings>(*mainData))
    {
        // The survey runs as a player's does, to the local stand-in the bundle's Info settings name.
        EXPECT_TRUE(settings->submitAnalytics);
    }
    if (auto* time = Only<TimeManager>(*mainData))
    {
        EXPECT_EQ(time->GetTimeScale(), 1.0f);
    }
    auto* build = Only<BuildSettings>(*mainData);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->m_Version, "5.0.2f1");
    // The crate's probe hears the mouse messages.
    EXPECT_TRUE(build->usesOnMouseEvents);
    EXPECT_FALSE(build->isDebugBuild);
    ASSERT_EQ(build->levels.size(), 4u);
    // The game boots from the first level; the engine's probes are a level of their own, loaded
    // by name, after the game's.
    EXPECT_EQ(build->GetLevelIndexByName("Boot"), 0);
    EXPECT_EQ(build->GetLevelIndexByName("MainScene"), 2);
    EXPECT_EQ(build->GetLevelIndexByName("ProbeScene"), 3);
    // Every level the build names has its scene file and its shared assets.
    build->AfterLoad(0);
    for (int level = 0; level < build->GetLevelCount(); ++level)
    {
        char shared[32];
        std::snprintf(shared, sizeof(shared), "sharedassets%d.assets", level);
        for (const std::string& name : {build->GetLevelFileName(level), std::string(shared)})
        {
            EXPECT_TRUE(fs::is_regular_file(s_Folder / name)) << name;
            Load(name);
        }
    }
    EXPECT_EQ(build->GetLevelFileName(1), "level0");
    EXPECT_EQ(build->GetLevelFileName(2), "level1");
    EXPECT_EQ(build->GetLevelFileName(3), "level2");
}

TEST_F(DataBuilderSampleDataTest, TheSecondLevelHoldsItsSceneAndLevelManagers)
{
    std::unique_ptr<LoadedFile> level = Load("level0");
    ASSERT_TRUE(level->Ok());
    for (int index = kGlobalManagerCount; index < kManagerCount; ++index)
        EXPECT_EQ(OfClass(*level, ClassIDFromName(ManagerClassNameAtIndex(index))).size(), 1u)
            << ManagerClassNameAtIndex(index);
    const std::vector<Object*> roots = OfClass(*level, GameObject::kClassID);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_STREQ(roots.front()->GetName(), "Level Root");
}

TEST_F(DataBuilderSampleDataTest, TheDefaultResourcesSitAtTheEnginesPathIDs)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    ASSERT_TRUE(resources->Ok());
    struct Expected
    {
        SInt64 pathID;
        const char* className;
        const char* name;
    };
    const Expected expected[] = {{17, "Shader", "Internal-ErrorShader.shader"},
                                 {68, "Shader", "Internal-Clear.shader"},
                                 {10102, "Font", "Arial.ttf"},
                                 {10405, "Texture2D", "OrvexWaterMark-dev.png"},
                                 {65, "Shader", "Internal-CombineDepthNormals.shader"},
                                 {10211, "Mesh", "icosphere.fbx"},
                                 {10212, "Mesh", "icosahedron.fbx"},
                                 {10213, "Mesh", "pyramid.fbx"}};
    for (const Expected& row : expected)
    {
        Object* object = resources->At(row.pathID);
        ASSERT_NE(object, nullptr) << row.pathID;
        EXPECT_EQ(object->GetClassID(), ClassIDFromName(row.className)) << row.pathID;
        EXPECT_STREQ(object->GetName(), row.name) << row.pathID;
    }
}

// The built-in GUI skin: a GUISkin script asset with its twenty styles on the built-in font, their
// backgrounds the 16 x 16 nine-slice textures under the engine's table names.
TEST_F(DataBuilderSampleDataTest, TheDefaultSkinHoldsItsStylesOverTheGeneratedTextures)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    ASSERT_TRUE(resources->Ok());
    for (SInt64 path = 11001; path <= 11026; ++path)
    {
        auto* texture = dynamic_cast<Texture2D*>(resources->At(path));
        ASSERT_NE(texture, nullptr) << path;
        EXPECT_EQ(std::string(texture->GetName()).rfind("GameSkin/", 0), 0u) << path;
        EXPECT_EQ(texture->GetDataWidth(), 16) << path;
        EXPECT_EQ(texture->GetDataHeight(), 16) << path;
    }
    EXPECT_STREQ(resources->At(11006)->GetName(), "GameSkin/button.png");
    auto* script = dynamic_cast<MonoScript*>(resources->At(12001));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptFullClassName(), "OrvexEngine.GUISkin");
    auto* skin = dynamic_cast<MonoBehaviour*>(resources->At(11000));
    ASSERT_NE(skin, nullptr);
    // Its script class is found through the player's script manager: with the manager loaded, the
    // skin is read again as the player reads it (its script in memory already).
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    std::unique_ptr<LoadedFile> mainData = Load("mainData", {shared.get()});
    Only<MonoManager>(*mainData)->AfterLoad(0);
    script->Rebuild();
    skin->SetScript(0);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&resources->References());
    resources->File().ReadObject(11000, 1, false, nullptr, nullptr, *skin);
    SetInstanceIDRemapHook(previous);
    ASSERT_NE(skin->GetInstance(), nullptr);
    auto* managed = reinterpret_cast<OrvexEngine::GUISkin*>(skin->GetInstance());
    EXPECT_EQ(managed->m_Font.Get() != nullptr ? ScriptingObjectInstanceID(managed->m_Font.Get()) : 0,
              resources->At(10102)->GetInstanceID());
    ASSERT_NE(managed->m_button, nullptr);
    const ::GUIStyle& button = *static_cast<const ::GUIStyle*>(managed->m_button->m_Ptr);
    EXPECT_EQ(button.m_Name, "button");
    EXPECT_EQ(button.m_Normal.m_Background, resources->At(11006)->GetInstanceID());
    EXPECT_EQ(button.m_Hover.m_Background, resources->At(11003)->GetInstanceID());
    EXPECT_EQ(button.m_Border.m_Left, 4);
    EXPECT_EQ(button.m_Alignment, 4);
    OrvexEngine::GUIStyle* const* fields[] = {&managed->m_box, &managed->m_label, &managed->m_window, &managed->m_textField,
                                 &managed->m_ScrollView, &managed->m_verticalScrollbarDownButton};
    for (OrvexEngine::GUIStyle* const* field : fields)
        EXPECT_NE(*field, nullptr);
    EXPECT_EQ(static_cast<const ::GUIStyle*>(managed->m_verticalScrollbarDownButton->m_Ptr)->m_Name,
              "verticalscrollbardownbutton");
}

// The built-in font is dynamic on DejaVu Sans, with its Alpha8 texture and its text material.
TEST_F(DataBuilderSampleDataTest, TheBuiltinFontIsDynamicOnDejaVuSans)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    ASSERT_TRUE(resources->Ok());
    auto* font = dynamic_cast<Font*>(resources->At(10102));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->m_FontNames, std::vector<std::string>{"Arial"});
    EXPECT_EQ(font->m_FontSize, 16);
    EXPECT_EQ(font->m_CharacterSpacing, 1);
    EXPECT_EQ(font->m_CharacterPadding, 1);
    EXPECT_TRUE(font->m_CharacterRects.empty());
    EXPECT_EQ(font->m_FontData.size(), size_t(fs::file_size("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
    auto* texture = dynamic_cast<Texture2D*>(resources->At(10103));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(font->m_Texture.GetInstanceID(), texture->GetInstanceID());
    EXPECT_STREQ(texture->GetName(), "Font Texture");
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetDataHeight(), 256);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    auto* material = dynamic_cast<Material*>(resources->At(10100));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(font->m_DefaultMaterial.GetInstanceID(), material->GetInstanceID());
    EXPECT_STREQ(material->GetName(), "Font Material");
}

TEST_F(DataBuilderSampleDataTest, AFontSourceNamesAPlainFileOfTheDejaVuPackage)
{
    for (const char* make : {"{\"ttf\": \"../../../etc/passwd\"}", "{\"ttf\": \"NoSuchFont.ttf\"}", "{\"file\": 1}"})
    {
        const std::string json = std::string("{\"objects\": [{\"class\": \"Font\", \"make\": ") + make +
                                 ", \"fields\": {\"m_Name\": \"F\"}}]}";
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(BuildSerializedFileFromJson(json, "font.json", DataBuildOptions(), bytes, error)) << make;
        EXPECT_NE(error.find("font"), std::string::npos) << error;
        EXPECT_TRUE(bytes.empty());
    }
}

// The light volumes enclose what they light: every face plane of the two spheres lies at least 1
// from the centre, and the pyramid's apex is at the origin with its base corners at (+-1, +-1, 1).
TEST_F(DataBuilderSampleDataTest, TheLightVolumeMeshesEncloseTheirLights)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    ASSERT_TRUE(resources->Ok());
    for (const SInt64 pathID : {SInt64(10211), SInt64(10212)})
    {
        auto* mesh = dynamic_cast<Mesh*>(resources->At(pathID));
        ASSERT_NE(mesh, nullptr) << pathID;
        std::vector<Vector3f> vertices(mesh->GetVertexCount());
        mesh->GetVerticesFloat3(vertices.data());
        std::vector<uint32_t> triangles;
        mesh->GetTriangles(triangles);
        EXPECT_EQ(triangles.size(), pathID == 10211 ? 240u : 60u);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Vector3f& a = vertices[triangles[t]];
            const Vector3f n = Normalize(Cross(vertices[triangles[t + 1]] - a, vertices[triangles[t + 2]] - a));
            EXPECT_GE(std::fabs(Dot(n, a)), 1.0f) << pathID << " face " << t / 3;
        }
    }
    auto* pyramid = dynamic_cast<Mesh*>(resources->At(10213));
    ASSERT_NE(pyramid, nullptr);
    std::vector<Vector3f> corners(pyramid->GetVertexCount());
    pyramid->GetVerticesFloat3(corners.data());
    int apex = 0;
    int base = 0;
    for (const Vector3f& v : corners)
    {
        if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
            ++apex;
        else if (std::fabs(v.x) == 1.0f && std::fabs(v.y) == 1.0f && v.z == 1.0f)
            ++base;
        else
            ADD_FAILURE() << "corner " << v.x << ", " << v.y << ", " << v.z;
    }
    EXPECT_EQ(apex, 4);  // one per side
    EXPECT_EQ(base, 12); // two per side and the four of the base
}

// Each shader keeps its source file's text, baked; the diffuse one depends on the unlit one it
// falls back to; the script mapper names every one by its declared name.
TEST_F(DataBuilderSampleDataTest, TheShadersKeepTheirSourcesAndTheScriptMapperNamesThem)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    std::unique_ptr<LoadedFile> mainData = Load("mainData", {shared.get(), resources.get()});
    ASSERT_TRUE(mainData->Ok());
    const fs::path sources = fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources" / "Shaders";
    struct Expected
    {
        LoadedFile* file;
        SInt64 pathID;
        const char* source;
        const char* declared;
    };
    const Expected expected[] = {{resources.get(), 17, "Internal-ErrorShader.shader", "Hidden/InternalErrorShader"},
                                 {resources.get(), 68, "Internal-Clear.shader", "Hidden/InternalClear"},
                                 {resources.get(), 9000, "Internal-GUITextureClip.shader",
                                  "Hidden/Internal-GUITextureClip"},
                                 {resources.get(), 9001, "Internal-GUITextureClipText.shader",
                                  "Hidden/Internal-GUITextureClipText"},
                                 {resources.get(), 9002, "Internal-GUITexture.shader", "Hidden/Internal-GUITexture"},
                                 {resources.get(), 9003, "Internal-GUITextureBlit.shader",
                                  "Hidden/Internal-GUITextureBlit"},
                                 {resources.get(), 102, "Internal-Flare.shader", "Hidden/Internal-Flare"},
                                 {resources.get(), 105, "Internal-Halo.shader", "Hidden/Internal-Halo"},
                                 {shared.get(), 1600, "Sample-Unlit.shader", "Sample/Unlit"},
                                 {shared.get(), 1601, "Sample-Diffuse.shader", "Sample/Diffuse"},
                                 {shared.get(), 1261, "CurvedWorld-Unlit.shader", "CurvedWorld/Unlit"},
                                 {shared.get(), 1602, "Sample-BlobProjector.shader", "Sample/Blob Projector"},
                                 {shared.get(), 1632, "Sample-DiffuseProbes.shader", "Sample/DiffuseProbes"},
                                 {shared.get(), 1800, "Sample-Particle.shader", "Sample/Particle"},
                                 {resources.get(), 65, "Internal-CombineDepthNormals.shader",
                                  "Hidden/Internal-CombineDepthNormals"},
                                 {resources.get(), 66, "Internal-BlitCopy.shader", "Hidden/BlitCopy"},
                                 {resources.get(), 62, "Camera-DepthNormalTexture.shader",
                                  "Hidden/Camera-DepthNormalTexture"},
                                 {resources.get(), 64, "Internal-PrePassCollectShadows.shader",
                                  "Hidden/Internal-PrePassCollectShadows"},
                                 {resources.get(), 10760, "Internal-CubeBlur.shader", "Hidden/CubeBlur"},
                                 {resources.get(), 10761, "Internal-CubeCopy.shader", "Hidden/CubeCopy"},
                                 {resources.get(), 10762, "Internal-CubeBlend.shader", "Hidden/CubeBlend"},
                                 {shared.get(), 507, "Sample-Skybox6.shader", "Sample/Skybox6"},
                                 {shared.get(), 509, "Sample-Reflective.shader", "Sample/Reflective"},
                                 {resources.get(), 10770, "UI-Default.shader", "UI/Default"},
                                 {resources.get(), 10771, "UI-DefaultFont.shader", "UI/Default Font"},
                                 {resources.get(), 10101, "Font.shader", "GUI/Text Shader"},
                                 {resources.get(), 10780, "Internal-GIDebugTextureUV.shader",
                                  "Hidden/GIDebug/TextureUV"},
                                 {resources.get(), 10781, "Internal-GIDebugUV1sAsPositions.shader",
                                  "Hidden/GIDebug/UV1sAsPositions"},
                                 {resources.get(), 10782, "Unlit-Color.shader", "Unlit/Color"}};
    auto* mapper = Only<ScriptMapper>(*mainData);
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->GetShaders().m_ObjectToName.size(), std::size(expected));
    for (const Expected& row : expected)
    {
        auto* shader = dynamic_cast<Shader*>(row.file->At(row.pathID));
        ASSERT_NE(shader, nullptr) << row.source;
        std::ifstream in(sources / row.source, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(shader->GetScript(), text.str()) << row.source;
        EXPECT_TRUE(shader->GetShaderIsBaked()) << row.source;
        EXPECT_EQ(mapper->FindShader(row.declared), shader) << row.declared;
    }
    auto* diffuse = static_cast<Shader*>(shared->At(1601));
    ASSERT_EQ(diffuse->GetDependencies().size(), 1u);
    EXPECT_EQ(diffuse->GetDependencies()[0].GetInstanceID(), shared->At(1600)->GetInstanceID());
}

// The first scene's lighting, loaded without graphics: flat grey ambient, no fog, and the sun a
// directional light turned down 50 degrees with hard shadows, the only light in the list; the spot
// cookie is the default resources' soft disc.
TEST_F(DataBuilderSampleDataTest, TheFirstSceneIsLitByItsSunUnderFlatAmbient)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    std::unique_ptr<LoadedFile> probeScene = Load("level2", {shared.get(), resources.get()});
    ASSERT_TRUE(probeScene->Ok());
    auto* settings = dynamic_cast<RenderSettings*>(probeScene->At(201));
    auto* light = dynamic_cast<Light*>(probeScene->At(272));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(light, nullptr);
    Object* previous = ManagerPtrByIndex(kManagerIndexRenderSettings);
    SetManagerPtrByIndex(kManagerIndexRenderSettings, settings);
    for (SInt64 pathID : {270, 271, 272, 201})
        probeScene->At(pathID)->AfterLoad(0);

    EXPECT_EQ(settings->GetAmbientMode(), kAmbientFlat);
    EXPECT_EQ(settings->GetAmbientSkyColor(), ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
    EXPECT_FLOAT_EQ(settings->GetAmbientProbe().sh[0], 0.25f);
    EXPECT_FALSE(settings->GetUseFog());
    EXPECT_EQ(GetCurrentFogMode(), 0);

    EXPECT_EQ(light->GetType(), kLightDirectional);
    EXPECT_EQ(light->GetColor(), ColorRGBAf(1.0f, 0.96f, 0.84f, 1.0f));
    EXPECT_EQ(light->GetIntensity(), 1.0f);
    EXPECT_EQ(light->GetShadowType(), ShadowSettings::kShadowHard);
    ASSERT_EQ(GetActiveLightList().size(), 1u);
    EXPECT_EQ(*GetActiveLightList().begin(), light);
    EXPECT_EQ(settings->GetSunLight(), light);
    const Quaternionf rotation = static_cast<Transform*>(probeScene->At(271))->GetLocalRotation();
    // 45 degrees about y after 50 about x, written to five places.
    const float pitchSin = std::sin(25.0f * 3.14159265f / 180.0f);
    const float pitchCos = std::cos(25.0f * 3.14159265f / 180.0f);
    const float yawSin = std::sin(22.5f * 3.14159265f / 180.0f);
    const float yawCos = std::cos(22.5f * 3.14159265f / 180.0f);
    EXPECT_NEAR(rotation.x, yawCos * pitchSin, 1e-5f);
    EXPECT_NEAR(rotation.y, yawSin * pitchCos, 1e-5f);
    EXPECT_NEAR(rotation.z, -yawSin * pitchSin, 1e-5f);
    EXPECT_NEAR(rotation.w, yawCos * pitchCos, 1e-5f);
    // Without the stored sun the brightest directional light is the same one.
    const int32_t sun = settings->GetSunID();
    settings->SetSunID(0);
    EXPECT_EQ(settings->GetSunLight(), light);
    settings->SetSunID(sun);

    Texture* cookie = settings->GetSpotCookie();
    ASSERT_NE(cookie, nullptr);
    EXPECT_EQ(cookie, resources->At(10001));
    EXPECT_STREQ(cookie->GetName(), "Soft.psd");
    auto* disc = static_cast<Texture2D*>(cookie);
    EXPECT_EQ(disc->GetDataWidth(), 32);
    EXPECT_EQ(disc->GetDataHeight(), 32);
    std::vector<ColorRGBA32> pixels(32 * 32);
    ASSERT_TRUE(disc->GetPixels32(0, pixels.data(), int(pixels.size())));
    EXPECT_GT(pixels[16 * 32 + 16].a, 240);
    EXPECT_EQ(pixels[0].a, 0);
    EXPECT_LT(pixels[16 * 32].a, 8); // next to the inscribed circle's edge

    SetManagerPtrByIndex(kManagerIndexRenderSettings, previous);
    probeScene.reset();
    EXPECT_TRUE(GetActiveLightList().empty());
}

// The ramp is lit by eight probes on a box around it: five tetrahedra and the twelve outer cells on
// the box's faces, which the scene's lightmap settings name; its bounds centre blends the cool lower
// probes with the warm upper ones, which are nearer.
TEST_F(DataBuilderSampleDataTest, TheRampIsLitByTheProbesAroundIt)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    std::unique_ptr<LoadedFile> probeScene = Load("level2", {shared.get(), resources.get()});
    ASSERT_TRUE(probeScene->Ok());
    auto* probes = dynamic_cast<LightProbes*>(probeScene->At(320));
    auto* settings = dynamic_cast<LightmapSettings*>(probeScene->At(203));
    auto* ramp = dynamic_cast<Renderer*>(probeScene->At(233));
    ASSERT_NE(probes, nullptr);
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(ramp, nullptr);
    EXPECT_STREQ(probes->GetName(), "Ramp Light Probes");
    EXPECT_EQ(settings->GetLightProbesID(), probes->GetInstanceID());
    EXPECT_EQ(ramp->GetLightProbeUsage(), 1);
    EXPECT_EQ(probes->GetProbeCount(), 8);
    ASSERT_TRUE(probes->IsTessellationValid());
    ASSERT_EQ(probes->GetTetrahedraCount(), 17u);
    int outer = 0;
    for (const Tetrahedron& cell : probes->GetData().m_Tetrahedralization.m_Tetrahedra)
        outer += cell.IsOuterCell() ? 1 : 0;
    EXPECT_EQ(outer, 12);

    int32_t cell = -1;
    float weights[4];
    SphericalHarmonicsL2 sh;
    probes->GetInterpolatedProbe(Vector3f(1.5f, 0.5f, 0.5f), 1.0f, cell, weights, sh);
    ASSERT_GE(cell, 0);
    EXPECT_FALSE(probes->GetData().m_Tetrahedralization.m_Tetrahedra[size_t(cell)].IsOuterCell());
    // Before the colour-space correction: red and blue between their lower and upper probes' values.
    const Tetrahedron& found = probes->GetData().m_Tetrahedralization.m_Tetrahedra[size_t(cell)];
    SphericalHarmonicsL2 blend;
    blend.SetZero();
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_GT(weights[k], 0.0f);
        blend.AddWeighted(probes->GetBakedCoefficients()[size_t(found.indices[k])], weights[k]);
    }
    EXPECT_GT(blend.sh[0], 0.06f);
    EXPECT_LT(blend.sh[0], 0.4f);
    EXPECT_GT(blend.sh[18], 0.04f);
    EXPECT_LT(blend.sh[18], 0.3f);
    // The centre is nearer the warm upper probes.
    EXPECT_GT(blend.sh[0], 2.0f * blend.sh[18]);
    if (PlayerSettingsValue() == kGammaColorSpace)
        blend.ConvertLinearToGamma();
    for (int i = 0; i < SphericalHarmonicsL2::kFloats; ++i)
        EXPECT_NEAR(sh.sh[i], blend.sh[i], 1e-5f) << i;
}

// The first scene's music: "Music" plays "MusicLoop" on awake, looping, in 2D (its pan level is 0
// at every distance), and the main camera's listener hears it.
TEST_F(DataBuilderSampleDataTest, TheFirstScenePlaysTheMusicLoopIn2D)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    std::unique_ptr<LoadedFile> probeScene = Load("level2", {shared.get(), resources.get()});
    ASSERT_TRUE(probeScene->Ok());
    auto* source = dynamic_cast<AudioSource*>(probeScene->At(382));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetAudioClip(), shared->At(1501));
    EXPECT_TRUE(source->GetLoop());
    EXPECT_TRUE(source->GetPlayOnAwake());
    ASSERT_EQ(source->GetPanLevelCurve().GetKeyCount(), 1);
    EXPECT_EQ(source->GetPanLevelCurve().GetKey(0).value, 0.0f);
    EXPECT_STREQ(source->GetGameObjectPtr()->GetName(), "Music");
    auto* listener = dynamic_cast<AudioListener*>(probeScene->At(383));
    ASSERT_NE(listener, nullptr);
    EXPECT_STREQ(listener->GetGameObjectPtr()->GetName(), "Main Camera");
}

// The first scene's light pool and blob shadow: a point light of range 4 over the ground, more than
// its range from the crate, and an orthographic projector looking straight down there with the
// "Sample/Blob Projector" material over the builder's soft disc, clamped.
TEST_F(DataBuilderSampleDataTest, TheFirstSceneHasALightPoolAndABlobProjectorAwayFromTheCrate)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    std::unique_ptr<LoadedFile> probeScene = Load("level2", {shared.get(), resources.get()});
    ASSERT_TRUE(probeScene->Ok());
    auto* light = dynamic_cast<Light*>(probeScene->At(282));
    auto* lightTransform = dynamic_cast<Transform*>(probeScene->At(281));
    auto* projector = dynamic_cast<Projector*>(probeScene->At(292));
    auto* projectorTransform = dynamic_cast<Transform*>(probeScene->At(291));
    auto* crate = dynamic_cast<Transform*>(probeScene->At(221));
    ASSERT_NE(light, nullptr);
    ASSERT_NE(lightTransform, nullptr);
    ASSERT_NE(projector, nullptr);
    ASSERT_NE(projectorTransform, nullptr);
    ASSERT_NE(crate, nullptr);

    EXPECT_EQ(light->GetType(), kLightPoint);
    EXPECT_EQ(light->GetRange(), 4.0f);
    EXPECT_TRUE(light->GetEnabled());
    const Vector3f at = lightTransform->GetLocalPosition();
    // Above the 10 x 10 ground, and the crate's nearest point (a unit box) beyond the range.
    EXPECT_GT(at.y, 0.0f);
    EXPECT_LT(std::abs(at.x), 5.0f);
    EXPECT_LT(std::abs(at.z), 5.0f);
    const Vector3f crateAt = crate->GetLocalPosition();
    const float dx = std::max(0.0f, std::abs(at.x - crateAt.x) - 0.5f);
    const float dy = std::max(0.0f, std::abs(at.y - crateAt.y) - 0.5f);
    const float dz = std::max(0.0f, std::abs(at.z - crateAt.z) - 0.5f);
    EXPECT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), light->GetRange());

    EXPECT_TRUE(projector->GetOrthographic());
    EXPECT_TRUE(projector->GetEnabled());
    EXPECT_FLOAT_EQ(projector->GetOrthographicSize(), 0.6f);
    EXPECT_FLOAT_EQ(projector->GetNearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(projector->GetFarClipPlane(), 10.0f);
    EXPECT_EQ(projector->GetIgnoreLayers(), 0u);
    // Looking down: the local forward axis is the world's -y, and the ground lies within reach.
    const Vector3f forward = projectorTransform->TransformDirection(Vector3f(0, 0, 1));
    EXPECT_NEAR(forward.y, -1.0f, 1e-5f);
    const Vector3f blobAt = projectorTransform->GetLocalPosition();
    EXPECT_GT(blobAt.y, projector->GetNearClipPlane());
    EXPECT_LT(blobAt.y, projector->GetFarClipPlane());
    const float toLight = std::hypot(blobAt.x - at.x, blobAt.z - at.z);
    EXPECT_LT(toLight, light->GetRange()) << "the blob lies in the pool";

    auto* material = dynamic_cast<Material*>(shared->At(1702));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(projector->GetMaterialReference().GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(material->GetShaderInstanceID(), shared->At(1602)->GetInstanceID());
    auto* blob = dynamic_cast<Texture2D*>(shared->At(1407));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(FastPropertyName("_ShadowTex")).m_Texture.GetInstanceID(),
              blob->GetInstanceID());
    EXPECT_EQ(blob->GetSettings().m_WrapMode, 1);
    std::vector<ColorRGBA32> pixels(32 * 32);
    ASSERT_TRUE(blob->GetPixels32(0, pixels.data(), int(pixels.size())));
    EXPECT_GT(pixels[16 * 32 + 16].a, 240);
    EXPECT_EQ(pixels[0].a, 0);
}

TEST_F(DataBuilderSampleDataTest, ThePhysicsSettingsAreTheDefaultsAndTheGroundSurfaceIsShared)
{
    std::unique_ptr<LoadedFile> mainData = Load("mainData");
    ASSERT_TRUE(mainData->Ok());
    auto* physics = Only<PhysicsManager>(*mainData);
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->GetGravity().y, -9.81f);
    EXPECT_EQ(physics->GetBounceThreshold(), 2.0f);
    EXPECT_EQ(physics->GetDefaultMaterialReference().GetInstanceID(), 0);
    EXPECT_EQ(physics->GetLayerCollisionMatrix().size(), 32u);
    for (UInt32 word : physics->GetLayerCollisionMatrix())
        EXPECT_EQ(word, 0xFFFFFFFFu);

    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    ASSERT_TRUE(shared->Ok());
    std::vector<Object*> materials = OfClass(*shared, PhysicMaterial::kClassID);
    ASSERT_EQ(materials.size(), 1u);
    auto* ground = static_cast<PhysicMaterial*>(materials[0]);
    EXPECT_STREQ(ground->GetName(), "Ground Surface");
    EXPECT_EQ(ground->GetDynamicFriction(), 0.4f);
    EXPECT_EQ(ground->GetStaticFriction(), 0.4f);
    EXPECT_EQ(ground->GetBounciness(), 0.0f);
    EXPECT_EQ(ground->GetFrictionCombine(), 0);
    EXPECT_EQ(ground->GetBounceCombine(), 0);
}

TEST_F(DataBuilderSampleDataTest, TheQualitySettingsHoldTheSixDefaultLevelsWithGoodCurrent)
{
    std::unique_ptr<LoadedFile> mainData = Load("mainData");
    ASSERT_TRUE(mainData->Ok());
    auto* quality = Only<QualitySettings>(*mainData);
    ASSERT_NE(quality, nullptr);
    // The six default levels, then the phones' levels the start-up component picks by name.
    EXPECT_EQ(quality->GetQualityNames(), (std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful",
                                                                    "Fantastic", "iPhone4", "iPod5", "iPadMiniGen1"}));
    for (size_t level = 6; level < 9; ++level)
        EXPECT_EQ(quality->GetLevels()[level].antiAliasing, 0) << level;
    EXPECT_EQ(quality->GetCurrentIndex(), 3);
    const QualitySetting& good = quality->GetLevels()[3];
    EXPECT_EQ(good.pixelLightCount, 2);
    EXPECT_EQ(good.antiAliasing, 0);
    EXPECT_EQ(quality->GetLevels()[5].antiAliasing, 2);
}

// The builder's meshes, read back from the first level's shared assets.
TEST_F(DataBuilderSampleDataTest, TheSharedAssetsHoldTheBuiltMeshes)
{
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    ASSERT_TRUE(shared->Ok());
    std::map<std::string, Mesh*> meshes;
    for (Object* object : OfClass(*shared, Mesh::kClassID))
        meshes[object->GetName()] = static_cast<Mesh*>(object);
    // Five of the scenes, each track section's floor, which its mesh loader names, the
    // daily-play letters' 26 and the start's tree lines' one.
    ASSERT_EQ(meshes.size(), 5u + 88u + 26u + 1u);
    for (char letter = 'a'; letter <= 'z'; ++letter)
        EXPECT_NE(meshes[std::string("pickup_daily_play_") + letter], nullptr) << letter;

    // The skinned bar: 8 rings of 4, two bones, the "Bulge" blend shape, positions, normals and
    // tangents packed in the first stream for the skin kernels.
    Mesh* bar = meshes["Skinned Bar"];
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetVertexCount(), 32u);
    EXPECT_EQ(bar->GetSkin().size(), 32u);
    EXPECT_EQ(bar->GetBindPoses().size(), 2u);
    EXPECT_EQ(bar->GetBlendShapeChannelIndexByName("Bulge"), 0);
    EXPECT_NE(bar->GetValidBlendShapeData(), nullptr);
    EXPECT_EQ(bar->GetVertexDataRecord().GetStream(0).stride, 40u);
    EXPECT_TRUE(bar->ValidateBoneIndices(2));

    // The shiny sphere's: 13 rings of 17 vertices.
    ASSERT_NE(meshes["Sphere"], nullptr);
    EXPECT_EQ(meshes["Sphere"]->GetVertexCount(), 13u * 17u);

    Mesh* box = meshes["Box"];
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetVertexCount(), 24u);
    EXPECT_EQ(box->GetIndexCount(), 36u);
    EXPECT_EQ(box->GetLocalAABB().GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(box->GetLocalAABB().GetExtent(), Vector3f(0.5f, 0.5f, 0.5f));

    Mesh* ramp = meshes["Ramp"];
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->GetVertexCount(), 18u);
    EXPECT_EQ(ramp->GetIndexCount(), 24u);
    EXPECT_EQ(ramp->GetLocalAABB().GetCenter(), Vector3f(0, 0.5f, 0));
    EXPECT_EQ(ramp->GetLocalAABB().GetExtent(), Vector3f(0.5f, 0.5f, 1.0f));

    // The ground is stored compressed at level 2 and decoded on reading.
    Mesh* ground = meshes["Ground"];
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetMeshCompression(), 2);
    EXPECT_EQ(ground->GetVertexCount(), 4u);
    EXPECT_EQ(ground->GetIndexCount(), 6u);
    EXPECT_EQ(ground->GetLocalAABB().GetExtent(), Vector3f(5, 0, 5));
    std::vector<Vector3f> normals(4);
    ground->GetNormals(normals.data());
    EXPECT_NEAR(normals[0].y, 1.0f, 1e-3f);
    // Every triangle faces out of its shape: the box's winding agrees with its normals.
    std::vector<uint32_t> triangles;
    box->GetTriangles(triangles);
    std::vector<Vector3f> positions(24), boxNormals(24);
    box->GetVerticesFloat3(positions.data());
    box->GetNormals(boxNormals.data());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vector3f& a = positions[triangles[i]];
        const Vector3f facing = Cross(positions[triangles[i + 1]] - a, positions[triangles[i + 2]] - a);
        EXPECT_GT(Dot(facing, boxNormals[triangles[i]]), 0.0f) << i;
    }

    // A straight section's floor (50 m long once scaled) is a box of 25 rows along its length, so
    // the curved world bends it row by row: a face bent only at its two ends would rise in a
    // straight line between them, through the runner standing on it. Its ends stay one cell each.
    Mesh* floor = meshes["env_JUNGLE_section00_floor"];
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetVertexCount(), 2u * 4u + 4u * 2u * 26u);
    EXPECT_EQ(floor->GetIndexCount(), 2u * 6u + 4u * 25u * 6u);
    EXPECT_EQ(floor->GetLocalAABB().GetExtent(), Vector3f(0.5f, 0.5f, 0.5f));
    std::vector<uint32_t> floorTriangles;
    floor->GetTriangles(floorTriangles);
    std::vector<Vector3f> floorPositions(floor->GetVertexCount()), floorNormals(floor->GetVertexCount());
    floor->GetVerticesFloat3(floorPositions.data());
    floor->GetNormals(floorNormals.data());
    std::set<float> topRows;
    for (size_t i = 0; i < floorPositions.size(); ++i)
        if (floorNormals[i].y > 0.5f)
            topRows.insert(floorPositions[i].z);
    EXPECT_EQ(topRows.size(), 26u);
    for (size_t i = 0; i + 2 < floorTriangles.size(); i += 3)
    {
        const Vector3f& a = floorPositions[floorTriangles[i]];
        const Vector3f facing = Cross(floorPositions[floorTriangles[i + 1]] - a, floorPositions[floorTriangles[i + 2]] - a);
        EXPECT_GT(Dot(facing, floorNormals[floorTriangles[i]]), 0.0f) << i;
    }
}

// The first scene's baked lighting: one made 32 x 32 double-LDR lightmap (the ambient light on the
// ground, darker under the crate; the sun stays realtime) in mode 0 with realtime lightmaps off;
// the ground is lightmapped through its UV2 by a rectangle of it.
TEST_F(DataBuilderSampleDataTest, TheGroundIsLightmappedByTheScenesOneLightmap)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    std::unique_ptr<LoadedFile> probeScene = Load("level2", {shared.get(), resources.get()});
    ASSERT_TRUE(probeScene->Ok());
    auto* settings = dynamic_cast<LightmapSettings*>(probeScene->At(203));
    auto* lightmap = dynamic_cast<Texture2D*>(probeScene->At(330));
    auto* ground = dynamic_cast<Renderer*>(probeScene->At(243));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(lightmap, nullptr);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(settings->GetLightmapsMode(), 0);
    EXPECT_TRUE(settings->GetGISettings().m_EnableBakedLightmaps);
    EXPECT_FALSE(settings->GetGISettings().m_EnableRealtimeLightmaps);
    ASSERT_EQ(settings->GetLightmaps().size(), 1u);
    EXPECT_EQ(settings->GetLightmaps()[0].m_Lightmap.GetInstanceID(), lightmap->GetInstanceID());
    EXPECT_EQ(settings->GetLightmaps()[0].m_IndirectLightmap.GetInstanceID(), 0);
    EXPECT_EQ(lightmap->GetDataWidth(), 32);
    EXPECT_EQ(lightmap->GetDataHeight(), 32);
    EXPECT_EQ(lightmap->GetUsageMode(), 1);
    // The ambient, flat but for the soft contact shadow under the crate.
    std::vector<ColorRGBA32> texels(32 * 32);
    ASSERT_TRUE(lightmap->GetPixels32(0, texels.data(), int(texels.size())));
    EXPECT_EQ(texels[0], ColorRGBA32(32, 32, 32, 255));
    EXPECT_LT(texels[15 * 32 + 12].r, 16);

    EXPECT_EQ(ground->GetLightmapIndexRaw(0), 0);
    EXPECT_EQ(ground->GetLightmapIndexRaw(1), 0xFFFF);
    EXPECT_EQ(ground->GetLightmapST(0), Vector4f(0.9375f, 0.9375f, 0.03125f, 0.03125f));
    Mesh* groundMesh = nullptr;
    for (Object* object : OfClass(*shared, Mesh::kClassID))
        if (std::string(object->GetName()) == "Ground")
            groundMesh = static_cast<Mesh*>(object);
    ASSERT_NE(groundMesh, nullptr);
    std::vector<float> uv0(8), uv1(8);
    groundMesh->GetUVs(0, uv0.data(), 2);
    groundMesh->GetUVs(1, uv1.data(), 2);
    for (size_t i = 0; i < uv0.size(); ++i)
        EXPECT_NEAR(uv1[i], uv0[i], 1e-3f) << i;
}

std::vector<std::string>& SampleClipMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

void CaptureSampleClipMessage(const std::string& message, const std::string&, int)
{
    // The store kit's settings asset is a script object: read here without its script, it is
    // reported, and only it.
    if (message == "The referenced script on this Behaviour is missing!" ||
        message.rfind("A script behaviour has a different serialization layout when loading.", 0) == 0)
        return;
    SampleClipMessages().push_back(message);
}

// The gem's legacy spin (stored compressed, expanded on reading) and the runner's muscle clip.
TEST_F(DataBuilderSampleDataTest, TheSharedAssetsHoldTheSampleClips)
{
    SampleClipMessages().clear();
    SetLogCallback(&CaptureSampleClipMessage, true);
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    SetLogCallback(nullptr, true);
    ASSERT_TRUE(shared->Ok());
    EXPECT_TRUE(SampleClipMessages().empty()) << SampleClipMessages().front();
    std::map<std::string, AnimationClip*> clips;
    for (Object* object : OfClass(*shared, AnimationClip::kClassID))
        clips[object->GetName()] = static_cast<AnimationClip*>(object);
    // 11, and the runner's 17 (its moves and their variations) and the parachute's one of the run's
    // animation, and the run camera's 4, and the HUD's 7 slides, and the mystery briefcase's 3 (its
    // opening, the prize's intro and loop), the character page's swipe hint and the crates' points'
    // rise, and the jetpack's model's "Jetpack Ignite".
    ASSERT_EQ(clips.size(), 46u);

    // The jetpack's model clip: legacy, its event lights the flame halfway through its half second.
    {
        AnimationClip* ignite = clips["Jetpack Ignite"];
        ASSERT_NE(ignite, nullptr);
        EXPECT_TRUE(ignite->IsLegacy());
        ASSERT_EQ(ignite->m_Events.size(), 1u);
        EXPECT_EQ(ignite->m_Events[0].functionName, "ActivateEffect");
        EXPECT_FLOAT_EQ(ignite->m_Events[0].time, 0.25f);
    }

    // The crates' points fade in (the text's alpha, a script's struct member) and rise, and stay.
    {
        AnimationClip* rise = clips["Crate Points Rise"];
        ASSERT_NE(rise, nullptr);
        EXPECT_TRUE(rise->IsLegacy());
        ASSERT_EQ(rise->m_FloatCurves.size(), 1u);
        EXPECT_EQ(rise->m_FloatCurves[0].attribute, "m_Color.a");
        EXPECT_EQ(rise->m_FloatCurves[0].classID, 114);
        EXPECT_NE(rise->m_FloatCurves[0].script.GetInstanceID(), 0);
        ASSERT_EQ(rise->m_PositionCurves.size(), 1u);
    }

    // The popups' in and out: legacy, a fifth of a second between 0.6 and full size.
    for (const auto& [name, from, to] : {std::make_tuple("PopupIn", 0.6f, 1.0f), std::make_tuple("PopupOut", 1.0f, 0.6f)})
    {
        SCOPED_TRACE(name);
        AnimationClip* scale = clips[name];
        ASSERT_NE(scale, nullptr);
        EXPECT_TRUE(scale->IsLegacy());
        ASSERT_EQ(scale->m_ScaleCurves.size(), 1u);
        EXPECT_EQ(scale->m_ScaleCurves[0].path, "");
        const auto& curve = scale->m_ScaleCurves[0].curve;
        ASSERT_EQ(curve.GetKeyCount(), 2);
        EXPECT_FLOAT_EQ(curve.GetKey(0).value.x, from);
        EXPECT_FLOAT_EQ(curve.GetKey(1).time, 0.2f);
        EXPECT_FLOAT_EQ(curve.GetKey(1).value.x, to);
        EXPECT_FLOAT_EQ(curve.GetKey(1).value.z, 1.0f);
    }

    // Two-key legacy clips of a quarter second on the clip's own object: the popup background's
    // scale from nothing to full size and back (y), the UI pages' slides along x of their own rect.
    using CurveList = decltype(AnimationClip::m_PositionCurves);
    const struct
    {
        const char* name;
        CurveList AnimationClip::*curves;
        bool alongX;
        float from, to;
    } quarterSecondClips[] = {
        {"PopupBackgroundIn", &AnimationClip::m_ScaleCurves, false, 0.0f, 1.0f},
        {"PopupBackgroundOut", &AnimationClip::m_ScaleCurves, false, 1.0f, 0.0f},
        {"PageIn", &AnimationClip::m_PositionCurves, true, 750.0f, 0.0f},
        {"PageOut", &AnimationClip::m_PositionCurves, true, 0.0f, -750.0f},
        // the HUD buttons' and bars' slides: from and to beyond the 750-wide canvas's edge, back to
        // the element's own place (0: the centre of the slot it fills)
        {"FadeIn_Slide_Left", &AnimationClip::m_PositionCurves, true, -800.0f, 0.0f},
        {"FadeIn_Slide_Right", &AnimationClip::m_PositionCurves, true, 800.0f, 0.0f},
        {"FadeOut_Slide_Left", &AnimationClip::m_PositionCurves, true, 0.0f, -800.0f},
        {"FadeOut_Slide_Right", &AnimationClip::m_PositionCurves, true, 0.0f, 800.0f},
        {"FadeIn_Slide_Up", &AnimationClip::m_PositionCurves, false, -800.0f, 0.0f},
        {"FadeOut_Slide_Down", &AnimationClip::m_PositionCurves, false, 0.0f, -800.0f},
    };
    for (const auto& expected : quarterSecondClips)
    {
        SCOPED_TRACE(expected.name);
        AnimationClip* clip = clips[expected.name];
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsLegacy());
        const CurveList& curves = clip->*expected.curves;
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(curves[0].path, "");
        const auto& curve = curves[0].curve;
        ASSERT_EQ(curve.GetKeyCount(), 2);
        EXPECT_FLOAT_EQ(expected.alongX ? curve.GetKey(0).value.x : curve.GetKey(0).value.y, expected.from);
        EXPECT_FLOAT_EQ(curve.GetKey(1).time, 0.25f);
        EXPECT_FLOAT_EQ(expected.alongX ? curve.GetKey(1).value.x : curve.GetKey(1).value.y, expected.to);
    }

    // The delayed slide in holds off-screen a quarter second, then slides in over the next.
    AnimationClip* delayed = clips["FadeIn_Slide_Right_Delayed"];
    ASSERT_NE(delayed, nullptr);
    EXPECT_TRUE(delayed->IsLegacy());
    ASSERT_EQ(delayed->m_PositionCurves.size(), 1u);
    ASSERT_EQ(delayed->m_PositionCurves[0].curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(delayed->m_PositionCurves[0].curve.GetKey(1).value.x, 800.0f);
    EXPECT_FLOAT_EQ(delayed->m_PositionCurves[0].curve.GetKey(2).time, 0.5f);
    EXPECT_FLOAT_EQ(delayed->m_PositionCurves[0].curve.GetKey(2).value.x, 0.0f);

    // The toasts' default clip: legacy, 1.5 s, the banner's panel drops in, stays and goes back up.
    AnimationClip* toast = clips["NotificationShow"];
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->IsLegacy());
    ASSERT_EQ(toast->m_PositionCurves.size(), 1u);
    EXPECT_EQ(toast->m_PositionCurves[0].path, "Panel");
    ASSERT_EQ(toast->m_PositionCurves[0].curve.GetKeyCount(), 4);
    EXPECT_FLOAT_EQ(toast->m_PositionCurves[0].curve.GetKey(3).time, 1.5f);

    AnimationClip* gem = clips["Gem Spin"];
    ASSERT_NE(gem, nullptr);
    EXPECT_TRUE(gem->IsLegacy());
    EXPECT_TRUE(gem->m_Compressed);
    EXPECT_EQ(gem->m_WrapMode, 2);
    ASSERT_EQ(gem->m_RotationCurves.size(), 1u);
    const AnimationCurveQuat& spin = gem->m_RotationCurves[0].curve;
    ASSERT_EQ(spin.GetKeyCount(), 5);
    EXPECT_FLOAT_EQ(spin.GetKey(4).time, 1.0f);
    EXPECT_NEAR(spin.GetKey(2).value.y, 1.0f, 1e-3f); // half a turn about Y
    EXPECT_NEAR(spin.GetKey(2).value.x, 0.0f, 3e-3f);
    ASSERT_EQ(gem->m_Events.size(), 1u);
    EXPECT_EQ(gem->m_Events[0].time, 0.5f);
    EXPECT_EQ(gem->m_Events[0].functionName, "LogEvent");
    EXPECT_EQ(gem->m_Events[0].data, "Spin half");
    gem->AfterLoad(0);
    EXPECT_EQ(gem->GetRange(), std::make_pair(0.0f, 1.0f));
    EXPECT_EQ(gem->GetMuscleClip(), nullptr);

    AnimationClip* run = clips["Runner Run"];
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->IsLegacy());
    mecanim::ClipMuscleConstant* muscle = run->GetMuscleClip();
    ASSERT_NE(muscle, nullptr);
    EXPECT_TRUE(run->IsLooping());
    EXPECT_FLOAT_EQ(run->GetDuration(), 2.0f / 30.0f);
    ASSERT_FALSE(muscle->m_Clip.IsNull());
    EXPECT_EQ(muscle->m_Clip->m_DenseClip.m_FrameCount, 3);
    EXPECT_EQ(muscle->m_Clip->m_DenseClip.m_SampleArray.size(), 21u);
    ASSERT_FALSE(muscle->m_Clip->m_Binding.IsNull());
    EXPECT_EQ(muscle->m_Clip->m_Binding->m_ValueArray.size(), 7u);
    // The stored size is what the blob takes: it was read into one reserved block.
    EXPECT_EQ(run->GetClipAllocator().GetBlockCount(), 1u);
    EXPECT_EQ(run->GetClipAllocator().GetUsedBytes(), run->m_MuscleClipSize);

    // The arm's swing, compiled from its curves: rotation and the lamp streamed, position dense,
    // scale constant.
    AnimationClip* swing = clips["Swing Loop"];
    ASSERT_NE(swing, nullptr);
    const mecanim::ClipMuscleConstant* loop = swing->GetMuscleClip();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(swing->IsLooping());
    EXPECT_FLOAT_EQ(swing->GetDuration(), 1.0f);
    const mecanim::Clip& compiled = *loop->m_Clip;
    EXPECT_EQ(compiled.m_StreamedClip.curveCount, 5u);
    EXPECT_EQ(compiled.m_DenseClip.m_CurveCount, 3u);
    EXPECT_EQ(compiled.m_DenseClip.m_FrameCount, 31);
    EXPECT_EQ(compiled.m_ConstantClip.data.size(), 3u);
    ASSERT_EQ(swing->m_ClipBindingConstant.genericBindings.size(), 4u);
    EXPECT_EQ(swing->m_ClipBindingConstant.genericBindings[1].path, mecanim::CRCKey("Arm/Lamp"));
    ASSERT_EQ(swing->m_Events.size(), 1u);
    EXPECT_EQ(swing->m_Events[0].time, 0.25f);
    EXPECT_EQ(swing->m_Events[0].functionName, "LogEvent");
    EXPECT_EQ(swing->m_Events[0].data, "Swing start");
    EXPECT_EQ(swing->GetClipAllocator().GetUsedBytes(), swing->m_MuscleClipSize);
    mecanim::memory::ChainedAllocator allocator;
    mecanim::ClipMemory* memory = mecanim::CreateClipMemory(compiled, 11, allocator);
    float values[11];
    mecanim::ClipOutput output{values};
    mecanim::SampleClipValues(compiled, 0.5f, *memory, output);
    EXPECT_NEAR(values[2], 0.5f, 1e-5f); // 60 degrees about z
    EXPECT_EQ(values[4], 0.0f);          // the lamp off from 0.5 s
    EXPECT_NEAR(values[5], 0.1f, 1e-5f);
    EXPECT_EQ(values[8], 1.0f);
    mecanim::SampleClipValues(compiled, 0.25f, *memory, output);
    EXPECT_EQ(values[4], 1.0f);
    mecanim::DestroyClipMemory(memory, allocator);

    AnimationClip* idle = clips["Swing Idle"];
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(idle->GetMuscleClip(), nullptr);
    EXPECT_FALSE(idle->IsLooping());
    EXPECT_FLOAT_EQ(idle->GetDuration(), 0.5f);
    const mecanim::Clip& rest = *idle->GetMuscleClip()->m_Clip;
    EXPECT_EQ(rest.m_StreamedClip.curveCount + rest.m_DenseClip.m_CurveCount, 0u);
    ASSERT_EQ(rest.m_ConstantClip.data.size(), 8u);
    EXPECT_EQ(rest.m_ConstantClip.data[3], 1.0f); // the rotation's w
    EXPECT_EQ(rest.m_ConstantClip.data[7], 1.0f); // the lamp on
}

// The clips' tones sit in the file's resource file, each where its clip says, in its format.
TEST_F(DataBuilderSampleDataTest, TheSharedAssetsHoldTheToneClips)
{
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    ASSERT_TRUE(shared->Ok());
    const std::vector<UInt8> resource = ReadBytes(s_Folder / "sharedassets0.assets.resource");
    struct Expected
    {
        const char* name;
        int loadType;
        int channels;
        int compression;
        bool preload;
        float seconds;
    };
    const Expected expected[] = {{"Tone440", 0, 1, 0, true, 0.5f},
                                 {"MusicLoop", 2, 2, 1, true, 2.0f},
                                 {"Chime", 1, 1, 1, true, 0.5f},
                                 {"LateTone", 0, 1, 0, false, 0.5f},
                                 {"Surround", 1, 6, 0, true, 0.25f}};
    std::map<std::string, AudioClip*> clips;
    for (Object* object : OfClass(*shared, AudioClip::kClassID))
        clips[object->GetName()] = static_cast<AudioClip*>(object);
    // The probes' clips; the audio manager's 78 are checked with the main scene, its 129 voices,
    // gem notes and footsteps here; the jungle waterfall's loop with the section effects.
    ASSERT_EQ(clips.size(), std::size(expected) + 78u + 129u + 1u);
    int32_t runnerClips = 0;
    for (const auto& [name, clip] : clips)
    {
        const bool voice = name.find("Female") == 0 || name.find("Male") == 0 ||
                           name.find("Queen_") == 0 || name.find("BriskoJr_") == 0 || name.find("Rezur_") == 0;
        const bool step = name.find("Footstep") != std::string::npos;
        if (!voice && !step && name.find("ChromaticGemCollect") != 0)
            continue;
        ++runnerClips;
        EXPECT_FLOAT_EQ(clip->m_Length, 0.1f) << name;
        EXPECT_EQ(clip->m_LoadType, 0) << name;
    }
    EXPECT_EQ(runnerClips, 129);

    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        AudioClip* clip = clips[e.name];
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->m_LoadType, e.loadType);
        EXPECT_EQ(clip->m_Channels, e.channels);
        EXPECT_EQ(clip->m_Frequency, 44100);
        EXPECT_EQ(clip->m_BitsPerSample, 16);
        EXPECT_EQ(clip->m_CompressionFormat, e.compression);
        EXPECT_EQ(clip->m_PreloadAudioData, e.preload);
        EXPECT_FLOAT_EQ(clip->m_Length, e.seconds);
        EXPECT_EQ(clip->m_Resource.m_Source, "sharedassets0.assets.resource");
        ASSERT_LE(clip->m_Resource.m_Offset + clip->m_Resource.m_Size, resource.size());
        EXPECT_EQ(clip->m_Resource.m_Offset % 16, 0u);
        const char* magic = e.compression == 1 ? "OggS" : "RIFF";
        EXPECT_EQ(std::memcmp(resource.data() + clip->m_Resource.m_Offset, magic, 4), 0);
    }
}

// The runner's generic avatar, its controller (still a stand-in) and the outfit override on it.
// The sample materials keep every saved value, the ones their shaders do not declare too, and
// refer to their shader and texture within the file.
TEST_F(DataBuilderSampleDataTest, TheSharedAssetsHoldTheSampleMaterials)
{
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    ASSERT_TRUE(shared->Ok());
    std::map<std::string, Material*> materials;
    for (Object* object : OfClass(*shared, Material::kClassID))
        materials[object->GetName()] = static_cast<Material*>(object);
    // "Blob Projector" is checked with the first scene's projector, the lit ones with the first
    // scene's look (the skinned bar's too); "Ramp Probe Lit" below; "Line Material" with the first
    // scene's line; "Sky Box" and "Shiny" go with the sky and the probe; "Particle" below;
    // "jungle_water_surface" with the main scene's water; "Curved Floor" with its run camera; the
    // pools' prefabs' seven flat colours (four environments, three gems) with the pool prefabs and
    // "Pool Pickup" with the pickups; the character select models' 25 unlit colours with those models;
    // the crates' points font's "Crate Points Font Material" (on the default resources' text shader)
    // with the pool prefabs; the box runner's curved "Runner Shadow" with the run's shadow; the
    // track scenery's curved "base_shiny", "Scenery Mover" and "Scenery Trees" with the run's
    // scenery; the track effects' three curved flat colours (dust, water, splinters) with the
    // sections' effects.
    ASSERT_EQ(materials.size(), 56u);
    struct Expected
    {
        const char* material;
        const char* shader;
        const char* texture;
        const char* floatName;
        float floatValue;
        ColorRGBAf color;
        Vector2f offset;
    };
    const Expected expected[] = {
        {"Crate Unlit", "Sample-Unlit", "Checker", "_Glossiness", 0.25f, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f),
         Vector2f(0.0f, 0.0f)},
        {"Ground Diffuse", "Sample-Diffuse", "Ramp Texture", "_Shininess", 0.5f, ColorRGBAf(0.4f, 0.8f, 0.3f, 1.0f),
         Vector2f(0.5f, 0.0f)}};
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.material);
        Material* material = materials[e.material];
        ASSERT_NE(material, nullptr);
        Object* shader = FindObjectInMemory(material->GetShaderInstanceID());
        ASSERT_NE(shader, nullptr);
        EXPECT_STREQ(shader->GetName(), e.shader);
        EXPECT_EQ(material->GetShaderKeywordsString(), "FOG_LINEAR");
        EXPECT_EQ(material->GetCustomRenderQueue(), -1);
        const SavedMaterialProperties& saved = material->GetSavedProperties();
        EXPECT_FLOAT_EQ(saved.m_Floats.at(FastPropertyName(e.floatName)), e.floatValue);
        const ColorRGBAf& color = saved.m_Colors.at(FastPropertyName("_Color"));
        EXPECT_FLOAT_EQ(color.r, e.color.r);
        EXPECT_FLOAT_EQ(color.g, e.color.g);
        const SavedTexEnv& env = saved.m_TexEnvs.at(FastPropertyName("_MainTex"));
        EXPECT_FLOAT_EQ(env.m_Offset.x, e.offset.x);
        Object* texture = FindObjectInMemory(env.m_Texture.GetInstanceID());
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->GetName(), e.texture);
    }
    // The probe-lit ramp's material is a grey over the shader's default white texture, so that the
    // probes' colour shows.
    Material* probeLit = materials["Ramp Probe Lit"];
    ASSERT_NE(probeLit, nullptr);
    Object* probeShader = FindObjectInMemory(probeLit->GetShaderInstanceID());
    ASSERT_NE(probeShader, nullptr);
    EXPECT_STREQ(probeShader->GetName(), "Sample-DiffuseProbes");
    EXPECT_EQ(probeLit->GetSavedProperties().m_TexEnvs.count(FastPropertyName("_MainTex")), 0u);
    EXPECT_FLOAT_EQ(probeLit->GetSavedProperties().m_Colors.at(FastPropertyName("_Color")).g, 0.5f);
    // Particles draw "Sample/Particle" over the white disc.
    Material* particle = materials["Particle"];
    ASSERT_NE(particle, nullptr);
    Object* particleShader = FindObjectInMemory(particle->GetShaderInstanceID());
    ASSERT_NE(particleShader, nullptr);
    EXPECT_STREQ(particleShader->GetName(), "Sample-Particle");
    Object* disc = FindObjectInMemory(
        particle->GetSavedProperties().m_TexEnvs.at(FastPropertyName("_MainTex")).m_Texture.GetInstanceID());
    ASSERT_NE(disc, nullptr);
    EXPECT_STREQ(disc->GetName(), "Particle Disc");

    PreloadData* preload = Only<PreloadData>(*shared);
    ASSERT_NE(preload, nullptr);
    int listed = 0;
    for (const PPtr<Object>& asset : preload->m_Assets)
        if (Object* object = FindObjectInMemory(asset.GetInstanceID()); object && object->GetClassID() == Material::kClassID)
            ++listed;
    EXPECT_EQ(listed, 8);
}

// The first scene's look: the crate, the ground and the wall's two boxes each show one material on
// "Sample/Diffuse" without keywords, white, over the builder's flat orange, grey checker (8-pixel
// squares, the lighter one at the origin) and flat stone; the ramp is probe-lit (its own test above).
TEST_F(DataBuilderSampleDataTest, TheFirstScenesRenderersShowLitMaterialsOverTheirTextures)
{
    std::unique_ptr<LoadedFile> resources = Load("orvex default resources");
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    std::unique_ptr<LoadedFile> probeScene = Load("level2", {shared.get(), resources.get()});
    ASSERT_TRUE(probeScene->Ok());
    struct Expected
    {
        SInt64 renderer;
        const char* material;
        const char* texture;
        ColorRGBA32 first, second; // the pixel at (0, 0) and the one at (8, 0)
    };
    const Expected expected[] = {
        {223, "Crate Lit", "Crate Flat", ColorRGBA32(224, 128, 64, 255), ColorRGBA32(224, 128, 64, 255)},
        {243, "Ground Lit", "Checker", ColorRGBA32(160, 160, 160, 255), ColorRGBA32(96, 96, 96, 255)},
        {343, "Wall Lit", "Wall Flat", ColorRGBA32(200, 192, 176, 255), ColorRGBA32(200, 192, 176, 255)},
        {347, "Wall Lit", "Wall Flat", ColorRGBA32(200, 192, 176, 255), ColorRGBA32(200, 192, 176, 255)}};
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.material);
        auto* renderer = dynamic_cast<Renderer*>(probeScene->At(e.renderer));
        ASSERT_NE(renderer, nullptr);
        ASSERT_EQ(renderer->GetMaterialCount(), 1);
        auto* material = dynamic_cast<Material*>(FindObjectInMemory(renderer->GetMaterial(0).GetInstanceID()));
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetName(), e.material);
        Object* shader = FindObjectInMemory(material->GetShaderInstanceID());
        ASSERT_NE(shader, nullptr);
        EXPECT_STREQ(shader->GetName(), "Sample-Diffuse");
        EXPECT_EQ(material->GetShaderKeywordsString(), "");
        const SavedMaterialProperties& saved = material->GetSavedProperties();
        EXPECT_EQ(saved.m_Colors.at(FastPropertyName("_Color")), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        const SavedTexEnv& env = saved.m_TexEnvs.at(FastPropertyName("_MainTex"));
        EXPECT_EQ(env.m_Scale, Vector2f(1.0f, 1.0f));
        EXPECT_EQ(env.m_Offset, Vector2f(0.0f, 0.0f));
        auto* texture = dynamic_cast<Texture2D*>(FindObjectInMemory(env.m_Texture.GetInstanceID()));
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->GetName(), e.texture);
        const int width = texture->GetDataWidth();
        std::vector<ColorRGBA32> pixels(size_t(width) * size_t(texture->GetDataHeight()));
        ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), int(pixels.size())));
        EXPECT_EQ(pixels[0], e.first);
        EXPECT_EQ(pixels[std::min(8, width - 1)], e.second);
        if (width == 64)
        {
            EXPECT_EQ(pixels[8 * 64 + 8], e.first) << "squares alternate in both directions";
            EXPECT_EQ(pixels[63 * 64 + 63], e.first);
        }
    }
}

TEST_F(DataBuilderSampleDataTest, TheSharedAssetsHoldTheAvatarAndOverride)
{
    SampleClipMessages().clear();
    SetLogCallback(&CaptureSampleClipMessage, true);
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    SetLogCallback(nullptr, true);
    ASSERT_TRUE(shared->Ok());
    EXPECT_TRUE(SampleClipMessages().empty()) << SampleClipMessages().front();

    const std::vector<Object*> avatars = OfClass(*shared, Avatar::kClassID);
    ASSERT_EQ(avatars.size(), 1u);
    Avatar* avatar = static_cast<Avatar*>(avatars[0]);
    EXPECT_STREQ(avatar->GetName(), "Runner Avatar");
    EXPECT_FALSE(avatar->IsHuman());
    ASSERT_NE(avatar->GetConstant(), nullptr);
    ASSERT_FALSE(avatar->GetConstant()->m_AvatarSkeleton.IsNull());
    const mecanim::Skeleton& skeleton = *avatar->GetConstant()->m_AvatarSkeleton;
    ASSERT_EQ(skeleton.m_Node.size(), 3u);
    EXPECT_EQ(skeleton.m_Node[2].m_ParentId, 1);
    const char* const paths[3] = {"", "Hips", "Hips/Spine"};
    ASSERT_EQ(avatar->m_TOS.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(skeleton.m_ID[i], mecanim::CRCKey(paths[i]));
        EXPECT_EQ(avatar->m_TOS[mecanim::CRCKey(paths[i])], paths[i]);
    }
    EXPECT_EQ(avatar->GetAllocator().GetBlockCount(), 1u);
    EXPECT_EQ(avatar->GetAllocator().GetUsedBytes(), avatar->m_AvatarSize);

    const std::vector<Object*> overrides = OfClass(*shared, AnimatorOverrideController::kClassID);
    ASSERT_EQ(overrides.size(), 1u);
    auto* outfit = static_cast<AnimatorOverrideController*>(overrides[0]);
    EXPECT_STREQ(outfit->GetName(), "Outfit Override");
    RuntimeAnimatorController* base = outfit->GetBase();
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetName(), "Runner Controller");
    EXPECT_EQ(base->GetClassID(), AnimatorController::kClassID);
    ASSERT_EQ(outfit->m_Clips.size(), 1u);
    EXPECT_EQ(outfit->m_Clips[0].m_OriginalClip, outfit->m_Clips[0].m_OverrideClip);
    outfit->AfterLoad(0); // links it to its base, as the load's integration does
    EXPECT_TRUE(outfit->IsLinkedToBase());
    // The base's compiled clips, one per clip a state plays (a blend tree's each): the idle's
    // "Runner Run" first, then the run's and the rest, each resolved.
    const AnimationClipVector& clips = outfit->GetAnimationClips();
    ASSERT_EQ(clips.size(), 25u);
    for (const PPtr<AnimationClip>& clip : clips)
        ASSERT_NE(DereferenceAs<AnimationClip>(clip.GetInstanceID()), nullptr);
    EXPECT_STREQ(DereferenceAs<AnimationClip>(clips[0].GetInstanceID())->GetName(), "Runner Run");
    EXPECT_STREQ(DereferenceAs<AnimationClip>(clips[1].GetInstanceID())->GetName(), "Runner Sprint");
    EXPECT_EQ(outfit->GetControllerConstant(), base->GetControllerConstant());
    EXPECT_NE(outfit->GetControllerConstant(), nullptr);
}

// The runner's controller, compiled from names: every parameter the run's animation sets, one
// layer with the states it tests and plays, the hub's idle first; the intro leaves the idle for the
// run, the deaths come from any state.
TEST_F(DataBuilderSampleDataTest, TheRunnerControllerIsCompiledFromNames)
{
    SampleClipMessages().clear();
    SetLogCallback(&CaptureSampleClipMessage, true);
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    SetLogCallback(nullptr, true);
    ASSERT_TRUE(shared->Ok());
    EXPECT_TRUE(SampleClipMessages().empty()) << SampleClipMessages().front();
    auto* controller = dynamic_cast<AnimatorController*>(shared->At(1201));
    ASSERT_NE(controller, nullptr);
    EXPECT_STREQ(controller->GetName(), "Runner Controller");
    const mecanim::ControllerConstant* constant = controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    // One block holds the whole constant: the stored size is the size in memory.
    EXPECT_EQ(controller->GetAllocator().GetBlockCount(), 1u);
    EXPECT_EQ(controller->GetAllocator().GetUsedBytes(), controller->m_ControllerSize);

    const mecanim::ValueArrayConstant& values = *constant->m_Values;
    const uint32_t kTrigger = mecanim::kTriggerType, kBool = mecanim::kBoolType, kFloat = mecanim::kFloatType;
    const std::pair<const char*, uint32_t> parameters[] = {
        {"TriggerGameStarted", kTrigger},     {"bSlide", kBool},
        {"fLaneSwitch", kFloat},              {"TriggerGameStartedInstant", kTrigger},
        {"bIntroRun", kBool},                 {"TriggerJump", kTrigger},
        {"fJumpVariation", kFloat},           {"TouchWallLeft", kTrigger},
        {"TouchWallRight", kTrigger},         {"DeathHit", kTrigger},
        {"DeathStumble", kTrigger},           {"DeathSlide", kTrigger},
        {"DeathFall", kTrigger},              {"TriggerDeathWater", kTrigger},
        {"fDeathHitVariation", kFloat},       {"fDeathStumbleVariation", kFloat},
        {"fTurnDirection", kFloat},           {"TriggerChangeRunner", kTrigger},
        {"bInstantChangeRunner", kTrigger},   {"bBoostJetpack", kBool},
        {"TriggerAirdrop", kTrigger},         {"bShooting", kBool},
        {"fBaseTransitionVariation", kFloat}, {"TriggerTransitionToBase", kTrigger},
    };
    ASSERT_EQ(values.m_ValueArray.size(), std::size(parameters));
    uint32_t bools = 0, floats = 0;
    for (uint32_t i = 0; i < std::size(parameters); ++i)
    {
        SCOPED_TRACE(parameters[i].first);
        EXPECT_EQ(values.m_ValueArray[i].m_ID, mecanim::CRCKey(parameters[i].first));
        EXPECT_EQ(values.m_ValueArray[i].m_Type, parameters[i].second);
        EXPECT_EQ(controller->GetStringForID(mecanim::CRCKey(parameters[i].first)), parameters[i].first);
        bools += parameters[i].second != kFloat ? 1 : 0;
        floats += parameters[i].second == kFloat ? 1 : 0;
    }
    EXPECT_EQ(constant->m_DefaultValues->m_BoolValues.size(), bools);
    EXPECT_EQ(constant->m_DefaultValues->m_FloatValues.size(), floats);

    ASSERT_EQ(constant->m_LayerArray.size(), 1u);
    EXPECT_EQ(constant->m_LayerArray[0]->m_DefaultWeight, 1.0f);
    EXPECT_EQ(controller->GetStringForID(mecanim::CRCKey("Base Layer")), "Base Layer");
    ASSERT_EQ(constant->m_StateMachineArray.size(), 1u);
    const mecanim::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    EXPECT_EQ(machine.m_DefaultState, 0u);
    EXPECT_EQ(machine.m_MotionSetCount, 1u);
    std::map<uint32_t, uint32_t> stateIndex;
    for (uint32_t s = 0; s < machine.m_StateConstantArray.size(); ++s)
        stateIndex[machine.m_StateConstantArray[s]->m_NameID] = s;
    for (const char* name : {"_run", "_jump", "_slide_start", "_slide_loop", "_slide_end", "_idle", "_resurrection",
                             "Initial Empty State", "Unload Runner"})
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(stateIndex.count(mecanim::CRCKey(name)), 1u);
        const mecanim::StateConstant& state = *machine.m_StateConstantArray[stateIndex[mecanim::CRCKey(name)]];
        EXPECT_EQ(state.m_PathID, mecanim::CRCKey(name));
        EXPECT_EQ(state.m_FullPathID, mecanim::CRCKey((std::string("Base Layer.") + name).c_str()));
        EXPECT_EQ(controller->GetStringForID(mecanim::CRCKey(name)), name);
    }
    const mecanim::StateConstant& idle = *machine.m_StateConstantArray[0];
    EXPECT_EQ(idle.m_NameID, mecanim::CRCKey("_idle"));
    ASSERT_GE(idle.m_TransitionConstantArray.size(), 1u);
    const mecanim::TransitionConstant& intro = *idle.m_TransitionConstantArray[0];
    EXPECT_EQ(intro.m_DestinationState, stateIndex[mecanim::CRCKey("_run")]);
    ASSERT_EQ(intro.m_ConditionConstantArray.size(), 1u);
    EXPECT_EQ(intro.m_ConditionConstantArray[0]->m_EventID, mecanim::CRCKey("bIntroRun"));
    EXPECT_EQ(intro.m_ConditionConstantArray[0]->m_ConditionMode, uint32_t(mecanim::kConditionModeIf));
    // The five deaths leave any state on their triggers.
    ASSERT_EQ(machine.m_AnyStateTransitionConstantArray.size(), 5u);
    const char* const deaths[] = {"DeathHit", "DeathStumble", "DeathSlide", "DeathFall", "TriggerDeathWater"};
    for (uint32_t d = 0; d < 5; ++d)
    {
        const mecanim::TransitionConstant& death = *machine.m_AnyStateTransitionConstantArray[d];
        ASSERT_EQ(death.m_ConditionConstantArray.size(), 1u);
        EXPECT_EQ(death.m_ConditionConstantArray[0]->m_EventID, mecanim::CRCKey(deaths[d]));
    }
    // The idle plays the run clip through its own leaf and the first clip-list entry.
    ASSERT_EQ(idle.m_BlendTreeCount, 1u);
    EXPECT_EQ(idle.m_LeafInfoArray.Get()[0].m_IndexOffset, 0u);
    AnimationClip* clip = DereferenceAs<AnimationClip>(controller->m_AnimationClips[0].GetInstanceID());
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Runner Run");
    // Loading registers the controller with its clips, once per clip-list entry.
    controller->AfterLoad(0);
    EXPECT_EQ(controller->GetClipUserList().GetEntryCount(), controller->m_AnimationClips.size());

    // The jump, the hit and stumble deaths and the base transition blend their clips on the
    // variation floats the animation controller sets with them (0 or 2; 0 to 2 for the base).
    const struct
    {
        const char* state;
        const char* parameter;
        std::vector<std::pair<float, const char*>> children;
    } kTrees[] = {
        {"_jump", "fJumpVariation", {{0.0f, "Runner Jump"}, {2.0f, "Runner Jump Tuck"}}},
        {"_death_hit", "fDeathHitVariation", {{0.0f, "Runner Death"}, {2.0f, "Runner Death Thrown"}}},
        {"_death_stumble", "fDeathStumbleVariation", {{0.0f, "Runner Death"}, {2.0f, "Runner Death Thrown"}}},
        {"_transition_to_base",
         "fBaseTransitionVariation",
         {{0.0f, "Runner Transition To Base"}, {1.0f, "Runner Transition To Base Hop"}, {2.0f, "Runner Transition To Base Duck"}}},
    };
    for (const auto& tree : kTrees)
    {
        SCOPED_TRACE(tree.state);
        ASSERT_EQ(stateIndex.count(mecanim::CRCKey(tree.state)), 1u);
        const mecanim::StateConstant& state = *machine.m_StateConstantArray[stateIndex[mecanim::CRCKey(tree.state)]];
        ASSERT_EQ(state.m_BlendTreeCount, 1u);
        const mecanim::BlendTreeConstant& constant = *state.m_BlendTreeConstantArray[0];
        ASSERT_EQ(constant.m_NodeArray.size(), 1 + tree.children.size());
        const mecanim::BlendTreeNodeConstant& root = *constant.m_NodeArray[0];
        EXPECT_EQ(root.m_BlendType, uint32_t(mecanim::kSimple1D));
        EXPECT_EQ(root.m_BlendEventID, mecanim::CRCKey(tree.parameter));
        ASSERT_EQ(root.m_ChildIndices.size(), tree.children.size());
        for (size_t i = 0; i < tree.children.size(); ++i)
        {
            EXPECT_FLOAT_EQ(root.m_Blend1dData->m_ChildThresholdArray[i], tree.children[i].first);
            const mecanim::BlendTreeNodeConstant& leaf = *constant.m_NodeArray[root.m_ChildIndices[i]];
            ASSERT_TRUE(leaf.IsLeaf());
            const uint32_t entry = state.m_LeafInfoArray.Get()[0].m_IndexOffset + leaf.m_ClipID;
            ASSERT_LT(entry, controller->m_AnimationClips.size());
            AnimationClip* child = DereferenceAs<AnimationClip>(controller->m_AnimationClips[entry].GetInstanceID());
            ASSERT_NE(child, nullptr);
            EXPECT_STREQ(child->GetName(), tree.children[i].second);
        }
    }
}

// The parachute's controller: its one trigger opens it from the folded state.
TEST_F(DataBuilderSampleDataTest, TheParachuteControllerOpensOnItsTrigger)
{
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    ASSERT_TRUE(shared->Ok());
    auto* controller = dynamic_cast<AnimatorController*>(shared->At(1230));
    ASSERT_NE(controller, nullptr);
    EXPECT_STREQ(controller->GetName(), "Parachute Controller");
    const mecanim::ControllerConstant* constant = controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    ASSERT_EQ(constant->m_Values->m_ValueArray.size(), 1u);
    EXPECT_EQ(constant->m_Values->m_ValueArray[0].m_ID, mecanim::CRCKey("TriggerParachuteAnimation"));
    EXPECT_EQ(constant->m_Values->m_ValueArray[0].m_Type, uint32_t(mecanim::kTriggerType));
    const mecanim::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    ASSERT_EQ(machine.m_StateConstantArray.size(), 2u);
    const mecanim::StateConstant& folded = *machine.m_StateConstantArray[0];
    ASSERT_EQ(folded.m_TransitionConstantArray.size(), 1u);
    EXPECT_EQ(folded.m_TransitionConstantArray[0]->m_DestinationState, 1u);
    EXPECT_EQ(folded.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventID,
              mecanim::CRCKey("TriggerParachuteAnimation"));
}

// The run's clip events: the footsteps on the run, the landing at the jump's end, the guns drawn
// and hidden, each calling the model's receivers by name.
TEST_F(DataBuilderSampleDataTest, TheRunnerClipsRaiseTheRunsEvents)
{
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    ASSERT_TRUE(shared->Ok());
    std::map<std::string, AnimationClip*> clips;
    for (Object* object : OfClass(*shared, AnimationClip::kClassID))
        clips[object->GetName()] = static_cast<AnimationClip*>(object);
    const struct
    {
        const char* clip;
        const char* function;
        const char* data;
    } kEvents[] = {
        {"Runner Sprint", "PlaySound", "Character_Footstep"},
        {"Runner Jump", "PlaySound", "Character_Land"},
        {"Runner Draw Gun", "ExecuteAnimationEvent", "Character_Draw_Gun"},
        {"Runner Hide Gun", "ExecuteAnimationEvent", "Character_Hide_Gun"},
    };
    for (const auto& expected : kEvents)
    {
        SCOPED_TRACE(expected.clip);
        ASSERT_NE(clips[expected.clip], nullptr);
        bool found = false;
        for (const AnimationEvent& event : clips[expected.clip]->m_Events)
            found = found || (event.functionName == expected.function && event.data == expected.data);
        EXPECT_TRUE(found);
    }
    // The jump lifts the box runner's mesh and hip trigger 1.2 above their 0.8 at its middle and
    // lands at 0.8 s.
    AnimationClip* jump = clips["Runner Jump"];
    ASSERT_EQ(jump->m_PositionCurves.size(), 2u);
    EXPECT_EQ(jump->m_PositionCurves[0].path, "Brisko Mesh");
    EXPECT_EQ(jump->m_PositionCurves[1].path, "Brisko Hip");
    for (const auto& part : jump->m_PositionCurves)
    {
        ASSERT_EQ(part.curve.GetKeyCount(), 3);
        EXPECT_FLOAT_EQ(part.curve.GetKey(0).value.y, 0.8f);
        EXPECT_FLOAT_EQ(part.curve.GetKey(1).value.y, 2.0f);
        EXPECT_FLOAT_EQ(part.curve.GetKey(2).time, 0.8f);
    }
}

// Each object becomes fuzz seeds of its reader: whole (native stream read, and as a clone) and cut
// half-way; the first byte tells the entry which (0 plain, 2 clone). Spaces in names become '-'.
void WriteBuiltObjectFuzzSeeds(const std::vector<Object*>& objects, const fs::path& corpus)
{
    fs::create_directories(corpus);
    for (Object* object : objects)
    {
        for (const UInt32 flags : {UInt32(0), UInt32(kIsCloningObject)})
        {
            BlockMemoryCacheWriter blocks(kMemTempAlloc);
            StreamWriteTransfer writer(flags);
            writer.SetupWrite(blocks);
            object->TransferStreamWrite(writer);
            writer.CompleteWriting();
            std::vector<uint8_t> bytes{uint8_t(flags != 0 ? 2 : 0)};
            for (size_t i = 0; i < blocks.FileLength(); ++i)
                bytes.push_back(blocks.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize]);
            std::string name = std::string(object->GetName()) + (flags != 0 ? "-clone" : "");
            std::replace(name.begin(), name.end(), ' ', '-');
            std::ofstream(corpus / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            std::ofstream(corpus / (name + "-cut"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() / 2));
        }
    }
}

// With ORVEX_WRITE_FUZZ_CORPUS set, the built meshes become the mesh reader's fuzz seeds.
TEST_F(DataBuilderSampleDataTest, TheBuiltMeshesSeedTheMeshFuzzer)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") == nullptr)
        GTEST_SKIP() << "the corpus is rewritten only on request";
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    const fs::path corpus = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "Runtime" /
                            "MeshRendering" / "fuzz" / "corpus" / "MeshFuzzer";
    WriteBuiltObjectFuzzSeeds(OfClass(*shared, Mesh::kClassID), corpus);
}

// With ORVEX_WRITE_FUZZ_CORPUS set, the built clips become the clip reader's fuzz seeds.
TEST_F(DataBuilderSampleDataTest, TheBuiltClipsSeedTheClipFuzzer)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") == nullptr)
        GTEST_SKIP() << "the corpus is rewritten only on request";
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    const fs::path corpus = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "Runtime" /
                            "AnimationData" / "fuzz" / "corpus" / "AnimationClipFuzzer";
    WriteBuiltObjectFuzzSeeds(OfClass(*shared, AnimationClip::kClassID), corpus);
}

// With ORVEX_WRITE_FUZZ_CORPUS set, the built controllers become the controller reader's fuzz seeds.
TEST_F(DataBuilderSampleDataTest, TheBuiltControllersSeedTheControllerFuzzer)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") == nullptr)
        GTEST_SKIP() << "the corpus is rewritten only on request";
    std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
    const fs::path corpus = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "Runtime" /
                            "AnimatorStateMachines" / "fuzz" / "corpus" / "AnimatorControllerFuzzer";
    WriteBuiltObjectFuzzSeeds(OfClass(*shared, AnimatorController::kClassID), corpus);
}

// The name of the shader the renderer's first material draws with ("" when either is missing).
static std::string MaterialShaderName(const Renderer& renderer)
{
    auto* material = dynamic_cast<Material*>(PPtrDereference(renderer.GetMaterial(0).GetInstanceID()));
    Object* shader = material ? FindObjectInMemory(material->GetShaderInstanceID()) : nullptr;
    return shader ? shader->GetName() : "";
}

// The camera's script component with its script, read as a load reads it: the script manager
// fills its tables, the script asset finds its class, the component is read again with it.
class DataBuilderSampleScriptTest : public DataBuilderSampleDataTest
{
protected:
    void SetUp() override
    {
        DataBuilderSampleDataTest::SetUp();
        // The probe's lines go through Debug.Log.
        RegisterDebugInternalCalls();
        // The script assets live in the first level's shared assets, which mainData refers to.
        m_Shared = Load("sharedassets0.assets");
        m_MainData = Load("mainData", {m_Shared.get()});
        ASSERT_TRUE(m_MainData->Ok());
        Only<MonoManager>(*m_MainData)->AfterLoad(0);
        for (Object* script : OfClass(*m_Shared, MonoScript::kClassID))
            static_cast<MonoScript*>(script)->Rebuild();
        // The boot scene: the managers object its save-data manager, components, save trigger and
        // boot probe; "CoreEvents" the store kit's start; "StoreEvents" the store's event object;
        // "Fullscreen UI" its loading screen, raycaster and scaler, its loading picture, bar and
        // white screen their images, its label its text, the overlay also the start-up component;
        // "EventSystem" its event system, touch and standalone
        // input modules; "UI" its manager and
        // camera manager, the UI camera its blur and blur control, the UI canvas its raycaster
        // and scaler, the three page groups theirs, their pages theirs, the hub and the settings
        // their images, the hub's title its text and style, the top bar its image; the popup
        // canvas its raycaster, scaler and popup manager, the popup background its image and
        // background; the wait, sync and unlock popups their images and popups, their texts
        // (two, two and three) theirs; the missions group (29: its group, its page's page, image
        // and screen, the three items' images, scripts, markers' images and texts, the title,
        // no-more, share and multiplier texts, the bar's image, slider and fill image); the
        // managers their achievement, notification and mission managers and end-of-run checks,
        // the six banners theirs and their texts theirs; "Store Manager" its store manager,
        // conflict resolver and reporter, "Profile Events" its events and keep-alive; the managers' remote data
        // manager and its tunables set, the previous version's import and download, and their
        // "QuilApp" the app plugin's front; the managers
        // also their daily challenge, weekly tournament, results opener, daily play and challenge
        // screen start (5), the weekly results popup its image, popup, text and leaderboard
        // display (4), the daily play popup its image, popup, button text and ten days (13), the
        // hub's daily challenge screen, its five days, letters display, ten letter texts and three
        // texts (20) and the weekly countdown its text and countdown (2); the tutorial's group and
        // its eleven prompt pages, each with its image, page and text (34); the run's four page
        // groups (4), their seven pages' images and pages (14) and six titles (6); the HUD's six
        // buttons their raycasters, icons, counts and buttons (24) and seven bars their backs,
        // fills and bars (21); the in-run menu's object its menu and its three pages'
        // transitions (4); the managers their character manager (1); the hub's play and missions buttons their images, buttons, button scripts
        // and labels (8) and the settings tab strip its title, two tabs' images, buttons, tab
        // scripts and selected looks, and the strip (10); the HUD's pause, slow-motion and
        // drone buttons their buttons and button scripts (6); the managers' new-item badges and the UI's hub
        // actions (2); the social player manager (1); the loading screen's canvas, group, raycaster,
        // scaler, picture, label and bar and the game init (7, with the "Fullscreen UI" moved here);
        // the game-over page's continue countdown its text and timer (2); the results page its
        // score, distance and gems counters with their texts and labels, its home button's image,
        // button and label, its score and gems scripts (14); the managers' "ads" set and the advert
        // framework's front and manager (3); the managers' analytics front and manager (2); the
        // store's "goodies" page (13); the crash reporting's starter (1); the hub's best score, its
        // display and its label (3); the store pages' tab strip, its two tabs' images, buttons,
        // tab scripts, selected looks and labels, its group and page (13); the two not-enough-currency popups their
        // images, popups, titles, bodies, store buttons' images, buttons, scripts and labels and
        // cancel buttons' images, buttons and labels (22); the hub's Shop button its image,
        // button, script and label (4); the "gadget" page its image and page (2), its five categories
        // theirs, their titles, scroll views, snaps, bars' track images, sliders, bars and fill
        // images (40), the upgrade cell template its panel image, cell, texts, icon, buy button's
        // image and button, pip track, six pips, locked icon, new banner and model (18), the
        // marker template its image, marker, button and two faces (5); the managers' rate-me and
        // notification prompts: rules, manager and button responder each (6); the game-over page's
        // two continue cells with their images, buttons, price texts and icons, the video button's
        // image, button and label and the page's continue choice (14); the store's "areas" page its
        // image and page, its title's text, its three area cells' images, cells, buttons, name,
        // description, price and equip label texts and icon and equip images (28), the strip's areas
        // tab its image, button, tab script, selected look and label (5) and the area manager (1);
        // the "goodies" page's three wallpaper cells their images, cells, four texts, icon, preview
        // and buy images and buttons (33) and the wallpaper preview its script, raw image, close
        // button's image, button, script and label (6); the
        // Facebook and Game Center managers (2); the "character_select" page's scripts and the managers'
        // unlocked-item queue (13); the database controller, its upload
        // button and the login rewards (3); the strip's characters tab its image, button, tab script,
        // selected look and label (5), the "character_select" page's name and description texts and
        // logos (4), outfit buttons' images, buttons and foregrounds (12), highlight image (1), five
        // buttons' images and buttons (10) with their texts and icons (10), and the shadow prefab's
        // script and image (2), the cell template's ticks', badge's and logos' images (5); the
        // results page's 3D character: its animation controller, menu character and results
        // control (3); the hub's panel image (1); the in-run page's score text and its value (2);
        // the mystery briefcases: the managers' briefcase manager (1), the briefcase popup's
        // script, its two texts, its briefcase holder and the briefcase model's event receiver (5),
        // and the information popup's image, script, two jackpot texts, close button's image and
        // button, and nine boxes' scripts, icons and two texts (42); the start buttons' tap buttons
        // and cells (6); the goodies page's drone and briefcase cells their images, cells, four
        // texts, icon, buy image and button and banner image (20) and the page's single-use cell
        // manager (1); the news popup its image, popup, two texts and three buttons' images,
        // buttons and labels (13), the two prompts their images, popups, responders, two texts and
        // two buttons each (22) and the simple popup its image, popup, two texts and its button
        // (7); the managers' suggested purchases and the upgrade popup's setup (2), and the six
        // suggestion popups with their images, texts, cells and buttons: area 37 (its three copied
        // area cells 27), character 16, double agent 7, mission 17, upgrade 52 (five gadget cells
        // of 9), placeholder 7 (136); the hub's friends leaderboard: its panel image, display and
        // content layout group (3), each prompt's image, layout element and label (6), the
        // refreshing text (1), the row template's image, avatar display and layout element (3), its
        // picture and its rank, name, fallback name, score and no-score texts (6); the weekly
        // popup's content layout group (1); the HUD's high-score panel and its two texts (3), the
        // chase row's avatar, chase, picture, name and score (5), the store tabs' two counters with
        // their texts (4) and helpers (3); the Facebook manager's sharing component (1), the hub's
        // two social buttons and the two prompts' buttons their images, buttons, handlers, status
        // displays and labels (20), the results page's share button its image, button, share action
        // and label (4);
        // the top bar's two counters: box, icon, text and balance each (8); the pause page's resume
        // and home buttons, the missions' and the store's close buttons, the results page's retry
        // and shop buttons, the game over's continue skip, the two currency pages with their close
        // buttons and lines, the popups' pause switch, the outro's closing timer and the wait and
        // sync popups' loading indicators, with their images, buttons, handlers and labels (47);
        // the three missions' skip buttons: image, button, label, price and currency icon (15);
        // the character strip's drag area (clear image and drag trigger) and its cells' tap area
        // (clear image and button) (4); the character page's side logos' labels (2).
        // the hub's missions bar (image, slider, top bar, fill) and settings button (image,
        // button, page opener, label) (8), the settings page's links set-up, three buttons with
        // their images, handlers, badge, platform switch and labels (14), picture, version line and
        // gradient (5) and close button (3), the results model's camera set-up and layer (2), the
        // results page's best score and challenge button (9), the held-back reward (1), the
        // gems page's special offer (8) and the unlocked screen's popup camera layer (1);
        // the daily challenge's two top sections and the mission toast's banner (2); the six
        // toasts' canvas scalers, which lay them out in the UI's units (6); the goodies page's buy
        // buttons' "BUY" labels (6); the pause icon's two bars (2), the pause page group's
        // raycaster (1), the results' "BEST" label (1) and the settings tabs' two labels (2); the
        // loading screen's art (2), the unlocked screen's resource unloading, character and share
        // button (8), the suggested character and its camera layer (3), the hub's video and social
        // buttons (9), the "new" badges (6), the gadget bars' indicators (10), the world scores page
        // (10), the friends board's button and handlers (3) the character page's swipe hint (3), the hub's tap to play (1), the loading bar's marker
        // (1), the briefcase popup's camera switch (1) and the briefcase cell's "?" (4); the settings
        // page's Game Center row (caption; the button's image, button, handler and status display;
        // label) and build label (text and its version filler) (8), and the services manager (1); the UI's input switch, the gadget cells' lock icon and the
        // character strip's scroll settings (3); the settings' music and sound switches: label, slider,
        // slide toggle, button script, track image and its tap catcher, fill, two words with their
        // taps, knob and its tap catcher (26), and the setting each switch shows (2).
        EXPECT_EQ(OfClass(*m_MainData, MonoBehaviour::kClassID).size(), 1165u);
        // The camera's probe is the probe scene's ("level2").
        m_ProbeScene = Load("level2", {m_Shared.get()});
        ASSERT_TRUE(m_ProbeScene->Ok());
        // The camera's boot probe; the crate, the drop box, the pickup zone, the gem, the swing,
        // the fountain and the 2D body carry probes of their own; the boot canvas its graphic
        // raycaster and canvas scaler; the boot panel and bar their images; the boot button its
        // image and button; its own "EventSystem" its event system and input modules.
        EXPECT_EQ(OfClass(*m_ProbeScene, MonoBehaviour::kClassID).size(), 17u);
        m_Behaviour = dynamic_cast<MonoBehaviour*>(m_ProbeScene->At(212));
        ASSERT_NE(m_Behaviour, nullptr);
        m_Behaviour->SetScript(0);
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_ProbeScene->References());
        m_ProbeScene->File().ReadObject(212, 1, false, nullptr, nullptr, *m_Behaviour);
        SetInstanceIDRemapHook(previous);
        m_Script = reinterpret_cast<cBootLog*>(m_Behaviour->GetInstance());
        ASSERT_NE(m_Script, nullptr);
    }
    void TearDown() override
    {
        SetManagerPtrByIndex(kManagerIndexInputManager, nullptr);
        m_ProbeScene.reset();
        m_MainData.reset();
        m_Shared.reset();
    }

    std::unique_ptr<LoadedFile> m_Shared;
    std::unique_ptr<LoadedFile> m_MainData;
    std::unique_ptr<LoadedFile> m_ProbeScene;
    MonoBehaviour* m_Behaviour = nullptr;
    cBootLog* m_Script = nullptr;
};

TEST_F(DataBuilderSampleScriptTest, TheCameraCarriesTheBootScriptWithItsFields)
{
    auto* camera = dynamic_cast<GameObject*>(m_ProbeScene->At(210));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(m_Behaviour->GetGameObjectPtr(), camera);
    EXPECT_TRUE(m_Behaviour->GetEnabled());
    auto* script = dynamic_cast<MonoScript*>(PPtrDereference(m_Behaviour->GetScriptInstanceID()));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptClassName(), "cBootLog");
    EXPECT_EQ(script->GetNameSpace(), "");
    EXPECT_EQ(script->GetAssemblyName(), kGameAssemblyFileName);
    EXPECT_EQ(Only<MonoManager>(*m_MainData)->GetScripts().count(PPtr<MonoScript>(script->GetInstanceID())), 1u);
    const std::vector<std::string>& assemblies = Only<MonoManager>(*m_MainData)->GetAssemblyNames();
    EXPECT_EQ(std::count(assemblies.begin(), assemblies.end(), std::string(kGameAssemblyFileName)), 1);

    EXPECT_EQ(ScriptingStringToCpp(m_Script->m_Label), "Boot");
    EXPECT_EQ(m_Script->m_UpdatesToLog, 1);
    EXPECT_FALSE(m_Script->m_KeepRunning);
    // The started event's one persistent call is the probe's Say with its stored text.
    ASSERT_NE(m_Script->m_OnStarted, nullptr);
    auto* calls = m_Script->m_OnStarted->m_PersistentCalls->m_Calls;
    ASSERT_EQ(calls->m_Size, 1);
    auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, 0));
    EXPECT_EQ(ScriptingStringToCpp(call->m_MethodName), "Say");
    EXPECT_EQ(call->m_Mode, OrvexEngine::Events::PersistentListenerMode::String);
    EXPECT_EQ(ScriptingStringToCpp(call->m_Arguments->m_StringArgument), "typed event raised");
    EXPECT_EQ(static_cast<Managed::ObjectHeader*>(call->m_Target), reinterpret_cast<Managed::ObjectHeader*>(m_Script));
    // The boot scene's managers carry a probe of their own, quiet on updates, whose started event
    // calls the save trigger's SaveGame (a reference within their scene).
    auto* managersProbe = dynamic_cast<MonoBehaviour*>(m_MainData->At(7110));
    ASSERT_NE(managersProbe, nullptr);
    EXPECT_EQ(managersProbe->GetGameObjectPtr(), m_MainData->At(480));
    managersProbe->SetScript(0);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    m_MainData->File().ReadObject(7110, 1, false, nullptr, nullptr, *managersProbe);
    SetInstanceIDRemapHook(previous);
    auto* saver = reinterpret_cast<cBootLog*>(managersProbe->GetInstance());
    ASSERT_NE(saver, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(saver->m_Label), "Managers");
    EXPECT_EQ(saver->m_UpdatesToLog, 0);
    ASSERT_NE(saver->m_OnStarted, nullptr);
    auto* saveCalls = saver->m_OnStarted->m_PersistentCalls->m_Calls;
    ASSERT_EQ(saveCalls->m_Size, 1);
    auto* save = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(saveCalls, 0));
    EXPECT_EQ(ScriptingStringToCpp(save->m_MethodName), "SaveGame");
    // (its target, the trigger, has no script instance here: only the probe is read back)
    EXPECT_EQ(save->m_Mode, OrvexEngine::Events::PersistentListenerMode::Void);
    // The resources list the greeting, a text asset of the shared assets.
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    const ResourceManager::Range greeting = resources->GetPathRange("boot/greeting");
    ASSERT_EQ(std::distance(greeting.first, greeting.second), 1);
    auto* text = dynamic_cast<TextAsset*>(PPtrDereference(greeting.first->second.GetInstanceID()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetScript(), "Hello from the resources");
}

// The mission data file is a text resource: four groups of three missions with ids 1 to 12, each
// paid in gems; the managers object carries the mission manager with its save and sync settings.
TEST_F(DataBuilderSampleScriptTest, TheResourcesHoldTheMissionFileAndTheManagersItsManager)
{
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    const ResourceManager::Range file = resources->GetPathRange("missions/missions");
    ASSERT_EQ(std::distance(file.first, file.second), 1);
    auto* text = dynamic_cast<TextAsset*>(PPtrDereference(file.first->second.GetInstanceID()));
    ASSERT_NE(text, nullptr);
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    document->LoadXml(Managed::StringNew(text->GetScript().c_str()));
    Managed::XmlNode* root = document->SelectSingleNode(Managed::StringNew("Root"));
    ASSERT_NE(root, nullptr);
    int id = 0;
    for (Managed::XmlNode* mission : *root->get_ChildNodes())
    {
        if (mission->get_NodeType() != Managed::XmlNodeType::Element)
            continue;
        ++id;
        auto field = [mission](const char* name) {
            Managed::XmlNode* node = mission->SelectSingleNode(Managed::StringNew(name));
            return node != nullptr ? Managed::StringToUTF8(node->get_InnerText()) : std::string();
        };
        EXPECT_EQ(field("ID"), std::to_string(id));
        EXPECT_EQ(field("Group"), std::to_string((id - 1) / 3 + 1)) << id;
        EXPECT_EQ(field("Currency"), "currency_gems") << id;
        EXPECT_NE(field("Description").find("[ReachCount]"), std::string::npos) << id;
    }
    EXPECT_EQ(id, 12);

    auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(6390));
    ASSERT_NE(behaviour, nullptr);
    behaviour->SetScript(0);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    m_MainData->File().ReadObject(6390, 1, false, nullptr, nullptr, *behaviour);
    SetInstanceIDRemapHook(previous);
    auto* manager = reinterpret_cast<cMissionManager*>(behaviour->GetInstance());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(manager->m_SaveKey), "missions");
    EXPECT_EQ(ScriptingStringToCpp(manager->m_DBSyncKey), "missions");
    EXPECT_EQ(manager->m_DataSyncType, SERIALIZE_WHOLE_CLASS);
    EXPECT_EQ(manager->m_DataSyncReceivedAction, REPLACE_DATA_WHEN_REQUESTED);
    EXPECT_EQ(manager->m_ScoreMultiplierIncrease, 1.0f);
}

// The managers carry the character manager with the catalogue's item id of each of the 27
// characters; awake, it builds the thirteen carousel entries.
TEST_F(DataBuilderSampleScriptTest, TheManagersCarryTheCharacterManagerWithEveryCharactersItemId)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(14190));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetGameObjectPtr(), m_MainData->At(480));
    behaviour->SetScript(0);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    m_MainData->File().ReadObject(14190, 1, false, nullptr, nullptr, *behaviour);
    SetInstanceIDRemapHook(previous);
    auto* characters = reinterpret_cast<cCharacterManager*>(behaviour->GetInstance());
    ASSERT_NE(characters, nullptr);
    ASSERT_NE(characters->m_CharacterItemIDs, nullptr);
    ASSERT_EQ(characters->m_CharacterItemIDs->m_Length, CHARACTER_COUNT);
    EXPECT_EQ(ScriptingStringToCpp((*characters->m_CharacterItemIDs)[Brisko]), "Character_Brisko");
    EXPECT_EQ(ScriptingStringToCpp((*characters->m_CharacterItemIDs)[Brisko_Tuxedo]), "Character_Dinner_Jacket_Brisko");
    EXPECT_EQ(ScriptingStringToCpp((*characters->m_CharacterItemIDs)[Dudazez_Formal]), "Character_Dudazez_Formal");
    EXPECT_EQ(characters->GetCharacterFromKestroID(Managed::StringNew("Character_Rezur_Camo")), AgentRezur_camo);
    characters->SetupCharacters();
    EXPECT_EQ(characters->GetScrollCharactersCount(), 13);
    EXPECT_EQ(characters->GetOutfitCount(RizozeRadiriz_catsuit), 4);
    // The collectable characters are looked at once, soon after the main scene loads.
    EXPECT_FLOAT_EQ(characters->m_fUnlockDelay, 2.0f);

    // Beside it the queue of the unlocked-item popup.
    auto* unlocks = dynamic_cast<MonoBehaviour*>(m_MainData->At(68000));
    ASSERT_NE(unlocks, nullptr);
    EXPECT_EQ(unlocks->GetGameObjectPtr(), m_MainData->At(480));
}

// The results page carries a menu character for the results: its model on the layer
// "Results3DObject" (the results control shows it), 1000 in front of its holder at the default
// scale, kept when the page hides, with the character page's shadow; the animation controller and
// the control on the same object.
TEST_F(DataBuilderSampleScriptTest, TheResultsPageCarriesAResultsMenuCharacter)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(75003));
    ASSERT_NE(behaviour, nullptr);
    GameObject* holder = behaviour->GetGameObjectPtr();
    ASSERT_EQ(holder, m_MainData->At(75000));
    ASSERT_NE(holder->GetTransform().GetParent(), nullptr);
    EXPECT_EQ(std::string(holder->GetTransform().GetParent()->GetGameObjectPtr()->GetName()), "Results_Results");
    for (SInt64 pathID : {75002, 75004})
    {
        auto* beside = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        ASSERT_NE(beside, nullptr) << pathID;
        EXPECT_EQ(beside->GetGameObjectPtr(), holder) << pathID;
    }
    behaviour->SetScript(0);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    m_MainData->File().ReadObject(75003, 1, false, nullptr, nullptr, *behaviour);
    SetInstanceIDRemapHook(previous);
    auto* menu = reinterpret_cast<c3DMenuCharacter*>(behaviour->GetInstance());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(menu->m_layerName), "Results3DObject");
    EXPECT_FLOAT_EQ(menu->m_CharacterZPos, -1000.0f);
    EXPECT_FLOAT_EQ(menu->m_Scale.y, 100.0f);
    EXPECT_FALSE(menu->m_bDestroyOnDisable);
    // The character page's shadow template is its shadow too.
    ASSERT_NE(menu->m_ShadowPrefab.Get(), nullptr);
    EXPECT_EQ(reinterpret_cast<Managed::WrapperObject*>(menu->m_ShadowPrefab.Get())->m_InstanceID, m_MainData->IDOf(74300));
}

// Each way off the results page ("HOME", "RETRY", "SHOP") runs the end-of-run checks and, right
// after them, logs the run's analytics event.
TEST_F(DataBuilderSampleScriptTest, EachResultsButtonLogsTheRunAfterTheEndOfRunChecks)
{
    for (SInt64 pathID : {52031, 207125, 207134})
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        ASSERT_NE(behaviour, nullptr) << pathID;
        behaviour->SetScript(0);
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_MainData->References());
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        SetInstanceIDRemapHook(previous);
        auto* button = reinterpret_cast<OrvexEngine::UI::Button*>(behaviour->GetInstance());
        ASSERT_TRUE(button != nullptr && button->m_OnClick != nullptr) << pathID;
        auto* calls = button->m_OnClick->m_PersistentCalls->m_Calls;
        std::vector<std::string> methods;
        for (int i = 0; i < calls->m_Size; ++i)
            methods.push_back(ScriptingStringToCpp(
                (*static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, i)))->m_MethodName));
        const auto exit = std::find(methods.begin(), methods.end(), "PauseExit");
        ASSERT_NE(exit, methods.end()) << pathID;
        ASSERT_NE(exit + 1, methods.end()) << pathID;
        EXPECT_EQ(*(exit + 1), "EndGameAnalytics") << pathID;
        EXPECT_EQ(std::count(methods.begin(), methods.end(), "EndGameAnalytics"), 1) << pathID;
    }
}

// The managers carry the analytics front with placeholder ids and a countly server nobody answers
// on, and the analytics manager wired to it.
TEST_F(DataBuilderSampleScriptTest, TheManagersCarryTheAnalyticsFrontAndManager)
{
    auto* frontBehaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(55000));
    auto* managerBehaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(55001));
    ASSERT_NE(frontBehaviour, nullptr);
    ASSERT_NE(managerBehaviour, nullptr);
    EXPECT_EQ(frontBehaviour->GetGameObjectPtr(), m_MainData->At(480));
    EXPECT_EQ(managerBehaviour->GetGameObjectPtr(), m_MainData->At(480));
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    frontBehaviour->SetScript(0);
    m_MainData->File().ReadObject(55000, 1, false, nullptr, nullptr, *frontBehaviour);
    SetInstanceIDRemapHook(previous);
    auto* front = reinterpret_cast<AnalyticsInterface*>(frontBehaviour->GetInstance());
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(front->m_IOS_FlurryAppID), "sample-flurry-app");
    EXPECT_EQ(ScriptingStringToCpp(front->m_IOS_CountlyServer), "http://127.0.0.1:9");
    EXPECT_EQ(ScriptingStringToCpp(front->m_IOS_CountlyAppKey), "sample-countly-key");
    EXPECT_EQ(ScriptingStringToCpp(front->m_IOS_Dev_FlurryAppID), "");
    EXPECT_FALSE(front->m_Initialised);
}

// The managers carry the rate-me prompt and the notification prompt, each with the game's rules
// and a button responder; the notifications' two schedules ("Day1" in the evening window with
// "[Nothing]" among its groups, "Weekly" two days on) and three texts with the placeholders.
TEST_F(DataBuilderSampleScriptTest, TheManagersCarryTheRateMeAndNotificationPrompts)
{
    auto read = [&](SInt64 pathID) -> Managed::ObjectHeader* {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        if (behaviour == nullptr)
            return nullptr;
        EXPECT_EQ(behaviour->GetGameObjectPtr(), m_MainData->At(480)) << pathID;
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_MainData->References());
        behaviour->SetScript(0);
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        SetInstanceIDRemapHook(previous);
        return reinterpret_cast<Managed::ObjectHeader*>(behaviour->GetInstance());
    };
    auto* rateRules = reinterpret_cast<cRateMeRules_Brisko*>(read(65000));
    auto* rateMe = reinterpret_cast<cRateMeManager*>(read(65001));
    auto* notifyRules = reinterpret_cast<cLocalNotificationManagerRules_Brisko*>(read(65003));
    auto* notify = reinterpret_cast<cLocalNotificationManager*>(read(65004));
    ASSERT_NE(rateRules, nullptr);
    ASSERT_NE(rateMe, nullptr);
    ASSERT_NE(notifyRules, nullptr);
    ASSERT_NE(notify, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(rateRules), Managed::ClassOf<cRateMeRules_Brisko>());
    ASSERT_EQ(Managed::ObjectGetClass(notifyRules), Managed::ClassOf<cLocalNotificationManagerRules_Brisko>());
    ASSERT_EQ(Managed::ObjectGetClass(read(65002)), Managed::ClassOf<cRateMeButtonResponder>());
    ASSERT_EQ(Managed::ObjectGetClass(read(65005)), Managed::ClassOf<cLocalNotificationButtonResponder>());
    for (auto [between, first, force, percent] :
         {std::tuple{rateRules->m_TimeBetwenRequests, rateRules->m_NumRunsBeforeFirstRequestAttempt,
                     rateRules->m_ForcePromptAfterRunNo, rateRules->m_ShowIfScoreIsBetterThanAverageByPercentage},
          std::tuple{notifyRules->m_TimeBetwenRequests, notifyRules->m_NumRunsBeforeFirstRequestAttempt,
                     notifyRules->m_ForcePromptAfterRunNo, notifyRules->m_ShowIfScoreIsBetterThanAverageByPercentage}})
    {
        EXPECT_EQ(between, 86400);
        EXPECT_EQ(first, 3);
        EXPECT_EQ(force, 6);
        EXPECT_EQ(percent, 40.0f);
    }
    EXPECT_EQ(ScriptingStringToCpp(rateMe->m_iOS_RateMe_Url), "store-apps://app/id");
    ASSERT_NE(rateMe->m_RequestRateMeAction, nullptr);
    ASSERT_NE(notify->m_RequestPermissionAction, nullptr);
    EXPECT_TRUE(notify->m_CancelAllScheduledNotificationsOnGameStart);
    EXPECT_TRUE(notify->m_RequestPermissionsBeforeShowing);

    ASSERT_NE(notify->m_LocalNotificationSchedule, nullptr);
    ASSERT_EQ(notify->m_LocalNotificationSchedule->m_Size, 2);
    auto schedule = [&](int i) {
        return *static_cast<cLocalNotificationSchedule**>(Managed::ListElementAddress(notify->m_LocalNotificationSchedule, i));
    };
    auto text = [](Managed::List<Managed::StringObject*>* list, int i) {
        return ScriptingStringToCpp(*static_cast<Managed::StringObject**>(Managed::ListElementAddress(list, i)));
    };
    cLocalNotificationSchedule* day1 = schedule(0);
    EXPECT_EQ(ScriptingStringToCpp(day1->m_ScheduleName), "Day1");
    EXPECT_EQ(day1->TimeToSeconds(), 86400);
    ASSERT_EQ(day1->m_ChooseFromGroups->m_Size, 2);
    EXPECT_EQ(text(day1->m_ChooseFromGroups, 0), "Comeback");
    EXPECT_EQ(text(day1->m_ChooseFromGroups, 1), "[Nothing]");
    ASSERT_EQ(day1->m_Rules->m_Size, 2);
    auto rule = [&](int i) { return *static_cast<cScheduleRules**>(Managed::ListElementAddress(day1->m_Rules, i)); };
    EXPECT_EQ(rule(0)->m_Rule, DONT_SHOW_BEFORE);
    EXPECT_EQ(rule(0)->m_Time, eScheduleTimes::_1800);
    EXPECT_EQ(rule(1)->m_Rule, DONT_SHOW_AFTER);
    EXPECT_EQ(rule(1)->m_Time, eScheduleTimes::_2100);
    cLocalNotificationSchedule* weekly = schedule(1);
    EXPECT_EQ(ScriptingStringToCpp(weekly->m_ScheduleName), "Weekly");
    EXPECT_EQ(weekly->TimeToSeconds(), 2 * 86400);
    ASSERT_EQ(weekly->m_ChooseFromGroups->m_Size, 1);
    EXPECT_EQ(text(weekly->m_ChooseFromGroups, 0), "Tournament");

    ASSERT_NE(notify->m_LocalNotifications, nullptr);
    ASSERT_EQ(notify->m_LocalNotifications->m_Size, 3);
    std::string placeholders;
    for (int i = 0; i < 3; ++i)
    {
        cLocalNotification* note = *static_cast<cLocalNotification**>(Managed::ListElementAddress(notify->m_LocalNotifications, i));
        ASSERT_EQ(note->m_TextOptions->m_Size, 1);
        ASSERT_EQ(note->m_Rules->m_Size, 1);
        EXPECT_EQ(ScriptingStringToCpp(note->m_RulesLeaderboardName), "Main");
        cLocalNotificationContents* contents =
            *static_cast<cLocalNotificationContents**>(Managed::ListElementAddress(note->m_TextOptions, 0));
        placeholders += ScriptingStringToCpp(contents->m_NotificationTitle) + ScriptingStringToCpp(contents->m_NotificationBody);
    }
    for (const char* placeholder : {"[Player]", "[Friend]", "[TimeLeft]"})
        EXPECT_NE(placeholders.find(placeholder), std::string::npos) << placeholder;
}

// The managers carry the suggested purchases (every second run; the gadgets after a run of 500 or
// more, a character three runs after the last one bought, the areas always), each kind's event
// opening its popup (the gadgets' first picking the upgrade popup's cell), and the six popups sit
// on the popup canvas.
TEST_F(DataBuilderSampleScriptTest, TheManagersCarryTheSuggestedPurchasesAndTheirPopups)
{
    auto read = [&](SInt64 pathID) -> Managed::ObjectHeader* {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        if (behaviour == nullptr)
            return nullptr;
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_MainData->References());
        behaviour->SetScript(0);
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        SetInstanceIDRemapHook(previous);
        return reinterpret_cast<Managed::ObjectHeader*>(behaviour->GetInstance());
    };
    auto* manager = reinterpret_cast<cSuggestedPurchaseManager*>(read(82998));
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(manager), Managed::ClassOf<cSuggestedPurchaseManager>());
    EXPECT_EQ(dynamic_cast<MonoBehaviour*>(m_MainData->At(82998))->GetGameObjectPtr(), m_MainData->At(480));
    EXPECT_EQ(Managed::ObjectGetClass(read(82999)), Managed::ClassOf<cSetupSuggestedPopup>());
    EXPECT_EQ(manager->m_RunFrequency, 2);
    EXPECT_FALSE(manager->m_ShowOnFirstRun);
    EXPECT_TRUE(manager->m_PickRandomAsLastResort);
    ASSERT_EQ(manager->m_PurchaseOptions->m_Size, 3);
    using K = eSuggestedPurchaseType;
    const struct
    {
        const char* name;
        int32_t priority;
        std::vector<std::tuple<eRuleType, eRuleComparison, int32_t>> rules;
        std::vector<K> kinds;
    } options[] = {
        {"gadgets", 2, {{eRuleType::DISTANCE_RUN, eRuleComparison::GREATER_THAN_OR_EQUAL_TO, 500}},
         {K::MAGNET, K::CLOAK, K::SLOWMO, K::JETPACK, K::MULTIPLIER_GADGET}},
        {"characters", 1, {{eRuleType::RUNS_SINCE_BOUGHT_CHARACTER, eRuleComparison::GREATER_THAN_OR_EQUAL_TO, 3}}, {K::BUY_CHARACTER}},
        {"areas", 1, {}, {K::AREAS}},
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(options[i].name);
        auto* option = *static_cast<cSuggestedPurchaseOptions**>(Managed::ListElementAddress(manager->m_PurchaseOptions, i));
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(ScriptingStringToCpp(option->m_OptionName), options[i].name);
        EXPECT_EQ(option->m_Priority, options[i].priority);
        EXPECT_EQ(option->m_AllowSameSuggestionAfterNoRuns, 5);
        ASSERT_EQ(option->m_Rules->m_Size, static_cast<int>(options[i].rules.size()));
        for (int r = 0; r < option->m_Rules->m_Size; ++r)
        {
            auto* rule = *static_cast<cSuggestedPurchaseRules**>(Managed::ListElementAddress(option->m_Rules, r));
            EXPECT_EQ(std::tuple(rule->m_RuleType, rule->m_Comparison, rule->m_Value), options[i].rules[r]);
        }
        std::vector<K> kinds;
        for (int k = 0; k < option->m_Suggestions->m_Size; ++k)
            kinds.push_back(*static_cast<K*>(Managed::ListElementAddress(option->m_Suggestions, k)));
        EXPECT_EQ(kinds, options[i].kinds);
    }

    using Event = OrvexEngine::Events::OrvexEvent* cSuggestedPurchaseManager::*;
    const struct
    {
        Event event;
        const char* popup;
        const char* good;
    } events[] = {
        {&cSuggestedPurchaseManager::m_Action_Placeholder, "popup_Suggested_Purchase_Placeholder", nullptr},
        {&cSuggestedPurchaseManager::m_Action_SuggestArea, "popup_Suggested_Purchase_Area", nullptr},
        {&cSuggestedPurchaseManager::m_Action_SuggestMagnet, "popup_Suggested_Purchase_Upgrade", "Upgrade_Magnet"},
        {&cSuggestedPurchaseManager::m_Action_SuggestJetpack, "popup_Suggested_Purchase_Upgrade", "Upgrade_Jetpack"},
        {&cSuggestedPurchaseManager::m_Action_SuggestCloak, "popup_Suggested_Purchase_Upgrade", "Upgrade_Cloak"},
        {&cSuggestedPurchaseManager::m_Action_SuggestSlowmo, "popup_Suggested_Purchase_Upgrade", "Upgrade_Slowmo"},
        {&cSuggestedPurchaseManager::m_Action_SuggestDoubleAgent, "popup_Suggested_Purchase_DoubleAgent", nullptr},
        {&cSuggestedPurchaseManager::m_Action_SuggestCharacter, "popup_Suggested_Purchase_Character", nullptr},
        {&cSuggestedPurchaseManager::m_Action_SuggestMissionObjective, "popup_Suggested_Purchase_Mission", nullptr},
        {&cSuggestedPurchaseManager::m_Action_SuggestMultiplierGadget, "popup_Suggested_Purchase_Upgrade",
         "Upgrade_Multiplier_Gadget"},
    };
    for (const auto& e : events)
    {
        SCOPED_TRACE(e.popup);
        auto* calls = (manager->*e.event)->m_PersistentCalls->m_Calls;
        ASSERT_EQ(calls->m_Size, e.good != nullptr ? 2 : 1);
        auto call = [&](int i) { return *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, i)); };
        if (e.good != nullptr)
        {
            EXPECT_EQ(ScriptingStringToCpp(call(0)->m_MethodName), "SetupSuggestedPopup");
            EXPECT_EQ(ScriptingStringToCpp(call(0)->m_Arguments->m_StringArgument), e.good);
        }
        OrvexEngine::Events::PersistentCall* open = call(calls->m_Size - 1);
        EXPECT_EQ(ScriptingStringToCpp(open->m_MethodName), "OpenPopup");
        EXPECT_EQ(open->m_Mode, OrvexEngine::Events::PersistentListenerMode::String);
        EXPECT_EQ(ScriptingStringToCpp(open->m_Arguments->m_StringArgument), e.popup);
    }

    const struct
    {
        SInt64 object, popup;
        const char* name;
        Managed::ClassRecord* klass;
    } popups[] = {
        {82000, 82005, "popup_Suggested_Purchase_Area", Managed::ClassOf<cPopupSuggestedPurchase_Area>()},
        {82128, 82133, "popup_Suggested_Purchase_Character", Managed::ClassOf<cPopupSuggestedPurchase_Character>()},
        {82181, 82186, "popup_Suggested_Purchase_DoubleAgent", Managed::ClassOf<cPopupSuggestedPurchase_DoubleAgent>()},
        {82204, 82209, "popup_Suggested_Purchase_Mission", Managed::ClassOf<cPopupSuggestedPurchase_Mission>()},
        {82261, 82266, "popup_Suggested_Purchase_Upgrade", Managed::ClassOf<cPopupSuggestedPurchase_Upgrade>()},
        {82434, 82439, "popup_Suggested_Purchase_Placeholder", Managed::ClassOf<cPopupSuggestedPurchase_Placeholder>()},
    };
    for (const auto& p : popups)
    {
        auto* object = dynamic_cast<GameObject*>(m_MainData->At(p.object));
        ASSERT_NE(object, nullptr) << p.name;
        EXPECT_EQ(std::string(object->GetName()), p.name);
        EXPECT_FALSE(object->IsActive()) << p.name;
        EXPECT_EQ(Managed::ObjectGetClass(read(p.popup)), p.klass) << p.name;
    }
    auto* area = reinterpret_cast<cPopupSuggestedPurchase_Area*>(read(82005));
    EXPECT_EQ(ScriptingStringToCpp(area->m_StringToReplace), "[AREA]");
    ASSERT_NE(area->m_StartingAreaOptions, nullptr);
    EXPECT_EQ(area->m_StartingAreaOptions->m_Length, 3);
    auto* upgrade = reinterpret_cast<cPopupSuggestedPurchase_Upgrade*>(read(82266));
    ASSERT_NE(upgrade->m_StoreUpgradeItems, nullptr);
    EXPECT_EQ(upgrade->m_StoreUpgradeItems->m_Length, 5);
    const std::pair<SInt64, const char*> cells[] = {{82296, "Upgrade_Magnet"}, {82326, "Upgrade_Cloak"}, {82356, "Upgrade_Slowmo"},
                                                    {82386, "Upgrade_Jetpack"}, {82416, "Upgrade_Multiplier_Gadget"}};
    for (const auto& [id, name] : cells)
        EXPECT_EQ(std::string(dynamic_cast<GameObject*>(m_MainData->At(id))->GetName()), name);
}

// The managers carry the app plugin's front, on their child "QuilApp" (the object the plugin's
// messages address), with the build's version file (P4 100, version 1.2.3, TestFlight 4) and the
// store identifier "000000000".
TEST_F(DataBuilderSampleScriptTest, TheManagersCarryTheAppFrontWithItsVersionFile)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(6400));
    ASSERT_NE(behaviour, nullptr);
    behaviour->SetScript(0);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    m_MainData->File().ReadObject(6400, 1, false, nullptr, nullptr, *behaviour);
    SetInstanceIDRemapHook(previous);
    auto* app = reinterpret_cast<QuilApp*>(behaviour->GetInstance());
    ASSERT_NE(app, nullptr);
    auto* object = dynamic_cast<GameObject*>(m_MainData->At(6402));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(object->GetName()), "QuilApp");
    auto* transform = dynamic_cast<Transform*>(m_MainData->At(6403));
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(transform->GetParent(), nullptr);
    EXPECT_EQ(std::string(transform->GetParent()->GetGameObjectPtr()->GetName()), "Managers");
    EXPECT_EQ(ScriptingStringToCpp(app->m_iOS_AppID), "000000000");
    EXPECT_EQ(ScriptingStringToCpp(app->m_GameName), "Brisko");
    ASSERT_NE(app->m_VersionXML, nullptr);
    auto* text = dynamic_cast<TextAsset*>(PPtrDereference(reinterpret_cast<Managed::WrapperObject*>(app->m_VersionXML)->m_InstanceID));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), std::string("Version"));
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    document->LoadXml(Managed::StringNew(text->GetScript().c_str()));
    auto field = [document](const char* name) {
        Managed::XmlNode* node = document->SelectSingleNode(Managed::StringNew((std::string("Version/") + name).c_str()));
        return node != nullptr ? Managed::StringToUTF8(node->get_InnerText()) : std::string("missing");
    };
    EXPECT_EQ(field("P4"), "100");
    EXPECT_EQ(field("StringVersionMajor") + "." + field("StringVersionMinor") + "." + field("StringVersionBuild"), "1.2.3");
    EXPECT_EQ(field("TestFlightVersion"), "4");
}

// The missions overlay group holds the page "Mission_Objectives" with its screen: three items
// that know the screen, the share and multiplier texts, a progress bar running to 100 and the two
// list objects; the managers object carries the end-of-run checks.
TEST_F(DataBuilderSampleScriptTest, TheMissionsGroupHoldsTheMissionScreenAndItsItems)
{
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    // The items and the bar before the screen, the screen before a second read of the items.
    std::vector<MonoBehaviour*> read;
    for (SInt64 pathID : {5402, 5495, 5486, 5490, 5420, 5441, 5462, 5409, 5420, 5500})
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        ASSERT_NE(behaviour, nullptr) << pathID;
        if (std::find(read.begin(), read.end(), behaviour) == read.end())
            behaviour->SetScript(0);
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        read.push_back(behaviour);
    }
    SetInstanceIDRemapHook(previous);
    auto* group = reinterpret_cast<cUIPageGroup*>(read[0]->GetInstance());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_GroupType, GROUP_TYPE_OVERLAY);
    EXPECT_EQ(read[0]->GetGameObjectPtr()->GetName(), std::string("Missions"));
    ASSERT_NE(group->m_PageList, nullptr);
    ASSERT_EQ(group->m_PageList->m_Length, 1);
    auto* slider = reinterpret_cast<OrvexEngine::UI::Slider*>(read[1]->GetInstance());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->get_maxValue(), 100.0f);
    EXPECT_EQ(slider->get_value(), 0.0f);
    auto* screen = reinterpret_cast<cMissionScreen*>(read[7]->GetInstance());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(read[7]->GetGameObjectPtr()->GetName(), std::string("Mission_Objectives"));
    ASSERT_NE(screen->m_MissionItems, nullptr);
    ASSERT_EQ(screen->m_MissionItems->m_Length, 3);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(reinterpret_cast<MonoBehaviour*>((*screen->m_MissionItems)[slot]->m_CachedPtr), read[4 + slot]) << slot;
    EXPECT_EQ(screen->m_ProgressSliderBar.Get(), slider);
    EXPECT_EQ(screen->m_PercentageComplete.Get(), reinterpret_cast<TMPro::TextMeshProUGUI*>(read[2]->GetInstance()));
    EXPECT_EQ(screen->m_NextMultiplierText.Get(), reinterpret_cast<TMPro::TextMeshProUGUI*>(read[3]->GetInstance()));
    EXPECT_NE(screen->m_ItemsObj.Get(), nullptr);
    EXPECT_NE(screen->m_NoMoreMissionsObj.Get(), nullptr);
    auto* item = reinterpret_cast<cMissionItem*>(read[8]->GetInstance());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_MissionScreen, screen);
    EXPECT_NE(item->Incomplete.Get(), nullptr);
    EXPECT_NE(item->Complete.Get(), nullptr);
    EXPECT_NE(reinterpret_cast<cMissionEndGameChecks*>(read[9]->GetInstance()), nullptr);
}

// The tutorial's prompt pages: the overlay group "Tutorial" among the UI manager's groups, its
// eleven pages by the names the tutorial shows, each with a text (the welcome page's is set by the
// tutorial), and no clips, so a prompt shows and hides at once.
TEST_F(DataBuilderSampleScriptTest, TheTutorialGroupHoldsTheElevenPromptPages)
{
    const char* const pages[] = {"Tutorial_Welcome",          "Tutorial_Swipe_up_ lasers",   "Tutorial_Swipe_down_crates",
                                 "Tutorial_Swipe_down_door",  "Tutorial_Swipe_Left_Turn",    "Tutorial_Swipe_right_turn",
                                 "Tutorial_Swipe_Right_Environment", "Tutorial_SloMo",       "Tutorial_Drone",
                                 "Tutorial_Tap_to_shoot",     "Tutorial_Outro"};
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    // The pages before the group and the group before the manager, so their references resolve.
    std::vector<MonoBehaviour*> read;
    std::vector<SInt64> ids;
    for (int i = 0; i < 11; ++i)
    {
        ids.push_back(14503 + 10 * i + 4); // the page
        ids.push_back(14503 + 10 * i + 8); // its text
    }
    ids.push_back(14502);
    ids.push_back(5005);
    for (SInt64 pathID : ids)
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        ASSERT_NE(behaviour, nullptr) << pathID;
        behaviour->SetScript(0);
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        read.push_back(behaviour);
    }
    SetInstanceIDRemapHook(previous);
    MonoBehaviour* groupRead = read[22];
    MonoBehaviour* managerRead = read[23];
    auto* group = reinterpret_cast<cUIPageGroup*>(groupRead->GetInstance());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(groupRead->GetGameObjectPtr()->GetName(), std::string("Tutorial"));
    EXPECT_FALSE(groupRead->GetGameObjectPtr()->IsActive()) << "the UI manager switches its groups on";
    EXPECT_EQ(group->m_GroupType, GROUP_TYPE_OVERLAY);
    EXPECT_EQ(Managed::StringToUTF8(group->m_AnimateInName), "");
    ASSERT_NE(group->m_PageList, nullptr);
    ASSERT_EQ(group->m_PageList->m_Length, 11);
    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(pages[i]);
        MonoBehaviour* page = read[2 * i];
        ASSERT_NE((*group->m_PageList)[i], nullptr);
        EXPECT_EQ(reinterpret_cast<MonoBehaviour*>((*group->m_PageList)[i]->m_CachedPtr), page);
        EXPECT_EQ(page->GetGameObjectPtr()->GetName(), std::string(pages[i]));
        auto* text = reinterpret_cast<TMPro::TextMeshProUGUI*>(read[2 * i + 1]->GetInstance());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(read[2 * i + 1]->GetGameObjectPtr()->GetTransform().GetParent(), &page->GetGameObjectPtr()->GetTransform());
        EXPECT_EQ(i == 0, Managed::StringToUTF8(text->get_text()).empty());
    }
    auto* ui = reinterpret_cast<cUIManager*>(managerRead->GetInstance());
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->m_UIPageGroups, nullptr);
    bool listed = false;
    for (int i = 0; i < ui->m_UIPageGroups->m_Length; ++i)
        if ((*ui->m_UIPageGroups)[i] != nullptr) // the groups not read here stay unresolved
            listed |= reinterpret_cast<MonoBehaviour*>((*ui->m_UIPageGroups)[i]->m_CachedPtr) == groupRead;
    EXPECT_TRUE(listed);
}

// The boot button, read back with its script: the default colour tint over its own image, and a
// click event whose one persistent call is the camera probe's Say with "Button clicked".
TEST_F(DataBuilderSampleScriptTest, TheBootButtonCallsTheProbesSayWithItsText)
{
    // The image first: the button's target graphic is its script instance.
    auto* image = dynamic_cast<MonoBehaviour*>(m_ProbeScene->At(4913));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(m_ProbeScene->At(4914));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(behaviour, nullptr);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_ProbeScene->References());
    for (auto [pathID, read] : {std::pair<SInt64, MonoBehaviour*>{4913, image}, {4914, behaviour}})
    {
        read->SetScript(0);
        m_ProbeScene->File().ReadObject(pathID, 1, false, nullptr, nullptr, *read);
    }
    SetInstanceIDRemapHook(previous);
    auto* button = reinterpret_cast<OrvexEngine::UI::Button*>(behaviour->GetInstance());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Managed::ObjectGetClass(button), Managed::ClassOf<OrvexEngine::UI::Button>());
    EXPECT_EQ(button->m_Transition, OrvexEngine::UI::Selectable::Transition::ColorTint);
    EXPECT_TRUE(button->m_Colors == OrvexEngine::UI::ColorBlock::get_defaultColorBlock());
    EXPECT_TRUE(button->m_Interactable);
    ASSERT_NE(button->m_AnimationTriggers, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(button->m_AnimationTriggers->m_PressedTrigger), "Pressed");
    ASSERT_NE(button->m_TargetGraphic.Get(), nullptr);
    EXPECT_EQ(static_cast<Managed::WrapperObject*>(button->m_TargetGraphic.Get())->m_CachedPtr, image);
    ASSERT_NE(button->m_OnClick, nullptr);
    auto* calls = button->m_OnClick->m_PersistentCalls->m_Calls;
    ASSERT_EQ(calls->m_Size, 1);
    auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, 0));
    EXPECT_EQ(ScriptingStringToCpp(call->m_MethodName), "Say");
    EXPECT_EQ(call->m_Mode, OrvexEngine::Events::PersistentListenerMode::String);
    EXPECT_EQ(ScriptingStringToCpp(call->m_Arguments->m_StringArgument), "Button clicked");
    EXPECT_EQ(static_cast<Managed::ObjectHeader*>(call->m_Target), reinterpret_cast<Managed::ObjectHeader*>(m_Script));
}

// The daily challenge, the weekly tournament and daily play in the sample: the managers' prize
// table, the results popup's texts, daily play's ten days and the hub's five challenge days.
TEST_F(DataBuilderSampleScriptTest, TheManagersPopupsAndHubCarryTheDailyAndWeeklyParts)
{
    auto read = [&](SInt64 pathID) -> Managed::ObjectHeader* {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        if (behaviour == nullptr)
            return nullptr;
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_MainData->References());
        behaviour->SetScript(0);
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        SetInstanceIDRemapHook(previous);
        return reinterpret_cast<Managed::ObjectHeader*>(behaviour->GetInstance());
    };
    auto* weekly = reinterpret_cast<cWeeklyTournamentManager*>(read(13701));
    ASSERT_NE(weekly, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(weekly), Managed::ClassOf<cWeeklyTournamentManager>());
    ASSERT_NE(weekly->m_WeeklyTournamentRewards, nullptr);
    ASSERT_EQ(weekly->m_WeeklyTournamentRewards->m_Length, 2);
    const struct
    {
        int minPlayers, position, amount, priority;
    } prizes[] = {{3, 1, 500, 1}, {3, 3, 100, 0}};
    for (int i = 0; i < 2; ++i)
    {
        cWeeklyTournamentRewards* prize = (*weekly->m_WeeklyTournamentRewards)[i];
        ASSERT_NE(prize, nullptr) << i;
        EXPECT_EQ(prize->m_MinPlayersNeeded, prizes[i].minPlayers) << i;
        EXPECT_EQ(prize->m_MyPositionNeeded, prizes[i].position) << i;
        EXPECT_EQ(ScriptingStringToCpp(prize->m_KestroItemToGive), "currency_gems") << i;
        EXPECT_EQ(prize->m_NumItemsToGive, prizes[i].amount) << i;
        EXPECT_EQ(prize->m_RewardPriority, prizes[i].priority) << i;
    }
    auto* show = reinterpret_cast<cShowWeeklyTournaments*>(read(13702));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(show->m_PopupToShow), "popup_weekly_leaderboard");
    auto* challenge = reinterpret_cast<cDailyChallengeManager*>(read(13700));
    ASSERT_NE(challenge, nullptr);
    ASSERT_EQ(challenge->m_AvailableWords->m_Length, 25);
    EXPECT_EQ(ScriptingStringToCpp((*challenge->m_AvailableWords)[24]), "SCOUT");
    EXPECT_EQ(Managed::ObjectGetClass(read(13703)), Managed::ClassOf<cDailyPlayManager>());

    auto* results = reinterpret_cast<cPopupWeeklyLeaderboard*>(read(13715));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(results->m_RewardTextNotEnoughFriends), "Play against more friends to win prizes.");
    EXPECT_EQ(std::string(dynamic_cast<GameObject*>(m_MainData->At(13710))->GetName()), "popup_weekly_leaderboard");
    auto* dailyPlay = reinterpret_cast<cPopupDailyPlay*>(read(13735));
    ASSERT_NE(dailyPlay, nullptr);
    EXPECT_EQ(std::string(dynamic_cast<GameObject*>(m_MainData->At(13730))->GetName()), "popup_daily_play");
    ASSERT_NE(dailyPlay->m_Days, nullptr);
    EXPECT_EQ(dailyPlay->m_Days->m_Length, 10);
    auto* day10 = reinterpret_cast<cDailyPlayItem*>(read(13769));
    ASSERT_NE(day10, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(day10->m_KestroItemID), "DailyPlay_10");

    auto* screen = reinterpret_cast<cDailyChallengeScreen*>(read(13802));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->m_Days, nullptr);
    EXPECT_EQ(screen->m_Days->m_Length, 5);
    auto* day5 = reinterpret_cast<cDailyChallengeItem*>(read(13824));
    ASSERT_NE(day5, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(day5->m_KestroItemID), "DailyChallenge_Day05");
    // The two top sections the screen swaps: the open word's with the time left and the reward,
    // the completed day's with its "Come back in ..." (inactive until the day's reward is given).
    ASSERT_TRUE(screen->m_TopSectionActive);
    ASSERT_TRUE(screen->m_TopSectionComplete);
    EXPECT_EQ(ScriptingStringToCpp(screen->m_TopSectionActive->get_name()), "TopSectionActive");
    EXPECT_EQ(ScriptingStringToCpp(screen->m_TopSectionComplete->get_name()), "TopSectionComplete");
    const auto parentOf = [&](SInt64 rect) {
        auto* transform = dynamic_cast<Transform*>(m_MainData->At(rect));
        return transform != nullptr ? static_cast<Object*>(transform->GetParent()) : nullptr;
    };
    EXPECT_EQ(parentOf(13901), m_MainData->At(13913)) << "the time left";
    EXPECT_EQ(parentOf(13905), m_MainData->At(13913)) << "the reward";
    EXPECT_EQ(parentOf(13909), m_MainData->At(13915)) << "the completed day's text";
    ASSERT_NE(dynamic_cast<GameObject*>(m_MainData->At(13914)), nullptr);
    EXPECT_FALSE(dynamic_cast<GameObject*>(m_MainData->At(13914))->IsActive());
    // A locked letter and a collected one look different.
    auto* locked = reinterpret_cast<TMPro::TextMeshProUGUI*>(read(13845));
    auto* unlocked = reinterpret_cast<TMPro::TextMeshProUGUI*>(read(13849));
    ASSERT_NE(locked, nullptr);
    ASSERT_NE(unlocked, nullptr);
    EXPECT_NE(locked->get_color(), unlocked->get_color());
    auto* countdown = reinterpret_cast<cWeeklyTournamentCountdown*>(read(13924));
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(countdown->m_TimeFormat), "{0:D2}:{1:D2}:{2:D2}:{3:D2}");
}

// The three store and unlock popups: inactive children of the popup canvas, each read back with
// its script and the fields the popup manager and the popups rely on.
TEST_F(DataBuilderSampleScriptTest, ThePopupCanvasHoldsTheWaitSyncAndUnlockPopups)
{
    const struct
    {
        SInt64 object, rect, behaviour;
        const char* name;
        Managed::ClassRecord* klass;
    } popups[] = {{5609, 5610, 5614, "popup_wait", Managed::ClassOf<cPopupWait>()},
                  {5623, 5624, 5628, "popup_sync", Managed::ClassOf<cPopupSync>()},
                  {5641, 5642, 5646, "popup_unlocked_message", Managed::ClassOf<cPopupUnlockedMessage>()}};
    auto* canvas = dynamic_cast<Transform*>(m_MainData->At(5101));
    ASSERT_NE(canvas, nullptr);
    for (const auto& popup : popups)
    {
        SCOPED_TRACE(popup.name);
        auto* object = dynamic_cast<GameObject*>(m_MainData->At(popup.object));
        auto* rect = dynamic_cast<Transform*>(m_MainData->At(popup.rect));
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(popup.behaviour));
        ASSERT_NE(object, nullptr);
        ASSERT_NE(rect, nullptr);
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(std::string(object->GetName()), popup.name) << "the manager registers it by this name";
        EXPECT_FALSE(object->IsActive());
        EXPECT_EQ(rect->GetParent(), canvas);
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_MainData->References());
        behaviour->SetScript(0);
        m_MainData->File().ReadObject(popup.behaviour, 1, false, nullptr, nullptr, *behaviour);
        SetInstanceIDRemapHook(previous);
        auto* base = reinterpret_cast<cPopupBase*>(behaviour->GetInstance());
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(Managed::ObjectGetClass(base), popup.klass);
        EXPECT_EQ(ScriptingStringToCpp(base->m_OpenAnimationName), "PopupIn");
        EXPECT_EQ(ScriptingStringToCpp(base->m_CloseAnimationName), "PopupOut");
        EXPECT_FALSE(base->m_ShowOverOtherPopups);
        if (popup.klass == Managed::ClassOf<cPopupWait>())
            EXPECT_FLOAT_EQ(reinterpret_cast<cPopupWait*>(base)->m_Timeout, 60.0f);
        if (popup.klass == Managed::ClassOf<cPopupSync>())
        {
            EXPECT_FLOAT_EQ(reinterpret_cast<cPopupSync*>(base)->m_Timeout, 60.0f);
            EXPECT_FLOAT_EQ(reinterpret_cast<cPopupSync*>(base)->m_RecheckTime, 7.0f);
        }
        if (popup.klass == Managed::ClassOf<cPopupUnlockedMessage>())
        {
            auto* unlock = reinterpret_cast<cPopupUnlockedMessage*>(base);
            EXPECT_TRUE(base->m_AllowMultipleQueueItems) << "unlocks in a row queue one popup each";
            EXPECT_EQ(ScriptingStringToCpp(unlock->m_UnlockedMessageDisplayText), "You unlocked");
            EXPECT_EQ(ScriptingStringToCpp(unlock->m_NewHighscoreMessageText), "You got a");
        }
        else
        {
            EXPECT_FALSE(base->m_AllowMultipleQueueItems);
        }
    }
}

// The two not-enough-currency popups under the popup canvas: each a cPopupNotEnoughGems known to
// the manager by its name, its four texts wired to its own text components, its store button a
// cButton opening its currency's top-up page and its cancel button (also the back key's button)
// calling CancelPopUp.
TEST_F(DataBuilderSampleScriptTest, ThePopupCanvasHoldsTheNotEnoughCurrencyPopups)
{
    const struct
    {
        SInt64 first;
        const char* name;
        eButton storeAction;
        const char* title;
        const char* storeText;
    } popups[] = {{64100, "popup_not_enough_gems", eButton::SHOW_IAP_GEMS, "Not enough gems", "Get Gems"},
                  {64150, "popup_not_enough_microfilms", eButton::SHOW_IAP_MICROFILMS, "Not enough microfilms",
                   "Get Microfilms"}};
    auto* canvas = dynamic_cast<Transform*>(m_MainData->At(5101));
    ASSERT_NE(canvas, nullptr);
    for (const auto& popup : popups)
    {
        SCOPED_TRACE(popup.name);
        const SInt64 p = popup.first;
        // The texts, images and buttons before the scripts that name them; the popup names its
        // cancel button and both buttons name the popup, so each is read again after the other.
        std::map<SInt64, MonoBehaviour*> read;
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_MainData->References());
        for (SInt64 offset : {9, 13, 23, 32, 17, 27, 19, 18, 5, 28, 5, 18})
        {
            auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(p + offset));
            ASSERT_NE(behaviour, nullptr) << offset;
            if (read.count(offset) == 0)
                behaviour->SetScript(0);
            m_MainData->File().ReadObject(p + offset, 1, false, nullptr, nullptr, *behaviour);
            read[offset] = behaviour;
        }
        SetInstanceIDRemapHook(previous);
        auto* object = dynamic_cast<GameObject*>(m_MainData->At(p));
        auto* rect = dynamic_cast<Transform*>(m_MainData->At(p + 1));
        ASSERT_NE(object, nullptr);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(std::string(object->GetName()), popup.name) << "the manager registers it by this name";
        EXPECT_FALSE(object->IsActive());
        EXPECT_EQ(rect->GetParent(), canvas);
        auto* gems = reinterpret_cast<cPopupNotEnoughGems*>(read[5]->GetInstance());
        ASSERT_NE(gems, nullptr);
        ASSERT_EQ(Managed::ObjectGetClass(gems), Managed::ClassOf<cPopupNotEnoughGems>());
        EXPECT_EQ(ScriptingStringToCpp(gems->m_OpenAnimationName), "PopupIn");
        EXPECT_EQ(ScriptingStringToCpp(gems->m_CloseAnimationName), "PopupOut");
        EXPECT_FALSE(gems->m_AllowMultipleQueueItems);
        EXPECT_EQ(ScriptingStringToCpp(gems->m_Title), popup.title);
        EXPECT_FALSE(ScriptingStringToCpp(gems->m_Body).empty());
        EXPECT_EQ(ScriptingStringToCpp(gems->m_StoreButtonText), popup.storeText);
        EXPECT_EQ(ScriptingStringToCpp(gems->m_CancelButtonText), "Cancel");
        auto text = [&](SInt64 offset) { return reinterpret_cast<TMPro::TextMeshProUGUI*>(read[offset]->GetInstance()); };
        EXPECT_EQ(gems->m_TitleComponent.Get(), text(9));
        EXPECT_EQ(gems->m_BodyComponent.Get(), text(13));
        EXPECT_EQ(gems->m_StoreButtonTextComponent.Get(), text(23));
        EXPECT_EQ(gems->m_CancelButtonTextComponent.Get(), text(32));
        EXPECT_EQ(gems->m_CloseButton.Get(), reinterpret_cast<OrvexEngine::UI::Button*>(read[28]->GetInstance()));

        auto* store = reinterpret_cast<cButton*>(read[19]->GetInstance());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->m_ButtonType, popup.storeAction);
        EXPECT_TRUE(gems->m_ShowOverOtherPopups) << "a refusal shows at once, over the offer";
        // The buttons' click calls: the store's its cButton, then the popup's close (the currency
        // page opens over the hub); the cancel's the popup.
        const struct
        {
            SInt64 button;
            int call;
            const char* method;
            Managed::ObjectHeader* target;
        } clicks[] = {{18, 0, "ButtonPressed", reinterpret_cast<Managed::ObjectHeader*>(store)},
                      {18, 1, "ClosePopup", reinterpret_cast<Managed::ObjectHeader*>(gems)},
                      {28, 0, "CancelPopUp", reinterpret_cast<Managed::ObjectHeader*>(gems)}};
        for (const auto& click : clicks)
        {
            auto* button = reinterpret_cast<OrvexEngine::UI::Button*>(read[click.button]->GetInstance());
            ASSERT_NE(button, nullptr);
            ASSERT_NE(button->m_OnClick, nullptr);
            auto* calls = button->m_OnClick->m_PersistentCalls->m_Calls;
            ASSERT_EQ(calls->m_Size, click.button == 18 ? 2 : 1);
            auto* call =
                *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, click.call));
            EXPECT_EQ(ScriptingStringToCpp(call->m_MethodName), click.method);
            EXPECT_EQ(static_cast<Managed::ObjectHeader*>(call->m_Target), click.target);
        }
    }
}

// The store pages' tab strip: the store group selects its tab on each opening and shows the
// strip's page, a top-bar group of its own drawn over the store pages, with each of its pages; the
// strip's tabs open "gadget", "goodies", "areas" and "character_select".
TEST_F(DataBuilderSampleScriptTest, TheStorePagesCarryATabStripForTheGadgetAndGoodiesPages)
{
    std::map<SInt64, MonoBehaviour*> read;
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    for (SInt64 pathID : {64008, 64025, 67111, 74005, 64002, 64055, 64052, 15167, 64007, 64024, 67110, 74004, 5005})
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        ASSERT_NE(behaviour, nullptr) << pathID;
        behaviour->SetScript(0);
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        read[pathID] = behaviour;
    }
    SetInstanceIDRemapHook(previous);
    auto* strip = reinterpret_cast<cUITabManager*>(read[64002]->GetInstance());
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(strip), Managed::ClassOf<cUITabManager>());
    auto* store = reinterpret_cast<cUIPageGroup*>(read[15167]->GetInstance());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_TabManager.Get(), strip);
    ASSERT_NE(store->m_AlsoShow, nullptr);
    ASSERT_EQ(store->m_AlsoShow->m_Length, 1);
    EXPECT_EQ(ScriptingStringToCpp((*store->m_AlsoShow)[0]), "store_tabs");
    // The strip's page: named as the store group asks, in a top-bar group, so showing it hides
    // nothing and it is not shown on its own.
    EXPECT_EQ(std::string(read[64055]->GetGameObjectPtr()->GetName()), "store_tabs");
    auto* tabsGroup = reinterpret_cast<cUIPageGroup*>(read[64052]->GetInstance());
    ASSERT_NE(tabsGroup, nullptr);
    EXPECT_EQ(tabsGroup->m_GroupType, GROUP_TYPE_TOP_BAR);
    // Started with the UI, so the strip has taken its tabs before the first opening selects one.
    ASSERT_NE(tabsGroup->m_InitialiseAtStartup, nullptr);
    ASSERT_EQ(tabsGroup->m_InitialiseAtStartup->m_Length, 1);
    EXPECT_EQ(ScriptingStringToCpp((*tabsGroup->m_InitialiseAtStartup)[0]), "store_tabs");
    // No clip: a switch between store pages hides and shows the strip again in the same call.
    EXPECT_EQ(read[64055]->GetGameObjectPtr()->QueryComponent<::Animation>(), nullptr);
    ASSERT_NE(tabsGroup->m_PageList, nullptr);
    ASSERT_EQ(tabsGroup->m_PageList->m_Length, 1);
    EXPECT_EQ(reinterpret_cast<MonoBehaviour*>((*tabsGroup->m_PageList)[0]->m_CachedPtr), read[64055]);
    // The UI manager starts the tabs' group (its object is off until then) with the others.
    auto* ui = reinterpret_cast<cUIManager*>(read[5005]->GetInstance());
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->m_UIPageGroups, nullptr);
    bool listed = false;
    for (int i = 0; i < ui->m_UIPageGroups->m_Length; ++i)
        if ((*ui->m_UIPageGroups)[i] != nullptr) // the groups not read here stay unresolved
            listed |= (*ui->m_UIPageGroups)[i] == tabsGroup;
    EXPECT_TRUE(listed) << "the tabs' group is not among the UI manager's groups";
    auto* stripRect = dynamic_cast<Transform*>(m_MainData->At(64001));
    auto* pageRect = dynamic_cast<Transform*>(m_MainData->At(64054));
    auto* canvas = dynamic_cast<Transform*>(m_MainData->At(5019));
    ASSERT_NE(stripRect, nullptr);
    ASSERT_NE(pageRect, nullptr);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(stripRect->GetParent(), pageRect);
    // Drawn over the store pages: the tabs' group comes after the store's under the canvas.
    int storeAt = -1, tabsAt = -1;
    for (size_t i = 0; i < canvas->GetChildrenCount(); ++i)
    {
        if (&canvas->GetChild(i) == dynamic_cast<Transform*>(m_MainData->At(15166)))
            storeAt = int(i);
        if (&canvas->GetChild(i) == pageRect->GetParent())
            tabsAt = int(i);
    }
    EXPECT_GE(storeAt, 0);
    EXPECT_GT(tabsAt, storeAt);

    ASSERT_NE(strip->m_Tabs, nullptr);
    ASSERT_EQ(strip->m_Tabs->m_Size, 4);
    const struct
    {
        SInt64 tab, button;
        const char* page;
    } tabs[] = {{64008, 64007, "gadget"}, {64025, 64024, "goodies"}, {67111, 67110, "areas"}, {74005, 74004, "character_select"}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(tabs[i].page);
        auto* tab = reinterpret_cast<cUITab*>(read[tabs[i].tab]->GetInstance());
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(*static_cast<cUITab**>(Managed::ListElementAddress(strip->m_Tabs, i)), tab);
        EXPECT_EQ(ScriptingStringToCpp(tab->m_PageToShow), tabs[i].page);
        EXPECT_NE(tab->m_SelectedState.Get(), nullptr);
        auto* button = reinterpret_cast<OrvexEngine::UI::Button*>(read[tabs[i].button]->GetInstance());
        ASSERT_NE(button, nullptr);
        auto* calls = button->m_OnClick->m_PersistentCalls->m_Calls;
        ASSERT_EQ(calls->m_Size, 1);
        auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, 0));
        EXPECT_EQ(ScriptingStringToCpp(call->m_MethodName), "ButtonPressed");
        EXPECT_EQ(static_cast<Managed::ObjectHeader*>(call->m_Target), reinterpret_cast<Managed::ObjectHeader*>(tab));
    }
}

// The area and wallpaper tests' reads: each behaviour read once with its script's fields, and
// the one click call of a button.
namespace
{
// Every behaviour of the path IDs (and of the ranges first..last); read twice, so a reference
// to a behaviour read after its holder finds its instance.
std::map<SInt64, MonoBehaviour*> ReadSampleBehaviours(LoadedFile& file, std::initializer_list<std::pair<SInt64, SInt64>> ranges)
{
    std::map<SInt64, MonoBehaviour*> read;
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&file.References());
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [first, last] : ranges)
            for (SInt64 pathID = first; pathID <= last; ++pathID)
            {
                auto* behaviour = dynamic_cast<MonoBehaviour*>(file.At(pathID));
                if (behaviour == nullptr)
                    continue;
                if (pass == 0)
                    behaviour->SetScript(0);
                file.File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
                read[pathID] = behaviour;
            }
    SetInstanceIDRemapHook(previous);
    return read;
}

std::string SampleClickOf(MonoBehaviour* buttonBehaviour, Managed::ObjectHeader* target)
{
    auto* button = reinterpret_cast<OrvexEngine::UI::Button*>(buttonBehaviour->GetInstance());
    if (button == nullptr || button->m_OnClick == nullptr)
        return "no button";
    auto* calls = button->m_OnClick->m_PersistentCalls->m_Calls;
    if (calls->m_Size != 1)
        return std::to_string(calls->m_Size) + " calls";
    auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, 0));
    if (static_cast<Managed::ObjectHeader*>(call->m_Target) != target)
        return "another target";
    return ScriptingStringToCpp(call->m_MethodName);
}

SInt32 SampleInstanceOf(Managed::ObjectHeader* wrapper)
{
    return wrapper != nullptr ? reinterpret_cast<Managed::WrapperObject*>(wrapper)->m_InstanceID : 0;
}
} // namespace

// The store's "areas" page: one of the store pages, three scene-placed area cells (the jungle the
// default one), each with its unlock good, its cost display (price and currency icon) and equip
// display and a tap that buys; the thresholds manager on a root object of its own, at the unlock
// goods' descriptions' multipliers.
TEST_F(DataBuilderSampleScriptTest, TheAreasPageCarriesThreeAreaCellsAndTheThresholdsManager)
{
    struct Area
    {
        SInt64 cell;
        const char* good;
        const char* unlock;
        bool byDefault;
        int threshold;
    };
    const Area areas[] = {{67014, "Starting_Area_Jungle", "Starting_Area_Unlock_Jungle", true, 3},
                          {67046, "Starting_Area_Town", "Starting_Area_Unlock_Town", false, 5},
                          {67078, "Starting_Area_Snow", "Starting_Area_Unlock_Snow", false, 10}};
    std::map<SInt64, MonoBehaviour*> read = ReadSampleBehaviours(*m_MainData, {{15167, 15167}, {67000, 67122}});
    auto* group = reinterpret_cast<cUIPageGroup*>(read[15167]->GetInstance());
    ASSERT_NE(group, nullptr);
    // The store group lists the areas page after the characters', goodies and gadget pages (the
    // character select page comes last).
    ASSERT_EQ(group->m_PageList->m_Length, 5);
    EXPECT_EQ(static_cast<Managed::ObjectHeader*>((*group->m_PageList)[3]), reinterpret_cast<Managed::ObjectHeader*>(read[67004]->GetInstance()));
    auto* page = dynamic_cast<GameObject*>(m_MainData->At(67000));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(page->GetName()), "areas") << "the tab opens the page by this name";
    EXPECT_FALSE(page->IsActive());

    auto* manager = reinterpret_cast<cStartingAreaManager*>(read[67122]->GetInstance());
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(manager), Managed::ClassOf<cStartingAreaManager>());
    EXPECT_TRUE(read[67122]->GetGameObjectPtr()->IsActive());
    EXPECT_EQ(read[67122]->GetGameObjectPtr()->GetComponent<Transform>().GetParent(), nullptr);
    ASSERT_NE(manager->m_StartingAreaUnlock, nullptr);
    ASSERT_EQ(manager->m_StartingAreaUnlock->m_Length, 3);
    for (int i = 0; i < 3; ++i)
    {
        const Area& area = areas[i];
        SCOPED_TRACE(area.good);
        EXPECT_EQ(ScriptingStringToCpp((*manager->m_StartingAreaUnlock)[i]->m_KestroId), area.good);
        EXPECT_EQ(manager->GetUnlockAtMultiplierValue(Managed::StringNew(area.good)), area.threshold);
        auto* cell = reinterpret_cast<cStartingAreaItem*>(read[area.cell]->GetInstance());
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(Managed::ObjectGetClass(cell), Managed::ClassOf<cStartingAreaItem>());
        EXPECT_EQ(ScriptingStringToCpp(cell->m_KestroItemID), area.good);
        EXPECT_EQ(ScriptingStringToCpp(cell->m_AlternatePriceKestroItemID), area.unlock);
        EXPECT_EQ(cell->m_UnlockAndEquipByDefault, area.byDefault);
        EXPECT_TRUE(cell->m_IsLocked) << "never stored";
        EXPECT_NE(cell->m_Action_OnSuccess, nullptr);
        // The cost display holds the price and the icon; the equip display is a sibling.
        EXPECT_EQ(SampleInstanceOf(cell->m_PurchaseCostText.Get()), m_MainData->IDOf(area.cell + 10));
        EXPECT_EQ(SampleInstanceOf(cell->m_PurchaseEquipText.Get()), m_MainData->IDOf(area.cell + 20));
        EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>(cell->m_CurrencyIcon.Get()),
                  reinterpret_cast<Managed::ObjectHeader*>(read[area.cell + 19]->GetInstance()));
        auto* icon = dynamic_cast<Transform*>(m_MainData->At(area.cell + 17));
        auto* cost = dynamic_cast<Transform*>(m_MainData->At(area.cell + 11));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetParent(), cost);
        ASSERT_NE(cell->m_PriceText, nullptr);
        EXPECT_NE(cell->m_PriceText->m_TextMeshPro.Get(), nullptr);
        EXPECT_EQ(SampleClickOf(read[area.cell + 1], reinterpret_cast<Managed::ObjectHeader*>(cell)), "PurchaseItem");
    }
}

// The "character_select" page's store items show one character in shared texts, icons and five
// buttons (the purchase button buys, the equip button equips with its sound, the other three only
// show), its controller tints a row of four outfit buttons that each pass their index, and its menu
// character carries the shadow prefab, whose shadow script draws its own image; the strip's cells
// carry a good and an evil logo.
TEST_F(DataBuilderSampleScriptTest, TheCharacterPageWiresItsStoreItemsOutfitButtonsAndShadow)
{
    std::map<SInt64, MonoBehaviour*> read = ReadSampleBehaviours(*m_MainData, {{68001, 68061}, {74100, 74417}});
    const auto instance = [&](SInt64 pathID) { return reinterpret_cast<Managed::ObjectHeader*>(read[pathID]->GetInstance()); };
    auto* items = reinterpret_cast<cCharacterStoreItemManager*>(instance(68008));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(items), Managed::ClassOf<cCharacterStoreItemManager>());
    const struct
    {
        const char* what;
        Managed::ObjectHeader* got;
        SInt64 behaviour;
    } shown[] = {
        {"price", items->m_ThePriceText.Get(), 74209},        {"locked price", items->m_LockedPriceText.Get(), 74273},
        {"name", items->m_TheNameText.Get(), 74103},          {"description", items->m_DescriptionText.Get(), 74107},
        {"locked caption", items->m_LockedText.Get(), 74269}, {"collect progress", items->m_CollectText.Get(), 74289},
        {"currency icon", items->m_TheCurrencyIcon.Get(), 74213}, {"locked icon", items->m_LockedCurrencyIcon.Get(), 74277},
        {"collect icon", items->m_CollectCurrencyIcon.Get(), 74293}, {"second collect icon", items->m_CollectCurrencySecondIcon.Get(), 74297},
        {"strip", items->m_ScrollCharacters.Get(), 68023},
    };
    for (const auto& field : shown)
        EXPECT_EQ(field.got, instance(field.behaviour)) << field.what;
    const struct
    {
        const char* what;
        Managed::ObjectHeader* got;
        SInt64 object;
        SInt64 button; // 0: a logo
        const char* click;
    } objects[] = {
        {"purchase", items->m_PurchaseButton.Get(), 74200, 74204, "PurchaseItem"},
        {"equip", items->m_EquipButton.Get(), 74220, 74224, "EquipCurrentItem"},
        {"equipped", items->m_EquippedButton.Get(), 74240, 74244, "0 calls"},
        {"locked", items->m_LockedButton.Get(), 74260, 74264, "0 calls"},
        {"collect", items->m_CollectButton.Get(), 74280, 74284, "0 calls"},
        {"evil logo", items->m_EvilLogo.Get(), 74112, 0, ""},
        {"good logo", items->m_GoodLogo.Get(), 74108, 0, ""},
    };
    for (const auto& object : objects)
    {
        SCOPED_TRACE(object.what);
        EXPECT_EQ(SampleInstanceOf(object.got), m_MainData->IDOf(object.object));
        auto* native = dynamic_cast<GameObject*>(m_MainData->At(object.object));
        ASSERT_NE(native, nullptr);
        EXPECT_FALSE(native->IsActive()) << "the store items show the one that applies";
        if (object.button != 0)
            EXPECT_EQ(SampleClickOf(read[object.button], reinterpret_cast<Managed::ObjectHeader*>(items)), object.click);
    }
    auto* equip = reinterpret_cast<OrvexEngine::UI::Button*>(instance(74224));
    auto* equipCall = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(equip->m_OnClick->m_PersistentCalls->m_Calls, 0));
    EXPECT_TRUE(equipCall->m_Arguments->m_BoolArgument) << "the equip button plays the equip sound";

    auto* controller = reinterpret_cast<cCharacterChangeController*>(instance(68007));
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->OutfitButtonObjects, nullptr);
    ASSERT_NE(controller->m_OutfitButtons, nullptr);
    ASSERT_NE(controller->m_OutfitButtonForegrounds, nullptr);
    ASSERT_EQ(controller->OutfitButtonObjects->m_Length, 4);
    ASSERT_EQ(controller->m_OutfitButtons->m_Length, 4);
    ASSERT_EQ(controller->m_OutfitButtonForegrounds->m_Length, 4);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE("outfit button " + std::to_string(k));
        const SInt64 at = 74130 + 10 * k;
        EXPECT_EQ(SampleInstanceOf(reinterpret_cast<Managed::ObjectHeader*>((*controller->OutfitButtonObjects)[k])), m_MainData->IDOf(at));
        EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>((*controller->m_OutfitButtons)[k]), instance(at + 4));
        EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>((*controller->m_OutfitButtonForegrounds)[k]), instance(at + 8));
        EXPECT_EQ(SampleClickOf(read[at + 4], reinterpret_cast<Managed::ObjectHeader*>(controller)), "OnOutfitButtonClicked");
        auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(
            Managed::ListElementAddress((*controller->m_OutfitButtons)[k]->m_OnClick->m_PersistentCalls->m_Calls, 0));
        EXPECT_EQ(call->m_Mode, OrvexEngine::Events::PersistentListenerMode::Int);
        EXPECT_EQ(call->m_Arguments->m_IntArgument, k);
    }
    EXPECT_EQ(SampleInstanceOf(controller->m_OutfitHighlight.Get()), m_MainData->IDOf(68060));

    auto* menu = reinterpret_cast<c3DMenuCharacter*>(instance(68053));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(SampleInstanceOf(menu->m_ShadowPrefab.Get()), m_MainData->IDOf(74300));
    auto* shadow = reinterpret_cast<cCharacter2DShadow*>(instance(74302));
    ASSERT_NE(shadow, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(shadow), Managed::ClassOf<cCharacter2DShadow>());
    EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>(shadow->m_ShadowImage.Get()), instance(74306));
    // The strip's cell template: its good and evil logos, which its picture's character picks.
    auto* cell = reinterpret_cast<cScrollCharacter*>(instance(68034));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(SampleInstanceOf(cell->m_GoodLogo.Get()), m_MainData->IDOf(74410));
    EXPECT_EQ(SampleInstanceOf(cell->m_EvilLogo.Get()), m_MainData->IDOf(74414));
    // The prefab waits under the page's inactive templates.
    auto* prefab = dynamic_cast<Transform*>(m_MainData->At(74301));
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->GetParent(), dynamic_cast<Transform*>(m_MainData->At(68031)));
}

// The "goodies" page's three wallpaper cells, each naming its texture in the resources
// ("Wallpapers/<item id>", 64 x 64) with a preview and a buy button, and the persistent preview
// over the pages: a hidden raw image with a close button that frees the texture.
TEST_F(DataBuilderSampleScriptTest, TheGoodiesPageCarriesThreeWallpaperCellsAndThePersistentPreview)
{
    const struct
    {
        SInt64 cell;
        const char* good;
        SInt64 texture;
    } walls[] = {{67304, "wallpaper_spydrop", 67500}, {67339, "wallpaper_villians", 67501}, {67374, "wallpaper_snow", 67502}};
    std::map<SInt64, MonoBehaviour*> read = ReadSampleBehaviours(*m_MainData, {{67300, 67421}});
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    auto* goodies = dynamic_cast<Transform*>(m_MainData->At(57001));
    ASSERT_NE(goodies, nullptr);
    for (const auto& wall : walls)
    {
        SCOPED_TRACE(wall.good);
        auto* cell = reinterpret_cast<cWallpaperItem*>(read[wall.cell]->GetInstance());
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(Managed::ObjectGetClass(cell), Managed::ClassOf<cWallpaperItem>());
        EXPECT_EQ(ScriptingStringToCpp(cell->m_KestroItemID), wall.good);
        const std::string path = std::string("Wallpapers/") + wall.good;
        EXPECT_EQ(ScriptingStringToCpp(cell->m_PathToWallPaperAsset), path);
        EXPECT_EQ(read[wall.cell]->GetGameObjectPtr()->GetComponent<Transform>().GetParent(), goodies);
        EXPECT_EQ(SampleClickOf(read[wall.cell + 21], reinterpret_cast<Managed::ObjectHeader*>(cell)), "ShowPreview");
        EXPECT_EQ(SampleClickOf(read[wall.cell + 30], reinterpret_cast<Managed::ObjectHeader*>(cell)), "PurchaseItem");
        // The resources' paths are kept in lower case and looked up without regard to it.
        std::string key = path;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        bool found = false;
        for (const auto& [name, asset] : resources->GetContainer())
            if (name == key)
            {
                found = true;
                EXPECT_EQ(asset.GetInstanceID(), m_Shared->IDOf(wall.texture));
            }
        EXPECT_TRUE(found);
        auto* texture = dynamic_cast<Texture2D*>(m_Shared->At(wall.texture));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDataWidth(), 64);
        EXPECT_EQ(texture->GetDataHeight(), 64);
    }

    auto* preview = reinterpret_cast<cWallpaperPreview*>(read[67407]->GetInstance());
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(preview), Managed::ClassOf<cWallpaperPreview>());
    EXPECT_TRUE(read[67407]->GetGameObjectPtr()->IsActive()) << "awake from the start: the cells hide its preview";
    EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>(preview->m_RawImageObject.Get()),
              reinterpret_cast<Managed::ObjectHeader*>(read[67411]->GetInstance()));
    EXPECT_EQ(SampleInstanceOf(preview->m_PreviewObject.Get()), m_MainData->IDOf(67408));
    auto* shown = dynamic_cast<GameObject*>(m_MainData->At(67408));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->IsActive());
    auto* canvas = dynamic_cast<Transform*>(m_MainData->At(5019));
    auto* previewRect = &read[67407]->GetGameObjectPtr()->GetComponent<Transform>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(previewRect->GetParent(), canvas);
    // Drawn over the store's pages: after every page but the currency pages, which open over the hub.
    size_t previewIndex = canvas->GetChildrenCount();
    for (size_t i = 0; i < canvas->GetChildrenCount(); ++i)
        if (&canvas->GetChild(i) == previewRect)
            previewIndex = i;
    ASSERT_LT(previewIndex, canvas->GetChildrenCount());
    for (size_t i = previewIndex + 1; i < canvas->GetChildrenCount(); ++i)
        EXPECT_EQ(std::string(canvas->GetChild(i).GetGameObject().GetName()).rfind("Gradient_BG_", 0), 0u)
            << "drawn over the pages";
    EXPECT_EQ(Managed::ObjectGetClass(read[67417]->GetInstance()), Managed::ClassOf<cWallpaperCloseAndUnload>());
    EXPECT_EQ(SampleClickOf(read[67416], reinterpret_cast<Managed::ObjectHeader*>(read[67417]->GetInstance())), "CloseAndUnload");
}

// The store's "gadget" page: five sequential categories, one per gadget chain of the catalogue,
// over one upgrade cell template (six pips, a locked icon, a new banner, a price with its icon, a
// buy button and a gadget model) and a bar each (a slider with its fill area, one marker template,
// every chain's levels counted); one chain a category, so no paging buttons. The hub's Shop button
// opens the page.
TEST_F(DataBuilderSampleScriptTest, TheGadgetPageHoldsFiveUpgradeCategoriesOpenedByTheHubsShopButton)
{
    std::map<SInt64, MonoBehaviour*> read;
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    std::vector<SInt64> order = {64413, 64417, 64421, 64425, 64469, 64484, 64204, 15167, 64045, 64044};
    for (int i = 0; i < 6; ++i)
        order.push_back(64438 + 4 * i);
    order.push_back(64406);
    for (int c = 0; c < 5; ++c)
        for (SInt64 offset : {9, 10, 17, 18, 2}) // scroll view, snap, slider, bar, category
            order.push_back(64210 + 30 * c + offset);
    for (SInt64 pathID : order)
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        ASSERT_NE(behaviour, nullptr) << pathID;
        behaviour->SetScript(0);
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        read[pathID] = behaviour;
    }
    SetInstanceIDRemapHook(previous);
    auto instance = [&](SInt64 pathID) { return reinterpret_cast<Managed::ObjectHeader*>(read[pathID]->GetInstance()); };

    // The page, in the store group, named as the Shop button asks.
    EXPECT_EQ(std::string(read[64204]->GetGameObjectPtr()->GetName()), "gadget");
    auto* store = reinterpret_cast<cUIPageGroup*>(instance(15167));
    ASSERT_NE(store->m_PageList, nullptr);
    bool listed = false;
    for (int i = 0; i < store->m_PageList->m_Length; ++i)
        listed |= (*store->m_PageList)[i] != nullptr &&
                  reinterpret_cast<MonoBehaviour*>((*store->m_PageList)[i]->m_CachedPtr) == read[64204];
    EXPECT_TRUE(listed) << "the page is not among the store group's pages";
    auto* shop = reinterpret_cast<cButton*>(instance(64045));
    ASSERT_EQ(Managed::ObjectGetClass(shop), Managed::ClassOf<cButton>());
    EXPECT_EQ(shop->m_ButtonType, eButton::SHOP);
    EXPECT_EQ(std::string(dynamic_cast<Transform*>(m_MainData->At(64041))->GetParent()->GetGameObjectPtr()->GetName()), "HUB");
    auto* click = reinterpret_cast<OrvexEngine::UI::Button*>(instance(64044));
    ASSERT_EQ(click->m_OnClick->m_PersistentCalls->m_Calls->m_Size, 1);
    auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(click->m_OnClick->m_PersistentCalls->m_Calls, 0));
    EXPECT_EQ(ScriptingStringToCpp(call->m_MethodName), "ButtonPressed");
    EXPECT_EQ(static_cast<Managed::ObjectHeader*>(call->m_Target), reinterpret_cast<Managed::ObjectHeader*>(shop));

    // The cell template.
    auto* cell = reinterpret_cast<cStoreItemUpgrade*>(instance(64406));
    ASSERT_EQ(Managed::ObjectGetClass(cell), Managed::ClassOf<cStoreItemUpgrade>());
    ASSERT_NE(cell->m_UpgradePips, nullptr);
    ASSERT_EQ(cell->m_UpgradePips->m_Length, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>((*cell->m_UpgradePips)[i]), instance(64438 + 4 * i)) << "pip " << i;
    EXPECT_NE(cell->m_LockedIcon.Get(), nullptr);
    EXPECT_NE(cell->m_NewBanner.Get(), nullptr);
    EXPECT_NE(cell->m_BuyButtonHolder.Get(), nullptr);
    EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>(cell->m_CurrencyIcon.Get()), instance(64425));
    EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>(cell->m_3DObject.Get()), instance(64469));
    ASSERT_NE(cell->m_PriceText, nullptr);
    EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>(cell->m_PriceText->m_TextMeshPro.Get()), instance(64421));
    EXPECT_EQ(ScriptingStringToCpp(cell->m_FullyUpgradedText), "Fully Upgraded");
    EXPECT_NE(cell->m_Action_OnSuccess, nullptr);
    EXPECT_FALSE(dynamic_cast<GameObject*>(m_MainData->At(64400))->IsActive()) << "the templates are not drawn";
    auto native = [](auto* wrapper) { return wrapper != nullptr ? reinterpret_cast<Managed::WrapperObject*>(wrapper)->m_CachedPtr : nullptr; };

    const char* categories[] = {"Jetpacks", "Magnets", "SloMo", "Cloak", "Multiplier Gadget"};
    for (int c = 0; c < 5; ++c)
    {
        SCOPED_TRACE(categories[c]);
        const SInt64 base = 64210 + 30 * c;
        auto* category = reinterpret_cast<cStoreCategorySequentialUpgrades*>(instance(base + 2));
        ASSERT_EQ(Managed::ObjectGetClass(category), Managed::ClassOf<cStoreCategorySequentialUpgrades>());
        EXPECT_EQ(ScriptingStringToCpp(category->m_StoreCategory), categories[c]);
        EXPECT_EQ(category->m_StoreType, eStoreType::SCROLL_BOX_HORIZONTAL);
        EXPECT_EQ(native(category->m_StoreItemTemplate.Get()), m_MainData->At(64402));
        EXPECT_FALSE(category->m_PrevButton);
        EXPECT_FALSE(category->m_NextButton);
        // The paging view's snap, found through the category's scroll view at its start.
        EXPECT_EQ(native(category->m_ScrollRect.Get()), read[base + 9]);
        EXPECT_EQ(read[base + 9]->GetGameObjectPtr(), read[base + 10]->GetGameObjectPtr());
        auto* bar = reinterpret_cast<cUpgradeLevelProgress*>(instance(base + 18));
        EXPECT_EQ(category->m_LevelProgressBar.Get(), bar);
        EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>(bar->m_Slider.Get()), instance(base + 17));
        EXPECT_EQ(reinterpret_cast<Managed::ObjectHeader*>(bar->m_ScrollBoxSnap.Get()), instance(base + 10));
        EXPECT_FALSE(bar->m_LastItemHasNoVisibleSteps);
        // The fill area is the bar's child; the slider's fill lies in it.
        auto* fillArea = dynamic_cast<Transform*>(m_MainData->At(base + 20));
        ASSERT_NE(fillArea, nullptr);
        EXPECT_EQ(native(bar->m_SliderFillAreaTransform.Get()), fillArea);
        EXPECT_EQ(fillArea->GetParent(), dynamic_cast<Transform*>(m_MainData->At(base + 14)));
        auto* slider = reinterpret_cast<OrvexEngine::UI::Slider*>(instance(base + 17));
        auto* fill = dynamic_cast<Transform*>(static_cast<Object*>(native(slider->m_FillRect.Get())));
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->GetParent(), fillArea);
        EXPECT_EQ(native(bar->m_Template.Get()), read[64484]->GetGameObjectPtr()) << "the marker template carries the marker";
    }
}

// The first scene's "Social Player Manager": the two leaderboard modes ("Main" of one period,
// "Weekly" a tournament of five) and the players' 64 x 64 default avatar.
TEST_F(DataBuilderSampleScriptTest, TheSocialPlayerManagerCarriesItsModesAndDefaultAvatar)
{
    auto* object = dynamic_cast<GameObject*>(m_MainData->At(7040));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(object->GetName()), "Social Player Manager");
    auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(7042));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(&behaviour->GetGameObject(), object);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    behaviour->SetScript(0);
    m_MainData->File().ReadObject(7042, 1, false, nullptr, nullptr, *behaviour);
    SetInstanceIDRemapHook(previous);
    auto* manager = reinterpret_cast<cSocialPlayerManager*>(behaviour->GetInstance());
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(manager), Managed::ClassOf<cSocialPlayerManager>());
    ASSERT_NE(manager->m_LeaderboardModes, nullptr);
    ASSERT_EQ(manager->m_LeaderboardModes->m_Size, 2);
    const struct
    {
        const char* name;
        bool weekly;
        int history;
    } modes[] = {{"Main", false, 1}, {"Weekly", true, 5}};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(modes[i].name);
        auto* mode = *static_cast<cLeaderboardModes**>(Managed::ListElementAddress(manager->m_LeaderboardModes, i));
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(ScriptingStringToCpp(mode->m_LeaderboardName), modes[i].name);
        EXPECT_EQ(mode->m_IsWeeklyTournament, modes[i].weekly);
        EXPECT_EQ(mode->m_HistoryLength, modes[i].history);
        EXPECT_EQ(mode->m_ShowWeeklyLeaderboardIndex, -1);
    }
    ASSERT_TRUE(manager->m_DefaultPlayerTexture);
    auto* texture = dynamic_cast<Texture2D*>(PPtrDereference(manager->m_DefaultPlayerTexture->m_InstanceID));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(texture->GetDataHeight(), 64);
}

// The first scene's social service managers: "Facebook Manager" with the Graph version and the
// basic permissions, and "GameCenterManager" (the name the plugin's messages address) with its
// three leaderboard definitions.
TEST_F(DataBuilderSampleScriptTest, TheSocialServiceManagersCarryTheirSettings)
{
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    auto* object = dynamic_cast<GameObject*>(m_MainData->At(69003));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(object->GetName()), "GameCenterManager");
    auto* gcBehaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(69005));
    ASSERT_NE(gcBehaviour, nullptr);
    gcBehaviour->SetScript(0);
    m_MainData->File().ReadObject(69005, 1, false, nullptr, nullptr, *gcBehaviour);
    auto* fbBehaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(69002));
    ASSERT_NE(fbBehaviour, nullptr);
    fbBehaviour->SetScript(0);
    m_MainData->File().ReadObject(69002, 1, false, nullptr, nullptr, *fbBehaviour);
    SetInstanceIDRemapHook(previous);

    auto* gameCenter = reinterpret_cast<cGameCenterManager*>(gcBehaviour->GetInstance());
    ASSERT_NE(gameCenter, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(gameCenter), Managed::ClassOf<cGameCenterManager>());
    ASSERT_NE(gameCenter->m_GCLeaderboardDefinitions, nullptr);
    ASSERT_EQ(gameCenter->m_GCLeaderboardDefinitions->m_Size, 3);
    const struct
    {
        const char* name;
        const char* linked;
        eLeaderboardPlayerScope player;
        eLeaderboardTimeScope time;
    } definitions[] = {{"orvex.runner.main", "Main", COLLECTION_FRIENDS_ONLY, SCORE_ALL_TIME},
                       {"orvex.runner.main.global", "Main", COLLECTION_GLOBAL, SCORE_ALL_TIME},
                       {"orvex.runner.weekly", "Weekly", COLLECTION_FRIENDS_ONLY, SCOPE_THIS_WEEK}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(definitions[i].name);
        auto* definition =
            *static_cast<cGameCenterLeaderboard**>(Managed::ListElementAddress(gameCenter->m_GCLeaderboardDefinitions, i));
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(ScriptingStringToCpp(definition->m_Name), definitions[i].name);
        EXPECT_EQ(ScriptingStringToCpp(definition->m_LinkToLeaderboardName), definitions[i].linked);
        EXPECT_EQ(definition->m_PlayerScope, definitions[i].player);
        EXPECT_EQ(definition->m_TimeScope, definitions[i].time);
        EXPECT_EQ(definition->m_TimeBetweenRefreshes, 120);
    }
    EXPECT_EQ(gameCenter->m_TimeOutPeriod, 30.0f);

    auto* facebook = reinterpret_cast<cFacebookManager*>(fbBehaviour->GetInstance());
    ASSERT_NE(facebook, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(facebook), Managed::ClassOf<cFacebookManager>());
    EXPECT_EQ(ScriptingStringToCpp(facebook->m_ForceGraphVersion), "v2.2");
    EXPECT_EQ(ScriptingStringToCpp(facebook->BuildPermissionRequestString()), "public_profile,user_friends");
    EXPECT_EQ(facebook->m_MaxNumFriends, 100);
}

// The social buttons: the hub's Facebook and Game Center buttons, the two log-in prompts' buttons
// (at the ends of their prompts), and the results page's share button, each click naming its
// handler on the button's own component, each label "Log In" (the share button's "SHARE") and
// followed by its status display; the Facebook manager's sharing component with the four stories.
TEST_F(DataBuilderSampleScriptTest, TheSocialButtonsAndTheStoriesAreWired)
{
    std::map<SInt64, MonoBehaviour*> read;
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    // What is named before what names it: the labels, the handlers, the status displays, the buttons.
    for (SInt64 pathID : {85020, 85040, 85060, 85080, 85100, 85015, 85035, 85055, 85075, 85095, 85016, 85036, 85056, 85076,
                          85014, 85034, 85054, 85074, 85094, 85000, 69002})
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        ASSERT_NE(behaviour, nullptr) << pathID;
        behaviour->SetScript(0);
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        read[pathID] = behaviour;
    }
    SetInstanceIDRemapHook(previous);
    auto instance = [&](SInt64 pathID) { return reinterpret_cast<Managed::ObjectHeader*>(read[pathID]->GetInstance()); };

    const struct
    {
        SInt64 button;
        Managed::ClassRecord* action;
        const char* method;
        Managed::ClassRecord* status; // null: none
        const char* label;
        bool active;
    } buttons[] = {
        {85014, Managed::ClassOf<cFacebookLogInOut>(), "ToggleFacebookLoginState", Managed::ClassOf<QVSocial::cFBLoginStatusDisplay>(), "Log In", true},
        {85034, Managed::ClassOf<cOpenGameCenter>(), "OpenGameCenter", Managed::ClassOf<QVSocial::cGameCenterLoginStatusDisplay>(), "Log In", true},
        {85054, Managed::ClassOf<cFacebookLogInOut>(), "ToggleFacebookLoginState", Managed::ClassOf<QVSocial::cFBLoginStatusDisplay>(), "Log In", true},
        {85074, Managed::ClassOf<cOpenGameCenter>(), "OpenGameCenter", Managed::ClassOf<QVSocial::cGameCenterLoginStatusDisplay>(), "Log In", true},
        {85094, Managed::ClassOf<cShareAction>(), "OnShare", nullptr, "SHARE", true},
    };
    for (const auto& b : buttons)
    {
        SCOPED_TRACE(b.method);
        auto* object = dynamic_cast<GameObject*>(m_MainData->At(b.button - 4));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->IsActive(), b.active);
        auto* button = reinterpret_cast<OrvexEngine::UI::Button*>(instance(b.button));
        ASSERT_EQ(Managed::ObjectGetClass(button), Managed::ClassOf<OrvexEngine::UI::Button>());
        Managed::ObjectHeader* action = instance(b.button + 1);
        EXPECT_EQ(Managed::ObjectGetClass(action), b.action);
        auto* calls = button->m_OnClick->m_PersistentCalls->m_Calls;
        ASSERT_EQ(calls->m_Size, 1);
        auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, 0));
        EXPECT_EQ(ScriptingStringToCpp(call->m_MethodName), b.method);
        EXPECT_EQ(static_cast<Managed::ObjectHeader*>(call->m_Target), action);
        auto* label = reinterpret_cast<TMPro::TextMeshProUGUI*>(instance(b.button + 6));
        ASSERT_EQ(Managed::ObjectGetClass(label), Managed::ClassOf<TMPro::TextMeshProUGUI>());
        EXPECT_EQ(ScriptingStringToCpp(label->get_text()), b.label);
        if (b.status == nullptr)
            continue;
        auto* status = reinterpret_cast<QVSocial::cLoginStatusDisplayCommon*>(instance(b.button + 2));
        EXPECT_EQ(Managed::ObjectGetClass(status), b.status);
        EXPECT_EQ(status->m_TMProLoginTextComponent.Get(), label);
        EXPECT_EQ(status->m_CheckFrequency, 0.5f);
        EXPECT_EQ(ScriptingStringToCpp(status->m_NotLoggedInText), "Log In");
    }
    auto* share = reinterpret_cast<cShareAction*>(instance(85095));
    EXPECT_EQ(ScriptingStringToCpp(share->m_StandardStoryID), "score");
    EXPECT_EQ(ScriptingStringToCpp(share->m_HighscoreStoryID), "highscore");
    EXPECT_EQ(ScriptingStringToCpp(share->m_UnlockedStoryID), "character_unlock");

    auto* sharing = reinterpret_cast<QVSocial::cFBSharing*>(instance(85000));
    ASSERT_EQ(Managed::ObjectGetClass(sharing), Managed::ClassOf<QVSocial::cFBSharing>());
    EXPECT_EQ(reinterpret_cast<cFacebookManager*>(instance(69002))->m_SharingStories, sharing);
    EXPECT_EQ(ScriptingStringToCpp(sharing->m_ImageURL), QVSocial::cFBSharing::kImagePath) << "the host is the bundle's";
    EXPECT_EQ(ScriptingStringToCpp(sharing->m_DefaultImage), "story_default.png");
    ASSERT_NE(sharing->m_Stories, nullptr);
    const char* const stories[][2] = {{"score", "[score]"}, {"highscore", "[score]"}, {"character_unlock", "[unlock]"},
                                      {"character_unlock_rezur", "[unlock]"}};
    ASSERT_EQ(sharing->m_Stories->m_Length, 4);
    for (int i = 0; i < 4; ++i)
    {
        QVSocial::cFBStory* story = (*sharing->m_Stories)[i];
        EXPECT_EQ(ScriptingStringToCpp(story->m_ID), stories[i][0]);
        EXPECT_EQ(story->m_LinkType, QVSocial::FB_APPCENTER_LINK);
        EXPECT_EQ(ScriptingStringToCpp(story->m_LinkName), "Brisko");
        EXPECT_NE((ScriptingStringToCpp(story->m_LinkCaption) + ScriptingStringToCpp(story->m_LinkDescription)).find(stories[i][1]),
                  std::string::npos)
            << stories[i][0];
    }
    ASSERT_EQ(sharing->m_Images->m_Length, 2);
    EXPECT_EQ(ScriptingStringToCpp((*sharing->m_Images)[0]->m_Key), "share_score");
    EXPECT_EQ(ScriptingStringToCpp((*sharing->m_Images)[1]->m_Key), "share_highscore");
}

// The first scene's "Store Manager": the store manager with the wait popup's name and the icons
// of the two currencies (16, 32 and 64 pixels each), the conflict resolver syncing only with a
// Facebook login, the reporter; "Profile Events" with the profile's events.
TEST_F(DataBuilderSampleScriptTest, TheStoreManagerCarriesItsIconsResolverAndReporter)
{
    auto* object = dynamic_cast<GameObject*>(m_MainData->At(7000));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(object->GetName()), "Store Manager");
    EXPECT_TRUE(object->IsActive());
    auto read = [&](SInt64 pathID) -> Managed::ObjectHeader* {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_MainData->At(pathID));
        if (behaviour == nullptr)
            return nullptr;
        EXPECT_EQ(&behaviour->GetGameObject(), dynamic_cast<GameObject*>(m_MainData->At(pathID < 7020 ? 7000 : 7020)));
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_MainData->References());
        behaviour->SetScript(0);
        m_MainData->File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        SetInstanceIDRemapHook(previous);
        return behaviour->GetInstance();
    };
    auto* manager = reinterpret_cast<Quillon::cQuilStoreManager*>(read(7002));
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(manager), Managed::ClassOf<Quillon::cQuilStoreManager>());
    EXPECT_EQ(ScriptingStringToCpp(manager->m_WaitPopupName), "popup_wait");
    ASSERT_NE(manager->m_CurrencyIcons, nullptr);
    ASSERT_EQ(manager->m_CurrencyIcons->m_Size, 2);
    const char* currencies[] = {"currency_gems", "currency_microfilms"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(currencies[i]);
        auto* icons = *static_cast<Quillon::cCurrencyIcons**>(Managed::ListElementAddress(manager->m_CurrencyIcons, i));
        ASSERT_NE(icons, nullptr);
        EXPECT_EQ(ScriptingStringToCpp(icons->m_CurrencyName), currencies[i]);
        int size = 16;
        for (OrvexEngine::Ref<OrvexEngine::Texture2D>* icon : {&icons->m_IconSmall, &icons->m_IconMedium, &icons->m_IconLarge})
        {
            ASSERT_TRUE(*icon);
            auto* texture = dynamic_cast<Texture2D*>(PPtrDereference((*icon)->m_InstanceID));
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetDataWidth(), size);
            EXPECT_EQ(texture->GetDataHeight(), size);
            size *= 2;
        }
    }
    auto* resolver = reinterpret_cast<Quillon::StoreEventHandler_ConflictResolver*>(read(7003));
    ASSERT_NE(resolver, nullptr);
    ASSERT_EQ(Managed::ObjectGetClass(resolver), Managed::ClassOf<Quillon::StoreEventHandler_ConflictResolver>());
    EXPECT_EQ(resolver->m_ConflictStrategy, Quillon::SYNC_ONLY_WHEN_CONNECTED_TO_FB);
    Managed::ObjectHeader* reporter = read(7004);
    ASSERT_NE(reporter, nullptr);
    EXPECT_EQ(Managed::ObjectGetClass(reporter), Managed::ClassOf<Quillon::StoreEventHandler_Reporter>());
    auto* profile = dynamic_cast<GameObject*>(m_MainData->At(7020));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(std::string(profile->GetName()), "Profile Events");
    Managed::ObjectHeader* events = read(7022);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(std::string(Managed::ObjectGetClass(events)->m_Name), "ProfileEvents");
}

TEST_F(DataBuilderSampleScriptTest, TheBootCanvasCarriesAGraphicRaycasterWithItsFields)
{
    auto* canvas = dynamic_cast<GameObject*>(m_ProbeScene->At(470));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(m_ProbeScene->At(4915));
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetGameObjectPtr(), canvas);
    auto* script = dynamic_cast<MonoScript*>(PPtrDereference(behaviour->GetScriptInstanceID()));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptClassName(), "GraphicRaycaster");
    EXPECT_EQ(script->GetNameSpace(), "OrvexEngine.UI");
    behaviour->SetScript(0);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_ProbeScene->References());
    m_ProbeScene->File().ReadObject(4915, 1, false, nullptr, nullptr, *behaviour);
    SetInstanceIDRemapHook(previous);
    auto* raycaster = reinterpret_cast<OrvexEngine::UI::GraphicRaycaster*>(behaviour->GetInstance());
    ASSERT_NE(raycaster, nullptr);
    EXPECT_TRUE(raycaster->m_IgnoreReversedGraphics);
    EXPECT_EQ(raycaster->m_BlockingObjects, OrvexEngine::UI::GraphicRaycaster::BlockingObjects::None);
    EXPECT_EQ(raycaster->m_BlockingMask.m_Mask, -1);
}

TEST_F(DataBuilderSampleScriptTest, WithKeepRunningTheScriptClearsTheQuitRequest)
{
    auto* input = Only<InputManager>(*m_MainData);
    ASSERT_NE(input, nullptr);
    SetManagerPtrByIndex(kManagerIndexInputManager, input);
    for (const bool keepRunning : {false, true})
    {
        m_Script->m_KeepRunning = keepRunning;
        input->SetQuitRequested(true);
        m_Script->OnApplicationQuit();
        EXPECT_EQ(input->GetQuitRequested(), !keepRunning) << keepRunning;
    }
}

namespace
{
// What reaches the device of each texture upload: format, size and faces.
class SampleUploadRecordingDevice : public GfxDevice
{
public:
    struct Upload
    {
        int format, width, height, faces;
        bool operator==(const Upload&) const = default;
    };
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int32_t, int32_t width, int32_t height,
                         int32_t format, int32_t, uint32_t, int32_t, int32_t) override
    {
        m_Uploads.push_back({format, width, height, 1});
    }
    void UploadTextureCube(TextureID, const uint8_t*, int32_t, int32_t, int32_t size, int32_t format, int32_t, uint32_t,
                           int32_t) override
    {
        m_Uploads.push_back({format, size, size, 6});
    }
    std::vector<Upload> m_Uploads;
};
} // namespace

// The first level's preload data lists the builder's textures; their awake step hands each to a
// full-NPOT device once, in its own format and size.
TEST_F(DataBuilderSampleDataTest, TheSharedAssetsPreloadTheSampleTexturesWhichUploadAsTheyAre)
{
    SampleUploadRecordingDevice device;
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().npotSupport = 2;
    GetGraphicsCaps().maxTextureSize = 4096;
    {
        std::unique_ptr<LoadedFile> shared = Load("sharedassets0.assets");
        ASSERT_TRUE(shared->Ok());
        PreloadData* preload = Only<PreloadData>(*shared);
        ASSERT_NE(preload, nullptr);
        std::map<std::string, SampleUploadRecordingDevice::Upload> expected = {
            {"Checker", {kTexFormatRGBA32, 64, 64, 1}},    {"Ramp Texture", {kTexFormatRGB24, 100, 60, 1}},
            {"Solid 565", {kTexFormatRGB565, 32, 32, 1}},  {"Mask", {kTexFormatAlpha8, 32, 32, 1}},
            {"Sky", {kTexFormatRGBA32, 16, 16, 6}},        {"Flat ETC2", {kTexFormatETC2_RGB, 16, 16, 1}},
            {"Flat PVRTC", {kTexFormatPVRTC_RGB4, 16, 16, 1}}, {"Blob", {kTexFormatRGBA32, 32, 32, 1}},
            {"Crate Flat", {kTexFormatRGB24, 4, 4, 1}},      {"Ramp Flat", {kTexFormatRGB24, 4, 4, 1}},
            {"Wall Flat", {kTexFormatRGB24, 4, 4, 1}}};
        // The textures, then the game's three shaders (built at the first level's load) and the
        // six sample materials, then the probe-lit shader and material and the wall's material.
        ASSERT_EQ(preload->m_Assets.size(), expected.size() + 12);
        for (const PPtr<Object>& asset : preload->m_Assets)
        {
            Object* object = FindObjectInMemory(asset.GetInstanceID());
            ASSERT_NE(object, nullptr);
            if (object->GetClassID() == Shader::kClassID)
            {
                const std::string name = object->GetName();
                EXPECT_TRUE(name == "Sample-Unlit" || name == "Sample-Diffuse" || name == "Sample-BlobProjector" ||
                            name == "Sample-DiffuseProbes")
                    << name;
                continue;
            }
            if (object->GetClassID() == Material::kClassID)
                continue; // checked by TheSharedAssetsHoldTheSampleMaterials
            ASSERT_TRUE(object->GetClassID() == Texture2D::kClassID || object->GetClassID() == Cubemap::kClassID)
                << object->GetName();
            ASSERT_EQ(expected.count(object->GetName()), 1u) << object->GetName();
            device.m_Uploads.clear();
            object->AfterLoad(0);
            ASSERT_EQ(device.m_Uploads.size(), 1u) << object->GetName();
            EXPECT_EQ(device.m_Uploads[0], expected[object->GetName()]) << object->GetName();
            expected.erase(object->GetName());
        }
        EXPECT_TRUE(expected.empty());
        // The checker was made with its mips.
        auto* checker = static_cast<Texture2D*>(FindObjectInMemory(preload->m_Assets[0].GetInstanceID()));
        EXPECT_TRUE(checker->HasMipMap());
    }
    GetGraphicsCaps() = saved;
    SetGfxDevice(previous);
}

// The UI's sprites, beside the first scene's images that name them: "UI Panel" a 32 x 32 nine-slice
// with borders of 8 whose pixels are white inside a darker 8-pixel frame, "UI Fill" a plain 16 x 16
// white one. The panel's 21.333334 pixels per unit make its borders 37.5 canvas units, one sprite pixel
// per screen pixel on a screen 160 pixels wide under the boot canvas's scaler (750 units wide);
// the fill keeps 100.
TEST_F(DataBuilderSampleDataTest, TheFirstSceneHoldsTheUiSprites)
{
    // The probe scene's boot canvas names both; the game's UI in "mainData" the fill.
    std::unique_ptr<LoadedFile> shared = Load("level2");
    ASSERT_TRUE(shared->Ok());
    std::unique_ptr<LoadedFile> mainData = Load("mainData");
    ASSERT_TRUE(mainData->Ok());
    EXPECT_EQ(dynamic_cast<Sprite*>(mainData->At(484)), nullptr);
    ASSERT_NE(dynamic_cast<Sprite*>(mainData->At(486)), nullptr);
    struct Wanted
    {
        SInt64 sprite;
        SInt64 texture;
        int size;
        float border;
        float pixelsToUnits;
    } const wanted[] = {{484, 483, 32, 8.0f, 21.333334f}, {486, 485, 16, 0.0f, 100.0f}};
    for (const Wanted& w : wanted)
    {
        auto* sprite = dynamic_cast<Sprite*>(shared->At(w.sprite));
        auto* texture = dynamic_cast<Texture2D*>(shared->At(w.texture));
        ASSERT_NE(sprite, nullptr) << w.sprite;
        ASSERT_NE(texture, nullptr) << w.texture;
        EXPECT_EQ(sprite->GetRect(), Rectf(0, 0, float(w.size), float(w.size)));
        EXPECT_EQ(sprite->GetBorder(), Vector4f(w.border, w.border, w.border, w.border));
        EXPECT_EQ(sprite->GetPixelsToUnits(), w.pixelsToUnits);
        EXPECT_EQ(sprite->GetRenderData().texture.GetInstanceID(), texture->GetInstanceID());
        std::vector<ColorRGBA32> pixels(size_t(w.size * w.size));
        ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), int(pixels.size())));
        const ColorRGBA32 white(255, 255, 255, 255), frame(120, 128, 140, 255);
        for (int y = 0; y < w.size; ++y)
            for (int x = 0; x < w.size; ++x)
            {
                const bool inFrame = w.border > 0.0f && (x < 8 || y < 8 || x >= w.size - 8 || y >= w.size - 8);
                EXPECT_EQ(pixels[size_t(y * w.size + x)], inFrame ? frame : white) << x << ", " << y;
            }
    }
}

// The managers' achievement component (its save key names "qvsvg01_achievements.qvg") and the
// toasts' manager, read back with their scripts: the manager names its six banners.
TEST_F(DataBuilderSampleScriptTest, TheManagersHoldTheAchievementsAndTheToasts)
{
    auto* managers = dynamic_cast<GameObject*>(m_MainData->At(480));
    auto* achievements = dynamic_cast<MonoBehaviour*>(m_MainData->At(6300));
    auto* notifications = dynamic_cast<MonoBehaviour*>(m_MainData->At(6380));
    ASSERT_NE(managers, nullptr);
    ASSERT_NE(achievements, nullptr);
    ASSERT_NE(notifications, nullptr);
    EXPECT_EQ(achievements->GetGameObjectPtr(), managers);
    EXPECT_EQ(notifications->GetGameObjectPtr(), managers);
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&m_MainData->References());
    achievements->SetScript(0);
    m_MainData->File().ReadObject(6300, 1, false, nullptr, nullptr, *achievements);
    SetInstanceIDRemapHook(previous);
    auto* manager = reinterpret_cast<cAchievementManager*>(achievements->GetInstance());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Managed::ObjectGetClass(manager), Managed::ClassOf<cAchievementManager>());
    EXPECT_EQ(ScriptingStringToCpp(manager->m_SaveKey), "achievements");
    EXPECT_EQ(ScriptingStringToCpp(manager->m_DBSyncKey), "achievements");
    EXPECT_EQ(manager->m_DataSyncType, SERIALIZE_WHOLE_CLASS);
    EXPECT_EQ(manager->m_DataSyncReceivedAction, IGNORE);
    auto* script = dynamic_cast<MonoScript*>(PPtrDereference(notifications->GetScriptInstanceID()));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptClassName(), "cNotificationManager");
}

// The game's level "MainScene" ("level1"): the game manager with its lightmap manager and the
// tunables it instantiates (six non-zero per-environment maximum speeds: zeros would stop the
// runner), the runner "Player" with its controller, holder, drone child, four shaders and three
// curves, the main camera, the full-screen UI's tag, the lane blockers on layer 23, and the box
// runner the controller loads from "Characters/Brisko".
class DataBuilderMainSceneTest : public DataBuilderSampleScriptTest
{
protected:
    void SetUp() override
    {
        DataBuilderSampleScriptTest::SetUp();
        m_Level = Load("level1", {m_Shared.get()});
        ASSERT_TRUE(m_Level->Ok());
    }
    void TearDown() override
    {
        m_Level.reset();
        DataBuilderSampleScriptTest::TearDown();
        CollectScriptObjects();
    }

    GameObject* Named(SInt64 pathID, const char* name) const
    {
        auto* object = dynamic_cast<GameObject*>(m_Level->At(pathID));
        EXPECT_NE(object, nullptr) << name;
        if (object != nullptr)
            EXPECT_STREQ(object->GetName(), name);
        return object;
    }
    // The names of the scripts on the object, in component order.
    static std::vector<std::string> Scripts(const GameObject& object)
    {
        std::vector<std::string> names;
        for (int i = 0; i < object.GetComponentCount(); ++i)
            if (auto* behaviour = dynamic_cast<MonoBehaviour*>(object.GetComponentPtrAtIndex(i)))
                if (auto* script = dynamic_cast<MonoScript*>(PPtrDereference(behaviour->GetScriptInstanceID())))
                    names.push_back(script->GetScriptClassName());
        return names;
    }
    // The script instance of the component at the path ID, read as a load reads it.
    template <typename T> T* Read(LoadedFile& file, SInt64 pathID)
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(file.At(pathID));
        EXPECT_NE(behaviour, nullptr) << pathID;
        if (behaviour == nullptr)
            return nullptr;
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&file.References());
        behaviour->SetScript(0);
        file.File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        SetInstanceIDRemapHook(previous);
        auto* instance = reinterpret_cast<T*>(behaviour->GetInstance());
        EXPECT_NE(instance, nullptr) << pathID;
        if (instance != nullptr)
            EXPECT_EQ(Managed::ObjectGetClass(instance), Managed::ClassOf<T>());
        return instance;
    }
    static Object* Native(const Managed::WrapperObject* wrapper)
    {
        return wrapper != nullptr ? reinterpret_cast<Object*>(wrapper->m_CachedPtr) : nullptr;
    }

    std::unique_ptr<LoadedFile> m_Level;
};

// The gadgets: five models (one per kind, six durations each, the catalogue's upgrade chains) and
// the five pickups (layer 25, trigger boxes, tagged by kind) as the boosts manager's children,
// with the collect effect each pickup gets a copy of.
TEST_F(DataBuilderMainSceneTest, TheBoostsManagerHoldsFiveGadgetsAndFivePickups)
{
    GameObject* game = Named(100, "Game Manager");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetTransform().GetChildrenCount(), 10u);
    const char* const chains[] = {"Upgrade_Magnet", "Upgrade_Jetpack", "Upgrade_Slowmo", "Upgrade_Cloak", "Upgrade_Multiplier_Gadget"};
    const char* const pickups[] = {"Pickup_Magnet", "Pickup_Jetpack", "Pickup_SloMo", "Pickup_Cloak", "Pickup_MultiplierGadget"};
    for (int k = 0; k < 5; ++k)
    {
        GameObject* model = dynamic_cast<GameObject*>(m_Level->At(140 + 4 * k));
        ASSERT_NE(model, nullptr) << k;
        EXPECT_EQ(Scripts(*model), k == 1 ? (std::vector<std::string>{"cBoost", "cActivateEffect"}) : (std::vector<std::string>{"cBoost"}));
        auto* boost = Read<cBoost>(*m_Level, 142 + 4 * k);
        ASSERT_NE(boost, nullptr);
        EXPECT_EQ(boost->m_BoostType, k);
        ASSERT_NE(boost->m_fTime, nullptr);
        EXPECT_EQ(boost->m_fTime->m_Length, 6) << k;
        for (int level = 0; level < boost->m_fTime->m_Length; ++level)
            EXPECT_GT((*boost->m_fTime)[level], 0.0f) << k << " " << level;
        EXPECT_EQ(Managed::StringToUTF8(boost->m_StoreItemName), chains[k]);

        GameObject* pickup = Named(160 + 4 * k, pickups[k]);
        ASSERT_NE(pickup, nullptr);
        EXPECT_EQ(pickup->GetLayer(), 25u) << k;
        EXPECT_EQ(pickup->GetTag(), k == 2 ? 20013 : k == 3 ? 20012 : 20010 + k) << "the tag \"" << pickups[k] << "\"";
        EXPECT_EQ(Scripts(*pickup), (std::vector<std::string>{"cGenericPickup"}));
        // A solid box: the runner's trigger capsule meets it (two triggers never pair).
        auto* box = pickup->QueryComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << k;
        EXPECT_FALSE(box->GetIsTrigger()) << k;
        auto* generic = Read<cGenericPickup>(*m_Level, 163 + 4 * k);
        ASSERT_NE(generic, nullptr);
        EXPECT_EQ(generic->m_Type, k);
    }
    auto* boosts = Read<cBoostsManager>(*m_Level, 104);
    ASSERT_NE(boosts, nullptr);
    EXPECT_EQ(Native(boosts->m_PickupEffect.Get()), m_Level->At(180));

    // The jetpack's flame: its one effect, a manual section effect its cActivateEffect names, lit by
    // the event of its legacy clip.
    auto* jetpack = Read<cBoost>(*m_Level, 146);
    ASSERT_NE(jetpack, nullptr);
    ASSERT_NE(jetpack->m_EffectsList, nullptr);
    ASSERT_EQ(jetpack->m_EffectsList->m_Length, 1);
    EXPECT_EQ(Native((*jetpack->m_EffectsList)[0]), m_Level->At(330104));
    auto* flame = Read<cSectionEffect>(*m_Level, 330108);
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->m_EffectType, TYPE_MANUAL);
    auto* activate = Read<cActivateEffect>(*m_Level, 330109);
    ASSERT_NE(activate, nullptr);
    EXPECT_EQ(activate->m_EffectToActivate.Get(), flame);
    auto* clip = dynamic_cast<Animation*>(m_Level->At(330110));
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->m_PlayAutomatically);
    EXPECT_EQ(clip->m_Animation.GetInstanceID(), m_Shared->IDOf(330020));
}

// The countdown: the in-run menu's cStartCounter names the four digits "3", "2", "1" and "GO" in
// order, each an inactive image with its fade script, on the page "ingame_321GO_Page" of a group
// on the scene's own canvas (a script's references stay within its file).
TEST_F(DataBuilderMainSceneTest, TheCountdownNamesItsFourDigitsOnItsPage)
{
    // The images and their scripts before the counter, so its references resolve.
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(Read<OrvexEngine::UI::Image>(*m_Level, 14513 + 5 * i), nullptr);
    cStartCounterImageScale* scales[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(scales[i] = Read<cStartCounterImageScale>(*m_Level, 14514 + 5 * i), nullptr);
    auto* counter = Read<cStartCounter>(*m_Level, 413);
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(counter->m_pImage, nullptr);
    ASSERT_EQ(counter->m_pImage->m_Length, 4);
    const char* const digits[] = {"321GO_3", "321GO_2", "321GO_1", "321GO_GO"};
    GameObject* page = Named(14507, "ingame_321GO_Page");
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(digits[i]);
        GameObject* digit = Named(14510 + 5 * i, digits[i]);
        ASSERT_NE(digit, nullptr);
        EXPECT_FALSE(digit->IsActive()) << "the countdown switches each digit on";
        EXPECT_EQ(digit->GetTransform().GetParent(), &page->GetTransform());
        EXPECT_EQ(Scripts(*digit), (std::vector<std::string>{"Image", "cStartCounterImageScale"}));
        EXPECT_EQ((*counter->m_pImage)[i], scales[i]);
        cStartCounterImageScale* scale = scales[i];
        EXPECT_EQ(scale->m_ImageType, static_cast<cStartCounterImageScale::eImage>(i));
        EXPECT_EQ(Native(scale->m_pImage.Get()), m_Level->At(14513 + 5 * i));
    }
    auto* pageScript = Read<cUIPage>(*m_Level, 14509);
    ASSERT_NE(pageScript, nullptr);
    auto* group = Read<cUIPageGroup>(*m_Level, 14506);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->m_PageList, nullptr);
    ASSERT_EQ(group->m_PageList->m_Length, 1);
    EXPECT_EQ((*group->m_PageList)[0], pageScript);
    auto* canvas = dynamic_cast<UI::Canvas*>(m_Level->At(14502));
    ASSERT_NE(canvas, nullptr);
    // Drawn by the run's camera, just past its near plane.
    EXPECT_EQ(canvas->GetRenderMode(), UI::ScreenSpaceCamera);
}

// The countdown's digits are drawn as glyphs (DejaVu Sans Bold), not filled boxes: each image's
// sprite covers its own glyph texture, whose ink lies clear of the texture's edges in the digit's
// colour. Read along the centre column, "3" and "2" cross three strokes and "1" its one stem, "GO"
// none (its two letters are two blobs with clear columns between them, four strokes on the centre
// row); the row at three eighths of the height has no ink in its left half for "3" only (it opens
// to the left, where the "2"'s diagonal and the "1"'s stem cross that row).
TEST_F(DataBuilderMainSceneTest, TheCountdownsDigitsAreGlyphsOfTheirTexts)
{
    struct Digit
    {
        const char* text;
        int width;
        ColorRGBA32 color;
        int inkColumnRuns;    // separated runs of columns holding ink
        int centreColumnRuns; // strokes met along the centre column, bottom to top
        int centreRowRuns;    // strokes met along the centre row
        bool lowRowLeftInk;   // ink in the left half of the row at 3/8 of the height
    };
    const Digit digits[] = {
        {"3", 128, ColorRGBA32(230, 64, 51, 255), 1, 3, 1, false},
        {"2", 128, ColorRGBA32(242, 153, 38, 255), 1, 3, 1, true},
        {"1", 128, ColorRGBA32(242, 217, 51, 255), 1, 1, 1, true},
        {"GO", 244, ColorRGBA32(77, 217, 89, 255), 2, 0, 4, true},
    };
    for (int i = 0; i < 4; ++i)
    {
        const Digit& want = digits[i];
        SCOPED_TRACE(want.text);
        auto* image = Read<OrvexEngine::UI::Image>(*m_Level, 14513 + 5 * i);
        ASSERT_NE(image, nullptr);
        auto* sprite = dynamic_cast<Sprite*>(m_Level->At(370001 + 2 * i));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(Native(image->m_Sprite.Get()), sprite);
        Texture2D* texture = sprite->GetTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture, m_Level->At(370000 + 2 * i));
        const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
        ASSERT_EQ(width, want.width);
        ASSERT_EQ(height, 128);
        std::vector<ColorRGBA32> pixels(size_t(width * height));
        ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), int(pixels.size())));
        const auto at = [&](int x, int y) { return pixels[size_t(y * width + x)]; };
        const auto ink = [&](int x, int y) { return at(x, y).a >= 128; };
        // Runs of ink along a line of `count` pixels.
        const auto runs = [](int count, const auto& inked)
        {
            int found = 0;
            for (int k = 0; k < count; ++k)
                found += inked(k) && (k == 0 || !inked(k - 1)) ? 1 : 0;
            return found;
        };
        int inked = 0, clear = 0;
        bool edgesClear = true, colourKept = true;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const ColorRGBA32 pixel = at(x, y);
                inked += pixel.a >= 128 ? 1 : 0;
                clear += pixel.a == 0 ? 1 : 0;
                if ((x == 0 || y == 0 || x == width - 1 || y == height - 1) && pixel.a != 0)
                    edgesClear = false;
                if (pixel.r != want.color.r || pixel.g != want.color.g || pixel.b != want.color.b)
                    colourKept = false;
            }
        EXPECT_TRUE(edgesClear) << "the ink stays clear of the texture's edges";
        EXPECT_TRUE(colourKept) << "every pixel has the digit's colour, the coverage in its alpha";
        // A glyph, neither a box nor nothing.
        EXPECT_GT(inked, width * height / 10);
        EXPECT_GT(clear, width * height / 3);
        EXPECT_EQ(runs(width,
                       [&](int x)
                       {
                           for (int y = 0; y < height; ++y)
                               if (ink(x, y))
                                   return true;
                           return false;
                       }),
                  want.inkColumnRuns);
        EXPECT_EQ(runs(height, [&](int y) { return ink(width / 2, y); }), want.centreColumnRuns);
        EXPECT_EQ(runs(width, [&](int x) { return ink(x, height / 2); }), want.centreRowRuns);
        bool lowRowLeftInk = false;
        for (int x = 0; x < width / 2; ++x)
            lowRowLeftInk = lowRowLeftInk || ink(x, height * 3 / 8);
        EXPECT_EQ(lowRowLeftInk, want.lowRowLeftInk);
    }
}

TEST_F(DataBuilderMainSceneTest, TheGameManagerHoldsItsLightmapManagerAndTheTunablesWithRunningSpeeds)
{
    GameObject* game = Named(100, "Game Manager");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Scripts(*game), (std::vector<std::string>{"cGameManager", "cLightmapManager", "cBoostsManager"}));
    // The perk manager keeps its object across level loads: it has one of its own.
    GameObject* perks = Named(106, "Perk Manager");
    ASSERT_NE(perks, nullptr);
    EXPECT_EQ(Scripts(*perks), (std::vector<std::string>{"cCharacterPerkManager"}));
    auto* manager = Read<cGameManager>(*m_Level, 102);
    ASSERT_NE(manager, nullptr);
    GameObject* tweakablesObject = Named(130, "Tweakables");
    ASSERT_NE(tweakablesObject, nullptr);
    EXPECT_EQ(Native(manager->m_Tweakables.Get()), tweakablesObject);
    // The gadgets' and the audio's managers are set in the scene, so a run started right after the
    // level's Start finds them.
    EXPECT_EQ(Native(manager->m_BoostsManager), m_Level->At(104));
    EXPECT_EQ(Native(manager->m_AudioManager), m_Level->At(112));
    auto* tweakables = Read<cTweakables>(*m_Level, 132);
    ASSERT_NE(tweakables, nullptr);
    ASSERT_NE(tweakables->tweakMaximumSpeedPerEnvironment, nullptr);
    ASSERT_EQ(tweakables->tweakMaximumSpeedPerEnvironment->m_Length, kSpeedPerEnvironmentCount);
    for (int i = 0; i < kSpeedPerEnvironmentCount; ++i)
    {
        const float speed = (*tweakables->tweakMaximumSpeedPerEnvironment)[i];
        EXPECT_GT(speed, tweakables->tweakStartSpeed) << kSpeedPerEnvironmentNames[i];
        EXPECT_LE(speed, tweakables->tweakRunnerMaximumSpeed) << kSpeedPerEnvironmentNames[i];
    }
    EXPECT_EQ(ScriptingStringToCpp(tweakables->m_RemoteDataCRCName), "tweakables");
    // The prize chances keep their defaults.
    ASSERT_NE(tweakables->mysteryBoxPrizePercentages, nullptr);
    ASSERT_EQ(tweakables->mysteryBoxPrizePercentages->m_Length, kMysteryPrizeCount);
    EXPECT_EQ((*tweakables->mysteryBoxPrizePercentages)[PRIZE_STANDARD_DRONE], 15.0f);
    GameObject* sections = Named(120, "Sections Manager");
    ASSERT_NE(sections, nullptr);
    EXPECT_EQ(Scripts(*sections), (std::vector<std::string>{"cSectionsManager", "cPoolManager", "cSectionSetManager"}));
    auto* setManager = Read<cSectionSetManager>(*m_Level, 124);
    ASSERT_NE(setManager, nullptr);
    EXPECT_TRUE(setManager->m_LoadXMLOnStart) << "the set list is read at wake";
    EXPECT_EQ(ScriptingStringToCpp(setManager->m_XmlFileLocation), "/XMLs/setlist.xml");
    auto* track = Read<cSectionsManager>(*m_Level, 122);
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->m_MainSection.Get() != nullptr) << "no section yet";
    EXPECT_EQ(Native(track->m_PoolManager.Get()), m_Level->At(123));
}

TEST_F(DataBuilderMainSceneTest, TheRunnerCarriesItsControllerHolderDroneShadersAndCurves)
{
    auto* tags = Only<TagManager>(*m_MainData);
    ASSERT_NE(tags, nullptr);
    GameObject* player = Named(200, "Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetTag(), 6) << "the built-in tag \"Player\"";
    EXPECT_EQ(player->GetLayer(), 8u);
    EXPECT_EQ(tags->LayerToString(8), "Player");
    // The hub's tap to play sits on the hub's page, where its tap area is (mainData's "HUB").
    EXPECT_EQ(Scripts(*player), (std::vector<std::string>{"cCharacterController", "cAnimationController", "cInputManager"}));
    auto* controller = Read<cCharacterController>(*m_Level, 202);
    ASSERT_NE(controller, nullptr);
    GameObject* holder = Named(210, "Runner Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(Native(controller->m_RunnerHolder.Get()), holder);
    EXPECT_EQ(holder->GetComponent<Transform>().GetParent(), &player->GetComponent<Transform>());
    GameObject* drone = Named(220, "Drone");
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->GetComponent<Transform>().GetParent(), &player->GetComponent<Transform>());
    EXPECT_EQ(Scripts(*drone), (std::vector<std::string>{"cDrone", "cDroneAnimator"}));
    // Its model waits hidden under it, its animator on the drone's controller.
    auto* droneScript = Read<cDrone>(*m_Level, 222);
    ASSERT_NE(droneScript, nullptr);
    GameObject* model = Named(224, "Drone Model");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Native(droneScript->m_DroneObject.Get()), model);
    EXPECT_FALSE(model->IsActive());
    EXPECT_EQ(model->GetComponent<Transform>().GetParent(), &drone->GetComponent<Transform>());
    EXPECT_FLOAT_EQ(droneScript->m_fDuration, 30.0f);
    const struct
    {
        OrvexEngine::Ref<OrvexEngine::Shader> shader;
        const char* name;
    } shaders[] = {{controller->m_DefaultCharacterShader, "Sample/Character"},
                   {controller->m_DefaultGoldenCharacterShader, "Sample/Character Golden"},
                   {controller->m_LowEndCharacterShader, "Sample/Character Low End"},
                   {controller->m_LowEndGoldenCharacterShader, "Sample/Character Low End Golden"}};
    for (const auto& entry : shaders)
    {
        auto* shader = dynamic_cast<Shader*>(Native(entry.shader.Get()));
        ASSERT_NE(shader, nullptr) << entry.name;
        EXPECT_NE(shader->GetScript().find(std::string("Shader \"") + entry.name + "\""), std::string::npos) << entry.name;
    }
    for (OrvexEngine::AnimationCurve* curve :
         {controller->m_AnimationBlendHelper, controller->m_LaneMovementHelper, controller->m_JetpackMovementHelper})
    {
        ASSERT_NE(curve, nullptr);
        EXPECT_NE(curve->m_Ptr, nullptr);
    }
}

TEST_F(DataBuilderMainSceneTest, TheCameraTheFullScreenUIAndTheLaneBlockersCarryTheirTagsAndLayer)
{
    auto* tags = Only<TagManager>(*m_MainData);
    ASSERT_NE(tags, nullptr);
    GameObject* camera = Named(300, "Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetTag(), 5) << "the built-in tag \"MainCamera\"";
    EXPECT_EQ(Scripts(*camera), (std::vector<std::string>{"cCameraManager", "CurvedWorld_GlobalController",
                                                          "cCurvedWorldManager", "CurvedWorld_CameraUpdater", "Blur",
                                                          "cCameraBlurControl", "EnableCameraDepthInForward"}));
    GameObject* rig = Named(310, "Camera Rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(Scripts(*rig), (std::vector<std::string>{"cCameraFollow"}));
    // The full-screen overlay is the boot scene's, kept across loads.
    EXPECT_EQ(m_Level->At(400), nullptr);
    auto* fullscreen = dynamic_cast<GameObject*>(m_MainData->At(400));
    ASSERT_NE(fullscreen, nullptr);
    EXPECT_STREQ(fullscreen->GetName(), "Fullscreen UI");
    EXPECT_EQ(fullscreen->GetTag(), 20000) << "the first user tag, \"FullscreenUI\"";
    // A screen-space canvas with its group, raycaster and scaler; the loading picture with the
    // "{0}% Complete" label and the fill bar; the white screen off until a flash; the start-up
    // component on the overlay itself, which outlives the boot scene: its label climbs while the
    // game scene loads.
    EXPECT_EQ(Scripts(*fullscreen),
              (std::vector<std::string>{"GraphicRaycaster", "CanvasScaler", "cLoadingScreen", "cGameInit"}));
    EXPECT_NE(fullscreen->QueryComponent<UI::CanvasGroup>(), nullptr);
    auto* white = dynamic_cast<GameObject*>(m_MainData->At(430));
    ASSERT_NE(white, nullptr);
    EXPECT_STREQ(white->GetName(), "White Screen");
    EXPECT_FALSE(white->IsActive());
    auto* picture = dynamic_cast<GameObject*>(m_MainData->At(407));
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->GetName(), "Loading Picture");
    EXPECT_EQ(m_MainData->At(440), nullptr) << "no start-up object of its own, which the game scene's load destroyed";
    EXPECT_EQ(tags->LayerToString(23), "LaneBlockers");
    for (const auto& [pathID, name] : std::vector<std::pair<SInt64, const char*>>{{510, "Lane Blocker Left"}, {520, "Lane Blocker Right"}})
    {
        GameObject* blocker = Named(pathID, name);
        ASSERT_NE(blocker, nullptr);
        EXPECT_EQ(blocker->GetLayer(), 23u) << name;
        EXPECT_NE(dynamic_cast<BoxCollider*>(m_Level->At(pathID + 2)), nullptr) << name;
    }
}

// The run camera: a child of the rig that follows the runner (a child of "Player"), far clip 255,
// clearing to the fog colour, its Animator on the camera controller; the curved world's fog has one
// entry per environment, each its own colour; the sun carries a colour pair per environment and
// the menu pair; the five lightmaps are resources at the lightmap manager's paths.
TEST_F(DataBuilderMainSceneTest, TheRunCameraTheFogTheSunAndTheLightmapsAreSetUp)
{
    GameObject* player = Named(200, "Player");
    GameObject* rig = Named(310, "Camera Rig");
    GameObject* camera = Named(300, "Main Camera");
    ASSERT_TRUE(player != nullptr && rig != nullptr && camera != nullptr);
    EXPECT_EQ(rig->GetComponent<Transform>().GetParent(), &player->GetComponent<Transform>());
    EXPECT_EQ(camera->GetComponent<Transform>().GetParent(), &rig->GetComponent<Transform>());
    auto* lens = dynamic_cast<Camera*>(m_Level->At(302));
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->GetFar(), 255.0f);
    EXPECT_EQ(lens->GetClearFlags(), 2u) << "solid colour, which the fog colour paints";
    auto* animator = dynamic_cast<Animator*>(m_Level->At(306));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->m_Controller.GetInstanceID(), m_Shared->IDOf(1250));

    auto* curved = Read<cCurvedWorldManager>(*m_Level, 308);
    ASSERT_NE(curved, nullptr);
    ASSERT_NE(curved->m_FogPerEnvironment, nullptr);
    ASSERT_EQ(curved->m_FogPerEnvironment->m_Length, 4);
    std::set<std::vector<float>> colours;
    for (int i = 0; i < 4; ++i)
    {
        const cFogForScene* fog = (*curved->m_FogPerEnvironment)[i];
        ASSERT_NE(fog, nullptr);
        EXPECT_EQ(fog->m_Environment, static_cast<eEnvironment>(i));
        EXPECT_LT(fog->m_FogStart, fog->m_FogEnd);
        EXPECT_LE(fog->m_FogEnd, 255.0f) << "the fog closes before the far clip";
        colours.insert({fog->m_FogColour.r, fog->m_FogColour.g, fog->m_FogColour.b});
    }
    EXPECT_EQ(colours.size(), 4u) << "a distinct colour per environment";
    auto* controller = Read<CurvedWorld_GlobalController>(*m_Level, 307);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->enableFog);

    auto* sun = Read<cLightAdjustment>(*m_Level, 603);
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(sun->m_LightsPerScene, nullptr);
    ASSERT_EQ(sun->m_LightsPerScene->m_Length, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((*sun->m_LightsPerScene)[i]->m_Environment, static_cast<eEnvironment>(i));
    EXPECT_GT(sun->m_MenuDirectionalLight.r, 0.0f);

    // The track's floors draw with the curved world's own shader.
    auto* floor = dynamic_cast<Material*>(m_Shared->At(1260));
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(floor->GetShader(), nullptr);
    EXPECT_STREQ(floor->GetShader()->GetName(), "CurvedWorld-Unlit");
    auto* ground = dynamic_cast<Renderer*>(m_Level->At(503));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetMaterial(0).GetInstanceID(), m_Shared->IDOf(1260));

    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    const char* const lightmaps[] = {"env_jungle_section00_lightmap", "env_jungle_lightmap", "env_town_lightmap",
                                     "env_snow_lightmap", "env_base_lightmap"};
    for (int slot = 0; slot < 5; ++slot)
    {
        const std::string path = std::string("lightmaps/") + lightmaps[slot];
        EXPECT_NE(dynamic_cast<Texture2D*>(m_Shared->At(1255 + slot)), nullptr) << path;
        bool found = false;
        for (const auto& [key, texture] : resources->GetContainer())
            if (key == path)
            {
                found = true;
                EXPECT_EQ(texture.GetInstanceID(), m_Shared->IDOf(1255 + slot)) << path;
            }
        EXPECT_TRUE(found) << path;
    }
}

// The runner's parachute: a child of "Player" whose Animator plays the parachute controller, the
// animation controller's scene reference; the box runner's own Animator plays the runner's.
TEST_F(DataBuilderMainSceneTest, TheParachuteAndTheBoxRunnerHaveTheirControllers)
{
    GameObject* player = Named(200, "Player");
    GameObject* parachute = Named(230, "Parachute");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(parachute, nullptr);
    EXPECT_EQ(parachute->GetComponent<Transform>().GetParent(), &player->GetComponent<Transform>());
    auto* animator = dynamic_cast<Animator*>(m_Level->At(232));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->m_Controller.GetInstanceID(), m_Shared->IDOf(1230));
    auto* animation = Read<cAnimationController>(*m_Level, 203);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(Native(animation->m_ParachuteAnimator.Get()), animator);
    auto* runnerAnimator = dynamic_cast<Animator*>(m_Shared->At(8130));
    ASSERT_NE(runnerAnimator, nullptr);
    EXPECT_EQ(runnerAnimator->m_Controller.GetInstanceID(), m_Shared->IDOf(1201));
    EXPECT_EQ(runnerAnimator->GetGameObjectPtr(), m_Shared->At(8100));
}

TEST_F(DataBuilderMainSceneTest, TheBoxRunnerIsTheResourceCharactersBrisko)
{
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    const ResourceManager::Range found = resources->GetPathRange("characters/brisko");
    ASSERT_EQ(std::distance(found.first, found.second), 1);
    auto* runner = dynamic_cast<GameObject*>(PPtrDereference(found.first->second.GetInstanceID()));
    ASSERT_NE(runner, nullptr);
    EXPECT_STREQ(runner->GetName(), "Brisko");
    EXPECT_EQ(Scripts(*runner), (std::vector<std::string>{"cRunner", "cCharacterAnimationEvents", "cGadgetScaler"}));
    auto* script = Read<cRunner>(*m_Shared, 8102);
    ASSERT_NE(script, nullptr);
    // The gadgets hang by the runner's own per-kind lists; the scaler keeps its defaults.
    ASSERT_NE(script->m_GadgetOffset, nullptr);
    ASSERT_NE(script->m_GadgetScale, nullptr);
    ASSERT_EQ(script->m_GadgetOffset->m_Length, BOOST_COUNT);
    ASSERT_EQ(script->m_GadgetScale->m_Length, BOOST_COUNT);
    EXPECT_EQ((*script->m_GadgetOffset)[BOOST_JETPACK].z, -0.35f);
    for (int k = 0; k < BOOST_COUNT; ++k)
        EXPECT_GE((*script->m_GadgetScale)[k].x, 1.0f) << k;
    auto* scaler = Read<cGadgetScaler>(*m_Shared, 330010);
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->m_JetpackScale.y, 1.0f);
    EXPECT_EQ(scaler->m_MultiplierOffset.y, 0.0f);
    auto* mesh = dynamic_cast<GameObject*>(Native(script->m_RunnerMesh.Get()));
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "Brisko Mesh");
    ASSERT_NE(script->m_GadgetAttachPoint, nullptr);
    ASSERT_EQ(script->m_GadgetAttachPoint->m_Length, static_cast<int>(eGadgetAttachPoint::COUNT));
    EXPECT_STREQ(reinterpret_cast<GameObject*>((*script->m_GadgetAttachPoint)[static_cast<int>(eGadgetAttachPoint::HIP_POINT)]->m_CachedPtr)->GetName(),
                 "Brisko Hip");
}

// The character select's models: for each of the 25 members of the strip a resource
// "CharacterSelect/" + member, a box of the member's colour with the menu animator controller, a
// "Bip01 Pelvis" child and the gun manager with its two guns.
TEST_F(DataBuilderMainSceneTest, TheCharacterSelectModelsAreResourcesWithTheirControllerPelvisAndGuns)
{
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    int found = 0;
    for (int member = 0; member < CHARACTER_COUNT; ++member)
    {
        if (member == RizozeRadiriz_swimsuit || member == Brisko_Swimsuit)
            continue;
        std::string path = std::string("characterselect/") + GetRunnerName(member);
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        SCOPED_TRACE(path);
        const ResourceManager::Range range = resources->GetPathRange(path);
        ASSERT_EQ(std::distance(range.first, range.second), 1);
        auto* model = dynamic_cast<GameObject*>(PPtrDereference(range.first->second.GetInstanceID()));
        ASSERT_NE(model, nullptr);
        EXPECT_STREQ(model->GetName(), GetRunnerName(member));
        EXPECT_EQ(Scripts(*model), (std::vector<std::string>{"cCharacterSelectGunManager"}));
        auto* animator = model->QueryComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->m_Controller.GetInstanceID(), m_Shared->IDOf(68199));
        bool pelvis = false;
        for (unsigned i = 0; i < model->GetTransform().GetChildrenCount(); ++i)
            pelvis |= std::string(model->GetTransform().GetChild(i).GetGameObject().GetName()) == "Bip01 Pelvis";
        EXPECT_TRUE(pelvis);
        ++found;
    }
    EXPECT_EQ(found, 25);
    auto* left = Read<cWeapon>(*m_Shared, 68213);
    auto* right = Read<cWeapon>(*m_Shared, 68216);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    auto* guns = Read<cCharacterSelectGunManager>(*m_Shared, 68204); // after the guns it references
    ASSERT_NE(guns, nullptr);
    EXPECT_EQ(guns->m_LeftHandGun.Get(), left);
    EXPECT_EQ(guns->m_RightHandGun.Get(), right);
}

// The audio manager's clips are resources at the paths its tables give (the sounds a tenth of a
// second, the music three seconds and the ambiences two, Ogg), each its own tone; those a run plays
// (the recorded run's, from the hub to its results) load their data with the clip, so a run opens
// none mid-play, and the rest are opened when first played; the manager
// names the scene's two music sources, quiet and not playing on their own; the water strip's
// timed material has the timer property its shader timer drives.
TEST_F(DataBuilderMainSceneTest, TheAudioManagersClipsAreResourcesAndItsMusicSourcesAreTheScenes)
{
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    struct Table
    {
        std::vector<const char*> paths;
        float seconds;
        int compression;
    };
    Table tables[3] = {{{}, 0.1f, 0}, {{}, 3.0f, 1}, {{}, 2.0f, 1}};
    for (int i = 0; i < cAudioManager::kCommonSounds; ++i)
        tables[0].paths.push_back(cAudioManager::SoundPath(i));
    for (int i = 0; i < static_cast<int>(eMusic::COUNT); ++i)
        tables[1].paths.push_back(cAudioManager::MusicPath(static_cast<eMusic>(i)));
    for (int i = 0; i < static_cast<int>(eEnvironment::COUNT); ++i)
        tables[2].paths.push_back(cAudioManager::AmbientPath(static_cast<eEnvironment>(i)));
    // Every clip the recorded run plays (the manager's and the scene's and voice sets' others).
    const std::set<std::string> playedInARun = {
        "ChromaticGemCollect1", "ChromaticGemCollect2", "ChromaticGemCollect3", "ChromaticGemCollect4",
        "ChromaticGemCollect5", "Countdown", "DirtFootstep1", "DirtFootstep2", "DirtFootstep3",
        "DirtFootstep4", "DirtFootstep5", "DirtFootstep6", "DirtFootstep7", "DirtFootstep8", "DirtJump",
        "DirtLand", "DirtSlide", "GameOverJingle", "Go", "HighSwoosh", "JungleAmbience", "LowSwoosh",
        "MaleDeathImpactVB", "MaleJump1", "MaleJump3", "MaleJumpVB3", "MaleLand1", "MaleLand2", "MaleLand3",
        "MaleLandVB2", "MenuSwipe", "MetalFootstep1", "MetalFootstep2", "MetalFootstep3", "MetalFootstep4",
        "MetalFootstep5", "MetalFootstep6", "MetalFootstep7", "MetalFootstep8", "MetalJump", "MetalLand",
        "PickUpCollected", "ResultsFlowElements", "RunnerIgLong1", "RunnerIgLoop2", "RunnerThemev1",
        "VillianBaseAmbience"};
    std::set<int32_t> distinct;
    size_t preloaded = 0;
    for (const Table& table : tables)
        for (const char* path : table.paths)
        {
            SCOPED_TRACE(path);
            std::string lowered = path;
            std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            const ResourceManager::Range found = resources->GetPathRange(lowered);
            ASSERT_EQ(std::distance(found.first, found.second), 1);
            auto* clip = dynamic_cast<AudioClip*>(PPtrDereference(found.first->second.GetInstanceID()));
            ASSERT_NE(clip, nullptr);
            EXPECT_FLOAT_EQ(clip->m_Length, table.seconds);
            EXPECT_EQ(clip->m_CompressionFormat, table.compression);
            const bool played = playedInARun.count(clip->GetName()) != 0;
            EXPECT_EQ(clip->m_PreloadAudioData, played) << (played ? "played in a run" : "opened when first played");
            if (distinct.insert(clip->GetInstanceID()).second && clip->m_PreloadAudioData)
                ++preloaded;
        }
    EXPECT_EQ(distinct.size(), 78u) << "the equip sound shares the button's clip";
    EXPECT_EQ(preloaded, 18u) << "the manager's clips of the recorded run";

    GameObject* audio = Named(110, "Audio Manager");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(Scripts(*audio), (std::vector<std::string>{"cAudioManager"}));
    auto* manager = Read<cAudioManager>(*m_Level, 112);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->m_Channels, nullptr);
    EXPECT_EQ(manager->m_Channels->m_Length, cAudioManager::kDefaultChannels);
    ASSERT_NE(manager->m_MusicSource, nullptr);
    ASSERT_EQ(manager->m_MusicSource->m_Length, 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* source = dynamic_cast<AudioSource*>(Native((*manager->m_MusicSource)[i]));
        ASSERT_NE(source, nullptr) << i;
        EXPECT_EQ(source, m_Level->At(115 + 3 * i));
        EXPECT_FALSE(source->GetPlayOnAwake());
        EXPECT_FLOAT_EQ(source->GetVolume(), cAudioManager::kMusicVolume);
    }

    // The crash checks' water strip looks like the section water but carries no timer or table:
    // those are on the water a player meets (JUNGLE's straight 01).
    GameObject* water = Named(540, "Water Strip");
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(Scripts(*water).empty());
    auto* renderer = water->QueryComponent<Renderer>();
    ASSERT_NE(renderer, nullptr);
    auto* material = dynamic_cast<Material*>(PPtrDereference(renderer->GetMaterial(0).GetInstanceID()));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "jungle_water_surface");
}

// The game-over page counts the continue offer down from 3 on its own text; at 0 (the offer
// declined) it shows the results page through the UI manager (the run's tests play it; the
// results' home button ends the run).
TEST_F(DataBuilderMainSceneTest, TheGameOverPagesContinueCountdownShowsTheResults)
{
    auto* timer = Read<cCountdownTimer>(*m_MainData, 50004);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->m_StartingNumber, 3);
    EXPECT_TRUE(timer->m_PauseWhenPopupsOpen);
    auto* countdown = dynamic_cast<GameObject*>(m_MainData->At(50000));
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->GetTransform().GetParent(), &static_cast<GameObject*>(m_MainData->At(15109))->GetTransform());
    ASSERT_NE(timer->m_ActionOnCompletion, nullptr);
    auto* calls = timer->m_ActionOnCompletion->m_PersistentCalls->m_Calls;
    ASSERT_EQ(calls->m_Size, 1);
    auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, 0));
    EXPECT_EQ(ScriptingStringToCpp(call->m_MethodName), "ShowPage");
    EXPECT_EQ(call->m_Mode, OrvexEngine::Events::PersistentListenerMode::String);
    EXPECT_EQ(ScriptingStringToCpp(call->m_Arguments->m_StringArgument), "Results_Results");
}

// The game-over page's continue offer: the one-button holder (shown) holds a continue cell for
// "Continue_Running" with its price text and currency icon, its button buying through the cell;
// the two-button holder (hidden) another such cell and the video button, which calls the page's
// continue choice; the choice names both holders and is the countdown's, so that a purchase
// replayed after the top-up popup is asked for while it counts.
TEST_F(DataBuilderMainSceneTest, TheGameOverPageOffersTheContinueInOneOrTwoButtons)
{
    auto* page = dynamic_cast<GameObject*>(m_MainData->At(15109));
    ASSERT_NE(page, nullptr);
    auto* choice = Read<cContinueButtonChoice>(*m_MainData, 66045);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(dynamic_cast<MonoBehaviour*>(m_MainData->At(66045))->GetGameObjectPtr(), page);
    const struct
    {
        SInt64 holder;
        bool shown;
        OrvexEngine::Ref<OrvexEngine::GameObject> cContinueButtonChoice::*field;
    } holders[] = {{66000, true, &cContinueButtonChoice::m_OneButtonHolder}, {66020, false, &cContinueButtonChoice::m_TwoButtonHolder}};
    for (const auto& h : holders)
    {
        SCOPED_TRACE(h.holder);
        auto* holder = dynamic_cast<GameObject*>(m_MainData->At(h.holder));
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->IsActive(), h.shown);
        EXPECT_EQ(holder->GetTransform().GetParent(), &page->GetTransform());
        EXPECT_EQ(Native((choice->*h.field).Get()), holder);
        // The cell (object, rect, renderer, image, button, cell; price and icon four each).
        const SInt64 c = h.holder + 2;
        auto* cellObject = dynamic_cast<GameObject*>(m_MainData->At(c));
        ASSERT_NE(cellObject, nullptr);
        EXPECT_EQ(cellObject->GetTransform().GetParent(), &holder->GetTransform());
        auto* price = Read<TMPro::TextMeshProUGUI>(*m_MainData, c + 9);
        auto* icon = Read<OrvexEngine::UI::Image>(*m_MainData, c + 13);
        Read<OrvexEngine::UI::Image>(*m_MainData, c + 3);
        auto* cell = Read<cStoreItemContinue>(*m_MainData, c + 5);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(ScriptingStringToCpp(cell->m_KestroItemID), "Continue_Running");
        EXPECT_EQ(ScriptingStringToCpp(cell->m_FreeText), "FREE");
        ASSERT_NE(cell->m_PriceText, nullptr);
        EXPECT_EQ(cell->m_PriceText->m_TextMeshPro.Get(), price);
        EXPECT_EQ(cell->m_CurrencyIcon.Get(), icon);
        auto* button = Read<OrvexEngine::UI::Button>(*m_MainData, c + 4);
        ASSERT_NE(button, nullptr);
        auto* calls = button->m_OnClick->m_PersistentCalls->m_Calls;
        ASSERT_EQ(calls->m_Size, 1);
        auto* call = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(calls, 0));
        EXPECT_EQ(ScriptingStringToCpp(call->m_MethodName), "PurchaseItem");
        EXPECT_EQ(static_cast<Managed::ObjectHeader*>(call->m_Target), reinterpret_cast<Managed::ObjectHeader*>(cell));
    }
    auto* video = dynamic_cast<GameObject*>(m_MainData->At(66036));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetTransform().GetParent(), &static_cast<GameObject*>(m_MainData->At(66020))->GetTransform());
    Read<OrvexEngine::UI::Image>(*m_MainData, 66039);
    auto* videoButton = Read<OrvexEngine::UI::Button>(*m_MainData, 66040);
    ASSERT_NE(videoButton, nullptr);
    auto* videoCalls = videoButton->m_OnClick->m_PersistentCalls->m_Calls;
    ASSERT_EQ(videoCalls->m_Size, 1);
    auto* videoCall = *static_cast<OrvexEngine::Events::PersistentCall**>(Managed::ListElementAddress(videoCalls, 0));
    EXPECT_EQ(ScriptingStringToCpp(videoCall->m_MethodName), "VideoButtonPressed");
    EXPECT_EQ(static_cast<Managed::ObjectHeader*>(videoCall->m_Target), reinterpret_cast<Managed::ObjectHeader*>(choice));

    Read<TMPro::TextMeshProUGUI>(*m_MainData, 50003);
    auto* timer = Read<cCountdownTimer>(*m_MainData, 50004);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->m_ContinueButtonChoiceController.Get(), choice);
}

// The crash checks' fixtures on the runner's straight path, in the order it would meet them: the
// "Collision_Hit" crate across the left and middle lanes, the drowning water strip (layer 22) and the
// "Collision_Laser" gate between two lane-blocker posts, each inactive (a player's run meets only the
// obstacles its sections deal; a check that needs one turns it on); the tag manager names the
// collision tags and the runner's layers; the box runner's trigger is a kinematic capsule with the
// collision handler.
TEST_F(DataBuilderMainSceneTest, TheObstaclesTheCollisionTagsAndTheRunnersTriggerAreThere)
{
    auto* tags = Only<TagManager>(*m_MainData);
    ASSERT_NE(tags, nullptr);
    const char* collisionTags[] = {"Collision_Hit", "Collision_Hit_Obstacle", "Collision_Hit_Crate", "Collision_Hit_Ignore_Slide",
                                   "Collision_Stumble", "Collision_Stumble_Obstacle", "Collision_Fall", "Collision_Laser",
                                   "Collision_Laser_Obstacle", "Pickup_Magnet", "Pickup_Jetpack", "Pickup_Cloak", "Pickup_SloMo",
                                   "Pickup_MultiplierGadget", "Trigger_Helper_Slide", "Trigger_Helper_Jump", "Trigger_Helper_Pass",
                                   "Trigger_Animation"};
    for (int i = 0; i < static_cast<int>(std::size(collisionTags)); ++i)
        EXPECT_EQ(tags->TagToString(20001 + i), collisionTags[i]);
    const std::pair<unsigned, const char*> layers[] = {{22, "DeathWater"}, {23, "LaneBlockers"}, {25, "Pickups"},
                                                       {26, "Gems"}, {27, "SectionAnimations"}, {28, "ObstacleStatistics"},
                                                       {29, "DailyLetters"}, {30, "LightSwitches"}, {31, "MysteryBox"},
                                                       {16, "MenuScrollCharacter"}, {17, "Results3DObject"}};
    for (const auto& [layer, name] : layers)
        EXPECT_EQ(tags->LayerToString(layer), name) << layer;

    struct Obstacle
    {
        SInt64 pathID;
        const char* name;
        const char* tag;
        unsigned layer;
        float z;
    };
    const Obstacle obstacles[] = {{530, "Crate", "Collision_Hit", 0, 60.0f},
                                  {540, "Water Strip", "Untagged", RUNNER_LAYER_WATER, 100.0f},
                                  {550, "Laser Gate", "Collision_Laser", 0, 140.0f},
                                  {560, "Laser Gate Post Left", "Untagged", RUNNER_LAYER_BLOCKER, 140.0f},
                                  {570, "Laser Gate Post Right", "Untagged", RUNNER_LAYER_BLOCKER, 140.0f}};
    for (const Obstacle& o : obstacles)
    {
        GameObject* object = Named(o.pathID, o.name);
        ASSERT_NE(object, nullptr) << o.name;
        EXPECT_EQ(tags->TagToString(object->GetTag()), o.tag) << o.name;
        EXPECT_EQ(object->GetLayer(), o.layer) << o.name;
        auto* box = dynamic_cast<BoxCollider*>(m_Level->At(o.pathID + 2));
        ASSERT_NE(box, nullptr) << o.name;
        EXPECT_FALSE(box->GetIsTrigger()) << o.name;
        EXPECT_EQ(object->GetTransform().GetLocalPosition().z, o.z) << o.name;
        EXPECT_FALSE(object->IsActive()) << o.name << " is on the track of every run";
    }
    // The crate, the water and the gate cross the left and middle lanes (x -2 and 0, the box from
    // -3 to 1) and leave the right one (x 2) free, so that a run on the laid track gets past them;
    // the gate's right post stands between the middle and right lanes.
    for (SInt64 pathID : {530, 540, 550})
    {
        const Transform& box = static_cast<GameObject*>(m_Level->At(pathID))->GetTransform();
        EXPECT_EQ(box.GetLocalPosition().x - box.GetLocalScale().x * 0.5f, -3.0f) << pathID;
        EXPECT_EQ(box.GetLocalPosition().x + box.GetLocalScale().x * 0.5f, 1.0f) << pathID;
    }
    EXPECT_EQ(static_cast<GameObject*>(m_Level->At(570))->GetTransform().GetLocalPosition().x, 1.2f);

    auto* runner = Read<cRunner>(*m_Shared, 8102);
    ASSERT_NE(runner, nullptr);
    auto* trigger = dynamic_cast<GameObject*>(Native(runner->m_PlayerCollider.Get()));
    ASSERT_NE(trigger, nullptr);
    EXPECT_STREQ(trigger->GetName(), "Brisko Collider");
    EXPECT_EQ(Scripts(*trigger), (std::vector<std::string>{"cRunnerCollisions"}));
    auto* body = dynamic_cast<Rigidbody*>(m_Shared->At(8122));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->GetIsKinematic());
    auto* capsule = dynamic_cast<CapsuleCollider*>(m_Shared->At(8123));
    ASSERT_NE(capsule, nullptr);
    EXPECT_TRUE(capsule->GetIsTrigger());
    auto* collisions = Read<cRunnerCollisions>(*m_Shared, 8124);
    ASSERT_NE(collisions, nullptr);
    EXPECT_EQ(Native(collisions->m_Collider.Get()), capsule);
    EXPECT_EQ(collisions->m_DefaultPelvisPositionY, 0.8f);
    ASSERT_NE(Native(collisions->m_Pelvis.Get()), nullptr);
    // The feet: a fall-reacting body part at the soles, on a kinematic body of its own, below the pelvis.
    auto* feet = static_cast<GameObject*>(m_Shared->At(330000));
    ASSERT_NE(feet, nullptr);
    EXPECT_EQ(Scripts(*feet), (std::vector<std::string>{"cRunnerBodyPartCollision"}));
    EXPECT_EQ(feet->GetTransform().GetParent(), &static_cast<GameObject*>(m_Shared->At(8107))->GetTransform());
    auto* feetBody = dynamic_cast<Rigidbody*>(m_Shared->At(330003));
    ASSERT_NE(feetBody, nullptr);
    EXPECT_TRUE(feetBody->GetIsKinematic());
    auto* feetBox = feet->QueryComponent<BoxCollider>();
    ASSERT_NE(feetBox, nullptr);
    EXPECT_TRUE(feetBox->GetIsTrigger());
    auto* part = Read<cRunnerBodyPartCollision>(*m_Shared, 330004);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->m_SpecificCollision, eSpecificCollision::FALL);
    // Every contact asks the game manager's boosts manager for a jetpack.
    auto* game = Read<cGameManager>(*m_Level, 102);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Native(game->m_BoostsManager), m_Level->At(104));
}

// The pooled obstacles meet the runner through a solid box on their body, tagged with the death it
// gives (whether a slide, the drone or invincibility spares the runner), on a kinematic body since
// the pools move them; a turn's wall past the bend closes the lanes it blocks, so that a missed
// turn kills.
TEST_F(DataBuilderMainSceneTest, ThePooledObstaclesAndTheTurnsWallsNameTheirDeaths)
{
    auto* tags = Only<TagManager>(*m_MainData);
    ASSERT_NE(tags, nullptr);
    const std::pair<const char*, const char*> kinds[] = {
        {"Falling_Tree", "Collision_Hit_Ignore_Slide"}, {"Truck", "Collision_Hit_Ignore_Slide"},
        {"Cable_Car", "Collision_Hit_Ignore_Slide"},    {"Base_Door", "Collision_Hit_Ignore_Slide"},
        {"Oil_Barrel", "Collision_Stumble_Obstacle"},  {"bollards", "Collision_Stumble_Obstacle"},
        {"snow_fence", "Collision_Stumble_Obstacle"},  {"Laser_Emitter", "Collision_Laser_Obstacle"},
        {"Obstacle_jump_slide_sign", "Collision_Hit_Ignore_Slide"}, {"Obstacle_slide_sign", "Collision_Hit_Ignore_Slide"},
        {"Destructible_crate", "Collision_Hit_Crate"}, {"Obstacle_lane_block", "Collision_Hit_Obstacle"}};
    std::map<std::string, int> perKind;
    for (SInt64 pathID = 62000; pathID < 62040; ++pathID)
    {
        auto* box = dynamic_cast<BoxCollider*>(m_Shared->At(pathID));
        ASSERT_NE(box, nullptr) << pathID;
        EXPECT_FALSE(box->GetIsTrigger()) << pathID;
        GameObject& body = box->GetGameObject();
        Transform* root = body.GetComponent<Transform>().GetParent();
        ASSERT_NE(root, nullptr) << pathID;
        const std::string prefab = root->GetGameObject().GetName();
        // A crate's burst finds its mesh by the name "destructible_crate".
        if (prefab.rfind("Destructible_crate_", 0) == 0)
            EXPECT_EQ(body.GetName(), "d" + prefab.substr(1)) << pathID;
        else
            EXPECT_STREQ(body.GetName(), "Body") << pathID;
        const char* tag = nullptr;
        for (const auto& [prefix, kindTag] : kinds)
            if (prefab.rfind(prefix, 0) == 0)
            {
                tag = kindTag;
                ++perKind[prefix];
            }
        ASSERT_NE(tag, nullptr) << prefab;
        EXPECT_EQ(tags->TagToString(body.GetTag()), tag) << prefab;
        EXPECT_EQ(body.GetLayer(), 0u) << prefab;
        auto* rigidbody = dynamic_cast<Rigidbody*>(m_Shared->At(pathID + 40));
        ASSERT_NE(rigidbody, nullptr) << prefab;
        EXPECT_TRUE(rigidbody->GetIsKinematic()) << prefab;
        EXPECT_EQ(&rigidbody->GetGameObject(), &body) << prefab;
    }
    for (const auto& [prefix, tag] : kinds)
        EXPECT_GE(perKind[prefix], 1) << prefix;

    // The walls: the turn's type (1 right, 2 left, 3 the T-junction) gives where the way goes on.
    for (SInt64 wall = 62100; wall < 62160; wall += 5)
    {
        auto* object = dynamic_cast<GameObject*>(m_Shared->At(wall));
        ASSERT_NE(object, nullptr) << wall;
        EXPECT_EQ(tags->TagToString(object->GetTag()), "Collision_Hit") << wall;
        auto* box = dynamic_cast<BoxCollider*>(m_Shared->At(wall + 4));
        ASSERT_NE(box, nullptr) << wall;
        EXPECT_FALSE(box->GetIsTrigger()) << wall;
        const Transform& at = object->GetComponent<Transform>();
        Transform* meshes = at.GetParent();
        ASSERT_TRUE(meshes != nullptr && meshes->GetParent() != nullptr) << wall;
        const std::string section = meshes->GetParent()->GetGameObject().GetName();
        const Vector3f position = at.GetLocalPosition();
        const Vector3f scale = at.GetLocalScale();
        // Lanes 2 apart, 2 wide: a wall closes the lanes whose centres its box covers.
        const auto covers = [&](float centre, float size, float lane) { return std::abs(lane - centre) < size * 0.5f; };
        EXPECT_GE(scale.y, 2.5f) << section; // no jump clears it
        if (section.size() >= 2 && section.compare(section.size() - 2, 2, "01") == 0)
        {
            // The T-junction: straight on past the bend, every lane.
            EXPECT_EQ(position.x, 0.0f) << section;
            EXPECT_LT(position.z, -15.0f) << section;
            for (float lane : {-2.0f, 0.0f, 2.0f})
                EXPECT_TRUE(covers(position.x, scale.x, lane)) << section << " lane " << lane;
        }
        else
        {
            // A left turn's way out runs along +x (its right lane at z -2), a right turn's along -x
            // (its left lane at z -2): the wall across the way out closes z -2 and 0, not z 2.
            const bool left = section.compare(section.size() - 2, 2, "02") == 0;
            EXPECT_EQ(position.x, left ? 18.0f : -18.0f) << section;
            EXPECT_TRUE(covers(position.z, scale.z, -2.0f) && covers(position.z, scale.z, 0.0f)) << section;
            EXPECT_FALSE(covers(position.z, scale.z, 2.0f)) << section;
        }
    }
}

// The water a player may drown in: JUNGLE's straight 01 (one the sections manager draws) holds a
// solid layer-22 strip across its left lane (local x 2: the sections run toward local -z) 46 m in,
// past the rows its sets lay, low enough to be jumped, with its layer-10 surface, which the runner's water-effects trigger meets.
TEST_F(DataBuilderMainSceneTest, AJungleStraightHoldsWaterAcrossOneLane)
{
    auto* water = dynamic_cast<GameObject*>(m_Shared->At(360000));
    ASSERT_NE(water, nullptr);
    EXPECT_STREQ(water->GetName(), "Water");
    EXPECT_EQ(water->GetLayer(), unsigned(RUNNER_LAYER_WATER));
    EXPECT_TRUE(water->IsActive());
    auto* box = dynamic_cast<BoxCollider*>(m_Shared->At(360002));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetIsTrigger());
    const Transform& at = water->GetComponent<Transform>();
    Transform* meshes = at.GetParent();
    ASSERT_TRUE(meshes != nullptr && meshes->GetParent() != nullptr);
    EXPECT_STREQ(meshes->GetParent()->GetGameObject().GetName(), "env_JUNGLE_section01");
    const Vector3f position = at.GetLocalPosition();
    const Vector3f scale = at.GetLocalScale();
    const auto covers = [&](float lane) { return std::abs(lane - position.x) < scale.x * 0.5f; };
    EXPECT_TRUE(covers(2.0f));
    EXPECT_FALSE(covers(0.0f));
    EXPECT_FALSE(covers(-2.0f));
    EXPECT_FLOAT_EQ(position.z, -21.0f);
    EXPECT_LE(position.y + scale.y * 0.5f, 0.1f) << "a jump clears it";
    auto* surface = dynamic_cast<GameObject*>(m_Shared->At(360005));
    ASSERT_NE(surface, nullptr);
    EXPECT_STREQ(surface->GetName(), "Water Surface");
    EXPECT_EQ(surface->GetLayer(), 10u);
    EXPECT_EQ(surface->GetComponent<Transform>().GetParent(), &at);
    // Its material's timer runs at the entry its material table gives that material.
    EXPECT_EQ(Scripts(*water), (std::vector<std::string>{"cShaderTimeMod", "cTimePerMaterialValue"}));
    auto* renderer = water->QueryComponent<Renderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    auto* material = dynamic_cast<Material*>(PPtrDereference(renderer->GetMaterial(0).GetInstanceID()));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "jungle_water_surface");
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(FastPropertyName("_QVmodtimer")), 1u);
    auto* timer = Read<cShaderTimeMod>(*m_Shared, 390000);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(Managed::StringToUTF8(timer->m_MaterialPropertyName), "_QVmodtimer");
    auto* table = Read<cTimePerMaterialValue>(*m_Shared, 390001);
    ASSERT_NE(table, nullptr);
    float multiplier = 0.0f, period = 0.0f;
    table->GetTimers(Managed::StringNew(material->GetName()), multiplier, period);
    EXPECT_FLOAT_EQ(multiplier, 1.0f);
    EXPECT_FLOAT_EQ(period, 20.0f);
    EXPECT_FLOAT_EQ(timer->m_TimeMultiplier, multiplier);
    EXPECT_FLOAT_EQ(timer->m_TimeMax, period);
    auto* manager = Read<cSectionsManager>(*m_Level, 122);
    ASSERT_NE(manager, nullptr);
    bool drawn = false;
    for (int32_t i = 0; i < manager->m_SectionsAllowedList->m_Size; ++i)
        drawn = drawn || *static_cast<int32_t*>(Managed::ListElementAddress(manager->m_SectionsAllowedList, i)) == 1;
    EXPECT_TRUE(drawn) << "the sections manager never draws JUNGLE's straight 01";
}

// What the character controller switches on a new model without a test: the gem magnet's trigger
// (off until a magnet runs) and the footstep effects, the model's effect list beside its Animator
// (where the run clip's "Footstep" events arrive) with the dust at the hip.
TEST_F(DataBuilderMainSceneTest, TheBoxRunnerHasItsMagnetTriggerAndFootsteps)
{
    auto* footstepEffects = Read<cCharacterAnimationEvents>(*m_Shared, 8115);
    ASSERT_NE(footstepEffects, nullptr);
    auto* component = dynamic_cast<Component*>(Native(footstepEffects));
    ::GameObject* model = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetName(), std::string("Brisko"));
    EXPECT_NE(model->QueryComponent<Animator>(), nullptr);
    ASSERT_EQ(footstepEffects->m_CharAnimInst->m_Size, 1);
    cCharacterAnimInstance* footstep = *static_cast<cCharacterAnimInstance**>(Managed::ListElementAddress(footstepEffects->m_CharAnimInst, 0));
    EXPECT_EQ(Managed::StringToUTF8(footstep->m_FXName), "Footstep");
    ASSERT_EQ(footstep->m_Variations->m_Size, 1);
    cCharacterAnimInstanceVariation* dust =
        *static_cast<cCharacterAnimInstanceVariation**>(Managed::ListElementAddress(footstep->m_Variations, 0));
    EXPECT_EQ(Managed::StringToUTF8(dust->m_BoneName), "Brisko Hip");
    EXPECT_EQ(dust->m_Environment, eEnvironment::NOT_SET);
    EXPECT_TRUE(dust->m_FX);
    auto* script = Read<cRunner>(*m_Shared, 8102);
    ASSERT_NE(script, nullptr);
    auto* magnet = dynamic_cast<SphereCollider*>(Native(script->m_GemMagnetTrigger.Get()));
    ASSERT_NE(magnet, nullptr);
    EXPECT_TRUE(magnet->GetIsTrigger());
    EXPECT_FALSE(magnet->GetEnabled());
    EXPECT_EQ(script->m_FootstepEffects.Get(), footstepEffects);
}

// Every pool gem is collectable: its body sits on the gems' layer 26 with the tag the magnet's
// trigger answers, a solid box the runner's trigger capsule meets (two triggers never pair), its
// cGems of its colour naming the body's renderer and its cMagnet, which waits switched off.
TEST_F(DataBuilderMainSceneTest, ThePoolGemsAreCollectableOnTheGemsLayer)
{
    auto* tags = Only<TagManager>(*m_MainData);
    ASSERT_NE(tags, nullptr);
    const std::pair<SInt64, eGemType> bodies[] = {{30010, eGemType::WHITE}, {30020, eGemType::BLUE}, {30030, eGemType::RED},
                                                  {30040, eGemType::WHITE}, {30050, eGemType::BLUE}, {30060, eGemType::RED}};
    for (const auto& [id, colour] : bodies)
    {
        auto* body = dynamic_cast<GameObject*>(m_Shared->At(id));
        ASSERT_NE(body, nullptr) << id;
        EXPECT_EQ(body->GetLayer(), 26u) << id;
        EXPECT_EQ(tags->TagToString(body->GetTag()), "Collision_Gems") << id;
        auto* box = body->QueryComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << id;
        EXPECT_FALSE(box->GetIsTrigger()) << id;
        auto* magnet = Read<cMagnet>(*m_Shared, id + 6);
        ASSERT_NE(magnet, nullptr) << id;
        EXPECT_FALSE(dynamic_cast<MonoBehaviour*>(m_Shared->At(id + 6))->GetEnabled()) << id;
        auto* gems = Read<cGems>(*m_Shared, id + 5);
        ASSERT_NE(gems, nullptr) << id;
        EXPECT_EQ(gems->m_Type, colour) << id;
        EXPECT_EQ(Native(gems->m_Renderer.Get()), body->QueryComponent<Renderer>()) << id;
        EXPECT_EQ(gems->m_Magnet.Get(), magnet) << id;
    }
}

// The box runner's two guns (hidden until drawn) fire a muzzle system with a spark system under it;
// its target trigger carries the tag the base's targets answer; the first base section holds two
// intact targets with their destroyed looks hidden.
TEST_F(DataBuilderMainSceneTest, TheBoxRunnersGunsAndTargetTriggerAndTheFirstBasesTargets)
{
    const std::pair<SInt64, SInt64> guns[] = {{40005, 40010}, {40018, 40023}};
    auto* left = Read<cWeapon>(*m_Shared, guns[0].first);
    auto* right = Read<cWeapon>(*m_Shared, guns[1].first);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    auto* runner = Read<cRunner>(*m_Shared, 8102); // after the guns it references
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->m_LeftHandGun.Get(), left);
    EXPECT_EQ(runner->m_RightHandGun.Get(), right);
    for (const auto& [weapon, muzzleID] : {std::pair{left, guns[0].second}, std::pair{right, guns[1].second}})
    {
        auto* muzzle = dynamic_cast<ParticleSystem*>(Native(weapon->m_Particles.Get()));
        ASSERT_NE(muzzle, nullptr) << muzzleID;
        EXPECT_EQ(muzzle, m_Shared->At(muzzleID));
        EXPECT_FALSE(muzzle->GetGameObject().GetTransform().GetParent()->GetGameObject().IsActive())
            << "the gun shows when drawn";
        Transform& muzzleTransform = muzzle->GetGameObject().GetTransform();
        ASSERT_EQ(muzzleTransform.GetChildrenCount(), 1u);
        EXPECT_NE(muzzleTransform.GetChild(0).GetGameObject().QueryComponent<ParticleSystem>(), nullptr)
            << "the sparks play with the muzzle";
    }
    auto* trigger = dynamic_cast<BoxCollider*>(m_Shared->At(40029));
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->GetIsTrigger());
    auto* tags = Only<TagManager>(*m_MainData);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->TagToString(trigger->GetGameObject().GetTag()), "Player_Helper_Collider");
    // The trigger moves with the runner: a kinematic body of its own, as two static colliders
    // never meet.
    auto* triggerBody = trigger->GetGameObject().QueryComponent<Rigidbody>();
    ASSERT_NE(triggerBody, nullptr);
    EXPECT_TRUE(triggerBody->GetIsKinematic());
    EXPECT_FALSE(triggerBody->GetUseGravity());

    for (SInt64 id : {SInt64(40033), SInt64(40045)})
    {
        auto* target = Read<cShootingDestructible>(*m_Shared, id);
        ASSERT_NE(target, nullptr) << id;
        auto* intact = dynamic_cast<GameObject*>(Native(target->m_pDefaultObject.Get()));
        auto* wreck = dynamic_cast<GameObject*>(Native(target->m_pDestroyedObject.Get()));
        ASSERT_NE(intact, nullptr) << id;
        ASSERT_NE(wreck, nullptr) << id;
        EXPECT_TRUE(intact->IsActive());
        EXPECT_FALSE(wreck->IsActive());
        auto* box = intact->GetTransform().GetParent()->GetGameObject().QueryComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << id;
        EXPECT_TRUE(box->GetIsTrigger());
        Transform* targets = intact->GetTransform().GetParent()->GetParent();
        ASSERT_NE(targets, nullptr);
        EXPECT_STREQ(targets->GetParent()->GetGameObject().GetName(), "env_BASE_section01");
    }
}

// Every script component is read once its script names its class: the build warns of no missing
// script (each of the sample's components has one).
TEST_F(DataBuilderSampleDataTest, TheBuildWarnsOfNoMissingScript)
{
    EXPECT_EQ(s_Console.find("The referenced script on this Behaviour is missing!"), std::string::npos) << s_Console;
}

// Every script component the game registers is placed by some scene or prefab of the sample (so a
// player's run reaches it), unless it stands below with the reason no scene places it.
struct UnplacedScriptClass
{
    const char* name;
    const char* reason;
};
constexpr UnplacedScriptClass kUnplacedScriptClasses[] = {
    // Bases: the scenes place their subclasses.
    {"PostEffectsBase", "the base of the image effects"},
    {"cNotificationBanner", "the base of the notification banners"},
    {"cPopupBase", "the base of the popups"},
    {"cRateMeRules", "the base of the rate-me rules"},
    {"cLocalNotificationManagerRules", "the base of the local notification rules"},
    {"cSaveDataComponent", "the base of the save-data components"},
    // Added by code at run time.
    {"Kestro.Highway.KestroSyncRunner", "the store kit adds its runner"},
    {"cAsyncAssetsManager", "the sections manager adds it"},
    {"cCameraShake", "the camera manager adds it"},
    {"cCharacterStoreItem", "the character store item manager adds one per character"},
    {"cDailyPlayLetters", "the sections manager adds it"},
    {"cLightSwitch", "a section adds one to each of its lights"},
    {"cMysteryBoxPickup", "the sections manager adds it"},
    {"cObjectPooler", "the pool manager adds one per pool"},
    {"cShootingManager", "the game manager adds it"},
    {"cTutorialManager", "the game manager adds it"},
    // Authoring and debugging aids, which no scene of the player carries.
    {"MissionManagerForXML", "writes the mission file when the missions are authored"},
    {"cSectionSetHelper", "writes a set of the set list when the sets are authored"},
    {"BezierCurve", "a curve's points for authoring, with no behaviour"},
    {"Line", "a line's end points for authoring, with no behaviour"},
    {"cDebugSetsDisplay", "a debugging display that removes itself"},
    {"cHUDFPS", "a debugging frame counter"},
    {"Screenshot", "a debugging screenshot key"},
};

void CollectGameBehaviourClass(Managed::ImageRecord* image, void* user)
{
    auto& classes = *static_cast<std::set<std::string>*>(user);
    if (image->m_Name == nullptr || std::strcmp(image->m_Name, kGameAssemblyFileName) != 0)
        return;
    Managed::ClassRecord* behaviour =
        Managed::ClassFromName(Managed::ImageFind(kEngineAssemblyFileName), "OrvexEngine", "MonoBehaviour");
    for (Managed::ClassRecord* klass : image->m_Classes)
        if (!klass->m_IsGenericDefinition && klass->m_Kind == Managed::ClassKind::Class && behaviour != nullptr &&
            klass != behaviour && Managed::ClassIsSubclassOf(klass, behaviour))
            classes.insert(klass->m_Namespace != nullptr && *klass->m_Namespace != '\0'
                               ? std::string(klass->m_Namespace) + "." + klass->m_Name
                               : std::string(klass->m_Name));
}

TEST_F(DataBuilderSampleScriptTest, EveryScriptComponentTheGameRegistersIsPlacedInTheSample)
{
    std::set<std::string> registered;
    Managed::ForEachImage(&CollectGameBehaviourClass, &registered);
    ASSERT_GT(registered.size(), 100u);
    // What the sources' components name ("m_Script": "script:<class>").
    std::set<std::string> placed;
    const fs::path sources = fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources";
    const std::regex scriptReference("\"m_Script\"\\s*:\\s*\"script:([^\"]+)\"");
    for (const fs::directory_entry& entry : fs::directory_iterator(sources))
    {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), scriptReference), end; it != end; ++it)
            placed.insert((*it)[1].str());
    }
    ASSERT_GT(placed.size(), 100u);
    std::set<std::string> exempt;
    for (const UnplacedScriptClass& entry : kUnplacedScriptClasses)
    {
        EXPECT_EQ(registered.count(entry.name), 1u) << entry.name << " is listed but the game registers no such class";
        EXPECT_EQ(placed.count(entry.name), 0u) << entry.name << " is listed (" << entry.reason << ") but a scene places it";
        EXPECT_TRUE(exempt.insert(entry.name).second) << entry.name << " is listed twice";
    }
    std::string unplaced;
    for (const std::string& name : registered)
        if (placed.count(name) == 0 && exempt.count(name) == 0)
            unplaced += "\n  " + name;
    EXPECT_TRUE(unplaced.empty()) << "script components no scene of the sample places:" << unplaced;
}

TEST_F(DataBuilderSampleDataTest, TheSetListRuleWritesTheSetListFileBesideTheSerializedFiles)
{
    const fs::path setList = s_Folder / "XMLs" / "setlist.xml";
    ASSERT_TRUE(fs::is_regular_file(setList));
    std::ifstream in(setList, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "<?xml");
    EXPECT_FALSE(fs::exists(s_Folder / "setlist")) << "the rule makes no serialized file";
}

// The pools' prefabs are resources: the 6 gems and the 40 obstacles (the 8 signs also in low
// resolution), each a game object whose child shows the box mesh in a flat colour.
TEST_F(DataBuilderSampleScriptTest, TheResourcesHoldEveryPoolPrefab)
{
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    std::vector<std::string> paths;
    for (const char* gem : {"white", "blue", "red", "lowres", "lowres_blue", "lowres_red"})
        paths.push_back(std::string("pickups/collectable_gem_") + gem);
    for (const char* name : {"falling_tree_slide_alt", "truck", "cable_car", "base_door_slide"})
        paths.push_back(std::string("obstaclespool/") + name);
    for (const char* lanes : {"single", "double", "triple"})
        for (const char* name : {"oil_barrel_", "bollards_", "snow_fence_", "laser_emitter_"})
            paths.push_back(std::string("obstaclespool/") + name + lanes);
    for (const char* kind : {"obstacle_jump_slide_sign_", "obstacle_slide_sign_", "destructible_crate_", "obstacle_lane_block_"})
        for (const char* environment : {"jungle", "town", "snow", "base"})
        {
            paths.push_back(std::string("obstaclespool/") + kind + environment);
            if (std::string(kind).find("sign") != std::string::npos)
                paths.push_back(std::string("obstaclespool/") + kind + environment + "_low_res");
        }
    ASSERT_EQ(paths.size(), 46u);
    for (const std::string& path : paths)
    {
        const ResourceManager::Range found = resources->GetPathRange(path);
        ASSERT_EQ(std::distance(found.first, found.second), 1) << path;
        auto* prefab = dynamic_cast<GameObject*>(PPtrDereference(found.first->second.GetInstanceID()));
        ASSERT_NE(prefab, nullptr) << path;
        Transform& root = prefab->GetTransform();
        // A crate also holds its points text and its splinters, off until it bursts, and answers
        // the runner's touch with a box of its own on the section animations' layer, kinematic as
        // the pools move it. Every jump and slide obstacle has its statistic helper (a box on the
        // statistics' layer, with its own kinematic body) beside the body; the lane blocks none.
        const bool crate = path.find("destructible_crate_") != std::string::npos;
        const bool laneBlock = path.find("obstacle_lane_block_") != std::string::npos;
        const bool passed = path.rfind("obstaclespool/", 0) == 0 && !crate && !laneBlock;
        ASSERT_EQ(root.GetChildrenCount(), crate ? 3u : passed ? 2u : 1u) << path;
        if (passed)
        {
            GameObject& helper = root.GetChild(1).GetGameObject();
            const bool slide = path.find("slide") != std::string::npos || path.find("truck") != std::string::npos ||
                               path.find("cable_car") != std::string::npos;
            EXPECT_STREQ(helper.GetName(), slide ? "Slide Helper" : "Jump Helper") << path;
            EXPECT_EQ(helper.GetLayer(), 28u) << path;
            EXPECT_EQ(helper.GetTag(), slide ? 20015 : 20016) << path;
            const BoxCollider* box = helper.QueryComponent<BoxCollider>();
            EXPECT_TRUE(box != nullptr && !box->GetIsTrigger()) << path;
            const Rigidbody* body = helper.QueryComponent<Rigidbody>();
            EXPECT_TRUE(body != nullptr && body->GetIsKinematic()) << path;
        }
        if (crate)
        {
            EXPECT_EQ(prefab->GetLayer(), 27u) << path;
            EXPECT_NE(prefab->QueryComponent<BoxCollider>(), nullptr) << path;
            const Rigidbody* body = prefab->QueryComponent<Rigidbody>();
            EXPECT_TRUE(body != nullptr && body->GetIsKinematic()) << path;
            GameObject& points = root.GetChild(1).GetGameObject();
            EXPECT_FALSE(points.IsActive()) << path;
            EXPECT_NE(points.QueryComponent<Renderer>(), nullptr) << path;
        }
        GameObject& body = root.GetChild(0).GetGameObject();
        auto* filter = body.QueryComponent<MeshFilter>();
        ASSERT_NE(filter, nullptr) << path;
        EXPECT_NE(filter->GetMeshReference().GetInstanceID(), 0) << path;
        auto* renderer = body.QueryComponent<Renderer>();
        ASSERT_NE(renderer, nullptr) << path;
        EXPECT_EQ(renderer->GetMaterialCount(), 1) << path;
        // Track objects bend with the floor.
        EXPECT_EQ(MaterialShaderName(*renderer), "CurvedWorld-Unlit") << path;
    }
}

// The run's pickups (the mystery briefcase, the daily letter) bend with the floor too: a curved
// material of their own, the lit crate's texture.
TEST_F(DataBuilderSampleScriptTest, ThePickupsBendWithTheFloor)
{
    for (const SInt64 id : {SInt64(23813), SInt64(23826)})
    {
        auto* renderer = dynamic_cast<Renderer*>(m_Shared->At(id));
        ASSERT_NE(renderer, nullptr) << id;
        EXPECT_EQ(MaterialShaderName(*renderer), "CurvedWorld-Unlit") << id;
        auto* material = dynamic_cast<Material*>(PPtrDereference(renderer->GetMaterial(0).GetInstanceID()));
        ASSERT_NE(material, nullptr) << id;
        EXPECT_STREQ(material->GetName(), "Pool Pickup");
        Object* texture = PPtrDereference(
            material->GetSavedProperties().m_TexEnvs.at(FastPropertyName("_MainTex")).m_Texture.GetInstanceID());
        ASSERT_NE(texture, nullptr) << id;
        EXPECT_STREQ(texture->GetName(), "Crate Flat");
    }
}

// Everything the track shows bends with its floor: every renderer in every section prefab (the
// floors, the turns' walls, the base's shooting targets whole and wrecked) and in the level's own
// track objects (the ground, the fixed crate, water strip and laser gate with its posts, the drone's
// crate) draws with the curved world's shader; a straight one stays level while the floor bends.
TEST_F(DataBuilderMainSceneTest, EveryRendererOfTheSectionsAndTheLevelsTrackObjectsBends)
{
    std::vector<std::string> straight;
    int renderers = 0;
    std::function<void(Transform&, const std::string&)> walk = [&](Transform& transform, const std::string& where) {
        GameObject& object = transform.GetGameObject();
        for (int i = 0; i < object.GetComponentCount(); ++i)
            if (auto* renderer = dynamic_cast<Renderer*>(object.GetComponentPtrAtIndex(i)))
            {
                ++renderers;
                if (MaterialShaderName(*renderer) != "CurvedWorld-Unlit")
                    straight.push_back(where + ": " + object.GetName() + " (" + MaterialShaderName(*renderer) + ")");
            }
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            walk(transform.GetChild(i), where);
    };
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    int sections = 0;
    for (auto it = resources->GetContainer().begin(); it != resources->GetContainer().end(); ++it)
    {
        if (it->first.rfind("environments/", 0) != 0)
            continue;
        auto* prefab = dynamic_cast<GameObject*>(PPtrDereference(it->second.GetInstanceID()));
        ASSERT_NE(prefab, nullptr) << it->first;
        walk(prefab->GetTransform(), it->first);
        ++sections;
    }
    EXPECT_EQ(sections, 88);
    const int sectionRenderers = renderers;
    EXPECT_GT(sectionRenderers, 88);
    for (const auto& [pathID, name] : {std::pair<SInt64, const char*>{500, "Track Ground"}, {530, "Crate"}, {540, "Water Strip"},
                                       {550, "Laser Gate"}, {560, "Laser Gate Post Left"}, {570, "Laser Gate Post Right"},
                                       {53100, "Drone Crate"}})
    {
        GameObject* object = Named(pathID, name);
        ASSERT_NE(object, nullptr) << name;
        walk(object->GetTransform(), "level1");
    }
    EXPECT_EQ(renderers - sectionRenderers, 7);
    std::string list;
    for (const std::string& entry : straight)
        list += "\n  " + entry;
    EXPECT_TRUE(straight.empty()) << straight.size() << " renderers draw straight:" << list;
}

// Each of the 88 section prefabs shows its floor through a mesh loader: the floor's filter starts
// without a mesh and the loader's mesh is a resource of its own ("Meshes/<E>/<prefab>_floor").
TEST_F(DataBuilderSampleScriptTest, EverySectionsFloorMeshIsAResourceOfItsOwn)
{
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    int floors = 0;
    for (const char* environment : {"jungle", "town", "snow", "base"})
    {
        const std::string prefix = std::string("environments/") + environment + "/env_" + environment + "_section";
        for (auto it = resources->GetContainer().begin(); it != resources->GetContainer().end(); ++it)
        {
            if (it->first.rfind(prefix, 0) != 0)
                continue;
            const std::string name = it->first.substr(std::string("environments/").size() + std::strlen(environment) + 1);
            const std::string meshPath = std::string("meshes/") + environment + "/" + name + "_floor";
            const ResourceManager::Range found = resources->GetPathRange(meshPath);
            ASSERT_EQ(std::distance(found.first, found.second), 1) << meshPath;
            auto* mesh = dynamic_cast<Mesh*>(PPtrDereference(found.first->second.GetInstanceID()));
            ASSERT_NE(mesh, nullptr) << meshPath;
            EXPECT_GT(mesh->GetVertexCount(), 0u) << meshPath;
            auto* prefab = dynamic_cast<GameObject*>(PPtrDereference(it->second.GetInstanceID()));
            ASSERT_NE(prefab, nullptr) << it->first;
            ++floors;
        }
    }
    EXPECT_EQ(floors, 88);
}

// The loading screen's two pictures are sprites of their own textures under "2D/Loading Screen/".
// The character select's pictures: a 32 x 64 sprite for each of the 25 members of the strip,
// named after the member; the swimsuits are in no entry and have none.
TEST_F(DataBuilderSampleScriptTest, TheCharacterSelectPicturesAreSpriteResources)
{
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    int found = 0;
    for (int member = 0; member < CHARACTER_COUNT; ++member)
    {
        std::string path = std::string("2d/characterselect/character_") + GetRunnerName(member);
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const ResourceManager::Range range = resources->GetPathRange(path);
        const bool inStrip = member != RizozeRadiriz_swimsuit && member != Brisko_Swimsuit;
        ASSERT_EQ(std::distance(range.first, range.second), inStrip ? 1 : 0) << path;
        if (!inStrip)
            continue;
        auto* sprite = dynamic_cast<Sprite*>(PPtrDereference(range.first->second.GetInstanceID()));
        ASSERT_NE(sprite, nullptr) << path;
        EXPECT_EQ(sprite->GetRect().width, 32.0f) << path;
        EXPECT_EQ(sprite->GetRect().height, 64.0f) << path;
        ++found;
    }
    EXPECT_EQ(found, 25);
}

TEST_F(DataBuilderSampleScriptTest, TheLoadingScreenPicturesAreSpriteResources)
{
    auto* resources = Only<ResourceManager>(*m_MainData);
    ASSERT_NE(resources, nullptr);
    for (const char* path : {"2d/loading screen/loading_jungle", "2d/loading screen/loading_town"})
    {
        const ResourceManager::Range found = resources->GetPathRange(path);
        ASSERT_EQ(std::distance(found.first, found.second), 1) << path;
        auto* sprite = dynamic_cast<Sprite*>(PPtrDereference(found.first->second.GetInstanceID()));
        ASSERT_NE(sprite, nullptr) << path;
        EXPECT_NE(sprite->GetRenderData().texture.GetInstanceID(), 0) << path;
    }
}
