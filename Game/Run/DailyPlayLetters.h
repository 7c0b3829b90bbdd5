#pragma once
// cDailyPlayLetters: the run scene's one daily-play letter pickup. In its least form so far it only
// counts the collections the runner's trigger asks for; placing letters comes with the pickups.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

// Scoped: its members are single letters.
enum class eLetter : int32_t
{
    A = 0,
    Z = 25,
    COUNT = 26,
    NONE = 27,
};
void RegisterManagedClass(eLetter*);

struct cDailyPlayLetters : OrvexEngine::MonoBehaviour
{
    eLetter m_CurrentLetter = eLetter::NONE; // the letter last placed
    OrvexEngine::Ref<OrvexEngine::GameObject> m_CurrentLetterGameObject; // none until letters come

    // Collections asked for (run-time state).
    int32_t m_CollectLetterCalls = 0;

    void CollectLetter() { ++m_CollectLetterCalls; }
    // Shows the letter at the position under the parent; nothing is shown yet, so false.
    bool TryPositionNewLetter(OrvexEngine::Vector3, eLetter, OrvexEngine::Transform*) { return false; }
    void DeactivateCurrentLetter(bool) {}

    static void RegisterManagedClass();
};
