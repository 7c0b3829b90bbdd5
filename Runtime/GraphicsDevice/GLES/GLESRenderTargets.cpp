/*
 * Keeps two records of the render targets, the requested one and the one GL has bound, and makes
 * the first the second only at activation. A request looks up or builds a framebuffer for its set
 * of surfaces and resets viewport and scissor; ActivateRenderTargetsGLES then binds it, handles
 * pending load actions and builds mip chains for the target just left. Discards marked in between
 * are sent when the next request arrives, while the old framebuffer is still bound. Everything
 * shares one static state, without locks, and the GL calls need the context current. Framebuffers
 * are cached by surface pointers, so a surface has to leave the cache before its storage goes.
 */
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <new>

namespace
{
// The device back ends log without a source file name.
void LogWarning(const char* message)
{
    LogMessage(message, 0, "", 0, kLogWarning, 0);
}
void LogError(const char* message)
{
    LogMessage(message, 0, "", 0, kLogError, 0);
}
// Invalidation names for the default framebuffer, which has no GL_COLOR_ATTACHMENT0 style
// attachment points; DiscardAttachmentsGLES picks between the two sets.
constexpr uint32_t kGL_COLOR_EXT = 0x1800;
constexpr uint32_t kGL_DEPTH_EXT = 0x1801;
constexpr uint32_t kGL_STENCIL_EXT = 0x1802;
constexpr uint32_t kGL_FRAMEBUFFER_BINDING = 0x8CA6;

// Framebuffer map key order: colour count, colour surfaces below it, depth, mip level, face. Load
// actions and discard flags belong to the request, not to the framebuffer.
struct SetupLess
{
    bool operator()(const RenderTargetSetup& a, const RenderTargetSetup& b) const
    {
        // Settling the count first means both setups have the same number of slots in the loop
        // below. Slots at or above the count are not compared, so stale pointers there cannot
        // split one framebuffer into two entries.
        if (a.colorCount != b.colorCount)
            return a.colorCount < b.colorCount;
        for (int i = 0; i < a.colorCount && i < kMaxSupportedRenderTargets; ++i)
            if (a.color[i] != b.color[i])
                return std::less<const RenderSurfaceBase*>()(a.color[i], b.color[i]);
        if (a.depth != b.depth)
            return std::less<const RenderSurfaceBase*>()(a.depth, b.depth);
        if (a.mipLevel != b.mipLevel)
            return a.mipLevel < b.mipLevel;
        return a.cubemapFace < b.cubemapFace;
    }
};

// Equality by the map's own order, so two setups are the same here exactly when they would share a
// framebuffer entry. Setups that differ only in load actions or discard flags count as the same.
bool SameTargets(const RenderTargetSetup& a, const RenderTargetSetup& b)
{
    SetupLess less;
    return !less(a, b) && !less(b, a);
}

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

struct RenderTargetsState
{
    // What the engine asked for last. It may be ahead of bound until the next activation.
    RenderTargetSetup requested;
    // What GL was last told to use. Its load actions are zeroed once handled and its discard flags
    // collect until the next request.
    RenderTargetSetup bound;
    // The setup made of the two surface records below. It is copied into requested and bound, so a
    // change here does not reach those copies by itself.
    RenderTargetSetup backBuffer;
    RenderSurfaceGLES backBufferColor;
    RenderSurfaceGLES backBufferDepth;
    uint32_t requestedFramebuffer = 0;
    uint32_t boundFramebuffer = 0;
    // True while bound matches requested in GL. Clearing it is how other code asks for a fresh
    // bind at the next activation.
    bool targetsActive = false;
    Rect requestedViewport, requestedScissor;
    // The last rectangles sent to GL, valid only while the matching flag below is true.
    Rect appliedViewport, appliedScissor;
    bool viewportApplied = false, scissorApplied = false;
    // Keys hold raw surface pointers and do not own them. An entry left behind by a dead surface
    // could match a new surface at the same address.
    std::map<RenderTargetSetup, uint32_t, SetupLess> framebuffers;
    // Names the shell registered for a setup: the shell owns them, the device never deletes them.
    std::set<uint32_t> registeredFramebuffers;
    RenderTargetsClearFunction clearFunction = nullptr;
};

// Constructed on first use. InitRenderTargetsGLES rebuilds the object in the same storage, so
// pointers to the back buffer surfaces keep their addresses.
RenderTargetsState& State()
{
    static RenderTargetsState state;
    return state;
}

// Unchecked downcast: every surface handed to this back end must really be a RenderSurfaceGLES.
// Null stays null.
RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

// A null colour gives a count of 0, that is a depth-only setup. Face -1 stands for no particular
// face, and AttachColor maps it to the first one for a cube map.
RenderTargetSetup MakeSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = color ? 1 : 0;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    return setup;
}

