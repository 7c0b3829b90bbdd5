/*
 * Takes the manager table through its life: loading global managers from a file, preloading the
 * early ones, collecting after a scene load, and destroying them. The fixture empties the table,
 * installs an in-memory managers file as the persistent manager and routes console and log output
 * into vectors. A test then stores or produces managers, calls one of the loading functions and
 * checks the slots, the error text and the captured lines. Class registration happens once and
 * stays for the process, while the installed file and the hooks are undone after each test. A
 * separate test at the end covers dynamic_array over borrowed memory.
 */
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/tests/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// The build's class registration, once per process (a second run would log every duplicate).
void EnsureEngineClassesRegistered()
{
    // The language runs the initializer of a local static exactly once, so later calls from SetUp
    // cost nothing.
    static const bool registered = [] {
        ObjectRegistryStaticInitialize();
        // Class 5 serves as a probe: if it is already known, the build's classes were registered
        // elsewhere in this process and both calls are skipped.
        if (ClassInfoById(5) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        return true;
    }();
    (void)registered;
}

// These are class IDs, not table positions. The slots are addressed by the kManagerIndex
// constants.
constexpr int kTimeManager = 5;
constexpr int kPlayerSettings = 129;
constexpr int kInputManager = 13;
constexpr int kRenderSettings = 104;

// A managers file held in memory: objects of the file are live objects with positive IDs, as the
// loading code would have made them. Counts the calls the managers code makes.
class FakeManagersFile : public PersistentManagerInterface
{
public:
    int lockDepth = 0;
    // The depth is back at zero once loading ends, so the only proof that the lock was held is the
    // value noted during the listing call.
    int maxLockDepthWhileListing = 0;
    int reserveCalls = 0;
    int batchCalls = 0;
    int loadCalls = 0;
    std::vector<int64_t> pathIDs;
    std::vector<int32_t> classIDs;
    std::map<int64_t, int32_t> instanceIDs;

    // Produces a stored manager and lists it in the file.
    Object* Store(int classID)
    {
        // Instance IDs run 2, 4, 6 while path IDs run 1, 2, 3, so the second stored manager has
        // path ID 2 and instance ID 4. Storing the same class twice gives two separate entries.
        const int32_t instanceID = m_NextInstanceID;
        m_NextInstanceID += 2;
        Object* object = ProduceObject(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
        const int64_t pathID = int64_t(pathIDs.size()) + 1;
        pathIDs.push_back(pathID);
        classIDs.push_back(classID);
        instanceIDs[pathID] = instanceID;
        return object;
    }

    void Lock() override { ++lockDepth; }
    void Unlock() override { --lockDepth; }
    void GetAllFileIDsAndClassIDs(const std::string&, std::vector<int64_t>& outPathIDs,
                                  std::vector<int32_t>& outClassIDs) override
    {
        maxLockDepthWhileListing = std::max(maxLockDepthWhileListing, lockDepth);
        outPathIDs = pathIDs;
        outClassIDs = classIDs;
    }
    int32_t GetInstanceIDFromPathAndFileID(const std::string&, int64_t pathID) override
    {
        const auto it = instanceIDs.find(pathID);
        return it == instanceIDs.end() ? 0 : it->second;
    }
    Object* LoadObjectForPPtr(int32_t) override
    {
        // Stored objects are already live, so there is nothing to read from disk and a load yields
        // null.
        ++loadCalls;
        return nullptr;
    }
    Object* ReadObjectByInstanceID(int32_t) override { return nullptr; }
    Object* FindCompletedPendingObject(int32_t) override { return nullptr; }
    bool IsLoadableFromDisk(int32_t) override { return false; }
    void MakeObjectUnpersistent(int32_t, int) override {}
    void CompleteAwakeFromLoadBatch(AfterLoadQueue*) override { ++batchCalls; }
    void ReserveInitialInstanceIDs() override { ++reserveCalls; }
    void InstanceIDToSerializedIdentifier(int32_t, SerializedIdentifier&) override {}
    void SerializedIdentifierToInstanceID(const SerializedIdentifier&, int32_t& out) override { out = 0; }

private:
    int32_t m_NextInstanceID = 2;
};

std::vector<std::string>& LogLines()
{
    // The log callback is a plain function without access to the fixture, so the lines live in a
    // static that both can reach.
    static std::vector<std::string> lines;
    return lines;
}
void CaptureManagersLog(const std::string& message, const std::string&, int) { LogLines().push_back(message); }

void DestroyAllManagers()
{
    std::vector<Object*> managers;
    // The managers are gathered first and destroyed afterwards, so the search is finished before
    // the set of live objects changes. Asking for the base class also finds the derived ones.
    FindObjectsOfType(GameManager::kClassID, &managers, false);
    for (Object* manager : managers)
        DestroySingleObject(manager);
}

class ManagersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        GlobalManagerNameTable();
        // Managers left over from an earlier test would count as duplicates or fill slots that a
        // test expects to be empty, so the objects and the table are both cleared.
        DestroyAllManagers();
        for (Object*& slot : GetManagerTable().managers)
            slot = nullptr;
        m_Previous = GetPersistentManagerPtr();
        SetPersistentManager(&m_File);
        ConsoleLines().clear();
        LogLines().clear();
        // The hooks go in last, after the line buffers are emptied, so output from the cleanup
        // above is not counted.
        SetPrintConsoleHook(&CaptureConsole);
        SetLogCallback(&CaptureManagersLog, true);
    }
    void TearDown() override
    {
        // The hooks come off before the managers are destroyed, so the cleanup adds no lines. The
        // previous persistent manager must be back before m_File dies with the fixture, or the
        // global pointer would dangle.
        SetLogCallback(nullptr, true);
        SetPrintConsoleHook(nullptr);
        DestroyAllManagers();
        SetPersistentManager(m_Previous);
    }

    int CountConsole(const std::string& line) const
    {
        int n = 0;
        // Compares whole lines, including the trailing newline, whereas CountLog accepts the text
        // anywhere in a message.
        for (const std::string& l : ConsoleLines())
            n += l == line;
        return n;
    }
    int CountLog(const std::string& text) const
    {
        int n = 0;
        for (const std::string& l : LogLines())
            n += l.find(text) != std::string::npos;
        return n;
    }

    FakeManagersFile m_File;
    PersistentManagerInterface* m_Previous = nullptr;
};

