/*
 * Starts the scripting runtime once for the whole test program through a googletest global
 * environment and shuts it down after the last test. SetUp prepares the command line, the
 * environment locale and the registration list first, because CreateScriptingRootDomain runs with
 * them in place, and only then records the locale that the start left behind. DescribeException
 * and EnvironmentLocaleAtStart give the tests plain C++ values to compare.
 */
#include "Runtime/Mono/ScriptingRuntime/tests/ScriptingTestSupport.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/PlatformServices/CommandLine.h"

#include <clocale>
#include <cstdlib>

namespace
{
std::string g_LocaleAtStart;

int RegisteredAtStart()
{
    return kRegisteredAtStartValue;
}

void RegisterTestInternalCalls()
{
    AddInternalCall(kRegisteredAtStartName, &RegisteredAtStart);
}

class ScriptingRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static const char* const kArguments[] = {"scripting_runtime_tests", "-batchmode"};
        ParseCommandLine(2, kArguments);
        // Changes only the environment, not the current locale, so it has to come before the
        // start. LC_ALL outranks LANG and the other LC_ variables.
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        static const InternalCallRegistrationFunction kRegistrations[] = {&RegisterTestInternalCalls};
        SetInternalCallRegistrations(kRegistrations, 1);
        CreateScriptingRootDomain();
        const char* ctype = std::setlocale(LC_CTYPE, nullptr);
        // Copied into a string because a later setlocale may overwrite the returned text.
        // "de_DE.UTF-8" is kept as it is, while "C" becomes "", which tests read as locale not
        // installed.
        g_LocaleAtStart = ctype && std::string(ctype) != "C" ? ctype : "";
    }
    void TearDown() override { CleanupScriptingRuntime(); }
};

// The initializer registers the environment before main runs; googletest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new ScriptingRuntimeEnvironment);
} // namespace

RaisedException DescribeException(ScriptingExceptionPtr exception)
{
    RaisedException out;
    // A null exception gives raised == false and three empty strings.
    if (!exception)
        return out;
    out.raised = true;
    out.nameSpace = exception->m_Class->m_Namespace;
    out.className = exception->m_Class->m_Name;
    ScriptingExceptionGetMessage(out.message, exception);
    return out;
}

const std::string& EnvironmentLocaleAtStart()
{
    return g_LocaleAtStart;
}
