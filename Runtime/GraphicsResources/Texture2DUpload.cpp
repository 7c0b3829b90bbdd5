// How a Texture2D reaches the device: its device size, the copies made when the device cannot
// take the data as it is, the levels stepped over for the quality setting and the device's
// maximum size, the upload flags, unloading and reloading, and the hand-over of textures read on
// the loading thread to the main thread.
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"

#include <pthread.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <vector>

namespace
{
// Queued uploads above this many bytes keep the list locked while they upload, so the loading
// thread waits before it queues more.
constexpr int64_t kPendingUploadLockBytes = 524288;
// In this mode PrepareUploadData makes the padded copy the main texture and makes no scaled copy,
// and UploadTexture takes the device size from that copy.
constexpr int kUsageModePaddedMain = 6;

// The mutex guards the vector, which the loading thread appends to and UploadPendingTextures
// empties. The entries are plain pointers that keep no texture alive, which is why
// RemoveFromPendingUploads has to clear them.
struct PendingUploadList
{
    Mutex mutex;
    std::vector<Texture2D*> textures; // null: destroyed while queued
};

// The list is built on the first call, so it does not depend on the order in which static objects
// are set up.
PendingUploadList& PendingUploads()
{
    static PendingUploadList list;
    return list;
}

// Rounds up to a power of two: 5 gives 8 and 8 stays 8. Zero and negative values come back
// unchanged.
int NextPowerOfTwoEdge(int value)
{
    int result = 1;
    while (result < value)
        result <<= 1;
    return value <= 0 ? value : result;
}

// The one texel that stands in for a texture the device cannot hold at any level.
const uint8_t kTooLargeTexel[4] = {255, 128, 128, 255};
} // namespace

// Rounds up to whole blocks first, then to a power of two if the device needs one. An edge of 100
// in a format with 6-texel blocks becomes (100 + 5) / 6 * 6 = 102, and 128 where 102 cannot be
// used.
int Texture2D::ComputeDeviceSize(int size, bool hasMipMap, int format)
{
    const int edge = TextureFormatBlockEdge(format);
    int rounded = edge > 1 ? (size + edge - 1) / edge * edge : size;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Compressed data can need a power of two even where support level 1 would take an
    // uncompressed texture of the same size, so this runs before the general test.
    if (caps.compressedNPOTNeedsPOT && IsCompressedTextureFormat(format) && caps.npotSupport < 2)
        rounded = NextPowerOfTwoEdge(rounded);
    // A mip chain needs support level 2; a single level is content with any support above 0.
    if (hasMipMap ? caps.npotSupport == 2 : caps.npotSupport > 0)
        return rounded;
    return NextPowerOfTwoEdge(rounded);
}

SharedTextureData* Texture2D::CreateUploadCopy(int format) const
{
    // Every copy has the texture's device size, so its levels are the ones CountMipmaps counts
    // (a decoded copy of a 6x6 block texture is 8x8 on every device).
    const int width = m_GLWidth, height = m_GLHeight;
    const bool mips = m_TexData->HasMipMap();
    // The size is worked out in 64 bits and narrowed to int32_t for the constructor, hence the
    // assertion between the two.
    const int64_t size = mips ? ComputeTextureImageSizeWithMips(width, height, format)
                              : ComputeTextureImageSize(width, height, format);
    assert(size <= INT32_MAX && "device sizes stay within the checked data sizes' range");
    return ORVEX_NEW(SharedTextureData, GetDataLabel(), GetDataLabel(), width, height, format, int32_t(size),
                     m_TexData->GetImageCount(), mips, true);
}

// Hands back two sets of data, each with a reference the caller must give up: one for the main
// texture and one for the unscaled one. Reads m_GLWidth, m_GLHeight and m_IsPowerOfTwo, so these
// must be current before the call.
void Texture2D::PrepareUploadData(SharedTextureData*& outMain, SharedTextureData*& outUnscaled)
{
    if (m_TextureDimension == kTexDimAny)
        m_TextureDimension = kTexDim2D;
    SharedTextureData& data = *m_TexData;
    const int format = data.GetFormat();
    const int edge = TextureFormatBlockEdge(format);
    // The data can go up as it is only if both sides are whole blocks and the size is a power of
    // two or usable without being one.
    if (data.GetWidth() % edge == 0 && data.GetHeight() % edge == 0 && (m_IsPowerOfTwo || IsNPOTUsable()))
    {
        // Both results are the same object here, and the caller releases each of them, so it takes
        // two references.
        data.AddRef();
        data.AddRef();
        outMain = outUnscaled = &data;
        m_TexelSizeX = 1.0f / float(data.GetWidth());
        m_TexelSizeY = 1.0f / float(data.GetHeight());
        return;
    }
    const bool paddedOnly = m_UsageMode == kUsageModePaddedMain;
    // The scaled copy of a compressed texture is RGBA32, because stretching works on texels and
    // not on blocks. The padded copy keeps the source format.
    SharedTextureData* scaled =
        paddedOnly ? nullptr : CreateUploadCopy(IsCompressedTextureFormat(format) ? int(kTexFormatRGBA32) : format);
    SharedTextureData* padded = CreateUploadCopy(format);
    bool decoded = true;
    const int mipCount = CountMipmaps();
    for (int image = 0; image < data.GetImageCount(); ++image)
        for (int level = 0; level < mipCount; ++level)
        {
            // The copy stands before "&& decoded" so that it still runs after an earlier failure;
            // the other way round, one bad level would leave the later ones unfilled.
            if (scaled != nullptr)
                decoded = SharedTextureData::CopyLevelFrom(data, *scaled, image, level, false, true) && decoded;
            decoded = SharedTextureData::CopyLevelFrom(data, *padded, image, level, true, false) && decoded;
        }
    // A failure is only logged. The copies are still handed back and uploaded, so the caller needs
    // no error path.
    if (!decoded)
    {
        char text[320];
        std::snprintf(text, sizeof(text), "Texture '%s' could not be decoded for upload (format %d)", GetName(), format);
        ErrorStringObject(text, GetInstanceID());
    }
    if (paddedOnly)
    {
        // The texture's own data serves as the unscaled result, so it needs a reference to match
        // the caller's release.
        data.AddRef();
        outMain = padded;
        outUnscaled = &data;
    }
    else
    {
        outMain = scaled;
        outUnscaled = padded;
    }
}

