// Render targets and surface storage on a recording entry-point table (no context).

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Filled by CaptureLog while a test runs. It is shared by the whole file, so SetUp empties it, and
// tests clear it again before the step whose messages they check.
std::vector<std::string> gMessages;

GLESRecordingEntryPoints& Recording()
{
    return GLESRecordingEntryPoints::Get();
}

// The integer arguments of a call, for comparing whole argument lists at once.
std::vector<long long> Ints(const GLESRecordedCall& call)
{
    std::vector<long long> ints;
    for (const GLESRecordedArgument& arg : call.args)
        ints.push_back(arg.i);
    return ints;
}

// Fills both the integer and the floating-point form, so that a recorded argument reads the same
// either way.
GLESRecordedArgument Arg(long long value)
{
    return {value, static_cast<double>(value)};
}

// The back buffer's channel depths as glGetIntegerv answers them.
void SetColorBits(const GLint (&bits)[4])
{
    // The order has to match the rows of bits that callers pass: red, green, blue, alpha.
    const GLenum names[4] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
    for (int k = 0; k < 4; ++k)
        Recording().SetInteger(names[k], bits[k]);
}

void CaptureLog(const std::string& message, const std::string&, int)
{
    gMessages.push_back(message);
}

// The base device keeps the texture map; texture binds and deletes are only noted.
class RecordingDevice : public GfxDevice
{
public:
    // Recorded under its own name in the same list as the GL calls, so CallsNamed finds it and its
    // order among them is kept.
    void SetTexture(ShaderType, int32_t unit, int32_t, TextureID texture, TextureDimension dim, float) override
    {
        Recording().Record("SetTexture", {Arg(unit), Arg((long long)texture), Arg((long long)dim)});
    }
    void DeleteTexture(TextureID texture) override
    {
        Recording().Record("DeleteTexture", {Arg((long long)texture)});
        // The map entry is dropped although no GL texture is deleted, so the ID no longer leads to
        // a name.
        UnregisterNativeTexture(texture);
    }
};

// Each test starts from fresh caps, an installed recording table and initialized back-buffer
// targets, with the calls and messages of the set-up already cleared. Surfaces listed in
// m_Surfaces are destroyed in TearDown.
class RenderTargetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCaps();
        // The storage test relies on this limit when it asks for more samples than 4.
        gGraphicsCaps.gles.maxSamples = 4;
        // With stencil available, depth request 2 yields GL_DEPTH24_STENCIL8, which the attachment
        // test expects.
        gGraphicsCaps.hasStencil = true;
        Recording().Reset();
        SetColorBits({8, 8, 8, 8});
        Recording().InstallTable();
        SetGfxDevice(&m_Device);
        SetLogCallback(CaptureLog, true);
        RenderSurfaceHandle color, depth;
        InitRenderTargetsGLES(color, depth);
        Recording().ClearCalls();
        gMessages.clear();
    }
    void TearDown() override
    {
        // Runs while the recording table and the device are still in place, because destroying a
        // surface goes through both.
        for (RenderSurfaceHandle& handle : m_Surfaces)
            DestroyRenderSurfaceGLES(handle);
        RenderSurfaceHandle color, depth;
        InitRenderTargetsGLES(color, depth);
        SetLogCallback(nullptr, true);
        ResetGLESTestState();
    }

    // The returned pointer is borrowed: m_Surfaces holds the handle that TearDown destroys. A test
    // that destroys the surface itself must take it out of the list first.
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
    // Texture ID 0 makes the storage a renderbuffer instead of a texture.
    RenderSurfaceGLES* MakeDepth()
    {
        SurfaceSizeGLES size;
        size.width = 64;
        size.height = 32;
        RenderSurfaceGLES* surface = CreateDepthSurfaceStorage(2, 0, 0, kTexDim2D, 0, size);
        m_Surfaces.push_back(RenderSurfaceHandle(surface));
        return surface;
    }
    // A null colour gives a colour count of 0. Face -1 stands for no face chosen.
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
    // Returns copies, so the result stays usable after ClearCalls.
    static std::vector<GLESRecordedCall> CallsNamed(const char* name)
    {
        std::vector<GLESRecordedCall> found;
        for (const GLESRecordedCall& call : Recording().GetCalls())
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
    // Measured as a difference, because the counter need not start at zero.
    const int changesBefore = m_Device.GetFrameStats().m_RenderTargetChanges;
    EXPECT_TRUE(SetRenderTargetsGLES(Setup(color, nullptr)));
    Recording().ClearCalls();
    RenderTargetSetup same = Setup(color, nullptr);
    same.colorLoadAction[0] = 2; // load actions are not part of the targets
    EXPECT_FALSE(SetRenderTargetsGLES(same));
    EXPECT_TRUE(Recording().GetCalls().empty());
    EXPECT_EQ(m_Device.GetFrameStats().m_RenderTargetChanges, changesBefore + 1);
}

