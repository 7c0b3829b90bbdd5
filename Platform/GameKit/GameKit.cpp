/*
 * Answers game-centre requests from a settings file instead of a network. A request is logged and
 * queued by Post, and a single worker thread takes the items in order, reads the answer under the
 * state's mutex and calls the caller's handler with the mutex released. Simple queries, issued
 * challenges and the screen calls skip the queue and act on the calling thread under the same
 * mutex. Handlers of queued requests therefore run on the worker thread, and they may make new
 * requests but must not wait for the service to become idle.
 */
#include "Platform/GameKit/GameKit.h"

#include "Platform/Foundation/CallRecords.h"
#include "Platform/Foundation/SettingsFile.h"

#include <png.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace GameKit
{
namespace
{
// Builds the name of a per-item setting: "achievement", "a1" and "percent" give
// "achievement.a1.percent".
std::string Key(const char* prefix, const std::string& id, const char* field)
{
    return std::string(prefix) + "." + id + "." + field;
}

// The RGBA pixels of a PNG file, through libpng; nothing when it is not a whole PNG image.
std::optional<Image> ReadGameKitPhoto(const std::string& path)
{
    png_image png{};
    // libpng checks the version before it does anything else, and the rest of the structure has to
    // be zero at that point.
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return std::nullopt;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. With RGBA the buffer takes 4 bytes a pixel, so 2 x 3
    // pixels need 24.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, matching the size above. No background colour
    // is needed because the alpha channel is kept.
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0)
    {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

// Puts a comma between the IDs, so "a" and "b" give "a,b"; an empty list gives an empty string.
std::string JoinGameKitIDs(const std::vector<std::string>& ids)
{
    std::string joined;
    for (const std::string& id : ids)
        joined += (joined.empty() ? "" : ",") + id;
    return joined;
}
} // namespace

// What the service and its worker thread share. The mutex guards everything here except the thread
// handle, and it is not recursive, so code that holds it must not call the service's public
// methods.
struct GameKitService::State
{
    std::mutex mutex;
    // Signalled when work is queued or the service stops; the worker is the one that waits on it.
    std::condition_variable wake;
    // Signalled when the worker has finished an item and finds the queue empty.
    std::condition_variable idle;
    std::deque<std::function<void(State&)>> queue;
    // True while an item runs outside the lock. The item has already left the queue by then, so an
    // empty queue alone does not mean that the work is done.
    bool busy = false;
    bool stopping = false;
    std::thread worker;

    // Guarded by mutex; the work items read them while holding it.
    Foundation::SettingsFile settings;
    bool authenticated = false;
    // One line per request in the order of the calls, filled only while call records are kept. It
    // is emptied by TakeRequestLog and by Configure.
    std::vector<std::string> log;
    // The screen on show reports its closing here (empty: none, or one that reports nothing).
    std::function<void()> screenClosed;

    // The answers, read under the mutex.
    std::string Error(const char* key) const { return settings.GetString(key, ""); }
    bool PhotosFail() const { return settings.GetBool("photos.fail", false); }

    // The caller must hold the mutex, as this reads the settings without locking. Completion is
    // derived and not stored: 99.9 percent is incomplete, 100 is complete. An ID without settings
    // gives 0 percent, not hidden and date 0.
    Achievement AchievementFor(const std::string& id) const
    {
        Achievement a;
        a.identifier = id;
        a.percentComplete = settings.GetDouble(Key("achievement", id, "percent").c_str(), 0.0);
        a.completed = a.percentComplete >= 100.0;
        a.hidden = settings.GetBool(Key("achievement", id, "hidden").c_str(), false);
        a.lastReportedDate = settings.GetInt(Key("achievement", id, "date").c_str(), 0);
        return a;
    }

    // Body of the worker thread. It holds the lock except while it waits or runs an item, so an
    // item may take the lock itself.
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            // The condition is tested before sleeping, so a request posted before the thread got
            // here is not missed.
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // Reached with an empty queue only when stopping is set. Requests still queued at
            // shutdown are thus run before the thread ends.
            if (queue.empty())
                return;
            std::function<void(State&)> work = std::move(queue.front());
            queue.pop_front();
            // Set under the same lock as the pop. Otherwise a waiter could see an empty queue and
            // no busy worker while the item has yet to run.
            busy = true;
            // The handlers call back into the engine, which may make new requests: never hold
            // the kit's lock while they run.
            lock.unlock();
            work(*this);
            lock.lock();
            busy = false;
            // Checked again after the item, because its handler may have queued more requests;
            // waiters are woken only when nothing is left.
            if (queue.empty())
                idle.notify_all();
        }
    }
};

