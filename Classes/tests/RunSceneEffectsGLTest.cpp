// The run scene's effects on the built sample, reached as a player reaches them: a tap on the hub's
// free area starts the run (a tap beside it does not); in the run the runner's blob shadow follows
// it and darkens the floor behind its feet; a runner that changes into the water strip's lane
// drowns with a splash over the water, the splash's sound on a channel and the water death counted;
// and the score follows the distance alike at 60 and at 10 frames a second.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/Run/CharacterController.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "ScriptApi/AudioClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
const char* g_RunSceneEffectsStage = "";

GameObject* RunSceneEffectsNative(const OrvexEngine::Ref<OrvexEngine::GameObject>& object)
{
    return object ? reinterpret_cast<GameObject*>(object.Get()->m_CachedPtr) : nullptr;
}

// The hub up for a returning player on `seed`, ready to take a tap.
bool RunSceneEffectsHub(BuiltRun::RunObjects& run, uint32_t seed, std::string& problems)
{
    g_RunSceneEffectsStage = "waiting for the hub";
    return BuiltRun::LoadTheRunLevel(seed, run, problems) && BuiltRun::WaitForTheHubToTakePlay(run, problems);
}

bool RunSceneEffectsTap(const char* name, std::string& problems)
{
    g_RunSceneEffectsStage = name;
    GameObject* object = FindBootGameObject(name);
    if (object == nullptr || !object->IsActiveInHierarchy())
    {
        problems += std::string("there is no \"") + name + "\" on the screen to tap\n";
        return false;
    }
    return BuiltRun::TapObject(*object, problems);
}

// The run started from the hub's "Play", as a player starts it.
bool RunSceneEffectsPlay(const BuiltRun::RunObjects& run, std::string& problems)
{
    if (!RunSceneEffectsTap("Play", problems))
        return false;
    if (BuiltRun::StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return true;
    problems += "five seconds after the tap on \"Play\" the run has not started: " + BuiltRun::HubPlayStateText();
    return false;
}

// The colour of the frame at a point of the world as `camera` shows it (the frame's rows run from
// the top); false when it lies off the frame.
bool RunSceneEffectsPixel(const PngFrameTest::RgbaFrame& frame, Camera& camera, const Vector3f& world, std::array<int, 3>& colour)
{
    const Vector3f onScreen = camera.WorldToScreenPoint(world);
    const int x = int(std::lround(onScreen.x));
    const int y = frame.height - 1 - int(std::lround(onScreen.y));
    if (onScreen.z <= 0.0f || x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return false;
    colour = frame.At(x, y);
    return true;
}

int RunSceneEffectsBrightness(const std::array<int, 3>& colour)
{
    return colour[0] + colour[1] + colour[2];
}

// ---- The hub's tap to play ----

std::string RunSceneEffectsTapToPlay()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !RunSceneEffectsHub(run, 1, problems))
        return problems;
    // A tap on the hub's title, outside the free area, starts nothing.
    if (!RunSceneEffectsTap("HUB Title", problems) || !StepFrames(30, problems))
        return problems;
    if (run.game->IsIntroRunStarted() || run.game->IsRunnerMode())
        return problems + "a tap on the hub's title, outside the free tap area, started the run\n";
    g_RunSceneEffectsStage = "tapping the free area";
    if (!RunSceneEffectsTap("HUB Tap Area", problems))
        return problems;
    if (!StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return problems + "five seconds after a tap on the hub's free area the run has not started: " + HubPlayStateText();
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || !StepUntil(120, problems, [&] { return !ui->IsPageVisible(Managed::StringNew("HUB")); }))
        problems += "the hub is still shown two seconds into the run a tap on its free area started\n";
    return problems;
}

std::string ATapOnTheHubsFreeAreaStartsTheRun()
{
    return BuiltRun::PlayCatchingScriptErrors(&RunSceneEffectsTapToPlay, g_RunSceneEffectsStage);
}

// ---- The runner's blob shadow and the drowning ----

// The child of the runner's model named `name`, or null.
GameObject* RunSceneEffectsRunnerPart(const BuiltRun::RunObjects& run, const char* name)
{
    GameObject* model = RunSceneEffectsNative(run.controller->m_RunnerObject);
    if (model == nullptr)
        return nullptr;
    Transform& root = model->GetComponent<Transform>();
    for (size_t i = 0; i < root.GetChildrenCount(); ++i)
        if (std::string(root.GetChild(i).GetGameObject().GetName()) == name)
            return &root.GetChild(i).GetGameObject();
    return nullptr;
}

