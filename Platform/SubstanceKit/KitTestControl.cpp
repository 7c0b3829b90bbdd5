/*
 * Lets a test watch and steer the kit from outside: the kit's entry points report here by name,
 * while the test arms failures, holds starts, and reads back calls, budgets and live handles. Both
 * sides meet in one process-wide state behind one mutex, and a condition variable announces
 * changes to the hold. A held start blocks the thread that made it, so waiting for it and
 * releasing it must happen on another thread.
 */
#include "Platform/SubstanceKit/Internal/KitTestControl.h"
#include "Platform/SubstanceKit/SubstanceKitTestControl.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

namespace SubstanceKit
{
namespace
{
struct ControlState
{
    std::mutex mutex;
    std::condition_variable changed;
    bool recording = false;
    std::vector<std::string> log;
    std::map<std::string, std::vector<std::pair<int, unsigned>>> failures; // name -> (calls left, code)
    bool hold = false;
    int heldStarts = 0;
    int releases = 0;
    std::vector<uint32_t> budgets;
    int liveHandles = 0;
};

ControlState& State()
{
    static ControlState state;
    return state;
}
} // namespace

namespace Internal
{
// The name is logged before failures are looked up, so a call that is made to fail still shows in
// the log.
unsigned EnterCall(const char* name)
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.recording)
        s.log.emplace_back(name);
    auto it = s.failures.find(name);
    if (it == s.failures.end())
        return kOk;
    unsigned result = kOk;
    for (auto& [left, code] : it->second)
    {
        // Entries count down independently: one armed as 2 drops to 1 on the first call and fires
        // on the second. If two fire on the same call, the code armed later wins.
        if (left > 0 && --left == 0)
            result = code;
    }
    std::erase_if(it->second, [](const auto& entry) { return entry.first <= 0; });
    return result;
}

void HoldStartIfAsked()
{
    ControlState& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.hold)
        return;
    ++s.heldStarts;
    s.changed.notify_all();
    // A release made before the start arrives lets it through at once. Switching the hold off
    // wakes the waiting starts without needing any release.
    s.changed.wait(lock, [&] { return s.releases > 0 || !s.hold; });
    if (s.releases > 0)
        --s.releases;
    --s.heldStarts;
    s.changed.notify_all();
}

void RecordBudget(uint32_t budget)
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.budgets.push_back(budget);
}

void CountHandle(int delta)
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.liveHandles += delta;
}
} // namespace Internal

namespace TestControl
{
// heldStarts and liveHandles are left alone: blocked threads lower the first themselves as they
// wake, and handles still open lower the second when released.
void Reset()
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.recording = false;
    s.log.clear();
    s.failures.clear();
    s.hold = false;
    s.releases = 0;
    s.budgets.clear();
    s.changed.notify_all();
}

void SetRecording(bool record)
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.recording = record;
}

std::vector<std::string> TakeCallLog()
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::string> log;
    log.swap(s.log);
    return log;
}

int CountCalls(const std::vector<std::string>& log, const char* name)
{
    return int(std::count(log.begin(), log.end(), std::string(name)));
}

void FailCall(const char* name, int nth, unsigned code)
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failures[name].emplace_back(std::max(1, nth), code);
}

void SetHoldStarts(bool hold)
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hold = hold;
    s.changed.notify_all();
}

bool WaitForHeldStart()
{
    ControlState& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    // Starts that are released but not yet awake are discounted: with one held and one release
    // pending, 1 > 1 is false, so the wait goes on for another start or the end of the hold.
    s.changed.wait(lock, [&] { return s.heldStarts > s.releases || !s.hold; });
    return s.hold;
}

void ReleaseHeldStart()
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.releases;
    s.changed.notify_all();
}

std::vector<uint32_t> TakeBudgetLog()
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<uint32_t> budgets;
    budgets.swap(s.budgets);
    return budgets;
}

int LiveHandleCount()
{
    ControlState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.liveHandles;
}
} // namespace TestControl
} // namespace SubstanceKit
