/*
 * Runs the camera for a webcam texture: it opens a device, picks the preset and frame rate nearest
 * to the request, and turns each delivered buffer into a texture. The plain functions at the end
 * take the controller as an opaque handle and forward to it. Init builds the whole chain of input,
 * output and session without running it; start and pause switch the session, and stop takes
 * everything apart. Each frame goes from the output's delegate call through the video sampling to
 * WebCamTextureOnFrame. The size, read, rotation and mirroring queries use what the last frame
 * left in the controller.
 */
#include "Classes/Orvex/CameraCapture.h"

#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/OrvexAppController.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/SystemLog.h"
#include "Runtime/Audio/BaseVideoTexture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
const char* const kCameraCaptureSource = "Classes/Orvex/CameraCapture";

struct PresetChoice
{
    // Points at the platform's constant instead of copying it; the string is read when a preset is
    // picked, so the table does not depend on the constant having been set up first.
    const char* const* preset;
    int width;
};

// Ordered from narrow to wide, and pickPresetFromWidth keeps the earlier entry on a tie, so the
// narrower preset wins.
const PresetChoice kPresets[] = {
    {&AVFoundation::kCaptureSessionPreset352x288, 352},
    {&AVFoundation::kCaptureSessionPreset640x480, 640},
    {&AVFoundation::kCaptureSessionPreset1280x720, 1280},
    {&AVFoundation::kCaptureSessionPreset1920x1080, 1920},
};

// Answers 0 without a controller, a value OrvexCameraCaptureVideoRotationDeg does not accept. The
// rotation can be asked for only once a controller or another source exists.
int AppControllerOrientation()
{
    OrvexAppController* controller = GetAppController();
    return controller ? controller->interfaceOrientation() : 0;
}

int (*s_OrientationSource)() = &AppControllerOrientation;

// The platform's assertion handler as a release build has it: the report is logged and the
// caller goes on with its fallback.
void ReportCaptureAssertion(const char* method, int line, const char* text)
{
    Foundation::SystemLog("*** Assertion failure in %s, %s.mm:%d\n%s\n", method, kCameraCaptureSource, line, text);
}

CameraCaptureController* CaptureController(void* controller)
{
    return static_cast<CameraCaptureController*>(controller);
}
} // namespace

CameraCaptureController::CameraCaptureController() = default;

CameraCaptureController::~CameraCaptureController()
{
    // After stop() all three are null, so the deletion that follows an explicit stop or a failed
    // initCapture does not tear down twice.
    if (_captureSession || _captureInput || _captureOutput)
        stop();
}

bool CameraCaptureController::initCapture(AVFoundation::CaptureDevice* device, int width, int height, float fps)
{
    // Refused before a field is touched, so there is nothing to undo. Any status other than 2 goes
    // on.
    if (AVFoundation::AuthorizationStatusForVideo() == 2)
        return false;
    _captureDevice = device;
    _captureInput = AVFoundation::CaptureDeviceInput::Create(device);
    _captureOutput = new AVFoundation::CaptureVideoDataOutput();
    if (!_captureInput || !_captureOutput)
    {
        // Undoes the half that was made. The sampling is still all null here, so stop() finds
        // nothing to release in it.
        stop();
        return false;
    }
    _captureOutput->SetAlwaysDiscardsLateVideoFrames(true);

    // The device's frame durations may be changed only while its configuration is locked. Without
    // the lock the frame rate stays as it is and the capture still opens.
    if (device->LockForConfiguration())
    {
        if (const AVFoundation::FrameRateRange* range = pickFrameRateRange(fps))
        {
            // The device gets both ends of the chosen range, not the requested rate itself: for a
            // range of 15 to 30 frames a second it may vary between 1/30 and 1/15 of a second per
            // frame.
            device->SetActiveVideoMinFrameDuration(range->minFrameDuration);
            device->SetActiveVideoMaxFrameDuration(range->maxFrameDuration);
        }
        else
        {
            // With no range to choose from, the output limits the rate instead: 30 frames a second
            // becomes a shortest duration of 1/30 second.
            _captureOutput->SetMinFrameDuration(CoreVideo::SampleTime{1, static_cast<int32_t>(fps)});
        }
        device->UnlockForConfiguration();
    }

    _captureOutput->SetSampleBufferDelegate(this);
    _captureOutput->SetVideoPixelFormat(CoreVideo::kPixelFormat32BGRA);

    _captureSession = new AVFoundation::CaptureSession();
    _captureSession->AddInput(_captureInput);
    _captureSession->AddOutput(_captureOutput);
    // The preset is picked after the input has joined the session, so that CanSetSessionPreset
    // answers for this device.
    _captureSession->SetSessionPreset(pickPresetFromWidth(width, height));

    CMVideoSampling_Initialize(&_cmVideoSampling);
    _width = 0;
    _height = 0;
    return true;
}

