// The Animator's stored form: the field layout, native and byte-swapped streams, the converting
// read of older layouts (version 2's physics switch, missing fields) and the reference visits.

#include "Runtime/AnimatorStateMachines/tests/AnimatorTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Tested with & on each field, so other flags on the same field do not disturb the check.
constexpr uint32_t kHiddenFieldFlag = 0x800000;

// Produced on no game object: the stored form needs none.
class StoredAnimator
{
public:
    // Registration has to come before Produce, which makes the object from its class ID. Reset
    // then puts the fields at their defaults, so a test can tell a value that was read from one
    // left alone.
    StoredAnimator()
    {
        AnimatorTest::EnsureClassesRegistered();
        m_Animator = static_cast<Animator*>(Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Animator->Reset();
    }
    // With no game object to take the animator along, it is destroyed on its own here.
    ~StoredAnimator() { DestroySingleObject(m_Animator); }
    // A copy would destroy the same animator a second time.
    StoredAnimator(const StoredAnimator&) = delete;
    StoredAnimator& operator=(const StoredAnimator&) = delete;
    Animator* operator->() const { return m_Animator; }
    Animator& operator*() const { return *m_Animator; }

private:
    Animator* m_Animator;
};

// Every field away from its reset value.
void SetNonDefaultFields(Animator& animator)
{
    // Nothing is made behind the IDs 41 and 43. The comparison after the round trip looks at the
    // numbers alone.
    animator.m_Avatar = PPtr<Avatar>(41);
    animator.m_Controller = PPtr<RuntimeAnimatorController>(43);
    animator.m_CullingMode = Animator::kCullAll;
    animator.m_UpdateMode = Animator::kUpdateUnscaledDelta;
    animator.m_ApplyRootMotion = true;
    animator.m_LinearVelocityBlending = true;
    // Both go to false, which gives the second run of bools in the stream the bytes 0, 0 before
    // its padding.
    animator.m_HasTransformHierarchy = false;
    animator.m_AllowConstantClipSamplingOptimization = false;
}

// Uses EXPECT throughout, so one run reports each field that differs. The references are compared
// by instance ID, not by object.
void ExpectSameFields(const Animator& read, const Animator& written)
{
    EXPECT_EQ(read.m_Avatar.GetInstanceID(), written.m_Avatar.GetInstanceID());
    EXPECT_EQ(read.m_Controller.GetInstanceID(), written.m_Controller.GetInstanceID());
    EXPECT_EQ(read.m_CullingMode, written.m_CullingMode);
    EXPECT_EQ(read.m_UpdateMode, written.m_UpdateMode);
    EXPECT_EQ(read.m_ApplyRootMotion, written.m_ApplyRootMotion);
    EXPECT_EQ(read.m_LinearVelocityBlending, written.m_LinearVelocityBlending);
    EXPECT_EQ(read.m_HasTransformHierarchy, written.m_HasTransformHierarchy);
    EXPECT_EQ(read.m_AllowConstantClipSamplingOptimization, written.m_AllowConstantClipSamplingOptimization);
}

struct StoredField
{
    // A copy, because the type tree holding the string is local to TopLevelFields and is gone when
    // the list is used.
    std::string name;
    uint32_t metaFlags;
};

// The root's direct fields in order, with their flags.
std::vector<StoredField> TopLevelFields(Animator& animator, int* rootVersion)
{
    // The tree is built by the animator's own transfer, so it shows the layout the code stores
    // now, not a hand-kept list.
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &animator, sizeof(Animator));
    animator.TransferTypeTree(transfer);
    std::vector<StoredField> fields;
    // The tree is walked as a flat list in which the level gives the depth: 0 is the root, 1 a
    // direct field. Deeper nodes, the parts of a reference for instance, are passed over, so a
    // position in the result is a position among the fields.
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.NodeAt(i);
        // Without a root node the caller's starting value would stay; the test starts at 0 and so
        // would fail against 3.
        if (node.m_Level == 0)
            *rootVersion = node.m_Version;
        if (node.m_Level == 1)
            fields.push_back({tree.GetString(node.m_NameStrOffset), node.m_MetaFlag});
    }
    return fields;
}

