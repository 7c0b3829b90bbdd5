// Legacy clips: download, movie and script clips, the download file callbacks, and the script
// reads that fill the kit's buffers.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include "Platform/AudioKit/Sound.h"
#include "Platform/AudioKit/System.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// A download request as the clip's hooks see it.
struct FakeAudioDownload
{
    // The whole file from the start; a test moves the download forward by raising arrived and
    // progress, not by appending here.
    std::vector<uint8_t> bytes;
    size_t arrived = 0;
    float progress = 0.0f;
    std::string url = "http://127.0.0.1/tone.wav";
    // The 1 is the test's own reference, so 2 means a clip holds the download and 1 means it let
    // go.
    int references = 1;
    AudioClip* owner = nullptr;
    // Locked and unlocked by separate hooks. The mutex is not recursive, so one thread must unlock
    // before it locks again.
    std::mutex lock;
};

FakeAudioDownload& FakeOf(void* download)
{
    return *static_cast<FakeAudioDownload*>(download);
}

// The lambdas capture nothing: all state is reached through the download pointer, which must be a
// FakeAudioDownload. The url and data pointers they return stay valid only while that object's
// string and vector are unchanged.
AudioDownloadHooks FakeDownloadHooks()
{
    AudioDownloadHooks hooks;
    hooks.retain = [](void* d) { ++FakeOf(d).references; };
    hooks.release = [](void* d) { --FakeOf(d).references; };
    hooks.url = [](void* d) { return FakeOf(d).url.c_str(); };
    hooks.progress = [](void* d) { return FakeOf(d).progress; };
    hooks.lockPartialData = [](void* d) { FakeOf(d).lock.lock(); };
    hooks.unlockPartialData = [](void* d) { FakeOf(d).lock.unlock(); };
    hooks.partialData = [](void* d) -> const uint8_t* { return FakeOf(d).bytes.data(); };
    // Gives the arrived count rather than bytes.size(), which is what makes the download look
    // unfinished.
    hooks.partialSize = [](void* d) { return FakeOf(d).arrived; };
    hooks.setAudioOwner = [](void* d, AudioClip* clip) { FakeOf(d).owner = clip; };
    return hooks;
}

// Writes the lowest byte first, as RIFF fields require: 44100 (0xAC44) in four bytes becomes 44 AC
// 00 00.
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A mono PCM16 WAV file of a sine.
std::vector<uint8_t> LegacyToneWav(int frames)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own field and the four letters before it: 2000 frames give 36 +
    // 4000 = 4036 in a file of 4044 bytes.
    PutLittle(out, 36u + uint32_t(frames) * 2u, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk: 16 bytes long, PCM, one channel, 44100 frames and 88200 bytes per second,
    // 2 bytes per frame, 16 bits per sample.
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 1, 2);
    PutLittle(out, 44100, 4);
    PutLittle(out, 88200, 4);
    PutLittle(out, 2, 2);
    PutLittle(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLittle(out, uint32_t(frames) * 2u, 4);
    // A step of 0.0627 radians makes a cycle of about 100 frames, near 440 Hz. The peak of 16000
    // fits int16_t, and the cast to uint16_t keeps the bit pattern of negative samples.
    for (int f = 0; f < frames; ++f)
        PutLittle(out, uint16_t(int16_t(std::lround(16000.0 * std::sin(f * 0.0627)))), 2);
    return out;
}

