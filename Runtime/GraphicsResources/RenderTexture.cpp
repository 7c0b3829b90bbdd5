/*
 * Turns a set of texture settings into device surfaces that can be rendered into, and takes them
 * down again on release, destruction or a lost device. The setters here refuse changes once the
 * surfaces exist, because Create builds the surfaces from those values. Create checks the settings
 * against the device's abilities, and DestroySurfaces undoes its work, including the memory it
 * reported. AfterLoad brings stored values into range and puts the texture on a global list, which
 * ReleaseAll walks to drop surfaces while keeping the objects.
 */
#include "Runtime/GraphicsResources/RenderTexture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

ORVEX_IMPLEMENT_OBJECT_CLASS(RenderTexture)

namespace
{
// The bool exists for its initialiser: the class and the lost-device hook are registered during
// static initialisation.
const bool s_RenderTextureProvided = [] {
    ProvideEngineClassRegistration(
        ClassRegistration{RenderTexture::kClassID, &RenderTexture::RegisterClass, nullptr, nullptr, nullptr});
    // A lost device: the surfaces are made again on next use.
    SetDeviceRenderTextureReleaseHook(&RenderTexture::ReleaseAll);
    return true;
}();

// Colour and depth flags use separate bits, and kFlagNoStorage is passed for either kind of
// surface.
constexpr uint32_t kColorFlagMipmap = 0x02;
constexpr uint32_t kColorFlagSRGB = 0x04;
constexpr uint32_t kDepthFlagShadowMap = 0x08;
constexpr uint32_t kColorFlagCreateHint = 0x10;
constexpr uint32_t kDepthFlagCreateHint = 0x20;
constexpr uint32_t kFlagNoStorage = 0x40;
constexpr uint32_t kColorFlagGenerateMips = 0x80;
constexpr uint32_t kColorFlagResolveTarget = 0x200;

constexpr int kLastColorFormat = kRTFormatCount - 1;
constexpr int kLastDepthFormat = kDepthFormat24;

// Bytes per pixel of each colour format (the native depth formats count 0, see below).
constexpr int kColorBytesPerPixel[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8,
                                                     16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
constexpr int kDepthBytesPerPixel[kLastDepthFormat + 1] = {0, 2, 4};

bool IsPowerOfTwo(int value)
{
    // Clearing the lowest set bit leaves 0 for a power of two: 8 & 7 is 0, but 6 & 5 is 4. The
    // first test keeps out 0 and negative values.
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsLinearColorSpace()
{
    // Without player settings the colour space counts as not linear, which also turns sRGB writes
    // off.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->m_ActiveColorSpace == 1;
}

// Depends on the device as well as the format: where native support is lacking, the same format is
// made as an ordinary colour surface.
bool IsNativeDepthFormat(int colorFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (colorFormat == kRTFormatShadowmap && caps.hasNativeShadowMap) ||
           (colorFormat == kRTFormatDepth && caps.hasNativeDepthTexture);
}

// Rounds down: 1024 gives 10 and 1000 gives 9. Values of 1 or less give 0.
int FloorLog2(int value)
{
    int result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

// Swaps the two symbolic default formats for the device's real ones; without a device they are
// returned as they are.
int ReplaceDefaultFormat(int format)
{
    if (!GfxDeviceExists())
        return format;
    if (format == kRTFormatDefault)
        return GetGfxDevice().GetDefaultRTFormat();
    if (format == kRTFormatDefaultHDR)
        return GetGfxDevice().GetDefaultHDRRTFormat();
    return format;
}

int DefaultHDRFormat()
{
    return GfxDeviceExists() ? int(GetGfxDevice().GetDefaultHDRRTFormat()) : int(kRTFormatDefaultHDR);
}
} // namespace

// ---- the global list ----

class RenderTextureList
{
public:
    // Returned by reference so that Unlink and PushBack can assign to the head as they would to a
    // neighbour's link.
    static RenderTexture*& Head()
    {
        static RenderTexture* head = nullptr;
        return head;
    }
    static RenderTexture*& Tail()
    {
        static RenderTexture* tail = nullptr;
        return tail;
    }
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    static void Unlink(RenderTexture* texture)
    {
        // The flag is needed because the only entry in the list has two null links, just like a
        // texture outside it.
        if (!texture->m_InList)
            return;
        (texture->m_ListPrevious ? texture->m_ListPrevious->m_ListNext : Head()) = texture->m_ListNext;
        (texture->m_ListNext ? texture->m_ListNext->m_ListPrevious : Tail()) = texture->m_ListPrevious;
        texture->m_ListPrevious = texture->m_ListNext = nullptr;
        texture->m_InList = false;
        --Count();
    }
    static void PushBack(RenderTexture* texture)
    {
        // A texture that is already listed moves to the tail instead of being entered twice, so
        // AfterLoad may run again on the same object.
        Unlink(texture);
        texture->m_ListPrevious = Tail();
        texture->m_ListNext = nullptr;
        (Tail() ? Tail()->m_ListNext : Head()) = texture;
        Tail() = texture;
        texture->m_InList = true;
        ++Count();
    }
    static RenderTexture* Next(RenderTexture* texture) { return texture->m_ListNext; }
};

int GetRenderTextureListCount()
{
    return RenderTextureList::Count();
}

// ---- the object ----

RenderTexture::RenderTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
    m_TextureSettings.m_WrapMode = 1;
    // The second ID is meant for a depth surface that shaders can sample. It stays 0 when there is
    // no device.
    if (GfxDeviceExists())
        m_SecondaryTextureID = GetGfxDevice().CreateTextureID();
}

// The surfaces, the list entry and the second ID went in PrepareForDestroy, on the main thread.
RenderTexture::~RenderTexture() = default;

void RenderTexture::PrepareForDestroy()
{
    // The surfaces go first, while the texture IDs they were created with are still held.
    Release();
    RenderTextureList::Unlink(this);
    if (m_SecondaryTextureID != 0 && GfxDeviceExists())
        GetGfxDevice().FreeTextureID(m_SecondaryTextureID);
    // Cleared so that a second call cannot free the same ID again.
    m_SecondaryTextureID = 0;
    Super::PrepareForDestroy();
}

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Values pass through locals, so writing leaves the members alone and only reading stores them
    // back.
    int32_t width = m_Width, height = m_Height, antiAliasing = m_AntiAliasing;
    int32_t depthFormat = m_DepthFormat, colorFormat = m_ColorFormat;
    bool mipMap = m_MipMap, generateMips = m_GenerateMips, sRGB = m_SRGB;
    // The order and names of these transfers define the stored layout; changing either affects
    // data already saved.
    transfer.Transfer(width, "m_Width");
    transfer.Transfer(height, "m_Height");
    transfer.Transfer(antiAliasing, "m_AntiAliasing");
    transfer.Transfer(depthFormat, "m_DepthFormat");
    transfer.Transfer(colorFormat, "m_ColorFormat");
    transfer.Transfer(mipMap, "m_MipMap");
    transfer.Transfer(generateMips, "m_GenerateMips");
    transfer.Transfer(sRGB, "m_SRGB");
    // Three bools come just before, so the position is aligned again ahead of the settings block.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if (transfer.IsReading())
    {
        m_Width = width;
        m_Height = height;
        m_AntiAliasing = antiAliasing;
        m_DepthFormat = depthFormat;
        m_ColorFormat = colorFormat;
        m_MipMap = mipMap;
        m_GenerateMips = generateMips;
        m_SRGB = sRGB;
    }
}

ORVEX_IMPLEMENT_TRANSFER(RenderTexture)

void RenderTexture::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    // Limits the range only: 0 becomes 1 and 16 becomes 8.
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    // A stored depth format comes from outside and reaches the device as is: an unknown one takes
    // the default. (An unknown colour format fails Create as unsupported.)
    if (m_DepthFormat < 0 || m_DepthFormat > kLastDepthFormat)
        m_DepthFormat = kDepthFormat24;
    const bool depth = IsDepthRTFormat(m_ColorFormat);
    if (depth)
        m_MipMap = false;
    // Create accepts only square cube faces, so a stored 256 by 128 becomes 256 by 256.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Wrap mode 0 is not kept for sizes such as 300 by 256; a power-of-two texture keeps the mode
    // it was stored with.
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (depth)
        m_TextureSettings.m_WrapMode = 1;
    // Filter mode 0 is forced where the device cannot filter half-float textures linearly.
    if (IsHalfOrDepthRTFormat(m_ColorFormat) && !GetGraphicsCaps().gles.hasHalfFloatLinearFilter)
        m_TextureSettings.m_FilterMode = 0;
    // This is where a texture joins the list, so ReleaseAll reaches it from here on.
    RenderTextureList::PushBack(this);
    UpdateTexelSize();
}

