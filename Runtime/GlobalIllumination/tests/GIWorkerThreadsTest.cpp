/*
 * Runs the worker thread group and the runtime manager with real threads, and checks thread
 * counts, console lines and the completion of tasks. A counting function stands in for the real
 * worker function: its argument points to a counter with a budget, so the final count shows how
 * often a task was run. The hooks are global; tests that swap the worker function put it back
 * themselves, while TearDown clears the console hook and the refused worker. The last fixture
 * loads a small system from disk and follows an emissive buffer from the renderer to the kit's own
 * copy.
 */
#include "Platform/GIKit/GIKitControl.h"
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"
#include "Runtime/GlobalIllumination/HLRTThreadGroup.h"
#include "Runtime/GlobalIllumination/Internal/GIRuntimeHelpers.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

namespace
{
// Workers print from their own threads while the test reads, so the list is touched only under
// this lock.
std::mutex s_ConsoleMutex;
std::vector<std::string> s_Console;

int RecordConsole(int, const char* format, va_list args)
{
    char text[256];
    // Lines longer than 255 characters are cut. The text is formatted before the lock is taken, so
    // the lock covers just the append.
    std::vsnprintf(text, sizeof(text), format, args);
    std::lock_guard<std::mutex> lock(s_ConsoleMutex);
    s_Console.push_back(text);
    return 1;
}

// Each task record's argument is a counter of its own: the worker function counts one call and
// answers "more" until the budget is spent.
struct CountedWork
{
    // Atomic because a worker thread counts while the test's thread reads.
    std::atomic<int> calls{0};
    int budget = 1;
};

struct StopAtOnce : Enlighten::ThreadGroupCancel
{
    bool ShouldStop() override { return true; }
};

class GIWorkerThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Some tests here produce engine objects, and this fixture does not inherit the
        // registration from the scene fixture.
        EnsureGITestClasses();
        {
            std::lock_guard<std::mutex> lock(s_ConsoleMutex);
            s_Console.clear();
        }
        SetPrintConsoleHook(&RecordConsole);
    }
    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        // The index -1 matches no worker, so a refusal set by one test does not reach the next.
        HLRTThreadGroup::SetRefusedWorkerForTests(-1);
    }

    // Returns a copy made under the lock, so a test can walk through it while workers go on
    // printing.
    static std::vector<std::string> Console()
    {
        std::lock_guard<std::mutex> lock(s_ConsoleMutex);
        return s_Console;
    }
};
} // namespace

std::mutex s_NameMutex;
std::string s_LastThreadName;

bool CountedWorkerFunction(Enlighten::MultithreadCpuWorker*, void* argument)
{
    // Linux limits thread names to 16 bytes with the closing zero; "EnlightenWorker" has 15
    // letters and just fits.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    {
        std::lock_guard<std::mutex> lock(s_NameMutex);
        s_LastThreadName = name;
    }
    CountedWork* work = static_cast<CountedWork*>(argument);
    // The old count plus one is the number of this call. With a budget of 3 the calls answer 1 <
    // 3, 2 < 3, then 3 < 3, which is false, so the task ends after three. The counter is not reset
    // between runs: once the budget is spent, a further run makes one call and stops.
    return work->calls.fetch_add(1, std::memory_order_relaxed) + 1 < work->budget;
}

// Tasks over counters of their own, one per worker.
struct CountedTasks
{
    // Tasks hold pointers into the work vector, so both are created at full size and must not be
    // resized. Execute receives only a pointer, so the count given here has to match the number of
    // workers in the group.
    explicit CountedTasks(int count, int budget, Enlighten::ThreadGroupCancel* cancel = nullptr)
        : work(size_t(count)), tasks(size_t(count))
    {
        for (size_t i = 0; i < tasks.size(); ++i)
        {
            work[i].budget = budget;
            tasks[i].m_Cancel = cancel;
            tasks[i].m_Argument = &work[i];
        }
    }
    std::vector<CountedWork> work;
    std::vector<Enlighten::ThreadGroupTask> tasks;
};

