/*
 * Holds the steps that image encoding and decoding share: growing the byte array an encoder writes
 * to, and choosing the pixels a decoder fills. The PNG decoder calls PrepareTextureForDecodedImage
 * once it knows the size, then writes its rows through the returned image. On success a
 * compressing decode hands the temporary on to its own caller, and FreeDecodedImageTemporary ends
 * that buffer's life.
 */
#include "Runtime/GraphicsResources/ImageFiles.h"

#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

bool AppendBytes(dynamic_array<uint8_t>& out, const void* data, size_t size)
{
    // Leaves before the memcpy, so an empty append may come with a null pointer.
    if (size == 0)
        return true;
    constexpr size_t kLimit = dynamic_array<uint8_t>::kCapacityMask;
    const size_t old = out.size();
    // Compared by subtraction, because old + size could wrap around for a huge size.
    if (size > kLimit - old)
        return false;
    const size_t needed = old + size;
    if (needed > out.capacity())
    {
        // With a capacity of 4096 and 4100 bytes needed, 6144 are reserved, so many small appends
        // cause few reallocations.
        const size_t grown = std::min(kLimit, out.capacity() + out.capacity() / 2);
        if (!out.reserve(std::max(needed, grown)))
            return false;
    }
    out.resize_uninitialized(needed);
    std::memcpy(out.data() + old, data, size);
    return true;
}

bool WriteImageAsPNGFile(const ImageReference& image, const std::string& path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!EncodeImageToPNG(image, bytes))
        return false;
    return WriteBytesToFileAtomically(path, bytes.data(), bytes.size());
}

bool PrepareTextureForDecodedImage(Texture2D& texture, int format, int width, int height, bool compress,
                                   ImageReference& image, uint8_t*& temporary)
{
    temporary = nullptr;
    const bool mipMaps = texture.HasMipMap();
    // Only a buffer that exists can be reused: an uploaded texture that is not readable has
    // dropped its CPU data but kept its sizes.
    const SharedTextureData* data = texture.GetTextureData();
    const bool reuse =
        data != nullptr && data->GetWidth() == width && data->GetHeight() == height && data->GetFormat() == format;
    if (!reuse && !texture.InitTexture(width, height, format,
                                       (mipMaps ? kTextureCreateMipMaps : 0) | kTextureCreateNoFill, 1, 0))
        return false;
    if (!compress)
        return texture.GetWritableImageReference(&image, 0, 0) && image.IsValid();
    int32_t size = 0;
    const bool fits = mipMaps ? ComputeTextureImageSizeWithMipsChecked(width, height, kTexFormatRGBA32, size)
                              : ComputeTextureImageSizeChecked(width, height, kTexFormatRGBA32, size);
    if (!fits || size <= 0)
        return false;
    // The size may count every mip level, while image below spans only level 0 at the start of the
    // buffer.
    temporary = new (std::nothrow) uint8_t[size_t(size)];
    if (temporary == nullptr)
        return false;
    image = ImageReference(width, height, width * 4, kTexFormatRGBA32, temporary);
    return true;
}

void FreeDecodedImageTemporary(uint8_t* temporary)
{
    // Must stay delete[] to match the new[] above; null is accepted, as after a decode that failed
    // early.
    delete[] temporary;
}
