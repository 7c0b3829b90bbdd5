#pragma once
// Small managed classes the tests register.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The collector must start on the main thread: a test run alone may otherwise first touch the
// runtime from a worker, which would then pass for the main thread.
struct ManagedRuntimeEnvironment : testing::Environment
{
    void SetUp() override { Managed::RuntimeEnsureReady(); }
};
inline testing::Environment* const g_ManagedRuntimeEnvironment =
    testing::AddGlobalTestEnvironment(new ManagedRuntimeEnvironment);

namespace TestTypes
{
using namespace Managed;

struct Item : ObjectHeader
{
    int32_t m_Value;
    static void RegisterManagedClass()
    {
        ClassBuilder<Item>("Tests.dll", "Tests", "Item").Field("m_Value", &Item::m_Value).Done();
    }
};

struct Holder : ObjectHeader
{
    Item* m_Item;
    Array<Item*>* m_Items;
    List<Item*>* m_List;
    Holder* m_Next;
    static inline Item* s_Static = nullptr;

    int32_t Sum(int32_t a, float b) { return a + static_cast<int32_t>(b) + (m_Item ? m_Item->m_Value : 0); }
    void Throwing() { RaiseFromName("System", "ArgumentException", "bad argument"); }
    static void RegisterManagedClass()
    {
        ClassBuilder<Holder>("Tests.dll", "Tests", "Holder")
            .Field("m_Item", &Holder::m_Item)
            .Field("m_Items", &Holder::m_Items, kFieldPrivate)
            .Field("m_List", &Holder::m_List)
            .Field("m_Next", &Holder::m_Next)
            .StaticField("s_Static", &Holder::s_Static)
            .Method<&Holder::Sum>("Sum")
            .Method<&Holder::Throwing>("Throwing")
            .Done();
    }
};

// Records the thread its destructor ran on.
struct Finalized : ObjectHeader
{
    static inline std::atomic<int> s_Destroyed{0};
    static inline std::atomic<int> s_OnMain{0};
    static inline std::thread::id s_Main;
    ~Finalized()
    {
        s_Destroyed.fetch_add(1);
        if (std::this_thread::get_id() == s_Main)
            s_OnMain.fetch_add(1);
    }
    static void RegisterManagedClass() { ClassBuilder<Finalized>("Tests.dll", "Tests", "Finalized").Done(); }
};
} // namespace TestTypes
