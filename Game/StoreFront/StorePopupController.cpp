#include "Game/StoreFront/StorePopupController.h"

#include "Game/StoreFront/MessagePopups.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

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
    {
        // Still wanted, but the popup closed itself (the sync popup's time-out) and nothing hid
        // it: open it again, or every later request would show nothing.
        if ((m_Flags & kAdded) != 0 && !IsOpenOrQueued())
            Open();
        return;
    }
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

bool Popup::IsOpenOrQueued() const
{
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr)
        return true;
    Managed::StringObject* name = Managed::StringNew(m_Name.c_str());
    return popups->IsPopupActive(name) || popups->IsPopupInQueue(name);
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
    g_ManualLoginPending = false;
    g_LoginFailedNoticeWanted = false;
}

void cStorePopupController::popupAddedAction(Managed::StringObject* popupName)
{
    if (g_WaitPopup)
        g_WaitPopup->popupAdded(popupName);
    if (g_SyncPopup)
        g_SyncPopup->popupAdded(popupName);
    // A failure that came before the popup manager had its popups waits for the notice's popup.
    if (g_LoginFailedNoticeWanted && popupName != nullptr && Managed::StringToUTF8(popupName) == kLoginFailedPopup)
        g_LoginFailedNoticeWanted = !ShowLoginFailedNotice();
}

void cStorePopupController::storeAccessDuringSyncAction(Managed::StringObject* /*actionName*/, bool bSilent)
{
    if (!bSilent && g_SyncPopup)
        g_SyncPopup->show();
}

void cStorePopupController::manualFBLoginAction()
{
    // A login the player starts syncs the store.
    g_ManualLoginPending = true;
    if (g_SyncPopup)
        g_SyncPopup->show();
}

void cStorePopupController::manualFBLoginEndedAction(bool failed)
{
    // The login the sync popup was shown for has ended without one: there is nothing to sync, and
    // a failure is said (offline the popup would otherwise stand for its whole time-out and go
    // with nothing said).
    if (!g_ManualLoginPending)
        return;
    g_ManualLoginPending = false;
    if (g_SyncPopup)
        g_SyncPopup->hide();
    if (failed)
        g_LoginFailedNoticeWanted = !ShowLoginFailedNotice();
}

bool cStorePopupController::ShowLoginFailedNotice()
{
    cPopupManager* popups = cPopupManager::GetInstance();
    Managed::StringObject* name = Managed::StringNew(kLoginFailedPopup);
    cPopupBase* popup = popups != nullptr ? popups->GetPopup(name) : nullptr;
    auto* notice =
        popup != nullptr ? static_cast<cPopupSimple*>(Managed::ObjectIsInstance(popup, Managed::ClassOf<cPopupSimple>())) : nullptr;
    if (notice == nullptr)
        return false;
    notice->m_Title = Managed::StringNew(kLoginFailedTitle);
    notice->m_Body = Managed::StringNew(kLoginFailedBody);
    notice->m_ButtonText = Managed::StringNew(kLoginFailedButton);
    popups->OpenPopup(name);
    return true;
}

void cStorePopupController::manualFBLoginSucceededAction()
{
    g_ManualLoginPending = false;
}

void cStorePopupController::startOfSyncAction()
{
}

void cStorePopupController::endOfSyncAction()
{
    if (g_SyncPopup)
        g_SyncPopup->hide();
}
