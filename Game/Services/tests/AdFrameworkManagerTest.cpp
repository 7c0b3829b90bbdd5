// The advert front over the native ad framework: the reward texts and their payment into the
// store (in order, each after its own 3 s and the store check), the interstitial gate for new
// players, the "ads" remote data set handed over, and a rewarded video end to end on the fake
// fyber with its currency server on 127.0.0.1.
#include "Game/Progression/tests/DailyProgressionTestSupport.h"

#include "Game/Services/AdFrameworkInterface.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/Services/RemoteDataManager.h"
#include "Libraries/Plugins/iOS/AdFramework/AdController.h"
#include "Libraries/Plugins/iOS/AdFramework/AdFrameworkEntryPoints.h"
#include "Libraries/Plugins/iOS/AdFramework/AdNetworkGlue.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Platform/AdNetworks/AdNetworkSettings.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/View.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Game/tests/ScriptComponentTestSupport.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
int64_t s_AdTestNow = 0;
int64_t AdTestClock()
{
    return s_AdTestNow;
}
constexpr int64_t kAdTestSecond = AdFramework::Controller::kNanosecondsPerSecond;

// Whatever the native framework keeps for the process, back to nothing.
void ResetAdFrameworkProcessState()
{
    for (int i = 0; i < 100 && UIKit::View::PendingAnimationCount() > 0; ++i)
        UIKit::View::CompletePendingAnimations();
    QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sMainThreadQueue);
    QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sToGameQueue);
    AdFramework::ResetEntryPointsForTesting();
    Foundation::RunLoop::Main().Reset();
    QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sMainThreadQueue);
    QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sToGameQueue);
    AdFramework::ResetNetworkGlueForTesting();
    AdNetworks::ResetAdNetworks();
    AdFramework::Controller::GetAdController().ResetForTesting();
    GetNativeMessageQueue().TakeQueuedForTesting();
    Foundation::RunLoop::Main().Reset();
}
} // namespace

