/*
 * Simulates camera capture driven by settings and a media clock. Settings are parsed into one
 * process-wide state that is replaced only once everything has been read. A started session waits
 * for the clock to reach its next frame time, then queues a delivery on the main run loop, which
 * generates a frame and passes it to the outputs' delegates. Inputs hold plain pointers to devices
 * owned by the settings, so the settings must stay in place while a session uses them.
 */
#include "Platform/AVFoundation/Capture.h"

#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace AVFoundation
{
const char* const kCaptureSessionPreset352x288 = "AVCaptureSessionPreset352x288";
const char* const kCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const kCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
const char* const kCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
const char* const kCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

namespace
{
struct CaptureSettings
{
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    // Points into devices, in the same order. The devices sit on the heap, so these pointers stay
    // good when the vectors grow or the whole struct is moved.
    std::vector<CaptureDevice*> list;
    std::set<std::string> presets;
    int authorization = 1;
};

CaptureSettings& Settings()
{
    static CaptureSettings settings;
    return settings;
}

// Sessions between construction and destruction. A queued delivery looks its session up here
// before touching it.
std::set<const CaptureSession*> s_LiveSessions;

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool ParseNumber(const std::string& text, double* value)
{
    // strtod stops at once on empty text, where the end test below would pass and give 0, so empty
    // text is refused first. Trailing characters, spaces included, are refused by that end test.
    if (text.empty())
        return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// Gives the length of one frame: a rate of 30 becomes 1/30, and 7.5 becomes 1000/7500.
CoreVideo::SampleTime DurationForRate(double rate)
{
    // Rates are whole or common fractions; a timescale of 1000 keeps 29.97 near enough.
    if (rate == static_cast<double>(static_cast<int>(rate)))
        return CoreVideo::SampleTime{1, static_cast<int32_t>(rate)};
    return CoreVideo::SampleTime{1000, static_cast<int32_t>(rate * 1000.0)};
}

const char* PresetNamed(const std::string& name)
{
    if (name == "352x288")
        return kCaptureSessionPreset352x288;
    if (name == "640x480")
        return kCaptureSessionPreset640x480;
    if (name == "1280x720")
        return kCaptureSessionPreset1280x720;
    if (name == "1920x1080")
        return kCaptureSessionPreset1920x1080;
    if (name == "high")
        return kCaptureSessionPresetHigh;
    return nullptr;
}

double Seconds(CoreVideo::SampleTime time)
{
    // A zero timescale counts as no duration, which is how an output's default {0, 0} adds no
    // floor in FrameInterval.
    return time.timescale > 0 ? static_cast<double>(time.value) / time.timescale : 0.0;
}
} // namespace

int AuthorizationStatusForVideo()
{
    return Settings().authorization;
}

// --- Devices ---

CaptureDevice::CaptureDevice(std::string name, int position, bool hasFormat, std::vector<FrameRateRange> ranges,
                             bool lockable)
    : m_Name(std::move(name)), m_Position(position), m_HasActiveFormat(hasFormat), m_Ranges(std::move(ranges)),
      m_Lockable(lockable)
{
}

bool CaptureDevice::LockForConfiguration()
{
    if (!m_Lockable)
        return false;
    // The lock is a flag and not a count: locking twice succeeds, and a single unlock releases it.
    m_Locked = true;
    return true;
}

void CaptureDevice::UnlockForConfiguration()
{
    m_Locked = false;
}

void CaptureDevice::SetActiveVideoMinFrameDuration(CoreVideo::SampleTime duration)
{
    if (m_Locked)
        m_MinDuration = duration;
}

void CaptureDevice::SetActiveVideoMaxFrameDuration(CoreVideo::SampleTime duration)
{
    if (m_Locked)
        m_MaxDuration = duration;
}

const std::vector<CaptureDevice*>& VideoCaptureDevices()
{
    return Settings().list;
}

CaptureDeviceInput* CaptureDeviceInput::Create(CaptureDevice* device)
{
    // The caller owns the new input; a session stores the pointer and does not delete it on
    // removal or destruction.
    return device ? new CaptureDeviceInput(device) : nullptr;
}

CaptureVideoDataOutput::~CaptureVideoDataOutput() = default;

// --- Sessions ---

CaptureSession::CaptureSession()
{
    s_LiveSessions.insert(this);
    // Set directly, so a new session starts with this preset even when the settings do not list it
    // as usable.
    m_Preset = kCaptureSessionPresetHigh;
    m_ClockToken = AddMediaClockObserver([this](double now) { ClockAdvanced(now); });
}

CaptureSession::~CaptureSession()
{
    // The observer captured this session's address, so it has to go before the session does.
    RemoveMediaClockObserver(m_ClockToken);
    s_LiveSessions.erase(this);
}

bool CaptureSession::CanAddInput(const CaptureDeviceInput* input) const
{
    return input && std::find(m_Inputs.begin(), m_Inputs.end(), input) == m_Inputs.end();
}

void CaptureSession::AddInput(CaptureDeviceInput* input)
{
    if (CanAddInput(input))
        m_Inputs.push_back(input);
}

void CaptureSession::RemoveInput(CaptureDeviceInput* input)
{
    m_Inputs.erase(std::remove(m_Inputs.begin(), m_Inputs.end(), input), m_Inputs.end());
}

bool CaptureSession::CanAddOutput(const CaptureVideoDataOutput* output) const
{
    // Refusing duplicates keeps an output from getting the same frame twice.
    return output && std::find(m_Outputs.begin(), m_Outputs.end(), output) == m_Outputs.end();
}

void CaptureSession::AddOutput(CaptureVideoDataOutput* output)
{
    if (CanAddOutput(output))
        m_Outputs.push_back(output);
}

void CaptureSession::RemoveOutput(CaptureVideoDataOutput* output)
{
    m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), output), m_Outputs.end());
}

