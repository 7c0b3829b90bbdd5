#include "Runtime/Mono/tests/ScriptSerializationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ScriptSerializationTest;

// Two threads make the first transfers of a class at once: one cache survives, the loser's lists
// are freed, and both wrote the same bytes.
TEST(ScriptSerializationThreadsTest, FirstTransfersOnTwoThreadsInstallOneCache)
{
    // Registration and the common table belong to the main thread.
    ScriptingClassPtr klass = ClassOf<AllKindsScript>();
    Common();
    for (int round = 0; round < 8; ++round)
    {
        const int64_t listsBefore = ScriptSerializer::GetLiveListCount();
        MonoScriptCache* record = NewCacheRecord(klass);
        AllKindsScript* objects[2] = {New<AllKindsScript>(), New<AllKindsScript>()};
        objects[0]->m_Int = 5;
        objects[1]->m_Int = 5;
        std::vector<uint8_t> written[2];
        std::atomic<int> ready{0};
        auto run = [&](int i) {
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            written[i] = Write(objects[i], record);
        };
        std::thread a(run, 0);
        std::thread b(run, 1);
        a.join();
        b.join();
        EXPECT_EQ(written[0], written[1]);
        ASSERT_NE(record->commandListCache, nullptr);
        EXPECT_EQ(ScriptSerializer::GetCacheEntryCount(record->commandListCache), 5);
        EXPECT_EQ(ScriptSerializer::GetLiveListCount(), listsBefore + 5);
        DeleteCacheRecord(record);
        EXPECT_EQ(ScriptSerializer::GetLiveListCount(), listsBefore);
    }
}
