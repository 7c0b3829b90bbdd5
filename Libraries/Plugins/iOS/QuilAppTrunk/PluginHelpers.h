#pragma once
// Helpers the native plugins share: the main-thread test, the diagnostic line and string access
// to the user defaults.

#include <string>

namespace QuilAppTrunk
{
// Diagnostic lines ("AdFramework:...", "Analytics:...") are written only with this switch on.
inline constexpr bool sLogEnabled = false;

// Whether the caller runs on the main thread. Any thread.
bool IsMainThread();
// One line to the system log; the level is accepted and ignored.
void LogLine(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The user defaults' string under `key`; empty when absent or not a string.
std::string ReadUserDefaultString(const std::string& key);
// Stored as a string; written by the store in its own time.
void WriteUserDefaultString(const std::string& key, const std::string& value);
} // namespace QuilAppTrunk

// A diagnostic line behind sLogEnabled: off, its arguments are checked but never evaluated.
#define QUILAPP_LOG(...)                                   \
    do                                                     \
    {                                                      \
        if constexpr (::QuilAppTrunk::sLogEnabled)         \
            ::QuilAppTrunk::LogLine(0, __VA_ARGS__);       \
    } while (0)
