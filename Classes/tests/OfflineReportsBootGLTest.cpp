// The two reports the player sends on its own, in the booted game run as a player runs it (no
// "-batchmode", no "automated"): the hardware survey posts its form to the host the bundle's Info
// settings name, and the crash-log client asks the configuration service the Info settings name
// for "/config/production". Here both are local test servers that record what arrives (the
// configuration service answers 503, as an unreachable service fails): the survey's form body
// reaches its server once, the configuration request reaches its own, and the failed download is
// logged as one warning per download, never as an error of the boot. The engine starts once per
// process, so the boot runs in a child of the test.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Platform/Foundation/URLConnection.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int kOfflineReportsFrameLimit = 1800;

[[noreturn]] void OfflineReportsFail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

size_t OfflineReportsCount(LoopbackHttpServer& server, const std::string& method, const std::string& path)
{
    size_t count = 0;
    for (const LoopbackHttpServer::Request& request : server.Requests())
        count += request.method == method && request.path == path ? 1 : 0;
    return count;
}

[[noreturn]] void BootAsAPlayer(const fs::path& root)
{
    LoopbackHttpServer survey;
    LoopbackHttpServer config(LoopbackHttpServer::Mode::kTls);
    if (!config.IsReady())
        OfflineReportsFail("the configuration server has no certificate");
    LoopbackHttpServer::Route unavailable;
    const std::string busy = "unavailable";
    unavailable.body.assign(busy.begin(), busy.end());
    unavailable.status = 503;
    unavailable.reason = "Service Unavailable";
    config.Serve("/config/production", unavailable);
    // The bundle's Info settings name the two services, as the sample's name its local stand-in.
    std::ofstream(root / "bundle" / "Info.settings") << "HardwareStatsHost = 127.0.0.1:" << survey.Port()
                                                     << "\nCrashLogConfigServiceBase = " << config.Url("") << "\n";
    Foundation::SetExtraTrustedCAFile(config.CaFile());

    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    InProcessBootInteractive() = true;
    StartInProcessBoot(root / "bundle");
    const auto arrived = [&] {
        return OfflineReportsCount(survey, "POST", "/HWStats.cgi") >= 1 &&
               OfflineReportsCount(config, "GET", "/config/production") >= 1;
    };
    for (int frame = 0; frame < kOfflineReportsFrameLimit && !arrived(); ++frame)
        StepInProcessBootFrame();
    // Then until each download that reached the service has logged its failure: a crash-log tick
    // may start another download meanwhile, so no fixed count of frames settles it. The counts
    // checked are the ones that met, read together.
    const std::string& console = InProcessBootConsole();
    size_t warnings = 0;
    size_t downloads = 0;
    const auto settled = [&] {
        warnings = 0;
        for (size_t at = console.find("503: Service Unavailable"); at != std::string::npos;
             at = console.find("503: Service Unavailable", at + 1))
            ++warnings;
        downloads = OfflineReportsCount(config, "GET", "/config/production");
        return warnings >= 1 && warnings == downloads;
    };
    for (int frame = 0; frame < kOfflineReportsFrameLimit && !settled(); ++frame)
        StepInProcessBootFrame();
    std::string problems;
    if (OfflineReportsCount(survey, "POST", "/HWStats.cgi") != 1)
        problems += "the survey reached its host " + std::to_string(OfflineReportsCount(survey, "POST", "/HWStats.cgi")) +
                    " times, not once\n";
    for (const LoopbackHttpServer::Request& request : survey.Requests())
    {
        if (request.path != "/HWStats.cgi")
            continue;
        const auto type = request.headers.find("content-type");
        if (type == request.headers.end() || type->second != "application/x-www-form-urlencoded")
            problems += "the survey is not a form\n";
        for (const char* field : {"&cpu=", "&gfxname=", "&platform=8&", "&hash=", "&orvex=5.0.2f1&", "&build="})
            if (request.body.find(field) == std::string::npos)
                problems += std::string("the survey's form has no \"") + field + "\": " + request.body + "\n";
        if (request.body.rfind("os=", 0) != 0)
            problems += "the survey's form does not begin with \"os=\": " + request.body + "\n";
    }
    if (OfflineReportsCount(config, "GET", "/config/production") == 0)
        problems += "the crash-log client never asked its configuration service\n";
    // One warning per failed download, and a download only per lookup the client made.
    if (warnings == 0 || warnings != downloads)
        problems += "the configuration's " + std::to_string(downloads) + " failed downloads were logged " +
                    std::to_string(warnings) + " times\n";
    std::ofstream(root / "results" / "problems", std::ios::binary) << problems;
    std::ofstream(root / "results" / "console", std::ios::binary) << console;
    std::fprintf(stderr, "the reports went out\n");
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(OfflineReportsBootTest, TheSurveyAndTheCrashLogConfigurationGoToTheServicesTheBundleNames)
{
    // The child runs this program again: it takes its parent's folder.
    const char* const variable = "ORVEX_OFFLINE_REPORTS_BOOT_ROOT";
    const bool parent = std::getenv(variable) == nullptr;
    if (parent)
    {
        const fs::path made = fs::temp_directory_path() / ("orvex_offline_reports_boot_" + std::to_string(getpid()));
        fs::remove_all(made);
        fs::create_directories(made / "results");
        const PlayerRunResult built = RunDataBuilder(ORVEX_SAMPLE_SOURCES, made / "bundle");
        ASSERT_EQ(built.status, 0) << built.output;
        setenv(variable, made.c_str(), 1);
    }
    const fs::path root = std::getenv(variable);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootAsAPlayer(root), testing::ExitedWithCode(0), "the reports went out");
    std::ifstream problems(root / "results" / "problems");
    const std::string text((std::istreambuf_iterator<char>(problems)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "");
    if (!text.empty())
    {
        std::ifstream console(root / "results" / "console");
        const std::string log((std::istreambuf_iterator<char>(console)), std::istreambuf_iterator<char>());
        std::printf("the boot's console:\n%s\n", log.c_str());
    }
    unsetenv(variable);
    fs::remove_all(root);
}
} // namespace
