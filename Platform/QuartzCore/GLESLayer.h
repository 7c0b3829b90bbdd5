#pragma once
// The OpenGL ES layer: a layer whose drawable is a GL_RGBA8 renderbuffer of the layer's pixel
// size, given storage through a context ("renderbuffer storage from drawable") and shown by
// presenting that renderbuffer through the context. Headless, presenting finishes the GL work and
// counts the frame; the pixels are read back only when asked (every frame would cost too much on
// a software driver). A later backend can copy the presented renderbuffer to a window here.
//
// With the recording GL backend no GL is touched: the layer records its storage size and frames.
// The context must be current on the calling thread for every call that takes one. Main thread.

#include "Platform/QuartzCore/Layer.h"

#include <cstdint>
#include <vector>

namespace QuartzCore
{
class GLESContext;

class GLESLayer : public Layer
{
public:
    GLESLayer();
    ~GLESLayer() override;

    // The class record "GLESLayer" (registered with the layer classes on first use).
    static const LayerClass& StaticClass();
    const LayerClass& GetClass() const override;

    // The renderbuffer that has this layer's storage (0 with the recording backend or when none).
    uint32_t Renderbuffer() const { return m_Renderbuffer; }
    bool HasStorage() const { return m_Context != nullptr; }
    // The size of the storage last given, in pixels.
    int StorageWidth() const { return m_StorageWidth; }
    int StorageHeight() const { return m_StorageHeight; }
    // Frames presented since the layer was made.
    int PresentedFrameCount() const { return m_PresentedFrames; }

    // Read-back: when on, each present copies the renderbuffer's pixels (RGBA, bottom row first).
    void SetReadBackOnPresent(bool readBack) { m_ReadBackOnPresent = readBack; }
    bool ReadBackOnPresent() const { return m_ReadBackOnPresent; }
    // The pixels of the last read-back (empty before the first); its size in pixels.
    const std::vector<uint8_t>& LastReadBack() const { return m_Pixels; }
    int ReadBackWidth() const { return m_ReadBackWidth; }
    int ReadBackHeight() const { return m_ReadBackHeight; }
    // Reads the storage's pixels now, with the storage's context current. False without storage
    // or GL.
    bool ReadBackNow();

private:
    friend bool RenderbufferStorageFromDrawable(GLESContext* context, unsigned target, GLESLayer* layer);
    friend bool PresentRenderbuffer(GLESContext* context, unsigned target);
    void Detach();
    void Present();

    GLESContext* m_Context = nullptr; // the context storage was given through (not owned)
    uint32_t m_Renderbuffer = 0;
    int m_StorageWidth = 0;
    int m_StorageHeight = 0;
    int m_PresentedFrames = 0;
    bool m_ReadBackOnPresent = false;
    std::vector<uint8_t> m_Pixels;
    int m_ReadBackWidth = 0;
    int m_ReadBackHeight = 0;
};

// Gives the renderbuffer bound to target (GL_RENDERBUFFER) storage of the layer's pixel size in
// GL_RGBA8; a null layer takes the storage back from the layer that had it. The context must be
// current. False when it is not, when the target is not GL_RENDERBUFFER, or (EGL) when no
// renderbuffer is bound.
bool RenderbufferStorageFromDrawable(GLESContext* context, unsigned target, GLESLayer* layer);
// Presents the layer whose storage is the renderbuffer bound to target (with the recording
// backend: the layer given storage through this context). False when there is none.
bool PresentRenderbuffer(GLESContext* context, unsigned target);
} // namespace QuartzCore
