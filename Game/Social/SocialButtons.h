#pragma once
// The social pages' small button components, each wired to its button in scene data:
// cFacebookLogInOut (one button logs in or out, with the confirm or back sound; nothing while a
// login is under way), cFriendsButtonPressed (a visit to the friends page counts towards its
// mission), cOpenGameCenter (the game's Game Center page, or the sign-in while signed out), and
// the service singleton
// cGoogleServicesManager, which has nothing to do on this platform.

#include "ScriptApi/EngineObjects.h"

struct cFacebookLogInOut : OrvexEngine::MonoBehaviour
{
    void ToggleFacebookLoginState();
    void StartFacebookLogin();
    void StartFacebookLogout();

    static void RegisterManagedClass();
};

struct cFriendsButtonPressed : OrvexEngine::MonoBehaviour
{
    void OnFriendsPageOpened();

    static void RegisterManagedClass();
};

struct cOpenGameCenter : OrvexEngine::MonoBehaviour
{
    // The notice a refused sign-in shows ("popup_simple", its texts set for it).
    static constexpr const char* kNoticePopup = "popup_simple";
    static constexpr const char* kNoticeTitle = "Game Center";
    static constexpr const char* kNoticeBody = "Could not sign in to Game Center. Sign in to Game Center in Settings, then try again.";
    static constexpr const char* kNoticeButton = "OK";

    bool m_bSigningIn = false; // state: a sign-in this button started has not answered yet

    // Signed in: the game's Game Center page. Signed out: the sign-in, whose refusal shows the
    // notice (the page's address would only reach the system's own sign-in, which a device without
    // Game Center does not have).
    void OpenGameCenter();
    // The sign-in's answers go to the button no longer once it is gone.
    void OnDestroy();
    // The refusal of a sign-in this button started: the notice.
    void SignInFailed();
    void SignInSucceeded() { m_bSigningIn = false; }

    static void RegisterManagedClass();
};

namespace QVSocial
{
struct cGoogleServicesManager : OrvexEngine::MonoBehaviour
{
    static cGoogleServicesManager* m_Instance;
    static cGoogleServicesManager* GetInstance() { return m_Instance; }

    // The first one stays across scene loads; a later one removes itself (the component only).
    void Awake();
    void Start() {}
    void Update() {}
    void OnApplicationPause(bool) {}

    static void RegisterManagedClass();
};
} // namespace QVSocial
