// The store event handler, the conflict resolver and the reporter over the started store with the
// game's catalogue: purchases and upgrades completing the purchase record, upload requests, the
// six sync events, the store error's alert, the profile's Facebook results, a missing singleton
// skipping only its own step, the resolver's rule over state documents and the spending counted.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Economy/StoreEventHandler.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/tests/MissionScreensTestSupport.h"
#include "Game/Run/tests/RunPreferencesTestSupport.h"
#include "Game/Services/QuilApp.h"
#include "Libraries/Plugins/iOS/QuilApp/QuilAppEntryPoints.h"
#include "Platform/UIKit/AlertView.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Game/VirtualGoods/KestroSync.h"

#include <gtest/gtest.h>

#include <functional>

namespace KestroKit
{
using Quillon::cQuilStoreManager;
using Quillon::StoreEventHandler;
using Quillon::StoreEventHandler_ConflictResolver;
using Quillon::StoreEventHandler_Reporter;
using Highway::KestroSync;
using Highway::StateDocument;
using Highway::ZazarovIvuvov;
using Profile::KestroProfile;
using Profile::ProfileEvents;
using Profile::Provider;
using Profile::UserProfile;

namespace
{
// A managed class with two static methods, each of which notes its outcome as a word in Heard().
// AwaitPurchase hangs them on the purchase record as its success and failure callbacks, so a test
// reads from Heard() which callback ran, how often and in what order.
struct HandlerRecorder : Managed::ObjectHeader
{
    static void Success() { Heard().push_back("success"); }
    static void Failed() { Heard().push_back("failed"); }
    // The strings given here are the names under which HandlerCallback looks the methods up, so a
    // renamed entry has to be renamed in AwaitPurchase as well.
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<HandlerRecorder>(kGameAssemblyFileName, "", "HandlerRecorder")
            .Method<&HandlerRecorder::Success>("Success")
            .Method<&HandlerRecorder::Failed>("Failed")
            .Done();
    }
};

// Builds a delegate of type D over one of HandlerRecorder's methods. The target is null because
// those methods are static. The cast is unchecked and holds because the class passed to
// DelegateNew is D's own.
template <typename D>
D* HandlerCallback(const char* method)
{
    return static_cast<D*>(Managed::DelegateNew(Managed::ClassOf<D>(), nullptr,
                                                Internal::DeclaredMethod(Managed::ClassOf<HandlerRecorder>(), method)));
}

// Invokes a kit event directly, so a test can choose the arguments without running the store code
// that would raise it. Objects go into args as their own pointers and value types as the address
// of a local, as in {good, &balance, &added}; an event without parameters takes a null args. The
// ASSERT macros return from this function only, so the calling test runs on after a failure.
void RaiseKitEvent(Managed::DelegateObject* event, void** args)
{
    // A managed event without subscribers is null, so this also checks that something is listening
    // before the invocation.
    ASSERT_NE(event, nullptr);
    // An exception thrown by a subscriber comes back through this pointer instead of unwinding
    // into the test, so it has to be checked by hand after the call.
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(event, args, &exception);
    ASSERT_EQ(exception, nullptr);
}

// Puts the static state behind the handler back to its start. Statics outlive a fixture, so
// without this a subscription, a cached resolver or a singleton pointer set by one test would
// still be there in the next. SetUp and TearDown both call it: the first guards against what other
// suites left, the second keeps the statics from pointing at this test's objects.
void ResetHandlerWorld()
{
    ZazarovIvuvov::ResetForTesting();
    ProfileEvents::ResetForTesting();
    KestroProfile::ResetForTesting();
    KestroSync::ResetForTesting();
    StoreEventHandler_ConflictResolver::ResetForTesting();
    LevelUp::KestroLevelUp::ResetForTesting();
    QuilAppNative::ResetForTesting();
    // The singletons start out null, so a test has to create the ones it needs, and the tests of a
    // missing singleton get that state without further work.
    QuilApp::s_Instance = nullptr;
    cFacebookManager::Calls().clear();
    cFacebookManager::s_Instance = nullptr;
    cSocialPlayerManager::s_Instance = nullptr;
    cQVDatabaseController::s_Instance = nullptr;
    cMissionManager::m_sInstance = nullptr;
}
} // namespace

