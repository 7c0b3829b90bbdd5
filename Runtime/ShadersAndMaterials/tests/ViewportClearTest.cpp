/*
 * Drives the viewport clear against a device that records its calls as text, then compares those
 * lines with the expected ones. The fixture holds the device and a generated clear shader whose
 * pass number can be read back from the log, so a test sees which path ran and which pass was
 * chosen. A test first picks the shader and viewport, then clears the log, issues the clear and
 * filters the log by call name. The last test stands apart: it hands surfaces with load actions to
 * a device that keeps the request it receives.
 */
#include "Runtime/ShadersAndMaterials/ViewportClear.h"

#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ClearShaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A clear shader of the tests: pass i sets the fixed-function colour (i, 0, 0, 1), so the call log
// shows which pass was applied.
std::string NumberedClearShader(int passCount)
{
    std::string text = "Shader \"Hidden/TestClear\" { SubShader {";
    for (int i = 0; i < passCount; ++i)
        text += " Pass { Color (" + std::to_string(i) + ", 0, 0, 1) }";
    return text + " } }";
}

// Matches keep their log order, so comparing the result with a vector checks both the sequence and
// the number of calls. Including the opening bracket, as in "Clear(", keeps out longer call names
// that begin the same way.
std::vector<std::string> CallsStartingWith(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

class ViewportClearTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClearTestClassesRegistered();
        // Device() dereferences m_Devices, so the scope must exist before the back buffer size is
        // set.
        m_Devices = std::make_unique<ClearTestDeviceScope>();
        // This size decides what counts as the whole target: with 64 by 32, the rectangle (0, 0,
        // 64, 32) covers it and (1, 0, 64, 32) does not.
        Device().m_BackBufferWidth = 64;
        Device().m_BackBufferHeight = 32;
        // the Metal device's answer: partial viewports are cleared with quads
        GetGraphicsCaps().clearsViewportWithDeviceClear = false;
    }
    void TearDown() override
    {
        // The shader scope is released while the device still exists; swapping the two resets
        // would leave the shader outliving it.
        m_Shader.reset();
        m_Devices.reset();
    }

    StatefulRecordingGfxDevice& Device() { return m_Devices->Device(); }
    void UseClearShader(int passCount) { m_Shader = std::make_unique<BuiltinClearShaderScope>(NumberedClearShader(passCount)); }
    void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        const int32_t rect[4] = {x, y, w, h};
        Device().SetViewport(rect);
    }
    std::vector<std::string> ClearAndLog(uint32_t flags)
    {
        // Emptying the log here drops the calls made while the test was setting up, such as
        // SetViewport, so the returned lines belong to this one clear.
        Device().StartCallLog();
        Device().ClearCallLog();
        // These fractions are exact in binary, so the log prints them without rounding noise, and
        // they can't be mistaken for a pass number.
        const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        ClearViewport(flags, color, 1.0f, 0, nullptr);
        return Device().GetCallLog();
    }

    std::unique_ptr<ClearTestDeviceScope> m_Devices;
    std::unique_ptr<BuiltinClearShaderScope> m_Shader;
};
} // namespace

