// The OpenGL ES device on the recording table: creation, clears, winding, draws and their
// statistics, textures and frames.

#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESDeviceFixture.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestSupport.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>

namespace
{
using Names = std::vector<std::string>;

using GLESTest::CaptureConsole;
using GLESTest::s_Console;

// Adds nothing to the fixture and only gives the tests below their suite name.
class DeviceGLESTest : public GLESDeviceFixture
{
};

struct CreationCase
{
    int renderer;
    const char* text;
};

class DeviceGLESCreationTest : public GLESDeviceFixture, public ::testing::WithParamInterface<CreationCase>
{
protected:
    // Left empty so that no device exists before the test body runs. The test picks the renderer
    // from its parameter and has to hook the console before the device is created.
    void SetUp() override {}
};

TEST_P(DeviceGLESCreationTest, EachRendererMakesItsVariantAndSaysSo)
{
    s_Console.clear();
    // The creation message is printed while the device is being made, so the capture must be in
    // place before CreateDevice.
    SetPrintConsoleHook(&CaptureConsole);
    m_KeepConsole = true;
    CreateDevice(GetParam().renderer);
    SetPrintConsoleHook(nullptr);
    EXPECT_NE(s_Console.find(GetParam().text), std::string::npos) << s_Console;
    EXPECT_EQ(m_Device->GetRenderer(), GetParam().renderer);
    EXPECT_TRUE(m_Device->IsThreadable());
    EXPECT_TRUE(m_Device->UsesOpenGLTextureCoords());
    EXPECT_FALSE(m_Device->UsesHalfTexelOffset());
    // The device must hand out the very surface objects that the back-buffer functions return,
    // because render targets are compared by pointer.
    EXPECT_EQ(m_Device->GetBackBufferColorSurface().object, GetBackBufferColorSurfaceGLES());
    EXPECT_EQ(m_Device->GetBackBufferDepthSurface().object, GetBackBufferDepthSurfaceGLES());
}

INSTANTIATE_TEST_SUITE_P(Renderers, DeviceGLESCreationTest,
                         ::testing::Values(CreationCase{kGfxRendererGLES20, "Creating OpenGLES2.0 graphics device\n"},
                                           CreationCase{kGfxRendererGLES30,
                                                        "Creating OpenGL ES 3.0 graphics device\n"}));

// The factory answers null for a renderer that is not an ES one, so its caller has to check the
// result. No fixture is needed, as no device comes into being.
TEST(DeviceGLESFactoryTest, OtherRenderersGetNoDevice)
{
    EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererMetal, GLESRecordingEntryPoints::Get().Source()), nullptr);
    EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererNone, GLESRecordingEntryPoints::Get().Source()), nullptr);
}

