// The small scene helpers of the run and the boot scene on the built sample, each met as a player
// meets it (taps through the touch table):
// - the run's camera ("Main Camera", with EnableCameraDepthInForward) renders in forward and draws
//   its depth texture every frame of the run, bound as "_CameraDepthTexture";
// - the countdown's sparks ("321GO Sparks", a cParticleSystemIgnoreTimeScale) show only with the
//   countdown and run on real time: with the time scale at 1, at a quarter (slow motion) and at 0,
//   six frames move their cycle on by a tenth of a second (to a fixed step of their simulation),
//   and two frames taken at a standstill show them moved;
// - on the store's goodies page the briefcase cell's "?" (a cOpenPopup) opens
//   "popup_MysteryBriefcaseInfo", which its close button closes; a briefcase bought there shows
//   "popup_MysteryBriefcase", which blanks the run's camera (cDisableMainCamera: nothing culled in)
//   while it shows and gives the camera its layers back as it closes.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/World/CameraManager.h"
#include "Game/StoreFront/PopupMysteryBox.h"
#include "Game/UI/PopupBase.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
const char* g_HelpersStage = "";

bool HelpersTap(const char* name, std::string& problems)
{
    g_HelpersStage = name;
    GameObject* object = FindBootGameObject(name);
    if (object == nullptr || !object->IsActiveInHierarchy())
    {
        problems += std::string("there is no \"") + name + "\" on the screen to tap\n";
        return false;
    }
    return BuiltRun::TapObject(*object, problems);
}

// "MainScene" anew on `seed` for a returning player, the run's camera on (as the boot's overlay
// turns it on for a player) and the hub ready to take a tap.
bool HelpersHub(uint32_t seed, BuiltRun::RunObjects& run, std::string& problems)
{
    g_HelpersStage = "waiting for the hub";
    if (!BuiltRun::LoadTheRunLevel(seed, run, problems))
        return false;
    run.game->m_CameraManager->GameStarted();
    return BuiltRun::WaitForTheHubToTakePlay(run, problems);
}

bool HelpersPlay(const BuiltRun::RunObjects& run, std::string& problems)
{
    if (!HelpersTap("Play", problems))
        return false;
    if (BuiltRun::StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return true;
    problems += "five seconds after the tap on \"Play\" the run has not started: " + BuiltRun::HubPlayStateText();
    return false;
}

Camera* HelpersMainCamera()
{
    GameObject* object = FindBootGameObject("Main Camera");
    return object != nullptr ? object->QueryComponent<Camera>() : nullptr;
}

std::string HelpersHex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", value);
    return text;
}

// ---- The run's camera and its depth texture ----

// What the renders of one camera showed, as the camera's after-render hook saw them.
struct HelpersDepthRenders
{
    Camera* camera = nullptr;
    int renders = 0;
    int withDepth = 0;
    int bound = 0;
    std::string name;
};

HelpersDepthRenders g_HelpersDepth;

void HelpersSeeDepthAfterRender()
{
    HelpersDepthRenders& seen = g_HelpersDepth;
    if (seen.camera == nullptr || GetRenderManager().GetCurrentCamera() != static_cast<RenderManagerCamera*>(seen.camera))
        return;
    ++seen.renders;
    RenderTexture* depth = seen.camera->GetDepthTexture();
    if (depth == nullptr)
        return;
    ++seen.withDepth;
    seen.name = depth->GetName();
    const ShaderLab::TexEnv* env =
        GetGlobalShaderState().sheet.FindTexEnv(FastPropertyName("_CameraDepthTexture").index);
    seen.bound += env != nullptr && env->m_TextureID == depth->GetTextureID();
}

