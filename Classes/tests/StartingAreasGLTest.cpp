// The sample's "areas" store page opened from its tab, as the player draws it on Mesa. The test's
// data is the sample's with a clip on the UI object whose event asks the UI manager for the
// "goodies" page at 5 s (the store pages' group opens, its tab strip with it) and, at 5.6 s, presses
// a button on that object whose one click call is the strip's areas tab's press.
// A new player's default area, the jungle, is granted and equipped as its cell first shows: it
// shows neither its cost nor its equip display; the town, locked at the player's x1 multiplier,
// shows its cost display with the microfilm icon. The pages' 0.2 s clips have ended by the
// screenshot at 7.5 s (150 frames of 0.05 s).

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

constexpr int kAreasFrameWidth = 160;
constexpr int kAreasFrameHeight = 240;
constexpr int kAreasChannelTolerance = 3;
// The canvas is 750 units wide: 160 / 750 pixels a unit, its centre at the frame's.
constexpr double kAreasPixelsPerUnit = 160.0 / 750.0;

std::string ReadAreasSource(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ReplaceAreasSource(std::string& text, const std::string& anchor, const std::string& replacement)
{
    const size_t at = text.find(anchor);
    if (at == std::string::npos)
        return false;
    text.replace(at, anchor.size(), replacement);
    return true;
}

const char* const kAreasOpenerAnimations =
    R"(    {"name": "UI Areas Opener Animation", "class": "Animation", "pathID": 67900, "fields": {"m_GameObject": "UI", "m_Enabled": true, "m_Animation": {"file": 1, "pathID": 67901}, "m_Animations": [{"file": 1, "pathID": 67901}], "m_WrapMode": 0, "m_PlayAutomatically": true, "m_AnimatePhysics": false, "m_CullingType": 0}},
    {"name": "UI Areas Tab Presser", "class": "MonoBehaviour", "pathID": 67906, "fields": {"m_GameObject": "UI", "m_Enabled": true, "m_Script": "script:OrvexEngine.UI.Button", "m_Name": "", "m_Transition": 0, "m_Interactable": true, "m_TargetGraphic": null, "m_OnClick": {"m_PersistentCalls": {"m_Calls": [{"m_Target": "StorePages Tab Areas Tab", "m_MethodName": "ButtonPressed", "m_Mode": 1, "m_Arguments": {"m_ObjectArgument": null, "m_ObjectArgumentAssemblyTypeName": "", "m_IntArgument": 0, "m_FloatArgument": 0, "m_StringArgument": "", "m_BoolArgument": false}, "m_CallState": 2}]}}}},
)";

// Their one curve moves a child that does not exist: it only gives each clip its length.
const char* const kAreasOpenerClips =
    R"(    {"name": "AreasTestOpener", "class": "AnimationClip", "pathID": 67901, "fields": {"m_Name": "AreasTestOpener", "m_Legacy": true, "m_WrapMode": 0, "m_SampleRate": 60, "m_PositionCurves": [{"curve": {"m_Curve": [{"time": 0, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}, {"time": 8, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}], "m_PreInfinity": 2, "m_PostInfinity": 2}, "path": "No Such Child"}], "m_Events": [{"time": 5, "functionName": "ShowPage", "data": "goodies", "objectReferenceParameter": null, "floatParameter": 0, "intParameter": 0, "messageOptions": 0}, {"time": 5.6, "functionName": "Press", "data": "", "objectReferenceParameter": null, "floatParameter": 0, "intParameter": 0, "messageOptions": 0}]}},
)";

// The sample's sources with the opener and the presser; "" or what could not be changed.
std::string WriteAreasTestSources(const fs::path& sources)
{
    fs::copy(ORVEX_SAMPLE_SOURCES, sources, fs::copy_options::recursive);
    std::string main = ReadAreasSource(sources / "mainData.json");
    std::string shared = ReadAreasSource(sources / "sharedassets0.assets.json");
    std::string probe = ReadAreasSource(sources / "level2.json");
    if (!ReplaceAreasSource(main, R"({"first": 114, "second": "UI Hub Actions"}])",
                            R"({"first": 114, "second": "UI Hub Actions"}, {"first": 111, "second": "UI Areas Opener Animation"}, {"first": 114, "second": "UI Areas Tab Presser"}])") ||
        !ReplaceAreasSource(main, R"(    {"name": "UI Manager", "class": "MonoBehaviour")",
                            std::string(kAreasOpenerAnimations) + R"(    {"name": "UI Manager", "class": "MonoBehaviour")") ||
        !ReplaceAreasSource(shared, R"(    {"name": "PageIn", "class": "AnimationClip")",
                            std::string(kAreasOpenerClips) + R"(    {"name": "PageIn", "class": "AnimationClip")") ||
        // The probe scene's own panel over the foot of the screen would hide the store's tab bar.
        !ReplaceAreasSource(probe, "\"m_Name\": \"Boot Canvas\",\n        \"m_Tag\": 0,\n        \"m_IsActive\": true",
                            "\"m_Name\": \"Boot Canvas\",\n        \"m_Tag\": 0,\n        \"m_IsActive\": false"))
        return "the sample's UI object, areas tab, page clips or probe panel are not where the test expects them";
    std::ofstream(sources / "mainData.json", std::ios::binary | std::ios::trunc) << main;
    std::ofstream(sources / "level2.json", std::ios::binary | std::ios::trunc) << probe;
    std::ofstream(sources / "sharedassets0.assets.json", std::ios::binary | std::ios::trunc) << shared;
    return "";
}

