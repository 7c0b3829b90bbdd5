// The committed recording of a minute's run on the built sample (data/RecordedRun.touches): from
// the hub a tap on play, the countdown, then the recorded swipes into the turns, around, over and
// under the obstacles, through the jungle into the base with its red and blue gems, and into an
// obstacle. Its end state, one canonical text, is the same in a fresh process, played twice over in
// one process after any other runs there (the bodies in any order) and in fresh processes with 0, 1
// and 3 job workers and the player's own count (by its SHA-1), and its coarse figures are the
// committed ones (data/RecordedRun.figures). A recording that swipes into the left lane and never
// jumps dies at the first obstacle there, the crate's hit (the level's crash fixture, turned on);
// the game over's countdown runs out (the continue declined) and the results show. A player that
// never swipes into a turn dies at the first turn's wall.
//
// Two frames of the recorded run, played in a fresh process of their own on the small phone (150 x
// 266), are checked against their committed golden images (data/RecordedRunMidRun.png and
// data/RecordedRunResults.png; each channel within 8, at most 1% of the pixels beyond): the frame
// 20 s into the replay, the HUD over the track (its score text reading the run's score), and the
// results page once its counters have settled. The run camera is switched on as the boot's overlay does (idle in the built runs, it
// leaves the world black otherwise). A re-recording of the run remakes both:
// ORVEX_UPDATE_GOLDEN_IMAGES=1 in the environment writes the frames as the new golden images (look
// at them before committing them). The frames are kept beside the test program.
//
// ORVEX_RECORD_RUN=<file> in the environment plays the run by looking at the track instead and
// writes the touches it sent as a new recording, with what it ended in beside it as <file>.ended
// (look at the figures before committing it).

#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/RecordedRunTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/UI/UIManager.h"
#include "Game/UI/UITextAndEffects.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Game/UI/ResultsCounters.h"
#include "Game/World/WorldEnums.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{
namespace fs = std::filesystem;
using RecordedRun::Outcome;

// The recorded run: about a minute from the tap on play to the results; its player dodges for 55 s
// (longer, up to 80 s, until it has taken a gem of each colour: the red and blue ones lie in the
// base, which a track may reach late), then runs into what comes, and the game over's countdown
// runs out. A replay stops at the results.
constexpr int kRecordedRunFrameLimit = 60 * 100;
constexpr int kRecordedRunDodgeUntil = 60 * 55;
constexpr int kRecordedRunDodgeAtMost = 60 * 80;
// The fewest moves of each kind the minute holds.
constexpr int kRecordedRunLeastJumps = 1;
constexpr int kRecordedRunLeastSlides = 1;
constexpr int kRecordedRunLeastLaneChanges = 8;
constexpr int kRecordedRunLeastTurns = 2;
// The replay's frame of the mid-run golden image (frame 0 holds the tap on play): 20 s in, well
// past the countdown and before the death.
constexpr int kRecordedRunGoldenMidRunFrame = 60 * 20;
constexpr int kRecordedRunGoldenChannelTolerance = 8;
// How far ahead the recorder looks for gems to steer to, in metres.
constexpr float kRecordedRunGemLookAhead = 30.0f;

// Where the bodies leave their state texts for the parent's checks: beside the sample bundle, also
// for a shared run that another suite's test started.
fs::path RecordedRunStates()
{
    if (const char* inherited = std::getenv("ORVEX_RECORDED_RUN_STATES"))
        return fs::path(inherited);
    const char* bundle = std::getenv("ORVEX_BUILT_RUN_TEST_BUNDLE");
    if (bundle == nullptr)
        return fs::path();
    const fs::path states = fs::path(bundle).parent_path() / "recorded-run-states";
    std::error_code error;
    fs::create_directories(states, error);
    return states;
}

void RecordedRunKeep(const char* name, const std::string& text)
{
    if (!RecordedRunStates().empty())
        std::ofstream(RecordedRunStates() / name, std::ios::binary) << text;
}

