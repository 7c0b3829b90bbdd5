/*
 * Drives both ad clients through their public calls, with settings given as text, and compares the
 * recorded delegate events in order. The fixture resets the run loop and the clients around each
 * test, because their state is shared by the whole process. A test calls a client, pumps the run
 * loop so that the posted events run, and then looks at the recorder. The currency parser is
 * called directly with bodies, so no server is needed.
 */
#include "Platform/AdNetworks/AdNetworkSettings.h"
#include "Platform/AdNetworks/Chartboost.h"
#include "Platform/AdNetworks/Fyber.h"
#include "Platform/Foundation/JSONSerialization.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AdNetworks;

namespace
{
// Tests that leave out Settings run on the clients' defaults, which the reset in SetUp brings
// back.
class AdNetworksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Foundation::RunLoop::Main().Reset();
        ResetAdNetworks();
    }
    // The same reset again, so that nothing a test left behind reaches the next one. The recorders
    // live on the test's stack and are gone by now, so an event still queued for them must not
    // run.
    void TearDown() override { SetUp(); }

    // Each call replaces the earlier settings as a whole; keys left out go back to their defaults.
    // The ASSERT only leaves this helper, so after a parse failure the test itself runs on.
    void Settings(const std::string& text)
    {
        Foundation::SettingsFile settings;
        ASSERT_TRUE(settings.Parse(text));
        SetAdNetworkSettings(settings);
    }

    // Events post further events, so one turn is not enough: a Fyber interstitial needs one for
    // the shown event and a later one for the dismissal. The loop stops when a turn reports no
    // work, and after 100 turns at the latest, so events that keep posting cannot hang the test.
    void Pump()
    {
        for (int i = 0; i < 100 && Foundation::RunLoop::Main().RunOnce(0.0) > 0; ++i)
        {
        }
    }
};

// Questions and events go into one list, so a test can check that the question came before the
// display. The interstitial questions are not overridden and answer yes without leaving an entry.
struct RecordingChartboost : ChartboostDelegate
{
    std::vector<std::string> events;
    // The answer to shouldDisplayRewardedVideo; a test sets it to false to refuse a video.
    bool display = true;
    bool shouldDisplayRewardedVideo(const std::string&) override
    {
        events.push_back("should display video");
        return display;
    }
    void didCacheInterstitial(const std::string& l) override { events.push_back("cached interstitial " + l); }
    void didFailToLoadInterstitial(const std::string&, int) override { events.push_back("interstitial failed"); }
    void didDisplayInterstitial(const std::string&) override { events.push_back("displayed"); }
    void didCloseInterstitial(const std::string&) override { events.push_back("closed"); }
    void didClickInterstitial(const std::string&) override { events.push_back("clicked"); }
    void didDismissInterstitial(const std::string&) override { events.push_back("dismissed"); }
    void didCacheRewardedVideo(const std::string&) override { events.push_back("cached video"); }
    void didDisplayRewardedVideo(const std::string&) override { events.push_back("video displayed"); }
    void didCompleteRewardedVideo(const std::string&, int reward) override
    {
        events.push_back("completed " + std::to_string(reward));
    }
    void didCloseRewardedVideo(const std::string&) override { events.push_back("video closed"); }
    void didDismissRewardedVideo(const std::string&) override { events.push_back("video dismissed"); }
};

// Serves as both delegates with one list. Statuses and reasons are kept as numbers, so "status 2"
// is an aborted engagement and "dismissed 0" a close by the user.
struct RecordingFyber : FyberInterstitialDelegate, FyberVideoDelegate
{
    std::vector<std::string> events;
    void canShowInterstitial(bool can) override { events.push_back(can ? "can show" : "cannot show"); }
    void interstitialDidShow() override { events.push_back("shown"); }
    void interstitialDidDismiss(int reason) override { events.push_back("dismissed " + std::to_string(reason)); }
    void interstitialDidFail(const std::string&) override { events.push_back("failed"); }
    void didReceiveOffers(bool available) override { events.push_back(available ? "offers" : "no offers"); }
    void engagementStatusChanged(int status) override { events.push_back("status " + std::to_string(status)); }
};
} // namespace

