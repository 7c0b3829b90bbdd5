/*
 * Holds a volume texture's state and routes the base class's load, unload and reload calls to its
 * own upload and delete methods. InitTexture or a read supplies the buffer, GetData lets callers
 * change voxels in place, and Apply carries the changes to the device.
 */
#pragma once
// Texture3D (class ID 117): a volume texture whose voxels stay in one CPU buffer, uploaded as a 3D
// texture where the device has them.

#include "Runtime/GraphicsResources/Texture.h"

#include <cstddef>
#include <cstdint>

class Texture3D : public Texture
{
    ORVEX_OBJECT_CLASS(Texture3D, Texture, 117, false)
    ORVEX_DECLARE_TRANSFER
public:
    Texture3D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture3D() override;

    void Reset() override;
    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;

    int GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference* destination, int imageIndex) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    // The forced argument does not matter here, since the voxels stay in CPU memory and
    // UploadToGfxDevice can send them again.
    void UnloadFromGfxDevice(bool) override { DeleteGpuTexture(); }
    void UploadToGfxDevice() override { UploadTexture(true); }

    bool InitTexture(int width, int height, int depth, int format, bool mipMap);
    void Apply(bool updateMipmaps);
    void RebuildMipMap();
    void UploadTexture(bool forceReload);
    void DeleteGpuTexture();

    int GetFormat() const { return m_Format; }
    uint32_t GetDataSize() const { return m_DataSize; }
    // Null while there are no voxels. InitTexture and a read free the old buffer, so a pointer
    // must not be kept across them.
    uint8_t* GetData() { return m_Data; }
    size_t GetBufferSize() const { return m_BufferSize; }

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    int m_Format = 5;
    void FreeVoxels();

    uint8_t* m_Data = nullptr; // the voxels plus one spare pixel, texture-data label, 32-aligned
    // Counts the spare pixel, unlike m_DataSize, which covers the voxels alone.
    size_t m_BufferSize = 0;
    uint32_t m_DataSize = 0;
    bool m_TextureUploaded = false;
};