std::string RecordedRunRead(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The committed recording played from the hub: its outcome, the state text also kept under `name`
// where the parent gave a folder (a shared run started by another suite's test has none).
std::string RecordedRunPlayAndKeep(const char* name, Outcome& outcome)
{
    std::string problems;
    if (!RecordedRun::ReplayFromTheHub("RecordedRun.touches", kRecordedRunFrameLimit, outcome, problems))
        return problems;
    RecordedRunKeep(name, outcome.state);
    RecordedRunKeep((std::string(name) + ".coarse").c_str(), outcome.coarse);
    return problems;
}

std::string TheRecordedRunEndsInTheCommittedFigures()
{
    Outcome outcome;
    std::string problems = RecordedRunPlayAndKeep("first", outcome);
    if (!problems.empty())
        return problems;
    // What the minute must hold whatever its figures: a dozen sections over two environments, gems
    // of each colour, a gadget, one death by an obstacle and the results.
    if (outcome.sectionsPlaced < 12 || outcome.environments.size() < 2)
        problems += "the run placed " + std::to_string(outcome.sectionsPlaced) + " sections in " +
                    std::to_string(outcome.environments.size()) + " environments\n";
    for (int colour = 0; colour < 3; ++colour)
        if (outcome.gemsByColour[colour] <= 0)
            problems += "the run collected no gem of colour " + std::to_string(colour) + "\n";
    if (outcome.gadgets < 1)
        problems += "the run took no gadget\n";
    if (outcome.deaths != 1 || outcome.deathFrame < 0 || outcome.resultsFrame < 0)
        problems += "the run did not end in one death and the results\n";
    // The runner switches lanes, jumps, slides and turns on the recorded swipes.
    if (outcome.jumps < kRecordedRunLeastJumps || outcome.slides < kRecordedRunLeastSlides ||
        outcome.laneChanges < kRecordedRunLeastLaneChanges || outcome.turns < kRecordedRunLeastTurns)
        problems += "the runner's moves: " + RecordedRun::MovesText(outcome);
    const std::string committed = RecordedRunRead(RecordedRun::DataPath("RecordedRun.figures"));
    if (outcome.coarse != committed)
        problems += "the run's coarse figures:\n" + outcome.coarse + "the committed ones:\n" + committed + "its state:\n" +
                    outcome.state;
    // On the way into the base the runner's water-effects trigger crosses the light switch (layer
    // 30) of the base's first straight, which sets the main light by the section it is on.
    const cGameManager* game = cGameManager::GetInstance();
    const cSectionsManager* sections = game != nullptr ? game->m_SectionsManager.Get() : nullptr;
    if (sections == nullptr || sections->m_SwitchMainLightCalls < 1)
        problems += "the run into the base crossed no light switch\n";
    return problems;
}

// Played twice over in one process, after whatever other bodies the shared run played before it:
// the second run's state text has the first's hash (the test compares both with a fresh process's).
std::string TheRecordedRunPlayedTwiceEndsInTheSameState()
{
    Outcome once;
    Outcome twice;
    std::string problems = RecordedRunPlayAndKeep("once", once);
    if (problems.empty())
        problems = RecordedRunPlayAndKeep("twice", twice);
    if (problems.empty() && (once.state.empty() || RecordedRun::Sha1Hex(twice.state) != RecordedRun::Sha1Hex(once.state)))
        problems += "the first run ended in:\n" + once.state + "the second in:\n" + twice.state;
    return problems;
}

// The recording of a fresh process (its own child), kept under the worker count's name, with the
// worker count the start-up logged and the number of worker threads that run beside it.
std::string TheRecordedRunInAFreshProcess()
{
    const char* inherited = std::getenv("ORVEX_RECORDED_RUN_FRESH_NAME");
    const std::string name = inherited != nullptr ? inherited : "fresh";
    RecordedRunKeep((name + ".workers").c_str(), std::to_string(RecordedRun::LoggedJobWorkerCount()) + " logged, " +
                                                     std::to_string(RecordedRun::CountThreadsNamed("OrvexWorker")) +
                                                     " running");
    Outcome outcome;
    return RecordedRunPlayAndKeep(name.c_str(), outcome);
}

// Swiped into the left lane after the countdown, never jumping, with the level's crash fixtures
// turned on: the crate across the left and middle lanes at z 60 is the first obstacle there, a
// "Collision_Hit": the hit death, then the results; a tap on their home button
// (data/ResultsTapHome.touches) ends the run into the saved statistics and shows the hub.
std::string ALeftOnlyRecordingDiesAtTheFirstObstacle()
{
    std::string problems;
    Outcome outcome;
    bool turnedOn = false, fixturesOn = false;
    if (!RecordedRun::ReplayFromTheHub("RecordedRunLeftOnly.touches", kRecordedRunFrameLimit, outcome, problems,
                                       [&](const BuiltRun::RunObjects&, int) {
                                           if (!turnedOn)
                                               fixturesOn = BuiltRun::SetCrashFixtures(true, problems);
                                           turnedOn = true;
                                       }))
        return problems;
    if (!fixturesOn)
        return problems;
    if (outcome.deathFrame < 0)
        return problems + "the runner never died; the run ended in:\n" + outcome.state;
    if (outcome.lastCamera != static_cast<int32_t>(CAMERA_DEATH_HIT))
        problems += "the death's camera is " + std::to_string(outcome.lastCamera) + ", not the hit death's\n";
    if (!(outcome.distance > 30.0f && outcome.distance < 70.0f))
        problems += "the runner died at " + std::to_string(outcome.distance) + " m, not at the crate\n";
    if (outcome.resultsFrame < 0)
        problems += "the results never showed\n";
    if (outcome.deaths != 1)
        problems += "the run counted " + std::to_string(outcome.deaths) + " deaths\n";
    // The results' home button ends the run: its statistics reach the saved ones, the hub shows.
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::s_Instance;
    if (stats == nullptr || !problems.empty())
        return problems + (stats == nullptr ? "no statistics component\n" : "");
    const int distanceBefore = stats->GetIntStat(INTSTAT_DISTANCE_RUN, STATPERIOD_ALL_TIME);
    const int deathsBefore = stats->GetIntStat(INTSTAT_DEATHS, STATPERIOD_ALL_TIME);
    // The results count up before their buttons take a tap; the notice of a new best score (a run
    // longer than any before it in the process) comes over them first and is tapped away.
    if (!BuiltRun::StepFrames(180, problems) || !BuiltRun::TapPopupsAway(problems) ||
        !TouchReplay::PlayFile(RecordedRun::DataPath("ResultsTapHome.touches"), 60, problems))
        return problems;
    if (RecordedRun::VisibleRunPage() != "HUB")
        problems += "after the tap on the results' home button the page is " + RecordedRun::VisibleRunPage() + "\n";
    const int distance = stats->GetIntStat(INTSTAT_DISTANCE_RUN, STATPERIOD_ALL_TIME) - distanceBefore;
    const int deaths = stats->GetIntStat(INTSTAT_DEATHS, STATPERIOD_ALL_TIME) - deathsBefore;
    if (distance != int(outcome.distance) || deaths != 1)
        problems += "the saved statistics took " + std::to_string(distance) + " m and " + std::to_string(deaths) +
                    " deaths from the run of " + std::to_string(outcome.distance) + " m\n";
    return problems;
}

// Plays from the hub with the tap on play and then the moves `decide` answers each frame, swiped
// through the touch table; `eachFrame` sees every frame of the run. False with the reason.
bool RecordedRunPlayThePilot(TouchReplay::Recorder& recorder, Outcome& outcome, std::string& problems,
                             const std::function<TrackPilot::Move(const BuiltRun::RunObjects&, int)>& decide,
                             const std::function<void(const BuiltRun::RunObjects&, int)>& eachFrame = {},
                             bool fixedSeed = true, const std::function<bool()>& enough = {})
{
    const BuiltRun::RunObjects* current = nullptr;
    return RecordedRun::PlayFromTheHub(
        [&](const std::function<bool(int)>& afterFrame, std::string& playProblems) {
            for (int frame = 0; frame < kRecordedRunFrameLimit; ++frame)
            {
                if (frame == 0)
                {
                    recorder.Touch(TouchRecording::Phase::kBegan, 105.0f, 183.0f);
                    recorder.Touch(TouchRecording::Phase::kStationary, 105.0f, 183.0f);
                    recorder.Touch(TouchRecording::Phase::kEnded, 105.0f, 183.0f);
                }
                else if (current != nullptr && recorder.Idle())
                    if (const TrackPilot::Move move = decide(*current, frame); move != TrackPilot::Move::kNone)
                    {
                        float dx = 0.0f, dy = 0.0f;
                        TrackPilot::SwipeOf(move, dx, dy);
                        recorder.Swipe(75.0f, 133.0f, dx, dy);
                    }
                if (!recorder.Step(playProblems))
                    return false;
                if (!afterFrame(frame) || (enough && enough()))
                    break;
            }
            // The finger is never left down at the end.
            while (!recorder.Idle())
                if (!recorder.Step(playProblems))
                    return false;
            return true;
        },
        outcome, problems,
        [&](const BuiltRun::RunObjects& run, int frame) {
            current = &run;
            if (eachFrame)
                eachFrame(run, frame);
        },
        fixedSeed);
}

// A player that dodges whatever stands in its lane but never swipes into a turn: the wall past the
// first turn's bend, across its blocked lanes, ends the run there in the hit death; the results
// show.
std::string AMissedTurnEndsTheRunAtTheTurnsWall()
{
    std::string problems;
    Outcome outcome;
    TouchReplay::Recorder recorder;
    const TrackPilot::Pilot pilot;
    int32_t firstTurn = -1;
    int32_t deathSection = -1;
    const bool played = RecordedRunPlayThePilot(
        recorder, outcome, problems,
        [&](const BuiltRun::RunObjects& run, int) { return pilot.Decide(run, *run.game->m_SectionsManager, -1, true, false); },
        [&](const BuiltRun::RunObjects& run, int) {
            cSection* main = run.game->m_SectionsManager->m_MainSection.Get();
            if (main == nullptr)
                return;
            if (deathSection < 0 && run.game->m_bRunnerDead)
                deathSection = main->m_UniqueID;
            if (firstTurn < 0 && main->m_Type != TYPE_STRAIGHT && run.game->IsRunnerMode())
                firstTurn = main->m_UniqueID;
        });
    if (!played)
        return problems;
    if (outcome.deathFrame < 0)
        return "the runner never died; the run ended in:\n" + outcome.state;
    if (firstTurn < 0 || deathSection != firstTurn)
        problems += "the runner died on section " + std::to_string(deathSection) + ", the first turn is section " +
                    std::to_string(firstTurn) + "; the run ended in:\n" + outcome.state;
    if (outcome.lastCamera != static_cast<int32_t>(CAMERA_DEATH_HIT))
        problems += "the death's camera is " + std::to_string(outcome.lastCamera) + ", not the hit death's\n";
    if (outcome.deaths != 1 || outcome.resultsFrame < 0)
        problems += "the run counted " + std::to_string(outcome.deaths) + " deaths and the results " +
                    (outcome.resultsFrame < 0 ? "never showed\n" : "showed\n");
    return problems;
}

// Each section's set as laid in a run, by its placing number: its objects by name at their place in
// the section, in the order laid; recorded once the section has laid them all.
using RecordedRunTrack = std::map<int32_t, std::string>;

void RecordedRunNoteTheTrack(cSectionsManager& sections, RecordedRunTrack& track)
{
    for (int32_t i = 0; sections.m_SectionOnScene != nullptr && i < sections.m_SectionOnScene->m_Length; ++i)
    {
        cSection* section = (*sections.m_SectionOnScene)[i];
        if (section == nullptr || section->m_LoadingProgress != cSection::ALL_COMPLETE ||
            section->m_SectionsPlacedBefore < 2 || track.count(section->m_SectionsPlacedBefore) != 0)
            continue;
        std::string objects = ":";
        for (int32_t j = 0; section->m_ObjectsPooled != nullptr && j < section->m_ObjectsPooled->m_Size; ++j)
        {
            OrvexEngine::GameObject* object =
                *static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(section->m_ObjectsPooled, j));
            if (object == nullptr)
                continue;
            const OrvexEngine::Vector3 at = object->get_transform()->get_localPosition();
            char place[64];
            std::snprintf(place, sizeof(place), " (%.1f %.1f %.1f)", double(at.x), double(at.y), double(at.z));
            objects += " " + Managed::StringToUTF8(object->get_name()) + place;
        }
        track[section->m_SectionsPlacedBefore] = objects;
    }
}

