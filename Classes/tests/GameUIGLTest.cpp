// The game's UI in the sample data, as the player draws it on Mesa: the data builder writes the
// sample bundle, the player runs it for 30 frames of 0.02 s (so the 0.25 s slide of the hub ends
// whatever the machine's speed) on an 80 x 120 point screen at scale 2, and the
// 160 x 240 screenshot shows the hub that the UI manager opens at start: the top bar's flat colour
// near the top edge, the hub panel's behind the title and buttons and the scene below them.

#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kHubFrameWidth = 160;
constexpr int kHubFrameHeight = 240;
constexpr int kHubChannelTolerance = 2;

class GameUIGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Root = fs::temp_directory_path() / ("orvex_game_ui_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        s_Shot = s_Root / "output" / "hub.png";
        s_Problem = PngFrameTest::BuildAndRunOnSmallPhone(s_Root, ORVEX_SAMPLE_SOURCES,
                                                          "-level ProbeScene -frame-time 0.02 -frames 30 -screenshot hub.png",
                                                          "hub.png", s_Frame);
    }
    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Problem.empty()) << s_Problem;
        ASSERT_EQ(s_Frame.width, kHubFrameWidth);
        ASSERT_EQ(s_Frame.height, kHubFrameHeight);
    }

    static fs::path KeepTheFrame() { return PngFrameTest::KeepFrame(s_Shot, "GameUIGLTest-frame.png"); }

    static inline fs::path s_Root;
    static inline fs::path s_Shot;
    static inline PngFrameTest::RgbaFrame s_Frame;
    static inline std::string s_Problem;
};

// The UI canvas's scaler fits 750 units to the frame's 160 pixels: the top bar's 150 units are 32
// rows; the title sits from about row 42 to 68; the boot canvas covers the bottom 60 rows.
TEST_F(GameUIGLTest, TheHubShowsItsTopBarAndItsPanel)
{
    const struct
    {
        const char* what;
        int x, y;
        std::array<int, 3> color;
    } probes[] = {
        {"the top bar near the top edge, left", 6, 4, {230, 180, 40}},
        {"the top bar near the top edge, middle", kHubFrameWidth / 2, 8, {230, 180, 40}},
        {"the top bar near the top edge, right", kHubFrameWidth - 6, 28, {230, 180, 40}},
        {"the hub panel at the centre", kHubFrameWidth / 2, kHubFrameHeight / 2, {40, 60, 110}},
        {"the hub panel below the bar", 10, 36, {40, 60, 110}},
        {"the hub panel left of the shop button, near its lower edge", 10, 118, {40, 60, 110}},
    };
    bool failed = false;
    for (const auto& probe : probes)
    {
        const std::array<int, 3> got = s_Frame.At(probe.x, probe.y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[size_t(c)] - probe.color[size_t(c)]) > kHubChannelTolerance)
            {
                ADD_FAILURE() << probe.what << " at (" << probe.x << ", " << probe.y << ") is "
                              << PngFrameTest::ColorText(got) << ", not "
                              << PngFrameTest::ColorText(probe.color);
                failed = true;
                break;
            }
    }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}

// The hub's panel ends just below the shop button (row 122): the lower screen shows the scene
// (where the runner stands in the game) through the page, not the panel's colour.
TEST_F(GameUIGLTest, TheSceneShowsBelowTheHubPanel)
{
    const std::array<int, 3> panel = {40, 60, 110};
    const struct
    {
        const char* what;
        int x, y;
    } probes[] = {
        {"just below the panel, left", 10, 128},
        {"the middle of the open screen", kHubFrameWidth / 2, 150},
        {"above the boot panel, right", kHubFrameWidth - 10, 170},
    };
    bool failed = false;
    for (const auto& probe : probes)
    {
        const std::array<int, 3> got = s_Frame.At(probe.x, probe.y);
        bool near = true;
        for (int c = 0; c < 3; ++c)
            near = near && std::abs(got[size_t(c)] - panel[size_t(c)]) <= 8;
        if (near)
        {
            ADD_FAILURE() << probe.what << " at (" << probe.x << ", " << probe.y << ") is the panel's "
                          << PngFrameTest::ColorText(got);
            failed = true;
        }
    }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}

// The title's glyphs are near white on the panel inside its box, which nothing else there is.
TEST_F(GameUIGLTest, TheHubTitleIsDrawnOverThePanel)
{
    int light = 0;
    for (int y = 36; y < 76; ++y)
        for (int x = 20; x < kHubFrameWidth - 20; ++x)
        {
            const std::array<int, 3> c = s_Frame.At(x, y);
            light += c[0] >= 200 && c[1] >= 200 && c[2] >= 200;
        }
    EXPECT_GE(light, 20) << "the frame is kept at " << KeepTheFrame();
}
} // namespace
