/*
 * Captures the call stack as text while an exception is being constructed, so a handler can still
 * report it after the stack has unwound. RaiseAssertionFailure formats its reason, logs the place
 * of the failure and throws such an exception.
 */
#include "Platform/Foundation/Exception.h"

#include "Platform/Foundation/SystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>

namespace Foundation
{
const char* const kInternalInconsistencyException = "InternalInconsistencyException";

Exception::Exception(std::string name, std::string reason) : m_Name(std::move(name)), m_Reason(std::move(reason))
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    // backtrace_symbols answers null when it cannot allocate; the exception is then still usable,
    // with an empty call stack.
    if (symbols != nullptr)
    {
        // Frame 0 is this constructor.
        for (int i = 1; i < count; ++i)
            m_CallStack.emplace_back(symbols[i]);
        // The array and its strings are one allocation, so a single free releases them after the
        // copies are made.
        free(symbols);
    }
}

const char* Exception::what() const noexcept
{
    return m_Reason.c_str();
}

std::string Exception::CallStackText() const
{
    std::string text;
    for (size_t i = 0; i < m_CallStack.size(); ++i)
    {
        if (i != 0)
            text += '\n';
        text += m_CallStack[i];
    }
    return text;
}

void RaiseAssertionFailure(const char* method, const char* file, int line, const char* format, ...)
{
    char reason[1024];
    va_list args;
    va_start(args, format);
    // A reason longer than 1023 characters is cut to fit, with its terminating null.
    vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    SystemLog("*** Assertion failure in %s, %s:%d\n", method, file, line);
    throw Exception(kInternalInconsistencyException, reason);
}
} // namespace Foundation
