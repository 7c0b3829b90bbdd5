#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"
#include "Runtime/GlobalIllumination/HLRTThreadGroup.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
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
std::mutex s_ConsoleMutex;
std::vector<std::string> s_Console;

int RecordConsole(int, const char* format, va_list args)
{
    char text[256];
    std::vsnprintf(text, sizeof(text), format, args);
    std::lock_guard<std::mutex> lock(s_ConsoleMutex);
    s_Console.push_back(text);
    return 1;
}

// Each task record's argument is a counter of its own: the worker function counts one call and
// answers "more" until the budget is spent.
struct CountedWork
{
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
        HLRTThreadGroup::SetRefusedWorkerForTests(-1);
    }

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
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    {
        std::lock_guard<std::mutex> lock(s_NameMutex);
        s_LastThreadName = name;
    }
    CountedWork* work = static_cast<CountedWork*>(argument);
    return work->calls.fetch_add(1, std::memory_order_relaxed) + 1 < work->budget;
}

// Tasks over counters of their own, one per worker.
struct CountedTasks
{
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
    EXPECT_EQ(tasks.work[0].calls.load(), 1);
    EXPECT_EQ(tasks.work[1].calls.load(), 1);
    group->Destroy();
    HLRTThreadGroup::SetWorkerFunctionForTests(nullptr);
}

TEST_F(GIWorkerThreadsTest, StartTwiceKeepsTheCountAndStopUnstartedDoesNothing)
{
    HLRTThreadGroup* idle = HLRTThreadGroup::Create(3);
    idle->Stop();
    EXPECT_EQ(idle->GetRunningThreadCount(), 0);
    EXPECT_TRUE(Console().empty());
    idle->Destroy();

    HLRTThreadGroup* group = HLRTThreadGroup::Create(3);
    group->Start();
    group->Start();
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
    EXPECT_EQ(tasks.work[1].calls.load(), 2);
    group->Destroy();
    HLRTThreadGroup::SetWorkerFunctionForTests(nullptr);
}

// The runtime manager makes its group with the count its CPU-usage setting gives.
TEST_F(GIWorkerThreadsTest, UpdateManagerCreatedWithTheComputedThreadCount)
{
    EnlightenRuntimeManager manager;
    manager.SetProcessorCount(4);
    ASSERT_NE(manager.GetUpdateManager(), nullptr);
    EXPECT_EQ(manager.GetWorkerThreadCount(), 1);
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
    SetManagerPtrByIndex(kManagerIndexLightmapSettings, saved);
    DestroySingleObject(settings);
    EXPECT_EQ(EnlightenRuntimeManager::ComputeGIWorkerThreadCount(4), 1); // 25 without settings
}
