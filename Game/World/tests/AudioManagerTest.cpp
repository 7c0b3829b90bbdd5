// The audio manager over the audio kit, pumped one block per frame so that the sources' time,
// isPlaying and the end of a clip move with the frames: channel choice around looping sounds,
// duplicates, delays, the chained run music, the music fade, the ambience change and the switches.
// Clips are tones written by the test; resource loads are answered from the test's table.
#include "Game/UI/tests/UITestSupport.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include "Game/Run/AnimationController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/IngameSound.h"
#include "Game/Run/tests/RunEngineManagersTestSupport.h"
#include "Game/World/AudioManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/AudioKit/AudioKitControl.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ResourcesInternalCalls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace UITest
{
namespace
{
constexpr int kAudioTestRate = 44100;
// One mixer block per frame.
constexpr float kAudioTestFrame = 1024.0f / kAudioTestRate;

// Writes a mono 16-bit PCM WAV file with the plain 44-byte header. Provide counts on exactly that
// size when it describes the file to the clip, so an added chunk would have to be allowed for
// there.
void WriteAudioTestTone(const std::string& path, int frames)
{
    std::ofstream out(path, std::ios::binary);
    // The bytes are taken out by shifting, lowest first, so the file is little-endian whatever the
    // byte order of the machine.
    auto le32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.put(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&](uint32_t v)
    {
        out.put(char(v & 0xFF));
        out.put(char((v >> 8) & 0xFF));
    };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first eight bytes: 36 bytes of header follow it, then two per
    // sample. A 0.1 s tone has 4410 samples, so this writes 36 + 8820 = 8856.
    le32(36 + uint32_t(frames) * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, the sample rate, the bytes per second at
    // two bytes a sample, two bytes per sample frame and 16 bits per sample.
    le32(16);
    le16(1);
    le16(1);
    le32(kAudioTestRate);
    le32(kAudioTestRate * 2);
    le16(2);
    le16(16);
    out.write("data", 4);
    le32(uint32_t(frames) * 2);
    // A 440 Hz sine at half of full scale. The listening test asks for peaks above 0.2, so the
    // tone has to stay well clear of that.
    for (int i = 0; i < frames; ++i)
        le16(uint16_t(
            int16_t(std::lround(0.5 * 32767.0 * std::sin(2.0 * M_PI * 440.0 * i / kAudioTestRate)))));
}

// The resources the test answers with, by path; loads and unloads are written down.
struct AudioTestResources
{
    // Holds the wrappers that loads answer with. It also serves TearDown as the list of native
    // clips to destroy.
    std::map<std::string, OrvexEngine::AudioClip*> clips;
    std::vector<std::string> asyncLoads;
    int loads = 0;
    int unloads = 0;
    // Requests count as done unless a test says otherwise, so only a test about waiting has to
    // touch this.
    bool requestsDone = true;
};
AudioTestResources& AudioResources()
{
    static AudioTestResources resources;
    return resources;
}
// Each call is counted, including one for an unknown path, which gets null. The voice tests
// compare this count before and after a switch of characters.
Managed::ObjectHeader* AudioTestLoad(Managed::StringObject* path, Managed::ObjectHeader*)
{
    ++AudioResources().loads;
    auto found = AudioResources().clips.find(Managed::StringToUTF8(path));
    return found != AudioResources().clips.end() ? found->second : nullptr;
}
Managed::ObjectHeader* AudioTestLoadAsync(Managed::StringObject* path, Managed::ObjectHeader* type)
{
    AudioResources().asyncLoads.push_back(Managed::StringToUTF8(path));
    auto* request = static_cast<OrvexEngine::ResourceRequest*>(
        Managed::ObjectNew(Managed::ClassOf<OrvexEngine::ResourceRequest>()));
    request->m_Path = path;
    request->m_Type = type;
    return request;
}
bool AudioTestIsDone(ScriptingObjectPtr)
{
    return AudioResources().requestsDone;
}
// Only the count changes. The clip stays alive in the table, so a set that was unloaded can be
// loaded again.
void AudioTestUnload(Managed::ObjectHeader*)
{
    ++AudioResources().unloads;
}

} // namespace

class AudioManagerTest : public UIPageTest
{
protected:
    // At about 23.2 ms a frame, 0.1 s ends during the fifth frame, 2.0 s lasts some 86 frames and
    // 0.3 s brings a change of track after about a dozen.
    static constexpr float kSoundSeconds = 0.1f;
    static constexpr float kLongSoundSeconds = 2.0f;
    static constexpr float kRunMusicSeconds = 0.3f;

    void SetUp() override
    {
        UIPageTest::SetUp();
        RegisterAudioInternalCalls();
        RegisterResourcesInternalCalls();
        RegisterTimeInternalCalls();
        // The registry is made just once per process: TearDown leaves it in place, so later tests
        // find it here.
        if (GetFileSystem() == nullptr)
            CreateFileSystemRegistry();
        m_Engine = std::make_unique<RunEngineManagers>();
        // The scripts' frame is made as long as one mixer block, so script time and sound time
        // advance together.
        m_Ui->World().Driver().SetFrameDelta(double(kAudioTestFrame));
        // The process ID and the test's name keep the folders of tests running side by side apart.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("orvex_game_audio_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        AudioKitControl::Reset();
        // Pumped, the mix advances when AudioFrame asks for a block and not with real time, which
        // makes positions and clip ends repeatable.
        AudioKitControl::SetPumped(true);
        // The output is chosen before the mixer starts in AfterLoad below, so the file holds the
        // mix from its first block.
        if (m_Listen)
            AudioKitControl::SetOutputFile((m_Folder / "mix.wav").string());
        m_Mixer = std::make_unique<AudioManager>(kMemBaseObject, kCreateObjectDefault);
        // The mixer takes its place in the manager table before it starts, so code that looks it
        // up there during or after the start finds it.
        SetManagerPtrByIndex(kManagerIndexAudioManager, m_Mixer.get());
        m_Mixer->AfterLoad(0);
        ASSERT_TRUE(m_Mixer->IsAudioUp());
        // Cleared before the Provide calls below, which fill the table and name their files by its
        // size.
        AudioResources() = AudioTestResources{};
        m_StandIns = std::make_unique<InternalCallStandIns>();
        m_StandIns->Put("OrvexEngine.Resources::Load(System.String,System.Type)",
                        reinterpret_cast<InternalCallFunction>(&AudioTestLoad));
        m_StandIns->Put("OrvexEngine.Resources::LoadAsync(System.String,System.Type)",
                        reinterpret_cast<InternalCallFunction>(&AudioTestLoadAsync));
        m_StandIns->Put("OrvexEngine.AsyncOperation::get_isDone()",
                        reinterpret_cast<InternalCallFunction>(&AudioTestIsDone));
        m_StandIns->Put("OrvexEngine.Resources::UnloadAsset(OrvexEngine.Object)",
                        reinterpret_cast<InternalCallFunction>(&AudioTestUnload));

        // Every common sound a tenth of a second, MAGNET_LOOP and METAL_JUMP two seconds (so they
        // play on while a test looks), the run music 0.3 s, the ambiences a second.
        for (int i = 0; i < cAudioManager::kCommonSounds; ++i)
        {
            const float seconds = i == METAL_JUMP || i == MAGNET_LOOP ? kLongSoundSeconds : kSoundSeconds;
            Provide(cAudioManager::SoundPath(i), seconds);
        }
        for (int i = 0; i < static_cast<int>(eMusic::COUNT); ++i)
        {
            const eMusic music = static_cast<eMusic>(i);
            // The run tracks are kept short so that the chaining test reaches the end of each
            // within a few frames.
            Provide(cAudioManager::MusicPath(music), music >= eMusic::RUN_1 ? kRunMusicSeconds : 1.0f);
        }
        for (int i = 0; i < static_cast<int>(eEnvironment::COUNT); ++i)
            Provide(cAudioManager::AmbientPath(static_cast<eEnvironment>(i)), 1.0f);

        // By default there is no game manager. A test that needs one sets the instance itself
        // before Wake.
        cGameManager::s_Instance = nullptr;
        m_Object = &Made("Audio Manager");
        // On an inactive object an added component does not wake, which gives Wake the chance to
        // fill in the music sources first.
        m_Object->Deactivate();
        for (int i = 0; i < 2; ++i)
        {
            ::GameObject* music = CreateGameObject(("Music" + std::to_string(i)).c_str(), 1, 0, "Transform",
                                                   "AudioSource", nullptr);
            m_Made.push_back(music->GetInstanceID());
            m_MusicSources[i] = static_cast<OrvexEngine::AudioSource*>(
                ScriptingWrapperFor(music->QueryComponent<::AudioSource>()));
        }
    }

    void TearDown() override
    {
        // Cleared before the objects are destroyed, so no script finds a dying game manager
        // through it on the way down.
        cGameManager::s_Instance = nullptr;
        UIPageTest::TearDown();
        m_StandIns.reset();
        for (auto& [path, clip] : AudioResources().clips)
            if (::Object* native = FindObjectInMemory(clip->GetInstanceID()))
            {
                static_cast<::AudioClip*>(native)->PrepareForDestroy();
                DestroySingleObject(native);
            }
        AudioResources() = AudioTestResources{};
        m_Mixer->PrepareForDestroy();
        m_Mixer.reset();
        SetManagerPtrByIndex(kManagerIndexAudioManager, nullptr);
        AudioKitControl::Reset();
        m_Engine.reset();
        // Comes last, when the clips and the mixer that used files in this folder are gone.
        std::filesystem::remove_all(m_Folder);
    }

    // Writes a tone to disk and builds a native clip whose streamed resource points at it, then
    // enters the wrapper under the given path. The clip plays real samples through the mixer,
    // though no asset file exists.
    void Provide(const char* path, float seconds)
    {
        const int frames = int(std::lround(seconds * kAudioTestRate));
        // The file's number is the table's current size, so it is unused as long as each call
        // brings a new path.
        const std::string file =
            (m_Folder / (std::to_string(AudioResources().clips.size()) + ".wav")).string();
        WriteAudioTestTone(file, frames);
        auto* clip = static_cast<::AudioClip*>(
            ::Object::Produce(::AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName(path);
        // The resource spans the whole file: 44 header bytes and two per sample, 8864 bytes for a
        // tone of 0.1 s.
        clip->m_Resource = StreamedResource(file, 0, 44 + uint64_t(frames) * 2);
        clip->m_Channels = 1;
        clip->m_Frequency = kAudioTestRate;
        clip->m_BitsPerSample = 16;
        // The length comes from the rounded number of samples rather than from the seconds asked
        // for, so it matches the data exactly.
        clip->m_Length = float(frames) / kAudioTestRate;
        clip->AfterLoad(0);
        AudioResources().clips[path] = static_cast<OrvexEngine::AudioClip*>(ScriptingWrapperFor(clip));
    }
    // A path missing from the table throws here, so a mistyped expectation fails instead of
    // comparing null with null.
    OrvexEngine::AudioClip* Clip(const char* path) { return AudioResources().clips.at(path); }

    // The manager with its scene fields given, woken by its object's activation.
    cAudioManager* Wake()
    {
        // The order matters: adding to the inactive object runs no wake code, the two music
        // sources are then set, and the activation wakes a manager that can already use them.
        m_Audio = Add<cAudioManager>(*m_Object);
        (*m_Audio->m_MusicSource)[0] = m_MusicSources[0];
        (*m_Audio->m_MusicSource)[1] = m_MusicSources[1];
        m_Object->Activate();
        return m_Audio;
    }

    // A frame of the clock, the scripts and one block of the mix.
    void AudioFrame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves first, the time manager reads it, the scripts run with the new
            // delta, the mixer updates and one block is rendered. What a script starts in a frame
            // is therefore heard in that same frame's block.
            RunEngineManagers::ClockNow() += double(kAudioTestFrame);
            m_Engine->m_Time->Update();
            Frame();
            m_Mixer->Update();
            ASSERT_TRUE(AudioKitControl::RenderBlocks(m_Mixer->GetFMODSystem(), 1));
        }
    }

    Ref<OrvexEngine::AudioSource> Channel(int index) { return (*m_Audio->m_Channels)[index]; }
    eSound OnChannel(int index) { return (*m_Audio->m_SoundsPlayedOnChannel)[index]; }
    // Errors and exceptions logged so far.
    static std::vector<std::string> Errors()
    {
        std::vector<std::string> out;
        for (const RecordingScripts::LogCapture::Entry& e : RecordingScripts::LogCapture::Entries())
            if (e.type == kLogTypeError || e.type == kLogTypeException)
                out.push_back(e.message);
        return out;
    }

    // The peak of each block of the mix written so far (closes the mixer's output).
    std::vector<float> BlockPeaks()
    {
        // The output file is complete only after the mixer has closed it, so this belongs at the
        // end of a test: nothing can play afterwards.
        m_Mixer->CloseFMOD();
        std::ifstream in(m_Folder / "mix.wav", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> peaks;
        // A block is 1024 sample frames of two float channels, 8192 bytes. An incomplete block at
        // the end is left out by the loop's bound.
        const size_t header = 58, block = 1024 * 2 * sizeof(float);
        for (size_t offset = header; offset + block <= bytes.size(); offset += block)
        {
            float peak = 0.0f;
            for (size_t i = 0; i < 1024 * 2; ++i)
            {
                float sample = 0.0f;
                // Copied rather than read through a cast pointer, because a byte buffer promises
                // neither the type nor the alignment of a float.
                std::memcpy(&sample, bytes.data() + offset + i * sizeof(float), sizeof(float));
                peak = std::max(peak, std::fabs(sample));
            }
            peaks.push_back(peak);
        }
        return peaks;
    }

    // Read by SetUp, so it has to be set in a constructor; a test's body would come too late.
    bool m_Listen = false; // the mix goes to "mix.wav" in the test's folder
    std::unique_ptr<RunEngineManagers> m_Engine;
    std::unique_ptr<AudioManager> m_Mixer;
    std::unique_ptr<InternalCallStandIns> m_StandIns;
    std::filesystem::path m_Folder;
    ::GameObject* m_Object = nullptr;
    OrvexEngine::AudioSource* m_MusicSources[2] = {};
    // Null until Wake. The helpers that read channels go through it and may be used only after
    // that.
    cAudioManager* m_Audio = nullptr;
};

// Looks at the manager straight after its activation and again after one frame, since some of the
// work belongs to its start. The ambience object is the child after the last channel, hence the
// one extra child.
TEST_F(AudioManagerTest, WakeMakesTheChannelsAndTheAmbienceAndLoadsTheClips)
{
    Wake();
    Ref<OrvexEngine::Transform> own = m_Audio->get_transform();
    ASSERT_EQ(own->get_childCount(), cAudioManager::kDefaultChannels + 1);
    for (int i = 0; i < cAudioManager::kDefaultChannels; ++i)
    {
        EXPECT_EQ(Utf8(own->GetChild(i)->get_name()), "Channel_" + std::to_string(i));
        // Channel i plays from the child at position i, so the array and the hierarchy must keep
        // the same order.
        EXPECT_EQ(Channel(i)->get_transform().Get(), own->GetChild(i).Get());
        EXPECT_EQ(OnChannel(i), NOT_SET);
        EXPECT_FALSE((*m_Audio->m_bChanngelAudioPaused)[i]);
    }
    EXPECT_EQ(Utf8(own->GetChild(cAudioManager::kDefaultChannels)->get_name()), "Ambient");
    EXPECT_TRUE(Ref<OrvexEngine::AudioSource>(m_Audio->m_Ambient)->get_loop());
    for (int i = 0; i < static_cast<int>(eMusic::COUNT); ++i)
        EXPECT_EQ((*m_Audio->m_Musiclips)[i], Clip(cAudioManager::MusicPath(static_cast<eMusic>(i))));
    // The menu music waits on the first source, looping; Start plays it.
    EXPECT_EQ(m_MusicSources[0]->get_clip().Get(), Clip("Audio/Music/RunnerThemev1"));
    EXPECT_TRUE(m_MusicSources[0]->get_loop());
    // The start code runs in the first frame, which is why the music is checked for playing after
    // it and not before.
    AudioFrame();
    EXPECT_TRUE(m_MusicSources[0]->get_isPlaying());
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    // The channels and the ambience wake without clips and so play nothing by themselves.
    for (int i = 0; i < cAudioManager::kDefaultChannels; ++i)
        EXPECT_FALSE(Channel(i)->get_isPlaying()) << i;
    EXPECT_FALSE(Ref<OrvexEngine::AudioSource>(m_Audio->m_Ambient)->get_isPlaying());
    // A source without a clip that is told to play logs this message. Entries naming a channel or
    // the ambience object would mean that one was told to play at its wake; the same message about
    // another object is let through.
    for (const RecordingScripts::LogCapture::Entry& e : RecordingScripts::LogCapture::Entries())
        if (e.message.rfind("Only custom filters can be played", 0) == 0)
            EXPECT_TRUE(e.message.find("(Channel_") == std::string::npos &&
                        e.message.find("(Ambient)") == std::string::npos)
                << e.message;
}

// No frame passes between the requests, so no sound ends by itself and the channels are taken
// strictly in turn.
TEST_F(AudioManagerTest, OneShotsTakeTheChannelsInTurnAndTheFifteenthCutsOffTheFirst)
{
    Wake();
    AudioFrame();
    // Four interface sounds are used in rotation, so neighbouring channels hold different sounds
    // and a slip by one channel shows up.
    for (int i = 0; i < cAudioManager::kDefaultChannels; ++i)
        m_Audio->TryPlaySound(static_cast<eSound>(UI_BACK + (i % 4)), cAudioManager::kNoDelay, true);
    for (int i = 0; i < cAudioManager::kDefaultChannels; ++i)
    {
        EXPECT_EQ(OnChannel(i), static_cast<eSound>(UI_BACK + (i % 4))) << i;
        EXPECT_TRUE(Channel(i)->get_isPlaying()) << i;
    }
    // With all channels used once, the search position has wrapped round to the start, which is
    // where the next sound cuts in.
    EXPECT_EQ(m_Audio->m_NextFreeChannel, 0);
    m_Audio->TryPlaySound(EXPLOSION_LARGE, cAudioManager::kNoDelay, true);
    EXPECT_EQ(OnChannel(0), EXPLOSION_LARGE);
    EXPECT_EQ(Channel(0)->get_clip().Get(), Clip("Audio/Sounds/misc/ExplosionLarge"));
    EXPECT_EQ(OnChannel(1), UI_BUTTON_PRESS) << "the others play on";
    EXPECT_EQ(m_Audio->m_NextFreeChannel, 1);
    // The menu swipe plays softer.
    m_Audio->TryPlaySound(UI_MENU_SWIPE, cAudioManager::kNoDelay, true);
    // The softer volume is set on the channel that plays the swipe, here the second one.
    EXPECT_FLOAT_EQ(Channel(1)->get_volume(), 0.6f);
}

// One-shots may be cut off, but a loop that is playing must not be while another channel can be
// used.
TEST_F(AudioManagerTest, APlayingLoopKeepsItsChannelAndTheNextSoundTakesTheFollowingOne)
{
    Wake();
    AudioFrame();
    // Three sounds use up channels 0 to 2, so the loop lands on channel 3.
    for (int i = 0; i < 3; ++i)
        m_Audio->TryPlaySound(UI_CONFIRM, cAudioManager::kNoDelay, true);
    m_Audio->TryPlaySound(MAGNET_LOOP, cAudioManager::kNoDelay, true);
    ASSERT_EQ(OnChannel(3), MAGNET_LOOP);
    EXPECT_TRUE(Channel(3)->get_loop());
    AudioFrame();
    // The search is made to begin on the loop's own channel. It passes over channel 3, takes 4 and
    // leaves the next search at 5.
    m_Audio->m_NextFreeChannel = 3;
    m_Audio->TryPlaySound(UI_BACK, cAudioManager::kNoDelay, true);
    EXPECT_EQ(OnChannel(3), MAGNET_LOOP);
    EXPECT_TRUE(Channel(3)->get_isPlaying());
    EXPECT_EQ(OnChannel(4), UI_BACK);
    EXPECT_EQ(m_Audio->m_NextFreeChannel, 5);

    // Every channel looping and playing: the one the search started from is taken.
    for (int i = 0; i < cAudioManager::kDefaultChannels; ++i)
        m_Audio->PlaySound(Clip("Audio/Sounds/misc/MagnetHumLoop"), MAGNET_LOOP, true);
    AudioFrame();
    // When a whole round finds nothing but playing loops, the search falls back to its starting
    // channel, so the new sound is played rather than dropped.
    m_Audio->m_NextFreeChannel = 6;
    m_Audio->TryPlaySound(UI_BACK, cAudioManager::kNoDelay, true);
    EXPECT_EQ(OnChannel(6), UI_BACK);
    // The loop flag left by the old sound has to be cleared, or the one-shot would repeat and hold
    // its channel.
    EXPECT_FALSE(Channel(6)->get_loop());
}

// The two-second METAL_JUMP is used because it is certain to be still playing at the second
// request.
TEST_F(AudioManagerTest, ASoundStillPlayingIsNotStartedAgainUnlessDuplicatesAreAllowed)
{
    Wake();
    AudioFrame();
    m_Audio->TryPlaySound(METAL_JUMP, cAudioManager::kNoDelay, false);
    AudioFrame();
    ASSERT_TRUE(Channel(0)->get_isPlaying());
    m_Audio->TryPlaySound(METAL_JUMP, cAudioManager::kNoDelay, false);
    // The refused request takes no channel and does not move the search position, so the allowed
    // duplicate goes to channel 1.
    EXPECT_EQ(m_Audio->m_NextFreeChannel, 1);
    EXPECT_EQ(OnChannel(1), NOT_SET);
    m_Audio->TryPlaySound(METAL_JUMP, cAudioManager::kNoDelay, true);
    EXPECT_EQ(OnChannel(1), METAL_JUMP);
    // A sound the table has no clip for, and one outside the common table, play nothing.
    (*m_Audio->m_SoundsLoaded)[UI_BACK].m_AudioClip = nullptr;
    m_Audio->TryPlaySound(UI_BACK, cAudioManager::kNoDelay, true);
    m_Audio->TryPlaySound(CHARACTER_MALE_JUMP_1, cAudioManager::kNoDelay, true);
    EXPECT_EQ(m_Audio->m_NextFreeChannel, 2);
}

TEST_F(AudioManagerTest, ADelayedSoundPlaysInTheFirstFrameThatFindsItsDelayRunOut)
{
    Wake();
    // Two frames, so that the delta read below is a measured frame and not the nominal first one.
    AudioFrame(2); // the clock's first frame after its reset is a nominal one
    const float dt = m_Engine->m_Time->GetDeltaTime();
    ASSERT_NEAR(dt, kAudioTestFrame, 1e-6f);
    struct Case
    {
        eSound sound;
        float delay;
        float expected; // the delay that counts
    };
    // TREE_FALL waits 0.5 s whether no delay or 0.1 s is asked for, so the caller's value does not
    // count there. UI_CONFIRM keeps the 0.2 s it is given.
    const Case cases[] = {
        {TREE_FALL, cAudioManager::kNoDelay, 0.5f}, {TREE_FALL, 0.1f, 0.5f}, {UI_CONFIRM, 0.2f, 0.2f}};
    for (const Case& c : cases)
    {
        // The frames whose start still finds the delay not below zero.
        int waiting = 0;
        // Repeats the countdown in float steps instead of dividing, so rounding falls as it does
        // frame by frame. For 0.2 s the value is still not negative after eight subtractions of
        // 0.0232, which makes nine waiting frames and lets the sound play in the tenth.
        for (float left = c.expected; !(left < 0.0f); left -= dt)
            ++waiting;
        // Noted before the request, because a delayed sound takes its channel when it plays and
        // not when it is asked for.
        const int channel = m_Audio->m_NextFreeChannel;
        m_Audio->TryPlaySound(c.sound, c.delay, true);
        EXPECT_EQ(OnChannel(channel), NOT_SET) << "nothing plays at once";
        AudioFrame(waiting);
        EXPECT_EQ(OnChannel(channel), NOT_SET) << c.sound << " " << c.delay;
        AudioFrame();
        EXPECT_EQ(OnChannel(channel), c.sound) << c.sound << " " << c.delay;
        EXPECT_TRUE(Channel(channel)->get_isPlaying());
        // A sound that has played must leave the waiting list, or it would be started again in the
        // next frame.
        EXPECT_EQ(m_Audio->m_DelayedSounds->m_Size, 0);
    }
}

// The two sources take turns: while one plays, the other already holds the following track, so the
// change needs no load and leaves no gap.
TEST_F(AudioManagerTest, TheRunMusicChainsOnTheOtherSourceWithinAFrameAndTheLastTrackLoops)
{
    Wake();
    AudioFrame();
    m_Audio->PlayMusic(eMusic::RUN_1);
    // The menu music was on source 0, so the first run track goes to source 1 and source 0 is free
    // to receive the second track.
    EXPECT_EQ(m_Audio->m_CurrentMusicSource, 1);
    EXPECT_EQ(m_MusicSources[1]->get_clip().Get(), Clip("Audio/Music/RunnerIgLong1"));
    EXPECT_FALSE(m_MusicSources[1]->get_loop());
    EXPECT_EQ(m_MusicSources[0]->get_clip().Get(), Clip("Audio/Music/RunnerIgLoop2"))
        << "the next track waits";
    EXPECT_FALSE(m_MusicSources[0]->get_isPlaying());

    const char* const tracks[] = {"Audio/Music/RunnerIgLong1", "Audio/Music/RunnerIgLoop2",
                                  "Audio/Music/RunnerIgLoop3", "Audio/Music/RunnerIgLoop4"};
    for (int track = 1; track < 4; ++track)
    {
        const int from = m_Audio->m_CurrentMusicSource;
        const eMusic before = m_Audio->m_CurrentMusic;
        float lastTime = 0.0f;
        int frames = 0;
        // A hundred frames are many times the length of a track, so a chain that never moves on
        // fails at the check below instead of hanging.
        while (m_Audio->m_CurrentMusic == before && frames < 100)
        {
            ASSERT_TRUE(m_MusicSources[from]->get_isPlaying()) << "no gap before the switch, track " << track;
            // Read before the frame, so after the loop it holds the position as it was just before
            // the frame that switched.
            lastTime = m_MusicSources[from]->get_time();
            AudioFrame();
            ++frames;
        }
        ASSERT_EQ(static_cast<int>(m_Audio->m_CurrentMusic), static_cast<int>(eMusic::RUN_1) + track);
        // The switch came in the frame whose next frame would have run past the end.
        EXPECT_GT(lastTime + 2.0f * kAudioTestFrame + 1e-4f, kRunMusicSeconds);
        const int to = m_Audio->m_CurrentMusicSource;
        EXPECT_EQ(to, 1 - from);
        EXPECT_EQ(m_MusicSources[to]->get_clip().Get(), Clip(tracks[track]));
        EXPECT_TRUE(m_MusicSources[to]->get_isPlaying());
        // It started where the last one ended, then played this frame's block.
        EXPECT_NEAR(m_MusicSources[to]->get_time(), m_Audio->m_LastFrameIncrease + kAudioTestFrame, 2e-3f);
        EXPECT_EQ(m_MusicSources[to]->get_loop(), track == 3);
        // The source that has just finished is given the track after the new one. The last track
        // has no successor and loops instead, so nothing is checked for it.
        if (track < 3)
            EXPECT_EQ(m_MusicSources[from]->get_clip().Get(), Clip(tracks[track + 1]));
    }
    // RUN_4 loops on past its length.
    AudioFrame(int(2.0f * kRunMusicSeconds / kAudioTestFrame));
    EXPECT_EQ(m_Audio->m_CurrentMusic, eMusic::RUN_4);
    EXPECT_TRUE(m_MusicSources[m_Audio->m_CurrentMusicSource]->get_isPlaying());
}

TEST_F(AudioManagerTest, AMusicFadeRunsBetweenSilenceAndItsVolume)
{
    Wake();
    AudioFrame();
    // The first volume is read without a frame in between, so the fade has to set its low starting
    // value within this call.
    m_Audio->FadeMusic(true, 2.0f);
    const float first = m_MusicSources[0]->get_volume();
    EXPECT_LT(first, 0.05f);
    // 43 frames are about one second, the middle of the two-second fade, so the volume has to lie
    // strictly between its ends.
    AudioFrame(int(1.0f / kAudioTestFrame));
    EXPECT_GT(m_MusicSources[0]->get_volume(), first);
    EXPECT_LT(m_MusicSources[0]->get_volume(), cAudioManager::kMusicVolume);
    // Another 51 frames bring the total to about 2.18 s, past the end of the fade. The volume must
    // stop at its target and not run beyond it.
    AudioFrame(int(1.2f / kAudioTestFrame));
    EXPECT_FLOAT_EQ(m_MusicSources[0]->get_volume(), cAudioManager::kMusicVolume);
    // A new fade replaces the running one.
    m_Audio->FadeMusic(false, 0.5f);
    // 25 frames, about 0.58 s, are enough for the half-second fade. A first fade still at work
    // would pull the volume back up.
    AudioFrame(int(0.6f / kAudioTestFrame));
    EXPECT_FLOAT_EQ(m_MusicSources[0]->get_volume(), 0.0f);
}

// The change passes through several states over the frames: fading out, waiting for the load, then
// fading in. The load is held back first, so the waiting state can be seen.
TEST_F(AudioManagerTest, AnAmbienceChangeFadesOutReloadsAndFadesInOnce)
{
    Wake();
    AudioFrame();
    Ref<OrvexEngine::AudioSource> ambient = m_Audio->m_Ambient;
    AudioResources().requestsDone = false;
    // The same environment is asked for twice in a row. The single recorded request shows that the
    // second call does not start the change over.
    m_Audio->ChangeAmbient(eEnvironment::JUNGLE);
    m_Audio->ChangeAmbient(eEnvironment::JUNGLE);
    EXPECT_EQ(AudioResources().asyncLoads, std::vector<std::string>{"Audio/Sounds/Ambient/JungleAmbience"});
    AudioFrame(3);
    EXPECT_EQ(m_Audio->m_AmbientSwitch, eAmbientSwitch::RELOAD) << "waits for the load";
    AudioResources().requestsDone = true;
    AudioFrame();
    EXPECT_EQ(ambient->get_clip().Get(), Clip("Audio/Sounds/Ambient/JungleAmbience"));
    EXPECT_TRUE(ambient->get_isPlaying());
    // Ten frames are about 0.23 s, which at 6 per second would raise the volume by almost 1.4, so
    // the fade is finished and has to rest at 1.
    AudioFrame(10);
    EXPECT_EQ(m_Audio->m_AmbientSwitch, eAmbientSwitch::DONE);
    EXPECT_FLOAT_EQ(ambient->get_volume(), 1.0f);

    // The next environment: out at 6 per second, the old clip unloaded, the new one in.
    m_Audio->ChangeAmbient(eEnvironment::BASE);
    AudioFrame();
    // One frame takes 6 x 0.0232 = 0.139 off the volume, leaving about 0.861.
    EXPECT_NEAR(ambient->get_volume(), 1.0f - 6.0f * kAudioTestFrame, 1e-4f);
    int frames = 0;
    // The limit of fifty frames keeps a change that never completes from hanging the test; the
    // checks below then fail.
    while (m_Audio->m_AmbientSwitch != eAmbientSwitch::DONE && frames++ < 50)
        AudioFrame();
    // The first change found no earlier ambience to unload, so the count covers just the jungle
    // clip that was replaced here.
    EXPECT_EQ(AudioResources().unloads, 1);
    EXPECT_EQ(ambient->get_clip().Get(), Clip("Audio/Sounds/Ambient/VillianBaseAmbience"));
    EXPECT_FLOAT_EQ(ambient->get_volume(), 1.0f);
    EXPECT_EQ(AudioResources().asyncLoads.size(), 2u);
    // No ambience outside the table.
    m_Audio->ChangeAmbient(eEnvironment::NOT_SET);
    EXPECT_EQ(AudioResources().asyncLoads.size(), 2u);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The sound is one that would play for two seconds, so its silence after a few frames comes from
// the switch and not from its end.
TEST_F(AudioManagerTest, WithSoundOffAChannelIsPreparedButStaysSilent)
{
    Wake();
    AudioFrame();
    m_Audio->TryPlaySound(METAL_JUMP, cAudioManager::kNoDelay, true);
    AudioFrame();
    m_Audio->ToggleSound(false);
    EXPECT_FALSE(Channel(0)->get_isPlaying());
    EXPECT_EQ(OnChannel(0), NOT_SET);
    // The request still takes the next channel and sets its clip and sound. Only the playing is
    // left out, so the records alone do not tell whether something can be heard.
    m_Audio->TryPlaySound(UI_CONFIRM, cAudioManager::kNoDelay, true);
    EXPECT_EQ(Channel(1)->get_clip().Get(), Clip("Audio/Sounds/UI/Confirm"));
    EXPECT_EQ(OnChannel(1), UI_CONFIRM);
    AudioFrame();
    EXPECT_FALSE(Channel(1)->get_isPlaying());
}

// Follows one in-game sound through the switch inside and outside a run, and then through being
// disabled and enabled again.
TEST_F(AudioManagerTest, TurningSoundOnInARunLeavesTheAmbienceAndTheInGameSounds)
{
    ::GameObject& managers = Made("Managers");
    // Inactive, so the game manager's wake code does not run and the fields the test sets are the
    // ones in effect.
    managers.Deactivate();
    cGameManager* game = Add<cGameManager>(managers);
    // Has to be set before Wake and the first frame, because the audio manager registers itself
    // with this instance when it starts.
    cGameManager::s_Instance = game;
    Wake();
    AudioFrame();
    EXPECT_EQ(game->m_AudioManager, m_Audio) << "registered at its start";
    ::GameObject* speaker = CreateGameObject("Speaker", 1, 0, "Transform", "AudioSource", nullptr);
    m_Made.push_back(speaker->GetInstanceID());
    cIngameSound* inGame = Add<cIngameSound>(*speaker);
    // The source is given before the next frame, in which the component's start registers it with
    // the audio manager.
    inGame->m_AudioSource =
        static_cast<OrvexEngine::AudioSource*>(ScriptingWrapperFor(speaker->QueryComponent<::AudioSource>()));
    AudioFrame();
    ASSERT_EQ(m_Audio->m_IngameSounds->m_Size, 1) << "registered at its start";
    Ref<OrvexEngine::AudioSource> speakerSource = inGame->m_AudioSource;

    m_Audio->ToggleSound(false);
    EXPECT_FLOAT_EQ(speakerSource->get_volume(), 0.0f);
    // In runner mode, switching sound on leaves the in-game sounds at zero. The flag is then
    // cleared and the same switching repeated, so the different result comes from the flag alone.
    game->m_bRunnerMode = true;
    m_Audio->ToggleSound(true);
    EXPECT_FLOAT_EQ(speakerSource->get_volume(), 0.0f) << "the run's own switch brings it back";
    game->m_bRunnerMode = false;
    m_Audio->ToggleSound(false);
    m_Audio->ToggleSound(true);
    EXPECT_FLOAT_EQ(speakerSource->get_volume(), 1.0f);

    // Enabled again, the sound takes the game's switch: silent with the sound off.
    game->m_bSoundEnabled = false;
    speaker->Deactivate();
    speaker->Activate();
    EXPECT_FLOAT_EQ(speakerSource->get_volume(), 0.0f);
    game->m_bSoundEnabled = true;
    speaker->Deactivate();
    speaker->Activate();
    EXPECT_FLOAT_EQ(speakerSource->get_volume(), 1.0f);
}

// Channel 0 holds a long one-shot, channel 1 a loop and channel 2 the button sound, which is the
// exception to the pause.
TEST_F(AudioManagerTest, PausingTheRunPausesEveryPlayingChannelButTheButtonAndResumesThem)
{
    Wake();
    AudioFrame();
    m_Audio->TryPlaySound(METAL_JUMP, cAudioManager::kNoDelay, true);
    m_Audio->TryPlaySound(MAGNET_LOOP, cAudioManager::kNoDelay, true);
    m_Audio->TryPlaySound(UI_BUTTON_PRESS, cAudioManager::kNoDelay, true);
    AudioFrame();
    const float time = Channel(0)->get_time();
    m_Audio->ToggleInGameSounds(false);
    EXPECT_TRUE((*m_Audio->m_bChanngelAudioPaused)[0]);
    EXPECT_TRUE((*m_Audio->m_bChanngelAudioPaused)[1]);
    EXPECT_FALSE((*m_Audio->m_bChanngelAudioPaused)[2]);
    // Checked before further frames pass: the button sound lasts 0.1 s and would soon end by
    // itself.
    EXPECT_TRUE(Channel(2)->get_isPlaying());
    AudioFrame(3);
    EXPECT_FALSE(Channel(0)->get_isPlaying());
    // A stopped source would be back at the beginning, so the unchanged position after three
    // frames is what shows a pause.
    EXPECT_NEAR(Channel(0)->get_time(), time, 1e-3f) << "paused, not stopped";
    m_Audio->ToggleInGameSounds(true);
    EXPECT_FALSE((*m_Audio->m_bChanngelAudioPaused)[0]);
    AudioFrame();
    EXPECT_TRUE(Channel(0)->get_isPlaying());
    EXPECT_TRUE(Channel(1)->get_isPlaying());
    // Having moved past the noted position, the sound went on from where it was held and did not
    // start again.
    EXPECT_GT(Channel(0)->get_time(), time);

    // The run's end: every channel stopped, its sound cleared.
    m_Audio->ResetGame();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(OnChannel(i), NOT_SET);
        EXPECT_FALSE(Channel(i)->get_isPlaying());
    }
}

// A fading stop works over several frames: the sound waits in a list, loses volume each frame and
// is stopped and removed at zero.
TEST_F(AudioManagerTest, AFadingStopLowersTheChannelThenStopsAndClearsIt)
{
    Wake();
    AudioFrame();
    m_Audio->TryPlaySound(MAGNET_LOOP, cAudioManager::kNoDelay, true);
    AudioFrame();
    m_Audio->StopSound(MAGNET_LOOP, true);
    AudioFrame();
    // At 3 per second one frame lowers the volume by 0.0697, to about 0.930, and the sound has to
    // keep playing meanwhile.
    EXPECT_NEAR(Channel(0)->get_volume(), 1.0f - 3.0f * kAudioTestFrame, 1e-4f);
    EXPECT_TRUE(Channel(0)->get_isPlaying());
    // 1 / 0.0697 is 14.35, so this runs 15 frames. Together with the one before they are worth a
    // drop of more than 1, which takes the channel to silence.
    AudioFrame(int(1.0f / (3.0f * kAudioTestFrame)) + 1);
    EXPECT_FALSE(Channel(0)->get_isPlaying());
    // The loop flag has to go as well as the sound, since the choice of channels treats a looping
    // channel differently.
    EXPECT_FALSE(Channel(0)->get_loop());
    EXPECT_EQ(OnChannel(0), NOT_SET);
    EXPECT_EQ(m_Audio->m_SoundsToFadeOut->m_Size, 0);
}

// A track asked for while music is off must be remembered, so that switching on starts that track
// and not the one that was stopped.
TEST_F(AudioManagerTest, MusicSwitchedOffStopsAndOnStartsTheTrackAgain)
{
    Wake();
    AudioFrame(5);
    m_Audio->ToggleMusic(false);
    EXPECT_FALSE(m_MusicSources[0]->get_isPlaying());
    m_Audio->PlayMusic(eMusic::RESULTS);
    AudioFrame();
    EXPECT_FALSE(m_MusicSources[1]->get_isPlaying()) << "switched off, the track is only set";
    EXPECT_EQ(m_MusicSources[1]->get_clip().Get(), Clip("Audio/Music/Results"));
    m_Audio->ToggleMusic(true);
    // Read after the switch, so the checks hold whichever of the two sources the restarted track
    // ends up on.
    const int current = m_Audio->m_CurrentMusicSource;
    EXPECT_EQ(m_MusicSources[current]->get_clip().Get(), Clip("Audio/Music/Results"));
    AudioFrame();
    EXPECT_TRUE(m_MusicSources[current]->get_isPlaying());
    // Less than two frames of play time after one frame means the track began at its start.
    EXPECT_LT(m_MusicSources[current]->get_time(), 2.0f * kAudioTestFrame);
    EXPECT_TRUE(m_MusicSources[current]->get_loop());
}
// Heard through the mix: a sound plays, then the sound switch silences it and what is asked
// after it, and a paused channel holds its place.
class AudioManagerListeningTest : public AudioManagerTest
{
protected:
    // The constructor runs before SetUp, which reads the flag while it configures the audio kit.
    AudioManagerListeningTest() { m_Listen = true; }
};

// The frames map onto blocks one to one: block 0 is silent, 1 to 3 carry the first sound, 4 to 7
// fall while sound is off, and 8 and 9 come after it is on again.
TEST_F(AudioManagerListeningTest, SoundOffSilencesTheMixAndThePreparedChannel)
{
    Wake();
    // The menu music would otherwise be in the mix and hide the silence the test listens for.
    m_Audio->ToggleMusic(false);
    AudioFrame();
    m_Audio->TryPlaySound(METAL_JUMP, cAudioManager::kNoDelay, true);
    AudioFrame(3);
    m_Audio->ToggleSound(false);
    m_Audio->TryPlaySound(UI_CONFIRM, cAudioManager::kNoDelay, true);
    AudioFrame(4);
    m_Audio->ToggleSound(true);
    m_Audio->TryPlaySound(UI_BACK, cAudioManager::kNoDelay, true);
    AudioFrame(2);
    const std::vector<float> peaks = BlockPeaks();
    ASSERT_EQ(peaks.size(), 10u);
    EXPECT_LT(peaks[0], 1e-4f) << "nothing before the first sound";
    for (int block = 1; block < 4; ++block)
        EXPECT_GT(peaks[block], 0.2f) << block;
    // Block 4, the first one after the switch, is left out, and silence is asked for from block 5
    // on. METAL_JUMP would have played through all of these blocks.
    for (int block = 5; block < 8; ++block)
        EXPECT_LT(peaks[block], 1e-4f) << "switched off, block " << block;
    EXPECT_GT(peaks[8], 0.2f) << "on again";
}

// The runner's voices, the gem scale and the steps: the voice sets loaded per character, the take
// drawn from the global random state (predicted with a second state of the same seed), the base
// takes of the adults, the notes by the gaps between gems and the ground of the main section.
class AudioVoicesTest : public AudioManagerTest
{
protected:
    // The base class clears the clip table in its own SetUp, so the voices, notes and steps are
    // added after it.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        RegisterRandomInternalCalls();
        // The voices are the sounds from this first one up to NOT_SET, which ends the range and
        // also marks an unused entry. A sound added after NOT_SET would not be covered by these
        // loops.
        for (int32_t sound = CHARACTER_FEMALE_DEATH_FALL_1; sound < NOT_SET; ++sound)
            Provide(cAudioManager::VoicePath(sound), kSoundSeconds);
        for (int32_t note = 0; note < cAudioManager::kGemNotes; ++note)
            Provide(cAudioManager::GemPath(note), kSoundSeconds);
        for (int32_t env = 0; env < static_cast<int32_t>(eEnvironment::COUNT); ++env)
            for (int32_t take = 0; take < cAudioManager::kFootstepTakes; ++take)
                Provide(cAudioManager::FootstepPath(static_cast<eEnvironment>(env), take), kSoundSeconds);
    }

    // A game manager with a sections manager whose main section is of `environment`.
    void MakeRun(eEnvironment environment)
    {
        ::GameObject& managers = m_Ui->Native("Managers", nullptr, false);
        // The managers are linked by hand, so the path from the game manager to the main section's
        // environment exists without a running game. Calling this again replaces the whole set, as
        // the instance then points to the new game manager.
        m_Game = Add<cGameManager>(managers);
        m_Sections = Add<cSectionsManager>(managers);
        m_Animation = Add<cAnimationController>(managers);
        cGameManager::s_Instance = m_Game;
        m_Game->m_SectionsManager = m_Sections;
        m_Game->m_AnimationController = m_Animation;
        m_Main = Add<cSection>(m_Ui->Native("Main Section", nullptr, false));
        m_Main->m_EnvironmentType = environment;
        m_Sections->m_MainSection = m_Main;
    }

    // The table is indexed by the sound's own number. A loaded entry carries its sound as type and
    // an unloaded one carries NOT_SET.
    bool Loaded(int32_t sound) { return (*m_Audio->m_SoundsLoadedForCharacters)[sound].m_Type != NOT_SET; }
    int32_t LoadedVoices()
    {
        int32_t count = 0;
        for (int32_t sound = CHARACTER_FEMALE_DEATH_FALL_1; sound < NOT_SET; ++sound)
            count += Loaded(sound) ? 1 : 0;
        return count;
    }
    // The channel the last sound went to, and its clip.
    int32_t LastChannel()
    {
        const int32_t count = m_Audio->ChannelCount();
        // The last sound sits one before the search position. The count is added first so that
        // position 0 leads to the last channel and not to a negative index.
        return (m_Audio->m_NextFreeChannel + count - 1) % count;
    }
    // Steps and gems do not have a sound of their own to look for, so the tests recognise them by
    // the clip on the channel used last.
    OrvexEngine::AudioClip* LastClip() { return Channel(LastChannel())->get_clip().Get(); }

    cGameManager* m_Game = nullptr;
    cSectionsManager* m_Sections = nullptr;
    cAnimationController* m_Animation = nullptr;
    cSection* m_Main = nullptr;
};

// Each case names the first of its takes and how many there are. The expected take is worked out
// from a second generator, so the test checks both the set chosen and the single draw within it.
TEST_F(AudioVoicesTest, EachCharacterKindVoicesItsEventsFromItsOwnTakes)
{
    enum Event
    {
        JUMP,
        LAND,
        IMPACT,
        FALL,
        DROWNING
    };
    struct Case
    {
        const char* name;
        bool kid, male;
        eRunner runner;
        eEnvironment environment;
        Event event;
        eSound first;
        // With more than one take, the takes must have consecutive sound numbers, because the
        // drawn index is simply added to the first.
        int32_t takes; // 1: no draw
    };
    // The adults have separate takes for the base in the jump, land, fall and impact cases shown,
    // while the boy jumps with his own takes there. The queen lands with the women's takes but
    // crashes and falls with hers.
    const Case cases[] = {
        {"man jumps at the base", false, true, Brisko, eEnvironment::BASE, JUMP, CHARACTER_MALE_JUMP_1_BASE,
         3},
        {"man jumps in town", false, true, Brisko, eEnvironment::TOWN, JUMP, CHARACTER_MALE_JUMP_1, 3},
        {"man's impact", false, true, Brisko, eEnvironment::JUNGLE, IMPACT, CHARACTER_MALE_DEATH_IMPACT, 1},
        {"man's impact at the base", false, true, Brisko, eEnvironment::BASE, IMPACT,
         CHARACTER_MALE_DEATH_IMPACT_BASE, 1},
        {"boy drowns", true, true, BriskoJr, eEnvironment::JUNGLE, DROWNING, CHARACTER_MALE_DROWNING_1, 1},
        {"boy jumps at the base", true, true, BriskoJr, eEnvironment::BASE, JUMP,
         CHARACTER_BRISKO_JR_DEATH_JUMP_1, 4},
        {"girl lands", true, false, AgentRezur, eEnvironment::SNOW, LAND, CHARACTER_REZUR_DEATH_LAND_1, 4},
        {"girl drowns", true, false, AgentRezur, eEnvironment::SNOW, DROWNING, CHARACTER_FEMALE_DROWNING_1,
         2},
        {"queen lands at the base", false, false, VorOzaza, eEnvironment::BASE, LAND,
         CHARACTER_FEMALE_LAND_1_BASE, 3},
        {"queen crashes", false, false, VorOzaza, eEnvironment::BASE, IMPACT, CHARACTER_QUEEN_CRASH_1, 3},
        {"queen falls", false, false, VorOzaza, eEnvironment::TOWN, FALL, CHARACTER_QUEEN_FALL_1, 3},
        {"woman falls at the base", false, false, RizozeRadiriz, eEnvironment::BASE, FALL,
         CHARACTER_FEMALE_DEATH_FALL_1_BASE, 2},
        {"woman's impact", false, false, RizozeRadiriz, eEnvironment::JUNGLE, IMPACT,
         CHARACTER_FEMALE_DEATH_IMPACT_1, 2},
    };
    Wake();
    AudioFrame();
    // Counted on through all cases, so each repetition has a new seed and different takes come up.
    uint32_t seed = 40;
    for (const Case& c : cases)
    {
        MakeRun(c.environment);
        m_Audio->ReloadCharacterSounds(c.kid, c.male, c.runner);
        for (int repeat = 0; repeat < 6; ++repeat, ++seed)
        {
            // Seeded immediately before the event. Any draw in between would put the global state
            // ahead of the predictor.
            SeedGlobalRandom(seed);
            RandomState predictor;
            predictor.SetSeed(seed);
            const int32_t channel = m_Audio->m_NextFreeChannel;
            switch (c.event)
            {
            case JUMP:
                m_Audio->PlayCharacterJumpSound();
                break;
            case LAND:
                m_Audio->PlayCharacterLandSound();
                break;
            case IMPACT:
                m_Audio->PlayCharacterImpactSound();
                break;
            case FALL:
                m_Audio->PlayCharacterFallSound();
                break;
            case DROWNING:
                m_Audio->PlayCharacterDrowningSound();
                break;
            }
            // For three takes a drawn value of 7 gives 7 % 3 = 1, the second take. With one take
            // the predictor is not asked at all, which the comparison below depends on.
            const int32_t expected =
                c.first + (c.takes > 1 ? int32_t(predictor.Get() % uint32_t(c.takes)) : 0);
            EXPECT_EQ(m_Audio->m_LastVoice, expected) << c.name << ", seed " << seed;
            EXPECT_EQ(LastChannel(), channel) << c.name << ": played even while the same voice plays";
            EXPECT_EQ(OnChannel(LastChannel()), expected) << c.name;
            EXPECT_EQ(LastClip(), Clip(cAudioManager::VoicePath(expected))) << c.name;
            // Both states are asked for their next value. They agree only if the event took
            // nothing from the global one, so a pointless draw for a single take would show.
            if (c.takes == 1)
                EXPECT_EQ(GetGlobalRandomState().Get(), predictor.Get()) << c.name << ": no draw";
        }
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The run and its environment are in place, so the silence comes from the empty voice table and
// not from a missing section.
TEST_F(AudioVoicesTest, BeforeAnyCharacterIsLoadedEveryVoiceIsSilent)
{
    MakeRun(eEnvironment::BASE);
    Wake();
    AudioFrame();
    const int32_t next = m_Audio->m_NextFreeChannel;
    m_Audio->PlayCharacterJumpSound();
    m_Audio->PlayCharacterLandSound();
    m_Audio->PlayCharacterImpactSound();
    m_Audio->PlayCharacterFallSound();
    m_Audio->PlayCharacterDrowningSound();
    EXPECT_EQ(m_Audio->m_NextFreeChannel, next) << "no channel was taken";
    for (int i = 0; i < m_Audio->ChannelCount(); ++i)
        EXPECT_EQ(OnChannel(i), NOT_SET) << i;
    EXPECT_EQ(m_Audio->m_SoundsPlayed, 0) << "the callers' record of TryPlaySound is theirs";
    // The five counters go up even though nothing plays, so they count calls and not sounds heard.
    EXPECT_EQ(m_Audio->m_CharacterJumpSounds + m_Audio->m_CharacterLandSounds +
                  m_Audio->m_CharacterImpactSounds + m_Audio->m_CharacterFallSounds +
                  m_Audio->m_CharacterDrowningSounds,
              5)
        << "each call is still counted";
}

// The steps build on one another: each one starts with the sets the previous one left loaded, so
// their order is part of the expectation.
TEST_F(AudioVoicesTest, SwitchingCharactersLoadsAndUnloadsOnlyTheSetsThatChange)
{
    Wake();
    struct Step
    {
        const char* name;
        bool kid, male;
        eRunner runner;
        int loads, unloads; // clip loads and unloads of this switch
        std::vector<std::pair<eSound, bool>> loaded;
    };
    // The sets hold 22 women's, 20 men's, 12 queen's and 14 clips for each child. The queen needs
    // 22 + 12 loads, and going from her to a woman unloads just the 12.
    const Step steps[] = {
        {"the queen",
         false,
         false,
         VorOzaza,
         22 + 12,
         0,
         {{CHARACTER_FEMALE_JUMP_1, true}, {CHARACTER_QUEEN_JUMP_1, true}, {CHARACTER_MALE_JUMP_1, false}}},
        {"queen to woman",
         false,
         false,
         RizozeRadiriz,
         0,
         12,
         {{CHARACTER_FEMALE_JUMP_1, true}, {CHARACTER_QUEEN_JUMP_1, false}}},
        {"the same woman again", false, false, RizozeRadiriz, 0, 0, {{CHARACTER_FEMALE_LAND_3_BASE, true}}},
        {"woman to boy",
         true,
         true,
         BriskoJr,
         20 + 14,
         22,
         {{CHARACTER_MALE_JUMP_1, true},
          {CHARACTER_BRISKO_JR_DEATH_JUMP_4, true},
          {CHARACTER_FEMALE_JUMP_1, false}}},
        {"boy to girl",
         true,
         false,
         AgentRezur,
         22 + 14,
         20,
         {{CHARACTER_MALE_JUMP_1, false},
          {CHARACTER_FEMALE_JUMP_1, true},
          {CHARACTER_REZUR_DEATH_LAND_4, true},
          {CHARACTER_BRISKO_JR_DEATH_JUMP_1, true}}}, // the boy's set stays
        {"the same girl again", true, false, AgentRezur, 0, 0, {{CHARACTER_REZUR_DEATH_FALL_1, true}}},
        {"girl to man",
         false,
         true,
         Brisko,
         20,
         22 + 14,
         {{CHARACTER_MALE_JUMP_1, true},
          {CHARACTER_REZUR_DEATH_FALL_1, false},
          {CHARACTER_FEMALE_JUMP_1, false}}},
    };
    for (const Step& step : steps)
    {
        // Differences are compared, because waking has already loaded the common clips and the
        // counters run on from step to step.
        const int loads = AudioResources().loads, unloads = AudioResources().unloads;
        m_Audio->ReloadCharacterSounds(step.kid, step.male, step.runner);
        EXPECT_EQ(AudioResources().loads - loads, step.loads) << step.name;
        EXPECT_EQ(AudioResources().unloads - unloads, step.unloads) << step.name;
        for (const auto& [sound, loaded] : step.loaded)
            EXPECT_EQ(Loaded(sound), loaded) << step.name << ", sound " << sound;
    }
    // The boy's set stayed from "boy to girl" on and went with the man's kid flag clear.
    EXPECT_TRUE(Loaded(CHARACTER_BRISKO_JR_DEATH_JUMP_1));
    // The men's 20 and the boy's 14 are left. The table agrees: its loads add up to 124 and its
    // unloads to 90.
    EXPECT_EQ(LoadedVoices(), 20 + 14);
    // Seven switches were asked for, and the two that repeated the same character count as well.
    EXPECT_EQ(m_Audio->m_CharacterSoundReloads, 7);
    const cSoundData& entry = (*m_Audio->m_SoundsLoadedForCharacters)[CHARACTER_MALE_JUMP_2];
    EXPECT_FALSE(entry.m_bLoop);
    EXPECT_EQ(entry.m_AudioClip, Clip("Audio/Sounds/Characters/Ingame/Male/MaleJump2"));
}

// The gap since the last gem decides whether the scale goes on or starts again, so the test moves
// the clock between the calls.
TEST_F(AudioVoicesTest, GemsRingUpAndDownTheScaleWhileTheyComeQuickly)
{
    Wake();
    ASSERT_EQ(m_Audio->m_GemAudioClips->m_Size, cAudioManager::kGemNotes);
    // Finds the note by comparing the last channel's clip with the table of notes, and gives -1 if
    // something else was played.
    auto note = [&]() -> int32_t
    {
        for (int32_t i = 0; i < cAudioManager::kGemNotes; ++i)
            if (LastClip() == Clip(cAudioManager::GemPath(i)))
                return i;
        return -1;
    };
    AudioFrame();
    // 0.2 s apart (nine frames of 1024 samples): the next note; 0.4 s apart: the first again.
    m_Audio->PlayGemSound();
    EXPECT_EQ(note(), 0);
    // A note leaves no sound number on its channel, which is why it is identified by its clip.
    EXPECT_EQ(OnChannel(LastChannel()), NOT_SET);
    // Nine frames are about 0.209 s, short enough to go on to the next note. The eighteen used
    // afterwards are about 0.418 s and send the scale back to its first note.
    AudioFrame(9);
    m_Audio->PlayGemSound();
    EXPECT_EQ(note(), 1);
    AudioFrame(18);
    m_Audio->PlayGemSound();
    EXPECT_EQ(note(), 0);
    AudioFrame(18);

    // One gem a frame: up to the top, then between the top and three below it.
    std::vector<int32_t> heard;
    // Twenty-one gems: the first fifteen climb from note 0 to note 14, and the last six swing 13,
    // 12, 13, 14, 13, 12.
    for (int i = 0; i < 21; ++i)
    {
        m_Audio->PlayGemSound();
        heard.push_back(note());
        AudioFrame();
    }
    const std::vector<int32_t> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                           11, 12, 13, 14, 13, 12, 13, 14, 13, 12};
    EXPECT_EQ(heard, expected);
    // The three single gems and the twenty-one of the quick run.
    EXPECT_EQ(m_Audio->m_GemSounds, 24);
}

TEST_F(AudioVoicesTest, AStepSoundsTheMainSectionsGroundExceptWhileSliding)
{
    MakeRun(eEnvironment::SNOW);
    Wake();
    AudioFrame();
    ::GameObject* animated = CreateGameObject("Animated", 1, 0, "Transform", "Animator", nullptr);
    m_Made.push_back(animated->GetInstanceID());
    // The object was made with a Transform and an Animator in that order, so index 1 is the
    // Animator.
    m_Animation->m_CharacterAnimator =
        static_cast<OrvexEngine::Animator*>(ScriptingWrapperFor(animated->GetComponentPtrAtIndex(1)));
    m_Animation->m_bSliding = true;
    // A silent step takes no channel, so an unchanged search position is the proof.
    const int32_t next = m_Audio->m_NextFreeChannel;
    m_Audio->PlayFootstepSound();
    EXPECT_EQ(m_Audio->m_NextFreeChannel, next) << "sliding: silent";

    m_Animation->m_bSliding = false;
    for (eEnvironment environment :
         {eEnvironment::SNOW, eEnvironment::BASE, eEnvironment::JUNGLE, eEnvironment::TOWN})
    {
        // The type is changed on the same section while the manager is awake, so a step has to
        // read the ground when it sounds and may not keep an earlier answer.
        m_Main->m_EnvironmentType = environment;
        for (uint32_t seed = 7; seed < 12; ++seed)
        {
            // The takes come from the manager's own generator: a step leaves the engine's state,
            // which deals the track, as it was.
            m_Audio->m_FootstepTakes.SetSeed(seed);
            RandomState predictor;
            predictor.SetSeed(seed);
            // The engine's state gets a different seed from the manager's generator, so a step
            // that drew from the wrong one would give itself away.
            SeedGlobalRandom(seed + 100);
            RandomState global;
            global.SetSeed(seed + 100);
            m_Audio->PlayFootstepSound();
            // Both are asked for their first value after the same seed, which matches only if the
            // step left the engine's state untouched.
            EXPECT_EQ(GetGlobalRandomState().Get(), global.Get()) << "a step draws nothing from the engine's state";
            const int32_t take = int32_t(predictor.Get() % uint32_t(cAudioManager::kFootstepTakes));
            EXPECT_EQ(LastClip(), Clip(cAudioManager::FootstepPath(environment, take)))
                << static_cast<int>(environment) << " " << seed;
            EXPECT_FALSE(Channel(LastChannel())->get_loop());
        }
    }
    // Takes are counted from 0 in the code and from 1 in the resource names, so take 7 is the
    // eighth file. The value past the last environment has no path and gives null.
    EXPECT_STREQ(cAudioManager::FootstepPath(eEnvironment::SNOW, 7),
                 "Audio/Sounds/Footsteps/Snow/Footstep_Snow_8");
    EXPECT_STREQ(cAudioManager::FootstepPath(eEnvironment::BASE, 0),
                 "Audio/Sounds/Footsteps/Base/MetalFootstep1");
    EXPECT_EQ(cAudioManager::FootstepPath(eEnvironment::COUNT, 0), nullptr);
}
} // namespace UITest