int RenderTexture::GetExtraMemorySize() const
{
    // The size can exceed an int: 16384 by 16384 at 16 bytes per pixel is 4294967296 bytes, which
    // is reported as 2147483647.
    return int(std::min<int64_t>(GetRuntimeMemorySize(), std::numeric_limits<int>::max()));
}

int RenderTexture::CountMipmaps() const
{
    // The larger side decides: 512 by 256 gives 9 + 1 = 10 levels, down to 1 by 1.
    return m_MipMap ? FloorLog2(std::max(m_Width, m_Height)) + 1 : 1;
}

void RenderTexture::ApplySettings()
{
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthIsSampleable)
        m_TextureSettings.m_Aniso = 0;
    Texture::ApplySettings();
    // The sampleable depth surface has its own texture ID, so the settings must be applied a
    // second time for it.
    if (m_DepthIsSampleable)
        m_TextureSettings.Apply(m_SecondaryTextureID, TextureDimension(m_Dimension), HasMipMap(),
                                GetActiveColorSpaceValue());
}

void RenderTexture::UpdateTexelSize()
{
    m_UVScaleX = 1.0f;
    m_UVScaleY = 1.0f;
    NotifyTexEnvsOfUVScale();
    // Avoids a division by zero; the old texel size then stays. Otherwise a width of 256 gives
    // 0.00390625. Y comes back positive, so a sign set earlier by FixTexelSizeSign is lost here.
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
}

