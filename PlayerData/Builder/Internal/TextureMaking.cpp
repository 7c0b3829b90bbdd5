#include "PlayerData/Builder/Internal/TextureMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
using MadeColor = std::array<uint8_t, 4>;

bool ReadMadeColor(const JsonValue* value, MadeColor& out)
{
    if (value == nullptr)
        return true;
    if (!value->IsArray() || value->Size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
    {
        if (!(*value)[i].IsInteger() || (*value)[i].AsInt64() < 0 || (*value)[i].AsInt64() > 255)
            return false;
        out[i] = uint8_t((*value)[i].AsInt64());
    }
    return true;
}

// One 8-byte block of the flat colour: ETC in individual mode (4-bit bases, table 0, index 0:
// +2), PVRTC 4 and 2 bpp with both colours opaque and equal.
bool FlatBlock(int format, const MadeColor& color, uint8_t block[8])
{
    std::memset(block, 0, 8);
    if (format == kTexFormatETC_RGB4 || format == kTexFormatETC2_RGB)
    {
        for (int c = 0; c < 3; ++c)
        {
            const uint8_t nibble = uint8_t(color[size_t(c)] >> 4);
            block[c] = uint8_t(nibble << 4 | nibble);
        }
        return true;
    }
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
    {
        // Colour B (bits 16-30, RGB 555) and colour A (bits 1-14, RGB 554), each with its opaque bit.
        const uint32_t r = color[0] >> 3, g = color[1] >> 3, b = color[2] >> 3;
        const uint32_t colorB = 0x80000000u | r << 26 | g << 21 | b << 16;
        const uint32_t colorA = 0x8000u | r << 10 | g << 5 | (b >> 1) << 1;
        const uint32_t word = colorB | colorA;
        for (int i = 0; i < 4; ++i)
            block[4 + i] = uint8_t(word >> (8 * i));
        return true;
    }
    return false;
}

// The soft disc's weight at a pixel: 1 at the centre falling smoothly to 0 at the inscribed circle.
float DiscWeight(int x, int y, int width, int height)
{
    const float dx = (float(x) + 0.5f - 0.5f * float(width)) / (0.5f * float(width));
    const float dy = (float(y) + 0.5f - 0.5f * float(height)) / (0.5f * float(height));
    const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A soft darkening of a solid image: centre (pixels), radius (pixels), how much of the colour it
// takes away at the centre (0..1); the sample lightmap's baked shadow.
struct MadeShade
{
    bool on = false;
    float x = 0.0f, y = 0.0f, radius = 1.0f, darkness = 0.0f;
};

bool ReadMadeShade(const JsonValue* value, MadeShade& out)
{
    if (value == nullptr)
        return true;
    if (!value->IsArray() || value->Size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (!(*value)[i].IsNumber())
            return false;
    out.on = true;
    out.x = float((*value)[0].AsDouble());
    out.y = float((*value)[1].AsDouble());
    out.radius = float((*value)[2].AsDouble());
    out.darkness = float((*value)[3].AsDouble());
    return out.radius > 0.0f && out.darkness >= 0.0f && out.darkness <= 1.0f;
}

float ShadeFactor(const MadeShade& shade, int x, int y)
{
    if (!shade.on)
        return 1.0f;
    const float dx = float(x) + 0.5f - shade.x, dy = float(y) + 0.5f - shade.y;
    const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / shade.radius, 0.0f, 1.0f);
    return 1.0f - shade.darkness * t * t * (3.0f - 2.0f * t);
}

// The width of the "frame" kind's border, in pixels, unless the make gives its "border".
constexpr int kMadeFrameWidth = 8;

void FillMadeImage(Image& image, const std::string& kind, const MadeColor& color, const MadeColor& second,
                   const MadeShade& shade, int frameWidth)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            uint8_t* pixel = image.GetRowPtr(y) + size_t(x) * 4;
            MadeColor value = color;
            if (kind == "checker" && ((x / 8 + y / 8) & 1) != 0)
                value = second;
            else if (kind == "frame" && (x < frameWidth || y < frameWidth || x >= image.GetWidth() - frameWidth ||
                                         y >= image.GetHeight() - frameWidth))
                value = second;
            else if (kind == "ramp")
                value = {uint8_t(x * 255 / std::max(1, image.GetWidth() - 1)),
                         uint8_t(y * 255 / std::max(1, image.GetHeight() - 1)), 0, 255};
            else if (kind == "disc")
            {
                const float weight = DiscWeight(x, y, image.GetWidth(), image.GetHeight());
                for (size_t c = 0; c < 4; ++c)
                    value[c] = uint8_t(std::lround(float(color[c]) * weight));
            }
            if (shade.on)
            {
                const float factor = ShadeFactor(shade, x, y);
                for (size_t c = 0; c < 3; ++c)
                    value[c] = uint8_t(std::lround(float(value[c]) * factor));
            }
            std::memcpy(pixel, value.data(), 4);
        }
}
} // namespace

