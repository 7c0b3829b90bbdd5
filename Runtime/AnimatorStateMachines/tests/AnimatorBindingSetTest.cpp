// The controller binding set over clips made in code: binding order, constant and animated
// transforms, kinds, tables, masks, driven parameters, the oversized-clip refusal; the sizes the
// constants give the memories; and the memory balance of binding and clearing.
#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "Runtime/ObjectModel/Memory/Internal/LabelRecorder.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace BindingTest;

namespace
{
// Gives each test its own controller and clips and records logged errors. A test makes clips, ends
// a maker chain with Finish, then reads the result through Set().
class BindingSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list of errors outlives a test, so it is emptied before the recorder is installed;
        // otherwise an exact count could include an earlier test's messages.
        Errors().clear();
        SetLogCallback(&RecordError, false);
    }
    void TearDown() override { SetLogCallback(nullptr, false); }

    ControllerTest::ControllerHolder m_Controller;
    Clips m_Clips;

    // Meaningful only after Finish. It uses EXPECT because gtest's ASSERT macros return without a
    // value and can't stand in a function that returns one.
    const ControllerBindingSet& Set() const
    {
        const ControllerBindingSet* set = m_Controller->GetControllerBindingSet();
        EXPECT_NE(set, nullptr);
        return *set;
    }
    // One layer over one machine of one state, with the given parameters.
    ControllerMaker Basic(std::initializer_list<Parameter> parameters = {{"Speed", kFloatType}})
    {
        // The maker is returned unfinished, so the caller still has to call Finish with its clips.
        ControllerMaker maker(*m_Controller);
        maker.Parameters(parameters).Machines({{{"_idle", {}}}}).Layers({{0}});
        return maker;
    }
};

// Hips position animated (dense curves 0..2), Spine rotation constant; then a float.
ClipSpec HipsClip(const char* name, float spineW)
{
    // Three dense curves hold the Hips position, and the five constants follow as curves 3 to 7:
    // the Spine rotation's x, y, z, w and then Speed at 7.0. Only `spineW` varies, which lets a
    // test make two clips differ in a single rotation component.
    return ClipSpec{name,
                    {Bind("Hips", 1), Bind("Hips/Spine", 2), AnimatorFloat("Speed")},
                    3,
                    {0.0f, 0.0f, 0.0f, spineW, 7.0f},
                    -1};
}
} // namespace

// Transforms that need sampling come first and the constant ones after them, so
// m_AnimatedTransformCount is also the index where the tail starts. Here Hips is entry 0 and Spine
// entry 1. The four constant values are Spine's quaternion, and index 3 is its w.
TEST_F(BindingSetTest, AConstantTransformEqualInBothClipsGoesToTheTailWithItsValues)
{
    AnimationClip& a = m_Clips.Make(HipsClip("A", 1.0f));
    AnimationClip& b = m_Clips.Make(HipsClip("B", 1.0f));
    Basic().Finish({&a, &b});
    const ControllerBindingSet& set = Set();
    ASSERT_EQ(set.m_TransformBindingCount, 2u);
    EXPECT_EQ(set.m_AnimatedTransformCount, 1u);
    EXPECT_EQ(set.m_TransformBindings[0].m_Path, CRCKey("Hips"));
    EXPECT_EQ(set.m_TransformBindings[1].m_Path, CRCKey("Hips/Spine"));
    ASSERT_EQ(set.m_ConstantValueCount, 4u);
    EXPECT_EQ(set.m_ConstantValues[3], 1.0f);
    // The float binding's curve comes after the transforms' seven.
    ASSERT_EQ(set.m_FloatBindingCount, 1u);
    EXPECT_EQ(set.m_ClipSet->m_Clips[0].m_FloatCurve[0], 7);
    EXPECT_EQ(set.m_ClipSet->m_Clips[0].m_PositionCurve[0], 0);
    // The Hips position takes curves 0 to 2, so the rotation's first curve is 3.
    EXPECT_EQ(set.m_ClipSet->m_Clips[0].m_RotationCurve[0], 3);
}

