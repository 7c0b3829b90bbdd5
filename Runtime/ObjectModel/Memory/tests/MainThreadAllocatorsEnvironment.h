#pragma once
// The manager is one per process: a test program sets it up once, on its main thread, before the
// first test, as the player's pre-initialisation does.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <gtest/gtest.h>

class MainThreadAllocatorsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeMainThreadAllocators(); }

    static bool Register()
    {
        static const bool registered = (::testing::AddGlobalTestEnvironment(new MainThreadAllocatorsEnvironment), true);
        return registered;
    }
};

// Every program that includes this header registers the environment, once (sources of a program
// may share one translation unit, so no source registers it itself).
inline const bool g_MainThreadAllocatorsRegistered = MainThreadAllocatorsEnvironment::Register();
