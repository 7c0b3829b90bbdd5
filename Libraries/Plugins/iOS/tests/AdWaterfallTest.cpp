/*
 * Drives ad requests from the entry points through the controller to Fyber, Chartboost and the
 * banner, then checks the flags, timers and messages they leave. Work passes through a main-thread
 * queue and a to-game queue, so a test pumps the run loop and drains before it reads a result.
 * Taking the messages empties their queue, which is why a test often discards the earlier ones
 * just before the step it looks at. Settings text picks how each network behaves, a loopback
 * server plays the Fyber currency server, and time moves when a test steps the fixture's clock.
 */
#include "Libraries/Plugins/iOS/AdFramework/AdFrameworkFeedback.h"
#include "Libraries/Plugins/iOS/tests/AdFrameworkTestFixture.h"
#include "Platform/AdNetworks/Chartboost.h"
#include "Platform/AdNetworks/Fyber.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/iAd/AdViews.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using AdFramework::Controller::kChartboost;
using AdFramework::Controller::kFyber;
using AdFramework::Controller::kInterstitial;
using AdFramework::Controller::kRewardedVideo;

namespace
{
class AdWaterfallTest : public AdFrameworkTest
{
protected:
    // Takes the whole queue, so messages for other methods are gone as well. A test that checks
    // several methods takes the messages once and filters them with TextsFor.
    std::vector<std::string> Rewards() { return TextsFor(TakeMessages(), "OnReward"); }

    // Pumps and drains until the waiting flag is `waiting` (the currency server answers on its
    // own thread).
    void WaitForWaiting(bool waiting)
    {
        // Gives up after 2000 turns without reporting it, so a wait that never changes cannot hang
        // the run, but the caller has to check the flag or its effects afterwards.
        for (int i = 0; i < 2000 && controller.m_bWaitingForVideoReward != waiting; ++i)
        {
            Foundation::RunLoop::Main().RunOnce(0.01);
            Drain();
        }
    }

    // The body is copied byte for byte, so broken JSON and oversized text are served exactly as
    // written.
    static LoopbackHttpServer::Route Answer(const std::string& body, int status = 200)
    {
        LoopbackHttpServer::Route route;
        route.body.assign(body.begin(), body.end());
        route.status = status;
        return route;
    }
};
} // namespace

// Fyber comes first in the sample's interstitial list, so it is the network to be passed over
// here, and chartboost is the one left to show.
TEST_F(AdWaterfallTest, NotReadyNetworkIsSkippedAndTheNextOneShows)
{
    StartFramework();
    CacheEverything();
    ASSERT_TRUE(controller.m_bInterstitialCached);
    // Done after CacheEverything, so it is fyber's init state and not a missing ad that makes the
    // waterfall move on.
    AdFramework::SetFyberInitState(AdFramework::Feedback::kInitFailed, "test");
    // The cache request after the show finds nothing.
    SetNetworkSettings("chartboost.interstitial = failed\n");
    // The chartboost ad cached before the settings changed is still there to be shown; the new
    // setting affects the request that follows.
    ASSERT_TRUE(_AdFramework_showInterstitial("PauseQuit"));
    EXPECT_TRUE(_AdFramework_isActive());
    PumpAndDrain();
    EXPECT_FALSE(_AdFramework_isActive());
    EXPECT_TRUE(controller.m_bHaveAdShownTime); // chartboost showed it
    // The value also tells which network showed: chartboost leaves 60, a fyber interstitial would
    // have left 4.
    EXPECT_FLOAT_EQ(60.0f, controller.m_fRetryCacheTimer);

    // Chartboost now has nothing either: the request ends as not shown.
    EXPECT_FALSE(AdNetworks::Chartboost::HasInterstitial("default"));
    // The first show set this flag. Unless it is cleared, the last check could not tell that the
    // second request showed nothing.
    controller.m_bHaveAdShownTime = false;
    controller.m_nAdDelayTime = 0;
    PumpAndDrain();
    // Accepted with true although neither network can deliver; the failure comes out later, when
    // the waterfall has run to its end.
    ASSERT_TRUE(controller.showInterstitial("PauseQuit"));
    PumpAndDrain();
    EXPECT_FALSE(controller.m_bBusy);
    EXPECT_FALSE(controller.m_bShowing);
    EXPECT_FALSE(controller.m_bHaveAdShownTime);
}

