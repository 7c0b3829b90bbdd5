// The audio internal calls through the registered table on real wrappers: the deprecated delay of
// Play, the clip property, and the null-reference exception of a destroyed source; then the
// wrappers' members on the same engine, and AudioSettings' subscribers hearing the audio manager.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
// Holds the image the engineImage hook returns. It is a global because that hook is a lambda
// without captures, which can read static storage but no fixture member.
ScriptingImagePtr g_AudioEngineImage = nullptr;
// Log text since the last clear. SetUp empties it just before it installs the callback, so a test
// that expects an empty list isn't upset by messages logged while the fixture was being built.
std::vector<std::string> g_AudioApiMessages;

// The classForClassID hook. Just two native IDs map to a managed class here; any other ID gets
// null, so a test that wants a wrapper for a further type has to add a branch first.
ScriptingClassPtr AudioApiClassForClassID(int classID)
{
    if (classID == AudioSource::kClassID)
        return Managed::ClassOf<OrvexEngine::AudioSource>();
    if (classID == AudioClip::kClassID)
        return Managed::ClassOf<OrvexEngine::AudioClip>();
    return nullptr;
}

// Drops the second and third arguments, so the tests compare message text alone.
void CaptureAudioApiMessage(const std::string& message, const std::string&, int)
{
    g_AudioApiMessages.push_back(message);
}

// One second of silence, mono 16-bit at 44100 Hz.
void WriteAudioApiWav(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    // 44100 frames of one channel at 2 bytes make 88200 bytes.
    const uint32_t bytes = 88200;
    // A 44-byte RIFF header with little-endian numbers. The RIFF size is 36 + 88200 = 88236, or
    // 0x158AC, stored as AC 58 01 00. The top size byte is a literal 0, so both sizes must stay
    // below 2^24. The byte count must remain a compile-time constant, since braces refuse to
    // narrow a run-time value to unsigned char.
    const unsigned char header[44] = {'R',
                                      'I',
                                      'F',
                                      'F',
                                      (36 + bytes) & 0xFF,
                                      ((36 + bytes) >> 8) & 0xFF,
                                      ((36 + bytes) >> 16) & 0xFF,
                                      0,
                                      'W',
                                      'A',
                                      'V',
                                      'E',
                                      'f',
                                      'm',
                                      't',
                                      ' ',
                                      16,
                                      0,
                                      0,
                                      0,
                                      1,
                                      0,
                                      1,
                                      0,
                                      0x44,
                                      0xAC,
                                      0,
                                      0,
                                      0x88,
                                      0x58,
                                      1,
                                      0,
                                      2,
                                      0,
                                      16,
                                      0,
                                      'd',
                                      'a',
                                      't',
                                      'a',
                                      bytes & 0xFF,
                                      (bytes >> 8) & 0xFF,
                                      (bytes >> 16) & 0xFF,
                                      0};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    // Zero is the silent level of signed 16-bit samples, so a run of null bytes is enough.
    out.write(std::string(bytes, '\0').data(), bytes);
}

