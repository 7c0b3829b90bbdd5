/*
 * Applies one settings file to both clients and queues their events on the main run loop. Each
 * queued event carries the generation it was posted in and runs only if that is still current, so
 * a reset cancels events without touching the queue.
 */
#include "Platform/AdNetworks/AdNetworkSettings.h"

#include "Platform/AdNetworks/Internal/AdNetworkEvents.h"
#include "Platform/Foundation/SettingsFile.h"

#include <cstdint>

namespace AdNetworks
{
namespace Internal
{
namespace
{
uint64_t s_Generation = 0;
} // namespace

void PostEvent(Foundation::Block event)
{
    const uint64_t generation = s_Generation;
    Foundation::RunLoop::Main().Perform([generation, event = std::move(event)] {
        if (generation == s_Generation)
            event();
    });
}

void PostEventAfterDelay(Foundation::Block event, double seconds)
{
    const uint64_t generation = s_Generation;
    Foundation::RunLoop::Main().PerformAfterDelay([generation, event = std::move(event)] {
        if (generation == s_Generation)
            event();
    }, seconds);
}

void DropQueuedEvents()
{
    // An event posted under generation 4 finds 5 when its turn comes and does nothing.
    ++s_Generation;
}
} // namespace Internal

void SetAdNetworkSettings(const Foundation::SettingsFile& settings)
{
    Internal::SetChartboostSettings(settings);
    Internal::SetFyberSettings(settings);
}

bool LoadAdNetworkSettings(const char* path, std::string* error)
{
    Foundation::SettingsFile file;
    if (!file.Load(path, error))
        return false;
    SetAdNetworkSettings(file);
    return true;
}

void ResetAdNetworks()
{
    Internal::DropQueuedEvents();
    Internal::ResetChartboost();
    Internal::ResetFyber();
}
} // namespace AdNetworks
