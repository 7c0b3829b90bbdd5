#pragma once
// Balances of goods, their equipped state and their current upgrade (see VirtualItemStorage.h).
// Remove and RemoveUpgrades always notify.

#include "Game/VirtualGoods/VirtualItemStorage.h"

namespace KestroKit
{
struct VirtualGood;
struct EquippableVG;
struct UpgradeVG;

struct VirtualGoodsStorage : VirtualItemStorage
{
    static constexpr const char* TAG = "KESTRO VirtualGoodsStorage";
    static inline VirtualGoodsStorage* _instance = nullptr;

    static int32_t GetBalance(VirtualItem* item);
    static int32_t SetBalance(VirtualItem* item, int32_t balance, bool notify = true);
    static int32_t Add(VirtualItem* item, int32_t amount, bool notify = true);
    // `notify` has no effect: the native side always posts the change.
    static int32_t Remove(VirtualItem* item, int32_t amount, bool notify = true);
    static void RemoveUpgrades(VirtualGood* good, bool notify = true);
    static void AssignCurrentUpgrade(VirtualGood* good, UpgradeVG* upgrade, bool notify = true);
    // Null when the good has none; the catalogue's exception when the stored id is not in it.
    static UpgradeVG* GetCurrentUpgrade(VirtualGood* good);
    static bool IsEquipped(EquippableVG* good);
    static void Equip(EquippableVG* good, bool notify = true);
    static void UnEquip(EquippableVG* good, bool notify = true);

    // The six slots of goods; the base versions do nothing.
    void _removeUpgrades(VirtualGood*, bool) {}
    void _assignCurrentUpgrade(VirtualGood*, UpgradeVG*, bool) {}
    UpgradeVG* _getCurrentUpgrade(VirtualGood*) { return nullptr; }
    bool _isEquipped(EquippableVG*) { return false; }
    void _equip(EquippableVG*, bool) {}
    void _unequip(EquippableVG*, bool) {}

    static void RegisterManagedClass();

private:
    static VirtualGoodsStorage* instance();
};

// Each slot calls its vgStorage_ entry point.
struct VirtualGoodsStorageIOS : VirtualGoodsStorage
{
    int32_t _getBalance(VirtualItem* item);
    int32_t _setBalance(VirtualItem* item, int32_t balance, bool notify);
    int32_t _add(VirtualItem* item, int32_t amount, bool notify);
    int32_t _remove(VirtualItem* item, int32_t amount, bool notify);
    void _removeUpgrades(VirtualGood* good, bool notify);
    void _assignCurrentUpgrade(VirtualGood* good, UpgradeVG* upgrade, bool notify);
    UpgradeVG* _getCurrentUpgrade(VirtualGood* good);
    bool _isEquipped(EquippableVG* good);
    void _equip(EquippableVG* good, bool notify);
    void _unequip(EquippableVG* good, bool notify);

    static void RegisterManagedClass();
};
} // namespace KestroKit
