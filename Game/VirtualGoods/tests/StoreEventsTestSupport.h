/*
 * Tests act on the store and then call Frame, which moves a hand-driven clock, delivers the queued
 * native messages and runs the delayed calls. Static listener methods turn each event into a line
 * of text in Heard, so a test can compare order and content in one check. Script errors, console
 * output and the clock also live in function-local statics, which outlast a test and are therefore
 * reset in SetUp. SetUp swaps in fresh engine managers and TearDown puts the previous ones back,
 * so the base set-up has to run first and the base tear-down after that restoration.
 */
#pragma once
// The store events tests' set-up: the engine stepped frame by frame on a fixed clock with the
// native messages delivered in each frame, the store started with the small catalogue and the
// scene's StoreEvents, and listeners that write down every static store event they hear.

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
#include "ScriptApi/ScriptApiClasses.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace KestroKit
{
// Inline: the set-up is shared by the folder's test files.
inline std::vector<std::string>& Heard()
{
    // A static inside an inline function is one object for the whole program, so test files that
    // include this header share the same list. It keeps its content between tests until someone
    // clears it.
    static std::vector<std::string> s_Heard;
    return s_Heard;
}
inline std::vector<std::string>& ScriptErrors()
{
    static std::vector<std::string> s_Errors;
    return s_Errors;
}
inline std::string& Console()
{
    static std::string s_Console;
    return s_Console;
}
inline double& ClockNow()
{
    // The time moves only when Frame adds to it, so the results don't depend on how fast the
    // machine runs. SetUp sets it back to 50 for each test.
    static double s_Now = 50.0;
    return s_Now;
}
// TimeManager takes a plain function, so the clock value has to be reachable without a fixture
// object; this wrapper reads the shared static.
inline double Clock()
{
    return ClockNow();
}
inline void RecordScriptError(const std::string& message, const std::string&, int)
{
    ScriptErrors().push_back(message);
}
// Finished coroutines are kept until their managed face is finalized.
inline void CollectFinishedCoroutines()
{
    // Two rounds are run because an object that is kept alive until a finalizer has run can be
    // collected only by a later pass. The main-thread releases are drained last, once the
    // finalizers that may have queued them are done.
    for (int i = 0; i < 2; ++i)
    {
        Managed::GarbageCollect();
        Managed::WaitForPendingFinalizers();
    }
    Managed::DrainMainThreadReleases();
}

inline int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[512];
    // One print is cut to 511 characters plus the terminator, so a longer message would be stored
    // incomplete. Successive prints are appended, and a test that compares the whole text clears
    // Console first.
    vsnprintf(buffer, sizeof(buffer), format, args);
    Console() += buffer;
    return 0;
}

// The cast is unchecked, so the item must be a KestroEntity or null. Null has its own text because
// an upgrade event without an upgrade is a normal case: it is written as "upgrade gad null".
inline std::string Id(Managed::ObjectHeader* item)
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
        // The quotes keep an empty payload visible: "purchased su ''" differs clearly from
        // "purchased su 'p-7'".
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

    // Delegates find the listener methods by these names, so a new listener must be added here as
    // well, under the text that is passed to Listener or Listen. The methods are registered as
    // static because no listener object is ever created.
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

// The target is null since the methods are static. Listen leaves delegateClass out and casts the
// result to the event's type, while a caller that needs a particular delegate type, such as
// RunLaterDelegate, passes its class.
inline Managed::DelegateObject* Listener(const char* method, Managed::ClassRecord* delegateClass = nullptr)
{
    return Managed::DelegateNew(delegateClass, nullptr,
                                Internal::DeclaredMethod(Managed::ClassOf<StoreEventListener>(), method));
}

template <typename D>
void Listen(D*& event, const char* method)
{
    // Combining returns a delegate that holds the earlier listeners plus the new one, so the
    // result must be stored back in the event. Registering the same method twice would write each
    // event twice, which is why a test calls ListenToAll once.
    event = static_cast<D*>(Managed::DelegateCombine(event, Listener(method)));
}

