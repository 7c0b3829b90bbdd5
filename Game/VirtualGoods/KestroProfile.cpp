/*
 * Keeps the Facebook login state and turns the outcome of a login into profile events. Initialize
 * loads the state from the services settings, starts the social network SDK and announces itself.
 * Login hands the SDK a delegate bound to a small answer object, whose Answer later raises the
 * finished, cancelled or failed event. Initialize, Answer and Logout write the shared login flag,
 * which IsLoggedIn and CheckForPermission read. Other providers can be named in calls, but they do
 * not change that state.
 */
#include "Game/VirtualGoods/KestroProfile.h"

#include "Game/GameClasses.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/VirtualGoods/KestroSync.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/SocialNetworkKit/FB.h"

#include <cstring>

namespace KestroKit::Profile
{
namespace
{
constexpr const char* kProfileNamespace = "Kestro.Profile";

// Common path of the raisers below. A null delegate means nobody listens, and a listener's
// exception is raised again for the code that raised the event.
void RaiseProfileEvent(Managed::DelegateObject* handlers, void** args)
{
    if (handlers == nullptr)
        return;
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(handlers, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

// Needs the Provider class to be registered already, since it allocates through ClassOf.
Provider* NewProvider(const char* value)
{
    auto* provider = static_cast<Provider*>(Managed::ObjectNewConstructed(Managed::ClassOf<Provider>()));
    provider->m_Value = Managed::StringNew(value);
    return provider;
}
} // namespace

void Provider::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Provider>(kGameAssemblyFileName, kProfileNamespace, "Provider", nullptr,
                           kTypeAttrPublic | kTypeAttrSealed)
        .Field("m_Value", &Provider::m_Value, kFieldPrivate)
        .StaticField("FACEBOOK", &Provider::FACEBOOK)
        .StaticField("GOOGLE", &Provider::GOOGLE)
        .StaticField("TWITTER", &Provider::TWITTER)
        .Method<&Provider::ToString>("ToString")
        .Done();
    // These come after Done because creating a provider needs the finished class. Providers are
    // compared by pointer, so code must use these three objects; another one with the same text
    // would not match.
    FACEBOOK = NewProvider("facebook");
    GOOGLE = NewProvider("google");
    TWITTER = NewProvider("twitter");
}

UserProfile* UserProfile::New(Provider* provider, Managed::StringObject* profileId, Managed::StringObject* firstName)
{
    auto* profile = static_cast<UserProfile*>(Managed::ObjectNewConstructed(Managed::ClassOf<UserProfile>()));
    // The references are stored as given, with no null check.
    profile->m_Provider = provider;
    profile->m_ProfileId = profileId;
    profile->m_FirstName = firstName;
    return profile;
}

void UserProfile::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<UserProfile>(kGameAssemblyFileName, kProfileNamespace, "UserProfile")
        .Field("m_Provider", &UserProfile::m_Provider, kFieldPrivate)
        .Field("m_ProfileId", &UserProfile::m_ProfileId, kFieldPrivate)
        .Field("m_FirstName", &UserProfile::m_FirstName, kFieldPrivate)
        .Method<&UserProfile::get_Provider>("get_Provider")
        .Done();
}

void ProfileEvents::Awake()
{
    // A component that wakes while another is the instance leaves it in place.
    if (!OrvexEngine::Ref<ProfileEvents>(Instance))
        Instance = this;
}

void ProfileEvents::RaiseProfileInitialized()
{
    // This event has no parameters, so no argument array is passed.
    RaiseProfileEvent(OnKestroProfileInitialized, nullptr);
}

void ProfileEvents::RaiseLoginFinished(UserProfile* profile, Managed::StringObject* payload)
{
    // The array carries no types, so its order must follow the delegate's signature: the profile
    // first, then the payload.
    void* args[] = {profile, payload};
    RaiseProfileEvent(OnLoginFinished, args);
}

void ProfileEvents::RaiseLoginCancelled(Provider* provider, Managed::StringObject* payload)
{
    void* args[] = {provider, payload};
    RaiseProfileEvent(OnLoginCancelled, args);
}

void ProfileEvents::RaiseLoginFailed(Provider* provider, Managed::StringObject* message, Managed::StringObject* payload)
{
    // The message comes before the payload. Both are strings, so a swap would go unnoticed by
    // type.
    void* args[] = {provider, message, payload};
    RaiseProfileEvent(OnLoginFailed, args);
}

// Logout does not call this; whoever wants the event raises it separately.
void ProfileEvents::RaiseLogoutFinished(Provider* provider)
{
    void* args[] = {provider};
    RaiseProfileEvent(OnLogoutFinished, args);
}

void ProfileEvents::RaiseLogoutFailed(Provider* provider, Managed::StringObject* payload)
{
    void* args[] = {provider, payload};
    RaiseProfileEvent(OnLogoutFailed, args);
}

// The delegates are static and outlive a scene, so clearing them keeps one test's listeners from
// being called in the next.
void ProfileEvents::ResetForTesting()
{
    Instance = nullptr;
    OnKestroProfileInitialized = nullptr;
    OnLoginFinished = nullptr;
    OnLoginCancelled = nullptr;
    OnLoginFailed = nullptr;
    OnLogoutFinished = nullptr;
    OnLogoutFailed = nullptr;
}

void ProfileEvents::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ProfileEvents>(kGameAssemblyFileName, kProfileNamespace, "ProfileEvents",
                                ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("Instance", &ProfileEvents::Instance)
        .StaticField("OnKestroProfileInitialized", &ProfileEvents::OnKestroProfileInitialized)
        .StaticField("OnLoginFinished", &ProfileEvents::OnLoginFinished)
        .StaticField("OnLoginCancelled", &ProfileEvents::OnLoginCancelled)
        .StaticField("OnLoginFailed", &ProfileEvents::OnLoginFailed)
        .StaticField("OnLogoutFinished", &ProfileEvents::OnLogoutFinished)
        .StaticField("OnLogoutFailed", &ProfileEvents::OnLogoutFailed)
        .Method<&ProfileEvents::Awake>("Awake", kMethodPrivate)
        .Done();
}

void KestroProfile::Initialize()
{
    // A repeated call only logs an error: the login state is not read again and no event is
    // raised.
    if (s_Initialized)
    {
        KestroUtils::LogError(TAG, "KestroProfile is already initialized.");
        return;
    }
    KestroUtils::LogDebug(TAG, "KestroProfile Initializing ...");
    // Set before the SDK call and the event, so a listener that calls Initialize again is stopped
    // by the check above.
    s_Initialized = true;
    // Copied once; later changes to the settings do not reach this flag.
    s_FacebookLoggedIn = Highway::KestroServicesSettings::Current().facebookLoggedIn;
    // The profile runs the social network SDK: its initialisation (and a login it kept from an
    // earlier launch) completes later, which the Facebook manager's login watch picks up.
    Facebook::FB::Init(nullptr, nullptr, nullptr);
    // Raised last so that a listener asking IsLoggedIn gets the loaded state. It does not wait for
    // the SDK to finish starting.
    ProfileEvents::RaiseProfileInitialized();
}

bool KestroProfile::IsLoggedIn(Provider* provider)
{
    // The null test matters because FACEBOOK is itself null until registration, when a null
    // provider would otherwise compare equal.
    return provider != nullptr && provider == Provider::FACEBOOK && s_FacebookLoggedIn;
}

// Clears only this class's state; the events have their own reset, and the provider objects stay.
void KestroProfile::ResetForTesting()
{
    s_Initialized = false;
    s_FacebookLoggedIn = false;
    s_LoginPermissions.clear();
    Calls().clear();
    GrantedPermissions().clear();
}

void KestroProfile::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<KestroProfile>(kGameAssemblyFileName, kProfileNamespace, "KestroProfile")
        .Method<&KestroProfile::Initialize>("Initialize", kMethodPublic | kMethodStatic)
        .Method<&KestroProfile::IsLoggedIn>("IsLoggedIn", kMethodPublic | kMethodStatic)
        .Method<&KestroProfile::SetBasicLoginPermissionRequest>("SetBasicLoginPermissionRequest", kMethodPublic | kMethodStatic)
        .Method<&KestroProfile::Login>("Login", kMethodPublic | kMethodStatic)
        .Method<&KestroProfile::Logout>("Logout", kMethodPublic | kMethodStatic)
        .Method<&KestroProfile::CheckForPermission>("CheckForPermission", kMethodPublic | kMethodStatic)
        .Done();
}

