/*
 * Checks how a clip chooses its open mode, how file extensions map to audio types, and how a
 * clip's sound is opened, played and unloaded. The mode cases work on a bare clip's fields with no
 * audio manager, while the load cases run against a started manager and a small WAV file. Those
 * load cases read the kit's call log and the captured messages, both of which are emptied once
 * SetUp is done. A preloaded clip opens in AfterLoad and refuses to unload; one that is not
 * preloaded opens through LoadAudioData and is counted by the sound manager until it is unloaded.
 */
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

#include "Platform/AudioKit/System.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
// One row: the clip fields that GetOpenMode reads, then the mode and handle flags it must give
// back.
struct ClipModeCase
{
    const char* name;
    int loadType;
    int channels;
    int compressionFormat;
    bool tracker;
    bool background;
    FMOD::MODE mode;
    uint32_t flags;
};

// The rows differ in few bits. Mode 0x80 goes with streams, 0x100 with decompressed clips and
// 0x200 with compressed ones. Loading in the background adds 0x10000, so that row is 0x10152, but
// a tracker clip does not get it. The flags are 2 for streams and trackers and 0 otherwise. Six
// channels turn load type 1 into a stream only with compression format 1, not with 0.
const ClipModeCase kClipModeCases[] = {
    {"SurroundCompressedStreams", 1, 6, 1, false, false, 0x80 | 0x52, 2},
    {"SurroundPcmStaysCompressed", 1, 6, 0, false, false, 0x200 | 0x52, 0},
    {"StereoCompressed", 1, 2, 1, false, false, 0x200 | 0x52, 0},
    {"Decompressed", 0, 2, 1, false, false, 0x100 | 0x52, 0},
    {"Streaming", 2, 2, 1, false, false, 0x80 | 0x52, 2},
    {"Tracker", 1, 2, 0, true, false, 0x4200 | 0x52, 2},
    {"TrackerInBackgroundStaysBlocking", 1, 2, 0, true, true, 0x4200 | 0x52, 2},
    {"Background", 0, 2, 0, false, true, 0x10000 | 0x100 | 0x52, 0},
    {"HardwareFormat", 0, 2, 4, false, false, 0x100 | 0x32, 0},
};

// Writes 44 header bytes and 200 data bytes; the 244 in the fixture's StreamedResource is this
// total.
void WriteClipTestWav(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    const unsigned char header[44] = {'R', 'I', 'F',  'F',  36 + 200, 0,   0,    0,    'W', 'A', 'V',
                                      'E', 'f', 'm',  't',  ' ',      16,  0,    0,    0,   1,   0,
                                      1,   0,   0x44, 0xAC, 0,        0,   0x88, 0x58, 1,   0,   2,
                                      0,   16,  0,    'd',  'a',      't', 'a',  200,  0,   0,   0};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 200; ++i)
        out.put(char(i));
}
} // namespace

class AudioClipModeTest : public ::testing::TestWithParam<ClipModeCase>
{
};

TEST_P(AudioClipModeTest, OpensWithItsModeAndHandleFlag)
{
    const ClipModeCase& c = GetParam();
    AudioClip clip(kMemBaseObject, kCreateObjectDefault);
    clip.m_LoadType = c.loadType;
    clip.m_Channels = c.channels;
    clip.m_CompressionFormat = c.compressionFormat;
    clip.m_IsTrackerFormat = c.tracker;
    clip.m_LoadInBackground = c.background;
    FMOD::MODE mode = 0;
    // No row expects mode 0 or flags 9, so an output that GetOpenMode leaves unwritten fails the
    // comparison.
    uint32_t flags = 9;
    ASSERT_TRUE(clip.GetOpenMode(&mode, &flags));
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(flags, c.flags);
}

// The row's name becomes part of the test's name, so it has to be unique and made of characters
// that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, AudioClipModeTest, ::testing::ValuesIn(kClipModeCases),
                         [](const ::testing::TestParamInfo<ClipModeCase>& info) { return info.param.name; });

// The lookup ignores case, and "aac" yields type 0. Having a type does not make a format
// streamable: "ogg" has 14 and is still refused.
TEST(AudioClipExtensionTest, TypesComeFromTheLoweredExtension)
{
    EXPECT_EQ(AudioTypeFromExtension("MP3"), 13);
    EXPECT_EQ(AudioTypeFromExtension("aac"), 0);
    EXPECT_EQ(AudioTypeFromExtension("Ogg"), 14);
    EXPECT_EQ(AudioTypeFromExtension("xm"), 21);
    EXPECT_TRUE(IsStreamableAudioType("wav"));
    EXPECT_FALSE(IsStreamableAudioType("ogg"));
    EXPECT_FALSE(IsStreamableAudioType("aac"));
}

