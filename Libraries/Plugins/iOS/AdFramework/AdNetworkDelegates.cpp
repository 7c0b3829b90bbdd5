// Network set-up, the networks' delegates and the iAd banner's slide in and out.
#include "Libraries/Plugins/iOS/AdFramework/AdController.h"
#include "Libraries/Plugins/iOS/AdFramework/AdFrameworkFeedback.h"
#include "Libraries/Plugins/iOS/AdFramework/AdNetworkGlue.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"
#include "Platform/AdNetworks/Chartboost.h"
#include "Platform/AdNetworks/Fyber.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "Platform/iAd/AdViews.h"

namespace AdFramework
{
using AdNetworks::Chartboost;
using AdNetworks::Fyber;
using Controller::GetAdController;
using Controller::kChartboost;
using Controller::kFyber;
using Controller::kInterstitial;
using Controller::kRewardedVideo;

namespace
{
// The location every cache and show of the chartboost client uses.
const std::string kDefaultLocation = "default";
// Seconds between a finished Fyber video and the question to Fyber's server about the coins
// earned.
double s_DeltaOfCoinsDelay = 3.0;

// Null when the application, its key window or that window's root controller is missing.
UIKit::ViewController* RootViewController()
{
    UIKit::Application* application = UIKit::Application::Shared();
    UIKit::Window* window = application != nullptr ? application->KeyWindow() : nullptr;
    return window != nullptr ? window->RootViewController() : nullptr;
}

UIKit::View* RootView()
{
    UIKit::ViewController* controller = RootViewController();
    return controller != nullptr ? controller->GetView() : nullptr;
}

// Walks up the superviews. A view counts as its own descendant.
bool IsDescendantOf(const UIKit::View* view, const UIKit::View* ancestor)
{
    for (const UIKit::View* v = view; v != nullptr; v = v->Superview())
        if (v == ancestor)
            return true;
    return false;
}

// On the main thread at once when already there, else posted there.
void OnMainThread(QuilAppTrunk::Async::Closure closure)
{
    // On the main thread the closure has finished before this returns; elsewhere it runs later, so
    // callers must set the fields it reads beforehand.
    if (QuilAppTrunk::IsMainThread())
        closure();
    else
        QuilAppTrunk::Async::PostToMainThread(std::move(closure));
}

// Turns Chartboost's callbacks into controller calls: load results become cache flags, and closing
// or clicking becomes the answer to a show request. Requests and displays are all allowed.
class MyChartboostDelegate final : public AdNetworks::ChartboostDelegate
{
public:
    bool shouldRequestInterstitial(const std::string&) override { return true; }
    bool shouldDisplayInterstitial(const std::string&) override { return true; }
    bool shouldRequestInterstitialsInFirstSession() override { return true; }
    bool shouldDisplayRewardedVideo(const std::string&) override
    {
        // Marked active when Chartboost asks for permission, before the video appears;
        // didCloseRewardedVideo ends it.
        GetAdController().SetVideoActive(true);
        return true;
    }
    void didCacheInterstitial(const std::string&) override { GetAdController().SetNetworkCached(kChartboost, kInterstitial, true); }
    void didFailToLoadInterstitial(const std::string&, int) override
    {
        GetAdController().SetNetworkCached(kChartboost, kInterstitial, false);
    }
    void didCloseInterstitial(const std::string&) override { GetAdController().NetworkResponded(true); }
    void didClickInterstitial(const std::string&) override { GetAdController().NetworkResponded(true); }
    void didCacheRewardedVideo(const std::string&) override
    {
        GetAdController().SetNetworkCached(kChartboost, kRewardedVideo, true);
    }
    void didFailToLoadRewardedVideo(const std::string&, int) override
    {
        GetAdController().SetNetworkCached(kChartboost, kRewardedVideo, false);
    }
    void didCloseRewardedVideo(const std::string&) override
    {
        GetAdController().NetworkResponded(true);
        GetAdController().SetVideoActive(false);
    }
    void didCompleteRewardedVideo(const std::string&, int reward) override
    {
        Controller::cAdController& controller = GetAdController();
        // Chartboost reports just an amount, so the currency is the one the controller holds. The
        // network's name goes where the Fyber delegate passes a transaction id.
        controller.SetVideoRewardReceived(double(reward), controller.m_VideoCurrency, "Chartboost");
    }
};

// Follows one Fyber interstitial from availability check to dismissal. The flags tell a failed
// check, which needs no answer, from a failed show, which does.
class MyFyberInterstitialDelegate final : public AdNetworks::FyberInterstitialDelegate
{
public:
    void requestInterstitial()
    {
        interstitialReady = needsResponse = adShown = false;
        Fyber::CheckInterstitialAvailable(this);
    }
    void launchInterstitial()
    {
        interstitialReady = false;
        // Set before the show call, so that a failure reported from here on is passed to the
        // controller as an answer.
        needsResponse = true;
        adShown = false;
        Fyber::ShowInterstitial(RootViewController());
    }
    bool hasInterstitial() const { return interstitialReady; }