TEST_F(AdNetworksTest, ChartboostAnswersLaterAndShowsWhatItCached)
{
    RecordingChartboost delegate;
    Chartboost::CacheInterstitial("default"); // not started: nothing
    Chartboost::StartWithAppId("app", "signature", &delegate);
    Chartboost::CacheInterstitial("default");
    // Checked before Pump: the answer must not arrive from within the call that asked for it.
    EXPECT_TRUE(delegate.events.empty());
    Pump();
    ASSERT_TRUE(Chartboost::HasInterstitial("default"));
    Chartboost::ShowInterstitial("default");
    // Showing uses up the cached interstitial at once, before the displayed event has run.
    EXPECT_FALSE(Chartboost::HasInterstitial("default"));
    Pump();
    EXPECT_EQ((std::vector<std::string>{"cached interstitial default", "displayed", "closed", "dismissed"}), delegate.events);

    // Changes the settings in mid-session without a new start; the requests that follow must
    // already obey them.
    Settings("chartboost.interstitial = failed\nchartboost.reward = 7\nchartboost.rewardedVideoShow = completed\n");
    delegate.events.clear();
    Chartboost::CacheInterstitial("default");
    Chartboost::ShowInterstitial("default"); // nothing cached: nothing happens
    Chartboost::CacheRewardedVideo("default");
    Pump();
    Chartboost::ShowRewardedVideo("default");
    Pump();
    // The 7 comes from chartboost.reward. The refused show leaves no entry between the failed
    // interstitial and the cached video.
    EXPECT_EQ((std::vector<std::string>{"interstitial failed", "cached video", "should display video", "video displayed",
                                        "completed 7", "video closed", "video dismissed"}),
              delegate.events);
    // Two of the three requests count: the one before the start is ignored, while the one that
    // failed to load is included.
    EXPECT_EQ(2, Chartboost::InterstitialCacheRequests());
}

TEST_F(AdNetworksTest, ChartboostVideoThatTheDelegateRefusesOrTheUserAbortsPaysNothing)
{
    RecordingChartboost delegate;
    Settings("chartboost.rewardedVideoShow = aborted\n");
    Chartboost::StartWithAppId("app", "signature", &delegate);
    Chartboost::CacheRewardedVideo("default");
    Pump();
    delegate.display = false;
    // The delegate is asked and says no, so only the question is recorded and the video stays
    // cached.
    Chartboost::ShowRewardedVideo("default");
    Pump();
    EXPECT_TRUE(Chartboost::HasRewardedVideo("default")); // kept for later
    delegate.display = true;
    Chartboost::ShowRewardedVideo("default");
    Pump();
    // The question appears twice, once refused and once granted. No "completed" entry stands
    // between displayed and closed, because an aborted video pays no reward.
    EXPECT_EQ((std::vector<std::string>{"cached video", "should display video", "should display video", "video displayed",
                                        "video closed", "video dismissed"}),
              delegate.events);
}

