// The hub's friends leaderboard in the booted game on Mesa, in a child of the test (the engine
// starts once per process): logged out it lists nobody and shows both log-in prompts; with me and
// two friends on Facebook (and me on Game Center) and the hub's leaderboard shown again, the rows
// come in order of best score with the players' names, ranks and grouped scores, both prompts are
// hidden, and every row's picture shows the manager's default avatar, probed in the frame at the
// centre of each row's picture.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include "Game/Social/AvatarDisplay.h"
#include "Game/Social/LeaderboardDisplay.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kSocialPagesFrameLimit = 1800; // 30 s of the fixed clock
// The sample's default avatar, a flat texture of this colour, drawn untinted.
constexpr int kSocialPagesAvatar[3] = {150, 160, 175};
constexpr int kSocialPagesTolerance = 12;

std::string SocialPagesText(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("<null>");
}

OrvexEngine::GameObject* SocialPagesWrap(GameObject* native)
{
    return native != nullptr ? static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(native)) : nullptr;
}

// The centre of the component's rect as a fraction of the reference rect (x to the right, y up).
bool SocialPagesCentre(OrvexEngine::Component& element, OrvexEngine::RectTransform& reference, float& fx, float& fy)
{
    OrvexEngine::Ref<OrvexEngine::RectTransform> rect = element.GetComponent<OrvexEngine::RectTransform>();
    if (!rect)
        return false;
    auto* corners = static_cast<Managed::Array<OrvexEngine::Vector3>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Vector3>(), 4));
    auto* outer = static_cast<Managed::Array<OrvexEngine::Vector3>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Vector3>(), 4));
    rect->GetWorldCorners(corners);
    reference.GetWorldCorners(outer);
    const OrvexEngine::Vector3 low = (*outer)[0], high = (*outer)[2];
    if (high.x == low.x || high.y == low.y)
        return false;
    fx = (((*corners)[0].x + (*corners)[2].x) * 0.5f - low.x) / (high.x - low.x);
    fy = (((*corners)[0].y + (*corners)[2].y) * 0.5f - low.y) / (high.y - low.y);
    return true;
}

// What the visible children of the display's content show, in sibling order: a row's
// "rank name score", another object's name.
std::string SocialPagesRows(cLeaderboardDisplay& display)
{
    std::string rows;
    OrvexEngine::Transform& content = *display.m_AddItemsToObjectTransform;
    for (int32_t i = 0; i < content.get_childCount(); ++i)
    {
        OrvexEngine::Ref<OrvexEngine::GameObject> child = content.GetChild(i)->get_gameObject();
        if (!child->get_activeSelf())
            continue;
        OrvexEngine::Ref<cAvatarDisplay> row = child->GetComponent<cAvatarDisplay>();
        if (row)
            rows += SocialPagesText(row->m_Rank->get_text()) + " " + SocialPagesText(row->m_PlayerName->get_text()) + " " +
                    SocialPagesText(row->m_Score->get_text()) + "\n";
        else
            rows += SocialPagesText(child->get_name()) + "\n";
    }
    return rows;
}

