#pragma once
// What the game calls for adverts: the scene singleton (the first to wake) feeds the remote data
// set "ads" to the native framework (at Start and after every processing of that set), refuses
// interstitials before the player's first boot and first run, keeps the queued-reward and advert
// audio messages, and pays rewarded-video rewards into the store with the money popup.
//
// Rewards are kept in order: each is paid after its own 3 seconds once the store can take it
// (retried every 2 seconds while it cannot), so a second reward before the first is paid loses
// nothing. The amount the native side writes with "%.2f" is read in the invariant culture.
//
// Without `m_AdNetworkInterface` (the tests of the game's callers) it answers "no advertisement"
// unless a test offers adverts and holds one on screen, without the native side. Each of the
// five calls is written down in order with its location ("ShowInterstitial PauseQuit").

#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Managed
{
struct StringObject;
}
struct cRemoteData;
struct AdFrameworkInterface;

struct AdFrameworkManager : OrvexEngine::MonoBehaviour
{
    // In the component's order. The name of the remote data set is a scene setting.
    Managed::StringObject* m_RemoteDataName = nullptr;
    cRemoteData* m_RemoteData = nullptr;
    Managed::StringObject* m_QueuedString = nullptr;
    bool m_AdHasAudio = false;
    AdFrameworkInterface* m_AdNetworkInterface = nullptr;
    // The first pending reward: its countdown in seconds, currency and amount (0, null, 0: none).
    float m_RewardDelay = 0.0f;
    Managed::StringObject* m_RewardCurrency = nullptr;
    int32_t m_RewardAmount = 0;

    static constexpr float kRewardDelaySeconds = 3.0f;
    static constexpr float kRewardRetrySeconds = 2.0f;

    static AdFrameworkManager* s_Instance;
    static AdFrameworkManager* GetInstance() { return s_Instance; }

    void Awake();
    void Start();
    void Update();
    void OnDestroy();

    // An advertisement is on screen.
    bool IsActive();
    bool CanShowRewardedVideo(Managed::StringObject* location);
    // True when a video was started.
    bool ShowRewardedVideo(Managed::StringObject* location, Managed::StringObject* currency);
    bool CanShowInterstitial(Managed::StringObject* location);
    // False without asking the native side before the player's first boot or first run.
    bool ShowInterstitial(Managed::StringObject* location);
    void SetPaymentMade();

    // The native side's messages.
    void RewardQueuedCallBack(Managed::StringObject* message);
    void RewardGivenCallBack(Managed::StringObject* message);
    void AdvertHasAudioCallBack(Managed::StringObject* message);
    Managed::StringObject* GetQueuedString() { return m_QueuedString; }
    bool DoesAdvertHaveAudio() { return m_AdHasAudio; }
    // Queues a reward, paid 3 seconds from now at the earliest.
    void SetupReward(Managed::StringObject* currency, int32_t amount);

    void LinkRemoteData();
    void OnRemoteDataProcessed(cRemoteData* dataSet, Managed::StringObject* name);
    void UpdateAdFrameworkWithNewData();
    // Development hook: a fixed text whose members the native framework does not look at.
    void TestFakeData();

    struct sPendingReward
    {
        float delay = 0.0f;
        std::string currency;
        int32_t amount = 0;
    };
    // The rewards still to pay, oldest first (the first mirrored in the three m_Reward fields).
    const std::vector<sPendingReward>& PendingRewards() const { return m_PendingRewards; }

    // Tests of the game's callers, without an ad network interface: a show succeeds only where
    // they let it, and then holds the advert on screen until they take it off.
    bool m_bAdOnScreen = false;
    bool m_bRewardedVideoAvailable = false;
    bool m_bInterstitialAvailable = false;

    // Every call since the last clear, in order ("IsActive" is not written down: it is asked
    // every frame); only while service calls are recorded (ServiceCallRecords.h).
    static std::vector<std::string>& Calls();

    static void RegisterManagedClass();

private:
    void MirrorFirstReward();

    std::vector<sPendingReward> m_PendingRewards;
    bool m_bListeningForRemoteData = false;
};
