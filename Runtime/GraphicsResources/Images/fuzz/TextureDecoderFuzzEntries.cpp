/*
 * Turns arbitrary bytes into one decode call: the first four choose the format, the image size and
 * the destination size, and the rest becomes the compressed source. The decoded pixels are not
 * checked, so a run reports a problem only through a crash or a memory checker.
 */
#include "Runtime/GraphicsResources/Images/fuzz/TextureDecoderFuzzEntries.h"

#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <vector>

int FuzzTextureDecoderOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static const int kFormats[] = {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4,
                                   kTexFormatPVRTC_RGBA4, kTexFormatETC_RGB4,   kTexFormatETC2_RGB,
                                   kTexFormatETC2_RGBA1,  kTexFormatETC2_RGBA8, kTexFormatDXT1};
    const int format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int width = 1 + data[1] % 64;
    const int height = 1 + data[2] % 64;
    // ETC writes inside the destination size, PVRTC the image size: shrink only what may shrink.
    const bool isPvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    // Each half of the fourth byte scales one side: 15 keeps it, 0 gives 1, and width 64 with 7
    // gives 1 + 63 * 7 / 15 = 30.
    const int destinationWidth = isPvrtc ? width : 1 + (width - 1) * (data[3] & 15) / 15;
    const int destinationHeight = isPvrtc ? height : 1 + (height - 1) * (data[3] >> 4) / 15;
    std::vector<uint8_t> destination(size_t(destinationWidth) * size_t(destinationHeight) * 4);
    const std::vector<uint8_t> source(data + 4, data + size); // exactly the bytes given
    DecompressNativeTextureFormat(format, width, height, source.data(), source.size(), destinationWidth,
                                  destinationHeight, destination.data());
    return 0;
}
