/*
 * Links the GameKit service to the scripts' social calls. Data such as records and images goes to
 * the scripts at once, on the thread that holds it, through Deliver; many closing notifications
 * are queued instead and handed out one at a time by GameCenterProcessQueue. State that
 * completions need sits in Shared, which they hold by shared pointer, so it can outlive the
 * bridge; GameCenterRequest does the same for one leaderboard object through its Owner. Several
 * completions also capture the service by reference, so the service must outlive its requests.
 */
#include "Runtime/IosPlayerGlue/GameCenterBridge.h"

#include "Platform/Foundation/SystemLog.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"
#include "Runtime/IosPlayerGlue/Internal/GameCenterScriptCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace
{
// Marks a queued entry whose method takes no argument. The value is reserved: queued as a real
// argument, it would be dropped and the method called without one.
constexpr int kNoArgument = -1000;
constexpr const char* kProgressCallback = "ProgressCallbackWrapper";
constexpr const char* kDescriptionsTrigger = "TriggerAchievementDescriptionCallback";

// The completions waiting for the main thread.
struct QueueEntry
{
    // Only the pointer is queued, so the name must outlive the entry; the callers here pass string
    // literals or constants.
    const char* method;
    int value;
};
std::recursive_mutex s_QueueMutex;
std::deque<QueueEntry> s_Queue;

ScriptGameCenterCalls s_DefaultScripts;
// Null selects the default scripts below. The pointer is not owned, so a replacement must stay
// alive as long as a delivery may use it.
std::atomic<GameCenterScripts*> s_Scripts{nullptr};

GameCenterScripts& Scripts()
{
    GameCenterScripts* scripts = s_Scripts.load();
    return scripts != nullptr ? *scripts : s_DefaultScripts;
}

// Runs a script call from whatever thread holds the result.
template <typename F>
void Deliver(F&& call)
{
    // Completions may arrive on threads the script runtime does not know, and the attachment lasts
    // until the call has returned. The call runs before Deliver returns, which is why callers can
    // capture their locals by reference.
    ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
    call(Scripts());
}

// Gates two things: loading player photos, and passing on the completion banner setting in
// ReportWithCache.
bool HasPhotos()
{
    return SystemVersionAtLeast("5.0");
}

// A player's photo, or null for a blank image (a failed request without one).
const GameKit::Image* PhotoOrBlank(const std::optional<GameKit::Image>& photo)
{
    // Points into the optional itself, so it is good only while the handler's argument lives;
    // SetPendingPhoto copies the image for that reason.
    return photo.has_value() ? &*photo : nullptr;
}

// Script records carry 32-bit seconds, so only times up to 2147483647 come through unchanged.
int32_t Seconds(int64_t secondsSince1970)
{
    return static_cast<int32_t>(secondsSince1970);
}

GcAchievement ToRecord(const GameKit::Achievement& a)
{
    GcAchievement record;
    record.identifier = a.identifier;
    record.percentCompleted = a.percentComplete;
    record.completed = a.completed;
    record.hidden = a.hidden;
    record.lastReportedDate = Seconds(a.lastReportedDate);
    return record;
}

GcScore ToRecord(const GameKit::Score& s)
{
    GcScore record;
    record.category = s.category;
    // The 64-bit score travels as two 32-bit halves, split on the unsigned value so that the shift
    // brings in zero bits. 4294967298 gives high 1 and low 2; -1 gives -1 in both halves. To join
    // them again, the low half has to be read as unsigned.
    const uint64_t value = static_cast<uint64_t>(s.value);
    record.valueLow = static_cast<int32_t>(static_cast<uint32_t>(value));
    record.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    record.date = Seconds(s.date);
    record.formattedValue = s.formattedValue;
    record.playerID = s.playerID;
    record.rank = s.rank;
    return record;
}

// One count of arrived images per load, so two loads in flight never finish each other.
struct ImageLoad
{
    explicit ImageLoad(int expected) : total(expected) {}
    const int total;
    // Handlers may finish on different threads, so each one judges by the result of its own
    // increment, not by a later read that several could see at the total.
    std::atomic<int> arrived{0};
};
} // namespace

