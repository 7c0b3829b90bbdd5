#pragma once
// What the GL tests that draw with real shaders share, here and in the folders above the shader
// layer: the set-up once the device is current (the global shader state, the shader layer's device
// hooks and static tables, gamma colour space) and a frame drawn in clip space. Header-only so any
// test program can use it.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

inline void SetUpShaderDrawingGLTest()
{
    GetGlobalShaderState();
    ShaderLab::InstallShaderDeviceHooks();
    Shader::CreateStaticTables();
    SetActiveColorSpaceSource(+[] { return 0; });
}

// Undoes the colour-space source; the hooks and tables stay for the next test.
inline void TearDownShaderDrawingGLTest()
{
    SetActiveColorSpaceSource(nullptr);
}

// A viewport over the whole width x height target cleared to `clearColor`, and identity world, view
// and projection, so a draw's positions are clip space.
inline void BeginIdentityDrawGLTest(GfxDevice& device, int width, int height, const float clearColor[4])
{
    const int32_t viewport[4] = {0, 0, width, height};
    device.SetViewport(viewport);
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
}