GameKitService::GameKitService() : m_State(std::make_unique<State>())
{
    // Started in the body, when m_State is already in place, since the thread uses it straight
    // away.
    m_State->worker = std::thread([this] { m_State->Run(); });
}

// Blocks until the requests still queued have been answered, so their handlers must remain
// callable until then. It must not run on the worker thread, which cannot join itself.
GameKitService::~GameKitService()
{
    {
        // The flag changes under the mutex so that the worker cannot miss it between its test and
        // its sleep. The lock is released before the join, because the worker needs it to finish.
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->stopping = true;
    }
    m_State->wake.notify_all();
    m_State->worker.join();
}

// Starts over with new answers: signed out and with an empty log. It waits first, so that requests
// already made are answered from the old settings. Called from a queued request's handler it would
// wait for itself, as the worker counts as busy there.
void GameKitService::Configure(const Foundation::SettingsFile& settings)
{
    WaitUntilIdle();
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->settings = settings;
    m_State->authenticated = false;
    m_State->log.clear();
}

// Reads into a local object first, so a file that fails to load leaves the current settings,
// sign-in and log untouched.
bool GameKitService::Load(const char* path, std::string* error)
{
    Foundation::SettingsFile settings;
    if (!settings.Load(path, error))
        return false;
    Configure(settings);
    return true;
}

bool GameKitService::IsAvailable() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // Available unless the settings say otherwise, so a service without a file counts as
    // available.
    return m_State->settings.GetBool("available", true);
}

// Turns true when the worker has processed a successful Authenticate, not when the request is
// made.
bool GameKitService::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->authenticated;
}

std::string GameKitService::LocalPlayerAlias() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // The alias stays empty until sign-in, even if the settings name one.
    return m_State->authenticated ? m_State->settings.GetString("player.alias", "") : std::string();
}

std::string GameKitService::LocalPlayerID() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->authenticated ? m_State->settings.GetString("player.id", "") : std::string();
}

bool GameKitService::IsUnderage() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // False while signed out, so the setting matters only after a successful Authenticate.
    return m_State->authenticated && m_State->settings.GetBool("player.underage", false);
}

// Common path of the queued requests; it may be called from any thread, including from a handler
// on the worker.
void GameKitService::Post(const std::string& logLine, std::function<void(State&)> work)
{
    {
        // One lock covers the log line and the queue entry, so both keep the same order when
        // several threads post. The line is written when the request is made, which means the log
        // can be ahead of the answers.
        std::lock_guard<std::mutex> lock(m_State->mutex);
        if (Foundation::AreCallRecordsKept())
            m_State->log.push_back(logLine);
        m_State->queue.push_back(std::move(work));
    }
    // Notified after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    m_State->wake.notify_one();
}

void GameKitService::Authenticate(std::function<void(bool, const std::string&)> done)
{
    // The handler is captured by value because the work runs after this call has returned; the
    // other queued requests do the same.
    Post("authenticate",
         [done](State& s)
         {
             bool ok;
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 ok = s.settings.GetBool("authenticate", true);
                 error = ok ? std::string() : s.settings.GetString("authenticate.error", "The user cancelled");
                 // Stored before the handler runs, so a handler that asks IsAuthenticated sees the
                 // new state. A refused attempt also ends an earlier sign-in.
                 s.authenticated = ok;
             }
             // Called outside the inner scope: a handler that queries the service takes the same
             // mutex and would block for good if it were still held.
             done(ok, error);
         });
}

// Hands over the configured list even when an error is set, so the handler can get both at once.
void GameKitService::LoadFriendIDs(std::function<void(const std::vector<std::string>&, const std::string&)> done)
{
    Post("loadFriends",
         [done](State& s)
         {
             std::vector<std::string> ids;
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 ids = s.settings.GetList("friends");
                 error = s.Error("friends.error");
             }
             done(ids, error);
         });
}

// Differs from LoadFriendIDs in that it can report no list at all, through "friends.absent", as
// distinct from an empty one. The log line is the same for both.
void GameKitService::LoadFriendList(
    std::function<void(const std::optional<std::vector<std::string>>&, const std::string&)> done)
{
    Post("loadFriends",
         [done](State& s)
         {
             std::optional<std::vector<std::string>> ids;
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 error = s.Error("friends.error");
                 if (!s.settings.GetBool("friends.absent", false))
                     ids = s.settings.GetList("friends");
             }
             done(ids, error);
         });
}

