// The single-use cells over the run's real managers in a test level and the started store with the
// game's catalogue: the start buttons' multiplier and airdrop use an owned unit, or buy one and use
// it, or hand over to the not-enough-currency event; the in-run drone adds a drone use; the store's
// drone describes its duration; the briefcase cell's guard and its hand-over; the special cell's
// event and timed refresh. Frames of the economy tests' fixed length.
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Economy/StoreEventHandler.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/StoreFront/SingleUseStoreItems.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"

namespace
{
using namespace RunTests;

// The scene's listener on the special cell's success event: counts the calls.
struct SpecialItemProbe : OrvexEngine::MonoBehaviour
{
    // Shared by all probe instances and kept between tests in the same process, so a test sets it
    // to 0 before it counts.
    static inline int s_Heard = 0;
    void Succeeded() { ++s_Heard; }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        // The special item test searches the class's method records for the text "Succeeded", so
        // the name registered here and the one compared there must stay the same.
        ClassBuilder<SpecialItemProbe>(kGameAssemblyFileName, "", "SpecialItemProbe", ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&SpecialItemProbe::Succeeded>("Succeeded")
            .Done();
    }
};

// Shared fixture: it adds the text components, the purchase event handler, a popup manager and a
// record of the not-enough-currency events to the run's world. Tests then make a cell, give items
// or gems, tap, and step frames until the outcome shows.
class SingleUseStoreItemsTest : public RunTest
{
protected:
    void SetUp() override
    {
        // Must come first: the store and the handle list that the lines below use belong to the
        // base fixture.
        RunTest::SetUp();
        // The text kit's components for the cells' texts.
        LoadUiLibraryScripts();
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(), {kTextComponentsAssemblyFileName});
        RegisterUIInternalCalls();
        RegisterTextGeneratorInternalCalls();
        RegisterShaderInternalCalls();
        RegisterTextureInternalCalls();
        RegisterSpriteInternalCalls();
        m_Store->m_KestroInitialised = true;
        // Purchases end through the store's event handler, as the manager's start makes it.
        Quillon::cQuilStoreManager::handler = Quillon::StoreEventHandler::New();
        // The handle keeps the handler alive for the collector whatever else refers to it.
        m_Handles.push_back(Managed::GCHandleNew(Quillon::cQuilStoreManager::handler));
        // The event is static, so it is emptied before the listener is added; a listener left in
        // place would record each event twice and break the exact list comparisons.
        Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Clear();
        Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Add(nullptr, &HearCantAfford);
        CantAfford().clear();
        MakeLevel();
        ::GameObject& idle = Native("Idle managers", false);
        m_Popups = AddScript<cPopupManager>(idle);
        cPopupManager::m_Instance = m_Popups;
        Step(3); // the starts
        // The starts may log calls of their own. Tests take a non-empty log as the sign that a
        // purchase has ended, so it has to be empty when they begin.
        RunCallLog().clear();
    }

    // The static event and both static instances are reset before the base takes the world down,
    // so none of them still points at this test's objects afterwards. The mystery box instance is
    // set by a single test but cleared here for every one.
    void TearDown() override
    {
        Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Clear();
        cPopupManager::m_Instance = nullptr;
        cMysteryBoxManager::s_Instance = nullptr;
        RunTest::TearDown();
    }

    // A function-local static, because the listener is registered without a target object and
    // cannot reach a fixture member. It outlives the test, which is why SetUp empties it.
    static std::vector<std::string>& CantAfford()
    {
        static std::vector<std::string> s_Heard;
        return s_Heard;
    }
    static void HearCantAfford(Managed::ObjectHeader*, Managed::StringObject* item, Managed::StringObject* currency, int32_t cost, int32_t)
    {
        // One entry per event, as item, currency and cost: a cost of 50 gems for the drone would
        // read "Standard_Drone currency_gems 50". The last argument is left out.
        CantAfford().push_back(T(item) + " " + T(currency) + " " + std::to_string(cost));
    }

