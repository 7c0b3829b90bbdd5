/*
 * Checks a controller that borrows another controller and swaps some of its clips. A probe
 * controller plays the base, and a second probe often plays the user that has to hear of changes.
 * The tests cover clip replacement, forwarding to the base, answers without a base, and the stored
 * form. Changes travel along user lists from a clip or base to the override and on to its users,
 * and bindings are dropped on the way. Hook functions count how often bindings are built and
 * released, using static counters that the fixture resets for each test.
 */
#include "Runtime/AnimationData/AnimatorOverrideController.h"
#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The caller owns the object and has to pass it to DestroySingleObject. Unlike ClipHolder this
// does not call Reset.
template <class T> T* ProduceForOverrideTest()
{
    ClipTest::EnsureClassesRegistered();
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

int s_BindingsBuilt = 0;
int s_BindingsReleased = 0;
// Its address serves as a binding set that is not null. The hooks here never look behind the
// pointer, so it needs no real contents.
int s_BindingsToken = 0;

mecanim::ControllerBindingSet* BuildProbeBindings(const mecanim::ControllerConstant&, const AnimationClipVector&,
                                                  mecanim::memory::Allocator&)
{
    ++s_BindingsBuilt;
    return reinterpret_cast<mecanim::ControllerBindingSet*>(&s_BindingsToken);
}

void ReleaseProbeBindings(mecanim::ControllerBindingSet*, mecanim::memory::Allocator&)
{
    ++s_BindingsReleased;
}

// A base controller with three clips (a, b, a), one spare clip and an override on the base.
class OverrideFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Base = ProduceForOverrideTest<ControllerProbe>();
        for (AnimationClip*& clip : m_ClipObjects)
            clip = ProduceForOverrideTest<AnimationClip>();
        m_Base->m_AnimationClips.push_back(Ref(0));
        m_Base->m_AnimationClips.push_back(Ref(1));
        m_Base->m_AnimationClips.push_back(Ref(0));
        m_Override = ProduceForOverrideTest<AnimatorOverrideController>();
        m_Override->SetController(PPtr<RuntimeAnimatorController>(m_Base->GetInstanceID()));
        RuntimeAnimatorController::SetBindingHooks(&BuildProbeBindings, &ReleaseProbeBindings);
        s_BindingsBuilt = s_BindingsReleased = 0;
    }
    void TearDown() override
    {
        if (m_Override)
            DestroySingleObject(m_Override);
        DestroySingleObject(m_Base);
        for (AnimationClip* clip : m_ClipObjects)
            DestroySingleObject(clip);
        RuntimeAnimatorController::SetBindingHooks(nullptr, nullptr);
    }
    PPtr<AnimationClip> Ref(int i) const { return PPtr<AnimationClip>(m_ClipObjects[i]->GetInstanceID()); }
    std::vector<int32_t> Ids(const AnimationClipVector& clips) const
    {
        std::vector<int32_t> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }

    ControllerProbe* m_Base = nullptr;
    AnimationClip* m_ClipObjects[3] = {};
    AnimatorOverrideController* m_Override = nullptr;
};

TEST_F(OverrideFixture, PairsReplaceClipsByTheFirstMatch)
{
    EXPECT_EQ(Ids(m_Override->GetAnimationClips()), Ids(m_Base->m_AnimationClips)); // no pairs
    m_Override->m_Clips.push_back({Ref(0), Ref(2)});
    m_Override->m_Clips.push_back({Ref(0), Ref(1)}); // a second pair of one original does not count
    const std::vector<int32_t> expected = {Ref(2).GetInstanceID(), Ref(1).GetInstanceID(), Ref(2).GetInstanceID()};
    EXPECT_EQ(Ids(m_Override->GetAnimationClips()), expected);
}

TEST_F(OverrideFixture, NullOverrideKeepsTheOriginalButNotInTheUserList)
{
    m_Override->m_Clips.push_back({Ref(1), PPtr<AnimationClip>()});
    EXPECT_EQ(Ids(m_Override->GetAnimationClips()), Ids(m_Base->m_AnimationClips));
    const std::vector<int32_t> users = {Ref(0).GetInstanceID(), 0, Ref(0).GetInstanceID()};
    EXPECT_EQ(Ids(m_Override->CollectAnimationClips()), users);
}

