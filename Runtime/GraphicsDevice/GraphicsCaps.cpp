/*
 * Holds the global capability record, fills its two format support tables with start values and
 * can restore it whole.
 */
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

GraphicsCaps gGraphicsCaps;

GraphicsCaps::GraphicsCaps()
{
    for (int i = 0; i < kTexFormatCount; ++i)
        supportsTextureFormat[i] = i <= kTexFormatYUY2;
    for (int i = 0; i < kRTFormatCount; ++i)
        supportsRenderTextureFormat[i] = i == kRTFormatDefault || i == kRTFormatDefaultHDR;
}

void ResetGraphicsCaps()
{
    gGraphicsCaps = GraphicsCaps();
}
