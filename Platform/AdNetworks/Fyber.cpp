/*
 * Answers interstitial, video, offer-wall and currency calls from one shared state whose settings
 * choose the outcome. Delegate calls go through Internal::PostEvent, so a caller gets control back
 * before its delegate hears anything. Availability is itself set inside the posted event, so a
 * check or offer request needs a turn of the run loop before the matching show can succeed, and a
 * show uses that availability up. Only the currency path reaches a server: a self-deleting request
 * collects the body and ParseDeltaOfCoins checks it. Delegates are held as raw pointers and must
 * outlive the events queued for them.
 */
#include "Platform/AdNetworks/Fyber.h"

#include "Platform/AdNetworks/Internal/AdNetworkEvents.h"
#include "Platform/Foundation/JSONSerialization.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/URLConnection.h"

#include <json/reader.h>
#include <json/value.h>

#include <cmath>
#include <exception>
#include <memory>

namespace AdNetworks
{
namespace
{
// Texts from the server are names and identifiers; anything longer is not one.
constexpr size_t kMaxCurrencyTextBytes = 256;

// The texts are compared exactly. An availability other than "available" means unavailable, while
// a show value the code does not test for runs the normal course: "error" is tested for both
// kinds, "aborted" for videos only.
struct FyberSettings
{
    std::string interstitial = "available";
    std::string interstitialShow = "shown";
    std::string rewardedVideo = "available";
    std::string rewardedVideoShow = "completed";
    int offerWallStatus = 1;
    std::string currencyServer;
};

struct FyberState
{
    FyberSettings settings;
    std::string appId;
    std::string securityToken;
    std::string currencyName;
    bool started = false;
    bool payoffNotification = true;
    bool engagementRewardNotification = true;
    bool offerWallFinishOnRedirect = false;
    int sessions = 0;
    // Not owned. Set by CheckInterstitialAvailable even when the answer will be no, so that a
    // later ShowInterstitial has someone to report the failure to.
    FyberInterstitialDelegate* interstitialDelegate = nullptr;
    bool interstitialAvailable = false;
    FyberVideoDelegate* videoDelegate = nullptr;
    // True between the event that reports offers and the next StartEngagement, which clears it:
    // one request pays for one engagement.
    bool offersAvailable = false;
};

FyberState& FyberClientState()
{
    // Allocated once and not deleted, so the state stays usable while other static objects are
    // destroyed at exit.
    static FyberState* s_State = new FyberState;
    return *s_State;
}

// One request to the currency server; frees itself when it ends.
class DeltaOfCoinsRequest final : public Foundation::URLConnectionDelegate
{
public:
    explicit DeltaOfCoinsRequest(FyberCurrencyDelegate* delegate) : m_Delegate(delegate) {}

    // When no connection comes back, End deletes this object before Start returns, so a caller
    // must not touch the request afterwards.
    void Start(const std::string& url)
    {
        Foundation::URLRequest request;
        request.url = url;
        m_Connection = Foundation::URLConnection::Start(request, this);
        if (m_Connection == nullptr)
            End(false, "the request could not be made");
    }

    void DidReceiveResponse(Foundation::URLConnection&, const Foundation::URLResponse& response) override
    {
        // A response that is not HTTP has no status code and counts as 200. Without any response
        // m_Status stays 0, which DidFinishLoading reports as a failure.
        m_Status = response.isHTTP ? response.statusCode : 200;
    }

    void DidReceiveData(Foundation::URLConnection&, const char* bytes, size_t size) override
    {
        if (m_TooLong)
            return;
        // The size is tested before appending, so m_Body never grows past the limit of 65536
        // bytes. With 65000 bytes held, a chunk of 536 still fits and one of 537 ends the request.
        if (m_Body.size() + size > Fyber::kMaxCurrencyAnswerBytes)
        {
            m_TooLong = true;
            End(false, "the answer is longer than 64 KiB");
            return;
        }
        m_Body.append(bytes, size);
    }

    void DidFailWithError(Foundation::URLConnection&, const std::string& message) override { End(false, message); }

    void DidFinishLoading(Foundation::URLConnection&) override
    {
        // Only 200 itself counts; another success code such as 204 fails too, and its body is not
        // parsed.
        if (m_Status != 200)
        {
            End(false, "the server answered status " + std::to_string(m_Status));
            return;
        }
        End(true, std::string());
    }

private:
    // The single way out for success and failure. A finished download can still end as a failure
    // when the parser refuses the body, and parseError then holds the parser's reason instead of
    // the one passed in.
    void End(bool finished, const std::string& error)
    {
        if (m_Ended)
            return;
        m_Ended = true;
        double delta = 0.0;
        std::string currencyId, currencyName, transactionId, parseError = error;
        const bool ok = finished && Fyber::ParseDeltaOfCoins(m_Body, delta, currencyId, currencyName, transactionId, parseError);
        // The delegate hears on a later turn, as from any request, after this one is gone.
        FyberCurrencyDelegate* delegate = m_Delegate;
        // The lambdas capture local copies and not this, because the object is deleted before they
        // run. Using m_Delegate inside them would read freed memory.
        if (ok)
            Internal::PostEvent([=] { delegate->didReceiveDeltaOfCoins(delta, currencyId, currencyName, transactionId); });
        else
            Internal::PostEvent([=] { delegate->deltaOfCoinsFailed(parseError); });
        if (m_Connection != nullptr)
            m_Connection->Destroy();
        delete this;
    }