Camera* RunSceneEffectsMainCamera()
{
    GameObject* object = FindBootGameObject("Main Camera");
    return object != nullptr ? object->QueryComponent<Camera>() : nullptr;
}

// Two seconds into a run the shadow stands over the pelvis at its height, its blob on the floor;
// a frame with it and the next without it: the floor just behind the runner's feet, inside the
// blob, is darker with it.
std::string RunSceneEffectsShadow()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !RunSceneEffectsHub(run, 1, problems) || !RunSceneEffectsPlay(run, problems))
        return problems;
    g_RunSceneEffectsStage = "running with the shadow";
    if (!StepFrames(120, problems))
        return problems;
    GameObject* shadow = RunSceneEffectsRunnerPart(run, "Shadow");
    GameObject* hip = RunSceneEffectsRunnerPart(run, "Brisko Hip");
    Camera* camera = RunSceneEffectsMainCamera();
    if (shadow == nullptr || hip == nullptr || camera == nullptr)
        return problems + "the runner has no \"Shadow\" or \"Brisko Hip\", or there is no main camera\n";
    Transform& over = shadow->GetComponent<Transform>();
    Renderer* blob = over.GetChildrenCount() == 1 ? over.GetChild(0).GetGameObject().QueryComponent<Renderer>() : nullptr;
    if (!shadow->IsActiveInHierarchy() || blob == nullptr || !blob->GetEnabled())
        return problems + "the runner's shadow is not on in the run\n";
    const Vector3f pelvis = PositionOf(*hip);
    const Vector3f at = PositionOf(*shadow);
    if (std::fabs(at.x - pelvis.x) > 0.01f || std::fabs(at.z - pelvis.z) > 0.01f || std::fabs(at.y - 2.0f) > 0.01f)
        problems += "the shadow stands at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
                    "), not 2 m over the pelvis at (" + std::to_string(pelvis.x) + ", " + std::to_string(pelvis.z) + ")\n";
    // The floor behind the feet, which the camera behind the runner sees past its box.
    PngFrameTest::RgbaFrame with, without;
    if (!BuiltRun::ShootTheRunCameraAlone("RunSceneEffectsShadowOn.png", with, problems))
        return problems;
    std::array<int, 3> shaded{}, plain{};
    const bool seen = RunSceneEffectsPixel(with, *camera, PositionOf(*hip) + Vector3f(0.0f, -0.78f, -0.38f), shaded);
    blob->SetEnabled(false);
    const bool shot = BuiltRun::ShootTheRunCameraAlone("RunSceneEffectsShadowOff.png", without, problems);
    blob->SetEnabled(true);
    if (!shot || !seen || !RunSceneEffectsPixel(without, *camera, PositionOf(*hip) + Vector3f(0.0f, -0.78f, -0.38f), plain))
        return problems + "the floor behind the runner's feet is off the frame\n";
    if (!(RunSceneEffectsBrightness(shaded) * 3 < RunSceneEffectsBrightness(plain) * 2))
        problems += "behind the runner's feet the floor is " + PngFrameTest::ColorText(shaded) + " with the shadow and " +
                    PngFrameTest::ColorText(plain) + " without it: the blob does not darken it\n";
    return problems;
}

std::string TheRunnersBlobShadowFollowsItAndDarkensTheFloor()
{
    return BuiltRun::PlayCatchingScriptErrors(&RunSceneEffectsShadow, g_RunSceneEffectsStage);
}

// A channel of the audio manager plays `sound` now.
bool RunSceneEffectsSoundPlaying(const cAudioManager& audio, eSound sound)
{
    for (int32_t i = 0; i < audio.ChannelCount(); ++i)
        if ((*audio.m_SoundsPlayedOnChannel)[i] == sound && OrvexEngine::Ref<OrvexEngine::AudioSource>((*audio.m_Channels)[i])->get_isPlaying())
            return true;
    return false;
}

