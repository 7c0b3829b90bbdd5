#pragma once
// Video textures: textures whose picture changes as the game runs. BaseVideoTexture (class ID 237,
// abstract) keeps the video size, pads it to what the device accepts, may hold a CPU copy of the
// picture and makes the device texture; WebCamTexture (158) shows a device camera's frames, which
// arrive on the shell's capture thread as native textures bound to the texture's ID. The audio
// module drives every video texture once per frame (main thread).

#include "Runtime/GraphicsResources/Texture.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class BaseVideoTexture : public Texture
{
    ORVEX_OBJECT_CLASS(BaseVideoTexture, Texture, 237, true)
    ORVEX_DECLARE_TRANSFER
public:
    BaseVideoTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    void PrepareForDestroy() override;
    int GetExtraMemorySize() const override;

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference* destination, int imageIndex) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    virtual void UpdateFrame() = 0;
    virtual void Play() { m_Playing = true; }
    virtual void Pause() { m_Playing = false; }
    virtual void Stop() { m_Playing = false; }
    virtual bool IsPlaying() const { return m_Playing; }
    virtual void UnusedVideoOperation1() {}
    virtual void UnusedVideoOperation2() {}
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual int GetBufferTextureFormat() const;

    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }
    int GetImageWidth() const { return m_ImageWidth; }
    int GetImageHeight() const { return m_ImageHeight; }
    bool IsUpdatedThisFrame() const { return m_UpdatedThisFrame; }
    void ClearUpdatedThisFrame() { m_UpdatedThisFrame = false; }

protected:
    void CreateGfxTexture();
    void UploadImage(const uint32_t* pixels);
    void FreeImageAllocation();

    uint32_t* m_ImageBuffer = nullptr;
    void* m_ImageAllocation = nullptr; // the buffer starts one row into it
    int m_VideoWidth = 16;
    int m_VideoHeight = 16;
    int m_PaddedWidth = 16;
    int m_PaddedHeight = 16;
    int m_ImageWidth = 0;
    int m_ImageHeight = 0;
    bool m_Playing = false;
    bool m_UpdatedThisFrame = false;
    bool m_NeedsImageBuffer = true;
};

// Every live video texture, in creation order (the audio module walks it).
std::vector<BaseVideoTexture*>& GetVideoTextures();

// Shared with the shell's capture controller: the frame texture and new-frame byte are written on
// the capture thread (release) and read on the main thread (acquire).
struct WebCamCaptureRecord
{
    void* controller = nullptr;
    std::atomic<intptr_t> frameTexture{0};
    uint32_t textureID = 0;
    std::atomic<uint8_t> newFrame{0};
    uint8_t readToMemory = 0;
};

struct WebCamDevice
{
    std::string name;
    bool isFrontFacing = false;
};

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;
};

class WebCamTexture : public BaseWebCamTexture
{
    ORVEX_OBJECT_CLASS(WebCamTexture, BaseWebCamTexture, 158, false)
    ORVEX_DECLARE_TRANSFER
public:
    WebCamTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~WebCamTexture() override;

    void UpdateFrame() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    uint32_t* GetImageBuffer() override;
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    int GetBufferTextureFormat() const override;
    virtual bool IsCreated() const { return m_CaptureCreated; }

    // The device index of a name (empty: the first), or -1 with the error logged.
    static int FindDevice(const std::string& name);

    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
    WebCamCaptureRecord* GetCaptureRecord() const { return m_Capture; }

private:
    void CreateCapture();
    void ReleaseCapture();

    bool m_CaptureCreated = false;
    WebCamCaptureRecord* m_Capture = nullptr;
};

// The capture thread's frame callback.
void WebCamTextureOnFrame(intptr_t frameTexture, WebCamCaptureRecord* record);
// The shell's devices, names made unique (" 1", " 2" appended in turn).
void GetWebCamDevices(std::vector<WebCamDevice>& devices);
void AddWebCamDevice(std::vector<WebCamDevice>& devices, const char* name, bool front);
