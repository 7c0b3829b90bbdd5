#pragma once
// Reads a written PNG back with libpng's own simplified reader, independent of the engine's
// decoder: RGBA32 with the bottom row first, as captures are held.

#include "Runtime/GraphicsResources/Images/Image.h"

#include <cstddef>
#include <cstdint>

bool ReadPNGBytesForTest(const uint8_t* data, size_t size, Image& out);
