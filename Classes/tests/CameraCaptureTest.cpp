// Camera capture over the capture layer's generated frames, sampled through the video texture
// cache on the kit's recording OpenGL ES backend (and the Metal layer for the Metal cache).

#include "Classes/Orvex/CMVideoSampling.h"
#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/Orvex/CameraCapture.h"
#include "Classes/OrvexShellState.h"
#include "Platform/AVFoundation/Capture.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Metal/Device.h"
#include "Platform/Metal/Object.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Orientation reported to the capture code through TestOrientation. It is static and SetUp does
// not reset it, so a test that changes it must put 1 back before it ends.
int s_Orientation = 1;
int TestOrientation()
{
    return s_Orientation;
}

// Searches by substring, so callers need not match prefixes or line endings. It finds text only
// because SetUp switches the system log to the recording sink.
bool AnyLogLineContains(const char* text)
{
    for (const std::string& line : Foundation::GetRecordedSystemLog())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Shared fixture for tests that need no GPU: textures come from the recording OpenGL ES backend,
// time comes from a media clock stepped by hand, and log lines are kept in memory. A test usually
// calls Cameras to install devices, creates a controller, steps NextFrame and then stops the
// controller. TearDown doubles as a leak check.
class CameraCaptureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetShellStateForTesting();
        SetSelectedRenderingAPIForTesting(apiOpenGLES2);
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        context = QuartzCore::GLESContext::Create(2);
        ASSERT_NE(context, nullptr);
        QuartzCore::GLESContext::SetCurrent(context);
        Foundation::RunLoop::Main().Reset();
        AVFoundation::ResetMediaClock();
        // The current sink is saved before it is replaced so that TearDown can restore it for
        // tests outside this fixture.
        m_Sink = Foundation::GetSystemLogSink();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Foundation::ClearRecordedSystemLog();
        SetCameraCaptureOrientationSource(&TestOrientation);
    }
    void TearDown() override
    {
        Foundation::RunLoop::Main().Reset();
        AVFoundation::ResetCaptureSettings();
        SetCameraCaptureOrientationSource(nullptr);
        Foundation::SetSystemLogSink(m_Sink);
        QuartzCore::GLESContext::SetCurrent(nullptr);
        context->Release();
        ResetShellStateForTesting();
        // These counts are read after the run loop and context are gone, so a buffer, sample,
        // cache or texture that a test forgot to release fails that test here. A new test must
        // therefore stop each controller it creates and release what it makes by hand.
        EXPECT_EQ(CoreVideo::GetLivePixelBufferCount(), 0);
        EXPECT_EQ(CoreVideo::GetLiveSampleBufferCount(), 0);
        EXPECT_EQ(CoreVideo::GetLiveTextureCacheCount(), 0);
        EXPECT_EQ(CoreVideo::GetLiveCacheTextureCount(), 0);
    }
    // Installs two devices, back at index 0 and front at index 1, followed by the extra settings
    // lines. Each extra line needs its own newline. A failed ASSERT returns from this helper only,
    // not from the calling test.
    static void Cameras(const std::string& extra = "")
    {
        Foundation::SettingsFile file;
        ASSERT_TRUE(file.Parse("cameras = Back:0, Front:1\n" + extra));
        std::string error;
        ASSERT_TRUE(AVFoundation::ApplyCaptureSettings(file, &error)) << error;
    }
    // Steps the clock by one frame of 30 fps and runs the main queue's delivery.
    static void NextFrame()
    {
        // The clock step queues the frame and the loop delivers it. The loop runs until nothing is
        // pending, so work queued during a delivery is also finished before the test looks at the
        // result.
        AVFoundation::AdvanceMediaClock(1.0 / 30.0);
        while (Foundation::RunLoop::Main().PendingCount() > 0)
            Foundation::RunLoop::Main().RunOnce();
    }
    QuartzCore::GLESContext* context = nullptr;
    Foundation::SystemLogSink m_Sink = Foundation::SystemLogSink::kSyslog;
};

