/*
 * Shows the upgrade cell that matches a given name and logs the answer under that name. The
 * content does not come from the setup step, whose update is empty, but from ShowUpgradeType,
 * which cSetupSuggestedPopup calls on the popup it gets from the popup manager. OnDisable hides
 * all cells again, so ShowUpgradeType has to be called anew for each showing.
 */
#include "Game/StoreFront/PopupSuggestedPurchaseUpgrade.h"

#include "Game/GameClasses.h"
#include "Game/StoreFront/StoreItemUpgrade.h"
#include "Game/StoreFront/SuggestedPurchaseAnalytics.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

#include <string>

namespace
{
// Folds just the letters A to Z, so "Magnet" matches "magnet" while other UTF-8 bytes must be
// identical. 'M' is 77, and 77 - 65 + 97 gives 109, which is 'm'. The size test comes first so
// that b[i] stays within b.
bool UpgradeNameMatches(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

cPopupSuggestedPurchase_Upgrade::cPopupSuggestedPurchase_Upgrade() : m_CurrentUpgradeType(Managed::StringNew("")) {}

bool cPopupSuggestedPurchase_Upgrade::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

// Walks through all cells without stopping at a match, because the rest still have to be hidden;
// cells that share the name are all shown.
void cPopupSuggestedPurchase_Upgrade::ShowUpgradeType(Managed::StringObject* upgradeName)
{
    const std::string wanted = Managed::StringToUTF8(upgradeName);
    const int count = m_StoreUpgradeItems != nullptr ? m_StoreUpgradeItems->m_Length : 0;
    for (int i = 0; i < count; ++i)
    {
        OrvexEngine::Ref<OrvexEngine::GameObject> cell = (*m_StoreUpgradeItems)[i];
        if (!cell)
            continue;
        // A null name matches no cell, not even one with an empty name, so all cells end up
        // hidden.
        if (upgradeName != nullptr && UpgradeNameMatches(Managed::StringToUTF8(cell->get_name()), wanted))
        {
            cell->SetActive(true);
            // A matching cell without the upgrade component is still shown, just not refreshed.
            if (OrvexEngine::Ref<cStoreItemUpgrade> upgrade = cell->GetComponent<cStoreItemUpgrade>())
                upgrade->Refresh();
        }
        else
            cell->SetActive(false);
    }
    m_CurrentUpgradeType = upgradeName;
}

// Nothing is closed or cleared here, so a further purchase from the same cell is logged again
// under the same name.
void cPopupSuggestedPurchase_Upgrade::SuccessfulPurchase()
{
    LogSuggestedPurchase("Gadget", "Gadget - " + Managed::StringToUTF8(m_CurrentUpgradeType), true);
}

void cPopupSuggestedPurchase_Upgrade::IgnorePurchase()
{
    LogSuggestedPurchase("Gadget", "Gadget: " + Managed::StringToUTF8(m_CurrentUpgradeType), false);
    PlaySuggestedPurchaseDeclineSound();
    ClosePopup(false);
}

// m_CurrentUpgradeType is left as it is; only the cells are reset before the base's own step.
void cPopupSuggestedPurchase_Upgrade::OnDisable()
{
    const int count = m_StoreUpgradeItems != nullptr ? m_StoreUpgradeItems->m_Length : 0;
    for (int i = 0; i < count; ++i)
        if (OrvexEngine::Ref<OrvexEngine::GameObject> cell = (*m_StoreUpgradeItems)[i])
            cell->SetActive(false);
    cPopupBase::OnDisable();
}

void cPopupSuggestedPurchase_Upgrade::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupSuggestedPurchase_Upgrade;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupSuggestedPurchase_Upgrade", cPopupBase::Class())
        .Field("m_StoreUpgradeItems", &C::m_StoreUpgradeItems)
        .Field("m_CurrentUpgradeType", &C::m_CurrentUpgradeType, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::ShowUpgradeType>("ShowUpgradeType")
        .Method<&C::SuccessfulPurchase>("SuccessfulPurchase")
        .Method<&C::IgnorePurchase>("IgnorePurchase")
        .Method<&C::OnDisable>("OnDisable", kMethodPrivate)
        .Done();
}

void cSetupSuggestedPopup::SetupSuggestedPopup(Managed::StringObject* itemName)
{
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr)
        return;
    cPopupBase* popup = popups->GetPopup(Managed::StringNew("popup_Suggested_Purchase_Upgrade"));
    // GetPopup returns the base type, so the class is checked before the static_cast, which would
    // not notice a different kind of popup registered under this name.
    if (popup == nullptr || Managed::ObjectIsInstance(popup, Managed::ClassOf<cPopupSuggestedPurchase_Upgrade>()) == nullptr)
        return;
    static_cast<cPopupSuggestedPurchase_Upgrade*>(popup)->ShowUpgradeType(itemName);
}

void cSetupSuggestedPopup::RegisterManagedClass()
{
    using namespace Managed;
    using C = cSetupSuggestedPopup;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cSetupSuggestedPopup", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&C::SetupSuggestedPopup>("SetupSuggestedPopup")
        .Done();
}
