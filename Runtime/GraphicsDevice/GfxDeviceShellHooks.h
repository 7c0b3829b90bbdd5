#pragma once
// The device reaches the application shell only through these hooks, which the shell glue
// installs. A null entry answers "nothing": 0, false, null, or no effect.

#include <cstdint>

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
