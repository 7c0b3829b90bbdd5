#pragma once
// The device reaches the application shell only through these hooks, which the shell glue
// installs. A null entry answers "nothing": 0, false, null, or no effect.

#include <cstdint>

namespace Metal
{
class Device;
class CommandQueue;
} // namespace Metal
namespace QuartzCore
{
class FrameworkBundle;
}

struct GfxDeviceShellHooks
{
    // The rendering API the player chose: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
    int (*PlayerSelectedRenderingAPI)() = nullptr;
    int (*GetProcessorCount)() = nullptr;
    // Physical memory in MB; 0 = unknown.
    int (*GetPhysicalMemoryMB)() = nullptr;
    // Prepares the shell's display for the API (2 OpenGL ES 2, 3 OpenGL ES 3) and sets the
    // rendering rectangle; called first when an OpenGL ES device is created.
    void (*SetUpGLESContext)(int api) = nullptr;
    void (*MakeMainContextCurrent)() = nullptr;
    void (*ClearCurrentContext)() = nullptr;
    bool (*GLESIsValidState)() = nullptr;
    // Writes whether the context was lost (resources must be rebuilt); true when rendering may go on.
    bool (*GLESHandleInvalidState)(bool* outContextLost) = nullptr;
    // Shows the back buffer; gets the frame's present summary (may be null).
    void (*ReportFramePresent)(const void* presentSummary) = nullptr;
    // The process's own symbol lookup for GL functions (callers then try eglGetProcAddress).
    void* (*DynamicSymbolLookup)(const char* name) = nullptr;
    // Metal: the system device and command queue the shell made (not owned by the caller), and
    // the framework bundle it loaded.
    Metal::Device* (*GetSystemMetalDevice)() = nullptr;
    Metal::CommandQueue* (*GetMetalCommandQueue)() = nullptr;
    const QuartzCore::FrameworkBundle* (*GetMetalFrameworkBundle)() = nullptr;
    // Writes the screen size and makes the shell set up its rendering surface.
    void (*GetScreenSizeAndInitRendering)(int* width, int* height) = nullptr;
    // Obtains the next drawable of the frame.
    void (*StartFrameRendering)() = nullptr;
    // Whether the system is 8.1 or later (stencil faces are no longer swapped by a flip).
    bool (*OSVersionAtLeast81)() = nullptr;
    // The render manager's window rectangle (installed by the glue).
    void (*SetWindowRect)(int x, int y, int width, int height) = nullptr;
};

// Installs the hooks (copied); null resets them all.
void SetGfxDeviceShellHooks(const GfxDeviceShellHooks* hooks);
const GfxDeviceShellHooks& GetGfxDeviceShellHooks();

// Calls through the hooks; each answers "nothing" when its entry is null.
int ShellPlayerSelectedRenderingAPI();
int ShellGetProcessorCount();
int ShellGetPhysicalMemoryMB();
void ShellSetUpGLESContext(int api);
void ShellMakeMainContextCurrent();
void ShellClearCurrentContext();
// Valid unless the shell says otherwise.
bool ShellGLESIsValidState();
// Whether the shell lost the context (false without a hook).
bool ShellGLESHandleInvalidState();
void ShellReportFramePresent(const void* presentSummary);
void* ShellDynamicSymbolLookup(const char* name);
Metal::Device* ShellGetSystemMetalDevice();
Metal::CommandQueue* ShellGetMetalCommandQueue();
const QuartzCore::FrameworkBundle* ShellGetMetalFrameworkBundle();
// 0 x 0 without a hook.
void ShellGetScreenSizeAndInitRendering(int* width, int* height);
void ShellStartFrameRendering();
// True without a hook (the current systems).
bool ShellOSVersionAtLeast81();
void ShellSetWindowRect(int x, int y, int width, int height);
