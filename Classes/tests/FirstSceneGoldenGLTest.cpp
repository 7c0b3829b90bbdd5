// The first scene's look, as the player draws it on Mesa: the data builder writes the sample
// bundle, the player runs it as a child process on an 80 x 120 point screen at scale 2 for three
// frames, and its 160 x 240 screenshot is checked twice: against the committed golden image (each
// channel within 6, at most 1% of the pixels beyond), and, so that a wrong golden image cannot
// pass, at probe pixels whose colours follow from the scene's data alone (the clear, the crate's
// three lit faces, two ground squares), found by projecting points of the scene through the
// camera, the boot text's box, and the panel and bar images of the boot canvas. The game's UI
// slides its hub over the whole frame in those frames, and how far it is on the third depends on
// the free-running frames' times; so the frame checked is that of the same data with the "UI"
// object switched off (the hub itself is GameUIGLTest's).
//
// ORVEX_UPDATE_GOLDEN_IMAGES=1 in the environment writes the frame as the new golden image (look
// at it before committing it). A frame that does not match is kept beside the test program.

#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int kGoldenFrameWidth = 160;
constexpr int kGoldenFrameHeight = 240;
constexpr int kGoldenChannelTolerance = 6;

struct GoldenVector
{
    double x, y, z;
};

// The sample's "Main Camera": at (0, 2, -6), turned 15 degrees down about x, vertical field of
// view 60 degrees over the whole frame.
constexpr GoldenVector kGoldenCameraPosition = {0.0, 2.0, -6.0};
constexpr double kGoldenCameraPitchDegrees = 15.0;
constexpr double kGoldenCameraFovDegrees = 60.0;

// The frame pixel (column, row from the top) a world point lands on.
std::array<int, 2> ProjectThroughTheGoldenCamera(const GoldenVector& world)
{
    const double pi = 3.14159265358979323846;
    const double pitch = kGoldenCameraPitchDegrees * pi / 180.0;
    const GoldenVector d = {world.x - kGoldenCameraPosition.x, world.y - kGoldenCameraPosition.y,
                            world.z - kGoldenCameraPosition.z};
    // The camera's axes in the world: right (1, 0, 0), up (0, cos, sin), forward (0, -sin, cos).
    const double x = d.x;
    const double y = d.y * std::cos(pitch) + d.z * std::sin(pitch);
    const double z = -d.y * std::sin(pitch) + d.z * std::cos(pitch);
    const double tanHalf = std::tan(kGoldenCameraFovDegrees * pi / 360.0);
    const double aspect = double(kGoldenFrameWidth) / double(kGoldenFrameHeight);
    const double ndcX = x / (z * tanHalf * aspect);
    const double ndcY = y / (z * tanHalf);
    return {int(std::floor((ndcX + 1.0) * 0.5 * kGoldenFrameWidth)),
            int(std::floor((1.0 - ndcY) * 0.5 * kGoldenFrameHeight))};
}

bool GoldenColorNear(const std::array<int, 3>& got, const std::array<int, 3>& want)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(got[size_t(c)] - want[size_t(c)]) > kGoldenChannelTolerance)
            return false;
    return true;
}