TEST_F(ViewportClearTest, TheWholeBackBufferIsOneDeviceClearAPartialViewportAQuad)
{
    UseClearShader(8);
    ASSERT_EQ(Shader::GetClearShader(), m_Shader->Get());

    SetViewport(0, 0, 64, 32);
    std::vector<std::string> log = ClearAndLog(kGfxClearColor | kGfxClearDepth);
    EXPECT_EQ(CallsStartingWith(log, "Clear(").size(), 1u);
    EXPECT_TRUE(CallsStartingWith(log, "ImmediateBegin").empty());

    // Steps of 3 give flags 0, 3, 6, 9, 12 and 15, which select passes 0, 3, 6, 1, 4 and 7. The
    // values from 9 up show that the bit above the low three has no part in the choice.
    for (uint32_t flags = 0; flags < 16; flags += 3)
    {
        SCOPED_TRACE(flags);
        // The size equals the back buffer's and the origin alone is off by one pixel, so a check
        // that compared just width and height would wrongly take the device clear.
        SetViewport(1, 0, 64, 32);
        log = ClearAndLog(flags);
        EXPECT_TRUE(CallsStartingWith(log, "Clear(").empty());
        // pass flags & 7, then the quad in the clear colour at the far end of the unit square
        EXPECT_EQ(CallsStartingWith(log, "SetColor("),
                  std::vector<std::string>{"SetColor(" + std::to_string(flags & 7) + ",0,0,1)"});
        EXPECT_EQ(CallsStartingWith(log, "ImmediateColor("), std::vector<std::string>{"ImmediateColor(0.25,0.5,0.75,1)"});
        EXPECT_EQ(CallsStartingWith(log, "ImmediateVertex("),
                  (std::vector<std::string>{"ImmediateVertex(0,0,-100)", "ImmediateVertex(0,1,-100)",
                                            "ImmediateVertex(1,1,-100)", "ImmediateVertex(1,0,-100)"}));
        EXPECT_EQ(CallsStartingWith(log, "ImmediateEnd").size(), 1u);
    }

    // a device that always clears on its own never draws the quad
    GetGraphicsCaps().clearsViewportWithDeviceClear = true;
    SetViewport(1, 0, 64, 32);
    log = ClearAndLog(kGfxClearColor);
    EXPECT_EQ(CallsStartingWith(log, "Clear(").size(), 1u);
    EXPECT_TRUE(CallsStartingWith(log, "ImmediateBegin").empty());
}

TEST_F(ViewportClearTest, TheQuadPutsMatricesAndTheMetalSettingBack)
{
    UseClearShader(8);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 2.0f, 0.3f, 100.0f);
    Device().SetViewMatrix(view);
    Device().SetProjectionMatrix(projection);
    // A nonzero start value lets the test tell a restored setting from one left at the 0 used
    // during the draw.
    Device().m_MetalSetting = 5;
    SetViewport(8, 8, 16, 16);
    const std::vector<std::string> log = ClearAndLog(kGfxClearColor);
    ASSERT_EQ(CallsStartingWith(log, "ImmediateEnd").size(), 1u);
    // the setting is 0 while the quad draws
    EXPECT_EQ(CallsStartingWith(log, "ReservedIntCall("),
              (std::vector<std::string>{"ReservedIntCall(0)", "ReservedIntCall(5)"}));
    EXPECT_EQ(Device().m_MetalSetting, 5);
    // The comparison is byte for byte, so the matrices have to come back exactly, not as a
    // recomputed near match.
    EXPECT_EQ(0, std::memcmp(Device().m_View.m_Data, view.m_Data, sizeof(view.m_Data)));
    EXPECT_EQ(0, std::memcmp(Device().m_Projection.m_Data, projection.m_Data, sizeof(projection.m_Data)));
}

TEST_F(ViewportClearTest, WithoutAnEightPassClearShaderNothingIsDrawn)
{
    SetViewport(1, 0, 64, 32);
    // no clear shader among the built-in resources
    EXPECT_TRUE(CallsStartingWith(ClearAndLog(kGfxClearColor), "Immediate").empty());
    // One pass too few and one too many: the shader is accepted with exactly eight passes, not
    // with eight or more.
    for (int passes : {7, 9})
    {
        SCOPED_TRACE(passes);
        UseClearShader(passes);
        ASSERT_EQ(Shader::GetClearShader(), m_Shader->Get());
        const std::vector<std::string> log = ClearAndLog(kGfxClearColor);
        EXPECT_TRUE(CallsStartingWith(log, "Immediate").empty());
        EXPECT_TRUE(CallsStartingWith(log, "SetColor(").empty());
        // A rejected shader doesn't fall back to the device's own clear either, which would have
        // wiped pixels outside the viewport.
        EXPECT_TRUE(CallsStartingWith(log, "Clear(").empty());
        // Needed before the next round: UseClearShader constructs the new scope before the
        // assignment destroys the old one, so without this reset two scopes would overlap.
        m_Shader.reset();
    }
}

TEST_F(ViewportClearTest, TheDeviceHookDrawsTheQuad)
{
    UseClearShader(8);
    SetViewport(4, 4, 8, 8);
    Device().StartCallLog();
    Device().ClearCallLog();
    const float color[4] = {1, 0, 0, 1};
    // Colour and stencil without depth give pass 5, a combination the flag loop of the first test
    // doesn't reach.
    EngineClearViewport(kGfxClearColor | kGfxClearStencil, color, 1.0f, 0);
    const std::vector<std::string> log = Device().GetCallLog();
    EXPECT_EQ(CallsStartingWith(log, "SetColor("), std::vector<std::string>{"SetColor(5,0,0,1)"});
    EXPECT_EQ(CallsStartingWith(log, "ImmediateVertex(").size(), 4u);
}

