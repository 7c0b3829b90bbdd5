// What a player's runs meet on the built sample: two runs from the hub on two seeds, each played by
// the track's pilot for its first 300 m (six sections; a seed may deal nothing in the first three),
// meet the obstacles their sections deal (by pooled object, lane and metre), and the two deals
// differ; neither run meets anything where the level keeps its crash fixtures (the crate, the water
// strip and the laser gate across the left and middle lanes at z 60, 100 and 140), which the level
// has off, and a level loaded anew has off again after a check turned them on. The water of
// JUNGLE's straight 01, across its left lane, drowns a runner that runs into it.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/RaycastHit.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The seeds of the two runs, and how far into each run its obstacles are noted.
constexpr uint32_t kRunDealSeeds[] = {1, 2};
constexpr float kRunDealMetres = 300.0f;
// How far ahead of the runner each lane is looked into.
constexpr float kRunDealLookAhead = 30.0f;

// One thing a run met: what it is (the pooled object the section dealt, else the collider's own
// object), the lane it stands in (0 left to 2 right), the run's distance at it and where it was hit.
struct RunDealMet
{
    std::string name;
    bool dealt = false;
    int lane = -1;
    float distance = 0.0f;
    Vector3f at;
};

// What a run met, by the object and the lane.
using RunDealMeetings = std::map<std::pair<int32_t, int>, RunDealMet>;

std::string RunDealText(const RunDealMeetings& met)
{
    std::vector<const RunDealMet*> inOrder;
    for (const auto& [key, one] : met)
        inOrder.push_back(&one);
    std::sort(inOrder.begin(), inOrder.end(),
              [](const RunDealMet* a, const RunDealMet* b) { return a->distance < b->distance; });
    std::string text;
    for (const RunDealMet* one : inOrder)
    {
        char line[256];
        std::snprintf(line, sizeof(line), "  %.1f m lane %d %s%s at (%.2f %.2f %.2f)\n",
                      double(one->distance), one->lane, one->name.c_str(), one->dealt ? "" : " (not dealt)",
                      double(one->at.x), double(one->at.y), double(one->at.z));
        text += line;
    }
    return text;
}

// The dealt obstacles a run met, by name, lane and metre: what two runs compare.
std::string RunDealDealtText(const RunDealMeetings& met)
{
    std::map<std::pair<int, int>, std::string> byPlace;
    for (const auto& [key, one] : met)
        if (one.dealt)
            byPlace[{int(std::lround(one.distance)), one.lane}] += one.name + " ";
    std::string text;
    for (const auto& [place, names] : byPlace)
        text += std::to_string(place.first) + " m lane " + std::to_string(place.second) + ": " + names + "\n";
    return text;
}

// The placed sections' pooled objects, by instance ID: their names.
std::map<int32_t, std::string> RunDealPooled(cSectionsManager& sections)
{
    std::map<int32_t, std::string> pooled;
    for (int32_t i = 0; sections.m_SectionOnScene != nullptr && i < sections.m_SectionOnScene->m_Length; ++i)
    {
        cSection* section = (*sections.m_SectionOnScene)[i];
        for (int32_t j = 0; section != nullptr && section->m_ObjectsPooled != nullptr &&
                            j < section->m_ObjectsPooled->m_Size;
             ++j)
            if (OrvexEngine::GameObject* object = *static_cast<OrvexEngine::GameObject**>(
                    Managed::ListElementAddress(section->m_ObjectsPooled, j)))
                pooled[object->GetInstanceID()] = Managed::StringToUTF8(object->get_name());
    }
    return pooled;
}

