// The sample's wait popup over the sample hub, as the player draws it on Mesa. The test's data is
// the sample's with a clip on the popup canvas whose event asks the popup manager for
// "popup_wait" at 5 s. The hub switches scheduling on when it has entered, the popups register once
// it has been on for more than 4 s, and the request opens the popup over the dimmed background; the
// popup's 0.2 s and the background's 0.25 s clips have ended by the screenshot at 6.5 s (130 frames
// of 0.05 s).

#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int kPopupFrameWidth = 160;
constexpr int kPopupFrameHeight = 240;
constexpr int kPopupChannelTolerance = 2;

std::string ReadPopupSource(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the one occurrence of `anchor` by `replacement`; false when it is not there.
bool ReplacePopupSource(std::string& text, const std::string& anchor, const std::string& replacement)
{
    const size_t at = text.find(anchor);
    if (at == std::string::npos)
        return false;
    text.replace(at, anchor.size(), replacement);
    return true;
}

const char* const kOpenerAnimation =
    R"(    {"name": "Popups Opener Animation", "class": "Animation", "pathID": 5195, "fields": {"m_GameObject": "Popups", "m_Enabled": true, "m_Animation": {"file": 1, "pathID": 1990}, "m_Animations": [{"file": 1, "pathID": 1990}], "m_WrapMode": 0, "m_PlayAutomatically": true, "m_AnimatePhysics": false, "m_CullingType": 0}},
)";

// Its one curve moves a child that does not exist: it only gives the clip its length.
const char* const kOpenerClip =
    R"(    {"name": "PopupTestOpener", "class": "AnimationClip", "pathID": 1990, "fields": {"m_Name": "PopupTestOpener", "m_Legacy": true, "m_WrapMode": 0, "m_SampleRate": 60, "m_PositionCurves": [{"curve": {"m_Curve": [{"time": 0, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}, {"time": 8, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}], "m_PreInfinity": 2, "m_PostInfinity": 2}, "path": "No Such Child"}], "m_Events": [{"time": 5, "functionName": "OpenPopup", "data": "popup_wait", "objectReferenceParameter": null, "floatParameter": 0, "intParameter": 0, "messageOptions": 0}]}},
)";

// The sample's sources with the opener; "" or what could not be changed.
std::string WritePopupTestSources(const fs::path& sources)
{
    fs::copy(ORVEX_SAMPLE_SOURCES, sources, fs::copy_options::recursive);
    std::string main = ReadPopupSource(sources / "mainData.json");
    std::string shared = ReadPopupSource(sources / "sharedassets0.assets.json");
    if (!ReplacePopupSource(main, R"({"first": 114, "second": "Popups Blur"}])",
                            R"({"first": 114, "second": "Popups Blur"}, {"first": 111, "second": "Popups Opener Animation"}])") ||
        !ReplacePopupSource(main, R"(    {"name": "UI Manager", "class": "MonoBehaviour")",
                            std::string(kOpenerAnimation) + R"(    {"name": "UI Manager", "class": "MonoBehaviour")") ||
        !ReplacePopupSource(shared, R"(    {"name": "PageIn", "class": "AnimationClip")",
                            std::string(kOpenerClip) + R"(    {"name": "PageIn", "class": "AnimationClip")"))
        return "the sample's popup manager or page clips are not where the test expects them";
    std::ofstream(sources / "mainData.json", std::ios::binary | std::ios::trunc) << main;
    std::ofstream(sources / "sharedassets0.assets.json", std::ios::binary | std::ios::trunc) << shared;
    return "";
}

class PopupsGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Root = fs::temp_directory_path() / ("orvex_popups_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        const fs::path sources = s_Root / "sources";
        s_Problem = WritePopupTestSources(sources);
        if (!s_Problem.empty())
            return;
        s_Shot = s_Root / "output" / "popup.png";
        s_Problem = PngFrameTest::BuildAndRunOnSmallPhone(s_Root, sources,
                                                          "-level ProbeScene -frame-time 0.05 -frames 130 -screenshot popup.png",
                                                          "popup.png", s_Frame);
    }
    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Problem.empty()) << s_Problem;
        ASSERT_EQ(s_Frame.width, kPopupFrameWidth);
        ASSERT_EQ(s_Frame.height, kPopupFrameHeight);
    }

    static fs::path KeepTheFrame() { return PngFrameTest::KeepFrame(s_Shot, "PopupsGLTest-frame.png"); }

    static inline fs::path s_Root;
    static inline fs::path s_Shot;
    static inline PngFrameTest::RgbaFrame s_Frame;
    static inline std::string s_Problem;
};

// The background's black at 0.6 alpha leaves 0.4 of the hub's colours, blurred by the popup's
// opening (the popups call the popup blur); the wait popup's panel
// (600 x 420 units, 128 x 90 pixels at the frame's 160 / 750) is opaque; its texts sit above the
// probes.
TEST_F(PopupsGLTest, TheWaitPopupsPanelSitsOverTheDimmedHub)
{
    const struct
    {
        const char* what;
        int x, y;
        std::array<int, 3> color;
    } probes[] = {
        {"the popup panel below its body text", kPopupFrameWidth / 2, kPopupFrameHeight / 2 + 26, {50, 70, 140}},
        {"the popup panel near its left edge", kPopupFrameWidth / 2 - 58, kPopupFrameHeight / 2 + 30, {50, 70, 140}},
        // The hub's panel ends at the frame's middle row; the scene shows below it.
        {"the dimmed hub panel left of the popup", 6, kPopupFrameHeight / 2 - 20, {16, 24, 44}},
        // The popup blurs the hub behind it: the top bar's yellow spreads into the panel below it.
        {"the dimmed, blurred hub panel just below the bar", 10, 40, {23, 28, 41}},
        // Its counters (dark boxes) sit in the middle of the bar: the probe is left of them.
        {"the dimmed top bar left of its counters", 2, 2, {92, 72, 16}},
    };
    bool failed = false;
    for (const auto& probe : probes)
    {
        const std::array<int, 3> got = s_Frame.At(probe.x, probe.y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[size_t(c)] - probe.color[size_t(c)]) > kPopupChannelTolerance)
            {
                ADD_FAILURE() << probe.what << " at (" << probe.x << ", " << probe.y << ") is "
                              << PngFrameTest::ColorText(got) << ", not " << PngFrameTest::ColorText(probe.color);
                failed = true;
                break;
            }
    }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}
} // namespace
