#pragma once
// The real GLES device on a test context, made as the player makes it (fresh caps, extension
// query and entry points, the registered factory), its start-up messages kept out of the test's
// output, and given the context's back buffer. Null when the device refuses to start.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <initializer_list>
#include <memory>

inline GfxDevice* CreateGLESTestDevice(const GLESTestContext& context)
{
    ResetGraphicsCaps();
    ResetGfxExtensionQuery();
    ResetGLESEntryPoints();
    RegisterGLESDeviceFactory();
    SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
    const bool created = InitializeGfxDevice();
    SetPrintConsoleHook(nullptr);
    if (!created)
        return nullptr;
    context.HandBackBufferToDevice();
    return &GetGfxDevice();
}

// Gives back what a device left in the process: its globals, caps, extension query, entry points,
// call filter and generated fixed-function programs, so the next test starts as the player does.
inline void ResetGLESDeviceProcessState()
{
    ResetFixedFunctionCachesGLES();
    ResetGfxDeviceGlobals();
    ResetGraphicsCaps();
    ResetGfxExtensionQuery();
    ResetGLESEntryPoints();
    SetGLESCallFilterDirtyFlags(nullptr);
    SetDefaultGLESFunctionSource(nullptr);
    glesCaps = nullptr;
}

// The real device on a context of the parameter's API (2 or 3); skipped where EGL has none.
class GLESContextDeviceTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam());
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        delete m_Device;
        m_Device = nullptr;
        ResetGLESDeviceProcessState();
        m_Context.reset();
    }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
};

struct GLESTestAttribute
{
    GLuint location;
    const char* name;
};

inline GLuint CompileGLESTestShader(GLenum type, const char* source)
{
    auto& gl = GLESEntryPoints;
    GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

// A test's own program, linked through the device's entry points with its attributes bound to
// the given locations.
inline GLuint LinkGLESTestProgram(const char* vertexSource, const char* fragmentSource,
                                  std::initializer_list<GLESTestAttribute> attributes)
{
    auto& gl = GLESEntryPoints;
    const GLuint vs = CompileGLESTestShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = CompileGLESTestShader(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    for (const GLESTestAttribute& attribute : attributes)
        gl.glBindAttribLocation(program, attribute.location, attribute.name);
    gl.glLinkProgram(program);
    GLint ok = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    return program;
}