class StoreEventsTest : public StoreKitScriptTest
{
protected:
    // Tests count time in these steps: six frames make a tenth of a second, so checks around a
    // delay of that length are placed after five and seven frames.
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        StoreKitScriptTest::SetUp();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterCoroutineInternalCalls();
        // The managers in place before the test are remembered here and below, so that TearDown
        // can restore them for whatever runs next in the same process.
        m_PreviousDelayed = ManagerPtrByIndex(kManagerIndexDelayedCallManager);
        m_Delayed = Produce<DelayedCallManager>();
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_Delayed);
        m_PreviousMono = ManagerPtrByIndex(kManagerIndexMonoManager);
        auto* manager = Produce<MonoManager>();
        // The assembly names have to be set before AfterLoad, which works with the names the
        // manager holds by then.
        manager->SetAssemblyNames({std::string(kEngineAssemblyFileName), std::string(kGameAssemblyFileName)});
        manager->AfterLoad(0);
        SetManagerPtrByIndex(kManagerIndexMonoManager, manager);
        SetLogMessageHook(&StoreKitScriptTests::RecordLine);
        // The clock is reset and installed before the TimeManager is produced and updated, so the
        // first sample already comes from the fixed clock and not from real time.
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
        // Initialize raises an exception when this setting is missing or still the placeholder, so
        // a value that passes is put in place for each test. The start-up test replaces it with
        // its own cases.
        UseSettings({{"KestroSecret", "set only once"}});
        ::KestroUtils::setLoggingEnabled(true);
        // Messages left in the queue by earlier work are thrown away; otherwise the first Frame of
        // this test would deliver them and their events would mix with its own.
        GetNativeMessageQueue().TakeQueuedForTesting();
    }

    void TearDown() override
    {
        GetNativeMessageQueue().TakeQueuedForTesting();
        SetPrintConsoleHook(nullptr);
        SetScriptingExceptionLogObserver(nullptr);
        // Pending delayed calls are cleared while the objects they may refer to still exist,
        // before the loop below destroys them.
        m_Delayed->ClearAll();
        ResetStore();
        // Objects are destroyed in the reverse order of their recording. The list holds ids rather
        // than pointers, because an object can be gone by now, like a second StoreEvents that
        // destroyed itself; the lookup then gives null and it is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroySingleObject(object);
        m_Objects.clear();
        // This has to run while the test's managers are still installed, since finishing the
        // coroutines may need them; the previous managers return right after.
        CollectFinishedCoroutines();
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_PreviousDelayed);
        SetManagerPtrByIndex(kManagerIndexMonoManager, m_PreviousMono);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        ResetLoadedLevelInfo(0);
        StoreKitScriptTest::TearDown();
        TimeManager::SetRealTimeFunction(nullptr);
    }

    // The store keeps its state in statics, which would carry over from test to test. With
    // Initialized left true, the next Initialize would be refused as a second start, and stale
    // storage instances would go on being used.
    static void ResetStore()
    {
        StoreEvents::ResetForTesting();
        StoreInventory::ResetForTesting();
        KestroStore::Initialized = false;
        VirtualCurrencyStorage::_instance = nullptr;
        VirtualGoodsStorage::_instance = nullptr;
    }

    // A game object with a StoreEvents, woken as a scene load wakes it.
    GameObject& WithStoreEvents(const char* name) { return WithScriptBehaviour<StoreEvents>(name); }

    // The catalogue registered and the store started with the events object of the scene.
    void StartStore(const std::string& catalogue = SampleCatalogue())
    {
        // The events object must be awake before Initialize, or the store starts with an empty
        // cache and without the relay. Listeners and the notification recorder are attached after
        // the start, so its initialized event doesn't count in a test's expectations. Tests that
        // check the start itself don't use this helper.
        WithStoreEvents("Store events");
        ASSERT_TRUE(KestroStore::Initialize(Assets(catalogue)));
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
            // The clock moves before the time update, so the delayed calls at the end of the step
            // already see the new time. Messages are delivered before that pass, so the effects of
            // a native change are in place when the frame's delayed calls run.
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
        // -1 stands for an item without a cache entry, which tells an empty cache apart from a
        // cached balance of 0.
        return found != StoreInventory::localItemBalances.end() ? found->second : -1;
    }
    // The list holds everything recorded, whoever sent it. A test that cares whether the relay or
    // a native storage posted a notification has to compare m_Sender itself.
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
} // namespace KestroKit