// The sample's sources under `root` with the UI's root object inactive (the scene behind the hub)
// and each of `edits` (text found once in "mainData.json", its replacement) made, built and run on
// the small phone for three frames of the probe scene; the problem's text, or "" once the frame
// (kept at `shot`) is read.
std::string RunTheFirstScene(const fs::path& root, std::vector<std::pair<std::string, std::string>> edits,
                             PngFrameTest::RgbaFrame& frame, fs::path& shot)
{
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path sources = root / "sources";
    fs::copy(ORVEX_SAMPLE_SOURCES, sources, fs::copy_options::recursive);
    const fs::path mainData = sources / "mainData.json";
    std::string text;
    {
        std::ifstream in(mainData, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    edits.insert(edits.begin(), {"\"m_Name\": \"UI\", \"m_Tag\": 0, \"m_IsActive\": true",
                                 "\"m_Name\": \"UI\", \"m_Tag\": 0, \"m_IsActive\": false"});
    for (const auto& [from, to] : edits)
    {
        const size_t at = text.find(from);
        if (at == std::string::npos || text.find(from, at + 1) != std::string::npos)
            return "the sample's mainData does not hold " + from + " once, as the test expects";
        text.replace(at, from.size(), to);
    }
    std::ofstream(mainData, std::ios::binary | std::ios::trunc) << text;
    shot = root / "output" / "first-scene.png";
    return PngFrameTest::BuildAndRunOnSmallPhone(root, sources, "-level ProbeScene -frames 3 -screenshot first-scene.png",
                                                 "first-scene.png", frame);
}

class FirstSceneGoldenTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Root = fs::temp_directory_path() / ("orvex_first_scene_" + std::to_string(getpid()));
        s_Problem = RunTheFirstScene(s_Root, {}, s_Frame, s_Shot);
    }

    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Problem.empty()) << s_Problem;
        ASSERT_EQ(s_Frame.width, kGoldenFrameWidth);
        ASSERT_EQ(s_Frame.height, kGoldenFrameHeight);
    }

    // Copies the frame beside the test program, for a look at what went wrong.
    static fs::path KeepTheFrame()
    {
        return PngFrameTest::KeepFrame(s_Shot, "FirstSceneGoldenGLTest-frame.png");
    }

    static inline fs::path s_Root;
    static inline fs::path s_Shot;
    static inline PngFrameTest::RgbaFrame s_Frame; // the "UI" object switched off
    static inline std::string s_Problem;
};

TEST_F(FirstSceneGoldenTest, TheFrameMatchesTheGoldenImage)
{
    const fs::path golden = fs::path(__FILE__).parent_path() / "data" / "FirstScene160x240.png";
    PngFrameTest::RgbaFrame expected;
    ASSERT_TRUE(PngFrameTest::ReadGoldenImage(s_Shot, golden, expected))
        << "no golden image at " << golden << "; the frame is kept at " << KeepTheFrame();
    ASSERT_EQ(expected.width, kGoldenFrameWidth);
    ASSERT_EQ(expected.height, kGoldenFrameHeight);

    const PngFrameTest::PixelsBeyond beyond = PngFrameTest::CountPixelsBeyond(s_Frame, expected, kGoldenChannelTolerance);
    const int allowed = kGoldenFrameWidth * kGoldenFrameHeight / 100;
    EXPECT_LE(beyond.count, allowed) << beyond.count << " pixels differ by more than " << kGoldenChannelTolerance
                                     << " in a channel, for example\n"
                                     << beyond.firstFew << "the frame is kept at " << KeepTheFrame();
}