void GameKitService::LoadPlayers(const std::vector<std::string>& ids,
                                 std::function<void(const std::vector<Player>&, const std::string&)> done)
{
    // Only the number of IDs is logged: three players give "loadPlayers 3".
    Post("loadPlayers " + std::to_string(ids.size()),
         [ids, done](State& s)
         {
             std::vector<Player> players;
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 error = s.Error("players.error");
                 // With an error set, the handler gets an empty list rather than a partial one.
                 if (error.empty())
                     for (const std::string& id : ids)
                     {
                         // Missing values fall back step by step, name to alias and alias to ID.
                         // An ID "p7" with alias "Ace" and no name shows as "Ace"; without either
                         // it shows as "p7".
                         const std::string alias = s.settings.GetString(Key("player", id, "alias").c_str(), id.c_str());
                         players.push_back({id, alias, s.settings.GetString(Key("player", id, "name").c_str(), alias.c_str())});
                     }
             }
             done(players, error);
         });
}

// Three outcomes in fixed order: a configured failure wins over a configured file, and a player
// without a file gets a placeholder of 64 x 64 whose pixel vector is empty. A handler has to check
// rgba before indexing it by the size.
void GameKitService::LoadPhoto(const std::string& playerID,
                               std::function<void(const std::optional<Image>&, const std::string&)> done)
{
    Post("loadPhoto " + playerID,
         [done, playerID](State& s)
         {
             bool fail;
             std::string file;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 fail = s.PhotosFail();
                 file = s.settings.GetString(("photo." + playerID).c_str(), "");
             }
             // From here on only copies are used, so the PNG file is read and decoded without
             // holding the lock.
             if (fail)
                 done(std::nullopt, "No photo");
             else if (file.empty())
                 done(Image{64, 64, {}}, std::string());
             else if (std::optional<Image> photo = ReadGameKitPhoto(file); photo)
                 done(photo, std::string());
             else
                 done(std::nullopt, "Unreadable photo");
         });
}

void GameKitService::LoadAchievementDescriptions(
    std::function<void(const std::vector<AchievementDescription>&, const std::string&)> done)
{
    Post("loadAchievementDescriptions",
         [done](State& s)
         {
             std::vector<AchievementDescription> descriptions;
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 error = s.Error("descriptions.error");
                 // An error suppresses the list completely; without one, the descriptions come in
                 // the order of the settings list.
                 if (error.empty())
                     for (const std::string& id : s.settings.GetList("descriptions"))
                     {
                         AchievementDescription d;
                         d.identifier = id;
                         // The title falls back to the ID, so an entry that is merely listed still
                         // has something to show.
                         d.title = s.settings.GetString(Key("description", id, "title").c_str(), id.c_str());
                         d.achievedDescription = s.settings.GetString(Key("description", id, "achieved").c_str());
                         d.unachievedDescription = s.settings.GetString(Key("description", id, "unachieved").c_str());
                         d.hidden = s.settings.GetBool(Key("description", id, "hidden").c_str(), false);
                         d.maximumPoints = static_cast<int>(s.settings.GetInt(Key("description", id, "points").c_str(), 0));
                         descriptions.push_back(d);
                     }
             }
             done(descriptions, error);
         });
}

// The identifier reaches only the log. Any description gets the same answer, either a failure or a
// 128 x 128 image with an empty pixel vector.
void GameKitService::LoadDescriptionImage(const std::string& identifier,
                                          std::function<void(const std::optional<Image>&, const std::string&)> done)
{
    Post("loadDescriptionImage " + identifier,
         [done](State& s)
         {
             bool fail;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 fail = s.PhotosFail();
             }
             if (fail)
                 done(std::nullopt, "No image");
             else
                 done(Image{128, 128, {}}, std::string());
         });
}

void GameKitService::LoadAchievements(std::function<void(const std::vector<Achievement>&, const std::string&)> done)
{
    Post("loadAchievements",
         [done](State& s)
         {
             std::vector<Achievement> achievements;
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 error = s.Error("achievements.error");
                 // The list decides which achievements exist for the player. Progress set for an
                 // ID that is not listed is not reported.
                 if (error.empty())
                     for (const std::string& id : s.settings.GetList("achievements"))
                         achievements.push_back(s.AchievementFor(id));
             }
             done(achievements, error);
         });
}

