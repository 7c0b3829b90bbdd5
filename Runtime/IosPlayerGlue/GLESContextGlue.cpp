/*
 * Gives the graphics device its way to the shell's contexts, window size and present step, all
 * reached through the shell-entry table. SetUpGLESContext does the start-up work and stores the
 * results in one static record, from which the other context, present and getter functions work.
 * InstallGfxDeviceShellHooks has to run after the shell has installed its Metal entries, because
 * it carries them over into the new table. The record has no lock, so calls that touch it must not
 * overlap.
 */
#include "Runtime/IosPlayerGlue/GLESContextGlue.h"

#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <mutex>

namespace
{
struct GlueState
{
    void* probeContext = nullptr;
    void* mainContext = nullptr;
    float windowRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLESFrameState frameState;
};

GlueState s_State;

// An entry the shell did not fill in counts as a null answer. The second entry is asked only when
// the first gives nothing.
void* FetchMainContext()
{
    const ShellEntries& shell = GetShellEntries();
    void* context = shell.mainDisplayGLContext ? shell.mainDisplayGLContext() : nullptr;
    if (!context && shell.mainDisplayEAGLContext)
        context = shell.mainDisplayEAGLContext();
    return context;
}

void MakeCurrent(void* context)
{
    QuartzCore::GLESContext::SetCurrent(static_cast<QuartzCore::GLESContext*>(context));
}
} // namespace

bool SetUpGLESContext(int api)
{
    (void)api;
    const ShellEntries& shell = GetShellEntries();
    s_State.probeContext = shell.selectionGLESContext ? shell.selectionGLESContext() : nullptr;
    int width = 0;
    int height = 0;
    if (shell.initMainDisplayRendering)
        shell.initMainDisplayRendering(&width, &height);
    // Fetched after the call above, which sets up the main display's rendering. When the shell has
    // no such entry, width and height stay 0 and the window rectangle is empty.
    s_State.mainContext = FetchMainContext();
    MakeCurrent(s_State.mainContext);
    s_State.windowRect[0] = 0.0f;
    s_State.windowRect[1] = 0.0f;
    s_State.windowRect[2] = static_cast<float>(width);
    s_State.windowRect[3] = static_cast<float>(height);
    // The cameras' pixel rectangles are taken from the render manager's window before the first frame.
    GetRenderManager().SetWindowRect(
        Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    return s_State.probeContext != nullptr;
}

void* GetGLESSetupContext()
{
    return s_State.probeContext;
}

bool MakeMainContextCurrent()
{
    // Covers a context that was not there at set-up. A non-null answer is stored, so later calls
    // do not ask again.
    if (!s_State.mainContext)
    {
        // The second entry is asked twice when its first answer is null.
        const ShellEntries& shell = GetShellEntries();
        if (shell.mainDisplayEAGLContext)
        {
            s_State.mainContext = shell.mainDisplayEAGLContext();
            if (!s_State.mainContext)
                s_State.mainContext = shell.mainDisplayEAGLContext();
        }
    }
    MakeCurrent(s_State.mainContext);
    return true;
}

void ClearCurrentContext()
{
    QuartzCore::GLESContext::SetCurrent(nullptr);
}

bool GLESIsValidState()
{
    return true;
}

bool GLESHandleInvalidState(bool* outContextLost)
{
    if (outContextLost)
        *outContextLost = false;
    return true;
}

void GLESReleasePlatform(int value)
{
    (void)value;
}

void ReportFramePresent(const void* presentSummary)
{
    ++s_State.frameState.presentedFrames;
    // Only the pointer is kept, and it stays in the record after this call: it is good no longer
    // than the caller's summary.
    s_State.frameState.statistics = presentSummary;
    ShellNotifyPresent(&s_State.frameState);
}

const GLESFrameState& GetGLESFrameState()
{
    return s_State.frameState;
}

void GetGLESWindowRect(float rect[4])
{
    for (int i = 0; i < 4; ++i)
        rect[i] = s_State.windowRect[i];
}

void* DynamicSymbolLookup(const char* name)
{
    if (!name || !*name)
        return nullptr;
    static std::once_flag s_Once;
    static void* s_Program = nullptr;
    // Threads racing into the first lookup share a single open. A failed open is not repeated;
    // lookups then go straight to eglGetProcAddress.
    std::call_once(s_Once, [] { s_Program = dlopen(nullptr, RTLD_LAZY); });
    void* symbol = s_Program ? dlsym(s_Program, name) : nullptr;
    if (!symbol)
        symbol = reinterpret_cast<void*>(eglGetProcAddress(name));
    return symbol;
}

void InstallGfxDeviceShellHooks()
{
    // The shell's Metal entries, installed before the device is made, stay.
    const GfxDeviceShellHooks& shell = GetGfxDeviceShellHooks();
    // Filled separately because the five shell entries must be read from the installed table
    // before the last call replaces it.
    GfxDeviceShellHooks hooks;
    hooks.GetSystemMetalDevice = shell.GetSystemMetalDevice;
    hooks.GetMetalCommandQueue = shell.GetMetalCommandQueue;
    hooks.GetMetalFrameworkBundle = shell.GetMetalFrameworkBundle;
    hooks.GetScreenSizeAndInitRendering = shell.GetScreenSizeAndInitRendering;
    hooks.StartFrameRendering = shell.StartFrameRendering;
    hooks.PlayerSelectedRenderingAPI = &PlayerSelectedRenderingAPI;
    hooks.GetProcessorCount = &GetProcessorCount;
    hooks.GetPhysicalMemoryMB = [] { return GetPhysicalMemoryMB(); };
    hooks.SetUpGLESContext = [](int api) { SetUpGLESContext(api); };
    hooks.MakeMainContextCurrent = [] { MakeMainContextCurrent(); };
    hooks.ClearCurrentContext = &ClearCurrentContext;
    hooks.GLESIsValidState = &GLESIsValidState;
    hooks.GLESHandleInvalidState = &GLESHandleInvalidState;
    hooks.ReportFramePresent = &ReportFramePresent;
    hooks.DynamicSymbolLookup = &DynamicSymbolLookup;
    // Moves the render manager's window only; GetGLESWindowRect goes on answering the rectangle
    // from set-up.
    hooks.SetWindowRect = [](int x, int y, int width, int height) {
        GetRenderManager().SetWindowRect(Rectf(float(x), float(y), float(width), float(height)));
    };
    SetGfxDeviceShellHooks(&hooks);
}

void ResetGLESContextGlue()
{
    // Forgets the pointers without releasing the contexts behind them; the installed hooks stay.
    s_State = GlueState();
}
