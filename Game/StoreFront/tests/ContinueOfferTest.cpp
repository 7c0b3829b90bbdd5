// The continue offer over the run's real managers in a test level with the game's catalogue: the
// continue cell's price and type for each way a continue is paid (the doubling held at the
// largest int), what a purchase takes, counts and reports in which order, the short purchase
// handed to the not-enough-currency flow, and the page's one- or two-button layout with the video
// continue and the replayed purchase.
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/tests/MissionScreensTestSupport.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/StoreFront/ContinueButtonChoice.h"
#include "Game/StoreFront/StoreItemContinue.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"

#include <limits>

namespace
{
using namespace RunTests;
using ContinueStrings = std::vector<std::string>;

// Every test here starts from a runner that has just died, with the call log, the analytics events
// and the ad calls emptied, so whatever a test finds in them it caused itself. Prices, balances
// and counters belong to the run's own managers; a test sets the game's fields directly, refreshes
// a cell and reads the result back.
class ContinueOfferTest : public RunTest
{
protected:
    // The order matters: the level must exist before its runner, game and store are filled in, and
    // the run must start and die before the logs are cleared, or its own calls would be taken for
    // the test's.
    void SetUp() override
    {
        RunTest::SetUp();
        // The price text is the text kit's.
        LoadUiLibraryScripts();
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(), {kTextComponentsAssemblyFileName});
        RegisterUIInternalCalls();
        RegisterTextGeneratorInternalCalls();
        MakeLevel();
        // All eight entries hold the same one second, so the wait after the death does not depend
        // on which entry the death reads.
        auto* times = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 8));
        for (int i = 0; i < 8; ++i)
            (*times)[i] = 1.0f;
        m_Runner->m_fAnimationTime = times;
        // The resume closes the run's gestures: the input manager sits on an object that never wakes.
        ::GameObject& idle = Native("Idle managers", false);
        m_Game->m_InputManager = AddScript<cInputManager>(idle);
        // The video's sound switch saves the setting: saves are counted, not written.
        auto* saves = static_cast<cSaveDataManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataManager>()));
        // The handle keeps the save manager alive for the garbage collector while the test reaches
        // it through plain C++ pointers.
        m_Handles.push_back(Managed::GCHandleNew(saves));
        saves->m_RegistrationComplete = saves->m_KeysChecked = saves->m_KeysValid = true;
        cSaveDataManager::m_Instance = saves;
        // Cells refresh as they are enabled once the store is up.
        m_Store->m_KestroInitialised = true;
        ::GameObject& analytics = Native("Analytics", true);
        m_Analytics = AddScript<cAnalyticsManager>(analytics);
        Step();
        // A run that has died: the game-over page's countdown would be running now.
        m_Game->StartIntroRun();
        Step(30);
        m_Game->SetRunnerDead(true, eAnimationTime::DEATH_HIT);
        // Enough frames for the one-second death to run out; the assertion below stops the set-up
        // if the game still counts as running, since the continue tests would then start from the
        // wrong state.
        Step(70);
        ASSERT_FALSE(m_Game->IsRunnerMode());
        // Resumed() searches this log for the continue button's call, so it has to be empty before
        // a test begins.
        RunCallLog().clear();
        cAnalyticsManager::LoggedEvents().clear();
        AdFrameworkManager::Calls().clear();
        // The event is static and outlives a test, so handlers are dropped both here and in
        // TearDown.
        Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Clear();
    }
    // The statics are cleared before the base class takes the level down, so none of them is left
    // pointing at an object of a finished test. The short-purchase test's handler also writes to a
    // vector local to that test, so it must not stay subscribed.
    void TearDown() override
    {
        Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Clear();
        cAnalyticsManager::s_Instance = nullptr;
        cSaveDataManager::m_Instance = nullptr;
        RunTest::TearDown();
    }

    // A UI object under parent (when given) before anything wakes on it.
    ::GameObject& UIObject(const char* name, ::GameObject* parent = nullptr, bool active = true)
    {
        ::GameObject* made = CreateGameObject(name, active ? 1 : 0, 0, "RectTransform", nullptr);
        m_RunObjects.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        return *made;
    }
    // A continue cell with its price text, under parent when given.
    cStoreItemContinue* Cell(const char* itemId, ::GameObject* parent = nullptr)
    {
        ::GameObject& object = UIObject("Continue cell", parent);
        ::GameObject& price = UIObject("Price", &object);
        // The holder is a plain managed object and not a script on a game object, so it is
        // constructed directly and kept alive by a handle; only the text it points to sits on the
        // price object.
        auto* holder = static_cast<cTemporaryTextHolder*>(Managed::ObjectNewConstructed(Managed::ClassOf<cTemporaryTextHolder>()));
        m_Handles.push_back(Managed::GCHandleNew(holder));
        holder->m_TextMeshPro = AddScript<TMPro::TextMeshProUGUI>(price);
        // The script is added before its price text and item id are set, so on an active object it
        // may wake without them. Tests that check the price of such a cell therefore call
        // Refresh() first. Under an inactive page the cell wakes later, with both in place.
        auto* cell = AddScript<cStoreItemContinue>(object);
        cell->m_PriceText = holder;
        cell->m_KestroItemID = S(itemId);
        return cell;
    }
    // The frame after the gift lets the store's followers see the new balance. Tests that give
    // something and then compare events clear the event log after the gift, so the gift cannot
    // appear among them.
    void Give(const char* itemId, int amount)
    {
        m_Store->GiveItemForFree(S(itemId), amount, S("test"));
        Step();
    }
    int Balance(const char* itemId) { return m_Store->GetItemBalance(S(itemId)); }
    static std::string Price(cStoreItemContinue* cell) { return T(cell->m_PriceText->get_text()); }
    // The events logged since the set-up as "name" or "name amount" followed by the pairs.
    static ContinueStrings Events()
    {
        // Each event becomes one string, so a whole sequence can be compared at once and a wrong
        // order fails as clearly as a wrong value. A spend of 2 reads "Spent IGC -
        // currency_microfilms 2 [Type=Continue]".
        ContinueStrings events;
        for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
        {
            std::string line = event.m_Name;
            // An event without an amount gets no number at all, which keeps it distinct from an
            // amount of 0. The cast drops any fraction.
            if (event.m_HasAmount)
                line += " " + std::to_string(static_cast<int>(event.m_Amount));
            for (const auto& [key, value] : event.m_Pairs)
                line += " [" + key + "=" + value + "]";
            events.push_back(line);
        }
        return events;
    }
    // The cell's buy button, then a frame; a script error fails the test with its message.
    void Buy(cStoreItemContinue* cell)
    {
        // The raised error is caught and turned into a test failure with its class and message, so
        // the checks after the purchase still run and show how far it got.
        const StoreKitScriptTests::RaisedError raised = StoreKitScriptTests::CatchRaised([&] { cell->PurchaseItem(); });
        EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
        Step();
    }
    // This looks for the call in the log and not at the game's state, so it stays true for the
    // rest of the test once a resume has happened.
    bool Resumed() const { return Logged("cEasyMenu.ButtonContinuePressed"); }
    // Taken from the run's own stats, because the distance covered before the death decides the
    // category; the expected event text then follows it without a fixed string.
    std::string Bucket() { return T(m_Stats->GetDistanceRunCategory()); }

    cAnalyticsManager* m_Analytics = nullptr;
};