TEST_F(GIWorkerThreadsTest, OneThreadStartsOneNamedWorkerAndPrintsTheSetUp)
{
    HLRTThreadGroup::SetWorkerFunctionForTests(&CountedWorkerFunction);
    HLRTThreadGroup* group = HLRTThreadGroup::Create(1);
    EXPECT_EQ(group->Start(), 1);
    EXPECT_EQ(group->GetRunningThreadCount(), 1);
    CountedTasks tasks(1, 3);
    group->Execute(tasks.tasks.data()); // the worker has printed its line before it ran the task
    const std::vector<std::string> console = Console();
    ASSERT_EQ(console.size(), 2u);
    EXPECT_EQ(console[0], "Setting up 1 worker threads for Enlighten.\n");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The thread id differs from run to run and is left out of the comparison.
    EXPECT_EQ(console[1].rfind("  Thread -> id: ", 0), 0u);
    EXPECT_NE(console[1].find(" -> priority: 1 \n"), std::string::npos);
    EXPECT_EQ(tasks.work[0].calls.load(), 3);
    {
        std::lock_guard<std::mutex> lock(s_NameMutex);
        EXPECT_EQ(s_LastThreadName, "EnlightenWorker");
    }
    group->Destroy();
    HLRTThreadGroup::SetWorkerFunctionForTests(nullptr);
}

TEST_F(GIWorkerThreadsTest, CancelledTaskRunsTheWorkerFunctionOnce)
{
    HLRTThreadGroup::SetWorkerFunctionForTests(&CountedWorkerFunction);
    HLRTThreadGroup* group = HLRTThreadGroup::Create(2);
    group->Start();
    StopAtOnce stop;
    CountedTasks tasks(2, 100, &stop);
    group->Execute(tasks.tasks.data());
    // The budget would allow 100 calls. One call means that the cancel object is asked after the
    // worker function has run, not before it.
    EXPECT_EQ(tasks.work[0].calls.load(), 1);
    EXPECT_EQ(tasks.work[1].calls.load(), 1);
    group->Destroy();
    HLRTThreadGroup::SetWorkerFunctionForTests(nullptr);
}

TEST_F(GIWorkerThreadsTest, StartTwiceKeepsTheCountAndStopUnstartedDoesNothing)
{
    HLRTThreadGroup* idle = HLRTThreadGroup::Create(3);
    // Stopping a group that was not started must neither wait nor print. The group still has to be
    // destroyed.
    idle->Stop();
    EXPECT_EQ(idle->GetRunningThreadCount(), 0);
    EXPECT_TRUE(Console().empty());
    idle->Destroy();

    HLRTThreadGroup* group = HLRTThreadGroup::Create(3);
    group->Start();
    group->Start();
    // The second Start finds the workers running and adds none: 3, not 6.
    EXPECT_EQ(group->GetRunningThreadCount(), 3);
    group->Stop();
    EXPECT_EQ(group->GetRunningThreadCount(), 0);
    group->Destroy();
}

TEST_F(GIWorkerThreadsTest, ManyExecutesRunEveryTaskOnce)
{
    HLRTThreadGroup::SetWorkerFunctionForTests(&CountedWorkerFunction);
    HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
    group->Start();
    CountedTasks tasks(4, 1);
    // Short tasks in quick succession put the load on the hand-over between Execute and the
    // workers. A lost wake-up would hang here, a skipped task would leave a count below 10000, and
    // a task run twice would push it above.
    for (int i = 0; i < 10000; ++i)
        group->Execute(tasks.tasks.data());
    for (const CountedWork& work : tasks.work)
        EXPECT_EQ(work.calls.load(), 10000);
    group->Destroy();
    HLRTThreadGroup::SetWorkerFunctionForTests(nullptr);
}

