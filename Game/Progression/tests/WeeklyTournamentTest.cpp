// The weekly tournament over the game's catalogue and the social layer: the prize
// table (the sample's two prizes, equal priorities), the results popup's place and texts through
// the leaderboard display's refresh, the prize paid once on close (a later popup without a prize
// pays nothing), the offer outside runs, without open popups and once per launch, the popup
// opener and the week's countdown.

#include "Game/Progression/tests/DailyProgressionTestSupport.h"

#include "Game/Progression/PopupWeeklyLeaderboard.h"
#include "Game/Social/LeaderboardDisplay.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

using DailyProgressionTests::Gifts;
using DailyProgressionTests::NowSeconds;

namespace
{
// Counts the raises of the scene event it listens to.
struct WeeklyOfferProbe : OrvexEngine::MonoBehaviour
{
    int32_t m_Heard = 0;
    void Heard() { ++m_Heard; }
    // Registration under the name "Heard" is what lets ListenToOffer find the method by its text
    // and bind it to the scene event.
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<WeeklyOfferProbe>(kGameAssemblyFileName, "", "WeeklyOfferProbe", ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&WeeklyOfferProbe::Heard>("Heard")
            .Done();
    }
};

class WeeklyTournamentTest : public DailyProgressionTest
{
protected:
    // The singletons below are put in place before the first Step, because that step runs the
    // manager's Start and the tests count on the offer logic seeing a complete scene from then on.
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        RegisterTransformInternalCalls();
        // Removes a mark left in the preferences by an earlier launch, so the offer tests begin
        // with no offer recorded.
        OrvexEngine::PlayerPrefs::DeleteKey(S(cWeeklyTournamentManager::kShownPreference));
        m_Weekly = Make<cWeeklyTournamentManager>("Weekly tournament");
        auto* prizes = static_cast<Managed::Array<cWeeklyTournamentRewards*>*>(
            Managed::ArrayNew(Managed::ClassOf<cWeeklyTournamentRewards>(), 2));
        (*prizes)[0] = cWeeklyTournamentRewards::New(3, 1, "currency_gems", 500, 1);
        (*prizes)[1] = cWeeklyTournamentRewards::New(3, 3, "currency_gems", 100, 0);
        m_Weekly->m_WeeklyTournamentRewards = prizes;
        m_Social = New<cSocialPlayerManager>();
        cSocialPlayerManager::s_Instance = m_Social;
        // The players' score tables are keyed by the mode's exact name, which the display uses.
        m_Mode = m_Social->AddLeaderboardMode(S("Main"));
        // My id is "1", while LastWeek numbers the friends from 10 up, so a friend can't share my
        // id.
        m_Me = cSocialPlayer::New(SOCIAL_FACEBOOK, S("1"), S("Me"), S(""), nullptr);
        m_Social->m_Me = m_Me;
        m_Database = New<cQVDatabaseController>();
        cQVDatabaseController::s_Instance = m_Database;
        m_Database->m_IsLoggedIn = true;
        m_Popups = New<cPopupManager>();
        cPopupManager::m_Instance = m_Popups;
        m_Game = New<cGameManager>();
        cGameManager::s_Instance = m_Game;
        m_Audio = New<cAudioManager>();
        m_Game->m_AudioManager = m_Audio;
        Step(); // the manager's Start
    }

    // The friends' scores last week (one slot back) in leaderboard order; me at `myPlace` (1-based),
    // 0 for not listed.
    void LastWeek(const std::vector<int>& scores, int myPlace)
    {
        // Points the mode at the slot one week back, which is also the slot the scores below are
        // written to. It is set on each call because showing the results puts it back to -1.
        m_Mode->m_ShowWeeklyLeaderboardIndex = 1;
        for (size_t i = 0; i < scores.size(); ++i)
        {
            // The index is 0-based and the place 1-based: with {900, 400, 300} and place 2, index
            // 1 is me and gets 400. With place 0 no index matches and all rows are friends.
            cSocialPlayer* player = static_cast<int>(i) + 1 == myPlace
                                        ? m_Me
                                        : cSocialPlayer::New(SOCIAL_FACEBOOK, S(std::to_string(10 + i).c_str()), S("Friend"), S(""), nullptr);
            player->ForceScoreUpdate(scores[i], S("Main"), 1, 0, 0);
            m_Social->AddPlayer(player);
        }
    }

