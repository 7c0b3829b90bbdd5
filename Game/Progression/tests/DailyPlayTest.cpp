// Daily play, switched off: the manager disabled from its first frame with its loading reports,
// the popup's row and button over the game's catalogue ("DailyPlay_01" to "DailyPlay_10"), a
// finished row resetting the record and paying its last day, Collect with no day reached, and a
// day item the catalogue lacks.

#include "Game/Progression/tests/DailyProgressionTestSupport.h"

#include "Game/Progression/DailyPlay.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

#include <cstdio>

using DailyProgressionTests::Gifts;

namespace
{
// Collecting plays sounds that the tests count, so a game manager holding an audio manager is
// added to the shared world. ResetDailyStatics does not touch cDailyPlayManager's instance, so
// this class clears it before and after a test.
class DailyPlayTest : public DailyProgressionTest
{
protected:
    cPopupDailyPlay* MakePopup(int days = 10)
    {
        cPopupDailyPlay* popup = Make<cPopupDailyPlay>("popup_daily_play");
        popup->m_ButtonText = Text("Button");
        // The slots are filled by the loop below, day 1 in slot 0. Ids are padded to two digits,
        // so day 3 becomes "DailyPlay_03" and day 10 "DailyPlay_10", which fits the 16-byte buffer
        // with its terminator.
        auto* items = static_cast<Managed::Array<cDailyPlayItem*>*>(Managed::ArrayNew(Managed::ClassOf<cDailyPlayItem>(), days));
        for (int day = 1; day <= days; ++day)
        {
            char id[16];
            std::snprintf(id, sizeof(id), "DailyPlay_%02d", day);
            cDailyPlayItem* item = Make<cDailyPlayItem>(id);
            item->m_KestroItemID = S(id);
            item->m_Locked = Text("Locked")->get_gameObject();
            item->m_Unlocked = Text("Unlocked")->get_gameObject();
            (*items)[day - 1] = item;
        }
        popup->m_Days = items;
        return popup;
    }
    // The index counts from zero while ids and the record count from one: index 2 is the third
    // day.
    static bool Unlocked(cPopupDailyPlay* popup, int day) { return (*popup->m_Days)[day]->m_Unlocked->get_activeSelf(); }
    static std::string Button(cPopupDailyPlay* popup) { return T(popup->m_ButtonText->get_text()); }

    void SetUp() override
    {
        // Must run first: the base SetUp resets the statics, s_Instance of cGameManager among
        // them, and would wipe the assignment made below.
        DailyProgressionTest::SetUp();
        cDailyPlayManager::m_sInstance = nullptr;
        m_Game = New<cGameManager>();
        m_Audio = New<cAudioManager>();
        m_Game->m_AudioManager = m_Audio;
        cGameManager::s_Instance = m_Game;
    }
    void TearDown() override
    {
        cDailyPlayManager::m_sInstance = nullptr;
        DailyProgressionTest::TearDown();
    }

    cGameManager* m_Game = nullptr;
    cAudioManager* m_Audio = nullptr;
};
} // namespace

TEST_F(DailyPlayTest, TheManagerIsDisabledFromItsFirstFrameAndReportsItsLoading)
{
    // Made before the manager, whose Awake already reports progress to it.
    cGameInit* init = Make<cGameInit>("Game init");
    init->set_enabled(false); // only its progress total is watched
    cDailyPlayManager* manager = Make<cDailyPlayManager>("Daily play");
    ASSERT_EQ(cDailyPlayManager::GetInstance(), manager);
    EXPECT_TRUE(manager->IsDisabled());
    EXPECT_EQ(init->m_fLoadingProgress, 2.0f) << "from its Awake";
    // One frame runs the manager's Start, which takes the total from 2 to 6, so Start's share is
    // 4.
    Step();
    EXPECT_EQ(init->m_fLoadingProgress, 6.0f) << "and its Start";
    // On a disabled manager the call must leave the record at day 0 with no reward flag and no
    // gift.
    manager->ShowDailyPlay();
    EXPECT_EQ(Record()->GetCurrentDailyPlayDay(), 0);
    EXPECT_FALSE(Record()->IsDailyPlayRewarded());
    EXPECT_EQ(manager->CalculateDaysCompleted(), 0);
    EXPECT_TRUE(Gifts().empty());
}