bool CaptureSession::CanSetSessionPreset(const char* preset) const
{
    // The set holds strings, so presets match by text and not by pointer. SetSessionPreset keeps
    // the current preset when this is false.
    return preset && Settings().presets.count(preset) != 0;
}

void CaptureSession::SetSessionPreset(const char* preset)
{
    if (CanSetSessionPreset(preset))
        m_Preset = preset;
}

void CaptureSession::SizeForPreset(const char* preset, int* width, int* height)
{
    // Null and unknown names keep this size too.
    int w = 1920, h = 1080; // the high-quality preset
    if (preset && std::strcmp(preset, kCaptureSessionPreset352x288) == 0)
        w = 352, h = 288;
    else if (preset && std::strcmp(preset, kCaptureSessionPreset640x480) == 0)
        w = 640, h = 480;
    else if (preset && std::strcmp(preset, kCaptureSessionPreset1280x720) == 0)
        w = 1280, h = 720;
    *width = w;
    *height = h;
}

namespace
{
// The first input's device sets the pace, and outputs can only slow it: a device at 1/60 with an
// output floor of 1/15 gives 1/15.
double FrameInterval(const std::vector<CaptureDeviceInput*>& inputs, const std::vector<CaptureVideoDataOutput*>& outputs)
{
    double interval = 1.0 / 30.0;
    if (!inputs.empty())
        interval = Seconds(inputs.front()->Device()->ActiveVideoMinFrameDuration());
    for (const CaptureVideoDataOutput* output : outputs)
        interval = std::max(interval, Seconds(output->MinFrameDuration()));
    // The result must be positive, or the catch-up loop in ClockAdvanced would never end.
    return interval > 0.0 ? interval : 1.0 / 30.0;
}
} // namespace

