// 2D texture uploads of the GLES device. Every format reaches the context in a form it samples:
// the unsized uploads both API versions take, compressed blocks the caps list as supported, and
// RGBA32 pixels for the rest: converted on the CPU, or decoded when the context lacks the block
// format (Mesa has no PVRTC).
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
struct GLESPixelUpload
{
    GLenum format = 0; // also the (unsized) internal format
    GLenum type = 0;
};

// Uncompressed formats the context takes as they are; format 0: convert to RGBA32 first.
GLESPixelUpload DirectPixelUpload(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return {GL_ALPHA, GL_UNSIGNED_BYTE};
    case kTexFormatRGB24: return {GL_RGB, GL_UNSIGNED_BYTE};
    case kTexFormatRGBA32: return {GL_RGBA, GL_UNSIGNED_BYTE};
    case kTexFormatRGB565: return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case kTexFormatRGBA4444: return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    default: return {};
    }
}

// The context's enum for a block format; 0 when it has none here.
GLenum CompressedInternalFormat(int format)
{
    switch (format)
    {
    // ETC1 blocks are ETC2 RGB blocks: OpenGL ES 3 takes them as those.
    case kTexFormatETC_RGB4: return gGraphicsCaps.supportsTextureFormat[kTexFormatETC2_RGB] ? 0x9274 : 0x8D64;
    case kTexFormatEAC_R: return 0x9270;
    case kTexFormatEAC_R_SIGNED: return 0x9271;
    case kTexFormatEAC_RG: return 0x9272;
    case kTexFormatEAC_RG_SIGNED: return 0x9273;
    case kTexFormatETC2_RGB: return 0x9274;
    case kTexFormatETC2_RGBA1: return 0x9276;
    case kTexFormatETC2_RGBA8: return 0x9278;
    case kTexFormatPVRTC_RGB4: return 0x8C00;
    case kTexFormatPVRTC_RGB2: return 0x8C01;
    case kTexFormatPVRTC_RGBA4: return 0x8C02;
    case kTexFormatPVRTC_RGBA2: return 0x8C03;
    default: return 0;
    }
}

bool DecodableOnTheCpu(int format)
{
    return (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatETC_RGB4) ||
           (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8);
}
} // namespace

void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int32_t dataSize,
                                    int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t,
                                    int32_t, int32_t)
{
    if (data == nullptr || width <= 0 || height <= 0 || mipCount <= 0 || !IsValidTextureFormat(format))
        return;
    const GLenum compressed = gGraphicsCaps.supportsTextureFormat[format] ? CompressedInternalFormat(format) : 0;
    const GLESPixelUpload direct = DirectPixelUpload(format);
    const bool decode = IsCompressedTextureFormat(format) && compressed == 0;
    if (decode && !DecodableOnTheCpu(format))
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Texture format %d can not be uploaded on this device", int(format));
        ErrorString(text);
        return;
    }
    if (!IsCompressedTextureFormat(format) && direct.format == 0 && !IsBlittableTextureFormat(format))
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Texture format %d can not be uploaded on this device", int(format));
        ErrorString(text);
        return;
    }
    FindOrCreateGLESTextureName(texture);
    SetTexture(kShaderFragment, 0, 0, texture, dim, 0.0f);
    auto& gl = GLESEntryPoints;
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum target = GL_TEXTURE_2D;
    std::vector<uint8_t> pixels;
    int64_t offset = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        const int w = std::max(1, width >> level), h = std::max(1, height >> level);
        const int64_t bytes = ComputeTextureImageSize(w, h, format);
        if (offset + bytes > int64_t(dataSize))
            break; // never read past what the caller handed over
        const uint8_t* levelData = data + offset;
        offset += bytes;
        if (compressed != 0)
        {
            gl.glCompressedTexImage2D(target, level, compressed, w, h, 0, GLsizei(bytes), levelData);
            continue;
        }
        if (direct.format != 0)
        {
            gl.glTexImage2D(target, level, GLint(direct.format), w, h, 0, direct.format, direct.type, levelData);
            continue;
        }
        pixels.assign(size_t(w) * size_t(h) * 4, 0);
        if (decode)
        {
            if (!DecompressNativeTextureFormat(format, w, h, levelData, size_t(dataSize - (offset - bytes)), w, h,
                                               pixels.data()))
                break;
        }
        else
        {
            const ImageReference source(w, h, int32_t(TextureFormatRowBytes(w, format)), format,
                                        const_cast<uint8_t*>(levelData));
            ImageReference(w, h, w * 4, kTexFormatRGBA32, pixels.data()).BlitImage(source, kImageBlitCopy);
        }
        gl.glTexImage2D(target, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
}
