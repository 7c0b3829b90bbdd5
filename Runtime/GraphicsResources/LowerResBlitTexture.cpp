#include "Runtime/GraphicsResources/LowerResBlitTexture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

namespace
{
LowerResBlitTexture* s_Instance = nullptr;
} // namespace

LowerResBlitTexture::LowerResBlitTexture() : Texture(kMemTexture, kCreateObjectDefault)
{
    // Until the target has a size there is no texel to speak of.
    m_TexelSizeX = 0.0f;
    m_TexelSizeY = 0.0f;
}

TextureID LowerResBlitTexture::GetTextureID()
{
    if (m_TexID == 0 && GfxDeviceExists())
        m_TexID = GetGfxDevice().CreateTextureID();
    return m_TexID;
}

void LowerResBlitTexture::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

void LowerResBlitTexture::SetTexelSize(float x, float y)
{
    m_TexelSizeX = x;
    m_TexelSizeY = y;
}

LowerResBlitTexture& GetLowerResBlitTexture()
{
    if (!s_Instance)
        s_Instance = new LowerResBlitTexture();
    return *s_Instance;
}

void LowerResBlitTexture::RegisterAsRuntimeObject()
{
    if (GetInstanceID() != 0)
        return;
    Object::AllocateInstanceID(this);
    SetHideFlags(61);
}

void ResetLowerResBlitTexture()
{
    // The ID belongs to the device that made it, which is going or gone: it is not handed back.
    if (s_Instance != nullptr && s_Instance->GetInstanceID() != 0)
    {
        s_Instance->m_TexID = 0;
        LockObjectMap();
        Object::UnregisterInstanceID(s_Instance);
        UnlockObjectMap();
    }
    delete s_Instance;
    s_Instance = nullptr;
}
