/*
 * Turns the on/off state of the individual store item badges into tab badges, and the tab badges
 * into one shared badge for the shop buttons. A tab press reaches RefreshNewIcons through the
 * handler added in Start. From there control runs down through WorkoutShopButtonsVisibility and
 * WorkoutTabsVisibility to CheckAnyItemsVisible, and the boolean result travels back up. Nothing
 * is cached between runs: the item objects' active flags, the visit statistics and the player's
 * save record are read again each time.
 */
#include "Game/UI/NewItemNotificationManager.h"
#include "Game/UI/UITabs.h"

#include "Game/Economy/SingleUseStoreItemManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "ScriptApi/GameObject.h"

namespace
{
using BadgeArray = Managed::Array<OrvexEngine::GameObject*>;

// The element type is a raw object pointer, so the array class is looked up from GameObject and
// the result is cast to the typed array.
BadgeArray* NewBadgeArray(int32_t length)
{
    return static_cast<BadgeArray*>(Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), length));
}

// Tests through Ref instead of comparing the raw pointer, the same kind of test that lets
// BadgesOnTabPressed notice a removed manager.
bool BadgeSet(OrvexEngine::GameObject* badge)
{
    return OrvexEngine::Ref<OrvexEngine::GameObject>(badge) != nullptr;
}

void BadgesOnTabPressed(Managed::ObjectHeader* target)
{
    // A manager removed with its scene keeps its handler; it no longer acts.
    if (OrvexEngine::Ref<cNewItemNotificationManager> badges{static_cast<cNewItemNotificationManager*>(target)})
        badges->RefreshNewIcons();
}
} // namespace

cNewItemNotificationManager::cNewItemNotificationManager() : m_CharactersItemsIcons(NewBadgeArray(kCharacterBadgeSlots))
{
}

void cNewItemNotificationManager::Awake()
{
    // The first manager to wake takes the instance slot and keeps its object across scene loads.
    // When the slot belongs to another manager, this object is destroyed at once.
    if (GetInstance() == nullptr)
    {
        m_Instance = this;
        DontDestroyOnLoad(get_gameObject());
        // The character list writes its own badges when it builds its entries.
        if (m_CharactersItemsIcons != nullptr)
            for (int32_t i = 0; i < m_CharactersItemsIcons->m_Length; ++i)
                (*m_CharactersItemsIcons)[i] = nullptr;
        return;
    }
    if (GetInstance() != this)
        DestroyImmediate(get_gameObject());
}

void cNewItemNotificationManager::Start()
{
    // Subscribing here and not in Awake means a duplicate destroyed in Awake adds no handler.
    cUITab::OnTabPressed.Add(this, &BadgesOnTabPressed);
}

void cNewItemNotificationManager::RefreshNewIcons()
{
    // Must come before the tabs are worked out, so that any item badge it switches is already in
    // its new state when CheckAnyItemsVisible reads it.
    if (m_SingleUseItemsManager)
        m_SingleUseItemsManager->CheckNewBanners();
    WorkoutShopButtonsVisibility();
}

void cNewItemNotificationManager::WorkoutShopButtonsVisibility()
{
    // Evaluated before the null check, so the tab badges are updated even when no shop buttons are
    // set.
    const bool anythingNew = WorkoutTabsVisibility();
    if (m_AnythingNewIcons == nullptr)
        return;
    for (int32_t i = 0; i < m_AnythingNewIcons->m_Length; ++i)
        if (BadgeSet((*m_AnythingNewIcons)[i]))
            (*m_AnythingNewIcons)[i]->SetActive(anythingNew);
}