TEST_F(AdWaterfallTest, EmptyNetworkListEndsAtOnceNotShown)
{
    StartFramework(R"({"ads":{"interstitials":{"networks":[],"locations":{"A":{"limit":-1}}}}})");
    ASSERT_TRUE(controller.showInterstitial("A"));
    Pump();
    // The two flags end in different places: m_bShowing falls while the main run loop is pumped,
    // m_bBusy in a closure that the game runs when it drains. Between the two calls the request is
    // over but the game is still held.
    EXPECT_FALSE(controller.m_bShowing);
    EXPECT_TRUE(controller.m_bBusy); // until the game drains
    Drain();
    EXPECT_FALSE(controller.m_bBusy);
    EXPECT_FALSE(controller.m_bHaveAdShownTime);
}

TEST_F(AdWaterfallTest, CacheRetryComesFourSecondsAfterAFyberInterstitialAndSixtyAfterChartboost)
{
    StartFramework();
    CacheEverything();
    ASSERT_TRUE(_AdFramework_showInterstitial("PauseQuit")); // fyber is first and ready
    PumpAndDrain();
    EXPECT_TRUE(controller.m_bHaveAdShownTime);
    EXPECT_FLOAT_EQ(4.0f, controller.m_fRetryCacheTimer);
    // The clock has not moved since CacheEverything's tick, so the last tick time still equals it
    // and the four seconds count from now.
    EXPECT_EQ(s_Now, controller.m_lastTickTime);

    // Chartboost stands alone in this set, so it must be the one that shows. The 61 seconds that
    // CacheEverything steps are longer than either retry time, so the 4 left by the first half
    // cannot hold the caching back.
    StartFramework(R"({"ads":{"interstitials":{"networks":["chartboost"],"locations":{"A":{"limit":-1}},"adstimer":0}}})");
    CacheEverything();
    ASSERT_TRUE(_AdFramework_showInterstitial("A"));
    PumpAndDrain();
    EXPECT_FLOAT_EQ(60.0f, controller.m_fRetryCacheTimer);
}

TEST_F(AdWaterfallTest, RepeatedVideoActiveIsIgnoredAndAudioIsReportedOnceEachWay)
{
    StartFramework();
    TakeMessages();
    controller.SetVideoActive(true);
    controller.SetVideoActive(true);
    controller.SetVideoActive(false);
    // Three calls give two messages: "1" for the first true, nothing for the repeat, "0" for the
    // false.
    EXPECT_EQ((std::vector<std::string>{"1", "0"}), TextsFor(TakeMessages(), "OnAdAudio"));
}

TEST_F(AdWaterfallTest, ChartboostRewardedVideoPaysTheConfiguredAmountAsTheGameExpects)
{
    StartFramework();
    CacheEverything();
    ASSERT_TRUE(_AdFramework_canShowRewardedVideo("Continue"));
    TakeMessages();
    ASSERT_TRUE(_AdFramework_showRewardedVideo("Continue", "currency_microfilms"));
    PumpAndDrain();
    const std::vector<NativeMessage> messages = TakeMessages();
    // The amount comes from the "nonpremium" entry of the sample data, where currency_microfilms
    // is 3, and is written with two decimals.
    EXPECT_EQ((std::vector<std::string>{"{\"currency_microfilms\":3.00}"}), TextsFor(messages, "OnReward"));
    EXPECT_EQ((std::vector<std::string>{"1", "0"}), TextsFor(messages, "OnAdAudio"));
    for (const NativeMessage& message : messages)
        EXPECT_EQ("AdFrameworkManager", message.objectName);
    EXPECT_FALSE(_AdFramework_isActive());
    // One finished video is one view. An aborted one leaves the count at 0, as the fyber test with
    // the aborted setting checks.
    EXPECT_EQ(1, controller.m_RewardedVideoLocations.at("Continue").viewed);
    // The location belongs to the running request and is cleared with its end.
    EXPECT_TRUE(controller.m_VideoLocation.empty());
}

