#pragma once
// PNG encoding and decoding of CPU images (through libpng) and the all-or-nothing file write. Our
// rows run bottom to top as the device reads them back; PNG's run top to bottom, so a saved
// capture is upright. The image records themselves live in the image layer.

#include "Runtime/GraphicsResources/Images/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Encodes an RGB24 or RGBA32 image as PNG (8 bits per channel) into out. False on an empty or
// unsupported image or an encoder failure (out is then empty).
bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<uint8_t>& out);
// Writes bytes to path through a temporary file in the same folder that is then renamed over the
// path, so a failed write never leaves part of a file under that name. False on any failure.
bool WriteBytesToFileAtomically(const std::string& path, const uint8_t* data, size_t size);
// ConvertImageToPNGBuffer, then WriteBytesToFileAtomically.
bool SaveImageToPNGFile(const ImageReference& image, const std::string& path);
// Decodes a PNG of 8-bit channels into an RGBA32 image (grey, palette and RGB expanded). False,
// and out empty, on anything it cannot read.
bool DecodePNGToImage(const uint8_t* data, size_t size, Image& out);