TEST_F(DeviceGLESTest, ClearSetsTheMasksItNeedsAndClearsWhatWasAsked)
{
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    GfxBlendState masked;
    // A write mask of 0 switches off all four colour channels. glClear obeys the colour mask, so a
    // clear under this state would leave the colour buffer as it was.
    masked.renderTargetWriteMask = 0;
    Device().SetBlendState(Device().CreateBlendState(masked), 0.0f);
    // Drops the glColorMask call that the blend state may have made, so the one found below must
    // come from Clear.
    GL().ClearCalls();

    Device().Clear(kGfxClearAll, color, 1.0f, 0);
    const GLESRecordedCall* mask = GL().FindLast("glColorMask");
    ASSERT_NE(mask, nullptr) << "colour writes must be on for the clear";
    // Each argument is 0 or 1, so a sum of 4 means that all four channels are writable.
    EXPECT_EQ(mask->Int(0) + mask->Int(1) + mask->Int(2) + mask->Int(3), 4);
    EXPECT_EQ(GL().FindLast("glDepthMask")->Int(0), 1);
    EXPECT_FLOAT_EQ(GL().FindLast("glClearColor")->Float(2), 0.75);
    EXPECT_EQ(GL().FindLast("glClear")->Int(0), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // the variants stay current: a second clear needs no state call
    GL().ClearCalls();
    Device().Clear(kGfxClearColor, color, 1.0f, 0);
    // Comparing the whole list fails on any extra call, which is how a needless state change would
    // show up.
    EXPECT_EQ(Calls(), (Names{"glClearColor", "glClear"}));
}

TEST_F(DeviceGLESTest, ClearOfADummyDepthSurfaceClearsNothing)
{
    SurfaceSizeGLES size;
    size.width = 16;
    size.height = 16;
    RenderSurfaceGLES* color = CreateDummySurface(true, size);
    RenderSurfaceGLES* depth = CreateDummySurface(false, size);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    Device().SetRenderTargets(setup);
    const float black[4] = {0, 0, 0, 0};
    Device().Clear(kGfxClearDepth, black, 1.0f, 0);
    ASSERT_NE(GL().FindLast("glClear"), nullptr);
    // glClear is still called, but with no buffer bit set, because a dummy depth surface has
    // nothing behind it to clear.
    EXPECT_EQ(GL().FindLast("glClear")->Int(0), 0);
    // The back buffer is requested and cleared before the dummies are destroyed, so the device
    // does not go on with targets that are gone.
    Device().SetRenderTargets(GetBackBufferRenderTargetsGLES());
    Device().Clear(kGfxClearDepth, black, 1.0f, 0);
    DestroySurfaceStorage(color);
    DestroySurfaceStorage(depth);
}

TEST_F(DeviceGLESTest, WindingFollowsInvertProjectionAndUserBackface)
{
    // The two flags cancel each other out: equal flags give GL_CW and differing flags give GL_CCW.
    const struct
    {
        bool invert;
        bool backface;
        GLenum face;
    } cases[] = {{false, false, GL_CW}, {true, false, GL_CCW}, {false, true, GL_CCW}, {true, true, GL_CW}};
    for (const auto& c : cases)
    {
        Device().SetInvertProjectionMatrix(c.invert);
        Device().SetUserBackfaceMode(c.backface);
        Device().SetInvertProjectionMatrix(!c.invert); // force one more winding call either way
        Device().SetInvertProjectionMatrix(c.invert);
        EXPECT_EQ(GL().FindLast("glFrontFace")->Int(0), static_cast<long long>(c.face))
            << "invert " << c.invert << " backface " << c.backface;
    }
}

TEST_F(DeviceGLESTest, DrawRangesCountPrimitivesByTopology)
{
    // Six quad indices count as 2 because they already describe triangles. A strip of 2 gives 0
    // and not a negative number, 10 line-strip vertices give 9 lines, and 10 line indices give 5.
    const struct
    {
        int topology;
        int count;
        bool indexed;
        int primitives;
        GLenum mode;
    } cases[] = {
        {kPrimitiveQuads, 6, true, 2, GL_TRIANGLES},         {kPrimitiveTriangleStrip, 2, true, 0, GL_TRIANGLE_STRIP},
        {kPrimitivePoints, 5, false, 5, GL_POINTS},          {kPrimitiveTriangles, 9, false, 3, GL_TRIANGLES},
        {kPrimitiveLineStrip, 10, false, 9, GL_LINE_STRIP},  {kPrimitiveLines, 10, true, 5, GL_LINES},
    };
    VertexDeclaration* declaration = m_Device->GetVertexDeclaration(VertexChannelLayout());
    IndexBuffer* indexBuffer = m_Device->CreateIndexBuffer();
    // Ten entries cover the largest indexed case in the table.
    const uint16_t indexData[10] = {};
    m_Device->UpdateIndexBuffer(indexBuffer, kBufferUsageStatic, 0, sizeof(indexData), indexData);
    VertexChannelBindings channels;
    for (const auto& c : cases)
    {
        // Statistics and recorded calls both add up over draws, so each case clears them to see
        // only its own.
        m_Device->GetFrameStats().ResetFrame();
        GL().ClearCalls();
        DrawBuffersRange range;
        range.topology = c.topology;
        // A draw without indices passes no index buffer and an index count of 0, and must then
        // reach glDrawArrays with the vertex count.
        range.indexCount = c.indexed ? c.count : 0;
        range.vertexCount = c.count;
        m_Device->DrawBuffers(c.indexed ? indexBuffer : nullptr, nullptr, 0, &range, 1, declaration, channels);
        const GfxDeviceStats& stats = m_Device->GetFrameStats();
        EXPECT_EQ(stats.m_Primitives, c.primitives) << "topology " << c.topology;
        // The draw is counted even where the strip is too short to form a primitive.
        EXPECT_EQ(stats.m_DrawCalls, 1);
        EXPECT_EQ(stats.m_Calls, 1);
        const GLESRecordedCall* draw = GL().FindLast(c.indexed ? "glDrawElements" : "glDrawArrays");
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->Int(0), static_cast<long long>(c.mode));
    }

    m_Device->GetFrameStats().ResetFrame();
    GL().ClearCalls();
    DrawBuffersRange range;
    range.vertexCount = 3;
    m_Device->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    // A null declaration has to stop the draw before the first GL call and before the statistics
    // are touched.
    EXPECT_TRUE(Calls().empty()) << "no declaration, no draw";
    EXPECT_EQ(m_Device->GetFrameStats().m_DrawCalls, 0);
    m_Device->DeleteIndexBuffer(indexBuffer);
}

