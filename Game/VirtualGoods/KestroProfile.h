#pragma once
// The store kit's profile part (managed namespace "Kestro.Profile"; C++ `KestroKit::Profile`), a
// stand-in: the providers, the profile of a login, the scene's event component with its six
// static events, and the login state per provider (from the services settings' FacebookLoggedIn
// at Initialize; tests set it). A Facebook login's outcome comes from the social network SDK;
// logouts are raised by tests. Main thread.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"

#include <string>
#include <vector>

namespace KestroKit::Profile
{
// A social provider; the statics are the only instances, so identity is equality.
struct Provider : Managed::ObjectHeader
{
    Managed::StringObject* m_Value = nullptr; // "facebook", "google", "twitter"

    static inline Provider* FACEBOOK = nullptr;
    static inline Provider* GOOGLE = nullptr;
    static inline Provider* TWITTER = nullptr;

    Managed::StringObject* ToString() { return m_Value; }
    static void RegisterManagedClass();
};

struct UserProfile : Managed::ObjectHeader
{
    Provider* m_Provider = nullptr;
    Managed::StringObject* m_ProfileId = nullptr;
    Managed::StringObject* m_FirstName = nullptr;

    static UserProfile* New(Provider* provider, Managed::StringObject* profileId, Managed::StringObject* firstName);
    Provider* get_Provider() { return m_Provider; }
    static void RegisterManagedClass();
};

// The profile's event object: the first component to wake is the instance. The events are
// static multicast delegates, null until someone listens.
struct ProfileEvents : OrvexEngine::MonoBehaviour
{
    static inline ProfileEvents* Instance = nullptr;

    static inline Managed::DelegateObject* OnKestroProfileInitialized = nullptr; // ()
    static inline Managed::DelegateObject* OnLoginFinished = nullptr;  // (UserProfile, string payload)
    static inline Managed::DelegateObject* OnLoginCancelled = nullptr; // (Provider, string payload)
    static inline Managed::DelegateObject* OnLoginFailed = nullptr;    // (Provider, string message, string payload)
    static inline Managed::DelegateObject* OnLogoutFinished = nullptr; // (Provider)
    static inline Managed::DelegateObject* OnLogoutFailed = nullptr;   // (Provider, string payload)

    void Awake();

    // Each raise calls the listeners in order; a managed raise passes through.
    static void RaiseProfileInitialized();
    static void RaiseLoginFinished(UserProfile* profile, Managed::StringObject* payload);
    static void RaiseLoginCancelled(Provider* provider, Managed::StringObject* payload);
    static void RaiseLoginFailed(Provider* provider, Managed::StringObject* message, Managed::StringObject* payload);
    static void RaiseLogoutFinished(Provider* provider);
    static void RaiseLogoutFailed(Provider* provider, Managed::StringObject* payload);

    static void ResetForTesting();
    static void RegisterManagedClass();
};

struct KestroProfile : Managed::ObjectHeader
{
    static constexpr const char* TAG = "KESTRO KestroProfile";

    static inline bool s_Initialized = false;
    static inline bool s_FacebookLoggedIn = false;
    static inline std::string s_LoginPermissions; // the scope the next Facebook login asks for

    // Takes the Facebook login state from the services settings and raises the profile's
    // initialised event.
    static void Initialize();
    // Only Facebook logins are kept; false for null and any other provider.
    static bool IsLoggedIn(Provider* provider);
    static void SetLoggedInForTesting(bool facebookLoggedIn) { s_FacebookLoggedIn = facebookLoggedIn; }

    // The social profile's login calls: each is written down (tests read Calls();
    // "Login facebook <payload>", "CheckForPermission facebook user_friends False", ...). A Facebook
    // login runs the social network SDK with the permissions asked for and raises the outcome event
    // its answer gives (finished, cancelled or failed); tests may raise them too.
    static void SetBasicLoginPermissionRequest(Provider* provider, Managed::StringObject* permission, bool clearFirst);
    static void Login(Provider* provider, Managed::StringObject* payload, Managed::ObjectHeader* reward);
    static void Logout(Provider* provider);
    // Whether the provider's login holds and the permission was granted (tests grant them).
    static bool CheckForPermission(Provider* provider, Managed::StringObject* permission, bool makeAPICall);
    // The calls above in order, kept only while the call records are on (tests).
    static std::vector<std::string>& Calls();
    static std::vector<std::string>& GrantedPermissions();

    static void ResetForTesting();
    static void RegisterManagedClass();
};
} // namespace KestroKit::Profile
