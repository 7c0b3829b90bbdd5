/*
 * Binds a texture property to a device texture ID and keeps the binding in step with its texture.
 * SetTexture resolves the ID, copies the texture's UV scale and mip bias, and registers the
 * environment as a user; from then on the texture reports changes through SetTextureParam and
 * SetUVScale, which flag the owning sheet's change record. Tiling is stored apart from the UV
 * scale and multiplied in by GetScaleOffset. The helpers at the end derive texel-size and HDR
 * vectors and feed the built-in slots.
 */
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/TextureDecodeValues.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"

#include <cassert>
#include <cmath>
#include <string>

namespace ShaderLab
{
namespace
{
constexpr const char* kTextureDimensionNames[kTexEnvDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
constexpr float kTilingSnap = 1e-6f;
} // namespace

const char* TextureDimensionName(int dimension)
{
    return dimension >= 0 && dimension < kTexEnvDimCount ? kTextureDimensionNames[dimension] : "?";
}

TexEnv::TexEnv() = default;

TexEnv::TexEnv(const char* defaultTextureName, int dimension) : m_Dimension(dimension), m_PropertyDimension(dimension)
{
    if (defaultTextureName != nullptr)
        m_DefaultNameID = FastPropertyName(defaultTextureName).index;
}

// The base is default-constructed and the owner and _ST pointers stay null, so the copy does not
// start out writing into the source's sheet. It registers through AddTexEnvUser because a user
// index belongs to one environment.
TexEnv::TexEnv(const TexEnv& source)
    : TextureEnvUser(), m_Dimension(source.m_Dimension), m_PropertyDimension(source.m_PropertyDimension),
      m_AssignedTextureID(source.m_AssignedTextureID), m_TextureID(source.m_TextureID), m_MipBias(source.m_MipBias),
      m_DefaultNameID(source.m_DefaultNameID)
{
    m_UVScale[0] = source.m_UVScale[0];
    m_UVScale[1] = source.m_UVScale[1];
    m_Scale[0] = source.m_Scale[0];
    m_Scale[1] = source.m_Scale[1];
    m_Offset[0] = source.m_Offset[0];
    m_Offset[1] = source.m_Offset[1];
    if (source.m_UserTexture != nullptr)
        source.m_UserTexture->AddTexEnvUser(this);
}

TexEnv::~TexEnv()
{
    Detach();
}

void TexEnv::Detach()
{
    if (m_UserTexture != nullptr)
        m_UserTexture->RemoveTexEnvUser(this, m_UserIndex);
}

void TexEnv::SetScale(float x, float y)
{
    // Both components must be near 1 to snap: (1.0000005, 1) becomes (1, 1), while (1.0000005, 2)
    // is stored as given.
    if (std::fabs(x - 1.0f) <= kTilingSnap && std::fabs(y - 1.0f) <= kTilingSnap)
        x = y = 1.0f;
    m_Scale[0] = x;
    m_Scale[1] = y;
}

void TexEnv::SetOffset(float x, float y)
{
    if (std::fabs(x) <= kTilingSnap && std::fabs(y) <= kTilingSnap)
        x = y = 0.0f;
    m_Offset[0] = x;
    m_Offset[1] = y;
}

void TexEnv::SetScaleOffsetComponent(int component, float value)
{
    assert(component >= 0 && component < 4);
    if (component < 2)
        m_Scale[component] = value;
    else
        m_Offset[component - 2] = value;
}

TextureID TexEnv::ResolveDefaultTextureID() const
{
    // Tested before the cast: as unsigned, -1 is 0xFFFFFFFF and would enter the built-in branch
    // below.
    if (m_DefaultNameID == -1)
        return 0;
    const uint32_t id = uint32_t(m_DefaultNameID);
    if (id >= kFastPropertyBuiltinVectorTag)
    {
        // Only a texture name has a built-in environment; a vector or matrix index would read past
        // the 24 of them.
        const int index = int(id & kFastPropertyIndexMask);
        if ((id & kFastPropertyTagMask) != kFastPropertyBuiltinTextureTag || index >= kShaderTexEnvCount)
            return 0;
        return GetBuiltinTexEnv(index).m_TextureID;
    }
    // SetTexture stores the ID found now, so this lookup does not follow a global texture replaced
    // later.
    const TexEnv* global = GetGlobalShaderState().sheet.FindTexEnv(m_DefaultNameID);
    return global != nullptr ? global->m_TextureID : 0;
}

void TexEnv::SetTexture(TextureID textureID, int dimension, Texture* texture, Vector4f* st)
{
    m_ScaleOffsetValue = st;
    // The request is kept as given, 0 included, while m_TextureID holds the resolved ID.
    m_AssignedTextureID = textureID;
    m_TextureID = textureID != 0 ? textureID : ResolveDefaultTextureID();
    m_Dimension = dimension;
    // Reset before the early return, so a bind without a texture object does not inherit the
    // previous texture's scale and bias.
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    if (texture == nullptr)
    {
        // No longer showing its old texture: that texture's UV-scale changes are not ours.
        Detach();
        return;
    }
    m_UVScale[0] = texture->GetUVScaleX();
    m_UVScale[1] = texture->GetUVScaleY();
    m_MipBias = texture->GetSettings().m_MipBias;
    // Rebinding the same texture keeps the existing registration instead of adding this
    // environment a second time.
    if (m_UserTexture != texture)
    {
        Detach();
        texture->AddTexEnvUser(this);
    }
    const int textureDimension = texture->GetDimension();
    // A mismatch is only logged and the binding stands: a cubemap on a 2D property reports "Error
    // assigning cubemap texture to 2D texture property: Dimensions must match".
    if (m_PropertyDimension != kTexEnvDimAny && m_PropertyDimension != textureDimension)
    {
        const std::string message = std::string("Error assigning ") + TextureDimensionName(textureDimension) +
                                    " texture to " + TextureDimensionName(m_PropertyDimension) +
                                    " texture property: Dimensions must match";
        ErrorString(message.c_str());
    }
}

void TexEnv::SetTextureWithUVScale(TextureID textureID, float uvScaleX, float uvScaleY)
{
    m_TextureID = textureID;
    m_MipBias = 0.0f;
    Detach();
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
    // Without the _ST link, a later SetUVScale leaves the earlier sheet vector alone.
    m_ScaleOffsetValue = nullptr;
}

void TexEnv::RaiseOwnerChanged()
{
    if (m_OwnerSheet != nullptr)
    {
        if (PropertySheetChangeRecord* record = m_OwnerSheet->GetOwnerNotification())
            record->changed = 1;
    }
}

void TexEnv::SetTextureParam(float mipBias)
{
    m_MipBias = mipBias;
    RaiseOwnerChanged();
}

void TexEnv::SetUVScale(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    // The vector holds tiling times UV scale, so it would go stale if it were not rewritten here.
    if (m_ScaleOffsetValue != nullptr)
        *m_ScaleOffsetValue = GetScaleOffset();
    RaiseOwnerChanged();
}

Vector4f TexEnv::GetScaleOffset() const
{
    // Offsets are not scaled: tiling (2, 3), UV scale (0.5, 1) and offset (0.25, 0) give (1, 3,
    // 0.25, 0).
    return Vector4f(m_Scale[0] * m_UVScale[0], m_Scale[1] * m_UVScale[1], m_Offset[0], m_Offset[1]);
}

Vector4f TextureTexelSizeVector(const Texture& texture)
{
    return Vector4f(texture.GetTexelSizeX(), texture.GetTexelSizeY(), float(texture.GetGLWidth()),
                    float(texture.GetGLHeight()));
}

Vector4f TextureHDRDecodeVector(const Texture* texture)
{
    Vector4f decode;
    // The stored colour space counts only when the player setting is linear; otherwise 0 is
    // passed, as for no texture.
    if (texture == nullptr)
        GetTextureHDRDecodeValues(decode, 0, 0, 1.0f);
    else
        GetTextureHDRDecodeValues(decode, texture->GetUsageMode(),
                                  PlayerSettingsValue() == kLinearColorSpace ? texture->GetStoredColorSpace() : 0, 1.0f);
    return decode;
}

void BindBuiltinTexEnv(TexEnv& env, Texture* texture, Vector4f* texelSizeOut, int texelSizeIndex, Vector4f* hdrOut,
                       int hdrIndex)
{
    if (texture == nullptr)
    {
        // Unbinding returns before the outputs and device slots are reached, so they keep their
        // last values.
        env.SetTexture(0, kTexEnvDimNone, nullptr, nullptr);
        return;
    }
    env.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    const Vector4f texelSize = TextureTexelSizeVector(*texture);
    const Vector4f hdr = TextureHDRDecodeVector(texture);
    // Without a device the caller's outputs are still filled; only the slots are skipped.
    BuiltinShaderParamValues* block = GfxDeviceExists() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
    if (texelSizeOut != nullptr)
        *texelSizeOut = texelSize;
    if (block != nullptr && texelSizeIndex >= 0 && texelSizeIndex < kShaderVecCount)
        block->GetVector(texelSizeIndex) = texelSize;
    if (hdrOut != nullptr)
        *hdrOut = hdr;
    if (block != nullptr && hdrIndex >= 0 && hdrIndex < kShaderVecCount)
        block->GetVector(hdrIndex) = hdr;
}
} // namespace ShaderLab
