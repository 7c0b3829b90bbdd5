// Texture uploads of the GLES device. Every format reaches the context in a form it samples: the
// GL format of the table, RGBA32 pixels converted on the CPU for engine formats GL has no form
// of, and RGBA32 pixels decoded on the CPU when the context lacks the block format (Mesa has no
// PVRTC or ATC).
#include "Runtime/GraphicsDevice/GLES/GLESTextureUpload.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// These sized forms are returned only when hasTextureStorageExt is set. Without it the table falls
// back to the unsized GL_ALPHA and GL_LUMINANCE_ALPHA.
constexpr uint32_t kUploadALPHA8 = 0x803C;
constexpr uint32_t kUploadLUMINANCE8_ALPHA8 = 0x8045;
constexpr uint32_t kUploadBGRA8 = 0x93A1;
constexpr uint32_t kGL_DXT1 = 0x83F0, kGL_DXT3 = 0x83F2, kGL_DXT5 = 0x83F3;
constexpr uint32_t kGL_SRGB_DXT1_NV = 0x8C4C, kGL_SRGB_DXT3_NV = 0x8C4E, kGL_SRGB_DXT5_NV = 0x8C4F;
constexpr uint32_t kGL_PVRTC_RGB4 = 0x8C00, kGL_PVRTC_RGB2 = 0x8C01, kGL_PVRTC_RGBA4 = 0x8C02,
                   kGL_PVRTC_RGBA2 = 0x8C03;
constexpr uint32_t kGL_SRGB_PVRTC_2 = 0x8A54, kGL_SRGB_PVRTC_4 = 0x8A55, kGL_SRGB_ALPHA_PVRTC_2 = 0x8A56,
                   kGL_SRGB_ALPHA_PVRTC_4 = 0x8A57;
constexpr uint32_t kGL_ETC1 = 0x8D64;
constexpr uint32_t kGL_ATC_RGB = 0x8C92, kGL_ATC_RGBA_INTERPOLATED = 0x87EE;
// Indexed by format - kTexFormatEAC_R, so the order has to follow the engine's enum from
// kTexFormatEAC_R to kTexFormatETC2_RGBA8.
constexpr uint32_t kGL_EAC_ETC2[7] = {0x9270, 0x9271, 0x9272, 0x9273, 0x9274, 0x9276, 0x9278};
// One entry per block size, shared by the RGB and RGBA formats: the index is taken modulo 6, so an
// enum offset of 6 lands on entry 0 again.
constexpr uint32_t kGL_ASTC[6] = {0x93B0, 0x93B2, 0x93B4, 0x93B7, 0x93BB, 0x93BD};

// IsCompressedGLFormat searches this list, and its answer picks the glCompressedTex calls and the
// smallest mip edge. A compressed value that TextureFormatToGLInternal can return, including the
// one in gles.etcFormat, has to be listed here, or its blocks would go up as plain pixels.
constexpr uint32_t kCompressedGLFormats[] = {
    kGL_DXT1, kGL_DXT3, kGL_DXT5, kGL_SRGB_DXT1_NV, kGL_SRGB_DXT3_NV, kGL_SRGB_DXT5_NV,
    kGL_PVRTC_RGB4, kGL_PVRTC_RGB2, kGL_PVRTC_RGBA4, kGL_PVRTC_RGBA2, kGL_SRGB_PVRTC_2, kGL_SRGB_PVRTC_4,
    kGL_SRGB_ALPHA_PVRTC_2, kGL_SRGB_ALPHA_PVRTC_4, kGL_ETC1, kGL_ATC_RGB, kGL_ATC_RGBA_INTERPOLATED,
    0x9270, 0x9271, 0x9272, 0x9273, 0x9274, 0x9276, 0x9278,
    0x93B0, 0x93B2, 0x93B4, 0x93B7, 0x93BB, 0x93BD,
};

