#pragma once
// cFacebookManager (QVSocial): the game's one contact with Facebook. It initialises the SDK, logs
// in and out (through the SDK, or through the store kit's social profile when the scene holds its
// event object, whose outcomes come back through the store event handler), keeps the login state
// and the permissions granted, fetches me and my friends in one Graph request for the social
// player manager, loads avatars (only http and https addresses, at most three tries, 2 s apart,
// then the default picture) and logs in to the friends-score database. A singleton that survives
// scene loads; main thread only.

#include "Game/StaticEvent.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>
#include <vector>

struct cSocialPlayerData;
namespace Managed
{
struct DictionaryObject;
}
namespace Facebook
{
struct FBResult;
}
namespace OrvexEngine
{
struct Texture2D;
}

// (Texture texture, cSocialPlayerData playerData)
struct LoadPictureCallback : Managed::DelegateObject
{
    void Invoke(OrvexEngine::Texture2D* texture, cSocialPlayerData* playerData);
    static void RegisterManagedClass();
};

namespace QVSocial
{
struct cFBLoginRewards;
struct cFBSharing;
}

struct cFacebookManager : OrvexEngine::MonoBehaviour
{
    enum eFacebookState : int32_t
    {
        STATE_NOT_LOGGED_IN = 0,
        STATE_LOGGING_IN = 100,
        STATE_LOGGED_IN = 200,
        STATE_BUSY = 300,
    };

    // Serialized, in the component's order.
    bool m_IsInitialised = false;
    eFacebookState m_State = STATE_NOT_LOGGED_IN;
    bool m_UseKestroProfileComponent = false;
    Managed::StringObject* m_ForceGraphVersion = nullptr; // "v2.2"; empty: none
    Managed::List<Managed::StringObject*>* m_BasicPermissions = nullptr; // public_profile, user_friends
    int32_t m_MaxNumFriends = 100;
    int32_t m_AvatarWidth = 128;
    int32_t m_AvatarHeight = 128;
    bool m_UseDatabase = true;
    Managed::List<Managed::StringObject*>* m_GivenPermissions = nullptr;
    bool m_CheckLoginFromKestroInit = false;
    float m_LoginFromKestroMaxTime = 10.0f;
    float m_LoginFromKestroTimer = 0.0f;
    bool m_QueueGiveLoginRewards = false;
    bool m_FirstTimeLogin = false;
    // The login reward component beside this one (scene data).
    QVSocial::cFBLoginRewards* m_FBLoginRewards = nullptr;
    // The story sharing component (scene data, else the one beside this component at Start).
    QVSocial::cFBSharing* m_SharingStories = nullptr;
    // Avatar tries per Facebook id since the last success (not serialized).
    Managed::DictionaryObject* m_AvatarAttempts = nullptr;

    static constexpr const char* kFBFirstTimeKey = "FB_Logged_In_Before";
    static constexpr int kAvatarTries = 3;
    static constexpr float kAvatarRetrySeconds = 2.0f;

    static cFacebookManager* s_Instance;
    static cFacebookManager* GetInstance() { return s_Instance; }

    static cStaticEvent<> OnManualFBLoginCall;
    static cStaticEvent<> OnFBInitComplete;
    static cStaticEvent<> OnFBLoginSuccess;
    static cStaticEvent<> OnFBLoginCancelled;
    static cStaticEvent<> OnFBFirstEverLoginSuccess;
    static cStaticEvent<> OnFBLoginFailed;
    static cStaticEvent<> OnFBLogout;
    static cStaticEvent<> OnShareStorySuccess;
    static cStaticEvent<> OnShareStoryFailed;

    cFacebookManager();

    void Awake();
    void Start();
    void Update();
    void OnDestroy();

    // Whether the SDK holds a login; corrects m_State on the way (a login under way stays).
    bool IsLoggedIn();
    bool IsLoggingIn() const { return m_State == STATE_LOGGING_IN; }
    void CallFBInit();
    void OnSDKInitComplete() { OnInitComplete(false); }
    // The SDK (false) or the store kit's profile (true) finished initialising.
    void OnInitComplete(bool fromKestro);
    void OnHideOrvex(bool isGameShown);
    void CallFBLogin();
    void LoginCallback(Facebook::FBResult* result);
    void FBLoginCallback_Failed(Managed::StringObject* error);
    void FBLoginCallback_Cancelled();
    void FBLoginCallback_Success();
    void CallFBLogout();
    void FBLogoutCallback();
    Managed::StringObject* BuildPermissionRequestString();
    // Granted entries only: an entry whose "status" is there and is not "granted" is skipped.
    void BuildGivenPermissionList(Managed::StringObject* response, bool clearFirst);
    bool CheckForPermission(Managed::StringObject* permission, bool makeFBCall);
    void RequestPermission(Managed::StringObject* permission);
    void CallGetMeAndFriends();
    void GetMeAndFriendsCallback(Facebook::FBResult* result);
    void DoDatabaseLogin();
    void BuildAPICall(Managed::StringObject** apiCall);
    void GetAvatar(cSocialPlayerData* playerData);
    void GetAvatarCallback(OrvexEngine::Texture2D* texture, cSocialPlayerData* playerData);
    void ProcessLoginRewards();
    void SetFirstTimeLogin(bool status) { m_FirstTimeLogin = status; }
    void SetRewardCount(int32_t rewardCount);
    // False without a sharing component; else the story goes to it.
    bool ShareStory(Managed::StringObject* storyID, Managed::StringObject* replaceSource, Managed::StringObject* replaceWith,
                    Managed::StringObject* imageKey);
    void ShareStoryCallback(Facebook::FBResult* response);

    // The picture chain: the Graph's address for the picture, then its download.
    void LoadPictureAPI(Managed::StringObject* url, cSocialPlayerData* playerData, LoadPictureCallback* callback);
    void LoadPictureURL(Managed::StringObject* url, cSocialPlayerData* playerData, LoadPictureCallback* callback);
    static Managed::Enumerator LoadPictureEnumerator(Managed::StringObject* url, cSocialPlayerData* playerData,
                                                     LoadPictureCallback* callback);

    // The permission answers' callbacks.
    void LoginPermissionsCallback(Facebook::FBResult* result);
    void CheckPermissionCallback(Facebook::FBResult* result);
    void RequestPermissionLoginCallback(Facebook::FBResult* result);
    void RequestPermissionListCallback(Facebook::FBResult* result);

    // The store kit profile's calls and the hub's, written down in order ("OnInitComplete True",
    // "FBLogoutCallback", "ProcessLoginRewards"), for the callers' tests: kept only while the call
    // records are on (Game/Services/ServiceCallRecords.h).
    static std::vector<std::string>& Calls();
    // Tests: the instance and every event's handlers.
    static void ResetForTesting();

    static void RegisterManagedClass();

private:
    Managed::Enumerator RetryAvatarAfterDelay(cSocialPlayerData* playerData);
    void RequestPermissionsList(const char* callbackName);
};
void RegisterManagedClass(cFacebookManager::eFacebookState*);