    template <class Cell>
    Cell* MakeCell(const char* itemId)
    {
        Cell* cell = AddScript<Cell>(Native("Cell", true));
        // The id is set only after AddScript has returned, so nothing that runs inside that call
        // can use it. Tests that need the cell drawn call Refresh themselves.
        cell->m_KestroItemID = S(itemId);
        return cell;
    }
    cTemporaryTextHolder* Holder(const char* name)
    {
        auto* holder = static_cast<cTemporaryTextHolder*>(Managed::ObjectNewConstructed(Managed::ClassOf<cTemporaryTextHolder>()));
        // The holder is a plain managed object that nothing refers to until the test stores it in
        // a cell. The handle is taken before the next allocation so that it cannot be collected in
        // between.
        m_Handles.push_back(Managed::GCHandleNew(holder));
        holder->m_TextMeshPro = AddScript<TMPro::TextMeshProUGUI>(Native(name, false));
        return holder;
    }
    static int32_t PriceOf(const char* itemId)
    {
        auto* good = KestroKit::Internal::CastTo<KestroKit::VirtualGood>(KestroKit::StoreInfo::GetItemByItemId(itemId));
        // An unchecked cast: the id must name a good that is bought with a virtual item. The
        // expectation below then confirms that the currency is gems, without stopping the test.
        auto* price = static_cast<KestroKit::PurchaseWithVirtualItem*>(good->m_PurchaseType);
        EXPECT_EQ(T(price->TargetItemId), "currency_gems") << itemId << ": the tests pay in gems";
        return price->Amount;
    }
    void Give(const char* itemId, int amount)
    {
        // Adds to the balance and never lowers it. An amount of 0 gives nothing but still steps
        // one frame, so cases with no owned units go through the same call.
        if (amount > 0)
            m_Store->GiveItemForFree(S(itemId), amount, S("test"));
        Step();
    }
    int Balance(const char* itemId) { return m_Store->GetItemBalance(S(itemId)); }
    // Frames until the condition holds, at most `limit`; whether it did.
    template <typename Condition>
    bool StepUntil(Condition condition, int limit = 120)
    {
        // The condition is tested before each frame, so one that already holds costs no frame. It
        // is evaluated again for the result: with a limit of 3 that never succeeds, it runs four
        // times for three frames. It must therefore have no side effects.
        for (int i = 0; i < limit && !condition(); ++i)
            Step();
        return condition();
    }

    cPopupManager* m_Popups = nullptr;
};

// ---- the start buttons

struct StartButtonCase
{
    // Also becomes the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* name;
    bool airdrop;      // else the multiplier
    int owned;
    bool affordable;   // the gems are given: exactly the price, else one short
    // A bought unit is used at once: 0 owned, 1 bought, 1 used leaves 0. From 3 owned, one use
    // leaves 2.
    int ownedAfter;    // the good's balance once the purchase (if any) has ended
    bool spentGems;
    bool used;         // the use's effect is there
    // The whole expected log, in order. In the cases below, the last number of the HideButton
    // entry equals ownedAfter.
    std::vector<std::string> calls;
    bool cantAfford;
};

// Lets the test framework print a failing case by its name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const StartButtonCase& c)
{
    return out << c.name;
}

class StartButtonCellTest : public SingleUseStoreItemsTest, public ::testing::WithParamInterface<StartButtonCase>
{
};

TEST_P(StartButtonCellTest, ATapUsesAnOwnedUnitOrBuysOneAndUsesIt)
{
    const StartButtonCase& c = GetParam();
    const char* good = c.airdrop ? "Boost_AirDrop" : "5X_Multiplier";
    const int32_t price = PriceOf(good);
    Give(good, c.owned);
    // One gem short only works because the player starts without gems; at a price of 50 the
    // balance would be 49.
    Give("currency_gems", c.affordable ? price : price - 1);
    // Read after the gifts, so that the later comparison shows only what the tap itself spent.
    const int gemsBefore = Balance("currency_gems");
    const float multiplierBefore = m_PlayerRecord->GetSaveData()->m_TemporaryMultiplier;
    // Both cells are cast to their common base, as the two branches of the conditional need one
    // type; the tap then goes through the same call for both.
    cStoreItem* cell = c.airdrop ? static_cast<cStoreItem*>(MakeCell<cStoreItemAirdrop>(good))
                                 : static_cast<cStoreItem*>(MakeCell<cStoreItemMultiplier>(good));
    RunCallLog().clear();

    cell->PurchaseItem();
    // A used unit shows as the first logged call. In the too-few-gems cases all 60 frames pass,
    // which also gives a late effect the time to appear and fail the test.
    const bool used = StepUntil([&] { return !RunCallLog().empty(); }, 60);
    Step(); // the take's event
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(Balance(good), c.ownedAfter);
    EXPECT_EQ(Balance("currency_gems"), c.spentGems ? gemsBefore - price : gemsBefore);
    EXPECT_EQ(RunCallLog(), c.calls);
    if (c.airdrop)
    {
        EXPECT_EQ(m_Loading->m_WhiteScreen->get_activeSelf(), c.used) << "the white transition into the airdrop";
    }
    else
    {
        EXPECT_EQ(m_PlayerRecord->GetSaveData()->m_TemporaryMultiplier, c.used ? 5.0f : multiplierBefore);
        // The running game has to pick up the new multiplier as well, not just the save data.
        if (c.used)
            EXPECT_EQ(m_Game->m_ScoreMultiplier, m_PlayerRecord->GetSaveData()->GetScoreMultiplier(true));
    }
    if (c.used)
        EXPECT_EQ(m_Audio->m_LastSound, static_cast<int>(UI_BUTTON_PRESS));
    // Compares the full list, so a repeated event fails as much as a missing one, and an
    // affordable tap must raise none.
    EXPECT_EQ(CantAfford(), (c.cantAfford ? std::vector<std::string>{std::string(good) + " currency_gems " + std::to_string(price)}
                                          : std::vector<std::string>{}));
}

