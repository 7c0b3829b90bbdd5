#include "Game/Social/SocialPlayerManager.h"

#include "Game/GameClasses.h"
#include "Game/Social/QVDatabaseController.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <cctype>
#include <string>

cSocialPlayerManager* cSocialPlayerManager::s_Instance = nullptr;
bool cSocialPlayerManager::s_ServiceRefreshPending[kSocialTypeCount] = {};
cQVDatabaseController* cQVDatabaseController::s_Instance = nullptr;
cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseUploadGameData;
cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseDownloadGameData;

void RegisterManagedClass(eSocialType*)
{
    Managed::ClassBuilder<eSocialType>(kGameAssemblyFileName, "QVSocial", "eSocialType").Done();
}

int cSocialPlayer::GetHighscore(Managed::StringObject* leaderboardName) const
{
    if (m_HighscoreBoard == nullptr || leaderboardName == nullptr)
        return 0;
    return Managed::StringToUTF8(m_HighscoreBoard) == Managed::StringToUTF8(leaderboardName) ? m_Highscore : 0;
}

namespace
{
bool SocialSameText(Managed::StringObject* a, Managed::StringObject* b)
{
    return a != nullptr && b != nullptr && Managed::StringToUTF8(a) == Managed::StringToUTF8(b);
}

bool SocialSameTextIgnoringCase(Managed::StringObject* a, Managed::StringObject* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    std::string x = Managed::StringToUTF8(a), y = Managed::StringToUTF8(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

template <typename T>
T SocialListAt(Managed::List<T>* list, int index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

bool SocialHasAnyService(cSocialPlayer* player, Managed::Array<eSocialType>* socialTypes)
{
    if (player == nullptr || socialTypes == nullptr)
        return false;
    for (int i = 0; i < socialTypes->m_Length; ++i)
        if (player->IsConnectedToSocialService((*socialTypes)[i]))
            return true;
    return false;
}
} // namespace

int cSocialPlayer::GetScore(Managed::StringObject* leaderboardName, int historyIndex) const
{
    for (int i = 0; m_WeekScores != nullptr && i < m_WeekScores->m_Size; ++i)
    {
        cSocialWeekScore* slot = SocialListAt(m_WeekScores, i);
        if (slot->m_HistoryIndex == historyIndex && SocialSameText(slot->m_Leaderboard, leaderboardName))
            return slot->m_Score;
    }
    return 0;
}

void cSocialPlayer::ForceScoreUpdate(int score, Managed::StringObject* leaderboardName, int historyIndex, int, int)
{
    if (leaderboardName == nullptr)
        return;
    if (m_WeekScores == nullptr)
        m_WeekScores = static_cast<Managed::List<cSocialWeekScore*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<cSocialWeekScore*>>(), 4));
    for (int i = 0; i < m_WeekScores->m_Size; ++i)
    {
        cSocialWeekScore* slot = SocialListAt(m_WeekScores, i);
        if (slot->m_HistoryIndex == historyIndex && SocialSameText(slot->m_Leaderboard, leaderboardName))
        {
            slot->m_Score = score;
            return;
        }
    }
    auto* slot = static_cast<cSocialWeekScore*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSocialWeekScore>()));
    slot->m_Leaderboard = leaderboardName;
    slot->m_HistoryIndex = historyIndex;
    slot->m_Score = score;
    Managed::ListAdd(m_WeekScores, &slot);
}

cLeaderboardMode* cSocialPlayerManager::AddLeaderboardMode(Managed::StringObject* leaderboardName)
{
    if (m_LeaderboardModes == nullptr)
        m_LeaderboardModes = static_cast<Managed::List<cLeaderboardMode*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<cLeaderboardMode*>>(), 2));
    auto* mode = static_cast<cLeaderboardMode*>(Managed::ObjectNewConstructed(Managed::ClassOf<cLeaderboardMode>()));
    mode->m_LeaderboardName = leaderboardName;
    Managed::ListAdd(m_LeaderboardModes, &mode);
    return mode;
}

cLeaderboardMode* cSocialPlayerManager::GetLeaderboardMode(Managed::StringObject* leaderboardName) const
{
    for (int i = 0; m_LeaderboardModes != nullptr && i < m_LeaderboardModes->m_Size; ++i)
    {
        cLeaderboardMode* mode = SocialListAt(m_LeaderboardModes, i);
        if (SocialSameTextIgnoringCase(mode->m_LeaderboardName, leaderboardName))
            return mode;
    }
    return nullptr;
}

int cSocialPlayerManager::GetShowWeeklyResultsIndex(Managed::StringObject* leaderboardName) const
{
    cLeaderboardMode* mode = GetLeaderboardMode(leaderboardName);
    return mode != nullptr ? mode->ShowWeeklyLeaderboardIndex : -1;
}

