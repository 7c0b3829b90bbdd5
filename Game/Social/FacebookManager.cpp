/*
 * Runs the game's Facebook session: it starts the SDK or leaves that to the profile kit, logs in
 * and out, keeps the granted permissions, and loads the player, the friends and their pictures.
 * Requests leave through the SDK and come back in callbacks bound by registered method name; the
 * static events then tell the rest of the game. A login leads to the me-and-friends request, whose
 * answer triggers the database login, fills the social player list and starts the avatar
 * downloads. Login rewards are merely queued by the callbacks; the per-frame update hands them out
 * once the store and the social refresh are done.
 */
#include "Game/Social/FacebookManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Run/GameInit.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/Social/FBSharing.h"
#include "Game/Social/FacebookUtil.h"
#include "Game/Social/FBLoginRewards.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Platform/SocialNetworkKit/Json.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/WWW.h"

#include <cstring>

// Set by Awake and cleared by the same object's OnDestroy, so it can be null before the first wake
// and after the object is gone.
cFacebookManager* cFacebookManager::s_Instance = nullptr;
// These events are static and so outlive the manager: listeners stay attached when the object is
// destroyed, until they are removed or ResetForTesting clears them.
cStaticEvent<> cFacebookManager::OnManualFBLoginCall;
cStaticEvent<> cFacebookManager::OnFBInitComplete;
cStaticEvent<> cFacebookManager::OnFBLoginSuccess;
cStaticEvent<> cFacebookManager::OnFBLoginCancelled;
cStaticEvent<> cFacebookManager::OnFBFirstEverLoginSuccess;
cStaticEvent<> cFacebookManager::OnFBLoginFailed;
cStaticEvent<> cFacebookManager::OnFBLogout;
cStaticEvent<> cFacebookManager::OnShareStorySuccess;
cStaticEvent<> cFacebookManager::OnShareStoryFailed;

// One picture request: what the Graph's answer needs to start the download.
struct cFacebookPictureRequest : Managed::ObjectHeader
{
    // The manager is kept because the download has to run as a coroutine, and this plain managed
    // object cannot start one itself.
    cFacebookManager* m_Manager = nullptr;
    cSocialPlayerData* m_PlayerData = nullptr;
    LoadPictureCallback* m_Callback = nullptr;

    void OnAnswer(Facebook::FBResult* result);

    static void RegisterManagedClass()
    {
        using namespace Managed;
        using R = cFacebookPictureRequest;
        // OnAnswer must be registered under this name, because LoadPictureAPI binds it by looking
        // the name up in this class.
        ClassBuilder<R>(kGameAssemblyFileName, "QVSocial", "cFacebookPictureRequest", nullptr, kTypeAttrSealed)
            .Field("m_Manager", &R::m_Manager, kFieldPrivate | kFieldNotSerialized)
            .Field("m_PlayerData", &R::m_PlayerData, kFieldPrivate | kFieldNotSerialized)
            .Field("m_Callback", &R::m_Callback, kFieldPrivate | kFieldNotSerialized)
            .Method<&R::OnAnswer>("OnAnswer")
            .Done();
    }
};

namespace
{
std::string FbManagerText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// Returns the first registered method with this name, or null. A callback name used in this code
// must therefore match a Method entry of its class letter for letter; a misspelt one is not caught
// when compiling.
const Managed::MethodRecord* FbManagerMethod(Managed::ClassRecord* klass, const char* name)
{
    for (const Managed::MethodRecord* method : klass->m_Methods)
        if (std::strcmp(method->m_Name, name) == 0)
            return method;
    return nullptr;
}

// The lookup uses the target's own class, so the same helper binds methods of the manager and of a
// picture request.
Facebook::FacebookDelegate* FbManagerCallback(Managed::ObjectHeader* target, const char* name)
{
    return static_cast<Facebook::FacebookDelegate*>(Managed::DelegateNew(
        Managed::ClassOf<Facebook::FacebookDelegate>(), target, FbManagerMethod(target->m_Class, name)));
}

Managed::List<Managed::StringObject*>* FbManagerNewList(int capacity)
{
    return static_cast<Managed::List<Managed::StringObject*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Managed::StringObject*>>(), capacity));
}

// ListElementAddress gives the address of the slot, so it is read through once more to get the
// string itself.
Managed::StringObject* FbManagerListAt(Managed::List<Managed::StringObject*>* list, int index)
{
    return *static_cast<Managed::StringObject**>(Managed::ListElementAddress(list, index));
}

// True while the profile kit's event object exists in the scene. CallFBLogin asks again each time
// instead of relying on what Start found.
bool FbManagerProfileInScene()
{
    return static_cast<bool>(OrvexEngine::Ref<KestroKit::Profile::ProfileEvents>(KestroKit::Profile::ProfileEvents::Instance));
}

bool FbManagerIsHttpAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}
} // namespace

void RegisterManagedClass(cFacebookManager::eFacebookState*)
{
    Managed::ClassBuilder<cFacebookManager::eFacebookState>(kGameAssemblyFileName, "QVSocial", "eFacebookState").Done();
}

