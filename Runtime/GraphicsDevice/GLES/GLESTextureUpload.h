#pragma once
// Texture formats, uploads, grabs and read-back of the OpenGL ES device: engine texture formats to
// GL formats, whole mip chains of 2D, cube and 3D textures and 2D sub-rectangles (converted or
// decoded on the CPU when the context cannot take the format), copies of the bound framebuffer
// into textures, multisample resolves and reads into CPU images.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

struct RenderSurfaceGLES;
class ImageReference;

// GL internal format of an engine texture format; srgb asks for the sRGB variant where the caps
// have one. 0 for formats that are converted before upload (ARGB32 among them).
uint32_t TextureFormatToGLInternal(int format, bool srgb);
// Whether a GL internal format is block-compressed (S3TC, PVRTC, ETC1, ATC, EAC/ETC2, ASTC).
bool IsCompressedGLFormat(uint32_t internalFormat);
// The smallest mip edge that immutable storage gets uploaded for a GL format.
int MinMipEdgeForStorage(uint32_t internalFormat, int dimension);

// The format a texture of this format is uploaded in; decompress is set when the context lacks a
// compressed format and the levels are decoded to RGBA32 first.
struct GLESUploadFormat
{
    int format = 0;
    bool decompress = false;
};
GLESUploadFormat UploadFormatFor(int format);

// Uploads a texture's mip chain: dimension 2D, 3D or cube (6 faces faceStride bytes apart). Never
// reads past dataSize. Answers the number of faces processed.
int UploadTexture(TextureID texture, int dimension, int format, const uint8_t* data, size_t dataSize,
                  size_t faceStride, int width, int height, int depth, int mipCount, int colorSpace);
// One level of the bound texture at target (a 2D, cube-face or 3D target) in a GL internal format.
void UploadTextureLevel(uint32_t target, int dimension, int level, uint32_t internalFormat, int width, int height,
                        int depth, const uint8_t* data, size_t size);
// A rectangle of one level of a 2D texture.
void UploadTextureSubData2D(TextureID texture, int format, const uint8_t* data, size_t dataSize, int level, int x,
                            int y, int width, int height, int colorSpace);

// Whether reading source (into destination, when given) needs a resolve first.
bool NeedsResolve(const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination);
// When the bound colour surface needs a resolve: a one-sample copy of it, whose framebuffer is
// now bound. Null otherwise. The caller rebinds the bound framebuffer and frees it with
// DestroyTemporarySurfaceGLES.
RenderSurfaceGLES* ResolveToTemporary();
void DestroyTemporarySurfaceGLES(RenderSurfaceGLES* surface);
// Copies (x, y, width, height) of the bound framebuffer (source's) to level 0 of destination's
// texture at (0, 0).
void GrabIntoTexture(RenderSurfaceGLES* destination, const RenderSurfaceGLES* source, int x, int y, int width,
                     int height);
// Copies the depth of the bound framebuffer into the surface's depth texture. Answers 0.
int CopyDepthIntoSurface(RenderSurfaceGLES* surface);
// Reads (x, y, width, height) of the bound framebuffer into image at (destX, destY). False for
// image formats it does not read, and the image is left as it was.
bool ReadbackIntoImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY);
