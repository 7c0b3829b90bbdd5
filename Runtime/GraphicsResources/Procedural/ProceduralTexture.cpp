/*
 * Moves the pixels of one procedural output between stored data, generated results, the graphics
 * device and CPU readers. AfterLoad resolves the owning material and uploads baked bytes or a
 * placeholder; later results come through UploadSubstanceTexture, which updates or replaces the
 * device texture. The uploads share uploadFlags, where bit 2 means a device texture exists and bit
 * 4 that a clone must still take over its source's material properties, and m_Uploaded, which
 * describes the last upload. m_BakedData is both an upload source and the CPU copy behind
 * ReadPixels32. Destruction leaves the substance system before the device texture is deleted.
 */
#include "Runtime/GraphicsResources/Procedural/ProceduralTexture.h"

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralMaterial.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(ProceduralTexture)

namespace
{
// The constant exists only so that its initialiser runs during static initialisation and registers
// the class. The three null entries mean that this class has no class callbacks.
const bool s_ProceduralTextureProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{ProceduralTexture::kClassID, &ProceduralTexture::RegisterClass,
                                                     nullptr, nullptr, nullptr});
    return true;
}();

// Halves the larger side until it reaches 1, so a 256 x 64 texture gives 9 levels and a 100-pixel
// side gives 7 (100, 50, 25, 12, 6, 3, 1). A size of zero still gives one level.
int MipCountOf(int width, int height)
{
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

// The shorter side stays at 1 once it has been halved away. At four bytes a pixel, 8 x 2 with 4
// levels is 64 + 16 + 8 + 4 = 92 bytes. The sum is 64-bit so that large chains don't overflow.
int64_t MipChainBytes(int width, int height, int mipCount, int format)
{
    int64_t bytes = 0;
    for (int i = 0; i < mipCount; ++i)
        bytes += ComputeTextureImageSize(std::max(1, width >> i), std::max(1, height >> i), format);
    return bytes;
}
} // namespace

// The bytes of a mip chain (the disk cache checks its files against it).
int64_t ProceduralMipChainBytes(int width, int height, int mipCount, int format)
{
    // A count of 0 stands for the full chain, the same rule UploadSubstanceTexture applies to a
    // result without a count.
    if (mipCount == 0)
        mipCount = MipCountOf(width, height);
    return MipChainBytes(width, height, mipCount, format);
}

template <class TransferFunction> void TextureParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(width, "width");
    transfer.Transfer(height, "height");
    transfer.Transfer(mipLevels, "mipLevels");
    transfer.Transfer(textureFormat, "textureFormat");
}

ProceduralTexture::ProceduralTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}

ProceduralTexture::~ProceduralTexture() = default;

// Keeps two links in step: the raw pointer used at run time and the instance ID that is
// serialized. A null owner stores ID 0. DetachMaterial clears only the pointer, so the ID can
// still be looked up later.
void ProceduralTexture::SetSubstanceMaterial(ProceduralMaterial* owner)
{
    material = owner;
    m_SubstanceMaterial.SetInstanceID(owner != nullptr ? owner->GetInstanceID() : 0);
}

// Derives the device format from the stored setting: 0 gives PVRTC with alpha, 2 gives PVRTC
// without, and 1 or 3 give uncompressed RGBA32. It must run again whenever m_Format or the usage
// mode changes.
void ProceduralTexture::ComputeTextureFormat()
{
    m_TextureFormat = (m_Format == 0) ? kTexFormatPVRTC_RGBA4 : (m_Format == 2 ? kTexFormatPVRTC_RGB4 : kTexFormatRGBA32);
    // Usage mode 3 overrides the setting, so even m_Format 0 ends up as RGBA32.
    if (GetUsageMode() == 3)
        m_TextureFormat = kTexFormatRGBA32;
    if ((GetUsageMode() == 3 || GetUsageMode() == 4) && m_TextureFormat == kTexFormatDXT1)
        m_TextureFormat = kTexFormatDXT5;
}

int ProceduralTexture::UploadColorSpace() const
{
    return GetActiveColorSpaceValue();
}

void ProceduralTexture::UploadSettings(bool mipMaps, int colorSpace)
{
    GetSettings().Apply(GetTextureID(), kTexDim2D, mipMaps, colorSpace);
}

