// A popup over the sample hub, as the player draws it on Mesa. The test's data is the sample's with
// one popup more under the popup canvas ("popup_test": a wait popup without clips, an orange panel
// of 500 x 400 units at the centre) and a clip on the popup canvas whose event asks the popup
// manager for it at 5 s. The hub switches scheduling on when it has entered, the popups register
// once it has been on for more than 4 s, and the request opens the popup over the dimmed
// background, whose 0.25 s clip has ended by the screenshot at 6.5 s (130 frames of 0.05 s).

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

const char* const kTestPopupObjects =
    R"(    {"name": "popup_test", "class": "GameObject", "pathID": 5190, "fields": {"m_Component": [{"first": 224, "second": "popup_test Rect"}, {"first": 222, "second": "popup_test Renderer"}, {"first": 114, "second": "popup_test Image"}, {"first": 114, "second": "popup_test Popup"}], "m_Layer": 5, "m_Name": "popup_test", "m_Tag": 0, "m_IsActive": false}},
    {"name": "popup_test Rect", "class": "RectTransform", "pathID": 5191, "fields": {"m_GameObject": "popup_test", "m_LocalRotation": {"x": 0, "y": 0, "z": 0, "w": 1}, "m_LocalPosition": {"x": 0, "y": 0, "z": 0}, "m_LocalScale": {"x": 1, "y": 1, "z": 1}, "m_Children": [], "m_Father": "Popups Rect", "m_AnchorMin": {"x": 0.5, "y": 0.5}, "m_AnchorMax": {"x": 0.5, "y": 0.5}, "m_AnchoredPosition": {"x": 0, "y": 0}, "m_SizeDelta": {"x": 500, "y": 400}, "m_Pivot": {"x": 0.5, "y": 0.5}}},
    {"name": "popup_test Renderer", "class": "CanvasRenderer", "pathID": 5192, "fields": {"m_GameObject": "popup_test"}},
    {"name": "popup_test Image", "class": "MonoBehaviour", "pathID": 5193, "fields": {"m_GameObject": "popup_test", "m_Enabled": true, "m_Script": "script:OrvexEngine.UI.Image", "m_Name": "", "m_Material": null, "m_Color": {"r": 0.8, "g": 0.4, "b": 0.2, "a": 1.0}, "m_Sprite": "UI Fill", "m_Type": 0, "m_PreserveAspect": false, "m_FillCenter": true, "m_FillMethod": 4, "m_FillAmount": 1, "m_FillClockwise": true, "m_FillOrigin": 0}},
    {"name": "popup_test Popup", "class": "MonoBehaviour", "pathID": 5194, "fields": {"m_GameObject": "popup_test", "m_Enabled": true, "m_Script": "script:cPopupWait", "m_Name": "", "m_OpenAnimationName": "", "m_CloseAnimationName": ""}},
    {"name": "Popups Opener Animation", "class": "Animation", "pathID": 5195, "fields": {"m_GameObject": "Popups", "m_Enabled": true, "m_Animation": {"file": 1, "pathID": 1990}, "m_Animations": [{"file": 1, "pathID": 1990}], "m_WrapMode": 0, "m_PlayAutomatically": true, "m_AnimatePhysics": false, "m_CullingType": 0}},
)";

// Its one curve moves a child that does not exist: it only gives the clip its length.
const char* const kOpenerClip =
    R"(    {"name": "PopupTestOpener", "class": "AnimationClip", "pathID": 1990, "fields": {"m_Name": "PopupTestOpener", "m_Legacy": true, "m_WrapMode": 0, "m_SampleRate": 60, "m_PositionCurves": [{"curve": {"m_Curve": [{"time": 0, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}, {"time": 8, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}], "m_PreInfinity": 2, "m_PostInfinity": 2}, "path": "No Such Child"}], "m_Events": [{"time": 5, "functionName": "OpenPopup", "data": "popup_test", "objectReferenceParameter": null, "floatParameter": 0, "intParameter": 0, "messageOptions": 0}]}},
)";

// The sample's sources with the test popup and its opener; "" or what could not be changed.
std::string WritePopupTestSources(const fs::path& sources)
{
    fs::copy(ORVEX_SAMPLE_SOURCES, sources, fs::copy_options::recursive);
    std::string main = ReadPopupSource(sources / "mainData.json");
    std::string shared = ReadPopupSource(sources / "sharedassets0.assets.json");
    // The canvas's other popups stay after the background.
    if (!ReplacePopupSource(main, R"("m_Children": ["PopupBackground Rect")",
                            R"("m_Children": ["PopupBackground Rect", "popup_test Rect")") ||
        !ReplacePopupSource(main, R"({"first": 114, "second": "Popups Manager"}])",
                            R"({"first": 114, "second": "Popups Manager"}, {"first": 111, "second": "Popups Opener Animation"}])") ||
        !ReplacePopupSource(main, R"(    {"name": "UI Manager", "class": "MonoBehaviour")",
                            std::string(kTestPopupObjects) + R"(    {"name": "UI Manager", "class": "MonoBehaviour")") ||
        !ReplacePopupSource(shared, R"(    {"name": "PageIn", "class": "AnimationClip")",
                            std::string(kOpenerClip) + R"(    {"name": "PageIn", "class": "AnimationClip")"))
        return "the sample's popup canvas or page clips are not where the test expects them";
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
        const fs::path bundle = s_Root / "bundle";
        const PlayerRunResult built = RunDataBuilder(sources, bundle);
        if (built.status != 0)
        {
            s_Problem = "the data builder failed:\n" + built.output;
            return;
        }
        const fs::path device = s_Root / "device.txt";
        std::ofstream(device, std::ios::binary) << "screenWidth = 80\nscreenHeight = 120\nscreenScale = 2\n";
        const fs::path output = s_Root / "output";
        s_Shot = output / "popup.png";
        s_Problem = PngFrameTest::RunPlayerToFrame(bundle, output,
                                                   "-device " + ShellQuote(device.string()) +
                                                       " -frame-time 0.05 -frames 130 -screenshot popup.png",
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

// The background's black at 0.6 alpha leaves 0.4 of the hub's colours; the panel (500 x 400 units,
// 107 x 85 pixels at the frame's 160 / 750) is opaque.
TEST_F(PopupsGLTest, ThePopupsPanelSitsOverTheDimmedHub)
{
    const struct
    {
        const char* what;
        int x, y;
        std::array<int, 3> color;
    } probes[] = {
        {"the popup panel at the centre", kPopupFrameWidth / 2, kPopupFrameHeight / 2, {204, 102, 51}},
        {"the popup panel near its left edge", kPopupFrameWidth / 2 - 45, kPopupFrameHeight / 2, {204, 102, 51}},
        {"the dimmed hub panel left of the popup", 10, kPopupFrameHeight / 2, {16, 24, 44}},
        {"the dimmed hub panel below the bar", 10, 40, {16, 24, 44}},
        {"the dimmed top bar", kPopupFrameWidth / 2, 8, {92, 72, 16}},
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
