#pragma once
// The ad framework's mediation controller: the remote "ads" configuration, the per-location rules
// for interstitials, rewarded videos and banners, the saved view limits, the one-second update,
// the network waterfall of a show request and the rewards.
//
// One controller serves the process (GetAdController). Its two halves never touch each other's
// fields: the properties are read by the game's synchronous queries and written only by closures
// drained from the to-game queue; the native side is written only on the main thread (closures of
// the main-thread queue, the update timer, the networks' events). Times are steady-clock
// nanoseconds read through one injectable clock.

#include "Libraries/Plugins/iOS/QuilAppTrunk/CRCXmlComponent.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AdFramework
{
namespace Controller
{
enum eAdNetwork
{
    kChartboost = 0,
    kFyber = 1,
    kAdNetworkCount = 2,
};

enum eAdType
{
    kOfferWall = 0,
    kRewardedVideo = 1,
    kInterstitial = 2,
    kAdTypeCount = 3,
};

// "chartboost", "fyber"; "offer-wall", "rewarded-video", "interstitial".
const char* NetworkName(int network);
const char* AdTypeName(int type);

inline constexpr int64_t kNanosecondsPerSecond = 1000000000;

// The steady clock in nanoseconds: CLOCK_MONOTONIC unless a test installs its own (null: back).
using SteadyClockFunction = int64_t (*)();
void SetSteadyClockForTesting(SteadyClockFunction clock);
int64_t SteadyNow();
// A difference in whole seconds: as float, / 1e9, truncated toward zero.
int64_t WholeSeconds(int64_t nanoseconds);

struct sAdControllerProperties
{
    struct sAdLimit
    {
        int32_t limit = 1;       // negative: unlimited; 0: disabled
        int32_t period = 30;     // seconds
        int32_t delay = 0;       // seconds after launch
        int32_t showevery = 1;
        int32_t viewed = 0;
        int32_t skipcount = 0;
        int64_t vtime = 0;       // latest view
        int64_t reset = 0;       // when viewed returns to 0
    };
    using LocationMap = std::map<std::string, sAdLimit>;

    bool m_bBusy = false;
    bool m_bHaveInterstitialNetworks = false;
    bool m_bHaveRewardedVideoNetworks = false;
    bool m_bHaveAdShownTime = false;
    bool m_bShowInterstitialsAfterPayment = false;
    bool m_bShowBannersAfterPayment = false;
    bool m_bHavePayValueMoreThanZero = false;
    bool m_bRewardedVideoCached = false;
    bool m_bWaitingForVideoReward = false;
    bool m_bInterstitialCached = false;
    LocationMap m_InterstitialLocations;
    LocationMap m_RewardedVideoLocations;
    std::vector<std::string> m_BannerLocations;
    int64_t m_launchTime = SteadyNow();
    int64_t m_adShownTime = 0;
    int32_t m_nAdDelayTime = 30;
};

class cAdController : public QuilAppTrunk::cCRCXmlComponent, public sAdControllerProperties
{
public:
    cAdController();
    // Writes the saved state when initialised.
    ~cAdController() override;
    cAdController(const cAdController&) = delete;
    cAdController& operator=(const cAdController&) = delete;

    // Data set "ads", JSON. Main thread.
    void OnNewData(const char* text, size_t length) override;
    const char* GetDataName() const override { return "ads"; }
    const char* GetDataFormat() const override { return "json"; }
    // The one-second update: cache retries, the limit refresh, the save.
    void CRCXmlUpdate() override;

    // Native side (main thread).
    void TakeNewData();
    // Logs the version line, reads the saved state.
    void Initialise();
    void SaveState();
    void SetPaymentMade(int32_t value);
    void RefreshHavePayValueMoreThanZero();
    void RequestShowBanner(bool atTop);
    void RequestHideBanner();
    void SetDeviceOrientation(bool portrait);

    // Game side: the placement rules, each refusal with its reason.
    bool IsReadyForInterstitial(const char* location);
    bool IsReadyForVideo(const char* location);
    bool IsReadyForBanner(const char* location);
    // Requests; each sets m_bBusy and posts its work. showInterstitial is false when the
    // location's showevery skips the request.
    bool showInterstitial(const char* location);
    void showRewardedVideo(const char* location, const char* currency);
    void showOfferWall();

    // Network events (main thread).
    void SetNetworkReady(int network, bool ready);
    void SetNetworkCached(int network, int type, bool cached);
    void NetworkResponded(bool shown);
    void SetVideoActive(bool active);
    void SetWaitForVideoReward(bool wait, bool silently);
    // transaction: null when the network gives none.
    void SetVideoRewardReceived(double coins, const std::string& currency, const char* transaction);
    bool IsPremiumCurrency() const;

    // Property writes through the to-game queue.
    void RefreshInterstitialCached(bool value);
    void RefreshRewardVideoCached(bool value);
    void RefreshWaitingForVideoReward(bool value);
    void RefreshAdShownTime();
    void Finished();

    void ShowNextNetwork();

    // Tests: every field back to its value after construction (launch time: the clock's now),
    // without a save.
    void ResetForTesting();

    // Native side.
    bool m_bNetworkReady[kAdNetworkCount] = {};
    bool m_bNetworkUsed[kAdNetworkCount][kAdTypeCount] = {};
    bool m_bNetworkCached[kAdNetworkCount][kAdTypeCount] = {};
    int64_t m_lastTickTime = 0;
    float m_fRetryCacheTimer = 60.0f;
    float m_fRefreshTimer = 0.5f;
    bool m_bInitialised = false;
    std::string m_VideoLocation;
    int32_t m_nNetworkIndex = 0;
    bool m_bShowing = false;
    int32_t m_nAdType = kOfferWall;
    std::string m_VideoCurrency;
    bool m_bVideoActive = false;
    bool m_bPortrait = true;
    bool m_bSaveNeeded = false;
    std::function<void(const std::string& currency)> rewardQueueCallback;
    std::function<void(double amount, const std::string& currency)> rewardCallback;
    std::vector<int> m_Networks[kAdTypeCount];
    std::vector<std::string> m_PremiumCurrencies;
    std::map<std::string, int32_t> m_NonPremiumCurrencies;
    std::unique_ptr<Json::Value> m_pPendingData;
    Json::Value m_SaveData;

private:
    void ResetFields();
    // The checks both ad kinds share, up to the location's start delay: its limits record, or null
    // with the refusal logged.
    const sAdLimit* FindReadyLocation(bool haveNetworks, const LocationMap& locations, const char* location,
                                      int64_t now);
    // The location's own limit: disabled, or reached in this period (logged).
    static bool WithinLocationLimit(const sAdLimit& entry);
};

// The process's controller, constructed before the program entry.
cAdController& GetAdController();

// The ad-audio state: a count of playing ads and the closure told of each start and of the end
// that brings the count back to 0.
extern int sAdAudioCount;
extern std::function<void(bool hasAudio)> sAdAudioCallback;
void AudioStarted();
void AudioEnded();

// The key of the saved state in the user defaults.
inline constexpr const char* kSaveDataKey = "ADFRAMEWORK_SAVEDATA";
} // namespace Controller

// SetPaymentMade on the main thread (posted there from any other).
void paymentMade(int32_t value);
} // namespace AdFramework
