// The audio mixer over a pumped kit: parameter evaluation, the constant's stored form and its
// checks, the runtime graph (through the kit's call log), routing into the WAV sink, the units.
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixerBuilding.h"
#include "Runtime/Audio/mixer/AudioMixerEvaluation.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
void EnsureMixerTestClasses()
{
    // The flag goes up before the registrations run, so every later call returns at once. SetUp
    // calls this for each test of the fixture, and the class tables are filled once per process.
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    ObjectRegistryStaticInitialize();
    RegisterBuildClasses();
    RegisterAllClassesAndMessages();
}

// The sample data's mixer: Master, Music at -6 dB, Effects; "Default" and "Quiet" (Music -20 dB).
MixerLayout SampleMixerLayout()
{
    MixerLayout layout;
    // The order of the entries fixes the group indices the tests rely on: 0 is Master, 1 is Music,
    // 2 is Effects. A parent is given by name.
    for (const auto& [name, parent, volume] :
         {std::tuple{"Master", "", 0.0f}, std::tuple{"Music", "Master", -6.0f},
          std::tuple{"Effects", "Master", 0.0f}})
    {
        MixerGroupLayout& group = layout.groups.emplace_back();
        group.name = name;
        group.parent = parent;
        group.volume = volume;
    }
    // "Default" overrides nothing, so each group keeps the volume of its own layout entry. "Quiet"
    // names Music alone, which makes Music the one group whose volume differs between the two
    // snapshots.
    layout.snapshots = {{"Default", {}}, {"Quiet", {{"Music", -20.0f}}}};
    layout.exposedVolumes = {{"MusicVolume", "Music"}};
    return layout;
}

// A layout that does not build is reported with the builder's reason as a non-fatal failure, and
// the constant is returned as it then stands. The calling test therefore carries on and may fail
// again further down.
AudioMixerConstant BuildMixerFixtureConstant(const MixerLayout& layout)
{
    AudioMixerConstant constant;
    std::string why;
    EXPECT_TRUE(BuildMixerConstant(layout, constant, why)) << why;
    return constant;
}

// Two constants count as equal when their stored bytes match, so a field that is not written plays
// no part. The casts are needed because the writer takes a non-const reference; it serves reading
// and writing with one transfer path.
bool SameMixerConstant(const AudioMixerConstant& a, const AudioMixerConstant& b)
{
    return WriteStoredBytes(const_cast<AudioMixerConstant&>(a)) ==
           WriteStoredBytes(const_cast<AudioMixerConstant&>(b));
}

// Mono 16-bit WAV of a 0.5-amplitude sine.
void WriteMixerToneWav(const std::string& path, int frames, double hz)
{
    std::ofstream out(path, std::ios::binary);
    // Writes the lowest byte first whatever the host's byte order. For example, le(44100, 4) puts
    // out 44 AC 00 00, since 44100 is 0xAC44.
    auto le = [&](uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.put(char((v >> (8 * i)) & 0xFF));
    };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 header bytes plus two bytes per frame. The
    // one-second tone of 44100 frames gives 88236.
    le(36 + uint32_t(frames) * 2, 4);
    out.write("WAVEfmt ", 8);
    le(16, 4);
    // Format 1 is plain PCM. The channel count of 1 follows, then the sample rate, the bytes per
    // second, the bytes per frame and the bits per sample.
    le(1, 2);
    le(1, 2);
    le(44100, 4);
    le(44100 * 2, 4);
    le(2, 2);
    le(16, 2);
    out.write("data", 4);
    le(uint32_t(frames) * 2, 4);
    // Samples are rounded to 16 bits, with a peak of about 16384. The cast through uint16_t keeps
    // the two's complement pattern of negative samples, which is what the format stores.
    for (int i = 0; i < frames; ++i)
        le(uint16_t(int16_t(std::lround(0.5 * 32767.0 * std::sin(2.0 * M_PI * hz * i / 44100.0)))), 2);
}

// Returns the largest absolute sample from a given position on. fromSample counts single floats
// over all channels, not frames, so one second of stereo is 88200. Data is read as 32-bit floats
// starting at byte 58. A file that is absent, or ends before the start position, gives 0.
float MixerPeakOfWav(const std::string& path, size_t fromSample = 0)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    float peak = 0.0f;
    for (size_t at = 58 + fromSample * 4; at + 4 <= bytes.size(); at += 4)
    {
        float sample = 0.0f;
        // Copied rather than read through a float pointer, because byte 58 is not a multiple of
        // four and the buffer holds chars.
        std::memcpy(&sample, bytes.data() + at, 4);
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}
} // namespace

// Evaluation.

