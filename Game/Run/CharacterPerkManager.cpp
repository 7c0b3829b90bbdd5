/*
 * Keeps one set of perk parameters, copied from the character table by runner, and turns it into
 * answers for the run. A runner is chosen with SetPerk, which only stores the row. The score and
 * diamond setters must then be called to push the values into the player's save data, and called
 * again when the area changes, because nothing here watches the area. The gadget and crate
 * questions are worked out afresh at each call, so they follow the runner's area without a push.
 * Perks bound to an area compare the row's environment with that of the main section.
 */
#include "Game/Run/CharacterPerkManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

#include <string>

using OrvexEngine::Ref;

// The character table, by eRunner.
const sCharacterPerk cCharacterPerkManager::kCharacterPerks[CHARACTER_COUNT] = {
    {PERK_TYPE_NONE, 0, 1, 0.0f, BOOST_JETPACK, eEnvironment::NOT_SET},                      // Brisko
    {PERK_TYPE_GADGET_LAST_LONGER, 0, 1, 5.0f, BOOST_CLOAK, eEnvironment::NOT_SET},          // Brisko_Groovy
    {PERK_TYPE_SCORE_MULTIPLIER_AREA, 5, 1, 0.0f, BOOST_JETPACK, eEnvironment::SNOW},        // Brisko_Tuxedo
    {PERK_TYPE_GADGETS_LAST_LONGER_AREA, 0, 1, 5.0f, BOOST_JETPACK, eEnvironment::SNOW},     // Brisko_Tacticalturtleneck
    {PERK_TYPE_SCORE_MULTIPLIER, 1, 1, 0.0f, BOOST_JETPACK, eEnvironment::NOT_SET},          // RizozeRadiriz
    {PERK_TYPE_SCORE_MULTIPLIER_AREA, 5, 1, 0.0f, BOOST_JETPACK, eEnvironment::JUNGLE},      // RizozeRadiriz_flying
    {PERK_TYPE_GADGET_LAST_LONGER, 0, 1, 5.0f, BOOST_JETPACK, eEnvironment::NOT_SET},        // RizozeRadiriz_catsuit
    {PERK_TYPE_GADGETS_LAST_LONGER_AREA, 0, 1, 5.0f, BOOST_JETPACK, eEnvironment::TOWN},     // RizozeRadiriz_groovy
    {PERK_TYPE_DIAMOND_MULTIPLIER_AREA, 0, 2, 0.0f, BOOST_JETPACK, eEnvironment::JUNGLE},    // RizozeRadiriz_swimsuit
    {PERK_TYPE_SCORE_MULTIPLIER_AREA, 5, 1, 0.0f, BOOST_JETPACK, eEnvironment::TOWN},        // DrRovararEriver
    {PERK_TYPE_GADGET_LAST_LONGER, 0, 1, 5.0f, BOOST_SLOMO, eEnvironment::NOT_SET},          // VeziziruZazeza
    {PERK_TYPE_SCORE_MULTIPLIER, 3, 1, 0.0f, BOOST_JETPACK, eEnvironment::NOT_SET},          // Dudazez
    {PERK_TYPE_GADGETS_LAST_LONGER_AREA, 0, 1, 5.0f, BOOST_JETPACK, eEnvironment::JUNGLE},   // VerAvur
    {PERK_TYPE_SCORE_MULTIPLIER, 5, 1, 0.0f, BOOST_JETPACK, eEnvironment::NOT_SET},          // VorOzaza
    {PERK_TYPE_JETPACK_IMPROVED, 0, 1, 0.0f, BOOST_JETPACK, eEnvironment::NOT_SET},          // BriskoJr
    {PERK_TYPE_GADGET_LAST_LONGER, 0, 1, 5.0f, BOOST_MAGNET, eEnvironment::NOT_SET},         // AgentRezur
    {PERK_TYPE_FIRST_CONTINUE_FREE, 0, 1, 0.0f, BOOST_JETPACK, eEnvironment::NOT_SET},       // Brisko_Gold
    {PERK_TYPE_GADGETS_LAST_LONGER_AREA, 0, 1, 5.0f, BOOST_JETPACK, eEnvironment::NOT_SET},  // RizozeRadiriz_gold
    {::PERK_TYPE_CRATES_DOUBLE_SCORE, 0, 1, 0.0f, BOOST_JETPACK, eEnvironment::NOT_SET},       // BriskoJr_kungfu
    {PERK_TYPE_GADGET_LAST_LONGER, 0, 1, 3.0f, BOOST_SLOMO, eEnvironment::NOT_SET},          // BriskoJr_future
    {PERK_TYPE_GADGET_LAST_LONGER, 0, 1, 3.0f, BOOST_CLOAK, eEnvironment::NOT_SET},          // AgentRezur_camo
    {PERK_TYPE_GADGET_LAST_LONGER, 0, 1, 3.0f, BOOST_JETPACK, eEnvironment::NOT_SET},        // AgentRezur_retro
    {PERK_TYPE_CRATES_SMASH, 0, 1, 0.0f, BOOST_JETPACK, eEnvironment::NOT_SET},              // Brisko_blocky
    {PERK_TYPE_CRATES_SMASH, 0, 1, 0.0f, BOOST_JETPACK, eEnvironment::NOT_SET},              // AgentRezur_blocky
    {PERK_TYPE_DIAMOND_MULTIPLIER_AREA, 0, 2, 0.0f, BOOST_JETPACK, eEnvironment::JUNGLE},    // Brisko_Swimsuit
    {PERK_TYPE_CRATES_SMASH_AREA, 0, 1, 0.0f, BOOST_JETPACK, eEnvironment::TOWN},            // VerAvur_Wrestler
    {PERK_TYPE_DIAMOND_MULTIPLIER_AREA, 0, 1, 0.0f, BOOST_JETPACK, eEnvironment::TOWN},      // Dudazez_Formal
};

