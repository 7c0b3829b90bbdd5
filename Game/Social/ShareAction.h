#pragma once
// The share button in its least form so far: the two kinds of share detail the results screen and
// the unlock popup prepare (the sharing itself comes later).

#include "ScriptApi/EngineObjects.h"

struct cShareAction : OrvexEngine::MonoBehaviour
{
    bool m_ShareHighscore = false;
    Managed::StringObject* m_ScoreToShare = nullptr;
    bool m_ShareCharacterUnlock = false;
    Managed::StringObject* m_CharacterName = nullptr;
    Managed::StringObject* m_CharacterKestroID = nullptr;

    // A score share; the number is shown with its thousands grouped ("#,##0").
    void SetScoreShareDetails(bool isHighscore, int score);
    void SetScoreShareDetails(bool isHighscore, Managed::StringObject* score);
    void SetCharacterUnlockShareDetails(Managed::StringObject* characterName, Managed::StringObject* characterKestroId);

    static void RegisterManagedClass();
};
