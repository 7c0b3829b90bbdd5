// The store manager's store actions over the started store with the game's catalogue: the gate
// and its pending effects, the sync state machine on a 60 frames a second clock, purchases through
// the purchase record, upgrades, the always-have rules and the level-progress record against the
// kit's "mainLevel".

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualGoodsStorage.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "ScriptApi/Debug.h"

namespace KestroKit
{
using Quillon::cQuilStoreManager;
using LevelUp::KestroLevelUp;
using LevelUp::Level;

namespace
{
// The recorder's methods are static and have no instance to reach the manager through, so it is
// kept here. The function returns a reference, which lets SetUp assign the pointer and TearDown
// null it.
cQuilStoreManager*& Manager()
{
    static cQuilStoreManager* s_Manager = nullptr;
    return s_Manager;
}

// The game's side of the actions: callbacks and actions that write what they heard, and the
// store event handler's one road this file needs (the kit's purchased event to ProcessPurchase).
struct StoreActionRecorder : Managed::ObjectHeader
{
    static void Start() { Heard().push_back("start"); }
    static void Success() { Heard().push_back("success"); }
    static void Failed() { Heard().push_back("failed"); }
    static void Invoked() { Heard().push_back("invoked"); }
    static void Purchased(PurchasableVirtualItem* item, Managed::StringObject*)
    {
        // The purchase record's success callback depends on this call: without it a purchase the
        // kit has finished would leave the record waiting. It needs Manager() to be set, so no
        // purchased event may arrive after TearDown has nulled it.
        Manager()->ProcessPurchase(true, item->get_ItemId());
    }
    // A held action that starts a sync of its own and is itself held by it.
    static void SyncAgain()
    {
        Heard().push_back("sync again");
        // The sync is started before the gift, so the gift finds the manager syncing and is held
        // instead of given.
        Manager()->SetWaitingForKestroToSyncState(true);
        Manager()->GiveItemForFree(Managed::StringNew("currency_gems"), 1, Managed::StringNew("nested"));
    }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        // Callback and Listen find these methods by their registered names, so a name changed here
        // has to change in the tests' strings as well.
        ClassBuilder<StoreActionRecorder>(kGameAssemblyFileName, "", "StoreActionRecorder")
            .Method<&StoreActionRecorder::Start>("Start")
            .Method<&StoreActionRecorder::Success>("Success")
            .Method<&StoreActionRecorder::Failed>("Failed")
            .Method<&StoreActionRecorder::Invoked>("Invoked")
            .Method<&StoreActionRecorder::Purchased>("Purchased")
            .Method<&StoreActionRecorder::SyncAgain>("SyncAgain")
            .Done();
    }
};

// Makes a delegate of type D over one of the recorder's methods. The target is null because the
// methods are static; the method's signature has to fit D, which the cast does not check.
template <typename D>
D* Callback(const char* method)
{
    return static_cast<D*>(Managed::DelegateNew(Managed::ClassOf<D>(), nullptr,
                                                Internal::DeclaredMethod(Managed::ClassOf<StoreActionRecorder>(), method)));
}
} // namespace

class QuilStoreActionsTest : public EconomyTest
{
protected:
    // The store is started before the manager is made, because the test manager's own Start is
    // empty and will not do it. The logs are cleared last, so that a test sees just the lines it
    // caused and none from the set-up.
    void SetUp() override
    {
        EconomyTest::SetUp();
        KestroLevelUp::ResetForTesting();
        StartQuilStore();
        m_Manager = MakeStoreManager("Store manager");
        Manager() = m_Manager;
        ListenToManager();
        BuildWorld();
        Listen(StoreEvents::OnItemPurchased, "Purchased");
        KestroLevelUp::Calls().clear();
        Heard().clear();
        Lines().clear();
    }

    void TearDown() override
    {
        Manager() = nullptr;
        KestroLevelUp::ResetForTesting();
        EconomyTest::TearDown();
    }

    // Adds a recorder method to a static event. The combined delegate is a new object, so it is
    // assigned back through the reference, and listeners already on the event stay. This member
    // hides the namespace's own Listen inside the tests.
    template <typename D>
    static void Listen(D*& event, const char* method)
    {
        event = static_cast<D*>(Managed::DelegateCombine(
            event, Managed::DelegateNew(nullptr, nullptr,
                                        Internal::DeclaredMethod(Managed::ClassOf<StoreActionRecorder>(), method))));
    }

    // The manager's events, as the game's listeners would hear them.
    static void ListenToManager()
    {
        using Managed::ObjectHeader;
        using Managed::StringObject;
        // The lines built by these listeners are compared word for word in the tests. The flag at
        // the end becomes "silent" or "shown", which tells a quiet hold from one the store front
        // has to show.
        cQuilStoreManager::OnStoreAccessDuringSync.Add(nullptr, [](ObjectHeader*, StringObject* text, bool silent) {
            Heard().push_back("access " + T(text) + (silent ? " silent" : " shown"));
        });
        cQuilStoreManager::OnGiveItemForFree.Add(nullptr, [](ObjectHeader*, StringObject* id, StringObject* why) {
            Heard().push_back("give " + T(id) + " " + T(why));
        });
        cQuilStoreManager::OnGiveCurrencyForFree.Add(nullptr, [](ObjectHeader*, StringObject* id, int32_t amount, StringObject* why) {
            Heard().push_back("currency " + T(id) + " " + std::to_string(amount) + " " + T(why));
        });
        // The two numbers are the price and what is lacking: with 100 gems and a price of 750 the
        // line ends in "750 650".
        cQuilStoreManager::OnCantAffordVirtualItem.Add(
            nullptr, [](ObjectHeader*, StringObject* id, StringObject* currency, int32_t cost, int32_t shortfall) {
                Heard().push_back("cant afford " + T(id) + " " + T(currency) + " " + std::to_string(cost) + " " +
                                  std::to_string(shortfall));
            });
        cQuilStoreManager::OnKestroSyncStarted.Add(nullptr, [](ObjectHeader*) { Heard().push_back("sync started"); });
        cQuilStoreManager::OnKestroSyncFinished.Add(nullptr, [](ObjectHeader*) { Heard().push_back("sync finished"); });
    }