TEST_F(DeviceGLESTest, TextureParamsAndBindingGoThroughTheUnitCache)
{
    const TextureID id = m_Device->CreateTextureID();
    m_Device->SetTextureParams(id, kTexDim2D, 2, 1, 1, false);
    // Counts the minification and magnification filters that were set to GL_LINEAR. A mip-mapped
    // minification filter on a texture without mip levels would make it incomplete in GL.
    int linear = 0;
    for (const GLESRecordedCall& call : GL().GetCalls())
        if (call.name == "glTexParameteri" && (call.Int(1) == GL_TEXTURE_MIN_FILTER || call.Int(1) == GL_TEXTURE_MAG_FILTER))
            linear += call.Int(2) == GL_LINEAR;
    EXPECT_EQ(linear, 2) << "trilinear without mip maps is bilinear";
    EXPECT_EQ(GL().FindLast("glTexParameteri")->Int(2), GL_LINEAR);
    // Creating the ID alone makes no GL object. By this point setting the parameters must have
    // made one, or the name would still be 0.
    const uint32_t name = GetGLESTextureName(id);
    ASSERT_NE(name, 0u);

    GL().ClearCalls();
    m_Device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0.0f);
    EXPECT_TRUE(Calls().empty()) << "already bound on unit 0";
    m_Device->SetTexture(kShaderFragment, 3, 0, id, kTexDim2D, 0.0f);
    // glBindTexture acts on the active unit, so changing from unit 0 to unit 3 needs both calls,
    // in this order.
    EXPECT_EQ(Calls(), (Names{"glActiveTexture", "glBindTexture"}));

    GL().ClearCalls();
    m_Device->DeleteTexture(id);
    EXPECT_EQ(Calls(), (Names{"glDeleteTextures"}));
    EXPECT_EQ(GetGLESTextureName(id), 0u);
    // GL may hand out the deleted name again. If the cache still held it, binding the new texture
    // on unit 3 would be skipped as already done.
    EXPECT_EQ(Device().GetDeviceState().textures[3].texture, 0xFFFFFFFFu) << "units holding it are reset";

    GL().ClearCalls();
    m_Device->DeleteTexture(id);
    EXPECT_TRUE(Calls().empty()) << "an ID without GL name costs no call";
}

TEST_F(DeviceGLESTest, ViewMatrixMakesViewProjectionAndResetsWorld)
{
    // The x scale of 2 and the x translation of 5 show the order of the product: projection times
    // view gives 2 * 5 = 10 at (0, 3), while the reverse order would give 5.
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.Get(0, 0) = 2.0f;
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(0, 3) = 5.0f;
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(1, 3) = 7.0f;

    m_Device->SetProjectionMatrix(projection);
    m_Device->SetWorldMatrix(world);
    // Setting the view resets the world matrix, so a caller has to set the world after the view.
    // The 7 set just before is lost and is set again further down.
    m_Device->SetViewMatrix(view);
    EXPECT_TRUE(m_Device->GetWorldMatrix().IsIdentity());
    const Matrix4x4f& vp = m_Device->GetBuiltinParamValues().GetMatrix(kShaderMatViewProj);
    EXPECT_FLOAT_EQ(vp.Get(0, 3), 10.0f);
    m_Device->SetWorldMatrix(world);
    EXPECT_FLOAT_EQ(m_Device->GetWorldViewMatrix().Get(1, 3), 7.0f);
    EXPECT_FLOAT_EQ(m_Device->GetWorldViewMatrix().Get(0, 3), 5.0f);
}

TEST_F(DeviceGLESTest, FramesPresentThroughTheShellAndOnlyOnce)
{
    // The hook lambda captures nothing, so its counter has to be static. It is zeroed here in case
    // the test runs more than once in a process.
    static int presents = 0;
    presents = 0;
    GfxDeviceShellHooks hooks;
    // A present is counted only if it comes with a summary, so one reported with a null pointer
    // would fail the check for 1.
    hooks.ReportFramePresent = [](const void* summary) { presents += summary != nullptr; };
    SetGfxDeviceShellHooks(&hooks);

    m_Device->BeginFrame();
    EXPECT_TRUE(m_Device->IsInsideFrame());
    EXPECT_EQ(GetRequestedRenderTargetsGLES().color[0], GetBackBufferColorSurfaceGLES());
    m_Device->EndFrame();
    EXPECT_FALSE(m_Device->IsInsideFrame());
    m_Device->PresentFrame();
    EXPECT_EQ(presents, 1);

    EXPECT_TRUE(m_Device->IsValidState());
    GL().ClearCalls();
    EXPECT_TRUE(m_Device->HandleInvalidState());
    // The winding is sent again only when the cached state is thrown away, so a glFrontFace call
    // serves as the sign of it.
    EXPECT_GT(Count("glFrontFace"), 0) << "handling an invalid state invalidates the cache";
}

