/*
 * Sets up and tears down the surroundings of one audio manager per test: a reset kit, a log
 * callback feeding a shared message list, and an entry in the manager table. The managed runtime
 * is started once for the whole program instead. SetUp does not load the manager, so a test can
 * change its fields before AfterLoad. The message list outlives a single test, which is why SetUp
 * clears it.
 */
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Log.h"

#include <filesystem>

namespace
{
std::vector<std::string> s_AudioTestMessages;

void CaptureAudioTestMessage(const std::string& message, const std::string&, int)
{
    s_AudioTestMessages.push_back(message);
}

// The configuration notice calls a script class: the managed runtime runs for the whole program.
class AudioScriptingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static const char* const kArguments[] = {"orvex_audio_tests"};
        ParseCommandLine(1, kArguments);
        CreateScriptingRootDomain();
    }
    void TearDown() override { CleanupScriptingRuntime(); }
};

// gtest owns and deletes the environment. Registering it during static initialisation puts it in
// place before main runs the tests.
[[maybe_unused]] ::testing::Environment* const s_AudioScriptingEnvironment =
    ::testing::AddGlobalTestEnvironment(new AudioScriptingEnvironment);
} // namespace

void AudioManagerFixture::SetUp()
{
    AudioKitControl::Reset();
    AudioKitControl::SetPumped(true);
    AudioKitControl::SetCallLogEnabled(true);
    s_AudioTestMessages.clear();
    SetLogCallback(&CaptureAudioTestMessage, false);
    m_Manager = std::make_unique<AudioManager>(kMemBaseObject, kCreateObjectDefault);
    SetManagerPtrByIndex(kManagerIndexAudioManager, m_Manager.get());
}

void AudioManagerFixture::TearDown()
{
    // Shutdown runs while the table entry and the log callback are still in place; the label check
    // comes last, after the manager is gone.
    m_Manager->PrepareForDestroy();
    m_Manager.reset();
    SetManagerPtrByIndex(kManagerIndexAudioManager, nullptr);
    SetLogCallback(nullptr, false);
    AudioKitControl::Reset();
    for (MemLabelIdentifier label : {kMemAudio, kMemAudioData, kMemAudioProcessing, kMemAudioTemp})
        EXPECT_EQ(GetAudioKitLiveBlocks(label), 0u) << label;
}

std::vector<std::string> AudioManagerFixture::TakeMessages()
{
    std::vector<std::string> messages;
    messages.swap(s_AudioTestMessages);
    return messages;
}

// rfind from position 0 tests only the start of a line, so the prefix "System::init " counts
// "System::init 512 0x0".
uint64_t AudioManagerFixture::CountOf(const std::vector<std::string>& log, const std::string& prefix)
{
    uint64_t count = 0;
    for (const std::string& line : log)
        count += line.rfind(prefix, 0) == 0;
    return count;
}

std::string AudioManagerFixture::MakeTestFolder(const char* prefix)
{
    const std::string folder =
        (std::filesystem::temp_directory_path() /
         (prefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
            .string();
    // A parameterized test's name holds a slash, which nests the folder, so every level is
    // created. A folder that already exists keeps its files.
    std::filesystem::create_directories(folder);
    return folder;
}
