/*
 * Connects the game to the native iOS plugin and keeps one app-wide object for it across scene
 * loads. Calls go out through the underscore-prefixed entry points, while answers arrive in the
 * on... handlers as strings, which are parsed before use. An alert and its answer are tied
 * together by m_LastNativeMessageType: ShowNativeAlert stores it, and onNativeAlertCallback uses
 * it to choose between the store page, the Settings app and doing nothing. Awake must have run
 * before the version getters or the Settings flag mean anything. Update drives a timed
 * reachability poll, and a small label component shows the version data on screen.
 */
#include "Game/Services/QuilApp.h"

#include "Game/GameClasses.h"
#include "Libraries/Plugins/iOS/QuilApp/QuilAppEntryPoints.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <string>

// Set by the first Awake and cleared only when that same object is destroyed, so GetInstance
// callers must expect null before and after.
QuilApp* QuilApp::s_Instance = nullptr;
// Raised from two places: the plugin's onReachabilityChanged and the poll in
// OrvexReachabilityCheck. Being static, it does not belong to one QuilApp object's lifetime.
cStaticEvent<eOnlineStatus> QuilApp::OnReachabilityChanged;

namespace
{
// The store's web address for apps, before the app id: the bundle's Info setting
// "QuilAppStoreAddress", else a placeholder host.
const char* const kQuilAppDefaultStoreAddress = "https://apps.example.com/app/id";
const float kQuilAppReachabilityPollSeconds = 3.0f;
const float kQuilAppPermissionCheckDelaySeconds = 4.0f;

// Turns a null managed string into empty text, so callers can join or parse the result without a
// test of their own.
std::string QuilAppText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

void QuilAppLog(const std::string& text)
{
    OrvexEngine::Debug::Log(Managed::StringNew(text.c_str()));
}

// A null title stays null for the plugin: it puts its own default in.
const char* QuilAppArgument(const std::string& text, const Managed::StringObject* original)
{
    // The result points into text, so the caller must keep that string alive until the native call
    // returns.
    return original != nullptr ? text.c_str() : nullptr;
}

// int.TryParse: the whole text (white space around it) a 32-bit integer.
bool QuilAppParseInt(const std::string& text, int32_t& out)
{
    return !text.empty() && Managed::ParseInt32(text.c_str(), out);
}
} // namespace

// The pointer parameter is never read; its type alone picks the overload for the enum being
// registered.
void RegisterManagedClass(eNativeMessageType*)
{
    Managed::ClassBuilder<eNativeMessageType>(kGameAssemblyFileName, "", "eNativeMessageType").Done();
}

void RegisterManagedClass(eOnlineStatus*)
{
    Managed::ClassBuilder<eOnlineStatus>(kGameAssemblyFileName, "", "eOnlineStatus").Done();
}

// m_BuildVersion stays empty until ReadVersionXML finds a Version node.
QuilApp::QuilApp()
    : m_BuildVersion(Managed::StringNew("")), m_iOS_AppID(Managed::StringNew("000000000")),
      m_AndroidPackage(Managed::StringNew("com.example.brisko")), m_GameName(Managed::StringNew("Brisko"))
{
}

void QuilApp::Awake()
{
    // A second QuilApp removes itself and leaves before any native setup, so the first one keeps
    // its state and the plugin is not set up again.
    if (OrvexEngine::Ref<QuilApp>(s_Instance) && s_Instance != this)
    {
        DestroyImmediate(get_gameObject());
        return;
    }
    s_Instance = this;
    DontDestroyOnLoad(get_gameObject());
    _SetupQuilApp();
    m_CanAccessIOSSettings = _CanOpenSettings();
    ReadVersionXML();
}

