// The screenshot writer on the OpenGL ES device over Mesa: plain and enlarged captures read back
// from a 640x960 back buffer, the factor clamp, the latest request winning, and the failures
// (a device that refuses the capture, a file that cannot be stored).

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/Player/tests/PNGReadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Screenshots are requested, captured and written as PNG files into a temporary folder, then
// decoded and compared pixel by pixel. SetUp points the writer at that folder and collects log
// messages; StartDevice is called only by tests that need GL. A test queues a request, lets
// PerformPendingScreenshot capture it, and calls WaitForScreenshotWriter before looking at the
// file. TileCamera and FakeTexture stand in for the scene and record what the enlarged capture
// does to them. The folder name and the log are globals because the hooks are plain functions
// without a fixture pointer.
std::string g_Documents;
// Both CollectLog and Logged take this lock, so a message arriving on another thread cannot clash
// with the copy being made.
std::mutex g_LogMutex;
std::vector<std::string> g_Logged;

void CollectLog(const std::string& message, const std::string&, int)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Logged.push_back(message);
}

std::vector<std::string> Logged()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    return g_Logged;
}

// A folder that cannot be opened gives an empty list too. The order is that of readdir, so callers
// compare against one name at most.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

bool ReadPNG(const std::string& path, Image& out)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadPNGBytesForTest(bytes.data(), bytes.size(), out);
}

// The first pixel that differs from rgb, as "x,y"; empty when all match.
std::string FirstPixelNotOf(const Image& image, const uint8_t rgb[3])
{
    for (int32_t y = 0; y < image.GetHeight(); ++y)
    {
        // Pixels are four bytes apart but only the first three are compared, so alpha plays no
        // part in the match.
        const uint8_t* row = image.GetRowPtr(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x)
            if (std::memcmp(row + x * 4, rgb, 3) != 0)
                return std::to_string(x) + "," + std::to_string(y);
    }
    return std::string();
}

// With no camera added, the window clear alone fills the picture, and this is the colour it must
// leave.
const uint8_t kBackground[3] = {49, 77, 121};

// A camera that clears the window to its own colour for each render, so every tile of an
// enlarged capture can be told apart; it records the projections it is given.
class TileCamera : public RenderManagerCamera
{
public:
    int32_t GetInstanceID() const override { return 42; }
    float GetDepth() const override { return 0.0f; }
    bool HasTargetTexture() const override { return false; }
    bool IsEnabled() const override { return true; }
    void Cull(CullResults&) override {}
    void Render(CullResults&, GlobalShaderState&, uint32_t) override
    {
        // Red steps through 50, 100, 150 and 200 and then starts again, so the four tiles of a
        // factor 2 capture all differ.
        const float value = static_cast<float>(m_Renders % 4 + 1) * 50.0f / 255.0f;
        const float color[4] = {value, 0.0f, 0.0f, 1.0f};
        ActiveGfxDevice().Clear(kGfxClearAll, color, 1.0f, 0);
        // The hook runs inside the render, which is the one moment when the temporary capture
        // settings can be observed.
        if (m_OnRender)
            m_OnRender();
        ++m_Renders;
    }
    Rectf GetNormalizedViewportRect() const override { return m_Viewport; }
    void SetNormalizedViewportRect(const Rectf& rect) override { m_Viewport = rect; }
    void ResetCachedMatrices() override
    {
        ++m_Resets;
        // The base projection is identity, so a shift added by the capture can be read straight
        // from the matrix elements.
        m_Projection.SetIdentity();
    }
    Rectf ComputePixelRect() const override { return Rectf(0, 0, 8, 4); }
    Matrix4x4f GetProjectionMatrix() const override { return m_Projection; }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        m_Projection = matrix;
        // Only matrices that are set get recorded; a reset changes the current one without adding
        // to the list.
        m_Projections.push_back(matrix);
    }
    bool GetOrthographic() const override { return m_Orthographic; }

    int m_Renders = 0;
    int m_Resets = 0;
    bool m_Orthographic = false;
    // The rectangle is not the full window, so a capture that changed it without restoring it
    // would show.
    Rectf m_Viewport{0.25f, 0.0f, 0.5f, 1.0f};
    Matrix4x4f m_Projection = Matrix4x4f().SetIdentity();
    std::vector<Matrix4x4f> m_Projections;
    // Being a plain function pointer, the hook takes only lambdas without captures, which then
    // work on globals.
    void (*m_OnRender)() = nullptr;
};