// Gives each test its own audio manager, a clip backed by a real file, and a source that already
// holds that clip, together with the source's managed wrapper. Class registration happens once per
// process; the hooks, the kit's state and the objects are set up and taken down around each test.
class AudioApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The initialiser of a function-local static runs once, so the classes are registered for
        // the first test and reused by later ones.
        static const bool ready = []
        {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            // Read after registration, because the image is looked up through one of the engine's
            // managed classes.
            g_AudioEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        // Created when none exists yet. TearDown leaves it in place, so later tests find it here.
        if (GetFileSystem() == nullptr)
            CreateFileSystemRegistry();
        RegisterAudioInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &AudioApiClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_AudioEngineImage; };
        SetScriptingManagerHooks(&hooks);

        // The kit is reset before the pumped mode is chosen, and both come before AfterLoad, after
        // which audio must be up. The tests then ask for blocks themselves through RenderBlocks.
        AudioKitControl::Reset();
        AudioKitControl::SetPumped(true);
        m_Manager = std::make_unique<AudioManager>(kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrByIndex(kManagerIndexAudioManager, m_Manager.get());
        m_Manager->AfterLoad(0);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(m_Manager->IsAudioUp());

        // The process ID keeps test processes running side by side out of each other's folder.
        // Within one process the name repeats, which works because TearDown removes the folder
        // before the next test.
        m_Folder =
            std::filesystem::temp_directory_path() / ("orvex_audio_api_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Folder);
        WriteAudioApiWav((m_Folder / "clip.resource").string());
        m_Clip = static_cast<AudioClip*>(
            Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The range covers the whole file from offset 0: 44 header bytes and 88200 sample bytes.
        // The fields set below repeat what the header says, and have to be in place before
        // AfterLoad.
        m_Clip->m_Resource = StreamedResource((m_Folder / "clip.resource").string(), 0, 44 + 88200);
        m_Clip->m_Channels = 1;
        m_Clip->m_Frequency = 44100;
        m_Clip->m_BitsPerSample = 16;
        m_Clip->m_Length = 1.0f;
        m_Clip->AfterLoad(0);

        m_GameObject = CreateGameObject("Speaker", 1, 0, "Transform", "AudioSource", nullptr);
        // The source belongs to the game object, so destroying the object in TearDown is enough
        // and m_Source is never destroyed by itself.
        m_Source = m_GameObject->QueryComponent<AudioSource>();
        ASSERT_NE(m_Source, nullptr);
        m_Source->SetAudioClip(m_Clip);
        // Asked for after the hooks are set, since the classForClassID hook is what names the
        // managed class of a source.
        m_Wrapper = ScriptingWrapperFor(m_Source);
        ASSERT_NE(m_Wrapper, nullptr);
        g_AudioApiMessages.clear();
        SetLogCallback(&CaptureAudioApiMessage, false);
    }
    // Takes things down in order of use: the log callback first, so teardown messages aren't
    // recorded, then the game object with its source, the clip that source played, and the manager
    // under both. The hooks stay until the native objects are gone, and the folder goes last.
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        // Null when the test has destroyed the object itself.
        if (m_GameObject != nullptr)
            DestroyObjectChecked(m_GameObject, false);
        m_Clip->PrepareForDestroy();
        DestroySingleObject(m_Clip);
        m_Manager->PrepareForDestroy();
        m_Manager.reset();
        // Empties the global slot, which would otherwise still point at the manager just freed.
        SetManagerPtrByIndex(kManagerIndexAudioManager, nullptr);
        AudioKitControl::Reset();
        SetScriptingManagerHooks(nullptr);
        std::filesystem::remove_all(m_Folder);
    }
    // Reads the start time of the source's main channel on the DSP clock. The source must have
    // been played first, so that it has a channel to ask.
    uint64_t StartDelay()
    {
        unsigned int high = 0, low = 0;
        m_Source->GetMainChannel()->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low);
        // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. High
        // 1 and low 5 give 4294967301.
        return uint64_t(high) << 32 | low;
    }

    // The manager is owned here; the raw pointers below are not, and TearDown destroys the clip
    // and the game object by hand.
    std::unique_ptr<AudioManager> m_Manager;
    std::filesystem::path m_Folder;
    AudioClip* m_Clip = nullptr;
    // Also tells TearDown whether there is still an object to destroy, so a test that destroys it
    // must set this to null.
    GameObject* m_GameObject = nullptr;
    AudioSource* m_Source = nullptr;
    ScriptingObjectPtr m_Wrapper = nullptr;
};

