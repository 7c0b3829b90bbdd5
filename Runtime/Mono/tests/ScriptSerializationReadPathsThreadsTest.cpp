#include "Runtime/Mono/tests/ScriptSerializationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ScriptSerializationTest;

// Two threads make the first converting reads of a class at once: both take the stream path over
// the one layout that survives (the loser frees its own), and both read the stored values.
TEST(ScriptSerializationReadPathsThreadsTest, FirstConvertingReadsOnTwoThreadsShareOneLayout)
{
    // Registration, the common table and every managed object belong to the main thread; the
    // objects already hold the stored values, so the reads make none.
    ScriptingClassPtr klass = ClassOf<AllKindsScript>();
    Common();
    auto makeFilled = [] {
        AllKindsScript* object = New<AllKindsScript>();
        object->m_Int = 5;
        object->m_Double = 0.25;
        object->m_Text = ScriptingStringNew("shared");
        object->m_Ints = static_cast<Array<int32_t>*>(Managed::ArrayNew(Managed::ElementClassOf<int32_t>(), 2));
        (*object->m_Ints)[1] = 9;
        return object;
    };
    MonoScriptCache* writerRecord = NewCacheRecord(klass);
    AllKindsScript* stored = makeFilled();
    const std::vector<uint8_t> bytes = Write(stored, writerRecord);
    TypeTree tree;
    Generate(stored, tree, writerRecord);
    for (int round = 0; round < 8; ++round)
    {
        MonoScriptCache* record = NewCacheRecord(klass);
        AllKindsScript* objects[2] = {makeFilled(), makeFilled()};
        objects[0]->m_Int = objects[1]->m_Int = 0;
        const int64_t before = ScriptSerializer::GetSafeReadFastPathCount();
        std::atomic<int> ready{0};
        auto run = [&](int i) {
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            SafeRead(tree, bytes, objects[i], record);
        };
        std::thread a(run, 0);
        std::thread b(run, 1);
        a.join();
        b.join();
        EXPECT_EQ(ScriptSerializer::GetSafeReadFastPathCount(), before + 2);
        EXPECT_EQ(objects[0]->m_Int, 5);
        EXPECT_EQ(objects[1]->m_Int, 5);
        EXPECT_EQ(Write(objects[0], record), bytes);
        DeleteCacheRecord(record);
    }
    DeleteCacheRecord(writerRecord);
}