// Notes what stands ahead in each lane, while the runner runs in its lane on a straight: rays along
// the heading at a runner's knee, waist and chest on the obstacles' and the water's layers, as the
// pilot looks.
void RunDealLook(const BuiltRun::RunObjects& run, cSectionsManager& sections, RunDealMeetings& met)
{
    cCharacterController& controller = *run.controller;
    cSection* main = sections.m_MainSection.Get();
    if (!run.game->IsRunnerAliveAndRunnerMode() || main == nullptr || main->m_Type != TYPE_STRAIGHT ||
        controller.m_CurrentLane != controller.m_TargetLane)
        return;
    const std::map<int32_t, std::string> pooled = RunDealPooled(sections);
    OrvexEngine::Ref<OrvexEngine::Transform> holder = controller.m_RunnerHolder->get_transform();
    const OrvexEngine::Vector3 forward = holder->get_forward();
    const OrvexEngine::Vector3 right = holder->get_right();
    const int lane = int(controller.m_TargetLane);
    for (int each = 0; each < 3; ++each)
    {
        const OrvexEngine::Vector3 at = holder->get_position() + right * (2.0f * float(each - lane));
        for (float height : {0.3f, 0.9f, 1.45f})
        {
            OrvexEngine::RaycastHit hit;
            if (!OrvexEngine::Physics::Raycast(OrvexEngine::Vector3{at.x, height, at.z}, forward, hit,
                                               kRunDealLookAhead, (1 << 0) | (1 << 22)))
                continue;
            const float distance = run.game->m_fDistancePerRun + hit.get_distance();
            if (distance > kRunDealMetres)
                continue;
            // The pooled object the collider belongs to, else the collider's own object.
            OrvexEngine::Ref<OrvexEngine::Transform> part = hit.get_collider()->get_transform();
            int32_t id = part->get_gameObject()->GetInstanceID();
            RunDealMet one;
            one.name = Managed::StringToUTF8(part->get_gameObject()->get_name());
            for (OrvexEngine::Ref<OrvexEngine::Transform> up = part; up; up = up->get_parent())
                if (auto found = pooled.find(up->get_gameObject()->GetInstanceID()); found != pooled.end())
                {
                    id = found->first;
                    one.name = found->second;
                    one.dealt = true;
                    break;
                }
            one.lane = each;
            one.distance = distance;
            const OrvexEngine::Vector3 point = hit.get_point();
            one.at = Vector3f(point.x, point.y, point.z);
            met.emplace(std::make_pair(id, each), one);
        }
    }
}

// A box of the world: its centre and half its size on each axis.
struct RunDealBox
{
    Vector3f centre;
    Vector3f half;

    bool Holds(const Vector3f& point) const
    {
        return std::fabs(point.x - centre.x) <= half.x && std::fabs(point.y - centre.y) <= half.y &&
               std::fabs(point.z - centre.z) <= half.z;
    }
};
using RunDealPlaces = std::vector<std::pair<std::string, RunDealBox>>;

// The world boxes of the level's crash fixtures (a little wider, for the rays' hit points on them).
RunDealPlaces RunDealFixturePlaces(std::string& problems)
{
    RunDealPlaces places;
    for (const char* name : BuiltRun::kCrashFixtures)
    {
        GameObject* fixture = FindBootGameObject(name);
        if (fixture == nullptr)
        {
            problems += std::string("no \"") + name + "\" in the level\n";
            continue;
        }
        const Transform& transform = fixture->GetComponent<Transform>();
        places.emplace_back(name, RunDealBox{transform.GetPosition(), transform.GetLocalScale() * 0.5f +
                                                                          Vector3f(0.25f, 0.25f, 0.25f)});
    }
    return places;
}

// A returning player's run from the hub on `seed`, "MainScene" loaded anew, the pilot playing it
// for its first 300 m (40 s at most); what it met, and the level's crash fixtures that were on at
// its start in `onAtStart`. False, with the reason in `problems` (empty before), when it got no
// further.
bool RunDealPlay(uint32_t seed, RunDealMeetings& met, RunDealPlaces& fixtures, std::string& onAtStart,
                 std::string& problems)
{
    using namespace BuiltRun;
    RunObjects run;
    if (!LoadTheRunLevel(seed, run, problems) || !ReturnTheKeptMenuToTheHub(problems) ||
        !WaitForTheHubToTakePlay(run, problems))
        return false;
    // The level keeps its crash fixtures off, also after a run before turned them on.
    for (const char* name : kCrashFixtures)
        if (GameObject* fixture = FindBootGameObject(name); fixture != nullptr && fixture->IsActive())
            onAtStart += std::string("the level's \"") + name + "\" is on at the start of the run on seed " +
                         std::to_string(seed) + "\n";
    fixtures = RunDealFixturePlaces(problems);
    if (!problems.empty())
        return false;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    GameObject* play = FindBootGameObject("Play");
    if (sections == nullptr || play == nullptr)
    {
        problems += "no sections manager or \"Play\"\n";
        return false;
    }
    if (!TapObject(*play, problems) || !StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
    {
        problems += "five seconds after the tap on \"Play\" the run on seed " + std::to_string(seed) +
                    " has not started: " + HubPlayStateText();
        return false;
    }
    const TrackPilot::Pilot pilot;
    for (int frames = 0; run.game->m_fDistancePerRun < kRunDealMetres;)
    {
        if (!run.game->IsRunnerAlive() || frames > 60 * 40)
        {
            problems += "the piloted run on seed " + std::to_string(seed) + " ended at " +
                        std::to_string(run.game->m_fDistancePerRun) + " m (" +
                        (run.game->IsRunnerAlive() ? "alive" : "dead") + "), having met:\n" +
                        RunDealText(met);
            return false;
        }
        RunDealLook(run, *sections, met);
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems);
        if (stepped == 0)
            return false;
        frames += stepped;
    }
    return true;
}