namespace
{
// Null text becomes empty, so a Facebook login without a payload is recorded as "Login facebook "
// with the space kept.
std::string ProfileCallText(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}
std::string ProfileCallProvider(Provider* provider)
{
    return provider != nullptr ? ProfileCallText(provider->m_Value) : std::string("null");
}
} // namespace

std::vector<std::string>& KestroProfile::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Login adds nothing to this list. A permission counts as granted only once a caller has put it
// here.
std::vector<std::string>& KestroProfile::GrantedPermissions()
{
    static std::vector<std::string> s_Granted;
    return s_Granted;
}

void KestroProfile::SetBasicLoginPermissionRequest(Provider* provider, Managed::StringObject* permission, bool clearFirst)
{
    if (AreServiceCallsRecorded())
        Calls().push_back("SetBasicLoginPermissionRequest " + ProfileCallProvider(provider) + " " + ProfileCallText(permission) +
                          (clearFirst ? " True" : " False"));
    // The || binds tighter than the ?:, so either clearFirst or an empty list starts afresh, which
    // also avoids a leading comma. "email" and then "user_friends" without clearFirst give
    // "email,user_friends"; with clearFirst only "user_friends" is left. Repeated permissions are
    // not filtered out, and other providers are only recorded.
    if (provider == Provider::FACEBOOK)
        s_LoginPermissions = clearFirst || s_LoginPermissions.empty() ? ProfileCallText(permission)
                                                                      : s_LoginPermissions + "," + ProfileCallText(permission);
}

