// Render targets and surface storage on a recording entry-point table (no context).

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
struct GLCall
{
    std::string name;
    std::vector<long> args;
};

std::vector<GLCall> gCalls;
std::vector<std::string> gMessages;
GLenum gFramebufferStatus = GL_FRAMEBUFFER_COMPLETE;
GLint gColorBits[4] = {8, 8, 8, 8};
GLuint gNextName = 100;

template <class R>
R ZeroResult()
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Every slot records its name; the calls the module's behaviour shows in get their arguments below.
#define RECORD_SLOT(slot, name, ret, params, args)                                                               \
    ret GL_APIENTRY Record_##name params                                                                        \
    {                                                                                                           \
        gCalls.push_back({#name, {}});                                                                          \
        return ZeroResult<ret>();                                                                               \
    }
GLES_ENTRY_POINT_LIST(RECORD_SLOT)
#undef RECORD_SLOT
#pragma GCC diagnostic pop

void GL_APIENTRY BindFramebuffer(GLenum target, GLuint framebuffer)
{
    gCalls.push_back({"glBindFramebuffer", {(long)target, (long)framebuffer}});
}
void GL_APIENTRY GenNames(GLsizei n, GLuint* names)
{
    for (GLsizei i = 0; i < n; ++i)
        names[i] = gNextName++;
}
void GL_APIENTRY GenFramebuffers(GLsizei n, GLuint* names)
{
    GenNames(n, names);
    gCalls.push_back({"glGenFramebuffers", {(long)names[0]}});
}
void GL_APIENTRY FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)
{
    gCalls.push_back({"glFramebufferTexture2D", {(long)target, (long)attachment, (long)textarget, (long)texture, level}});
}
void GL_APIENTRY FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget, GLuint renderbuffer)
{
    gCalls.push_back({"glFramebufferRenderbuffer", {(long)target, (long)attachment, (long)rbTarget, (long)renderbuffer}});
}
GLenum GL_APIENTRY CheckFramebufferStatus(GLenum)
{
    gCalls.push_back({"glCheckFramebufferStatus", {}});
    return gFramebufferStatus;
}
void GL_APIENTRY GetIntegerv(GLenum name, GLint* value)
{
    switch (name)
    {
    case GL_RED_BITS: *value = gColorBits[0]; break;
    case GL_GREEN_BITS: *value = gColorBits[1]; break;
    case GL_BLUE_BITS: *value = gColorBits[2]; break;
    case GL_ALPHA_BITS: *value = gColorBits[3]; break;
    default: *value = 0; break;
    }
}
void GL_APIENTRY DrawBuffers(GLsizei n, const GLenum* buffers)
{
    GLCall call{"glDrawBuffers", {}};
    for (GLsizei i = 0; i < n; ++i)
        call.args.push_back((long)buffers[i]);
    gCalls.push_back(call);
}
void GL_APIENTRY InvalidateFramebuffer(GLenum, GLsizei n, const GLenum* attachments)
{
    GLCall call{"glInvalidateFramebuffer", {}};
    for (GLsizei i = 0; i < n; ++i)
        call.args.push_back((long)attachments[i]);
    gCalls.push_back(call);
}

void InstallRecordingTable()
{
#define INSTALL_SLOT(slot, name, ret, params, args) GLESEntryPoints.name = Record_##name;
    GLES_ENTRY_POINT_LIST(INSTALL_SLOT)
#undef INSTALL_SLOT
    GLESEntryPoints.glBindFramebuffer = BindFramebuffer;
    GLESEntryPoints.glGenFramebuffers = GenFramebuffers;
    GLESEntryPoints.glGenTextures = GenNames;
    GLESEntryPoints.glGenRenderbuffers = GenNames;
    GLESEntryPoints.glFramebufferTexture2D = FramebufferTexture2D;
    GLESEntryPoints.glFramebufferRenderbuffer = FramebufferRenderbuffer;
    GLESEntryPoints.glCheckFramebufferStatus = CheckFramebufferStatus;
    GLESEntryPoints.glGetIntegerv = GetIntegerv;
    GLESEntryPoints.glDrawBuffers = DrawBuffers;
    GLESEntryPoints.glInvalidateFramebuffer = InvalidateFramebuffer;
}

