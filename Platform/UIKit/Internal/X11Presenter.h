#pragma once
// How the desk window shows a frame: through an EGL window surface of its own (a context on the
// X server's EGL display, the frame drawn as one texture), or, when that EGL cannot give one, by
// copying the frame into the window as an image. Xlib types stay out of the public header.

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace UIKit
{
class X11Presenter
{
public:
    // Without tryEGL the frames go as image copies.
    X11Presenter(Display* display, ::Window window, bool tryEGL);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // Shows RGBA pixels (bottom row first) stretched over windowWidth x windowHeight.
    bool Present(const uint8_t* rgba, int width, int height, int windowWidth, int windowHeight);
    bool UsesEGL() const { return m_EGLReady; }

private:
    bool OpenEGL();
    void CloseEGL();
    bool PresentThroughEGL(const uint8_t* rgba, int width, int height, int windowWidth, int windowHeight);
    bool PresentAsImage(const uint8_t* rgba, int width, int height, int windowWidth, int windowHeight);

    Display* m_XDisplay;
    ::Window m_Window;
    bool m_EGLReady = false;
    void* m_EGLDisplay = nullptr;
    void* m_EGLSurface = nullptr;
    void* m_EGLContext = nullptr;
    unsigned m_Program = 0;
    unsigned m_Texture = 0;
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
    int m_PositionAttribute = -1;
    std::vector<uint32_t> m_ImagePixels; // the image copy's pixels, window-sized
};
} // namespace UIKit
