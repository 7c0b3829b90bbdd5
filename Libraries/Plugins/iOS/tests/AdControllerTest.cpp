/*
 * Tests the rules that decide whether an ad may be shown, the reading of the remote "ads" data,
 * and the state that outlives a restart. Many tests write the controller's fields directly and
 * move the fixture's clock s_Now instead of waiting, so limits can be checked to the exact second.
 * New data and payments go through queues, so a test has to drain them before it looks at the
 * result.
 */
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"
#include "Libraries/Plugins/iOS/tests/AdFrameworkTestFixture.h"
#include "Platform/Foundation/JSONSerialization.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using AdFramework::Controller::cAdController;
using AdFramework::Controller::kChartboost;
using AdFramework::Controller::kFyber;
using AdFramework::Controller::kInterstitial;
using AdFramework::Controller::kRewardedVideo;
using Limit = AdFramework::Controller::sAdControllerProperties::sAdLimit;

namespace
{
class AdControllerTest : public AdFrameworkTest
{
protected:
    // A game side that is ready for "Loc" as interstitial and video, launched 100 s ago.
    void MakeReady()
    {
        // 100 s since launch is well past the location's delay of 10 s. Both maps get the same
        // limit of 2 views, so one table of refusals can serve both kinds of ad.
        controller.m_launchTime = s_Now - 100 * kSecond;
        controller.m_bHaveInterstitialNetworks = true;
        controller.m_bHaveRewardedVideoNetworks = true;
        Limit limit;
        limit.limit = 2;
        limit.period = 30;
        limit.delay = 10;
        limit.vtime = s_Now;
        limit.reset = s_Now;
        controller.m_InterstitialLocations["Loc"] = limit;
        controller.m_RewardedVideoLocations["Loc"] = limit;
        controller.m_nAdDelayTime = 30;
    }

    // Returns after the queued work has run, so the caller can check the controller's fields at
    // once.
    void Feed(const std::string& text)
    {
        controller.OnNewData(text.c_str(), text.size());
        Drain();
    }
};

// One way to spoil the state that MakeReady builds, with the answer expected for each kind of ad.
// Rows that leave out the location use "Loc"; the rows about the location itself change nothing in
// the controller.
struct Refusal
{
    const char* name;
    std::function<void(cAdController&, int64_t now)> breakRule;
    bool interstitial; // refuses the interstitial
    bool video;        // refuses the video
    const char* location = "Loc";
};

// Each row misses its rule as narrowly as it can where numbers are involved: 9 s since launch
// against a delay of 10 s, 2 views against a limit of 2, a vtime one unit after now. The adstimer
// and the payment hold back interstitials only, and a future vtime holds back videos only.
const Refusal kRefusals[] = {
    {"busy", [](cAdController& c, int64_t) { c.m_bBusy = true; }, true, true},
    {"no networks", [](cAdController& c, int64_t) { c.m_bHaveInterstitialNetworks = c.m_bHaveRewardedVideoNetworks = false; }, true, true},
    {"empty location", [](cAdController&, int64_t) {}, true, true, ""},
    {"null location", [](cAdController&, int64_t) {}, true, true, nullptr},
    {"not configured", [](cAdController&, int64_t) {}, true, true, "Elsewhere"},
    {"delay not elapsed", [](cAdController& c, int64_t now) { c.m_launchTime = now - 9 * 1000000000ll; }, true, true},
    {"adstimer not elapsed",
     [](cAdController& c, int64_t now) {
         // 29 s since the last ad is one second short of the 30 s that MakeReady puts in
         // m_nAdDelayTime.
         c.m_bHaveAdShownTime = true;
         c.m_adShownTime = now - 29 * 1000000000ll;
     },
     true, false},
    {"limit 0", [](cAdController& c, int64_t) { c.m_InterstitialLocations["Loc"].limit = c.m_RewardedVideoLocations["Loc"].limit = 0; }, true, true},
    {"limit reached", [](cAdController& c, int64_t) { c.m_InterstitialLocations["Loc"].viewed = c.m_RewardedVideoLocations["Loc"].viewed = 2; }, true, true},
    {"payment with noadspaid 1", [](cAdController& c, int64_t) { c.m_bHavePayValueMoreThanZero = true; }, true, false},
    {"future vtime", [](cAdController& c, int64_t now) { c.m_InterstitialLocations["Loc"].vtime = c.m_RewardedVideoLocations["Loc"].vtime = now + 1; }, false, true},
};
} // namespace

