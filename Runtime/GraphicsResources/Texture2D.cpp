/*
 * Keeps a 2D texture's pixels in reference-counted CPU data and its device copies under two IDs,
 * the normal and the unscaled one. InitTexture and the reading side of Transfer check the sizes,
 * make new data, store it in m_TexData and then call SetSizesFromData, which derives the device
 * size, texel size and power-of-two state from it. Neither uploads: AfterLoad, Apply and the
 * UpdateImageData calls do that through UploadTexture. Several textures can share one data object,
 * so GetWritableImageReference first makes a private copy. The two uploaded flags say which device
 * textures exist to be deleted or given settings.
 */
#include "Runtime/GraphicsResources/Texture2D.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/ImageOperations.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(Texture2D)

namespace
{
const bool s_Texture2DProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// Files of the other byte order store 16-bit texels (formats 2, 7, 13) and float channels (6)
// swapped; the other formats are bytes.
void SwapStoredTexels(uint8_t* bytes, size_t size, int format)
{
    // The loop bounds leave an incomplete texel at the end untouched. A float channel stored as
    // bytes 0 1 2 3 becomes 3 2 1 0.
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    else if (format == kTexFormatARGBFloat)
        for (size_t i = 0; i + 3 < size; i += 4)
        {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
}

// Whether the reader has refused a count or a read that went past the object's end.
template <class TransferFunction> bool ReaderRanPastTheEnd(TransferFunction& transfer)
{
    // Decided at compile time: a transfer type without such a reader gets false and needs no
    // function of its own.
    if constexpr (requires { transfer.GetCachedReader().IsOutOfBounds(); })
        return transfer.GetCachedReader().IsOutOfBounds();
    else
        return false;
}

bool IsPowerOfTwoEdge(int value)
{
    // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64. Zero would pass the
    // bit test, so the value must also be positive.
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

Texture2D::Texture2D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
    if (GfxDeviceExists())
        m_UnscaledTexID = GetGfxDevice().CreateTextureID();
}

Texture2D::~Texture2D()
{
    RemoveFromPendingUploads();
    // Gives up this texture's reference only; other textures sharing the data keep it.
    if (m_TexData != nullptr)
        m_TexData->Release(m_TexData->GetLabel());
    m_TexData = nullptr;
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

MemLabelIdentifier Texture2D::GetDataLabel() const
{
    // Pixel data follows its object into the texture cache label; objects under any other label
    // use the general texture label.
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

void Texture2D::PrepareForDestroy()
{
    RemoveFromPendingUploads();
    // The device textures go first, while both IDs are still valid: the unscaled ID is freed just
    // below and the base class then frees the normal one.
    DeleteGpuTextures();
    if (m_UnscaledTexID != 0 && GfxDeviceExists())
        GetGfxDevice().FreeTextureID(m_UnscaledTexID);
    m_UnscaledTexID = 0;
    Super::PrepareForDestroy();
}

void Texture2D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Nothing is uploaded when bit 0x20 is set, when there is no CPU data, or when bit 2 is set
    // and the texture is already on the device.
    if ((mode & 0x20) != 0 || m_TexData == nullptr || ((mode & 2) != 0 && m_TextureUploaded))
        return;
    UploadTexture(false);
}

TextureFormat Texture2D::GetTextureFormat() const
{
    // Callers get a valid format even without CPU data.
    return m_TexData != nullptr ? TextureFormat(m_TexData->GetFormat()) : kTexFormatARGB32;
}

bool Texture2D::IsNPOTUsable() const
{
    // Level 0 refuses every such size. At level 1 some devices also refuse it for compressed
    // formats; what remains depends on the mips, as IsNPOTAllowed decides.
    const int level = GetGraphicsCaps().npotSupport;
    if (level == 0)
        return false;
    if (level == 1 && GetGraphicsCaps().compressedNPOTNeedsPOT && m_TexData != nullptr &&
        IsCompressedTextureFormat(m_TexData->GetFormat()))
        return false;
    return IsNPOTAllowed(HasMipMap());
}

int Texture2D::CountMipmaps() const
{
    // Counts the levels of the device size, whereas GetMipmapCount counts those of the stored
    // size. The two can differ when ComputeDeviceSize changes an edge.
    return m_MipMap ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::GetMipmapCount() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
}

void Texture2D::ApplySettings()
{
    // Does the base class's work itself, so that both device textures have the settings before the
    // environments are told, and they are told once. The unscaled texture is skipped until it has
    // been uploaded.
    const int colorSpace = GetActiveColorSpaceValue();
    m_TextureSettings.Apply(m_TexID, TextureDimension(GetDimension()), HasMipMap(), colorSpace);
    if (m_UnscaledTextureUploaded)
        m_TextureSettings.Apply(GetUnscaledTextureID(), TextureDimension(GetDimension()), HasMipMap(), colorSpace);
    for (int i = 0; i < GetTexEnvUserCount(); ++i)
        GetTexEnvUser(i)->SetTextureParam(m_TextureSettings.m_MipBias);
}

void Texture2D::DeleteGpuTextures()
{
    // Without a device there is nothing to delete, but the flags must still drop, or a later call
    // would delete textures that do not exist. The IDs themselves are kept for the next upload.
    if (!GfxDeviceExists())
    {
        m_TextureUploaded = m_UnscaledTextureUploaded = false;
        return;
    }
    if (m_TextureUploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    if (m_UnscaledTextureUploaded)
        GetGfxDevice().DeleteTexture(m_UnscaledTexID);
    m_TextureUploaded = m_UnscaledTextureUploaded = false;
}

void Texture2D::ReleaseData()
{
    if (m_TexData != nullptr)
        m_TexData->Release(m_TexData->GetLabel());
    m_TexData = nullptr;
    DeleteGpuTextures();
}

void Texture2D::UnshareTextureData()
{
    // A count of 1 means that this texture is the sole holder and may write in place.
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    // The copy is made before the release, since the release may free the source.
    SharedTextureData* copy = ORVEX_NEW(SharedTextureData, m_TexData->GetLabel(), *m_TexData, m_TexData->GetLabel());
    assert(copy != nullptr && "the allocator reports and stops on a failed texture copy");
    m_TexData->Release(m_TexData->GetLabel());
    m_TexData = copy;
}

void Texture2D::ShareTextureDataFrom(const Texture2D& other)
{
    if (m_TexData == other.m_TexData)
        return;
    // The new reference is taken before the old one is dropped. Sizes follow the new data; when
    // the other texture has none, they stay as they were. Device textures are not touched, so an
    // upload is up to the caller.
    if (other.m_TexData != nullptr)
        other.m_TexData->AddRef();
    if (m_TexData != nullptr)
        m_TexData->Release(m_TexData->GetLabel());
    m_TexData = other.m_TexData;
    if (m_TexData != nullptr)
        SetSizesFromData(m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->HasMipMap());
}

bool Texture2D::GetWritableImageReference(ImageReference* out, int image, int mipLevel)
{
    if (m_TexData == nullptr)
        return false;
    // Writes through the reference must not show in other textures, so shared data is copied
    // first. The reference points into m_TexData and is good only until that is replaced or
    // released.
    UnshareTextureData();
    return m_TexData->GetImageReference(out, image, mipLevel);
}

void Texture2D::SetSizesFromData(int width, int height, bool hasMipMap)
{
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_MipMap = hasMipMap;
    // Read from m_TexData, so callers store the new data before calling; otherwise the device size
    // would be computed for the old format.
    const int format = m_TexData != nullptr ? m_TexData->GetFormat() : kTexFormatARGB32;
    m_GLWidth = ComputeDeviceSize(width, hasMipMap, format);
    m_GLHeight = ComputeDeviceSize(height, hasMipMap, format);
    // Texel size comes from the device size, not the stored one: a device width of 256 gives
    // 1/256, about 0.0039. A size of 0 gives 1 and avoids the division.
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f;
    UpdatePOTState();
}

void Texture2D::UpdatePOTState()
{
    // Both edges must qualify: 256x128 does, 256x100 does not. The clamp below replaces the wrap
    // mode in the settings and is not undone when the texture later gets another size.
    m_IsPowerOfTwo = IsPowerOfTwoEdge(m_Width) && IsPowerOfTwoEdge(m_Height);
    // Restricted NPOT samples a texture without mips only clamped.
    if (!m_IsPowerOfTwo && GetGraphicsCaps().npotSupport == 1 && !m_MipMap)
        m_TextureSettings.m_WrapMode = 1;
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture)
{
    // The cast turns a negative width into a huge one, -1 into 4294967295, so one comparison
    // covers both ends. An edge of 0 is allowed.
    if (uint32_t(width) > uint32_t(kMaxTextureEdge) || height < 0 || height > kMaxTextureEdge)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    int32_t imageSize = 0;
    const bool mipMaps = (flags & kTextureCreateMipMaps) != 0;
    const bool sizeFits = mipMaps ? ComputeTextureImageSizeWithMipsChecked(width, height, format, imageSize)
                                  : ComputeTextureImageSizeChecked(width, height, format, imageSize);
    // Added up in 64 bits, because 32 would wrap: 4 images of 1073741824 bytes make 4294967296,
    // which would come out as 0 and pass. Failing this test returns false without a message, and
    // the old data is still in place.
    const uint64_t total = uint64_t(uint32_t(imageSize)) * uint64_t(uint32_t(std::max(imageCount, 0))) +
                           uint64_t(TextureFormatPaddingBytes(format));
    if (!sizeFits || imageCount <= 0 || total > std::numeric_limits<uint32_t>::max())
        return false;
    if (nativeTexture != 0 && GfxDeviceExists())
        GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture);
    // Allocate before dropping anything, so a refused allocation keeps the old data.
    SharedTextureData* data = ORVEX_NEW(SharedTextureData, GetDataLabel(), GetDataLabel(), width, height, format,
                                        imageSize, imageCount, mipMaps, (flags & kTextureCreateNoFill) == 0);
    if (data == nullptr)
        return false;
    // With the flag, only the CPU reference is dropped and the device textures stay with their
    // uploaded flags. Otherwise ReleaseData removes both.
    if ((flags & kTextureCreateKeepDeviceTextures) != 0)
    {
        if (m_TexData != nullptr)
            m_TexData->Release(m_TexData->GetLabel());
        m_TexData = nullptr;
    }
    else
        ReleaseData();
    m_TexData = data;
    m_CreationFlags = flags;
    SetSizesFromData(width, height, mipMaps);
    return true;
}

void Texture2D::RebuildMipMap()
{
    if (!HasMipMap() || m_TexData == nullptr)
        return;
    if (IsCompressedTextureFormat(m_TexData->GetFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Images lie one after another, each with its whole mip chain: with an image size of 84 bytes,
    // image 2 starts at byte 168.
    for (int i = 0; i < m_TexData->GetImageCount(); ++i)
        RebuildMipLevels(m_TexData->GetData() + size_t(i) * size_t(m_TexData->GetImageSize()), m_TexData->GetWidth(),
                         m_TexData->GetHeight(), 1, m_TexData->GetFormat());
}

void Texture2D::UpdateImageData()
{
    // The levels are rebuilt before the upload, so the device receives the new ones.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Compressed formats take the other branch, because RebuildMipMap would only log an error for
    // them. Their stored levels are uploaded as they are.
    if (updateMipmaps && !IsCompressedTextureFormat(GetTextureFormat()))
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

bool Texture2D::Resize(int width, int height, int format, bool hasMipMap)
{
    // Apply with makeNoLongerReadable clears this flag, so a texture given up that way can no
    // longer be resized.
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // The old pixels are not carried over, and the result is a single image. The device textures
    // are deleted too, so the new contents reach the device only with the next upload. If
    // InitTexture refuses, the old data stays.
    return InitTexture(width, height, format, hasMipMap ? kTextureCreateMipMaps : 0, 1, 0);
}

bool Texture2D::ExtractImage(ImageReference* destination, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    ImageReference source;
    // Tried first, as it needs no decoding. When it gives no reference, only a compressed format
    // with a valid image index goes on to the decoder.
    if (m_TexData->GetImageReference(&source, imageIndex, 0))
    {
        destination->BlitImage(source, kImageBlitBilinear);
        return true;
    }
    const int format = m_TexData->GetFormat();
    if (!IsCompressedTextureFormat(format) || imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
        return false;
    // Compressed: decode level 0 to RGBA32, then scale into the destination.
    const int width = m_TexData->GetWidth(), height = m_TexData->GetHeight();
    // Four bytes per RGBA32 pixel, multiplied as size_t so that large edges do not overflow int.
    // An edge of 0 counts as 1, which keeps the buffer from being empty.
    std::vector<uint8_t> pixels(size_t(std::max(width, 1)) * size_t(std::max(height, 1)) * 4);
    const uint8_t* image = m_TexData->GetData() + size_t(imageIndex) * size_t(m_TexData->GetImageSize());
    if (!DecompressNativeTextureFormat(format, width, height, image, size_t(m_TexData->GetImageSize()), width, height,
                                       pixels.data()))
        return false;
    // The reference only wraps the local buffer, with rows of width * 4 bytes (400 for a width of
    // 100), so the blit has to finish before the function returns.
    destination->BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, pixels.data()), kImageBlitBilinear);
    return true;
}

bool Texture2D::AcceptStoredSizes(int width, int height, int format, int32_t imageSize, int imageCount,
                                  bool hasMipMap, uint32_t storedBytes, bool pastEnd) const
{
    // The order of the tests matters: format and edges are checked before the size is computed
    // from them, and the computed size before it is compared. A negative image size fails against
    // needed, and a negative count is refused before the unsigned casts below.
    const char* problem = nullptr;
    int32_t needed = 0;
    if (!IsValidTextureFormat(format))
        problem = "invalid format";
    else if (width < 0 || width > kMaxTextureEdge || height < 0 || height > kMaxTextureEdge)
        problem = "size out of range";
    else if (!(hasMipMap ? ComputeTextureImageSizeWithMipsChecked(width, height, format, needed)
                         : ComputeTextureImageSizeChecked(width, height, format, needed)))
        problem = "size does not fit 32 bits";
    else if (imageCount < 0 || imageSize < needed)
        problem = "image size too small";
    else if (uint64_t(uint32_t(imageSize)) * uint64_t(uint32_t(imageCount)) + uint64_t(TextureFormatPaddingBytes(format)) >
             std::numeric_limits<uint32_t>::max())
        problem = "image data does not fit 32 bits";
    // The sizes alone could ask for gigabytes: the buffer is made only for bytes the file holds.
    char shortData[64];
    // Only too few bytes are refused: a 64x64 RGBA32 texture without mips takes 16384 bytes, so
    // two images need 32768 and 20000 stored bytes fail. Surplus bytes pass, and Transfer drops
    // them. With no images, nothing is needed.
    if (problem == nullptr && pastEnd)
        problem = "image data past the object's end";
    else if (problem == nullptr &&
             uint64_t(storedBytes) < uint64_t(uint32_t(imageSize)) * uint64_t(uint32_t(imageCount)))
    {
        std::snprintf(shortData, sizeof(shortData), "image data of %u bytes too short",
                      unsigned(storedBytes));
        // problem now points into shortData, which is why that buffer is declared outside this
        // branch.
        problem = shortData;
    }
    if (problem == nullptr)
        return true;
    char text[320];
    std::snprintf(text, sizeof(text), "Texture '%s' has corrupt stored data (%s: %dx%d, format %d, %d bytes x %d)",
                  GetName(), problem, width, height, format, int(imageSize), imageCount);
    ErrorStringObject(text, GetInstanceID());
    return false;
}

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return; // no references
    else
    {
        constexpr TransferMetaFlags kHidden = TransferMetaFlags(16);
        constexpr TransferMetaFlags kNotEditable = TransferMetaFlags(1);
        // Reading and writing run through the same calls, so their order is the stored layout:
        // moving, adding or removing one makes existing data unreadable.
        const bool reading = transfer.IsReading();
        // The sizes go through locals. When writing they come from the CPU data; when reading, the
        // members are not set from them until they have been accepted.
        int32_t width = m_TexData ? m_TexData->GetWidth() : 0;
        int32_t height = m_TexData ? m_TexData->GetHeight() : 0;
        int32_t imageSize = m_TexData ? m_TexData->GetImageSize() : 0;
        int32_t format = m_TexData ? m_TexData->GetFormat() : 0;
        int32_t imageCount = m_TexData ? m_TexData->GetImageCount() : 0;
        bool mipMap = m_TexData ? m_TexData->HasMipMap() : m_MipMap;
        transfer.Transfer(width, "m_Width", kHidden);
        transfer.Transfer(height, "m_Height", kHidden);
        transfer.Transfer(imageSize, "m_CompleteImageSize", kHidden);
        transfer.Transfer(format, "m_TextureFormat", kNotEditable);
        transfer.Transfer(mipMap, "m_MipMap", kHidden);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kHidden);
        // The three bools before this take one byte each, so the position is brought back to
        // alignment before the next integer.
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", kHidden);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kNotEditable);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");

        // The product fits 32 bits for data made here, since InitTexture and AcceptStoredSizes
        // refuse larger totals.
        UInt32 storedBytes = m_TexData ? UInt32(m_TexData->GetImageSize()) * UInt32(m_TexData->GetImageCount()) : 0;
        if (!reading)
        {
            transfer.TransferTypeless(&storedBytes, "image data");
            if (transfer.ConvertEndianess() && m_TexData != nullptr)
            {
                // Swapped in a copy, because the texture goes on using its own data in native
                // order.
                std::vector<uint8_t> swapped(m_TexData->GetData(), m_TexData->GetData() + storedBytes);
                SwapStoredTexels(swapped.data(), swapped.size(), format);
                transfer.TransferTypelessData(storedBytes, swapped.data());
            }
            else if (m_TexData != nullptr)
                transfer.TransferTypelessData(storedBytes, m_TexData->GetData());
            // without CPU data the image is empty: no bytes to write
            return;
        }
        transfer.TransferTypeless(&storedBytes, "image data");
        UnshareTextureData();
        ReleaseData();
        if (width == 0 && height == 0 && imageCount == 0 && storedBytes == 0)
        {
            // Written without CPU data (never given pixels): nothing to hold, nothing corrupt.
            transfer.TransferTypelessData(0, nullptr);
            m_Width = m_Height = 0;
            return;
        }
        // The reader refuses a count larger than the bytes left in the object: it reports it and
        // reads 0, and from then on only zeros.
        const bool pastEnd = ReaderRanPastTheEnd(transfer);
        if (!AcceptStoredSizes(width, height, format, imageSize, imageCount, mipMap, storedBytes, pastEnd))
        {
            // The stored bytes must still be consumed, or whatever is read next would start in the
            // middle of the pixels.
            transfer.TransferTypelessData(storedBytes, nullptr); // skipped: the texture has no CPU data
            m_Width = m_Height = 0;
            return;
        }
        SharedTextureData* data = ORVEX_NEW(SharedTextureData, GetDataLabel(), GetDataLabel(), width, height, format,
                                            imageSize, imageCount, mipMap, true);
        if (data == nullptr)
        {
            transfer.TransferTypelessData(storedBytes, nullptr);
            return;
        }
        // The buffer is sized from the fields; at most that many stored bytes are kept.
        const size_t capacity = size_t(imageSize) * size_t(imageCount);
        // AcceptStoredSizes has ensured at least capacity bytes. A surplus is read whole into a
        // temporary, so the reader ends up behind all of it, and only the front is kept: with a
        // capacity of 16384 and 20000 stored bytes, the last 3616 are dropped.
        if (storedBytes <= capacity)
            transfer.TransferTypelessData(storedBytes, data->GetData());
        else
        {
            std::vector<uint8_t> all(storedBytes);
            transfer.TransferTypelessData(storedBytes, all.data());
            if (capacity > 0) // no images: the data may hold no bytes at all
                std::memcpy(data->GetData(), all.data(), capacity);
        }
        if (transfer.ConvertEndianess())
            SwapStoredTexels(data->GetData(), std::min<size_t>(storedBytes, capacity), format);
        // Stored before the sizes are set, as SetSizesFromData takes the format from it. The
        // upload is left to AfterLoad.
        m_TexData = data;
        SetSizesFromData(width, height, mipMap);
    }
}

ORVEX_IMPLEMENT_TRANSFER(Texture2D)