std::string TwoSeedsDealTwoSetsOfObstaclesAndNoneWhereTheFixturesStand()
{
    std::string problems;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    RunDealMeetings met[2];
    for (int run = 0; run < 2; ++run)
    {
        RunDealPlaces fixtures;
        std::string played;
        const bool reached = RunDealPlay(kRunDealSeeds[run], met[run], fixtures, problems, played);
        problems += played;
        if (!reached)
            return problems;
        int dealt = 0;
        for (const auto& [key, one] : met[run])
        {
            dealt += one.dealt;
            for (const auto& [name, place] : fixtures)
                if (place.Holds(one.at))
                    problems += "the run on seed " + std::to_string(kRunDealSeeds[run]) + " met " + one.name +
                                " in lane " + std::to_string(one.lane) + " at " +
                                std::to_string(one.distance) + " m, where the level's \"" + name +
                                "\" stands\n";
        }
        if (dealt < 3)
            problems += "in its first 300 m the run on seed " + std::to_string(kRunDealSeeds[run]) + " met " +
                        std::to_string(dealt) + " dealt obstacles:\n" + RunDealText(met[run]);
        // A check that needs the fixtures turns them on: the next run's level has them off again.
        if (!BuiltRun::SetCrashFixtures(true, problems))
            return problems;
    }
    if (RunDealDealtText(met[0]) == RunDealDealtText(met[1]))
        problems += "the runs on seeds " + std::to_string(kRunDealSeeds[0]) + " and " +
                    std::to_string(kRunDealSeeds[1]) + " met the same obstacles:\n" +
                    RunDealDealtText(met[0]);
    if (!problems.empty())
        problems += "the run on seed " + std::to_string(kRunDealSeeds[0]) + " met:\n" + RunDealText(met[0]) +
                    "the run on seed " + std::to_string(kRunDealSeeds[1]) + " met:\n" + RunDealText(met[1]);
    return problems;
}

// The camera the run's death asked for (the kind of death), -1 without a camera manager.
int RunDealDeathCamera(const BuiltRun::RunObjects& run)
{
    return run.game->m_CameraManager ? run.game->m_CameraManager->m_LastCamera : -1;
}

// A seed whose second section is JUNGLE's straight 01, with its water across the left lane.
constexpr uint32_t kRunDealWaterSeed = 22;

