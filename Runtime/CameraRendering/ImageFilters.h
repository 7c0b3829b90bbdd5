#pragma once
// Blits through a material pass and a camera's image-effect chain. A blit draws one full-target quad
// with the source bound as "_MainTex"; the chain calls each registered effect with a source and a
// destination, passing the result on through two temporaries taken before the camera renders and
// returned by the final run (or by the camera's clean-up when that run never happens). The chain
// state is process-wide, so a blit issued from inside an effect sees the running chain's source and
// destination. Main thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <vector>

class Material;
class Object;
class RenderLoop;
class RenderTexture;
class Texture;

// Called with the effect's component, the source and the destination (null: the screen).
using ImageFilterCallback = void (*)(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* component = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsHDRToLDR = false;
    bool afterOpaque = false;
};

class ImageFilters
{
public:
    ImageFilters() = default;
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Into the opaque or the final list, ordered by the component's index on its game object
    // (equal indices keep registration order).
    void AddImageFilter(const ImageFilter& filter);
    // Every entry of both lists with the filter's component and callback.
    void RemoveImageFilter(const ImageFilter& filter);
    // Takes the two temporaries for this render (nothing without filters unless forced).
    void Prepare(bool force, bool hdr, int antiAliasing);
    RenderTexture* GetFirstTemp() const { return m_FirstTemp; }
    RenderTexture* GetSecondTemp() const { return m_SecondTemp; }
    RenderTexture* GetSourceTexture(bool usesTexture, bool rendersDirectly) const;
    RenderTexture* GetLastTarget() const { return m_LastTarget; }
    void DoRender(RenderTexture* destination, bool usesTexture, bool afterOpaque, bool rendersDirectly,
                  bool hdr);
    // Returns whatever temporary the chain still holds (a render that skipped its final run).
    void ReleaseTemporaries();
    bool HasFilters() const { return !m_OpaqueFilters.empty() || !m_FinalFilters.empty(); }
    const std::vector<ImageFilter>& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }

    // "ImageEffects Temp": the camera's pixel size, HDR or default format, sRGB for linear LDR.
    static RenderTexture* GetTempBuffer(bool withDepth, bool hdr, bool linear, int antiAliasing);
    RenderTexture* SwitchToLDRTemp(RenderTexture* texture, bool linear);
    void ReleaseTemp(RenderTexture*& slot);
    // The surfaces a blit into texture (null: the back buffer) renders to; inside a filter the
    // chain's destination keeps the source's depth surface.
    static void GetTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& outColor,
                                  RenderSurfaceHandle& outDepth);

private:
    std::vector<ImageFilter> m_OpaqueFilters;
    std::vector<ImageFilter> m_FinalFilters;
    RenderTexture* m_FirstTemp = nullptr;
    RenderTexture* m_SecondTemp = nullptr;
    RenderTexture* m_LastTarget = nullptr;
};

// Copies source into destination (null: the screen) with "Hidden/BlitCopy"; without a source, grabs
// the current render target's pixels into destination.
void Blit(Texture* source, RenderTexture* destination);
// Draws a full-target quad through pass (-1: every pass) of material; setTarget makes destination
// (face cubeFace, -1 for none) the render target first.
void BlitWithMaterial(Texture* source, RenderTexture* destination, Material& material, int pass,
                      bool setTarget, int cubeFace);
// The copy material, made on first use; null (logged on every attempt) without "Hidden/BlitCopy".
Material* GetBlitCopyMaterial();
void SetBlitTarget(RenderTexture* texture, uint32_t surfaceFlags, int cubeFace);
// Forgets the copy material (tests and engine shutdown; the material itself is destroyed).
void CleanupBlitCopyMaterial();

// Runs the opaque-only (afterOpaque) or final effects of the loop's camera into destination, between
// the camera events around them.
void RenderImageEffects(RenderLoop& loop, RenderTexture* destination, bool afterOpaque);