// Expects the levels packed one after another from data, largest first. Moves past the levels that
// the quality limit and the device's maximum size rule out, then uploads the rest as a shorter
// chain.
void Texture2D::UploadTextureData(TextureID texture, const uint8_t* data, int64_t size, int width, int height,
                                  int mipCount, int format, uint32_t uploadFlags, int usageMode, int colorSpace,
                                  int masterTextureLimit)
{
    GfxDevice& device = GetGfxDevice();
    // The quality setting never takes a texture below 8 x 8, and one without mips never.
    int skip = std::max(0, std::min(masterTextureLimit, mipCount - 1));
    // A 64x16 texture with a limit of 2 starts at skip 2, where it would be 16x4; 4 is below 8, so
    // skip drops to 1 and the upload starts at 32x8.
    while (skip >= 1 && !((width >> skip) >= 8 && (height >> skip) >= 8))
        --skip;
    const uint8_t* level = data;
    auto stepOver = [&] {
        // The pointer must move before the sides are halved, since the step is the byte size of
        // the level being left.
        level += ComputeTextureImageSize(width, height, format);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    };
    for (int i = 0; i < skip; ++i)
        stepOver();
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    // Stops at the last level so that at least one remains. With a maximum of 2048, a 4096x4096
    // chain loses one level here.
    while (skip < mipCount - 1 && (width > maxSize || height > maxSize))
    {
        stepOver();
        ++skip;
    }
    // Reached when even the smallest level is too big, as with an oversized texture that has no
    // mips.
    if (width > maxSize || height > maxSize)
    {
        device.UploadTexture2D(texture, kTexDim2D, kTooLargeTexel, 4, 1, 1, kTexFormatARGB32, 1, uploadFlags, colorSpace,
                               usageMode);
        return;
    }
    const int64_t remaining = size - (level - data);
    assert(remaining >= 0 && "the levels stepped over lie inside the image");
    // The clamp keeps a negative size from the device in builds where the assertion is compiled
    // out.
    device.UploadTexture2D(texture, kTexDim2D, level, int32_t(std::max<int64_t>(remaining, 0)), width, height, format,
                           mipCount - skip, uploadFlags, colorSpace, usageMode);
}

