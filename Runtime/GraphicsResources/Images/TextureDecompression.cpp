/*
 * Picks the software decoder for a texture format and reports whether there was one. Null pointers
 * are refused before the format is looked at, and nothing is written when the answer is false.
 * True means only that a decoder was called: PVRTC data that is too short, or an image with a zero
 * size, still gives true.
 */
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"

#include "Runtime/GraphicsResources/Images/ETC2Decoder.h"
#include "Runtime/GraphicsResources/Images/Internal/PVRTCDecoder.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source, size_t sourceSize,
                                   int destinationWidth, int destinationHeight, uint8_t* destination)
{
    if (source == nullptr || destination == nullptr)
        return false;
    switch (format)
    {
    // The RGB and RGBA variants share one path, because each PVRTC block states its own opacity.
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // The destination height is not passed on, so the destination needs room for all of the
        // image's rows.
        DecodePVRTC(destination, source, sourceSize, width, height, destinationWidth, true);
        return true;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        DecodePVRTC(destination, source, sourceSize, width, height, destinationWidth, false);
        return true;
    // ETC1 data is refused like the other formats without a software decoder: its callers take
    // their own error paths, as they do for DXT.
    case kTexFormatETC2_RGB:
        DecodeETC2RGB(destination, source, sourceSize, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA1:
        DecodeETC2RGBA1(destination, source, sourceSize, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA8:
        DecodeETC2RGBA8(destination, source, sourceSize, width, height, destinationWidth, destinationHeight);
        return true;
    default:
        return false;
    }
}

// Since the level is ignored, width and height must already be those of the mip being decoded.
bool DecompressNativeTextureFormatWithMipLevel(int format, int width, int height, int /*mipLevel*/,
                                               const uint8_t* source, size_t sourceSize, int destinationWidth,
                                               int destinationHeight, uint8_t* destination)
{
    return DecompressNativeTextureFormat(format, width, height, source, sourceSize, destinationWidth,
                                         destinationHeight, destination);
}