// Skips the GL call when the rectangle is already in force. The cache survives framebuffer
// switches because viewport and scissor are context state in GL, not framebuffer state; code that
// changes them directly must call ForgetViewportScissorGLES.
void ApplyRect(const Rect& requested, Rect& applied, bool& wasApplied, bool viewport)
{
    if (wasApplied && applied == requested)
        return;
    if (viewport)
        GLESEntryPoints.glViewport(requested.x, requested.y, requested.width, requested.height);
    else
        GLESEntryPoints.glScissor(requested.x, requested.y, requested.width, requested.height);
    applied = requested;
    wasApplied = true;
}

// Copies the request into the bound record, then binds the framebuffer, sets its draw buffers and
// sends the rectangles. It does not touch targetsActive, load actions or mip chains; those are
// left to the caller.
void Apply(const RenderTargetSetup& setup)
{
    RenderTargetsState& s = State();
    s.bound = setup;
    s.boundFramebuffer = s.requestedFramebuffer;
    GLESEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, s.boundFramebuffer);
    const GraphicsCapsGLES& gles = gGraphicsCaps.gles;
    // The default framebuffer gets a draw buffer list only where the caps allow it. Other
    // framebuffers get one whenever the entry point is there.
    if (gles.hasDrawBuffers && GLESEntryPoints.glDrawBuffers &&
        !(s.boundFramebuffer == 0 && !gles.drawBuffersOnDefaultFramebuffer))
    {
        GLenum buffers[kMaxSupportedRenderTargets];
        const int count = std::min<int>(setup.colorCount, kMaxSupportedRenderTargets);
        for (int i = 0; i < count; ++i)
        {
            // Entry i may only name attachment i or GL_NONE in OpenGL ES. With a real colour 0 and
            // a dummy colour 1 the list is GL_COLOR_ATTACHMENT0, GL_NONE, so output 1 is thrown
            // away while output 0 keeps its place.
            if (s.boundFramebuffer == 0)
                buffers[i] = GL_BACK;
            else if (IsDummySurfaceGLES(setup.color[i]))
                buffers[i] = GL_NONE;
            else
                buffers[i] = GL_COLOR_ATTACHMENT0 + i;
        }
        // A depth-only setup passes a count of 0, which turns off every colour output of the
        // framebuffer.
        GLESEntryPoints.glDrawBuffers(count, buffers);
    }
    ApplyRect(s.requestedViewport, s.appliedViewport, s.viewportApplied, true);
    ApplyRect(s.requestedScissor, s.appliedScissor, s.scissorApplied, false);
}

// Records the request without binding it. Both rectangles are reset to the full size of the new
// target, so a custom viewport or scissor must be set after the targets, not before.
void RequestTargets(const RenderTargetSetup& setup)
{
    RenderTargetsState& s = State();
    // The flagged attachments go while their framebuffer is still bound in GL.
    DiscardAttachmentsGLES(s.bound.colorDiscard, s.bound.depthDiscard != 0);
    s.requested = setup;
    s.targetsActive = false;
    // Colour 0 decides the size and depth is the fallback. With neither, the previous rectangles
    // stay.
    const RenderSurfaceBase* sized = setup.colorCount > 0 && setup.color[0] ? setup.color[0] : setup.depth;
    if (sized)
    {
        s.requestedViewport = {0, 0, sized->width, sized->height};
        s.requestedScissor = s.requestedViewport;
    }
    s.requestedFramebuffer = FindOrCreateFramebufferGLES(setup);
}

// Attaches one colour surface to the framebuffer currently bound in GL. A surface without a
// texture name or without an internal format goes in as a renderbuffer, where mip level and face
// play no part.
void AttachColor(int index, const RenderSurfaceGLES* surface, int mipLevel, int face)
{
    const GraphicsCaps& caps = gGraphicsCaps;
    const uint32_t attachment = GL_COLOR_ATTACHMENT0 + index;
    const uint32_t texture = GetGLESTextureName(surface->textureID);
    if (texture == 0 || surface->internalFormat == 0)
    {
        GLESEntryPoints.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface->renderbuffer);
        return;
    }
    int level = mipLevel;
    if (!caps.gles.hasRenderToMipLevels)
    {
        if (mipLevel != 0)
            LogWarning("Warning: Rendering to mipmap levels other than zero is not supported on this device.");
        level = 0;
    }
    if (surface->dimension == kTexDimCUBE)
    {
        uint32_t target = GL_TEXTURE_CUBE_MAP_POSITIVE_X;
        // Out of range faces are clamped: -1 becomes the positive X face and 7 becomes negative Z.
        // In between the GL face enums are consecutive, so face 2 is positive X + 2, the positive
        // Y face.
        if (face > 5)
            target = GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
        else if (face >= 0)
            target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        GLESEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture, level);
    }
    else if (surface->samples > 1 && caps.gles.hasMSAARenderToTexture &&
             GLESExtensionFunctions.glFramebufferTexture2DMultisample)
    {
        GLESExtensionFunctions.glFramebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture,
                                                                 level, surface->samples);
    }
    else
    {
        GLESEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, level);
    }
}

