#pragma once
// RenderTexture (class ID 84): a texture the device renders into. The object only describes the
// target (size, colour and depth formats, anti-aliasing, dimension, mip maps, sRGB); the device
// surfaces behind it are made on first use (Create, from activation or a grab) and freed by
// Release or destruction. While the surfaces exist the description is frozen: setters refuse and
// log why. Activation (SetActive, SetActiveSurfaces) is the one road to the device's render target.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture.h"

#include <cstdint>

// Depth-buffer formats (DepthBufferFormat values): 0 none, 1 16-bit, 2 24-bit with stencil.
enum : int
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// The scripts' colour-conversion request of a temporary texture.
enum RenderTextureReadWrite : int
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2,
};

// Activation flags of SetActive and SetActiveSurfaces.
enum RenderTextureActivationFlags : int
{
    kRTActivateKeepViewport = 1,
    kRTActivatePassOnFlag8 = 2,
    kRTActivateDontLoadColor = 4,
    kRTActivateDontLoadDepth = 8,
};

class RenderTexture : public Texture
{
    ORVEX_OBJECT_CLASS(RenderTexture, Texture, 84, false)
    ORVEX_DECLARE_TRANSFER
public:
    RenderTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    int GetExtraMemorySize() const override;

    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Makes the surfaces when neither exists; false (logged) when they cannot be had.
    bool Create();
    bool IsCreated() const { return m_ColorHandle.IsValid() || m_DepthHandle.IsValid(); }
    // Clears the device's active texture when it is this one (logged), then DestroySurfaces.
    void Release();
    void DestroySurfaces();
    void DiscardContents(bool discardColor, bool discardDepth);
    // Copies a rectangle of the current target into the texture (made first when needed).
    void GrabPixels(int left, int bottom, int width, int height);
    // Bytes the surfaces take (the estimate times the samples).
    int64_t GetRuntimeMemorySize() const;
    // UV scale (1, 1) to every environment and the texel size from the size.
    void UpdateTexelSize();

    // Setters: each refuses a change once the texture is created (see the class comment).
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDimension(int dimension);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool IsDepthSampleable() const { return m_DepthIsSampleable; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTextureID; }
    int64_t GetAccountedMemory() const { return m_AccountedMemory; }

    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }

    // Runtime flags (not serialized).
    bool m_ColorCreateHint = false;
    bool m_ContentsDiscardable = false;
    bool m_DepthCreateHint = false;
    bool m_FlipWhenActive = true;

    // ---- activation ----
    // Null when render textures are unavailable; else Create, and the texture when it has surfaces.
    static RenderTexture* EnsureCreated(RenderTexture* texture);
    // Makes the texture (null: the back buffer) the render target. Always true.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, int flags = 0);
    // Makes explicit surfaces the render target; null slots take the back buffer's. Always true.
    static bool SetActiveSurfaces(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  RenderTexture* texture, int mipLevel, int face, int flags);
    // Sets the sign of the vertical texel size (positive when flipped); nothing on never-flip devices.
    static void FixTexelSizeSign(RenderTexture* texture, bool flipped);
    // The back buffer becomes the target, then every render texture is released (lost device).
    static void ReleaseAll();

private:
    friend class RenderTextureList;

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_VolumeDepth = 1;
    int m_ColorFormat = kRTFormatARGB32;
    int m_DepthFormat = kDepthFormat24;
    int m_Dimension = kTexDim2D;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_DepthIsSampleable = false;
    TextureID m_SecondaryTextureID = 0;
    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    // 64 bits: large, anti-aliased and cube targets overflow 32.
    int64_t m_AccountedMemory = 0;
    // The global list of render textures that went through AfterLoad.
    RenderTexture* m_ListPrevious = nullptr;
    RenderTexture* m_ListNext = nullptr;
    bool m_InList = false;
};

// The device can render to textures.
bool RenderTexturesAvailable();
// Engine-internal rendering (the terrain's tree imposters) raises the counter while it renders into
// textures of its own and lowers it after; calls nest.
void SetInternalRenderTextureUse(bool inUse);
int GetInternalRenderTextureUse();
// Bytes of a render texture's surfaces with one sample.
int64_t EstimateRenderTextureMemory(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                    int dimension, bool mipMap);
// The device's active render texture (null: the back buffer or loose surfaces).
RenderTexture* GetActiveRenderTexture();
// Device sRGB write: linear colour space and (no texture or an sRGB one).
void SetSRGBWriteForTarget(RenderTexture* texture);
// Live render textures that went through AfterLoad (tests).
int GetRenderTextureListCount();