    // The level-progress world the store's start-up builds.
    static void BuildWorld()
    {
        // The world has one level with a plain score and a score tied to the gems. It has no
        // "timeScore", which the failure test relies on.
        LevelUp::World* world = LevelUp::World::New(S("mainWorld"));
        Level* level = Level::New(S("mainLevel"));
        level->AddScore(LevelUp::Score::New(S("mainScore")));
        level->AddScore(LevelUp::VirtualItemScore::New(S("gemsScore"), S("currency_gems")));
        world->AddInnerWorld(level);
        KestroLevelUp::Initialize(world);
    }

    static Level* MainLevel() { return KestroLevelUp::GetLevel(S("mainLevel")); }

    // The kit's balance once its events have reached the cache.
    int32_t Kit(const char* id)
    {
        // The kit's events fill the cache on the next frame, so a frame has to pass before the
        // read. A call of Kit therefore moves the clock by one frame, which counts where a test
        // measures time.
        Step();
        return StoreInventory::GetItemBalance(id);
    }
    void GiveInKit(const char* id, int32_t amount)
    {
        StoreInventory::GiveItem(id, amount);
        Step();
    }

    // A state sync from start to the end of its post-sync step.
    void WholeStateSync()
    {
        // The sync ends in the same frame it starts, and the 50 frames then cover the wait after
        // it. The first test bounds that wait: a sync ended at frame 30 is still waiting at 74 and
        // done by 77, so it takes 47 frames at most.
        m_Manager->SetWaitingForKestroToSyncState(true);
        m_Manager->SetWaitingForKestroToSyncState(false);
        Step(50);
    }

    // Hands over the lines and empties the log, so the next expectation covers just what came
    // after this call.
    Strings TakeHeard()
    {
        Strings heard = Heard();
        Heard().clear();
        return heard;
    }

    Strings ErrorLines()
    {
        // Keeps the lines that begin with "Unable" or contain "not found"; an error worded
        // otherwise is not seen. The log is not emptied, so a test that checks twice has to clear
        // Lines() in between.
        Strings errors;
        for (const StoreKitScriptTests::LoggedLine& line : Lines())
            if (line.m_Text.rfind("Unable", 0) == 0 || line.m_Text.find("not found") != std::string::npos)
                errors.push_back(line.m_Text);
        return errors;
    }

    cQuilStoreManager* m_Manager = nullptr;
};

TEST_F(QuilStoreActionsTest, SyncStatesHoldActionsUntilTheWaitAfterTheLastSyncEnds)
{
    using Quillon::KestroSyncFlags;
    cQuilStoreManager* m = m_Manager;
    // Neither call takes effect yet. The rule waits because the kit has not been reported as
    // initialised, and the level start waits for the first state sync. Both have to come out of
    // the post-sync step at the end of the table.
    m->AddRule_alwaysHaveItem(S("Character_Brisko"), S("hub"), false);
    m->LevelUpStartLevel(S("mainLevel"));
    struct Row
    {
        // The frame is counted from the start of the test, not from the row before, so the rows
        // have to stay in rising order.
        int frame;
        // The sync kind with "+" starts that sync and with "-" ends it, "hold" asks for two
        // actions, and an empty event just lets time pass before the checks.
        const char* event;
        KestroSyncFlags state;
        bool waiting;
        Strings heard;
    };
    // The syncs overlap from frame 2 to 4, and the wait begins at 6, when the last flag goes. The
    // new sync at 26 cancels that wait. Had it run on from 6, it would have ended by about frame
    // 53, so the row at 74 shows that it began anew at 30. The replay gives no line for TakeItem,
    // because no listener here reports a taking.
    const Row rows[] = {
        {0, "meta+", Quillon::META_SYNC, false, {"sync started"}},
        {1, "hold", Quillon::META_SYNC, false,
         {"access GiveCurrencyForFree currency_gems 5 first silent", "access TakeItem (Item ID) currency_gems 2 second silent"}},
        {2, "state+", KestroSyncFlags(Quillon::META_SYNC | Quillon::STATE_SYNC), false, {}},
        {4, "meta-", Quillon::STATE_SYNC, false, {}},
        {6, "state-", Quillon::NONE, true, {}},
        // 20 frames into the wait: back to syncing, no second start, nothing run.
        {26, "state+", Quillon::STATE_SYNC, false, {}},
        {30, "state-", Quillon::NONE, true, {}},
        {74, "", Quillon::NONE, true, {}},
        {77, "", Quillon::NONE, false,
         {"give Character_Brisko hub", "currency currency_gems 5 first", "sync finished"}},
        {120, "", Quillon::NONE, false, {}},
    };
    int frame = 0;
    for (const Row& row : rows)
    {
        // Steps the distance to the row's frame: 0 for the first row, then 1, 1, 2 and so on.
        Step(row.frame - frame);
        frame = row.frame;
        const std::string event = row.event;
        // One branch serves both ends of a sync: the comparison passes true for "+" and false for
        // "-".
        if (event == "meta+" || event == "meta-")
            m->SetWaitingForKestroToSyncMeta(event == "meta+");
        else if (event == "state+" || event == "state-")
            m->SetWaitingForKestroToSyncState(event == "state+");
        else if (event == "hold")
        {
            m->GiveItemForFree(S("currency_gems"), 5, S("first"));
            m->TakeItem(S("currency_gems"), 2, S("second"));
        }
        EXPECT_EQ(m->m_KestroSyncState, row.state) << "frame " << row.frame;
        EXPECT_EQ(m->m_WaitingAfterSyncFinished, row.waiting) << "frame " << row.frame;
        EXPECT_EQ(TakeHeard(), row.heard) << "frame " << row.frame;
        // The last row before the wait ends: the gift and the taking are still held, and the level
        // start has not reached the kit.
        if (row.frame == 74)
        {
            EXPECT_EQ(m->m_AfterSyncActions->m_Size, 2);
            EXPECT_TRUE(KestroLevelUp::Calls().empty());
        }
    }
    // Held in call order and run once; the level replayed after the state syncs.
    EXPECT_EQ(m->m_AfterSyncActions->m_Size, 0);
    // The gift of 5 ran before the taking of 2, which leaves 3. The order matters, since the kit
    // held no gems at the start. The frames up to 120 have already brought the cache up to date.
    EXPECT_EQ(StoreInventory::GetItemBalance("currency_gems"), 3);
    EXPECT_EQ(StoreInventory::GetItemBalance("Character_Brisko"), 1);
    EXPECT_TRUE(cQuilStoreManager::QueuedOrders()->m_balanceChanges.empty());
    EXPECT_EQ(KestroLevelUp::Calls(), (Strings{"Start mainLevel"}));
    EXPECT_EQ(cQuilStoreManager::QueuedLevelUpActions()->m_Size, 0);
    EXPECT_FALSE(m->IsWaitingForKestroSync());
}

