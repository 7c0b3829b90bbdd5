#pragma once
// The advertisement framework's native front: the scene singleton (the first to wake) that holds
// the ad settings, starts the native framework once with its own game object as the receiver of
// "DrainMessageQueue", names the object and methods that get the reward messages, and wraps the
// framework's entry points as static calls. The ids, token and signature are never logged.
// Before the framework starts it takes the bundle's "AdNetworks.settings" (the ad-network
// clients' answers) when the file is there. Main thread.

#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Managed
{
struct StringObject;
}

struct AdFrameworkInterface : OrvexEngine::MonoBehaviour
{
    // Settings, serialized with the scene, in the component's order (null reads as empty).
    Managed::StringObject* m_IOS_FyberAppID = nullptr;
    Managed::StringObject* m_IOS_FyberToken = nullptr;
    Managed::StringObject* m_IOS_ChartboostAppID = nullptr;
    Managed::StringObject* m_IOS_ChartboostSignature = nullptr;
    // The other platform's; unused here.
    Managed::StringObject* m_Android_FyberAppID = nullptr;
    Managed::StringObject* m_Android_FyberToken = nullptr;
    Managed::StringObject* m_Android_ChartboostAppID = nullptr;
    Managed::StringObject* m_Android_ChartboostSignature = nullptr;
    Managed::StringObject* m_RewardCallbackObject = nullptr;
    Managed::StringObject* m_RewardQueuedFunction = nullptr;
    Managed::StringObject* m_RewardGivenFunction = nullptr;
    Managed::StringObject* m_AdvertHasAudioFunction = nullptr;

    static constexpr const char* kAdNetworkSettingsFile = "AdNetworks.settings";

    static AdFrameworkInterface* s_Instance;
    static AdFrameworkInterface* GetInstance() { return s_Instance; }

    void Awake();
    void OnDestroy();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
    // The native side's notice that results wait in its to-game queue.
    void DrainMessageQueue(Managed::StringObject* unused);

    // The entry points, same arguments and answers.
    static void SetNewData(Managed::StringObject* strData);
    static bool ShowOfferWall();
    static bool ShowRewardedVideo(Managed::StringObject* location, Managed::StringObject* strCurrency);
    static bool ShowInterstitial(Managed::StringObject* location);
    static bool CanShowRewardedVideo(Managed::StringObject* location);
    static bool CanShowInterstitial(Managed::StringObject* location);
    static void SetAdBannerTransitionTimes(float transitionInTime, float transitionOutTime);
    static bool ShowBanner(Managed::StringObject* strLocation, bool bShowAtTop);
    static void HideBanner();
    static void SetDeviceOrientation(bool bPortrait);
    static bool IsActive();
    static void SetPaymentMade(int32_t nValue);

    // Every entry-point call made through this front since the last clear, in order, as
    // "<entry point> <text arguments>" (the settings passed to init are not written down; the
    // per-frame "isActive" is not either); only while service calls are recorded (ServiceCallRecords.h).
    static std::vector<std::string>& NativeCalls();

    static void RegisterManagedClass();
};