TEST_F(RenderTargetsTest, TwoSetupsBindOnlyTheSecondAtActivation)
{
    RenderSurfaceGLES* first = MakeColor();
    RenderSurfaceGLES* second = MakeColor();
    SetRenderTargetsGLES(Setup(first, nullptr));
    SetRenderTargetsGLES(Setup(second, nullptr));
    // The framebuffer already exists once it is requested; only its binding waits for the
    // activation.
    const uint32_t secondFramebuffer = GetRequestedFramebufferGLES();
    Recording().ClearCalls();
    ActivateRenderTargetsGLES();
    ActivateRenderTargetsGLES();
    const std::vector<GLESRecordedCall> binds = CallsNamed("glBindFramebuffer");
    // Two requests and two activations give a single bind: the first request is overtaken, and the
    // second activation finds nothing left to do.
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].Int(1), (long long)secondFramebuffer);
    EXPECT_EQ(GetBoundColorSurfaceGLES(0), second);
    // The requested viewport is the surface's whole size.
    const std::vector<GLESRecordedCall> viewports = CallsNamed("glViewport");
    EXPECT_EQ(viewports.size(), 1u);
}

TEST_F(RenderTargetsTest, CubeFacesAttachTheirTargets)
{
    // Out-of-range faces are brought into range: -1 attaches the same target as face 0, and 7 the
    // same as face 5.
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
        Recording().ClearCalls();
        FindOrCreateFramebufferGLES(Setup(cube, nullptr, 0, row.face));
        const std::vector<GLESRecordedCall> attaches = CallsNamed("glFramebufferTexture2D");
        // Faces -1 and 0 share a target, yet each causes an attach of its own, so the framebuffer
        // lookup tells the two setups apart. The same holds for 5 and 7.
        ASSERT_EQ(attaches.size(), 1u);
        EXPECT_EQ(attaches[0].Int(2), (long long)row.target);
    }
}

TEST_F(RenderTargetsTest, MipLevelFallsBackToZeroWithWarningWhereUnsupported)
{
    const struct
    {
        bool supported;
        int mip;
        int attachedLevel;
        // Only a non-zero level on a device without support warns: level 2 falls back to 0 with a
        // message, level 0 is silent, and level 2 is attached as asked where supported.
        bool warned;
    } rows[] = {{false, 2, 0, true}, {false, 0, 0, false}, {true, 2, 2, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mip);
        gGraphicsCaps.gles.hasRenderToMipLevels = row.supported;
        // A new surface for each row forces a new framebuffer; one found from an earlier row would
        // show no attach call.
        RenderSurfaceGLES* color = MakeColor();
        Recording().ClearCalls();
        gMessages.clear();
        FindOrCreateFramebufferGLES(Setup(color, nullptr, row.mip));
        const std::vector<GLESRecordedCall> attaches = CallsNamed("glFramebufferTexture2D");
        ASSERT_EQ(attaches.size(), 1u);
        EXPECT_EQ(attaches[0].Int(4), row.attachedLevel);
        EXPECT_EQ(Logged("Warning: Rendering to mipmap levels other than zero is not supported on this device."),
                  row.warned);
    }
}

TEST_F(RenderTargetsTest, DepthStencilRenderbufferAttachesAsBoth)
{
    RenderSurfaceGLES* color = MakeColor();
    RenderSurfaceGLES* depth = MakeDepth();
    ASSERT_EQ(depth->internalFormat, (uint32_t)GL_DEPTH24_STENCIL8);
    Recording().ClearCalls();
    FindOrCreateFramebufferGLES(Setup(color, depth));
    const std::vector<GLESRecordedCall> attaches = CallsNamed("glFramebufferRenderbuffer");
    // One renderbuffer holds both parts and is attached twice, first as depth and then as stencil.
    ASSERT_EQ(attaches.size(), 2u);
    EXPECT_EQ(attaches[0].Int(1), (long long)GL_DEPTH_ATTACHMENT);
    EXPECT_EQ(attaches[1].Int(1), (long long)GL_STENCIL_ATTACHMENT);
    EXPECT_EQ(attaches[1].Int(3), (long long)depth->renderbuffer);
}