// Records the report and answers it, but stores no progress: a later LoadAchievements still gives
// the percentages from the settings.
void GameKitService::ReportAchievement(const Achievement& achievement, std::function<void(const std::string&)> done)
{
    char percent[32];
    // %g drops trailing zeros and keeps six significant digits, so 50.0 is logged as "50" and
    // 33.3333333 as "33.3333". The longest such text is far shorter than the buffer.
    std::snprintf(percent, sizeof(percent), "%g", achievement.percentComplete);
    Post("reportAchievement " + achievement.identifier + " " + percent,
         [done](State& s)
         {
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 error = s.Error("report.error");
             }
             done(error);
         });
}

// As with reports, the settings stay unchanged; only the log and the handler's error text show
// that a reset was requested.
void GameKitService::ResetAchievements(std::function<void(const std::string&)> done)
{
    Post("resetAchievements",
         [done](State& s)
         {
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 error = s.Error("reset.error");
             }
             done(error);
         });
}

void GameKitService::ReportScore(const std::string& category, int64_t value, std::function<void(const std::string&)> done)
{
    // The value is written as a plain integer after the category, for example "reportScore main
    // 1200".
    Post("reportScore " + category + " " + std::to_string(value),
         [done](State& s)
         {
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 error = s.Error("score.error");
             }
             done(error);
         });
}

void GameKitService::LoadScores(const LeaderboardQuery& query,
                                std::function<void(const LeaderboardResult&, const std::string&)> done)
{
    Post("loadScores " + query.category + " " + std::to_string(query.rangeStart) + " " +
             std::to_string(query.rangeLength),
         [query, done](State& s)
         {
             LeaderboardResult result;
             std::string error;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 error = s.Error("scores.error");
                 // A missing list is kept apart from an error: with "scores.absent" the handler
                 // gets hasScoreList false and possibly no error text, while an error alone leaves
                 // it true with no scores.
                 result.hasScoreList = !s.settings.GetBool("scores.absent", false);
                 if (error.empty() && result.hasScoreList)
                 {
                     int rank = 0;
                     for (const std::string& player : s.settings.GetList("scores"))
                     {
                         // The rank is the position in the settings list, counted from 1. Values
                         // are not sorted, so the list has to be written in ranking order.
                         ++rank;
                         // Keeps ranks from rangeStart up to, but not including, rangeStart +
                         // rangeLength: start 2 and length 3 keep 2, 3 and 4. Players outside the
                         // range still use up a rank.
                         if (rank < query.rangeStart || rank >= query.rangeStart + query.rangeLength)
                             continue;
                         Score score;
                         score.category = query.category;
                         score.value = s.settings.GetInt(Key("score", player, "value").c_str(), 0);
                         score.date = s.settings.GetInt(Key("score", player, "date").c_str(), 0);
                         score.formattedValue = std::to_string(score.value);
                         score.playerID = player;
                         score.rank = rank;
                         score.context = s.settings.GetInt(Key("score", player, "context").c_str(), 0);
                         const std::string alias = s.settings.GetString(Key("player", player, "alias").c_str(), player.c_str());
                         score.displayName = s.settings.GetString(Key("player", player, "name").c_str(), alias.c_str());
                         // Found only among the ranks kept above; a local player outside the
                         // requested range leaves localPlayerScore as it was constructed.
                         if (player == s.settings.GetString("player.id"))
                             result.localPlayerScore = score;
                         result.scores.push_back(score);
                     }
                     // Counts the whole list and not just the range, so the caller can tell how
                     // many ranks there are to page through.
                     result.maxRange = static_cast<unsigned>(s.settings.GetList("scores").size());
                     result.title = s.settings.GetString("leaderboard.title", query.category.c_str());
                 }
             }
             done(result, error);
         });
}

// Prefers the configured name, then the alias; signed out, or with neither set, the result is
// empty.
std::string GameKitService::LocalPlayerDisplayName() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (!m_State->authenticated)
        return std::string();
    const std::string alias = m_State->settings.GetString("player.alias", "");
    return m_State->settings.GetString("player.name", alias.c_str());
}

// Leaves a log line and nothing else, written directly on the calling thread. It has no handler to
// call, so it does not go through the queue, and the message text is ignored.
void GameKitService::IssueScoreChallenge(const std::string& category, const std::vector<std::string>& playerIDs,
                                         const std::string&)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (Foundation::AreCallRecordsKept())
        m_State->log.push_back("issueScoreChallenge " + category + " " + JoinGameKitIDs(playerIDs));
}

void GameKitService::IssueAchievementChallenge(const std::string& identifier,
                                               const std::vector<std::string>& playerIDs, const std::string&)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // The IDs form one word of the line, joined by commas, so the identifier and the players stay
    // separable by spaces.
    if (Foundation::AreCallRecordsKept())
        m_State->log.push_back("issueAchievementChallenge " + identifier + " " + JoinGameKitIDs(playerIDs));
}

