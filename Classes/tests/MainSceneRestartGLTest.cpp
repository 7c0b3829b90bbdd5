// A second run from the same process, after the results: the first run (the left-only recording)
// dies at its first obstacle and the results show, the results' home button goes back to the hub,
// and a tap on play starts a run at distance 0 on a rebuilt track. Ten seconds of the committed
// recording played on it end in the state (the canonical text's SHA-1) that the same ten seconds
// end in on a "MainScene" loaded fresh: whatever the first run left behind shows as a difference.
//
// The game draws the track from the engine's one random stream, which the first run has moved on:
// both runs take the fixed seed just before the track is built (the level's start, the rebuild as
// the results show) and again just before the tap on play, so that only the game's own state can
// tell them apart.

#include "Classes/tests/RecordedRunTestSupport.h"

#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using RecordedRun::Outcome;

// Ten seconds from the tap on play: the countdown, then the run on the recording's swipes.
constexpr int kRestartRunFrames = 60 * 10;
constexpr int kRestartFirstRunFrameLimit = 60 * 100;

// What the hub shows before the tap: the track as built and the runner at its start.
struct RestartHubState
{
    float distance = -1.0f;
    float speedGained = 0.0f; // not in the text: see RestartSecondRun
    int sectionsPlaced = -1;
    int mainSection = -1;
    int nextTurnIn = -1;
    int lane = -1;
    int phase = -1; // the frame's place in the physics' six-frame pattern
    std::string Text() const
    {
        char text[160];
        std::snprintf(text, sizeof(text), "distance %.2f sections placed %d main section %d next turn in %d lane %d phase %d\n",
                      double(distance), sectionsPlaced, mainSection, nextTurnIn, lane, phase);
        return text;
    }
};

RestartHubState RestartHubNow(const BuiltRun::RunObjects& run)
{
    RestartHubState hub;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    hub.distance = run.game->m_fDistancePerRun;
    hub.speedGained = run.game->m_fSpeedIncreased;
    hub.sectionsPlaced = sections->m_SectionsPlaced;
    hub.mainSection = sections->m_MainSection ? sections->m_MainSection->m_UniqueID : -1;
    hub.nextTurnIn = sections->m_MainSection ? sections->m_MainSection->m_NextTurnIn : -1;
    hub.lane = int(run.controller->m_CurrentLane);
    hub.phase = int(GetDrivenFrameCount() % 6);
    return hub;
}

// The hub's track built as far as it goes before the run: every slot of the track holds a section
// that has made its obstacles (a fresh level's start sections only begin theirs once the hub shows).
bool RestartTrackSettled(cSectionsManager& sections)
{
    if (sections.m_SectionOnScene == nullptr || sections.CanSectionBePlaced())
        return false;
    for (int32_t i = 0; i < sections.m_SectionOnScene->m_Length; ++i)
        if (cSection* section = (*sections.m_SectionOnScene)[i]; section->m_LoadingProgress < cSection::IN_GAME_GEMS)
            return false;
    return true;
}

// Steps frames until the hub's track is settled and the frame is at that place of the physics'
// pattern (any, given -1); false with the reason after ten seconds.
bool RestartWaitAtTheHub(cSectionsManager& sections, int phase, std::string& problems)
{
    if (BuiltRun::StepUntil(600, problems, [&] { return RestartTrackSettled(sections) && (phase < 0 || GetDrivenFrameCount() % 6 == phase); }))
        return true;
    problems += "ten seconds at the hub and the track is not built\n";
    return false;
}

bool RestartLoadTouches(const char* recording, std::vector<TouchRecording::RecordedTouch>& touches, std::string& problems)
{
    std::string error;
    if (TouchRecording::Load(RecordedRun::DataPath(recording), touches, error))
        return true;
    problems += error + "\n";
    return false;
}