std::string RecordedRunTrackText(const RecordedRunTrack& track)
{
    std::string text;
    for (const auto& [placed, objects] : track)
        text += "  " + std::to_string(placed) + " " + objects + "\n";
    return text;
}

// The track's pilot from the hub until `sections` sections past the first two have laid their sets
// (or the run ends); the sets laid.
bool RecordedRunDealtTrack(bool fixedSeed, size_t sections, RecordedRunTrack& track, std::string& problems)
{
    Outcome outcome;
    TouchReplay::Recorder recorder;
    const TrackPilot::Pilot pilot;
    return RecordedRunPlayThePilot(
        recorder, outcome, problems,
        [&](const BuiltRun::RunObjects& run, int) { return pilot.Decide(run, *run.game->m_SectionsManager); },
        [&](const BuiltRun::RunObjects& run, int) { RecordedRunNoteTheTrack(*run.game->m_SectionsManager, track); },
        fixedSeed, [&] { return track.size() >= sections; });
}

// Two runs from the hub in one sitting deal two tracks: the random state, seeded once (by the clock
// at start-up; here seed 1, for a check that repeats), goes on into the second run, whose sections
// draw other sets (each section's slot has three, of three patterns). Two runs on the fixed seed, as
// the replays and the fixed frame time's runs take it, deal the same track, object for object.
std::string TwoRunsInOneSittingDealTwoTracksAndTheFixedSeedOneTrack()
{
    constexpr size_t kSections = 8;
    std::string problems;
    RecordedRunTrack first, second, again;
    if (!RecordedRunDealtTrack(true, kSections, first, problems) || !RecordedRunDealtTrack(false, kSections, second, problems) ||
        !RecordedRunDealtTrack(true, kSections, again, problems))
        return problems;
    if (first.size() < 5 || second.size() < 5)
        return problems + "too few sections laid their sets:\nthe first run\n" + RecordedRunTrackText(first) +
               "the second\n" + RecordedRunTrackText(second);
    // The sections both runs laid, set against set.
    int compared = 0, differ = 0;
    for (const auto& [placed, objects] : first)
        if (auto found = second.find(placed); found != second.end())
        {
            ++compared;
            differ += found->second != objects;
        }
    if (differ * 3 < compared)
        problems += "of " + std::to_string(compared) + " sections the second run laid " + std::to_string(differ) +
                    " unlike the first:\nthe first run\n" + RecordedRunTrackText(first) + "the second\n" +
                    RecordedRunTrackText(second);
    if (again != first)
        problems += "on the fixed seed again the run laid another track:\nthen\n" + RecordedRunTrackText(first) + "now\n" +
                    RecordedRunTrackText(again);
    return problems;
}

