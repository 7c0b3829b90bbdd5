// OrvexEngine.MaterialPropertyBlock's natives: the record's lifetime through InitBlock and
// DestroyBlock (a destroyed block raises "GetRef" and frees nothing a second time) and the two
// additions.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "ScriptApi/MaterialPropertyBlock.h"
#include "ScriptApi/MaterialPropertyBlockInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Every block a test makes goes into m_Objects, and TearDown destroys them all before it compares
// the live record count with the one SetUp read. A record that leaks fails the test that leaked
// it.
class BlockInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A static local runs its initialiser once per process, so the classes are registered by
        // the first test only, while the natives below are registered again for each test.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
        RegisterMaterialPropertyBlockInternalCalls();
        m_LiveBefore = GetLiveScriptingPropertyBlockRecordCount();
    }
    void TearDown() override
    {
        // The list also holds blocks a test destroyed itself or never initialised, so this loop
        // relies on DestroyBlock being quiet when there is no record left.
        for (ScriptingObjectPtr object : m_Objects)
            MaterialPropertyBlock_DestroyBlock(object);
        EXPECT_EQ(GetLiveScriptingPropertyBlockRecordCount(), m_LiveBefore);
    }

    // A managed block whose constructor ran (its natives resolved through the slots).
    OrvexEngine::MaterialPropertyBlock* NewBlock()
    {
        OrvexEngine::MaterialPropertyBlock* block = OrvexEngine::MaterialPropertyBlock::New();
        m_Objects.push_back(block);
        return block;
    }

    std::vector<ScriptingObjectPtr> m_Objects;
    int32_t m_LiveBefore = 0;
};
} // namespace

TEST_F(BlockInternalCallsTest, AdditionsReachTheNativeRecord)
{
    OrvexEngine::MaterialPropertyBlock* managed = NewBlock();
    ScriptingPropertyBlockRecord* record = GetScriptingPropertyBlockRecord(managed);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->referenceCount.load(), 1);
    EXPECT_EQ(record->block.GetHash(), MaterialPropertyBlock::GetEmptyHash());

    managed->AddFloat(7, 0.5f);
    managed->AddVector(8, OrvexEngine::Vector4(1, 2, 3, 4));
    // adding never looks: the same name twice gives two records
    managed->AddFloat(7, 0.75f);
    // Three additions under two names give three properties. A lookup by name finds the earliest
    // record, hence 0.5 and not 0.75 for name 7, and the values add up to 1 + 4 + 1 = 6.
    ASSERT_EQ(record->block.GetPropertyCount(), 3u);
    EXPECT_EQ(*record->block.GetFloat(7), 0.5f);
    EXPECT_EQ(record->block.GetVector(8)[3], 4.0f);
    EXPECT_EQ(record->block.GetValueCount(), 6u);
}

TEST_F(BlockInternalCallsTest, DestroyedOrNeverMadeBlocksRaiseGetRef)
{
    OrvexEngine::MaterialPropertyBlock* destroyed = NewBlock();
    destroyed->DestroyBlock();
    EXPECT_EQ(destroyed->m_Ptr, nullptr);

    // ScriptingObjectNew only allocates: no constructor runs, so InitBlock was never called and
    // the object has no record.
    ScriptingObjectPtr unmade = ScriptingObjectNew(Managed::ClassOf<OrvexEngine::MaterialPropertyBlock>());
    m_Objects.push_back(unmade);

    Vector4f value(1, 2, 3, 4);
    // The natives are called directly with self as a plain argument, so a null self can be passed
    // too. The AddVector entry captures value by reference, so value has to outlive the loop.
    const std::vector<std::pair<std::string, std::function<void(ScriptingObjectPtr)>>> calls = {
        {"AddFloat", [](ScriptingObjectPtr self) { MaterialPropertyBlock_AddFloat(self, 1, 2.0f); }},
        {"AddVector", [&](ScriptingObjectPtr self) { MaterialPropertyBlock_INTERNAL_CALL_AddVector(self, 1, &value); }},
    };
    // Three kinds of self (destroyed, never initialised, null) times two natives make six cases,
    // all expected to raise the same exception and message.
    for (ScriptingObjectPtr self : {ScriptingObjectPtr(destroyed), unmade, ScriptingObjectPtr(nullptr)})
        for (const auto& [name, blockCall] : calls)
        {
            SCOPED_TRACE(name);
            // C++17 does not let a lambda capture a structured binding, so the call goes through
            // an ordinary reference.
            const auto& call = blockCall;
            const Raised raised = CatchRaise([&] { call(self); });
            EXPECT_TRUE(raised.raised);
            EXPECT_EQ(raised.className, "NullReferenceException");
            EXPECT_EQ(raised.message, "GetRef");
        }
}

