// An additively loaded level's lightmaps: its renderers' indices follow the current lightmaps (the
// two markers stay), its lightmaps are appended, its own settings object goes; the scene's own
// manager is never merged into itself.
#include "Runtime/PlayerAndLoading/Player/LightmapIntegration.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlayerAndLoading/Player/LevelIntegration.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <gtest/gtest.h>

namespace
{
// NewRenderer casts what this class ID produces to Renderer without a check, so the ID has to name
// a class derived from it.
constexpr int kLightmapTestMeshRendererClassID = 23;

// Puts settings with three lightmaps in the manager slot for the length of a test, then restores
// the slot and the integration hook, both of which are process-wide. Tests fill an AfterLoadQueue
// by hand in place of a real level load.
class LightmapIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The initialiser of a static local runs once per process, so the registration is not
        // repeated for each test. The inner check covers classes that another suite has already
        // registered.
        static const bool registered = []
        {
            ObjectRegistryStaticInitialize();
            if (ClassInfoById(LightmapSettings::kClassID) == nullptr)
                RegisterBuildClasses();
            RegisterAllClassesAndMessages();
            return true;
        }();
        (void)registered;
        m_SavedManager = ManagerPtrByIndex(kManagerIndexLightmapSettings);
        // Saved because the first test installs a hook of its own.
        m_SavedHook = GetLevelIntegrationHooks().integrateLightmapSettings;
        m_Current = NewSettings(3);
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_Current);
    }
    void TearDown() override
    {
        GetLevelIntegrationHooks().integrateLightmapSettings = m_SavedHook;
        // The slot gets its old manager back before m_Current is destroyed, so it does not point
        // at a dead object.
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_SavedManager);
        DestroySingleObject(m_Current);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }

    // Settings with n lightmaps; entry i names instance ID 100 + i.
    static LightmapSettings* NewSettings(int n)
    {
        auto* settings = static_cast<LightmapSettings*>(
            Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        dynamic_array<LightmapData> list(kMemRenderer);
        // Only the IDs are compared, so no texture has to exist. Every set starts at 100, which
        // lets the appended entries be told apart by position: entry 3 of the merged list is 100
        // again, not 103.
        for (int i = 0; i < n; ++i)
            list.push_back(LightmapData{PPtr<Texture2D>(100 + i), PPtr<Texture2D>()});
        settings->SetLightmaps(list);
        return settings;
    }

    // Slot 0 holds the static index and slot 1 the dynamic one. The renderer is kept in m_Objects,
    // and TearDown destroys it.
    Renderer* NewRenderer(int staticIndex, int dynamicIndex)
    {
        Object* object =
            Object::Produce(kLightmapTestMeshRendererClassID, 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        m_Objects.push_back(object);
        auto* renderer = static_cast<Renderer*>(object);
        renderer->SetLightmapIndex(0, staticIndex);
        renderer->SetLightmapIndex(1, dynamicIndex);
        return renderer;
    }

    Object* m_SavedManager = nullptr;
    void (*m_SavedHook)(AfterLoadQueue&) = nullptr;
    LightmapSettings* m_Current = nullptr;
    // Renderers only. Loaded settings stay out of it, since the integration destroys them and
    // TearDown would do so a second time.
    std::vector<Object*> m_Objects;
};

TEST_F(LightmapIntegrationTest, LoadedLightmapsFollowTheCurrentOnesAndTheLoadedSettingsGo)
{
    InstallLightmapIntegrationHook();
    LightmapSettings* loaded = NewSettings(2);
    // Taken now because the integration destroys the object, after which the pointer must not be
    // read.
    const int32_t loadedID = loaded->GetInstanceID();
    Renderer* lit = NewRenderer(1, 0);
    // The two markers: 0xFFFE as given, and -1, which reads back as 0xFFFF.
    Renderer* unlit = NewRenderer(0xFFFE, -1);
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Add(*loaded);
    queue.Add(*lit);
    queue.Add(*unlit);

    IntegrateLightmapSettings(queue);
    // Three lightmaps were there before, so index 1 becomes 1 + 3 = 4 and index 0 becomes 3.
    EXPECT_EQ(lit->GetLightmapIndexRaw(0), 4);
    EXPECT_EQ(lit->GetLightmapIndexRaw(1), 3);
    // Shifted like the others, 0xFFFE + 3 would wrap in sixteen bits to 1 and point at a real
    // lightmap.
    EXPECT_EQ(unlit->GetLightmapIndexRaw(0), 0xFFFE);
    EXPECT_EQ(unlit->GetLightmapIndexRaw(1), 0xFFFF);
    ASSERT_EQ(m_Current->GetLightmaps().size(), 5u);
    EXPECT_EQ(m_Current->GetLightmaps()[3].m_Lightmap.GetInstanceID(), 100);
    EXPECT_EQ(m_Current->GetLightmaps()[4].m_Lightmap.GetInstanceID(), 101);
    EXPECT_EQ(FindObjectInMemory(loadedID), nullptr);
}

TEST_F(LightmapIntegrationTest, ALevelWithoutLightmapsOnlyLosesItsSettings)
{
    LightmapSettings* loaded = NewSettings(0);
    const int32_t loadedID = loaded->GetInstanceID();
    Renderer* lit = NewRenderer(1, 2);
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Add(*loaded);
    queue.Add(*lit);
    IntegrateLoadedLightmapSettings(queue);
    // Nothing was appended, so the indices are not shifted; adding the three current lightmaps
    // would have given 4 and 5.
    EXPECT_EQ(lit->GetLightmapIndexRaw(0), 1);
    EXPECT_EQ(lit->GetLightmapIndexRaw(1), 2);
    EXPECT_EQ(m_Current->GetLightmaps().size(), 3u);
    EXPECT_EQ(FindObjectInMemory(loadedID), nullptr);

    // The scene's own manager in the batch stays as it is.
    AfterLoadQueue own(kMemTempAlloc);
    // Merging these settings into themselves would double the list to six and then destroy the
    // object that the manager slot still points to.
    own.Add(*m_Current);
    IntegrateLoadedLightmapSettings(own);
    EXPECT_EQ(m_Current->GetLightmaps().size(), 3u);
    EXPECT_NE(FindObjectInMemory(m_Current->GetInstanceID()), nullptr);
}
} // namespace
