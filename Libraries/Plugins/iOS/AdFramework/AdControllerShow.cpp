// The controller's show requests: the network waterfall, cache state, rewards and ad audio.
#include "Libraries/Plugins/iOS/AdFramework/AdController.h"

#include "Libraries/Plugins/iOS/AdFramework/AdNetworkGlue.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"

#include <algorithm>

namespace AdFramework
{
namespace Controller
{
using QuilAppTrunk::Async::PostToMainThread;
using QuilAppTrunk::Async::sToGameQueue;

// Raised and lowered by AudioStarted and AudioEnded; SetVideoActive in this code is one source of
// those calls.
int sAdAudioCount = 0;
std::function<void(bool hasAudio)> sAdAudioCallback;

namespace
{
// Used only in log arguments, so a build whose log macro drops them would otherwise warn about an
// unused function.
[[maybe_unused]] const char* YesNo(bool value)
{
    return value ? "yes" : "no";
}

[[maybe_unused]] const char* TrueFalse(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// The closure hears true on each start, but false only when the count falls back to 0. With two
// overlapping ads it gets true, true, nothing at the first end (2 to 1), then false at the second
// (1 to 0).
void AudioStarted()
{
    const int old = sAdAudioCount;
    sAdAudioCount = old + 1;
    if (old >= 0 && sAdAudioCallback)
        sAdAudioCallback(true);
}

void AudioEnded()
{
    sAdAudioCount -= 1;
    if (sAdAudioCount <= 0 && sAdAudioCallback)
        sAdAudioCallback(false);
}

// Stores the flag that ShowNextNetwork tests before it asks a network to show. An index out of
// range is ignored, which protects the array.
void cAdController::SetNetworkReady(int network, bool ready)
{
    if (network < 0 || network >= kAdNetworkCount)
        return;
    m_bNetworkReady[network] = ready;
    QUILAPP_LOG("AdFramework:controller:network '%s' reported as %s", NetworkName(network), ready ? "ready" : "not ready");
}

// Keeps one flag per network and type, and tells the game side only whether at least one network
// has an ad of that type.
void cAdController::SetNetworkCached(int network, int type, bool cached)
{
    if (network < 0 || network >= kAdNetworkCount || type < 0 || type >= kAdTypeCount)
        return;
    QUILAPP_LOG("AdFramework:controller:network '%s' reports '%s' %s", NetworkName(network), AdTypeName(type),
                cached ? "cached" : "not cached");
    // The offer wall has no cached property on the game side, so the native flag is all there is
    // to update.
    if (type == kOfferWall)
    {
        m_bNetworkCached[network][type] = cached;
        return;
    }
    const bool before = m_bNetworkCached[kChartboost][type] || m_bNetworkCached[kFyber][type];
    m_bNetworkCached[network][type] = cached;
    const bool after = m_bNetworkCached[kChartboost][type] || m_bNetworkCached[kFyber][type];
    // Posts only when the combined answer changes. If Chartboost is already cached and Fyber
    // becomes cached, both values are true and nothing is posted; losing one of the two is equally
    // silent.
    if (after == before)
        return;
    if (type == kRewardedVideo)
        RefreshRewardVideoCached(after);
    else
        RefreshInterstitialCached(after);
}

// One step of the waterfall: tries the network at m_nNetworkIndex and reports a skip through
// NetworkResponded(false), which advances the index and calls back here. The two functions recurse
// into each other until a network takes the request or the list runs out.
void cAdController::ShowNextNetwork()
{
    // Must be set before any early exit below, because NetworkResponded drops an answer that
    // arrives while no show is in progress and the request would then never reach Finished.
    m_bShowing = true;
    const std::vector<int>& list = m_Networks[m_nAdType];
    if (m_nNetworkIndex < 0 || size_t(m_nNetworkIndex) >= list.size())
    {
        QUILAPP_LOG("AdFramework:controller:No Networks Available:skipping");
        NetworkResponded(false);
        return;
    }
    const int network = list[size_t(m_nNetworkIndex)];
    if (!m_bNetworkReady[network])
    {
        QUILAPP_LOG("AdFramework:controller:Network '%s' not ready:skipping", NetworkName(network));
        NetworkResponded(false);
        return;
    }
    QUILAPP_LOG("AdFramework:controller:Request to '%s': show '%s'", NetworkName(network), AdTypeName(m_nAdType));
    switch (m_nAdType)
    {
    case kInterstitial: NetworkShowInterstitial(network); break;
    case kRewardedVideo: NetworkShowRewardedVideo(network, m_VideoCurrency); break;
    default: NetworkShowOfferWall(network); break;
    }
}

// Handles the single answer expected for the current attempt. A shown ad ends the request; a
// refusal moves on to the next network, and after the last one the request ends as well.
void cAdController::NetworkResponded(bool shown)
{
    if (!m_bShowing)
    {
        QUILAPP_LOG("AdFramework:controller:Was not expected ad network to respond now");
        return;
    }
    QUILAPP_LOG("AdFramework:controller:%s", shown ? "Ad was shown" : "Ad was not shown");
    const std::vector<int>& list = m_Networks[m_nAdType];
    const bool inList = m_nNetworkIndex >= 0 && size_t(m_nNetworkIndex) < list.size();
    // Stays -1 for an index outside the list, for example when no network is configured for the
    // type. The cache steps are then skipped and the comparison with kFyber is false.
    const int network = inList ? list[size_t(m_nNetworkIndex)] : -1;
    if (m_nAdType == kInterstitial)
    {
        if (inList)
        {
            // The flag is cleared whether or not the ad was shown, and a new ad is requested at
            // once, provided the type has locations configured.
            SetNetworkCached(network, kInterstitial, false);
            if (!m_InterstitialLocations.empty())
            {
                QUILAPP_LOG("AdFramework:controller:Request to '%s': cache '%s'. Set cached to false",
                            NetworkName(network), AdTypeName(kInterstitial));
                NetworkCacheInterstitial(network);
            }
        }
        if (shown)
        {
            RefreshAdShownTime();
            Finished();
            if (network == kFyber)
            {
                // Has to follow Finished, which sets the retry timer to 60 and would overwrite the
                // shorter 4 seconds.
                m_lastTickTime = SteadyNow();
                m_fRetryCacheTimer = 4.0f;
            }
            return;
        }
    }
    else if (m_nAdType == kRewardedVideo)
    {
        if (inList)
        {
            SetNetworkCached(network, kRewardedVideo, false);
            if (!m_RewardedVideoLocations.empty())
                NetworkCacheRewardedVideo(network);
        }
        if (shown)
        {
            Finished();
            return;
        }
    }
    else
    {
        if (inList)
        {
            m_bNetworkCached[network][kOfferWall] = false;
            NetworkCacheOfferWall(network);
        }
        if (shown)
        {
            Finished();
            return;
        }
    }

    // With two networks, a refusal at index 0 gives 1 and the second is tried; a refusal there
    // gives 2, which equals the list size, and the request ends.
    m_nNetworkIndex += 1;
    if (size_t(m_nNetworkIndex) < list.size())
    {
        ShowNextNetwork();
        return;
    }
    // When no network could show the video, a reward of zero still goes through the normal path
    // for a currency not listed as premium, so the waiting flag is cleared. The null transaction
    // skips the duplicate test.
    if (m_nAdType == kRewardedVideo && !IsPremiumCurrency())
        SetVideoRewardReceived(0.0, m_VideoCurrency, nullptr);
    Finished();
}

void cAdController::SetVideoActive(bool active)
{
    // Acts on changes only, so a repeated report cannot unbalance the ad-audio count.
    if (active == m_bVideoActive)
    {
        QUILAPP_LOG("AdFramework:controller:developer error:repeated SetVideoActive(%s) call", TrueFalse(active));
        return;
    }
    if (active)
        AudioStarted();
    else
        AudioEnded();
    m_bVideoActive = active;
    QUILAPP_LOG("AdFramework:controller:video reported as %s", active ? "active" : "not active");
}

// The silent form changes just the game-side flag. The other form also records the currency in the
// saved data and, when waiting starts, tells rewardQueueCallback.
void cAdController::SetWaitForVideoReward(bool wait, bool silently)
{
    QUILAPP_LOG("AdFramework:controller:SetWaitForVideoReward(wait? %s, silently? %s)", YesNo(wait), YesNo(silently));
    if (silently)
    {
        RefreshWaitingForVideoReward(wait);
        return;
    }
    if (!m_SaveData.isObject())
        m_SaveData = Json::Value(Json::objectValue);
    Json::Value& tokens = m_SaveData["vidrewardtokens"];
    if (tokens.isNull())
        tokens = Json::Value(Json::objectValue);
    // Indexing a missing key creates it as null, which then becomes 0.0. An amount already held
    // for the currency is kept.
    if (tokens.isObject() && tokens[m_VideoCurrency].isNull())
        tokens[m_VideoCurrency] = 0.0;
    RefreshWaitingForVideoReward(wait);
    if (wait && rewardQueueCallback)
    {
        QUILAPP_LOG("AdFramework:controller:...calling rewardQueueCallback:%s", m_VideoCurrency.c_str());
        rewardQueueCallback(m_VideoCurrency);
    }
    m_bSaveNeeded = true;
}

// Turns a network's reward into a payout, or into a saved amount when no callback is set, then
// counts the view on the game side.
void cAdController::SetVideoRewardReceived(double coins, const std::string& currency, const char* transaction)
{
    QUILAPP_LOG("AdFramework:controller:SetVideoRewardReceived(coins: %lf currency: %s transactionID: %s)", coins,
                currency.c_str(), transaction != nullptr ? transaction : "(none)");
    if (!m_SaveData.isObject())
        m_SaveData = Json::Value(Json::objectValue);
    // Only the latest transaction ID is remembered. A repeat of it returns before any payout, view
    // count or flag change. The fixed text "Chartboost" is exempt, since it would match itself on
    // every later reward.
    if (transaction != nullptr && std::string(transaction) != "Chartboost")
    {
        const Json::Value& stored = m_SaveData["vidreward"];
        if (stored.isString() && stored.asString() == transaction)
        {
            QUILAPP_LOG("AdFramework:controller:...matches stored transaction ID; skipping");
            return;
        }
        m_SaveData["vidreward"] = transaction;
        QUILAPP_LOG("AdFramework:controller:...storing transaction ID");
    }

    double amount = coins;
    const auto configured = m_NonPremiumCurrencies.find(currency);
    if (configured != m_NonPremiumCurrencies.end())
    {
        // For a configured currency the network's coins only say whether there is a reward: with 5
        // configured, 1 coin pays 5 and 0 coins pays 0.
        amount = coins > 0.0 ? double(configured->second) : 0.0;
        QUILAPP_LOG("AdFramework:controller:...retrieving coin count from m_NonPremiumCurrencies:%lf", amount);
    }
    Json::Value& tokens = m_SaveData["vidrewardtokens"];
    if (tokens.isObject())
    {
        // Adds what was saved earlier for this currency, so 10 held plus 5 new gives 15.
        const Json::Value* stored = tokens.find(currency.data(), currency.data() + currency.size());
        if (stored != nullptr && stored->isDouble())
            amount += stored->asDouble();
    }
    if (rewardCallback)
    {
        QUILAPP_LOG("AdFramework:controller:...calling rewardCallback:%lf,%s", amount, currency.c_str());
        rewardCallback(amount, currency);
        // The saved amount was part of the payout, so it is dropped to keep the next reward from
        // paying it again.
        if (tokens.isObject() && tokens.isMember(currency))
            tokens.removeMember(currency);
    }
    else
    {
        if (!tokens.isObject())
            tokens = Json::Value(Json::objectValue);
        // Assigned rather than added, because amount already includes the earlier saved value.
        tokens[currency] = amount;
    }
    // The indexing above may have created an empty member, which should not reach the saved state.
    // The tokens reference is invalid after the removal.
    if (tokens.isNull())
        m_SaveData.removeMember("vidrewardtokens");
    RefreshWaitingForVideoReward(false);

    // The view limits belong to the game side, so the count is updated there. The location is
    // copied into the closure because m_VideoLocation is cleared later on the main thread.
    sToGameQueue.post([this, location = m_VideoLocation, coins] {
        if (!location.empty() && coins > 0.0)
        {
            const auto found = m_RewardedVideoLocations.find(location);
            if (found != m_RewardedVideoLocations.end())
            {
                sAdLimit& entry = found->second;
                const int64_t now = SteadyNow();
                entry.vtime = std::max(entry.vtime, now);
                // The first view opens the period and later ones leave its end alone: with a
                // period of 30, a view at 100 s sets the reset to 130 s, and a second at 110 s
                // does not move it.
                if (entry.viewed == 0)
                    entry.reset = now + int64_t(entry.period) * kNanosecondsPerSecond;
                entry.viewed += 1;
                QUILAPP_LOG("AdFramework:controller:Views remaining for '%s' for ad type '%s' is now %d.",
                            location.c_str(), "rewarded-video", entry.limit - entry.viewed);
            }
        }
        // Returns to the main thread only after the view is counted, so the save is requested once
        // the new count is in place.
        PostToMainThread([this] {
            m_bSaveNeeded = true;
            m_VideoLocation.clear();
        });
    });
}

// Tests the currency of the current video request by exact match.
bool cAdController::IsPremiumCurrency() const
{
    return std::find(m_PremiumCurrencies.begin(), m_PremiumCurrencies.end(), m_VideoCurrency) != m_PremiumCurrencies.end();
}

void cAdController::RefreshInterstitialCached(bool value)
{
    sToGameQueue.post([this, value] {
        m_bInterstitialCached = value;
        QUILAPP_LOG("AdFramework:controller:Setting m_bInterstitialCached to %s", TrueFalse(value));
    });
}

void cAdController::RefreshRewardVideoCached(bool value)
{
    sToGameQueue.post([this, value] {
        m_bRewardedVideoCached = value;
        QUILAPP_LOG("AdFramework:controller:Setting m_bRewardedVideoCached to %s", TrueFalse(value));
    });
}

void cAdController::RefreshWaitingForVideoReward(bool value)
{
    sToGameQueue.post([this, value] {
        m_bWaitingForVideoReward = value;
        QUILAPP_LOG("AdFramework:controller:Setting m_bWaitingForVideoReward to %s", TrueFalse(value));
    });
}

void cAdController::RefreshAdShownTime()
{
    // Read before posting, so a delay in the queue does not shift the recorded time.
    const int64_t now = SteadyNow();
    sToGameQueue.post([this, now] {
        QUILAPP_LOG("AdFramework:controller:Setting property m_adShownTime; first time? %s", YesNo(!m_bHaveAdShownTime));
        m_adShownTime = now;
        m_bHaveAdShownTime = true;
    });
}

// Ends a request on both sides. m_bShowing is cleared before pending configuration is taken, and
// m_bBusy is released last, through the queue.
void cAdController::Finished()
{
    m_fRetryCacheTimer = 60.0f;
    m_bShowing = false;
    if (m_pPendingData)
        TakeNewData();
    sToGameQueue.post([this] {
        m_bBusy = false;
        QUILAPP_LOG("AdFramework:controller:Setting Busy to false");
    });
}
} // namespace Controller

void paymentMade(int32_t value)
{
    if (!QuilAppTrunk::IsMainThread())
    {
        // Posts itself again; the second run is on the main thread and goes straight to the
        // controller.
        QuilAppTrunk::Async::PostToMainThread([value] { paymentMade(value); });
        return;
    }
    Controller::GetAdController().SetPaymentMade(value);
}
} // namespace AdFramework
