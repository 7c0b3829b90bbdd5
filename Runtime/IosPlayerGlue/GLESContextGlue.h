#pragma once
// The engine's OpenGL ES context glue: what the platform-neutral OpenGL ES devices get of the
// shell: the rendering context, the initial window size and the present step. The glue fills the
// device's shell hooks with these (InstallGfxDeviceShellHooks). Contexts are the kit's
// QuartzCore::GLESContext, reached through the shell-entry table.

// Stores the probe context, asks the shell for the initial size (which initialises the main
// display's rendering), stores and makes current the main context, sets the window rectangle.
// True when the probe made a context. The API level is not used.
bool SetUpGLESContext(int api);
// The stored probe context.
void* GetGLESSetupContext();
// Fetches the main context first when none is stored; makes it current. Always true.
bool MakeMainContextCurrent();
void ClearCurrentContext();
// The device is never lost here.
bool GLESIsValidState();
// Writes false into the flag and answers true.
bool GLESHandleInvalidState(bool* outContextLost);
void GLESReleasePlatform(int value);
// Fills the frame-state record and has the shell present the frame.
void ReportFramePresent(const void* presentSummary);

// The frame-state record handed to the shell's present (the shell does not read it).
struct GLESFrameState
{
    int presentedFrames = 0;
    const void* statistics = nullptr;
};
const GLESFrameState& GetGLESFrameState();

// The window rectangle SetUpGLESContext set (x, y, width, height), kept until a render manager
// exists to take it.
void GetGLESWindowRect(float rect[4]);

// The process's symbol lookup: one guarded open of the program itself, then its
// symbol table, then eglGetProcAddress. Null when neither knows the name.
void* DynamicSymbolLookup(const char* name);

// Fills the graphics device's shell hooks with the glue's functions; the Metal entries the shell
// installed before (system device, queue, framework bundle, screen set-up, frame start) stay.
void InstallGfxDeviceShellHooks();
// Back to the start: no stored contexts, frame state cleared (tests).
void ResetGLESContextGlue();