// Boots to the hub, checks the leaderboard logged out, signs me and two friends in, shows the
// leaderboard again and writes to `results`: "problems" (empty when all held), "rows", "probes"
// (one line per row: the picture's centre as screen fractions) and the frame "hub.png"; ends the
// process with status 0.
[[noreturn]] void ShowTheFriendsLeaderboard(const fs::path& bundle, const fs::path& results)
{
    std::string problems;
    SetInProcessBootOnTheFixedDay();
    MarkInProcessBootPlayerReturningFromTheFirstFrame();
    StartInProcessBoot(bundle);
    problems += MakeInProcessBootPlayerReturning();
    StepInProcessBootToTheHub(kSocialPagesFrameLimit, true, problems);

    OrvexEngine::GameObject* board = SocialPagesWrap(FindBootGameObject("Friends Leaderboard"));
    OrvexEngine::GameObject* hub = SocialPagesWrap(FindBootGameObject("HUB"));
    cLeaderboardDisplay* display = board != nullptr ? board->GetComponent<cLeaderboardDisplay>().Get() : nullptr;
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    std::ofstream rowsOut(results / "rows", std::ios::binary);
    std::ofstream probes(results / "probes", std::ios::binary);
    if (display == nullptr || hub == nullptr || social == nullptr || social->m_Me == nullptr)
        problems += "no hub leaderboard, hub or social player manager with me\n";
    else
    {
        // Logged out: nobody is listed (I hold no listed service), both prompts are up.
        for (int i = 0; i < 30 && display->m_RefreshQueued; ++i)
            StepInProcessBootFrame();
        rowsOut << "logged out:\n" << SocialPagesRows(*display);

        cSocialPlayer* me = social->m_Me;
        Managed::StringObject* main = Managed::StringNew("Main");
        me->AddSocialAccount(SOCIAL_FACEBOOK, Managed::StringNew("100"), Managed::StringNew("Myself"), Managed::StringNew(""));
        me->AddSocialAccount(SOCIAL_NATIVE, Managed::StringNew("G:100"), Managed::StringNew("myself"), Managed::StringNew("myself"));
        me->SetHighscore(700, main, -1, -1);
        const struct
        {
            const char* id;
            const char* name;
            int best;
        } friends[] = {{"101", "Ana", 1200}, {"102", "Bea", 300}};
        for (const auto& f : friends)
        {
            cSocialPlayer* player = cSocialPlayer::New(SOCIAL_FACEBOOK, Managed::StringNew(f.id), Managed::StringNew(f.name),
                                                       Managed::StringNew(""), nullptr);
            player->SetHighscore(f.best, main, -1, -1);
            social->AddPlayer(player);
        }
        // The leaderboard shown again, as the hub shows it: it asks afresh and fills on the next poll.
        board->SetActive(false);
        board->SetActive(true);
        int waited = 0;
        while (waited < 600 && (display->m_RefreshQueued || display->m_NumActiveItems != 3))
        {
            StepInProcessBootFrame();
            ++waited;
        }
        if (display->m_NumActiveItems != 3)
            problems += "the leaderboard shows " + std::to_string(display->m_NumActiveItems) + " rows after " +
                        std::to_string(waited) + " frames\n";
        for (int i = 0; i < 5; ++i) // the layout and the canvas settle
            StepInProcessBootFrame();
        rowsOut << "logged in:\n" << SocialPagesRows(*display);

        auto* reference = static_cast<OrvexEngine::RectTransform*>(hub->get_transform().Get());
        for (int i = 0; i < display->m_NumActiveItems; ++i)
        {
            cAvatarDisplay* row = display->PoolItem(i);
            float fx = 0.0f, fy = 0.0f;
            if (!row->m_Avatar || !SocialPagesCentre(*row->m_Avatar, *reference, fx, fy))
                problems += "row " + std::to_string(i) + " has no picture to probe\n";
            else
                probes << fx << " " << fy << "\n";
        }
    }

    problems += ShootInProcessBootFrame("SocialPagesGLTest-frame.png", results / "hub.png");
    rowsOut.close();
    probes.close();
    std::ofstream(results / "problems", std::ios::binary) << problems;
    std::fprintf(stderr, "the social pages ended\n");
    std::fflush(stderr);
    std::_Exit(0);
}

class SocialPagesGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_Folder.SetUp("ORVEX_SOCIAL_PAGES_TEST_ROOT", "orvex_social_pages_"); }
    static void TearDownTestSuite() { s_Folder.TearDown("ORVEX_SOCIAL_PAGES_TEST_ROOT"); }

    static inline InProcessBootSuiteFolder s_Folder;
};

TEST_F(SocialPagesGLTest, TheHubsFriendsLeaderboardRanksMeAndTwoFriendsWithTheirPictures)
{
    ASSERT_TRUE(s_Folder.problem.empty()) << s_Folder.problem;
    const fs::path results = s_Folder.root / "results";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ShowTheFriendsLeaderboard(s_Folder.root / "bundle", results), testing::ExitedWithCode(0),
                "the social pages ended");
    EXPECT_EQ(InProcessBootReadText(results / "problems"), "");
    EXPECT_EQ(InProcessBootReadText(results / "rows"), "logged out:\n"
                                                     "Facebook Prompt\n"
                                                     "Game Center Prompt\n"
                                                     "logged in:\n"
                                                     "1 Ana 1,200\n"
                                                     "2 Me 700\n"
                                                     "3 Bea 300\n");

    PngFrameTest::RgbaFrame frame;
    ASSERT_TRUE(PngFrameTest::ReadPng(results / "hub.png", frame));
    PngFrameTest::KeepFrame(results / "hub.png", "SocialPagesGLTest-frame.png");
    std::istringstream probes(InProcessBootReadText(results / "probes"));
    float fx = 0.0f, fy = 0.0f;
    int probed = 0;
    while (probes >> fx >> fy)
    {
        const int x = static_cast<int>(fx * static_cast<float>(frame.width));
        const int y = static_cast<int>((1.0f - fy) * static_cast<float>(frame.height));
        ASSERT_TRUE(x >= 0 && x < frame.width && y >= 0 && y < frame.height) << "row " << probed << " off screen";
        const std::array<int, 3> seen = frame.At(x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(seen[c], kSocialPagesAvatar[c], kSocialPagesTolerance)
                << "row " << probed << " at (" << x << ", " << y << "): " << PngFrameTest::ColorText(seen)
                << "; the frame is kept as SocialPagesGLTest-frame.png";
        ++probed;
    }
    EXPECT_EQ(probed, 3);
}
} // namespace