TEST(AudioMixerEvaluationTest, TransitionTypesAtTheMiddle)
{
    struct Case
    {
        unsigned int type;
        float a, b, t, expected;
    };
    // Halfway from 0 to 1, type 2 gives the square of t (0.25) and type 3 its square root
    // (0.7071). Type 4 is already at the end value at 0.5 but still at the start value at 0, while
    // type 5 holds the start value at 0.5 and has the end value at 1. Type 6 gives 0 between 0 and
    // 1, yet 0.3 between equal ends of 0.3. The last case has a t of -1, which must act as 0.
    const Case cases[] = {
        {0, 0.0f, 1.0f, 0.5f, 0.5f},    {1, 0.0f, 1.0f, 0.5f, 0.5f}, {2, 0.0f, 1.0f, 0.5f, 0.25f},
        {3, 0.0f, 1.0f, 0.5f, 0.7071f}, {4, 0.0f, 1.0f, 0.5f, 1.0f}, {5, 0.0f, 1.0f, 0.5f, 0.0f},
        {6, 0.0f, 1.0f, 0.5f, 0.0f},    {6, 0.3f, 0.3f, 0.5f, 0.3f}, {2, 4.0f, 4.0f, 0.0f, 4.0f},
        {4, 0.0f, 1.0f, 0.0f, 0.0f},    {5, 0.0f, 1.0f, 1.0f, 1.0f}, {1, 0.0f, 1.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateMixerTransition(c.type, c.a, c.b, c.t), c.expected, 1e-4f)
            << c.type << " " << c.t;
}

TEST(AudioMixerEvaluationTest, DecibelsBecomeGainWithinOnePercent)
{
    // At -80 dB and below the gain must be exactly zero, not merely small, so the accuracy loop
    // starts above that, at -79.
    EXPECT_EQ(DbToGain(-80.0f), 0.0f);
    EXPECT_EQ(DbToGain(-200.0f), 0.0f);
    // A step of 0.25 is exact in binary, so the sum does not drift and 20 dB itself is tested. The
    // tolerance is one percent of the expected gain, so it is as strict for the small gains near
    // -79 dB as for the large ones.
    for (float v = -79.0f; v <= 20.0f; v += 0.25f)
    {
        const double expected = std::pow(10.0, double(v) / 20.0);
        EXPECT_NEAR(DbToGain(v), expected, expected * 0.01) << v;
    }
    // Whole exponents must come out exact, hence EXPECT_EQ: 3 gives 8 and -2 gives 0.25, with no
    // rounding error allowed.
    for (int n = -10; n <= 10; ++n)
        EXPECT_EQ(FastExp2(float(n)), std::ldexp(1.0f, n)) << n;
    // Exponents below -127 are held at -127, so -1000 gives the very same result.
    EXPECT_EQ(FastExp2(-1000.0f), FastExp2(-127.0f));
    // Stored values out of range: NaN is silence, huge values saturate.
    EXPECT_EQ(DbToGain(std::nanf("")), 0.0f);
    EXPECT_EQ(FastExp2(1e30f), INFINITY);
}

// The constant's stored form.

TEST(AudioMixerConstantTest, ABuilderMixerRoundTripsThroughEveryReader)
{
    MixerLayout layout = SampleMixerLayout();
    // The sample mixer has neither effects nor plug-in names. One of each is added so that these
    // lists are not empty when they go through the readers.
    layout.groups[2].effects = {{AudioMixerTypes::kDuckVolume, true, -3.0f, -1, {-20.0f, 4.0f}, false}};
    layout.pluginNames = {"Echo Plus"};
    const AudioMixerConstant built = BuildMixerFixtureConstant(layout);
    ASSERT_EQ(ValidateAudioMixerConstant(built), "");
    for (bool swapped : {false, true})
    {
        AudioMixerConstant read;
        const std::vector<uint8_t> bytes = WriteStoredBytes(const_cast<AudioMixerConstant&>(built), swapped);
        std::vector<uint8_t> padded = bytes;
        // The reader gets 64 zero bytes of room behind the data, while the cacher is still told
        // the true length. EndRead must then report that true length, which shows that the padding
        // was not taken as content.
        padded.resize(bytes.size() + 64);
        uint8_t* block = padded.data();
        MemoryCacherReadBlocks cacher(&block, bytes.size(), padded.size());
        if (swapped)
        {
            StreamReadSwappedTransfer reader(kSwapEndianess);
            reader.SetupRead(cacher, 0, bytes.size());
            reader.Transfer(read, "Base");
            EXPECT_EQ(reader.EndRead(), bytes.size());
        }
        else
        {
            StreamReadTransfer reader(0);
            reader.SetupRead(cacher, 0, bytes.size());
            reader.Transfer(read, "Base");
            EXPECT_EQ(reader.EndRead(), bytes.size());
        }
        EXPECT_TRUE(SameMixerConstant(read, built)) << swapped;
        // A fresh constant is read here, so no field can match merely because the first read had
        // filled it.
        AudioMixerConstant safe;
        const SafeReadTest::StoredObject stored =
            SafeReadTest::Store(const_cast<AudioMixerConstant&>(built), swapped);
        SafeReadTest::ReadInto(stored, safe);
        EXPECT_TRUE(SameMixerConstant(safe, built)) << swapped;
    }
    // Type 1000 stands for the first plug-in name. With one name stored, 1001 is past the end and
    // gives null, and so does 0, which lies below the plug-in range.
    EXPECT_STREQ(FindPluginEffectName(built, 1000), "Echo Plus");
    EXPECT_EQ(FindPluginEffectName(built, 1001), nullptr);
    EXPECT_EQ(FindPluginEffectName(built, 0), nullptr);
    // Equal descriptions, equal bytes.
    EXPECT_TRUE(SameMixerConstant(BuildMixerFixtureConstant(layout), built));
}

// A manager brought up over the pumped kit, the mixer classes registered, and mixers, groups and
// sources made from layouts; everything made is destroyed at the end.
class AudioMixerTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        EnsureMixerTestClasses();
        // Created when none exists yet, so a registry left by an earlier test is kept and used
        // again.
        if (GetFileSystem() == nullptr)
            CreateFileSystemRegistry();
        m_Folder = MakeTestFolder("orvex_audio_mixer_");
        AudioManagerFixture::SetUp();
    }
    // Users go before what they use. The game objects with their sources are destroyed first, then
    // the assets from newest to oldest, so a group goes before the mixer it was made for. The
    // manager follows, and the folder is removed last, when nothing has its files in use any more.
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        m_GameObjects.clear();
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
        {
            (*it)->PrepareForDestroy();
            DestroySingleObject(*it);
        }
        m_Assets.clear();
        AudioManagerFixture::TearDown();
        std::filesystem::remove_all(m_Folder);
    }
    // With a name given, the mix is written to that file in the test folder; with none, the output
    // setting is left alone. A failed ASSERT here leaves this helper only, not the test that
    // called it.
    void StartAudio(const std::string& wav = std::string())
    {
        if (!wav.empty())
            AudioKitControl::SetOutputFile(m_Folder + "/" + wav);
        // The output file has to be chosen before this call, since this is what brings the audio
        // system up.
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
    }
    // Makes an object of any named class, resets it and names it. The fixture keeps it in m_Assets
    // and destroys it in TearDown, so a test must not destroy it itself.
    template <class T> T* MakeAsset(const char* name)
    {
        auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        static_cast<NamedObject*>(object)->SetName(name);
        m_Assets.push_back(object);
        return object;
    }
    // Builds the constant from the layout, hands its ownership to the mixer and only then runs
    // AfterLoad, so the mixer has its data by that time. Tests that look into the runtime call
    // EnsureRuntime before they use GetRuntime.
    AudioMixer* MakeMixer(const char* name, const MixerLayout& layout, bool suspend = false)
    {
        auto* mixer = MakeAsset<AudioMixer>(name);
        mixer->m_EnableSuspend = suspend;
        auto constant = std::make_unique<AudioMixerConstant>(BuildMixerFixtureConstant(layout));
        EXPECT_TRUE(mixer->SetMixerConstant(std::move(constant)));
        mixer->AfterLoad(0);
        return mixer;
    }
    AudioMixerGroup* MakeGroup(AudioMixer& mixer, const char* name)
    {
        auto* group = MakeAsset<AudioMixerGroup>(name);
        group->m_AudioMixer = PPtr<AudioMixer>(mixer.GetInstanceID());
        // The id is derived from the name, and that is the whole link to the mixer's constant: the
        // name must be spelled as in the layout, or no group is found for it.
        group->m_GroupID.value = MixerGUIDFromName(name);
        return group;
    }
    AudioClip* MakeToneClip()
    {
        const std::string file = m_Folder + "/tone.resource";
        WriteMixerToneWav(file, 44100, 440.0);
        auto* clip = MakeAsset<AudioClip>("Tone");
        // The range covers the complete file, 44 header bytes and two bytes for each of 44100
        // frames, 88244 in all. The fields set below describe the same mono 16-bit tone and have
        // to agree with what WriteMixerToneWav writes.
        clip->m_Resource = StreamedResource(file, 0, 44 + 44100u * 2u);
        clip->m_Channels = 1;
        clip->m_Frequency = 44100;
        clip->m_BitsPerSample = 16;
        clip->m_PreloadAudioData = true;
        clip->AfterLoad(0);
        return clip;
    }
    AudioSource* MakeMixerSource(AudioMixerGroup* group)
    {
        GameObject* gameObject = CreateGameObject("Player", 1, 0, "Transform", "AudioSource", nullptr);
        m_GameObjects.push_back(gameObject);
        auto* source = gameObject->QueryComponent<AudioSource>();
        source->Reset();
        // Nothing may sound before the test calls Play, because several tests depend on the moment
        // a source starts.
        source->SetPlayOnAwake(false);
        source->SetOutputMixerGroup(group);
        // The tone is made on first use and shared by every later source of the test, so its file
        // is written once.
        source->SetAudioClip(m_Clip != nullptr ? m_Clip : (m_Clip = MakeToneClip()));
        return source;
    }
    // Runs one manager update and then mixes the given number of blocks, so changes made before
    // the call are applied before the sound is rendered. Frame(4) is one update with four blocks,
    // not four frames.
    void Frame(int blocks = 2)
    {
        m_Manager->Update();
        ASSERT_TRUE(AudioKitControl::RenderBlocks(m_Manager->GetFMODSystem(), blocks));
    }
    // Gives null when the kit reports no parent.
    static FMOD::ChannelGroup* ParentOf(FMOD::ChannelGroup* group)
    {
        FMOD::ChannelGroup* parent = nullptr;
        group->getParentGroup(&parent);
        return parent;
    }

    std::string m_Folder;
    // Kept in order of creation, which TearDown walks backwards.
    std::vector<Object*> m_Assets;
    std::vector<GameObject*> m_GameObjects;
    // Also listed in m_Assets, which handles its destruction; this pointer just lets sources share
    // the clip.
    AudioClip* m_Clip = nullptr;
};

