#pragma once
// The social network SDK's script side (namespace Facebook): initialisation, login with a
// comma-separated scope, logout, Graph requests and the login state. On Linux it answers from the
// settings file named by ORVEX_SOCIALNETWORK_SETTINGS (all keys optional): "app.id", "graph.url",
// "user.id", "access.token", "logged.in" (a login kept from an earlier launch), "login" and "feed"
// (succeed|cancel|fail, default fail), "login.error". API sends GET graph.url + path through the
// URL connection with the token in an "Authorization: Bearer" header, never in the address; a
// status outside 2xx, a failed transfer or an answer over kMaxAnswerBytes gives FBResult.Error.
// Every callback runs later on the main thread, from the main run loop. The token lives in
// memory only: the layer never logs or writes it.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Facebook
{
enum class HttpMethod : int32_t
{
    GET = 0,
    POST = 1,
    DELETE = 2,
};
void RegisterManagedClass(HttpMethod*);

// A call's outcome: Error is null when it succeeded; Text is the answer body.
struct FBResult : Managed::ObjectHeader
{
    Managed::StringObject* m_Error = nullptr;
    Managed::StringObject* m_Text = nullptr;

    static FBResult* New(const char* error, const std::string& text);
    Managed::StringObject* get_Error() { return m_Error; }
    Managed::StringObject* get_Text() { return m_Text; }

    static void RegisterManagedClass();
};

// (FBResult result)
struct FacebookDelegate : Managed::DelegateObject
{
    static void RegisterManagedClass();
};
// ()
struct InitDelegate : Managed::DelegateObject
{
    static void RegisterManagedClass();
};
// (bool isGameShown)
struct HideOrvexDelegate : Managed::DelegateObject
{
    static void RegisterManagedClass();
};

struct FB : Managed::ObjectHeader
{
    static constexpr size_t kMaxAnswerBytes = 1024 * 1024;

    // Reads the settings (once per process, or again after ResetForTesting); onInitComplete runs
    // from the run loop. authResponse is not used.
    static void Init(InitDelegate* onInitComplete, HideOrvexDelegate* onHideOrvex, Managed::StringObject* authResponse);
    static void Login(Managed::StringObject* scope, FacebookDelegate* callback);
    static void Logout();
    // formData is not used (every request is a GET).
    static void API(Managed::StringObject* query, HttpMethod method, FacebookDelegate* callback, Managed::ObjectHeader* formData);
    // A feed dialog: the "feed" setting decides; a cancel answers {"cancelled":true}. properties
    // (a dictionary of extra properties, or null) is not used.
    static void Feed(Managed::StringObject* toId, Managed::StringObject* link, Managed::StringObject* linkName,
                     Managed::StringObject* linkCaption, Managed::StringObject* linkDescription,
                     Managed::StringObject* picture, Managed::StringObject* mediaSource, Managed::StringObject* actionName,
                     Managed::StringObject* actionLink, Managed::StringObject* reference, Managed::ObjectHeader* properties,
                     FacebookDelegate* callback);

    static bool get_IsLoggedIn();
    static Managed::StringObject* get_UserId();
    static Managed::StringObject* get_AccessToken();
    static Managed::StringObject* get_AppId();
    static bool get_IsInitialized();

    // Tests: loads a settings file (empty path: no settings) and forgets the session, and the
    // answers still on their way (their callbacks are not called); the scopes and paths asked for
    // so far (the token is not in them).
    static void ResetForTesting(const std::string& settingsPath);
    // Tests of the SDK's callers: a login held (or none), with the settings' user and token.
    static void SetLoggedInForTesting(bool loggedIn);
    // Tests: the calls and the feed dialogs are kept only while the call records are on
    // (Platform/Foundation/CallRecords.h).
    static std::vector<std::string> TakeCallLog();
    // Tests: the feed dialogs opened so far, every text as given ("" for null).
    struct FeedRecord
    {
        std::string m_ToId, m_Link, m_LinkName, m_LinkCaption, m_LinkDescription, m_Picture, m_MediaSource,
            m_ActionName, m_ActionLink, m_Reference;
        bool m_HasProperties = false;
        bool m_HasCallback = false;
    };
    static std::vector<FeedRecord> TakeFeeds();
    // Transfers and answers still waiting for the run loop.
    static int PendingCount();

    static void RegisterManagedClass();
};
} // namespace Facebook