    void canShowInterstitial(bool canShow) override
    {
        interstitialReady = canShow;
        GetAdController().SetNetworkCached(kFyber, kInterstitial, canShow);
    }
    void interstitialDidShow() override
    {
        adShown = true;
        GetAdController().SetVideoActive(true);
    }
    void interstitialDidDismiss(int) override
    {
        // adShown is true only if interstitialDidShow came first, so a dismissal without a display
        // is reported as a failure.
        GetAdController().NetworkResponded(adShown);
        GetAdController().SetVideoActive(false);
    }
    void interstitialDidFail(const std::string&) override
    {
        // Errors of availability checks are no answers.
        if (!needsResponse)
            return;
        GetAdController().NetworkResponded(adShown);
        GetAdController().SetVideoActive(false);
    }

    bool needsResponse = false;
    bool adShown = false;
    bool interstitialReady = false;
};

// Uses one offer request for two purposes, told apart by launchOnOffers: filling the cache flag,
// or starting the video. After a finished video it also asks for the coins earned and passes the
// result to the controller.
class MyFyberRewardedVideoDelegate final : public AdNetworks::FyberVideoDelegate, public AdNetworks::FyberCurrencyDelegate
{
public:
    void requestAvailability()
    {
        launchOnOffers = false;
        Fyber::RequestVideoOffers(this);
    }
    void launchRewardedVideo()
    {
        // Does not start the video itself. didReceiveOffers does so once Fyber has confirmed an
        // offer.
        launchOnOffers = true;
        Fyber::RequestVideoOffers(this);
    }

    void didReceiveOffers(bool available) override
    {
        offersAvailable = available;
        Controller::cAdController& controller = GetAdController();
        if (!launchOnOffers)
            controller.SetNetworkCached(kFyber, kRewardedVideo, available);
        else if (available)
        {
            Fyber::SetShowEngagementRewardNotification(false);
            Fyber::StartEngagement(RootViewController());
        }
        else
        {
            // The offer seen while caching is gone by launch time: the show request is answered
            // with false and the cache flag withdrawn.
            controller.NetworkResponded(false);
            controller.SetNetworkCached(kFyber, kRewardedVideo, false);
        }
    }

    void engagementStatusChanged(int status) override
    {
        Controller::cAdController& controller = GetAdController();
        switch (status)
        {
        case AdNetworks::kFyberEngagementStarted:
            controller.SetVideoActive(true);
            break;
        case AdNetworks::kFyberEngagementFinished:
            // The wait is set before the network's answer is passed on, so the controller already
            // knows that a reward is due when it handles that answer.
            controller.SetWaitForVideoReward(true, false);
            controller.NetworkResponded(true);
            controller.SetVideoActive(false);
            silentWait = false;
            // For a non-premium currency the video is worth a fixed 1.0. If the server later
            // reports a delta of 5, didReceiveDeltaOfCoins sees silentWait and just ends the wait,
            // so the player gets 1.0 and not 6.0.
            if (!controller.IsPremiumCurrency())
            {
                // Paid here at once; the server's later answer only ends the wait.
                controller.SetVideoRewardReceived(1.0, controller.m_VideoCurrency, nullptr);
                controller.SetWaitForVideoReward(true, true);
                silentWait = true;
            }
            // The closure holds a bare pointer to this delegate, which must still exist when the
            // delay has passed.
            QuilAppTrunk::Async::PostToMainThreadAfterDelay([this] { Fyber::RequestDeltaOfCoins(this); },
                                                            s_DeltaOfCoinsDelay);
            break;
        // An aborted video still counts as a network response. For non-premium currencies a reward
        // of 0.0 is reported; for a premium one no reward is reported and no wait begins.
        case AdNetworks::kFyberEngagementAborted:
            controller.NetworkResponded(true);
            controller.SetVideoActive(false);
            if (!controller.IsPremiumCurrency())
                controller.SetVideoRewardReceived(0.0, controller.m_VideoCurrency, nullptr);
            break;
        // Any other status is a failed show: it is answered with false, the cache flag is cleared
        // and the active mark is taken back, even if the video never started.
        default:
            controller.NetworkResponded(false);
            controller.SetNetworkCached(kFyber, kRewardedVideo, false);
            controller.SetVideoActive(false);
            break;
        }
    }