TEST_F(OverrideFixture, InterfaceForwardsToTheBase)
{
    EXPECT_NE(m_Override->GetControllerConstant(), nullptr);
    EXPECT_EQ(m_Override->GetStringForID(7), "name 7");
    mecanim::memory::ChainedAllocator allocator;
    EXPECT_EQ(m_Override->BuildControllerForClip(m_ClipObjects[1], allocator), m_Base->GetControllerConstant());
    EXPECT_EQ(m_Base->m_LastClipAsked, m_ClipObjects[1]);
    EXPECT_TRUE(m_Override->IsMultiThreadedStateMachine());
    m_Base->m_MultiThreaded = false;
    EXPECT_FALSE(m_Override->IsMultiThreadedStateMachine());
    EXPECT_EQ(m_Override->GetStateMachineBehaviours(), &m_Base->m_Behaviours);
    EXPECT_TRUE(m_Override->IsLinkedToBase());
}

TEST(OverrideWithoutBaseTest, MissingBaseGivesEmptyAnswers)
{
    AnimatorOverrideController* lone = ProduceForOverrideTest<AnimatorOverrideController>();
    lone->m_Controller = PPtr<RuntimeAnimatorController>(987654);
    lone->AfterLoad(0);
    EXPECT_TRUE(lone->GetAnimationClips().empty());
    EXPECT_EQ(lone->GetControllerConstant(), nullptr);
    EXPECT_EQ(lone->GetControllerBindingSet(), nullptr);
    EXPECT_EQ(lone->GetStringForID(1), "");
    EXPECT_FALSE(lone->IsMultiThreadedStateMachine());
    mecanim::memory::ChainedAllocator allocator;
    EXPECT_EQ(lone->BuildControllerForClip(nullptr, allocator), nullptr);
    EXPECT_EQ(lone->GetStateMachineBehaviours(), nullptr);
    EXPECT_FALSE(lone->IsLinkedToBase());
    DestroySingleObject(lone);
}

TEST(OverrideWithoutBaseTest, EmptyBaseIsReadThroughTheBaseInterface)
{
    ControllerProbe* base = ProduceForOverrideTest<ControllerProbe>();
    base->m_HasConstant = false;
    AnimatorOverrideController* over = ProduceForOverrideTest<AnimatorOverrideController>();
    over->SetController(PPtr<RuntimeAnimatorController>(base->GetInstanceID()));
    EXPECT_TRUE(over->IsLinkedToBase());
    EXPECT_TRUE(over->GetAnimationClips().empty());
    EXPECT_EQ(over->GetControllerConstant(), nullptr);
    EXPECT_TRUE(over->IsMultiThreadedStateMachine());
    DestroySingleObject(over);
    DestroySingleObject(base);
}

TEST_F(OverrideFixture, BaseChangeDropsBindingsAndReachesUsersThroughNestedOverrides)
{
    ASSERT_NE(m_Override->GetControllerBindingSet(), nullptr);
    EXPECT_EQ(s_BindingsBuilt, 1);
    AnimatorOverrideController* outer = ProduceForOverrideTest<AnimatorOverrideController>();
    outer->SetController(PPtr<RuntimeAnimatorController>(m_Override->GetInstanceID()));
    ControllerProbe* animator = ProduceForOverrideTest<ControllerProbe>(); // stands for an animator
    UserList::AddUser(outer->GetUserList(), animator->GetUserList());

    m_Base->NotifyUsers(kDidModifyAnimatorController);
    EXPECT_FALSE(m_Override->HasBindings());
    EXPECT_EQ(s_BindingsReleased, 1);
    EXPECT_EQ(animator->m_ControllerChanges, 1);

    DestroySingleObject(animator);
    DestroySingleObject(outer);
}

TEST_F(OverrideFixture, UsedClipChangeDropsBindings)
{
    m_Override->m_Clips.push_back({Ref(1), Ref(2)});
    ASSERT_NE(m_Override->GetControllerBindingSet(), nullptr);
    m_ClipObjects[2]->NotifyUsers(kDidModifyMotion);
    EXPECT_FALSE(m_Override->HasBindings());
    ASSERT_NE(m_Override->GetControllerBindingSet(), nullptr); // rebuilt lazily
    EXPECT_EQ(s_BindingsBuilt, 2);
}

