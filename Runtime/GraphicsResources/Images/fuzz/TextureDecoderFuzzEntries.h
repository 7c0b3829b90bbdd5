#pragma once
// The software decoders' fuzz entry, shared by the libFuzzer program and by the GoogleTest that
// replays the committed corpus in the normal test build.
//
// Input: a format selector byte (PVRTC 2/4 bpp, the three ETC2 forms, ETC1 and DXT1 refused),
// a width byte, a height byte, a destination-shrink byte, then the compressed bytes. The image is
// decoded into a destination of exactly its size: no decoder may read past the bytes given or
// write past the destination.

#include <cstddef>
#include <cstdint>

int FuzzTextureDecoderOneInput(const uint8_t* data, size_t size);