    // The results popup with its leaderboard display below it, wired as the scene wires them.
    cPopupWeeklyLeaderboard* MakePopup()
    {
        // Builds the popup without showing it. A test then calls Open for the whole sequence, or
        // SetupPopup and Step by hand when it checks what happens in between.
        cPopupWeeklyLeaderboard* popup = Make<cPopupWeeklyLeaderboard>("popup_weekly_leaderboard");
        popup->m_RewardText = Text("Reward text");
        cLeaderboardDisplay* display = Make<cLeaderboardDisplay>("Leaderboard");
        display->get_transform()->SetParent(popup->get_transform());
        // Hooks the popup to the end of the display's refresh. Without this call the rows would
        // fill but ActionAfterRefresh would not run, and the prize text would stay at its first
        // value.
        display->m_AfterRefresh->AddCall(OrvexEngine::Events::InvokableCall::New(
            popup, OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<cPopupWeeklyLeaderboard>(), "ActionAfterRefresh")));
        // The scene's weekly display: last week's scores of the Facebook friends.
        display->m_DisplayType = WEEKLY_SCORES;
        auto* types = static_cast<Managed::Array<eSocialType>*>(Managed::ArrayNew(Managed::ClassOf<eSocialType>(), 1));
        (*types)[0] = SOCIAL_FACEBOOK;
        display->m_SocialTypes = types;
        // Open switches this display off and on, so MakePopup has to run before Open.
        m_Display = display;
        return popup;
    }
    // The popup shown as the popup manager shows it (its object, and so the display, enabled
    // again), set up, and the frame in which the display's queued refresh completes.
    void Open(cPopupWeeklyLeaderboard* popup)
    {
        Step(); // a close before this one ends
        popup->get_gameObject()->SetActive(true);
        // Switching off first makes the next call a real change of state, even when the display
        // was already enabled from an earlier opening.
        m_Display->get_gameObject()->SetActive(false);
        m_Display->get_gameObject()->SetActive(true);
        // SetupPopup queues the refresh and the Step after it completes it, so the reward text is
        // final when Open returns.
        popup->SetupPopup();
        Step();
    }
    static std::string Shown(cPopupWeeklyLeaderboard* popup) { return T(popup->m_RewardText->get_text()); }

    // A listener on the manager's scene event.
    WeeklyOfferProbe* ListenToOffer()
    {
        // Asks for the class before an instance is made and before its method is looked up by
        // name.
        Managed::ClassOf<WeeklyOfferProbe>();
        WeeklyOfferProbe* probe = New<WeeklyOfferProbe>();
        m_Weekly->m_ShowPopup->AddCall(OrvexEngine::Events::InvokableCall::New(
            probe, OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<WeeklyOfferProbe>(), "Heard")));
        return probe;
    }
    // Frames of 1/60 s for that many seconds.
    void Seconds(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

    cWeeklyTournamentManager* m_Weekly = nullptr;
    cSocialPlayerManager* m_Social = nullptr;
    cSocialPlayer* m_Me = nullptr;
    cLeaderboardModes* m_Mode = nullptr;
    cQVDatabaseController* m_Database = nullptr;
    cPopupManager* m_Popups = nullptr;
    cGameManager* m_Game = nullptr;
    cAudioManager* m_Audio = nullptr;
    cLeaderboardDisplay* m_Display = nullptr;
};

// One row of the prize table check; a row that doesn't win carries an amount of 0.
struct PrizeCase
{
    int place;
    int players;
    bool wins;
    int amount;
};
} // namespace