// An exception thrown by the managed target is caught by the invoke and raised again here, so it
// reaches the native caller.
void LoadPictureCallback::Invoke(OrvexEngine::Texture2D* texture, cSocialPlayerData* playerData)
{
    void* args[] = {texture, playerData};
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(this, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

void LoadPictureCallback::RegisterManagedClass()
{
    Managed::ClassBuilder<LoadPictureCallback>(kGameAssemblyFileName, "QVSocial", "LoadPictureCallback",
                                               Managed::Corlib().m_MulticastDelegate,
                                               Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// The lists and the attempts dictionary are created here, so code such as CheckForPermission can
// use m_GivenPermissions without a null test. The two basic permissions are the scope of a normal
// login.
cFacebookManager::cFacebookManager()
    : m_ForceGraphVersion(Managed::StringNew("v2.2")), m_BasicPermissions(FbManagerNewList(2)),
      m_GivenPermissions(FbManagerNewList(4)), m_AvatarAttempts(Managed::DictionaryNew())
{
    Managed::StringObject* profile = Managed::StringNew("public_profile");
    Managed::StringObject* friends = Managed::StringNew("user_friends");
    Managed::ListAdd(m_BasicPermissions, &profile);
    Managed::ListAdd(m_BasicPermissions, &friends);
}

// ---- start-up ----

void cFacebookManager::Awake()
{
    // A second manager, for example from a scene loaded again, destroys itself and leaves the
    // first in charge. It returns before touching s_Instance or the loading progress.
    if (s_Instance != nullptr && OrvexEngine::Ref<cFacebookManager>(s_Instance) && s_Instance != this)
    {
        OrvexEngine::Object::Destroy(OrvexEngine::Ref<OrvexEngine::Object>(this));
        return;
    }
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(2.0f);
    s_Instance = this;
    // Keeps the object alive across scene loads, so the login state and the pending callbacks keep
    // their target.
    DontDestroyOnLoad(get_gameObject());
}

void cFacebookManager::Start()
{
    // Creates the flag as 0, meaning no login has succeeded yet; FBLoginCallback_Success turns it
    // to 1. An existing value is left alone, so a restart does not bring the first-login event
    // back.
    Managed::StringObject* key = Managed::StringNew(kFBFirstTimeKey);
    if (!OrvexEngine::PlayerPrefs::HasKey(key))
        OrvexEngine::PlayerPrefs::SetInt(key, 0);
    // A component set in the scene is kept; otherwise it is looked up on this same game object. It
    // may still be null afterwards, which the reward and story methods allow for.
    if (!OrvexEngine::Ref<QVSocial::cFBLoginRewards>(m_FBLoginRewards))
        m_FBLoginRewards = GetComponent<QVSocial::cFBLoginRewards>().Get();
    if (!OrvexEngine::Ref<QVSocial::cFBSharing>(m_SharingStories))
        m_SharingStories = GetComponent<QVSocial::cFBSharing>().Get();
    // Exactly one side may start the SDK. With the kit in the scene the flag is set and CallFBInit
    // is not called; a flag already set in the scene holds it back too.
    if (FbManagerProfileInScene())
        m_UseKestroProfileComponent = true; // the profile kit runs the SDK
    else if (!m_UseKestroProfileComponent)
        CallFBInit();
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(4.0f);
}

void cFacebookManager::OnDestroy()
{
    // A duplicate destroyed by Awake also gets here; the test keeps it from clearing the pointer
    // to the manager that stays.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void cFacebookManager::CallFBInit()
{
    // The flag is set by OnInitComplete, so once start-up has finished another call does nothing.
    if (m_IsInitialised)
        return;
    auto* onInit = static_cast<Facebook::InitDelegate*>(Managed::DelegateNew(
        Managed::ClassOf<Facebook::InitDelegate>(), this, FbManagerMethod(m_Class, "OnSDKInitComplete")));
    auto* onHide = static_cast<Facebook::HideOrvexDelegate*>(Managed::DelegateNew(
        Managed::ClassOf<Facebook::HideOrvexDelegate>(), this, FbManagerMethod(m_Class, "OnHideOrvex")));
    Facebook::FB::Init(onInit, onHide, nullptr);
}

// Finishes start-up for both routes, with fromKestro telling whether the profile kit ran it. An
// existing login is used at once; without one, only the kit's route goes on watching for a login.
void cFacebookManager::OnInitComplete(bool fromKestro)
{
    if (AreServiceCallsRecorded())
        Calls().push_back(std::string("OnInitComplete ") + (fromKestro ? "True" : "False"));
    m_IsInitialised = true;
    if (Facebook::FB::get_IsLoggedIn())
    {
        CallGetMeAndFriends();
        // A login kept from an earlier launch settles its rewards now, and is never a first login.
        m_FirstTimeLogin = false;
        // This only queues the rewards. Update gives them later, because the store and the friends
        // refresh may still be busy now.
        if (m_FBLoginRewards != nullptr)
            m_QueueGiveLoginRewards = true;
    }
    else if (fromKestro)
    {
        // The login may turn up shortly after the kit's init, so Update polls for it from zero
        // until m_LoginFromKestroMaxTime.
        m_LoginFromKestroTimer = 0.0f;
        m_CheckLoginFromKestroInit = true;
    }
    // Raised with or without a login, after the state above is set, so a listener can already ask
    // for either.
    OnFBInitComplete.Raise();
}

void cFacebookManager::OnHideOrvex(bool) {}

void cFacebookManager::Update()
{
    // Polling ends when the time is up or a login appears, whichever comes first. Clearing the
    // flag before the request makes sure that the request is sent once and not every frame.
    if (m_CheckLoginFromKestroInit)
    {
        m_LoginFromKestroTimer += OrvexEngine::Time::get_deltaTime();
        if (m_LoginFromKestroTimer >= m_LoginFromKestroMaxTime)
            m_CheckLoginFromKestroInit = false;
        else if (Facebook::FB::get_IsLoggedIn())
        {
            m_CheckLoginFromKestroInit = false;
            CallGetMeAndFriends();
        }
    }
    // Queued login rewards: given once the store, the Facebook refresh and the component are
    // ready; a queue found without a login is dropped.
    if (m_QueueGiveLoginRewards && !IsLoggedIn())
        m_QueueGiveLoginRewards = false;
    else if (m_QueueGiveLoginRewards && m_FBLoginRewards != nullptr && OrvexEngine::Ref<QVSocial::cFBLoginRewards>(m_FBLoginRewards))
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        cSocialPlayerManager* social = cSocialPlayerManager::s_Instance;
        // Returning leaves the queue set, so the same checks run again next frame until both waits
        // are over. Code added below this point would be skipped during such frames.
        if ((store != nullptr && store->IsWaitingForKestroSync()) ||
            (social != nullptr && social->IsWaitingForServiceRefresh(SOCIAL_FACEBOOK)))
            return;
        // Asks for the rewards only while their status is IDLE, so frames that pass while they are
        // being given do not ask twice.
        if (m_FBLoginRewards->ShouldRequestRewards())
        {
            m_FBLoginRewards->GiveReward(m_FirstTimeLogin);
            m_FirstTimeLogin = false; // the database login's finding counts once
        }
        // The queue outlasts the request: with status REQUESTED it stays set, and it is cleared in
        // the frame that sees REWARDED.
        if (m_FBLoginRewards->HaveRewardsBeenProcessed())
            m_QueueGiveLoginRewards = false;
    }
}

// ---- login state ----

bool cFacebookManager::IsLoggedIn()
{
    // Asks the SDK and brings m_State into line with its answer, so this query has a side effect.
    // STATE_LOGGING_IN is left alone when the SDK says no, since a login still under way would
    // otherwise look finished.
    const bool loggedIn = Facebook::FB::get_IsLoggedIn();
    if (loggedIn && m_State < STATE_LOGGED_IN)
        m_State = STATE_LOGGED_IN;
    else if (!loggedIn && (m_State == STATE_LOGGED_IN || m_State == STATE_BUSY))
        m_State = STATE_NOT_LOGGED_IN;
    return loggedIn;
}

// Starts a login that the player asked for. The event and the state change come first, so both are
// in place before any answer from the SDK or the kit can arrive.
void cFacebookManager::CallFBLogin()
{
    OnManualFBLoginCall.Raise();
    m_State = STATE_LOGGING_IN;
    if (FbManagerProfileInScene())
    {
        using namespace KestroKit::Profile;
        // The kit's login call carries no permission list, so the scope has to be set before it.
        KestroProfile::SetBasicLoginPermissionRequest(Provider::FACEBOOK, BuildPermissionRequestString(), true);
        KestroProfile::Login(Provider::FACEBOOK, Managed::StringNew(""), nullptr);
        return;
    }
    Facebook::FB::Login(BuildPermissionRequestString(), FbManagerCallback(this, "LoginCallback"));
}

// Sorts the SDK's answer into three outcomes. A null result or an error is a failure; no error but
// still no login means the player cancelled; anything else is a success.
void cFacebookManager::LoginCallback(Facebook::FBResult* result)
{
    if (result == nullptr || result->m_Error != nullptr)
    {
        FBLoginCallback_Failed(result != nullptr ? result->m_Error : nullptr);
        return;
    }
    if (!Facebook::FB::get_IsLoggedIn())
    {
        FBLoginCallback_Cancelled();
        return;
    }
    // Asks which permissions were really granted, because the player can decline some of them and
    // still be logged in.
    RequestPermissionsList("LoginPermissionsCallback");
    FBLoginCallback_Success();
}

// Puts the state back and tells the listeners that the login failed. The error text is not passed
// on to them, since the event has no argument.
void cFacebookManager::FBLoginCallback_Failed(Managed::StringObject*)
{
    if (AreServiceCallsRecorded())
        Calls().push_back("FBLoginCallback_Failed");
    m_State = STATE_NOT_LOGGED_IN;
    OnFBLoginFailed.Raise();
}

void cFacebookManager::FBLoginCallback_Cancelled()
{
    if (AreServiceCallsRecorded())
        Calls().push_back("FBLoginCallback_Cancelled");
    m_State = STATE_NOT_LOGGED_IN;
    OnFBLoginCancelled.Raise();
}

// Completes a login. The state is set before any event is raised, so listeners see a logged-in
// manager, and a very first login raises its own event ahead of the general one.
void cFacebookManager::FBLoginCallback_Success()
{
    if (AreServiceCallsRecorded())
        Calls().push_back("FBLoginCallback_Success");
    m_State = STATE_LOGGED_IN;
    CallGetMeAndFriends();
    Managed::StringObject* key = Managed::StringNew(kFBFirstTimeKey);
    // The flag is written before the event, so a listener that leads back here does not get the
    // first-login event twice. A missing key reads as 0 and counts as a first login.
    if (OrvexEngine::PlayerPrefs::GetInt(key, 0) == 0)
    {
        OrvexEngine::PlayerPrefs::SetInt(key, 1);
        OnFBFirstEverLoginSuccess.Raise();
    }
    OnFBLoginSuccess.Raise();
}

// Logs out through whichever side runs the SDK. On the kit's route this method does no clean-up of
// its own; on the direct route it cleans up once the SDK reports that the login is gone.
void cFacebookManager::CallFBLogout()
{
    if (m_UseKestroProfileComponent)
    {
        KestroKit::Profile::KestroProfile::Logout(KestroKit::Profile::Provider::FACEBOOK);
        return;
    }
    Facebook::FB::Logout();
    if (!Facebook::FB::get_IsLoggedIn())
        FBLogoutCallback();
}

// Clears what the login brought in. The event comes last, so listeners find the Facebook players
// already removed and the database logout already requested.
void cFacebookManager::FBLogoutCallback()
{
    if (AreServiceCallsRecorded())
        Calls().push_back("FBLogoutCallback");
    m_State = STATE_NOT_LOGGED_IN;
    cQVDatabaseController* database = cQVDatabaseController::GetInstance();
    if (m_UseDatabase && database != nullptr)
        database->RequestLogout();
    if (cSocialPlayerManager* social = cSocialPlayerManager::GetInstance())
        social->RemoveAllSocialPlayersWithService(SOCIAL_FACEBOOK);
    OnFBLogout.Raise();
}

// ---- permissions ----

Managed::StringObject* cFacebookManager::BuildPermissionRequestString()
{
    // Joins the names with commas and no spaces; the constructor's defaults give
    // "public_profile,user_friends". A null list gives an empty scope.
    std::string scope;
    for (int i = 0; m_BasicPermissions != nullptr && i < m_BasicPermissions->m_Size; ++i)
    {
        if (i > 0)
            scope += ',';
        scope += FbManagerText(FbManagerListAt(m_BasicPermissions, i));
    }
    return Managed::StringNew(scope.c_str());
}

// Puts the forced Graph version in front of the path, in place: with "v2.2", "/me/permissions"
// becomes "/v2.2/me/permissions". The path must start with "/", as none is added between the two.
// An empty version leaves the path unchanged.
void cFacebookManager::BuildAPICall(Managed::StringObject** apiCall)
{
    if (m_ForceGraphVersion == nullptr || m_ForceGraphVersion->m_Length == 0)
        return;
    *apiCall = Managed::StringNew(("/" + FbManagerText(m_ForceGraphVersion) + FbManagerText(*apiCall)).c_str());
}

// The caller chooses which registered method receives the answer, so one request serves the login,
// the check and the extra-permission flows.
void cFacebookManager::RequestPermissionsList(const char* callbackName)
{
    Managed::StringObject* path = Managed::StringNew("/me/permissions");
    BuildAPICall(&path);
    Facebook::FB::API(path, Facebook::HttpMethod::GET, FbManagerCallback(this, callbackName), nullptr);
}

// Reads the Graph's permission answer into m_GivenPermissions. Clearing comes before parsing, so
// with clearFirst an answer that cannot be read leaves the list empty: nothing counts as granted.
void cFacebookManager::BuildGivenPermissionList(Managed::StringObject* response, bool clearFirst)
{
    if (clearFirst)
        Managed::ListClear(m_GivenPermissions);
    Managed::ObjectHeader* answer = Facebook::MiniJSON::Json::Deserialize(response);
    Managed::ObjectHeader* data = nullptr;
    // Each value's class is compared before its cast, because the JSON decides what type arrives
    // and a wrong static cast would read foreign memory.
    if (answer == nullptr || answer->m_Class != Managed::ClassOf<Managed::DictionaryObject>() ||
        !Managed::DictionaryTryGetValue(static_cast<Managed::DictionaryObject*>(answer), "data", &data) || data == nullptr ||
        data->m_Class != Facebook::MiniJSON::Json::ObjectListClass())
        return;
    auto* entries = static_cast<Managed::ListObject*>(data);
    for (int i = 0; i < entries->m_Size; ++i)
    {
        auto* entry = *static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(entries, i));
        // A malformed entry is skipped by itself; the ones after it are still read.
        if (entry == nullptr || entry->m_Class != Managed::ClassOf<Managed::DictionaryObject>())
            continue;
        auto* record = static_cast<Managed::DictionaryObject*>(entry);
        Managed::ObjectHeader* permission = nullptr;
        if (!Managed::DictionaryTryGetValue(record, "permission", &permission) || permission == nullptr ||
            permission->m_Class != Managed::Corlib().m_String)
            continue;
        // a declined (or expired) permission is listed by the server too: not granted
        Managed::ObjectHeader* status = nullptr;
        // An entry without a status counts as granted, while one whose status is present must say
        // exactly "granted". So "user_friends" with "declined" is left out.
        if (Managed::DictionaryTryGetValue(record, "status", &status) &&
            (status == nullptr || status->m_Class != Managed::Corlib().m_String ||
             FbManagerText(static_cast<Managed::StringObject*>(status)) != "granted"))
            continue;
        auto* text = static_cast<Managed::StringObject*>(permission);
        Managed::ListAdd(m_GivenPermissions, &text);
    }
}

// Passing true drops the grants of an earlier login, so the list then holds only what this answer
// grants.
void cFacebookManager::LoginPermissionsCallback(Facebook::FBResult* result)
{
    BuildGivenPermissionList(result != nullptr ? result->m_Text : nullptr, true);
}

// Answers from what is known now and does not wait for the server. With makeFBCall a miss also
// asks for a fresh list, so this call still returns false and a later one can return true.
bool cFacebookManager::CheckForPermission(Managed::StringObject* permission, bool makeFBCall)
{
    if (!Facebook::FB::get_IsLoggedIn())
        return false;
    // When the kit is in use it keeps the grants, and m_GivenPermissions is not consulted.
    if (m_UseKestroProfileComponent)
        return KestroKit::Profile::KestroProfile::CheckForPermission(KestroKit::Profile::Provider::FACEBOOK, permission, false);
    for (int i = 0; i < m_GivenPermissions->m_Size; ++i)
        if (Managed::StringEquals(FbManagerListAt(m_GivenPermissions, i), permission))
            return true;
    if (makeFBCall)
        RequestPermissionsList("CheckPermissionCallback");
    return false;
}

// Replaces the list only after an answer without an error. A failed request is logged and the
// permissions known so far stay.
void cFacebookManager::CheckPermissionCallback(Facebook::FBResult* result)
{
    if (result != nullptr && Managed::IsNullOrEmpty(result->m_Error))
        BuildGivenPermissionList(result->m_Text, true);
    else
        OrvexEngine::Debug::Log(Managed::StringNew(
            ("Error Response:\n" + FbManagerText(result != nullptr ? result->m_Error : nullptr)).c_str()));
}

// Does nothing without a login or when the permission is already known. Otherwise it logs in again
// with just this one permission as the scope.
void cFacebookManager::RequestPermission(Managed::StringObject* permission)
{
    if (!Facebook::FB::get_IsLoggedIn() || CheckForPermission(permission, false))
        return;
    Facebook::FB::Login(permission, FbManagerCallback(this, "RequestPermissionLoginCallback"));
}

void cFacebookManager::RequestPermissionLoginCallback(Facebook::FBResult* result)
{
    if (result == nullptr || result->m_Error != nullptr || !Facebook::FB::get_IsLoggedIn())
        return;
    // The login's answer does not say what was granted, so the list is fetched afterwards;
    // RequestPermissionListCallback then stores it.
    RequestPermissionsList("RequestPermissionListCallback");
}

void cFacebookManager::RequestPermissionListCallback(Facebook::FBResult* result)
{
    BuildGivenPermissionList(result != nullptr ? result->m_Text : nullptr, true);
}

// ---- me and my friends ----

void cFacebookManager::CallGetMeAndFriends()
{
    if (!Facebook::FB::get_IsLoggedIn())
        return;
    // Asks for the player and the friends in one request. With m_MaxNumFriends at 50 the friends
    // part begins "friends.limit(50)", which caps how many come back in this answer.
    Managed::StringObject* path = Managed::StringNew(
        ("/me?fields=id,first_name,last_name,picture,friends.limit(" + std::to_string(m_MaxNumFriends) +
         ").fields(id,first_name,last_name,picture,installed)")
            .c_str());
    BuildAPICall(&path);
    Facebook::FB::API(path, Facebook::HttpMethod::GET, FbManagerCallback(this, "GetMeAndFriendsCallback"), nullptr);
}

// Takes in the answer to CallGetMeAndFriends: parse, check, database login, players, avatars, in
// that order.
void cFacebookManager::GetMeAndFriendsCallback(Facebook::FBResult* result)
{
    using QVSocial::QVFacebook::cFacebookUtil;
    cFacebookUtil::Log(Managed::StringNew("APICallback"));
    if (result == nullptr || result->m_Error != nullptr)
    {
        cFacebookUtil::LogError(result != nullptr ? result->m_Error : Managed::StringNew(""));
        return;
    }
    // Both parts, and every friend, are checked before anyone is added: a malformed answer adds
    // nobody and makes no database login.
    Managed::DictionaryObject* profile = cFacebookUtil::DeserializeJSONProfile(result->m_Text);
    // The friends are parsed only when the profile was readable, and both come from the same
    // answer text.
    cFacebookUtil::ObjectList* friends = profile != nullptr ? cFacebookUtil::DeserializeJSONFriends(result->m_Text) : nullptr;
    if (profile == nullptr || friends == nullptr)
        return;
    auto* entries = static_cast<Managed::List<Managed::DictionaryObject*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Managed::DictionaryObject*>>(), friends->m_Size));
    // An empty friends list is valid: the loop does not run, and the player is still added and
    // logged in to the database.
    for (int i = 0; i < friends->m_Size; ++i)
    {
        Managed::DictionaryObject* entry = cFacebookUtil::GetFriendAtIndex(friends, i);
        if (entry == nullptr)
            return;
        Managed::ListAdd(entries, &entry);
    }
    // Runs before the social manager is looked up, so the database login does not depend on that
    // manager being there.
    DoDatabaseLogin();
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social == nullptr)
        return;
    // The player's own profile goes in with true and each friend below with false, which is how
    // the two are told apart.
    social->AddSocialPlayer(SOCIAL_FACEBOOK, profile, true);
    for (int i = 0; i < entries->m_Size; ++i)
        social->AddSocialPlayer(SOCIAL_FACEBOOK, *static_cast<Managed::DictionaryObject**>(Managed::ListElementAddress(entries, i)),
                                false);
    // Comes after every player has been added, so that a single refresh covers the player and all
    // the friends.
    social->RefreshAllAvatarsForSocialService(SOCIAL_FACEBOOK, false);
}

