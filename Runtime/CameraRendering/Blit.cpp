#include "Runtime/CameraRendering/Blit.h"

#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/PlatformServices/Log.h"

#include <GLES2/gl2.h>

namespace
{
const char* const kVertexShader = "#version 100\n"
                                  "attribute vec2 a_position;\n"
                                  "varying vec2 v_uv;\n"
                                  "void main() {\n"
                                  "  v_uv = a_position * 0.5 + 0.5;\n"
                                  "  gl_Position = vec4(a_position, 0.0, 1.0);\n"
                                  "}\n";
const char* const kFragmentShader = "#version 100\n"
                                    "precision mediump float;\n"
                                    "uniform sampler2D u_texture;\n"
                                    "varying vec2 v_uv;\n"
                                    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";

struct BlitProgram
{
    // The share group the program was made in: programs live per group.
    QuartzCore::GLESShareGroup* group = nullptr;
    GLuint program = 0;
    bool failed = false;
};

BlitProgram s_Program;
int s_BlitCount = 0;

GLuint CompileShader(GLenum type, const char* source)
{
    GLuint shader = GLESEntryPoints.glCreateShader(type);
    GLESEntryPoints.glShaderSource(shader, 1, &source, nullptr);
    GLESEntryPoints.glCompileShader(shader);
    GLint compiled = 0;
    GLESEntryPoints.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        GLESEntryPoints.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint BuildProgram()
{
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint program = 0;
    if (vertex && fragment)
    {
        program = GLESEntryPoints.glCreateProgram();
        GLESEntryPoints.glAttachShader(program, vertex);
        GLESEntryPoints.glAttachShader(program, fragment);
        GLESEntryPoints.glBindAttribLocation(program, 0, "a_position");
        GLESEntryPoints.glLinkProgram(program);
        GLint linked = 0;
        GLESEntryPoints.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            GLESEntryPoints.glDeleteProgram(program);
            program = 0;
        }
    }
    if (vertex)
        GLESEntryPoints.glDeleteShader(vertex);
    if (fragment)
        GLESEntryPoints.glDeleteShader(fragment);
    return program;
}

GLuint ProgramForCurrentContext()
{
    QuartzCore::GLESContext* context = QuartzCore::GLESContext::GetCurrent();
    QuartzCore::GLESShareGroup* group = context ? context->GetShareGroup() : nullptr;
    if (!group)
        return 0;
    if (s_Program.group != group)
    {
        // The group is held while its program is kept: a new group at the same address must
        // not find the old program.
        group->Retain();
        if (s_Program.group)
            s_Program.group->Release();
        s_Program = BlitProgram();
        s_Program.group = group;
        s_Program.program = BuildProgram();
        s_Program.failed = s_Program.program == 0;
        if (s_Program.failed)
            ErrorString("Blit: the textured-quad program did not build");
    }
    return s_Program.program;
}
} // namespace

bool Blit(TextureID texture)
{
    if (!GfxDeviceExists())
        return false;
    GfxDevice& device = GetGfxDevice();
    const int renderer = device.GetRenderer();
    if (renderer != kGfxRendererGLES20 && renderer != kGfxRendererGLES30)
        return false;
    const GLuint name = GetGLESTextureName(texture);
    if (name == 0)
        return false;
    const GLuint program = ProgramForCurrentContext();
    if (program == 0)
        return false;

    ActivateRenderTargetsGLES();
    static const GLfloat kQuad[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    if (renderer == kGfxRendererGLES30 && GLESEntryPoints.glBindVertexArray)
        GLESEntryPoints.glBindVertexArray(0);
    GLESEntryPoints.glDisable(GL_BLEND);
    GLESEntryPoints.glDisable(GL_CULL_FACE);
    GLESEntryPoints.glDisable(GL_DEPTH_TEST);
    GLESEntryPoints.glDisable(GL_STENCIL_TEST);
    GLESEntryPoints.glDisable(GL_SCISSOR_TEST);
    GLESEntryPoints.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLESEntryPoints.glUseProgram(program);
    GLESEntryPoints.glActiveTexture(GL_TEXTURE0);
    GLESEntryPoints.glBindTexture(GL_TEXTURE_2D, name);
    GLESEntryPoints.glUniform1i(GLESEntryPoints.glGetUniformLocation(program, "u_texture"), 0);
    GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLESEntryPoints.glEnableVertexAttribArray(0);
    GLESEntryPoints.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    GLESEntryPoints.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GLESEntryPoints.glDisableVertexAttribArray(0);
    // Everything above bypassed the device's shadow of GL state.
    device.InvalidateState();
    ++s_BlitCount;
    return true;
}

int GetBlitCount()
{
    return s_BlitCount;
}
