#pragma once
// The "fyber" ad-network client: started with an app id and a security token (an automatic user
// is made; the start answers the session's identifier); interstitial availability and show, video
// offers and the engagement (status 0 started, 1 finished, 2 aborted, 3 error), the offer wall
// and the virtual-currency server. Answers come from the ad-network settings (README.md) and reach
// the delegates on later turns of the main run loop. Main thread.

#include <string>

namespace UIKit
{
class ViewController;
}

namespace AdNetworks
{
class FyberInterstitialDelegate
{
public:
    virtual ~FyberInterstitialDelegate() = default;
    virtual void canShowInterstitial(bool canShow) = 0;
    virtual void interstitialDidShow() = 0;
    // reason: 0 closed by the user, 1 clicked, 2 error.
    virtual void interstitialDidDismiss(int reason) = 0;
    virtual void interstitialDidFail(const std::string& error) = 0;
};

class FyberVideoDelegate
{
public:
    virtual ~FyberVideoDelegate() = default;
    virtual void didReceiveOffers(bool available) = 0;
    virtual void engagementStatusChanged(int status) = 0;
};

class FyberOfferWallDelegate
{
public:
    virtual ~FyberOfferWallDelegate() = default;
    virtual void offerWallDidFinish(int status) = 0;
};

class FyberCurrencyDelegate
{
public:
    virtual ~FyberCurrencyDelegate() = default;
    virtual void didReceiveDeltaOfCoins(double delta, const std::string& currencyId, const std::string& currencyName,
                                        const std::string& latestTransactionId) = 0;
    virtual void deltaOfCoinsFailed(const std::string& error) = 0;
};

// Engagement status values.
enum FyberEngagementStatus
{
    kFyberEngagementStarted = 0,
    kFyberEngagementFinished = 1,
    kFyberEngagementAborted = 2,
    kFyberEngagementError = 3,
};

class Fyber
{
public:
    // The token is kept for the client's own use, never shown; the identifier holds no secret.
    static std::string Start(const std::string& appId, const std::string& securityToken);
    static bool IsStarted();
    static void SetShowPayoffNotification(bool show);
    static bool ShowsPayoffNotification();
    static void SetCurrencyName(const std::string& name);
    static const std::string& CurrencyName();

    static void CheckInterstitialAvailable(FyberInterstitialDelegate* delegate);
    // Shows the available interstitial over the parent; when none is available the delegate hears
    // a failure.
    static void ShowInterstitial(UIKit::ViewController* parent);

    static void RequestVideoOffers(FyberVideoDelegate* delegate);
    static void SetShowEngagementRewardNotification(bool show);
    static bool ShowsEngagementRewardNotification();
    // Starts the offered video; false (nothing reported) when no offer was received.
    static bool StartEngagement(UIKit::ViewController* parent);

    static void ShowOfferWall(UIKit::ViewController* parent, bool finishOnRedirect, FyberOfferWallDelegate* delegate);
    static bool OfferWallFinishesOnRedirect();

    // Fetches the delta of coins since the latest transaction from the settings' server.
    static void RequestDeltaOfCoins(FyberCurrencyDelegate* delegate);
    // The server's answer as the client reads it; false (why in error) for anything but an object
    // with a finite "delta_of_coins" of 0 or more and the strings "currency_id", "currency_name"
    // and "latest_transaction_id".
    static bool ParseDeltaOfCoins(const std::string& body, double& delta, std::string& currencyId,
                                  std::string& currencyName, std::string& transactionId, std::string& error);
    // Bodies longer than this fail the request.
    static constexpr size_t kMaxCurrencyAnswerBytes = 64 * 1024;
};
} // namespace AdNetworks
