// 32 looping voices into one 1024-frame stereo block: WAV samples, compressed Ogg samples (each
// channel decodes on the mixer thread) and Ogg streams (the stream thread decodes) through the
// kit's channels, against a naive loop adding 32 PCM buffers, and against ov_read decoding the
// same 32 x 1024 frames.

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/Sound.h"
#include "Platform/AudioKit/System.h"
#include "Platform/AudioKit/tests/AudioKitToneFiles.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Shared by the kit's runs and both baselines, so that all of them handle the same number of
// voices. The gain of 1 / kVoices follows from it too.
constexpr int kVoices = 32;
constexpr unsigned kVoiceFrames = 1024;
constexpr int kToneFrames = 44100; // one second per voice, looping

// The two flags choose the file and the way it is opened: ogg selects the encoder, while stream
// overrides it in the choice of mode. Making the files and opening the sounds happens before the
// timed loop, so only rendering is measured.
void KitVoices(benchmark::State& state, bool ogg, bool stream = false)
{
    AudioKitControl::Reset();
    AudioKitControl::SetPumped(true);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->init(64, 0, nullptr);
    std::vector<FMOD::Sound*> sounds;
    for (int v = 0; v < kVoices; ++v)
    {
        // The last argument runs from 220 for voice 0 to 530 for voice 31, so no two voices share
        // the same data. The bytes go away at the end of the iteration while the sound plays on,
        // which relies on MODE_OPENMEMORY keeping a copy of its own.
        const std::vector<unsigned char> bytes =
            ogg ? MakeToneOgg(kToneFrames, 2, 220.0 + 10.0 * v) : MakeToneWav(kToneFrames, 2, 220.0 + 10.0 * v);
        FMOD::CREATESOUNDEXINFO info;
        info.cbsize = sizeof info;
        info.length = unsigned(bytes.size());
        FMOD::Sound* sound = nullptr;
        const unsigned int mode = FMOD::MODE_OPENMEMORY | FMOD::MODE_LOOP_NORMAL |
                                  (stream ? FMOD::MODE_CREATESTREAM
                                   : ogg  ? FMOD::MODE_CREATECOMPRESSEDSAMPLE
                                          : FMOD::MODE_CREATESAMPLE);
        system->createSound(reinterpret_cast<const char*>(bytes.data()), mode, &info, &sound);
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD::CHANNEL_FREE, sound, false, &channel);
        // With 32 voices at 1/32 each, even full-scale peaks that coincide add up to no more than
        // 1.0.
        channel->setVolume(1.0f / kVoices);
        sounds.push_back(sound);
    }
    for (auto _ : state)
        AudioKitControl::RenderBlocks(system, 1);
    system->release();
    AudioKitControl::Reset();
}

// BENCHMARK registers a function taking only the state, so these wrappers fix the flags.
void KitVoicesWav(benchmark::State& state)
{
    KitVoices(state, false);
}

void KitVoicesOgg(benchmark::State& state)
{
    KitVoices(state, true);
}

void KitVoicesOggStream(benchmark::State& state)
{
    KitVoices(state, true, true);
}

// The baseline: 32 interleaved PCM16 stereo buffers added into one float block.
void NaiveAdd32(benchmark::State& state)
{
    // Interleaved stereo: 44100 frames make 88200 samples per buffer.
    std::vector<std::vector<int16_t>> buffers(kVoices, std::vector<int16_t>(size_t(kToneFrames) * 2));
    for (int v = 0; v < kVoices; ++v)
        for (size_t i = 0; i < buffers[size_t(v)].size(); ++i)
            buffers[size_t(v)][i] = int16_t((i * 7 + size_t(v) * 13) % 2000) ;
    std::vector<float> out(kVoiceFrames * 2);
    size_t at = 0;
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        // The factor turns PCM16 into floats and applies the same 1/32 volume that the kit's
        // channels get, in one multiplication.
        for (const std::vector<int16_t>& buffer : buffers)
            for (size_t i = 0; i < out.size(); ++i)
                out[i] += float(buffer[at + i]) * (1.0f / 32768.0f / kVoices);
        // The modulus is 88200 - 2048 = 86152, so a whole block fits from any start: the highest
        // possible index is 86151 + 2047 = 88198. After 86016 the start wraps to 88064 - 86152 =
        // 1912. Both numbers are even, so a block begins on a left sample.
        at = (at + out.size()) % (buffers[0].size() - out.size());
        benchmark::DoNotOptimize(out.data());
    }
}

