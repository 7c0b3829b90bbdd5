// The daily challenge over a fixed local clock: the day model (the first stamp, the time left, the
// end of a day with and without the reward, the end of the cycle, days away), the word's letters
// and their saves, the random word that never repeats, the screen's reward and toast through the
// manager's events, its texts and the day items over the game's catalogue, and the letters display.

#include "Game/Progression/tests/DailyProgressionTestSupport.h"

#include "Game/Progression/DailyChallengeLettersDisplay.h"
#include "Game/Progression/DailyChallengeScreen.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/Random.h"

using DailyProgressionTests::Gifts;
using DailyProgressionTests::kLastLocalMidnight;
using DailyProgressionTests::kLocalTimeOfDay;
using DailyProgressionTests::NowSeconds;
using DailyProgressionTests::Saves;

namespace
{
// The length of a day in seconds, the unit of the test clock and the stamps.
constexpr int64_t kDailyDay = 86400;

class DailyChallengeTest : public DailyProgressionTest
{
protected:
    // The base fixture is set up first; the challenge manager is then made the instance, which the
    // screen and the letters display find without being handed it.
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        m_Challenge = New<cDailyChallengeManager>();
        cDailyChallengeManager::s_Instance = m_Challenge;
    }

    // The word of that index with none of its letters collected.
    void UseWord(int index)
    {
        // The index goes to the player's record and the word itself to the manager, which takes
        // its letters and their number from it. Setting only one would leave the two disagreeing.
        Record()->SetDailyChallengeWordIndex(index);
        m_Challenge->SetCurrentWord(index);
    }
    // Needs a word in use, since the number of calls is the manager's letter count.
    void CollectWord()
    {
        for (int i = 0; i < m_Challenge->m_iNumOfLetters; ++i)
            m_Challenge->CollectNextLetter();
    }
    double Stamp() { return Record()->GetDailyChallengeTimeStamp(); }
    int Day() { return Record()->GetCurrentDailyChallengeDay(); }

    // The screen with the five catalogue days (or the ids given), its texts, images and sections.
    cDailyChallengeScreen* MakeScreen(std::vector<std::string> ids = {})
    {
        // Gives the ids DailyChallenge_Day01 to DailyChallenge_Day05. The days in the record count
        // from 0, so day 4 is the item Day05.
        if (ids.empty())
            for (int day = 1; day <= 5; ++day)
                ids.push_back("DailyChallenge_Day0" + std::to_string(day));
        // The scene sets the days before the screen wakes; here it wakes without them, so the
        // store is not ready meanwhile and the screen starts uninitialised.
        const bool ready = m_Store->m_KestroInitialised;
        m_Store->m_KestroInitialised = false;
        cDailyChallengeScreen* screen = Make<cDailyChallengeScreen>("Daily challenge screen");
        std::vector<cDailyChallengeItem*> items;
        for (const std::string& id : ids)
        {
            cDailyChallengeItem* item = Make<cDailyChallengeItem>(id.c_str());
            item->m_KestroItemID = S(id.c_str());
            item->m_PriceText = New<cTemporaryTextHolder>();
            item->m_PriceText->m_TextMeshPro = Text("Price");
            item->m_Locked = Make<TMPro::TextMeshProUGUI>("Locked")->get_gameObject();
            item->m_Unlocked = Make<TMPro::TextMeshProUGUI>("Unlocked")->get_gameObject();
            items.push_back(item);
        }
        // The screen's field is a managed array, so the items gathered in the vector are copied
        // into one of exactly that size.
        auto* days = static_cast<Managed::Array<cDailyChallengeItem*>*>(
            Managed::ArrayNew(Managed::ClassOf<cDailyChallengeItem>(), static_cast<int>(items.size())));
        for (size_t i = 0; i < items.size(); ++i)
            (*days)[static_cast<int>(i)] = items[i];
        screen->m_Days = days;
        screen->m_TimeRemaining = Text("Time");
        screen->m_CurrentRewardText = Text("Reward");
        screen->m_CompletedChallengeText = Text("Completed");
        screen->m_CurrentRewardIcon = Make<OrvexEngine::UI::Image>("Reward icon");
        screen->m_Briefcase_Image = Text("Briefcase")->get_gameObject();
        screen->m_Currency_Image = Text("Currency")->get_gameObject();
        screen->m_TopSectionActive = Text("Top open")->get_gameObject();
        screen->m_TopSectionComplete = Text("Top complete")->get_gameObject();
        // Leaves the screen uninitialised, so that InitItems, called by a test or by the starter,
        // does the whole setup with the days now in place.
        screen->m_bHasInit = false;
        // Store readiness is put back only after the screen's fields are filled. It returns to
        // what the test had set, which may be not ready.
        m_Store->m_KestroInitialised = ready;
        return screen;
    }
    static std::string Shown(const OrvexEngine::Ref<TMPro::TextMeshProUGUI>& text) { return T(text->get_text()); }
    static bool Active(const OrvexEngine::Ref<OrvexEngine::GameObject>& object) { return object->get_activeSelf(); }
    static cDailyChallengeItem* Item(cDailyChallengeScreen* screen, int day) { return (*screen->m_Days)[day]; }

