/*
 * Keeps the pictures of video textures on the CPU and on the graphics device, and feeds one kind
 * of them from a camera. InitVideoMemory settles three sizes (video, CPU image, padded device
 * texture), allocates the image if one is wanted and ends in CreateGfxTexture. For a webcam, Play
 * builds a capture record on demand, WebCamTextureOnFrame marks a new frame in it, UpdateFrame
 * takes over that frame's size, and GetImageBuffer copies pixels to memory when asked. The camera
 * is reached through one shared table of hooks, which SetWebCamShellHooks must fill before Play
 * can find a device.
 */
#include "Runtime/Audio/BaseVideoTexture.h"

#include "Runtime/Audio/WebCamShellHooks.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

ORVEX_IMPLEMENT_OBJECT_CLASS(BaseVideoTexture)

// Registered under Texture, as the class table has it (the webcam base in between is not a class
// of the registry).
void WebCamTexture::RegisterClass()
{
    if (ClassInfoById(Texture::kClassID) == nullptr)
        Texture::RegisterClass();
    RegisterClassInfo(kClassID, Texture::kClassID, GetClassStringStatic(), int(sizeof(WebCamTexture)),
                      &WebCamTexture::CreateInstance, kIsAbstract);
}

Object* WebCamTexture::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<WebCamTexture>(label, mode);
}

namespace
{
// This module provides the class table's lines 237 and 158.
const bool s_VideoTexturesProvided = []
{
    // The lambda runs during static initialisation; the bool exists only to give it somewhere to
    // run.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(BaseVideoTexture));
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(WebCamTexture));
    return true;
}();

WebCamShellHooks& WebCamHooks()
{
    // Built on first use, so the table is ready even if another file's static initialiser sets the
    // hooks first.
    static WebCamShellHooks s_Hooks;
    return s_Hooks;
}

constexpr int kMetalRenderingAPI = 4;

int SelectedVideoRenderingAPI()
{
    // Without the hook the answer is 0, which is not kMetalRenderingAPI, so callers take the
    // non-Metal path.
    return WebCamHooks().selectedRenderingAPI != nullptr ? WebCamHooks().selectedRenderingAPI() : 0;
}

// Doubles from 1 until it reaches the value: 640 gives 1024, 512 stays 512, zero or less gives 1.
// The 1 << 30 bound ends the loop before the shift could overflow an int.
int NextVideoPowerOfTwo(int value)
{
    int power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}
} // namespace

void SetWebCamShellHooks(const WebCamShellHooks& hooks)
{
    WebCamHooks() = hooks;
}

const WebCamShellHooks& GetWebCamShellHooks()
{
    return WebCamHooks();
}

std::vector<BaseVideoTexture*>& GetVideoTextures()
{
    static std::vector<BaseVideoTexture*> s_VideoTextures;
    return s_VideoTextures;
}

BaseVideoTexture::BaseVideoTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The list holds plain, non-owning pointers. PrepareForDestroy takes the entry out again, so
    // it has to run before the object is deleted.
    GetVideoTextures().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    FreeImageAllocation();
}

template <class TransferFunction> void BaseVideoTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(BaseVideoTexture)

void BaseVideoTexture::PrepareForDestroy()
{
    GetGfxDevice().DeleteTexture(m_TexID);
    std::vector<BaseVideoTexture*>& all = GetVideoTextures();
    // Erasing shifts the later entries, so a loop over GetVideoTextures must not keep its
    // iterators across this call.
    if (auto it = std::find(all.begin(), all.end(), this); it != all.end())
        all.erase(it);
    Super::PrepareForDestroy();
}

int BaseVideoTexture::GetExtraMemorySize() const
{
    // Counts the device texture with its padding, four bytes a pixel: 1024 x 512 gives 2,097,152
    // bytes. The CPU image is not included.
    return m_PaddedWidth * m_PaddedHeight * 4;
}

int BaseVideoTexture::GetBufferTextureFormat() const
{
    return kTexFormatARGB32;
}

bool BaseVideoTexture::ExtractImage(ImageReference* destination, int) const
{
    if (m_ImageBuffer == nullptr || destination == nullptr)
        return false;
    // The stride follows the image width, not the video width, because a CPU row can be one pixel
    // longer: 641 * 4 = 2564 bytes for a 640-pixel video.
    const ImageReference source(m_VideoWidth, m_VideoHeight, m_ImageWidth * 4, GetBufferTextureFormat(),
                                m_ImageBuffer);
    destination->BlitImage(source, 1);
    return true;
}

