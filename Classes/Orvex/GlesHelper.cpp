/*
 * Builds the GL objects behind a display surface, wraps them for the engine and moves each frame
 * to the screen. InitRenderingGLES has to set the support flags first; then the system surface,
 * the rendering surface, the depth buffer and the render buffers are created in that order,
 * because later steps read names and formats that earlier ones left in the surface. Repeating a
 * create step replaces or refills what it made before. A frame starts with the engine pointed at
 * the target pair, is resolved and copied in PreparePresentGLES and is shown by PresentGLES.
 */
#include "Classes/Orvex/GlesHelper.h"

#include "Classes/OrvexAppController.h"
#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/GlesCallRecorder.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/QuartzCore/GLESLayer.h"
#include "Platform/UIKit/X11Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/ShellListener.h"

#include <cstdio>
#include <cstdlib>

// These flags stay false until InitRenderingGLES runs. A surface built before that gets no
// multisampling and a depth buffer without stencil.
bool supportsDiscard = false;
bool supportsMSAA = false;
bool supportsPackedDepthStencil = false;

namespace
{
const char* const kGlesHelperSource = "Classes/Orvex/GlesHelper";

// GL values the surface uses (the headers of both API versions agree on them).
enum : uint32_t
{
    kGL_TEXTURE_2D = 0x0DE1,
    kGL_RENDERBUFFER = 0x8D41,
    kGL_FRAMEBUFFER = 0x8D40,
    kGL_READ_FRAMEBUFFER = 0x8CA8,
    kGL_DRAW_FRAMEBUFFER = 0x8CA9,
    kGL_COLOR_ATTACHMENT0 = 0x8CE0,
    kGL_DEPTH_ATTACHMENT = 0x8D00,
    kGL_STENCIL_ATTACHMENT = 0x8D20,
    kGL_TEXTURE_MAG_FILTER = 0x2800,
    kGL_TEXTURE_MIN_FILTER = 0x2801,
    kGL_TEXTURE_WRAP_S = 0x2802,
    kGL_TEXTURE_WRAP_T = 0x2803,
    kGL_LINEAR = 0x2601,
    kGL_NEAREST = 0x2600,
    kGL_CLAMP_TO_EDGE = 0x812F,
    kGL_RGBA = 0x1908,
    kGL_UNSIGNED_BYTE = 0x1401,
    kGL_COLOR_BUFFER_BIT = 0x4000,
    kGL_RGBA8_OES = 0x8058,
    kGL_DEPTH24_STENCIL8_OES = 0x88F0,
    kGL_DEPTH_COMPONENT24_OES = 0x81A6,
};

// The do/while makes the call and its check one statement, so the macro works as the body of an if
// without braces. __LINE__ is the line of the use. An error left pending by an unwrapped GL call
// is reported at the next wrapped one.
#define GLES_CHK(call)                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        call;                                                                                                          \
        CheckGLESError(kGlesHelperSource, __LINE__);                                                                             \
    } while (0)