std::string HelpersDepth()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !HelpersHub(1, run, problems))
        return problems;
    Camera* camera = HelpersMainCamera();
    if (camera == nullptr)
        return problems + "the level has no \"Main Camera\"\n";
    if ((camera->GetDepthTextureMode() & kDepthTexDepthBit) == 0)
        problems += "the run's camera asks for no depth texture (mode " + std::to_string(camera->GetDepthTextureMode()) + ")\n";
    if (camera->CalculateRenderingPath() != kRenderPathForward)
        problems += "the run's camera renders on path " + std::to_string(camera->CalculateRenderingPath()) + ", not forward\n";
    if (!HelpersPlay(run, problems))
        return problems;
    g_HelpersStage = "rendering the run";
    if (!StepFrames(30, problems))
        return problems;
    g_HelpersDepth = HelpersDepthRenders{};
    g_HelpersDepth.camera = camera;
    Camera::SetAfterRenderDebugHook(&HelpersSeeDepthAfterRender);
    const bool stepped = StepFrames(3, problems);
    Camera::SetAfterRenderDebugHook(nullptr);
    const HelpersDepthRenders seen = g_HelpersDepth;
    g_HelpersDepth = HelpersDepthRenders{};
    if (!stepped)
        return problems;
    if (seen.renders < 3)
        problems += "the run's camera rendered " + std::to_string(seen.renders) + " times in three frames\n";
    if (seen.withDepth != seen.renders || seen.bound != seen.renders || seen.name != "Camera DepthTexture")
        problems += "of " + std::to_string(seen.renders) + " renders of the run's camera " + std::to_string(seen.withDepth) +
                    " had a depth texture (\"" + seen.name + "\") and " + std::to_string(seen.bound) +
                    " bound it as \"_CameraDepthTexture\"\n";
    return problems;
}

std::string TheRunsCameraRendersItsDepthTextureInForward()
{
    return BuiltRun::PlayCatchingScriptErrors(&HelpersDepth, g_HelpersStage);
}

// ---- The countdown's sparks on real time ----

// The time scale the body set, put back whatever happens.
struct HelpersTimeScale
{
    ~HelpersTimeScale() { GetTimeManager().SetTimeScale(1.0f); }
};

// The frame pixels inside the ring around the sparks' centre (radii in pixels) that show a spark's
// warm white: bright red and green over less blue.
int HelpersSparkPixels(const PngFrameTest::RgbaFrame& frame, float centreX, float centreY, float inner, float outer)
{
    int count = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const float dx = float(x) - centreX;
            const float dy = float(y) - centreY;
            const float distance = std::sqrt(dx * dx + dy * dy);
            const std::array<int, 3> colour = frame.At(x, y);
            count += distance >= inner && distance <= outer && colour[0] > 200 && colour[1] > 180 && colour[2] + 40 < colour[1];
        }
    return count;
}

std::string HelpersSparks()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    HelpersTimeScale scaleBack;
    if (!returning.Begin(problems) || !HelpersHub(1, run, problems))
        return problems;
    GameObject* sparks = FindBootGameObject("321GO Sparks");
    ParticleSystem* system = sparks != nullptr ? sparks->QueryComponent<ParticleSystem>() : nullptr;
    Camera* camera = HelpersMainCamera();
    if (system == nullptr || camera == nullptr)
        return problems + "the level has no \"321GO Sparks\" particle system or no \"Main Camera\"\n";
    if (sparks->IsActiveInHierarchy())
        problems += "the countdown's sparks show on the hub\n";
    if (!HelpersPlay(run, problems))
        return problems;
    g_HelpersStage = "waiting for the countdown";
    if (!StepUntil(240, problems, [&] { return sparks->IsActiveInHierarchy() && system->GetParticleCount() >= 10; }))
        return problems + "four seconds into the run the countdown's sparks do not show (" +
               std::to_string(system->GetParticleCount()) + " particles, " +
               (sparks->IsActiveInHierarchy() ? "on" : "off") + ")\n";
    // Six frames of a 60th of a second of real time at each time scale move the cycle on by 0.1 s,
    // give or take the one fixed step (0.02 s) of the simulation that the remainder carries over.
    for (const float scale : {1.0f, 0.25f, 0.0f})
    {
        g_HelpersStage = "running the sparks at a time scale";
        GetTimeManager().SetTimeScale(scale);
        if (!StepFrames(1, problems))
            return problems;
        const float before = system->GetRuntime().t;
        const ParticleBuffer& store = system->GetStore();
        const Vector3f first = store.Count() > 0 ? store.position[0] : Vector3f::zero;
        if (!StepFrames(6, problems))
            return problems;
        const float moved = std::fmod(system->GetRuntime().t - before + 2.0f, 1.0f);
        if (std::fabs(moved - 0.1f) > 0.021f)
            problems += "at the time scale " + std::to_string(scale) + " six frames moved the sparks' cycle by " +
                        std::to_string(moved) + " s, not the 0.1 s of real time\n";
        if (store.Count() == 0 || Magnitude(store.position[0] - first) < 1e-4f)
            problems += "at the time scale " + std::to_string(scale) + " the sparks stand still (" +
                        std::to_string(store.Count()) + " particles)\n";
    }
    // Two frames at a standstill, six frames apart: the sparks around the digit, moved on.
    g_HelpersStage = "looking at the sparks";
    const Vector3f centre = camera->WorldToScreenPoint(sparks->GetComponent<Transform>().GetPosition());
    PngFrameTest::RgbaFrame early, late;
    if (!ShootNextFrame("BootAndCountdownScriptsGLTest-sparks-a.png", early, problems) || !StepFrames(6, problems) ||
        !ShootNextFrame("BootAndCountdownScriptsGLTest-sparks-b.png", late, problems))
        return problems;
    const float centreX = centre.x;
    const float centreY = float(early.height) - centre.y;
    // The ring of emission lies 170 canvas units out, the sparks fly a further 70 or so.
    const float unit = float(early.width) / 750.0f;
    const int before = HelpersSparkPixels(early, centreX, centreY, 120.0f * unit, 320.0f * unit);
    const int after = HelpersSparkPixels(late, centreX, centreY, 120.0f * unit, 320.0f * unit);
    if (before < 8 || after < 8)
        problems += "the frames show " + std::to_string(before) + " and " + std::to_string(after) +
                    " spark pixels around the countdown's digit\n";
    int differing = 0;
    for (int y = 0; y < early.height; ++y)
        for (int x = 0; x < early.width; ++x)
            differing += early.At(x, y) != late.At(x, y);
    if (differing < 8)
        problems += "at a standstill two frames six apart differ in " + std::to_string(differing) +
                    " pixels: the sparks did not move\n";
    return problems;
}

