#pragma once
// cCharacterPerkManager: the characters' perks, in least form so far: no perk changes the
// multipliers yet, so setting them only refreshes the game manager's from the player's record.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cCharacterPerkManager : OrvexEngine::MonoBehaviour
{
    // The perk kinds the track reads (ePerkType's values).
    static constexpr int32_t PERK_TYPE_CRATES_DOUBLE_SCORE = 7;
    static constexpr int32_t PERK_TYPE_GADGET_IMPROVED_ODDS = 10;

    int32_t m_CurrentPerk = 0;
    // The gadget a gadget-odds perk favours (an eBoosts; BOOST_COUNT 5: none).
    int32_t m_Boost = 5;

    static inline OrvexEngine::Ref<cCharacterPerkManager> m_sInstance;
    static cCharacterPerkManager* GetInstance() { return m_sInstance ? m_sInstance.Get() : nullptr; }

    void Awake();
    void SetPerk(int32_t runner);
    void SetPerkScoreMultiplier();
    // Ends in the game manager's UpdateDiamondMultiplier.
    void SetPerkDiamondMultiplier();
    // PERK_TYPE_CRATES_SMASH (8); the per-area kind comes with the perks.
    bool ShouldCrateSmash() const { return m_CurrentPerk == 8; }

    static void RegisterManagedClass();
};
