/*
 * Records log messages for as long as an instance lives, by installing a static callback in the
 * constructor and removing it in the destructor. The entries and their mutex are static, since the
 * callback is a plain function without an instance, so only one capture should be alive at a time.
 * Readers work on a copy made under the mutex.
 */
#pragma once
// Collects what the central log hands its callback, from any thread, for the thread tests.

#include "Runtime/PlatformServices/Log.h"

#include <mutex>
#include <string>
#include <vector>

class ThreadLogCapture
{
public:
    struct Entry
    {
        std::string message;
        int logType;
    };

    ThreadLogCapture()
    {
        Lock lock(Guard());
        // Entries outlive the capture that took them, so each new one starts by dropping those of
        // the last.
        Entries().clear();
        SetLogCallback(&Record, true);
    }
    ~ThreadLogCapture() { SetLogCallback(nullptr, false); }
    ThreadLogCapture(const ThreadLogCapture&) = delete;
    ThreadLogCapture& operator=(const ThreadLogCapture&) = delete;

    std::vector<Entry> Taken() const
    {
        Lock lock(Guard());
        return Entries();
    }

    // The messages of the errors taken, in order.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        // The loop keeps the returned copy alive and runs without the lock, so threads can go on
        // logging meanwhile.
        for (const Entry& entry : Taken())
            if (entry.logType == kLogTypeError)
                errors.push_back(entry.message);
        return errors;
    }

    bool HasError(const std::string& message) const
    {
        for (const Entry& entry : Taken())
            if (entry.message == message && entry.logType == kLogTypeError)
                return true;
        return false;
    }

private:
    using Lock = std::lock_guard<std::mutex>;
    static std::mutex& Guard()
    {
        static std::mutex guard;
        return guard;
    }
    static std::vector<Entry>& Entries()
    {
        static std::vector<Entry> entries;
        return entries;
    }
    static void Record(const std::string& message, const std::string&, int logType)
    {
        // Runs on whichever thread logs, hence the lock around the shared vector.
        Lock lock(Guard());
        Entries().push_back(Entry{message, logType});
    }
};
