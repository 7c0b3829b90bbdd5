// The webcam texture over a recording stand-in of the shell's capture and the recording device:
// device names, padding, frames registered from a capture thread, reads once per frame, a refused
// capture, the Metal placeholder, and the size overflow.
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/BaseVideoTexture.h"
#include "Runtime/Audio/WebCamShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What the stand-in shell does and answers.
struct CaptureStandIn
{
    std::vector<std::string> devices;
    // Makes initCameraCapture answer null; the attempt is still written to `calls`.
    bool refuse = false;
    // The answer to selectedRenderingAPI; the Metal test sets it to 4 before playing.
    int api = 3;
    int width = 640;
    int height = 480;
    // Counts the copies to memory and is also stamped into each pixel, so a test can tell which
    // read filled a buffer.
    int reads = 0;
    int placeholders = 0;
    std::vector<std::string> calls;
};
CaptureStandIn* s_CaptureStandIn = nullptr;
// Only its address is used, as a non-null controller handle.
int s_StandInController = 0;
std::vector<std::string> s_WebCamMessages;

void CaptureWebCamMessage(const std::string& message, const std::string&, int)
{
    s_WebCamMessages.push_back(message);
}

WebCamShellHooks StandInHooks()
{
    WebCamShellHooks hooks;
    hooks.enumerateVideoCaptureDevices = [](void* context, void (*found)(void*, const char*, int))
    {
        for (const std::string& name : s_CaptureStandIn->devices)
            found(context, name.c_str(), 0);
    };
    hooks.initCameraCapture = [](int device, int width, int height, int fps, void*) -> void*
    {
        // Logged before the refusal is decided, so refused attempts show up too. Device 0 with no
        // requested size or rate reads "init 0 0x0@0".
        s_CaptureStandIn->calls.push_back("init " + std::to_string(device) + " " + std::to_string(width) +
                                          "x" + std::to_string(height) + "@" + std::to_string(fps));
        return s_CaptureStandIn->refuse ? nullptr : &s_StandInController;
    };
    hooks.startCameraCapture = [](void*) { s_CaptureStandIn->calls.push_back("start"); };
    hooks.pauseCameraCapture = [](void*) { s_CaptureStandIn->calls.push_back("pause"); };
    hooks.stopCameraCapture = [](void*) { s_CaptureStandIn->calls.push_back("stop"); };
    hooks.getCaptureSize = [](void*, int* width, int* height)
    {
        *width = s_CaptureStandIn->width;
        *height = s_CaptureStandIn->height;
    };
    // A known BGRA pattern, bottom row first: pixel (x, row) holds the source row's index and x.
    hooks.cameraCaptureReadToMemory = [](void*, void* destination, int width, int height)
    {
        // Counted before the pixels are written, so the first read stamps 1 into the top four
        // bits. The source row starts at bit 16 and x at bit 0, which keeps the three apart for
        // the small frames used here.
        ++s_CaptureStandIn->reads;
        auto* pixels = static_cast<uint32_t*>(destination);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
                pixels[size_t(row) * size_t(width) + size_t(x)] =
                    uint32_t(height - 1 - row) << 16 | uint32_t(x) | uint32_t(s_CaptureStandIn->reads) << 28;
    };
    hooks.selectedRenderingAPI = [] { return s_CaptureStandIn->api; };
    hooks.metalBindPlaceholderTexture = [](uint32_t) { ++s_CaptureStandIn->placeholders; };
    return hooks;
}
} // namespace

class WebCamTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool s_Registered = false;
        if (!s_Registered)
        {
            s_Registered = true;
            ObjectRegistryStaticInitialize();
            RegisterBuildClasses();
            RegisterAllClassesAndMessages();
        }
        // The graphics device, its caps, the hooks and the log callback are all global, so the old
        // device and NPOT level are saved here and put back in TearDown.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        // DeviceCalls counts lines of this log, so logging must be on before a texture touches the
        // device.
        m_Device.StartCallLog();
        m_SavedNPOT = GetGraphicsCaps().npotSupport;
        s_CaptureStandIn = &m_StandIn;
        m_StandIn.devices = {"Cam"};
        SetWebCamShellHooks(StandInHooks());
        s_WebCamMessages.clear();
        SetLogCallback(&CaptureWebCamMessage, false);
    }
    void TearDown() override
    {
        for (WebCamTexture* texture : m_Textures)
        {
            texture->PrepareForDestroy();
            DestroySingleObject(texture);
        }
        SetLogCallback(nullptr, false);
        // The hooks go before the pointer is cleared because they dereference it without a check.
        SetWebCamShellHooks(WebCamShellHooks());
        s_CaptureStandIn = nullptr;
        GetGraphicsCaps().npotSupport = m_SavedNPOT;
        SetGfxDevice(m_PreviousDevice);
    }
    WebCamTexture* MakeWebCam()
    {
        auto* texture = static_cast<WebCamTexture*>(
            Object::Produce(WebCamTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Listed as soon as it is made, so TearDown destroys the texture even when an assertion
        // ends the test early.
        m_Textures.push_back(texture);
        return texture;
    }
    size_t DeviceCalls(const std::string& prefix) const
    {
        const std::vector<std::string> log = m_Device.GetCallLog();
        // rfind with position 0 matches only at the start of a line, so a prefix found inside
        // another call's arguments doesn't count.
        return size_t(std::count_if(log.begin(), log.end(),
                                    [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    int m_SavedNPOT = 0;
    CaptureStandIn m_StandIn;
    std::vector<WebCamTexture*> m_Textures;
};

TEST_F(WebCamTextureTest, DevicesGetUniqueNamesAndAreFoundByName)
{
    m_StandIn.devices = {"Cam", "Cam", "Cam", "Back"};
    std::vector<WebCamDevice> devices;
    GetWebCamDevices(devices);
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].name, "Cam");
    EXPECT_EQ(devices[1].name, "Cam 1");
    // A suffix is added to the name built so far, not to the original: the third device tries
    // "Cam", then "Cam 1", both taken, and ends as "Cam 1 2".
    EXPECT_EQ(devices[2].name, "Cam 1 2");
    struct Case
    {
        const char* name;
        int index;
        const char* message;
    };
    // An empty name picks device 0 silently; an unknown one gives -1 and a message.
    const Case cases[] = {{"", 0, nullptr},
                          {"Back", 3, nullptr},
                          {"Cam 1 2", 2, nullptr},
                          {"Front", -1, "Cannot find webcam device Front."}};
    for (const Case& c : cases)
    {
        s_WebCamMessages.clear();
        EXPECT_EQ(WebCamTexture::FindDevice(c.name), c.index) << c.name;
        EXPECT_EQ(s_WebCamMessages,
                  c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.name;
    }
    m_StandIn.devices.clear();
    s_WebCamMessages.clear();
    EXPECT_EQ(WebCamTexture::FindDevice(""), -1);
    EXPECT_EQ(s_WebCamMessages,
              std::vector<std::string>{"No available webcams are found. Either there is no webcam "
                                       "connected, or they are all in use by other applications (like "
                                       "Skype)."});
}

TEST_F(WebCamTextureTest, PaddingFollowsTheDevicesNPOTLevel)
{
    // Level 0 rounds each side up to a power of two, 640 to 1024 and 480 to 512. The UV scales are
    // the used share: 640 / 1024 = 0.625 and 480 / 512 = 0.9375.
    GetGraphicsCaps().npotSupport = 0;
    WebCamTexture* texture = MakeWebCam();
    texture->InitVideoMemory(640, 480);
    EXPECT_EQ(texture->GetPaddedWidth(), 1024);
    EXPECT_EQ(texture->GetPaddedHeight(), 512);
    EXPECT_FLOAT_EQ(texture->GetUVScaleX(), 0.625f);
    EXPECT_FLOAT_EQ(texture->GetUVScaleY(), 0.9375f);
    EXPECT_EQ(DeviceCalls("UploadTexture2D(" + std::to_string(texture->GetTextureID()) + ",2,"), 1u);
    EXPECT_EQ(texture->GetExtraMemorySize(), 1024 * 512 * 4);
    // The same texture is initialised again, so its padded size must be replaced and not kept from
    // the first call.
    GetGraphicsCaps().npotSupport = 2;
    texture->InitVideoMemory(640, 480);
    EXPECT_EQ(texture->GetPaddedWidth(), 640);
    EXPECT_FLOAT_EQ(texture->GetUVScaleX(), 1.0f);
    // Sizes whose buffer would not fit: the error, and nothing allocated.
    const struct
    {
        int width, height;
        // 70000 * 70000 is 4.9 billion, more than 32 bits can hold, while INT_MAX already
        // overflows when anything is added to it.
        const char* message;
    } overflows[] = {{16, INT_MAX, "integer overflow in addition"},
                     {70000, 70000, "integer overflow in multiplication"}};
    for (const auto& o : overflows)
    {
        WebCamTexture* big = MakeWebCam();
        s_WebCamMessages.clear();
        big->InitVideoMemory(o.width, o.height);
        EXPECT_EQ(s_WebCamMessages, std::vector<std::string>{o.message});
        // The qualified call skips virtual dispatch and asks the base class for its buffer,
        // whatever the webcam class does in its own version.
        EXPECT_EQ(big->BaseVideoTexture::GetImageBuffer(), nullptr);
    }
}

TEST_F(WebCamTextureTest, FramesFromTheCaptureThreadReachTheDevice)
{
    WebCamTexture* texture = MakeWebCam();
    texture->Play();
    ASSERT_TRUE(texture->IsCreated());
    EXPECT_EQ(m_StandIn.calls, (std::vector<std::string>{"init 0 0x0@0", "start"}));
    // The capture side is handed this record, not the texture, and registers its frames through
    // it.
    WebCamCaptureRecord* record = texture->GetCaptureRecord();
    const TextureID id = texture->GetTextureID();
    texture->UpdateFrame(); // no frame yet
    EXPECT_EQ(DeviceCalls("SetTexture("), 0u);
    std::thread capture([record] { WebCamTextureOnFrame(intptr_t(4242), record); });
    // The main thread reads the map while the frame registers.
    while (m_Device.GetTextureMapEntry(id) == nullptr)
        std::this_thread::yield();
    // The loop above ends as soon as an entry exists; joining makes sure the frame callback has
    // finished before the entry's contents are checked.
    capture.join();
    EXPECT_EQ(m_Device.GetTextureMapEntry(id)->nativeObject, 4242u);
    CreateAudioModule();
    // The texture was made before the module, yet this update must still reach it.
    GetAudioModule()->UpdateVideoTextures();
    EXPECT_EQ(DeviceCalls("SetTexture(2,0,0," + std::to_string(id) + ",2,inf)"), 1u);
    EXPECT_TRUE(texture->IsUpdatedThisFrame());
    // Play asked for 0x0, so the 640 comes from the size the capture reports.
    EXPECT_EQ(texture->GetDataWidth(), 640);
    // Two reads in a frame read once; the next frame's read copies anew, bottom row first.
    uint32_t* first = texture->GetImageBuffer();
    texture->GetImageBuffer();
    EXPECT_EQ(m_StandIn.reads, 1);
    ASSERT_NE(first, nullptr);
    // Row 0 of the buffer is the bottom of the picture: source row 480 - 1 - 0 = 479 in the middle
    // bits, x of 0, and read number 1 on top. The last row, checked next at x = 5, holds source
    // row 0.
    EXPECT_EQ(first[0], uint32_t(479) << 16 | 1u << 28);
    EXPECT_EQ(first[479 * 640 + 5], 5u | 1u << 28);
    GetAudioModule()->UpdateVideoTextures(); // no new frame: nothing bound, the flag cleared
    EXPECT_FALSE(texture->IsUpdatedThisFrame());
    // A second frame with a different native handle on the same record; the next update must allow
    // a new copy, seen as read number 2 in the pixels.
    std::thread next([record] { WebCamTextureOnFrame(intptr_t(4343), record); });
    next.join();
    GetAudioModule()->UpdateVideoTextures();
    EXPECT_EQ(texture->GetImageBuffer()[0] >> 28, 2u);
    EXPECT_EQ(m_StandIn.reads, 2);
    GetAudioModule()->PauseVideoTextures();
    EXPECT_FALSE(texture->IsPlaying());
    GetAudioModule()->StopVideoTextures();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(m_StandIn.calls.back(), "stop");
    // TearDown knows nothing of the module, so the test that created it also destroys it.
    DestroyAudioModule();
}

TEST_F(WebCamTextureTest, ARefusedOrMissingCapturePlaysOnWithoutFrames)
{
    for (bool noDevice : {false, true})
    {
        // The first round has a device whose capture is refused, the second has no device at all.
        // Both must leave the texture playing but not created.
        m_StandIn.refuse = !noDevice;
        m_StandIn.devices = noDevice ? std::vector<std::string>{} : std::vector<std::string>{"Cam"};
        WebCamTexture* texture = MakeWebCam();
        texture->Play();
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_TRUE(texture->IsPlaying());
        texture->UpdateFrame();
        EXPECT_EQ(DeviceCalls("SetTexture("), 0u);
    }
    // The log spans both rounds: a single init from the refused one, no start after it, and
    // nothing from the round without devices.
    EXPECT_EQ(m_StandIn.calls, std::vector<std::string>{"init 0 0x0@0"});
}

TEST_F(WebCamTextureTest, MetalBindsAPlaceholderOnce)
{
    // Set before Play, because the placeholder is already bound by the time Play returns.
    m_StandIn.api = 4;
    WebCamTexture* texture = MakeWebCam();
    texture->Play();
    EXPECT_EQ(m_StandIn.placeholders, 1);
    // Called directly on the test's thread, so the frame has been delivered before UpdateFrame
    // runs.
    WebCamTextureOnFrame(intptr_t(9), texture->GetCaptureRecord());
    texture->UpdateFrame();
    EXPECT_EQ(DeviceCalls("SetTexture("), 0u) << "the Metal device binds its own frames";
}