    cDailyChallengeManager* m_Challenge = nullptr;
};
} // namespace

TEST_F(DailyChallengeTest, TheFirstStampIsTheLastLocalMidnightAndTheTimeLeftRunsToTheNext)
{
    // The stamp is still 0 here. Asking for the time left is what writes it, so this check has to
    // come before the first GetTimeLeft.
    ASSERT_EQ(Stamp(), 0.0);
    EXPECT_EQ(m_Challenge->GetTimeLeft(), double(kDailyDay - kLocalTimeOfDay));
    EXPECT_EQ(Stamp(), double(kLastLocalMidnight));
    // 05:29:45 is 19785 seconds, which puts the fixed clock at 18:30:15 local time.
    EXPECT_EQ(T(m_Challenge->GetTimeLeftString()), "05:29:45");
    // 3661 seconds is 1:01:01, and 05:29:45 less that is 04:28:44.
    NowSeconds() += 3600 + 60 + 1;
    EXPECT_EQ(T(m_Challenge->GetTimeLeftString()), "04:28:44");
    EXPECT_EQ(Stamp(), double(kLastLocalMidnight)) << "the stamp is set once";
}

TEST_F(DailyChallengeTest, MoreThanADayLeftShowsOnlyTheHoursWithinTheDay)
{
    // The clock was set back: 26 hours left.
    Record()->m_DailyChallengeTimeStamp = double(NowSeconds() + 2 * 3600);
    // A stamp two hours in the future ends its day 24 + 2 = 26 hours from now. The text drops the
    // whole day and shows the remaining 2 hours.
    EXPECT_EQ(m_Challenge->GetTimeLeft(), 26.0 * 3600);
    EXPECT_EQ(T(m_Challenge->GetTimeLeftString()), "02:00:00");
}

TEST_F(DailyChallengeTest, TheWordCompletedOnTheLastDayStartsANewCycleAfterMidnight)
{
    // Day 4 is the last of the five. With a stamp four days before the last midnight, day 4 began
    // at that midnight and ends at the next one.
    Record()->SetCurrentDailyChallengeDay(4);
    Record()->m_DailyChallengeTimeStamp = double(kLastLocalMidnight - 4 * kDailyDay);
    UseWord(0); // "SPY"
    CollectWord();
    EXPECT_TRUE(Record()->IsDailyChallengeRewarded());
    m_Challenge->UpdateCheck();
    EXPECT_EQ(Day(), 4) << "the day is not over yet";

    NowSeconds() = kLastLocalMidnight + kDailyDay + 5; // 00:00:05 local, the next day
    // Collecting the letters has already saved, so the count starts again from zero to see only
    // what the check saves.
    Saves() = 0;
    // The check saves only when there is a game manager, so one is made before it runs.
    cGameManager::s_Instance = New<cGameManager>();
    m_Challenge->UpdateCheck();
    EXPECT_EQ(Day(), 0);
    EXPECT_EQ(Stamp(), double(kLastLocalMidnight + kDailyDay)) << "a new stamp";
    EXPECT_FALSE(Record()->IsDailyChallengeRewarded());
    EXPECT_FALSE(Record()->IsDailyChallengeLetterCollected(0));
    // The draw never gives the previous word again, so after word 0 any other index will do.
    EXPECT_NE(Record()->GetDailyChallengeWordIndex(), 0) << "a new word";
    EXPECT_EQ(Saves(), 1) << "saved outside a run";
}

