// The sample booting against a data server: the test web server serves the builder's server files
// of the sample and the "Managers" remote data manager is pointed at it (the sample's own root,
// "127.0.0.1/brisko-data", answers nothing). The boot downloads every set of the list, writes their
// caches and takes the news message; once "MainScene" is up, the next cycle (a resume) hands the
// remote tunables to the scene's tweakables. The engine starts once per process, so the boot runs
// in a child of the test, which also starts the server and builds the data.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Game/Run/Tweakables.h"
#include "Game/Services/RemoteDataManager.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Frames of 1/60 s the boot may take to reach each step; the checks wait for conditions.
constexpr int kRemoteBootFrameLimit = 3000;

std::string ReadRemoteBootText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ReplaceRemoteBootText(std::string& text, const std::string& anchor, const std::string& replacement)
{
    const size_t at = text.find(anchor);
    if (at == std::string::npos)
        return false;
    text.replace(at, anchor.size(), replacement);
    return true;
}

[[noreturn]] void RemoteBootFail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

[[noreturn]] void BootAgainstTheDataServer(const fs::path& root)
{
    LoopbackHttpServer server;
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const fs::path sources = root / "sources";
    fs::copy(ORVEX_SAMPLE_SOURCES, sources, fs::copy_options::recursive);
    std::string mainData = ReadRemoteBootText(sources / "mainData.json");
    if (!ReplaceRemoteBootText(mainData, "\"m_InitialDownloadRoot\": \"127.0.0.1/brisko-data\"",
                               "\"m_InitialDownloadRoot\": \"" + host + "/brisko-data\"") ||
        !ReplaceRemoteBootText(mainData, "\"m_AllowedDownloadHosts\": [\"127.0.0.1\"]", "\"m_AllowedDownloadHosts\": [\"" + host + "\"]"))
        RemoteBootFail("the sample's remote data manager has another root or hosts");
    std::ofstream(sources / "mainData.json", std::ios::binary) << mainData;
    const fs::path bundle = root / "bundle";
    const PlayerRunResult built = RunDataBuilder(sources, bundle);
    if (built.status != 0)
        RemoteBootFail("the data builder failed: " + built.output);
    server.ServeFolder("/brisko-data", (bundle / "Data/RemoteData/brisko-data").string());

    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    StartInProcessBoot(bundle);
    auto manager = [] { return cRemoteDataManager::GetInstance(); };
    auto cycleOver = [&] {
        cRemoteDataManager* m = manager();
        return m != nullptr && m->m_State == cRemoteDataManager::STATE_DOWNLOADED_CRC &&
               m->GetRemoteDataSetWithName("tweakables") != nullptr &&
               m->GetRemoteDataSetWithName("tweakables")->GetSavedCRCValue()->m_Length != 0;
    };
    std::string stepping; // a stalled shell's frames, for the failures' messages
    if (!BuiltRun::StepUntil(kRemoteBootFrameLimit, stepping, cycleOver))
        RemoteBootFail("the first cycle did not take the tunables" + stepping);

    // Each set writes its cache when its own download ends, which may be after the tunables'.
    const std::string documents = GetPersistentDataPath();
    for (const char* cache : {"qvconf01.dat", "qvmessage01.dat", "qvtweakables01.dat"})
    {
        const auto readable = [&] {
            std::string text;
            return cRemoteData::DecodeCacheString(ReadRemoteBootText(fs::path(documents) / cache), text) && !text.empty();
        };
        if (!BuiltRun::StepUntil(kRemoteBootFrameLimit, stepping, readable))
            RemoteBootFail(std::string("no readable cache ") + cache + stepping);
    }
    if (!manager()->HasGotNewQVMessage())
        RemoteBootFail("the news message was not taken");

    // The scene's tweakables start with the game scene, loaded as a script loads it; the next
    // cycle raises the unchanged tunables at once, from the cache.
    std::string problems;
    if (!BuiltRun::LoadLevelAndStart("MainScene", problems) || !cTweakables::m_bCreated)
        RemoteBootFail("\"MainScene\" with its tweakables never came up: " + problems);
    const size_t requestsBefore = server.Requests().size();
    manager()->ForceDownload();
    if (!BuiltRun::StepUntil(kRemoteBootFrameLimit, stepping, [&] { return server.Requests().size() > requestsBefore && cycleOver(); }))
        RemoteBootFail("the second cycle did not run" + stepping);
    for (int i = 0; i < 5; ++i)
        StepInProcessBootFrame();
    if (cTweakables::m_WhiteGemsScore != 25)
        RemoteBootFail("the white gems score is " + std::to_string(cTweakables::m_WhiteGemsScore) + ", not the remote 25");
    const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    for (size_t i = requestsBefore; i < requests.size(); ++i)
        if (requests[i].path.find("/tweakables.xml") != std::string::npos)
            RemoteBootFail("the unchanged tunables were downloaded again");
    std::fprintf(stderr, "the remote data reached the game\n");
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(RemoteDataBootTest, TheBootTakesTheServersSetsAndTheTunablesReachTheScene)
{
    // The child runs this program again: it takes its parent's folder.
    const char* const variable = "ORVEX_REMOTE_DATA_BOOT_ROOT";
    if (std::getenv(variable) == nullptr)
    {
        const fs::path made = fs::temp_directory_path() / ("orvex_remote_data_boot_" + std::to_string(getpid()));
        fs::remove_all(made);
        fs::create_directories(made);
        setenv(variable, made.c_str(), 1);
    }
    const fs::path root = std::getenv(variable);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootAgainstTheDataServer(root), testing::ExitedWithCode(0), "the remote data reached the game");
    unsetenv(variable);
    fs::remove_all(root);
}
} // namespace
