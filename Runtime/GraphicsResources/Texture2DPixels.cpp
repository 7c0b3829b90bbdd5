// Texture2D's pixel access: samples, rectangles and whole levels read from the CPU data (decoding
// compressed levels), whole-level writes and the read-back of the current render target.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/TexturePixelReaders.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// Reads turn an image index and mip level into a byte range of the shared CPU data and give that
// range to the samplers, region readers or block decoders. Writes go through
// GetWritableImageReference instead, so the pixels change by way of an image reference and not a
// raw offset. Each entry point checks that data exists and that its indices are in range before it
// computes an address. Pixels pass in and out as tightly packed RGBA32 rows, except in the
// bilinear sample and the render target read-back.
const ColorRGBAf kUnreadableSampleColor(1.0f, 1.0f, 1.0f, 1.0f);

// Level `mipLevel` of one image of the CPU data.
TexturePixelSource LevelSource(const SharedTextureData& data, int image, int mipLevel)
{
    TexturePixelSource source;
    source.format = data.GetFormat();
    // Each edge halves per level and stops at 1: 8 x 2 data at level 2 gives 2 x 1, since 2 >> 2
    // would be 0.
    source.width = std::max(1, data.GetWidth() >> mipLevel);
    source.height = std::max(1, data.GetHeight() >> mipLevel);
    // Images lie one after another, each with its own mip chain, so the level's offset is counted
    // from the start of its image. The factors are widened before the multiplication so that a
    // large array does not overflow 32 bits.
    const size_t offset = size_t(image) * size_t(data.GetImageSize()) +
                          size_t(ComputeMipLevelOffset(data.GetWidth(), data.GetHeight(), source.format, mipLevel));
    // An offset past the end becomes an empty range at the end of the data. Without the clamp the
    // unsigned subtraction below would wrap: offset 100 in 80 bytes must give size 0, not a huge
    // number.
    source.data = data.GetData() + std::min(offset, data.GetDataSize());
    source.size = data.GetDataSize() - std::min(offset, data.GetDataSize());
    return source;
}

void ReportCapacity(int capacity, int width, int height)
{
    char message[160];
    std::snprintf(message, sizeof(message), "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                  capacity, width, height);
    ErrorString(message);
}

bool IsReadPixelsFormat(int format)
{
    // Alpha8 reads back on every renderer of this system (OpenGL ES 2, 3 and Metal).
    return format == kTexFormatRGB24 || format == kTexFormatARGB32 || format == kTexFormatARGBFloat ||
           format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat || format == kTexFormatAlpha8;
}
} // namespace

bool Texture2D::CheckReadable() const
{
    // The data pointer alone decides the result; m_IsReadable only selects which of the two
    // messages is logged.
    if (m_TexData != nullptr)
        return true;
    const std::string name = GetName();
    const std::string message =
        m_IsReadable ? "Texture '" + name + "' has no data"
                     : "Texture '" + name +
                           "' is not readable, the texture memory can not be accessed from scripts. You can make the "
                           "texture readable in the Texture Import Settings.";
    ErrorStringObject(message.c_str(), GetInstanceID());
    return false;
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    // This has to come first, because the image count below is read through m_TexData.
    if (!CheckReadable())
        return kUnreadableSampleColor;
    const int imageCount = m_TexData->GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                      imageCount - 1);
        ErrorStringObject(message, GetInstanceID());
        return kUnreadableSampleColor;
    }
    return ReadPixelBilinear(LevelSource(*m_TexData, image, 0), m_TextureSettings.m_WrapMode, u, v);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBA32* out, int image) const
{
    // An empty rectangle succeeds before any other check, even on a texture without data or with
    // an invalid level.
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable())
        return false;
    // The data's own level count too: a device size above the data size counts more levels than
    // the data holds, and those would read past it.
    if (mipLevel < 0 || mipLevel >= CountMipmaps() || mipLevel >= GetMipmapCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    const int imageCount = m_TexData->GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "GetPixels called on an undefined image (valid values are 0 - %d",
                      imageCount - 1);
        ErrorStringObject(message, GetInstanceID());
        return false;
    }
    // The source carries the size of the chosen level, so a 64 x 64 texture at level 2 is handed
    // over as 16 x 16.
    return ReadPixelsRegion32(LevelSource(*m_TexData, image, mipLevel), x, y, width, height, out);
}

bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* out, int capacity) const
{
    // Unlike GetPixels, a texture without data fails here without a log entry.
    if (m_TexData == nullptr)
        return false;
    // A level the data does not hold would be read from past its end.
    if (mipLevel < 0 || mipLevel >= GetMipmapCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    const int format = m_TexData->GetFormat();
    const TexturePixelSource level = LevelSource(*m_TexData, 0, mipLevel);
    if (!IsCompressedTextureFormat(format))
    {
        if (int64_t(capacity) < int64_t(level.width) * level.height)
        {
            ReportCapacity(capacity, level.width, level.height);
            return false;
        }
        // R16 and format 22 have no pixels the image layer can address: nothing is written.
        ImageReference source;
        // The output is wrapped as an RGBA32 image with rows of width * 4 bytes, and the blit
        // converts from the texture's format.
        if (m_TexData->GetImageReference(&source, 0, mipLevel))
            ImageReference(level.width, level.height, level.width * 4, kTexFormatRGBA32, out).BlitImage(source, kImageBlitCopy);
        return true;
    }
    const int minimum = TextureFormatMinimumMipSize(format);
    // Small levels are raised to the format's minimum: with a minimum of 4, a 2 x 2 level is
    // handled as 4 x 4.
    const int lw = std::max(m_TexData->GetWidth() >> mipLevel, minimum);
    const int lh = std::max(m_TexData->GetHeight() >> mipLevel, minimum);
    // Sizes that are whole multiples of the minimum decode straight into the caller's buffer.
    if (lw % minimum == 0 && lh % minimum == 0)
    {
        if (int64_t(capacity) < int64_t(lw) * lh)
        {
            ReportCapacity(capacity, lw, lh);
            return false;
        }
        return DecompressNativeTextureFormat(format, lw, lh, level.data, level.size, lw, lh,
                                             reinterpret_cast<uint8_t*>(out));
    }
    // Other sizes are rounded up to whole blocks. With a minimum of 4, a 20 x 20 texture at level
    // 1 is 10 x 10 and decodes as 12 x 12. The capacity must then cover 144 pixels, although only
    // 100 are written.
    const int pw = (lw + minimum - 1) / minimum * minimum, ph = (lh + minimum - 1) / minimum * minimum;
    if (int64_t(capacity) < int64_t(pw) * ph)
    {
        ReportCapacity(capacity, pw, ph);
        return false;
    }
    // The padded rows are longer than the caller's, so the decode needs its own image; a failed
    // allocation or decode returns false with the output unwritten.
    Image padded(pw, ph, kTexFormatRGBA32);
    if (!padded.IsValid() ||
        !DecompressNativeTextureFormat(format, pw, ph, level.data, level.size, pw, ph, padded.GetImageData()))
        return false;
    // Drops the padding columns and rows and packs the result at lw pixels per row.
    ImageReference(lw, lh, lw * 4, kTexFormatRGBA32, out).BlitImage(padded.ClipImage(0, 0, lw, lh), kImageBlitCopy);
    return true;
}

void Texture2D::SetPixels32(int mipLevel, const ColorRGBA32* colors, int count)
{
    // A level outside the data has no place to write to.
    if (m_TexData == nullptr || mipLevel < 0 || mipLevel >= GetMipmapCount())
        return;
    ImageReference level;
    if (!GetWritableImageReference(&level, 0, mipLevel))
        return;
    // The match is exact, so a buffer that is too large is refused as well: level 1 of an 8 x 4
    // texture takes 8 colours, no more and no fewer.
    if (int64_t(count) != int64_t(level.GetWidth()) * level.GetHeight())
        return;
    // The reference takes a mutable pointer, hence the cast; the colours serve only as the source
    // of the blit.
    const ImageReference source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                                const_cast<ColorRGBA32*>(colors));
    level.BlitImage(source, kImageBlitCopy);
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip,
                           bool recalculateMipMaps)
{
    // A destination origin outside the texture is an error, while a rectangle that starts inside
    // and runs over the edge is clipped further down. A 0 x 0 texture fails here for any origin.
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    const bool toBackBuffer = GetActiveRenderTexture() == nullptr;
    // This is only reported; the read still goes on.
    if (toBackBuffer && !(GfxDeviceExists() && GetGfxDevice().IsInsideFrame()))
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                          GetInstanceID());
    // Without data the count is 0, so every index is refused and the format test below can rely on
    // m_TexData.
    const int imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
    if (image < 0 || image >= imageCount)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "ReadPixels called on undefined image %d (valid values are 0 - %d",
                      image, imageCount - 1);
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    if (!IsReadPixelsFormat(m_TexData->GetFormat()))
    {
        ErrorStringObject("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf",
                          GetInstanceID());
        return;
    }
    ImageReference reference;
    if (!GetWritableImageReference(&reference, image, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // Back buffer coordinates are relative to the window rectangle. The shift comes before the
    // clipping, so x = -5 with a window offset of 20 becomes 15 and loses nothing.
    if (toBackBuffer && GetRenderTargetHooks().windowRect != nullptr)
    {
        int32_t window[4] = {0, 0, 0, 0};
        GetRenderTargetHooks().windowRect(window);
        x += window[0];
        y += window[1];
    }
    // The part left of the source is cut from the width: x = -3 with width 10 reads 7 pixels from
    // 0. destX stays as given.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // The origin check above guarantees at least one pixel of room here: 64 wide with destX 60
    // limits a width of 10 to 4.
    width = std::min(width, m_Width - destX);
    height = std::min(height, m_Height - destY);
    // Clipping can leave nothing, as with x = -20 and width 10, which ends at -10. That returns
    // without an error and without rebuilding mipmaps.
    if (width <= 0 || height <= 0 || !GfxDeviceExists())
        return;
    GetGfxDevice().ReadbackImage(reference, x, y, width, height, destX, destY);
    // Only the rectangle just written is mirrored; the rest of the level keeps its rows.
    if (flip)
        reference.ClipImage(destX, destY, width, height).FlipImageY();
    // The read-back changed level 0 alone, so the smaller levels keep their old content unless
    // they are rebuilt here.
    if (recalculateMipMaps && HasMipMap())
        RebuildMipMap();
}