// A broken contract of the surface code: the process stops with the condition's text.
[[noreturn]] void SurfaceAssertFailed(const char* condition, const char* function, int line)
{
    std::fprintf(stderr, "Assertion failed: (%s), function %s, file %s.mm, line %d.\n", condition, function, kGlesHelperSource,
                 line);
    // abort need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// The surface's context is current for the scope; the one found is restored (only when they differ).
class ScopedContext
{
public:
    // Both pointers may be null. When the wanted context is already current nothing is switched,
    // which makes nested scopes cheap: a create function and the destroy function it calls can
    // each open one.
    explicit ScopedContext(QuartzCore::GLESContext* context) : m_Context(context)
    {
        m_Previous = QuartzCore::GLESContext::GetCurrent();
        // Held for the scope, so the context to be restored cannot go away if its other owners
        // release it meanwhile.
        if (m_Previous)
            m_Previous->Retain();
        if (m_Previous != m_Context)
            QuartzCore::GLESContext::SetCurrent(m_Context);
    }
    ~ScopedContext()
    {
        // Restoring comes before the release, while the reference still keeps the context alive.
        // The test compares the two saved pointers and does not ask what is current now, so code
        // inside the scope must put back any context it switches itself.
        if (m_Previous != m_Context)
            QuartzCore::GLESContext::SetCurrent(m_Previous);
        if (m_Previous)
            m_Previous->Release();
    }
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;

private:
    // Not retained: the surface must keep its context alive for the whole scope.
    QuartzCore::GLESContext* m_Context;
    QuartzCore::GLESContext* m_Previous = nullptr;
};

// A surface without a context answers 0, which sends the callers' version tests down the branch
// for APIs below 3.
int ContextAPI(const OrvexDisplaySurfaceGLES* surface)
{
    return surface->context ? surface->context->GetAPI() : 0;
}

// The multisample storage rule.
void MultisampleStorage(const OrvexDisplaySurfaceGLES* surface, uint32_t format)
{
    // Gives storage to whichever renderbuffer is bound, so the caller binds its own first. Colour
    // and depth both come through here and so get the same size and sample count, which a complete
    // framebuffer needs.
    const GlesSurfaceFunctions& gl = GetGlesSurfaceFunctions();
    const int samples = surface->msaaSamples;
    const int w = static_cast<int>(surface->targetW);
    const int h = static_cast<int>(surface->targetH);
    if (ContextAPI(surface) >= 3)
    {
        if (gl.renderbufferStorageMultisample)
            GLES_CHK(gl.renderbufferStorageMultisample(kGL_RENDERBUFFER, samples, format, w, h));
    }
    else if (gl.renderbufferStorageMultisampleAPPLE)
    {
        GLES_CHK(gl.renderbufferStorageMultisampleAPPLE(kGL_RENDERBUFFER, samples, format, w, h));
    }
}

// The discard rule.
void Discard(const OrvexDisplaySurfaceGLES* surface, uint32_t target, int count, const uint32_t* attachments)
{
    // The attachments' contents are undefined afterwards, so this belongs after their last read.
    // From API 3 on the core function is used whatever supportsDiscard says; below that both the
    // flag and the looked-up function are needed.
    const GlesSurfaceFunctions& gl = GetGlesSurfaceFunctions();
    if (ContextAPI(surface) >= 3)
    {
        if (gl.invalidateFramebuffer)
            GLES_CHK(gl.invalidateFramebuffer(target, count, attachments));
    }
    else if (supportsDiscard && gl.discardFramebufferEXT)
    {
        GLES_CHK(gl.discardFramebufferEXT(target, count, attachments));
    }
}

// A sample count of 1 or less means plain rendering, and so does a count of 4 when supportsMSAA is
// false. Building, depth storage and the resolve all ask this, so the answer must stay the same
// from the creation of the surface until it is destroyed or rebuilt.
bool Multisampled(const OrvexDisplaySurfaceGLES* surface)
{
    return supportsMSAA && surface->msaaSamples > 1;
}

// The video texture cache's objects of the surface, each released once.
void ReleaseTextureCacheObjects(OrvexDisplaySurfaceGLES* surface)
{
    // Released in the reverse of their dependence: the texture, then the pixel buffer under it,
    // then the cache. Each pointer is cleared, so a second call finds nothing to release.
    if (surface->cvTextureCacheTexture)
        ReleaseCVTextureCacheTexture(surface->cvTextureCacheTexture);
    surface->cvTextureCacheTexture = nullptr;
    if (surface->cvPixelBuffer)
        ReleaseCVPixelBuffer(surface->cvPixelBuffer);
    surface->cvPixelBuffer = nullptr;
    if (surface->cvTextureCache)
        ReleaseCVTextureCache(surface->cvTextureCache);
    surface->cvTextureCache = nullptr;
}
} // namespace

