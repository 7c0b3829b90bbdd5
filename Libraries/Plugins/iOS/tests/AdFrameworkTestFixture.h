#pragma once
// The ad framework's test set-up: standard user defaults of the test's own (reopened by Restart,
// as a new process would), the recording system log, a steady clock the test steps, a clean main
// run loop, both ad-network clients at their settings' defaults, and the framework's process-wide
// state (controller, queues, timer, delegates, banner) reset around each test.

#include "Libraries/Plugins/iOS/AdFramework/AdController.h"
#include "Libraries/Plugins/iOS/AdFramework/AdFrameworkEntryPoints.h"
#include "Libraries/Plugins/iOS/AdFramework/AdNetworkGlue.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Platform/AdNetworks/AdNetworkSettings.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/View.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// An "ads" document with both networks for both kinds of ads.
inline const char* kSampleAdsData = R"({"ads":{
  "interstitials":{"networks":["fyber","chartboost"],
    "locations":{"PauseQuit":{"limit":-1,"period":30},"ResultsQuit":{"limit":-1,"showevery":3},"Retry":{"limit":0}},
    "noadspaid":0,"adstimer":0},
  "videos":{"networks":["chartboost","fyber"],
    "locations":{"Continue":{"limit":5,"period":86400},"MainMenu":{}},
    "currencies":{"nonpremium":{"currency_microfilms":3,"currency_coins":25}}},
  "premium":["currency_gems"],
  "banners":{"locations":["MainMenu"],"noadspaid":1}}})";

class AdFrameworkTest : public ::testing::Test
{
protected:
    static constexpr int64_t kSecond = AdFramework::Controller::kNanosecondsPerSecond;
    static inline int64_t s_Now = 0;
    static int64_t Clock() { return s_Now; }

    AdFramework::Controller::cAdController& controller = AdFramework::Controller::GetAdController();

    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-adframework-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_SavedSink = Foundation::GetSystemLogSink();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Foundation::ClearRecordedSystemLog();
        s_Now = 5000 * kSecond;
        AdFramework::Controller::SetSteadyClockForTesting(&Clock);
        OpenDefaults();
        ResetProcessState();
    }

    void TearDown() override
    {
        ResetProcessState();
        AdFramework::Controller::SetSteadyClockForTesting(nullptr);
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        Foundation::SetSystemLogSink(m_SavedSink);
        Foundation::ClearRecordedSystemLog();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    // What a new process has: the saved user defaults and nothing else.
    void Restart()
    {
        // The controller saves at exit when it was initialised.
        if (controller.m_bInitialised)
            controller.SaveState();
        ResetProcessState();
        ASSERT_TRUE(m_Defaults->Synchronize());
        OpenDefaults();
    }

    // Runs the main run loop until nothing more is due now.
    void Pump()
    {
        for (int i = 0; i < 1000 && Foundation::RunLoop::Main().RunOnce(0.0) > 0; ++i)
        {
        }
    }

    // The game's side: drains the to-game queue as the script front does on "DrainMessageQueue".
    void Drain() { _AdFramework_drainMessageQueue(); }

    void PumpAndDrain()
    {
        for (int i = 0; i < 4; ++i)
        {
            Pump();
            Drain();
        }
    }

    std::vector<NativeMessage> TakeMessages() { return GetNativeMessageQueue().TakeQueuedForTesting(); }

    // The messages for `method`, texts only.
    std::vector<std::string> TextsFor(const std::vector<NativeMessage>& messages, const std::string& method)
    {
        std::vector<std::string> texts;
        for (const NativeMessage& message : messages)
            if (message.methodName == method)
                texts.push_back(message.text);
        return texts;
    }

    void SetNetworkSettings(const std::string& text)
    {
        Foundation::SettingsFile settings;
        ASSERT_TRUE(settings.Parse(text));
        AdNetworks::SetAdNetworkSettings(settings);
    }

    // init, the reward callbacks and the data, as the script front starts the framework; the
    // update timer is stopped again so that the test ticks the controller itself.
    void StartFramework(const char* adsData = kSampleAdsData)
    {
        _AdFramework_init("AdFrameworkManager", "fyber-app", "fyber-token-secret", "cb-app", "cb-signature-secret");
        _AdFramework_setRewardCallbacks("AdFrameworkManager", "OnRewardQueued", "OnReward", "OnAdAudio");
        if (adsData != nullptr)
            _AdFramework_setNewData(adsData);
        _AdFramework_kill();
        PumpAndDrain();
    }

    // Steps the clock past the cache retry and ticks: every used network caches.
    void CacheEverything()
    {
        s_Now += 61 * kSecond;
        controller.CRCXmlUpdate();
        PumpAndDrain();
    }

    std::string SavedState() { return Foundation::UserDefaults::Standard().ObjectForKey(AdFramework::Controller::kSaveDataKey)->Bytes(); }

    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;

private:
    void OpenDefaults()
    {
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
    }

    void ResetProcessState()
    {
        // Whatever is still in flight finishes against live objects first.
        for (int i = 0; i < 100 && UIKit::View::PendingAnimationCount() > 0; ++i)
            UIKit::View::CompletePendingAnimations();
        QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sMainThreadQueue);
        QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sToGameQueue);
        for (int i = 0; i < 100 && UIKit::View::PendingAnimationCount() > 0; ++i)
            UIKit::View::CompletePendingAnimations();
        AdFramework::ResetEntryPointsForTesting();
        Foundation::RunLoop::Main().Reset();
        QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sMainThreadQueue);
        QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sToGameQueue);
        AdFramework::ResetNetworkGlueForTesting();
        AdNetworks::ResetAdNetworks();
        controller.ResetForTesting();
        GetNativeMessageQueue().TakeQueuedForTesting();
        Foundation::RunLoop::Main().Reset();
    }

    Foundation::SystemLogSink m_SavedSink = Foundation::SystemLogSink::kSyslog;
};
