// The sample's "character_select" store page over the sample hub, as the player draws it on Mesa.
// The test's data is the sample's with a clip on the UI object whose event asks the UI manager for
// the page at 5 s, once the store has started. On a fresh game the page opens on the equipped
// Brisko: the strip glides to Brisko's cell, whose picture grows to 0.8 of its 32 x 64 while its
// neighbours stay at 0.5, every picture's lower edge 69 units below the strip's middle.
// The page's 3D menu character needs the run's game manager, which the probe scene lacks: its
// check plays the built "MainScene" (BuiltRunTestSupport.h), opens the page over the hub and reads
// a screenshot where the model stands, once for the equipped Brisko and once after the page has
// changed to another character.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include "Game/Run/CharacterChangeController.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "ScriptApi/GameObject.h"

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
// The strip marks the equipped character's cell with its tick (26 left of the cell's centre, 10 up)
// and every owned main character's with the owned tick (26 right): on a fresh game only Brisko's
// cell shows either; its neighbours show the page there.
TEST_F(CharacterSelectGLTest, OnlyTheEquippedBriskosCellShowsTheTicks)
{
    const std::array<int, 3> tick{77, 217, 89}, owned{89, 153, 255};
    const struct
    {
        const char* what;
        double x, y;
        std::array<int, 3> want;
    } probes[] = {
        {"Brisko's tick", -26.0, 10.0, tick},
        {"Brisko's owned tick", 26.0, 10.0, owned},
        {"the left neighbour's tick place", -136.0, 10.0, kCharacterSelectPage},
        {"the left neighbour's owned tick place", -84.0, 10.0, kCharacterSelectPage},
        {"the right neighbour's tick place", 84.0, 10.0, kCharacterSelectPage},
        {"the right neighbour's owned tick place", 136.0, 10.0, kCharacterSelectPage},
    };
    bool failed = false;
    for (const auto& probe : probes)
        if (!Near(At(probe.x, probe.y), probe.want))
        {
            ADD_FAILURE() << probe.what << " (" << probe.x << ", " << probe.y << ") is " << PngFrameTest::ColorText(At(probe.x, probe.y))
                          << ", not " << PngFrameTest::ColorText(probe.want);
            failed = true;
        }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << KeepTheFrame();
}

// ---- The menu character's model in the built "MainScene" ----

// The model's colours: the sample's models are unlit boxes in their pictures' colours.
constexpr std::array<int, 3> kCharacterSelectRizoze{60, 242, 211};

// The page's script of class T, or null.
template <typename T> T* CharacterSelectPageScript()
{
    GameObject* page = FindBootGameObject("character_select");
    return page != nullptr ? static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(page))->GetComponent<T>().Get() : nullptr;
}

// The screen point (pixels, origin bottom left) of the centre of the model's box, through the UI
// camera; false without a model or camera.
bool CharacterSelectModelOnScreen(const c3DMenuCharacter& menu, Vector3f& onScreen)
{
    GameObject* cameraObject = FindBootGameObject("UI Camera");
    Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
    auto* model = menu.m_RunnerObject ? reinterpret_cast<GameObject*>(menu.m_RunnerObject.Get()->m_CachedPtr) : nullptr;
    if (camera == nullptr || model == nullptr)
        return false;
    Transform& root = model->GetComponent<Transform>();
    for (size_t i = 0; i < root.GetChildrenCount(); ++i)
        if (std::string(root.GetChild(i).GetGameObject().GetName()) == "Mesh")
        {
            onScreen = camera->WorldToScreenPoint(root.GetChild(i).GetPosition());
            return true;
        }
    return false;
}

// Screenshots the next frame into `shot`; the problem, or "".
std::string CharacterSelectScreenshot(const std::filesystem::path& shot, PngFrameTest::RgbaFrame& frame)
{
    QueueScreenshot(shot.filename().string(), 1);
    const std::filesystem::path pending = GetPendingScreenshotPath();
    StepInProcessBootFrame();
    WaitForScreenshotWriter();
    for (int i = 0; i < 3 && (!std::filesystem::exists(pending) || std::filesystem::file_size(pending) == 0); ++i)
    {
        StepInProcessBootFrame();
        WaitForScreenshotWriter();
    }
    std::error_code error;
    std::filesystem::copy_file(pending, shot, std::filesystem::copy_options::overwrite_existing, error);
    if (error || !PngFrameTest::ReadPng(shot, frame))
        return "no screenshot at " + pending.string() + "\n";
    return "";
}

