// Audio sources and listeners over a pumped kit: routing, scheduled and paused playback, the
// channel-owner fault, the 3D curves and what the mix renders into the WAV sink.
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/System.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The tone files, the clips and the expected delays share this rate, so half a second is 22050
// samples in the tests below. Changing it means reworking those literals.
constexpr int kSourceTestRate = 44100;

// A mono 16-bit WAV of a sine at `hz` and amplitude 0.5.
void WriteSourceToneWav(const std::string& path, int frames, double hz)
{
    // Binary mode keeps a sample byte that happens to equal a newline from being expanded to two
    // bytes on Windows.
    std::ofstream out(path, std::ios::binary);
    // Both writers shift bytes out low end first, so the file is little-endian as RIFF demands,
    // whatever the host's byte order.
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
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header plus
    // two per frame. For 4410 frames that is 36 + 8820 = 8856.
    le32(36 + uint32_t(frames) * 2);
    out.write("WAVEfmt ", 8);
    le32(16);
    le16(1);
    le16(1);
    le32(kSourceTestRate);
    le32(kSourceTestRate * 2);
    le16(2);
    le16(16);
    out.write("data", 4);
    le32(uint32_t(frames) * 2);
    // Peaks come to about 16384, half of full scale, and the level tests rest on that 0.5. Going
    // through int16_t before uint16_t keeps the two's complement bits of negative samples.
    for (int i = 0; i < frames; ++i)
        le16(uint16_t(int16_t(std::lround(0.5 * 32767.0 * std::sin(2.0 * M_PI * hz * i / kSourceTestRate)))));
}

// The float samples of a stereo WAV the sink wrote.
std::vector<float> ReadSinkSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples;
    // A missing or truncated file gives an empty vector, which the callers' size assertions catch.
    // Without this check the unsigned subtraction below would wrap to a huge count.
    if (bytes.size() < 58)
        return samples;
    // What follows the 58 header bytes is taken as interleaved 32-bit floats, left then right.
    // Eight blocks of 1024 frames give 16384 floats; a trailing partial float is dropped by the
    // division.
    samples.resize((bytes.size() - 58) / 4);
    // The samples start at offset 58, which is no multiple of 4, so they are copied out instead of
    // being read through a float pointer.
    std::memcpy(samples.data(), bytes.data() + 58, samples.size() * 4);
    return samples;
}

// Class registration is process-wide while SetUp runs for each test, so the static flag lets only
// the first call through.
void EnsureAudioSourceClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    ObjectRegistryStaticInitialize();
    RegisterBuildClasses();
    RegisterAllClassesAndMessages();
}

} // namespace