// The ten seconds on a "MainScene" loaded fresh: the hub as it stood before the tap, the end state.
bool RestartFreshRun(const std::vector<TouchRecording::RecordedTouch>& touches, RestartHubState& hub, Outcome& outcome,
                     std::string& problems)
{
    return RecordedRun::PlayFromTheHub(
        [&](const std::function<bool(int)>& afterFrame, std::string& playProblems) {
            std::string found;
            const BuiltRun::RunObjects run = BuiltRun::FindRunObjects(found);
            if (!found.empty())
            {
                playProblems += found;
                return false;
            }
            if (!RestartWaitAtTheHub(*run.game->m_SectionsManager, -1, playProblems))
                return false;
            hub = RestartHubNow(run);
            SeedGlobalRandom(1);
            return TouchReplay::Play(touches, kRestartRunFrames, playProblems, afterFrame);
        },
        outcome, problems);
}

// The left-only recording until its results show; the seed taken again after each frame of the
// death until the track has been rebuilt behind the results.
bool RestartFirstRunToTheResults(Outcome& outcome, std::string& problems)
{
    std::vector<TouchRecording::RecordedTouch> touches;
    if (!RestartLoadTouches("RecordedRunLeftOnly.touches", touches, problems))
        return false;
    int rebuildsBefore = -1;
    bool died = false;
    const auto seedUntilRebuilt = [&rebuildsBefore, &died] {
        cGameManager* game = cGameManager::GetInstance();
        if (game == nullptr || !game->m_SectionsManager)
            return;
        died = died || game->m_bRunnerDead;
        if (!died)
            rebuildsBefore = game->m_SectionsManager->m_PrepareGameStartCalls;
        else if (game->m_SectionsManager->m_PrepareGameStartCalls == rebuildsBefore)
            SeedGlobalRandom(1);
    };
    if (!RecordedRun::PlayFromTheHub(
            [&](const std::function<bool(int)>& afterFrame, std::string& playProblems) {
                return TouchReplay::Play(touches, kRestartFirstRunFrameLimit, playProblems, [&](int frame) {
                    const bool more = afterFrame(frame);
                    seedUntilRebuilt();
                    return more;
                });
            },
            outcome, problems))
        return false;
    if (outcome.deathFrame < 0 || outcome.resultsFrame < 0)
    {
        problems += "the first run never reached its results; it ended in:\n" + outcome.state;
        return false;
    }
    // The rebuild comes with the results' first frames.
    cGameManager* game = cGameManager::GetInstance();
    for (int frame = 0; frame < 60 && game->m_SectionsManager->m_PrepareGameStartCalls == rebuildsBefore; ++frame)
        if (!BuiltRun::StepFrames(1, problems))
            return false;
        else
            seedUntilRebuilt();
    if (game->m_SectionsManager->m_PrepareGameStartCalls != rebuildsBefore + 1)
        problems += "the results showed and the track was built " +
                    std::to_string(game->m_SectionsManager->m_PrepareGameStartCalls - rebuildsBefore) + " times\n";
    return problems.empty();
}