bool cSocialPlayerManager::ShouldShowWeeklyResults(Managed::StringObject* leaderboardName) const
{
    return GetShowWeeklyResultsIndex(leaderboardName) >= 0;
}

void cSocialPlayerManager::ResetWeeklyResultsIndex(Managed::StringObject* leaderboardName)
{
    if (cLeaderboardMode* mode = GetLeaderboardMode(leaderboardName))
        mode->ShowWeeklyLeaderboardIndex = -1;
}

void cSocialPlayerManager::AddPlayer(cSocialPlayer* player)
{
    if (m_Players == nullptr)
        m_Players = static_cast<Managed::List<cSocialPlayer*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<cSocialPlayer*>>(), 8));
    Managed::ListAdd(m_Players, &player);
}

int cSocialPlayerManager::GetNumberOfSocialPlayersForSocialService(Managed::Array<eSocialType>* socialTypes) const
{
    int count = 0;
    for (int i = 0; m_Players != nullptr && i < m_Players->m_Size; ++i)
        count += SocialHasAnyService(SocialListAt(m_Players, i), socialTypes) ? 1 : 0;
    return count;
}

cSocialPlayer* cSocialPlayerManager::GetPlayerAtIndexForSocialService(int index, Managed::Array<eSocialType>* socialTypes) const
{
    int seen = 0;
    for (int i = 0; m_Players != nullptr && i < m_Players->m_Size; ++i)
    {
        cSocialPlayer* player = SocialListAt(m_Players, i);
        if (!SocialHasAnyService(player, socialTypes))
            continue;
        if (seen++ == index)
            return player;
    }
    return nullptr;
}

bool cSocialPlayer::SetHighscore(int score, Managed::StringObject* leaderboardName, int, int)
{
    if (leaderboardName == nullptr)
        return false;
    m_HighscoreBoard = leaderboardName;
    m_Highscore = score;
    return true;
}

void cSocialPlayer::AddSocialAccount(eSocialType socialType, Managed::StringObject*, Managed::StringObject* firstName,
                                     Managed::StringObject*)
{
    if (socialType < 0 || socialType >= kSocialTypeCount || m_HasAccount[socialType])
        return;
    m_HasAccount[socialType] = true;
    m_FirstNames[socialType] = firstName != nullptr ? firstName : Managed::StringNew("");
}

bool cSocialPlayer::IsConnectedToSocialService(eSocialType socialType) const
{
    return socialType >= 0 && socialType < kSocialTypeCount && m_HasAccount[socialType];
}

Managed::StringObject* cSocialPlayer::GetFirstName(eSocialType socialType) const
{
    return IsConnectedToSocialService(socialType) ? m_FirstNames[socialType] : Managed::StringNew("");
}

bool cSocialPlayerManager::WaitingForServiceRefresh(eSocialType socialType)
{
    return socialType >= 0 && socialType < kSocialTypeCount && s_ServiceRefreshPending[socialType];
}

void cSocialPlayerManager::RequestDatabaseUpload()
{
    if (OrvexEngine::Ref<cQVDatabaseController>(cQVDatabaseController::GetInstance()))
        m_bRequestDatabaseUpload = true;
}

void cSocialPlayerManager::UpdateMyScore(int score, Managed::StringObject* leaderboardName, int historyIndex,
                                         int additionalData)
{
    if (!OrvexEngine::Ref<cSocialPlayer>(m_Me) || leaderboardName == nullptr)
        return;
    bool changed = false;
    if (score > m_Me->GetHighscore(leaderboardName))
        changed = m_Me->SetHighscore(score, leaderboardName, additionalData, -1);
    if (score > m_Me->GetScore(leaderboardName, historyIndex))
    {
        m_Me->ForceScoreUpdate(score, leaderboardName, historyIndex, additionalData, -1);
        changed = true;
    }
    if (changed && m_Me->IsConnectedToSocialService(SOCIAL_FACEBOOK))
        RequestDatabaseUpload();
}

bool cSocialPlayerManager::IsConnetedToFacebook() const
{
    return m_Me != nullptr && m_Me->IsConnectedToSocialService(SOCIAL_FACEBOOK);
}