class FakeTexture : public ScreenshotTexture
{
public:
    FakeTexture(int32_t id, bool mips, int32_t dimension, float bias)
        : m_ID(id), m_Mips(mips), m_Dimension(dimension), m_Bias(bias)
    {
    }
    int32_t GetInstanceID() const override { return m_ID; }
    bool HasMipMaps() const override { return m_Mips; }
    int32_t GetDimension() const override { return m_Dimension; }
    float GetMipMapBias() const override { return m_Bias; }
    void SetMipMapBias(float bias) override { m_Bias = bias; }
    // Counting the calls shows whether a texture was touched for the capture, for the restore, or
    // for both.
    void ApplySettings() override { ++m_Applied; }
    int32_t m_ID;
    bool m_Mips;
    int32_t m_Dimension;
    float m_Bias;
    int m_Applied = 0;
};

class ScreenshotWriterGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "orvex-shots-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        g_Documents = pattern;
        SetScreenshotDocumentsFolderHook([] { return g_Documents; });
        g_Logged.clear();
        SetLogCallback(CollectLog, true);
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 960));
    }

    void TearDown() override
    {
        // The writer may still be storing a file or logging, so it has to finish before the hooks
        // and the folder are taken away.
        WaitForScreenshotWriter();
        SetLogCallback(nullptr, false);
        SetScreenshotDocumentsFolderHook(nullptr);
        SetScreenshotTextureSource(nullptr);
        GetRenderManager().Reset();
        if (m_Device)
        {
            // The device is deleted while its GL context still exists; the context is released
            // further down.
            delete m_Device;
            m_Device = nullptr;
        }
        ResetGfxDeviceGlobals();
        ResetGraphicsCaps();
        ResetGfxExtensionQuery();
        ResetGLESEntryPoints();
        SetDefaultGLESFunctionSource(nullptr);
        glesCaps = nullptr;
        m_Context.reset();
        std::system(("rm -rf '" + g_Documents + "'").c_str());
    }

    // A GLES device over a 640x960 back buffer; false (test skipped) without EGL.
    bool StartDevice()
    {
        // Version 3 is tried first and version 2 is the fallback, so the tests run on either.
        m_Context = std::make_unique<GLESTestContext>(3, 640, 960);
        if (!m_Context->IsValid())
            m_Context = std::make_unique<GLESTestContext>(2, 640, 960);
        if (!m_Context->IsValid())
            return false;
        // Capabilities, extensions and entry points found for an earlier context must not carry
        // over to this one.
        ResetGraphicsCaps();
        ResetGfxExtensionQuery();
        ResetGLESEntryPoints();
        RegisterGLESDeviceFactory();
        // Console output is dropped only while the device starts. The hook is removed before the
        // result is checked, so a failed start does not leave it installed.
        SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
        const bool created = InitializeGfxDevice();
        SetPrintConsoleHook(nullptr);
        if (!created)
            return false;
        // m_Device is set only after a successful start, so TearDown never deletes a device that
        // this fixture did not create.
        m_Device = &GetGfxDevice();
        m_Context->HandBackBufferToDevice();
        return true;
    }

    // One frame: the cameras render (the window clear), then the capture after present.
    void RenderFrameAndCapture()
    {
        GetRenderManager().RenderCameras();
        // Rendering the frame must leave the request pending; PerformPendingScreenshot is what
        // consumes it, before the writer has been waited for.
        ASSERT_TRUE(IsScreenshotPending());
        PerformPendingScreenshot();
        EXPECT_FALSE(IsScreenshotPending());
        WaitForScreenshotWriter();
    }

    std::string Path(const char* name) const { return g_Documents + "/" + name; }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
};
} // namespace

