#pragma once
// The answers of both ad-network clients (keys in README.md). Main thread.

#include <string>

namespace Foundation
{
class SettingsFile;
}

namespace AdNetworks
{
void SetAdNetworkSettings(const Foundation::SettingsFile& settings);
// False (settings unchanged) when the file cannot be read or parsed.
bool LoadAdNetworkSettings(const char* path, std::string* error = nullptr);
// Both clients back to their defaults, not started, nothing cached; events still queued are dropped.
void ResetAdNetworks();
} // namespace AdNetworks
