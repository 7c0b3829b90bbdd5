#pragma once
// Texture2D (class ID 28): the texture of every image in the scenes. Its pixels sit in a shared,
// copy-on-write SharedTextureData; (re)initialisation checks sizes and formats and keeps the old
// data on refusal; uploads hand the CPU data to the device and drop it unless readable.

#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/GraphicsResources/AtlasTexture.h"

class SharedTextureData;
struct ColorRGBAf;
struct ColorRGBA32;

// InitTexture flags.
enum TextureCreationFlags
{
    kTextureCreateMipMaps = 1 << 0,
    kTextureCreateUploadFlag = 1 << 3, // passed to every device upload as upload flag 4
    kTextureCreateNoFill = 1 << 4,
    kTextureCreateKeepDeviceTextures = 1 << 5,
};

constexpr int kMaxTextureEdge = 16384;

template <typename T, size_t Alignment> class dynamic_array;

// It is also what the atlas packer works on (AtlasTexture).
class Texture2D : public Texture, public AtlasTexture
{
    ORVEX_OBJECT_CLASS(Texture2D, Texture, 28, false)
    ORVEX_DECLARE_TRANSFER
public:
    Texture2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture2D() override;

    void Reset() override;
    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    // On the loading thread: queues the upload for the main thread.
    void AfterLoadOnLoadingThread() override;

    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageReference* destination, int imageIndex) const override;
    TextureID GetUnscaledTextureID() const override { return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID; }
    const char* GetName() const override { return NamedObject::GetName(); }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool IsNPOTUsable() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forced) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool forceReload);
    bool InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture) override;
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    void RebuildMipMap() override;

    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool Resize(int width, int height, int format, bool hasMipMap);
    void ReleaseData();
    void UnshareTextureData() override;
    bool GetWritableImageReference(ImageReference* out, int image, int mipLevel);
    int GetMipmapCount() const override;

    // Pixel access (Texture2DPixels.cpp). Failures are logged with the texture as context; reads
    // leave the output untouched (a failed bilinear sample is white).
    // True with CPU data; otherwise reports why scripts cannot read the pixels.
    bool CheckReadable() const;
    // Level 0 of the image at (u, v) with the texture's wrap mode; texel i sits at u = i / width.
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBA32* out, int image) const;
    // The whole level of image 0; compressed levels decode to at least the format's minimum size,
    // which the capacity (in pixels) must hold.
    bool GetPixels32(int mipLevel, ColorRGBA32* out, int capacity) const;
    // Writes a whole level of image 0 (unsharing the data); nothing happens unless count is the
    // level's pixel count. Nothing is uploaded.
    void SetPixels32(int mipLevel, const ColorRGBA32* colors, int count);
    // Copies a rectangle of the current render target into level 0 of the image at (destX, destY),
    // clipped to the texture; flip mirrors the written rows. Nothing is uploaded.
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip,
                    bool recalculateMipMaps);

    SharedTextureData* GetTextureData() const { return m_TexData; }
    TextureFormat GetTextureFormat() const override;
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_TextureUploaded; }
    int GetCreationFlags() const { return m_CreationFlags; }
    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }
    // Shares another texture's CPU data (a copy of the texture).
    void ShareTextureDataFrom(const Texture2D& other);

    // Image files (Texture2DImageFiles.cpp). LoadImage fills the texture from PNG or JPEG bytes;
    // bytes it cannot decode give the 8 x 8 placeholder picture and false.
    bool LoadImage(const uint8_t* data, size_t size, bool compress, bool makeNoLongerReadable);
    // Encodes level 0 of image 0: kind 0 PNG, 1 JPEG of the given quality.
    bool EncodeTo(dynamic_array<uint8_t, 1>& out, int kind, int quality);
    bool EncodeToPNG(dynamic_array<uint8_t, 1>& out) { return EncodeTo(out, 0, 0); }
    bool EncodeToJPG(dynamic_array<uint8_t, 1>& out, int quality) { return EncodeTo(out, 1, quality); }

    // The atlas packer's view (Texture2DAtlas.cpp): the raw bytes are unshared before they are
    // handed out, a compressed readable level answers a reference without data, and extraction
    // decodes level 0.
    uint8_t* GetRawImageData() override;
    size_t GetRawImageDataSize() const override;
    bool GetWritableImageReference(ImageReference& image, int face, int level) override;
    void ExtractImage(const ImageReference& image, int level) override;
    void MakeUnreadable() override;
    // The device size of one edge: rounded up to the format's block edge, then to a power of two
    // unless the device's NPOT support covers the texture.
    static int ComputeDeviceSize(int size, bool hasMipMap, int format);
    // Hands one texture's data to the device, stepping over the top levels for the master texture
    // limit and the device's maximum size. Also used by procedural textures.
    static void UploadTextureData(TextureID texture, const uint8_t* data, int64_t size, int width, int height,
                                  int mipCount, int format, uint32_t uploadFlags, int usageMode, int colorSpace,
                                  int masterTextureLimit);
    // Appends to the pending-upload list (loading thread) and sleeps a little, so the loader
    // does not flood the main thread with uploads.
    void QueueUploadFromLoadingThread();
    // Main thread: uploads what the loading thread queued. Above 512 KiB of queued data the list
    // stays locked during the uploads, so the loader waits.
    static void UploadPendingTextures();
    // True when the pending-upload list is not held, so a loading thread would not wait.
    static bool IsPendingUploadListFree();

protected:
    // The memory label of the CPU data: 13, or 15 for textures allocated with 15.
    MemLabelIdentifier GetDataLabel() const;
    void DeleteGpuTextures();
    void SetSizesFromData(int width, int height, bool hasMipMap);
    void UpdatePOTState();
    // The two data references to upload, each holding one reference for the caller: the CPU data
    // itself, or a copy at the device size and a padded unscaled copy.
    void PrepareUploadData(SharedTextureData*& outMain, SharedTextureData*& outUnscaled);
    // A 205-filled copy of the device size in that format, with the CPU data's image count.
    SharedTextureData* CreateUploadCopy(int format) const;
    void RemoveFromPendingUploads();
    // The stored sizes come from outside: false (and a report naming the texture) for a bad
    // format, an edge outside 0-16384, an image size short of what the sizes need, sizes that do
    // not fit 32 bits, a stored byte count past the object's end (pastEnd: the reader refused it)
    // or fewer stored bytes than image size x image count. Checked before anything is allocated.
    bool AcceptStoredSizes(int width, int height, int format, int32_t imageSize, int imageCount,
                           bool hasMipMap, uint32_t storedBytes, bool pastEnd) const;

    SharedTextureData* m_TexData = nullptr;
    int m_TextureDimension = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    int m_CreationFlags = 0;
    bool m_IsPowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
    TextureID m_UnscaledTexID = 0;
};