// GTEST_SKIP returns from the enclosing function, so this is a macro: inside a helper it would
// leave only the helper and the test would go on.
#define START_DEVICE_OR_SKIP()                                                                               \
    if (!StartDevice())                                                                                      \
    GTEST_SKIP() << "no OpenGL ES context"

TEST_F(ScreenshotWriterGLTest, FactorTwoOf640x960IsA1280x1920ImageOfTheClearColour)
{
    START_DEVICE_OR_SKIP();
    QueueScreenshot("shot.png", 2);
    // The relative name is joined to the documents folder when it is queued, not when the file is
    // written.
    EXPECT_EQ(GetPendingScreenshotPath(), Path("shot.png"));
    RenderFrameAndCapture();

    Image image;
    ASSERT_TRUE(ReadPNG(Path("shot.png"), image));
    EXPECT_EQ(image.GetWidth(), 1280);
    EXPECT_EQ(image.GetHeight(), 1920);
    EXPECT_EQ(FirstPixelNotOf(image, kBackground), "");
    // The picture must be the only entry, so no temporary file may remain beside it.
    EXPECT_EQ(FolderEntries(g_Documents), std::vector<std::string>{"shot.png"});
    EXPECT_TRUE(Logged().empty());
}

TEST_F(ScreenshotWriterGLTest, PlainCaptureAtScreenSizeForFactorsBelowTwo)
{
    START_DEVICE_OR_SKIP();
    for (int32_t factor : {-3, 0, 1})
    {
        SCOPED_TRACE(factor);
        QueueScreenshot("plain.png", factor);
        // Negative factors are stored as 0 while 0 and 1 are kept; all three lead to the plain
        // capture.
        EXPECT_EQ(GetPendingScreenshotFactor(), factor < 0 ? 0 : factor);
        RenderFrameAndCapture();
        Image image;
        ASSERT_TRUE(ReadPNG(Path("plain.png"), image));
        EXPECT_EQ(image.GetWidth(), 640);
        EXPECT_EQ(image.GetHeight(), 960);
        EXPECT_EQ(FirstPixelNotOf(image, kBackground), "");
    }
}

TEST_F(ScreenshotWriterGLTest, FactorTwentyActsAsSixteen)
{
    START_DEVICE_OR_SKIP();
    // a small window keeps the 16 x 16 tiles cheap
    GetRenderManager().SetWindowRect(Rectf(0, 0, 8, 4));
    TileCamera camera;
    GetRenderManager().AddCamera(&camera);
    QueueScreenshot("big.png", 20);
    EXPECT_EQ(GetPendingScreenshotFactor(), 16);
    // RenderCameras is not called here, so every render the camera counts comes from the capture
    // itself.
    PerformPendingScreenshot();
    WaitForScreenshotWriter();
    // Factor 16 takes 16 * 16 = 256 renders, and the 8x4 window grows to 128x64. An unclamped 20
    // would need 400.
    EXPECT_EQ(camera.m_Renders, 256);
    Image image;
    ASSERT_TRUE(ReadPNG(Path("big.png"), image));
    EXPECT_EQ(image.GetWidth(), 128);
    EXPECT_EQ(image.GetHeight(), 64);
}

namespace
{
// Lets the render hook, which cannot capture locals, reach the texture whose bias it samples.
FakeTexture* g_MipTexture = nullptr;
std::vector<float> g_BiasDuringRender;
} // namespace

