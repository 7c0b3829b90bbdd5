#pragma once
// Shared by every test program of the scripting bridge: the managed runtime starts once per
// process (a second start asserts), on the main thread before the first test, together with the
// main-thread allocators; the engine's classes are registered once on first use (EnsureBridgeEngineClasses,
// BridgeTestClasses.h). Include this
// header from any test file that touches managed objects; never start the runtime yourself.

#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/BridgeTestClasses.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "ScriptApi/CoreObjectInternalCalls.h"

#include <gtest/gtest.h>

class BridgeTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        // Scriptable objects reach the engine from their constructor, as in the player.
        RegisterObjectInternalCalls();
    }
    void TearDown() override { CleanupScriptingRuntime(); }
};

// An inline variable: one environment for the whole program, however many files include this.
inline ::testing::Environment* const g_BridgeTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new BridgeTestEnvironment);
