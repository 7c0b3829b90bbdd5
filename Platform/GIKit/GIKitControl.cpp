/*
 * Keeps one failure plan per operation and a list of log entries, guarded by one mutex. The log
 * switch and the block count are atomics, so they can be read without the lock. ShouldFail uses up
 * what FailNext planned, and TakeLog empties what Record gathered.
 */
#include "Platform/GIKit/GIKitControl.h"

#include <atomic>
#include <mutex>

namespace GIKitControl
{
namespace
{
struct Plan
{
    int skip = 0;
    int times = 0;
};

std::mutex s_Mutex;
Plan s_Plans[kOperationCount];
std::vector<std::string> s_Log;
std::atomic<bool> s_LogEnabled{false};
std::atomic<long> s_LiveBlocks{0};
} // namespace

void FailNext(Operation operation, int times, int skip)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Plans[operation] = Plan{skip, times};
}

bool ShouldFail(Operation operation)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    Plan& plan = s_Plans[operation];
    if (plan.times <= 0)
        return false;
    // Skips go first: times 2 with skip 1 answers false, true, true, then false again.
    if (plan.skip > 0)
    {
        --plan.skip;
        return false;
    }
    --plan.times;
    return true;
}

void SetLogEnabled(bool enabled)
{
    s_LogEnabled = enabled;
}

bool IsLogEnabled()
{
    return s_LogEnabled;
}

void Record(const std::string& entry)
{
    if (!s_LogEnabled)
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Log.push_back(entry);
}

std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    std::vector<std::string> log;
    // Swapping under the lock empties s_Log, so an entry is handed out once.
    log.swap(s_Log);
    return log;
}

size_t LiveBlocks()
{
    return size_t(s_LiveBlocks.load());
}

void CountBlock(int delta)
{
    s_LiveBlocks += delta;
}

void Reset()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (Plan& plan : s_Plans)
        plan = Plan{};
    s_Log.clear();
    s_LogEnabled = false;
}
} // namespace GIKitControl