// The bridge's state that completion handlers touch from any thread.
struct GameCenterBridge::Shared
{
    // Guards the achievement cache with its flag, the image handle and the pending photo. The
    // banner flag is atomic, and the screen wrappers are not covered.
    std::mutex mutex;
    // Kept apart from the map being empty: a player without achievements still has a loaded cache,
    // and it should not be fetched again for each report.
    bool hasCache = false;
    std::map<std::string, GameKit::Achievement> cache;
    ScriptingGCHandle localPlayerImage = 0; // keeps the texture alive in native hands
    // The photo authentication brought, made into a texture on the main thread when asked for.
    bool hasPendingPhoto = false;
    std::optional<GameKit::Image> pendingPhoto; // none: a blank image
    std::atomic<bool> showCompletionBanner{false};
    // The screens' shared wrappers (their delegates): made on first show, dropped when the kit
    // reports the screen closed. Main thread.
    struct ScreenWrapper
    {
        std::string category; // the leaderboard's; empty: the default board
        int timeScope = 2;
    };
    std::shared_ptr<ScreenWrapper> achievementWrapper;
    std::shared_ptr<ScreenWrapper> leaderboardWrapper;

    // A newer photo replaces one that was not yet taken. Null still marks a photo as pending,
    // which UserImage turns into a blank texture.
    void SetPendingPhoto(const GameKit::Image* photo)
    {
        std::lock_guard<std::mutex> lock(mutex);
        hasPendingPhoto = true;
        pendingPhoto.reset();
        if (photo != nullptr)
            pendingPhoto = *photo;
    }
    // Hands out each pending photo once. True with an empty optional means that a blank image is
    // wanted; false means that nothing was waiting.
    bool TakePendingPhoto(std::optional<GameKit::Image>& photo)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!hasPendingPhoto)
            return false;
        hasPendingPhoto = false;
        photo = std::move(pendingPhoto);
        // A moved-from optional still counts as holding a value, so it is emptied explicitly.
        pendingPhoto.reset();
        return true;
    }

    // Makes the new handle before taking the lock and frees the old one after it, so the mutex
    // covers only the swap and the stored handle is a live one at each moment. A null texture just
    // drops the current image.
    void SetLocalPlayerImage(ScriptingObjectPtr texture)
    {
        const ScriptingGCHandle handle = texture != nullptr ? ScriptingGCHandleNew(texture) : 0;
        ScriptingGCHandle previous;
        {
            std::lock_guard<std::mutex> lock(mutex);
            previous = localPlayerImage;
            localPlayerImage = handle;
        }
        if (previous != 0)
            ScriptingGCHandleFree(previous);
    }
    ScriptingObjectPtr LocalPlayerImage()
    {
        // The target is looked up under the lock: a concurrent SetLocalPlayerImage cannot swap out
        // and free the handle between the test and the lookup.
        std::lock_guard<std::mutex> lock(mutex);
        return localPlayerImage != 0 ? ScriptingGCHandleGetTarget(localPlayerImage) : nullptr;
    }
};

namespace
{
std::unique_ptr<GameCenterBridge> s_Bridge;
GameKit::GameKitService* s_Service = nullptr;
} // namespace

// Makes the bridge on first use, without a lock, so first calls must not overlap. The service is
// chosen at that moment; a different one takes effect only after ResetForTests has dropped the
// bridge.
GameCenterBridge& GameCenterBridge::Get()
{
    if (!s_Bridge)
        s_Bridge.reset(new GameCenterBridge(s_Service != nullptr ? *s_Service : GameKit::GetGameKitService()));
    return *s_Bridge;
}

// The order matters. Waiting first lets running completions finish while the bridge still exists;
// they may queue or hold back calls as they do, so both stores are emptied only afterwards. A
// replacement set through SetGameCenterScripts stays in place.
void GameCenterBridge::ResetForTests(GameKit::GameKitService* service)
{
    if (s_Bridge)
        s_Bridge->m_Service.WaitUntilIdle();
    s_Bridge.reset();
    s_Service = service;
    s_DefaultScripts.DropDeferred();
    std::lock_guard<std::recursive_mutex> lock(s_QueueMutex);
    s_Queue.clear();
}

GameCenterBridge::GameCenterBridge(GameKit::GameKitService& service) : m_Service(service)
{
    m_Shared = std::make_shared<Shared>();
    // Asked once, here: a service that becomes available later is not noticed by this bridge.
    m_Available = service.IsAvailable() && SystemVersionAtLeast("4.1");
}

// Frees the texture's handle explicitly. Shared does not free it when destroyed, and a completion
// may keep Shared alive after the bridge is gone.
GameCenterBridge::~GameCenterBridge()
{
    m_Shared->SetLocalPlayerImage(nullptr);
}