void QuilApp::OnDestroy()
{
    // The test matters for duplicates: when Awake destroys one, its OnDestroy must not clear the
    // pointer to the surviving object.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void QuilApp::Update()
{
    OrvexReachabilityCheck();
}

// Fills m_P4Version and m_BuildVersion from the assigned XML asset. Without the asset or its
// Version node both keep their earlier values.
void QuilApp::ReadVersionXML()
{
    OrvexEngine::Ref<OrvexEngine::TextAsset> asset(m_VersionXML);
    if (!asset)
    {
        OrvexEngine::Debug::LogError(Managed::StringNew(
            "Unable to read Versions XML! Ensure this is assigned in the QuilApp component"));
        return;
    }
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    document->LoadXml(asset->get_text());
    Managed::XmlNode* version = document->SelectSingleNode(Managed::StringNew("Version"));
    if (version == nullptr)
        return;
    // Reads one child node's text. It returns false and leaves out untouched when the node is
    // absent, so text may still hold the previous child's value and must be used only after a true
    // result.
    auto child = [version](const char* name, std::string& out)
    {
        Managed::XmlNode* node = version->SelectSingleNode(Managed::StringNew(name));
        if (node == nullptr)
            return false;
        out = QuilAppText(node->get_InnerText());
        return true;
    };
    std::string text;
    if (child("P4", text))
    {
        int32_t p4 = 0;
        // A P4 node that is not an integer gives 0, while an absent node leaves the field alone.
        m_P4Version = QuilAppParseInt(text, p4) ? p4 : 0;
    }
    std::string build;
    for (const char* part : {"StringVersionMajor", "StringVersionMinor", "StringVersionBuild"})
        build += (child(part, text) ? text : std::string("0")) + ".";
    build += child("TestFlightVersion", text) ? text : std::string("0");
    m_BuildVersion = Managed::StringNew(build.c_str());
}

Managed::StringObject* QuilApp::GetBuildVersion()
{
    return m_BuildVersion != nullptr ? m_BuildVersion : Managed::StringNew("");
}

// Returns the major version only, or -1 when the system name does not start with a number once the
// prefix is gone. "iPhone OS 9.3.1" becomes "9.3.1", then "9", and returns 9.0.
float QuilApp::GetIOSVersionNumber()
{
    std::string name = QuilAppText(OrvexEngine::SystemInfo::get_operatingSystem());
    const std::string prefix = "iPhone OS ";
    for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix))
        name.erase(at, prefix.size());
    // Without a dot, find gives npos and substr keeps the whole text, so "iPhone OS 9" works too.
    const std::string major = name.substr(0, name.find('.'));
    double value = 0.0;
    return !major.empty() && Managed::ParseDouble(major.c_str(), value) ? float(value) : -1.0f;
}

bool QuilApp::IsOtherAudioPlaying()
{
    return _IsOtherAudioPlaying();
}

// Starts the native registration at once and leaves the permission check to a coroutine, so this
// returns before the outcome is known.
void QuilApp::RegisterLocalNotificationService()
{
    _EnableLocalNotificationIOS8();
    if (OrvexEngine::Ref<QuilApp>(this))
        StartCoroutine(CheckNotificationPermissions_Delay());
}

