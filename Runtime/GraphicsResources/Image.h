#pragma once
// Image: an owning block of pixels of one uncompressed texture format, rows bottom to top as the
// device reads them back. The pixels live on the texture label; the destructor frees them. The PNG
// encoder writes rows top to bottom, so a saved capture is upright.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bytes per pixel of the formats an Image holds (Alpha8 1, RGB24 3, RGBA32 / ARGB32 / BGRA32 4);
// 0 for any other format.
int GetImageBytesPerPixel(int32_t format);

class Image
{
public:
    Image() = default;
    // Allocates width x bytes-per-pixel x height bytes (zeroed). An unsupported format, a negative
    // size or a failed allocation leave the image empty (IsValid() false).
    Image(int32_t width, int32_t height, int32_t format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    bool IsValid() const { return m_Data != nullptr; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetRowBytes() const { return m_Width * GetImageBytesPerPixel(m_Format); }
    size_t GetImageDataSize() const;
    uint8_t* GetImageData() { return m_Data; }
    const uint8_t* GetImageData() const { return m_Data; }
    // Row y (0 = bottom row).
    uint8_t* GetRowPtr(int32_t y) { return m_Data + static_cast<size_t>(y) * GetRowBytes(); }
    const uint8_t* GetRowPtr(int32_t y) const { return m_Data + static_cast<size_t>(y) * GetRowBytes(); }

    // Converts in place to the given size and format when either differs (size by nearest pixel,
    // channels by name: a missing alpha becomes 255, a missing colour copies alpha). False, and
    // the image unchanged, for an unsupported format or a failed allocation. flags: reserved, 0.
    bool ReformatImage(int32_t width, int32_t height, int32_t format, int32_t flags = 0);

private:
    void Release();

    uint8_t* m_Data = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 0;
};

// Encodes an RGB24 or RGBA32 image as PNG (8 bits per channel) into out. False on an empty or
// unsupported image or an encoder failure (out is then empty).
bool ConvertImageToPNGBuffer(const Image& image, std::vector<uint8_t>& out);
// Writes bytes to path through a temporary file in the same folder that is then renamed over the
// path, so a failed write never leaves part of a file under that name. False on any failure.
bool WriteBytesToFileAtomically(const std::string& path, const uint8_t* data, size_t size);
// ConvertImageToPNGBuffer, then WriteBytesToFileAtomically.
bool SaveImageToPNGFile(const Image& image, const std::string& path);
// Decodes a PNG of 8-bit channels into an RGBA32 image (grey, palette and RGB expanded). False,
// and out empty, on anything it cannot read.
bool DecodePNGToImage(const uint8_t* data, size_t size, Image& out);
