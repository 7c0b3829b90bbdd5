/*
 * Limits, applies and serializes a texture's sampling settings; the global anisotropy limits are
 * read anew on each Apply, not stored with the texture.
 */
#include "Runtime/GraphicsResources/TextureSettings.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"

#include <algorithm>

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int GLTextureSettings::EffectiveAniso() const
{
    // Tested before the global limits, so a forced minimum does not raise these textures.
    if (m_Aniso == 0 || m_FilterMode == 0)
        return 1;
    int minAniso = 1, maxAniso = 16;
    Texture::GetGlobalAnisoLimits(minAniso, maxAniso);
    // With limits of 9 and 16, a setting of 1 becomes 9, 12 stays and 20 becomes 16.
    if (m_Aniso < minAniso)
        return minAniso;
    return std::min(m_Aniso, maxAniso);
}

void GLTextureSettings::Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, int /*colorSpace*/) const
{
    // The device's texture parameters take no colour space: the sRGB choice is made at upload.
    if (!GfxDeviceExists())
        return;
    GetGfxDevice().SetTextureParams(texture, dimension, m_FilterMode, m_WrapMode, EffectiveAniso(), hasMipMap);
}

// Values are not clamped here; CheckConsistency does that separately.
template <class TransferFunction> void GLTextureSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
}

INSTANTIATE_TEMPLATE_TRANSFER(GLTextureSettings)