std::string TheCountdownsSparksRunOnRealTime()
{
    return BuiltRun::PlayCatchingScriptErrors(&HelpersSparks, g_HelpersStage);
}

// ---- The briefcase cell's info button and the briefcase popup's blank camera ----

constexpr const char* kHelpersGems = "currency_gems";

// The player's gems, put back after the body.
struct HelpersKeptGems
{
    int gems = -1;

    static void SetTo(int balance)
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        const int now = store->GetItemBalance(Managed::StringNew(kHelpersGems));
        if (now > balance)
            store->TakeItem(Managed::StringNew(kHelpersGems), now - balance, Managed::StringNew("test"));
        else if (now < balance)
            store->GiveItemForFree(Managed::StringNew(kHelpersGems), balance - now, Managed::StringNew("test"));
    }
    ~HelpersKeptGems()
    {
        if (gems >= 0 && Quillon::cQuilStoreManager::GetInstance() != nullptr)
            SetTo(gems);
    }
};

bool HelpersWaitForPage(const char* page, std::string& problems)
{
    cUIManager* ui = cUIManager::GetInstance();
    if (BuiltRun::StepUntil(120, problems, [&] { return ui->IsPageVisible(Managed::StringNew(page)) && !ui->IsWaitingForPages(); }))
        return true;
    problems += std::string("two seconds on, \"") + page + "\" is not shown (pages " + InProcessBootPagesOnScreen() + ")\n";
    return false;
}

// What the frame shows at a canvas point (units from the centre, y up; the canvas is 750 wide),
// against the colour expected there.
std::string HelpersProbe(const PngFrameTest::RgbaFrame& frame, const char* what, double x, double y,
                         const std::array<int, 3>& expected, const char* shot)
{
    const double pixelsPerUnit = frame.width / 750.0;
    const int px = int(frame.width / 2.0 + x * pixelsPerUnit);
    const int py = int(frame.height / 2.0 - y * pixelsPerUnit);
    const std::array<int, 3> seen = frame.At(px, py);
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(seen[c] - expected[c]) > 8)
            return std::string("the frame shows ") + PngFrameTest::ColorText(seen) + " at " + what + ", not " +
                   PngFrameTest::ColorText(expected) + " (the frame is " + shot + ")\n";
    return "";
}

