// Camera frames on the real driver (Mesa, surfaceless EGL): a back camera from the capture
// settings, frames delivered on the main queue, each uploaded through the video texture cache into
// a GL texture whose pixels a probe reads back.

#include "Classes/Orvex/CMVideoSampling.h"
#include "Classes/Orvex/CameraCapture.h"
#include "Classes/OrvexShellState.h"
#include "Platform/AVFoundation/Capture.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Runs one capture end to end against a real OpenGL ES 2 context: SetUp selects the EGL backend
// and registers a single 352x288 back camera, NextFrame drives the frames, and Probe reads the
// resulting texels. The shell state, run loop, media clock and capture settings are process-wide,
// so SetUp and TearDown reset them around the test.
class CameraCaptureGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetShellStateForTesting();
        SetSelectedRenderingAPIForTesting(apiOpenGLES2);
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
        m_Context = QuartzCore::GLESContext::Create(2);
        // A skip here ends SetUp and the test body never runs, but gtest still calls TearDown,
        // which is why TearDown checks m_Context for null.
        if (!m_Context)
            GTEST_SKIP() << "no OpenGL ES 2 context on this machine";
        QuartzCore::GLESContext::SetCurrent(m_Context);
        Foundation::RunLoop::Main().Reset();
        AVFoundation::ResetMediaClock();
        Foundation::SettingsFile file;
        ASSERT_TRUE(file.Parse("cameras = Back:0\ncapturePresets = 352x288\n"));
        ASSERT_TRUE(AVFoundation::ApplyCaptureSettings(file));
    }
    void TearDown() override
    {
        Foundation::RunLoop::Main().Reset();
        AVFoundation::ResetCaptureSettings();
        if (m_Context)
        {
            QuartzCore::GLESContext::SetCurrent(nullptr);
            m_Context->Release();
        }
        // The other camera tests rely on the recording backend, so the EGL choice must not outlive
        // this fixture.
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        ResetShellStateForTesting();
    }
    static void NextFrame()
    {
        // One step equals one frame interval at the 30 fps requested below. Advancing the clock
        // only queues the delivery; draining the main run loop is what performs it.
        AVFoundation::AdvanceMediaClock(1.0 / 30.0);
        while (Foundation::RunLoop::Main().PendingCount() > 0)
            Foundation::RunLoop::Main().RunOnce();
    }
    // The RGBA pixel (x, y) of the texture, read through a framebuffer.
    static void Probe(GLuint texture, int x, int y, uint8_t rgba[4])
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // OpenGL ES 2 has no call that reads a texture directly, so the texture becomes a colour
        // attachment and glReadPixels reads from that.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    QuartzCore::GLESContext* m_Context = nullptr;
};

TEST_F(CameraCaptureGLTest, FrameThreeReachesTheTextureWithItsColours)
{
    void* controller = OrvexInitCameraCapture(0, 352, 288, 30, nullptr);
    ASSERT_NE(controller, nullptr);
    auto* capture = static_cast<CameraCaptureController*>(controller);
    OrvexStartCameraCapture(controller);
    // Frame indices start at 0, so four steps leave frame 3 as the last one sampled, hence the
    // blue value of 3 expected below.
    for (int frame = 0; frame < 4; ++frame)
        NextFrame();
    int w = 0, h = 0;
    WebCamTextureGetSize(controller, &w, &h);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 288);
    const auto texture = static_cast<GLuint>(CMVideoSampling_LastSampledTexture(&capture->_cmVideoSampling));
    ASSERT_NE(texture, 0u);
    uint8_t rgba[4] = {};
    Probe(texture, 5, 7, rgba);
    // Frame 3's pixel (x, y): red x, green y, blue the frame index.
    EXPECT_EQ(rgba[0], 5);
    EXPECT_EQ(rgba[1], 7);
    EXPECT_EQ(rgba[2], 3);
    EXPECT_EQ(rgba[3], 255);
    Probe(texture, 300, 200, rgba);
    // A channel holds one byte, so x = 300 wraps to 300 - 256 = 44, while y = 200 still fits.
    EXPECT_EQ(rgba[0], static_cast<uint8_t>(300));
    EXPECT_EQ(rgba[1], 200);
    EXPECT_FALSE(OrvexCameraCaptureVerticallyMirrored(controller));
    OrvexStopCameraCapture(controller);
}
} // namespace