// Script reads: a ramp, or a throw.
struct ScriptClipReader : Managed::ObjectHeader
{
    // Shared by all tests of the process and not reset by the fixture, so a test that checks the
    // counters clears them first.
    static inline int s_Reads = 0;
    static inline std::vector<int> s_Positions;
    static void Fill(Managed::Array<float>* data)
    {
        ++s_Reads;
        for (int i = 0; i < data->m_Length; ++i)
            (*data)[i] = float(i) * 0.001f;
    }
    static void Throw(Managed::Array<float>* data)
    {
        // One sample is written before the throw, so a caller that kept partial output would show
        // 1.0 in the first place.
        ++s_Reads;
        (*data)[0] = 1.0f;
        Managed::RaiseFromName("System", "InvalidOperationException", "no samples");
    }
    static void Seek(int position) { s_Positions.push_back(position); }
    static void RegisterManagedClass()
    {
        // ReaderMethod looks methods up by these strings, so they must match the names the tests
        // pass to it.
        Managed::ClassBuilder<ScriptClipReader>("Assembly-CSharp.dll", "", "ScriptClipReader")
            .Method<&ScriptClipReader::Fill>("Fill")
            .Method<&ScriptClipReader::Throw>("Throw")
            .Method<&ScriptClipReader::Seek>("Seek")
            .Done();
    }
};

ScriptingMethodPtr ReaderMethod(const char* name)
{
    return ScriptingInvocation::FromClassAndName(Managed::ClassOf<ScriptClipReader>(), name).m_Method;
}
} // namespace

class AudioClipLegacyTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        m_Manager->AfterLoad(0);
        // A fatal failure here skips the test body but not TearDown, which then finds m_Clip still
        // null.
        ASSERT_TRUE(m_Manager->IsAudioUp());
        SetAudioDownloadHooks(FakeDownloadHooks());
        m_Clip = std::make_unique<AudioClip>(kMemBaseObject, kCreateObjectDefault);
        // Kit callbacks find the clip by its instance ID.
        Object::AllocateInstanceID(m_Clip.get());
        Object::RegisterInstanceIDWithLock(m_Clip.get());
        m_Clip->m_Channels = 1;
        m_Clip->m_Frequency = 44100;
        // Drops what the setup itself logged, so that a test sees only its own kit calls and
        // messages.
        AudioKitControl::TakeCallLog();
        TakeMessages();
    }
    void TearDown() override
    {
        // Null when the setup stopped early or when a test destroyed the clip itself.
        if (m_Clip != nullptr)
        {
            // Comes before the hooks are replaced below, because the clip gives its download back
            // through them. The ID is unregistered while the clip still exists.
            m_Clip->PrepareForDestroy();
            Object::UnregisterInstanceID(m_Clip.get());
        }
        m_Clip.reset();
        SetAudioDownloadHooks(AudioDownloadHooks());
        AudioManagerFixture::TearDown();
    }
    // Gives the first sound creation in the kit's log, or an empty string when there is none. The
    // whole log is taken to find it, so a test that needs other kit calls must look before calling
    // this.
    std::string CreateCall()
    {
        for (const std::string& line : AudioKitControl::TakeCallLog())
            if (line.rfind("System::createSound", 0) == 0)
                return line;
        return std::string();
    }

    // Outlives the clip, which lets it go in its destroy preparation.
    FakeAudioDownload m_Download;
    std::unique_ptr<AudioClip> m_Clip;
};

