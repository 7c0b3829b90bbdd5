#include "Runtime/CameraRendering/ImageFilters.h"

#include "Runtime/CameraRendering/RenderLoop.h"

ImageFilters::~ImageFilters() = default;
void ImageFilters::AddImageFilter(const ImageFilter&) {}
void ImageFilters::RemoveImageFilter(const ImageFilter&) {}
void ImageFilters::Prepare(bool, bool, int) {}
RenderTexture* ImageFilters::GetSourceTexture(bool, bool) const
{
    return m_FirstTemp;
}
void ImageFilters::DoRender(RenderTexture*, bool, bool, bool, bool) {}
void ImageFilters::ReleaseTemporaries() {}
RenderTexture* ImageFilters::GetTempBuffer(bool, bool, bool, int)
{
    return nullptr;
}
RenderTexture* ImageFilters::SwitchToLDRTemp(RenderTexture* texture, bool)
{
    return texture;
}
void ImageFilters::ReleaseTemp(RenderTexture*&) {}
void ImageFilters::GetTargetSurfaces(RenderTexture*, RenderSurfaceHandle&, RenderSurfaceHandle&) {}

void Blit(Texture*, RenderTexture*) {}
void BlitWithMaterial(Texture*, RenderTexture*, Material&, int, bool, int) {}
Material* GetBlitCopyMaterial()
{
    return nullptr;
}
void SetBlitTarget(RenderTexture*, uint32_t, int) {}
void CleanupBlitCopyMaterial() {}
void RenderImageEffects(RenderLoop&, RenderTexture*, bool) {}