// The cases with owned units also hold enough gems for a purchase, so an unchanged gem balance
// proves that owned units are used first.
INSTANTIATE_TEST_SUITE_P(
    Cells, StartButtonCellTest,
    ::testing::Values(
        StartButtonCase{"MultiplierWithThreeOwnedUsesOneAndBuysNothing", false, 3, true, 2, false, true, {"cEasyMenu.HideButton 17 2"}, false},
        StartButtonCase{"MultiplierWithNoneBuysOneAndUsesIt", false, 0, true, 0, true, true, {"cEasyMenu.HideButton 17 0"}, false},
        StartButtonCase{"MultiplierWithNoneAndTooFewGems", false, 0, false, 0, false, false, {}, true},
        StartButtonCase{"AirdropWithTwoOwnedUsesOne", true, 2, true, 1, false, true, {"cEasyMenu.HideButton 18 1"}, false},
        StartButtonCase{"AirdropWithNoneBuysOneAndStartsTheAirdrop", true, 0, true, 0, true, true, {"cEasyMenu.HideButton 18 0"}, false},
        StartButtonCase{"AirdropWithNoneAndTooFewGems", true, 0, false, 0, false, false, {}, true}),
    [](const ::testing::TestParamInfo<StartButtonCase>& info) { return std::string(info.param.name); });

TEST_F(SingleUseStoreItemsTest, StartButtonCellsShowTheOwnedCountOrThePrice)
{
    // The order matters: gifts add up, so 0 owned has to be checked before the 2 units are given.
    for (int owned : {0, 2})
    {
        SCOPED_TRACE(owned);
        Give("5X_Multiplier", owned);
        auto* cell = MakeCell<cStoreItemMultiplier>("5X_Multiplier");
        cell->m_PriceText = Holder("Price");
        cell->m_AmountOwned = AddScript<TMPro::TextMeshProUGUI>(Native("Owned", true));
        cell->m_AmountOwnedPrefix = S("");
        cell->Refresh();
        EXPECT_EQ(cell->m_PriceText->m_TextMeshPro->get_gameObject()->get_activeSelf(), owned == 0);
        EXPECT_EQ(cell->m_AmountOwned->get_gameObject()->get_activeSelf(), owned > 0);
        if (owned > 0)
            EXPECT_EQ(T(cell->m_AmountOwned->get_text()), "2");
        else
            EXPECT_EQ(T(cell->m_PriceText->get_text()), T(m_Store->GetItemCost(S("5X_Multiplier"))));
    }
}

// ---- the drone