// The nudged value is the next float above 1.0, about 1.0000001. A comparison with any tolerance
// would still call Spine constant; an exact one moves it to the animated part and leaves no
// constant values at all.
TEST_F(BindingSetTest, OneBitOfDifferenceMakesTheTransformAnimated)
{
    float nudged = 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &nudged, 4);
    ++bits;
    std::memcpy(&nudged, &bits, 4);
    AnimationClip& a = m_Clips.Make(HipsClip("A", 1.0f));
    AnimationClip& b = m_Clips.Make(HipsClip("B", nudged));
    Basic().Finish({&a, &b});
    EXPECT_EQ(Set().m_AnimatedTransformCount, 2u);
    EXPECT_EQ(Set().m_ConstantValueCount, 0u);
}

// Entries follow the controller's clip list, not distinct clips, so m_ClipIndex is 0 and 1 for the
// same clip while the curve tables hold equal contents. The second AfterLoad must return the very
// same set, since a rebuild would invalidate pointers already handed out.
TEST_F(BindingSetTest, AClipListedTwiceGetsTwoEqualEntriesAndAfterLoadBuildsOnce)
{
    AnimationClip& a = m_Clips.Make(HipsClip("A", 1.0f));
    ControllerMaker maker = Basic();
    maker.Finish({&a, &a});
    const ControllerBindingSet* first = m_Controller->GetControllerBindingSet();
    m_Controller->AfterLoad(0);
    EXPECT_EQ(m_Controller->GetControllerBindingSet(), first);
    const ControllerClipSet& clips = *first->m_ClipSet;
    ASSERT_EQ(clips.m_ClipCount, 2u);
    EXPECT_EQ(clips.m_Clips[0].m_ClipIndex, 0);
    EXPECT_EQ(clips.m_Clips[1].m_ClipIndex, 1);
    EXPECT_EQ(clips.m_Clips[0].m_UsedCurveCount, clips.m_Clips[1].m_UsedCurveCount);
    EXPECT_EQ(std::memcmp(clips.m_Clips[0].m_PositionCurve, clips.m_Clips[1].m_PositionCurve, 2), 0);
    EXPECT_EQ(std::memcmp(clips.m_Clips[0].m_FloatCurve, clips.m_Clips[1].m_FloatCurve, 2), 0);
}

// The five bindings take curves 0 to 4 in the order listed: Ignored 0, Speed 1, NotAParameter 2,
// GravityWeight 3 and the object curve 4. Three of them become float bindings, because a name that
// matches no parameter is still bound.
TEST_F(BindingSetTest, KindsParametersAndGravityWeight)
{
    // Custom type 8 on the Animator binds nothing but still takes its curve position.
    AnimationClip& a = m_Clips.Make(ClipSpec{"A",
                                             {AnimatorFloat("Ignored", 8), AnimatorFloat("Speed"),
                                              AnimatorFloat("NotAParameter"), Bind(nullptr, CRCKey("GravityWeight"), 95),
                                              Bind("Hips", 5, 1, 0, 1)},
                                             5,
                                             {},
                                             -1});
    Basic({{"Jump", kBoolType}, {"Speed", kFloatType}, {"Other", kFloatType}}).Finish({&a});
    const ControllerBindingSet& set = Set();
    const ControllerClipSet& clips = *set.m_ClipSet;
    ASSERT_EQ(set.m_FloatBindingCount, 3u);
    ASSERT_EQ(set.m_ObjectBindingCount, 1u);
    // The parameters are Jump, Speed and Other in that order. Jump and Other have no curve of
    // their name, so both map to -1.
    EXPECT_EQ(clips.m_ParameterCurve[0], -1);
    EXPECT_EQ(clips.m_ParameterCurve[2], -1);
    // Despite the field's name, this value is an index into the float bindings. The clip's own
    // curve is then found through m_FloatCurve.
    const int32_t speed = clips.m_ParameterCurve[1];
    ASSERT_NE(speed, -1);
    EXPECT_EQ(set.m_FloatBindings[speed].attribute, CRCKey("Speed"));
    EXPECT_EQ(clips.m_Clips[0].m_FloatCurve[speed], 1) << "the ignored binding advanced the position";
    ASSERT_NE(clips.m_GravityWeightIndex, -1);
    EXPECT_EQ(set.m_FloatBindings[clips.m_GravityWeightIndex].attribute, CRCKey("GravityWeight"));
    EXPECT_EQ(clips.m_Clips[0].m_ObjectCurve[0], 4);
    EXPECT_EQ(clips.m_ObjectMappingStride, 4);
    // Values: floats, objects, then transforms.
    const ValueArrayConstant& values = *clips.m_BindingValueConstant;
    // Three floats and one object make four values, with no transforms to follow, so index 3 is
    // the object's, stored as an integer.
    ASSERT_EQ(values.m_ValueArray.size(), 4u);
    EXPECT_EQ(values.m_ValueArray[3].m_Type, uint32_t(kIntType));
}