// With the level's crash fixtures turned on, the player runs in the right lane past its crate (at
// z 60 across the left and middle lanes), then, 10 m before the water strip at z 100, swipes into
// the middle lane: the runner drowns there, the splash shows over the water, its sound plays and the
// water death is counted.
std::string RunSceneEffectsDrowning()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !RunSceneEffectsHub(run, 1, problems) || !SetCrashFixtures(true, problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    cAudioManager* audio = run.game->m_AudioManager;
    GameObject* splash = FindBootGameObject("Water Splash");
    Camera* camera = RunSceneEffectsMainCamera();
    if (sections == nullptr || audio == nullptr || splash == nullptr || camera == nullptr)
        return problems + "no sections manager, audio manager, \"Water Splash\" or main camera\n";
    if (!RunSceneEffectsPlay(run, problems))
        return problems;
    const int drownedBefore = run.stats->GetIntStat(INTSTAT_DEATHS_BY_WATER, STATPERIOD_CURRENT_GAME);
    TrackPilot::Pilot pilot;
    g_RunSceneEffectsStage = "running past the crate";
    // In the right lane until shortly before the water, whatever the sets lay between.
    for (int frames = 0; PositionOf(*run.player).z < 89.0f;)
    {
        if (!run.game->IsRunnerAlive() || frames > 60 * 20)
            return problems + "the runner did not get near the water in the right lane (z " +
                   std::to_string(PositionOf(*run.player).z) + ", " + (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems, 2);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    g_RunSceneEffectsStage = "changing into the water's lane";
    if (!Swipe(-200.0f, 0.0f, problems))
        return problems;
    if (!StepUntil(60 * 10, problems, [&] { return run.game->m_bRunnerDead; }))
        return problems + "ten seconds after changing into the water's lane the runner is alive at z " +
               std::to_string(PositionOf(*run.player).z) + "\n";
    const float diedAt = PositionOf(*run.player).z;
    if (diedAt < 95.0f || diedAt > 102.0f)
        problems += "the runner died at z " + std::to_string(diedAt) + ", not in the water at z 100\n";
    if (!splash->IsActive())
        return problems + "no splash shows where the runner went into the water\n";
    const Vector3f at = PositionOf(*splash);
    if (std::fabs(at.z - 98.5f) > 0.6f || std::fabs(at.x) > 0.6f)
        problems += "the splash shows at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
                    "), not on the water's near edge in the middle lane\n";
    if (!RunSceneEffectsSoundPlaying(*audio, WATER_SPLASH))
        problems += "no channel plays the splash's sound as the runner drowns\n";
    if (run.stats->GetIntStat(INTSTAT_DEATHS_BY_WATER, STATPERIOD_CURRENT_GAME) != drownedBefore + 1)
        problems += "the drowning was not counted as a water death\n";
    // The splash seen beside the runner, white over the blue water.
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::ShootTheRunCameraAlone("RunSceneEffectsSplash.png", frame, problems))
        return problems;
    std::array<int, 3> colour{};
    if (!RunSceneEffectsPixel(frame, *camera, PositionOf(*splash) + Vector3f(0.8f, 0.3f, 0.0f), colour))
        problems += "the splash is off the frame\n";
    else if (colour[0] < 200 || colour[1] < 200 || colour[2] < 200)
        problems += "the splash's side shows " + PngFrameTest::ColorText(colour) + ", not its white\n";
    return problems;
}

std::string ADrowningShowsTheSplashPlaysItsSoundAndCountsTheWater()
{
    return BuiltRun::PlayCatchingScriptErrors(&RunSceneEffectsDrowning, g_RunSceneEffectsStage);
}

// ---- The score per metre at two frame times ----

// Frames of `seconds` each on the boot's clock (the in-process boot advances it by a 60th a frame).
bool RunSceneEffectsStepAt(double seconds, std::string& problems)
{
    InProcessBootClock() += seconds - 1.0 / 60.0;
    return BuiltRun::StepFrames(1, problems);
}