void CaptureLog(const std::string& message, const std::string&, int)
{
    gMessages.push_back(message);
}

// The base device keeps the texture map; texture binds and deletes are only noted.
class RecordingDevice : public GfxDevice
{
public:
    void SetTexture(ShaderType, int32_t unit, int32_t, TextureID texture, TextureDimension dim, float) override
    {
        gCalls.push_back({"SetTexture", {(long)unit, (long)texture, (long)dim}});
    }
    void DeleteTexture(TextureID texture) override
    {
        gCalls.push_back({"DeleteTexture", {(long)texture}});
        UnregisterNativeTexture(texture);
    }
};

class RenderTargetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCaps();
        gGraphicsCaps.gles.maxSamples = 4;
        gGraphicsCaps.hasStencil = true;
        InstallRecordingTable();
        gFramebufferStatus = GL_FRAMEBUFFER_COMPLETE;
        SetGfxDevice(&m_Device);
        SetLogCallback(CaptureLog, true);
        RenderSurfaceHandle color, depth;
        InitRenderTargetsGLES(color, depth);
        gCalls.clear();
        gMessages.clear();
    }
    void TearDown() override
    {
        for (RenderSurfaceHandle& handle : m_Surfaces)
            DestroyRenderSurfaceGLES(handle);
        RenderSurfaceHandle color, depth;
        InitRenderTargetsGLES(color, depth);
        SetLogCallback(nullptr, true);
        ResetGfxDeviceGlobals();
        ResetGLESEntryPoints();
        ResetGraphicsCaps();
    }

    RenderSurfaceGLES* MakeColor(int dimension = kTexDim2D, uint32_t flags = 0)
    {
        SurfaceSizeGLES size;
        size.width = 64;
        size.height = 32;
        RenderSurfaceGLES* surface =
            CreateColorSurfaceStorage(0, m_Device.CreateTextureID(), 0, dimension, flags, size);
        m_Surfaces.push_back(RenderSurfaceHandle(surface));
        return surface;
    }
    RenderSurfaceGLES* MakeDepth()
    {
        SurfaceSizeGLES size;
        size.width = 64;
        size.height = 32;
        RenderSurfaceGLES* surface = CreateDepthSurfaceStorage(2, 0, 0, kTexDim2D, 0, size);
        m_Surfaces.push_back(RenderSurfaceHandle(surface));
        return surface;
    }
    static RenderTargetSetup Setup(RenderSurfaceBase* color, RenderSurfaceBase* depth, int mip = 0, int face = -1)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = color ? 1 : 0;
        setup.mipLevel = mip;
        setup.cubemapFace = face;
        return setup;
    }
    static std::vector<GLCall> CallsNamed(const char* name)
    {
        std::vector<GLCall> found;
        for (const GLCall& call : gCalls)
            if (call.name == name)
                found.push_back(call);
        return found;
    }
    static bool Logged(const std::string& text)
    {
        for (const std::string& message : gMessages)
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }

    RecordingDevice m_Device;
    std::vector<RenderSurfaceHandle> m_Surfaces;
};

TEST_F(RenderTargetsTest, SameSetupTwiceMakesNoCallAndCountsOneChange)
{
    RenderSurfaceGLES* color = MakeColor();
    const int changesBefore = m_Device.GetFrameStats().m_RenderTargetChanges;
    EXPECT_TRUE(SetRenderTargetsGLES(Setup(color, nullptr)));
    gCalls.clear();
    RenderTargetSetup same = Setup(color, nullptr);
    same.colorLoadAction[0] = 2; // load actions are not part of the targets
    EXPECT_FALSE(SetRenderTargetsGLES(same));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(m_Device.GetFrameStats().m_RenderTargetChanges, changesBefore + 1);
}

TEST_F(RenderTargetsTest, TwoSetupsBindOnlyTheSecondAtActivation)
{
    RenderSurfaceGLES* first = MakeColor();
    RenderSurfaceGLES* second = MakeColor();
    SetRenderTargetsGLES(Setup(first, nullptr));
    SetRenderTargetsGLES(Setup(second, nullptr));
    const uint32_t secondFramebuffer = GetRequestedFramebufferGLES();
    gCalls.clear();
    ActivateRenderTargetsGLES();
    ActivateRenderTargetsGLES();
    const std::vector<GLCall> binds = CallsNamed("glBindFramebuffer");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].args[1], (long)secondFramebuffer);
    EXPECT_EQ(GetBoundColorSurfaceGLES(0), second);
    // The requested viewport is the surface's whole size.
    const std::vector<GLCall> viewports = CallsNamed("glViewport");
    EXPECT_EQ(viewports.size(), 1u);
}