// Rewards are handed straight to the controller here, with no video shown, so the transaction ids
// alone decide what is paid.
TEST_F(AdWaterfallTest, RewardsPayOnceByTransactionAlsoAfterARestart)
{
    StartFramework();
    controller.m_VideoCurrency = "currency_gems";
    controller.SetVideoRewardReceived(5.0, "currency_gems", "tx-1");
    controller.SetVideoRewardReceived(5.0, "currency_gems", "tx-1");
    // The id "Chartboost" is not used up by a payment: both calls pay, while the second "tx-1"
    // above is dropped. Four calls therefore give three rewards, 5.00, 1.00 and 1.00.
    controller.SetVideoRewardReceived(1.0, "currency_gems", "Chartboost");
    controller.SetVideoRewardReceived(1.0, "currency_gems", "Chartboost");
    PumpAndDrain();
    EXPECT_EQ((std::vector<std::string>{"{\"currency_gems\":5.00}", "{\"currency_gems\":1.00}", "{\"currency_gems\":1.00}"}),
              Rewards());

    // Restart clears the controller and reopens the user defaults, so "tx-1" can be recognised
    // below only from the saved state.
    Restart();
    StartFramework();
    controller.SetVideoRewardReceived(5.0, "currency_gems", "tx-1");
    controller.SetVideoRewardReceived(7.0, "currency_gems", "tx-2");
    PumpAndDrain();
    EXPECT_EQ((std::vector<std::string>{"{\"currency_gems\":7.00}"}), Rewards());
}