TEST_F(AdControllerTest, EachRuleRefusesOnItsOwn)
{
    MakeReady();
    // Both answers must be true before any rule is broken; otherwise the refusals below could have
    // some other cause.
    EXPECT_TRUE(controller.IsReadyForInterstitial("Loc"));
    EXPECT_TRUE(controller.IsReadyForVideo("Loc"));
    for (const Refusal& refusal : kRefusals)
    {
        SCOPED_TRACE(refusal.name);
        // MakeReady does not undo what a row did, such as setting m_bBusy, so the controller is
        // reset first. Without that, one row's refusal would carry over to the next.
        controller.ResetForTesting();
        MakeReady();
        refusal.breakRule(controller, s_Now);
        // The flags say "refuses", so the expected readiness is their opposite.
        EXPECT_EQ(!refusal.interstitial, controller.IsReadyForInterstitial(refusal.location));
        EXPECT_EQ(!refusal.video, controller.IsReadyForVideo(refusal.location));
    }
}

TEST_F(AdControllerTest, LimitsAndPaymentsThatDoNotRefuse)
{
    MakeReady();
    // The changes in this test add up: each later check still runs with the unlimited location and
    // its 1000 views.
    controller.m_InterstitialLocations["Loc"].limit = -1;
    controller.m_InterstitialLocations["Loc"].viewed = 1000;
    EXPECT_TRUE(controller.IsReadyForInterstitial("Loc")); // -1 never blocks
    // A payment alone refuses the interstitial, as the table above shows; the next flag lifts that
    // refusal.
    controller.m_bHavePayValueMoreThanZero = true;
    controller.m_bShowInterstitialsAfterPayment = true;
    EXPECT_TRUE(controller.IsReadyForInterstitial("Loc")); // noadspaid 0
    controller.m_bHaveAdShownTime = true;
    // 30 s counts as elapsed, while the 29 s in the table does not, which fixes the boundary.
    controller.m_adShownTime = s_Now - 30 * kSecond;
    EXPECT_TRUE(controller.IsReadyForInterstitial("Loc")); // exactly the adstimer
}

TEST_F(AdControllerTest, ShowEveryThreeAcceptsTheFirstAndEveryThirdRequest)
{
    MakeReady();
    controller.m_InterstitialLocations["Loc"].showevery = 3;
    // MakeReady's limit of 2 would refuse the third accepted request, number 7, so the limit is
    // lifted.
    controller.m_InterstitialLocations["Loc"].limit = -1;
    std::string accepted;
    for (int request = 1; request <= 7; ++request)
    {
        const bool ok = controller.showInterstitial("Loc");
        accepted += ok ? '1' : '0';
        // A busy controller refuses every interstitial, so the flag is cleared by hand to let
        // showevery alone decide the next request.
        controller.m_bBusy = false;
    }
    // Requests 1, 4 and 7 are accepted. The refused ones in between must not count as views, so
    // viewed ends at 3 and not at 7.
    EXPECT_EQ("1001001", accepted);
    EXPECT_EQ(3, controller.m_InterstitialLocations["Loc"].viewed);
}

TEST_F(AdControllerTest, BannerIgnoresBusyAndFollowsPayment)
{
    // MakeReady is not called: the banner has to be ready with just its name in the list.
    controller.m_BannerLocations = {"MainMenu"};
    controller.m_bBusy = true;
    EXPECT_TRUE(controller.IsReadyForBanner("MainMenu"));
    EXPECT_FALSE(controller.IsReadyForBanner("Other"));
    EXPECT_FALSE(controller.IsReadyForBanner(nullptr));
    controller.m_bHavePayValueMoreThanZero = true;
    // A payment hides the banner until m_bShowBannersAfterPayment is set, the same pattern as for
    // interstitials but with a flag of its own.
    EXPECT_FALSE(controller.IsReadyForBanner("MainMenu"));
    controller.m_bShowBannersAfterPayment = true;
    EXPECT_TRUE(controller.IsReadyForBanner("MainMenu"));
}

