/*
 * Passes the game's script calls on to the ad controller and carries rewards and notices back as
 * messages to named script methods. Set-up, shutdown, callback registration, new data and payments
 * are posted to the main thread with their arguments captured, while show, hide and query calls
 * use the controller or the banner glue directly. _AdFramework_init starts the networks and the
 * repeating timer that drives the controller's update, and _AdFramework_kill ends that timer.
 * Network init states are kept here too, and each change of state also updates the controller's
 * readiness flag for that network.
 */
#include "Libraries/Plugins/iOS/AdFramework/AdFrameworkEntryPoints.h"

#include "Libraries/Plugins/iOS/AdFramework/AdController.h"
#include "Libraries/Plugins/iOS/AdFramework/AdFrameworkFeedback.h"
#include "Libraries/Plugins/iOS/AdFramework/AdNetworkGlue.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <cstdio>
#include <cstring>
#include <string>

using AdFramework::Controller::GetAdController;
using QuilAppTrunk::Async::PostToMainThread;

namespace AdFramework
{
namespace
{
QuilAppTrunk::Async::TimerSlot sUpdateTimer = nullptr;

// Building a std::string from a null pointer is undefined, so null becomes an empty text. Closures
// posted to another queue need such owned copies, because the caller's pointers hold only for the
// call.
std::string Copy(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

namespace Feedback
{
// Takes an int rather than the enum, so a value outside 0 to 3 still yields a printable text.
const char* InitStateName(int state)
{
    switch (state)
    {
    case kInitNotCalled: return "init not called";
    case kInitStarted: return "init started";
    case kInitFailed: return "init failed";
    case kInitSucceeded: return "init succeeded";
    default: return "STATE NOT RECOGNISED";
    }
}
} // namespace Feedback

// The setters below write by fixed index, 0 for Fyber and 1 for Chartboost, so the order of the
// entries must stay.
sInitState sState[2] = {{"Fyber", Feedback::kInitNotCalled, ""}, {"Chartboost", Feedback::kInitNotCalled, ""}};

// Stores first and logs afterwards, so the line shows the new state. With app id 123 the first
// Fyber change logs "AdFramework:Fyber:init started:starting with app id 123".
void sInitState::set(Feedback::eInitState newState, const std::string& newMessage)
{
    state = newState;
    message = newMessage;
    QUILAPP_LOG("AdFramework:%s:%s:%s", name.c_str(), Feedback::InitStateName(state), message.c_str());
}

void SetFyberInitState(Feedback::eInitState state, const std::string& message)
{
    sState[0].set(state, message);
    // Runs on every change, so moving back to started or failed withdraws a readiness given
    // earlier.
    GetAdController().SetNetworkReady(Controller::kFyber, state == Feedback::kInitSucceeded);
}

void SetChartboostInitState(Feedback::eInitState state, const std::string& message)
{
    sState[1].set(state, message);
    GetAdController().SetNetworkReady(Controller::kChartboost, state == Feedback::kInitSucceeded);
}

// Formats the number on its own, then puts it unquoted behind the quoted currency: 2.5 and "coins"
// give {"coins":2.50}. A null currency gives an empty key.
void FormatRewardText(double amount, const char* currency, char* out, unsigned outSize)
{
    // The amount in at most 15 characters, as the game's parser expects.
    char number[16];
    std::snprintf(number, sizeof number, "%.2f", amount);
    std::snprintf(out, outSize, "{\"%s\":%s}", currency != nullptr ? currency : "", number);
}

bool HasUpdateTimer()
{
    return sUpdateTimer != nullptr;
}

// Also drops the audio callback and its count, which live in the Controller namespace. Reward
// callbacks stored on the controller object are left as they are.
void ResetEntryPointsForTesting()
{
    QuilAppTrunk::Async::DestroyRepeatingTimer(sUpdateTimer);
    sState[0] = sInitState{"Fyber", Feedback::kInitNotCalled, ""};
    sState[1] = sInitState{"Chartboost", Feedback::kInitNotCalled, ""};
    QuilAppTrunk::Async::sReceiverObjectName.clear();
    Controller::sAdAudioCallback = nullptr;
    Controller::sAdAudioCount = 0;
}
} // namespace AdFramework

extern "C" {
void _AdFramework_init(const char* gameObjectName, const char* fyber_appId, const char* fyber_token,
                       const char* chartboost_appId, const char* chartboost_signature)
{
    // Before anything reaches the to-game queue: its first notice goes to this object.
    QuilAppTrunk::Async::sReceiverObjectName = AdFramework::Copy(gameObjectName);
    PostToMainThread([fyberAppId = AdFramework::Copy(fyber_appId), fyberToken = AdFramework::Copy(fyber_token),
                      chartboostAppId = AdFramework::Copy(chartboost_appId),
                      chartboostSignature = AdFramework::Copy(chartboost_signature)] {
        // The controller is initialised before the networks, because SetUpNetworks reports each
        // network's readiness to it.
        GetAdController().Initialise();
        AdFramework::SetUpNetworks(fyberAppId, fyberToken, chartboostAppId, chartboostSignature);
        using namespace QuilAppTrunk::Async;
        CreateRepeatingTimer(AdFramework::sUpdateTimer, 1000);
        // The handler is set before the start, so the first tick already has something to run.
        SetRepeatingTimerHandler(AdFramework::sUpdateTimer, [] { GetAdController().CRCXmlUpdate(); });
        StartRepeatingTimer(AdFramework::sUpdateTimer);
    });
}

void _AdFramework_drainMessageQueue()
{
    QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sToGameQueue);
}

// Posted, like the creation in _AdFramework_init, so the timer is made and destroyed through the
// same queue. The networks and their delegates stay as they are.
void _AdFramework_kill()
{
    PostToMainThread([] { QuilAppTrunk::Async::DestroyRepeatingTimer(AdFramework::sUpdateTimer); });
}

void _AdFramework_setRewardCallbacks(const char* callbackClass, const char* callbackRewardQueuedFunction,
                                     const char* callbackRewardFunction, const char* callbackAdHasAudioFunction)
{
    // Each closure keeps its own copy of the object and method names, since rewards arrive long
    // after this call has returned.
    const std::string object = AdFramework::Copy(callbackClass);
    auto reward = [object, method = AdFramework::Copy(callbackRewardFunction)](double amount, const std::string& currency) {
        char text[512];
        AdFramework::FormatRewardText(amount, currency.c_str(), text, sizeof text);
        NativeMessageQueue::Enqueue(object.c_str(), method.c_str(), text);
    };
    auto queued = [object, method = AdFramework::Copy(callbackRewardQueuedFunction)](const std::string& currency) {
        NativeMessageQueue::Enqueue(object.c_str(), method.c_str(), currency.c_str());
    };
    auto audio = [object, method = AdFramework::Copy(callbackAdHasAudioFunction)](bool hasAudio) {
        NativeMessageQueue::Enqueue(object.c_str(), method.c_str(), hasAudio ? "1" : "0");
    };
    // One closure installs the whole set, so no other main-thread work sees a mix of old and new
    // callbacks.
    PostToMainThread([reward, queued, audio] {
        AdFramework::Controller::cAdController& controller = GetAdController();
        controller.rewardCallback = reward;
        controller.rewardQueueCallback = queued;
        AdFramework::Controller::sAdAudioCallback = audio;
    });
}

void _AdFramework_setNewData(const char* strData)
{
    PostToMainThread([data = AdFramework::Copy(strData)] { GetAdController().OnNewData(data.c_str(), data.size()); });
}

bool _AdFramework_showOfferWall()
{
    GetAdController().showOfferWall();
    return true;
}

// Refused while the reward of an earlier video is still awaited. True means the request was handed
// to the controller, not that a video has played.
bool _AdFramework_showRewardedVideo(const char* pszLocation, const char* pszCurrency)
{
    AdFramework::Controller::cAdController& controller = GetAdController();
    if (!controller.IsReadyForVideo(pszLocation) || controller.m_bWaitingForVideoReward)
        return false;
    controller.showRewardedVideo(pszLocation, pszCurrency);
    return true;
}

bool _AdFramework_showInterstitial(const char* pszLocation)
{
    AdFramework::Controller::cAdController& controller = GetAdController();
    if (!controller.IsReadyForInterstitial(pszLocation) || !controller.m_bInterstitialCached)
        return false;
    return controller.showInterstitial(pszLocation);
}

// Stricter than _AdFramework_showRewardedVideo, as it also asks for a cached video.
bool _AdFramework_canShowRewardedVideo(const char* pszLocation)
{
    AdFramework::Controller::cAdController& controller = GetAdController();
    return controller.IsReadyForVideo(pszLocation) && !controller.m_bWaitingForVideoReward &&
           controller.m_bRewardedVideoCached;
}

bool _AdFramework_canShowInterstitial(const char* pszLocation)
{
    AdFramework::Controller::cAdController& controller = GetAdController();
    return controller.IsReadyForInterstitial(pszLocation) && controller.m_bInterstitialCached;
}

// Also works before _AdFramework_init: the glue keeps the times until the banner delegate exists.
void _AdFramework_setBannerTransitionTimes(float showDuration, float hideDuration)
{
    AdFramework::BannerSetTransitionTimes(double(showDuration), double(hideDuration));
}

// True means the request was accepted. The banner itself appears once iAd has loaded an ad.
bool _AdFramework_showAdBanner(const char* pszLocation, bool bShowAtTop)
{
    AdFramework::Controller::cAdController& controller = GetAdController();
    if (!controller.IsReadyForBanner(pszLocation))
        return false;
    controller.RequestShowBanner(bShowAtTop);
    return true;
}

void _AdFramework_hideAdBanner()
{
    GetAdController().RequestHideBanner();
}

void _AdFramework_setDeviceOrientation(bool bPortrait)
{
    GetAdController().SetDeviceOrientation(bPortrait);
}

bool _AdFramework_isActive()
{
    return GetAdController().m_bBusy;
}

void _AdFramework_paymentMade(int32_t nValue)
{
    PostToMainThread([nValue] { AdFramework::paymentMade(nValue); });
}
}