    void didReceiveDeltaOfCoins(double delta, const std::string&, const std::string& currencyName,
                                const std::string& latestTransactionId) override
    {
        Controller::cAdController& controller = GetAdController();
        if (silentWait)
            controller.SetWaitForVideoReward(false, true);
        else
            controller.SetVideoRewardReceived(delta, currencyName, latestTransactionId.c_str());
    }

    // Without a server answer the wait must still end, or _AdFramework_showRewardedVideo would go
    // on refusing. Passing silentWait keeps the end of the wait as silent as its start.
    void deltaOfCoinsFailed(const std::string&) override { GetAdController().SetWaitForVideoReward(false, silentWait); }

    bool launchOnOffers = false;
    bool offersAvailable = false;
    bool silentWait = false;
};

class MyFyberOfferWallDelegate final : public AdNetworks::FyberOfferWallDelegate
{
public:
    void launchOfferWall(bool finishOnRedirect) { Fyber::ShowOfferWall(RootViewController(), finishOnRedirect, this); }
    // Status 1 alone is reported as success; every other value is passed on as a failed response.
    void offerWallDidFinish(int status) override { GetAdController().NetworkResponded(status == 1); }
};

// Slides the iAd banner in and out. Requests and ad events only change flags, and
// updateBannerState then moves the banner towards what they ask for. Whatever changes during a
// slide is picked up by its completion.
class MyAdBannerDelegate final : public iAd::BannerViewDelegate
{
public:
    ~MyAdBannerDelegate() override
    {
        // The view's delegate pointer is cleared first, so that removing and deleting the view
        // cannot call back into this half-destroyed object.
        if (bannerView != nullptr)
        {
            bannerView->SetDelegate(nullptr);
            bannerView->RemoveFromSuperview();
            delete bannerView;
        }
    }

    // A duration of 0 makes the banner jump without animation. A slide already running keeps the
    // duration it was started with.
    void setTransitionInAndOut(double showSeconds, double hideSeconds)
    {
        showDuration = showSeconds;
        hideDuration = hideSeconds;
    }

    // The result is always true, because the banner may have to wait for an ad and show up later.
    bool showBannerAtTop(bool top)
    {
        showAtTop = top;
        showBanner = true;
        hideBanner = false;
        OnMainThread([this] {
            // The view is made on the first show request, so an app that never shows a banner
            // never creates one.
            if (bannerView == nullptr)
                setupiAd();
            updateBannerState();
        });
        return true;
    }

    void hideBannerNow()
    {
        showBanner = false;
        hideBanner = true;
        // Without a view there is nothing to move, and the cleared showBanner is enough to keep
        // the banner away.
        if (bannerView != nullptr)
            OnMainThread([this] { updateBannerState(); });
    }

    // The orientation itself is not used: updateBannerState places the banner anew from the
    // current screen size.
    void changeOrientation(bool /*portrait*/)
    {
        OnMainThread([this] { updateBannerState(); });
    }

