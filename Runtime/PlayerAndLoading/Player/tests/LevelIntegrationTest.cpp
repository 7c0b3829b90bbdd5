// Level replacement, the one-time engine start with graphics, the load operation's queue and the
// small player values.
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/LevelIntegration.h"
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"
#include "Runtime/PlatformServices/tests/ConsoleCapture.h"

#include <cstdarg>
#include <cstdio>
#include <cctype>

namespace
{
// "<prefix><digits>.<six digits><suffix>": a %f value.
bool MatchesFloatLine(const std::string& line, const std::string& prefix, const std::string& suffix)
{
    if (line.size() < prefix.size() + suffix.size() + 8 || line.compare(0, prefix.size(), prefix) != 0 ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string number = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    const size_t dot = number.find('.');
    if (dot == std::string::npos || dot == 0 || number.size() - dot - 1 != 6)
        return false;
    for (size_t i = 0; i < number.size(); ++i)
        if (i != dot && !std::isdigit(static_cast<unsigned char>(number[i])))
            return false;
    return true;
}

int s_CallbackRuns = 0;
void CountCallback()
{
    ++s_CallbackRuns;
}

class LevelIntegrationTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ConsoleLines().clear();
        s_CallbackRuns = 0;
        SetPrintConsoleHook(&CaptureConsole);
    }
    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        SceneFixture::TearDown();
    }

    static int CountConsole(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : ConsoleLines())
            count += line == text ? 1 : 0;
        return count;
    }
};

TEST_F(LevelIntegrationTest, UnloadCurrentLevelDestroysSceneHierarchiesAndKeepsWhatIsMarkedToSurvive)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Attach(child, root);
    GameObject& other = MakeGameObject("Other");
    GameObject& survivor = MakeGameObject("Survivor");
    survivor.SetHideFlags(4);
    GameObject& stored = MakeGameObject("Stored");
    Object::SetPersistentFlag(&stored, true);
    const int32_t rootID = root.GetInstanceID();
    const int32_t childID = child.GetInstanceID();
    const int32_t otherID = other.GetInstanceID();
    const int32_t childTransformID = child.GetTransform().GetInstanceID();

    // A level manager of the old level goes too (the next level brings its own).
    const ManagerTable savedManagers = GetManagerTable();
    Object* levelManager = ProduceObject(127, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(levelManager, nullptr);
    const int32_t levelManagerID = levelManager->GetInstanceID();
    SetManagerPtrByIndex(kManagerIndexHaloManager, levelManager);

    ASSERT_TRUE(GlobalCallbacks::Get().didUnloadScene.Register(&CountCallback));
    UnloadCurrentLevel();
    GlobalCallbacks::Get().didUnloadScene.Unregister(&CountCallback);
    GetManagerTable() = savedManagers;
    EXPECT_EQ(FindObjectInMemory(levelManagerID), nullptr);

    EXPECT_EQ(FindObjectInMemory(rootID), nullptr);
    EXPECT_EQ(FindObjectInMemory(childID), nullptr);
    EXPECT_EQ(FindObjectInMemory(childTransformID), nullptr);
    EXPECT_EQ(FindObjectInMemory(otherID), nullptr);
    EXPECT_EQ(FindObjectInMemory(survivor.GetInstanceID()), &survivor);
    EXPECT_EQ(FindObjectInMemory(stored.GetInstanceID()), &stored);
    EXPECT_EQ(s_CallbackRuns, 1);

    // Milliseconds with a fractional part.
    int unloadLines = 0;
    for (const std::string& line : ConsoleLines())
        if (line.rfind("UnloadTime: ", 0) == 0)
        {
            ++unloadLines;
            EXPECT_TRUE(MatchesFloatLine(line, "UnloadTime: ", " ms\n")) << line;
        }
    EXPECT_EQ(unloadLines, 1);
    Object::SetPersistentFlag(&stored, false);
}

TEST_F(LevelIntegrationTest, EngineVersionIsLoggedAndTheGraphicsCallbacksRunOnce)
{
    ResetEngineVersionLogForTests();
    ASSERT_TRUE(GlobalCallbacks::Get().didInitializeGraphics.Register(&CountCallback));
    EXPECT_TRUE(PlayerInitEngineVersionLog());
    EXPECT_TRUE(IsEngineVersionLogInitialized());
    EXPECT_TRUE(PlayerInitEngineVersionLog());
    GlobalCallbacks::Get().didInitializeGraphics.Unregister(&CountCallback);

    EXPECT_EQ(CountConsole("Initialize engine version: 5.0.2f1 (0b02744d4013)\n"), 1);
    EXPECT_EQ(s_CallbackRuns, 1);
}

