/*
 * Builds the decode vector by usage mode; the intensity is converted to linear only in modes 0, 2
 * and 5, and only with srgb set.
 */
#include "Runtime/GraphicsResources/TextureDecodeValues.h"

#include <cmath>

namespace
{
// Below 1 this is the sRGB curve, so 0.5 gives about 0.214; from 1 upwards a plain 2.2 power takes
// over, so 2 gives about 4.59. Both pieces give 1 at 1.
float GammaToLinearForDecode(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    return std::pow(x, 2.2f);
}
} // namespace

void GetTextureHDRDecodeValues(Vector4f& out, int usageMode, int srgb, float intensity)
{
    switch (usageMode)
    {
    case 0:
        out = Vector4f(srgb ? GammaToLinearForDecode(intensity) : intensity, 0.01f, 0.0f, 0.0f);
        break;
    case 1:
    case 7:
        out = Vector4f(2.0f * intensity, 0.01f, 0.0f, 0.0f);
        break;
    case 2:
    case 5:
        out = srgb ? Vector4f(GammaToLinearForDecode(intensity) * 34.493244f, 2.2f, 0.0f, 0.0f)
                   : Vector4f(5.0f * intensity, 1.0f, 0.0f, 0.0f);
        break;
    case 4:
        out = Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        break;
    default:
        out = Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
        break;
    }
}
