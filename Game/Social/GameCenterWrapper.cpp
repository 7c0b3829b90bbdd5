/*
 * Turns managed arguments into C strings, numbers and flags and hands them to the plugin through
 * one process-wide table of function pointers. Each plugin call fetches the table afresh through
 * EntryPoints(), so an entry replaced there takes effect for every wrapper from the next call on.
 * The wrapper keeps no request state; its single field is the manager, which it needs to turn a
 * leaderboard name into a Game Center identifier. The two launch methods bypass the table and open
 * a URL through the engine.
 */
#include "Game/Social/GameCenterWrapper.h"

#include "Game/GameClasses.h"
#include "Game/Services/QuilApp.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/Social/GameCenterManager.h"
#include "Libraries/Plugins/iOS/GameCenter/GameCenterEntryPoints.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "ScriptApi/Application.h"

namespace
{
// Null and empty text both come out as "", so a plugin function fed from here gets a valid pointer
// but cannot tell a missing argument from an empty one. ShowLeaderboard, where null has a meaning
// of its own, therefore tests the managed pointer itself.
std::string GcWrapperText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}
} // namespace

// The struct is filled by position, so this list must follow the member order of
// sGameCenterEntryPoints. Swapping entries of different signatures fails to compile, but
// m_AuthGameCenter, m_GetGameCenterFriends, m_ResetAchievements and m_ShowAchievements share one
// signature, and a swap among those would compile and call the wrong function.
sGameCenterEntryPoints sGameCenterEntryPoints::Plugin()
{
    return {&_IsAuthenticated,
            &_AuthGameCenter,
            &_GetGameCenterFriends,
            &_GetGameCenterPlayerDetails,
            &_GetGameCenterMultiplePlayerDetails,
            &_GetGameCenterScores,
            &_SubmitGameCenterScore,
            &_SubmitAchievement,
            &_SubmitAchievementsBatch,
            &_ResetAchievements,
            &_CreateLeaderboardChallenge,
            &_CreateLeaderboardChallengeWithFriendsPicker,
            &_CreateAchievementChallenge,
            &_CreateAchievementChallengeWithFriendsPicker,
            &_ShowLeaderboard,
            &_ShowAchievements};
}

sGameCenterEntryPoints& cGameCenterWrapper::EntryPoints()
{
    // Filled from the plugin's functions on the first call, then kept until the process ends.
    // Callers get a reference to this one object, so a replaced entry stays in force until it is
    // written back.
    static sGameCenterEntryPoints s_EntryPoints = sGameCenterEntryPoints::Plugin();
    return s_EntryPoints;
}

std::vector<cGameCenterWrapper::sSubmittedBatch>& cGameCenterWrapper::SubmittedBatches()
{
    // SubmitAchievements only appends, so the list keeps growing while recording is on until its
    // reader clears it.
    static std::vector<sSubmittedBatch> s_Batches;
    return s_Batches;
}

// gcManager is stored as given and may be null; SubmitGameCenterScore is the one method that uses
// it and checks for that.
cGameCenterWrapper* cGameCenterWrapper::New(cGameCenterManager* gcManager)
{
    auto* wrapper = static_cast<cGameCenterWrapper*>(Managed::ObjectNewConstructed(Managed::ClassOf<cGameCenterWrapper>()));
    wrapper->m_GameCenterManager = gcManager;
    return wrapper;
}

// The one plugin call here that answers through its return value. Nothing is cached, so two calls
// in a row can differ if the player signs out in between.
bool cGameCenterWrapper::IsAuthenticated(bool)
{
    return EntryPoints().m_IsAuthenticated();
}

void cGameCenterWrapper::Authenticate()
{
    EntryPoints().m_AuthGameCenter();
}

void cGameCenterWrapper::GetGameCenterFriends()
{
    EntryPoints().m_GetGameCenterFriends();
}

void cGameCenterWrapper::GetGameCenterPlayerDetails(Managed::StringObject* playerId)
{
    // The temporary string lives until the end of this statement, so the pointer is valid during
    // the plugin call and dangles afterwards. The same holds for the other calls that convert
    // their texts in place.
    EntryPoints().m_GetGameCenterPlayerDetails(GcWrapperText(playerId).c_str());
}

// The caller must join the identifiers beforehand. The challenge overloads differ: they take an
// array and join it here, with "," as the separator.
void cGameCenterWrapper::GetGameCenterMultiplePlayerDetails(Managed::StringObject* playerIds)
{
    EntryPoints().m_GetGameCenterMultiplePlayerDetails(GcWrapperText(playerIds).c_str());
}

