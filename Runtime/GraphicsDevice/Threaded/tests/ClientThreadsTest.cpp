// The client over a real worker thread (and, for comparison, directly): creation, every kind of
// call arriving unchanged, replies and pacing, display lists, and the stream's encoding.

#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedBuffers.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/GraphicsDevice/Threaded/tests/ClientTestSupport.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <functional>

namespace
{
// Values for Make's flags. Record-only is given without the thread bit, so it makes neither a
// worker thread nor a real device.
enum : uint32_t
{
    kThreaded = 1,
    kDirect = 0,
    kRecordOnly = 8,
};

// CaptureConsole appends to this string and never empties it, so a test clears it before
// installing the hook.
std::string s_Console;
int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[256];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    s_Console += buffer;
    return 0;
}

// The elements run from first to first + 15. The call table starts its matrices at 1, 20, 40, 60
// and 80, so no two share a value (1 to 16, 20 to 35 and so on) and a swapped matrix shows in the
// log.
Matrix4x4f Numbered(float first)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = first + float(i);
    return m;
}

// About forty calls of every kind, written so that each argument the real device sees can be
// predicted from the arguments given here. The client gets the state and layout requests twice:
// the second asks nothing of the real device.
void RunCallTable(GfxDevice& d, bool repeats)
{
    d.InvalidateState();
    d.StoreIntSetting(3);
    const int32_t viewport[4] = {0, 0, 64, 32};
    d.SetViewport(viewport);
    const int32_t scissor[4] = {1, 2, 3, 4};
    d.SetScissorRect(scissor);
    d.DisableScissor();
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    DeviceBlendState* blendState = d.CreateBlendState(blend);
    // An equal description must give back the same state object. The reference device is not asked
    // twice, so a second request passed on by the client would add a line to its log and fail the
    // comparison.
    if (repeats)
    {
        EXPECT_EQ(d.CreateBlendState(blend), blendState);
    }
    d.SetBlendState(blendState, 0.5f);
    GfxDepthState depth;
    depth.depthWrite = 0;
    d.SetDepthState(d.CreateDepthState(depth));
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    d.SetStencilState(d.CreateStencilState(stencil), 3);
    GfxRasterState raster;
    raster.depthBias = 2;
    d.SetRasterState(d.CreateRasterState(raster));
    d.SetSRGBWrite(true);
    d.SetWireframe(true);
    d.SetInvertProjectionMatrix(true);
    d.SetForcedCullMode(1);
    d.SetWorldMatrix(Numbered(1));
    d.SetViewMatrix(Numbered(20));
    d.SetProjectionMatrix(Numbered(40));
    d.SetLODFade(0.25f);
    const float st[4] = {1, 2, 3, 4};
    d.SetLightmapST(st);
    d.SetUserBackfaceMode(true);
    d.SetFFLighting(true, false, 2);
    GfxMaterialParams material;
    material.diffuse[1] = 0.5f;
    material.shininess = 7;
    d.SetMaterial(material);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    d.SetColor(color);
    GfxFogParams fog;
    fog.mode = 1;
    fog.end = 9;
    d.EnableFog(fog);
    d.DisableFog();
    d.DisableLights(2);
    GfxVertexLight light;
    light.color[0] = 1;
    d.SetLight(1, light);
    d.SetAmbient(color);
    d.SetTexture(kShaderFragment, 1, 2, 77, kTexDim2D, 0.5f);
    d.SetTextureParams(77, kTexDim2D, 1, 2, 3, true);

    VertexBuffer* vb = d.CreateVertexBuffer();
    uint8_t vertices[48];
    for (int i = 0; i < 48; ++i)
        vertices[i] = uint8_t(i);
    d.UpdateVertexBuffer(vb, kBufferUsageDynamic, 0, 48, vertices);
    // (The worker opens the real buffer for what was written, so all of it is written here.)
    std::memcpy(d.BeginWriteVertices(vb, 0, 48), vertices + 1, 47);
    d.EndWriteVertices(vb, 48);
    IndexBuffer* ib = d.CreateIndexBuffer();
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // Six 16-bit indices are 12 bytes. The write below then replaces 4 of them, from byte 2 on,
    // which makes the offset and the size differ in the log.
    d.UpdateIndexBuffer(ib, kBufferUsageStatic, 1, 12, indices);
    std::memcpy(d.BeginWriteIndices(ib, 2, 4), indices, 4);
    d.EndWriteIndices(ib, 4);
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    VertexDeclaration* declaration = d.GetVertexDeclaration(layout);
    if (repeats)
    {
        EXPECT_EQ(d.GetVertexDeclaration(layout), declaration);
    }

    RenderSurfaceHandle rtColor =
        d.CreateRenderColorSurface(50, 16, 8, 1, 1, kTexDim2D, static_cast<RenderTextureFormat>(0), 0);
    RenderSurfaceHandle rtDepth = d.CreateRenderDepthSurface(51, 16, 8, 1, kTexDim2D, 24, 0);
    RenderTargetSetup setup;
    setup.color[0] = rtColor.object;
    setup.depth = rtDepth.object;
    d.SetRenderTargets(setup);
    const float clearColor[4] = {0, 0, 1, 1};
    d.Clear(kGfxClearColor | kGfxClearDepth, clearColor, 1.0f, 0);
    // A stride of 12 is the three floats the declaration gives for the position, so the 48 bytes
    // hold the 4 vertices that the range names.
    VertexStream stream{vb, 12};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, 0);
    d.DrawBuffers(ib, &stream, 1, &range, 1, declaration, channels);
    // Takes the two surfaces off the device before they are destroyed further down.
    d.SetRenderTargets(RenderTargetSetup());

    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    d.UploadTexture2D(77, kTexDim2D, pixels, 16, 2, 2, 4, 1, 0, 0, 0);
    d.UploadTextureSubData2D(77, pixels, 4, 0, 1, 1, 1, 1, 4, 0);

    DynamicVBO* vbo = d.GetDynamicVBO();
    void* chunkVertices = nullptr;
    uint16_t* chunkIndices = nullptr;
    // A chunk that is not granted must be neither released nor drawn, so both calls sit inside the
    // condition. The copies fill it exactly: 4 vertices of 12 bytes and 6 indices of 2.
    if (vbo && vbo->GetChunk(12, 4, 6, kPrimitiveTriangles, &chunkVertices, &chunkIndices))
    {
        std::memcpy(chunkVertices, vertices, 48);
        std::memcpy(chunkIndices, indices, 12);
        vbo->ReleaseChunk(4, 6);
        vbo->DrawChunk(channels, declaration);
    }

    GPUSkinPoseBuffer* poses = d.CreateGPUSkinPoseBuffer();
    Matrix4x4f bones[2] = {Numbered(60), Numbered(80)};
    d.UpdateSkinPoseBuffer(poses, bones, 2);
    SkinSourceBuffers source;
    source.vertexBuffer = vb;
    d.SkinOnGPU(source, 4, poses, vb, 12, 2, 1, true);
    d.DeleteGPUSkinPoseBuffer(poses);

    d.SetTextureName(77, "abc");
    d.SetVertexBufferName(vb, "vertices");
    d.SetGlobalDepthBias(1.5f, 2.5f);
    d.DestroyRenderSurface(rtColor);
    d.DestroyRenderSurface(rtDepth);
    d.DeleteVertexBuffer(vb);
    d.DeleteIndexBuffer(ib);
    d.BeginFrame();
    d.EndFrame();
    d.PresentFrame();
}