// Each case copies a valid constant and spoils it in one way. It must be refused twice: by the
// validator called directly, and by a mixer that reads the same data from its stored form and must
// end up without a constant.
TEST_F(AudioMixerTest, BadConstantsAreDroppedAndReadNothingOutOfBounds)
{
    const AudioMixerConstant good = BuildMixerFixtureConstant(SampleMixerLayout());
    struct Case
    {
        const char* what;
        std::function<void(AudioMixerConstant&)> spoil;
    };
    const Case cases[] = {
        {"parent 5 of 3 groups", [](AudioMixerConstant& c) { c.groups[2].parentConstantIndex = 5; }},
        {"snapshots of 4 and 3 values",
         [](AudioMixerConstant& c)
         {
             // One snapshot gains a value and the other loses one, so the total over both is
             // unchanged. Only a look at each snapshot's own length can notice this.
             c.snapshots[0].values.push_back(0.0f);
             c.snapshots[1].values.pop_back();
         }},
        {"two Duck Volumes for one buffer",
         [](AudioMixerConstant& c)
         {
             for (int i = 0; i < 2; ++i)
             {
                 EffectConstant duck;
                 duck.type = AudioMixerTypes::kDuckVolume;
                 duck.groupConstantIndex = 1;
                 c.effects.push_back(duck);
                 // An id is added with each effect so that both lists stay equally long and the
                 // doubled Duck Volume is what stands out.
                 c.effectGUIDs.push_back(MixerGUID{});
             }
             c.numSideChainBuffers = 1;
         }},
        {"an unterminated name", [](AudioMixerConstant& c) { c.groupNameBuffer.pop_back(); }},
        {"no snapshot",
         [](AudioMixerConstant& c)
         {
             c.snapshots.clear();
             c.snapshotGUIDs.clear();
         }},
        {"a parent past the groups up the chain",
         [](AudioMixerConstant& c)
         {
             // Group 1 has a parent index that is valid in itself, 2, but the parent of group 2 is
             // 9, past the three groups. Walking up from group 1 would leave the array at the
             // second step.
             c.groups[1].parentConstantIndex = 2;
             c.groups[2].parentConstantIndex = 9;
         }},
        {"a group that is its own ancestor",
         [](AudioMixerConstant& c) { c.groups[1].parentConstantIndex = 1; }},
        {"an exposed parameter past the values",
         [](AudioMixerConstant& c) { c.exposedParameterIndices[0] = 99; }},
    };
    StartAudio();
    // The stored mixer up to its constant, then each spoilt constant.
    AudioMixer* source = MakeMixer("Stored", SampleMixerLayout());
    const std::vector<uint8_t> whole = WriteStoredBytes(*source);
    // The constant comes last in a mixer's stored form, so the whole length less the constant's
    // length is the length of all that precedes it. This works because the mixer and the good
    // constant are built from the same layout. A field stored after the constant would break the
    // splice below.
    const size_t prefix = whole.size() - WriteStoredBytes(const_cast<AudioMixerConstant&>(good)).size();
    for (const Case& c : cases)
    {
        AudioMixerConstant bad = good;
        c.spoil(bad);
        EXPECT_NE(ValidateAudioMixerConstant(bad), "") << c.what;
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(prefix));
        const std::vector<uint8_t> constantBytes = WriteStoredBytes(bad);
        bytes.insert(bytes.end(), constantBytes.begin(), constantBytes.end());
        // The asset is named after the case, but reading replaces the name with the stored one,
        // which is why the message expected below speaks of "Stored".
        AudioMixer* mixer = MakeAsset<AudioMixer>(c.what);
        // Drops the messages so far, so that the counts below cover this case alone.
        TakeMessages();
        ReadStoredBytes(*mixer, bytes, false);
        EXPECT_EQ(mixer->GetMixerConstant(), nullptr) << c.what;
        // A mixer without a constant must put up with being used: this update and the parameter
        // call below each log one message, which makes the two counted for the case.
        mixer->Update(0.0f);
        EXPECT_FALSE(mixer->SetExposedParameter("MusicVolume", 0.0f));
        const std::vector<std::string> messages = TakeMessages();
        EXPECT_EQ(CountOf(messages, "Mixer is not initialized"), 2u) << c.what;
        EXPECT_EQ(CountOf(messages, "AudioMixer Stored has invalid mixer data ("), 1u) << c.what;
    }
}