// Colours from the data alone: albedo x (ambient 0.25 + sun colour (1, 0.96, 0.84) x N.L), the sun
// turned 45 degrees about y after 50 degrees about x (it shines toward +x, +z and down).
TEST_F(FirstSceneGoldenTest, TheProbePixelsShowTheClearTheLitCrateAndTheCheckeredGround)
{
    struct Probe
    {
        const char* what;
        GoldenVector world;
        std::array<int, 3> color;
    };
    const Probe probes[] = {
        {"the crate's top", {-1.0, 1.0, 0.0}, {228, 126, 57}},
        {"the crate's front", {-1.0, 0.5, -0.5}, {158, 88, 40}},
        {"the crate's +x face", {-0.5, 0.5, 0.0}, {56, 32, 16}},
        // The coin's centre texel, unlit and white-tinted; the line's material colour (0.2, 1, 0.4).
        {"the coin sprite's centre", {1.6, 3.1, 3.0}, {255, 200, 40}},
        {"the sky line's middle point", {0.7, 4.05, 3.0}, {51, 255, 102}},
        // The legacy puff's particles, white, over the centre of their disc.
        {"the legacy puff's centre", {-1.6, 3.1, 3.0}, {255, 255, 255}},
        // The beacon's one particle, cyan over the centre of its disc, whose centre texels weigh
        // 0.99 in colour and in alpha: (0, 255, 255) x 0.98 over the wall.
        {"the beacon's particle", {0.0, 3.1, 3.0}, {4, 249, 249}},
        // The shiny sphere's point nearest the camera mirrors the view ray straight back: the
        // reflection's -Z face of the sky, the channels of the +Z face's clear reversed. Black
        // or grey here means the reflection never reached the sphere's shader.
        {"the shiny sphere's mirrored sky", {0.2, 0.45, -2.5}, {90, 120, 230}},
    };
    bool failed = false;
    const std::array<int, 3> clear = s_Frame.At(4, 4);
    // The sky's +Z face: the camera looks along +Z over the wall.
    if (clear != std::array<int, 3>{230, 120, 90})
    {
        ADD_FAILURE() << "the clear at (4, 4) is " << PngFrameTest::ColorText(clear);
        failed = true;
    }
    for (const Probe& probe : probes)
    {
        const auto [x, y] = ProjectThroughTheGoldenCamera(probe.world);
        ASSERT_TRUE(x >= 0 && x < kGoldenFrameWidth && y >= 0 && y < kGoldenFrameHeight) << probe.what;
        if (!GoldenColorNear(s_Frame.At(x, y), probe.color))
        {
            ADD_FAILURE() << probe.what << " at (" << x << ", " << y << ") is "
                          << PngFrameTest::ColorText(s_Frame.At(x, y)) << ", not " << PngFrameTest::ColorText(probe.color);
            failed = true;
        }
    }
    // Two neighbouring checker squares, side by side: one light, one dark, whichever way the squares
    // run. The boot panel covers the bottom 60 rows, so both sit on the row of squares above it; the
    // left one's centre is off the screen, so its point lies 0.2 inside its right edge.
    const auto [nearX, nearY] = ProjectThroughTheGoldenCamera({-1.45, 0.0, -1.875});
    const auto [farX, farY] = ProjectThroughTheGoldenCamera({-0.625, 0.0, -1.875});
    const std::array<int, 3> light = {163, 158, 143}, dark = {98, 95, 86};
    const std::array<int, 3> nearColor = s_Frame.At(nearX, nearY), farColor = s_Frame.At(farX, farY);
    if (!(GoldenColorNear(nearColor, light) && GoldenColorNear(farColor, dark)) &&
        !(GoldenColorNear(nearColor, dark) && GoldenColorNear(farColor, light)))
    {
        ADD_FAILURE() << "the ground squares at (" << nearX << ", " << nearY << ") and (" << farX << ", "
                      << farY << ") are " << PngFrameTest::ColorText(nearColor) << " and "
                      << PngFrameTest::ColorText(farColor) << ", not " << PngFrameTest::ColorText(light) << " and "
                      << PngFrameTest::ColorText(dark);
        failed = true;
    }
    // The crate's shadow on the ground beside it: the sun's ray from (-0.2, 0, 0.2) meets the crate,
    // the one from (-0.2, 0, 1.1) on the same checker square passes above it. The shadowed point keeps
    // only the ambient of the lit one's light (0.25 of about 1), so it is less than half as bright.
    const auto [shadowX, shadowY] = ProjectThroughTheGoldenCamera({-0.2, 0.0, 0.2});
    const auto [litX, litY] = ProjectThroughTheGoldenCamera({-0.2, 0.0, 1.1});
    const std::array<int, 3> shadowed = s_Frame.At(shadowX, shadowY), lit = s_Frame.At(litX, litY);
    if (!(2 * shadowed[0] < lit[0] && 2 * shadowed[1] < lit[1] && 2 * shadowed[2] < lit[2]))
    {
        ADD_FAILURE() << "the crate's shadow at (" << shadowX << ", " << shadowY << ") is "
                      << PngFrameTest::ColorText(shadowed) << " beside the lit ground at (" << litX << ", " << litY
                      << ") " << PngFrameTest::ColorText(lit);
        failed = true;
    }
    // The skinned bar's upper half, turned 30 degrees about z at its bone (-2, 0.8, 1.5): this point
    // is on it only when the bar is bent (straight, the wall is there). Its faces are shaded, so
    // the probe asks for its orange-red, not for one colour.
    const auto [barX, barY] = ProjectThroughTheGoldenCamera({-2.3, 1.32, 1.5});
    const std::array<int, 3> bar = s_Frame.At(barX, barY);
    if (!(bar[0] > 2 * bar[1] && bar[0] > 3 * bar[2] && bar[0] > 60))
    {
        ADD_FAILURE() << "the bent skinned bar at (" << barX << ", " << barY << ") is " << PngFrameTest::ColorText(bar);
        failed = true;
    }
    // The boot canvas, drawn after the cameras; its scaler fits 750 units to the frame's 160 pixels,
    // so the sizes below are the scene's units times 160 / 750. "Boot Panel": the sliced "UI Panel"
    // (white inside a frame of (120, 128, 140), borders of 8 at one sprite pixel per frame pixel)
    // tinted (0.5, 0.58, 0.7), 60 pixels high across the bottom. "Boot Bar": the white "UI Fill" tinted (0.2,
    // 0.8, 0.3), 90 x 16 from 12 pixels in, vertically centred on the panel (rows 202 to 217 from
    // the top), filled horizontally from the left to 0.6, so it ends at 12 + 54 = 66. "Boot Button":
    // the sliced "UI Panel" again, tinted (1, 0.7, 0.25) and in its normal state (the colour tint's
    // white), 40 x 32 ending 10 pixels before the panel's right edge (columns 110 to 149, rows 194
    // to 225).
    const std::array<int, 3> frame = {60, 74, 98}, inside = {128, 148, 179}, green = {51, 204, 77};
    const std::array<int, 3> buttonInside = {255, 179, 64}, buttonFrame = {120, 90, 35};
    const struct
    {
        const char* what;
        int x, y;
        std::array<int, 3> color;
    } overlays[] = {
        {"the panel's left frame", 3, kGoldenFrameHeight - 30, frame},
        {"the panel's bottom frame", kGoldenFrameWidth / 2, kGoldenFrameHeight - 4, frame},
        {"the panel's top frame", kGoldenFrameWidth - 30, kGoldenFrameHeight - 57, frame},
        {"the panel's right frame", kGoldenFrameWidth - 4, kGoldenFrameHeight - 30, frame},
        // Inside, off the frame's edge, which the sampling blends over a texel (9 pixels here).
        {"the panel inside its frame", 20, kGoldenFrameHeight - 45, inside},
        {"the panel below the bar", 84, kGoldenFrameHeight - 15, inside},
        {"the bar's start", 14, 210, green},
        {"the bar just before its end at 60%", 64, 210, green},
        {"the panel just after the bar's end", 68, 210, inside},
        {"the panel above the bar", 40, 199, inside},
        {"the panel between the bar and the button", 104, 210, inside},
        {"the button inside its frame", 130, 210, buttonInside},
        {"the button's left frame", 113, 210, buttonFrame},
        {"the button's top frame", 130, 197, buttonFrame},
    };
    for (const auto& overlay : overlays)
        if (!GoldenColorNear(s_Frame.At(overlay.x, overlay.y), overlay.color))
        {
            ADD_FAILURE() << overlay.what << " at (" << overlay.x << ", " << overlay.y << ") is "
                          << PngFrameTest::ColorText(s_Frame.At(overlay.x, overlay.y)) << ", not "
                          << PngFrameTest::ColorText(overlay.color);
            failed = true;
        }
    // Just above the panel the scene shows again.
    if (GoldenColorNear(s_Frame.At(kGoldenFrameWidth - 30, kGoldenFrameHeight - 62), frame))
    {
        ADD_FAILURE() << "the boot panel reaches above 60 pixels";
        failed = true;
    }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}

