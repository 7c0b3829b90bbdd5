/*
 * Gives render-texture tests a graphics device that does no drawing but remembers what it was
 * asked to do, along with scripted capabilities and a log catcher. Colour and depth creations meet
 * in one helper, which allocates a surface record, stores the request and raises a live count that
 * destruction lowers again. All three helpers act on global state from their constructors and undo
 * it in their destructors, so a test holds them as scoped objects. The logged texts sit in
 * file-level lists rather than in the log object.
 */
#include "Runtime/GraphicsResources/tests/RenderTextureTestSupport.h"

#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>

namespace
{
// The callback is a plain function with no object to write to, so the lists live here.
// Constructing a second recorder clears what a first one gathered.
std::vector<std::string> s_Errors;
std::vector<std::string> s_Warnings;

void RecordRenderTextureLog(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        s_Errors.push_back(message);
    else if (logType == kLogTypeWarning)
        s_Warnings.push_back(message);
}
} // namespace

// The previous device is read in the initializer list, before SetGfxDevice replaces it. With no
// device installed it is null, and the destructor then installs null again.
RenderTextureRecordingDevice::RenderTextureRecordingDevice() : m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
{
    m_BackColor.width = m_BackDepth.width = 640;
    m_BackColor.height = m_BackDepth.height = 480;
    m_BackColor.colorSurface = 1;
    // The back buffers are members, not heap objects. This mark makes DestroyRenderSurface skip
    // the delete for them.
    m_BackColor.backBuffer = m_BackDepth.backBuffer = 1;
    SetBackBufferColorSurface(&m_BackColor);
    SetBackBufferDepthSurface(&m_BackDepth);
    SetGfxDevice(this);
}

RenderTextureRecordingDevice::~RenderTextureRecordingDevice()
{
    // Devices have to go in reverse order of construction; otherwise this would put back a device
    // while a newer one is still meant to be installed.
    SetGfxDevice(m_Previous);
}

// The creation is taken by value because its surface pointer is filled in here before it is
// stored. That pointer stays in m_Created after the surface is destroyed, so from then on it
// serves only to tell surfaces apart.
RenderSurfaceHandle RenderTextureRecordingDevice::RecordSurface(RecordedSurfaceCreation creation)
{
    auto* surface = new RenderSurfaceBase();
    surface->textureID = creation.texture;
    surface->width = creation.width;
    surface->height = creation.height;
    surface->samples = creation.samples;
    surface->flags = creation.flags;
    surface->colorSurface = creation.color ? 1 : 0;
    ++m_LiveSurfaces;
    creation.surface = surface;
    m_Created.push_back(creation);
    return RenderSurfaceHandle(surface);
}

RenderSurfaceHandle RenderTextureRecordingDevice::CreateRenderColorSurface(TextureID texture, int32_t width,
                                                                           int32_t height, int32_t samples,
                                                                           int32_t depth, TextureDimension dim,
                                                                           RenderTextureFormat format,
                                                                           uint32_t createFlags)
{
    // A scripted failure returns before anything is recorded, so m_Created and m_LiveSurfaces stay
    // as they were.
    if (m_FailColor)
        return RenderSurfaceHandle();
    return RecordSurface({true, texture, width, height, samples, depth, int(dim), int(format), createFlags, nullptr});
}

RenderSurfaceHandle RenderTextureRecordingDevice::CreateRenderDepthSurface(TextureID texture, int32_t width,
                                                                           int32_t height, int32_t samples,
                                                                           TextureDimension dim,
                                                                           DepthBufferFormat format,
                                                                           uint32_t createFlags)
{
    if (m_FailDepth)
        return RenderSurfaceHandle();
    // A depth surface request has no depth argument, so the record gets 1.
    return RecordSurface({false, texture, width, height, samples, 1, int(dim), int(format), createFlags, nullptr});
}

void RenderTextureRecordingDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (surface.object != nullptr && !surface.object->backBuffer)
    {
        // The active target is forgotten before the delete, or GetActiveRenderColorSurface would
        // hand out a freed surface.
        if (m_ActiveColor0 == surface.object)
            m_ActiveColor0 = nullptr;
        delete surface.object;
        --m_LiveSurfaces;
    }
    // The caller's handle is emptied in every case, back buffers included, although only a deleted
    // surface lowers the count.
    surface.Reset();
}

void RenderTextureRecordingDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    m_Targets.push_back(setup);
    // Only colour slot 0 is remembered, which is why GetActiveRenderColorSurface answers null for
    // other indices.
    m_ActiveColor0 = setup.color[0];
}

RenderSurfaceHandle RenderTextureRecordingDevice::GetActiveRenderColorSurface(int32_t index)
{
    return RenderSurfaceHandle(index == 0 ? m_ActiveColor0 : nullptr);
}

void RenderTextureRecordingDevice::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    m_Resolves.push_back({source.object, destination.object});
}

void RenderTextureRecordingDevice::DiscardContents(RenderSurfaceHandle& surface)
{
    // A discard of an empty handle is recorded too, as a null entry.
    m_Discards.push_back(surface.object);
    if (surface.object != nullptr)
        surface.object->loadAction = 2;
}

bool RenderTextureRecordingDevice::SupportsRenderTextureSize(int32_t width, int32_t height) const
{
    // The override is const but the query must be logged, hence the cast; the device itself must
    // therefore not be declared const. Logging comes before the answer, so refused sizes are in
    // the list as well.
    const_cast<RenderTextureRecordingDevice*>(this)->m_SizeQueries.push_back({width, height});
    return m_SupportsSize ? m_SupportsSize(width, height) : GfxDevice::SupportsRenderTextureSize(width, height);
}

void RenderTextureRecordingDevice::SetSurfaceFlags(RenderSurfaceHandle surface, int32_t flags, int32_t mask)
{
    (void)surface;
    (void)flags;
    (void)mask;
}

void RenderTextureRecordingDevice::SetViewport(const int32_t rect[4])
{
    // The four values are copied, since the pointer belongs to the caller.
    m_Viewports.push_back({rect[0], rect[1], rect[2], rect[3]});
}

void RenderTextureRecordingDevice::SetProjectionFlipY(bool flip)
{
    m_Flips.push_back(flip);
}

void RenderTextureRecordingDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x,
                                                         int32_t y, int32_t width, int32_t height)
{
    (void)color;
    m_Grabs.push_back({x, y, width, height});
}

// The copy is taken in the initializer list, before the body overwrites the global record. Changes
// a test makes afterwards are undone by the destructor too, because it assigns the whole record.
RenderTextureCaps::RenderTextureCaps() : m_Saved(GetGraphicsCaps())
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.npotRenderTextureSupport = 2;
    caps.maxRenderTextureSize = 4096;
    caps.hasMultiSample = true;
    caps.hasMultiSampleAutoResolve = false;
    caps.hasRenderTextureMipMaps = true;
    caps.hasNativeDepthTexture = true;
    caps.hasNativeShadowMap = true;
    caps.hasStencilInDepthTexture = false;
    std::fill(std::begin(caps.supportsRenderTextureFormat), std::end(caps.supportsRenderTextureFormat), true);
}

RenderTextureCaps::~RenderTextureCaps()
{
    GetGraphicsCaps() = m_Saved;
}

RenderTextureLog::RenderTextureLog()
{
    // Emptied before the callback is set, so texts left by an earlier recorder are not counted.
    Clear();
    SetLogCallback(&RecordRenderTextureLog, false);
}

RenderTextureLog::~RenderTextureLog()
{
    // This leaves no callback at all; one that was set before the recorder is not put back.
    SetLogCallback(nullptr, false);
}

const std::vector<std::string>& RenderTextureLog::Errors() const
{
    return s_Errors;
}

const std::vector<std::string>& RenderTextureLog::Warnings() const
{
    return s_Warnings;
}

// Compares whole texts, not parts of them, and adds both lists: a text logged once as an error and
// twice as a warning counts 3.
int RenderTextureLog::Count(const std::string& text) const
{
    return int(std::count(s_Errors.begin(), s_Errors.end(), text) + std::count(s_Warnings.begin(), s_Warnings.end(), text));
}

void RenderTextureLog::Clear()
{
    s_Errors.clear();
    s_Warnings.clear();
}

RenderTexture* MakeRenderTexture(int width, int height)
{
    // The classes have to be registered before ProduceObject can make one by its class ID.
    EnsureTextureTestClasses();
    auto* texture =
        static_cast<RenderTexture*>(ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->SetWidth(width);
    texture->SetHeight(height);
    // The sizes are set first so that AfterLoad works on the finished description.
    texture->AfterLoad(0);
    return texture;
}