TEST_F(SingleUseStoreItemsTest, BuyingTheLastAffordableDroneInARunAddsADroneUseAndHidesTheBuyButton)
{
    const int32_t price = PriceOf("Standard_Drone");
    const int32_t usesBefore = m_Game->m_DroneUsesLeftForRun;
    const int statBefore = Stat(INTSTAT_DRONES_PURCHASED, STATPERIOD_ALL_TIME);
    for (bool last : {false, true})
    {
        SCOPED_TRACE(last);
        // The first pass can pay for two drones and buys one, leaving one price over. The second
        // can pay for exactly one and ends at 0, which is the case where the buy button must go.
        Give("currency_gems", last ? price : 2 * price);
        auto* cell = MakeCell<cDroneStoreItemInGame>("Standard_Drone");
        // Read anew in each pass, because the drone bought in the first pass stays owned in the
        // second.
        const int owned = Balance("Standard_Drone");
        RunCallLog().clear();
        cell->PurchaseItem();
        EXPECT_EQ(m_Audio->m_LastSound, static_cast<int>(UI_BUTTON_PRESS));
        ASSERT_TRUE(StepUntil([&] { return !RunCallLog().empty(); }));
        const std::string shown = "cEasyMenu.UpdatedText_Value 24 " + std::to_string(owned + 1);
        // The hide call is expected only when the gems left no longer cover another drone, and
        // only after the count has been updated.
        EXPECT_EQ(RunCallLog(), (last ? std::vector<std::string>{shown, "cEasyMenu.HideButton 23"} : std::vector<std::string>{shown}));
        Step();
        EXPECT_EQ(Balance("Standard_Drone"), owned + 1) << "the drone itself is bought, not used";
        EXPECT_EQ(Balance("currency_gems"), last ? 0 : price);
        Give("currency_gems", 0);
        // Removes the price left over from the first pass. Otherwise the second would start with
        // two prices and its purchase would not be the last affordable one.
        if (!last)
            m_Store->TakeItem(S("currency_gems"), price, S("test"));
        Step();
    }
    // One use per purchase, over both passes.
    EXPECT_EQ(m_Game->m_DroneUsesLeftForRun, usesBefore + 2);
    EXPECT_EQ(Stat(INTSTAT_DRONES_PURCHASED, STATPERIOD_ALL_TIME), statBefore + 2);
}

TEST_F(SingleUseStoreItemsTest, ABuyDroneTapWithoutTheGemsHandsOverAndAddsNoUse)
{
    auto* cell = MakeCell<cDroneStoreItemInGame>("Standard_Drone");
    const int32_t uses = m_Game->m_DroneUsesLeftForRun;
    cell->PurchaseItem();
    // Gives a late purchase or drone use several frames to show up before the checks that nothing
    // happened.
    Step(10);
    EXPECT_EQ(CantAfford(), (std::vector<std::string>{"Standard_Drone currency_gems " + std::to_string(PriceOf("Standard_Drone"))}));
    EXPECT_EQ(m_Game->m_DroneUsesLeftForRun, uses);
    EXPECT_TRUE(RunCallLog().empty());
    EXPECT_EQ(m_Audio->m_LastSound, static_cast<int>(UI_BUTTON_PRESS)) << "the button sound either way";
}

TEST_F(SingleUseStoreItemsTest, TheDroneDescriptionCarriesTheDronesWholeSeconds)
{
    const struct
    {
        // The duration is cut, not rounded: 7.9 gives 7, where rounding would give 8.
        const char* name;
        bool drone;
        float duration;
        const char* text;
        const char* shown;
    } cases[] = {
        {"7.9 s reads 7", true, 7.9f, "Lasts [SECONDS] seconds", "Lasts 7 seconds"},
        {"every placeholder", true, 12.0f, "[SECONDS]/[SECONDS]", "12/12"},
        {"no placeholder", true, 7.9f, "A drone", "A drone"},
        {"no drone keeps the placeholder", false, 7.9f, "Lasts [SECONDS] seconds", "Lasts [SECONDS] seconds"},
    };
    auto* cell = MakeCell<cDroneStoreItem>("Standard_Drone");
    cell->m_DescriptionText = Holder("Description");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Drone->m_fDuration = c.duration;
        // The last case empties the controller's reference while the drone itself still exists
        // with a duration, so it is the reference that decides whether the placeholder is
        // replaced.
        m_Controller->m_Drone = c.drone ? OrvexEngine::Ref<cDrone>(m_Drone) : OrvexEngine::Ref<cDrone>();
        cell->SetDescriptionText(S(c.text));
        EXPECT_EQ(T(cell->m_DescriptionText->get_text()), c.shown);
    }
    // The last case left the reference empty, so it is put back before the fixture is torn down.
    m_Controller->m_Drone = m_Drone;
}

