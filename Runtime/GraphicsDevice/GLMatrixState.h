#pragma once
// The matrices saved by the scripting API's GL.PushMatrix and restored by GL.PopMatrix: one stack
// each for the world, view and projection matrices, reset before program entry.

#include "Runtime/PlatformServices/MatrixStack.h"

class GfxDevice;

struct GLMatrixState
{
    MatrixStack world;
    MatrixStack view;
    MatrixStack projection;

    void Reset();
};

// The process-wide record (main thread only).
GLMatrixState& GetGLMatrixState();

// Saves the device's view, world and projection matrices on their stacks.
void GLPushMatrix(GfxDevice& device);
// Pops the three stacks and sets the tops on the device: view first (setting the view resets the
// device's world matrix), then world, then projection. Each stack logs its own underflow.
void GLPopMatrix(GfxDevice& device);
