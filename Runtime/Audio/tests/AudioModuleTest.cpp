/*
 * Exercises the points where the audio kit and the engine meet: the labels for kit memory, the
 * callbacks through which the kit reads files, the rolloff callback, the audio module and its
 * classes. The callback tests call plain functions and need no running audio system. The module
 * test uses the manager fixture: it creates the module, starts audio through the module's
 * interface and then destroys the module. The class test only reads the engine's class table.
 */
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <unistd.h>
#include <string>

// Kit memory types 1..8 over the four audio labels; any other type is the general one.
TEST(AudioKitMemoryLabelTest, TypesMapOntoTheAudioLabels)
{
    // Type 0x10005 must get the label of type 5, so the higher bit is ignored when the label is
    // chosen.
    const std::pair<unsigned int, MemLabelIdentifier> cases[] = {
        {1, kMemAudio},           {2, kMemAudioData},       {3, kMemAudioData},       {4, kMemAudioData},
        {5, kMemAudioProcessing}, {6, kMemAudioProcessing}, {7, kMemAudioProcessing}, {8, kMemAudioTemp},
        {0, kMemAudio},           {9, kMemAudio},           {0x10005, kMemAudioProcessing}};
    for (const auto& [type, label] : cases)
        EXPECT_EQ(AudioKitMemoryLabel(type), label) << type;
}

TEST(AudioFileCallbackTest, TheKitReadsFilesThroughTheEngine)
{
    // The process id in the name keeps test runs that go on at the same time apart.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("orvex_audio_file_callbacks_" + std::to_string(getpid()) + ".bin");
    std::ofstream(path, std::ios::binary) << "0123456789";
    // Names resolve through the engine's file-system registry, as in the player.
    const bool ownRegistry = GetFileSystem() == nullptr;
    // A registry that was already there belongs to someone else, so the test destroys only one it
    // has made itself.
    if (ownRegistry)
        CreateFileSystemRegistry();
    unsigned int size = 0;
    void* handle = nullptr;
    EXPECT_EQ(FMODFileOpen((path.string() + ".missing").c_str(), 0, &size, &handle, nullptr),
              FMOD::RESULT_FILE_NOT_FOUND);
    ASSERT_EQ(FMODFileOpen(path.string().c_str(), 0, &size, &handle, nullptr), FMOD::RESULT_OK);
    EXPECT_EQ(size, 10u);
    char buffer[16] = {};
    unsigned int read = 0;
    EXPECT_EQ(FMODFileSeek(handle, 6, nullptr), FMOD::RESULT_OK);
    // From position 6 of 10 bytes, a request for 8 finds 4. The call reports the end of the file
    // but still delivers those bytes and their count.
    EXPECT_EQ(FMODFileRead(handle, buffer, 8, &read, nullptr), FMOD::RESULT_END_OF_FILE);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, read), "6789");
    // Null handles are refused with an error, and closing one gives a different code than reading
    // or seeking.
    EXPECT_EQ(FMODFileRead(nullptr, buffer, 8, &read, nullptr), FMOD::RESULT_INVALID_FILE_HANDLE);
    EXPECT_EQ(FMODFileSeek(nullptr, 0, nullptr), FMOD::RESULT_INVALID_FILE_HANDLE);
    EXPECT_EQ(FMODFileClose(handle, nullptr), FMOD::RESULT_OK);
    EXPECT_EQ(FMODFileClose(nullptr, nullptr), FMOD::RESULT_BAD_FILE);
    if (ownRegistry)
        DestroyFileSystemRegistry();
    std::filesystem::remove(path);
}

TEST(AudioRolloffTest, WithoutChannelRecordsTheGainIsOne)
{
    EXPECT_EQ(Custom3DRolloffCallback(nullptr, 3.0f), 1.0f);
}

using AudioModuleTest = AudioManagerFixture;

TEST_F(AudioModuleTest, TheModuleDrivesTheManagerAndLeavesItsSlotAtShutdown)
{
    ASSERT_EQ(GetAudioModule(), nullptr);
    CreateAudioModule();
    IAudio* audio = GetAudioModule();
    ASSERT_NE(audio, nullptr);
    audio->AudioManagerAfterLoad(0);
    ASSERT_TRUE(m_Manager->IsAudioUp());
    audio->SetPlayerPause(true);
    EXPECT_TRUE(m_Manager->GetPlayerPause());
    audio->SetListenerPause(true);
    EXPECT_TRUE(m_Manager->GetListenerPause());
    audio->SetPlayerPause(false);
    audio->SetListenerPause(false);
    audio->FixedUpdate();
    // Clears what start-up, pausing and FixedUpdate have logged, so that the one kit update
    // counted below comes from Update.
    AudioKitControl::TakeCallLog();
    audio->Update();
    EXPECT_EQ(CountOf(AudioKitControl::TakeCallLog(), "System::update"), 1u);
    // A null filter must be accepted without effect.
    audio->DestroyCustomFilter(nullptr);
    DestroyAudioModule();
    EXPECT_EQ(GetAudioModule(), nullptr);
}

// The module's classes, in its registration order, each provided by its own subsystem.
TEST(AudioModuleClassesTest, NineteenRealClassesInTheModulesOrder)
{
    // The order counts as well as the content, since the list is compared element by element with
    // the table's audio entries.
    const int expected[] = {11, 81, 82, 83, 180, 271, 164, 165, 166, 167, 168, 169, 170, 181, 240, 273, 272, 237, 158};
    std::vector<int> listed;
    const EngineClassLine* lines = GetEngineClassLines();
    for (int i = 0; i < kEngineClassLineCount; ++i)
        if (lines[i].list == EngineClassList::kAudio)
            listed.push_back(lines[i].classID);
    EXPECT_EQ(listed, std::vector<int>(std::begin(expected), std::end(expected)));
    for (int classID : expected)
        EXPECT_FALSE(IsPlaceholderClass(classID)) << classID;
}
