/*
 * Checks what the base graphics device and its start-up code do, without a real back end. Most
 * tests drive a RecordingGfxDevice, whose buffers are plain memory and whose draws collect in
 * m_Draws, and then read back the draws, the built-in parameter values or the frame statistics.
 * The log callback, shell hooks, caps and active device are process-wide, so the common fixture
 * resets them after a test. Hooks and callbacks capture nothing and work through file-level
 * variables, which a test sets before the call that reads them. Texture IDs also count on through
 * the whole program, which ties the first test to its place.
 */
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GraphicsStartup.h"
#include "Runtime/GraphicsDevice/Internal/ImmediateModeBuffer.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/NativePlugins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Logged;
void CaptureLog(const std::string& message, const std::string&, int) { s_Logged.push_back(message); }

class GfxDeviceBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Logged.clear();
        SetLogCallback(&CaptureLog, false);
        ResetGraphicsCaps();
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        // Tests pass hooks objects that live in their own bodies and have ended by now, so the
        // hooks are dropped before the device globals are reset.
        SetGfxDeviceShellHooks(nullptr);
        ResetGfxDeviceGlobals();
        ResetGraphicsCaps();
    }
    bool Logged(const std::string& text) const
    {
        // The whole message has to match, so the tests pin the wording as well.
        for (const auto& m : s_Logged)
            if (m == text)
                return true;
        return false;
    }

    RecordingGfxDevice m_Device;
};

float PositionX(const RecordedDraw& draw, int vertex)
{
    ImmediateVertexRecord v;
    // The vertex number counts from 0 and must lie inside the draw. The bytes are copied into a
    // record, so their alignment does not matter.
    std::memcpy(&v, draw.vertices.data() + vertex * sizeof(v), sizeof(v));
    return v.position.x;
}
} // namespace

// Must stay the first test of the program that hands out texture IDs.
TEST(GfxDeviceTextureIDTest, FirstIDIsEleven)
{
    RecordingGfxDevice device;
    EXPECT_EQ(device.CreateTextureID(), 11u);
    EXPECT_EQ(device.CreateTextureID(), 12u);
    // Secondary IDs have their own count: two texture IDs have gone out and this still starts at
    // 1.
    EXPECT_EQ(device.CreateSecondaryID(), 1);
}

// ---- renderer choice ----

namespace
{
int s_API = 0;
int s_MemoryMB = 0;
int s_FactoryCalls = 0;
GfxDevice* MakeRecordingDevice(int renderer)
{
    ++s_FactoryCalls;
    auto* device = new RecordingGfxDevice;
    (void)renderer;
    return device;
}
} // namespace

struct RendererChoiceRow
{
    int api;
    int renderer;
    bool created;
};

class RendererChoiceTest : public GfxDeviceBaseTest, public ::testing::WithParamInterface<RendererChoiceRow>
{
};

TEST_P(RendererChoiceTest, MapsAPIAndCreatesTheBackEndDirectly)
{
    const RendererChoiceRow row = GetParam();
    // Two renderers get a factory, and the rows that expect a device are those for 8 and 11; 16
    // and 4 find none, so start-up has to report failure.
    RegisterGfxDeviceFactory(kGfxRendererGLES20, &MakeRecordingDevice);
    RegisterGfxDeviceFactory(kGfxRendererGLES30, &MakeRecordingDevice);
    EXPECT_EQ(RendererFromAPI(row.api), row.renderer);
    for (int processors : {1, 4})
        EXPECT_EQ(GfxDeviceCreationFlags(row.renderer, 0, processors, true) & 4u, 4u) << "no client for " << row.renderer;

    GfxDeviceShellHooks hooks;
    s_API = row.api;
    hooks.PlayerSelectedRenderingAPI = [] { return s_API; };
    hooks.GetProcessorCount = [] { return 2; };
    SetGfxDeviceShellHooks(&hooks);
    // Set to true beforehand, so the check below proves that start-up cleared it, also in the rows
    // where no device is created.
    gGraphicsCaps.hasDeferredShading = true;
    s_FactoryCalls = 0;

    EXPECT_EQ(InitializeGfxDevice(), row.created);
    EXPECT_EQ(GfxDeviceExists(), row.created);
    EXPECT_EQ(s_FactoryCalls, row.created ? 1 : 0);
    EXPECT_FALSE(gGraphicsCaps.hasDeferredShading) << "the caps flag is derived after creation";
    // The device came from new in MakeRecordingDevice and the test has to delete it; rows without
    // a device have nothing to delete.
    if (GfxDeviceExists())
        delete &ActiveGfxDevice();
}

