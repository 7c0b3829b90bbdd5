/*
 * Runs a camera's image effects as a chain of texture-to-texture steps and supplies the
 * full-screen blits they draw with. Prepare takes two temporaries from the pool,
 * RenderImageEffects runs the opaque chain and later the final chain through DoRender, and the
 * final run gives the temporaries back. While a chain runs, its source and destination sit in a
 * file-wide state that GetTargetSurfaces reads, so a blit issued inside an effect can share the
 * source's depth. The filter lists are kept in component order, which is the order effects run in.
 */
#include "Runtime/CameraRendering/ImageFilters.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/GraphicsResources/ViewportRects.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ViewportClear.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Object hide flags of the copy material: kept out of scenes, saves and unloads.
constexpr int kBlitMaterialHideFlags = 61;
constexpr int kLightmapUsageRGBM = 6;

// Made on first use and held until CleanupBlitCopyMaterial destroys it.
Material* s_BlitCopyMaterial = nullptr;
bool s_ImageFiltersUnsupportedLogged = false;

// The running chain, read by GetTargetSurfaces (a blit from inside an effect).
struct ImageFilterChainState
{
    bool insideFilter = false;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};
// DoRender saves this on entry and restores it on exit, so a camera rendered from inside an effect
// does not disturb the outer chain.
ImageFilterChainState s_ChainState;

const FastPropertyName& BlitMainTexPropertyName()
{
    static const FastPropertyName name("_MainTex");
    return name;
}

bool ImageFiltersLinear()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetColorSpaceInUse() == 1;
}

bool ImageFiltersSupported()
{
    return GetGraphicsCaps().npotRenderTextureSupport != 0 && RenderTexturesAvailable();
}

int ImageFilterComponentIndex(const ImageFilter& filter)
{
    Component* component = dynamic_cast<Component*>(filter.component);
    GameObject* owner = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    // A filter without a component or owner gets -1 and therefore sorts ahead of those with one.
    return owner != nullptr ? owner->GetComponentIndex(component) : -1;
}

bool IsBackBufferSurface(const RenderSurfaceHandle& surface)
{
    return surface.object != nullptr && surface.object->backBuffer != 0;
}

Camera* CurrentRenderingCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    RenderManagerCamera* current = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // Looked up again by instance ID, so a current camera that is no longer alive gives null.
    return current != nullptr ? DereferenceAs<Camera>(current->GetInstanceID()) : nullptr;
}