// A player's run from the hub on the seed above, played by the pilot (into the left lane whenever
// the way there is clear) until JUNGLE's straight 01 and 6 m short of its water (past what its sets
// lay; the pilot has dodged the water by then), then swiped back into the water's lane (the left)
// and left there: the runner drowns in it, a water death.
std::string TheJungleStraightsWaterDrownsARunnerInItsLane()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !LoadTheRunLevel(kRunDealWaterSeed, run, problems) ||
        !ReturnTheKeptMenuToTheHub(problems) || !WaitForTheHubToTakePlay(run, problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    GameObject* play = FindBootGameObject("Play");
    if (sections == nullptr || play == nullptr)
        return problems + "no sections manager or \"Play\"\n";
    if (!TapObject(*play, problems) || !StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return problems +
               "five seconds after the tap on \"Play\" the run has not started: " + HubPlayStateText();
    const int drownedBefore = run.stats->GetIntStat(INTSTAT_DEATHS_BY_WATER, STATPERIOD_CURRENT_GAME);
    const TrackPilot::Pilot pilot;
    OrvexEngine::Ref<OrvexEngine::Transform> holder = run.controller->m_RunnerHolder->get_transform();
    OrvexEngine::Ref<OrvexEngine::Transform> water;
    // How far ahead along the heading the water's near edge lies.
    const auto ahead = [&]
    {
        const OrvexEngine::Vector3 to = water->get_position() - holder->get_position();
        const OrvexEngine::Vector3 forward = holder->get_forward();
        return to.x * forward.x + to.z * forward.z - 1.5f;
    };
    for (int frames = 0; !water || ahead() > 6.0f;)
    {
        if (!run.game->IsRunnerAlive() || frames > 60 * 30)
            return problems + "the piloted run did not come near the water of JUNGLE's straight 01 (at " +
                   std::to_string(run.game->m_fDistancePerRun) + " m, " +
                   (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
        cSection* main = sections->m_MainSection.Get();
        if (!water && main != nullptr &&
            Managed::StringToUTF8(main->get_gameObject()->get_name()).rfind("env_JUNGLE_section01", 0) == 0)
            if (OrvexEngine::Ref<OrvexEngine::Transform> meshes =
                    main->get_transform()->Find(Managed::StringNew("Meshes")))
                water = meshes->Find(Managed::StringNew("Water"));
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems, LANE_LEFT);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    const float pilotedTo = run.game->m_fDistancePerRun;
    // Into the left lane, a lane at a time, and on.
    for (int frames = 0; run.controller->m_TargetLane != LANE_LEFT; frames += 3)
    {
        if (frames > 60 || !run.game->IsRunnerAlive())
            return problems + "the runner (camera " + std::to_string(RunDealDeathCamera(run)) +
                   ") did not reach the left lane short of the water (lanes " +
                   std::to_string(int(run.controller->m_CurrentLane)) + " to " +
                   std::to_string(int(run.controller->m_TargetLane)) + ", at " +
                   std::to_string(run.game->m_fDistancePerRun) + " m, the water " + std::to_string(ahead()) +
                   " m on, " + (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
        if (run.controller->m_CurrentLane == run.controller->m_TargetLane ? !Swipe(-300.0f, 0.0f, problems)
                                                                          : !StepFrames(3, problems))
            return problems;
    }
    if (!StepUntil(60 * 5, problems, [&] { return run.game->m_bRunnerDead; }))
        return problems + "five seconds after the swipe into the water's lane the runner is alive at " +
               std::to_string(run.game->m_fDistancePerRun) + " m\n";
    const float left = ahead();
    if (run.stats->GetIntStat(INTSTAT_DEATHS_BY_WATER, STATPERIOD_CURRENT_GAME) != drownedBefore + 1)
        problems += "the runner died (its camera " + std::to_string(RunDealDeathCamera(run)) + ") at " +
                    std::to_string(run.game->m_fDistancePerRun) + " m (piloted to " +
                    std::to_string(pilotedTo) + " m, the water " + std::to_string(left) +
                    " m on), not in the water\n";
    else if (left > 0.5f || left < -4.0f)
        problems += "the runner drowned with the water's near edge " + std::to_string(left) + " m on\n";
    return problems;
}

[[maybe_unused]] const bool kRunDealBodies = BuiltRun::RegisterRunBodies({
    {"RunDealGLTest.TwoSeedsDealTwoSetsOfObstaclesAndNoneWhereTheFixturesStand",
     &TwoSeedsDealTwoSetsOfObstaclesAndNoneWhereTheFixturesStand},
    {"RunDealGLTest.TheJungleStraightsWaterDrownsARunnerInItsLane",
     &TheJungleStraightsWaterDrownsARunnerInItsLane},
});

class RunDealGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(RunDealGLTest, TwoSeedsDealTwoSetsOfObstaclesAndNoneWhereTheFixturesStand)
{
    ExpectTheRunHeld(&TwoSeedsDealTwoSetsOfObstaclesAndNoneWhereTheFixturesStand);
}

TEST_F(RunDealGLTest, TheJungleStraightsWaterDrownsARunnerInItsLane)
{
    ExpectTheRunHeld(&TheJungleStraightsWaterDrownsARunnerInItsLane);
}
} // namespace
