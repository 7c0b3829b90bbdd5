#pragma once
// Programs standing in for the fixed-function pipeline: the key built from the device's state,
// and the process-wide caches of generated shaders and linked programs. Each configuration is
// compiled and linked at most once; a configuration whose build failed stays cached as null.

#include "Runtime/GraphicsDevice/GLES/GLESFixedFunctionKey.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include <cstddef>
#include <cstdint>

struct DeviceStateGLES;

struct FixedFunctionProgramGLES
{
    GlslUniformCache uniformCache;
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    GpuProgramParameters params;

    // Allocated in the graphics device's memory label.
    static void* operator new(size_t size);
    static void operator delete(void* block);
};

// The fixed-function values the key reads besides the state block.
struct FixedFunctionKeyInputsGLES
{
    int32_t fogMode = 0;
};

// Logs "Unsupported color material mode" for a mode other than 0-2 with lighting on.
FixedFunctionKeyGLES BuildFixedFunctionKeyGLES(const DeviceStateGLES& state, int32_t fogMode);

// The program of the key, built on first request; null when its build failed (then or before).
FixedFunctionProgramGLES* GetFixedFunctionProgramGLES(const FixedFunctionKeyGLES& key);

// Deletes every cached shader and program and empties the caches (resource release, device
// destruction).
void ReleaseFixedFunctionProgramsGLES();
// Tests: empties the caches without GL calls (the context the names belonged to is gone).
void ResetFixedFunctionCachesGLES();

struct FixedFunctionCacheSizesGLES
{
    int programs = 0;
    int vertexShaders = 0;
    int fragmentShaders = 0;
};
FixedFunctionCacheSizesGLES GetFixedFunctionCacheSizesGLES();
