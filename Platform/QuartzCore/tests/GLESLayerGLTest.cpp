// The OpenGL ES layer on the real driver: storage of the layer's pixel size, present and the
// read-back on request.

#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/QuartzCore/GLESLayer.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Gives each test a current API 3 context with a renderbuffer bound, which the storage and present
// calls work on. A machine without a context skips the tests instead of failing them.
class GLESLayerGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
        m_Context = QuartzCore::GLESContext::Create(3);
        // The skip leaves SetUp at once, so the renderbuffer stays 0. TearDown still runs, which
        // is why it checks both members before it frees them.
        if (!m_Context || !QuartzCore::GLESContext::SetCurrent(m_Context))
            GTEST_SKIP() << "no OpenGL ES context";
        glGenRenderbuffers(1, &m_Renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    }
    void TearDown() override
    {
        // Deleting a GL object needs its context current, so this comes before the context is
        // cleared.
        if (m_Renderbuffer)
            glDeleteRenderbuffers(1, &m_Renderbuffer);
        QuartzCore::GLESContext::SetCurrent(nullptr);
        if (m_Context)
            m_Context->Release();
    }

    QuartzCore::GLESContext* m_Context = nullptr;
    GLuint m_Renderbuffer = 0;
};

TEST_F(GLESLayerGLTest, StorageHasThePixelSizeAndAPresentReadsBackOnlyWhenAsked)
{
    QuartzCore::GLESLayer layer;
    layer.SetBounds(QuartzCore::LayerRect{0, 0, 16.5f, 8.0f});
    layer.SetContentsScale(2.0f);
    // The layer is not told which renderbuffer to use: it takes the one bound to the target. Its
    // pixel size is the bounds times the scale: 16.5 by 8 at scale 2 gives 33 by 16.
    ASSERT_TRUE(QuartzCore::RenderbufferStorageFromDrawable(m_Context, GL_RENDERBUFFER, &layer));
    EXPECT_EQ(layer.Renderbuffer(), m_Renderbuffer);
    EXPECT_EQ(layer.StorageWidth(), 33);
    EXPECT_EQ(layer.StorageHeight(), 16);
    GLint width = 0;
    // Asks the driver itself, so that the layer's own record of the size is not the only proof.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    EXPECT_EQ(width, 33);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    ASSERT_TRUE(QuartzCore::PresentRenderbuffer(m_Context, GL_RENDERBUFFER));
    EXPECT_EQ(layer.PresentedFrameCount(), 1);
    // A present without the request counts the frame but copies no pixels.
    EXPECT_TRUE(layer.LastReadBack().empty());
    layer.SetReadBackOnPresent(true);
    ASSERT_TRUE(QuartzCore::PresentRenderbuffer(m_Context, GL_RENDERBUFFER));
    // Four bytes per pixel, 33 * 16 * 4 = 2112 in all. In the first pixel, byte 2 is blue and byte
    // 0 is red, so the blue clear gives 255 and 0.
    ASSERT_EQ(layer.LastReadBack().size(), 33u * 16u * 4u);
    EXPECT_EQ(layer.LastReadBack()[2], 255);
    EXPECT_EQ(layer.LastReadBack()[0], 0);
    // The caller's framebuffer binding is left alone.
    GLint bound = 0;
    // Binding GL_FRAMEBUFFER set the read binding as well, so a read-back that left its own
    // framebuffer bound would show up here.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), framebuffer);
    glDeleteFramebuffers(1, &framebuffer);

    // Taking the storage back: nothing is presented any more.
    ASSERT_TRUE(QuartzCore::RenderbufferStorageFromDrawable(m_Context, GL_RENDERBUFFER, nullptr));
    EXPECT_FALSE(layer.HasStorage());
    EXPECT_FALSE(QuartzCore::PresentRenderbuffer(m_Context, GL_RENDERBUFFER));
}

TEST_F(GLESLayerGLTest, RequestsWithoutTheContextCurrentOrABoundRenderbufferAreRefused)
{
    QuartzCore::GLESLayer layer;
    layer.SetBounds(QuartzCore::LayerRect{0, 0, 4, 4});
    // Each request breaks one condition: no context, a target that is not a renderbuffer, and then
    // nothing bound. None of them may leave storage on the layer.
    EXPECT_FALSE(QuartzCore::RenderbufferStorageFromDrawable(nullptr, GL_RENDERBUFFER, &layer));
    EXPECT_FALSE(QuartzCore::RenderbufferStorageFromDrawable(m_Context, GL_TEXTURE_2D, &layer));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_FALSE(QuartzCore::RenderbufferStorageFromDrawable(m_Context, GL_RENDERBUFFER, &layer));
    EXPECT_FALSE(layer.HasStorage());
    QuartzCore::GLESContext* other = QuartzCore::GLESContext::Create(3);
    ASSERT_NE(other, nullptr);
    // This context exists but is not the current one, and that alone is enough for a refusal.
    EXPECT_FALSE(QuartzCore::PresentRenderbuffer(other, GL_RENDERBUFFER));
    other->Release();
    // The class registers itself by name on first use.
    const QuartzCore::LayerClass* layerClass = &QuartzCore::GLESLayer::StaticClass();
    EXPECT_EQ(QuartzCore::FindLayerClass("GLESLayer"), layerClass);
    EXPECT_EQ(layer.GetClass().m_Name, std::string("GLESLayer"));
}
} // namespace
