// The sample's "character_select" store page over the sample hub, as the player draws it on Mesa.
// The test's data is the sample's with a clip on the UI object whose event asks the UI manager for
// the page at 5 s, once the store has started. On a fresh game the page opens on the equipped
// Brisko: the strip glides to Brisko's cell, whose picture grows to 0.8 of its 32 x 64 while its
// neighbours stay at 0.5, every picture's lower edge 69 units below the strip's middle.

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

constexpr int kCharacterSelectFrameWidth = 160;
constexpr int kCharacterSelectFrameHeight = 240;
constexpr int kCharacterSelectChannelTolerance = 3;
// The canvas is 750 units wide: 160 / 750 pixels a unit, its centre at the frame's.
constexpr double kCharacterSelectPixelsPerUnit = 160.0 / 750.0;

std::string ReadCharacterSelectSource(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ReplaceCharacterSelectSource(std::string& text, const std::string& anchor, const std::string& replacement)
{
    const size_t at = text.find(anchor);
    if (at == std::string::npos)
        return false;
    text.replace(at, anchor.size(), replacement);
    return true;
}

const char* const kCharacterSelectOpenerAnimation =
    R"(    {"name": "UI CharacterSelect Opener Animation", "class": "Animation", "pathID": 68900, "fields": {"m_GameObject": "UI", "m_Enabled": true, "m_Animation": {"file": 1, "pathID": 68901}, "m_Animations": [{"file": 1, "pathID": 68901}], "m_WrapMode": 0, "m_PlayAutomatically": true, "m_AnimatePhysics": false, "m_CullingType": 0}},
)";

// Its one curve moves a child that does not exist: it only gives the clip its length.
const char* const kCharacterSelectOpenerClip =
    R"(    {"name": "CharacterSelectTestOpener", "class": "AnimationClip", "pathID": 68901, "fields": {"m_Name": "CharacterSelectTestOpener", "m_Legacy": true, "m_WrapMode": 0, "m_SampleRate": 60, "m_PositionCurves": [{"curve": {"m_Curve": [{"time": 0, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}, {"time": 8, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}], "m_PreInfinity": 2, "m_PostInfinity": 2}, "path": "No Such Child"}], "m_Events": [{"time": 5, "functionName": "ShowPage", "data": "character_select", "objectReferenceParameter": null, "floatParameter": 0, "intParameter": 0, "messageOptions": 0}]}},
)";

// The sample's sources with the opener; "" or what could not be changed.
std::string WriteCharacterSelectTestSources(const fs::path& sources)
{
    fs::copy(ORVEX_SAMPLE_SOURCES, sources, fs::copy_options::recursive);
    std::string main = ReadCharacterSelectSource(sources / "mainData.json");
    std::string shared = ReadCharacterSelectSource(sources / "sharedassets0.assets.json");
    if (!ReplaceCharacterSelectSource(main, R"({"first": 114, "second": "UI Hub Actions"}])",
                              R"({"first": 114, "second": "UI Hub Actions"}, {"first": 111, "second": "UI CharacterSelect Opener Animation"}])") ||
        !ReplaceCharacterSelectSource(main, R"(    {"name": "UI Manager", "class": "MonoBehaviour")",
                              std::string(kCharacterSelectOpenerAnimation) + R"(    {"name": "UI Manager", "class": "MonoBehaviour")") ||
        !ReplaceCharacterSelectSource(shared, R"(    {"name": "PageIn", "class": "AnimationClip")",
                              std::string(kCharacterSelectOpenerClip) + R"(    {"name": "PageIn", "class": "AnimationClip")"))
        return "the sample's UI object or page clips are not where the test expects them";
    std::ofstream(sources / "mainData.json", std::ios::binary | std::ios::trunc) << main;
    std::ofstream(sources / "sharedassets0.assets.json", std::ios::binary | std::ios::trunc) << shared;
    return "";
}

// The frame pixel of a canvas point (units from the canvas centre, y up).
int CharacterSelectPixelX(double x)
{
    return static_cast<int>(kCharacterSelectFrameWidth / 2.0 + x * kCharacterSelectPixelsPerUnit);
}
int CharacterSelectPixelY(double y)
{
    return static_cast<int>(kCharacterSelectFrameHeight / 2.0 - y * kCharacterSelectPixelsPerUnit);
}

class CharacterSelectGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Root = fs::temp_directory_path() / ("orvex_character_select_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        const fs::path sources = s_Root / "sources";
        s_Problem = WriteCharacterSelectTestSources(sources);
        if (!s_Problem.empty())
            return;
        s_Shot = s_Root / "output" / "character_select.png";
        s_Problem = PngFrameTest::BuildAndRunOnSmallPhone(
            s_Root, sources, "-level ProbeScene -frame-time 0.05 -frames 160 -screenshot character_select.png",
            "character_select.png", s_Frame);
    }
    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Problem.empty()) << s_Problem;
        ASSERT_EQ(s_Frame.width, kCharacterSelectFrameWidth);
        ASSERT_EQ(s_Frame.height, kCharacterSelectFrameHeight);
    }

    static std::array<int, 3> At(double x, double y) { return s_Frame.At(CharacterSelectPixelX(x), CharacterSelectPixelY(y)); }
    static bool Near(const std::array<int, 3>& got, const std::array<int, 3>& want)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[size_t(c)] - want[size_t(c)]) > kCharacterSelectChannelTolerance)
                return false;
        return true;
    }
    static fs::path KeepTheFrame() { return PngFrameTest::KeepFrame(s_Shot, "CharacterSelectGLTest-frame.png"); }

    static inline fs::path s_Root;
    static inline fs::path s_Shot;
    static inline PngFrameTest::RgbaFrame s_Frame;
    static inline std::string s_Problem;
};

// The page's own colour, and Brisko's picture (the first of the sample's hue wheel).
constexpr std::array<int, 3> kCharacterSelectPage{20, 31, 51};
constexpr std::array<int, 3> kCharacterSelectBrisko{242, 60, 60};

// Brisko's cell is centred: its picture, 0.8 of 32 x 64, spans 25.6 units across and rises 51.2
// above its lower edge at -69; the probes sit inside that extent but outside the 0.5 one (16 by 32).
TEST_F(CharacterSelectGLTest, TheCentredPictureCoversItsGrownExtent)
{
    const struct
    {
        const char* what;
        double x, y;
    } probes[] = {
        {"low in the picture", 0.0, -60.0},
        {"above the small picture's top", 0.0, -30.0},
        {"left of the small picture's edge", -11.0, -50.0},
        {"right of the small picture's edge", 11.0, -50.0},
    };
    bool failed = false;
    for (const auto& probe : probes)
        if (!Near(At(probe.x, probe.y), kCharacterSelectBrisko))
        {
            ADD_FAILURE() << probe.what << " (" << probe.x << ", " << probe.y << ") is " << PngFrameTest::ColorText(At(probe.x, probe.y))
                          << ", not Brisko's " << PngFrameTest::ColorText(kCharacterSelectBrisko);
            failed = true;
        }
    if (Near(At(0.0, -10.0), kCharacterSelectBrisko))
    {
        ADD_FAILURE() << "the picture reaches above its grown top";
        failed = true;
    }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}

// The neighbours, a cell (100) and the spacing (10) away on each side, stay at 0.5: their pictures
// show low down, and the page shows where a grown picture would reach.
TEST_F(CharacterSelectGLTest, TheNeighboursStayAtTheBaseScale)
{
    bool failed = false;
    for (double side : {-110.0, 110.0})
    {
        const std::array<int, 3> low = At(side, -60.0);
        if (Near(low, kCharacterSelectPage) || Near(low, kCharacterSelectBrisko))
        {
            ADD_FAILURE() << "the neighbour at " << side << " shows " << PngFrameTest::ColorText(low) << " low in its picture";
            failed = true;
        }
        const struct
        {
            const char* what;
            double x, y;
        } outside[] = {{"above its top", side, -30.0}, {"beside its inner edge", side - (side > 0 ? 11.0 : -11.0), -50.0}};
        for (const auto& probe : outside)
            if (!Near(At(probe.x, probe.y), kCharacterSelectPage))
            {
                ADD_FAILURE() << "the neighbour at " << side << " reaches " << probe.what << ": ("
                              << probe.x << ", " << probe.y << ") is " << PngFrameTest::ColorText(At(probe.x, probe.y));
                failed = true;
            }
    }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}
} // namespace