// Hands the SDK's user id and access token to the database controller. With m_UseDatabase off or
// no controller it does nothing, so callers need no test of their own.
void cFacebookManager::DoDatabaseLogin()
{
    cQVDatabaseController* database = cQVDatabaseController::GetInstance();
    if (m_UseDatabase && database != nullptr)
        database->RequestLogin(Facebook::FB::get_UserId(), Facebook::FB::get_AccessToken());
}

// ---- avatars ----

void cFacebookManager::GetAvatar(cSocialPlayerData* playerData)
{
    // Starts the picture chain: the Graph is asked for the picture's address, the request's
    // OnAnswer checks it, LoadPictureEnumerator downloads it, and GetAvatarCallback stores the
    // texture in this player data.
    if (playerData == nullptr)
        return;
    Managed::StringObject* path = QVSocial::QVFacebook::cFacebookUtil::GetPictureURL(playerData->m_ID, m_AvatarWidth,
                                                                                     m_AvatarHeight, nullptr);
    auto* callback = static_cast<LoadPictureCallback*>(
        Managed::DelegateNew(Managed::ClassOf<LoadPictureCallback>(), this, FbManagerMethod(m_Class, "GetAvatarCallback")));
    LoadPictureAPI(path, playerData, callback);
}

// Ends the picture chain for one player: stores the texture, or counts a failure and tries again
// later.
void cFacebookManager::GetAvatarCallback(OrvexEngine::Texture2D* texture, cSocialPlayerData* playerData)
{
    QVSocial::QVFacebook::cFacebookUtil::Log(Managed::StringNew("GetAvatarCallback"));
    if (playerData == nullptr)
        return;
    // The id is the key for counting attempts. Players without an id share the empty key, and so
    // share one count.
    Managed::StringObject* id = playerData->m_ID != nullptr ? playerData->m_ID : Managed::StringNew("");
    OrvexEngine::Ref<OrvexEngine::Texture2D> picture(texture);
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (!picture)
    {
        // tried again after a pause, at most kAvatarTries in all, then the default picture
        Managed::ObjectHeader* boxed = nullptr;
        // A player without an entry starts from 0. Were kAvatarTries 3, the first two failures
        // would store 1 and 2 and each start a retry, and the third would put the default picture
        // in place.
        int32_t tries = Managed::DictionaryTryGetValue(m_AvatarAttempts, id, &boxed) && boxed != nullptr
                            ? Managed::UnboxAs<int32_t>(boxed)
                            : 0;
        ++tries;
        if (tries < kAvatarTries)
        {
            Managed::DictionarySet(m_AvatarAttempts, id, Managed::Box(Managed::Corlib().m_Int32, &tries));
            StartCoroutine(RetryAvatarAfterDelay(playerData));
            return;
        }
        // Back to zero, so a later refresh of the same player gets its full number of tries again.
        const int32_t none = 0;
        Managed::DictionarySet(m_AvatarAttempts, id, Managed::Box(Managed::Corlib().m_Int32, &none));
        if (social != nullptr)
            playerData->m_Avatar = social->GetDefaultTexture();
        return;
    }
    const int32_t none = 0;
    Managed::DictionarySet(m_AvatarAttempts, id, Managed::Box(Managed::Corlib().m_Int32, &none));
    // The picture is stored first and replaced only if it is 8 by 8, the placeholder's size. A
    // real picture of exactly that size is replaced as well. Without a social manager there is no
    // default texture, so it stays as stored.
    playerData->m_Avatar = picture;
    // the engine's placeholder for data that is not an image
    if (picture->get_width() == 8 && picture->get_height() == 8 && social != nullptr)
        playerData->m_Avatar = social->GetDefaultTexture();
}

