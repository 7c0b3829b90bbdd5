// The player idling on the hub keeps no more memory the longer it idles. The game booted in a child
// of the test (as in the hub boot check) with the service-call records as the player has them
// (off), the hub is left alone on the fixed clock: its video check asks the advert manager every
// 3 seconds, and each analytics event, prompt call and Game Center batch would stay in a record
// for good. The heap after one minute on the hub must equal the heap after ten within the
// allocator's noise, and the records stay empty. Each measurement follows a full collection with
// its finalizers and the frames that run their releases (a finished coroutine's record goes with
// its managed object), and leaves out the
// memory manager's own bookkeeping (its pointer map grows with the addresses AddressSanitizer
// hands out from its quarantine, which no player build has).

#include "Classes/tests/HeapBytesTestSupport.h"
#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"

#include "Game/Services/AdFrameworkInterface.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/Social/GameCenterWrapper.h"
#include "Game/UI/HUBActions.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int kHubIdleBootFrameLimit = 1800;
// One minute of the fixed clock (20 of the hub's 3-second video checks), then nine more.
constexpr int kHubIdleMinuteFrames = 3600;
constexpr int kHubIdleLaterMinutes = 9;
// What a frame's passing allocations and the allocators' caches may leave between two
// measurements.
constexpr long long kHubIdleHeapNoise = 16 * 1024;


size_t HubIdleRecordEntries()
{
    return AdFrameworkManager::Calls().size() + AdFrameworkInterface::NativeCalls().size() +
           cAnalyticsManager::LoggedEvents().size() + PromptCallLog().size() +
           cGameCenterWrapper::SubmittedBatches().size();
}

// Boots to the hub, idles and writes what went wrong to `results`/"problems" and the measurements
// to `results`/"heap"; ends the process with status 0.
[[noreturn]] void IdleOnTheHub(const fs::path& bundle, const fs::path& results)
{
    std::string problems;
    SetInProcessBootOnTheFixedDay();
    MarkInProcessBootPlayerReturningFromTheFirstFrame();
    StartInProcessBoot(bundle);
    // As the player has them: nothing reads the records there (the boot's first frames wrote some).
    SetServiceCallsRecorded(false);
    AdFrameworkManager::Calls().clear();
    AdFrameworkInterface::NativeCalls().clear();
    cAnalyticsManager::LoggedEvents().clear();
    PromptCallLog().clear();
    cGameCenterWrapper::SubmittedBatches().clear();
    problems += MakeInProcessBootPlayerReturning();
    StepInProcessBootToTheHub(kHubIdleBootFrameLimit, true, problems);
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || !ui->IsPageVisibleOrBecomingVisible(Managed::StringNew("HUB")))
        problems += "the hub is not shown\n";
    cHUBActions* hub = OrvexEngine::Object::FindObjectOfType<cHUBActions>().Get();
    if (hub == nullptr)
        problems += "the hub has no actions\n";
    const size_t bootEntries = HubIdleRecordEntries();

    // The first minute also settles what the hub makes once (pages, caches, pooled buffers).
    for (int i = 0; i < kHubIdleMinuteFrames; ++i)
        StepInProcessBootFrame();
    const bool checking = hub != nullptr && hub->m_bVideoChecking;
    const long long first = InProcessBootHeapBytes();
    for (int i = 0; i < kHubIdleLaterMinutes * kHubIdleMinuteFrames; ++i)
        StepInProcessBootFrame();
    const long long later = InProcessBootHeapBytes();
    if (ui == nullptr || !ui->IsPageVisible(Managed::StringNew("HUB")))
        problems += "the hub was left while idling (on screen: " + InProcessBootPagesOnScreen() + ")\n";
    if (HubIdleRecordEntries() != 0 || bootEntries != 0)
        problems += "the records hold " + std::to_string(bootEntries) + " entries after the boot and " +
                    std::to_string(HubIdleRecordEntries()) + " after idling\n";
    std::ofstream(results / "heap", std::ios::binary)
        << first << " " << later << " " << (checking ? 1 : 0) << "\n";
    std::ofstream(results / "problems", std::ios::binary) << problems;
    std::fprintf(stderr, "the hub idle ended\n");
    std::fflush(stderr);
    std::_Exit(0);
}

class HubIdleMemoryGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder.SetUp("ORVEX_HUB_IDLE_TEST_ROOT", "orvex_hub_idle_");
        s_Root = s_Folder.root;
        s_Problem = s_Folder.problem;
    }
    static void TearDownTestSuite() { s_Folder.TearDown("ORVEX_HUB_IDLE_TEST_ROOT"); }

    static inline InProcessBootSuiteFolder s_Folder;
    static inline fs::path s_Root;
    static inline std::string s_Problem;
};

TEST_F(HubIdleMemoryGLTest, TheHeapStaysFlatWhileThePlayerIdlesOnTheHub)
{
    ASSERT_TRUE(s_Problem.empty()) << s_Problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(IdleOnTheHub(s_Root / "bundle", s_Root / "results"), testing::ExitedWithCode(0),
                "the hub idle ended");
    EXPECT_EQ(InProcessBootReadText(s_Root / "results" / "problems"), "");
    long long first = 0;
    long long later = 0;
    int checking = 0;
    std::ifstream heap(s_Root / "results" / "heap");
    ASSERT_TRUE(heap >> first >> later >> checking);
    EXPECT_EQ(checking, 1) << "the hub's video check was not running: nothing asked every 3 seconds";
    EXPECT_LE(later - first, kHubIdleHeapNoise)
        << "heap after one minute " << first << ", after ten " << later;
    std::printf("heap after one minute on the hub %lld bytes, after ten %lld\n", first, later);
}
} // namespace
