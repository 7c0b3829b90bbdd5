#pragma once
// GL formats of render textures and depth requests, pixel-transfer parameters of GL internal
// formats, and the GL storage behind render surfaces (textures or renderbuffers).

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

struct RenderSurfaceGLES;

// GL internal format of a render-texture format (0..20); 0 when it has none (Depth, Shadowmap,
// Default, or out of range).
uint32_t RenderTextureFormatToGLInternal(int renderTextureFormat);
// The render-texture format of a GL internal format; 0 for any format without its own entry.
int GLInternalToRenderTextureFormat(uint32_t internalFormat);
// GL depth format of a depth request (0 none, 1 16-bit, 2 24-bit with stencil); 0 for none.
uint32_t DepthRequestToGLFormat(int depthRequest);
// Pixel-transfer format and type of a GL internal format (0 when unknown).
uint32_t GLFormatOf(uint32_t internalFormat);
uint32_t GLTypeOf(uint32_t internalFormat);
// The internal-format argument of glTexImage2D: sized on OpenGL ES 3.0 (hasCoreTextureFormats),
// else the unsized format.
uint32_t GLInternalArgument(uint32_t internalFormat);
// Whether immutable texture storage may hold the format.
bool CanUseTextureStorage(uint32_t internalFormat);

// The GL texture target of a texture dimension (2D for any but 3D and cube).
uint32_t GLTextureTargetOf(int dimension);
// The packed depth-stencil format of the extension, which core headers do not all name.
constexpr uint32_t kGL_DEPTH_STENCIL_OES = 0x84F9;

// The GL name of a texture ID in the device's texture map (0 when none).
uint32_t GetGLESTextureName(TextureID texture);
// The same, making and entering a name with glGenTextures when the ID has none.
uint32_t FindOrCreateGLESTextureName(TextureID texture);

// Size of a surface to create.
struct SurfaceSizeGLES
{
    int width = 0;
    int height = 0;
    int samples = 1;
    bool isBackBuffer = false;
};

// Surface creation flags beyond those of GfxDeviceTypes.h.
enum : uint32_t
{
    kSurfaceCreateSRGB = 0x04,
    kSurfaceCreateShadowMap = 0x08,
};

// A colour surface of a render-texture format: with a texture ID, texture storage (a new GL name
// unless the map has one); else a renderbuffer (the given name, or a new one). Dummy requests
// (flag 0x40) get no GL object. Null when the format has no GL form and no storage is given.
RenderSurfaceGLES* CreateColorSurfaceStorage(int renderTextureFormat, TextureID texture, uint32_t renderbuffer,
                                             int dimension, uint32_t flags, const SurfaceSizeGLES& size);
// A depth surface of a depth request (0 none, 1 16-bit, 2 24-bit with stencil), likewise.
RenderSurfaceGLES* CreateDepthSurfaceStorage(int depthRequest, TextureID texture, uint32_t renderbuffer,
                                             int dimension, uint32_t flags, const SurfaceSizeGLES& size);
// Frees the texture (through the device), the renderbuffer and the record.
void DestroySurfaceStorage(RenderSurfaceGLES* surface);
// A record without GL object (flag 0x40): the shell's back-buffer descriptions.
RenderSurfaceGLES* CreateDummySurface(bool isColor, const SurfaceSizeGLES& size);
// Gives the shell's own GL texture an engine texture ID (a new one when the surface has none, or
// when surface is null) and enters the name in the texture map. Answers the ID.
TextureID AttachShellTexture(RenderSurfaceGLES* surface, uint32_t glTexture);

// The render-texture format of the requested colour surface 0 (back buffer: from its bit depths).
int DefaultRenderTextureFormat();
// Resolves the framebuffer bound now into destination's framebuffer (blit or the Apple resolve).
void ResolveInto(RenderSurfaceGLES* destination);