// Waits and then starts the whole chain over, so the picture's address is asked for again and not
// reused.
Managed::Enumerator cFacebookManager::RetryAvatarAfterDelay(cSocialPlayerData* playerData)
{
    co_yield OrvexEngine::WaitForSeconds::New(kAvatarRetrySeconds);
    GetAvatar(playerData);
}

// The SDK hands its callback nothing but the result, so the player and the callback travel in a
// request object. Each call makes its own, which lets many pictures load at once without mixing up
// players.
void cFacebookManager::LoadPictureAPI(Managed::StringObject* url, cSocialPlayerData* playerData, LoadPictureCallback* callback)
{
    auto* request = static_cast<cFacebookPictureRequest*>(Managed::ObjectNewConstructed(Managed::ClassOf<cFacebookPictureRequest>()));
    request->m_Manager = this;
    request->m_PlayerData = playerData;
    request->m_Callback = callback;
    Facebook::FB::API(url, Facebook::HttpMethod::GET, FbManagerCallback(request, "OnAnswer"), nullptr);
}

void cFacebookPictureRequest::OnAnswer(Facebook::FBResult* result)
{
    using QVSocial::QVFacebook::cFacebookUtil;
    if (result == nullptr || result->m_Error != nullptr)
    {
        cFacebookUtil::LogError(result != nullptr ? result->m_Error : Managed::StringNew(""));
        return;
    }
    Managed::StringObject* address = cFacebookUtil::DeserializePictureURLString(result->m_Text);
    if (address == nullptr)
        return;
    // Outside input: only web addresses are fetched; anything else counts as a failed picture.
    if (!FbManagerIsHttpAddress(FbManagerText(address)))
    {
        cFacebookUtil::LogError(Managed::StringNew("The picture's address is not an http or https address"));
        // The null texture leads GetAvatarCallback into its retry path, just as a failed download
        // would.
        if (m_Callback != nullptr)
            m_Callback->Invoke(nullptr, m_PlayerData);
        return;
    }
    if (m_Manager != nullptr)
        m_Manager->StartCoroutine(cFacebookManager::LoadPictureEnumerator(address, m_PlayerData, m_Callback));
}