bool MakeTexturePixels(Texture2D& texture, bool cubemap, const JsonValue& make, std::string& why)
{
    const JsonValue* pixels = make.Find("pixels");
    const JsonValue* size = make.Find("size");
    const JsonValue* format = make.Find("format");
    const JsonValue* mips = make.Find("mips");
    MadeColor color = {255, 255, 255, 255};
    MadeColor second = {0, 0, 0, 255};
    if (pixels == nullptr || !pixels->IsString() || size == nullptr || !size->IsArray() ||
        size->Size() != 2 || !(*size)[0].IsInteger() || !(*size)[1].IsInteger() || format == nullptr ||
        !format->IsInteger() || (mips != nullptr && !mips->IsBool()) ||
        !ReadMadeColor(make.Find("color"), color) || !ReadMadeColor(make.Find("color2"), second))
    {
        why = "\"make\" of a texture is {\"pixels\": kind, \"size\": [w, h], \"format\": n, \"mips\": bool, "
              "\"color\": [r, g, b, a], "
              "\"color2\": [r, g, b, a]}";
        return false;
    }
    // Optional, solid images only: "shade": [x, y, radius, darkness] in pixels.
    MadeShade shade;
    if (!ReadMadeShade(make.Find("shade"), shade) || (shade.on && pixels->AsString() != "solid"))
    {
        why = "\"shade\" of a solid texture is [x, y, radius, darkness] with radius above 0 and darkness 0..1";
        return false;
    }
    // Optional, frames only: "border", the frame's width in pixels (nine-sliced GUI backgrounds).
    const JsonValue* border = make.Find("border");
    if (border != nullptr && (!border->IsInteger() || border->AsInt64() < 1 || border->AsInt64() > 64 ||
                              pixels->AsString() != "frame"))
    {
        why = "\"border\" of a frame texture is its width in pixels, 1 to 64";
        return false;
    }
    const int frameWidth = border != nullptr ? int(border->AsInt64()) : kMadeFrameWidth;
    const std::string kind = pixels->AsString();
    const int width = int((*size)[0].AsInt64()), height = int((*size)[1].AsInt64());
    const int textureFormat = int(format->AsInt64());
    const bool compressed = IsValidTextureFormat(textureFormat) && IsCompressedTextureFormat(textureFormat);
    if (kind != "solid" && kind != "checker" && kind != "frame" && kind != "ramp" && kind != "disc" &&
        kind != "blocks")
    {
        why = "unknown pixels \"" + kind + "\" (solid, checker, frame, ramp, disc or blocks)";
        return false;
    }
    if ((kind == "blocks") != compressed)
    {
        why = "\"blocks\" is for the PVRTC and ETC formats, the other kinds for uncompressed ones";
        return false;
    }
    const int flags = mips != nullptr && mips->AsBool() ? kTextureCreateMipMaps : 0;
    if (!texture.InitTexture(width, height, textureFormat, flags, cubemap ? 6 : 1, 0))
    {
        why = "the texture refused its size or format";
        return false;
    }
    SharedTextureData& data = *texture.GetTextureData();
    if (compressed)
    {
        uint8_t block[8];
        if (!FlatBlock(textureFormat, color, block))
        {
            why = "\"blocks\" are made for PVRTC_RGB2/RGBA2/RGB4/RGBA4, ETC_RGB4 and ETC2_RGB only";
            return false;
        }
        const size_t bytes = size_t(data.GetImageSize()) * size_t(data.GetImageCount());
        for (size_t at = 0; at + 8 <= bytes; at += 8)
            std::memcpy(data.GetData() + at, block, 8);
        return true;
    }
    Image source(width, height, kTexFormatRGBA32);
    FillMadeImage(source, kind, color, second, shade, frameWidth);
    for (int image = 0; image < data.GetImageCount(); ++image)
    {
        ImageReference level;
        if (!texture.GetWritableImageReference(&level, image, 0))
        {
            why = "the format's pixels can not be written";
            return false;
        }
        level.BlitImage(source, kImageBlitCopy);
    }
    texture.RebuildMipMap();
    return true;
}