// Fixture that owns what the helpers make: game objects through m_Objects, the one clip through
// m_Clip, and the files of both clip and sink through m_Folder. A test calls StartAudio first if
// it needs sound, then makes its objects, and moves time itself with Render and the manager's
// Update.
class AudioSourceTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        // Registration precedes everything else because the helpers create their components by
        // class name and class ID.
        EnsureAudioSourceClasses();
        if (GetFileSystem() == nullptr)
            CreateFileSystemRegistry();
        m_Folder = MakeTestFolder("orvex_audio_source_");
        AudioManagerFixture::SetUp();
    }
    void TearDown() override
    {
        // The order matters: sources go before the clip they refer to, the clip before the base
        // fixture is torn down, and the folder last because the clip and sink files lie in it.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectChecked(gameObject, false);
        m_Objects.clear();
        if (m_Clip != nullptr)
        {
            // The clip is a bare object with no GameObject to destroy it, so it is prepared and
            // destroyed by hand.
            m_Clip->PrepareForDestroy();
            DestroySingleObject(m_Clip);
        }
        m_Clip = nullptr;
        AudioManagerFixture::TearDown();
        std::filesystem::remove_all(m_Folder);
    }
    // Up, with the mix rendered into `wav` when it is not empty.
    void StartAudio(const std::string& wav = std::string())
    {
        // The sink has to be chosen before AfterLoad brings the audio system up.
        if (!wav.empty())
            AudioKitControl::SetOutputFile(m_Folder + "/" + wav);
        m_Manager->AfterLoad(0);
        // A failed ASSERT in a helper returns from the helper only; the test that called it
        // carries on.
        ASSERT_TRUE(m_Manager->IsAudioUp());
    }
    // Call it at most once per test: every call writes the same file name and overwrites m_Clip,
    // the only clip pointer TearDown destroys. Tests needing several sources share the one clip.
    AudioClip* MakeClip(int frames, double hz, bool preload = true, bool background = false)
    {
        const std::string file = m_Folder + "/tone.resource";
        WriteSourceToneWav(file, frames, hz);
        m_Clip = static_cast<AudioClip*>(
            Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The resource covers the whole file, 44 header bytes plus two per frame, so 44100 frames
        // make 88244 bytes. The fields set next repeat what the WAV header says and must be in
        // place before AfterLoad.
        m_Clip->m_Resource = StreamedResource(file, 0, 44 + uint64_t(frames) * 2);
        m_Clip->m_Channels = 1;
        m_Clip->m_Frequency = kSourceTestRate;
        m_Clip->m_BitsPerSample = 16;
        m_Clip->m_PreloadAudioData = preload;
        m_Clip->m_LoadInBackground = background;
        m_Clip->AfterLoad(0);
        return m_Clip;
    }
    AudioSource* MakeSource(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", "AudioSource", nullptr);
        m_Objects.push_back(gameObject);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        auto* source = gameObject->QueryComponent<AudioSource>();
        // Reset comes first because it restores the defaults; play-on-awake is then switched off
        // so that a sound starts only when the test calls Play.
        source->Reset();
        source->SetPlayOnAwake(false);
        return source;
    }
    AudioListener* MakeListener(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject* gameObject = CreateGameObject("Ears", 1, 0, "Transform", "AudioListener", nullptr);
        m_Objects.push_back(gameObject);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        auto* listener = gameObject->QueryComponent<AudioListener>();
        // Updated by hand here, so the listener has run once before the test goes on.
        listener->DoUpdate();
        return listener;
    }
    // Peaks of each side of eight blocks of a fully 3D 440 Hz tone at `position`, listener at 0.
    void RenderPeaks(const Vector3f& position, float& left, float& right)
    {
        // `left` and `right` are only ever raised from the values passed in, so callers must start
        // them at 0.
        StartAudio("mix.wav");
        MakeListener();
        AudioSource* source = MakeSource("Placed", position);
        source->SetAudioClip(MakeClip(44100, 440.0));
        // The key is changed in place through a reference, which the curve can't notice; dropping
        // its cache makes the next evaluation use the new value.
        source->GetPanLevelCurve().GetKeys()[0].value = 1.0f;
        source->GetPanLevelCurve().InvalidateCache();
        source->Play();
        // Play leaves the start to the audio update, so this has to run before any block is
        // rendered.
        m_Manager->Update();
        Render(8);
        // Closing the system ends the sink's writing, so the file is complete before it is read
        // back.
        m_Manager->CloseFMOD();
        const std::vector<float> samples = ReadSinkSamples(m_Folder + "/mix.wav");
        // 8192 frames are about 0.19 s, some 80 periods of the 440 Hz tone, enough for the largest
        // sample to lie close to the true peak.
        ASSERT_EQ(samples.size(), 8u * 1024u * 2u);
        for (size_t i = 0; i + 1 < samples.size(); i += 2)
        {
            left = std::max(left, std::fabs(samples[i]));
            right = std::max(right, std::fabs(samples[i + 1]));
        }
    }
    void Render(int blocks)
    {
        // Blocks are rendered on request, so the DSP clock moves by exactly the buffer size times
        // `blocks`, and the clock tests can expect exact values.
        ASSERT_TRUE(AudioKitControl::RenderBlocks(m_Manager->GetFMODSystem(), blocks));
    }
    // The source must hold a live main channel. The kit returns the 64-bit clock value in two
    // halves, and the high one is widened before the shift because shifting a 32-bit value by 32
    // is undefined.
    uint64_t StartDelay(AudioSource& source)
    {
        unsigned int high = 0, low = 0;
        source.GetMainChannel()->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low);
        return uint64_t(high) << 32 | low;
    }

    std::string m_Folder;
    // Everything here is destroyed in TearDown, so a test that destroys an object early must also
    // take it out of the list.
    std::vector<GameObject*> m_Objects;
    AudioClip* m_Clip = nullptr;
};