int64_t EstimateRenderTextureMemory(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                    int dimension, bool mipMap)
{
    // Widened before multiplying so that large sizes do not overflow; a negative side counts as 0.
    const int64_t pixels = int64_t(std::max(width, 0)) * int64_t(std::max(height, 0));
    int64_t color = 0;
    // A native depth format adds no colour bytes, as its pixels live in the depth surface counted
    // at the end.
    if (colorFormat >= 0 && colorFormat < kRTFormatCount && !IsNativeDepthFormat(colorFormat))
        color = pixels * kColorBytesPerPixel[colorFormat];
    if (dimension == kTexDimCUBE)
        color *= 6;
    if (dimension == kTexDim3D)
        color *= std::max(volumeDepth, 1);
    // The smaller levels add 1/4 + 1/16 and so on, close to a third: 262144 bytes for 256 by 256
    // at 4 bytes become 349525.
    if (mipMap && GetGraphicsCaps().hasRenderTextureMipMaps)
        color += color / 3;
    const int depthBytes = (depthFormat >= 0 && depthFormat <= kLastDepthFormat) ? kDepthBytesPerPixel[depthFormat] : 0;
    // Depth is counted once, outside the factors for cube faces, slices and mips.
    return color + pixels * depthBytes;
}

int64_t RenderTexture::GetRuntimeMemorySize() const
{
    // Samples multiply colour and depth alike: 256 by 256 with 4 bytes of each is 524288 bytes,
    // and 2097152 with 4 samples.
    return EstimateRenderTextureMemory(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension,
                                       m_MipMap) *
           m_AntiAliasing;
}

bool RenderTexturesAvailable()
{
    // A build made without render textures has none, whatever the device could do.
    const BuildSettings* build = GetBuildSettingsPtr();
    return GetGraphicsCaps().hasRenderToTexture && (build == nullptr || build->hasRenderTexture);
}

namespace
{
int g_InternalRenderTextureUse = 0;
}

void SetInternalRenderTextureUse(bool inUse)
{
    // A count rather than a flag, so nested uses work: it returns to 0 only when each start has
    // been matched. Surplus ends stop at 0.
    if (inUse)
        ++g_InternalRenderTextureUse;
    else if (g_InternalRenderTextureUse > 0)
        --g_InternalRenderTextureUse;
}

int GetInternalRenderTextureUse()
{
    return g_InternalRenderTextureUse;
}

// ---- creation ----

