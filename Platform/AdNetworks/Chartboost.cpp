/*
 * Acts as an ad network's client from settings: no ad is fetched, and the strings in
 * ChartboostSettings decide how a cache or show request turns out. A request may first ask the
 * delegate for permission, directly, and then reports its outcome through events queued on the
 * main run loop. A location must be cached before it can be shown, and showing uses it up. Both
 * need StartWithAppId with a delegate. All state sits in one object that a reset replaces whole.
 */
#include "Platform/AdNetworks/Chartboost.h"

#include "Platform/AdNetworks/Internal/AdNetworkEvents.h"
#include "Platform/Foundation/SettingsFile.h"

#include <set>

namespace AdNetworks
{
// A delegate that overrides nothing allows everything and ignores all events.
bool ChartboostDelegate::shouldRequestInterstitial(const std::string&) { return true; }
bool ChartboostDelegate::shouldDisplayInterstitial(const std::string&) { return true; }
bool ChartboostDelegate::shouldRequestInterstitialsInFirstSession() { return true; }
bool ChartboostDelegate::shouldDisplayRewardedVideo(const std::string&) { return true; }
void ChartboostDelegate::didCacheInterstitial(const std::string&) {}
void ChartboostDelegate::didFailToLoadInterstitial(const std::string&, int) {}
void ChartboostDelegate::didDisplayInterstitial(const std::string&) {}
void ChartboostDelegate::didDismissInterstitial(const std::string&) {}
void ChartboostDelegate::didCloseInterstitial(const std::string&) {}
void ChartboostDelegate::didClickInterstitial(const std::string&) {}
void ChartboostDelegate::didCacheRewardedVideo(const std::string&) {}
void ChartboostDelegate::didFailToLoadRewardedVideo(const std::string&, int) {}
void ChartboostDelegate::didDisplayRewardedVideo(const std::string&) {}
void ChartboostDelegate::didDismissRewardedVideo(const std::string&) {}
void ChartboostDelegate::didCloseRewardedVideo(const std::string&) {}
void ChartboostDelegate::didClickRewardedVideo(const std::string&) {}
void ChartboostDelegate::didCompleteRewardedVideo(const std::string&, int) {}
void ChartboostDelegate::didPrefetchVideos() {}

namespace
{
// The load failure code the client reports when nothing could be fetched.
constexpr int kNoAdFound = 6;

// A cache answer other than "cached" or "failed" produces no event at all. In the show answers
// only "clicked" and "aborted" are told apart; anything else counts as closed or completed.
struct ChartboostSettings
{
    std::string interstitial = "cached";
    std::string rewardedVideo = "cached";
    std::string interstitialShow = "closed";
    std::string rewardedVideoShow = "completed";
    int reward = 1;
};

struct ChartboostState
{
    ChartboostSettings settings;
    ChartboostDelegate* delegate = nullptr;
    std::string appId;
    std::string appSignature;
    bool started = false;
    bool firstSession = true;
    std::set<std::string> interstitials;  // locations with one cached
    std::set<std::string> rewardedVideos;
    int interstitialRequests = 0;
    int videoRequests = 0;
};

ChartboostState& ChartboostClientState()
{
    // Allocated and not freed, so the state stays usable while static objects are destroyed at
    // exit.
    static ChartboostState* s_State = new ChartboostState;
    return *s_State;
}

// Each event reads the delegate when it runs: the client may have been started again meanwhile.
template <typename Event>
void Post(Event event)
{
    // With no delegate the whole event is skipped, including a cache insertion made inside it.
    Internal::PostEvent([event] {
        if (ChartboostDelegate* delegate = ChartboostClientState().delegate)
            event(*delegate);
    });
}

// One step per run-loop turn, as the client reports a show.
template <typename First, typename... Rest>
void PostChain(First first, Rest... rest)
{
    Internal::PostEvent([first, rest...] {
        if (ChartboostDelegate* delegate = ChartboostClientState().delegate)
            first(*delegate);
        // The next step is queued only after this one has run, so display, close and dismiss
        // arrive in order with other queued work able to come between. The check ends the
        // recursion, as PostChain needs at least one step.
        if constexpr (sizeof...(rest) > 0)
            PostChain(rest...);
    });
}
} // namespace

namespace Internal
{
void SetChartboostSettings(const Foundation::SettingsFile& file)
{
    // Starts from the defaults, not the current settings, so a key missing from the file goes back
    // to its default.
    ChartboostSettings settings;
    settings.interstitial = file.GetString("chartboost.interstitial", settings.interstitial.c_str());
    settings.rewardedVideo = file.GetString("chartboost.rewardedVideo", settings.rewardedVideo.c_str());
    settings.interstitialShow = file.GetString("chartboost.interstitialShow", settings.interstitialShow.c_str());
    settings.rewardedVideoShow = file.GetString("chartboost.rewardedVideoShow", settings.rewardedVideoShow.c_str());
    settings.reward = int(file.GetInt("chartboost.reward", settings.reward));
    ChartboostClientState().settings = settings;
}

void ResetChartboost()
{
    ChartboostClientState() = ChartboostState();
}
} // namespace Internal

void Chartboost::StartWithAppId(const std::string& appId, const std::string& appSignature, ChartboostDelegate* delegate)
{
    ChartboostState& state = ChartboostClientState();
    // Starting again swaps the id, signature and delegate but keeps cached locations, counters and
    // the first-session mark. The delegate is not owned and must stay valid until it is replaced
    // or reset.
    state.appId = appId;
    state.appSignature = appSignature;
    state.delegate = delegate;
    state.started = true;
}

bool Chartboost::IsStarted()
{
    return ChartboostClientState().started;
}

const std::string& Chartboost::AppId()
{
    return ChartboostClientState().appId;
}

void Chartboost::CacheInterstitial(const std::string& location)
{
    ChartboostState& state = ChartboostClientState();
    if (!state.started || state.delegate == nullptr)
        return;
    // Counted before the delegate is asked, so refused requests are included.
    ++state.interstitialRequests;
    if (!state.delegate->shouldRequestInterstitial(location))
        return;
    // The first session lasts until the first accepted show of either kind, however often the
    // client is started.
    if (state.firstSession && !state.delegate->shouldRequestInterstitialsInFirstSession())
        return;
    const std::string& answer = state.settings.interstitial;
    if (answer == "cached")
        Post([location](ChartboostDelegate& d) {
            // The location becomes available only when this event runs; it goes in before the
            // callback so that the delegate can show it from there.
            ChartboostClientState().interstitials.insert(location);
            d.didCacheInterstitial(location);
        });
    else if (answer == "failed")
        Post([location](ChartboostDelegate& d) { d.didFailToLoadInterstitial(location, kNoAdFound); });
}

bool Chartboost::HasInterstitial(const std::string& location)
{
    return ChartboostClientState().interstitials.count(location) != 0;
}

void Chartboost::ShowInterstitial(const std::string& location)
{
    ChartboostState& state = ChartboostClientState();
    if (!state.started || state.delegate == nullptr || !HasInterstitial(location))
        return;
    if (!state.delegate->shouldDisplayInterstitial(location))
        return;
    // Used up at once, before the display event, so a second show needs a new cache request; a
    // refusal above leaves it cached.
    state.interstitials.erase(location);
    state.firstSession = false;
    auto display = [location](ChartboostDelegate& d) { d.didDisplayInterstitial(location); };
    auto dismiss = [location](ChartboostDelegate& d) { d.didDismissInterstitial(location); };
    // A click takes the place of the close event: display, click, dismiss.
    if (state.settings.interstitialShow == "clicked")
        PostChain(display, [location](ChartboostDelegate& d) { d.didClickInterstitial(location); }, dismiss);
    else
        PostChain(display, [location](ChartboostDelegate& d) { d.didCloseInterstitial(location); }, dismiss);
}

void Chartboost::CacheRewardedVideo(const std::string& location)
{
    ChartboostState& state = ChartboostClientState();
    if (!state.started || state.delegate == nullptr)
        return;
    // Unlike interstitials, no permission is asked before caching a video.
    ++state.videoRequests;
    const std::string& answer = state.settings.rewardedVideo;
    if (answer == "cached")
        Post([location](ChartboostDelegate& d) {
            ChartboostClientState().rewardedVideos.insert(location);
            d.didCacheRewardedVideo(location);
        });
    else if (answer == "failed")
        Post([location](ChartboostDelegate& d) { d.didFailToLoadRewardedVideo(location, kNoAdFound); });
}

bool Chartboost::HasRewardedVideo(const std::string& location)
{
    return ChartboostClientState().rewardedVideos.count(location) != 0;
}

void Chartboost::ShowRewardedVideo(const std::string& location)
{
    ChartboostState& state = ChartboostClientState();
    if (!state.started || state.delegate == nullptr || !HasRewardedVideo(location))
        return;
    if (!state.delegate->shouldDisplayRewardedVideo(location))
        return;
    state.rewardedVideos.erase(location);
    state.firstSession = false;
    // Copied now, so settings changed before the event runs do not alter this show's reward.
    const int reward = state.settings.reward;
    auto display = [location](ChartboostDelegate& d) { d.didDisplayRewardedVideo(location); };
    auto close = [location](ChartboostDelegate& d) { d.didCloseRewardedVideo(location); };
    auto dismiss = [location](ChartboostDelegate& d) { d.didDismissRewardedVideo(location); };
    // With the default settings the delegate hears display, complete with reward 1, close,
    // dismiss; an aborted show leaves out the complete.
    if (state.settings.rewardedVideoShow == "aborted")
        PostChain(display, close, dismiss);
    else
        PostChain(display, [location, reward](ChartboostDelegate& d) { d.didCompleteRewardedVideo(location, reward); },
                  close, dismiss);
}

int Chartboost::InterstitialCacheRequests()
{
    return ChartboostClientState().interstitialRequests;
}

int Chartboost::RewardedVideoCacheRequests()
{
    return ChartboostClientState().videoRequests;
}
} // namespace AdNetworks
