/*
 * Decides when ads may be shown, from a remote JSON document, saved view counts and a steady
 * clock. OnNewData parses the document and TakeNewData turns it into network lists and
 * per-location limits, while Initialise restores earlier video counts from user defaults. The
 * IsReadyFor queries answer from these tables; the show methods set m_bBusy and post the start of
 * the ad to the main thread. New tables are swapped in through sToGameQueue, so a document takes
 * effect for the queries once that queue runs. CRCXmlUpdate is the repeated tick that retries
 * caching, ends limit periods and writes pending saves.
 */
#include "Libraries/Plugins/iOS/AdFramework/AdController.h"

#include "Libraries/Plugins/iOS/AdFramework/AdNetworkGlue.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"
#include "Platform/Foundation/JSONSerialization.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <time.h>

namespace AdFramework
{
namespace Controller
{
using QuilAppTrunk::Async::PostToMainThread;
using QuilAppTrunk::Async::sToGameQueue;

namespace
{
// Null selects the system's monotonic clock in SteadyNow. ResetFields does not touch this pointer,
// so a test that sets it has to set it back to null itself.
SteadyClockFunction s_Clock = nullptr;


// Members of outside JSON are reached only through these: a value of the wrong kind is missing.
const Json::Value* Member(const Json::Value& object, const char* name)
{
    // JsonCpp's find accepts only objects and null values, so other kinds are turned away before
    // the call.
    if (!object.isObject())
        return nullptr;
    const Json::Value* value = object.find(name, name + std::char_traits<char>::length(name));
    // An explicit JSON null counts as missing, so callers fall back to their defaults for it.
    return value != nullptr && !value->isNull() ? value : nullptr;
}

const Json::Value* ObjectMember(const Json::Value& object, const char* name)
{
    const Json::Value* value = Member(object, name);
    return value != nullptr && value->isObject() ? value : nullptr;
}

// A number as a 32-bit integer, reals truncated toward zero; not a number, or out of range: none.
bool ToInt32(const Json::Value& value, int32_t& out)
{
    // JsonCpp's isInt also holds for a real without a fraction, such as 30.0; fractional and
    // larger numbers go on to the next branch.
    if (value.isInt())
    {
        out = value.asInt();
        return true;
    }
    if (value.isDouble())
    {
        const double truncated = std::trunc(value.asDouble());
        // Checked before the cast, because converting an out-of-range double to an integer is
        // undefined in C++. 2.9 gives 2 and -2.9 gives -2, while 3000000000 is refused and leaves
        // out untouched.
        if (std::isfinite(truncated) && truncated >= double(std::numeric_limits<int32_t>::min()) &&
            truncated <= double(std::numeric_limits<int32_t>::max()))
        {
            out = int32_t(truncated);
            return true;
        }
    }
    return false;
}

// ToInt32 writes only on success, so the fallback survives a missing or unusable member: a "limit"
// of 3.7 gives 3, a "limit" of "3" in quotes gives the fallback.
int32_t Int32Member(const Json::Value& object, const char* name, int32_t fallback)
{
    int32_t value = fallback;
    if (const Json::Value* member = Member(object, name))
        ToInt32(*member, value);
    return value;
}

// "noadspaid", "adstimer": used only when they are integers (as JsonCpp reads them).
bool IntegerMember(const Json::Value& object, const char* name, int32_t& out)
{
    // Stricter than Int32Member, with no truncation: 30.5 is refused, and out then keeps the
    // caller's value.
    const Json::Value* member = Member(object, name);
    if (member == nullptr || !member->isInt())
        return false;
    out = member->asInt();
    return true;
}

// Appends in the order of the JSON array, skipping unknown names and keeping duplicates; the
// caller clears the list beforehand. TakeNewData uses the entries as indexes into m_bNetworkUsed,
// so nothing but network constants may be added here.
void ReadNetworks(const Json::Value& section, std::vector<int>& list)
{
    const Json::Value* networks = Member(section, "networks");
    if (networks == nullptr || !networks->isArray())
        return;
    for (const Json::Value& element : *networks)
    {
        if (!element.isString())
            continue;
        const std::string name = element.asString();
        if (name == "chartboost")
            list.push_back(kChartboost);
        else if (name == "fyber")
            list.push_back(kFyber);
    }
}

// Makes one entry for each member of "locations"; limit and period are the defaults for members
// that leave them out. A value that is not an object still yields an entry made of defaults, so
// {"menu": true} enables "menu".
sAdControllerProperties::LocationMap ReadLocations(const Json::Value& section, int32_t limit, int32_t period,
                                                   bool withShowEvery, int64_t now)
{
    sAdControllerProperties::LocationMap map;
    const Json::Value* locations = ObjectMember(section, "locations");
    if (locations == nullptr)
        return map;
    for (auto it = locations->begin(); it != locations->end(); ++it)
    {
        const Json::Value& value = *it;
        sAdControllerProperties::sAdLimit entry;
        entry.limit = Int32Member(value, "limit", limit);
        entry.period = Int32Member(value, "period", period);
        entry.delay = Int32Member(value, "delay", 0);
        // Kept at 1 or more because showInterstitial takes a remainder by it; a configured 0
        // becomes 1, which skips nothing.
        entry.showevery = withShowEvery ? std::max(1, Int32Member(value, "showevery", 1)) : 1;
        entry.vtime = now;
        entry.reset = now;
        map[it.name()] = entry;
    }
    return map;
}

// A missing, negative or non-integer member leaves out as it was, which is how Initialise keeps
// its own starting values.
bool ReadUInt64(const Json::Value& object, const char* name, int64_t& out)
{
    const Json::Value* member = Member(object, name);
    if (member == nullptr || !member->isUInt64())
        return false;
    out = int64_t(member->asUInt64());
    return true;
}

// The reader throws past its nesting limit: that is a text that does not parse.
bool ParseJson(Json::CharReader& reader, const char* text, size_t length, Json::Value& out)
{
    std::string errors;
    try
    {
        // Plain syntax errors come back as false and their text is dropped, so callers see one
        // kind of failure, whether the reader returned or threw.
        return reader.parse(text, text + length, &out, &errors);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// The instance GetAdController hands out. As a static object it is destroyed at normal process
// exit, when its destructor may write the state a last time.
cAdController s_AdController;
} // namespace

const char* NetworkName(int network)
{
    switch (network)
    {
    case kChartboost: return "chartboost";
    case kFyber: return "fyber";
    default: return "unknown";
    }
}

const char* AdTypeName(int type)
{
    switch (type)
    {
    case kOfferWall: return "offer-wall";
    case kRewardedVideo: return "rewarded-video";
    case kInterstitial: return "interstitial";
    default: return "unknown";
    }
}

void SetSteadyClockForTesting(SteadyClockFunction clock)
{
    s_Clock = clock;
}

int64_t SteadyNow()
{
    if (s_Clock != nullptr)
        return s_Clock();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
}

// The fraction is dropped, so 9.9 seconds count as 9 and a wait of 10 seconds ends only once the
// tenth is complete.
int64_t WholeSeconds(int64_t nanoseconds)
{
    return int64_t(float(nanoseconds) / 1e9f);
}

cAdController& GetAdController()
{
    return s_AdController;
}

cAdController::cAdController() = default;

// The guard keeps a controller that never ran Initialise from replacing the stored state with its
// own empty one.
cAdController::~cAdController()
{
    if (m_bInitialised)
        SaveState();
}

void cAdController::ResetFields()
{
    // Assigning through the base puts the inherited fields back to their declared defaults in one
    // step. The fields below are listed by hand, so a newly added one needs its own line here.
    static_cast<sAdControllerProperties&>(*this) = sAdControllerProperties();
    for (int n = 0; n < kAdNetworkCount; ++n)
    {
        m_bNetworkReady[n] = false;
        for (int t = 0; t < kAdTypeCount; ++t)
            m_bNetworkUsed[n][t] = m_bNetworkCached[n][t] = false;
    }
    m_lastTickTime = 0;
    m_fRetryCacheTimer = 60.0f;
    m_fRefreshTimer = 0.5f;
    m_bInitialised = false;
    m_VideoLocation.clear();
    m_nNetworkIndex = 0;
    m_bShowing = false;
    m_nAdType = kOfferWall;
    m_VideoCurrency.clear();
    m_bVideoActive = false;
    m_bPortrait = true;
    m_bSaveNeeded = false;
    rewardQueueCallback = nullptr;
    rewardCallback = nullptr;
    for (auto& list : m_Networks)
        list.clear();
    m_PremiumCurrencies.clear();
    m_NonPremiumCurrencies.clear();
    m_pPendingData.reset();
    m_SaveData = Json::Value();
}

void cAdController::ResetForTesting()
{
    ResetFields();
}

// A null or unparsable text returns before m_pPendingData is touched, so a document already
// waiting there survives it. One that parses replaces the waiting document, and only the newest is
// used.
void cAdController::OnNewData(const char* text, size_t length)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["stackLimit"] = Foundation::kJSONMaxNestingDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    auto document = std::make_unique<Json::Value>();
    if (text == nullptr || !ParseJson(*reader, text, length, *document))
        return;
    m_pPendingData = std::move(document);
    // While an ad is showing the document just waits, which keeps the network lists unchanged
    // under the running ad.
    if (!m_bShowing)
        TakeNewData();
}

void cAdController::TakeNewData()
{
    if (!m_pPendingData)
        return;
    // Moved out first, so nothing stays pending whichever way the method ends. A document without
    // an "ads" object is dropped and the current settings remain.
    const std::unique_ptr<Json::Value> document = std::move(m_pPendingData);
    const Json::Value* ads = ObjectMember(*document, "ads");
    if (ads == nullptr)
    {
        QUILAPP_LOG("AdFramework:controller:Not parsing new remote data (did not find root node)");
        return;
    }
    QUILAPP_LOG("AdFramework:controller:Parsing new remote data (found root node)");

    for (int n = 0; n < kAdNetworkCount; ++n)
        for (int t = 0; t < kAdTypeCount; ++t)
            m_bNetworkUsed[n][t] = false;
    for (auto& list : m_Networks)
        list.clear();
    m_PremiumCurrencies.clear();
    m_NonPremiumCurrencies.clear();

    const int64_t parseTime = SteadyNow();
    // Gathered in locals because the queries read the members; the task posted at the end replaces
    // those in one go.
    LocationMap interstitialLocations, videoLocations;
    std::vector<std::string> bannerLocations;
    bool interstitialsAfterPayment = false, bannersAfterPayment = false;
    int32_t adDelayTime = 30;

    if (const Json::Value* interstitials = ObjectMember(*ads, "interstitials"))
    {
        ReadNetworks(*interstitials, m_Networks[kInterstitial]);
        // Defaults for interstitials are one view per 30 seconds, with "showevery" honoured. The
        // videos below default to 5 views per 86400 seconds, and their showevery is fixed at 1.
        interstitialLocations = ReadLocations(*interstitials, 1, 30, true, parseTime);
        int32_t value = 0;
        // The sense is inverted: 0 lets interstitials go on after a payment, and another integer
        // stops them. A missing member stops them too, since the variable starts false.
        if (IntegerMember(*interstitials, "noadspaid", value))
            interstitialsAfterPayment = value == 0;
        if (IntegerMember(*interstitials, "adstimer", value))
            adDelayTime = value;
    }
    if (const Json::Value* videos = ObjectMember(*ads, "videos"))
    {
        ReadNetworks(*videos, m_Networks[kRewardedVideo]);
        videoLocations = ReadLocations(*videos, 5, 86400, false, parseTime);
        if (const Json::Value* currencies = ObjectMember(*videos, "currencies"))
        {
            if (const Json::Value* nonPremium = ObjectMember(*currencies, "nonpremium"))
                for (auto it = nonPremium->begin(); it != nonPremium->end(); ++it)
                {
                    int32_t amount = 0;
                    if (ToInt32(*it, amount))
                        m_NonPremiumCurrencies[it.name()] = amount;
                }
            if (const Json::Value* premium = Member(*ads, "premium"))
            {
                if (premium->isArray())
                {
                    for (const Json::Value& element : *premium)
                        if (element.isString())
                            m_PremiumCurrencies.push_back(element.asString());
                }
                else if (premium->isString())
                    m_PremiumCurrencies.push_back(premium->asString());
            }
        }
    }
    // Gives the list at least one name, even when the document has no "videos" section.
    if (m_PremiumCurrencies.empty())
        m_PremiumCurrencies.push_back("premium");
    if (const Json::Value* banners = ObjectMember(*ads, "banners"))
    {
        if (const Json::Value* locations = Member(*banners, "locations"); locations != nullptr && locations->isArray())
            for (const Json::Value& element : *locations)
                if (element.isString())
                    bannerLocations.push_back(element.asString());
        int32_t value = 0;
        if (IntegerMember(*banners, "noadspaid", value))
            bannersAfterPayment = value == 0;
    }
    // Flags are set from the lists and the loop below walks the flags, so a network named twice is
    // still asked to cache only once per ad type.
    for (int network : m_Networks[kInterstitial])
        m_bNetworkUsed[network][kInterstitial] = true;
    for (int network : m_Networks[kRewardedVideo])
        m_bNetworkUsed[network][kRewardedVideo] = true;

    for (int n = 0; n < kAdNetworkCount; ++n)
    {
        if (m_bNetworkUsed[n][kRewardedVideo] && !m_RewardedVideoLocations.empty())
        {
            SetNetworkCached(n, kRewardedVideo, false);
            NetworkCacheRewardedVideo(n);
        }
        if (m_bNetworkUsed[n][kInterstitial] && !m_InterstitialLocations.empty())
        {
            SetNetworkCached(n, kInterstitial, false);
            NetworkCacheInterstitial(n);
        }
    }

    const bool haveInterstitialNetworks = !m_Networks[kInterstitial].empty();
    const bool haveVideoNetworks = !m_Networks[kRewardedVideo].empty();
    // Captured by value because the locals are gone when the task runs; mutable allows the
    // captured copies to be moved into the members.
    sToGameQueue.post([this, haveInterstitialNetworks, haveVideoNetworks, interstitialLocations, videoLocations,
                       bannerLocations, interstitialsAfterPayment, bannersAfterPayment, adDelayTime]() mutable {
        m_bHaveInterstitialNetworks = haveInterstitialNetworks;
        m_bHaveRewardedVideoNetworks = haveVideoNetworks;
        m_InterstitialLocations = std::move(interstitialLocations);
        const int64_t now = SteadyNow();
        for (auto& [name, entry] : videoLocations)
        {
            const auto old = m_RewardedVideoLocations.find(name);
            // A location that is new in this document keeps its fresh entry. One the document no
            // longer names disappears with the swap below, along with its count.
            if (old == m_RewardedVideoLocations.end())
                continue;
            entry.viewed = old->second.viewed;
            // Views carry over, but the wait is cut to one new period at most: with 20 hours left
            // and a new period of 3600, the reset comes in one hour. With 5 hours left and a
            // period of 86400, the 5 hours stay.
            entry.reset = std::min(old->second.reset, now + int64_t(entry.period) * kNanosecondsPerSecond);
            entry.vtime = std::max(old->second.vtime, entry.vtime);
        }
        m_RewardedVideoLocations = std::move(videoLocations);
        m_BannerLocations = std::move(bannerLocations);
        m_bShowInterstitialsAfterPayment = interstitialsAfterPayment;
        m_bShowBannersAfterPayment = bannersAfterPayment;
        m_nAdDelayTime = adDelayTime;
    });
    QUILAPP_LOG("AdFramework:controller:...finished parsing new data");
}

// The timers count elapsed time and not calls, so the tick rate does not matter much. Retries and
// refreshes pause while m_bShowing is set, but a pending save is still written.
void cAdController::CRCXmlUpdate()
{
    if (!m_bShowing)
    {
        const int64_t now = SteadyNow();
        // Seconds cut down to whole milliseconds: 16,700,000 nanoseconds become 16.7, then 16,
        // then 0.016.
        const float dt = float(int64_t(float(now - m_lastTickTime) / 1e9f * 1000.0f)) / 1000.0f;
        m_fRetryCacheTimer -= dt;
        m_fRefreshTimer -= dt;
        if (m_fRetryCacheTimer < 0.0f)
        {
            for (int n = 0; n < kAdNetworkCount; ++n)
                for (int t = 0; t < kAdTypeCount; ++t)
                {
                    // Only networks that the current document uses and that have nothing cached
                    // are asked again.
                    if (!m_bNetworkUsed[n][t] || m_bNetworkCached[n][t])
                        continue;
                    QUILAPP_LOG("AdFramework:controller:Request to '%s': retry cache '%s'. Cached is false",
                                NetworkName(n), AdTypeName(t));
                    if (t == kRewardedVideo && !m_RewardedVideoLocations.empty())
                        NetworkCacheRewardedVideo(n);
                    else if (t == kInterstitial && !m_InterstitialLocations.empty())
                        NetworkCacheInterstitial(n);
                }
            // Set anew and not added to, so one long gap between ticks leads to a single round of
            // retries and not a burst.
            m_fRetryCacheTimer = 60.0f;
        }
        m_lastTickTime = now;
        if (m_fRefreshTimer < 0.0f)
        {
            // The task works with the time of this tick, even if the queue gets to it later.
            sToGameQueue.post([this, now] {
                bool videoChanged = false;
                auto refresh = [now](LocationMap& map) {
                    bool changed = false;
                    for (auto& [name, entry] : map)
                        if (entry.reset < now && entry.viewed > 0)
                        {
                            entry.viewed = 0;
                            entry.reset = now + int64_t(entry.period) * kNanosecondsPerSecond;
                            changed = true;
                        }
                    return changed;
                };
                refresh(m_InterstitialLocations);
                videoChanged = refresh(m_RewardedVideoLocations);
                // Interstitial changes ask for no save because SaveState stores the video counts
                // alone. The flag is set by way of the main thread and not from the game queue.
                if (videoChanged)
                    PostToMainThread([this] { m_bSaveNeeded = true; });
            });
            m_fRefreshTimer = 0.5f;
        }
    }
    if (m_bSaveNeeded)
        SaveState();
}

// Limits and periods are not stored: they come from the remote document, and Initialise puts
// defaults in their place until one arrives.
void cAdController::SaveState()
{
    Json::Value limits(Json::objectValue);
    for (const auto& [name, entry] : m_RewardedVideoLocations)
    {
        Json::Value record(Json::objectValue);
        record["viewed"] = entry.viewed;
        record["reset"] = Json::Int64(entry.reset);
        record["vtime"] = Json::Int64(entry.vtime);
        limits[name] = record;
    }
    // m_SaveData is a JSON null after ResetFields, so it is made an object before members are
    // added.
    if (!m_SaveData.isObject())
        m_SaveData = Json::Value(Json::objectValue);
    // Replaces this one member; others, such as "payvalue", are written out again as they were.
    m_SaveData["videolimits"] = limits;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::FastWriter writer;
    const std::string text = writer.write(m_SaveData);
#pragma GCC diagnostic pop
    QuilAppTrunk::WriteUserDefaultString(kSaveDataKey, text);
    m_bSaveNeeded = false;
    QUILAPP_LOG("AdFramework:controller:SaveState()");
}

void cAdController::Initialise()
{
    // The one line written whatever the log switch says.
    QuilAppTrunk::LogLine(0, "%s Version:%s", "AdFramework:controller:", "2.1");
    QUILAPP_LOG("AdFramework:controller:Initialise()");

    const std::string saved = QuilAppTrunk::ReadUserDefaultString(kSaveDataKey);
    if (!saved.empty())
    {
        Json::CharReaderBuilder builder;
        builder["stackLimit"] = Foundation::kJSONMaxNestingDepth;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value document;
        // The saved state is ours, but a damaged one is only ignored.
        if (ParseJson(*reader, saved.data(), saved.size(), document) && document.isObject())
        {
            m_SaveData = document;
            // Has to follow the assignment above, since it reads "payvalue" from m_SaveData.
            RefreshHavePayValueMoreThanZero();
            if (const Json::Value* limits = ObjectMember(m_SaveData, "videolimits"))
            {
                // Steady-clock values from an earlier boot may lie ahead of this boot's clock: no
                // location waits longer than one period for them.
                const int64_t now = SteadyNow();
                LocationMap restored;
                for (auto it = limits->begin(); it != limits->end(); ++it)
                {
                    // Limit and period repeat the video defaults of TakeNewData, so the restored
                    // counts are already enforced before the first document.
                    sAdLimit entry;
                    entry.limit = 5;
                    entry.period = 86400;
                    entry.delay = 0;
                    entry.showevery = 1;
                    entry.viewed = Int32Member(*it, "viewed", 0);
                    // Starting values for a record that lacks the two times: the location is then
                    // open at once.
                    entry.vtime = now;
                    entry.reset = now;
                    ReadUInt64(*it, "vtime", entry.vtime);
                    ReadUInt64(*it, "reset", entry.reset);
                    entry.vtime = std::min(entry.vtime, now);
                    // With the clock at 100 seconds and a stored reset of 500,000, the reset
                    // becomes 86,500. The line above likewise brings vtime down to 100, as
                    // IsReadyForVideo refuses a location until its vtime.
                    entry.reset = std::min(entry.reset, now + int64_t(entry.period) * kNanosecondsPerSecond);
                    restored[it.name()] = entry;
                }
                // Entries are assigned by name, so a restored one replaces an entry of that name
                // and other locations stay.
                sToGameQueue.post([this, restored = std::move(restored)]() mutable {
                    for (auto& [name, entry] : restored)
                        m_RewardedVideoLocations[name] = entry;
                });
            }
        }
    }
    // Makes the first tick measure its elapsed time from launch.
    m_lastTickTime = m_launchTime;
    QUILAPP_LOG("AdFramework:controller:...timestamp set to launch time");
    m_bInitialised = true;
}

// Changes memory only; the next CRCXmlUpdate writes it to user defaults. A value of 0 or less
// turns the paying state off again.
void cAdController::SetPaymentMade(int32_t value)
{
    if (!m_SaveData.isObject())
        m_SaveData = Json::Value(Json::objectValue);
    m_SaveData["payvalue"] = value;
    m_bSaveNeeded = true;
    RefreshHavePayValueMoreThanZero();
}

// Reduces the stored value to a yes or no here and posts just that, so the queued task does not
// read m_SaveData. A missing or non-integer value counts as not paying.
void cAdController::RefreshHavePayValueMoreThanZero()
{
    const Json::Value* pay = Member(m_SaveData, "payvalue");
    const bool paying = pay != nullptr && pay->isInt() && pay->asInt() > 0;
    sToGameQueue.post([this, paying] { m_bHavePayValueMoreThanZero = paying; });
}

void cAdController::RequestShowBanner(bool atTop)
{
    BannerShowAtTop(atTop);
}

void cAdController::RequestHideBanner()
{
    BannerHide();
}

void cAdController::SetDeviceOrientation(bool portrait)
{
    m_bPortrait = portrait;
    BannerChangeOrientation(portrait);
}

// The checks common to interstitials and videos; null means no, with the reason logged. The result
// points into the map passed in, so it must not be kept after the map is replaced.
const cAdController::sAdLimit* cAdController::FindReadyLocation(bool haveNetworks, const LocationMap& locations,
                                                                 const char* location, int64_t now)
{
    if (m_bBusy)
    {
        QUILAPP_LOG("AdFramework:controller:...no: controller is busy");
        return nullptr;
    }
    if (!haveNetworks)
    {
        QUILAPP_LOG("AdFramework:controller:...no: no networks specified");
        return nullptr;
    }
    if (location == nullptr || *location == '\0')
    {
        QUILAPP_LOG("AdFramework:controller:...no: location not specified");
        return nullptr;
    }
    const auto found = locations.find(location);
    if (found == locations.end())
    {
        QUILAPP_LOG("AdFramework:controller:...no: location not enabled");
        return nullptr;
    }
    // With a delay of 10, a query 9.9 seconds after launch counts as 9 and is refused; from 10
    // seconds on it passes.
    if (WholeSeconds(now - m_launchTime) < found->second.delay)
    {
        QUILAPP_LOG("AdFramework:controller:...no: ad start delay has not elapsed");
        return nullptr;
    }
    return &found->second;
}

// A limit of 0 disables the location and a negative one sets no cap. With a limit of 5, a location
// viewed 4 times still passes and one viewed 5 times does not.
bool cAdController::WithinLocationLimit(const sAdLimit& entry)
{
    if (entry.limit == 0)
    {
        QUILAPP_LOG("AdFramework:controller:...no: location disabled");
        return false;
    }
    if (entry.limit >= 1 && entry.viewed >= entry.limit)
    {
        QUILAPP_LOG("AdFramework:controller:...no: limit per period reached");
        return false;
    }
    return true;
}

bool cAdController::IsReadyForInterstitial(const char* location)
{
    QUILAPP_LOG("AdFramework:controller:Query: is ad controller ready to show interstitial for location '%s'?",
                location != nullptr ? location : "");
    const int64_t now = SteadyNow();
    const sAdLimit* const ready = FindReadyLocation(m_bHaveInterstitialNetworks, m_InterstitialLocations, location, now);
    if (ready == nullptr)
        return false;
    const sAdLimit& entry = *ready;
    // Applies across all interstitial locations, unlike the per-location limit below. Before an ad
    // time has been recorded there is nothing to wait for.
    if (m_bHaveAdShownTime && WholeSeconds(now - m_adShownTime) < m_nAdDelayTime)
    {
        QUILAPP_LOG("AdFramework:controller:...no: adDelayTime has not elapsed");
        return false;
    }
    if (!WithinLocationLimit(entry))
        return false;
    if (!m_bShowInterstitialsAfterPayment && m_bHavePayValueMoreThanZero)
    {
        QUILAPP_LOG("AdFramework:controller:...no: have payment, stopping ads");
        return false;
    }
    QUILAPP_LOG("AdFramework:controller:...yes");
    return true;
}

// Neither the pause between ads nor a payment holds videos back; both are tested for interstitials
// only.
bool cAdController::IsReadyForVideo(const char* location)
{
    QUILAPP_LOG("AdFramework:controller:Query: is ad controller ready to show video for location '%s'?",
                location != nullptr ? location : "");
    const int64_t now = SteadyNow();
    const sAdLimit* const ready = FindReadyLocation(m_bHaveRewardedVideoNetworks, m_RewardedVideoLocations, location, now);
    if (ready == nullptr)
        return false;
    const sAdLimit& entry = *ready;
    if (!WithinLocationLimit(entry))
        return false;
    if (now < entry.vtime)
    {
        QUILAPP_LOG("AdFramework:controller:...no: ad already viewed at future timestamp");
        return false;
    }
    QUILAPP_LOG("AdFramework:controller:...yes");
    return true;
}

// Banners depend on payment and the location list alone: busy state, networks, delays and view
// limits are not consulted. The null test must come first, because comparing a std::string with a
// null pointer is undefined.
bool cAdController::IsReadyForBanner(const char* location)
{
    QUILAPP_LOG("AdFramework:controller:Query: is ad controller ready to show ad banner for location '%s'?",
                location != nullptr ? location : "");
    if (m_bHavePayValueMoreThanZero && !m_bShowBannersAfterPayment)
    {
        QUILAPP_LOG("AdFramework:controller:...no: have payment, stopping ads");
        return false;
    }
    const bool listed = location != nullptr &&
                        std::find(m_BannerLocations.begin(), m_BannerLocations.end(), location) != m_BannerLocations.end();
    if (listed)
        QUILAPP_LOG("AdFramework:controller:...yes");
    else
        QUILAPP_LOG("AdFramework:controller:...no: location not enabled");
    return listed;
}

// Does not repeat the checks of IsReadyForInterstitial, which the caller makes beforehand. A null
// or unlisted location is still requested, just without skipping or counting.
bool cAdController::showInterstitial(const char* location)
{
    const auto found = location != nullptr ? m_InterstitialLocations.find(location) : m_InterstitialLocations.end();
    if (found != m_InterstitialLocations.end())
    {
        sAdLimit& entry = found->second;
        // With showevery 3 and skipcount 0, the first call gives s = 0 and shows; the next two
        // give 1 and 2 and are refused; the fourth gives 3 % 3 = 0 and shows again. A refused call
        // returns before m_bBusy is set, so it blocks nothing.
        const int32_t s = entry.skipcount % entry.showevery;
        entry.skipcount = s + 1;
        if (s != 0)
        {
            QUILAPP_LOG("AdFramework:controller:Request: show interstitial. Failed: Location skip count %d", s);
            return false;
        }
    }
    m_bBusy = true;
    QUILAPP_LOG("AdFramework:controller:Request: show interstitial. Setting Busy to true");
    PostToMainThread([this] {
        m_nNetworkIndex = 0;
        m_nAdType = kInterstitial;
        ShowNextNetwork();
    });
    if (found != m_InterstitialLocations.end())
    {
        // The view is counted when the ad is requested, without waiting to learn whether a network
        // showed it.
        found->second.vtime = SteadyNow();
        found->second.viewed += 1;
    }
    return true;
}

// m_bBusy is set before posting, so readiness queries for interstitials and videos already refuse
// while the request is on its way.
void cAdController::showRewardedVideo(const char* location, const char* currency)
{
    m_bBusy = true;
    QUILAPP_LOG("AdFramework:controller:Request: show rewarded video for currency '%s'. Setting Busy to true",
                currency != nullptr ? currency : "");
    // The texts are copied into strings because the caller's pointers may no longer be valid when
    // the task runs; null becomes an empty string.
    PostToMainThread([this, location = std::string(location != nullptr ? location : ""),
                      currency = std::string(currency != nullptr ? currency : "")] {
        m_nNetworkIndex = 0;
        m_nAdType = kRewardedVideo;
        m_VideoCurrency = currency;
        m_VideoLocation = location;
        ShowNextNetwork();
    });
}

void cAdController::showOfferWall()
{
    m_bBusy = true;
    QUILAPP_LOG("AdFramework:controller:Request: show offer wall. Setting Busy to true");
    PostToMainThread([this] {
        // Index and type are set inside the task, right before ShowNextNetwork, so each request
        // starts again from the first network with its own ad type.
        m_nNetworkIndex = 0;
        m_nAdType = kOfferWall;
        ShowNextNetwork();
    });
}
} // namespace Controller
} // namespace AdFramework
