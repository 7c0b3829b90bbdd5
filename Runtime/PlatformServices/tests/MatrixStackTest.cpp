/*
 * Drives a matrix stack to both ends of its depth, 1 and 16, and checks that a refused push or pop
 * logs an error and leaves the stack as it was. Filled matrices carry their number in each
 * element, so reading one element tells which matrix is on top.
 */
#include "Runtime/PlatformServices/MatrixStack.h"

#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

namespace
{
Matrix4x4f Filled(float value)
{
    Matrix4x4f m;
    for (float& element : m.m_Data)
        element = value;
    return m;
}

bool IsIdentity(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        if (m.m_Data[i] != ((i % 5 == 0) ? 1.0f : 0.0f))
            return false;
    return true;
}

TEST(MatrixStackTest, PopFindsWhatEachPushSavedInReverseOrder)
{
    MatrixStack stack;
    ASSERT_EQ(1, stack.GetDepth());
    ASSERT_TRUE(IsIdentity(stack.GetTop()));
    ThreadLogCapture log;
    for (int i = 1; i <= 15; ++i)
        stack.Push(Filled(float(i)));
    EXPECT_EQ(16, stack.GetDepth());
    EXPECT_TRUE(log.Taken().empty());
    for (int i = 15; i >= 1; --i)
    {
        stack.Pop();
        // A pushed matrix is what GetTop gives after the matching Pop. The first pop goes from
        // depth 16 to 15 and shows 15; the last shows 1, not the initial identity.
        EXPECT_EQ(float(i), stack.GetTop().m_Data[7]) << i;
    }
    EXPECT_EQ(1, stack.GetDepth());
    EXPECT_TRUE(log.Taken().empty());
}

TEST(MatrixStackTest, TheSixteenthPushReportsAndChangesNothing)
{
    MatrixStack stack;
    for (int i = 1; i <= 15; ++i)
        stack.Push(Filled(float(i)));
    ThreadLogCapture log;
    stack.Push(Filled(99.0f));
    EXPECT_TRUE(log.HasError("Matrix stack full depth reached"));
    EXPECT_EQ(1u, log.Taken().size());
    EXPECT_EQ(16, stack.GetDepth());
    // Had the refused push overwritten a slot, 99 would show here instead of 15.
    stack.Pop();
    EXPECT_EQ(15.0f, stack.GetTop().m_Data[0]);
}

TEST(MatrixStackTest, PopAtDepthOneReportsAndKeepsTheTop)
{
    MatrixStack stack;
    stack.Push(Filled(3.0f));
    stack.Pop();
    ThreadLogCapture log;
    stack.Pop();
    EXPECT_TRUE(log.HasError("Matrix stack empty"));
    EXPECT_EQ(1, stack.GetDepth());
    EXPECT_EQ(3.0f, stack.GetTop().m_Data[0]);

    stack.Reset();
    EXPECT_EQ(1, stack.GetDepth());
    EXPECT_TRUE(IsIdentity(stack.GetTop()));
}
} // namespace
