#pragma once
// The internal calls of OrvexEngine.Texture2D over its pixels and the built-in textures:
// get_whiteTexture, GetPixelBilinear and INTERNAL_CALL_ReadPixels (which honours the engine-wide
// screen-reading switch of ScreenReadingAllowed.h).

// Adds the three calls to the internal-call table.
void RegisterTexturePixelInternalCalls();
