/*
 * Resets and serializes a light's shadow settings, and looks up the light texture names afresh on
 * each call instead of caching them.
 */
#include "Runtime/SceneLighting/ShadowSettings.h"

#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

// Assigning a fresh value takes the member initializers, so the defaults are written only once.
void ShadowSettings::Reset()
{
    *this = ShadowSettings();
}

template <class TransferFunction> void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", TransferMetaFlags(0x800));
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_NormalBias, "m_NormalBias");
}

INSTANTIATE_TEMPLATE_TRANSFER(ShadowSettings)

LightTexturePropertyNames InitLightTexturePropertyNames()
{
    LightTexturePropertyNames names;
    names.lightTextureB0.Init("_LightTextureB0");
    names.haloFalloff.Init("_HaloFalloff");
    return names;
}
