#pragma once
// A recorded run of the built sample, start to results, and the state it ends in: "MainScene"
// loads for a returning player on the fixed seed, the hub shows, and the recording's touches (the
// tap on play, then the swipes) go into the touch table at their frames. The run's end state is
// one canonical text, compared between runs by its SHA-1.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/TouchReplayTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/UI/UIManager.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Game/World/WorldEnums.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamHeader.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace RecordedRun
{
// A file of the tests' data folder (found from the sample's sources: a header's own path may be
// relative to the build folder).
inline std::string DataPath(const char* name)
{
    return (std::filesystem::path(ORVEX_SAMPLE_SOURCES).parent_path().parent_path() / "Classes" / "tests" / "data" / name).string();
}

// SHA-1 over libcrypto, as the web streams' headers take it.
inline std::string Sha1Hex(const std::string& text)
{
    std::string hex;
    Sha1HexDigest(hex, text.data(), text.size());
    return hex;
}

// The page of the run's own that is visible (the results before the game over before the run's
// page before the hub), or "none".
inline std::string VisibleRunPage()
{
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr)
        return "none";
    for (const char* page : {"Results_Results", "GameOver", "InGame", "HUB"})
        if (ui->IsPageVisible(Managed::StringNew(page)))
            return page;
    return "none";
}

// The statistics a run adds to the saved all-time ones, beside the run's own.
constexpr eIntStats kRecordedRunSavedStats[] = {INTSTAT_DISTANCE_RUN, INTSTAT_HIGH_DISTANCE_RUN, INTSTAT_POINTS_SCORED,
                                                INTSTAT_GEMS_COLLECTED, INTSTAT_DEATHS, INTSTAT_JUMP};

// What a run found, as it plays: the environments its sections showed, the state text at the end.
struct Outcome
{
    std::set<int> environments;
    std::string page;
    std::string state;
    std::string coarse;
    float distance = 0.0f;
    int deaths = 0;
    int gems = 0;
    int gemsByColour[3] = {}; // white, red, blue
    int gadgets = 0;
    int sectionsPlaced = 0;
    // The runner's moves: jumps and slides as the run's statistics count them, lane changes taken
    // (the target lane changed) and turns run through alive.
    int jumps = 0;
    int slides = 0;
    int laneChanges = 0;
    int turns = 0;
    int32_t lastCamera = -1;
    int deathFrame = -1;
    int resultsFrame = -1;
};

// The kind of the run's death, by the camera it asked for: "none" without one.
inline std::string DeathKind(const Outcome& outcome)
{
    if (outcome.deathFrame < 0)
        return "none";
    switch (outcome.lastCamera)
    {
    case CAMERA_DEATH_HIT: return "hit";
    case CAMERA_DEATH_SLIDE: return "slide";
    case CAMERA_DEATH_FALL: return "fall";
    case CAMERA_DEATH_STUMBLE: return "stumble";
    default: return "camera " + std::to_string(outcome.lastCamera);
    }
}

// The canonical end state: every figure on its own line, lengths to 0.01 m, the runner to 1e-3.
inline std::string StateText(const BuiltRun::RunObjects& run, const int (&savedBefore)[std::size(kRecordedRunSavedStats)])
{
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    cSection* main = sections != nullptr ? sections->m_MainSection.Get() : nullptr;
    const auto stat = [&](eIntStats s) { return run.stats->GetIntStat(s, STATPERIOD_CURRENT_GAME); };
    const Vector3f at = BuiltRun::PositionOf(*run.player);
    const Vector3f heading = BuiltRun::EulerAnglesOf(*run.player);
    char line[256];
    std::string text;
    std::snprintf(line, sizeof(line), "state %s%s%s\n", run.game->IsRunnerMode() ? "running" : "stopped",
                  run.game->m_bRunnerDead ? " dead" : "", (" " + VisibleRunPage()).c_str());
    text += line;
    std::snprintf(line, sizeof(line), "distance %.2f\nscore %d\n", double(run.game->m_fDistancePerRun), stat(INTSTAT_POINTS_SCORED));
    text += line;
    std::snprintf(line, sizeof(line), "gems %d white %d red %d blue %d\n", stat(INTSTAT_GEMS_COLLECTED),
                  stat(INTSTAT_GEMS_WHITE_COLLECTED), stat(INTSTAT_GEMS_RED_COLLECTED), stat(INTSTAT_GEMS_BLUE_COLLECTED));
    text += line;
    std::snprintf(line, sizeof(line), "gadgets jetpack %d magnet %d cloak %d slomo %d multiplier %d\n",
                  stat(INTSTAT_BOOST_JETPACKS_USED), stat(INTSTAT_BOOST_MAGNET_USED), stat(INTSTAT_BOOST_CLOAK_USED),
                  stat(INTSTAT_BOOST_SLOMO_USED), stat(INTSTAT_BOOST_MULTIPLIER_USED));
    text += line;
    std::snprintf(line, sizeof(line), "deaths %d\nlane %d\n", stat(INTSTAT_DEATHS), int(run.controller->m_CurrentLane));
    text += line;
    std::snprintf(line, sizeof(line), "runner %.3f %.3f %.3f heading %.3f %.3f %.3f\n", double(at.x), double(at.y),
                  double(at.z), double(heading.x), double(heading.y), double(heading.z));
    text += line;
    std::snprintf(line, sizeof(line), "section %d number %d environment %d\nsections placed %d\n",
                  main != nullptr ? main->m_UniqueID : -1, main != nullptr ? main->m_SectionNumberFromName : -1,
                  main != nullptr ? int(main->m_EnvironmentType) : -1, sections != nullptr ? sections->m_SectionsPlaced : -1);
    text += line;
    text += "saved";
    for (size_t i = 0; i < std::size(kRecordedRunSavedStats); ++i)
        text += " " + std::to_string(run.stats->GetIntStat(kRecordedRunSavedStats[i], STATPERIOD_ALL_TIME) - savedBefore[i]);
    text += "\n";
    return text;
}

