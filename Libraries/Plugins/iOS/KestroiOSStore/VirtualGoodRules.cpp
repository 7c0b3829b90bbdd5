// The rules of the goods: balances in the good storage, at most one of a lifetime good, packs of a
// single-use good, upgrade chains and equipping models.

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualCategory.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"

#include <exception>
#include <memory>

namespace
{
const char kLifetimeTag[] = "KESTRO LifetimeVG";
const char kPackTag[] = "KESTRO SingleUsePackVG";
const char kUpgradeTag[] = "KESTRO UpgradeVG";
const char kEquippingTag[] = "KESTRO equippingModel";

VirtualGoodStorage& RulesGoodStorage()
{
    return StorageManager::getInstance().virtualGoodStorage();
}

// The registry's item; an absent id is not registered either.
std::shared_ptr<VirtualItem> RulesLookUp(const std::optional<std::string>& itemId)
{
    if (!itemId)
        throw VirtualItemNotFoundException("itemId", KestroValues::TextOrNull(itemId));
    return StoreInfo::getInstance().virtualItemWithId(*itemId);
}

// The registry's item or null when it is not registered.
std::shared_ptr<VirtualItem> RulesFindItem(const std::optional<std::string>& itemId)
{
    try
    {
        return RulesLookUp(itemId);
    }
    catch (const VirtualItemNotFoundException&)
    {
        return nullptr;
    }
}

// The registry's object for the good's current upgrade; null (logged) when there is none or its
// id names no item.
std::shared_ptr<VirtualItem> CurrentUpgradeObject(const VirtualItem& good)
{
    const std::optional<std::string> upgradeId = RulesGoodStorage().currentUpgradeOf(good.itemId());
    std::shared_ptr<VirtualItem> upgrade = RulesFindItem(upgradeId);
    if (!upgrade)
        KestroUtils::LogDebugWithMessage(kUpgradeTag, "This is BAD! Can't find the current upgrade (" +
                                                          KestroValues::TextOrNull(upgradeId) +
                                                          ") of: " + good.itemId());
    return upgrade;
}
} // namespace

int32_t VirtualGood::resetBalanceWithEvent(int32_t balance, bool notify)
{
    return RulesGoodStorage().setBalanceToItemWithEvent(balance, itemId(), notify);
}

int32_t SingleUseVG::giveAmountWithEvent(int32_t amount, bool notify)
{
    return RulesGoodStorage().addAmountToItemWithEvent(amount, itemId(), notify);
}

int32_t SingleUseVG::takeAmountWithEvent(int32_t amount, bool notify)
{
    return RulesGoodStorage().removeAmountFromItemWithEvent(amount, itemId(), notify);
}

int32_t SingleUsePackVG::giveAmountWithEvent(int32_t amount, bool notify)
{
    const std::shared_ptr<VirtualItem> good = RulesFindItem(m_GoodItemId);
    if (!good)
    {
        KestroUtils::LogErrorWithMessage(
            kPackTag, "SingleUseVG with itemId: " + KestroValues::TextOrNull(m_GoodItemId) +
                          " doesn't exist! Can't give this pack.");
        return 0;
    }
    return RulesGoodStorage().addAmountToItemWithEvent(KestroValues::SaturatingMultiply(amount, m_Amount),
                                                       good->itemId(), notify);
}

int32_t SingleUsePackVG::takeAmountWithEvent(int32_t amount, bool notify)
{
    const std::shared_ptr<VirtualItem> good = RulesFindItem(m_GoodItemId);
    if (!good)
    {
        KestroUtils::LogErrorWithMessage(
            kPackTag, "SingleUseVG with itemId: " + KestroValues::TextOrNull(m_GoodItemId) +
                          " doesn't exist! Can't take this pack.");
        return 0;
    }
    return RulesGoodStorage().removeAmountFromItemWithEvent(
        KestroValues::SaturatingMultiply(amount, m_Amount), good->itemId(), notify);
}

int32_t LifetimeVG::giveAmountWithEvent(int32_t amount, bool notify)
{
    if (amount > 1)
    {
        KestroUtils::LogDebugWithMessage(
            kLifetimeTag, "You tried to give more than one LifetimeVG. Will try to give one anyway.");
        amount = 1;
    }
    VirtualGoodStorage& storage = RulesGoodStorage();
    if (storage.balanceForItem(itemId()) > 0)
        return 1;
    return storage.addAmountToItemWithEvent(amount, itemId(), notify);
}

int32_t LifetimeVG::takeAmountWithEvent(int32_t amount, bool notify)
{
    VirtualGoodStorage& storage = RulesGoodStorage();
    if (storage.balanceForItem(itemId()) <= 0)
        return 0;
    return storage.removeAmountFromItemWithEvent(amount < 2 ? amount : 1, itemId(), notify);
}

bool LifetimeVG::canBuy()
{
    return RulesGoodStorage().balanceForItem(itemId()) < 1;
}