void cGameCenterWrapper::GetGameCenterScores(cGameCenterLeaderboard* leaderboard, int rangeMin, int rangeMax)
{
    // Raises the managed exception before any member is read, so a null definition surfaces as a
    // managed error and not as a native bad access in the reads below.
    if (leaderboard == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    // Both scopes cross as their numeric values, so renumbering either enum changes what the
    // plugin is asked for: SCOPE_THIS_WEEK with COLLECTION_GLOBAL goes out as 1, 1. Time scope
    // comes first; as both are plain ints, a swap would compile unnoticed.
    EntryPoints().m_GetGameCenterScores(GcWrapperText(leaderboard->m_Name).c_str(), int(leaderboard->m_TimeScope),
                                        int(leaderboard->m_PlayerScope), rangeMin, rangeMax);
}

void cGameCenterWrapper::SubmitGameCenterScore(Managed::StringObject* leaderboardName, int playerScore, int)
{
    // Both names start empty, so without a manager the score is still sent, under an empty
    // identifier. The resolver fills both through its out-parameters, but only the Game Center
    // name goes on to the plugin.
    Managed::StringObject* gcName = Managed::StringNew("");
    Managed::StringObject* socialName = Managed::StringNew("");
    if (m_GameCenterManager != nullptr)
        m_GameCenterManager->ResolveLeaderboardNames(leaderboardName, &gcName, &socialName);
    EntryPoints().m_SubmitGameCenterScore(GcWrapperText(gcName).c_str(), playerScore);
}

void cGameCenterWrapper::SubmitAchievement(Managed::StringObject* achievementId, double percentageComplete,
                                           bool showGCNotification)
{
    EntryPoints().m_SubmitAchievement(GcWrapperText(achievementId).c_str(), percentageComplete, showGCNotification);
}

// Sends two parallel lists in which equal positions belong together: "a" at 12.5 and "b" at 100 go
// out as "a,b" and "12.5,100".
void cGameCenterWrapper::SubmitAchievements(Managed::DictionaryObject* achievementProgress, bool showGCNotification)
{
    sSubmittedBatch batch;
    batch.m_ShowGCNotification = showGCNotification;
    // A null map counts as empty: the loop does not run, and the plugin is still called, with two
    // empty lists.
    const int count = achievementProgress != nullptr ? achievementProgress->m_Count : 0;
    for (int i = 0; i < count; ++i)
    {
        Managed::StringObject* key = (*achievementProgress->m_Keys)[i];
        Managed::ObjectHeader* value = (*achievementProgress->m_Values)[i];
        // Only a boxed System.Double is read. A null value, or a number boxed as another type such
        // as an Int32, is sent as 0 and not converted.
        const double percent = value != nullptr && value->m_Class == Managed::Corlib().m_Double ? Managed::UnboxAs<double>(value) : 0.0;
        const std::string id = GcWrapperText(key);
        // one "," before every pair but the first keeps the two lists aligned
        if (i > 0)
        {
            batch.m_AchievementIds += ',';
            batch.m_Percentages += ',';
        }
        batch.m_AchievementIds += id;
        batch.m_Percentages += Managed::FormatDouble(percent);
        // Keeps the unformatted double, so a recorded batch can be compared by value as well as by
        // the text that was sent.
        batch.m_Entries.emplace_back(id, percent);
    }
    // Must come before the push_back below: these pointers refer to strings inside the batch, and
    // the move takes their contents away.
    EntryPoints().m_SubmitAchievementsBatch(batch.m_AchievementIds.c_str(), batch.m_Percentages.c_str(), showGCNotification);
    if (AreServiceCallsRecorded())
        SubmittedBatches().push_back(std::move(batch));
}

void cGameCenterWrapper::ResetAchievements()
{
    EntryPoints().m_ResetAchievements();
}

// A null element adds no text but keeps its comma, so n ids always give n - 1 separators: "a",
// null, "b" becomes "a,,b".
std::string cGameCenterWrapper::JoinPlayerIds(Managed::Array<Managed::StringObject*>* playerIds)
{
    std::string joined;
    const int count = playerIds != nullptr ? playerIds->m_Length : 0;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            joined += ',';
        joined += GcWrapperText((*playerIds)[i]);
    }
    return joined;
}

// Uses the same plugin function as the array overload, since a list of one is just the id without
// a comma. A null playerId arrives as the same "" as an empty array; neither is routed to the
// friends picker, which has its own entry point in the overload without players.
void cGameCenterWrapper::CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message,
                                                    Managed::StringObject* playerId)
{
    EntryPoints().m_CreateLeaderboardChallenge(GcWrapperText(leaderboardId).c_str(), GcWrapperText(message).c_str(),
                                               GcWrapperText(playerId).c_str());
}

void cGameCenterWrapper::CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message,
                                                    Managed::Array<Managed::StringObject*>* playerIds)
{
    EntryPoints().m_CreateLeaderboardChallenge(GcWrapperText(leaderboardId).c_str(), GcWrapperText(message).c_str(),
                                               JoinPlayerIds(playerIds).c_str());
}

void cGameCenterWrapper::CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message)
{
    EntryPoints().m_CreateLeaderboardChallengeWithFriendsPicker(GcWrapperText(leaderboardId).c_str(),
                                                                GcWrapperText(message).c_str());
}

