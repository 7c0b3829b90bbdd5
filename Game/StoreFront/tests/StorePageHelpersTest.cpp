// The store pages' helpers over the started store and the character tests' world: the currency
// counter's first write, its count to a changed balance and its plain write without a count time,
// nothing before the store kit is ready; the page-visit statistics with their missions; the menu
// light found by its tag; the store's exit to the results page.

#include "Game/Progression/tests/MissionScreensTestSupport.h"
#include "Game/StoreFront/CurrencyBalance.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/StorePageHelpers.h"
#include "Game/StoreFront/tests/CharacterTestSupport.h"
#include "Game/World/LightAdjustment.h"

#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/TagManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds on the character tests' world, whose store, player save and statistics the tests use
// directly. It adds one currency counter with its text, and helpers that follow that text frame by
// frame.
class StorePageHelpersTest : public CharacterUiTest
{
protected:
    void TearDown() override
    {
        // The page-visit test makes mission managers. This static would outlive them and hand a
        // later test a manager that is gone.
        cMissionManager::m_sInstance = nullptr;
        CharacterUiTest::TearDown();
    }

    // Makes a counter for gems on the same object as its text. No frame runs in here, so the
    // caller can still change the store before the counter's first update.
    cCurrencyBalance* MakeCounter(float countTime)
    {
        GameObject& object = Obj("Gems");
        m_Text = Add<TMPro::TextMeshProUGUI>(object);
        // A text the counter does not produce, so "-" later means that nothing was written.
        m_Text->set_text(S("-"));
        cCurrencyBalance* counter = Add<cCurrencyBalance>(object);
        counter->m_Currency = S("currency_gems");
        counter->m_CountTimeWhenChanged = countTime;
        return counter;
    }
    std::string Shown() const { return T(m_Text->get_text()); }
    // Drops the thousands separators and converts the rest: "1,250" gives 1250. std::stoi throws
    // on a text without digits, so this must not be called while the text is still "-".
    static int Value(const std::string& text)
    {
        std::string digits;
        for (char c : text)
            if (c != ',')
                digits += c;
        return std::stoi(digits);
    }
    // The changes of the text, frame by frame, until `until` is shown (at most `limit` frames).
    std::vector<std::string> ShownUntil(const std::string& until, int limit)
    {
        // Only changes are kept: a count that stays on one number for three frames adds one entry.
        // The result is empty if `until` is shown already or the text does not change within the
        // limit, so callers check for that before using back().
        std::vector<std::string> shown;
        std::string last = Shown();
        for (int i = 0; i < limit && Shown() != until; ++i)
        {
            Step();
            if (Shown() != last)
                shown.push_back(last = Shown());
        }
        return shown;
    }

    TMPro::TextMeshProUGUI* m_Text = nullptr;
};

// ---- the currency counter

TEST_F(StorePageHelpersTest, ARisingBalanceCountsUpWithinAboutItsCountTimeAndEndsExact)
{
    Give("currency_gems", 1000);
    MakeCounter(1.0f);
    Step();
    EXPECT_EQ(Shown(), "1,000") << "the first frame shows the balance without counting";

    Give("currency_gems", 500); // one frame
    // 90 frames are 1.5 s at 60 frames a second, half a second more than the count time of 1 s.
    const std::vector<std::string> shown = ShownUntil("1,500", 90); // 1.5 s at most
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "1,500");
    // Three different texts mean at least two steps between 1,000 and the final 1,500.
    ASSERT_GE(shown.size(), 3u) << "counted, not jumped";
    int previous = 1000;
    // The last entry is left out, since it is the exact 1,500. The ones before may repeat or rise
    // but must stay below the target.
    for (size_t i = 0; i + 1 < shown.size(); ++i)
    {
        const int value = Value(shown[i]);
        EXPECT_GE(value, previous) << shown[i];
        EXPECT_LT(value, 1500) << shown[i];
        previous = value;
    }
    // Half a second more shows that the count does not run past its target or start again.
    Step(30);
    EXPECT_EQ(Shown(), "1,500");
}

TEST_F(StorePageHelpersTest, WithoutACountTimeTheNextReadWritesTheBalance)
{
    Give("currency_gems", 1000);
    MakeCounter(0.0f);
    Step();
    Give("currency_gems", 234567);
    // 0.2 s are 12 frames, so 14 leave two to spare. 1,000 + 234,567 = 235,567.
    const std::vector<std::string> shown = ShownUntil("235,567", 14); // one read: 0.2 s
    // Comparing the whole list also rules out an intermediate number, which would be an entry of
    // its own.
    EXPECT_EQ(shown, (std::vector<std::string>{"235,567"}));
}

TEST_F(StorePageHelpersTest, NothingIsShownOrCountedBeforeTheStoreKitIsReady)
{
    Give("currency_gems", 1000);
    // Cleared after the gems are given, so the balance is there and only the ready flag holds the
    // counter back.
    m_Store->m_KestroInitialised = false;
    cCurrencyBalance* counter = MakeCounter(1.0f);
    Step(30);
    EXPECT_EQ(Shown(), "-");
    // Time spent waiting must not pass into the timer, or the counter would begin with 0.5 s
    // already used.
    EXPECT_EQ(counter->m_Timer, 0.0f) << "no time counted";
    m_Store->m_KestroInitialised = true;
    Step();
    EXPECT_EQ(Shown(), "1,000") << "at once, no count";
    EXPECT_FALSE(counter->m_bAnimatingChange);
}