// The two early answers reach the script before this returns, while the service's answer waits in
// the queue. A successful login loads the photo first and reports 1 only when that has ended, and
// a failed photo load still reports 1, with a blank image pending.
void GameCenterBridge::Authenticate()
{
    if (!m_Available)
    {
        Deliver([](GameCenterScripts& s) { s.InvokeInt("AuthenticateCallbackWrapper", 0); });
        return;
    }
    if (m_Service.IsAuthenticated())
    {
        Deliver([](GameCenterScripts& s) { s.InvokeInt("AuthenticateCallbackWrapper", 1); });
        return;
    }
    std::shared_ptr<Shared> shared = m_Shared;
    GameKit::GameKitService& service = m_Service;
    service.Authenticate(
        [shared, &service](bool authenticated, const std::string&)
        {
            if (!authenticated)
            {
                GameCenterQueueCallback("AuthenticateCallbackWrapper", 0);
                return;
            }
            // Textures are made on the main thread: the photo waits for UserImage.
            if (!HasPhotos())
            {
                shared->SetPendingPhoto(nullptr);
                GameCenterQueueCallback("AuthenticateCallbackWrapper", 1);
                return;
            }
            service.LoadPhoto(service.LocalPlayerID(),
                              [shared](const std::optional<GameKit::Image>& photo, const std::string&)
                              {
                                  // Stored before the callback is queued, because the script may
                                  // ask for UserImage as soon as it hears the 1.
                                  shared->SetPendingPhoto(PhotoOrBlank(photo));
                                  GameCenterQueueCallback("AuthenticateCallbackWrapper", 1);
                              });
        });
}

bool GameCenterBridge::IsAuthenticated() const
{
    // Availability is tested first, so an unavailable service is not asked at all; the other
    // player queries follow the same pattern.
    return m_Available && m_Service.IsAuthenticated();
}

std::string GameCenterBridge::UserName() const
{
    return m_Available ? m_Service.LocalPlayerAlias() : std::string();
}

std::string GameCenterBridge::UserID() const
{
    return m_Available ? m_Service.LocalPlayerID() : std::string();
}

bool GameCenterBridge::IsUnderage() const
{
    return m_Available && m_Service.IsUnderage();
}

// Makes the pending photo into a texture on the first call after login and keeps it through a
// handle, so later calls answer the same object. Without a login, or with no image kept, a blank
// texture is made and kept instead. While logged out each call therefore makes a new blank one,
// which replaces the texture held before.
ScriptingObjectPtr GameCenterBridge::UserImage()
{
    if (IsAuthenticated())
    {
        std::optional<GameKit::Image> photo;
        if (m_Shared->TakePendingPhoto(photo))
        {
            ScriptingObjectPtr texture = nullptr;
            Deliver([&](GameCenterScripts& s) { texture = s.MakeTexture(photo.has_value() ? &*photo : nullptr); });
            m_Shared->SetLocalPlayerImage(texture);
        }
        if (ScriptingObjectPtr image = m_Shared->LocalPlayerImage())
            return image;
    }
    ScriptingObjectPtr blank = nullptr;
    Deliver([&](GameCenterScripts& s) { blank = s.MakeTexture(nullptr); });
    m_Shared->SetLocalPlayerImage(blank);
    return blank;
}

namespace
{
// The friends callback takes a success value and the users callback takes none. The 1 is sent even
// when the load failed or found nobody; the 0 comes only from LoadFriends without a login.
void TriggerPlayersLoaded(bool friends)
{
    if (friends)
        GameCenterQueueCallback("TriggerFriendsCallbackWrapper", 1);
    else
        GameCenterQueueCallbackNoArg("TriggerUsersCallbackWrapper");
}

// Sends the count, then one profile per index, then the images, and last the trigger. The profiles
// are delivered before any photo is requested, so an image cannot reach an index whose profile has
// not been sent.
void ProcessPlayers(GameKit::GameKitService& service, const std::vector<GameKit::Player>& players, bool friends)
{
    const int count = static_cast<int>(players.size());
    const bool photos = HasPhotos();
    Deliver(
        [&](GameCenterScripts& s)
        {
            s.InvokeInt(friends ? "ClearFriends" : "ClearUsers", count);
            for (int i = 0; i < count; ++i)
            {
                GcUserProfile profile;
                profile.userName = players[i].alias;
                profile.userID = players[i].playerID;
                profile.isFriend = friends;
                // With photo support the profile goes out without an image and a later image call
                // fills the same index. Otherwise it gets its blank texture now, since no photo
                // will follow.
                profile.image = photos ? nullptr : s.MakeTexture(nullptr);
                profile.blankImage = !photos;
                s.InvokeProfile(friends ? "SetFriends" : "SetUser", profile, i);
            }
        });
    // With no players no photo handler would ever run, so the trigger has to be queued here.
    if (count == 0 || !photos)
    {
        TriggerPlayersLoaded(friends);
        return;
    }
    auto load = std::make_shared<ImageLoad>(count);
    for (int i = 0; i < count; ++i)
        service.LoadPhoto(players[i].playerID,
                          [load, i, friends](const std::optional<GameKit::Image>& photo, const std::string&)
                          {
                              Deliver(
                                  [&](GameCenterScripts& s)
                                  { s.InvokeImage(friends ? "SetFriendImage" : "SetUserImage", PhotoOrBlank(photo), i); });
                              // Counted after the image was delivered, so whoever reaches the
                              // total knows that the other images are through. With three players
                              // the increments give 1, 2 and 3, and only the handler that got 3
                              // queues the trigger. A failed photo counts too, as a blank.
                              if (++load->arrived == load->total)
                                  TriggerPlayersLoaded(friends);
                          });
}
} // namespace

