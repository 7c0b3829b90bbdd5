/*
 * Places a banner inside a parent view and presents full-screen interstitials, turning ad events
 * into engine pauses and engine ad records. For the banner, setters store a layout code, a user
 * centre or the shown flag, and then run one layout pass that recomputes the position from all
 * three. Interstitials share a single state number: show() sets it to 1, the view controller's
 * disappearance pauses the engine and moves it to 2, and its return resumes the engine and clears
 * it.
 */
#include "Classes/Orvex/OrvexAdUnits.h"

#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/View.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"

#include <cstdio>

namespace
{
int s_InterstitialPresentationState = 0;

bool IsMediumRectangle(const iAd::BannerView* view)
{
    return view && view->AdType() == iAd::kAdTypeMediumRectangle;
}
} // namespace

// --- Banner ---

OrvexADBanner::OrvexADBanner(UIKit::View* parent, int32_t layout, int adType)
{
    RegisterViewControllerListener(this);
    m_View = new iAd::BannerView(adType);
    if (UIKit::Screen* screen = UIKit::Screen::Main())
        m_View->SetContentScaleFactor(screen->Scale());
    m_View->SetBounds(parent ? parent->Bounds() : UIKit::Rect{});
    m_View->SetAutoresizingMask(UIKit::kAutoresizingFlexibleWidth | UIKit::kAutoresizingFlexibleHeight);
    m_View->SetDelegate(this);
    // The layout pass below reads both fields, so they are set first. With the flag false, a new
    // banner starts out parked below the parent.
    m_BannerLayout = layout;
    m_ShowingBanner = false;
    if (parent)
        parent->AddSubview(m_View);
    layoutBannerImpl();
    SetViewTouchProcessing(m_View, 1);
}

OrvexADBanner::~OrvexADBanner()
{
    // Both callback sources are cut off before the delete, so neither can reach a banner that is
    // being destroyed.
    UnregisterViewControllerListener(this);
    ResetViewTouchProcessing(m_View);
    m_View->SetDelegate(nullptr);
    m_View->RemoveFromSuperview();
    delete m_View;
}

void OrvexADBanner::layoutBanner(int32_t layout)
{
    m_BannerLayout = layout;
    layoutBannerImpl();
}

void OrvexADBanner::positionForUserLayout(UIKit::Point center)
{
    // The centre is kept under any layout code, but it moves the banner only where the code in
    // force selects a manual coordinate.
    m_UserLayoutCenter = center;
    layoutBannerImpl();
}

void OrvexADBanner::showBanner(bool show)
{
    // Un-hidden for false as well: a banner that is not shown is out of sight by position, not by
    // the hidden flag.
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    layoutBannerImpl();
}

float OrvexADBanner::layoutXImpl(const UIKit::View* parent) const
{
    const float W = parent ? parent->Bounds().size.width : 0.0f;
    const float w = m_View ? m_View->Bounds().size.width : 0.0f;
    const bool rect = IsMediumRectangle(m_View);
    if (m_BannerLayout == kOrvexAdLayoutManual)
        return rect ? m_UserLayoutCenter.x : W / 2.0f;
    if (!rect)
        return W / 2.0f;
    // Medium rectangles only. Code 5 is binary 0101, so 5 >> 2 gives 1, right: in a parent 320
    // wide, a view 300 wide gets its centre at 320 - 150 = 170.
    switch ((m_BannerLayout >> 2) & 3)
    {
    case 0:
        return w / 2.0f;
    case 1:
        return W - w / 2.0f;
    case 2:
        return W / 2.0f;
    default:
        return m_UserLayoutCenter.x;
    }
}

float OrvexADBanner::layoutYImpl(const UIKit::View* parent) const
{
    const float H = parent ? parent->Bounds().size.height : 0.0f;
    const float h = m_View ? m_View->Bounds().size.height : 0.0f;
    // Tested before any layout code, so parking wins over manual placement too. With H = 480 and h
    // = 50 the centre is 530 and the top edge 505.
    if (!m_ShowingBanner)
        return H + h; // wholly below the parent's bottom edge
    // Has to come before the masking: -1 & 1 is 1, which would put a manual standard banner at the
    // bottom.
    if (m_BannerLayout == kOrvexAdLayoutManual)
        return m_UserLayoutCenter.y;
    // With one bit, a standard banner reaches only cases 0 and 1; code 2 masks to 0 and lands at
    // the top.
    const int vertical = IsMediumRectangle(m_View) ? (m_BannerLayout & 3) : (m_BannerLayout & 1);
    switch (vertical)
    {
    case 0:
        return h / 2.0f;
    case 1:
        return H - h / 2.0f;
    case 2:
        return H / 2.0f;
    default:
        return m_UserLayoutCenter.y;
    }
}

void OrvexADBanner::layoutBannerImpl()
{
    UIKit::View* parent = m_View ? m_View->Superview() : nullptr;
    const float x = layoutXImpl(parent);
    const float y = layoutYImpl(parent);
    UIKit::Rect bounds = m_View ? m_View->Bounds() : UIKit::Rect{};
    bounds.size = m_View ? m_View->SizeThatFits(parent ? parent->Bounds().size : UIKit::Size{}) : UIKit::Size{};
    if (!m_View)
        return;
    // The centre and the bounds are separate in UIKit, so setting the new size afterwards grows or
    // shrinks the view around this point.
    m_View->SetCenter(UIKit::Point{x, y});
    m_View->SetBounds(bounds);
    if (parent)
        parent->layoutSubviews();
}

