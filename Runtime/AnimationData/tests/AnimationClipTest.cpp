/*
 * Writes clips to bytes and reads them back along the native, byte-swapped and type-tree paths,
 * then checks what survived. The round-trip tests fill a source clip, set a flag or alter a stored
 * value, write it with the shared helpers and load the bytes into a second clip, whose fields and
 * logged messages are compared. FillSample and ExpectSample are a pair: a value changed in one
 * must change in the other. Further tests query clips built in memory for range, duration and
 * motion, and the last fixture feeds a hand-made stream whose binding records lie in a separate
 * image file.
 */
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
using ClipTest::ClipHolder;
using ClipTest::LoggedMessages;

// The clip's name is part of this text, so a test that looks for it has to call its clip "Spin".
// The message is compared as a whole as well as searched for.
const char* const kNegativeTimeText =
    "Animation Clip Spin contains negative time keys. This may cause your animation to look wrong, as negative time "
    "keys are not supported in compressed animation clips!";

// Gives each list that ExpectSample checks at least one entry, so a list that is lost or read out
// of step shows up. The curves end at different times, rotation and fade at 1 and position at 2,
// which lets the position curve alone decide the end of the range.
void FillSample(AnimationClip& clip)
{
    clip.SetName("Spin");
    clip.m_RotationCurves.push_back(ClipTest::RotationAboutY("Gem", {0.0f, 0.5f, 1.0f}));
    Vector3Curve position;
    position.path = "Gem";
    const KeyframeVec3 keys[2] = {KeyframeVec3(0.0f, Vector3f(0, 0, 0)), KeyframeVec3(2.0f, Vector3f(0, 1, 0))};
    position.curve.Assign(keys, keys + 2);
    clip.m_PositionCurves.push_back(position);
    FloatCurve fade;
    fade.path = "Gem";
    fade.attribute = "m_Alpha";
    fade.classID = 23;
    const Keyframe fadeKeys[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
    fade.curve.Assign(fadeKeys, fadeKeys + 2);
    clip.m_FloatCurves.push_back(fade);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "LogEvent";
    event.data = "Spin half";
    clip.m_Events.push_back(event);
    clip.m_Legacy = true;
    clip.m_WrapMode = 2;
    clip.m_SampleRate = 30;
    mecanim::ClipMuscleConstant& muscle = clip.NewMuscleClip();
    muscle.m_StopTime = 1.0f;
    muscle.m_AverageSpeed = {0, 0, 2, 0};
    // A stored size of 0 loads as a clip that answers no muscle clip, so the size must be non-zero
    // for GetMuscleClip to return a record after the round trip.
    clip.m_MuscleClipSize = 4096;
    GenericBinding binding;
    binding.path = 7;
    binding.attribute = 2;
    binding.classID = 4;
    clip.m_ClipBindingConstant.genericBindings.push_back(binding);
}

// A failed ASSERT leaves this helper but not the calling test. The size checks stand before the
// indexed reads, so a missing entry ends the helper instead of being read out of bounds. The clip
// is not left as it was, because AfterLoad runs near the end.
void ExpectSample(AnimationClip& clip, bool compressed)
{
    ASSERT_EQ(clip.m_RotationCurves.size(), 1u);
    const QuaternionCurve& rotation = clip.m_RotationCurves[0];
    EXPECT_EQ(rotation.path, "Gem");
    ASSERT_EQ(rotation.curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(rotation.curve.GetKey(2).time, 1.0f);
    // The second key has the angle 0.5, so its y is sin(0.5), about 0.479. Plain storage has to
    // give back the same float, hence the tolerance of 0; packed rotations are rounded and may be
    // off by up to 0.003.
    EXPECT_NEAR(rotation.curve.GetKey(1).value.y, std::sin(0.5f), compressed ? 3e-3f : 0.0f);
    ASSERT_EQ(clip.m_PositionCurves.size(), 1u);
    EXPECT_EQ(clip.m_PositionCurves[0].curve.GetKey(1).value.y, 1.0f);
    ASSERT_EQ(clip.m_FloatCurves.size(), 1u);
    EXPECT_EQ(clip.m_FloatCurves[0].attribute, "m_Alpha");
    EXPECT_EQ(clip.m_FloatCurves[0].classID, 23);
    ASSERT_EQ(clip.m_Events.size(), 1u);
    EXPECT_EQ(clip.m_Events[0].functionName, "LogEvent");
    EXPECT_EQ(clip.m_Events[0].data, "Spin half");
    EXPECT_TRUE(clip.m_Legacy);
    EXPECT_EQ(clip.m_WrapMode, 2);
    EXPECT_EQ(clip.m_SampleRate, 30.0f);
    ASSERT_NE(clip.GetMuscleClip(), nullptr);
    EXPECT_EQ(clip.GetAverageSpeed().z, 2.0f);
    ASSERT_EQ(clip.m_ClipBindingConstant.genericBindings.size(), 1u);
    EXPECT_EQ(clip.m_ClipBindingConstant.genericBindings[0].path, 7u);
    // The range is cached, so AfterLoad comes first to have it worked out from the loaded curves.
    // Rotation and float keys stop at 1, and the position key at 2 gives the end.
    clip.AfterLoad(0);
    EXPECT_EQ(clip.GetRange(), std::make_pair(0.0f, 2.0f));
}

// One way through the stored form: compressed is set on the source clip, swapped picks the byte
// order for both writing and reading, and safeRead loads by a type tree instead of straight
// through the stream.
struct BackendCase
{
    const char* name;
    bool compressed;
    bool swapped;
    bool safeRead;
};

class ClipBackendTest : public ::testing::TestWithParam<BackendCase>
{
};

TEST_P(ClipBackendTest, EveryFieldComesBack)
{
    const BackendCase c = GetParam();
    ClipHolder clip;
    FillSample(*clip);
    // Has to be set before the bytes and the type tree are made, because the flag decides which
    // stored list carries the rotation keys.
    clip->m_Compressed = c.compressed;
    const std::vector<uint8_t> bytes = ClipTest::WriteClip(*clip, 0, c.swapped);
    ClipHolder back;
    if (c.safeRead)
    {
        // The tree is taken from the source clip, whose flag matches the bytes. The target still
        // has its default state here and could describe another layout.
        TypeTree tree;
        ClipTest::ClipTypeTree(*clip, tree);
        // SafeReadClip has no argument for the byte order, so it is passed as a flag. It returns
        // no byte count either, which is why the length is compared only in the other branch.
        ClipTest::SafeReadClip(*back, tree, bytes, c.swapped ? kSwapEndianess : 0);
    }
    else
        EXPECT_EQ(ClipTest::ReadClip(*back, bytes, c.swapped), bytes.size());
    EXPECT_EQ(back->m_Compressed, c.compressed);
    ExpectSample(*back, c.compressed);
}

// The last argument names each instance after its case. The test framework requires such names to
// be unique and to consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ClipBackendTest,
                         ::testing::Values(BackendCase{"Plain", false, false, false},
                                           BackendCase{"PlainSwapped", false, true, false},
                                           BackendCase{"Compressed", true, false, false},
                                           BackendCase{"CompressedSwapped", true, true, false},
                                           BackendCase{"PlainSafe", false, false, true},
                                           BackendCase{"CompressedSafe", true, false, true},
                                           BackendCase{"CompressedSafeSwapped", true, true, true}),
                         [](const ::testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

// The stored m_Compressed byte: after the name (4-byte length "Spin") and m_Legacy.
constexpr size_t kCompressedFlagAt = 4 + 4 + 1;

TEST(AnimationClipCompressedTest, StoresNoPlainRotationCurves)
{
    ClipHolder clip;
    FillSample(*clip);
    clip->m_Compressed = true;
    std::vector<uint8_t> bytes = ClipTest::WriteClip(*clip);
    // Confirms the offset before the byte is patched: 4 bytes of length, the 4 letters of the name
    // and 1 legacy byte put the flag at index 9. A name of another length would move it.
    ASSERT_EQ(bytes[kCompressedFlagAt], 1);
    // Read as a plain clip, only the stored plain list is seen: it is empty.
    bytes[kCompressedFlagAt] = 0;
    ClipHolder plain;
    ClipTest::ReadClip(*plain, bytes);
    EXPECT_TRUE(plain->m_RotationCurves.empty());
}

TEST(AnimationClipCompressedTest, OptionBitDropsOnlyACompressedClipsList)
{
    ClipHolder clip;
    FillSample(*clip);
    // With no rotation curves the packed list is stored as a bare 4-byte count, so leaving it out
    // shortens a compressed clip by exactly 4 bytes. For a plain clip the option changes nothing
    // and the difference is 0.
    clip->m_RotationCurves.clear();
    for (bool compressed : {false, true})
    {
        clip->m_Compressed = compressed;
        const size_t with = ClipTest::WriteClip(*clip).size();
        const size_t without = ClipTest::WriteClip(*clip, AnimationClip::kOmitCompressedCurves).size();
        EXPECT_EQ(with - without, compressed ? 4u : 0u) << compressed;
        TypeTree tree;
        ClipTest::ClipTypeTree(*clip, tree, AnimationClip::kOmitCompressedCurves);
        EXPECT_EQ(ClipTest::TreeHasField(tree, "m_CompressedRotationCurves"), !compressed);
        ClipHolder back;
        // Reader and writer need the same flag. Without it the read would expect the 4-byte count
        // that was not written and take the following fields from the wrong place.
        EXPECT_EQ(ClipTest::ReadClip(*back, ClipTest::WriteClip(*clip, AnimationClip::kOmitCompressedCurves), false,
                                     AnimationClip::kOmitCompressedCurves),
                  without);
        EXPECT_EQ(back->m_Events.size(), 1u);
    }
}

TEST(AnimationClipCompressedTest, NegativeKeysAreShiftedAndReportedOnce)
{
    ClipHolder clip;
    clip->SetName("Spin");
    clip->m_Compressed = true;
    // Each curve is moved by its own first time: -0.25 and 0.75 become 0 and 1. A common shift of
    // 0.5, taken from the second curve, would leave the first key at 0.25.
    clip->m_RotationCurves.push_back(ClipTest::RotationAboutY("A", {-0.25f, 0.75f}));
    clip->m_RotationCurves.push_back(ClipTest::RotationAboutY("B", {-0.5f, 0.5f}));
    // Listening has to start before the write, since the keys are packed, and the message raised,
    // while the clip is being written. Two curves with negative keys still give one message.
    LoggedMessages log;
    const std::vector<uint8_t> bytes = ClipTest::WriteClip(*clip);
    ASSERT_EQ(log.CountContaining(kNegativeTimeText), 1u);
    for (const ClipTest::LoggedMessage& m : LoggedMessages::All())
        if (m.text == kNegativeTimeText)
        {
            EXPECT_EQ(m.mode, kLogTypeLog); // an ordinary log message, not an error
        }
    ClipHolder back;
    ClipTest::ReadClip(*back, bytes);
    ASSERT_EQ(back->m_RotationCurves.size(), 2u);
    ASSERT_EQ(back->m_RotationCurves[0].curve.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(back->m_RotationCurves[0].curve.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(back->m_RotationCurves[0].curve.GetKey(1).time, 1.0f);
}

// Hands the unpacking step a list whose parts disagree, without going through a stream. The curve
// keeps its place and its path but gets no keys, and one message names both the clip and the path.
TEST(AnimationClipCompressedTest, MismatchedCountsLoadTheCurveWithoutKeys)
{
    ClipHolder clip;
    clip->SetName("Broken");
    std::vector<CompressedAnimationCurve> list(1);
    list[0].CompressQuatCurve(ClipTest::RotationAboutY("Root/Arm", {0.0f, 0.5f, 1.0f}));
    CompressedAnimationCurve two;
    two.CompressQuatCurve(ClipTest::RotationAboutY("Root/Arm", {0.0f, 1.0f}));
    list[0].m_Values = two.m_Values; // 3 times against 2 rotations
    LoggedMessages log;
    clip->DecompressRotationCurves(list);
    ASSERT_EQ(clip->m_RotationCurves.size(), 1u);
    EXPECT_EQ(clip->m_RotationCurves[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(clip->m_RotationCurves[0].path, "Root/Arm");
    EXPECT_EQ(log.CountContaining("'Broken'"), 1u);
    EXPECT_EQ(log.CountContaining("'Root/Arm'"), 1u);
}

TEST(AnimationClipMuscleTest, WrittenWithoutOneStoresTheDefault)
{
    ClipHolder clip;
    const std::vector<uint8_t> bytes = ClipTest::WriteClip(*clip);
    ClipHolder back;
    EXPECT_EQ(ClipTest::ReadClip(*back, bytes), bytes.size());
    // Stored size 0: the clip has a default record but answers no muscle clip.
    EXPECT_EQ(back->GetMuscleClip(), nullptr);
    // This 1 comes from the default record made by loading. A clip that was never loaded has no
    // such record and answers 0, as the next test shows.
    EXPECT_EQ(back->GetDuration(), 1.0f);
    EXPECT_EQ(back->GetAverageAngularSpeed(), 0.0f);
    EXPECT_EQ(back->GetAverageSpeed().x, 0.0f);
    EXPECT_FALSE(back->IsLooping());
}

TEST(AnimationClipMuscleTest, NeverLoadedClipAnswersNothing)
{
    ClipHolder clip;
    EXPECT_EQ(clip->GetDuration(), 0.0f);
    EXPECT_FALSE(clip->IsLooping());
}

TEST(AnimationClipMuscleTest, HugeStoredSizeIsRefused)
{
    ClipHolder clip;
    FillSample(*clip);
    // This is 2147483648, one more than a signed 32-bit integer can hold. Refusing it must not end
    // the load: the whole stream is still consumed and the default record takes the place of the
    // stored one.
    clip->m_MuscleClipSize = 0x80000000u;
    const std::vector<uint8_t> bytes = ClipTest::WriteClip(*clip);
    ClipHolder back;
    LoggedMessages log;
    EXPECT_EQ(ClipTest::ReadClip(*back, bytes), bytes.size());
    EXPECT_EQ(log.CountContaining("muscle clip"), 1u);
    EXPECT_EQ(back->GetMuscleClip(), nullptr);
    EXPECT_EQ(back->GetDuration(), 1.0f); // the default record
    ASSERT_EQ(back->m_Events.size(), 1u);  // the fields after the blob are read right
    EXPECT_EQ(back->m_Events[0].data, "Spin half");
}

TEST(AnimationClipRangeTest, RangeOfCurvesAndEvents)
{
    ClipHolder clip;
    clip->AfterLoad(0);
    // Without curves the range falls back to 0 to 1.
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 1.0f));

    struct RateCase
    {
        float rate;
        float stop;
    };
    // The object of the last key is held for one more sample: at rate 30 the end is 1 + 1/30,
    // about 1.033. Rate 0 has no sample length, so the end stays on the last key at 1.
    for (RateCase c : {RateCase{30.0f, 1.0f + 1.0f / 30.0f}, RateCase{0.0f, 1.0f}})
    {
        ClipHolder objects;
        PPtrCurve curve;
        curve.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
        curve.curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>()});
        objects->m_PPtrCurves.push_back(curve);
        objects->m_SampleRate = c.rate;
        objects->AfterLoad(0);
        const std::pair<float, float> range = objects->GetRange();
        EXPECT_EQ(range.first, 0.0f);
        EXPECT_FLOAT_EQ(range.second, c.stop) << c.rate;
        // Cached until the next AfterLoad.
        objects->m_PPtrCurves.clear();
        EXPECT_EQ(objects->GetRange(), range);
        objects->AfterLoad(0);
        EXPECT_EQ(objects->GetRange(), std::make_pair(0.0f, 1.0f));
    }
}

TEST(AnimationClipUpgradeTest, VersionFourRenamesMotionCurvesUnlessHuman)
{
    for (bool human : {false, true})
    {
        ClipHolder clip;
        FloatCurve motion;
        motion.classID = 95;
        motion.attribute = "MotionT.y";
        clip->m_FloatCurves.push_back(motion);
        // One foot curve beside the motion curve is enough to make the clip a human motion, and
        // then the name "MotionT.y" is kept. Without it the same curve is renamed to "RootT.y".
        if (human)
        {
            FloatCurve foot = motion;
            foot.attribute = "LeftFootT.x";
            clip->m_FloatCurves.push_back(foot);
        }
        TypeTree tree;
        ClipTest::ClipTypeTree(*clip, tree);
        // Only the version in the root node is lowered; the bytes keep the layout that the tree
        // describes. Any difference after loading therefore comes from the steps that depend on
        // the version.
        tree.NodeAt(0).m_Version = 4;
        const std::vector<uint8_t> bytes = ClipTest::WriteClip(*clip);
        ClipHolder back;
        ClipTest::SafeReadClip(*back, tree, bytes);
        ASSERT_GE(back->m_FloatCurves.size(), 1u);
        EXPECT_EQ(back->m_FloatCurves[0].attribute, human ? "MotionT.y" : "RootT.y");
        EXPECT_TRUE(back->m_Legacy); // version 5 or older without "m_AnimationType"
        EXPECT_EQ(back->IsHumanMotion(), human);
    }
}

// Counterpart of the version four case: the tree's version is left alone, so the stored false is
// kept, where the lower version turned the flag on.
TEST(AnimationClipUpgradeTest, VersionSixKeepsTheStoredLegacyFlag)
{
    ClipHolder clip;
    TypeTree tree;
    ClipTest::ClipTypeTree(*clip, tree);
    const std::vector<uint8_t> bytes = ClipTest::WriteClip(*clip);
    ClipHolder back;
    ClipTest::SafeReadClip(*back, tree, bytes);
    EXPECT_FALSE(back->m_Legacy);
}

// A value type and the binding expected from it. An attribute of 0 means that the value's ID is
// expected in the binding's attribute instead of its path, and consumed is how many entries of the
// value array the binding uses up.
struct DerivedCase
{
    const char* typeName; // null: an ID of no transform channel
    uint32_t attribute;
    uint16_t classID;
    uint32_t consumed;
};

class DerivedBindingTest : public ::testing::TestWithParam<DerivedCase>
{
};

TEST_P(DerivedBindingTest, ValueTypeGivesBindingAndStep)
{
    const DerivedCase c = GetParam();
    const uint32_t typeID = c.typeName ? mecanim::CRCKey(c.typeName) : 12345u;
    ClipHolder clip;
    mecanim::ClipMuscleConstant& muscle = clip->NewMuscleClip();
    mecanim::memory::ChainedAllocator& allocator = clip->GetClipAllocator();
    // The data is linked by hand: the muscle constant points to the Clip and the Clip to its value
    // array. Each part comes from the clip's own allocator, so the test frees none of them itself.
    mecanim::Clip* data = allocator.Construct<mecanim::Clip>();
    muscle.m_Clip.Set(data);
    mecanim::ValueArrayConstant* values = allocator.Construct<mecanim::ValueArrayConstant>();
    data->m_Binding.Set(values);
    // The case's value, its follow-up values, then one value of no channel.
    values->m_ValueArray.Resize(c.consumed + 1, &allocator);
    values->m_ValueArray[0].m_ID = 77;
    values->m_ValueArray[0].m_TypeID = typeID;
    values->m_ValueArray[c.consumed].m_ID = 99;
    clip->m_MuscleClipSize = 1;

    TypeTree tree;
    ClipTest::ClipTypeTree(*clip, tree);
    const std::vector<uint8_t> bytes = ClipTest::WriteClip(*clip);
    ClipHolder back;
    ClipTest::SafeReadClip(*back, tree, bytes);
    const dynamic_array<GenericBinding>& bindings = back->m_ClipBindingConstant.genericBindings;
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0].path, c.classID == 4 ? 77u : 0u);
    // PositionX gives path 77, attribute 1 and class 4, while the unnamed type gives path 0,
    // attribute 77 and class 95.
    EXPECT_EQ(bindings[0].attribute, c.attribute == 0 ? 77u : c.attribute);
    EXPECT_EQ(bindings[0].classID, c.classID);
    // Shows that the follow-up values were skipped. PositionX has 3 + 1 values, so a step of one
    // would give four bindings and the second would not carry ID 99.
    EXPECT_EQ(bindings[1].attribute, 99u);
    EXPECT_EQ(bindings[1].classID, 95);

    // Read again with the derived bindings stored: nothing is appended to them.
    AnimationClip& stored = *back;
    TypeTree storedTree;
    ClipTest::ClipTypeTree(stored, storedTree);
    const std::vector<uint8_t> again = ClipTest::WriteClip(stored);
    ClipHolder third;
    ClipTest::SafeReadClip(*third, storedTree, again);
    EXPECT_EQ(third->m_ClipBindingConstant.genericBindings.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Channels, DerivedBindingTest,
                         ::testing::Values(DerivedCase{"PositionX", 1, 4, 3}, DerivedCase{"QuaternionX", 2, 4, 4},
                                           DerivedCase{"ScaleX", 3, 4, 3}, DerivedCase{nullptr, 0, 95, 1}));

TEST(MotionQueryTest, EffectiveSpeedAndHumanCurves)
{
    ClipHolder clip;
    mecanim::ClipMuscleConstant& muscle = clip->NewMuscleClip();
    muscle.m_AverageSpeed = {3, 4, 0, 0};
    muscle.m_AverageAngularSpeed = 2;
    // The vector (3, 4, 0) has length 5 and the angular speed is 2; the expected 10 is their
    // product.
    EXPECT_FLOAT_EQ(clip->GetEffectiveSpeed(), 10.0f);

    FloatCurve curve;
    curve.classID = 95;
    // Indices 13 and 14 sit on either side of a boundary: a curve with the first name does not
    // make the motion human, one with the second does, provided that it has class 95.
    curve.attribute = mecanim::GetMuscleCurveName(13);
    clip->m_FloatCurves.push_back(curve);
    EXPECT_FALSE(clip->IsHumanMotion());
    clip->m_FloatCurves[0].classID = 23;
    clip->m_FloatCurves[0].attribute = mecanim::GetMuscleCurveName(14);
    EXPECT_FALSE(clip->IsHumanMotion()); // not on the Animator
    clip->m_FloatCurves[0].classID = 95;
    EXPECT_TRUE(clip->IsHumanMotion());
    const dynamic_array<PPtr<Object>> clips = clip->CollectClips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].GetInstanceID(), clip->GetInstanceID());
}
} // namespace

