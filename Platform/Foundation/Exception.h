#pragma once
// The platform's exceptions: a name, a reason and the call stack where they were raised. The
// kit's assertion failure is one of them. Only the shell raises them; the engine never throws.

#include <exception>
#include <string>
#include <vector>

namespace Foundation
{
extern const char* const kInternalInconsistencyException; // "InternalInconsistencyException"

class Exception : public std::exception
{
public:
    Exception(std::string name, std::string reason);
    const char* what() const noexcept override;

    const std::string& Name() const { return m_Name; }
    const std::string& Reason() const { return m_Reason; }
    // One line per frame, captured where the exception was made.
    const std::vector<std::string>& CallStackSymbols() const { return m_CallStack; }
    // The symbols joined with newlines.
    std::string CallStackText() const;

private:
    std::string m_Name;
    std::string m_Reason;
    std::vector<std::string> m_CallStack;
};

// The assertion failure of the shell: writes "*** Assertion failure in <method>, <file>:<line>"
// to the system log and throws an Exception named kInternalInconsistencyException with the
// formatted reason.
[[noreturn]] void RaiseAssertionFailure(const char* method, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
} // namespace Foundation