TEST_F(ManagersTest, TableClassIDsFollowTheIndexOrder)
{
    const ManagerTable& table = GetManagerTable();
    EXPECT_EQ(table.classIDs[kManagerIndexPlayerSettings], kPlayerSettings);
    EXPECT_EQ(table.classIDs[kManagerIndexTagManager], TagManager::kClassID);
    EXPECT_EQ(table.classIDs[kManagerIndexTimeManager], kTimeManager);
    EXPECT_EQ(table.classIDs[kManagerIndexRuntimeInitializeOnLoadManager], 300);
    EXPECT_EQ(table.classIDs[kManagerIndexNavMeshSettings], 196);
    // Names and class IDs are looked up by the same index, so an entry inserted in only one of
    // them shows up as a mismatch from that slot on.
    for (int i = 0; i < kManagerCount; ++i)
        EXPECT_EQ(table.classIDs[i], ClassIDFromName(ManagerClassNameAtIndex(i))) << i;
}

TEST_F(ManagersTest, MissingTimeManagerIsCreatedFromCode)
{
    Object* tags = m_File.Store(TagManager::kClassID);
    // The preset text shows that a successful load clears the error and does not merely leave it
    // alone.
    std::string error = "unchanged";
    PlayerLoadGlobalManagers("globalgamemanagers", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(CountConsole("Loading manager failed, creating from code 5\n"), 1);
    EXPECT_EQ(CountConsole("Loading manager failed, creating from code 78\n"), 0);
    Object* time = GlobalManagerByIndex(kManagerIndexTimeManager);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetClassID(), kTimeManager);
    EXPECT_STREQ(time->GetName(), "TimeManager");
    // A negative ID marks an object made at runtime; those from the managers file have positive
    // IDs.
    EXPECT_LT(time->GetInstanceID(), 0);
    EXPECT_EQ(GlobalManagerByIndex(kManagerIndexTagManager), tags);
    EXPECT_EQ(GetTagManager(), tags);
    EXPECT_EQ(m_File.reserveCalls, 1);
    EXPECT_EQ(m_File.maxLockDepthWhileListing, 1);
    EXPECT_EQ(m_File.lockDepth, 0);
    // Runtime IDs continue below the start-up range.
    EXPECT_LE(GetNextRuntimeInstanceIDCounter(), -10000);
    Object* later = ProduceObject(kRenderSettings, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(later, nullptr);
    // Runtime IDs go down in steps of two, so from a counter at -10000 the next object gets -10002
    // or lower.
    EXPECT_LE(later->GetInstanceID(), -10002);
    // Level managers are not the global load's business.
    EXPECT_EQ(GlobalManagerByIndex(kManagerIndexRenderSettings), nullptr);
}

TEST_F(ManagersTest, TwoTimeManagersFailValidation)
{
    m_File.Store(kTimeManager);
    m_File.Store(kTimeManager);
    std::string error;
    PlayerLoadGlobalManagers("globalgamemanagers", error);
    EXPECT_EQ(error, "PlayerLoadGlobalManagers:  Too many instances of TimeManager\n");
    // A failed validation leaves the slot empty. The load also ends before IDs are reserved and
    // before a replacement is created from code.
    EXPECT_EQ(GlobalManagerByIndex(kManagerIndexTimeManager), nullptr);
    EXPECT_EQ(m_File.reserveCalls, 0);
    EXPECT_EQ(CountConsole("Loading manager failed, creating from code 5\n"), 0);
}

TEST_F(ManagersTest, ValidationNamesMissingGlobalManagersOnly)
{
    // Nothing live: every registered global manager is missing; level managers stay silent.
    std::string text;
    ValidateGlobalManagers(text);
    EXPECT_NE(text.find(" Missing TimeManager"), std::string::npos);
    EXPECT_NE(text.find(" Missing PlayerSettings"), std::string::npos);
    EXPECT_EQ(text.find("RenderSettings"), std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this requires
    // PlayerSettings to be the first manager reported.
    EXPECT_EQ(text.rfind(" Missing PlayerSettings", 0), 0u);
}

// One preload run: the classes in the file and the exact error expected. The name becomes part of
// the gtest test name, so it must be unique and free of spaces or punctuation.
struct PreloadCase
{
    const char* name;
    std::vector<int> stored;
    std::string error;
};

class PreloadTest : public ManagersTest, public ::testing::WithParamInterface<PreloadCase>
{
};

TEST_P(PreloadTest, EarlyManagers)
{
    for (int classID : GetParam().stored)
        m_File.Store(classID);
    std::string error = "unchanged";
    PreloadEarlyGlobalManagers("globalgamemanagers", error);
    EXPECT_EQ(error, GetParam().error);
    if (error.empty())
    {
        // These are table slots in preload order. In the messages, # is the slot and i its
        // position in this sequence, so a failure at slot 10 reports i=2 and one at slot 17
        // reports i=5.
        for (int index : {0, 1, 10, 6, 11, 17})
            EXPECT_NE(GlobalManagerByIndex(index), nullptr) << index;
    }
    // Never created from code, and the table's later managers stay untouched.
    EXPECT_TRUE(ConsoleLines().empty());
    EXPECT_EQ(GlobalManagerByIndex(kManagerIndexTimeManager), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreloadTest,
    ::testing::Values(PreloadCase{"AllSix", {129, 13, 141, 30, 47, 300}, ""},
                      PreloadCase{"NoBuildSettings", {129, 13, 30, 47, 300},
                                  "Could..... not preload global game manager #10   i=2"},
                      PreloadCase{"Empty", {}, "Could..... not preload global game manager #0   i=0"},
                      PreloadCase{"NoRuntimeInitialize", {129, 13, 141, 30, 47},
                                  "Could..... not preload global game manager #17   i=5"}),
    [](const ::testing::TestParamInfo<PreloadCase>& info) { return info.param.name; });

TEST_F(ManagersTest, PreloadStopsAtTheFailingManager)
{
    m_File.Store(kPlayerSettings);
    m_File.Store(kInputManager);
    m_File.Store(30); // GraphicsSettings, after the missing BuildSettings
    std::string error;
    PreloadEarlyGlobalManagers("globalgamemanagers", error);
    EXPECT_EQ(error, "Could..... not preload global game manager #10   i=2");
    // The two managers before the failure keep their slots, as nothing is rolled back.
    // GraphicsSettings is in the file but comes later in the sequence, so its slot stays null.
    EXPECT_NE(GlobalManagerByIndex(kManagerIndexPlayerSettings), nullptr);
    EXPECT_NE(GlobalManagerByIndex(kManagerIndexInputManager), nullptr);
    EXPECT_EQ(GlobalManagerByIndex(kManagerIndexGraphicsSettings), nullptr);
}

TEST_F(ManagersTest, CollectAfterSceneLoad)
{
    Object* first = ProduceObject(kTimeManager, 0, kMemBaseObject, kCreateObjectDefault);
    Object* second = ProduceObject(kTimeManager, 0, kMemBaseObject, kCreateObjectDefault);
    CollectGlobalManagers(nullptr);
    EXPECT_EQ(m_File.batchCalls, 1);
    EXPECT_EQ(CountLog("Multiple managers are loaded of type: TimeManager"), 1);
    // The manager at the lower address gets the slot. Which of the two that is depends on the
    // heap, so the pointers are compared instead of assuming creation order.
    EXPECT_EQ(GlobalManagerByIndex(kManagerIndexTimeManager), first < second ? first : second);
    // A scene without render settings gets them from code, silently.
    Object* render = GlobalManagerByIndex(kManagerIndexRenderSettings);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->GetClassID(), kRenderSettings);
    EXPECT_EQ(CountLog("RenderSettings"), 0);
    EXPECT_EQ(CountConsole("Loading manager failed, creating from code 104\n"), 0);
    for (int i = 0; i < kManagerCount; ++i)
    {
        // A class ID of -1 means the slot has no class to create, so it may stay empty. Every
        // other slot must be filled by the collection, whether from a live object or from code.
        if (GetManagerTable().classIDs[i] != -1)
        {
            EXPECT_NE(GlobalManagerByIndex(i), nullptr) << i;
        }
    }
}

TEST_F(ManagersTest, DestroyedManagerLeavesTheTable)
{
    Object* tags = ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(tags, nullptr);
    EXPECT_NE(dynamic_cast<TagManager*>(tags), nullptr);
    EXPECT_STREQ(tags->GetName(), "TagManager");
    SetManagerPtrByIndex(kManagerIndexTagManager, tags);
    SetManagerPtrByIndex(kManagerIndexTimeManager, tags); // a manager in two slots leaves both
    EXPECT_TRUE(HasManagerAtIndex(kManagerIndexTagManager));
    // Destruction has to clear every slot that holds the object, not just the first one found, or
    // the time manager's slot would keep a pointer to freed memory.
    DestroySingleObject(tags);
    EXPECT_EQ(GlobalManagerByIndex(kManagerIndexTagManager), nullptr);
    EXPECT_EQ(ManagerPtrByIndex(kManagerIndexTimeManager), nullptr);
}

TEST_F(ManagersTest, LevelManagersAreCollectedAndDestroyed)
{
    // Collecting fills the level slots from code, which gives the calls below something to gather
    // and destroy.
    CollectGlobalManagers(nullptr);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectLevelManagerIDs(ids, false);
    std::vector<int32_t> expected;
    // Level managers occupy the slots from kGlobalManagerCount up. The expected IDs are built in
    // slot order, so the comparison checks the order as well as the contents.
    for (int i = kGlobalManagerCount; i < kManagerCount; ++i)
        if (Object* manager = GlobalManagerByIndex(i))
            expected.push_back(manager->GetInstanceID());
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), expected);
    // Without this, two empty lists would compare equal and the test would prove nothing.
    EXPECT_FALSE(expected.empty());
    // The level managers of the base class all hold scene data.
    dynamic_array<int32_t> withData(kMemTempAlloc);
    CollectLevelManagerIDs(withData, true);
    EXPECT_EQ(std::vector<int32_t>(withData.begin(), withData.end()), expected);

    Object* time = GlobalManagerByIndex(kManagerIndexTimeManager);
    DestroyLevelManagers();
    for (int i = kGlobalManagerCount; i < kManagerCount; ++i)
        EXPECT_EQ(GlobalManagerByIndex(i), nullptr) << i;
    // Only the level range is cleared: the global slot still holds the same object, not a
    // recreated one.
    EXPECT_EQ(GlobalManagerByIndex(kManagerIndexTimeManager), time);
    // Looks the managers up by the IDs saved before the destruction. A null result shows that the
    // objects themselves are gone, not only their table entries.
    for (int32_t id : expected)
        EXPECT_EQ(PPtrDereference(id), nullptr);
}