bool RenderTexture::Create()
{
    // Returns without logging, unlike the failures below: a build or device without render
    // textures is an expected case.
    if (!RenderTexturesAvailable() || !GfxDeviceExists())
        return false;
    if (IsCreated())
        return true;
    // Some handles may be valid even though the set is incomplete; they are cleared before new
    // ones replace them.
    DestroySurfaces();

    const int32_t context = GetInstanceID();
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxDevice& device = GetGfxDevice();

    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", context);
        return false;
    }
    const bool cube = m_Dimension == kTexDimCUBE;
    if (cube && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height",
                          context);
        return false;
    }
    // Only power-of-two sizes are reduced to fit. If the device takes at most 2048, 4096 by 1024
    // becomes 2048 by 512, while 3000 by 1000 fails.
    if (!device.SupportsRenderTextureSize(m_Width, m_Height))
    {
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", context);
            return false;
        }
        // The loop below never goes under 4, so with a smaller limit it could not reach an
        // accepted size.
        if (caps.maxRenderTextureSize < 4)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", context);
            return false;
        }
        do
        {
            // A device that refuses even 4x4 would keep us halving for ever.
            if (m_Width <= 4 && m_Height <= 4)
            {
                ErrorStringObject("RenderTexture.Create failed: requested size is too large.", context);
                return false;
            }
            // The members themselves change, so the texture reports its reduced size from now on.
            // Each side stops at 4: 8192 by 4 becomes 4096 by 4.
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        } while (!device.SupportsRenderTextureSize(m_Width, m_Height));
    }
    // The range test must come first, since the format is then used as an index into the caps
    // table.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !caps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", context);
        return false;
    }
    // Worked out after the reduction above, so it describes the size that will really be created.
    const bool pot = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!pot && caps.npotRenderTextureSupport == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", context);
        return false;
    }
    if (cube && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", context);
        return false;
    }
    const bool volume = m_Dimension == kTexDim3D;
    if (volume && (!caps.has3DTextures || !caps.hasRenderTo3DTexture))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", context);
        return false;
    }

    const bool nativeDepth = IsNativeDepthFormat(m_ColorFormat);
    // A native depth format keeps its image in the depth surface, so without one there would be
    // nowhere to render.
    if (nativeDepth && m_DepthFormat == kDepthFormatNone)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer.",
                            context);
        m_DepthFormat = kDepthFormat16;
    }

    const bool is2D = m_Dimension == kTexDim2D;
    // Cube and volume textures get one sample whatever the setting says.
    const int samples = (is2D && caps.hasMultiSample) ? std::clamp(m_AntiAliasing, 1, 8) : 1;
    // Mips need a power-of-two size and a single sample as well as device support. When any
    // condition fails, creation goes on without them and no message is logged.
    const bool mipMapped = m_MipMap && caps.hasRenderTextureMipMaps && !(cube && caps.noMipMappedCubeRenderTextures) &&
                           !(volume && caps.noMipMapped3DRenderTextures) && pot && samples == 1;
    // Needed when the device does not resolve samples by itself: a second, single-sample surface
    // then holds the result that shaders read.
    const bool separateResolve = samples > 1 && !caps.hasMultiSampleAutoResolve;

    // The main texture ID goes to the surface that will be sampled: depth for a native depth
    // format, the resolve surface when there is one, else colour. A surface left with 0 has no
    // texture of its own.
    TextureID colorID = 0, resolveID = 0, depthID = 0;
    m_DepthIsSampleable = false;
    if (nativeDepth)
    {
        // A multisampled native depth surface is given no texture ID.
        if (samples == 1)
            depthID = m_TexID;
    }
    else
    {
        if (separateResolve)
            resolveID = m_TexID;
        else
            colorID = m_TexID;
        // Depth becomes readable as a texture only for single-sample 2D targets on devices that
        // can do it. ApplySettings relies on the flag set here.
        if (is2D && m_DepthFormat != kDepthFormatNone && samples == 1 && caps.hasStencilInDepthTexture &&
            !caps.avoidSampleableDepthBuffer)
        {
            depthID = m_SecondaryTextureID;
            m_DepthIsSampleable = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mipMapped)
        colorFlags |= kColorFlagMipmap;
    if (m_SRGB)
        colorFlags |= kColorFlagSRGB;
    if (m_ColorCreateHint)
        colorFlags |= kColorFlagCreateHint;
    // A colour surface is still created, because both handles must be valid below, but it is asked
    // for without storage.
    if (nativeDepth)
        colorFlags |= kFlagNoStorage;
    if (m_GenerateMips)
        colorFlags |= kColorFlagGenerateMips;
    const TextureDimension dimension = TextureDimension(m_Dimension);
    m_ColorHandle = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, dimension,
                                                    RenderTextureFormat(ReplaceDefaultFormat(m_ColorFormat)),
                                                    colorFlags);
    if (separateResolve)
        m_ResolvedColorHandle =
            device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, dimension,
                                            RenderTextureFormat(m_ColorFormat), colorFlags | kColorFlagResolveTarget);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowmap)
        depthFlags |= kDepthFlagShadowMap;
    if (m_DepthCreateHint)
        depthFlags |= kDepthFlagCreateHint;
    // Storage is left out only when no depth was requested and no texture ID is tied to the
    // surface.
    if (depthID == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kFlagNoStorage;
    m_DepthHandle = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, dimension, m_DepthFormat,
                                                    depthFlags);

    if (!m_ColorHandle.IsValid() || !m_DepthHandle.IsValid())
    {
        ErrorStringObject("RenderTexture.Create failed", context);
        // Nothing has been added to the memory count yet, so this call subtracts 0 and just
        // removes whichever surfaces were made.
        DestroySurfaces();
        return false;
    }

    // The amount is remembered so that DestroySurfaces takes off the same figure, even if a new
    // estimate would differ by then.
    m_AccountedMemory = GetRuntimeMemorySize();
    device.AddRenderTextureMemory(m_AccountedMemory);
    if (m_ContentsDiscardable)
    {
        device.SetSurfaceFlags(m_ColorHandle, 2, -4);
        device.SetSurfaceFlags(m_DepthHandle, 2, -4);
    }
    device.SetRenderSurfaceName(m_ColorHandle, GetName());
    device.SetRenderSurfaceName(m_DepthHandle, GetName());
    // Stored without applying, because ApplySettings follows and passes the colour space on.
    SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
    ApplySettings();
    // The size may have been reduced above, so the texel size is computed again.
    UpdateTexelSize();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    // Balances the amount added by Create. It is 0 if nothing was created or if this has already
    // run, so repeated calls do no harm.
    device.AddRenderTextureMemory(-m_AccountedMemory);
    m_AccountedMemory = 0;
    // Any surface that exists goes, so a half-made set (a resolve surface beside a failed colour
    // surface) is not left behind.
    if (m_ColorHandle.IsValid())
        device.DestroyRenderSurface(m_ColorHandle);
    if (m_ResolvedColorHandle.IsValid())
        device.DestroyRenderSurface(m_ResolvedColorHandle);
    if (m_DepthHandle.IsValid())
        device.DestroyRenderSurface(m_DepthHandle);
    // Handles are cleared after the surfaces go, so a later call finds nothing valid to destroy.
    m_ColorHandle.Reset();
    m_ResolvedColorHandle.Reset();
    m_DepthHandle.Reset();
}

