#pragma once
// The share button of the results and unlock popups: the popup sets up a score or an unlock share,
// the button's OnShare asks the social player manager for the matching story ("[score]" or
// "[unlock]" filled in). A shared score counts towards the share mission. The success handler is
// added once however often a score share is set up, and taken off when the button is disabled.

#include "ScriptApi/EngineObjects.h"

struct cShareAction : OrvexEngine::MonoBehaviour
{
    // Scene data.
    Managed::StringObject* m_HighscoreStoryID = nullptr;
    Managed::StringObject* m_StandardStoryID = nullptr;
    Managed::StringObject* m_UnlockedStoryID = nullptr;
    // The share set up last.
    bool m_ShareHighscore = false;
    bool m_ShareCharacterUnlock = false;
    Managed::StringObject* m_ScoreToShare = nullptr;
    Managed::StringObject* m_CharacterName = nullptr;
    Managed::StringObject* m_CharacterKestroID = nullptr;

    static constexpr const char* kRezurName = "Rezur";
    static constexpr const char* kRezurStoryID = "character_unlock_rezur";

    cShareAction();

    // A score share; the number is shown with its thousands grouped ("#,##0").
    void SetScoreShareDetails(bool isHighscore, int score);
    void SetScoreShareDetails(bool isHighscore, Managed::StringObject* score);
    void SetCharacterUnlockShareDetails(Managed::StringObject* characterName, Managed::StringObject* characterKestroId);
    // The button's handler (scene data).
    void OnShare();
    // The Facebook manager's story success: one shared high score for the missions.
    void ShareCompleted();
    void OnDisable();

    static void RegisterManagedClass();
};