// Compressed engine formats whose support the caps decide.
bool IsCapsCompressedFormat(int format)
{
    // The range tests depend on the enum keeping each family contiguous. A format outside the
    // three ranges is not switched to decoding by UploadFormatFor, whatever the caps say.
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) ||
           (format >= kTexFormatEAC_R && format <= kTexFormatASTC_RGBA_12x12);
}

const char* UnsupportedFormatFamily(int format)
{
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        return "PVRTC";
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        return "DXT";
    if (format == kTexFormatETC_RGB4)
        return "ETC";
    if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        return "ATC";
    return nullptr; // EAC, ETC2 and ASTC are decoded without a message
}

// A temporary pixel buffer of the texture label, 16-byte aligned, freed with its scope.
class TemporaryTextureBuffer
{
public:
    TemporaryTextureBuffer() = default;
    // The buffer owns its pointer, and a copy would free the same memory a second time.
    TemporaryTextureBuffer(const TemporaryTextureBuffer&) = delete;
    TemporaryTextureBuffer& operator=(const TemporaryTextureBuffer&) = delete;
    ~TemporaryTextureBuffer()
    {
        if (m_Data)
            ORVEX_FREE(kMemTexture, m_Data);
    }
    // Returns at least size bytes and grows when needed, so one buffer serves a whole mip chain:
    // 256x256 RGBA32 takes 262144 bytes at level 0, and the smaller levels reuse them. The
    // contents are neither cleared nor kept across growth, and growth invalidates pointers from
    // earlier calls. Null means the allocation failed.
    uint8_t* Get(size_t size)
    {
        if (size > m_Size)
        {
            if (m_Data)
                ORVEX_FREE(kMemTexture, m_Data);
            m_Data = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemTexture, size, 16));
            // A failed allocation records size 0, so the next request tries again instead of
            // trusting a null buffer.
            m_Size = m_Data ? size : 0;
        }
        return m_Data;
    }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};

// Decodes one level (depth slices of width x height) into RGBA32 pixels at out. False when the
// decoder refuses the format; out then holds zeros.
bool DecodeLevel(int format, int width, int height, int depth, const uint8_t* source, size_t sourceSize,
                 TemporaryTextureBuffer& scratch, uint8_t* out)
{
    const size_t levelBytes = size_t(width) * size_t(height) * 4;
    // Clearing first makes slices the source does not reach come out as zeros, since the loop
    // below stops there and the function still answers true.
    std::memset(out, 0, levelBytes * size_t(depth));
    // The decoder writes whole blocks: decode at the format's smallest size, then keep the corner.
    const int minimum = std::max(1, TextureFormatMinimumMipSize(format));
    // With a minimum of 4, a 2x2 level decodes as 4x4 into 64 bytes of scratch, and the first 8
    // bytes of its first two rows are then copied to out.
    const int decodeWidth = std::max(width, minimum), decodeHeight = std::max(height, minimum);
    // The source stride uses the level's real size, not the padded decode size, because that is
    // how the caller measured the data.
    const size_t sliceBytes = size_t(ComputeTextureImageSize(width, height, format));
    for (int slice = 0; slice < depth; ++slice)
    {
        const size_t offset = sliceBytes * size_t(slice);
        if (offset >= sourceSize)
            break;
        uint8_t* target = out + levelBytes * size_t(slice);
        const bool padded = decodeWidth != width || decodeHeight != height;
        // A level that needs no padding decodes straight into out and skips the copy. Scratch
        // memory that can not be had counts as a refusal.
        uint8_t* decoded = padded ? scratch.Get(size_t(decodeWidth) * size_t(decodeHeight) * 4) : target;
        if (!decoded)
            return false;
        // Scratch still holds the pixels of an earlier slice or level, so it is cleared before the
        // decoder writes to it.
        if (padded)
            std::memset(decoded, 0, size_t(decodeWidth) * size_t(decodeHeight) * 4);
        if (!DecompressNativeTextureFormat(format, decodeWidth, decodeHeight, source + offset, sourceSize - offset,
                                           decodeWidth, decodeHeight, decoded))
            return false;
        // Rows are copied one at a time because the two strides differ: decodeWidth * 4 bytes in
        // scratch, width * 4 in the target.
        if (padded)
            for (int row = 0; row < height; ++row)
                std::memcpy(target + size_t(row) * size_t(width) * 4, decoded + size_t(row) * size_t(decodeWidth) * 4,
                            size_t(width) * 4);
    }
    return true;
}