std::string HelpersBriefcase()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    HelpersKeptGems keptGems;
    RunObjects run;
    if (!returning.Begin(problems) || !HelpersHub(2, run, problems))
        return problems;
    cPopupManager* popups = cPopupManager::GetInstance();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    Camera* camera = HelpersMainCamera();
    GameObject* briefcaseObject = FindBootGameObject("popup_MysteryBriefcase");
    if (popups == nullptr || store == nullptr || camera == nullptr || briefcaseObject == nullptr)
        return problems + "no popup manager, store manager, \"Main Camera\" or \"popup_MysteryBriefcase\"\n";
    g_HelpersStage = "waiting for the popups";
    if (!StepUntil(600, problems, [&] { return popups->m_PopupsInitialised; }))
        return problems + "the popup manager never gathered its popups\n";
    keptGems.gems = store->GetItemBalance(Managed::StringNew(kHelpersGems));
    HelpersKeptGems::SetTo(1000); // a briefcase costs 750

    if (!HelpersTap("Shop", problems) || !HelpersWaitForPage("gadget", problems) ||
        !HelpersTap("StorePages Tab Goodies", problems) || !HelpersWaitForPage("goodies", problems))
        return problems + "the store's goodies page did not open\n";

    // The cell's "?" (blue, 100 right of the cell's centre, which is 145 right of the page's and 80
    // above it) opens the list of the briefcase's prizes; its close button closes it.
    PngFrameTest::RgbaFrame goodies;
    if (!ShootNextFrame("BootAndCountdownScriptsGLTest-goodies.png", goodies, problems))
        return problems;
    {
        // The button is 24 by 20 units, a few pixels of the frame; its white "?" covers its middle.
        const double pixelsPerUnit = goodies.width / 750.0;
        int blue = 0;
        for (int y = int(goodies.height / 2.0 - 91.0 * pixelsPerUnit); y <= int(goodies.height / 2.0 - 71.0 * pixelsPerUnit); ++y)
            for (int x = int(goodies.width / 2.0 + 233.0 * pixelsPerUnit); x <= int(goodies.width / 2.0 + 257.0 * pixelsPerUnit); ++x)
            {
                const std::array<int, 3> colour = goodies.At(x, y);
                blue += colour[2] > 190 && colour[0] < 110 && colour[1] < 150;
            }
        if (blue < 3)
            problems += "the briefcase cell's blue \"?\" shows in " + std::to_string(blue) +
                        " pixels of its box (the frame is BootAndCountdownScriptsGLTest-goodies.png)\n";
    }
    Managed::StringObject* infoName = Managed::StringNew("popup_MysteryBriefcaseInfo");
    if (!HelpersTap("Briefcase Info", problems))
        return problems;
    g_HelpersStage = "waiting for the briefcase's prizes";
    if (!StepUntil(60, problems, [&] {
            cPopupBase* info = popups->GetPopup(infoName);
            return popups->IsPopupActive(infoName) && info != nullptr && info->GetPopupState() == POPUP_SHOWN;
        }))
        return problems + "a second after the tap on the briefcase's \"?\" its prizes' popup is not shown\n";
    PngFrameTest::RgbaFrame infoFrame;
    if (!ShootNextFrame("BootAndCountdownScriptsGLTest-prizes.png", infoFrame, problems))
        return problems;
    problems += HelpersProbe(infoFrame, "the prizes' close button", 0.0, -390.0, {217, 77, 64}, "BootAndCountdownScriptsGLTest-prizes.png");
    if (!TapPopupsAway(problems))
        return problems;
    if (popups->IsPopupActive(infoName))
        problems += "the prizes' close button did not close them\n";

    // A bought briefcase shows its popup, over which the run's camera draws nothing.
    const uint32_t layers = camera->GetCullingMask();
    GameObject* info = FindBootGameObject("Briefcase Info");
    Transform& cell = info->GetComponent<Transform>().GetParent()->GetGameObject().GetComponent<Transform>();
    GameObject* buy = nullptr;
    for (size_t i = 0; i < cell.GetChildrenCount(); ++i)
        if (std::string(cell.GetChild(i).GetGameObject().GetName()) == "Buy")
            buy = &cell.GetChild(i).GetGameObject();
    if (buy == nullptr)
        return problems + "the briefcase cell has no \"Buy\"\n";
    g_HelpersStage = "buying a briefcase";
    if (!TapObject(*buy, problems))
        return problems;
    Managed::StringObject* briefcaseName = Managed::StringNew("popup_MysteryBriefcase");
    if (!StepUntil(600, problems, [&] {
            cPopupBase* popup = popups->GetPopup(briefcaseName);
            return popups->IsPopupActive(briefcaseName) && popup != nullptr && popup->GetPopupState() == POPUP_SHOWN;
        }))
        return problems + "ten seconds after the tap on the briefcase's \"Buy\" its popup is not shown (gems " +
               std::to_string(store->GetItemBalance(Managed::StringNew(kHelpersGems))) + ")\n";
    if (camera->GetCullingMask() != 0)
        problems += "under the briefcase popup the run's camera culls in " + HelpersHex(camera->GetCullingMask()) + ", not nothing\n";
    PngFrameTest::RgbaFrame closed;
    if (!ShootNextFrame("BootAndCountdownScriptsGLTest-briefcase.png", closed, problems))
        return problems;
    problems += HelpersProbe(closed, "the upper left, the popup's background", -300.0, 450.0, {40, 90, 160},
                             "BootAndCountdownScriptsGLTest-briefcase.png");

    // A tap opens it, the next closes the popup: the camera has its layers back.
    auto* popup = static_cast<cPopupMysteryBox*>(popups->GetPopup(briefcaseName));
    g_HelpersStage = "opening the briefcase";
    if (!TapObject(*briefcaseObject, problems))
        return problems;
    if (!StepUntil(180, problems, [&] { return popup->m_State == STATE_OPEN; }) || !StepFrames(40, problems))
        return problems + "three seconds after the tap the briefcase has not opened\n";
    if (camera->GetCullingMask() != 0)
        problems += "under the opened briefcase the run's camera culls in " + HelpersHex(camera->GetCullingMask()) + "\n";
    g_HelpersStage = "closing the briefcase";
    if (!TapObject(*briefcaseObject, problems))
        return problems;
    if (!StepUntil(120, problems, [&] { return !popups->IsPopupActive(briefcaseName); }))
        problems += "two seconds after the last tap the briefcase popup is still open\n";
    if (camera->GetCullingMask() != layers)
        problems += "after the briefcase popup closed the run's camera culls in " + HelpersHex(camera->GetCullingMask()) +
                    ", not its " + HelpersHex(layers) + "\n";

    g_HelpersStage = "leaving the store";
    if (!TapPopupsAway(problems) || !HelpersTap("store_tabs Close", problems) || !HelpersWaitForPage("HUB", problems))
        return problems + "the store's CLOSE did not bring the hub back\n";
    return problems;
}

