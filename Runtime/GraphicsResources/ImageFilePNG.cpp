// PNG through libpng. Every function that calls into libpng after setjmp keeps nothing on its
// stack that needs a destructor, so a long jump back from a library error skips no clean-up.

#include "Runtime/GraphicsResources/ImageFiles.h"

#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/Log.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void AppendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    if (!AppendBytes(*static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png)), data, length))
        png_error(png, "out of memory for the encoded image");
}

void FlushNothing(png_structp) {}

struct PNGMemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t offset;
};

// Copies what was asked for, or what is left; libpng reports the short read as a broken file.
void ReadFromPNGMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<PNGMemoryReader*>(png_get_io_ptr(png));
    const size_t count = std::min<size_t>(length, reader->size - reader->offset);
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
    if (count < length)
        png_error(png, "Read Error: the data ends inside the image");
}

bool WritePNGRows(png_structp png, png_infop info, const ImageReference* image, int colorType,
                  dynamic_array<uint8_t>* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, AppendToBytes, FlushNothing);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(image->GetWidth()), png_uint_32(image->GetHeight()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = image->GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image->GetRowPtr(y));
    png_write_end(png, info);
    return true;
}

struct PNGDecodeState
{
    Texture2D* texture;
    bool compress;
    PNGMemoryReader reader;
    uint8_t** temporary;
    png_bytep* rows; // the caller frees it, so a long jump cannot leak it
};

bool ReadPNGRows(png_structp png, png_infop info, PNGDecodeState* state)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &state->reader, ReadFromPNGMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // Deflate gives at most 1032 bytes for each byte it reads, and the stored rows hold at least
    // width x height x bits per pixel: a header that asks for more than the file can inflate to is
    // refused before the rows are allocated.
    const uint64_t storedBits = uint64_t(width) * uint64_t(height) * uint64_t(png_get_channels(png, info)) *
                                uint64_t(std::max(bitDepth, 1));
    if (storedBits / 8 > uint64_t(state->reader.size) * 1032)
    {
        // The texture would refuse these sizes too: say so as it would.
        if (width > png_uint_32(kMaxTextureEdge) || height > png_uint_32(kMaxTextureEdge))
            ErrorStringObject("Texture has out of range width / height", state->texture->GetInstanceID());
        png_error(png, "the image is larger than its data can hold");
    }
    const bool compress = state->compress;

    png_set_strip_16(png);
    png_set_packing(png);
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!compress)
        png_set_swap_alpha(png);
    // ARGB32 takes the filler in front; the RGBA32 temporary of a compressing decode behind.
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
        png_set_filler(png, 0xFF, compress ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (height >= (png_uint_32(1) << 30) || width == 0 || height == 0)
        return false;
    // Every transformation above ends in four bytes a pixel; anything else would overrun the rows.
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
        return false;
    ImageReference image;
    if (!PrepareTextureForDecodedImage(*state->texture, compress ? kTexFormatDXT5 : kTexFormatARGB32, int(width),
                                       int(height), compress, image, *state->temporary))
        return false;
    if (image.GetWidth() != int32_t(width) || image.GetHeight() != int32_t(height) ||
        image.GetRowBytes() < int32_t(width) * 4)
        return false;
    state->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (state->rows == nullptr)
        return false;
    for (png_uint_32 y = 0; y < height; ++y)
        state->rows[y] = image.GetRowPtr(int32_t(height - 1 - y));
    // the whole image at once: every interlace pass
    png_read_image(png, state->rows);
    png_read_end(png, nullptr);
    return true;
}
} // namespace

bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& out)
{
    out.resize_uninitialized(0);
    if (!image.IsValid() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    const bool alpha = TextureFormatHasAlpha(image.GetFormat());
    const int32_t fileFormat = alpha ? kTexFormatRGBA32 : kTexFormatRGB24;
    Image converted;
    const ImageReference* rows = &image;
    if (image.GetFormat() != fileFormat)
    {
        converted = Image(image.GetWidth(), image.GetHeight(), fileFormat);
        if (!converted.IsValid())
            return false;
        converted.BlitImage(image, kImageBlitCopy);
        rows = &converted;
    }
    if (!out.reserve(4096))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    const bool written =
        info != nullptr &&
        WritePNGRows(png, info, rows, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, &out);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (!written)
        out.resize_uninitialized(0);
    return written && !out.empty();
}

bool DecodePNGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& temporary)
{
    temporary = nullptr;
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    PNGDecodeState state{&texture, compress, PNGMemoryReader{data, size, 0}, &temporary, nullptr};
    const bool decoded = info != nullptr && ReadPNGRows(png, info, &state);
    std::free(state.rows);
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (!decoded)
    {
        FreeDecodedImageTemporary(temporary);
        temporary = nullptr;
    }
    return decoded;
}
