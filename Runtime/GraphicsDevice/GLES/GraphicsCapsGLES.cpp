/*
 * Probes the current OpenGL ES context and records what it can do in a GraphicsCaps, binding
 * optional entry points on the way. InitCaps has to run first: it empties the kept extension
 * string, reads limits and GPU family flags, and sets glesCaps. One of the two Load functions then
 * fills the version-dependent function slots and the flags tied to them, using those family flags.
 * InitTextureFormatCaps decides texture and render target formats, partly by building small test
 * framebuffers. The InitExtensionCaps functions come last, since they read or override results of
 * the earlier steps. Extension checks share one cached string, matched by whole words.
 */
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESShaderCache.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Null until InitCaps reaches its end; from then on it points into the GraphicsCaps passed there,
// so that object has to outlive every use of this pointer.
GraphicsCapsGLES* glesCaps = nullptr;

namespace
{
enum : int
{
    kRendererGLES20 = 8,
    kRendererGLES30 = 11,
};

constexpr GLenum kMaxSamplesEXT = 0x8D57;
constexpr GLenum kMaxSamplesIMG = 0x9135;
constexpr GLenum kMaxTextureMaxAnisotropyEXT = 0x84FF;

// The kept extension string of GfxExtensionQuery.
std::string s_Extensions;
// Kept apart from the string itself so that an empty list, once read, counts as an answer and is
// not asked for again.
bool s_ExtensionsRead = false;

bool Ext(const char* name)
{
    return GfxExtensionQuery(name);
}

GLint GetInteger(GLenum pname)
{
    // Starts at 0 because a failing glGetIntegerv leaves its output untouched; callers then see 0
    // rather than garbage.
    GLint value = 0;
    GLESEntryPoints.glGetIntegerv(pname, &value);
    return value;
}

std::string GetGLText(GLenum name)
{
    const GLubyte* text = GLESEntryPoints.glGetString(name);
    // glGetString answers null on error, and building a std::string from null is undefined, so a
    // placeholder text stands in.
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string("<unknown>");
}

// Casts an untyped address to the slot's own function type, which is deduced from the slot. The
// compiler cannot check that the address matches that signature, so pairing the right name with
// the right slot is up to the caller.
template <class Function>
void Store(Function& slot, void* function)
{
    slot = reinterpret_cast<Function>(function);
}

// Overwrites the slot with whatever the lookup returns, null included. A slot filled this way has
// to be tested before a feature flag built on it is set.
template <class Function>
void Lookup(Function& slot, const GLESFunctionSource& source, const char* name)
{
    Store(slot, LookupGLESFunction(source, name));
}

int ClampInt(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

bool ProgramCacheUsable()
{
    return ProgramBinaryCacheUsable();
}

// The target-activation rule shared by both versions: discarding needs the discard function.
void ApplyTargetActivationRule(GraphicsCapsGLES& gles)
{
    if (gles.discardOnTargetActivation && !gles.hasDiscardFramebuffer)
    {
        // Example: an Adreno on ES 2.0 without GL_EXT_discard_framebuffer arrives with discard on
        // and leaves with discard off and clear on, so target activation still has one way to
        // start fresh. With the ES 3.0 loader the discard flag is already true, and nothing
        // changes here.
        gles.discardOnTargetActivation = false;
        gles.clearOnTargetActivation = true;
    }
}
} // namespace

// Finds a name as a whole word in a whitespace-separated list. A plain substring search would
// report GL_EXT_texture as present when the list only holds GL_EXT_texture_rg.
bool ExtensionListContains(const char* extensions, const char* name)
{
    // A name containing whitespace could match across two neighbouring entries, and an empty name
    // would match everywhere, so both are answered with false.
    if (!extensions || !name || !*name || std::strpbrk(name, " \t\r\n"))
        return false;
    const size_t length = std::strlen(name);
    // A rejected hit does not end the search: the name may first occur inside a longer entry and
    // stand alone later, so the scan resumes one character further on.
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name))
    {
        const bool startsWord = at == extensions || at[-1] == ' ' || at[-1] == '\t' || at[-1] == '\n';
        // Stays in bounds: strstr matched length characters here, so this index is at worst the
        // terminator.
        const char end = at[length];
        const bool endsWord = end == '\0' || end == ' ' || end == '\t' || end == '\n' || end == '\r';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// Reads the driver's list on the first successful call and answers later calls from the copy,
// until ResetGfxExtensionQuery drops it. Calls made before the entry points are loaded or a
// context is current answer false.
bool GfxExtensionQuery(const char* name)
{
    if (!s_ExtensionsRead)
    {
        const GLubyte* text = GLESEntryPoints.glGetString ? GLESEntryPoints.glGetString(GL_EXTENSIONS) : nullptr;
        if (!text)
            return false; // nothing kept: a later query (once a context answers) reads again
        // Copied because the returned text belongs to the GL implementation and is tied to its
        // context.
        s_Extensions = reinterpret_cast<const char*>(text);
        s_ExtensionsRead = true;
    }
    return ExtensionListContains(s_Extensions.c_str(), name);
}

// Has to be called when the context changes, otherwise GfxExtensionQuery keeps answering from the
// old context's list. InitCaps does so before its first extension check.
void ResetGfxExtensionQuery()
{
    s_Extensions.clear();
    s_ExtensionsRead = false;
}

// Estimates graphics memory as a quarter of physical memory after rounding up to a power of two.
// 3000 MB rounds to 4096 and gives 1024; 1024 MB is already a power and gives 256.
float VideoMemoryMBFromPhysical(int physicalMB)
{
    // 0 means unknown: keep the conservative start value. In 64 bits so 1 MB (clz of 0) and sizes
    // at or above 2 GB stay defined.
    if (physicalMB <= 0)
        return 16.0f;
    // The loop stops at the first power not below the input, so exact powers are not doubled. The
    // division is on integers: 1 or 2 MB gives 0, and 3 MB rounds to 4 and gives 1.
    uint64_t power = 1;
    while (power < static_cast<uint64_t>(physicalMB))
        power <<= 1;
    return static_cast<float>(power / 4);
}

// Fills the parts of the record that do not depend on the ES version. It needs a current context,
// loaded core entry points and an already filled extension function table, because the debug and
// alpha test flags below check pointers in that table.
void InitCaps(int rendererType, GraphicsCaps& caps)
{
    (void)rendererType;
    GraphicsCapsGLES& gles = caps.gles;
    // A new context may list other extensions than the last one.
    ResetGfxExtensionQuery();

    caps.rendererID = 0;
    caps.rendererString = GetGLText(GL_RENDERER);
    caps.vendorString = GetGLText(GL_VENDOR);
    caps.versionString = GetGLText(GL_VERSION);
    caps.driverString = "n/a";
    gles.majorVersion = 0;
    // Fixed-function passes run on generated programs; OpenGL ES has no logical blend operations.
    caps.hasFixedFunction = true;
    caps.hasLogicOps = false;

    std::vector<std::string> parts;
    SplitStringLimited(caps.versionString, ' ', parts, 4);
    // For a version text such as "OpenGL ES 3.0 build7", the third piece is "3.0", where atoi
    // stops at the dot and gives 3, and the fourth piece becomes the driver string. A text of
    // another shape leaves the major version at 0 and the driver string at "n/a".
    if (parts.size() >= 3 && parts[0] == "OpenGL" && parts[1] == "ES")
    {
        gles.majorVersion = std::atoi(parts[2].c_str());
        if (parts.size() >= 4)
            caps.driverString = parts[3];
    }
    caps.driverVersionString = caps.versionString;

    gles.maxAttributes = GetInteger(GL_MAX_VERTEX_ATTRIBS);
    gles.maxVaryings = GetInteger(GL_MAX_VARYING_VECTORS);
    gles.maxVertexTextures = GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    caps.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    // The clamp keeps the unit count usable whatever the driver says: a failed query (0) becomes 1
    // and a report of 96 becomes 32. All three unit limits below share the result.
    const int units = ClampInt(GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 1, 32);
    caps.maxTexImageUnits = units;
    caps.maxTexCoords = units;
    caps.maxTexUnits = units;
    caps.hasAnisoFilter = Ext("GL_EXT_texture_filter_anisotropic") || Ext("WEBKIT_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = 1;
    // The anisotropy limit is a valid query only with the extension present; without it the level
    // stays at 1.
    if (caps.hasAnisoFilter)
        caps.maxAnisoLevel = GetInteger(kMaxTextureMaxAnisotropyEXT);

    caps.shaderLevel = 30;
    caps.requiredVertexChannels = 4;
    caps.maxLights = 8;

    const std::string& renderer = caps.rendererString;
    const bool isPowerVR = renderer.find("PowerVR") != std::string::npos;
    // Family flags come from a case-sensitive search of the renderer text. Later steps depend on
    // them: the ES 2.0 loader for the fragment precision default, InitTextureFormatCaps for
    // half-float textures, and both InitExtensionCaps functions for Adreno exceptions.
    gles.isMali = renderer.find("Mali") != std::string::npos;
    gles.isAdreno = renderer.find("Adreno") != std::string::npos;
    gles.isTegra = renderer.find("Tegra") != std::string::npos;
    gles.isIntel = renderer.find("Intel") != std::string::npos;
    caps.hasTiledGPU = isPowerVR || gles.isMali || gles.isAdreno;
    // This platform's GPUs are all treated as tile-based PowerVR parts, whatever the text says.
    gles.isPowerVR = true;
    caps.hasTiledGPU = true;
    // isPowerVR was just set to true, so clearing is on for every GPU here. An Adreno gets
    // discarding as well, until the loader's call to ApplyTargetActivationRule confirms or
    // withdraws it.
    gles.discardOnTargetActivation = gles.isAdreno;
    gles.clearOnTargetActivation = gles.isPowerVR || gles.isMali;
    gles.dropNegligibleAlphaTest = true;
    gles.hasRenderToMipLevels = true;

    const GLESExtensionFunctionTable& fx = GLESExtensionFunctions;
    // A listed extension is not enough: each flag also needs the functions its users call, so a
    // true flag means those pointers can be called without a further null test.
    gles.hasDebugMarker = Ext("GL_EXT_debug_marker") && fx.glPushGroupMarkerEXT && fx.glPopGroupMarkerEXT;
    gles.hasDebugLabel = Ext("GL_EXT_debug_label") && fx.glLabelObjectEXT && fx.glGetObjectLabelEXT;
    gles.hasAlphaTestQCOM = Ext("GL_QCOM_alpha_test") && fx.glAlphaFuncQCOM;
    gles.hasKHRDebug = Ext("GL_KHR_debug") && fx.glDebugMessageControl && fx.glDebugMessageCallback;
    gles.hasNVDepthNonlinear = Ext("GL_NV_depth_nonlinear");
    gles.hasNVCoverageSample = Ext("GL_NV_coverage_sample");

    caps.videoMemoryMB = VideoMemoryMBFromPhysical(ShellGetPhysicalMemoryMB());

    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", caps.versionString.c_str());
    PrintConsole("GLES:     %d\n", gles.majorVersion);
    const GLubyte* extensions = GLESEntryPoints.glGetString(GL_EXTENSIONS);
    if (extensions)
        PrintLongMessage(reinterpret_cast<const char*>(extensions));
    else
        PrintConsole("glGetString(GL_EXTENSIONS) - failure");

    // Points into the caller's object rather than at a copy, so changes the later steps make to
    // that same object are visible through glesCaps too.
    glesCaps = &caps.gles;
}

// Sets up ES 2.0 by putting extension functions into the slots named after their core
// counterparts, so callers use one slot name under either version. Has to follow InitCaps, whose
// family flags and target activation choices it reads.
void LoadGLES20ExtensionEntryPoints(GraphicsCaps& caps, const GLESFunctionSource& source)
{
    GLESEntryPointTable& gl = GLESEntryPoints;
    GLESExtensionFunctionTable& fx = GLESExtensionFunctions;
    GraphicsCapsGLES& gles = caps.gles;

    Lookup(gl.glGenQueries, source, "glGenQueriesEXT");
    Lookup(gl.glDeleteQueries, source, "glDeleteQueriesEXT");
    Lookup(gl.glBeginQuery, source, "glBeginQueryEXT");
    Lookup(gl.glEndQuery, source, "glEndQueryEXT");
    Lookup(gl.glGetQueryObjectuiv, source, "glGetQueryObjectuivEXT");
    Lookup(gl.glGetProgramBinary, source, "glGetProgramBinaryOES");
    Lookup(gl.glProgramBinary, source, "glProgramBinaryOES");
    Lookup(gl.glMapBuffer, source, "glMapBufferOES");
    Lookup(gl.glMapBufferRange, source, "glMapBufferRangeEXT");
    Lookup(gl.glFlushMappedBufferRange, source, "glFlushMappedBufferRangeEXT");
    Lookup(gl.glUnmapBuffer, source, "glUnmapBufferOES");
    // The NV name is tried first and the unsuffixed name only if that finds nothing, so an NV
    // function is never replaced by the fallback.
    Lookup(gl.glDrawBuffers, source, "glDrawBuffersNV");
    if (!gl.glDrawBuffers)
        Lookup(gl.glDrawBuffers, source, "glDrawBuffers");
    Lookup(gl.glReadBuffer, source, "glReadBufferNV");
    Lookup(gl.glInvalidateFramebuffer, source, "glDiscardFramebufferEXT");
    Lookup(gl.glBlitFramebuffer, source, "glBlitFramebufferNV");
    Lookup(gl.glTexStorage2D, source, "glTexStorage2DEXT");
    Lookup(gl.glTexStorage3D, source, "glTexStorage3DEXT");
    Lookup(gl.glTexImage3D, source, "glTexImage3DOES");
    Lookup(gl.glTexSubImage3D, source, "glTexSubImage3DOES");

    // Multisampling: each path needs all of its functions, else it leaves the tables as they were
    // (no half-working feature is advertised); a later path overwrites the storage entry.
    gles.maxSamplesQuery = kMaxSamplesEXT;
    gles.hasAppleMSAA = false;
    gles.hasNVMSAA = false;
    gles.hasMSAARenderToTexture = false;
    if (Ext("GL_APPLE_framebuffer_multisample"))
    {
        void* storage = LookupGLESFunction(source, "glRenderbufferStorageMultisampleAPPLE");
        void* resolve = LookupGLESFunction(source, "glResolveMultisampleFramebufferAPPLE");
        if (storage && resolve)
        {
            Store(gl.glRenderbufferStorageMultisample, storage);
            Store(fx.glResolveMultisampleFramebufferAPPLE, resolve);
            gles.hasAppleMSAA = true;
            gles.maxSamplesQuery = kMaxSamplesEXT;
        }
    }
    // Both extensions are required because this path renders into a multisampled renderbuffer and
    // needs the separate blit extension to resolve it.
    if (Ext("GL_NV_framebuffer_multisample") && Ext("GL_NV_framebuffer_blit"))
    {
        if (void* storage = LookupGLESFunction(source, "glRenderbufferStorageMultisampleNV"))
        {
            Store(gl.glRenderbufferStorageMultisample, storage);
            gles.hasNVMSAA = true;
            gles.maxSamplesQuery = kMaxSamplesEXT;
        }
    }
    const bool img = Ext("GL_IMG_multisampled_render_to_texture");
    if (img || Ext("GL_EXT_multisampled_render_to_texture"))
    {
        // When both variants are listed the IMG one wins, and the two functions and the sample
        // count query all follow that choice, so names of one variant are never mixed with those
        // of the other.
        void* storage = LookupGLESFunction(source, img ? "glRenderbufferStorageMultisampleIMG"
                                                       : "glRenderbufferStorageMultisampleEXT");
        void* attach = LookupGLESFunction(source, img ? "glFramebufferTexture2DMultisampleIMG"
                                                      : "glFramebufferTexture2DMultisampleEXT");
        if (storage && attach)
        {
            // From here the shared storage slot belongs to this path, even if the Apple or NV path
            // filled it before. Their flags stay true, so those flags alone do not tell which
            // function the slot holds.
            Store(gl.glRenderbufferStorageMultisample, storage);
            Store(fx.glFramebufferTexture2DMultisample, attach);
            gles.hasMSAARenderToTexture = true;
            gles.maxSamplesQuery = img ? kMaxSamplesIMG : kMaxSamplesEXT;
        }
    }

    caps.hasMultiSampleAutoResolve = gles.hasMSAARenderToTexture;
    caps.hasMultiSample = gles.hasAppleMSAA || gles.hasNVMSAA || gles.hasMSAARenderToTexture;
    caps.has3DTextures = Ext("GL_OES_texture_3D") && gl.glTexImage3D;
    // Uses the query picked by the last path that succeeded. Without any path the enum may be
    // unknown to the driver, so the count is set to 0 and no GL error is raised.
    gles.maxSamples = caps.hasMultiSample ? GetInteger(gles.maxSamplesQuery) : 0;
    gles.halfFloatType = GL_HALF_FLOAT_OES;
    gles.srgbAlphaFormat = GL_SRGB_ALPHA_EXT;
    gles.srgbFormat = GL_SRGB_EXT;
    gles.etcFormat = GL_ETC1_RGB8_OES;
    gles.hasSRGB = Ext("GL_EXT_sRGB");
    // All conditions have to hold: the extension, both the read and the load function, and a
    // usable cache, since a binary that cannot be stored or loaded back saves nothing.
    gles.hasProgramBinary = Ext("GL_OES_get_program_binary") && gl.glGetProgramBinary && gl.glProgramBinary &&
                            ProgramCacheUsable();
    gles.hasUniformBuffers = false;
    gles.useGeneratedUniformBlocks = false;

    // Flags whose callers call an optional slot also need that slot: the driver may list an
    // extension whose function the lookup cannot find.
    gles.hasFramebufferBlit = Ext("GL_NV_framebuffer_blit") && gl.glBlitFramebuffer;
    gles.hasDiscardFramebuffer = Ext("GL_EXT_discard_framebuffer") && gl.glInvalidateFramebuffer;
    gles.hasDrawBuffers = (Ext("GL_NV_draw_buffers") || Ext("WEBGL_draw_buffers")) && gl.glDrawBuffers;
    gles.drawBuffersOnDefaultFramebuffer = false;
    gles.hasReadBuffer = Ext("GL_NV_read_buffer") && gl.glReadBuffer;
    gles.hasDepth24 = Ext("GL_OES_depth24");
    gles.hasTextureStorage = Ext("GL_EXT_texture_storage") && gl.glTexStorage2D;
    gles.hasTextureStorageExt = gles.hasTextureStorage;
    gles.hasCoreTextureFormats = false;
    gles.hasMapBuffer = Ext("GL_OES_mapbuffer") && gl.glMapBuffer && gl.glUnmapBuffer;
    gles.hasMapBufferRange = Ext("GL_EXT_map_buffer_range") && gl.glMapBufferRange && gl.glFlushMappedBufferRange;
    gles.highpFragmentDefault = gles.isTegra || gles.isAdreno;
    gles.hasHalfFloatLinearFilter = Ext("GL_OES_texture_half_float_linear");

    caps.maxMRTs = 1;
    // More than one target needs draw buffers plus extra attachment points: NV splits these over
    // two extensions, while WEBGL_draw_buffers covers both. With GL_NV_draw_buffers alone the
    // count stays at 1. Otherwise the driver's number is clamped, so 4 stays 4 and 16 becomes 8.
    if ((gles.hasDrawBuffers && Ext("GL_NV_fbo_color_attachments")) || (Ext("WEBGL_draw_buffers") && gl.glDrawBuffers))
        caps.maxMRTs = ClampInt(GetInteger(GL_MAX_COLOR_ATTACHMENTS), 1, 8);
    ApplyTargetActivationRule(gles);
}

// Sets up ES 3.0, where most features are core and their flags are simply true. Has to follow
// InitCaps, whose attribute limit it lowers, and precede InitExtensionCapsGLES30, which may switch
// generated uniform blocks off again.
void LoadGLES30EntryPoints(GraphicsCaps& caps, const GLESFunctionSource& source)
{
    GraphicsCapsGLES& gles = caps.gles;
    // The version-dependent slots except map buffer, which OpenGL ES 3.0 has no core form of.
    for (int slot = 95; slot < kGLESEntryPointCount; ++slot)
    {
        void* function;
        // Treats the core table as a plain array of pointers: with 8-byte pointers, slot 95 is
        // read at byte 760. The table therefore has to keep the slot order of GLESEntryPoints and
        // hold at least kGLESEntryPointCount entries. memcpy reads the pointer without casting the
        // table to another type.
        std::memcpy(&function, reinterpret_cast<const char*>(source.core) + slot * sizeof(void*), sizeof(void*));
        SetGLESEntryPointSlot(slot, function);
    }

    gles.hasMSAARenderToTexture = false;
    const bool img = Ext("GL_IMG_multisampled_render_to_texture");
    if (img || Ext("GL_EXT_multisampled_render_to_texture"))
    {
        void* attach = LookupGLESFunction(source, img ? "glFramebufferTexture2DMultisampleIMG"
                                                      : "glFramebufferTexture2DMultisampleEXT");
        // Only the attach function is looked up, because multisampled renderbuffer storage is core
        // in ES 3.0. The slot is written even when the lookup fails, and the flag follows the
        // pointer.
        Store(GLESExtensionFunctions.glFramebufferTexture2DMultisample, attach);
        gles.hasMSAARenderToTexture = attach != nullptr;
    }

    // An upper bound only: a driver reporting 16 attributes ends up with 11, and a smaller report
    // is kept.
    gles.maxAttributes = std::min(gles.maxAttributes, 11);
    gles.maxSamples = GetInteger(GL_MAX_SAMPLES);
    gles.maxSamplesQuery = kMaxSamplesEXT;
    gles.halfFloatType = GL_HALF_FLOAT;
    // ES 3.0 uses the sized sRGB formats and ETC2, where the ES 2.0 loader stores the extensions'
    // unsized sRGB formats and ETC1. Code that reads these fields needs no version check of its
    // own.
    gles.srgbAlphaFormat = GL_SRGB8_ALPHA8;
    gles.srgbFormat = GL_SRGB8;
    gles.etcFormat = GL_COMPRESSED_RGB8_ETC2;
    gles.hasSRGB = true;
    gles.hasProgramBinary = ProgramCacheUsable();
    gles.hasUniformBuffers = true;
    gles.useGeneratedUniformBlocks = true;
    gles.hasFramebufferBlit = true;
    gles.hasDiscardFramebuffer = true;
    gles.hasDrawBuffers = true;
    gles.drawBuffersOnDefaultFramebuffer = true;
    gles.hasReadBuffer = true;
    gles.hasDepth24 = true;
    gles.hasTextureStorage = true;
    gles.hasTextureStorageExt = false;
    gles.hasCoreTextureFormats = true;
    gles.hasMapBuffer = false;
    gles.hasMapBufferRange = true;
    gles.highpFragmentDefault = true;
    gles.hasHalfFloatLinearFilter = true;
    gles.hasAppleMSAA = false;
    gles.hasNVMSAA = false;

    caps.hasMultiSample = true;
    // Resolving without an explicit blit is still an extension feature in ES 3.0, so this depends
    // on the attach function even though multisampling itself is always on.
    caps.hasMultiSampleAutoResolve = gles.hasMSAARenderToTexture;
    caps.has3DTextures = true;
    caps.maxMRTs = ClampInt(GetInteger(GL_MAX_COLOR_ATTACHMENTS), 1, 8);
    ApplyTargetActivationRule(gles);
}

// Asks the driver directly by attaching a 16 by 16 texture of the format to a framebuffer and
// checking completeness. It needs a current context and leaves the 2D texture of the active unit
// and the framebuffer bound to 0, so a caller that had others bound has to bind them again.
bool CanRenderToTextureFormat(int renderTextureFormat)
{
    // The surface storage's format tables; they read the global record, which device creation fills.
    const GLenum internalFormat = RenderTextureFormatToGLInternal(renderTextureFormat);
    // A format without a GL equivalent is refused before any GL object is made, so there is
    // nothing to clean up on this path.
    if (internalFormat == 0)
        return false;

    GLESEntryPointTable& gl = GLESEntryPoints;
    GLuint framebuffer = 0, texture = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // The default minification filter expects mipmaps, and this texture has a single level;
    // nearest filtering with clamped edges avoids depending on levels that do not exist.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GLInternalArgument(internalFormat)), 16, 16, 0,
                    GLFormatOf(internalFormat), GLTypeOf(internalFormat), nullptr);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The check applies to the bound framebuffer, so it has to happen before the unbinding and
    // deleting below; the result is kept until the cleanup is done.
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteTextures(1, &texture);
    gl.glDeleteFramebuffers(1, &framebuffer);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

// Fills both format tables. Any renderer type other than kRendererGLES30 takes the extension-based
// ES 2.0 rules. Has to run after InitCaps, for the Intel flag and the extension string, and before
// InitExtensionCapsGLES20, which reads hasNativeDepthTexture.
void InitTextureFormatCaps(int rendererType, GraphicsCaps& caps)
{
    const bool es3 = rendererType == kRendererGLES30;
    GraphicsCapsGLES& gles = caps.gles;
    bool* tex = caps.supportsTextureFormat;
    bool* rt = caps.supportsRenderTextureFormat;

    const bool rg = es3 || Ext("GL_EXT_texture_rg");
    const bool fl = es3 || Ext("GL_OES_texture_float");
    const bool hf = es3 || Ext("GL_OES_texture_half_float");

    caps.hasS3TCCompression = Ext("GL_EXT_texture_compression_s3tc") || Ext("WEBGL_compressed_texture_s3tc") ||
                              Ext("WEBKIT_WEBGL_compressed_texture_s3tc");
    // The S3TC extensions cover all three DXT formats at once; without them each format is judged
    // by its own extensions, so a driver may end up with DXT1 only.
    if (caps.hasS3TCCompression)
    {
        tex[kTexFormatDXT1] = tex[kTexFormatDXT3] = tex[kTexFormatDXT5] = true;
    }
    else
    {
        tex[kTexFormatDXT1] = Ext("GL_EXT_texture_compression_dxt1") || Ext("GL_ANGLE_texture_compression_dxt1");
        tex[kTexFormatDXT3] = Ext("GL_CHROMIUM_texture_compression_dxt3") || Ext("GL_ANGLE_texture_compression_dxt3");
        tex[kTexFormatDXT5] = Ext("GL_CHROMIUM_texture_compression_dxt5") || Ext("GL_ANGLE_texture_compression_dxt5");
    }

    const bool pvrtc = Ext("GL_IMG_texture_compression_pvrtc") || Ext("WEBGL_compressed_texture_pvrtc");
    // This loop and the similar ones below run over enum ranges, so the formats between the two
    // named ends have to stay contiguous and of the same family.
    for (int f = kTexFormatPVRTC_RGB2; f <= kTexFormatPVRTC_RGBA4; ++f)
        tex[f] = pvrtc;
    const bool atc = Ext("GL_AMD_compressed_ATC_texture") || Ext("GL_ATI_texture_compression_atitc") ||
                     Ext("WEBGL_compressed_texture_atc");
    tex[kTexFormatATC_RGB4] = tex[kTexFormatATC_RGBA8] = atc;
    const bool astc = Ext("GL_KHR_texture_compression_astc_ldr");
    for (int f = kTexFormatASTC_RGB_4x4; f <= kTexFormatASTC_RGBA_12x12; ++f)
        tex[f] = astc;
    tex[kTexFormatETC_RGB4] = es3 || Ext("GL_OES_compressed_ETC1_RGB8_texture") || Ext("WEBGL_compressed_texture_etc1");
    // No extension is consulted for EAC and ETC2: they are core in ES 3.0 and reported as absent
    // otherwise, while ETC1 above can also come from an extension.
    for (int f = kTexFormatEAC_R; f <= kTexFormatETC2_RGBA8; ++f)
        tex[f] = es3;

    tex[kTexFormatBGRA32] = Ext("GL_APPLE_texture_format_BGRA8888") || Ext("GL_EXT_texture_format_BGRA8888") ||
                            Ext("GL_IMG_texture_format_BGRA8888");

    // One- and two-channel formats need the red/green extension on top of the component type. An
    // ES 2.0 driver with float textures but no GL_EXT_texture_rg gets RGBAFloat but not RFloat or
    // RGFloat. Intel GPUs lose the half-float formats even on ES 3.0, while full float is not
    // restricted.
    tex[kTexFormatRHalf] = tex[kTexFormatRGHalf] = rg && hf && !gles.isIntel;
    tex[kTexFormatRGBAHalf] = hf && !gles.isIntel;
    tex[kTexFormatRFloat] = tex[kTexFormatRGFloat] = rg && fl;
    tex[kTexFormatRGBAFloat] = fl;
    for (int f : {5, 6, 8, 9, 2})
        tex[f] = false;

    gles.hasNVSRGBFormats = Ext("GL_NV_sRGB_formats");
    gles.hasPVRTCSRGB = Ext("GL_EXT_pvrtc_sRGB");

    caps.hasNativeDepthTexture = es3 || Ext("GL_OES_depth_texture") || Ext("GL_GOOGLE_depth_texture") ||
                                 Ext("WEBGL_depth_texture") || Ext("GL_WEBGL_depth_texture");
    const bool shadowSamplers = es3 || Ext("GL_EXT_shadow_samplers");
    caps.hasShadowCompareSampling = shadowSamplers;
    caps.hasNativeShadowMap = shadowSamplers;
    caps.hasCascadedShadowMaps = false;
    caps.pointShadowsInRGBA8 = true;

    rt[kRTFormatARGB32] = true;
    rt[kRTFormatDepth] = caps.hasNativeDepthTexture;
    rt[kRTFormatShadowmap] = shadowSamplers;
    // These packed formats are decided by a test framebuffer instead of an extension name, so the
    // answer reflects what this driver accepts as a colour attachment.
    rt[kRTFormatRGB565] = CanRenderToTextureFormat(kRTFormatRGB565);
    rt[kRTFormatARGB4444] = CanRenderToTextureFormat(kRTFormatARGB4444);
    rt[kRTFormatARGB1555] = CanRenderToTextureFormat(kRTFormatARGB1555);

    // Float and half-float targets: each needs its colour-buffer extension (listed on Mesa's ES 3).
    struct FloatFamily
    {
        bool supported;
        const char* colorBufferExtension;
        int r, rg, rgba;
    };
    // The first field is texture support for the component type, the second the extension that
    // makes it renderable. Being able to sample a format does not imply being able to draw into
    // it, not even on ES 3.0.
    const FloatFamily families[] = {
        {fl, "GL_EXT_color_buffer_float", kRTFormatRFloat, kRTFormatRGFloat, kRTFormatARGBFloat},
        {hf, "GL_EXT_color_buffer_half_float", kRTFormatRHalf, kRTFormatRGHalf, kRTFormatARGBHalf},
    };
    for (const FloatFamily& family : families)
    {
        if (!family.supported)
        {
            rt[family.r] = rt[family.rg] = rt[family.rgba] = false;
            continue;
        }
        const bool renderable = Ext(family.colorBufferExtension);
        // Single- and dual-channel targets also need the red/green formats. Even when the
        // extensions allow it, the test framebuffer has the last word.
        if (rg && renderable)
        {
            rt[family.r] = CanRenderToTextureFormat(family.r);
            rt[family.rg] = CanRenderToTextureFormat(family.rg);
        }
        else
        {
            rt[family.r] = rt[family.rg] = false;
        }
        if (renderable)
            rt[family.rgba] = CanRenderToTextureFormat(family.rgba);
    }

    if (es3)
    {
        rt[kRTFormatARGB2101010] = CanRenderToTextureFormat(kRTFormatARGB2101010);
        rt[kRTFormatARGBInt] = CanRenderToTextureFormat(kRTFormatARGBInt);
        rt[kRTFormatRGInt] = CanRenderToTextureFormat(kRTFormatRGInt);
        rt[kRTFormatRInt] = CanRenderToTextureFormat(kRTFormatRInt);
    }
    else
    {
        // The extension is tested first so that the test texture is not created with a packed type
        // the driver does not know, which would raise a GL error.
        rt[kRTFormatARGB2101010] =
            Ext("GL_EXT_texture_type_2_10_10_10_REV") && CanRenderToTextureFormat(kRTFormatARGB2101010);
        rt[kRTFormatARGBInt] = rt[kRTFormatRGInt] = rt[kRTFormatRInt] = false;
    }
    rt[kRTFormatR8] = rg;
    rt[kRTFormatUnnamed10] = false;
    rt[kRTFormatBGRA32] = rt[kRTFormatUnnamed21] = false;
}

// Fills the remaining ES 2.0 features from extensions. Has to run after InitTextureFormatCaps,
// because stencil in depth textures is derived from its native depth texture result.
void InitExtensionCapsGLES20(GraphicsCaps& caps)
{
    GraphicsCapsGLES& gles = caps.gles;
    gles.featureLevel = 200;
    gles.maxUniformBlockSize = 0;
    // ES 2.0 counts uniforms in four-component vectors, so a report of 128 becomes 512. The ES 3.0
    // version asks for components directly, which puts the field in the same unit for both.
    gles.maxVertexUniforms = 4 * GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS);

    caps.hasMixedBitDepthMRTs = false;
    caps.hasMipLevelBias = Ext("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = Ext("GL_APPLE_texture_max_level");
    caps.hasBlendColorFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = Ext("GL_EXT_blend_minmax");
    caps.hasRenderTextureMipMaps = true;
    // The conditional applies to the whole or-expression: either extension gives 2, neither gives
    // 1.
    caps.npotSupport = Ext("GL_OES_texture_npot") || Ext("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotSupport;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    const bool packedDepthStencil = Ext("GL_OES_packed_depth_stencil");
    // On Adreno, packed depth-stencil alone does not enable render target stencil; the cube map
    // depth texture extension has to be listed too. hasStencil and hasTwoSidedStencil below do not
    // carry this extra condition.
    caps.hasRenderTargetStencil = packedDepthStencil && (!gles.isAdreno || Ext("GL_OES_depth_texture_cube_map"));
    caps.hasTwoSidedStencil = packedDepthStencil;
    caps.hasStencil = packedDepthStencil;
    caps.hasStencilInDepthTexture = caps.hasRenderTargetStencil && caps.hasNativeDepthTexture;
    caps.hasVertexHalfFloat = Ext("GL_OES_vertex_half_float");
    caps.hasVertexSignedByte = true;
    caps.hasSRGBReadWrite = Ext("GL_EXT_sRGB") && Ext("GL_NV_sRGB_formats");
    caps.softShadowsUnsupported = true;
    caps.hasGPUSkinning = false;
    gles.hasHalfFloatLinearFilter = Ext("GL_OES_texture_half_float_linear");
}

// Most of these features are core in ES 3.0, so they are set without asking for extensions; only
// the uniform limits are queried.
void InitExtensionCapsGLES30(GraphicsCaps& caps)
{
    GraphicsCapsGLES& gles = caps.gles;
    gles.featureLevel = 300;
    gles.maxUniformBlockSize = GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
    gles.maxVertexUniforms = GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);

    caps.hasMixedBitDepthMRTs = true;
    caps.hasMipLevelBias = true;
    caps.hasMipMaxLevel = true;
    caps.hasBlendColorFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = true;
    caps.hasRenderTextureMipMaps = true;
    caps.npotSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasRenderTargetStencil = true;
    caps.hasTwoSidedStencil = true;
    caps.hasStencil = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasVertexHalfFloat = true;
    caps.hasVertexSignedByte = false;
    caps.hasSRGBReadWrite = false;
    caps.softShadowsUnsupported = false;
    caps.hasGPUSkinning = true;
    gles.hasHalfFloatLinearFilter = true;
    // Overrides the true value set by LoadGLES30EntryPoints, so running that loader after this
    // function would turn the blocks back on for Adreno. hasUniformBuffers stays true: only the
    // use of blocks in generated programs is dropped.
    if (gles.isAdreno)
        gles.useGeneratedUniformBlocks = false;
}