void BaseVideoTexture::FreeImageAllocation()
{
    if (m_ImageAllocation != nullptr)
        ORVEX_FREE(kMemTexture, m_ImageAllocation);
    // m_ImageBuffer can point inside the block, so only m_ImageAllocation is ever freed. Clearing
    // both lets a repeated call do nothing.
    m_ImageAllocation = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    FreeImageAllocation();
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    if (GetGraphicsCaps().npotSupport > 0)
    {
        m_PaddedWidth = width;
        m_PaddedHeight = height;
    }
    else
    {
        m_PaddedWidth = NextVideoPowerOfTwo(width);
        m_PaddedHeight = NextVideoPowerOfTwo(height);
    }
    // The image gets one spare column and row where the padding has room. 640 x 480 padded to 1024
    // x 512 gives 641 x 481; unpadded it stays 640 x 480. The 64-bit sum keeps width + 1 from
    // overflowing.
    m_ImageWidth = int(std::min<int64_t>(int64_t(width) + 1, m_PaddedWidth));
    m_ImageHeight = int(std::min<int64_t>(int64_t(height) + 1, m_PaddedHeight));
    if (m_NeedsImageBuffer)
    {
        int rows = 0;
        if (__builtin_add_overflow(m_ImageHeight, 1, &rows))
        {
            ErrorString("integer overflow in addition");
            return;
        }
        uint32_t pixels = 0;
        uint32_t bytes = 0;
        // The byte count includes one row more than the image: 641 * 482 * 4 = 1,235,848. Negative
        // sizes are refused before the casts would turn them into huge unsigned ones.
        if (m_ImageWidth < 0 || rows < 0 ||
            __builtin_mul_overflow(uint32_t(m_ImageWidth), uint32_t(rows), &pixels) ||
            __builtin_mul_overflow(pixels, 4u, &bytes))
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        FreeImageAllocation();
        m_ImageAllocation = ORVEX_MALLOC_ALIGNED(kMemTexture, bytes, 16);
        if (m_ImageAllocation == nullptr)
            return;
        // Skips the extra row, so the picture starts at the second row of the block.
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageAllocation) + m_ImageWidth;
        std::fill(m_ImageBuffer, m_ImageBuffer + size_t(m_ImageWidth) * size_t(m_ImageHeight), 255u);
    }
    CreateGfxTexture();
}

void BaseVideoTexture::CreateGfxTexture()
{
    if (m_NeedsImageBuffer)
    {
        // The image can be uploaded directly only when its rows and row count equal the texture's.
        // Otherwise a blank of the padded size goes up, filled with the same 255u as the image.
        if (m_PaddedWidth == m_ImageWidth && m_PaddedHeight == m_ImageHeight && m_ImageBuffer != nullptr)
            UploadImage(m_ImageBuffer);
        else
        {
            std::vector<uint32_t> blank(size_t(m_PaddedWidth) * size_t(m_PaddedHeight), 255u);
            UploadImage(blank.data());
        }
        m_UpdatedThisFrame = true;
    }
    GetGfxDevice().SetTextureParams(m_TexID, kTexDim2D, 1, 1, 1, false);
    // The share of the padded texture that the video covers: 640 / 1024 = 0.625 and 480 / 512 =
    // 0.9375. The casts avoid an integer division, which would give 0.
    m_UVScaleX = float(m_VideoWidth) / float(m_PaddedWidth);
    m_UVScaleY = float(m_VideoHeight) / float(m_PaddedHeight);
    NotifyTexEnvsOfUVScale();
}

// Replaces the device texture under the same ID. The pixels must cover the full padded size, as
// that many bytes are announced to the device.
void BaseVideoTexture::UploadImage(const uint32_t* pixels)
{
    GfxDevice& device = GetGfxDevice();
    device.DeleteTexture(m_TexID);
    device.UploadTexture2D(m_TexID, kTexDim2D, reinterpret_cast<const uint8_t*>(pixels),
                           m_PaddedWidth * m_PaddedHeight * 4, m_PaddedWidth, m_PaddedHeight,
                           GetBufferTextureFormat(), 1, 3, GetActiveColorSpaceValue(), 0);
}

// WebCamTexture.

WebCamTexture::WebCamTexture(MemLabelIdentifier label, ObjectCreationMode mode)
    : BaseWebCamTexture(label, mode)
{
}

WebCamTexture::~WebCamTexture()
{
    ReleaseCapture();
}

