// The track's scenery scripts on the built sample, met as a player meets them:
// - the level's spline mover (beside the start, off the lanes) walks its spline back and forth,
//   seen in the run camera's frames where the bent track draws it;
// - the timer of the water in JUNGLE's straight 01 runs at the entry that the water's material
//   table gives its material and feeds the water's own material copy that time, drawn as the
//   runner comes up to it on a fixed seed;
// - the base's shiny decals spin about their forward axis at 300 degrees a second once the runner
//   reaches a base on a fixed seed;
// - the tree lines far beside the start share a mesh whose bounds their correctors make a cube: the
//   line the bend draws in towards the track is drawn though its straight box lies outside the view,
//   and culled once the correctors put the mesh's own bounds back.
// Nothing is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/World/CameraManager.h"
#include "Game/World/Bezier.h"
#include "Game/World/CurvedWorldGlobalController.h"
#include "Game/World/CurvedWorldHelpers.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Game/World/ShaderTimeMod.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
const char* g_TrackSceneryStage = "";

std::string TrackSceneryText(const OrvexEngine::Vector3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

float TrackSceneryDistance(const OrvexEngine::Vector3& a, const OrvexEngine::Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Where the curved-world shader draws a world point: bent in the camera's space by the globals the
// controller pushed, then projected. Column, and row from the frame's top; false off the frame.
bool TrackSceneryBentPixel(Camera& camera, const PngFrameTest::RgbaFrame& frame, const OrvexEngine::Vector3& world,
                           std::array<int, 2>& pixel)
{
    const CurvedWorld_GlobalController* curve = CurvedWorld_GlobalController::get;
    Vector3f view = camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(world.x, world.y, world.z));
    if (curve != nullptr && !curve->bIsDisabled)
    {
        const float ahead = std::max(0.0f, -view.z - curve->V_CW_Z_Bend_Bias_GLOBAL_current -
                                               curve->V_CW_Camera_Bend_Offset_GLOBAL_current);
        const float bend = ahead * ahead * 0.001f;
        view.x += curve->V_CW_X_Bend_Size_GLOBAL_current * bend;
        view.y += curve->V_CW_Y_Bend_Size_GLOBAL_current * bend;
    }
    Vector3f device;
    if (view.z >= 0.0f || !camera.GetProjectionMatrix().PerspectiveMultiplyPoint3(view, device))
        return false;
    const Rectf rect = camera.GetScreenViewportRect();
    const int x = int(std::lround(rect.x + (device.x + 1.0f) * 0.5f * rect.width));
    const int y = frame.height - 1 - int(std::lround(rect.y + (device.y + 1.0f) * 0.5f * rect.height));
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return false;
    pixel = {x, y};
    return true;
}

Camera* TrackSceneryMainCamera()
{
    GameObject* object = FindBootGameObject("Main Camera");
    return object != nullptr ? object->QueryComponent<Camera>() : nullptr;
}

// The hub up for a returning player on `seed`, with the run camera on as the boot's overlay turns
// it on for a player.
bool TrackSceneryHub(BuiltRun::RunObjects& run, uint32_t seed, std::string& problems)
{
    g_TrackSceneryStage = "waiting for the hub";
    if (!BuiltRun::LoadTheRunLevel(seed, run, problems) || !BuiltRun::WaitForTheHubToTakePlay(run, problems))
        return false;
    run.game->m_CameraManager->GameStarted();
    return BuiltRun::StepFrames(2, problems);
}

// ---- The spline mover ----

// The mover's colour, (0.85, 0.25, 0.8), near the start where the fog has not begun.
bool TrackSceneryIsMover(const std::array<int, 3>& colour)
{
    return std::abs(colour[0] - 217) <= 12 && std::abs(colour[1] - 64) <= 12 && std::abs(colour[2] - 204) <= 12;
}

std::string TrackSceneryMover()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !TrackSceneryHub(run, 1, problems))
        return problems;
    g_TrackSceneryStage = "watching the spline mover";
    SplineWalker* walker = OrvexEngine::Object::FindObjectOfType<SplineWalker>().Get();
    Camera* camera = TrackSceneryMainCamera();
    if (walker == nullptr || !walker->spline || camera == nullptr)
        return problems + "the level has no spline mover on a spline, or no main camera\n";
    BezierSpline* spline = walker->spline.Get();
    OrvexEngine::Ref<OrvexEngine::Transform> mover = walker->get_transform();
    // Each frame the mover stands on its spline where its progress is, beside the lanes.
    float lowest = 2.0f, highest = -1.0f;
    bool turned = false;
    for (int frame = 0; frame < 400; ++frame)
    {
        if (!StepFrames(1, problems))
            return problems;
        const OrvexEngine::Vector3 at = mover->get_position();
        const OrvexEngine::Vector3 onSpline = spline->GetPoint(walker->progress);
        if (TrackSceneryDistance(at, onSpline) > 0.01f)
            return problems + "the mover stands at " + TrackSceneryText(at) + ", off its spline's point " +
                   TrackSceneryText(onSpline) + " at its progress " + std::to_string(walker->progress) + "\n";
        if (std::fabs(at.x) < 4.0f)
            return problems + "the mover came onto the lanes at " + TrackSceneryText(at) + "\n";
        lowest = std::min(lowest, walker->progress);
        highest = std::max(highest, walker->progress);
        turned = turned || !walker->goingForward;
    }
    // Three seconds a pass: from wherever it is, two passes take it to both ends.
    if (!turned || highest < 0.99f || lowest > 0.01f)
        problems += "over 400 frames the mover's progress ran from " + std::to_string(lowest) + " to " +
                    std::to_string(highest) + (turned ? "" : " without turning back") + ", not end to end and back\n";

    // What the player sees: the mover where the bent track draws it, then half a second on, moved.
    PngFrameTest::RgbaFrame before, after;
    if (!BuiltRun::ShootTheRunCameraAlone("TrackSceneryMoverBefore.png", before, problems))
        return problems;
    const OrvexEngine::Vector3 from = mover->get_position();
    std::array<int, 2> fromPixel{};
    if (!TrackSceneryBentPixel(*camera, before, from, fromPixel))
        return problems + "the mover at " + TrackSceneryText(from) + " is off the run camera's frame\n";
    if (!TrackSceneryIsMover(before.At(fromPixel[0], fromPixel[1])))
        problems += "where the mover stands the frame shows " + PngFrameTest::ColorText(before.At(fromPixel[0], fromPixel[1])) +
                    ", not its colour\n";
    if (!StepFrames(30, problems) || !BuiltRun::ShootTheRunCameraAlone("TrackSceneryMoverAfter.png", after, problems))
        return problems;
    const OrvexEngine::Vector3 to = mover->get_position();
    std::array<int, 2> toPixel{};
    if (!TrackSceneryBentPixel(*camera, after, to, toPixel))
        return problems + "the mover at " + TrackSceneryText(to) + " is off the run camera's frame\n";
    if (std::abs(toPixel[0] - fromPixel[0]) + std::abs(toPixel[1] - fromPixel[1]) < 4)
        return problems + "half a second on the mover is drawn at the same place (" + std::to_string(toPixel[0]) + ", " +
               std::to_string(toPixel[1]) + ")\n";
    if (!TrackSceneryIsMover(after.At(toPixel[0], toPixel[1])))
        problems += "where the mover went the frame shows " + PngFrameTest::ColorText(after.At(toPixel[0], toPixel[1])) +
                    ", not its colour\n";
    // Moved well clear of its old place on the frame, it no longer shows there.
    if (TrackSceneryIsMover(after.At(fromPixel[0], fromPixel[1])) &&
        std::abs(toPixel[0] - fromPixel[0]) + std::abs(toPixel[1] - fromPixel[1]) > 12)
        problems += "where the mover was half a second before the frame still shows its colour\n";
    return problems;
}