TEST_F(BindingSetTest, BindingsSortTransformsFirstThenClassFlagCustomTypePathScriptAttribute)
{
    // Overwrites the path after Bind so the test can choose plain numbers. With hashed names the
    // expected order could not be read off the list.
    auto raw = [](uint32_t path, uint32_t attribute, uint16_t classID, uint8_t custom = 0, uint8_t pptr = 0,
                  int32_t script = 0) {
        GenericBinding binding = Bind(nullptr, attribute, classID, custom, pptr, script);
        binding.path = path;
        return binding;
    };
    // Listed in reverse of the expected order (the object binding aside).
    AnimationClip& a = m_Clips.Make(ClipSpec{"A",
                                             {raw(2, 8, 200, 1), raw(1, 9, 200, 0, 0, 5), raw(1, 8, 200, 0, 0, 5),
                                              raw(1, 8, 200, 0, 0, -3), raw(0xF0000000u, 1, 200), raw(3, 1, 120),
                                              raw(3, 8, 200, 0, 1), raw(7, 3, kTransform), raw(9, 1, kTransform),
                                              raw(8, 1, kTransform)},
                                             16,
                                             {},
                                             -1});
    Basic().Finish({&a});
    const ControllerBindingSet& set = Set();
    ASSERT_EQ(set.m_TransformBindingCount, 3u);
    EXPECT_EQ(set.m_TransformBindings[0].m_Path, 8u) << "transforms by attribute, then path";
    EXPECT_EQ(set.m_TransformBindings[1].m_Path, 9u);
    EXPECT_EQ(set.m_TransformBindings[2].m_Attribute, 3u);
    ASSERT_EQ(set.m_FloatBindingCount, 6u);
    // Class 120 comes first although its path, 3, is greater than the path 1 of the entries after
    // it: class outranks path.
    EXPECT_EQ(set.m_FloatBindings[0].classID, 120);
    // Script IDs compare as signed numbers, so -3 comes before 5. With path and script equal,
    // attribute 8 then comes before 9.
    EXPECT_EQ(set.m_FloatBindings[1].script.GetInstanceID(), -3);
    EXPECT_EQ(set.m_FloatBindings[2].attribute, 8u);
    EXPECT_EQ(set.m_FloatBindings[3].attribute, 9u);
    EXPECT_EQ(set.m_FloatBindings[4].path, 0xF0000000u) << "paths unsigned";
    // Path 2 would come well before 0xF0000000, so finding this binding last shows that the custom
    // type is compared earlier.
    EXPECT_EQ(set.m_FloatBindings[5].customType, 1) << "custom type before path";
    EXPECT_EQ(set.m_ObjectBindingCount, 1u);
}

TEST_F(BindingSetTest, AClipOfTooManyCurvesIsRefusedOnceAndAnimatesNothing)
{
    ClipSpec big{"Huge", {}, 40000, {}, -1};
    // Each binding gets a different attribute, so none can be merged with another and the clip
    // really brings 40000 curves.
    for (uint32_t i = 0; i < 40000; ++i)
        big.bindings.push_back(Bind(nullptr, i, 114));
    AnimationClip& huge = m_Clips.Make(big);
    AnimationClip& small = m_Clips.Make(HipsClip("Small", 1.0f));
    // The huge clip is listed on both sides of the small one. This checks that it is reported once
    // for two listings and that the refusal doesn't stop the small clip from being bound.
    Basic().Finish({&huge, &small, &huge});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "AnimationClip 'Huge' has 40000 curves, more than an Animator can bind; the clip is not "
                           "animated");
    const ControllerClipSet& clips = *Set().m_ClipSet;
    // A refused clip keeps its place in the array, with a null table and no curves, so the indices
    // of the other clips don't shift. Code that uses the tables has to allow for the null.
    EXPECT_EQ(clips.m_Clips[0].m_FloatCurve, nullptr);
    EXPECT_EQ(clips.m_Clips[0].m_UsedCurveCount, 0u);
    EXPECT_EQ(Set().m_FloatBindingCount, 1u) << "only the small clip's";
    m_Controller->AfterLoad(0);
    EXPECT_EQ(Errors().size(), 1u);
}

