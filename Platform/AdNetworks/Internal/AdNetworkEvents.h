#pragma once
// Events of the clients reach their delegates later on the main run loop; a reset drops those
// still queued.

#include "Platform/Foundation/RunLoop.h"

#include <string>

namespace Foundation
{
class SettingsFile;
}

namespace AdNetworks
{
namespace Internal
{
// Runs `event` on a later turn of the main run loop unless the clients are reset before.
void PostEvent(Foundation::Block event);
void PostEventAfterDelay(Foundation::Block event, double seconds);
void DropQueuedEvents();

void SetChartboostSettings(const Foundation::SettingsFile& settings);
void SetFyberSettings(const Foundation::SettingsFile& settings);
void ResetChartboost();
void ResetFyber();
} // namespace Internal
} // namespace AdNetworks
