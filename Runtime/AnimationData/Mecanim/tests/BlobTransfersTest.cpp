/*
 * Checks the bytes BlobWriter produces for a transform and for an array of unsigned integers. Each
 * test pushes a record, transfers values into it, pops it and then reads the output buffer at
 * computed offsets. The transform test runs in both byte orders, the array test only unswapped.
 */
#include "Runtime/AnimationData/Mecanim/BlobTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/BlobWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Undoes the swap by reversing the four bytes, so the expected values can be written once for both
// byte orders.
float FloatAt(const dynamic_array<uint8_t, 16>& output, size_t position, bool swapped)
{
    uint8_t bytes[4];
    std::memcpy(bytes, output.data() + position, 4);
    if (swapped)
    {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
    }
    float value;
    std::memcpy(&value, bytes, 4);
    return value;
}

class XFormBlobTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(XFormBlobTest, WritesTranslationRotationScaleAt16ByteSteps)
{
    const bool swapped = GetParam();
    dynamic_array<uint8_t, 16> output(kMemTempAlloc);
    BlobWriter writer(output, swapped ? int32_t(BlobWriter::kSwapEndianess) : 0, 9);
    mecanim::xform x;
    x.t = {1, 2, 3, 0};
    x.q = {0, 0.5f, 0, 0.75f};
    x.s = {2, 2, 2, 1};
    // A record holding one int then the xform: the xform starts at 16.
    writer.Push(64, &x, 16);
    const int32_t lead = 7;
    writer.TransferBasicData(lead);
    mecanim::XFormTransfer(x, writer);
    writer.Pop();
    ASSERT_GE(output.size(), 64u);
    // The three four-float fields start at 16, 32 and 48, so 36 is the second float of x.q and 60
    // the fourth of x.s.
    EXPECT_EQ(FloatAt(output, 16, swapped), 1.0f);
    EXPECT_EQ(FloatAt(output, 24, swapped), 3.0f);
    EXPECT_EQ(FloatAt(output, 36, swapped), 0.5f);
    EXPECT_EQ(FloatAt(output, 44, swapped), 0.75f);
    EXPECT_EQ(FloatAt(output, 48, swapped), 2.0f);
    EXPECT_EQ(FloatAt(output, 60, swapped), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, XFormBlobTest, ::testing::Values(false, true));

TEST(UInt32ArrayBlobTest, EmptyWritesNothingElseOneBlock)
{
    dynamic_array<uint8_t, 16> output(kMemTempAlloc);
    BlobWriter writer(output, 0, 9);
    mecanim::BlobArray<uint32_t> values;
    writer.Push(4, nullptr, 4);
    const size_t before = output.size();
    mecanim::UInt32ArrayTransfer(values, writer);
    EXPECT_EQ(output.size(), before);

    mecanim::memory::ChainedAllocator allocator(4096);
    ASSERT_TRUE(values.Resize(3, &allocator));
    values[0] = 10;
    values[2] = 30;
    mecanim::UInt32ArrayTransfer(values, writer);
    writer.Pop();
    // Three 4-byte elements add exactly 12 bytes, with the last at before + 8, so no count is
    // stored among them.
    ASSERT_EQ(output.size(), before + 12);
    uint32_t last;
    std::memcpy(&last, output.data() + before + 8, 4);
    EXPECT_EQ(last, 30u);
}
} // namespace
