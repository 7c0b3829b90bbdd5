// The road of a store change back to the scripts, with the engine stepped frame by frame on a
// fixed clock and the native messages delivered in each frame: the script storages, the relay's
// messages to StoreEvents, the inventory cache, the static events, the pushes of script-started
// events to the native observers, RunLater, and the store's start.

#include "Game/VirtualGoods/tests/StoreKitScriptTestSupport.h"

#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroStore.h"
#include "Game/VirtualGoods/StoreEventPusher.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Game/VirtualGoods/VirtualCurrencyStorage.h"
#include "Game/VirtualGoods/VirtualGoodsStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/OrvexStoreEventDispatcher.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace KestroKit
{
namespace
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}
std::vector<std::string>& ScriptErrors()
{
    static std::vector<std::string> s_Errors;
    return s_Errors;
}
std::string& Console()
{
    static std::string s_Console;
    return s_Console;
}
double& ClockNow()
{
    static double s_Now = 50.0;
    return s_Now;
}
double Clock()
{
    return ClockNow();
}
void RecordScriptError(const std::string& message, const std::string&, int)
{
    ScriptErrors().push_back(message);
}
// Finished coroutines are kept until their managed face is finalized.
void CollectFinishedCoroutines()
{
    for (int i = 0; i < 2; ++i)
    {
        Managed::GarbageCollect();
        Managed::WaitForPendingFinalizers();
    }
    Managed::DrainMainThreadReleases();
}

int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[512];
    vsnprintf(buffer, sizeof(buffer), format, args);
    Console() += buffer;
    return 0;
}

std::string Id(Managed::ObjectHeader* item)
{
    return item != nullptr ? static_cast<KestroEntity*>(item)->ID() : std::string("null");
}

// The game's listeners: each writes what it heard.
struct StoreEventListener : Managed::ObjectHeader
{
    static void Currency(VirtualCurrency* c, int32_t balance, int32_t added)
    {
        Heard().push_back("currency " + Id(c) + " " + std::to_string(balance) + " " + std::to_string(added));
    }
    static void Good(VirtualGood* g, int32_t balance, int32_t added)
    {
        Heard().push_back("good " + Id(g) + " " + std::to_string(balance) + " " + std::to_string(added));
    }
    static void Equipped(EquippableVG* g) { Heard().push_back("equipped " + Id(g)); }
    static void UnEquipped(EquippableVG* g) { Heard().push_back("unequipped " + Id(g)); }
    static void Upgrade(VirtualGood* g, UpgradeVG* u) { Heard().push_back("upgrade " + Id(g) + " " + Id(u)); }
    static void Purchased(PurchasableVirtualItem* i, Managed::StringObject* payload)
    {
        Heard().push_back("purchased " + Id(i) + " '" + Internal::ToUTF8(payload) + "'");
    }
    static void PurchaseStarted(PurchasableVirtualItem* i) { Heard().push_back("started " + Id(i)); }
    // The cache is filled before the game hears of the start.
    static void Initialized()
    {
        const auto found = StoreInventory::localItemBalances.find("cur");
        Heard().push_back("initialized cur=" +
                          (found != StoreInventory::localItemBalances.end() ? std::to_string(found->second) : "none"));
    }
    static void Error(Managed::StringObject* message) { Heard().push_back("error " + Internal::ToUTF8(message)); }
    static void Later() { Heard().push_back("later"); }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        const uint16_t flags = kMethodPublic | kMethodStatic;
        ClassBuilder<StoreEventListener>(kGameAssemblyFileName, "", "StoreEventListener")
            .Method<&StoreEventListener::Currency>("Currency", flags)
            .Method<&StoreEventListener::Good>("Good", flags)
            .Method<&StoreEventListener::Equipped>("Equipped", flags)
            .Method<&StoreEventListener::UnEquipped>("UnEquipped", flags)
            .Method<&StoreEventListener::Upgrade>("Upgrade", flags)
            .Method<&StoreEventListener::Purchased>("Purchased", flags)
            .Method<&StoreEventListener::PurchaseStarted>("PurchaseStarted", flags)
            .Method<&StoreEventListener::Initialized>("Initialized", flags)
            .Method<&StoreEventListener::Error>("Error", flags)
            .Method<&StoreEventListener::Later>("Later", flags)
            .Done();
    }
};