void cSocialPlayer::RegisterManagedClass()
{
    Managed::ClassBuilder<cSocialPlayer>(kGameAssemblyFileName, "QVSocial", "cSocialPlayer", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_HighscoreBoard", &cSocialPlayer::m_HighscoreBoard, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_Highscore", &cSocialPlayer::m_Highscore, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_WeekScores", &cSocialPlayer::m_WeekScores, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&cSocialPlayer::GetHighscore>("GetHighscore")
        .Method<&cSocialPlayer::GetScore>("GetScore")
        .Method<&cSocialPlayer::ForceScoreUpdate>("ForceScoreUpdate")
        .Method<&cSocialPlayer::SetHighscore>("SetHighscore")
        .Method<&cSocialPlayer::AddSocialAccount>("AddSocialAccount")
        .Method<&cSocialPlayer::IsConnectedToSocialService>("IsConnectedToSocialService")
        .Method<&cSocialPlayer::GetFirstName>("GetFirstName")
        .Done();
}

void cSocialPlayerManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cSocialPlayerManager>(kGameAssemblyFileName, "QVSocial", "cSocialPlayerManager",
                                                Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Me", &cSocialPlayerManager::m_Me, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .StaticField("m_Instance", &cSocialPlayerManager::s_Instance, Managed::kFieldPrivate)
        .Method<&cSocialPlayerManager::GetMe>("GetMe")
        .Method<&cSocialPlayerManager::WaitingForServiceRefresh>("WaitingForServiceRefresh")
        .Method<&cSocialPlayerManager::IsWaitingForServiceRefresh>("IsWaitingForServiceRefresh")
        .Method<&cSocialPlayerManager::IsConnetedToFacebook>("IsConnetedToFacebook")
        .Field("m_bRequestDatabaseUpload", &cSocialPlayerManager::m_bRequestDatabaseUpload,
               Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&cSocialPlayerManager::RequestDatabaseUpload>("RequestDatabaseUpload")
        .Method<&cSocialPlayerManager::UpdateMyScore>("UpdateMyScore")
        .Field("m_LeaderboardModes", &cSocialPlayerManager::m_LeaderboardModes, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_Players", &cSocialPlayerManager::m_Players, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&cSocialPlayerManager::GetLeaderboardMode>("GetLeaderboardMode")
        .Method<&cSocialPlayerManager::GetShowWeeklyResultsIndex>("GetShowWeeklyResultsIndex")
        .Method<&cSocialPlayerManager::ShouldShowWeeklyResults>("ShouldShowWeeklyResults")
        .Method<&cSocialPlayerManager::ResetWeeklyResultsIndex>("ResetWeeklyResultsIndex")
        .Method<&cSocialPlayerManager::GetNumberOfSocialPlayersForSocialService>("GetNumberOfSocialPlayersForSocialService")
        .Method<&cSocialPlayerManager::GetPlayerAtIndexForSocialService>("GetPlayerAtIndexForSocialService")
        .Done();
}

void cSocialWeekScore::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cSocialWeekScore>(kGameAssemblyFileName, "QVSocial", "cSocialWeekScore")
        .Field("m_Leaderboard", &cSocialWeekScore::m_Leaderboard)
        .Field("m_HistoryIndex", &cSocialWeekScore::m_HistoryIndex)
        .Field("m_Score", &cSocialWeekScore::m_Score)
        .Done();
}

void cLeaderboardMode::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cLeaderboardMode>(kGameAssemblyFileName, "QVSocial", "cLeaderboardMode")
        .Field("m_LeaderboardName", &cLeaderboardMode::m_LeaderboardName)
        .Field("ShowWeeklyLeaderboardIndex", &cLeaderboardMode::ShowWeeklyLeaderboardIndex)
        .Done();
}

int cQVDatabaseController::GetTimeLeftThisWeek() const
{
    if (m_TournamentLength <= 0)
        return 0;
    const int64_t now = (Managed::DateTime::UtcNow().Ticks() - Managed::DateTime::kUnixEpochTicks) / Managed::DateTime::kTicksPerSecond;
    int64_t into = (now + m_ServerTimeDifference - kTournamentWeekStart) % m_TournamentLength;
    if (into < 0)
        into += m_TournamentLength;
    const int64_t left = m_TournamentLength - into;
    return left > 0 ? static_cast<int>(left) : 0;
}

void cQVDatabaseController::RegisterManagedClass()
{
    using Q = cQVDatabaseController;
    const uint16_t state = Managed::kFieldPrivate | Managed::kFieldNotSerialized;
    Managed::ClassBuilder<Q>(kGameAssemblyFileName, "", "cQVDatabaseController", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &Q::s_Instance, Managed::kFieldPrivate)
        .Field("m_TournamentLength", &Q::m_TournamentLength, state)
        .Field("m_ServerTimeDifference", &Q::m_ServerTimeDifference, state)
        .Field("m_bLoggedIn", &Q::m_bLoggedIn, state)
        .Field("m_DataUploadRequests", &Q::m_DataUploadRequests, state)
        .Method<&Q::GetTimeLeftThisWeek>("GetTimeLeftThisWeek")
        .Method<&Q::RequestDataUpload>("RequestDataUpload")
        .Done();
}