// Gives a test a started store, a store manager and a subscribed handler. The social player
// manager, the database, the Facebook manager and the app plugin are left out; a test that needs
// one makes it and, where the class does not do so itself, sets its instance pointer.
class StoreEventHandlerTest : public EconomyTest
{
protected:
    // The order matters: the base fixture first, then the reset, and after that the store, the
    // manager and the handler. With the reset placed later, static state set up for this test
    // would be cleared again.
    void SetUp() override
    {
        EconomyTest::SetUp();
        ResetHandlerWorld();
        // Asks for the recorder's class once up front, before AwaitPurchase looks up its methods.
        Managed::ClassOf<HandlerRecorder>();
        StartQuilStore();
        m_Manager = Make<cQuilStoreManager>("Store manager");
        // The instance pointer is set by hand, so the events the handler passes on land in the
        // same object that the tests inspect through m_Manager.
        cQuilStoreManager::m_Instance = m_Manager;
        m_Handler = StoreEventHandler::New();
        // The handle keeps the handler alive for the garbage collector while the test holds it
        // through a plain C++ pointer.
        m_Handles.push_back(Managed::GCHandleNew(m_Handler));
        // Cleared last, so that whatever starting the store recorded or logged does not count
        // towards a test's expectations.
        Heard().clear();
        Lines().clear();
    }

    // Runs in the opposite order to SetUp: the statics are cleared while the base fixture still
    // stands, and the base is taken down after that.
    void TearDown() override
    {
        ResetHandlerWorld();
        EconomyTest::TearDown();
    }

    // The purchase record waiting for that item.
    static void AwaitPurchase(const char* itemId)
    {
        // PurchaseItem() is static and hands out the manager's one record, so awaiting another
        // item overwrites what was awaited before.
        Quillon::sPurchaseItem* record = cQuilStoreManager::PurchaseItem();
        // Setup leaves the record in STATE_START_PURCHASE with both callbacks attached. It is not
        // waiting for the store yet.
        record->Setup(S(itemId), Quillon::STATE_START_PURCHASE, false, nullptr,
                      HandlerCallback<Quillon::SuccessfulPurchaseCallback>("Success"),
                      HandlerCallback<Quillon::FailedPurchaseCallback>("Failed"));
        // This moves the record on to STATE_WAITING_FOR_COMPLETION, the state in which a purchase
        // or error event settles it and calls one of the callbacks.
        record->OnPurchaseStarted();
        ASSERT_EQ(record->m_PurchaseState, Quillon::STATE_WAITING_FOR_COMPLETION);
    }

    // The id has to name a purchasable item of the started store's catalogue, since the event
    // carries the item object itself and not its id.
    static void RaisePurchased(const char* itemId)
    {
        PurchasableVirtualItem* item = Internal::CastTo<PurchasableVirtualItem>(StoreInfo::GetItemByItemId(itemId));
        Managed::StringObject* payload = S("");
        void* args[] = {item, payload};
        RaiseKitEvent(StoreEvents::OnItemPurchased, args);
    }

    // The text "boom" is a marker: the alert and the log line that the tests expect are fixed
    // texts and do not contain it.
    static void RaiseUnexpectedError()
    {
        Managed::StringObject* message = S("boom");
        void* args[] = {message};
        RaiseKitEvent(StoreEvents::OnUnexpectedErrorInStore, args);
    }

    // Tests that look at upload requests call this first. Without it the instance stays null and
    // the handler skips the upload step.
    cSocialPlayerManager* UseSocialPlayerManager()
    {
        auto* manager = Make<cSocialPlayerManager>("Social player manager");
        cSocialPlayerManager::s_Instance = manager;
        return manager;
    }

    // The same object as cQuilStoreManager::m_Instance; SetUp stores it in both places.
    cQuilStoreManager* m_Manager = nullptr;
    StoreEventHandler* m_Handler = nullptr;
};

// Follows one record through a purchase of another item, then of the awaited one, and checks
// separately that the upload request depends on the database controller.
TEST_F(StoreEventHandlerTest, PurchaseCompletesTheAwaitedItemAndAsksForAnUploadOnlyWithTheDatabase)
{
    cSocialPlayerManager* social = UseSocialPlayerManager();
    AwaitPurchase("Standard_Drone");
    // The ids differ, so this purchase must leave the record waiting and call nothing.
    RaisePurchased("Mystery_Box");
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(cQuilStoreManager::PurchaseItem()->m_PurchaseState, Quillon::STATE_WAITING_FOR_COMPLETION);
    RaisePurchased("Standard_Drone");
    EXPECT_EQ(Heard(), (Strings{"success"}));
    EXPECT_EQ(cQuilStoreManager::PurchaseItem()->m_PurchaseState, Quillon::STATE_NONE);
    // No friends-score database: no upload flag.
    EXPECT_FALSE(social->m_DatabaseUploadRequested);

    // From here on both singletons exist. The social player manager alone, as above, was not
    // enough to get the flag set.
    cQVDatabaseController::s_Instance = Make<cQVDatabaseController>("Database");
    // Nothing is awaited by now, as the record went back to STATE_NONE, so this also shows that
    // the upload request does not depend on a waiting purchase.
    RaisePurchased("Standard_Drone");
    EXPECT_TRUE(social->m_DatabaseUploadRequested);
}