TEST_F(AudioMixerTest, TheGraphFollowsTheConstant)
{
    StartAudio();
    MixerLayout layout = SampleMixerLayout();
    layout.groups[1].solo = true;
    layout.groups[2].effects = {{AudioMixerTypes::kSend, true, 0.0f, -1, {}, false},
                                {AudioMixerTypes::kEmbeddedFader, false, 0.0f, -1, {}, false}};
    const AudioMixerConstant constant = BuildMixerFixtureConstant(layout);
    FMOD::System* system = m_Manager->GetFMODSystem();
    TakeMessages();
    // Emptied right before the build, so the log taken afterwards holds just the calls made while
    // creating the runtime.
    AudioKitControl::TakeCallLog();
    // The runtime is made straight from the constant, with no AudioMixer behind it. The test
    // therefore owns it and has to release it at the end.
    AudioMixerMemory* memory = CreateAudioMixerMemory(constant, system, 0, false);
    ASSERT_NE(memory, nullptr);
    const std::vector<std::string> built = AudioKitControl::TakeCallLog();
    // The master waits under the muted "MuteGroup" until it is routed.
    EXPECT_EQ(ParentOf(memory->channelGroups[0]), memory->muteGroup);
    // Starts as false so that the expectation can hold only if the kit reports the group as muted.
    bool muted = false;
    memory->muteGroup->getMute(&muted);
    EXPECT_TRUE(muted);
    // A Send without a target buffer: no unit and no line.
    EXPECT_EQ(memory->effects[0].dsp, nullptr);
    EXPECT_TRUE(TakeMessages().empty());
    // An embedded fader replaces the group's VU fader.
    EXPECT_NE(memory->effects[1].dsp, nullptr);
    EXPECT_EQ(memory->vuFaderUnits[2], nullptr);
    EXPECT_NE(memory->vuFaderUnits[0], nullptr);
    // The first evaluation applies every group's volume and pitch; one at rest calls nothing.
    EXPECT_EQ(CountOf(built, "ChannelGroup::setAudibilityVolume"), 3u);
    EXPECT_EQ(CountOf(built, "ChannelGroup::setPitch"), 3u);
    // The values are the ones already applied, so this second evaluation must not touch the kit at
    // all.
    UpdateAudioMixerMemory(constant, *memory, 0.02f, system, 0.0f);
    EXPECT_TRUE(AudioKitControl::TakeCallLog().empty());
    // Solo on a child mutes every other group, the master too.
    UpdateMixerMuteSolo(constant, *memory);
    // Music, at index 1, is the soloed group and stays audible; Master at 0 and Effects at 2 are
    // muted.
    EXPECT_EQ(memory->muted, (std::vector<uint8_t>{1, 0, 1}));
    // A source asks where to play by group id. A muted group sends it to the mute group, an
    // audible one to its own channel group, and an unknown id gives null.
    EXPECT_EQ(GetGroupOutputChannelGroup(constant, *memory, MixerGUIDFromName("Effects")), memory->muteGroup);
    EXPECT_EQ(GetGroupOutputChannelGroup(constant, *memory, MixerGUIDFromName("Music")),
              memory->channelGroups[1]);
    EXPECT_EQ(GetGroupOutputChannelGroup(constant, *memory, MixerGUIDFromName("Nowhere")), nullptr);
    ReleaseAudioMixerMemory(memory, system);
}