void AttachDepth(const RenderSurfaceGLES* surface)
{
    const GraphicsCaps& caps = gGraphicsCaps;
    // Both the device and the format must offer stencil. Attaching a depth-only format at the
    // stencil point would leave the framebuffer incomplete.
    const bool hasStencil = caps.hasStencil &&
                            (surface->internalFormat == kGL_DEPTH_STENCIL_OES ||
                             surface->internalFormat == GL_DEPTH24_STENCIL8 ||
                             surface->internalFormat == GL_DEPTH32F_STENCIL8);
    const uint32_t texture = GetGLESTextureName(surface->textureID);
    if (texture == 0)
    {
        GLESEntryPoints.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                                  surface->renderbuffer);
        // Name 0 detaches, so a surface without stencil leaves this point empty.
        GLESEntryPoints.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                  hasStencil ? surface->renderbuffer : 0);
        return;
    }
    GLESEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    // Textures need one more capability than renderbuffers before their stencil part is attached.
    GLESEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                           hasStencil && caps.hasRenderTargetStencil ? texture : 0, 0);
}

// The label of a surface's GL object; false when it has none to read.
bool ReadSurfaceLabel(const RenderSurfaceGLES* surface, char (&label)[128])
{
    label[0] = 0;
    GLsizei length = 0;
    if (const uint32_t texture = GetGLESTextureName(surface->textureID))
        GLESExtensionFunctions.glGetObjectLabelEXT(GL_TEXTURE, texture, sizeof(label), &length, label);
    else if (surface->renderbuffer != 0)
        GLESExtensionFunctions.glGetObjectLabelEXT(GL_RENDERBUFFER, surface->renderbuffer, sizeof(label), &length,
                                                   label);
    else
        return false;
    // Forces a terminator inside the array whatever length was reported: 5 ends the text at index
    // 5, a negative value at 0 and 200 at 127.
    label[std::min<GLsizei>(std::max<GLsizei>(length, 0), sizeof(label) - 1)] = 0;
    return true;
}

// Gives the framebuffer the label its surfaces share, and none when they disagree. Colour and
// depth both called "Shadow" name it "Shadow"; "Shadow" with "Main" leaves it unnamed.
void LabelFramebuffer(const RenderTargetSetup& setup, uint32_t framebuffer)
{
    if (!gGraphicsCaps.gles.hasDebugLabel || !GLESExtensionFunctions.glGetObjectLabelEXT ||
        !GLESExtensionFunctions.glLabelObjectEXT)
        return;
    char common[128] = {};
    bool haveLabel = false;
    // Returns false only on a mismatch. A surface with no GL object is passed over, but an object
    // with an empty label takes part and disagrees with a named one.
    auto consider = [&](const RenderSurfaceGLES* surface) {
        char label[128];
        if (!ReadSurfaceLabel(surface, label))
            return true;
        if (!haveLabel)
        {
            std::memcpy(common, label, sizeof(common));
            haveLabel = true;
            return true;
        }
        return std::strcmp(common, label) == 0;
    };
    for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (!IsDummySurfaceGLES(setup.color[i]) && !consider(AsGLES(setup.color[i])))
            return;
    if (setup.depth && !consider(AsGLES(setup.depth)))
        return;
    // Length 0 tells the extension that the text is null-terminated.
    if (haveLabel)
        GLESExtensionFunctions.glLabelObjectEXT(GL_FRAMEBUFFER, framebuffer, 0, common);
}

const char* FramebufferStatusText(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "incomplete dimensions";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "unsupported";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "incomplete multisample";
    default: return "unknown status";
    }
}