// The store sells an upgrade under two ids: the good, "Upgrade_Magnet", and its level,
// "Upgrade_Magnet_001". The record waits under the good's id, so the upgrade event, which carries
// both objects, has to be the one that completes it.
TEST_F(StoreEventHandlerTest, AnUpgradeCompletesAPurchaseAwaitedUnderTheGoodsId)
{
    AwaitPurchase("Upgrade_Magnet");
    VirtualGood* good = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId("Upgrade_Magnet"));
    UpgradeVG* upgrade = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId("Upgrade_Magnet_001"));
    void* args[] = {good, upgrade};
    RaiseKitEvent(StoreEvents::OnGoodUpgrade, args);
    EXPECT_EQ(Heard(), (Strings{"success"}));
    // The purchase event that follows with the upgrade's id finds nothing waiting.
    RaisePurchased("Upgrade_Magnet_001");
    // Still a single "success": the record had already been settled, so the later event must not
    // call the callback a second time.
    EXPECT_EQ(Heard(), (Strings{"success"}));
    EXPECT_EQ(cQuilStoreManager::PurchaseItem()->m_PurchaseState, Quillon::STATE_NONE);
}

// Runs six events against the same two singletons and compares the upload flag after each. A
// currency balance change and the start of a purchase must not set it; equipping, unequipping, a
// changed good balance and an ended level must.
TEST_F(StoreEventHandlerTest, EventsThatChangeTheInventoryAskForAnUpload)
{
    cSocialPlayerManager* social = UseSocialPlayerManager();
    cQVDatabaseController::s_Instance = Make<cQVDatabaseController>("Database");
    auto* good = Internal::CastTo<EquippableVG>(StoreInfo::GetItemByItemId("Character_Brisko"));
    auto* currency = Internal::CastTo<VirtualCurrency>(StoreInfo::GetItemByItemId("currency_gems"));
    auto* pvi = Internal::CastTo<PurchasableVirtualItem>(StoreInfo::GetItemByItemId("Standard_Drone"));
    // Passed by address, because the event's integer parameters are value types. The numbers
    // themselves are not checked.
    int32_t balance = 3, added = 1;

    struct UploadCase
    {
        const char* name;
        std::function<void()> raise;
        // Whether the flag is expected to be set after raise has run.
        bool uploads;
    };
    // The lambdas capture the locals above by reference, which is fine because the table is used
    // up within this test.
    const UploadCase cases[] = {
        {"currency balance", [&] { void* a[] = {currency, &balance, &added}; RaiseKitEvent(StoreEvents::OnCurrencyBalanceChanged, a); }, false},
        {"purchase started", [&] { void* a[] = {pvi}; RaiseKitEvent(StoreEvents::OnItemPurchaseStarted, a); }, false},
        {"equipped", [&] { void* a[] = {good}; RaiseKitEvent(StoreEvents::OnGoodEquipped, a); }, true},
        {"unequipped", [&] { void* a[] = {good}; RaiseKitEvent(StoreEvents::OnGoodUnEquipped, a); }, true},
        {"good balance", [&] { void* a[] = {good, &balance, &added}; RaiseKitEvent(StoreEvents::OnGoodBalanceChanged, a); }, true},
        {"level ended", [&] {
             // This case goes through a real level, started and then ended, so the kit itself
             // raises the event here and RaiseKitEvent is not involved.
             LevelUp::Level* level = LevelUp::Level::New(S("mainLevel"));
             level->Start();
             level->End(false);
         }, true},
    };
    for (const UploadCase& c : cases)
    {
        // Cleared for each case because the flag stays set: without this, "unequipped" would pass
        // on the flag left by "equipped".
        social->m_DatabaseUploadRequested = false;
        c.raise();
        EXPECT_EQ(social->m_DatabaseUploadRequested, c.uploads) << c.name;
    }
}