void ImageFilterSurfaceSize(const RenderSurfaceHandle& surface, int& width, int& height, int& samples)
{
    width = surface.object != nullptr ? surface.object->width : 0;
    height = surface.object != nullptr ? surface.object->height : 0;
    // Sample counts of 0 and 1 both mean no multisampling, so both are reported as 1 and compare
    // equal.
    samples = surface.object != nullptr ? std::max<int>(1, surface.object->samples) : 1;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Blits

Material* GetBlitCopyMaterial()
{
    if (s_BlitCopyMaterial != nullptr)
        return s_BlitCopyMaterial;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    if (shader == nullptr)
    {
        // The failure is not remembered: a later call looks for the shader again, and logs again
        // if it is still not there.
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    s_BlitCopyMaterial = Material::CreateMaterial(shader, kBlitMaterialHideFlags);
    return s_BlitCopyMaterial;
}

void CleanupBlitCopyMaterial()
{
    if (s_BlitCopyMaterial != nullptr)
        DestroySingleObject(s_BlitCopyMaterial);
    // Cleared so that the next blit makes a new material instead of using the destroyed one.
    s_BlitCopyMaterial = nullptr;
}

void SetBlitTarget(RenderTexture* texture, uint32_t surfaceFlags, int cubeFace)
{
    RenderSurfaceHandle color, depth;
    // Going through the chain's choice of surfaces, and not the texture's own, is what lets a blit
    // inside an effect keep the shared depth surface.
    ImageFilters::GetTargetSurfaces(texture, color, depth);
    RenderTexture::SetActiveSurfaces(1, &color, depth, texture, 0, cubeFace, int(surfaceFlags));
    SetSRGBWriteForTarget(texture);
}

void Blit(Texture* source, RenderTexture* destination)
{
    // No source but a destination means copying what is on the current target. With both null the
    // call goes on to an ordinary blit that binds no texture.
    if (source == nullptr && destination != nullptr)
    {
        Rectf rect;
        if (Camera* camera = CurrentRenderingCamera())
        {
            RenderTexture* current = camera->GetCurrentTargetTexture();
            RenderTexture* own = DereferenceAs<RenderTexture>(camera->GetTargetTexture().GetInstanceID());
            // When the camera is drawing into a texture other than its own target, such as a chain
            // temporary, the whole of that texture is taken; otherwise the camera's pixel
            // rectangle is.
            if (current != nullptr && current != own)
                rect = Rectf(0.0f, 0.0f, float(current->GetWidth()), float(current->GetHeight()));
            else
                rect = camera->ComputePixelRect(false);
        }
        else
            rect = Rectf(0.0f, 0.0f, float(destination->GetGLWidth()), float(destination->GetGLHeight()));
        int32_t r[4];
        RoundRectToInt(rect, r);
        destination->GrabPixels(r[0], r[1], r[2], r[3]);
        return;
    }
    if (Material* material = GetBlitCopyMaterial())
        BlitWithMaterial(source, destination, *material, -1, true, -1);
}

void BlitWithMaterial(Texture* source, RenderTexture* destination, Material& material, int pass,
                      bool setTarget, int cubeFace)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = GetActiveRenderTexture();
    const bool multisampled = active != nullptr && active->GetAntiAliasing() > 1;
    // A multisampled active texture forces the target to be set again even when the caller asked
    // to leave it, and passes a different surface flag for it.
    if (setTarget || multisampled)
        SetBlitTarget(destination, multisampled ? 2u : 0u, cubeFace);

    const FastPropertyName& mainTex = BlitMainTexPropertyName();
    bool resetMainTex = false;
    bool flip = false;
    float u = 1.0f, v = 1.0f;
    if (source != nullptr)
    {
        if (material.HasProperty(mainTex.index))
        {
            material.SetTexture(mainTex.index, source);
            resetMainTex = true;
        }
        // A negative texel height marks a texture stored upside down, so the quad is flipped to
        // match.
        flip = source->GetTexelSizeY() < 0.0f;
        if (source->GetUsageMode() == kLightmapUsageRGBM && source->GetGLWidth() > 0 &&
            source->GetGLHeight() > 0)
        {
            // The image may fill just part of its storage, so the coordinates stop at the data's
            // edge: 100 texels of data in a width of 128 give u = 0.78125. The size tests above
            // keep this from dividing by zero.
            u = float(source->GetDataWidth()) / float(source->GetGLWidth());
            v = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }

    DeviceMatricesState matrices;
    // The quad needs its own projection; the caller's matrices are captured first and come back on
    // the last line, also after an invalid pass.
    matrices.Capture(device);
    LoadOrthoProjection(-1.0f, 100.0f, false, device);

    const int count = material.GetPassCount();
    Shader* shader = material.GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    GlobalShaderState& passContext = GetGlobalShaderState();
    if (pass == -1 || (pass >= 0 && pass < count))
    {
        // The range is half open. With two passes, -1 gives 0 to 2 and draws both, while pass 1
        // gives 1 to 2 and draws the second alone.
        const int first = pass == -1 ? 0 : pass;
        const int last = pass == -1 ? count : pass + 1;
        for (int p = first; p < last; ++p)
        {
            const VertexChannelBindings* channels = material.SetPass(p, passContext, subShader);
            if (channels != nullptr)
                DrawFullScreenQuad(device, channels, flip, u, v);
        }
    }
    else
    {
        char text[512];
        std::snprintf(text, sizeof(text),
                      "Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                      material.GetName(), count);
        ErrorString(text);
    }

    // Unbound again so that a shared material does not keep pointing at a texture that may soon
    // return to the pool.
    if (resetMainTex)
        material.SetTexture(mainTex.index, nullptr);
    matrices.Restore();
}

// ---------------------------------------------------------------------------------------------
// The chain

// The camera's destroy preparation returned the temporaries (CleanupAfterRendering); the destructor
// may run on the deleting thread.
ImageFilters::~ImageFilters() = default;

void ImageFilters::GetTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& outColor,
                                     RenderSurfaceHandle& outDepth)
{
    if (texture == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        outColor = device.GetBackBufferColorSurface();
        outDepth = device.GetBackBufferDepthSurface();
        return;
    }
    // A texture has no surfaces to hand out until it is created.
    if (!texture->IsCreated())
        texture->Create();
    RenderTexture* source = s_ChainState.source;
    // Applies to the chain's final destination and not to textures between effects. With equal
    // sizes it is paired with the source's depth, so an effect can test against the depth already
    // drawn.
    if (s_ChainState.insideFilter && texture == s_ChainState.destination && source != nullptr &&
        source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight())
    {
        if (!source->IsCreated())
            source->Create();
        outColor = texture->GetColorSurfaceHandle();
        outDepth = source->GetDepthSurfaceHandle();
        return;
    }
    outColor = texture->GetColorSurfaceHandle();
    outDepth = texture->GetDepthSurfaceHandle();
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_OpaqueFilters : m_FinalFilters;
    const int key = ImageFilterComponentIndex(filter);
    size_t insertAt = 0;
    // Searches from the back for the last filter whose index is not above the new one and inserts
    // behind it, so equals keep the order they were added in. With indices 1, 3, 3, 5, a new 3
    // goes to position 3; if all are larger it goes to the front.
    for (size_t i = list.size(); i > 0; --i)
    {
        if (ImageFilterComponentIndex(list[i - 1]) <= key)
        {
            insertAt = i;
            break;
        }
    }
    list.insert(list.begin() + std::ptrdiff_t(insertAt), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    auto matches = [&filter](const ImageFilter& f)
    { return f.component == filter.component && f.callback == filter.callback; };
    // Both lists are searched whatever the filter's afterOpaque says, and each entry with the same
    // component and callback goes.
    m_OpaqueFilters.erase(std::remove_if(m_OpaqueFilters.begin(), m_OpaqueFilters.end(), matches),
                          m_OpaqueFilters.end());
    m_FinalFilters.erase(std::remove_if(m_FinalFilters.begin(), m_FinalFilters.end(), matches),
                         m_FinalFilters.end());
}

RenderTexture* ImageFilters::GetTempBuffer(bool withDepth, bool hdr, bool linear, int antiAliasing)
{
    GfxDevice& device = GetGfxDevice();
    const int format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    const int readWrite = linear && !hdr ? 2 : 1;
    // The texture belongs to the pool, and whoever asks for it must see that it is released there.
    RenderTexture* texture =
        GetTempBufferPool().GetTempBuffer(-1, -1, withDepth ? 2 : 0, format, 0, readWrite, antiAliasing);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("ImageEffects Temp");
    RenderTexture::FixTexelSizeSign(texture, true);
    return texture;
}

void ImageFilters::Prepare(bool force, bool hdr, int antiAliasing)
{
    // Without filters no temporaries are made unless the caller forces it, and the members keep
    // their values.
    if (!HasFilters() && !force)
        return;
    if (!ImageFiltersSupported())
    {
        if (!s_ImageFiltersUnsupportedLogged)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        // Set after the first report so that the message does not repeat each frame.
        s_ImageFiltersUnsupportedLogged = true;
        return;
    }
    const bool linear = ImageFiltersLinear();
    // The first temporary gets depth because the scene is drawn into it. Both members are
    // overwritten here, so an earlier pair must already have been released.
    m_FirstTemp = GetTempBuffer(true, hdr, linear, antiAliasing);
    bool secondHDR = hdr;
    // The second temporary receives the opaque chain's result, so a single opaque filter that
    // converts to low range means it no longer needs the high-range format.
    for (const ImageFilter& filter : m_OpaqueFilters)
        if (filter.transformsHDRToLDR)
            secondHDR = false;
    m_SecondTemp = GetTempBuffer(false, secondHDR, linear, antiAliasing);
}

RenderTexture* ImageFilters::GetSourceTexture(bool usesTexture, bool rendersDirectly) const
{
    // This must agree with DoRender, which sends the opaque chain into the second temporary when
    // final filters follow without direct rendering, or when a texture is used. In the other
    // cases, and without opaque filters, the image is still in the first.
    if (m_OpaqueFilters.empty() || (m_FinalFilters.empty() && !usesTexture) ||
        (rendersDirectly && !usesTexture))
        return m_FirstTemp;
    return m_SecondTemp;
}

RenderTexture* ImageFilters::SwitchToLDRTemp(RenderTexture* texture, bool linear)
{
    if (texture == nullptr)
        return nullptr;
    // The replacement is taken before the old buffer goes back, so the pool cannot return the same
    // texture.
    RenderTexture* replacement = GetTempBuffer(false, false, linear, 1);
    GetTempBufferPool().ReleaseTempBuffer(texture);
    // Either member may be the buffer just released, so both are redirected; otherwise
    // ReleaseTemporaries would release it a second time.
    if (m_FirstTemp == texture)
        m_FirstTemp = replacement;
    if (m_SecondTemp == texture)
        m_SecondTemp = replacement;
    return replacement;
}

void ImageFilters::ReleaseTemp(RenderTexture*& slot)
{
    if (slot == nullptr)
        return;
    // Copied first, because the slot may itself be one of the members cleared below.
    RenderTexture* texture = slot;
    GetTempBufferPool().ReleaseTempBuffer(texture);
    if (m_FirstTemp == texture)
        m_FirstTemp = nullptr;
    if (m_SecondTemp == texture)
        m_SecondTemp = nullptr;
    slot = nullptr;
}

void ImageFilters::ReleaseTemporaries()
{
    // The last target must not go on naming a texture that the pool may hand to someone else.
    if (m_LastTarget == m_FirstTemp || m_LastTarget == m_SecondTemp)
        m_LastTarget = nullptr;
    if (m_FirstTemp != nullptr)
        GetTempBufferPool().ReleaseTempBuffer(m_FirstTemp);
    // The comparison keeps one buffer held in both members from being released twice.
    if (m_SecondTemp != nullptr && m_SecondTemp != m_FirstTemp)
        GetTempBufferPool().ReleaseTempBuffer(m_SecondTemp);
    m_FirstTemp = nullptr;
    m_SecondTemp = nullptr;
}

void ImageFilters::DoRender(RenderTexture* destination, bool usesTexture, bool afterOpaque,
                            bool rendersDirectly, bool hdr)
{
    if (!ImageFiltersSupported())
        return;
    GfxDevice& device = GetGfxDevice();
    const bool linear = ImageFiltersLinear();
    m_LastTarget = GetActiveRenderTexture();

    RenderTexture* source;
    if (afterOpaque)
    {
        source = m_FirstTemp;
        // More steps will read the result, so it goes to the second temporary in place of the
        // caller's destination.
        if ((!m_FinalFilters.empty() && !rendersDirectly) || usesTexture)
            destination = m_SecondTemp;
    }
    else
        source = GetSourceTexture(usesTexture, rendersDirectly);

    // The flag stays off until an effect runs, so target lookups between steps use each texture's
    // own depth.
    const ImageFilterChainState saved = s_ChainState;
    s_ChainState.insideFilter = false;
    s_ChainState.source = source;
    s_ChainState.destination = destination;

    // copied: an effect may unregister itself while it runs
    const std::vector<ImageFilter> list = afterOpaque ? m_OpaqueFilters : m_FinalFilters;
    // Collects the buffers this run takes from the pool, so that they can be returned at the end.
    std::vector<RenderTexture*> made;
    // The chain alternates between two buffers. With three filters and source A, the first writes
    // a new buffer B, the second reads B and writes A, and the third reads A and writes the
    // destination, so a long chain needs no more than a short one.
    RenderTexture* spare = nullptr;
    bool currentHDR = hdr;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ImageFilter& filter = list[i];
        RenderTexture* output;
        if (i + 1 == list.size())
            output = destination;
        else
        {
            // The first converting filter that is not last moves the chain to low range. A spare
            // already in hand has the old format and is exchanged, and the list of made buffers
            // follows it so the released one is not returned again.
            if (filter.transformsHDRToLDR && currentHDR)
            {
                RenderTexture* before = spare;
                spare = SwitchToLDRTemp(spare, linear);
                std::replace(made.begin(), made.end(), before, spare);
                currentHDR = false;
            }
            if (spare == nullptr)
            {
                spare = GetTempBuffer(false, currentHDR, linear, 1);
                made.push_back(spare);
            }
            output = spare;
        }

        // Must be set before the surfaces are looked up, as the depth sharing depends on it.
        s_ChainState.insideFilter = true;
        RenderSurfaceHandle color, depth;
        GetTargetSurfaces(output, color, depth);
        // The effect is about to overwrite its output, so the old colour need not be loaded; the
        // back buffer is left out of this.
        if (color.IsValid() && !IsBackBufferSurface(color))
            device.DiscardContents(color);
        // Depth shared with the source still holds the scene's depth, so discarding it would lose
        // data later steps read.
        const bool keepDepth = s_ChainState.source != nullptr &&
                               (depth.object == s_ChainState.source->GetDepthSurfaceHandle().object ||
                                IsBackBufferSurface(depth));
        // the invalidate hint does nothing on the devices here; a shared depth surface is kept
        if (!keepDepth && depth.IsValid())
            device.DiscardContents(depth);
        if (filter.callback != nullptr)
            filter.callback(filter.component, source, output);
        s_ChainState.insideFilter = false;

        RenderTexture* nextSpare = source;
        if (filter.transformsHDRToLDR && hdr && source != nullptr && !currentHDR)
        {
            // After the conversion the input is still a high-range buffer and must not become the
            // next spare. It is returned now and its entry in the list is nulled; nextSpare still
            // holds the old address for that search, since ReleaseTemp clears source.
            ReleaseTemp(source);
            std::replace(made.begin(), made.end(), nextSpare, static_cast<RenderTexture*>(nullptr));
            nextSpare = nullptr;
        }
        spare = nextSpare;
        if (spare != nullptr)
            RenderTexture::FixTexelSizeSign(spare, true);
        // The output of this step is the input of the next, and the shared state has to say the
        // same for blits inside the next effect.
        source = output;
        s_ChainState.source = source;
    }

    bool blitted = false;
    // With no final filter to do it, the image in the temporary still has to reach the
    // destination.
    if (!afterOpaque && usesTexture && list.empty())
    {
        ::Blit(source, destination);
        blitted = true;
    }

    RenderTexture* chainSource = s_ChainState.source;
    if (chainSource != nullptr && s_ChainState.destination != nullptr)
    {
        const RenderSurfaceHandle sourceDepth = chainSource->GetDepthSurfaceHandle();
        const RenderSurfaceHandle activeDepth = device.GetActiveRenderDepthSurface();
        int aw, ah, as, sw, sh, ss;
        ImageFilterSurfaceSize(activeDepth, aw, ah, as);
        ImageFilterSurfaceSize(sourceDepth, sw, sh, ss);
        // Later drawing needs the chain's depth, so it is attached beside the active colour when
        // it is not there already. Colour and depth bound together must match in size and sample
        // count, so any difference leaves the binding alone.
        if (sourceDepth.IsValid() && sourceDepth.object != activeDepth.object && aw == sw && ah == sh &&
            as == ss)
        {
            RenderSurfaceHandle activeColor = device.GetActiveRenderColorSurface(0);
            RenderTexture::SetActiveSurfaces(1, &activeColor, sourceDepth, s_ChainState.destination, 0, -1,
                                             0);
        }
    }

    if (!list.empty() || blitted)
        m_LastTarget = destination;

    // The two members are released by ReleaseTemporaries and the destination belongs to the
    // caller, so those are passed over here.
    for (RenderTexture* texture : made)
        if (texture != nullptr && texture != m_FirstTemp && texture != m_SecondTemp && texture != destination)
            GetTempBufferPool().ReleaseTempBuffer(texture);

    // After the opaque chain the temporaries are still in use; the final chain is the last to read
    // them.
    if (!afterOpaque)
        ReleaseTemporaries();
    // A blit may have left this on for its target, and drawing after the chain must not inherit
    // it.
    device.SetSRGBWrite(false);
    s_ChainState = saved;
}

void RenderImageEffects(RenderLoop& loop, RenderTexture* destination, bool afterOpaque)
{
    Camera& camera = loop.GetCamera();
    GlobalShaderState& passContext = GetGlobalShaderState();
    camera.ExecuteCommandBuffers(
        afterOpaque ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects, passContext);
    ImageFilters& filters = loop.GetImageFilters();
    const bool usesTexture = camera.NeedsImageEffectTarget();
    const bool rendersDirectly = filters.HasFilters() && camera.RendersDirectly(usesTexture);
    if (rendersDirectly)
    {
        // When the camera draws straight to its target, no temporary holds the image, so it is
        // copied into the texture the chain will read first. An opaque call without opaque filters
        // has nothing to feed and skips the copy.
        RenderTexture* grab = afterOpaque
                                  ? (filters.GetOpaqueFilters().empty() ? nullptr : filters.GetFirstTemp())
                                  : filters.GetSourceTexture(usesTexture, true);
        if (grab != nullptr)
        {
            int32_t r[4];
            RoundRectToInt(camera.ComputePixelRect(false), r);
            // The copy is cut to the texture's size: a view 1920 wide into a texture of 1280
            // copies 1280.
            r[2] = std::min<int32_t>(r[2], grab->GetGLWidth());
            r[3] = std::min<int32_t>(r[3], grab->GetGLHeight());
            grab->GrabPixels(r[0], r[1], r[2], r[3]);
            RenderTexture::FixTexelSizeSign(grab, false);
        }
    }
    filters.DoRender(destination, usesTexture, afterOpaque, rendersDirectly, camera.IsRenderingWithHDR());
    // without a chain texture the camera keeps rendering into its own target
    if (afterOpaque && !rendersDirectly)
        if (RenderTexture* source = filters.GetSourceTexture(usesTexture, false))
            camera.SetCurrentTargetTexture(source);
    // Runs after the target switch above, so these buffers already see the new current target.
    camera.ExecuteCommandBuffers(
        afterOpaque ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects, passContext);
}
