// The built-in filters, the reverb presets and the reverb zones: their clamps, what they hand the
// kit, and what the kit's effect units do to a rendered signal.
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"

#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/Reverb.h"
#include "Platform/AudioKit/System.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Registration runs once per process, however many tests ask for it.
void EnsureAudioFilterClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    ObjectRegistryStaticInitialize();
    RegisterBuildClasses();
    RegisterAllClassesAndMessages();
}

// The cast relies on T::kClassID being the ID of T itself. The object belongs to no game object,
// so the caller has to destroy it.
template <class T> T* ProduceFilterObject()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

float UnitParameter(FMOD::DSP* dsp, int index)
{
    // The start value is one that no test expects, so a read that fails shows up as a mismatch.
    float value = -12345.0f;
    dsp->getParameter(index, &value, nullptr, 0);
    return value;
}

// Skips the first 58 bytes of the rendered file and takes the rest as 32-bit floats. A file that
// is missing or no longer than that gives an empty vector.
std::vector<float> ReadFilterSinkSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is compared before subtracting, because bytes.size() - 58 is unsigned and would
    // wrap for a short file. A trailing part of a sample is dropped by the division.
    std::vector<float> samples(bytes.size() > 58 ? (bytes.size() - 58) / 4 : 0);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data() + 58, samples.size() * 4);
    return samples;
}

// A unit that sounds one impulse of 1 at its first frame, or a sine at `hz` and amplitude 0.5.
struct TestSignal
{
    // Zero selects the impulse; any other value is the frequency of the sine.
    double hz = 0.0;
    // Carries on from one callback to the next, so a sine stays continuous across blocks and the
    // impulse sounds only once.
    uint64_t frame = 0;
};

// The kit calls this for each block. It finds its TestSignal through the unit's user data, which
// must be set before the unit is played because the pointer is used without a check.
FMOD::RESULT TestSignalRead(FMOD::DSP_STATE* state, float*, float* out, unsigned int length, int,
                            int outChannels)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    auto* signal = static_cast<TestSignal*>(data);
    for (unsigned int f = 0; f < length; ++f, ++signal->frame)
    {
        float value = 0.0f;
        if (signal->hz == 0.0)
            value = signal->frame == 0 ? 1.0f : 0.0f;
        else
            value =
                float(0.5 * std::sin(2.0 * 3.14159265358979 * signal->hz * double(signal->frame) / 44100.0));
        // Output is interleaved: with two channels, frame 3 fills slots 6 and 7 with the same
        // value.
        for (int c = 0; c < outChannels; ++c)
            out[f * unsigned(outChannels) + unsigned(c)] = value;
    }
    return FMOD::RESULT_OK;
}
} // namespace

// Keeps two lists of what a test creates, game objects and components without one, and destroys
// both before the audio manager goes down. Audio is not started in SetUp: a test that needs it
// calls StartAudio, again after each CloseFMOD.
class AudioFilterTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        EnsureAudioFilterClasses();
        m_Folder = MakeTestFolder("orvex_audio_filter_");
        AudioManagerFixture::SetUp();
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectChecked(gameObject, false);
        for (Object* object : m_Loose)
        {
            object->PrepareForDestroy();
            DestroySingleObject(object);
        }
        AudioManagerFixture::TearDown();
        std::filesystem::remove_all(m_Folder);
    }
    // The output file has to be chosen before AfterLoad brings the system up. Without a name, the
    // output setting is left as it is.
    void StartAudio(const std::string& wav = std::string())
    {
        if (!wav.empty())
            AudioKitControl::SetOutputFile(m_Folder + "/" + wav);
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
    }

public:
    // Public because the case lambdas call it through an AudioFilterTest reference, which
    // protected access from a derived test class does not allow. Reset gives the component its
    // default values, which the curve case depends on.
    template <class T> T* Loose()
    {
        T* object = ProduceFilterObject<T>();
        object->Reset();
        m_Loose.push_back(object);
        return object;
    }

