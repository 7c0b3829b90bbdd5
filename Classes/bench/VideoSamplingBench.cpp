// One 1280 x 720 video frame into a GL texture on the real driver (Mesa): through the video
// sampling (the texture cache's upload and the sampling's texture parameters), against a bare
// glTexSubImage2D of the same bytes into a texture made once. Each iteration ends with glFinish,
// so both include the upload's completion.

#include "Classes/Orvex/CMVideoSampling.h"
#include "Classes/OrvexShellState.h"
#include "Platform/AVFoundation/Capture.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
// The frame size is shared by both benchmarks and by the byte counts they report, so the two
// throughputs compare like with like.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Gives a benchmark a current OpenGL ES 2 context on the EGL backend and one generated frame, also
// wrapped as a sample buffer. It is declared first in each benchmark, so it is destroyed last and
// the GL clean-up before it still has a current context.
class DriverContext
{
public:
    DriverContext()
    {
        ResetShellStateForTesting();
        SetSelectedRenderingAPIForTesting(apiOpenGLES2);
        // The backend is chosen before Create, because the context is meant to be made on it.
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
        m_Context = QuartzCore::GLESContext::Create(2);
        if (m_Context)
            QuartzCore::GLESContext::SetCurrent(m_Context);
        // The frame and sample are made even when there is no context, which lets the destructor
        // release both without a check.
        m_Frame = AVFoundation::CreateGeneratedFrame(kWidth, kHeight, 7);
        m_Sample = CoreVideo::SampleBufferCreateForImageBuffer(m_Frame, CoreVideo::SampleTime{0, 600});
    }
    ~DriverContext()
    {
        // Release runs in reverse order of creation: the sample goes before the frame it was made
        // from.
        CoreVideo::SampleBufferRelease(m_Sample);
        CoreVideo::PixelBufferRelease(m_Frame);
        if (m_Context)
        {
            // The context stops being current before its reference is dropped, so the released
            // context is not left current.
            QuartzCore::GLESContext::SetCurrent(nullptr);
            m_Context->Release();
        }
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        ResetShellStateForTesting();
    }
    // Must be checked before the first GL call, since without a current context GL calls have no
    // defined effect.
    bool Valid() const { return m_Context != nullptr; }
    CoreVideo::SampleBuffer* Sample() const { return m_Sample; }
    CoreVideo::PixelBuffer* Frame() const { return m_Frame; }

private:
    QuartzCore::GLESContext* m_Context = nullptr;
    CoreVideo::PixelBuffer* m_Frame = nullptr;
    CoreVideo::SampleBuffer* m_Sample = nullptr;
};

void BM_VideoSamplingSampleBuffer(benchmark::State& state)
{
    DriverContext driver;
    if (!driver.Valid())
    {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    CMVideoSampling sampling;
    // Set up once outside the timed loop, so set-up cost is not measured and state kept in the
    // sampling carries over between iterations.
    CMVideoSampling_Initialize(&sampling);
    for (auto _ : state)
    {
        int w = 0, h = 0;
        benchmark::DoNotOptimize(CMVideoSampling_SampleBuffer(&sampling, driver.Sample(), &w, &h));
        glFinish();
    }
    CMVideoSampling_Uninitialize(&sampling);
    // One frame is 1280 * 720 * 4 = 3,686,400 bytes. The total passes the signed 32-bit range at
    // 583 iterations, hence the 64-bit product.
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_VideoSamplingSampleBuffer)->Unit(benchmark::kMicrosecond);

void BM_BareTexSubImage(benchmark::State& state)
{
    DriverContext driver;
    if (!driver.Valid())
    {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // BGRA uploads need the extension. The RGBA fallback also takes 4 bytes per pixel, so the
    // amount of data stays the same and only the channel order differs, which does not matter to
    // the timing.
    const GLenum format =
        extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") ? GL_BGRA_EXT : GL_RGBA;
    // The lock is held across the whole loop because every iteration reads through the base
    // address.
    CoreVideo::PixelBufferLockBaseAddress(driver.Frame(), CoreVideo::kLockReadOnly);
    const void* bytes = CoreVideo::PixelBufferGetBaseAddress(driver.Frame());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Allocates the storage once, so the loop only replaces texels. The internal format equals the
    // format, as ES 2 requires. Rows are read 5120 bytes apart (1280 * 4), already a multiple of
    // the default unpack alignment of 4.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), kWidth, kHeight, 0, format, GL_UNSIGNED_BYTE, bytes);
    for (auto _ : state)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, format, GL_UNSIGNED_BYTE, bytes);
        glFinish();
    }
    glDeleteTextures(1, &texture);
    CoreVideo::PixelBufferUnlockBaseAddress(driver.Frame(), CoreVideo::kLockReadOnly);
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_BareTexSubImage)->Unit(benchmark::kMicrosecond);
} // namespace
