/*
 * Stands between the game's screens and the ad interface. Questions and requests for ads go to the
 * interface, or to simple flags when the scene has none; processed remote data is sent on as JSON.
 * A finished advert sends a text message, which is parsed into a reward on a queue; Update counts
 * the delays down and hands the rewards to the store in order. The fields for the first reward are
 * a copy of the queue's head, so a change to the queue is followed by MirrorFirstReward.
 */
#include "Game/Services/AdFrameworkManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Services/AdFrameworkInterface.h"
#include "Game/Services/RemoteDataManager.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/UI/NotificationManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Time.h"

AdFrameworkManager* AdFrameworkManager::s_Instance = nullptr;

namespace
{
constexpr const char* kAdsFakeDataText =
    "{\"ads\":{\"locations\":[\"Startup\",\"Results\"],\"networks\":[\"fyber\",\"chartboost\"], "
    "\"premium\":[\"currency_gems\", \"currency_microfilms\"],\"nonpremium\":{\"exact_gems\":1234,\"exact_microfilms\":2}, "
    "\"adsstart\":0,\"adstimer\":10,\"noadspaid\":1}}";

std::string AdManagerText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

std::string AdCallText(const char* call, const Managed::StringObject* location)
{
    return std::string(call) + " " + AdManagerText(location);
}

void AdManagerLog(const std::string& text)
{
    OrvexEngine::Debug::Log(Managed::StringNew(text.c_str()));
}

void AdManagerWarn(const char* text)
{
    OrvexEngine::Debug::LogWarning(Managed::StringNew(text));
}

// A scene reference used without a truth test: a missing one raises the runtime's null
// reference, as the scripts' member access does.
template <typename T> T* AdManagerNeed(T* pointer)
{
    if (!OrvexEngine::Ref<T>(pointer))
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

// A plain function, since the event stores a target and a function pointer. OnDestroy does not
// take the handler out, so a manager that no longer passes the truth test is skipped here.
void AdManagerRemoteDataProcessed(Managed::ObjectHeader* target, cRemoteData* dataSet, Managed::StringObject* name)
{
    if (auto* manager = static_cast<AdFrameworkManager*>(target); OrvexEngine::Ref<AdFrameworkManager>(manager))
        manager->OnRemoteDataProcessed(dataSet, name);
}
} // namespace

std::vector<std::string>& AdFrameworkManager::Calls()
{
    static std::vector<std::string> s_AdCalls;
    return s_AdCalls;
}

namespace
{
// Written down only where a test reads them: the hub asks every 3 seconds for as long as it shows.
void AdManagerRecord(std::string call)
{
    if (AreServiceCallsRecorded())
        AdFrameworkManager::Calls().push_back(std::move(call));
}
} // namespace

void AdFrameworkManager::Awake()
{
    if (OrvexEngine::Ref<AdFrameworkManager>(s_Instance) && s_Instance != this)
    {
        DestroyImmediate(get_gameObject());
        return;
    }
    s_Instance = this;
    DontDestroyOnLoad(get_gameObject());
}

void AdFrameworkManager::Start()
{
    LinkRemoteData();
}

void AdFrameworkManager::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

// Looks the set up by name and, once there is one, listens for updates and sends the present data
// straight away, because it may have been processed before this link. Without a set nothing is
// registered or sent.
void AdFrameworkManager::LinkRemoteData()
{
    if (!Managed::IsNullOrEmpty(m_RemoteDataName))
        if (cRemoteDataManager* remote = cRemoteDataManager::GetInstance())
            m_RemoteData = remote->GetRemoteDataSetWithName(m_RemoteDataName);
    if (m_RemoteData == nullptr)
        return;
    AdManagerLog("Registering for remote data callback");
    // One handler for the component's life, however often it is linked.
    if (!m_bListeningForRemoteData)
    {
        cRemoteData::OnRemoteDataProcessed.Add(this, &AdManagerRemoteDataProcessed);
        m_bListeningForRemoteData = true;
    }
    UpdateAdFrameworkWithNewData();
}

void AdFrameworkManager::OnRemoteDataProcessed(cRemoteData*, Managed::StringObject* name)
{
    AdManagerLog("Received callback as remote data has been processed - update the adFramework!");
    // The event is raised for other sets too, so the name picks out this manager's own. Text is
    // compared, not pointers, as equal managed strings can be separate objects.
    if (AdManagerText(name) == AdManagerText(m_RemoteDataName))
        UpdateAdFrameworkWithNewData();
}

void AdFrameworkManager::UpdateAdFrameworkWithNewData()
{
    if (m_RemoteData == nullptr)
        return;
    // SetNewData is static and would run without an interface object; this line makes a missing
    // one raise instead.
    AdManagerNeed(m_AdNetworkInterface);
    AdFrameworkInterface::SetNewData(m_RemoteData->GetJsonString());
}

void AdFrameworkManager::TestFakeData()
{
    AdFrameworkInterface::SetNewData(Managed::StringNew(kAdsFakeDataText));
}

bool AdFrameworkManager::IsActive()
{
    // Set when an ad is accepted without an interface, so such an ad counts as active too.
    if (m_bAdOnScreen)
        return true;
    return OrvexEngine::Ref<AdFrameworkInterface>(m_AdNetworkInterface) && AdFrameworkInterface::IsActive();
}

bool AdFrameworkManager::CanShowRewardedVideo(Managed::StringObject* location)
{
    AdManagerRecord(AdCallText("CanShowRewardedVideo", location));
    if (!OrvexEngine::Ref<AdFrameworkInterface>(m_AdNetworkInterface))
        return m_bRewardedVideoAvailable;
    return AdFrameworkInterface::CanShowRewardedVideo(location);
}

bool AdFrameworkManager::ShowRewardedVideo(Managed::StringObject* location, Managed::StringObject* currency)
{
    AdManagerRecord(AdCallText("ShowRewardedVideo", location) + " " + AdManagerText(currency));
    if (!OrvexEngine::Ref<AdFrameworkInterface>(m_AdNetworkInterface))
    {
        if (!m_bRewardedVideoAvailable)
            return false;
        m_bAdOnScreen = true;
        return true;
    }
    return AdFrameworkInterface::ShowRewardedVideo(location, currency);
}

bool AdFrameworkManager::CanShowInterstitial(Managed::StringObject* location)
{
    AdManagerRecord(AdCallText("CanShowInterstitial", location));
    if (!OrvexEngine::Ref<AdFrameworkInterface>(m_AdNetworkInterface))
        return m_bInterstitialAvailable;
    return AdFrameworkInterface::CanShowInterstitial(location);
}

bool AdFrameworkManager::ShowInterstitial(Managed::StringObject* location)
{
    AdManagerRecord(AdCallText("ShowInterstitial", location));
    // This path ends before the statistics are read: without an interface neither an earlier pause
    // nor a finished run is asked for.
    if (!OrvexEngine::Ref<AdFrameworkInterface>(m_AdNetworkInterface))
    {
        if (!m_bInterstitialAvailable)
            return false;
        m_bAdOnScreen = true;
        return true;
    }
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (stats == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    // An earlier pause stands as the sign that the game was used before: with 0 pauses the ad is
    // refused without asking the framework, with 1 or more the run check follows.
    if (stats->GetIntStat(INTSTAT_TIMES_APPLICATION_PAUSED, STATPERIOD_ALL_TIME) <= 0)
    {
        AdManagerLog("AdFramework - Show Interstitial failed - User has not booted the game before");
        return false;
    }
    if (stats->GetIntStat(INTSTAT_RUNS_SINCE_BOOT, STATPERIOD_ALL_TIME) <= 0)
    {
        AdManagerLog("AdFramework - Show Interstitial failed - User has not completed a run yet.");
        return false;
    }
    AdManagerLog("AdFramework - Show Interstitial started");
    return AdFrameworkInterface::ShowInterstitial(location);
}

void AdFrameworkManager::SetPaymentMade()
{
    AdManagerNeed(m_AdNetworkInterface);
    AdFrameworkInterface::SetPaymentMade(1);
}

void AdFrameworkManager::RewardQueuedCallBack(Managed::StringObject* message)
{
    m_QueuedString = message;
}

void AdFrameworkManager::AdvertHasAudioCallBack(Managed::StringObject* message)
{
    m_AdHasAudio = AdManagerText(message) == "1";
}

// Traced with {"exact_gems":25.00}: the quotes are at 1 and 12, so the currency is exact_gems; the
// colon is at 13 and the brace at 19, so the amount text is 25.00. The result is a queued reward
// of 25 currency_gems.
void AdFrameworkManager::RewardGivenCallBack(Managed::StringObject* message)
{
    const std::string text = AdManagerText(message);
    AdManagerLog("AdFramework - reward given callback - message: " + text);

    // {"<currency>":<amount>}: the currency between the first two double quotes.
    const size_t quote = text.find('"');
    const size_t currencyStart = quote == std::string::npos ? 0 : quote + 1;
    const size_t currencyEnd = text.find('"', currencyStart);
    if (currencyEnd == std::string::npos)
    {
        AdManagerWarn("AdFramework - parsing currency string - substring failed.");
        return;
    }
    std::string currency = text.substr(currencyStart, currencyEnd - currencyStart);

    // The amount between the first colon and the first closing brace.
    const size_t colon = text.find(':');
    const size_t amountStart = colon == std::string::npos ? 0 : colon + 1;
    const size_t brace = text.find('}');
    // A brace before the start would make the unsigned length below wrap to a huge number, so it
    // is refused together with a missing one.
    if (brace == std::string::npos || brace < amountStart)
    {
        AdManagerWarn("AdFramework - parsing amount string - substring failed.");
        return;
    }
    const std::string amountText = text.substr(amountStart, brace - amountStart);

    // Written with "%.2f" on the native side: read in the invariant culture, whatever the locale.
    double amount = 0.0;
    if (!Managed::ParseDouble(amountText.c_str(), amount))
        AdManagerWarn("AdFramework - parsing reward string - amount not a double.");
    else
    {
        // Update compares with the currency_ names, so the exact_ forms are turned into them here.
        // Other names pass through unchanged.
        if (currency == "exact_gems")
            currency = "currency_gems";
        else if (currency == "exact_microfilms")
            currency = "currency_microfilms";
        // Zero and negative amounts are dropped without a warning, and so is NaN, for which the
        // comparison is false.
        if (amount > 0.0)
        {
            AdManagerLog("AdFramework - reward - currency = " + currency + " amount = " + amountText);
            // The fraction is cut, not rounded: 2.75 becomes 2. The reward waits
            // kRewardDelaySeconds before Update offers it to the store.
            m_PendingRewards.push_back({kRewardDelaySeconds, currency, Managed::TruncateToInt32Saturated(amount)});
            MirrorFirstReward();
        }
    }
    // The advert is over, so its message and sound flag are cleared, also after an amount that
    // could not be read or was not positive.
    m_QueuedString = nullptr;
    m_AdHasAudio = false;
}

// Queues a reward with the name and amount as given: no exact_ translation and no test for a
// positive amount, so both are up to the caller.
void AdFrameworkManager::SetupReward(Managed::StringObject* currency, int32_t amount)
{
    m_PendingRewards.push_back({kRewardDelaySeconds, AdManagerText(currency), amount});
    MirrorFirstReward();
}

// The registered reward fields can show one reward, so they follow the queue's head, and an empty
// queue resets them. The queue itself is not registered.
void AdFrameworkManager::MirrorFirstReward()
{
    if (m_PendingRewards.empty())
    {
        m_RewardDelay = 0.0f;
        m_RewardCurrency = nullptr;
        m_RewardAmount = 0;
        return;
    }
    const sPendingReward& first = m_PendingRewards.front();
    m_RewardDelay = first.delay;
    // Update comes here every frame while a reward waits; comparing first saves a new managed
    // string each time the currency is the same.
    if (AdManagerText(m_RewardCurrency) != first.currency)
        m_RewardCurrency = Managed::StringNew(first.currency.c_str());
    m_RewardAmount = first.amount;
}

void AdFrameworkManager::Update()
{
    if (m_PendingRewards.empty())
        return;
    // Every reward counts down its own delay.
    const float dt = OrvexEngine::Time::get_deltaTime();
    for (sPendingReward& reward : m_PendingRewards)
        if (reward.delay > 0.0f)
            reward.delay -= dt;
    // Paid in order: one that waits for the store holds back those behind it.
    while (!m_PendingRewards.empty() && m_PendingRewards.front().delay <= 0.0f)
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        // A missing, unstarted or syncing store cannot take the goods yet, so the reward stays in
        // the queue.
        if (store == nullptr || !store->HasKestroBeenInitialised() ||
            store->IsWaitingForKestroSync())
        {
            // Only the head gets a new delay. Those behind keep counting, so when the store is
            // ready several due rewards can be paid in one frame.
            m_PendingRewards.front().delay = kRewardRetrySeconds;
            break;
        }
        // Copied, because the erase destroys the element. It leaves the queue before the store is
        // called, so a reward queued during that call cannot disturb this one or have it paid
        // twice.
        const sPendingReward reward = m_PendingRewards.front();
        m_PendingRewards.erase(m_PendingRewards.begin());
        Managed::StringObject* currency = Managed::StringNew(reward.currency.c_str());
        store->GiveItemForFree(currency, reward.amount, Managed::StringNew("Advert Reward"));
        // The popup is for the two money currencies; other goods are given without one, as are
        // these when no notification manager exists.
        if (reward.currency == "currency_gems" || reward.currency == "currency_microfilms")
            if (cNotificationManager* notifications = cNotificationManager::GetInstance())
                notifications->AddNeMoneyRewardPopup(currency, reward.amount);
    }
    MirrorFirstReward();
}

void AdFrameworkManager::RegisterManagedClass()
{
    using namespace Managed;
    using A = AdFrameworkManager;
    // Fields marked as not serialized are run-time state; the scene supplies the data set's name
    // and the interface. The three callbacks must keep their registered names, since the native
    // side reaches them through names set in the scene.
    ClassBuilder<A>(kGameAssemblyFileName, "", "AdFrameworkManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RemoteDataName", &A::m_RemoteDataName)
        .Field("m_RemoteData", &A::m_RemoteData, kFieldPrivate | kFieldNotSerialized)
        .Field("m_QueuedString", &A::m_QueuedString, kFieldPrivate | kFieldNotSerialized)
        .Field("m_AdHasAudio", &A::m_AdHasAudio, kFieldPrivate | kFieldNotSerialized)
        .Field("m_AdNetworkInterface", &A::m_AdNetworkInterface)
        .Field("m_RewardDelay", &A::m_RewardDelay, kFieldPrivate | kFieldNotSerialized)
        .Field("m_RewardCurrency", &A::m_RewardCurrency, kFieldPrivate | kFieldNotSerialized)
        .Field("m_RewardAmount", &A::m_RewardAmount, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bAdOnScreen", &A::m_bAdOnScreen, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bRewardedVideoAvailable", &A::m_bRewardedVideoAvailable, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bInterstitialAvailable", &A::m_bInterstitialAvailable, kFieldPrivate | kFieldNotSerialized)
        .StaticField("ms_Instance", &A::s_Instance, kFieldPrivate)
        .Method<&A::Awake>("Awake", kMethodPrivate)
        .Method<&A::Start>("Start", kMethodPrivate)
        .Method<&A::Update>("Update", kMethodPrivate)
        .Method<&A::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&A::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&A::IsActive>("IsActive")
        .Method<&A::CanShowRewardedVideo>("CanShowRewardedVideo")
        .Method<&A::ShowRewardedVideo>("ShowRewardedVideo")
        .Method<&A::CanShowInterstitial>("CanShowInterstitial")
        .Method<&A::ShowInterstitial>("ShowInterstitial")
        .Method<&A::SetPaymentMade>("SetPaymentMade")
        .Method<&A::RewardQueuedCallBack>("RewardQueuedCallBack")
        .Method<&A::RewardGivenCallBack>("RewardGivenCallBack")
        .Method<&A::AdvertHasAudioCallBack>("AdvertHasAudioCallBack")
        .Method<&A::GetQueuedString>("GetQueuedString")
        .Method<&A::DoesAdvertHaveAudio>("DoesAdvertHaveAudio")
        .Method<&A::SetupReward>("SetupReward")
        .Method<&A::LinkRemoteData>("LinkRemoteData", kMethodPrivate)
        .Method<&A::OnRemoteDataProcessed>("OnRemoteDataProcessed", kMethodPrivate)
        .Method<&A::UpdateAdFrameworkWithNewData>("UpdateAdFrameworkWithNewData", kMethodPrivate)
        .Method<&A::TestFakeData>("TestFakeData", kMethodPrivate)
        .Done();
}
