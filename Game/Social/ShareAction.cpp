/*
 * Shares a score or a character unlock as a story and reports successful score shares to the
 * missions. One of the set-up methods must first record what to share; OnShare then picks the
 * matching story id and passes it to the social player manager. Success comes back separately,
 * through the static cFacebookManager::OnShareStorySuccess event, which leads to ShareCompleted.
 * Only the score set-up subscribes to that event.
 */
#include "Game/Social/ShareAction.h"

#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

namespace
{
// The cast relies on the subscription below passing a cShareAction as the target. Nothing here
// tells which story succeeded, so each success heard counts as one share.
void ShareActionHeardSuccess(Managed::ObjectHeader* target)
{
    static_cast<cShareAction*>(target)->ShareCompleted();
}

// Does nothing when no social player manager exists; the button gets no answer about it.
void ShareActionShare(Managed::StringObject* storyID, const char* placeholder, Managed::StringObject* with, Managed::StringObject* imageKey)
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social == nullptr)
        return;
    social->ShareStory(storyID, Managed::StringNew(placeholder), with, imageKey);
}
} // namespace

cShareAction::cShareAction()
    : m_HighscoreStoryID(Managed::StringNew("")), m_StandardStoryID(Managed::StringNew("")),
      m_UnlockedStoryID(Managed::StringNew("")), m_ScoreToShare(Managed::StringNew("")),
      m_CharacterName(Managed::StringNew("")), m_CharacterKestroID(Managed::StringNew(""))
{
}

// Formats the number with thousands separators and leaves the rest to the text overload: 1234567
// becomes "1,234,567" and 0 stays "0".
void cShareAction::SetScoreShareDetails(bool isHighscore, int score)
{
    SetScoreShareDetails(isHighscore, Managed::StringNew(Managed::FormatInt32(score, "#,##0").c_str()));
}

void cShareAction::SetScoreShareDetails(bool isHighscore, Managed::StringObject* score)
{
    // Once only: each set-up adding the handler again made one share count several times.
    cFacebookManager::OnShareStorySuccess.Remove(this);
    cFacebookManager::OnShareStorySuccess.Add(this, &ShareActionHeardSuccess);
    m_ShareHighscore = isHighscore;
    m_ScoreToShare = score;
    // OnShare tests the unlock flag first, so one left over from an earlier set-up would hide the
    // score.
    m_ShareCharacterUnlock = false;
}

// Adds no success handler, so this set-up alone leads to no mission event. Clearing the score
// details keeps an earlier score out of the unlock.
void cShareAction::SetCharacterUnlockShareDetails(Managed::StringObject* characterName, Managed::StringObject* characterKestroId)
{
    m_ShareHighscore = false;
    m_ScoreToShare = Managed::StringNew("");
    m_ShareCharacterUnlock = true;
    m_CharacterName = characterName;
    m_CharacterKestroID = characterKestroId;
}

void cShareAction::OnShare()
{
    // The three cases do not fall back on each other: a high score without a high-score story id
    // shares nothing, even when a standard story id is set.
    if (m_ShareCharacterUnlock)
    {
        // Tested before the special name below, so a button without an unlock story stays silent
        // for that character too.
        if (Managed::IsNullOrEmpty(m_UnlockedStoryID))
            return;
        // Her unlock has a story of its own; the id stays for this button's later unlocks.
        if (m_CharacterName != nullptr && Managed::StringToUTF8(m_CharacterName) == kRezurName)
            m_UnlockedStoryID = Managed::StringNew(kRezurStoryID);
        // The picture key is the character's own id here, while both score stories use fixed keys.
        ShareActionShare(m_UnlockedStoryID, "[unlock]", m_CharacterName, m_CharacterKestroID);
    }
    else if (m_ShareHighscore)
    {
        if (!Managed::IsNullOrEmpty(m_HighscoreStoryID))
            ShareActionShare(m_HighscoreStoryID, "[score]", m_ScoreToShare, Managed::StringNew("share_highscore"));
    }
    else if (!Managed::IsNullOrEmpty(m_StandardStoryID))
        ShareActionShare(m_StandardStoryID, "[score]", m_ScoreToShare, Managed::StringNew("share_score"));
}

void cShareAction::ShareCompleted()
{
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->OnEvent(MISSION_EVENT_SHARE_A_HIGHSCORE, -1, false);
}

void cShareAction::OnDisable()
{
    // Takes back the subscription made by the score set-up. After the object is enabled again,
    // OnShare still shares the stored score, but its success is not heard until
    // SetScoreShareDetails runs once more.
    if (!m_ShareCharacterUnlock)
        cFacebookManager::OnShareStorySuccess.Remove(this);
}

// Both SetScoreShareDetails overloads are registered under one name; the casts choose which is
// meant, and only the parameter types tell them apart.
void cShareAction::RegisterManagedClass()
{
    using C = cShareAction;
    using ByNumber = void (C::*)(bool, int);
    using ByText = void (C::*)(bool, Managed::StringObject*);
    const uint16_t state = Managed::kFieldPrivate | Managed::kFieldNotSerialized;
    Managed::ClassBuilder<C>(kGameAssemblyFileName, "QVSocial", "cShareAction", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_HighscoreStoryID", &C::m_HighscoreStoryID)
        .Field("m_StandardStoryID", &C::m_StandardStoryID)
        .Field("m_UnlockedStoryID", &C::m_UnlockedStoryID)
        .Field("m_ShareHighscore", &C::m_ShareHighscore, state)
        .Field("m_ShareCharacterUnlock", &C::m_ShareCharacterUnlock, state)
        .Field("m_ScoreToShare", &C::m_ScoreToShare, state)
        .Field("m_CharacterName", &C::m_CharacterName, state)
        .Field("m_CharacterKestroID", &C::m_CharacterKestroID, state)
        .Method<static_cast<ByNumber>(&C::SetScoreShareDetails)>("SetScoreShareDetails")
        .Method<static_cast<ByText>(&C::SetScoreShareDetails)>("SetScoreShareDetails")
        .Method<&C::SetCharacterUnlockShareDetails>("SetCharacterUnlockShareDetails")
        .Method<&C::OnShare>("OnShare")
        .Method<&C::ShareCompleted>("ShareCompleted")
        .Method<&C::OnDisable>("OnDisable", Managed::kMethodPrivate)
        .Done();
}
