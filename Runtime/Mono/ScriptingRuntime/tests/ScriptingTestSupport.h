#pragma once
// Shared by the scripting runtime tests: the runtime is started once per test program (as the
// program entry does) under a comma-decimal environment locale, with one registration function.

#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"

#include <gtest/gtest.h>

#include <string>

// What a raise delivered to the script side.
struct RaisedException
{
    bool raised = false;
    std::string nameSpace;
    std::string className;
    std::string message;
};

RaisedException DescribeException(ScriptingExceptionPtr exception);

template <typename F>
RaisedException CatchRaise(F&& f)
{
    try
    {
        f();
    }
    catch (const Managed::ManagedException& e)
    {
        return DescribeException(e.Get());
    }
    return {};
}

// The internal call the test registration function registers, and what it returns.
constexpr const char* kRegisteredAtStartName = "OrvexEngine.TestStart::get_value";
constexpr int kRegisteredAtStartValue = 1234;
// The environment locale the start-up took, or "" when it is not installed.
const std::string& EnvironmentLocaleAtStart();