Managed::DelegateObject* Listener(const char* method, Managed::ClassRecord* delegateClass = nullptr)
{
    return Managed::DelegateNew(delegateClass, nullptr,
                                Internal::DeclaredMethod(Managed::ClassOf<StoreEventListener>(), method));
}

template <typename D>
void Listen(D*& event, const char* method)
{
    event = static_cast<D*>(Managed::DelegateCombine(event, Listener(method)));
}

class StoreEventsTest : public StoreKitScriptTest
{
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        StoreKitScriptTest::SetUp();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterCoroutineInternalCalls();
        m_PreviousDelayed = ManagerPtrByIndex(kManagerIndexDelayedCallManager);
        m_Delayed = Produce<DelayedCallManager>();
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_Delayed);
        m_PreviousMono = ManagerPtrByIndex(kManagerIndexMonoManager);
        auto* manager = Produce<MonoManager>();
        manager->SetAssemblyNames({std::string(kEngineAssemblyFileName), std::string(kGameAssemblyFileName)});
        manager->AfterLoad(0);
        SetManagerPtrByIndex(kManagerIndexMonoManager, manager);
        SetLogMessageHook(&StoreKitScriptTests::RecordLine);
        ClockNow() = 50.0;
        TimeManager::SetRealTimeFunction(&Clock);
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        m_Time = Produce<TimeManager>();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        m_Time->InstallAsTimeSource();
        // The first update samples the clock, the second takes a nominal frame.
        m_Time->Update();
        m_Time->Update();
        ResetLoadedLevelInfo(0);
        ResetStore();
        Managed::ClassOf<StoreEventListener>();
        Heard().clear();
        ScriptErrors().clear();
        Console().clear();
        SetScriptingExceptionLogObserver(&RecordScriptError);
        SetPrintConsoleHook(&CaptureConsole);
        UseSettings({{"KestroSecret", "set only once"}});
        ::KestroUtils::setLoggingEnabled(true);
        GetNativeMessageQueue().TakeQueuedForTesting();
    }

    void TearDown() override
    {
        GetNativeMessageQueue().TakeQueuedForTesting();
        SetPrintConsoleHook(nullptr);
        SetScriptingExceptionLogObserver(nullptr);
        m_Delayed->ClearAll();
        ResetStore();
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroySingleObject(object);
        m_Objects.clear();
        CollectFinishedCoroutines();
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_PreviousDelayed);
        SetManagerPtrByIndex(kManagerIndexMonoManager, m_PreviousMono);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        ResetLoadedLevelInfo(0);
        StoreKitScriptTest::TearDown();
        TimeManager::SetRealTimeFunction(nullptr);
    }

    static void ResetStore()
    {
        StoreEvents::ResetForTesting();
        StoreInventory::ResetForTesting();
        KestroStore::Initialized = false;
        VirtualCurrencyStorage::_instance = nullptr;
        VirtualGoodsStorage::_instance = nullptr;
    }

    // A game object with a StoreEvents, woken as a scene load wakes it.
    GameObject& WithStoreEvents(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        auto* behaviour = static_cast<::MonoBehaviour*>(
            ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(behaviour->GetInstanceID());
        behaviour->Reset();
        MonoScript* script = ScriptRegistryFindByClass(Managed::ClassOf<StoreEvents>());
        if (script == nullptr)
            script = CreateMonoScriptForClass(Managed::ClassOf<StoreEvents>());
        behaviour->SetScript(script->GetInstanceID());
        gameObject->AddComponentEntryQuiet(*behaviour);
        behaviour->AfterLoad(0);
        return *gameObject;
    }

    // The catalogue registered and the store started with the events object of the scene.
    void StartStore()
    {
        WithStoreEvents("Store events");
        ASSERT_TRUE(KestroStore::Initialize(Assets(SampleCatalogue())));
        ListenToAll();
        RecordStoreNotifications();
        Heard().clear();
        Lines().clear();
    }

    static std::vector<StoreKitScriptTests::LoggedLine>& Lines() { return StoreKitScriptTests::Lines(); }

    void ListenToAll()
    {
        Listen(StoreEvents::OnCurrencyBalanceChanged, "Currency");
        Listen(StoreEvents::OnGoodBalanceChanged, "Good");
        Listen(StoreEvents::OnGoodEquipped, "Equipped");
        Listen(StoreEvents::OnGoodUnEquipped, "UnEquipped");
        Listen(StoreEvents::OnGoodUpgrade, "Upgrade");
        Listen(StoreEvents::OnItemPurchased, "Purchased");
        Listen(StoreEvents::OnItemPurchaseStarted, "PurchaseStarted");
        Listen(StoreEvents::OnKestroStoreInitialized, "Initialized");
        Listen(StoreEvents::OnUnexpectedErrorInStore, "Error");
    }

    // One frame of the player loop: time, the native messages, the frame's coroutine pass.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            ClockNow() += kFrame;
            m_Time->Update();
            DeliverNativeMessages();
            m_Delayed->Update(kRunDynamicFrameRate);
        }
    }

    static VirtualItem* Item(const char* id) { return StoreInfo::GetItemByItemId(id); }
    template <typename T>
    static T* ItemAs(const char* id)
    {
        return Internal::CastTo<T>(Item(id));
    }
    static int32_t Cached(const std::string& id)
    {
        const auto found = StoreInventory::localItemBalances.find(id);
        return found != StoreInventory::localItemBalances.end() ? found->second : -1;
    }
    std::vector<std::string> PushedNames() const
    {
        std::vector<std::string> names;
        for (const RecordedStoreNotification& posted : m_Notifications)
            names.push_back(posted.m_Name);
        return names;
    }

    DelayedCallManager* m_Delayed = nullptr;
    TimeManager* m_Time = nullptr;
    ::Object* m_PreviousDelayed = nullptr;
    ::Object* m_PreviousMono = nullptr;
    ::Object* m_PreviousTime = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(StoreEventsTest, AStorageChangeReachesTheCacheAndTheListenersAtTheNextDelivery)
{
    StartStore();
    auto* cur = ItemAs<VirtualCurrency>("cur");
    auto* su = ItemAs<VirtualGood>("su");
    EXPECT_EQ(Cached("cur"), 0);

    EXPECT_EQ(VirtualCurrencyStorage::Add(cur, 5, true), 5);
    EXPECT_EQ(Cached("cur"), 0);
    EXPECT_TRUE(Heard().empty());
    Frame();
    EXPECT_EQ(Cached("cur"), 5);
    EXPECT_EQ(Heard(), Strings({"currency cur 5 5"}));
    Frame();
    EXPECT_EQ(Heard().size(), 1u);

    // Silent changes stay out of the cache; Remove always notifies.
    Heard().clear();
    EXPECT_EQ(VirtualGoodsStorage::SetBalance(su, 3, false), 3);
    Frame();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Cached("su"), 0);
    EXPECT_EQ(VirtualGoodsStorage::Remove(su, 1, false), 2);
    Frame();
    EXPECT_EQ(Heard(), Strings({"good su 2 -1"}));
    EXPECT_EQ(Cached("su"), 2);

    // The same balance again changes nothing, so nothing is posted.
    Heard().clear();
    EXPECT_EQ(VirtualCurrencyStorage::SetBalance(cur, 5), 5);
    Frame();
    EXPECT_TRUE(Heard().empty());

    // Nothing the relay forwarded was pushed back to the native observers.
    for (const RecordedStoreNotification& posted : m_Notifications)
        EXPECT_NE(posted.m_Sender, OrvexStoreEventDispatcher::instance()) << posted.m_Name;
    EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(StoreEventsTest, EquipsAndUpgradesThroughTheStoragesUpdateTheCache)
{
    StartStore();
    auto* gad = ItemAs<VirtualGood>("gad");
    auto* eqA = ItemAs<EquippableVG>("eqA");
    EXPECT_EQ(VirtualGoodsStorage::GetCurrentUpgrade(gad), nullptr);
    EXPECT_EQ(StoreInventory::GetGoodCurrentUpgrade("gad"), "");

    VirtualGoodsStorage::AssignCurrentUpgrade(gad, ItemAs<UpgradeVG>("gadB"));
    VirtualGoodsStorage::Equip(eqA);
    EXPECT_TRUE(VirtualGoodsStorage::IsEquipped(eqA));
    EXPECT_EQ(StoreInventory::localEquippedGoods.count("eqA"), 0u);
    Frame();
    EXPECT_EQ(Heard(), Strings({"upgrade gad gadB", "equipped eqA"}));
    ASSERT_EQ(StoreInventory::localUpgrades.count("gad"), 1u);
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].level, 2);
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].itemId, "gadB");
    EXPECT_EQ(StoreInventory::localEquippedGoods.count("eqA"), 1u);
    EXPECT_TRUE(StoreInventory::IsVirtualGoodEquipped("eqA"));

    // RemoveUpgrades notifies even when asked not to.
    Heard().clear();
    VirtualGoodsStorage::RemoveUpgrades(gad, false);
    VirtualGoodsStorage::UnEquip(eqA);
    Frame();
    EXPECT_EQ(Heard(), Strings({"upgrade gad null", "unequipped eqA"}));
    EXPECT_EQ(StoreInventory::localUpgrades.count("gad"), 0u);
    EXPECT_EQ(StoreInventory::localEquippedGoods.count("eqA"), 0u);
}