// The framework makes a new object for each test, so the base's constructor registers the
// factories and fake hooks afresh, and its destructor deletes the client even when an ASSERT ends
// the test early.
class ClientThreadsTest : public ::testing::Test, public ClientFixtureBase
{
};

// Names the first line that differs (the logs are long).
void ExpectSameLog(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
{
    // Compares the part both logs have and stops at the first difference, since one dropped call
    // would shift each line after it.
    const size_t n = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i)
        if (actual[i] != expected[i])
        {
            ADD_FAILURE() << "line " << i << ": " << actual[i] << "\n   expected: " << expected[i];
            return;
        }
    // When one log is the start of the other, the message is the first line the shorter one lacks.
    // The message is evaluated on a failure only; with equal sizes, index n would be past the end.
    EXPECT_EQ(actual.size(), expected.size()) << (actual.size() > n ? actual[n] : expected[n]);
}
} // namespace

// One way to create a client and what must come of it. Mode 1 means a worker thread and mode 2
// none; mode 0, seen when creation fails, is tested separately.
struct CreationRow
{
    uint32_t flags;
    int threadingMode;
    bool hasWorkerThread;
    bool hasRealDevice;
};

class ClientCreationThreadsTest : public ::testing::TestWithParam<CreationRow>, public ClientFixtureBase
{
};