protected:
    // Filters go on a game object with an audio source, as they require.
    template <class T> T* OnObject(const char* name)
    {
        // A T that is not an AudioFilter gets no audio source. The list of component names has to
        // end in nullptr.
        GameObject* gameObject =
            std::is_base_of_v<AudioFilter, T>
                ? CreateGameObject(name, 1, 0, "Transform", "AudioSource", T::GetClassStringStatic(), nullptr)
                : CreateGameObject(name, 1, 0, "Transform", T::GetClassStringStatic(), nullptr);
        m_Objects.push_back(gameObject);
        return gameObject->QueryComponent<T>();
    }
    // The peak of the left side of `blocks` rendered blocks with `signal` played on a kit channel
    // into the "FX_UseVol" group, a listener on the camera side carrying `filter` (when not null).
    float RenderThroughListener(TestSignal& signal, int blocks, const char* filterClass)
    {
        GameObject* ears =
            filterClass != nullptr
                ? CreateGameObject("Ears", 1, 0, "Transform", "AudioListener", filterClass, nullptr)
                : CreateGameObject("Ears", 1, 0, "Transform", "AudioListener", nullptr);
        m_Objects.push_back(ears);
        if (auto* lowPass = ears->QueryComponent<AudioLowPassFilter>())
        {
            // The field is set directly, so Update is needed to hand the new cutoff to the unit.
            lowPass->m_CutoffFrequency = 500.0f;
            lowPass->Update();
        }
        PlaySignal(signal, m_Manager->GetChannelGroup_FX_UseVolume());
        // A failed render gives -1, which no peak of absolute values can be.
        if (!AudioKitControl::RenderBlocks(m_Manager->GetFMODSystem(), blocks))
            return -1.0f;
        // The system is closed before the file is read, so that all rendered samples have been
        // written out.
        m_Manager->CloseFMOD();
        const std::vector<float> samples = ReadFilterSinkSamples(AudioKitControl::GetOutputFile());
        // Samples alternate left and right, so index 2048 is frame 1024, the start of the second
        // block, and steps of 2 stay on the left side.
        float peak = 0.0f;
        // Past the first block: the filters have settled.
        for (size_t i = 2048; i < samples.size(); i += 2)
            peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
    // The unit keeps only the address of the signal, so the caller's TestSignal must live until
    // the audio is closed. A failed ASSERT here leaves this helper but not the test that called
    // it.
    void PlaySignal(TestSignal& signal, FMOD::ChannelGroup* group)
    {
        FMOD::DSP_DESCRIPTION description;
        std::strcpy(description.name, "Test signal");
        description.read = &TestSignalRead;
        FMOD::System* system = m_Manager->GetFMODSystem();
        FMOD::DSP* unit = nullptr;
        ASSERT_EQ(system->createDSP(&description, &unit), FMOD::RESULT_OK);
        // Done before playDSP, since the read callback needs the signal from its first block on.
        SetSignal(unit, signal);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playDSP(FMOD::CHANNEL_FREE, unit, false, &channel), FMOD::RESULT_OK);
        ASSERT_EQ(channel->setChannelGroup(group), FMOD::RESULT_OK);
    }
    static void SetSignal(FMOD::DSP* unit, TestSignal& signal);

    std::string m_Folder;
    // Destroyed in TearDown. A test that destroys them earlier must also clear this list, or they
    // would be destroyed twice.
    std::vector<GameObject*> m_Objects;
    // Components made by Loose; TearDown prepares and destroys each of them.
    std::vector<Object*> m_Loose;
};

// The test unit keeps its signal where its callbacks find it: the state's slot, reached through a
// create callback would need a static; the user data serves instead.
void AudioFilterTest::SetSignal(FMOD::DSP* unit, TestSignal& signal)
{
    unit->setUserData(&signal);
}