TEST_F(AdControllerTest, NoAdsPaidIsReadOnlyAsAnInteger)
{
    // Only the integer 0 allows ads after a payment. A missing member and the string "0" both
    // count like 1. The first row sets the flags to true, so the second also proves that new data
    // turns them off again.
    const struct
    {
        const char* member;
        bool showAfterPayment;
    } cases[] = {
        {R"("noadspaid":0,)", true},
        {R"("noadspaid":1,)", false},
        {"", false},
        {R"("noadspaid":"0",)", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.member);
        // The member brings its own trailing comma, so the row with an empty string still gives
        // valid JSON.
        Feed(std::string(R"({"ads":{"interstitials":{)") + c.member + R"("networks":["fyber"]},"banners":{)" + c.member +
             R"("locations":["A"]}}})");
        EXPECT_EQ(c.showAfterPayment, controller.m_bShowInterstitialsAfterPayment);
        EXPECT_EQ(c.showAfterPayment, controller.m_bShowBannersAfterPayment);
    }
}

TEST_F(AdControllerTest, AdsDataDefaultsAndConversions)
{
    // A value other than 30 shows that a missing adstimer brings the default back and does not
    // keep the old setting.
    controller.m_nAdDelayTime = 5;
    Feed(R"({"ads":{
        "interstitials":{"networks":["fyber","unknown",7,"chartboost","fyber"],
          "locations":{"A":{"limit":2.7,"showevery":0},"B":{"limit":"x","period":-3.9},"C":5}},
        "videos":{"networks":["chartboost"],"locations":{"V":{}}},
        "premium":"currency_gems"}})");
    EXPECT_EQ(30, controller.m_nAdDelayTime); // adstimer missing
    // The unknown name and the number 7 are skipped, while the order and the repeated "fyber" are
    // kept.
    EXPECT_EQ((std::vector<int>{kFyber, kChartboost, kFyber}), controller.m_Networks[kInterstitial]);
    EXPECT_TRUE(controller.m_bNetworkUsed[kFyber][kInterstitial]);
    EXPECT_FALSE(controller.m_bNetworkUsed[kFyber][kRewardedVideo]);
    const Limit& a = controller.m_InterstitialLocations.at("A");
    EXPECT_EQ(2, a.limit); // a real is truncated
    EXPECT_EQ(30, a.period);
    EXPECT_EQ(1, a.showevery); // below 1 becomes 1
    EXPECT_EQ(s_Now, a.vtime);
    EXPECT_EQ(s_Now, a.reset);
    const Limit& b = controller.m_InterstitialLocations.at("B");
    EXPECT_EQ(1, b.limit); // not a number: the default
    // -3.9 is cut towards zero, and a negative period is taken as it is; only showevery is raised
    // to a minimum here.
    EXPECT_EQ(-3, b.period);
    EXPECT_EQ(1, controller.m_InterstitialLocations.at("C").limit); // not an object: all defaults
    const Limit& v = controller.m_RewardedVideoLocations.at("V");
    // An empty object gets the video defaults of 5 views in 86400 s, unlike the interstitial
    // defaults of 1 and 30 seen above.
    EXPECT_EQ(5, v.limit);
    EXPECT_EQ(86400, v.period);
    // "premium" counts only with "videos"."currencies".
    EXPECT_EQ((std::vector<std::string>{"premium"}), controller.m_PremiumCurrencies);
    EXPECT_TRUE(controller.m_bHaveInterstitialNetworks);
    EXPECT_TRUE(controller.m_bHaveRewardedVideoNetworks);

    Feed(R"({"ads":{"videos":{"currencies":{"nonpremium":{"c":25,"d":2.5,"e":"x"}}},"premium":["g1",3,"g2"]}})");
    // Now that "currencies" is present the premium list is read, and the number 3 in it is
    // skipped.
    EXPECT_EQ((std::vector<std::string>{"g1", "g2"}), controller.m_PremiumCurrencies);
    // 2.5 is truncated to 2. "x" is left out altogether, unlike a location's limit, which falls
    // back to a default.
    EXPECT_EQ((std::map<std::string, int32_t>{{"c", 25}, {"d", 2}}), controller.m_NonPremiumCurrencies);
    // The second document has no "interstitials", so the networks and locations of the first are
    // gone: new data replaces that part and does not add to it.
    EXPECT_FALSE(controller.m_bHaveInterstitialNetworks);
    EXPECT_TRUE(controller.m_InterstitialLocations.empty());
}

