/*
 * Builds a texture's pixels from a JSON description. The description is checked first, and glyph
 * text is rendered to a coverage bitmap before the texture is initialised, so a malformed
 * description or a font problem leaves the texture as it was. After that the path splits: a
 * compressed format gets one 8-byte flat block repeated through its data, while the other formats
 * are painted into an RGBA32 image that is blitted into the top level of each face, with the mip
 * levels rebuilt last. The steps share no state beyond their arguments, and a failure travels up
 * as false with a reason in why.
 */
#include "PlayerData/Builder/Internal/TextureMaking.h"

#include "PlayerData/Builder/Internal/FontFiles.h"
#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
using MadeColor = std::array<uint8_t, 4>;

// An absent value succeeds and leaves out as it was, which is how the caller's preset colours act
// as defaults. A bad element returns false after earlier channels may already have been written,
// so out has meaning only on success.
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
    // The zeros are part of the encoding. For ETC they select individual mode, table 0 and pixel
    // index 0. For PVRTC they are the modulation bits, which have no visible effect because both
    // colours are the same.
    std::memset(block, 0, 8);
    if (format == kTexFormatETC_RGB4 || format == kTexFormatETC2_RGB)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Individual mode stores a 4-bit base for each half of the block, so the nibble is
            // written twice to give both halves one colour. A channel of 200 becomes 12, stored as
            // 0xCC; the decoder expands 12 to 204 and adds 2, giving 206.
            const uint8_t nibble = uint8_t(color[size_t(c)] >> 4);
            block[c] = uint8_t(nibble << 4 | nibble);
        }
        return true;
    }
    // The range test relies on the PVRTC enumerators lying together, from RGB2 up to RGBA4.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
    {
        // Colour B (bits 16-30, RGB 555) and colour A (bits 1-14, RGB 554), each with its opaque bit.
        const uint32_t r = color[0] >> 3, g = color[1] >> 3, b = color[2] >> 3;
        const uint32_t colorB = 0x80000000u | r << 26 | g << 21 | b << 16;
        // Blue has four bits here, so its lowest bit is dropped and bit 0 stays clear as the
        // modulation mode. White gives 0xFFFF0000 for colour B and 0xFFFE for colour A.
        const uint32_t colorA = 0x8000u | r << 10 | g << 5 | (b >> 1) << 1;
        const uint32_t word = colorB | colorA;
        // The colour word fills the second half of the block, low byte first, whatever the host's
        // byte order. White ends as FE FF FF FF.
        for (int i = 0; i < 4; ++i)
            block[4 + i] = uint8_t(word >> (8 * i));
        return true;
    }
    return false;
}

// The soft disc's weight at a pixel: 1 at the centre falling smoothly to 0 at the inscribed circle.
float DiscWeight(int x, int y, int width, int height)
{
    // The half moves the sample to the pixel's centre, which keeps the disc symmetric: at width 4,
    // columns 0 and 3 give -0.75 and 0.75. Each axis is divided by its own half size, so an image
    // that is not square gets an ellipse.
    const float dx = (float(x) + 0.5f - 0.5f * float(width)) / (0.5f * float(width));
    const float dy = (float(y) + 0.5f - 0.5f * float(height)) / (0.5f * float(height));
    // The clamp makes the corners, which lie further out than 1, weigh 0 instead of going
    // negative.
    const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
    // The smoothstep curve flattens at both ends, so neither the centre nor the rim shows an edge:
    // t = 0.25 gives about 0.16 and t = 0.5 gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

// A soft darkening of a solid image: centre (pixels), radius (pixels), how much of the colour it
// takes away at the centre (0..1); the sample lightmap's baked shadow.
struct MadeShade
{
    bool on = false;
    float x = 0.0f, y = 0.0f, radius = 1.0f, darkness = 0.0f;
};

// As with the colours, an absent value is a success and leaves the shade off. The flag is set
// before the ranges are judged, so out must not be used after a false return.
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
    // A radius above 0 is what lets ShadeFactor divide by it, and a darkness within 0 to 1 keeps
    // its factor within 0 to 1, so shaded channels stay in a byte.
    return out.radius > 0.0f && out.darkness >= 0.0f && out.darkness <= 1.0f;
}

// Returns the multiplier for a pixel's colour: 1 - darkness at the shade's centre, rising to 1 at
// the radius and beyond. With darkness 0.5 and radius 10, a pixel centre 5 away has t = 0.5 and a
// factor of 0.75.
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