TEST_F(QuilStoreActionsTest, LevelActionsWaitForTheFirstStateSyncToEnd)
{
    m_Manager->SetWaitingForKestroToSyncMeta(true);
    m_Manager->LevelUpStartLevel(S("mainLevel"));
    m_Manager->SetWaitingForKestroToSyncMeta(false);
    // The frames are enough for the whole post-sync step of the meta sync, so the level start is
    // left in its queue by rule and not for lack of time.
    Step(50);
    EXPECT_EQ(TakeHeard(), (Strings{"sync started", "sync finished"}));
    EXPECT_TRUE(KestroLevelUp::Calls().empty());
    EXPECT_EQ(cQuilStoreManager::QueuedLevelUpActions()->m_Size, 1);
    // Still true with no sync running, because no state sync has ended yet.
    EXPECT_TRUE(m_Manager->IsWaitingForKestroSyncOrFirstStateSync());

    // A failed state sync ends like a finished one.
    m_Manager->LevelUpIncScore(S("mainLevel"), S("gemsScore"), 4);
    WholeStateSync();
    // The start queued during the meta sync and the score queued after it are replayed in call
    // order. The score needs the level to be there, and the 4 gems arrive as 4.0.
    EXPECT_EQ(KestroLevelUp::Calls(), (Strings{"Start mainLevel", "IncScore mainLevel gemsScore 4"}));
    EXPECT_EQ(MainLevel()->get_State(), LevelUp::Running);
    EXPECT_EQ(MainLevel()->GetScore(S("gemsScore"))->m_Value, 4.0);
    EXPECT_EQ(cQuilStoreManager::QueuedLevelUpActions()->m_Size, 0);
}

TEST_F(QuilStoreActionsTest, PendingEffectsShowWhileSyncingAndGoAfterTheReplay)
{
    // Given before the sync begins, so the kit itself holds these and the pending effects have
    // something to build on.
    GiveInKit("currency_gems", 5);
    GiveInKit("Character_Rezur", 1);
    GiveInKit("Upgrade_Magnet_001", 1);
    m_Manager->SetWaitingForKestroToSyncState(true);
    TakeHeard();

    m_Manager->TakeItem(S("currency_gems"), 2, S("spent"));
    m_Manager->GiveItemForFree(S("currency_gems"), 5, S("gift"));
    // The balance shown is the kit's 5 plus the pending change: -2 and +5 add up to +3, which
    // makes 8.
    EXPECT_EQ(m_Manager->GetItemBalance(S("currency_gems")), 8);
    EXPECT_EQ(cQuilStoreManager::QueuedOrders()->m_balanceChanges["currency_gems"], 3);

    m_Manager->EquipItem(S("Character_Rezur"), true);
    EXPECT_TRUE(m_Manager->IsEquipped(S("Character_Rezur")));
    // Equipping one character has to mark the others of its category as pending unequips, so that
    // two never show as equipped during the sync. The loop reads the ids from the catalogue and
    // leaves out the equipped one.
    int others = 0;
    for (VirtualCategory* category : *StoreInfo::Categories())
        if (Internal::ToUTF8(category->Name) == "Characters")
            for (int32_t i = 0; i < category->GoodItemIds->m_Size; ++i)
            {
                auto* id = *static_cast<Managed::StringObject**>(Managed::ListElementAddress(category->GoodItemIds, i));
                if (T(id) == "Character_Rezur")
                    continue;
                ++others;
                // at() throws for an id without an entry, where operator[] would add one with a
                // default value and so change the orders under test.
                EXPECT_EQ(cQuilStoreManager::QueuedOrders()->m_equipping.at(T(id)), Quillon::UNEQUIP) << T(id);
                EXPECT_FALSE(m_Manager->IsEquipped(id)) << T(id);
            }
    // Guards the loop above: if the category were renamed or nearly empty, its checks would pass
    // without testing anything.
    EXPECT_GT(others, 10);
    EXPECT_EQ(m_Manager->GetItemBalance(S("Character_Rezur")), 1);

    m_Manager->UpgradeVirtualGoodToLevel(S("Upgrade_Magnet"), 3, true, S("prize"));
    EXPECT_EQ(m_Manager->GetVirtualGoodUpgradeLevel(S("Upgrade_Magnet")), 3);
    EXPECT_EQ(T(m_Manager->GetVirtualGoodCurrentUpgrade(S("Upgrade_Magnet"))), "Upgrade_Magnet_003");
    // The manager answers 3 from the pending orders while the kit still stands at level 1, so the
    // upgrade has been held and not run.
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("Upgrade_Magnet"), 1);
    EXPECT_EQ(TakeHeard(), (Strings{"access TakeItem (Item ID) currency_gems 2 spent silent",
                                    "access GiveCurrencyForFree currency_gems 5 gift silent",
                                    "access EquipItem Character_Rezur silent",
                                    "access UpgradeVirtualGoodToLevel Upgrade_Magnet 3 True prize silent"}));

    // The held actions and their captures are the collector's to keep.
    Managed::GarbageCollect();
    // The wait lets the finalizers of what was collected run before the replay, so a capture lost
    // to the collection would show up there.
    Managed::WaitForPendingFinalizers();
    m_Manager->SetWaitingForKestroToSyncState(false);
    Step(50);
    EXPECT_EQ(Kit("currency_gems"), 8);
    // The pending change has to go once the action has really run. If it stayed, the manager would
    // add it to the kit's 8 and answer 11.
    EXPECT_EQ(m_Manager->GetItemBalance(S("currency_gems")), 8);
    EXPECT_TRUE(cQuilStoreManager::QueuedOrders()->m_balanceChanges.empty());
    EXPECT_TRUE(cQuilStoreManager::QueuedOrders()->m_equipping.empty());
    EXPECT_TRUE(cQuilStoreManager::QueuedOrders()->m_upgrades.empty());
    EXPECT_TRUE(StoreInventory::IsVirtualGoodEquipped("Character_Rezur"));
    EXPECT_EQ(Kit("Character_Rezur"), 0); // the equip took one
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("Upgrade_Magnet"), 3);
    // The message is built just when the check fails, that is when the list has a line, so index 0
    // is valid there.
    EXPECT_TRUE(ErrorLines().empty()) << ErrorLines()[0];
}

