#pragma once
// The real GLES device on a test context, made as the player makes it (fresh caps, extension
// query and entry points, the registered factory), its start-up messages kept out of the test's
// output, and given the context's back buffer. Null when the device refuses to start.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdarg>

inline GfxDevice* CreateGLESTestDevice(const GLESTestContext& context)
{
    ResetGraphicsCaps();
    ResetGfxExtensionQuery();
    ResetGLESEntryPoints();
    RegisterGLESDeviceFactory();
    SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
    const bool created = InitializeGfxDevice();
    SetPrintConsoleHook(nullptr);
    if (!created)
        return nullptr;
    context.HandBackBufferToDevice();
    return &GetGfxDevice();
}
