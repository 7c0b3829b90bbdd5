// OrvexEngine.Display: the shell's displays, reached through its entry table. This player has no
// second display, so activation and parameters do nothing.

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"

namespace
{
// Both size natives end here. The outputs are written on every path, so a shell without a
// getDisplaySize entry yields 0 by 0 instead of leaving the caller's variables untouched.
void WriteDisplaySize(void* display, int32_t* width, int32_t* height)
{
    int w = 0;
    int h = 0;
    if (GetShellEntries().getDisplaySize != nullptr)
        GetShellEntries().getDisplaySize(display, &w, &h);
    *width = w;
    *height = h;
}
} // namespace

void Display_GetSystemExtImpl(void* display, int32_t* width, int32_t* height)
{
    WriteDisplaySize(display, width, height);
}

// Asks the same entry with the same handle as the system-size native, so a script sees equal
// rendering and system sizes for a display.
void Display_GetRenderingExtImpl(void* display, int32_t* width, int32_t* height)
{
    WriteDisplaySize(display, width, height);
}

// Only the two buffer pointers are written; anything else in the structs keeps what the caller put
// there. Without a shell entry both pointers become null.
void Display_GetRenderingBuffersImpl(void* display, ScriptRenderBuffer* color, ScriptRenderBuffer* depth)
{
    void* colorBuffer = nullptr;
    void* depthBuffer = nullptr;
    if (GetShellEntries().getDisplayRenderBuffers != nullptr)
        GetShellEntries().getDisplayRenderBuffers(display, &colorBuffer, &depthBuffer);
    color->m_BufferPtr = colorBuffer;
    depth->m_BufferPtr = depthBuffer;
}

void Display_SetRenderingResolutionImpl(void* display, int32_t width, int32_t height)
{
    // The shell applies it only to the main screen.
    if (GetShellEntries().setDisplayRenderingResolution != nullptr)
        GetShellEntries().setDisplayRenderingResolution(display, width, height);
}

int32_t Display_ActivateDisplayImpl(void*, int32_t, int32_t, int32_t)
{
    return 0;
}

int32_t Display_SetParamsImpl(void*, int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}

// The point is ignored: (300, 200) gives offsets 0 and 0 and display index 0. Both outputs are
// still set, so the caller never reads an unset value.
int32_t Display_RelativeMouseAtImpl(int32_t, int32_t, int32_t* relativeX, int32_t* relativeY)
{
    *relativeX = 0;
    *relativeY = 0;
    return 0;
}

// Each string is the key a native is found by, so it must match the script side's class and method
// name exactly. These keys carry no parameter list.
void RegisterDisplayInternalCalls()
{
    AddInternalCall("OrvexEngine.Display::GetSystemExtImpl", &Display_GetSystemExtImpl);
    AddInternalCall("OrvexEngine.Display::GetRenderingExtImpl", &Display_GetRenderingExtImpl);
    AddInternalCall("OrvexEngine.Display::GetRenderingBuffersImpl", &Display_GetRenderingBuffersImpl);
    AddInternalCall("OrvexEngine.Display::SetRenderingResolutionImpl", &Display_SetRenderingResolutionImpl);
    AddInternalCall("OrvexEngine.Display::ActivateDisplayImpl", &Display_ActivateDisplayImpl);
    AddInternalCall("OrvexEngine.Display::SetParamsImpl", &Display_SetParamsImpl);
    AddInternalCall("OrvexEngine.Display::RelativeMouseAtImpl", &Display_RelativeMouseAtImpl);
}
