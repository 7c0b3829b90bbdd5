#pragma once
// The goods of the catalogue, one class per kind: SingleUseVG, SingleUsePackVG (units of a
// single-use good per pack), LifetimeVG, and the lifetime kinds EquippableVG (an equipping model)
// and UpgradeVG (one level of a good's upgrade chain). Each reads and writes its item record and
// applies its kind's rules. Lookups of other items that fail inside a rule are logged and answered
// with 0, false or no action; storage failures go to the caller.

#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualItems.h"

#include <cstdint>
#include <optional>
#include <string>

class VirtualGood : public PurchasableVirtualItem
{
public:
    VirtualGood(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType);
    explicit VirtualGood(const Json::Value& record);

    // Sets the balance in the good storage under the item's own id (a pack's too).
    int32_t resetBalanceWithEvent(int32_t balance, bool notify) override;
};

class SingleUseVG : public VirtualGood
{
public:
    SingleUseVG(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType);
    explicit SingleUseVG(const Json::Value& record);

    int32_t giveAmountWithEvent(int32_t amount, bool notify) override;
    int32_t takeAmountWithEvent(int32_t amount, bool notify) override;
    bool canBuy() override { return true; }

private:
    std::shared_ptr<KestroEntity> makeFromDictionary(const Json::Value& record) const override;
};

class SingleUsePackVG : public VirtualGood
{
public:
    SingleUsePackVG(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType,
                    std::optional<std::string> singleUseGood, int32_t amount);
    // "good_itemId", "good_amount".
    explicit SingleUsePackVG(const Json::Value& record);

    const std::optional<std::string>& goodItemId() const { return m_GoodItemId; }
    void setGoodItemId(std::optional<std::string> itemId) { m_GoodItemId = std::move(itemId); }
    int32_t amount() const { return m_Amount; }
    void setAmount(int32_t amount) { m_Amount = amount; }

    // packs × amount units to or from the single-use good (its kind is not tested), with its new
    // balance as the answer (the product saturates at the int32 limits); 0 when it is not registered.
    int32_t giveAmountWithEvent(int32_t amount, bool notify) override;
    int32_t takeAmountWithEvent(int32_t amount, bool notify) override;
    bool canBuy() override { return true; }

    // Adds "good_amount" and "good_itemId" (left out when none).
    Json::Value toDictionary() const override;

private:
    std::shared_ptr<KestroEntity> makeFromDictionary(const Json::Value& record) const override;

    std::optional<std::string> m_GoodItemId;
    int32_t m_Amount = 0;
};

class LifetimeVG : public VirtualGood
{
public:
    LifetimeVG(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType);
    explicit LifetimeVG(const Json::Value& record);

    // At most one: give stores 1 only while the own balance is 0 or less (answering 1 otherwise);
    // take removes at most 1 and answers 0 at a balance of 0 or less.
    int32_t giveAmountWithEvent(int32_t amount, bool notify) override;
    int32_t takeAmountWithEvent(int32_t amount, bool notify) override;
    // The own balance is below 1.
    bool canBuy() override;

private:
    std::shared_ptr<KestroEntity> makeFromDictionary(const Json::Value& record) const override;
};

class EquippableVG : public LifetimeVG
{
public:
    // The equipping models; a plain integer in the item.
    static constexpr int32_t kLocal = 0;
    static constexpr int32_t kCategory = 1;
    static constexpr int32_t kGlobal = 2;

    EquippableVG(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType,
                 int32_t equippingModel);
    // "equipping" compared exactly with "local", "category", "global"; anything else is local.
    explicit EquippableVG(const Json::Value& record);

    int32_t equippingModel() const { return m_EquippingModel; }
    void setEquippingModel(int32_t model) { m_EquippingModel = model; }

    // "local", "category" or "global"; the empty text for a model outside 0 to 2.
    static std::string equippingModelEnumToString(int32_t model);
    // The model of the text, -1 when it is none of the three.
    static int32_t equippingModelStringToEnum(const std::string& text);

    // Raises NotEnoughGoodsException below a balance of 1. Model "category" first unequips the
    // other goods of the good's category, with notification whatever notify says; "global"
    // unequips every other equippable good with notify.
    void equipWithEvent(bool notify);
    // Tests no balance.
    void unequipWithEvent(bool notify);
    void equip() { equipWithEvent(true); }
    void unequip() { unequipWithEvent(true); }

    // Adds "equipping": "category", "global", or "local" for any other model.
    Json::Value toDictionary() const override;

private:
    std::shared_ptr<KestroEntity> makeFromDictionary(const Json::Value& record) const override;

    int32_t m_EquippingModel = kLocal;
};

class UpgradeVG : public LifetimeVG
{
public:
    UpgradeVG(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType,
              std::optional<std::string> linkedGood, std::optional<std::string> previousUpgrade,
              std::optional<std::string> nextUpgrade);
    // "good_itemId", "prev_itemId", "next_itemId", each none when absent.
    explicit UpgradeVG(const Json::Value& record);

    // The good this level upgrades.
    const std::optional<std::string>& goodItemId() const { return m_GoodItemId; }
    void setGoodItemId(std::optional<std::string> itemId) { m_GoodItemId = std::move(itemId); }
    // None or empty for the first level.
    const std::optional<std::string>& prevGoodItemId() const { return m_PrevGoodItemId; }
    void setPrevGoodItemId(std::optional<std::string> itemId) { m_PrevGoodItemId = std::move(itemId); }
    // None or empty for the last level.
    const std::optional<std::string>& nextGoodItemId() const { return m_NextGoodItemId; }
    void setNextGoodItemId(std::optional<std::string> itemId) { m_NextGoodItemId = std::move(itemId); }

    // Makes this level the good's current upgrade, wherever it stands, then the lifetime give.
    int32_t giveAmountWithEvent(int32_t amount, bool notify) override;
    // Only the current upgrade (this very object) is taken: the good steps back to the previous
    // level, or to none, then the lifetime take.
    int32_t takeAmountWithEvent(int32_t amount, bool notify) override;
    // The first level while the good has none; after that the level above the current one, and
    // the one below it; each only at an own balance below 1.
    bool canBuy() override;

    // Adds "good_itemId" (left out when none), "prev_itemId" and "next_itemId" ("" when none).
    Json::Value toDictionary() const override;

private:
    std::shared_ptr<KestroEntity> makeFromDictionary(const Json::Value& record) const override;

    std::optional<std::string> m_GoodItemId;
    std::optional<std::string> m_PrevGoodItemId;
    std::optional<std::string> m_NextGoodItemId;
};
