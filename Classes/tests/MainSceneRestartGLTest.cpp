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
    cUIManager* ui = cUIManager::GetInstance();
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    const auto ready = [&] {
        return ui->IsPageVisible(Managed::StringNew("HUB")) && !ui->IsWaitingForPages() &&
               run.controller->IsCharacterIdleOnStart() && !sections->m_bInitialLoading && sections->m_MainSection &&
               BuiltRun::TheHubTakesPlay();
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

[[maybe_unused]] const bool kMainSceneRestartBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneRestartGLTest.ARunRestartedAfterTheResultsEndsAsAFreshOne", &ARunRestartedAfterTheResultsEndsAsAFreshOne},
});

class MainSceneRestartGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneRestartGLTest, ARunRestartedAfterTheResultsEndsAsAFreshOne)
{
    ExpectTheRunHeld(&ARunRestartedAfterTheResultsEndsAsAFreshOne);
}
} // namespace