TEST_F(ViewportClearTest, FullScreenQuadCornersAndTextureCoordinates)
{
    UseClearShader(8);
    const ShaderLab::Pass& pass = *m_Shader->Get()->GetCompiledShader()->GetActiveSubShader().GetPass(0);
    for (bool flip : {false, true})
    {
        SCOPED_TRACE(flip);
        Device().StartCallLog();
        Device().ClearCallLog();
        DrawFullScreenQuad(Device(), pass, flip, 0.5f, 0.75f);
        const std::vector<std::string> log = Device().GetCallLog();
        // The v coordinate at the bottom corners (a) and at the top corners (b). Flipping swaps
        // the two and leaves u and the positions alone: unflipped, v runs from 0 at y = 0 to 0.75
        // at y = 1.
        const std::string a = flip ? "0.75" : "0";
        const std::string b = flip ? "0" : "0.75";
        EXPECT_EQ(CallsStartingWith(log, "ImmediateColor("), std::vector<std::string>{"ImmediateColor(1,1,1,1)"});
        EXPECT_EQ(CallsStartingWith(log, "ImmediateTexCoordAll("),
                  (std::vector<std::string>{"ImmediateTexCoordAll(0," + a + ",0)", "ImmediateTexCoordAll(0," + b + ",0)",
                                            "ImmediateTexCoordAll(0.5," + b + ",0)",
                                            "ImmediateTexCoordAll(0.5," + a + ",0)"}));
        EXPECT_EQ(CallsStartingWith(log, "ImmediateVertex("),
                  (std::vector<std::string>{"ImmediateVertex(0,0,0.1)", "ImmediateVertex(0,1,0.1)",
                                            "ImmediateVertex(1,1,0.1)", "ImmediateVertex(1,0,0.1)"}));
    }
}

namespace
{
// Keeps the request the device was handed.
class TargetKeepingDevice : public StatefulRecordingGfxDevice
{
public:
    // Stores the request instead of carrying it out, so it can be inspected once the call has
    // returned.
    void SetRenderTargets(const RenderTargetSetup& setup) override { m_Setup = setup; }
    RenderTargetSetup m_Setup;
};
} // namespace

TEST(ViewportClearTargetsTest, LoadActionsMoveFromTheSurfacesIntoTheRequest)
{
    TargetKeepingDevice device;
    RenderSurfaceBase color0, color1, depth;
    // The three surfaces carry different pairs, 2/1, 0/1 and 2/0, so values swapped between slots
    // or between the two fields would show up.
    color0.loadAction = 2;
    color0.shouldDiscard = 1;
    color1.loadAction = 0;
    color1.shouldDiscard = 1;
    depth.loadAction = 2;
    depth.shouldDiscard = 0;
    RenderSurfaceHandle colors[2] = {&color0, &color1};
    SetRenderTargetsKeepingLoadActions(device, 2, colors, &depth, 1, 3, 7u);

    const RenderTargetSetup& setup = device.m_Setup;
    EXPECT_EQ(setup.colorCount, 2);
    EXPECT_EQ(setup.color[0], &color0);
    EXPECT_EQ(setup.color[1], &color1);
    EXPECT_EQ(setup.depth, &depth);
    EXPECT_EQ(setup.colorLoadAction[0], 2);
    EXPECT_EQ(setup.colorDiscard[0], 1);
    EXPECT_EQ(setup.colorLoadAction[1], 0);
    EXPECT_EQ(setup.colorDiscard[1], 1);
    EXPECT_EQ(setup.depthLoadAction, 2);
    EXPECT_EQ(setup.depthDiscard, 0);
    EXPECT_EQ(setup.mipLevel, 1);
    EXPECT_EQ(setup.cubemapFace, 3);
    EXPECT_EQ(setup.flags, 7u);
    // The actions are moved, not copied: each surface goes back to 0, so a later bind doesn't
    // repeat them.
    for (const RenderSurfaceBase* surface : {&color0, &color1, &depth})
    {
        EXPECT_EQ(surface->loadAction, 0);
        EXPECT_EQ(surface->shouldDiscard, 0);
    }
}