INSTANTIATE_TEST_SUITE_P(Table, RendererChoiceTest,
                         ::testing::Values(RendererChoiceRow{2, 8, true}, RendererChoiceRow{3, 11, true},
                                           RendererChoiceRow{4, 16, false}, RendererChoiceRow{0, 4, false},
                                           RendererChoiceRow{7, 4, false}));

TEST_F(GfxDeviceBaseTest, ThreadableRenderersWouldGetAClientUnlessTheRequestIsZero)
{
    // renderer 0 is in the threadable set: with request 1 it gets the client flags (no bit 2)
    EXPECT_EQ(GfxDeviceCreationFlags(0, 1, 1, false), 1u);
    // Renderer 0 keeps the bit of value 1 and gains 4 at request 0 (1 + 4 = 5); renderer 16 has
    // just the 4 even at request 2.
    EXPECT_EQ(GfxDeviceCreationFlags(0, 0, 4, true), 5u);
    EXPECT_EQ(GfxDeviceCreationFlags(16, 2, 4, true), 4u);
    EXPECT_EQ(CreateGfxDevice(0, 1), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), 0);
}

struct DerivedFlagRow
{
    int shaderLevel;
    int memoryMB;
    bool flag;
};

TEST_F(GfxDeviceBaseTest, DerivedCapsFlagFollowsLevelSupportAndMemory)
{
    // Level 30 passes from 450 MB on, and a reported 0 MB passes too, while 449 fails. Level 20
    // fails in spite of 1024 MB.
    const DerivedFlagRow rows[] = {{30, 0, true}, {30, 449, false}, {30, 450, true}, {20, 1024, false}};
    GfxDeviceShellHooks hooks;
    hooks.GetPhysicalMemoryMB = [] { return s_MemoryMB; };
    SetGfxDeviceShellHooks(&hooks);
    for (const auto& row : rows)
    {
        GraphicsCaps caps;
        caps.shaderLevel = row.shaderLevel;
        caps.hasRenderToTexture = caps.hasNativeDepthTexture = true;
        caps.hasStencilInDepthTexture = caps.hasRenderTargetStencil = true;
        // Starts as true so that the false below is a result and not the default.
        caps.hasDeferredShading = true;
        s_MemoryMB = row.memoryMB;
        DeriveGraphicsCapsFlag(caps);
        EXPECT_EQ(caps.hasDeferredLighting, row.flag) << row.shaderLevel << " " << row.memoryMB;
        EXPECT_FALSE(caps.hasDeferredShading);
    }
    // Here three of the four support flags are set. s_MemoryMB is still 1024 from the last row and
    // the level is 30, so the missing hasRenderTargetStencil alone turns the result to false.
    GraphicsCaps caps;
    caps.shaderLevel = 30;
    caps.hasRenderToTexture = caps.hasNativeDepthTexture = caps.hasStencilInDepthTexture = true;
    DeriveGraphicsCapsFlag(caps);
    EXPECT_FALSE(caps.hasDeferredLighting) << "all four support bytes are needed";
    std::string reason = "x";
    GetGpuUnsupportedReason(reason);
    EXPECT_TRUE(reason.empty());
    EXPECT_EQ(FatalErrorsEnabled(), 0);
}

TEST_F(GfxDeviceBaseTest, NullShellHooksAnswerNothing)
{
    EXPECT_EQ(ShellPlayerSelectedRenderingAPI(), 0);
    EXPECT_EQ(ShellGetPhysicalMemoryMB(), 0);
    EXPECT_EQ(ShellDynamicSymbolLookup("glClear"), nullptr);
    EXPECT_TRUE(ShellGLESIsValidState());
    EXPECT_FALSE(ShellGLESHandleInvalidState()) << "no shell, no lost context";
    ShellMakeMainContextCurrent();
    ShellReportFramePresent(nullptr);

    GfxDeviceShellHooks hooks;
    hooks.GLESHandleInvalidState = [](bool* outContextLost) {
        *outContextLost = true;
        return true;
    };
    hooks.GLESIsValidState = [] { return false; };
    SetGfxDeviceShellHooks(&hooks);
    EXPECT_TRUE(ShellGLESHandleInvalidState());
    EXPECT_FALSE(ShellGLESIsValidState());
    SetGfxDeviceShellHooks(nullptr);
    EXPECT_TRUE(ShellGLESIsValidState());
}

// ---- base behaviour ----