void CameraCaptureController::start()
{
    if (_captureSession)
        _captureSession->StartRunning();
}

void CameraCaptureController::pause()
{
    if (_captureSession)
        _captureSession->StopRunning();
}

// Stops the session and detaches both ends before anything is deleted, so the session does not
// hold deleted objects. Everything is nulled, so a second call finds nothing to do. The device
// belongs to the platform's list and is merely forgotten.
void CameraCaptureController::stop()
{
    if (_captureSession)
    {
        _captureSession->StopRunning();
        _captureSession->RemoveInput(_captureInput);
        _captureSession->RemoveOutput(_captureOutput);
    }
    delete _captureSession;
    _captureSession = nullptr;
    delete _captureInput;
    _captureInput = nullptr;
    delete _captureOutput;
    _captureOutput = nullptr;
    _captureDevice = nullptr;
    CMVideoSampling_Uninitialize(&_cmVideoSampling);
}

// Takes the supported preset whose width is nearest; the height plays no part. For 800 the
// distances are 448, 160, 480 and 1120, so 640x480 wins. For 496 both 352 and 640 are 144 away,
// and 352 stays because a later entry has to be strictly nearer.
const char* CameraCaptureController::pickPresetFromWidth(int width, int) const
{
    const char* best = nullptr;
    // Far enough from ordinary widths that the first supported preset beats it.
    int bestWidth = -10000;
    for (const PresetChoice& choice : kPresets)
    {
        if (std::abs(width - choice.width) < std::abs(width - bestWidth) &&
            (_captureSession == nullptr || _captureSession->CanSetSessionPreset(*choice.preset)))
        {
            best = *choice.preset;
            bestWidth = choice.width;
        }
    }
    if (!best)
    {
        ReportCaptureAssertion("-[CameraCaptureController pickPresetFromWidth:height:]", 0, "Cannot pick capture preset");
        return AVFoundation::kCaptureSessionPresetHigh;
    }
    return best;
}

// Measures how far the rate lies outside each range; inside it the distance is 0. A request of 60
// is 30 away from a range of 1 to 30 and 0 away from 1 to 60, so the second is taken. Among equals
// the first stays. The result points into the device's own list and is to be used at once.
const AVFoundation::FrameRateRange* CameraCaptureController::pickFrameRateRange(float fps) const
{
    if (!_captureDevice || !_captureDevice->HasActiveFormat())
        return nullptr;
    const std::vector<AVFoundation::FrameRateRange>& ranges = _captureDevice->SupportedFrameRateRanges();
    const AVFoundation::FrameRateRange* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const AVFoundation::FrameRateRange& range : ranges)
    {
        const double rate = fps;
        const double clamped = rate > range.maxFrameRate ? range.maxFrameRate
                               : rate > range.minFrameRate ? rate
                                                           : range.minFrameRate;
        const double distance = std::fabs(rate - clamped);
        if (distance < bestDistance)
        {
            best = &range;
            bestDistance = distance;
        }
    }
    // Reached when no distance was finite, as with a rate that is not a number. A device with no
    // ranges gives null without a report.
    if (!best && !ranges.empty())
    {
        ReportCaptureAssertion("-[CameraCaptureController pickFrameRateRange:]", 0, "Cannot pick frame rate range");
        return &ranges.front();
    }
    return best;
}

void CameraCaptureController::captureOutputDidOutputSampleBuffer(AVFoundation::CaptureVideoDataOutput*,
                                                                 CoreVideo::SampleBuffer* buffer)
{
    int width = 0;
    int height = 0;
    const uintptr_t texture = CMVideoSampling_SampleBuffer(&_cmVideoSampling, buffer, &width, &height);
    // The size is stored before the callback, so a callback that asks WebCamTextureGetSize gets
    // the new frame's size. A frame without a texture is still reported, with 0.
    _width = static_cast<uint32_t>(width);
    _height = static_cast<uint32_t>(height);
    WebCamTextureOnFrame(static_cast<intptr_t>(texture), static_cast<WebCamCaptureRecord*>(_userData));
}

// --- Entry points ---

void OrvexEnumerateVideoCaptureDevices(void* context, void (*callback)(void* context, const char* name, int front))
{
    // The order of the calls gives the index that OrvexInitCameraCapture expects. A callback that
    // keeps the name has to copy it.
    for (const AVFoundation::CaptureDevice* device : AVFoundation::VideoCaptureDevices())
        callback(context, device->LocalizedName().c_str(),
                 device->Position() == AVFoundation::kCaptureDevicePositionFront ? 1 : 0);
}