template <class TransferFunction> void WebCamTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(WebCamTexture)

int WebCamTexture::GetBufferTextureFormat() const
{
    // Agrees with the BGRA bytes that the cameraCaptureReadToMemory hook writes.
    return kTexFormatBGRA32;
}

void AddWebCamDevice(std::vector<WebCamDevice>& devices, const char* name, bool front)
{
    std::string unique = name != nullptr ? name : "";
    auto taken = [&](const std::string& candidate)
    {
        return std::any_of(devices.begin(), devices.end(),
                           [&](const WebCamDevice& d) { return d.name == candidate; });
    };
    // The suffix is added to the already extended name, so three devices called "Cam" become
    // "Cam", "Cam 1" and "Cam 1 2".
    for (int suffix = 1; taken(unique); ++suffix)
        unique += " " + std::to_string(suffix);
    devices.push_back(WebCamDevice{unique, front});
}

void GetWebCamDevices(std::vector<WebCamDevice>& devices)
{
    devices.clear();
    if (WebCamHooks().enumerateVideoCaptureDevices == nullptr)
        return;
    // The hook takes a plain function pointer, so the lambda captures nothing and the vector
    // travels as the context.
    WebCamHooks().enumerateVideoCaptureDevices(
        &devices, [](void* context, const char* name, int front)
        { AddWebCamDevice(*static_cast<std::vector<WebCamDevice>*>(context), name, front != 0); });
}

// Matches the full, case-sensitive name. AddWebCamDevice appends one entry per reported device, so
// the index found here is also the platform's index for initCameraCapture.
int WebCamTexture::FindDevice(const std::string& name)
{
    std::vector<WebCamDevice> devices;
    GetWebCamDevices(devices);
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == name)
                return int(i);
        ErrorString(("Cannot find webcam device " + name + ".").c_str());
        return -1;
    }
    if (!devices.empty())
        return 0;
    ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use "
                "by other "
                "applications (like Skype).");
    return -1;
}

void WebCamTexture::CreateCapture()
{
    m_NeedsImageBuffer = false;
    const int device = FindDevice(m_DeviceName);
    if (device < 0)
        return;
    // The record must exist before initCameraCapture, which receives it as user data. Play calls
    // this only while m_CaptureCreated is false, when m_Capture is null, so no earlier record is
    // lost.
    m_Capture = new WebCamCaptureRecord;
    void* controller = nullptr;
    if (WebCamHooks().initCameraCapture != nullptr)
        controller = WebCamHooks().initCameraCapture(device, m_RequestedWidth, m_RequestedHeight,
                                                     int(m_RequestedFPS), m_Capture);
    m_Capture->controller = controller;
    // Set before Play starts the controller, because WebCamTextureOnFrame reads the ID.
    m_Capture->textureID = m_TexID;
    m_CaptureCreated = controller != nullptr;
    if (!m_CaptureCreated)
    {
        delete m_Capture;
        m_Capture = nullptr;
        BaseVideoTexture::Stop();
        return;
    }
    if (SelectedVideoRenderingAPI() == kMetalRenderingAPI &&
        WebCamHooks().metalBindPlaceholderTexture != nullptr)
        WebCamHooks().metalBindPlaceholderTexture(m_TexID);
}

void WebCamTexture::ReleaseCapture()
{
    if (m_Capture != nullptr)
    {
        // The controller is stopped before the record is deleted, since the frame callback writes
        // into that record.
        if (m_Capture->controller != nullptr && WebCamHooks().stopCameraCapture != nullptr)
            WebCamHooks().stopCameraCapture(m_Capture->controller);
        delete m_Capture;
        m_Capture = nullptr;
    }
    m_CaptureCreated = false;
}

void WebCamTexture::Play()
{
    // A paused capture is reused. Changes to the device name or requested size take effect only
    // after Stop, which drops the capture so that the next Play builds a new one.
    if (!m_CaptureCreated)
        CreateCapture();
    if (m_CaptureCreated && WebCamHooks().startCameraCapture != nullptr)
        WebCamHooks().startCameraCapture(m_Capture->controller);
    m_Playing = true;
}

void WebCamTexture::Pause()
{
    if (m_CaptureCreated && WebCamHooks().pauseCameraCapture != nullptr)
        WebCamHooks().pauseCameraCapture(m_Capture->controller);
    m_Playing = false;
}

void WebCamTexture::Stop()
{
    if (m_CaptureCreated)
    {
        ReleaseCapture();
        FreeImageAllocation();
    }
    m_Playing = false;
}