// "Boot Text": the word ORVEX in white on the built-in font, centred on (0, 1.9, -3.5) in front of
// the wall, about 0.55 wide and 0.15 high. Inside its box the glyphs' pixels are near white, which
// nothing behind it is (the wall is salmon, the side walls grey); outside the box none are.
TEST_F(FirstSceneGoldenTest, TheBootTextLightsItsBox)
{
    const auto [left, top] = ProjectThroughTheGoldenCamera({-0.32, 2.02, -3.5});
    const auto [right, bottom] = ProjectThroughTheGoldenCamera({0.32, 1.78, -3.5});
    ASSERT_TRUE(left >= 0 && right < kGoldenFrameWidth && top >= 0 && bottom < kGoldenFrameHeight);
    auto nearWhite = [&](int x, int y)
    {
        const std::array<int, 3> c = s_Frame.At(x, y);
        return c[0] >= 200 && c[1] >= 200 && c[2] >= 200;
    };
    int inside = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            inside += nearWhite(x, y);
    // The strokes of five letters a few pixels high cover a fair share of the box, not all of it.
    const int area = (right - left + 1) * (bottom - top + 1);
    EXPECT_GE(inside, 20) << "in (" << left << ", " << top << ")-(" << right << ", " << bottom
                          << "); the frame is kept at " << KeepTheFrame();
    EXPECT_LT(inside, area * 3 / 4);
    // Just above and below the box the wall shows.
    for (int x = left; x <= right; ++x)
    {
        EXPECT_FALSE(nearWhite(x, top - 3)) << x;
        EXPECT_FALSE(nearWhite(x, bottom + 3)) << x;
    }
}
// The same scene as a development build made without shadows ("isDebugBuild" set, "hasShadows"
// cleared in its build settings): the development watermark (the built-in 32 x 16 checker,
// tinted half grey at half alpha) sits at the right edge 3 pixels from the frame's edge (the
// overlay's pixel coordinates run up from the bottom, so that is the bottom right corner), the
// crate casts no shadow, and the rest is the first scene's look. The frame is checked against its own golden
// image too (ORVEX_UPDATE_GOLDEN_IMAGES=1 remakes it; look at it first).
class FirstSceneDevelopmentBuildTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Root = fs::temp_directory_path() / ("orvex_first_scene_dev_" + std::to_string(getpid()));
        s_Problem = RunTheFirstScene(s_Root, {{"\"isDebugBuild\": false,", "\"isDebugBuild\": true, \"hasShadows\": false,"}},
                                     s_Frame, s_Shot);
    }

    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Problem.empty()) << s_Problem;
        ASSERT_EQ(s_Frame.width, kGoldenFrameWidth);
        ASSERT_EQ(s_Frame.height, kGoldenFrameHeight);
    }

    static fs::path KeepTheFrame() { return PngFrameTest::KeepFrame(s_Shot, "FirstSceneDevelopmentBuildGLTest-frame.png"); }

    static PngFrameTest::RgbaFrame FirstSceneGolden()
    {
        PngFrameTest::RgbaFrame golden;
        EXPECT_TRUE(PngFrameTest::ReadPng(fs::path(__FILE__).parent_path() / "data" / "FirstScene160x240.png", golden));
        return golden;
    }

    static inline fs::path s_Root;
    static inline fs::path s_Shot;
    static inline PngFrameTest::RgbaFrame s_Frame;
    static inline std::string s_Problem;
};