// Works in two requests: first the friends' identifiers, then their profiles through LoadPlayers.
// Without a login the script hears 0 before this returns.
void GameCenterBridge::LoadFriends()
{
    if (!IsAuthenticated())
    {
        Deliver([](GameCenterScripts& s) { s.InvokeInt("TriggerFriendsCallbackWrapper", 0); });
        return;
    }
    GameKit::GameKitService& service = m_Service;
    // The error of the identifier query is not looked at: no identifiers is no friends.
    service.LoadFriendIDs([this](const std::vector<std::string>& ids, const std::string&) { LoadPlayers(ids, true); });
}

void GameCenterBridge::LoadUsers(const std::vector<std::string>& playerIDs)
{
    // Returns without a callback, as do the other calls below that only test availability: the
    // script hears nothing.
    if (!m_Available)
        return;
    LoadPlayers(playerIDs, false);
}

// A null array ends like an empty one: LoadPlayers queues the trigger without asking the service.
void GameCenterBridge::LoadUsers(ScriptingArrayPtr playerIDs)
{
    std::vector<std::string> ids;
    const int count = playerIDs != nullptr ? ScriptingArrayLength(playerIDs) : 0;
    for (int i = 0; i < count; ++i)
        ids.push_back(ScriptingStringToCpp(static_cast<ScriptingStringPtr>(ScriptingArrayGetElement(playerIDs, i))));
    LoadUsers(ids);
}

// Queues the trigger at once for an empty list, an error or an empty answer, so the script cannot
// tell these apart. Only a non-empty answer goes on to ProcessPlayers.
void GameCenterBridge::LoadPlayers(const std::vector<std::string>& ids, bool friends)
{
    if (ids.empty())
    {
        TriggerPlayersLoaded(friends);
        return;
    }
    GameKit::GameKitService& service = m_Service;
    service.LoadPlayers(ids,
                        [&service, friends](const std::vector<GameKit::Player>& players, const std::string& error)
                        {
                            if (!error.empty() || players.empty())
                                TriggerPlayersLoaded(friends);
                            else
                                ProcessPlayers(service, players, friends);
                        });
}

void GameCenterBridge::LoadAchievementDescriptions()
{
    if (!m_Available)
        return;
    GameKit::GameKitService& service = m_Service;
    service.LoadAchievementDescriptions(
        [&service](const std::vector<GameKit::AchievementDescription>& descriptions, const std::string& error)
        {
            if (!error.empty())
            {
                Foundation::SystemLog("Failed to load achievement descriptions %s\n", error.c_str());
                // Queued rather than delivered, and ahead of the trigger: the queue is first in,
                // first out, so the script's list is cleared before the trigger reports the end.
                GameCenterQueueCallback("ClearAchievementDescriptions", 0);
                GameCenterQueueCallbackNoArg(kDescriptionsTrigger);
                return;
            }
            const int count = static_cast<int>(descriptions.size());
            Deliver(
                [&](GameCenterScripts& s)
                {
                    // The count goes out before the entries, which then carry the indices 0 to
                    // count - 1. The image handlers below reuse these indices.
                    s.InvokeInt("ClearAchievementDescriptions", count);
                    for (int i = 0; i < count; ++i)
                    {
                        const GameKit::AchievementDescription& d = descriptions[i];
                        GcAchievementDescription record;
                        record.identifier = d.identifier;
                        record.title = d.title;
                        record.achievedDescription = d.achievedDescription;
                        record.unachievedDescription = d.unachievedDescription;
                        record.hidden = d.hidden;
                        record.points = d.maximumPoints;
                        s.InvokeDescription("SetAchievementDescription", record, i);
                    }
                });
            // Without descriptions there are no image handlers to reach the total, so the trigger
            // is queued directly.
            if (count == 0)
            {
                GameCenterQueueCallbackNoArg(kDescriptionsTrigger);
                return;
            }
            auto load = std::make_shared<ImageLoad>(count);
            for (int i = 0; i < count; ++i)
                service.LoadDescriptionImage(
                    descriptions[i].identifier,
                    [load, i](const std::optional<GameKit::Image>& image, const std::string& imageError)
                    {
                        // A missing image is counted as well, though nothing is delivered for it.
                        // With four descriptions and one failed image the count still reaches 4
                        // and the trigger still comes.
                        const int arrived = ++load->arrived;
                        if (imageError.empty() && image.has_value())
                            Deliver([&](GameCenterScripts& s)
                                    { s.InvokeImage("SetAchievementDescriptionImage", &*image, i); });
                        if (arrived == load->total)
                            GameCenterQueueCallbackNoArg(kDescriptionsTrigger);
                    });
        });
}

