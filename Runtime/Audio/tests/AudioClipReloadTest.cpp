// A stored clip, when the audio system is rebuilt, reads its data again from its file, and the
// read reopens its sound from the resource file next to it.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "PlayerData/Writer/SerializedFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
// The clip's own bytes as a file stores them.
std::vector<UInt8> StoredClipBytes(AudioClip& clip)
{
    // The cache keeps what it is given in separate blocks of kBlockSize bytes, so the transfer's
    // output has to be joined into one array before a file writer can take it.
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    StreamWriteTransfer writer(kReadWriteFromSerializedFile, 9);
    writer.SetupWrite(blocks);
    clip.TransferStreamWrite(writer);
    // Writing is completed before FileLength is asked, so the length covers all that the transfer
    // wrote.
    writer.CompleteWriting();
    std::vector<UInt8> bytes(blocks.FileLength());
    for (size_t at = 0; at < bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
    {
        // Every block but the last is copied whole; the last gives only the bytes that remain, so
        // nothing past the file length is read.
        const size_t n = std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - at);
        const uint8_t* block = blocks.GetBlocks()[at / BlockMemoryCacheWriter::kBlockSize];
        std::copy(block, block + n, bytes.begin() + long(at));
    }
    return bytes;
}

// The file is a 44-byte header and 400 frames of 2 bytes, 844 bytes in all. SetUp gives that same
// size to the clip's StreamedResource, so the two must change together.
void WriteReloadToneWav(const std::string& path)
{
    std::vector<UInt8> out = {'R', 'I', 'F', 'F'};
    // Writes the low byte first, as WAV files need: 44100 is 0xAC44 and goes out as 44 AC 00 00.
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(UInt8(value >> (8 * i)));
    };
    const int frames = 400;
    // The RIFF size leaves out the first 8 bytes of the file: 36 + 800 = 836.
    put(36u + frames * 2u, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(frames * 2u, 4);
    // Each sample passes through int16_t and then uint16_t, so a negative one keeps its two's
    // complement bits: -1 becomes FF FF.
    for (int f = 0; f < frames; ++f)
        put(uint16_t(int16_t(std::lround(12000.0 * std::sin(f * 0.06)))), 2);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
}
} // namespace

// Builds a serialized file with one clip and its resource file, then starts the audio manager over
// them. The order in SetUp matters: classes, files, current directory, persistent manager, audio.
class AudioClipReloadTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystemRegistry();
        // The persistent manager makes the clip through the class table.
        ObjectRegistryStaticInitialize();
        // Registration is skipped when the clip class already has a factory, as when another test
        // of this process has registered it.
        if (ClassInfoById(AudioClip::kClassID) == nullptr || ClassInfoById(AudioClip::kClassID)->factory == nullptr)
        {
            AudioClip::RegisterClass();
            RegisterAllClasses(); // the class derivation table
        }
        m_Root =
            (std::filesystem::temp_directory_path() / ("orvex_audio_clip_reload_" + std::to_string(getpid())))
                .string();
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
        WriteReloadToneWav(m_Root + "/clips.assets.resource");
        // This clip is never loaded; it only supplies the bytes to store. Its load type stays at
        // the constructor's value, which the test later expects back.
        AudioClip made(kMemBaseObject, kCreateObjectDefault);
        made.SetName("Stored");
        made.m_Channels = 1;
        made.m_Frequency = 44100;
        made.m_Resource = StreamedResource("clips.assets.resource", 0, 844);
        SerializedFileWriter writer(15, false);
        writer.AddType(AudioClip::kClassID);
        // The test looks the clip up by this file ID, 1.
        writer.AddObject(1, SInt16(AudioClip::kClassID), StoredClipBytes(made));
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(m_Root + "/clips.assets", nullptr, &error)) << error;
        // The asset file and the resource are both named without a folder, so the current
        // directory has to be the one that holds them.
        SetCurrentDirectory(m_Root);
        CreatePersistentManager();
        AudioManagerFixture::SetUp();
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp or the load failed. The clip goes while the audio
        // and persistent managers are both still there.
        if (m_Clip != nullptr)
            DestroySingleObject(m_Clip);
        AudioManagerFixture::TearDown();
        DestroyPersistentManager();
        SetCurrentDirectory("");
        std::filesystem::remove_all(m_Root);
    }
    std::string m_Root;
    AudioClip* m_Clip = nullptr;
};

TEST_F(AudioClipReloadTest, AStoredClipReadsItsFileAgainAndReopensItsSound)
{
    PersistentManager& persistent = GetPersistentManager();
    const int32_t id = persistent.GetInstanceIDFromPathAndFileID("clips.assets", 1);
    m_Clip = AudioClip::Cast(persistent.LoadObjectForPPtr(id));
    ASSERT_NE(m_Clip, nullptr);
    EXPECT_EQ(m_Clip->GetLoadState(), SoundHandle::kLoaded);
    // A change in memory only: the reload gives back what the file holds.
    m_Clip->m_LoadType = SampleClip::kStreaming;
    // With the handle released, the kLoaded state checked after the reload has to come from a
    // newly opened sound.
    m_Clip->m_Sound.Release();
    // The log and messages are emptied here so that the counts below cover the reload alone.
    AudioKitControl::TakeCallLog();
    TakeMessages();
    m_Manager->ReloadFMOD();
    EXPECT_EQ(m_Clip->m_LoadType, SampleClip::kDecompressOnLoad);
    EXPECT_EQ(m_Clip->GetLoadState(), SoundHandle::kLoaded);
    // Counts the log lines that begin with this call; rfind with position 0 matches only at the
    // start of a line.
    size_t opens = 0;
    for (const std::string& line : AudioKitControl::TakeCallLog())
        opens += line.rfind("System::createSound 0x152", 0) == 0;
    EXPECT_EQ(opens, 2u); // the container hint, then without
    EXPECT_EQ(CountOf(TakeMessages(), "Error"), 0u);
}
