#pragma once
// What the texture tests share: a device that records texture calls (with scripted caps), a
// concrete test texture over the abstract base, and a recording texture-environment user.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Texture.h"

#include <functional>
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/LabelRecorder.h"

#include <map>
#include <string>
#include <vector>

struct RecordedTextureParams
{
    TextureID texture;
    int dimension, filter, wrap, aniso;
    bool hasMipMap;
};

struct RecordedUpload
{
    TextureID texture;
    std::vector<uint8_t> data;
    int width, height, format, mipCount;
    uint32_t flags;
    int colorSpace, usage;
};

// The device's capabilities as a test scripts them (NPOT support, maximum size); the previous
// ones come back when it goes.
class ScriptedGraphicsCaps
{
public:
    ScriptedGraphicsCaps(int npotSupport, int maxTextureSize) : m_Saved(GetGraphicsCaps())
    {
        GetGraphicsCaps().npotSupport = npotSupport;
        GetGraphicsCaps().maxTextureSize = maxTextureSize;
    }
    ~ScriptedGraphicsCaps() { GetGraphicsCaps() = m_Saved; }
    ScriptedGraphicsCaps(const ScriptedGraphicsCaps&) = delete;
    ScriptedGraphicsCaps& operator=(const ScriptedGraphicsCaps&) = delete;

private:
    GraphicsCaps m_Saved;
};

class TextureRecordingGfxDevice : public GfxDevice
{
public:
    // Installs itself as the active device and puts the previous one back when destroyed.
    TextureRecordingGfxDevice();
    ~TextureRecordingGfxDevice() override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap, int32_t anisoLevel,
                          bool hasMipMaps) override;

    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace,
                         int32_t usage) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t faceDataSize, int32_t size,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void DeleteTexture(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void ReleaseSharedTextureData(ThreadSharedObject* data) override;

    std::vector<RecordedTextureParams> m_Params;
    std::vector<RecordedUpload> m_Uploads;
    std::vector<TextureID> m_Deleted;
    std::vector<RecordedUpload> m_CubeUploads; // width holds the face size, height the face bytes
    std::vector<TextureID> m_Named;
    int m_Releases = 0;
    std::function<void()> m_DuringUpload; // runs inside each 2D upload

private:
    GfxDevice* m_Previous;
};

// A 2D texture of the tests' own (class 299) that counts its uploads and unloads.
class TestTexture : public Texture
{
    ORVEX_OBJECT_CLASS(TestTexture, Texture, 299, false)
public:
    TestTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}
    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return 4; }
    int GetDataHeight() const override { return 4; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override { ++m_Unloads; }
    void UploadToGfxDevice() override { ++m_Uploads; }
    int m_Unloads = 0;
    int m_Uploads = 0;
};

class RecordingTexEnvUser : public TextureEnvUser
{
public:
    void SetTextureParam(float mipBias) override { m_MipBiases.push_back(mipBias); }
    void SetUVScale(float x, float y) override
    {
        m_UVScales.push_back(x);
        m_UVScales.push_back(y);
    }
    std::vector<float> m_MipBiases;
    std::vector<float> m_UVScales;
};

// Registers the classes (the engine's and the test texture) once.
void EnsureTextureTestClasses();
// A live test texture, destroyed with the holder.
class TestTextureHolder
{
public:
    TestTextureHolder();
    ~TestTextureHolder();
    TestTextureHolder(const TestTextureHolder&) = delete;
    TestTextureHolder& operator=(const TestTextureHolder&) = delete;
    TestTexture* operator->() const { return m_Texture; }
    TestTexture& operator*() const { return *m_Texture; }

private:
    TestTexture* m_Texture;
};

// Stands behind the texture label (13) while it lives, counting its blocks (LabelRecorder).
class TextureLabelRecorder : public LabelRecorder
{
public:
    TextureLabelRecorder() : LabelRecorder(kMemTexture, "TEXTURE_LABEL_RECORDER") {}
};