TEST_F(AdControllerTest, DocumentsWithoutTheAdsObjectOrThatDoNotParseChangeNothing)
{
    // Known data is applied first, so that "unchanged" can be told apart from "empty".
    Feed(kSampleAdsData);
    const auto networks = controller.m_Networks[kRewardedVideo];
    for (const char* text : {"not json", R"({"other":{}})", R"({"ads":[1,2]})", "[]", R"({"ads":{"videos":)"})
    {
        SCOPED_TRACE(text);
        Feed(text);
        EXPECT_EQ(networks, controller.m_Networks[kRewardedVideo]);
        EXPECT_EQ(2u, controller.m_RewardedVideoLocations.size());
        EXPECT_FALSE(controller.m_pPendingData);
    }
    // Nesting past the reader's limit is a text that does not parse, however valid it is.
    Feed(std::string(5000, '['));
    EXPECT_EQ(networks, controller.m_Networks[kRewardedVideo]);
    const auto nested = [](int depth)
    {
        // The "ads" part is valid at any depth, so the banner list becomes "Deep" exactly when the
        // whole text was accepted. The root object adds one level to the given number of arrays.
        return R"({"ads":{"banners":{"locations":["Deep"]}},"x":)" + std::string(size_t(depth), '[') +
               std::string(size_t(depth), ']') + "}";
    };
    const auto banners = controller.m_BannerLocations;
    // With the root object this is one level past the limit, so the banners must stay as they
    // were.
    Feed(nested(Foundation::kJSONMaxNestingDepth));
    EXPECT_EQ(networks, controller.m_Networks[kRewardedVideo]);
    EXPECT_EQ(banners, controller.m_BannerLocations);
    Feed(nested(Foundation::kJSONMaxNestingDepth - 1)); // with the root object: at the limit
    EXPECT_EQ((std::vector<std::string>{"Deep"}), controller.m_BannerLocations);
    // Comments are allowed, as the reader collects them.
    Feed("// configuration\n{\"ads\":{\"banners\":{\"locations\":[\"X\"]}}}");
    EXPECT_EQ((std::vector<std::string>{"X"}), controller.m_BannerLocations);
}

TEST_F(AdControllerTest, DataArrivingWhileShowingAppliesAfterFinished)
{
    Feed(kSampleAdsData);
    // While m_bShowing is set, new data must wait. The first Drain runs what is queued and the old
    // banner list still stands; only Finished and a second Drain bring in "Later".
    controller.m_bShowing = true;
    const std::string next = R"({"ads":{"banners":{"locations":["Later"]}}})";
    controller.OnNewData(next.c_str(), next.size());
    Drain();
    EXPECT_EQ((std::vector<std::string>{"MainMenu"}), controller.m_BannerLocations);
    controller.Finished();
    Drain();
    EXPECT_EQ((std::vector<std::string>{"Later"}), controller.m_BannerLocations);
    EXPECT_FALSE(controller.m_bBusy);
}