TEST_F(WeeklyTournamentTest, TheSamplePrizesGoByPlaceAndPlayers)
{
    EXPECT_EQ(m_Weekly->GetMinNumberOfPlayersNeededForReward(), 3);
    // Place 1 of 5 fits both prizes and gets the 500. Places 2 and 3 fit only the second prize,
    // place 4 fits neither, and two players are below the minimum of three even for first place.
    const PrizeCase cases[] = {{1, 5, true, 500}, {2, 5, true, 100}, {3, 5, true, 100}, {4, 5, false, 0},
                               {1, 3, true, 500}, {1, 2, false, 0}};
    for (const PrizeCase& c : cases)
    {
        Managed::StringObject* item = nullptr;
        // Starts at -1 so that the 0 expected for a loser shows that GiveAward wrote the amount
        // itself.
        int amount = -1;
        EXPECT_EQ(m_Weekly->GiveAward(c.place, c.players, item, amount), c.wins) << c.place << " of " << c.players;
        EXPECT_EQ(amount, c.amount) << c.place << " of " << c.players;
        EXPECT_EQ(T(item), c.wins ? "currency_gems" : "") << c.place << " of " << c.players;
    }
}

TEST_F(WeeklyTournamentTest, OfTwoEqualPrioritiesTheEarlierIsPaid)
{
    auto* prizes = static_cast<Managed::Array<cWeeklyTournamentRewards*>*>(
        Managed::ArrayNew(Managed::ClassOf<cWeeklyTournamentRewards>(), 2));
    (*prizes)[0] = cWeeklyTournamentRewards::New(1, 2, "currency_gems", 70, 2);
    (*prizes)[1] = cWeeklyTournamentRewards::New(1, 2, "currency_microfilms", 9, 2);
    // Replaces the fixture's table with two prizes that differ in item and amount only, so the
    // result shows which entry was picked.
    m_Weekly->m_WeeklyTournamentRewards = prizes;
    Managed::StringObject* item = nullptr;
    int amount = 0;
    EXPECT_TRUE(m_Weekly->GiveAward(1, 4, item, amount));
    EXPECT_EQ(T(item), "currency_gems");
    EXPECT_EQ(amount, 70);
    // GiveAward only decides the prize; this call pays it, here without a popup. The gift is
    // logged as item, amount and reason.
    m_Weekly->ActuallyGiveReward();
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_gems 70 Weekly Reward Prize"}));
}

TEST_F(WeeklyTournamentTest, TheWinnerSeesThePrizeAndIsPaidOnceWhenThePopupCloses)
{
    LastWeek({900, 400, 300, 200, 100}, 1);
    cPopupWeeklyLeaderboard* popup = MakePopup();
    // Gives the current week a score that isn't zero, so that the check for 0 after the refresh
    // proves something was cleared.
    m_Me->ForceScoreUpdate(250, S("Main"), 0, 0, 0); // this week's score so far
    // Called directly instead of through Open, because the next checks look at the state between
    // the queued refresh and its completion.
    ASSERT_TRUE(popup->SetupPopup());
    EXPECT_EQ(m_Display->m_HistoryIndex, 1);
    EXPECT_TRUE(m_Display->m_RefreshQueued);
    // Until the refresh has run, the popup shows the losing text even to the winner.
    EXPECT_EQ(Shown(popup), "You didn't win this week. Try again next week.") << "decided once the rows are filled";
    Step();
    EXPECT_EQ(m_Me->GetScore(S("Main"), 0), 0) << "the weeks after the results are zeroed";
    KestroKit::VirtualItem* gems = KestroKit::StoreInfo::GetItemByItemId("currency_gems");
    EXPECT_EQ(Shown(popup), "You've won 500 " + T(gems->Name));
    EXPECT_EQ(m_Mode->m_ShowWeeklyLeaderboardIndex, -1) << "the results count as shown";
    EXPECT_EQ(m_Database->m_DataUploadRequests, 1);
    EXPECT_EQ(m_Audio->m_LastSound, UI_WEEKLY_TOURNAMENT_WIN);
    EXPECT_TRUE(Gifts().empty()) << "paid when it closes";
    popup->ClosePopup(true);
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_gems 500 Weekly Reward Prize"}));
    // The first close uses up the decided prize, so closing again must leave the gift list at one
    // entry.
    popup->ClosePopup(true);
    EXPECT_EQ(Gifts().size(), 1u) << "a second close pays nothing";
}

