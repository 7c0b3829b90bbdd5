#pragma once
// Binding a render texture to a property of the global sheet (what camera passes and scripts use
// to hand their targets to every shader).

#include "Runtime/GraphicsDevice/FastPropertyName.h"

class RenderTexture;

namespace ShaderLab
{
// The global sheet's environment for the name shows the texture, with tiling (1, 1), offset (0, 0).
void SetGlobalTexture(RenderTexture* texture, FastPropertyName name);
} // namespace ShaderLab
