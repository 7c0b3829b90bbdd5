// Interned state objects and the state cache, on the recording table.

#include "Runtime/GraphicsDevice/GLES/tests/GLESDeviceFixture.h"

#include <cstring>
#include <new>

namespace
{
using Names = std::vector<std::string>;

// Adds nothing to the fixture beyond a suite name. The tests drive Device() and then check what
// GL() recorded; ClearCalls() between steps makes each check see only the calls of the step before
// it.
class StatesTest : public GLESDeviceFixture
{
};

// Colour blends by source alpha while alpha uses a source factor of one; the other fields keep
// their defaults. It returns by value, so a test can alter its copy without touching another's
// record.
GfxBlendState AlphaBlend()
{
    GfxBlendState s;
    s.srcBlend = kBlendSrcAlpha;
    s.dstBlend = kBlendOneMinusSrcAlpha;
    s.srcBlendAlpha = kBlendOne;
    s.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    return s;
}

TEST_F(StatesTest, EqualRecordsShareOneHandleWhateverTheirPadding)
{
    // The raw buffers start with different bytes, so any byte the construction leaves unwritten
    // differs between the two records. alignas makes them fit for the placement new below.
    alignas(GfxBlendState) unsigned char dirty[sizeof(GfxBlendState)];
    alignas(GfxBlendState) unsigned char clean[sizeof(GfxBlendState)];
    std::memset(dirty, 0xAA, sizeof(dirty));
    std::memset(clean, 0x00, sizeof(clean));
    GfxBlendState* a = new (dirty) GfxBlendState(AlphaBlend());
    GfxBlendState* b = new (clean) GfxBlendState(AlphaBlend());
    // whatever the copy did with the padding byte, make the caller's garbage explicit
    dirty[sizeof(GfxBlendState) - 1] = 0xAA;
    // This relies on the last byte of GfxBlendState being padding. If a field ever takes that
    // byte, the two records really differ and the handle comparison below fails.
    clean[sizeof(GfxBlendState) - 1] = 0x00;

    DeviceBlendState* ha = Device().CreateBlendState(*a);
    EXPECT_EQ(ha, Device().CreateBlendState(*b));
    // The default record must get another handle; otherwise a cache that returned one object for
    // everything would pass.
    EXPECT_NE(ha, Device().CreateBlendState(GfxBlendState()));

    GfxDepthState depth;
    EXPECT_EQ(Device().CreateDepthState(depth), Device().CreateDepthState(depth));
    GfxStencilState stencil;
    EXPECT_EQ(Device().CreateStencilState(stencil), Device().CreateStencilState(stencil));
    GfxRasterState raster;
    raster.cullMode = kCullFront;
    EXPECT_EQ(Device().CreateRasterState(raster), Device().CreateRasterState(raster));
    EXPECT_NE(Device().CreateRasterState(raster), Device().CreateRasterState(GfxRasterState()));
}

TEST_F(StatesTest, BlendTransitionsIssueOnlyWhatDiffers)
{
    // Both handles are made before the first check, and the exact call list below has no room for
    // extra entries, so creating a state must not reach GL.
    DeviceBlendState* alpha = Device().CreateBlendState(AlphaBlend());
    DeviceBlendState* opaque = Device().CreateBlendState(GfxBlendState());

    Device().SetBlendState(alpha, 0.0f);
    EXPECT_EQ(Calls(), (Names{"glEnable", "glBlendFuncSeparate", "glBlendEquationSeparate"}));
    const GLESRecordedCall* func = GL().FindLast("glBlendFuncSeparate");
    ASSERT_NE(func, nullptr);
    EXPECT_EQ(func->Int(0), GL_SRC_ALPHA);
    EXPECT_EQ(func->Int(1), GL_ONE_MINUS_SRC_ALPHA);

    GL().ClearCalls();
    Device().SetBlendState(alpha, 0.0f);
    EXPECT_TRUE(Calls().empty()) << "a repeated state reaches GL";

    GL().ClearCalls();
    // Switching to opaque needs a single call: factors and equation have no effect while blending
    // is off, so they are not reissued.
    Device().SetBlendState(opaque, 0.0f);
    EXPECT_EQ(Calls(), (Names{"glDisable"}));
    EXPECT_EQ(GL().FindLast("glDisable")->Int(0), GL_BLEND);
}

TEST_F(StatesTest, BlendOperationWithoutGLEquivalentNeverReachesGL)
{
    GfxBlendState logical = AlphaBlend();
    logical.blendOp = 7; // a logical operation
    Device().SetBlendState(Device().CreateBlendState(logical), 0.0f);
    // The factors still go out; only the equation is withheld.
    EXPECT_EQ(Count("glBlendFuncSeparate"), 1);
    EXPECT_EQ(Count("glBlendEquationSeparate"), 0);

    // the next real equation is issued, since the shadow never claimed the logical one
    GL().ClearCalls();
    GfxBlendState sub = AlphaBlend();
    sub.blendOp = kBlendOpSub;
    Device().SetBlendState(Device().CreateBlendState(sub), 0.0f);
    ASSERT_EQ(Count("glBlendEquationSeparate"), 1);
    EXPECT_EQ(GL().FindLast("glBlendEquationSeparate")->Int(0), GL_FUNC_SUBTRACT);
}

TEST_F(StatesTest, NegligibleAlphaTestIsDroppedAtOrBelowOneHundredth)
{
    // The cap is turned on here, before any state is set, so the result does not hang on the
    // fixture's defaults.
    gGraphicsCaps.gles.dropNegligibleAlphaTest = true;
    GfxBlendState greater;
    greater.alphaTest = kFuncGreater;
    DeviceBlendState* handle = Device().CreateBlendState(greater);

    // The limit is inclusive: 0.01 itself drops the test, 0.02 keeps it. One handle serves every
    // row, and going from 0.005 to 0.02 must bring the test back, so the drop may not be written
    // into the requested state.
    const struct
    {
        float ref;
        uint8_t applied;
    } cases[] = {{0.01f, kFuncDisabled}, {0.005f, kFuncDisabled}, {0.02f, kFuncGreater}, {0.5f, kFuncGreater}};
    for (const auto& c : cases)
    {
        Device().SetBlendState(handle, c.ref);
        EXPECT_EQ(Device().GetDeviceState().blendState->sourceState.alphaTest, c.applied) << "reference " << c.ref;
    }
}

TEST_F(StatesTest, ColorMaskZeroUsesTheNoColorOutputObjectKeepingTheAlphaTest)
{
    GfxBlendState masked = AlphaBlend();
    masked.renderTargetWriteMask = 0;
    masked.alphaTest = kFuncGreater;
    // The reference of 0.5 is well above the one-hundredth limit, so the alpha test survives even
    // where negligible tests are dropped.
    Device().SetBlendState(Device().CreateBlendState(masked), 0.5f);
    // The applied state is inspected rather than the requested handle, because the device may put
    // a variant in its place.
    const DeviceBlendState* applied = Device().GetDeviceState().blendState;
    EXPECT_EQ(applied->sourceState.renderTargetWriteMask, 0u);
    EXPECT_EQ(applied->sourceState.alphaTest, kFuncGreater);
    EXPECT_EQ(applied->glSrcBlend, GL_ONE) << "blending is off without colour output";
    const GLESRecordedCall* mask = GL().FindLast("glColorMask");
    ASSERT_NE(mask, nullptr);
    // Each argument is 0 or 1, so a sum of 0 means all four channels are masked.
    EXPECT_EQ(mask->Int(0) + mask->Int(1) + mask->Int(2) + mask->Int(3), 0);
}

TEST_F(StatesTest, DepthFunctionOffWithWritesDisablesTheTestAndSetsTheMask)
{
    GfxDepthState less;
    less.depthWrite = 0;
    less.depthFunc = kFuncLess;
    Device().SetDepthState(Device().CreateDepthState(less));
    // glDepthMask is absent, so a write flag of 0 must already match what the cache holds.
    EXPECT_EQ(Calls(), (Names{"glEnable", "glDepthFunc"}));

    GL().ClearCalls();
    GfxDepthState off;
    off.depthWrite = 1;
    off.depthFunc = kFuncDisabled;
    Device().SetDepthState(Device().CreateDepthState(off));
    // No glDepthFunc is expected, as the comparison is irrelevant once the test is disabled.
    EXPECT_EQ(Calls(), (Names{"glDisable", "glDepthMask"}));
    EXPECT_EQ(GL().FindLast("glDisable")->Int(0), GL_DEPTH_TEST);
    EXPECT_EQ(GL().FindLast("glDepthMask")->Int(0), 1);
}

TEST_F(StatesTest, StencilIsReissuedWhenOnlyTheReferenceChanges)
{
    GfxStencilState s;
    s.stencilEnable = 1;
    s.stencilFuncFront = kFuncEqual;
    DeviceStencilState* handle = Device().CreateStencilState(s);
    Device().SetStencilState(handle, 3);
    // The number of calls is remembered instead of fixed, so the test only demands that a new
    // reference repeats the same amount of work.
    const int first = static_cast<int>(Calls().size());
    EXPECT_GT(first, 0);

    GL().ClearCalls();
    Device().SetStencilState(handle, 3);
    EXPECT_TRUE(Calls().empty());

    // The reference is not part of the interned record, so the same handle with 4 instead of 3
    // must count as a change. The list is still empty from the check above and needs no clearing.
    Device().SetStencilState(handle, 4);
    EXPECT_EQ(static_cast<int>(Calls().size()), first);
    EXPECT_EQ(GL().FindLast("glStencilFuncSeparate")->Int(2), 4);
}

TEST_F(StatesTest, GlobalDepthBiasIsAddedAndTruncated)
{
    GfxRasterState r;
    r.depthBias = 1;
    r.slopeScaledDepthBias = 0.5f;
    // Units are 1 + 1.5 = 2.5, truncated to 2; the slope factor is 0.5 + 0 = 0.5. glPolygonOffset
    // takes the factor first and the units second.
    Device().SetGlobalDepthBias(1.5f, 0.0f);
    Device().SetRasterState(Device().CreateRasterState(r));
    const GLESRecordedCall* offset = GL().FindLast("glPolygonOffset");
    ASSERT_NE(offset, nullptr);
    EXPECT_FLOAT_EQ(offset->Float(0), 0.5);
    EXPECT_FLOAT_EQ(offset->Float(1), 2.0);
    EXPECT_EQ(GL().FindLast("glEnable")->Int(0), GL_POLYGON_OFFSET_FILL);
}

TEST_F(StatesTest, ForcedCullModeOverridesAndReleasesTheRequestedState)
{
    GfxRasterState front;
    front.cullMode = kCullFront;
    DeviceRasterState* handle = Device().CreateRasterState(front);
    Device().SetRasterState(handle);
    EXPECT_EQ(GL().FindLast("glCullFace")->Int(0), GL_FRONT);

    // The force acts at once on the state already set, without another SetRasterState.
    Device().SetForcedCullMode(kCullOff);
    EXPECT_EQ(Device().GetDeviceState().rasterState->sourceState.cullMode, kCullOff);
    EXPECT_EQ(GL().FindLast("glDisable")->Int(0), GL_CULL_FACE);
    // This request asks for back-face culling. It must be remembered while the force hides it,
    // because the release below depends on it.
    Device().SetRasterState(Device().CreateRasterState(GfxRasterState()));
    EXPECT_EQ(Device().GetDeviceState().rasterState->sourceState.cullMode, kCullOff);

    // releasing the force brings back what was asked for last (back faces), not the forced variant
    Device().SetForcedCullMode(kCullUnknown);
    EXPECT_EQ(Device().GetDeviceState().rasterState->sourceState.cullMode, kCullBack);
    EXPECT_EQ(GL().FindLast("glCullFace")->Int(0), GL_BACK);
}

TEST_F(StatesTest, InvalidateStateReappliesTheDefaultsAndForgetsTheCache)
{
    DeviceBlendState* alpha = Device().CreateBlendState(AlphaBlend());
    Device().SetBlendState(alpha, 0.0f);
    const size_t blendObjects = Device().GetDeviceState().blendStates.size();

    GL().ClearCalls();
    Device().InvalidateState();
    EXPECT_EQ(Count("glBlendFuncSeparate"), 1);
    EXPECT_EQ(Count("glStencilFuncSeparate"), 2);
    EXPECT_EQ(GL().FindLast("glFrontFace")->Int(0), GL_CW);
    EXPECT_EQ(Device().GetDeviceState().blendStates.size(), blendObjects) << "the sets are kept";
    // -1 lies outside the 0 to 1 range of alpha references, so no ordinary reference matches it.
    EXPECT_EQ(Device().GetDeviceState().alphaRef, -1.0f);

    GL().ClearCalls();
    // The old handle is still usable, since invalidation keeps the interned objects and only
    // forgets what was applied.
    Device().SetBlendState(alpha, 0.0f);
    EXPECT_EQ(Count("glEnable"), 1) << "after a reset the state reaches GL again";
}
} // namespace