TEST(AudioSourceSecondsTest, SecondsBecomeUnsignedSafely)
{
    struct Case
    {
        double seconds;
        unsigned int expected;
    };
    // Converting a negative, NaN or too large double to unsigned is undefined in C++, so those
    // inputs need explicit answers: 0 for the first two, the largest 32-bit value for 1e12 and
    // infinity. In-range values are truncated, 1.5 to 1.
    const Case cases[] = {{-1.0, 0u},
                          {std::numeric_limits<double>::quiet_NaN(), 0u},
                          {1.5, 1u},
                          {1e12, 4294967295u},
                          {std::numeric_limits<double>::infinity(), 4294967295u}};
    for (const Case& c : cases)
        EXPECT_EQ(AudioSecondsToUnsigned(c.seconds), c.expected) << c.seconds;
}

// (BypassEffects, BypassListenerEffects, ignore listener volume) -> the groups' parents.
TEST_F(AudioSourceTest, RoutingFollowsTheBypassAndVolumeFlags)
{
    StartAudio();
    MakeClip(4410, 440.0);
    struct Case
    {
        bool bypassEffects, bypassListener, ignoreVolume;
        bool dryUnderWet;
        FMOD::ChannelGroup* target;
    };
    // With `dryUnderWet` the chain is dry, wet, target, so both links are checked. Bypassing the
    // source's own effects hangs the dry group straight on the target, and the wet group's parent
    // is then left unchecked.
    const Case cases[] = {
        {false, false, false, true, m_Manager->GetChannelGroup_FX_UseVolume()},
        {true, false, false, false, m_Manager->GetChannelGroup_FX_UseVolume()},
        {false, true, true, true, m_Manager->GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const Case& c : cases)
    {
        // Each case takes a fresh source, so no group parent carries over from the case before;
        // the flags are all set before Play.
        AudioSource* source = MakeSource("Routed");
        source->SetAudioClip(m_Clip);
        source->SetBypassEffects(c.bypassEffects);
        source->SetBypassListenerEffects(c.bypassListener);
        source->SetIgnoreListenerVolume(c.ignoreVolume);
        source->Play();
        FMOD::ChannelGroup* dryParent = nullptr;
        FMOD::ChannelGroup* wetParent = nullptr;
        ASSERT_NE(source->GetDryGroup(), nullptr);
        source->GetDryGroup()->getParentGroup(&dryParent);
        source->GetWetGroup()->getParentGroup(&wetParent);
        if (c.dryUnderWet)
        {
            EXPECT_EQ(dryParent, source->GetWetGroup())
                << c.bypassEffects << c.bypassListener << c.ignoreVolume;
            EXPECT_EQ(wetParent, c.target) << c.bypassEffects << c.bypassListener << c.ignoreVolume;
        }
        else
            EXPECT_EQ(dryParent, c.target) << c.bypassEffects << c.bypassListener << c.ignoreVolume;
        source->Stop(true);
    }
}

TEST_F(AudioSourceTest, ANegativeTimeDelaysFromTheClock)
{
    StartAudio();
    AudioSource* source = MakeSource("Delayed");
    source->SetAudioClip(MakeClip(44100, 440.0));
    // Moves the clock off 0; otherwise a delay counted from the clock would look the same as one
    // counted from 0.
    Render(2);
    const uint64_t clock = m_Manager->GetDSPClock();
    source->Play(-0.5);
    EXPECT_TRUE(source->IsPlaying());
    m_Manager->Update();
    EXPECT_TRUE(source->HasScheduledStart());
    // Half a second is 22050 samples. Nothing is rendered between reading the clock and this
    // check, so the sum is exact.
    EXPECT_EQ(StartDelay(*source), clock + 22050u);
}

TEST_F(AudioSourceTest, PlayOnAPausedSourceResumesIt)
{
    StartAudio();
    AudioSource* source = MakeSource("Paused");
    source->SetAudioClip(MakeClip(44100, 440.0));
    source->Play();
    m_Manager->Update();
    SoundChannelInstance* first = source->GetMainChannel().GetInstance();
    // Rules out null here, so the later comparison can't pass by matching two empty channels.
    ASSERT_NE(first, nullptr);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    // The same instance shows that the second Play resumed the paused channel and did not start
    // another.
    EXPECT_EQ(source->GetMainChannel().GetInstance(), first);
    EXPECT_TRUE(source->IsPlaying());
}

// The pause begins at DSP clock 0, which must count as a pause all the same.
TEST_F(AudioSourceTest, APauseOfTwoSecondsPushesTheStartDelay)
{
    // Two seconds are 88200 samples, which 1050 divides evenly and 1024 does not. It is set before
    // StartAudio so that the system comes up with it.
    m_Manager->m_DSPBufferSize = 1050; // 84 blocks are 2 s
    StartAudio();
    AudioSource* source = MakeSource("Scheduled");
    source->SetAudioClip(MakeClip(44100, 440.0));
    // Ten seconds put the start at sample 441000, far beyond the 88200 rendered below, so the
    // channel is still waiting throughout the pause.
    source->Play(-10.0);
    m_Manager->Update();
    ASSERT_EQ(m_Manager->GetDSPClock(), 0u);
    const uint64_t before = StartDelay(*source);
    EXPECT_EQ(before, 441000u);
    m_Manager->SetPlayerPause(true);
    Render(84);
    m_Manager->SetPlayerPause(false);
    // The start moves by the length of the pause, 441000 + 88200 = 529200. No Update runs after
    // the resume, so lifting the pause must itself shift the delay.
    EXPECT_EQ(StartDelay(*source), before + 88200u);
}

TEST_F(AudioSourceTest, AChannelThatEndsEmptiesTheSource)
{
    StartAudio();
    AudioSource* source = MakeSource("Short");
    // 1000 frames are fewer than one block of 1024, so the two blocks rendered below run past the
    // end of the clip.
    source->SetAudioClip(MakeClip(1000, 440.0));
    source->Play();
    m_Manager->Update();
    ASSERT_TRUE(source->GetMainChannel().IsValid());
    Render(2);
    // The source learns that its channel has ended during an update, so the checks follow this
    // one.
    m_Manager->Update();
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->HasScheduledStart());
}