TEST_F(AudioApiTest, PlayWithADelayWarnsAndStartsThatManySamplesLater)
{
    auto* play = ResolveInternalCall<void(ScriptingObjectPtr, uint64_t)>("OrvexEngine.AudioSource::Play");
    play(m_Wrapper, 0);
    EXPECT_TRUE(g_AudioApiMessages.empty());
    // Ends the first playback, so the second call starts from a stopped source.
    m_Source->Stop(true);
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_Manager->GetFMODSystem(), 1));
    // Taken right before the delayed call, with no block rendered until the check, so the expected
    // start is exact. A clock of 1024 would give 45124.
    const uint64_t clock = m_Manager->GetDSPClock();
    play(m_Wrapper, 44100);
    EXPECT_EQ(
        g_AudioApiMessages,
        std::vector<std::string>{
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"});
    m_Manager->Update();
    EXPECT_EQ(StartDelay(), clock + 44100u);
    auto* isPlaying = ResolveInternalCall<bool(ScriptingObjectPtr)>("OrvexEngine.AudioSource::get_isPlaying");
    // No block has been rendered since the call, so the start is still a second away; a source
    // waiting for its start counts as playing.
    EXPECT_TRUE(isPlaying(m_Wrapper));
    ResolveInternalCall<void(ScriptingObjectPtr)>("OrvexEngine.AudioSource::INTERNAL_CALL_Pause")(m_Wrapper);
    EXPECT_FALSE(isPlaying(m_Wrapper));
}

TEST_F(AudioApiTest, TheClipPropertyReadsAndClears)
{
    auto* getClip =
        ResolveInternalCall<ScriptingObjectPtr(ScriptingObjectPtr)>("OrvexEngine.AudioSource::get_clip");
    auto* setClip = ResolveInternalCall<void(ScriptingObjectPtr, ScriptingObjectPtr)>(
        "OrvexEngine.AudioSource::set_clip");
    ScriptingObjectPtr clip = getClip(m_Wrapper);
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(ResolveInternalCall<float(ScriptingObjectPtr)>("OrvexEngine.AudioClip::get_length")(clip),
                    1.0f);
    // Started so that clearing the clip has a playback to stop.
    m_Source->Play();
    setClip(m_Wrapper, nullptr);
    EXPECT_EQ(m_Source->GetAudioClip(), nullptr);
    EXPECT_FALSE(m_Source->IsPlaying());
    // Sends back the wrapper read earlier; it must lead to the very same native clip, not to an
    // equal one.
    setClip(m_Wrapper, clip);
    EXPECT_EQ(m_Source->GetAudioClip(), m_Clip);
    auto* setLoop = ResolveInternalCall<void(ScriptingObjectPtr, bool)>("OrvexEngine.AudioSource::set_loop");
    setLoop(m_Wrapper, true);
    EXPECT_TRUE(
        ResolveInternalCall<bool(ScriptingObjectPtr)>("OrvexEngine.AudioSource::get_loop")(m_Wrapper));
}

// The managed wrapper outlives its native source, and calls made through it must raise instead of
// reaching the destroyed object.
TEST_F(AudioApiTest, ADestroyedSourceRaisesNullReference)
{
    DestroyObjectChecked(m_GameObject, false);
    // Keeps TearDown from destroying the object a second time. From here on m_Source dangles too,
    // so the test goes through the wrapper alone.
    m_GameObject = nullptr;
    using Self = ScriptingObjectPtr;
    ScriptingObjectPtr wrapper = m_Wrapper;
    // The calls differ in signature, so each is wrapped as a plain void() and results are dropped.
    // Methods, getters and setters are all represented.
    const std::vector<std::function<void()>> calls = {
        [&] { ResolveInternalCall<void(Self, uint64_t)>("OrvexEngine.AudioSource::Play")(wrapper, 0); },
        [&] { ResolveInternalCall<void(Self)>("OrvexEngine.AudioSource::Stop")(wrapper); },
        [&] { (void)ResolveInternalCall<float(Self)>("OrvexEngine.AudioSource::get_volume")(wrapper); },
        [&] { ResolveInternalCall<void(Self, float)>("OrvexEngine.AudioSource::set_time")(wrapper, 1.0f); },
        [&] { (void)ResolveInternalCall<bool(Self)>("OrvexEngine.AudioSource::get_isPlaying")(wrapper); },
        [&]
        { ResolveInternalCall<void(Self, bool)>("OrvexEngine.AudioSource::set_playOnAwake")(wrapper, true); },
    };
    for (const auto& call : calls)
    {
        // CatchRaise turns the managed exception into a value, so the loop goes on to the next
        // call.
        const Raised raised = CatchRaise(call);
        EXPECT_TRUE(raised.raised);
        EXPECT_EQ(raised.className, "NullReferenceException");
    }
}
} // namespace

// --- The wrappers' members on the real engine ------------------------------------------------------

namespace
{
// A global, because the subscriber's method is static and has no way to the fixture.
std::vector<std::string> g_AudioConfigurationHeard;
// When true, the subscriber answers a notice by reloading the audio system from inside it.
bool g_AudioConfigurationReloads = false;

// A script's subscriber to AudioSettings.OnAudioConfigurationChanged.
struct AudioConfigurationSubscriber : Managed::ObjectHeader
{
    static void Heard(bool deviceWasChanged)
    {
        // Recorded before the reload below, so the outer notice stands ahead of the nested one in
        // the list.
        g_AudioConfigurationHeard.push_back(deviceWasChanged ? "device changed" : "configuration changed");
        // Asking for a new configuration from inside the notice nests it.
        if (g_AudioConfigurationReloads)
            GetAudioManager().ReloadFMOD();
    }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<AudioConfigurationSubscriber>("Tests.dll", "Tests", "AudioConfigurationSubscriber")
            .Method<&AudioConfigurationSubscriber::Heard>("Heard", Managed::kMethodPublic | Managed::kMethodStatic)
            .Done();
    }
};

OrvexEngine::AudioConfigurationChangeHandler* NewAudioConfigurationHandler()
{
    // The target is null because Heard is static. It is found as the last method of the class, so
    // a method registered after it would be picked instead.
    return OrvexEngine::AudioConfigurationChangeHandler::New(
        nullptr, Managed::ClassOf<AudioConfigurationSubscriber>()->m_Methods.back());
}