TEST_F(OverrideFixture, DestroyingTellsUsersAndUnlinksFromTheBase)
{
    ControllerProbe* animator = ProduceForOverrideTest<ControllerProbe>();
    UserList::AddUser(m_Override->GetUserList(), animator->GetUserList());
    const size_t baseUsers = m_Base->GetUserList().GetEntryCount();
    DestroySingleObject(m_Override);
    m_Override = nullptr;
    EXPECT_EQ(animator->m_ControllerChanges, 1);
    EXPECT_EQ(m_Base->GetUserList().GetEntryCount(), baseUsers - 1);
    m_Base->NotifyUsers(kDidModifyAnimatorController); // nothing left to reach the destroyed override
    DestroySingleObject(animator);
}

// Overrides that name each other, directly or round a longer ring, have no base: every forwarding
// call answers as without one, and a change passed round links made before the ring closed stops.
TEST_F(OverrideFixture, OverridesThatNameEachOtherHaveNoBase)
{
    AnimatorOverrideController* second = ProduceForOverrideTest<AnimatorOverrideController>();
    AnimatorOverrideController* third = ProduceForOverrideTest<AnimatorOverrideController>();
    second->SetController(PPtr<RuntimeAnimatorController>(m_Override->GetInstanceID()));
    third->SetController(PPtr<RuntimeAnimatorController>(second->GetInstanceID()));
    ASSERT_TRUE(third->IsLinkedToBase());
    // Closing the ring as a load would: the first override now names the third.
    m_Override->m_Controller = PPtr<RuntimeAnimatorController>(third->GetInstanceID());
    m_Override->AfterLoad(0);
    for (AnimatorOverrideController* over : {m_Override, second, third})
    {
        EXPECT_EQ(over->GetBase(), nullptr);
        EXPECT_EQ(over->GetControllerConstant(), nullptr);
        EXPECT_TRUE(over->GetAnimationClips().empty());
        EXPECT_TRUE(over->CollectAnimationClips().empty());
        EXPECT_EQ(over->GetControllerBindingSet(), nullptr);
        EXPECT_EQ(over->GetStringForID(1), "");
        EXPECT_EQ(over->GetStateMachineBehaviours(), nullptr);
        EXPECT_EQ(over->GetStateMachineBehaviourVectorDescription(), nullptr);
        EXPECT_FALSE(over->IsMultiThreadedStateMachine());
        mecanim::memory::ChainedAllocator allocator;
        EXPECT_EQ(over->BuildControllerForClip(nullptr, allocator), nullptr);
    }
    // Links that make a ring: a change sent into it comes back once and stops.
    UserList::AddUser(third->GetUserList(), m_Override->GetUserList());
    ControllerProbe* animator = ProduceForOverrideTest<ControllerProbe>();
    UserList::AddUser(third->GetUserList(), animator->GetUserList());
    m_Override->NotifyUsers(kDidModifyAnimatorController);
    EXPECT_GE(animator->m_ControllerChanges, 1);
    // A self-naming override stays without a base too.
    second->SetController(PPtr<RuntimeAnimatorController>(second->GetInstanceID()));
    EXPECT_EQ(second->GetBase(), nullptr);
    EXPECT_FALSE(second->IsLinkedToBase());

    DestroySingleObject(animator);
    DestroySingleObject(third);
    DestroySingleObject(second);
}

class OverrideStoredFormTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(OverrideStoredFormTest, PairsAndBaseRoundTrip)
{
    const bool swapped = GetParam();
    AnimatorOverrideController* source = ProduceForOverrideTest<AnimatorOverrideController>();
    source->m_Controller = PPtr<RuntimeAnimatorController>(0);
    source->m_Clips.push_back({PPtr<AnimationClip>(0), PPtr<AnimationClip>(0)});
    source->m_Clips.push_back({PPtr<AnimationClip>(0), PPtr<AnimationClip>(0)});
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        source->Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        source->TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    const std::vector<uint8_t> bytes = ClipTest::CollectBlocks(writer);
    // Name (length 0), controller reference, count and two pairs of two references.
    EXPECT_EQ(bytes.size(), 4u + 12u + 4u + 2u * 24u);
    AnimatorOverrideController* back = ProduceForOverrideTest<AnimatorOverrideController>();
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        back->TransferStreamReadSwapped(transfer);
        EXPECT_EQ(transfer.EndRead(), bytes.size());
    }
    else
    {
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, bytes.size());
        back->TransferStreamRead(transfer);
        EXPECT_EQ(transfer.EndRead(), bytes.size());
    }
    EXPECT_EQ(back->m_Clips.size(), 2u);
    DestroySingleObject(back);
    DestroySingleObject(source);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, OverrideStoredFormTest, ::testing::Bool());
} // namespace