// A pending channel stopped by its source, which is then destroyed, is freed once its sound loads:
// it must not reach the freed source.
TEST_F(AudioSourceTest, APendingChannelOutlivesItsDestroyedSource)
{
    StartAudio();
    AudioSource* source = MakeSource("Gone");
    // Without preloading and with background loading, the sound isn't ready when Play is called,
    // which leaves the channel pending.
    source->SetAudioClip(MakeClip(44100, 440.0, false, true));
    source->Play();
    ASSERT_TRUE(source->GetMainChannel().IsValid());
    EXPECT_TRUE(source->IsPlaying()); // still loading
    // A handle of the test's own, so the channel can still be watched once the source is gone.
    SoundChannel pending = source->GetMainChannel();
    source->Stop(true);
    DestroyObjectChecked(m_Objects.back(), false);
    // Already destroyed, so it must leave the list or TearDown would destroy it a second time.
    m_Objects.pop_back();
    // A frame as the audio module runs it: the manager, then the sound manager.
    for (int i = 0; i < 50 && pending.IsValid(); ++i)
    {
        // Loading runs in the background and takes no fixed number of frames. The limit of 50
        // turns a channel that is never freed into a failed check instead of an endless loop.
        m_Manager->Update();
        m_Manager->GetSoundManager()->Update();
    }
    EXPECT_FALSE(pending.IsValid());
}

TEST_F(AudioSourceTest, PitchWarningsKeepThePitch)
{
    StartAudio();
    AudioSource* source = MakeSource("Pitched");
    // Throws away messages logged so far, so that the comparisons below see only what the calls
    // under test report.
    TakeMessages();
    source->SetPitch(std::numeric_limits<float>::infinity());
    source->SetPitch(std::numeric_limits<float>::quiet_NaN());
    // 1.0 is the pitch the source had after Reset; both refused values leave it alone.
    EXPECT_EQ(source->GetPitch(), 1.0f);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{
                                  "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
                                  "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"}));
    source->Play();
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{"Only custom filters can be played. Please add a custom filter "
                                       "or an audioclip to the audiosource (Pitched)."});
    // The source still has no clip, yet only the disabled message is expected: that check comes
    // before the one for a missing clip.
    source->SetEnabled(false);
    source->Play();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Can not play a disabled audio source"});
}