// A Facebook login's answer from the SDK, handed on as the profile's outcome events.
struct ProfileLoginAnswer : Managed::ObjectHeader
{
    // Carries the caller's payload from Login to Answer, since the SDK's callback passes only its
    // result.
    Managed::StringObject* m_Payload = nullptr;

    // Exactly one outcome event is raised per call. Failure and cancellation leave the login flag
    // as it was.
    void Answer(Facebook::FBResult* result)
    {
        // A missing result counts as a failure too and gets a fixed message, because there is no
        // error text to pass on.
        if (result == nullptr || result->m_Error != nullptr)
        {
            ProfileEvents::RaiseLoginFailed(Provider::FACEBOOK,
                                            result != nullptr ? result->m_Error : Managed::StringNew("The login failed"), m_Payload);
            return;
        }
        // No error and still no login is taken as the player having cancelled.
        if (!Facebook::FB::get_IsLoggedIn())
        {
            ProfileEvents::RaiseLoginCancelled(Provider::FACEBOOK, m_Payload);
            return;
        }
        // Set before the event so that a listener calling IsLoggedIn or CheckForPermission already
        // sees the login.
        KestroProfile::s_FacebookLoggedIn = true;
        ProfileEvents::RaiseLoginFinished(UserProfile::New(Provider::FACEBOOK, Facebook::FB::get_UserId(), Managed::StringNew("")),
                                          m_Payload);
    }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        // Login finds the method by the name "Answer", so the two places must change together.
        ClassBuilder<ProfileLoginAnswer>(kGameAssemblyFileName, kProfileNamespace, "ProfileLoginAnswer")
            .Field("m_Payload", &ProfileLoginAnswer::m_Payload, kFieldPrivate)
            .Method<&ProfileLoginAnswer::Answer>("Answer")
            .Done();
    }
};

// A Facebook login runs the SDK the profile initialised, which answers later on the main thread:
// every login ends in one of the outcome events, a refused one (offline, say) in the failure.
void KestroProfile::Login(Provider* provider, Managed::StringObject* payload, Managed::ObjectHeader*)
{
    if (AreServiceCallsRecorded())
        Calls().push_back("Login " + ProfileCallProvider(provider) + " " + ProfileCallText(payload));
    // Null and other providers end here: the call has been recorded, but no event follows.
    if (provider == nullptr || provider != Provider::FACEBOOK)
        return;
    // A new object for each login keeps the payloads of overlapping logins apart.
    auto* answer = static_cast<ProfileLoginAnswer*>(Managed::ObjectNewConstructed(Managed::ClassOf<ProfileLoginAnswer>()));
    answer->m_Payload = payload;
    const Managed::MethodRecord* method = nullptr;
    // The delegate needs the method's runtime record, which is looked up by name in the object's
    // class.
    for (const Managed::MethodRecord* candidate : answer->m_Class->m_Methods)
        if (std::strcmp(candidate->m_Name, "Answer") == 0)
            method = candidate;
    // The permissions are copied into a new string now, so a later SetBasicLoginPermissionRequest
    // affects only the next login.
    Facebook::FB::Login(Managed::StringNew(s_LoginPermissions.c_str()),
                        static_cast<Facebook::FacebookDelegate*>(
                            Managed::DelegateNew(Managed::ClassOf<Facebook::FacebookDelegate>(), answer, method)));
}

void KestroProfile::Logout(Provider* provider)
{
    if (AreServiceCallsRecorded())
        Calls().push_back("Logout " + ProfileCallProvider(provider));
    // Only the local flag is cleared. The SDK is not called, no event is raised, and the requested
    // and granted permissions stay.
    if (provider != nullptr && provider == Provider::FACEBOOK)
        s_FacebookLoggedIn = false;
}

bool KestroProfile::CheckForPermission(Provider* provider, Managed::StringObject* permission, bool makeAPICall)
{
    if (AreServiceCallsRecorded())
        Calls().push_back("CheckForPermission " + ProfileCallProvider(provider) + " " + ProfileCallText(permission) +
                          (makeAPICall ? " True" : " False"));
    // Without a login the answer is false even if the permission is in the granted list.
    if (!IsLoggedIn(provider))
        return false;
    const std::string wanted = ProfileCallText(permission);
    // The match is exact, including case. makeAPICall appears in the record but does not affect
    // the answer.
    for (const std::string& granted : GrantedPermissions())
        if (granted == wanted)
            return true;
    return false;
}
} // namespace KestroKit::Profile