// One QuickPurchaseItem each: the gems the kit holds, a good owned before, syncing or idle.
struct QuickPurchaseCase
{
    const char* name;
    int32_t gems;
    // Null means that nothing is given beforehand.
    const char* owned;
    const char* itemId;
    bool syncing;
    // The lines heard before QuickPurchaseItem returns; they are kept apart from the later ones
    // because a purchase made during a sync reports success at once.
    Strings atCall;
    Strings afterSync; // a sync ended, or ten idle frames
    int32_t gemsAfter;
    int32_t itemAfter;
};

class QuickPurchaseTest : public QuilStoreActionsTest, public ::testing::WithParamInterface<QuickPurchaseCase>
{
};

TEST_P(QuickPurchaseTest, EndsThroughTheRecordOrAtOnce)
{
    const QuickPurchaseCase& c = GetParam();
    if (c.gems > 0)
        GiveInKit("currency_gems", c.gems);
    if (c.owned != nullptr)
        GiveInKit(c.owned, 1);
    if (c.syncing)
        m_Manager->SetWaitingForKestroToSyncState(true);
    // Drops the "sync started" line and whatever the gifts caused, so atCall holds the purchase
    // alone.
    TakeHeard();

    m_Manager->QuickPurchaseItem(S(c.itemId), Callback<Quillon::StartPurchaseCallback>("Start"),
                                 Callback<Quillon::SuccessfulPurchaseCallback>("Success"),
                                 Callback<Quillon::FailedPurchaseCallback>("Failed"));
    EXPECT_EQ(TakeHeard(), c.atCall);
    // The attempt is noted whatever its end; the cases that fail expect the id here too.
    EXPECT_EQ(T(m_Manager->m_LastAttemptedPurchase), c.itemId);
    if (c.syncing)
    {
        // The purchase shows as pending before the kit knows of it: 500 gems less and one unit
        // more, so the manager's balance is 1 while the kit's is 0.
        EXPECT_EQ(cQuilStoreManager::QueuedOrders()->m_balanceChanges["currency_gems"], -500);
        EXPECT_EQ(cQuilStoreManager::QueuedOrders()->m_balanceChanges[c.itemId], 1);
        EXPECT_EQ(m_Manager->GetItemBalance(S(c.itemId)), 1);
        EXPECT_EQ(Kit(c.itemId), 0);
        // The wait, then the kit's purchased event 0.1 s after the replayed purchase.
        m_Manager->SetWaitingForKestroToSyncState(false);
        // A second of frames covers both delays: at most 47 frames for the wait and 6 frames for
        // the 0.1 s, together 53.
        Step(60);
    }
    else
        Step(10);
    EXPECT_EQ(TakeHeard(), c.afterSync);
    EXPECT_EQ(Kit("currency_gems"), c.gemsAfter);
    EXPECT_EQ(Kit(c.itemId), c.itemAfter);
    // However the purchase ended, the record has to be free for the next one.
    EXPECT_EQ(cQuilStoreManager::PurchaseItem()->m_PurchaseState, Quillon::STATE_NONE);
}

// The idle purchase hears "start" twice and "success" later by the event. The syncing one hears
// both once, before the call returns, and its replay calls no callback again. The owned good comes
// with 20,000 gems, so its failure cannot be for want of money. The names become part of the test
// names, so they have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Purchases, QuickPurchaseTest,
    ::testing::Values(
        QuickPurchaseCase{"IdleAndAffordable", 500, nullptr, "Standard_Drone", false, {"start", "start"}, {"success"}, 0, 1},
        QuickPurchaseCase{"Syncing", 500, nullptr, "Standard_Drone", true,
                          {"start", "access QuickPurchaseItem silent", "success"}, {"sync finished"}, 0, 1},
        QuickPurchaseCase{"OwnedLifetimeGood", 20000, "Character_Brisko", "Character_Brisko", false, {"start", "failed"}, {}, 20000, 1},
        QuickPurchaseCase{"Unaffordable", 100, nullptr, "Mystery_Box", false,
                          {"start", "cant afford Mystery_Box currency_gems 750 650", "failed"}, {}, 100, 0}),
    [](const ::testing::TestParamInfo<QuickPurchaseCase>& info) { return std::string(info.param.name); });

