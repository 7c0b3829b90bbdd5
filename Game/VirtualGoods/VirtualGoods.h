#pragma once
// The goods: VirtualGood (abstract) and its five kinds. Each has a plain constructor (New, the
// parameter order of the kit) and a JSON constructor (FromJSON) that raises to the caller on a
// record without a required key.

#include "Game/VirtualGoods/VirtualItems.h"

namespace KestroKit
{
struct VirtualGood : PurchasableVirtualItem
{
    // Through the goods storage; Give, Take and canBuy stay abstract.
    int32_t ResetBalanceSlot(int32_t balance, bool notify);
    int32_t GetBalanceSlot();

    static void RegisterManagedClass();

    // The entity and purchasable parts of the goods' constructors.
    void InitGood(Managed::StringObject* name, Managed::StringObject* description, Managed::StringObject* itemId,
                  PurchaseType* purchaseType);
    void ReadEntityForGood(const JSONObject& record);
};

struct SingleUseVG : VirtualGood
{
    int32_t GiveSlot(int32_t amount, bool notify);
    int32_t TakeSlot(int32_t amount, bool notify);
    bool canBuySlot() { return true; }

    static SingleUseVG* New(Managed::StringObject* name, Managed::StringObject* description,
                            Managed::StringObject* itemId, PurchaseType* purchaseType);
    static SingleUseVG* FromJSON(const JSONObject& record);
    static void RegisterManagedClass();
};

struct SingleUsePackVG : VirtualGood
{
    static constexpr const char* TAG = "KESTRO SingleUsePackVG";

    Managed::StringObject* GoodItemId = nullptr;
    int32_t GoodAmount = 0;

    // Units of the single-use good GoodItemId; the pack has no balance of its own.
    int32_t GiveSlot(int32_t amount, bool notify);
    int32_t TakeSlot(int32_t amount, bool notify);
    int32_t ResetBalanceSlot(int32_t balance, bool notify);
    int32_t GetBalanceSlot();
    bool canBuySlot() { return true; }

    static SingleUsePackVG* New(Managed::StringObject* goodItemId, int32_t amount, Managed::StringObject* name,
                                Managed::StringObject* description, Managed::StringObject* itemId,
                                PurchaseType* purchaseType);
    static SingleUsePackVG* FromJSON(const JSONObject& record);
    void toJSONObject(void* outRecord);
    static void RegisterManagedClass();
};

struct LifetimeVG : VirtualGood
{
    static constexpr const char* TAG = "KESTRO LifetimeVG";

    // Held at most once.
    int32_t GiveSlot(int32_t amount, bool notify);
    int32_t TakeSlot(int32_t amount, bool notify);
    bool canBuySlot();

    static LifetimeVG* New(Managed::StringObject* name, Managed::StringObject* description,
                           Managed::StringObject* itemId, PurchaseType* purchaseType);
    static LifetimeVG* FromJSON(const JSONObject& record);
    static void RegisterManagedClass();
};

struct EquippableVG : LifetimeVG
{
    static constexpr const char* TAG = "KESTRO EquippableVG";

    EquippingModel* Equipping = nullptr;

    // NotEnoughGoodsException below a balance of 1; unequips the others of the model's scope.
    void Equip(bool notify = true);
    // The storage's unequip only.
    void Unequip(bool notify = true);

private:
    void EquipNotifying() { Equip(true); }
    void UnequipNotifying() { Unequip(true); }

public:

    static EquippableVG* New(EquippingModel* equippingModel, Managed::StringObject* name,
                             Managed::StringObject* description, Managed::StringObject* itemId,
                             PurchaseType* purchaseType);
    // "equipping" "local" and "global" give their models, anything else (any letter case, or no
    // text) CATEGORY; the key itself is required.
    static EquippableVG* FromJSON(const JSONObject& record);
    void toJSONObject(void* outRecord);
    static void RegisterManagedClass();
};

// One level of a good's upgrade chain: the first has an empty PrevItemId, the last an empty
// NextItemId.
struct UpgradeVG : LifetimeVG
{
    static constexpr const char* TAG = "KESTRO UpgradeVG";

    Managed::StringObject* GoodItemId = nullptr;
    Managed::StringObject* NextItemId = nullptr;
    Managed::StringObject* PrevItemId = nullptr;

    // Give makes this level current; Take steps the chain back from the current level; canBuy
    // allows the level next to the current one (or the first without one).
    int32_t GiveSlot(int32_t amount, bool notify);
    int32_t TakeSlot(int32_t amount, bool notify);
    bool canBuySlot();

    static UpgradeVG* New(Managed::StringObject* goodItemId, Managed::StringObject* nextItemId,
                          Managed::StringObject* prevItemId, Managed::StringObject* name,
                          Managed::StringObject* description, Managed::StringObject* itemId,
                          PurchaseType* purchaseType);
    static UpgradeVG* FromJSON(const JSONObject& record);
    void toJSONObject(void* outRecord);
    static void RegisterManagedClass();
};
} // namespace KestroKit
