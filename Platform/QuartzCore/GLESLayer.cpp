/*
 * Ties layers to GL renderbuffers through one process-wide list of the layers that hold storage.
 * Giving storage records the context, the bound renderbuffer's name and the pixel size in the
 * layer, then lists it; presenting searches that list for the same context and name. Detaching
 * undoes the link, and destruction detaches too, so the list keeps no pointer to a dead layer.
 * With the recording backend the name is 0, so the context alone picks the layer.
 */
#include "Platform/QuartzCore/GLESLayer.h"

#include "Platform/QuartzCore/GLESContext.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace QuartzCore
{
namespace
{
// Layers that hold storage now, to find the one a present names.
std::vector<GLESLayer*>& AttachedLayers()
{
    static std::vector<GLESLayer*> s_Layers;
    return s_Layers;
}

bool UsesDriver()
{
    return GetGLESBackend() == GLESBackend::kEGL;
}

Layer* CreateGLESLayer()
{
    return new GLESLayer();
}

const LayerClass kGLESLayerClass = {"GLESLayer", &CreateGLESLayer};

uint32_t BoundRenderbuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &name);
    return static_cast<uint32_t>(name);
}
} // namespace

GLESLayer::GLESLayer() = default;

GLESLayer::~GLESLayer()
{
    Detach();
}

const LayerClass& GLESLayer::StaticClass()
{
    static const bool s_Registered = [] {
        RegisterLayerClass(&kGLESLayerClass);
        return true;
    }();
    (void)s_Registered;
    return kGLESLayerClass;
}

const LayerClass& GLESLayer::GetClass() const
{
    return StaticClass();
}

void GLESLayer::Detach()
{
    std::vector<GLESLayer*>& layers = AttachedLayers();
    // Harmless for a layer that is not listed. The storage size, frame count and read-back pixels
    // are left as they were.
    layers.erase(std::remove(layers.begin(), layers.end(), this), layers.end());
    m_Context = nullptr;
    m_Renderbuffer = 0;
}

bool GLESLayer::ReadBackNow()
{
    if (!m_Context || !UsesDriver() || GLESContext::GetCurrent() != m_Context || m_Renderbuffer == 0)
        return false;
    const int width = m_StorageWidth;
    const int height = m_StorageHeight;
    // Four bytes per pixel, so 3 x 2 pixels take 24 bytes; the factors are widened first so the
    // product is not computed in int. The zeros remain if the framebuffer proves incomplete.
    m_Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    m_ReadBackWidth = width;
    m_ReadBackHeight = height;
    if (width == 0 || height == 0)
        return true;
    // A framebuffer of our own over the renderbuffer, so the caller's bindings stay as they were.
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    GLint previousPack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousPack);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        // Rows must be packed without padding to fit the buffer: with an alignment of 8, a row 3
        // pixels wide would take 16 bytes instead of 12 and the read would run past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, previousPack);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glDeleteFramebuffers(1, &framebuffer);
    return complete;
}

void GLESLayer::Present()
{
    if (UsesDriver())
        glFinish();
    // The frame counts whether or not the read-back below succeeds.
    ++m_PresentedFrames;
    if (m_ReadBackOnPresent)
        ReadBackNow();
}

bool RenderbufferStorageFromDrawable(GLESContext* context, unsigned target, GLESLayer* layer)
{
    if (!context || GLESContext::GetCurrent() != context || target != GL_RENDERBUFFER)
        return false;
    const bool driver = UsesDriver();
    const uint32_t bound = driver ? BoundRenderbuffer() : 0;
    if (driver && bound == 0)
        return false;

    // The null-layer loop below walks a copy, because Detach erases from this list.
    std::vector<GLESLayer*>& layers = AttachedLayers();
    if (!layer)
    {
        // Storage goes back from whichever layer had this renderbuffer.
        for (GLESLayer* attached : std::vector<GLESLayer*>(layers))
            if (attached->m_Context == context && attached->m_Renderbuffer == bound)
                attached->Detach();
        return true;
    }

    // Leaving the list first keeps a layer that is given storage again from being listed twice.
    layer->Detach();
    // The size is taken once, here; later changes of bounds or scale reach the storage only when
    // it is given again.
    const int width = layer->PixelWidth();
    const int height = layer->PixelHeight();
    if (driver)
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    layer->m_Context = context;
    layer->m_Renderbuffer = bound;
    layer->m_StorageWidth = width;
    layer->m_StorageHeight = height;
    layers.push_back(layer);
    return true;
}

bool PresentRenderbuffer(GLESContext* context, unsigned target)
{
    if (!context || GLESContext::GetCurrent() != context || target != GL_RENDERBUFFER)
        return false;
    const bool driver = UsesDriver();
    const uint32_t bound = driver ? BoundRenderbuffer() : 0;
    for (GLESLayer* layer : AttachedLayers())
    {
        if (layer->m_Context != context || (driver && layer->m_Renderbuffer != bound))
            continue;
        layer->Present();
        return true;
    }
    return false;
}
} // namespace QuartzCore