// From the results, through their home button and the hub, the ten seconds played on the level
// as the first run left it.
bool RestartSecondRun(const std::vector<TouchRecording::RecordedTouch>& touches, const RestartHubState& freshHub,
                      RestartHubState& hub, std::string& state, std::string& problems)
{
    // The results count up before their buttons take a tap.
    if (!BuiltRun::StepFrames(180, problems) ||
        !TouchReplay::PlayFile(RecordedRun::DataPath("ResultsTapHome.touches"), 60, problems))
        return false;
    if (RecordedRun::VisibleRunPage() != "HUB")
    {
        problems += "after the tap on the results' home button the page is " + RecordedRun::VisibleRunPage() + "\n";
        return false;
    }
    const BuiltRun::RunObjects run = BuiltRun::FindRunObjects(problems);
    if (!problems.empty())
        return false;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems))
        return false;
    // The analytics manager the first run's object carried (the sample has none of its own).
    struct KeptAnalytics
    {
        bool set = false;
        ~KeptAnalytics()
        {
            if (set)
                cAnalyticsManager::s_Instance = nullptr;
        }
    } keptAnalytics;
    if (cAnalyticsManager::GetInstance() == nullptr)
        if (cAnalyticsManager* kept = run.game->get_gameObject()->GetComponent<cAnalyticsManager>().Get())
        {
            cAnalyticsManager::s_Instance = kept;
            keptAnalytics.set = true;
        }
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    const auto ready = [&] {
        return BuiltRun::TheHubIsReadyToPlay(run);
    };
    if (!BuiltRun::StepUntil(600, problems, ready))
    {
        problems += "ten seconds after the results' home button the hub is not ready to play\n";
        return false;
    }
    if (!RestartWaitAtTheHub(*sections, freshHub.phase, problems))
        return false;
    hub = RestartHubNow(run);
    // A fresh level's first run starts with the speed the curve's blend gained while the level
    // loaded (each blending frame asks the game manager for the runner's speed, which adds to the
    // increase; the track's first curve settles it); a restart resets the increase and settles
    // the curve at once. The second run takes the fresh one's gain: what else differs is the
    // first run's.
    if (hub.speedGained != 0.0f)
        problems += "the restart kept a speed increase of " + std::to_string(hub.speedGained) + " m/s\n";
    run.game->m_fSpeedIncreased = freshHub.speedGained;
    int savedBefore[std::size(RecordedRun::kRecordedRunSavedStats)];
    for (size_t i = 0; i < std::size(RecordedRun::kRecordedRunSavedStats); ++i)
        savedBefore[i] = run.stats->GetIntStat(RecordedRun::kRecordedRunSavedStats[i], STATPERIOD_ALL_TIME);
    SeedGlobalRandom(1);
    return TouchReplay::Play(touches, kRestartRunFrames, problems, [&](int) {
        state = RecordedRun::StateText(run, savedBefore);
        return true;
    });
}

std::string ARunRestartedAfterTheResultsEndsAsAFreshOne()
{
    std::string problems;
    std::vector<TouchRecording::RecordedTouch> touches;
    if (!RestartLoadTouches("RecordedRun.touches", touches, problems))
        return problems;
    // The recording's first ten seconds, up to the last lift of the finger in them.
    while (!touches.empty() && (touches.back().frame >= kRestartRunFrames - 1 ||
                                (touches.back().phase != TouchRecording::Phase::kEnded &&
                                 touches.back().phase != TouchRecording::Phase::kCancelled)))
        touches.pop_back();
    RestartHubState freshHub;
    Outcome fresh;
    if (!RestartFreshRun(touches, freshHub, fresh, problems))
        return problems;
    if (fresh.resultsFrame >= 0)
        return problems + "the fresh run reached its results within ten seconds:\n" + fresh.state;

    Outcome first;
    if (!RestartFirstRunToTheResults(first, problems))
        return problems;
    RestartHubState restartedHub;
    std::string restarted;
    if (!RestartSecondRun(touches, freshHub, restartedHub, restarted, problems))
        return problems;

    // The second run starts where a fresh one does: at distance 0 on the start sections.
    if (restartedHub.distance != 0.0f)
        problems += "the second run starts at " + std::to_string(restartedHub.distance) + " m\n";
    if (restartedHub.Text() != freshHub.Text())
        problems += "the hub before the second run:\n  " + restartedHub.Text() + "before a fresh run:\n  " + freshHub.Text();
    if (RecordedRun::Sha1Hex(restarted) != RecordedRun::Sha1Hex(fresh.state))
        problems += "ten seconds after the restart the run is in:\n" + restarted + "ten seconds of a fresh run end in:\n" +
                    fresh.state;
    return problems;
}

