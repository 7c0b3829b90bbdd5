/*
 * Keeps the voxels of a volume texture in one CPU buffer and copies them to the device as a 3D
 * texture. The buffer comes from InitTexture or from reading stored data in Transfer, and both use
 * the same size and allocation helpers and set the new fields only once the buffer exists.
 * AfterLoad, Apply and UploadToGfxDevice lead to UploadTexture, which does nothing without a
 * buffer, a device or 3D support. The buffer outlives the upload, so the texture can go to the
 * device again without a read from disk.
 */
#include "Runtime/GraphicsResources/Texture3D.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/ImageOperations.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <cstring>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Texture3D)

namespace
{
// The constant exists for its initializer, which hands over the class registration while static
// objects are set up.
const bool s_Texture3DProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{Texture3D::kClassID, &Texture3D::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// Bounds each edge only. A volume of 1024x1024x1024 at 4 bytes per pixel passes this limit but
// needs 4294967296 bytes, which AllocateVoxels refuses.
constexpr int kMaxVolumeEdge = 1024;

bool IsPowerOfTwoOrZero(int value)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, while 6 & 5 is
    // 4. Negative values fail.
    return value == 0 || (value > 0 && (value & (value - 1)) == 0);
}

// Bytes of every level of a w x h x d volume; 64 bits, so no stored size can wrap it.
uint64_t VolumeBytes(int width, int height, int depth, int format, bool mipMap)
{
    const int levels = mipMap ? CalculateMipMapCount3D(width, height, depth) : 1;
    const uint64_t bpp = uint64_t(std::max(TextureFormatBytesPerPixel(format), 0));
    uint64_t size = 0;
    // Each edge halves on its own and stops at 1: a 4x2x1 volume at 4 bytes per pixel takes 32
    // bytes for level 0 and 8 for level 1. An edge of zero counts as 1 as well.
    for (int i = 0; i < levels; ++i)
        size += bpp * uint64_t(std::max(1, width >> i)) * uint64_t(std::max(1, height >> i)) * uint64_t(std::max(1, depth >> i));
    return size;
}

// The buffer of `size` voxel bytes plus one spare pixel; null when it cannot be had.
uint8_t* AllocateVoxels(uint64_t size, int format, bool fill, size_t& bufferSize)
{
    const uint64_t total = size + uint64_t(std::max(TextureFormatBytesPerPixel(format), 0));
    // The total must fit 32 bits because the data size is kept in a uint32_t.
    if (total > std::numeric_limits<uint32_t>::max())
        return nullptr;
    // This option makes a lack of memory come back as null, which both callers turn into a failure
    // of their own.
    auto* buffer = static_cast<uint8_t*>(MallocWithLabel(size_t(total), 32, kMemTexture,
                                                         kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (buffer == nullptr)
        return nullptr;
    // InitTexture asks for the fill value 205. Transfer asks for zeros, since it reads the stored
    // bytes over them.
    std::memset(buffer, fill ? 205 : 0, size_t(total));
    bufferSize = size_t(total);
    return buffer;
}
} // namespace

Texture3D::Texture3D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    FreeVoxels();
}

// Leaves the edges and the format alone, so callers set those themselves. The pointer is cleared,
// so a second call frees nothing.
void Texture3D::FreeVoxels()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kMemTexture);
    m_Data = nullptr;
    m_BufferSize = 0;
    m_DataSize = 0;
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::PrepareForDestroy()
{
    DeleteGpuTexture();
    Super::PrepareForDestroy();
}

void Texture3D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Modes 0 and 4 need voxels to get here. Other modes call UploadTexture regardless, and its
    // own null check ends the call for an empty volume.
    if ((mode & ~4) != 0 || m_Data != nullptr)
        UploadTexture(false);
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
}

// Replaces the volume's size, format and voxels, or returns false with the old state untouched. A
// failed allocation returns false without a message. Nothing is uploaded: the caller fills the
// voxels and then calls Apply.
bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMap)
{
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height) || !IsPowerOfTwoOrZero(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format > 9 || !IsValidTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (uint32_t(width) > uint32_t(kMaxVolumeEdge) || height < 0 || height > kMaxVolumeEdge || depth < 0 ||
        depth > kMaxVolumeEdge)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const uint64_t size = VolumeBytes(width, height, depth, format, mipMap);
    // The new size is stored only once its buffer exists: a failed allocation keeps the old state.
    size_t bufferSize = 0;
    uint8_t* buffer = AllocateVoxels(size, format, true, bufferSize);
    if (buffer == nullptr)
        return false;
    // Deleting the device texture also clears m_TextureUploaded, so the next upload counts as a
    // first one at the new size. The old voxels must be freed before m_Data is overwritten.
    DeleteGpuTexture();
    FreeVoxels();
    m_Data = buffer;
    m_BufferSize = bufferSize;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMap;
    // Cannot lose bits, because AllocateVoxels has refused totals above 32 bits.
    m_DataSize = uint32_t(size);
    // An empty edge gets a texel size of 1 in place of a division by zero.
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    return true;
}