TEST_F(WeeklyTournamentTest, TooFewScoringFriendsShowTheNotEnoughTextAndALaterPopupPaysNothing)
{
    // Last week: second of three, 100 gems decided and paid.
    LastWeek({900, 400, 300}, 2);
    cPopupWeeklyLeaderboard* popup = MakePopup();
    Open(popup);
    popup->ClosePopup(true);
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_gems 100 Weekly Reward Prize"}));

    // The week after: only two friends scored.
    m_Social->m_SocialPlayers = nullptr;
    // Three players are listed but the one with 0 doesn't count as having played, which leaves
    // two, one short of the minimum of three.
    LastWeek({500, 0, 300}, 1);
    Open(popup);
    EXPECT_EQ(Shown(popup), "Play against more friends to win prizes.");
    popup->ClosePopup(true);
    EXPECT_EQ(Gifts().size(), 1u) << "last week's prize is not paid again";

    // A decided prize that was never paid is forgotten by the next popup.
    Managed::StringObject* item = nullptr;
    int amount = 0;
    // Decides 500 gems for place 1 of 5 outside a popup. The opening that follows has no prize of
    // its own and must clear this one, so the gift count stays at 1.
    m_Weekly->GiveAward(1, 5, item, amount);
    Open(popup);
    popup->ClosePopup(true);
    EXPECT_EQ(Gifts().size(), 1u);
}

TEST_F(WeeklyTournamentTest, ALoserSeesTheNoAwardText)
{
    // Fifth of five: enough players scored, but the last paid place in the table is 3.
    LastWeek({900, 400, 300, 200, 100}, 5);
    cPopupWeeklyLeaderboard* popup = MakePopup();
    Open(popup);
    EXPECT_EQ(Shown(popup), "You didn't win this week. Try again next week.");
    popup->ClosePopup(true);
    EXPECT_TRUE(Gifts().empty());
}

TEST_F(WeeklyTournamentTest, ThousandsAreGroupedInTheAwardText)
{
    auto* prizes = static_cast<Managed::Array<cWeeklyTournamentRewards*>*>(
        Managed::ArrayNew(Managed::ClassOf<cWeeklyTournamentRewards>(), 1));
    (*prizes)[0] = cWeeklyTournamentRewards::New(1, 1, "currency_microfilms", 12500, 0);
    m_Weekly->m_WeeklyTournamentRewards = prizes;
    cPopupWeeklyLeaderboard* popup = MakePopup();
    // Calls the award step directly, with no scores and no refresh, since just the formatting of
    // the amount matters here.
    popup->AwardTrophy(1, 4);
    KestroKit::VirtualItem* microfilms = KestroKit::StoreInfo::GetItemByItemId("currency_microfilms");
    EXPECT_EQ(Shown(popup), "You've won 12,500 " + T(microfilms->Name));
}

TEST_F(WeeklyTournamentTest, TheOfferWaitsForTheRunAndOpenPopupsAndComesOncePerLaunch)
{
    WeeklyOfferProbe* probe = ListenToOffer();
    // Index 0 already means that results are waiting; the value for none is -1.
    m_Mode->m_ShowWeeklyLeaderboardIndex = 0;
    m_Game->m_bRunnerMode = true;
    // Five seconds leave ample time for an offer, so a silent probe means the run held it back.
    Seconds(5);
    EXPECT_EQ(probe->m_Heard, 0) << "not during a run";
    m_Game->m_bRunnerMode = false;
    Managed::StringObject* open = S("popup_other");
    Managed::ListAdd(m_Popups->m_ActivePopups, &open);
    Seconds(5);
    EXPECT_EQ(probe->m_Heard, 0) << "not while a popup is open";
    Managed::ListClear(m_Popups->m_ActivePopups);
    // A single frame is enough once the popup list is empty: the held offer doesn't have to sit
    // through another wait.
    Step();
    EXPECT_EQ(probe->m_Heard, 1) << "checked again on the next frame";
    EXPECT_EQ(OrvexEngine::PlayerPrefs::GetInt(S("WeeklyTournamentShown")), 1);
    Seconds(10);
    EXPECT_EQ(probe->m_Heard, 1) << "once per launch";

    // The next launch clears the mark at Start.
    m_Weekly->Start();
    EXPECT_FALSE(OrvexEngine::PlayerPrefs::HasKey(S("WeeklyTournamentShown")));
    Step();
    EXPECT_EQ(probe->m_Heard, 2);
}