TEST_F(DailyChallengeTest, TwoDaysAwayAdvancesOnceThenBreaksTheStreakASecondLater)
{
    // Day 0 runs from the stamp to the next midnight, and the clock then moves two full days. The
    // first check finds day 0 over and rewarded: it steps to day 1, clears the letters and leaves
    // the stamp alone.
    Record()->m_DailyChallengeTimeStamp = double(kLastLocalMidnight);
    UseWord(14); // "AGENT"
    CollectWord();
    NowSeconds() += 2 * kDailyDay;
    m_Challenge->UpdateCheck();
    EXPECT_EQ(Day(), 1) << "the completed day counts";
    EXPECT_EQ(Stamp(), double(kLastLocalMidnight));
    EXPECT_FALSE(Record()->IsDailyChallengeRewarded());
    EXPECT_FALSE(Record()->IsDailyChallengeLetterCollected(0));

    // By the old stamp, day 1 ended at the second midnight after it, which has passed, and its
    // reward was never earned. This check therefore goes back to day 0 and stamps the latest
    // midnight, two days after the first.
    NowSeconds() += 1;
    m_Challenge->UpdateCheck();
    EXPECT_EQ(Day(), 0) << "day 1 ended without its reward";
    EXPECT_EQ(Stamp(), double(kLastLocalMidnight + 2 * kDailyDay));
    EXPECT_GT(m_Challenge->GetTimeLeft(), 0.0);
}

TEST_F(DailyChallengeTest, ADayEndedWithoutTheRewardResetsTheCycle)
{
    // Day 3 with a stamp three days back ends at the coming midnight, and the clock is set one
    // second past it. One letter of five does not complete the word, so there is no reward to
    // carry the streak on.
    Record()->SetCurrentDailyChallengeDay(3);
    Record()->m_DailyChallengeTimeStamp = double(kLastLocalMidnight - 3 * kDailyDay);
    UseWord(14);
    m_Challenge->CollectNextLetter();
    NowSeconds() = kLastLocalMidnight + kDailyDay + 1;
    m_Challenge->UpdateCheck();
    EXPECT_EQ(Day(), 0);
    EXPECT_EQ(Stamp(), double(kLastLocalMidnight + kDailyDay));
    EXPECT_FALSE(Record()->IsDailyChallengeLetterCollected(0));
    EXPECT_EQ(Saves(), 1) << "the letter's own save; without a game manager the check saves nothing";
}

TEST_F(DailyChallengeTest, WithoutThePlayerRecordTheCheckAndTheLettersDoNothing)
{
    // The record is removed after the setup, so each of the three calls has to notice that by
    // itself.
    cSaveDataComponent_Player::s_Instance = nullptr;
    m_Challenge->CollectNextLetter();
    m_Challenge->UpdateCheck();
    m_Challenge->Start();
    EXPECT_EQ(Saves(), 0);
    // The counter counts calls, not letters, so it goes up although nothing was collected.
    EXPECT_EQ(m_Challenge->m_CollectNextLetterCalls, 1);
}

TEST_F(DailyChallengeTest, LettersAreCollectedInOrderAndTheTrackPlacesTheNextOne)
{
    UseWord(13); // "SNEAK"
    EXPECT_EQ(m_Challenge->m_iNumOfLetters, 5);
    EXPECT_EQ(T(m_Challenge->m_CurrentWord), "SNEAK");
    // Letters are numbered from A = 0, so S, N, E, A, K are 18, 13, 4, 0 and 10.
    const eLetter expected[] = {eLetter(18), eLetter(13), eLetter(4), eLetter(0), eLetter(10)};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_Challenge->m_NextLetterIndex, i);
        EXPECT_EQ(m_Challenge->GetNextLetterToCollectAsEnum(), expected[i]) << i;
        m_Challenge->CollectNextLetter();
    }
    // The index stops at 4, the last letter, and does not run on to 5, so it still points inside
    // the word.
    EXPECT_EQ(m_Challenge->m_NextLetterIndex, 4) << "all collected: the index stays";
    EXPECT_TRUE(Record()->IsDailyChallengeRewarded());

    UseWord(0); // "SPY": three letters
    EXPECT_EQ(m_Challenge->m_iNumOfLetters, 3);
    // The letters are changed directly in the record, which does not move the manager's index.
    // UpdateNextLetter works it out again: with letter 0 collected, the next is 1.
    Record()->ResetDailyChallengeLetters();
    Record()->SetDailyChallengeLetterCollected(0);
    m_Challenge->UpdateNextLetter();
    EXPECT_EQ(m_Challenge->m_NextLetterIndex, 1);
}

