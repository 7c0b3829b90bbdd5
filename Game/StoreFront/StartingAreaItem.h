#pragma once
// The starting areas: cStartingAreaItem is the cell of one equippable area good, locked until the
// player's permanent score multiplier reaches the area's threshold or its unlock good (the
// alternate-price good) is bought; exactly one area is equipped, and equipping one (once the cell
// is set up) moves the run's start environment there. cStartingAreaManager is the scene's table
// of thresholds (cStartingAreaUnlock records). Main thread.

#include "Game/StoreFront/StoreItem.h"

namespace OrvexEngine::Events
{
struct OrvexEvent;
}
namespace Managed
{
template <typename T>
struct Array;
}
enum class eEnvironment : int32_t;

// One area good and the score multiplier at which it unlocks; a serializable record.
struct cStartingAreaUnlock : Managed::ObjectHeader
{
    Managed::StringObject* m_KestroId = nullptr;
    int32_t m_UnlockAtMultiplier = 0;

    static void RegisterManagedClass();
};

struct cStartingAreaManager : OrvexEngine::MonoBehaviour
{
    static inline cStartingAreaManager* m_Instance = nullptr;
    static cStartingAreaManager* GetInstance() { return m_Instance; }

    Managed::Array<cStartingAreaUnlock*>* m_StartingAreaUnlock = nullptr;

    // The first manager is the instance and survives scene loads; a later one goes at once.
    void Awake();
    // The first entry's threshold for the id; 0 when no entry names it.
    int32_t GetUnlockAtMultiplierValue(Managed::StringObject* kestroId);

    static void RegisterManagedClass();
};

struct cStartingAreaItem : cStoreItem
{
    // Every registered area cell, at most one per item id (made on first use).
    static inline Managed::List<cStartingAreaItem*>* m_StartingAreaItems = nullptr;

    Managed::StringObject* m_AlternatePriceKestroItemID = nullptr; // the unlock good
    bool m_IsLocked = true;                                        // state: only ever cleared
    bool m_UnlockAndEquipByDefault = false;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PurchaseCostText;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PurchaseEquipText;
    OrvexEngine::Events::OrvexEvent* m_Action_OnSuccess = nullptr;

    cStartingAreaItem();

    // Registers the cell unless one of the same item id (ordinal) is listed; a listed cell that
    // was destroyed (its scene has gone) gives up its place to the new one.
    void Awake();

    // JUNGLE, TOWN or SNOW by the item id; JUNGLE for any other id.
    eEnvironment GetStartAreaEnvironmentForItem();
    // Unlocks at the threshold (the multiplier truncated) or when the unlock good is owned.
    void RefreshLockStatus();
    // The default area: its unlock good given and the area equipped while the good is unowned.
    void FirstTimeSetup();
    void UpdateLockedDisplay();

    // Tests: no cell registered, as in a new process.
    static void ResetForTesting() { m_StartingAreaItems = nullptr; }

    static void RegisterManagedClass();

protected:
    void RefreshSlot();
    void PurchaseItemSlot();
    void EquipIdSlot(Managed::StringObject* itemId);
    void OnPurchaseSuccessSlot();

private:
    // The default area's store action (run at once, or after a running sync).
    void GiveDefaultArea();
};
