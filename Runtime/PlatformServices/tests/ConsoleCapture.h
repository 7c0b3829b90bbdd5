#pragma once
// Collects the lines printed to the player's console (the print hook), for tests that check exact
// report lines. Any thread may print; tests read once the printing is over.

#include "Runtime/PlatformServices/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

inline std::mutex& ConsoleLinesMutex()
{
    static std::mutex mutex;
    return mutex;
}

inline std::vector<std::string>& ConsoleLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// A print-console hook: SetPrintConsoleHook(&CaptureConsole).
inline int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    std::lock_guard<std::mutex> lock(ConsoleLinesMutex());
    ConsoleLines().push_back(buffer);
    return 0;
}