std::string TheSplineMoverWalksItsSplineBesideTheStart()
{
    return BuiltRun::PlayCatchingScriptErrors(&TrackSceneryMover, g_TrackSceneryStage);
}

// ---- The water's timer ----

// A seed whose second section is JUNGLE's straight 01, with its water across the left lane.
constexpr uint32_t kTrackSceneryWaterSeed = 22;

// The water's checkered blue, (0.45, 0.65, 1) on the checker's light and dark squares.
bool TrackSceneryIsWater(const std::array<int, 3>& colour)
{
    return colour[2] > 90 && colour[2] > colour[0] + 35 && colour[2] > colour[1] + 15;
}

// A player's run from the hub on the seed above, played by the pilot (which keeps out of the
// water) until JUNGLE's straight 01 is the section the runner is on.
std::string TrackSceneryWaterTimer()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    g_TrackSceneryStage = "waiting for the hub";
    if (!returning.Begin(problems) || !LoadTheRunLevel(kTrackSceneryWaterSeed, run, problems) ||
        !ReturnTheKeptMenuToTheHub(problems) || !WaitForTheHubToTakePlay(run, problems))
        return problems;
    run.game->m_CameraManager->GameStarted();
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    GameObject* playButton = FindBootGameObject("Play");
    Camera* camera = TrackSceneryMainCamera();
    if (sections == nullptr || playButton == nullptr || camera == nullptr)
        return problems + "no sections manager, \"Play\" or main camera\n";
    if (!TapObject(*playButton, problems) || !StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return problems + "five seconds after the tap on \"Play\" the run has not started: " + HubPlayStateText();
    g_TrackSceneryStage = "running to the jungle straight's water";
    const TrackPilot::Pilot pilot;
    OrvexEngine::Ref<OrvexEngine::Transform> holder = run.controller->m_RunnerHolder->get_transform();
    OrvexEngine::Ref<OrvexEngine::Transform> water;
    // How far ahead along the heading the water's middle lies.
    const auto ahead = [&]
    {
        const OrvexEngine::Vector3 to = water->get_position() - holder->get_position();
        const OrvexEngine::Vector3 forward = holder->get_forward();
        return to.x * forward.x + to.z * forward.z;
    };
    // Plays `count` frames or more; false with the reason when the runner died or the shell failed.
    const auto play = [&](int count, int& played)
    {
        for (played = 0; played < count;)
        {
            if (!run.game->IsRunnerAlive())
            {
                problems += "the runner died at " + std::to_string(run.game->m_fDistancePerRun) + " m\n";
                return false;
            }
            const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems);
            if (stepped == 0)
                return false;
            played += stepped;
        }
        return true;
    };
    for (int frames = 0; !water; ++frames)
    {
        if (frames > 60 * 30)
            return problems + "the run did not reach JUNGLE's straight 01 (at " +
                   std::to_string(run.game->m_fDistancePerRun) + " m)\n";
        cSection* main = sections->m_MainSection.Get();
        if (main != nullptr && Managed::StringToUTF8(main->get_gameObject()->get_name()).rfind("env_JUNGLE_section01", 0) == 0)
            if (OrvexEngine::Ref<OrvexEngine::Transform> meshes = main->get_transform()->Find(Managed::StringNew("Meshes")))
                water = meshes->Find(Managed::StringNew("Water"));
        int played = 0;
        if (!water && !play(1, played))
            return problems;
    }
    g_TrackSceneryStage = "watching the water's timer";
    OrvexEngine::Ref<cTimePerMaterialValue> table = water->GetComponent<cTimePerMaterialValue>();
    OrvexEngine::Ref<cShaderTimeMod> timer = water->GetComponent<cShaderTimeMod>();
    if (!table || !timer)
        return problems + "the jungle straight's water has no material table or shader timer\n";
    // The timer drives the renderer's own copy of the material, which the renderer now shows and
    // which bears the shared material's name and " (Instance)".
    OrvexEngine::Ref<OrvexEngine::Renderer> renderer = water->GetComponent<OrvexEngine::Renderer>();
    OrvexEngine::Material* own = renderer ? renderer->get_sharedMaterial() : nullptr;
    if (own == nullptr || timer->m_Material == nullptr || timer->m_Material->m_Size != 1 ||
        *static_cast<OrvexEngine::Material**>(Managed::ListElementAddress(timer->m_Material, 0)) != own)
        return problems + "the water's timer does not drive the material its renderer shows\n";
    std::string name = Managed::StringToUTF8(own->get_name());
    const std::string instance = " (Instance)";
    if (name.size() <= instance.size() || name.compare(name.size() - instance.size(), instance.size(), instance) != 0)
        return problems + "the water shows \"" + name + "\", not its own copy of a material\n";
    name.resize(name.size() - instance.size());
    float multiplier = 0.0f, period = 0.0f;
    table->GetTimers(Managed::StringNew(name.c_str()), multiplier, period);
    if (name != "jungle_water_surface" || multiplier != 1.0f || period != 20.0f)
        problems += "the table gives the water's material \"" + name + "\" (" + std::to_string(multiplier) + ", " +
                    std::to_string(period) + "), not the water surface's (1, 20)\n";
    if (timer->m_TimeMultiplier != multiplier || timer->m_TimeMax != period)
        problems += "the water's timer runs at (" + std::to_string(timer->m_TimeMultiplier) + ", " +
                    std::to_string(timer->m_TimeMax) + "), not its material's table entry (" + std::to_string(multiplier) +
                    ", " + std::to_string(period) + ")\n";
    // The water's own copy of the material takes the time, a second of it each second of the run.
    const int32_t property = OrvexEngine::Shader::PropertyToID(Managed::StringNew("_QVmodtimer"));
    const float from = own->GetFloat(property);
    int played = 0;
    if (!play(60, played))
        return problems;
    const float to = own->GetFloat(property);
    float advanced = to - from;
    if (advanced < 0.0f)
        advanced += period;
    const float expected = multiplier * float(played) / 60.0f;
    if (std::fabs(advanced - expected) > 0.01f || to < 0.0f || to > period)
        problems += "over " + std::to_string(played) + " frames the water's material timer went from " + std::to_string(from) +
                    " to " + std::to_string(to) + ", not " + std::to_string(expected) + " on within 0 to " +
                    std::to_string(period) + "\n";
    // What the player sees of it: its blue where the bent track draws it, 8 to 14 m ahead.
    g_TrackSceneryStage = "running up to the water";
    for (int frames = 0; ahead() > 14.0f; frames += played)
        if (frames > 60 * 20 || !play(1, played))
            return problems + "the runner did not come within 14 m of the water (" + std::to_string(ahead()) + " m off)\n";
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::ShootTheRunCameraAlone("TrackSceneryJungleWater.png", frame, problems))
        return problems;
    const OrvexEngine::Vector3 top = water->get_position() + OrvexEngine::Vector3{0.0f, 0.05f, 0.0f};
    std::array<int, 2> pixel{};
    if (ahead() < 8.0f || !TrackSceneryBentPixel(*camera, frame, top, pixel))
        return problems + "the water " + std::to_string(ahead()) + " m ahead is off the run camera's frame\n";
    const std::array<int, 3> colour = frame.At(pixel[0], pixel[1]);
    if (!TrackSceneryIsWater(colour))
        problems += "where the water lies (" + std::to_string(pixel[0]) + ", " + std::to_string(pixel[1]) +
                    ") the frame shows " + PngFrameTest::ColorText(colour) + ", not its blue\n";
    return problems;
}