void CheckGLESError(const char* file, int line)
{
    // Takes one error per call through the table in use, so an error scripted in the recorder is
    // printed here too. Execution goes on after the message.
    const uint32_t error = GetGlesSurfaceFunctions().getError();
    if (error != 0)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

void InitRenderingGLES()
{
    const int api = OrvexSelectedRenderingAPI();
    // Any other API stops the process here, before a flag is set.
    if (!(api == apiOpenGLES2 || api == apiOpenGLES3))
        SurfaceAssertFailed("api == apiOpenGLES2 || api == apiOpenGLES3", "InitRenderingGLES", __LINE__);
    if (api == apiOpenGLES2)
    {
        // In OpenGL ES 2 these abilities are extensions and have to be asked for. OpenGL ES 3 has
        // framebuffer invalidation, multisampled renderbuffers and packed depth-stencil in its
        // core, so the other branch sets the flags without a query.
        supportsDiscard = PlayerGLESExtensionQuery("GL_EXT_discard_framebuffer");
        supportsMSAA = PlayerGLESExtensionQuery("GL_APPLE_framebuffer_multisample");
        supportsPackedDepthStencil = PlayerGLESExtensionQuery("GL_OES_packed_depth_stencil");
    }
    else
    {
        supportsDiscard = true;
        supportsMSAA = true;
        supportsPackedDepthStencil = true;
    }
}

void CreateSystemRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface)
{
    ScopedContext scope(surface->context);
    // Frees the earlier renderbuffer and framebuffer; without this, generating new names over the
    // old fields would leak them.
    DestroySystemRenderingSurfaceGLES(surface);
    const GlesSurfaceFunctions& gl = GetGlesSurfaceFunctions();
    if (surface->layer)
    {
        // Set before storage is taken from the layer below, so that the drawable's RGBA8 format
        // and colorFormat agree.
        surface->layer->SetOpaque(true);
        QuartzCore::DrawableProperties properties;
        properties.m_RetainedBacking = false;
        properties.m_ColorFormat = QuartzCore::DrawableColorFormat::kRGBA8;
        surface->layer->SetDrawableProperties(properties);
    }
    // CreateRenderingSurfaceGLES uses this format for the multisample colour storage and
    // CreateRenderBuffersGLES for the engine's colour surfaces, so both depend on this function
    // having run.
    surface->colorFormat = kGL_RGBA8_OES;
    GLES_CHK(gl.genRenderbuffers(1, &surface->systemColorRB));
    GLES_CHK(gl.bindRenderbuffer(kGL_RENDERBUFFER, surface->systemColorRB));
    // The storage belongs to the layer's drawable and goes to the renderbuffer bound just above;
    // this is what lets PresentRenderbuffer show it later.
    QuartzCore::RenderbufferStorageFromDrawable(surface->context, kGL_RENDERBUFFER, surface->layer);
    GLES_CHK(gl.genFramebuffers(1, &surface->systemFB));
    GLES_CHK(gl.bindFramebuffer(kGL_FRAMEBUFFER, surface->systemFB));
    GLES_CHK(gl.framebufferRenderbuffer(kGL_FRAMEBUFFER, kGL_COLOR_ATTACHMENT0, kGL_RENDERBUFFER,
                                        surface->systemColorRB));
}

void DestroySystemRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface)
{
    ScopedContext scope(surface->context);
    const GlesSurfaceFunctions& gl = GetGlesSurfaceFunctions();
    GLES_CHK(gl.bindRenderbuffer(kGL_RENDERBUFFER, 0));
    GLES_CHK(gl.bindFramebuffer(kGL_FRAMEBUFFER, 0));
    if (surface->systemColorRB)
    {
        // The drawable is detached through the binding point, so the renderbuffer is bound again
        // for the null layer call and unbound before its name is deleted.
        GLES_CHK(gl.bindRenderbuffer(kGL_RENDERBUFFER, surface->systemColorRB));
        QuartzCore::RenderbufferStorageFromDrawable(surface->context, kGL_RENDERBUFFER, nullptr);
        GLES_CHK(gl.bindRenderbuffer(kGL_RENDERBUFFER, 0));
        GLES_CHK(gl.deleteRenderbuffers(1, &surface->systemColorRB));
        surface->systemColorRB = 0;
    }
    // Without a target or multisample buffer the depth buffer hung on the screen's framebuffer.
    if (!surface->targetFB && !surface->msaaFB && surface->depthRB)
    {
        // Clearing the field as well keeps DestroySharedDepthbufferGLES from deleting the name a
        // second time. When a target or multisample framebuffer exists, the depth buffer is
        // attached there and survives this function.
        GLES_CHK(gl.deleteRenderbuffers(1, &surface->depthRB));
        surface->depthRB = 0;
    }
    if (surface->systemFB)
    {
        GLES_CHK(gl.deleteFramebuffers(1, &surface->systemFB));
        surface->systemFB = 0;
    }
}

void CreateRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface)
{
    ScopedContext scope(surface->context);
    DestroyRenderingSurfaceGLES(surface);
    const GlesSurfaceFunctions& gl = GetGlesSurfaceFunctions();
    // A 1280x720 target on a 1920x1080 system surface needs a texture of its own. With equal sizes
    // and no texture cache the block is skipped, targetFB stays 0 and the other functions fall
    // back to systemFB.
    const bool offscreen = surface->targetW != surface->systemW || surface->targetH != surface->systemH ||
                           surface->useCVTextureCache;
    if (offscreen)
    {
        // A requested video texture cache gives the target a readable cache texture over a pixel
        // buffer of its own; without one (or when either creation fails) the target is a plain
        // texture with storage of its own.
        if (surface->useCVTextureCache)
            surface->cvTextureCache = CreateCVTextureCache();
        if (surface->cvTextureCache)
        {
            // If this fails, the release in the else branch also clears cvTextureCache. The
            // storage test further down then sees no cache and gives the plain texture its own
            // storage.
            surface->cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(
                surface->cvTextureCache, surface->targetW, surface->targetH, &surface->cvPixelBuffer);
            if (surface->cvTextureCacheTexture)
                surface->targetColorRT = GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture);
            else
                ReleaseTextureCacheObjects(surface);
        }
        // A name that came from the cache is kept; generating one here would overwrite it.
        if (!surface->targetColorRT)
            GLES_CHK(gl.genTextures(1, &surface->targetColorRT));
        GLES_CHK(gl.bindTexture(kGL_TEXTURE_2D, surface->targetColorRT));
        // The default minifying filter expects mipmaps, and this texture has level 0 only, so
        // without a plain filter it would be incomplete. OpenGL ES 2 also requires clamping for
        // sizes that are not powers of two.
        GLES_CHK(gl.texParameteri(kGL_TEXTURE_2D, kGL_TEXTURE_MAG_FILTER, kGL_LINEAR));
        GLES_CHK(gl.texParameteri(kGL_TEXTURE_2D, kGL_TEXTURE_MIN_FILTER, kGL_LINEAR));
        GLES_CHK(gl.texParameteri(kGL_TEXTURE_2D, kGL_TEXTURE_WRAP_S, kGL_CLAMP_TO_EDGE));
        GLES_CHK(gl.texParameteri(kGL_TEXTURE_2D, kGL_TEXTURE_WRAP_T, kGL_CLAMP_TO_EDGE));
        // A cache texture already lies over its pixel buffer, and new storage would cut that link.
        // The null pointer reserves memory without filling it, so the contents are undefined until
        // the first draw or clear.
        if (!surface->cvTextureCache)
            GLES_CHK(gl.texImage2D(kGL_TEXTURE_2D, 0, kGL_RGBA, static_cast<int>(surface->targetW),
                                   static_cast<int>(surface->targetH), 0, kGL_RGBA, kGL_UNSIGNED_BYTE, nullptr));
        GLES_CHK(gl.genFramebuffers(1, &surface->targetFB));
        GLES_CHK(gl.bindFramebuffer(kGL_FRAMEBUFFER, surface->targetFB));
        GLES_CHK(gl.framebufferTexture2D(kGL_FRAMEBUFFER, kGL_COLOR_ATTACHMENT0, kGL_TEXTURE_2D,
                                         surface->targetColorRT, 0));
        GLES_CHK(gl.bindTexture(kGL_TEXTURE_2D, 0));
    }
    // Independent of the offscreen block: the multisample buffer resolves into the target texture
    // when there is one and straight into the system framebuffer otherwise.
    if (Multisampled(surface))
    {
        GLES_CHK(gl.genRenderbuffers(1, &surface->msaaColorRB));
        GLES_CHK(gl.bindRenderbuffer(kGL_RENDERBUFFER, surface->msaaColorRB));
        GLES_CHK(gl.genFramebuffers(1, &surface->msaaFB));
        GLES_CHK(gl.bindFramebuffer(kGL_FRAMEBUFFER, surface->msaaFB));
        // Acts on msaaColorRB, still bound from above.
        MultisampleStorage(surface, surface->colorFormat);
        GLES_CHK(gl.framebufferRenderbuffer(kGL_FRAMEBUFFER, kGL_COLOR_ATTACHMENT0, kGL_RENDERBUFFER,
                                            surface->msaaColorRB));
    }
}

void DestroyRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface)
{
    ScopedContext scope(surface->context);
    const GlesSurfaceFunctions& gl = GetGlesSurfaceFunctions();
    // This test has to come before ReleaseTextureCacheObjects, which clears cvTextureCache. In the
    // other order a name owned by the cache would look like a plain texture and be deleted here
    // too.
    if (surface->targetColorRT && !surface->cvTextureCache)
        GLES_CHK(gl.deleteTextures(1, &surface->targetColorRT));
    surface->targetColorRT = 0;
    // The cache texture owns its GL name: it goes with the cache objects.
    ReleaseTextureCacheObjects(surface);
    if (surface->targetFB)
        GLES_CHK(gl.deleteFramebuffers(1, &surface->targetFB));
    surface->targetFB = 0;
    if (surface->msaaColorRB)
        GLES_CHK(gl.deleteRenderbuffers(1, &surface->msaaColorRB));
    surface->msaaColorRB = 0;
    if (surface->msaaFB)
        GLES_CHK(gl.deleteFramebuffers(1, &surface->msaaFB));
    surface->msaaFB = 0;
}

void CreateSharedDepthbufferGLES(OrvexDisplaySurfaceGLES* surface)
{
    ScopedContext scope(surface->context);
    // Runs before the early return, so a surface that switches depth off also loses the buffer it
    // had. depthRB is then 0, which CreateRenderBuffersGLES takes as having no depth renderbuffer.
    DestroySharedDepthbufferGLES(surface);
    if (surface->disableDepthAndStencil)
        return;
    const GlesSurfaceFunctions& gl = GetGlesSurfaceFunctions();
    // Without packed support there are 24 depth bits and no stencil at all; no separate stencil
    // buffer is made.
    surface->depthFormat = supportsPackedDepthStencil ? kGL_DEPTH24_STENCIL8_OES : kGL_DEPTH_COMPONENT24_OES;
    GLES_CHK(gl.genRenderbuffers(1, &surface->depthRB));
    GLES_CHK(gl.bindRenderbuffer(kGL_RENDERBUFFER, surface->depthRB));
    // The depth buffer must match the colour buffer's size and sample count, hence the same test
    // that decided on msaaFB.
    if (!Multisampled(surface))
        GLES_CHK(gl.renderbufferStorage(kGL_RENDERBUFFER, surface->depthFormat, static_cast<int>(surface->targetW),
                                        static_cast<int>(surface->targetH)));
    else
        MultisampleStorage(surface, surface->depthFormat);
    // Picks the framebuffer the game draws into: multisample first, then target, then system.
    // CreateRenderBuffersGLES chooses in the same order, and the two have to agree or the engine
    // would draw into a framebuffer without this depth buffer.
    const uint32_t framebuffer = surface->msaaFB ? surface->msaaFB : surface->targetFB ? surface->targetFB : surface->systemFB;
    GLES_CHK(gl.bindFramebuffer(kGL_FRAMEBUFFER, framebuffer));
    GLES_CHK(gl.framebufferRenderbuffer(kGL_FRAMEBUFFER, kGL_DEPTH_ATTACHMENT, kGL_RENDERBUFFER, surface->depthRB));
    // One renderbuffer serves both attachments, because the packed format holds depth and stencil
    // together.
    if (supportsPackedDepthStencil)
        GLES_CHK(gl.framebufferRenderbuffer(kGL_FRAMEBUFFER, kGL_STENCIL_ATTACHMENT, kGL_RENDERBUFFER, surface->depthRB));
}

void DestroySharedDepthbufferGLES(OrvexDisplaySurfaceGLES* surface)
{
    ScopedContext scope(surface->context);
    if (surface->depthRB)
        GLES_CHK(GetGlesSurfaceFunctions().deleteRenderbuffers(1, &surface->depthRB));
    surface->depthRB = 0;
}