// Asks the service each time and, on success, replaces the whole cache with its answer. A failed
// load leaves the cache as it was, and the script gets an empty list. The callback is delivered
// directly from the completion, not queued.
void GameCenterBridge::LoadAchievements()
{
    if (!m_Available)
        return;
    std::shared_ptr<Shared> shared = m_Shared;
    m_Service.LoadAchievements(
        [shared](const std::vector<GameKit::Achievement>& achievements, const std::string& error)
        {
            std::vector<GcAchievement> records;
            if (!error.empty())
                Foundation::SystemLog("Failed to load achievements %s\n", error.c_str());
            else
            {
                std::map<std::string, GameKit::Achievement> cache;
                for (size_t i = 0; i < achievements.size(); ++i)
                {
                    const GameKit::Achievement& a = achievements[i];
                    Foundation::SystemLog("Nr %d: %s - %d - %s\n", static_cast<int>(i), a.identifier.c_str(),
                                          a.completed ? 1 : 0, std::to_string(a.lastReportedDate).c_str());
                    cache[a.identifier] = a;
                    records.push_back(ToRecord(a));
                }
                // The new map is complete before the lock is taken, so other threads see the old
                // cache or the new one. The lock ends with this block, ahead of the delivery: a
                // script that answers with ReportProgress needs the same mutex, which is not
                // recursive.
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->cache = std::move(cache);
                shared->hasCache = true;
            }
            Deliver([&](GameCenterScripts& s) { s.InvokeAchievements("AchievementCallbackWrapper", records); });
        });
}

namespace
{
// Expects a loaded cache. The decision is made under the lock and works on a copy, so the service
// is called without it. With 40 percent cached, a report of 40 or less is not sent and answers 0,
// while 55 raises the cached value and is sent. An achievement cached at 100 is not reported
// again.
void ReportWithCache(GameKit::GameKitService& service, GameCenterBridge::Shared& shared, const std::string& identifier,
                     double progress)
{
    GameKit::Achievement toReport;
    bool report = true;
    bool missing = false;
    size_t cachedCount = 0;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        auto found = shared.cache.find(identifier);
        if (found != shared.cache.end())
        {
            GameKit::Achievement& cached = found->second;
            if (cached.percentComplete >= 100.0 || progress <= cached.percentComplete)
                report = false;
            else
            {
                // Raised before the service answers, so a second report of the same value, made
                // while the first is under way, is not sent again.
                cached.percentComplete = progress;
                toReport = cached;
            }
        }
        else
        {
            missing = true;
            // Taken before the insert below, so the log line tells how many achievements were
            // known without this one.
            cachedCount = shared.cache.size();
            toReport.identifier = identifier;
            toReport.percentComplete = progress;
            // Only an achievement new to the cache picks up the current banner setting; a known
            // one is sent with the flag its cached copy holds.
            if (HasPhotos())
                toReport.showsCompletionBanner = shared.showCompletionBanner.load();
            shared.cache[identifier] = toReport;
        }
    }
    if (missing)
        PrintConsole("Looking for %s, cache count is %zu\n", identifier.c_str(), cachedCount);
    if (!report)
    {
        // The script still gets an answer when nothing is sent; the 0 is the same one a failed
        // report gives.
        GameCenterQueueCallback(kProgressCallback, 0);
        return;
    }
    service.ReportAchievement(toReport,
                              [](const std::string& error) { GameCenterQueueCallback(kProgressCallback, error.empty() ? 1 : 0); });
}
} // namespace

