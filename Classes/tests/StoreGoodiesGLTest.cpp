// The sample's "goodies" store page over the sample hub, as the player draws it on Mesa. The
// test's data is the sample's with a clip on the UI object whose event asks the UI manager for the
// page at 5 s, once the store has started. The page's "Weapons" category registers when the page
// first shows, the store manager fills it the next frame (one cell per weapon, 90 units high in
// rows of 100, the first row's centre 30 below the list's top) and each cell shows its price in
// gems; the page's 0.2 s clip has ended by the screenshot at 6.5 s (130 frames of 0.05 s). Between
// the list and the wallpapers the drone and briefcase cells stand side by side.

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

constexpr int kGoodiesFrameWidth = 160;
constexpr int kGoodiesFrameHeight = 240;
constexpr int kGoodiesChannelTolerance = 3;
// The canvas is 750 units wide: 160 / 750 pixels a unit, its centre at the frame's.
constexpr double kGoodiesPixelsPerUnit = 160.0 / 750.0;

std::string ReadGoodiesSource(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ReplaceGoodiesSource(std::string& text, const std::string& anchor, const std::string& replacement)
{
    const size_t at = text.find(anchor);
    if (at == std::string::npos)
        return false;
    text.replace(at, anchor.size(), replacement);
    return true;
}

const char* const kGoodiesOpenerAnimation =
    R"(    {"name": "UI Goodies Opener Animation", "class": "Animation", "pathID": 57900, "fields": {"m_GameObject": "UI", "m_Enabled": true, "m_Animation": {"file": 1, "pathID": 57901}, "m_Animations": [{"file": 1, "pathID": 57901}], "m_WrapMode": 0, "m_PlayAutomatically": true, "m_AnimatePhysics": false, "m_CullingType": 0}},
)";

// Its one curve moves a child that does not exist: it only gives the clip its length.
const char* const kGoodiesOpenerClip =
    R"(    {"name": "GoodiesTestOpener", "class": "AnimationClip", "pathID": 57901, "fields": {"m_Name": "GoodiesTestOpener", "m_Legacy": true, "m_WrapMode": 0, "m_SampleRate": 60, "m_PositionCurves": [{"curve": {"m_Curve": [{"time": 0, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}, {"time": 8, "value": {"x": 0, "y": 0, "z": 0}, "inSlope": {"x": 0, "y": 0, "z": 0}, "outSlope": {"x": 0, "y": 0, "z": 0}}], "m_PreInfinity": 2, "m_PostInfinity": 2}, "path": "No Such Child"}], "m_Events": [{"time": 5, "functionName": "ShowPage", "data": "goodies", "objectReferenceParameter": null, "floatParameter": 0, "intParameter": 0, "messageOptions": 0}]}},
)";

// The sample's sources with the opener; "" or what could not be changed.
std::string WriteGoodiesTestSources(const fs::path& sources)
{
    fs::copy(ORVEX_SAMPLE_SOURCES, sources, fs::copy_options::recursive);
    std::string main = ReadGoodiesSource(sources / "mainData.json");
    std::string shared = ReadGoodiesSource(sources / "sharedassets0.assets.json");
    if (!ReplaceGoodiesSource(main, R"({"first": 114, "second": "UI Hub Actions"}])",
                              R"({"first": 114, "second": "UI Hub Actions"}, {"first": 111, "second": "UI Goodies Opener Animation"}])") ||
        !ReplaceGoodiesSource(main, R"(    {"name": "UI Manager", "class": "MonoBehaviour")",
                              std::string(kGoodiesOpenerAnimation) + R"(    {"name": "UI Manager", "class": "MonoBehaviour")") ||
        !ReplaceGoodiesSource(shared, R"(    {"name": "PageIn", "class": "AnimationClip")",
                              std::string(kGoodiesOpenerClip) + R"(    {"name": "PageIn", "class": "AnimationClip")"))
        return "the sample's UI object or page clips are not where the test expects them";
    std::ofstream(sources / "mainData.json", std::ios::binary | std::ios::trunc) << main;
    std::ofstream(sources / "sharedassets0.assets.json", std::ios::binary | std::ios::trunc) << shared;
    return "";
}

// The frame pixel of a canvas point (units from the canvas centre, y up).
int GoodiesPixelX(double x)
{
    return static_cast<int>(kGoodiesFrameWidth / 2.0 + x * kGoodiesPixelsPerUnit);
}
int GoodiesPixelY(double y)
{
    return static_cast<int>(kGoodiesFrameHeight / 2.0 - y * kGoodiesPixelsPerUnit);
}

class StoreGoodiesGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Root = fs::temp_directory_path() / ("orvex_goodies_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        const fs::path sources = s_Root / "sources";
        s_Problem = WriteGoodiesTestSources(sources);
        if (!s_Problem.empty())
            return;
        s_Shot = s_Root / "output" / "goodies.png";
        s_Problem = PngFrameTest::BuildAndRunOnSmallPhone(s_Root, sources,
                                                          "-level ProbeScene -frame-time 0.05 -frames 130 -screenshot goodies.png",
                                                          "goodies.png", s_Frame);
    }
    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Problem.empty()) << s_Problem;
        ASSERT_EQ(s_Frame.width, kGoodiesFrameWidth);
        ASSERT_EQ(s_Frame.height, kGoodiesFrameHeight);
    }

    static fs::path KeepTheFrame() { return PngFrameTest::KeepFrame(s_Shot, "StoreGoodiesGLTest-frame.png"); }

    static inline fs::path s_Root;
    static inline fs::path s_Shot;
    static inline PngFrameTest::RgbaFrame s_Frame;
    static inline std::string s_Problem;
};

// The list's top is 300 units above the centre: the cells' centres at 270 and 170, the gap between
// their panels (225 to 215) shows the page. The probes sit at the cells' middle, clear of the
// texts (the name on the left half, the price on the right).
TEST_F(StoreGoodiesGLTest, BothWeaponsCellsShowTheirPanelsWithThePageBetweenThem)
{
    const std::array<int, 3> panel{217, 140, 38};
    const std::array<int, 3> page{20, 31, 51};
    const struct
    {
        const char* what;
        double y;
        std::array<int, 3> color;
    } probes[] = {
        {"the first cell's panel", 270.0, panel},
        {"the page between the two cells", 220.0, page},
        {"the second cell's panel", 170.0, panel},
        {"the page below the list", 100.0, page},
    };
    bool failed = false;
    for (const auto& probe : probes)
    {
        const int x = GoodiesPixelX(0.0);
        const int y = GoodiesPixelY(probe.y);
        const std::array<int, 3> got = s_Frame.At(x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[size_t(c)] - probe.color[size_t(c)]) > kGoodiesChannelTolerance)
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

// Each price box (140 by 36 units, 130 right of the cell's centre and 20 above it) holds white
// glyph pixels over the orange panel: the prices "10,000" and "25,000".
TEST_F(StoreGoodiesGLTest, EachCellsPriceBoxHoldsGlyphs)
{
    bool failed = false;
    for (double cellY : {270.0, 170.0})
    {
        int glyphs = 0;
        for (int y = GoodiesPixelY(cellY + 20.0 + 18.0) + 1; y < GoodiesPixelY(cellY + 20.0 - 18.0); ++y)
            for (int x = GoodiesPixelX(60.0) + 1; x < GoodiesPixelX(200.0); ++x)
                glyphs += s_Frame.At(x, y)[2] > 110; // the panel's blue is 38
        if (glyphs < 4)
        {
            ADD_FAILURE() << "the price box of the cell at " << cellY << " has " << glyphs << " glyph pixels";
            failed = true;
        }
    }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}
// The drone and briefcase cells sit side by side 80 above the centre, between the weapons list and
// the wallpapers: 270 by 80 units each, 20 apart. Their texts cover part of them: a third at least of
// each cell's inner pixels (a pixel in from its edges) show its panel colour, and the gap between
// them shows the page.
TEST_F(StoreGoodiesGLTest, TheDroneAndBriefcaseCellsShowTheirPanelsSideBySide)
{
    const struct
    {
        const char* what;
        double centreX;
        std::array<int, 3> color;
    } cells[] = {
        {"the drone cell", -145.0, {51, 140, 153}},
        {"the briefcase cell", 145.0, {153, 115, 51}},
    };
    bool failed = false;
    for (const auto& cell : cells)
    {
        int inside = 0;
        int panel = 0;
        for (int y = GoodiesPixelY(80.0 + 40.0) + 1; y < GoodiesPixelY(80.0 - 40.0) - 1; ++y)
            for (int x = GoodiesPixelX(cell.centreX - 135.0) + 1; x < GoodiesPixelX(cell.centreX + 135.0) - 1; ++x)
            {
                const std::array<int, 3> got = s_Frame.At(x, y);
                bool same = true;
                for (int c = 0; c < 3; ++c)
                    same = same && std::abs(got[size_t(c)] - cell.color[size_t(c)]) <= kGoodiesChannelTolerance;
                ++inside;
                panel += same;
            }
        if (inside == 0 || panel * 3 < inside)
        {
            ADD_FAILURE() << cell.what << " shows its panel in " << panel << " of " << inside << " pixels";
            failed = true;
        }
    }
    const std::array<int, 3> page{20, 31, 51};
    const std::array<int, 3> gap = s_Frame.At(GoodiesPixelX(0.0), GoodiesPixelY(80.0));
    for (int c = 0; c < 3; ++c)
        if (std::abs(gap[size_t(c)] - page[size_t(c)]) > kGoodiesChannelTolerance)
        {
            ADD_FAILURE() << "the gap between the cells is " << PngFrameTest::ColorText(gap);
            failed = true;
            break;
        }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}
} // namespace
