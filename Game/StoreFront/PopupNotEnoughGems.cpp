/*
 * Shows the texts of a currency shortage prompt and reports how the player left it.
 * SetupPurchaseOptions stores the wanted item and currency, which TelemetryCall reads later, so it
 * has to run before the player answers. Both answers, CancelPopUp and PlayerPurchasedItemInPopup,
 * log first and then share CloseAndResume, which lets the run go on where that is allowed and
 * closes the popup.
 */
#include "Game/StoreFront/PopupNotEnoughGems.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/UI/UIManager.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"

#include <string>

cPopupNotEnoughGems::cPopupNotEnoughGems()
    : m_Body(Managed::StringNew("")), m_StoreButtonText(Managed::StringNew("")),
      m_CancelButtonText(Managed::StringNew("")), m_DesiredItemID(Managed::StringNew("")),
      m_DesiredCurrencyId(Managed::StringNew(""))
{
}

// Keeps only the two ids, as the pointers it was given. The cost and the missing amount are
// ignored, so they reach neither the texts nor the analytics event.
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

// Each text component is optional, and a missing one is skipped without affecting the others.
void cPopupNotEnoughGems::UpdateContentsOverride()
{
    if (m_TitleComponent)
        m_TitleComponent->set_text(m_Title);
    if (m_BodyComponent)
        m_BodyComponent->set_text(m_Body);
    if (m_StoreButtonTextComponent)
        m_StoreButtonTextComponent->set_text(m_StoreButtonText);
    if (m_CancelButtonTextComponent)
        m_CancelButtonTextComponent->set_text(m_CancelButtonText);
}

// The run stays paused while the pause page is visible or on its way in, since the player returns
// to that page. A missing UI manager counts as no pause page. The popup closes in every case.
void cPopupNotEnoughGems::CloseAndResume()
{
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || !ui->IsPageVisibleOrBecomingVisible(Managed::StringNew("pause_ui_page")))
    {
        if (cGameManager* game = cGameManager::GetInstance())
            game->TryUnpauseGameDuringRun();
    }
    ClosePopup(false);
}

void cPopupNotEnoughGems::CancelPopUp()
{
    TelemetryCall(Managed::StringNew("Cancelled"));
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(UI_BACK, 0.0f, true);
    CloseAndResume();
}

// The pack's id is not used: the event tells that a purchase was made but not which pack it was.
void cPopupNotEnoughGems::PlayerPurchasedItemInPopup(Managed::StringObject* /*purchasedCurrencyPackId*/)
{
    TelemetryCall(Managed::StringNew("Purchased"));
    CloseAndResume();
}

// Builds one analytics event out of the stored ids and the given outcome. The label is the name of
// the wanted good's category where one is found, otherwise the item's id.
void cPopupNotEnoughGems::TelemetryCall(Managed::StringObject* purchaseStatus)
{
    const std::string outcome =
        KestroKit::Internal::ToUTF8(m_DesiredCurrencyId) + " - " + KestroKit::Internal::ToUTF8(purchaseStatus);
    // Copied before m_DesiredItemID may be replaced below, because the fallback label needs the id
    // as it was given.
    const std::string asGiven = KestroKit::Internal::ToUTF8(m_DesiredItemID);
    // A level is reported under the good it upgrades; the change stays for the popup's life.
    KestroKit::VirtualItem* item = KestroKit::StoreInfo::GetItemByItemId(asGiven);
    // Compares the exact class, so an object of a class derived from UpgradeVG would not match. An
    // unknown item, returned as null, keeps its id.
    if (item != nullptr && Managed::ObjectGetClass(item) == Managed::ClassOf<KestroKit::UpgradeVG>())
        m_DesiredItemID = static_cast<KestroKit::UpgradeVG*>(item)->GoodItemId;
    // This fallback stays when the lookup below returns null or raises the not-found error.
    Managed::StringObject* label = Managed::StringNew(asGiven.c_str());
    try
    {
        // Looks up the id as possibly replaced above, so an upgrade level is reported under the
        // category of its good. Errors other than not-found are passed on, and the event is then
        // not logged.
        KestroKit::VirtualCategory* category =
            KestroKit::StoreInfo::GetCategoryForVirtualGood(KestroKit::Internal::ToUTF8(m_DesiredItemID));
        if (category != nullptr)
            label = category->Name;
    }
    catch (const Managed::ManagedException& raised)
    {
        // A good in no category is reported by its id as given.
        if (!Managed::ObjectIsInstance(raised.Get(), Managed::ClassOf<KestroKit::VirtualItemNotFoundException>()))
            throw;
    }
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    // Without the statistics component the time is sent as an empty text, and the event still goes
    // out.
    Managed::StringObject* time = stats != nullptr ? stats->GetTimePlayedCategory() : Managed::StringNew("");
    cAnalyticsManager* analytics = cAnalyticsManager::GetInstance();
    if (analytics == nullptr)
        return;
    // Three pairs of name and value. The middle pair's name is the outcome itself: currency id
    // "abc" with "Cancelled" gives the name "abc - Cancelled", and its value is the label.
    Managed::StringObject* texts[] = {Managed::StringNew("Type"), m_DesiredCurrencyId,
                                      Managed::StringNew(outcome.c_str()), label,
                                      Managed::StringNew("Time"), time};
    auto* args = static_cast<Managed::Array<Managed::StringObject*>*>(
        Managed::ArrayNew(Managed::Corlib().m_String, 6));
    // The 6 here and in the allocation must match the number of entries in texts.
    for (int i = 0; i < 6; ++i)
        (*args)[i] = texts[i];
    analytics->LogEvent(Managed::StringNew("Not Enough Currency"), args);
}

void cPopupNotEnoughGems::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupNotEnoughGems;
    // The two desired ids are run-time values set by SetupPurchaseOptions and are not serialized,
    // unlike the texts and their components. CloseAndResume is not registered; it is reached
    // through the two answers.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupNotEnoughGems", cPopupBase::Class())
        .Field("m_Body", &C::m_Body)
        .Field("m_StoreButtonText", &C::m_StoreButtonText)
        .Field("m_CancelButtonText", &C::m_CancelButtonText)
        .Field("m_TitleComponent", &C::m_TitleComponent)
        .Field("m_BodyComponent", &C::m_BodyComponent)
        .Field("m_StoreButtonTextComponent", &C::m_StoreButtonTextComponent)
        .Field("m_CancelButtonTextComponent", &C::m_CancelButtonTextComponent)
        .Field("m_DesiredItemID", &C::m_DesiredItemID, state)
        .Field("m_DesiredCurrencyId", &C::m_DesiredCurrencyId, state)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::SetupPurchaseOptions>("SetupPurchaseOptions")
        .Method<&C::PlayerPurchasedItemInPopup>("PlayerPurchasedItemInPopup")
        .Method<&C::CancelPopUp>("CancelPopUp")
        .Method<&C::TelemetryCall>("TelemetryCall")
        .Done();
}