class AdFrameworkManagerTest : public DailyProgressionTest
{
protected:
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        m_SavedBundlePath = Foundation::Bundle::Main().Path();
        Foundation::Bundle::Main().SetPath(m_Folder);
        s_AdTestNow = 5000 * kAdTestSecond;
        AdFramework::Controller::SetSteadyClockForTesting(&AdTestClock);
        ResetAdFrameworkProcessState();
        AdFrameworkInterface::NativeCalls().clear();
        AdFrameworkManager::Calls().clear();
        UseNotifications();
        m_Stats = cSaveDataComponent_Stats::GetInstance();
        m_Stats->SetStat(INTSTAT_TIMES_APPLICATION_PAUSED, STATPERIOD_ALL_TIME, 1);
        m_Stats->SetStat(INTSTAT_RUNS_SINCE_BOOT, STATPERIOD_ALL_TIME, 1);
    }

    void TearDown() override
    {
        ResetAdFrameworkProcessState();
        AdFramework::Controller::SetSteadyClockForTesting(nullptr);
        AdFrameworkInterface::s_Instance = nullptr;
        AdFrameworkManager::s_Instance = nullptr;
        AdFrameworkInterface::NativeCalls().clear();
        AdFrameworkManager::Calls().clear();
        cRemoteData::OnRemoteDataProcessed.Clear();
        cRemoteDataManager::s_Instance = nullptr;
        Foundation::Bundle::Main().SetPath(m_SavedBundlePath);
        DailyProgressionTest::TearDown();
    }

    // The front on "AdFront" (settings in before it wakes), the manager on "AdManager" named as
    // the receiver of the reward messages.
    void MakeAds()
    {
        GameObject* front = CreateGameObject("AdFront", 0, 0, "Transform", nullptr);
        m_Objects.push_back(front->GetInstanceID());
        int32_t behaviour = 0;
        m_Front = GameTests::AddScriptComponent<AdFrameworkInterface>(*front, &behaviour);
        m_Objects.push_back(behaviour);
        ASSERT_NE(m_Front, nullptr);
        m_Front->m_IOS_FyberAppID = S("sample-fyber-app");
        m_Front->m_IOS_FyberToken = S("sample-fyber-token");
        m_Front->m_IOS_ChartboostAppID = S("sample-chartboost-app");
        m_Front->m_IOS_ChartboostSignature = S("sample-chartboost-signature");
        m_Front->m_RewardCallbackObject = S("AdManager");
        m_Front->m_RewardQueuedFunction = S("RewardQueuedCallBack");
        m_Front->m_RewardGivenFunction = S("RewardGivenCallBack");
        m_Front->m_AdvertHasAudioFunction = S("AdvertHasAudioCallBack");
        front->Activate();
        m_Ads = Make<AdFrameworkManager>("AdManager");
        m_Ads->m_AdNetworkInterface = m_Front;
    }

    // A notification manager whose queue only fills: its own update is off.
    void UseNotifications()
    {
        m_Notifications = Make<cNotificationManager>("Notifications");
        cNotificationManager::m_sInstance = m_Notifications;
        NativeOf(m_Notifications)->SetEnabled(false);
    }

    // Frames of a 60th of a second with the main run loop's due work done in each.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            for (int j = 0; j < 100 && Foundation::RunLoop::Main().RunOnce(0.0) > 0; ++j)
            {
            }
            Step();
        }
    }

    static std::vector<std::string>& Gifts() { return DailyProgressionTests::Gifts(); }
    void Reward(const char* text) { m_Ads->RewardGivenCallBack(S(text)); }
    bool Warned(const char* text)
    {
        for (const auto& line : Lines())
            if (line.m_Text == text)
                return true;
        return false;
    }
    bool NativeCalled(const std::string& prefix)
    {
        for (const std::string& call : AdFrameworkInterface::NativeCalls())
            if (call.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    std::string m_SavedBundlePath;
    cNotificationManager* m_Notifications = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    AdFrameworkInterface* m_Front = nullptr;
    AdFrameworkManager* m_Ads = nullptr;
};

namespace
{
struct sAdRewardCase
{
    const char* message;
    const char* gift;    // what the store gives, empty: nothing
    const char* popup;   // the money popup's currency, empty: none
    const char* warning; // the warning logged, empty: none
    bool clearsQueuedAndAudio;
};

const sAdRewardCase kAdRewardCases[] = {
    {R"({"exact_gems":25.00})", "currency_gems 25 Advert Reward", "currency_gems", "", true},
    {R"({"exact_microfilms":3.00})", "currency_microfilms 3 Advert Reward", "currency_microfilms", "", true},
    {R"({"currency_gems":12.75})", "currency_gems 12 Advert Reward", "currency_gems", "", true},
    {R"({"currency_gems":0.00})", "", "", "", true},
    {R"({"exact_gems":25.00)", "", "", "AdFramework - parsing amount string - substring failed.", false},
    {"abc", "", "", "AdFramework - parsing currency string - substring failed.", false},
    {R"({"exact_gems":"lots"})", "", "", "AdFramework - parsing reward string - amount not a double.", true},
};
} // namespace

// Each text pays what it says 3 seconds later (never before), or warns and pays nothing.
TEST_F(AdFrameworkManagerTest, RewardTextsPayAfterThreeSecondsOrWarn)
{
    MakeAds();
    for (const sAdRewardCase& c : kAdRewardCases)
    {
        SCOPED_TRACE(c.message);
        Gifts().clear();
        Lines().clear();
        const int queuedBefore = m_Notifications->GetQueuedCount();
        m_Ads->RewardQueuedCallBack(S("currency_gems"));
        m_Ads->AdvertHasAudioCallBack(S("1"));
        ASSERT_TRUE(m_Ads->DoesAdvertHaveAudio());
        Reward(c.message);
        EXPECT_TRUE(Logged(std::string("AdFramework - reward given callback - message: ") + c.message));
        if (*c.warning != '\0')
            EXPECT_TRUE(Warned(c.warning));
        EXPECT_EQ(m_Ads->GetQueuedString() == nullptr, c.clearsQueuedAndAudio);
        EXPECT_EQ(m_Ads->DoesAdvertHaveAudio(), !c.clearsQueuedAndAudio);
        Frames(178);
        EXPECT_TRUE(Gifts().empty()) << "paid before its 3 seconds";
        Frames(4);
        if (*c.gift != '\0')
            EXPECT_EQ(Gifts(), (std::vector<std::string>{c.gift}));
        else
            EXPECT_TRUE(Gifts().empty());
        if (*c.popup != '\0')
        {
            ASSERT_EQ(m_Notifications->GetQueuedCount(), queuedBefore + 1);
            EXPECT_EQ(T(m_Notifications->GetQueued(queuedBefore).name), c.popup);
        }
        else
            EXPECT_EQ(m_Notifications->GetQueuedCount(), queuedBefore);
        EXPECT_TRUE(m_Ads->PendingRewards().empty());
    }
}

// The native side writes "%.2f"; a locale with a decimal comma reads the same amount.
TEST_F(AdFrameworkManagerTest, AmountIsReadTheSameInADecimalCommaLocale)
{
    MakeAds();
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no de_DE.utf8 locale";
    Reward(R"({"exact_gems":25.00})");
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(m_Ads->PendingRewards().size(), 1u);
    EXPECT_EQ(m_Ads->m_RewardAmount, 25);
    EXPECT_EQ(T(m_Ads->m_RewardCurrency), "currency_gems");
    EXPECT_FLOAT_EQ(m_Ads->m_RewardDelay, 3.0f);
}

TEST_F(AdFrameworkManagerTest, SyncingStoreRetriesEveryTwoSeconds)
{
    MakeAds();
    m_Store->m_WaitingAfterSyncFinished = true;
    Reward(R"({"exact_gems":25.00})");
    Frames(182); // 3 s: the store is busy, the next try at 5 s
    EXPECT_FALSE(m_Ads->PendingRewards().empty());
    EXPECT_GT(m_Ads->m_RewardDelay, 1.9f);
    Frames(116); // 4.97 s
    EXPECT_TRUE(Gifts().empty());
    Frames(4); // 5 s: still busy
    EXPECT_TRUE(Gifts().empty());
    EXPECT_GT(m_Ads->m_RewardDelay, 1.9f);
    m_Store->m_WaitingAfterSyncFinished = false;
    Frames(114); // 6.93 s
    EXPECT_TRUE(Gifts().empty()) << "paid before the retry at 7 s";
    Frames(8);
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_gems 25 Advert Reward"}));
    EXPECT_TRUE(m_Ads->PendingRewards().empty());
    EXPECT_EQ(m_Ads->m_RewardDelay, 0.0f);
    EXPECT_EQ(m_Ads->m_RewardCurrency, nullptr);
}

// A second reward before the first is paid used to replace it: both are paid, in order, each
// after its own 3 seconds.
TEST_F(AdFrameworkManagerTest, TwoRewardsWithinASecondArePaidBothInOrder)
{
    MakeAds();
    Reward(R"({"exact_gems":25.00})");
    Frames(30);
    Reward(R"({"exact_microfilms":3.00})");
    EXPECT_EQ(m_Ads->PendingRewards().size(), 2u);
    EXPECT_EQ(m_Ads->m_RewardAmount, 25) << "the first is the one counting down";
    Frames(152); // 3.03 s after the first
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_gems 25 Advert Reward"}));
    Frames(30);
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_gems 25 Advert Reward", "currency_microfilms 3 Advert Reward"}));
    EXPECT_EQ(m_Notifications->GetQueuedCount(), 2);
}

// Before the first boot, or before the first run, no interstitial is asked of the native side.
TEST_F(AdFrameworkManagerTest, InterstitialsWaitForTheFirstBootAndTheFirstRun)
{
    MakeAds();
    const struct
    {
        int boots;
        int runs;
        const char* logged;
        bool asksNative;
    } cases[] = {
        {0, 1, "AdFramework - Show Interstitial failed - User has not booted the game before", false},
        {0, 0, "AdFramework - Show Interstitial failed - User has not booted the game before", false},
        {1, 0, "AdFramework - Show Interstitial failed - User has not completed a run yet.", false},
        {2, 3, "AdFramework - Show Interstitial started", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.logged);
        m_Stats->SetStat(INTSTAT_TIMES_APPLICATION_PAUSED, STATPERIOD_ALL_TIME, c.boots);
        m_Stats->SetStat(INTSTAT_RUNS_SINCE_BOOT, STATPERIOD_ALL_TIME, c.runs);
        AdFrameworkInterface::NativeCalls().clear();
        Lines().clear();
        // Nothing is cached, so the native side refuses too.
        EXPECT_FALSE(m_Ads->ShowInterstitial(S("PauseQuit")));
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(NativeCalled("showInterstitial"), c.asksNative);
    }
    // Without the statistics the call fails as a script's member access does.
    cSaveDataComponent_Stats::s_Instance = nullptr;
    EXPECT_ANY_THROW(m_Ads->ShowInterstitial(S("PauseQuit")));
    cSaveDataComponent_Stats::s_Instance = m_Stats;
}

TEST_F(AdFrameworkManagerTest, FrontStartsTheFrameworkOnceWithItsObjectAndTheCallbacks)
{
    MakeAds();
    EXPECT_EQ(AdFrameworkInterface::NativeCalls(),
              (std::vector<std::string>{"init AdFront",
                                        "setRewardCallbacks AdManager RewardQueuedCallBack RewardGivenCallBack AdvertHasAudioCallBack"}));
    // A second front destroys its own object and starts nothing.
    GameObject& second = WithScriptBehaviour<AdFrameworkInterface>("AdFront 2");
    (void)second;
    EXPECT_EQ(AdFrameworkInterface::GetInstance(), m_Front);
    EXPECT_EQ(AdFrameworkInterface::NativeCalls().size(), 2u);
    Frames(2);
    EXPECT_TRUE(AdFramework::HasUpdateTimer());
    m_Front->OnApplicationQuit();
    Frames(1);
    EXPECT_FALSE(AdFramework::HasUpdateTimer());
}

// The "ads" set's text goes to the native side at Start and after every processing of that set
// (changed, unchanged or failed); other sets send nothing.
TEST_F(AdFrameworkManagerTest, AdsSetIsSentAtStartAndAfterEveryProcessing)
{
    // The manager's table as its Start leaves it, with the one set registered.
    cRemoteDataManager* remote = New<cRemoteDataManager>();
    cRemoteDataManager::s_Instance = remote;
    cRemoteData* ads = Make<cRemoteData>("Remote data ads");
    ads->m_CRCName = S("ads");
    ads->m_FileType = cRemoteData::JSON;
    ads->SetData(S(R"({"ads":{"premium":["currency_gems"]}})"));
    remote->m_RemoteDataSources = Managed::DictionaryNew();
    Managed::DictionarySet(remote->m_RemoteDataSources, ads->m_CRCName, ads);
    ASSERT_EQ(remote->GetRemoteDataSetWithName("ads"), ads);
    MakeAds();
    m_Ads->m_RemoteDataName = S("ads");
    AdFrameworkInterface::NativeCalls().clear();
    Frames(1); // Start
    EXPECT_TRUE(Logged("Registering for remote data callback"));
    const std::string sent = R"(setNewData {"ads":{"premium":["currency_gems"]}})";
    EXPECT_EQ(AdFrameworkInterface::NativeCalls(), (std::vector<std::string>{sent}));

    AdFrameworkInterface::NativeCalls().clear();
    ads->DataHasNotChanged();
    ads->RemoteDataFailed();
    cRemoteData* other = New<cRemoteData>();
    other->m_CRCName = S("tweakables");
    other->DataHasChanged();
    EXPECT_EQ(AdFrameworkInterface::NativeCalls(), (std::vector<std::string>{sent, sent}));
    EXPECT_TRUE(Logged("Received callback as remote data has been processed - update the adFramework!"));
}

// A rewarded video on the fake fyber (its answers from the bundle's ad-network settings): shown,
// completed, the to-game queue drained on "DrainMessageQueue", the queued-reward message, the
// currency server's delta as the reward message, and the payout through the store manager.
TEST_F(AdFrameworkManagerTest, RewardedVideoEndToEndOnTheFakeFyber)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Route answer;
    const std::string body =
        R"({"delta_of_coins":12,"currency_id":"g","currency_name":"currency_gems","latest_transaction_id":"t1"})";
    answer.body.assign(body.begin(), body.end());
    answer.holdAt = 0;
    server.Serve("/vcs", answer);
    std::ofstream(m_Folder + "/" + AdFrameworkInterface::kAdNetworkSettingsFile)
        << "fyber.rewardedVideoShow = completed\nfyber.currencyServer = " << server.Url("/vcs") << "\n";
    AdFramework::SetDeltaOfCoinsDelayForTesting(0.0);
    MakeAds();
    AdFrameworkInterface::SetNewData(S(R"({"ads":{"videos":{"networks":["fyber"],"locations":{"MainMenu":{"limit":-1}},
        "currencies":{"nonpremium":{}}},"premium":["currency_gems"]}})"));
    Frames(2);
    // Past the cache retry: the network caches its video.
    s_AdTestNow += 61 * kAdTestSecond;
    AdFramework::Controller::GetAdController().CRCXmlUpdate();
    Frames(2);
    ASSERT_TRUE(m_Ads->CanShowRewardedVideo(S("MainMenu")));
    ASSERT_TRUE(m_Ads->ShowRewardedVideo(S("MainMenu"), S("currency_gems")));
    EXPECT_TRUE(m_Ads->IsActive());

    // The currency server's answer is held until the queued-reward message has been seen, so the
    // reward message cannot come in the same frame on a loaded machine.
    bool sawQueued = false;
    for (int i = 0; i < 2000 && m_Ads->PendingRewards().empty(); ++i)
    {
        Foundation::RunLoop::Main().RunOnce(0.005);
        Frames(1);
        if (!sawQueued && T(m_Ads->GetQueuedString()) == "currency_gems")
        {
            sawQueued = true;
            server.ReleaseHold();
        }
    }
    EXPECT_TRUE(sawQueued) << "the queued-reward message came first";
    ASSERT_EQ(m_Ads->PendingRewards().size(), 1u);
    EXPECT_TRUE(Logged(R"(AdFramework - reward given callback - message: {"currency_gems":12.00})"));
    EXPECT_EQ(m_Ads->GetQueuedString(), nullptr);
    EXPECT_TRUE(Gifts().empty());
    Frames(182);
    EXPECT_EQ(Gifts(), (std::vector<std::string>{"currency_gems 12 Advert Reward"}));
    ASSERT_EQ(m_Notifications->GetQueuedCount(), 1);
    EXPECT_EQ(m_Notifications->GetQueued(0).multiplier, nullptr);
    EXPECT_FALSE(m_Ads->IsActive());
    EXPECT_EQ(server.Requests().size(), 1u);
}
