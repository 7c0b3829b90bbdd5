/*
 * Keeps a cube map as six equal square images in the CPU data that Texture2D holds, and hands them
 * to the graphics device in one call. InitTexture checks the face size and lets the base class set
 * up the data, RebuildMipMap recomputes the smaller levels of each face in place, and
 * UploadTexture sends the bytes and then drops them unless the texture is readable. For a texture
 * that is not readable, the mip maps therefore have to be rebuilt before the upload.
 */
#include "Runtime/GraphicsResources/Cubemap.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/ImageOperations.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(Cubemap)

namespace
{
const bool s_CubemapProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{Cubemap::kClassID, &Cubemap::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

bool IsPowerOfTwoFace(int value)
{
    // A power of two has a single bit set, so clearing its lowest set bit leaves zero: 64 & 63 is
    // 0, but 96 & 95 is 64. The first test keeps out zero, which would pass the second.
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

Cubemap::Cubemap(MemLabelIdentifier label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(6) {}

Cubemap::~Cubemap() = default;

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

ORVEX_IMPLEMENT_TRANSFER(Cubemap)

bool Cubemap::InitTexture(int width, int height, int format, int flags, int /*imageCount*/, intptr_t nativeTexture)
{
    if (!IsPowerOfTwoFace(width) || !IsPowerOfTwoFace(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, 6, nativeTexture);
}

void Cubemap::UploadTexture(bool forceReload)
{
    const bool sixFaces = m_TexData != nullptr && m_TexData->GetImageCount() == 6;
    // sixFaces is also false without CPU data, so a second upload after the bytes were dropped
    // ends here with the error.
    if (GetGLWidth() != GetGLHeight() || !sixFaces)
    {
        ErrorString("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
        // Six faces of m_ImageSize are handed to the device: a shorter buffer must not go on.
        return;
    }
    if (!GfxDeviceExists())
        return;
    const uint32_t flags = (!forceReload && m_TextureUploaded) ? 1u : 3u;
    // The devices here copy the bytes during the call, so no reference is handed over.
    const SharedTextureData* data = m_TexData;
    GetGfxDevice().UploadTextureCube(m_TexID, data->GetData(), 6 * data->GetImageSize(), data->GetImageSize(),
                                     GetGLWidth(), data->GetFormat(), CountMipmaps(), flags, GetActiveColorSpaceValue());
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_TextureUploaded = true;
    GetGfxDevice().SetTextureName(m_TexID, GetName());
    if (!m_IsReadable)
    {
        m_TexData->Release(m_TexData->GetLabel());
        m_TexData = nullptr;
    }
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    // Missing data passes this test and is reported by the next one.
    if (m_TexData != nullptr && IsCompressedTextureFormat(m_TexData->GetFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetImageCount() != 6)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // Comes before the loop takes its pointers: the levels are written in place, and data shared
    // with another texture would change with them.
    UnshareTextureData();
    for (int i = 0; i < 6; ++i)
        RebuildMipLevels(m_TexData->GetData() + size_t(i) * size_t(m_TexData->GetImageSize()), m_TexData->GetWidth(),
                         m_TexData->GetWidth(), 1, m_TexData->GetFormat());
}
