#pragma once
// The store's wait and sync popups, opened by name through the popup manager. A popup can only
// open once the manager has announced it (its OnPopupAdded), so a request made earlier is
// remembered and fulfilled then; a hide before the announcement cancels it.
//
// The controller's actions answer the popup manager's and the store manager's static events; the
// store manager hands over its wait popup's name once (initialise). Before that no record
// exists and the actions do nothing.

#include "Platform/ManagedRuntime/ManagedString.h"

#include <cstdint>
#include <memory>
#include <string>

class Popup
{
public:
    enum : int32_t
    {
        kAdded = 1,  // the popup manager has announced the popup
        kWanted = 2, // the popup is wanted on screen
    };

    explicit Popup(std::string name) : m_Name(std::move(name)) {}

    void popupAdded(Managed::StringObject* name);
    void show();
    void hide();

    const std::string& GetName() const { return m_Name; }
    int32_t GetFlags() const { return m_Flags; }

private:
    bool IsOpenOrQueued() const;
    void Open() const;

    std::string m_Name;
    int32_t m_Flags = 0;
};

struct cStorePopupController
{
    static constexpr const char* kSyncPopupName = "popup_sync";

    static inline std::unique_ptr<Popup> g_WaitPopup;
    static inline std::unique_ptr<Popup> g_SyncPopup;
    static inline bool g_ManualLoginPending = false;      // a login the player started has not ended yet
    static inline bool g_LoginFailedNoticeWanted = false; // its failure came before the notice's popup was added

    // The notice a failed login the player started shows ("popup_simple", its texts set for it).
    static constexpr const char* kLoginFailedPopup = "popup_simple";
    static constexpr const char* kLoginFailedTitle = "Facebook";
    static constexpr const char* kLoginFailedBody = "Could not log in to Facebook. Check your connection, then try again.";
    static constexpr const char* kLoginFailedButton = "OK";

    static void initialise(Managed::StringObject* waitPopupName);
    static void popupAddedAction(Managed::StringObject* popupName);
    static void storeAccessDuringSyncAction(Managed::StringObject* actionName, bool bSilent);
    static void manualFBLoginAction();
    // The Facebook manager's login outcomes: a failure or a cancel hides the sync popup the login
    // showed, a failure then shows the notice.
    static void manualFBLoginEndedAction(bool failed);
    static void manualFBLoginSucceededAction();
    // The notice of a failed login; false when the popup manager does not have its popup (yet).
    static bool ShowLoginFailedNotice();
    static void startOfSyncAction();
    static void endOfSyncAction();
};