void CreateRenderBuffersGLES(OrvexDisplaySurfaceGLES* surface)
{
    ScopedContext scope(surface->context);
    // The target pair carries the surface's sample count, while the system pair is described with
    // a single sample.
    const RenderSurfaceDescription target = {static_cast<int>(surface->targetW), static_cast<int>(surface->targetH),
                                             surface->msaaSamples, 1};
    const RenderSurfaceDescription system = {static_cast<int>(surface->systemW), static_cast<int>(surface->systemH), 1,
                                             1};
    // The pairs' old framebuffers are the shell's own (already gone or remade): forget them
    // before the surfaces are refilled, so nothing deletes a name the shell now uses again.
    if (surface->targetColorBuffer)
        GLESRegisterFramebuffer(surface->targetColorBuffer, surface->targetDepthBuffer, 0);
    if (surface->systemColorBuffer)
        GLESRegisterFramebuffer(surface->systemColorBuffer, surface->systemDepthBuffer, 0);

    // Exactly one of texture and renderbuffer is filled below, depending on what backs the colour
    // of the chosen framebuffer. With multisampling it is the renderbuffer, even when a target
    // texture exists for the resolve.
    uint32_t texture = 0;
    uint32_t renderbuffer = 0;
    uint32_t framebuffer = 0;
    if (surface->msaaFB)
    {
        renderbuffer = surface->msaaColorRB;
        framebuffer = surface->msaaFB;
    }
    else if (surface->targetFB)
    {
        texture = surface->targetColorRT;
        framebuffer = surface->targetFB;
    }
    else
    {
        renderbuffer = surface->systemColorRB;
        framebuffer = surface->systemFB;
    }
    // The earlier surface is passed in and the answer stored back, so the field must be null or
    // hold a live surface.
    surface->targetColorBuffer = GLESCreateRenderSurface(surface->targetColorBuffer, true, texture, renderbuffer,
                                                         surface->colorFormat, target);
    // The pair has a depth surface in either case, since the registration below takes both;
    // without a depth renderbuffer it is made without a GL name.
    if (surface->depthRB)
        surface->targetDepthBuffer = GLESCreateRenderSurface(surface->targetDepthBuffer, false, 0, surface->depthRB,
                                                             surface->depthFormat, target);
    else
        surface->targetDepthBuffer =
            CreateRenderSurfaceForAPI(ContextAPI(surface), surface->targetDepthBuffer, false, target);
    GLESRegisterFramebuffer(surface->targetColorBuffer, surface->targetDepthBuffer, framebuffer);

    // The copy to the screen reads the texture the resolve wrote: with multisampling that is not
    // the target colour surface, so it has a surface of its own.
    if (surface->msaaFB && surface->targetColorRT)
    {
        const RenderSurfaceDescription resolved = {static_cast<int>(surface->targetW),
                                                   static_cast<int>(surface->targetH), 1, 1};
        surface->targetResolveColorBuffer = GLESCreateRenderSurface(
            surface->targetResolveColorBuffer, true, surface->targetColorRT, 0, surface->colorFormat, resolved);
    }
    else if (surface->targetResolveColorBuffer)
    {
        DestroyRenderSurfaceForAPI(surface->api, surface->targetResolveColorBuffer);
        surface->targetResolveColorBuffer = nullptr;
    }

    // The system pair exists only when the game draws somewhere else first. Otherwise the target
    // pair already wraps systemFB, and a second pair would describe the same framebuffer.
    if (surface->msaaFB || surface->targetFB)
    {
        surface->systemColorBuffer = GLESCreateRenderSurface(surface->systemColorBuffer, true, 0,
                                                             surface->systemColorRB, surface->colorFormat, system);
        // No GL depth buffer stands behind this one: the shared depth buffer hangs on the
        // multisample or target framebuffer.
        surface->systemDepthBuffer =
            CreateRenderSurfaceForAPI(ContextAPI(surface), surface->systemDepthBuffer, false, system);
        GLESRegisterFramebuffer(surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFB);
    }
    else
    {
        // The records go with them: nothing else holds them.
        DestroyRenderSurfaceForAPI(surface->api, surface->systemColorBuffer);
        DestroyRenderSurfaceForAPI(surface->api, surface->systemDepthBuffer);
        surface->systemColorBuffer = nullptr;
        surface->systemDepthBuffer = nullptr;
    }
}