// ---- the price and type

struct sContinuePriceCase
{
    const char* name;
    const char* itemId;
    bool perk;
    // Counts continues of every kind, while paidContinues counts those paid with currency. The two
    // differ after a video continue: 1 used and 0 paid ends the perk's free continue but leaves
    // the price at 1.
    int continuesUsed;
    int paidContinues;
    int owned;
    // The cost and type the cell holds before the refresh. They mostly differ from the expected
    // ones, so a refresh that changes nothing fails; where they agree, as with the zero-priced
    // good's type, the case shows that the old value is kept.
    int presetCost;
    const char* presetType;
    const char* text;
    const char* type;
    int cost;
};

class ContinuePriceTest : public ContinueOfferTest, public testing::WithParamInterface<sContinuePriceCase>
{
};

TEST_P(ContinuePriceTest, TheCellShowsThePriceAndTypeOfTheNextContinue)
{
    const sContinuePriceCase& c = GetParam();
    if (c.perk)
        m_Perks->SetPerk(Brisko_Gold);
    // The game's fields are set directly instead of playing through the continues, which lets a
    // case start at 40 paid ones.
    m_Game->m_ContinueUsed = c.continuesUsed;
    m_Game->m_PaidContinuesUsed = c.paidContinues;
    if (c.owned > 0)
        Give("Continue_Running", c.owned);
    // The cell is made after the perk, the counters and the owned continues are in place, and its
    // preset values are written last, so nothing but the Refresh() below can replace them.
    cStoreItemContinue* cell = Cell(c.itemId);
    cell->m_CurrentCost = c.presetCost;
    cell->m_ContinueType = S(c.presetType);
    cell->Refresh();
    EXPECT_EQ(Price(cell), c.text);
    EXPECT_EQ(T(cell->m_ContinueType), c.type);
    EXPECT_EQ(cell->m_CurrentCost, c.cost);
}