TEST_F(AdWaterfallTest, AmountsOfConfiguredAndOtherCurrencies)
{
    StartFramework();
    // A configured amount replaces the delivered one and does not multiply it: 5 of
    // currency_coins, set to 25 in the sample data, pay 25.00 and not 125.00. Zero stays zero, and
    // a currency that is not configured is paid as delivered, 4 as 4.00.
    const struct
    {
        double coins;
        const char* currency;
        const char* text;
    } cases[] = {
        {5.0, "currency_coins", "{\"currency_coins\":25.00}"},
        {0.0, "currency_coins", "{\"currency_coins\":0.00}"},
        {4.0, "unlisted", "{\"unlisted\":4.00}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        controller.SetVideoRewardReceived(c.coins, c.currency, nullptr);
        PumpAndDrain();
        EXPECT_EQ((std::vector<std::string>{c.text}), Rewards());
    }
}

// A reward must not be lost while the game has no callback set. It waits in the save data under
// "vidrewardtokens" and goes out with the next reward of that currency.
TEST_F(AdWaterfallTest, RewardWithoutACallbackIsStoredAndAddedToTheNextOne)
{
    StartFramework();
    controller.rewardCallback = nullptr;
    controller.SetVideoRewardReceived(5.0, "currency_coins", nullptr);
    // The configured amount has already been applied: 25 is stored, not the 5 that was delivered.
    EXPECT_DOUBLE_EQ(25.0, controller.m_SaveData["vidrewardtokens"]["currency_coins"].asDouble());
    controller.SaveState();
    // The stored amount is part of the saved text too, so it does not depend on the process
    // staying alive.
    EXPECT_NE(std::string::npos, SavedState().find("\"vidrewardtokens\":{\"currency_coins\":25"));

    _AdFramework_setRewardCallbacks("AdFrameworkManager", "OnRewardQueued", "OnReward", "OnAdAudio");
    PumpAndDrain();
    TakeMessages();
    // A zero reward adds nothing of its own, so the message shows just the stored part: 0 + 25 =
    // 25.00.
    controller.SetVideoRewardReceived(0.0, "currency_coins", nullptr);
    PumpAndDrain();
    EXPECT_EQ((std::vector<std::string>{"{\"currency_coins\":25.00}"}), Rewards());
    // The stored entry goes once it is paid; if it stayed, the next reward would pay the 25 again.
    EXPECT_FALSE(controller.m_SaveData["vidrewardtokens"].isMember("currency_coins"));
}

TEST_F(AdWaterfallTest, NoNetworkForANonPremiumVideoReleasesTheGameWithZero)
{
    // Set before the start, so neither network has a video at any point of this test.
    SetNetworkSettings("chartboost.rewardedVideo = none\nfyber.rewardedVideo = unavailable\n");
    StartFramework();
    TakeMessages();
    // Not cached: the show call still proceeds and the waterfall ends as not shown.
    EXPECT_FALSE(_AdFramework_canShowRewardedVideo("Continue"));
    ASSERT_TRUE(_AdFramework_showRewardedVideo("Continue", "currency_microfilms"));
    PumpAndDrain();
    // The game waits for an answer to a non-premium video, so it is told 0.00 even though nothing
    // was shown.
    EXPECT_EQ((std::vector<std::string>{"{\"currency_microfilms\":0.00}"}), Rewards());
    EXPECT_FALSE(_AdFramework_isActive());
    // A premium currency gets nothing, only the end of busy.
    ASSERT_TRUE(_AdFramework_showRewardedVideo("Continue", "currency_gems"));
    PumpAndDrain();
    EXPECT_TRUE(Rewards().empty());
    EXPECT_FALSE(_AdFramework_isActive());
}

// For a non-premium currency the configured amount is paid when the video completes. The currency
// server is still asked, but its answer merely ends the wait.
TEST_F(AdWaterfallTest, FyberNonPremiumVideoPaysAtCompletionAndTheDeltaOnlyEndsTheSilentWait)
{
    LoopbackHttpServer server;
    // The answer's body waits for ReleaseHold, so the wait is still on when the test looks,
    // however quickly the server's thread runs.
    LoopbackHttpServer::Route answer =
        Answer(R"({"delta_of_coins":40,"currency_id":"c","currency_name":"currency_microfilms","latest_transaction_id":"t9"})");
    answer.holdAt = 0;
    server.Serve("/vcs", answer);
    SetNetworkSettings("fyber.currencyServer = " + server.Url("/vcs") + "\n");
    // No delay before the currency server is asked, so the few loop turns below are enough to
    // start the wait.
    AdFramework::SetDeltaOfCoinsDelayForTesting(0.0);
    StartFramework(R"({"ads":{"videos":{"networks":["fyber"],"locations":{"Continue":{}},
                      "currencies":{"nonpremium":{"currency_microfilms":3}}}}})");
    CacheEverything();
    ASSERT_TRUE(_AdFramework_canShowRewardedVideo("Continue"));
    TakeMessages();
    ASSERT_TRUE(_AdFramework_showRewardedVideo("Continue", "currency_microfilms"));
    // Single turns with a zero timeout carry the show to its end without waiting for the held
    // answer.
    for (int i = 0; i < 6; ++i)
    {
        Foundation::RunLoop::Main().RunOnce(0.0);
        Drain();
    }
    std::vector<NativeMessage> messages = TakeMessages();
    // OnRewardQueued carries the bare currency name, OnReward the JSON with the amount.
    EXPECT_EQ((std::vector<std::string>{"currency_microfilms"}), TextsFor(messages, "OnRewardQueued"));
    // Paid while the server's answer is still held, so the 3.00 can come from the configuration
    // alone and not from the delta of 40.
    EXPECT_EQ((std::vector<std::string>{"{\"currency_microfilms\":3.00}"}), TextsFor(messages, "OnReward"));
    EXPECT_TRUE(controller.m_bWaitingForVideoReward); // until the server answers
    EXPECT_FALSE(_AdFramework_canShowRewardedVideo("Continue"));
    server.ReleaseHold();
    WaitForWaiting(false);
    EXPECT_FALSE(controller.m_bWaitingForVideoReward);
    // The delta names the same currency, but paying its 40 on top of the 3 would reward one video
    // twice.
    EXPECT_TRUE(Rewards().empty());
    EXPECT_EQ(1u, server.Requests().size());
}

