// The sample's two social service managers in the booted game: the social network SDK holds a
// login kept from an earlier launch and its Graph is the test web server (me, two friends who
// play and one who does not, each with a PNG picture); the game-services kit signs the local
// player in with two friends. By the time the hub shows (and the answers are in), the social
// player manager holds me on both services, the two Facebook friends with their pictures and the
// two Game Center friends. The engine starts once per process, so the boot runs in a child of the
// test, which also starts the server and writes both settings files.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/RenderingClasses.h"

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

constexpr int kSocialBootFrameLimit = 3600;

// A 1 x 1 opaque PNG.
const uint8_t kSocialBootPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
    0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
    0x48, 0xaf, 0xa4, 0x71, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

[[noreturn]] void SocialBootFail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

LoopbackHttpServer::Route SocialBootText(const std::string& text)
{
    LoopbackHttpServer::Route route;
    route.body.assign(text.begin(), text.end());
    return route;
}

std::string SocialBootFriend(const char* id, const char* name, const char* installed)
{
    std::string text = std::string("{\"id\":\"") + id + "\",\"first_name\":\"" + name +
                       "\",\"last_name\":\"L\",\"picture\":{\"data\":{\"url\":\"x\"}}";
    return installed != nullptr ? text + ",\"installed\":" + installed + "}" : text + "}";
}

std::string SocialBootName(cSocialPlayer* player, eSocialType service)
{
    Managed::StringObject* name = player->GetFirstName(service);
    return name != nullptr ? Managed::StringToUTF8(name) : std::string();
}

// What the social player manager holds, or what is still missing ("" once all is there).
std::string SocialBootMissing()
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social == nullptr || social->m_Me == nullptr)
        return "no social player manager";
    cSocialPlayer* me = social->m_Me;
    if (SocialBootName(me, SOCIAL_FACEBOOK) != "Ada")
        return "I am not on Facebook";
    if (SocialBootName(me, SOCIAL_NATIVE) != "Ada GC")
        return "I am not on Game Center";
    std::string missing;
    for (const char* id : {"201", "202"})
    {
        cSocialPlayer* player = social->GetSocialPlayerWithID(Managed::StringNew(id), SOCIAL_FACEBOOK);
        OrvexEngine::Ref<OrvexEngine::Texture2D> avatar;
        if (player == nullptr)
            missing += std::string("no Facebook friend ") + id + "\n";
        else if (!player->GetAvatar(SOCIAL_FACEBOOK, avatar) || avatar.Get() == social->GetDefaultTexture().Get() ||
                 avatar->get_width() != 1)
            missing += std::string("no picture of Facebook friend ") + id + "\n";
    }
    if (social->GetSocialPlayerWithID(Managed::StringNew("203"), SOCIAL_FACEBOOK) != nullptr)
        missing += "the friend who does not play was added\n";
    for (const char* id : {"G:1", "G:2"})
        if (social->GetSocialPlayerWithID(Managed::StringNew(id), SOCIAL_NATIVE) == nullptr)
            missing += std::string("no Game Center friend ") + id + "\n";
    return missing;
}

[[noreturn]] void BootWithBothServices(const fs::path& root)
{
    LoopbackHttpServer server;
    server.Serve("/v2.2/me/permissions",
                 SocialBootText("{\"data\":[{\"permission\":\"public_profile\",\"status\":\"granted\"},"
                                "{\"permission\":\"user_friends\",\"status\":\"granted\"}]}"));
    server.Serve("/v2.2/me", SocialBootText("{\"id\":\"12345\",\"first_name\":\"Ada\",\"last_name\":\"Lovelace\","
                                            "\"friends\":{\"data\":[" +
                                            SocialBootFriend("201", "Bob", "true") + "," + SocialBootFriend("202", "Cy", "true") +
                                            "," + SocialBootFriend("203", "Di", nullptr) + "]}}"));
    const std::string picture = "{\"data\":{\"url\":\"" + server.Url("/img/avatar.png") + "\"}}";
    for (const char* id : {"12345", "201", "202"})
        server.Serve(std::string("/") + id + "/picture", SocialBootText(picture));
    LoopbackHttpServer::Route png;
    png.body.assign(std::begin(kSocialBootPNG), std::end(kSocialBootPNG));
    server.Serve("/img/avatar.png", png);

    const fs::path social = root / "socialnetwork.settings";
    std::ofstream(social) << "graph.url = " << server.Url("") << "\nlogged.in = true\nuser.id = 12345\naccess.token = boot-token\n";
    const fs::path gamekit = root / "gamekit.settings";
    std::ofstream(gamekit) << "player.id = G:me\nplayer.alias = Ada GC\nplayer.name = Ada GC\nfriends = G:1, G:2\nplayer.G:1.alias = Bo\n"
                              "player.G:2.alias = Cyd\n";
    setenv("ORVEX_SOCIALNETWORK_SETTINGS", social.c_str(), 1);
    setenv("ORVEX_GAMEKIT_SETTINGS", gamekit.c_str(), 1);

    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    MarkInProcessBootPlayerReturningFromTheFirstFrame();
    StartInProcessBoot(root / "bundle");
    const std::string returning = MakeInProcessBootPlayerReturning();
    if (!returning.empty())
        SocialBootFail(returning);
    auto hubShown = [] {
        cUIManager* ui = cUIManager::GetInstance();
        return ui != nullptr && ui->IsPageVisible(Managed::StringNew("HUB"));
    };
    int frame = 0;
    for (; frame < kSocialBootFrameLimit && !hubShown(); ++frame)
        StepInProcessBootFrame();
    if (!hubShown())
        SocialBootFail("the hub did not show");
    // The Graph and the kit answer on their own threads: the check waits for the answers.
    for (; frame < kSocialBootFrameLimit && !SocialBootMissing().empty(); ++frame)
        StepInProcessBootFrame();
    const std::string missing = SocialBootMissing();
    if (!missing.empty())
        SocialBootFail(missing);
    const std::string& console = InProcessBootConsole();
    if (console.find("boot-token") != std::string::npos)
        SocialBootFail("the access token was logged");
    for (const LoopbackHttpServer::Request& request : server.Requests())
        if (request.path.find("boot-token") != std::string::npos)
            SocialBootFail("the access token was sent in an address");
    std::fprintf(stderr, "the social services filled the leaderboards\n");
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(SocialServicesBootTest, ALoginKeptFromALaunchBringsFriendsAndPicturesFromBothServices)
{
    // The child runs this program again: it takes its parent's folder.
    const char* const variable = "ORVEX_SOCIAL_SERVICES_BOOT_ROOT";
    if (std::getenv(variable) == nullptr)
    {
        const fs::path made = fs::temp_directory_path() / ("orvex_social_services_boot_" + std::to_string(getpid()));
        fs::remove_all(made);
        fs::create_directories(made);
        const PlayerRunResult built = RunDataBuilder(ORVEX_SAMPLE_SOURCES, made / "bundle");
        ASSERT_EQ(built.status, 0) << built.output;
        setenv(variable, made.c_str(), 1);
    }
    const fs::path root = std::getenv(variable);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootWithBothServices(root), testing::ExitedWithCode(0), "the social services filled the leaderboards");
    unsetenv(variable);
    fs::remove_all(root);
}
} // namespace
