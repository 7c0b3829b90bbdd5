// Script filters: "OnAudioFilterRead" runs on a rendering thread other than the main one, on the
// listener's group or as a source's generator; a throwing one passes its block on.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace RecordingScripts;

// Filled from the rendering thread without a lock. That works because RenderPeak joins the thread
// before a test reads the list.
std::vector<std::string> g_ScriptFilterMessages;

void CaptureScriptFilterMessage(const std::string& message, const std::string&, int)
{
    g_ScriptFilterMessages.push_back(message);
}

// A unit sounding a 440 Hz sine of amplitude 0.5.
FMOD::RESULT ScriptFilterToneRead(FMOD::DSP_STATE* state, float*, float* out, unsigned int length, int,
                                  int channels)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    // The user data is the fixture's frame counter, which therefore has to outlive the unit.
    auto* frame = static_cast<uint64_t*>(data);
    // The counter moves once per frame, not per channel, and carries over between blocks, so the
    // sine continues without a jump. Frame 25 is about a quarter period and gives nearly 0.5.
    // Samples are interleaved: frame 2, channel 1 of 2 lands at index 5.
    for (unsigned int f = 0; f < length; ++f, ++*frame)
        for (int c = 0; c < channels; ++c)
            out[f * unsigned(channels) + unsigned(c)] =
                float(0.5 * std::sin(2.0 * 3.14159265358979 * 440.0 * double(*frame) / 44100.0));
    return FMOD::RESULT_OK;
}

Managed::ClassRecord* ScriptFilterClass()
{
    // The method takes a float array and an int, in that order; the halving action relies on the
    // array being argument 0.
    return MakeRecordingClass("RecordingScriptAudioFilter",
                              {{"OnAudioFilterRead",
                                {TypeOfClass(Managed::ArrayClassOf(Managed::Corlib().m_Single)),
                                 TypeOfClass(Managed::Corlib().m_Int32)}}});
}

// Builds an audio manager whose mix goes to a WAV file, and a world that runs recording scripts. A
// test attaches a script filter, may play a tone through it, and judges the result from the file,
// the call log or the unit graph.
class AudioScriptFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AudioKitControl::Reset();
        AudioKitControl::SetPumped(true);
        // Named after the running test, so no two tests of this fixture share a mix file.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("orvex_script_filter_" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_Folder);
        // Set before AfterLoad brings audio up, so the output has its file from the first block.
        AudioKitControl::SetOutputFile((m_Folder / "mix.wav").string());
        m_World = std::make_unique<RecordingWorld>();
        m_Manager = std::make_unique<AudioManager>(kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrByIndex(kManagerIndexAudioManager, m_Manager.get());
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
        SetAudioModule(&m_Module);
        g_ScriptFilterMessages.clear();
        // Threaded: the filter logs from the rendering thread (joined before the log is read).
        SetLogCallback(&CaptureScriptFilterMessage, true);
    }
    // The world with its script behaviours goes before the manager, while the manager they used
    // still exists. The kit is reset before the folder that holds its output file is removed.
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        m_World.reset();
        SetAudioModule(nullptr);
        m_Manager->PrepareForDestroy();
        m_Manager.reset();
        SetManagerPtrByIndex(kManagerIndexAudioManager, nullptr);
        AudioKitControl::Reset();
        std::filesystem::remove_all(m_Folder);
    }
    void PlayTone()
    {
        FMOD::DSP_DESCRIPTION description;
        std::strcpy(description.name, "Tone");
        description.read = &ScriptFilterToneRead;
        // Points at a fixture member, not a local, because the unit reads it long after this
        // function has returned.
        description.userdata = &m_ToneFrame;
        FMOD::DSP* unit = nullptr;
        ASSERT_EQ(m_Manager->GetFMODSystem()->createDSP(&description, &unit), FMOD::RESULT_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(m_Manager->GetFMODSystem()->playDSP(FMOD::CHANNEL_FREE, unit, false, &channel),
                  FMOD::RESULT_OK);
        // The tone enters the FX_UseVolume group, while the listener's filters sit at the
        // FX_IgnoreVolume group. The peak checks rely on the tone passing through both.
        ASSERT_EQ(channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume()), FMOD::RESULT_OK);
    }
    // Blocks rendered on a thread of their own, as the mixer thread renders them; the peak of the
    // left side.
    float RenderPeak(int blocks)
    {
        // A thread of its own makes the script method run off the main thread. The join makes all
        // it wrote, call log and messages included, visible to the test.
        std::thread mixer([&] { AudioKitControl::RenderBlocks(m_Manager->GetFMODSystem(), blocks); });
        mixer.join();
        // Closes the system so that the file is complete before it is read. A test therefore does
        // its rendering in a single call of this function.
        m_Manager->CloseFMOD();
        std::ifstream in(m_Folder / "mix.wav", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        float peak = 0.0f;
        // Reads from byte 58 in steps of 8, a frame of two 32-bit floats with the left one first.
        // A cut-off last frame is skipped: 70 bytes hold one frame. A missing or empty file gives
        // a peak of 0, which fails the callers' checks.
        for (size_t at = 58; at + 8 <= bytes.size(); at += 8)
        {
            float left = 0.0f;
            // Copied because offset 58 isn't aligned for a float.
            std::memcpy(&left, bytes.data() + at, 4);
            peak = std::max(peak, std::fabs(left));
        }
        return peak;
    }
    // A listener with the script filter (and, before it, a low-pass when asked).
    MonoBehaviour& ListenerWithScriptFilter(bool withLowPass, AudioListener** listenerOut = nullptr)
    {
        // Components keep the order of creation, so the low-pass stands before the script that is
        // added below.
        GameObject* ears =
            withLowPass
                ? CreateGameObject("Ears", 1, 0, "Transform", "AudioListener", "AudioLowPassFilter", nullptr)
                : CreateGameObject("Ears", 1, 0, "Transform", "AudioListener", nullptr);
        // TearDown doesn't destroy these objects; each test that fills the list does so at its
        // end.
        m_Objects.push_back(ears);
        MonoBehaviour& behaviour = m_World->AddBehaviour(*ears, ScriptFilterClass(), "F");
        auto* listener = ears->QueryComponent<AudioListener>();
        listener->ApplyFilters(); // as the component's arrival does
        if (listenerOut != nullptr)
            *listenerOut = listener;
        return behaviour;
    }

    std::filesystem::path m_Folder;
    std::unique_ptr<RecordingWorld> m_World;
    std::unique_ptr<AudioManager> m_Manager;
    AudioModule m_Module;
    std::vector<GameObject*> m_Objects;
    // Frames of the tone sounded so far, kept across blocks.
    uint64_t m_ToneFrame = 0;
};

