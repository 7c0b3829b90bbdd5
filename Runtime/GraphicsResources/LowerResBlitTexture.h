#pragma once
// The texture through which the shell's offscreen rendering target reaches the back buffer: it
// has no storage of its own; its texture ID is mapped to the target's surface before each copy,
// and its size and texel size follow the target. One per process, made on first use.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

class LowerResBlitTexture
{
public:
    LowerResBlitTexture();
    // The ID comes from the device when one exists; 0 until then (asked again at the next use).
    TextureID GetTextureID();
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int width, int height);
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetTexelSize(float x, float y);

private:
    TextureID m_TextureID = 0;
    int m_Width = 0;
    int m_Height = 0;
    float m_TexelSizeX = 0.0f;
    float m_TexelSizeY = 0.0f;
};

// The process's instance (made on first use).
LowerResBlitTexture& GetLowerResBlitTexture();
// Forgets the instance (tests, and a new device).
void ResetLowerResBlitTexture();