// For an address that is already known: skips the Graph request but applies the same http and
// https test as OnAnswer, and reports a refusal through the callback with a null texture.
void cFacebookManager::LoadPictureURL(Managed::StringObject* url, cSocialPlayerData* playerData, LoadPictureCallback* callback)
{
    if (!FbManagerIsHttpAddress(FbManagerText(url)))
    {
        QVSocial::QVFacebook::cFacebookUtil::LogError(Managed::StringNew("The picture's address is not an http or https address"));
        if (callback != nullptr)
            callback->Invoke(nullptr, playerData);
        return;
    }
    StartCoroutine(LoadPictureEnumerator(url, playerData, callback));
}

// Needs no manager state, so a picture request can create it and have the manager run it.
// Everything it needs is passed in as arguments.
Managed::Enumerator cFacebookManager::LoadPictureEnumerator(Managed::StringObject* url, cSocialPlayerData* playerData,
                                                            LoadPictureCallback* callback)
{
    OrvexEngine::WWW* request = OrvexEngine::WWW::New(url);
    // Resumes once the download has ended; the texture must not be read before that.
    co_yield request;
    // a failed download's texture is handed on as the engine gives it
    if (callback != nullptr)
        callback->Invoke(request->get_texture(), playerData);
}

// ---- rewards and stories ----

