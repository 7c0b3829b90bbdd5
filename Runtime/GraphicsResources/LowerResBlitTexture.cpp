#include "Runtime/GraphicsResources/LowerResBlitTexture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"

namespace
{
LowerResBlitTexture* s_Instance = nullptr;
} // namespace

LowerResBlitTexture::LowerResBlitTexture() = default;

TextureID LowerResBlitTexture::GetTextureID()
{
    if (m_TextureID == 0 && GfxDeviceExists())
        m_TextureID = GetGfxDevice().CreateTextureID();
    return m_TextureID;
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

void ResetLowerResBlitTexture()
{
    delete s_Instance;
    s_Instance = nullptr;
}
