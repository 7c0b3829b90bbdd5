#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/StoreFront/eMysteryPrizes.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

cMysteryBoxManager* cMysteryBoxManager::s_Instance = nullptr;

void RegisterManagedClass(eMysteryPrizes*)
{
    Managed::ClassBuilder<eMysteryPrizes>(kGameAssemblyFileName, "", "eMysteryPrizes").Done();
}
cStaticEvent<> cMysteryBoxManager::OnMysteryRewardDismissed;

void cMysteryBoxManager::ProcessDelayedMysteryBoxes(bool, float delay)
{
    if (m_iDelayedBoxes > 0)
    {
        if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
            store->GiveItemForFree(Managed::StringNew("Mystery_Box"), m_iDelayedBoxes,
                                   Managed::StringNew("Collected mystery box in run."));
        if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
            stats->IncrementStatAllPeriods(INTSTAT_MYSTERYBOXES_PICKED_UP, m_iDelayedBoxes);
    }
    m_iDelayedBoxes = 0;
    m_fShowPopupDelay = delay;
}

void cMysteryBoxManager::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cMysteryBoxManager>(kGameAssemblyFileName, "", "cMysteryBoxManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_iDelayedBoxes", &cMysteryBoxManager::m_iDelayedBoxes, kFieldPrivate | kFieldNotSerialized)
        .Field("m_fShowPopupDelay", &cMysteryBoxManager::m_fShowPopupDelay, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &cMysteryBoxManager::s_Instance, kFieldPrivate)
        .Method<&cMysteryBoxManager::AddDelayedMysteryBox>("AddDelayedMysteryBox")
        .Method<&cMysteryBoxManager::ProcessDelayedMysteryBoxes>("ProcessDelayedMysteryBoxes")
        .Done();
}
