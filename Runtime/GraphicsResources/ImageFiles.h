#pragma once
// Image files: PNG (libpng) and JPEG (libjpeg) bytes decoded into textures and CPU images encoded
// back to bytes, and the all-or-nothing file write. Textures store their bottom row first, the
// files their top row first: every decode and every encode turns the rows over. The libraries
// print their own error texts; their errors long-jump back into these functions, which clean up
// and answer false.

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Files/AtomicFileWrite.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Texture2D;

// Appends size bytes, growing the capacity to at least 1.5 times when it must grow. False (out
// unchanged) when the memory manager had no block or the array would pass its 2 GiB limit.
bool AppendBytes(dynamic_array<uint8_t>& out, const void* data, size_t size);

// Encodes image as an 8-bit PNG into out (emptied first): RGBA32 with alpha and RGB24 as they are,
// any other format converted first, to RGBA32 (colour type 6) when it has alpha, else to RGB24
// (type 2). False on an empty image or an encoder failure (out is then empty).
bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& out);
// Encodes image as a JPEG of the given quality (the caller clamps it to 0-100; baseline tables are
// not forced) into out (emptied first), converting to RGB24 first. False as for PNG.
bool EncodeImageToJPEG(const ImageReference& image, dynamic_array<uint8_t>& out, int quality);
// EncodeImageToPNG, then WriteBytesToFileAtomically (the screenshot writer's file).
bool WriteImageAsPNGFile(const ImageReference& image, const std::string& path);

// Makes texture ready for a decoded image of width x height in format: the current buffer is kept
// when it has exactly that size and format, else the texture is re-made (keeping its mip flag,
// contents unfilled). Without compress, image is the texture's own level 0; with compress, it is
// an RGBA32 image over a new temporary buffer (all mip levels' room when the texture has mips),
// which the caller frees with FreeDecodedImageTemporary. False when the texture refuses the size
// or the buffer cannot be had.
bool PrepareTextureForDecodedImage(Texture2D& texture, int format, int width, int height, bool compress,
                                   ImageReference& image, uint8_t*& temporary);
void FreeDecodedImageTemporary(uint8_t* temporary);

// Decode PNG (ARGB32, or DXT5 with an RGBA32 temporary when compressing) and JPEG (RGB24, or DXT1
// with an RGBA32 temporary) bytes into texture, file row i into texture row height - 1 - i. On
// failure any temporary is freed (temporary is null) and the answer is false; the texture may then
// have been re-made with unwritten contents, which the caller replaces.
bool DecodePNGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& temporary);
bool DecodeJPEGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& temporary);