// Achievement challenges follow the same three routes as leaderboard ones, through their own pair
// of entry points.
void cGameCenterWrapper::CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message,
                                                    Managed::StringObject* playerId)
{
    EntryPoints().m_CreateAchievementChallenge(GcWrapperText(achievementId).c_str(), GcWrapperText(message).c_str(),
                                               GcWrapperText(playerId).c_str());
}

void cGameCenterWrapper::CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message,
                                                    Managed::Array<Managed::StringObject*>* playerIds)
{
    EntryPoints().m_CreateAchievementChallenge(GcWrapperText(achievementId).c_str(), GcWrapperText(message).c_str(),
                                               JoinPlayerIds(playerIds).c_str());
}

void cGameCenterWrapper::CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message)
{
    EntryPoints().m_CreateAchievementChallengeWithFriendsPicker(GcWrapperText(achievementId).c_str(),
                                                                GcWrapperText(message).c_str());
}

void cGameCenterWrapper::ShowLeaderboard(Managed::StringObject* leaderboard)
{
    const std::string text = GcWrapperText(leaderboard);
    // Null is passed on as null, not as the "" that the conversion made of it, so the plugin can
    // tell "no board named" from an empty name.
    EntryPoints().m_ShowLeaderboard(leaderboard != nullptr ? text.c_str() : nullptr);
}

void cGameCenterWrapper::ShowAchievements()
{
    EntryPoints().m_ShowAchievements();
}

void cGameCenterWrapper::LaunchGameCenter_Account()
{
    // Not part of the entry point table, so replacing the table does not intercept this launch or
    // the one below.
    OrvexEngine::Application::OpenURL(Managed::StringNew("gamecenter:/me/account"));
}

void cGameCenterWrapper::LaunchGameCenter_Game()
{
    QuilApp* app = QuilApp::GetInstance(); // its OnDestroy clears the instance
    if (app == nullptr)
        return;
    // An app identifier of "123" gives "gamecenter:id:123".
    const std::string url = "gamecenter:id:" + GcWrapperText(app->GetAppID());
    OrvexEngine::Application::OpenURL(Managed::StringNew(url.c_str()));
}

void cGameCenterWrapper::RegisterManagedClass()
{
    using namespace Managed;
    using W = cGameCenterWrapper;
    using StringArray = Array<StringObject*>;
    using OneId = void (W::*)(StringObject*, StringObject*, StringObject*);
    using Ids = void (W::*)(StringObject*, StringObject*, StringArray*);
    using Picker = void (W::*)(StringObject*, StringObject*);
    // The challenge methods are overloaded, so their bare addresses are ambiguous; the casts to
    // OneId, Ids and Picker each select one. The three then share a managed name and differ only
    // in parameter types, so a new overload needs its own alias and cast.
    ClassBuilder<W>(kGameAssemblyFileName, "QVSocial", "cGameCenterWrapper")
        .Field("m_GameCenterManager", &W::m_GameCenterManager, kFieldPrivate | kFieldNotSerialized)
        .Method<&W::IsAuthenticated>("IsAuthenticated")
        .Method<&W::Authenticate>("Authenticate")
        .Method<&W::GetGameCenterFriends>("GetGameCenterFriends")
        .Method<&W::GetGameCenterPlayerDetails>("GetGameCenterPlayerDetails")
        .Method<&W::GetGameCenterMultiplePlayerDetails>("GetGameCenterMultiplePlayerDetails")
        .Method<&W::GetGameCenterScores>("GetGameCenterScores")
        .Method<&W::SubmitGameCenterScore>("SubmitGameCenterScore")
        .Method<&W::SubmitAchievement>("SubmitAchievement")
        .Method<&W::SubmitAchievements>("SubmitAchievements")
        .Method<&W::ResetAchievements>("ResetAchievements")
        .Method<static_cast<OneId>(&W::CreateLeaderboardChallenge)>("CreateLeaderboardChallenge")
        .Method<static_cast<Ids>(&W::CreateLeaderboardChallenge)>("CreateLeaderboardChallenge")
        .Method<static_cast<Picker>(&W::CreateLeaderboardChallenge)>("CreateLeaderboardChallenge")
        .Method<static_cast<OneId>(&W::CreateAchievementChallenge)>("CreateAchievementChallenge")
        .Method<static_cast<Ids>(&W::CreateAchievementChallenge)>("CreateAchievementChallenge")
        .Method<static_cast<Picker>(&W::CreateAchievementChallenge)>("CreateAchievementChallenge")
        .Method<&W::ShowLeaderboard>("ShowLeaderboard")
        .Method<&W::ShowAchievements>("ShowAchievements")
        .Method<&W::LaunchGameCenter_Account>("LaunchGameCenter_Account")
        .Method<&W::LaunchGameCenter_Game>("LaunchGameCenter_Game")
        .Done();
}