// Loads "MainScene" anew for a returning player on the fixed seed (unless told not to), waits for the hub to be ready to
// play, and plays the touches (`play` steps the frames: a replay or a recorder) until the results
// have shown for a frame; the outcome holds what the run found. False, with the reason, otherwise.
using PlayFunction = std::function<bool(const std::function<bool(int)>& afterFrame, std::string& problems)>;

inline bool PlayFromTheHub(const PlayFunction& play, Outcome& outcome, std::string& problems,
                           const std::function<void(const BuiltRun::RunObjects&, int)>& eachFrame = {},
                           bool fixedSeed = true)
{
    using namespace BuiltRun;
    // A body before may have left the menu, which outlives the level, mid-run or on the results:
    // back to the hub as its quit button goes, before the level loads anew.
    if (VisibleRunPage() != "HUB")
        if (cEasyMenu* menu = cEasyMenu::GetInstance())
        {
            if (cUIManager* ui = cUIManager::GetInstance())
                ui->HideAllActiveGroups();
            menu->ButtonQuitPressed();
            if (!StepFrames(1, problems))
                return false;
        }
    // Every replay meets the physics' steps on the same frames.
    if (!AlignTheFixedClock(problems))
        return false;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems))
        return false;
    // Without the fixed seed the random state goes on from wherever it stands, as in a second run
    // of one sitting.
    if (fixedSeed)
        SeedGlobalRandom(1);
    if (!LoadLevelAndStart("MainScene", problems))
        return false;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return false;
    cUIManager* ui = cUIManager::GetInstance();
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (ui == nullptr || sections == nullptr)
    {
        problems += "no UI manager or sections manager\n";
        return false;
    }
    // A crash early in a jungle run goes to the analytics manager, which the sample has no object
    // of yet: one on an object of its own for this run, gone after it. Never on the game manager's
    // object: the manager keeps its object across loads, which would keep the whole game manager
    // of this level (its track, timers and pages) into the next run, and the next level's game
    // manager would remove itself.
    struct AddedAnalytics
    {
        OrvexEngine::Ref<OrvexEngine::GameObject> object;
        ~AddedAnalytics()
        {
            if (object)
                OrvexEngine::Object::DestroyImmediate(object);
        }
    } addedAnalytics;
    if (cAnalyticsManager::GetInstance() == nullptr)
    {
        addedAnalytics.object = OrvexEngine::GameObject::New(Managed::StringNew("Analytics Manager"));
        cAnalyticsManager::s_Instance = addedAnalytics.object->AddComponent<cAnalyticsManager>().Get();
    }
    const auto ready = [&] {
        return BuiltRun::TheHubIsReadyToPlay(run);
    };
    if (!StepUntil(600, problems, ready))
    {
        problems += "ten seconds after the level's start the hub is not ready to play (" + BuiltRun::HubPlayStateText() + ")\n";
        return false;
    }
    int32_t previousTarget = int32_t(run.controller->m_TargetLane);
    cSection* previousMain = nullptr;
    int savedBefore[std::size(kRecordedRunSavedStats)];
    for (size_t i = 0; i < std::size(kRecordedRunSavedStats); ++i)
        savedBefore[i] = run.stats->GetIntStat(kRecordedRunSavedStats[i], STATPERIOD_ALL_TIME);
    const bool played = play(
        [&](int frame) {
            cSection* main = sections->m_MainSection.Get();
            if (main != nullptr && run.game->IsRunnerMode())
                outcome.environments.insert(int(main->m_EnvironmentType));
            if (run.game->IsRunnerAliveAndRunnerMode())
            {
                if (int32_t(run.controller->m_TargetLane) != previousTarget)
                    ++outcome.laneChanges;
                if (main != previousMain && previousMain != nullptr && previousMain->m_Type != TYPE_STRAIGHT)
                    ++outcome.turns;
            }
            previousTarget = int32_t(run.controller->m_TargetLane);
            previousMain = main;
            if (outcome.deathFrame < 0 && run.game->m_bRunnerDead)
            {
                outcome.deathFrame = frame;
                outcome.lastCamera = run.game->m_CameraManager ? run.game->m_CameraManager->m_LastCamera : -1;
            }
            // The state as the results come up, before the track is rebuilt behind them.
            if (outcome.resultsFrame < 0 && ui->IsPageVisible(Managed::StringNew("Results_Results")))
            {
                outcome.resultsFrame = frame;
                return false;
            }
            outcome.state = StateText(run, savedBefore);
            outcome.page = VisibleRunPage();
            outcome.distance = run.game->m_fDistancePerRun;
            outcome.deaths = run.stats->GetIntStat(INTSTAT_DEATHS, STATPERIOD_CURRENT_GAME);
            outcome.gems = run.stats->GetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME);
            const eIntStats colours[] = {INTSTAT_GEMS_WHITE_COLLECTED, INTSTAT_GEMS_RED_COLLECTED, INTSTAT_GEMS_BLUE_COLLECTED};
            for (size_t i = 0; i < std::size(colours); ++i)
                outcome.gemsByColour[i] = run.stats->GetIntStat(colours[i], STATPERIOD_CURRENT_GAME);
            outcome.gadgets = 0;
            for (eIntStats gadget : {INTSTAT_BOOST_JETPACKS_USED, INTSTAT_BOOST_MAGNET_USED, INTSTAT_BOOST_CLOAK_USED,
                                     INTSTAT_BOOST_SLOMO_USED, INTSTAT_BOOST_MULTIPLIER_USED})
                outcome.gadgets += run.stats->GetIntStat(gadget, STATPERIOD_CURRENT_GAME);
            outcome.sectionsPlaced = sections->m_SectionsPlaced;
            outcome.jumps = run.stats->GetIntStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME);
            outcome.slides = run.stats->GetIntStat(INTSTAT_SLIDE, STATPERIOD_CURRENT_GAME);
            if (eachFrame)
                eachFrame(run, frame);
            return true;
        },
        problems);
    if (!played)
        return false;
    if (outcome.resultsFrame >= 0)
        outcome.page = "Results_Results";
    std::string environments;
    for (int environment : outcome.environments)
        environments += " " + std::to_string(environment);
    outcome.coarse = "page " + outcome.page + "\nsections placed " + std::to_string(outcome.sectionsPlaced) +
                     "\nenvironments" + environments + "\ngems " + std::to_string(outcome.gems) + " white " + std::to_string(outcome.gemsByColour[0]) + " red " +
                     std::to_string(outcome.gemsByColour[1]) + " blue " + std::to_string(outcome.gemsByColour[2]) +
                     "\ngadgets " + std::to_string(outcome.gadgets) + "\ndeaths " +
                     std::to_string(outcome.deaths) + "\ndeath " + DeathKind(outcome) + "\n";
    return true;
}