TEST_P(ClientCreationThreadsTest, FlagsChooseThreadWorkerOrRecordOnly)
{
    const CreationRow row = GetParam();
    s_Console.clear();
    // The hook covers the creation alone, so the string compared below is the complete console
    // output of Make.
    SetPrintConsoleHook(&CaptureConsole);
    GfxDeviceClient* client = Make(row.flags);
    SetPrintConsoleHook(nullptr);
    ASSERT_NE(client, nullptr);
    // Only bit 0 is printed, so a record-only client, with flags 8, reports threaded=0.
    EXPECT_EQ(s_Console, "GfxDevice: creating device client; threaded=" + std::to_string(row.flags & 1) + "\n");
    EXPECT_EQ(GetGfxThreadingMode(), row.threadingMode);
    EXPECT_EQ(client->GetRealDevice() != nullptr, row.hasRealDevice);
    // The worker pointer is tested first, so a client without a worker counts as having no thread.
    EXPECT_EQ(client->GetWorker() && client->GetWorker()->HasThread(), row.hasWorkerThread);
    if (row.hasRealDevice)
    {
        // The mirror took the real device's values; creation told the real device once.
        EXPECT_EQ(client->GetRenderer(), Real().GetRenderer());
    }
    else
    {
        // With no real device to copy from, the client answers from its own defaults.
        EXPECT_EQ(client->GetRenderer(), 0);
        EXPECT_TRUE(client->UsesOpenGLTextureCoords());
        EXPECT_EQ(client->GetIntSetting(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, ClientCreationThreadsTest,
                         ::testing::Values(CreationRow{kThreaded, 1, true, true}, CreationRow{kDirect, 2, false, true},
                                           CreationRow{kRecordOnly, 2, false, false}));

TEST_F(ClientThreadsTest, AFailedRealDeviceGivesNullAndModeZero)
{
    // The fake factory clears this flag as it fails, so only the one creation is affected. Make
    // then returns null without touching a call log.
    ClientTestRealDevice::s_FailNext = true;
    EXPECT_EQ(Make(kThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), 0);
}

TEST_F(ClientThreadsTest, CallsArriveUnchangedThreadedDirectAndRecorded)
{
    // The reference: the same calls on a recording device of its own.
    std::vector<std::string> expected;
    {
        // The block ends this device before a client is made. Its destructor sets s_Current to
        // null, which would otherwise cut Real() off from the client's device.
        ClientTestRealDevice reference;
        reference.StartCallLog();
        RunCallTable(reference, false);
        expected = NormalizedLog(reference.GetCallLog());
    }
    // Without a lower bound, a table that logged nothing would match an equally empty client log.
    ASSERT_GT(expected.size(), 40u);

    for (uint32_t flags : {kThreaded, kDirect})
    {
        SCOPED_TRACE(flags == kThreaded ? "threaded" : "direct");
        Make(flags);
        RunCallTable(*m_Client, true);
        // Object addresses differ from run to run, so both sides are compared with the addresses
        // numbered by first appearance.
        ExpectSameLog(NormalizedLog(SyncedLog()), expected);
        // Make overwrites m_Client without deleting it, so the client has to go before the next
        // round.
        Destroy();
    }

    SCOPED_TRACE("recorded, then played by EndRecording");
    Make(kThreaded);
    // From here the calls collect in the client's own stream and reach the real device when
    // EndRecording plays them.
    m_Client->BeginRecording();
    RunCallTable(*m_Client, true);
    GfxDisplayList* list = nullptr;
    // The uploads cannot be played again: the list is played once and refused.
    EXPECT_FALSE(m_Client->EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    // The refusal concerns keeping the list, not running it: the real device must still have seen
    // each call once and in order.
    ExpectSameLog(NormalizedLog(SyncedLog()), expected);
}

TEST_F(ClientThreadsTest, RepliesCarryTheWorkersAnswers)
{
    Make(kThreaded);
    GpuProgramParameters params;
    GpuProgram* program = m_Client->CreateGpuProgram("program text", params);
    const std::vector<std::string> log = SyncedLog();
    ASSERT_FALSE(log.empty());
    char expected[128];
    // The recording device logs the pointer it returned. Finding the same address in the client's
    // result shows that the worker's answer came back and not one made up by the client.
    std::snprintf(expected, sizeof(expected), "=%p", static_cast<void*>(program));
    EXPECT_NE(log.back().find(expected), std::string::npos) << log.back();
    // rfind with position 0 looks at the start of the line only, so this is a prefix test.
    EXPECT_EQ(log.back().rfind("CreateGpuProgram(program text,", 0), 0u) << log.back();

    uint8_t pixels[4 * 4] = {};
    // The same question goes through the client and straight to the real device, and the two
    // answers must agree.
    EXPECT_EQ(m_Client->CaptureScreenshot(0, 0, 2, 2, pixels), Real().CaptureScreenshot(0, 0, 2, 2, pixels));
}

TEST_F(ClientThreadsTest, PresentsSignalOncePerBeginFrame)
{
    Make(kThreaded);
    // Two presents without a BeginFrame: the second carries no signal, so the BeginFrame after
    // them waits for one signal only, and the next frame's BeginFrame for the next one.
    m_Client->PresentFrame();
    m_Client->PresentFrame();
    m_Client->BeginFrame();
    m_Client->EndFrame();
    m_Client->PresentFrame();
    m_Client->BeginFrame();
    m_Client->EndFrame();
    const std::vector<std::string> log = SyncedLog();
    // All three presents reach the device; the pacing limits the signals, not the calls. A
    // BeginFrame that waited for a signal nobody sends would hang the test before this point.
    EXPECT_EQ(std::count(log.begin(), log.end(), "PresentFrame()"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "BeginFrame()"), 2);
    EXPECT_EQ(m_Client->GetPresentCounter(), 3);
    // The worker's counter may lag behind the client's until the stream has run, so it is read
    // after SyncedLog.
    EXPECT_EQ(m_Client->GetWorker()->GetLastPresentCounter(), 3);
}

TEST_F(ClientThreadsTest, CPUFencesWaitForTheWorker)
{
    Make(kThreaded);
    ThreadLogCapture capture;
    // GetNextCPUFence names a fence not inserted yet, so the worker can never reach it. The wait
    // must log an error and return instead of blocking.
    m_Client->WaitOnCPUFence(m_Client->GetNextCPUFence());
    EXPECT_TRUE(capture.HasError("CPU fence is invalid or very old!"));

    const CPUFence fence = m_Client->InsertCPUFence();
    EXPECT_EQ(fence, 1u);
    // The refused wait used up no number: the first fence is 1 and the next will be 2.
    EXPECT_EQ(m_Client->GetNextCPUFence(), 2u);
    m_Client->WaitOnCPUFence(fence);
    // The worker's count may be read at or beyond the fence, so this asks for at least its number.
    EXPECT_GE(m_Client->GetWorker()->GetExecutedFenceCount(), int32_t(fence));
    // Still the one error from the refused wait, so waiting on a real fence logged nothing.
    EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST_F(ClientThreadsTest, OwnershipRunsCallsOnThisThreadAndTheWorkerRunsNothing)
{
    Make(kThreaded);
    const int32_t viewport[4] = {1, 1, 2, 2};
    m_Client->SetViewport(viewport);
    m_Client->AcquireThreadOwnership();
    // Acquires are counted: the second must not hand the device over again, and two releases are
    // needed before the worker gets it back.
    m_Client->AcquireThreadOwnership();
    // Direct now: the call is in the log before the client returns.
    m_Client->DisableScissor();
    // Read without SyncedLog, because calls now run on this thread and a FinishRendering would add
    // to the log being examined.
    std::vector<std::string> log = Real().GetCallLog();
    ASSERT_GE(log.size(), 4u);
    // The worker ran what came before, gave the device up, and this thread took it.
    EXPECT_EQ(log[log.size() - 4], "SetViewport(1,1,2,2)");
    EXPECT_EQ(log[log.size() - 3], "ReleaseThreadOwnership()");
    EXPECT_EQ(log[log.size() - 2], "AcquireThreadOwnership()");
    EXPECT_EQ(log.back(), "DisableScissor()");
    m_Client->ReleaseThreadOwnership();
    EXPECT_EQ(Real().GetCallLog().size(), log.size()) << "the inner release keeps the device";
    m_Client->ReleaseThreadOwnership();
    m_Client->SetViewport(viewport);
    log = SyncedLog();
    ASSERT_GE(log.size(), 3u);
    // This thread gives the device up first and only then does the worker take it, so the viewport
    // set after the outer release runs on the worker.
    EXPECT_EQ(log[log.size() - 3], "ReleaseThreadOwnership()");
    EXPECT_EQ(log[log.size() - 2], "AcquireThreadOwnership()") << "the worker took the device back";
    EXPECT_EQ(log.back(), "SetViewport(1,1,2,2)");
}

TEST_F(ClientThreadsTest, GettersAnswerFromTheMirror)
{
    Make(kThreaded);
    EXPECT_FALSE(m_Client->IsScissorEnabled());
    const int32_t rect[4] = {1, 2, 3, 4};
    // Setting the rectangle also turns the scissor on; there is no separate call to enable it. The
    // getter knows this at once, without waiting for the worker.
    m_Client->SetScissorRect(rect);
    EXPECT_TRUE(m_Client->IsScissorEnabled());
    int32_t out[4];
    m_Client->GetScissorRect(out);
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>(rect, rect + 4));
    m_Client->DisableScissor();
    EXPECT_FALSE(m_Client->IsScissorEnabled());

    GfxVertexLight light;
    // Index 8 is out of range for the client. The count at the end of the test checks that no
    // SetLight reached the real device.
    m_Client->SetLight(8, light);
    m_Client->SetWireframe(true);
    EXPECT_TRUE(m_Client->GetWireframe());
    m_Client->SetWorldMatrix(Numbered(1));
    // The order matters to callers: a world matrix set before the view is lost from the mirror, so
    // the test sets it again before asking for the product.
    m_Client->SetViewMatrix(Numbered(2));
    EXPECT_TRUE(m_Client->GetWorldMatrix().IsIdentity()) << "a new view resets the world matrix";
    m_Client->SetWorldMatrix(Numbered(3));
    // The view stands on the left, so the world transform applies first. The comparison is by
    // bytes, as both sides come from the same multiplication.
    const Matrix4x4f expected = Numbered(2) * Numbered(3);
    EXPECT_EQ(std::memcmp(&m_Client->GetWorldViewMatrix(), &expected, sizeof(expected)), 0);
    const std::vector<std::string> log = SyncedLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("SetLight", 0) == 0; }),
              0);
}

TEST_F(ClientThreadsTest, RenderTargetsOfUnequalSizesAreReportedAndUsed)
{
    Make(kThreaded);
    ThreadLogCapture capture;
    RenderSurfaceHandle color =
        m_Client->CreateRenderColorSurface(1, 16, 16, 1, 1, kTexDim2D, static_cast<RenderTextureFormat>(0), 0);
    // The depth surface is 8 wide against the colour's 16. The mismatch is logged, yet both
    // surfaces still become the active ones.
    RenderSurfaceHandle depth = m_Client->CreateRenderDepthSurface(2, 8, 16, 1, kTexDim2D, 24, 0);
    RenderTargetSetup setup;
    setup.color[0] = color.object;
    setup.depth = depth.object;
    m_Client->SetRenderTargets(setup);
    EXPECT_TRUE(capture.HasError("Dimensions of color surface does not match dimensions of depth surface"));
    EXPECT_EQ(m_Client->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(m_Client->GetActiveRenderDepthSurface(), depth);
    m_Client->DestroyRenderSurface(color);
    m_Client->DestroyRenderSurface(depth);
    // Destroying a surface also clears the caller's handle, which is passed by reference.
    EXPECT_FALSE(color.IsValid());
}

// A length past the staging block the write opened is refused before anything is copied from it.
TEST_F(ClientThreadsTest, AWriteLongerThanItsStagingBlockIsRefused)
{
    Make(kThreaded);
    ThreadLogCapture capture;
    VertexBuffer* vb = m_Client->CreateVertexBuffer();
    // Null data gives the buffer its 64 bytes without contents, so there is something to open a
    // write on.
    m_Client->UpdateVertexBuffer(vb, kBufferUsageDynamic, 0, 64, nullptr);
    IndexBuffer* ib = m_Client->CreateIndexBuffer();
    m_Client->UpdateIndexBuffer(ib, kBufferUsageDynamic, 0, 64, nullptr);
    // Removes the creation and update lines, so that the search for Write below sees the refused
    // writes alone.
    ClearLogSynced();

    std::memset(m_Client->BeginWriteVertices(vb, 0, 16), 1, 16);
    m_Client->EndWriteVertices(vb, 4096);
    EXPECT_TRUE(capture.HasError("Illegal offset/size in BeginWriteVertices()"));
    // A refused write still gives up its staging block, so the buffer can be opened again, as the
    // last part of the test does.
    EXPECT_EQ(static_cast<ThreadedVertexBuffer*>(vb)->stagingData, nullptr);
    std::memset(m_Client->BeginWriteIndices(ib, 8, 8), 2, 8);
    // One byte over the 8 that were opened. Offset 8 plus 9 is 17, well inside the 64-byte buffer,
    // so the limit is the opened block and not the buffer.
    m_Client->EndWriteIndices(ib, 9);
    EXPECT_TRUE(capture.HasError("Illegal offset/size in BeginWriteIndices()"));
    EXPECT_EQ(static_cast<ThreadedIndexBuffer*>(ib)->stagingData, nullptr);
    for (const std::string& line : SyncedLog())
        EXPECT_EQ(line.find("Write"), std::string::npos) << line;

    // The whole block still goes.
    std::memset(m_Client->BeginWriteVertices(vb, 0, 16), 3, 16);
    m_Client->EndWriteVertices(vb, 16);
    bool wrote = false;
    for (const std::string& line : SyncedLog())
        wrote = wrote || line.find("EndWriteVertices") != std::string::npos;
    EXPECT_TRUE(wrote);
    m_Client->DeleteVertexBuffer(vb);
    m_Client->DeleteIndexBuffer(ib);
}

TEST_F(ClientThreadsTest, AChunkTooLargeToStageIsRefusedWithNothingLocked)
{
    Make(kThreaded);
    // The staging behaviour belongs to the client's own type of dynamic VBO, so the test makes
    // sure that is what it got.
    auto* vbo = dynamic_cast<ThreadedDynamicVBO*>(m_Client->GetDynamicVBO());
    ASSERT_NE(vbo, nullptr);
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // 65536 bytes times 65537 vertices: past what the staging size can count.
    EXPECT_FALSE(vbo->GetChunk(65536, 65537, 0, kPrimitiveTriangles, &vertices, &indices));
    // A refused chunk must leave no lock behind, since the caller got no memory and will not call
    // ReleaseChunk. The product is 4295032832, which wraps to 65536 in 32 bits and would pass for
    // a small request.
    EXPECT_FALSE(vbo->IsChunkLocked());

    // The next chunk locks and releases as ever.
    ASSERT_TRUE(vbo->GetChunk(12, 4, 6, kPrimitiveTriangles, &vertices, &indices));
    EXPECT_TRUE(vbo->IsChunkLocked());
    std::memset(vertices, 0, 48);
    std::memset(indices, 0, 12);
    vbo->ReleaseChunk(4, 6);
    EXPECT_FALSE(vbo->IsChunkLocked());
}

// The fake sheets give a texture property's dimension as its vector's x; 3D is what the device lacks.
bool FakeStageSupported(const FixedFunctionStageBinding* stage, PropertySheetPtr sheet)
{
    // No sheet, or a sheet without the property, gives nothing to object to, so the stage counts
    // as supported.
    if (!sheet)
        return true;
    const auto* properties = reinterpret_cast<const FakeProperties*>(sheet);
    const auto it = properties->vectors.find(stage->textureProperty);
    return it == properties->vectors.end() || it->second[0] != 3.0f;
}

TEST_F(ClientThreadsTest, CombinersAreCheckedAgainstTheMaterialsSheet)
{
    // Starts from the hooks the fixture installed, so the fake property lookups stay in place
    // beside the new one.
    GfxDeviceEngineHooks hooks = GetGfxDeviceEngineHooks();
    hooks.TextureStageSupported = &FakeStageSupported;
    SetGfxDeviceEngineHooks(&hooks);
    // The capabilities are global and outlive the client, so the old value is put back on the last
    // line. The checks in between are EXPECTs, which do not return early.
    const int savedUnits = gGraphicsCaps.maxTexUnits;
    gGraphicsCaps.maxTexUnits = 4;
    FixedFunctionStageBinding stages[1];
    stages[0].textureProperty = 7;
    FakeProperties volume;
    volume.vectors[7] = {3, 0, 0, 0};
    FakeProperties flat;
    flat.vectors[7] = {2, 0, 0, 0};

    // Threaded: the worker makes the set later, so the answer is the client's, from the sheet.
    Make(kThreaded);
    ClearLogSynced();
    // The refusal has to come from the client before it writes a command: by the time the worker
    // ran one, the caller would already hold a valid handle.
    TextureCombinersHandle refused = m_Client->CreateTextureCombiners(1, stages, AsSheet(volume), 0);
    EXPECT_FALSE(refused.IsValid()) << "a material's 3D texture on a device without volume textures";
    for (const std::string& line : SyncedLog())
        EXPECT_EQ(line.find("CreateTextureCombiners"), std::string::npos) << line;
    TextureCombinersHandle made = m_Client->CreateTextureCombiners(1, stages, AsSheet(flat), 0);
    EXPECT_TRUE(made.IsValid());
    m_Client->DeleteTextureCombiners(made);
    Destroy();

    // Direct: the real device gets the sheet itself.
    Make(kDirect);
    made = m_Client->CreateTextureCombiners(1, stages, AsSheet(flat), 0);
    EXPECT_TRUE(made.IsValid());
    char sheet[32];
    // The log holds the sheet as a printed address, so the same text is made here to search for.
    std::snprintf(sheet, sizeof(sheet), "%p", static_cast<const void*>(AsSheet(flat)));
    bool handed = false;
    // Direct calls have already run when they return, so the log is read without a sync.
    for (const std::string& line : Real().GetCallLog())
        handed = handed || (line.find("CreateTextureCombiners(1,") == 0 && line.find(sheet) != std::string::npos);
    EXPECT_TRUE(handed) << "the sheet reaches the real device";
    m_Client->DeleteTextureCombiners(made);
    gGraphicsCaps.maxTexUnits = savedUnits;
}

// ---- encoding ----

TEST_F(ClientThreadsTest, BulkDataHalfTheRingGoesInlineAndMoreInChunks)
{
    Make(kThreaded);
    // Half the ring is the largest block sent inline. One byte more goes in chunks, so the two
    // sizes stand on either side of the switch.
    const uint32_t half = GfxDeviceClient::kRingSize / 2;
    for (uint32_t size : {half, half + 1})
    {
        std::vector<uint8_t> data(size);
        // i * 7 alone repeats every 256 bytes. Adding i >> 12 shifts the pattern every 4096 bytes,
        // so byte 0 is 0 but byte 4096 is 1, and a chunk that is lost or out of place shows.
        for (uint32_t i = 0; i < size; ++i)
            data[i] = uint8_t(i * 7 + (i >> 12));
        m_Client->UploadTexture2D(5, kTexDim2D, data.data(), int32_t(size), 1, 1, 4, 1, 0, 0, 0);
        // The worker must have run the upload before this thread reads what the real device kept
        // of it.
        m_Client->FinishRendering();
        EXPECT_TRUE(Real().m_LastUpload == data) << size;
        EXPECT_NE(Real().m_LastUploadAddress, data.data()) << "copied, not passed by address";
    }
    // Upload bit 0: only the address travels.
    std::vector<uint8_t> kept(64, 9);
    // The caller has to keep the memory unchanged until the worker has used it, so the vector
    // lives past the FinishRendering that follows.
    m_Client->UploadTexture2D(5, kTexDim2D, kept.data(), 64, 4, 4, 4, 1, kGfxUploadPassPointer, 0, 0);
    m_Client->FinishRendering();
    EXPECT_EQ(Real().m_LastUploadAddress, kept.data());
}

TEST_F(ClientThreadsTest, RecordedStreamLayouts)
{
    // What a list records stays in the client's growable stream until EndRecording, where the
    // bytes can be read back as written.
    Make(kThreaded);
    // Taken before BeginRecording, so it is the stream that normally feeds the worker.
    // BeginRecording switches the client to another one, and sizes must be read from that.
    ThreadedStreamBuffer& stream = m_Client->GetCurrentStream();
    m_Client->BeginRecording();
    ThreadedStreamBuffer& recording = m_Client->GetCurrentStream();
    EXPECT_NE(&recording, &stream);

    // A name of n characters: code, object word, length n + 1, the bytes padded to 4.
    uint32_t before = recording.GetCurrentSize();
    // The count is 4 for the code, 4 for the ID, 4 for the length and 4 for the three characters
    // with their terminator. A fourth character would bring the name to 5 bytes, padded to 8, and
    // the total to 20.
    m_Client->SetTextureName(9, "abc");
    EXPECT_EQ(recording.GetCurrentSize() - before, 16u);
    // The stream may move its memory when it grows, so this pointer is used up before the next
    // command is written. Positions kept for longer are offsets, such as before.
    const uint8_t* bytes = static_cast<const uint8_t*>(recording.GetBuffer()) + before;
    int32_t words[3];
    std::memcpy(words, bytes, sizeof(words));
    EXPECT_EQ(words[0], kGfxCmd_SetTextureName);
    EXPECT_EQ(words[1], 9);
    EXPECT_EQ(words[2], 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 12)), "abc");

    // A zero-length write sends nothing and frees its staging.
    VertexBuffer* vb = m_Client->CreateVertexBuffer();
    m_Client->UpdateVertexBuffer(vb, 0, 0, 32, nullptr);
    EXPECT_NE(m_Client->BeginWriteVertices(vb, 0, 0), nullptr);
    EXPECT_EQ(static_cast<ThreadedVertexBuffer*>(vb)->stagingSize, 32u) << "offset and size 0: the whole buffer";
    before = recording.GetCurrentSize();
    // The staging block was 32 bytes, but the length given at the end decides what is sent. Length
    // 0 writes no command at all, not even a code.
    m_Client->EndWriteVertices(vb, 0);
    EXPECT_EQ(recording.GetCurrentSize(), before);
    EXPECT_EQ(static_cast<ThreadedVertexBuffer*>(vb)->stagingData, nullptr);

    // While recording a block over half the ring stays inline: the stream grows by it.
    std::vector<uint8_t> big(GfxDeviceClient::kRingSize / 2 + 8, 3);
    before = recording.GetCurrentSize();
    m_Client->UpdateVertexBuffer(vb, 0, 0, uint32_t(big.size()), big.data());
    // The code, the record and the data follow one another without padding, and the data is
    // present in full instead of being cut into chunks.
    EXPECT_EQ(recording.GetCurrentSize() - before, 4 + sizeof(GfxCmdUpdateBuffer) + big.size());

    // The combiner stages start on 16 bytes.
    GfxDeviceEngineHooks hooks = GetGfxDeviceEngineHooks();
    // The resolved texture, 42, is a mark that can be found again in the recorded bytes.
    hooks.ResolveFixedFunctionStage = [](const FixedFunctionStageBinding*, PropertySheetPtr,
                                         FixedFunctionStageValues* out) {
        out->texture = 42;
    };
    SetGfxDeviceEngineHooks(&hooks);
    const int savedUnits = gGraphicsCaps.maxTexUnits;
    gGraphicsCaps.maxTexUnits = 4;
    const FixedFunctionStageBinding stages[1];
    TextureCombinersHandle combiners = m_Client->CreateTextureCombiners(1, stages, nullptr, 0);
    // Put back before the ASSERT below, which would leave the test with the global still changed.
    gGraphicsCaps.maxTexUnits = savedUnits;
    ASSERT_TRUE(combiners.IsValid());
    before = recording.GetCurrentSize();
    m_Client->SetTextureCombiners(combiners, nullptr);
    // The stages follow the 4-byte code and one pointer, rounded up to 16. With 8-byte pointers, a
    // command at 104 has its pointer end at 116 and its stages start at 128; one at 100 ends at
    // 112 and needs no gap.
    const uint32_t stagesAt = (before + 4 + uint32_t(sizeof(void*)) + 15u) & ~15u;
    ASSERT_GT(recording.GetCurrentSize(), stagesAt + 12);
    TexEnvBindingData binding;
    // Copied out with memcpy, since the recording's bytes are plain storage and not a
    // TexEnvBindingData object.
    std::memcpy(&binding, static_cast<const uint8_t*>(recording.GetBuffer()) + stagesAt, sizeof(binding));
    EXPECT_EQ(binding.textureID, 42u);
    EXPECT_EQ(stagesAt % 16, 0u);
    m_Client->DeleteTextureCombiners(combiners);
    m_Client->DeleteVertexBuffer(vb);
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(m_Client->EndRecording(&list, nullptr)) << "combiner creation cannot play again";
}