void EquippableVG::equipWithEvent(bool notify)
{
    VirtualGoodStorage& storage = RulesGoodStorage();
    if (storage.balanceForItem(itemId()) < 1)
        throw NotEnoughGoodsException(itemId());
    const StoreInfo& info = StoreInfo::getInstance();
    if (m_EquippingModel == kCategory)
    {
        std::shared_ptr<VirtualCategory> category;
        try
        {
            category = info.categoryForGoodWithItemId(itemId());
        }
        catch (const VirtualItemNotFoundException&)
        {
            KestroUtils::LogErrorWithMessage(
                kEquippingTag,
                "Tried to unequip all other category VirtualGoods but there was no associated category. "
                "virtual good itemId: " +
                    itemId());
        }
        if (category)
        {
            // a copy: unequipping posts, and an observer may change the category
            const std::vector<std::string> goodsItemIds = category->goodsItemIds();
            for (const std::string& otherId : goodsItemIds)
            {
                try
                {
                    const std::shared_ptr<VirtualItem> other = info.virtualItemWithId(otherId);
                    if (otherId == itemId())
                        continue;
                    auto* equippable = dynamic_cast<EquippableVG*>(other.get());
                    if (equippable == nullptr)
                        throw Foundation::Exception(Foundation::kInternalInconsistencyException,
                                                    otherId + " cannot be unequipped.");
                    // the category's other goods are unequipped with notification, whatever notify says
                    equippable->unequip();
                }
                catch (const VirtualItemNotFoundException&)
                {
                    KestroUtils::LogErrorWithMessage(kEquippingTag,
                                                     "On equip, couldn't find one of the itemIds in the "
                                                     "category. Continuing to the next one. "
                                                     "itemId: " +
                                                         otherId);
                }
                catch (const std::exception&)
                {
                    KestroUtils::LogDebugWithMessage(kEquippingTag,
                                                     "On equip, an error occured. It's a debug message b/c "
                                                     "the VirtualGood may just not be "
                                                     "an EquippableVG. itemId: " +
                                                         otherId);
                }
            }
        }
    }
    else if (m_EquippingModel == kGlobal)
    {
        const std::vector<std::shared_ptr<VirtualGood>> goods = info.virtualGoods();
        for (const std::shared_ptr<VirtualGood>& good : goods)
            if (good->itemId() != itemId())
                if (auto* equippable = dynamic_cast<EquippableVG*>(good.get()))
                    equippable->unequipWithEvent(notify);
    }
    storage.equipGoodWithEvent(itemId(), notify);
}

void EquippableVG::unequipWithEvent(bool notify)
{
    RulesGoodStorage().unequipGoodWithEvent(itemId(), notify);
}

int32_t UpgradeVG::giveAmountWithEvent(int32_t amount, bool notify)
{
    KestroUtils::LogDebugWithMessage(kUpgradeTag, "Assigning " + name() +
                                                      " to: " + KestroValues::TextOrNull(m_GoodItemId));
    const std::shared_ptr<VirtualItem> good = RulesFindItem(m_GoodItemId);
    if (!good)
    {
        KestroUtils::LogErrorWithMessage(
            kUpgradeTag, "VirtualGood with itemId: " + KestroValues::TextOrNull(m_GoodItemId) +
                             " doesn't exist! Can't upgrade.");
        return 0;
    }
    RulesGoodStorage().assignCurrentUpgradeToGoodWithEvent(itemId(), good->itemId(), notify);
    return LifetimeVG::giveAmountWithEvent(amount, notify);
}

int32_t UpgradeVG::takeAmountWithEvent(int32_t amount, bool notify)
{
    const std::shared_ptr<VirtualItem> good = RulesFindItem(m_GoodItemId);
    if (!good)
    {
        KestroUtils::LogErrorWithMessage(
            kUpgradeTag, "VirtualGood with itemId: " + KestroValues::TextOrNull(m_GoodItemId) +
                             " doesn't exist! Can't downgrade.");
        return 0;
    }
    const std::shared_ptr<VirtualItem> current = CurrentUpgradeObject(*good);
    if (current.get() != this)
    {
        KestroUtils::LogErrorWithMessage(kUpgradeTag, "You can't take what's not yours. The UpgradeVG " +
                                                          name() + " is not assigned to the VirtualGood: " +
                                                          good->name() + ". (or maybe it's NULL?)");
        return 0;
    }
    VirtualGoodStorage& storage = RulesGoodStorage();
    if (!KestroUtils::isEmpty(m_PrevGoodItemId))
    {
        const std::shared_ptr<VirtualItem> previous = RulesFindItem(m_PrevGoodItemId);
        if (!previous)
        {
            KestroUtils::LogErrorWithMessage(kUpgradeTag,
                                             "Previous UpgradeVG with itemId: " + *m_PrevGoodItemId +
                                                 " doesn't exist! Can't downgrade.");
            return 0;
        }
        KestroUtils::LogDebugWithMessage(kUpgradeTag,
                                         "Downgrading " + good->name() + " to " + previous->name());
        storage.assignCurrentUpgradeToGoodWithEvent(previous->itemId(), good->itemId(), notify);
    }
    else
    {
        KestroUtils::LogDebugWithMessage(kUpgradeTag, "Downgrading " + good->name() + " to NO-UPGRADE");
        storage.removeUpgradesFromWithEvent(good->itemId(), notify);
    }
    return LifetimeVG::takeAmountWithEvent(amount, notify);
}

bool UpgradeVG::canBuy()
{
    const std::shared_ptr<VirtualItem> good = RulesFindItem(m_GoodItemId);
    if (!good)
    {
        KestroUtils::LogErrorWithMessage(
            kUpgradeTag, "VirtualGood with itemId: " + KestroValues::TextOrNull(m_GoodItemId) +
                             " doesn't exist! Returning NO (can't buy).");
        return false;
    }
    const std::shared_ptr<VirtualItem> current = CurrentUpgradeObject(*good);
    bool buyable;
    if (current)
    {
        // the registry's item of that id may be of any kind; only a level has neighbours
        const auto* level = dynamic_cast<const UpgradeVG*>(current.get());
        buyable =
            level != nullptr && (level->nextGoodItemId() == itemId() || level->prevGoodItemId() == itemId());
    }
    else
    {
        buyable = KestroUtils::isEmpty(m_PrevGoodItemId);
    }
    return buyable && LifetimeVG::canBuy();
}