// A premium currency has no configured amount, so the server's delta is the payment and a refused
// answer means no payment. One good answer and seven bad ones run through the same steps.
TEST_F(AdWaterfallTest, FyberPremiumVideoIsPaidByTheDeltaAndABadAnswerEndsTheWaitUnpaid)
{
    LoopbackHttpServer server;
    server.Serve("/good", Answer(R"({"delta_of_coins":12,"currency_id":"g","currency_name":"currency_gems","latest_transaction_id":"t1"})"));
    // The first three each break one field: a delta given as text, a name given as a number, a
    // negative delta. The last two are not JSON objects at all. They carry "t2" and not the good
    // answer's "t1", because paid ids are saved across the restarts and a refusal must not come
    // from an id that was already paid.
    const char* kBad[] = {
        R"({"delta_of_coins":"12","currency_id":"g","currency_name":"currency_gems","latest_transaction_id":"t2"})",
        R"({"delta_of_coins":12,"currency_id":"g","currency_name":5,"latest_transaction_id":"t2"})",
        R"({"delta_of_coins":-1,"currency_id":"g","currency_name":"currency_gems","latest_transaction_id":"t2"})",
        R"([12])",
        "not json",
    };
    for (size_t i = 0; i < std::size(kBad); ++i)
        server.Serve("/bad" + std::to_string(i), Answer(kBad[i]));
    // The delta is a sound 12, but it comes with status 500 and must not be paid.
    server.Serve("/error", Answer(R"({"delta_of_coins":12})", 500));
    // 70 * 1024 spaces and the two braces make 71682 bytes, which still parse as an empty object.
    LoopbackHttpServer::Route huge = Answer(std::string(70 * 1024, ' ') + "{}");
    server.Serve("/huge", huge);
    // "premium" is a plain string here, while the sample data has a list. The limit is -1 and not
    // the sample's 5, as the same user defaults serve all eight paths.
    const char* kData = R"({"ads":{"videos":{"networks":["fyber"],"locations":{"Continue":{"limit":-1}},
                           "currencies":{"nonpremium":{}}},"premium":"currency_gems"}})";

    std::vector<std::string> paths = {"/good"};
    for (size_t i = 0; i < std::size(kBad); ++i)
        paths.push_back("/bad" + std::to_string(i));
    paths.push_back("/error");
    paths.push_back("/huge");
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        Restart();
        // The restart puts the reward check's delay back to its default.
        AdFramework::SetDeltaOfCoinsDelayForTesting(0.0);
        // Comes after Restart, which resets the ad networks and would drop an address set earlier.
        SetNetworkSettings("fyber.currencyServer = " + server.Url(path) + "\n");
        StartFramework(kData);
        CacheEverything();
        TakeMessages();
        ASSERT_TRUE(_AdFramework_showRewardedVideo("Continue", "currency_gems"));
        // The wait has to be seen starting first. The flag is still false right after the show
        // call, so waiting for false straight away would return before anything had happened.
        WaitForWaiting(true);
        EXPECT_EQ((std::vector<std::string>{"currency_gems"}), TextsFor(TakeMessages(), "OnRewardQueued"));
        WaitForWaiting(false);
        EXPECT_FALSE(controller.m_bWaitingForVideoReward);
        const std::vector<std::string> rewards = Rewards();
        if (path == "/good")
            EXPECT_EQ((std::vector<std::string>{"{\"currency_gems\":12.00}"}), rewards);
        else
            EXPECT_TRUE(rewards.empty());
        // Holds for the refused answers as well: an unpaid video must still release the game.
        EXPECT_FALSE(_AdFramework_isActive());
    }
}