void DestroyRenderBuffersGLES(OrvexDisplaySurfaceGLES* surface)
{
    ScopedContext scope(surface->context);
    // Both registrations are taken back while the surfaces still exist, because the call needs
    // them as its key.
    if (surface->targetColorBuffer)
        GLESRegisterFramebuffer(surface->targetColorBuffer, surface->targetDepthBuffer, 0);
    if (surface->systemColorBuffer)
        GLESRegisterFramebuffer(surface->systemColorBuffer, surface->systemDepthBuffer, 0);
    DestroyRenderSurfaceForAPI(surface->api, surface->targetColorBuffer);
    DestroyRenderSurfaceForAPI(surface->api, surface->systemColorBuffer);
    // Cleared pointers make the next CreateRenderBuffersGLES start from new surfaces and skip its
    // own unregistering.
    surface->targetColorBuffer = nullptr;
    surface->systemColorBuffer = nullptr;
    DestroyRenderSurfaceForAPI(surface->api, surface->targetDepthBuffer);
    DestroyRenderSurfaceForAPI(surface->api, surface->systemDepthBuffer);
    surface->targetDepthBuffer = nullptr;
    surface->systemDepthBuffer = nullptr;
    DestroyRenderSurfaceForAPI(surface->api, surface->targetResolveColorBuffer);
    surface->targetResolveColorBuffer = nullptr;
}

void PreparePresentGLES(OrvexDisplaySurfaceGLES* surface)
{
    const GlesSurfaceFunctions& gl = GetGlesSurfaceFunctions();
    {
        ScopedContext scope(surface->context);
        if (Multisampled(surface))
        {
            const uint32_t resolveTarget = surface->targetFB ? surface->targetFB : surface->systemFB;
            // The resolve reads the multisample framebuffer and writes the draw one; both the blit
            // and the APPLE resolve work on these two bindings.
            GLES_CHK(gl.bindFramebuffer(kGL_READ_FRAMEBUFFER, surface->msaaFB));
            GLES_CHK(gl.bindFramebuffer(kGL_DRAW_FRAMEBUFFER, resolveTarget));
            const uint32_t depthStencil[2] = {kGL_DEPTH_ATTACHMENT, kGL_STENCIL_ATTACHMENT};
            // Only colour is resolved, so depth and stencil can be dropped before the copy instead
            // of being written out to memory.
            Discard(surface, kGL_READ_FRAMEBUFFER, 2, depthStencil);
            const int w = static_cast<int>(surface->targetW);
            const int h = static_cast<int>(surface->targetH);
            if (ContextAPI(surface) >= 3)
            {
                // Source and destination rectangles are equal because a multisample resolve cannot
                // scale. Stretching to the system size is left to GLESBlitToBackBuffer.
                if (gl.blitFramebuffer)
                    GLES_CHK(gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, kGL_COLOR_BUFFER_BIT, kGL_NEAREST));
            }
            else if (gl.resolveMultisampleFramebufferAPPLE)
            {
                GLES_CHK(gl.resolveMultisampleFramebufferAPPLE());
            }
        }
        // Comes after the resolve, since the pixels of a multisampled framebuffer cannot be read
        // directly. With a target framebuffer bound, the capture sees the frame before it is
        // scaled to the screen.
        if (surface->allowScreenshot && PlayerIsScreenshotPending())
        {
            GLES_CHK(gl.bindFramebuffer(kGL_FRAMEBUFFER, surface->targetFB ? surface->targetFB : surface->systemFB));
            PlayerCaptureScreenshot();
        }
    }

    // Called outside the scopes, with the caller's context current. The frame is resolved by now
    // but, for an offscreen target, not yet copied to the system framebuffer.
    if (OrvexAppController* controller = GetAppController())
        SendOnFrameResolved(controller->renderDelegate());

    // Without a target texture the frame is already in the system framebuffer and there is nothing
    // to copy.
    if (surface->targetColorRT)
    {
        // This copy runs in the main display's context, unlike the resolve and the discards, which
        // use the surface's own.
        ScopedContext scope(static_cast<QuartzCore::GLESContext*>(GetMainDisplayGLContext()));
        // Holds when CreateRenderBuffersGLES has run since the target texture was made; skipping
        // it after a rebuild can end the process here.
        if (!(surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0))
            SurfaceAssertFailed("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0",
                                "PreparePresentGLES", __LINE__);
        GLESSetBackBufferSurfaces(surface->systemColorBuffer, surface->systemDepthBuffer);
        GLESPreparePresent(surface->systemColorBuffer, surface->systemDepthBuffer);
        RenderSurfaceBase* source =
            surface->targetResolveColorBuffer ? surface->targetResolveColorBuffer : surface->targetColorBuffer;
        // Scales where the sizes differ, for instance from 1280x720 to 1920x1080.
        GLESBlitToBackBuffer(source, static_cast<int>(surface->targetW), static_cast<int>(surface->targetH),
                             static_cast<int>(surface->systemW), static_cast<int>(surface->systemH));
    }

    // Has to follow the copy above: the target's colour is thrown away here as well.
    if (supportsDiscard)
    {
        ScopedContext scope(surface->context);
        const uint32_t all[3] = {kGL_COLOR_ATTACHMENT0, kGL_DEPTH_ATTACHMENT, kGL_STENCIL_ATTACHMENT};
        if (surface->msaaFB)
            Discard(surface, kGL_READ_FRAMEBUFFER, 3, all);
        if (surface->targetFB)
        {
            GLES_CHK(gl.bindFramebuffer(kGL_FRAMEBUFFER, surface->targetFB));
            Discard(surface, kGL_FRAMEBUFFER, 3, all);
        }
        GLES_CHK(gl.bindFramebuffer(kGL_FRAMEBUFFER, surface->systemFB));
        // Starting at the second entry with a count of 2 leaves out colour, which PresentGLES
        // still has to show.
        Discard(surface, kGL_FRAMEBUFFER, 2, all + 1);
    }
}

