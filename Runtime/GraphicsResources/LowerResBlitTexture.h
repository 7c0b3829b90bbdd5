#pragma once
// The texture through which the shell's offscreen rendering target reaches the back buffer: a
// Texture without storage of its own (it answers the base's class ID, 27, and is not registered);
// its texture ID is mapped to the target's surface before each copy, and its size and texel size
// follow the target. One per process, made on first use.

#include "Runtime/GraphicsResources/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture();

    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    // The surface behind the ID belongs to the shell: nothing to apply, unload or upload.
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // The ID comes from the device when one exists; 0 until then (asked again at the next use).
    TextureID GetTextureID();
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int width, int height);
    void SetTexelSize(float x, float y);
    // Gives the instance a runtime instance ID with hide flags 61 (once), as the screen manager
    // hands it out.
    void RegisterAsRuntimeObject();

private:
    friend void ResetLowerResBlitTexture();
    int m_Width = 0;
    int m_Height = 0;
};

// The process's instance (made on first use).
LowerResBlitTexture& GetLowerResBlitTexture();
// Forgets the instance (tests, and a new device).
void ResetLowerResBlitTexture();