TEST_F(QuilStoreActionsTest, PurchaseRecordCompletesOnlyTheAwaitedItem)
{
    // Enough for two drones at 500 each: the one bought now and the one bought during the sync at
    // the end.
    GiveInKit("currency_gems", 1000);
    m_Manager->StartPurchaseItem(S("Standard_Drone"), true, Callback<Quillon::StartPurchaseCallback>("Start"),
                                 Callback<Quillon::SuccessfulPurchaseCallback>("Success"),
                                 Callback<Quillon::FailedPurchaseCallback>("Failed"));
    EXPECT_EQ(TakeHeard(), (Strings{"start"}));
    Quillon::sPurchaseItem* record = cQuilStoreManager::PurchaseItem();
    EXPECT_EQ(record->m_PurchaseState, Quillon::STATE_WAITING_FOR_COMPLETION);
    EXPECT_TRUE(record->m_ShowWaitPanel);
    // Another item's report changes nothing.
    m_Manager->ProcessPurchase(true, S("Mystery_Box"));
    EXPECT_EQ(record->m_PurchaseState, Quillon::STATE_WAITING_FOR_COMPLETION);
    EXPECT_TRUE(Heard().empty());
    // Ten frames are enough for the kit's purchased event, which comes 0.1 s, or 6 frames, after
    // the purchase.
    Step(10);
    EXPECT_EQ(TakeHeard(), (Strings{"success"}));
    EXPECT_EQ(record->m_PurchaseState, Quillon::STATE_NONE);
    EXPECT_EQ(T(record->m_ItemID), "");
    // The last purchase is remembered apart from the record, which has just been emptied, and it
    // is given as the good's name and not its id.
    EXPECT_EQ(T(m_Manager->GetLastPurchaseItemName()), "Drone");

    // Nothing waiting: the report discards the record.
    record->Setup(S("Mystery_Box"), Quillon::STATE_START_PURCHASE, true, Callback<Quillon::StartPurchaseCallback>("Start"),
                  Callback<Quillon::SuccessfulPurchaseCallback>("Success"), nullptr);
    m_Manager->ProcessPurchase(true, S("Mystery_Box"));
    EXPECT_EQ(record->m_PurchaseState, Quillon::STATE_NONE);
    EXPECT_EQ(record->m_StartCallback, nullptr);
    EXPECT_TRUE(Heard().empty());
    // A store error fails what waits; a null failed callback is skipped.
    record->Setup(S("Mystery_Box"), Quillon::STATE_START_PURCHASE, false, nullptr, nullptr, nullptr);
    // This moves the record on to waiting. Without it the report below would just discard the
    // record, as in the case above, and the null failed callback would not be tried.
    record->OnPurchaseStarted();
    m_Manager->ProcessPurchase(false, S("Mystery_Box"));
    EXPECT_EQ(record->m_PurchaseState, Quillon::STATE_NONE);

    // During a sync the purchase waits, and the store front is told (not silently).
    m_Manager->SetWaitingForKestroToSyncState(true);
    TakeHeard();
    m_Manager->StartPurchaseItem(S("Standard_Drone"), false, Callback<Quillon::StartPurchaseCallback>("Start"),
                                 Callback<Quillon::SuccessfulPurchaseCallback>("Success"),
                                 Callback<Quillon::FailedPurchaseCallback>("Failed"));
    // Unlike QuickPurchaseItem, this call reports neither a start nor a success while syncing;
    // both come with the replay.
    EXPECT_EQ(TakeHeard(), (Strings{"access StartPurchaseItem shown"}));
    m_Manager->SetWaitingForKestroToSyncState(false);
    Step(60);
    // The replayed purchase starts inside the post-sync step, before the sync is reported as
    // finished, and its success follows 0.1 s later by the event.
    EXPECT_EQ(TakeHeard(), (Strings{"start", "sync finished", "success"}));
    // One drone from the first purchase and one from the replay.
    EXPECT_EQ(Kit("Standard_Drone"), 2);
}

TEST_F(QuilStoreActionsTest, UpgradesWalkTheChainWithoutPayment)
{
    // Qualified because the test class has a Listen of its own, which hides the namespace's.
    KestroKit::Listen(StoreEvents::OnGoodUpgrade, "Upgrade");
    // Lets a frame pass first, since the kit's upgrade events are delivered on the next frame. It
    // returns whatever was heard, so a gift made on the way shows up among the upgrades.
    auto upgrades = [&] {
        Step();
        Strings seen;
        for (const std::string& line : TakeHeard())
            seen.push_back(line);
        return seen;
    };
    GiveInKit("Upgrade_Cloak", 1);
    // Giving an upgrade item puts the good at that upgrade's level, so the cloak starts at level
    // 1.
    GiveInKit("Upgrade_Cloak_001", 1);
    TakeHeard();
    // From level 1 to 3 there are two steps, and each sends its own event; level 1 is not applied
    // again.
    m_Manager->UpgradeVirtualGoodToLevel(S("Upgrade_Cloak"), 3, false, S("reward"));
    EXPECT_EQ(upgrades(), (Strings{"upgrade Upgrade_Cloak Upgrade_Cloak_002", "upgrade Upgrade_Cloak Upgrade_Cloak_003"}));
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("Upgrade_Cloak"), 3);
    // The kit had no gems before the upgrades, so they can have gone through only without payment.
    EXPECT_EQ(Kit("currency_gems"), 0);
    // A target below the current level changes nothing: the good stays at 3 and no event is sent.
    m_Manager->UpgradeVirtualGoodToLevel(S("Upgrade_Cloak"), 1, false, S("reward"));
    EXPECT_EQ(upgrades(), Strings{});
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("Upgrade_Cloak"), 3);

    // Not owned: one unit first, through GiveItemForFree.
    m_Manager->UpgradeVirtualGoodToLevel(S("Upgrade_Jetpack"), 2, true, S("tutorial"));
    EXPECT_EQ(upgrades(), (Strings{"give Upgrade_Jetpack tutorial", "upgrade Upgrade_Jetpack Upgrade_Jetpack_001",
                                   "upgrade Upgrade_Jetpack Upgrade_Jetpack_002"}));
    EXPECT_EQ(Kit("Upgrade_Jetpack"), 1);

    // The magnet is not owned at this point. The checks below show that one unit was given first
    // and that the six levels were then applied.
    m_Manager->FullyUpgradeVirtualGood(S("Upgrade_Magnet"), true);
    Step();
    TakeHeard();
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("Upgrade_Magnet"), 6);
    EXPECT_EQ(Kit("Upgrade_Magnet"), 1);
    EXPECT_TRUE(m_Manager->IsVirtualGoodFullyUpgraded(S("Upgrade_Magnet")));
    m_Manager->FullyUpgradeVirtualGood(S("Upgrade_Cloak"), false);
    Step();
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("Upgrade_Cloak"), 6);

    // While syncing the pending level is the chain's length.
    m_Manager->SetWaitingForKestroToSyncState(true);
    m_Manager->FullyUpgradeVirtualGood(S("Upgrade_Jetpack"), true);
    EXPECT_EQ(cQuilStoreManager::QueuedOrders()->m_upgrades["Upgrade_Jetpack"], 6);
    EXPECT_TRUE(m_Manager->IsVirtualGoodFullyUpgraded(S("Upgrade_Jetpack")));
    // Just the last line is compared, because the start of the sync has left its own line in the
    // log.
    EXPECT_EQ(Heard().back(), "access FullyUpgradeVirtualGood True silent");
}

