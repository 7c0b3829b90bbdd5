#pragma once
// cDailyPlayLetters: the run scene's one daily-play letter pickup, made once and moved from
// section to section; it shows the letter the daily challenge asks for next with that letter's
// mesh. The runner collects it; the holding section's reset parks it and clears the letter.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>
#include <string>

// Scoped: its members are single letters.
enum class eLetter : int32_t
{
    A = 0, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y,
    Z = 25,
    COUNT = 26,
    NONE = 27,
};
void RegisterManagedClass(eLetter*);

struct cDailyPlayLetters : OrvexEngine::MonoBehaviour
{
    Managed::Array<OrvexEngine::Mesh*>* m_Meshes = nullptr; // by eLetter; 26 slots
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Letter;      // made at wake
    OrvexEngine::Ref<OrvexEngine::MeshFilter> m_LetterMeshFilter;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_CurrentLetterGameObject; // m_Letter while placed uncollected
    eLetter m_CurrentLetter = eLetter::NONE; // the letter last placed, until its section is recycled
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PickupEffect;

    // Collections asked for (run-time state).
    int32_t m_CollectLetterCalls = 0;

    cDailyPlayLetters();
    void Awake();
    void Start();
    // False for a letter outside A to Z or without the letter object.
    bool TryPositionNewLetter(OrvexEngine::Vector3 localPosition, eLetter letter, OrvexEngine::Transform* parent);
    // NONE unless a letter sits in a section uncollected.
    eLetter GetCurrentLetter() const;
    void CollectLetter();
    // Parks the letter; the full form (the section's reset) also parks the effect and clears it.
    void DeactivateCurrentLetter(bool bFullDeactivation);

    // "Pickups/DailyPlayAlphabet/Meshes/pickup_daily_play_" and the letter in lower case.
    static std::string MeshPath(eLetter letter);

    static void RegisterManagedClass();
};