// The runner's model as it stands: each transform below its object (itself first), with its local
// position, rotation and scale to 1e-3 and whether it is active, one line each. A particle effect's
// place is left out: it is put where it plays (the footstep dust at the hip at each step).
void RunnerPoseLines(const OrvexEngine::Ref<OrvexEngine::Transform>& transform, const std::string& path, std::string& text)
{
    const bool effect = bool(transform->get_gameObject()->GetComponent<OrvexEngine::ParticleSystem>());
    const OrvexEngine::Vector3 at = effect ? OrvexEngine::Vector3{} : transform->get_localPosition();
    const OrvexEngine::Quaternion turn = transform->get_localRotation();
    const OrvexEngine::Vector3 scale = transform->get_localScale();
    char line[320];
    std::snprintf(line, sizeof(line), "%s %s at %.3f %.3f %.3f turn %.3f %.3f %.3f %.3f scale %.3f %.3f %.3f\n",
                  path.c_str(), transform->get_gameObject()->get_activeSelf() ? "on" : "off", double(at.x), double(at.y),
                  double(at.z), double(turn.x), double(turn.y), double(turn.z), double(turn.w), double(scale.x),
                  double(scale.y), double(scale.z));
    text += line;
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        OrvexEngine::Ref<OrvexEngine::Transform> child = transform->GetChild(i);
        RunnerPoseLines(child, path + "/" + Managed::StringToUTF8(child->get_name()), text);
    }
}

std::string RunnerPoseText(const BuiltRun::RunObjects& run)
{
    if (!run.controller->m_RunnerObject)
        return "no runner model\n";
    std::string text;
    OrvexEngine::Ref<OrvexEngine::Transform> model = run.controller->m_RunnerObject->get_transform();
    RunnerPoseLines(model, Managed::StringToUTF8(model->get_name()), text);
    return text;
}

// How much of the runner shows: the rows of the screen's middle column in the runner's colour, in
// the next frame as the run camera draws it alone (the boot's overlay turns it on over the hub; the
// UI's cameras are left out, so that no page covers the runner). The frame is kept as `keptName`.
int RunnerRowsShown(const char* keptName, std::string& problems)
{
    PngFrameTest::RgbaFrame frame;
    const bool shot = BuiltRun::ShootTheRunCameraAlone(keptName, frame, problems);
    if (!shot)
        return -1;
    int rows = 0;
    for (int y = 0; y < frame.height; ++y)
    {
        const std::array<int, 3> pixel = frame.At(frame.width / 2, y);
        if (pixel[0] > 180 && pixel[1] > 80 && pixel[1] < 160 && pixel[2] < 100)
            ++rows;
    }
    return rows;
}

// The frames from the tap on play whose poses are compared: the countdown and the run's first
// second, before the recording's swipe to the left lane; and the frame of the run's camera intro at
// which the runner's rows are counted.
constexpr int kRunnerPoseFrames = 150;
constexpr int kRunnerShownFrame = 30;
// The idle camera's sway moves the runner's top by up to 2 rows between two frames.
constexpr int kRunnerRowsTolerance = 3;