// The player the recording was made from: the track's pilot (turns, lanes, jumps and slides), going
// over and under what it can rather than around it, so that the minute holds each kind of move, and
// into the lane of the gems and gadgets ahead; from 55 s on (later, at most 80 s, while it lacks a gem
// of some colour) it takes only the turns and runs into the next obstacle it sees.
std::string RecordTheRun()
{
    const char* output = std::getenv("ORVEX_RECORD_RUN");
    if (output == nullptr)
        return {};
    std::string problems;
    Outcome outcome;
    TouchReplay::Recorder recorder;
    TrackPilot::Pilot pilot;
    pilot.overAndUnder = true;
    if (!RecordedRunPlayThePilot(recorder, outcome, problems, [&](const BuiltRun::RunObjects& run, int frame) {
            // Into the lane of the gems ahead whenever the way there is clear: the track lays its
            // gems in any lane, and a runner that keeps the lane it dodged into may pass them all.
            int gemLane = TrackPilot::PilotGemLane(*run.controller, kRecordedRunGemLookAhead);
            if (gemLane < 0)
                gemLane = TrackPilot::PilotGemLane(*run.controller, kRecordedRunGemLookAhead, true);
            const bool everyColour = run.stats->GetIntStat(INTSTAT_GEMS_WHITE_COLLECTED, STATPERIOD_CURRENT_GAME) > 0 &&
                                     run.stats->GetIntStat(INTSTAT_GEMS_RED_COLLECTED, STATPERIOD_CURRENT_GAME) > 0 &&
                                     run.stats->GetIntStat(INTSTAT_GEMS_BLUE_COLLECTED, STATPERIOD_CURRENT_GAME) > 0;
            const bool dodge = frame <= kRecordedRunDodgeUntil || (!everyColour && frame <= kRecordedRunDodgeAtMost);
            return pilot.Decide(run, *run.game->m_SectionsManager, gemLane, dodge);
        }))
        return problems;
    std::ofstream(output, std::ios::binary) << TouchRecording::Write(
        recorder.Touches(), "# A whole run from the hub on the small phone (150 x 266 pixels): the tap on play, then\n"
                            "# the swipes. Frame, phase, x and y in screen pixels from the bottom left.\n");
    // What it ended in, beside the recording, to look at before committing it.
    std::ofstream(std::string(output) + ".ended", std::ios::binary)
        << recorder.Touches().size() << " touches; the death at frame " << outcome.deathFrame
        << "; the runner's moves: " << RecordedRun::MovesText(outcome)
        << "the coarse figures:\n" << outcome.coarse << "the state:\n" << outcome.state;
    return problems;
}

