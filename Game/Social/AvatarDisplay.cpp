#include "Game/Social/AvatarDisplay.h"

#include "Game/GameClasses.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <cstring>

namespace
{
// One empty text for every reset (strings are immutable), held for the process.
Managed::StringObject* AvatarEmpty()
{
    static Managed::StringObject* const s_Empty = [] {
        Managed::StringObject* empty = Managed::StringNew("");
        Managed::GCHandleNew(empty);
        return empty;
    }();
    return s_Empty;
}

bool AvatarStartsWith(const Managed::StringObject* text, const char* prefix)
{
    if (text == nullptr)
        return false;
    const int32_t length = static_cast<int32_t>(std::strlen(prefix));
    if (text->m_Length < length)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (text->Chars()[i] != static_cast<char16_t>(prefix[i]))
            return false;
    return true;
}
} // namespace

void RegisterManagedClass(cAvatarDisplay::eNameType*)
{
    Managed::ClassBuilder<cAvatarDisplay::eNameType>(kGameAssemblyFileName, "QVSocial", "cAvatarDisplay/eNameType", nullptr,
                                                     Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

cAvatarDisplay::cAvatarDisplay() : m_LeaderboardName(AvatarEmpty()), m_MyName(Managed::StringNew("Me"))
{
}

void cAvatarDisplay::SetCanvasGroup()
{
    if (!m_CanvasGroup)
        m_CanvasGroup = get_gameObject()->GetComponent<OrvexEngine::CanvasGroup>();
}

void cAvatarDisplay::ChangeSocialPlayer(cSocialPlayer* socialPlayer, eSocialType socialType, int rank,
                                        eLeaderboardDisplayType displayType, Managed::StringObject* leaderboardName,
                                        int historyIndex)
{
    m_SocialPlayer = socialPlayer;
    if (m_SocialPlayer == nullptr)
    {
        ResetToDefault();
        return;
    }
    m_DisplayType = displayType;
    m_LeaderboardName = leaderboardName;
    UpdateName(socialType);
    UpdateAvatar(socialType);
    UpdateScore(m_LeaderboardName, historyIndex);
    UpdateRank(rank);
}

void cAvatarDisplay::UpdateName(eSocialType socialType)
{
    if (m_SocialPlayer != nullptr && m_PlayerName)
    {
        cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
        const bool isMe = manager != nullptr && manager->m_Me == m_SocialPlayer;
        Managed::StringObject* name = nullptr;
        if (isMe && !Managed::IsNullOrEmpty(m_MyName))
            name = m_MyName;
        else if (m_NameType == LAST_NAME)
            name = m_SocialPlayer->GetLastName(socialType);
        else if (m_NameType == FULL_NAME)
            name = m_SocialPlayer->GetFullName(socialType);
        else
            name = m_SocialPlayer->GetFirstName(socialType);
        m_PlayerName->set_text(name != nullptr ? name : AvatarEmpty());
    }
    if (m_AlternateFontText && m_PlayerName)
    {
        m_PlayerName->ForceMeshUpdate();
        TMPro::TextInfo* info = m_PlayerName->get_textInfo();
        if (info != nullptr && info->isMissingCharacters)
        {
            m_AlternateFontText->set_text(m_PlayerName->get_text());
            m_PlayerName->set_text(AvatarEmpty());
        }
        else
            m_AlternateFontText->set_text(AvatarEmpty());
    }
    if (m_PlayerName && AvatarStartsWith(m_PlayerName->get_text(), "WaitingForName"))
    {
        m_PlayerName->set_text(Managed::StringNew("Waiting For Name"));
        m_PlayerName->ForceMeshUpdate();
    }
}

void cAvatarDisplay::UpdateAvatar(eSocialType socialType)
{
    if (m_SocialPlayer == nullptr || !m_Avatar)
        return;
    if (!m_SocialPlayer->GetAvatar(socialType, m_Texture) || !m_Texture)
        return;
    OrvexEngine::Texture2D* texture = m_Texture.Get();
    const OrvexEngine::Rect whole(0.0f, 0.0f, static_cast<float>(texture->get_width()),
                                  static_cast<float>(texture->get_height()));
    m_Avatar->set_sprite(OrvexEngine::Sprite::Create(texture, whole, OrvexEngine::Vector2(0.5f, 0.5f)));
}

void cAvatarDisplay::UpdateScore(Managed::StringObject* leaderboardName, int historyIndex)
{
    if (m_SocialPlayer == nullptr || !m_Score)
        return;
    const int value = m_DisplayType == WEEKLY_SCORES ? m_SocialPlayer->GetScore(leaderboardName, historyIndex)
                                                     : m_SocialPlayer->GetHighscore(leaderboardName);
    ShowScore(value);
    if (m_NoScoreSetObject)
        m_NoScoreSetObject->SetActive(value == 0);
}

void cAvatarDisplay::UpdateScore(int score)
{
    if (m_SocialPlayer == nullptr || !m_Score)
        return;
    ShowScore(score);
}

void cAvatarDisplay::ShowScore(int score)
{
    if (m_IncludeCommaSeperatorInScore)
        m_Score->set_text(Managed::StringNew(Managed::FormatInt32(score, "#,##0").c_str()));
    else
        m_Score->SetText(Managed::StringNew("{0}"), static_cast<double>(score));
}

void cAvatarDisplay::UpdateRank(int rank)
{
    if (m_SocialPlayer == nullptr || !m_Rank)
        return;
    m_Rank->set_text(Managed::StringNew(Managed::FormatInt32(rank).c_str()));
}

void cAvatarDisplay::ResetToDefault()
{
    if (m_Avatar)
        m_Avatar->set_sprite(nullptr);
    m_Texture = nullptr;
    if (m_PlayerName)
        m_PlayerName->set_text(AvatarEmpty());
    if (m_Score)
        m_Score->set_text(AvatarEmpty());
    if (m_Rank)
        m_Rank->set_text(AvatarEmpty());
    m_LeaderboardName = AvatarEmpty();
}

void cAvatarDisplay::SetVisible(bool visible)
{
    if (!m_RowObject)
        m_RowObject = get_gameObject();
    m_RowObject->SetActive(visible);
}

void cAvatarDisplay::RegisterManagedClass()
{
    using namespace Managed;
    using A = cAvatarDisplay;
    ClassOf<eNameType>();
    using ByBoard = void (A::*)(StringObject*, int);
    using ByValue = void (A::*)(int);
    ClassBuilder<A>(kGameAssemblyFileName, "QVSocial", "cAvatarDisplay", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SocialPlayer", &A::m_SocialPlayer, kFieldPrivate | kFieldNotSerialized)
        .Field("m_DisplayType", &A::m_DisplayType)
        .Field("m_LeaderboardName", &A::m_LeaderboardName)
        .Field("m_CanvasGroup", &A::m_CanvasGroup)
        .Field("m_Avatar", &A::m_Avatar)
        .Field("m_MyName", &A::m_MyName)
        .Field("m_PlayerName", &A::m_PlayerName)
        .Field("m_AlternateFontText", &A::m_AlternateFontText)
        .Field("m_NameType", &A::m_NameType)
        .Field("m_Score", &A::m_Score)
        .Field("m_IncludeCommaSeperatorInScore", &A::m_IncludeCommaSeperatorInScore)
        .Field("m_Rank", &A::m_Rank)
        .Field("m_Texture", &A::m_Texture, kFieldPrivate | kFieldNotSerialized)
        .Field("m_NoScoreSetObject", &A::m_NoScoreSetObject)
        .Field("m_RowObject", &A::m_RowObject, kFieldPrivate | kFieldNotSerialized)
        .Method<&A::Start>("Start", kMethodPrivate)
        .Method<&A::SetCanvasGroup>("SetCanvasGroup")
        .Method<&A::ChangeSocialPlayer>("ChangeSocialPlayer")
        .Method<&A::UpdateName>("UpdateName")
        .Method<&A::UpdateAvatar>("UpdateAvatar")
        .Method<static_cast<ByBoard>(&A::UpdateScore)>("UpdateScore")
        .Method<static_cast<ByValue>(&A::UpdateScore)>("UpdateScore")
        .Method<&A::UpdateRank>("UpdateRank")
        .Method<&A::ResetToDefault>("ResetToDefault")
        .Method<&A::IsPlayerValid>("IsPlayerValid")
        .Method<&A::IsTextureValid>("IsTextureValid")
        .Method<&A::SetVisible>("SetVisible")
        .Done();
}