TEST_F(ScreenshotWriterGLTest, EnlargedCaptureInterleavesShiftedTilesAndRestoresState)
{
    START_DEVICE_OR_SKIP();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 8, 4));
    TileCamera camera;
    GetRenderManager().AddCamera(&camera);

    // The source's lambdas have no captures and can reach these objects only as statics. Statics
    // are initialised once, so the assignments below give them fresh values each time the test
    // runs.
    static FakeTexture mipmapped(100, true, 2, 0.5f);
    static FakeTexture cube(102, true, 4, 0.25f);
    static FakeTexture flat(104, false, 2, 0.0f);
    mipmapped = FakeTexture(100, true, 2, 0.5f);
    cube = FakeTexture(102, true, 4, 0.25f);
    flat = FakeTexture(104, false, 2, 0.0f);
    static int32_t aniso[2];
    static std::vector<std::pair<int32_t, int32_t>> anisoSets;
    aniso[0] = 1;
    aniso[1] = 9;
    anisoSets.clear();
    ScreenshotTextureSource source;
    source.CollectTextures = [](std::vector<ScreenshotTexture*>& out) { out = {&mipmapped, &cube, &flat}; };
    source.GetAnisoLimits = [](int32_t& minimum, int32_t& maximum)
    { minimum = aniso[0], maximum = aniso[1]; };
    source.SetAnisoLimits = [](int32_t minimum, int32_t maximum) { anisoSets.push_back({minimum, maximum}); };
    SetScreenshotTextureSource(&source);
    g_MipTexture = &mipmapped;
    g_BiasDuringRender.clear();
    camera.m_OnRender = [] { g_BiasDuringRender.push_back(g_MipTexture->GetMipMapBias()); };

    QueueScreenshot("tiles.png", 2);
    PerformPendingScreenshot();
    WaitForScreenshotWriter();

    // tile (column i, row m) is render m * 2 + i; its pixel (x, y) lands at (2x + i, 2y + m)
    Image image;
    ASSERT_TRUE(ReadPNG(Path("tiles.png"), image));
    ASSERT_EQ(image.GetWidth(), 16);
    ASSERT_EQ(image.GetHeight(), 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            // Pixel (3, 1) comes from render 1 * 2 + 1 = 3, whose red is 200; its neighbour (2, 1)
            // comes from render 2 with 150.
            const int render = (y % 2) * 2 + (x % 2);
            ASSERT_NEAR(image.GetRowPtr(y)[x * 4], (render + 1) * 50, 1) << x << "," << y;
        }

    // perspective: the shift goes into the third column; f = 2 on an 8 x 4 pixel camera
    ASSERT_EQ(camera.m_Projections.size(), 4u);
    // A pixel spans 2 / 8 = 0.25 horizontally and 2 / 4 = 0.5 vertically in clip space. Factor 2
    // moves by half a pixel, hence 0.125 and 0.25; the last tile is not shifted.
    EXPECT_FLOAT_EQ(camera.m_Projections[0].Get(0, 2), -0.125f);
    EXPECT_FLOAT_EQ(camera.m_Projections[0].Get(1, 2), -0.25f);
    EXPECT_FLOAT_EQ(camera.m_Projections[3].Get(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(camera.m_Projections[3].Get(1, 2), 0.0f);
    // The translation column stays untouched for a perspective camera.
    EXPECT_FLOAT_EQ(camera.m_Projections[1].Get(0, 3), 0.0f);

    // -1 - log2(2) on the two-dimensional mip-mapped texture only, while the tiles render
    EXPECT_EQ(g_BiasDuringRender, std::vector<float>(4, -1.5f));
    EXPECT_FLOAT_EQ(mipmapped.m_Bias, 0.5f);
    // One call puts the lowered bias into effect and the other brings the original back.
    EXPECT_EQ(mipmapped.m_Applied, 2);
    // the restore applies every texture's settings; the cube's bias never moved
    EXPECT_FLOAT_EQ(cube.m_Bias, 0.25f);
    EXPECT_EQ(cube.m_Applied, 1);
    EXPECT_FLOAT_EQ(flat.m_Bias, 0.0f);
    // Both limits are forced to 16 for the capture, then the pair read beforehand is set again.
    EXPECT_EQ(anisoSets, (std::vector<std::pair<int32_t, int32_t>>{{16, 16}, {1, 9}}));
    EXPECT_EQ(camera.m_Viewport, Rectf(0.25f, 0.0f, 0.5f, 1.0f));
}

TEST_F(ScreenshotWriterGLTest, OrthographicCamerasShiftTheTranslation)
{
    START_DEVICE_OR_SKIP();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 8, 4));
    TileCamera camera;
    // An orthographic projection keeps w at 1, so a constant offset belongs in the translation
    // column instead of the third.
    camera.m_Orthographic = true;
    GetRenderManager().AddCamera(&camera);
    QueueScreenshot("ortho.png", 2);
    PerformPendingScreenshot();
    // The matrices are recorded by the time PerformPendingScreenshot returns, so there is no wait
    // here; TearDown waits for the file.
    ASSERT_EQ(camera.m_Projections.size(), 4u);
    // The sign is opposite to the perspective case, where the divide by w = -z turns a negative
    // third-column entry into the same positive shift.
    EXPECT_FLOAT_EQ(camera.m_Projections[0].Get(0, 3), 0.125f);
    EXPECT_FLOAT_EQ(camera.m_Projections[0].Get(1, 3), 0.25f);
    EXPECT_FLOAT_EQ(camera.m_Projections[0].Get(0, 2), 0.0f);
}