// Converts width x (height x depth) pixels of format into uploadFormat at out.
void ConvertLevel(int format, int uploadFormat, int width, int height, int depth, const uint8_t* source,
                  uint8_t* out)
{
    // Slices lie back to back, so a volume converts as one tall image: 16x16 with 4 slices becomes
    // a single blit of 16x64.
    const int rows = height * depth;
    // The cast only satisfies the constructor, which takes writable pixels; this image is the
    // source of the blit.
    const ImageReference from(width, rows, int32_t(TextureFormatRowBytes(width, format)), format,
                              const_cast<uint8_t*>(source));
    const ImageReference to(width, rows, int32_t(TextureFormatRowBytes(width, uploadFormat)), uploadFormat, out);
    to.BlitImage(from, kImageBlitCopy);
}

// Asks about the texture currently bound to target, so BindForUpload has to run first.
bool HasImmutableStorage(uint32_t target)
{
    // Starting from 0 makes the answer false when the query fails and writes nothing.
    GLint immutable = 0;
    GLESEntryPoints.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    return immutable != 0;
}

// Replaces the texture of fragment unit 0 and leaves it bound, since the GL calls that follow
// address the texture through its target and not by name.
void BindForUpload(TextureID texture, int dimension)
{
    FindOrCreateGLESTextureName(texture);
    RealGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, static_cast<TextureDimension>(dimension), 0.0f);
    // Rows are handed over tightly packed. With GL's default alignment of 4, a 3-pixel RGB24 row
    // of 9 bytes would be read as 12, and the rows after it would shift.
    GLESEntryPoints.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void ReportUnuploadable(int format)
{
    char text[128];
    std::snprintf(text, sizeof(text), "Texture format %d can not be uploaded on this device", format);
    ErrorString(text);
}
} // namespace