void* OrvexInitCameraCapture(int deviceIndex, int width, int height, int fps, void* userData)
{
    const std::vector<AVFoundation::CaptureDevice*>& devices = AVFoundation::VideoCaptureDevices();
    // An index the list does not have opens nothing (the platform's array would throw).
    if (deviceIndex < 0 || static_cast<size_t>(deviceIndex) >= devices.size())
        return nullptr;
    auto* controller = new CameraCaptureController();
    if (!controller->initCapture(devices[static_cast<size_t>(deviceIndex)], width, height, static_cast<float>(fps)))
    {
        delete controller;
        return nullptr;
    }
    // Set before the handle is returned, thus before the caller can start the session and the
    // first frame can need it.
    controller->_userData = userData;
    return controller;
}

void OrvexStartCameraCapture(void* controller)
{
    CaptureController(controller)->start();
}

void OrvexPauseCameraCapture(void* controller)
{
    CaptureController(controller)->pause();
}

// Ends the handle's life: no other call may use the controller afterwards.
void OrvexStopCameraCapture(void* controller)
{
    CaptureController(controller)->stop();
    delete CaptureController(controller);
}

void WebCamTextureGetSize(void* controller, int* width, int* height)
{
    *width = static_cast<int>(CaptureController(controller)->_width);
    *height = static_cast<int>(CaptureController(controller)->_height);
}

void OrvexCameraCaptureReadToMemory(void* controller, void* destination, int w, int h)
{
    CameraCaptureController* capture = CaptureController(controller);
    if (!(static_cast<uint32_t>(w) == capture->_width && static_cast<uint32_t>(h) == capture->_height))
        Foundation::RaiseAssertionFailure("void OrvexCameraCaptureReadToMemory(void *, void *, int, int)", kCameraCaptureSource, 0,
                                          "%s", "w == controller->_width && h == controller->_height");
    auto* image = static_cast<CoreVideo::PixelBuffer*>(capture->_cmVideoSampling.cvImageBuffer);
    // No frame has been sampled yet; the destination stays untouched.
    if (!image)
        return;
    const size_t stride = CoreVideo::PixelBufferGetBytesPerRow(image);
    // A row may be padded, so the stride can exceed w * 4. The whole image is copied in one piece,
    // which keeps the buffer locked for that copy alone.
    std::vector<uint8_t> copy(stride * static_cast<size_t>(h));
    CoreVideo::PixelBufferLockBaseAddress(image, CoreVideo::kLockReadOnly);
    std::memcpy(copy.data(), CoreVideo::PixelBufferGetBaseAddress(image), copy.size());
    CoreVideo::PixelBufferUnlockBaseAddress(image, CoreVideo::kLockReadOnly);
    const size_t row = static_cast<size_t>(w) * 4;
    auto* out = static_cast<uint8_t*>(destination);
    // Turns the image over and drops the padding: with h = 480, output row 0 comes from image row
    // 479 and output row 479 from image row 0.
    for (int i = 0; i < h; ++i)
        std::memcpy(out + row * static_cast<size_t>(i), copy.data() + stride * static_cast<size_t>(h - 1 - i), row);
}

// In orientations 1 and 2 both cameras turn alike; in 3 and 4 the front camera is half a turn away
// from the back one. A missing device counts as not front.
int OrvexCameraCaptureVideoRotationDeg(void* controller)
{
    const AVFoundation::CaptureDevice* device = CaptureController(controller)->_captureDevice;
    const bool front = device && device->Position() == AVFoundation::kCaptureDevicePositionFront;
    switch (s_OrientationSource())
    {
    case 1:
        return 90;
    case 2:
        return 270;
    case 3:
        return front ? 180 : 0;
    case 4:
        return front ? 0 : 180;
    default:
        Foundation::RaiseAssertionFailure("int OrvexCameraCaptureVideoRotationDeg(void *)", kCameraCaptureSource, 0, "%s",
                                          "bad orientation returned from OrvexCurrentOrientation()");
    }
}

bool OrvexCameraCaptureVerticallyMirrored(void* controller)
{
    return IsCVTextureFlipped(CaptureController(controller)->_cmVideoSampling.cvTextureCacheTexture) != 0;
}

// Null brings the application controller's orientation back.
void SetCameraCaptureOrientationSource(int (*source)())
{
    s_OrientationSource = source ? source : &AppControllerOrientation;
}
