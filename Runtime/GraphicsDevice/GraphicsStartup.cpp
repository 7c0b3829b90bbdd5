/*
 * Works out the deferred-rendering flags from capability fields the device has already filled in,
 * and gives fixed answers to two start-up questions: no reason to refuse the GPU, and no fatal
 * errors.
 */
#include "Runtime/GraphicsDevice/GraphicsStartup.h"

#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

void DeriveGraphicsCapsFlag(GraphicsCaps& caps)
{
    const int memoryMB = ShellGetPhysicalMemoryMB();
    // 449 MB fails and 450 MB passes.
    const bool enoughMemory = memoryMB >= 450 || memoryMB == 0; // 0 = unknown
    caps.hasDeferredLighting = caps.shaderLevel >= 30 && caps.hasRenderToTexture && caps.hasNativeDepthTexture &&
                               caps.hasStencilInDepthTexture && caps.hasRenderTargetStencil && enoughMemory;
    caps.hasDeferredShading = false;
}

void FinishGraphicsCaps() { DeriveGraphicsCapsFlag(gGraphicsCaps); }

void GetGpuUnsupportedReason(std::string& outReason) { outReason.clear(); }

int FatalErrorsEnabled() { return 0; }