    // Leaves the view hidden and centred half its height above the screen, for example at y = -25
    // for a height of 50. With no root view yet it stays unattached until updateBannerState adds
    // it.
    void setupiAd()
    {
        bannerView = new iAd::BannerView(iAd::kAdTypeBanner);
        const UIKit::Size size = bannerView->SizeThatFits(UIKit::Size{});
        bannerView->SetBounds(UIKit::MakeRect(0.0f, 0.0f, size.width, size.height));
        bannerView->SetDelegate(this);
        bannerView->SetHidden(true);
        bannerView->SetCenter(UIKit::Point{ScreenSize().width / 2.0f, -size.height / 2.0f});
        if (UIKit::View* root = RootView())
            root->AddSubview(bannerView);
    }

    // Takes one step from the current bannerState towards the requested state and may be called at
    // any time on the main thread. From hidden it shows, from shown it stays or hides, and during
    // a slide it does nothing. A change of edge is a hide followed by a show.
    void updateBannerState()
    {
        if (bannerView == nullptr)
            return;
        const UIKit::Size screen = ScreenSize();
        const float h = bannerView->Frame().size.height;
        const float x = screen.width / 2.0f;
        // Positions are centres. On a screen 480 high, a banner 50 high rests at y = 25 or 455,
        // and waits off screen at y = -25 or 505.
        auto onScreen = [&](bool top) { return UIKit::Point{x, top ? h / 2.0f : screen.height - h / 2.0f}; };
        auto offScreen = [&](bool top) { return UIKit::Point{x, top ? -h / 2.0f : screen.height + h / 2.0f}; };

        if (bannerState == 0)
        {
            // Both the game's request and a loaded ad are needed; whichever comes last calls this
            // method again and gets past here.
            if (!(showBanner && iAdAvailable))
                return;
            UIKit::View* root = RootView();
            // The root view may have been missing when the view was made, or replaced since, so
            // the banner is moved under the current one.
            if (root != nullptr && !IsDescendantOf(bannerView, root))
            {
                bannerView->RemoveFromSuperview();
                root->AddSubview(bannerView);
            }
            if (showDuration > 0.0)
            {
                bannerView->SetCenter(offScreen(showAtTop));
                bannerView->SetHidden(false);
                bannerState = 2;
                // onScreen refers to locals of this call, so the point is worked out now and
                // copied into the animation closure, which may outlive them.
                const UIKit::Point target = onScreen(showAtTop);
                UIKit::View::AnimateWithDuration(
                    showDuration, [this, target] { bannerView->SetCenter(target); },
                    [this](bool) {
                        // The state becomes "shown" before the new call, so a hide request or a
                        // lost ad that came in during the slide is acted on at once.
                        bannerState = 3;
                        bannerAtTop = showAtTop;
                        updateBannerState();
                    });
            }
            else
            {
                bannerView->SetCenter(onScreen(showAtTop));
                bannerView->SetHidden(false);
                bannerState = 3;
                bannerAtTop = showAtTop;
            }
            return;
        }
        if (bannerState != 3)
            return; // sliding: the animation's completion goes on

        // The banner stays only while no hide is asked for, an ad is available and the edge is
        // unchanged. Otherwise it goes on to hide. When shown at the top and asked for at the
        // bottom, it leaves by the top first and then enters from below.
        if (!hideBanner && iAdAvailable && showAtTop == bannerAtTop)
        {
            if (showBanner)
            {
                // Follows changes of the screen size.
                bannerView->SetCenter(onScreen(bannerAtTop));
                bannerView->SetHidden(false);
            }
            return;
        }
        if (hideDuration > 0.0)
        {
            bannerView->SetCenter(onScreen(bannerAtTop));
            bannerView->SetHidden(false);
            bannerState = 1;
            const UIKit::Point target = offScreen(bannerAtTop);
            UIKit::View::AnimateWithDuration(
                hideDuration, [this, target] { bannerView->SetCenter(target); },
                [this](bool) {
                    // Back in state 0, the new call shows the banner again if it is still wanted
                    // and has an ad, which completes a change of edge.
                    bannerState = 0;
                    bannerView->SetHidden(true);
                    updateBannerState();
                });
        }
        else
        {
            bannerView->SetCenter(offScreen(showAtTop));
            bannerView->SetHidden(true);
            bannerState = 0;
            // Runs again just for a change of edge. That nested call starts in state 0, so it
            // takes the showing branch and does not return to this one.
            if (showBanner && showAtTop != bannerAtTop)
                updateBannerState();
        }
    }