TEST_F(RenderTargetsTest, CubeFacesAttachTheirTargets)
{
    const struct
    {
        int face;
        GLenum target;
    } rows[] = {
        {-1, GL_TEXTURE_CUBE_MAP_POSITIVE_X}, {0, GL_TEXTURE_CUBE_MAP_POSITIVE_X},
        {3, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y},  {5, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z},
        {7, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z},
    };
    RenderSurfaceGLES* cube = MakeColor(kTexDimCUBE);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.face);
        gCalls.clear();
        FindOrCreateFramebufferGLES(Setup(cube, nullptr, 0, row.face));
        const std::vector<GLCall> attaches = CallsNamed("glFramebufferTexture2D");
        ASSERT_EQ(attaches.size(), 1u);
        EXPECT_EQ(attaches[0].args[2], (long)row.target);
    }
}

TEST_F(RenderTargetsTest, MipLevelFallsBackToZeroWithWarningWhereUnsupported)
{
    const struct
    {
        bool supported;
        int mip;
        int attachedLevel;
        bool warned;
    } rows[] = {{false, 2, 0, true}, {false, 0, 0, false}, {true, 2, 2, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mip);
        gGraphicsCaps.gles.hasRenderToMipLevels = row.supported;
        RenderSurfaceGLES* color = MakeColor();
        gCalls.clear();
        gMessages.clear();
        FindOrCreateFramebufferGLES(Setup(color, nullptr, row.mip));
        const std::vector<GLCall> attaches = CallsNamed("glFramebufferTexture2D");
        ASSERT_EQ(attaches.size(), 1u);
        EXPECT_EQ(attaches[0].args[4], row.attachedLevel);
        EXPECT_EQ(Logged("Warning: Rendering to mipmap levels other than zero is not supported on this device."),
                  row.warned);
    }
}

TEST_F(RenderTargetsTest, DepthStencilRenderbufferAttachesAsBoth)
{
    RenderSurfaceGLES* color = MakeColor();
    RenderSurfaceGLES* depth = MakeDepth();
    ASSERT_EQ(depth->internalFormat, (uint32_t)GL_DEPTH24_STENCIL8);
    gCalls.clear();
    FindOrCreateFramebufferGLES(Setup(color, depth));
    const std::vector<GLCall> attaches = CallsNamed("glFramebufferRenderbuffer");
    ASSERT_EQ(attaches.size(), 2u);
    EXPECT_EQ(attaches[0].args[1], (long)GL_DEPTH_ATTACHMENT);
    EXPECT_EQ(attaches[1].args[1], (long)GL_STENCIL_ATTACHMENT);
    EXPECT_EQ(attaches[1].args[3], (long)depth->renderbuffer);
}

TEST_F(RenderTargetsTest, IncompleteFramebufferIsUsedWithAWarning)
{
    gFramebufferStatus = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
    RenderSurfaceGLES* color = MakeColor();
    SetRenderTargetsGLES(Setup(color, nullptr));
    EXPECT_TRUE(Logged("incomplete"));
    EXPECT_TRUE(Logged("0x8CD6"));
    EXPECT_NE(GetRequestedFramebufferGLES(), 0u);
    gMessages.clear();
    FindOrCreateFramebufferGLES(Setup(color, nullptr));
    EXPECT_TRUE(gMessages.empty()) << "made once, warned once";
}