TEST_F(RenderTargetsTest, IncompleteFramebufferIsUsedWithAWarning)
{
    // Has to be set before the framebuffer is made, since completeness is checked at creation.
    Recording().SetFramebufferStatus(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT);
    RenderSurfaceGLES* color = MakeColor();
    SetRenderTargetsGLES(Setup(color, nullptr));
    EXPECT_TRUE(Logged("incomplete"));
    // 0x8CD6 is the value of GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, so the message carries the
    // status itself.
    EXPECT_TRUE(Logged("0x8CD6"));
    // The framebuffer is kept despite the status; a zero here would mean a silent switch to the
    // back buffer.
    EXPECT_NE(GetRequestedFramebufferGLES(), 0u);
    gMessages.clear();
    // The same setup finds the framebuffer made before, so neither the check nor the warning is
    // repeated.
    FindOrCreateFramebufferGLES(Setup(color, nullptr));
    EXPECT_TRUE(gMessages.empty()) << "made once, warned once";
}

TEST_F(RenderTargetsTest, DestroyingTheRequestedSurfaceFallsBackToTheBackBuffer)
{
    // In the first pass the dying surface is only requested while other is still bound in GL; in
    // the second it is bound as well.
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
        Recording().ClearCalls();
        gMessages.clear();
        RenderSurfaceHandle handle(color);
        // The surface was added last, so this drops its entry and TearDown does not destroy it
        // again.
        m_Surfaces.pop_back();
        DestroyRenderSurfaceGLES(handle);
        // Destruction also empties the handle it was given.
        EXPECT_FALSE(handle.IsValid());
        EXPECT_TRUE(Logged("RenderTexture warning: Destroying active render texture. Switching to main context."));
        EXPECT_EQ(GetRequestedColorSurfaceGLES(0), GetBackBufferColorSurfaceGLES());
        EXPECT_EQ(GetRequestedFramebufferGLES(), 0u);
        EXPECT_EQ(CallsNamed("glDeleteFramebuffers").size(), 1u);
        // Bound: GL leaves the dying framebuffer at once; requested only: at the next activation.
        EXPECT_EQ(AreRenderTargetsActiveGLES(), bound);
        // When the dying surface was never bound, GL stays on other until the activation below.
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
    // The handle stays valid, unlike after a real destruction, and the refusal is not logged.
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
    // Texture ID 0 again: this surface has a renderbuffer but no texture, the opposite of the one
    // from MakeColor.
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
        // The size is asserted before the element is read, and it also shows that the first failed
        // check ends the resolve without a second message.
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
    // Only marks the contents as unwanted. The GL call comes later, when the targets change.
    DiscardContentsGLES(first);
    Recording().ClearCalls();
    SetRenderTargetsGLES(Setup(second, nullptr));
    ActivateRenderTargetsGLES();
    const std::vector<GLESRecordedCall>& calls = Recording().GetCalls();
    ASSERT_GE(calls.size(), 2u);
    // The invalidation must come while the old framebuffer is still bound, so it has to be first
    // in the list, ahead of the bind for the second surface.
    EXPECT_EQ(calls[0].name, "glInvalidateFramebuffer");
    EXPECT_EQ(calls[0].values, std::vector<long long>{GL_COLOR_ATTACHMENT0});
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
    // The dummy takes colour slot 1 but has no storage to draw into.
    setup.color[1] = dummy;
    setup.colorCount = 2;
    SetRenderTargetsGLES(setup);
    Recording().ClearCalls();
    ActivateRenderTargetsGLES();
    const std::vector<GLESRecordedCall> drawBuffers = CallsNamed("glDrawBuffers");
    ASSERT_EQ(drawBuffers.size(), 1u);
    // GL_NONE holds the dummy's place, so the entries of the list still line up with the colour
    // slots.
    EXPECT_EQ(drawBuffers[0].values, (std::vector<long long>{GL_COLOR_ATTACHMENT0, GL_NONE}));
}

TEST_F(RenderTargetsTest, ShellRenderbuffersMakeTheBackBufferFramebuffer)
{
    // 7 and 8 are the renderbuffer names for colour and depth; 8 appears twice below because it
    // also serves as the stencil attachment.
    GLESSetBackBufferRenderbuffers(7, 8, 640, 480);
    const uint32_t framebuffer = GetRequestedFramebufferGLES();
    EXPECT_NE(framebuffer, 0u);
    const std::vector<GLESRecordedCall> attaches = CallsNamed("glFramebufferRenderbuffer");
    ASSERT_EQ(attaches.size(), 3u);
    EXPECT_EQ(Ints(attaches[0]), (std::vector<long long>{GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 7}));
    EXPECT_EQ(Ints(attaches[1]), (std::vector<long long>{GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 8}));
    EXPECT_EQ(Ints(attaches[2]), (std::vector<long long>{GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 8}));
    ActivateRenderTargetsGLES();
    // Here the back buffer is a real framebuffer with a non-zero name, not the default framebuffer
    // 0.
    EXPECT_EQ(GetBoundFramebufferGLES(), framebuffer);
    EXPECT_EQ(GetBackBufferColorSurfaceGLES()->width, 640);
    EXPECT_TRUE(GetBackBufferColorSurfaceGLES()->backBuffer);
}