constexpr int kWatermarkWidth = 32;
constexpr int kWatermarkHeight = 16;
constexpr int kWatermarkLeft = kGoldenFrameWidth - kWatermarkWidth - 1;
// Rows from the top of the frame.
constexpr int kWatermarkTop = kGoldenFrameHeight - 3 - kWatermarkHeight;

TEST_F(FirstSceneDevelopmentBuildTest, TheFrameMatchesItsGoldenImage)
{
    const fs::path golden = fs::path(__FILE__).parent_path() / "data" / "FirstSceneDevelopmentNoShadows160x240.png";
    PngFrameTest::RgbaFrame expected;
    ASSERT_TRUE(PngFrameTest::ReadGoldenImage(s_Shot, golden, expected))
        << "no golden image at " << golden << "; the frame is kept at " << KeepTheFrame();
    const PngFrameTest::PixelsBeyond beyond = PngFrameTest::CountPixelsBeyond(s_Frame, expected, kGoldenChannelTolerance);
    EXPECT_LE(beyond.count, kGoldenFrameWidth * kGoldenFrameHeight / 100)
        << beyond.count << " pixels differ by more than " << kGoldenChannelTolerance << " in a channel, for example\n"
        << beyond.firstFew << "the frame is kept at " << KeepTheFrame();
}