// Layer 0 has no mask entries and lets everything through. Layer 1 lists Hips with weight 1 and
// Other with weight 0, so only Other is blocked. The clip's ten curves are three positions of
// three plus one float.
TEST_F(BindingSetTest, SkeletonMasksPassByPathAndAnEmptyMaskPassesAll)
{
    AnimationClip& a = m_Clips.Make(ClipSpec{"A", {Bind("Hips", 1), Bind("Other", 1), Bind("", 1), AnimatorFloat("Speed")}, 10, {}, -1});
    ControllerMaker maker(*m_Controller);
    maker.Parameters({{"Speed", kFloatType}})
        .Machines({{{"_idle", {}}}})
        .Layers({{0}, {0, 0, 1.0f, {{CRCKey("Hips"), 1.0f}, {CRCKey("Other"), 0.0f}}}})
        .Finish({&a});
    const ControllerBindingSet& set = Set();
    const ValueArrayMask& all = *set.m_ClipSet->m_LayerMasks[0];
    const ValueArrayMask& some = *set.m_ClipSet->m_LayerMasks[1];
    ASSERT_EQ(all.m_PositionValues.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(all.m_PositionValues[i]);
    // Position order follows the map: path hashes unsigned.
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The bindings are ordered by hash, so the expected result is worked out from each entry's
        // path and not from the order in the clip. Path 0 passes although the mask doesn't list
        // it.
        const uint32_t path = set.m_TransformBindings[i].m_Path;
        const bool expected = path == CRCKey("Hips") || path == 0;
        EXPECT_EQ(bool(some.m_PositionValues[i]), expected) << i;
    }
    // The skeleton mask concerns transforms only; a float stays enabled on the masked layer.
    EXPECT_TRUE(some.m_FloatValues[0]);
}

// ---------------------------------------------------------------------------------------------
// Sizes from the constants.

struct SizeCase
{
    const char* what;
    uint32_t type;
    int32_t leaves; // -1: a tree without nodes
    uint32_t maxBlendedClips;
    uint32_t nodeCapacity;
};

// Joins the fixture's controller and clips with gtest's parameter, so each SizeCase runs on a
// fresh controller.
class BindingSizeTest : public BindingSetTest, public ::testing::WithParamInterface<SizeCase>
{
};

// No clips are passed to Finish: both sizes must come from the state machine constant alone. The
// second state has no tree and must not raise either figure.
TEST_P(BindingSizeTest, MaxBlendedClipsAndNodeCapacity)
{
    const SizeCase& c = GetParam();
    ControllerMaker maker(*m_Controller);
    BlendTreeConstant* tree = c.leaves < 0 ? maker.EmptyTree() : maker.Tree(c.type, uint32_t(c.leaves));
    maker.Parameters({{"Speed", kFloatType}}).Machines({{{"_idle", {tree}}, {"_run", {}}}}).Layers({{0}}).Finish({});
    EXPECT_EQ(Set().m_ClipSet->m_MaxBlendedClips, c.maxBlendedClips) << c.what;
    const StateMachineConstant& machine = *m_Controller->GetControllerConstant()->m_StateMachineArray[0];
    EXPECT_EQ(GetStateMachineNodeCapacity(machine), c.nodeCapacity) << c.what;
}

// A 1D blend uses at most two neighbouring leaves, so three leaves give 2 x 2 = 4 clips, while a
// 2D tree may use all its leaves and five give 2 x 5 = 10. Node capacity is the leaves plus the
// root, 3 + 1 = 4 and 5 + 1 = 6; a single clip needs one node and a leafless tree none.
INSTANTIATE_TEST_SUITE_P(Trees, BindingSizeTest,
                         ::testing::Values(SizeCase{"single clip", kSimple1D, 0, 2, 1},
                                           SizeCase{"leafless tree", kSimple1D, -1, 2, 0},
                                           SizeCase{"1D of 3", kSimple1D, 3, 4, 4},
                                           SizeCase{"2D of 5", kFreeformCartesian2D, 5, 10, 6}));

