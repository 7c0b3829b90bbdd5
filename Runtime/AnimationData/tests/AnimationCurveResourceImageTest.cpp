/*
 * Reads animation curves whose keys lie in a separate image file while the stream holds just a
 * count, an offset and the two infinity values. Each test writes real key records to a temporary
 * file, opens it as an image, builds the short stream by hand and sets the image active before the
 * transfer. The curve is then compared with the records, and the stream position shows that the
 * fields after the list were still found.
 */
#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace
{
// A curve's key list stored in a resource image: the stream holds the count and a byte offset, the
// keys lie in the image as in memory (16-byte float keys here), then pre- and post-infinity.
struct CurveImageCase
{
    int32_t count;
    int32_t offset;
    size_t expectedKeys; // 0 with a corruption report when the range leaves the image
    bool reported;
};

class CurveResourceImageTest : public ::testing::TestWithParam<CurveImageCase>
{
};

TEST_P(CurveResourceImageTest, KeysComeFromTheImageWhenTheyFit)
{
    const CurveImageCase c = GetParam();
    // Times 0, 1, 2 and values 10, 11, 12 identify each record, so a list that starts at the wrong
    // offset can be told from the right one.
    AnimationCurve::Keyframe keys[3];
    for (int i = 0; i < 3; ++i)
    {
        keys[i].time = float(i);
        keys[i].value = 10.0f + float(i);
        keys[i].inSlope = keys[i].outSlope = 0.5f;
    }
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_curve_keys_image.resS";
    CreateFileSystemRegistry();
    ASSERT_TRUE(WriteBytesToFile(keys, sizeof keys, path));
    ResourceImage image(path, false);
    DestroyFileSystemRegistry();
    ASSERT_NE(image.GetData(), nullptr);

    std::vector<uint8_t> bytes;
    for (int32_t word : {c.count, c.offset, 1, 0}) // keys: count, offset; then the two infinities
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
        bytes.insert(bytes.end(), p, p + 4);
    }
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    transfer.GetCachedReader().SetActiveResourceImage(&image);
    AnimationCurve curve;
    // Has to exist before the transfer, which is where a range outside the image is reported.
    ClipTest::LoggedMessages log;
    transfer.Transfer(curve, "curve");
    EXPECT_EQ(transfer.GetCachedReader().GetActiveResourceImage(), nullptr); // one list only
    // The stream is 16 bytes: count, offset and two infinities. The keys are not part of it, so
    // the whole length is consumed even when the range is refused.
    EXPECT_EQ(transfer.EndRead(), bytes.size());
    ASSERT_EQ(size_t(curve.GetKeyCount()), c.expectedKeys);
    if (c.expectedKeys > 0)
    {
        // The offset is in bytes. For count 2 at offset 16 the first key is record 16 / 16 = 1, so
        // the first value is 11 and the last time is 1 + 2 - 1 = 2.
        const int first = c.offset / int32_t(sizeof(AnimationCurve::Keyframe));
        EXPECT_FLOAT_EQ(curve.GetKey(0).value, 10.0f + float(first));
        EXPECT_FLOAT_EQ(curve.GetKey(int(c.expectedKeys) - 1).time, float(first + int(c.expectedKeys) - 1));
    }
    EXPECT_EQ(curve.GetPreInfinity(), 1); // the fields after the list read right
    EXPECT_EQ(curve.GetPostInfinity(), 0);
    EXPECT_EQ(log.CountContaining("corrupted"), c.reported ? 1u : 0u);
    std::remove(path.c_str());
}

// The image has 3 * 16 = 48 bytes. Three keys from offset 0 fill it exactly; from offset 16 they
// would end at 64 and are refused. 0x10000000 keys take 2^32 bytes, which wraps to 0 in 32 bits,
// so the size has to be checked in a wider type or by division. Offset -16 lies before the start.
INSTANTIATE_TEST_SUITE_P(Ranges, CurveResourceImageTest,
                         ::testing::Values(CurveImageCase{0, 0, 0, false}, CurveImageCase{3, 0, 3, false},
                                           CurveImageCase{2, 16, 2, false}, CurveImageCase{3, 16, 0, true},
                                           CurveImageCase{0x10000000, 0, 0, true},
                                           CurveImageCase{1, -16, 0, true}));

// Rotation keys lie as 52-byte records.
TEST(CurveResourceImageTest, RotationKeysAreCopiedWhole)
{
    AnimationCurveQuat::Keyframe key;
    key.time = 0.25f;
    key.value = Quaternionf(0.0f, 0.6f, 0.0f, 0.8f);
    key.inSlope = key.outSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    // One float for the time and three quaternions of four floats make 13 * 4 = 52 bytes. The
    // record is written to the file as it lies in memory, so padding or a further member would
    // change the stored form.
    static_assert(sizeof key == 52);
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_curve_quat_keys_image.resS";
    CreateFileSystemRegistry();
    ASSERT_TRUE(WriteBytesToFile(&key, sizeof key, path));
    ResourceImage image(path, false);
    DestroyFileSystemRegistry();

    std::vector<uint8_t> bytes;
    // One key at offset 0, then 2 for both infinities, a value that differs from the count and the
    // offset.
    for (int32_t word : {1, 0, 2, 2})
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
        bytes.insert(bytes.end(), p, p + 4);
    }
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    AnimationCurveQuat curve;
    StreamReadTransfer native(0);
    native.SetupRead(cacher, 0, bytes.size());
    native.GetCachedReader().SetActiveResourceImage(&image);
    native.Transfer(curve, "curve");
    EXPECT_EQ(native.EndRead(), bytes.size());
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(curve.GetKey(0).time, 0.25f);
    EXPECT_FLOAT_EQ(curve.GetKey(0).value.y, 0.6f);
    EXPECT_FLOAT_EQ(curve.GetKey(0).value.w, 0.8f);
    EXPECT_EQ(curve.GetPreInfinity(), 2);
    std::remove(path.c_str());
}
} // namespace
