/*
 * Holds the vector matrix kernels to plain reference versions, bit for bit, on random matrices.
 * The fixture supplies the inputs and a bitwise comparison; tests then run a kernel and its
 * reference on the same data, or check an identity that must hold exactly. Writing the result over
 * an input is tested as well, since callers may do so.
 */
#include "Runtime/PlatformServices/Math/MatrixKernels.h"

#include "Runtime/PlatformServices/Math/Internal/KernelReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace
{
// GoogleTest builds a new fixture for each test, so the generator restarts from its seed and a
// test's data does not depend on which tests ran before.
class MatrixKernelsTest : public ::testing::Test
{
protected:
    // Random matrices in exact-size heap blocks, so any read past 64 bytes per matrix trips ASan.
    std::unique_ptr<float[]> Matrices(int count)
    {
        std::unique_ptr<float[]> m(new float[size_t(16 * count)]);
        std::uniform_real_distribution<float> value(-4.0f, 4.0f);
        for (int i = 0; i < 16 * count; ++i)
            m[size_t(i)] = value(m_Rng);
        return m;
    }

    static bool SameBits(const float* a, const float* b, int count = 16)
    {
        return std::memcmp(a, b, sizeof(float) * size_t(count)) == 0;
    }

    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::mt19937 m_Rng{77};
};
} // namespace

TEST_F(MatrixKernelsTest, ProductEqualsTheReferenceBitForBit)
{
    for (int trial = 0; trial < 200; ++trial)
    {
        // The outputs start with different random values, so an element that a kernel fails to
        // write shows up as a mismatch.
        auto a = Matrices(1), b = Matrices(1), out = Matrices(1), ref = Matrices(1);
        MultiplyMatrix4x4Neon(a.get(), b.get(), out.get());
        MultiplyMatrix4x4Reference(a.get(), b.get(), ref.get());
        ASSERT_TRUE(SameBits(ref.get(), out.get())) << "trial " << trial;
    }
}

TEST_F(MatrixKernelsTest, IdentityFactorsReturnTheOtherExactly)
{
    auto m = Matrices(1), out = Matrices(1);
    // Exact because the inputs are finite and the other terms are zeros; with an infinity, 0 *
    // infinity would give NaN.
    MultiplyMatrix4x4Neon(kIdentity, m.get(), out.get());
    EXPECT_TRUE(SameBits(m.get(), out.get()));
    MultiplyMatrix4x4Neon(m.get(), kIdentity, out.get());
    EXPECT_TRUE(SameBits(m.get(), out.get()));
}

TEST_F(MatrixKernelsTest, ProductMayWriteOverEitherInput)
{
    auto a = Matrices(1), b = Matrices(1), expected = Matrices(1);
    MultiplyMatrix4x4Reference(a.get(), b.get(), expected.get());
    float left[16], right[16];
    std::memcpy(left, a.get(), sizeof(left));
    std::memcpy(right, b.get(), sizeof(right));
    // Each call overwrites one of its own inputs, so the kernel must load what it needs before
    // storing.
    MultiplyMatrix4x4Neon(left, b.get(), left);
    MultiplyMatrix4x4Neon(a.get(), right, right);
    EXPECT_TRUE(SameBits(expected.get(), left));
    EXPECT_TRUE(SameBits(expected.get(), right));
}

TEST_F(MatrixKernelsTest, CopyAndTranspose)
{
    auto m = Matrices(1), out = Matrices(1), twice = Matrices(1), ref = Matrices(1);
    CopyMatrix4x4Neon(m.get(), out.get());
    EXPECT_TRUE(SameBits(m.get(), out.get()));
    TransposeMatrix4x4Neon(m.get(), out.get());
    TransposeMatrix4x4Reference(m.get(), ref.get());
    EXPECT_TRUE(SameBits(ref.get(), out.get()));
    // Element 4 * i + j moves to 4 * j + i: 1 goes to 4, and 14 = 4 * 3 + 2 goes to 4 * 2 + 3 =
    // 11.
    EXPECT_EQ(m[1], out[4]);
    EXPECT_EQ(m[14], out[11]);
    TransposeMatrix4x4Neon(out.get(), twice.get());
    EXPECT_TRUE(SameBits(m.get(), twice.get()));
}

TEST_F(MatrixKernelsTest, ArrayProductIsATimesBTimesC)
{
    for (int count : {1, 2, 7})
    {
        SCOPED_TRACE(count);
        auto a = Matrices(1), b = Matrices(count), c = Matrices(count), out = Matrices(count), ref = Matrices(count);
        MultiplyMatrixArrayNeon(a.get(), b.get(), c.get(), out.get(), count);
        MultiplyMatrixArrayReference(a.get(), b.get(), c.get(), ref.get(), count);
        EXPECT_TRUE(SameBits(ref.get(), out.get(), 16 * count));
        if (count == 1)
        {
            float bc[16], abc[16];
            // The order of the two products matters: b * c comes first, since (a * b) * c can
            // round to different bits.
            MultiplyMatrix4x4Neon(b.get(), c.get(), bc);
            MultiplyMatrix4x4Neon(a.get(), bc, abc);
            EXPECT_TRUE(SameBits(abc, out.get()));
        }
        // Writing the result over b, as the skinning set-up does.
        MultiplyMatrixArrayNeon(a.get(), b.get(), c.get(), b.get(), count);
        EXPECT_TRUE(SameBits(ref.get(), b.get(), 16 * count));
    }
}