TEST_F(DailyChallengeTest, ALetterCollectedInARunSavesNothing)
{
    cGameManager* game = New<cGameManager>();
    cGameManager::s_Instance = game;
    UseWord(14);
    // During a run a letter is marked in the record but not written out. With the mode off again,
    // the next letter saves once.
    game->m_bRunnerMode = true;
    m_Challenge->CollectNextLetter();
    EXPECT_TRUE(Record()->IsDailyChallengeLetterCollected(0));
    EXPECT_EQ(Saves(), 0);
    game->m_bRunnerMode = false;
    m_Challenge->CollectNextLetter();
    EXPECT_EQ(Saves(), 1);
}

TEST_F(DailyChallengeTest, AMissingOrOutOfRangeWordIndexChoosesANewWord)
{
    // There are 25 words, indices 0 to 24. The cases are one below the range, one past its end,
    // and one far outside it.
    for (int index : {-1, 25, 1000})
    {
        Record()->SetDailyChallengeWordIndex(index);
        m_Challenge->Start();
        const int chosen = Record()->GetDailyChallengeWordIndex();
        EXPECT_GE(chosen, 0) << index;
        EXPECT_LT(chosen, 25) << index;
        // The word held by the manager has to be the one at the index the record now stores.
        EXPECT_EQ(T(m_Challenge->m_CurrentWord), T((*m_Challenge->m_AvailableWords)[chosen])) << index;
    }
}

// The engine's generator seeded so that the next word draw gives `draw`; the seed.
static uint32_t SeedDrawing(int draw)
{
    // Tries seeds in turn until the first draw is the wanted one. Range on ints leaves out its
    // upper bound, so a draw is 0 to 24. The trial uses up that draw, so the caller has to set the
    // returned seed again.
    for (uint32_t seed = 1; seed < 100000; ++seed)
    {
        GetGlobalRandomState().SetSeed(seed);
        if (OrvexEngine::Random::Range(0, 25) == draw)
            return seed;
    }
    // Fails the test instead of letting it go on unnoticed with a seed that does not give the
    // draw.
    ADD_FAILURE() << "no seed draws " << draw;
    return 0;
}

TEST_F(DailyChallengeTest, ARandomWordEqualToThePreviousTakesTheOneBefore)
{
    // The draw is forced to equal the previous word, so the step back is taken each time: 7
    // becomes 6, 24 becomes 23, and 0 wraps round to 24.
    const struct
    {
        int previous;
        int expected;
    } cases[] = {{0, 24}, {7, 6}, {24, 23}};
    for (const auto& c : cases)
    {
        const uint32_t seed = SeedDrawing(c.previous);
        Record()->SetDailyChallengeWordIndex(c.previous);
        // Seeded again right before the change, so that the word draw is the first number taken
        // from the generator.
        GetGlobalRandomState().SetSeed(seed);
        m_Challenge->ChangeCurrentWord();
        EXPECT_EQ(Record()->GetDailyChallengeWordIndex(), c.expected) << c.previous;
        EXPECT_EQ(T(m_Challenge->m_CurrentWord), T((*m_Challenge->m_AvailableWords)[c.expected])) << c.previous;
    }
}

TEST_F(DailyChallengeTest, TheScreenPaysTodaysRewardOnceAndQueuesTheToastPerLetter)
{
    cNotificationManager* notifications = Make<cNotificationManager>("Notifications");
    cDailyChallengeScreen* screen = MakeScreen();
    // InitItems subscribes the screen to the manager's events, so it has to run before any letter
    // is collected; otherwise nothing is paid or queued.
    screen->InitItems();
    ASSERT_TRUE(screen->m_bHasInit);
    UseWord(1); // "BUG"
    m_Challenge->CollectNextLetter();
    EXPECT_EQ(notifications->GetQueuedCount(), 1) << "a toast per letter";
    m_Challenge->CollectNextLetter();
    m_Challenge->CollectNextLetter();
    // Collecting the last letter again adds a fourth toast to the three before it, but the day is
    // already rewarded, so the 500 gems are paid once.
    m_Challenge->CollectLetter(2); // the last letter again
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_gems 500 Daily Challenge"}));
    EXPECT_EQ(m_Boxes->m_iDelayedBoxes, 0);
    EXPECT_EQ(notifications->GetQueuedCount(), 4);
    EXPECT_EQ(T(notifications->GetQueued(0).name), "currency_gems");

    // The fifth day is priced 0: a briefcase.
    Record()->SetCurrentDailyChallengeDay(4);
    // The letters are cleared so that the same word can be completed again, now on the fifth day.
    Record()->ResetDailyChallengeLetters();
    CollectWord();
    EXPECT_EQ(m_Boxes->m_iDelayedBoxes, 1);
    // The count of gifts stays at one: a briefcase goes through the delayed boxes and not through
    // the currency gifts.
    EXPECT_EQ(Gifts().size(), 1u);
}