// Reverb-zone mix -> room level, spread, the rolloff computation and the legacy curve.
TEST_F(AudioSourceTest, DistanceCurvesReachTheChannel)
{
    StartAudio();
    MakeListener();
    AudioSource* source = MakeSource("Curves", Vector3f(0.0f, 0.0f, 3.0f));
    source->SetAudioClip(MakeClip(44100, 440.0));
    source->Play();
    struct MixCase
    {
        float mix;
        int room;
    };
    for (const MixCase& c :
         {MixCase{1.0f, 0}, MixCase{1.1f, 1000}, MixCase{0.5f, -602}, MixCase{0.0f, -10000}})
    {
        // Expected room levels are in hundredths of a decibel: a mix of 0.5 is 20 * log10(0.5) =
        // -6.02 dB, so -602. Full mix gives 0, 1.1 gives +10 dB, and 0, whose logarithm has no
        // finite value, gives the floor of -10000.
        source->GetReverbZoneMixCurve().GetKeys()[0].value = c.mix;
        source->GetReverbZoneMixCurve().InvalidateCache();
        ASSERT_TRUE(source->UpdateChannel3D(source->GetMainChannel()));
        FMOD::REVERB_CHANNELPROPERTIES reverb;
        source->GetMainChannel()->getReverbProperties(&reverb);
        EXPECT_EQ(reverb.Room, c.room) << c.mix;
    }
    source->GetSpreadCurve().GetKeys()[0].value = 0.5f;
    source->GetSpreadCurve().InvalidateCache();
    source->UpdateChannel3D(source->GetMainChannel());
    // The curve's 0 to 1 maps to 0 to 360 degrees, so 0.5 becomes 180.
    EXPECT_FLOAT_EQ(source->GetMainChannel()->m_Buffer.spread, 180.0f);

    source->SetMinDistance(1.0f);
    // Past the minimum distance the gain is 1 / (1 + 2 * (3 - 1)) = 0.2; at 0.5, inside the
    // minimum, there is no attenuation.
    EXPECT_FLOAT_EQ(source->ComputeCustomRolloff(3.0f, 2.0f), 0.2f);
    EXPECT_FLOAT_EQ(source->ComputeCustomRolloff(0.5f, 2.0f), 1.0f);

    source->SetVolume(1.0f);
    source->BuildLegacyRolloffCurve(1.0f, 0.0f, 1.0f);
    const AnimationCurve& legacy = source->GetRolloffCurve();
    // The keys are read by index below, so a shorter curve must stop the test here.
    ASSERT_GE(legacy.GetKeyCount(), 5);
    EXPECT_FLOAT_EQ(legacy.GetKey(0).value, 1.0f);
    EXPECT_FLOAT_EQ(legacy.GetKey(1).time, 0.1f);
    EXPECT_FLOAT_EQ(legacy.GetKey(1).value, 1.0f);
    for (int i = 2; i < legacy.GetKeyCount(); ++i)
    {
        if (legacy.GetKey(i).time > 1.0f)
        {
            // Beyond 1 m the curve falls as one over distance, so a key at 2 would hold 0.5.
            EXPECT_NEAR(legacy.GetKey(i).value, 1.0f / legacy.GetKey(i).time, 1e-5f) << i;
        }
    }
}

TEST_F(AudioSourceTest, AResetSourceHasItsDefaultCurves)
{
    // No StartAudio here: the defaults belong to the component and need no running audio system.
    AudioSource* source = MakeSource("Fresh");
    EXPECT_EQ(source->GetRolloffCurve().GetKeyCount(), 2);
    EXPECT_EQ(source->GetPanLevelCurve().GetKey(0).value, 0.0f);
    EXPECT_EQ(source->GetSpreadCurve().GetKey(0).value, 0.0f);
    EXPECT_EQ(source->GetReverbZoneMixCurve().GetKey(0).value, 1.0f);
    source->SetMinDistance(5.0f);
    source->SetMaxDistance(2.0f);
    // The maximum can't drop below the minimum, so asking for 2 with a minimum of 5 yields 5.
    EXPECT_EQ(source->GetMaxDistance(), 5.0f);
}

// What the WAV sink renders: a fully 3D source 2 m from the listener at half amplitude (logarithmic,
// minimum 1), and one to the listener's right louder on the right.
TEST_F(AudioSourceTest, ASourceTwoMetresAwayIsAtHalfAmplitude)
{
    float left = 0.0f, right = 0.0f;
    RenderPeaks(Vector3f(0.0f, 0.0f, 2.0f), left, right);
    // The tone's 0.5 times 1/2 for the distance gives 0.25, the same on both sides because the
    // source lies straight ahead.
    EXPECT_NEAR(left, 0.25f, 0.01f);
    EXPECT_NEAR(right, 0.25f, 0.01f);
}