TEST_F(AdNetworksTest, FyberEngagementReportsItsStatusesBySettings)
{
    const struct
    {
        const char* show;
        std::vector<std::string> events;
    } cases[] = {
        {"completed", {"offers", "status 0", "status 1"}},
        {"aborted", {"offers", "status 0", "status 2"}},
        {"error", {"offers", "status 3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.show);
        // All three cases run inside one test, so the fixture's reset does not come between them.
        // Without this one the second round would still hold the first round's delegate. It has to
        // precede Settings, since it puts the defaults back.
        ResetAdNetworks();
        Settings(std::string("fyber.rewardedVideoShow = ") + c.show + "\n");
        RecordingFyber delegate;
        const std::string identifier = Fyber::Start("app-1", "token-secret");
        // The identifier is built from the app id and a count, here "session-app-1-1"; the search
        // makes sure no part of the token slipped in.
        EXPECT_EQ(std::string::npos, identifier.find("secret"));
        EXPECT_FALSE(Fyber::StartEngagement(nullptr)); // no offers yet
        Fyber::RequestVideoOffers(&delegate);
        Pump();
        // True for the "error" case as well, because an offer was there to start; the failure
        // shows only in the recorded status 3.
        EXPECT_TRUE(Fyber::StartEngagement(nullptr));
        Pump();
        EXPECT_EQ(c.events, delegate.events);
    }
}

TEST_F(AdNetworksTest, FyberInterstitialAvailabilityAndShow)
{
    RecordingFyber delegate;
    Settings("fyber.interstitial = unavailable\n");
    Fyber::Start("app", "token");
    Fyber::CheckInterstitialAvailable(&delegate);
    Pump();
    // The delegate was kept although the answer was no, so it hears "failed" here instead of
    // nothing.
    Fyber::ShowInterstitial(nullptr);
    Pump();
    Settings("fyber.interstitial = available\n");
    // Availability is decided when it is asked for, so the new settings take effect only through a
    // second check.
    Fyber::CheckInterstitialAvailable(&delegate);
    Pump();
    Fyber::ShowInterstitial(nullptr);
    Pump();
    EXPECT_EQ((std::vector<std::string>{"cannot show", "failed", "can show", "shown", "dismissed 0"}), delegate.events);
}

TEST_F(AdNetworksTest, CurrencyServerAnswersAreCheckedMemberByMember)
{
    // The accepted rows mark the lower edge: a delta of 0 and empty texts pass. The refused ones
    // each break one rule, such as a negative delta, a boolean for a number, a missing member, a
    // wrong type, or text after the object.
    const struct
    {
        const char* body;
        bool ok;
    } cases[] = {
        {R"({"delta_of_coins":2.5,"currency_id":"id","currency_name":"coins","latest_transaction_id":"t"})", true},
        {R"({"delta_of_coins":0,"currency_id":"","currency_name":"","latest_transaction_id":""})", true},
        {R"({"delta_of_coins":-1,"currency_id":"id","currency_name":"coins","latest_transaction_id":"t"})", false},
        {R"({"delta_of_coins":true,"currency_id":"id","currency_name":"coins","latest_transaction_id":"t"})", false},
        {R"({"delta_of_coins":1,"currency_name":"coins","latest_transaction_id":"t"})", false},
        {R"({"delta_of_coins":1,"currency_id":"id","currency_name":["coins"],"latest_transaction_id":"t"})", false},
        {R"({"delta_of_coins":1,"currency_id":"id","currency_name":"coins","latest_transaction_id":7})", false},
        {R"({"delta_of_coins":1,"currency_id":"id","currency_name":"coins","latest_transaction_id":"t"} extra)", false},
        {"[1]", false},
        {"", false},
    };
    // Nesting past the readers' limit is refused whatever the members say.
    const auto nested = [](int depth)
    {
        // Puts `depth` nested arrays into an extra member "x", which the parser does not read by
        // name. The required members are valid, so only the nesting can cause a refusal.
        return R"({"delta_of_coins":1,"currency_id":"id","currency_name":"coins","latest_transaction_id":"t","x":)" +
               std::string(size_t(depth), '[') + std::string(size_t(depth), ']') + "}";
    };
    // The outer object takes one level itself. With limit - 1 arrays the depth is exactly the
    // limit and passes; with as many arrays as the limit it is one level too deep.
    for (const auto& [body, ok] : {std::pair{nested(Foundation::kJSONMaxNestingDepth - 1), true},
                                   std::pair{nested(Foundation::kJSONMaxNestingDepth), false}})
    {
        SCOPED_TRACE(body.size());
        double delta = -9.0;
        std::string id, name, transaction, error;
        EXPECT_EQ(ok, Fyber::ParseDeltaOfCoins(body, delta, id, name, transaction, error));
        EXPECT_EQ(ok, error.empty());
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        // The parser refuses negative deltas, so -9 cannot come from a body; finding it again
        // proves the output was not written.
        double delta = -9.0;
        std::string id, name, transaction, error;
        EXPECT_EQ(c.ok, Fyber::ParseDeltaOfCoins(c.body, delta, id, name, transaction, error));
        if (c.ok)
            EXPECT_TRUE(error.empty());
        else
        {
            EXPECT_FALSE(error.empty());
            EXPECT_DOUBLE_EQ(-9.0, delta); // nothing is half taken
        }
    }
    // A name of 300 bytes is over the 256 allowed for a text, though the body as a whole is far
    // below its own limit.
    const std::string longName = std::string(R"({"delta_of_coins":1,"currency_id":"id","currency_name":")") +
                                 std::string(300, 'n') + R"(","latest_transaction_id":"t"})";
    double delta = 0.0;
    std::string id, name, transaction, error;
    EXPECT_FALSE(Fyber::ParseDeltaOfCoins(longName, delta, id, name, transaction, error));
    // 65536 + 1 bytes, the smallest size over the limit for a whole body.
    EXPECT_FALSE(Fyber::ParseDeltaOfCoins(std::string(Fyber::kMaxCurrencyAnswerBytes + 1, ' '), delta, id, name,
                                          transaction, error));
}

TEST_F(AdNetworksTest, CurrencyRequestWithoutAServerFailsLater)
{
    struct Currency : FyberCurrencyDelegate
    {
        std::string outcome;
        void didReceiveDeltaOfCoins(double, const std::string&, const std::string&, const std::string&) override
        {
            outcome = "delta";
        }
        void deltaOfCoinsFailed(const std::string& error) override { outcome = "failed: " + error; }
    } delegate;
    // Fyber was not started here; the currency request does not depend on it.
    Fyber::RequestDeltaOfCoins(&delegate);
    // Even a failure known at once is delivered only by the run loop, so nothing may be recorded
    // before Pump.
    EXPECT_TRUE(delegate.outcome.empty());
    Pump();
    EXPECT_EQ("failed: no currency server", delegate.outcome);
}
