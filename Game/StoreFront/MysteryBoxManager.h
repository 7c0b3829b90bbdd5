#pragma once
// cMysteryBoxManager: turns every mystery briefcase ("Mystery_Box") in the inventory into one prize
// drawn from the weighted table of eMysteryPrizes (the tweakables' percentages, only their ratio
// counts), opens "popup_MysteryBriefcase" once per drawn prize and, when the popup reveals it,
// gives the prize, takes one briefcase and reports the opening. Briefcases found in a run are only
// counted until the run is over; the inventory is looked at a short delay after the hand-over,
// never during a run. A briefcase leaves the inventory only at its reveal. Scene singleton kept
// across loads; main thread.

#include "Game/StaticEvent.h"
#include "Game/StoreFront/PrizeInfo.h"
#include "Game/StoreFront/eMysteryPrizes.h"
#include "Game/StoreFront/eRunner.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cMysteryBoxManager : OrvexEngine::MonoBehaviour
{
    float m_PercentageTotal = 0.0f;                    // sum of the allowed prizes' percentages
    Managed::List<int32_t>* m_CurrentList = nullptr;   // drawn prizes waiting, the current one first
    bool m_bPrizesAllowed[kMysteryPrizeCount] = {};    // until the game restarts
    int32_t m_CurrentPrizeAmount = 0;
    Managed::StringObject* m_CurrentPrizeKestroID = nullptr; // ""
    eMysteryPrizes m_CurrentMysteryPrize = PRIZE_TIER1_GEMS_CURRENCY;
    int32_t m_iDelayedBoxes = 0;      // briefcases collected since the last hand-over
    float m_fShowPopupDelay = 0.0f;   // seconds left before the inventory is looked at
    sPrizeInfo m_PrizeInfos[kMysteryPrizeCount];
    // The catalogue was not loaded yet at Start: the table is built once it is.
    bool m_bPrizesWaitForCatalogue = false;

    static cMysteryBoxManager* s_Instance;
    static cMysteryBoxManager* GetInstance() { return s_Instance; }

    static cStaticEvent<> OnMysteryRewardGiven;
    static cStaticEvent<> OnMysteryRewardDismissed;

    // Tests put their own draw in place of the random state's (null: the random state).
    static inline float (*s_RollForTesting)(float total) = nullptr;

    cMysteryBoxManager();

    void Awake();
    void Start();
    void Update();
    void OnDestroy();

    int32_t GetCurrentBoxCount() const { return m_CurrentList != nullptr ? m_CurrentList->m_Size : 0; }
    void CalculateTotalPercentage();
    // Rebuilds the prize table from the catalogue. A prize good missing from it raises the
    // catalogue's not-found error, which ends the rebuild (the later entries keep what they had).
    void SetupPrizes();
    // The prize good's id; for the goods prizes (22 to 24) also the given good's, and isCurrency
    // false. Other values write nothing.
    static void GetKestroIDsForPrize(eMysteryPrizes prize, Managed::StringObject*& prizeKestroId,
                                     Managed::StringObject*& givenKestroId, bool& isCurrency);
    // Stores the percentage in the tweakables' table and recomputes the total; a prize outside
    // 0 to 24 is logged as an error and nothing is stored.
    void SetPrizeChance(int32_t prize, float percentage);
    void AddDelayedMysteryBox() { ++m_iDelayedBoxes; }
    // Gives the counted briefcases as "Mystery_Box" for free and adds them to the picked-up
    // statistic in all periods; in every case clears the count and sets the popup delay. The
    // purchased flag is not used (every caller passes false).
    void ProcessDelayedMysteryBoxes(bool purchased, float delay);
    void CheckForMysteryBoxesInventory();
    // Draws one prize and shows it; a draw that chooses nothing shows nothing.
    void AddMysteryBox();
    // True when the piece's character is a valid one the player does not own; otherwise the
    // prize is no longer drawn, the total is recomputed, one more draw runs and the answer is false.
    bool ShouldGiveCollectable(eMysteryPrizes prize, eRunner runner);
    void ShowPopup();
    void WorkOutCurrentPrize();
    void GiveCurrentPrize();
    // The popup revealed the current prize.
    void PopupFinished();
    // The popup finished closing.
    void PopupHidden();
    // The prize's amount and its title in the plural ("s" added unless it ends in one).
    void GetPrizeDetails(eMysteryPrizes prize, Managed::StringObject*& title, int32_t& amount);

    // The tweakables' percentage of a prize (0 without a table).
    static float PrizePercentage(int32_t prize);
    // The character whose outfit pieces the prize is; false for the other prizes.
    static bool CollectableRunner(int32_t prize, eRunner& runner);

    static void RegisterManagedClass();

private:
    // r of a draw, in [0, total] with both ends: the draw's one call on the random state.
    float RollPrize(float total);
};
