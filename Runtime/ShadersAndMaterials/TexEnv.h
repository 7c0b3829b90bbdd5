#pragma once
// A texture environment: the run-time binding of one texture property (texture and its device
// ID, dimension, tiling and offset, the texture's UV scale and mip bias). It lives in a property
// sheet, among the 24 built-in environments or in a default array, and is registered as a user
// of the texture it shows, so the texture can update it and detach it when destroyed.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstdint>

namespace ShaderLab
{
class PropertySheet;

// Dimensions as shader properties name them; 5 accepts any texture.
enum TexEnvDimension : int32_t
{
    kTexEnvDimNone = 0,
    kTexEnvDim1D = 1,
    kTexEnvDim2D = 2,
    kTexEnvDim3D = 3,
    kTexEnvDimCube = 4,
    kTexEnvDimAny = 5,
};
constexpr int kTexEnvDimCount = 6;

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "?" for anything else.
const char* TextureDimensionName(int dimension);

class TexEnv : public TextureEnvUser
{
public:
    // Unbound, accepting any dimension, no default texture.
    TexEnv();
    // From a shader property's default: the default texture's name and the declared dimension.
    TexEnv(const char* defaultTextureName, int dimension);
    // Copies the binding; the copy has no owner and no _ST vector and registers itself as a
    // further user of the same texture.
    TexEnv(const TexEnv& source);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv() override;

    // Leaves the texture's user list (the sheet lets go of it, or it is destroyed).
    void Detach();

    // Values within 1e-6 of the identity are stored as exactly the identity.
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    // Component 0-3: scale x, scale y, offset x, offset y; stored unchanged.
    void SetScaleOffsetComponent(int component, float value);

    // Binds an ID (0: resolve the default texture), a dimension and optionally the texture object
    // this environment becomes a user of; st is the owning sheet's _ST vector or null.
    void SetTexture(TextureID textureID, int dimension, Texture* texture, Vector4f* st);
    // A raw device texture with its UV scale (screen-space textures): no texture object.
    void SetTextureWithUVScale(TextureID textureID, float uvScaleX, float uvScaleY);

    // Called by the texture this environment is a user of.
    void SetTextureParam(float mipBias) override;
    void SetUVScale(float x, float y) override;

    // (scale x * uv scale x, scale y * uv scale y, offset x, offset y)
    Vector4f GetScaleOffset() const;
    Texture* GetTexture() const { return m_UserTexture; }
    int GetUserIndex() const { return m_UserIndex; }

    int32_t m_Dimension = kTexEnvDimNone;
    int32_t m_PropertyDimension = kTexEnvDimAny;
    TextureID m_AssignedTextureID = 0;
    TextureID m_TextureID = 0;
    PropertySheet* m_OwnerSheet = nullptr;
    Vector4f* m_ScaleOffsetValue = nullptr;
    float m_UVScale[2] = {1.0f, 1.0f};
    float m_MipBias = 0.0f;
    float m_Scale[2] = {1.0f, 1.0f};
    float m_Offset[2] = {0.0f, 0.0f};
    int32_t m_DefaultNameID = -1;

private:
    TextureID ResolveDefaultTextureID() const;
    void RaiseOwnerChanged();
};

// Binds a built-in texture (or none) to a built-in environment. With a texture the texel size
// (1/width, 1/height, width, height) and the HDR decode vector go to the outputs that are given
// and to the active device's built-in vector slots whose index is not -1.
void BindBuiltinTexEnv(TexEnv& env, Texture* texture, Vector4f* texelSizeOut, int texelSizeIndex, Vector4f* hdrOut,
                       int hdrIndex);
// The texture layer's binder of its 20 built-in slots ("white" ... "orvex_SpecCube0"): the slot's
// environment and its texel-size and HDR vectors; InstallShaderDeviceHooks installs it.
void BindBuiltinTextureSlot(int slot, Texture* texture);
// Texel size and HDR decode vector of a bound texture, as sheets and built-in slots receive them.
Vector4f TextureTexelSizeVector(const Texture& texture);
Vector4f TextureHDRDecodeVector(const Texture* texture);
} // namespace ShaderLab