TEST_F(LevelIntegrationTest, ClassesThatNeedMainThreadIntegration)
{
    struct Case
    {
        int classID;
        bool resourceLoad;
        bool levelLoad;
    };
    const Case cases[] = {
        {74, true, true},   {27, true, true},   {28, true, true},   {84, true, true}, {43, true, true},
        {21, false, true},  {213, false, true}, {4, false, false},  {1, false, false},
        {114, false, false}, {115, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NeedsMainThreadIntegration(c.classID), c.resourceLoad) << c.classID;
        EXPECT_EQ(NeedsMainThreadIntegrationForLevel(c.classID), c.levelLoad) << c.classID;
    }
}

std::string& Steps()
{
    static std::string steps;
    return steps;
}
// "(awake)" once the batch's after-load pass has run.
std::string AwakeMark()
{
    for (const SceneTest::Event& event : SceneTest::Events())
        if (event.kind == SceneTest::Event::kAfterLoad)
            return "(awake)";
    return "";
}
void RecordCollected(const char* path, AfterLoadQueue&, int mode)
{
    Steps() += std::string("3:") + path + ":" + std::to_string(mode) + AwakeMark() + " ";
}
void RecordProcessed(const char* path, AfterLoadQueue&, int mode)
{
    Steps() += std::string("4:") + path + ":" + std::to_string(mode) + AwakeMark() + " ";
}
void RecordWillFinish()
{
    Steps() += "5 ";
}

// The three ways a loaded batch joins the world: which callback lists run, with which path and
// mode, around the after-load pass.
TEST_F(LevelIntegrationTest, LoadedBatchesAwakeBetweenTheirCallbacksInTheirMode)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    ASSERT_TRUE(callbacks.didCollectSceneManagers.Register(&RecordCollected));
    ASSERT_TRUE(callbacks.didProcessSceneBatch.Register(&RecordProcessed));
    ASSERT_TRUE(callbacks.willFinishSceneLoad.Register(&RecordWillFinish));
    const ManagerTable savedManagers = GetManagerTable();

    struct Case
    {
        int kind; // 0 level, 1 main data, 2 additional
        const char* expected;
    };
    const Case cases[] = {
        {0, "3:Level1:1 4:Level1:1(awake) "},
        {1, "3:mainData:2 4:mainData:2(awake) "},
        {2, "3:Level1:0 4:Level1:0(awake) 5 "},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeGameObject("Loaded");
        Component& probe = AddComponent(gameObject, MessageProbe::kClassID);
        SceneTest::Events().clear();
        Steps().clear();
        SceneTest::SetProbeCallback(nullptr);
        AfterLoadQueue batch(kMemTempAlloc);
        batch.Add(probe);
        if (c.kind == 0)
            PostLoadLevel("Level1", batch);
        else if (c.kind == 1)
            PostLoadMainData(batch);
        else
            PostLoadAdditional("Level1", batch);
        EXPECT_EQ(Steps(), c.expected) << c.kind;
    }
    GetManagerTable() = savedManagers;
    callbacks.didCollectSceneManagers.Unregister(&RecordCollected);
    callbacks.didProcessSceneBatch.Unregister(&RecordProcessed);
    callbacks.willFinishSceneLoad.Unregister(&RecordWillFinish);
}

int s_QueuedOperations = 0;
void CountQueued(LoadOperation&)
{
    ++s_QueuedOperations;
}

TEST_F(LevelIntegrationTest, AResourceLoadThatMatchesNothingIsDoneAtOnceAndNeverQueued)
{
    s_QueuedOperations = 0;
    LoadResourceOperation::SetQueueFunction(&CountQueued);
    LoadResourceOperation* operation = LoadResourceOperation::Create("textures/nothing-here");
    LoadResourceOperation::SetQueueFunction(nullptr);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(s_QueuedOperations, 0);
    operation->Release();
}