Managed::Enumerator QuilApp::CheckNotificationPermissions_Delay()
{
    float waited = 0.0f;
    // Adds up frame times and yields once per pass, so the check comes on the first pass after the
    // total reaches four seconds, not at an exact moment. Each call to
    // RegisterLocalNotificationService starts its own wait.
    while (waited < kQuilAppPermissionCheckDelaySeconds)
    {
        waited += OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    _CheckNotificationPermissions();
}

void QuilApp::SaveTextureToCameraRoll(OrvexEngine::Texture2D* texture)
{
    OrvexEngine::Ref<OrvexEngine::Texture2D> image(texture);
    if (!image)
        return;
    Managed::Array<uint8_t>* png = image->EncodeToPNG();
    // The entry point takes a C string, and raw PNG data contains zero bytes that would cut it
    // short, so the image travels as base64 text.
    Managed::StringObject* base64 = Managed::Convert::ToBase64String(png);
    const std::string text = QuilAppText(base64);
    _SaveTextureToCameraRoll(text.c_str());
}

void QuilApp::ShowNativeAlert(eNativeMessageType messageType, Managed::StringObject* title,
                              Managed::StringObject* message, Managed::StringObject* button)
{
    // The callback receives just a button index, so the type is kept here to give that index a
    // meaning. One type is held at a time: an answer is read against the latest alert.
    m_LastNativeMessageType = messageType;
    // These copies own the characters passed below and have to stay in scope for the whole native
    // call.
    const std::string t = QuilAppText(title), m = QuilAppText(message), b = QuilAppText(button);
    _ShowNativeAlert(QuilAppArgument(t, title), QuilAppArgument(m, message), QuilAppArgument(b, button));
    m_ShowingNativeMessage = true;
}

// The two-button form. Handlers here pass their action, such as "Settings", as otherButton, and
// onNativeAlertCallback acts on index 1 for it.
void QuilApp::ShowNativeAlert(eNativeMessageType messageType, Managed::StringObject* title,
                              Managed::StringObject* message, Managed::StringObject* cancelButton,
                              Managed::StringObject* otherButton)
{
    m_LastNativeMessageType = messageType;
    const std::string t = QuilAppText(title), m = QuilAppText(message);
    const std::string c = QuilAppText(cancelButton), o = QuilAppText(otherButton);
    _ShowNativeAlertTwoButtons(QuilAppArgument(t, title), QuilAppArgument(m, message),
                               QuilAppArgument(c, cancelButton), QuilAppArgument(o, otherButton));
    m_ShowingNativeMessage = true;
}

Managed::StringObject* QuilApp::GetStorePageURL()
{
    // The app id is appended directly with no separator, so a configured address must already end
    // where the id begins.
    const std::string address =
        Foundation::Bundle::Main().Info().GetString("QuilAppStoreAddress", kQuilAppDefaultStoreAddress);
    return Managed::StringNew((address + QuilAppText(m_iOS_AppID)).c_str());
}

void QuilApp::OpenStorePage()
{
    OrvexEngine::Application::OpenURL(GetStorePageURL());
}

// Takes a status pushed in as number text. Text that does not parse is ignored without an event; a
// parsed one raises the event even if the status is unchanged. m_AppReachability is left alone, so
// the poll still compares against its own last reading.
void QuilApp::onReachabilityChanged(Managed::StringObject* status)
{
    int32_t value = 0;
    if (!QuilAppParseInt(QuilAppText(status), value))
        return;
    m_OnlineStatus = static_cast<eOnlineStatus>(value);
    OnReachabilityChanged.Raise(m_OnlineStatus);
}

void QuilApp::OrvexReachabilityCheck()
{
    // Counts down by frame time and restarts before the reading is compared, so the next poll is
    // about three seconds away whether or not anything changed.
    m_ReachabilityCheckTimer -= OrvexEngine::Time::get_deltaTime();
    if (m_ReachabilityCheckTimer > 0.0f)
        return;
    m_ReachabilityCheckTimer = kQuilAppReachabilityPollSeconds;
    const OrvexEngine::NetworkReachability reading = OrvexEngine::Application::get_internetReachability();
    // Only a change in the engine's reading goes further; otherwise listeners would be called at
    // every poll.
    if (reading == m_AppReachability)
        return;
    m_AppReachability = reading;
    switch (reading)
    {
    case OrvexEngine::NetworkReachability::ReachableViaCarrierDataNetwork:
        m_OnlineStatus = ONLINE_STATUS_3G;
        break;
    case OrvexEngine::NetworkReachability::ReachableViaLocalAreaNetwork:
        m_OnlineStatus = ONLINE_STATUS_WIFI;
        break;
    // Any reading other than the two networks above counts as offline.
    default:
        m_OnlineStatus = ONLINE_STATUS_NONE;
        break;
    }
    OnReachabilityChanged.Raise(m_OnlineStatus);
}

void QuilApp::onDontHaveLocalNotificationPermissions(Managed::StringObject*)
{
    const std::string message =
        "To ensure you receive notifications, open Settings - Notifications and set Allow "
        "Notifications for " +
        QuilAppText(m_GameName) + ".";
    // Sent as a go-to-settings alert, so that choosing "Settings" makes onNativeAlertCallback open
    // the Settings app while "Not Now" just closes it.
    ShowNativeAlert(NATIVE_MESSAGE_GO_TO_SETTINGS, Managed::StringNew("Notifications"),
                    Managed::StringNew(message.c_str()), Managed::StringNew("Not Now"),
                    Managed::StringNew("Settings"));
}

void QuilApp::onImageSaveSuccess(Managed::StringObject*)
{
    QuilAppLog("Image Save Succeeded");
    ShowNativeAlert(NATIVE_MESSAGE_STANDARD, Managed::StringNew("Saved"),
                    Managed::StringNew("The wallpaper has been saved to your Camera Roll"),
                    Managed::StringNew("OK"));
}

void QuilApp::onImageSaveFailed(Managed::StringObject*)
{
    QuilAppLog("Image Save Failed");
    const std::string message =
        "The wallpaper could not be saved to your camera roll. Please check your settings to "
        "ensure " +
        QuilAppText(m_GameName) + " has permission to save to your photos and you have enough free space.";
    // The "Settings" button is offered only if Awake found that Settings can be opened. Otherwise
    // the standard type is used, for which the callback takes no action.
    if (m_CanAccessIOSSettings)
        ShowNativeAlert(NATIVE_MESSAGE_GO_TO_SETTINGS, Managed::StringNew("Error"),
                        Managed::StringNew(message.c_str()), Managed::StringNew("Cancel"),
                        Managed::StringNew("Settings"));
    else
        ShowNativeAlert(NATIVE_MESSAGE_STANDARD, Managed::StringNew("Error"),
                        Managed::StringNew(message.c_str()), Managed::StringNew("OK"));
}

// Finishes whichever alert was shown last. Unreadable button text triggers no action, but the
// showing flag is still cleared at the end, so IsShowingNativeMessage does not stay stuck.
void QuilApp::onNativeAlertCallback(Managed::StringObject* buttonIndex)
{
    int32_t index = 0;
    if (!QuilAppParseInt(QuilAppText(buttonIndex), index))
    {
        QuilAppLog("Can't determine the button press");
    }
    else
    {
        QuilAppLog("Button pressed = " + std::to_string(index));
        switch (m_LastNativeMessageType)
        {
        // A forced update opens the store for any readable index, whereas the suggested one below
        // needs index 1.
        case NATIVE_MESSAGE_FORCE_UPDATE_VERSION:
            OpenStorePage();
            break;
        case NATIVE_MESSAGE_SUGGEST_UPDATE_VERSION:
            if (index == 1)
                OpenStorePage();
            break;
        case NATIVE_MESSAGE_GO_TO_SETTINGS:
            if (index == 1)
                _OpenSettings();
            break;
        default:
            break;
        }
    }
    m_ShowingNativeMessage = false;
}

void QuilApp::RegisterManagedClass()
{
    using namespace Managed;
    using Q = QuilApp;
    using OneButton = void (Q::*)(eNativeMessageType, StringObject*, StringObject*, StringObject*);
    using TwoButtons =
        void (Q::*)(eNativeMessageType, StringObject*, StringObject*, StringObject*, StringObject*);
    // Names given here are what lookups by name see, and they can differ from the C++ ones:
    // s_Instance is registered as "m_Instance". Both ShowNativeAlert overloads share one name, and
    // the casts select which is meant. Renaming a C++ member therefore leaves its registered
    // string to be kept as it is.
    ClassBuilder<Q>(kGameAssemblyFileName, "", "QuilApp", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_OnlineStatus", &Q::m_OnlineStatus, kFieldPrivate)
        .Field("m_AppReachability", &Q::m_AppReachability, kFieldPrivate)
        .Field("m_ReachabilityCheckTimer", &Q::m_ReachabilityCheckTimer, kFieldPrivate)
        .Field("m_VersionXML", &Q::m_VersionXML)
        .Field("m_BuildVersion", &Q::m_BuildVersion, kFieldPrivate)
        .Field("m_P4Version", &Q::m_P4Version, kFieldPrivate)
        .Field("m_iOS_AppID", &Q::m_iOS_AppID)
        .Field("m_AndroidPackage", &Q::m_AndroidPackage)
        .Field("m_LastNativeMessageType", &Q::m_LastNativeMessageType, kFieldPrivate)
        .Field("m_CanAccessIOSSettings", &Q::m_CanAccessIOSSettings, kFieldPrivate)
        .Field("m_GameName", &Q::m_GameName)
        .Field("m_ShowingNativeMessage", &Q::m_ShowingNativeMessage, kFieldPrivate)
        .StaticField("m_Instance", &Q::s_Instance, kFieldPrivate)
        .Method<&Q::Awake>("Awake", kMethodPrivate)
        .Method<&Q::Update>("Update", kMethodPrivate)
        .Method<&Q::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&Q::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&Q::GetAppID>("GetAppID")
        .Method<&Q::GetAndroidPackage>("GetAndroidPackage")
        .Method<&Q::IsOnline>("IsOnline")
        .Method<&Q::IsShowingNativeMessage>("IsShowingNativeMessage")
        .Method<&Q::GetLastShownNativeMessage>("GetLastShownNativeMessage")
        .Method<&Q::GetBuildVersion>("GetBuildVersion")
        .Method<&Q::GetP4Version>("GetP4Version")
        .Method<&Q::GetIOSVersionNumber>("GetIOSVersionNumber")
        .Method<&Q::IsOtherAudioPlaying>("IsOtherAudioPlaying")
        .Method<&Q::RegisterLocalNotificationService>("RegisterLocalNotificationService")
        .Method<&Q::SaveTextureToCameraRoll>("SaveTextureToCameraRoll")
        .Method<static_cast<OneButton>(&Q::ShowNativeAlert)>("ShowNativeAlert")
        .Method<static_cast<TwoButtons>(&Q::ShowNativeAlert)>("ShowNativeAlert")
        .Method<&Q::onReachabilityChanged>("onReachabilityChanged", kMethodPrivate)
        .Method<&Q::onDontHaveLocalNotificationPermissions>("onDontHaveLocalNotificationPermissions",
                                                            kMethodPrivate)
        .Method<&Q::onImageSaveSuccess>("onImageSaveSuccess", kMethodPrivate)
        .Method<&Q::onImageSaveFailed>("onImageSaveFailed", kMethodPrivate)
        .Method<&Q::onNativeAlertCallback>("onNativeAlertCallback", kMethodPrivate)
        .Method<&Q::ReadVersionXML>("ReadVersionXML", kMethodPrivate)
        .Method<&Q::OrvexReachabilityCheck>("OrvexReachabilityCheck", kMethodPrivate)
        .Done();
}

void cShowP4Version::OnEnable()
{
    OrvexEngine::Ref<OrvexEngine::UI::Text> text(m_Text);
    QuilApp* app = QuilApp::GetInstance();
    // Either one missing leaves the text as it was.
    if (!text || app == nullptr)
        return;
    const std::string label =
        "P4-" + std::to_string(app->GetP4Version()) + "\n" + QuilAppText(app->GetBuildVersion()) + " SB";
    text->set_text(Managed::StringNew(label.c_str()));
}

void cShowP4Version::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cShowP4Version>(kGameAssemblyFileName, "", "cShowP4Version",
                                 ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Text", &cShowP4Version::m_Text)
        .Method<&cShowP4Version::OnEnable>("OnEnable", kMethodPrivate)
        .Done();
}
