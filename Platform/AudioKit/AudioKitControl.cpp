#include "Platform/AudioKit/AudioKitControl.h"

#include "Platform/AudioKit/Internal/KitMemory.h"
#include "Platform/AudioKit/System.h"

#include <atomic>
#include <map>
#include <mutex>

namespace
{
struct ControlState
{
    std::mutex lock;
    std::string outputFile;
    AudioKitControl::DriverSetup drivers;
    std::map<std::string, std::pair<FMOD::RESULT, int>> injected;
    std::vector<std::string> log;
};

ControlState& State()
{
    static ControlState* state = new ControlState(); // used by mixer threads up to process exit
    return *state;
}

std::atomic<bool> s_Pumped{false};
// AdvanceClock's output owed to the system it last advanced (main thread only).
const FMOD::System* s_ClockedSystem = nullptr;
double s_OwedFrames = 0.0;
std::atomic<bool> s_LogEnabled{false};
std::atomic<bool> s_AnyInjected{false};
} // namespace

namespace AudioKitControl
{
void SetOutputFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(State().lock);
    State().outputFile = path;
}

const std::string& GetOutputFile()
{
    return State().outputFile;
}

void SetDrivers(const DriverSetup& drivers)
{
    std::lock_guard<std::mutex> lock(State().lock);
    State().drivers = drivers;
}

const DriverSetup& GetDrivers()
{
    return State().drivers;
}

void SetPumped(bool pumped)
{
    s_Pumped.store(pumped);
}

bool IsPumped()
{
    return s_Pumped.load();
}

bool RenderBlocks(FMOD::System* system, int count)
{
    if (system == nullptr)
        return false;
    unsigned int high = 0, low = 0;
    if (system->getDSPClock(&high, &low) != FMOD::RESULT_OK)
        return false;
    for (int i = 0; i < count; ++i)
        system->RenderBlock();
    return true;
}

bool AdvanceClock(FMOD::System* system, double seconds)
{
    unsigned int high = 0, low = 0;
    int rate = 0;
    if (system == nullptr || system->getDSPClock(&high, &low) != FMOD::RESULT_OK ||
        system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr) != FMOD::RESULT_OK)
        return false;
    // A system made anew (a reload) starts owing nothing.
    if (s_ClockedSystem != system)
    {
        s_ClockedSystem = system;
        s_OwedFrames = 0.0;
    }
    s_OwedFrames += seconds > 0.0 ? seconds * double(rate) : 0.0;
    const double block = double(system->BlockLength());
    for (; s_OwedFrames >= block; s_OwedFrames -= block)
        system->RenderBlock();
    return true;
}

void SignalDeviceListChanged(FMOD::System* system)
{
    if (system != nullptr)
        system->SignalDeviceListChanged();
}

void InjectResult(const char* call, FMOD::RESULT result, int times)
{
    std::lock_guard<std::mutex> lock(State().lock);
    State().injected[call] = {result, times};
    s_AnyInjected.store(true);
}

FMOD::RESULT TakeInjectedResult(const char* call)
{
    if (!s_AnyInjected.load())
        return FMOD::RESULT_OK;
    std::lock_guard<std::mutex> lock(State().lock);
    auto found = State().injected.find(call);
    if (found == State().injected.end())
        return FMOD::RESULT_OK;
    const FMOD::RESULT result = found->second.first;
    if (--found->second.second <= 0)
        State().injected.erase(found);
    return result;
}

void SetCallLogEnabled(bool enabled)
{
    s_LogEnabled.store(enabled);
}

bool IsCallLogEnabled()
{
    return s_LogEnabled.load();
}

void LogCall(const char* call, const std::string& arguments)
{
    std::lock_guard<std::mutex> lock(State().lock);
    State().log.push_back(arguments.empty() ? std::string(call) : std::string(call) + " " + arguments);
}

std::vector<std::string> TakeCallLog()
{
    std::lock_guard<std::mutex> lock(State().lock);
    std::vector<std::string> log;
    log.swap(State().log);
    return log;
}

size_t LiveBlocks()
{
    return FMOD::Internal::KitLiveBlocks();
}

void Reset()
{
    {
        std::lock_guard<std::mutex> lock(State().lock);
        State().outputFile.clear();
        State().drivers = DriverSetup{};
        State().injected.clear();
        State().log.clear();
    }
    s_AnyInjected.store(false);
    s_Pumped.store(false);
    s_ClockedSystem = nullptr;
    s_OwedFrames = 0.0;
    s_LogEnabled.store(false);
}
} // namespace AudioKitControl