std::vector<int32_t> s_QueuedIDs;
void RecordQueued(LoadOperation& operation)
{
    ++s_QueuedOperations;
    s_QueuedIDs.assign(operation.GetInstanceIDs().begin(), operation.GetInstanceIDs().end());
}

// Stored resources: "textures/hero" (ID 501, needing 502 and 503, 503 needing 501 again) and
// "sounds/theme" (504).
TEST_F(LevelIntegrationTest, AResourceLoadQueuesTheMatchingResourcesWithTheirDependencies)
{
    StoredBytes bytes;
    bytes.U32(2).Text("sounds/theme").Reference(504, 0).Text("textures/hero").Reference(501, 0);
    bytes.U32(2).Reference(501, 0).U32(2).Reference(502, 0).Reference(503, 0);
    bytes.Reference(503, 0).U32(1).Reference(501, 0);
    ResourceManager resources(kMemBaseObject, kCreateObjectDefault);
    ReadStoredBytes(resources, bytes.Get(), false);
    const ManagerTable savedManagers = GetManagerTable();
    SetManagerPtrByIndex(kManagerIndexResourceManager, &resources);
    LoadResourceOperation::SetQueueFunction(&RecordQueued);

    const struct
    {
        const char* path;
        std::vector<int32_t> ids;
    } cases[] = {
        {"Textures/Hero", {501, 502, 503}},
        {"", {504, 501, 502, 503}},
    };
    for (const auto& c : cases)
    {
        s_QueuedOperations = 0;
        s_QueuedIDs.clear();
        LoadResourceOperation* operation = LoadResourceOperation::Create(c.path);
        EXPECT_FALSE(operation->IsDone()) << c.path;
        EXPECT_EQ(s_QueuedOperations, 1) << c.path;
        EXPECT_EQ(s_QueuedIDs, c.ids) << c.path;
        operation->Release();
    }
    LoadResourceOperation::SetQueueFunction(nullptr);
    GetManagerTable() = savedManagers;
}

TEST(InstanceIDQueueTest, BlocksDoubleTheTotalAndIDsComeOutInOrder)
{
    InstanceIDQueue queue(kMemFile, 4096);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetCapacityBytes(), 0u);
    // Capacity after n pushes: 1024 IDs fit the first block, then 1024 more, then 2048.
    const struct
    {
        int pushes;
        size_t capacityBytes;
    } growth[] = {{1, 4096}, {1024, 4096}, {1025, 8192}, {2048, 8192}, {2049, 16384}, {4097, 32768}};
    int pushed = 0;
    for (const auto& step : growth)
    {
        while (pushed < step.pushes)
            queue.Push(++pushed);
        EXPECT_EQ(queue.GetCapacityBytes(), step.capacityBytes) << step.pushes;
    }
    EXPECT_EQ(queue.GetSize(), size_t(pushed));
    for (int expected = 1; expected <= pushed; ++expected)
    {
        int32_t id = 0;
        ASSERT_TRUE(queue.Pop(id));
        ASSERT_EQ(id, expected);
    }
    int32_t id = 0;
    EXPECT_FALSE(queue.Pop(id));
    queue.Push(7);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Pop(id));
    queue.Push(8);
    ASSERT_TRUE(queue.Pop(id));
    EXPECT_EQ(id, 8);
}

TEST(PlayerValuesTest, LoadedLightmapIndicesFollowTheCurrentOnesExceptTheTwoMarkers)
{
    const struct
    {
        uint16_t index;
        int current;
        uint16_t expected;
    } cases[] = {{0, 0, 0}, {0, 3, 3}, {5, 2, 7}, {0xFFFD, 0, 0xFFFD}, {0xFFFE, 4, 0xFFFE}, {0xFFFF, 4, 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(OffsetLoadedLightmapIndex(c.index, c.current), c.expected) << c.index << "+" << c.current;
}

TEST(PlayerValuesTest, PlatformAndMemoryLabels)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    for (int platform = 0; platform < 10; ++platform)
        EXPECT_EQ(IsPlatformValue3To5(platform), platform >= 3 && platform <= 5) << platform;
    InitializeMemoryLabelTable();
    const int* table = GetMemoryLabelTable();
    for (int i = 0; i < kMemLabelCount; ++i)
        ASSERT_EQ(table[i], i);
}
} // namespace