TEST_F(StoreEventsTest, AnEntryPointsFailureCodeRaisesToTheCallerWithoutAValue)
{
    StartStore();
    auto* cur = ItemAs<VirtualCurrency>("cur");
    BreakStoreFile();
    const StoreKitScriptTests::RaisedError raised = StoreKitScriptTests::CatchRaised([&] { VirtualCurrencyStorage::Add(cur, 1); });
    EXPECT_EQ(raised.m_Class, "InvalidOperationException");
    EXPECT_EQ(LineCount("KESTRO/ORVEX Got a storage failure from 'extern C'"), 1);
    Frame();
    EXPECT_TRUE(Heard().empty());
}

TEST_F(StoreEventsTest, BadMessagesChangeNothingAndEndInOneScriptError)
{
    StartStore();
    struct Case
    {
        const char* m_Method;
        const char* m_Text;
        const char* m_Error; // the start of the script error's message
    };
    const Case cases[] = {
        {"onCurrencyBalanceChanged", R"({"itemId":"unknown","balance":9,"amountAdded":9})",
         "VirtualItemNotFoundException: Virtual item was not found when searching with itemId=unknown"},
        {"onCurrencyBalanceChanged", R"({"balance":9,"amountAdded":9})", "NullReferenceException"},
        {"onGoodBalanceChanged", "not json", "ArgumentException"},
        {"onGoodEquipped", R"({"itemId":"cur"})", "InvalidCastException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_Method) + " " + c.m_Text);
        ScriptErrors().clear();
        NativeMessageQueue::Enqueue("StoreEvents", c.m_Method, c.m_Text);
        Frame();
        EXPECT_TRUE(Heard().empty());
        EXPECT_TRUE(m_Notifications.empty());
        EXPECT_EQ(Cached("cur"), 0);
        EXPECT_EQ(StoreInventory::localEquippedGoods.size(), 0u);
        ASSERT_EQ(ScriptErrors().size(), 1u);
        EXPECT_EQ(ScriptErrors()[0].rfind(c.m_Error, 0), 0u) << ScriptErrors()[0];
    }
}

TEST_F(StoreEventsTest, OptionalFieldsAndPlainTexts)
{
    StartStore();
    StoreInventory::localUpgrades["gad"] = LocalUpgrade{1, "gadA"};
    NativeMessageQueue::Enqueue("StoreEvents", "onGoodUpgrade", R"({"itemId":"gad","upgradeItemId":""})");
    NativeMessageQueue::Enqueue("StoreEvents", "onGoodUpgrade", R"({"itemId":"gad"})");
    NativeMessageQueue::Enqueue("StoreEvents", "onItemPurchased", R"({"itemId":"su"})");
    NativeMessageQueue::Enqueue("StoreEvents", "onItemPurchased", "{\n  \"itemId\" : \"su\",\n  \"payload\" : \"p-7\"\n}");
    NativeMessageQueue::Enqueue("StoreEvents", "onUnexpectedErrorInStore", "the store broke, no JSON here");
    NativeMessageQueue::Enqueue("StoreEvents", "onCurrencyBalanceChanged",
                                R"({"itemId":"cur","balance":16777217,"amountAdded":16777217})");
    Frame();
    EXPECT_EQ(Heard(), Strings({"upgrade gad null", "upgrade gad null", "purchased su ''", "purchased su 'p-7'",
                                "error the store broke, no JSON here", "currency cur 16777217 16777217"}));
    EXPECT_EQ(StoreInventory::localUpgrades.count("gad"), 0u);
    // Exact integers, not through a float.
    EXPECT_EQ(Cached("cur"), 16777217);
    EXPECT_TRUE(ScriptErrors().empty());
    EXPECT_EQ(LineCount("KESTRO StoreEvents KESTRO/ORVEX onUnexpectedErrorInStore"), 1);
    EXPECT_EQ(LineCount("KESTRO StoreEvents KESTRO/ORVEX onGoodUpgrade:{\"itemId\":\"gad\"}"), 1);
}

TEST_F(StoreEventsTest, ScriptStartedEventsReachListenersAndNativeObserversOnce)
{
    StartStore();
    StoreEvents::Instance->onItemPurchaseStarted(StoreKitScriptTests::S(R"({"itemId":"su"})"), true);
    EXPECT_EQ(Heard(), Strings({"started su"}));
    ASSERT_EQ(m_Notifications.size(), 1u);
    EXPECT_EQ(m_Notifications[0].m_Name, "ItemPurchaseProcessStarted");
    EXPECT_EQ(m_Notifications[0].m_Sender, OrvexStoreEventDispatcher::instance());
    EXPECT_EQ(m_Notifications[0].m_UserInfo["PurchasableVirtualItemId"].asString(), "su");
    Frame(3);
    EXPECT_EQ(Heard().size(), 1u);

    Heard().clear();
    m_Notifications.clear();
    StoreEvents::Instance->onItemPurchased(StoreKitScriptTests::S(R"({"itemId":"su","payload":"p"})"), true);
    StoreEvents::Instance->onUnexpectedErrorInStore(StoreKitScriptTests::S("plain words"), true);
    StoreEvents::Instance->onGoodBalanceChanged(StoreKitScriptTests::S(R"({"itemId":"su","balance":16777217,"amountAdded":2})"), true);
    Frame(3);
    EXPECT_EQ(Heard(), Strings({"purchased su 'p'", "error plain words", "good su 16777217 2"}));
    EXPECT_EQ(PushedNames(), Strings({"ItemPurchased", "UnexpectedErrorInStore", "ChangedGoodBalance"}));
    ASSERT_EQ(m_Notifications.size(), 3u);
    EXPECT_EQ(m_Notifications[0].m_UserInfo["DeveloperPayload"].asString(), "p");
    EXPECT_EQ(m_Notifications[1].m_UserInfo["error_code"].asInt(), 0);
    EXPECT_EQ(m_Notifications[2].m_UserInfo["balance"].asInt64(), 16777217);
    for (const RecordedStoreNotification& posted : m_Notifications)
        EXPECT_EQ(posted.m_Sender, OrvexStoreEventDispatcher::instance()) << posted.m_Name;
}

TEST_F(StoreEventsTest, ASecondRelayStartForwardsEachNotificationOnce)
{
    StartStore();
    eventDispatcher_Init();
    StoreEventHandling::postGoodEquipped("eqB");
    Frame();
    EXPECT_EQ(Heard(), Strings({"equipped eqB"}));
}

TEST_F(StoreEventsTest, RunLaterWaitsATenthOfASecondOfGameTime)
{
    StartStore();
    StoreEvents::Instance->RunLater(static_cast<RunLaterDelegate*>(Listener("Later", Managed::ClassOf<RunLaterDelegate>())));
    Frame(5);
    EXPECT_TRUE(Heard().empty());
    Frame(2);
    EXPECT_EQ(Heard(), Strings({"later"}));
    Frame(10);
    EXPECT_EQ(Heard().size(), 1u);

    Heard().clear();
    m_Time->SetTimeScale(0.0f);
    StoreEvents::Instance->RunLater(static_cast<RunLaterDelegate*>(Listener("Later", Managed::ClassOf<RunLaterDelegate>())));
    Frame(100);
    EXPECT_TRUE(Heard().empty());
    m_Time->SetTimeScale(1.0f);
    Frame(7);
    EXPECT_EQ(Heard(), Strings({"later"}));
}

TEST_F(StoreEventsTest, StartUpChecksTheSecretOnce)
{
    struct Case
    {
        const char* m_Secret;
        const char* m_Line; // null: the store starts
    };
    const Case cases[] = {
        {"", "KESTRO KestroStore MISSING KestroSecret !!! Stopping here !!"},
        {"SET ONLY ONCE", "KESTRO KestroStore You have to change KestroSecret !!! Stopping here !!"},
        {"set only once", nullptr},
    };
    WithStoreEvents("Store events");
    ListenToAll();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("secret '") + c.m_Secret + "'");
        UseSettings({{"KestroSecret", c.m_Secret}});
        Lines().clear();
        Heard().clear();
        StoreKitScriptTests::TestStoreAssets* assets = Assets(SampleCatalogue());
        bool started = false;
        const StoreKitScriptTests::RaisedError raised =
            StoreKitScriptTests::CatchRaised([&] { started = KestroStore::Initialize(assets); });
        if (c.m_Line != nullptr)
        {
            EXPECT_EQ(raised.m_Class, "ExitGUIException");
            EXPECT_EQ(LineCount(c.m_Line), 1);
            EXPECT_FALSE(KestroStore::Initialized);
            EXPECT_TRUE(Heard().empty());
            EXPECT_TRUE(StoreInfo::Currencies()->empty());
            continue;
        }
        EXPECT_FALSE(raised.Raised()) << raised.m_Message;
        EXPECT_TRUE(started);
        EXPECT_TRUE(KestroStore::Initialized);
        EXPECT_EQ(Heard(), Strings({"initialized cur=0"}));
        EXPECT_EQ(LineCount("KESTRO KestroStore KestroStore Initializing ..."), 1);
    }

    // A second start.
    RecordStoreNotifications();
    Heard().clear();
    Lines().clear();
    EXPECT_FALSE(KestroStore::Initialize(Assets(SampleCatalogue())));
    const std::string message = "KestroStore is already initialized. You can't initialize it twice!";
    EXPECT_EQ(Heard(), Strings({"error " + message}));
    EXPECT_EQ(LineCount("KESTRO KestroStore " + message), 1);
    EXPECT_EQ(PushedNames(), Strings({"UnexpectedErrorInStore"}));
    Frame(2);
    EXPECT_EQ(Heard().size(), 1u);
}