TEST_F(AudioFilterTest, LoadedValuesAreClampedAsTheComponentsSay)
{
    // Each case sets fields on a new component, runs its checks and tells whether the result is as
    // named. No audio is started, as the clamps work on the fields alone.
    struct Case
    {
        const char* what;
        std::function<bool(AudioFilterTest&)> check;
    };
    const Case cases[] = {
        {"echo delay 4000000000 -> 10",
         [](AudioFilterTest& t)
         {
             auto* echo = t.Loose<AudioEchoFilter>();
             // This value ends at the lower limit, not at 5000. Read as a signed 32-bit number it
             // is 4000000000 - 4294967296 = -294967296, which is below 10.
             echo->m_Delay = 4000000000u;
             echo->CheckConsistency();
             return echo->m_Delay == 10u;
         }},
        {"echo delay 7000 -> 5000",
         [](AudioFilterTest& t)
         {
             auto* echo = t.Loose<AudioEchoFilter>();
             echo->m_Delay = 7000u;
             echo->CheckConsistency();
             return echo->m_Delay == 5000u;
         }},
        {"echo delay 5 -> 10",
         [](AudioFilterTest& t)
         {
             auto* echo = t.Loose<AudioEchoFilter>();
             echo->m_Delay = 5u;
             echo->CheckConsistency();
             return echo->m_Delay == 10u;
         }},
        {"chorus delay 0 -> 0.1, rate 25 -> 20",
         [](AudioFilterTest& t)
         {
             auto* chorus = t.Loose<AudioChorusFilter>();
             chorus->m_Delay = 0.0f;
             chorus->m_Rate = 25.0f;
             chorus->CheckConsistency();
             return chorus->m_Delay == 0.1f && chorus->m_Rate == 20.0f;
         }},
        {"cutoff 5 -> 10, Q 12 -> 10",
         [](AudioFilterTest& t)
         {
             auto* highPass = t.Loose<AudioHighPassFilter>();
             highPass->m_CutoffFrequency = 5.0f;
             highPass->m_HighpassResonanceQ = 12.0f;
             highPass->CheckConsistency();
             return highPass->m_CutoffFrequency == 10.0f && highPass->m_HighpassResonanceQ == 10.0f;
         }},
        {"an empty low-pass curve at 11000 gets (0, 0.5), a reset one 0.772727",
         [](AudioFilterTest& t)
         {
             auto* lowPass = t.Loose<AudioLowPassFilter>();
             const bool reset =
                 std::fabs(lowPass->GetCustomLowpassLevelCurve().GetKey(0).value - 0.772727f) < 1e-5f;
             AnimationCurve& curve = lowPass->GetCustomLowpassLevelCurve();
             // With no keys left, CheckConsistency has to build one from the cutoff. Its value
             // fits 1 - cutoff / 22000: 11000 gives 0.5, just as 5000 would give the 0.772727 of
             // the reset curve.
             curve.RemoveKeys(0, curve.GetKeyCount());
             lowPass->m_CutoffFrequency = 11000.0f;
             lowPass->CheckConsistency();
             return reset && curve.GetKeyCount() == 1 && curve.GetKey(0).time == 0.0f &&
                    curve.GetKey(0).value == 0.5f;
         }},
        {"zone (-3, 2) -> (0, 2)",
         [](AudioFilterTest& t)
         {
             auto* zone = t.Loose<AudioReverbZone>();
             zone->m_MinDistance = -3.0f;
             zone->m_MaxDistance = 2.0f;
             zone->CheckConsistency();
             return zone->m_MinDistance == 0.0f && zone->m_MaxDistance == 2.0f;
         }},
        {"zone (5, 1) -> (5, 5)",
         [](AudioFilterTest& t)
         {
             auto* zone = t.Loose<AudioReverbZone>();
             zone->m_MinDistance = 5.0f;
             // A maximum below the minimum is raised to it; the minimum stays at 5.
             zone->m_MaxDistance = 1.0f;
             zone->CheckConsistency();
             return zone->m_MinDistance == 5.0f && zone->m_MaxDistance == 5.0f;
         }},
        {"zone rolloff factor 5 -> 0 after loading",
         [](AudioFilterTest& t)
         {
             auto* zone = t.Loose<AudioReverbZone>();
             zone->m_RoomRolloffFactor = 5.0f;
             zone->CheckConsistency();
             // The value is checked only after both calls, the order in which a loaded zone gets
             // them here.
             zone->AfterLoad(0);
             return zone->m_RoomRolloffFactor == 0.0f;
         }},
        {"reverb room rolloff 12 -> 10, LFReference 5000 stays",
         [](AudioFilterTest& t)
         {
             auto* reverb = t.Loose<AudioReverbFilter>();
             reverb->m_RoomRolloff = 12.0f;
             // The filter leaves this field at 5000; the limit of 1000 belongs to the kit's unit,
             // as the preset test below shows.
             reverb->m_LFReference = 5000.0f;
             reverb->CheckConsistency();
             return reverb->m_RoomRolloff == 10.0f && reverb->m_LFReference == 5000.0f;
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(*this)) << c.what;
}

TEST_F(AudioFilterTest, AReverbFilterSendsItsPresetsRowWithItsOwnDryLevelAndDelay)
{
    StartAudio();
    auto* reverb = OnObject<AudioReverbFilter>("Bath");
    FMOD::DSP* dsp = reverb->GetDSP();
    ASSERT_NE(dsp, nullptr);
    // These two values must reach the unit as parameters 0 and 6 even though a preset is chosen;
    // the other twelve come from the preset's row.
    reverb->m_DryLevel = -500.0f;
    reverb->m_ReflectionsDelay = 0.05f;
    reverb->m_ReverbPreset = 4;
    reverb->Update();
    const float bathroom[14] = {-500, -1000,  -1200, 1.49f, 0.54f, -370, 0.05f,
                                1030, 0.011f, 100,   60,    5000,  0,    250};
    for (int i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(UnitParameter(dsp, i), bathroom[i]) << i;

    // Preset 0 also replaces the row of the preset before it: both room levels drop to -10000, and
    // parameters 9 and 10 go to 0.
    reverb->m_ReverbPreset = 0;
    reverb->Update();
    EXPECT_FLOAT_EQ(UnitParameter(dsp, 1), -10000.0f);
    EXPECT_FLOAT_EQ(UnitParameter(dsp, 2), -10000.0f);
    EXPECT_FLOAT_EQ(UnitParameter(dsp, 9), 0.0f);
    EXPECT_FLOAT_EQ(UnitParameter(dsp, 10), 0.0f);

    // -1 and 40 are the user setting: the fields stay as they are.
    for (int preset : {-1, 40})
    {
        reverb->m_ReverbPreset = preset;
        // Set again in each pass, so a preset that overwrote the field would show up in parameter
        // 1.
        reverb->m_Room = -2000.0f;
        reverb->Update();
        EXPECT_FLOAT_EQ(UnitParameter(dsp, 1), -2000.0f) << preset;
    }
    // The unit's own range keeps the filter's 5000 at 1000.
    reverb->m_LFReference = 5000.0f;
    reverb->Update();
    // The limit applies to the unit's copy only. The component still holds 5000, so a later save
    // or read of the field is not changed by it.
    EXPECT_FLOAT_EQ(UnitParameter(dsp, 13), 1000.0f);
    EXPECT_EQ(reverb->m_LFReference, 5000.0f);
}

TEST_F(AudioFilterTest, EchoAndChorusLeaveTheUnitsOwnParameters)
{
    StartAudio();
    auto* echo = OnObject<AudioEchoFilter>("Echo");
    auto* chorus = OnObject<AudioChorusFilter>("Chorus");
    ASSERT_NE(echo->GetDSP(), nullptr);
    ASSERT_NE(chorus->GetDSP(), nullptr);
    // These two parameters are set by hand on the units. If Update wrote them, the values 7 and
    // 0.25 would be lost.
    echo->GetDSP()->setParameter(2, 7.0f);
    chorus->GetDSP()->setParameter(7, 0.25f);
    echo->Update();
    chorus->Update();
    EXPECT_FLOAT_EQ(UnitParameter(echo->GetDSP(), 2), 7.0f);
    EXPECT_FLOAT_EQ(UnitParameter(chorus->GetDSP(), 7), 0.25f);
    EXPECT_FLOAT_EQ(UnitParameter(echo->GetDSP(), 0), 500.0f);
    // Index 5 is outside the echo's parameters, and the kit reports this instead of ignoring it.
    EXPECT_EQ(echo->GetDSP()->setParameter(5, 1.0f), FMOD::RESULT_INVALID_PARAMETER);
    FMOD::DSP* unknown = nullptr;
    // Type 2 is one that the kit does not offer; it answers with an error code.
    EXPECT_EQ(m_Manager->GetFMODSystem()->createDSPByType(2, &unknown), FMOD::RESULT_UNSUPPORTED);
}

TEST_F(AudioFilterTest, AUserZoneSendsItsOwnValuesAndReEnablingMakesNoSecondReverb)
{
    StartAudio();
    auto* zone = OnObject<AudioReverbZone>("Hall");
    ASSERT_NE(zone->GetReverb(), nullptr);
    // Preset 27 makes the zone send its own fields, with an environment of -1 instead of a
    // preset's number.
    zone->m_ReverbPreset = 27;
    zone->m_LFReference = 5000.0f;
    zone->m_Reflections = 1500;
    // LFReference 5000 and Reflections 1500 both lie above their limits and must each arrive as
    // 1000.
    zone->CheckConsistency();
    zone->UpdateProperties();
    FMOD::REVERB_PROPERTIES sent;
    ASSERT_EQ(zone->GetReverb()->getProperties(&sent), FMOD::RESULT_OK);
    EXPECT_EQ(sent.Environment, -1);
    EXPECT_FLOAT_EQ(sent.ModulationTime, 0.25f);
    EXPECT_FLOAT_EQ(sent.ModulationDepth, 0.0f);
    EXPECT_EQ(sent.Flags, 0x33Fu);
    EXPECT_FLOAT_EQ(sent.LFReference, 1000.0f);
    EXPECT_EQ(sent.Reflections, 1000);

    // Emptied so that the count at the end covers only the disabling and enabling.
    AudioKitControl::TakeCallLog();
    FMOD::Reverb* first = zone->GetReverb();
    // Disabling makes the reverb inactive but keeps it, so enabling can switch the same object on
    // again. The matching pointer and the count of no createReverb calls prove the reuse.
    zone->SetEnabled(false);
    bool active = true;
    first->getActive(&active);
    EXPECT_FALSE(active);
    zone->SetEnabled(true);
    EXPECT_EQ(zone->GetReverb(), first);
    first->getActive(&active);
    EXPECT_TRUE(active);
    EXPECT_EQ(CountOf(AudioKitControl::TakeCallLog(), "System::createReverb"), 0u);
}

// A 5 kHz tone under a 500 Hz low-pass on the listener falls by more than 20 dB.
TEST_F(AudioFilterTest, TheListenersLowPassCutsAHighTone)
{
    StartAudio("open.wav");
    TestSignal open{5000.0};
    const float openPeak = RenderThroughListener(open, 6, nullptr);
    // The first listener is removed before the second render adds its own, so that only the
    // filtered one is heard through.
    for (GameObject* gameObject : m_Objects)
        DestroyObjectChecked(gameObject, false);
    m_Objects.clear();
    // RenderThroughListener closed the system, so audio has to start again, now with another
    // output file.
    StartAudio("filtered.wav");
    TestSignal filtered{5000.0};
    const float filteredPeak = RenderThroughListener(filtered, 6, "AudioLowPassFilter");
    // The sine's amplitude is 0.5, so a peak above 0.4 shows that the tone came through
    // unfiltered. It also keeps the division below away from zero.
    ASSERT_GT(openPeak, 0.4f);
    // -20 dB is a ratio of 0.1: with an open peak of 0.5, the filtered one must stay under 0.05.
    EXPECT_LT(20.0f * std::log10(filteredPeak / openPeak), -20.0f) << openPeak << " " << filteredPeak;
}

// An impulse through echo 100 ms, decay 0.5: again at 4410 frames, then at 8820 at half.
TEST_F(AudioFilterTest, AnEchoRepeatsAnImpulse)
{
    StartAudio("echo.wav");
    FMOD::System* system = m_Manager->GetFMODSystem();
    FMOD::DSP* echo = nullptr;
    ASSERT_EQ(system->createDSPByType(FMOD::DSP_TYPE_ECHO, &echo), FMOD::RESULT_OK);
    echo->setParameter(0, 100.0f);
    echo->setParameter(1, 0.5f);
    echo->setParameter(3, 0.0f); // wet only
    // The echo joins the group before the impulse plays, because the impulse lasts a single frame
    // and would otherwise miss it.
    ASSERT_EQ(m_Manager->GetChannelGroup_NoFX_UseVolume()->addDSP(echo, nullptr), FMOD::RESULT_OK);
    TestSignal impulse;
    PlaySignal(impulse, m_Manager->GetChannelGroup_NoFX_UseVolume());
    // Ten blocks of 1024 frames make 10240, enough for the repeat at 8820 but not for a third one
    // at 13230.
    ASSERT_TRUE(AudioKitControl::RenderBlocks(system, 10));
    m_Manager->CloseFMOD();
    const std::vector<float> samples = ReadFilterSinkSamples(m_Folder + "/echo.wav");
    ASSERT_GT(samples.size(), 2u * 9000u);
    std::vector<size_t> loud;
    // Collects the frames whose left sample is above 0.1. With the dry signal off, frame 0 must
    // not be among them.
    for (size_t f = 0; f < samples.size() / 2; ++f)
        if (std::fabs(samples[2 * f]) > 0.1f)
            loud.push_back(f);
    ASSERT_GE(loud.size(), 2u);
    EXPECT_EQ(loud[0], 4410u);
    EXPECT_EQ(loud[1], 8820u);
    // Comparing the two repeats with each other cancels whatever gain the group and the channel
    // apply to both.
    EXPECT_NEAR(samples[2 * 8820] / samples[2 * 4410], 0.5f, 1e-4f);
}

// The source's 3D pass drives a sibling low-pass from its level curve: value 1 at the distance
// gives 10 Hz; a curve of one key is left alone.
TEST_F(AudioFilterTest, TheSourceDrivesItsLowPassFromTheLevelCurve)
{
    StartAudio();
    GameObject* ears = CreateGameObject("Ears", 1, 0, "Transform", "AudioListener", nullptr);
    m_Objects.push_back(ears);
    // Updates the listener first, so that the source's 3D pass has a current listener to measure
    // from.
    ears->QueryComponent<AudioListener>()->DoUpdate();
    GameObject* speaker =
        CreateGameObject("Speaker", 1, 0, "Transform", "AudioSource", "AudioLowPassFilter", nullptr);
    m_Objects.push_back(speaker);
    auto* source = speaker->QueryComponent<AudioSource>();
    auto* lowPass = speaker->QueryComponent<AudioLowPassFilter>();
    // A channel to update: a unit played as the source's sound stands in for a clip.
    FMOD::DSP_DESCRIPTION description;
    // No read callback is set, since the test looks only at the filter's cutoff and not at any
    // sound.
    std::strcpy(description.name, "Silence");
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(m_Manager->GetFMODSystem()->createDSP(&description, &unit), FMOD::RESULT_OK);
    FMOD::Channel* kitChannel = nullptr;
    // The channel starts paused and is then wrapped in a SoundChannel with an empty SoundHandle,
    // which is enough for UpdateChannel3D to work on.
    ASSERT_EQ(m_Manager->GetFMODSystem()->playDSP(FMOD::CHANNEL_FREE, unit, true, &kitChannel),
              FMOD::RESULT_OK);
    SoundChannel channel = SoundChannel::Create(SoundHandle(), true);
    channel->SetFMODChannel(kitChannel);

    const float before = lowPass->m_CutoffFrequency;
    // The default curve has one key, which is the case that must not touch the cutoff.
    ASSERT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKeyCount(), 1);
    ASSERT_TRUE(source->UpdateChannel3D(channel));
    EXPECT_EQ(lowPass->m_CutoffFrequency, before);

    AnimationCurve& curve = lowPass->GetCustomLowpassLevelCurve();
    curve.RemoveKeys(0, curve.GetKeyCount());
    // Both keys have the value 1 and flat tangents, so the curve gives 1 at every distance and the
    // test does not depend on where the objects stand.
    curve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f, 0.0f, 0.0f));
    curve.AddKey(AnimationCurve::Keyframe(1.0f, 1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(source->UpdateChannel3D(channel));
    // A level of 1 asks for the lowest cutoff, and 10 Hz is the lower limit of the field.
    EXPECT_FLOAT_EQ(lowPass->m_CutoffFrequency, 10.0f);
    ASSERT_NE(lowPass->GetExistingDSP(), nullptr);
    // The new cutoff must also have reached the unit, not just the component's field.
    EXPECT_FLOAT_EQ(UnitParameter(lowPass->GetExistingDSP(), 0), 10.0f);
    channel->Stop();
}

// A zone around the listener gives an impulse a tail through the one reverb unit; a channel whose
// room level is -10000 sends it nothing.
TEST_F(AudioFilterTest, AZoneAroundTheListenerGivesAnImpulseATail)
{
    struct Case
    {
        int room;
        bool tail;
    };
    // The two cases differ only in the channel's room level, so a tail in the first and none in
    // the second comes from that send.
    for (const Case c : {Case{0, true}, Case{-10000, false}})
    {
        // Gives zone0.wav and zone-10000.wav, so neither case reads the other's output.
        const std::string wav = "zone" + std::to_string(c.room) + ".wav";
        StartAudio(wav);
        GameObject* ears = CreateGameObject("Ears", 1, 0, "Transform", "AudioListener", nullptr);
        m_Objects.push_back(ears);
        ears->QueryComponent<AudioListener>()->DoUpdate();
        auto* zone = OnObject<AudioReverbZone>("Hangar");
        zone->m_ReverbPreset = 11;
        zone->UpdateProperties();
        // Runs after the listener and the zone have been updated, so the manager works with their
        // current state before anything is rendered.
        m_Manager->Update();
        TestSignal impulse;
        PlaySignal(impulse, m_Manager->GetChannelGroup_FX_UseVolume());
        FMOD::Channel* channel = nullptr;
        // The system was just started and PlaySignal has played one unit, so channel 0 is that
        // unit's channel.
        m_Manager->GetFMODSystem()->getChannel(0, &channel);
        FMOD::REVERB_CHANNELPROPERTIES properties;
        properties.Room = c.room;
        // Has to come before the render, as the impulse sounds in the very first frame.
        channel->setReverbProperties(&properties);
        ASSERT_TRUE(AudioKitControl::RenderBlocks(m_Manager->GetFMODSystem(), 12));
        m_Manager->CloseFMOD();
        const std::vector<float> samples = ReadFilterSinkSamples(m_Folder + "/" + wav);
        // Twelve blocks of 1024 stereo frames are 24576 samples.
        ASSERT_EQ(samples.size(), 12u * 1024u * 2u);
        // Sums the energy from index 4096 on, which is frame 2048. The impulse itself is two
        // blocks in the past by then, so what remains is reverb.
        double tail = 0.0;
        for (size_t i = 2 * 2048; i < samples.size(); ++i)
            tail += double(samples[i]) * double(samples[i]);
        EXPECT_EQ(tail > 1e-6, c.tail) << c.room << " " << tail;
        for (GameObject* gameObject : m_Objects)
            DestroyObjectChecked(gameObject, false);
        // Cleared because the next pass creates its own objects and TearDown would destroy these
        // again.
        m_Objects.clear();
    }
}

// The kit frees every unit at a close: a filter whose listener is disabled (so no listener or source
// lets go for it) must drop its unit too, or enabling, disabling or destroying it later touches
// freed memory. After a reload it makes a new one.
TEST_F(AudioFilterTest, AFilterOnADisabledListenerLetsGoOfItsUnitAtAClose)
{
    StartAudio();
    GameObject* ears =
        CreateGameObject("Ears", 1, 0, "Transform", "AudioListener", "AudioLowPassFilter", nullptr);
    m_Objects.push_back(ears);
    auto* filter = ears->QueryComponent<AudioLowPassFilter>();
    ASSERT_NE(filter->GetExistingDSP(), nullptr);
    // From here on the listener is out of the picture, and the filter has to hear of the close by
    // itself.
    ears->QueryComponent<AudioListener>()->SetEnabled(false);
    m_Manager->CloseFMOD();
    EXPECT_EQ(filter->GetExistingDSP(), nullptr);
    // Switching the filter off and on with no system running must neither use the old unit nor
    // make a new one.
    filter->SetEnabled(false);
    filter->SetEnabled(true);
    EXPECT_EQ(filter->GetExistingDSP(), nullptr) << "no unit while the audio is down";

    StartAudio();
    // Enabling the filter again is what makes a unit in the restarted system.
    filter->SetEnabled(false);
    filter->SetEnabled(true);
    ASSERT_NE(filter->GetExistingDSP(), nullptr);
    // Starts as true, so the check passes only if getBypass really writes false, meaning that the
    // new unit is active.
    bool bypass = true;
    filter->GetExistingDSP()->getBypass(&bypass);
    EXPECT_FALSE(bypass);
}