// The pointer parameter is unnamed and unused; its type alone selects this overload.
void RegisterManagedClass(ePerkType*)
{
    Managed::ClassBuilder<ePerkType>(kGameAssemblyFileName, "", "ePerkType").Done();
}

void cCharacterPerkManager::Awake()
{
    // GetInstance returns null when the stored reference tests false, so a manager waking then
    // takes the slot. Just the manager that takes the slot reports progress here.
    if (GetInstance() == nullptr)
    {
        // The loading screen is optional: without a cGameInit the step is skipped and the manager
        // still sets itself up.
        if (cGameInit::GetInstance() != nullptr)
            cGameInit::UpdateLoadingProgress(2.0f);
        DontDestroyOnLoad(get_gameObject());
        m_sInstance = this;
    }
    else if (GetInstance() != this)
    {
        // This destroys the object that is running the method, so it has to stay the last action;
        // nothing after it may touch the members.
        DestroyImmediate(get_gameObject());
    }
}

void cCharacterPerkManager::Start()
{
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(4.0f);
}

// Stores the table row without telling the save data or the game manager. For example, row 2 holds
// an area score perk with 5 and SNOW: after this call SetPerkScoreMultiplier pushes 5 in snow and
// 0 in any other area.
void cCharacterPerkManager::SetPerk(eRunner runner)
{
    RunCallLogAdd("cCharacterPerkManager.SetPerk " + std::to_string(static_cast<int32_t>(runner)));
    // The range check has to come before the table is indexed. On a bad value the previous
    // runner's perk stays in force.
    if (runner < 0 || runner >= CHARACTER_COUNT)
        return;
    const sCharacterPerk& row = kCharacterPerks[runner];
    // The arguments follow SetUpPerk's order, not the row's: the environment is last in the row
    // but second here.
    SetUpPerk(row.m_Perk, row.m_Environment, row.m_iScoreMultiplier, row.m_iDiamondMulitplier, row.m_fGadgetTime,
              row.m_Boost);
}

// Overwrites all six fields together, so no parameter of the former perk is left beside the new
// kind. Values are taken as given, with no range check.
void cCharacterPerkManager::SetUpPerk(ePerkType perkType, eEnvironment environment, int32_t scoreMultiplier,
                                      int32_t diamondMultiplier, float gadgetTime, eBoosts boostType)
{
    m_CurrentPerk = perkType;
    m_Environment = environment;
    m_iScoreMultiplier = scoreMultiplier;
    m_iDiamondMulitplier = diamondMultiplier;
    m_fGadgetTime = gadgetTime;
    m_Boost = boostType;
}

// Reads the area anew at each call, so an answer holds just for the moment it is asked. Callers
// reach it only after they have matched an area perk, which lets the other perks work with no run
// in progress.
eEnvironment cCharacterPerkManager::CurrentArea()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return game->m_SectionsManager->m_MainSection->m_EnvironmentType;
}

// The area perk lengthens whatever gadget is asked about, while the single-gadget perk wants a
// matching boost. With BOOST_CLOAK and 5 seconds in the row, asking for the cloak gives 5 and
// asking for the magnet gives 0.
float cCharacterPerkManager::GetGadgetExtraTime(eBoosts boostType)
{
    switch (m_CurrentPerk)
    {
    case PERK_TYPE_GADGETS_LAST_LONGER_AREA:
        // NOT_SET means everywhere for this perk. It is tested first, so such a row gives its time
        // without looking up the area, and so without needing a game manager.
        if (m_Environment == eEnvironment::NOT_SET || CurrentArea() == m_Environment)
            return m_fGadgetTime;
        return 0.0f;
    case PERK_TYPE_GADGET_LAST_LONGER: return m_Boost == boostType ? m_fGadgetTime : 0.0f;
    default: return 0.0f;
    }
}