// The frame drawn after `step` steps the player, copied to `to`; the problem's text, or "".
std::string RecordedRunShoot(const fs::path& to, const std::function<bool()>& step)
{
    QueueScreenshot("MainSceneRecordedRunGLTest-shot.png", 1);
    const fs::path shot = GetPendingScreenshotPath();
    if (!step())
        return "the frames after the screenshot's request did not run\n";
    WaitForScreenshotWriter();
    std::error_code error;
    fs::copy_file(shot, to, fs::copy_options::overwrite_existing, error);
    if (error || !fs::exists(to) || fs::file_size(to) == 0)
        return "no screenshot at " + shot.string() + "\n";
    return "";
}

// The results page's counters (score, distance, gems) have counted up and show their values.
bool RecordedRunResultsSettled()
{
    using OrvexEngine::Object;
    Managed::Array<Object*>* counters =
        Object::FindObjectsOfType(Managed::ClassGetSystemType(Managed::ClassOf<cDisplayRunScore>()));
    if (counters == nullptr || counters->m_Length == 0)
        return false;
    for (int i = 0; i < counters->m_Length; ++i)
    {
        const cDisplayRunScore* counter = static_cast<const cDisplayRunScore*>((*counters)[i]);
        if (counter->m_Score != counter->m_TargetScore || !counter->m_bTextShown ||
            counter->m_TextShowsScore != counter->m_Score)
            return false;
    }
    cUIManager* ui = cUIManager::GetInstance();
    return ui != nullptr && !ui->IsWaitingForPages();
}

