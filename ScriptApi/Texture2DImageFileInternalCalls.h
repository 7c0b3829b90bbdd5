#pragma once
// The image-file internal calls of OrvexEngine.Texture2D: LoadImage (PNG or JPEG bytes into the
// texture), EncodeToPNG and EncodeToJPG (the texture's pixels as a new byte array, or null when
// encoding fails). Main thread. The natives are declared for the tests.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>

// Adds the three calls to the internal-call table.
void RegisterTexture2DImageFileInternalCalls();

// Compresses when the texture now holds DXT1, DXT3 or DXT5 data; no readability test.
bool Texture2D_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data);
// Both raise OrvexException for a texture that is not readable.
ScriptingArrayPtr Texture2D_EncodeToPNG(ScriptingObjectPtr self);
// The quality is clamped to 0-100.
ScriptingArrayPtr Texture2D_EncodeToJPG(ScriptingObjectPtr self, int32_t quality);