TEST_F(DailyChallengeTest, TheScreenShowsTheDaysTheRewardAndTheTopSection)
{
    // Days 0 and 1 are behind the player and show as unlocked. Day 2 is today and stays locked
    // until its reward is earned, like the days after it.
    Record()->SetCurrentDailyChallengeDay(2);
    cDailyChallengeScreen* screen = MakeScreen();
    screen->InitItems();
    for (int day = 0; day < 5; ++day)
    {
        EXPECT_EQ(Active(Item(screen, day)->m_Unlocked), day < 2) << day;
        EXPECT_EQ(Active(Item(screen, day)->m_Locked), day >= 2) << day;
    }
    EXPECT_EQ(Shown(screen->m_CurrentRewardText), "1000");
    EXPECT_EQ(m_Challenge->GetCurrentRewardAmount(), 1000);
    EXPECT_EQ(T(m_Challenge->GetCurrentRewardCurrency()), "currency_gems");
    EXPECT_TRUE(Active(screen->m_Currency_Image));
    EXPECT_FALSE(Active(screen->m_Briefcase_Image));
    EXPECT_TRUE(Active(screen->m_TopSectionActive));
    EXPECT_FALSE(Active(screen->m_TopSectionComplete));
    // The item shows its price with a thousands separator, while the current reward above is the
    // plain number.
    EXPECT_EQ(T(Item(screen, 2)->m_PriceText->get_text()), "1,000");
    EXPECT_EQ(T(Item(screen, 4)->m_PriceText->get_text()), "Mystery\nBriefcase");
    EXPECT_EQ(Item(screen, 1)->m_RewardAmount, 750);

    // Written straight to the record, this raises no event, so the screen has to be refreshed by
    // hand to show it.
    Record()->SetDailyChallengeRewarded(true);
    screen->RefreshItems();
    EXPECT_TRUE(Active(Item(screen, 2)->m_Unlocked)) << "today's prize once rewarded";
    EXPECT_FALSE(Active(screen->m_TopSectionActive));
    EXPECT_TRUE(Active(screen->m_TopSectionComplete));

    // The fifth day has no amount to show, so the text becomes a question mark and the briefcase
    // image replaces the currency image.
    Record()->SetCurrentDailyChallengeDay(4);
    screen->RefreshItems();
    EXPECT_EQ(Shown(screen->m_CurrentRewardText), "?");
    EXPECT_TRUE(Active(screen->m_Briefcase_Image));
    EXPECT_FALSE(Active(screen->m_Currency_Image));

    // OnEnable fills in the texts with the time left. The clock has not moved, so both show the
    // same 05:29:45.
    screen->OnEnable();
    EXPECT_EQ(Shown(screen->m_TimeRemaining), "05:29:45");
    EXPECT_EQ(Shown(screen->m_CompletedChallengeText), "Come back in 05:29:45\nfor a new challenge!");
}

TEST_F(DailyChallengeTest, TheScreenStartsOnceTheStoreIsReadyAndReportsItsProgress)
{
    // The process's total counts every report since the start: earlier tests' reports go.
    cGameInit::m_fLoadingProgress = 0.0f;
    cGameInit* init = Make<cGameInit>("Game init");
    init->set_enabled(false); // only its progress total is watched
    m_Store->m_KestroInitialised = false;
    cDailyChallengeScreen* screen = MakeScreen();
    cDailyChallengeScreenInit* starter = Make<cDailyChallengeScreenInit>("Screen init");
    starter->m_Screen = screen;
    // Three steps with the store not ready: the starter has to keep waiting, without setting up
    // the screen or reporting progress.
    Step(3);
    EXPECT_FALSE(screen->m_bHasInit);
    EXPECT_EQ(init->m_fLoadingProgress, 0.0f);
    m_Store->m_KestroInitialised = true;
    Step();
    EXPECT_TRUE(screen->m_bHasInit);
    EXPECT_TRUE(starter->m_bInit);
    // The starter reports 6 when it sets up the screen. More steps must not add to that, or the
    // loading total would run too high.
    EXPECT_EQ(init->m_fLoadingProgress, 6.0f);
    Step(3);
    EXPECT_EQ(init->m_fLoadingProgress, 6.0f) << "once";
    // The event is static, so a handler left by an earlier test would raise this count above one.
    EXPECT_EQ(cDailyChallengeManager::OnLettersCompleted.HandlerCount(), 1u);
    screen->InitItems();
    EXPECT_EQ(cDailyChallengeManager::OnLettersCompleted.HandlerCount(), 1u) << "subscribed once";
}