TEST_F(AdControllerTest, VideoLocationsMergeWithTheOldMapAndDroppedOnesDisappear)
{
    Feed(R"({"ads":{"videos":{"networks":["fyber"],"locations":{"Keep":{"period":100},"Drop":{}}}}})");
    // This reference points into the current map and must not be used after the next Feed, which
    // is why the entry is looked up again as merged.
    Limit& keep = controller.m_RewardedVideoLocations.at("Keep");
    keep.viewed = 3;
    keep.reset = s_Now + 50 * kSecond;
    keep.vtime = s_Now + 2 * kSecond;
    // This entry has a view count but is not in the next document, so it must vanish all the same.
    controller.m_InterstitialLocations["Inter"].viewed = 1;
    s_Now += 10 * kSecond;
    Feed(R"({"ads":{"videos":{"networks":["fyber"],"locations":{"Keep":{"period":20},"New":{}}}}})");
    ASSERT_EQ(2u, controller.m_RewardedVideoLocations.size());
    EXPECT_EQ(0u, controller.m_RewardedVideoLocations.count("Drop"));
    const Limit& merged = controller.m_RewardedVideoLocations.at("Keep");
    EXPECT_EQ(3, merged.viewed);
    // With T as the time of the first Feed, the old reset is T + 50 s and the new one would be T +
    // 10 s + 20 s = T + 30 s, so T + 30 s wins. For vtime, T + 2 s loses to the current T + 10 s.
    EXPECT_EQ(s_Now + 20 * kSecond, merged.reset); // the earlier of old reset and now + new period
    EXPECT_EQ(s_Now, merged.vtime);                // the later of old and new vtime
    EXPECT_EQ(20, merged.period);
    EXPECT_TRUE(controller.m_InterstitialLocations.empty());
}

TEST_F(AdControllerTest, LimitRefreshStartsAndEndsPeriods)
{
    Feed(kSampleAdsData);
    controller.m_lastTickTime = s_Now;
    controller.m_InterstitialLocations.at("PauseQuit").viewed = 1; // reset lies in the past
    Limit& video = controller.m_RewardedVideoLocations.at("Continue");
    video.viewed = 2;
    video.reset = s_Now + 10 * kSecond;
    // One second later the interstitial's reset time has passed, so its views go back to 0 and a
    // new period of 30 s starts from now. The video's reset is still 9 s away, so its 2 views
    // stay.
    s_Now += 1 * kSecond;
    controller.CRCXmlUpdate();
    PumpAndDrain();
    EXPECT_EQ(0, controller.m_InterstitialLocations.at("PauseQuit").viewed);
    EXPECT_EQ(s_Now + 30 * kSecond, controller.m_InterstitialLocations.at("PauseQuit").reset);
    EXPECT_EQ(2, controller.m_RewardedVideoLocations.at("Continue").viewed);
    // Now 11 s after the start, the video's reset at 10 s has passed as well.
    s_Now += 10 * kSecond;
    controller.CRCXmlUpdate();
    PumpAndDrain();
    EXPECT_EQ(0, controller.m_RewardedVideoLocations.at("Continue").viewed);
    // A changed video location asks for a save at the next update.
    EXPECT_TRUE(controller.m_bSaveNeeded);
}

TEST_F(AdControllerTest, VersionLineIsTheOnlyLineWithTheLogSwitchOff)
{
    StartFramework();
    CacheEverything();
    const std::vector<std::string> lines = Foundation::GetRecordedSystemLog();
    // An ASSERT is needed here because lines[0] is read next and must exist.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("AdFramework:controller: Version:2.1", lines[0]);
    for (const std::string& line : lines)
    {
        EXPECT_EQ(std::string::npos, line.find("secret"));
    }
}

