#include "Game/StoreFront/PopupNotEnoughGems.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

cPopupNotEnoughGems::cPopupNotEnoughGems()
    : m_DesiredItemID(Managed::StringNew("")), m_DesiredCurrencyId(Managed::StringNew(""))
{
}

void cPopupNotEnoughGems::SetupPurchaseOptions(Managed::StringObject* itemID, Managed::StringObject* currencyId,
                                               int /*itemCost*/, int /*amountNeeded*/)
{
    m_DesiredItemID = itemID;
    m_DesiredCurrencyId = currencyId;
}

bool cPopupNotEnoughGems::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

void cPopupNotEnoughGems::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupNotEnoughGems;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupNotEnoughGems", cPopupBase::Class())
        .Field("m_DesiredItemID", &C::m_DesiredItemID, state)
        .Field("m_DesiredCurrencyId", &C::m_DesiredCurrencyId, state)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::SetupPurchaseOptions>("SetupPurchaseOptions")
        .Done();
}
