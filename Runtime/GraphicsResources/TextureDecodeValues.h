#pragma once
// The decode vector shaders receive beside a texture ("<property>_HDR"): how to read the encoding
// its usage mode names.

#include "Runtime/PlatformServices/Math/Vector4.h"

// srgb: the texture's stored colour space in linear rendering, else 0; callers pass intensity 1.
void GetTextureHDRDecodeValues(Vector4f& out, int usageMode, int srgb, float intensity);
