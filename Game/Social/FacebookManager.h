#pragma once
// The Facebook manager in its least form so far: the singleton and the static event of a login
// the player starts by hand (which tests raise).

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

#include <string>
#include <vector>

struct cFacebookManager : OrvexEngine::MonoBehaviour
{
    static cFacebookManager* s_Instance;
    static cFacebookManager* GetInstance() { return s_Instance; }

    // Raised when the player starts a Facebook login by hand.
    static cStaticEvent<> OnManualFBLoginCall;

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
    // The hub hands out the login rewards when the player comes back to it (the rewards come with
    // the social network's screens).
    void ProcessLoginRewards();
    // Each of the six calls above, written down in order ("OnInitComplete True", "FBLogoutCallback").
    static std::vector<std::string>& Calls();

    static void RegisterManagedClass();
};
