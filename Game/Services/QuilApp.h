#pragma once
// QuilApp: the scripts' front of the app plugin. The singleton (the first to wake) reads the
// build's version file, keeps the online status that the plugin pushes (and polls the engine's
// reachability), shows native alerts through the plugin and acts on their answers, saves a
// texture to the photo album and checks the notification permission. The plugin answers through
// script messages to the game object "QuilApp" (the on... handlers). Main thread.

#include "Game/StaticEvent.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine
{
struct TextAsset;
struct Texture2D;
} // namespace OrvexEngine

enum eNativeMessageType : int32_t
{
    NATIVE_MESSAGE_STANDARD = 0,
    NATIVE_MESSAGE_GO_TO_SETTINGS = 1,
    NATIVE_MESSAGE_FORCE_UPDATE_VERSION = 2,
    NATIVE_MESSAGE_SUGGEST_UPDATE_VERSION = 3,
    NATIVE_MESSAGE_NO_CONNECTION_FOR_PURCHASE = 4,
    NATIVE_MESSAGE_MARKET_REFRESH_FAILED = 5,
};
void RegisterManagedClass(eNativeMessageType*);

// The plugin sends the same numbers.
enum eOnlineStatus : int32_t
{
    ONLINE_STATUS_NONE = 0,
    ONLINE_STATUS_WIFI = 1,
    ONLINE_STATUS_3G = 2,
};
void RegisterManagedClass(eOnlineStatus*);

struct QuilApp : OrvexEngine::MonoBehaviour
{
    // Serialized, in the component's order.
    eOnlineStatus m_OnlineStatus = ONLINE_STATUS_NONE;
    OrvexEngine::NetworkReachability m_AppReachability = OrvexEngine::NetworkReachability::NotReachable;
    float m_ReachabilityCheckTimer = 3.0f;
    OrvexEngine::TextAsset* m_VersionXML = nullptr;
    Managed::StringObject* m_BuildVersion = nullptr; // null reads as empty
    int32_t m_P4Version = 0;
    Managed::StringObject* m_iOS_AppID = nullptr;      // the constructor sets "000000000"
    Managed::StringObject* m_AndroidPackage = nullptr; // the other platform's; unused here
    eNativeMessageType m_LastNativeMessageType = NATIVE_MESSAGE_STANDARD;
    bool m_CanAccessIOSSettings = false;
    Managed::StringObject* m_GameName = nullptr; // the constructor sets "Brisko"
    bool m_ShowingNativeMessage = false;

    static QuilApp* s_Instance;
    static QuilApp* GetInstance() { return s_Instance; }
    // Raised with the status whenever the plugin reports one (changed or not) and when the
    // engine's reachability poll sees a change.
    static cStaticEvent<eOnlineStatus> OnReachabilityChanged;

    QuilApp();

    void Awake();
    void Update();
    void OnDestroy();

    Managed::StringObject* GetAppID() { return m_iOS_AppID; }
    Managed::StringObject* GetAndroidPackage() { return m_AndroidPackage; }
    bool IsOnline() { return m_OnlineStatus != ONLINE_STATUS_NONE; }
    bool IsShowingNativeMessage() { return m_ShowingNativeMessage; }
    eNativeMessageType GetLastShownNativeMessage() { return m_LastNativeMessageType; }
    // Never null ("" without a version file).
    Managed::StringObject* GetBuildVersion();
    int32_t GetP4Version() { return m_P4Version; }
    // The system's major version from the engine's operating-system name ("iPhone OS 10.2": 10);
    // -1 when it does not parse.
    float GetIOSVersionNumber();
    // Whether another application plays audio (the plugin asks the audio session).
    bool IsOtherAudioPlaying();
    // Registers for notifications, then checks the permission once 4 seconds of frames have run.
    void RegisterLocalNotificationService();
    // Nothing for a null texture; otherwise its PNG goes to the photo album (answer:
    // onImageSaveSuccess or onImageSaveFailed).
    void SaveTextureToCameraRoll(OrvexEngine::Texture2D* texture);
    // A native alert with one button, or with a cancel and another button (index 0 and 1 in the
    // answer); the type decides what the answer does.
    void ShowNativeAlert(eNativeMessageType messageType, Managed::StringObject* title,
                         Managed::StringObject* message, Managed::StringObject* button);
    void ShowNativeAlert(eNativeMessageType messageType, Managed::StringObject* title,
                         Managed::StringObject* message, Managed::StringObject* cancelButton,
                         Managed::StringObject* otherButton);
    // The store's page of this app: the store's web address for apps (a setting) + the app id.
    Managed::StringObject* GetStorePageURL();
    void OpenStorePage();

    // The plugin's messages (one text argument each).
    void onReachabilityChanged(Managed::StringObject* status);
    void onDontHaveLocalNotificationPermissions(Managed::StringObject* unused);
    void onImageSaveSuccess(Managed::StringObject* unused);
    void onImageSaveFailed(Managed::StringObject* unused);
    void onNativeAlertCallback(Managed::StringObject* buttonIndex);

    void ReadVersionXML();
    void OrvexReachabilityCheck();
    Managed::Enumerator CheckNotificationPermissions_Delay();

    static void RegisterManagedClass();
};

// The build label: with its text set, OnEnable writes "P4-" + P4 version + a line break + the
// build version + " SB".
namespace OrvexEngine::UI
{
struct Text;
}

struct cShowP4Version : OrvexEngine::MonoBehaviour
{
    OrvexEngine::UI::Text* m_Text = nullptr;

    void OnEnable();

    static void RegisterManagedClass();
};