TEST_F(CameraCaptureTest, DevicesAreListedWithTheirFacing)
{
    std::vector<std::pair<std::string, int>> found;
    // The lambda captures nothing so that it can convert to a plain function pointer; the vector
    // travels through the context argument instead.
    auto collect = [](void* context, const char* name, int front) {
        static_cast<std::vector<std::pair<std::string, int>>*>(context)->emplace_back(name, front);
    };
    OrvexEnumerateVideoCaptureDevices(&found, collect);
    EXPECT_TRUE(found.empty()); // no settings: no camera
    Cameras();
    OrvexEnumerateVideoCaptureDevices(&found, collect);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (std::pair<std::string, int>("Back", 0)));
    EXPECT_EQ(found[1], (std::pair<std::string, int>("Front", 1)));
    // With two cameras the valid indices are 0 and 1, so 2 is the first one past the end. Both bad
    // indices give a null controller instead of an exception.
    EXPECT_EQ(OrvexInitCameraCapture(2, 640, 480, 30, nullptr), nullptr);
    EXPECT_EQ(OrvexInitCameraCapture(-1, 640, 480, 30, nullptr), nullptr);
}

TEST_F(CameraCaptureTest, BadCaptureSettingsAreRefusedAndKeepThePreviousOnes)
{
    Cameras();
    // All four parse as settings text and are refused only when applied: an unknown facing, an
    // unknown authorization value, a range whose minimum exceeds its maximum, and an unsupported
    // preset.
    const char* const kBad[] = {"cameras = Back:2\n", "cameras = Back:0\ncameraAuthorization = 7\n",
                                "cameras = Back:0\ncameraFrameRateRanges = 30-2\n",
                                "cameras = Back:0\ncapturePresets = 800x600\n"};
    for (const char* text : kBad)
    {
        Foundation::SettingsFile file;
        ASSERT_TRUE(file.Parse(text));
        std::string error;
        EXPECT_FALSE(AVFoundation::ApplyCaptureSettings(file, &error)) << text;
        EXPECT_FALSE(error.empty());
        // Each bad text names a single camera, so a count still at 2 shows that the refused
        // settings were not partly applied.
        EXPECT_EQ(AVFoundation::VideoCaptureDevices().size(), 2u);
    }
}

// One row of the preset table: the requested width, the presets the camera offers, and the preset
// that should be picked.
struct CameraPresetCase
{
    int width;
    const char* presets;
    const char* expected;
};

class CameraPresetTest : public CameraCaptureTest, public testing::WithParamInterface<CameraPresetCase>
{
};

TEST_P(CameraPresetTest, OnlyTheWidthPicksTheNearestUsablePreset)
{
    const CameraPresetCase& c = GetParam();
    Cameras(std::string("capturePresets = ") + c.presets + "\n");
    // The height of 1 is deliberately absurd: if height took part in the choice, the expected
    // presets would not come out.
    void* controller = OrvexInitCameraCapture(0, c.width, 1, 30, nullptr);
    ASSERT_NE(controller, nullptr);
    auto* capture = static_cast<CameraCaptureController*>(controller);
    EXPECT_STREQ(capture->pickPresetFromWidth(c.width, 1), c.expected);
    // With "high" alone there is no preset with a width to choose. The session's preset in that
    // case is checked by the fallback test below.
    if (std::string(c.presets) != "high")
    {
        EXPECT_EQ(capture->captureSession()->SessionPreset(), c.expected);
    }
    OrvexStopCameraCapture(controller);
}

// The nearest width wins: 700 is 60 away from 640 but 580 away from 1280. Widths outside the
// offered span go to the closest end, so 5000 gives 1920, or 640 when that is the largest on
// offer, and 10 gives 1280 when nothing else is offered.
INSTANTIATE_TEST_SUITE_P(
    Widths, CameraPresetTest,
    testing::Values(CameraPresetCase{700, "352x288, 640x480, 1280x720, 1920x1080, high", AVFoundation::kCaptureSessionPreset640x480},
                    // 960 is 320 from both 640 and 1280: the earlier one stays
                    CameraPresetCase{960, "352x288, 640x480, 1280x720, 1920x1080, high", AVFoundation::kCaptureSessionPreset640x480},
                    CameraPresetCase{5000, "352x288, 640x480, 1280x720, 1920x1080, high", AVFoundation::kCaptureSessionPreset1920x1080},
                    CameraPresetCase{5000, "352x288, 640x480", AVFoundation::kCaptureSessionPreset640x480},
                    CameraPresetCase{10, "1280x720", AVFoundation::kCaptureSessionPreset1280x720},
                    CameraPresetCase{640, "high", AVFoundation::kCaptureSessionPresetHigh}));