TEST_F(ScreenshotWriterGLTest, TwoRequestsInOneFrameGiveOneFileAtTheSecondPath)
{
    START_DEVICE_OR_SKIP();
    QueueScreenshot("first.png", 2);
    // The second request replaces the path and the factor together, so the width below is 640 and
    // not 1280.
    QueueScreenshot("second.png", 1);
    EXPECT_EQ(GetPendingScreenshotPath(), Path("second.png"));
    RenderFrameAndCapture();
    EXPECT_EQ(FolderEntries(g_Documents), std::vector<std::string>{"second.png"});
    Image image;
    ASSERT_TRUE(ReadPNG(Path("second.png"), image));
    EXPECT_EQ(image.GetWidth(), 640);
}

TEST_F(ScreenshotWriterGLTest, RefusedCaptureLogsAndWritesNothing)
{
    // the base device refuses every capture; no GL needed
    GfxDevice refusing;
    // This device lives on the stack and m_Device stays null, so TearDown will not delete it; the
    // globals are reset before it goes out of scope.
    SetActiveGfxDevice(&refusing);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 8, 4));
    for (int32_t factor : {1, 2})
    {
        SCOPED_TRACE(factor);
        // Messages of the previous factor are dropped so that each pass checks only its own.
        g_Logged.clear();
        QueueScreenshot("refused.png", factor);
        PerformPendingScreenshot();
        WaitForScreenshotWriter();
        EXPECT_FALSE(IsScreenshotPending());
        if (factor == 1)
        {
            // The plain path has a single capture, so its refusal ends the request with a message
            // and no file.
            EXPECT_EQ(Logged(), std::vector<std::string>{"Failed to capture screen shot"});
            EXPECT_TRUE(FolderEntries(g_Documents).empty());
        }
        else
        {
            // refused tiles keep their pixels: the enlarged image is still written
            EXPECT_TRUE(Logged().empty());
            EXPECT_EQ(FolderEntries(g_Documents), std::vector<std::string>{"refused.png"});
            // The file is removed so that the empty-folder check at the end of the test still
            // holds.
            std::remove(Path("refused.png").c_str());
        }
    }
    ResetGfxDeviceGlobals();

    // without a device nothing can be captured either
    g_Logged.clear();
    QueueScreenshot("nodevice.png", 0);
    PerformPendingScreenshot();
    // The message is expected as soon as the call returns, with no wait for the writer.
    EXPECT_EQ(Logged(), std::vector<std::string>{"Failed to capture screen shot"});
    EXPECT_TRUE(FolderEntries(g_Documents).empty());
}

TEST_F(ScreenshotWriterGLTest, FailedWriteLogsAndLeavesNoHalfFile)
{
    START_DEVICE_OR_SKIP();
    // a folder where the file should go: the bytes are written, the final rename fails
    ASSERT_EQ(mkdir(Path("shot.png").c_str(), 0755), 0);
    QueueScreenshot("shot.png", 0);
    RenderFrameAndCapture();
    // The capture succeeds here, so the message is the one for storing and not the one for
    // capturing.
    EXPECT_EQ(Logged(), std::vector<std::string>{"Failed to store screen shot"});
    // The only entry left is the blocking folder, so the temporary file was removed after the
    // rename failed.
    EXPECT_EQ(FolderEntries(g_Documents), std::vector<std::string>{"shot.png"});
    // Nothing may have been moved into the blocking folder either.
    EXPECT_TRUE(FolderEntries(Path("shot.png")).empty());
}