// What is wrong with the in-run page's score text, which shows the run's score as it counts.
std::string RecordedRunScoreTextProblem(const BuiltRun::RunObjects& run)
{
    cUIManager* ui = cUIManager::GetInstance();
    cUIPageGroup* inGame = ui != nullptr ? ui->FindGroup(Managed::StringNew("InGame")) : nullptr;
    if (inGame == nullptr)
        return "no in-run page\n";
    Managed::Array<cTextValue*>* values = inGame->GetComponentsInChildren<cTextValue>();
    for (int32_t i = 0; i < values->m_Length; ++i)
    {
        cTextValue* value = (*values)[i];
        if (value->m_TextType != cTextValue::TYPE_SCORE)
            continue;
        const int score = run.stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_CURRENT_GAME);
        const std::string shown =
            value->m_Text && value->m_Text->get_text() != nullptr ? Managed::StringToUTF8(value->m_Text->get_text()) : "";
        if (score <= 0 || shown != std::to_string(score))
            return "the in-run score text reads \"" + shown + "\" at a score of " + std::to_string(score) + "\n";
        return "";
    }
    return "the in-run page shows no score\n";
}

// The recording played in a fresh process: the frame drawn at the replay's fixed mid-run frame and
// that of the results once settled, left in the states folder as "mid-run.png" and "results.png".
std::string TheRecordedRunsGoldenFrames()
{
    std::string problems;
    const fs::path states = RecordedRunStates();
    if (states.empty())
        return "no folder for the frames\n";
    std::vector<TouchRecording::RecordedTouch> touches;
    std::string error;
    if (!TouchRecording::Load(RecordedRun::DataPath("RecordedRun.touches"), touches, error))
        return error + "\n";
    Outcome outcome;
    std::string midRun = "the mid-run frame never came\n";
    fs::path midRunShot;
    const bool played = RecordedRun::PlayFromTheHub(
        [&](const std::function<bool(int)>& afterFrame, std::string& playProblems) {
            return TouchReplay::Play(touches, kRecordedRunFrameLimit, playProblems, afterFrame);
        },
        outcome, problems,
        [&](const BuiltRun::RunObjects& run, int frame) {
            // The boot's overlay, idle in the built runs, switches the run camera on once the game
            // has loaded; without it the world draws nothing.
            if (frame == 0 && run.game->m_CameraManager)
                run.game->m_CameraManager->GameStarted();
            // Asked for after the frame before, the shot is of this one; the writer is waited for
            // a few frames later, which the run does not see.
            if (frame == kRecordedRunGoldenMidRunFrame - 1)
            {
                QueueScreenshot("MainSceneRecordedRunGLTest-shot.png", 1);
                midRunShot = GetPendingScreenshotPath();
            }
            else if (frame == kRecordedRunGoldenMidRunFrame)
            {
                midRun = GetPendingScreenshotPath().empty() ? "" : "the mid-run shot was not taken on its frame\n";
                if (!run.game->IsRunnerAliveAndRunnerMode() || RecordedRun::VisibleRunPage() != "InGame")
                    midRun += "at the mid-run frame the runner is not running on the HUD (page " +
                              RecordedRun::VisibleRunPage() + ")\n";
                midRun += RecordedRunScoreTextProblem(run);
            }
            else if (frame == kRecordedRunGoldenMidRunFrame + 3)
                WaitForScreenshotWriter();
        });
    if (!played)
        return problems;
    problems += midRun;
    std::error_code copyError;
    if (!midRunShot.empty())
        fs::copy_file(midRunShot, states / "mid-run.png", fs::copy_options::overwrite_existing, copyError);
    if (midRunShot.empty() || copyError || !fs::exists(states / "mid-run.png"))
        problems += "no mid-run screenshot at " + midRunShot.string() + "\n";
    // The frames are those of the committed run.
    const std::string committed = RecordedRunRead(RecordedRun::DataPath("RecordedRun.figures"));
    if (outcome.coarse != committed)
        problems += "the run's coarse figures:\n" + outcome.coarse + "the committed ones:\n" + committed;
    if (outcome.resultsFrame < 0)
        return problems + "the results never showed\n";
    if (!BuiltRun::StepUntil(600, problems, &RecordedRunResultsSettled))
        return problems + "ten seconds after the results showed their counters have not settled\n";
    // A half second more for what the page plays after its counters.
    problems += RecordedRunShoot(states / "results.png", [&] { return BuiltRun::StepFrames(30, problems); });
    return problems;
}