TEST_F(CameraCaptureTest, NoUsablePresetIsReportedAndFallsBackToHighQuality)
{
    // "high" carries no width to compare with 640, so the pick fails, logs a message that includes
    // the source path, and still yields a working controller.
    Cameras("capturePresets = high\n");
    void* controller = OrvexInitCameraCapture(0, 640, 480, 30, nullptr);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(AnyLogLineContains("Cannot pick capture preset"));
    EXPECT_TRUE(AnyLogLineContains("Classes/Orvex/CameraCapture"));
    EXPECT_EQ(static_cast<CameraCaptureController*>(controller)->captureSession()->SessionPreset(),
              AVFoundation::kCaptureSessionPresetHigh);
    OrvexStopCameraCapture(controller);
}

TEST_F(CameraCaptureTest, FrameRateRangeIsTheFirstThatHoldsTheRateElseTheNearest)
{
    Cameras("cameraFrameRateRanges = 2-30, 2-60\n");
    void* controller = OrvexInitCameraCapture(0, 640, 480, 60, nullptr);
    ASSERT_NE(controller, nullptr);
    auto* capture = static_cast<CameraCaptureController*>(controller);
    // Kept as a reference because the picks are compared by address: pickFrameRateRange returns a
    // pointer into the device's own list, and a copy would have different addresses.
    const auto& ranges = capture->captureDevice()->SupportedFrameRateRanges();
    EXPECT_EQ(capture->pickFrameRateRange(60.0f), &ranges[1]);
    // Both ranges hold 24, so the earlier one wins; 60 above fits only the second.
    EXPECT_EQ(capture->pickFrameRateRange(24.0f), &ranges[0]);
    EXPECT_EQ(capture->pickFrameRateRange(1.0f), &ranges[0]); // below both: nearest, first on a tie
    // Above both ranges the distance is to the maximum: 90 is 60 from 30 but 30 from 60, so the
    // second range is nearer.
    EXPECT_EQ(capture->pickFrameRateRange(90.0f), &ranges[1]);
    // 60 fps was asked for: the device runs at 1/60 s frames.
    EXPECT_EQ(capture->captureDevice()->ActiveVideoMinFrameDuration().value, 1);
    EXPECT_EQ(capture->captureDevice()->ActiveVideoMinFrameDuration().timescale, 60);
    // The longest frame comes from the slowest rate of the chosen range, 2 fps, and not from the
    // requested 60.
    EXPECT_EQ(capture->captureDevice()->ActiveVideoMaxFrameDuration().timescale, 2);
    EXPECT_TRUE(capture->captureOutput()->AlwaysDiscardsLateVideoFrames());
    OrvexStopCameraCapture(controller);
}

TEST_F(CameraCaptureTest, WithoutSelectableFormatsTheOutputGetsTheFrameDuration)
{
    Cameras("cameraFrameRateRanges = none\n");
    void* controller = OrvexInitCameraCapture(0, 640, 480, 30, nullptr);
    ASSERT_NE(controller, nullptr);
    auto* capture = static_cast<CameraCaptureController*>(controller);
    // With no ranges there is nothing to pick, so the result is null and the rate goes to the
    // capture output as a minimum frame duration of 1/30 s.
    EXPECT_EQ(capture->pickFrameRateRange(30.0f), nullptr);
    EXPECT_EQ(capture->captureOutput()->MinFrameDuration().value, 1);
    EXPECT_EQ(capture->captureOutput()->MinFrameDuration().timescale, 30);
    OrvexStopCameraCapture(controller);
}

TEST_F(CameraCaptureTest, RefusedLockLeavesTheDeviceRate)
{
    Cameras("cameraLock = no\ncameraFrameRateRanges = 2-60\n");
    void* controller = OrvexInitCameraCapture(0, 640, 480, 60, nullptr);
    ASSERT_NE(controller, nullptr);
    // The range would allow 60 fps, but device durations can change only under the configuration
    // lock. When the lock is refused, creation still succeeds and the device stays at 30.
    EXPECT_EQ(static_cast<CameraCaptureController*>(controller)->captureDevice()->ActiveVideoMinFrameDuration().timescale, 30);
    OrvexStopCameraCapture(controller);
}