// The hub after a run shows the runner as a fresh level's hub does, and the next run's first frames
// pose and show it as a fresh level's first run does: nothing of the run's last pose stays on the
// model, and the track's bend, drawn anew for the hub after each run, never buries the runner's legs
// in the floor it stands on.
std::string TheRunnerAfterARunStandsAsOnAFreshLevel()
{
    std::string problems;
    std::vector<TouchRecording::RecordedTouch> touches;
    if (!RestartLoadTouches("RecordedRunLeftOnly.touches", touches, problems))
        return problems;
    std::string freshHub;
    int freshHubRows = -1;
    int freshRunRows = -1;
    std::vector<std::string> freshRun;
    Outcome first;
    if (!RecordedRun::PlayFromTheHub(
            [&](const std::function<bool(int)>& afterFrame, std::string& playProblems) {
                const BuiltRun::RunObjects run = BuiltRun::FindRunObjects(playProblems);
                if (!playProblems.empty())
                    return false;
                freshHub = RunnerPoseText(run);
                freshHubRows = RunnerRowsShown("RunnerOnAFreshHub.png", playProblems);
                SeedGlobalRandom(1);
                return TouchReplay::Play(touches, kRestartFirstRunFrameLimit, playProblems, [&](int frame) {
                    if (frame < kRunnerPoseFrames)
                        freshRun.push_back(RunnerPoseText(run));
                    if (frame == kRunnerShownFrame)
                        freshRunRows = RunnerRowsShown("RunnerInAFreshRun.png", playProblems);
                    return afterFrame(frame);
                });
            },
            first, problems))
        return problems;
    if (first.deathFrame < 0 || first.resultsFrame < 0)
        return problems + "the run never reached its results; it ended in:\n" + first.state;

    // The results count up before their buttons take a tap; home, then the hub at rest.
    if (!BuiltRun::StepFrames(180, problems) ||
        !TouchReplay::PlayFile(RecordedRun::DataPath("ResultsTapHome.touches"), 60, problems))
        return problems;
    const BuiltRun::RunObjects run = BuiltRun::FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (!BuiltRun::StepUntil(600, problems, [&] { return BuiltRun::TheHubIsReadyToPlay(run); }))
        return problems + "ten seconds after the results' home button the hub is not ready to play\n";
    if (!RestartWaitAtTheHub(*sections, -1, problems))
        return problems;
    const std::string hub = RunnerPoseText(run);
    if (hub != freshHub)
        problems += "the runner on the hub after a run:\n" + hub + "on a fresh level's hub:\n" + freshHub;
    const int hubRows = RunnerRowsShown("RunnerOnTheHubAfterARun.png", problems);
    if (hubRows < freshHubRows - kRunnerRowsTolerance)
        problems += "the hub after a run shows " + std::to_string(hubRows) + " rows of the runner, a fresh level's hub " +
                    std::to_string(freshHubRows) + "\n";

    // The recording's touches before the swipe: the tap on play.
    std::vector<TouchRecording::RecordedTouch> tap;
    for (const TouchRecording::RecordedTouch& touch : touches)
        if (touch.frame < kRunnerPoseFrames)
            tap.push_back(touch);
    SeedGlobalRandom(1);
    std::vector<std::string> nextRun;
    int nextRunRows = -1;
    if (!TouchReplay::Play(tap, kRunnerPoseFrames, problems, [&](int frame) {
            nextRun.push_back(RunnerPoseText(run));
            if (frame == kRunnerShownFrame)
                nextRunRows = RunnerRowsShown("RunnerInTheNextRun.png", problems);
            return true;
        }))
        return problems;
    for (size_t frame = 0; frame < nextRun.size() && frame < freshRun.size(); ++frame)
        if (nextRun[frame] != freshRun[frame])
        {
            problems += "frame " + std::to_string(frame) + " from the tap on play of the next run poses the runner so:\n" +
                        nextRun[frame] + "the same frame of a fresh level's first run:\n" + freshRun[frame];
            break;
        }
    if (nextRun.size() != freshRun.size())
        problems += "the runs posed " + std::to_string(freshRun.size()) + " and " + std::to_string(nextRun.size()) + " frames\n";
    if (nextRunRows < freshRunRows - kRunnerRowsTolerance || freshRunRows <= 0)
        problems += "frame " + std::to_string(kRunnerShownFrame) + " of the next run shows " + std::to_string(nextRunRows) +
                    " rows of the runner, of a fresh level's first run " + std::to_string(freshRunRows) + "\n";
    return problems;
}

[[maybe_unused]] const bool kMainSceneRestartBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneRestartGLTest.ARunRestartedAfterTheResultsEndsAsAFreshOne", &ARunRestartedAfterTheResultsEndsAsAFreshOne},
    {"MainSceneRestartGLTest.TheRunnerAfterARunStandsAsOnAFreshLevel", &TheRunnerAfterARunStandsAsOnAFreshLevel},
});

class MainSceneRestartGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneRestartGLTest, ARunRestartedAfterTheResultsEndsAsAFreshOne)
{
    ExpectTheRunHeld(&ARunRestartedAfterTheResultsEndsAsAFreshOne);
}

TEST_F(MainSceneRestartGLTest, TheRunnerAfterARunStandsAsOnAFreshLevel)
{
    ExpectTheRunHeld(&TheRunnerAfterARunStandsAsOnAFreshLevel);
}
} // namespace
