#pragma once
// Our stand-in for the platform's advertising views: banner views (standard banner or medium
// rectangle, the sizes they fit to, a delegate) and full-screen interstitials (load, present,
// unload). No ad is fetched: loads, failures and actions come from the ad settings (a settings
// file, see README.md) or are fired by tests. Main thread.

#include "Platform/UIKit/View.h"

#include <string>

namespace Foundation
{
class SettingsFile;
}
namespace UIKit
{
class ViewController;
}

namespace iAd
{
enum AdType
{
    kAdTypeBanner = 0,
    kAdTypeMediumRectangle = 1,
};

struct AdError
{
    int code = 0;
    std::string localizedDescription;
};

class BannerView;
class InterstitialAd;

class BannerViewDelegate
{
public:
    virtual ~BannerViewDelegate() = default;
    // Answers whether the action may run.
    virtual bool bannerViewActionShouldBegin(BannerView* banner, bool willLeaveApplication) = 0;
    virtual void bannerViewActionDidFinish(BannerView* banner) = 0;
    virtual void bannerViewDidLoadAd(BannerView* banner) = 0;
    virtual void bannerViewDidFailToReceiveAd(BannerView* banner, const AdError& error) = 0;
};

class InterstitialAdDelegate
{
public:
    virtual ~InterstitialAdDelegate() = default;
    virtual void interstitialAdDidLoad(InterstitialAd* ad) = 0;
    virtual void interstitialAdDidUnload(InterstitialAd* ad) = 0;
    virtual void interstitialAdDidFail(InterstitialAd* ad, const AdError& error) = 0;
    virtual bool interstitialAdActionShouldBegin(InterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void interstitialAdActionDidFinish(InterstitialAd* ad) = 0;
};

class BannerView : public UIKit::View
{
public:
    explicit BannerView(int adType);
    ~BannerView() override;

    int AdType() const { return m_AdType; }
    // 320 x 50 points for a banner, 300 x 250 for a medium rectangle, whatever the size offered.
    UIKit::Size SizeThatFits(UIKit::Size size) const;
    BannerViewDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(BannerViewDelegate* delegate) { m_Delegate = delegate; }
    bool BannerLoaded() const { return m_Loaded; }
    bool ActionInProgress() const { return m_ActionInProgress; }

    // Events (the ad settings schedule them; tests call them directly). Each is dropped when no
    // delegate is set.
    void DeliverLoad();
    void DeliverFailure(const char* description, int code = 3);
    // Asks the delegate; when it allows, the action runs until FinishAction. Answers whether it began.
    bool BeginAction(bool willLeaveApplication);
    void FinishAction();

    // Banner views alive (tests check that owners release theirs).
    static int LiveCount();

private:
    int m_AdType;
    BannerViewDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    bool m_ActionInProgress = false;
};

class InterstitialAd
{
public:
    InterstitialAd();
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    InterstitialAdDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(InterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    bool Loaded() const { return m_Loaded; }
    // Presents over the controller's view (recorded); false when nothing is loaded or no controller.
    bool PresentFromViewController(UIKit::ViewController* controller);
    UIKit::ViewController* PresentingController() const { return m_Presenting; }

    void DeliverLoad();
    void DeliverFailure(const char* description, int code = 3);
    // The ad was used up (shown and closed, or expired).
    void DeliverUnload();
    bool BeginAction(bool willLeaveApplication);
    void FinishAction();

    static int LiveCount();
    // Interstitials made since the last reset (a reload makes a new one).
    static int CreatedCount();
    static void ResetCreatedCount();

private:
    InterstitialAdDelegate* m_Delegate = nullptr;
    UIKit::ViewController* m_Presenting = nullptr;
    bool m_Loaded = false;
    bool m_ActionInProgress = false;
};

// The ad settings: what each new banner view or interstitial receives on the next turn of the
// main run loop. Keys: "bannerResult" and "interstitialResult" ("load", "fail" or "none", the
// default), "bannerError" and "interstitialError" (the failure's description).
void SetAdSettings(const Foundation::SettingsFile& settings);
// Reads the ad settings from a file; false (settings unchanged) when it cannot be read or parsed.
bool LoadAdSettings(const char* path, std::string* error = nullptr);
// Back to no scheduled events (tests).
void ResetAdSettings();
} // namespace iAd