// With a loaded cache the report goes straight to ReportWithCache. Otherwise the achievements are
// fetched first and the report runs in the completion, with identifier and progress captured by
// value because the caller's string may be gone by then.
void GameCenterBridge::ReportProgress(const std::string& identifier, double progress)
{
    if (!m_Available)
        return;
    std::shared_ptr<Shared> shared = m_Shared;
    bool hasCache;
    {
        // The scope releases the mutex before ReportWithCache locks it again; holding it across
        // that call would deadlock.
        std::lock_guard<std::mutex> lock(shared->mutex);
        hasCache = shared->hasCache;
    }
    GameKit::GameKitService& service = m_Service;
    // With a cache the report runs once, against it; only the first report loads the cache.
    if (hasCache)
    {
        ReportWithCache(service, *shared, identifier, progress);
        return;
    }
    service.LoadAchievements(
        [shared, &service, identifier, progress](const std::vector<GameKit::Achievement>& achievements,
                                                 const std::string& error)
        {
            if (!error.empty())
            {
                // Nothing to report against: the script still hears that nothing was reported.
                GameCenterQueueCallback(kProgressCallback, 0);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                // Two early reports can each have started a load. The second to arrive finds the
                // cache filled and leaves it alone, since copying the service's values over it
                // would undo the progress the first one has just stored.
                if (!shared->hasCache)
                {
                    for (const GameKit::Achievement& a : achievements)
                        shared->cache[a.identifier] = a;
                    shared->hasCache = true;
                }
            }
            ReportWithCache(service, *shared, identifier, progress);
        });
}

void GameCenterBridge::ResetAllAchievements()
{
    if (!m_Available)
        return;
    m_Service.ResetAchievements([](const std::string& error)
                                { GameCenterQueueCallback("TriggerResetAchievementCallback", error.empty() ? 1 : 0); });
}

void GameCenterBridge::ReportScore(int64_t score, const std::string& category)
{
    if (!m_Available)
        return;
    m_Service.ReportScore(category, score, [](const std::string& error)
                          { GameCenterQueueCallback("ScoreCallbackWrapper", error.empty() ? 1 : 0); });
}

// Asks for a single entry, with both the start and the length of the range at 1. The script gets
// its list straight from the completion, and a failed load gives it an empty one.
void GameCenterBridge::LoadScores(const std::string& category)
{
    if (!m_Available)
        return;
    GameKit::LeaderboardQuery query;
    query.category = category;
    query.timeScope = 2;
    query.rangeStart = 1;
    query.rangeLength = 1;
    m_Service.LoadScores(query,
                         [](const GameKit::LeaderboardResult& result, const std::string& error)
                         {
                             std::vector<GcScore> records;
                             if (!error.empty())
                                 Foundation::SystemLog("Failed to load scores %s\n", error.c_str());
                             else
                                 for (size_t i = 0; i < result.scores.size(); ++i)
                                 {
                                     const GameKit::Score& s = result.scores[i];
                                     Foundation::SystemLog("Nr %d: %s - %s - %s\n", static_cast<int>(i),
                                                           s.playerID.c_str(), s.formattedValue.c_str(),
                                                           std::to_string(s.date).c_str());
                                     records.push_back(ToRecord(s));
                                 }
                             Deliver([&](GameCenterScripts& s) { s.InvokeScores("ScoreLoaderCallbackWrapper", records); });
                         });
}

// Read when a report adds an achievement to the cache, so it affects later reports and not those
// already sent.
void GameCenterBridge::SetShowCompletionBanner(bool show)
{
    m_Shared->showCompletionBanner.store(show);
}

void GameCenterBridge::ShowAchievementsUI()
{
    if (!m_Available)
        return;
    if (!m_Shared->achievementWrapper)
        m_Shared->achievementWrapper = std::make_shared<Shared::ScreenWrapper>();
    GameKit::GameKitService& service = m_Service;
    // A weak reference, because the service may hold this handler for as long as the screen is
    // open, and that alone should not keep the bridge's state alive.
    std::weak_ptr<Shared> shared = m_Shared;
    // The wrapper's "did finish": drop the shared instance, then dismiss the screen.
    m_Service.ShowAchievementsScreen(
        [shared, &service]
        {
            // The state may be gone when the screen closes; the screen is dismissed in either
            // case.
            if (std::shared_ptr<Shared> alive = shared.lock())
                alive->achievementWrapper.reset();
            service.DismissScreen();
        });
}