// A worker whose thread does not start would leave Execute waiting for ever: its task runs here.
TEST_F(GIWorkerThreadsTest, WorkerThatCannotStartRunsItsTasksInline)
{
    HLRTThreadGroup::SetWorkerFunctionForTests(&CountedWorkerFunction);
    // Set before Start, because that is where the threads are created. Worker 1 is the second of
    // the two, so one thread still runs.
    HLRTThreadGroup::SetRefusedWorkerForTests(1);
    GILogCapture log;
    HLRTThreadGroup* group = HLRTThreadGroup::Create(2);
    group->Start();
    EXPECT_EQ(group->GetRunningThreadCount(), 1);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("thread 1"), std::string::npos);
    CountedTasks tasks(2, 2);
    group->Execute(tasks.tasks.data());
    EXPECT_EQ(tasks.work[0].calls.load(), 2);
    // The task without a thread is repeated until its budget is spent, just like the one on a real
    // worker; a single inline call would leave the count at 1.
    EXPECT_EQ(tasks.work[1].calls.load(), 2);
    group->Destroy();
    HLRTThreadGroup::SetWorkerFunctionForTests(nullptr);
}

// The runtime manager makes its group with the count its CPU-usage setting gives.
TEST_F(GIWorkerThreadsTest, UpdateManagerCreatedWithTheComputedThreadCount)
{
    EnlightenRuntimeManager manager;
    // Has to come before the update manager is first asked for, since the group receives its
    // thread count when it is made.
    manager.SetProcessorCount(4);
    ASSERT_NE(manager.GetUpdateManager(), nullptr);
    EXPECT_EQ(manager.GetWorkerThreadCount(), 1);
    // Only the first line is compared: the worker's own line comes from its thread and may or may
    // not be there yet.
    EXPECT_EQ(Console().front(), "Setting up 1 worker threads for Enlighten.\n");
}

TEST_F(GIWorkerThreadsTest, ThreadCountFollowsTheCpuUsageSetting)
{
    struct Case
    {
        int usage;
        int cpus;
        int expected;
    };
    // The count is cpus * usage / 100, rounded down and at least 1, with usage held at or below
    // 100. So 25 of 2 gives 0.5 and is raised to 1, 50 of 3 gives 1.5 and drops to 1, -10 ends at
    // the minimum, and 300 of 4 counts as 100 and gives 4.
    const Case cases[] = {{25, 2, 1}, {100, 4, 4}, {50, 3, 1}, {-10, 8, 1}, {300, 4, 4}, {50, 8, 4}};
    auto* settings = static_cast<LightmapSettings*>(
        Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    Object* saved = ManagerPtrByIndex(kManagerIndexLightmapSettings);
    SetManagerPtrByIndex(kManagerIndexLightmapSettings, settings);
    for (const Case& c : cases)
    {
        settings->SetRuntimeCPUUsage(c.usage);
        EXPECT_EQ(EnlightenRuntimeManager::ComputeGIWorkerThreadCount(c.cpus), c.expected) << c.usage << " " << c.cpus;
    }
    // The old pointer goes back before the settings are destroyed, and the last check then runs
    // without them: 4 * 25 / 100 = 1.
    SetManagerPtrByIndex(kManagerIndexLightmapSettings, saved);
    DestroySingleObject(settings);
    EXPECT_EQ(EnlightenRuntimeManager::ComputeGIWorkerThreadCount(4), 1); // 25 without settings
}

namespace
{
class GIAlbedoHandoverThreadsTest : public GISceneTest
{
protected:
    void SetUp() override
    {
        GISceneTest::SetUp();
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystemRegistry();
            // Remembered so that TearDown destroys the registry only if this fixture created it.
            m_OwnsRegistry = true;
        }
        GIKitControl::Reset();
        m_Manager = new EnlightenRuntimeManager();
        m_Manager->SetProcessorCount(2);
    }
    void TearDown() override
    {
        // The manager goes first, while the kit, the file system and the settings it works with
        // still exist; the scene fixture's own objects go last.
        delete m_Manager;
        GIKitControl::Reset();
        if (m_OwnsRegistry)
            DestroyFileSystemRegistry();
        GISceneTest::TearDown();
    }

    // Deleted with the fixture object, after TearDown, so the files outlive the manager that loads
    // them.
    GITempFolder m_Folder;
    EnlightenRuntimeManager* m_Manager = nullptr;
    bool m_OwnsRegistry = false;
};
} // namespace