// 2147483647, the highest price a cell can hold. From a base of 1, 31 doublings would give
// 2147483648, one too many for an int32_t, so the price stops here.
constexpr int kContinueHeldCost = std::numeric_limits<int32_t>::max();

// Base price one microfilm. The catalogue's jetpack costs nothing: free, the type as it was. An
// empty id keeps the cost it has.
INSTANTIATE_TEST_SUITE_P(
    Continues, ContinuePriceTest,
    testing::Values(sContinuePriceCase{"FirstPaid", "Continue_Running", false, 0, 0, 0, 0, "Owned", "1", "Purchased", 1},
                    sContinuePriceCase{"SecondPaid", "Continue_Running", false, 1, 1, 0, 0, "Owned", "2", "Purchased", 2},
                    sContinuePriceCase{"ThirdPaid", "Continue_Running", false, 2, 2, 0, 0, "Owned", "4", "Purchased", 4},
                    sContinuePriceCase{"ThirtyOnePaidHeld", "Continue_Running", false, 31, 31, 0, 0, "Owned", "2147483647",
                                       "Purchased", kContinueHeldCost},
                    sContinuePriceCase{"FortyPaidHeld", "Continue_Running", false, 40, 40, 0, 0, "Owned", "2147483647",
                                       "Purchased", kContinueHeldCost},
                    sContinuePriceCase{"PerkFirstContinue", "Continue_Running", true, 0, 0, 0, 5, "Purchased", "FREE", "Perk", 0},
                    sContinuePriceCase{"PerkAfterAVideoContinue", "Continue_Running", true, 1, 0, 0, 0, "Perk", "1", "Purchased", 1},
                    sContinuePriceCase{"Owned", "Continue_Running", false, 1, 1, 2, 5, "Purchased", "FREE", "Owned", 0},
                    sContinuePriceCase{"PerkBeforeOwned", "Continue_Running", true, 0, 0, 1, 0, "Purchased", "FREE", "Perk", 0},
                    sContinuePriceCase{"ZeroPriced", "Upgrade_Jetpack", false, 0, 3, 0, 5, "Owned", "FREE", "Owned", 0},
                    sContinuePriceCase{"EmptyIdKeepsTheCost", "", false, 0, 0, 0, 7, "Owned", "7", "Purchased", 7}),
    [](const testing::TestParamInfo<sContinuePriceCase>& info) { return std::string(info.param.name); });