[[maybe_unused]] const bool kMainSceneRecordedRunBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneRecordedRunGLTest.TheRecordedRunEndsInTheCommittedFigures", &TheRecordedRunEndsInTheCommittedFigures},
    {"MainSceneRecordedRunGLTest.TheRecordedRunPlayedTwiceInOneProcessEndsInTheSameState",
     &TheRecordedRunPlayedTwiceEndsInTheSameState},
    {"MainSceneRecordedRunGLTest.ALeftOnlyRecordingDiesAtTheFirstObstacle", &ALeftOnlyRecordingDiesAtTheFirstObstacle},
    {"MainSceneRecordedRunGLTest.AMissedTurnEndsTheRunAtTheTurnsWall", &AMissedTurnEndsTheRunAtTheTurnsWall},
    {"MainSceneRecordedRunGLTest.RecordTheRun", &RecordTheRun},
    {"MainSceneRecordedRunGLTest.TwoRunsInOneSittingDealTwoTracksAndTheFixedSeedOneTrack",
     &TwoRunsInOneSittingDealTwoTracksAndTheFixedSeedOneTrack},
});

class MainSceneRecordedRunGLTest : public BuiltRun::BuiltRunTest
{
protected:
    static void SetUpTestSuite()
    {
        BuiltRunTest::SetUpTestSuite();
        if (std::getenv("ORVEX_RECORDED_RUN_STATES") == nullptr && !s_Bundle.empty())
        {
            const fs::path states = s_Bundle.parent_path() / "recorded-run-states";
            fs::create_directories(states);
            setenv("ORVEX_RECORDED_RUN_STATES", states.c_str(), 1);
        }
    }

    // The recording in a child of its own whose engine is asked for that many job workers
    // ("-job-workers"; negative: the player's own count); its state text's hash.
    static std::string FreshProcessHash(int workers)
    {
        const std::string name = FreshName(workers);
        setenv("ORVEX_RECORDED_RUN_FRESH_NAME", name.c_str(), 1);
        const fs::path results = s_Bundle.parent_path() / ("runs-" + name);
        fs::create_directories(results);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                InProcessBootJobWorkers() = workers;
                BootAndRunTheBodies({&TheRecordedRunInAFreshProcess}, results);
            },
            testing::ExitedWithCode(0), "the built runs ended");
        EXPECT_EQ(RecordedRunRead(results / "0"), "");
        // The player logs the count it runs on, and that many workers run.
        const int expected = workers >= 0 ? workers : DefaultJobWorkerCount();
        EXPECT_EQ(RecordedRunRead(RecordedRunStates() / (name + ".workers")),
                  std::to_string(expected) + " logged, " + std::to_string(expected) + " running")
            << name;
        const std::string state = RecordedRunRead(RecordedRunStates() / name);
        return state.empty() ? std::string() : RecordedRun::Sha1Hex(state);
    }

    static std::string FreshName(int workers)
    {
        return workers >= 0 ? "fresh-" + std::to_string(workers) : std::string("fresh-default");
    }

    // The frame left in the states folder as `name` against the golden image data/`golden`; the
    // frame is kept beside the test program as `kept`.
    static void ExpectTheGoldenFrame(const char* name, const char* golden, const char* kept)
    {
        const fs::path shot = RecordedRunStates() / name;
        PngFrameTest::RgbaFrame frame;
        ASSERT_TRUE(PngFrameTest::ReadPng(shot, frame)) << "no frame at " << shot;
        PngFrameTest::KeepFrame(shot, kept);
        PngFrameTest::RgbaFrame expected;
        ASSERT_TRUE(PngFrameTest::ReadGoldenImage(shot, RecordedRun::DataPath(golden), expected))
            << "no golden image " << golden << "; the frame is kept as " << kept;
        ASSERT_EQ(frame.width, expected.width) << golden;
        ASSERT_EQ(frame.height, expected.height) << golden;
        const PngFrameTest::PixelsBeyond beyond =
            PngFrameTest::CountPixelsBeyond(frame, expected, kRecordedRunGoldenChannelTolerance);
        EXPECT_LE(beyond.count, long(frame.width) * frame.height / 100)
            << beyond.count << " pixels differ from " << golden << " by more than " << kRecordedRunGoldenChannelTolerance
            << " in a channel, for example\n"
            << beyond.firstFew << "the frame is kept as " << kept;
    }
};

