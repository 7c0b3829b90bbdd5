#pragma once
// The shell's ad units for native plugins: OrvexADBanner keeps a banner view laid out in a parent
// view by a layout code (on screen, or parked below the bottom edge), OrvexInterstitialAd presents
// and reloads a full-screen interstitial. Both follow the view controllers' notifications, pause
// the engine while an ad covers it and record ad events for the engine. Main thread.

#include "Platform/UIKit/Geometry.h"
#include "Platform/iAd/AdViews.h"
#include "Runtime/IosPlayerGlue/ShellListener.h"

#include <cstdint>

namespace UIKit
{
class View;
class ViewController;
} // namespace UIKit

// Layout codes: -1 manual; otherwise bits 0-1 vertical (0 top, 1 bottom, 2 centre, 3 manual) and
// bits 2-3 horizontal (0 left, 1 right, 2 centre, 3 manual). A standard banner reads only bit 0
// and is always centred horizontally.
enum OrvexAdLayout : int32_t
{
    kOrvexAdLayoutManual = -1,
    kOrvexAdLayoutTop = 0,
    kOrvexAdLayoutBottom = 1,
    kOrvexAdLayoutCenterV = 2,
    kOrvexAdLayoutManualV = 3,
    kOrvexAdLayoutLeft = 0 << 2,
    kOrvexAdLayoutRight = 1 << 2,
    kOrvexAdLayoutCenterH = 2 << 2,
    kOrvexAdLayoutManualH = 3 << 2,
};

class OrvexADBanner : public iAd::BannerViewDelegate, public ShellListener
{
public:
    OrvexADBanner(UIKit::View* parent, int32_t layout, int adType = iAd::kAdTypeBanner);
    ~OrvexADBanner() override;
    OrvexADBanner(const OrvexADBanner&) = delete;
    OrvexADBanner& operator=(const OrvexADBanner&) = delete;

    void layoutBanner(int32_t layout);
    void positionForUserLayout(UIKit::Point center);
    // Un-hides the view and moves it to its layout position (true) or below the parent (false).
    void showBanner(bool show);
    iAd::BannerView* view() const { return m_View; }
    bool adVisible() const { return m_ShowingBanner; }
    int32_t bannerLayout() const { return m_BannerLayout; }

    // Listener.
    uint32_t RespondsTo() const override;
    void InterfaceWillChangeOrientation(const ShellNotification&) override;
    void InterfaceDidChangeOrientation(const ShellNotification&) override;

    // Banner delegate.
    bool bannerViewActionShouldBegin(iAd::BannerView* banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(iAd::BannerView* banner) override;
    void bannerViewDidLoadAd(iAd::BannerView* banner) override;
    void bannerViewDidFailToReceiveAd(iAd::BannerView* banner, const iAd::AdError& error) override;

    float layoutXImpl(const UIKit::View* parent) const;
    float layoutYImpl(const UIKit::View* parent) const;
    void layoutBannerImpl();

private:
    iAd::BannerView* m_View = nullptr; // owned
    UIKit::Point m_UserLayoutCenter;
    int32_t m_BannerLayout = 0;
    bool m_ShowingBanner = false;
};

class OrvexInterstitialAd : public iAd::InterstitialAdDelegate, public ShellListener
{
public:
    OrvexInterstitialAd(UIKit::ViewController* presentController, bool autoReload);
    ~OrvexInterstitialAd() override;
    OrvexInterstitialAd(const OrvexInterstitialAd&) = delete;
    OrvexInterstitialAd& operator=(const OrvexInterstitialAd&) = delete;

    void show();
    void unloadAD();
    void reloadAD();
    iAd::InterstitialAd* view() const { return m_View; }

    uint32_t RespondsTo() const override;
    void ViewDidDisappear(const ShellNotification&) override;
    void ViewWillAppear(const ShellNotification&) override;

    void interstitialAdDidLoad(iAd::InterstitialAd* ad) override;
    void interstitialAdDidUnload(iAd::InterstitialAd* ad) override;
    void interstitialAdDidFail(iAd::InterstitialAd* ad, const iAd::AdError& error) override;
    bool interstitialAdActionShouldBegin(iAd::InterstitialAd* ad, bool willLeaveApplication) override;
    void interstitialAdActionDidFinish(iAd::InterstitialAd* ad) override;

private:
    iAd::InterstitialAd* m_View = nullptr; // owned
    UIKit::ViewController* m_PresentController = nullptr;
    bool m_AutoReload = false;
};

// One presentation state for all interstitials: 0 idle, 1 presenting, 2 covered.
int GetInterstitialPresentationState();
void ResetInterstitialPresentationState();
