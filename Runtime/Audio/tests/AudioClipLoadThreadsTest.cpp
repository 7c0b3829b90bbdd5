// A clip loading in the background over the real loader, stream and mixer threads: its open ends
// while the sound manager's update polls, and the streamed clip then plays.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/System.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace
{
void PutWord(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Two seconds of a mono PCM16 sine as a WAV file.
std::string WriteBackgroundToneWav(const std::string& path)
{
    const int frames = 88200;
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    PutWord(out, 36u + uint32_t(frames) * 2u, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    for (uint32_t v : {16u, 1u | (1u << 16), 44100u, 88200u, 2u | (16u << 16)})
        PutWord(out, v, 4);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutWord(out, uint32_t(frames) * 2u, 4);
    for (int f = 0; f < frames; ++f)
        PutWord(out, uint16_t(int16_t(std::lround(16000.0 * std::sin(f * 0.0627)))), 2);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    return path;
}

class AudioClipLoadThreadsTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystemRegistry();
        AudioManagerFixture::SetUp();
        AudioKitControl::SetPumped(false); // the real mixer, loader and stream threads
        AudioKitControl::SetCallLogEnabled(false);
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
        m_Folder = (std::filesystem::temp_directory_path() /
                    ("orvex_audio_background_clip_" + std::to_string(getpid())))
                       .string();
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override
    {
        AudioManagerFixture::TearDown();
        std::filesystem::remove_all(m_Folder);
    }
    std::string m_Folder;
};
} // namespace

TEST_F(AudioClipLoadThreadsTest, ABackgroundClipEndsLoadingWhileUpdatePollsAndItsStreamPlays)
{
    const std::string path = WriteBackgroundToneWav(m_Folder + "/tone.resource");
    auto clip = std::make_unique<AudioClip>(kMemBaseObject, kCreateObjectDefault);
    clip->m_Resource = StreamedResource(path, 0, 44 + 88200 * 2);
    clip->m_Channels = 1;
    clip->m_Frequency = 44100;
    clip->m_LoadType = SampleClip::kStreaming;
    clip->m_LoadInBackground = true;
    clip->AfterLoad(0);
    SoundManager& sounds = *m_Manager->GetSoundManager();
    // A channel asked for while it loads waits for the sound.
    SoundChannel channel = clip->CreateChannel(false, 0);
    ASSERT_TRUE(channel.IsValid());
    while (clip->GetLoadState() != SoundHandle::kLoaded)
    {
        ASSERT_NE(clip->GetLoadState(), SoundHandle::kFailed);
        sounds.Update();
        m_Manager->GetFMODSystem()->update();
        std::this_thread::yield();
    }
    // The next updates start the waiting channel; the stream thread then feeds the mixer.
    unsigned int position = 0;
    while (position < 4096)
    {
        sounds.Update();
        ASSERT_TRUE(channel.IsValid());
        if (FMOD::Channel* kit = channel->GetFMODChannel())
        {
            ASSERT_EQ(kit->getPosition(&position, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
        }
        std::this_thread::yield();
    }
    channel->Stop();
    EXPECT_FALSE(channel.IsValid());
    clip->PrepareForDestroy();
    clip.reset();
}

// The sample's clips all name one resource file, each its own range of it: those loading in the
// background open it on the kit's loader thread while the others open it on the main thread. Every
// one of them loads.
TEST_F(AudioClipLoadThreadsTest, ClipsOfOneResourceFileOpenItOnTheLoaderAndTheMainThreadAtOnce)
{
    const std::string tone = WriteBackgroundToneWav(m_Folder + "/tone.wav");
    const uintmax_t toneSize = std::filesystem::file_size(tone);
    // Eight copies of the tone back to back, as the builder packs a file's sounds.
    constexpr int kClips = 8;
    const std::string resource = m_Folder + "/sharedassets0.assets.resource";
    {
        std::vector<char> bytes(toneSize);
        std::FILE* in = std::fopen(tone.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), in), bytes.size());
        std::fclose(in);
        std::FILE* out = std::fopen(resource.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < kClips; ++i)
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        std::fclose(out);
    }
    std::vector<std::unique_ptr<AudioClip>> clips;
    for (int round = 0; round < 4; ++round)
        for (int i = 0; i < kClips; ++i)
        {
            auto clip = std::make_unique<AudioClip>(kMemBaseObject, kCreateObjectDefault);
            clip->m_Resource = StreamedResource(resource, uint64_t(i) * toneSize, toneSize);
            clip->m_Channels = 1;
            clip->m_Frequency = 44100;
            clip->m_LoadType = SampleClip::kDecompressOnLoad;
            clip->m_LoadInBackground = i % 2 == 0;
            clip->AfterLoad(0);
            clips.push_back(std::move(clip));
        }
    SoundManager& sounds = *m_Manager->GetSoundManager();
    for (bool loading = true; loading;)
    {
        loading = false;
        for (const std::unique_ptr<AudioClip>& clip : clips)
        {
            ASSERT_NE(clip->GetLoadState(), SoundHandle::kFailed) << clip->m_Resource.m_Offset;
            ASSERT_NE(clip->GetLoadState(), SoundHandle::kNone) << clip->m_Resource.m_Offset;
            loading = loading || clip->GetLoadState() != SoundHandle::kLoaded;
        }
        sounds.Update();
        m_Manager->GetFMODSystem()->update();
        std::this_thread::yield();
    }
    for (std::unique_ptr<AudioClip>& clip : clips)
    {
        clip->PrepareForDestroy();
        clip.reset();
    }
}
