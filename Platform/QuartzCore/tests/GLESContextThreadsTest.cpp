#include "Platform/QuartzCore/GLESContext.h"

#include <gtest/gtest.h>

#include <thread>

using QuartzCore::GLESBackend;
using QuartzCore::GLESContext;

namespace
{
// The recording backend keeps the driver's threading rules: one thread at a time per context,
// and a thread that ends gives back the context it had current.
TEST(GLESContextThreadsTest, RecordingContextIsCurrentOnOneThreadAtATime)
{
    QuartzCore::SetGLESBackend(GLESBackend::kRecording);
    GLESContext* context = GLESContext::Create(3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(GLESContext::SetCurrent(context));

    bool refused = false;
    std::thread other([&]() {
        refused = !GLESContext::SetCurrent(context);
        EXPECT_EQ(GLESContext::GetCurrent(), nullptr);
    });
    other.join();
    EXPECT_TRUE(refused);

    ASSERT_TRUE(GLESContext::SetCurrent(nullptr));
    context->Release(); // only the other thread will hold it now
    GLESContext* seen = nullptr;
    std::thread taker([&]() {
        // Made current there and never cleared: the thread's end releases it.
        GLESContext* fresh = GLESContext::Create(2);
        ASSERT_NE(fresh, nullptr);
        ASSERT_TRUE(GLESContext::SetCurrent(fresh));
        fresh->Release();
        seen = GLESContext::GetCurrent();
    });
    taker.join();
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), 0);
    QuartzCore::SetGLESBackend(GLESBackend::kEGL);
}
} // namespace
