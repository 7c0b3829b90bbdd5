// The screenshot writer's hand-over to its thread: captures in quick succession each wait for the
// previous write, every file arrives whole, and the writer's error reaches the log from its thread.
// No GL: the base device refuses tile captures, so an enlarged capture still writes (blank) tiles.

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/Player/tests/PNGReadTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
std::string g_Folder;
std::mutex g_Mutex;
std::vector<std::string> g_Messages;

void Collect(const std::string& message, const std::string&, int)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Messages.push_back(message);
}
} // namespace

TEST(ScreenshotWriterThreadsTest, SuccessiveCapturesEachWriteAWholeFile)
{
    std::string pattern = ::testing::TempDir() + "orvex-shot-threads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    g_Folder = pattern;
    g_Messages.clear();
    SetScreenshotDocumentsFolderHook([] { return g_Folder; });
    SetLogCallback(Collect, true);
    SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
    GfxDevice device;
    SetActiveGfxDevice(&device);
    GetRenderManager().Reset();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 16, 8));
    // a folder in the way of the last file: its write fails on the writer thread
    ASSERT_EQ(mkdir((g_Folder + "/shot5.png").c_str(), 0755), 0);

    for (int i = 0; i < 6; ++i)
    {
        QueueScreenshot("shot" + std::to_string(i) + ".png", 2 + i % 2);
        PerformPendingScreenshot();
    }
    WaitForScreenshotWriter();

    for (int i = 0; i < 5; ++i)
    {
        std::ifstream in(g_Folder + "/shot" + std::to_string(i) + ".png", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        Image image;
        ASSERT_TRUE(ReadPNGBytesForTest(bytes.data(), bytes.size(), image)) << i;
        EXPECT_EQ(image.GetWidth(), 16 * (2 + i % 2));
    }
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        EXPECT_EQ(g_Messages, std::vector<std::string>{"Failed to store screen shot"});
    }

    SetPrintConsoleHook(nullptr);
    SetLogCallback(nullptr, false);
    SetScreenshotDocumentsFolderHook(nullptr);
    GetRenderManager().Reset();
    ResetGfxDeviceGlobals();
    std::system(("rm -rf '" + g_Folder + "'").c_str());
}
