#include "Runtime/GraphicsResources/Image.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

int GetImageBytesPerPixel(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    default:
        return 0;
    }
}

namespace
{
uint8_t* AllocatePixels(int32_t width, int32_t height, int32_t format)
{
    const int bpp = GetImageBytesPerPixel(format);
    if (bpp == 0 || width < 0 || height < 0)
        return nullptr;
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bpp);
    // an empty image still owns a block, so IsValid tells "made" from "failed"
    if (size == 0)
        size = 1;
    void* block = MallocWithLabel(size, kDefaultMemoryAlignment, kMemTexture,
                                  kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block)
        std::memset(block, 0, size);
    return static_cast<uint8_t*>(block);
}

// One pixel as RGBA, whatever its format.
void ReadRGBA(const uint8_t* p, int32_t format, uint8_t out[4])
{
    switch (format)
    {
    case kTexFormatAlpha8:
        out[0] = out[1] = out[2] = out[3] = p[0];
        break;
    case kTexFormatRGB24:
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
        break;
    case kTexFormatRGBA32:
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
        break;
    case kTexFormatARGB32:
        out[0] = p[1], out[1] = p[2], out[2] = p[3], out[3] = p[0];
        break;
    case kTexFormatBGRA32:
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
        break;
    default:
        out[0] = out[1] = out[2] = out[3] = 0;
        break;
    }
}

void WriteRGBA(uint8_t* p, int32_t format, const uint8_t in[4])
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = in[3];
        break;
    case kTexFormatRGB24:
        p[0] = in[0], p[1] = in[1], p[2] = in[2];
        break;
    case kTexFormatRGBA32:
        p[0] = in[0], p[1] = in[1], p[2] = in[2], p[3] = in[3];
        break;
    case kTexFormatARGB32:
        p[0] = in[3], p[1] = in[0], p[2] = in[1], p[3] = in[2];
        break;
    case kTexFormatBGRA32:
        p[0] = in[2], p[1] = in[1], p[2] = in[0], p[3] = in[3];
        break;
    default:
        break;
    }
}
} // namespace

Image::Image(int32_t width, int32_t height, int32_t format)
{
    m_Data = AllocatePixels(width, height, format);
    if (m_Data)
    {
        m_Width = width;
        m_Height = height;
        m_Format = format;
    }
}

Image::~Image()
{
    Release();
}

Image::Image(Image&& other) noexcept
    : m_Data(other.m_Data), m_Width(other.m_Width), m_Height(other.m_Height), m_Format(other.m_Format)
{
    other.m_Data = nullptr;
    other.m_Width = other.m_Height = other.m_Format = 0;
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_Data = other.m_Data;
        m_Width = other.m_Width;
        m_Height = other.m_Height;
        m_Format = other.m_Format;
        other.m_Data = nullptr;
        other.m_Width = other.m_Height = other.m_Format = 0;
    }
    return *this;
}

void Image::Release()
{
    if (m_Data)
        FreeWithLabel(m_Data, kMemTexture);
    m_Data = nullptr;
    m_Width = m_Height = m_Format = 0;
}

size_t Image::GetImageDataSize() const
{
    return static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) *
           static_cast<size_t>(GetImageBytesPerPixel(m_Format));
}

bool Image::ReformatImage(int32_t width, int32_t height, int32_t format, int32_t /*flags*/)
{
    if (!m_Data)
        return false;
    if (width == m_Width && height == m_Height && format == m_Format)
        return true;
    uint8_t* pixels = AllocatePixels(width, height, format);
    if (!pixels)
        return false;
    const int srcBpp = GetImageBytesPerPixel(m_Format);
    const int dstBpp = GetImageBytesPerPixel(format);
    for (int32_t y = 0; y < height; ++y)
    {
        const int32_t sy =
            m_Height > 0 ? static_cast<int32_t>(static_cast<int64_t>(y) * m_Height / height) : 0;
        uint8_t* dst = pixels + static_cast<size_t>(y) * width * dstBpp;
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t rgba[4] = {0, 0, 0, 255};
            if (m_Width > 0 && m_Height > 0)
            {
                const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * m_Width / width);
                ReadRGBA(m_Data + (static_cast<size_t>(sy) * m_Width + sx) * srcBpp, m_Format, rgba);
            }
            WriteRGBA(dst + static_cast<size_t>(x) * dstBpp, format, rgba);
        }
    }
    FreeWithLabel(m_Data, kMemTexture);
    m_Data = pixels;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    return true;
}

// ---- PNG ----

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
    if (length > reader->size - reader->offset)
        png_error(png, "read past the end");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// Runs the libpng calls that may long-jump, with nothing on the stack that needs a destructor.
bool EncodeRows(png_structp png, png_infop info, const Image& image, int colorType, std::vector<uint8_t>* out)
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
        png_write_row(png, const_cast<png_bytep>(image.GetRowPtr(y)));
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
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        return false;
    *out = Image(static_cast<int32_t>(width), static_cast<int32_t>(height), kTexFormatRGBA32);
    if (!out->IsValid())
        return false;
    // whole-image reading handles interlaced files too
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows)
        return false;
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = out->GetRowPtr(static_cast<int32_t>(height - 1 - y));
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}
} // namespace

bool ConvertImageToPNGBuffer(const Image& image, std::vector<uint8_t>& out)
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
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; a screenshot is an ordinary document
    bool ok = ::fchmod(fd, 0644) == 0;
    size_t written = 0;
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
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool SaveImageToPNGFile(const Image& image, const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ConvertImageToPNGBuffer(image, bytes))
        return false;
    return WriteBytesToFileAtomically(path, bytes.data(), bytes.size());
}
