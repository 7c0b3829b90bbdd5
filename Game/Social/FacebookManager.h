#pragma once
// The Facebook manager in its least form so far: the singleton and the static event of a login
// the player starts by hand (which tests raise).

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>
#include <vector>

struct cSocialPlayerData;

struct cFacebookManager : OrvexEngine::MonoBehaviour
{
    static cFacebookManager* s_Instance;
    static cFacebookManager* GetInstance() { return s_Instance; }

    // Raised when the player starts a Facebook login by hand.
    static cStaticEvent<> OnManualFBLoginCall;
    // A story was shared; the first Facebook login ever succeeded. Raised by the social network's
    // side, which is not here yet.
    static cStaticEvent<> OnShareStorySuccess;
    static cStaticEvent<> OnFBFirstEverLoginSuccess;

    // The login's progress, in least form: nothing moves it yet but tests.
    enum eState : int32_t
    {
        STATE_IDLE = 0,
        STATE_LOGGING_IN = 1,
    };
    eState m_State = STATE_IDLE;

    // Whether a Facebook login made through the store kit's profile holds.
    bool m_bLoggedIn = false;
    bool m_bInitComplete = false;

    // The social network is ready (fromKestro: the store kit's profile initialised).
    void OnInitComplete(bool fromKestro);
    // The results of a login or logout made through the store kit's profile.
    void FBLoginCallback_Success();
    void FBLoginCallback_Cancelled();
    void FBLoginCallback_Failed(Managed::StringObject* error);
    void FBLogoutCallback();
    bool IsLoggedIn() const { return m_bLoggedIn; }
    // Least forms of what the social player manager calls: nothing is loaded, shared or started.
    void GetAvatar(cSocialPlayerData* playerData);
    bool ShareStory(Managed::StringObject* storyID, Managed::StringObject* replaceSource, Managed::StringObject* replaceWith,
                    Managed::StringObject* imageKey);
    void CallFBLogin();

    // The hub hands out the login rewards when the player comes back to it (the rewards come with
    // the social network's screens).
    void ProcessLoginRewards();
    // Each of the six calls above, written down in order ("OnInitComplete True", "FBLogoutCallback").
    static std::vector<std::string>& Calls();

    static void RegisterManagedClass();
};
