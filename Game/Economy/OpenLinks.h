#pragma once
// The link buttons, wired in the scene: cOpenTwitterLink opens the app link and then the browser
// link (the level time cannot move between the two, so both always open); cOpenURL opens the
// page of this platform. The texts go to the platform as they stand.

#include "ScriptApi/EngineObjects.h"

struct cOpenTwitterLink : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* TWITTER_APP_LINK = nullptr;
    Managed::StringObject* TWITTER_BROWSER_LINK = nullptr;

    cOpenTwitterLink();
    void OpenTwitterPage();

    static void RegisterManagedClass();
};

struct cOpenURL : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_IOS_URL = nullptr;
    Managed::StringObject* m_ANDROID_URL = nullptr; // never opened by this build

    cOpenURL();
    void OpenUrl();

    static void RegisterManagedClass();
};