void PresentGLES(OrvexDisplaySurfaceGLES* surface)
{
    // Nothing can be shown before CreateSystemRenderingSurfaceGLES has run or after its objects
    // are destroyed.
    if (!surface->context || !surface->systemColorRB)
        return;
    ScopedContext scope(surface->context);
    // PresentRenderbuffer is given the binding point and not a name, so the system colour buffer
    // must be the one bound.
    GLES_CHK(GetGlesSurfaceFunctions().bindRenderbuffer(kGL_RENDERBUFFER, surface->systemColorRB));
    QuartzCore::PresentRenderbuffer(surface->context, kGL_RENDERBUFFER);
    // With the window option the frame is shown on the desk too (the context is still current).
    if (UIKit::IsDeskWindowEnabled() && DisplayManager::Exists())
    {
        if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
            UIKit::PresentLayerInDeskWindow(surface->layer, main->view());
    }
}

void PrepareFrameRenderingGLES()
{
    DisplayConnection* main = DisplayManager::Exists() ? DisplayManager::Instance()->mainDisplay() : nullptr;
    if (!main || !main->surface())
        return;
    OrvexDisplaySurfaceGLES* surface = main->surfaceGLES();
    // Needed for each frame, because PreparePresentGLES leaves the engine on the system pair after
    // an offscreen copy. The target pair stands for the multisample, target or system framebuffer,
    // whichever CreateRenderBuffersGLES chose.
    GLESSetBackBufferSurfaces(surface->targetColorBuffer, surface->targetDepthBuffer);
}

// The frame hooks from here on are empty: GLES does its work per frame in the prepare and present
// functions above.
void StartFrameRenderingGLES(OrvexDisplaySurfaceGLES*) {}

void EndFrameRenderingGLES(OrvexDisplaySurfaceGLES*) {}

void TeardownFrameRenderingGLES() {}

// Touches the flags alone. Surfaces should be destroyed and rebuilt around it, since Multisampled
// answers false from here until InitRenderingGLES runs again.
void ResetGlesHelperForTesting()
{
    supportsDiscard = false;
    supportsMSAA = false;
    supportsPackedDepthStencil = false;
}