TEST_F(GfxDeviceBaseTest, LODFadeQuantisesToSixteenths)
{
    // The second figure is the first cut down to a whole number of sixteenths, at most 15: 0.1 *
    // 16 = 1.6 gives 1/16 = 0.0625, and 1.0 gives 15/16 instead of 16/16.
    const float rows[][2] = {{1.0f, 0.9375f}, {0.5f, 0.5f}, {0.1f, 0.0625f}, {0.0f, 0.0f}};
    for (const auto& row : rows)
    {
        m_Device.SetLODFade(row[0]);
        const Vector4f v = m_Device.GetBuiltinParamValues().GetVector(kShaderVecLODFade);
        EXPECT_FLOAT_EQ(v.x, row[0]);
        EXPECT_FLOAT_EQ(v.y, row[1]);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
    }
}

TEST_F(GfxDeviceBaseTest, SpotLightAttenuationAndDirectionalPosition)
{
    // With an identity view, positions and directions keep their world values, so the expected
    // figures can be written down directly.
    m_Device.GetBuiltinParamValues().GetMatrix(kShaderMatView).SetIdentity();
    GfxVertexLight spot;
    spot.spotAngle = 90.0f;
    spot.range = 3.0f;
    spot.quadAtten = 0.25f;
    spot.position[0] = 1;
    spot.position[1] = 2;
    spot.position[2] = 3;
    m_Device.SetLight(0, spot);
    const auto& block = m_Device.GetBuiltinParamValues();
    // For a 90 degree spot, x is the cosine of the half angle, 0.7071, and y is 1 / (0.9239 -
    // 0.7071), about 4.61, using the cosine of the quarter angle. z passes quadAtten on and w is
    // the squared range, 3 * 3 = 9.
    const double c45 = std::cos(M_PI / 4), c225 = std::cos(M_PI / 8);
    const Vector4f atten = block.GetVector(kShaderVecLightAtten0);
    EXPECT_NEAR(atten.x, c45, 1e-6);
    EXPECT_NEAR(atten.y, 1.0 / (c225 - c45), 1e-4);
    EXPECT_FLOAT_EQ(atten.z, 0.25f);
    EXPECT_FLOAT_EQ(atten.w, 9.0f);
    EXPECT_FLOAT_EQ(block.GetVector(kShaderVecSpotDirection0).z, -1.0f);
    EXPECT_FLOAT_EQ(block.GetVector(kShaderVecLightPosition0).w, 1.0f);

    GfxVertexLight directional;
    directional.type = kGfxLightDirectional;
    directional.position[2] = 1.0f;
    m_Device.SetLight(1, directional);
    // A directional light is stored negated with w = 0, where the spot kept its position with w =
    // 1. The -1 in the attenuation's x takes the place of the spot's cosine.
    const Vector4f pos = block.GetVector(kShaderVecLightPosition0 + 1);
    EXPECT_FLOAT_EQ(pos.z, -1.0f);
    EXPECT_EQ(pos.w, 0.0f);
    EXPECT_FLOAT_EQ(block.GetVector(kShaderVecLightAtten0 + 1).x, -1.0f);
    EXPECT_EQ(block.GetVector(kShaderVecLightPosition0 + 7).x, 1.0f) << "unset lights start at (1, 0, 0, 0)";
}

TEST_F(GfxDeviceBaseTest, DeviceProjectionMapsClipDepthToZeroOne)
{
    Matrix4x4f proj;
    proj.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    // Multiplies m by the point (0, 0, viewZ, 1). Elements are stored column by column, so with x
    // and y at 0 just elements 8 to 15 count.
    auto clip = [](const Matrix4x4f& m, float viewZ) {
        return Vector4f(m[8] * viewZ + m[12], m[9] * viewZ + m[13], m[10] * viewZ + m[14], m[11] * viewZ + m[15]);
    };
    Matrix4x4f same = proj;
    // With the first flag true the matrix stays the same to the last byte, even though the second
    // flag is true too.
    m_Device.CalculateDeviceProjectionMatrix(same, true, true);
    EXPECT_EQ(std::memcmp(&same, &proj, sizeof(proj)), 0);

    Matrix4x4f adjusted = proj;
    m_Device.CalculateDeviceProjectionMatrix(adjusted, false, false);
    ASSERT_NEAR(clip(proj, -1.0f).z, -clip(proj, -1.0f).w, 1e-4) << "near plane: z = -w in GL";
    // At the near plane w is 1 and z has moved from -1 to 0; at the far plane w is 100 and z
    // equals it, so z / w runs from 0 to 1. The far check has the wider tolerance for its larger
    // numbers.
    EXPECT_NEAR(clip(adjusted, -1.0f).z, 0.0f, 1e-4);
    const Vector4f far = clip(adjusted, -100.0f);
    EXPECT_NEAR(far.z, far.w, 1e-2);

    Matrix4x4f flipped = proj;
    m_Device.CalculateDeviceProjectionMatrix(flipped, false, true);
    EXPECT_FLOAT_EQ(flipped[5], -proj[5]);
}

