#include "Game/StoreFront/StorePopupController.h"

#include "Game/UI/PopupManager.h"

void Popup::popupAdded(Managed::StringObject* name)
{
    if ((m_Flags & kAdded) != 0 || name == nullptr || Managed::StringToUTF8(name) != m_Name)
        return;
    m_Flags |= kAdded;
    if ((m_Flags & kWanted) != 0)
        Open();
}

void Popup::show()
{
    if ((m_Flags & kWanted) != 0)
        return;
    m_Flags |= kWanted;
    if ((m_Flags & kAdded) != 0)
        Open();
}

void Popup::hide()
{
    if ((m_Flags & kWanted) == 0)
        return;
    m_Flags &= ~kWanted;
    if ((m_Flags & kAdded) == 0)
        return;
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr)
        return;
    Managed::StringObject* name = Managed::StringNew(m_Name.c_str());
    if (!popups->RemovePopupFromQueue(name))
        popups->ClosePopup(name);
}

void Popup::Open() const
{
    if (cPopupManager* popups = cPopupManager::GetInstance())
        popups->OpenPopup(Managed::StringNew(m_Name.c_str()));
}

void cStorePopupController::initialise(Managed::StringObject* waitPopupName)
{
    g_WaitPopup = std::make_unique<Popup>(waitPopupName != nullptr ? Managed::StringToUTF8(waitPopupName) : std::string());
    g_SyncPopup = std::make_unique<Popup>(kSyncPopupName);
}

void cStorePopupController::popupAddedAction(Managed::StringObject* popupName)
{
    if (g_WaitPopup)
        g_WaitPopup->popupAdded(popupName);
    if (g_SyncPopup)
        g_SyncPopup->popupAdded(popupName);
}

void cStorePopupController::storeAccessDuringSyncAction(Managed::StringObject* /*actionName*/, bool bSilent)
{
    if (!bSilent && g_SyncPopup)
        g_SyncPopup->show();
}

void cStorePopupController::manualFBLoginAction()
{
    // A login the player starts syncs the store.
    if (g_SyncPopup)
        g_SyncPopup->show();
}

void cStorePopupController::startOfSyncAction()
{
}

void cStorePopupController::endOfSyncAction()
{
    if (g_SyncPopup)
        g_SyncPopup->hide();
}
