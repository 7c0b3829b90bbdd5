// GameCenterPlatform and GcLeaderboard natives: thin conversions onto the Game Center bridge.

#include "ScriptApi/GameCenterInternalCalls.h"

#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/IosPlayerGlue/GameCenterBridge.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kAllTime = 2;

// GcLeaderboard's first field (after the header): the request's address, or null. The finalizer
// thread disposes while nothing else touches the object, so one exchange settles who releases.
std::atomic_ref<void*> RequestField(ScriptingObjectPtr self)
{
    // The field is found by offset alone, so it must stay the first one after the header in the
    // managed class. Loading, storing and disposing all reach it through this atomic view; a plain
    // access beside them would break the exchange.
    return std::atomic_ref<void*>(*reinterpret_cast<void**>(reinterpret_cast<char*>(self) + sizeof(Managed::ObjectHeader)));
}

// Takes void* so that its address can be handed to PostMainThreadRelease as the callback.
void ReleaseRequest(void* request)
{
    GameCenterRequest::Release(static_cast<GameCenterRequest*>(request));
}

// Drops the owner at once (no result reaches a collected object); the record itself goes on the
// main thread.
void DisposeRequest(void* request)
{
    // Null is a normal input: the exchange yields it on a leaderboard's first load and on a
    // repeated Dispose.
    if (request == nullptr)
        return;
    // Detaching happens on the calling thread, before the release is made or queued. Off the main
    // thread the record lives on until the queued call runs, and the request must not be touched
    // here once it has been handed over.
    static_cast<GameCenterRequest*>(request)->Detach();
    if (CurrentThreadIsMainThread())
        ReleaseRequest(request);
    else
        Managed::PostMainThreadRelease(&ReleaseRequest, request);
}

// Copies the elements in order, duplicates included. A null array gives an empty list. The cast is
// unchecked, so the array must hold strings.
std::vector<std::string> StringArray(ScriptingArrayPtr array)
{
    std::vector<std::string> items;
    const int count = array != nullptr ? ScriptingArrayLength(array) : 0;
    for (int i = 0; i < count; ++i)
        items.push_back(ScriptingStringToCpp(static_cast<ScriptingStringPtr>(ScriptingArrayGetElement(array, i))));
    return items;
}

// This and the other GameCenterPlatform functions take no object, because their state lives in the
// one bridge that Get returns.
void GameCenterPlatform_Internal_Authenticate()
{
    GameCenterBridge::Get().Authenticate();
}

bool GameCenterPlatform_Internal_Authenticated()
{
    return GameCenterBridge::Get().IsAuthenticated();
}

// The bridge's text is converted to a script string on each call, so a script that needs it often
// should keep the result.
ScriptingStringPtr GameCenterPlatform_Internal_UserName()
{
    return ScriptingStringFromStdString(GameCenterBridge::Get().UserName());
}

ScriptingStringPtr GameCenterPlatform_Internal_UserID()
{
    return ScriptingStringFromStdString(GameCenterBridge::Get().UserID());
}

bool GameCenterPlatform_Internal_Underage()
{
    return GameCenterBridge::Get().IsUnderage();
}

// Already a script object, so unlike the name and ID it is passed on without conversion.
ScriptingObjectPtr GameCenterPlatform_Internal_UserImage()
{
    return GameCenterBridge::Get().UserImage();
}

// There is no return value or callback argument, so a script gets no result from the call itself.
// The same holds for the other platform Load functions.
void GameCenterPlatform_Internal_LoadFriends()
{
    GameCenterBridge::Get().LoadFriends();
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    GameCenterBridge::Get().LoadAchievementDescriptions();
}

void GameCenterPlatform_Internal_LoadAchievements()
{
    GameCenterBridge::Get().LoadAchievements();
}

// The progress value goes through unscaled and without a range check.
void GameCenterPlatform_Internal_ReportProgress(ScriptingStringPtr id, double progress)
{
    GameCenterBridge::Get().ReportProgress(ScriptingStringToCpp(id), progress);
}

void GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingStringPtr category)
{
    GameCenterBridge::Get().ReportScore(score, ScriptingStringToCpp(category));
}

void GameCenterPlatform_Internal_LoadScores(ScriptingStringPtr category)
{
    GameCenterBridge::Get().LoadScores(ScriptingStringToCpp(category));
}

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    GameCenterBridge::Get().ShowAchievementsUI();
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    GameCenterBridge::Get().ShowLeaderboardUI();
}

// A null array still reaches the bridge, as an empty list.
void GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIDs)
{
    GameCenterBridge::Get().LoadUsers(StringArray(userIDs));
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    GameCenterBridge::Get().ResetAllAchievements();
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(bool value)
{
    GameCenterBridge::Get().SetShowCompletionBanner(value);
}

// timeScope is forwarded as a plain integer, with no check of its range.
void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr category, int32_t timeScope)
{
    GameCenterBridge::Get().ShowSpecificLeaderboardUI(ScriptingStringToCpp(category), timeScope);
}

