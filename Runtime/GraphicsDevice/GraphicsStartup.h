#pragma once
// Small process-wide helpers of the graphics start-up.

#include <string>

struct GraphicsCaps;

// Sets hasDeferredLighting (shader level 30+, render-to-texture, native depth textures, packed
// depth-stencil in textures and targets, and 450 MB or unknown memory) and clears hasDeferredShading.
void DeriveGraphicsCapsFlag(GraphicsCaps& caps);
// DeriveGraphicsCapsFlag on the global record, once the device has filled it.
void FinishGraphicsCaps();
// Why graphics start-up must refuse the GPU; empty when it need not.
void GetGpuUnsupportedReason(std::string& outReason);
// Whether fatal engine errors end the program (they do not).
int FatalErrorsEnabled();
