/*
 * Drives GIManager with clients that write each callback into one shared string log, so an
 * expected vector checks both which callbacks ran and in what order. The fixture owns the log and
 * the clients hold a reference to it; the manager is given plain pointers to clients on the test's
 * stack. GI mode 1 is set before each test, because mode 2 silences the callbacks apart from the
 * reset. The last test swaps the local manager for the module's global one and goes through the
 * player hooks, from initialization to cleanup.
 */
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"
#include "Runtime/GlobalIllumination/GIManager.h"
#include "Runtime/GlobalIllumination/GIModule.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <string>
#include <vector>

namespace
{
// Records every call as "<name>:<event>".
class RecordingClient : public GISceneManagerClient
{
public:
    // The log is held by reference and must outlive the client; sharing one log between clients
    // makes their relative order visible.
    RecordingClient(std::vector<std::string>& log, std::string name, int32_t priority, uint32_t flags)
        : m_Log(log), m_Name(std::move(name)), m_Priority(priority), m_Flags(flags)
    {
    }
    int32_t GetPriority() override { return m_Priority; }
    uint32_t GetUpdateFlags() override { return m_Flags; }
    void OnGlobalCallbackA() override { Note("A"); }
    void OnGlobalCallbackB() override { Note("B"); }
    void OnLevelLoaded(const std::string& path) override { Note("level " + path); }
    bool ClientHook6() override { return true; }
    void ClientHook7() override {}
    void PreUpdate() override { Note("pre"); }
    // Logs first, then forwards to the base so that its own handling still runs. The counts make
    // "lights +1 -0" mean one light added and none removed.
    void OnLightsChanged(const GILightRecordList& added, const GILightRecordList& removed, int count) override
    {
        Note("lights +" + std::to_string(added.size()) + " -" + std::to_string(removed.size()));
        GISceneManagerClient::OnLightsChanged(added, removed, count);
    }
    void OnEnvironmentChanged(const Hash128& hash) override
    {
        // An invalid hash is logged as "environment 0", which keeps it apart from a real change.
        Note(hash.IsValid() ? "environment" : "environment 0");
        GISceneManagerClient::OnEnvironmentChanged(hash);
    }
    void PostUpdate() override { Note("post"); }
    void Reset() override
    {
        Note("reset");
        GISceneManagerClient::Reset();
    }
    Hash128 ComputeEnvironmentHash() override
    {
        Note("hash environment");
        return environmentHash;
    }
    bool IsUpdateEnabled() override { return updateEnabled; }
    uint32_t GetLightmappingMask() override { return lightmappingMask; }

    // Public so that a test can switch a client off or change its answers after construction.
    bool updateEnabled = true;
    uint32_t lightmappingMask = 3;
    Hash128 environmentHash;

private:
    void Note(const std::string& event) { m_Log.push_back(m_Name + ":" + event); }
    std::vector<std::string>& m_Log;
    std::string m_Name;
    int32_t m_Priority;
    uint32_t m_Flags;
};

class GIManagerTest : public GISceneTest
{
protected:
    void SetUp() override
    {
        GISceneTest::SetUp();
        m_LightmapSettings->SetGIMode(1);
    }
    std::vector<std::string> m_Log;
};
} // namespace

// Clients are added as 5, null, 3 and must be held as 3, 5, null: ascending priority, with the
// null entry kept and counted but placed last.
TEST_F(GIManagerTest, ClientsAreCalledByPriorityWithNullEntriesLast)
{
    GIManager manager;
    RecordingClient five(m_Log, "5", 5, 0);
    RecordingClient three(m_Log, "3", 3, 0);
    manager.AddClient(&five);
    manager.AddClient(nullptr);
    manager.AddClient(&three);
    ASSERT_EQ(manager.GetClients().size(), 3u);
    EXPECT_EQ(manager.GetClients()[0], &three);
    EXPECT_EQ(manager.GetClients()[1], &five);
    EXPECT_EQ(manager.GetClients()[2], nullptr);
    // The notification must step over the null entry, so two lines are logged for three entries.
    manager.GIListenersNotify("mainData");
    const std::vector<std::string> expected = {"3:level mainData", "5:level mainData"};
    EXPECT_EQ(m_Log, expected);

    // Removing a client that was never added must leave the list alone, even though its priority
    // of 1 would sort first.
    RecordingClient stranger(m_Log, "x", 1, 0);
    manager.RemoveClient(&stranger);
    EXPECT_EQ(manager.GetClients().size(), 3u);
    manager.RemoveClient(&three);
    EXPECT_EQ(manager.GetClients()[0], &five);
    EXPECT_EQ(manager.GetClients().size(), 2u);
}