// A catalogue stored in the store's database can make an upgrade chain loop: the walks end it at
// the first level they reach again instead of running on.
TEST_F(QuilStoreActionsTest, AnUpgradeChainThatLoopsEndsBeforeTheRepeatedLevel)
{
    // Checked before use, because the next statement writes through the pointer.
    auto* last = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId("Upgrade_Magnet_006"));
    ASSERT_NE(last, nullptr);
    // The chain now runs from 001 to 006 and back to 003. It has no end to find, but it has 6
    // different levels, which is the length expected below.
    last->NextItemId = S("Upgrade_Magnet_003");
    // While syncing the pending level is the chain's length.
    m_Manager->SetWaitingForKestroToSyncState(true);
    m_Manager->FullyUpgradeVirtualGood(S("Upgrade_Magnet"), true);
    EXPECT_EQ(cQuilStoreManager::QueuedOrders()->m_upgrades["Upgrade_Magnet"], 6);
    m_Manager->SetWaitingForKestroToSyncState(false);
    Step(50);
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("Upgrade_Magnet"), 6);
    EXPECT_EQ(T(m_Manager->GetVirtualGoodCurrentUpgrade(S("Upgrade_Magnet"))), "Upgrade_Magnet_006");

    // A current level the loop never reaches: the walk ends where the chain comes back, as it
    // ends at a missing next id.
    auto* magnet = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId("Upgrade_Magnet"));
    auto* elsewhere = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId("Upgrade_Cloak_001"));
    // The magnet's current upgrade becomes one that belongs to the cloak. Counting its level means
    // looking for it along 001 to 006, where it does not occur, so the search comes round to 003
    // and has to give up.
    VirtualGoodsStorage::AssignCurrentUpgrade(magnet, elsewhere, false);
    EXPECT_THROW(StoreInventory::GetGoodUpgradeLevel("Upgrade_Magnet"), Managed::ManagedException);
}

TEST_F(QuilStoreActionsTest, GiftsAndOwnershipTests)
{
    GiveInKit("Boost_AirDrop", 3);
    GiveInKit("Continue_Running", 5);
    m_Manager->GiveAmountForFreeIfHigherThanCurrent(S("Boost_AirDrop"), 5, S("top up"));
    m_Manager->GiveAmountForFreeIfHigherThanCurrent(S("Continue_Running"), 5, S("top up"));
    // The amount is compared with the balance and then given whole, not as a top-up: 5 is higher
    // than 3, so 3 + 5 = 8. For the other good 5 is not higher than 5, so nothing is given.
    EXPECT_EQ(Kit("Boost_AirDrop"), 8);
    EXPECT_EQ(Kit("Continue_Running"), 5);
    EXPECT_EQ(TakeHeard(), (Strings{"give Boost_AirDrop top up"}));

    m_Manager->GiveItemForFree(S("Gem_Cloner"), 1, S("nothing"));
    // A gift of an unknown id is logged and dropped without an exception, unlike the taking of an
    // unknown id at the end of this test.
    EXPECT_EQ(ErrorLines(), (Strings{"GiveItemForFree : virtual item 'Gem_Cloner' not found in store"}));
    EXPECT_TRUE(Heard().empty());
    // The casts choose the overloads that take an item, since a bare null would fit the id
    // versions too. A null item does nothing and raises nothing.
    m_Manager->GiveItemForFree(static_cast<VirtualItem*>(nullptr), 1, S("nothing"));
    m_Manager->TakeItem(static_cast<VirtualGood*>(nullptr), 1, S("nothing"));
    EXPECT_TRUE(Heard().empty());

    // The kit's balance is read from its cache, which its events fill on the next frame.
    m_Manager->GiveItemForFreeIfNotOwned(S("Character_Brisko"), S("hub"), true);
    Step();
    m_Manager->GiveItemForFreeIfNotOwned(S("Character_Brisko"), S("hub"), true);
    EXPECT_EQ(Kit("Character_Brisko"), 1);
    EXPECT_TRUE(StoreInventory::IsVirtualGoodEquipped("Character_Brisko"));
    Action* invoked = Callback<Action>("Invoked");
    m_Manager->InvokeIfItemIsOwned(S("Character_Brisko"), invoked);
    m_Manager->InvokeIfItemIsNotOwned(S("Character_Brisko"), invoked);
    m_Manager->InvokeIfItemIsNotOwned(S("Character_Rezur"), invoked);
    // There is one gift, because the second call found the character owned. Of the three
    // conditional calls two go through: the owned character and the one not owned.
    EXPECT_EQ(TakeHeard(), (Strings{"give Character_Brisko hub", "invoked", "invoked"}));

    // A catalogue failure of an action run at once reaches the caller.
    const StoreKitScriptTests::RaisedError raised =
        StoreKitScriptTests::CatchRaised([&] { m_Manager->TakeItem(S("Gem_Cloner"), 1, nullptr); });
    EXPECT_EQ(raised.m_Class, "VirtualItemNotFoundException");
}

