#pragma once
// What a GL test that draws with real shaders sets up once its device is current, shared by the
// GL tests of the folders above the shader layer: the global shader state, the shader layer's
// device hooks and static tables, and gamma colour space. Header-only so any test program can use it.

#include "Runtime/PlatformServices/Math/ColorSpace.h"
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