// ---- display lists ----

namespace
{
constexpr int32_t kColorID = 501;

// A list that records one colour from a property.
GfxDisplayList* RecordColorList(GfxDeviceClient& client, const FakeProperties* block, const FakeProperties* sheet)
{
    client.BeginRecording();
    ShaderLab::VectorVal color;
    // Ties the colour to a property name instead of a fixed value, which leaves it to be looked up
    // in the block, then the sheet, and otherwise to be zero.
    color.ref = kColorID;
    client.RecordSetColor(color, block ? AsBlock(*block) : nullptr, sheet ? AsSheet(*sheet) : nullptr);
    GfxDisplayList* list = nullptr;
    // Ending the recording also plays it once with this sheet, so each list adds one SetColor to
    // the log before its first Call. The list belongs to the caller, who must Release it.
    EXPECT_TRUE(client.EndRecording(&list, sheet ? AsSheet(*sheet) : nullptr));
    return list;
}

std::vector<std::string> ColorCalls(const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind("SetColor", 0) == 0)
            out.push_back(line);
    return out;
}
} // namespace

TEST_F(ClientThreadsTest, ListPlaysEachCallsValuesInTurn)
{
    Make(kThreaded);
    // Missing at recording: each call looks the name up in the sheet it is given.
    GfxDisplayList* missing = RecordColorList(*m_Client, nullptr, nullptr);
    FakeProperties red, green;
    red.vectors[kColorID] = {1, 0, 0, 1};
    green.vectors[kColorID] = {0, 1, 0, 1};
    // Nothing waits for the worker between the two calls, so each must carry its own values; a
    // single slot shared by the list could show red twice.
    missing->Call(AsSheet(green));
    missing->Call(AsSheet(red));
    missing->Release(ThreadedDisplayList::kLabel);
    // From the material's sheet: each call takes the value it holds at that moment, even when it
    // changes before the worker plays the call.
    FakeProperties sheet;
    sheet.vectors[kColorID] = {1, 0, 0, 1};
    GfxDisplayList* fromSheet = RecordColorList(*m_Client, nullptr, &sheet);
    sheet.vectors[kColorID] = {0, 0, 1, 1};
    fromSheet->Call(nullptr);
    // Changed after the call was made but possibly before the worker plays it. White must not
    // appear in the log.
    sheet.vectors[kColorID] = {1, 1, 1, 1};
    // Released while its call may still be queued; the log below shows that the call plays all the
    // same.
    fromSheet->Release(ThreadedDisplayList::kLabel);
    // The first and fourth entries come from the two EndRecording calls: zero for the name found
    // nowhere, then the sheet's red. The others are the three Calls in order.
    EXPECT_EQ(ColorCalls(SyncedLog()),
              (std::vector<std::string>{"SetColor(0,0,0,0)", "SetColor(0,1,0,1)", "SetColor(1,0,0,1)",
                                        "SetColor(1,0,0,1)", "SetColor(0,0,1,1)"}));
}