TEST_F(QuilStoreActionsTest, AFailingHeldActionIsLoggedAndTheRestRunOnce)
{
    GiveInKit("currency_gems", 10);
    m_Manager->SetWaitingForKestroToSyncState(true);
    // The unknown id causes no error at the call, because the action is held; the lookup fails
    // when the action is replayed.
    m_Manager->TakeItem(S("Gem_Cloner"), 1, S("bad"));
    m_Manager->InvokeIfItemIsNotOwned(S("Character_Rezur"), Callback<Action>("SyncAgain"));
    m_Manager->GiveItemForFree(S("currency_gems"), 5, S("after"));
    m_Manager->SetWaitingForKestroToSyncState(false);
    TakeHeard();
    Step(50);
    // The failing action does not stop the batch. The second one starts a new sync, and the gift
    // after it still runs, because it belongs to the batch already being replayed. The nested gift
    // is held for the new sync.
    EXPECT_EQ(TakeHeard(), (Strings{"sync again", "sync started", "access GiveCurrencyForFree currency_gems 1 nested silent",
                                    "currency currency_gems 5 after", "sync finished"}));
    EXPECT_EQ(ErrorLines(), (Strings{"Virtual item was not found when searching with itemId=Gem_Cloner"}));
    // Just the nested gift is left. The actions already run, the failed one included, are gone
    // from the list and are not tried again.
    EXPECT_EQ(m_Manager->m_AfterSyncActions->m_Size, 1);
    m_Manager->SetWaitingForKestroToSyncState(false);
    Step(50);
    EXPECT_EQ(TakeHeard(), (Strings{"currency currency_gems 1 nested", "sync finished"}));
    // The 10 gems given at the start, 5 from the held gift and 1 from the nested one.
    EXPECT_EQ(Kit("currency_gems"), 16);
}

TEST_F(QuilStoreActionsTest, RulesGiveWhatIsMissingOnceReady)
{
    // Before the kit says it is initialised: kept, not applied.
    m_Manager->AddRule_alwaysHaveItem(S("Character_Brisko"), S("hub"), true);
    m_Manager->AddRule_alwaysHaveItem(S("Boost_AirDrop"), nullptr, false);
    EXPECT_EQ(Kit("Character_Brisko"), 0);
    // A collection between adding the rules and applying them shows that they do not depend on the
    // caller's strings staying alive.
    Managed::GarbageCollect();
    m_Manager->KestroHasBeenInitialised();
    // The second report must not give anything again, although the cache has had no frame in which
    // to learn of the first gifts.
    m_Manager->KestroHasBeenInitialised();
    EXPECT_EQ(TakeHeard(), (Strings{"give Character_Brisko hub", "give Boost_AirDrop anonymous store rule"}));
    EXPECT_EQ(Kit("Character_Brisko"), 1);
    EXPECT_EQ(Kit("Boost_AirDrop"), 1);
    EXPECT_TRUE(StoreInventory::IsVirtualGoodEquipped("Character_Brisko"));

    // Owned: nothing now or after a sync; missing again: the next sync gives it.
    m_Manager->AddRule_alwaysHaveItem(S("Character_Brisko"), S("again"), false);
    WholeStateSync();
    EXPECT_EQ(TakeHeard(), (Strings{"sync started", "sync finished"}));
    // Taken from the kit directly, past the manager, so the rule is not looked at until the next
    // sync ends.
    StoreInventory::TakeItem("Boost_AirDrop", 1);
    Step();
    WholeStateSync();
    EXPECT_EQ(TakeHeard(), (Strings{"sync started", "give Boost_AirDrop anonymous store rule", "sync finished"}));
    // Added while idle and missing: at once, with an empty why kept empty.
    m_Manager->AddRule_alwaysHaveItem(S("Standard_Drone"), S(""), false);
    EXPECT_EQ(TakeHeard(), (Strings{"give Standard_Drone "}));
    // Four calls leave three rules: the second one for Character_Brisko adds no entry, and the
    // first place stays with the rule added first.
    EXPECT_EQ(cQuilStoreManager::StandingOrders()->m_alwaysHaveItem.size(), 3u);
    EXPECT_EQ(cQuilStoreManager::StandingOrders()->m_alwaysHaveItem[0].first, "Character_Brisko");
}

TEST_F(QuilStoreActionsTest, ARuleForAnUnknownIdDoesNotStopThePostSyncStep)
{
    m_Manager->KestroHasBeenInitialised();
    m_Manager->AddRule_alwaysHaveItem(S("Boost_AirDrop"), S("first"), false);
    TakeHeard();
    // Leaves the first rule with something to give, so the step has work both before and after the
    // unknown id.
    StoreInventory::TakeItem("Boost_AirDrop", 1);
    Step();
    // Added while syncing, so it waits for the step.
    m_Manager->SetWaitingForKestroToSyncState(true);
    m_Manager->AddRule_alwaysHaveItem(S("nope"), S("bad"), false);
    m_Manager->AddRule_alwaysHaveItem(S("Standard_Drone"), S("last"), false);
    m_Manager->LevelUpStartLevel(S("mainLevel"));
    m_Manager->GiveItemForFree(S("currency_gems"), 7, S("held"));
    m_Manager->SetWaitingForKestroToSyncState(false);
    TakeHeard();
    Step(50);
    // The post-sync step keeps an order: the rules as they were added, then the held actions, then
    // the finished event. The unknown id costs one logged line, and the rule behind it is still
    // applied.
    EXPECT_EQ(TakeHeard(), (Strings{"give Boost_AirDrop first", "give Standard_Drone last", "currency currency_gems 7 held",
                                    "sync finished"}));
    EXPECT_EQ(ErrorLines(), (Strings{"Virtual item was not found when searching with itemId=nope"}));
    EXPECT_EQ(KestroLevelUp::Calls(), (Strings{"Start mainLevel"}));
    EXPECT_EQ(Kit("currency_gems"), 7);
}