// Does nothing unless bit 2 says there is a device texture, so repeated calls are harmless.
// m_Uploaded keeps its old description, which is why UploadSubstanceTexture tests the bit as well
// as the description.
void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    if ((uploadFlags & 2) == 0)
        return;
    // With the device already gone there is nothing to delete, but the bit and state are still
    // reset.
    if (GfxDeviceExists())
        GetGfxDevice().DeleteTexture(GetTextureID());
    uploadFlags &= uint8_t(~2u);
    m_UploadState = kNothingUploaded;
}

void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromGfxDevice(false);
    if (!GfxDeviceExists())
        return;
    static const uint8_t kPlaceholder[4] = {0xFF, 0x00, 0x00, 0xFF};
    GetGfxDevice().UploadTexture2D(GetTextureID(), kTexDim2D, kPlaceholder, 4, 1, 1, kTexFormatARGB32, 1, 1, 0,
                                   GetUsageMode());
    uploadFlags |= 2;
    m_UploadState = kPlaceholderUploaded;
    // The placeholder is no content: the texture answers 0 x 0 until its first result, and the
    // computation's step for outputs never uploaded (width 0) produces it whatever the inputs.
    m_Uploaded = TextureParameters();
    UploadSettings(false, 0);
}

// Replaces whatever is on the device with the stored pixels. A description that fails the checks
// logs an error and falls back to the placeholder, so the texture still has something to show.
void ProceduralTexture::UploadBakedData()
{
    UnloadFromGfxDevice(false);
    if (!GfxDeviceExists())
        return;
    const TextureParameters& p = m_BakedParameters;
    // The stored description comes from outside: the bytes must hold what it describes.
    const int mips = std::max(1, p.mipLevels);
    if (p.width <= 0 || p.height <= 0 || !IsValidTextureFormat(p.textureFormat) ||
        MipChainBytes(p.width, p.height, mips, p.textureFormat) > int64_t(m_BakedData.size()))
    {
        ErrorStringObject("Procedural texture has corrupt baked data", GetInstanceID());
        UploadPlaceholder();
        return;
    }
    Texture2D::UploadTextureData(GetTextureID(), m_BakedData.data(), int64_t(m_BakedData.size()), p.width, p.height,
                                 mips, p.textureFormat, 2, GetUsageMode(), UploadColorSpace(),
                                 Texture::GetMasterTextureLimit());
    uploadFlags |= 2;
    m_UploadState = kBakedUploaded;
    UploadSettings(p.mipLevels != 1, UploadColorSpace());
    m_Uploaded = p;
    // The CPU bytes are dropped once they are on the device, while m_BakedParameters stays. A
    // later UploadToGfxDevice therefore finds a width but no data and reloads from disk, and
    // ReadPixels32 fails until the bytes are filled again.
    m_BakedData.clear();
}

void ProceduralTexture::UploadSubstanceTexture(SubstanceKit::Texture& result)
{
    if (result.mipmapCount == 0)
        result.mipmapCount = uint8_t(MipCountOf(result.level0Width, result.level0Height));
    const TextureParameters next{result.level0Width, result.level0Height, result.mipmapCount, m_TextureFormat};
    uint32_t flags = 0;
    // An unchanged description with a live device texture is updated in place with flags 0.
    // Otherwise the old texture is deleted and flags 2 goes with the new one. After a placeholder
    // m_Uploaded is 0 x 0, so the first real result takes the second path.
    if (!(next == m_Uploaded) || (uploadFlags & 2) == 0)
    {
        UnloadFromGfxDevice(false);
        flags = 2;
    }
    if (result.buffer != nullptr && GfxDeviceExists())
    {
        const int64_t size = MipChainBytes(next.width, next.height, next.mipLevels, m_TextureFormat);
        Texture2D::UploadTextureData(GetTextureID(), static_cast<const uint8_t*>(result.buffer), size, next.width,
                                     next.height, next.mipLevels, m_TextureFormat, flags, GetUsageMode(),
                                     UploadColorSpace(), Texture::GetMasterTextureLimit());
        uploadFlags |= 2;
    }
    m_Uploaded = next;
    // Keeps a CPU copy for ReadPixels32, only for readable materials and the two uncompressed
    // four-byte formats, because the size below assumes four bytes a pixel.
    if (material != nullptr && material->HasFlag(kProceduralReadable) &&
        (m_TextureFormat == kTexFormatRGBA32 || m_TextureFormat == kTexFormatARGB32) && result.buffer != nullptr)
    {
        // Only level 0 is copied: 256 x 256 takes 262144 bytes, whatever the mip count. The casts
        // come before the multiplication so that it isn't done in int.
        const size_t bytes = size_t(next.width) * size_t(next.height) * 4;
        m_BakedData.assign(static_cast<const uint8_t*>(result.buffer), static_cast<const uint8_t*>(result.buffer) + bytes);
        m_BakedParameters = next;
    }
    // A clone replaces its source in the material only now, when it has a result of its own to
    // show.
    if ((uploadFlags & 4) != 0)
        RebindToMaterial();
    UploadSettings(next.mipLevels != 1, UploadColorSpace());
    m_UploadState = kGeneratedUploaded;
}