TEST_F(StoreEventsTest, StartUpFillsTheCacheAndPushesTheInitialisedEvent)
{
    ASSERT_EQ(storeInfo_SetStoreAssets(SampleCatalogue().c_str(), 1), 0);
    int32_t balance = 0;
    ASSERT_EQ(vcStorage_SetBalance("cur", 40, 0, &balance), 0);
    ASSERT_EQ(vgStorage_SetBalance("su", 2, 0, &balance), 0);
    ASSERT_EQ(vgStorage_AssignCurrentUpgrade("gad", "gadC", 0), 0);
    ASSERT_EQ(vgStorage_Equip("eqB", 0), 0);
    ASSERT_EQ(vgStorage_Equip("eqA", 0), 0);
    // A stale current upgrade: "su" has no levels in the catalogue.
    ASSERT_EQ(vgStorage_AssignCurrentUpgrade("su", "gadA", 0), 0);
    RecordStoreNotifications();
    WithStoreEvents("Store events");
    ListenToAll();
    ASSERT_TRUE(KestroStore::Initialize(Assets(SampleCatalogue())));
    EXPECT_EQ(Heard(), Strings({"initialized cur=40"}));
    EXPECT_EQ(Cached("su"), 2);
    EXPECT_EQ(Cached("gadC"), 0);
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].level, 3);
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].itemId, "gadC");
    EXPECT_EQ(StoreInventory::localUpgrades["su"].level, 0);
    EXPECT_EQ(StoreInventory::localEquippedGoods, (std::unordered_set<std::string>{"eqA", "eqB"}));
    EXPECT_EQ(LineCount("KESTRO StoreInventory Refreshing local inventory"), 1);
    ASSERT_EQ(m_Notifications.size(), 1u);
    EXPECT_EQ(m_Notifications[0].m_Name, "KestroStoreInitialized");
    EXPECT_EQ(m_Notifications[0].m_Sender, OrvexStoreEventDispatcher::instance());
    Frame(2);
    EXPECT_EQ(Heard().size(), 1u);

    // Levels along the chain.
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("life"), 0);
    ASSERT_EQ(vgStorage_AssignCurrentUpgrade("gad", "gadA", 0), 0);
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("gad"), 1);
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("su"), 0);

    // A silent unequip reaches the cache at the next refresh.
    ASSERT_EQ(vgStorage_UnEquip("eqB", 0), 0);
    Frame();
    EXPECT_EQ(StoreInventory::localEquippedGoods.count("eqB"), 1u);
    StoreInventory::RefreshLocalInventory();
    EXPECT_EQ(StoreInventory::localEquippedGoods, (std::unordered_set<std::string>{"eqA"}));
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].level, 1);
}

