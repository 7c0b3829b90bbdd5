#include "Game/StoreFront/StoreItem.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/RenderingClasses.h"

namespace
{
const Managed::MethodRecord* s_StoreItemRefreshSlot = nullptr;
const Managed::MethodRecord* s_StoreItemSetupSlot = nullptr;
const Managed::MethodRecord* s_StoreItemPurchaseSuccessSlot = nullptr;
const Managed::MethodRecord* s_StoreItemCostAsDoubleSlot = nullptr;

// The price of a purchasable item in a virtual item; null for any other item or price.
KestroKit::PurchaseWithVirtualItem* StoreCellPriceOf(KestroKit::VirtualItem* item)
{
    if (item == nullptr || !Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()))
        return nullptr;
    auto* purchasable = static_cast<KestroKit::PurchasableVirtualItem*>(item);
    if (purchasable->m_PurchaseType == nullptr ||
        !Managed::ObjectIsInstance(purchasable->m_PurchaseType, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()))
        return nullptr;
    return static_cast<KestroKit::PurchaseWithVirtualItem*>(purchasable->m_PurchaseType);
}

void UpdateStoreCellBanner(OrvexEngine::Ref<OrvexEngine::GameObject> banner, bool hideNow, eIntStats stat)
{
    if (!banner)
        return;
    if (!hideNow)
    {
        cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
        if (stats == nullptr || stats->GetIntStat(stat, STATPERIOD_ALL_TIME) <= 0)
            return;
    }
    banner->SetActive(false);
}
} // namespace

Managed::StringObject* cTemporaryTextHolder::get_text() const
{
    if (m_TextMeshPro)
        return m_TextMeshPro->get_text();
    if (m_OrvexText)
        return m_OrvexText->get_text();
    return nullptr;
}

void cTemporaryTextHolder::set_text(Managed::StringObject* value)
{
    if (m_TextMeshPro)
        m_TextMeshPro->set_text(value);
    else if (m_OrvexText)
        m_OrvexText->set_text(value);
}

void cTemporaryTextHolder::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cTemporaryTextHolder>(kGameAssemblyFileName, "", "cTemporaryTextHolder", nullptr,
                                       kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_TextMeshPro", &cTemporaryTextHolder::m_TextMeshPro)
        .Field("m_OrvexText", &cTemporaryTextHolder::m_OrvexText)
        .Method<&cTemporaryTextHolder::get_text>("get_text")
        .Method<&cTemporaryTextHolder::set_text>("set_text")
        .Done();
}

void cStoreItem::Refresh()
{
    KestroKit::Internal::CallVirtual(this, s_StoreItemRefreshSlot, nullptr);
}

void cStoreItem::SetupStoreItem()
{
    KestroKit::Internal::CallVirtual(this, s_StoreItemSetupSlot, nullptr);
}

void cStoreItem::OnPurchaseSuccess()
{
    KestroKit::Internal::CallVirtual(this, s_StoreItemPurchaseSuccessSlot, nullptr);
}

double cStoreItem::GetItemCostAsDouble(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    return Managed::UnboxAs<double>(KestroKit::Internal::CallVirtual(this, s_StoreItemCostAsDoubleSlot, args));
}

KestroKit::VirtualItem* cStoreItem::GetVirtualItem(Managed::StringObject* itemId)
{
    return KestroKit::StoreInfo::GetItemByItemId(KestroKit::Internal::ToUTF8(itemId));
}

Managed::StringObject* cStoreItem::GetCurrencyID()
{
    KestroKit::VirtualItem* item = GetVirtualItem(m_KestroItemID);
    KestroKit::PurchaseWithVirtualItem* price =
        Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::VirtualGood>()) ? StoreCellPriceOf(item) : nullptr;
    return price != nullptr && price->TargetItemId != nullptr ? price->TargetItemId : Managed::StringNew("");
}

void cStoreItem::RefreshSlot()
{
    if (get_gameObject()->get_activeSelf() && !KestroKit::Internal::IsNullOrEmpty(m_KestroItemID))
        SetupStoreItem();
}

void cStoreItem::SetupStoreItemSlot()
{
    KestroKit::PurchaseWithVirtualItem* price = StoreCellPriceOf(GetVirtualItem(m_KestroItemID));
    if (price != nullptr)
        SetPriceText(Managed::StringNew(Managed::FormatInt32(price->Amount, "#,##0").c_str()));
    SetupCurrencyIcon(m_KestroItemID);
}

double cStoreItem::GetItemCostAsDoubleSlot(Managed::StringObject* itemId)
{
    KestroKit::PurchaseWithVirtualItem* price = StoreCellPriceOf(GetVirtualItem(itemId));
    return price != nullptr ? static_cast<double>(price->Amount) : 0.0;
}

void cStoreItem::SetupCurrencyIcon(Managed::StringObject* itemId)
{
    if (KestroKit::Internal::IsNullOrEmpty(itemId))
        return;
    KestroKit::VirtualItem* item = GetVirtualItem(itemId);
    if (Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::VirtualGood>()))
    {
        if (KestroKit::PurchaseWithVirtualItem* price = StoreCellPriceOf(item))
            SetupCurrencyIconWithCurrencyId(price->TargetItemId);
    }
    else if (Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::VirtualCurrency>()))
        SetupCurrencyIconWithCurrencyId(itemId);
}

