/*
 * Records one screenshot request and later turns it into a PNG file. QueueScreenshot fills the
 * pending globals; PerformPendingScreenshot reads them, captures the window on the main thread,
 * hands the image to the writer thread and clears the request. A factor of 0 or 1 copies the frame
 * from the device, while a larger one goes through CaptureEnlarged, which renders the scene factor
 * times factor and interleaves the results. That path changes texture biases, anisotropy limits
 * and camera projections, so it saves what it needs first and puts the state back afterwards. The
 * hooks may be null and are tested before each call.
 */
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlatformServices/Thread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr int32_t kMaxScreenshotFactor = 16;

struct ScreenshotJob
{
    std::string path;
    Image image;
};

// The pending request: main thread only.
bool g_Pending = false;
std::string g_PendingPath;
int32_t g_PendingFactor = 0;

ScreenshotDocumentsFolderFunction g_DocumentsFolder = nullptr;
ScreenshotAfterCamerasFunction g_AfterCameras = nullptr;
ScreenshotTextureSource g_TextureSource;

// At most one job at a time: the main thread joins the previous one before starting the next.
Thread g_WriterThread;

// Owns the job from here on and deletes it whether or not the file was stored. It runs on the
// writer thread, or directly on the main thread when no thread could be started.
void* WriterThreadEntry(void* userData)
{
    auto* job = static_cast<ScreenshotJob*>(userData);
    Image& image = job->image;
    // the capture is RGBA32; the file holds RGB24
    image.Resample(image.GetWidth(), image.GetHeight(), kTexFormatRGB24, kImageBlitCopy);
    // Resample reports nothing here, so the format is tested to catch a conversion that did not
    // happen before anything is written.
    const bool stored = image.GetFormat() == kTexFormatRGB24 && image.IsValid() &&
                        WriteImageAsPNGFile(image, job->path);
    if (!stored)
        ErrorString("Failed to store screen shot");
    delete job;
    return nullptr;
}

struct SavedCamera
{
    int32_t instanceID;
    Rectf viewport;
};

struct SavedTexture
{
    int32_t instanceID;
    float bias;
};

// Null means the texture is no longer among those collected, and its saved bias is then dropped.
ScreenshotTexture* FindTexture(const std::vector<ScreenshotTexture*>& textures, int32_t instanceID)
{
    for (ScreenshotTexture* texture : textures)
        if (texture->GetInstanceID() == instanceID)
            return texture;
    return nullptr;
}

void CollectTextures(std::vector<ScreenshotTexture*>& out)
{
    out.clear();
    if (g_TextureSource.CollectTextures)
        g_TextureSource.CollectTextures(out);
}

// Shifts every camera's projection by a sub-pixel offset of tile (column, row), renders and reads
// the tile back.
void RenderShiftedTile(const std::vector<SavedCamera>& cameras, int32_t factor, int32_t column, int32_t row,
                       const int32_t rect[4], Image& tile)
{
    RenderManager& renderManager = GetRenderManager();
    for (const SavedCamera& saved : cameras)
    {
        RenderManagerCamera* camera = renderManager.FindCamera(saved.instanceID);
        if (!camera)
            continue;
        // The reset comes before the projection is read, so that this tile's offset is not added
        // on top of the one set for the previous tile.
        camera->ResetCachedMatrices();
        // Offsets are measured in the camera's own pixels, so a camera covering half the window
        // width gets twice the shift in projection units.
        const Rectf pixels = camera->ComputePixelRect();
        Matrix4x4f projection = camera->GetProjectionMatrix();
        // Clip space spans 2 units across the viewport, so one pixel is 2 / width. With factor 4,
        // columns 0 to 3 give offsets of -0.5, -0.25, 0 and 0.25 pixel; at a width of 800, column
        // 0 yields -0.5 / 400 = -0.00125.
        const float f = static_cast<float>(factor);
        // a camera of no size has no pixel to shift within
        const float dx = pixels.width > 0.0f ? (column / f - 0.5f) / (pixels.width * 0.5f) : 0.0f;
        const float dy = pixels.height > 0.0f ? (row / f - 0.5f) / (pixels.height * 0.5f) : 0.0f;
        // Both branches move the picture the same way. An orthographic projection takes the shift
        // in its translation column. A perspective one takes it in the z column, where the later
        // division by w = -z turns +dx into -dx at every depth.
        if (camera->GetOrthographic())
        {
            projection.Get(0, 3) -= dx;
            projection.Get(1, 3) -= dy;
        }
        else
        {
            projection.Get(0, 2) += dx;
            projection.Get(1, 2) += dy;
        }
        camera->SetProjectionMatrix(projection);
    }
    renderManager.RenderCameras();
    if (g_AfterCameras)
        g_AfterCameras();
    // a refused tile keeps the pixels it had
    ActiveGfxDevice().CaptureScreenshot(rect[0], rect[1], rect[2], rect[3], tile.GetImageData());
}