void ProceduralTexture::AfterLoadOnLoadingThread()
{
    ComputeTextureFormat();
}

void ProceduralTexture::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Skipped when mode has bit 2 set or the pointer is already known. The class check must come
    // before the static_cast, which would accept an object of another type unchecked.
    if ((mode & 2) == 0 && material == nullptr)
    {
        if (Object* owner = PPtrDereference(m_SubstanceMaterial.GetInstanceID());
            owner != nullptr && owner->IsDerivedFromClassID(ProceduralMaterial::kClassID))
            material = static_cast<ProceduralMaterial*>(owner);
    }
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // States below 2 are nothing and the placeholder. Baked or generated content already on
        // the device is left alone, so loading again can't overwrite a newer result.
        if (m_UploadState < 2)
            UploadBakedData();
    }
    else if (m_UploadState == kNothingUploaded)
        UploadPlaceholder();
    ComputeTextureFormat();
}

void ProceduralTexture::UploadToGfxDevice()
{
    // Width 0 means that no baked content was ever described, so there is nothing to restore.
    if (m_BakedParameters.width == 0)
        return;
    if (m_BakedData.empty())
        GetPersistentManager().ReloadFromDisk(this);
    else
        UploadBakedData();
}

// Must be entered with the object-map lock held, since it is released around RemoveTexture and
// taken again afterwards. When the raw pointer is null, the owner is looked up by its stored ID.
void ProceduralTexture::PrepareForDestroy()
{
    ProceduralMaterial* owner = material;
    if (owner == nullptr)
    {
        Object* found = FindObjectInMemory(m_SubstanceMaterial.GetInstanceID());
        if (found != nullptr && found->IsDerivedFromClassID(ProceduralMaterial::kClassID))
            owner = static_cast<ProceduralMaterial*>(found);
    }
    if (owner != nullptr && GetSubstanceSystem() != nullptr)
    {
        // The removal may wait for the system's thread, which takes the object-map lock.
        UnlockObjectMap();
        // The owner may have come from the lookup by ID, so the pointer is set for code that
        // reaches the material through this texture during the removal.
        material = owner;
        GetSubstanceSystem()->RemoveTexture(this);
        LockObjectMap();
    }
    // Runs even without a substance system, so the material doesn't keep a pointer to a destroyed
    // texture.
    if (owner != nullptr)
        owner->ForgetTexture(this);
    UnloadFromGfxDevice(true);
    Super::PrepareForDestroy();
}