// A read cursor over bytes owned elsewhere, passed to vorbisfile as its data source. The position
// counts bytes from the start.
struct BenchOggMemory
{
    const std::vector<unsigned char>* bytes;
    size_t at;
};

// Follows fread: it hands out whole items only and returns their count. With 10 bytes left, a
// request for 5 items of 4 bytes copies 8 and returns 2. At the end it returns 0, which vorbisfile
// takes as end of file, and the test for a zero size avoids a division by zero.
size_t BenchOggRead(void* to, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<BenchOggMemory*>(source);
    const size_t items = size == 0 ? 0 : std::min(count, (memory->bytes->size() - memory->at) / size);
    std::memcpy(to, memory->bytes->data() + memory->at, items * size);
    memory->at += items * size;
    return items;
}

// Follows fseek, with SEEK_END counted from the size of the data. Returning 0 marks the source as
// seekable, which the rewind in OvRead32 needs.
int BenchOggSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* memory = static_cast<BenchOggMemory*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(memory->at) : ogg_int64_t(memory->bytes->size());
    memory->at = size_t(base + offset);
    return 0;
}

long BenchOggTell(void* source)
{
    return long(static_cast<BenchOggMemory*>(source)->at);
}

// The decode alone: ov_read of 1024 stereo frames from each of 32 streams, looping at the end.
void OvRead32(benchmark::State& state)
{
    std::vector<std::vector<unsigned char>> files;
    for (int v = 0; v < kVoices; ++v)
        files.push_back(MakeToneOgg(kToneFrames, 2, 220.0 + 10.0 * v));
    // Both vectors get their full size up front, since each opened stream holds a pointer to its
    // cursor and a reallocation would leave it dangling.
    std::vector<BenchOggMemory> memories(kVoices);
    std::vector<OggVorbis_File> streams(kVoices);
    // No close callback: the bytes belong to files, so ov_clear has nothing to close.
    const ov_callbacks callbacks = {&BenchOggRead, &BenchOggSeek, nullptr, &BenchOggTell};
    for (int v = 0; v < kVoices; ++v)
    {
        memories[size_t(v)] = {&files[size_t(v)], 0};
        ov_open_callbacks(&memories[size_t(v)], &streams[size_t(v)], nullptr, 0, callbacks);
    }
    // Four bytes per frame: two channels of 16-bit samples, 4096 bytes in all.
    std::vector<char> pcm(kVoiceFrames * 4);
    for (auto _ : state)
    {
        for (OggVorbis_File& stream : streams)
        {
            size_t done = 0;
            int section = 0;
            while (done < pcm.size())
            {
                // Asks for little-endian, 16-bit, signed samples. One call may return far less
                // than requested, so the loop gathers bytes until the block is full.
                const long got = ov_read(&stream, pcm.data() + done, int(pcm.size() - done), 0, 2, 1, &section);
                // Zero means the end of the stream and a negative value an error. Either way the
                // stream rewinds and the same block goes on filling, which makes the tone loop.
                if (got <= 0)
                {
                    ov_raw_seek(&stream, 0);
                    continue;
                }
                done += size_t(got);
            }
        }
        benchmark::DoNotOptimize(pcm.data());
    }
    // Destroying the vector would not free the decoder's own allocations, as OggVorbis_File is a
    // plain C struct.
    for (OggVorbis_File& stream : streams)
        ov_clear(&stream);
}
} // namespace

BENCHMARK(KitVoicesWav);
BENCHMARK(KitVoicesOgg);
BENCHMARK(KitVoicesOggStream);
BENCHMARK(NaiveAdd32);
BENCHMARK(OvRead32);
