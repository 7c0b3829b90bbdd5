/*
 * Formats printf-style messages and sends each to the sink chosen at that moment. SystemLog only
 * wraps its arguments for SystemLogV, which does the work. The sink is an atomic and the recorded
 * lines sit behind a mutex, so threads may log while another switches the sink or reads the
 * record.
 */
#include "Platform/Foundation/SystemLog.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <syslog.h>

namespace Foundation
{
namespace
{
std::atomic<SystemLogSink> s_Sink{SystemLogSink::kSyslog};

// Allocated once and never freed, so logging from static destructors still finds a live mutex; the
// same holds for the lines below.
std::mutex& RecordMutex()
{
    static std::mutex* s_Mutex = new std::mutex;
    return *s_Mutex;
}

// Callers hold RecordMutex for as long as they use the reference.
std::vector<std::string>& Recorded()
{
    static std::vector<std::string>* s_Lines = new std::vector<std::string>;
    return *s_Lines;
}
} // namespace

void SetSystemLogSink(SystemLogSink sink)
{
    s_Sink.store(sink);
}

SystemLogSink GetSystemLogSink()
{
    return s_Sink.load();
}

void SystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SystemLogV(format, args);
    va_end(args);
}

void SystemLogV(const char* format, va_list args)
{
    switch (s_Sink.load())
    {
    case SystemLogSink::kSyslog:
    {
        // A va_list is used up by the call that reads it, so each output formats from its own
        // copy.
        va_list copy;
        va_copy(copy, args);
        vsyslog(LOG_NOTICE, format, copy);
        va_end(copy);
        break;
    }
    case SystemLogSink::kSyslogAndStandardError:
    {
        va_list copy;
        va_copy(copy, args);
        vsyslog(LOG_NOTICE, format, copy);
        va_end(copy);
        va_copy(copy, args);
        vfprintf(stderr, format, copy);
        va_end(copy);
        // a line without its own end would run into the next one
        const size_t length = std::strlen(format);
        if (length == 0 || format[length - 1] != '\n')
            std::fputc('\n', stderr);
        fflush(stderr);
        break;
    }
    case SystemLogSink::kStandardError:
    {
        va_list copy;
        va_copy(copy, args);
        vfprintf(stderr, format, copy);
        va_end(copy);
        fflush(stderr);
        break;
    }
    case SystemLogSink::kRecording:
    {
        va_list copy;
        va_copy(copy, args);
        // The first pass only measures. For "abc" it answers 3, the buffer gets 4 for the
        // terminating zero, and the last resize cuts it back to 3. An empty result or a formatting
        // error records an empty line.
        const int length = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string line;
        if (length > 0)
        {
            line.resize(size_t(length) + 1);
            va_copy(copy, args);
            vsnprintf(line.data(), line.size(), format, copy);
            va_end(copy);
            line.resize(size_t(length));
        }
        std::lock_guard<std::mutex> lock(RecordMutex());
        Recorded().push_back(std::move(line));
        break;
    }
    }
}

std::vector<std::string> GetRecordedSystemLog()
{
    std::lock_guard<std::mutex> lock(RecordMutex());
    return Recorded();
}

void ClearRecordedSystemLog()
{
    std::lock_guard<std::mutex> lock(RecordMutex());
    Recorded().clear();
}
} // namespace Foundation
