/*
 * Puts RGBA frames into an X11 window by one of two routes, chosen once at construction. OpenEGL
 * builds a surface, context, program and texture; if any stage fails, CloseEGL undoes what was
 * made and later frames are scaled on the CPU and copied with Xlib. The calling thread may have
 * another EGL context current, so code here that makes its own current first records the thread's
 * bindings and puts them back afterwards. Both routes end in an XSync, which makes Present wait
 * for the server.
 */
#include "Platform/UIKit/Internal/X11Presenter.h"

#include "Platform/Foundation/SystemLog.h"
#include "Platform/QuartzCore/GLESContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <X11/Xutil.h>

#include <cstring>

namespace UIKit
{
namespace
{
const char kVertexShader[] = "attribute vec2 a_Position;\n"
                             "varying vec2 v_TexCoord;\n"
                             "void main() {\n"
                             "  v_TexCoord = a_Position * 0.5 + 0.5;\n"
                             "  gl_Position = vec4(a_Position, 0.0, 1.0);\n"
                             "}\n";
const char kFragmentShader[] = "precision mediump float;\n"
                               "varying vec2 v_TexCoord;\n"
                               "uniform sampler2D u_Frame;\n"
                               "void main() { gl_FragColor = texture2D(u_Frame, v_TexCoord); }\n";

GLuint CompileShader(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // Zero can stand for failure because GL never gives it to a real shader.
    if (!ok)
    {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The EGL state of the calling thread, put back after the window's own drawing so the engine's
// context stays current as it was.
struct SavedEGLState
{
    // These initializers read the thread's bindings when the object is constructed, so it must be
    // made before our own eglMakeCurrent; made later, it would record our context instead of the
    // caller's.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext context = eglGetCurrentContext();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);

    void Restore(EGLDisplay ours) const
    {
        // With no display current beforehand there is nothing to go back to, so our own context is
        // released instead. That call still needs an initialized display, which is why ours is
        // passed in.
        if (display != EGL_NO_DISPLAY)
            eglMakeCurrent(display, draw, read, context);
        else
            eglMakeCurrent(ours, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
};

// Counts the zero bits below a colour mask: 0xff0000 gives 16, 0xff00 gives 8 and 0xff gives 0. A
// zero mask also gives 0; without the test for it the loop would never end.
int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1ul) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

X11Presenter::X11Presenter(Display* display, ::Window window, bool tryEGL) : m_XDisplay(display), m_Window(window)
{
    if (!tryEGL)
        return;
    m_EGLReady = OpenEGL();
    if (!m_EGLReady)
    {
        // OpenEGL stores each handle in its member as soon as it exists, so this can release a
        // setup that stopped half way.
        CloseEGL();
        Foundation::SystemLog("Desk window: no EGL window surface, frames are copied as images\n");
    }
}

X11Presenter::~X11Presenter()
{
    CloseEGL();
}

bool X11Presenter::OpenEGL()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // The query gives null where EGL has no client extensions, and strstr must not be handed that.
    if (clientExtensions == nullptr || std::strstr(clientExtensions, "EGL_EXT_platform_x11") == nullptr)
        return false;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    auto createWindowSurface = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
        eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    if (getPlatformDisplay == nullptr || createWindowSurface == nullptr)
        return false;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, m_XDisplay, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return false;
    // From here on a failure leaves an initialized display behind, and CloseEGL terminates it only
    // if the member is set. The returns above leave the member null, which makes CloseEGL do
    // nothing.
    m_EGLDisplay = display;
    QuartzCore::KeepLoadedGLDrivers();

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                                       EGL_BLUE_SIZE,    8,              EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return false;
    ::Window window = m_Window;
    // The platform form of this call takes a pointer to the X window id, not the id itself as
    // eglCreateWindowSurface does on X11.
    EGLSurface surface = createWindowSurface(display, config, &window, nullptr);
    if (surface == EGL_NO_SURFACE)
        return false;
    m_EGLSurface = surface;
    // eglCreateContext makes a context for the API bound to the thread, so the binding has to come
    // first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return false;
    m_EGLContext = context;

    const SavedEGLState saved;
    if (!eglMakeCurrent(display, surface, surface, context))
        return false;
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    GLint linked = 0;
    if (vertex != 0 && fragment != 0)
    {
        m_Program = glCreateProgram();
        glAttachShader(m_Program, vertex);
        glAttachShader(m_Program, fragment);
        glLinkProgram(m_Program);
        glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        m_PositionAttribute = glGetAttribLocation(m_Program, "a_Position");
    }
    // A shader attached to a program is only marked here and goes away with the program; a zero
    // from a failed compile is ignored by GL.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Frames come when they come; the window never holds the engine back for a refresh.
    eglSwapInterval(display, 0);
    // Restoring has to wait until here, since the texture calls and eglSwapInterval act on
    // whatever context and surface are current.
    saved.Restore(display);
    // A program that links but has no a_Position attribute also counts as failure, as the quad
    // could not be fed to it.
    return linked && m_PositionAttribute >= 0;
}

void X11Presenter::CloseEGL()
{
    EGLDisplay display = static_cast<EGLDisplay>(m_EGLDisplay);
    // Covers a presenter that never opened EGL and one already closed, so the destructor may
    // follow the constructor's own CloseEGL.
    if (display == EGL_NO_DISPLAY)
        return;
    if (m_EGLContext != nullptr)
    {
        const SavedEGLState saved;
        // GL objects can be deleted only with their context current. Where EGL refuses to bind a
        // context without a surface, the deletes are skipped; the context shares with no other, so
        // destroying it frees them too.
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(m_EGLContext)))
        {
            if (m_Texture != 0)
                glDeleteTextures(1, &m_Texture);
            if (m_Program != 0)
                glDeleteProgram(m_Program);
        }
        // If our context was current on entry, restoring it would keep it in use, and EGL puts off
        // destroying a context while it is current. It is released instead.
        if (saved.context == static_cast<EGLContext>(m_EGLContext))
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        else
            saved.Restore(display);
        eglDestroyContext(display, static_cast<EGLContext>(m_EGLContext));
    }
    if (m_EGLSurface != nullptr)
        eglDestroySurface(display, static_cast<EGLSurface>(m_EGLSurface));
    // Terminating ends the display's driver screen and joins its render threads; nothing of ours
    // is current on it any more. The window still keeps its X connection open (see X11Window).
    eglTerminate(display);
    m_EGLDisplay = nullptr;
    m_EGLSurface = nullptr;
    m_EGLContext = nullptr;
    m_Texture = 0;
    m_Program = 0;
    m_EGLReady = false;
}

bool X11Presenter::Present(const uint8_t* rgba, int width, int height, int windowWidth, int windowHeight)
{
    // The sizes must be positive: PresentAsImage divides by the window's width and height, and its
    // row and column arithmetic needs a frame of at least one pixel.
    if (rgba == nullptr || width <= 0 || height <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return false;
    if (m_EGLReady)
        return PresentThroughEGL(rgba, width, height, windowWidth, windowHeight);
    return PresentAsImage(rgba, width, height, windowWidth, windowHeight);
}

bool X11Presenter::PresentThroughEGL(const uint8_t* rgba, int width, int height, int windowWidth, int windowHeight)
{
    EGLDisplay display = static_cast<EGLDisplay>(m_EGLDisplay);
    EGLSurface surface = static_cast<EGLSurface>(m_EGLSurface);
    const SavedEGLState saved;
    // A failure here is reported to the caller; the frame is not tried again as an image copy.
    if (!eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(m_EGLContext)))
        return false;
    // Four corners in triangle-strip order. The vertex shader maps -1 to 0 and 1 to 1, so the
    // whole texture covers the whole viewport and scaling is left to the linear filter.
    static const GLfloat kQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glViewport(0, 0, windowWidth, windowHeight);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    // Rows bottom first is what a texture's rows are, so the frame goes up as it is; storage is
    // made again only when the frame's size changes.
    if (width != m_TextureWidth || height != m_TextureHeight)
    {
        // The first frame comes this way too: the remembered size starts as 0 x 0, which Present
        // never lets through.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        m_TextureWidth = width;
        m_TextureHeight = height;
    }
    else
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    glUseProgram(m_Program);
    // With no buffer bound, GL takes kQuad below as a memory address; with one bound it would read
    // it as an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLuint position = static_cast<GLuint>(m_PositionAttribute);
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glEnableVertexAttribArray(position);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(position);
    const bool swapped = eglSwapBuffers(display, surface) == EGL_TRUE;
    saved.Restore(display);
    // A frame counts as presented once the server has drawn it: another client that reads the
    // window next (a screen grab) must see it.
    XSync(m_XDisplay, False);
    return swapped;
}

bool X11Presenter::PresentAsImage(const uint8_t* rgba, int width, int height, int windowWidth, int windowHeight)
{
    const int screen = DefaultScreen(m_XDisplay);
    Visual* visual = DefaultVisual(m_XDisplay, screen);
    const int depth = DefaultDepth(m_XDisplay, screen);
    // Whole 8-bit channels are packed into each pixel, so shallower screens are refused.
    if (depth < 24)
        return false;
    const int redShift = ShiftOf(visual->red_mask);
    const int greenShift = ShiftOf(visual->green_mask);
    const int blueShift = ShiftOf(visual->blue_mask);
    m_ImagePixels.resize(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight));
    // Nearest pixel, turned top row first as the window counts its rows.
    for (int y = 0; y < windowHeight; ++y)
    {
        // Scales the row and flips it. With a 4-row frame in an 8-row window, y = 0 gives 4 - 1 -
        // 0 = 3, the top row, and y = 7 gives 4 - 1 - 28 / 8 = 0, the bottom one. The long long
        // keeps the product from overflowing int.
        const int sourceRow = height - 1 - static_cast<int>(static_cast<long long>(y) * height / windowHeight);
        const uint8_t* row = rgba + static_cast<size_t>(sourceRow) * static_cast<size_t>(width) * 4u;
        uint32_t* out = m_ImagePixels.data() + static_cast<size_t>(y) * static_cast<size_t>(windowWidth);
        for (int x = 0; x < windowWidth; ++x)
        {
            // Same scaling without the flip: x stays below windowWidth, so the column stays below
            // width. With 4 columns in 8, x = 7 reads column 3.
            const uint8_t* p = row + static_cast<size_t>(static_cast<long long>(x) * width / windowWidth) * 4u;
            out[x] = (static_cast<uint32_t>(p[0]) << redShift) | (static_cast<uint32_t>(p[1]) << greenShift) |
                     (static_cast<uint32_t>(p[2]) << blueShift);
        }
    }
    // The image borrows the vector's memory. A pad of 32 bits and a line length of 0 tell Xlib
    // that the rows follow one another without gaps, as they were written above.
    XImage* image = XCreateImage(m_XDisplay, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(m_ImagePixels.data()), static_cast<unsigned>(windowWidth),
                                 static_cast<unsigned>(windowHeight), 32, 0);
    if (image == nullptr)
        return false;
    XPutImage(m_XDisplay, m_Window, DefaultGC(m_XDisplay, screen), image, 0, 0, 0, 0,
              static_cast<unsigned>(windowWidth), static_cast<unsigned>(windowHeight));
    // The pixels are ours, not the image's.
    image->data = nullptr;
    // XDestroyImage frees the image's data along with the structure; the null above keeps it off
    // the vector's storage.
    XDestroyImage(image);
    XSync(m_XDisplay, False); // presented once the server has drawn it, as above
    return true;
}
} // namespace UIKit