TEST_F(BlockInternalCallsTest, DestroyTwiceFreesOnce)
{
    const int32_t before = GetLiveScriptingPropertyBlockRecordCount();
    OrvexEngine::MaterialPropertyBlock* managed = NewBlock();
    EXPECT_EQ(GetLiveScriptingPropertyBlockRecordCount(), before + 1);

    // Another holder's reference shows how many the object gave back.
    ScriptingPropertyBlockRecord* record = GetScriptingPropertyBlockRecord(managed);
    // The count goes from 1 to 2 here, the first destroy takes it to 1 and the second must leave
    // it there. This extra reference also keeps the record alive, so that its count can still be
    // read after both destroys.
    RetainScriptingPropertyBlockRecord(record);
    MaterialPropertyBlock_DestroyBlock(managed);
    MaterialPropertyBlock_DestroyBlock(managed);
    EXPECT_EQ(record->referenceCount.load(), 1);
    EXPECT_EQ(GetLiveScriptingPropertyBlockRecordCount(), before + 1);
    ReleaseScriptingPropertyBlockRecord(record);
    EXPECT_EQ(GetLiveScriptingPropertyBlockRecordCount(), before);

    // the last reference frees at the first destroy; the second and a null self are quiet
    OrvexEngine::MaterialPropertyBlock* alone = NewBlock();
    EXPECT_FALSE(CatchRaise([&] { alone->DestroyBlock(); }).raised);
    EXPECT_EQ(GetLiveScriptingPropertyBlockRecordCount(), before);
    EXPECT_FALSE(CatchRaise([&] { alone->DestroyBlock(); }).raised);
    EXPECT_FALSE(CatchRaise([] { MaterialPropertyBlock_DestroyBlock(nullptr); }).raised);
    EXPECT_EQ(GetLiveScriptingPropertyBlockRecordCount(), before);
}

TEST_F(BlockInternalCallsTest, ASecondInitReleasesTheFirstRecord)
{
    const int32_t before = GetLiveScriptingPropertyBlockRecordCount();
    OrvexEngine::MaterialPropertyBlock* managed = NewBlock();
    // Kept as an address to compare and never followed, because the second InitBlock releases the
    // record it points to.
    void* first = managed->m_Ptr;
    managed->InitBlock();
    EXPECT_NE(managed->m_Ptr, first);
    // One more than before, not two: the second record replaced the first instead of joining it.
    EXPECT_EQ(GetLiveScriptingPropertyBlockRecordCount(), before + 1);
}

// A plain TEST without the fixture, so it registers the natives itself before looking them up.
TEST(MaterialPropertyBlockCallsRegistration, EveryNameResolves)
{
    RegisterMaterialPropertyBlockInternalCalls();
    for (const char* name : {"InitBlock", "DestroyBlock", "AddFloat", "INTERNAL_CALL_AddVector"})
        EXPECT_NE(FindInternalCall((std::string("OrvexEngine.MaterialPropertyBlock::") + name).c_str()), nullptr)
            << name;
}
