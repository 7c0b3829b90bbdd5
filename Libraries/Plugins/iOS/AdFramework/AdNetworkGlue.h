#pragma once
// The boundary between the controller and the ad networks: set-up, the controller's network-
// neutral cache and show requests turned into each client's calls, and the iAd banner. Network
// index 0 is chartboost, 1 fyber. Main thread (banner requests from elsewhere move there).

#include <string>

namespace iAd
{
class BannerView;
}

namespace AdFramework
{
// Starts both clients and moves them through their init states.
void SetUpNetworks(const std::string& fyberAppId, const std::string& fyberToken, const std::string& chartboostAppId,
                   const std::string& chartboostSignature);

void NetworkCacheInterstitial(int network);
void NetworkCacheRewardedVideo(int network);
void NetworkCacheOfferWall(int network);
void NetworkShowInterstitial(int network);
void NetworkShowRewardedVideo(int network, const std::string& currency);
void NetworkShowOfferWall(int network);

// The banner delegate's requests.
void BannerSetTransitionTimes(double showSeconds, double hideSeconds);
void BannerShowAtTop(bool top);
void BannerHide();
void BannerChangeOrientation(bool portrait);

// The banner's state machine as tests see it: 0 hidden, 1 hiding, 2 showing, 3 shown.
struct BannerStatus
{
    int bannerState = 0;
    bool bannerAtTop = true;
    bool showAtTop = true;
    bool iAdAvailable = false;
    iAd::BannerView* bannerView = nullptr;
};
BannerStatus GetBannerStatus();
// Seconds between a completed rewarded engagement and the delta-of-coins request (3; tests
// shorten it).
void SetDeltaOfCoinsDelayForTesting(double seconds);
// Tests: drops the delegates and the banner (set-up makes them again).
void ResetNetworkGlueForTesting();
} // namespace AdFramework