// ---- page visits

struct PageVisitCase
{
    // One page: the handler to call, the statistic it must raise and the mission event that must
    // follow that statistic.
    const char* name;
    void (cStorePageStats::*handler)();
    eIntStats stat;
    const char* missionEvent;
};

TEST_F(StorePageHelpersTest, EachPageHandlerCountsItsVisitAndChecksItsMissions)
{
    const PageVisitCase cases[] = {
        {"deals", &cStorePageStats::EnterDealsPage, INTSTAT_VISIT_STORE_PAGE_DEALS, "MISSION_EVENT_VISIT_STORE_PAGE_DEALS"},
        {"goodies", &cStorePageStats::EnterGoodiesPage, INTSTAT_VISIT_STORE_PAGE_GOODIES, "MISSION_EVENT_VISIT_STORE_PAGE_GOODIES"},
        {"characters", &cStorePageStats::EnterCharacterSelect, INTSTAT_VISIT_STORE_PAGE_CHARACTERSELECT,
         "MISSION_EVENT_VISIT_STORE_PAGE_CHARACTER_SELECT"},
        {"gadgets", &cStorePageStats::EnterGadgets, INTSTAT_VISIT_STORE_PAGE_GADGETS, "MISSION_EVENT_VISIT_STORE_PAGE_GADGETS"},
        {"areas", &cStorePageStats::EnterStartingAreas, INTSTAT_VISIT_STORE_PAGE_STARTINGAREAS,
         "MISSION_EVENT_VISIT_STORE_PAGE_STARTING_AREAS"},
    };
    cStorePageStats* stats = Add<cStorePageStats>(Obj("Store pages"));
    for (const PageVisitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new manager for each page, with one mission on that page's event. Its target of 1000
        // is far above the two visits, so the mission stays active and can be read below.
        cMissionManager* missions = MissionScreensTests::MakeMissionManager(
            MissionScreensTests::MissionXml(1, 1, c.missionEvent, 1000,
                                            "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>true</CountWhenInactive>"),
            m_Handles);
        (stats->*c.handler)();
        (stats->*c.handler)();
        // Two calls give 2 in each of the three periods; a handler that set the statistic instead
        // of adding to it would leave 1.
        for (const eStatPeriod period : {STATPERIOD_ALL_TIME, STATPERIOD_CURRENT_GAME, STATPERIOD_MISSION_STATS})
            EXPECT_EQ(m_Stats->GetIntStat(c.stat, period), 2) << "period " << period;
        EXPECT_EQ(missions->GetActiveMission(0)->GetCurrentCount(), 2) << "the mission read the statistic";
    }
    // Only its own statistic: the deals page was counted twice in all.
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_VISIT_STORE_PAGE_DEALS, STATPERIOD_ALL_TIME), 2);
}

// ---- the light and the exit

TEST_F(StorePageHelpersTest, TheMenuLightIsTheTaggedObjectsAndAMissingOneChangesNothing)
{
    ::Object* previousTags = ManagerPtrByIndex(kManagerIndexTagManager);
    // The test registers its tag in a tag manager of its own and puts that in the global slot, so
    // the shared one is not changed.
    auto* tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    tags->ResetDefaults();
    tags->RegisterTag(TagManager::kFirstUserTag, cStoreLightChange::kLightTag);
    SetManagerPtrByIndex(kManagerIndexTagManager, tags);

    cStoreLightChange* change = Add<cStoreLightChange>(Obj("Store light"));
    change->ChangeLightToMenu(true); // no tagged object yet
    EXPECT_FALSE(change->m_LightingAdjustment);

    GameObject& sun = Obj("Sun");
    sun.SetTag(TagManager::kFirstUserTag);
    cLightAdjustment* light = Add<cLightAdjustment>(sun);
    change->ChangeLightToMenu(true);
    EXPECT_EQ(change->m_LightingAdjustment.Get(), light);
    EXPECT_TRUE(light->m_GoingInToMenu);
    EXPECT_EQ(light->m_SwitchTimer, 0.0f) << "not instant";
    change->ChangeLightToMenu(false);
    EXPECT_TRUE(light->m_LeavingMenu);

    // The old manager goes back before this one is destroyed, so the slot does not point at a
    // destroyed object. The checks above are EXPECTs, which do not leave the function when they
    // fail; an ASSERT there would skip this restore.
    SetManagerPtrByIndex(kManagerIndexTagManager, previousTags);
    DestroySingleObject(tags);
}

TEST_F(StorePageHelpersTest, LeavingTheStoreShowsTheEquippedCharacterWithoutAFidget)
{
    cShopExit* exit = Add<cShopExit>(Obj("Shop exit"));
    exit->OnShopExit(); // no results character: only the runner's shader
    c3DMenuCharacter* results = Add<c3DMenuCharacter>(Obj("Results character"));
    exit->m_ResultsCharacter = results;
    m_Player->GetSaveData()->m_EquippedCharacter = AgentRezur;
    exit->OnShopExit();
    // One and not two: the first exit ran before the results character was assigned.
    EXPECT_EQ(results->m_ChangeCount, 1);
    EXPECT_EQ(results->m_CharacterSelected, AgentRezur);
    EXPECT_FALSE(results->m_bDoFidget);
}
} // namespace
