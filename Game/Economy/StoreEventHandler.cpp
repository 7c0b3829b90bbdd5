/*
 * Turns the store kit's events into calls on the game's singletons. New binds each handler by its
 * registered name and chains it onto the kit's static event fields, so an event raised before New
 * has run is not heard. The login and logout handlers act for Facebook alone, and the two kinds of
 * sync each drive a waiting flag of their own on the store manager. The conflict resolver fills
 * the sync's single resolver slot, where the last one installed counts. The reporter chains its
 * own listener onto the purchase event, beside the handler's.
 */
#include "Game/Economy/StoreEventHandler.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Services/QuilApp.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Game/VirtualGoods/KestroSync.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Debug.h"

namespace Quillon
{
using KestroKit::Highway::StateConflictResolver;
using KestroKit::Highway::StateDocument;
using KestroKit::Profile::Provider;

namespace
{
// The singletons, each tested with the engine's object equality: a missing one skips its step.
cQuilStoreManager* HandlerStoreManager()
{
    cQuilStoreManager* manager = cQuilStoreManager::GetInstance();
    // The static pointer can still refer to a manager the engine has destroyed; the Ref test
    // counts that as missing, where a plain null test would let it through.
    return OrvexEngine::Ref<cQuilStoreManager>(manager) ? manager : nullptr;
}

cFacebookManager* HandlerFacebookManager()
{
    cFacebookManager* manager = cFacebookManager::GetInstance();
    return OrvexEngine::Ref<cFacebookManager>(manager) ? manager : nullptr;
}

void HandlerRequestDatabaseUpload()
{
    cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
    if (OrvexEngine::Ref<cSocialPlayerManager>(manager))
        manager->RequestDatabaseUpload();
}

void HandlerProcessPurchase(bool success, Managed::StringObject* itemId)
{
    if (cQuilStoreManager* manager = HandlerStoreManager())
        manager->ProcessPurchase(success, itemId);
}

bool IsFacebook(Provider* provider)
{
    // Providers are compared by address, so only the shared FACEBOOK object matches. The null test
    // keeps a null provider from matching should FACEBOOK itself still be unset.
    return provider != nullptr && provider == Provider::FACEBOOK;
}

const Managed::MethodRecord* HandlerMethod(const char* name)
{
    return KestroKit::Internal::DeclaredMethod(Managed::ClassOf<StoreEventHandler>(), name);
}

// DelegateCombine answers the combined delegate instead of changing the one it is given, so the
// result has to be stored back in the event field. Listeners already on the event stay in front of
// the new one.
template <typename D>
void Subscribe(D*& event, StoreEventHandler* handler, const char* method,
               Managed::ClassRecord* delegateClass = nullptr)
{
    event = static_cast<D*>(
        Managed::DelegateCombine(event, Managed::DelegateNew(delegateClass, handler, HandlerMethod(method))));
}

// The JSON kit's exact integer read of a path's end; 0 where a step is missing or is no number.
int32_t ExactNumberAt(StateDocument* state, std::initializer_list<const char*> path)
{
    if (state == nullptr)
        return 0;
    // A pointer, because it moves one object deeper with each key; the document itself is left
    // unchanged.
    const JSONObject* at = &state->m_Json;
    for (const char* key : path)
    {
        // Asked before GetField so that an absent key ends the walk. A document with no mainLevel
        // entry under levels stops at the third key of the plays path and reads as 0 plays.
        if (!at->HasField(key))
            return 0;
        at = &at->GetField(key);
    }
    return at->IsNumber() ? at->AsInt32Exact() : 0;
}

// These have to match the ids used in the state documents and in purchase prices. SetupStore
// spells the gems and main-level ids the same way when it builds the world, so a change here needs
// one there.
constexpr const char* kGemsId = "currency_gems";
constexpr const char* kMicrofilmsId = "currency_microfilms";
constexpr const char* kMainLevelId = "mainLevel";
} // namespace

// Each call adds a whole new set of listeners, and nothing here removes them: a second call would
// have each purchase processed twice. The instance check in cQuilStoreManager::Start keeps a
// duplicate manager from getting this far.
StoreEventHandler* StoreEventHandler::New()
{
    using KestroKit::StoreEvents;
    using KestroKit::Highway::ZazarovIvuvov;
    using KestroKit::Profile::ProfileEvents;
    auto* handler = static_cast<StoreEventHandler*>(Managed::ObjectNewConstructed(Managed::ClassOf<StoreEventHandler>()));
    Subscribe(StoreEvents::OnItemPurchased, handler, "onItemPurchased");
    Subscribe(StoreEvents::OnGoodEquipped, handler, "onGoodEquipped");
    // The string follows the handler's spelling, not the event's capital E, because the lookup
    // goes by the registered method name.
    Subscribe(StoreEvents::OnGoodUnEquipped, handler, "onGoodUnequipped");
    Subscribe(StoreEvents::OnGoodUpgrade, handler, "onGoodUpgrade");
    Subscribe(StoreEvents::OnItemPurchaseStarted, handler, "onItemPurchaseStarted");
    Subscribe(StoreEvents::OnUnexpectedErrorInStore, handler, "onUnexpectedErrorInStore");
    Subscribe(StoreEvents::OnCurrencyBalanceChanged, handler, "onCurrencyBalanceChanged");
    Subscribe(StoreEvents::OnGoodBalanceChanged, handler, "onGoodBalanceChanged");
    Subscribe(StoreEvents::OnKestroStoreInitialized, handler, "onKestroStoreInitialized",
              Managed::ClassOf<KestroKit::Action>());
    Subscribe(ZazarovIvuvov::OnMetaDataSyncStarted, handler, "onMetaDataSyncStarted");
    Subscribe(ZazarovIvuvov::OnMetaDataSyncFailed, handler, "onMetaDataSyncFailed");
    Subscribe(ZazarovIvuvov::OnMetaDataSyncFinished, handler, "onMetaDataSyncFinished");
    Subscribe(ZazarovIvuvov::OnStateSyncStarted, handler, "onStateSyncStarted");
    Subscribe(ZazarovIvuvov::OnStateSyncFailed, handler, "onStateSyncFailed");
    Subscribe(ZazarovIvuvov::OnStateSyncFinished, handler, "onStateSyncFinished");
    Subscribe(ProfileEvents::OnKestroProfileInitialized, handler, "onProfileInitComplete");
    Subscribe(ProfileEvents::OnLoginFinished, handler, "onLoginSuccess");
    Subscribe(ProfileEvents::OnLoginCancelled, handler, "onLoginCancelled");
    Subscribe(ProfileEvents::OnLoginFailed, handler, "onLoginFailed");
    Subscribe(ProfileEvents::OnLogoutFinished, handler, "onLogoutSuccess");
    Subscribe(ProfileEvents::OnLogoutFailed, handler, "onLogoutFailed");
    Subscribe(KestroKit::LevelUp::RererAdOrezuz::OnLevelEnded, handler, "onLevelEnded");
    return handler;
}

// The store manager gets the purchase before the upload is requested, so the request comes after
// whatever that changes. A null item skips the first step but still asks for the upload.
void StoreEventHandler::onItemPurchased(KestroKit::PurchasableVirtualItem* pvi, Managed::StringObject*)
{
    if (pvi != nullptr)
        HandlerProcessPurchase(true, pvi->get_ItemId());
    HandlerRequestDatabaseUpload();
}

void StoreEventHandler::onGoodEquipped(KestroKit::EquippableVG*)
{
    HandlerRequestDatabaseUpload();
}

void StoreEventHandler::onGoodUnequipped(KestroKit::EquippableVG*)
{
    HandlerRequestDatabaseUpload();
}

// A bought upgrade thus reaches ProcessPurchase twice, here under the good's id and then through
// onItemPurchased under the upgrade's.
void StoreEventHandler::onGoodUpgrade(KestroKit::VirtualGood* good, KestroKit::UpgradeVG*)
{
    // The good's id: the purchase event that follows reports the upgrade's.
    if (good != nullptr)
        HandlerProcessPurchase(true, good->get_ItemId());
    HandlerRequestDatabaseUpload();
}

// Starting a purchase changes nothing here; the outcome arrives later through onItemPurchased or
// onUnexpectedErrorInStore.
void StoreEventHandler::onItemPurchaseStarted(KestroKit::PurchasableVirtualItem*) {}

void StoreEventHandler::onUnexpectedErrorInStore(Managed::StringObject*)
{
    OrvexEngine::Debug::Log(Managed::StringNew("Unexpected Error in Store"));
    // The purchase is failed before the alert is considered, so a waiting one is released even
    // when the app is missing or a message is already on screen. The kit's own message is not
    // used: log and alert have fixed texts.
    HandlerProcessPurchase(false, Managed::StringNew(""));
    QuilApp* app = QuilApp::GetInstance();
    if (OrvexEngine::Ref<QuilApp>(app) && !app->IsShowingNativeMessage())
        app->ShowNativeAlert(NATIVE_MESSAGE_NO_CONNECTION_FOR_PURCHASE, Managed::StringNew("Error"),
                             Managed::StringNew("An error occured when trying to purchase."), Managed::StringNew("OK"));
}

// Unlike a good's balance change, a currency's asks for no upload of its own. Currency spent on an
// item is still covered by the request in onItemPurchased.
void StoreEventHandler::onCurrencyBalanceChanged(KestroKit::VirtualCurrency*, int32_t, int32_t) {}

void StoreEventHandler::onGoodBalanceChanged(KestroKit::VirtualGood*, int32_t, int32_t)
{
    HandlerRequestDatabaseUpload();
}

// This report can come while SetupStore is still running, inside the manager's Start. The lookup
// finds the manager because Awake has already set the instance.
void StoreEventHandler::onKestroStoreInitialized()
{
    if (cQuilStoreManager* manager = HandlerStoreManager())
        manager->KestroHasBeenInitialised();
}

// Raises the metadata wait, which both the failed and the finished handler lower. A new way for
// the sync to end has to lower it too, or the store manager would go on waiting.
void StoreEventHandler::onMetaDataSyncStarted()
{
    if (cQuilStoreManager* manager = HandlerStoreManager())
        manager->SetWaitingForKestroToSyncMeta(true);
}

void StoreEventHandler::onMetaDataSyncFailed(KestroKit::Highway::MetaDataSyncErrorCode, Managed::StringObject*)
{
    if (cQuilStoreManager* manager = HandlerStoreManager())
        manager->SetWaitingForKestroToSyncMeta(false);
}

void StoreEventHandler::onMetaDataSyncFinished(Managed::List<Managed::StringObject*>*)
{
    if (cQuilStoreManager* manager = HandlerStoreManager())
        manager->SetWaitingForKestroToSyncMeta(false);
}

// The state sync has a wait separate from the metadata one, so the end of one sync does not
// release a wait for the other.
void StoreEventHandler::onStateSyncStarted()
{
    if (cQuilStoreManager* manager = HandlerStoreManager())
        manager->SetWaitingForKestroToSyncState(true);
}

void StoreEventHandler::onStateSyncFailed(KestroKit::Highway::StateSyncErrorCode, Managed::StringObject*)
{
    if (cQuilStoreManager* manager = HandlerStoreManager())
        manager->SetWaitingForKestroToSyncState(false);
}

void StoreEventHandler::onStateSyncFinished(Managed::List<Managed::StringObject*>*, Managed::List<Managed::StringObject*>*)
{
    if (cQuilStoreManager* manager = HandlerStoreManager())
        manager->SetWaitingForKestroToSyncState(false);
}

// The event names no provider, so there is no Facebook filter here as there is in the login and
// logout handlers.
void StoreEventHandler::onProfileInitComplete()
{
    if (cFacebookManager* manager = HandlerFacebookManager())
        manager->OnInitComplete(true);
}

// Despite its name the argument is a profile object, not text. The provider is read from it, so a
// null profile has to be ruled out first and is ignored like a login with another provider.
void StoreEventHandler::onLoginSuccess(KestroKit::Profile::UserProfile* userProfileJson, Managed::StringObject*)
{
    if (userProfileJson == nullptr || !IsFacebook(userProfileJson->get_Provider()))
        return;
    if (cFacebookManager* manager = HandlerFacebookManager())
        manager->FBLoginCallback_Success();
}

void StoreEventHandler::onLoginCancelled(Provider* provider, Managed::StringObject*)
{
    if (!IsFacebook(provider))
        return;
    if (cFacebookManager* manager = HandlerFacebookManager())
        manager->FBLoginCallback_Cancelled();
}

void StoreEventHandler::onLoginFailed(Provider* provider, Managed::StringObject* message, Managed::StringObject*)
{
    if (!IsFacebook(provider))
        return;
    // A failure is the one login result whose text is passed on; success and cancel reach the
    // Facebook manager without details.
    if (cFacebookManager* manager = HandlerFacebookManager())
        manager->FBLoginCallback_Failed(message);
}

void StoreEventHandler::onLogoutSuccess(Provider* provider)
{
    if (!IsFacebook(provider))
        return;
    if (cFacebookManager* manager = HandlerFacebookManager())
        manager->FBLogoutCallback();
}

void StoreEventHandler::onLogoutFailed(Provider* provider, Managed::StringObject*)
{
    // A failed logout is handled as a finished one.
    if (!IsFacebook(provider))
        return;
    if (cFacebookManager* manager = HandlerFacebookManager())
        manager->FBLogoutCallback();
}

// The level is not looked at, so the end of whichever level the kit reports asks for an upload.
void StoreEventHandler::onLevelEnded(KestroKit::LevelUp::Level*)
{
    HandlerRequestDatabaseUpload();
}

void StoreEventHandler::RegisterManagedClass()
{
    using namespace Managed;
    using H = StoreEventHandler;
    // New finds its handlers by these names, so a renamed method needs the same string here and in
    // its Subscribe line; the compiler does not check that the two agree.
    ClassBuilder<H>(kGameAssemblyFileName, "Quillon", "StoreEventHandler")
        .Method<&H::New>("New", kMethodPublic | kMethodStatic)
        .Method<&H::onItemPurchased>("onItemPurchased")
        .Method<&H::onGoodEquipped>("onGoodEquipped")
        .Method<&H::onGoodUnequipped>("onGoodUnequipped")
        .Method<&H::onGoodUpgrade>("onGoodUpgrade")
        .Method<&H::onItemPurchaseStarted>("onItemPurchaseStarted")
        .Method<&H::onUnexpectedErrorInStore>("onUnexpectedErrorInStore")
        .Method<&H::onCurrencyBalanceChanged>("onCurrencyBalanceChanged")
        .Method<&H::onGoodBalanceChanged>("onGoodBalanceChanged")
        .Method<&H::onKestroStoreInitialized>("onKestroStoreInitialized")
        .Method<&H::onMetaDataSyncStarted>("onMetaDataSyncStarted")
        .Method<&H::onMetaDataSyncFailed>("onMetaDataSyncFailed")
        .Method<&H::onMetaDataSyncFinished>("onMetaDataSyncFinished")
        .Method<&H::onStateSyncStarted>("onStateSyncStarted")
        .Method<&H::onStateSyncFailed>("onStateSyncFailed")
        .Method<&H::onStateSyncFinished>("onStateSyncFinished")
        .Method<&H::onProfileInitComplete>("onProfileInitComplete")
        .Method<&H::onLoginSuccess>("onLoginSuccess")
        .Method<&H::onLoginCancelled>("onLoginCancelled")
        .Method<&H::onLoginFailed>("onLoginFailed")
        .Method<&H::onLogoutSuccess>("onLogoutSuccess")
        .Method<&H::onLogoutFailed>("onLogoutFailed")
        .Method<&H::onLevelEnded>("onLevelEnded")
        .Done();
}

// The overload is picked by the pointer's type alone, and the pointer is never read; an enum
// cannot carry a static member function for this as the classes do.
void RegisterManagedClass(eConflictStrategy*)
{
    Managed::ClassBuilder<eConflictStrategy>(kGameAssemblyFileName, "", "eConflictStrategy").Done();
}

// SetupStore calls this before KestroSync::Initialize, so the chosen resolver is in place when the
// first state sync can start.
void StoreEventHandler_ConflictResolver::RegisterConflictStrategy()
{
    switch (m_ConflictStrategy)
    {
    case SYNC_ONLY_WHEN_CONNECTED_TO_FB:
        SyncOnlyWhenConnectedToFB();
        break;
    case NO_SYNCING:
        NoSyncing();
        break;
    case KESTRO_DEFAULT:
    case CUSTOM:
    // A stored number outside 0 to 3 also ends here and leaves the kit's resolver alone.
    default:
        break;
    }
}

// Turns no sync off: it only settles each conflict for the current state. The resolving method is
// static, so the delegate needs no target and a single cached one serves every component and every
// call.
void StoreEventHandler_ConflictResolver::NoSyncing()
{
    if (s_NoSyncingResolver == nullptr)
        s_NoSyncingResolver = static_cast<StateConflictResolver*>(Managed::DelegateNew(
            Managed::ClassOf<StateConflictResolver>(), nullptr,
            KestroKit::Internal::DeclaredMethod(Managed::ClassOf<StoreEventHandler_ConflictResolver>(),
                                                "ResolveKeepCurrent")));
    // A plain assignment, not a combine: the sync wants one answer, so this replaces whatever
    // resolver was there.
    KestroKit::Highway::KestroSync::CurrentStateConflictResolver = s_NoSyncingResolver;
}

// The resolving method is registered as an instance method, so the delegate is bound to this
// component and made anew on each call instead of being cached.
void StoreEventHandler_ConflictResolver::SyncOnlyWhenConnectedToFB()
{
    KestroKit::Highway::KestroSync::CurrentStateConflictResolver = static_cast<StateConflictResolver*>(
        Managed::DelegateNew(Managed::ClassOf<StateConflictResolver>(), this,
                             KestroKit::Internal::DeclaredMethod(Managed::ClassOf<StoreEventHandler_ConflictResolver>(),
                                                                 "ResolveSyncOnlyWhenConnectedToFB")));
}

int32_t StoreEventHandler_ConflictResolver::getTimesPlayed(StateDocument* state, Managed::StringObject* levelID)
{
    // The path holds bare character pointers, so this UTF-8 copy has to outlive the walk.
    const std::string level = KestroKit::Internal::ToUTF8(levelID);
    return ExactNumberAt(state, {"progression", "levels", level.c_str(), "played"});
}

// With {"balances": {"currency_gems": {"balance": 250}}} and the gems id this answers 250; for the
// microfilms id the second key is missing, which gives 0.
int32_t StoreEventHandler_ConflictResolver::getBalance(StateDocument* state, Managed::StringObject* currency_name)
{
    const std::string currency = KestroKit::Internal::ToUTF8(currency_name);
    return ExactNumberAt(state, {"balances", currency.c_str(), "balance"});
}

// Compares main-level plays first, then microfilms, then gems; a later figure counts only when the
// earlier ones tie. With 12 remote plays against 9 current ones the remote state wins, even if it
// holds no microfilms or gems. With 9 plays each and 40 remote microfilms against 55, the current
// state stays, whatever the gems. The answer is one whole document, so nothing of the losing one
// is merged in.
StateDocument* StoreEventHandler_ConflictResolver::ResolveSyncOnlyWhenConnectedToFB(StateDocument* remoteState,
                                                                                    StateDocument* currentState,
                                                                                    StateDocument*)
{
    // Without a Facebook login the remote state is not even read, so it cannot replace the current
    // one however far ahead it is.
    if (!KestroKit::Profile::KestroProfile::IsLoggedIn(Provider::FACEBOOK))
        return currentState;
    Managed::StringObject* mainLevel = Managed::StringNew(kMainLevelId);
    const int32_t remotePlays = getTimesPlayed(remoteState, mainLevel);
    const int32_t currentPlays = getTimesPlayed(currentState, mainLevel);
    // Missing plays read as 0, so a remote document without the level loses to a current one with
    // a single play. If neither has it, 0 equals 0 and the microfilms decide.
    if (remotePlays != currentPlays)
        return remotePlays > currentPlays ? remoteState : currentState;
    Managed::StringObject* microfilms = Managed::StringNew(kMicrofilmsId);
    const int32_t remoteMicrofilms = getBalance(remoteState, microfilms);
    const int32_t currentMicrofilms = getBalance(currentState, microfilms);
    if (remoteMicrofilms != currentMicrofilms)
        return remoteMicrofilms > currentMicrofilms ? remoteState : currentState;
    Managed::StringObject* gems = Managed::StringNew(kGemsId);
    // The comparison is strict, so a tie on all three figures keeps the current state: 30 gems
    // against 30 does not bring in the remote document.
    return getBalance(remoteState, gems) > getBalance(currentState, gems) ? remoteState : currentState;
}

StateDocument* StoreEventHandler_ConflictResolver::ResolveKeepCurrent(StateDocument*, StateDocument* currentState,
                                                                      StateDocument*)
{
    return currentState;
}

void StoreEventHandler_ConflictResolver::RegisterManagedClass()
{
    using namespace Managed;
    using R = StoreEventHandler_ConflictResolver;
    ClassBuilder<R>(kGameAssemblyFileName, "", "StoreEventHandler_ConflictResolver", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ConflictStrategy", &R::m_ConflictStrategy)
        .StaticField("s_NoSyncingResolver", &R::s_NoSyncingResolver, kFieldPrivate)
        .Method<&R::RegisterConflictStrategy>("RegisterConflictStrategy")
        .Method<&R::NoSyncing>("NoSyncing")
        .Method<&R::SyncOnlyWhenConnectedToFB>("SyncOnlyWhenConnectedToFB")
        .Method<&R::CustomStrategy>("CustomStrategy")
        .Method<&R::getTimesPlayed>("getTimesPlayed", kMethodPrivate | kMethodStatic)
        .Method<&R::getBalance>("getBalance", kMethodPrivate | kMethodStatic)
        .Method<&R::ResolveSyncOnlyWhenConnectedToFB>("ResolveSyncOnlyWhenConnectedToFB", kMethodPrivate)
        .Method<&R::ResolveKeepCurrent>("ResolveKeepCurrent", kMethodPrivate | kMethodStatic)
        .Done();
}

// Chains onto the event beside the handler's listener. Each component that starts adds another
// one, so two reporters would count each price twice.
void StoreEventHandler_Reporter::Start()
{
    KestroKit::StoreEvents::OnItemPurchased = Managed::DelegateCombine(
        KestroKit::StoreEvents::OnItemPurchased,
        Managed::DelegateNew(nullptr, this,
                             KestroKit::Internal::DeclaredMethod(Managed::ClassOf<StoreEventHandler_Reporter>(),
                                                                 "onItemPurchased")));
}

void StoreEventHandler_Reporter::onItemPurchased(KestroKit::PurchasableVirtualItem* pvi, Managed::StringObject*)
{
    if (pvi == nullptr || pvi->m_PurchaseType == nullptr)
        return;
    // Answers null when the purchase type is of another class, so a purchase not priced in a
    // virtual item leaves at the next test.
    auto* price = static_cast<KestroKit::PurchaseWithVirtualItem*>(
        Managed::ObjectIsInstance(pvi->m_PurchaseType, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()));
    // A price of 0 is no spending and raises no mission event; a negative one would lower the
    // statistic.
    if (price == nullptr || price->Amount <= 0)
        return;
    const std::string priceItem = KestroKit::Internal::ToUTF8(price->TargetItemId);
    // Left unset here because each branch that goes on sets both, and a price in some other item
    // returns before either is read. The pair must stay matched, since the missions are checked
    // against the statistic just raised.
    eIntStats stat;
    eMissionEventTypes missionEvent;
    if (price->TargetItemId != nullptr && priceItem == kGemsId)
    {
        stat = INTSTAT_GEMS_SPENT;
        missionEvent = MISSION_EVENT_SPEND_GEMS;
    }
    else if (price->TargetItemId != nullptr && priceItem == kMicrofilmsId)
    {
        stat = INTSTAT_MICROFILMS_SPENT;
        missionEvent = MISSION_EVENT_SPEND_MICROFILMS;
    }
    else
        return;
    // The save-data singletons may be made without a game object: tested for null only.
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStatAllPeriods(stat, price->Amount);
    // Comes after the increment so that a mission reading the statistic sees this purchase: a
    // price of 250 gems has already been added to the gems-spent figures when the missions are
    // checked.
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->CheckMissionsWithStat(missionEvent, stat);
}

void StoreEventHandler_Reporter::RegisterManagedClass()
{
    using namespace Managed;
    using R = StoreEventHandler_Reporter;
    // onItemPurchased has to stay registered under this name, as Start looks it up by that string
    // when it builds the delegate.
    ClassBuilder<R>(kGameAssemblyFileName, "", "StoreEventHandler_Reporter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&R::Start>("Start", kMethodPrivate)
        .Method<&R::onItemPurchased>("onItemPurchased", kMethodPrivate)
        .Done();
}
} // namespace Quillon