bool GameKitService::CanComposeChallenge() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->settings.GetBool("challenge.compose", true);
}

// The settings decide whether the player sends the challenge. If so, the handler gets true and the
// full list of IDs passed in; if not, false and an empty list.
void GameKitService::ComposeChallenge(const std::string& kind, const std::string& identifier,
                                      const std::vector<std::string>& playerIDs, const std::string&,
                                      std::function<void(bool, const std::vector<std::string>&)> done)
{
    Post("composeChallenge " + kind + " " + identifier + " " + JoinGameKitIDs(playerIDs),
         [done, playerIDs](State& s)
         {
             bool issued;
             {
                 std::lock_guard<std::mutex> lock(s.mutex);
                 issued = s.settings.GetBool("challenge.compose.accept", true);
             }
             done(issued, issued ? playerIDs : std::vector<std::string>());
         });
}

void GameKitService::ShowLeaderboardScreen(const std::string& category)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (Foundation::AreCallRecordsKept())
        m_State->log.push_back("showLeaderboard " + category);
    // The new screen reports no closing, so the handler of a screen shown before must go, or
    // CloseScreen would call it for the wrong screen.
    m_State->screenClosed = nullptr;
}

void GameKitService::ShowAchievementsScreen()
{
    // The null pointer becomes an empty handler, which CloseScreen skips.
    ShowAchievementsScreen(nullptr);
}

void GameKitService::ShowLeaderboardScreen(const std::string& category, int timeScope, std::function<void()> closed)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (Foundation::AreCallRecordsKept())
        m_State->log.push_back("showLeaderboard " + category + " " + std::to_string(timeScope));
    // Replaces an earlier screen's handler without calling it; only the latest screen can report
    // its closing.
    m_State->screenClosed = std::move(closed);
}

void GameKitService::ShowAchievementsScreen(std::function<void()> closed)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (Foundation::AreCallRecordsKept())
    {
        // g++ 12 reports the copy of a 16-character literal into a string's heap buffer as past the
        // end of the string object and of the literal; the 17 bytes go to the allocated buffer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
        m_State->log.push_back("showAchievements");
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    m_State->screenClosed = std::move(closed);
}

// Plays the part of the user closing the screen. The handler runs on the calling thread, not on
// the worker.
void GameKitService::CloseScreen()
{
    std::function<void()> closed;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        if (Foundation::AreCallRecordsKept())
            m_State->log.push_back("screenClosed");
        // The swap takes the handler out before it is called, so a second close calls nothing, and
        // a handler that shows a new screen does not have that screen's own handler wiped
        // afterwards.
        closed.swap(m_State->screenClosed);
    }
    // outside the lock: the handler dismisses the screen through this service
    if (closed)
        closed();
}

void GameKitService::DismissScreen()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (Foundation::AreCallRecordsKept())
        m_State->log.push_back("dismissScreen");
    // dismissed by the application itself: the screen reports no closing
    m_State->screenClosed = nullptr;
}

void GameKitService::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_State->mutex);
    // Both parts are needed: the queue is already empty while the last item runs. Requests made by
    // handlers in the meantime are waited for too. From a queued request's handler this would not
    // return, because busy stays true until the handler ends.
    m_State->idle.wait(lock, [this] { return m_State->queue.empty() && !m_State->busy; });
}

// Hands over the lines gathered so far and leaves an empty log, so consecutive calls give separate
// stretches of requests.
std::vector<std::string> GameKitService::TakeRequestLog()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    std::vector<std::string> log;
    log.swap(m_State->log);
    return log;
}

GameKitService& GetGameKitService()
{
    static GameKitService service;
    // Initialised once, on the first call, even if several threads arrive together. It follows the
    // service because the lambda loads the settings into it.
    static const bool configured = []
    {
        // The player's runs choose their answers by file; without one every request succeeds.
        if (const char* path = std::getenv("ORVEX_GAMEKIT_SETTINGS"); path != nullptr && *path != '\0')
        {
            std::string error;
            // A file that cannot be loaded is reported on stderr and the service carries on with
            // its defaults. The lambda returns true either way, so the load is not tried again.
            if (!service.Load(path, &error))
                std::fprintf(stderr, "GameKit settings not loaded: %s\n", error.c_str());
        }
        return true;
    }();
    (void)configured;
    return service;
}
} // namespace GameKit