void GameCenterBridge::ShowLeaderboardUI()
{
    ShowLeaderboardScreen(nullptr, 2);
}

void GameCenterBridge::ShowSpecificLeaderboardUI(const std::string& category, int timeScope)
{
    ShowLeaderboardScreen(&category, timeScope);
}

// Shared by both leaderboard calls; a null category asks for the default board. A wrapper left
// from a screen that has not been reported closed is used again.
void GameCenterBridge::ShowLeaderboardScreen(const std::string* category, int timeScope)
{
    if (!m_Available)
        return;
    if (!m_Shared->leaderboardWrapper)
        m_Shared->leaderboardWrapper = std::make_shared<Shared::ScreenWrapper>();
    // Without an identifier the screen keeps its default board and time scope.
    if (category != nullptr)
    {
        m_Shared->leaderboardWrapper->category = *category;
        m_Shared->leaderboardWrapper->timeScope = timeScope;
    }
    const Shared::ScreenWrapper& wrapper = *m_Shared->leaderboardWrapper;
    GameKit::GameKitService& service = m_Service;
    std::weak_ptr<Shared> shared = m_Shared;
    // A wrapper in use again may still hold the category of an earlier call, so the default board
    // passes an empty string and 2 instead of the wrapper's fields.
    m_Service.ShowLeaderboardScreen(category != nullptr ? wrapper.category : std::string(), category != nullptr ? wrapper.timeScope : 2,
                                    [shared, &service]
                                    {
                                        if (std::shared_ptr<Shared> alive = shared.lock())
                                            alive->leaderboardWrapper.reset();
                                        service.DismissScreen();
                                    });
}

// Becomes true with the first show and false again once the service has reported that screen
// closed.
bool GameCenterBridge::IsScreenWrapperHeld(bool leaderboard) const
{
    return leaderboard ? m_Shared->leaderboardWrapper != nullptr : m_Shared->achievementWrapper != nullptr;
}

// Shared by a request and its loads in flight, so a completion can still run after the request has
// been deleted. It knows the script object by a plain pointer only, and a delivery has to turn
// that into a handle before using it.
struct GameCenterRequest::Owner
{
    // Native memory, which the collector does not scan: the owner stays collectable. Its finalizer
    // detaches it (under the lock) before the object can go.
    std::mutex mutex;
    ScriptingObjectPtr target = nullptr;
    std::atomic<bool> loading{false};

    // A handle on the owner for the length of a delivery, or 0 once detached.
    ScriptingGCHandle Hold()
    {
        // The test and the new handle fall under the lock that Detach takes. Once Detach has
        // returned no new handle can be made, and one made earlier keeps the object alive until
        // the delivery frees it.
        std::lock_guard<std::mutex> lock(mutex);
        return target != nullptr ? ScriptingGCHandleNew(target) : 0;
    }
    void Detach()
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = nullptr;
    }
};

GameCenterRequest::GameCenterRequest(ScriptingObjectPtr owner, const std::vector<std::string>& playerIDs)
    : m_Owner(std::make_shared<Owner>()), m_PlayerIDs(playerIDs)
{
    m_Owner->target = owner;
}

// The caller owns the record and gives it back through Release.
GameCenterRequest* GameCenterRequest::CreateLeaderboard(ScriptingObjectPtr owner)
{
    return new GameCenterRequest(owner, {});
}

GameCenterRequest* GameCenterRequest::CreateLeaderboardForPlayers(ScriptingObjectPtr owner,
                                                                  const std::vector<std::string>& playerIDs)
{
    return new GameCenterRequest(owner, playerIDs);
}

// Only cuts the link to the script object; Owner itself goes when the last load in flight lets go
// of it.
GameCenterRequest::~GameCenterRequest()
{
    m_Owner->Detach();
}

// Leaves the record in place. A completion that runs later finds no target and skips the Set
// calls, but still clears the loading flag and queues its callback.
void GameCenterRequest::Detach()
{
    m_Owner->Detach();
}

void GameCenterRequest::Release(GameCenterRequest* request)
{
    delete request;
}

bool GameCenterRequest::IsLoading() const
{
    return m_Owner->loading.load();
}