TEST_F(SingleUseStoreItemsTest, BuyingTheStoreDroneHidesItsNewBannerAndCountsThePurchase)
{
    auto* cell = MakeCell<cDroneStoreItem>("Standard_Drone");
    cell->m_NewBanner = UiEventTest::UiWorld::Wrap(Native("New", true));
    cell->Refresh();
    EXPECT_TRUE(cell->m_NewBanner->get_activeSelf()) << "no drone bought yet";
    Give("currency_gems", PriceOf("Standard_Drone"));
    cell->PurchaseItem();
    // An absolute count, unlike the in-run test's difference: it relies on a player record that
    // starts with no drones purchased.
    ASSERT_TRUE(StepUntil([&] { return Stat(INTSTAT_DRONES_PURCHASED, STATPERIOD_ALL_TIME) == 1; }));
    EXPECT_FALSE(cell->m_NewBanner->get_activeSelf());
    EXPECT_EQ(m_Audio->m_LastSound, static_cast<int>(UI_PURCHASE)) << "the base success handling runs";
}

// ---- the briefcase

TEST_F(SingleUseStoreItemsTest, TheBriefcaseCellBuysOnceAtATimeAndAsksForTheHandOver)
{
    cMysteryBoxManager* boxes = AddScript<cMysteryBoxManager>(Native("Mystery boxes", true));
    cMysteryBoxManager::s_Instance = boxes;
    auto* cell = MakeCell<cMysteryBoxStoreItem>("Mystery_Box");
    cell->m_NewBanner = UiEventTest::UiWorld::Wrap(Native("New", true));
    const int32_t price = PriceOf("Mystery_Box");
    // Two prices are for the two purchases that must succeed. The third keeps the blocked taps
    // affordable, so that only the guard can be what refuses them.
    Give("currency_gems", 3 * price);

    // A popup on screen refuses the tap.
    Managed::ListAdd(m_Popups->m_ActivePopups, Managed::StringNew("popup_any"));
    cell->Purchase();
    EXPECT_FALSE(cell->m_bPurchasing);
    Managed::ListClear(m_Popups->m_ActivePopups);

    cell->Purchase();
    EXPECT_TRUE(cell->m_bPurchasing);
    // If this tap got through, a second price would be gone and the balance check below would find
    // one price left instead of two.
    cell->Purchase(); // while the first is under way
    // The success arrives after the store's announcement delay.
    ASSERT_TRUE(StepUntil([&] { return cell->m_fPurchasingDelay > 0.0f; }));
    EXPECT_EQ(Balance("Mystery_Box"), 1);
    EXPECT_EQ(Balance("currency_gems"), 2 * price) << "one purchase only";
    // The countdown may already have run for a frame when it is read here, so the lower bound
    // allows one and a half frames.
    EXPECT_GT(boxes->m_fShowPopupDelay, cMysteryBoxStoreItem::kHandOverDelay - 1.5f * kFrame) << "the hand-over asked for with 0.1 s";
    EXPECT_LE(boxes->m_fShowPopupDelay, cMysteryBoxStoreItem::kHandOverDelay);
    EXPECT_FALSE(cell->m_NewBanner->get_activeSelf());

    // Taps wait 0.2 s after the success.
    float waited = 0.0f;
    // Taps before every frame, so the guard is tried for as long as it is shut. The 1 s bound ends
    // the loop if it never opens, and the check after it then fails.
    while (cell->m_bPurchasing && waited < 1.0f)
    {
        cell->Purchase();
        EXPECT_EQ(Balance("currency_gems"), 2 * price);
        Step();
        waited += kFrame;
    }
    EXPECT_FALSE(cell->m_bPurchasing);
    // The wait is counted in whole frames, so it may differ from the delay by up to one and a half
    // frames either way. Were a frame 0.02 s, 0.17 s to 0.23 s would pass for a 0.2 s delay.
    EXPECT_GE(waited + 1.5f * kFrame, cMysteryBoxStoreItem::kPurchasingDelay);
    EXPECT_LE(waited, cMysteryBoxStoreItem::kPurchasingDelay + 1.5f * kFrame);
    cell->Purchase();
    // The second accepted purchase takes the gems from two prices to one, which shows that the
    // cell works again after the wait.
    ASSERT_TRUE(StepUntil([&] { return Balance("currency_gems") == price; }));
}