TEST_F(AudioScriptFilterTest, HalvingTheSamplesHalvesTheOutput)
{
    // The action edits the array in place, and those samples are what the mix carries on with. It
    // returns null because the script method has no result to give.
    SetAction("OnAudioFilterRead",
              [](RecordingCall& call) -> Managed::ObjectHeader*
              {
                  auto array = static_cast<ScriptingArrayPtr>(call.args[0]);
                  // The length counts the samples of all channels together, so the loop needs no
                  // channel count.
                  const int count = ScriptingArrayLength(array);
                  auto* samples = static_cast<float*>(ScriptingArrayElementAddress(array, 0, 4));
                  for (int i = 0; i < count; ++i)
                      samples[i] *= 0.5f;
                  return nullptr;
              });
    ListenerWithScriptFilter(false);
    PlayTone();
    // The tone's 0.5 times 0.5 is 0.25. The tolerance allows for samples that miss the exact crest
    // of the sine.
    EXPECT_NEAR(RenderPeak(4), 0.25f, 0.01f);
    // At least one call for each of the four blocks.
    EXPECT_GE(CallLog().size(), 4u);
    for (GameObject* gameObject : m_Objects)
        DestroyObjectChecked(gameObject, false);
}

TEST_F(AudioScriptFilterTest, AThrowingFilterPassesItsBlockAndLogs)
{
    SetAction("OnAudioFilterRead",
              [](RecordingCall&) -> Managed::ObjectHeader* { ThrowFromScript("no samples"); });
    ListenerWithScriptFilter(false);
    PlayTone();
    // The full 0.5 shows that the block went on unchanged rather than silent.
    EXPECT_NEAR(RenderPeak(3), 0.5f, 0.01f);
    size_t logged = 0;
    // Searched as a substring, since the log may put other text around the exception's own
    // message.
    for (const std::string& message : g_ScriptFilterMessages)
        logged += message.find("no samples") != std::string::npos;
    // Three blocks, three throws: one failure doesn't switch the filter off for the next block.
    EXPECT_EQ(logged, 3u);
    for (GameObject* gameObject : m_Objects)
        DestroyObjectChecked(gameObject, false);
}

TEST_F(AudioScriptFilterTest, TheListenersFiltersJoinTheGroupInComponentOrder)
{
    AudioListener* listener = nullptr;
    MonoBehaviour& behaviour = ListenerWithScriptFilter(true, &listener);
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(m_Manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head), FMOD::RESULT_OK);
    // Sound flows from a unit's inputs towards the head, so the script at the head runs last and
    // the low-pass feeding it runs first, as their components are ordered.
    EXPECT_EQ(head, behaviour.GetAudioFilterDSPIfAny());
    FMOD::DSP* before = nullptr;
    ASSERT_EQ(head->getInput(0, &before, nullptr), FMOD::RESULT_OK);
    auto* lowPass = listener->GetGameObjectPtr()->QueryComponent<AudioLowPassFilter>();
    EXPECT_EQ(before, lowPass->GetExistingDSP());

    for (GameObject* gameObject : m_Objects)
        DestroyObjectChecked(gameObject, false);
}

