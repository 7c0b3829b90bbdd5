#pragma once
// The manager is one per process: a test program sets it up once, on its main thread, before the
// first test, as the player's pre-initialisation does.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <gtest/gtest.h>

class MainThreadAllocatorsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeMainThreadAllocators(); }

    // Call from a namespace-scope initialiser of the test file.
    static bool Register()
    {
        static const bool registered = (::testing::AddGlobalTestEnvironment(new MainThreadAllocatorsEnvironment), true);
        return registered;
    }
};