TEST_F(RenderTargetsTest, DestroyingTheRequestedSurfaceFallsBackToTheBackBuffer)
{
    for (bool bound : {false, true})
    {
        SCOPED_TRACE(bound);
        RenderSurfaceGLES* other = MakeColor();
        SetRenderTargetsGLES(Setup(other, nullptr));
        ActivateRenderTargetsGLES();
        RenderSurfaceGLES* color = MakeColor();
        SetRenderTargetsGLES(Setup(color, nullptr));
        if (bound)
            ActivateRenderTargetsGLES();
        gCalls.clear();
        gMessages.clear();
        RenderSurfaceHandle handle(color);
        m_Surfaces.pop_back();
        DestroyRenderSurfaceGLES(handle);
        EXPECT_FALSE(handle.IsValid());
        EXPECT_TRUE(Logged("RenderTexture warning: Destroying active render texture. Switching to main context."));
        EXPECT_EQ(GetRequestedColorSurfaceGLES(0), GetBackBufferColorSurfaceGLES());
        EXPECT_EQ(GetRequestedFramebufferGLES(), 0u);
        EXPECT_EQ(CallsNamed("glDeleteFramebuffers").size(), 1u);
        // Bound: GL leaves the dying framebuffer at once; requested only: at the next activation.
        EXPECT_EQ(AreRenderTargetsActiveGLES(), bound);
        EXPECT_EQ(GetBoundColorSurfaceGLES(0), bound ? GetBackBufferColorSurfaceGLES() : other);
        ActivateRenderTargetsGLES();
        EXPECT_EQ(GetBoundColorSurfaceGLES(0), GetBackBufferColorSurfaceGLES());
        EXPECT_EQ(GetBoundFramebufferGLES(), 0u);
    }
}

TEST_F(RenderTargetsTest, BackBufferSurfacesAreNeverDestroyed)
{
    RenderSurfaceHandle handle(GetBackBufferColorSurfaceGLES());
    DestroyRenderSurfaceGLES(handle);
    EXPECT_TRUE(handle.IsValid());
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(RenderTargetsTest, ResolveWarnsOnWrongSurfaces)
{
    RenderSurfaceGLES* texture = MakeColor();
    RenderSurfaceGLES* depth = MakeDepth();
    SurfaceSizeGLES size;
    size.width = 64;
    size.height = 32;
    RenderSurfaceGLES* buffer = CreateColorSurfaceStorage(0, 0, 0, kTexDim2D, 0, size);
    m_Surfaces.push_back(RenderSurfaceHandle(buffer));
    const struct
    {
        RenderSurfaceBase* source;
        RenderSurfaceBase* destination;
        const char* message;
    } rows[] = {
        {depth, texture, "RenderTexture: Resolving non-color surfaces."},
        {buffer, depth, "RenderTexture: Resolving non-color surfaces."},
        {nullptr, texture, "RenderTexture: Resolving non-color surfaces."},
        {texture, texture, "RenderTexture: Resolving NULL buffers."}, // source without renderbuffer
        {buffer, buffer, "RenderTexture: Resolving NULL buffers."},   // destination without texture
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.message);
        gMessages.clear();
        ResolveColorSurfaceGLES(row.source, row.destination);
        ASSERT_EQ(gMessages.size(), 1u);
        EXPECT_EQ(gMessages[0], row.message);
    }
}

TEST_F(RenderTargetsTest, DiscardedColorIsInvalidatedBeforeTheNextTargets)
{
    gGraphicsCaps.gles.hasDiscardFramebuffer = true;
    RenderSurfaceGLES* first = MakeColor();
    RenderSurfaceGLES* second = MakeColor();
    SetRenderTargetsGLES(Setup(first, nullptr));
    ActivateRenderTargetsGLES();
    DiscardContentsGLES(first);
    gCalls.clear();
    SetRenderTargetsGLES(Setup(second, nullptr));
    ActivateRenderTargetsGLES();
    ASSERT_GE(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].name, "glInvalidateFramebuffer");
    EXPECT_EQ(gCalls[0].args, std::vector<long>{GL_COLOR_ATTACHMENT0});
}

TEST_F(RenderTargetsTest, DummyColorGetsNoDrawBuffer)
{
    gGraphicsCaps.gles.hasDrawBuffers = true;
    RenderSurfaceGLES* color = MakeColor();
    SurfaceSizeGLES size;
    size.width = 64;
    size.height = 32;
    RenderSurfaceGLES* dummy = CreateDummySurface(true, size);
    m_Surfaces.push_back(RenderSurfaceHandle(dummy));
    RenderTargetSetup setup = Setup(color, nullptr);
    setup.color[1] = dummy;
    setup.colorCount = 2;
    SetRenderTargetsGLES(setup);
    gCalls.clear();
    ActivateRenderTargetsGLES();
    const std::vector<GLCall> drawBuffers = CallsNamed("glDrawBuffers");
    ASSERT_EQ(drawBuffers.size(), 1u);
    EXPECT_EQ(drawBuffers[0].args, (std::vector<long>{GL_COLOR_ATTACHMENT0, GL_NONE}));
}