TEST_F(AudioSourceTest, ASourceToTheRightIsLouderOnTheRight)
{
    float left = 0.0f, right = 0.0f;
    RenderPeaks(Vector3f(2.0f, 0.0f, 0.0f), left, right);
    // Bounds rather than exact levels, so the test holds the direction of the panning without
    // fixing its exact law.
    EXPECT_GT(right, 0.2f);
    EXPECT_GT(right, left * 1.5f);
}

// A listener whose parent has a Rigidbody moves with physics: it hands the kit its place in the
// fixed step only; without one, per frame only.
TEST_F(AudioSourceTest, AListenerUnderABodyUpdatesInFixedStepsOnly)
{
    StartAudio();
    struct Case
    {
        bool underBody;
        bool movesPerFrame;
    };
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        GameObject* parent = c.underBody ? CreateGameObject("Body", 1, 0, "Transform", "Rigidbody", nullptr)
                                         : CreateGameObject("Plain", 1, 0, "Transform", nullptr);
        m_Objects.push_back(parent);
        GameObject* ears = CreateGameObject("Ears", 1, 0, "Transform", "AudioListener", nullptr);
        m_Objects.push_back(ears);
        Transform* transform = ears->QueryComponent<Transform>();
        // Parented before it is placed, so the position set next is the one the ears end up with
        // under this parent.
        transform->SetParent(parent->QueryComponent<Transform>());
        transform->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
        const FMOD::VECTOR origin;
        // Puts the kit's listener back at the origin, so an x of 3 read later must come from this
        // round and not from the previous case.
        m_Manager->UpdateListenerAttributes(origin, origin, origin, origin);
        FMOD::VECTOR position;
        m_Manager->Update();
        m_Manager->GetFMODSystem()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
        EXPECT_EQ(position.x == 3.0f, c.movesPerFrame) << c.underBody;
        m_Manager->FixedUpdate();
        m_Manager->GetFMODSystem()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
        // Holds for both cases: under a body the fixed step has just delivered the position, while
        // without one it is still there from the frame update.
        EXPECT_EQ(position.x, 3.0f) << c.underBody;
        EXPECT_EQ(ears->QueryComponent<AudioListener>()->GetVelocityUpdateModeValue(), c.underBody ? 1 : 2);
        transform->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        DestroyObjectChecked(ears, false);
        // The ears were pushed last, so this drops them and leaves the parent for TearDown.
        // Destroying them each round keeps a single listener alive for the next case.
        m_Objects.pop_back();
    }
}

// A pause between Play and the audio update that starts the channel holds the new channel: the
// paused game is silent, and the sound is heard once the game resumes.
TEST_F(AudioSourceTest, APauseBeforeTheScheduledStartHoldsTheNewChannel)
{
    StartAudio("paused.wav");
    MakeListener();
    AudioSource* source = MakeSource("Paused Before Start");
    source->SetAudioClip(MakeClip(44100, 440.0));
    source->Play();
    // The pause falls after Play but before the Update that creates the channel, so there is no
    // channel yet for it to act on.
    m_Manager->SetPlayerPause(true);
    m_Manager->Update();
    ASSERT_NE(source->GetMainChannel().GetInstance(), nullptr);
    Render(8);
    m_Manager->SetPlayerPause(false);
    m_Manager->Update();
    Render(8);
    m_Manager->CloseFMOD();
    const std::vector<float> samples = ReadSinkSamples(m_Folder + "/paused.wav");
    ASSERT_EQ(samples.size(), 16u * 1024u * 2u);
    float paused = 0.0f, resumed = 0.0f;
    // Eight blocks were rendered before the resume and eight after, so the first 16384 floats
    // belong to the pause and the rest to the resumed game.
    for (size_t i = 0; i < samples.size(); ++i)
        (i < samples.size() / 2 ? paused : resumed) =
            std::max(i < samples.size() / 2 ? paused : resumed, std::fabs(samples[i]));
    // Compared exactly: a held channel must add nothing at all, not merely something quiet.
    EXPECT_EQ(paused, 0.0f) << "heard while the game was paused";
    EXPECT_GT(resumed, 0.1f);
}
