#pragma once
// The shell fixture on the real driver (Mesa, surfaceless EGL) with the real OpenGL ES device in
// place of the recording one, console output silenced.

#include "Classes/tests/ShellTestSupport.h"

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

class ShellGLFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
        RegisterGLESDeviceFactory();
        SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
    }

    void TearDown() override
    {
        ShellFixture::TearDown();
        SetPrintConsoleHook(nullptr);
        ResetGfxExtensionQuery();
        ResetGraphicsCaps();
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
    }
};
