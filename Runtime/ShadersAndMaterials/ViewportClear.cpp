/*
 * Clears the current viewport, draws a full-screen quad and moves render-target load flags into a
 * request. ClearViewport picks a device clear or DrawClearQuad, which applies one pass of the
 * clear shader, draws under a temporary projection and then restores the matrices.
 * DrawFullScreenQuad leaves shader and matrices to its caller. InstallViewportClearDeviceHook
 * hands two functions to the device layer, so that it can call up into this one.
 */
#include "Runtime/ShadersAndMaterials/ViewportClear.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <algorithm>

namespace
{
// One pass per combination of the three clear flags.
constexpr int kClearShaderPassCount = 8;

void ViewportClearHook(uint32_t clearFlags, const float color[4], float, int32_t)
{
    // The quad takes only flags and colour, so the hook's last two arguments go unused.
    DrawClearQuad(clearFlags, color, nullptr);
}
} // namespace

void ClearViewport(uint32_t clearFlags, const float color[4], float depth, int32_t stencil,
                   const ShaderLab::PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();
    int32_t viewport[4];
    device.GetViewport(viewport);
    // With a 1920x1080 back buffer, viewport (0, 0, 1920, 1080) takes the device clear; (0, 0,
    // 960, 1080) takes the quad unless the capability is set.
    const bool wholeBackBuffer = viewport[0] == 0 && viewport[1] == 0 && viewport[2] == device.GetBackBufferWidth() &&
                                 viewport[3] == device.GetBackBufferHeight();
    if (GetGraphicsCaps().clearsViewportWithDeviceClear || wholeBackBuffer)
        device.Clear(clearFlags, color, depth, stencil);
    else
        DrawClearQuad(clearFlags, color, sheet);
}

void DrawClearQuad(uint32_t clearFlags, const float color[4], const ShaderLab::PropertySheet* sheet)
{
    Shader* shader = Shader::GetClearShader();
    if (shader == nullptr || shader->GetCompiledShader() == nullptr)
        return;
    const ShaderLab::CompiledShader& compiled = *shader->GetCompiledShader();
    if (compiled.GetSubShaderCount() == 0)
        return;
    const ShaderLab::SubShader& subShader = compiled.GetActiveSubShader();
    // This check makes the index below valid: flags & 7 lies in 0 to 7, so flags of 5 select pass
    // 5.
    if (subShader.GetPassCount() != kClearShaderPassCount)
        return;
    const int passIndex = int(clearFlags & 7u);
    ShaderLab::Pass* pass = subShader.GetPass(passIndex);
    const VertexChannelBindings* channels = pass->ApplyPass(0, sheet, GetGlobalShaderState(), shader, passIndex);
    // When ApplyPass gives no channels, the pass's own tell the quad how to bind.
    if (channels == nullptr)
        channels = &pass->GetChannels();

    GfxDevice& device = GetGfxDevice();
    // the setting only the Metal device keeps would otherwise act on the quad too
    const int32_t metalSetting = device.ReservedIntQueryB();
    device.ReservedIntCall(0);
    DeviceMatricesState matrices;
    // Captured before the projection is replaced, so Restore brings back the caller's matrices.
    matrices.Capture(device);
    LoadOrthoProjection(-1.0f, 100.0f, false, device);

    device.ImmediateBegin(kPrimitiveQuads, channels);
    // Immediate mode gives the current colour to the vertices that follow, so it is set once
    // before the four corners.
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();

    device.ReservedIntCall(metalSetting);
    matrices.Restore();
}

void DrawFullScreenQuad(GfxDevice& device, const ShaderLab::Pass& pass, bool flipV, float uMax, float vMax)
{
    DrawFullScreenQuad(device, &pass.GetChannels(), flipV, uMax, vMax);
}

void DrawFullScreenQuad(GfxDevice& device, const VertexChannelBindings* channels, bool flipV, float uMax,
                        float vMax)
{
    // a is v along the y = 0 edge, b along y = 1. With vMax 0.5, flipping gives a = 0.5 and b = 0;
    // unflipped it is the reverse.
    const float a = flipV ? vMax : 0.0f;
    const float b = flipV ? 0.0f : vMax;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, a, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, b, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uMax, b, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uMax, a, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void SetRenderTargetsKeepingLoadActions(GfxDevice& device, int32_t colorCount, RenderSurfaceHandle* colorSurfaces,
                                        RenderSurfaceHandle depthSurface, int32_t mipLevel, int32_t cubemapFace,
                                        uint32_t flags)
{
    RenderTargetSetup setup;
    // Bounds the loop to the supported number of targets; a negative count becomes 0.
    setup.colorCount = std::clamp<int32_t>(colorCount, 0, kMaxSupportedRenderTargets);
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        // A null array or handle still fills its slot with null, so later surfaces keep their
        // index.
        RenderSurfaceBase* surface = colorSurfaces ? colorSurfaces[i].object : nullptr;
        setup.color[i] = surface;
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorDiscard[i] = surface->shouldDiscard;
        // Cleared only after the copy above, since the request now carries the action.
        surface->loadAction = 0;
        surface->shouldDiscard = 0;
    }
    setup.depth = depthSurface.object;
    if (setup.depth)
    {
        setup.depthLoadAction = setup.depth->loadAction;
        setup.depthDiscard = setup.depth->shouldDiscard;
        setup.depth->loadAction = 0;
        setup.depth->shouldDiscard = 0;
    }
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubemapFace;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

void InstallViewportClearDeviceHook()
{
    // Starts from the installed hooks, so entries set by other code survive when the table is
    // handed back.
    GfxDeviceEngineHooks hooks = GetGfxDeviceEngineHooks();
    hooks.ClearViewport = &ViewportClearHook;
    hooks.SetRenderTargetsKeepingLoadActions = &SetRenderTargetsKeepingLoadActions;
    SetGfxDeviceEngineHooks(&hooks);
}
