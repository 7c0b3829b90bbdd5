/*
 * Gives the store's pages three independent components that scene events can call. One records
 * page visits as statistics and mission progress, one switches the main light between menu and
 * run, and one restores the characters on leaving the shop. They share no state, and each step is
 * skipped when the manager or object it needs is absent.
 */
#include "Game/StoreFront/StorePageHelpers.h"

#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/World/LightAdjustment.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"

namespace
{
// The statistic goes up before the missions are checked, so a mission waiting for the third visit
// sees 3 on that visit and not 2. A missing stats component or mission manager skips only its own
// half.
void StorePageCountVisit(eIntStats stat, eMissionEventTypes missionEvent)
{
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStatAllPeriods(stat, 1);
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->CheckMissionsWithStat(missionEvent, stat);
}
} // namespace

void cStorePageStats::EnterGadgets()
{
    StorePageCountVisit(INTSTAT_VISIT_STORE_PAGE_GADGETS, MISSION_EVENT_VISIT_STORE_PAGE_GADGETS);
}

void cStorePageStats::EnterCharacterSelect()
{
    StorePageCountVisit(INTSTAT_VISIT_STORE_PAGE_CHARACTERSELECT, MISSION_EVENT_VISIT_STORE_PAGE_CHARACTER_SELECT);
}

void cStorePageStats::EnterStartingAreas()
{
    StorePageCountVisit(INTSTAT_VISIT_STORE_PAGE_STARTINGAREAS, MISSION_EVENT_VISIT_STORE_PAGE_STARTING_AREAS);
}

void cStorePageStats::EnterGoodiesPage()
{
    StorePageCountVisit(INTSTAT_VISIT_STORE_PAGE_GOODIES, MISSION_EVENT_VISIT_STORE_PAGE_GOODIES);
}

void cStorePageStats::EnterDealsPage()
{
    StorePageCountVisit(INTSTAT_VISIT_STORE_PAGE_DEALS, MISSION_EVENT_VISIT_STORE_PAGE_DEALS);
}

void cStorePageStats::RegisterManagedClass()
{
    using namespace Managed;
    using S = cStorePageStats;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cStorePageStats", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&S::EnterDealsPage>("EnterDealsPage")
        .Method<&S::EnterGoodiesPage>("EnterGoodiesPage")
        .Method<&S::EnterCharacterSelect>("EnterCharacterSelect")
        .Method<&S::EnterGadgets>("EnterGadgets")
        .Method<&S::EnterStartingAreas>("EnterStartingAreas")
        .Done();
}

void cStoreLightChange::FindLightAdjustmentComponent()
{
    // A light already found is kept and the tag search is skipped. A failed search is not
    // remembered: if no object has the tag, or it lacks the component, the reference stays empty
    // and the next call searches again.
    if (m_LightingAdjustment)
        return;
    OrvexEngine::Ref<OrvexEngine::GameObject> light = OrvexEngine::GameObject::FindGameObjectWithTag(Managed::StringNew(kLightTag));
    if (light)
        m_LightingAdjustment = light->GetComponent<cLightAdjustment>();
}

void cStoreLightChange::ChangeLightToMenu(bool goingIntoMenu)
{
    FindLightAdjustmentComponent();
    if (m_LightingAdjustment)
        m_LightingAdjustment->SwitchLightForMenu(goingIntoMenu, false);
}

void cStoreLightChange::RegisterManagedClass()
{
    using namespace Managed;
    using L = cStoreLightChange;
    // The reference is not serialised, so it is filled by the tag search at run time and not by
    // the scene.
    ClassBuilder<L>(kGameAssemblyFileName, "", "cStoreLightChange", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LightingAdjustment", &L::m_LightingAdjustment, kFieldPrivate | kFieldNotSerialized)
        .Method<&L::FindLightAdjustmentComponent>("FindLightAdjustmentComponent")
        .Method<&L::ChangeLightToMenu>("ChangeLightToMenu")
        .Done();
}

void cShopExit::OnShopExit()
{
    // The equipped character is read at the moment of leaving, so a change made in the store shows
    // on the results model. Each condition guards the next pointer, and failing one skips only the
    // model; the shader step below still runs.
    if (m_ResultsCharacter)
        if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
            if (cSaveDataPlayer* record = player->GetSaveData())
                m_ResultsCharacter->ChangeCharacter(record->GetEquippedCharacter(), false);
    if (cGameManager* game = cGameManager::GetInstance())
        game->SetMainCharacterShader();
}

void cShopExit::RegisterManagedClass()
{
    using namespace Managed;
    using E = cShopExit;
    ClassBuilder<E>(kGameAssemblyFileName, "", "cShopExit", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ResultsCharacter", &E::m_ResultsCharacter)
        .Method<&E::OnShopExit>("OnShopExit")
        .Done();
}