TEST_F(CameraCaptureTest, DeniedAuthorizationRefusesButUndeterminedGoesOn)
{
    // Value 2 is denied and yields no controller; value 0 is undetermined and does not block
    // creation. The second Cameras call replaces the first call's settings.
    Cameras("cameraAuthorization = 2\n");
    EXPECT_EQ(OrvexInitCameraCapture(0, 640, 480, 30, nullptr), nullptr);
    Cameras("cameraAuthorization = 0\n");
    void* controller = OrvexInitCameraCapture(0, 640, 480, 30, nullptr);
    EXPECT_NE(controller, nullptr);
    OrvexStopCameraCapture(controller);
}

TEST_F(CameraCaptureTest, FramesArriveOnlyWhileRunningAndTheSizeFollowsThem)
{
    Cameras("capturePresets = 352x288\n");
    void* controller = OrvexInitCameraCapture(0, 352, 288, 30, nullptr);
    ASSERT_NE(controller, nullptr);
    auto* capture = static_cast<CameraCaptureController*>(controller);
    // Starting from -1 proves that the call writes 0 x 0 before the first frame and does not
    // merely leave the arguments alone.
    int w = -1, h = -1;
    WebCamTextureGetSize(controller, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    NextFrame();
    EXPECT_EQ(capture->captureSession()->DeliveredFrameCount(), 0); // not started
    OrvexStartCameraCapture(controller);
    NextFrame();
    EXPECT_EQ(capture->captureSession()->DeliveredFrameCount(), 1);
    WebCamTextureGetSize(controller, &w, &h);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 288);
    const uintptr_t first = CMVideoSampling_LastSampledTexture(&capture->_cmVideoSampling);
    EXPECT_NE(first, 0u);
    OrvexPauseCameraCapture(controller);
    // Time passes while paused, yet nothing is delivered and no frame index is used up: the two
    // frames after the restart are indices 1 and 2, which is why the blue byte below is 2.
    NextFrame();
    EXPECT_EQ(capture->captureSession()->DeliveredFrameCount(), 1);
    OrvexStartCameraCapture(controller);
    NextFrame();
    NextFrame();
    EXPECT_EQ(capture->captureSession()->DeliveredFrameCount(), 3);
    // The frame's bytes went to the texture (BGRA, frame index 2 in blue).
    const auto* texture = static_cast<CoreVideo::CacheTexture*>(capture->_cmVideoSampling.cvTextureCacheTexture);
    ASSERT_NE(CoreVideo::CacheTextureGetRecordedBytes(texture), nullptr);
    EXPECT_EQ(CoreVideo::CacheTextureGetRecordedBytes(texture)[0], 2);
    EXPECT_FALSE(OrvexCameraCaptureVerticallyMirrored(controller));
    OrvexStopCameraCapture(controller);
}

TEST_F(CameraCaptureTest, ReadToMemoryFlipsRowsAndChecksTheSize)
{
    Cameras("capturePresets = 352x288\n");
    void* controller = OrvexInitCameraCapture(0, 352, 288, 30, nullptr);
    ASSERT_NE(controller, nullptr);
    std::vector<uint8_t> pixels(352 * 288 * 4);
    // Before the first frame the size is 0 x 0: any real size is refused.
    EXPECT_THROW(OrvexCameraCaptureReadToMemory(controller, pixels.data(), 352, 288), Foundation::Exception);
    OrvexStartCameraCapture(controller);
    NextFrame();
    OrvexCameraCaptureReadToMemory(controller, pixels.data(), 352, 288);
    // Output row i comes from source row 287 - i. Green holds the source row modulo 256, so row 0
    // expects 287 - 256 = 31, row 100 expects 187 and row 287 expects 0.
    for (int i : {0, 1, 100, 287})
    {
        const uint8_t* row = pixels.data() + static_cast<size_t>(i) * 352 * 4;
        EXPECT_EQ(row[1], static_cast<uint8_t>(287 - i)) << "row " << i; // green holds the source row
        // Pixels are four bytes in BGRA order, so offset 4 * 300 + 2 is the red byte of pixel 300,
        // which wraps to 44.
        EXPECT_EQ(row[4 * 300 + 2], static_cast<uint8_t>(300)); // red holds x
        EXPECT_EQ(row[3], 255);
    }
    try
    {
        // The height matches and the width does not, so both dimensions must agree with the last
        // frame. The exception's reason quotes the failed condition, which the check below
        // searches for.
        OrvexCameraCaptureReadToMemory(controller, pixels.data(), 100, 288);
        ADD_FAILURE() << "no assertion";
    }
    catch (const Foundation::Exception& exception)
    {
        EXPECT_NE(exception.Reason().find("w == controller->_width && h == controller->_height"), std::string::npos);
    }
    OrvexStopCameraCapture(controller);
}