// Writes four bytes per pixel, so the image must be in a 32-bit RGBA format. A kind without a
// branch of its own, such as solid, keeps the first colour.
void FillMadeImage(Image& image, const std::string& kind, const MadeColor& color, const MadeColor& second,
                   const MadeShade& shade, int frameWidth)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            uint8_t* pixel = image.GetRowPtr(y) + size_t(x) * 4;
            MadeColor value = color;
            // The parity of the summed square indexes picks the checker colour: pixel (9, 3) is in
            // square 1 + 0 and takes the second colour, (9, 9) is in 1 + 1 and takes the first. A
            // frame at least half as wide as the image covers it whole. The ramp divides by the
            // last index so that it ends exactly on 255 (width 5 gives 0, 63, 127, 191, 255), and
            // the max avoids a division by zero for an image one pixel wide or high.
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
                // Alpha is scaled together with the colour, so the disc fades to transparent
                // black: opaque white at weight 0.5 becomes 128 in all four channels.
                for (size_t c = 0; c < 4; ++c)
                    value[c] = uint8_t(std::lround(float(color[c]) * weight));
            }
            // The shade darkens red, green and blue and leaves alpha alone, so a shaded image
            // keeps its opacity.
            if (shade.on)
            {
                const float factor = ShadeFactor(shade, x, y);
                for (size_t c = 0; c < 3; ++c)
                    value[c] = uint8_t(std::lround(float(value[c]) * factor));
            }
            std::memcpy(pixel, value.data(), 4);
        }
}

