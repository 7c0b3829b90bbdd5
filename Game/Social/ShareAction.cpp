#include "Game/Social/ShareAction.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

void cShareAction::SetScoreShareDetails(bool isHighscore, int score)
{
    SetScoreShareDetails(isHighscore, Managed::StringNew(Managed::FormatInt32(score, "#,##0").c_str()));
}

void cShareAction::SetScoreShareDetails(bool isHighscore, Managed::StringObject* score)
{
    m_ShareHighscore = isHighscore;
    m_ScoreToShare = score;
    m_ShareCharacterUnlock = false;
}

void cShareAction::SetCharacterUnlockShareDetails(Managed::StringObject* characterName, Managed::StringObject* characterKestroId)
{
    m_ShareHighscore = false;
    m_ScoreToShare = Managed::StringNew("");
    m_ShareCharacterUnlock = true;
    m_CharacterName = characterName;
    m_CharacterKestroID = characterKestroId;
}

void cShareAction::RegisterManagedClass()
{
    using C = cShareAction;
    using ByNumber = void (C::*)(bool, int);
    using ByText = void (C::*)(bool, Managed::StringObject*);
    const uint16_t state = Managed::kFieldPrivate | Managed::kFieldNotSerialized;
    Managed::ClassBuilder<C>(kGameAssemblyFileName, "QVSocial", "cShareAction", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ShareHighscore", &C::m_ShareHighscore, state)
        .Field("m_ScoreToShare", &C::m_ScoreToShare, state)
        .Field("m_ShareCharacterUnlock", &C::m_ShareCharacterUnlock, state)
        .Field("m_CharacterName", &C::m_CharacterName, state)
        .Field("m_CharacterKestroID", &C::m_CharacterKestroID, state)
        .Method<static_cast<ByNumber>(&C::SetScoreShareDetails)>("SetScoreShareDetails")
        .Method<static_cast<ByText>(&C::SetScoreShareDetails)>("SetScoreShareDetails")
        .Method<&C::SetCharacterUnlockShareDetails>("SetCharacterUnlockShareDetails")
        .Done();
}