TEST_F(AdWaterfallTest, FyberAbortedVideoCountsAsShownAndPaysZero)
{
    SetNetworkSettings("fyber.rewardedVideoShow = aborted\n");
    // Chartboost is listed second with a video to give. If the aborted one counted as not shown,
    // the waterfall would go on to it and the reward would be 3.00 and not 0.00.
    StartFramework(R"({"ads":{"videos":{"networks":["fyber","chartboost"],"locations":{"Continue":{}},
                      "currencies":{"nonpremium":{"currency_microfilms":3}}}}})");
    CacheEverything();
    TakeMessages();
    ASSERT_TRUE(_AdFramework_showRewardedVideo("Continue", "currency_microfilms"));
    PumpAndDrain();
    EXPECT_EQ((std::vector<std::string>{"{\"currency_microfilms\":0.00}"}), Rewards());
    EXPECT_FALSE(_AdFramework_isActive());
    // Shown as far as the waterfall is concerned, but not counted as a view of the location.
    EXPECT_EQ(0, controller.m_RewardedVideoLocations.at("Continue").viewed);
}

TEST_F(AdWaterfallTest, BannerWithoutAnimationsShowsAndHidesAtOnce)
{
    StartFramework();
    // With both times at zero the sliding states are skipped: the banner goes from 0 to 3 when its
    // ad loads, and from 3 to 0 when it is hidden.
    _AdFramework_setBannerTransitionTimes(0.0f, 0.0f);
    ASSERT_TRUE(_AdFramework_showAdBanner("MainMenu", true));
    // Refused because the location is not in the "banners" list. The request for "MainMenu" stays
    // in force, as the load below shows.
    EXPECT_FALSE(_AdFramework_showAdBanner("Elsewhere", true));
    AdFramework::BannerStatus status = AdFramework::GetBannerStatus();
    ASSERT_NE(nullptr, status.bannerView);
    EXPECT_EQ(0, status.bannerState); // no ad yet
    // The show call alone leaves the banner in state 0; the arriving ad is what brings it up. The
    // status is a copy, so it is fetched again after each step.
    status.bannerView->DeliverLoad();
    status = AdFramework::GetBannerStatus();
    EXPECT_EQ(3, status.bannerState);
    EXPECT_FALSE(status.bannerView->Hidden());
    EXPECT_FLOAT_EQ(25.0f, status.bannerView->Center().y); // h / 2 at the top
    _AdFramework_hideAdBanner();
    status = AdFramework::GetBannerStatus();
    EXPECT_EQ(0, status.bannerState);
    EXPECT_TRUE(status.bannerView->Hidden());
}

// With transition times set, each slide lasts until CompletePendingAnimations ends it, so the
// states in between can be read without real time passing.
TEST_F(AdWaterfallTest, BannerSlidesOutAtTheTopAndInAtTheBottom)
{
    StartFramework();
    _AdFramework_setBannerTransitionTimes(0.5f, 0.5f);
    ASSERT_TRUE(_AdFramework_showAdBanner("MainMenu", true));
    AdFramework::GetBannerStatus().bannerView->DeliverLoad();
    EXPECT_EQ(2, AdFramework::GetBannerStatus().bannerState);
    UIKit::View::CompletePendingAnimations();
    ASSERT_EQ(3, AdFramework::GetBannerStatus().bannerState);

    std::vector<int> states;
    // One call moves a shown banner to the other edge in two slides: state 1 while it leaves the
    // top, 2 while it enters at the bottom, 3 when it rests. The first completion starts the
    // second slide, so the state is read after each.
    ASSERT_TRUE(_AdFramework_showAdBanner("MainMenu", false));
    states.push_back(AdFramework::GetBannerStatus().bannerState);
    UIKit::View::CompletePendingAnimations();
    states.push_back(AdFramework::GetBannerStatus().bannerState);
    UIKit::View::CompletePendingAnimations();
    states.push_back(AdFramework::GetBannerStatus().bannerState);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), states);
    const AdFramework::BannerStatus status = AdFramework::GetBannerStatus();
    EXPECT_FALSE(status.bannerAtTop);
    const float screenHeight = UIKit::Screen::Main()->Bounds().size.height;
    // At the bottom the centre lies 25, half the banner's height, above the screen's lower edge.
    EXPECT_FLOAT_EQ(screenHeight - 25.0f, status.bannerView->Center().y);
}