// Works out the bonus for this moment and stores it. The value is pushed even when it is 0, since
// otherwise a bonus earned in one area would stay in the save data after the runner leaves it.
void cCharacterPerkManager::SetPerkScoreMultiplier()
{
    RunCallLogAdd("cCharacterPerkManager.SetPerkScoreMultiplier");
    // The neutral amount is 0 here, whereas the diamond setter starts from 1.
    float amount = 0.0f;
    // The plain perk is matched first, and the && keeps CurrentArea from running unless the perk
    // is the area kind. NOT_SET has no special meaning in this comparison, unlike in
    // GetGadgetExtraTime.
    if (m_CurrentPerk == PERK_TYPE_SCORE_MULTIPLIER)
        amount = static_cast<float>(m_iScoreMultiplier);
    else if (m_CurrentPerk == PERK_TYPE_SCORE_MULTIPLIER_AREA && CurrentArea() == m_Environment)
        amount = static_cast<float>(m_iScoreMultiplier);
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    if (player == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    Ref<cSaveDataPlayer>(player->GetSaveData())->SetPerkScoreMultiplier(amount);
    // The game manager is told last, when the new amount is already stored. It may be absent for a
    // plain perk, but an area perk has already needed it in CurrentArea.
    if (cGameManager* game = cGameManager::GetInstance())
        game->UpdateScoreMultiplier();
}

// Runs the same steps as SetPerkScoreMultiplier, with a whole-number factor. A row with factor 2
// and JUNGLE stores 2 in the jungle and goes back to 1 at the next call made elsewhere.
void cCharacterPerkManager::SetPerkDiamondMultiplier()
{
    RunCallLogAdd("cCharacterPerkManager.SetPerkDiamondMultiplier");
    int32_t factor = 1;
    if (m_CurrentPerk == PERK_TYPE_DIAMOND_MULTIPLIER)
        factor = m_iDiamondMulitplier;
    else if (m_CurrentPerk == PERK_TYPE_DIAMOND_MULTIPLIER_AREA && CurrentArea() == m_Environment)
        factor = m_iDiamondMulitplier;
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    if (player == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    Ref<cSaveDataPlayer>(player->GetSaveData())->SetTemporaryDiamondMultiplier(factor);
    if (cGameManager* game = cGameManager::GetInstance())
        game->UpdateDiamondMultiplier();
}

// The perk without an area returns before any lookup, so it needs no game manager. The area perk
// depends on where the runner is at the moment of the call.
bool cCharacterPerkManager::ShouldCrateSmash()
{
    if (m_CurrentPerk == PERK_TYPE_CRATES_SMASH)
        return true;
    return m_CurrentPerk == PERK_TYPE_CRATES_SMASH_AREA && CurrentArea() == m_Environment;
}

void cCharacterPerkManager::RegisterManagedClass()
{
    using namespace Managed;
    using P = cCharacterPerkManager;
    // The names are given as strings beside the members, so renaming a member means changing both.
    // The spelling of m_iDiamondMulitplier is the same in the two places.
    ClassBuilder<P>(kGameAssemblyFileName, "", "cCharacterPerkManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_sInstance", &P::m_sInstance, kFieldPrivate)
        .Field("m_CurrentPerk", &P::m_CurrentPerk)
        .Field("m_iScoreMultiplier", &P::m_iScoreMultiplier)
        .Field("m_iDiamondMulitplier", &P::m_iDiamondMulitplier)
        .Field("m_fGadgetTime", &P::m_fGadgetTime)
        .Field("m_Boost", &P::m_Boost)
        .Field("m_Environment", &P::m_Environment)
        .Method<&P::Awake>("Awake", kMethodPrivate)
        .Method<&P::Start>("Start", kMethodPrivate)
        .Method<&P::SetPerk>("SetPerk")
        .Method<&P::SetUpPerk>("SetUpPerk")
        .Method<&P::GetGadgetExtraTime>("GetGadgetExtraTime")
        .Method<&P::SetPerkScoreMultiplier>("SetPerkScoreMultiplier")
        .Method<&P::SetPerkDiamondMultiplier>("SetPerkDiamondMultiplier")
        .Method<&P::ShouldJetpackBeImproved>("ShouldJetpackBeImproved")
        .Method<&P::ShouldGiveFirstFreeContinue>("ShouldGiveFirstFreeContinue")
        .Method<&P::ShouldCrateScoreBeDoubled>("ShouldCrateScoreBeDoubled")
        .Method<&P::ShouldCrateSmash>("ShouldCrateSmash")
        .Method<&P::ShouldImproveGadgetOdds>("ShouldImproveGadgetOdds")
        .Done();
}