TEST_F(GfxDeviceBaseTest, ProjectionFlipYFlipsOnlyOnChange)
{
    Matrix4x4f& proj = m_Device.GetBuiltinParamValues().GetMatrix(kShaderMatProj);
    proj.SetIdentity();
    // A y offset, so the test sees that the flip negates the offset along with the scale.
    proj[13] = 2.0f;
    m_Device.SetProjectionFlipY(true);
    // The repeated true must change nothing: a second flip would bring the two elements back to 1
    // and 2.
    m_Device.SetProjectionFlipY(true);
    EXPECT_EQ(proj[5], -1.0f);
    EXPECT_EQ(proj[13], -2.0f);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x, -1.0f);
    m_Device.SetProjectionFlipY(false);
    EXPECT_EQ(proj[5], 1.0f);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x, 1.0f);
}

TEST_F(GfxDeviceBaseTest, StagesStartWithTheEmptyObjectMatrixBindings)
{
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const BuiltinObjectMatrixSlot* slots = m_Device.GetBuiltinObjectMatrixBindings(ShaderType(stage));
        for (int i = 0; i < kShaderInstanceMatCount; ++i)
            EXPECT_EQ(slots[i].index, -1);
    }
    BuiltinObjectMatrixSlot own[kShaderInstanceMatCount];
    own[0].index = 4;
    m_Device.SetBuiltinObjectMatrixBindings(kShaderVertex, own);
    EXPECT_EQ(m_Device.GetBuiltinObjectMatrixBindings(kShaderVertex)[0].index, 4);
    // Null brings back the empty bindings; the getter still returns an array that can be indexed.
    m_Device.SetBuiltinObjectMatrixBindings(kShaderVertex, nullptr);
    EXPECT_EQ(m_Device.GetBuiltinObjectMatrixBindings(kShaderVertex)[0].index, -1);
}

TEST_F(GfxDeviceBaseTest, InvalidateStateForcesTheNextFogAndCull)
{
    m_Device.SetForcedCullMode(kCullFront);
    m_Device.SetInvertProjectionMatrix(true);
    m_Device.InvalidateState();
    EXPECT_EQ(m_Device.GetForcedCullMode(), -1);
    EXPECT_FALSE(m_Device.GetInvertProjectionMatrix());
    // These are values that no real fog setting has, so the next one counts as a change.
    EXPECT_EQ(m_Device.GetFogParams().mode, -1);
    EXPECT_EQ(m_Device.GetFogParams().density, -1.0f);
    EXPECT_EQ(m_Device.GetFogParams().color[3], -1.0f);
}

TEST_F(GfxDeviceBaseTest, LightmapSTFillsVectorAndMatrix)
{
    // The first two are the scale and the last two the offset. In the matrix, stored by columns,
    // the scale goes to elements 0 and 5 and the offset to 12 and 13, while the z scale stays 1.
    const float st[4] = {2, 3, 0.5f, 0.25f};
    m_Device.SetLightmapST(st);
    const auto& block = m_Device.GetBuiltinParamValues();
    EXPECT_EQ(block.GetVector(kShaderVecLightmapST).z, 0.5f);
    const Matrix4x4f& m = block.GetMatrix(kShaderMatLightmap);
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[5], 3.0f);
    EXPECT_EQ(m[10], 1.0f);
    EXPECT_EQ(m[12], 0.5f);
    EXPECT_EQ(m[13], 0.25f);
}

