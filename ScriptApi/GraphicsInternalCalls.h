#pragma once
// The internal calls of OrvexEngine.Graphics (3: the GUI texture draw, a plain blit and a blit
// through a material pass) and of OrvexEngine.GL (7: immediate-mode vertices and texture
// coordinates, begin and end, the orthographic projection and the push and pop of the device's
// world, view and projection matrices on three 16-deep stacks).

#include <cstdint>

class MatrixStack;

// Adds the Graphics and GL internal calls to the internal-call table.
void RegisterGraphicsInternalCalls();

// The GL matrix stacks, in the order world, view, projection (tests read them).
MatrixStack& GetGLMatrixStack(int32_t index);