TEST_F(ClientThreadsTest, MissingValuesComeFromTheCallsSheetAndBlockValuesStay)
{
    for (uint32_t flags : {kThreaded, kDirect})
    {
        SCOPED_TRACE(flags == kThreaded ? "threaded" : "direct");
        Make(flags);
        // Missing at recording: the sheet given to each call, else zero.
        GfxDisplayList* missing = RecordColorList(*m_Client, nullptr, nullptr);
        FakeProperties green;
        green.vectors[kColorID] = {0, 1, 0, 1};
        missing->Call(AsSheet(green));
        // Without a sheet the value falls back to zero; the green of the call before must not
        // stick to the list.
        missing->Call(nullptr);
        missing->Release(ThreadedDisplayList::kLabel);
        // From the per-draw block: fixed at recording.
        FakeProperties block;
        block.vectors[kColorID] = {0.5f, 0.5f, 0.5f, 1};
        GfxDisplayList* fixed = RecordColorList(*m_Client, &block, nullptr);
        // Neither this change nor the green sheet given to the call may reach the list, because a
        // value found in the block was copied when it was recorded.
        block.vectors[kColorID] = {0, 0, 0, 0};
        fixed->Call(AsSheet(green));
        fixed->Release(ThreadedDisplayList::kLabel);
        EXPECT_EQ(ColorCalls(SyncedLog()),
                  (std::vector<std::string>{"SetColor(0,0,0,0)", "SetColor(0,1,0,1)", "SetColor(0,0,0,0)",
                                            "SetColor(0.5,0.5,0.5,1)", "SetColor(0.5,0.5,0.5,1)"}));
        Destroy();
    }
}