bool cNewItemNotificationManager::WorkoutTabsVisibility()
{
    // Non-short-circuit: every tab's badge is brought up to date.
    bool any = false;
    // Each call pairs a page's item badges with its tab badges and the statistic that counts
    // visits to that page. Swapping one argument would light a tab for another page's state.
    any |= CheckAnyItemsVisible(m_GadgetsItemsIcons, m_TabGadgetIcons, INTSTAT_VISIT_STORE_PAGE_GADGETS);
    any |= CheckAnyItemsVisible(m_CharactersItemsIcons, m_TabCharacterIcons, INTSTAT_VISIT_STORE_PAGE_CHARACTERSELECT);
    any |= CheckAnyItemsVisible(m_AreasItemsIcons, m_TabAreaIcons, INTSTAT_VISIT_STORE_PAGE_STARTINGAREAS);
    any |= CheckAnyItemsVisible(m_GoodiesItemsIcons, m_TabGoodieIcons, INTSTAT_VISIT_STORE_PAGE_GOODIES);
    any |= CheckAnyItemsVisible(m_DealsItemsIcons, m_TabDealIcons, INTSTAT_VISIT_STORE_PAGE_DEALS);
    return any;
}

bool cNewItemNotificationManager::CheckAnyItemsVisible(BadgeArray* items, BadgeArray* tab, eIntStats statToCheck)
{
    // A tab without badge objects reports false whatever its items show, so it cannot light the
    // shop buttons.
    if (tab == nullptr || tab->m_Length == 0)
        return false;
    bool anyNew = false;
    bool anyItem = false;
    if (items != nullptr)
        for (int32_t i = 0; i < items->m_Length; ++i)
        {
            OrvexEngine::GameObject* item = (*items)[i];
            if (!BadgeSet(item))
                continue;
            anyItem = true;
            // Reads the object's own flag, so an item badge still counts while a parent, such as a
            // closed page, is inactive.
            if (item->get_activeSelf())
                anyNew = true;
        }
    bool result = anyNew;
    if (!result)
    {
        // A page never visited counts as new.
        cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
        // Missing statistics also count as never visited. With all item badges off, a count of 0
        // gives true and a count of 3 gives false.
        result = stats == nullptr || stats->GetIntStat(statToCheck, STATPERIOD_ALL_TIME) <= 0;
    }
    // An empty character list says nothing about new characters, so the save record decides
    // instead. With every slot null, 3 visits and unseen scroll characters, the result goes from
    // false to true; once a single entry badge exists this step is skipped.
    if (statToCheck == INTSTAT_VISIT_STORE_PAGE_CHARACTERSELECT && !anyItem)
        if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
            if (cSaveDataPlayer* record = player->GetSaveData(); record != nullptr && !record->HasSeenAllScrollCharacters())
                result = true;
    // Writes false as well as true, which is what switches a badge off again after a visit.
    for (int32_t i = 0; i < tab->m_Length; ++i)
        if (BadgeSet((*tab)[i]))
            (*tab)[i]->SetActive(result);
    return result;
}

void cNewItemNotificationManager::RegisterManagedClass()
{
    using namespace Managed;
    using N = cNewItemNotificationManager;
    ClassBuilder<N>(kGameAssemblyFileName, "", "cNewItemNotificationManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &N::m_Instance, kFieldPrivate)
        .Field("m_AnythingNewIcons", &N::m_AnythingNewIcons)
        .Field("m_TabGadgetIcons", &N::m_TabGadgetIcons)
        .Field("m_TabCharacterIcons", &N::m_TabCharacterIcons)
        .Field("m_TabAreaIcons", &N::m_TabAreaIcons)
        .Field("m_TabGoodieIcons", &N::m_TabGoodieIcons)
        .Field("m_TabDealIcons", &N::m_TabDealIcons)
        .Field("m_GadgetsItemsIcons", &N::m_GadgetsItemsIcons)
        .Field("m_CharactersItemsIcons", &N::m_CharactersItemsIcons)
        .Field("m_AreasItemsIcons", &N::m_AreasItemsIcons)
        .Field("m_GoodiesItemsIcons", &N::m_GoodiesItemsIcons)
        .Field("m_DealsItemsIcons", &N::m_DealsItemsIcons)
        .Field("m_SingleUseItemsManager", &N::m_SingleUseItemsManager)
        .Method<&N::Awake>("Awake", kMethodPrivate)
        .Method<&N::Start>("Start", kMethodPrivate)
        .Method<&N::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&N::RefreshNewIcons>("RefreshNewIcons")
        .Method<&N::WorkoutShopButtonsVisibility>("WorkoutShopButtonsVisibility")
        .Method<&N::WorkoutTabsVisibility>("WorkoutTabsVisibility")
        .Done();
}