TEST_F(StoreEventsTest, WithoutStoreEventsTheStoreStartsWithAnEmptyCache)
{
    ListenToAll();
    ASSERT_TRUE(KestroStore::Initialize(Assets(SampleCatalogue())));
    EXPECT_TRUE(KestroStore::Initialized);
    EXPECT_EQ(LineCount("KESTRO KestroStore StoreEvents Component not found in scene. We're continuing from here but "
                        "you won't get many events."),
              1);
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(StoreInventory::localItemBalances.empty());
    // The relay was never started; a message for the object finds nobody.
    EXPECT_EQ(OrvexStoreEventDispatcher::instance(), nullptr);
    Console().clear();
    NativeMessageQueue::Enqueue("StoreEvents", "onKestroStoreInitialized", "");
    Frame();
    EXPECT_EQ(Console(), "SendMessage: object StoreEvents not found!\n");
    // An early balance event's handler works on the empty cache.
    StoreInventory::RefreshOnCurrencyBalanceChanged(ItemAs<VirtualCurrency>("cur"), 3, 3);
    EXPECT_EQ(Cached("cur"), 3);
}

TEST_F(StoreEventsTest, TheFirstStoreEventsIsKeptAndRenamedALaterOneDestroysItself)
{
    GameObject& first = WithStoreEvents("Store events");
    EXPECT_EQ(std::string(first.GetName()), "StoreEvents");
    ASSERT_NE(StoreEvents::Instance, nullptr);
    StoreEvents* kept = StoreEvents::Instance;
    EXPECT_EQ(LineCount("KESTRO StoreEvents Initializing StoreEvents ..."), 1);
    EXPECT_EQ(LogCount("[Debug] KESTRO Orvex OrvexStoreEventDispatcher: Initializing StoreEventHandler ..."), 1);
    ASSERT_TRUE(KestroStore::Initialize(Assets(SampleCatalogue())));
    ListenToAll();
    Heard().clear();

    ResetLoadedLevelInfo(1);
    GameObject& second = WithStoreEvents("Store events 2");
    const int32_t secondID = second.GetInstanceID();
    m_Delayed->ClearAll();
    EXPECT_EQ(FindObjectInMemory(secondID), nullptr);
    EXPECT_EQ(StoreEvents::Instance, kept);
    EXPECT_EQ(LineCount("KESTRO StoreEvents Initializing StoreEvents ..."), 1);

    VirtualCurrencyStorage::Add(ItemAs<VirtualCurrency>("cur"), 2);
    Frame();
    EXPECT_EQ(Heard(), Strings({"currency cur 2 2"}));
}
} // namespace
} // namespace KestroKit
