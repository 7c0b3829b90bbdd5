#pragma once
// The advertisement framework's script front in its least form: the singleton (the first to wake)
// answering "no advertisement" to every question and request, so a run never waits for one.

#include "ScriptApi/MonoBehaviour.h"

namespace Managed
{
struct StringObject;
}

struct AdFrameworkManager : OrvexEngine::MonoBehaviour
{
    static AdFrameworkManager* s_Instance;
    static AdFrameworkManager* GetInstance() { return s_Instance; }

    void Awake();
    void OnDestroy();

    // No advertisement is ever started; the flag lets a caller's test hold one on screen.
    bool m_bAdOnScreen = false;

    // An advertisement is on screen.
    bool IsActive() { return m_bAdOnScreen; }
    bool CanShowRewardedVideo(Managed::StringObject*) { return false; }
    // True when a video was shown.
    bool ShowRewardedVideo(Managed::StringObject*, Managed::StringObject*) { return false; }
    bool CanShowInterstitial(Managed::StringObject*) { return false; }
    // True when an advertisement was started.
    bool ShowInterstitial(Managed::StringObject*) { return false; }

    static void RegisterManagedClass();
};