TEST_F(ClientThreadsTest, AListCallingAListReturnsToTheOuterOne)
{
    Make(kThreaded);
    m_Client->BeginRecording();
    m_Client->DisableScissor();
    GfxDisplayList* inner = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&inner, nullptr));
    m_Client->BeginRecording();
    const int32_t viewport[4] = {1, 2, 3, 4};
    m_Client->SetViewport(viewport);
    // Called while a recording is open, the inner list becomes part of the outer one instead of
    // playing at once.
    inner->Call(nullptr);
    m_Client->DisableFog();
    GfxDisplayList* outer = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&outer, nullptr));
    // Ending each recording has played its list, so those lines are dropped and the log holds the
    // outer call alone.
    ClearLogSynced();
    outer->Call(nullptr);
    outer->Release(ThreadedDisplayList::kLabel);
    inner->Release(ThreadedDisplayList::kLabel);
    // DisableFog coming last is the point of the test: after the inner list ends, playback goes on
    // in the outer one where it left off.
    EXPECT_EQ(SyncedLog(), (std::vector<std::string>{"SetViewport(1,2,3,4)", "DisableScissor()", "DisableFog()"}));
}

TEST_F(ClientThreadsTest, AListThatDisabledFogLeavesTheMirrorsFogOff)
{
    Make(kThreaded);
    GfxFogParams fog;
    fog.mode = 2;
    m_Client->BeginRecording();
    m_Client->DisableFog();
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list, nullptr));
    // Ending the recording has already turned the fog off once. It is turned on again so that the
    // change seen below can come only from the Call.
    m_Client->EnableFog(fog);
    EXPECT_EQ(m_Client->GetFogParams().mode, 2);
    // The mirror must change as part of the call itself: the next line reads it without waiting
    // for the worker.
    list->Call(nullptr);
    EXPECT_EQ(m_Client->GetFogParams().mode, 0);
    list->Release(ThreadedDisplayList::kLabel);

    // A recorded fog record is the mirror's after a call, with the call's values.
    m_Client->BeginRecording();
    // A reference of -1 means a plain value, so start, end and density are fixed at recording and
    // the colour alone comes from the sheet.
    ShaderLab::FloatVal start{3, -1}, end{8, -1}, density{0.5f, -1};
    ShaderLab::VectorVal color;
    color.ref = kColorID;
    m_Client->RecordEnableFog(1, density, start, end, color, nullptr,
                              nullptr);
    ASSERT_TRUE(m_Client->EndRecording(&list, nullptr));
    // Clears what EndRecording's own playback left in the mirror, so the values checked below are
    // those of the Call.
    m_Client->DisableFog();
    FakeProperties sheet;
    sheet.vectors[kColorID] = {0.25f, 0.5f, 0.75f, 1};
    list->Call(AsSheet(sheet));
    EXPECT_EQ(m_Client->GetFogParams().mode, 1);
    EXPECT_EQ(m_Client->GetFogParams().end, 8);
    EXPECT_EQ(m_Client->GetFogParams().color[2], 0.75f);
    list->Release(ThreadedDisplayList::kLabel);
}

