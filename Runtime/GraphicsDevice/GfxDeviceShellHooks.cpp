/*
 * Keeps one process-wide table of shell hooks and sends each device-side call to its entry,
 * testing the entry on every call so that the device code also runs with no shell installed. The
 * table is a plain global without a lock, so hooks belong in place before other threads call
 * through them.
 */
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"

namespace
{
GfxDeviceShellHooks s_Hooks;
}

// Replaces the whole table, so an entry left null in the new one drops the hook that was there. To
// change a single hook, copy the current table, edit the copy and install that.
void SetGfxDeviceShellHooks(const GfxDeviceShellHooks* hooks) { s_Hooks = hooks ? *hooks : GfxDeviceShellHooks(); }
const GfxDeviceShellHooks& GetGfxDeviceShellHooks() { return s_Hooks; }

int ShellPlayerSelectedRenderingAPI() { return s_Hooks.PlayerSelectedRenderingAPI ? s_Hooks.PlayerSelectedRenderingAPI() : 0; }
int ShellGetProcessorCount() { return s_Hooks.GetProcessorCount ? s_Hooks.GetProcessorCount() : 0; }
int ShellGetPhysicalMemoryMB() { return s_Hooks.GetPhysicalMemoryMB ? s_Hooks.GetPhysicalMemoryMB() : 0; }
void ShellSetUpGLESContext(int api)
{
    if (s_Hooks.SetUpGLESContext)
        s_Hooks.SetUpGLESContext(api);
}
void ShellMakeMainContextCurrent()
{
    if (s_Hooks.MakeMainContextCurrent)
        s_Hooks.MakeMainContextCurrent();
}
void ShellClearCurrentContext()
{
    if (s_Hooks.ClearCurrentContext)
        s_Hooks.ClearCurrentContext();
}
// Without a shell nobody can report a lost context: the state is valid.
bool ShellGLESIsValidState() { return s_Hooks.GLESIsValidState ? s_Hooks.GLESIsValidState() : true; }
bool ShellGLESHandleInvalidState()
{
    // Starts as false so that a missing hook, or one that writes nothing, means the context was
    // kept. The hook's own return value is not passed on.
    bool contextLost = false;
    if (s_Hooks.GLESHandleInvalidState)
        s_Hooks.GLESHandleInvalidState(&contextLost);
    return contextLost;
}
void ShellReportFramePresent(const void* presentSummary)
{
    if (s_Hooks.ReportFramePresent)
        s_Hooks.ReportFramePresent(presentSummary);
}
void* ShellDynamicSymbolLookup(const char* name)
{
    return s_Hooks.DynamicSymbolLookup ? s_Hooks.DynamicSymbolLookup(name) : nullptr;
}
Metal::Device* ShellGetSystemMetalDevice()
{
    return s_Hooks.GetSystemMetalDevice ? s_Hooks.GetSystemMetalDevice() : nullptr;
}
Metal::CommandQueue* ShellGetMetalCommandQueue()
{
    return s_Hooks.GetMetalCommandQueue ? s_Hooks.GetMetalCommandQueue() : nullptr;
}
const QuartzCore::FrameworkBundle* ShellGetMetalFrameworkBundle()
{
    return s_Hooks.GetMetalFrameworkBundle ? s_Hooks.GetMetalFrameworkBundle() : nullptr;
}
// Both pointers must be valid, as the zeros are written before the hook is looked at; a hook that
// leaves them alone thus yields 0 x 0.
void ShellGetScreenSizeAndInitRendering(int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (s_Hooks.GetScreenSizeAndInitRendering)
        s_Hooks.GetScreenSizeAndInitRendering(width, height);
}
void ShellStartFrameRendering()
{
    if (s_Hooks.StartFrameRendering)
        s_Hooks.StartFrameRendering();
}
bool ShellOSVersionAtLeast81() { return s_Hooks.OSVersionAtLeast81 ? s_Hooks.OSVersionAtLeast81() : true; }
void ShellSetWindowRect(int x, int y, int width, int height)
{
    if (s_Hooks.SetWindowRect)
        s_Hooks.SetWindowRect(x, y, width, height);
}