void CaptureSession::StartRunning()
{
    // Starting a running session leaves its schedule alone, and one without inputs stays stopped,
    // which callers can see through IsRunning.
    if (m_Running || m_Inputs.empty())
        return;
    m_Running = true;
    m_NextFrameTime = MediaClockNow() + FrameInterval(m_Inputs, m_Outputs);
}

void CaptureSession::StopRunning()
{
    m_Running = false;
}

void CaptureSession::ClockAdvanced(double now)
{
    if (!m_Running || now < m_NextFrameTime)
        return;
    // Late frames are dropped: one frame per step, however many fell due.
    const double interval = FrameInterval(m_Inputs, m_Outputs);
    // With an interval of 0.25, a next time of 1.0 and a clock at 1.6, this steps to 1.75 and one
    // frame is queued.
    while (m_NextFrameTime <= now)
        m_NextFrameTime += interval;
    const CaptureSession* self = this;
    // The delivery runs later, when the session may already be destroyed, so the pointer is only
    // compared against the live set until it is found there.
    Foundation::RunLoop::Main().Perform(
        [self]()
        {
            if (s_LiveSessions.count(self) != 0)
                const_cast<CaptureSession*>(self)->Deliver();
        });
}

void CaptureSession::Deliver()
{
    // The session may have been stopped after this delivery was queued.
    if (!m_Running)
        return;
    int width = 0, height = 0;
    SizeForPreset(m_Preset.c_str(), &width, &height);
    const int64_t index = m_Delivered++;
    CoreVideo::PixelBuffer* frame = CreateGeneratedFrame(width, height, index);
    // The timestamp is the clock at delivery, in 600ths of a second: 1.5 seconds becomes 900/600.
    CoreVideo::SampleBuffer* sample = CoreVideo::SampleBufferCreateForImageBuffer(
        frame, CoreVideo::SampleTime{static_cast<int64_t>(MediaClockNow() * 600.0), 600});
    // Gives up the creator's reference; from here the frame lives through the sample buffer.
    CoreVideo::PixelBufferRelease(frame);
    // Iterates over a copy, so a delegate may add or remove outputs during its call. An output
    // removed midway still gets this frame.
    const std::vector<CaptureVideoDataOutput*> outputs = m_Outputs;
    for (CaptureVideoDataOutput* output : outputs)
        if (output->Delegate())
            output->Delegate()->captureOutputDidOutputSampleBuffer(output, sample);
    CoreVideo::SampleBufferRelease(sample);
}

// --- Settings ---