TEST_F(AdControllerTest, VideoLimitsSurviveARestartAndARebootLeavesTheLocationReady)
{
    StartFramework();
    Limit& video = controller.m_RewardedVideoLocations.at("Continue");
    video.viewed = 2;
    video.vtime = s_Now;
    video.reset = s_Now + 86400 * kSecond;
    controller.SaveState();
    const std::string saved = SavedState();
    EXPECT_NE(std::string::npos, saved.find("\"videolimits\":{"));
    EXPECT_NE(std::string::npos, saved.find("\"Continue\":{\"reset\":"));

    // The same boot: counts and times come back.
    s_Now += 5 * kSecond;
    Restart();
    // With nullptr the start brings no ads data, so the entries checked below can come only from
    // the saved state.
    StartFramework(nullptr);
    const Limit& restored = controller.m_RewardedVideoLocations.at("Continue");
    EXPECT_EQ(2, restored.viewed);
    // 5000 s is the clock at the time of saving. The clock has since moved on by 5 s, so this
    // shows that the saved time was restored and not replaced by the time of the restart.
    EXPECT_EQ(5000 * kSecond, restored.vtime);
    EXPECT_EQ(5000 * kSecond + 86400 * kSecond, restored.reset);
    EXPECT_EQ(5, restored.limit);
    EXPECT_TRUE(controller.IsReadyForVideo("Continue") == false); // no networks yet
    _AdFramework_setNewData(kSampleAdsData);
    PumpAndDrain();
    // The location is in both the saved state and the new data, and the merge must keep its 2
    // views.
    EXPECT_EQ(2, controller.m_RewardedVideoLocations.at("Continue").viewed);
    EXPECT_TRUE(controller.IsReadyForVideo("Continue"));

    // A reboot: the clock starts again far behind the saved values.
    controller.SaveState();
    // The saved vtime of about 5000 s now lies far in the future, and a future vtime refuses a
    // video. The restored times must therefore be pulled back to no later than now for vtime and
    // one period of 86400 s ahead for reset, while the view count is kept.
    s_Now = 20 * kSecond;
    Restart();
    StartFramework();
    const Limit& rebooted = controller.m_RewardedVideoLocations.at("Continue");
    EXPECT_EQ(2, rebooted.viewed);
    EXPECT_LE(rebooted.vtime, s_Now);
    EXPECT_LE(rebooted.reset, s_Now + 86400 * kSecond);
    EXPECT_TRUE(controller.IsReadyForVideo("Continue"));
}

TEST_F(AdControllerTest, DamagedSavedStateIsIgnored)
{
    // The text breaks off in the middle, so nothing can be read from it; the start must still
    // finish and take its two video locations from the ads data.
    QuilAppTrunk::WriteUserDefaultString(AdFramework::Controller::kSaveDataKey, "{\"videolimits\":");
    StartFramework();
    EXPECT_TRUE(controller.m_bInitialised);
    EXPECT_EQ(2u, controller.m_RewardedVideoLocations.size());
    Restart();
    // This text parses, but its values are unusable: a string and an array where numbers belong,
    // and a negative time. Each falls back on its own, viewed to 0 and both times to now, and the
    // location itself is kept. The string "9" does not count as a payment.
    QuilAppTrunk::WriteUserDefaultString(AdFramework::Controller::kSaveDataKey,
                                         R"({"videolimits":{"Continue":{"viewed":"x","vtime":-5,"reset":[1]}},"payvalue":"9"})");
    StartFramework(nullptr);
    const Limit& entry = controller.m_RewardedVideoLocations.at("Continue");
    EXPECT_EQ(0, entry.viewed);
    EXPECT_EQ(s_Now, entry.vtime);
    EXPECT_EQ(s_Now, entry.reset);
    EXPECT_FALSE(controller.m_bHavePayValueMoreThanZero);
}

TEST_F(AdControllerTest, PaymentIsSavedAndStopsInterstitials)
{
    StartFramework();
    _AdFramework_paymentMade(3);
    // The payment is handled through the queues, so the flag is not checked before they have run.
    PumpAndDrain();
    EXPECT_TRUE(controller.m_bHavePayValueMoreThanZero);
    controller.CRCXmlUpdate(); // saves
    EXPECT_NE(std::string::npos, SavedState().find("\"payvalue\":3"));
    Restart();
    // No ads data is given, so the flag can come only from the saved payvalue of 3. Its effect on
    // interstitials is covered by the payment row in kRefusals.
    StartFramework(nullptr);
    EXPECT_TRUE(controller.m_bHavePayValueMoreThanZero);
}
