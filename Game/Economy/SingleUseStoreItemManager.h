#pragma once
// cSingleUseStoreItemManager: keeps the store cells of the drone, the mystery box, the multiplier
// and the airdrop up to date: redraws them once a mystery-box prize was dismissed (subscribed in
// Start, never removed) and checks the drone's and the box's new-item banners when asked. Any
// cell may be unset; an unset or destroyed one is skipped.

#include "Game/StoreFront/StoreItem.h"
#include "ScriptApi/EngineObjects.h"

struct cSingleUseStoreItemManager : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<cDroneStoreItem> m_DroneItem;
    OrvexEngine::Ref<cMysteryBoxStoreItem> m_MysteryBoxItem;
    OrvexEngine::Ref<cStoreItem> m_MultiplierItem;
    OrvexEngine::Ref<cStoreItem> m_AirdropItem;

    void Start();
    void CheckNewBanners();
    void RefreshItems();

    static void RegisterManagedClass();
};
