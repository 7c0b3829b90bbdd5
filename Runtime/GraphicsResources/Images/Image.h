#pragma once
// The CPU image records: ImageReference views pixels it does not own, Image owns them. Texture
// uploads and read-backs, GetPixels, screenshots and procedural textures describe their pixels this
// way and convert, scale, flip or clear them through these operations. Nothing here assumes which
// row is the top of a picture; a record with null data is "no image", and every operation on it
// does nothing.

#include <cstddef>
#include <cstdint>

// Blit modes: no scaling (the overlapping area), nearest-neighbour scaling, bilinear scaling. The
// scaling modes scale only when the sizes differ.
enum BlitMode : int
{
    kImageBlitCopy = 0,
    kImageBlitNearest = 1,
    kImageBlitBilinear = 2,
};

// ClearImage flags.
enum ClearImageFlags : int
{
    kClearImageColor = 1,
    kClearImageAlpha = 2,
    kClearImageAll = 3,
};

class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data)
    {
        Init(width, height, rowBytes, format, data);
    }

    // Keeps data only for a positive size and a format the layer can address (1-8, 13-21).
    void Init(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data);

    bool IsValid() const { return m_Data != nullptr; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int32_t y) const { return m_Data + ptrdiff_t(y) * m_RowBytes; }

    // The part of this image inside (x, y, width, height). A negative x or y moves the origin to 0
    // without shortening the size; an empty result has null data.
    ImageReference ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // Copies source into this image, converting the format and, per mode, scaling.
    void BlitImage(const ImageReference& source, int mode) const;
    // Copies source unscaled with its first pixel at (x, y) of this image.
    void BlitImageAt(int32_t x, int32_t y, const ImageReference& source) const;
    // Reverses the order of the rows.
    void FlipImageY() const;
    // Sets colour channels (flags bit 0), alpha (bit 1) or both of every pixel; colour is r, g, b, a.
    // Float and half images are refused with an error.
    void ClearImage(const uint8_t color[4], int flags) const;

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

// An image that owns its rows: one block of rowBytes x height + 16 bytes (16-byte aligned, zeroed
// when allocated), rows packed. Blocks come from the image-data label and go back to it.
class Image : public ImageReference
{
public:
    Image() = default;
    // Allocates when width and height are at least 1 and the format is addressable; otherwise (or
    // when a row would not fit in 32 bits, or the allocation fails) the image has null data.
    Image(int32_t width, int32_t height, int32_t format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // Bytes of the rows (rowBytes x height).
    size_t GetImageDataSize() const { return m_Data ? size_t(m_RowBytes) * size_t(m_Height) : 0; }
    // Bytes of the owned block; 0 without one.
    size_t GetAllocatedSize() const { return m_AllocatedSize; }

    // Changes size and format; pixels are never converted. The block stays unless it is too small
    // (or, with exactSize, of another requirement); a new block's contents are zero.
    void ReformatImage(int32_t width, int32_t height, int32_t format, bool exactSize = false);
    // Reformats to the source's size and format, then copies it.
    void CopyImage(const ImageReference& source, bool exactSize = false);
    // Replaces this image by source blitted (with mode) into a new block of the given size and
    // format. The source may be this image. When the allocation fails the image stays as it was.
    void ResampleFrom(const ImageReference& source, int32_t width, int32_t height, int32_t format, int mode);
    // ResampleFrom(*this, ...) when size or format differ.
    void Resample(int32_t width, int32_t height, int32_t format, int mode);

private:
    void Release();

    size_t m_AllocatedSize = 0;
};