TEST_F(DailyPlayTest, AFinishedRowShowsEveryDayResetsTheRecordAndPaysTheLastDay)
{
    Make<cDailyPlayManager>("Daily play");
    // Ten is the last day of the row, so setting up the popup both shows the full row and starts
    // the record again at 0.
    Record()->SetCurrentDailyPlayDay(10);
    cPopupDailyPlay* popup = MakePopup();
    ASSERT_TRUE(popup->SetupPopup());
    for (int day = 0; day < 10; ++day)
        EXPECT_TRUE(Unlocked(popup, day)) << day;
    EXPECT_EQ(Record()->GetCurrentDailyPlayDay(), 0) << "a new cycle";
    EXPECT_EQ(Button(popup), "Collect!");
    const int sounds = m_Audio->m_SoundsPlayed;
    // The record already reads 0 here, yet the tenth day is paid: the day to pay has to outlive
    // the reset that SetupPopup made.
    popup->OnCollectButtonPressed();
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_microfilms 2 Daily Play"})) << "the tenth day's price";
    EXPECT_TRUE(Record()->IsDailyPlayRewarded());
    EXPECT_EQ(m_Audio->m_SoundsPlayed, sounds + 2) << "the purchase, then the close's transition";
    EXPECT_EQ(popup->GetPopupState(), POPUP_CLOSING);

    // The refresh now meets day 0 and a reward already given, so the row locks again and the
    // button no longer offers a collection.
    popup->UpdateContents();
    EXPECT_EQ(Button(popup), "Continue");
    EXPECT_FALSE(Unlocked(popup, 0));
    popup->OnCollectButtonPressed();
    EXPECT_EQ(Gifts().size(), 1u) << "collected once";
    // Counted from the same starting value: two sounds for the first press and two for this one.
    EXPECT_EQ(m_Audio->m_SoundsPlayed, sounds + 4) << "the button, then the transition";
}

TEST_F(DailyPlayTest, CollectWithNoDayReachedGivesNothingAndSetsNoFlag)
{
    Make<cDailyPlayManager>("Daily play");
    cPopupDailyPlay* popup = MakePopup();
    popup->SetupPopup();
    for (int day = 0; day < 10; ++day)
        EXPECT_FALSE(Unlocked(popup, day)) << day;
    popup->OnCollectButtonPressed();
    EXPECT_TRUE(Gifts().empty());
    EXPECT_FALSE(Record()->IsDailyPlayRewarded());
    EXPECT_EQ(popup->GetPopupState(), POPUP_CLOSING) << "the popup still closes";

    // The same popup is used again after closing. With the record at 3, indexes 0 to 2 are reached
    // and index 3 is the first locked one.
    Record()->SetCurrentDailyPlayDay(3);
    popup->UpdateContents();
    EXPECT_TRUE(Unlocked(popup, 2));
    EXPECT_FALSE(Unlocked(popup, 3));
    popup->OnCollectButtonPressed();
    // The whole list is compared, so this also shows that the earlier press added nothing.
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_gems 500 Daily Play"}));
}

TEST_F(DailyPlayTest, ADayTheCatalogueLacksIsLoggedAndPaysNothing)
{
    cDailyPlayItem* item = Make<cDailyPlayItem>("Day");
    // One past the catalogue's last day, so the lookup fails; the id must appear in the logged
    // line.
    item->m_KestroItemID = S("DailyPlay_11");
    item->GiveReward();
    EXPECT_TRUE(Logged("Couldn't find virtual item - DailyPlay_11"));
    EXPECT_TRUE(Gifts().empty());
}
