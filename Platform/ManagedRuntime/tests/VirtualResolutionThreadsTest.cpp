// Override resolution from several threads: each thread keeps answers of its own, and a method
// added to a class later must reach every thread's next resolution, not only the adding thread's.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct ResolvingBase : Managed::ObjectHeader
{
    int32_t Answer() { return 1; }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ResolvingBase>("Tests.dll", "Tests", "ResolvingBase")
            .Method<&ResolvingBase::Answer>("Answer", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Done();
    }
};
// Louder is left out of the registration on purpose for the test: until it is added under the name
// "Answer", resolving on this class gives the base's record.
struct ResolvingDerived : ResolvingBase
{
    int32_t Louder() { return 2; }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ResolvingDerived>("Tests.dll", "Tests", "ResolvingDerived", Managed::ClassOf<ResolvingBase>()).Done();
    }
};
} // namespace

TEST(VirtualResolutionThreads, AnOverrideAddedLaterReachesEveryThreadsNextResolution)
{
    // Answer is the one method the base registers, so the last record is the one wanted.
    const Managed::MethodRecord* answer = Managed::ClassOf<ResolvingBase>()->m_Methods.back();
    Managed::ClassRecord* derived = Managed::ClassOf<ResolvingDerived>();
    constexpr int kThreads = 4;
    std::atomic<int> resolvedBefore{0};
    std::atomic<bool> added{false};
    std::atomic<int> sawAdded{0};
    std::atomic<const Managed::MethodRecord*> addedMethod{nullptr};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // Every thread has the base answer in its own table before the override exists.
            for (int i = 0; i < 100; ++i)
                EXPECT_EQ(Managed::ClassResolveVirtual(derived, answer), answer);
            // Counted after the hundred resolutions, so the main thread cannot add the override
            // until this thread has resolved the base answer.
            resolvedBefore.fetch_add(1);
            while (!added.load())
                std::this_thread::yield();
            // The first resolution after the flag. A thread still using its earlier answer would
            // get the base record and go uncounted.
            if (Managed::ClassResolveVirtual(derived, answer) == addedMethod.load())
                sawAdded.fetch_add(1);
        });
    while (resolvedBefore.load() != kThreads)
        std::this_thread::yield();
    // At this point the workers are past their first loop and wait on the flag, so none of them
    // resolves while the class is being changed.
    Managed::MethodRecord* louder = Managed::Detail::AddMethod(derived, "Answer", Managed::kMethodPublic | Managed::kMethodVirtual,
                                                               &Managed::Detail::Thunk<&ResolvingDerived::Louder>::Invoke);
    // The record is completed before it is published through the two stores below.
    louder->m_ReturnType = answer->m_ReturnType;
    // Stored before the flag, so a worker that sees added as true also reads the new record here
    // and not null.
    addedMethod.store(louder);
    added.store(true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(sawAdded.load(), kThreads);
    // The adding thread never resolved this pair before, so this checks the plain result; the
    // workers cover the outdated answers.
    EXPECT_EQ(Managed::ClassResolveVirtual(derived, answer), louder);
}
