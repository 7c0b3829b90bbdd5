#pragma once
// Good balances, equipped flags and current upgrades: "good.<id>.balance", "good.<id>.equipped"
// ("equipped" while equipped, no entry otherwise) and "good.<id>.currentUpgrade" (the upgrade's
// item id, no entry without one). Each change posts its notification unless notify is false;
// removing the current upgrade always posts.

#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualItemStorage.h"

#include <optional>

class VirtualGoodStorage : public VirtualItemStorage
{
public:
    VirtualGoodStorage();

    static std::string keyGoodBalance(const std::string& itemId);
    static std::string keyGoodEquipped(const std::string& itemId);
    static std::string keyGoodUpgrade(const std::string& itemId);

    std::string keyBalance(const std::string& itemId) const override;
    void postBalanceChangeToItemWithBalanceAndAmountAdded(const std::string& itemId, int32_t balance, int32_t amountAdded) override;

    bool isGoodEquipped(const std::string& goodItemId) const;
    // Act only when the state changes.
    void equipGoodWithEvent(const std::string& goodItemId, bool notify);
    void unequipGoodWithEvent(const std::string& goodItemId, bool notify);
    void equipGood(const std::string& goodItemId) { equipGoodWithEvent(goodItemId, true); }
    void unequipGood(const std::string& goodItemId) { unequipGoodWithEvent(goodItemId, true); }
    void privEquipGoodWithEquipValueWithEvent(const std::string& goodItemId, bool equip, bool notify);

    // None when the good has no current upgrade.
    std::optional<std::string> currentUpgradeOf(const std::string& goodItemId) const;
    // Assigning the current upgrade again writes and posts nothing.
    void assignCurrentUpgradeToGoodWithEvent(const std::string& upgradeItemId, const std::string& goodItemId, bool notify);
    void assignCurrentUpgradeToGood(const std::string& upgradeItemId, const std::string& goodItemId)
    {
        assignCurrentUpgradeToGoodWithEvent(upgradeItemId, goodItemId, true);
    }
    // Posts "VirtualGoodUpgrade" without an upgrade whatever notify says.
    void removeUpgradesFromWithEvent(const std::string& goodItemId, bool notify);
    void removeUpgradesFrom(const std::string& goodItemId) { removeUpgradesFromWithEvent(goodItemId, true); }
};