TEST_F(AudioClipLegacyTest, TheDownloadFileReportsItsSizeFromTheProgressAndSeeksOnlyIntoArrivedBytes)
{
    FakeAudioDownload& download = m_Download;
    download.bytes.assign(4000, 7);
    download.arrived = 1000;
    download.progress = 0.25f;
    // The open callback receives the download in its name parameter, so the address is passed as
    // if it were a string.
    const char* name = reinterpret_cast<const char*>(&download);
    unsigned int size = 0;
    void* handle = nullptr;
    void* cursor = nullptr;
    ASSERT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &cursor), FMOD::RESULT_OK);
    // The full size is worked out as arrived / progress: 1000 / 0.25 = 4000.
    EXPECT_EQ(size, 4000u);
    // Position 2000 is inside the file but past the 1000 bytes that have arrived.
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 2000, cursor), FMOD::RESULT_COULD_NOT_SEEK);
    uint8_t buffer[1500] = {};
    unsigned int got = 0;
    // The refused seek left the position at 0, so the read delivers all 1000 available bytes and
    // reports the shortfall as end of file.
    EXPECT_EQ(AudioClip::DownloadRead(handle, buffer, 1500, &got, cursor), FMOD::RESULT_END_OF_FILE);
    EXPECT_EQ(got, 1000u);
    EXPECT_EQ(buffer[999], 7);
    download.arrived = 2000;
    // The position may equal the arrived count; the same seek failed while only 1000 bytes were
    // there.
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 2000, cursor), FMOD::RESULT_OK);
    download.arrived = 4000;
    // Reading continues from 2000, where 2000 bytes remain, so the full 1500 are delivered.
    EXPECT_EQ(AudioClip::DownloadRead(handle, buffer, 1500, &got, cursor), FMOD::RESULT_OK);
    EXPECT_EQ(got, 1500u);
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 4001, cursor), FMOD::RESULT_COULD_NOT_SEEK);
    EXPECT_EQ(AudioClip::DownloadClose(handle, cursor), FMOD::RESULT_OK);
    EXPECT_EQ(AudioClip::DownloadClose(nullptr, nullptr), FMOD::RESULT_INVALID_PARAMETER);

    // Nothing yet, and bytes at progress 0 (an infinite size): not ready, no cursor made.
    download.arrived = 0;
    download.progress = 0.5f;
    EXPECT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &cursor), FMOD::RESULT_NOT_READY);
    download.arrived = 1000;
    download.progress = 0.0f;
    EXPECT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &cursor), FMOD::RESULT_NOT_READY);
    // 1000 / 1e-9 is about 10^12, while an unsigned int of 32 bits ends at 4294967295.
    download.progress = 1e-9f; // a size beyond 32 bits
    EXPECT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &cursor), FMOD::RESULT_NOT_READY);
    EXPECT_EQ(AudioClip::DownloadOpen(nullptr, 0, &size, &handle, &cursor), FMOD::RESULT_INVALID_PARAMETER);
}

struct StreamRefusalCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* url;
    // 0 leaves the type to be found from the URL; the last case gives a type instead.
    int audioType;
    bool stream;
    const char* message;
};

class AudioClipStreamRefusalTest : public AudioClipLegacyTest, public ::testing::WithParamInterface<StreamRefusalCase>
{
};

TEST_P(AudioClipStreamRefusalTest, RefusesWithItsMessage)
{
    const StreamRefusalCase c = GetParam();
    FakeAudioDownload& download = m_Download;
    download.url = c.url;
    EXPECT_FALSE(m_Clip->InitStream(&download, nullptr, c.stream, false, c.audioType));
    // Comparing the whole list means that a second message fails the test as well as a wrong one.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
    // A refusal must leave the download as it was: no reference kept and no owner set.
    EXPECT_EQ(download.references, 1);
    EXPECT_EQ(download.owner, nullptr);
}

// The extension is matched without regard to case and without the query: ".XM" counts as a tracker
// and ".Ogg?v=2" as ogg. In the last case the URL has no extension, so the message quotes an empty
// one although the given type decides the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioClipStreamRefusalTest,
    ::testing::Values(
        StreamRefusalCase{"UnknownExtension", "http://127.0.0.1/clip.aac", 0, false,
                          "Unable to determine the audio type from the URL (http://127.0.0.1/clip.aac) . Please specify "
                          "the type."},
        StreamRefusalCase{"StreamedTracker", "http://127.0.0.1/song.XM", 0, true,
                          "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                          "before they can play."},
        StreamRefusalCase{"Ogg", "http://127.0.0.1/music.Ogg?v=2", 0, false,
                          "Streaming of 'ogg' on this platform is not supported"},
        StreamRefusalCase{"GivenOgg", "http://127.0.0.1/music", 14, true,
                          "Streaming of '' on this platform is not supported"}),
    [](const auto& info) { return std::string(info.param.name); });