// Treats m_KestroSyncState as a set of bits, one for the metadata sync and one for the state sync.
// A started event adds its bit; a finished or failed one takes away that bit and leaves the other.
TEST_F(StoreEventHandlerTest, TheSixSyncEventsReachTheStoreManagersWaits)
{
    Managed::StringObject* message = S("offline");
    Highway::MetaDataSyncErrorCode metaError = Highway::METADATA_SERVER_ERROR;
    Highway::StateSyncErrorCode stateError = Highway::STATE_SERVER_ERROR;
    // An empty list that serves for the arguments of both finished events. ListNew returns an
    // untyped object, hence the cast.
    Managed::List<Managed::StringObject*>* none = static_cast<Managed::List<Managed::StringObject*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Managed::StringObject*>>(), 0));
    struct SyncStep
    {
        const char* name;
        std::function<void()> raise;
        // The whole expected bit set after the step, not just the bit that changed.
        int32_t state;
    };
    // The steps build on each other, so their order is part of the test. After "meta started
    // again" both bits are set, and "meta finished" must then leave STATE_SYNC standing, which
    // shows that the two waits are kept apart.
    const SyncStep steps[] = {
        {"meta started", [] { ZazarovIvuvov::RaiseMetaDataSyncStarted(); }, Quillon::META_SYNC},
        {"meta failed", [&] { ZazarovIvuvov::RaiseMetaDataSyncFailed(metaError, message); }, Quillon::NONE},
        {"state started", [] { ZazarovIvuvov::RaiseStateSyncStarted(); }, Quillon::STATE_SYNC},
        {"meta started again", [] { ZazarovIvuvov::RaiseMetaDataSyncStarted(); }, Quillon::META_SYNC | Quillon::STATE_SYNC},
        {"meta finished", [&] { ZazarovIvuvov::RaiseMetaDataSyncFinished(none); }, Quillon::STATE_SYNC},
        {"state failed", [&] { ZazarovIvuvov::RaiseStateSyncFailed(stateError, message); }, Quillon::NONE},
        {"state started again", [] { ZazarovIvuvov::RaiseStateSyncStarted(); }, Quillon::STATE_SYNC},
        {"state finished", [&] { ZazarovIvuvov::RaiseStateSyncFinished(none, none); }, Quillon::NONE},
    };
    for (const SyncStep& step : steps)
    {
        step.raise();
        // Compared as an integer, since META_SYNC | STATE_SYNC is a combination of values and not
        // a single one.
        EXPECT_EQ(static_cast<int32_t>(m_Manager->m_KestroSyncState), step.state) << step.name;
    }
    EXPECT_TRUE(m_Manager->m_HaveCompletedAStateSync);
}

// With no social player manager the upload step has nothing to work on, yet the purchase callback
// and the reporter's count must both still happen.
TEST_F(StoreEventHandlerTest, WithoutASocialPlayerManagerThePurchaseCompletesAndTheReporterCounts)
{
    cSaveDataComponent_Stats* stats = UseStats();
    auto* reporter = Make<StoreEventHandler_Reporter>("Reporter");
    (void)reporter;
    Step(); // the reporter's Start
    // Gives the item a known price of 120 gems, so that the statistic can be compared with an
    // exact number.
    auto* price = PurchaseWithVirtualItem::New(S("currency_gems"), 120);
    auto* pvi = Internal::CastTo<PurchasableVirtualItem>(StoreInfo::GetItemByItemId("Standard_Drone"));
    // Changes the item inside the catalogue. RaisePurchased looks up the same id, so the event
    // carries this price to the reporter.
    pvi->m_PurchaseType = price;
    AwaitPurchase("Standard_Drone");
    RaisePurchased("Standard_Drone");
    EXPECT_EQ(Heard(), (Strings{"success"}));
    EXPECT_EQ(stats->GetSaveData()->GetIntStat(INTSTAT_GEMS_SPENT, STATPERIOD_ALL_TIME), 120);
}

