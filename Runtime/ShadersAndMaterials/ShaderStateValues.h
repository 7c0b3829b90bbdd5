#pragma once
// Render-state values as shaders write them (a literal or a material property reference). The
// records sit with the device, whose fixed-function stages and recording operations take them.

#include "Runtime/GraphicsDevice/GfxStateValues.h"