TEST_F(DeviceGLESTest, HandleInvalidStateFollowsTheShellsContextQuery)
{
    // The hook is installed once and reads these two at each call, so the loop changes its answers
    // without installing it again.
    static bool answer = true;
    static bool lost = false;
    GfxDeviceShellHooks hooks;
    hooks.GLESHandleInvalidState = [](bool* outLost) {
        *outLost = lost;
        return answer;
    };
    SetGfxDeviceShellHooks(&hooks);
    // A false answer makes the device report failure and keep its cache. A true answer invalidates
    // the cache whether or not the context was lost.
    const struct
    {
        bool answer;
        bool lost;
        bool result;
        bool invalidated;
    } cases[] = {{false, false, false, false}, {true, false, true, true}, {true, true, true, true}};
    for (const auto& c : cases)
    {
        answer = c.answer;
        lost = c.lost;
        GL().ClearCalls();
        EXPECT_EQ(m_Device->HandleInvalidState(), c.result) << "answer " << c.answer << " lost " << c.lost;
        EXPECT_EQ(Count("glFrontFace") > 0, c.invalidated) << "answer " << c.answer << " lost " << c.lost;
    }
}

TEST_F(DeviceGLESTest, ScissorIsEnabledOnceAndDisabledOnce)
{
    const int32_t rect[4] = {1, 2, 3, 4};
    m_Device->SetScissorRect(rect);
    // The same rectangle again must not enable the scissor test a second time. Disabling twice
    // below follows the same rule.
    m_Device->SetScissorRect(rect);
    EXPECT_EQ(Count("glEnable"), 1);
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    int32_t out[4];
    m_Device->GetScissorRect(out);
    EXPECT_EQ(out[3], 4);
    m_Device->DisableScissor();
    m_Device->DisableScissor();
    EXPECT_EQ(Count("glDisable"), 1);
    EXPECT_FALSE(m_Device->IsScissorEnabled());
}
} // namespace

namespace
{
// Builds the ES 3 device directly, because a capability has to be changed between the caps set-up
// and the construction of the device.
class ImmediateGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLESRecordingEntryPoints& gl = GLESRecordingEntryPoints::Get();
        gl.Reset();
        // Swallows the messages printed during set-up. The hook is removed again once the device
        // exists.
        SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
        gl.InstallDevice(kGfxRendererGLES30, gGraphicsCaps);
        // the recording table maps nothing: writes go through the staging copy
        gGraphicsCaps.gles.hasMapBufferRange = false;
        m_Device = new GfxDeviceGLES30();
        SetPrintConsoleHook(nullptr);
        SetActiveGfxDevice(m_Device);
        gl.ClearCalls();
    }
    void TearDown() override
    {
        // The device goes first, while the table and caps it was built on are still in place.
        delete m_Device;
        ResetGLESTestState();
    }

    GfxDeviceGLES30* m_Device = nullptr;
};

TEST_F(ImmediateGLESTest, LongStripsReachGLInBatchesAndKeepEveryPrimitive)
{
    // 1000 vertices take two draws in each case. The second batch of a triangle strip has to
    // repeat the last two vertices and that of a line strip the last one: without this the totals
    // would be 996 and 998 instead of 998 and 999. Triangles have to be split at a multiple of
    // three, which gives 333 with one vertex left over.
    const struct
    {
        GfxPrimitiveType type;
        GLenum mode;
        int draws;
        int primitives;
    } cases[] = {{kPrimitiveTriangleStrip, GL_TRIANGLE_STRIP, 2, 998},
                 {kPrimitiveLineStrip, GL_LINE_STRIP, 2, 999},
                 {kPrimitiveTriangles, GL_TRIANGLES, 2, 333}};
    for (const auto& c : cases)
    {
        GLESRecordingEntryPoints::Get().ClearCalls();
        m_Device->GetFrameStats().ResetFrame();
        m_Device->ImmediateBegin(c.type, nullptr);
        for (int i = 0; i < 1000; ++i)
            m_Device->ImmediateVertex(float(i), 0.0f, 0.0f);
        m_Device->ImmediateEnd();

        int draws = 0;
        for (const GLESRecordedCall& call : GLESRecordingEntryPoints::Get().GetCalls())
            if (call.name == "glDrawArrays")
            {
                ++draws;
                EXPECT_EQ(call.Int(0), static_cast<long long>(c.mode)) << "type " << c.type;
            }
        EXPECT_EQ(draws, c.draws) << "type " << c.type;
        // The statistics add up over both batches, so a primitive lost or doubled at the seam
        // changes this total.
        EXPECT_EQ(m_Device->GetFrameStats().m_Primitives, c.primitives) << "type " << c.type;
    }
}
} // namespace