// An animated emission colour is written into the engine's buffer on the main thread while the
// kit's worker may still be taking the buffer sent the frame before: the kit takes the bytes
// at the send, so the worker never reads the engine's buffer.
TEST_F(GIAlbedoHandoverThreadsTest, EmissionWrittenRightAfterTheSendDoesNotReachTheSentCopy)
{
    const Geo::GeoGuid guid{0xA1, 0xA2};
    const Hash128 hash = GITestHash(1, 1);
    EnlightenSceneMapping& mapping = m_LightmapSettings->GetEnlightenSceneMapping();
    mapping.GetSystemAtlases().push_back(EnlightenSystemAtlasInformation{64, GITestHash(9, 9), 0});
    EnlightenSystemInformation system{};
    // The system has two keys: the guid finds it inside the kit, while the radiosity hash names
    // its files and finds it in the data store. Both lookups are used below.
    system.inputSystemHash = GIHashFromGuid(guid);
    system.radiositySystemHash = hash;
    system.rendererSize = 1;
    mapping.GetSystems().push_back(system);
    WriteGISystemFiles(m_Folder, "GI/level1", hash, guid);
    GISortedSet<GIHashEntry> hashes;
    hashes.Append(GIHashEntry{hash});
    m_Manager->LoadSystemData(m_Folder.Path() + "/GI/level1", hashes);
    m_Manager->UpdateSystems();
    ASSERT_NE(m_Manager->GetUpdateManager(), nullptr);
    // Without a command thread no worker could still be reading after the send, and the test would
    // prove nothing.
    ASSERT_TRUE(m_Manager->GetUpdateManager()->GetWorker()->IsCommandThreadEnabled());

    auto* renderer =
        static_cast<MeshRenderer*>(Object::Produce(MeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EnlightenRendererInformation info{};
    info.renderer.SetInstanceID(renderer->GetInstanceID());
    info.systemId = 0;
    // Scale 1 and offset 0 let the renderer cover its whole system. The system id 0 is the index
    // of the one system added above.
    info.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
    mapping.GetRenderers().push_back(info);
    // Built once the renderer entry is in the list, so that the lookup includes it.
    mapping.BuildRendererLookup();
    SystemRadiosityData* data = m_Manager->GetDataStore().FindSystem(hash);
    ASSERT_NE(data, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetAlbedoSize(width, height));
    data->GetAlbedoBuffer()[3] = 255; // the first texel is covered
    const size_t bytes = size_t(width) * size_t(height) * 4;

    // Only the last frame is kept, because that is what the kit must hold once its commands are
    // flushed.
    std::vector<uint8_t> lastSent;
    for (int frame = 0; frame < 32; ++frame)
    {
        // The red value runs from 0 to 31 / 8 = 3.875, so successive frames send different colours
        // and none equals the 9.0 written after the send.
        ASSERT_TRUE(m_Manager->UpdateEmissiveColor(renderer, ColorRGBAf(float(frame) / 8.0f, 0.5f, 0.0f, 1.0f)));
        m_Manager->PostUpdate(); // sends the buffers
        // Copied between the send and the next write; one step later the buffer already holds
        // another colour.
        lastSent.assign(data->GetEmissiveBuffer(), data->GetEmissiveBuffer() + bytes);
        // the next frame's colour, written at once
        ASSERT_TRUE(m_Manager->UpdateEmissiveColor(renderer, ColorRGBAf(9.0f, 9.0f, 9.0f, 1.0f)));
    }
    // Waits for the queued commands. Without it the kit might still show the buffer of an earlier
    // frame.
    m_Manager->GetUpdateManager()->FlushCommands();
    auto* kitSystem = dynamic_cast<Enlighten::CpuSystem*>(m_Manager->GetUpdateManager()->GetWorker()->FindSystem(guid));
    ASSERT_NE(kitSystem, nullptr);
    ASSERT_NE(kitSystem->GetEmissionInput(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(kitSystem->GetEmissionInput(), kitSystem->GetEmissionInput() + bytes), lastSent);
    // Guards the comparison above: if the late write had left the buffer as it was, equal bytes
    // would not show that the kit has its own copy.
    EXPECT_NE(data->GetEmissiveBuffer()[0], lastSent[0]);
    DestroySingleObject(renderer);
}