void RenderTexture::Release()
{
    // The device must not keep a target whose surfaces are about to go, so an active texture is
    // reported and deactivated first.
    if (GfxDeviceExists() && GetGfxDevice().GetActiveRenderTexture() == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        GetGfxDevice().SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::DiscardContents(bool discardColor, bool discardDepth)
{
    if (!IsCreated() || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    if (discardColor)
    {
        // With a separate resolve, the colour contents are in two surfaces, and both are
        // discarded.
        if (m_ColorHandle.IsValid())
            device.DiscardContents(m_ColorHandle);
        if (m_ResolvedColorHandle.IsValid())
            device.DiscardContents(m_ResolvedColorHandle);
    }
    if (discardDepth && m_DepthHandle.IsValid())
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::GrabPixels(int left, int bottom, int width, int height)
{
    // Creates the surfaces on demand; if that fails, nothing is copied.
    if (!IsCreated() && !Create())
        return;
    // With an implicit resolve there is no resolved surface: the colour surface holds the texture.
    RenderSurfaceHandle target =
        (m_AntiAliasing > 1 && m_ResolvedColorHandle.IsValid()) ? m_ResolvedColorHandle : m_ColorHandle;
    if (!target.IsValid())
        return;
    // A negative start is cut off the size: left -10 with width 100 becomes left 0 with width 90.
    // The bottom edge is handled the same way.
    if (left < 0)
    {
        width += left;
        left = 0;
    }
    if (bottom < 0)
    {
        height += bottom;
        bottom = 0;
    }
    // The copied area is kept no larger than the texture itself.
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthHandle, left, bottom, width, height);
    device.AddGrabPixels();
}

// ---- setters ----

void RenderTexture::SetWidth(int width)
{
    // Tested before the created check, so setting the current width on a created texture is
    // silently accepted. The other setters follow the same order.
    if (width == m_Width)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Can't resize already created RenderTexture", GetInstanceID());
        return;
    }
    m_Width = width;
    // The texel size depends on the width, so it is brought up to date at once, not only in
    // Create.
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (height == m_Height)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Can't resize already created RenderTexture", GetInstanceID());
        return;
    }
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension == m_Dimension)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting dimension of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples == m_AntiAliasing)
        return;
    // Checked before the created test, so an invalid count gives this error even on a texture that
    // already has surfaces.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Setting anti-aliasing of already created render texture is not supported!",
                          GetInstanceID());
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Reduces the request to what the device can do before comparing. Asking for mips where they
    // are unsupported, on a texture without them, is therefore a silent no-op, even after
    // creation.
    const bool stored = mipMap && caps.hasRenderTextureMipMaps &&
                        !(m_Dimension == kTexDimCUBE && caps.noMipMappedCubeRenderTextures) &&
                        !(m_Dimension == kTexDim3D && caps.noMipMapped3DRenderTextures);
    if (stored == m_MipMap)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting mipmap mode of already render texture is not supported!", GetInstanceID());
        return;
    }
    m_MipMap = stored;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == m_GenerateMips)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Can't change mipmap generation of already created RenderTexture", GetInstanceID());
        return;
    }
    // Turning generation off is refused for a mipmapped texture with a depth buffer: after the
    // warning the value goes back to true.
    if (!generate && m_MipMap && m_DepthFormat != kDepthFormatNone)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                            GetInstanceID());
        generate = true;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    // Kept only in linear colour space and never for the default HDR format; otherwise a request
    // for true is stored as false without a message.
    const bool stored = sRGB && IsLinearColorSpace() && m_ColorFormat != DefaultHDRFormat();
    if (stored == m_SRGB)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Can't change sRGB mode of already created RenderTexture", GetInstanceID());
        return;
    }
    m_SRGB = stored;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (format < 0 || format > kLastDepthFormat)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (format == m_DepthFormat)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Can't change depth format of already created RenderTexture", GetInstanceID());
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    // The plain default format is resolved now, and the device's real format is stored. The HDR
    // default passes the range check as it is and is replaced when Create makes the colour
    // surface.
    if (format == kRTFormatDefault && GfxDeviceExists())
        format = GetGfxDevice().GetDefaultRTFormat();
    if (format < 0 || format > kLastColorFormat)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (format == m_ColorFormat)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Can't change color format of already created RenderTexture", GetInstanceID());
        return;
    }
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