// Each test gets a started audio system and a clip that covers the whole WAV file but is not
// loaded yet, so the test can set its preload and background fields first.
class AudioClipTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystemRegistry();
        AudioManagerFixture::SetUp();
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
        m_Folder = MakeTestFolder("orvex_audio_clip_");
        m_File = m_Folder + "/clip.resource";
        WriteClipTestWav(m_File);
        m_Clip = std::make_unique<AudioClip>(kMemBaseObject, kCreateObjectDefault);
        m_Clip->m_Resource = StreamedResource(m_File, 0, 244);
        m_Clip->m_Channels = 1;
        m_Clip->m_Frequency = 44100;
        // Empties what the start of the audio system logged, so that the first entry a test sees
        // is the clip's own.
        AudioKitControl::TakeCallLog();
        TakeMessages();
    }
    void TearDown() override
    {
        // The clip lets go of its sound while the audio manager is still up; the folder is removed
        // last.
        m_Clip->PrepareForDestroy();
        m_Clip.reset();
        AudioManagerFixture::TearDown();
        std::filesystem::remove_all(m_Folder);
    }
    // Taking the log empties it, so each call counts only the opens since the log was last taken.
    size_t CreateCalls()
    {
        size_t count = 0;
        for (const std::string& line : AudioKitControl::TakeCallLog())
            count += line.rfind("System::createSound", 0) == 0;
        return count;
    }

    std::string m_Folder;
    std::string m_File;
    std::unique_ptr<AudioClip> m_Clip;
};

TEST_F(AudioClipTest, APreloadedClipOpensAtLoadAndPlays)
{
    m_Clip->AfterLoad(0);
    EXPECT_EQ(m_Clip->GetLoadState(), SoundHandle::kLoaded);
    const std::vector<std::string> log = AudioKitControl::TakeCallLog();
    ASSERT_FALSE(log.empty());
    // 0x152 is 0x100 | 0x52, the mode of the decompressed row in the table above.
    EXPECT_EQ(log[0], "System::createSound 0x152 8");
    SoundChannel channel = m_Clip->CreateChannel(true, 4096);
    ASSERT_TRUE(channel.IsValid());
    // The start values begin at 1 and 0, so both must be written: the delay of 4096 given to
    // CreateChannel comes back in the low word with a high word of 0.
    unsigned int high = 1, low = 0;
    EXPECT_EQ(channel->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low), FMOD::RESULT_OK);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 4096u);
    EXPECT_FALSE(m_Clip->UnloadAudioData());
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{
                  "Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData()."});
}

TEST_F(AudioClipTest, ANonPreloadedClipLoadsOnceOnDemandAndUnloads)
{
    m_Clip->m_PreloadAudioData = false;
    m_Clip->AfterLoad(0);
    EXPECT_EQ(CreateCalls(), 0u);
    EXPECT_EQ(m_Clip->GetLoadState(), SoundHandle::kNone);
    EXPECT_TRUE(m_Clip->LoadAudioData());
    // The clip is already loaded, so the second call returns false and opens nothing; the count of
    // 2 below covers both calls.
    EXPECT_FALSE(m_Clip->LoadAudioData());
    EXPECT_EQ(CreateCalls(), 2u); // the container hint, then without
    EXPECT_EQ(m_Clip->GetLoadState(), SoundHandle::kLoaded);
    SoundManager& sounds = *m_Manager->GetSoundManager();
    // The sound manager counts a clip loaded on demand as modified until it is unloaded.
    EXPECT_EQ(sounds.CountModifiedClips(), 1u);
    EXPECT_TRUE(m_Clip->UnloadAudioData());
    EXPECT_EQ(sounds.CountModifiedClips(), 0u);
    EXPECT_EQ(m_Clip->GetLoadState(), SoundHandle::kNone);
    sounds.Update();
    EXPECT_EQ(sounds.CountDisposed(), 0u);
}

TEST_F(AudioClipTest, ALoadedOnDemandClipUnloadsWhenPlayModeEnds)
{
    m_Clip->m_PreloadAudioData = false;
    m_Clip->m_LoadInBackground = true;
    EXPECT_TRUE(m_Clip->LoadAudioData());
    // No update runs after the load starts, so the clip is still loading when play mode ends; the
    // unload then logs its message once and clears the on-demand mark.
    EXPECT_EQ(m_Clip->GetLoadState(), SoundHandle::kLoadingContainer);
    SoundManager::OnExitPlayModeStatic();
    EXPECT_EQ(CountOf(TakeMessages(), "Dynamically unloading a sound that hasn't finished loading yet."), 1u);
    EXPECT_FALSE(m_Clip->IsLoadedOnDemand());
    EXPECT_EQ(m_Manager->GetSoundManager()->CountModifiedClips(), 0u);
}
