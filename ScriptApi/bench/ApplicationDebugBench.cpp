// Debug.Log through the scripting API (the engine's log hook extracting and post-processing the
// script trace, as in the player) against the engine's LogString of the same text under the same
// hook; and PostprocessStacktrace of a 20-line trace against a copy of the text.

#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingStackTrace.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/StackTraceUtility.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace
{
// Drops the format and its arguments unread, so that console output does not enter the measured
// time.
int DropConsole(int, const char*, va_list)
{
    return 0;
}

// Compares names in registration order and returns the first match, so an overloaded name would
// give its earliest record. An unknown name gives null.
Managed::MethodRecord* UtilityMethod(const char* name)
{
    for (Managed::MethodRecord* m : Managed::ClassOf<OrvexEngine::StackTraceUtility>()->m_Methods)
        if (std::strcmp(m->m_Name, name) == 0)
            return m;
    return nullptr;
}

// The player's log set-up: the trace hook installed, the console quiet.
struct LogBenchScope
{
    // The runtime has to be up before UtilityMethod can walk the registered methods of
    // StackTraceUtility. Each run of a logging benchmark builds a scope of its own, outside the
    // timed loop.
    LogBenchScope()
    {
        EnsureCoreCallsBenchStarted();
        RegisterDebugInternalCalls();
        SetPrintConsoleHook(&DropConsole);
        InstallLogStackTraceHook(StackTraceUtilityMethods{UtilityMethod("ExtractStackTrace"),
                                                          UtilityMethod("ExtractStringFromExceptionInternal"),
                                                          UtilityMethod("PostprocessStacktrace"),
                                                          UtilityMethod("SetProjectFolder")});
    }
    // Undoes both hooks, so that benchmarks run later in the same process do not inherit them.
    ~LogBenchScope()
    {
        RemoveLogStackTraceHook();
        SetPrintConsoleHook(nullptr);
    }
};

const char* const kShortText = "Boot: Update 1";

// A game script's method, so each message carries a one-frame script trace, as from an Update.
struct BenchRunner : Managed::ObjectHeader
{
    // Empty because it is never called here: only its method record is needed, to be entered as
    // the current frame.
    static void Update() {}
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BenchRunner>("Assembly-CSharp.dll", "Game", "BenchRunner")
            .Method<&BenchRunner::Update>("Update")
            .Done();
    }
};

const Managed::MethodRecord* ScriptFrame()
{
    // The builder adds a single method, so the last record is Update. A method added after it
    // would change which frame the traces show.
    return Managed::ClassOf<BenchRunner>()->m_Methods.back();
}

void BM_DebugLogThroughApi(benchmark::State& state)
{
    LogBenchScope scope;
    Managed::StringObject* text = Managed::StringNew(kShortText);
    // Entered once around the whole loop, so every message finds the frame while the cost of
    // entering it stays out of the timing.
    Managed::EnteredMethodScope frame(ScriptFrame());
    for (auto _ : state)
        OrvexEngine::Debug::Log(text);
}
BENCHMARK(BM_DebugLogThroughApi);

// Uses the same hook and the same entered frame as BM_DebugLogThroughApi, but passes a plain C
// string, so the difference between the two is the cost of the scripting side.
void BM_EngineLogString(benchmark::State& state)
{
    LogBenchScope scope;
    Managed::EnteredMethodScope frame(ScriptFrame());
    for (auto _ : state)
        LogString(kShortText);
}
BENCHMARK(BM_EngineLogString);

std::string TwentyLineTrace()
{
    std::string trace;
    for (int i = 0; i < 20; ++i)
    {
        // Of the 20 lines, i = 0, 3, 6, 9, 12, 15 and 18 give the seven Debug:Log lines. The other
        // 13 carry a path and a line number: i = 4 gives "Step4" and ends in "Runner.cs:4".
        if (i % 3 == 0)
            trace += "OrvexEngine.Debug:Log (Object) [0x00012]  in <filename unknown>:0\n";
        else
            trace += "at Game.Runner:Step" + std::to_string(i) + " (Int32)  in /OrvexPlayer/Project/Assets\\Runner.cs:" +
                     std::to_string(i) + "\n";
    }
    return trace;
}

void BM_PostprocessTwentyLines(benchmark::State& state)
{
    EnsureCoreCallsBenchStarted();
    // This is the same folder that TwentyLineTrace writes at the head of its paths. Change the two
    // together, or the trace no longer lies inside the project folder.
    OrvexEngine::StackTraceUtility::SetProjectFolder(Managed::StringNew("/OrvexPlayer/Project/"));
    Managed::StringObject* trace = Managed::StringNew(TwentyLineTrace().c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvexEngine::StackTraceUtility::PostprocessStacktrace(trace, true));
}
BENCHMARK(BM_PostprocessTwentyLines);

void BM_CopyTwentyLines(benchmark::State& state)
{
    EnsureCoreCallsBenchStarted();
    Managed::StringObject* trace = Managed::StringNew(TwentyLineTrace().c_str());
    // The baseline allocates a new managed string of the same length in each pass, with no look at
    // its content.
    for (auto _ : state)
        benchmark::DoNotOptimize(Managed::StringNewUTF16(trace->Chars(), trace->m_Length));
}
BENCHMARK(BM_CopyTwentyLines);
} // namespace
