// The mix a player hears stays within full scale: the hub's music and ambience, then a run started
// with a tap on "Play" that nobody steers, its crash and the game over, rendered pumped into a WAV
// file block by block with the frames (as the player's -audio-output writes it), on an audio system
// the check brings up for its run and gives back afterwards. No sample of either channel lies
// beyond 1.0, and the hub's loop alone leaves room for the run's sounds on top of it.

#include "Classes/tests/PumpedMixTestSupport.h"

#include "Game/World/AudioManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/AudioClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// What lies beyond full scale in samples [from, to) (interleaved), for a check's message.
std::string RunMixClipping(const std::vector<float>& samples, size_t from, size_t to, const char* part)
{
    size_t over = 0;
    float peak = 0.0f;
    for (size_t i = from; i < to && i < samples.size(); ++i)
    {
        peak = std::max(peak, std::fabs(samples[i]));
        over += std::fabs(samples[i]) > 1.0f ? 1 : 0;
    }
    if (over == 0)
        return {};
    return std::string("in ") + part + " " + std::to_string(over) + " samples lie beyond full scale (peak " +
           std::to_string(peak) + ")\n";
}

std::string TheHubAndARunWithItsCrashStayWithinFullScale()
{
    using namespace BuiltRun;
    std::string problems;
    if (!ReturnTheKeptMenuToTheHub(problems))
        return problems;
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;

    const std::filesystem::path wav = MixFile("RunMixLevelGLTest-mix.wav");
    std::filesystem::remove(wav);
    AudioKitControl::SetOutputFile(wav.string());
    AudioKitControl::SetPumped(true);
    GetAudioManager().ReloadFMOD();
    PumpedMix mix;
    mix.system = GetAudioManager().GetFMODSystem();
    int blocks = 0;
    if (!GetAudioManager().IsAudioUp() || mix.system->getDSPBufferSize(&mix.block, &blocks) != FMOD::RESULT_OK ||
        mix.block == 0)
        problems += "the pumped audio system did not come up\n";

    RunObjects run;
    SeedGlobalRandom(1);
    if (problems.empty() && LoadLevelAndStart("MainScene", problems))
        run = FindRunObjects(problems);
    // The camera manager's Start mutes the listener until the loading screen reports the game
    // started; that screen finished with the boot's load, so the level loaded anew here gets the
    // player's listener back as that report gives it.
    OrvexEngine::AudioListener::set_volume(1.0f);
    long hubFrom = -1, hubTo = -1, runFrom = -1;
    GameObject* play = FindBootGameObject("Play");
    if (problems.empty() && play == nullptr)
        problems += "no \"Play\" button in the hub\n";
    if (problems.empty() && !mix.StepUntil(600, problems, [&] { return TheHubIsReadyToPlay(run); }))
        problems += "ten seconds after the level's start the hub is not ready to play\n" + HubPlayStateText();
    // Two seconds of the hub's loop, then the run from a tap on "Play" to its crash and a second of
    // the game over.
    if (problems.empty())
    {
        hubFrom = mix.rendered;
        for (int i = 0; i < 120 && problems.empty(); ++i)
            mix.Step(1, problems);
        hubTo = mix.rendered;
    }
    if (problems.empty() && TapPopupsAway(problems) && TapObject(*play, problems))
    {
        runFrom = mix.rendered;
        if (!mix.StepUntil(60 * 60, problems, [&] { return run.game->m_bRunnerDead; }))
            problems += "a minute after the tap on \"Play\" the runner nobody steers has not crashed\n";
        else if (!mix.StepUntil(600, problems, [&] { return !run.game->IsRunnerMode(); }))
            problems += "ten seconds after the crash the run has not ended\n";
        for (int i = 0; i < 60 && problems.empty(); ++i)
            mix.Step(1, problems);
    }

    // The mix is complete once its system closes; the real-time system comes back for the next bodies.
    AudioKitControl::SetOutputFile("");
    AudioKitControl::SetPumped(false);
    GetAudioManager().ReloadFMOD();
    if (!problems.empty())
        return problems;

    const std::vector<float> samples = ReadMixSamples(wav, problems);
    if (samples.size() / 2 < size_t(mix.rendered))
        return problems + "the mix holds " + std::to_string(samples.size() / 2) + " frames of the " +
               std::to_string(mix.rendered) + " rendered\n";
    problems += RunMixClipping(samples, 0, size_t(runFrom) * 2, "the hub");
    problems += RunMixClipping(samples, size_t(runFrom) * 2, samples.size(), "the run, its crash and the game over");
    // The hub's loop sounds, and leaves headroom for the sounds a run plays over it.
    double sum = 0.0;
    for (size_t i = size_t(hubFrom) * 2; i < size_t(hubTo) * 2; ++i)
        sum += double(samples[i]) * double(samples[i]);
    const double rms = std::sqrt(sum / double(std::max<long>(1, (hubTo - hubFrom) * 2)));
    if (!(rms > 0.02 && rms < 0.25))
        problems += "the hub's loop plays at RMS " + std::to_string(rms) + "\n";
    // The run's own sounds (steps, the crash) are heard over the loop: the check measured them.
    const auto peakOf = [&](size_t from, size_t to) {
        float peak = 0.0f;
        for (size_t i = from; i < to && i < samples.size(); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    };
    const float hubPeak = peakOf(size_t(hubFrom) * 2, size_t(hubTo) * 2);
    const float runPeak = peakOf(size_t(runFrom) * 2, samples.size());
    if (!(runPeak > 1.2f * hubPeak))
        problems += "the run peaks at " + std::to_string(runPeak) + " over the hub's " + std::to_string(hubPeak) +
                    ": its sounds are not heard\n";
    std::filesystem::remove(wav);
    return problems;
}

[[maybe_unused]] const bool kRunMixLevelBodies = BuiltRun::RegisterRunBodies({
    {"RunMixLevelGLTest.TheHubAndARunWithItsCrashStayWithinFullScale", &TheHubAndARunWithItsCrashStayWithinFullScale},
});

class RunMixLevelGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(RunMixLevelGLTest, TheHubAndARunWithItsCrashStayWithinFullScale)
{
    ExpectTheRunHeld(&TheHubAndARunWithItsCrashStayWithinFullScale);
}
} // namespace
