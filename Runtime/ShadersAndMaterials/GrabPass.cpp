/*
 * Copies the current render target into a temporary texture for a grab pass and publishes it
 * through the global sheet. The default grab is taken anew on each call, while a named grab is
 * taken once and later passes with the same name only bind it again. Both kinds sit in file-level
 * statics until ReleaseFrameTextures hands them back to the pool or ForgetFrameTextures drops
 * them.
 */
#include "Runtime/ShadersAndMaterials/GrabPass.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ShadersAndMaterials/GlobalTexture.h"
#include "Runtime/ShadersAndMaterials/Pass.h"

#include <vector>

namespace ShaderLab
{
namespace
{
struct NamedGrab
{
    int32_t name;
    RenderTexture* texture;
};

// The frame's grab textures: they live until the camera has rendered.
RenderTexture* s_DefaultGrab = nullptr;
std::vector<NamedGrab> s_NamedGrabs;

constexpr int kGrabDepthFormat = 2;
constexpr int kBilinearFilter = 1;

RenderTexture* TakeGrabTexture(int width, int height, bool hdr)
{
    RenderTexture* texture = GetTempBufferPool().GetTempBuffer(width, height, kGrabDepthFormat,
                                                               hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0, 0, 1);
    if (texture)
        texture->SetName("GrabPass Temp");
    return texture;
}

void CopyCurrentTarget(const RenderTargetHooks& hooks, RenderTexture* texture)
{
    if (!texture || !hooks.currentCameraRenderRect)
        return;
    int32_t rect[4];
    if (!hooks.currentCameraRenderRect(rect))
        return;
    texture->GrabPixels(rect[0], rect[1], rect[2], rect[3]);
    // The sign of the texel size depends on the target the pixels came from, so that target's flip
    // flag is passed on; no active texture counts as not flipped.
    const RenderTexture* active = GetActiveRenderTexture();
    RenderTexture::FixTexelSizeSign(texture, active != nullptr && active->m_FlipWhenActive);
}
} // namespace

void GrabPass::Grab(const Pass& pass)
{
    const RenderTargetHooks& hooks = GetRenderTargetHooks();
    int32_t cameraRect[4];
    if (!hooks.currentCameraPixelRect || !hooks.currentCameraPixelRect(cameraRect))
        return;
    int width = cameraRect[2];
    int height = cameraRect[3];
    // An active render texture decides the size: with a 1920x1080 camera rectangle and a 512x512
    // target, the grab is 512x512.
    if (const RenderTexture* active = GetActiveRenderTexture())
    {
        width = active->GetWidth();
        height = active->GetHeight();
    }
    const bool hdr = hooks.currentCameraHDR && hooks.currentCameraHDR();

    RenderTexture* texture = nullptr;
    const int32_t name = pass.GetGrabTextureName();
    if (name == -1)
    {
        // The previous default grab goes back before a new one is taken, so one at most is held
        // however many unnamed passes run.
        GetTempBufferPool().ReleaseTempBuffer(s_DefaultGrab);
        s_DefaultGrab = texture = TakeGrabTexture(width, height, hdr);
        CopyCurrentTarget(hooks, texture);
    }
    else
    {
        bool found = false;
        for (const NamedGrab& grab : s_NamedGrabs)
            if (grab.name == name)
            {
                // Each named texture is grabbed once per frame, by its first pass.
                texture = grab.texture;
                found = true;
                break;
            }
        if (!found)
        {
            texture = TakeGrabTexture(width, height, hdr);
            // Recorded even when null, so a failed allocation is not tried again for this name
            // until the list is cleared.
            s_NamedGrabs.push_back({name, texture});
            CopyCurrentTarget(hooks, texture);
        }
    }
    if (!texture)
        return;
    texture->SetFilterMode(kBilinearFilter);
    FastPropertyName property;
    // A named grab already carries its property id, which is stored directly; only the default one
    // is looked up by text.
    if (name == -1)
        property = FastPropertyName("_GrabTexture");
    else
        property.index = name;
    SetGlobalTexture(texture, property);
}

void GrabPass::ReleaseFrameTextures()
{
    if (s_DefaultGrab)
        GetTempBufferPool().ReleaseTempBuffer(s_DefaultGrab);
    for (const NamedGrab& grab : s_NamedGrabs)
        if (grab.texture)
            GetTempBufferPool().ReleaseTempBuffer(grab.texture);
    // Comes after the releases, which still need the pointers; afterwards no later Grab can find a
    // texture that went back to the pool.
    ForgetFrameTextures();
}

void GrabPass::ForgetFrameTextures()
{
    s_DefaultGrab = nullptr;
    s_NamedGrabs.clear();
}
} // namespace ShaderLab