// ---------------------------------------------------------------------------------------------
// Binding and clearing.

// Counts the animation label's own blocks: the heap behind it serves other labels and threads too.
class MemoryBalanceTest : public BindingSetTest
{
protected:
    size_t AnimationLabelBytes() const { return m_AnimationLabel.Outstanding(); }

    // Clears first, so the baseline is taken with nothing bound, whatever state the player arrives
    // in. The check that the bytes grow after Rebind matters as much as the final one: without it,
    // a recorder that saw nothing would pass as balanced. The player is left unbound.
    void ExpectBalance(Player& player)
    {
        player->ClearBindings();
        const size_t start = AnimationLabelBytes();
        player->Rebind();
        ASSERT_TRUE(player->IsInitialized());
        EXPECT_GT(AnimationLabelBytes(), start);
        player->ClearBindings();
        EXPECT_EQ(AnimationLabelBytes(), start);
        EXPECT_FALSE(player->IsInitialized());
    }

    LabelRecorder m_AnimationLabel{kMemAnimation, "ANIMATION_LABEL_RECORDER"};
};

// Without an avatar the bindings own a stand-alone avatar constant. The workspace, input and
// output exist so that evaluation has something to use, but each skeleton, human pose and motion
// output checked here is null.
TEST_F(MemoryBalanceTest, NoAvatarStillGetsMemoryInputWorkspaceAndOutputButNoPoses)
{
    AnimationClip& a = m_Clips.Make(HipsClip("A", 1.0f));
    Basic().Finish({&a});
    Player player(*m_Controller);
    ASSERT_TRUE(player->IsInitialized());
    const AnimatorBindings& b = player->GetBindings();
    EXPECT_TRUE(b.m_OwnsAvatarConstant);
    ASSERT_NE(b.m_AvatarWorkspace, nullptr);
    ASSERT_NE(b.m_AvatarOutput, nullptr);
    ASSERT_NE(b.m_AvatarInput, nullptr);
    EXPECT_EQ(b.m_AvatarWorkspace->m_HumanSkeletonPose0, nullptr);
    EXPECT_EQ(b.m_AvatarWorkspace->m_RootMotionSkeletonPose0, nullptr);
    EXPECT_EQ(b.m_AvatarOutput->m_SkeletonPoseOutput, nullptr);
    EXPECT_EQ(b.m_AvatarOutput->m_HumanPoseOutput0, nullptr);
    EXPECT_EQ(b.m_AvatarOutput->m_MotionOutput, nullptr);
    EXPECT_EQ(player.Memory()->m_Values->m_FloatValues[0], 0.5f) << "parameters at their defaults";
    EXPECT_EQ(player.Machine(0).m_CurrentStateIndex, 0);
    // -1 means that no transition is running, and the machine starts in its only state.
    EXPECT_EQ(player.Machine(0).m_TransitionIndex, -1);
    // The only parameter is a float, so there are no trigger flags; the next test declares a
    // trigger and expects them.
    EXPECT_EQ(player.Workspace()->m_TriggerFlags, nullptr);
    EXPECT_EQ(player.Workspace()->m_StateMachineOutput[0]->m_CurrentState.m_MessageFlags, kStateMessageNone);
    ExpectBalance(player);
}