void cFacebookManager::ProcessLoginRewards()
{
    // Only sets the queue flag; Update does the giving. Without a rewards component nothing is
    // queued, as nothing could ever clear the queue by giving.
    if (AreServiceCallsRecorded())
        Calls().push_back("ProcessLoginRewards");
    if (m_FBLoginRewards != nullptr)
        m_QueueGiveLoginRewards = true;
}

// Passes the count on to the rewards component; without one the value is dropped.
void cFacebookManager::SetRewardCount(int32_t rewardCount)
{
    if (m_FBLoginRewards != nullptr)
        m_FBLoginRewards->SetRewardCount(rewardCount);
}

// True means the request reached the sharing component, not that a story with this id exists or
// was posted. The outcome of the dialog arrives through the two share events.
bool cFacebookManager::ShareStory(Managed::StringObject* storyID, Managed::StringObject* replaceSource,
                                  Managed::StringObject* replaceWith, Managed::StringObject* imageKey)
{
    if (!OrvexEngine::Ref<QVSocial::cFBSharing>(m_SharingStories))
        return false;
    m_SharingStories->ShareStory(storyID, replaceSource, replaceWith, imageKey);
    return true;
}

// The feed dialog's answer, bound by name from cFBStory::ShareStory, so renaming it means changing
// that text and the registration too.
void cFacebookManager::ShareStoryCallback(Facebook::FBResult* response)
{
    if (response == nullptr || response->m_Error != nullptr)
        OnShareStoryFailed.Raise();
    else
        OnShareStorySuccess.Raise();
}

