#pragma once
// The shell's camera capture and the selected rendering API, as the webcam texture reaches them:
// the player glue fills these from the shell-entry table, tests install a recording stand-in.
// Every entry may be null: no devices, no capture, API 0.

#include <cstdint>

struct WebCamShellHooks
{
    // Calls found(context, UTF-8 name, front-facing 0/1) once per capture device, in platform order.
    void (*enumerateVideoCaptureDevices)(void* context,
                                         void (*found)(void* context, const char* name, int front)) = nullptr;
    // A controller for the device index, or null when the platform refuses; user data is the
    // capture record the frame callback receives.
    void* (*initCameraCapture)(int device, int width, int height, int fps, void* userData) = nullptr;
    void (*startCameraCapture)(void* controller) = nullptr;
    void (*pauseCameraCapture)(void* controller) = nullptr;
    // Stops and releases the controller.
    void (*stopCameraCapture)(void* controller) = nullptr;
    void (*getCaptureSize)(void* controller, int* width, int* height) = nullptr;
    // Copies the last frame as BGRA, bottom row first, into width x height x 4 bytes.
    void (*cameraCaptureReadToMemory)(void* controller, void* destination, int width, int height) = nullptr;
    int (*cameraCaptureVideoRotationDeg)(void* controller) = nullptr;
    bool (*cameraCaptureVerticallyMirrored)(void* controller) = nullptr;
    // The rendering API chosen at launch (4: Metal).
    int (*selectedRenderingAPI)() = nullptr;
    // The Metal device binds a 4 x 4 placeholder texture to the ID (filled by the Metal back end).
    void (*metalBindPlaceholderTexture)(uint32_t textureID) = nullptr;
};

void SetWebCamShellHooks(const WebCamShellHooks& hooks);
const WebCamShellHooks& GetWebCamShellHooks();