    FyberCurrencyDelegate* m_Delegate;
    Foundation::URLConnection* m_Connection = nullptr;
    std::string m_Body;
    int m_Status = 0;
    bool m_TooLong = false;
    bool m_Ended = false;
};

// Writes `out` only on success. A missing member reads as null and is refused like a number or an
// array; an empty text passes, 256 bytes pass and 257 do not.
bool ReadText(const Json::Value& root, const char* name, std::string& out, std::string& error)
{
    const Json::Value& value = root[name];
    if (!value.isString() || value.asString().size() > kMaxCurrencyTextBytes)
    {
        error = std::string("\"") + name + "\" is not a text of at most 256 bytes";
        return false;
    }
    out = value.asString();
    return true;
}
} // namespace

namespace Internal
{
// Starts from fresh defaults, so a key missing from the new file falls back to its default and not
// to the value of an earlier file. Only the settings are replaced: the session, delegates and
// availability stay.
void SetFyberSettings(const Foundation::SettingsFile& file)
{
    FyberSettings settings;
    settings.interstitial = file.GetString("fyber.interstitial", settings.interstitial.c_str());
    settings.interstitialShow = file.GetString("fyber.interstitialShow", settings.interstitialShow.c_str());
    settings.rewardedVideo = file.GetString("fyber.rewardedVideo", settings.rewardedVideo.c_str());
    settings.rewardedVideoShow = file.GetString("fyber.rewardedVideoShow", settings.rewardedVideoShow.c_str());
    settings.offerWallStatus = int(file.GetInt("fyber.offerWallStatus", settings.offerWallStatus));
    settings.currencyServer = file.GetString("fyber.currencyServer", "");
    FyberClientState().settings = settings;
}

// Assigning a new state also forgets the delegates and restarts the session count. References
// handed out by CurrencyName stay valid but now read the cleared name.
void ResetFyber()
{
    FyberClientState() = FyberState();
}
} // namespace Internal

// The count rises with each call, so the first start of "app-1" gives "session-app-1-1" and the
// second "session-app-1-2". A repeated start keeps the delegates and availability already held.
std::string Fyber::Start(const std::string& appId, const std::string& securityToken)
{
    FyberState& state = FyberClientState();
    state.appId = appId;
    state.securityToken = securityToken;
    state.started = true;
    ++state.sessions;
    // The automatic user's session: the app id and a count, nothing of the token.
    return "session-" + appId + "-" + std::to_string(state.sessions);
}

bool Fyber::IsStarted()
{
    return FyberClientState().started;
}

void Fyber::SetShowPayoffNotification(bool show)
{
    FyberClientState().payoffNotification = show;
}

bool Fyber::ShowsPayoffNotification()
{
    return FyberClientState().payoffNotification;
}

void Fyber::SetCurrencyName(const std::string& name)
{
    FyberClientState().currencyName = name;
}

const std::string& Fyber::CurrencyName()
{
    return FyberClientState().currencyName;
}

void Fyber::CheckInterstitialAvailable(FyberInterstitialDelegate* delegate)
{
    FyberState& state = FyberClientState();
    if (!state.started || delegate == nullptr)
        return;
    state.interstitialDelegate = delegate;
    // The setting is read now but published in the event. New settings made in between do not
    // change this answer, and a show before the event still sees the old availability.
    const bool available = state.settings.interstitial == "available";
    Internal::PostEvent([delegate, available] {
        FyberClientState().interstitialAvailable = available;
        delegate->canShowInterstitial(available);
    });
}

// Needs an earlier accepted CheckInterstitialAvailable; without its delegate the call does
// nothing.
void Fyber::ShowInterstitial(UIKit::ViewController* /*parent*/)
{
    FyberState& state = FyberClientState();
    FyberInterstitialDelegate* delegate = state.interstitialDelegate;
    if (delegate == nullptr)
        return;
    if (!state.interstitialAvailable || state.settings.interstitialShow == "error")
    {
        state.interstitialAvailable = false;
        Internal::PostEvent([delegate] { delegate->interstitialDidFail("no interstitial to show"); });
        return;
    }
    // Cleared at once and not in the event, so a second show in the same turn reports a failure
    // instead of showing the same interstitial twice.
    state.interstitialAvailable = false;
    Internal::PostEvent([delegate] {
        delegate->interstitialDidShow();
        // Posted from inside the first event, so the dismissal comes after the shown event has
        // returned.
        Internal::PostEvent([delegate] { delegate->interstitialDidDismiss(0); });
    });
}

void Fyber::RequestVideoOffers(FyberVideoDelegate* delegate)
{
    FyberState& state = FyberClientState();
    if (!state.started || delegate == nullptr)
        return;
    state.videoDelegate = delegate;
    const bool available = state.settings.rewardedVideo == "available";
    Internal::PostEvent([delegate, available] {
        FyberClientState().offersAvailable = available;
        delegate->didReceiveOffers(available);
    });
}

void Fyber::SetShowEngagementRewardNotification(bool show)
{
    FyberClientState().engagementRewardNotification = show;
}

bool Fyber::ShowsEngagementRewardNotification()
{
    return FyberClientState().engagementRewardNotification;
}

// The result says whether an offer was used, not how it ended: with the setting "error" it still
// returns true and the delegate then gets status 3.
bool Fyber::StartEngagement(UIKit::ViewController* /*parent*/)
{
    FyberState& state = FyberClientState();
    FyberVideoDelegate* delegate = state.videoDelegate;
    if (delegate == nullptr || !state.offersAvailable)
        return false;
    state.offersAvailable = false;
    const std::string& show = state.settings.rewardedVideoShow;
    if (show == "error")
    {
        Internal::PostEvent([delegate] { delegate->engagementStatusChanged(kFyberEngagementError); });
        return true;
    }
    // Anything but "aborted" ends as finished, so the delegate gets 0 and then 1; "aborted" gives
    // 0 and then 2.
    const int end = show == "aborted" ? kFyberEngagementAborted : kFyberEngagementFinished;
    Internal::PostEvent([delegate, end] {
        delegate->engagementStatusChanged(kFyberEngagementStarted);
        Internal::PostEvent([delegate, end] { delegate->engagementStatusChanged(end); });
    });
    return true;
}

void Fyber::ShowOfferWall(UIKit::ViewController* /*parent*/, bool finishOnRedirect, FyberOfferWallDelegate* delegate)
{
    FyberState& state = FyberClientState();
    // Stored before the delegate is checked, so the flag changes even when there is nobody to
    // report to.
    state.offerWallFinishOnRedirect = finishOnRedirect;
    if (delegate == nullptr)
        return;
    const int status = state.settings.offerWallStatus;
    Internal::PostEvent([delegate, status] { delegate->offerWallDidFinish(status); });
}

bool Fyber::OfferWallFinishesOnRedirect()
{
    return FyberClientState().offerWallFinishOnRedirect;
}

// Does not ask whether the client was started. A missing server is also reported through an event,
// so the delegate is not called from within this method.
void Fyber::RequestDeltaOfCoins(FyberCurrencyDelegate* delegate)
{
    if (delegate == nullptr)
        return;
    const std::string url = FyberClientState().settings.currencyServer;
    if (url.empty())
    {
        Internal::PostEvent([delegate] { delegate->deltaOfCoinsFailed("no currency server"); });
        return;
    }
    (new DeltaOfCoinsRequest(delegate))->Start(url);
}

// The results are written together at the end, after every check has passed, so a refused body
// leaves the caller's four values as they were. On success `error` is not touched.
bool Fyber::ParseDeltaOfCoins(const std::string& body, double& delta, std::string& currencyId,
                              std::string& currencyName, std::string& transactionId, std::string& error)
{
    if (body.size() > kMaxCurrencyAnswerBytes)
    {
        error = "the answer is longer than 64 KiB";
        return false;
    }
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Set after strictMode, which writes its own stackLimit and would overwrite this one. Strict
    // mode also refuses text after the root value.
    builder["stackLimit"] = Foundation::kJSONMaxNestingDepth;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try
    {
        parsed = reader->parse(body.data(), body.data() + body.size(), &root, &errors);
    }
    catch (const std::exception&)
    {
        // the reader throws past its nesting limit
        parsed = false;
    }
    if (!parsed || !root.isObject())
    {
        error = "the answer is not a JSON object";
        return false;
    }
    const Json::Value& value = root["delta_of_coins"];
    // The type is tested first because asDouble throws on texts, arrays and objects. The finite
    // test matters since infinity would pass the comparison with 0.
    if (!value.isNumeric() || !std::isfinite(value.asDouble()) || value.asDouble() < 0.0)
    {
        error = "\"delta_of_coins\" is not a number of 0 or more";
        return false;
    }
    std::string id, name, transaction;
    if (!ReadText(root, "currency_id", id, error) || !ReadText(root, "currency_name", name, error) ||
        !ReadText(root, "latest_transaction_id", transaction, error))
        return false;
    delta = value.asDouble();
    currencyId = id;
    currencyName = name;
    transactionId = transaction;
    return true;
}
} // namespace AdNetworks
