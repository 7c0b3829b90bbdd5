/*
 * Thin wrappers over the run loop, the system log and the standard user defaults give the plugins
 * plain C++ types; none of them keeps state of its own.
 */
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"

#include <cstdarg>

namespace QuilAppTrunk
{
bool IsMainThread()
{
    return Foundation::RunLoop::IsMainThread();
}

void LogLine(int /*level*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Foundation::SystemLogV(format, args);
    va_end(args);
}

std::string ReadUserDefaultString(const std::string& key)
{
    const auto value = Foundation::UserDefaults::Standard().ObjectForKey(key);
    // A value of another type reads as empty, so a caller cannot tell it from an absent key or a
    // stored empty string.
    if (!value || !value->IsString())
        return std::string();
    return value->Bytes();
}

void WriteUserDefaultString(const std::string& key, const std::string& value)
{
    Foundation::UserDefaults::Standard().SetString(value, key);
}
} // namespace QuilAppTrunk