TEST_F(DailyChallengeTest, AMissingDayItemLogsItsIdAndPaysABriefcase)
{
    // A screen with a single day whose id is not in the catalogue. It stands at index 0, so it is
    // today's item on a fresh record.
    cDailyChallengeScreen* screen = MakeScreen({"DailyChallenge_Day09"});
    screen->InitItems();
    EXPECT_TRUE(Logged("Couldn't find virtual item - DailyChallenge_Day09")) << testing::PrintToString(Errors());
    // An unknown item ends up with the amount 0, which shows and pays like the fifth day: a
    // briefcase and no currency.
    EXPECT_EQ(Item(screen, 0)->m_RewardAmount, 0);
    EXPECT_EQ(T(Item(screen, 0)->m_PriceText->get_text()), "Mystery\nBriefcase");
    UseWord(2);
    CollectWord();
    EXPECT_EQ(m_Boxes->m_iDelayedBoxes, 1);
    EXPECT_TRUE(Gifts().empty());
}

TEST_F(DailyChallengeTest, TheLettersDisplayShowsTheWordAndTheCollectedLetters)
{
    cDailyChallengeLettersDisplay* display = Make<cDailyChallengeLettersDisplay>("Letters");
    std::vector<OrvexEngine::GameObject*> letters;
    std::vector<TMPro::TextMeshProUGUI*> locked, unlocked;
    // Five slots, enough for the longest words used here, such as "SNEAK". Each slot has a holder,
    // a locked text and an unlocked text.
    for (int i = 0; i < 5; ++i)
    {
        TMPro::TextMeshProUGUI* holder = Text("Letter");
        letters.push_back(holder->get_gameObject().Get());
        locked.push_back(Text("Locked"));
        unlocked.push_back(Text("Unlocked"));
    }
    // Copies a vector of pointers into a managed array. The element type E comes from the vector,
    // while the class record is passed separately, so the caller has to pass the one that belongs
    // to E.
    auto array = [](auto& items, Managed::ClassRecord* klass) {
        using E = std::remove_pointer_t<typename std::remove_reference_t<decltype(items)>::value_type>;
        auto* made = static_cast<Managed::Array<E*>*>(Managed::ArrayNew(klass, static_cast<int>(items.size())));
        for (size_t i = 0; i < items.size(); ++i)
            (*made)[static_cast<int>(i)] = items[i];
        return made;
    };
    display->m_Letters = array(letters, Managed::ClassOf<OrvexEngine::GameObject>());
    display->m_LockedLetters = array(locked, Managed::ClassOf<TMPro::TextMeshProUGUI>());
    display->m_UnlockedLetters = array(unlocked, Managed::ClassOf<TMPro::TextMeshProUGUI>());
    Step(); // its Start follows the word
    // Three letters fill slots 0 to 2. Both the locked and the unlocked text of a slot carry its
    // letter, and slot 3 is hidden.
    UseWord(1); // "BUG"
    EXPECT_EQ(T(locked[1]->get_text()), "U");
    EXPECT_EQ(T(unlocked[2]->get_text()), "G");
    EXPECT_FALSE(letters[3]->get_activeSelf()) << "beyond the word";
    EXPECT_TRUE(letters[2]->get_activeSelf());
    m_Challenge->CollectNextLetter();
    // Collecting changes the record, and the refresh shows it: slot 0 swaps its locked text for
    // the unlocked one, while slot 1 stays locked.
    display->Refresh();
    EXPECT_TRUE(unlocked[0]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(locked[0]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(unlocked[1]->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(locked[1]->get_gameObject()->get_activeSelf());
}
