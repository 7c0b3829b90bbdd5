#include "Game/Social/SocialPlayerManager.h"

#include "Game/GameClasses.h"
#include "Game/Social/QVDatabaseController.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedString.h"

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

int cSocialPlayer::GetScore(Managed::StringObject* leaderboardName, int historyIndex) const
{
    if (m_ScoreBoard == nullptr || leaderboardName == nullptr || historyIndex != m_ScoreHistoryIndex)
        return 0;
    return Managed::StringToUTF8(m_ScoreBoard) == Managed::StringToUTF8(leaderboardName) ? m_Score : 0;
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

bool cSocialPlayerManager::IsConnetedToFacebook() const
{
    return m_Me != nullptr && m_Me->IsConnectedToSocialService(SOCIAL_FACEBOOK);
}

void cSocialPlayer::RegisterManagedClass()
{
    Managed::ClassBuilder<cSocialPlayer>(kGameAssemblyFileName, "QVSocial", "cSocialPlayer", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_HighscoreBoard", &cSocialPlayer::m_HighscoreBoard, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_Highscore", &cSocialPlayer::m_Highscore, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_ScoreBoard", &cSocialPlayer::m_ScoreBoard, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_ScoreHistoryIndex", &cSocialPlayer::m_ScoreHistoryIndex, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_Score", &cSocialPlayer::m_Score, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&cSocialPlayer::GetHighscore>("GetHighscore")
        .Method<&cSocialPlayer::GetScore>("GetScore")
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
        .Done();
}

void cQVDatabaseController::RegisterManagedClass()
{
    Managed::ClassBuilder<cQVDatabaseController>(kGameAssemblyFileName, "", "cQVDatabaseController",
                                                 Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &cQVDatabaseController::s_Instance, Managed::kFieldPrivate)
        .Done();
}