namespace
{
// Bindings stored in a resource image: count and offset in the stream, the records in the image.
class ClipResourceImageTest : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(ClipResourceImageTest, BindingsComeFromTheImageWhenTheyFit)
{
    const int32_t count = GetParam();
    GenericBinding records[2];
    records[0].path = 11;
    records[1].path = 22;
    records[1].classID = 4;
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_clip_bindings_image.resS";
    CreateFileSystemRegistry();
    ASSERT_TRUE(WriteBytesToFile(records, sizeof records, path));
    ResourceImage image(path, false);
    // The registry is needed just while the file is written and the image opened; the image is
    // used after it has been destroyed.
    DestroyFileSystemRegistry();
    ASSERT_NE(image.GetData(), nullptr);

    std::vector<uint8_t> bytes;
    // Four words are written and the resize below cuts them to 12 bytes: the count, the offset and
    // a zero count for the mapping, which follows the bindings in the stream.
    for (int32_t word : {count, 0, 0, 0}) // bindings: count, offset; the mapping is read normally
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
        bytes.insert(bytes.end(), p, p + 4);
    }
    bytes.resize(12);
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    transfer.GetCachedReader().SetActiveResourceImage(&image);
    AnimationClipBindingConstant bindings;
    LoggedMessages log;
    transfer.Transfer(bindings, "m_ClipBindingConstant");
    EXPECT_EQ(transfer.GetCachedReader().GetActiveResourceImage(), nullptr); // one array only
    transfer.EndRead();
    if (count <= 2)
    {
        ASSERT_EQ(bindings.genericBindings.size(), size_t(count));
        if (count == 2)
        {
            EXPECT_EQ(bindings.genericBindings[1].path, 22u);
            EXPECT_EQ(bindings.genericBindings[1].classID, 4);
        }
    }
    else
    {
        EXPECT_TRUE(bindings.genericBindings.empty()); // past the image: reported, nothing read
        EXPECT_EQ(log.CountContaining("corrupted"), 1u);
    }
    EXPECT_TRUE(bindings.pptrCurveMapping.empty());
    std::remove(path.c_str());
}

// Count 0 takes nothing, 2 uses both records, 3 asks for one too many, and 0x10000000 asks for
// 268435456, far beyond the file.
INSTANTIATE_TEST_SUITE_P(Counts, ClipResourceImageTest, ::testing::Values(0, 2, 3, 0x10000000));
} // namespace