TEST(ContinueCostTest, DoublesPerPaidContinueAndHoldsAtTheLargestInt)
{
    struct Case
    {
        int32_t base, paid, cost;
    };
    // 30 doublings of 1 give 1073741824, the last exact power that fits. A base of 3 passes the
    // limit at the same count, since 3 * 1073741824 is 3221225472, so the limit depends on the
    // product and not on the count alone. Counts of 32 and 1000 are more than a 32-bit shift
    // allows and must still give the held price. A base of 0 stays 0 however often it is doubled.
    const Case cases[] = {{1, 0, 1},   {1, 1, 2},           {1, 2, 4},           {1, 30, 1 << 30},
                          {1, 31, kContinueHeldCost},       {1, 32, kContinueHeldCost},
                          {1, 1000, kContinueHeldCost},     {3, 30, kContinueHeldCost},
                          {0, 40, 0},  {5, 0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(cStoreItemContinue::ContinueCost(c.base, c.paid), c.cost) << c.base << " after " << c.paid;
}

// ---- the purchase

TEST_F(ContinueOfferTest, ASecondPaidContinueTakesTheDoubledPriceCountsReportsAndResumes)
{
    // The mission keeps its count between games, so the count expected further down is the
    // all-time microfilms spent and not this run's alone.
    cMissionManager* missions = MissionScreensTests::MakeMissionManager(
        MissionScreensTests::MissionXml(1, 1, "MISSION_EVENT_SPEND_MICROFILMS", 1000,
                                        "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>true</CountWhenInactive>"),
        m_Handles);
    // One paid continue doubles the base price of 1 once, so this one costs 2. Of the 3 microfilms
    // given below, 1 is left.
    m_Game->m_ContinueUsed = 1;
    m_Game->m_PaidContinuesUsed = 1;
    Give("currency_microfilms", 3);
    // The figures before the purchase, in the order all time, this run's default period, mission
    // stats. The checks below compare differences, so whatever the set-up already counted does not
    // matter.
    const int spentBefore[] = {Stat(INTSTAT_MICROFILMS_SPENT, STATPERIOD_ALL_TIME), Stat(INTSTAT_MICROFILMS_SPENT),
                               Stat(INTSTAT_MICROFILMS_SPENT, STATPERIOD_MISSION_STATS)};
    cStoreItemContinue* cell = Cell("Continue_Running");
    cell->Refresh();
    ASSERT_EQ(Price(cell), "2");
    // Cleared after the gift and the refresh, so the exact list compared below holds the
    // purchase's events alone.
    cAnalyticsManager::LoggedEvents().clear();
    Buy(cell);
    EXPECT_EQ(Balance("currency_microfilms"), 1);
    // Both counters go up for a paid continue: the paid one sets the next price, the other one
    // ends the perk's free first continue.
    EXPECT_EQ(m_Game->GetPaidContinuesUsed(), 2);
    EXPECT_EQ(m_Game->GetContinuesUsed(), 2);
    EXPECT_TRUE(Resumed());
    EXPECT_EQ(Stat(INTSTAT_MICROFILMS_SPENT, STATPERIOD_ALL_TIME), spentBefore[0] + 2);
    EXPECT_EQ(Stat(INTSTAT_MICROFILMS_SPENT), spentBefore[1] + 2);
    EXPECT_EQ(Stat(INTSTAT_MICROFILMS_SPENT, STATPERIOD_MISSION_STATS), spentBefore[2] + 2);
    // The mission reads the stat, so its count includes this purchase only if the stat was raised
    // before the missions were checked; the other order would leave it 2 behind.
    EXPECT_EQ(missions->GetActiveMission(0)->GetCurrentCount(), spentBefore[0] + 2) << "missions checked after the stat";
    // The spend first; the continue's count read after the resume.
    EXPECT_EQ(Events(), (ContinueStrings{"Spent IGC - currency_microfilms 2 [Type=Continue]",
                                         "Continue [Type=Purchased] [Purchased=2] [Distance=" + Bucket() + "]"}));
    EXPECT_EQ(m_Audio->m_LastSound, UI_PURCHASE) << "after the resume's own sound";
    EXPECT_FALSE(cell->HasAttemptedToBuy());
}

// A cell naming a good priced in gems (the airdrop, 2000) pays in gems and counts the gems spent.
TEST_F(ContinueOfferTest, AContinuePricedInGemsCountsTheGemsSpent)
{
    Give("currency_gems", 2500);
    // Both currencies' counters are noted, so the test can show that the gems rose by 2000 and
    // that the microfilms did not move.
    const int gemsBefore = Stat(INTSTAT_GEMS_SPENT, STATPERIOD_ALL_TIME);
    const int microfilmsBefore = Stat(INTSTAT_MICROFILMS_SPENT, STATPERIOD_ALL_TIME);
    cStoreItemContinue* cell = Cell("Boost_AirDrop");
    cell->Refresh();
    ASSERT_EQ(Price(cell), "2000");
    cAnalyticsManager::LoggedEvents().clear();
    Buy(cell);
    EXPECT_EQ(Balance("currency_gems"), 500);
    EXPECT_EQ(Stat(INTSTAT_GEMS_SPENT, STATPERIOD_ALL_TIME), gemsBefore + 2000);
    EXPECT_EQ(Stat(INTSTAT_MICROFILMS_SPENT, STATPERIOD_ALL_TIME), microfilmsBefore);
    // The paid count goes up whichever currency was used.
    EXPECT_EQ(m_Game->GetPaidContinuesUsed(), 1);
    // front() on an empty vector is undefined, so the test stops here when nothing was logged.
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().front(), "Spent IGC - currency_gems 2000 [Type=Continue]");
}

TEST_F(ContinueOfferTest, AShortPurchaseOpensTheCantAffordFlowAndIsRemembered)
{
    // The handler below captures nothing, so it reaches this test's vector through a static
    // pointer that is set again on each run of the test.
    static ContinueStrings* s_ContinueCantAfford = nullptr;
    ContinueStrings cantAfford;
    s_ContinueCantAfford = &cantAfford;
    Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Add(
        m_Store, [](Managed::ObjectHeader*, Managed::StringObject* item, Managed::StringObject* currency, int32_t price, int32_t shortfall) {
            // The four values in one string: with a price of 2 and a balance of 1, the shortfall
            // reported is 1.
            s_ContinueCantAfford->push_back(T(item) + " " + T(currency) + " " + std::to_string(price) + " " + std::to_string(shortfall));
        });
    m_Game->m_ContinueUsed = 1;
    m_Game->m_PaidContinuesUsed = 1;
    Give("currency_microfilms", 1);
    cStoreItemContinue* cell = Cell("Continue_Running");
    cell->Refresh();
    cAnalyticsManager::LoggedEvents().clear();
    cell->PurchaseItem();
    Step();
    EXPECT_EQ(cantAfford, (ContinueStrings{"Continue_Running currency_microfilms 2 1"}));
    // The cell remembers the failed attempt so that the page can buy again once the player has the
    // currency.
    EXPECT_TRUE(cell->HasAttemptedToBuy());
    // The button's own sound is the last one played; the purchase sound belongs to a purchase that
    // went through.
    EXPECT_EQ(m_Audio->m_LastSound, UI_BUTTON_PRESS);
    EXPECT_FALSE(Resumed());
    EXPECT_EQ(Balance("currency_microfilms"), 1);
    EXPECT_EQ(m_Game->GetPaidContinuesUsed(), 1);
    // Neither a spend nor a continue may be reported when the player could not pay.
    EXPECT_TRUE(Events().empty());
    // A disabled and enabled cell forgets it.
    ::GameObject& object = *static_cast<::Component*>(static_cast<Managed::WrapperObject*>(
                                                           static_cast<OrvexEngine::Component*>(cell))->m_CachedPtr)
                                 ->GetGameObjectPtr();
    // Switching the whole object off and on disables and enables the cell, as closing and
    // reopening the page would. The check covers the two together, not which of them clears the
    // attempt.
    object.Deactivate();
    object.Activate();
    EXPECT_FALSE(cell->HasAttemptedToBuy());
}

// A free continue: what the cell takes and reports (perk before an owned continue).
struct sFreeContinueCase
{
    const char* name;
    bool perk;
    int owned;
    // Owned continues left after the purchase: 2 become 1 when one is used, while 1 stays 1 when
    // the perk pays.
    int ownedAfter;
    // Expected both as the event's type and as the name of its count, so "Perk" gives [Type=Perk]
    // [Perk=1].
    const char* type;
};

class FreeContinueTest : public ContinueOfferTest, public testing::WithParamInterface<sFreeContinueCase>
{
};

TEST_P(FreeContinueTest, TakesNoCurrencyAndReportsItsType)
{
    const sFreeContinueCase& c = GetParam();
    if (c.perk)
        m_Perks->SetPerk(Brisko_Gold);
    if (c.owned > 0)
        Give("Continue_Running", c.owned);
    // Five microfilms are more than a first continue costs, so an unchanged balance shows that the
    // cell chose the free way although the player could have paid.
    Give("currency_microfilms", 5);
    cStoreItemContinue* cell = Cell("Continue_Running");
    cell->Refresh();
    ASSERT_EQ(Price(cell), "FREE");
    cAnalyticsManager::LoggedEvents().clear();
    cell->PurchaseItem();
    Step();
    EXPECT_EQ(Balance("Continue_Running"), c.ownedAfter);
    EXPECT_EQ(Balance("currency_microfilms"), 5);
    // A free continue must not count as paid, or the next paid one would start at a doubled price.
    EXPECT_EQ(m_Game->GetPaidContinuesUsed(), 0);
    EXPECT_TRUE(Resumed());
    EXPECT_EQ(Events(), (ContinueStrings{"Continue [Type=" + std::string(c.type) + "] [" + c.type + "=1] [Distance=" + Bucket() + "]"}));
    EXPECT_EQ(m_Audio->m_LastSound, UI_PURCHASE);
}

// With the perk's free continue an owned one is kept for later.
INSTANTIATE_TEST_SUITE_P(Kinds, FreeContinueTest,
                         testing::Values(sFreeContinueCase{"Perk", true, 0, 0, "Perk"},
                                         sFreeContinueCase{"Owned", false, 2, 1, "Owned"},
                                         sFreeContinueCase{"PerkKeepsTheOwnedContinue", true, 1, 1, "Perk"}),
                         [](const testing::TestParamInfo<sFreeContinueCase>& info) { return std::string(info.param.name); });

TEST_F(ContinueOfferTest, AnIdThatNamesNoPurchasableItemBuysNothing)
{
    // An empty id, an id the store does not know, and a currency, which the store knows by balance
    // but does not sell as an item.
    for (const char* id : {"", "no_such_item", "currency_microfilms"})
    {
        SCOPED_TRACE(id);
        cStoreItemContinue* cell = Cell(id);
        // With a cost of 0 the refusal cannot come from being short of currency; it has to come
        // from the id.
        cell->m_CurrentCost = 0;
        EXPECT_FALSE(cell->CanAfford());
        cell->PurchaseItem();
        Step();
        EXPECT_FALSE(Resumed());
        // A refused id is not remembered as an attempt, unlike a purchase the player could not pay
        // for, so there is nothing to replay.
        EXPECT_FALSE(cell->HasAttemptedToBuy());
    }
    EXPECT_TRUE(Events().empty());
}

// ---- the page's layout, the video and the replayed purchase

class ContinueChoiceTest : public ContinueOfferTest
{
protected:
    // The page is created inactive and everything is added under it, so the cells and the choice
    // script first wake in Show(), with their ids and holders already set.
    void SetUp() override
    {
        ContinueOfferTest::SetUp();
        m_Page = &UIObject("GameOver", nullptr, false);
        m_One = &UIObject("One button", m_Page);
        m_Two = &UIObject("Two buttons", m_Page);
        m_OneCell = Cell("Continue_Running", m_One);
        m_TwoCell = Cell("Continue_Running", m_Two);
        m_Choice = AddScript<cContinueButtonChoice>(*m_Page);
        m_Choice->m_OneButtonHolder = UiEventTest::UiWorld::Wrap(*m_One);
        m_Choice->m_TwoButtonHolder = UiEventTest::UiWorld::Wrap(*m_Two);
    }
    // The page shown again, as each death shows it.
    void Show()
    {
        // The layout is chosen as the page is enabled, so a page already on show has to go off
        // first. On the first call it is inactive anyway and this changes nothing.
        m_Page->Deactivate();
        m_Page->Activate();
    }
    // Gives 1 or 2 when exactly one layout is showing and 0 when both or neither are, so a broken
    // layout matches no expected count.
    int Buttons() const
    {
        const bool one = m_One->IsActive(), two = m_Two->IsActive();
        return one && !two ? 1 : !one && two ? 2 : 0;
    }

    ::GameObject* m_Page = nullptr;
    ::GameObject* m_One = nullptr;
    ::GameObject* m_Two = nullptr;
    cStoreItemContinue* m_OneCell = nullptr;
    cStoreItemContinue* m_TwoCell = nullptr;
    cContinueButtonChoice* m_Choice = nullptr;
};

TEST_F(ContinueChoiceTest, OneButtonUnlessAnUnusedVideoIsTheOnlyFreeContinue)
{
    struct Case
    {
        const char* name;
        bool perk;
        int owned;
        bool video;
        bool videoUsed;
        int buttons;
    };
    // The cases build on each other: the perk, then an owned continue, then neither.
    const Case cases[] = {
        {"Perk", true, 0, true, false, 1},          {"PerkAndOwned", true, 1, true, false, 1},
        {"Owned", false, 1, true, false, 1},         {"VideoUnused", false, 0, true, false, 2},
        {"VideoUsed", false, 0, true, true, 1},      {"NoVideo", false, 0, false, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The perk is written directly, and anew for each case, so that none carries over from the
        // case before.
        m_Perks->m_CurrentPerk = c.perk ? PERK_TYPE_FIRST_CONTINUE_FREE : PERK_TYPE_NONE;
        // The balance does carry over, so each case gives or takes just the difference. Going
        // through the list the targets are 0, 1, 1, 0, 0, 0: one continue is given for the second
        // case and taken back for the fourth.
        const int owned = Balance("Continue_Running");
        if (owned < c.owned)
            Give("Continue_Running", c.owned - owned);
        else if (owned > c.owned)
        {
            m_Store->TakeItem(S("Continue_Running"), owned - c.owned, S(""));
            Step();
        }
        // Both video fields are set before Show(), because that is when the layout is chosen. An
        // available video that was already used counts the same as no video: one button.
        m_Ads->m_bRewardedVideoAvailable = c.video;
        m_Game->m_bVideoContinueUsed = c.videoUsed;
        Show();
        EXPECT_EQ(Buttons(), c.buttons);
    }
}

TEST_F(ContinueChoiceTest, AnUnsetHolderLeavesTheLayoutAsItIs)
{
    m_Ads->m_bRewardedVideoAvailable = true;
    // One missing holder is enough to stop the choice: the other is still set, yet both layouts
    // stay active as they were created.
    m_Choice->m_OneButtonHolder = nullptr;
    Show();
    EXPECT_TRUE(m_One->IsActive());
    EXPECT_TRUE(m_Two->IsActive());
    EXPECT_TRUE(AdFrameworkManager::Calls().empty()) << "nothing was asked";
}

TEST_F(ContinueChoiceTest, TheVideoContinueResumesAtOnceAndIsOfferedOncePerRun)
{
    m_Ads->m_bRewardedVideoAvailable = true;
    Show();
    ASSERT_EQ(Buttons(), 2);
    // Showing the page asks the ads about the video, so those calls are cleared to leave the
    // button's own request.
    AdFrameworkManager::Calls().clear();
    const StoreKitScriptTests::RaisedError raised = StoreKitScriptTests::CatchRaised([&] { m_Choice->VideoButtonPressed(); });
    ASSERT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
    EXPECT_EQ(AdFrameworkManager::Calls(), (ContinueStrings{"ShowRewardedVideo Continue Continue"}));
    // No frame is stepped between the press and this check, so the resume has to happen within the
    // button call itself.
    EXPECT_TRUE(Resumed()) << "without waiting for the video";
    // This flag, and not the video's availability, brings back the single button at the next
    // death: the ads still offer a video then.
    EXPECT_TRUE(m_Game->m_bVideoContinueUsed);
    EXPECT_EQ(Events(), (ContinueStrings{"Continue [Type=Watched] [Watched=1] [Distance=" + Bucket() + "]"}));
    EXPECT_EQ(m_Audio->m_LastSound, UI_BUTTON_PRESS);
    Show(); // the next death
    EXPECT_EQ(Buttons(), 1);
}

TEST_F(ContinueChoiceTest, AFailedPurchaseIsBoughtOnRequestOnceThePlayerCanPay)
{
    Show();
    ASSERT_EQ(Buttons(), 1);
    EXPECT_FALSE(m_Choice->HasAttemptedToBuy());
    // The first continue costs 1 and the balance is 0, so the purchase fails and the cell
    // remembers it.
    m_OneCell->PurchaseItem(); // no microfilms
    Step();
    // The page keeps no attempt of its own; it asks the cell of the layout on show.
    EXPECT_TRUE(m_Choice->HasAttemptedToBuy());
    EXPECT_TRUE(m_Choice->m_OneButtonContinueItem.Get() == m_OneCell) << "found on first need";
    // Exactly the price of 1, so the balance of 0 at the end shows that the replayed purchase was
    // charged once.
    Give("currency_microfilms", 1);
    m_Choice->RequestPurchase();
    Step();
    EXPECT_TRUE(Resumed());
    EXPECT_EQ(m_Game->GetPaidContinuesUsed(), 1);
    EXPECT_EQ(Balance("currency_microfilms"), 0);
    // A replayed purchase that succeeds also clears the attempt, so a second request would not buy
    // another continue.
    EXPECT_FALSE(m_Choice->HasAttemptedToBuy());
}

TEST_F(ContinueChoiceTest, AFailedPurchaseIsForgottenWhenThePlayerStillCannotPay)
{
    // The two-button layout's cell, found when the one-button holder is off.
    m_Ads->m_bRewardedVideoAvailable = true;
    Show();
    ASSERT_EQ(Buttons(), 2);
    m_TwoCell->PurchaseItem();
    Step();
    EXPECT_TRUE(m_Choice->HasAttemptedToBuy());
    EXPECT_TRUE(m_Choice->m_TwoButtonContinueItem.Get() == m_TwoCell);
    EXPECT_FALSE(m_Choice->m_OneButtonContinueItem) << "the inactive layout is not looked at";
    // The balance is still 0, so the request drops the attempt instead of keeping it for later;
    // otherwise currency earned afterwards could be spent on a continue the player no longer asked
    // for.
    m_Choice->RequestPurchase();
    Step();
    EXPECT_FALSE(m_Choice->HasAttemptedToBuy());
    EXPECT_FALSE(Resumed());
    // A cell's attempt on the hidden layout is not the page's.
    m_OneCell->SetAttemptedToBuy(true);
    EXPECT_FALSE(m_Choice->HasAttemptedToBuy());
}
} // namespace