// A source on the listener's object may not take the listener's script filter.
TEST_F(AudioScriptFilterTest, AListenersScriptFilterStaysWithTheListener)
{
    AudioListener* listener = nullptr;
    MonoBehaviour& behaviour = ListenerWithScriptFilter(false, &listener);
    auto* filterRecord = static_cast<AudioCustomFilter*>(nullptr);
    {
        void* data = nullptr;
        ASSERT_NE(behaviour.GetAudioFilterDSPIfAny(), nullptr);
        // The script's unit carries its AudioCustomFilter record as user data, which is how the
        // test reaches the record.
        behaviour.GetAudioFilterDSPIfAny()->getUserData(&data);
        filterRecord = static_cast<AudioCustomFilter*>(data);
    }
    ASSERT_NE(filterRecord, nullptr);
    // The listener claimed the filter when its filters were applied, before any source existed on
    // the object.
    EXPECT_EQ(filterRecord->m_PlayingListener, listener);
    std::string error;
    auto* source = static_cast<AudioSource*>(
        AddComponentWithRequirements(*listener->GetGameObjectPtr(), AudioSource::kClassID, nullptr, &error));
    ASSERT_NE(source, nullptr) << error;
    // Cleared after the source is added, so the single message counted below comes from Play.
    g_ScriptFilterMessages.clear();
    source->Play();
    EXPECT_EQ(source->GetPlayingDSP(), nullptr);
    ASSERT_EQ(g_ScriptFilterMessages.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this checks the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(g_ScriptFilterMessages[0].rfind(
                  "GameObject has both an AudioSource and an AudioListener attached.", 0),
              0u);
    for (GameObject* gameObject : m_Objects)
        DestroyObjectChecked(gameObject, false);
}

TEST_F(AudioScriptFilterTest, DestroyingAFilterPlayedAsAGeneratorStopsItsSource)
{
    // The source has no clip, so Play takes the script filter on the same object as its generator.
    GameObject* speaker = CreateGameObject("Generator", 1, 0, "Transform", "AudioSource", nullptr);
    m_Objects.push_back(speaker);
    MonoBehaviour& behaviour = m_World->AddBehaviour(*speaker, ScriptFilterClass(), "G");
    auto* source = speaker->QueryComponent<AudioSource>();
    source->Play();
    // Checked before the script is destroyed; without it, the null expected afterwards would prove
    // nothing.
    ASSERT_NE(source->GetPlayingDSP(), nullptr);
    EXPECT_TRUE(source->IsPlaying());
    // Destroys the behaviour but not its game object, so the source lives on and can still be
    // asked.
    RecordingWorld::Destroy(behaviour);
    EXPECT_EQ(source->GetPlayingDSP(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    for (GameObject* gameObject : m_Objects)
        DestroyObjectChecked(gameObject, false);
}

TEST_F(AudioScriptFilterTest, AnotherBlockSizeGetsAFreshArray)
{
    ScriptBufferHolder* holder = GetScriptBufferHolder();
    ASSERT_NE(holder, nullptr);
    // The held array: a block of the kit's buffer length at its widest channel count.
    unsigned int length = 0;
    int buffers = 0, outputs = 0, inputs = 0;
    m_Manager->GetFMODSystem()->getDSPBufferSize(&length, &buffers);
    m_Manager->GetFMODSystem()->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
    // Frames per block times the wider of output and input: 1024 frames with 2 outputs and no
    // inputs would give 2048.
    const int heldCount = int(length) * std::max(outputs, inputs);
    ScriptingArrayPtr held = holder->GetFilterBuffer(heldCount);
    // The held size returns the same array again, so rendering ordinary blocks needs no new one.
    EXPECT_EQ(holder->GetFilterBuffer(heldCount), held);
    EXPECT_EQ(ScriptingArrayLength(held), heldCount);
    // 17 stands for a size other than the held one. Such a request gets an array of exactly that
    // length, and the last check shows that it isn't kept: asking again gives another.
    ScriptingArrayPtr other = holder->GetFilterBuffer(17);
    EXPECT_NE(other, held);
    EXPECT_EQ(ScriptingArrayLength(other), 17);
    EXPECT_NE(holder->GetFilterBuffer(17), other);
}
} // namespace