uint32_t TextureFormatToGLInternal(int format, bool srgb)
{
    const GraphicsCapsGLES& gles = gGraphicsCaps.gles;
    // Covers just the RGB24 and RGBA32 cases. The DXT and PVRTC cases test their own caps, because
    // block formats get their sRGB variants from separate extensions.
    const bool srgbForm = srgb && gles.hasSRGB;
    switch (format)
    {
    case kTexFormatAlpha8: return gles.hasTextureStorageExt ? kUploadALPHA8 : GL_ALPHA;
    // Both orders share one GL format, since UploadFormatFor has ARGB4444 pixels reordered to
    // RGBA4444 before they are sent.
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444: return GL_RGBA4;
    case kTexFormatRGB24: return srgbForm && gles.srgbFormat != 0 ? gles.srgbFormat : GL_RGB8;
    case kTexFormatRGBA32: return srgbForm && gles.srgbAlphaFormat != 0 ? gles.srgbAlphaFormat : GL_RGBA8;
    case kTexFormatARGBFloat:
    case kTexFormatRGBAFloat: return GL_RGBA32F;
    case kTexFormatRGB565: return GL_RGB565;
    case kTexFormatR16: return gles.hasTextureStorageExt ? kUploadLUMINANCE8_ALPHA8 : GL_LUMINANCE_ALPHA;
    case kTexFormatDXT1: return srgb && gles.hasNVSRGBFormats ? kGL_SRGB_DXT1_NV : kGL_DXT1;
    case kTexFormatDXT3: return srgb && gles.hasNVSRGBFormats ? kGL_SRGB_DXT3_NV : kGL_DXT3;
    case kTexFormatDXT5: return srgb && gles.hasNVSRGBFormats ? kGL_SRGB_DXT5_NV : kGL_DXT5;
    case kTexFormatBGRA32: return kUploadBGRA8;
    case kTexFormatRHalf: return GL_R16F;
    case kTexFormatRGHalf: return GL_RG16F;
    case kTexFormatRGBAHalf: return GL_RGBA16F;
    case kTexFormatRFloat: return GL_R32F;
    case kTexFormatRGFloat: return GL_RG32F;
    case kTexFormatPVRTC_RGB2: return srgb && gles.hasPVRTCSRGB ? kGL_SRGB_PVRTC_2 : kGL_PVRTC_RGB2;
    case kTexFormatPVRTC_RGBA2: return srgb && gles.hasPVRTCSRGB ? kGL_SRGB_ALPHA_PVRTC_2 : kGL_PVRTC_RGBA2;
    case kTexFormatPVRTC_RGB4: return srgb && gles.hasPVRTCSRGB ? kGL_SRGB_PVRTC_4 : kGL_PVRTC_RGB4;
    case kTexFormatPVRTC_RGBA4: return srgb && gles.hasPVRTCSRGB ? kGL_SRGB_ALPHA_PVRTC_4 : kGL_PVRTC_RGBA4;
    // A zero etcFormat means the caps name no preferred format, and the ETC1 value is used.
    case kTexFormatETC_RGB4: return gles.etcFormat != 0 ? gles.etcFormat : kGL_ETC1;
    case kTexFormatATC_RGB4: return kGL_ATC_RGB;
    case kTexFormatATC_RGBA8: return kGL_ATC_RGBA_INTERPOLATED;
    default: break;
    }
    if (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8)
        return kGL_EAC_ETC2[format - kTexFormatEAC_R];
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return kGL_ASTC[(format - kTexFormatASTC_RGB_4x4) % 6];
    // Zero is the signal callers act on: UploadFormatFor then looks for a conversion to RGBA32,
    // and the upload functions report the format and give up.
    return 0;
}

bool IsCompressedGLFormat(uint32_t internalFormat)
{
    return std::find(std::begin(kCompressedGLFormats), std::end(kCompressedGLFormats), internalFormat) !=
           std::end(kCompressedGLFormats);
}

// The result is an edge length in pixels that UploadTexture turns into a number of levels to leave
// out. Uncompressed formats answer 2, so even their 1x1 level is dropped from a full chain.
int MinMipEdgeForStorage(uint32_t internalFormat, int dimension)
{
    switch (internalFormat)
    {
    case kGL_PVRTC_RGB4:
    case kGL_PVRTC_RGBA4:
    case kGL_SRGB_PVRTC_4:
    // The 4-bit PVRTC formats depend on the dimension, 8 for 2D and 16 otherwise, while the 2-bit
    // ones below use 16 throughout.
    case kGL_SRGB_ALPHA_PVRTC_4: return dimension == kTexDim2D ? 8 : 16;
    case kGL_PVRTC_RGB2:
    case kGL_PVRTC_RGBA2:
    case kGL_SRGB_PVRTC_2:
    case kGL_SRGB_ALPHA_PVRTC_2: return 16;
    default: return IsCompressedGLFormat(internalFormat) ? 4 : 2;
    }
}

// The result has three readings: decompress set means DecodeLevel makes RGBA32, a different format
// without decompress means ConvertLevel blits, and the same format means the caller's bytes go up
// untouched.
GLESUploadFormat UploadFormatFor(int format)
{
    // The range test comes first because format indexes the caps array.
    const bool supported = format >= 0 && format < kTexFormatCount && gGraphicsCaps.supportsTextureFormat[format];
    if (IsCapsCompressedFormat(format) && !supported)
        return {kTexFormatRGBA32, true};
    switch (format)
    {
    case kTexFormatARGB4444: return {kTexFormatRGBA4444, false};
    case kTexFormatARGB32: return {kTexFormatRGBA32, false};
    case kTexFormatBGR24: return {kTexFormatRGB24, false};
    // These two go up as they are where the caps list them, and otherwise are converted to RGBA32.
    case kTexFormatARGBFloat:
    case kTexFormatBGRA32: return {supported ? format : int(kTexFormatRGBA32), false};
    default: break;
    }
    // Formats GL has no form of (16-bit single channel, YUY2) go up as RGBA32 pixels.
    if (!IsCompressedTextureFormat(format) && TextureFormatToGLInternal(format, false) == 0 &&
        IsBlittableTextureFormat(format))
        return {kTexFormatRGBA32, false};
    return {format, false};
}

