#pragma once
// SparseTexture (class ID 171): the stored description of a tiled texture. It is loaded, kept and
// written again, but nothing here creates device storage for it: it never uploads.

#include "Runtime/GraphicsResources/Texture.h"

class SparseTexture : public Texture
{
    ORVEX_OBJECT_CLASS(SparseTexture, Texture, 171, false)
    ORVEX_DECLARE_TRANSFER
public:
    SparseTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SparseTexture() override;

    void PrepareForDestroy() override;

    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool) override { DeleteGpuTexture(); }
    void UploadToGfxDevice() override {}

    int GetFormat() const { return m_Format; }
    bool HasDeviceTexture() const { return m_TextureCreated; }

private:
    void DeleteGpuTexture();

    int m_Width = 0;
    int m_Height = 0;
    int m_MipCount = 1;
    int m_Format = 5;
    bool m_TextureCreated = false;
};