// Walks through three errors: one with a purchase waiting, one while the first alert is still
// open, and one with nothing waiting after the player has answered. The callback depends on the
// record and the alert on whether one is already showing, so the two are checked independently.
TEST_F(StoreEventHandlerTest, AStoreErrorFailsTheWaitingPurchaseAndShowsOneAlert)
{
    // Named as the plugin's answers address it.
    QuilApp* app = Make<QuilApp>("QuilApp");
    // The reset cleared the instance, so this makes sure that the app made here is the one
    // GetInstance() returns and that the alert will go through it.
    ASSERT_EQ(QuilApp::GetInstance(), app);
    AwaitPurchase("Standard_Drone");
    RaiseUnexpectedError();
    EXPECT_EQ(Heard(), (Strings{"failed"}));
    // An ASSERT, because the next line indexes the list and an empty one must stop the test.
    ASSERT_EQ(UIKit::AlertView::ShownAlerts().size(), 1u);
    // Taken as a copy, so the checks below do not depend on the list, which gets a second entry
    // later in the test.
    const UIKit::AlertRecord alert = UIKit::AlertView::ShownAlerts()[0];
    EXPECT_EQ(app->GetLastShownNativeMessage(), NATIVE_MESSAGE_NO_CONNECTION_FOR_PURCHASE);
    EXPECT_EQ(alert.m_Title, "Error");
    EXPECT_EQ(alert.m_Message, "An error occured when trying to purchase.");
    EXPECT_EQ(alert.m_Buttons, (Strings{"OK"}));
    bool logged = false;
    // Searches the log instead of comparing it whole, as other lines may have been written since
    // SetUp.
    for (const auto& line : Lines())
        logged |= line.m_Text == "Unexpected Error in Store";
    EXPECT_TRUE(logged);

    // While the alert shows, a second error fails the purchase but shows nothing.
    Heard().clear();
    // The first error settled the record, so it has to be set up again before the second error can
    // fail anything.
    AwaitPurchase("Standard_Drone");
    RaiseUnexpectedError();
    EXPECT_EQ(Heard(), (Strings{"failed"}));
    EXPECT_EQ(UIKit::AlertView::ShownAlerts().size(), 1u);
    // Nothing waiting: the record is reset; once the player answers the next error alerts again.
    ASSERT_TRUE(UIKit::AlertView::TapButtonOfLatestAlert(0));
    // Tapping a button only queues the player's answer. The test takes it out of the native
    // message queue and delivers it to the app by hand.
    std::vector<NativeMessage> answers;
    for (const NativeMessage& message : GetNativeMessageQueue().TakeQueuedForTesting())
        if (message.methodName == "onNativeAlertCallback")
            answers.push_back(message);
    ASSERT_EQ(answers.size(), 1u);
    // The answer is addressed by object name, which is why the app was made under the name
    // "QuilApp" above.
    EXPECT_EQ(answers[0].objectName, "QuilApp");
    app->onNativeAlertCallback(S(answers[0].text.c_str()));
    EXPECT_FALSE(app->IsShowingNativeMessage());
    Heard().clear();
    // No purchase is awaited now. The error therefore calls no callback, but it does show a second
    // alert, because the first has been answered.
    RaiseUnexpectedError();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(UIKit::AlertView::ShownAlerts().size(), 2u);
    EXPECT_EQ(cQuilStoreManager::PurchaseItem()->m_PurchaseState, Quillon::STATE_NONE);
}

// QuilApp's instance is null here, so there is nothing to show an alert with. The failure callback
// must still run.
TEST_F(StoreEventHandlerTest, AStoreErrorWithoutTheAppPluginStillFailsThePurchase)
{
    AwaitPurchase("Standard_Drone");
    RaiseUnexpectedError();
    EXPECT_EQ(Heard(), (Strings{"failed"}));
    EXPECT_TRUE(UIKit::AlertView::ShownAlerts().empty());
}

TEST_F(StoreEventHandlerTest, OnlyFacebookProfileResultsReachTheFacebookManager)
{
    // A Facebook login reads and keeps the first-login key in the player preferences.
    RunTests::PreferencesFolder preferences;
    Managed::StringObject* payload = S("");
    Managed::StringObject* message = S("denied");
    // Without the manager nothing happens.
    ProfileEvents::RaiseProfileInitialized();
    // A Facebook result, which would be passed on if the manager existed, so the empty call list
    // is due to the missing manager and not to the provider.
    ProfileEvents::RaiseLogoutFinished(Provider::FACEBOOK);
    EXPECT_TRUE(cFacebookManager::Calls().empty());

    cFacebookManager::s_Instance = Make<cFacebookManager>("Facebook");
    ProfileEvents::RaiseProfileInitialized();
    // These five results belong to other providers and must be dropped. The initialised event
    // carries no provider and is passed on, which leaves one entry in the list.
    ProfileEvents::RaiseLoginFinished(UserProfile::New(Provider::GOOGLE, S("g1"), S("Gail")), payload);
    ProfileEvents::RaiseLoginCancelled(Provider::TWITTER, payload);
    ProfileEvents::RaiseLoginFailed(Provider::GOOGLE, message, payload);
    ProfileEvents::RaiseLogoutFinished(Provider::GOOGLE);
    ProfileEvents::RaiseLogoutFailed(Provider::TWITTER, payload);
    EXPECT_EQ(cFacebookManager::Calls(), (Strings{"OnInitComplete True"}));

    // Emptied so that the next comparison shows the Facebook results alone.
    cFacebookManager::Calls().clear();
    ProfileEvents::RaiseLoginFinished(UserProfile::New(Provider::FACEBOOK, S("f1"), S("Finn")), payload);
    ProfileEvents::RaiseLoginCancelled(Provider::FACEBOOK, payload);
    ProfileEvents::RaiseLoginFailed(Provider::FACEBOOK, message, payload);
    ProfileEvents::RaiseLogoutFinished(Provider::FACEBOOK);
    ProfileEvents::RaiseLogoutFailed(Provider::FACEBOOK, payload);
    // The order follows the five events raised above. A finished and a failed logout end in the
    // same callback, hence the repeated last entry.
    EXPECT_EQ(cFacebookManager::Calls(), (Strings{"FBLoginCallback_Success", "FBLoginCallback_Cancelled",
                                                  "FBLoginCallback_Failed", "FBLogoutCallback", "FBLogoutCallback"}));
}

