#pragma once
// cCharacterPerkManager: the equipped character's perk and its parameters, one instance for the
// whole process. It answers the gadgets' extra time, the crates' smash, the free continue, and
// pushes the score bonus and the gem factor for the current area (the main section's
// environment) into the player's record.

#include "Game/Run/BoostsManager.h"
#include "Game/StoreFront/eRunner.h"
#include "Game/World/WorldEnums.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

enum ePerkType : int32_t
{
    PERK_TYPE_NONE = 0,
    PERK_TYPE_SCORE_MULTIPLIER = 1,
    PERK_TYPE_SCORE_MULTIPLIER_AREA = 2,
    PERK_TYPE_GADGET_LAST_LONGER = 3,
    PERK_TYPE_GADGETS_LAST_LONGER_AREA = 4,
    PERK_TYPE_JETPACK_IMPROVED = 5,
    PERK_TYPE_FIRST_CONTINUE_FREE = 6,
    PERK_TYPE_CRATES_DOUBLE_SCORE = 7,
    PERK_TYPE_CRATES_SMASH = 8,
    PERK_TYPE_CRATES_SMASH_AREA = 9,
    PERK_TYPE_GADGET_IMPROVED_ODDS = 10,
    PERK_TYPE_DIAMOND_MULTIPLIER = 11,
    PERK_TYPE_DIAMOND_MULTIPLIER_AREA = 12,
};
void RegisterManagedClass(ePerkType*);

// One character's perk: a row of the character table.
struct sCharacterPerk
{
    ePerkType m_Perk;
    int32_t m_iScoreMultiplier;
    int32_t m_iDiamondMulitplier;
    float m_fGadgetTime;
    eBoosts m_Boost;
    eEnvironment m_Environment;
};

struct cCharacterPerkManager : OrvexEngine::MonoBehaviour
{
    // The perk kinds the track's code compares m_CurrentPerk with.
    static constexpr int32_t PERK_TYPE_CRATES_DOUBLE_SCORE = ::PERK_TYPE_CRATES_DOUBLE_SCORE;
    static constexpr int32_t PERK_TYPE_GADGET_IMPROVED_ODDS = ::PERK_TYPE_GADGET_IMPROVED_ODDS;

    // The character table, indexed by eRunner (CHARACTER_COUNT rows).
    static const sCharacterPerk kCharacterPerks[CHARACTER_COUNT];

    static inline OrvexEngine::Ref<cCharacterPerkManager> m_sInstance;
    int32_t m_CurrentPerk = PERK_TYPE_NONE; // an ePerkType
    int32_t m_iScoreMultiplier = 0;
    int32_t m_iDiamondMulitplier = 1;
    float m_fGadgetTime = 0.0f;
    int32_t m_Boost = BOOST_CLOAK; // an eBoosts
    eEnvironment m_Environment = eEnvironment::NOT_SET;

    static cCharacterPerkManager* GetInstance() { return m_sInstance ? m_sInstance.Get() : nullptr; }

    // The first instance survives scene loads; a later one destroys its own game object.
    void Awake();
    void Start();
    // The six perk fields from the character table; a value outside it changes nothing.
    void SetPerk(eRunner runner);
    void SetUpPerk(ePerkType perkType, eEnvironment environment, int32_t scoreMultiplier, int32_t diamondMultiplier,
                   float gadgetTime, eBoosts boostType);
    // Seconds added to that gadget's duration, for the area the run is in now.
    float GetGadgetExtraTime(eBoosts boostType);
    void SetPerkScoreMultiplier();
    // Ends in the game manager's UpdateDiamondMultiplier.
    void SetPerkDiamondMultiplier();
    bool ShouldJetpackBeImproved() const { return m_CurrentPerk == PERK_TYPE_JETPACK_IMPROVED; }
    bool ShouldGiveFirstFreeContinue() const { return m_CurrentPerk == PERK_TYPE_FIRST_CONTINUE_FREE; }
    bool ShouldCrateScoreBeDoubled() const { return m_CurrentPerk == PERK_TYPE_CRATES_DOUBLE_SCORE; }
    bool ShouldCrateSmash();
    bool ShouldImproveGadgetOdds(eBoosts boost) const
    {
        return m_CurrentPerk == PERK_TYPE_GADGET_IMPROVED_ODDS && m_Boost == boost;
    }

    static void RegisterManagedClass();

private:
    // The main section's environment (raises when the game manager, its sections manager or the
    // main section is missing).
    static eEnvironment CurrentArea();
};