bool ApplyCaptureSettings(const Foundation::SettingsFile& file, std::string* error)
{
    auto fail = [error](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    // Everything is read into this local first, so a failure at any point leaves the current
    // settings untouched.
    CaptureSettings next;
    next.authorization = static_cast<int>(file.GetInt("cameraAuthorization", 1));
    if (next.authorization < 0 || next.authorization > 2)
        return fail("cameraAuthorization must be 0, 1 or 2");
    const bool lockable = file.GetBool("cameraLock", true);

    bool hasFormat = true;
    std::vector<FrameRateRange> ranges;
    const std::vector<std::string> rangeTexts = file.Has("cameraFrameRateRanges")
                                                    ? file.GetList("cameraFrameRateRanges")
                                                    : std::vector<std::string>{"2-30"};
    for (const std::string& raw : rangeTexts)
    {
        const std::string text = Trim(raw);
        // A "none" anywhere in the list drops the ranges read before it and skips the rest.
        if (text == "none")
        {
            hasFormat = false;
            ranges.clear();
            break;
        }
        // Splits at the first dash, so a leading minus leaves an empty minimum, which ParseNumber
        // refuses.
        const size_t dash = text.find('-');
        FrameRateRange range;
        if (dash == std::string::npos || !ParseNumber(text.substr(0, dash), &range.minFrameRate) ||
            !ParseNumber(text.substr(dash + 1), &range.maxFrameRate) || !(range.minFrameRate > 0.0) ||
            range.maxFrameRate < range.minFrameRate || range.maxFrameRate > 1000.0)
            return fail("cameraFrameRateRanges: bad range \"" + text + "\"");
        // The bounds swap over, as the highest rate has the shortest frame: "2-30" gives a minimum
        // of 1/30 and a maximum of 1/2.
        range.minFrameDuration = DurationForRate(range.maxFrameRate);
        range.maxFrameDuration = DurationForRate(range.minFrameRate);
        ranges.push_back(range);
    }

    // A missing key allows all five presets. Here "none" merely adds nothing, so other entries
    // beside it still count.
    const std::vector<std::string> presetTexts =
        file.Has("capturePresets") ? file.GetList("capturePresets")
                                   : std::vector<std::string>{"352x288", "640x480", "1280x720", "1920x1080", "high"};
    for (const std::string& raw : presetTexts)
    {
        const std::string text = Trim(raw);
        if (text.empty() || text == "none")
            continue;
        const char* preset = PresetNamed(text);
        if (!preset)
            return fail("capturePresets: unknown preset \"" + text + "\"");
        next.presets.insert(preset);
    }

    for (const std::string& raw : file.GetList("cameras"))
    {
        const std::string text = Trim(raw);
        if (text.empty())
            continue;
        // The last colon separates the position, so a name may contain colons: "Cam:A:1" is
        // "Cam:A" facing front. Without a colon the camera is a back one.
        const size_t colon = text.rfind(':');
        const std::string name = Trim(colon == std::string::npos ? text : text.substr(0, colon));
        const std::string facing = colon == std::string::npos ? "0" : Trim(text.substr(colon + 1));
        if (name.empty() || (facing != "0" && facing != "1"))
            return fail("cameras: bad entry \"" + text + "\" (name:0 for a back camera, name:1 for a front one)");
        next.devices.push_back(std::make_unique<CaptureDevice>(
            name, facing == "1" ? kCaptureDevicePositionFront : kCaptureDevicePositionBack, hasFormat, ranges, lockable));
        next.list.push_back(next.devices.back().get());
    }
    // Destroys the previous devices, so pointers taken earlier from VideoCaptureDevices are no
    // longer valid after this.
    Settings() = std::move(next);
    return true;
}

bool LoadCaptureSettings(const char* path, std::string* error)
{
    Foundation::SettingsFile file;
    if (!file.Load(path, error))
        return false;
    return ApplyCaptureSettings(file, error);
}

void ResetCaptureSettings()
{
    // Leaves no cameras and no usable presets, unlike applying an empty file, which allows all the
    // presets.
    Settings() = CaptureSettings();
}

CoreVideo::PixelBuffer* CreateGeneratedFrame(int width, int height, int64_t index)
{
    CoreVideo::PixelBufferAttributes attributes;
    attributes.width = width;
    attributes.height = height;
    attributes.openGLESCompatible = true;
    attributes.metalCompatible = true;
    attributes.ioSurfaceProperties = true;
    CoreVideo::PixelBuffer* buffer = nullptr;
    if (CoreVideo::PixelBufferCreate(attributes, &buffer) != CoreVideo::kSuccess)
        return nullptr;
    CoreVideo::PixelBufferLockBaseAddress(buffer, 0);
    auto* base = static_cast<uint8_t*>(CoreVideo::PixelBufferGetBaseAddress(buffer));
    // Rows may be padded beyond four bytes per pixel, so each row is found through the stride and
    // not the width.
    const size_t stride = CoreVideo::PixelBufferGetBytesPerRow(buffer);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = base + stride * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x)
        {
            row[4 * x + 0] = static_cast<uint8_t>(index);
            row[4 * x + 1] = static_cast<uint8_t>(y);
            row[4 * x + 2] = static_cast<uint8_t>(x);
            row[4 * x + 3] = 255;
        }
    }
    CoreVideo::PixelBufferUnlockBaseAddress(buffer, 0);
    return buffer;
}
} // namespace AVFoundation