    // iAd delegate events.
    bool bannerViewActionShouldBegin(iAd::BannerView*, bool) override
    {
        // An opened ad covers the game, so it is marked active like a video until
        // bannerViewActionDidFinish.
        GetAdController().SetVideoActive(true);
        return true;
    }
    void bannerViewActionDidFinish(iAd::BannerView*) override { GetAdController().SetVideoActive(false); }
    void bannerViewDidLoadAd(iAd::BannerView*) override
    {
        iAdAvailable = true;
        updateBannerState();
    }
    void bannerViewDidFailToReceiveAd(iAd::BannerView*, const iAd::AdError&) override
    {
        // showBanner is left set, so a banner taken away for lack of an ad comes back when the
        // next one loads.
        iAdAvailable = false;
        updateBannerState();
    }

    // Without a main screen the size is zero by zero.
    static UIKit::Size ScreenSize()
    {
        const UIKit::Screen* screen = UIKit::Screen::Main();
        return screen != nullptr ? screen->Bounds().size : UIKit::Size{};
    }

    // The edge asked for last; bannerAtTop is the edge the banner was last shown at. A difference
    // between them while the banner is shown triggers the move.
    bool showAtTop = true;
    double showDuration = 0.0;
    double hideDuration = 0.0;
    bool showBanner = false;
    bool hideBanner = false;
    bool bannerAtTop = true;
    bool iAdAvailable = false;
    // 0 is hidden, 1 sliding out, 2 sliding in and 3 shown. States 1 and 2 are left by the
    // animation completions alone.
    int bannerState = 0;
    // Owned here and deleted by the destructor; the superview's link to it must be removed first.
    iAd::BannerView* bannerView = nullptr;
};

// Holds the delegates by value. The networks and the banner view are given pointers into this
// object, so it must not be copied or moved once in use.
struct Delegates
{
    MyFyberInterstitialDelegate fyberInterstitial;
    MyFyberOfferWallDelegate fyberOfferWall;
    MyFyberRewardedVideoDelegate fyberRewardedVideo;
    MyAdBannerDelegate banner;
    MyChartboostDelegate chartboost;
};

// Made by the set-up and kept for the process; banner requests before it find none.
Delegates* s_Delegates = nullptr;
// Transition times given before the set-up made the banner delegate.
double s_PendingShowDuration = 0.0;
double s_PendingHideDuration = 0.0;

// Null until SetUpNetworks has run, so each caller has to check.
MyAdBannerDelegate* Banner()
{
    return s_Delegates != nullptr ? &s_Delegates->banner : nullptr;
}
} // namespace

// Starts both networks and records each step, which also sets their readiness in the controller. A
// repeated call keeps the existing delegates but starts the networks again.
void SetUpNetworks(const std::string& fyberAppId, const std::string& fyberToken, const std::string& chartboostAppId,
                   const std::string& chartboostSignature)
{
    SetFyberInitState(Feedback::kInitStarted, "starting with app id " + fyberAppId);
    if (s_Delegates == nullptr)
    {
        // Made before the networks start, because Chartboost is given the address of its delegate.
        // Transition times received earlier are handed over here.
        s_Delegates = new Delegates;
        s_Delegates->banner.setTransitionInAndOut(s_PendingShowDuration, s_PendingHideDuration);
    }
    const std::string identifier = Fyber::Start(fyberAppId, fyberToken);
    Fyber::SetShowPayoffNotification(false);
    // The identifier returned by Fyber::Start becomes the message of the state and so appears in
    // the log.
    SetFyberInitState(Feedback::kInitSucceeded, identifier);

    SetChartboostInitState(Feedback::kInitStarted, "starting with app id " + chartboostAppId);
    Chartboost::StartWithAppId(chartboostAppId, chartboostSignature, &s_Delegates->chartboost);
    SetChartboostInitState(Feedback::kInitSucceeded, "Chartboost initialised");
}

// Returns before the result is known: it arrives through the delegates, which set the network's
// cache flag. A Fyber request before the set-up is dropped without an answer.
void NetworkCacheInterstitial(int network)
{
    if (network == kChartboost)
        Chartboost::CacheInterstitial(kDefaultLocation);
    else if (network == kFyber && s_Delegates != nullptr)
        s_Delegates->fyberInterstitial.requestInterstitial();
}

void NetworkCacheRewardedVideo(int network)
{
    if (network == kChartboost)
        Chartboost::CacheRewardedVideo(kDefaultLocation);
    else if (network == kFyber && s_Delegates != nullptr)
        s_Delegates->fyberRewardedVideo.requestAvailability();
}

// Offer walls are opened directly by launchOfferWall, so there is nothing to fetch ahead.
void NetworkCacheOfferWall(int /*network*/) {}

// A show request that cannot start is answered with false at once, since no delegate callback
// would follow. A Chartboost request without a cached ad also ends in that last branch.
void NetworkShowInterstitial(int network)
{
    if (network == kChartboost && Chartboost::HasInterstitial(kDefaultLocation))
        Chartboost::ShowInterstitial(kDefaultLocation);
    else if (network == kFyber && s_Delegates != nullptr && s_Delegates->fyberInterstitial.hasInterstitial())
        s_Delegates->fyberInterstitial.launchInterstitial();
    else
        GetAdController().NetworkResponded(false);
}

void NetworkShowRewardedVideo(int network, const std::string& currency)
{
    if (network == kChartboost && Chartboost::HasRewardedVideo(kDefaultLocation))
        Chartboost::ShowRewardedVideo(kDefaultLocation);
    else if (network == kFyber && s_Delegates != nullptr)
    {
        // The currency is set before the launch, so the engagement runs with the name this request
        // asked for. Whether an offer exists is found out later, in didReceiveOffers.
        Fyber::SetCurrencyName(currency);
        Fyber::SetShowPayoffNotification(false);
        s_Delegates->fyberRewardedVideo.launchRewardedVideo();
    }
    else
        GetAdController().NetworkResponded(false);
}

// Fyber alone has an offer wall here, so other networks are answered with false.
void NetworkShowOfferWall(int network)
{
    if (network == kFyber && s_Delegates != nullptr)
        s_Delegates->fyberOfferWall.launchOfferWall(true);
    else
        GetAdController().NetworkResponded(false);
}

void BannerSetTransitionTimes(double showSeconds, double hideSeconds)
{
    if (MyAdBannerDelegate* banner = Banner())
        banner->setTransitionInAndOut(showSeconds, hideSeconds);
    else
    {
        s_PendingShowDuration = showSeconds;
        s_PendingHideDuration = hideSeconds;
    }
}

void BannerShowAtTop(bool top)
{
    if (MyAdBannerDelegate* banner = Banner())
        banner->showBannerAtTop(top);
}

void BannerHide()
{
    if (MyAdBannerDelegate* banner = Banner())
        banner->hideBannerNow();
}

void BannerChangeOrientation(bool portrait)
{
    if (MyAdBannerDelegate* banner = Banner())
        banner->changeOrientation(portrait);
}

// Copies the current values, so the result does not follow later changes. The view pointer still
// belongs to the banner delegate. Before the set-up the defaults of BannerStatus are returned.
BannerStatus GetBannerStatus()
{
    BannerStatus status;
    if (const MyAdBannerDelegate* banner = Banner())
    {
        status.bannerState = banner->bannerState;
        status.bannerAtTop = banner->bannerAtTop;
        status.showAtTop = banner->showAtTop;
        status.iAdAvailable = banner->iAdAvailable;
        status.bannerView = banner->bannerView;
    }
    return status;
}

void SetDeltaOfCoinsDelayForTesting(double seconds)
{
    s_DeltaOfCoinsDelay = seconds;
}

void ResetNetworkGlueForTesting()
{
    // Deleting the delegates also detaches and deletes the banner view through its delegate's
    // destructor. The next SetUpNetworks then makes new ones.
    delete s_Delegates;
    s_Delegates = nullptr;
    s_PendingShowDuration = s_PendingHideDuration = 0.0;
    s_DeltaOfCoinsDelay = 3.0;
}
} // namespace AdFramework