TEST_F(AdWaterfallTest, LosingTheAdHidesAShownBanner)
{
    StartFramework();
    ASSERT_TRUE(_AdFramework_showAdBanner("MainMenu", false));
    // The view outlives the failure below and takes a second load, so the pointer stays good for
    // the whole test.
    iAd::BannerView* view = AdFramework::GetBannerStatus().bannerView;
    view->DeliverLoad();
    ASSERT_EQ(3, AdFramework::GetBannerStatus().bannerState);
    view->DeliverFailure("gone");
    EXPECT_EQ(0, AdFramework::GetBannerStatus().bannerState);
    EXPECT_TRUE(view->Hidden());
    // The ad's full-screen action reports audio like a video.
    TakeMessages();
    view->DeliverLoad();
    ASSERT_TRUE(view->BeginAction(true));
    view->FinishAction();
    EXPECT_EQ((std::vector<std::string>{"1", "0"}), TextsFor(TakeMessages(), "OnAdAudio"));
}

TEST_F(AdWaterfallTest, StartUpSetsTheReceiverFirstAndMovesBothNetworksToSucceeded)
{
    EXPECT_EQ(AdFramework::Feedback::kInitNotCalled, AdFramework::sState[0].state);
    // Init is called directly because StartFramework would already have stopped the update timer
    // and drained the queues.
    _AdFramework_init("AdFrameworkManager", "fyber-app", "fyber-token-secret", "cb-app", "cb-signature-secret");
    // A closure for the game posted at start-up is announced to the receiver and runs at the
    // first drain.
    bool ran = false;
    QuilAppTrunk::Async::sToGameQueue.post([&] { ran = true; });
    Pump();
    const std::vector<NativeMessage> messages = TakeMessages();
    // The message merely asks the game to drain; the closure itself waits in the to-game queue
    // until Drain runs it.
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("AdFrameworkManager", messages[0].objectName);
    EXPECT_EQ("DrainMessageQueue", messages[0].methodName);
    Drain();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(AdFramework::HasUpdateTimer());
    // Entry 0 of sState is Fyber and entry 1 is Chartboost.
    EXPECT_EQ("Fyber", AdFramework::sState[0].name);
    EXPECT_EQ(AdFramework::Feedback::kInitSucceeded, AdFramework::sState[0].state);
    EXPECT_EQ(AdFramework::Feedback::kInitSucceeded, AdFramework::sState[1].state);
    EXPECT_EQ("Chartboost initialised", AdFramework::sState[1].message);
    // The token and the signature given to init both contain "secret", so this one search finds
    // either of them in a state's message.
    for (const AdFramework::sInitState& state : AdFramework::sState)
        EXPECT_EQ(std::string::npos, state.message.find("secret"));
    EXPECT_TRUE(controller.m_bNetworkReady[kFyber]);
    EXPECT_TRUE(controller.m_bNetworkReady[kChartboost]);
    EXPECT_TRUE(AdNetworks::Chartboost::IsStarted());
    EXPECT_FALSE(AdNetworks::Fyber::ShowsPayoffNotification());
    _AdFramework_kill();
    Pump();
    EXPECT_FALSE(AdFramework::HasUpdateTimer());
}

TEST_F(AdWaterfallTest, InitStateNamesAndRewardText)
{
    EXPECT_STREQ("init not called", AdFramework::Feedback::InitStateName(0));
    EXPECT_STREQ("init started", AdFramework::Feedback::InitStateName(1));
    EXPECT_STREQ("init failed", AdFramework::Feedback::InitStateName(2));
    EXPECT_STREQ("init succeeded", AdFramework::Feedback::InitStateName(3));
    // A number past the last state still gets a readable name.
    EXPECT_STREQ("STATE NOT RECOGNISED", AdFramework::Feedback::InitStateName(4));
    char text[64];
    AdFramework::FormatRewardText(3.0, "currency_microfilms", text, sizeof text);
    // The text takes 28 characters and its ending null, well inside the 64 of the buffer. The
    // amount is written as passed; no configuration is looked up here.
    EXPECT_STREQ("{\"currency_microfilms\":3.00}", text);
    AdFramework::FormatRewardText(25.0, "currency_gems", text, sizeof text);
    EXPECT_STREQ("{\"currency_gems\":25.00}", text);
}
