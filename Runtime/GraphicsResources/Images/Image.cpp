/*
 * Implements pixel views and the images that own their pixels. An ImageReference only points at
 * rows held elsewhere, while an Image allocates a zeroed block and frees it again. Null data marks
 * an image without pixels, and the drawing methods then do nothing. Otherwise they describe the
 * pixels in a temporary ImageBuffer and leave the work to the blitter functions.
 */
#include "Runtime/GraphicsResources/Images/Image.h"

#include "Runtime/GraphicsResources/Images/Internal/ImageBlitter.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// There is no label of the images' own in the label table; they count as texture memory.
constexpr MemLabelIdentifier kImageDataLabel = kMemTexture;
constexpr int kImageAlignment = 16;
// Counted in m_AllocatedSize but belonging to no row: rows of 16 bytes and a height of 4 give a
// block of 80 bytes.
constexpr size_t kImageSpareBytes = 16;

// Decides whether a geometry may have a data pointer at all; views and owned images both go
// through it.
bool CanHoldPixels(int32_t width, int32_t height, int32_t format)
{
    return width >= 1 && height >= 1 && IsBlittableTextureFormat(format);
}

// rowBytes of a packed image; false when a row does not fit the record's 32 bits.
bool PackedRowBytes(int32_t width, int32_t format, int32_t& rowBytes)
{
    // Computed in 64 bits so that a very wide image is refused instead of wrapping.
    const int64_t bytes = TextureFormatRowBytes(width, format);
    if (bytes < 0 || bytes > INT32_MAX)
        return false;
    rowBytes = int32_t(bytes);
    return true;
}

// The block of an image of that geometry (zeroed), or null.
uint8_t* AllocateImageBlock(int32_t rowBytes, int32_t height, size_t& size)
{
    size = size_t(rowBytes) * size_t(height) + kImageSpareBytes;
    void* block = MallocWithLabel(size, kImageAlignment, kImageDataLabel, kAllocateOptionNone, __FILE__, __LINE__);
    if (!block)
    {
        size = 0;
        return nullptr;
    }
    std::memset(block, 0, size);
    return static_cast<uint8_t*>(block);
}

// A measure for comparing two geometries in ReformatImage, not the size that is allocated.
int64_t Requirement(int32_t rowBytes, int32_t height, int32_t format)
{
    return int64_t(rowBytes) * height + TextureFormatBytesPerPixel(format);
}
} // namespace

// Takes no ownership of data. The geometry is stored even when it cannot hold pixels, and only the
// pointer becomes null.
void ImageReference::Init(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_Data = CanHoldPixels(width, height, format) ? static_cast<uint8_t*>(data) : nullptr;
}

// Returns a view into the same pixels with the same row stride, so it lasts no longer than they
// do. A clip without overlap has null data.
ImageReference ImageReference::ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    ImageReference clipped;
    clipped.m_Format = m_Format;
    if (!m_Data)
        return clipped;
    // A negative x moves to 0 without shortening the width: x = -2 and width 5 give columns 0 to
    // 4. At the other edge the width is cut, so x = 8 and width 5 in a 10-pixel row leave 2.
    const int32_t left = x < 0 ? 0 : std::min(x, m_Width);
    const int32_t top = y < 0 ? 0 : std::min(y, m_Height);
    // Added in 64 bits, because left + width may pass the 32-bit range.
    const int64_t right = std::min<int64_t>(int64_t(left) + width, m_Width);
    const int64_t bottom = std::min<int64_t>(int64_t(top) + height, m_Height);
    clipped.m_Width = int32_t(std::max<int64_t>(right - left, 0));
    clipped.m_Height = int32_t(std::max<int64_t>(bottom - top, 0));
    clipped.m_RowBytes = m_RowBytes;
    if (CanHoldPixels(clipped.m_Width, clipped.m_Height, m_Format))
        clipped.m_Data =
            m_Data + ptrdiff_t(left) * TextureFormatBytesPerPixel(m_Format) + ptrdiff_t(top) * m_RowBytes;
    return clipped;
}

// Covers the whole of both images, whatever their sizes, with mode handed to the blitter. It can
// be const because only the pixels change, not the view.
void ImageReference::BlitImage(const ImageReference& source, int mode) const
{
    if (!m_Data || !source.m_Data)
        return;
    ImageBuffer destination;
    destination.InitFromReference(*this);
    ImageBuffer from;
    from.InitFromReference(source);
    BlitImageBuffer(destination, from, mode);
}

void ImageReference::BlitImageAt(int32_t x, int32_t y, const ImageReference& source) const
{
    if (!m_Data || !source.m_Data)
        return;
    // the overlap of (0, 0, width, height) and (x, y, source width, source height)
    const int64_t left = std::max<int64_t>(0, x);
    const int64_t top = std::max<int64_t>(0, y);
    const int64_t right = std::min<int64_t>(m_Width, int64_t(x) + source.m_Width);
    const int64_t bottom = std::min<int64_t>(m_Height, int64_t(y) + source.m_Height);
    if (right <= left || bottom <= top)
        return;
    ImageBuffer destination;
    destination.InitFromReference(*this);
    ImageBuffer from;
    from.InitFromReference(source);
    // Both buffers get the same size, so this copy never scales.
    destination.width = from.width = uint32_t(right - left);
    destination.height = from.height = uint32_t(bottom - top);
    destination.data += ptrdiff_t(left) * destination.description.BytesPerPixel() + ptrdiff_t(top) * m_RowBytes;
    from.data += ptrdiff_t(left - x) * from.description.BytesPerPixel() + ptrdiff_t(top - y) * source.m_RowBytes;
    BlitImageBuffer(destination, from, kImageBlitCopy);
}