bool CaptureEnlarged(const int32_t rect[4], int32_t factor, Image& image)
{
    const int32_t width = rect[2];
    const int32_t height = rect[3];
    image = Image(width * factor, height * factor, kTexFormatRGBA32);
    Image tile(width, height, kTexFormatRGBA32);
    // Nothing has been changed yet at this point, so this early return needs no restoring. The
    // emptied image is what tells the caller that the capture failed.
    if (!image.IsValid() || !tile.IsValid())
    {
        image = Image();
        return false;
    }

    RenderManager& renderManager = GetRenderManager();
    std::vector<SavedCamera> cameras;
    for (RenderManagerCamera* camera : renderManager.GetOnscreenCameras())
        cameras.push_back({camera->GetInstanceID(), camera->GetNormalizedViewportRect()});

    // sharper mip levels, since each output pixel covers 1/f of a screen pixel
    std::vector<ScreenshotTexture*> textures;
    CollectTextures(textures);
    std::vector<SavedTexture> biases;
    // Factor 2 gives -1 - 1 = -2 and factor 4 gives -1 - 2 = -3, added to whatever bias the
    // texture already has.
    const float biasShift = -1.0f - std::log2(static_cast<float>(factor));
    for (ScreenshotTexture* texture : textures)
    {
        // The bias is saved by instance ID, not by pointer, because the second collection below
        // may invalidate the texture pointers. It is saved before the change, or the shifted value
        // would be restored.
        biases.push_back({texture->GetInstanceID(), texture->GetMipMapBias()});
        if (texture->HasMipMaps() && texture->GetDimension() == 2)
        {
            texture->SetMipMapBias(texture->GetMipMapBias() + biasShift);
            texture->ApplySettings();
        }
    }

    // These defaults are what gets restored if a source can set the limits but not report them.
    int32_t anisoMin = 1;
    int32_t anisoMax = 16;
    if (g_TextureSource.GetAnisoLimits)
        g_TextureSource.GetAnisoLimits(anisoMin, anisoMax);
    if (g_TextureSource.SetAnisoLimits)
        g_TextureSource.SetAnisoLimits(16, 16);

    const int32_t bigRowPixels = width * factor;
    // The cost grows with the square of the factor: 2 renders 4 tiles and 16 renders 256, all
    // inside this call.
    for (int32_t row = 0; row < factor; ++row)
    {
        for (int32_t column = 0; column < factor; ++column)
        {
            RenderShiftedTile(cameras, factor, column, row, rect, tile);
            const uint8_t* source = tile.GetImageData();
            uint8_t* destination = image.GetImageData();
            for (int32_t y = 0; y < height; ++y)
            {
                // Each tile supplies one pixel of every factor by factor block. With factor 2,
                // pixel (3, 1) of the tile at column 1, row 0 lands at x = 3 * 2 + 1 = 7, y = 1 *
                // 2 + 0 = 2. The last 4 in each term is the byte size of an RGBA32 pixel.
                const size_t bigRow = static_cast<size_t>(y * factor + row) * bigRowPixels;
                for (int32_t x = 0; x < width; ++x)
                    std::memcpy(destination + (bigRow + static_cast<size_t>(x * factor + column)) * 4,
                                source + (static_cast<size_t>(y) * width + x) * 4, 4);
            }
        }
    }

    if (g_TextureSource.SetAnisoLimits)
        g_TextureSource.SetAnisoLimits(anisoMin, anisoMax);
    // textures may have gone while the tiles rendered
    CollectTextures(textures);
    for (const SavedTexture& saved : biases)
    {
        // Looking the ID up in the fresh list skips textures that were destroyed and leaves new
        // ones alone.
        if (ScreenshotTexture* texture = FindTexture(textures, saved.instanceID))
        {
            texture->SetMipMapBias(saved.bias);
            texture->ApplySettings();
        }
    }
    for (const SavedCamera& saved : cameras)
    {
        // Cameras are found again by ID for the same reason; the reset follows the last tile,
        // which left a shifted projection set.
        if (RenderManagerCamera* camera = renderManager.FindCamera(saved.instanceID))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            camera->ResetCachedMatrices();
        }
    }
    return true;
}
} // namespace

