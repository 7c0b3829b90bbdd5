/*
 * Loads, checks and writes back the description of a tiled texture, and drops its device texture
 * when one exists. Transfer is the way stored values enter the object, and it lets the size, level
 * count and format through only as a valid set. Unloading, PrepareForDestroy and the destructor
 * share one release path, guarded by m_TextureCreated.
 */
#include "Runtime/GraphicsResources/SparseTexture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdio>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(SparseTexture)

namespace
{
// Initialising this constant runs the registration during static initialisation; the bool itself
// carries no information.
const bool s_SparseTextureProvided = [] {
    ProvideEngineClassRegistration(
        ClassRegistration{SparseTexture::kClassID, &SparseTexture::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// More levels than a 16384-texel edge has cannot describe a texture.
constexpr int kMaxSparseMipCount = 15;
} // namespace

SparseTexture::SparseTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}

SparseTexture::~SparseTexture()
{
    DeleteGpuTexture();
}

void SparseTexture::PrepareForDestroy()
{
    DeleteGpuTexture();
    Super::PrepareForDestroy();
}

void SparseTexture::DeleteGpuTexture()
{
    // The device may already be gone at shutdown, so it is asked for only when it exists. Clearing
    // the flag afterwards makes repeated calls harmless.
    if (m_TextureCreated && GfxDeviceExists())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_TextureCreated = false;
}

template <class TransferFunction> void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A reference remap needs nothing beyond the base class, as the fields below hold no object
    // references.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        // Reading goes into locals so that the members keep their old values until the whole set
        // has passed the check.
        int32_t width = m_Width, height = m_Height, mipCount = m_MipCount, format = m_Format;
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(mipCount, "m_MipCount");
        transfer.Transfer(format, "m_Format");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        if (!transfer.IsReading())
            return;
        // Stored values come from outside: callers loop over the mip count and size by the edges.
        if (width < 0 || width > kMaxTextureEdge || height < 0 || height > kMaxTextureEdge || mipCount < 1 ||
            mipCount > kMaxSparseMipCount || !IsValidTextureFormat(format))
        {
            char text[256];
            std::snprintf(text, sizeof(text), "SparseTexture '%s' has corrupt stored data (%dx%d, %d levels, format %d)",
                          GetName(), width, height, mipCount, format);
            ErrorStringObject(text, GetInstanceID());
            // The fallback is an empty texture with one level, so loops over the levels still have
            // a valid count.
            m_Width = m_Height = 0;
            m_MipCount = 1;
            m_Format = kTexFormatARGB32;
            return;
        }
        m_Width = width;
        m_Height = height;
        m_MipCount = mipCount;
        m_Format = format;
    }
}

ORVEX_IMPLEMENT_TRANSFER(SparseTexture)
