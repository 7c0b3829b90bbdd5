#pragma once
// The internal calls of OrvexEngine.Texture2D over its pixels and the built-in textures:
// get_whiteTexture, GetPixelBilinear and INTERNAL_CALL_ReadPixels, with the engine-wide switch
// that refuses screen reads after a downloaded texture failed its security-policy check.

// Adds the three calls to the internal-call table.
void RegisterTexturePixelInternalCalls();

// True at start; the web-request calls clear it for a texture whose download failed the policy.
bool ScreenReadingAllowed();
void SetScreenReadingAllowed(bool allowed);
