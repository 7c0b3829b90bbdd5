// Lists of engine types built on two threads at once: the first transfers of a class with a list of
// vectors and a list of curves install one cache, and both threads write the same bytes.

#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/Mono/tests/ObjectServicesTestSupport.h"
#include "Runtime/Mono/tests/ScriptSerializationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ScriptSerializationTest;

namespace
{
// Two threads make the first transfer of one class against one shared cache record, each writing
// its own identically filled object. The test then compares the bytes and counts the lists the
// record holds. The class and the common table are set up on the main thread before any thread
// starts, and each round uses a new record, so the first-transfer race is repeated.
struct EngineListsScript : ObjectHeader
{
    Managed::ArrayObject* m_Points = nullptr;
    Managed::ArrayObject* m_Curves = nullptr;
    static void RegisterManagedClass()
    {
        ClassBuilder<EngineListsScript> builder(kImage, "", "EngineListsThreadsScript");
        const std::pair<const char*, Managed::ArrayObject* EngineListsScript::*> fields[] = {
            {"m_Points", &EngineListsScript::m_Points}, {"m_Curves", &EngineListsScript::m_Curves}};
        // Matched by index with the fields above, so both arrays must keep the same order: entry 0
        // makes m_Points an array of Vector2.
        const char* elementClasses[] = {"Vector2", "AnimationCurve"};
        for (int i = 0; i < 2; ++i)
            Managed::Detail::AddField(builder.Record(), fields[i].first,
                                      &Managed::ArrayClassOf(FindEngineClass(elementClasses[i]))->m_Type,
                                      Managed::Detail::MemberOffset<EngineListsScript, Managed::ArrayObject*>(
                                          fields[i].second),
                                      Managed::kFieldPublic, nullptr, {}, {});
        builder.Done();
    }
};

const CommonScriptingClasses& EngineListsCommon()
{
    // The static is filled once, by the test's call before its threads start, so both threads only
    // read it. The engine classes are set on a copy of the Common() table.
    static const CommonScriptingClasses common = [] {
        ObjectServicesTest::EnsureServicesSetUp();
        CommonScriptingClasses c = Common();
        c.vector2 = FindEngineClass("Vector2");
        c.animationCurve = FindEngineClass("AnimationCurve");
        c.object = ClassOf<OrvexEngine::Object>();
        return c;
    }();
    return common;
}

// The writer and transfer are locals, so concurrent calls with different objects share just the
// cache record and the common table.
std::vector<uint8_t> WriteEngineLists(ObjectHeader* object, MonoScriptCache* cache)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer;
    transfer.SetupWrite(writer);
    ScriptSerializer::TransferObject(transfer, object, object->m_Class, cache, &EngineListsCommon());
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    // The output lies in fixed-size blocks, so byte i is at offset i % kBlockSize of block i /
    // kBlockSize; byte kBlockSize is the first of block 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// The curves free their records in their finalizers.
class ScriptSerializationListsThreadsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
        {
            Managed::GarbageCollect();
            Managed::WaitForPendingFinalizers();
            Managed::DrainMainThreadReleases();
        }
    }
};

TEST_F(ScriptSerializationListsThreadsTest, FirstTransfersOfEngineTypeListsInstallOneCache)
{
    // Registration, the table and every managed object belong to the main thread; the threads
    // only build lists and write.
    EngineListsCommon();
    ScriptingClassPtr klass = ClassOf<EngineListsScript>();
    ScriptingClassPtr curveClass = FindEngineClass("AnimationCurve");
    ASSERT_NE(curveClass, nullptr);
    for (int round = 0; round < 4; ++round)
    {
        // The count spans more than this record, so the checks below compare against this starting
        // value.
        const int64_t listsBefore = ScriptSerializer::GetLiveListCount();
        MonoScriptCache* record = NewCacheRecord(klass);
        EngineListsScript* objects[2];
        for (EngineListsScript*& object : objects)
        {
            object = New<EngineListsScript>();
            object->m_Points = Managed::ArrayNew(FindEngineClass("Vector2"), 3);
            object->m_Curves = Managed::ArrayNew(curveClass, 1);
            *object->m_Curves->ReferenceAt(0) = Managed::ObjectNewConstructed(curveClass);
        }
        std::vector<uint8_t> written[2];
        // A starting gate: the first thread raises it to 1 and spins, the second raises it to 2
        // and releases both, so neither transfer can finish before the other thread is running.
        std::atomic<int> ready{0};
        auto run = [&](int i) {
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            // Each thread fills its own slot, and the slots are read only after both joins, so no
            // lock is needed.
            written[i] = WriteEngineLists(objects[i], record);
        };
        std::thread a(run, 0);
        std::thread b(run, 1);
        a.join();
        b.join();
        EXPECT_EQ(written[0], written[1]);
        // Two 4-byte lengths and three 8-byte points make 32 bytes; anything beyond that comes
        // from the curve.
        EXPECT_GT(written[0].size(), 4u + 3 * 8 + 4);
        ASSERT_NE(record->commandListCache, nullptr);
        EXPECT_EQ(ScriptSerializer::GetCacheEntryCount(record->commandListCache), 5);
        // Growth equal to the entry count shows that no duplicate list from the race stays alive.
        EXPECT_EQ(ScriptSerializer::GetLiveListCount(), listsBefore + 5);
        DeleteCacheRecord(record);
        // Deleting the record must release all its lists, which brings the count back to the
        // start.
        EXPECT_EQ(ScriptSerializer::GetLiveListCount(), listsBefore);
    }
}
} // namespace
