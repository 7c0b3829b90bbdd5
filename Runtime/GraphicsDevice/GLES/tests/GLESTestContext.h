#pragma once
// The shell's part for GL tests: a surfaceless EGL context (API 2 or 3) made current, whose back
// buffer is two renderbuffers (GL_RGBA8 colour, GL_DEPTH24_STENCIL8 depth-stencil) of the given
// size, and the shell hooks the device calls. Once the device exists, HandBackBufferToDevice()
// gives it the two renderbuffers, as the shell does.
//
// Header-only so every test program of the folder can use it. One test context at a time.

#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <vector>

class GLESTestContext
{
public:
    // Makes the context and its back buffer and installs the hooks; IsValid() tells whether it
    // worked (no EGL, or the API refused).
    explicit GLESTestContext(int api, int width = 64, int height = 64, int physicalMemoryMB = 1024)
        : m_API(api), m_Width(width), m_Height(height), m_PhysicalMemoryMB(physicalMemoryMB)
    {
        s_Current = this;
        m_Context = QuartzCore::GLESContext::Create(api);
        if (!m_Context || !QuartzCore::GLESContext::SetCurrent(m_Context))
            return;
        glGenRenderbuffers(1, &m_Color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // A framebuffer of our own over the same renderbuffers, for reading pixels back.
        glGenFramebuffers(1, &m_ReadFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_ReadFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
        m_Valid = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        InstallHooks();
    }

    ~GLESTestContext()
    {
        if (m_Context && QuartzCore::GLESContext::SetCurrent(m_Context))
        {
            glDeleteFramebuffers(1, &m_ReadFramebuffer);
            glDeleteRenderbuffers(1, &m_Color);
            glDeleteRenderbuffers(1, &m_Depth);
        }
        SetGfxDeviceShellHooks(nullptr);
        QuartzCore::GLESContext::SetCurrent(nullptr);
        if (m_Context)
            m_Context->Release();
        s_Current = nullptr;
    }

    GLESTestContext(const GLESTestContext&) = delete;
    GLESTestContext& operator=(const GLESTestContext&) = delete;

    bool IsValid() const { return m_Valid; }
    int GetAPI() const { return m_API; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    GLuint GetColorRenderbuffer() const { return m_Color; }
    GLuint GetDepthRenderbuffer() const { return m_Depth; }
    // Frames the device presented through the ReportFramePresent hook.
    int GetPresentCount() const { return m_PresentCount; }
    // What GetPhysicalMemoryMB answers (0: unknown).
    void SetPhysicalMemoryMB(int megabytes) { m_PhysicalMemoryMB = megabytes; }

    // Gives the device the two renderbuffers as its back buffer (after the device exists).
    void HandBackBufferToDevice() const { GLESSetBackBufferRenderbuffers(m_Color, m_Depth, m_Width, m_Height); }

    // The back buffer's pixel at (x, y) as RGBA bytes, whatever framebuffer is bound now.
    std::array<uint8_t, 4> ReadBackBufferPixel(int x, int y) const
    {
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
        std::array<uint8_t, 4> pixel = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        return pixel;
    }

    // The whole back buffer as RGBA bytes, bottom row first, whatever framebuffer is bound now.
    std::vector<uint8_t> ReadBackBuffer() const
    {
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
        std::vector<uint8_t> pixels(size_t(m_Width) * size_t(m_Height) * 4, 0);
        glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        return pixels;
    }

    // The pixel of whatever framebuffer is bound for reading now.
    static std::array<uint8_t, 4> ReadBoundPixel(int x, int y)
    {
        std::array<uint8_t, 4> pixel = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

private:
    void InstallHooks()
    {
        GfxDeviceShellHooks hooks;
        hooks.PlayerSelectedRenderingAPI = [] { return s_Current ? s_Current->m_API : 0; };
        hooks.GetProcessorCount = [] { return 2; };
        hooks.GetPhysicalMemoryMB = [] { return s_Current ? s_Current->m_PhysicalMemoryMB : 0; };
        hooks.MakeMainContextCurrent = [] {
            if (s_Current)
                QuartzCore::GLESContext::SetCurrent(s_Current->m_Context);
        };
        hooks.ClearCurrentContext = [] { QuartzCore::GLESContext::SetCurrent(nullptr); };
        hooks.GLESIsValidState = [] { return true; };
        hooks.ReportFramePresent = [](const void*) {
            if (s_Current)
                ++s_Current->m_PresentCount;
        };
        SetGfxDeviceShellHooks(&hooks);
    }

    static inline GLESTestContext* s_Current = nullptr;

    int m_API;
    int m_Width;
    int m_Height;
    int m_PhysicalMemoryMB;
    int m_PresentCount = 0;
    QuartzCore::GLESContext* m_Context = nullptr;
    GLuint m_Color = 0;
    GLuint m_Depth = 0;
    GLuint m_ReadFramebuffer = 0;
    bool m_Valid = false;
};
