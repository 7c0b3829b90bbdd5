#pragma once
// The social pages' small button components, each wired to its button in scene data:
// cFacebookLogInOut (one button logs in or out, with the confirm or back sound; nothing while a
// login is under way), cFriendsButtonPressed (a visit to the friends page counts towards its
// mission), cOpenGameCenter (the game's Game Center page), and the service singleton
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
    void OpenGameCenter();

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