void GameCenterRequest::LoadScores(const std::string& category, int timeScope, int playerScope, int rangeStart,
                                   int rangeLength)
{
    GameCenterBridge& bridge = GameCenterBridge::Get();
    // Leaves the loading flag false and queues no callback.
    if (!bridge.IsAvailable())
        return;
    GameKit::LeaderboardQuery query;
    query.category = category;
    query.playerIDs = m_PlayerIDs;
    query.timeScope = timeScope;
    query.playerScope = playerScope;
    query.rangeStart = rangeStart;
    query.rangeLength = rangeLength;
    // Set before the service is asked: the completion may run at once on another thread, and its
    // false has to be the last value written.
    m_Owner->loading.store(true);
    // A disposed record may still have its load in flight: the load keeps the owner itself.
    std::shared_ptr<Owner> owner = m_Owner;
    bridge.Service().LoadScores(
        query,
        [owner](const GameKit::LeaderboardResult& result, const std::string& error) mutable
        {
            {
                // The block ends the attachment, and the use of script objects with it, before the
                // callback is queued.
                ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
                GameCenterScripts& s = Scripts();
                // Held across all the Set calls, so the object cannot be collected between two of
                // them.
                const ScriptingGCHandle hold = owner->Hold();
                ScriptingObjectPtr target = hold != 0 ? ScriptingGCHandleGetTarget(hold) : nullptr;
                if (!error.empty())
                    Foundation::SystemLog("Failed to load scores %s\n", error.c_str());
                else if (target != nullptr)
                {
                    std::vector<GcScore> records;
                    for (size_t i = 0; i < result.scores.size(); ++i)
                    {
                        const GameKit::Score& score = result.scores[i];
                        Foundation::SystemLog("Nr %d: %s - %s - %s\n", static_cast<int>(i), score.playerID.c_str(),
                                              score.formattedValue.c_str(), std::to_string(score.date).c_str());
                        records.push_back(ToRecord(score));
                    }
                    s.InvokeOwnerScores(target, "SetScores", records);
                    // Without a score for the local player SetLocalScore is not called at all.
                    if (result.localPlayerScore.has_value())
                        s.InvokeOwnerScore(target, "SetLocalScore", ToRecord(*result.localPlayerScore));
                    s.InvokeOwnerUInt(target, "SetMaxRange", result.maxRange);
                    s.InvokeOwnerString(target, "SetTitle", result.title);
                }
                // Cleared after the results are in the script object and before the callback is
                // queued, so a script that hears the callback finds its data there and this load
                // no longer marked as running. A failed load clears it too.
                owner->loading.store(false);
                // The handle goes while this thread is still attached.
                if (hold != 0)
                    ScriptingGCHandleFree(hold);
                // Lets go of Owner now instead of when the service destroys the handler; the
                // lambda is mutable for this.
                owner.reset();
            }
            GameCenterQueueCallback("LeaderboardCallbackWrapper", error.empty() ? 1 : 0);
        });
}

// Null goes back to the default scripts. Calls already queued go to whichever scripts are set when
// they are processed.
void SetGameCenterScripts(GameCenterScripts* scripts)
{
    s_Scripts.store(scripts);
}

void GameCenterQueueCallback(const char* method, int value)
{
    std::lock_guard<std::recursive_mutex> lock(s_QueueMutex);
    s_Queue.push_back({method, value});
}

void GameCenterQueueCallbackNoArg(const char* method)
{
    GameCenterQueueCallback(method, kNoArgument);
}

// Handles at most one entry per call: three queued callbacks need three calls, and one queued by
// the script during a call waits for a later one.
void GameCenterProcessQueue()
{
    // The entry is taken before the held-back calls are replayed: every filler made before its
    // trigger was queued is then among them, so fillers always reach the scripts first.
    std::optional<QueueEntry> entry;
    {
        std::lock_guard<std::recursive_mutex> lock(s_QueueMutex);
        if (!s_Queue.empty())
        {
            entry = s_Queue.front();
            s_Queue.pop_front();
        }
    }
    // Held-back calls alone are reason enough to go on; with neither, the thread is not attached
    // for nothing.
    if (!entry.has_value() && !Scripts().HasDeferred())
        return;
    // Invoked outside the lock: the script may queue, and completion threads are not held up.
    Deliver(
        [&](GameCenterScripts& s)
        {
            s.ReplayDeferred();
            if (!entry.has_value())
                return;
            if (entry->value == kNoArgument)
                s.InvokeNoArg(entry->method);
            else
                s.InvokeInt(entry->method, entry->value);
        });
}

// Counts queued entries only, not the calls the scripts hold back, and other threads may change
// the number right after it is read.
size_t GameCenterQueuedCount()
{
    std::lock_guard<std::recursive_mutex> lock(s_QueueMutex);
    return s_Queue.size();
}