TEST_F(ClientThreadsTest, RecordingRefusesWhatCannotPlayAgainAndASecondBegin)
{
    Make(kThreaded);
    ThreadLogCapture capture;
    GfxDisplayList* list = nullptr;
    // With no recording open, EndRecording returns false and leaves the list null.
    EXPECT_FALSE(m_Client->EndRecording(&list, nullptr)) << "nothing recorded";
    EXPECT_EQ(list, nullptr);

    m_Client->BeginRecording();
    const uint8_t pixels[4] = {1, 2, 3, 4};
    m_Client->UploadTexture2D(3, kTexDim2D, pixels, 4, 1, 1, 4, 1, 0, 0, 0);
    EXPECT_FALSE(m_Client->EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);

    m_Client->BeginRecording();
    m_Client->DisableScissor();
    // The refusals above may have logged errors too, so the count is taken here and only the
    // increase is checked.
    const size_t errors = capture.Errors().size();
    m_Client->BeginRecording();
    EXPECT_EQ(capture.Errors().size(), errors + 1);
    // The second begin is refused and not nested, so the depth stays at 1 and a single
    // EndRecording closes the recording.
    EXPECT_EQ(m_Client->GetRecordingDepth(), 1);
    m_Client->DisableFog();
    ASSERT_TRUE(m_Client->EndRecording(&list, nullptr)) << "the first recording ends normally";
    EXPECT_EQ(m_Client->GetRecordingDepth(), 0);
    ClearLogSynced();
    list->Call(nullptr);
    list->Release(ThreadedDisplayList::kLabel);
    // DisableScissor was recorded before the refused begin, so its presence shows that the begin
    // did not discard the open recording.
    EXPECT_EQ(SyncedLog(), (std::vector<std::string>{"DisableScissor()", "DisableFog()"}));
}