// From five metres into a run to forty more, at frames of `seconds`, the points the distance
// scored against the points per metre times the multiplier; what is wrong, or "".
std::string RunSceneEffectsScoreAt(double seconds)
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !RunSceneEffectsHub(run, 1, problems) || !RunSceneEffectsPlay(run, problems))
        return problems;
    g_RunSceneEffectsStage = "running at a fixed frame time";
    const std::string at = " at frames of " + std::to_string(seconds) + " s";
    while (run.game->m_fDistancePerRun < 5.0f)
        if (!RunSceneEffectsStepAt(seconds, problems) || !run.game->IsRunnerAlive())
            return problems + "the runner died before five metres" + at + "\n";
    const float fromDistance = run.game->m_fDistancePerRun;
    const int fromPoints = run.stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_CURRENT_GAME);
    const int fromGems = run.stats->GetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME);
    const float multiplier = run.game->m_ScoreMultiplier;
    while (run.game->m_fDistancePerRun < fromDistance + 40.0f)
        if (!RunSceneEffectsStepAt(seconds, problems) || !run.game->IsRunnerAlive())
            return problems + "the runner died before forty more metres" + at + "\n";
    if (run.stats->GetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME) != fromGems || run.game->m_ScoreMultiplier != multiplier)
        return problems + "a gem or a new multiplier scored on the way" + at + "\n";
    const double metres = double(run.game->m_fDistancePerRun - fromDistance);
    const double expected = metres * double(cTweakables::m_ScorePerMeter) * double(multiplier);
    const int scored = run.stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_CURRENT_GAME) - fromPoints;
    if (std::fabs(double(scored) - expected) > 1.0)
        problems += std::to_string(metres) + " m scored " + std::to_string(scored) + " points" + at + ", not " +
                    std::to_string(expected) + "\n";
    // The run ends with the level's next load; the boot's clock goes on at a 60th a frame.
    return problems;
}

std::string TheScoreFollowsTheDistanceAtSixtyFramesASecond()
{
    return BuiltRun::PlayCatchingScriptErrors([] { return RunSceneEffectsScoreAt(1.0 / 60.0); }, g_RunSceneEffectsStage);
}

std::string TheScoreFollowsTheDistanceAtTenFramesASecond()
{
    return BuiltRun::PlayCatchingScriptErrors([] { return RunSceneEffectsScoreAt(0.1); }, g_RunSceneEffectsStage);
}

[[maybe_unused]] const bool kRunSceneEffectsBodies = BuiltRun::RegisterRunBodies({
    {"RunSceneEffectsGLTest.ATapOnTheHubsFreeAreaStartsTheRun", &ATapOnTheHubsFreeAreaStartsTheRun},
    {"RunSceneEffectsGLTest.TheRunnersBlobShadowFollowsItAndDarkensTheFloor", &TheRunnersBlobShadowFollowsItAndDarkensTheFloor},
    {"RunSceneEffectsGLTest.ADrowningShowsTheSplashPlaysItsSoundAndCountsTheWater",
     &ADrowningShowsTheSplashPlaysItsSoundAndCountsTheWater},
    {"RunSceneEffectsGLTest.TheScoreFollowsTheDistanceAtSixtyFramesASecond", &TheScoreFollowsTheDistanceAtSixtyFramesASecond},
    {"RunSceneEffectsGLTest.TheScoreFollowsTheDistanceAtTenFramesASecond", &TheScoreFollowsTheDistanceAtTenFramesASecond},
});

class RunSceneEffectsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(RunSceneEffectsGLTest, ATapOnTheHubsFreeAreaStartsTheRun)
{
    ExpectTheRunHeld(&ATapOnTheHubsFreeAreaStartsTheRun);
}

TEST_F(RunSceneEffectsGLTest, TheRunnersBlobShadowFollowsItAndDarkensTheFloor)
{
    ExpectTheRunHeld(&TheRunnersBlobShadowFollowsItAndDarkensTheFloor);
}

TEST_F(RunSceneEffectsGLTest, ADrowningShowsTheSplashPlaysItsSoundAndCountsTheWater)
{
    ExpectTheRunHeld(&ADrowningShowsTheSplashPlaysItsSoundAndCountsTheWater);
}

TEST_F(RunSceneEffectsGLTest, TheScoreFollowsTheDistanceAtSixtyFramesASecond)
{
    ExpectTheRunHeld(&TheScoreFollowsTheDistanceAtSixtyFramesASecond);
}

TEST_F(RunSceneEffectsGLTest, TheScoreFollowsTheDistanceAtTenFramesASecond)
{
    ExpectTheRunHeld(&TheScoreFollowsTheDistanceAtTenFramesASecond);
}
} // namespace