// New shell surfaces replace the back buffer's framebuffer: the device's own one is deleted (also
// when bound), one the shell registered is left to the shell.
TEST_F(RenderTargetsTest, ReplacedBackBufferFramebufferIsDeletedUnlessTheShellOwnsIt)
{
    GLESSetBackBufferRenderbuffers(7, 8, 640, 480);
    ActivateRenderTargetsGLES();
    ASSERT_NE(GetBoundFramebufferGLES(), 0u);
    Recording().ClearCalls();
    GLESSetBackBufferRenderbuffers(9, 10, 320, 240);
    EXPECT_EQ(Recording().CountCalls("glDeleteFramebuffers"), 1);
    // The count stays at one: the new framebuffer takes the old one's place and does not add to
    // it.
    EXPECT_EQ(GetFramebufferCountGLES(), 1);
    ActivateRenderTargetsGLES();
    EXPECT_EQ(GetBoundFramebufferGLES(), GetRequestedFramebufferGLES());
    EXPECT_NE(GetBoundFramebufferGLES(), 0u);

    // Registers framebuffer 77 as the shell's own for the back-buffer surfaces; the lookup on the
    // next line confirms that it replaced the device's.
    GLESResolveMSAA(GetBackBufferColorSurfaceGLES(), GetBackBufferDepthSurfaceGLES(), 77);
    ASSERT_EQ(FindOrCreateFramebufferGLES(GetBackBufferRenderTargetsGLES()), 77u);
    Recording().ClearCalls();
    GLESSetBackBufferRenderbuffers(11, 12, 320, 240);
    EXPECT_EQ(Recording().CountCalls("glDeleteFramebuffers"), 0);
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
    // One call in total: the activation sends the waiting rectangle, and setting the same one
    // again adds nothing.
    ASSERT_EQ(CallsNamed("glViewport").size(), 1u);
    ForgetViewportScissorGLES();
    ActivateRenderTargetsGLES();
    // The list was not cleared, so 2 means one more call. Forgetting the recorded state makes the
    // next activation send the unchanged rectangle again.
    EXPECT_EQ(CallsNamed("glViewport").size(), 2u);
}

TEST_F(RenderTargetsTest, StorageAllocatesTextureOrRenderbuffer)
{
    RenderSurfaceGLES* texture = MakeColor(kTexDim2D, kSurfaceCreateMipmap);
    EXPECT_EQ(texture->internalFormat, (uint32_t)GL_RGBA8);
    EXPECT_NE(GetGLESTextureName(texture->textureID), 0u);
    EXPECT_EQ(CallsNamed("SetTexture").size(), 1u);
    // Only the base level is specified by hand; the rest of the chain comes from glGenerateMipmap.
    EXPECT_EQ(CallsNamed("glTexImage2D").size(), 1u);
    EXPECT_EQ(CallsNamed("glGenerateMipmap").size(), 1u);
    Recording().ClearCalls();
    MakeColor(kTexDimCUBE);
    // One image for each face of the cube.
    EXPECT_EQ(CallsNamed("glTexImage2D").size(), 6u);
    Recording().ClearCalls();
    SurfaceSizeGLES size;
    size.width = 8;
    size.height = 8;
    size.samples = 16; // more than the device has
    RenderSurfaceGLES* buffer = CreateColorSurfaceStorage(0, 0, 0, kTexDim2D, 0, size);
    m_Surfaces.push_back(RenderSurfaceHandle(buffer));
    // The request for 16 samples is cut to the limit of 4 from SetUp.
    EXPECT_EQ(buffer->samples, 4);
    EXPECT_NE(buffer->renderbuffer, 0u);
    EXPECT_EQ(CallsNamed("glRenderbufferStorage").size(), 1u);
    Recording().ClearCalls();
    RenderSurfaceHandle handle(texture);
    // The texture surface was the first one made, so its entry is at the front. It is removed
    // before the surface is destroyed here.
    m_Surfaces.erase(m_Surfaces.begin());
    DestroyRenderSurfaceGLES(handle);
    // The texture goes through the device's DeleteTexture, which also clears its map entry.
    EXPECT_EQ(CallsNamed("DeleteTexture").size(), 1u);
}