TEST(AnimatorStoredForm, EightFieldsInOrderWithTheirFlags)
{
    StoredAnimator animator;
    int version = 0;
    std::vector<StoredField> fields = TopLevelFields(*animator, &version);
    EXPECT_EQ(version, 3);
    // The behaviour's own two come first.
    ASSERT_EQ(fields.size(), 10u);
    EXPECT_EQ(fields[0].name, "m_GameObject");
    EXPECT_EQ(fields[1].name, "m_Enabled");
    // Leaves eight entries, so fields[i] and names[i] line up. The size assertion above must stop
    // the test on a mismatch, because the loop runs to fields.size() and would otherwise index
    // past the names.
    fields.erase(fields.begin(), fields.begin() + 2);
    const char* const names[] = {"m_Avatar",
                                 "m_Controller",
                                 "m_CullingMode",
                                 "m_UpdateMode",
                                 "m_ApplyRootMotion",
                                 "m_LinearVelocityBlending",
                                 "m_HasTransformHierarchy",
                                 "m_AllowConstantClipSamplingOptimization"};
    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_EQ(fields[i].name, names[i]);
        // Indices 4 to 6 are m_ApplyRootMotion, m_LinearVelocityBlending and
        // m_HasTransformHierarchy.
        const bool hidden = i == 4 || i == 5 || i == 6;
        EXPECT_EQ((fields[i].metaFlags & kHiddenFieldFlag) != 0, hidden) << names[i];
        // The align flag sits on the last bool of a run: 5 closes the first pair and 7 the second.
        // Moving it would move the padding and with it the offset of what follows.
        const bool aligned = i == 5 || i == 7;
        EXPECT_EQ((fields[i].metaFlags & kAlignBytesFlag) != 0, aligned) << names[i];
    }
}

// The parameter picks the byte order: false is native, true is swapped.
class AnimatorStreamTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(AnimatorStreamTest, EveryFieldRoundTrips)
{
    // The second animator starts from reset values, so a field the stream drops shows up as a
    // difference.
    StoredAnimator written;
    SetNonDefaultFields(*written);
    StoredAnimator read;
    // Writer and reader must share one byte order; a mixed pair would reverse the references and
    // the ints.
    const std::vector<uint8_t> bytes =
        GetParam() ? StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*written, *read)
                   : StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*written, *read);
    ExpectSameFields(*read, *written);
    // The base's 12-byte reference and padded enabled flag, the two references, two ints, then
    // two runs of two bools, each padded to 4.
    ASSERT_EQ(bytes.size(), 12u + 4u + 12u + 12u + 8u + 4u + 4u);
    // Offset 48 is 12 + 4 + 12 + 12 + 8, the end of the two ints. The size assertion guarantees
    // the eight bytes read from there.
    const std::vector<uint8_t> bools(bytes.begin() + 48, bytes.end());
    // Single bytes have no byte order, so one list serves both parameters. The first 1, 1 are root
    // motion and velocity blending; the zeros after them are padding.
    EXPECT_EQ(bools, std::vector<uint8_t>({1, 1, 0, 0, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, AnimatorStreamTest, ::testing::Bool());

// An older stored layout: version 2 kept a physics switch where the update mode is now; any
// field may be left out.
struct AnimatorOlderLayout
{
    // The defaults describe a version 2 object with the switch off, and each test changes what it
    // needs. The "with" flags leave a field out altogether, which is different from storing a
    // zero.
    int version = 2;
    bool withUpdateMode = false;
    bool withAnimatePhysics = true;
    bool withCullingMode = true;
    bool withAllowConstantSampling = true;
    bool animatePhysics = false;
    int32_t updateMode = 0;
    int32_t cullingMode = 1;
    bool allowConstantSampling = true;

    static const char* GetTypeString() { return "Animator"; }
    // m_LinearVelocityBlending and m_HasTransformHierarchy are in no variant of this layout, so a
    // read from it has nothing to give for either.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        PPtr<GameObject> gameObject;
        transfer.Transfer(gameObject, "m_GameObject");
        UInt8 enabled = 1;
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        // The tests expect 51 and 53 back, as proof that the fields around the changed ones are
        // still found.
        PPtr<Avatar> avatar(51);
        transfer.Transfer(avatar, "m_Avatar");
        PPtr<RuntimeAnimatorController> controller(53);
        transfer.Transfer(controller, "m_Controller");
        if (withCullingMode)
            transfer.Transfer(cullingMode, "m_CullingMode");
        if (withUpdateMode)
            transfer.Transfer(updateMode, "m_UpdateMode");
        bool applyRootMotion = true;
        transfer.Transfer(applyRootMotion, "m_ApplyRootMotion");
        // Here the bool is padded to 4 bytes by itself, while the current layout packs it with the
        // next bool. The read therefore has to follow the stored layout, not the animator's own
        // offsets.
        transfer.Align();
        if (withAnimatePhysics)
        {
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            transfer.Align();
        }
        if (withAllowConstantSampling)
        {
            transfer.Transfer(allowConstantSampling, "m_AllowConstantClipSamplingOptimization");
            transfer.Align();
        }
    }
};

// The converting read of a stored layout, in the byte order it was written in.
void ReadOlderLayout(AnimatorOlderLayout& old, bool swapped, Animator& animator)
{
    // Gives both the bytes and the type tree that describes them; the converting read needs the
    // two together.
    SafeReadTest::StoredObject stored = SafeReadTest::Store(old, swapped);
    std::vector<uint8_t> copy(stored.bytes);
    // With the block one byte longer than the data, even the end offset falls inside block 0. At
    // equal lengths it would be the first offset of a second block, and there is just one.
    copy.resize(stored.bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), copy.size());
    SafeReadTransfer transfer;
    // The flag must match the order Store wrote in, so both come from the same argument.
    transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(),
                             swapped ? UInt32(kSwapEndianess) : 0u);
    animator.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

class AnimatorConvertingReadTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(AnimatorConvertingReadTest, VersionTwoPhysicsSwitchGivesTheUpdateMode)
{
    for (bool animatePhysics : {true, false})
    {
        AnimatorOlderLayout old;
        old.animatePhysics = animatePhysics;
        StoredAnimator animator;
        // Starts from a third mode, so 1 or 0 afterwards can only have come from the read.
        animator->m_UpdateMode = Animator::kUpdateUnscaledDelta;
        ReadOlderLayout(old, GetParam(), *animator);
        // The switch gives 1 when on and 0 when off; off also replaces the old mode instead of
        // leaving it.
        EXPECT_EQ(animator->m_UpdateMode, animatePhysics ? 1 : 0) << animatePhysics;
        EXPECT_EQ(animator->m_Avatar.GetInstanceID(), 51);
        EXPECT_EQ(animator->m_Controller.GetInstanceID(), 53);
        EXPECT_EQ(animator->m_CullingMode, 1);
        EXPECT_TRUE(animator->m_ApplyRootMotion);
    }
}

TEST_P(AnimatorConvertingReadTest, VersionThreeIgnoresAStoredPhysicsSwitch)
{
    AnimatorOlderLayout old;
    old.version = 3;
    old.withUpdateMode = true;
    old.updateMode = Animator::kUpdateUnscaledDelta;
    // Contradicts the stored mode on purpose: if the version 2 conversion ran here, the mode would
    // end as 1.
    old.animatePhysics = true;
    StoredAnimator animator;
    ReadOlderLayout(old, GetParam(), *animator);
    EXPECT_EQ(animator->m_UpdateMode, Animator::kUpdateUnscaledDelta);
}

TEST_P(AnimatorConvertingReadTest, MissingFieldsKeepTheirValues)
{
    AnimatorOlderLayout old;
    old.version = 3;
    // withUpdateMode is false by default, so with the switch gone as well the stream says nothing
    // about the update mode.
    old.withAnimatePhysics = false;
    old.withCullingMode = false;
    old.withAllowConstantSampling = false;
    StoredAnimator animator;
    // Set before the read, so that a read which reset absent fields would be noticed.
    animator->m_CullingMode = Animator::kCullAll;
    animator->m_UpdateMode = Animator::kUpdateUnscaledDelta;
    animator->m_AllowConstantClipSamplingOptimization = false;
    animator->m_LinearVelocityBlending = true;
    ReadOlderLayout(old, GetParam(), *animator);
    EXPECT_EQ(animator->m_CullingMode, Animator::kCullAll);
    EXPECT_EQ(animator->m_UpdateMode, Animator::kUpdateUnscaledDelta);
    EXPECT_FALSE(animator->m_AllowConstantClipSamplingOptimization);
    EXPECT_TRUE(animator->m_LinearVelocityBlending);
    // Not set above, so this is the reset value, still untouched.
    EXPECT_TRUE(animator->m_HasTransformHierarchy);
    // The stored ones are read.
    EXPECT_EQ(animator->m_Avatar.GetInstanceID(), 51);
    EXPECT_TRUE(animator->m_ApplyRootMotion);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, AnimatorConvertingReadTest, ::testing::Bool());

// Records each visited reference and answers a moved ID for the animator's two.
class AnimatorReferenceRecorder : public GenerateIDFunctor
{
public:
    // Zero stays zero, so an empty reference remains empty; 61 becomes 161. The list keeps the
    // order of the visits, repeats included.
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        m_Seen.push_back(oldInstanceID);
        return oldInstanceID == 0 ? 0 : oldInstanceID + 100;
    }
    std::vector<SInt32> m_Seen;
};

TEST(AnimatorStoredForm, RemapperVisitsAvatarThenControllerAndWritesBackOnlyWhenAsked)
{
    for (bool writeBack : {false, true})
    {
        // A new animator each round, so the second does not start from IDs moved by the first.
        StoredAnimator animator;
        animator->m_Avatar = PPtr<Avatar>(61);
        animator->m_Controller = PPtr<RuntimeAnimatorController>(63);
        AnimatorReferenceRecorder recorder;
        RemapPPtrTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&recorder);
        animator->TransferRemapPPtr(transfer);
        // The base's game object reference (none here) first.
        const std::vector<SInt32> expected = {0, 61, 63};
        EXPECT_EQ(recorder.m_Seen, expected) << writeBack;
        // The functor is asked in both rounds, but its answer reaches the field only with
        // writeBack on.
        EXPECT_EQ(animator->m_Avatar.GetInstanceID(), writeBack ? 161 : 61);
        EXPECT_EQ(animator->m_Controller.GetInstanceID(), writeBack ? 163 : 63);
    }
}
} // namespace