// Starting the store in SetUp does not by itself mark the manager as initialised; the event does.
// It has no parameters, so the args are null.
TEST_F(StoreEventHandlerTest, TheStoreInitialisedEventReachesTheManager)
{
    EXPECT_FALSE(m_Manager->HasKestroBeenInitialised());
    RaiseKitEvent(StoreEvents::OnKestroStoreInitialized, nullptr);
    EXPECT_TRUE(m_Manager->HasKestroBeenInitialised());
}

// The resolver's rule: (remote, current) -> which document is kept.
struct ResolverCase
{
    // Becomes the last part of the test's name, so it has to be unique within the table and made
    // of letters, digits or underscores.
    const char* name;
    bool loggedIn;
    // Points into one of the string constants below or at a literal; the case does not own the
    // text.
    const char* remote;
    const char* current;
    bool remoteWins;
};

// Builds a state document's text with the two balances and, unless plays is negative, the play
// count of mainLevel. StateOf(9, 0, 0) ends in
// "progression":{"levels":{"mainLevel":{"played":9}}}, whereas StateOf(-1, 3, 130) has no
// progression entry at all, which is not the same text as a count of 0.
std::string StateOf(int plays, int microfilms, int gems)
{
    // The outermost brace stays open here and is closed by the return, so the progression part can
    // be added in between.
    std::string state = "{\"balances\":{\"currency_microfilms\":{\"balance\":" + std::to_string(microfilms) +
                        "},\"currency_gems\":{\"balance\":" + std::to_string(gems) + "}}";
    if (plays >= 0)
        state += ",\"progression\":{\"levels\":{\"mainLevel\":{\"played\":" + std::to_string(plays) + "}}}";
    return state + "}";
}

// Serves both the parameterised rule test and the plain TEST_F tests below. The plain ones have no
// parameter and must not call GetParam().
class StoreConflictResolverTest : public StoreEventHandlerTest, public ::testing::WithParamInterface<ResolverCase>
{
protected:
    // Uses EXPECT and not ASSERT because the function returns a value, and ASSERT works only in
    // functions returning void.
    static StateDocument* Document(const std::string& text)
    {
        JSONObject json;
        EXPECT_TRUE(JSONObject::Parse(text, json));
        return StateDocument::New(json);
    }

    // Makes the component and sets its strategy but registers nothing; the tests call
    // RegisterConflictStrategy themselves, after the strategy is in place.
    StoreEventHandler_ConflictResolver* ResolverWith(Quillon::eConflictStrategy strategy)
    {
        auto* resolver = Make<StoreEventHandler_ConflictResolver>("Resolver");
        resolver->m_ConflictStrategy = strategy;
        return resolver;
    }
};

TEST_P(StoreConflictResolverTest, SyncOnlyWhenConnectedToFacebook)
{
    const ResolverCase& c = GetParam();
    // Registration puts the strategy's delegate into KestroSync::CurrentStateConflictResolver,
    // which is invoked below the way the sync would do it.
    ResolverWith(Quillon::SYNC_ONLY_WHEN_CONNECTED_TO_FB)->RegisterConflictStrategy();
    KestroProfile::SetLoggedInForTesting(c.loggedIn);
    StateDocument* remote = Document(c.remote);
    StateDocument* current = Document(c.current);
    StateDocument* diff = Document("{}");
    StateDocument* kept = KestroSync::CurrentStateConflictResolver->Invoke(remote, current, diff);
    // Compares pointers: the resolver hands back one of the two documents it was given, not a
    // merged or copied one.
    EXPECT_EQ(kept, c.remoteWins ? remote : current);
}

// The cases keep c_str() pointers into these strings, so they are constants at namespace scope
// that stay alive and unchanged while the tests run. A temporary in the table would leave the
// pointers dangling.
const std::string kPlays10 = StateOf(10, 0, 0), kPlays9 = StateOf(9, 0, 0);
// Both have 4 plays, so the first comparison ties and the microfilms, 5 against 3, decide.
const std::string kFilms5 = StateOf(4, 5, 0), kFilms3 = StateOf(4, 3, 0);
// Plays and microfilms are the same in all three, which leaves the decision to the gems.
const std::string kGems100 = StateOf(4, 3, 100), kGems120 = StateOf(4, 3, 120), kGems130 = StateOf(4, 3, 130);
const std::string kNoProgression130 = StateOf(-1, 3, 130), kNoProgression120 = StateOf(-1, 3, 120);
// 16777217 is 2^24 + 1, the first whole number that a 32-bit float cannot hold; it would round to
// 16777216. Compared as floats the two would tie and the device would be kept, so this pair shows
// that the comparison is done on integers.
const std::string kGemsAbove = StateOf(4, 3, 16777217), kGemsBelow = StateOf(4, 3, 16777216);
// The count is a JSON string here. Read as 12 it would beat the 9 plays it is matched against, but
// it has to count as 0 and lose.
const std::string kWithString = "{\"progression\":{\"levels\":{\"mainLevel\":{\"played\":\"12\"}}}}";

