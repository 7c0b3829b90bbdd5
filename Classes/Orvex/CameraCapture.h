#pragma once
// Camera capture behind the webcam texture: the video capture devices, one capture session per
// controller opened at a requested width, height and frame rate, every frame sampled into a
// texture on the main thread and handed to the webcam texture's frame callback, and the size,
// pixel-read, rotation and mirroring queries. Main thread.

#include "Classes/Orvex/CMVideoSampling.h"
#include "Platform/AVFoundation/Capture.h"

#include <cstdint>

class CameraCaptureController : public AVFoundation::CaptureVideoDataOutputDelegate
{
public:
    CameraCaptureController();
    ~CameraCaptureController() override;
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    bool initCapture(AVFoundation::CaptureDevice* device, int width, int height, float fps);
    void start();
    void pause();
    void stop();
    const char* pickPresetFromWidth(int width, int height) const;
    // The chosen range of the device's active format, or null.
    const AVFoundation::FrameRateRange* pickFrameRateRange(float fps) const;
    void captureOutputDidOutputSampleBuffer(AVFoundation::CaptureVideoDataOutput* output,
                                            CoreVideo::SampleBuffer* buffer) override;

    AVFoundation::CaptureDevice* captureDevice() const { return _captureDevice; }
    AVFoundation::CaptureSession* captureSession() const { return _captureSession; }
    AVFoundation::CaptureDeviceInput* captureInput() const { return _captureInput; }
    AVFoundation::CaptureVideoDataOutput* captureOutput() const { return _captureOutput; }

    AVFoundation::CaptureDevice* _captureDevice = nullptr;
    AVFoundation::CaptureSession* _captureSession = nullptr;  // owned
    AVFoundation::CaptureDeviceInput* _captureInput = nullptr; // owned
    AVFoundation::CaptureVideoDataOutput* _captureOutput = nullptr; // owned
    CMVideoSampling _cmVideoSampling = {};
    void* _userData = nullptr;
    uint32_t _width = 0;
    uint32_t _height = 0;
};

// The engine's entry points (the shell-entry table carries them to the webcam texture).
void OrvexEnumerateVideoCaptureDevices(void* context, void (*callback)(void* context, const char* name, int front));
void* OrvexInitCameraCapture(int deviceIndex, int width, int height, int fps, void* userData);
void OrvexStartCameraCapture(void* controller);
void OrvexPauseCameraCapture(void* controller);
void OrvexStopCameraCapture(void* controller);
void WebCamTextureGetSize(void* controller, int* width, int* height);
// The last frame's BGRA pixels, bottom row first; w and h must be the frame's size.
void OrvexCameraCaptureReadToMemory(void* controller, void* destination, int w, int h);
int OrvexCameraCaptureVideoRotationDeg(void* controller);
bool OrvexCameraCaptureVerticallyMirrored(void* controller);

// The content orientation the rotation follows (default: the application controller's).
void SetCameraCaptureOrientationSource(int (*source)());