// Copies the output's settings but not its baked pixels. AfterLoad(4) gives the new object a
// placeholder, and its own content arrives with the first result. Returns null when the object
// can't be created.
ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* owner) const
{
    auto* copy = static_cast<ProceduralTexture*>(ProduceObject(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (copy == nullptr)
        return nullptr;
    copy->Reset();
    copy->AfterLoad(4);
    copy->SetSubstanceMaterial(owner);
    copy->m_SubstanceTextureUID = m_SubstanceTextureUID;
    copy->m_Type = m_Type;
    copy->m_AlphaSource = m_AlphaSource;
    copy->m_AlphaSourceUID = m_AlphaSourceUID;
    copy->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    copy->m_AlphaSourceIsInverted = m_AlphaSourceIsInverted;
    copy->m_Mipmaps = m_Mipmaps;
    copy->m_Format = m_Format;
    // Has to follow AfterLoad, which computed a format from the new object's default settings.
    copy->m_TextureFormat = m_TextureFormat;
    // The source's device ID is how RebindToMaterial later recognises the properties to take over;
    // bit 4 below requests that step.
    copy->sourceTextureID = GetTextureID();
    copy->SetName(GetName());
    copy->uploadFlags |= 4;
    copy->SetUsageMode(GetUsageMode());
    copy->SetStoredColorSpace(GetStoredColorSpace());
    return copy;
}

// Points every texture property that still shows the source texture at this one. The bit is
// cleared first, so the attempt is made once, even when there is no material or property sheet.
void ProceduralTexture::RebindToMaterial()
{
    uploadFlags &= uint8_t(~4u);
    if (material == nullptr)
        return;
    ShaderLab::PropertySheet* sheet = material->GetPropertySheet();
    if (sheet == nullptr)
        return;
    // The matching IDs are collected first so that SetTexture is not called while the map is being
    // iterated.
    std::vector<int32_t> properties;
    for (const auto& [id, property] : sheet->GetTexEnvsMap())
    {
        const Texture* bound = property.texEnv != nullptr ? property.texEnv->GetTexture() : nullptr;
        if (bound != nullptr && bound->GetTextureID() == sourceTextureID)
            properties.push_back(id);
    }
    for (int32_t id : properties)
        material->SetTexture(id, this);
}

// The destination needs width * height * 4 bytes of the baked size. It is not touched until all
// checks have passed, so a failing call may be given null, as ExtractImage does when no baked size
// is known.
bool ProceduralTexture::ReadPixels32(uint8_t* destination) const
{
    const char* owner = material != nullptr ? material->GetName() : GetName();
    char text[512];
    if (m_Format != 1)
    {
        std::snprintf(text, sizeof(text),
                      "Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", owner);
        WarningString(text);
        return false;
    }
    if (material != nullptr && !material->HasFlag(kProceduralReadable))
    {
        std::snprintf(text, sizeof(text),
                      "The isReadable property of Substance %s should be set to true in order to use GetPixels32 on "
                      "its texture outputs.",
                      owner);
        WarningString(text);
        return false;
    }
    const TextureParameters& p = m_BakedParameters;
    // Besides empty data this rejects a description larger than the bytes held, which would make
    // the blit read past the end of the vector.
    if (m_BakedData.empty() || (p.textureFormat != kTexFormatRGBA32 && p.textureFormat != kTexFormatARGB32) ||
        p.width <= 0 || p.height <= 0 || size_t(p.width) * size_t(p.height) * 4 > m_BakedData.size())
        return false;
    // The const_cast is needed because ImageReference takes a mutable pointer; this image is only
    // the source of the blit.
    const ImageReference source(p.width, p.height, p.width * 4, p.textureFormat,
                                const_cast<uint8_t*>(m_BakedData.data()));
    const ImageReference target(p.width, p.height, p.width * 4, kTexFormatRGBA32, destination);
    target.BlitImage(source, 0);
    return true;
}

bool ProceduralTexture::ExtractImage(ImageReference* destination, int) const
{
    bool ok = false;
    // Pixels go straight into the destination only if it has the same size, RGBA32 format and
    // unpadded rows, since ReadPixels32 writes rows of exactly width * 4 bytes. Other destinations
    // go through a temporary image and a second blit.
    if (destination->GetFormat() == kTexFormatRGBA32 && destination->GetWidth() == m_BakedParameters.width &&
        destination->GetHeight() == m_BakedParameters.height && destination->GetRowBytes() == destination->GetWidth() * 4)
        ok = ReadPixels32(destination->GetImageData());
    else if (m_BakedParameters.width > 0 && m_BakedParameters.height > 0)
    {
        Image temporary(m_BakedParameters.width, m_BakedParameters.height, kTexFormatRGBA32);
        ok = ReadPixels32(temporary.GetImageData());
        if (ok)
            destination->BlitImage(temporary, 1);
    }
    else
        ok = ReadPixels32(nullptr);
    if (!ok)
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
    return ok;
}

// The order, names and alignment here define the stored layout. Upload state, flags and the raw
// material pointer are run-time only and are not transferred.
template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    // Remapping concerns object references only, so the plain fields are skipped.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        if (m_Format > 3)
            m_Format = 0;
        return;
    }
    else
    {
        transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
        transfer.Transfer(m_Type, "Type");
        transfer.Transfer(m_AlphaSource, "AlphaSource");
        transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
        transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
        transfer.Align();
        transfer.Transfer(m_AlphaSourceIsInverted, "m_AlphaSourceIsInverted");
        transfer.Align();
        transfer.Transfer(m_Mipmaps, "m_Mipmaps");
        transfer.Transfer(m_Format, "Format");
        // Values outside 0 to 3 fall back to 0: a stored 7 becomes 0, which ComputeTextureFormat
        // turns into PVRTC with alpha.
        if (m_Format > 3 || m_Format < 0)
            m_Format = 0;
        transfer.Transfer(GetSettingsForEdit(), "m_TextureSettings");
        transfer.Transfer(m_BakedData, "m_BakedData");
        transfer.Align();
        transfer.Transfer(m_BakedParameters, "m_BakedParameters");
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    }
}

ORVEX_IMPLEMENT_TRANSFER(ProceduralTexture)