TEST_F(SingleUseStoreItemsTest, AFailedBriefcasePurchaseBlocksTheCellForAMoment)
{
    auto* cell = MakeCell<cMysteryBoxStoreItem>("Mystery_Box");
    cell->Purchase();
    EXPECT_TRUE(cell->m_bPurchasing);
    // Called directly, so the test does not depend on how or when the store reports a failure.
    cell->OnPurchaseFailed();
    EXPECT_FLOAT_EQ(cell->m_fPurchasingDelay, cMysteryBoxStoreItem::kPurchasingDelay);
    EXPECT_TRUE(StepUntil([&] { return !cell->m_bPurchasing; }, 60));
    // The delay has to end at exactly 0 and not below, since other tests read a value above 0 as
    // the sign that a new outcome has arrived.
    EXPECT_EQ(cell->m_fPurchasingDelay, 0.0f);
}

TEST_F(SingleUseStoreItemsTest, ABriefcasePurchaseTheStoreDroppedOpensTheCellAgain)
{
    auto* cell = MakeCell<cMysteryBoxStoreItem>("Mystery_Box");
    auto* drone = MakeCell<cDroneStoreItem>("Standard_Drone");
    // Enough for the first briefcase, the drone that displaces its record, and the second
    // briefcase.
    Give("currency_gems", 2 * PriceOf("Mystery_Box") + PriceOf("Standard_Drone"));
    cell->Purchase();
    ASSERT_TRUE(cell->m_bPurchasing);
    // While the record still awaits the cell, a frame leaves the guard shut and its delay unstarted.
    Step();
    EXPECT_TRUE(cell->m_bPurchasing);
    EXPECT_EQ(cell->m_fPurchasingDelay, 0.0f) << "the guard opened while the store's record still awaited the cell";
    // A second purchase within the store's announcement delay takes its one purchase record.
    drone->PurchaseItem();
    ASSERT_TRUE(StepUntil([&] { return Stat(INTSTAT_DRONES_PURCHASED, STATPERIOD_ALL_TIME) == 1; }));
    EXPECT_EQ(Balance("Mystery_Box"), 1) << "the briefcase was bought; its outcome never reaches the cell";
    EXPECT_TRUE(StepUntil([&] { return !cell->m_bPurchasing; }, 60)) << "the guard would stay on for the session";
    // Shows that the cell has recovered fully: a new purchase shuts the guard, receives its own
    // outcome and opens the guard again.
    cell->Purchase();
    ASSERT_TRUE(cell->m_bPurchasing);
    ASSERT_TRUE(StepUntil([&] { return cell->m_fPurchasingDelay > 0.0f; })) << "the next purchase's own outcome";
    EXPECT_EQ(Balance("Mystery_Box"), 2);
    EXPECT_TRUE(StepUntil([&] { return !cell->m_bPurchasing; }, 60));
}

// ---- the special item

TEST_F(SingleUseStoreItemsTest, ASpecialItemsSuccessRaisesItsEventAndRefreshesALittleLater)
{
    Managed::ClassOf<SpecialItemProbe>();
    SpecialItemProbe::s_Heard = 0;
    auto* cell = MakeCell<cStoreSpecialItem>("Standard_Drone");
    auto* probe = AddScript<SpecialItemProbe>(Native("Probe", true));
    // Binds the probe's method by its registered name. If no name matched, no call would be added
    // and the wait for the event below would fail.
    for (const Managed::MethodRecord* method : Managed::ClassOf<SpecialItemProbe>()->m_Methods)
        if (std::string(method->m_Name) == "Succeeded")
            cell->m_Action_OnSuccess->AddCall(OrvexEngine::Events::InvokableCall::New(probe, method));
    cell->m_NameText = Holder("Name");
    Give("currency_gems", PriceOf("Standard_Drone"));
    cell->PurchaseItem();
    ASSERT_TRUE(StepUntil([&] { return SpecialItemProbe::s_Heard == 1; }));
    // The wait stops at the first frame in which the event was heard, so the delay must still have
    // its full length here.
    EXPECT_FLOAT_EQ(cell->m_RefreshDelay, cStoreSpecialItem::kRefreshDelay);
    // Written after the success, so only the delayed refresh can replace it; a redraw made at the
    // moment of success would not pass.
    cell->m_NameText->set_text(S("stale"));
    ASSERT_TRUE(StepUntil([&] { return cell->m_RefreshDelay == 0.0f; }, 60));
    EXPECT_NE(T(cell->m_NameText->get_text()), "stale") << "the refresh redrew the name";
}
} // namespace