TEST_F(WeeklyTournamentTest, NoOfferWithoutResultsFacebookOrManagers)
{
    WeeklyOfferProbe* probe = ListenToOffer();
    Seconds(5);
    EXPECT_EQ(probe->m_Heard, 0) << "no results waiting";
    m_Mode->m_ShowWeeklyLeaderboardIndex = 0;
    // A bare player, not created through cSocialPlayer::New with SOCIAL_FACEBOOK as m_Me is.
    m_Social->m_Me = New<cSocialPlayer>();
    Seconds(5);
    EXPECT_EQ(probe->m_Heard, 0) << "not on Facebook";
    // Restores the Facebook player so that the missing game manager is the one thing left to block
    // the offer.
    m_Social->m_Me = m_Me;
    cGameManager::s_Instance = nullptr;
    Seconds(5);
    EXPECT_EQ(probe->m_Heard, 0) << "no game manager";
}

TEST_F(WeeklyTournamentTest, TheOpenerQueuesTheResultsPopupOnceWhileResultsWait)
{
    // The opener knows the popup by name, so the popup is entered in the manager's table under the
    // same name.
    Managed::DictionarySet(m_Popups->m_Popups, S("popup_weekly_leaderboard"), MakePopup());
    cShowWeeklyTournaments* show = Make<cShowWeeklyTournaments>("Show weekly");
    show->m_PopupToShow = S("popup_weekly_leaderboard");
    Step();
    EXPECT_FALSE(m_Popups->IsPopupInQueue(S("popup_weekly_leaderboard")));
    m_Mode->m_ShowWeeklyLeaderboardIndex = 2;
    // Three frames with results waiting give the opener the chance to queue the popup again, which
    // the size check below rules out.
    Step(3);
    EXPECT_TRUE(m_Popups->IsPopupInQueue(S("popup_weekly_leaderboard")));
    EXPECT_EQ(m_Popups->m_PopupQueue->m_Size, 1) << "not queued twice";
}

TEST_F(WeeklyTournamentTest, TheCountdownShowsTheWeeksTimeLeftWithOrWithoutDays)
{
    // This is 183845 seconds. Without a days field the two days go into the hours, 2 * 24 + 3 =
    // 51.
    const int left = 2 * 86400 + 3 * 3600 + 4 * 60 + 5;
    EXPECT_EQ(T(cWeeklyTournamentCountdown::FormatTimeLeft(S("{0:D2}:{1:D2}:{2:D2}"), false, left)), "51:04:05");
    EXPECT_EQ(T(cWeeklyTournamentCountdown::FormatTimeLeft(S("{0:D2}:{1:D2}:{2:D2}:{3:D2}"), true, left)), "02:03:04:05");

    // The week starts at 1333321200 and lasts 604800 s: put the clock that far before its end.
    NowSeconds() = 1333321200 + 604800 * 300 - left;
    cWeeklyTournamentCountdown* countdown = Make<cWeeklyTournamentCountdown>("Countdown");
    countdown->m_TimerText = Text("Timer");
    Step();
    EXPECT_EQ(m_Database->GetTimeLeftThisWeek(), left);
    EXPECT_EQ(T(countdown->m_TimerText->get_text()), "02:03:04:05");
    EXPECT_EQ(T(countdown->m_TimeLeft), "02:03:04:05");
    countdown->m_ShowDays = false;
    countdown->m_TimeFormat = S("{0:D2}:{1:D2}:{2:D2}");
    // One second later 183844 s remain, which reads 51:04:04 in the format without days.
    NowSeconds() += 1;
    Step();
    EXPECT_EQ(T(countdown->m_TimerText->get_text()), "51:04:04");
    // The server difference is added to the clock. The clock stands at the boundary minus left
    // plus 1, so adding left lands one second past it: 604800 - 1 = 604799.
    m_Database->m_ServerTimeDiff = left;
    EXPECT_EQ(m_Database->GetTimeLeftThisWeek(), 604799) << "one second into the next week";
}