// Stores the new request, releasing one still held (a second load on one leaderboard), then loads.
void StartLoad(ScriptingObjectPtr self, GameCenterRequest* request, ScriptingStringPtr category, int32_t timeScope,
               int32_t playerScope, int32_t from, int32_t count)
{
    // The exchange hands each stored pointer to exactly one caller, so no request is released
    // twice. If the field holds A and B is loaded, the field becomes B and A comes back to be
    // detached and released. The release half of the ordering publishes the new request to the
    // acquire load in GcLeaderboard_Loading.
    DisposeRequest(RequestField(self).exchange(request, std::memory_order_acq_rel));
    // Runs after the request is in the field, so a Loading query made from here on sees this
    // request and not the previous one.
    request->LoadScores(ScriptingStringToCpp(category), timeScope, playerScope, from, count);
}

// The script's argument order differs from StartLoad's, and as all four are int32_t the compiler
// would not notice a swap. from 5, count 20, userScope 1 and timeScope 2 arrive in StartLoad as 2,
// 1, 5, 20.
void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int32_t from,
                                       int32_t count, int32_t userScope, int32_t timeScope)
{
    // Checked before a request is created, since without an object there is no field to own it.
    if (self == nullptr)
        return;
    StartLoad(self, GameCenterRequest::CreateLeaderboard(self), category, timeScope, userScope, from, count);
}

void GcLeaderboard_Internal_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr category,
                                                int32_t timeScope, ScriptingArrayPtr userIDs)
{
    if (self == nullptr)
        return;
    // A request for given players always asks ranks 1 to 10 in the global scope.
    StartLoad(self, GameCenterRequest::CreateLeaderboardForPlayers(self, StringArray(userIDs)), category, timeScope, 0,
              1, 10);
}

// False for a null object, for a leaderboard without a request, and for a request that is no
// longer loading. Such a request stays in the field until the next load or Dispose.
bool GcLeaderboard_Loading(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return false;
    void* request = RequestField(self).load(std::memory_order_acquire);
    return request != nullptr && static_cast<GameCenterRequest*>(request)->IsLoading();
}

void GcLeaderboard_Dispose(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    // Leaving null behind makes a second Dispose do nothing, and lets the leaderboard load again
    // later.
    DisposeRequest(RequestField(self).exchange(nullptr, std::memory_order_acq_rel));
}
} // namespace

// Each name joins the managed class prefix and the method name, and has to match the script side's
// declaration exactly. The function's parameters must match too, because `auto` accepts any
// signature.
void RegisterGameCenterInternalCalls()
{
    constexpr const char* kPlatform = "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::";
    // The joined name is a temporary that lives only until AddInternalCall returns.
    auto add = [](const char* prefix, const char* method, auto function)
    { AddInternalCall((std::string(prefix) + method).c_str(), function); };
    add(kPlatform, "Internal_Authenticate", &GameCenterPlatform_Internal_Authenticate);
    add(kPlatform, "Internal_Authenticated", &GameCenterPlatform_Internal_Authenticated);
    add(kPlatform, "Internal_UserName", &GameCenterPlatform_Internal_UserName);
    add(kPlatform, "Internal_UserID", &GameCenterPlatform_Internal_UserID);
    add(kPlatform, "Internal_Underage", &GameCenterPlatform_Internal_Underage);
    add(kPlatform, "Internal_UserImage", &GameCenterPlatform_Internal_UserImage);
    add(kPlatform, "Internal_LoadFriends", &GameCenterPlatform_Internal_LoadFriends);
    add(kPlatform, "Internal_LoadAchievementDescriptions", &GameCenterPlatform_Internal_LoadAchievementDescriptions);
    add(kPlatform, "Internal_LoadAchievements", &GameCenterPlatform_Internal_LoadAchievements);
    add(kPlatform, "Internal_ReportProgress", &GameCenterPlatform_Internal_ReportProgress);
    add(kPlatform, "Internal_ReportScore", &GameCenterPlatform_Internal_ReportScore);
    add(kPlatform, "Internal_LoadScores", &GameCenterPlatform_Internal_LoadScores);
    add(kPlatform, "Internal_ShowAchievementsUI", &GameCenterPlatform_Internal_ShowAchievementsUI);
    add(kPlatform, "Internal_ShowLeaderboardUI", &GameCenterPlatform_Internal_ShowLeaderboardUI);
    add(kPlatform, "Internal_LoadUsers", &GameCenterPlatform_Internal_LoadUsers);
    add(kPlatform, "Internal_ResetAllAchievements", &GameCenterPlatform_Internal_ResetAllAchievements);
    add(kPlatform, "Internal_ShowDefaultAchievementBanner", &GameCenterPlatform_Internal_ShowDefaultAchievementBanner);
    add(kPlatform, "Internal_ShowSpecificLeaderboardUI", &GameCenterPlatform_Internal_ShowSpecificLeaderboardUI);
    // These functions take the leaderboard as their first argument. Internal_LoadScores exists
    // under both prefixes with different parameters, so the prefix is what tells the two apart.
    constexpr const char* kBoard = "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::";
    add(kBoard, "Internal_LoadScores", &GcLeaderboard_Internal_LoadScores);
    add(kBoard, "Internal_LoadScoresWithUsers", &GcLeaderboard_Internal_LoadScoresWithUsers);
    add(kBoard, "Loading", &GcLeaderboard_Loading);
    add(kBoard, "Dispose", &GcLeaderboard_Dispose);
}