void UploadTextureLevel(uint32_t target, int dimension, int level, uint32_t internalFormat, int width, int height,
                        int depth, const uint8_t* data, size_t size)
{
    auto& gl = GLESEntryPoints;
    const bool compressed = IsCompressedGLFormat(internalFormat);
    const uint32_t format = GLFormatOf(internalFormat);
    const uint32_t type = GLTypeOf(internalFormat);
    // This has to stay the same test that UploadTexture uses to allocate storage. If the two
    // disagreed, the glTexSubImage calls would address levels that were never allocated, or the
    // glTexImage calls would try to redefine immutable ones.
    if (gGraphicsCaps.gles.hasTextureStorage && CanUseTextureStorage(internalFormat))
    {
        // No compressed branch is needed for volumes here, because UploadTexture decodes their
        // blocks to RGBA32 beforehand.
        if (dimension == kTexDim3D)
            gl.glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, format, type, data);
        else if (compressed)
            gl.glCompressedTexSubImage2D(target, level, 0, 0, width, height, internalFormat, GLsizei(size), data);
        else
            gl.glTexSubImage2D(target, level, 0, 0, width, height, format, type, data);
        return;
    }
    // Without immutable storage each call both defines the level and fills it, so nothing has to
    // be allocated up front.
    if (compressed)
        gl.glCompressedTexImage2D(target, level, internalFormat, width, height, 0, GLsizei(size), data);
    else if (dimension == kTexDim3D)
        gl.glTexImage3D(target, level, GLint(GLInternalArgument(internalFormat)), width, height, depth, 0, format,
                        type, data);
    else
        gl.glTexImage2D(target, level, GLint(GLInternalArgument(internalFormat)), width, height, 0, format, type,
                        data);
}

