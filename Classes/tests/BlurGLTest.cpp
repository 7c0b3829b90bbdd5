// The cameras' blur in the sample data, as the player draws it on Mesa. The test's data is the
// sample's, whose popups' object holds the popup blur (cPopupBlur) the popups call, with an
// animation event at 0.5 s that asks it to blur both cameras at once; the player runs 30 frames of
// 0.02 s and the frame is compared with the same run of the unchanged sample: colours far from any
// edge stay, while the sharp edges of the hub (the top bar over the panel) are spread over several
// pixels by the five-pass blur.

#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

std::string ReadBlurSource(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the one occurrence of `anchor` by `replacement`; false when it is not there once.
bool ReplaceBlurSource(std::string& text, const std::string& anchor, const std::string& replacement)
{
    const size_t at = text.find(anchor);
    if (at == std::string::npos || text.find(anchor, at + 1) != std::string::npos)
        return false;
    text.replace(at, anchor.size(), replacement);
    return true;
}

const char* const kBlurStarterAnimation =
    R"(    {"name": "Popups Blur Starter Animation", "class": "Animation", "pathID": 5196, "fields": {"m_GameObject": "Popups", "m_Enabled": true, "m_Animation": {"file": 1, "pathID": 1991}, "m_Animations": [{"file": 1, "pathID": 1991}], "m_WrapMode": 0, "m_PlayAutomatically": true, "m_AnimatePhysics": false, "m_CullingType": 0}},
)";

// Its one curve moves a child that does not exist: it only gives the clip its length and its
// event, which asks the popup blur for both cameras' blur at 0.5 s (the hub has slid in by then).
const char* const kBlurStarterClip =
    R"(    {"name": "BlurTestStarter", "class": "AnimationClip", "pathID": 1991, "fields": {"m_Name": "BlurTestStarter", "m_Legacy": true, "m_WrapMode": 0, "m_SampleRate": 60, "m_PositionCurves": [{"curve": {"m_Curve": [{"time": 0, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}, {"time": 2, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}], "m_PreInfinity": 2, "m_PostInfinity": 2}, "path": "No Such Child"}], "m_Events": [{"time": 0.5, "functionName": "StartBlur", "data": "", "objectReferenceParameter": null, "floatParameter": 0, "intParameter": 0, "messageOptions": 0}]}},
)";

// The sample's sources with the popup blur started at 0.5 s; "" or what could not be changed.
std::string WriteBlurTestSources(const fs::path& sources)
{
    fs::copy(ORVEX_SAMPLE_SOURCES, sources, fs::copy_options::recursive);
    std::string main = ReadBlurSource(sources / "mainData.json");
    std::string shared = ReadBlurSource(sources / "sharedassets0.assets.json");
    if (!ReplaceBlurSource(
            main, R"({"first": 114, "second": "Popups Blur"}])",
            R"({"first": 114, "second": "Popups Blur"}, {"first": 111, "second": "Popups Blur Starter Animation"}])") ||
        !ReplaceBlurSource(main, R"(    {"name": "UI Manager", "class": "MonoBehaviour")",
                           std::string(kBlurStarterAnimation) +
                               R"(    {"name": "UI Manager", "class": "MonoBehaviour")") ||
        !ReplaceBlurSource(shared, R"(    {"name": "PageIn", "class": "AnimationClip")",
                           std::string(kBlurStarterClip) +
                               R"(    {"name": "PageIn", "class": "AnimationClip")"))
        return "the sample's popup manager or page clips are not where the test expects them";
    std::ofstream(sources / "mainData.json", std::ios::binary | std::ios::trunc) << main;
    std::ofstream(sources / "sharedassets0.assets.json", std::ios::binary | std::ios::trunc) << shared;
    return "";
}

// The largest step of any channel between two vertically neighbouring pixels of column x.
int LargestVerticalStep(const PngFrameTest::RgbaFrame& frame, int x, int rows)
{
    int largest = 0;
    for (int y = 1; y < rows; ++y)
    {
        const std::array<int, 3> a = frame.At(x, y - 1), b = frame.At(x, y);
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(a[size_t(c)] - b[size_t(c)]));
    }
    return largest;
}

class BlurGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Root = fs::temp_directory_path() / ("orvex_blur_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root / "plain");
        fs::create_directories(s_Root / "blurred");
        const char* options = "-level ProbeScene -frame-time 0.02 -frames 30 -screenshot frame.png";
        s_Problem = PngFrameTest::BuildAndRunOnSmallPhone(s_Root / "plain", ORVEX_SAMPLE_SOURCES, options,
                                                          "frame.png", s_Plain);
        if (!s_Problem.empty())
            return;
        const fs::path sources = s_Root / "sources";
        s_Problem = WriteBlurTestSources(sources);
        if (!s_Problem.empty())
            return;
        s_Problem = PngFrameTest::BuildAndRunOnSmallPhone(s_Root / "blurred", sources, options, "frame.png",
                                                          s_Blurred);
    }
    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Problem.empty()) << s_Problem;
        ASSERT_EQ(s_Blurred.width, s_Plain.width);
        ASSERT_EQ(s_Blurred.height, s_Plain.height);
    }

    static fs::path KeepTheFrames()
    {
        PngFrameTest::KeepFrame(s_Root / "plain" / "output" / "frame.png", "BlurGLTest-plain.png");
        return PngFrameTest::KeepFrame(s_Root / "blurred" / "output" / "frame.png", "BlurGLTest-blurred.png");
    }

    static inline fs::path s_Root;
    static inline PngFrameTest::RgbaFrame s_Plain;
    static inline PngFrameTest::RgbaFrame s_Blurred;
    static inline std::string s_Problem;
};

TEST_F(BlurGLTest, TheBlurSpreadsTheEdgesAndKeepsTheFlatColours)
{
    // The hub's edges: its panel covers the upper half, the scene shows below it.
    const int x = s_Plain.width / 2;
    const int hubRows = s_Plain.height / 2;
    const int plainStep = LargestVerticalStep(s_Plain, x, hubRows);
    const int blurredStep = LargestVerticalStep(s_Blurred, x, hubRows);
    ASSERT_GT(plainStep, 40) << "the plain frame has a sharp edge down its middle";
    EXPECT_LT(blurredStep * 2, plainStep)
        << "the blurred frame's edges are spread; frames kept at " << KeepTheFrames();
    // Far from the edges the flat colours stay (within the rounding of five passes).
    const int y = s_Plain.height * 3 / 4;
    const std::array<int, 3> plain = s_Plain.At(x, y), blurred = s_Blurred.At(x, y);
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(plain[size_t(c)] - blurred[size_t(c)]), 6)
            << "channel " << c << ": " << PngFrameTest::ColorText(plain) << " against "
            << PngFrameTest::ColorText(blurred) << "; frames kept at " << KeepTheFrames();
}
} // namespace