// The cases spell out an ordered comparison: without a login the device's document stays;
// otherwise plays decide, then microfilms, then gems, and the remote document wins only when it
// has strictly more. NoProgressionTheBalancesDecide, for instance, compares 0 with 0 plays, 3 with
// 3 microfilms and 130 with 120 gems, so the remote is kept. A full tie, including two empty
// documents, keeps the device's.
INSTANTIATE_TEST_SUITE_P(
    Rule, StoreConflictResolverTest,
    ::testing::Values(ResolverCase{"NotLoggedInKeepsTheDevice", false, kPlays10.c_str(), kPlays9.c_str(), false},
                      ResolverCase{"MorePlaysInTheCloud", true, kPlays10.c_str(), kPlays9.c_str(), true},
                      ResolverCase{"FewerPlaysInTheCloud", true, kPlays9.c_str(), kPlays10.c_str(), false},
                      ResolverCase{"EqualPlaysMoreMicrofilms", true, kFilms5.c_str(), kFilms3.c_str(), true},
                      ResolverCase{"EqualPlaysFewerMicrofilms", true, kFilms3.c_str(), kFilms5.c_str(), false},
                      ResolverCase{"FewerGems", true, kGems100.c_str(), kGems120.c_str(), false},
                      ResolverCase{"MoreGems", true, kGems130.c_str(), kGems120.c_str(), true},
                      ResolverCase{"AFullTieKeepsTheDevice", true, kGems120.c_str(), kGems120.c_str(), false},
                      ResolverCase{"NoProgressionTheBalancesDecide", true, kNoProgression130.c_str(),
                                   kNoProgression120.c_str(), true},
                      ResolverCase{"GemsBeyondAFloatsPrecision", true, kGemsAbove.c_str(), kGemsBelow.c_str(), true},
                      ResolverCase{"PlaysThatAreNoNumberCountZero", true, kWithString.c_str(), kPlays9.c_str(), false},
                      ResolverCase{"EmptyDocuments", true, "{}", "{}", false}),
    [](const ::testing::TestParamInfo<ResolverCase>& info) { return std::string(info.param.name); });

// The remote has 10 plays against 9 and the player is logged in, so the Facebook strategy would
// choose the remote; this strategy must still keep the device's.
TEST_F(StoreConflictResolverTest, NoSyncingAlwaysKeepsTheDeviceWithOneResolver)
{
    KestroProfile::SetLoggedInForTesting(true);
    ResolverWith(Quillon::NO_SYNCING)->RegisterConflictStrategy();
    Highway::StateConflictResolver* first = KestroSync::CurrentStateConflictResolver;
    StateDocument* remote = Document(kPlays10);
    StateDocument* current = Document(kPlays9);
    EXPECT_EQ(first->Invoke(remote, current, Document("{}")), current);
    // A second component registers the same strategy. The delegate must be the very same object as
    // before and not an equal new one.
    ResolverWith(Quillon::NO_SYNCING)->RegisterConflictStrategy();
    EXPECT_EQ(KestroSync::CurrentStateConflictResolver, first);
}

// Neither strategy may replace the resolver that is already in place, so the kit's own is set
// first and must still be there after each registration.
TEST_F(StoreConflictResolverTest, DefaultAndCustomLeaveTheKitsResolver)
{
    KestroSync::CurrentStateConflictResolver = KestroSync::DefaultResolver();
    for (Quillon::eConflictStrategy strategy : {Quillon::KESTRO_DEFAULT, Quillon::CUSTOM})
    {
        ResolverWith(strategy)->RegisterConflictStrategy();
        EXPECT_EQ(KestroSync::CurrentStateConflictResolver, KestroSync::DefaultResolver());
    }
    StateDocument* remote = Document(kPlays9);
    // The remote has fewer plays, 9 against 10, and is kept all the same: the kit's resolver does
    // not follow the play count as the Facebook strategy does.
    EXPECT_EQ(KestroSync::CurrentStateConflictResolver->Invoke(remote, Document(kPlays10), Document("{}")), remote);
}