void QueueScreenshot(const std::string& fileName, int32_t sizeFactor)
{
    // The folder is resolved when the request is made, so changing the hook afterwards does not
    // move a pending file.
    const std::string folder = g_DocumentsFolder ? g_DocumentsFolder() : std::string();
    g_PendingPath = PathAppend(folder, fileName);
    // A request for 40 becomes 16 and one for -3 becomes 0, which is captured at normal size.
    g_PendingFactor = std::clamp(sizeFactor, 0, kMaxScreenshotFactor);
    g_Pending = true;
}

bool IsScreenshotPending()
{
    return g_Pending;
}

std::string GetPendingScreenshotPath()
{
    return g_Pending ? g_PendingPath : std::string();
}

int32_t GetPendingScreenshotFactor()
{
    return g_Pending ? g_PendingFactor : 0;
}

void PerformPendingScreenshot()
{
    if (!g_Pending)
        return;
    const Rectf window = GetRenderManager().GetWindowRect();
    const int32_t rect[4] = {static_cast<int32_t>(window.x), static_cast<int32_t>(window.y),
                             static_cast<int32_t>(window.width), static_cast<int32_t>(window.height)};
    const int32_t factor = g_PendingFactor;

    Image image;
    // Without a device or with an empty window the image stays invalid, and the request ends in
    // the error below.
    if (GfxDeviceExists() && rect[2] > 0 && rect[3] > 0)
    {
        if (factor <= 1)
        {
            image = Image(rect[2], rect[3], kTexFormatRGBA32);
            if (image.IsValid() && !ActiveGfxDevice().CaptureScreenshot(rect[0], rect[1], rect[2], rect[3],
                                                                        image.GetImageData()))
                image = Image();
        }
        else
        {
            CaptureEnlarged(rect, factor, image);
        }
    }

    if (image.IsValid())
    {
        // The job takes its own copy of the path, since the pending path is cleared below while
        // the thread may still be running.
        auto* job = new ScreenshotJob{g_PendingPath, std::move(image)};
        // If the previous file is still being written, the main thread blocks here until it is
        // done.
        WaitForScreenshotWriter();
        g_WriterThread.SetName("ScreenshotWriter");
        // After a successful Run the thread may already have deleted the job, so it must not be
        // touched again here.
        if (!g_WriterThread.Run(WriterThreadEntry, job))
        {
            // no thread to hand it to: write it here rather than lose it
            WriterThreadEntry(job);
        }
    }
    else
    {
        ErrorString("Failed to capture screen shot");
    }

    // The request is cleared after a failure too, so a failed capture is not tried again on the
    // next frame.
    g_PendingPath.clear();
    g_PendingFactor = 0;
    g_Pending = false;
}

void WaitForScreenshotWriter()
{
    // Without a handle there is no thread to join, as when no screenshot has been written yet.
    if (g_WriterThread.GetPlatformThread().HasHandle())
        g_WriterThread.WaitForExit(false);
}

void SetScreenshotDocumentsFolderHook(ScreenshotDocumentsFolderFunction function)
{
    g_DocumentsFolder = function;
}

void SetScreenshotAfterCamerasHook(ScreenshotAfterCamerasFunction function)
{
    g_AfterCameras = function;
}

void SetScreenshotTextureSource(const ScreenshotTextureSource* source)
{
    // A default source has three null functions, which makes the enlarged capture run without
    // touching textures or limits.
    g_TextureSource = source ? *source : ScreenshotTextureSource();
}
