#pragma once
// What the render-texture and pool tests share: a device that records surface calls (creations,
// destructions, targets, resolves, discards, viewports, flips, grabs) with scripted size checks,
// capabilities scripted for render textures, a log recorder and a render-texture maker.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class RenderTexture;

struct RecordedSurfaceCreation
{
    bool color;
    TextureID texture;
    int width, height, samples, depth, dimension, format;
    uint32_t flags;
    RenderSurfaceBase* surface;
};

class RenderTextureRecordingDevice : public GfxDevice
{
public:
    // Installs itself as the device (the previous one comes back when it goes), with back-buffer
    // surfaces of 640x480.
    RenderTextureRecordingDevice();
    ~RenderTextureRecordingDevice() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 int32_t depth, TextureDimension dim, RenderTextureFormat format,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                 TextureDimension dim, DepthBufferFormat format,
                                                 uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    bool SupportsRenderTextureSize(int32_t width, int32_t height) const override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, int32_t flags, int32_t mask) override;
    void SetViewport(const int32_t rect[4]) override;
    void SetProjectionFlipY(bool flip) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    RenderTextureFormat GetDefaultRTFormat() const override { return kRTFormatARGB32; }
    RenderTextureFormat GetDefaultHDRRTFormat() const override { return kRTFormatARGBHalf; }

    // Null: sizes within the caps' maximum.
    std::function<bool(int, int)> m_SupportsSize;
    bool m_FailColor = false;
    bool m_FailDepth = false;

    std::vector<RecordedSurfaceCreation> m_Created;
    std::vector<std::array<int, 2>> m_SizeQueries;
    int m_LiveSurfaces = 0;
    std::vector<RenderTargetSetup> m_Targets;
    std::vector<std::array<RenderSurfaceBase*, 2>> m_Resolves;
    std::vector<RenderSurfaceBase*> m_Discards;
    std::vector<std::array<int32_t, 4>> m_Viewports;
    std::vector<bool> m_Flips;
    std::vector<std::array<int32_t, 4>> m_Grabs;
    RenderSurfaceBase m_BackColor;
    RenderSurfaceBase m_BackDepth;

private:
    // Makes the surface the creation describes and records both.
    RenderSurfaceHandle RecordSurface(RecordedSurfaceCreation creation);

    GfxDevice* m_Previous;
    RenderSurfaceBase* m_ActiveColor0 = nullptr;
};

// Capabilities of a device that renders to textures of every format and size up to 4096, with
// multisampling (no implicit resolve), native depth and shadow maps and mip-mapped targets; the
// previous record comes back when it goes.
class RenderTextureCaps
{
public:
    RenderTextureCaps();
    ~RenderTextureCaps();
    RenderTextureCaps(const RenderTextureCaps&) = delete;
    RenderTextureCaps& operator=(const RenderTextureCaps&) = delete;

private:
    GraphicsCaps m_Saved;
};

// Every error and warning text logged while it lives.
class RenderTextureLog
{
public:
    RenderTextureLog();
    ~RenderTextureLog();
    RenderTextureLog(const RenderTextureLog&) = delete;
    RenderTextureLog& operator=(const RenderTextureLog&) = delete;
    const std::vector<std::string>& Errors() const;
    const std::vector<std::string>& Warnings() const;
    int Count(const std::string& text) const;
    void Clear();
};

// A described (not created) render texture after its AfterLoad; destroy with DestroySingleObject.
RenderTexture* MakeRenderTexture(int width, int height);