TEST_F(RenderTargetsTest, ShellRenderbuffersMakeTheBackBufferFramebuffer)
{
    GLESSetBackBufferRenderbuffers(7, 8, 640, 480);
    const uint32_t framebuffer = GetRequestedFramebufferGLES();
    EXPECT_NE(framebuffer, 0u);
    const std::vector<GLCall> attaches = CallsNamed("glFramebufferRenderbuffer");
    ASSERT_EQ(attaches.size(), 3u);
    EXPECT_EQ(attaches[0].args, (std::vector<long>{GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 7}));
    EXPECT_EQ(attaches[1].args, (std::vector<long>{GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 8}));
    EXPECT_EQ(attaches[2].args, (std::vector<long>{GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 8}));
    ActivateRenderTargetsGLES();
    EXPECT_EQ(GetBoundFramebufferGLES(), framebuffer);
    EXPECT_EQ(GetBackBufferColorSurfaceGLES()->width, 640);
    EXPECT_TRUE(GetBackBufferColorSurfaceGLES()->backBuffer);
}

TEST_F(RenderTargetsTest, ViewportIsIssuedOnlyWhenItChanges)
{
    RenderSurfaceGLES* color = MakeColor();
    SetRenderTargetsGLES(Setup(color, nullptr));
    const int rect[4] = {0, 0, 16, 16};
    SetViewportGLES(rect); // not active: waits
    EXPECT_TRUE(CallsNamed("glViewport").empty());
    ActivateRenderTargetsGLES();
    SetViewportGLES(rect);
    ASSERT_EQ(CallsNamed("glViewport").size(), 1u);
    ForgetViewportScissorGLES();
    ActivateRenderTargetsGLES();
    EXPECT_EQ(CallsNamed("glViewport").size(), 2u);
}

TEST_F(RenderTargetsTest, StorageAllocatesTextureOrRenderbuffer)
{
    RenderSurfaceGLES* texture = MakeColor(kTexDim2D, kSurfaceCreateMipmap);
    EXPECT_EQ(texture->internalFormat, (uint32_t)GL_RGBA8);
    EXPECT_NE(GetGLESTextureName(texture->textureID), 0u);
    EXPECT_EQ(CallsNamed("SetTexture").size(), 1u);
    EXPECT_EQ(CallsNamed("glTexImage2D").size(), 1u);
    EXPECT_EQ(CallsNamed("glGenerateMipmap").size(), 1u);
    gCalls.clear();
    MakeColor(kTexDimCUBE);
    EXPECT_EQ(CallsNamed("glTexImage2D").size(), 6u);
    gCalls.clear();
    SurfaceSizeGLES size;
    size.width = 8;
    size.height = 8;
    size.samples = 16; // more than the device has
    RenderSurfaceGLES* buffer = CreateColorSurfaceStorage(0, 0, 0, kTexDim2D, 0, size);
    m_Surfaces.push_back(RenderSurfaceHandle(buffer));
    EXPECT_EQ(buffer->samples, 4);
    EXPECT_NE(buffer->renderbuffer, 0u);
    EXPECT_EQ(CallsNamed("glRenderbufferStorage").size(), 1u);
    gCalls.clear();
    RenderSurfaceHandle handle(texture);
    m_Surfaces.erase(m_Surfaces.begin());
    DestroyRenderSurfaceGLES(handle);
    EXPECT_EQ(CallsNamed("DeleteTexture").size(), 1u);
}

TEST_F(RenderTargetsTest, ShellTextureGetsAnIDAndAMapEntry)
{
    const TextureID texture = AttachShellTexture(nullptr, 42);
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(GetGLESTextureName(texture), 42u);
    SurfaceSizeGLES size;
    RenderSurfaceGLES* dummy = CreateDummySurface(true, size);
    dummy->textureID = texture;
    EXPECT_EQ(AttachShellTexture(dummy, 43), texture);
    EXPECT_EQ(GetGLESTextureName(texture), 43u);
    delete dummy;
}