std::string TheBriefcasesInfoButtonOpensItsPrizesAndItsPopupBlanksTheRunsCamera()
{
    return BuiltRun::PlayCatchingScriptErrors(&HelpersBriefcase, g_HelpersStage);
}

[[maybe_unused]] const bool kHelpersBodies = BuiltRun::RegisterRunBodies({
    {"BootAndCountdownScriptsGLTest.TheRunsCameraRendersItsDepthTextureInForward", &TheRunsCameraRendersItsDepthTextureInForward},
    {"BootAndCountdownScriptsGLTest.TheCountdownsSparksRunOnRealTime", &TheCountdownsSparksRunOnRealTime},
    {"BootAndCountdownScriptsGLTest.TheBriefcasesInfoButtonOpensItsPrizesAndItsPopupBlanksTheRunsCamera",
     &TheBriefcasesInfoButtonOpensItsPrizesAndItsPopupBlanksTheRunsCamera},
});

class BootAndCountdownScriptsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(BootAndCountdownScriptsGLTest, TheRunsCameraRendersItsDepthTextureInForward)
{
    ExpectTheRunHeld(&TheRunsCameraRendersItsDepthTextureInForward);
}

TEST_F(BootAndCountdownScriptsGLTest, TheCountdownsSparksRunOnRealTime)
{
    ExpectTheRunHeld(&TheCountdownsSparksRunOnRealTime);
}

TEST_F(BootAndCountdownScriptsGLTest, TheBriefcasesInfoButtonOpensItsPrizesAndItsPopupBlanksTheRunsCamera)
{
    ExpectTheRunHeld(&TheBriefcasesInfoButtonOpensItsPrizesAndItsPopupBlanksTheRunsCamera);
}
} // namespace
