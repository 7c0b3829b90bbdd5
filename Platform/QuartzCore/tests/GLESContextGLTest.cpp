/*
 * Runs contexts on the real driver: rendering without a surface, sharing objects, moving between
 * threads and refusing APIs. A context is counted by references: its creator holds one, and a
 * thread holds another while the context is current there. Most tests therefore pair Create with
 * Release and watch the live count to see when a context really goes. The fixture clears the
 * current context before it checks that none is left.
 */
#include "Platform/QuartzCore/GLESContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using QuartzCore::GLESContext;

namespace
{
class GLESContextGLTest : public ::testing::Test
{
protected:
    // The current context is cleared first because the thread's reference would otherwise keep it
    // in the live count. The mask has one bit per API number, so both 2 and 3 are allowed again
    // for the next test.
    void TearDown() override
    {
        GLESContext::SetCurrent(nullptr);
        QuartzCore::SetSupportedGLESAPIs((1u << 2) | (1u << 3));
        EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), 0) << "a test leaked a context";
    }
};

class GLESContextAPITest : public GLESContextGLTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(GLESContextAPITest, ContextOfEachAPIRendersAndReportsTheAPIAskedFor)
{
    GLESContext* context = GLESContext::Create(GetParam());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetAPI(), GetParam()) << "whatever version the driver gives";
    EXPECT_NE(context->GetNativeHandle(), nullptr);
    ASSERT_TRUE(GLESContext::SetCurrent(context));
    EXPECT_EQ(GLESContext::GetCurrent(), context);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // The prefix is 10 characters long. The version number after it is not compared, because a
    // driver may give a newer version than the one asked for.
    EXPECT_EQ(std::strncmp(version, "OpenGL ES ", 10), 0) << version;

    // A real draw target works without a surface: clear a texture-backed framebuffer.
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A null pointer allocates the 4 by 4 storage without filling it, so the red read back below
    // can only come from the clear.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    // Errors stay recorded until they are asked for, so this one check covers the GL calls above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_TRUE(GLESContext::SetCurrent(nullptr));
    EXPECT_EQ(GLESContext::GetCurrent(), nullptr);
    context->Release();
}

INSTANTIATE_TEST_SUITE_P(APIs, GLESContextAPITest, ::testing::Values(2, 3));

TEST_F(GLESContextGLTest, ContextsOfOneShareGroupSeeEachOthersObjects)
{
    GLESContext* first = GLESContext::Create(3);
    ASSERT_NE(first, nullptr);
    // An API 2 context joins the group of an API 3 context: sharing does not need equal versions.
    GLESContext* sharing = GLESContext::Create(2, first->GetShareGroup());
    GLESContext* alone = GLESContext::Create(3);
    ASSERT_NE(sharing, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(sharing->GetShareGroup(), first->GetShareGroup());
    EXPECT_NE(alone->GetShareGroup(), first->GetShareGroup());
    EXPECT_EQ(first->GetShareGroup()->GetContextCount(), 2);

    ASSERT_TRUE(GLESContext::SetCurrent(first));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Generating only reserves a name. The texture exists once it is bound, and glIsTexture would
    // answer false before that.
    glBindTexture(GL_TEXTURE_2D, texture);
    // Completes the creation before another context looks for the texture.
    glFinish();

    ASSERT_TRUE(GLESContext::SetCurrent(alone));
    EXPECT_FALSE(glIsTexture(texture));

    // The group's objects outlive the context that made them.
    first->Release();
    ASSERT_TRUE(GLESContext::SetCurrent(sharing));
    EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), 2) << "the first is gone once it is no longer current";
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteTextures(1, &texture);

    GLESContext::SetCurrent(nullptr);
    sharing->Release();
    alone->Release();
}

TEST_F(GLESContextGLTest, CurrentContextIsPerThreadAndHeldWhileCurrent)
{
    GLESContext* context = GLESContext::Create(3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(GLESContext::SetCurrent(context));
    context->Release(); // the thread's reference keeps it alive
    EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), 1);

    bool otherSawNone = false, otherCouldTake = true;
    std::thread other([&]() {
        otherSawNone = GLESContext::GetCurrent() == nullptr;
        // Current on the main thread: the system refuses it here.
        otherCouldTake = GLESContext::SetCurrent(context);
    });
    other.join();
    EXPECT_TRUE(otherSawNone);
    EXPECT_FALSE(otherCouldTake);
    EXPECT_EQ(GLESContext::GetCurrent(), context) << "a refused switch keeps the previous context";

    // The creator's reference was given back above, so the thread holds the only one. Without this
    // Retain, clearing the current context would destroy it before the other thread takes it.
    context->Retain();
    ASSERT_TRUE(GLESContext::SetCurrent(nullptr));
    bool otherTook = false, otherRenders = false;
    std::thread taker([&]() {
        otherTook = GLESContext::SetCurrent(context);
        otherRenders = glGetString(GL_RENDERER) != nullptr;
        // The thread ends with the context current: its reference is given back then.
    });
    taker.join();
    EXPECT_TRUE(otherTook);
    EXPECT_TRUE(otherRenders);
    ASSERT_TRUE(GLESContext::SetCurrent(context)) << "free again once the other thread ended";
    GLESContext::SetCurrent(nullptr);
    context->Release();
}

TEST_F(GLESContextGLTest, ApisTheSystemCannotMakeGiveNoContext)
{
    // Only the bit of API 2 is set, so 3 is refused although the driver may support it.
    QuartzCore::SetSupportedGLESAPIs(1u << 2);
    EXPECT_EQ(GLESContext::Create(3), nullptr);
    GLESContext* fallback = GLESContext::Create(2);
    ASSERT_NE(fallback, nullptr);
    fallback->Release();
    // Numbers outside 2 and 3, zero and negative ones included, give null as well.
    for (int api : {0, 1, 4, -1})
        EXPECT_EQ(GLESContext::Create(api), nullptr) << api;
}
} // namespace