// The log is created on first use, so it is ready however early it is needed. It comes back by
// reference because callers append to it and clear it.
std::vector<std::string>& cFacebookManager::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Puts the static state back: the instance, the listeners and the call log. The first-login flag
// in PlayerPrefs is not touched. An event added to the class has to be added to this list as well,
// or its listeners carry over.
void cFacebookManager::ResetForTesting()
{
    s_Instance = nullptr;
    for (cStaticEvent<>* event : {&OnManualFBLoginCall, &OnFBInitComplete, &OnFBLoginSuccess, &OnFBLoginCancelled,
                                  &OnFBFirstEverLoginSuccess, &OnFBLoginFailed, &OnFBLogout, &OnShareStorySuccess,
                                  &OnShareStoryFailed})
        event->Clear();
    Calls().clear();
}

void cFacebookManager::RegisterManagedClass()
{
    using namespace Managed;
    using F = cFacebookManager;
    // Gives the runtime the names it uses for fields and methods. Each callback that
    // FbManagerMethod looks up must be listed here, including the private ones, or the lookup
    // returns null. The instance pointer is registered as "m_Instance", unlike its C++ name.
    ClassBuilder<F>(kGameAssemblyFileName, "QVSocial", "cFacebookManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_IsInitialised", &F::m_IsInitialised, kFieldPrivate)
        .Field("m_State", &F::m_State, kFieldPrivate)
        .Field("m_UseKestroProfileComponent", &F::m_UseKestroProfileComponent, kFieldPrivate)
        .Field("m_ForceGraphVersion", &F::m_ForceGraphVersion)
        .Field("m_BasicPermissions", &F::m_BasicPermissions)
        .Field("m_MaxNumFriends", &F::m_MaxNumFriends)
        .Field("m_AvatarWidth", &F::m_AvatarWidth)
        .Field("m_AvatarHeight", &F::m_AvatarHeight)
        .Field("m_UseDatabase", &F::m_UseDatabase)
        .Field("m_GivenPermissions", &F::m_GivenPermissions, kFieldPrivate)
        .Field("m_CheckLoginFromKestroInit", &F::m_CheckLoginFromKestroInit, kFieldPrivate)
        .Field("m_LoginFromKestroMaxTime", &F::m_LoginFromKestroMaxTime)
        .Field("m_LoginFromKestroTimer", &F::m_LoginFromKestroTimer, kFieldPrivate)
        .Field("m_QueueGiveLoginRewards", &F::m_QueueGiveLoginRewards, kFieldPrivate)
        .Field("m_FirstTimeLogin", &F::m_FirstTimeLogin, kFieldPrivate)
        .Field("m_FBLoginRewards", &F::m_FBLoginRewards)
        .Field("m_SharingStories", &F::m_SharingStories)
        .Field("m_AvatarAttempts", &F::m_AvatarAttempts, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &F::s_Instance, kFieldPrivate)
        .Method<&F::Awake>("Awake", kMethodPrivate)
        .Method<&F::Start>("Start", kMethodPrivate)
        .Method<&F::Update>("Update", kMethodPrivate)
        .Method<&F::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&F::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&F::IsLoggedIn>("IsLoggedIn")
        .Method<&F::IsLoggingIn>("IsLoggingIn")
        .Method<&F::CallFBInit>("CallFBInit")
        .Method<&F::OnSDKInitComplete>("OnSDKInitComplete", kMethodPrivate)
        .Method<&F::OnInitComplete>("OnInitComplete")
        .Method<&F::OnHideOrvex>("OnHideOrvex")
        .Method<&F::CallFBLogin>("CallFBLogin")
        .Method<&F::LoginCallback>("LoginCallback")
        .Method<&F::FBLoginCallback_Failed>("FBLoginCallback_Failed")
        .Method<&F::FBLoginCallback_Cancelled>("FBLoginCallback_Cancelled")
        .Method<&F::FBLoginCallback_Success>("FBLoginCallback_Success")
        .Method<&F::CallFBLogout>("CallFBLogout")
        .Method<&F::FBLogoutCallback>("FBLogoutCallback")
        .Method<&F::BuildPermissionRequestString>("BuildPermissionRequestString")
        .Method<&F::BuildGivenPermissionList>("BuildGivenPermissionList")
        .Method<&F::CheckForPermission>("CheckForPermission")
        .Method<&F::RequestPermission>("RequestPermission")
        .Method<&F::CallGetMeAndFriends>("CallGetMeAndFriends")
        .Method<&F::GetMeAndFriendsCallback>("GetMeAndFriendsCallback")
        .Method<&F::DoDatabaseLogin>("DoDatabaseLogin")
        .Method<&F::GetAvatar>("GetAvatar")
        .Method<&F::GetAvatarCallback>("GetAvatarCallback")
        .Method<&F::ProcessLoginRewards>("ProcessLoginRewards")
        .Method<&F::SetFirstTimeLogin>("SetFirstTimeLogin")
        .Method<&F::SetRewardCount>("SetRewardCount")
        .Method<&F::ShareStory>("ShareStory")
        .Method<&F::ShareStoryCallback>("ShareStoryCallback")
        .Method<&F::LoadPictureAPI>("LoadPictureAPI", kMethodPrivate)
        .Method<&F::LoadPictureURL>("LoadPictureURL", kMethodPrivate)
        .Method<&F::LoginPermissionsCallback>("LoginPermissionsCallback", kMethodPrivate)
        .Method<&F::CheckPermissionCallback>("CheckPermissionCallback", kMethodPrivate)
        .Method<&F::RequestPermissionLoginCallback>("RequestPermissionLoginCallback", kMethodPrivate)
        .Method<&F::RequestPermissionListCallback>("RequestPermissionListCallback", kMethodPrivate)
        .Done();
}
