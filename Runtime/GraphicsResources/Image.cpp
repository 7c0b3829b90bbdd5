/*
 * Turns RGB24 and RGBA32 images into PNG bytes, decodes PNG bytes into RGBA32 images, and writes
 * byte buffers to disk under a temporary name. Both PNG directions have the same shape: an outer
 * function creates and destroys the libpng structures, and an inner one sets the jump target and
 * makes the calls that may fail. An error raised there goes through QuietError back to that setjmp
 * and becomes a false result. Saving encodes the whole picture in memory first, so an image that
 * cannot be encoded leaves the disk untouched.
 */
#include "Runtime/GraphicsResources/Image.h"

#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void AppendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// The caller reports failures its own way: libpng's texts stay off the console.
void IgnoreWarning(png_structp, png_const_charp) {}
// libpng needs an error handler that does not return. The 1 is what setjmp then yields, which
// tells the jump from its first, direct return of 0.
[[noreturn]] void QuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct MemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // offset never passes size, so the subtraction cannot wrap, whereas offset + length could. A
    // PNG that is cut short ends here as an error.
    if (length > reader->size - reader->offset)
        png_error(png, "read past the end");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// Runs the libpng calls that may long-jump, with nothing on the stack that needs a destructor.
bool EncodeRows(png_structp png, png_infop info, const ImageReference& image, int colorType, std::vector<uint8_t>* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, AppendToBuffer, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()),
                 static_cast<png_uint_32>(image.GetHeight()), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // our rows run bottom to top; PNG's top to bottom
    for (int32_t y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    return true;
}

// rows is the caller's, so a long jump out of the reader cannot leak it.
bool DecodeRows(png_structp png, png_infop info, MemoryReader* reader, Image* out, png_bytep*& rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, reader, ReadFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    // The requests from here to the filler bring grey, palette and RGB files alike to four bytes
    // per pixel: 16-bit channels lose their low byte, a tRNS chunk becomes alpha, and 255 is added
    // where there is still no alpha. They must come before png_read_update_info, which works out
    // the new row size from them.
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // A width of 100 must give 400 bytes per row; another size would not fit the RGBA32 rows that
    // libpng is about to fill.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        return false;
    *out = Image(static_cast<int32_t>(width), static_cast<int32_t>(height), kTexFormatRGBA32);
    if (!out->IsValid())
        return false;
    // whole-image reading handles interlaced files too
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows)
        return false;
    // The first PNG row is pointed at the last image row: with a height of 4, y = 0 goes to row 3
    // and y = 3 to row 0.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = out->GetRowPtr(static_cast<int32_t>(height - 1 - y));
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file that is cut off after its pixels is refused too.
    png_read_end(png, nullptr);
    return true;
}
} // namespace

bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<uint8_t>& out)
{
    out.clear();
    int colorType = 0;
    if (image.GetFormat() == kTexFormatRGB24)
        colorType = PNG_COLOR_TYPE_RGB;
    else if (image.GetFormat() == kTexFormatRGBA32)
        colorType = PNG_COLOR_TYPE_RGBA;
    else
        return false;
    if (!image.IsValid() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    bool ok = info != nullptr && EncodeRows(png, info, image, colorType, &out);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // The encoder may already have appended the start of a file when it failed.
    if (!ok)
        out.clear();
    return ok;
}

bool DecodePNGToImage(const uint8_t* data, size_t size, Image& out)
{
    out = Image();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{data, size, 0};
    png_bytep* rows = nullptr;
    bool ok = info != nullptr && DecodeRows(png, info, &reader, &out, rows);
    // rows is still null if decoding stopped before the allocation, which free accepts.
    std::free(rows);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok)
        out = Image();
    return ok;
}

bool WriteBytesToFileAtomically(const std::string& path, const uint8_t* data, size_t size)
{
    if (path.empty())
        return false;
    // beside the target, so the rename stays inside one file system
    std::string temporary = path + ".XXXXXX";
    // Replaces the six X characters in place, so temporary then holds the real file name that the
    // rename and the unlink need.
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; a screenshot is an ordinary document
    bool ok = ::fchmod(fd, 0644) == 0;
    size_t written = 0;
    // write may take only part of the bytes: if 4096 of 10000 go out, the next round starts at
    // offset 4096 and asks for 5904. An interrupted call is repeated, while a result of 0 counts
    // as a failure because it makes no progress.
    while (ok && written < size)
    {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<size_t>(n);
    }
    // close can report a write error that write did not, so it is checked before the rename puts
    // the new file in place.
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false;
    // Removes the temporary file after a failure at any step since mkstemp; a file already at path
    // keeps its old contents.
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool SaveImageToPNGFile(const ImageReference& image, const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ConvertImageToPNGBuffer(image, bytes))
        return false;
    return WriteBytesToFileAtomically(path, bytes.data(), bytes.size());
}
