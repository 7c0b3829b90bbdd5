// The recorded run's first few hundred frames with three job workers, as the player runs them on a
// processor of four: culling, light assignment, per-object lights, skinning, the animator's poses,
// particles and the physics kit's tasks go through the job scheduler while the runner runs, groups
// large enough to split to the "OrvexWorker" threads and small ones on the thread that schedules
// them (under ThreadSanitizer in the tsan build). The boot runs in a child of the test, its engine
// asked for three workers on its command line ("-job-workers 3").

#include "Classes/tests/RecordedRunTestSupport.h"

#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Past the countdown and the first swipes: the runner has run a few seconds through the first
// sections and changed lanes.
constexpr int kThreadedRunFrames = 800;
constexpr int kThreadedRunWorkers = 3;

// The recording's touches of the frames played, whole gestures only (none left down at the end).
bool LoadTheRunsFirstTouches(std::vector<TouchRecording::RecordedTouch>& touches, std::string& problems)
{
    std::string error;
    if (!TouchRecording::Load(RecordedRun::DataPath("RecordedRun.touches"), touches, error))
    {
        problems += error + "\n";
        return false;
    }
    while (!touches.empty() && touches.back().frame >= kThreadedRunFrames)
        touches.pop_back();
    while (!touches.empty() && touches.back().phase != TouchRecording::Phase::kEnded)
        touches.pop_back();
    return true;
}

std::string TheRecordedRunPlaysOnThreeWorkers()
{
    std::string problems;
    if (!JobSchedulerExists() || GetJobScheduler().WorkerThreadCount() != kThreadedRunWorkers)
        problems += "the player does not run on the three workers its command line asked for\n";
    if (RecordedRun::LoggedJobWorkerCount() != kThreadedRunWorkers)
        problems += "the start-up log gives " + std::to_string(RecordedRun::LoggedJobWorkerCount()) + " job workers\n";
    if (const int threads = RecordedRun::CountThreadsNamed("OrvexWorker"); threads != kThreadedRunWorkers)
        problems += std::to_string(threads) + " \"OrvexWorker\" threads run\n";
    std::vector<TouchRecording::RecordedTouch> touches;
    if (!LoadTheRunsFirstTouches(touches, problems))
        return problems;
    RecordedRun::Outcome outcome;
    const bool played = RecordedRun::PlayFromTheHub(
        [&](const std::function<bool(int)>& afterFrame, std::string& playProblems) {
            return TouchReplay::Play(touches, kThreadedRunFrames, playProblems, afterFrame);
        },
        outcome, problems);
    if (!played)
        return problems;
    if (outcome.page != "InGame" || outcome.deaths != 0 || !(outcome.distance > 10.0f) || outcome.laneChanges < 2)
        problems += "after " + std::to_string(kThreadedRunFrames) + " frames the run is on page " + outcome.page +
                    " at " + std::to_string(outcome.distance) + " m with " + std::to_string(outcome.deaths) +
                    " deaths and " + std::to_string(outcome.laneChanges) + " lane changes; its state:\n" + outcome.state;
    return problems;
}

class RecordedRunThreadsTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(RecordedRunThreadsTest, TheRecordedRunsFirstFramesPlayOnThreeJobWorkers)
{
    const fs::path results = s_Bundle.parent_path() / "runs-threads";
    fs::create_directories(results);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InProcessBootJobWorkers() = kThreadedRunWorkers;
            BootAndRunTheBodies({&TheRecordedRunPlaysOnThreeWorkers}, results);
        },
        testing::ExitedWithCode(0), "the built runs ended");
    std::ifstream in(results / "0", std::ios::binary);
    const std::string problems((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(fs::exists(results / "0")) << "the child ended before its run";
    EXPECT_EQ(problems, "");
}
} // namespace