TEST_F(AudioApiTest, TheSourceWrapperClampsVolumeAndKeepsTheSameClipPlaying)
{
    // The downcast holds because the fixture's hook maps a source's class ID to this wrapper
    // class.
    auto* source = static_cast<OrvexEngine::AudioSource*>(m_Wrapper);
    // Pairs of value set and value read: 1.5 is cut to 1, -0.2 is raised to 0, and 0.4 passes
    // unchanged.
    const std::pair<float, float> volumes[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& [set, read] : volumes)
    {
        source->set_volume(set);
        EXPECT_FLOAT_EQ(source->get_volume(), read) << set;
    }

    source->Play();
    EXPECT_TRUE(g_AudioApiMessages.empty()) << "Play() passes no delay";
    ASSERT_TRUE(source->get_isPlaying());
    OrvexEngine::Ref<OrvexEngine::AudioClip> clip = source->get_clip();
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->get_length(), 1.0f);
    source->set_clip(clip.Get());
    EXPECT_TRUE(source->get_isPlaying()) << "the same clip again changes nothing";

    // A bare clip with nothing but a length. It is never played, so it needs no resource and no
    // AfterLoad.
    auto* other = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    other->m_Length = 2.0f;
    auto* otherWrapper = static_cast<OrvexEngine::AudioClip*>(ScriptingWrapperFor(other));
    ASSERT_NE(otherWrapper, nullptr);
    source->set_clip(otherWrapper);
    EXPECT_FALSE(source->get_isPlaying()) << "another clip stops the source";
    EXPECT_EQ(source->get_clip().Get(), otherWrapper);

    // Also lets go of the second clip before it is destroyed below, so the source isn't left
    // holding it.
    source->set_clip(nullptr);
    EXPECT_FLOAT_EQ(source->get_time(), 0.0f) << "no clip, no time";
    source->set_loop(true);
    EXPECT_TRUE(source->get_loop());
    // The fixture knows just its own clip, so the test has to destroy this one.
    other->PrepareForDestroy();
    DestroySingleObject(other);
}

TEST_F(AudioApiTest, TheSourceWrappersDelayedPlayWarnsAndStartsASecondLater)
{
    auto* source = static_cast<OrvexEngine::AudioSource*>(m_Wrapper);
    ASSERT_TRUE(AudioKitControl::RenderBlocks(m_Manager->GetFMODSystem(), 1));
    const uint64_t clock = m_Manager->GetDSPClock();
    // The overload with a delay takes the same path as the internal call: one warning, and a start
    // 44100 samples after the clock read above.
    source->Play(44100);
    EXPECT_EQ(g_AudioApiMessages,
              std::vector<std::string>{
                  "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"});
    m_Manager->Update();
    EXPECT_EQ(StartDelay(), clock + 44100u);
    source->Pause();
    EXPECT_FALSE(source->get_isPlaying());
    source->Stop();
}

TEST_F(AudioApiTest, ConfigurationSubscribersHearChangesAndTheThirdNestingIsRefused)
{
    OrvexEngine::AudioConfigurationChangeHandler* handler = NewAudioConfigurationHandler();
    // The event is static and outlives the fixture, so the same handler has to be removed before
    // the test ends.
    OrvexEngine::AudioSettings::add_OnAudioConfigurationChanged(handler);
    g_AudioConfigurationHeard.clear();
    g_AudioConfigurationReloads = false;
    AudioKitControl::SignalDeviceListChanged(m_Manager->GetFMODSystem());
    m_Manager->Update();
    EXPECT_EQ(g_AudioConfigurationHeard, std::vector<std::string>{"device changed"});

    g_AudioConfigurationHeard.clear();
    // From now on a notice nests. The device change gives the first notice, whose reload gives a
    // second, and the reload asked for inside that one is refused with a log message. That makes
    // two entries heard and one message.
    g_AudioConfigurationReloads = true;
    g_AudioApiMessages.clear();
    AudioKitControl::SignalDeviceListChanged(m_Manager->GetFMODSystem());
    m_Manager->Update();
    // Turned off before the handler is removed, so a later notice can't start another reload.
    g_AudioConfigurationReloads = false;
    OrvexEngine::AudioSettings::remove_OnAudioConfigurationChanged(handler);
    EXPECT_EQ(g_AudioConfigurationHeard, (std::vector<std::string>{"device changed", "configuration changed"}));
    EXPECT_EQ(g_AudioApiMessages,
              std::vector<std::string>{
                  "It appears that OnAudioConfigurationChanged is being called recursively and therefore the "
                  "calls have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                  "AudioSettings.SetConfiguration in response to device changes."});
    // Refusing the third round must not leave the audio system shut down.
    EXPECT_TRUE(m_Manager->IsAudioUp());
}
} // namespace