// Expected rotation in degrees for the back and the front camera at one interface orientation.
struct CameraRotationCase
{
    int orientation;
    int back;
    int front;
};

class CameraRotationTest : public CameraCaptureTest, public testing::WithParamInterface<CameraRotationCase>
{
};

TEST_P(CameraRotationTest, RotationFollowsTheOrientationAndTheFacing)
{
    const CameraRotationCase& c = GetParam();
    Cameras();
    void* back = OrvexInitCameraCapture(0, 640, 480, 30, nullptr);
    void* front = OrvexInitCameraCapture(1, 640, 480, 30, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    // Set after both controllers exist, which shows that the rotation is worked out from the
    // current orientation at each query and is not fixed at creation.
    s_Orientation = c.orientation;
    EXPECT_EQ(OrvexCameraCaptureVideoRotationDeg(back), c.back);
    EXPECT_EQ(OrvexCameraCaptureVideoRotationDeg(front), c.front);
    // Zero is outside the four handled orientations, 1 to 4, and must raise an exception instead
    // of returning some default angle.
    s_Orientation = 0;
    EXPECT_THROW(OrvexCameraCaptureVideoRotationDeg(back), Foundation::Exception);
    s_Orientation = 1;
    OrvexStopCameraCapture(back);
    OrvexStopCameraCapture(front);
}

// In orientations 1 and 2 both cameras share an angle; in 3 and 4 they differ by 180 degrees, so
// swapping the facings would show up only in the last two rows.
INSTANTIATE_TEST_SUITE_P(Orientations, CameraRotationTest,
                         testing::Values(CameraRotationCase{1, 90, 90}, CameraRotationCase{2, 270, 270}, CameraRotationCase{3, 0, 180},
                                         CameraRotationCase{4, 180, 0}));

// --- The video texture cache and sampling on their own ---

TEST_F(CameraCaptureTest, SamplingReplacesTheFrameTextureAndReleasesEverything)
{
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    ASSERT_NE(sampling.cvTextureCache, nullptr);
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), 0u);
    // The arguments are width 8, height 4 and frame index 5.
    CoreVideo::PixelBuffer* frame = AVFoundation::CreateGeneratedFrame(8, 4, 5);
    CoreVideo::SampleBuffer* sample = CoreVideo::SampleBufferCreateForImageBuffer(frame, {0, 600});
    // The sample buffer keeps its own reference to the frame, so the test can drop its reference
    // at once and sample later.
    CoreVideo::PixelBufferRelease(frame);
    int w = 0, h = 0;
    const uintptr_t first = CMVideoSampling_SampleBuffer(&sampling, sample, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), first);
    // Sampling a second time exercises the replacement path: the previous texture is let go and
    // the cache flushed, so one live texture and one flush remain after two samples.
    CMVideoSampling_SampleBuffer(&sampling, sample, &w, &h);
    auto* cache = static_cast<CoreVideo::TextureCache*>(sampling.cvTextureCache);
    EXPECT_EQ(CoreVideo::TextureCacheGetFlushCount(cache), 1);
    EXPECT_EQ(CoreVideo::GetLiveCacheTextureCount(), 1);
    CoreVideo::SampleBufferRelease(sample);
    // The sampling keeps the frame's image buffer.
    EXPECT_EQ(CoreVideo::GetLivePixelBufferCount(), 1);
    // Drops the cache, the texture and the kept image buffer, and nulls the fields. The live
    // counts in TearDown confirm that nothing is left.
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    EXPECT_EQ(sampling.cvImageBuffer, nullptr);
}

