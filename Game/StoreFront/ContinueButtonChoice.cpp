/*
 * Picks the one-button or two-button layout whenever the object is enabled, from the free-continue
 * perk, the stock of continues and whether a rewarded video can still be offered. The purchase
 * methods then go by whichever holder is active to find the cell they work on, so they depend on
 * the layout having been picked. The video button uses no cell: it goes through the game manager
 * and the menu, and marks the run's video as used.
 */
#include "Game/StoreFront/ContinueButtonChoice.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/StoreFront/StoreItemContinue.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"

namespace
{
// True when the player can continue without the video or no video can be offered. With no perk, a
// balance of 0 and an unused video ready, the result is false and two buttons show; a balance of 1
// already gives true.
bool ContinueChoiceOneButton()
{
    if (cStoreItemContinue::PerkGivesThisContinueFree())
        return true;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store != nullptr && store->GetItemBalance(Managed::StringNew("Continue_Running")) >= 1)
        return true;
    AdFrameworkManager* ads = AdFrameworkManager::GetInstance();
    cGameManager* game = cGameManager::GetInstance();
    const bool videoUsed = game != nullptr && game->m_bVideoContinueUsed;
    // A missing advert manager counts as no video, while a missing game manager counts as a video
    // not yet used.
    return ads == nullptr || !ads->CanShowRewardedVideo(Managed::StringNew("Continue")) || videoUsed;
}
} // namespace

void cContinueButtonChoice::OnEnable()
{
    if (!m_OneButtonHolder || !m_TwoButtonHolder)
        return;
    const bool one = ContinueChoiceOneButton();
    m_OneButtonHolder->SetActive(one);
    m_TwoButtonHolder->SetActive(!one);
}

void cContinueButtonChoice::VideoButtonPressed()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr)
        game->ShowContinueVideoAd();
    // The run does not wait for the video's end or its reward.
    if (cEasyMenu* menu = cEasyMenu::GetInstance())
        menu->ButtonContinuePressed();
    // Set without knowing how the video ended, so a later OnEnable that still finds the flag set
    // picks the one-button layout.
    if (game != nullptr)
        game->m_bVideoContinueUsed = true;
    cStoreItemContinue::LogContinueEvent(Managed::StringNew("Watched"));
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(UI_BUTTON_PRESS, 0.0f, true);
}

void cContinueButtonChoice::SetupContinueItems()
{
    // The result is dropped on purpose: the call is made for its side effect of filling the cell
    // reference.
    ActiveContinueItem();
}

// One pass (the countdown asks every frame): the active holder, its cell found when unset.
cStoreItemContinue* cContinueButtonChoice::ActiveContinueItem()
{
    // Points at the component's own field, not a copy, so a cell found below is kept and later
    // calls skip the search.
    OrvexEngine::Ref<cStoreItemContinue>* item = nullptr;
    OrvexEngine::GameObject* holder = nullptr;
    if (m_OneButtonHolder && m_OneButtonHolder->get_activeSelf())
    {
        item = &m_OneButtonContinueItem;
        holder = m_OneButtonHolder.Get();
    }
    else if (m_TwoButtonHolder && m_TwoButtonHolder->get_activeSelf())
    {
        item = &m_TwoButtonContinueItem;
        holder = m_TwoButtonHolder.Get();
    }
    else
        return nullptr;
    // A search that finds nothing leaves the field unset, so the next call searches again.
    if (!*item)
        *item = holder->GetComponentInChildren<cStoreItemContinue>();
    return *item ? item->Get() : nullptr;
}

bool cContinueButtonChoice::HasAttemptedToBuy()
{
    cStoreItemContinue* item = ActiveContinueItem();
    return item != nullptr && item->HasAttemptedToBuy();
}

void cContinueButtonChoice::RequestPurchase()
{
    cStoreItemContinue* item = ActiveContinueItem();
    if (item == nullptr)
        return;
    if (item->CanAfford())
        item->PurchaseItem();
    else
        item->SetAttemptedToBuy(false);
}

void cContinueButtonChoice::RegisterManagedClass()
{
    using namespace Managed;
    using C = cContinueButtonChoice;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cContinueButtonChoice", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_OneButtonHolder", &C::m_OneButtonHolder)
        .Field("m_TwoButtonHolder", &C::m_TwoButtonHolder)
        .Field("m_OneButtonContinueItem", &C::m_OneButtonContinueItem)
        .Field("m_TwoButtonContinueItem", &C::m_TwoButtonContinueItem)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::VideoButtonPressed>("VideoButtonPressed")
        .Method<&C::SetupContinueItems>("SetupContinueItems")
        .Method<&C::HasAttemptedToBuy>("HasAttemptedToBuy")
        .Method<&C::RequestPurchase>("RequestPurchase")
        .Method<&C::ActiveContinueItem>("ActiveContinueItem", kMethodPrivate)
        .Done();
}