// ---- activation ----

RenderTexture* GetActiveRenderTexture()
{
    // The device holds the active texture, so without a device there is none.
    return GfxDeviceExists() ? static_cast<RenderTexture*>(GetGfxDevice().GetActiveRenderTexture()) : nullptr;
}

void SetSRGBWriteForTarget(RenderTexture* texture)
{
    // A null texture counts as an sRGB target. Outside linear colour space the write conversion is
    // off for every target.
    if (GfxDeviceExists())
        GetGfxDevice().SetSRGBWrite(IsLinearColorSpace() && (texture == nullptr || texture->GetSRGBReadWrite()));
}

RenderTexture* RenderTexture::EnsureCreated(RenderTexture* texture)
{
    if (!RenderTexturesAvailable() || texture == nullptr)
        return nullptr;
    // Returns early when the surfaces exist, so this may be called before each use. The result is
    // null if they could not be made.
    texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

void RenderTexture::FixTexelSizeSign(RenderTexture* texture, bool flipped)
{
    if (texture == nullptr || !GfxDeviceExists() || GetGfxDevice().GetRenderTargetsNeverFlip())
        return;
    // Works from the magnitude, so repeated calls do not toggle the sign: a height of 256 gives
    // 1/256 when flipped and -1/256 when not, whatever was stored before.
    const float size = std::abs(texture->m_TexelSizeY);
    if (size == 0.0f)
        return;
    texture->m_TexelSizeY = flipped ? size : -size;
}

void RenderTexture::ReleaseAll()
{
    // Nothing may stay active during the loop, or Release would log an error for that texture.
    SetActive(nullptr, 0, -1, 0);
    for (RenderTexture* texture = RenderTextureList::Head(); texture != nullptr;)
    {
        RenderTexture* next = RenderTextureList::Next(texture);
        // Drops the surfaces but not the list entry, so the texture can be created again and found
        // by the next ReleaseAll.
        texture->Release();
        texture = next;
    }
}