// The model of `character` placed and entered on the page: its colour at the model's screen
// position, the page's beside it, in the frame kept as `kept`.
std::string CharacterSelectModelShows(c3DMenuCharacter& menu, int character, const std::array<int, 3>& colour, const char* kept)
{
    std::string problems;
    if (!BuiltRun::StepUntil(300, problems, [&] { return menu.IsCharacterReady() && menu.m_Character == character && menu.m_RunnerObject; }))
        return problems + "five seconds on, the menu character has not placed the model of " + std::to_string(character) + "\n";
    BuiltRun::StepFrames(30, problems); // its entry, and the page's last slide
    Vector3f at;
    if (!CharacterSelectModelOnScreen(menu, at))
        return problems + "the model of " + std::to_string(character) + " has no box or there is no UI camera\n";
    PngFrameTest::RgbaFrame frame;
    const std::filesystem::path shot = std::filesystem::absolute(kept);
    problems += CharacterSelectScreenshot(shot, frame);
    if (!problems.empty())
        return problems;
    const int x = int(at.x), y = frame.height - 1 - int(at.y);
    if (x < 0 || x >= frame.width || y < 0 || y >= frame.height)
        return problems + "the model of " + std::to_string(character) + " is off the screen at (" + std::to_string(x) + ", " +
               std::to_string(y) + ")\n";
    // The box is about 87 canvas units wide as drawn, 0.2 pixels a unit on the small phone: 20
    // pixels beside its centre is the page.
    const struct
    {
        const char* what;
        int dx;
        std::array<int, 3> want;
    } probes[] = {{"the model's centre", 0, colour}, {"beside the model", 20, kCharacterSelectPage}, {"beside it on the left", -20, kCharacterSelectPage}};
    for (const auto& probe : probes)
    {
        const std::array<int, 3> got = frame.At(x + probe.dx, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[size_t(c)] - probe.want[size_t(c)]) > kCharacterSelectChannelTolerance)
            {
                problems += std::string(probe.what) + " at (" + std::to_string(x + probe.dx) + ", " + std::to_string(y) + ") is " +
                            PngFrameTest::ColorText(got) + ", not " + PngFrameTest::ColorText(probe.want) + " (the frame is kept at " +
                            shot.string() + ")\n";
                break;
            }
    }
    return problems;
}

std::string TheModelShowsItsCharactersColour()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    cUIManager* ui = cUIManager::GetInstance();
    cPopupManager* popups = cPopupManager::GetInstance();
    if (ui == nullptr || popups == nullptr)
        return problems + "no UI manager or popup manager\n";
    if (!StepUntil(600, problems, [&] {
            return ui->m_bLoaded && ui->IsPageVisible(Managed::StringNew("HUB")) && !ui->IsWaitingForPages() && TheHubTakesPlay() &&
                   popups->m_PopupsInitialised;
        }))
        return problems + "ten seconds on, the hub is not up (" + HubPlayStateText() + ")";
    if (popups->AreAnyPopupsActive())
        popups->CloseAllPopups();
    ui->ShowPage(Managed::StringNew("character_select"));
    c3DMenuCharacter* menu = OrvexEngine::Object::FindObjectOfType<c3DMenuCharacter>().Get();
    cCharacterChangeController* controller = CharacterSelectPageScript<cCharacterChangeController>();
    cCharacterStoreItemManager* items = CharacterSelectPageScript<cCharacterStoreItemManager>();
    if (!StepUntil(300, problems, [&] {
            return ui->IsPageVisible(Managed::StringNew("character_select")) && !ui->IsWaitingForPages() && controller != nullptr &&
                   controller->m_ScrollSnap && !controller->m_ScrollSnap->m_Lerp &&
                   (menu = OrvexEngine::Object::FindObjectOfType<c3DMenuCharacter>().Get()) != nullptr;
        }))
        return problems + "five seconds on, the character page is not up at rest (" + InProcessBootPagesOnScreen() + ")\n";
    if (items == nullptr || items->GetCurrentItemIndex() != Brisko)
        problems += "the page did not open on the equipped Brisko\n";
    problems += CharacterSelectModelShows(*menu, Brisko, kCharacterSelectBrisko, "CharacterSelectGLTest-model-Brisko.png");
    // Another character on show: its model replaces Brisko's.
    controller->ChangeCharacter(RizozeRadiriz);
    problems += CharacterSelectModelShows(*menu, RizozeRadiriz, kCharacterSelectRizoze, "CharacterSelectGLTest-model-RizozeRadiriz.png");
    // The page left on the equipped character, for the checks that share the boot.
    controller->ChangeCharacter(Brisko);
    ui->ShowPage(Managed::StringNew("HUB"));
    StepUntil(300, problems, [&] { return ui->IsPageVisible(Managed::StringNew("HUB")) && !ui->IsWaitingForPages(); });
    return problems;
}

[[maybe_unused]] const bool kCharacterSelectBodies = BuiltRun::RegisterRunBodies({
    {"CharacterSelectModelGLTest.TheModelShowsItsCharactersColour", &TheModelShowsItsCharactersColour},
});

class CharacterSelectModelGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(CharacterSelectModelGLTest, TheModelShowsItsCharactersColour)
{
    ExpectTheRunHeld(&TheModelShowsItsCharactersColour);
}
} // namespace