TEST_F(GIManagerTest, ModeTwoBlocksEverythingButReset)
{
    GIManager manager;
    // The flags are non-zero so that Update has passes to run; the silence below then comes from
    // the mode and not from a client without work.
    RecordingClient client(m_Log, "c", 1, 0x78);
    manager.AddClient(&client);
    m_LightmapSettings->SetGIMode(2);
    manager.GIListenersNotify("level1");
    manager.OnGlobalCallbackA();
    manager.OnGlobalCallbackB();
    manager.Update();
    // Update still records the mode it saw, although it calls no client.
    EXPECT_EQ(manager.GetLastGIMode(), 2);
    manager.ResetClients();
    EXPECT_EQ(m_Log, std::vector<std::string>{"c:reset"});

    m_Log.clear();
    // Going back to mode 1 is enough to let callbacks through again; the client does not have to
    // be added anew.
    m_LightmapSettings->SetGIMode(1);
    manager.OnGlobalCallbackA();
    manager.OnGlobalCallbackB();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"c:A", "c:B"}));
}

TEST_F(GIManagerTest, PassesFollowTheFlagsInTheirOrder)
{
    GIManager manager;
    RecordingClient lightsAndEnvironment(m_Log, "le", 1, kGIUpdateLights | kGIUpdateEnvironment);
    RecordingClient prePost(m_Log, "pp", 2, kGIUpdatePre | kGIUpdatePost);
    // Priority 0 would put this client ahead of the others, so its absence from the log shows that
    // IsUpdateEnabled is what excludes it, even from the hash query.
    RecordingClient disabled(m_Log, "off", 0, 0x78);
    disabled.updateEnabled = false;
    lightsAndEnvironment.environmentHash = GITestHash(1, 2);
    lightsAndEnvironment.lightmappingMask = 7;
    manager.AddClient(&lightsAndEnvironment);
    manager.AddClient(&prePost);
    manager.AddClient(&disabled);
    MakeLight(kLightPoint);
    manager.Update();
    // Each pass goes over the clients before the next pass starts: "pp" with priority 2 gets its
    // pre call ahead of the lights of "le" with priority 1.
    const std::vector<std::string> expected = {"pp:pre", "le:lights +1 -0", "le:hash environment", "le:environment",
                                               "pp:post"};
    EXPECT_EQ(m_Log, expected);

    // Nothing changed: only the hash is asked again.
    m_Log.clear();
    manager.Update();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"pp:pre", "le:hash environment", "pp:post"}));
}

TEST_F(GIManagerTest, ModuleStartsWithTheStaticTableAndFillsItsHooks)
{
    bool found = false;
    for (int i = 0; i < GetStaticInitializerCount(); ++i)
    {
        // The table is searched by function pointer, so the test does not depend on the entry's
        // position.
        const StaticInitializerEntry& entry = GetStaticInitializerEntry(i);
        if (entry.init == &GIModuleInitialize)
        {
            found = true;
            EXPECT_EQ(entry.order, 0);
            EXPECT_NE(entry.cleanup, nullptr);
        }
    }
    EXPECT_TRUE(found);

    // The module must not be up yet, or the checks after GIModuleInitialize would prove nothing.
    ASSERT_FALSE(HasGIManager());
    GIModuleInitialize();
    ASSERT_TRUE(HasGIManager());
    ASSERT_TRUE(HasEnlightenRuntimeManager());
    // The cast converts to the interface type first, so both sides compare as the same kind of
    // pointer.
    EXPECT_EQ(GetGIModule(), static_cast<IEnlighten*>(GetEnlightenRuntimeManager()));
    EXPECT_EQ(GetGIManager()->GetClients().size(), 1u);
    EXPECT_EQ(PlayerLoopHooks.GIPostRenderers, &GIManagerUpdateHook);
    EXPECT_TRUE(GlobalCallbacks::Get().illuminationHook.IsRegistered(&GIManagerCallbackA));
    EXPECT_TRUE(GlobalCallbacks::Get().illuminationAndAudioHook.IsRegistered(&GIManagerCallbackB));

    RecordingClient client(m_Log, "c", 1, kGIUpdatePre);
    GetGIManager()->AddClient(&client);
    GIPlayerNotifyMainDataLoaded("mainData");
    GIPlayerNotifyLevelLoaded("level1");
    PlayerLoopHooks.GIPostRenderers();
    GlobalCallbacks::Get().illuminationHook.Invoke();
    GIPlayerStopRuntimeManagers();
    // No "c:B" appears, since illuminationAndAudioHook is never invoked here; the final reset
    // comes from GIPlayerStopRuntimeManagers.
    const std::vector<std::string> expected = {"c:level mainData", "c:level level1", "c:pre", "c:A", "c:reset"};
    EXPECT_EQ(m_Log, expected);
    // Taken out before the cleanup, because the client lives on this test's stack and not in the
    // module.
    GetGIManager()->RemoveClient(&client);

    EXPECT_EQ(GIModuleCleanup(), 0);
    EXPECT_FALSE(HasGIManager());
    EXPECT_FALSE(HasEnlightenRuntimeManager());
    EXPECT_EQ(GetGIModule(), nullptr);
    // The hooks stay and find no manager.
    m_Log.clear();
    PlayerLoopHooks.GIPostRenderers();
    GIManagerCallbackA();
    GIPlayerNotifyLevelLoaded("level2");
    EXPECT_TRUE(m_Log.empty());
}