TEST_F(CameraCaptureTest, CacheFailuresArePrintedAndYieldNoTexture)
{
    // The injected failure applies to one call, so the same creation succeeds a few lines later.
    CoreVideo::FailNextTextureCacheCreate(-6661);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateCVTextureCache(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6661");

    void* cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    void* pixelBuffer = nullptr;
    CoreVideo::FailNextCacheTextureCreate(-6683);
    testing::internal::CaptureStdout();
    // Failure comes at the texture step, after the pixel buffer was made. The buffer is still
    // handed out through the last argument, and the caller has to release it even though the
    // result is null.
    EXPECT_EQ(CreateReadableRTFromCVTextureCache(cache, 16, 16, &pixelBuffer), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6683");
    ASSERT_NE(pixelBuffer, nullptr);
    auto* buffer = static_cast<CoreVideo::PixelBuffer*>(pixelBuffer);
    EXPECT_TRUE(CoreVideo::PixelBufferIsIOSurfaceBacked(buffer));
    EXPECT_TRUE(CoreVideo::PixelBufferIsCompatibleWithOpenGLES(buffer));
    EXPECT_FALSE(CoreVideo::PixelBufferIsCompatibleWithMetal(buffer));
    EXPECT_EQ(CoreVideo::PixelBufferGetPixelFormatType(buffer), CoreVideo::kPixelFormat32BGRA);

    // The buffer that survived the failed call is still usable: a second attempt on it gives a
    // texture.
    void* texture = CreateTextureFromCVTextureCache(cache, pixelBuffer, 16, 16);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(GetGLTextureFromCVTextureCache(texture), 0u);
    EXPECT_EQ(IsCVTextureFlipped(texture), 0);
    // The getter is tied to the selected rendering API, OpenGL ES 2 from SetUp, so asking for a
    // Metal texture raises an exception.
    EXPECT_THROW(GetMetalTextureFromCVTextureCache(texture), Foundation::Exception);
    // A size other than the buffer's is refused.
    testing::internal::CaptureStdout();
    // The buffer is 16 wide and 8 is requested, so creation is refused with a null result and an
    // error on stdout.
    EXPECT_EQ(CreateTextureFromCVTextureCache(cache, pixelBuffer, 8, 16), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("FromImage: -6681"), std::string::npos);
    ReleaseCVTextureCacheTexture(texture);
    ReleaseCVPixelBuffer(pixelBuffer);
    ReleaseCVTextureCache(cache);
}

TEST_F(CameraCaptureTest, MetalCacheMakesBGRATexturesOfTheBuffer)
{
    Metal::Device* device = Metal::CreateSystemDefaultDevice();
    CoreVideo::TextureCache* cache = nullptr;
    ASSERT_EQ(CoreVideo::MetalTextureCacheCreate(device, &cache), CoreVideo::kSuccess);
    CoreVideo::PixelBuffer* frame = AVFoundation::CreateGeneratedFrame(4, 2, 9);
    CoreVideo::CacheTexture* texture = nullptr;
    ASSERT_EQ(CoreVideo::MetalTextureCacheCreateTextureFromImage(cache, frame, 80, 4, 2, 0, &texture), CoreVideo::kSuccess);
    Metal::Texture* metal = CoreVideo::CacheTextureGetMetalTexture(texture);
    EXPECT_EQ(Metal::GetPixelFormat(metal), Metal::PixelFormat::BGRA8Unorm);
    // Four pixels of four bytes make a 16-byte row, and there are two rows. The same 16 is passed
    // to GetBytes as the row stride.
    uint8_t bytes[4 * 4 * 2] = {};
    Metal::GetBytes(metal, bytes, 16, Metal::MakeRegion(0, 0, 4, 2), 0);
    // In BGRA order byte 0 is blue, the frame index 9. Byte 16 + 1 is green in the first pixel of
    // the second row, which holds y = 1.
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(bytes[16 + 1], 1); // row 1
    // SetUp selected OpenGL ES 2, so the API must be switched before the getters are tried. With
    // Metal selected the GL getter throws, and the general getter returns the Metal texture's
    // pointer as an integer.
    SetSelectedRenderingAPIForTesting(apiMetal);
    EXPECT_THROW(GetGLTextureFromCVTextureCache(texture), Foundation::Exception);
    EXPECT_EQ(GetTextureFromCVTextureCache(texture), reinterpret_cast<uintptr_t>(metal));
    CoreVideo::CacheTextureRelease(texture);
    CoreVideo::PixelBufferRelease(frame);
    CoreVideo::TextureCacheRelease(cache);
    Metal::Release(device);
}
} // namespace