// The module makes a registered clip of a download; a download it cannot play gives null and
// leaves no clip behind.
TEST_F(AudioClipLegacyTest, TheModuleMakesAClipFromADownloadOrNothing)
{
    // The module makes the clip through the class table.
    ObjectRegistryStaticInitialize();
    // An entry without a factory cannot make a clip, so both are checked. The test also avoids
    // registering the class again when something else in the process already did.
    if (ClassInfoById(AudioClip::kClassID) == nullptr ||
        ClassInfoById(AudioClip::kClassID)->factory == nullptr)
    {
        AudioClip::RegisterClass();
        RegisterAllClasses();
    }
    AudioModule module;
    std::vector<Object*> before;
    // The fixture's own clip is registered too, so only the difference between the two searches
    // tells what the module left behind.
    FindObjectsOfType(AudioClip::kClassID, &before, false);

    FakeAudioDownload& download = m_Download;
    download.bytes = LegacyToneWav(2000);
    download.arrived = download.bytes.size() / 2;
    download.progress = 0.5f;
    // The fake can pass for a WWW because the clip reaches the download only through the installed
    // hooks, which cast the address back.
    AudioClip* clip = module.CreateAudioClipFromStream(reinterpret_cast<WWW*>(&download), false, false, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(clip->GetInstanceID(), 0);
    EXPECT_EQ(FindObjectInMemory(clip->GetInstanceID()), clip);
    ASSERT_NE(clip->GetLegacyData(), nullptr);
    // The type was passed as 0, so 20 was found from the ".wav" of the URL.
    EXPECT_EQ(clip->GetLegacyData()->audioType, 20);
    EXPECT_EQ(download.owner, clip);
    EXPECT_EQ(download.references, 2);
    TakeMessages();

    FakeAudioDownload refused;
    refused.url = "http://127.0.0.1/clip.aac";
    EXPECT_EQ(module.CreateAudioClipFromStream(reinterpret_cast<WWW*>(&refused), false, false, 0), nullptr);
    EXPECT_EQ(TakeMessages().size(), 1u);
    std::vector<Object*> after;
    FindObjectsOfType(AudioClip::kClassID, &after, false);
    EXPECT_EQ(after.size(), before.size() + 1) << "only the played download's clip stays";
    // The fixture does not hold this clip, so the test destroys it, while the hooks that release
    // the download are still installed.
    DestroySingleObject(clip);
    EXPECT_EQ(download.references, 1) << "the clip let the download go";
}

TEST_F(AudioClipLegacyTest, ADownloadSampleHasNoSoundUntilCompleteAndLetsTheDownloadGoWithTheClip)
{
    FakeAudioDownload& download = m_Download;
    download.bytes = LegacyToneWav(2000);
    download.arrived = download.bytes.size() / 2;
    download.progress = 0.5f;
    ASSERT_TRUE(m_Clip->InitStream(&download, nullptr, false, false, 0));
    // Initialising succeeds without a sound: a clip that is not streamed needs the complete file,
    // and ReloadSound makes the sound later.
    EXPECT_FALSE(m_Clip->m_Sound.IsValid());
    EXPECT_EQ(download.references, 2);
    EXPECT_EQ(download.owner, m_Clip.get());
    EXPECT_EQ(m_Clip->GetLegacyData()->audioType, 20);
    // Raised together with progress, since the size comes from both: 2022 / 0.5 and 4044 / 1.0
    // both give 4044.
    download.arrived = download.bytes.size();
    download.progress = 1.0f;
    ASSERT_TRUE(m_Clip->ReloadSound());
    EXPECT_EQ(CreateCall(), "System::createSound 0x2000152 20");
    EXPECT_EQ(m_Clip->GetLegacyData()->counter, 0);
    EXPECT_EQ(m_Clip->GetFrequency(), 44100);
    // 2000 frames at 44100 Hz last about 0.045 seconds.
    EXPECT_NEAR(m_Clip->GetLength(), 2000.0f / 44100.0f, 0.001f);
    FMOD::MODE mode = 0;
    ASSERT_EQ(m_Clip->m_Sound->GetSound()->getMode(&mode), FMOD::RESULT_OK);
    // Compared for equality, so any additional mode bit on the finished sound fails.
    EXPECT_EQ(mode, FMOD::MODE_LOOP_OFF);
    EXPECT_TRUE(m_Clip->CreateChannel(false, 0).IsValid());
    // Destroyed by hand so that the download can be checked afterwards. Resetting the pointer
    // below keeps TearDown from preparing and unregistering the clip a second time.
    m_Clip->PrepareForDestroy();
    EXPECT_EQ(download.references, 1);
    EXPECT_EQ(download.owner, nullptr);
    Object::UnregisterInstanceID(m_Clip.get());
    m_Clip.reset();
}

TEST_F(AudioClipLegacyTest, ADownloadStreamOpensOnItsArrivedBytes)
{
    FakeAudioDownload& download = m_Download;
    download.bytes = LegacyToneWav(4000);
    // 4000 frames make 8044 bytes, of which 2011 have arrived; 2011 / 0.25 gives the full size
    // back.
    download.arrived = download.bytes.size() / 4;
    download.progress = 0.25f;
    // The third argument asks for streaming, which is why a sound exists at a quarter of the file,
    // where a sample would still have none.
    ASSERT_TRUE(m_Clip->InitStream(&download, nullptr, true, false, 0));
    EXPECT_EQ(CreateCall(), "System::createSound 0x20000d2 20");
    ASSERT_TRUE(m_Clip->m_Sound.IsValid());
    EXPECT_EQ(m_Clip->m_Sound->GetSound()->GetStorage(), FMOD::Sound::kStorageStream);
}

TEST_F(AudioClipLegacyTest, AMovieClipReadsItsQueueAndAnswersNotReadyWithoutEnoughBytes)
{
    int movie = 0;
    ASSERT_TRUE(m_Clip->InitStream(nullptr, &movie, false, false, 0));
    EXPECT_EQ(CreateCall(), "System::createSound 0x20004d2 0");
    ASSERT_TRUE(m_Clip->m_Sound.IsValid());
    EXPECT_EQ(m_Clip->GetLength(), 0.0f);
    FMOD::Sound* sound = m_Clip->m_Sound->GetSound();
    int16_t out[4] = {};
    // The length is in bytes: four 16-bit samples are 8, and the queue is still empty.
    EXPECT_EQ(AudioClip::pcmread(sound, out, sizeof out), FMOD::RESULT_NOT_READY);
    const int16_t queued[6] = {1, 2, 3, 4, 5, 6};
    m_Clip->QueueAudioData(queued, sizeof queued);
    // Takes 8 of the 12 queued bytes, samples 1 to 4. The 4 left are too few for the next request,
    // which is answered as not ready instead of being partly filled.
    EXPECT_EQ(AudioClip::pcmread(sound, out, sizeof out), FMOD::RESULT_OK);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(AudioClip::pcmread(sound, out, sizeof out), FMOD::RESULT_NOT_READY); // two samples left
    EXPECT_EQ(AudioClip::pcmread(nullptr, out, sizeof out), FMOD::RESULT_FILE_NOT_FOUND);
}

TEST_F(AudioClipLegacyTest, AScriptReadFillsTheBufferAndAThrowingOneGivesZeros)
{
    Managed::ClassOf<ScriptClipReader>();
    ScriptClipReader::s_Reads = 0;
    ScriptClipReader::s_Positions.clear();
    ASSERT_TRUE(m_Clip->InitScriptClip(ScriptingGetRootDomain(), ReaderMethod("Fill"), ReaderMethod("Seek"), 4410, 1,
                                       44100, true));
    EXPECT_EQ(CreateCall(), "System::createSound 0x4d2 0");
    EXPECT_EQ(ScriptClipReader::s_Reads, 0); // a stream reads as it plays
    FMOD::Sound* sound = m_Clip->m_Sound->GetSound();
    ASSERT_NE(sound, nullptr);
    // Neither reader writes 9, so a sample the callback failed to touch would show.
    std::vector<float> buffer(64, 9.0f);
    // The callback takes its length in bytes, 256 for the 64 floats.
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(sound, buffer.data(), unsigned(buffer.size() * 4)), FMOD::RESULT_OK);
    EXPECT_FLOAT_EQ(buffer[10], 10 * 0.001f);
    EXPECT_EQ(AudioClip::ScriptPCMSetPositionCallback(sound, 0, 77, FMOD::TIMEUNIT_PCM), FMOD::RESULT_OK);
    // The position reaches the script unchanged, as a single call.
    EXPECT_EQ(ScriptClipReader::s_Positions, std::vector<int>{77});

    // Swapped under the existing sound: the callback takes the method from the clip's legacy data
    // at each read, so no new sound is needed.
    m_Clip->GetLegacyData()->readMethod = ReaderMethod("Throw");
    std::fill(buffer.begin(), buffer.end(), 9.0f);
    // The kit still gets RESULT_OK when the script throws; the failure shows only as silence and a
    // logged message.
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(sound, buffer.data(), unsigned(buffer.size() * 4)), FMOD::RESULT_OK);
    for (float value : buffer)
        ASSERT_EQ(value, 0.0f);
    EXPECT_EQ(TakeMessages().size(), 1u); // the exception, logged

    // A sound that is not a sound instance's is refused.
    FMOD::Sound* stranger = nullptr;
    // Made directly on the kit's system, so no sound instance stands behind it for the callbacks
    // to find a clip through.
    FMOD::CREATESOUNDEXINFO info;
    info.cbsize = sizeof info;
    const std::vector<uint8_t> wav = LegacyToneWav(100);
    // With MODE_OPENMEMORY the name argument is the data itself, so the length has to be given
    // here.
    info.length = unsigned(wav.size());
    ASSERT_EQ(m_Manager->GetFMODSystem()->createSound(reinterpret_cast<const char*>(wav.data()),
                                                      FMOD::MODE_OPENMEMORY, &info, &stranger),
              FMOD::RESULT_OK);
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(stranger, buffer.data(), 16), FMOD::RESULT_END_OF_FILE);
    EXPECT_EQ(AudioClip::ScriptPCMSetPositionCallback(stranger, 0, 0, FMOD::TIMEUNIT_PCM),
              FMOD::RESULT_COULD_NOT_SEEK);
    // No handle refers to this sound, so the test has to release it.
    stranger->release();
}

TEST_F(AudioClipLegacyTest, AScriptSampleIsReadWholeWhenItIsCreated)
{
    Managed::ClassOf<ScriptClipReader>();
    ScriptClipReader::s_Reads = 0;
    // The seek method may be null; the last call of this test shows that the read method may not.
    ASSERT_TRUE(m_Clip->InitScriptClip(ScriptingGetRootDomain(), ReaderMethod("Fill"), nullptr, 3000, 2, 22050, false));
    EXPECT_EQ(CreateCall(), "System::createSound 0x552 0");
    // Only a lower bound, because the kit may fetch the samples in several reads.
    EXPECT_GE(ScriptClipReader::s_Reads, 1);
    EXPECT_EQ(m_Clip->GetFrequency(), 22050);
    // The 3000 are frames, not single samples: two channels at 22050 Hz still last about 0.136
    // seconds.
    EXPECT_NEAR(m_Clip->GetLength(), 3000.0f / 22050.0f, 0.001f);
    EXPECT_FALSE(m_Clip->InitScriptClip(ScriptingGetRootDomain(), nullptr, nullptr, 3000, 2, 22050, false));
}
