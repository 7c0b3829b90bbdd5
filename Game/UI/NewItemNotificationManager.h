#pragma once
// cNewItemNotificationManager: the store's "new" badges. Each of the five store tabs shows its
// badge when one of its items' badges is on or the player has never visited that store page (the
// character tab also while scroll characters are unseen and its list is not built yet); the shop
// buttons elsewhere show theirs when any tab does. Recomputed on demand; the first instance
// survives scene loads, a later one removes its object.

#include "Game/Progression/eIntStats.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

struct cSingleUseStoreItemManager;

struct cNewItemNotificationManager : OrvexEngine::MonoBehaviour
{
    static constexpr int32_t kCharacterBadgeSlots = 27;

    static inline OrvexEngine::Ref<cNewItemNotificationManager> m_Instance;
    static cNewItemNotificationManager* GetInstance() { return m_Instance ? m_Instance.Get() : nullptr; }

    // Set in the scene (badge icons); the character items' badges are filled by the character list.
    Managed::Array<OrvexEngine::GameObject*>* m_AnythingNewIcons = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_TabGadgetIcons = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_TabCharacterIcons = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_TabAreaIcons = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_TabGoodieIcons = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_TabDealIcons = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_GadgetsItemsIcons = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_CharactersItemsIcons;
    Managed::Array<OrvexEngine::GameObject*>* m_AreasItemsIcons = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_GoodiesItemsIcons = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_DealsItemsIcons = nullptr;
    OrvexEngine::Ref<cSingleUseStoreItemManager> m_SingleUseItemsManager;

    cNewItemNotificationManager();

    void Awake();
    void Start();
    // The single-use items' banners first, then every badge.
    void RefreshNewIcons();
    void WorkoutShopButtonsVisibility();
    // Every tab is evaluated; true when any shows its badge.
    bool WorkoutTabsVisibility();
    bool CheckAnyItemsVisible(Managed::Array<OrvexEngine::GameObject*>* items,
                              Managed::Array<OrvexEngine::GameObject*>* tab, eIntStats statToCheck);

    static void RegisterManagedClass();
};