// Tests the two readers directly. Whatever is missing or of the wrong type on the way to the
// number yields 0 and no error.
TEST_F(StoreConflictResolverTest, TheReadersTakeExactIntegersAndZeroForMissingSteps)
{
    Managed::StringObject* gems = S("currency_gems");
    Managed::StringObject* level = S("mainLevel");
    EXPECT_EQ(StoreEventHandler_ConflictResolver::getBalance(Document(kGemsAbove), gems), 16777217);
    EXPECT_EQ(StoreEventHandler_ConflictResolver::getTimesPlayed(Document(kPlays10), level), 10);
    EXPECT_EQ(StoreEventHandler_ConflictResolver::getTimesPlayed(Document(kNoProgression120), level), 0);
    EXPECT_EQ(StoreEventHandler_ConflictResolver::getTimesPlayed(Document(kWithString), level), 0);
    // The currency's entry is a bare number where an object with a "balance" is looked for, so the
    // 7 is not picked up.
    EXPECT_EQ(StoreEventHandler_ConflictResolver::getBalance(Document("{\"balances\":{\"currency_gems\":7}}"), gems), 0);
    // A fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(StoreEventHandler_ConflictResolver::getBalance(Document("{\"balances\":{\"currency_gems\":{\"balance\":2.9}}}"), gems), 2);
}

// The reporter: (price item, amount) -> the statistics and missions counted.
struct ReporterCase
{
    const char* name;
    // Null stands for a price that names no item.
    const char* priceItem;
    int32_t amount;
    int32_t gemsSpent;
    int32_t microfilmsSpent;
};

class StoreReporterTest : public StoreEventHandlerTest, public ::testing::WithParamInterface<ReporterCase>
{
};

// Buys one item at the case's price and compares the two spending statistics in three periods, and
// the two missions that count the same spending.
TEST_P(StoreReporterTest, CountsThePriceInEveryPeriodAndChecksTheMissions)
{
    const ReporterCase& c = GetParam();
    cSaveDataComponent_Stats* stats = UseStats();
    const std::string allTime = "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>true</CountWhenInactive>";
    // Each mission follows one of the two spending events, in the same order as the slots read at
    // the end. m_Handles is passed along so that what is made here is kept like the fixture's own
    // objects.
    cMissionManager* missions = MissionScreensTests::MakeMissionManager(
        MissionScreensTests::MissionXml(1, 1, "MISSION_EVENT_SPEND_GEMS", 1000, allTime.c_str()) +
            MissionScreensTests::MissionXml(2, 1, "MISSION_EVENT_SPEND_MICROFILMS", 1000, allTime.c_str()),
        m_Handles);
    Make<StoreEventHandler_Reporter>("Reporter");
    // Runs a frame so that the reporter's Start is called before the purchase; an event raised
    // earlier would not be counted.
    Step();
    auto* pvi = Internal::CastTo<PurchasableVirtualItem>(StoreInfo::GetItemByItemId("Standard_Drone"));
    pvi->m_PurchaseType = PurchaseWithVirtualItem::New(c.priceItem != nullptr ? S(c.priceItem) : nullptr, c.amount);
    // No purchase is awaited here: the reporter listens to the event on its own and does not need
    // the purchase record.
    RaisePurchased("Standard_Drone");

    cSaveDataStats* record = stats->GetSaveData();
    // The amount is expected in full in each period, not divided among them.
    for (int period : {STATPERIOD_ALL_TIME, STATPERIOD_CURRENT_GAME, STATPERIOD_MISSION_STATS})
    {
        EXPECT_EQ(record->GetIntStat(INTSTAT_GEMS_SPENT, period), c.gemsSpent) << period;
        EXPECT_EQ(record->GetIntStat(INTSTAT_MICROFILMS_SPENT, period), c.microfilmsSpent) << period;
    }
    // The all-time missions counted the spending they were checked for.
    EXPECT_EQ(missions->GetActiveMission(0)->GetCurrentCount(), c.gemsSpent);
    EXPECT_EQ(missions->GetActiveMission(1)->GetCurrentCount(), c.microfilmsSpent);
}

// Only an exact match of the price item's id counts: "Currency_Gems" differs in case and counts
// nothing, and neither does a price in another item or without one. A price of 0 gems leaves the
// statistic at 0.
INSTANTIATE_TEST_SUITE_P(Prices, StoreReporterTest,
                         ::testing::Values(ReporterCase{"Gems", "currency_gems", 120, 120, 0},
                                           ReporterCase{"Microfilms", "currency_microfilms", 25, 0, 25},
                                           ReporterCase{"FreeGems", "currency_gems", 0, 0, 0},
                                           ReporterCase{"AnotherPriceItem", "Standard_Drone", 120, 0, 0},
                                           ReporterCase{"ACaseThatDiffers", "Currency_Gems", 120, 0, 0},
                                           ReporterCase{"NoPriceItem", nullptr, 120, 0, 0}),
                         [](const ::testing::TestParamInfo<ReporterCase>& info) { return std::string(info.param.name); });
} // namespace KestroKit