// The code points of a UTF-8 text; false for a malformed one.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out)
{
    for (size_t at = 0; at < text.size();)
    {
        const uint8_t lead = uint8_t(text[at]);
        // The lead byte's high bits tell how many continuation bytes follow. A stray continuation
        // byte (10xxxxxx) or a lead of 0xF8 and above matches none of the patterns and gives -1.
        const int extra = lead < 0x80         ? 0
                          : (lead >> 5) == 6  ? 1
                          : (lead >> 4) == 14 ? 2
                          : (lead >> 3) == 30 ? 3
                                              : -1;
        // The last byte of the sequence must lie inside the text; this catches one cut off at the
        // end before the loop below reads past it.
        if (extra < 0 || at + size_t(extra) >= text.size())
            return false;
        // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. Each continuation then adds six bits: E2 82 AC gives 0x2, 0x82 and
        // finally 0x20AC.
        uint32_t code = extra == 0 ? lead : uint32_t(lead & (0x3F >> extra));
        for (int i = 1; i <= extra; ++i)
        {
            const uint8_t next = uint8_t(text[at + size_t(i)]);
            if ((next >> 6) != 2)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        out.push_back(code);
        at += size_t(extra) + 1;
    }
    return true;
}

// "U+" and the code point's hexadecimal digits, at least four.
std::string CodePointText(uint32_t code)
{
    // Sixteen bytes hold the longest result: two characters, eight hexadecimal digits and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(code));
    return text;
}

// A text's coverage (0..255), rows from the top, laid out on one line at the font's advances and
// kerning, as wide and high as its ink.
struct GlyphInk
{
    // The coverage holds width * height bytes without padding between rows; FillGlyphImage indexes
    // it on that basis.
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

// The text drawn through FreeType from the font file at the pixel size (the em), unhinted and
// antialiased, so that the same file gives the same pixels.
bool RenderGlyphInk(const std::string& text, const std::string& fontFile, int pixelSize, GlyphInk& ink,
                    std::string& why)
{
    std::vector<uint32_t> codes;
    if (!DecodeUtf8(text, codes) || codes.empty())
    {
        why = "the glyphs' \"text\" is not a non-empty UTF-8 text";
        return false;
    }
    // FreeType reads a memory face from the caller's buffer without copying it, so this string
    // must stay alive and unchanged until the face is done.
    std::string font;
    if (!ReadFontFile(fontFile, font, why))
        return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        why = "FreeType could not start";
        return false;
    }
    struct Placed
    {
        // A copy of one rendered glyph, needed because the face has a single glyph slot that the
        // next load overwrites. left and top are pixels from the line's origin on the baseline,
        // with top counted upwards.
        int left, top, width, rows;
        std::vector<uint8_t> pixels;
    };
    std::vector<Placed> placed;
    FT_Face face = nullptr;
    // The short circuit leaves face null when the font does not open, which the cleanup below
    // tests. A width of 0 in the size call means the same as the height.
    bool ok = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()), FT_Long(font.size()),
                                 0, &face) == 0 &&
              FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) == 0;
    if (!ok)
        why = "the font file \"" + fontFile + "\" does not open at " + std::to_string(pixelSize) + " pixels";
    // The pen is in FreeType's 26.6 fixed point, 64 units to a pixel, as are the kerning and the
    // advances added to it.
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    for (size_t i = 0; ok && i < codes.size(); ++i)
    {
        const FT_UInt index = FT_Get_Char_Index(face, codes[i]);
        // Index 0 is the font's missing-glyph shape. The text fails here instead of being drawn
        // with placeholder boxes.
        if (index == 0)
        {
            why = "the font file \"" + fontFile + "\" has no glyph for " + CodePointText(codes[i]);
            ok = false;
            break;
        }
        FT_Vector kerning{0, 0};
        // The first glyph has no left neighbour, for which previous is still 0. Unfitted kerning
        // is not rounded to whole pixels, in keeping with the unhinted advances.
        if (previous != 0 && FT_HAS_KERNING(face))
            FT_Get_Kerning(face, previous, index, FT_KERNING_UNFITTED, &kerning);
        pen += kerning.x;
        // NO_BITMAP passes over bitmaps embedded in the font, so the glyph comes from its outline
        // at the requested size.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        {
            why = "the font file \"" + fontFile + "\" does not draw " + CodePointText(codes[i]);
            ok = false;
            break;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // The shift drops the fraction for placement only; the pen keeps it, so rounding does not
        // build up along the line. With advances of 600 units (9.375 pixels), the third glyph
        // starts at 1200 >> 6 = 18.
        Placed glyph{int(pen >> 6) + face->glyph->bitmap_left,
                     face->glyph->bitmap_top,
                     int(bitmap.width),
                     int(bitmap.rows),
                     {}};
        // Rows are copied one by one because the bitmap's pitch may differ from its width; the
        // copy has no padding.
        for (int row = 0; row < glyph.rows; ++row)
            for (int column = 0; column < glyph.width; ++column)
                glyph.pixels.push_back(bitmap.buffer[row * bitmap.pitch + column]);
        // A space has no pixels and is not stored, yet its advance still moves the pen and it
        // still counts as the previous glyph.
        if (glyph.width > 0 && glyph.rows > 0)
            placed.push_back(std::move(glyph));
        pen += face->glyph->advance.x;
        previous = index;
    }
    // Success and failure both come through here, which is why the loop above breaks out instead
    // of returning. The face belongs to the library and is released before it.
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
        return false;
    if (placed.empty())
    {
        why = "the glyphs' \"text\" has no ink";
        return false;
    }
    // The ink's bounding box over all glyphs, with y upwards, so top is the largest value and
    // bottom the smallest. A glyph with top 10 and 12 rows beside one with top 7 and 7 rows gives
    // top 10, bottom -2 and height 12.
    int left = placed[0].left, right = left, top = placed[0].top, bottom = top;
    for (const Placed& glyph : placed)
    {
        left = std::min(left, glyph.left);
        right = std::max(right, glyph.left + glyph.width);
        top = std::max(top, glyph.top);
        bottom = std::min(bottom, glyph.top - glyph.rows);
    }
    ink.width = right - left;
    ink.height = top - bottom;
    ink.coverage.assign(size_t(ink.width) * size_t(ink.height), 0);
    for (const Placed& glyph : placed)
        for (int row = 0; row < glyph.rows; ++row)
            for (int column = 0; column < glyph.width; ++column)
            {
                // Turns the upward top into a row counted from the top of the ink: with the ink's
                // top at 10, a glyph whose top is 7 starts at row 3.
                uint8_t& to = ink.coverage[size_t(top - glyph.top + row) * size_t(ink.width) +
                                           size_t(glyph.left - left + column)];
                // Kerned neighbours may overlap. Taking the larger coverage keeps the empty margin
                // of one from erasing the other, and cannot overflow a byte as a sum could.
                to = std::max(to, glyph.pixels[size_t(row) * size_t(glyph.width) + size_t(column)]);
            }
    return true;
}

