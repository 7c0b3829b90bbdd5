#pragma once
// The daily challenge's letters display: one object per letter position with a locked and an
// unlocked text, both showing the word's letter; positions beyond the word are hidden, the
// unlocked text shows once its letter is collected. Follows the manager's word changes.

#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cDailyChallengeLettersDisplay : OrvexEngine::MonoBehaviour
{
    // Set in the scene, one per letter position.
    Managed::Array<OrvexEngine::GameObject*>* m_Letters = nullptr;
    Managed::Array<TMPro::TextMeshProUGUI*>* m_LockedLetters = nullptr;
    Managed::Array<TMPro::TextMeshProUGUI*>* m_UnlockedLetters = nullptr;
    int32_t m_RefreshCount = 0; // refreshes so far (run-time state)

    void Start();
    void UpdateWord();
    void Refresh();

    static void RegisterManagedClass();
};