TEST_F(ManagersTest, ManagerBasesAreAbstract)
{
    // Producing an abstract class returns null, so these three can serve for type checks and
    // searches but never as live objects.
    for (int classID : {GameManager::kClassID, GlobalGameManager::kClassID, LevelGameManager::kClassID})
        EXPECT_EQ(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault), nullptr) << classID;
    EXPECT_TRUE(IsDerivedFrom(TagManager::kClassID, GlobalGameManager::kClassID));
    EXPECT_TRUE(IsDerivedFrom(kRenderSettings, LevelGameManager::kClassID));
    EXPECT_FALSE(IsDerivedFrom(kRenderSettings, GlobalGameManager::kClassID));
}

TEST(DynamicArrayTest, ForeignMemoryIsCopiedOnFirstPushAndNeverFreed)
{
    int foreign[3] = {7, 8, 9};
    {
        dynamic_array<int> array(foreign, 3, kMemTempAlloc);
        EXPECT_FALSE(array.owns_data());
        // The view is full at 3 elements, so the new slot forces a move to owned memory, where the
        // capacity doubles from 3 to 6. The slot comes without a value, which is why back() is
        // written next.
        ASSERT_NE(array.push_back_slot(), nullptr);
        array.back() = 10;
        EXPECT_TRUE(array.owns_data());
        EXPECT_NE(array.data(), foreign);
        EXPECT_EQ(array.capacity(), 6u);
        EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{7, 8, 9, 10}));
    }
    {
        // Destroying a view frees nothing (ASan would report a free of stack memory).
        dynamic_array<int> view(foreign, 3, kMemTempAlloc);
        EXPECT_EQ(view[2], 9);
    }
    // The write of 10 went to the copy, so the borrowed array keeps its values after both arrays
    // are gone.
    EXPECT_EQ(foreign[0], 7);
    EXPECT_EQ(foreign[2], 9);
}
} // namespace
