// A presented frame on the main display's 640 x 960 OpenGL ES surface on the real driver (Mesa):
// the back buffer handed to the device, the device's clear, end of frame and present, then the
// display manager's present preparation and the layer's present (no read-back). Straight to the
// screen and through an offscreen target of the same size (copied to the screen at present),
// against a bare glClear and glFinish on the screen's framebuffer.

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/GlesHelper.h"
#include "Classes/ShellEntryTable.h"
#include "Classes/UI/OrvexView.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/QuartzCore/GLESLayer.h"
#include "Platform/UIKit/Screen.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/IosPlayerGlue/GLESContextGlue.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/PlatformServices/Log.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdarg>

namespace
{
// The main display on the driver with the OpenGL ES 3 device, as the shell sets it up.
class DriverSurface
{
public:
    explicit DriverSurface(const RenderingSurfaceParams& params)
    {
        ResetPlayerStandIns();
        ResetShellStateForTesting();
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
        SetOSVersionFlags("8.1");
        UIKit::Screen::Reset();
        UIKit::Screen::Main()->SetSize(320.0f, 480.0f, 2.0f);
        InstallShellEntries();
        ShellEntries entries = GetShellEntries();
        entries.notifyPresent = [](const void*) { DisplayManagerPresent(); };
        entries.notifyGfxInited = nullptr;
        SetShellEntries(entries);
        {
            OrvexAppController selector;
            selector.selectRenderingAPI();
        }
        if (OrvexSelectedRenderingAPI() != apiOpenGLES3)
            return;
        OrvexRenderingView::InitializeForAPI(apiOpenGLES3);
        DisplayManager::Initialize();
        m_View = new OrvexRenderingView(UIKit::Screen::Main()->Bounds());
        m_View->SetContentScaleFactor(2.0f);
        DisplayManager::Instance()->mainDisplay()->createWithWindow(nullptr, m_View);
        InstallGfxDeviceShellHooks();
        RegisterPlayerGfxDeviceFactories();
        RegisterGLESDeviceFactory();
        SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
        m_Valid = InitializeGfxDevice();
        SetPrintConsoleHook(nullptr);
        if (!m_Valid)
            return;
        InitRenderingGLES();
        DisplayManager::Instance()->mainDisplay()->recreateSurface(params);
        SetPlayerLoopClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    }

    ~DriverSurface()
    {
        DisplayManager::Destroy();
        delete m_View;
        if (GfxDeviceExists())
        {
            GfxDevice* device = &ActiveGfxDevice();
            ResetGfxDeviceGlobals();
            delete device;
        }
        ResetGfxExtensionQuery();
        ResetGraphicsCaps();
        ResetPlayerRenderSurfaces();
        ResetGLESContextGlue();
        ResetGlesHelperForTesting();
        SetGfxDeviceShellHooks(nullptr);
        QuartzCore::GLESContext::SetCurrent(nullptr);
        ResetShellStateForTesting();
        ResetPlayerStandIns();
        SetShellEntries(ShellEntries());
        UIKit::Screen::Reset();
    }

    bool Valid() const { return m_Valid; }
    const QuartzCore::GLESLayer* Layer() const { return dynamic_cast<QuartzCore::GLESLayer*>(m_View->GetLayer()); }

    // One frame as the frame driver runs it.
    static void Frame()
    {
        DisplayManagerPrepareFrameRendering();
        GetPlayerEngineEntries().playerLoop();
        DisplayManagerTeardownRendering();
    }

private:
    OrvexRenderingView* m_View = nullptr;
    bool m_Valid = false;
};

void RunPresentedFrames(benchmark::State& state, const RenderingSurfaceParams& params)
{
    DriverSurface surface(params);
    if (!surface.Valid())
    {
        state.SkipWithError("no OpenGL ES 3 device on this machine");
        return;
    }
    const int before = surface.Layer()->PresentedFrameCount();
    for (auto _ : state)
        DriverSurface::Frame();
    if (surface.Layer()->PresentedFrameCount() - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a frame was not presented");
}

void BM_PresentedFrameStraight(benchmark::State& state)
{
    RunPresentedFrames(state, {0, -1, -1, 0, 0, 0});
}
BENCHMARK(BM_PresentedFrameStraight)->Unit(benchmark::kMicrosecond);

void BM_PresentedFrameOffscreen(benchmark::State& state)
{
    // The texture-cache request makes an offscreen target of the screen's size.
    RunPresentedFrames(state, {0, -1, -1, 0, 0, 1});
}
BENCHMARK(BM_PresentedFrameOffscreen)->Unit(benchmark::kMicrosecond);

void BM_ClearAndFinishOnTheScreensFramebuffer(benchmark::State& state)
{
    DriverSurface surface({0, -1, -1, 0, 0, 0});
    if (!surface.Valid())
    {
        state.SkipWithError("no OpenGL ES 3 device on this machine");
        return;
    }
    const OrvexDisplaySurfaceGLES* s = DisplayManager::Instance()->mainDisplay()->surfaceGLES();
    QuartzCore::GLESContext::SetCurrent(s->context);
    glBindFramebuffer(GL_FRAMEBUFFER, s->systemFB);
    glViewport(0, 0, 640, 960);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glFinish();
    }
}
BENCHMARK(BM_ClearAndFinishOnTheScreensFramebuffer)->Unit(benchmark::kMicrosecond);
} // namespace