uint32_t OrvexADBanner::RespondsTo() const
{
    return kListenerInterfaceWillChangeOrientation | kListenerInterfaceDidChangeOrientation;
}

void OrvexADBanner::InterfaceWillChangeOrientation(const ShellNotification&)
{
    m_View->SetHidden(true);
}

void OrvexADBanner::InterfaceDidChangeOrientation(const ShellNotification&)
{
    // A parked banner stays hidden after the rotation until showBanner, but it is still laid out
    // again against the parent's new size.
    if (m_ShowingBanner)
        m_View->SetHidden(false);
    layoutBannerImpl();
}

bool OrvexADBanner::bannerViewActionShouldBegin(iAd::BannerView*, bool willLeaveApplication)
{
    // The engine pauses only for an ad that runs inside the application.
    if (!willLeaveApplication)
        PlayerSetPause(true);
    return true;
}

void OrvexADBanner::bannerViewActionDidFinish(iAd::BannerView*)
{
    PlayerSetPause(false);
    PlayerAdBannerActionFinished();
}

void OrvexADBanner::bannerViewDidLoadAd(iAd::BannerView*)
{
    PlayerAdBannerLoaded();
}

void OrvexADBanner::bannerViewDidFailToReceiveAd(iAd::BannerView*, const iAd::AdError& error)
{
    std::printf("ADBannerView error: %s\n", error.localizedDescription.c_str());
    std::fflush(stdout);
    // Parks the banner; a later successful load does not bring it back, only showBanner(true)
    // does.
    m_ShowingBanner = false;
    layoutBannerImpl();
}

// --- Interstitial ---

OrvexInterstitialAd::OrvexInterstitialAd(UIKit::ViewController* presentController, bool autoReload)
{
    RegisterViewControllerListener(this);
    m_View = new iAd::InterstitialAd();
    m_View->SetDelegate(this);
    // Borrowed: the destructor leaves the controller alone, so it must outlive every show().
    m_PresentController = presentController;
    m_AutoReload = autoReload;
}

OrvexInterstitialAd::~OrvexInterstitialAd()
{
    UnregisterViewControllerListener(this);
    unloadAD();
}

void OrvexInterstitialAd::show()
{
    // Set before presenting, because ViewDidDisappear ignores a disappearance unless the state is
    // already 1.
    s_InterstitialPresentationState = 1;
    if (m_View)
        m_View->PresentFromViewController(m_PresentController);
}

void OrvexInterstitialAd::unloadAD()
{
    // The delegate goes first so that the deletion cannot call back here. The null left behind
    // lets a second call do nothing.
    if (m_View)
        m_View->SetDelegate(nullptr);
    delete m_View;
    m_View = nullptr;
}

void OrvexInterstitialAd::reloadAD()
{
    unloadAD();
    m_View = new iAd::InterstitialAd();
    m_View->SetDelegate(this);
}

uint32_t OrvexInterstitialAd::RespondsTo() const
{
    return kListenerViewDidDisappear | kListenerViewWillAppear;
}

void OrvexInterstitialAd::ViewDidDisappear(const ShellNotification&)
{
    if (s_InterstitialPresentationState == 1)
    {
        PlayerSetPause(true);
        s_InterstitialPresentationState = 2;
    }
}

void OrvexInterstitialAd::ViewWillAppear(const ShellNotification&)
{
    // Resumes only after a pause made by ViewDidDisappear; other appearances leave the engine as
    // it is.
    if (s_InterstitialPresentationState == 2)
    {
        PlayerSetPause(false);
        s_InterstitialPresentationState = 0;
    }
}

void OrvexInterstitialAd::interstitialAdDidLoad(iAd::InterstitialAd*)
{
    PlayerInterstitialLoaded();
}

// The callbacks below may delete the interstitial that calls them: the layer's event methods
// touch nothing of theirs after the delegate call.
void OrvexInterstitialAd::interstitialAdDidUnload(iAd::InterstitialAd*)
{
    if (m_AutoReload)
        reloadAD();
    else
        unloadAD();
}

void OrvexInterstitialAd::interstitialAdDidFail(iAd::InterstitialAd*, const iAd::AdError& error)
{
    std::printf("ADInterstitialAd error: %s\n", error.localizedDescription.c_str());
    std::fflush(stdout);
    reloadAD();
}

bool OrvexInterstitialAd::interstitialAdActionShouldBegin(iAd::InterstitialAd*, bool)
{
    return true;
}

void OrvexInterstitialAd::interstitialAdActionDidFinish(iAd::InterstitialAd*)
{
    if (m_AutoReload)
        reloadAD();
    else
        unloadAD();
}

int GetInterstitialPresentationState()
{
    return s_InterstitialPresentationState;
}

void ResetInterstitialPresentationState()
{
    // Clears the number without touching the pause: if it was 2, the next ViewWillAppear no longer
    // resumes the engine.
    s_InterstitialPresentationState = 0;
}