TEST_F(GfxDeviceBaseTest, RefusedOperationsLogTheirText)
{
    alignas(16) static const char placeholder[64] = {};
    m_Device.RecordSetBlendState(nullptr, *reinterpret_cast<const ShaderLab::FloatVal*>(placeholder), nullptr,
                                 nullptr);
    EXPECT_TRUE(Logged("GfxDevice does not support recording"));
    GpuProgram* programs[kShaderTypeCount] = {};
    const ShaderLab::PropertySheet* props[kShaderTypeCount] = {};
    m_Device.SetShadersMainThread(programs, props);
    EXPECT_TRUE(Logged("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    EXPECT_TRUE(m_Device.IsThreadable());
}

TEST_F(GfxDeviceBaseTest, RenderTextureSizeLimitAppliesToEitherSide)
{
    gGraphicsCaps.maxRenderTextureSize = 2048;
    EXPECT_TRUE(m_Device.SupportsRenderTextureSize(2048, 2048));
    EXPECT_FALSE(m_Device.SupportsRenderTextureSize(2049, 16));
    EXPECT_FALSE(m_Device.SupportsRenderTextureSize(16, 4096));
}

TEST_F(GfxDeviceBaseTest, DefaultVertexStreamsHoldTheirElementsInPowersOfTwo)
{
    // Five elements are rounded up to eight, which makes 8 * 8 = 64 bytes.
    VertexStream normals = m_Device.GetDefaultVertexStream(1, 5);
    ASSERT_NE(normals.buffer, nullptr);
    EXPECT_EQ(normals.stride, 8u);
    const auto& data = static_cast<MemoryVertexBuffer*>(normals.buffer)->data;
    ASSERT_EQ(data.size(), 64u);
    const uint8_t kind1[8] = {255, 0, 0, 0, 0, 0, 255, 0};
    // Byte 56 begins the eighth element, so the spare ones past the five asked for are filled too.
    EXPECT_EQ(std::memcmp(&data[56], kind1, 8), 0);
    // A request for none still gives room for one element of 8 bytes.
    VertexStream rest = m_Device.GetDefaultVertexStream(0, 0);
    EXPECT_EQ(static_cast<MemoryVertexBuffer*>(rest.buffer)->data.size(), 8u);
    EXPECT_EQ(static_cast<MemoryVertexBuffer*>(rest.buffer)->data[4], 255);
}

// ---- statistics ----

struct ScreenBytesRow
{
    int samples;
    int bytes;
};

TEST(GfxDeviceStatsTest, ScreenBytesCountEverySample)
{
    // 1024 * 768 = 786,432 pixels. Without multisampling a pixel takes 4 + 4 + 4 = 12 bytes. With
    // 4 samples two of the three buffers are multiplied and one is not: 16 + 16 + 4 = 36 bytes. 0
    // samples count as 1.
    const ScreenBytesRow rows[] = {{0, 9437184}, {1, 9437184}, {4, 28311552}};
    for (const auto& row : rows)
    {
        GfxDeviceStats stats;
        EXPECT_EQ(stats.m_ScreenBytes, 49152);
        stats.SetScreenParams(1024, 768, 4, 4, 4, row.samples);
        EXPECT_EQ(stats.m_ScreenBytes, row.bytes) << row.samples << " samples";
    }
    GfxDeviceStats stats;
    stats.SetScreenParams(1024, 768, 4, 4, 4, 4);
    stats.SetScreenParams(1024, 768, -1, -1, -1, -1);
    EXPECT_EQ(stats.m_Samples, 4) << "a negative argument keeps the stored figure";
    EXPECT_EQ(stats.m_ScreenBytes, 28311552);
}

TEST_F(GfxDeviceBaseTest, SaveAndRestoreBringTheCountersBack)
{
    GfxDeviceStats& stats = m_Device.GetFrameStats();
    stats.AddDrawCall(10, 30);
    m_Device.AddSetPassCallStat();
    // Everything added from here to RestoreStats is thrown away, the batching counters included;
    // stats is a reference, so it shows the restored values.
    m_Device.SaveStats();
    stats.AddDrawCall(5, 5);
    m_Device.AddBatchingStats(4, 12, 2);
    m_Device.AddStaticBatchStats(1, 2, 3);
    m_Device.RestoreStats();
    EXPECT_EQ(stats.m_DrawCalls, 1);
    EXPECT_EQ(stats.m_Primitives, 10);
    EXPECT_EQ(stats.m_Vertices, 30);
    EXPECT_EQ(stats.m_SetPassCalls, 1);
    EXPECT_EQ(stats.m_Batches, 0);
    EXPECT_EQ(stats.m_StaticBatches, 0);
    stats.SetScreenParams(10, 10, 4, 4, 4, 0);
    m_Device.ResetFrameStats();
    EXPECT_EQ(stats.m_DrawCalls, 0);
    EXPECT_EQ(stats.m_ScreenWidth, 10) << "screen figures survive the frame reset";
}

// ---- immediate mode ----

struct StripRow
{
    GfxPrimitiveType type;
    int vertices;
    int draws;
    int primitives;
};

class ImmediateStripTest : public GfxDeviceBaseTest, public ::testing::WithParamInterface<StripRow>
{
};

TEST_P(ImmediateStripTest, BatchesKeepEveryPrimitive)
{
    const StripRow row = GetParam();
    m_Device.ImmediateBegin(row.type, nullptr);
    for (int i = 0; i < row.vertices; ++i)
        m_Device.ImmediateVertex(float(i), 0, 0);
    m_Device.ImmediateEnd();
    ASSERT_EQ(int(m_Device.m_Draws.size()), row.draws);
    int primitives = 0;
    for (const auto& draw : m_Device.m_Draws)
    {
        EXPECT_EQ(draw.stride, 88u);
        EXPECT_LE(draw.range.vertexCount, 768);
        // Counting the primitives of each draw catches a split that loses or repeats one, which
        // the number of draws would not show.
        primitives += GetPrimitiveCount(draw.range.vertexCount, GfxPrimitiveType(draw.range.topology), false);
    }
    EXPECT_EQ(primitives, row.primitives);
    if (row.draws == 2 && row.type == kPrimitiveTriangleStrip)
    {
        // the second batch starts again with vertices 767 and 768
        EXPECT_EQ(PositionX(m_Device.m_Draws[1], 0), 766.0f);
        EXPECT_EQ(PositionX(m_Device.m_Draws[1], 1), 767.0f);
    }
    if (row.draws == 2 && row.type == kPrimitiveLineStrip)
    {
        EXPECT_EQ(PositionX(m_Device.m_Draws[1], 0), 767.0f) << "the last vertex carries over";
    }
}

// A batch holds 768 vertices. The triangle strip repeats two: 766 triangles, then 232 from 234
// vertices, 998 in all. The line strip repeats one: 767 + 232 = 999. Plain triangles repeat none:
// 256 + 77 = 333. Exactly 768 vertices stay one draw, with no second batch of a repeated vertex
// alone, and a single line vertex draws nothing.
INSTANTIATE_TEST_SUITE_P(Table, ImmediateStripTest,
                         ::testing::Values(StripRow{kPrimitiveTriangleStrip, 1000, 2, 998},
                                           StripRow{kPrimitiveLineStrip, 1000, 2, 999},
                                           StripRow{kPrimitiveLineStrip, 768, 1, 767},
                                           StripRow{kPrimitiveTriangles, 999, 2, 333},
                                           StripRow{kPrimitivePoints, 5, 1, 5}, StripRow{kPrimitiveLines, 1, 0, 0}));

TEST_F(GfxDeviceBaseTest, ImmediateVertexCarriesTheCurrentAttributes)
{
    m_Device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    m_Device.ImmediateColor(0.5f, 0.25f, 0, 1);
    m_Device.ImmediateNormal(0, 1, 0);
    // Sets all the units, and the next line then replaces unit 2, so unit 3 still shows the 1 from
    // here.
    m_Device.ImmediateTexCoordAll(1, 2, 3);
    m_Device.ImmediateTexCoord(2, 7, 8, 9);
    m_Device.ImmediateTexCoord(4, 9, 9, 9); // no such unit: ignored
    for (int i = 0; i < 3; ++i)
        m_Device.ImmediateVertex(1, 2, 3);
    m_Device.ImmediateEnd();
    ASSERT_EQ(m_Device.m_Draws.size(), 1u);
    ImmediateVertexRecord v;
    std::memcpy(&v, m_Device.m_Draws[0].vertices.data(), sizeof(v));
    EXPECT_EQ(v.color[1], 0.25f);
    EXPECT_EQ(v.normal.y, 1.0f);
    EXPECT_EQ(v.texCoords[0].z, 3.0f);
    EXPECT_EQ(v.texCoords[2].x, 7.0f);
    EXPECT_EQ(v.texCoords[3].x, 1.0f);
}

TEST_F(GfxDeviceBaseTest, ImmediateShapesDrawTheirGeometry)
{
    m_Device.ImmediateShape(0, 0, 0, 1, 0);
    ASSERT_EQ(m_Device.m_Draws.size(), 1u);
    // Refers into m_Draws, so it must not be used once the next shape has added a draw.
    const RecordedDraw& cube = m_Device.m_Draws[0];
    EXPECT_TRUE(cube.indexed) << "quads go through the shared quad index buffer";
    EXPECT_EQ(cube.range.topology, kPrimitiveTriangles);
    EXPECT_EQ(cube.range.indexCount, 36);
    EXPECT_EQ(cube.range.vertexCount, 24);
    // The same two triangles as 0 1 2 and 0 2 3, each begun at another corner, so the winding is
    // the same.
    const uint16_t firstQuad[6] = {1, 2, 0, 2, 3, 0};
    EXPECT_EQ(std::memcmp(cube.indices.data(), firstQuad, sizeof(firstQuad)), 0);

    m_Device.ImmediateShape(0, 0, 0, 1, 1);
    ASSERT_EQ(m_Device.m_Draws.size(), 2u);
    // Twelve five-sided faces cut into 3 triangles each: 12 * 3 * 3 = 108 vertices, drawn without
    // indices.
    EXPECT_EQ(m_Device.m_Draws[1].range.vertexCount, 108);
    EXPECT_FALSE(m_Device.m_Draws[1].indexed);
    // corner 0 of the dodecahedron at circumradius 1.258408 * size
    EXPECT_NEAR(PositionX(m_Device.m_Draws[1], 0), 0.607f * 1.258408f, 1e-5);

    m_Device.ImmediateShape(0, 0, 0, 1, 2);
    EXPECT_TRUE(Logged("Unknown ImmediateShape"));
    EXPECT_EQ(m_Device.m_Draws.size(), 2u);
}

TEST_F(GfxDeviceBaseTest, ImmediateWithoutBufferDrawsNothing)
{
    // First no buffer can be made, then one exists but cannot be locked.
    for (bool failCreate : {true, false})
    {
        RecordingGfxDevice device;
        device.m_FailCreate = failCreate;
        device.m_FailLock = !failCreate;
        device.ImmediateBegin(kPrimitiveTriangles, nullptr);
        // More than the 768 vertices of a batch, so that the failure is met in the middle of the
        // sequence as well as at its end.
        for (int i = 0; i < 800; ++i)
            device.ImmediateVertex(0, 0, 0);
        device.ImmediateEnd();
        EXPECT_TRUE(device.m_Draws.empty()) << (failCreate ? "no buffer" : "no lock");
        device.ImmediateShape(0, 0, 0, 1, 0);
        EXPECT_TRUE(device.m_Draws.empty());
    }
}

namespace
{
int s_PluginEvents = 0;
int s_LastEventID = 0;
struct PluginCountingDevice : RecordingGfxDevice
{
    void BeforePluginEvent() override { ++before; }
    void AfterPluginEvent() override { ++after; }
    int before = 0;
    int after = 0;
};
} // namespace

TEST_F(GfxDeviceBaseTest, PluginEventsRunBetweenTheRealDeviceBrackets)
{
    // The device's render-event operation goes to the native plug-in list.
    CreateNativePluginRegistry();
    NativePluginRecord record;
    record.renderEvent = [](int32_t id) {
        ++s_PluginEvents;
        s_LastEventID = id;
    };
    ASSERT_TRUE(RegisterNativePlugin(record));
    PluginCountingDevice device;
    s_PluginEvents = 0;
    device.InsertPluginEvent(3);
    EXPECT_EQ(s_PluginEvents, 0) << "no device exists yet";
    SetActiveGfxDevice(&device);
    device.InsertPluginEvent(3);
    EXPECT_EQ(s_PluginEvents, 1);
    EXPECT_EQ(s_LastEventID, 3);
    // One call of each bracket after two events: the event without an active device did not reach
    // them.
    EXPECT_EQ(device.before, 1);
    EXPECT_EQ(device.after, 1);
    DestroyNativePluginRegistry();
}

// ---- custom indices ----

TEST_F(GfxDeviceBaseTest, CustomIndicesGrowTheBufferInPowersOfTwo)
{
    std::vector<uint16_t> indices(300);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i % 30);
    std::vector<uint8_t> vertexData(30 * 16);
    MemoryVertexBuffer vb;
    vb.data = vertexData;
    VertexStream stream{&vb, 16};
    VertexChannelBindings channels;
    m_Device.DrawCustomIndexed(indices.data(), 300, 0, &stream, 1, 0, 30, nullptr, channels);
    ASSERT_NE(m_Device.GetCustomIndexBuffer(), nullptr);
    // 300 indices of 2 bytes are 600 bytes, rounded up to 1024.
    EXPECT_EQ(m_Device.GetCustomIndexBuffer()->size, 1024u);
    ASSERT_EQ(m_Device.m_Draws.size(), 1u);
    EXPECT_EQ(m_Device.m_Draws[0].range.indexCount, 300);
    EXPECT_EQ(m_Device.m_Draws[0].indices[299], 299 % 30);

    m_Device.DrawCustomIndexed(indices.data(), 100, 0, &stream, 1, 0, 30, nullptr, channels);
    // 100 indices need 200 bytes and fit, so the size update of the first draw remains the single
    // one.
    EXPECT_EQ(m_Device.m_IndexUpdateSizes.size(), 1u) << "a smaller draw does not resize";
}

struct CustomIndexFailureRow
{
    bool failCreate;
    bool failResize;
    bool failLock;
    const char* message;
};

TEST_F(GfxDeviceBaseTest, CustomIndexFailuresLogAndDrawNothing)
{
    const CustomIndexFailureRow rows[] = {
        {true, false, false, "Could not create custom index buffer of size 1024"},
        {false, true, false, "Could not create custom index buffer of size 1024"},
        {false, false, true, "Failed to lock custom index buffer"},
    };
    for (const auto& row : rows)
    {
        RecordingGfxDevice device;
        device.m_FailCreate = row.failCreate;
        device.m_FailResize = row.failResize;
        device.m_FailLock = row.failLock;
        // The first two rows expect the same text, so a message left from the first would hide a
        // failure in the second.
        s_Logged.clear();
        std::vector<uint16_t> indices(300, 0);
        VertexChannelBindings channels;
        device.DrawCustomIndexed(indices.data(), 300, 0, nullptr, 0, 0, 1, nullptr, channels);
        EXPECT_TRUE(Logged(row.message)) << row.message;
        EXPECT_TRUE(device.m_Draws.empty());
    }
}

TEST_F(GfxDeviceBaseTest, DestroyingTheDeviceGivesEveryBaseBufferBack)
{
    {
        RecordingGfxDevice device;
        device.ImmediateShape(0, 0, 0, 1, 0);
        device.GetDefaultVertexStream(0, 3);
        uint16_t indices[3] = {0, 1, 2};
        MemoryVertexBuffer vb;
        vb.data.resize(48);
        VertexStream stream{&vb, 16};
        device.DrawCustomIndexed(indices, 3, 0, &stream, 1, 0, 3, nullptr, VertexChannelBindings());
        // These are the immediate vertex buffer, the shared quad index buffer, the default vertex
        // stream and the custom index buffer. vb is the test's own and is not counted.
        EXPECT_EQ(device.m_LiveBuffers, 4);
        EXPECT_NE(device.GetVertexBufferList(), nullptr);
        // the destructor's release must leave nothing behind for ASan to report
    }
}

TEST_F(GfxDeviceBaseTest, WorldMatrixTypeBitTwoSetsUserBackfaceMode)
{
    struct BackfaceDevice : RecordingGfxDevice
    {
        void SetUserBackfaceMode(bool enable) override { modes.push_back(enable); }
        std::vector<bool> modes;
    } device;
    Matrix4x4f m;
    m.SetIdentity();
    // 4 has bit 2 set and 3 has not (100 and 011 in binary). The mode is set in both cases, so a
    // true from one object does not stay on for the next.
    device.SetWorldMatrixAndType(m, 4);
    device.SetWorldMatrixAndType(m, 3);
    ASSERT_EQ(device.modes.size(), 2u);
    EXPECT_TRUE(device.modes[0]);
    EXPECT_FALSE(device.modes[1]);
}

// ---- deferred work ----

namespace
{
void FillWithHandle(AsyncCommandArgs* args)
{
    // The device fills in writePointer; without one there is nowhere to write and the work is
    // skipped.
    if (args->writePointer)
        std::memset(args->writePointer, int(args->handle), args->size);
}
} // namespace

TEST_F(GfxDeviceBaseTest, DeferredWorkWritesIntoTheLockedRangeAndCompletes)
{
    VertexBuffer* buffer = m_Device.CreateVertexBuffer();
    m_Device.UpdateVertexBuffer(buffer, kBufferUsageDynamic, 0, 16, nullptr);
    // The device writes into these records, so they have to stay alive until the work is flushed.
    // The different handles, 3 and 5, show which record filled which half of the buffer.
    AsyncCommandArgs first, second;
    first.handle = 3;
    first.buffer = buffer;
    first.offset = 0;
    first.size = 8;
    second.handle = 5;
    second.buffer = buffer;
    second.offset = 8;
    second.size = 8;
    AsyncCommandArgs* records[2] = {&first, &second};
    m_Device.ExecuteAsync(&FillWithHandle, records, 2);
    ASSERT_NE(first.writePointer, nullptr);
    // Completes handle 3 alone; 5 is left for FlushAsyncCommands.
    m_Device.ReleaseAsyncCommand(3);
    m_Device.ReleaseAsyncCommand(3); // no longer live: nothing
    m_Device.FlushAsyncCommands();
    const auto& data = static_cast<MemoryVertexBuffer*>(buffer)->data;
    EXPECT_EQ(data[0], 3);
    EXPECT_EQ(data[15], 5);
    m_Device.DeleteVertexBuffer(buffer);
}

TEST_F(GfxDeviceBaseTest, TextureMapRegistersReplacesAndErases)
{
    const TextureID id = 900001;
    EXPECT_EQ(m_Device.GetTextureMapEntry(id), nullptr);
    m_Device.RegisterNativeTexture(id, 7);
    // The second registration replaces the first one's object, 7, instead of being refused.
    m_Device.RegisterNativeTexture(id, 8);
    ASSERT_NE(m_Device.GetTextureMapEntry(id), nullptr);
    EXPECT_EQ(m_Device.GetTextureMapEntry(id)->nativeObject, 8u);
    m_Device.UnregisterNativeTexture(id);
    EXPECT_EQ(m_Device.GetTextureMapEntry(id), nullptr);
}
