#pragma once
// A GLES device on the recording entry-point table (no context): the device is the active one,
// and the calls its construction made are forgotten, so each test sees only its own calls.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

class GLESDeviceFixture : public ::testing::Test
{
protected:
    void CreateDevice(int renderer)
    {
        GLESRecordingEntryPoints& gl = GLESRecordingEntryPoints::Get();
        gl.Reset();
        gl.ScriptDefaults(renderer == kGfxRendererGLES30 ? 3 : 2);
        ResetGraphicsCaps();
        ResetGfxExtensionQuery();
        ResetGLESEntryPoints();
        // the caps summary is not what these tests look at
        if (!m_KeepConsole)
            SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
        m_Device = CreateGfxDeviceGLES(renderer, gl.Source());
        if (!m_KeepConsole)
            SetPrintConsoleHook(nullptr);
        ASSERT_NE(m_Device, nullptr);
        SetActiveGfxDevice(m_Device);
        gl.ClearCalls();
    }

    void SetUp() override { CreateDevice(kGfxRendererGLES30); }

    void TearDown() override
    {
        delete m_Device;
        m_Device = nullptr;
        ResetGLESTestState();
        SetGfxDeviceShellHooks(nullptr);
        GLESRecordingEntryPoints::Get().Reset();
    }

    GfxDeviceGLES& Device() { return *static_cast<GfxDeviceGLES*>(m_Device); }
    GLESRecordingEntryPoints& GL() { return GLESRecordingEntryPoints::Get(); }
    std::vector<std::string> Calls() const { return GLESRecordingEntryPoints::Get().CallNames(); }
    int Count(const char* name) const { return GLESRecordingEntryPoints::Get().CountCalls(name); }

    GfxDevice* m_Device = nullptr;
    bool m_KeepConsole = false;
};
