#pragma once
// The store kit's catalogue entities (managed namespace "Kestro.Store"): KestroEntity (generic over
// the entity type, registered once closed over VirtualItem), VirtualItem, VirtualCurrency,
// PurchasableVirtualItem, the purchase types and the equipping models. Items hold definitions
// only; balances live in the storages. Managed classes have no C++ virtuals: the slots
// (toJSONObject, Clone, Give, Take, ...) are method records resolved per runtime class. A record goes to
// toJSONObject's slot as the address of a JSONObject (an IntPtr), since records hold no managed
// reference. The item rules are the *Slot members, registered under the managed slot names; the
// plain members (Give, Take, ...) call the override of the item's runtime class. Main thread.

#include "Game/VirtualGoods/JSONObject.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>

namespace KestroKit
{
struct PurchasableVirtualItem;

// LOCAL ("local", 0), CATEGORY ("category", 1), GLOBAL ("global", 2); compared by identity.
struct EquippingModel : Managed::ObjectHeader
{
    Managed::StringObject* name = nullptr;
    int32_t value = 0;

    static inline EquippingModel* LOCAL = nullptr;
    static inline EquippingModel* CATEGORY = nullptr;
    static inline EquippingModel* GLOBAL = nullptr;

    static EquippingModel* Local();
    static EquippingModel* Category();
    static EquippingModel* Global();

    Managed::StringObject* ToString() { return name; }
    int32_t toInt() { return value; }
    static void RegisterManagedClass();
};

struct KestroEntity : Managed::ObjectHeader
{
    static constexpr const char* TAG = "KESTRO KestroEntity";

    Managed::StringObject* Name = nullptr;
    Managed::StringObject* Description = nullptr;
    Managed::StringObject* _id = nullptr;

    Managed::StringObject* get_ID() { return _id; }
    std::string ID() const;

    // Slots.
    bool Equals(Managed::ObjectHeader* other);
    int32_t GetHashCode();
    void toJSONObject(void* outRecord);
    KestroEntity* Clone(Managed::StringObject* newId);

    // Same object, or both there with equal id texts.
    static bool op_Equality(KestroEntity* a, KestroEntity* b);
    static bool op_Inequality(KestroEntity* a, KestroEntity* b) { return !op_Equality(a, b); }

    // The record through the runtime class's toJSONObject (null when it gives none).
    JSONObject ToJSON();

    static void RegisterManagedClass();

protected:
    void InitEntity(Managed::StringObject* id, Managed::StringObject* name, Managed::StringObject* description);
    // The entity part of the JSON constructors and of toJSONObject.
    void ReadEntity(const JSONObject& record);
    bool WriteEntity(JSONObject& record);
};

struct VirtualItem : KestroEntity
{
    Managed::StringObject* get_ItemId() { return _id; }
    void set_ItemId(Managed::StringObject* value) { _id = value; }
    std::string ItemId() const { return ID(); }

    // Same runtime class and equal ids; the hash of the id text.
    bool Equals(Managed::ObjectHeader* other);
    int32_t GetHashCode();

    // The balance slots of the runtime class: the balance the storage reports after the change,
    // or what the kind's rule answers.
    int32_t Give(int32_t amount, bool notify = true);
    int32_t Take(int32_t amount, bool notify = true);
    int32_t ResetBalance(int32_t balance, bool notify = true);
    int32_t GetBalance();
    // Puts this item in place of the registered one with its id; saveToDB stores the catalogue.
    void Save(bool saveToDB = true);

    static void RegisterManagedClass();

private:
    int32_t GiveNotifying(int32_t amount) { return Give(amount, true); }
    int32_t TakeNotifying(int32_t amount) { return Take(amount, true); }
    int32_t ResetBalanceNotifying(int32_t balance) { return ResetBalance(balance, true); }
};

struct VirtualCurrency : VirtualItem
{
    // Everything through the currency storage.
    int32_t GiveSlot(int32_t amount, bool notify);
    int32_t TakeSlot(int32_t amount, bool notify);
    int32_t ResetBalanceSlot(int32_t balance, bool notify);
    int32_t GetBalanceSlot();

    static VirtualCurrency* New(Managed::StringObject* name, Managed::StringObject* description,
                                Managed::StringObject* itemId);
    static VirtualCurrency* FromJSON(const JSONObject& record);
    static void RegisterManagedClass();
};

// How a good is bought; its Buy and CanAfford slots are abstract here.
struct PurchaseType : Managed::ObjectHeader
{
    PurchasableVirtualItem* AssociatedItem = nullptr;

    // The runtime class's slots.
    void Buy(Managed::StringObject* payload);
    bool CanAfford();

    static void RegisterManagedClass();
};

struct PurchaseWithVirtualItem : PurchaseType
{
    static constexpr const char* TAG = "KESTRO PurchaseWithVirtualItem";

    Managed::StringObject* TargetItemId = nullptr;
    int32_t Amount = 0;

    static PurchaseWithVirtualItem* New(Managed::StringObject* targetItemId, int32_t amount);

    // Announces the start, takes Amount of the target, gives one of the item and announces the
    // purchase 0.1 s later. Needs the scene's StoreEvents.
    void BuySlot(Managed::StringObject* payload);
    bool CanAffordSlot();

    static void RegisterManagedClass();

private:
    // The registered target, or null after the error line.
    VirtualItem* getTargetVirtualItem();
    bool checkTargetBalance(VirtualItem* item);
};

struct PurchasableVirtualItem : VirtualItem
{
    static constexpr const char* TAG = "KESTRO PurchasableVirtualItem";

    KestroKit::PurchaseType* m_PurchaseType = nullptr; // managed "PurchaseType", may be none

    void toJSONObject(void* outRecord);

    // The purchase type's answer; Buy does nothing while canBuy says no.
    bool CanAfford();
    void Buy(Managed::StringObject* payload);
    void Buy(const std::string& payload = std::string());
    // The runtime class's canBuy slot.
    bool canBuy();

    static void RegisterManagedClass();

protected:
    void InitPurchasable(Managed::StringObject* name, Managed::StringObject* description,
                         Managed::StringObject* itemId, KestroKit::PurchaseType* purchaseType);
    // The purchasable part of the JSON constructors ("purchasableItem" is required).
    void ReadPurchasable(const JSONObject& record);
};
} // namespace KestroKit