// The runner's moves in a run, for a check's message and the recorder's notes.
inline std::string MovesText(const Outcome& outcome)
{
    return "jumps " + std::to_string(outcome.jumps) + " slides " + std::to_string(outcome.slides) + " lane changes " +
           std::to_string(outcome.laneChanges) + " turns " + std::to_string(outcome.turns) + "\n";
}

// The threads of this process that carry that name (the job workers' "OrvexWorker").
inline int CountThreadsNamed(const char* name)
{
    int count = 0;
    std::error_code error;
    for (const std::filesystem::directory_entry& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream in(task.path() / "comm");
        std::string comm;
        if (std::getline(in, comm) && comm == name)
            ++count;
    }
    return count;
}

// The worker count the engine's log line gave at start-up, or -1 without the line.
inline int LoggedJobWorkerCount()
{
    const std::string& console = InProcessBootConsole();
    static const char kLine[] = "Job scheduler started with ";
    const size_t at = console.find(kLine);
    return at == std::string::npos ? -1 : std::atoi(console.c_str() + at + sizeof(kLine) - 1);
}

// Replays a committed recording from the hub (`eachFrame` sees every frame of the run); false with
// the reason.
inline bool ReplayFromTheHub(const char* recording, int frames, Outcome& outcome, std::string& problems,
                             const std::function<void(const BuiltRun::RunObjects&, int)>& eachFrame = {})
{
    std::vector<TouchRecording::RecordedTouch> touches;
    std::string error;
    if (!TouchRecording::Load(DataPath(recording), touches, error))
    {
        problems += error + "\n";
        return false;
    }
    return PlayFromTheHub(
        [&](const std::function<bool(int)>& afterFrame, std::string& playProblems) {
            return TouchReplay::Play(touches, frames, playProblems, afterFrame);
        },
        outcome, problems, eachFrame);
}
} // namespace RecordedRun