TEST_F(RenderTargetsTest, DefaultFormatOfTheBackBufferFollowsItsBits)
{
    const struct
    {
        GLint bits[4];
        int format;
    } rows[] = {{{8, 8, 8, 8}, 0}, {{4, 4, 4, 4}, 5}, {{5, 5, 5, 1}, 6}, {{5, 6, 5, 0}, 4}, {{10, 10, 10, 2}, 0}};
    for (const auto& row : rows)
    {
        std::memcpy(gColorBits, row.bits, sizeof(gColorBits));
        EXPECT_EQ(DefaultRenderTextureFormat(), row.format);
    }
    std::memcpy(gColorBits, rows[0].bits, sizeof(gColorBits));
    SurfaceSizeGLES size;
    size.width = 4;
    size.height = 4;
    RenderSurfaceGLES* half = CreateColorSurfaceStorage(2, 0, 0, kTexDim2D, 0, size);
    m_Surfaces.push_back(RenderSurfaceHandle(half));
    SetRenderTargetsGLES(Setup(half, nullptr));
    EXPECT_EQ(DefaultRenderTextureFormat(), 2);
}

TEST(SurfaceFormatTables, RenderTextureFormatsAndBack)
{
    const struct
    {
        int format;
        uint32_t internalFormat;
        int back;
    } rows[] = {
        {0, GL_RGBA8, 0},      {1, 0, 0},          {2, GL_RGBA16F, 2}, {4, GL_RGB565, 4},  {5, GL_RGBA4, 5},
        {6, GL_RGB5_A1, 6},    {7, 0, 0},          {9, GL_R11F_G11F_B10F, 0}, {11, GL_RGBA32F, 11},
        {16, GL_R8, 16},       {19, GL_R32I, 19},  {20, 0x93A1, 20},   {21, 0, 0},         {-1, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(RenderTextureFormatToGLInternal(row.format), row.internalFormat);
        if (row.internalFormat != 0)
        {
            EXPECT_EQ(GLInternalToRenderTextureFormat(row.internalFormat), row.back);
        }
    }
}

TEST(SurfaceFormatTables, PixelTransferAndInternalArgument)
{
    ResetGraphicsCaps();
    gGraphicsCaps.gles.halfFloatType = GL_HALF_FLOAT;
    const struct
    {
        uint32_t internalFormat;
        uint32_t format;
        uint32_t type;
    } rows[] = {
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_R32I, GL_RED_INTEGER, GL_INT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {0x93A1, 0x80E1, GL_UNSIGNED_BYTE},
        {0x1234, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.internalFormat);
        EXPECT_EQ(GLFormatOf(row.internalFormat), row.format);
        EXPECT_EQ(GLTypeOf(row.internalFormat), row.type);
    }
    EXPECT_EQ(GLInternalArgument(GL_RGBA8), (uint32_t)GL_RGBA);
    EXPECT_EQ(GLInternalArgument(0x93A1), (uint32_t)GL_RGBA);
    gGraphicsCaps.gles.hasTextureStorage = true;
    EXPECT_EQ(GLInternalArgument(0x93A1), 0x80E1u);
    gGraphicsCaps.gles.hasCoreTextureFormats = true;
    EXPECT_EQ(GLInternalArgument(GL_RGBA8), (uint32_t)GL_RGBA8);
    ResetGraphicsCaps();
}

TEST(SurfaceFormatTables, DepthRequests)
{
    const struct
    {
        int request;
        bool stencil, depth24, nonlinear;
        uint32_t format;
    } rows[] = {
        {0, true, true, true, 0},
        {2, true, false, false, GL_DEPTH24_STENCIL8},
        {2, false, true, false, GL_DEPTH_COMPONENT24},
        {2, false, false, false, GL_DEPTH_COMPONENT16},
        {1, true, true, false, GL_DEPTH_COMPONENT16},
        {1, true, true, true, 0x8E2C},
    };
    for (const auto& row : rows)
    {
        ResetGraphicsCaps();
        gGraphicsCaps.hasStencil = row.stencil;
        gGraphicsCaps.gles.hasDepth24 = row.depth24;
        gGraphicsCaps.gles.hasNVDepthNonlinear = row.nonlinear;
        EXPECT_EQ(DepthRequestToGLFormat(row.request), row.format) << row.request;
    }
    ResetGraphicsCaps();
}
} // namespace
