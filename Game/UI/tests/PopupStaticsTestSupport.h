#pragma once
// The popups' static state that outlives a test's world (the manager, its queue's events, the
// store's wait and sync popups and what raises them), put back for the next test.

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/StoreFront/StorePopupController.h"
#include "Game/UI/PopupManager.h"

namespace UITest
{
inline void ResetPopupStatics()
{
    cPopupManager::m_Instance = nullptr;
    cPopupManager::OnPopupAdded.Clear();
    cGameManager::s_Instance = nullptr;
    using Quillon::cQuilStoreManager;
    cQuilStoreManager::OnCantAffordVirtualItem.Clear();
    cQuilStoreManager::OnStoreAccessDuringSync.Clear();
    cQuilStoreManager::OnKestroSyncStarted.Clear();
    cQuilStoreManager::OnKestroSyncFinished.Clear();
    cQuilStoreManager::OnStartStoreWait.Clear();
    cQuilStoreManager::OnEndStoreWait.Clear();
    cFacebookManager::OnManualFBLoginCall.Clear();
    cStorePopupController::g_WaitPopup.reset();
    cStorePopupController::g_SyncPopup.reset();
}
} // namespace UITest