TEST_F(MainSceneRecordedRunGLTest, TheRecordedRunEndsInTheCommittedFigures)
{
    ExpectTheRunHeld(&TheRecordedRunEndsInTheCommittedFigures);
}

// After the other bodies of the shared run (in any order), with no run to settle what they left:
// the state a fresh process ends in. The fresh child comes first: a child of this test counts its
// death tests from the test's start.
TEST_F(MainSceneRecordedRunGLTest, TheRecordedRunPlayedTwiceInOneProcessEndsInTheSameState)
{
    const std::string fresh = FreshProcessHash(1);
    ASSERT_FALSE(fresh.empty());
    ExpectTheRunHeld(&TheRecordedRunPlayedTwiceEndsInTheSameState);
    for (const char* name : {"once", "twice"})
    {
        const std::string state = RecordedRunRead(RecordedRunStates() / name);
        EXPECT_EQ(state.empty() ? std::string() : RecordedRun::Sha1Hex(state), fresh)
            << "the shared run's " << name << " ended in:\n" << state << "a fresh process in:\n"
            << RecordedRunRead(RecordedRunStates() / "fresh-1");
    }
}

// Each fresh process is a death test of its own (the shared run is not asked for here: a child
// counts this test's death tests from its start). No workers (a processor of one: every job
// inline), one, three and the player's own count end alike.
TEST_F(MainSceneRecordedRunGLTest, TheRecordedRunInFreshProcessesWithNoneOneThreeAndTheDefaultJobWorkersEndsInTheSameState)
{
    const std::string none = FreshProcessHash(0);
    ASSERT_FALSE(none.empty());
    for (int workers : {1, 3, -1})
    {
        const std::string hash = FreshProcessHash(workers);
        EXPECT_EQ(hash, none) << "without workers:\n" << RecordedRunRead(RecordedRunStates() / "fresh-0") << "with "
                              << FreshName(workers) << ":\n" << RecordedRunRead(RecordedRunStates() / FreshName(workers));
    }
    EXPECT_EQ(RecordedRunRead(RecordedRunStates() / "fresh-0.coarse"), RecordedRunRead(RecordedRun::DataPath("RecordedRun.figures")));
}

// In a child of its own: a shared run's frames follow what the bodies before it there left behind.
TEST_F(MainSceneRecordedRunGLTest, TheRecordedRunsMidRunAndResultsFramesMatchTheGoldenImages)
{
    const fs::path results = s_Bundle.parent_path() / "runs-golden";
    fs::create_directories(results);
    // A repeated run checks its own frames, never those an earlier round left.
    fs::remove(RecordedRunStates() / "mid-run.png");
    fs::remove(RecordedRunStates() / "results.png");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootAndRunTheBodies({&TheRecordedRunsGoldenFrames}, results), testing::ExitedWithCode(0),
                "the built runs ended");
    EXPECT_EQ(RecordedRunRead(results / "0"), "");
    ExpectTheGoldenFrame("mid-run.png", "RecordedRunMidRun.png", "MainSceneRecordedRunGLTest-mid-run.png");
    ExpectTheGoldenFrame("results.png", "RecordedRunResults.png", "MainSceneRecordedRunGLTest-results.png");
}

TEST_F(MainSceneRecordedRunGLTest, ALeftOnlyRecordingDiesAtTheFirstObstacle)
{
    ExpectTheRunHeld(&ALeftOnlyRecordingDiesAtTheFirstObstacle);
}

TEST_F(MainSceneRecordedRunGLTest, AMissedTurnEndsTheRunAtTheTurnsWall)
{
    ExpectTheRunHeld(&AMissedTurnEndsTheRunAtTheTurnsWall);
}

TEST_F(MainSceneRecordedRunGLTest, TwoRunsInOneSittingDealTwoTracksAndTheFixedSeedOneTrack)
{
    ExpectTheRunHeld(&TwoRunsInOneSittingDealTwoTracksAndTheFixedSeedOneTrack);
}

TEST_F(MainSceneRecordedRunGLTest, RecordTheRun)
{
    if (std::getenv("ORVEX_RECORD_RUN") == nullptr)
        GTEST_SKIP() << "ORVEX_RECORD_RUN names no file to record into";
    ExpectTheRunHeld(&RecordTheRun);
}
} // namespace