TEST_F(AudioMixerTest, OverridesAndSnapshotsDriveTheFaders)
{
    StartAudio();
    AudioMixer* mixer = MakeMixer("Main", SampleMixerLayout());
    ASSERT_TRUE(mixer->EnsureRuntime());
    AudioMixerMemory& memory = *mixer->GetRuntime();
    // No audio is rendered in this test, so it looks at the gain each fader is heading for and not
    // at the one reached.
    EXPECT_FLOAT_EQ(memory.vuFaders[1].targetGain.load(), DbToGain(-6.0f));
    // Setting the override only stores it; the fader follows at the next Update. At -80 dB the
    // gain is exactly 0, and clearing the override brings back the snapshot's -6 dB.
    EXPECT_TRUE(mixer->SetExposedParameter("MusicVolume", -80.0f));
    mixer->Update(0.02f);
    EXPECT_EQ(memory.vuFaders[1].targetGain.load(), 0.0f);
    EXPECT_TRUE(mixer->ClearExposedParameter("MusicVolume"));
    mixer->Update(0.02f);
    EXPECT_FLOAT_EQ(memory.vuFaders[1].targetGain.load(), DbToGain(-6.0f));
    TakeMessages();
    EXPECT_FALSE(mixer->SetExposedParameter("Nothing", 1.0f));
    EXPECT_EQ(CountOf(TakeMessages(), "Exposed name does not exist: Nothing"), 1u);
    // Duration 0 jumps to the target snapshot in the same evaluation.
    auto* quiet = MakeAsset<AudioMixerSnapshot>("Quiet");
    mixer->ActivateSnapshot(quiet);
    mixer->Update(0.0f);
    EXPECT_FLOAT_EQ(memory.vuFaders[1].targetGain.load(), DbToGain(-20.0f));
    auto* missing = MakeAsset<AudioMixerSnapshot>("Loud");
    TakeMessages();
    // An unknown snapshot falls back to index 0 with a message, so callers get a usable index in
    // this case too.
    EXPECT_EQ(mixer->FindSnapshotIndex(missing), 0);
    EXPECT_EQ(CountOf(TakeMessages(), "Snapshot name does not exist: Loud"), 1u);
    // A transition of a second is halfway after half of it.
    SetTargetSnapshot(memory, 0, 1.0f);
    mixer->Update(0.5f);
    EXPECT_FLOAT_EQ(memory.currentValues[memory.constant->groups[1].volumeIndex], -13.0f);
}

