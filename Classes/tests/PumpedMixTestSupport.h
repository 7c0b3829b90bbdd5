#pragma once
// The player's mix pumped along with a built run's frames, as its -audio-output writes it: after
// each frame the mixer renders the blocks that bring its output up to the frames' time, into a
// float stereo WAV file in the run's own folder, read back once its system closes.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/System.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace BuiltRun
{
constexpr int kMixRate = 44100;

struct PumpedMix
{
    FMOD::System* system = nullptr;
    unsigned int block = 1024;
    long frames = 0;
    long rendered = 0;

    // `count` frames of 1/60 s, each followed by its blocks; false when a frame or a block failed.
    bool Step(int count, std::string& problems)
    {
        for (int i = 0; i < count; ++i)
        {
            if (!StepFrames(1, problems))
                return false;
            ++frames;
            const long due = frames * kMixRate / 60;
            while (system != nullptr && rendered + long(block) <= due)
            {
                if (!AudioKitControl::RenderBlocks(system, 1))
                {
                    problems += "the mixer did not render a block\n";
                    return false;
                }
                rendered += long(block);
            }
        }
        return true;
    }
    // Frames until `done` holds, at most `limit`; false when it never did or a frame failed.
    template <class Done> bool StepUntil(int limit, std::string& problems, Done done)
    {
        for (int i = 0; i < limit && !done(); ++i)
            if (!Step(1, problems))
                return false;
        return done();
    }
};

// Where a body's mix goes: a file of this program's run folder, which goes when the program ends
// (shards and trees running side by side each have their own).
inline std::filesystem::path MixFile(const char* name)
{
    return BuiltRunTest::RunFolder() / name;
}

// Both channels' samples, interleaved, of the float stereo WAV; empty, with a problem, when the
// file is not one.
inline std::vector<float> ReadMixSamples(const std::filesystem::path& wav, std::string& problems)
{
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kHeader = 58;
    if (bytes.size() < kHeader || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(50, 4, "data") != 0 ||
        (bytes.size() - kHeader) % 8 != 0)
    {
        problems += "the mix " + wav.string() + " is not a float stereo WAV (" + std::to_string(bytes.size()) + " bytes)\n";
        return {};
    }
    std::vector<float> samples((bytes.size() - kHeader) / 4);
    std::memcpy(samples.data(), bytes.data() + kHeader, samples.size() * sizeof(float));
    return samples;
}
} // namespace BuiltRun