// Uploads the main texture under m_TexID and, when the device size differs from the real one, the
// unscaled texture under its own ID. A zero size or a missing device ends the call without a
// message and leaves the CPU data in place for a later try.
void Texture2D::UploadTexture(bool forceReload)
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0 || !GfxDeviceExists())
        return;
    // The device (and its NPOT support) may have come after the data.
    m_GLWidth = ComputeDeviceSize(m_Width, m_MipMap, m_TexData->GetFormat());
    m_GLHeight = ComputeDeviceSize(m_Height, m_MipMap, m_TexData->GetFormat());
    UpdatePOTState();

    SharedTextureData* main = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadData(main, unscaled);
    if (m_UsageMode == kUsageModePaddedMain)
    {
        m_GLWidth = main->GetWidth();
        m_GLHeight = main->GetHeight();
        m_TexelSizeX = 1.0f / float(m_GLWidth);
        m_TexelSizeY = 1.0f / float(m_GLHeight);
    }
    // Counted after the device size is settled, because the levels of the copies follow that size.
    const int mipCount = CountMipmaps();
    const int limit = GetMasterTextureLimit();
    const int colorSpace = GetActiveColorSpaceValue();
    // Moves bit 8 of the creation flags to bit 4 of the upload flags: (8 >> 1) & 4 is 4.
    const uint32_t creationFlag = uint32_t(m_CreationFlags >> 1) & 4u;
    GfxDevice& device = GetGfxDevice();

    // The low bits are 3 for a first or forced upload and 1 for an update of a texture already on
    // the device.
    const uint32_t mainFlags = (!forceReload && m_TextureUploaded ? 1u : 3u) | creationFlag | (m_IsReadable ? 16u : 0u);
    UploadTextureData(m_TexID, main->GetData(), main->GetImageSize(), main->GetWidth(), main->GetHeight(), mipCount,
                      main->GetFormat(), mainFlags, m_UsageMode, colorSpace, limit);
    // Must come before the release below, since it still asks main whether it has mips.
    m_TextureSettings.Apply(m_TexID, TextureDimension(GetDimension()), main->HasMipMap(), colorSpace);
    m_TextureUploaded = true;
    device.ReleaseSharedTextureData(main);

    // With equal sizes the main texture already shows the unscaled image, so no second one is made
    // and the reference is dropped directly.
    if ((m_Width == m_GLWidth && m_Height == m_GLHeight) || m_UsageMode == kUsageModePaddedMain)
        unscaled->Release(unscaled->GetLabel());
    else
    {
        // The flag is read here before the next line sets it; swapped, a first upload would pass
        // for an update.
        const uint32_t unscaledFlags = (!forceReload && m_UnscaledTextureUploaded ? 1u : 3u) | creationFlag;
        m_UnscaledTextureUploaded = true;
        UploadTextureData(GetUnscaledTextureID(), unscaled->GetData(), unscaled->GetImageSize(), unscaled->GetWidth(),
                          unscaled->GetHeight(), mipCount, unscaled->GetFormat(), unscaledFlags, m_UsageMode,
                          colorSpace, limit);
        m_TextureSettings.Apply(GetUnscaledTextureID(), TextureDimension(GetDimension()), unscaled->HasMipMap(),
                                colorSpace);
        device.ReleaseSharedTextureData(unscaled);
    }
    device.SetTextureName(m_TexID, GetName());
    // Drops the texture's own reference. The null pointer left behind is what later sends
    // UploadToGfxDevice to the disk.
    if (!m_IsReadable)
    {
        m_TexData->Release(m_TexData->GetLabel());
        m_TexData = nullptr;
    }
}

// An unforced unload is refused for an unreloadable texture, because UploadToGfxDevice would not
// bring it back.
void Texture2D::UnloadFromGfxDevice(bool forced)
{
    if (m_IsUnreloadable && !forced)
        return;
    DeleteGpuTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    // A readable texture without data also goes this way and ends in UploadTexture's error
    // message, not in a read from disk.
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The CPU data went with the last upload: read the texture again (its awake step uploads
    // it); settings changed at run time survive.
    PersistentManager* manager = GetPersistentManagerInstance();
    if (manager == nullptr)
        return;
    // The read overwrites the settings with the stored ones, so they are saved first, put back
    // after it and applied to the device again.
    const GLTextureSettings settings = m_TextureSettings;
    manager->ReloadFromDisk(this);
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::AfterLoadOnLoadingThread()
{
    Super::AfterLoadOnLoadingThread();
    // A read on the main thread (a synchronous load, a reload) is uploaded by its awake step.
    if (!pthread_equal(pthread_self(), GetMainThreadID()))
        QueueUploadFromLoadingThread();
}

void Texture2D::QueueUploadFromLoadingThread()
{
    {
        PendingUploadList& list = PendingUploads();
        MutexAutoLock lock(list.mutex);
        list.textures.push_back(this);
    }
    // The pause stands outside the scope above, so the lock is already free while this thread
    // sleeps.
    Thread::Sleep(0.001);
}

// Clears each matching entry and goes on to the end, so a texture queued twice leaves no dangling
// pointer. Entries are nulled, not erased, and UploadPendingTextures skips the nulls.
void Texture2D::RemoveFromPendingUploads()
{
    PendingUploadList& list = PendingUploads();
    MutexAutoLock lock(list.mutex);
    for (Texture2D*& entry : list.textures)
        if (entry == this)
            entry = nullptr;
}

// Takes the whole list in one swap under the lock, then decides from its total size whether to
// upload with the lock held. Two 256x256 RGBA32 images without mips come to exactly 524288 bytes
// and still unlock first; one more byte would keep the lock.
void Texture2D::UploadPendingTextures()
{
    PendingUploadList& list = PendingUploads();
    list.mutex.Lock();
    std::vector<Texture2D*> queued;
    queued.swap(list.textures);
    int64_t bytes = 0;
    for (const Texture2D* texture : queued)
        if (texture != nullptr && texture->m_TexData != nullptr)
            bytes += texture->m_TexData->GetImageSize();
    bool locked = true;
    if (bytes <= kPendingUploadLockBytes)
    {
        list.mutex.Unlock();
        locked = false;
    }
    // The data is tested again here because uploading an unreadable texture drops it, so a second
    // entry for the same texture is passed over.
    for (Texture2D* texture : queued)
        if (texture != nullptr && texture->m_TexData != nullptr)
            texture->UploadTexture(false);
    if (locked)
        list.mutex.Unlock();
}

// Tries the lock without waiting and gives it straight back. The answer holds only for that
// moment, as another thread may take the lock right after.
bool Texture2D::IsPendingUploadListFree()
{
    PendingUploadList& list = PendingUploads();
    if (!list.mutex.TryLock())
        return false;
    list.mutex.Unlock();
    return true;
}
