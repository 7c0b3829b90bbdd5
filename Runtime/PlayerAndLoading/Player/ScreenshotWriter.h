#pragma once
// The screenshot writer. A script asks for a capture of the next frame, optionally at a multiple
// of the screen size; the request is only recorded. The shell asks IsScreenshotPending before it
// presents and calls PerformPendingScreenshot after: the frame is read back from the device (or,
// enlarged, rendered f x f times with sub-pixel shifted cameras and interleaved), and the writer
// thread converts it to 24-bit colour, encodes it as PNG and writes it into the documents folder,
// so the frame loop never waits for the file. The file appears under its name only when it is
// complete (written to a temporary file beside it and renamed).

#include <cstdint>
#include <string>
#include <vector>

// Records a request: the path is the documents folder joined with fileName; the factor is clamped
// to 0..16. A second request before the capture replaces the first.
void QueueScreenshot(const std::string& fileName, int32_t sizeFactor);
// A request is recorded.
bool IsScreenshotPending();
// Performs a pending request (nothing when none is pending) and clears it. Main thread.
void PerformPendingScreenshot();
// Waits until the writer thread has finished its job (engine shutdown, tests).
void WaitForScreenshotWriter();

// The pending request's full path and factor (empty and 0 when none). Tests, diagnostics.
std::string GetPendingScreenshotPath();
int32_t GetPendingScreenshotFactor();

// ---- hooks the layers above install ----

// The application's documents folder; the glue installs it. Without one, paths are the file
// names as given.
using ScreenshotDocumentsFolderFunction = std::string (*)();
void SetScreenshotDocumentsFolderHook(ScreenshotDocumentsFolderFunction function);

// Called in an enlarged capture after the cameras of each tile have rendered: the immediate-mode
// GUI repaint and the canvas's after-cameras step. Null: nothing.
using ScreenshotAfterCamerasFunction = void (*)();
void SetScreenshotAfterCamerasHook(ScreenshotAfterCamerasFunction function);

// What the enlarged capture needs of a texture.
class ScreenshotTexture
{
public:
    virtual ~ScreenshotTexture() = default;
    virtual int32_t GetInstanceID() const = 0;
    virtual bool HasMipMaps() const = 0;
    // 2 = two-dimensional.
    virtual int32_t GetDimension() const = 0;
    virtual float GetMipMapBias() const = 0;
    virtual void SetMipMapBias(float bias) = 0;
    // Pushes the texture's sampling settings to the device.
    virtual void ApplySettings() = 0;
};

// The texture module's side of the enlarged capture: every live texture, and the global anisotropic
// filtering limits. Null entries: no textures, limits untouched.
struct ScreenshotTextureSource
{
    void (*CollectTextures)(std::vector<ScreenshotTexture*>& out) = nullptr;
    void (*GetAnisoLimits)(int32_t& minimum, int32_t& maximum) = nullptr;
    void (*SetAnisoLimits)(int32_t minimum, int32_t maximum) = nullptr;
};
// Copies the source; null removes it.
void SetScreenshotTextureSource(const ScreenshotTextureSource* source);
