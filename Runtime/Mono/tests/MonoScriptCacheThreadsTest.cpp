#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/MonoScriptTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace ScriptTestSupport;

namespace
{
// Builders of the main and the loading thread race on the map: each thread builds, for every
// class in turn, a record and holds it; afterwards each class has exactly one record, held by all.
void BuildConcurrently(const std::vector<ScriptingClassPtr>& classes, int threadCount, int rounds)
{
    std::vector<std::vector<MonoScriptCache*>> held(static_cast<size_t>(threadCount));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r)
            {
                for (size_t i = 0; i < classes.size(); ++i)
                {
                    // Half the threads walk the classes backwards so that different classes collide too.
                    ScriptingClassPtr klass = (t % 2) ? classes[classes.size() - 1 - i] : classes[i];
                    MonoScriptCache* cache = MonoScriptCache::Build(klass, nullptr);
                    held[size_t(t)].push_back(cache);
                    // Let go of every other one at once, racing other builders of the class.
                    if ((r + int(i)) % 2 == 0)
                    {
                        cache->Release();
                        held[size_t(t)].pop_back();
                    }
                }
            }
        });
    }
    for (std::thread& th : threads)
        th.join();

    for (ScriptingClassPtr klass : classes)
    {
        MonoScriptCache* registered =
            GetMonoScriptRegistry().FindScriptCache(MonoScriptCache::HashClassIdentifier(klass));
        int holders = 0;
        for (const auto& list : held)
        {
            for (MonoScriptCache* cache : list)
            {
                if (cache->klass != klass)
                    continue;
                EXPECT_EQ(cache, registered); // one record per class
                ++holders;
            }
        }
        if (holders > 0)
        {
            ASSERT_NE(registered, nullptr);
            EXPECT_EQ(registered->GetReferenceCount(), holders + 1);
        }
    }
    for (const auto& list : held)
        for (MonoScriptCache* cache : list)
            cache->Release();
    // Every record is gone with its holders (AddressSanitizer reports any leak at exit).
    for (ScriptingClassPtr klass : classes)
        EXPECT_EQ(GetMonoScriptRegistry().FindScriptCache(MonoScriptCache::HashClassIdentifier(klass)), nullptr);
}
} // namespace

TEST(MonoScriptCacheThreadsTest, OneRecordPerClassUnderConcurrentBuilds)
{
    EnsureBridgeEngineClasses();
    RegisterScriptApiClasses();
    // Classes are registered on the main thread before other threads use them.
    const std::vector<ScriptingClassPtr> one = {MakeScriptClass("ThreadsOneClass", {{"Update", {}}})};
    const std::vector<ScriptingClassPtr> several = {
        MakeScriptClass("ThreadsClassA", {{"Update", {}}}), MakeScriptClass("ThreadsClassB", {{"Start", {}}}),
        MakeScriptClass("ThreadsClassC", {}), nullptr};
    struct Case
    {
        const char* label;
        const std::vector<ScriptingClassPtr>* classes;
    };
    const Case cases[] = {{"one class", &one}, {"different classes", &several}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        BuildConcurrently(*c.classes, 4, 25);
    }
}
