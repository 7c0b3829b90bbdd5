/*
 * Holds one pending unlock and tries each frame to show it. A request stores the item id and
 * raises a flag; Update hands the id to the unlocked item manager once everything is ready, then
 * lowers the flag so the popup is requested once.
 */
#include "Game/StoreFront/LoginRewardCharacterUnlocked.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

cLoginReward_CharacterUnlocked::cLoginReward_CharacterUnlocked() : m_KestroId(Managed::StringNew("")) {}

void cLoginReward_CharacterUnlocked::ShowCharacterUnlockedScreen(Managed::StringObject* kestroId)
{
    // There is one slot and no queue: a second request made before the popup appears replaces the
    // first.
    m_KestroId = kestroId;
    m_WaitingToShow = true;
}

void cLoginReward_CharacterUnlocked::Update()
{
    if (!m_WaitingToShow)
        return;
    cUnlockedItemManager* unlocks = cUnlockedItemManager::GetInstance();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    cGameManager* game = cGameManager::GetInstance();
    // A failed test leaves the flag set, so the wait has no time limit. Each null test must stay
    // ahead of the call that uses the same pointer. A null or empty id also fails, and such a
    // request waits until another call brings a usable id.
    if (cPopupManager::GetInstance() == nullptr || unlocks == nullptr || m_KestroId == nullptr || m_KestroId->m_Length == 0 ||
        store == nullptr || !store->HasKestroBeenInitialised() || game == nullptr || game->GetLoadingScreen() == nullptr ||
        !game->GetLoadingScreen()->IsIdle())
        return;
    unlocks->ShowRewardPopup(CHARACTER, m_KestroId);
    m_WaitingToShow = false;
}

void cLoginReward_CharacterUnlocked::RegisterManagedClass()
{
    using namespace Managed;
    using C = cLoginReward_CharacterUnlocked;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cLoginReward_CharacterUnlocked", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_KestroId", &C::m_KestroId, kFieldPrivate | kFieldNotSerialized)
        .Field("m_WaitingToShow", &C::m_WaitingToShow, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::ShowCharacterUnlockedScreen>("ShowCharacterUnlockedScreen")
        .Method<&C::Update>("Update", kMethodPrivate)
        .Done();
}