void cStoreItem::SetupCurrencyIconWithCurrencyId(Managed::StringObject* currencyId)
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (!m_CurrencyIcon || store == nullptr)
        return;
    m_CurrencyTexture = store->GetCurrencyIcon(currencyId, static_cast<Quillon::eCurrencyIconSizes>(m_CurrencyIconSize));
    if (!m_CurrencyTexture)
        return;
    m_CurrencyIcon->get_gameObject()->SetActive(true);
    const float width = static_cast<float>(m_CurrencyTexture->get_width());
    const float height = static_cast<float>(m_CurrencyTexture->get_height());
    m_CurrencyIcon->set_sprite(OrvexEngine::Sprite::Create(m_CurrencyTexture.Get(), OrvexEngine::Rect(0.0f, 0.0f, width, height),
                                                           OrvexEngine::Vector2(0.5f, 0.5f)));
}

void cStoreItem::SetPriceText(Managed::StringObject* priceText)
{
    if (m_PriceText != nullptr && m_PriceText->m_TextMeshPro)
        m_PriceText->set_text(priceText);
}

void cStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record =
        ClassBuilder<cStoreItem>(kGameAssemblyFileName, "", "cStoreItem", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_KestroItemID", &cStoreItem::m_KestroItemID)
            .Field("m_CurrencyIconSize", &cStoreItem::m_CurrencyIconSize)
            .Field("m_CurrencyIcon", &cStoreItem::m_CurrencyIcon)
            .Field("m_CurrencyTexture", &cStoreItem::m_CurrencyTexture, kFieldPrivate | kFieldNotSerialized)
            .Field("m_PriceText", &cStoreItem::m_PriceText)
            .Field("m_ShowWaitPopupOnStartPurchase", &cStoreItem::m_ShowWaitPopupOnStartPurchase)
            .Method<&cStoreItem::GetItemId>("GetItemId")
            .Method<&cStoreItem::RefreshSlot>("Refresh", kMethodPublic | kMethodVirtual)
            .Method<&cStoreItem::SetupStoreItemSlot>("SetupStoreItem", kMethodPublic | kMethodVirtual)
            .Method<&cStoreItem::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kMethodPublic | kMethodVirtual)
            .Method<&cStoreItem::GetItemCostAsDoubleSlot>("GetItemCostAsDouble", kMethodPublic | kMethodVirtual)
            .Method<&cStoreItem::GetVirtualItem>("GetVirtualItem")
            .Method<&cStoreItem::GetCurrencyID>("GetCurrencyID")
            .Method<&cStoreItem::SetupCurrencyIcon>("SetupCurrencyIcon")
            .Done();
    s_StoreItemRefreshSlot = KestroKit::Internal::DeclaredMethod(record, "Refresh");
    s_StoreItemSetupSlot = KestroKit::Internal::DeclaredMethod(record, "SetupStoreItem");
    s_StoreItemPurchaseSuccessSlot = KestroKit::Internal::DeclaredMethod(record, "OnPurchaseSuccess");
    s_StoreItemCostAsDoubleSlot = KestroKit::Internal::DeclaredMethod(record, "GetItemCostAsDouble");
}

void cDroneStoreItem::UpdateNewBanner(bool hideNow)
{
    UpdateStoreCellBanner(m_NewBanner, hideNow, INTSTAT_DRONES_PURCHASED);
}

void cDroneStoreItem::RefreshSlot()
{
    cStoreItem::RefreshSlot();
    UpdateNewBanner(false);
}

void cDroneStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cDroneStoreItem>(kGameAssemblyFileName, "", "cDroneStoreItem", ClassOf<cStoreItem>())
        .Field("m_NewBanner", &cDroneStoreItem::m_NewBanner)
        .Method<&cDroneStoreItem::UpdateNewBanner>("UpdateNewBanner")
        .Method<&cDroneStoreItem::RefreshSlot>("Refresh", kMethodPublic | kMethodVirtual)
        .Done();
}

void cMysteryBoxStoreItem::UpdateNewBanner(bool hideNow)
{
    UpdateStoreCellBanner(m_NewBanner, hideNow, INSTAT_MYSTERYBOXES_OPENED);
}

void cMysteryBoxStoreItem::RefreshSlot()
{
    cStoreItem::RefreshSlot();
    UpdateNewBanner(false);
}

void cMysteryBoxStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cMysteryBoxStoreItem>(kGameAssemblyFileName, "", "cMysteryBoxStoreItem", ClassOf<cStoreItem>())
        .Field("m_NewBanner", &cMysteryBoxStoreItem::m_NewBanner)
        .Method<&cMysteryBoxStoreItem::UpdateNewBanner>("UpdateNewBanner")
        .Method<&cMysteryBoxStoreItem::RefreshSlot>("Refresh", kMethodPublic | kMethodVirtual)
        .Done();
}