TEST_F(QuilStoreActionsTest, LevelProgressFollowsTheLevelsState)
{
    m_Manager->LevelUpStartLevel(S("mainLevel"));
    EXPECT_EQ(cQuilStoreManager::QueuedLevelUpActions()->m_Size, 1);
    // Before the first state sync the start is queued, so that a level state still to be loaded
    // does not overwrite it.
    EXPECT_TRUE(KestroLevelUp::Calls().empty());
    WholeStateSync();
    EXPECT_EQ(MainLevel()->m_TimesPlayed, 1);
    KestroLevelUp::Calls().clear();

    struct Row
    {
        const char* call;
        // An empty list means that the manager did not pass the call on, because the level's state
        // did not allow it.
        Strings calls; // what reached the kit
        LevelUp::LevelState state;
    };
    // A start is passed on from paused and from completed but not while running; a pause or an end
    // that repeats the current state is dropped. An end with completion makes two kit calls, and
    // completing a completed level is passed on again.
    const Row rows[] = {
        {"start", {}, LevelUp::Running}, // running: left alone
        {"pause", {"Pause mainLevel"}, LevelUp::Paused},
        {"pause", {}, LevelUp::Paused},
        {"start", {"Start mainLevel"}, LevelUp::Running},
        {"score", {"IncScore mainLevel mainScore 120"}, LevelUp::Running},
        {"end", {"End mainLevel False"}, LevelUp::Ended},
        {"end", {}, LevelUp::Ended},
        {"complete", {"SetCompleted mainLevel True"}, LevelUp::Completed},
        {"start", {"Start mainLevel"}, LevelUp::Running},
        {"end completed", {"End mainLevel True", "SetCompleted mainLevel True"}, LevelUp::Completed},
        {"complete", {"SetCompleted mainLevel True"}, LevelUp::Completed},
        {"unknown", {}, LevelUp::Completed},
    };
    for (const Row& row : rows)
    {
        const std::string call = row.call;
        if (call == "start")
            m_Manager->LevelUpStartLevel(S("mainLevel"));
        else if (call == "pause")
            m_Manager->LevelUpPauseLevel(S("mainLevel"));
        else if (call == "end" || call == "end completed")
            m_Manager->LevelUpEndLevel(S("mainLevel"), call == "end completed");
        else if (call == "complete")
            m_Manager->LevelUpCompleteLevel(S("mainLevel"));
        else if (call == "score")
            m_Manager->LevelUpIncScore(S("mainLevel"), S("mainScore"), 120);
        else
        {
            // A level id that is not in the world reaches the kit with neither call and logs
            // nothing, as the empty error list below confirms.
            m_Manager->LevelUpStartLevel(S("sideLevel"));
            m_Manager->LevelUpIncScore(S("sideLevel"), S("mainScore"), 1);
        }
        EXPECT_EQ(KestroLevelUp::Calls(), row.calls) << call;
        EXPECT_EQ(MainLevel()->get_State(), row.state) << call;
        KestroLevelUp::Calls().clear();
    }
    // The starts that reached the kit were the one replayed after the sync, the one from paused
    // and the one after completion. Resuming a paused level therefore counts as a play.
    EXPECT_EQ(MainLevel()->m_TimesPlayed, 3);
    // One for each SetCompleted call in the table, including the one made while the level was
    // already completed.
    EXPECT_EQ(MainLevel()->m_TimesCompleted, 3);
    EXPECT_EQ(MainLevel()->GetScore(S("mainScore"))->m_Value, 120.0);
    EXPECT_TRUE(ErrorLines().empty());
    EXPECT_EQ(cQuilStoreManager::QueuedLevelUpActions()->m_Size, 0);

    // An idle level is not ended.
    Level* fresh = Level::New(S("bonusLevel"));
    KestroLevelUp::s_InitialWorld->AddInnerWorld(fresh);
    KestroLevelUp::Calls().clear();
    m_Manager->LevelUpEndLevel(S("bonusLevel"), true);
    EXPECT_TRUE(KestroLevelUp::Calls().empty());
    EXPECT_EQ(fresh->get_State(), LevelUp::Idle);
}

TEST_F(QuilStoreActionsTest, LevelFailuresAreLoggedAndTheReplayGoesOn)
{
    // Queued before any state sync: the failing score only fails at the replay.
    m_Manager->LevelUpIncScore(S("mainLevel"), S("timeScore"), 3);
    m_Manager->LevelUpStartLevel(S("mainLevel"));
    m_Manager->LevelUpIncScore(S("mainLevel"), S("gemsScore"), 2);
    WholeStateSync();
    EXPECT_EQ(ErrorLines(), (Strings{"Unable to find and log score of level mainLevel"}));
    // The failing score is on the list, so the call did reach the kit and failed there; the two
    // actions queued behind it were still replayed.
    EXPECT_EQ(KestroLevelUp::Calls(), (Strings{"IncScore mainLevel timeScore 3", "Start mainLevel", "IncScore mainLevel gemsScore 2"}));
    EXPECT_EQ(MainLevel()->GetScore(S("gemsScore"))->m_Value, 2.0);
    EXPECT_EQ(TakeHeard(), (Strings{"sync started", "sync finished"}));

    // Recorded at once: the same line, nothing queued.
    Lines().clear();
    m_Manager->LevelUpIncScore(S("mainLevel"), S("timeScore"), 1);
    EXPECT_EQ(ErrorLines(), (Strings{"Unable to find and log score of level mainLevel"}));
    EXPECT_EQ(cQuilStoreManager::QueuedLevelUpActions()->m_Size, 0);

    // Before the level-progress kit is initialised every lookup fails.
    KestroLevelUp::ResetForTesting();
    // Empties the log, because ErrorLines would otherwise return the earlier score failure as
    // well.
    Lines().clear();
    m_Manager->LevelUpStartLevel(S("mainLevel"));
    m_Manager->LevelUpPauseLevel(S("mainLevel"));
    m_Manager->LevelUpEndLevel(S("mainLevel"), true);
    m_Manager->LevelUpCompleteLevel(S("mainLevel"));
    m_Manager->LevelUpIncScore(S("mainLevel"), S("gemsScore"), 1);
    EXPECT_EQ(ErrorLines(), (Strings{"Unable to find and log start of level mainLevel",
                                     "Unable to find and log pause of level mainLevel",
                                     "Unable to find and log end of level mainLevel",
                                     "Unable to find and log completion of level mainLevel",
                                     "Unable to find and log score of level mainLevel"}));
    // A failed call is logged and dropped; it is not kept for a later replay.
    EXPECT_EQ(cQuilStoreManager::QueuedLevelUpActions()->m_Size, 0);
}
} // namespace KestroKit
