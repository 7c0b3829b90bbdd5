/*
 * Simulates ad delivery: constructing a banner or interstitial queues at most one load or failure
 * on the main run loop, chosen by the settings in force at that moment. The queued closure holds a
 * raw pointer, so it first looks that address up in a set which constructors fill and destructors
 * empty. Deliveries update the object's own state before calling its delegate, and actions run one
 * at a time between a begin and a finish. Settings, sets and counter are file-level state without
 * locks, so use them from one thread.
 */
#include "Platform/iAd/AdViews.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"

#include <set>

namespace iAd
{
namespace
{
struct AdSettings
{
    std::string bannerResult = "none";
    std::string bannerError = "The operation couldn't be completed.";
    std::string interstitialResult = "none";
    std::string interstitialError = "The operation couldn't be completed.";
};

AdSettings s_Settings;
// Scheduled events find their object only while it lives.
std::set<const void*> s_LiveBanners;
std::set<const void*> s_LiveInterstitials;
int s_InterstitialsCreated = 0;

void ScheduleBannerResult(BannerView* banner)
{
    // The closure keeps this copy, so settings changed after construction don't alter an event
    // already queued.
    const AdSettings settings = s_Settings;
    // Matching is exact: "none", "Load" or a misspelling all queue nothing.
    if (settings.bannerResult != "load" && settings.bannerResult != "fail")
        return;
    Foundation::RunLoop::Main().Perform(
        [banner, settings]()
        {
            // Compares only the address; a banner destroyed before this turn has left the set and
            // is not dereferenced.
            if (s_LiveBanners.count(banner) == 0)
                return;
            if (settings.bannerResult == "load")
                banner->DeliverLoad();
            else
                banner->DeliverFailure(settings.bannerError.c_str());
        });
}

void ScheduleInterstitialResult(InterstitialAd* ad)
{
    const AdSettings settings = s_Settings;
    if (settings.interstitialResult != "load" && settings.interstitialResult != "fail")
        return;
    Foundation::RunLoop::Main().Perform(
        [ad, settings]()
        {
            if (s_LiveInterstitials.count(ad) == 0)
                return;
            if (settings.interstitialResult == "load")
                ad->DeliverLoad();
            else
                ad->DeliverFailure(settings.interstitialError.c_str());
        });
}
} // namespace

// --- BannerView ---

BannerView::BannerView(int adType) : UIKit::View(UIKit::Rect{}), m_AdType(adType)
{
    s_LiveBanners.insert(this);
    // No delegate is set yet; deferring the event gives the owner time to call SetDelegate.
    ScheduleBannerResult(this);
}

BannerView::~BannerView()
{
    s_LiveBanners.erase(this);
}

UIKit::Size BannerView::SizeThatFits(UIKit::Size) const
{
    // Every other type value, not just kAdTypeBanner, gets the 320 x 50 size.
    if (m_AdType == kAdTypeMediumRectangle)
        return UIKit::Size{300.0f, 250.0f};
    return UIKit::Size{320.0f, 50.0f};
}

void BannerView::DeliverLoad()
{
    // Set before the callback, so the delegate already sees BannerLoaded() as true; without a
    // delegate the flag still changes.
    m_Loaded = true;
    if (m_Delegate)
        m_Delegate->bannerViewDidLoadAd(this);
}

void BannerView::DeliverFailure(const char* description, int code)
{
    m_Loaded = false;
    // A std::string can't be built from a null pointer, so a null description becomes empty text.
    if (m_Delegate)
        m_Delegate->bannerViewDidFailToReceiveAd(this, AdError{code, description ? description : ""});
}

bool BannerView::BeginAction(bool willLeaveApplication)
{
    // A second begin during a running action is refused without asking the delegate, and the first
    // continues.
    if (!m_Delegate || m_ActionInProgress)
        return false;
    m_ActionInProgress = m_Delegate->bannerViewActionShouldBegin(this, willLeaveApplication);
    return m_ActionInProgress;
}

void BannerView::FinishAction()
{
    if (!m_ActionInProgress)
        return;
    // Cleared first so that the delegate may begin another action from inside the callback.
    m_ActionInProgress = false;
    if (m_Delegate)
        m_Delegate->bannerViewActionDidFinish(this);
}

int BannerView::LiveCount()
{
    return static_cast<int>(s_LiveBanners.size());
}

// --- InterstitialAd ---

InterstitialAd::InterstitialAd()
{
    s_LiveInterstitials.insert(this);
    // Never lowered by the destructor: after making two and destroying one, CreatedCount() is 2
    // and LiveCount() is 1.
    ++s_InterstitialsCreated;
    ScheduleInterstitialResult(this);
}

InterstitialAd::~InterstitialAd()
{
    s_LiveInterstitials.erase(this);
}

bool InterstitialAd::PresentFromViewController(UIKit::ViewController* controller)
{
    if (!m_Loaded || !controller)
        return false;
    // Kept as a plain pointer; m_Loaded stays true until a failure or unload.
    m_Presenting = controller;
    return true;
}

void InterstitialAd::DeliverLoad()
{
    m_Loaded = true;
    if (m_Delegate)
        m_Delegate->interstitialAdDidLoad(this);
}

void InterstitialAd::DeliverFailure(const char* description, int code)
{
    m_Loaded = false;
    if (m_Delegate)
        m_Delegate->interstitialAdDidFail(this, AdError{code, description ? description : ""});
}

void InterstitialAd::DeliverUnload()
{
    m_Loaded = false;
    m_Presenting = nullptr;
    if (m_Delegate)
        m_Delegate->interstitialAdDidUnload(this);
}

bool InterstitialAd::BeginAction(bool willLeaveApplication)
{
    if (!m_Delegate || m_ActionInProgress)
        return false;
    m_ActionInProgress = m_Delegate->interstitialAdActionShouldBegin(this, willLeaveApplication);
    return m_ActionInProgress;
}

void InterstitialAd::FinishAction()
{
    if (!m_ActionInProgress)
        return;
    m_ActionInProgress = false;
    // Ends the presentation but leaves m_Loaded alone, so the ad can be presented again without
    // another load.
    m_Presenting = nullptr;
    if (m_Delegate)
        m_Delegate->interstitialAdActionDidFinish(this);
}

int InterstitialAd::LiveCount()
{
    return static_cast<int>(s_LiveInterstitials.size());
}

int InterstitialAd::CreatedCount()
{
    return s_InterstitialsCreated;
}

void InterstitialAd::ResetCreatedCount()
{
    s_InterstitialsCreated = 0;
}

// --- Settings ---

void SetAdSettings(const Foundation::SettingsFile& settings)
{
    // Starts from defaults, not the current settings: if "load" was set and the new file omits
    // "bannerResult", it returns to "none".
    AdSettings next;
    next.bannerResult = settings.GetString("bannerResult", "none");
    next.bannerError = settings.GetString("bannerError", next.bannerError.c_str());
    next.interstitialResult = settings.GetString("interstitialResult", "none");
    next.interstitialError = settings.GetString("interstitialError", next.interstitialError.c_str());
    s_Settings = next;
}

bool LoadAdSettings(const char* path, std::string* error)
{
    Foundation::SettingsFile file;
    if (!file.Load(path, error))
        return false;
    SetAdSettings(file);
    return true;
}

void ResetAdSettings()
{
    // Events already queued hold their own copy and still fire after this.
    s_Settings = AdSettings();
}
} // namespace iAd