TEST_F(RenderTargetsTest, ShellTextureGetsAnIDAndAMapEntry)
{
    // Without a surface a new texture ID is handed out and mapped to the shell's GL name 42.
    const TextureID texture = AttachShellTexture(nullptr, 42);
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(GetGLESTextureName(texture), 42u);
    SurfaceSizeGLES size;
    RenderSurfaceGLES* dummy = CreateDummySurface(true, size);
    dummy->textureID = texture;
    // A surface that already carries an ID keeps it, and only the GL name behind it changes from
    // 42 to 43.
    EXPECT_EQ(AttachShellTexture(dummy, 43), texture);
    EXPECT_EQ(GetGLESTextureName(texture), 43u);
    // Deleted directly: the dummy was never added to m_Surfaces, so TearDown does not reach it.
    delete dummy;
}

TEST_F(RenderTargetsTest, DefaultFormatOfTheBackBufferFollowsItsBits)
{
    const struct
    {
        GLint bits[4];
        // Bit depths without a matching format, such as 10, 10, 10, 2, end up at format 0.
        int format;
    } rows[] = {{{8, 8, 8, 8}, 0}, {{4, 4, 4, 4}, 5}, {{5, 5, 5, 1}, 6}, {{5, 6, 5, 0}, 4}, {{10, 10, 10, 2}, 0}};
    for (const auto& row : rows)
    {
        SetColorBits(row.bits);
        EXPECT_EQ(DefaultRenderTextureFormat(), row.format);
    }
    // Back to bits that answer 0, so the 2 expected at the end can only come from the offscreen
    // surface.
    SetColorBits(rows[0].bits);
    SurfaceSizeGLES size;
    size.width = 4;
    size.height = 4;
    RenderSurfaceGLES* half = CreateColorSurfaceStorage(2, 0, 0, kTexDim2D, 0, size);
    m_Surfaces.push_back(RenderSurfaceHandle(half));
    SetRenderTargetsGLES(Setup(half, nullptr));
    // With an offscreen target requested, its own format is the answer and the back buffer's bits
    // no longer count. The request is enough; nothing was activated.
    EXPECT_EQ(DefaultRenderTextureFormat(), 2);
}

TEST(SurfaceFormatTables, RenderTextureFormatsAndBack)
{
    const struct
    {
        int format;
        uint32_t internalFormat;
        // The way back is not always an inverse: format 9 maps to GL_R11F_G11F_B10F, but that maps
        // back to 0.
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
        // An internal format of 0 means that the format has no GL counterpart, so there is nothing
        // to map back.
        if (row.internalFormat != 0)
        {
            EXPECT_EQ(GLInternalToRenderTextureFormat(row.internalFormat), row.back);
        }
    }
}

TEST(SurfaceFormatTables, PixelTransferAndInternalArgument)
{
    ResetGraphicsCaps();
    // The type reported for GL_RGBA16F is taken from this cap, so it has to be set before the
    // table is checked.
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
    // With the caps freshly reset the argument is the unsized format. Texture storage changes the
    // answer for 0x93A1, and core texture formats then give GL_RGBA8 back as it is.
    EXPECT_EQ(GLInternalArgument(GL_RGBA8), (uint32_t)GL_RGBA);
    EXPECT_EQ(GLInternalArgument(0x93A1), (uint32_t)GL_RGBA);
    gGraphicsCaps.gles.hasTextureStorage = true;
    EXPECT_EQ(GLInternalArgument(0x93A1), 0x80E1u);
    gGraphicsCaps.gles.hasCoreTextureFormats = true;
    EXPECT_EQ(GLInternalArgument(GL_RGBA8), (uint32_t)GL_RGBA8);
    // The caps are global, so they are reset to keep these settings out of later tests.
    ResetGraphicsCaps();
}

TEST(SurfaceFormatTables, DepthRequests)
{
    const struct
    {
        int request;
        // Request 2 prefers the stencil format even where depth24 is false, then 24 bits, then 16.
        // Request 1 stays at 16 bits whatever the first two flags say, and only the nonlinear flag
        // changes it. Request 0 gives no format even with all three set.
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
        // Each row starts from fresh caps, so the three flags below are the only ones that differ
        // between rows.
        ResetGraphicsCaps();
        gGraphicsCaps.hasStencil = row.stencil;
        gGraphicsCaps.gles.hasDepth24 = row.depth24;
        gGraphicsCaps.gles.hasNVDepthNonlinear = row.nonlinear;
        EXPECT_EQ(DepthRequestToGLFormat(row.request), row.format) << row.request;
    }
    ResetGraphicsCaps();
}
} // namespace
