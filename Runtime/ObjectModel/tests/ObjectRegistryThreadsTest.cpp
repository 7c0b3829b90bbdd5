/*
 * Four threads each make 200 objects at the same time, the main thread then checks pointers, IDs
 * and lookup, and four new threads destroy the lot.
 */
#include "Runtime/ObjectModel/EditorExtension.h"
#include "Runtime/ObjectModel/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Objects made from code on several threads at once: the map and the runtime counter are guarded
// by ObjectMapMutex, so every object gets its own ID and stays findable.
TEST(ObjectRegistryThreadsTest, ConcurrentCreationGivesDistinctFindableIDs)
{
    ObjectRegistryStaticInitialize();
    EditorExtension::RegisterClass();
    RegisterAllClasses();

    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // Sized before any thread starts: each thread grows only its own inner vector, so the test
    // needs no lock of its own.
    std::vector<std::vector<Object*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i)
                made[size_t(t)].push_back(ProduceObject(18, 0, kMemBaseObject, kCreateObjectDefault));
        });
    for (std::thread& thread : threads)
        thread.join();

    std::set<int32_t> ids;
    for (const auto& list : made)
        for (Object* o : list)
        {
            ASSERT_NE(nullptr, o);
            ids.insert(o->GetInstanceID());
            EXPECT_EQ(o, ObjectFromInstanceIDLocked(o->GetInstanceID(), true));
        }
    // The set drops repeats, so 800 entries mean that no two of the 4 * 200 objects share an ID.
    EXPECT_EQ(size_t(kThreads * kPerThread), ids.size());

    // Joined threads must go first, since the next join loop would throw on them.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (Object* o : made[size_t(t)])
                DestroySingleObject(o);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t id : ids)
        EXPECT_EQ(nullptr, ObjectFromInstanceIDLocked(id, true));
}
} // namespace
