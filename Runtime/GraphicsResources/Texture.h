#pragma once
// Texture (class ID 27, abstract): the base of every texture. It owns the device's texture ID,
// the sampling settings, the contents' encoding (usage mode, stored colour space), texel size and
// UV scale, and the texture environments that reference it, which it keeps informed. It also holds
// the engine-wide texture quality state (anisotropy limits, master texture limit) and re-applies
// or reloads every texture when that changes or the device was lost.

#include "Runtime/GraphicsResources/TextureSettings.h"
#include "Runtime/ObjectModel/NamedObject.h"

#include <vector>

class ImageReference;
class Texture;

// What a texture tells the environments (shader bindings) that reference it; the shader layer
// implements it one layer up. The texture keeps the back reference and index current.
class TextureEnvUser
{
public:
    virtual ~TextureEnvUser() = default;
    virtual void SetTextureParam(float mipBias) = 0;
    virtual void SetUVScale(float x, float y) = 0;

    Texture* m_UserTexture = nullptr;
    int m_UserIndex = 0;
};

class Texture : public NamedObject
{
    ORVEX_OBJECT_CLASS(Texture, NamedObject, 27, true)
    ORVEX_DECLARE_TRANSFER
public:
    Texture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture() override;

    void CheckConsistency() override;
    void Reset() override;
    bool SkipInUnusedAssetScan() const override { return true; }
    void PrepareForDestroy() override;

    virtual int GetDimension() const = 0;
    virtual bool ExtractImage(ImageReference* destination, int imageIndex) const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool IsNPOTUsable() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forced) = 0;
    virtual void UploadToGfxDevice() = 0;

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettingsForEdit() { return m_TextureSettings; }
    int GetUsageMode() const { return m_UsageMode; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }

    // Each stores the value and applies the settings only when it changed.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetMipMapBias(float bias);
    void SetAnisoLevel(int level);
    void SetUsageMode(int mode);
    void SetStoredColorSpace(int colorSpace);
    void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }

    void AddTexEnvUser(TextureEnvUser* user);
    // Moves the last user into the freed index and clears the removed one's back reference.
    void RemoveTexEnvUser(TextureEnvUser* user, int index);
    void ClearTexEnvUsers();
    int GetTexEnvUserCount() const { return int(m_TexEnvUsers.size()); }
    TextureEnvUser* GetTexEnvUser(int index) const { return m_TexEnvUsers[size_t(index)]; }
    void NotifyTexEnvsOfUVScale();

    // Step 3 of the NPOT rule, for a mip flag the caller gives.
    static bool IsNPOTAllowed(bool hasMipMap);

    // Engine-wide quality state.
    static void SetGlobalAnisoLimits(int minAniso, int maxAniso);
    static void GetGlobalAnisoLimits(int& minAniso, int& maxAniso);
    static void SetAnisoLimit(int mode, bool force);
    static void SetAnisoLimit(int mode) { SetAnisoLimit(mode, false); }
    static int GetAnisoMode();
    static int GetMasterTextureLimit();
    static void SetMasterTextureLimit(int limit, bool reloadNow);
    static void ReloadAll(bool unload, bool load, bool forceUnload, bool keepTexEnvUsers);
    // Back to the start-up state (tests, and a new player run).
    static void ResetQualityState();

    // Hooks for the procedural materials and sprites, told after textures reload; null (no one
    // told) until installed, and only tests install them today.
    using ReloadNotice = void (*)(bool unload, bool load);
    static void SetReloadNotices(ReloadNotice proceduralMaterials, void (*markSpritesDirty)());
    // Only the sprites' notice (the sprite class installs it at class initialisation).
    static void SetSpritesReloadNotice(void (*markSpritesDirty)());
    // Only the procedural materials' notice (the procedural-material system installs it).
    static void SetProceduralReloadNotice(ReloadNotice proceduralMaterials);

protected:
    // The colour-space value the device and decode vectors use: the stored one in linear rendering.
    int GetActiveColorSpaceValue() const;

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int m_UsageMode = 0;
    int m_ColorSpace = 0;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    bool m_MipMap = false;

private:
    std::vector<TextureEnvUser*> m_TexEnvUsers;
};
