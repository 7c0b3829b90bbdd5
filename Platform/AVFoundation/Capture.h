#pragma once
// Capture devices, inputs, video data outputs and sessions. Devices come from the capture settings
// (the device-facts file's keys, see README.md); a running session delivers generated BGRA frames
// to its outputs' delegates on the main queue as the media clock passes each frame's time, at the
// device's frame rate, of the size of the session's preset. Frame n's pixel (x, y) holds
// B = n & 255, G = y & 255, R = x & 255, A = 255. Main thread.

#include "Platform/CoreVideo/CoreVideo.h"

#include <string>
#include <vector>

namespace Foundation
{
class SettingsFile;
}

namespace AVFoundation
{
enum CaptureDevicePosition
{
    kCaptureDevicePositionUnspecified = 0,
    kCaptureDevicePositionBack = 1,
    kCaptureDevicePositionFront = 2,
};

// Authorization for video capture: 0 not determined, 1 authorized, 2 denied or restricted.
int AuthorizationStatusForVideo();

// Session presets, by name.
extern const char* const kCaptureSessionPreset352x288;
extern const char* const kCaptureSessionPreset640x480;
extern const char* const kCaptureSessionPreset1280x720;
extern const char* const kCaptureSessionPreset1920x1080;
extern const char* const kCaptureSessionPresetHigh;

struct FrameRateRange
{
    double minFrameRate = 0.0;
    double maxFrameRate = 0.0;
    // 1 / maxFrameRate and 1 / minFrameRate, as value / timescale.
    CoreVideo::SampleTime minFrameDuration;
    CoreVideo::SampleTime maxFrameDuration;
};

class CaptureDevice
{
public:
    const std::string& LocalizedName() const { return m_Name; }
    int Position() const { return m_Position; }
    // False when the device reports no active format (then no ranges either).
    bool HasActiveFormat() const { return m_HasActiveFormat; }
    const std::vector<FrameRateRange>& SupportedFrameRateRanges() const { return m_Ranges; }
    bool LockForConfiguration();
    void UnlockForConfiguration();
    bool IsLockedForConfiguration() const { return m_Locked; }
    // The active frame durations; setting either without the lock is ignored.
    void SetActiveVideoMinFrameDuration(CoreVideo::SampleTime duration);
    void SetActiveVideoMaxFrameDuration(CoreVideo::SampleTime duration);
    CoreVideo::SampleTime ActiveVideoMinFrameDuration() const { return m_MinDuration; }
    CoreVideo::SampleTime ActiveVideoMaxFrameDuration() const { return m_MaxDuration; }

    // For the settings reader.
    CaptureDevice(std::string name, int position, bool hasFormat, std::vector<FrameRateRange> ranges, bool lockable);

private:
    std::string m_Name;
    int m_Position;
    bool m_HasActiveFormat;
    std::vector<FrameRateRange> m_Ranges;
    bool m_Lockable;
    bool m_Locked = false;
    CoreVideo::SampleTime m_MinDuration{1, 30};
    CoreVideo::SampleTime m_MaxDuration{1, 30};
};

// The video capture devices, in the settings' order (owned by the layer).
const std::vector<CaptureDevice*>& VideoCaptureDevices();

class CaptureDeviceInput
{
public:
    // Null without a device.
    static CaptureDeviceInput* Create(CaptureDevice* device);
    CaptureDevice* Device() const { return m_Device; }

private:
    explicit CaptureDeviceInput(CaptureDevice* device) : m_Device(device) {}
    CaptureDevice* m_Device;
};

class CaptureVideoDataOutput;

class CaptureVideoDataOutputDelegate
{
public:
    virtual ~CaptureVideoDataOutputDelegate() = default;
    // The sample buffer is the layer's: retain it to keep it.
    virtual void captureOutputDidOutputSampleBuffer(CaptureVideoDataOutput* output, CoreVideo::SampleBuffer* buffer) = 0;
};

class CaptureVideoDataOutput
{
public:
    CaptureVideoDataOutput() = default;
    ~CaptureVideoDataOutput();
    bool AlwaysDiscardsLateVideoFrames() const { return m_Discards; }
    void SetAlwaysDiscardsLateVideoFrames(bool discards) { m_Discards = discards; }
    // The output's own frame-duration floor (old systems); zero: the device's.
    CoreVideo::SampleTime MinFrameDuration() const { return m_MinFrameDuration; }
    void SetMinFrameDuration(CoreVideo::SampleTime duration) { m_MinFrameDuration = duration; }
    uint32_t VideoPixelFormat() const { return m_PixelFormat; }
    void SetVideoPixelFormat(uint32_t format) { m_PixelFormat = format; }
    // Frames are delivered on the main queue (the only queue here).
    void SetSampleBufferDelegate(CaptureVideoDataOutputDelegate* delegate) { m_Delegate = delegate; }
    CaptureVideoDataOutputDelegate* Delegate() const { return m_Delegate; }

private:
    bool m_Discards = false;
    CoreVideo::SampleTime m_MinFrameDuration{0, 0};
    uint32_t m_PixelFormat = CoreVideo::kPixelFormat32BGRA;
    CaptureVideoDataOutputDelegate* m_Delegate = nullptr;
};

class CaptureSession
{
public:
    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    bool CanAddInput(const CaptureDeviceInput* input) const;
    void AddInput(CaptureDeviceInput* input);
    void RemoveInput(CaptureDeviceInput* input);
    bool CanAddOutput(const CaptureVideoDataOutput* output) const;
    void AddOutput(CaptureVideoDataOutput* output);
    void RemoveOutput(CaptureVideoDataOutput* output);
    // Whether the session's devices can deliver the preset (the settings' usable presets).
    bool CanSetSessionPreset(const char* preset) const;
    void SetSessionPreset(const char* preset);
    const std::string& SessionPreset() const { return m_Preset; }
    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Running; }
    // Frames delivered so far.
    int DeliveredFrameCount() const { return m_Delivered; }
    // The frame size of the preset.
    static void SizeForPreset(const char* preset, int* width, int* height);

    // The clock's step (internal).
    void ClockAdvanced(double now);

private:
    void Deliver();

    std::vector<CaptureDeviceInput*> m_Inputs;
    std::vector<CaptureVideoDataOutput*> m_Outputs;
    std::string m_Preset;
    bool m_Running = false;
    double m_NextFrameTime = 0.0;
    int m_Delivered = 0;
    int m_ClockToken = 0;
};

// The capture settings ("key = value"):
//   cameras = Back:0, Front:1        names and positions (0 back, 1 front), in the platform's order
//   capturePresets = 352x288, 640x480, 1280x720, 1920x1080, high   presets the devices can use
//   cameraFrameRateRanges = 2-30, 2-60    the active format's ranges ("none": no active format)
//   cameraAuthorization = 1          0 not determined, 1 authorized, 2 denied
//   cameraLock = yes                 whether the devices can be locked for configuration
// Without settings there is no camera. False (settings unchanged) for values that cannot be read.
bool ApplyCaptureSettings(const Foundation::SettingsFile& settings, std::string* error = nullptr);
bool LoadCaptureSettings(const char* path, std::string* error = nullptr);
void ResetCaptureSettings();

// A generated frame (also the movie readers' frames): one reference to the caller.
CoreVideo::PixelBuffer* CreateGeneratedFrame(int width, int height, int64_t index);
} // namespace AVFoundation
