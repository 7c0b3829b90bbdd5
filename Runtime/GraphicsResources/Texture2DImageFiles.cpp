// Texture2D and image files: LoadImage (PNG or JPEG bytes into the texture, the placeholder
// picture for anything else) and EncodeTo.

#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kPlaceholderEdge = 8;

// White with a red question mark; row 0 (the bottom of the picture) first, R red, . white.
constexpr const char* kPlaceholderRows[kPlaceholderEdge] = {
    "...RR...", "...RR...", "........", "...RR...", "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR..",
};

void CopyPlaceholderInto(const ImageReference& image)
{
    for (int y = 0; y < kPlaceholderEdge; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < kPlaceholderEdge; ++x)
        {
            const bool red = kPlaceholderRows[y][x] == 'R';
            row[x * 3 + 0] = 255;
            row[x * 3 + 1] = red ? 0 : 255;
            row[x * 3 + 2] = red ? 0 : 255;
        }
    }
}
} // namespace

bool Texture2D::LoadImage(const uint8_t* data, size_t size, bool compress, bool makeNoLongerReadable)
{
    UnshareTextureData();
    // Nothing in the engine encodes DXT blocks: a compressing decode would leave the texture as
    // unwritten blocks and the pixels in a temporary nobody converts. The request is therefore
    // met with uncompressed pixels, which every device that has DXT also samples.
    (void)compress;
    uint8_t* temporary = nullptr;
    bool decoded = false;
    if (data != nullptr && size != 0)
    {
        if (data[0] == 0xFF)
            decoded = DecodeJPEGIntoTexture(*this, data, size, false, temporary);
        if (!decoded && data[0] == 0x89)
            decoded = DecodePNGIntoTexture(*this, data, size, false, temporary);
    }
    FreeDecodedImageTemporary(temporary);
    if (!decoded)
    {
        // Scripts test for the 8 x 8 picture; the answer says it is not the image they gave.
        if (!InitTexture(kPlaceholderEdge, kPlaceholderEdge, kTexFormatRGB24, 0, 1, 0))
            return false;
        UnshareTextureData();
        ImageReference image;
        if (GetWritableImageReference(&image, 0, 0))
            CopyPlaceholderInto(image);
    }
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    UpdateImageData();
    return decoded;
}

bool Texture2D::EncodeTo(dynamic_array<uint8_t, 1>& out, int kind, int quality)
{
    if (m_TexData != nullptr && IsCompressedTextureFormat(m_TexData->GetFormat()))
    {
        ErrorStringObject("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats",
                          GetInstanceID());
        return false;
    }
    ImageReference image;
    if (!GetWritableImageReference(&image, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    bool encoded = false;
    if (kind == 0)
        encoded = EncodeImageToPNG(image, out);
    else if (kind == 1)
        encoded = EncodeImageToJPEG(image, out, quality);
    if (encoded)
        return true;
    char text[64];
    std::snprintf(text, sizeof(text), "Failed to encode to %s", kind == 0 ? "PNG" : "JPG");
    ErrorString(text);
    return false;
}
