#pragma once
// ProceduralTexture (class ID 186): the texture that shows one output of a procedural material.
// On the device it holds a one-pixel placeholder, the baked data or the last generated result;
// readable RAW outputs also keep a CPU copy for pixel reads.

#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class ProceduralMaterial;
namespace SubstanceKit
{
struct Texture;
}

// A description of texture contents: width, height, mip levels and texture format.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 60; // 60: none

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    bool operator==(const TextureParameters&) const = default;
};

class ProceduralTexture : public Texture
{
    ORVEX_OBJECT_CLASS(ProceduralTexture, Texture, 186, false)
    ORVEX_DECLARE_TRANSFER
public:
    enum UploadState
    {
        kNothingUploaded = 0,
        kPlaceholderUploaded = 1,
        kBakedUploaded = 3,
        kGeneratedUploaded = 4,
    };

    ProceduralTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void AfterLoadOnLoadingThread() override;
    bool SkipInUnusedAssetScan() const override { return false; }

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference* destination, int imageIndex) const override;
    int GetDataWidth() const override { return m_Uploaded.width; }
    int GetDataHeight() const override { return m_Uploaded.height; }
    bool HasMipMap() const override { return m_Uploaded.mipLevels != 1; }
    int CountMipmaps() const override { return m_Uploaded.mipLevels; }
    void UnloadFromGfxDevice(bool forced) override;
    void UploadToGfxDevice() override;

    void ComputeTextureFormat();
    void UploadPlaceholder();
    void UploadBakedData();
    // Main thread: the kit's result (its mip count filled in when it gave none).
    void UploadSubstanceTexture(SubstanceKit::Texture& result);
    void ResetUploadedInfo() { m_Uploaded = TextureParameters(); }
    // A copy bound to the material; its textures properties are re-pointed at first upload.
    ProceduralTexture* Clone(ProceduralMaterial* owner) const;
    void RebindToMaterial();
    // RGBA32 pixels of the baked size into destination; false with the warnings of a non-RAW or
    // unreadable output, or when there is no CPU copy.
    bool ReadPixels32(uint8_t* destination) const;

    ProceduralMaterial* GetSubstanceMaterial() const { return material; }
    void SetSubstanceMaterial(ProceduralMaterial* owner);
    // The material is being destroyed.
    void DetachMaterial() { material = nullptr; }
    void SetTextureFormat(int format) { m_TextureFormat = format; }
    uint32_t GetPackageUID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    uint32_t GetOutputUID() const { return uint32_t(m_SubstanceTextureUID); }
    void SetOutputUID(uint32_t uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & ~0xFFFFFFFFull) | uid; }
    uint32_t GetAlphaSourcePackageUID() const { return uint32_t(m_AlphaSourceUID >> 32); }
    uint32_t GetAlphaSourceOutputUID() const { return uint32_t(m_AlphaSourceUID); }
    void SetAlphaSourcePackageUID(uint32_t uid)
    {
        m_AlphaSourceUID = (uint64_t(uid) << 32) | (m_AlphaSourceUID & 0xFFFFFFFFull);
    }
    void SetAlphaSourceOutputUID(uint32_t uid) { m_AlphaSourceUID = (m_AlphaSourceUID & ~0xFFFFFFFFull) | uid; }
    int GetUploadState() const { return m_UploadState; }
    const TextureParameters& GetUploadedParameters() const { return m_Uploaded; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    int GetTextureFormat() const { return m_TextureFormat; }

    // Stored fields, public for the material's linking and the builder's writer.
    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    uint64_t m_SubstanceTextureUID = 0;
    uint32_t declaredUID = 0;
    int32_t m_Type = 0;
    int32_t m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    bool m_AlphaSourceIsInverted = false;
    int32_t m_Mipmaps = 0;
    int32_t m_Format = 0;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    uint8_t uploadFlags = 0;
    TextureID sourceTextureID = 0;

private:
    void UploadSettings(bool mipMaps, int colorSpace);
    int UploadColorSpace() const;

    ProceduralMaterial* material = nullptr;
    int m_UploadState = kNothingUploaded;
    int m_TextureFormat = 0;
    TextureParameters m_Uploaded;
};
