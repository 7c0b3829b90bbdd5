#pragma once
// The "chartboost" ad-network client: started with an app id, an app signature and a delegate;
// interstitials and rewarded videos are cached and shown per location. Answers come from the
// ad-network settings (README.md); every event reaches the delegate on a later turn of the main
// run loop. Main thread.

#include <string>

namespace AdNetworks
{
// The delegate's questions answer yes and its events do nothing unless overridden.
class ChartboostDelegate
{
public:
    virtual ~ChartboostDelegate() = default;
    virtual bool shouldRequestInterstitial(const std::string& location);
    virtual bool shouldDisplayInterstitial(const std::string& location);
    virtual bool shouldRequestInterstitialsInFirstSession();
    virtual bool shouldDisplayRewardedVideo(const std::string& location);
    virtual void didCacheInterstitial(const std::string& location);
    virtual void didFailToLoadInterstitial(const std::string& location, int error);
    virtual void didDisplayInterstitial(const std::string& location);
    virtual void didDismissInterstitial(const std::string& location);
    virtual void didCloseInterstitial(const std::string& location);
    virtual void didClickInterstitial(const std::string& location);
    virtual void didCacheRewardedVideo(const std::string& location);
    virtual void didFailToLoadRewardedVideo(const std::string& location, int error);
    virtual void didDisplayRewardedVideo(const std::string& location);
    virtual void didDismissRewardedVideo(const std::string& location);
    virtual void didCloseRewardedVideo(const std::string& location);
    virtual void didClickRewardedVideo(const std::string& location);
    virtual void didCompleteRewardedVideo(const std::string& location, int reward);
    virtual void didPrefetchVideos();
};

class Chartboost
{
public:
    // The signature is kept only for the client's own use, never shown.
    static void StartWithAppId(const std::string& appId, const std::string& appSignature, ChartboostDelegate* delegate);
    static bool IsStarted();
    static const std::string& AppId();

    // Caching asks the delegate first (in the first session also shouldRequestInterstitialsInFirstSession).
    static void CacheInterstitial(const std::string& location);
    static bool HasInterstitial(const std::string& location);
    // Shows the cached interstitial when the delegate agrees: displayed, then closed or clicked,
    // then dismissed. Nothing happens without a cached one.
    static void ShowInterstitial(const std::string& location);
    static void CacheRewardedVideo(const std::string& location);
    static bool HasRewardedVideo(const std::string& location);
    // Displayed, then completed with the settings' reward (unless aborted), closed, dismissed.
    static void ShowRewardedVideo(const std::string& location);

    // Requests seen so far (tests).
    static int InterstitialCacheRequests();
    static int RewardedVideoCacheRequests();
};
} // namespace AdNetworks