namespace
{
// Carries the GLSL kind, which makes the client count one program as both stages, and does nothing
// when applied, so no GL context is needed.
class FakeGlslProgram : public GpuProgram
{
public:
    FakeGlslProgram() { m_Kind = kGpuProgramKindGLSL; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};
} // namespace

TEST_F(ClientThreadsTest, ActiveStagesFollowTheShadersSetAndAListsShaderState)
{
    Make(kThreaded);
    EXPECT_FALSE(m_Client->IsShaderActive(kShaderVertex));
    FakeGlslProgram program;
    GpuProgramParameters params;
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* lists[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    // A list that unbinds every stage.
    m_Client->BeginRecording();
    // All slots are null here, so the recorded state unbinds every stage. The arrays are filled in
    // only after the recording has ended.
    m_Client->SetShadersThreadable(programs, lists, buffers);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list, nullptr));
    programs[kShaderVertex] = &program;
    lists[kShaderVertex] = &params;
    m_Client->SetShadersThreadable(programs, lists, buffers);
    EXPECT_TRUE(m_Client->IsShaderActive(kShaderVertex));
    EXPECT_TRUE(m_Client->IsShaderActive(kShaderFragment)) << "one GLSL program is both stages";
    list->Call(nullptr);
    // The answer comes from the mirror straight after the Call, so the list has to carry its
    // resulting shader state with it.
    EXPECT_FALSE(m_Client->IsShaderActive(kShaderVertex)) << "the list's shader state is the mirror's now";
    list->Release(ThreadedDisplayList::kLabel);
    // The program and its parameters live on this function's stack, so the worker must be done
    // with them before the function returns.
    m_Client->FinishRendering();
}

// Billboard instances reach the worker as copies: the caller reuses its words as soon as the call
// returns, and only the batch's four entry slots are read as pointers.
TEST_F(ClientThreadsTest, BillboardInstanceWordsAreCopiedIntoTheStream)
{
    Make(kThreaded);
    // Three points as x, y pairs: (0,0), (1,0) and (0,1). The outline, indices and item are
    // reached through pointers, so they have to stay alive until the batch has run.
    const float outline[6] = {0, 0, 1, 0, 0, 1};
    const uint16_t indices[3] = {0, 1, 2};
    const BatchBillboardItem item{outline, 3, indices, 3};
    const void* table[4] = {nullptr, &item, nullptr, nullptr};
    // As floats, 0x40000000 is 2 and 0x3F800000 is 1. The fourth word has the table slot in its
    // top byte, so 1u << 24 selects slot 1, where the item is.
    uint32_t words[8] = {0x40000000u, 0, 0, 1u << 24, 0x3F800000u, 0x3F800000u, 0, 0}; // x 2, slot 1
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, 0);
    ASSERT_TRUE(m_Client->BeginDynamicBatching(channels, kBillboardChannelMask, kBillboardVertexStride, nullptr, 3, 3,
                                               kPrimitiveTriangles));
    m_Client->DynamicBatchItems(table, 4, words, 8);
    // Overwritten before the batch ends. If only the address of the words had been sent, the
    // worker could still read the 10.
    words[0] = 0x41200000u; // 10: what the worker must not see
    m_Client->EndDynamicBatching(0);
    // Called for its wait alone: the recorded draws may be read once the worker has run the batch.
    SyncedLog();
    ASSERT_EQ(Real().m_Draws.size(), 1u);
    const RecordedDraw& draw = Real().m_Draws[0];
    ASSERT_EQ(draw.vertices.size(), 3u * kBillboardVertexStride);
    float x = 0;
    // The third outline point has x 0, so its x in the batch is the instance's own position: 2
    // from the copied words, or 10 had the changed word been read.
    std::memcpy(&x, draw.vertices.data() + 2 * kBillboardVertexStride, sizeof(x));
    EXPECT_EQ(x, 2.0f);
}