TEST_F(AudioMixerTest, RoutingReachesTheSinkThroughTheGroups)
{
    StartAudio("mix.wav");
    MixerLayout layout = SampleMixerLayout();
    layout.groups[2].mute = true;
    AudioMixer* mixer = MakeMixer("Main", layout);
    AudioMixerGroup* music = MakeGroup(*mixer, "Music");
    AudioMixerGroup* effects = MakeGroup(*mixer, "Effects");
    // The muted source plays alone for four blocks before the audible one exists, so the start of
    // the file shows whether the mute holds.
    AudioSource* muted = MakeMixerSource(effects);
    muted->Play();
    Frame(4);
    AudioSource* audible = MakeMixerSource(music);
    ASSERT_TRUE(mixer->EnsureRuntime());
    EXPECT_EQ(ParentOf(mixer->GetRuntime()->channelGroups[0]), m_Manager->GetChannelGroup_FX_UseVolume());
    audible->Play();
    Frame(8);
    // Audio is shut down before the file is read, so that the sink has finished writing it.
    m_Manager->CloseFMOD();
    // Four blocks of silence from the muted group, then the tone at -6 dB once the fader ramped.
    EXPECT_LT(MixerPeakOfWav(m_Folder + "/mix.wav"), 0.26f);
    // Skips six blocks of 1024 stereo frames: the four silent ones and two more that leave the
    // fader time to reach its gain.
    EXPECT_NEAR(MixerPeakOfWav(m_Folder + "/mix.wav", 6u * 1024u * 2u), 0.5f * DbToGain(-6.0f), 0.01f);
    std::ifstream in(m_Folder + "/mix.wav", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    float early = 0.0f;
    // Four blocks of 1024 frames, two channels and four bytes per sample make 32768 bytes after
    // the header. They must be exactly zero, not just quiet.
    for (size_t at = 58; at < 58 + 4u * 1024u * 2u * 4u && at + 4 <= bytes.size(); at += 4)
    {
        float sample = 0.0f;
        std::memcpy(&sample, bytes.data() + at, 4);
        early = std::max(early, std::fabs(sample));
    }
    EXPECT_EQ(early, 0.0f);
}

TEST_F(AudioMixerTest, ChainsResumeTogetherAndLoopsAreRefused)
{
    StartAudio();
    AudioMixer* a = MakeMixer("A", SampleMixerLayout(), true);
    MixerLayout other = SampleMixerLayout();
    // The group gets a new name, and what refers to it by name has to follow: the snapshot's
    // volume is renamed too, and the exposed volume, which still names "Music", is dropped.
    other.groups[1].name = "Bus";
    other.snapshots[1].volumes[0].first = "Bus";
    other.exposedVolumes.clear();
    AudioMixer* b = MakeMixer("B", other, true);
    AudioMixerGroup* intoB = MakeGroup(*b, "Bus");
    AudioMixerGroup* intoA = MakeGroup(*a, "Music");
    // A's master now plays into B's "Bus". The setting shows in the channel groups after
    // UpdateAllRouting.
    a->m_OutputGroup = PPtr<AudioMixerGroup>(intoB->GetInstanceID());
    ASSERT_TRUE(a->EnsureRuntime());
    ASSERT_TRUE(b->EnsureRuntime());
    m_Manager->UpdateAllRouting();
    EXPECT_EQ(ParentOf(a->GetRuntime()->channelGroups[0]), b->GetRuntime()->channelGroups[1]);
    // Suspension shows in the kit as an inactive head unit on the master's channel group.
    auto headActive = [](AudioMixer& mixer)
    {
        FMOD::DSP* head = nullptr;
        mixer.GetRuntime()->channelGroups[0]->getDSPHead(&head);
        bool active = false;
        head->getActive(&active);
        return active;
    };
    // Both start silent and suspended; a source starting in A wakes A and B.
    EXPECT_FALSE(headActive(*a));
    EXPECT_FALSE(headActive(*b));
    // No frame is run between Play and the two expectations, so the whole chain has to wake within
    // the call to Play.
    MakeMixerSource(intoA)->Play();
    EXPECT_TRUE(headActive(*a));
    EXPECT_TRUE(headActive(*b));
    // A into B into A: logged for each, both play into "FX_UseVol".
    b->m_OutputGroup = PPtr<AudioMixerGroup>(intoA->GetInstanceID());
    TakeMessages();
    m_Manager->UpdateAllRouting();
    EXPECT_EQ(CountOf(TakeMessages(), "Invalid AudioMixerGroup output for mixer: "), 2u);
    EXPECT_EQ(ParentOf(a->GetRuntime()->channelGroups[0]), m_Manager->GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(ParentOf(b->GetRuntime()->channelGroups[0]), m_Manager->GetChannelGroup_FX_UseVolume());
    // The output settings still point at each other here, so both the resume and the frame after
    // it must come to an end although the chain has none.
    a->ResumeOutputChain();
    Frame(2);
    // Unloading A unloads B (which feeds it), each once, though they feed each other.
    a->Unload();
    EXPECT_EQ(a->GetMixerConstant(), nullptr);
    EXPECT_EQ(b->GetMixerConstant(), nullptr);
    TakeMessages();
    // One message shows that B has lost its data but can still be updated.
    b->Update(0.0f);
    EXPECT_EQ(CountOf(TakeMessages(), "Mixer is not initialized"), 1u);
}

TEST_F(AudioMixerTest, ASilentMixerSuspendsOnceItsHoldIsSpent)
{
    StartAudio();
    AudioMixer* mixer = MakeMixer("Quiet", SampleMixerLayout(), true);
    ASSERT_TRUE(mixer->EnsureRuntime());
    AudioMixerMemory& memory = *mixer->GetRuntime();
    FMOD::DSP* head = nullptr;
    memory.channelGroups[0]->getDSPHead(&head);
    // Set to the opposite of the expected answer, so the expectation depends on the kit having
    // written it.
    bool active = true;
    head->getActive(&active);
    EXPECT_FALSE(active) << "nothing played: suspended at once";
    AudioSource* source = MakeMixerSource(MakeGroup(*mixer, "Music"));
    source->Play();
    head->getActive(&active);
    EXPECT_TRUE(active);
    Frame(2);
    source->Stop(true);
    // The hold (a second of samples) runs down while silence passes through the master's fader,
    // then the level falls below the threshold (-80 dB) and the mixer suspends.
    mixer->Update(0.02f);
    EXPECT_GT(MasterLevelState(memory).holdCountdown.load(), 0);
    int blocks = 0;
    // The limit of 600 blocks, about 14 seconds of sound, ends the test if the mixer never
    // suspends.
    for (; blocks < 600 && active; ++blocks)
    {
        // Read before the frame, because rendering runs the countdown down. If any hold was left
        // at that point, the mixer must still be active after the frame.
        const bool holding = MasterLevelState(memory).holdCountdown.load() > 0;
        Frame(1);
        head->getActive(&active);
        if (holding)
        {
            ASSERT_TRUE(active) << blocks;
        }
    }
    EXPECT_FALSE(active);
    // One second is a little over 43 blocks of 1024 samples, and the integer division gives 43, so
    // suspending needs at least 44.
    EXPECT_GT(blocks, 44100 / 1024);
    EXPECT_EQ(MasterLevelState(memory).holdCountdown.load(), -1);
    // The level is a power and not an amplitude: -80 dB is 1e-8, and the bound leaves a tenth on
    // top of that.
    EXPECT_LT(MasterLevelState(memory).level.load(), 1.1e-8f);
}

// Units, on their own state.

TEST(AudioMixerUnitsTest, FadersPassAtOneAndRampFromTheLastGain)
{
    FaderState fader;
    fader.flags = kFaderApplyGain;
    fader.targetGain = 1.0f;
    fader.currentGain = 0.25f;
    AudioPluginEffectState state{};
    state.effectData = &fader;
    std::vector<float> in(8 * 2), out(8 * 2);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.1f * float(i + 1);
    // With a target of exactly 1 the input is copied through unchanged and the current gain is
    // left at 0.25. The next ramp therefore starts from 0.25 and not from 1.
    FaderProcess(&state, in.data(), out.data(), 8, 2, 2);
    EXPECT_EQ(out, in);
    EXPECT_EQ(fader.currentGain, 0.25f);
    // The ramp spreads 0.25 to 0.5 over 8 frames in steps of 0.03125, with one gain for both
    // channels of a frame. Frame 0 still has 0.25 and frame 7 has 0.46875; the full 0.5 is stored
    // for the next block.
    fader.targetGain = 0.5f;
    FaderProcess(&state, in.data(), out.data(), 8, 2, 2);
    for (size_t f = 0; f < 8; ++f)
        for (size_t c = 0; c < 2; ++c)
            EXPECT_FLOAT_EQ(out[f * 2 + c], in[f * 2 + c] * (0.25f + float(f) * 0.25f / 8.0f)) << f;
    EXPECT_FLOAT_EQ(fader.currentGain, 0.5f);
}

TEST(AudioMixerUnitsTest, DuckVolumeWithoutKneeSwitchesAtTheThreshold)
{
    AudioPluginEffectState state{};
    state.sampleRate = 48000;
    ASSERT_EQ(DuckVolumeCreate(&state), 0);
    // Index 0 is the threshold in dB and index 1 the ratio; all the others are zero, which leaves
    // the curve without a knee.
    const float parameters[] = {-20.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 7; ++i)
        DuckVolumeSetParameter(&state, i, parameters[i]);
    struct Case
    {
        float amplitude;
        float gain;
    };
    // Threshold -20 dB (power 0.01), ratio 2: below it unity, above it 1/2 dB per dB.
    const Case cases[] = {{0.09f, 1.0f},
                          {0.099f, 1.0f},
                          {0.2f, std::pow(0.04f / 0.01f, -0.25f)},
                          {1.0f, std::pow(100.0f, -0.25f)}};
    for (const Case& c : cases)
    {
        float in[4] = {c.amplitude, c.amplitude, c.amplitude, c.amplitude};
        float out[4] = {};
        DuckVolumeProcess(&state, in, out, 2, 2, 2);
        // Taken from the last sample of the second frame. All cases run through the same effect
        // state, from quiet to loud.
        EXPECT_NEAR(out[3] / c.amplitude, c.gain, 1e-3f) << c.amplitude;
    }
    DuckVolumeRelease(&state);
    EXPECT_EQ(state.effectData, nullptr);
}

namespace
{
// The console hook is a plain function pointer and carries no test object, so its lines collect
// here. A test clears the list before installing the hook.
std::vector<std::string> s_MixerConsoleLines;

int CaptureMixerConsole(int, const char* format, va_list args)
{
    // Longer lines are cut to 511 characters and still terminated.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    s_MixerConsoleLines.push_back(text);
    return 0;
}
} // namespace

// Kit failures while building: printed to the console with the runtime's path, the build goes on;
// effects the kit cannot make name their type.
TEST_F(AudioMixerTest, BuildFailuresArePrintedAndTheBuildGoesOn)
{
    StartAudio();
    MixerLayout layout = SampleMixerLayout();
    // The first effect is a built-in type, the second names the only plug-in entry, which nothing
    // provides. Each fails in its own way and must leave its own message.
    layout.groups[1].effects = {{3, true, 0.0f, -1, {}, false}, {1000, true, 0.0f, -1, {}, false}};
    layout.pluginNames = {"Nowhere Verb"};
    const AudioMixerConstant constant = BuildMixerFixtureConstant(layout);
    s_MixerConsoleLines.clear();
    // The hook is in place for the build alone and is taken out before the first ASSERT could
    // leave the test.
    SetPrintConsoleHook(&CaptureMixerConsole);
    AudioKitControl::InjectResult("System::createDSPByType", FMOD::RESULT_NOT_ENOUGH_MEMORY);
    TakeMessages();
    AudioMixerMemory* memory = CreateAudioMixerMemory(constant, m_Manager->GetFMODSystem(), 0, false);
    SetPrintConsoleHook(nullptr);
    ASSERT_NE(memory, nullptr);
    const std::vector<std::string> messages = TakeMessages();
    std::vector<std::string> kitLines;
    for (const std::string& line : s_MixerConsoleLines)
        if (line.rfind("FMOD error in ", 0) == 0)
            kitLines.push_back(line);
    ASSERT_EQ(kitLines.size(), 1u);
    // The line number that follows this prefix is not compared, so the runtime source may shift
    // without breaking the test.
    EXPECT_EQ(kitLines[0].rfind("FMOD error in Runtime/Audio/mixer/audiomixerruntime line ", 0), 0u)
        << kitLines[0];
    EXPECT_NE(kitLines[0].find(std::string(": code=") + FMOD_ErrorString(FMOD::RESULT_NOT_ENOUGH_MEMORY) +
                               " (" + std::to_string(FMOD::RESULT_NOT_ENOUGH_MEMORY) + ")\n"),
              std::string::npos);
    EXPECT_EQ(CountOf(messages, "Could not initialise internal audio effect"), 1u);
    EXPECT_EQ(CountOf(messages,
                      "AudioMixer: Instantiation of DSP effect of type 3 failed. The target platform does "
                      "not seem to support it.\n"),
              1u);
    EXPECT_EQ(CountOf(messages,
                      "Audio effect Nowhere Verb could not be found. Check that the project contains the "
                      "correct native audio plugin libraries and that the importer settings are set up "
                      "correctly."),
              1u);
    // Failed effects keep their slots with a null unit, so effect indices still match those of the
    // constant.
    EXPECT_EQ(memory->effects[0].dsp, nullptr);
    EXPECT_EQ(memory->effects[1].dsp, nullptr);
    EXPECT_NE(memory->vuFaderUnits[1], nullptr) << "the group still gets its fader";
    ReleaseAudioMixerMemory(memory, m_Manager->GetFMODSystem());
}