// faceStride matters for cubes alone; the other dimensions have a single face at offset 0. Invalid
// arguments, a missing device and a format that can not be uploaded answer 0. The texture stays
// bound to unit 0 afterwards.
int UploadTexture(TextureID texture, int dimension, int format, const uint8_t* data, size_t dataSize,
                  size_t faceStride, int width, int height, int depth, int mipCount, int colorSpace)
{
    if (!data || width <= 0 || height <= 0 || depth <= 0 || mipCount <= 0 || !IsValidTextureFormat(format) ||
        !GfxDeviceExists())
        return 0;
    const bool is3D = dimension == kTexDim3D;
    // Color spaces 1 and 2 ask for an sRGB format; other values sample the stored numbers as they
    // are.
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    GLESUploadFormat upload = UploadFormatFor(format);
    const char* family = upload.decompress ? UnsupportedFormatFamily(format) : nullptr;
    if (family)
        PrintConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    // The context takes no compressed 3D images: decode their slices.
    if (is3D && IsCompressedTextureFormat(format))
        upload = {kTexFormatRGBA32, true};
    // Looked up from the upload format, so an sRGB texture decoded on the CPU still gets the sRGB
    // form of RGBA32 where the caps have one.
    const uint32_t internalFormat = TextureFormatToGLInternal(upload.format, srgb);
    // Stops before anything is bound or allocated when GL has no format for the pixels, or when
    // they need a conversion the blitter can not read from.
    if (internalFormat == 0 || (!upload.decompress && upload.format != format && !IsBlittableTextureFormat(format)))
    {
        ReportUnuploadable(format);
        return 0;
    }

    BindForUpload(texture, dimension);
    auto& gl = GLESEntryPoints;
    const uint32_t target = GLTextureTargetOf(dimension);
    int levels = mipCount;
    // Storage is allocated on the first upload only: GL refuses to allocate an immutable texture
    // twice, so later uploads overwrite the existing levels.
    if (gGraphicsCaps.gles.hasTextureStorage && CanUseTextureStorage(internalFormat) && !HasImmutableStorage(target))
    {
        if (is3D)
            gl.glTexStorage3D(target, mipCount, internalFormat, width, height, depth);
        else
            gl.glTexStorage2D(target, mipCount, internalFormat, width, height);
        // Levels below the format's smallest edge are not sent; sampling stops above them.
        if (mipCount >= 2)
        {
            const int edge = MinMipEdgeForStorage(internalFormat, dimension);
            const int smallest = CalculateMipMapCount3D(edge, edge, is3D ? depth : 1);
            // With an edge of 4, whose own chain 4, 2, 1 has three levels, a full 256x256 chain of
            // 9 sends 7, ending at 4x4. A chain shorter than the edge's still sends level 0.
            levels = mipCount < smallest ? 1 : mipCount - smallest + 1;
            // Sampling has to stop at the last level sent, because the storage holds mipCount
            // levels and the rest have no defined contents.
            if (gGraphicsCaps.hasMipMaxLevel)
                gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
        }
    }

    const int faces = dimension == kTexDimCUBE ? 6 : 1;
    // Declared outside the loops so that their memory is reused by later levels and faces.
    TemporaryTextureBuffer temporary, scratch;
    bool reportedUndecodable = false;
    int processed = 0;
    for (int face = 0; face < faces; ++face)
    {
        // Faces are located by their stride and not by where the previous one ended: with a stride
        // of 1000, face 2 starts at byte 2000. Data that ends early drops the remaining faces.
        const size_t faceOffset = faceStride * size_t(face);
        if (faceOffset >= dataSize)
            break;
        // The six cube face targets are consecutive GL values, so the face index can be added to
        // the first one.
        const uint32_t levelTarget = faces == 6 ? uint32_t(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target;
        size_t offset = faceOffset;
        for (int level = 0; level < levels; ++level)
        {
            // Each edge halves, rounds down and stops at 1: 20x5 gives 10x2, 5x1, 2x1 and 1x1.
            const int w = std::max(1, width >> level), h = std::max(1, height >> level);
            const int d = is3D ? std::max(1, depth >> level) : 1;
            // Measured in the caller's format, because it advances through the source; the size
            // sent to GL may differ after conversion.
            const size_t bytes = size_t(ComputeTextureImageSize(w, h, format)) * size_t(d);
            if (offset + bytes > dataSize)
                break; // never read past what the caller handed over
            const uint8_t* source = data + offset;
            offset += bytes;
            if (upload.decompress)
            {
                uint8_t* pixels = temporary.Get(size_t(w) * size_t(h) * size_t(d) * 4);
                if (!pixels)
                    break;
                if (!DecodeLevel(format, w, h, d, source, bytes, scratch, pixels) && !reportedUndecodable)
                {
                    // The level goes up black rather than not at all, so the texture stays complete.
                    char text[160];
                    std::snprintf(text, sizeof(text),
                                  "Texture format %d can not be decoded on this device; it is uploaded black", format);
                    ErrorString(text);
                    reportedUndecodable = true;
                    std::memset(pixels, 0, size_t(w) * size_t(h) * size_t(d) * 4);
                }
                UploadTextureLevel(levelTarget, dimension, level, internalFormat, w, h, d, pixels,
                                   size_t(w) * size_t(h) * size_t(d) * 4);
            }
            else if (upload.format != format)
            {
                const size_t converted = size_t(ComputeTextureImageSize(w, h, upload.format)) * size_t(d);
                uint8_t* pixels = temporary.Get(converted);
                if (!pixels)
                    break;
                ConvertLevel(format, upload.format, w, h, d, source, pixels);
                UploadTextureLevel(levelTarget, dimension, level, internalFormat, w, h, d, pixels, converted);
            }
            else
            {
                UploadTextureLevel(levelTarget, dimension, level, internalFormat, w, h, d, source, bytes);
            }
        }
        // Counts a face even when short data or a failed allocation ended its levels early.
        ++processed;
    }
    return processed;
}

// Writes into a level that must already exist, since nothing is allocated here. Data too short for
// the whole rectangle is ignored without a message.
void UploadTextureSubData2D(TextureID texture, int format, const uint8_t* data, size_t dataSize, int level, int x,
                            int y, int width, int height, int colorSpace)
{
    if (!data || width <= 0 || height <= 0 || level < 0 || !IsValidTextureFormat(format) || !GfxDeviceExists())
        return;
    const size_t bytes = size_t(ComputeTextureImageSize(width, height, format));
    if (bytes > dataSize)
        return;
    const GLESUploadFormat upload = UploadFormatFor(format);
    const uint32_t internalFormat = TextureFormatToGLInternal(upload.format, colorSpace == 1 || colorSpace == 2);
    if (internalFormat == 0 || (!upload.decompress && upload.format != format && !IsBlittableTextureFormat(format)))
    {
        ReportUnuploadable(format);
        return;
    }
    BindForUpload(texture, kTexDim2D);
    auto& gl = GLESEntryPoints;
    // The caller's bytes can go up directly. This can not match a decoded format, whose upload
    // format is RGBA32.
    if (upload.format == format)
    {
        if (IsCompressedGLFormat(internalFormat))
            gl.glCompressedTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, internalFormat, GLsizei(bytes),
                                         data);
        else
            gl.glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GLFormatOf(internalFormat),
                               GLTypeOf(internalFormat), data);
        return;
    }
    TemporaryTextureBuffer temporary, scratch;
    // For a decoded rectangle upload.format is RGBA32, so this is the width * height * 4 bytes
    // that DecodeLevel fills.
    uint8_t* pixels = temporary.Get(size_t(ComputeTextureImageSize(width, height, upload.format)));
    if (!pixels)
        return;
    if (upload.decompress)
    {
        // Blocks the context lacks: the rectangle's own blocks decode alone (black when refused).
        if (!DecodeLevel(format, width, height, 1, data, bytes, scratch, pixels))
            std::memset(pixels, 0, size_t(width) * size_t(height) * 4);
    }
    else
    {
        ConvertLevel(format, upload.format, width, height, 1, data, pixels);
    }
    // Pixels that reach this point were converted or decoded to an uncompressed format, so no
    // compressed variant of the call is needed.
    gl.glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GLFormatOf(internalFormat),
                       GLTypeOf(internalFormat), pixels);
}

// The size is tested while still signed, because a negative value cast to size_t would pass as a
// huge one. The leading :: picks the free function.
void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, int32_t dataSize,
                                    int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t,
                                    int32_t colorSpace, int32_t)
{
    if (dataSize > 0)
        ::UploadTexture(texture, kTexDim2D, format, data, size_t(dataSize), 0, width, height, 1, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t mipLevel,
                                           int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                           int32_t colorSpace)
{
    if (dataSize > 0)
        ::UploadTextureSubData2D(texture, format, data, size_t(dataSize), mipLevel, x, y, width, height, colorSpace);
}

// A face stride of 0 is refused too, as it would make all six faces read the first one's data.
void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t faceDataSize,
                                      int32_t size, int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    if (dataSize > 0 && faceDataSize > 0)
        ::UploadTexture(texture, kTexDimCUBE, format, data, size_t(dataSize), size_t(faceDataSize), size, size, 1,
                        mipCount, colorSpace);
}

// Takes no color space and passes 0, so volumes get no sRGB format.
void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t width,
                                    int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t)
{
    if (dataSize > 0)
        ::UploadTexture(texture, kTexDim3D, format, data, size_t(dataSize), 0, width, height, depth, mipCount, 0);
}