// The inner scope ends the player before the avatar is destroyed. That order matters because the
// bindings only borrow the avatar's constant here, as m_OwnsAvatarConstant being false shows.
TEST_F(MemoryBalanceTest, AHumanoidAvatarGetsPosesAndBalances)
{
    Avatar* avatar = MakeHumanAvatar();
    AnimationClip& a = m_Clips.Make(HipsClip("A", 1.0f));
    Basic({{"Jump", kBoolType}, {"Go", kTriggerType}}).Finish({&a});
    {
        Player player(*m_Controller, avatar);
        ASSERT_TRUE(player->IsInitialized());
        const AnimatorBindings& b = player->GetBindings();
        EXPECT_FALSE(b.m_OwnsAvatarConstant);
        EXPECT_NE(b.m_AvatarWorkspace->m_HumanSkeletonPose2, nullptr);
        EXPECT_NE(b.m_AvatarOutput->m_HumanPoseOutput1, nullptr);
        EXPECT_NE(b.m_AvatarOutput->m_MotionOutput, nullptr);
        EXPECT_NE(player.Memory()->m_BlendingStateArray->m_HumanPoseBlending.Get(), nullptr);
        EXPECT_NE(player.Workspace()->m_TriggerFlags, nullptr);
        // Also covers the borrowed case: clearing must free what the bindings made and leave the
        // avatar's constant alone, or the player could not be bound again.
        ExpectBalance(player);
    }
    DestroySingleObject(avatar);
}

// With no layers, the player must still initialize, with the per-layer arrays left null. The
// second half puts two layers on one machine that has two motion sets, so its state carries one
// tree per set.
TEST_F(MemoryBalanceTest, ZeroLayersAndASyncedSecondLayerBalance)
{
    {
        ControllerMaker maker(*m_Controller);
        maker.Parameters({{"Speed", kFloatType}}).Machines({}).Layers({}).Finish({});
        Player player(*m_Controller);
        ASSERT_TRUE(player->IsInitialized());
        EXPECT_EQ(player.Memory()->m_LayerCount, 0u);
        EXPECT_TRUE(player.Memory()->m_BlendingStateArray.IsNull());
        EXPECT_EQ(player.Workspace()->m_ClipInfoArray, nullptr);
        EXPECT_EQ(player.Workspace()->m_TriggerFlags, nullptr);
        ExpectBalance(player);
    }
    ControllerTest::ControllerHolder synced;
    ControllerMaker maker(*synced);
    maker.Parameters({{"Jump", kBoolType}})
        .Machines({{{"_idle", {maker.Tree(kSimple1D, 0), maker.Tree(kSimple1D, 3)}}}}, 2)
        .Layers({{0}, {0, 1, 0.0f}})
        .Finish({&m_Clips.Make(HipsClip("A", 1.0f))});
    Player player(*synced);
    ASSERT_TRUE(player->IsInitialized());
    EXPECT_EQ(player.Memory()->m_LayerWeights.Get()[1], 0.0f);
    EXPECT_EQ(player.Workspace()->m_MotionSetWeights != nullptr, true);
    ExpectBalance(player);
}

// Each message gets a fresh player, so it has to drop the bindings on its own. The baseline is
// again taken after an explicit clear and must be met exactly.
TEST_F(MemoryBalanceTest, ModificationMessagesDeactivationAndDestructionFreeEverything)
{
    AnimationClip& a = m_Clips.Make(HipsClip("A", 1.0f));
    Basic().Finish({&a});
    for (MessageIdentifier* message : {&kDidModifyAnimatorController, &kDidModifyMotion, &kDidModifyAvatar})
    {
        Player player(*m_Controller);
        player->ClearBindings();
        const size_t start = AnimationLabelBytes();
        player->Rebind();
        ASSERT_TRUE(player->IsInitialized());
        player->SendMessage(*message);
        EXPECT_FALSE(player->IsInitialized()) << message->messageName;
        EXPECT_EQ(AnimationLabelBytes(), start) << message->messageName;
    }
    Player player(*m_Controller);
    player->ClearBindings();
    const size_t start = AnimationLabelBytes();
    player->Rebind();
    // Deactivation must free the bindings by itself, with no call to ClearBindings. The test then
    // activates and binds again, so that the destruction below also starts from a bound player.
    player.GetGameObject().Deactivate();
    EXPECT_FALSE(player->IsInitialized());
    EXPECT_EQ(AnimationLabelBytes(), start);
    player.GetGameObject().Activate();
    player->Rebind();
    ASSERT_TRUE(player->IsInitialized());
    DestroyObjectChecked(&player.GetGameObject(), false);
    // The object is already destroyed, so the wrapper has to let go of it before its own cleanup
    // runs at the end of the test.
    player.Forget();
    EXPECT_EQ(AnimationLabelBytes(), start);
}