// Inside the watermark's rectangle its checker's white squares lighten what the first scene shows
// there, its black ones darken it; around it the first scene's pixels are unchanged.
TEST_F(FirstSceneDevelopmentBuildTest, TheWatermarkSitsInTheCornerAtTheRightEdge)
{
    const PngFrameTest::RgbaFrame golden = FirstSceneGolden();
    ASSERT_EQ(golden.width, kGoldenFrameWidth);
    int changed = 0;
    for (int y = kWatermarkTop; y < kWatermarkTop + kWatermarkHeight; ++y)
        for (int x = kWatermarkLeft; x < kWatermarkLeft + kWatermarkWidth; ++x)
            changed += !GoldenColorNear(s_Frame.At(x, y), golden.At(x, y));
    EXPECT_GE(changed, kWatermarkWidth * kWatermarkHeight * 3 / 4) << "the frame is kept at " << KeepTheFrame();
    int around = 0;
    for (int x = kWatermarkLeft - 4; x < kGoldenFrameWidth; ++x)
        for (int y : {kWatermarkTop - 2, kGoldenFrameHeight - 1})
            around += !GoldenColorNear(s_Frame.At(x, y), golden.At(x, y));
    for (int y = kWatermarkTop - 2; y < kGoldenFrameHeight; ++y)
        around += !GoldenColorNear(s_Frame.At(kWatermarkLeft - 3, y), golden.At(kWatermarkLeft - 3, y));
    EXPECT_EQ(around, 0) << "the frame is kept at " << KeepTheFrame();
}

// Where the first scene shows the crate's shadow the ground is lit as on the rest of its square.
TEST_F(FirstSceneDevelopmentBuildTest, TheCrateCastsNoShadow)
{
    const auto [shadowX, shadowY] = ProjectThroughTheGoldenCamera({-0.2, 0.0, 0.2});
    const auto [litX, litY] = ProjectThroughTheGoldenCamera({-0.2, 0.0, 1.1});
    const std::array<int, 3> once = s_Frame.At(shadowX, shadowY), lit = s_Frame.At(litX, litY);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(once[c] - lit[c]), 16) << "the ground at (" << shadowX << ", " << shadowY << ") is "
                                                  << PngFrameTest::ColorText(once) << ", the lit ground at (" << litX
                                                  << ", " << litY << ") " << PngFrameTest::ColorText(lit)
                                                  << "; the frame is kept at " << KeepTheFrame();
    const std::array<int, 3> shadowed = FirstSceneGolden().At(shadowX, shadowY);
    EXPECT_GT(once[0], 2 * shadowed[0]) << "the first scene's shadow there is " << PngFrameTest::ColorText(shadowed);
}
} // namespace