void WebCamTextureOnFrame(intptr_t frameTexture, WebCamCaptureRecord* record)
{
    if (record == nullptr)
        return;
    // The texture is stored before the flag: a reader that sees newFrame as 1 through an acquire
    // load also sees this frameTexture.
    record->frameTexture.store(frameTexture, std::memory_order_release);
    record->newFrame.store(1, std::memory_order_release);
    GetGfxDevice().RegisterNativeTexture(record->textureID, frameTexture);
}

void WebCamTexture::UpdateFrame()
{
    if (!m_CaptureCreated || m_Capture == nullptr || m_Capture->newFrame.load(std::memory_order_acquire) == 0)
        return;
    int width = 0, height = 0;
    if (WebCamHooks().getCaptureSize != nullptr)
        WebCamHooks().getCaptureSize(m_Capture->controller, &width, &height);
    m_VideoWidth = width;
    m_VideoHeight = height;
    // True only while no image size has been set. Later size changes leave these fields to
    // GetImageBuffer.
    if (m_ImageWidth == 0 || m_ImageHeight == 0)
    {
        m_PaddedWidth = m_ImageWidth = width;
        m_PaddedHeight = m_ImageHeight = height;
    }
    if (SelectedVideoRenderingAPI() != kMetalRenderingAPI)
    {
        GfxDevice& device = GetGfxDevice();
        device.SetTexture(ShaderType(2), 0, 0, m_TexID, kTexDim2D, std::numeric_limits<float>::infinity());
        device.SetTextureParams(m_TexID, kTexDim2D, 1, 1, 1, false);
    }
    m_UpdatedThisFrame = true;
    m_Capture->newFrame.store(0, std::memory_order_relaxed);
    // A new frame makes the next read copy it (otherwise every read would return the first frame).
    m_Capture->readToMemory = 0;
}

// Copies the current frame at most once: readToMemory stays 1 until UpdateFrame clears it, and
// calls in between return the same buffer.
uint32_t* WebCamTexture::GetImageBuffer()
{
    if (m_Capture == nullptr)
        return m_ImageBuffer;
    if (m_Capture->readToMemory != 0)
        return m_ImageBuffer;
    int width = 0, height = 0;
    if (WebCamHooks().getCaptureSize != nullptr)
        WebCamHooks().getCaptureSize(m_Capture->controller, &width, &height);
    if (width <= 0 || height <= 0)
        return m_ImageBuffer;
    m_VideoWidth = width;
    m_VideoHeight = height;
    // A changed frame size forces a new block. It is tightly packed, without the extra leading row
    // of InitVideoMemory, so buffer and allocation are the same address here.
    if (m_ImageBuffer == nullptr || m_PaddedWidth != width || m_PaddedHeight != height)
    {
        m_PaddedWidth = m_ImageWidth = width;
        m_PaddedHeight = m_ImageHeight = height;
        FreeImageAllocation();
        uint32_t bytes = 0;
        // Checks width * height, then the four bytes a pixel. 32768 x 32768 passes the first step
        // with 2^30, but times 4 is 2^32 and is refused.
        if (__builtin_mul_overflow(uint32_t(width), uint32_t(height), &bytes) ||
            __builtin_mul_overflow(bytes, 4u, &bytes))
        {
            ErrorString("integer overflow in multiplication");
            return nullptr;
        }
        m_ImageAllocation = ORVEX_MALLOC_ALIGNED(kMemTexture, bytes, 16);
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageAllocation);
        // readToMemory is still 0 and the buffer null, so the next call tries the allocation
        // again.
        if (m_ImageBuffer == nullptr)
            return nullptr;
    }
    if (WebCamHooks().cameraCaptureReadToMemory != nullptr)
        WebCamHooks().cameraCaptureReadToMemory(m_Capture->controller, m_ImageBuffer, width, height);
    m_Capture->readToMemory = 1;
    return m_ImageBuffer;
}

int WebCamTexture::GetVideoRotationAngle() const
{
    if (m_Capture == nullptr || WebCamHooks().cameraCaptureVideoRotationDeg == nullptr)
        return 0;
    return WebCamHooks().cameraCaptureVideoRotationDeg(m_Capture->controller);
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    if (m_Capture == nullptr || WebCamHooks().cameraCaptureVerticallyMirrored == nullptr)
        return false;
    return WebCamHooks().cameraCaptureVerticallyMirrored(m_Capture->controller);
}
