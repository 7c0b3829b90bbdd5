#pragma once
// The system log. Lines go to a sink: syslog(3) by default, syslog(3) and standard error (the
// player, whose log is its console: a machine without a log daemon still shows every line),
// standard error (child processes of death tests), or a recorder (tests). Formats are printf formats; callers turn the platform's
// object placeholders into %s themselves. Any thread.

#include <cstdarg>
#include <string>
#include <vector>

namespace Foundation
{
enum class SystemLogSink
{
    kSyslog,
    kSyslogAndStandardError,
    kStandardError,
    kRecording,
};

void SetSystemLogSink(SystemLogSink sink);
SystemLogSink GetSystemLogSink();

void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SystemLogV(const char* format, va_list args);

// The recording sink's lines, each the formatted text as it was handed over.
std::vector<std::string> GetRecordedSystemLog();
void ClearRecordedSystemLog();
} // namespace Foundation