// The levels are rebuilt in the CPU buffer first, so the upload that follows carries them.
void Texture3D::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    RebuildMipLevels(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UploadTexture(bool forceReload)
{
    if (!GetGraphicsCaps().has3DTextures || !GfxDeviceExists() || m_Data == nullptr)
        return;
    // Flag 2 marks a first or forced upload; an update of a texture already on the device passes
    // 0.
    const uint32_t flags = (forceReload || !m_TextureUploaded) ? 2u : 0u;
    GetGfxDevice().UploadTexture3D(m_TexID, m_Data, int32_t(m_DataSize), m_Width, m_Height, m_Depth, m_Format,
                                   CountMipmaps(), flags);
    ApplySettings();
    GetGfxDevice().SetTextureName(m_TexID, GetName());
    m_TextureUploaded = true;
}

void Texture3D::DeleteGpuTexture()
{
    if (m_TextureUploaded && GfxDeviceExists())
        GetGfxDevice().DeleteTexture(m_TexID);
    // Cleared even when the device is gone, so the next upload starts as a first one.
    m_TextureUploaded = false;
}

// Gives the first depth slice only, whatever index is asked for: the reference covers width x
// height pixels from the start of the buffer. The blit scales them to the destination's size.
bool Texture3D::ExtractImage(ImageReference* destination, int) const
{
    if (m_Data == nullptr)
        return false;
    const ImageReference slice(m_Width, m_Height, int32_t(TextureFormatRowBytes(m_Width, m_Format)), m_Format, m_Data);
    if (!slice.IsValid())
        return false;
    destination->BlitImage(slice, kImageBlitBilinear);
    return true;
}

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        constexpr TransferMetaFlags kHidden = TransferMetaFlags(16);
        // The fields pass through local copies, so stored values reach the object only after the
        // checks below. The order of the transfers is the stored layout and must not change.
        int32_t width = m_Width, height = m_Height, depth = m_Depth, format = m_Format;
        bool mipMap = m_MipMap;
        UInt32 dataSize = m_DataSize;
        transfer.Transfer(width, "m_Width", kHidden);
        transfer.Transfer(height, "m_Height", kHidden);
        transfer.Transfer(depth, "m_Depth", kHidden);
        transfer.Transfer(format, "m_Format");
        transfer.Transfer(mipMap, "m_MipMap", kHidden);
        transfer.Align();
        transfer.Transfer(dataSize, "m_DataSize", kHidden);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        // Kept apart from dataSize because on reading it receives the byte count stored with the
        // voxels, which must agree with the data size stored before it.
        UInt32 storedBytes = m_DataSize;
        transfer.TransferTypeless(&storedBytes, "image data");
        if (!transfer.IsReading())
        {
            transfer.TransferTypelessData(storedBytes, m_Data);
            return;
        }
        // Stored sizes come from outside: the data size must be what the sizes need, and the
        // stored bytes exactly that many.
        DeleteGpuTexture();
        // The old voxels go before the new values are checked, so a failed read leaves an empty
        // texture and not the previous one.
        FreeVoxels();
        const bool sizesValid = IsValidTextureFormat(format) && format <= 9 && width >= 0 && width <= kMaxVolumeEdge &&
                                height >= 0 && height <= kMaxVolumeEdge && depth >= 0 && depth <= kMaxVolumeEdge;
        // The size is computed only from edges and a format already found in range; otherwise
        // needed stays 0 and the test below fails through sizesValid.
        const uint64_t needed = sizesValid ? VolumeBytes(width, height, depth, format, mipMap) : 0;
        size_t bufferSize = 0;
        uint8_t* buffer = (sizesValid && dataSize == needed && storedBytes == dataSize)
                              ? AllocateVoxels(needed, format, false, bufferSize)
                              : nullptr;
        if (buffer == nullptr)
        {
            char text[320];
            std::snprintf(text, sizeof(text),
                          "Texture3D '%s' has corrupt stored data (%dx%dx%d, format %d, %u bytes, %u stored)", GetName(),
                          width, height, depth, format, unsigned(dataSize), unsigned(storedBytes));
            ErrorStringObject(text, GetInstanceID());
            transfer.TransferTypelessData(storedBytes, nullptr);
            // With the buffer already freed, zero edges complete the empty state, and
            // UploadTexture and ExtractImage both stop at the null buffer.
            m_Width = m_Height = m_Depth = 0;
            return;
        }
        transfer.TransferTypelessData(storedBytes, buffer);
        m_Data = buffer;
        m_BufferSize = bufferSize;
        m_Width = width;
        m_Height = height;
        m_Depth = depth;
        m_Format = format;
        m_MipMap = mipMap;
        m_DataSize = dataSize;
        m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
        m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    }
}

ORVEX_IMPLEMENT_TRANSFER(Texture3D)