void ImageReference::FlipImageY() const
{
    if (!m_Data)
        return;
    ImageBuffer buffer;
    buffer.InitFromReference(*this);
    FlipImageRows(buffer);
}

void ImageReference::ClearImage(const uint8_t color[4], int flags) const
{
    if (!m_Data)
        return;
    ImageBuffer buffer;
    buffer.InitFromReference(*this);
    // Packs the RGBA bytes as ARGB, alpha on top: {1, 2, 3, 4} becomes 0x04010203.
    const uint32_t word = uint32_t(color[3]) << 24 | uint32_t(color[0]) << 16 | uint32_t(color[1]) << 8 | color[2];
    ClearImageBuffer(buffer, word, flags);
}

// Keeps the requested geometry even when no block can be had, so callers must check IsValid before
// using the pixels.
Image::Image(int32_t width, int32_t height, int32_t format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    if (!PackedRowBytes(width, format, m_RowBytes))
        m_RowBytes = 0;
    else if (CanHoldPixels(width, height, format))
        m_Data = AllocateImageBlock(m_RowBytes, height, m_AllocatedSize);
}

Image::~Image()
{
    Release();
}

// The base copy duplicates the pointer, so other has to give it up, or both destructors would free
// the same block.
Image::Image(Image&& other) noexcept : ImageReference(other), m_AllocatedSize(other.m_AllocatedSize)
{
    other.m_Data = nullptr;
    other.m_AllocatedSize = 0;
    other.m_Width = other.m_Height = other.m_RowBytes = other.m_Format = 0;
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other)
    {
        // Must come before the base assignment, which overwrites the only pointer to the old
        // block.
        Release();
        ImageReference::operator=(other);
        m_AllocatedSize = other.m_AllocatedSize;
        other.m_Data = nullptr;
        other.m_AllocatedSize = 0;
        other.m_Width = other.m_Height = other.m_RowBytes = other.m_Format = 0;
    }
    return *this;
}

// Frees the block under the label it was allocated with and leaves the geometry members alone;
// callers set those themselves.
void Image::Release()
{
    if (m_Data)
        FreeWithLabel(m_Data, kImageDataLabel);
    m_Data = nullptr;
    m_AllocatedSize = 0;
}

void Image::ReformatImage(int32_t width, int32_t height, int32_t format, bool exactSize)
{
    // Taken before the members change, as it describes the present geometry. It does not look at
    // m_AllocatedSize, so an image that shrank in place and then grows gets a new block even if
    // the old one had room.
    const int64_t oldRequirement = Requirement(m_RowBytes, m_Height, m_Format);
    int32_t rowBytes = 0;
    const bool fits = PackedRowBytes(width, format, rowBytes);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = fits ? rowBytes : 0;
    const int64_t newRequirement = Requirement(m_RowBytes, height, format);
    // a block is only kept for a geometry that may hold pixels at all
    const bool usable = fits && CanHoldPixels(width, height, format);
    // With exactSize any change of need replaces the block, otherwise only a larger one does.
    const bool replace = !usable || !m_Data || (exactSize ? newRequirement != oldRequirement
                                                          : newRequirement > oldRequirement);
    // A kept block is not cleared: the old bytes stay and are now read in the new geometry,
    // whereas a new block starts zeroed.
    if (!replace)
        return;
    Release();
    if (usable)
        m_Data = AllocateImageBlock(m_RowBytes, height, m_AllocatedSize);
}

// Takes over size and format of source, so the blit neither scales nor converts. If the allocation
// fails, the blit finds null data and the image is left without pixels.
void Image::CopyImage(const ImageReference& source, bool exactSize)
{
    if (&source == this)
        return;
    ReformatImage(source.GetWidth(), source.GetHeight(), source.GetFormat(), exactSize);
    BlitImage(source, kImageBlitCopy);
}

void Image::ResampleFrom(const ImageReference& source, int32_t width, int32_t height, int32_t format, int mode)
{
    int32_t rowBytes = 0;
    const bool fits = PackedRowBytes(width, format, rowBytes);
    uint8_t* block = nullptr;
    size_t size = 0;
    if (fits && CanHoldPixels(width, height, format))
    {
        block = AllocateImageBlock(rowBytes, height, size);
        // keep what we have rather than lose it to a failed allocation
        if (!block)
            return;
        const ImageReference target(width, height, rowBytes, format, block);
        // Runs while the old block still exists, because Resample passes this image as its own
        // source.
        target.BlitImage(source, mode);
    }
    // Reached with a filled new block, or with none when the geometry cannot hold pixels; in that
    // case the image ends up empty.
    Release();
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = fits ? rowBytes : 0;
    m_Data = block;
    m_AllocatedSize = size;
}

void Image::Resample(int32_t width, int32_t height, int32_t format, int mode)
{
    // With size and format unchanged nothing is done, whatever the mode.
    if (width != m_Width || height != m_Height || format != m_Format)
        ResampleFrom(*this, width, height, format, mode);
}