// Clears to opaque black, depth 1 and stencil 0. A registered clear function replaces the direct
// GL path entirely, so whoever registers it has to honour the same flags.
void ClearAtActivation(uint32_t flags)
{
    const float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    RenderTargetsState& s = State();
    if (s.clearFunction)
    {
        s.clearFunction(flags, color, 1.0f, 0);
        return;
    }
    GLbitfield mask = 0;
    if (flags & kGfxClearColor)
    {
        GLESEntryPoints.glClearColor(color[0], color[1], color[2], color[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kGfxClearDepthStencil)
    {
        GLESEntryPoints.glClearDepthf(1.0f);
        GLESEntryPoints.glClearStencil(0);
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    GLESEntryPoints.glClear(mask);
}
} // namespace

void InitRenderTargetsGLES(RenderSurfaceHandle& outColor, RenderSurfaceHandle& outDepth)
{
    RenderTargetsState& s = State();
    // The clear function is set separately from initialisation, so it is carried over the reset.
    const RenderTargetsClearFunction clear = s.clearFunction;
    // Destroying and rebuilding in place empties every record at once. Framebuffer names in the
    // old map are dropped without a GL delete.
    s.~RenderTargetsState();
    new (&s) RenderTargetsState();
    s.clearFunction = clear;
    s.backBufferColor.samples = 1;
    s.backBufferColor.backBuffer = 1;
    s.backBufferColor.colorSurface = 1;
    s.backBufferDepth.samples = 1;
    s.backBufferDepth.backBuffer = 1;
    s.backBuffer = MakeSetup(&s.backBufferColor, &s.backBufferDepth);
    // The back buffer starts out as GL's default framebuffer, name 0, so the first lookup finds it
    // and generates nothing.
    s.framebuffers[s.backBuffer] = 0;
    s.requested = s.backBuffer;
    s.bound = s.backBuffer;
    // The handles point into the static state. DestroyRenderSurfaceGLES refuses surfaces marked
    // backBuffer, so they cannot be freed through it.
    outColor = RenderSurfaceHandle(&s.backBufferColor);
    outDepth = RenderSurfaceHandle(&s.backBufferDepth);
}

RenderSurfaceGLES* GetBackBufferColorSurfaceGLES()
{
    return &State().backBufferColor;
}

RenderSurfaceGLES* GetBackBufferDepthSurfaceGLES()
{
    return &State().backBufferDepth;
}

// Returns false and changes nothing when the same targets are already requested; then viewport and
// scissor keep their values too. Only a real change is counted in the frame statistics.
bool SetRenderTargetsGLES(const RenderTargetSetup& setup)
{
    RenderTargetsState& s = State();
    if (SameTargets(setup, s.requested))
        return false;
    if (GfxDeviceExists())
        ++RealGfxDevice().GetFrameStats().m_RenderTargetChanges;
    RequestTargets(setup);
    return true;
}

// Goes to RequestTargets directly, without the same-targets check, so an activation follows even
// when the back buffer was already requested. The non-zero load actions make that activation run
// its discard or clear step.
void RequestBackBufferGLES()
{
    RenderTargetsState& s = State();
    s.backBuffer.colorLoadAction[0] = 2;
    s.backBuffer.depthLoadAction = 2;
    s.backBufferColor.loadAction = 2;
    s.backBufferDepth.loadAction = 2;
    RequestTargets(s.backBuffer);
}

// Brings GL in line with the request; repeated calls cost nothing until something clears
// targetsActive. Binding comes first because the discard and clear steps act on the bound
// framebuffer.
void ActivateRenderTargetsGLES()
{
    RenderTargetsState& s = State();
    if (s.targetsActive)
        return;
    // Has to be read before Apply overwrites the bound record; the mip chain step below needs the
    // old target.
    RenderSurfaceGLES* previousColor = s.bound.colorCount > 0 ? AsGLES(s.bound.color[0]) : nullptr;
    Apply(s.requested);

    const uint8_t colorLoad = s.bound.colorCount > 0 ? s.bound.colorLoadAction[0] : 0;
    const uint8_t depthLoad = s.bound.depthLoadAction;
    if (colorLoad != 0 || depthLoad != 0)
    {
        const GraphicsCapsGLES& gles = gGraphicsCaps.gles;
        // Discard and clear are independent device choices. Discarding first tells the driver not
        // to load old contents, and the clear then gives them defined values.
        if (gles.discardOnTargetActivation)
        {
            uint8_t colorFlags[kMaxSupportedRenderTargets] = {};
            colorFlags[0] = colorLoad != 0;
            DiscardAttachmentsGLES(colorFlags, depthLoad != 0);
        }
        if (gles.clearOnTargetActivation)
            ClearAtActivation((colorLoad ? kGfxClearColor : 0u) | (depthLoad ? kGfxClearDepthStencil : 0u));
        // Marks the load actions as handled in the bound copy and on the surfaces themselves.
        s.bound.colorLoadAction[0] = 0;
        s.bound.depthLoadAction = 0;
        if (s.bound.colorCount > 0 && s.bound.color[0])
            s.bound.color[0]->loadAction = 0;
        if (s.bound.depth)
            s.bound.depth->loadAction = 0;
    }

    // A mip-mapped render texture gets its chain when rendering into it ends.
    const uint32_t autoMips = kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips;
    // Both flag bits must be set; a surface that merely has mip levels is left alone. This happens
    // after the switch, so the texture is no longer being rendered into.
    if (previousColor && (previousColor->flags & autoMips) == autoMips && GfxDeviceExists())
    {
        // glGenerateMipmap works on the texture bound to the active unit, so the old target is
        // bound through the device first, which also keeps the device's own texture tracking
        // involved.
        RealGfxDevice().SetTexture(kShaderFragment, 0, 0, previousColor->textureID,
                                  static_cast<TextureDimension>(previousColor->dimension),
                                  std::numeric_limits<float>::infinity());
        GLESEntryPoints.glGenerateMipmap(previousColor->dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP
                                                                                : GL_TEXTURE_2D);
    }
    s.targetsActive = true;
}

bool AreRenderTargetsActiveGLES()
{
    return State().targetsActive;
}

// Before activation the rectangle is only stored and Apply sends it later; with targets active it
// goes to GL at once.
void SetViewportGLES(const int rect[4])
{
    RenderTargetsState& s = State();
    s.requestedViewport = {rect[0], rect[1], rect[2], rect[3]};
    if (s.targetsActive)
        ApplyRect(s.requestedViewport, s.appliedViewport, s.viewportApplied, true);
}

void SetScissorGLES(const int rect[4])
{
    RenderTargetsState& s = State();
    s.requestedScissor = {rect[0], rect[1], rect[2], rect[3]};
    if (s.targetsActive)
        ApplyRect(s.requestedScissor, s.appliedScissor, s.scissorApplied, false);
}

// For use after something else has changed viewport or scissor in GL: the cached values can no
// longer be used to skip calls.
void ForgetViewportScissorGLES()
{
    RenderTargetsState& s = State();
    s.viewportApplied = false;
    s.scissorApplied = false;
    // The next activation re-issues them, so make sure there is one.
    s.targetsActive = false;
}

const RenderTargetSetup& GetRequestedRenderTargetsGLES()
{
    return State().requested;
}

const RenderTargetSetup& GetBoundRenderTargetsGLES()
{
    return State().bound;
}

const RenderTargetSetup& GetBackBufferRenderTargetsGLES()
{
    return State().backBuffer;
}

uint32_t GetBoundFramebufferGLES()
{
    return State().boundFramebuffer;
}

uint32_t GetRequestedFramebufferGLES()
{
    return State().requestedFramebuffer;
}

// Null for an index below 0 or at or above the colour count, so callers can probe slots freely.
RenderSurfaceBase* GetRequestedColorSurfaceGLES(int index)
{
    const RenderTargetSetup& setup = State().requested;
    return index >= 0 && index < setup.colorCount && index < kMaxSupportedRenderTargets ? setup.color[index] : nullptr;
}

RenderSurfaceBase* GetRequestedDepthSurfaceGLES()
{
    return State().requested.depth;
}

int GetRequestedRenderTargetCountGLES()
{
    return State().requested.colorCount;
}

RenderSurfaceBase* GetBoundColorSurfaceGLES(int index)
{
    const RenderTargetSetup& setup = State().bound;
    return index >= 0 && index < setup.colorCount && index < kMaxSupportedRenderTargets ? setup.color[index] : nullptr;
}

RenderSurfaceBase* GetBoundDepthSurfaceGLES()
{
    return State().bound.depth;
}

// A null surface counts as a dummy, so an empty colour slot gets GL_NONE in Apply and is skipped
// when labelling.
bool IsDummySurfaceGLES(const RenderSurfaceBase* surface)
{
    return surface == nullptr || (surface->flags & kSurfaceCreateDummy) != 0;
}

// A cache hit makes no GL call. A miss builds the framebuffer and puts back the previous binding,
// so callers may use it at any time without upsetting the bound record.
uint32_t FindOrCreateFramebufferGLES(const RenderTargetSetup& setup)
{
    RenderTargetsState& s = State();
    auto found = s.framebuffers.find(setup);
    if (found != s.framebuffers.end())
        return found->second;

    GLuint framebuffer = 0;
    GLESEntryPoints.glGenFramebuffers(1, &framebuffer);
    GLint saved = 0;
    // The binding is asked from GL rather than taken from boundFramebuffer, so it is restored
    // correctly even if other code has bound something.
    GLESEntryPoints.glGetIntegerv(kGL_FRAMEBUFFER_BINDING, &saved);
    GLESEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (setup.color[i])
            AttachColor(i, AsGLES(setup.color[i]), setup.mipLevel, setup.cubemapFace);
    if (setup.depth)
        AttachDepth(AsGLES(setup.depth));

    const GLenum status = GLESEntryPoints.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        // Still recorded and used, as before; but no longer silently.
        char message[128];
        std::snprintf(message, sizeof(message), "OpenGL ES framebuffer %u is incomplete: status 0x%04X (%s)",
                      framebuffer, status, FramebufferStatusText(status));
        LogWarning(message);
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        for (GLenum attachment : attachments)
        {
            GLint type = 0, name = 0;
            GLESEntryPoints.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            GLESEntryPoints.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        }
    }
    LabelFramebuffer(setup, framebuffer);

    GLESEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
    // Stored even when incomplete, so the warning appears once per setup and not at every lookup.
    s.framebuffers[setup] = framebuffer;
    return framebuffer;
}

// Builds a setup with this surface alone, in the colour or the depth slot by its colorSurface
// flag. The const_cast only serves the key's pointer type.
uint32_t GetFramebufferForSurfaceGLES(const RenderSurfaceGLES* surface)
{
    RenderSurfaceGLES* mutableSurface = const_cast<RenderSurfaceGLES*>(surface);
    if (!surface || surface->colorSurface)
        return FindOrCreateFramebufferGLES(MakeSetup(mutableSurface, nullptr));
    return FindOrCreateFramebufferGLES(MakeSetup(nullptr, mutableSurface));
}

// Erases each entry that uses the surface in any slot and deletes its framebuffer. The requested
// and bound records are not updated here; DestroyRenderSurfaceGLES repairs them afterwards.
void RemoveSurfaceFromFramebuffersGLES(const RenderSurfaceBase* surface)
{
    RenderTargetsState& s = State();
    GLint saved = 0;
    GLESEntryPoints.glGetIntegerv(kGL_FRAMEBUFFER_BINDING, &saved);
    for (auto it = s.framebuffers.begin(); it != s.framebuffers.end();)
    {
        const RenderTargetSetup& key = it->first;
        bool uses = key.depth == surface;
        for (int i = 0; i < key.colorCount && i < kMaxSupportedRenderTargets && !uses; ++i)
            uses = key.color[i] == surface;
        if (!uses)
        {
            ++it;
            continue;
        }
        GLuint framebuffer = it->second;
        // Name 0 is the default framebuffer, whose attachments cannot be changed and which cannot
        // be deleted; only its entry goes.
        if (framebuffer != 0)
        {
            GLESEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            // Texture 0 detaches whatever is at the point, renderbuffers included.
            for (int i = 0; i < key.colorCount && i < kMaxSupportedRenderTargets; ++i)
                GLESEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
            if (key.depth)
            {
                GLESEntryPoints.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
                GLESEntryPoints.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            }
            // A framebuffer bound now stays what GL falls back to after the delete.
            GLESEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
            GLESEntryPoints.glDeleteFramebuffers(1, &framebuffer);
            // GL has just fallen back to 0. Keeping the old name would make the next matching
            // entry bind a deleted framebuffer again.
            if (static_cast<GLuint>(saved) == framebuffer)
                saved = 0;
        }
        // The key reference points into this entry, so erasing has to come last.
        it = s.framebuffers.erase(it);
    }
}

// With deleteNames false the map is emptied without any GL call.
void ClearFramebufferMapGLES(bool deleteNames)
{
    RenderTargetsState& s = State();
    for (auto& entry : s.framebuffers)
        if (deleteNames && entry.second != 0 && !SameTargets(entry.first, s.backBuffer))
            GLESEntryPoints.glDeleteFramebuffers(1, &entry.second);
    s.framebuffers.clear();
    s.registeredFramebuffers.clear();
}

int GetFramebufferCountGLES()
{
    return static_cast<int>(State().framebuffers.size());
}

// Tells the driver that contents of the bound framebuffer need not be kept. It relies on the bound
// record matching GL, and colorFlags needs an entry for each bound colour. Without the capability
// or the entry point it does nothing.
void DiscardAttachmentsGLES(const uint8_t* colorFlags, bool depth)
{
    if (!gGraphicsCaps.gles.hasDiscardFramebuffer || !GLESEntryPoints.glInvalidateFramebuffer)
        return;
    RenderTargetsState& s = State();
    const bool defaultFramebuffer = s.boundFramebuffer == 0;
    // Room for every colour plus depth and stencil. Flags 1, 0 with depth on a framebuffer object
    // give colour attachment 0, depth and stencil, a count of 3.
    GLenum list[kMaxSupportedRenderTargets + 2];
    int count = 0;
    for (int i = 0; i < s.bound.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (colorFlags[i])
            list[count++] = defaultFramebuffer ? kGL_COLOR_EXT : GL_COLOR_ATTACHMENT0 + i;
    if (depth)
    {
        list[count++] = defaultFramebuffer ? kGL_DEPTH_EXT : GL_DEPTH_ATTACHMENT;
        list[count++] = defaultFramebuffer ? kGL_STENCIL_EXT : GL_STENCIL_ATTACHMENT;
    }
    if (count > 0)
        GLESEntryPoints.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, list);
}

void DiscardBoundDepthStencilGLES()
{
    const uint8_t none[kMaxSupportedRenderTargets] = {};
    DiscardAttachmentsGLES(none, true);
}

// Only marks the surface; no GL call is made here. If the surface is bound, the flag set on the
// bound record is acted on by the next RequestTargets.
void DiscardContentsGLES(RenderSurfaceBase* surface)
{
    if (!surface)
        return;
    surface->loadAction = gGraphicsCaps.hasTiledGPU ? 2 : 0;
    RenderTargetsState& s = State();
    if (!gGraphicsCaps.gles.hasDiscardFramebuffer)
        return;
    if (surface->colorSurface)
    {
        if (s.requested.colorCount > 0 && s.bound.colorCount > 0 && s.bound.color[0] == surface)
            s.bound.colorDiscard[0] = 1;
    }
    else if (s.bound.depth == surface)
    {
        s.bound.depthDiscard = 1;
    }
}

void ResolveColorSurfaceGLES(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!source || !destination || !source->colorSurface || !destination->colorSurface)
    {
        LogWarning("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    RenderSurfaceGLES* src = AsGLES(source);
    RenderSurfaceGLES* dst = AsGLES(destination);
    // The source must be a renderbuffer and the destination a texture.
    if (GetGLESTextureName(dst->textureID) == 0 || src->renderbuffer == 0)
    {
        LogWarning("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // ResolveInto receives only the destination, so the requested targets have to be bound in GL
    // before it runs.
    ActivateRenderTargetsGLES();
    ResolveInto(dst);
}

// Order matters: framebuffers that use the surface go first, then the records that name it are
// redirected, and the storage is freed last. A null or back buffer handle is left as it is.
void DestroyRenderSurfaceGLES(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    if (!surface || surface->backBuffer)
        return;
    RemoveSurfaceFromFramebuffersGLES(surface);

    RenderTargetsState& s = State();
    const bool inRequested = RenderTargetSetupUses(s.requested, surface);
    const bool inBound = RenderTargetSetupUses(s.bound, surface);
    // Three cases: requested and bound switches GL to the back buffer now; requested only changes
    // the request and leaves binding to the next activation; bound only puts the still valid
    // request in force. Without this, later code would read a freed surface through these records.
    if (inRequested)
    {
        LogError("RenderTexture warning: Destroying active render texture. Switching to main context.");
        s.requested = s.backBuffer;
        s.requestedFramebuffer = FindOrCreateFramebufferGLES(s.backBuffer);
        s.targetsActive = false;
        if (inBound)
        {
            Apply(s.requested);
            s.targetsActive = true;
        }
    }
    else if (inBound)
    {
        // GL still holds the dying surface: put the requested targets back at once.
        Apply(s.requested);
        s.targetsActive = true;
    }
    DestroySurfaceStorage(AsGLES(surface));
    handle.Reset();
}

void SetRenderTargetsClearFunctionGLES(RenderTargetsClearFunction function)
{
    State().clearFunction = function;
}

void GLESSetBackBufferSurfaces(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth)
{
    RenderTargetsState& s = State();
    // Compared before the setup is replaced, since a null colour changes the key and the old
    // request would no longer match.
    const bool backBufferRequested = SameTargets(s.requested, s.backBuffer);
    const auto old = s.framebuffers.find(s.backBuffer);
    if (old != s.framebuffers.end())
    {
        const uint32_t name = old->second;
        // The key is made of the addresses of the static records, which do not change when their
        // contents do. Left in place, the old entry would be found again for the new surfaces.
        s.framebuffers.erase(old);
        // The device made it for the previous surfaces: nothing can use it again.
        if (name != 0 && s.registeredFramebuffers.count(name) == 0)
        {
            GLESEntryPoints.glDeleteFramebuffers(1, &name);
            // Deleting the bound framebuffer binds the default one.
            if (s.boundFramebuffer == name)
            {
                // Follows GL, and makes the next activation bind again.
                s.boundFramebuffer = 0;
                s.targetsActive = false;
            }
        }
    }
    // A null surface leaves its stored record as it was. Null colour also drops the colour slot
    // from the setup below, while the depth record always stays in it.
    if (color)
        s.backBufferColor = *color;
    if (depth)
        s.backBufferDepth = *depth;
    // The records stay the device's back buffer whatever the shell's copies said.
    s.backBufferColor.backBuffer = 1;
    s.backBufferColor.colorSurface = 1;
    s.backBufferDepth.backBuffer = 1;
    s.backBufferDepth.colorSurface = 0;
    const RenderTargetSetup previous = s.backBuffer;
    s.backBuffer = MakeSetup(color ? &s.backBufferColor : nullptr, &s.backBufferDepth);
    // MakeSetup starts afresh, so load actions set earlier are carried over.
    s.backBuffer.colorLoadAction[0] = previous.colorLoadAction[0];
    s.backBuffer.depthLoadAction = previous.depthLoadAction;
    const uint32_t framebuffer = FindOrCreateFramebufferGLES(s.backBuffer);
    if (backBufferRequested)
    {
        // requested is a copy, so it must be refreshed along with its framebuffer name.
        s.requested = s.backBuffer;
        s.requestedFramebuffer = framebuffer;
        s.targetsActive = false;
    }
}

// Wraps plain renderbuffer names in temporary surfaces, which are copied by the call below. Colour
// 0 gives a depth-only back buffer; depth 0 still passes a depth record, with format 0 and
// therefore no stencil attachment.
void GLESSetBackBufferRenderbuffers(uint32_t colorRenderbuffer, uint32_t depthRenderbuffer, int width, int height)
{
    RenderSurfaceGLES color;
    color.width = width;
    color.height = height;
    color.renderbuffer = colorRenderbuffer;
    color.colorSurface = 1;
    RenderSurfaceGLES depth;
    depth.width = width;
    depth.height = height;
    depth.renderbuffer = depthRenderbuffer;
    // The shell's depth buffer carries stencil; the format says so to the attachment code.
    depth.internalFormat = depthRenderbuffer ? GL_DEPTH24_STENCIL8 : 0;
    GLESSetBackBufferSurfaces(colorRenderbuffer ? &color : nullptr, &depth);
}

// Requests the pair without the same-targets check. If the pair was registered through
// GLESResolveMSAA, the lookup yields that framebuffer instead of building one.
void GLESPreparePresent(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    RequestTargets(MakeSetup(color, depth));
}

// Performs no resolve and no GL call: it records an existing framebuffer for this pair of
// surfaces, so later lookups return it. The surfaces are remembered by pointer and must outlive
// the entry.
void GLESResolveMSAA(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer)
{
    RenderTargetsState& s = State();
    s.framebuffers[MakeSetup(color, depth)] = framebuffer;
    s.registeredFramebuffers.insert(framebuffer);
}

// The handles are dropped; the surfaces stay reachable through the back buffer getters.
void InitializeRenderTargetsGLES()
{
    RenderSurfaceHandle color, depth;
    InitRenderTargetsGLES(color, depth);
}

void ForgetAllFramebuffersGLES()
{
    ClearFramebufferMapGLES(false);
}

void ForgetAppliedViewportGLES()
{
    ForgetViewportScissorGLES();
}

void SetViewportGLES(int x, int y, int width, int height)
{
    const int rect[4] = {x, y, width, height};
    SetViewportGLES(rect);
}

void SetScissorRectGLES(int x, int y, int width, int height)
{
    const int rect[4] = {x, y, width, height};
    SetScissorGLES(rect);
}

// Active here means requested: right after a request and before activation, this can differ from
// what GL has bound.
RenderSurfaceBase* GetActiveRenderColorSurfaceGLES(int index)
{
    return GetRequestedColorSurfaceGLES(index);
}

RenderSurfaceBase* GetActiveRenderDepthSurfaceGLES()
{
    return GetRequestedDepthSurfaceGLES();
}

int GetActiveRenderTargetCountGLES()
{
    return GetRequestedRenderTargetCountGLES();
}

// Also updates the requested copy when the back buffer is the current request. The values are
// looked at only during an activation, so with targets already active nothing happens until the
// next one.
void SetBackBufferLoadActionsGLES(uint8_t colorLoadAction, uint8_t depthLoadAction)
{
    RenderTargetsState& s = State();
    s.backBuffer.colorLoadAction[0] = colorLoadAction;
    s.backBuffer.depthLoadAction = depthLoadAction;
    if (SameTargets(s.requested, s.backBuffer))
    {
        s.requested.colorLoadAction[0] = colorLoadAction;
        s.requested.depthLoadAction = depthLoadAction;
    }
}