// The frame pixel of a canvas point (units from the canvas centre, y up).
int AreasPixelX(double x)
{
    return static_cast<int>(kAreasFrameWidth / 2.0 + x * kAreasPixelsPerUnit);
}
int AreasPixelY(double y)
{
    return static_cast<int>(kAreasFrameHeight / 2.0 - y * kAreasPixelsPerUnit);
}

class StartingAreasGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Root = fs::temp_directory_path() / ("orvex_areas_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        const fs::path sources = s_Root / "sources";
        s_Problem = WriteAreasTestSources(sources);
        if (!s_Problem.empty())
            return;
        s_Shot = s_Root / "output" / "areas.png";
        s_Problem = PngFrameTest::BuildAndRunOnSmallPhone(s_Root, sources,
                                                          "-level ProbeScene -frame-time 0.05 -frames 150 -screenshot areas.png",
                                                          "areas.png", s_Frame);
    }
    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Problem.empty()) << s_Problem;
        ASSERT_EQ(s_Frame.width, kAreasFrameWidth);
        ASSERT_EQ(s_Frame.height, kAreasFrameHeight);
    }

    static fs::path KeepTheFrame() { return PngFrameTest::KeepFrame(s_Shot, "StartingAreasGLTest-frame.png"); }

    static inline fs::path s_Root;
    static inline fs::path s_Shot;
    static inline PngFrameTest::RgbaFrame s_Frame;
    static inline std::string s_Problem;
};

// The cells' centres are 270 (jungle), 150 (town) and 30 (snow) above the canvas centre, 100 units
// high; each cell's cost display is 160 right of its centre with the icon at 230, its equip display
// (green, 200 by 60) in the same place. The probes avoid the texts.
TEST_F(StartingAreasGLTest, TheEquippedJungleShowsNeitherDisplayAndTheLockedTownItsMicrofilmCost)
{
    const std::array<int, 3> panel{217, 140, 38};
    const std::array<int, 3> page{20, 31, 51};
    const std::array<int, 3> microfilm{230, 180, 60};
    const std::array<int, 3> selected{230, 180, 40};
    const struct
    {
        const char* what;
        double x, y;
        std::array<int, 3> color;
    } probes[] = {
        {"the jungle's icon place (no cost display)", 230.0, 270.0, panel},
        {"the jungle's equip display place (no equip display)", 250.0, 295.0, panel},
        {"the page between the jungle and the town", 0.0, 210.0, page},
        {"the town's currency icon (the microfilm's)", 230.0, 150.0, microfilm},
        {"the town's equip display place (no equip display)", 250.0, 175.0, panel},
        // The tab bar at the foot of the 1125-unit-high canvas: the areas tab left of centre, its
        // selected strip along its bottom edge, 10 units above the screen's.
        {"the areas tab's selected look", -160.0, -546.0, selected},
    };
    bool failed = false;
    for (const auto& probe : probes)
    {
        const int x = AreasPixelX(probe.x);
        const int y = AreasPixelY(probe.y);
        const std::array<int, 3> got = s_Frame.At(x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[size_t(c)] - probe.color[size_t(c)]) > kAreasChannelTolerance)
            {
                ADD_FAILURE() << probe.what << " at (" << x << ", " << y << ") is " << PngFrameTest::ColorText(got) << ", not "
                              << PngFrameTest::ColorText(probe.color);
                failed = true;
                break;
            }
    }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}

// The town's price box (140 by 36 units, 130 right of the cell's centre) holds white glyph pixels
// over the panel: the unlock good's "15".
TEST_F(StartingAreasGLTest, TheTownsPriceBoxHoldsGlyphs)
{
    int glyphs = 0;
    for (int y = AreasPixelY(150.0 + 18.0) + 1; y < AreasPixelY(150.0 - 18.0); ++y)
        for (int x = AreasPixelX(60.0) + 1; x < AreasPixelX(200.0); ++x)
            glyphs += s_Frame.At(x, y)[2] > 110; // the panel's blue is 38
    if (glyphs < 2)
        ADD_FAILURE() << "the town's price box has " << glyphs << " glyph pixels; the frame is kept at " << KeepTheFrame();
}
} // namespace