// The ink centred in the image (rows from the bottom, as textures keep them) in the colour, its
// alpha scaled by the coverage; the rest the colour at alpha 0, so that filtering keeps the edges'
// colour.
bool FillGlyphImage(Image& image, const GlyphInk& ink, const MadeColor& color, std::string& why)
{
    if (ink.width > image.GetWidth() || ink.height > image.GetHeight())
    {
        why = "the glyphs' ink (" + std::to_string(ink.width) + " x " + std::to_string(ink.height) +
              " pixels) does not fit the texture";
        return false;
    }
    const int offsetX = (image.GetWidth() - ink.width) / 2;
    // The division rounds down, so an odd spare row goes below the ink and an odd spare column to
    // its right.
    const int offsetY = (image.GetHeight() - ink.height) / 2;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const int column = x - offsetX;
            // Flips the image's bottom-up y into the ink's top-down row. For height 10 and ink 3
            // high, offsetY is 3, y = 6 reads ink row 0 and y = 4 reads row 2.
            const int row = image.GetHeight() - 1 - y - offsetY;
            const int coverage = column >= 0 && column < ink.width && row >= 0 && row < ink.height
                                     ? ink.coverage[size_t(row) * size_t(ink.width) + size_t(column)]
                                     : 0;
            const MadeColor value = {color[0], color[1], color[2],
                                     uint8_t((color[3] * coverage + 127) / 255)};
            std::memcpy(image.GetRowPtr(y) + size_t(x) * 4, value.data(), 4);
        }
    return true;
}
} // namespace

// Failures before InitTexture leave the texture alone. Later ones, such as ink that does not fit
// or a compressed format without a flat block, return false with the texture already initialised,
// so the caller must not go by its contents after a false return.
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
    // The validity test comes first so that an arbitrary number from the JSON is not passed on to
    // the compression query.
    const bool compressed = IsValidTextureFormat(textureFormat) && IsCompressedTextureFormat(textureFormat);
    if (kind != "solid" && kind != "checker" && kind != "frame" && kind != "ramp" && kind != "disc" &&
        kind != "blocks" && kind != "glyphs")
    {
        why = "unknown pixels \"" + kind + "\" (solid, checker, frame, ramp, disc, blocks or glyphs)";
        return false;
    }
    // Glyphs only, and all three: "text", "ttf" (a file of the font folder) and "pixelSize" (the em).
    const JsonValue* text = make.Find("text");
    const JsonValue* ttf = make.Find("ttf");
    const JsonValue* pixelSize = make.Find("pixelSize");
    // The two arms check opposite things: glyphs need all three keys in range, while any other
    // kind fails if even one of them is present.
    if (kind == "glyphs" ? text == nullptr || !text->IsString() || ttf == nullptr || !ttf->IsString() ||
                               pixelSize == nullptr || !pixelSize->IsInteger() || pixelSize->AsInt64() < 4 ||
                               pixelSize->AsInt64() > 1024
                         : text != nullptr || ttf != nullptr || pixelSize != nullptr)
    {
        why = "\"glyphs\" give \"text\", \"ttf\" (a font file name) and \"pixelSize\" (4 to 1024), the other "
              "kinds "
              "none of them";
        return false;
    }
    GlyphInk ink;
    if (kind == "glyphs" &&
        !RenderGlyphInk(text->AsString(), ttf->AsString(), int(pixelSize->AsInt64()), ink, why))
        return false;
    // Both sides must agree: blocks with an uncompressed format fails, and so does any other kind
    // with a compressed one.
    if ((kind == "blocks") != compressed)
    {
        why = "\"blocks\" is for the PVRTC and ETC formats, the other kinds for uncompressed ones";
        return false;
    }
    const int flags = mips != nullptr && mips->AsBool() ? kTextureCreateMipMaps : 0;
    // A cube map is one texture of six images, a plain texture has one; the loops below take the
    // count back from the texture data.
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
        // A flat block does not depend on its position, so the same eight bytes can be repeated
        // through all the images without regard to where one ends.
        const size_t bytes = size_t(data.GetImageSize()) * size_t(data.GetImageCount());
        for (size_t at = 0; at + 8 <= bytes; at += 8)
            std::memcpy(data.GetData() + at, block, 8);
        return true;
    }
    Image source(width, height, kTexFormatRGBA32);
    if (kind == "glyphs")
    {
        if (!FillGlyphImage(source, ink, color, why))
            return false;
    }
    else
        FillMadeImage(source, kind, color, second, shade, frameWidth);
    // One source serves all faces. The blit goes to level 0 and converts from RGBA32 to the
    // texture's own format.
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
    // Must follow the blits, since the smaller levels are derived from the level 0 pixels just
    // written.
    texture.RebuildMipMap();
    return true;
}