std::string TheJungleStraightsWaterTimerRunsAtItsMaterialsTableEntry()
{
    return BuiltRun::PlayCatchingScriptErrors(&TrackSceneryWaterTimer, g_TrackSceneryStage);
}

// ---- The base's shiny decals ----

// The seed of the base checks, whose first base comes within a minute or so.
constexpr uint32_t kTrackScenerySeed = 11;

// The shiny decal of a placed base section on the scene, or null.
OrvexEngine::Transform* TrackSceneryPlacedDecal(cSectionsManager& sections)
{
    if (sections.m_SectionOnScene == nullptr)
        return nullptr;
    for (int32_t i = 0; i < sections.m_SectionOnScene->m_Length; ++i)
    {
        cSection* section = (*sections.m_SectionOnScene)[i];
        if (section == nullptr || !OrvexEngine::Ref<cSection>(section) || !section->m_bSectionPlaced ||
            section->m_EnvironmentType != eEnvironment::BASE || !section->get_gameObject()->get_activeInHierarchy())
            continue;
        if (OrvexEngine::Ref<OrvexEngine::Transform> decal = section->get_transform()->Find(Managed::StringNew("Shiny Decal")))
            return decal.Get();
    }
    return nullptr;
}

std::string TrackSceneryShiny()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    g_TrackSceneryStage = "loading the level";
    if (!returning.Begin(problems) || !LoadTheRunLevel(kTrackScenerySeed, run, problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr)
        return problems + "no sections manager\n";
    // The level's crash fixtures are the crash checks'.
    for (const char* name : {"Crate", "Water Strip", "Laser Gate"})
        if (GameObject* fixture = FindBootGameObject(name))
            fixture->Deactivate();
    if (!WaitForTheTrack(*sections, problems))
        return problems;
    run.game->m_CameraManager->GameStarted();
    run.game->StartIntroRun();
    g_TrackSceneryStage = "running to the base";
    const TrackPilot::Pilot pilot;
    OrvexEngine::Transform* decal = nullptr;
    for (int frames = 0; (decal = TrackSceneryPlacedDecal(*sections)) == nullptr;)
    {
        if (!run.game->IsRunnerAlive() || frames > 60 * 150)
            return problems + "no base section with its shiny decal was placed after " + std::to_string(frames) +
                   " frames (" + std::to_string(run.game->m_fDistancePerRun) + " m, the runner " +
                   (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    g_TrackSceneryStage = "watching the shiny decal";
    OrvexEngine::Ref<OrvexEngine::Transform> spinning(decal);
    if (!spinning->get_gameObject()->get_activeInHierarchy())
        return problems + "the placed base section's shiny decal is off\n";
    // Six frames of a 60th: 30 degrees about its own forward axis, which stays where it points.
    const OrvexEngine::Quaternion from = spinning->get_rotation();
    const OrvexEngine::Vector3 forward = spinning->get_forward();
    if (!StepFrames(6, problems))
        return problems;
    const OrvexEngine::Quaternion to = spinning->get_rotation();
    const float turned = 2.0f * std::acos(std::min(1.0f, std::fabs(OrvexEngine::Quaternion::Dot(from, to)))) * 180.0f / 3.14159265f;
    const OrvexEngine::Vector3 forwardAfter = spinning->get_forward();
    if (std::fabs(turned - 30.0f) > 0.5f)
        problems += "over six frames the shiny decal turned " + std::to_string(turned) + " degrees, not 30\n";
    if (OrvexEngine::Vector3::Dot(forward, forwardAfter) < 0.9999f)
        problems += "the shiny decal's forward axis moved from " + TrackSceneryText(forward) + " to " +
                    TrackSceneryText(forwardAfter) + ": it does not spin about it\n";
    // What the player sees of it: run on until the decal stands 15 to 30 m ahead, then its yellow
    // where the bent track draws it.
    g_TrackSceneryStage = "running up to the shiny decal";
    const auto ahead = [&] {
        const OrvexEngine::Vector3 decalAt = spinning->get_position();
        const Vector3f runner = PositionOf(*run.player);
        return std::sqrt((decalAt.x - runner.x) * (decalAt.x - runner.x) + (decalAt.z - runner.z) * (decalAt.z - runner.z));
    };
    for (int frames = 0; ahead() > 30.0f;)
    {
        if (!run.game->IsRunnerAlive() || frames > 60 * 60 || !spinning->get_gameObject()->get_activeInHierarchy())
            return problems + "the runner did not come within 30 m of the shiny decal (" + std::to_string(ahead()) + " m off, the runner " +
                   (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    PngFrameTest::RgbaFrame frame;
    Camera* camera = TrackSceneryMainCamera();
    if (camera == nullptr || !BuiltRun::ShootTheRunCameraAlone("TrackSceneryShinyDecal.png", frame, problems))
        return problems + (camera == nullptr ? "no main camera\n" : "");
    std::array<int, 2> pixel{};
    if (ahead() < 12.0f || !TrackSceneryBentPixel(*camera, frame, spinning->get_position(), pixel))
        return problems + "the shiny decal " + std::to_string(ahead()) + " m from the runner is off the run camera's frame\n";
    const std::array<int, 3> colour = frame.At(pixel[0], pixel[1]);
    if (colour[0] < 180 || colour[1] < 140 || colour[2] > 140)
        problems += "where the shiny decal stands the frame shows " + PngFrameTest::ColorText(colour) + ", not its yellow\n";
    return problems;
}

std::string TheBasesShinyDecalsSpinAboutTheirForwardAxis()
{
    return BuiltRun::PlayCatchingScriptErrors(&TrackSceneryShiny, g_TrackSceneryStage);
}

// ---- The tree lines' bounds ----

// The trees' flat dark green, (0.1, 0.35, 0.12), somewhat into the fog; neither the fog's pale
// green nor the grey floor.
bool TrackSceneryIsTrees(const std::array<int, 3>& colour)
{
    return colour[1] > colour[0] + 30 && colour[1] > colour[2] + 25 && colour[0] < 110;
}

// True when the box lies wholly outside one plane of the camera's straight view (no bend).
bool TrackSceneryOutsideTheView(Camera& camera, const OrvexEngine::Vector3& centre, const OrvexEngine::Vector3& size)
{
    const Matrix4x4f& clip = camera.GetWorldToClipMatrix();
    std::array<int, 6> outside{};
    for (int corner = 0; corner < 8; ++corner)
    {
        const float p[3] = {centre.x + ((corner & 1) ? 0.5f : -0.5f) * size.x, centre.y + ((corner & 2) ? 0.5f : -0.5f) * size.y,
                            centre.z + ((corner & 4) ? 0.5f : -0.5f) * size.z};
        float c[4];
        for (int row = 0; row < 4; ++row)
            c[row] = clip.m_Data[row] * p[0] + clip.m_Data[row + 4] * p[1] + clip.m_Data[row + 8] * p[2] + clip.m_Data[row + 12];
        for (int axis = 0; axis < 3; ++axis)
        {
            outside[axis * 2] += c[axis] > c[3] ? 1 : 0;
            outside[axis * 2 + 1] += c[axis] < -c[3] ? 1 : 0;
        }
    }
    for (int count : outside)
        if (count == 8)
            return true;
    return false;
}

std::string TrackSceneryTreeLines()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !TrackSceneryHub(run, 1, problems))
        return problems;
    g_TrackSceneryStage = "looking at the tree lines";
    Managed::Array<OrvexEngine::Object*>* found = OrvexEngine::Object::FindObjectsOfType(
        Managed::ClassGetSystemType(Managed::ClassOf<CurvedWorld_MeshBoundsCorrector>()));
    Camera* camera = TrackSceneryMainCamera();
    const CurvedWorld_GlobalController* curve = CurvedWorld_GlobalController::get;
    if (found == nullptr || found->m_Length != 2 || camera == nullptr || curve == nullptr)
        return problems + "the level has not two tree lines with bounds correctors, a main camera and a curved-world controller\n";
    if (!StepFrames(2, problems))
        return problems;
    // Both share one 2 x 6 x 50 mesh: its bounds are the 50 m cube round its centre, the unenlarged
    // box kept for both.
    std::vector<CurvedWorld_MeshBoundsCorrector*> correctors;
    for (int32_t i = 0; i < found->m_Length; ++i)
        correctors.push_back(static_cast<CurvedWorld_MeshBoundsCorrector*>((*found)[i]));
    OrvexEngine::Mesh* mesh = correctors[0]->meshFilter ? correctors[0]->meshFilter->get_sharedMesh() : nullptr;
    if (mesh == nullptr || !correctors[0]->get_enabled() || !correctors[1]->get_enabled())
        return problems + "a tree line's corrector found no mesh\n";
    const OrvexEngine::Vector3 size = mesh->get_bounds().get_size();
    if (std::fabs(size.x - 50.0f) > 0.01f || std::fabs(size.y - 50.0f) > 0.01f || std::fabs(size.z - 50.0f) > 0.01f)
        problems += "the tree lines' mesh bounds are " + TrackSceneryText(size) + ", not the 50 m cube\n";
    for (CurvedWorld_MeshBoundsCorrector* corrector : correctors)
    {
        const OrvexEngine::Vector3 kept = corrector->origBounds.get_size();
        if (std::fabs(kept.x - 2.0f) > 0.01f || std::fabs(kept.y - 6.0f) > 0.01f || std::fabs(kept.z - 50.0f) > 0.01f)
            problems += "a tree line keeps " + TrackSceneryText(kept) + " as its mesh's own bounds, not 2 x 6 x 50\n";
    }

    // The line the bend brings towards the middle: the left one for a bend to the right.
    const float bendX = curve->V_CW_X_Bend_Size_GLOBAL_current;
    CurvedWorld_MeshBoundsCorrector* inward = nullptr;
    for (CurvedWorld_MeshBoundsCorrector* corrector : correctors)
        if ((corrector->get_transform()->get_position().x < 0.0f) == (bendX > 0.0f))
            inward = corrector;
    const OrvexEngine::Vector3 at = inward->get_transform()->get_position();
    const OrvexEngine::Vector3 straightCentre = at + inward->origBounds.get_center();
    const std::string seen = " (X bend " + std::to_string(bendX) + ", camera at " +
                             TrackSceneryText(OrvexEngine::Vector3{camera->GetPosition().x, camera->GetPosition().y,
                                                                   camera->GetPosition().z}) +
                             ", field of view " + std::to_string(camera->GetFov()) + ")";
    if (!TrackSceneryOutsideTheView(*camera, straightCentre, inward->origBounds.get_size()))
        return problems + "the tree line at " + TrackSceneryText(at) + " stands in the straight view" + seen +
               ": its bounds make no difference\n";
    PngFrameTest::RgbaFrame corrected, plain;
    if (!BuiltRun::ShootTheRunCameraAlone("TrackSceneryTreeLines.png", corrected, problems))
        return problems;
    // The inner face's points, from the far end back, where the bent line is drawn.
    const float inner = at.x + (at.x < 0.0f ? 1.0f : -1.0f);
    std::array<int, 2> pixel{};
    bool drawn = false;
    for (float z = at.z + 24.0f; z > at.z - 25.0f && !drawn; z -= 1.0f)
        if (TrackSceneryBentPixel(*camera, corrected, OrvexEngine::Vector3{inner, 3.0f, z}, pixel))
            drawn = TrackSceneryIsTrees(corrected.At(pixel[0], pixel[1]));
    if (!drawn)
        return problems + "the bent tree line at " + TrackSceneryText(at) + " shows nowhere on the frame" + seen + "\n";
    // Without the correctors (each puts the mesh's own bounds back) the line is culled there.
    for (CurvedWorld_MeshBoundsCorrector* corrector : correctors)
        corrector->set_enabled(false);
    const bool shot = BuiltRun::ShootTheRunCameraAlone("TrackSceneryTreeLinesUncorrected.png", plain, problems);
    for (CurvedWorld_MeshBoundsCorrector* corrector : correctors)
        corrector->set_enabled(true);
    if (!shot)
        return problems;
    if (TrackSceneryIsTrees(plain.At(pixel[0], pixel[1])))
        problems += "with the mesh's own bounds the tree line still shows at (" + std::to_string(pixel[0]) + ", " +
                    std::to_string(pixel[1]) + "): the corrected bounds made no difference" + seen + "\n";
    if (!StepFrames(1, problems))
        return problems;
    if (std::fabs(mesh->get_bounds().get_size().y - 50.0f) > 0.01f)
        problems += "enabled again, the correctors did not enlarge the mesh's bounds again\n";
    return problems;
}

std::string TheTreeLinesBoundsKeepTheirBentEndsDrawn()
{
    return BuiltRun::PlayCatchingScriptErrors(&TrackSceneryTreeLines, g_TrackSceneryStage);
}

[[maybe_unused]] const bool kTrackSceneryBodies = BuiltRun::RegisterRunBodies({
    {"TrackSceneryGLTest.TheSplineMoverWalksItsSplineBesideTheStart", &TheSplineMoverWalksItsSplineBesideTheStart},
    {"TrackSceneryGLTest.TheJungleStraightsWaterTimerRunsAtItsMaterialsTableEntry", &TheJungleStraightsWaterTimerRunsAtItsMaterialsTableEntry},
    {"TrackSceneryGLTest.TheBasesShinyDecalsSpinAboutTheirForwardAxis", &TheBasesShinyDecalsSpinAboutTheirForwardAxis},
    {"TrackSceneryGLTest.TheTreeLinesBoundsKeepTheirBentEndsDrawn", &TheTreeLinesBoundsKeepTheirBentEndsDrawn},
});

class TrackSceneryGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(TrackSceneryGLTest, TheSplineMoverWalksItsSplineBesideTheStart)
{
    ExpectTheRunHeld(&TheSplineMoverWalksItsSplineBesideTheStart);
}

TEST_F(TrackSceneryGLTest, TheJungleStraightsWaterTimerRunsAtItsMaterialsTableEntry)
{
    ExpectTheRunHeld(&TheJungleStraightsWaterTimerRunsAtItsMaterialsTableEntry);
}

TEST_F(TrackSceneryGLTest, TheBasesShinyDecalsSpinAboutTheirForwardAxis)
{
    ExpectTheRunHeld(&TheBasesShinyDecalsSpinAboutTheirForwardAxis);
}
TEST_F(TrackSceneryGLTest, TheTreeLinesBoundsKeepTheirBentEndsDrawn)
{
    ExpectTheRunHeld(&TheTreeLinesBoundsKeepTheirBentEndsDrawn);
}
} // namespace
