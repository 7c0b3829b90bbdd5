#pragma once
// What the shader-property tests share: a device whose built-in block the sheets resolve
// against, a texture of the tests' own with a chosen size and dimension, and a log recorder.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Texture.h"

#include <string>
#include <vector>

// Installs itself as the active device; puts the previous one back when destroyed.
class ShaderPropertyTestDevice : public GfxDevice
{
public:
    ShaderPropertyTestDevice();
    ~ShaderPropertyTestDevice() override;

private:
    GfxDevice* m_Previous;
};

// A texture (class 297) of a given device size and dimension.
class SheetTestTexture : public Texture
{
    ORVEX_OBJECT_CLASS(SheetTestTexture, Texture, 297, false)
public:
    SheetTestTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}
    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    void SetSize(int width, int height);
    void SetUVScaleAndNotify(float x, float y);
    void SetUsageAndColorSpace(int usage, int colorSpace);

    int m_Dimension = 2;
    int m_Width = 4;
    int m_Height = 4;
};

// Makes a live test texture; DestroySingleObject ends it (as the engine's destruction does).
SheetTestTexture* NewSheetTestTexture(int width, int height, int dimension = 2);

// Records the engine log's errors while alive.
class ShaderLogRecorder
{
public:
    ShaderLogRecorder();
    ~ShaderLogRecorder();
    static std::vector<std::string>& Errors();
};
